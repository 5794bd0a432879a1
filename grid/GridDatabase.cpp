// The grid and its clue database: attaching a database from the main
// window's pool, turning clues into database rows, giving unclued answers
// clues from a database, and the see-texts of linked continuation clues.

#include "grid/Grid.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Hourglass.h"
#include "base/Random.h"
#include "base/WordFormats.h"
#include "richtext/RTFToHTML.h"
#include "grid/GridErrors.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace qlx {

namespace {

const QString kDatabaseCaption = QStringLiteral("Base De Datos De Pista");

// Two names of one file: the same canonical path (Linux names differ by
// case, so no case folding); for files that do not exist yet the cleaned
// absolute paths.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    // canonicalFilePath gives an empty string for a file that does not exist, so both names must
    // resolve before they are compared. Without this test two different missing files would count
    // as one, since both would be empty.
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

// Gives a borrowed database back to the pool whatever happens.
class TBorrowedDatabase {
public:
    // A null database is allowed and stands for a loan that failed: get() then returns null and
    // the destructor gives nothing back.
    TBorrowedDatabase(IGridFileHost* host, IGridClueDatabase* db)
        : m_host(host)
        , m_db(db)
    {
    }
    ~TBorrowedDatabase()
    {
        if (m_host && m_db)
            m_host->FreeDatabase(m_db);
    }
    // A copy would make two objects hand the same database back to the pool.
    TBorrowedDatabase(const TBorrowedDatabase&) = delete;
    TBorrowedDatabase& operator=(const TBorrowedDatabase&) = delete;
    IGridClueDatabase* get() const { return m_db; }

private:
    IGridFileHost* m_host;
    IGridClueDatabase* m_db;
};

} // namespace

// Looks for the clue font in the grid's font list as one exact entry: for a font named Arial the
// text sought is "fnil Arial;". The position found becomes the \f number that SetRTFClue writes in
// front of a clue.
int ClueFontIndex(const TGrid& g)
{
    const qsizetype i = g.ClueSettings().ClueFontList.indexOf(QStringLiteral("fnil ") + g.ClueSettings().ClueFont.Name()
                                                              + QLatin1Char(';'));
    // A font missing from the list falls back to entry 0, so the result can always be written as a
    // font number.
    return i < 0 ? 0 : int(i);
}

// An empty result means that there is no usable name, and the callers test for it before they go
// to the pool. A bare "es.db" ends up in the database folder, while "pistas/es.db" is taken
// relative to the current directory of the process.
QString TGrid::FullDataFilename(const QString& name) const
{
    if (name.isEmpty())
        return QString();
    QString n = name;
    // Backslashes are converted before the test for a folder. Otherwise a name such as
    // "pistas\es.db" would pass for a bare file name on Linux.
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!n.contains(QLatin1Char('/'))) {
        // A bare name lies in the database folder; "." and ".." name none.
        if (n == QStringLiteral(".") || n == QStringLiteral("..") || !m_fileHost)
            return QString();
        return QDir(m_fileHost->DatabaseDir()).filePath(n);
    }
    return QDir::cleanPath(QFileInfo(n).absoluteFilePath());
}

// Attaches another database or, with an empty name, just detaches the present one. The old loan is
// given back before the new one is asked for, so the grid holds at most one at a time.
void TGrid::SetDatabase(const QString& fileName, bool create)
{
    const QString full = FullDataFilename(fileName);
    // A request for the file already attached keeps the loan and does not mark the grid as
    // changed.
    if (ClueSettings().Database && !full.isEmpty() && SameFile(ClueSettings().Database->GetFName(), full))
        return;
    if (ClueSettings().Database) {
        if (m_fileHost)
            m_fileHost->FreeDatabase(ClueSettings().Database);
        // Cleared at once because the return below may leave the grid without a new database, and
        // the pointer must not go on naming one that was given back.
        ClueSettings().Database = nullptr;
    }
    // Without create a missing file is not asked for; the grid then stays detached.
    if (full.isEmpty() || !m_fileHost || (!create && !QFileInfo::exists(full)))
        return;
    ClueSettings().Database = m_fileHost->LendDatabase(full, create);
    if (ClueSettings().Database)
        SetHasChanged(true);
}

