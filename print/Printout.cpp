// The print run, the page model and the placement of grids on the page.

#include "print/Printout.h"

#include "base/CheckedFile.h"
#include "base/Language.h"
#include "grid/Grid.h"
#include "platform/Canvas.h"
#include "platform/PainterCanvas.h"
#include "platform/PdfInfo.h"
#include "platform/RecordingCanvas.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>
#include <exception>

namespace qlx {

namespace {

// The printout whose Print is running, handed out by Current(). Print sets it and clears it again
// at its end. The destructor clears it too, so Current() does not return a destroyed object.
TPrintout* s_current = nullptr;

QString NoRoomMessage()
{
    return QStringLiteral("Los márgenes de la página no dejan espacio para imprimir. Reduzca los márgenes en "
                          "la configuración de página.");
}

} // namespace

// ------------------------------------------------------------------ recording target

TRecordingTarget::TRecordingTarget(QSize page, bool makesCopies)
    : m_page(page)
    , m_makesCopies(makesCopies)
{
}

TRecordingTarget::~TRecordingTarget() = default;

// Keeps the number alone; the order of the copies has no effect on a recording.
void TRecordingTarget::SetCopies(int copies, bool /*collate*/)
{
    m_copies = copies;
}

// Opens the first page itself, so Canvas() can be used straight after it. Pages of an earlier
// recording are dropped, and with them the logs that Page() gave out by reference.
void TRecordingTarget::BeginDoc(const QString& title)
{
    m_title = title;
    m_pages.clear();
    m_ended = m_aborted = false;
    NewPage();
}

void TRecordingTarget::NewPage()
{
    // m_failPage counts from one. With one page recorded and m_failPage at 2 the next call throws
    // before a page is added, so the recording keeps what was complete.
    if (m_failPage == int(m_pages.size()) + 1)
        throw SimpleMessageException(QStringLiteral("La impresora no acepta la página %1.").arg(m_failPage));
    // A page 1440 dots per inch across the printable area, like the PDF.
    const int w = int(int64_t(m_page.width()) * 1440 / 2540), h = int(int64_t(m_page.height()) * 1440 / 2540);
    // The page size is in hundredths of a millimetre, 2540 to the inch: 21000 by 29700 becomes
    // 11905 by 16837 dots, fractions cut off. The product is formed in 64 bits so that a large
    // size cannot overflow.
    m_pages.push_back(std::make_unique<RecordingCanvas>(w, h, 1440));
}

TCanvas& TRecordingTarget::Canvas()
{
    // Needs an open page: back() on an empty list is undefined, so BeginDoc must have run.
    return *m_pages.back();
}

void TRecordingTarget::EndDoc()
{
    m_ended = true;
}

const QStringList& TRecordingTarget::Page(int i) const
{
    return m_pages.at(size_t(i))->Log();
}

// ------------------------------------------------------------------ PDF target

struct TPdfTarget::Impl {
    // The order of the members matters. They are destroyed from the last to the first, so the
    // canvas goes before the writer it paints on, and the writer before the buffer it writes to.
    TCheckedSaveFile file;
    // The document is made in memory: its information is completed once
    // the writer has ended it.
    QBuffer buffer;
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<PainterCanvas> canvas;
};

TPdfTarget::TPdfTarget(const QString& fileName, QSize page)
    : d(std::make_unique<Impl>())
    , m_fileName(fileName)
    , m_page(page)
    , m_creator(LanguageSettings().VersionedTitle)
{
}

// A target dropped between BeginDoc and EndDoc gives up its file instead of completing it.
TPdfTarget::~TPdfTarget()
{
    Abort();
}

// The file is opened before anything is drawn, so a path that cannot be written is reported at
// once. Its content follows only in EndDoc; until then the pages collect in the buffer.
void TPdfTarget::BeginDoc(const QString& title)
{
    d->file.setFileName(m_fileName);
    if (!d->file.open(QIODevice::WriteOnly))
        throw SimpleMessageException(QStringLiteral("No se puede escribir el archivo %1:\n%2")
                                         .arg(QFileInfo(m_fileName).fileName(), SpanishReason(d->file.errorString())));
    // QBuffer ignores setData while it is open, so emptying it has to come before open.
    d->buffer.setData(QByteArray());
    d->buffer.open(QIODevice::WriteOnly);
    d->writer = std::make_unique<QPdfWriter>(&d->buffer);
    // At 1440 dots per inch one dot is one twip.
    d->writer->setResolution(1440);
    // Without a printer the page is A4 whatever the locale would choose.
    const QPageSize size = m_page == QSize(21000, 29700)
        ? QPageSize(QPageSize::A4)
        : QPageSize(QSizeF(m_page.width() / 100.0, m_page.height() / 100.0), QPageSize::Millimeter);
    // Other sizes are converted from hundredths of a millimetre: 21590 by 27940 gives 215.9 by
    // 279.4 mm.
    d->writer->setPageSize(size);
    // No margins here, because SetPageSize takes them off the full page and the drawing adds them
    // through its origin. Margins in the writer would count twice.
    d->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    m_title = title;
    d->writer->setTitle(title);
    d->writer->setCreator(m_creator);
    // Made last, so that resolution, page size and margins are settled before anything can be
    // painted.
    d->canvas = std::make_unique<PainterCanvas>(d->writer.get());
}

// Asked for from the second page on, since the writer starts with one page. Without a writer,
// before BeginDoc or after the end, it throws instead of following a null pointer.
void TPdfTarget::NewPage()
{
    if (!d->writer || !d->writer->newPage())
        throw SimpleMessageException(
            QStringLiteral("No se puede añadir una página al archivo %1.").arg(QFileInfo(m_fileName).fileName()));
}

// The same canvas serves all pages of the document. It exists from BeginDoc until EndDoc or Abort,
// and the reference must not be kept beyond that.
TCanvas& TPdfTarget::Canvas()
{
    return *d->canvas;
}

void TPdfTarget::EndDoc()
{
    d->canvas.reset(); // ends the painter, which writes the document
    d->writer.reset();
    d->buffer.close();
    d->file.write(WithPdfInfo(d->buffer.data(), {m_title, m_author, m_creator, m_creator}));
    d->buffer.setData(QByteArray());
    if (!d->file.commit())
        throw SimpleMessageException(QStringLiteral("No se puede escribir el archivo %1:\n%2")
                                         .arg(QFileInfo(m_fileName).fileName(), SpanishReason(d->file.errorString())));
}

// Can be called at any stage and more than once, as the destructor does after EndDoc or an earlier
// Abort: resetting an empty pointer and closing a closed buffer do nothing, and the file is
// cancelled only while open.
void TPdfTarget::Abort()
{
    d->canvas.reset();
    d->writer.reset();
    d->buffer.close();
    if (d->file.isOpen())
        d->file.cancelWriting();
}

// ------------------------------------------------------------------ host defaults

QString IPrintHost::WindowCaption(const TGrid& grid) const
{
    if (!grid.Texts().TitleText.isEmpty())
        return grid.Texts().TitleText;
    return QFileInfo(grid.FileState().FName).fileName();
}

// The result may be null; PrintGrid then leaves the letter grid out.
std::unique_ptr<TGrid> IPrintHost::GetLetterGrid(TGrid& grid, bool vertical)
{
    return grid.GetLetterGrid(vertical);
}

std::unique_ptr<TGrid> IPrintHost::GetKeyWordGrid(TGrid& grid)
{
    return grid.GetKeyWordGrid();
}

// Nothing is drawn on the image: it only lends its resolution to the measuring. A point is 20
// twips, so size 10 asks for a font height of 200, and the width comes back in twips as well.
int IPrintHost::ScreenTextWidth(const QString& text, const QString& family, int pointSize, bool bold) const
{
    // A screen-like raster target at 96 dots per inch, measured in twips.
    static QImage image(8, 8, QImage::Format_RGB32);
    PainterCanvas measure(&image);
    measure.SetMapMode(MM_TWIPS);
    TFont f;
    f.SetName(family);
    f.SetSize(pointSize);
    f.SetStyle(bold ? uint8_t(fsBold) : uint8_t(0));
    measure.SetFont(f);
    measure.SetFontHeight(-pointSize * 20);
    return measure.TextWidth(text);
}

// ------------------------------------------------------------------ the run

TPrintout::TPrintout(IPrintHost* host)
    : m_host(host)
{
    // Without a host the printout makes and owns a default one. A host passed in stays the
    // caller's and has to outlive the printout.
    if (!m_host) {
        m_ownHost = std::make_unique<IPrintHost>();
        m_host = m_ownHost.get();
    }
}

TPrintout::~TPrintout()
{
    if (s_current == this)
        s_current = nullptr;
}

TPrintout* TPrintout::Current()
{
    return s_current;
}

// A run is cancelled either by FCancel or by a printer job that was aborted. The steps of the run
// ask this before they start, so a cancel takes effect between grids and lists, not in the middle
// of a grid.
bool TPrintout::WantCancel() const
{
    return FCancel || (IsToPrinter() && m_target->Aborted());
}

void TPrintout::Pump()
{
    Host().ProcessMessages();
}

// Runs the whole job on one target. Sizes and columns are checked before BeginDoc, then each pass
// prints the pages, then the grid and the window are put back, and only after that is an error
// passed on. Opts must be set beforehand. A cancelled run aborts the document but returns without
// an exception.
void TPrintout::Print(TGrid& grid, TPageTarget& target)
{
    if (!Opts)
        throw SimpleMessageException(QStringLiteral("Faltan las opciones de impresión."));
    TPuzAlign align = Opts->PuzAlign;
    // A stored value above the last option counts as HeadAthenB.
    HeaderOpt = THeadOpt(std::min<int>(Opts->HeaderB, int(THeadOpt::HeadAthenB)));
    TheGrid = &grid;
    s_current = this;
    LengthPrinted = 0;
    m_target = &target;
    // BeginDoc already supplies a page, so the first NewPage must not ask the target for another.
    m_docPageOpen = false;
    Placements.clear();

    Host().StatusMsg(QStringLiteral("Imprimiendo..."));
    Pump();
    Host().EnableMainWindow(false);

    // Everything the run changes on the grid, restored on every path.
    const int oldSign = grid.Layout().PrintSgn;
    const bool oldNoClip = grid.Layout().NoClip, oldDither = grid.Look().DitherBlocks;
    IGridView* const oldView = grid.View();
    std::vector<bool> shown;
    // RunPass changes these flags and puts them back itself, but not when an exception leaves it
    // halfway. This copy covers that case.
    for (int i = 0; i < grid.xmaxymax(); ++i)
        shown.push_back(grid.Square(i)->PuzVisible());

    TPartialPictureWatch partial(QStringLiteral("Imprimir"));
    // Held back rather than thrown on, so that the grid, the document and the window are in order
    // before the caller sees it.
    std::exception_ptr error;
    // Set once BeginDoc has returned. If it threw, or the checks before it did, there is no
    // document to end or abort.
    bool docBegun = false;
    try {
        const QString caption = Host().WindowCaption(grid);
        int passes = 1;
        const int copies = std::max(1, Opts->CopyNum);
        if (target.IsPrinter()) {
            Host().ShowProgress(QStringLiteral("Imprimiendo:  ") + caption, target.PrinterName());
            Pump();
        }
        // Either the target multiplies the pages and one pass is enough, or the whole document is
        // printed again for each copy. Three copies on a target that makes none are three passes,
        // each numbering its pages from 1. A count below one prints one copy.
        if (target.MakesCopies())
            target.SetCopies(copies, Opts->Collated);
        else
            passes = copies;
        SetPageSize(); // refuses margins without room before anything is written
        CheckColumns();
        target.BeginDoc(target.IsPrinter() ? caption : grid.Texts().TitleText);
        docBegun = true;

        grid.Layout().PrintSgn = -1;
        grid.SetView(nullptr); // no screen redraws while the grid is in print state
        grid.Layout().NoClip = true;
        for (int pass = 0; pass < passes; ++pass) {
            PageNumber = 0;
            IsFirst = true;
            grid.Look().DitherBlocks = Opts->Dithered;
            SetPageSize();
            NewPage();
            Pump();
            if (Opts->ColNum < 2)
                RunPass(align);
            else
                PrintColumns();
            Pump();
            // The separate solution then starts at the left margin, and the change holds for later
            // passes too.
            if (align == TPuzAlign::prPuzright)
                align = TPuzAlign::prPuzLeft;
            // With clues in columns the page is turned here. Otherwise PrintGrid turns it when
            // something other than the header is already above, so the solution does not get a
            // blank page before it.
            if (Opts->PrintSol && Opts->SolSeparate && !WantCancel()) {
                if (Opts->Clues && Opts->ColNum > 1)
                    NewPage();
                PrintGrid(true, Opts->NumSol, align, grid, Opts->CodeSol, false, 0, 0);
            }
            // Any value but 0 will do: NewPage reuses a page whose LengthPrinted is 0, and the
            // next copy must begin on a fresh one.
            LengthPrinted = 1;
            grid.Look().DitherBlocks = oldDither;
            Pump();
        }
    } catch (const EPrintAbort&) {
        // An abort is a cancel, not an error, so nothing is rethrown for it.
        FCancel = true;
    } catch (...) {
        error = std::current_exception();
    }

    grid.Layout().NoClip = oldNoClip;
    grid.Layout().PrintSgn = oldSign;
    grid.Look().DitherBlocks = oldDither;
    grid.SetView(oldView);
    // SetPuzVisible is called just for the squares that differ from the copy.
    for (int i = 0; i < grid.xmaxymax() && i < int(shown.size()); ++i)
        if (grid.Square(i)->PuzVisible() != shown[size_t(i)])
            grid.Square(i)->SetPuzVisible(shown[size_t(i)]);
    if (docBegun) {
        if (error || WantCancel()) {
            target.Abort();
        } else {
            try {
                target.EndDoc();
            } catch (...) {
                // A printer job that cannot be ended is not reported; a file
                // that cannot be written is.
                if (!target.IsPrinter())
                    error = std::current_exception();
            }
        }
    }
    if (target.IsPrinter())
        Host().CloseProgress();
    Pump();
    Host().StatusMsg(QString());
    Host().EnableMainWindow(true);
    if (oldView)
        oldView->RedrawAll();
    if (target.IsPrinter())
        Host().FocusMainWindow();
    // The canvas belongs to the target, which the caller may destroy after this call.
    PrintCanvas = nullptr;
    m_target = nullptr;
    if (s_current == this)
        s_current = nullptr;
    if (error)
        std::rethrow_exception(error);
    if (!WantCancel())
        partial.Finish();
}

// Prints one copy without columns, in this order: the puzzle, the solution unless it is separate,
// the fill-in list, the clues. With AcrossDownSeparate the puzzle is printed twice, first with the
// across entries showing their letters, then on a new page with the down entries showing theirs.
void TPrintout::RunPass(TPuzAlign align)
{
    TGrid& grid = *TheGrid;
    if (align == TPuzAlign::prPuzright)
        align = TPuzAlign::prPuzLeft;
    const bool twoGrids = Opts->AcrossDownSeparate && Opts->PrintPuz;
    std::vector<bool> shown;
    auto remember = [&] {
        shown.clear();
        for (int i = 0; i < grid.xmaxymax(); ++i)
            shown.push_back(grid.Square(i)->PuzVisible());
    };
    auto restore = [&] {
        for (int i = 0; i < int(shown.size()); ++i)
            grid.Square(i)->SetPuzVisible(shown[size_t(i)]);
    };
    // Shows every letter of the entries of two or more squares in one direction.
    auto showEntries = [&](bool across) {
        // The flags are saved on each call, so restore has to run before the next showEntries.
        // Otherwise the letters of the first direction would be taken for the original state.
        remember();
        for (int i = 0; i < grid.xmaxymax(); ++i) {
            TSquare* sq = grid.Square(i);
            if (!sq->IsLet() || !sq->HasStart(across) || grid.GetSlotLen(sq->Pos(), across) < 2)
                continue;
            for (TSquare* w : grid.GetWordSquares(sq->Pos(), across, false))
                if (w->IsLet())
                    w->SetPuzVisible(true);
        }
    };

    if (twoGrids)
        showEntries(true);
    if (Opts->PrintPuz && !WantCancel())
        PrintGrid(false, true, align, grid, Opts->PrintCodegrid, Opts->CodeGridVert, 0, 0);
    if (twoGrids) {
        // Done before the cancel checks, so a cancelled run also gets its flags back here.
        restore();
        if (!WantCancel())
            Pump();
        if (!WantCancel()) {
            NewPage();
            showEntries(false);
            // The vertical flag is false here, so a letter grid goes below this second puzzle even
            // when CodeGridVert puts it beside the first.
            PrintGrid(false, true, align, grid, Opts->PrintCodegrid, false, 0, 0);
            restore();
            // A new page only if something follows; otherwise the document would end with an empty
            // one.
            if (Opts->PrintSol || Opts->FillIn || Opts->Clues)
                NewPage();
        }
    }
    if (Opts->PrintSol && !Opts->SolSeparate && !WantCancel())
        PrintGrid(true, Opts->NumSol, align, grid, Opts->CodeSol, false, 0, 0);
    PrintCanvas->SetBrushStyle(bsClear);
    if (Opts->FillIn && !WantCancel())
        PrintClues(false, true);
    if (Opts->Clues && !WantCancel())
        PrintClues(Opts->WithAnswers, false);
}

// ------------------------------------------------------------------ pages

void TPrintout::SetPageSize()
{
    const QSize page = m_target->PageSize();
    m_margins = Host().PageSetup();
    const int top = Margin(m_margins, TMargin::TopMargin), bottom = Margin(m_margins, TMargin::BottomMargin);
    const int left = Margin(m_margins, TMargin::LeftMargin), right = Margin(m_margins, TMargin::RightMargin);
    MaxPrintWidth = page.width() - left - right;
    MaxPrintLen = page.height() - top - bottom;
    // Less than a centimetre either way leaves no room for a grid cell or a
    // line of text: every grid would shrink to nothing and every clue would
    // wait for a page with more room.
    if (MaxPrintWidth < 1000 || MaxPrintLen < 1000)
        throw SimpleMessageException(NoRoomMessage());
    TopMar = HiMetricToTwips(top);
    LeftMar = HiMetricToTwips(left);
    TotW = HiMetricToTwips(MaxPrintWidth);
    TotH = HiMetricToTwips(MaxPrintLen);
}

// Moves to a fresh page and prints its header. If nothing was printed on the open page,
// LengthPrinted is 0 and that page is used again.
void TPrintout::NewPage()
{
    if (m_docPageOpen && LengthPrinted != 0)
        m_target->NewPage();
    m_docPageOpen = true;
    // Fetched again for each page, because a target may have a canvas per page, as the recording
    // does.
    PrintCanvas = &m_target->Canvas();
    ++PageNumber;
    // Both are cleared before PrintHeaders, which starts at LengthPrinted and leaves in
    // HeaderPrinted where the header ends. As long as the two are equal, nothing but the header is
    // on the page.
    LengthPrinted = 0;
    HeaderPrinted = 0;
    PrintCanvas->SetBrushStyle(bsClear);
    if (Opts->WantPrintHeaders && (IsFirst || Opts->HeadersEachPage))
        PrintHeaders(PageNumber);
    IsFirst = false;
}

// Puts the logical point 0,0 at the left margin plus d and at the current print position. In this
// map mode y grows upwards, hence the opposite signs: with margins of 2000 left and 1500 on top
// and 500 printed, the origin is -2000, 2000, and drawing starts 2 cm from both edges.
void TPrintout::SetGridOrigin(int d)
{
    PrintCanvas->SetMapMode(MM_HIMETRIC);
    PrintCanvas->SetWindowOrg(-LeftMargin100() - d, TopMargin100() + LengthPrinted);
}

// ------------------------------------------------------------------ grids

void TPrintout::PrintGrid(bool sol, bool numbered, TPuzAlign align, TGrid& grid, bool codeGrid, bool vertical,
                          int aSize, int offset)
{
    // Numbers along the sides need a column and a row of their own, counted in cols and rows
    // below. A solution has them only when it is numbered.
    const bool sides = grid.Look().NumberedSides && (numbered || !sol);
    const bool byLetter = grid.ClueSettings().Numbering == TNumberingMethod::ByLetter;
    const bool codeBeside = codeGrid && vertical && byLetter;
    int cols = grid.xmax() + (sides ? 1 : 0);
    int rows = grid.ymax() + (sides ? 1 : 0);
    const bool hasCopyright
        = grid.Look().CopyrightBelowGrid && !grid.Texts().CopyText.isEmpty() && (grid.Look().CopyrightSol || !sol);
    auto copySpace = [&](int cs) {
        return hasCopyright ? grid.GetCopyrightBelowSpace(cs) : 0;
    };
    if (codeBeside) {
        // One empty column and two for the letter grid beside the puzzle. The letters stand in two
        // columns, so 25 of them need 13 rows, which may be more than the puzzle has.
        cols += 3;
        rows = std::max(rows, (int(grid.Kind().WorkoutSolution.size()) + 1) / 2);
    }
    int cellSize = aSize;
    // A size of 0 means that this call chooses the cell size, turns pages and advances
    // LengthPrinted. Any other size comes from the call that puts the letter grid beside a puzzle:
    // size and offset are then fixed and the page position stays.
    if (aSize == 0) {
        if ((Opts->SeparatePages || (sol && Opts->SolSeparate))
            && grid.Kind().IsSecondaryGrid == TSecondaryGridAlign::PrimaryGrid && LengthPrinted != int(HeaderPrinted))
            NewPage();
        cellSize = std::max(1, sol ? grid.Look().SolSize : grid.Look().PuzSize);
        if (LengthPrinted > MaxPrintLen - 1000)
            NewPage();
        const int blockHeight = copySpace(cellSize) + cellSize * rows;
        const int blockWidth = cellSize * cols;
        // A block too tall for the rest of the page starts over on a new one: 15000 high does not
        // fit when 12000 of 25700 are used. The repeat cannot go on forever, because after NewPage
        // only the header is above and this condition is false.
        if (blockHeight > MaxPrintLen - LengthPrinted && LengthPrinted != int(HeaderPrinted)) {
            NewPage();
            PrintGrid(sol, numbered, align, grid, codeGrid, vertical, aSize, offset);
            return;
        }
        // Only the header (or nothing) is above the grid now: a block that
        // still does not fit is shrunk into the room left below the header,
        // its copyright line included.
        const int room = MaxPrintLen - LengthPrinted;
        if (blockHeight > room || blockWidth > MaxPrintWidth) {
            if (blockWidth > MaxPrintWidth)
                cellSize = MaxPrintWidth / cols;
            if (copySpace(cellSize) + cellSize * rows > room) {
                cellSize = std::min(cellSize, std::max(1, room / rows));
                while (cellSize > 1 && copySpace(cellSize) + cellSize * rows > room)
                    --cellSize;
            }
            offset = 0;
        } else if (align == TPuzAlign::prPuzCentre) {
            // With 17000 available and a block of 12000 this gives 2500, and right alignment 5000.
            offset = (MaxPrintWidth - blockWidth) / 2;
        } else if (align == TPuzAlign::prPuzright) {
            offset = MaxPrintWidth - blockWidth;
        } else {
            offset = 0;
        }
    }

    SetGridOrigin();
    // Noted before LengthPrinted moves on, so the entry holds the top of the block.
    Placements.push_back({PageNumber, grid.xmax(), grid.ymax(), sol, std::max(cellSize, TGrid::MinCellSize), offset,
                          LengthPrinted, cols, rows});
    TCanvas& canvas = *PrintCanvas;
    const TPoint base = canvas.WindowOrg();
    const int oldCellSize = grid.Layout().CellSize;
    const bool oldPuzView = grid.ViewState().FPuzView, oldSolView = grid.ViewState().SolutionView,
               oldNumbered = grid.ClueSettings().Numbered;
    const bool oldLabel = grid.Layout().CopyrightLabelShown;
    grid.Layout().IsWindow = false;
    // Brings the grid back to its screen state. The cell size is set with PrintSgn at 1 and
    // IsWindow on, and the assignment after it ensures the exact old value whatever SetCellSize
    // makes of it. PrintSgn then returns to -1, as the run is not over.
    auto restore = [&] {
        grid.Layout().PrintSgn = 1;
        grid.Layout().IsWindow = true;
        grid.SetCellSize(oldCellSize);
        grid.Layout().CellSize = oldCellSize;
        grid.ViewState().FPuzView = oldPuzView;
        grid.ViewState().SolutionView = oldSolView;
        grid.ClueSettings().Numbered = oldNumbered;
        grid.Layout().CopyrightLabelShown = oldLabel;
        grid.Layout().PrintSgn = -1;
    };
    try {
        grid.ClueSettings().Numbered = numbered
            && (grid.ClueSettings().Numbering != TNumberingMethod::NoNumbers || grid.HasCustomNumbers(false));
        grid.SetCellSize(cellSize);
        grid.ViewState().FPuzView = !sol;
        grid.ViewState().SolutionView = sol;
        canvas.SetFont(grid.Look().Font);
        canvas.SetFontHeight(grid.LetterFontHeight(grid.Layout().CellSize));
        const int cs = grid.Layout().CellSize;
        const int shift = sides ? cs : 0;
        // Shifts the squares right by the offset and, with side numbers, one cell right and down
        // to clear their column and row.
        if (sides || offset != 0)
            canvas.SetWindowOrg(base.X - offset - shift, base.Y + shift);
        grid.Draw(&canvas, [&](const TRect& r) { canvas.FillRect(r); });
        grid.DrawSquares(canvas);
        grid.DrawOverlayLayers(canvas);
        if (copySpace(cs) > 0) {
            grid.Layout().CopyrightLabelShown = true;
            grid.DrawCopyright(canvas);
        }
        if (sides) {
            // Back to the corner of the block, where the side numbers start.
            canvas.SetWindowOrg(base.X - offset, base.Y);
            grid.DrawSideNumbers(canvas, 0, 0);
        }
        // From here on the size the grid really took counts, for the advance and for the letter
        // grid.
        cellSize = cs;
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // The rows and one cell as a gap: 15 rows of 800 advance by 12800. With a letter grid beside
    // the puzzle this waits until that one is drawn, since both must start at the same height.
    if (aSize == 0 && !codeBeside)
        LengthPrinted += (rows + 1) * cellSize;

    if (codeGrid && byLetter && vertical) {
        // The letter grid beside the puzzle, one empty cell apart; the pair
        // advances the page once.
        if (auto letters = Host().GetLetterGrid(grid, true)) {
            letters->Layout().PrintSgn = -1;
            letters->Layout().NoClip = true;
            // Passing a cell size keeps the nested call from turning the page or advancing. A
            // puzzle 15 columns wide has cols at 18, so the letters start 16 cells to the right,
            // after the empty column.
            PrintGrid(sol, true, align, *letters, false, false, cellSize, offset + (cols - 2) * cellSize);
        }
        if (aSize == 0)
            LengthPrinted += (rows + 1) * cellSize;
    }
    // The nested calls for key word and letter grids pass codeGrid as false, which ends the
    // recursion after one level.
    if (!grid.IsWordSearch() && grid.KeyWords.size() == 1 && grid.KeyWords.front()->Npoints > 0 && codeGrid)
        PrintKeyWordGrid(sol, align);
    if (codeGrid && byLetter && !vertical) {
        // Below the puzzle the letter grid is a block of its own, with its own cell size,
        // alignment and page turn.
        if (auto letters = Host().GetLetterGrid(grid, false)) {
            letters->Layout().PrintSgn = -1;
            letters->Layout().NoClip = true;
            PrintGrid(sol, true, align, *letters, false, false, 0, 0);
        }
    }
}

// Takes the key word grid of TheGrid, the grid of the run. A null result prints nothing.
void TPrintout::PrintKeyWordGrid(bool sol, TPuzAlign align)
{
    auto keys = Host().GetKeyWordGrid(*TheGrid);
    if (!keys)
        return;
    keys->Layout().PrintSgn = -1;
    keys->Layout().NoClip = true;
    PrintGrid(sol, true, align, *keys, false, false, 0, 0);
}

// ------------------------------------------------------------------ PDF

void TPrintout::WritePDF(TGrid& grid, const QString& fileName, QSize page)
{
    TheGrid = &grid;
    // Print does not restore this setting itself, so it is put back here on both ways out.
    const TWordSearchLines oldLines = grid.WordSearch().WordSearchLines;
    TPdfTarget target(fileName, page);
    // Has to be set before Print, because EndDoc writes it into the document information.
    target.SetAuthor(grid.Texts().AuthorText);
    try {
        Print(grid, target);
    } catch (...) {
        grid.WordSearch().WordSearchLines = oldLines;
        throw;
    }
    grid.WordSearch().WordSearchLines = oldLines;
}

} // namespace qlx
