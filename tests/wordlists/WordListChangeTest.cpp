// Changing a list: additions, removals, the merge options, whole blocks
// copied unchanged, and the replacement that leaves the list intact on any
// failure or cancel.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/WordStringLists.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordListList.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

#include <unistd.h>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;
using qlx::test::TempFile;
using qlx::test::Words;
using qlx::test::WriteBytes;

namespace {

// Packs each word as its form followed by one character whose code is the score, and sorts the
// result before it goes to a change. A score of 0 thus becomes a trailing null character, which
// still belongs to the text.
TScoredWordStringList Scored(const std::vector<TScoredWord>& words)
{
    TScoredWordStringList l;
    for (const auto& w : words)
        l.AddWord(w.Form + QChar(char16_t(w.Score)));
    l.Sort();
    return l;
}

// Clears the hook after each test that sets one.
struct FaultHook {
    explicit FaultHook(std::function<void(TRewriteStage, int)> h) { SetRewriteFaultHook(std::move(h)); }
    // The hook is global and its function refers to locals of the test, so it must be gone before
    // they are, also when a test returns early.
    ~FaultHook() { SetRewriteFaultHook({}); }
};

// Hidden files are listed too, so a leftover temporary with a dot name would be noticed.
QStringList FilesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST(ChangeList, AddsNewWordsAndReplacesTheScoreOfADuplicate)
{
    auto l = MakeList(TempFile("add.lst"), kCharsetUTF8, {{"casa", 40}, {"perro", 30}});
    const TScoredWordStringList add = Scored({{"casa", 70}, {"cosa", 0}, {"árbol", 55}});
    l->ChangeList(&add, nullptr, true, false, false, false);
    // "casa" takes the new score 70, and a score of 0 is an ordinary score: "cosa" is stored, not
    // dropped.
    EXPECT_EQ(Words(*l, 4), (QStringList{"casa\t70", "cosa\t0"}));
    EXPECT_EQ(Words(*l, 5), (QStringList{"perro\t30", "árbol\t55"}));
    EXPECT_EQ(l->NumWords, 4u);
    // A replaced score counts as a duplicate, not as an addition, so the three words given split
    // into one and two.
    EXPECT_EQ(l->NumDup, 1);
    EXPECT_EQ(l->NumAdded, 2);
}

TEST(ChangeList, EquivalentRemovalTakesEveryFormOfTheKey)
{
    auto l = MakeList(TempFile("equiv.lst"), kCharsetUTF8,
                      {{"New York", 50}, {"new-york", 40}, {"newt", 30}, {"Newyorker", 20}});
    const TScoredWordStringList rem = Scored({{"NEWYORK", 1}});
    l->ChangeList(nullptr, &rem, true, true, false, false);
    // Both forms have the key NEWYORK and go, although their scores differ from the 1 in the
    // removal list. "newt" and "Newyorker" have other keys and lengths.
    EXPECT_EQ(Words(*l, 7), QStringList{});
    EXPECT_EQ(Words(*l, 4), QStringList{"newt\t30"});
    EXPECT_EQ(l->NumRemoved, 2);
    // Without equivalence only the exact form goes.
    auto m = MakeList(TempFile("exact.lst"), kCharsetUTF8, {{"New York", 50}, {"new-york", 40}});
    const TScoredWordStringList rem2 = Scored({{"new-york", 1}});
    m->ChangeList(nullptr, &rem2, true, false, false, false);
    EXPECT_EQ(Words(*m, 7), QStringList{"New York\t50"});
}

TEST(ChangeList, RemovingTheLastWordOfALengthClearsItsPresenceAndIndex)
{
    // Runs the same change on a UTF-8 list and on a single-byte one.
    for (int charset : {kCharsetUTF8, 0}) {
        const QString path = TempFile(QStringLiteral("last%1.lst").arg(charset));
        auto l = MakeList(path, charset, {{"sol", 50}, {"luna", 40}});
        const TScoredWordStringList rem = Scored({{"sol", 1}});
        l->ChangeList(nullptr, &rem, true, false, false, false);
        EXPECT_FALSE(l->HasLen(3)) << charset;
        EXPECT_TRUE(l->LenRange(3).Empty());
        // Opening the file again proves that the cleared length was written to disk and not just
        // to the open object.
        TWordList fresh(path);
        EXPECT_FALSE(fresh.HasLen(3));
        EXPECT_EQ(fresh.NumWords, 1u);
        EXPECT_EQ(Words(fresh, 4), QStringList{"luna\t40"});
    }
}

TEST(ChangeList, UnchangedBlocksAreCopiedByteForByte)
{
    for (int charset : {kCharsetUTF8, 0}) {
        const QString path = TempFile(QStringLiteral("copy%1.lst").arg(charset));
        auto l = MakeList(path, charset, {{"ama", 10}, {"asa", 20}, {"oso", 30}, {"casas", 40}, {"perros", 50}});
        const TStartEnd r3 = l->LenRange(3);
        const QByteArray before = FileBytes(path).mid(r3.Pos1, r3.Size());
        const TStartEnd r6 = l->LenRange(6);
        const QByteArray six = FileBytes(path).mid(r6.Pos1, r6.Size());
        // A five-letter word falls between the blocks for three and six letters, so one untouched
        // block lies before the change and one after it.
        const TScoredWordStringList add = Scored({{"cosas", 60}});
        l->ChangeList(&add, nullptr, true, false, false, false);
        const TStartEnd n3 = l->LenRange(3);
        EXPECT_EQ(FileBytes(path).mid(n3.Pos1, n3.Size()), before) << charset;
        // A block after the changed one moves but keeps its bytes, and its
        // index follows it.
        const TStartEnd n6 = l->LenRange(6);
        EXPECT_NE(n6.Pos1, r6.Pos1);
        EXPECT_EQ(FileBytes(path).mid(n6.Pos1, n6.Size()), six);
        // Asking by first letter goes through the letter index of the moved block, which would
        // point at the old place if it had not been shifted.
        EXPECT_EQ(Words(*l, 6, QChar(u'p')), QStringList{"perros\t50"});
        EXPECT_EQ(Words(*l, 5), (QStringList{"casas\t40", "cosas\t60"}));
    }
}

// Every option of a merge, by form and by letter key.
TEST(MergeOptions, TableOverTheOptionsOfBothMerges)
{
    // One merge and its outcome. Each row runs on a fresh list, so the rows do not build on each
    // other.
    struct Case {
        const char* name;
        TMergeWordRec opts;
        bool changeScOnly;
        QStringList merged; // forms merged in with the score 70
        QStringList expect; // the 7-letter block afterwards
        int dups;
    };
    // Starts from the default options and lets the row set just the ones it is about.
    const auto rec = [](auto fn) {
        TMergeWordRec r;
        fn(r);
        return r;
    };
    // ChangeBy works on the old score and not on the merged 70, within 0 and 100: 40 + 100 stops
    // at 100 and 40 - 50 stops at 0.
    const std::vector<Case> cases = {
        {"new entry replaces",
         rec([](auto& r) { r.ChangeNew = true; }),
         false,
         {"Nueva York", "Caracas"},
         {"Nueva York\t70", "nueva-york\t40", "Caracas\t70"},
         1},
        {"original kept",
         rec([](auto& r) { r.UseOriginalIfSame = true; }),
         false,
         {"Nueva York"},
         {"Nueva York\t20", "nueva-york\t40"},
         1},
        {"original kept, score changed only",
         rec([](auto& r) {
             r.UseOriginalIfSame = true;
             // The old score moves from 20 to 25. "Caracas" is not in the list, and with scores
             // only it is not added.
             r.ChangeBy = 5;
         }),
         true,
         {"Nueva York", "Caracas"},
         {"Nueva York\t25", "nueva-york\t40"},
         1},
        {"fixed score",
         rec([](auto& r) {
             // The fixed score replaces the old 20 and also takes precedence over the 70 that the
             // merge brings.
             r.SetToNotChangeBy = true;
             r.SetToIfSame = 90;
         }),
         false,
         {"Nueva York"},
         {"Nueva York\t90", "nueva-york\t40"},
         1},
        {"change by clamps high",
         rec([](auto& r) { r.ChangeBy = 100; }),
         false,
         {"nueva-york"},
         {"Nueva York\t20", "nueva-york\t100"},
         1},
        {"change by clamps low",
         rec([](auto& r) { r.ChangeBy = -50; }),
         false,
         {"nueva-york"},
         {"Nueva York\t20", "nueva-york\t0"},
         1},
        {"by key: the first equivalent form matched",
         rec([](auto& r) {
             // With this flag words match by their letters alone, so NUEVAYORK meets both forms;
             // the first takes the score and the second is left alone.
             r.AllEquiv = true;
             r.SetToNotChangeBy = true;
             r.SetToIfSame = 60;
         }),
         false,
         {"NUEVAYORK"},
         {"Nueva York\t60", "nueva-york\t40"},
         1},
        {"by key: new form taken",
         rec([](auto& r) {
             r.AllEquiv = true;
             r.UseOriginalIfSame = true;
             // The form and the score are decided separately: the entry takes the new spelling
             // with the hyphen and keeps its old 20.
             r.UseNewForm = true;
         }),
         false,
         {"Nueva-York"},
         {"Nueva-York\t20", "nueva-york\t40"},
         1},
        {"by key: new form only with the same capitals",
         rec([](auto& r) {
             r.AllEquiv = true;
             r.UseOriginalIfSame = true;
             r.UseNewForm = true;
             // NUEVA-YORK has other capitals than "Nueva York", so the old form stays although a
             // new form was asked for.
             r.UseFormCaseEqual = true;
         }),
         false,
         {"NUEVA-YORK"},
         {"Nueva York\t20", "nueva-york\t40"},
         1},
        {"by key: new form only with the same punctuation",
         rec([](auto& r) {
             r.AllEquiv = true;
             r.UseOriginalIfSame = true;
             r.UseNewForm = true;
             // The capitals agree, but a hyphen stands where the old form has a space, so the form
             // is not taken.
             r.UseFormPuncEqual = true;
         }),
         false,
         {"Nueva-York"},
         {"Nueva York\t20", "nueva-york\t40"},
         1},
        {"scores only adds nothing",
         rec([](auto& r) { r.ChangeNew = true; }),
         true,
         {"Caracas"},
         {"Nueva York\t20", "nueva-york\t40"},
         0},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto l = MakeList(TempFile(QStringLiteral("opt%1.lst").arg(n++)), kCharsetUTF8,
                          {{"Nueva York", 20}, {"nueva-york", 40}, {"sol", 10}});
        l->MergeList(c.merged, c.opts, 70, c.changeScOnly, QStringLiteral("Mezcla"), false, false);
        // The nine-letter block comes first and the seven-letter block, where "Caracas" would
        // land, is appended.
        EXPECT_EQ(Words(*l, 9) + Words(*l, 7), c.expect) << c.name;
        EXPECT_EQ(l->NumDup, c.dups) << c.name;
        // A length without merged words must come through every option untouched.
        EXPECT_EQ(Words(*l, 3), QStringList{"sol\t10"}) << c.name;
    }
}

TEST(MergeList, BlocksByTheTargetListsLetterLength)
{
    // The list ignores hyphens: "arco-iris" has 8 letters, not 9.
    auto l = MakeList(TempFile("len.lst"), kCharsetUTF8, {});
    l->MergeList({"arco-iris", "sol"}, TMergeWordRec{}, 30, false, QString(), false, false);
    EXPECT_EQ(Words(*l, 8), QStringList{"arco-iris\t30"});
    EXPECT_TRUE(Words(*l, 9).isEmpty());
    // The lookup counts letters the same way as the merge, so the written form with its hyphen is
    // found among the eight-letter words.
    EXPECT_EQ(l->GetWordScore(QStringLiteral("arco-iris")), 30);
}

TEST(MergeWordLists, AddsAnotherListsWordsAndRegroupsByThisListsMap)
{
    auto src = MakeList(TempFile("src.lst"), kCharsetUTF8, {{"arco-iris", 60}, {"luna", 20}});
    // This list ignores spaces but not hyphens, so the source's grouping of "arco-iris" under
    // eight letters does not hold here.
    auto dst = MakeList(TempFile("dst.lst"), kCharsetUTF8, {{"luna", 90}}, eqAccents,
                        TPunctOptions{puncCustom, QStringLiteral(" ")});
    // If the two maps agreed, the words could keep their grouping and the test would show nothing,
    // so it stops here in that case.
    ASSERT_FALSE(src->MapAgrees(*dst));
    TMergeWordRec keep;
    // Keeps the 90 of "luna" against the incoming 20; the word is still counted as a duplicate.
    keep.UseOriginalIfSame = true;
    dst->MergeWordList(*src, &keep, false, nullptr, false, true);
    // The hyphen counts in the target: nine letters there.
    EXPECT_EQ(Words(*dst, 9), QStringList{"arco-iris\t60"});
    EXPECT_EQ(Words(*dst, 4), QStringList{"luna\t90"});
    EXPECT_EQ(dst->NumDup, 1);
}

TEST(RemoveFromList, RemovesTheWordsOfOtherLists)
{
    auto a = MakeList(TempFile("ra.lst"), kCharsetUTF8, {{"casa", 50}, {"Sol", 20}, {"perro", 30}});
    auto b = MakeList(TempFile("rb.lst"), kCharsetUTF8, {{"sol", 50}, {"perro", 10}});
    // Words are matched by key, so "sol" removes "Sol", and the scores play no part: "perro" goes
    // with 30 against 10.
    a->RemoveFromList(TWordListList{b.get()}, true, true, false);
    EXPECT_EQ(Words(*a, 3), QStringList{});
    EXPECT_EQ(Words(*a, 5), QStringList{});
    EXPECT_EQ(Words(*a, 4), QStringList{"casa\t50"});
}

TEST(Replacement, BackupIsCopiedFirstAndAFailedBackupNeverStopsTheChange)
{
    const QString dir = qlx::test::TempDir() + QStringLiteral("/bk");
    QDir().mkpath(dir + "/lists");
    const QString path = dir + "/lists/mia.lst";
    auto l = MakeList(path, kCharsetUTF8, {{"casa", 50}});
    // Taken before the change, since the backup has to hold exactly these bytes.
    const QByteArray old = FileBytes(path);
    SetListBackupFolder(dir + "/backups/");
    const TScoredWordStringList add = Scored({{"cosa", 10}});
    l->ChangeList(&add, nullptr, true, false, false, false);
    const QStringList backups = FilesIn(dir + "/backups");
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(FileBytes(dir + "/backups/" + backups.front()), old);
    EXPECT_EQ(l->NumWords, 2u);

    // The backup folder is the list's own folder: no copy, the change goes on.
    SetListBackupFolder(dir + "/lists/");
    const TScoredWordStringList add2 = Scored({{"mesa", 20}});
    l->ChangeList(&add2, nullptr, true, false, false, false);
    EXPECT_EQ(FilesIn(dir + "/lists"), QStringList{"mia.lst"});
    EXPECT_EQ(l->NumWords, 3u);
    // The backup folder is a global setting; clearing it keeps later tests from writing copies.
    SetListBackupFolder(QString());
}

// A change whose backup copy cannot be written would leave the old version
// nowhere: it is refused with the cause, and the list stays as it was. Every
// way a list is changed in place or replaced is a row.
TEST(Replacement, AChangeWhoseBackupCannotBeWrittenIsRefused)
{
    // A label for failure messages and one way to change a list. The callbacks build their own
    // word lists, so they can run once per kind of folder.
    struct Row {
        const char* what;
        std::function<void(TWordList&)> change;
    };
    const std::vector<Row> rows = {
        {"words added",
         [](TWordList& l) {
             const TScoredWordStringList add = Scored({{"cosa", 10}});
             l.ChangeList(&add, nullptr, true, false, false, false);
         }},
        {"a word deleted",
         [](TWordList& l) {
             const TScoredWordStringList rem = Scored({{"casa", 50}});
             l.ChangeList(nullptr, &rem, true, false, false, false);
         }},
        {"a score changed in place",
         [](TWordList& l) {
             l.ChangeWordScore(QStringLiteral("casa"), 7);
         }},
        {"every score changed",
         [](TWordList& l) {
             l.ChangeScores(true, 10, 0, 0, 1.0);
         }},
    };
    // Folders no copy can go to: one below a file, and (for a user the
    // system holds to permissions) a read-only one.
    const bool permissionsHold = ::geteuid() != 0;
    int n = 0;
    for (const Row& row : rows)
        for (const bool readOnly : {false, true}) {
            if (readOnly && !permissionsHold)
                continue;
            SCOPED_TRACE(std::string(row.what) + (readOnly ? ", read-only folder" : ", folder below a file"));
            const QString dir = qlx::test::TempDir() + QStringLiteral("/refused%1").arg(n++);
            QDir().mkpath(dir + "/lists");
            // The parent of this folder will be an ordinary file, so the folder cannot be created.
            QString backups = dir + "/afile/Backups/";
            if (readOnly) {
                backups = dir + "/Backups/";
                QDir().mkpath(backups);
                // The folder can be entered and read, but no file can be created in it.
                QFile::setPermissions(backups, QFile::ReadOwner | QFile::ExeOwner);
            } else {
                WriteBytes(dir + "/afile", "not a folder");
            }
            const QString path = dir + "/lists/mia.lst";
            auto l = MakeList(path, kCharsetUTF8, {{"casa", 50}, {"perro", 40}});
            const QByteArray before = FileBytes(path);
            SetListBackupFolder(backups);
            // Caught by hand instead of with a macro, because the message has to name the list and
            // say that it was not changed.
            try {
                row.change(*l);
                ADD_FAILURE() << "changed without a backup";
            } catch (const SimpleMessageException& e) {
                EXPECT_TRUE(e.Message().contains(QStringLiteral("mia.lst"))) << e.Message().toStdString();
                EXPECT_TRUE(e.Message().contains(QStringLiteral("La lista no se cambió")));
            }
            SetListBackupFolder(QString());
            // Gives the write permission back so that the folder can be cleaned up.
            QFile::setPermissions(backups, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Refusal has to hold on three sides: the file's bytes, no temporary left beside it,
            // and the open list still answering with the old score.
            EXPECT_EQ(FileBytes(path), before);
            EXPECT_EQ(FilesIn(dir + "/lists"), QStringList{"mia.lst"});
            EXPECT_EQ(l->GetWordScore(QStringLiteral("casa")), 50);
        }
}

// The version before the first score changed in place is kept, once.
TEST(Replacement, AScoreChangedInPlaceKeepsTheVersionBefore)
{
    const QString dir = qlx::test::TempDir() + QStringLiteral("/inplace");
    QDir().mkpath(dir + "/lists");
    const QString path = dir + "/lists/mia.lst";
    auto l = MakeList(path, kCharsetUTF8, {{"casa", 50}, {"perro", 40}});
    const QByteArray before = FileBytes(path);
    SetListBackupFolder(dir + "/backups/");
    EXPECT_TRUE(l->ChangeWordScore(QStringLiteral("casa"), 7));
    // The second change finds the earlier version already kept, so it adds no further backup.
    EXPECT_TRUE(l->ChangeWordScore(QStringLiteral("perro"), 8));
    SetListBackupFolder(QString());
    QStringList backups = FilesIn(dir + "/backups");
    // This bookkeeping file lies in the backup folder too and shows up because hidden files are
    // listed; it is not a copy of the list.
    backups.removeAll(QStringLiteral(".backup-digests"));
    ASSERT_EQ(backups.size(), 1);
    // The copy must predate the first change, so it holds 50 for "casa" and not 7.
    EXPECT_EQ(FileBytes(dir + "/backups/" + backups.front()), before);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("casa")), 7);
}

