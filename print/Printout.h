#pragma once
// The printout: lays one puzzle out on pages (puzzle, solution, code and
// keyword grids, fill-in lists, clues) and sends the pages to a target: the
// printer, a PDF file, or a recording of canvas calls for layout tests.
//
// Units: page lengths, margins and print cell sizes are hundredths of a
// millimetre; rectangles of clue text are twips (1/1440 inch).
//
// A printout is made for one run and runs on the main thread. The grid is in
// print state (print sign -1, no clipping, no view) only during Print, and
// its cell size, views, shown cells and dithering are restored on every path.

#include "base/Exceptions.h"
#include "base/PuzzleTypes.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace qlx {

class TCanvas;
class TClue;
class TGrid;
class TSquare;
class RecordingCanvas;

enum class TPuzAlign : uint8_t { prPuzLeft, prPuzCentre, prPuzright };
enum class THeadOpt : uint8_t { HeadA, HeadB, HeadAthenB };

// What to print; filled by the print dialog, the worksheet dialog, the
// printable-PDF export or the grid's PDF writer.
class TPrintOptions {
public:
    bool Onepage = false;
    bool CluesBelow = false;
    int32_t ColNum = 0; // below 2: the ordinary layout
    int32_t CopyNum = 0; // below 1 counts as 1
    bool PrintPuz = false;
    TPuzAlign PuzAlign = TPuzAlign::prPuzLeft;
    bool NumSol = false;
    bool PrintCodegrid = false;
    bool PrintSol = false;
    bool SolSeparate = false;
    bool SeparatePages = false;
    bool CodeSol = false;
    bool FillIn = false;
    bool WithAnswers = false;
    bool Clues = false;
    bool Dithered = false;
    bool PrintToFile = false;
    bool Collated = false;
    bool WantPrintHeaders = false;
    bool HeadersEachPage = false;
    uint8_t HeaderB = 0; // THeadOpt
    bool AcrossDownSeparate = false;
    bool CodeGridVert = false;
    bool FitGridToCols = false;
    bool Explanations = true;
    bool Tags = false;
};

// The pages of one printout. NewPage is called only for the second and later
// pages of a document: BeginDoc opens the first one.
class TPageTarget {
public:
    virtual ~TPageTarget() = default;
    // The printable area in hundredths of a millimetre.
    virtual QSize PageSize() const = 0;
    virtual bool IsPrinter() const { return false; }
    virtual QString PrinterName() const { return {}; }
    // The target makes copies itself (one pass of the run); otherwise the
    // run is repeated once per copy.
    virtual bool MakesCopies() const { return true; }
    virtual void SetCopies(int /*copies*/, bool /*collate*/) { }
    virtual void BeginDoc(const QString& title) = 0;
    virtual void NewPage() = 0;
    virtual TCanvas& Canvas() = 0;
    // Ends the document; a target that fails raises its error here.
    virtual void EndDoc() = 0;
    // Drops the document (cancel or error); never raises.
    virtual void Abort() = 0;
    // The job was aborted outside the program (the printer's own cancel).
    virtual bool Aborted() const { return false; }
};

// Pages as logs of canvas calls, one RecordingCanvas per page.
class TRecordingTarget : public TPageTarget {
public:
    explicit TRecordingTarget(QSize page = QSize(21000, 29700), bool makesCopies = true);
    ~TRecordingTarget() override;

    QSize PageSize() const override { return m_page; }
    bool MakesCopies() const override { return m_makesCopies; }
    void SetCopies(int copies, bool collate) override;
    void BeginDoc(const QString& title) override;
    void NewPage() override;
    TCanvas& Canvas() override;
    void EndDoc() override;
    void Abort() override { m_aborted = true; }

    // Raise a SimpleMessageException when page n (from 1) is started.
    void FailOnPage(int n) { m_failPage = n; }

