// The puzzle window's side of "Propiedades de grilla": fills the program's
// one dialog from the window's grid and writes it back on OK and "&Aplicar".

#include "shell/CWWin.h"
#include "grid/ui/GridPropDialog.h"
#include "shell/Main.h"

#include "base/Hourglass.h"
#include "base/ui/ColorComboBox.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/GridProperties.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace qlx {

namespace {

TSavedCursor g_hourglass;

void SetRadio(QButtonGroup* g, int id)
{
    if (QAbstractButton* b = g->button(id))
        b->setChecked(true);
}

} // namespace

void TCWWin::ChangeGridProperties(QObject* Sender)
{
    BeginHourglass(g_hourglass);
    TGridPropDialog* D = TGridPropDialog::Instance(m_main ? static_cast<QWidget*>(m_main) : this);
    TGrid& g = *TheGrid;
    D->LastGrid = &g;
    D->StartNumbered = g.Numbered;
    D->LetterSizeSpin->setValue(g.FSizeRatios.Letter);
    D->LineWidthSpin->setValue(g.FSizeRatios.Lines);
    D->BarWidthSpin->setValue(g.FSizeRatios.Bars);
    D->NumberSizeSpin->setValue(g.FSizeRatios.Number);
    D->BlockColCombo->SetSelectedColor(g.DefBlockCol);
    D->ClueSqCombo->SetSelectedColor(g.FDefClueBackCol);
    D->ColCombo->SetSelectedColor(g.GridColor);
    D->LetCol->SetSelectedColor(g.Font.Color());
    D->NumCol->SetSelectedColor(g.NumFontColor);
    D->KeyWordWasDefault = g.KeyWordColor == clDefault;
    D->KeyWordCombo->SetSelectedColor(D->KeyWordWasDefault ? g.GridColor : g.KeyWordColor);
    D->KeyWordShown = D->KeyWordCombo->SelectedColor();
    SetRadio(D->NumberingButs, int(g.Numbering));
    D->PuzSizeBox->setText(PictureCellSizeText(g.PuzSize));
    D->SolSizeBox->setText(PictureCellSizeText(g.SolSize));
    D->ZoomBox->setValue(g.Zoom);
    D->ThickBorderCheck->setChecked(g.ThickBorder);
    D->noLines->setChecked(g.HideLines);
    // Roman numerals only go to 16.
    D->ColumnsRoman->setVisible(g.xmax() <= 16);
    D->RowsRoman->setVisible(g.ymax() <= 16);
    SetRadio(D->Columns, int(g.ColumnNumbering));
    SetRadio(D->Rows, int(g.RowNumbering));
    D->NoBlocksBox->setChecked(!g.NoBlocks);
    D->NoBarsBox->setChecked(!g.NoBars);
    D->NumberSides->setChecked(g.NumberedSides);
    D->ItBlockStyle->setChecked(g.ItBlocks);
    D->ItBlockMar->setValue(g.ItBlockFrac);
    SetRadio(D->WordSearchLines, int(g.WordSearchLines));
    if (g.CopyrightBelowGrid) {
        D->CopyrightSize->setValue(g.CopyrightSize);
        D->CopyrightSolCheck->setChecked(g.CopyrightSol);
    }
    D->CopyrightBelow->setChecked(g.CopyrightBelowGrid);
    D->ClueSqLines->setCurrentRow(ClueSqLinesIndex(g.DefClueSqLines, g.DefHalfLines));
    D->HalfPercent->setValue(g.HalfLinePercent);
    D->EvenVerticalSpacing->setChecked(g.EvenVerticalSpacing);
    D->DividerWidth->setValue(g.ClueSqDividerWidth);
    D->ClueSqLineWid->setChecked(g.FullLengthClueDividers);
    D->ClueSqInSol->setChecked(g.ClueSquaresInSol);
    SetRadio(D->DefBlockType, g.DefClueBlock() ? 1 : 0);
    (g.ArrowStyle.Custom ? D->CustomArrows : D->DefArrow)->setChecked(true);
    if (g.ArrowStyle.Custom) {
        D->StraightStartSp->setValue(g.ArrowStyle.StraightLen);
        D->HeadLenSp->setValue(g.ArrowStyle.HeadLen);
        D->HeadWidthSp->setValue(g.ArrowStyle.HeadWidth);
        D->BendStartSp->setValue(g.ArrowStyle.BendStart);
        D->BendEndSp->setValue(g.ArrowStyle.BendEnd);
        D->ArrowidthSp->setValue(g.ArrowStyle.LineWidth);
        D->SideOffsetSp->setValue(g.ArrowStyle.BendSideOffset);
        D->ContinueArrow->setChecked(g.ArrowStyle.ContinuedWords);
    }
    D->HideArrows->setChecked(g.ArrowStyle.Hidden);
    D->ChangeBarsAllowed();
    D->NoBlocksBoxClick();
    D->ItBlockStyleClick();
    D->DefArrowClick();

    // From the copyright line the dialog opens on its "Avanzado" page.
    D->Pages->setCurrentIndex(qobject_cast<QLabel*>(Sender) ? 1 : 0);
    // The dialog outlives the window: its buttons reach this window only
    // while it is open for it.
    connect(D, &TGridPropDialog::applyClicked, this, [this, D] { SetGridProp(*D); });
    connect(D, &TGridPropDialog::fontClicked, this, [this] { Font1Click(); });
    connect(D, &TGridPropDialog::infoClicked, this, [this, D] { ShowInfo(D); });
    connect(D, &TGridPropDialog::saveTemplateHintClicked, this, [this, D] {
        if (m_main)
            m_main->SaveTemplateHint(D);
    });
    EndHourglass(g_hourglass);
    const int result = ExecModal(*D);
    disconnect(D, nullptr, this, nullptr);
    if (result == QDialog::Accepted && TheGrid)
        SetGridProp(*D);
}

