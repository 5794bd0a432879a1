#pragma once
// The paste-picture dialog ("TPasteDi"), used for placing a picture on cells
// and for editing a placed one. It works on the plain data of the grid's
// dialogs port and keeps the block and arrow limits itself.

#include "grid/GridPorts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace qlx {

class TPasteDi : public QDialog {
    Q_OBJECT
public:
    explicit TPasteDi(QWidget* parent);

    // Fills the controls (limits first, then values) and runs the rules once.
    void SetData(const IGridDialogs::TPasteImageData& d);
    IGridDialogs::TPasteImageData Data() const;
    // Delete button pressed (the dialog closed with its own result).
    bool DeleteChosen() const { return m_delete; }

    // Rules, public for the tests that drive them.
    void DoChange();
    void DoChangeTop();
    void UpdateEnables();
    // OK: an arrow's cell must lie on the picture's edge.
    void Button1Click();
    void ExportClick();

private:
    QSpinBox* LeftSq;
    QSpinBox* TopSq;
    QSpinBox* WidthSq;
    QSpinBox* HeightSq;
    QCheckBox* Frame;
    QCheckBox* ShowInSol;
    QComboBox* ArrowType;
    QSpinBox* GridX;
    QSpinBox* GridY;
    QLineEdit* LinkEdit;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* DeleteButton;
    QPushButton* ExportBut;
    IGridDialogs::TPasteImageData m_data;
    bool m_delete = false;

    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qlx