    int PageCount() const { return int(m_pages.size()); }
    const QStringList& Page(int i) const; // from 0
    QString Title() const { return m_title; }
    int Copies() const { return m_copies; }
    bool Ended() const { return m_ended; }
    bool WasAborted() const { return m_aborted; }

private:
    QSize m_page;
    bool m_makesCopies;
    int m_failPage = 0;
    int m_copies = 1;
    QString m_title;
    bool m_ended = false;
    bool m_aborted = false;
    std::vector<std::unique_ptr<RecordingCanvas>> m_pages;
};

// A PDF file at 1440 dots per inch, each page the printable area, written
// through a temporary file: the old file stays unless the document ends well.
class TPdfTarget : public TPageTarget {
public:
    explicit TPdfTarget(const QString& fileName, QSize page = QSize(21000, 29700));
    ~TPdfTarget() override;

    QSize PageSize() const override { return m_page; }
    void BeginDoc(const QString& title) override;
    void NewPage() override;
    TCanvas& Canvas() override;
    void EndDoc() override;
    void Abort() override;

    // The program named as creator and producer of the document.
    void SetCreator(const QString& creator) { m_creator = creator; }
    void SetAuthor(const QString& author) { m_author = author; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_fileName;
    QSize m_page;
    QString m_creator;
    QString m_title;
    QString m_author;
};

// What the printout needs of the main window and the puzzle window. The
// defaults serve a headless run: main-window settings at their defaults.
class IPrintHost {
public:
    virtual ~IPrintHost() = default;
    virtual void StatusMsg(const QString& /*text*/) { }
    // Lets pending messages run (the progress window's cancel button).
    virtual void ProcessMessages() { }
    virtual void EnableMainWindow(bool /*enable*/) { }
    virtual void FocusMainWindow() { }
    // The progress window of printer runs: the job name and the printer.
    virtual void ShowProgress(const QString& /*name*/, const QString& /*printer*/) { }
    virtual void CloseProgress() { }
    // The caption of the grid's puzzle window (the printer job's title).
    virtual QString WindowCaption(const TGrid& grid) const;
    // Page margins: top, bottom, left, right (hundredths of a millimetre).
    virtual TPageSetup PageSetup() const { return {2500, 2300, 2400, 2300}; }
    virtual TCluePrintoutRec CluePrintout() const { return {}; }
    // The user's default page headers (left, right, main; six with a second
    // set), for puzzles without headers of their own.
    virtual QStringList DefaultHeaders() const { return {}; }
    virtual QString NoClueTxt() const { return {}; }
    virtual TUpperCaseAnswers UppercaseAnswers() const { return {}; }
    // The coded puzzle's letter grid and the keyword grid (owned by the caller).
    virtual std::unique_ptr<TGrid> GetLetterGrid(TGrid& grid, bool vertical);
    virtual std::unique_ptr<TGrid> GetKeyWordGrid(TGrid& grid);
    // Width of a text in twips on a screen canvas, for the clue labels'
    // hanging indent (the screen measures differently from the page).
    virtual int ScreenTextWidth(const QString& text, const QString& family, int pointSize, bool bold) const;
};

// Where a run put one grid: its page (from 1 in each copy), its cell size
// and the corner of its block from the margins, hundredths of a millimetre.
struct TGridPlacement {
    int Page = 0;
    // The grid's own size: a code or letter grid made for the run is gone
    // once it ends, so a placement keeps no pointer to it.
    int GridCols = 0;
    int GridRows = 0;
    bool Sol = false;
    int CellSize = 0;
    int Left = 0;
    int Top = 0;
    int Cols = 0; // the block's columns and rows (side labels, code grid)
    int Rows = 0;
};

// What the column layout chose for its text: the passes of the one-page
// fitting and the sizes it printed with.
struct TColumnFit {
    int Passes = 0;
    int CellSize = 0; // hundredths of a millimetre
    int FontSize = 0; // points
    int BetweenSpace = 0;
    bool Below = false; // every column starts below the grid
    TPuzAlign Align = TPuzAlign::prPuzLeft;
};

class TPrintout {
public:
    explicit TPrintout(IPrintHost* host = nullptr);
    virtual ~TPrintout();
    TPrintout(const TPrintout&) = delete;
    TPrintout& operator=(const TPrintout&) = delete;

    // The printout whose run is in progress (for the progress window's cancel).
    static TPrintout* Current();

