#pragma once
// "Prop. de la pista": the layout of a puzzle's clue lists (numbering,
// spacing, headings, number format, language texts) and the program's clue
// printout ratios. Opened from the review window its second button reads
// "Aplicar" and applies without closing; elsewhere it is "Cancelar" and
// discards.

#include "grid/GridPorts.h"

#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace qlx {

class TGrid;

class TCluePropDi : public QDialog {
    Q_OBJECT
public:
    TCluePropDi(QWidget* parent, TGrid* grid, bool fromReview);

    void SetValues(const TClueFormatData& d);
    TClueFormatData Values() const;
    // Enables the number options that a hidden number leaves meaningless.
    void HideNumClick();
    // Validates; True when the values may be applied (NumClueSpace and
    // NumBetweenSpace then hold the spacings in hundredths of a millimetre).
    bool CheckValues();
    void OKBtnClick();
    void CancelBtnClick();

    // Called with the values each time they are applied.
    std::function<void(const TClueFormatData&)> Apply;
    // The main window's hint on saving settings in a template.
    std::function<void(QWidget*)> SaveTemplateHint;

    TGrid* Grid = nullptr;
    int NumClueSpace = 0;
    int NumBetweenSpace = 0;

    QTabWidget* Pages = nullptr;
    QLineEdit* NumClue = nullptr;
    QLineEdit* BetweenClue = nullptr;
    QCheckBox* AlignLeft = nullptr;
    QCheckBox* RightNum = nullptr;
    QCheckBox* HideNum = nullptr;
    QCheckBox* BoldNum = nullptr;
    QCheckBox* PeriodNum = nullptr;
    QButtonGroup* NumberMethod = nullptr;
    QLineEdit* AcText = nullptr;
    QLineEdit* DnText = nullptr;
    QCheckBox* Bold = nullptr;
    QCheckBox* Italic = nullptr;
    QCheckBox* Underlined = nullptr;
    QCheckBox* Centred = nullptr;
    QCheckBox* PrintSolLen = nullptr;
    QCheckBox* IfNum = nullptr;
    QCheckBox* OneLets = nullptr;
    QLineEdit* LinkTxt = nullptr;
    QLineEdit* ATxt = nullptr;
    QLineEdit* DTxt = nullptr;
    QLineEdit* AlphabetTxt = nullptr;
    QLineEdit* FillInText = nullptr;
    QSpinBox* ClueWidth = nullptr;
    QSpinBox* GutterWidth = nullptr;
    QSpinBox* ColumnSpace = nullptr;
    QCheckBox* SaveAsDefault = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* FontBtn = nullptr;

private:
    bool ReadSpacing(QLineEdit* edit, int& value);
    void FontClick();
    void ReviewHint();

    bool m_fromReview;
};

// A spacing typed in centimetres as hundredths of a millimetre; none when
// it is not a number or lies outside 0 to 2 cm.
std::optional<int> ReadClueSpacing(const QString& text);

} // namespace qlx
