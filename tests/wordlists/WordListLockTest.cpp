// The per-list lock: re-entrant for its holder, exclusive between threads,
// and taken in one order by collections.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "platform/FileLock.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordListList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <map>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <future>
#include <thread>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::Words;

namespace {

using qlx::test::TempFile;

// Two four-letter words and one five-letter word, so a test can read one length and use the other
// as a check. The caller owns the returned object; its file stays reachable through FileName.
std::unique_ptr<TWordList> SmallList(const QString& name)
{
    return MakeList(TempFile(name), kCharsetUTF8,
                    {{QStringLiteral("casa"), 50}, {QStringLiteral("cosa"), 40}, {QStringLiteral("perro"), 30}});
}

} // namespace

// The depth goes 1, 2, 1, 0 here: each close undoes one open, and only the last may give up the
// lock and the stream.
TEST(WordListLock, NestedOpensKeepTheOuterReadersStream)
{
    auto l = SmallList(QStringLiteral("anidada.lst"));
    l->OpenForRead(true);
    l->OpenForRead(true);
    EXPECT_EQ(l->OpenDepth(), 2);
    l->CloseForRead(false);
    // The outer reader still reads.
    EXPECT_TRUE(l->IsLocked());
    // The raw bytes read must be as many as the index gives for length 4, which needs the stream
    // the inner close left alone.
    EXPECT_EQ(l->GetForLen(4).size(), qsizetype(l->LenRange(4).Size()));
    QStringList words;
    l->GetAllWords([&](const QString& w) { words << w; }, 4, QChar(), NoScore, 0);
    EXPECT_EQ(words, (QStringList{"casa", "cosa"}));
    // Reading operations that open and close on their own nest as well.
    EXPECT_EQ(l->GetWordScore(QStringLiteral("perro")), 30);
    // Asked again after GetWordScore, whose own open and close must have left the outer stream
    // usable.
    EXPECT_EQ(l->GetForLen(5).size(), qsizetype(l->LenRange(5).Size()));
    l->CloseForRead(false);
    EXPECT_FALSE(l->IsLocked());
    EXPECT_EQ(l->OpenDepth(), 0);
}

// The change runs on the thread that already holds the list, so it has to re-enter the lock
// instead of waiting for itself.
TEST(WordListLock, ScoreChangeInsideAReadDoesNotBlockOrCloseIt)
{
    auto l = SmallList(QStringLiteral("cambio.lst"));
    l->OpenForRead(true);
    l->ChangeWordScore(QStringLiteral("cosa"), 90);
    EXPECT_TRUE(l->IsLocked());
    QStringList words;
    // EndTab appends a tab and the score, so the read opened before the change has to show cosa at
    // 90, no longer 40.
    l->GetAllWords([&](const QString& w) { words << w; }, 4, QChar(), EndTab, 0);
    EXPECT_EQ(words, (QStringList{"casa\t50", "cosa\t90"}));
    l->CloseForRead(false);
    EXPECT_FALSE(l->IsLocked());
}

// Two promises fix the order: the writer starts once the reader holds the list, and the reader
// closes only after the main thread has seen the writer held back.
TEST(WordListLock, AWriterWaitsUntilTheReaderCloses)
{
    auto l = SmallList(QStringLiteral("escritor.lst"));
    std::promise<void> opened, mayClose;
    std::atomic<bool> readerClosed{false};
    std::thread reader([&] {
        l->OpenForRead(true);
        opened.set_value();
        mayClose.get_future().wait();
        // The writer must not have replaced the file under this reader.
        QStringList words;
        l->GetAllWords([&](const QString& w) { words << w; }, 4, QChar(), NoScore, 0);
        EXPECT_EQ(words, (QStringList{"casa", "cosa"}));
        // Set before the close. Set after it, the writer could get the lock and check the flag in
        // between, and the test would fail by chance.
        readerClosed = true;
        l->CloseForRead(false);
    });
    // Without this wait the main thread could look at the lock before the reader has taken it.
    opened.get_future().wait();
    // Another thread's close does nothing.
    l->CloseForRead(false);
    EXPECT_TRUE(l->IsLocked());

    std::atomic<bool> written{false};
    std::thread writer([&] {
        l->WriteWords({{QStringLiteral("gato"), 70}});
        EXPECT_TRUE(readerClosed.load());
        written = true;
    });
    // Gives a writer that ignored the lock time to finish. A slow start of its thread can only
    // make the next check pass, never fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(written.load());
    mayClose.set_value();
    reader.join();
    writer.join();
    EXPECT_TRUE(written.load());
    // WriteWords replaces the whole contents, so casa and cosa are gone from length 4.
    EXPECT_EQ(Words(*l, 4), QStringList{"gato\t70"});
}

