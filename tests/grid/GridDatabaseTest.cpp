// The grid and its clue database: attaching through the pool, clues as rows
// and clues taken from a database.

#include "GridFakes.h"

#include "TestSupport.h"

#include "base/Exceptions.h"
#include "base/Random.h"
#include "grid/Grid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

using namespace qlx;
using namespace qlx::test;

namespace {

// In-memory clue database. Tests fill rows by upper-case word and afterwards read back which words
// were looked up and which ids were dated. It applies no date filter or ordering of its own, so
// the choice of a row in these tests is the grid's work.
class FakeDatabase : public IGridClueDatabase {
public:
    explicit FakeDatabase(QString name = QString())
        : name(std::move(name))
    {
    }
    QString GetFName() const override { return name; }
    int GetClues(const QString& word, std::vector<TGridClueRow>& out, bool) override
    {
        // Recorded exactly as the caller spelt it, before the upper-casing used for the lookup, so
        // comparisons against this list are case-sensitive.
        asked << word;
        // A word without rows gets an empty entry here, which clears out and gives a count of 0
        // instead of an error.
        out = rows[word.toUpper()];
        return int(out.size());
    }
    void ChangeClueDates(const QStringList& ids, const QDateTime& date) override
    {
        // The refusal comes before anything is recorded, so a failed call leaves datedIds and
        // datedAt as they were.
        if (!refusal.isEmpty())
            throw SimpleMessageException(refusal);
        datedIds = ids;
        datedAt = date;
    }

    QString name;
    std::map<QString, std::vector<TGridClueRow>> rows;
    QStringList asked;
    QStringList datedIds;
    QDateTime datedAt;
    QString refusal; // the database step fails with this text
};

// Pool that lends a new FakeDatabase for each request and keeps ownership of it until the host is
// destroyed. Returning one only raises a counter, so a pointer the grid has given back still
// points to a live object while the test inspects it.
class PoolHost : public IGridFileHost {
public:
    QStringList WordListNames() const override { return {}; }
    QString DefaultListName() const override { return {}; }
    QString GlobalDefaultList() const override { return {}; }
    QString DatabaseDir() const override { return dir; }
    IGridClueDatabase* GetDatabase(const QString&) override { return nullptr; }
    QString DatabaseFileName(const IGridClueDatabase* db) const override { return db ? db->GetFName() : QString(); }
    QString PlainTextOfRich(const QString& rich) const override { return rich; }
    int ScreenPixelsPerInch() const override { return 96; }
    IGridClueDatabase* LendDatabase(const QString& fileName, bool create) override
    {
        // The create flag is folded into the recorded text, so one string comparison checks both
        // the resolved path and whether creation was asked for.
        lent << fileName + (create ? QStringLiteral(" +create") : QString());
        // The vector holds pointers, so its growth moves those and not the databases; addresses
        // lent earlier remain valid.
        pool.push_back(std::make_unique<FakeDatabase>(fileName));
        return pool.back().get();
    }
    void FreeDatabase(IGridClueDatabase*) override { ++freed; }

    QString dir;
    QStringList lent;
    int freed = 0;
    std::vector<std::unique_ptr<FakeDatabase>> pool;
};

// Without a date the row carries an invalid QDateTime, which stands for a clue that was never
// used. CSVText becomes id, comma, clue, for example "2,old", the form in which the date test
// expects used clues to be listed.
TGridClueRow Row(const QString& id, const QString& word, const QString& clue, QDateTime date = {})
{
    TGridClueRow r;
    r.ID = id;
    r.Word = word;
    r.Clue = clue;
    r.Date = date;
    r.CSVText = id + QLatin1Char(',') + clue;
    return r;
}

// CAT across and down at (1,1), AGO down at (2,1), TOE down at (3,1); ARE
// and TEN across.
std::unique_ptr<TGrid> Grid(IGridHost* host)
{
    auto g = std::make_unique<TGrid>(3, 3, host);
    Paint(*g, {"CAT", "AGO", "TOE"});
    g->UpdateNumbers();
    return g;
}

} // namespace

