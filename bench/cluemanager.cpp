// The manager window's views of a clue database of 100,000 clues: for each
// of five views (an answer pattern; "Contiene" on Pista sorted descending;
// Fecha "Mayor o igual"; "Entradas múltiples" on Cita; the full view) the
// count and every row read through the window's table model, against the
// sqlite3 shell running the same statements (values written in) in the same
// run. Each measure repeats the view five times; the counter "ratio" is the
// model's time over the shell's (target: at most 1.5), "cpu_ratio" the same
// for processor time (this thread's against the shell process's), which a
// loaded machine disturbs less. BM_Refresh (below) times what the window
// does on a filter: the count and the first page of rows.

#include "base/Random.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueFilter.h"
#include "clues/ClueTableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <ctime>

using namespace qlx;

namespace {

constexpr int kClues = 100000;
constexpr int kRepeats = 5;

struct TView {
    const char* name;
    TClueFilterInput input;
};

std::vector<TView> Views()
{
    std::vector<TView> v(5);
    v[0].name = "pattern";
    v[0].input.WordPattern = QStringLiteral("b?r*");
    v[1].name = "contains_clue_desc";
    v[1].input.Column = QStringLiteral("Clue");
    v[1].input.Type = dfContains;
    v[1].input.Value = QStringLiteral("ma");
    v[1].input.SortColumn = QStringLiteral("Clue");
    v[1].input.SortDescending = true;
    v[2].name = "date_from";
    v[2].input.Column = QStringLiteral("Date");
    v[2].input.Type = dfGreaterThan;
    v[2].input.Value = QStringLiteral("2022-06-01");
    v[3].name = "multiple_citation";
    v[3].input.Column = QStringLiteral("Citation");
    v[3].input.Type = dfDuplicated;
    v[4].name = "full";
    return v;
}

// A statement with its values written in as literals, for the shell.
QString Inline(QString sql, const QVariantList& values)
{
    for (const QVariant& v : values) {
        const qsizetype at = sql.indexOf(u'?');
        QString lit = v.toString();
        lit.replace(QStringLiteral("'"), QStringLiteral("''"));
        sql.replace(at, 1, u'\'' + lit + u'\'');
    }
    return sql;
}

struct Fixture {
    QTemporaryDir dir;
    QString dbPath;
    std::unique_ptr<TClueDatabase> db;