// Builds a row from a clue of the grid, or nothing when HasClue turns the clue down. With plain
// set, an RTF clue is stored as text alone. The row gets no ID here.
std::optional<TGridClueRow> TGrid::ClueToClueData(const QString& answer, const TClue& clue, bool plain,
                                                  const QDateTime& date) const
{
    if (!TClue::HasClue(&clue))
        return std::nullopt;
    TGridClueRow row;
    if (clue.PlainText) {
        row.Clue = clue.TextClue;
    } else {
        // The fragment read in the default character set with the grid's
        // font table; its first line break only ends the first paragraph.
        const QString rtf = CharsetToString(clue.RTFClue, 1);
        // A grid without a ClueStartRTF of its own passes the fragment itself in that place.
        row.Clue = StripMarkupTags(
            RTFToTaggedText(rtf, ClueSettings().ClueStartRTF.isEmpty() ? rtf : ClueSettings().ClueStartRTF, true));
        const qsizetype br = row.Clue.indexOf(QStringLiteral("\r\n"));
        if (br >= 0)
            row.Clue.remove(br, 2);
        row.Clue = row.Clue.trimmed();
        // An empty RTF field is what SetRTFClue later recognises as a plain clue, so it must stay
        // empty when only the text is wanted.
        if (!plain)
            row.RTF = clue.RTFClue;
    }
    // A solution already written for the clue wins. Only without one is the word made from the
    // answer: lower case first, then the clue's word format.
    if (!clue.Solution.isEmpty()) {
        row.Word = clue.Solution;
    } else {
        row.Word = UserLowerCase(answer);
        if (!clue.Format.isEmpty()) {
            QString formatted;
            // The formatted text is taken when ApplyWordFormat returns false; on true the
            // lower-case word stays as it is.
            if (!ApplyWordFormat(row.Word, clue.Format, false, formatted))
                row.Word = formatted;
        }
        // This comes after the format, so a one-letter answer is stored as a capital whatever the
        // format says: "a" becomes "A".
        if (row.Word.size() == 1)
            row.Word = UserUpperCase(row.Word);
    }
    row.Citation = clue.Citation;
    row.Date = date;
    return row;
}

// Borrows the database for this one call and leaves the work to the overload below. The guard
// gives it back on the normal way out and also when that overload throws, which it does if the
// dates cannot be written.
void TGrid::UseCluesFromDatabase(const QString& fileName, bool silent, QStringList* usedClues,
                                 const TClueDateUsageOptions* dateOptions)
{
    const QString full = FullDataFilename(fileName);
    if (full.isEmpty() || !m_fileHost)
        return;
    TBorrowedDatabase db(m_fileHost, m_fileHost->LendDatabase(full, false));
    if (db.get())
        UseCluesFromDatabase(*db.get(), silent, usedClues, dateOptions);
}

void TGrid::UseCluesFromDatabase(IGridClueDatabase& db, bool silent, QStringList* usedClues,
                                 const TClueDateUsageOptions* dateOptions)
{
    FixupSolutionWords(false, true);
    int finds = 0, misses = 0;
    QStringList usedIds;
    {
        // The scope closes before the message boxes further down, so the normal cursor is back
        // when they appear. The destructor also restores it when a lookup throws.
        struct THourglassScope {
            TSavedCursor saved;
            THourglassScope() { BeginHourglass(saved); }
            ~THourglassScope() { EndHourglass(saved); }
        } hourglass;
        const uint32_t codePage = FontCharsetToCodePage(ClueSettings().ClueFont.Charset());
        const int fontIndex = ClueFontIndex(*this);
        // Without a host the defaults are the oldest clue and rows sorted oldest first, which
        // together pick the first row.
        const TDefDatClue choice = m_host ? m_host->DefDatClue() : TDefDatClue::DcOldest;
        const bool newestFirst = m_host && m_host->ShowRecentCluesFirst();
        const bool databaseFormat = m_host && m_host->UseDatabaseWordFormat();
        std::vector<TGridClueRow> rows;
        for (const auto& owned : m_squares) {
            TSquare* sq = owned.get();
            for (bool across : {false, true}) {
                if (!sq->HasStart(across))
                    continue;
                const QString g = GetGridString(sq->Pos(), across);
                const TClue* had = sq->Clue(across);
                // A clue stays only while the letters it was written for are still in the grid. If
                // the answer has changed since, GridString differs and the word is looked up
                // again.
                if (TClue::HasClue(had) && had->GridString == g)
                    continue;
                // Only complete answers are looked up.
                if (g.contains(QChar(BlankLetter)))
                    continue;
                const QString w = GetSolutionWord(sq->Pos(), across, false, false);
                rows.clear();
                if (db.GetClues(w, rows, false) <= 0 || rows.empty()) {
                    ++misses;
                    continue;
                }
                if (dateOptions && dateOptions->AvoidUsed) {
                    const QDateTime& limit = dateOptions->AvoidUsedDate;
                    // Rows without a date are kept. A dated row goes if it is later than the
                    // limit, or in any case when the limit is not a valid date. With a limit of 1
                    // March at midnight, a row of 2 March is dropped and one of exactly that
                    // midnight stays.
                    std::erase_if(rows, [&](const TGridClueRow& r) {
                        return r.Date.isValid() && (!limit.isValid() || r.Date > limit);
                    });
                    // A word whose rows were all dropped counts as a miss, just like one the
                    // database does not know.
                    if (rows.empty()) {
                        ++misses;
                        continue;
                    }
                }
                const TGridClueRow* row = nullptr;
                switch (choice) {
                // The host's sort setting tells which end of the rows is the newest; the oldest is
                // taken from the opposite end.
                case TDefDatClue::DcNewest: row = newestFirst ? &rows.front() : &rows.back(); break;
                case TDefDatClue::DcRandom: row = &rows[GlobalRandom().Below(uint32_t(rows.size()))]; break;
                case TDefDatClue::DcOldest:
                default: row = newestFirst ? &rows.back() : &rows.front(); break;
                }
                // The IDs are only collected here. Writing the dates after the loop keeps them
                // from influencing the lookups of later squares in the same run.
                if (dateOptions && dateOptions->TagUsedClues)
                    usedIds << row->ID;
                TClue* clue = sq->GetMakeClue(across);
                ++finds;
                // Must be worked out before GridString is overwritten below. If the letters are
                // the same, a solution exists and the database format is not asked for, the clue
                // keeps its own solution and word format.
                const bool newAnswer = clue->GridString != g || clue->Solution.isEmpty() || databaseFormat;
                if (newAnswer)
                    clue->Solution = row->Word;
                SetRTFClue(*row, *clue, codePage, fontIndex, ClueSettings().ClueFont.Size());
                if (newAnswer)
                    clue->Format = GetWordFormat(clue->Solution);
                // Records the letters the clue belongs to, which is what the test at the top of
                // the loop compares on the next run.
                clue->GridString = g;
                clue->Citation = row->Citation;
                if (usedClues)
                    *usedClues << row->CSVText;
            }
        }
        if (!usedIds.isEmpty() && dateOptions) {
            try {
                db.ChangeClueDates(usedIds, dateOptions->TagUsedDate);
            } catch (...) {
                // The clues are in the grid whether or not their dates were
                // written: closing must not lose them unasked.
                if (finds > 0)
                    SetHasChanged(true);
                throw;
            }
        }
    }
    if (finds > 0)
        SetHasChanged(true);
    if (silent)
        return;
    // Zero misses also covers a run in which no word needed a lookup, so this test must come
    // before the one for zero finds.
    if (misses == 0) {
        MsgBox(QStringLiteral("Todas las palabras completas tienen pistas"), kDatabaseCaption, MB_ICONINFORMATION);
    } else if (finds == 0) {
        MsgBox(QStringLiteral("No se encontraron pistas coincidentes en la base de datos"), kDatabaseCaption,
               MB_ICONINFORMATION);
    } else {
        MsgBox(
            QStringLiteral("%1 pistas encontradas en la base de datos, %2 palabras sin pistas").arg(finds).arg(misses),
            kDatabaseCaption, MB_ICONINFORMATION);
        if (m_host)
            m_host->ShowReview(*this);
    }
}

