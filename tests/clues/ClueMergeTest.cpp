#include "ClueDbFixture.h"

#include "base/Exceptions.h"
#include "wordlists/WideStrListLen.h"

#include <thread>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>

using namespace qlx;
using namespace qlx::test;

namespace {

TClueDataList List(std::initializer_list<test::TClueRow> rows)
{
    TClueDataList l;
    for (const test::TClueRow& r : rows)
        l.push_back(Rec(r.word, r.clue, r.date, r.citation));
    return l;
}

const QDate d1(2020, 1, 1), d2(2022, 2, 2);

// Presses the wait window's button on the first pump, or runs a callback.
struct FakeWait : IMergeWait {
    std::function<void()> abort;
    std::function<void()> onPump;
    bool pressOnFirstPump = false;
    int pumps = 0;
    bool finished = false;
    void Started(std::function<void()> a) override { abort = std::move(a); }
    void Pump() override
    {
        // The button is pressed once, on the first pump, when Started has already handed over the
        // callback.
        if (++pumps == 1 && pressOnFirstPump)
            abort();
        if (onPump)
            onPump();
    }
    void Finished() override { finished = true; }
};

} // namespace

TEST_F(ClueDbTest, MergeListTwiceAddsNothing)
{
    for (TClueMergeAction action : {cmaUpdateDate, cmaNewCopy, cmaReplace}) {
        SCOPED_TRACE(int(action));
        db->Empty();
        const auto l = List({{"sun", "Our star", d1}, {"moon", "Satellite", {}, "NASA"}, {"Éclair", "Pastry"}});
        EXPECT_EQ(db->MergeClues(l, action, false).Added, 3);
        // The second round must recognise rows whose date or citation is NULL. A plain SQL
        // comparison with NULL is never true and would add the undated ones again.
        EXPECT_EQ(db->MergeClues(l, action, false).Added, 0);
        EXPECT_EQ(db->ClueCount(), 3);
        EXPECT_EQ(db->Con().ScalarText(QStringLiteral("select EQUIV from tblClues where Word='Éclair'")), "ECLAIR");
        // The working table has to be gone after the merge, since the same connection serves the
        // next one.
        EXPECT_FALSE(db->Con().HasTable(QStringLiteral("ClueTmp"), QStringLiteral("temp")));
    }
}

TEST_F(ClueDbTest, MergeActions)
{
    Add({{"sun", "Our star", d1}, {"moon", "Satellite"}});
    // New copy: the same date adds nothing, another date adds a copy.
    EXPECT_EQ(db->MergeClues(List({{"sun", "Our star", d1}}), cmaNewCopy, false).Added, 0);
    // Adds a second sun row dated 2022-02-02; it is deleted again below so that the update-date
    // part starts from one row for each clue.
    EXPECT_EQ(db->MergeClues(List({{"sun", "Our star", d2}}), cmaNewCopy, false).Added, 1);
    EXPECT_EQ(Count("Word='sun'"), 2);
    db->Con().Exec(QStringLiteral("delete from tblClues where Date='2022-02-02'"));

    // Update date: a later date moves the stored one forward; an undated
    // incoming clue changes no date; an unknown clue is added.
    db->MergeClues(List({{"sun", "Our star", d2}, {"moon", "Satellite"}, {"moon", "Luna"}}), cmaUpdateDate, false);
    EXPECT_EQ(Count("Word='sun' and Date='2022-02-02'"), 1);
    EXPECT_EQ(Count("Word='moon' and Clue='Satellite' and Date is null"), 1);
    EXPECT_EQ(Count(), 3);
    // An earlier date must not move the stored one back.
    db->MergeClues(List({{"sun", "Our star", d1}}), cmaUpdateDate, false);
    EXPECT_EQ(Count("Word='sun' and Date='2022-02-02'"), 1);

    // Citations: differing only in citation is new, unless citations are ignored.
    EXPECT_EQ(db->MergeClues(List({{"moon", "Satellite", {}, "X"}}), cmaUpdateDate, true).Added, 0);
    EXPECT_EQ(db->MergeClues(List({{"moon", "Satellite", {}, "X"}}), cmaUpdateDate, false).Added, 1);

    // Replace: matching rows take the incoming date and citation.
    db->MergeClues(List({{"sun", "Our star", {}, "Book"}}), cmaReplace, true);
    // Replacing takes over a missing date too: the stored 2022-02-02 becomes NULL. Citations are
    // ignored when matching, so the row without one is still found.
    EXPECT_EQ(Count("Word='sun' and Date is null and Citation='Book'"), 1);
    EXPECT_EQ(Count("Word='sun'"), 1);
}