    Fixture()
    {
        dbPath = QDir(dir.path()).filePath(QStringLiteral("manager.cluedatabase"));
        db = std::make_unique<TClueDatabase>(dbPath, true);
        TRandom r(777);
        const char* syllables[] = {"ba", "re", "mi", "so", "la", "ta", "ma", "ne", "ro", "du"};
        TSqliteDb& c = db->Con();
        TSqliteTransaction tr(c);
        TSqliteStmt ins
            = c.Prepare(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation) values (?,?,?,?,?)"));
        for (int i = 0; i < kClues; ++i) {
            QString w;
            const int n = 2 + int(r.Below(4));
            for (int k = 0; k < n; ++k)
                w += QString::fromLatin1(syllables[r.Below(10)]);
            QString clue;
            for (int k = 0; k < 4; ++k)
                clue
                    += QString::fromLatin1(syllables[r.Below(10)]) + QString::fromLatin1(syllables[r.Below(10)]) + u' ';
            ins.Reset();
            ins.Bind(1, db->IndexKeyStr(w)).Bind(2, w).Bind(3, clue.trimmed());
            ins.BindDate(4, r.Below(3) ? QDate(2018, 1, 1).addDays(int(r.Below(2500))) : QDate());
            ins.Bind(5, r.Below(2) ? QStringLiteral("Fuente %1").arg(r.Below(50)) : QString());
            ins.Exec();
        }
        tr.Commit();
    }
};

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Processor time of the child processes that ended so far.
double ChildrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

Fixture& F()
{
    static Fixture f;
    return f;
}

void BM_View(benchmark::State& state)
{
    Fixture& f = F();
    const TView view = Views()[size_t(state.range(0))];
    state.SetLabel(view.name);
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("sqlite3 shell not installed (scripts/setup)");
        return;
    }
    const TClueFilterQuery q = BuildClueFilter(*f.db, view.input);
    const QString script = QDir(f.dir.path()).filePath(QStringLiteral("%1.sql").arg(QLatin1String(view.name)));
    {
        QByteArray text;
        for (int i = 0; i < kRepeats; ++i)
            text += (Inline(q.CountSQL(), q.Values) + QStringLiteral(";\n") + Inline(q.SelectSQL(), q.Values)
                     + QStringLiteral(";\n"))
                        .toUtf8();
        QFile out(script);
        out.open(QIODevice::WriteOnly);
        out.write(text);
    }
    TClueTableModel model;
    model.SetDatabase(f.db.get());
    double modelMs = 0, shellMs = 0, modelCpu = 0, shellCpu = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const double cpu0 = ThreadCpuMs();
        for (int i = 0; i < kRepeats; ++i) {
            const int64_t n = f.db->Con().ScalarInt(q.CountSQL(), q.Values);
            model.SetQuery(q.SelectSQL(), q.Values);
            model.FetchAll();
            if (model.rowCount() != n)
                state.SkipWithError("count and rows differ");
            rows = n;
        }
        modelMs += t.nsecsElapsed() / 1e6;
        modelCpu += ThreadCpuMs() - cpu0;
        const double child0 = ChildrenCpuMs();
        t.restart();
        QProcess p;
        p.setStandardInputFile(script);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(shell, {f.dbPath});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            state.SkipWithError("sqlite3 failed");
            break;
        }
        shellMs += t.nsecsElapsed() / 1e6;
        shellCpu += ChildrenCpuMs() - child0;
    }
    state.counters["rows"] = double(rows);
    state.counters["model_ms"] = modelMs / double(state.iterations());
    state.counters["shell_ms"] = shellMs / double(state.iterations());
    state.counters["ratio"] = shellMs > 0 ? modelMs / shellMs : 0;
    state.counters["cpu_ratio"] = shellCpu > 0 ? modelCpu / shellCpu : 0;
}
BENCHMARK(BM_View)->DenseRange(0, 4)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The refresh the window does on a filter of the same views (and a
// regular expression, a whole word no clue holds): the count, then the
// first page of rows, read the way the count picks. Counters: count_ms,
// page_ms (the page as read), other_ms (the page read the other way) and
// refresh_ms (count and page), per run. Arg 1 sets the connection's memory
// map or page cache apart from ours (0: as opened, 1: no memory map,
// 2: a 64 MB page cache), to see what each brings.
std::vector<TView> RefreshViews()
{
    std::vector<TView> v = Views();
    v.pop_back(); // the full view has no count to pick by
    v.resize(v.size() + 2);
    v[4].name = "regex_clue";
    v[4].input.Column = QStringLiteral("Clue");
    v[4].input.Type = dfRegEx;
    v[4].input.Value = QStringLiteral("^[a-m].*a");
    v[5].name = "word_none";
    v[5].input.Column = QStringLiteral("Clue");
    v[5].input.Type = dfContainsWord;
    v[5].input.Value = QStringLiteral("ma");
    return v;
}

void BM_Refresh(benchmark::State& state)
{
    Fixture& f = F();
    const TView view = RefreshViews()[size_t(state.range(0))];
    const char* settings[] = {"", "PRAGMA mmap_size=0", "PRAGMA cache_size=-65536"};
    const char* setting = settings[state.range(1)];
    state.SetLabel(QStringLiteral("%1 %2").arg(QLatin1String(view.name), QLatin1String(setting)).toStdString());
    // A connection of its own, as a view's thread has after a step of
    // another thread rewrote the file.
    TClueDatabase db(f.dbPath, false);
    TSqliteDb& con = db.Con();
    if (*setting)
        con.ScalarText(QString::fromLatin1(setting));
    const TClueFilterQuery q = BuildClueFilter(db, view.input);
    TRegMatches matches;
    if (!q.RegExPattern.isEmpty())
        matches.SetPattern(con, q.RegExPattern);
    TClueTableModel model;
    model.SetDatabase(&db);
    double countMs = 0, pageMs = 0, otherMs = 0;
    int64_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows = con.ScalarInt(q.CountSQL(), q.Values);
        countMs += t.nsecsElapsed() / 1e6;
        const bool few = rows <= kFewClueRows;
        t.restart();
        model.SetQuery(q.SelectSQL(few), q.Values);
        pageMs += t.nsecsElapsed() / 1e6;
        model.Close();
        model.SetDatabase(&db);
        t.restart();
        model.SetQuery(q.SelectSQL(!few), q.Values);
        otherMs += t.nsecsElapsed() / 1e6;
        model.Close();
        model.SetDatabase(&db);
    }
    const double n = double(state.iterations());
    state.counters["rows"] = double(rows);
    state.counters["count_ms"] = countMs / n;
    state.counters["page_ms"] = pageMs / n;
    state.counters["other_ms"] = otherMs / n;
    state.counters["refresh_ms"] = (countMs + pageMs) / n;
}
BENCHMARK(BM_Refresh)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1, 2}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
