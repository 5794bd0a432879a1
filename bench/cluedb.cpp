// Clue look-ups by answer on a generated database of 1,000,000 clues for
// 250,000 answers: 10,000 random GetClues calls, and beside them the sqlite3
// shell running the same 10,000 indexed queries from a script, in the same
// run. Figure: look-ups per second.

#include "base/Random.h"
#include "clues/ClueDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <set>

using namespace qlx;

namespace {

constexpr int kAnswers = 250000;
constexpr int kCluesPerAnswer = 4;
constexpr int kLookups = 10000;

// Both benchmarks work from the same data: the look-ups are kept in memory for GetClues and, in
// the same order, as a script for the shell.
struct Fixture {
    QTemporaryDir dir;
    QString dbPath, scriptPath;
    std::vector<QString> answers;
    std::vector<QString> lookups;

    Fixture()
    {
        dbPath = QDir(dir.path()).filePath(QStringLiteral("big.cluedatabase"));
        scriptPath = QDir(dir.path()).filePath(QStringLiteral("lookups.sql"));
        TRandom r(4242);
        std::set<QString> seen;
        while (int(answers.size()) < kAnswers) {
            // Lengths run from 4 to 12. A repeated word is dropped and drawn again, so the answers
            // are distinct and each ends up with exactly kCluesPerAnswer rows.
            const int len = 4 + int(r.Below(9));
            QString w;
            for (int i = 0; i < len; ++i)
                w += QChar(u'a' + r.Below(26));
            if (seen.insert(w).second)
                answers.push_back(w);
        }
        TClueDatabase db(dbPath, true);
        TSqliteDb& c = db.Con();
        // One transaction around the million inserts; otherwise SQLite would commit every row on
        // its own.
        TSqliteTransaction tr(c);
        TSqliteStmt ins
            = c.Prepare(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation) values (?,?,?,?,?)"));
        // With the answers in the inner loop, the four clues of one answer are inserted 250,000
        // rows apart, not side by side.
        for (int k = 0; k < kCluesPerAnswer; ++k) {
            for (const QString& w : answers) {
                ins.Reset();
                ins.Bind(1, db.IndexKeyStr(w)).Bind(2, w).Bind(3, QStringLiteral("Clue %1 for %2").arg(k).arg(w));
                // Even k leaves the date null; k = 1 gives 2021-02-01 and k = 3 gives 2023-04-01.
                ins.BindDate(4, k % 2 ? QDate(2020 + k, 1 + k, 1) : QDate());
                ins.Bind(5, k == 3 ? QStringLiteral("Source") : QString());
                ins.Exec();
            }
        }
        tr.Commit();
        QByteArray script;
        for (int i = 0; i < kLookups; ++i) {
            // Drawn with replacement, so an answer can come up more than once.
            lookups.push_back(answers[r.Below(uint32_t(answers.size()))]);
            script += "select * from tblClues where EQUIV='" + db.IndexKeyStr(lookups.back()).toUtf8()
                + "' order by date,id;\n";
        }
        // The file is closed, and so flushed, when f goes out of scope at the end of the
        // constructor, before the shell reads it.
        QFile f(scriptPath);
        f.open(QIODevice::WriteOnly);
        f.write(script);
    }
};

Fixture& F()
{
    // Built on the first call, which each benchmark makes ahead of its timed loop.
    static Fixture f;
    return f;
}

void BM_GetClues10000(benchmark::State& state)
{
    Fixture& f = F();
    TClueDatabase db(f.dbPath, false);
    TClueDataList list;
    db.GetClues(f.lookups[0], list, false); // connect outside the timing
    for (auto _ : state) {
        int64_t n = 0;
        for (const QString& w : f.lookups)
            n += db.GetClues(w, list, false);
        // Repeated look-ups count again, so a pass must total 10,000 × 4 = 40,000.
        if (n != int64_t(kLookups) * kCluesPerAnswer)
            state.SkipWithError("wrong number of clues");
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
BENCHMARK(BM_GetClues10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite3Shell10000(benchmark::State& state)
{
    Fixture& f = F();
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("sqlite3 shell not installed (scripts/setup)");
        return;
    }
    for (auto _ : state) {
        // A new shell per iteration: its start and the opening of the database are part of the
        // measured time.
        QProcess p;
        p.setStandardInputFile(f.scriptPath);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(shell, {f.dbPath});
        // Also false when the shell could not be started or runs longer than two minutes.
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLookups);
}
// The shell works in a child process, so wall time is needed: this process's own CPU time would
// miss it.
BENCHMARK(BM_Sqlite3Shell10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