// A list opened from the history to look at has a backup's name in the list
// folder; changed, it is kept like any other list.
TEST(Replacement, AListOpenedFromTheHistoryIsKeptWhenChanged)
{
    const QString dir = qlx::test::TempDir() + QStringLiteral("/viewed");
    QDir().mkpath(dir + "/lists");
    QDir().mkpath(dir + "/backups");
    const QString name = QStringLiteral("mia.2024-05-01-2.lst");
    auto l = MakeList(dir + "/lists/" + name, kCharsetUTF8, {{"casa", 50}});
    const QByteArray viewed = FileBytes(dir + "/lists/" + name);
    // The backup folder already holds a file with the same name and the same bytes, which could be
    // mistaken for the copy that the change needs.
    WriteBytes(dir + "/backups/" + name, viewed);
    SetListBackupFolder(dir + "/backups/");
    const TScoredWordStringList add = Scored({{"cosa", 10}});
    l->ChangeList(&add, nullptr, true, false, false, false);
    SetListBackupFolder(QString());
    QStringList copies;
    for (const QString& f : FilesIn(dir + "/backups"))
        if (f != name && FileBytes(dir + "/backups/" + f) == viewed)
            copies << f;
    EXPECT_EQ(copies.size(), 1) << FilesIn(dir + "/backups").join(u' ').toStdString();
    EXPECT_EQ(FileBytes(dir + "/backups/" + name), viewed);
}

