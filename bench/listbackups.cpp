// A change to a 500,000-word list whose backup folder holds 0, 20 or 60
// earlier versions of the same size (score changes keep the size, so such
// backups pile up): the change looks for a backup that holds the version
// before it copies it, and should cost the same however many there are.

#include "base/OSProcs.h"
#include "base/Random.h"
#include "base/WordStringLists.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "BenchLists.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

constexpr int kWords = 500000;

struct Fixture {
    QTemporaryDir dir;
    QString basePath; // the list as each change finds it
    QString firstWord;
    int firstScore = 0;

    Fixture()
    {
        basePath = QDir(dir.path()).filePath(QStringLiteral("base.lst"));
        TRandom r(2026);
        const std::vector<TScoredWord> words = bench::RandomScoredWords(r, kWords);
        bench::WriteList(basePath, QStringLiteral("base"), words);
        firstWord = words.front().Form;
        firstScore = words.front().Score;
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

// A folder of its own per count: the list and `count` backups of it, each
// an earlier version that differs from it in one score.
struct Folder {
    QString lists, backups, list;
    QStringList kept; // the backups the folder starts with

    explicit Folder(int count)
    {
        Fixture& f = F();
        lists = QDir(f.dir.path()).filePath(QStringLiteral("lists%1").arg(count));
        backups = lists + QStringLiteral("/Backups/");
        QDir().mkpath(backups);
        list = lists + QStringLiteral("/grande.lst");
        for (int k = 0; k < count; ++k) {
            QFile::remove(list);
            QFile::copy(f.basePath, list);
            {
                TWordList l(list);
                l.ChangeWordScore(f.firstWord, (f.firstScore + 1 + k) % 101);
            }
            // Days apart, as a setter's changes are.
            const QDateTime when = QDateTime::currentDateTime().addDays(-1 - k);
            QFile file(list);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(when, QFileDevice::FileModificationTime);
            file.close();
            KeepListBackup(backups, list);
        }
        kept = QDir(backups).entryList(QStringList{QStringLiteral("*.lst")}, QDir::Files);
    }

    // The list back as the change finds it, and only the starting backups.
    void Reset()
    {
        for (const QString& f : QDir(backups).entryList(QStringList{QStringLiteral("*.lst")}, QDir::Files))
            if (!kept.contains(f))
                QFile::remove(backups + f);
        QFile::remove(list);
        QFile::copy(F().basePath, list);
    }
};

void BM_ChangeWithSameSizeBackups(benchmark::State& state)
{
    const int count = int(state.range(0));
    Folder folder(count);
    SetListBackupFolder(folder.backups);
    TScoredWordStringList change;
    change.AddWord(F().firstWord + QChar(char16_t((F().firstScore + 50) % 101)));
    for (auto _ : state) {
        state.PauseTiming();
        folder.Reset();
        state.ResumeTiming();
        TWordList l(folder.list);
        l.ChangeList(&change, nullptr, true, false, false, false);
    }
    SetListBackupFolder(QString());
    state.counters["backups"]
        = double(QDir(folder.backups).entryList(QStringList{QStringLiteral("*.lst")}, QDir::Files).size());
}
BENCHMARK(BM_ChangeWithSameSizeBackups)->Arg(0)->Arg(20)->Arg(60)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
