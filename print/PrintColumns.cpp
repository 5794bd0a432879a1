// Puzzle sheets in text columns: the grid at the top, right-aligned with
// text beside it or above the text, and the clue (or fill-in) list as one
// rich-text document flowing through the columns and over the pages. A
// column is a band of whole lines of that document; with Onepage the grid,
// the clue font and the space between clues shrink step by step until
// everything fits on one page.

#include "print/Printout.h"
#include "print/PrintText.h"

#include "base/CodePages.h"
#include "richtext/RichDocument.h"
#include "grid/Grid.h"
#include "gridio/ClueLists.h"
#include "platform/Canvas.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

constexpr int Gutter = 200; // twips between columns, and between the grid and the text below it
constexpr int MinColumnWidth = 1000; // hundredths of a millimetre
constexpr int MinCell = 500;
constexpr int MaxFitPasses = 16;

// Nearest integer, ties to even.
int RoundEven(double x)
{
    return int(std::nearbyint(x));
}

bool IsParaEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

bool ColumnWidthTooSmall(int totW, int colNum)
{
    return colNum >= 2 && totW / colNum - Gutter < HiMetricToTwips(MinColumnWidth);
}

} // namespace

int KeepCluesWhole(const QString& text, int pos, int b)
{
    const int len = int(text.size());
    if (b < 0 || b >= len)
        return b;
    // The characters b, b-1, ... back to b-80, never before the column's
    // start: a break moved there would print nothing and never progress.
    const int from = std::max({0, b - 80, pos});
    QString rev;
    for (int i = b; i >= from; --i)
        rev += text[i];
    // A blank line (an empty paragraph) within reach ends the column.
    for (int k = 1; k + 1 < rev.size(); ++k)
        if (IsParaEnd(rev[k]) && IsParaEnd(rev[k + 1]) && b - k > pos)
            return b - k;
    // A clue split with less than 30 characters left moves whole.
    const QString after = text.mid(b + 1, 30);
    const auto solid = std::count_if(after.begin(), after.end(), [](QChar c) { return !c.isSpace(); });
    if (solid > 1 && !IsParaEnd(after[0]) && std::any_of(after.begin(), after.end(), IsParaEnd)) {
        for (int k = 1; k < rev.size(); ++k)
            if (IsParaEnd(rev[k]) && b - k > pos)
                return b - k;
    }
    return b;
}

void TPrintout::CheckColumns() const
{
    if (ColumnWidthTooSmall(TotW, Opts->ColNum))
        throw SimpleMessageException(
            QStringLiteral("Con %1 columnas de texto cada columna queda más estrecha que 1 cm. Elija menos "
                           "columnas o reduzca los márgenes.")
                .arg(Opts->ColNum));
}

// One run of PrintColumns. Everything it changes on the grid comes back in
// the destructor, on every path, and the puzzle's changed flag never moves.
struct TPrintout::ColumnRun {
    TPrintout& P;
    TGrid& G;
    const TPrintOptions& O;

    // Saved for the duration.
    const int savedPuzSize;
    const int savedFontSize;
    const int savedBetween;
    const TClueNumAlign savedNumAlign;
    const bool savedChanged;

    int pitch = 0;
    int colWidth = 0;
    int cell = 0; // twips
    int cellHi = 0; // the fitted cell in hundredths of a millimetre, kept exact
    double extra = 0.5;
    double sideFactor = 0;
    int gridHeight = 0;
    int gridWidth = 0;
    bool below = false;
    TPuzAlign align = TPuzAlign::prPuzLeft;
    bool mayShrink = false;

    QTextDocument doc;
    QString text;
    int len = 0;
    int pos = 0;
    int colTop = 0;
    int gridBottom = 0;
    int page = 1;

    explicit ColumnRun(TPrintout& p)
        : P(p)
        , G(*p.TheGrid)
        , O(*p.Opts)
        , savedPuzSize(G.Look().PuzSize)
        , savedFontSize(G.ClueSettings().ClueFont.Size())
        , savedBetween(G.ClueSettings().ClueProps.BetweenSpace)
        , savedNumAlign(G.ClueSettings().ClueProps.NumAlign)
        , savedChanged(G.HasChanged())
    {
        pitch = P.TotW / O.ColNum;
        colWidth = pitch - Gutter;
        cell = HiMetricToTwips(G.Look().PuzSize);
        cellHi = G.Look().PuzSize;
        below = O.CluesBelow;
        align = O.PuzAlign;
        mayShrink = O.PrintPuz && G.Look().PuzSize > MinCell;
        const bool roman = G.Look().RowNumbering == TSideNumbering::SnRoman;
        sideFactor = G.Look().NumberedSides ? (roman ? 1.0 : 0.7) : 0.0;
    }

    ~ColumnRun()
    {
        G.Look().PuzSize = savedPuzSize;
        G.ClueSettings().ClueFont.SetSize(savedFontSize);
        G.ClueSettings().ClueProps.BetweenSpace = savedBetween;
        G.ClueSettings().ClueProps.NumAlign = savedNumAlign;
        if (G.HasChanged() != savedChanged)
            G.SetHasChanged(savedChanged);
    }

