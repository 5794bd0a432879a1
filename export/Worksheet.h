#pragma once
// The one-sheet worksheet: the dialog's choices as plain values, the print
// options they give, their stored defaults, and the worksheet built as one
// RTF document for a word processor, fitted to one page by passes that ask
// the word processor how many pages the document takes.

#include "print/Printout.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qlx {

class TGrid;
class TRegistry;

enum class TSheetAction : uint8_t { Print = 0, PDF = 1, WordProcessor = 2 };

// What the worksheet dialog's controls hold.
struct TSheetChoices {
    bool AcrossDown = false; // the across/down layout tab is the chosen one
    int Columns = 4;
    int Copies = 1;
    bool FillIn = false;
    bool FitOnePage = true;
    bool WrapText = true;
    bool CluesBelow = false;
    bool CentreGrid = false;
    bool ScaleGrid = false;
    bool Header = true;
    bool HeaderB = false;
    bool SolutionPage = false;
    bool NumberedSolution = false;
    bool Collate = false;
    bool PrintToFile = false;
    TSheetAction Action = TSheetAction::Print;
    QString Template = QStringLiteral("Normal");
};

// The printout's options for the choices.
TPrintOptions GetSheetOptions(const TSheetChoices& c);

// The five stored defaults under the open product key. Loading leaves the
// choices as they are where a value is missing; an unreadable "Word Print"
// skips the switches of both integer values.
void SaveSheetDefaults(TRegistry& reg, const TSheetChoices& c);
void LoadSheetDefaults(const TRegistry& reg, TSheetChoices& c);

// A page of a word-processor document, hundredths of a millimetre.
struct TWordPage {
    int Width = 21000;
    int Height = 29700;
    int Top = 2000;
    int Bottom = 2000;
    int Left = 2000;
    int Right = 2000;
    bool operator==(const TWordPage&) const = default;
};

// The word processor the worksheet is built for.
class IWordProcessor {
public:
    virtual ~IWordProcessor() = default;
    // The user's document templates, by name (without "Normal").
    virtual QStringList Templates() const = 0;
    // The page of a template; "Normal" (or an unknown name) is the default page.
    virtual TWordPage PageOf(const QString& templateName) const = 0;
    // Pages of an RTF file as the word processor lays it out; none when it
    // cannot tell.
    virtual std::optional<int> CountPages(const QString& rtfFile) = 0;
    // The text of the first page of the file last counted, line by line as
    // laid out; empty when the word processor cannot tell.
    virtual QString FirstPageText() const { return {}; }
    // The document opened for editing, viewed, or printed on a printer;
    // false when the word processor could not be started.
    virtual bool Edit(const QString& file) = 0;
    virtual bool View(const QString& file) = 0;
    virtual bool Print(const QString& file, const QString& printer, int copies) = 0;
    // Why the last Print failed, in the user's words (it did not start, did
    // not end in time, ended with an error); empty when it cannot tell.
    virtual QString PrintFailure() const { return {}; }
};

// What the fitting did: the page count of each pass (-1: unknown), whether
// the whole grid showed on the page in each pass (known only when the word
// processor gives the page's text) and the cell size it ended with.
struct TWordFitLog {
    QList<int> Pages;
    QList<bool> WholeGrid;
    int PuzSize = 0;
};

// Whether a page's text shows the whole grid: the numbers of the grid's top
// row, each column's in order, stand together on one line. True when the
// top row holds fewer than two numbers (nothing to tell).
bool GridWholeInText(const TGrid& g, const QString& pageText);

// The worksheet as one RTF document on the page: the header (the main one,
// or header B), the puzzle with its clues or fill-in lists in columns and,
// with the solution page, the solution after a one-column section on a new
// page. The headers are the puzzle's, else defaultHeaders (left, right,
// main; a second set for header B). With fitting, each pass's document is written into workDir and
// counted by the word processor; at most six passes. The grid's cell size,
// clue font and clue layout are restored on every path; the pass files are
// removed.
QByteArray BuildWordDocument(TGrid& g, const TSheetChoices& c, const TWordPage& page, IWordProcessor& wp,
                             const QString& workDir, const QStringList& defaultHeaders, TWordFitLog* log = nullptr);

} // namespace qlx