TEST(DatabaseClues, CompleteAnswersWithCluesAreSkippedAndMessagesCount)
{
    FakeGridHost host;
    auto g = Grid(&host);
    FakeDatabase db;
    db.rows[QStringLiteral("CAT")] = {Row("1", "cat", "Feline")};
    db.rows[QStringLiteral("AGO")] = {Row("2", "ago", "In the past")};

    g->UseCluesFromDatabase(db, false, nullptr, nullptr);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Feline"));
    EXPECT_EQ(g->GetSq(1, 1)->Clue(false)->TextClue, QStringLiteral("Feline"));
    EXPECT_EQ(g->GetSq(2, 1)->Clue(false)->TextClue, QStringLiteral("In the past"));
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->GridString, QStringLiteral("CAT"));
    // The letters read the same by row and by column, so each word fills two slots: CAT and AGO
    // give 2 + 2 = 4 clues, and TOE, which has no rows, leaves 2 without.
    EXPECT_EQ(MsgBoxes().Asked().back().text,
              QStringLiteral("4 pistas encontradas en la base de datos, 2 palabras sin pistas"));
    EXPECT_EQ(MsgBoxes().Asked().back().caption, QStringLiteral("Base De Datos De Pista"));
    EXPECT_EQ(host.reviews, 1);

    // Slots with their clues are not asked again.
    db.asked.clear();
    g->UseCluesFromDatabase(db, false, nullptr, nullptr);
    EXPECT_FALSE(db.asked.contains(QStringLiteral("cat")));
    // Only the two TOE slots are still without a clue and the database has nothing for them, hence
    // a different message from the first run.
    EXPECT_EQ(MsgBoxes().Asked().back().text,
              QStringLiteral("No se encontraron pistas coincidentes en la base de datos"));

    // Gives every slot in both directions a clue, TOE included, so the next run has no word left
    // to look up. HasStart keeps GetMakeClue to squares where a slot begins.
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y)
            for (bool across : {false, true})
                if (g->GetSq(x, y)->HasStart(across))
                    g->GetSq(x, y)->GetMakeClue(across)->TextClue = QStringLiteral("written");
    db.asked.clear();
    g->UseCluesFromDatabase(db, false, nullptr, nullptr);
    EXPECT_TRUE(db.asked.isEmpty());
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("Todas las palabras completas tienen pistas"));
}

TEST(DatabaseClues, IncompleteSlotsAreNotAskedAndAStaleAnswerIsReplaced)
{
    FakeGridHost host;
    auto g = Grid(&host);
    g->GetSq(3, 3)->SetLetterText(QString()); // TOE across and down become incomplete
    // A clue whose stored answer CUT no longer matches the letters CAT in the grid. It must not
    // count as a finished clue, so the slot is looked up again.
    TClue* stale = g->GetSq(1, 1)->GetMakeClue(true);
    stale->Solution = QStringLiteral("Cut");
    stale->Format = QStringLiteral("3");
    stale->GridString = QStringLiteral("CUT");
    FakeDatabase db;
    db.rows[QStringLiteral("CAT")] = {Row("1", "Cat-o", "Whip")};
    g->UseCluesFromDatabase(db, true, nullptr, nullptr);
    EXPECT_FALSE(db.asked.contains(QStringLiteral("TO?")));
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->Solution, QStringLiteral("Cat-o"));
    // The format follows the row's own spelling: "Cat-o" has 3 letters, a hyphen and 1 letter,
    // which gives 3-1.
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->Format, QStringLiteral("3-1"));
    EXPECT_TRUE(MsgBoxes().Asked().empty()); // silent
}

TEST(DatabaseClues, OldestNewestAndSeededRandomRow)
{
    const std::vector<TGridClueRow> rows{Row("1", "cat", "first"), Row("2", "cat", "second"), Row("3", "cat", "third")};
    struct Case {
        TDefDatClue choice;
        bool newestFirst;
        QString expected;
    };
    // The rows carry no dates, so position alone decides, and newestFirst says which end is the
    // newest. With it set, the oldest row is the last one, "third"; without it, the oldest is
    // "first".
    const Case cases[] = {
        {TDefDatClue::DcOldest, false, "first"},
        {TDefDatClue::DcOldest, true, "third"},
        {TDefDatClue::DcNewest, false, "third"},
        {TDefDatClue::DcNewest, true, "first"},
    };
    for (const Case& c : cases) {
        // Each case needs its own grid, because slots that already have their clue are skipped.
        FakeGridHost host;
        host.datClue = c.choice;
        host.newestFirst = c.newestFirst;
        auto g = Grid(&host);
        FakeDatabase db;
        db.rows[QStringLiteral("CAT")] = rows;
        g->UseCluesFromDatabase(db, true, nullptr, nullptr);
        EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, c.expected);
    }
    FakeGridHost host;
    host.datClue = TDefDatClue::DcRandom;
    auto g = Grid(&host);
    FakeDatabase db;
    db.rows[QStringLiteral("CAT")] = rows;
    // The global generator and the local twin start from the same seed, so the twin predicts the
    // grid's draws. Both the number of draws and their order matter: an extra draw before these
    // two, or across before down, would shift the expected rows.
    GlobalRandom().SetSeed(77);
    TRandom same(77);
    const uint32_t down = same.Below(3), across = same.Below(3); // down is asked first
    g->UseCluesFromDatabase(db, true, nullptr, nullptr);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(false)->TextClue, rows[down].Clue);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, rows[across].Clue);
}