void TCWWin::SetGridProp(TGridPropDialog& D)
{
    TGrid& g = *TheGrid;
    const std::optional<int> puz = ParsePictureCellSize(D.PuzSizeBox->displayText());
    const std::optional<int> sol = ParsePictureCellSize(D.SolSizeBox->displayText());
    if (!puz || !sol)
        return; // the dialog refuses these before they get here
    ScrollToTopLeft();
    g.SetCursorPos(QPoint(1, 1));
    g.SetHasChanged(true);
    g.FSizeRatios.Letter = D.LetterSizeSpin->value();
    g.FSizeRatios.Lines = D.LineWidthSpin->value();
    g.FSizeRatios.Bars = D.BarWidthSpin->value();
    g.FSizeRatios.Number = D.NumberSizeSpin->value();
    // A colour only when its box has one selected.
    if (D.BlockColCombo->HasChoice())
        g.DefBlockCol = D.BlockColCombo->SelectedColor();
    if (D.ClueSqCombo->HasChoice())
        g.FDefClueBackCol = D.ClueSqCombo->SelectedColor();
    if (D.ColCombo->HasChoice())
        g.GridColor = D.ColCombo->SelectedColor();
    if (D.LetCol->HasChoice())
        g.Font.SetColor(D.LetCol->SelectedColor());
    if (D.NumCol->HasChoice())
        g.NumFontColor = D.NumCol->SelectedColor();
    // The line colour shown for a default keyword colour stays the default
    // unless the user chose another.
    if (D.KeyWordCombo->HasChoice() && !(D.KeyWordWasDefault && D.KeyWordCombo->SelectedColor() == D.KeyWordShown))
        g.KeyWordColor = D.KeyWordCombo->SelectedColor();
    g.Numbering = TNumberingMethod(std::max(0, D.NumberingButs->checkedId()));
    g.PuzSize = *puz;
    g.SolSize = *sol;
    g.Zoom = D.ZoomBox->value();
    g.ThickBorder = D.ThickBorderCheck->isChecked();
    g.HideLines = D.noLines->isChecked();
    g.ColumnNumbering = TSideNumbering(std::max(0, D.Columns->checkedId()));
    g.RowNumbering = TSideNumbering(std::max(0, D.Rows->checkedId()));
    g.NoBlocks = !D.NoBlocksBox->isChecked();
    g.NoBars = !D.NoBarsBox->isChecked();
    g.NumberedSides = D.NumberSides->isChecked();
    g.ItBlocks = D.ItBlockStyle->isChecked();
    g.ItBlockFrac = D.ItBlockMar->value();
    g.WordSearchLines = TWordSearchLines(std::max(0, D.WordSearchLines->checkedId()));
    g.CopyrightBelowGrid = D.CopyrightBelow->isChecked();
    if (g.CopyrightBelowGrid) {
        g.CopyrightSize = D.CopyrightSize->value();
        g.CopyrightSol = D.CopyrightSolCheck->isChecked();
    }
    if (QListWidgetItem* entry = D.ClueSqLines->currentItem()) {
        const TClueSqLines l = ClueSqLinesOfEntry(entry->text());
        g.DefHalfLines = l.half;
        g.DefClueSqLines = l.lines;
    }
    g.HalfLinePercent = D.HalfPercent->value();
    g.EvenVerticalSpacing = D.EvenVerticalSpacing->isChecked();
    g.ClueSqDividerWidth = D.DividerWidth->value();
    g.FullLengthClueDividers = D.ClueSqLineWid->isChecked();
    g.ClueSquaresInSol = D.ClueSqInSol->isChecked();
    g.SetDefClueBlock(D.DefBlockType->checkedId() == 1);
    g.ArrowStyle.Custom = D.CustomArrows->isChecked();
    // The sizes are shown only for custom arrows, so only those are read
    // back: the boxes keep another puzzle's values otherwise.
    if (g.ArrowStyle.Custom) {
        g.ArrowStyle.StraightLen = D.StraightStartSp->value();
        g.ArrowStyle.HeadLen = D.HeadLenSp->value();
        g.ArrowStyle.HeadWidth = D.HeadWidthSp->value();
        g.ArrowStyle.BendStart = D.BendStartSp->value();
        g.ArrowStyle.BendEnd = D.BendEndSp->value();
        g.ArrowStyle.LineWidth = D.ArrowidthSp->value();
        g.ArrowStyle.BendSideOffset = D.SideOffsetSp->value();
        g.ArrowStyle.ContinuedWords = D.ContinueArrow->isChecked();
    }
    g.ArrowStyle.Hidden = D.HideArrows->isChecked();

    g.SetShowNumbers();
    g.UpdateNumbers();
    SetZoom(g.Zoom);
    UpdateCopyrightLabel();
    UpdateCaption();
}

} // namespace qlx
