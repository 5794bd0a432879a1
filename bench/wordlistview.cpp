// A 400,000-word list in the word-list manager and in the words-with-scores
// view, as a setter meets them: the manager's first selection of the list
// after it opened (a fresh window and a fresh list object, as after a start),
// the list selected again after another one, and the view's rows replaced by
// the 400,000 words and sorted by score. Each time is the wall time until
// the window has handled every event the selection posted, in milliseconds.
// Goals: under 200 ms to show the list, under 50 ms to select it again.

#include "base/Random.h"
#include "wordlists/WordList.h"
#include "wordlists/WordRowModel.h"
#include "wordlists/ui/ListView.h"
#include "wordlists/ui/WordListDi.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include "BenchLists.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

constexpr int kWords = 400000;

// The main window as the manager sees it: the lists of one folder.
struct TBenchManHost : IWordListManHost {
    QString Dir;
    TWordListNameList Loaded;

    TWordListNameList& Lists() override { return Loaded; }
    void LoadWordLists(bool) override
    {
        Loaded.Empty();
        for (const QString& f : QDir(Dir).entryList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name))
            Loaded.AddSorted(QFileInfo(f).completeBaseName(), std::make_unique<TWordList>(QDir(Dir).filePath(f)));
    }
    QString ListDir() const override { return Dir; }
    QString Vowels() const override { return QStringLiteral("[AEIOU]"); }
    bool CanLookup() const override { return false; }
    void Lookup(const QString&) override { }
    QString ThemeListDir() const override { return Dir + QStringLiteral("/Themes"); }
    QStringList ReadThemeLists() override { return {}; }
    void ThemeUsedWordsDeleted(const QString&) override { }
    TListBackupLimits ListBackupLimits() const override { return {}; }
    void SaveListBackupSettings(const QString&, const TListBackupLimits&) override { }
    void StopListBackupTrim() override { }
    void BackupLists(QWidget*) override { }
    void RestoreLists() override { }
};

struct Fixture {
    QTemporaryDir dir;
    std::vector<TScoredWord> words;

    Fixture()
    {
        TRandom r(4242);
        words = bench::RandomScoredWords(r, kWords);
        Write(QStringLiteral("grande"), words);
        Write(QStringLiteral("chica"), {{QStringLiteral("casa"), 50}, {QStringLiteral("mesa"), 40}});
    }
    void Write(const QString& name, const std::vector<TScoredWord>& list)
    {
        bench::WriteList(QDir(dir.path()).filePath(name + QStringLiteral(".lst")), QStringLiteral("benchmark"), list);
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// A fresh manager window over the fixture's lists (new list objects, as
// after a start).
struct TManager {
    TBenchManHost host;
    std::unique_ptr<TWordListDi> di_;
    TWordListDi& di;
    explicit TManager(Fixture& f)
        : di_(MakeWindow(f, host))
        , di(*di_)
    {
    }
    static std::unique_ptr<TWordListDi> MakeWindow(Fixture& f, TBenchManHost& host)
    {
        host.Dir = f.dir.path();
        host.LoadWordLists(false);
        auto di = std::make_unique<TWordListDi>(nullptr, host);
        di->SetLists();
        di->show();
        QApplication::processEvents();
        return di;
    }
    // Selects a list by name; the time until the window is idle again.
    double Select(const char* name)
    {
        return bench::WallMs([&] {
            di.TheLists->setCurrentRow(host.Loaded.IndexOf(QString::fromLatin1(name)));
            QApplication::processEvents();
        });
    }
};

void BM_ManagerFirstSelection(benchmark::State& state)
{
    Fixture& f = F();
    double ms = 0;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TManager m(f);
        state.ResumeTiming();
        ms += m.Select("grande");
        shown = m.di.SortList.Count();
    }
    state.counters["ms"] = ms / double(state.iterations());
    state.counters["shown"] = shown;
    state.counters["goal_ms"] = 200;
}
BENCHMARK(BM_ManagerFirstSelection)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ManagerReselection(benchmark::State& state)
{
    Fixture& f = F();
    TManager m(f);
    m.Select("grande");
    double ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        m.Select("chica");
        state.ResumeTiming();
        ms += m.Select("grande");
    }
    state.counters["ms"] = ms / double(state.iterations());
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_ManagerReselection)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The words-with-scores view given 400,000 rows (as the word-score editor
// gets a list's words), then sorted by a click on its score header.
void BM_ViewFillAndSort(benchmark::State& state)
{
    Fixture& f = F();
    TWordRowStore store({QStringLiteral("Palabra"), QStringLiteral("Puntaje")});
    TWordRowModel model(store);
    TListView view;
    view.SetRows(&model);
    view.resize(400, 600);
    view.show();
    QApplication::processEvents();
    double fillMs = 0, sortMs = 0;
    for (auto _ : state) {
        fillMs += bench::WallMs([&] {
            model.Reload([&] {
                store.Rows.clear();
                store.Rows.reserve(f.words.size());
                for (const TScoredWord& w : f.words)
                    store.Rows.push_back(TWordRow{w.Form, w.Score, {}, nullptr, TRowKind::Plain});
            });
            view.setCurrentIndex(model.index(0, 0));
            QApplication::processEvents();
        });
        sortMs += bench::WallMs([&] {
            model.SortRows(1, 1);
            QApplication::processEvents();
        });
    }
    state.counters["fill_ms"] = fillMs / double(state.iterations());
    state.counters["sort_ms"] = sortMs / double(state.iterations());
}
BENCHMARK(BM_ViewFillAndSort)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QString root;
    return qlx::bench::RunBenchmarksInTempHome<QApplication>(argc, argv, root);
}