// Without "|" one template serves both directions. With it, the left part is for across targets
// and the right part for down targets: "Ver %s H|Ver %s V" with number 5 and a down target gives
// "Ver 5 V".
QString TGrid::FormatSeeText(const QString& number, bool targetAcross, bool ownAcross) const
{
    QString part = ClueSettings().ClueProps.SeeText;
    const qsizetype bar = part.indexOf(QLatin1Char('|'));
    if (bar >= 0)
        part = targetAcross ? part.left(bar) : part.mid(bar + 1);
    // The template comes from puzzle files and users: its one "%s" is
    // replaced as plain text, any other "%" stays as written.
    const qsizetype at = part.indexOf(QStringLiteral("%s"));
    // A template with a place for the number is used as it stands, with no direction word added,
    // even if the target runs the other way.
    if (at >= 0)
        return part.replace(at, 2, number);
    // Without "%s" the number goes at the end, and the direction is named only when it differs
    // from that of the clue itself: "Ver" with number 5 gives "Ver 5" for the same direction and
    // "Ver 5" plus the direction text for the other.
    QString result = part + QLatin1Char(' ') + number;
    if (targetAcross != ownAcross)
        result += QLatin1Char(' ')
            + (targetAcross ? ClueSettings().ClueProps.AcrossText : ClueSettings().ClueProps.DownText);
    return result;
}

// Fills the clue from a row. An empty RTF field makes it a plain clue, and old RTF is cleared so
// that none of the former clue remains.
void SetRTFClue(const TGridClueRow& row, TClue& clue, uint32_t /*codePage*/, int fontIndex, int fontSize)
{
    if (row.RTF.isEmpty()) {
        clue.PlainText = true;
        clue.TextClue = row.Clue;
        clue.RTFClue.clear();
        return;
    }
    // The row's RTF is wrapped in a group that sets black text, the grid's clue font and its size.
    // RTF counts \fs in half points, hence the doubling: size 12 is written as \fs24.
    clue.PlainText = false;
    clue.RTFClue = QByteArray("{{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f")
        + QByteArray::number(fontIndex) + "\\fs" + QByteArray::number(2 * fontSize) + ' ' + row.RTF + "\\par }\r\n";
    clue.TextClue = row.Clue;
}

} // namespace qlx