// With the file gone the open throws, and no CloseForRead follows, so the open itself has to give
// the lock back.
TEST(WordListLock, FailedOpenReleasesTheLock)
{
    auto l = SmallList(QStringLiteral("borrada.lst"));
    QFile::remove(l->FileName);
    EXPECT_THROW(l->OpenForRead(false), SimpleMessageException);
    EXPECT_FALSE(l->IsLocked());
}

TEST(WordListLock, AReadThatFailsMidwayGivesTheListBack)
{
    struct Case {
        const char* name;
        std::function<void(TWordList&)> read;
    };
    const Case cases[] = {
        {"word callback throws",
         [](TWordList& l) {
             // The exception leaves through the enumeration while the list is open for reading.
             l.ForEachWord([](const QString&) { throw SimpleMessageException(QStringLiteral("parada")); }, {}, 1, 50,
                           0);
         }},
        {"format count cancelled",
         [](TWordList& l) {
             // The request is made before the count starts, so GetFormatCounts finds it pending
             // and throws.
             l.CancelChange();
             TFormatFilterArray counts;
             std::vector<int64_t> lets;
             l.GetFormatCounts(counts, lets);
         }},
    };
    for (const Case& c : cases) {
        // A failing read must undo its own open and no more: the depth ends at 0 when it ran alone
        // and at 1 inside an outer read.
        for (const bool nested : {false, true}) {
            auto l = SmallList(QStringLiteral("fallo.lst"));
            if (nested)
                l->OpenForRead(true);
            EXPECT_ANY_THROW(c.read(*l)) << c.name;
            // Takes back the request of the cancelled case, so the checks below run on a list with
            // no cancel pending.
            l->ClearCancel();
            // An outer reader keeps its open; otherwise the lock is free.
            EXPECT_EQ(l->OpenDepth(), nested ? 1 : 0) << c.name;
            EXPECT_EQ(l->IsLocked(), nested) << c.name;
            // The outer open has to be closed on this thread, since a close from another one does
            // nothing, and before the other thread asks for the list.
            if (nested)
                l->CloseForRead(false);
            // Another thread can read the list at once.
            auto other = std::async(std::launch::async, [&] { return l->GetWordScore(QStringLiteral("perro")); });
            ASSERT_EQ(other.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.name;
            EXPECT_EQ(other.get(), 30) << c.name;
        }
    }
}

// If each collection locked in its own order, one thread could hold a and wait for b while the
// other holds b and waits for a. The 10,000 rounds give that overlap many chances.
TEST(WordListLock, CollectionsInOppositeOrdersNeverDeadlock)
{
    auto a = SmallList(QStringLiteral("a.lst"));
    auto b = SmallList(QStringLiteral("b.lst"));
    // Each thread gets its own copy of the collection, but the pointers in both copies lead to the
    // same two lists.
    auto run = [](TWordListList lists) {
        for (int i = 0; i < 10000; ++i) {
            lists.OpenForRead();
            lists.CloseForRead();
        }
    };
    auto f1 = std::async(std::launch::async, run, TWordListList{a.get(), b.get()});
    auto f2 = std::async(std::launch::async, run, TWordListList{b.get(), a.get()});
    // The waits run one after the other, so a stuck run is reported after at most 240 seconds.
    const bool done = f1.wait_for(std::chrono::seconds(120)) == std::future_status::ready
        && f2.wait_for(std::chrono::seconds(120)) == std::future_status::ready;
    if (!done) {
        ADD_FAILURE() << "the two collections deadlocked";
        // Ends the process without running destructors; those of the std::async futures would wait
        // for the stuck threads.
        std::_Exit(1); // the threads cannot be joined
    }
    // get() also rethrows whatever an open or close threw in the thread.
    f1.get();
    f2.get();
    EXPECT_FALSE(a->IsLocked());
    EXPECT_FALSE(b->IsLocked());
}

// Only one of the two files is missing. Whatever was locked before the failure must be free again,
// as the caller gets an exception and has nothing to close.
TEST(WordListLock, CollectionOpenFailureReleasesWhatItTook)
{
    auto a = SmallList(QStringLiteral("uno.lst"));
    auto b = SmallList(QStringLiteral("dos.lst"));
    QFile::remove(b->FileName);
    TWordListList lists{a.get(), b.get()};
    EXPECT_THROW(lists.OpenForRead(), SimpleMessageException);
    EXPECT_FALSE(a->IsLocked());
    EXPECT_FALSE(b->IsLocked());
}

TEST(WordListCollections, ScoresAndTopScoringList)
{
    auto a = MakeList(TempFile(QStringLiteral("x.lst")), kCharsetUTF8,
                      {{QStringLiteral("casa"), 60}, {QStringLiteral("mesa"), 20}});
    auto b = MakeList(TempFile(QStringLiteral("y.lst")), kCharsetUTF8,
                      {{QStringLiteral("casa"), 60}, {QStringLiteral("mesa"), 80}});
    TWordListList lists{a.get(), b.get()};
    // One entry for each list, in the collection's order; -1 stands for a list without the word,
    // and case counts in the comparison.
    EXPECT_EQ(lists.ScoresForWord(QStringLiteral("mesa")), (std::vector<int>{20, 80}));
    EXPECT_EQ(lists.ScoresForWord(QStringLiteral("Casa")), (std::vector<int>{-1, -1}));
    int score = 0;
    EXPECT_EQ(lists.TopScoringList(QStringLiteral("casa"), score), a.get()); // a tie: the first
    EXPECT_EQ(score, 60);
    EXPECT_EQ(lists.TopScoringList(QStringLiteral("mesa"), score), b.get());
    EXPECT_EQ(lists.TopScoringList(QStringLiteral("silla"), score), nullptr);
    // A word found nowhere overwrites the score with -1, so the value from the call before does
    // not linger.
    EXPECT_EQ(score, -1);
    EXPECT_TRUE(TWordListList{}.ScoresForWord(QStringLiteral("casa")).empty());
}

TEST(WordListCollections, NameListOwnsAndHandsOutLists)
{
    TWordListNameList names;
    names.Add(QStringLiteral("Uno"), SmallList(QStringLiteral("n1.lst")));
    names.Add(QStringLiteral("Dos"), SmallList(QStringLiteral("n2.lst")));
    // The positions are taken in the order given. The result holds plain pointers while the name
    // list keeps ownership, so they must not be used after Empty.
    const TWordListList picked = names.ListArray({1, 0});
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0], names.GetList(1));
    EXPECT_EQ(picked[1], names.GetList(0));
    // Finds the entry "Uno", since names are compared without case, and raises its count instead
    // of adding a third entry.
    names.AddOrIncObject(QStringLiteral("uno"));
    EXPECT_EQ(names.ObjectCount(0), 1);
    names.Empty();
    EXPECT_EQ(names.Count(), 0);
}