    TPrintOptions* Opts = nullptr;

    // ---- page state (see the header comment for units)
    int LeftMar = 0; // twips
    int TopMar = 0; // twips
    int TotW = 0; // twips
    int TotH = 0; // twips
    TGrid* TheGrid = nullptr;
    int LengthPrinted = 0; // 0: nothing on the page; 1 forces the next break
    int MaxPrintLen = 0;
    int MaxPrintWidth = 0;
    uint32_t HeaderPrinted = 0;
    bool IsFirst = false;
    THeadOpt HeaderOpt = THeadOpt::HeadA;
    int PageNumber = 0;
    TCanvas* PrintCanvas = nullptr;
    // The grids of the run in the order they were placed.
    std::vector<TGridPlacement> Placements;
    TColumnFit ColumnFit;

    bool WantCancel() const;
    void SetWantCancel(bool cancel) { FCancel = cancel; }

    // Prints the grid with Opts on the target. A cancel ends quietly; any
    // other error propagates after the grid and the host are restored.
    void Print(TGrid& grid, TPageTarget& target);
    // Writes the printout to a PDF file on A4 pages (or the given page).
    // A failure or a cancel leaves an existing file unchanged.
    void WritePDF(TGrid& grid, const QString& fileName, QSize page = QSize(21000, 29700));

protected:
    // The header band of a page: the puzzle's headers or the defaults, their
    // fields filled for the page (PrintHeaders.cpp).
    virtual void PrintHeaders(int pageNumber);
    // The column layout of puzzle sheets.
    virtual void PrintColumns();
    // Refuses a column count that leaves text columns under 1 cm wide.
    void CheckColumns() const;

    // ---- operations shared with the clue lists
    void SetPageSize();
    void NewPage();
    // Logical (0, 0) at the left margin on the current printed line, in
    // hundredths of a millimetre with y up; d moves it right.
    void SetGridOrigin(int d = 0);
    void PrintGrid(bool sol, bool numbered, TPuzAlign align, TGrid& grid, bool codeGrid, bool vertical, int aSize,
                   int offset);
    void PrintKeyWordGrid(bool sol, TPuzAlign align);
    bool IsToPrinter() const { return m_target && m_target->IsPrinter(); }
    void Pump();

    // The clue lists below the grids (PrintClues.cpp).
    void PrintClues(bool withAnswers, bool fillIn);

    IPrintHost& Host() const { return *m_host; }

private:
    struct ClueRun;
    friend struct ClueRun;
    struct ColumnRun;
    friend struct ColumnRun;
    void RunPass(TPuzAlign align);
    int TopMargin100() const { return m_margins[0]; }
    int LeftMargin100() const { return m_margins[2]; }

    IPrintHost* m_host;
    std::unique_ptr<IPrintHost> m_ownHost;
    TPageTarget* m_target = nullptr;
    bool m_docPageOpen = false;
    TPageSetup m_margins{};
    bool FCancel = false;
};

// Moves a column break b (the first character of the first line that did
// not fit; text from pos) back so that clues stay whole: to a blank line in
// the last 80 characters, else, when the clue being split ends within 30
// characters, to the paragraph end before it. Never to pos or before.
int KeepCluesWhole(const QString& text, int pos, int b);

// The default headers of the settings file: a count and that many strings
// in the ANSI code page. A missing, short or damaged file reads as three
// empty parts.
QStringList ReadDefaultHeaders(const QString& fileName);
// Writes the list through a temporary file; raises SimpleMessageException.
void WriteDefaultHeaders(const QString& fileName, const QStringList& headers);
// The default headers the program ships: the title at the top left, the
// page number at the top right, no main part.
QStringList ShippedDefaultHeaders();
// The settings file holding them, as shipped.
QByteArray ShippedSettingsFileBytes();

// Hundredths of a millimetre and twips, with 64-bit intermediates.
inline int HiMetricToTwips(int64_t x)
{
    return int(x * 72 / 127);
}
inline int TwipsToHiMetric(int64_t x)
{
    return int(x * 127 / 72);
}

} // namespace qlx
