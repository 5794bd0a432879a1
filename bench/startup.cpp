// Start-up costs: reading every main-window setting from the product key, and
// the windowed start from the entry to the shown main window (offscreen, no
// splash minimum).

#include "shell/Main.h"
#include "settings/MainSettings.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

const QString kKey = QStringLiteral("\\Software\\Quorlex\\11");
// Empty until main hands it to the benchmark runner, so it is read inside functions and not at
// static initialisation.
QString g_root;

// Both benchmarks call this ahead of their timed loop, so writing the keys and folders stays out
// of the figures.
void MakeInstalledUser()
{
    qlx::TRegistry reg(qlx::HKEY_CURRENT_USER);
    reg.OpenKey(kKey, true);
    const QString lists = g_root + QStringLiteral("/lists");
    // mkpath also creates the missing parents, so this one call makes the lists folder too.
    QDir().mkpath(lists + QStringLiteral("/Themes"));
    reg.WriteString(QStringLiteral("List Dir"), lists + QLatin1Char('/'));
    reg.WriteString(QStringLiteral("Settings File"), g_root + QStringLiteral("/data/settings.bin"));
    reg.WriteString(QStringLiteral("Template Dir"), g_root + QStringLiteral("/templates"));
    reg.WriteString(QStringLiteral("Puzzle Dir"), g_root);
    reg.WriteInteger(QStringLiteral("Use Count"), 5);
}

void BM_ReadAllSettings(benchmark::State& state)
{
    MakeInstalledUser();
    qlx::TRegistry reg(qlx::HKEY_CURRENT_USER);
    reg.OpenKey(kKey, false);
    qlx::TSettingsEnv env;
    env.exeDir = g_root;
    qlx::TMainSettings first;
    qlx::ReadMainSettings(reg, env, first); // writes the defaults once
    for (auto _ : state) {
        // A fresh object each pass, so no pass starts from values an earlier one read.
        qlx::TMainSettings s;
        qlx::ReadMainSettings(reg, env, s);
        benchmark::DoNotOptimize(s.DefX);
    }
}
BENCHMARK(BM_ReadAllSettings)->Unit(benchmark::kMicrosecond);

// Reports the default template as opened without opening anything, which keeps template loading
// out of the start-up time.
class QuietPorts : public qlx::IStartupPorts {
public:
    qlx::TOpenResult OpenDefTemplate(qlx::TMain&) override { return qlx::TOpenResult::Opened; }
};

void BM_StartToMainWindowShown(benchmark::State& state)
{
    MakeInstalledUser();
    QuietPorts ports;
    const QString cwd = QDir::currentPath();
    for (auto _ : state) {
        qlx::TStartup startup(ports, {}, qlx::TStartupOptions{g_root, 0});
        // A true result from Begin means there is no main window to wait for, so the run is marked
        // as failed and left before Main() is used.
        if (startup.Begin()) {
            state.SkipWithError("not installed");
            break;
        }
        // The start finishes through queued events, so they are pumped here until the window
        // reports itself started; this wait is part of the measured time.
        while (!startup.Main()->Started())
            QCoreApplication::processEvents();
        // The clock stands still during End, so closing down is not counted as starting.
        state.PauseTiming();
        startup.End(0);
        state.ResumeTiming();
    }
    // Puts back the working directory saved before the loop, whatever the starts did to it.
    QDir::setCurrent(cwd);
}
BENCHMARK(BM_StartToMainWindowShown)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarksInTempHome<QApplication>(argc, argv, g_root);
}
