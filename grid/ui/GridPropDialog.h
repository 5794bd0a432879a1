#pragma once
// "Propiedades de grilla": the puzzle-wide look and behaviour of one grid.
// One dialog serves the whole program; the puzzle window fills it from its
// grid and writes it back on OK and "&Aplicar" (applyClicked).

#include "base/ui/Bindings.h"

#include <QDialog>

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

class TColorComboBox;
class TGrid;

class TGridPropDialog : public QDialog {
    Q_OBJECT
public:
    explicit TGridPropDialog(QWidget* parent);

    // The program's one dialog, made on first use (owner: the main window).
    static TGridPropDialog* Instance(QWidget* owner);

    // The grid the dialog was last filled from.
    TGrid* LastGrid = nullptr;
    bool StartNumbered = false;
    // The keyword box shows the line colour while the grid has none of its own.
    bool NumWasDefault = false;
    uint32_t NumShown = 0;
    bool KeyWordWasDefault = false;
    uint32_t KeyWordShown = 0;

    // Shows the grid's settings (and remembers the grid as LastGrid).
    void ShowGrid(TGrid& grid);
    // Both picture cell sizes are at least 1.00 mm.
    bool SizesValid() const;
    // Writes the settings shown into the grid; the caller has checked
    // SizesValid and renumbers and redraws.
    void StoreInto(TGrid& grid) const;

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

signals:
    // "&Aplicar" with valid sizes, "Fu&ente grilla...", "Derechos de
    // autor...." and "¿Guardar config,?".
    void applyClicked();
    void fontClicked();
    void infoClicked();
    void saveTemplateHintClicked();

private:
    void Changeallsquarestomatchthis1Click();
    // One row per control bound to a field of the grid.
    void BindControls();

    TBindings<TGrid> m_bindings;
};

} // namespace qlx