TEST_F(ClueDbTest, ReplaceNarrowedByAnEmptyCitation)
{
    Add({{"sun", "Our star", {}, ""}, {"sun", "Our star", {}, "Kept"}});
    db->Con().Exec(
        QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Citation) values ('SUN','sun','Our star','')"));
    // Narrowing by an empty citation has to catch both ways of having none. Add stored the first
    // row's as NULL and the insert above wrote an empty text, so two rows change and the one
    // marked Kept does not.
    db->MergeClues(List({{"sun", "Our star", d2, "New"}}), cmaReplace, true, {}, {}, QStringLiteral("citation"), {});
    EXPECT_EQ(Count("Citation='New' and Date='2022-02-02'"), 2);
    EXPECT_EQ(Count("Citation='Kept' and Date is null"), 1);
}

TEST_F(ClueDbTest, SetFieldAndHostileColumnNames)
{
    const QStringList names{QStringLiteral("a]b \"c"), QStringLiteral("x\"); DROP TABLE tblClues;--")};
    for (const QString& n : names)
        db->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD %1 TEXT").arg(TSqliteDb::QuoteName(n)));
    ASSERT_EQ(db->CustomFieldNames(), names);
    for (const QString& set : names) {
        SCOPED_TRACE(set.toStdString());
        db->Empty();
        // Three rows remain from this one clue: one with v'1 in the column, one with other and one
        // with nothing there. The quote in the value and the quotes in the names show whether
        // values are bound and names quoted throughout.
        const auto l = List({{"sun", "Our star", d1}});
        // The column being set limits the duplicate test to rows with that value.
        EXPECT_EQ(db->MergeClues(l, cmaUpdateDate, false, set, QStringLiteral("v'1")).Added, 1);
        EXPECT_EQ(db->MergeClues(l, cmaUpdateDate, false, set, QStringLiteral("v'1")).Added, 0);
        EXPECT_EQ(db->MergeClues(l, cmaUpdateDate, false, set, QStringLiteral("other")).Added, 1);
        // A row with a value in a custom column is not the plain clue.
        EXPECT_EQ(db->MergeClues(l, cmaUpdateDate, false).Added, 1);
        EXPECT_EQ(db->MergeClues(l, cmaUpdateDate, false).Added, 0);
        // Both setting the column and narrowing to it with the same value finds the existing row
        // and replaces it, so nothing is added.
        EXPECT_EQ(db->MergeClues(l, cmaReplace, true, set, QStringLiteral("v'1"), set, QStringLiteral("v'1")).Added, 0);
        EXPECT_EQ(db->MergeClues(l, cmaNewCopy, false, {}, {}, {}, {}).Added, 0);
        EXPECT_EQ(db->ClueCount(), 3);
        EXPECT_EQ(Count(TSqliteDb::QuoteName(set) + QStringLiteral(" = 'v''1'")), 1);
    }
    // A built-in column cannot be the one to set, and a column that does not exist cannot narrow
    // the merge; both throw before the table is harmed.
    EXPECT_THROW(db->MergeClues(List({{"a", "b"}}), cmaUpdateDate, false, QStringLiteral("Clue"), "x"),
                 SimpleMessageException);
    EXPECT_THROW(db->MergeClues(List({{"a", "b"}}), cmaReplace, false, {}, {}, QStringLiteral("nope; --"), "x"),
                 SimpleMessageException);
    EXPECT_TRUE(db->Con().HasTable(QStringLiteral("tblClues")));
}

