// The clue-database manager's long steps on 120,000 clues, each beside the
// sqlite3 shell doing the same SQL on the same data in the same run:
// - import: a comma-separated file of 120,000 clues into a new database
//   (the shell: the table, ".import" of the same file into it through a
//   staging table with the keys as upper(word), and the answer index);
// - clean-up: the default "Limpiar base de datos..." (duplicates, compact)
//   on a copy of the database with every tenth clue twice (the shell: the
//   same delete and VACUUM on another copy);
// - index change: every key written again under another letter map (the
//   shell: the same update with upper(word)).
// Counters: ours_ms, shell_ms and their ratio, per iteration.

#include "base/Random.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueMaintenance.h"
#include "clues/ClueTextFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <functional>

using namespace qlx;

namespace {

constexpr int kClues = 120000;

struct Fixture {
    QTemporaryDir dir;
    QString csv, single, twice, shell;

    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    Fixture()
    {
        shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        csv = Path(QStringLiteral("clues.csv"));
        TRandom r(120);
        const char* syllables[] = {"ba", "re", "mi", "so", "la", "ta", "ma", "ne", "ro", "du"};
        QByteArray text;
        for (int i = 0; i < kClues; ++i) {
            QString w, clue;
            const int n = 2 + int(r.Below(4));
            for (int k = 0; k < n; ++k)
                w += QString::fromLatin1(syllables[r.Below(10)]);
            for (int k = 0; k < 5; ++k)
                clue
                    += QString::fromLatin1(syllables[r.Below(10)]) + QString::fromLatin1(syllables[r.Below(10)]) + u' ';
            const QDate d = QDate(2015, 1, 1).addDays(int(r.Below(3000)));
            text += (w + u',' + clue.trimmed() + u',' + d.toString(Qt::ISODate)
                     + QStringLiteral(",Fuente %1\n").arg(i % 90))
                        .toUtf8();
        }
        QFile f(csv);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        single = Path(QStringLiteral("single.cluedatabase"));
        TClueImportOptions o;
        o.CodePage = 65001;
        ImportClueTextFile(csv, single, nullptr, o, nullptr);
        // The same with every tenth clue twice, for the clean-up.
        twice = Copy(single, QStringLiteral("twice.cluedatabase"));
        TClueDatabase db(twice, false);
        db.Con().Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation) select "
                                     "EQUIV,Word,Clue,Date,Citation from tblClues where id % 10 = 0"));
    }

    // Runs a script through the shell on a database file; its wall time.
    double Shell(const QString& db, const QString& script, benchmark::State& state) const
    {
        const QString file = Path(QStringLiteral("step.sql"));
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(script.toUtf8());
        out.close();
        return bench::WallMs([&] {
            QProcess p;
            p.setStandardInputFile(file);
            p.setStandardOutputFile(QProcess::nullDevice());
            p.start(shell, {db});
            if (!p.waitForFinished(300000) || p.exitCode() != 0)
                state.SkipWithError("sqlite3 failed");
        });
    }
    // Every step is timed beside the shell: without it the step is skipped.
    bool ShellMissing(benchmark::State& state) const
    {
        if (!shell.isEmpty())
            return false;
        state.SkipWithError("sqlite3 shell not installed (scripts/setup)");
        return true;
    }
    QString Copy(const QString& from, const QString& name) const
    {
        const QString to = Path(name);
        QFile::remove(to);
        QFile::copy(from, to);
        return to;
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

void Report(benchmark::State& state, double ours, double shell)
{
    state.counters["ours_ms"] = ours / double(state.iterations());
    state.counters["shell_ms"] = shell / double(state.iterations());
    state.counters["ratio"] = shell > 0 ? ours / shell : 0;
}

void BM_Import(benchmark::State& state)
{
    Fixture& f = F();
    if (f.ShellMissing(state))
        return;
    double ours = 0, shell = 0;
    for (auto _ : state) {
        const QString target = f.Path(QStringLiteral("import.cluedatabase"));
        QFile::remove(target);
        ours += bench::WallMs([&] {
            TClueImportOptions o;
            o.CodePage = 65001;
            ImportClueTextFile(f.csv, target, nullptr, o, nullptr);
        });
        const QString other = f.Path(QStringLiteral("shell.cluedatabase"));
        QFile::remove(other);
        shell += f.Shell(
            other,
            kCreateCluesTableSQL
                + QStringLiteral(";\nCREATE TABLE staging(Word,Clue,Date,Citation);\n"
                                 ".import --csv ")
                + f.csv
                + QStringLiteral(" staging\nBEGIN;\nINSERT INTO tblClues (EQUIV,Word,Clue,Date,Citation) select "
                                 "upper(Word),Word,Clue,Date,Citation from staging;\n")
                + kCreateCluesIndexSQL + QStringLiteral(";\nCOMMIT;\nDROP TABLE staging;\n"),
            state);
    }
    Report(state, ours, shell);
}
BENCHMARK(BM_Import)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One step on a copy of the database from, ours beside the shell's script
// on another copy.
void TimeStep(benchmark::State& state, const QString& from, const std::function<void(TClueDatabase&)>& ours,
              const QString& script)
{
    Fixture& f = F();
    if (f.ShellMissing(state))
        return;
    double oursMs = 0, shellMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString mine = f.Copy(from, QStringLiteral("step.cluedatabase"));
        const QString other = f.Copy(from, QStringLiteral("step-shell.cluedatabase"));
        state.ResumeTiming();
        oursMs += bench::WallMs([&] {
            TClueDatabase db(mine, false);
            ours(db);
        });
        shellMs += f.Shell(other, script, state);
    }
    Report(state, oursMs, shellMs);
}

void BM_CleanUp(benchmark::State& state)
{
    TimeStep(
        state, F().twice, [](TClueDatabase& db) { CleanupDatabase(db, TCleanupOptions{}); },
        QStringLiteral(
            "BEGIN;\ndelete from tblClues where id not in (select max(id) from tblClues group by EQUIV, clue, "
            "Word, citation, date);\nCOMMIT;\nVACUUM;\n"));
}
BENCHMARK(BM_CleanUp)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndexChange(benchmark::State& state)
{
    TimeStep(
        state, F().single, [](TClueDatabase& db) { db.SetMapping(eqNone, true, false); },
        QStringLiteral("BEGIN;\nupdate tblClues set EQUIV = upper(word);\nCOMMIT;\n"));
}
BENCHMARK(BM_IndexChange)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