TEST(WordListCollections, NameListKeepsTheOrderItWasGiven)
{
    // The lists are shown and chosen by position: adding never sorts, and
    // each position keeps its own list.
    TWordListNameList names;
    // Plain pointers, noted before ownership moves into the name list, to check that a position
    // still holds the same object. The one for a deleted name dangles, so it is looked up only by
    // names still present.
    std::map<QString, TWordList*> owned;
    const auto add = [&](const char* name) {
        auto list = SmallList(QString::fromLatin1(name) + QStringLiteral(".lst"));
        owned[QString::fromLatin1(name)] = list.get();
        return names.Add(QString::fromLatin1(name), std::move(list));
    };
    const auto order = [&] {
        QStringList l;
        for (int i = 0; i < names.Count(); ++i) {
            l << names.Name(i);
            EXPECT_EQ(names.GetList(i), owned[names.Name(i)]) << names.Name(i).toStdString();
            EXPECT_EQ(names.IndexOf(names.Name(i).toUpper()), i) << names.Name(i).toStdString();
        }
        return l;
    };
    EXPECT_EQ(add("Zeta"), 0);
    EXPECT_EQ(add("alfa"), 1);
    EXPECT_EQ(add("Medio"), 2);
    EXPECT_EQ(order(), (QStringList{"Zeta", "alfa", "Medio"}));
    // Medio moves from position 2 to 1 and has to bring its own list along.
    names.Delete(1);
    EXPECT_EQ(order(), (QStringList{"Zeta", "Medio"}));
    names.Delete(5); // out of range: nothing
    EXPECT_EQ(order(), (QStringList{"Zeta", "Medio"}));

    // A sorted list stays sorted, case aside.
    TWordListNameList sorted;
    for (const char* n : {"beta", "Delta", "alfa", "Charlie"}) {
        auto list = SmallList(QString::fromLatin1(n) + QStringLiteral("-s.lst"));
        owned[QString::fromLatin1(n)] = list.get();
        sorted.AddSorted(QString::fromLatin1(n), std::move(list));
    }
    QStringList s;
    for (int i = 0; i < sorted.Count(); ++i) {
        s << sorted.Name(i);
        EXPECT_EQ(sorted.GetList(i), owned[sorted.Name(i)]);
    }
    // A plain comparison by character code would put the capitals first: Charlie, Delta, alfa,
    // beta.
    EXPECT_EQ(s, (QStringList{"alfa", "beta", "Charlie", "Delta"}));
}