TEST(Replacement, AnyFailureLeavesTheListFileAsItWasWithoutTemporaries)
{
    // One place where the replacement is interrupted, and whether that happens by cancelling or by
    // an exception.
    struct Case {
        const char* name;
        TRewriteStage stage;
        bool cancel;
    };
    const std::vector<Case> cases = {
        {"exception mid-block", TRewriteStage::Block, false},
        {"cancel", TRewriteStage::Block, true},
        {"failing write", TRewriteStage::Write, false},
        {"failing rename", TRewriteStage::Rename, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString dir = qlx::test::TempDir() + QStringLiteral("/fail%1").arg(n++);
        QDir().mkpath(dir);
        auto l = MakeList(dir + "/l.lst", kCharsetUTF8, {{"casa", 50}, {"sol", 20}, {"perros", 30}});
        const QByteArray before = FileBytes(dir + "/l.lst");
        TWordList* list = l.get();
        FaultHook hook([&](TRewriteStage stage, int len) {
            // Failing at length 4 places the fault in the middle, with a change for length 3
            // before it and a block for length 6 after it.
            if (stage != c.stage || (stage == TRewriteStage::Block && len != 4))
                return;
            // A cancel is a request that the rewrite notices itself and ends with EAbort, while
            // the other cases throw straight out of the hook.
            if (c.cancel)
                list->CancelChange();
            else
                throw SimpleMessageException(QStringLiteral("disco lleno"));
        });
        const TScoredWordStringList add = Scored({{"cosa", 10}, {"luz", 5}});
        if (c.cancel)
            EXPECT_THROW(l->ChangeList(&add, nullptr, true, false, false, false), EAbort) << c.name;
        else
            EXPECT_THROW(l->ChangeList(&add, nullptr, true, false, false, false), SimpleMessageException) << c.name;
        EXPECT_EQ(FileBytes(dir + "/l.lst"), before) << c.name;
        // The list must be the sole file left, so a half-written temporary has to be removed on
        // each of these paths.
        EXPECT_EQ(FilesIn(dir), QStringList{"l.lst"}) << c.name;
        // The object in memory must go back to the old counts and blocks as well, and give up its
        // lock, or the list would be unusable after a failure.
        EXPECT_EQ(l->NumWords, 3u) << c.name;
        EXPECT_EQ(Words(*l, 4), QStringList{"casa\t50"}) << c.name;
        EXPECT_FALSE(l->IsLocked()) << c.name;
    }
}

TEST(Replacement, AReaderDuringManyRewritesOnlySeesValidWords)
{
    auto l = MakeList(TempFile("busy.lst"), kCharsetUTF8, {{"casa", 50}, {"perro", 30}});
    // Holds every word that exists at any moment of the run, filled before the thread starts so
    // that the reader can use it without a lock.
    std::set<QString> valid = {"casa", "perro"};
    for (int k = 0; k < 100; ++k)
        valid.insert(QStringLiteral("p%1x").arg(k, 3, 10, QChar(u'0')));
    std::atomic<bool> done{false};
    std::atomic<int> bad{0}, reads{0};
    std::thread reader([&] {
        while (!done) {
            // An exception that leaves a thread function ends the program, so it is counted as a
            // bad read instead.
            try {
                for (const QString& w : l->GetStrings({}, 1, 50, 0)) {
                    if (!valid.count(w))
                        ++bad;
                }
                ++reads;
            } catch (const std::exception&) {
                ++bad;
            }
        }
    });
    for (int k = 0; k < 100; ++k) {
        const TScoredWordStringList add = Scored({{QStringLiteral("p%1x").arg(k, 3, 10, QChar(u'0')), 40}});
        l->ChangeList(&add, nullptr, true, false, false, false);
    }
    // Tells the reader to finish; the join then makes sure that it no longer uses the list or the
    // counters.
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    // Without at least one completed read, a count of no bad words would mean nothing.
    EXPECT_GT(reads, 0);
    // The two words at the start and one new word from each of the 100 rewrites.
    EXPECT_EQ(l->NumWords, 102u);
}

TEST(MergeWordLists, EquivalentWordsBecomeOneEntry)
{
    // Two lists to merge whose words share letter keys, with the entries expected afterwards. Two
    // incoming forms of an old word count as two duplicates; with no old word the first becomes
    // the entry and the second counts as one.
    struct Case {
        const char* name;
        std::vector<TScoredWord> target, source;
        bool useNewForm;
        QStringList expect;
        int dups;
    } cases[] = {
        {"kept score, two new forms of an old word",
         {{"ice-cream", 70}},
         {{"ice cream", 20}, {"icecream", 99}},
         false,
         {"ice-cream\t70"},
         2},
        {"new form, two new forms of an old word", {{"casa", 70}}, {{"casa", 20}, {"Casa", 99}}, true, {"casa\t70"}, 2},
        {"two equivalent new words, none old",
         {{"sol", 10}},
         {{"ice cream", 20}, {"icecream", 99}},
         false,
         {"ice cream\t20"},
         1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dst = MakeList(TempFile(QStringLiteral("eqdst%1.lst").arg(n)), kCharsetUTF8, c.target);
        auto src = MakeList(TempFile(QStringLiteral("eqsrc%1.lst").arg(n++)), kCharsetUTF8, c.source);
        // As the list window's merge sets them with "Mantener puntaje vigente".
        TMergeWordRec o;
        o.ChangeNew = true;
        // Set together with ChangeNew, this one decides for an existing word: the old 70 survives
        // the incoming 20 and 99.
        o.UseOriginalIfSame = true;
        o.AllEquiv = true;
        // Two new forms can compete for one old word; the expected "casa" shows that the later
        // "Casa" does not end up as the form.
        o.UseNewForm = c.useNewForm;
        dst->MergeWordList(*src, &o, false, nullptr, false, true);
        QStringList all;
        // Collects from all the lengths in use, so an equivalent word stored as a second entry
        // would appear whichever block it landed in.
        for (int len = 1; len <= 9; ++len)
            for (const QString& w : Words(*dst, len))
                if (!w.startsWith(QStringLiteral("sol")))
                    all << w;
        EXPECT_EQ(all, c.expect);
        EXPECT_EQ(dst->NumDup, c.dups);
    }
}