TEST_F(ClueDbTest, LongKeysAreReportedAndSkipped)
{
    const QString longWord(51, u'a');
    const auto r
        = db->MergeClues(List({{longWord, "Too long"}, {"--", "No letters"}, {"ok", "Fine"}}), cmaNewCopy, false);
    EXPECT_EQ(r.Added, 1);
    // Only the 51-character word is reported. The word without letters is skipped too but does not
    // appear in the list.
    EXPECT_EQ(r.LongWords, QStringList{longWord});
}

TEST_F(ClueDbTest, MergeDatabaseAddsMissingRows)
{
    // The guest makes its keys under another setting than the main database, so copying them as
    // they stand could file a word under the wrong key.
    auto guest = Make(QStringLiteral("guest"), eqNone);
    Add(*guest, {{"Sun", "Our star", d1}, {"moon", "Satellite"}, {"moon", "Satellite"}, {"new", "Fresh", {}, "C"}});
    Add({{"sun", "Our star", d1}, {"moon", "Satellite"}});
    const QString gf = guest->FName();
    // Closes the guest before the merge opens its file; the name has to be read first, while the
    // object still exists.
    guest.reset();
    FakeWait wait;
    db->MergeDatabase(gf, &wait, true, false);
    EXPECT_TRUE(wait.finished);
    // Sun/sun differ in case only and NULLs match NULLs, so only "new" comes in,
    // keyed under this database's map.
    EXPECT_EQ(db->ClueCount(), 3);
    EXPECT_EQ(db->Con().ScalarText(QStringLiteral("select EQUIV from tblClues where Word='new'")), "NEW");
    // The guest is attached under this name for the merge. If it stayed attached, SQLite would
    // refuse to attach another under the same name.
    EXPECT_EQ(db->Con().ScalarInt(QStringLiteral("select count(*) from pragma_database_list where name='_dbGuest'")),
              0);
    // Without ignoring case the written form counts.
    db->MergeDatabase(gf, nullptr, false, false);
    EXPECT_EQ(Count("Word='Sun'"), 1);
    EXPECT_EQ(db->ClueCount(), 4);
}

TEST_F(ClueDbTest, MergeDatabaseNewColumnsQuestion)
{
    auto guest = Make(QStringLiteral("guest"));
    const QString hostile = QStringLiteral("x\"); DROP TABLE tblClues;--");
    guest->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD %1 TEXT").arg(TSqliteDb::QuoteName(hostile)));
    // The key is left empty on purpose: the check for CAT at the end shows that the merge makes
    // its own keys instead of copying the guest's.
    guest->Con().Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,%1) values ('','cat','Pet','v')")
                          .arg(TSqliteDb::QuoteName(hostile)));
    const QString gf = guest->FName();
    guest.reset();

    // The answer has to be queued before the merge asks. Cancel gives up the whole merge, No takes
    // the rows without the new column, and Yes adds the column and its values.
    MsgBoxes().Queue(IDCANCEL);
    EXPECT_THROW(db->MergeDatabase(gf, nullptr, false, false), EAbort);
    EXPECT_EQ(db->ClueCount(), 0);
    EXPECT_EQ(db->Con().ScalarInt(QStringLiteral("select count(*) from pragma_database_list where name='_dbGuest'")),
              0);

    MsgBoxes().Queue(IDNO);
    db->MergeDatabase(gf, nullptr, false, false);
    EXPECT_EQ(db->CustomFieldNames(), QStringList());
    EXPECT_EQ(db->ClueCount(), 1);

    db->Empty();
    MsgBoxes().Queue(IDYES);
    db->MergeDatabase(gf, nullptr, false, false);
    EXPECT_EQ(db->CustomFieldNames(), QStringList{hostile});
    EXPECT_EQ(Count(TSqliteDb::QuoteName(hostile) + QStringLiteral("='v'")), 1);
    EXPECT_EQ(db->Con().ScalarText(QStringLiteral("select EQUIV from tblClues")), "CAT");
}