TEST(DatabaseClues, DateFilterAndUsedClues)
{
    const QDateTime limit(QDate(2026, 6, 1), QTime(0, 0));
    FakeGridHost host;
    auto g = Grid(&host);
    FakeDatabase db;
    // Against the limit of 1 June, "recent" is dated 4 June and is avoided, while "old" from 2 May
    // and the undated row remain eligible.
    db.rows[QStringLiteral("CAT")] = {Row("1", "cat", "recent", limit.addDays(3)),
                                      Row("2", "cat", "old", limit.addDays(-30)), Row("3", "cat", "never")};
    db.rows[QStringLiteral("AGO")] = {Row("4", "ago", "recent only", limit.addDays(1))};
    TClueDateUsageOptions opts;
    opts.AvoidUsed = true;
    opts.AvoidUsedDate = limit;
    opts.TagUsedClues = true;
    opts.TagUsedDate = QDateTime(QDate(2026, 12, 13), QTime(12, 0));
    QStringList used;
    g->UseCluesFromDatabase(db, true, &used, &opts);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("old"));
    // The only AGO row is dated 2 June, after the limit, so the slot stays without a clue object
    // instead of falling back to a used clue.
    EXPECT_EQ(g->GetSq(2, 1)->Clue(false), nullptr);
    // CAT across and CAT down both took row 2, and its id is passed once per slot; duplicates are
    // not merged.
    EXPECT_EQ(db.datedIds, (QStringList{"2", "2"}));
    EXPECT_EQ(db.datedAt, opts.TagUsedDate);
    EXPECT_EQ(used, (QStringList{"2,old", "2,old"}));

    // Without a date limit every dated row is avoided.
    auto h = Grid(&host);
    opts.AvoidUsedDate = QDateTime();
    // A new grid is needed since the first one has its CAT clues. The fake does not write the
    // tagged dates into its rows, so the same three rows are offered again.
    h->UseCluesFromDatabase(db, true, nullptr, &opts);
    EXPECT_EQ(h->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("never"));
}

TEST(DatabaseClues, ClueRowsFromClues)
{
    TGrid g(1, 1);
    TClue one;
    one.TextClue = QStringLiteral("First letter");
    one.Format.clear();
    auto row = g.ClueToClueData(QStringLiteral("a"), one, true, QDateTime());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->Word, QStringLiteral("A"));
    EXPECT_EQ(row->Clue, QStringLiteral("First letter"));

    TClue formatted;
    formatted.TextClue = QStringLiteral("Dessert");
    formatted.Format = QStringLiteral("3,5");
    // The format splits the eight letters into 3 and 5, and the comma becomes a space. With a
    // format the word comes out in lower case, unlike the unformatted "A" above.
    EXPECT_EQ(g.ClueToClueData(QStringLiteral("ICECREAM"), formatted, true, QDateTime())->Word,
              QStringLiteral("ice cream"));

    TClue rich;
    rich.PlainText = false;
    rich.RTFClue = QByteArray("{\\b Caf\\'e9} au lait\\par ");
    row = g.ClueToClueData(QStringLiteral("CAFE"), rich, true, QDateTime());
    ASSERT_TRUE(row);
    // The plain text drops the bold group, decodes the escaped é and loses the closing paragraph
    // mark. The third argument decides whether the RTF is left out of the row, as the two checks
    // below show.
    EXPECT_EQ(row->Clue, QStringLiteral("Café au lait"));
    EXPECT_TRUE(row->RTF.isEmpty());
    EXPECT_FALSE(g.ClueToClueData(QStringLiteral("CAFE"), rich, false, QDateTime())->RTF.isEmpty());

    TClue empty;
    // A clue with no text gives no row at all, so callers must test the result before using it.
    EXPECT_FALSE(g.ClueToClueData(QStringLiteral("X"), empty, true, QDateTime()));

    // A row's formatted clue goes into the clue's RTF with font and size.
    TGridClueRow r = Row("1", "x", "Bold");
    r.RTF = "\\b Bold\\b0 ";
    TClue target;
    // Font 2 and size 11 appear in the result as \f2 and \fs22, because RTF counts font sizes in
    // half points.
    SetRTFClue(r, target, 1252, 2, 11);
    EXPECT_FALSE(target.PlainText);
    EXPECT_TRUE(target.RTFClue.startsWith(
        "{{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f2\\fs22 \\b Bold"));
    EXPECT_TRUE(target.RTFClue.endsWith("\\par }\r\n"));
}

