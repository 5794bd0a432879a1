#pragma once
// The font dialog: the user chooses face, style and writing system of a
// font. The grid's letter font has no size box (its size follows the cell
// size); the dialogs whose fonts have a size of their own show one with
// ShowSizes. "Aplicar" hands the current choice over without closing.

#include "base/Font.h"

#include <QDialog>
#include <QFontDatabase>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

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
    // Shows the size box with the sizes from minSize to maxSize points,
    // starting at the font's size held within them; the chosen font then
    // takes the size of the box.
    void ShowSizes(int minSize, int maxSize);

    // The character set of a writing system (1, the default set, when the
    // system has none of its own).
    static uint8_t CharsetOf(QFontDatabase::WritingSystem ws);
    static QFontDatabase::WritingSystem WritingSystemOf(uint8_t charset);

    QComboBox* ScriptBox;
    QListWidget* FaceList;
    QListWidget* StyleList;
    QLabel* Sample;
    QSpinBox* SizeBox;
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
    QLabel* m_sizeLabel;
    bool m_sized = false;
};

} // namespace qlx