TEST_F(ClueDbTest, InterruptedMergeLeavesTheFileUntouched)
{
    auto guest = Make(QStringLiteral("guest"));
    {
        TSqliteDb& g = guest->Con();
        TSqliteTransaction tr(g);
        g.Exec(QStringLiteral("ALTER TABLE tblClues ADD Extra TEXT"));
        // The recursive query counts from 1 to 20000 and makes one clue for each number, enough
        // work for the wait window to be pumped while the merge is under way.
        g.Exec(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 20000) "
                              "insert into tblClues (EQUIV,Word,Clue) select 'W'||i, 'w'||i, 'clue '||i from n"));
        tr.Commit();
    }
    const QString gf = guest->FName();
    guest.reset();
    Add({{"sun", "Our star", d1}});
    // The file is compared byte for byte, so the connection is closed before both readings to
    // leave no open work outside the file. The database connects again when it is next used.
    db->Disconnect();
    const QByteArray before = Bytes(File(QStringLiteral("main")));

    FakeWait wait;
    wait.pressOnFirstPump = true;
    // Yes to the new column means that the column is part of the interrupted work as well, so
    // undoing the rows alone would not restore the file.
    MsgBoxes().Queue(IDYES);
    EXPECT_THROW(db->MergeDatabase(gf, &wait, false, false), EAbort);
    db->Disconnect();
    EXPECT_EQ(Bytes(File(QStringLiteral("main"))), before);
    EXPECT_EQ(db->CustomFieldNames(), QStringList());
    EXPECT_EQ(db->Con().ScalarInt(QStringLiteral("select count(*) from pragma_database_list where name='_dbGuest'")),
              0);
    // The same merge runs to its end afterwards.
    MsgBoxes().Queue(IDYES);
    // Shows that the cancelled attempt left no lock or attached guest behind. The count is the
    // 20000 new clues and the one stored before.
    db->MergeDatabase(gf, nullptr, false, false);
    EXPECT_EQ(db->ClueCount(), 20001);
}

TEST_F(ClueDbTest, FillThreadReadsDuringAMerge)
{
    auto guest = Make(QStringLiteral("guest"));
    Add(*guest, {{"owl", "Night bird"}});
    const QString gf = guest->FName();
    guest.reset();
    Add({{"cat", "Pet"}});
    // The merge's insert is held open by pumping until a fill thread has read.
    FakeWait wait;
    // Stays at -1 if the merge never pumps, so the check below fails rather than passing without a
    // read.
    int readCount = -1;
    wait.onPump = [&] {
        if (readCount >= 0)
            return;
        // The merge waits in join until the reader is done, so the read must work while the insert
        // is still open. At least the stored cat has to be seen. Joining also makes the result
        // ready for the next pump to look at.
        std::thread fill([&] { readCount = db->GetWStrList(3, 0, true, nullptr)->Count(); });
        fill.join();
    };
    db->MergeDatabase(gf, &wait, false, false);
    EXPECT_GE(readCount, 1);
    EXPECT_EQ(db->ClueCount(), 2);
}

namespace {

// Two running programs merging into one database: each has its merge's
// wait window. The first to get going keeps its insert open until the
// other says it waits (or a while longer than the database's own wait for
// a busy file); the other, told it waits, may press its button.
struct TTwoMerges {
    std::atomic<int> waitedFor{0};
    // Raised when a merge ends in whatever way, so that a paused one does not sit out its full
    // patience when the other finished without having to wait.
    std::atomic<int> ended{0};
};

struct TTurnWait : IMergeWait {
    TTurnWait(TTwoMerges& s, bool cancel)
        : shared(s)
        , cancelWhenWaiting(cancel)
    {
    }
    void Started(std::function<void()> a) override { abort = std::move(a); }
    void Pump() override
    {
        // A merge that was told it waits never pauses afterwards. With cancelling on, it presses
        // the button once and ignores later pumps.
        if (told) {
            if (cancelWhenWaiting && !pressed) {
                pressed = true;
                abort();
            }
            return;
        }
        if (paused)
            return;
        // Set before the loop, so a merge holds its insert open at most once. The time limit ends
        // the pause even if the other merge neither waits nor ends.
        paused = true;
        QElapsedTimer clock;
        clock.start();
        while (shared.waitedFor == 0 && shared.ended == 0 && clock.elapsed() < qlx::test::kPatienceMs)
            QThread::msleep(5);
    }
    void Finished() override { }
    void WaitingFor(const QString& holder) override
    {
        // The notice may come repeatedly, and with an empty holder. The exchange lets the first
        // real one count and no other, so waitedFor is the number of merges that waited, not of
        // notices.
        if (!holder.isEmpty() && !told.exchange(true))
            ++shared.waitedFor;
    }