TEST(WordListCollections, EquivalenceOrderBreaksTiesOrdinally)
{
    auto l = MakeList(TempFile(QStringLiteral("eq.lst")), kCharsetUTF8, {}, eqCase);
    TEquivWordStringList s;
    // The list holds no words; it only supplies the equivalence, here eqCase, that Sort compares
    // by.
    s.TheList = l.get();
    for (const char* w : {"Rome", "Paris", "ROME", "rome-"})
        s.AddWord(QString::fromUtf8(w));
    s.Sort();
    // ROME and Rome are equal under eqCase, so the character codes decide: O (79) comes before o
    // (111).
    EXPECT_EQ(s.AsArray(), (QStringList{"Paris", "ROME", "Rome", "rome-"}));

    auto scored
        = MakeList(TempFile(QStringLiteral("eq2.lst")), kCharsetUTF8,
                   {{QStringLiteral("Rome"), 0}, {QStringLiteral("ROME"), 50}, {QStringLiteral("Ana"), 10}}, eqCase);
    TScoredEquivWordStringList all;
    all.TheList = scored.get();
    // Each entry is the word plus one character whose code is the score, so a score of 0 still
    // adds a character.
    scored->GetAllList(all, QChar(), {});
    EXPECT_EQ(all.AsArray(),
              (QStringList{QStringLiteral("Ana") + QChar(10), QStringLiteral("ROME") + QChar(50),
                           QStringLiteral("Rome") + QChar(0)}));
}

// ---------------------------------------------------------------- writers of two programs

namespace {

// The words one writer merges: 50,000 forms of five letters after its own
// first letter, so the two writers' sets never meet.
QStringList WriterWords(QChar first)
{
    QStringList words;
    words.reserve(50000);
    for (int n = 0; n < 50000; ++n) {
        QString w(first);
        // Writes n in base 26 with the lowest digit first: n = 27 gives b, b, a, a, a. Five digits
        // allow 11,881,376 values, so 50,000 numbers give no duplicates.
        for (int k = 0, v = n; k < 5; ++k, v /= 26)
            w += QChar(u'a' + v % 26);
        words << w;
    }
    return words;
}

// Without the variable the running test program starts itself as the child.
QString TestExecutable()
{
    const QString env = qEnvironmentVariable("QLX_TEST_HELPER");
    return env.isEmpty() ? QCoreApplication::applicationFilePath() : env;
}

} // namespace

