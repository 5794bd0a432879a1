#pragma once
// "Propiedades de grilla": the puzzle-wide look and behaviour of one grid.
// One dialog serves the whole program; the puzzle window fills it from its
// grid (TCWWin::ChangeGridProperties) and writes it back
// (TCWWin::SetGridProp) on OK and "&Aplicar".

#include <QDialog>
#include <QPointer>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace qlx {

class TCWWin;
class TColorComboBox;
class TGrid;

class TGridPropDialog : public QDialog {
    Q_OBJECT
public:
    explicit TGridPropDialog(QWidget* parent);

    // The program's one dialog, made on first use (owner: the main window).
    static TGridPropDialog* Instance(QWidget* owner);

    QPointer<TCWWin> AWin;
    TGrid* LastGrid = nullptr;
    bool StartNumbered = false;
    // The keyword box shows the line colour while the grid has none of its own.
    bool NumWasDefault = false;
    uint32_t NumShown = 0;
    bool KeyWordWasDefault = false;
    uint32_t KeyWordShown = 0;

    // Refuses a picture cell size below 1.00 mm (with a message).
    void done(int r) override;
    // The enabling rules.
    void ChangeBarsAllowed();
    void NoBlocksBoxClick();
    void ItBlockStyleClick();
    void DefArrowClick();

    QTabWidget* Pages;
    QSpinBox *LetterSizeSpin, *LineWidthSpin, *BarWidthSpin, *NumberSizeSpin;
    TColorComboBox *BlockColCombo, *ClueSqCombo, *ColCombo, *LetCol, *NumCol, *KeyWordCombo;
    QButtonGroup* NumberingButs;
    QLineEdit *PuzSizeBox, *SolSizeBox;
    QSpinBox* ZoomBox;
    QCheckBox *ThickBorderCheck, *noLines;
    QButtonGroup *Columns, *Rows;
    QRadioButton *ColumnsRoman, *RowsRoman;
    QCheckBox *NoBlocksBox, *NoBarsBox, *NumberSides, *ItBlockStyle;
    QLabel* ItBlockMarLabel;
    QSpinBox* ItBlockMar;
    QButtonGroup* WordSearchLines;
    QSpinBox* CopyrightSize;
    QCheckBox *CopyrightSolCheck, *CopyrightBelow;
    QListWidget* ClueSqLines;
    QSpinBox *HalfPercent, *DividerWidth;
    QCheckBox *EvenVerticalSpacing, *ClueSqLineWid, *ClueSqInSol;
    QButtonGroup* DefBlockType;
    QWidget* DefBlockTypeBox;
    QRadioButton *DefArrow, *CustomArrows;
    QSpinBox *StraightStartSp, *HeadLenSp, *HeadWidthSp, *BendStartSp, *BendEndSp, *ArrowidthSp, *SideOffsetSp;
    QCheckBox *ContinueArrow, *HideArrows;
    QWidget* ArrowGroup;
    QPushButton *OKBtn, *CancelBtn, *Button2, *Button3, *Button4, *Button5;

private:
    void Changeallsquarestomatchthis1Click();
};

} // namespace qlx
