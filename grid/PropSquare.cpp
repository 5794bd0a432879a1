// The dialog's model square and how its changes reach the selected squares.

#include "grid/PropSquare.h"

#include "grid/Grid.h"
#include "platform/Canvas.h"

#include <algorithm>

namespace qlx {

// A null grid is allowed, so the pointer is tested before Layout() is read and the cell size
// becomes 0. DrawPreview then returns at once, and Draw hands over to TSquare::Draw, which draws
// nothing without a grid.
TPropSquare::TPropSquare(TGrid* grid)
    : TSquare(grid, grid ? grid->Layout().CellSize : 0, 1, 1)
{
}

void TPropSquare::SetUnchanged()
{
    ChangedItalic = ChangedRightNumber = ChangedBold = ChangedVisible = ChangedSqType = false;
    ChangedSolFormat = ChangedBackColor = ChangedCircleCol = ChangedPuzFormat = ChangedNoNumber = false;
    ChangedShape = ChangedPuzzleBlank = ChangedDefNum = ChangedLocked = false;
}

// The kind goes first, because the colour and letter steps below compare the kind s has by then
// with the model's. Most properties need their change flag; the text or block colour has none and
// goes by ForeColorChosen alone.
void TPropSquare::SetSame(TSquare& s) const
{
    const TBlock kind = SqType();
    const bool letterModel = kind == TBlock::NonBlock;
    if (ChangedSqType) {
        // This reads the kind s had before the change, so it must stay ahead of SetBlockType. A
        // block turned into a letter square starts empty, while a square that already held a
        // letter keeps it.
        if (s.SqType() != TBlock::NonBlock && letterModel)
            s.SetLetterText(QString());
        s.SetBlockType(kind);
    }
    if (ChangedLetterText && letterModel && s.SqType() == kind)
        s.SetLetterText(LetterText());
    // Plain blocks are left out here, since their colour is the block colour handled below.
    if ((letterModel || kind == TBlock::Void || kind == TBlock::ClueBlock) && BackColorChosen && ChangedBackColor)
        s.SetBackColor(BackColor());
    // An entry in the colour box reaches s only if s has the model's kind or is a clue square.
    // Without an entry, a square that has just changed kind still takes the model's colour, so it
    // does not keep one from its former kind.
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
        // The shape is tested on s after the step above, so a square given its circle in this same
        // call also takes the circle's colour.
        if (s.BackgroundShape() != TBackgroundShape::shpNone && ChangedCircleCol)
            s.SetCircleCol(CircleCol());
        if (ChangedDefNum)
            s.SetCustomNumber(CustomNumber());
    }
    // From here on the kind plays no part: blocks and voids take these properties as letter
    // squares do.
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

// Each flag gathers with |=, so one differing square is enough: with a bold model and selected
// squares bold, plain, bold, Bold ends true. With nothing selected every flag stays false.
TPropMixed MixedProperties(const TGrid& grid, const TSquare& model)
{
    TPropMixed m;
    const bool letter = model.SqType() == TBlock::NonBlock;
    for (int y = 1; y <= grid.ymax(); ++y)
        for (int x = 1; x <= grid.xmax(); ++x) {
            const TSquare& s = *grid.GetSq(x, y);
            if (!s.Selected())
                continue;
            // Colours are compared only between squares of one kind; a square of another kind sets
            // Kind and leaves the colour flags alone.
            if (s.SqType() != model.SqType()) {
                m.Kind = true;
            } else {
                m.BackColor |= s.BackColor() != model.BackColor();
                m.ForeColor
                    |= (s.IsBlock() ? s.BlockColor() != model.BlockColor() : s.ForeColor() != model.ForeColor());
            }
            // This depends on the model's kind only, so selected blocks are compared here too when
            // the model is a letter square.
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

void TPropSquare::Draw(int cellSize, int letterHeight, TCanvas& canvas)
{
    if (SqType() != TBlock::ClueBlock || !Grid()) {
        TSquare::Draw(cellSize, letterHeight, canvas);
        return;
    }
    const TGrid& g = *Grid();
    const bool format = WantFormat();
    TColor back = BackColor() != clDefault && format ? BackColor() : g.Look().FDefClueBackCol;
    if (back == clNone || back == clDefault)
        back = clSysWindow;
    // As the grid draws the square: its own text colour counts where its
    // own formatting does; the grid's own text colour, which a change of
    // kind puts in, reads as the grid's.
    const bool ownText = CustomDraw() && format && ForeColor() != clDefault && ForeColor() != clNone
        && ForeColor() != g.Look().Font.Color();
    TColor text = ownText ? ForeColor() : g.Look().Font.Color();
    if (text == clNone || text == clDefault)
        text = g.Look().Font.Color();
    const TRect rect = GdiRect();
    const TGridImage* pic = BackgroundImage();
    if (pic && !pic->IsEmpty() && format) {
        const TRect device = canvas.LPtoDP(rect).Normalized();
        const QImage& img = pic->ShownCopy(QSize(device.Width(), device.Height()), &g.PictureBudget());
        if (!img.isNull())
            canvas.StretchDraw(rect, img);
    } else {
        canvas.SetBrushStyle(bsSolid);
        canvas.SetBrushColor(back);
        canvas.FillRect(rect);
        // As the grid draws the square: the grid's text colour turns black
        // or white where it would not read on the square's colour.
        if (!ownText)
            text = ReadableTextOn(text, back);
    }
    // The background is already painted at this point; only the sample text is left out in views
    // that hide clue text.
    if ((g.ViewState().SolutionView && !g.Look().ClueSquaresInSol) || (g.ViewState().FPuzView && BlankInPuz()))
        return;
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetFontColor(text);
    // A negative height asks for a character height, and adding half of it lifts the top-aligned
    // text to the middle. With cellSize 40 the height is -8 and the text starts at 20 - 4 = 16, so
    // it is centred on 20.
    const int height = -(cellSize / 5);
    canvas.SetFontHeight(height);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
    canvas.TextOut(cellSize / 2, cellSize / 2 + height / 2, QStringLiteral("MUESTRA"));
}

void TPropSquare::DrawPreview(TCanvas& canvas, int width, int height, bool solution)
{
    TGrid* g = Grid();
    if (!g || width <= 0 || height <= 0)
        return;
    // The grid draws its squares by its view flags: the preview borrows
    // them and gives them back however the drawing ends.
    struct TViewGuard {
        TGrid& g;
        bool edit = g.ViewState().EditView, puz = g.ViewState().FPuzView, sol = g.ViewState().SolutionView,
             numbered = g.ClueSettings().Numbered;
        ~TViewGuard()
        {
            g.ViewState().EditView = edit;
            g.ViewState().FPuzView = puz;
            g.ViewState().SolutionView = sol;
            g.ClueSettings().Numbered = numbered;
        }
    } guard{*g};
    // Kept at 1 or more because the font scaling below divides by it.
    const int cs = std::max(1, g->Layout().CellSize);
    // The fills use this rectangle, so it must be set before drawing. The guard does not restore
    // it.
    SetGdiRect(TRect(1, 1, width, height));
    TFont font = g->Look().Font;
    if (solution) {
        canvas.SetFont(font);
        // The letter height for the grid's cell is scaled to the preview: ratio 70, cell 30 and
        // width 60 give -21 * 60 / 30 = -42.
        canvas.SetFontHeight(-(g->Look().FSizeRatios.Letter * cs / 100) * width / cs);
    } else {
        const int size = font.Size() * width / cs;
        // Integer division can bring a small font to 0, as size 1 at width 20 and cell 30 does; it
        // then becomes 1, or -1 for a negative size, keeping the sign.
        font.SetSize(size != 0 ? size : (font.Size() < 0 ? -1 : 1));
        canvas.SetFont(font);
    }
    g->ViewState().EditView = false;
    g->ViewState().FPuzView = !solution;
    g->ViewState().SolutionView = solution;
    // With Numbered off, TSquare::Draw hides the numbers and centres the letter in the whole cell
    // instead of below the number band.
    if (solution)
        g->ClueSettings().Numbered = false;
    // The width stands in for the cell size, and DrawFully reaches this class's Draw through the
    // virtual call, so clue kinds show their sample text.
    DrawFully(width, canvas);
    if (!solution)
        DrawNumber(width, canvas);
}

} // namespace qlx
