// The dialog's model square and how its changes reach the selected squares.

#include "grid/PropSquare.h"

#include "grid/Grid.h"

namespace qlx {

TPropSquare::TPropSquare(TGrid* grid) : TSquare(grid, grid ? grid->CellSize : 0, 1, 1) {}

void TPropSquare::SetUnchanged()
{
    ChangedItalic = ChangedRightNumber = ChangedBold = ChangedVisible = ChangedSqType = false;
    ChangedSolFormat = ChangedBackColor = ChangedCircleCol = ChangedPuzFormat = ChangedNoNumber = false;
    ChangedShape = ChangedPuzzleBlank = ChangedDefNum = ChangedLocked = false;
}

void TPropSquare::SetSame(TSquare& s) const
{
    const TBlock kind = SqType();
    const bool letterModel = kind == TBlock::NonBlock;
    if (ChangedSqType) {
        if (s.SqType() != TBlock::NonBlock && letterModel)
            s.SetLetterText(QString());
        s.SetBlockType(kind);
    }
    if (ChangedLetterText && letterModel && s.SqType() == kind)
        s.SetLetterText(LetterText());
    if ((letterModel || kind == TBlock::Void || kind == TBlock::ClueBlock) && BackColorChosen && ChangedBackColor)
        s.SetBackColor(BackColor());
    if (ForeColorChosen && (s.SqType() == kind || s.IsClueSquare())) {
        if (letterModel || kind == TBlock::ClueBlock)
            s.SetForeColor(ForeColor());
        else
            s.SetBlockColor(BlockColor());
    } else if (ChangedSqType) {
        if (s.IsBlock())
            s.SetBlockColor(BlockColor());
        else
            s.SetBackColor(BackColor());
    }
    if (letterModel) {
        if (ChangedRightNumber)
            s.SetTopRightNumber(TopRightNumber());
        if (ChangedLeftNumber)
            s.SetTopLeftNumber(TopLeftNumber());
        if (ChangedItalic)
            s.SetItalic(Italic());
        if (ChangedBold)
            s.SetBold(Bold());
        if (ChangedVisible)
            s.SetPuzVisible(PuzVisible());
        if (ChangedNoNumber)
            s.SetDontNumberBits(DontNumberBits());
        if (ChangedShape)
            s.SetBackgroundShape(BackgroundShape());
        if (s.BackgroundShape() != TBackgroundShape::shpNone && ChangedCircleCol)
            s.SetCircleCol(CircleCol());
        if (ChangedDefNum)
            s.SetCustomNumber(CustomNumber());
    }
    if (ChangedPuzzleBlank)
        s.SetBlankInPuz(BlankInPuz());
    if (ChangedLocked)
        s.SetLocked(Locked());
    if (ChangedSolFormat)
        s.SetFormattedSol(FormattedSol());
    if (ChangedPuzFormat)
        s.SetNoPuzFormat(NoPuzFormat());
    if (ChangedPic)
        s.SetBackgroundImage(BackgroundImage());
    if (ChangedRebus)
        s.SetRebus(Rebus());
}

TPropMixed MixedProperties(const TGrid& grid, const TSquare& model)
{
    TPropMixed m;
    const bool letter = model.SqType() == TBlock::NonBlock;
    for (int y = 1; y <= grid.ymax(); ++y)
        for (int x = 1; x <= grid.xmax(); ++x) {
            const TSquare& s = *grid.GetSq(x, y);
            if (!s.Selected())
                continue;
            if (s.SqType() != model.SqType()) {
                m.Kind = true;
            } else {
                m.BackColor |= s.BackColor() != model.BackColor();
                m.ForeColor |= (s.IsBlock() ? s.BlockColor() != model.BlockColor() : s.ForeColor() != model.ForeColor());
            }
            if (letter) {
                m.Italic |= s.Italic() != model.Italic();
                m.Bold |= s.Bold() != model.Bold();
                m.PuzVis |= s.PuzVisible() != model.PuzVisible();
                m.NoNumberAc |= s.DontNumber(true) != model.DontNumber(true);
                m.NoNumberDn |= s.DontNumber(false) != model.DontNumber(false);
            }
            m.BlankPuz |= s.BlankInPuz() != model.BlankInPuz();
            m.Locked |= s.Locked() != model.Locked();
            m.SolFormat |= s.FormattedSol() != model.FormattedSol();
        }
    return m;
}

} // namespace qlx