    TTwoMerges& shared;
    bool cancelWhenWaiting;
    std::function<void()> abort;
    std::atomic<bool> told{false};
    bool pressed = false;
    bool paused = false;
};

} // namespace

TEST_F(ClueDbTest, TwoMergesIntoOneDatabaseTakeTurnsAndACancelledWaitChangesNothing)
{
    QString guests[2];
    for (int k = 0; k < 2; ++k) {
        auto guest = Make(QStringLiteral("guest%1").arg(k));
        // Both guests use the same words, but the clues start with A in one and B in the other, so
        // no row of one is a duplicate of the other's and a full result is 40000.
        guest->Con().Exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 20000) "
                           "insert into tblClues (EQUIV,Word,Clue) select 'W'||i, 'w'||i, '%1 '||i from n")
                .arg(k ? QStringLiteral("B") : QStringLiteral("A")));
        guests[k] = guest->FName();
    }
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "the waiting merge is cancelled" : "both run");
        // The database is created and closed again within this line; the threads then open the
        // file themselves, each with its own object, as two programs would.
        const QString target = Make(cancel ? QStringLiteral("cancelled") : QStringLiteral("shared"))->FName();
        TTwoMerges shared;
        std::unique_ptr<TTurnWait> wait[2];
        for (int k = 0; k < 2; ++k)
            wait[k] = std::make_unique<TTurnWait>(shared, cancel);
        QString error[2];
        bool aborted[2] = {false, false};
        int order[2] = {0, 0};
        std::atomic<int> finished{0};
        std::thread merges[2];
        for (int k = 0; k < 2; ++k)
            merges[k] = std::thread([&, k] {
                // An exception leaving a thread function would end the whole test program, so it
                // is caught here and kept for the checks after the join.
                try {
                    TClueDatabase into(target, false);
                    into.MergeDatabase(guests[k], wait[k].get(), false, false);
                } catch (const EAbort&) {
                    aborted[k] = true;
                } catch (const std::exception& e) {
                    error[k] = ExceptionText(e);
                }
                order[k] = ++finished;
                ++shared.ended;
            });
        for (std::thread& t : merges)
            t.join();
        EXPECT_EQ(error[0], QString());
        EXPECT_EQ(error[1], QString());
        // Stops the test here if not exactly one merge waited, because everything below depends on
        // knowing which one came second.
        ASSERT_EQ(shared.waitedFor, 1);
        const int second = wait[0]->told ? 0 : 1;
        // Without a cancel the one that waited ends after the other.
        if (!cancel) {
            EXPECT_EQ(order[second], 2);
        }
        // The first merge must run through in both rounds; a cancel may reach only the one that
        // was waiting.
        EXPECT_FALSE(aborted[1 - second]);
        EXPECT_EQ(aborted[second], cancel);
        // Every clue of both, or of the first alone when the second was
        // cancelled while it waited.
        TClueDatabase result(target, false);
        EXPECT_EQ(result.ClueCount(), cancel ? 20000 : 40000);
        // Counts the clues of the second merge by their first letter. Guest 1 wrote B and guest 0
        // wrote A, so a cancelled second merge must leave none, not even part of its rows.
        EXPECT_EQ(result.Con().ScalarInt(QStringLiteral("select count(*) from tblClues where Clue like ?"),
                                         {QStringLiteral("%1 %").arg(second ? 'B' : 'A')}),
                  cancel ? 0 : 20000);
        std::printf("two merges%s: %d clues in the database\n", cancel ? " (the waiting one cancelled)" : "",
                    result.ClueCount());
    }
}
