#pragma once
// The grid font dialog: the user chooses face, style and writing system of
// the grid's letter font; its size follows the cell size, so the dialog has
// no size box. "Aplicar" hands the current choice over without closing.

#include "base/Font.h"

#include <QDialog>
#include <QFontDatabase>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace qlx {

class TMyFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TMyFontDialog(QWidget* parent);

    // The font shown at start (its size and colour are kept).
    void SetFont(const TFont& font);
    // The face, style and character set chosen, with the size and colour of
    // the font given to SetFont.
    TFont SelectedFont() const;
    // Selects a face by name (false when it is not offered).
    bool SelectFace(const QString& family);

    // The character set of a writing system (1, the default set, when the
    // system has none of its own).
    static uint8_t CharsetOf(QFontDatabase::WritingSystem ws);
    static QFontDatabase::WritingSystem WritingSystemOf(uint8_t charset);

    QComboBox* ScriptBox;
    QListWidget* FaceList;
    QListWidget* StyleList;
    QLabel* Sample;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* ApplyBtn;

signals:
    // "Aplicar" was pressed.
    void applied();

private:
    void FillFaces();
    void FillStyles();
    void UpdateSample();
    TFont m_start;
};

} // namespace qlx