    ColumnRun(const ColumnRun&) = delete;
    ColumnRun& operator=(const ColumnRun&) = delete;

    int Twips(int hiMetric) const { return HiMetricToTwips(hiMetric); }
    bool Done() const { return pos < 0 || pos >= len; }
    int Fitted() const { return Done() ? len : pos; }

    // ---- the text

    void RenderColumnText()
    {
        TRTFOpts opts;
        opts.NumColumns = 1;
        const QByteArray rtf = G.GetRTFText({O.FillIn ? ExpFillIn : ExpClues}, opts);
        SetDocumentRTF(doc, CharsetToString(rtf, G.ClueSettings().ClueFont.Charset()));
        PrepareDocument(doc, G.ClueSettings().ClueFont, colWidth);
        text = DocumentText(doc);
        len = int(text.size());
        // The document always ends in a paragraph of its own; a trailing
        // paragraph end alone is no text left to print.
        while (len > 0 && IsParaEnd(text[len - 1]))
            --len;
    }

    // ---- the grid

    void Measure()
    {
        const int rows = G.ymax(), cols = G.xmax();
        extra = 0.5;
        if (G.Look().CopyrightBelowGrid && !G.Texts().CopyText.isEmpty() && cell > 0) {
            const int hi = TwipsToHiMetric(cell);
            extra = std::max(0.5, double(G.GetCopyrightBelowSpace(hi)) / std::max(1, hi) + 0.2);
        }
        gridHeight = rows * cell + RoundEven(extra * cell) + (G.Look().NumberedSides ? cell : 0);
        gridWidth = cols * cell + cell / 2 + (G.Look().NumberedSides ? cell : 0);
    }

    void FitGridToPage()
    {
        if (!O.PrintPuz)
            return;
        const int rows = G.ymax(), cols = G.xmax();
        const bool belowOnEntry = below;
        Measure();
        if (gridHeight > P.TotH) {
            cell = RoundEven(P.TotH / (extra + rows));
            Measure();
        }
        const double f = sideFactor + cols + 0.5;
        auto widthFor = [&] {
            return RoundEven((sideFactor + 0.5) * cell) + cols * cell;
        };
        if (!belowOnEntry && O.ColNum > 1 && align == TPuzAlign::prPuzright) {
            const int room = P.TotW - colWidth;
            if (gridWidth > room || O.FitGridToCols) {
                cell = RoundEven(room / f);
                Measure();
                gridWidth = widthFor();
            }
            return;
        }
        if (gridWidth > P.TotW) {
            cell = RoundEven(P.TotW / f);
            Measure();
            gridWidth = widthFor();
            align = TPuzAlign::prPuzLeft;
            below = true;
        } else if (!belowOnEntry
                   && (P.TotW - gridWidth < pitch / 2 || (O.ColNum > 3 && P.TotW - gridWidth < pitch * 3 / 4))) {
            below = true;
            align = TPuzAlign::prPuzLeft;
        }
    }

    // ---- the flow

    void StartColumnFlow()
    {
        if (below)
            colTop = gridBottom + Gutter;
        P.PrintCanvas->SetMapMode(MM_TWIPS);
        P.PrintCanvas->SetWindowOrg(0, 0);
        pos = 0;
        page = 1;
    }

    // The start of the first line, at or after pos, whose bottom lies more
    // than height below the top of pos's line; len when all of it fits.
    // With atLeastOne, a line that fits nowhere is taken anyway.
    int FitLines(int height, bool atLeastOne) const
    {
        auto* layout = doc.documentLayout();
        QTextBlock block = doc.findBlock(pos);
        if (!block.isValid() || !block.layout())
            return len;
        int first = block.layout()->lineForTextPosition(pos - block.position()).lineNumber();
        double top = -1;
        int taken = 0;
        for (; block.isValid(); block = block.next(), first = 0) {
            const QTextLayout* tl = block.layout();
            const double blockTop = layout->blockBoundingRect(block).top();
            for (int i = std::max(0, first); tl && i < tl->lineCount(); ++i) {
                const QTextLine line = tl->lineAt(i);
                const int start = block.position() + line.textStart();
                if (start >= len)
                    return len;
                if (top < 0)
                    top = blockTop + line.y();
                const double bottom = blockTop + line.y() + line.height();
                if (bottom - top > height && !(atLeastOne && taken == 0))
                    return std::max(pos, start);
                ++taken;
            }
        }
        return len;
    }

    void FormatColumn(int j, bool draw)
    {
        if (Done())
            return;
        const int x = P.LeftMar + pitch * j;
        if (page == 1 && O.PrintPuz && (j > 0 || below))
            colTop = gridBottom + Gutter;
        if (IsParaEnd(text[pos]))
            ++pos;
        if (Done())
            return;
        const int height = P.TotH - colTop;
        // Nothing but the header above: a line that does not fit here fits
        // on no page, so the column takes it and cuts it at the bottom.
        const bool emptyPage = colTop <= Twips(int(P.HeaderPrinted));
        int b = FitLines(height, emptyPage);
        if (b < len)
            b = KeepCluesWhole(text, pos, b);
        if (draw && b > pos)
            P.PrintCanvas->DrawDocumentLines(TRect(x, -(P.TopMar + colTop), x + colWidth, -(P.TopMar + P.TotH)), doc,
                                             pos, b);
        pos = b;
    }