TEST(DatabaseAttach, OneFileUnderTwoSpellingsAndBareNames)
{
    const QString dir = TempDir();
    // The file has to exist on disk: with create false, a missing file leaves the grid detached.
    QFile(dir + QStringLiteral("/Clues.cluedatabase")).open(QIODevice::WriteOnly);
    PoolHost pool;
    pool.dir = dir;
    TGrid g(3, 3);
    g.SetFileHost(&pool);

    g.SetDatabase(QStringLiteral("Clues.cluedatabase"), false);
    ASSERT_NE(g.ClueSettings().Database, nullptr);
    EXPECT_EQ(pool.lent, QStringList{dir + QStringLiteral("/Clues.cluedatabase")});
    EXPECT_TRUE(g.HasChanged());
    // Cleared so that the next check can tell whether attaching the same file again marks the
    // puzzle changed.
    g.SetHasChanged(false);

    // The same file spelt another way changes nothing.
    g.SetDatabase(dir + QStringLiteral("/./sub/../Clues.cluedatabase"), false);
    EXPECT_EQ(pool.lent.size(), 1);
    EXPECT_FALSE(g.HasChanged());

    // Names differ by case on this system: another file.
    g.SetDatabase(QStringLiteral("clues.cluedatabase"), false);
    EXPECT_EQ(g.ClueSettings().Database, nullptr); // missing and not created: detached
    // The old database goes back to the pool although no new one is lent in its place.
    EXPECT_EQ(pool.freed, 1);
    EXPECT_EQ(pool.lent.size(), 1);

    g.SetDatabase(QStringLiteral("New.cluedatabase"), true);
    EXPECT_EQ(pool.lent.back(), dir + QStringLiteral("/New.cluedatabase +create"));
    // A name that resolves to a folder is refused even with create set: nothing more is lent and
    // the grid ends up detached.
    g.SetDatabase(QStringLiteral(".."), true);
    EXPECT_EQ(g.ClueSettings().Database, nullptr);
    EXPECT_EQ(pool.lent.size(), 2);
}

TEST(DatabaseAttach, BorrowedDatabaseIsReturnedAfterUse)
{
    const QString dir = TempDir();
    PoolHost pool;
    pool.dir = dir;
    FakeGridHost host;
    auto g = Grid(&host);
    g->SetFileHost(&pool);
    // The overload taking a file name borrows the database for this one run. It resolves the bare
    // name against the pool's folder, asks without create and gives the database back at the end.
    g->UseCluesFromDatabase(QStringLiteral("Any.cluedatabase"), true, nullptr, nullptr);
    EXPECT_EQ(pool.lent, QStringList{QDir(dir).filePath(QStringLiteral("Any.cluedatabase"))});
    EXPECT_EQ(pool.freed, 1);
}

// The fault seen: the clues were placed, the database step (the dates of
// the used clues) failed, and the puzzle was not marked changed, so it
// closed without a question and the clues were lost.
TEST(DatabaseClues, CluesPlacedMarkThePuzzleChangedWhenTheDatabaseStepFails)
{
    FakeGridHost host;
    auto g = Grid(&host);
    g->SetHasChanged(false);
    FakeDatabase db;
    db.rows[QStringLiteral("CAT")] = {Row("3", "cat", "never")};
    db.refusal = QStringLiteral("Otro programa tiene abierta la base de datos");
    TClueDateUsageOptions opts;
    // Tagging is what takes the run on to ChangeClueDates, where the refusal text makes the fake
    // throw once the clue is in the grid.
    opts.TagUsedClues = true;
    opts.TagUsedDate = QDateTime(QDate(2026, 12, 13), QTime(12, 0));
    // The exception must reach the caller, yet the placed clue stays and the changed flag is set.
    // Marking the puzzle only after the dates were written would fail the last check.
    EXPECT_THROW(g->UseCluesFromDatabase(db, true, nullptr, &opts), SimpleMessageException);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("never"));
    EXPECT_TRUE(g->HasChanged());
}