// Run by the test below as a child: waits until its partner is ready too,
// then merges its 50,000 words into the shared list. The rewrite dwells
// before putting its file in place, so both changes are under way at once.
TEST(ListWriterChild, Run)
{
    // Three fields: list path, own first letter, partner's first letter. An unset variable splits
    // into one empty field, so an ordinary run skips here.
    const QStringList job = qEnvironmentVariable("QLX_LIST_WRITER").split(u'|');
    if (job.size() != 3)
        GTEST_SKIP() << "runs only as a child of the two-writer test";
    const QString list = job[0];
    const QChar first = job[1].at(0);
    QFile ready(list + QStringLiteral(".ready") + first);
    // Creating the empty file is the signal. It has to come before the wait, or both children
    // would wait for each other.
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    const QString partner = list + QStringLiteral(".ready") + job[2].at(0);
    qlx::test::WaitPatiently([&] { return QFileInfo::exists(partner); });
    SetRewriteFaultHook([](TRewriteStage stage, int) {
        if (stage == TRewriteStage::Write)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    // Both children may open the list while it holds only casa, so the one that writes second must
    // take in what the first has written.
    TWordList l(list);
    TMergeWordRec opts;
    opts.UseOriginalIfSame = true;
    l.MergeList(WriterWords(first), opts, 50, false, QStringLiteral("merge"), false, false);
    // The two sets share no word with each other or with casa, so all 50,000 count as new
    // whichever child goes first.
    EXPECT_EQ(l.NumAdded, 50000);
}

TEST(WordListWriters, TwoProgramsMergingIntoOneListKeepBothSets)
{
    const QString path = TempFile(QStringLiteral("compartida.lst"));
    // The returned object is dropped at once; only the file is needed.
    MakeList(path, kCharsetUTF8, {{QStringLiteral("casa"), 50}});
    QProcess a, b;
    for (auto [p, job] : {std::pair{&a, QStringLiteral("|x|y")}, std::pair{&b, QStringLiteral("|y|x")}}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QLX_TEST_KEEP_ENV"), QStringLiteral("1"));
        env.insert(QStringLiteral("QLX_LIST_WRITER"), path + job);
        // A sharded run's shard would keep the child's one test from running.
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedChannels);
        // The filter keeps the child from running this test too and starting children of its own.
        p->start(TestExecutable(),
                 {QStringLiteral("--gtest_filter=ListWriterChild.*"), QStringLiteral("--gtest_brief=1")});
    }
    for (QProcess* p : {&a, &b}) {
        ASSERT_TRUE(p->waitForFinished(qlx::test::kPatienceMs));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        // A failed expectation in a child shows up as a non-zero exit code. A child that skipped
        // its work would exit with 0 and be caught by the word counts below.
        EXPECT_EQ(p->exitCode(), 0);
    }
    TWordList l(path);
    // casa plus twice 50,000 words.
    EXPECT_EQ(l.NumWords, 100001u);
    const QStringList six = Words(l, 6);
    EXPECT_EQ(six.size(), 100000);
    for (QChar first : {u'x', u'y'}) {
        const QStringList words = WriterWords(first);
        // The ends of the set: for x these are xaaaaa (n = 0) and xbzvca (n = 49,999).
        EXPECT_TRUE(six.contains(words.first() + QStringLiteral("\t50")));
        EXPECT_TRUE(six.contains(words.last() + QStringLiteral("\t50")));
    }
    EXPECT_FALSE(QFileInfo::exists(ListLockFileName(path)));
}

namespace {

// A wait window that records what it is told and can press Cancel.
class RecordingWait : public IListWait {
public:
    explicit RecordingWait(std::function<void(const QString&)> seen)
        : m_seen(std::move(seen))
    {
    }
    void SetList(const QString&) override { }
    void ChangeLabel(const QString&) override { }
    void SetLength(const QString&) override { }
    void SetCount(Field, int) override { }
    void Grey(Field) override { }
    void Finish(bool) override { }
    void Pump() override { }
    // The one call that matters here; the other overrides do nothing because no window is shown.
    void ShowWaitingFor(const QString& holder) override { m_seen(holder); }

private:
    std::function<void(const QString&)> m_seen;
};

// Keeps a factory installed for one scope. The destructor puts back an empty one, so a factory
// that refers to a test's locals is not called after they are gone.
struct WaitFactory {
    explicit WaitFactory(TListWaitFactory f) { SetListWaitFactory(std::move(f)); }
    ~WaitFactory() { SetListWaitFactory({}); }
};

} // namespace

TEST(WordListWriters, AWriterWaitsForTheHolderAndSaysWhoItIs)
{
    auto l = SmallList(QStringLiteral("ocupada.lst"));
    const QString path = l->FileName;
    // Takes the lock file that writers of this list use, through an object of its own, and so
    // plays the part of another program.
    TFileLock other(ListLockFileName(path));
    ASSERT_TRUE(other.TryLock());

    struct Case {
        const char* name;
        bool cancel;
    };
    for (const Case c : {Case{"released", false}, Case{"cancelled", true}}) {
        SCOPED_TRACE(c.name);
        // Takes the lock again for the second pass, after the first released it. In the first pass
        // it is already held, so the result is ignored.
        other.TryLock();
        std::mutex m;
        QStringList seen;
        std::atomic<TWordList*> list{l.get()};
        // Declared after m and seen, so it is removed before the variables its windows write to.
        WaitFactory factory([&](TWordList&, bool) {
            return std::make_unique<RecordingWait>([&](const QString& holder) {
                std::lock_guard<std::mutex> g(m);
                seen << holder;
                // An empty text names no holder, so Cancel is pressed only while the merge is
                // really waiting.
                if (c.cancel && !holder.isEmpty())
                    list.load()->CancelChange();
            });
        });
        auto merge = std::async(std::launch::async, [&] {
            TMergeWordRec opts;
            // A different word in each pass, so a cancelled merge that wrote anyway would show up
            // as lobo.
            l->MergeList({c.cancel ? QStringLiteral("lobo") : QStringLiteral("gato")}, opts, 60, false,
                         QStringLiteral("merge"), false, false);
        });
        if (!c.cancel) {
            // Waits up to 400 times 5 ms, two seconds, for the first text. If none comes, the
            // check on seen further down fails.
            for (int i = 0; i < 400; ++i) {
                {
                    std::lock_guard<std::mutex> g(m);
                    if (!seen.isEmpty())
                        break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Still waiting: nothing written yet (read through a list object
            // of its own: the waiting change holds this one).
            TWordList reader(path);
            EXPECT_EQ(Words(reader, 4), (QStringList{"casa\t50", "cosa\t40"}));
            other.Unlock();
            merge.get();
            EXPECT_EQ(Words(*l, 4), (QStringList{"casa\t50", "cosa\t40", "gato\t60"}));
        } else {
            // The cancelled wait ends in EAbort, which the future carries over to this thread.
            EXPECT_THROW(merge.get(), EAbort);
            // Still what the first pass left. The lock file is held at this point, which does not
            // hinder reading.
            EXPECT_EQ(Words(*l, 4), (QStringList{"casa\t50", "cosa\t40", "gato\t60"}));
        }
        std::lock_guard<std::mutex> g(m);
        ASSERT_FALSE(seen.isEmpty());
        // The lock was taken in this process, so the holder named is its own process number.
        EXPECT_TRUE(seen.first().contains(QStringLiteral("proceso %1").arg(QCoreApplication::applicationPid())))
            << seen.first().toStdString();
        if (!c.cancel) {
            // An empty text at the end tells the window that the wait is over.
            EXPECT_EQ(seen.last(), QString());
        }
    }
}
