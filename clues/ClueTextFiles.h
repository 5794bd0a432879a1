#pragma once
// Clue collections as delimited text files, one clue per line: a file
// becomes a new database (import), a database becomes a file (export), and
// the import dialog's preview reads the first lines.

#include "base/GeneralProcs.h"
#include "wordlists/WordListLetterMaps.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

namespace qlx {

class TClueDatabase;

// The caller's window during a long import or export: it hears of the
// progress (about every 50 ms, pumping its messages there) and may stop.
class IClueFileProgress {
public:
    virtual ~IClueFileProgress() = default;
    virtual void Progress(qint64 done, qint64 total) = 0;
    virtual bool Aborted() = 0;
    // Another program imports into the same database: this import waits
    // for it (holder: who, in words) and Aborted still ends the wait; an
    // empty holder ends the wait. Called on the import's thread.
    virtual void WaitingFor(const QString& holder) { (void)holder; }
};

struct TClueImportOptions {
    QChar Delimiter = u',';
    int CodePage = 0; // 0: the system ANSI code page; 1200 UTF-16 LE; 65001 UTF-8
    bool HasHeaders = false;
    // Display names of the file's columns in file order; empty: Palabra,
    // Pista, Fecha, Cita.
    QStringList Columns;
    TEquivSetting Indexing = eqAccents;
};

// Builds the database dbFile from textFile. An existing dbFile is replaced
// only when the import succeeded: the rows go to a temporary file first.
// Imports and merges of other programs into dbFile go one at a time: this
// one waits for the one under way (see IClueFileProgress::WaitingFor).
// Bad lines, and rows whose word or clue is blank, are listed (at most 100)
// as "Línea %d: %s". A stop raises EAbort.
// Words the import stored otherwise than the file wrote them: the word
// field is cleaned as pasted text is (no-break spaces, typographic
// apostrophes, soft hyphens and controls), and each word so changed is
// counted and listed (at most 100) as "Línea %d: ...".
struct TClueImportCleaned {
    qsizetype Count = 0;
    QStringList Lines;
};
void ImportClueTextFile(const QString& textFile, const QString& dbFile, IClueFileProgress* progress,
                        const TClueImportOptions& options, QStringList* badLines,
                        TClueImportCleaned* cleaned = nullptr);

// The code page of the import options that reads text of this encoding
// (0: the system's ANSI code page).
int ClueFileCodePage(const TEncoding& encoding);

// One line split at the delimiter: a field that starts with a double quote
// runs to its closing quote (a doubled quote standing for one); a line that
// ends in the delimiter has an empty last field.
QStringList SplitClueLine(const QString& line, QChar delimiter);
// A field as export writes it: in double quotes (inner ones doubled) when
// it holds a quote, the delimiter, a space or a control character.
QString QuoteClueField(const QString& field, QChar delimiter);

enum class TClueExportEncoding { Utf8, Utf16, Ansi };
// Writes the columns (table names) of every row; a ".txt" file gets tabs,
// any other commas. Nothing is written when stopped (EAbort). Returns how
// many characters the encoding could not hold (written as "?").
qsizetype ExportClueTextFile(TClueDatabase& db, const QString& fileName, const QStringList& columns,
                             TClueExportEncoding encoding, IClueFileProgress* progress);

// The first lines of a file as the import dialog shows them: up to 31 lines
// read (the header line counted, and skipped with hasHeaders); with guess,
// the delimiter is the one under which every record splits into the same
// number of fields (the one the export gives the file's extension tried
// first), else the first of tab, semicolon and comma in the first non-empty
// line. Rows of one field or blank text are left out.
std::vector<QStringList> PreviewClueTextFile(const QString& fileName, int codePage, QChar& delimiter, bool hasHeaders,
                                             bool guess);

// The character sets of an old database's side file (".~ix" beside it).
bool GetOldDatabaseCharsets(const QString& fileName, int& charset1, int& charset2);

} // namespace qlx