    void ShrinkClueFont()
    {
        const int size = G.ClueSettings().ClueFont.Size() - 1;
        G.ClueSettings().ClueFont.SetSize(size);
        int& between = G.ClueSettings().ClueProps.BetweenSpace;
        if (size < 10 && savedBetween > between)
            between = std::max(savedBetween, 100);
        else if (size >= 10 && savedBetween > between)
            between = savedBetween;
    }

    // One shrinking step; false when no rule applies.
    bool Shrink()
    {
        const int fitted = Fitted();
        const int font = G.ClueSettings().ClueFont.Size();
        int& between = G.ClueSettings().ClueProps.BetweenSpace;
        const bool keepGrid = (below || align != TPuzAlign::prPuzLeft) && fitted >= len / 2 && font >= 9;
        if (mayShrink && !keepGrid) {
            cellHi = cell == Twips(cellHi) ? cellHi : TwipsToHiMetric(cell);
            cellHi = fitted < len / 2 ? cellHi * 3 / 4 : cellHi * 9 / 10;
            if (cellHi <= MinCell) {
                cellHi = MinCell;
                mayShrink = false;
            }
            cell = Twips(cellHi);
            align = TPuzAlign::prPuzright;
        } else if (fitted < len / 3) {
            between /= 2;
            G.ClueSettings().ClueFont.SetSize(font < 10 ? 8 : font * 4 / 5);
        } else if (font > 10 && between < 100) {
            ShrinkClueFont();
        } else if (fitted > len * 4 / 5 && between > 20) {
            between -= 20;
        } else if (font > 9) {
            ShrinkClueFont();
        } else if (between > 20) {
            between /= 2;
        } else if (font > 6) {
            ShrinkClueFont();
        } else {
            return false;
        }
        RenderColumnText();
        return true;
    }

    void FitOnePage()
    {
        bool fits = false;
        for (int pass = 1; pass <= MaxFitPasses; ++pass) {
            below = O.CluesBelow;
            colTop = Twips(P.LengthPrinted);
            FitGridToPage();
            gridBottom = Twips(P.LengthPrinted) + (O.PrintPuz ? gridHeight + cell : 0);
            StartColumnFlow();
            for (int j = 0; j < O.ColNum; ++j)
                FormatColumn(j, false);
            fits = Done();
            ++P.ColumnFit.Passes;
            if (fits || pass == MaxFitPasses || !Shrink())
                break;
        }
        if (!fits) {
            cell = Twips(savedPuzSize);
            cellHi = savedPuzSize;
            G.ClueSettings().ClueFont.SetSize(savedFontSize);
            G.ClueSettings().ClueProps.BetweenSpace = savedBetween;
            below = O.CluesBelow;
            align = O.PuzAlign;
            FitGridToPage();
            RenderColumnText();
        }
    }

    void Run()
    {
        RenderColumnText();
        below = O.CluesBelow;
        FitGridToPage();
        if (O.Onepage)
            FitOnePage();
        colTop = Twips(P.LengthPrinted);
        if (below && align == TPuzAlign::prPuzright)
            align = TPuzAlign::prPuzLeft;
        // A cell that came from hundredths goes back exactly, not rounded down.
        G.Look().PuzSize = std::max(1, cell == Twips(cellHi) ? cellHi : TwipsToHiMetric(cell));
        P.ColumnFit.CellSize = G.Look().PuzSize;
        P.ColumnFit.FontSize = G.ClueSettings().ClueFont.Size();
        P.ColumnFit.BetweenSpace = G.ClueSettings().ClueProps.BetweenSpace;
        P.ColumnFit.Below = below;
        P.ColumnFit.Align = align;
        if (O.PrintPuz)
            P.PrintGrid(false, true, align, G, true, false, 0, 0);
        if (P.WantCancel())
            return;
        P.PrintCanvas->SetBrushStyle(bsClear);
        gridBottom = Twips(P.LengthPrinted);
        StartColumnFlow();
        while (!Done()) {
            for (int j = 0; j < O.ColNum; ++j)
                FormatColumn(j, true);
            if (Done())
                break;
            P.Pump();
            if (P.WantCancel())
                return;
            P.LengthPrinted = 1;
            P.NewPage();
            P.PrintCanvas->SetMapMode(MM_TWIPS);
            P.PrintCanvas->SetWindowOrg(0, 0);
            ++page;
            colTop = Twips(P.LengthPrinted);
        }
    }
};

void TPrintout::PrintColumns()
{
    ColumnFit = {};
    {
        ColumnRun run(*this);
        run.Run();
    }
    LengthPrinted = 1; // a following solution grid starts on a new page
}

} // namespace qlx
