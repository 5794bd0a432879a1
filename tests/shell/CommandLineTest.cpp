// The program as scripts and a second start meet it: the real executable
// with hives, folders and a runtime folder of its own, without a display.

#include "platform/Registry.h"
#include "platform/X11Windows.h"
#include "shell/CommandServer.h"
#include "tests/grid/GridFakes.h"
#include "tests/shell/ShellFixture.h"

#include "TestSupport.h"
#include "UnderWindowManager.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <future>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TempDir();
        const QString runtime = QFileInfo(TestPath(QStringLiteral("app"))).absolutePath() + QStringLiteral("/runtime");
        if (!QFile::exists(runtime + QStringLiteral("/machine.reg")))
            GTEST_SKIP() << "no working installation in " << runtime.toStdString();
        // The machine key as the build lays it out; the user's own starts
        // here.
        ASSERT_TRUE(QFile::copy(runtime + QStringLiteral("/machine.reg"), root + QStringLiteral("/machine.reg")));
        QDir().mkpath(root + QStringLiteral("/run"));
        QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QLX_MACHINE_HIVE", root + "/machine.reg");
        env.insert("QLX_USER_HIVE", root + "/user.reg");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_RUNTIME_DIR", root + "/run");
        env.insert("HOME", root + "/home");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(root + "/home");
        puzzle = root + QStringLiteral("/mi puzzle.qlx");
        QFile f(puzzle);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TGrid g(3, 3);
        Paint(g, {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")});
        g.GetNewNumbers();
        g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino");
        g.GetSq(1, 3)->GetMakeClue(true)->TextClue = QStringLiteral("Arco");
        g.GetSq(1, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Coche");
        g.GetSq(3, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Remolcar");
        f.write(GridBytes(g));
    }
    void TearDown() override
    {
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished(qlx::test::kPatienceMs);
        }
    }

    // Runs a start to its end; its exit code (-1 when it hung).
    int Run(const QStringList& args, QByteArray* err = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TestPath(QStringLiteral("app")), args);
        const bool ended = p.waitForFinished(qlx::test::kPatienceMs);
        if (err)
            *err = p.readAllStandardError();
        if (!ended) {
            p.kill();
            p.waitForFinished(qlx::test::kPatienceMs);
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Starts the program that stays, and waits until it listens.
    bool StartRunning()
    {
        running.setProcessEnvironment(env);
        running.start(TestPath(QStringLiteral("app")), {});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qlx::test::kPatienceMs && running.state() != QProcess::NotRunning) {
            const QStringList sockets = QDir(root + "/run/quorlex").entryList({"qlx-*"}, QDir::System);
            for (const QString& s : sockets)
                if (!s.endsWith(".lock"))
                    return true;
            QThread::msleep(50);
        }
        return false;
    }

    // A saved export setting, written as "Exportar rompecabezas" saves it,
    // beside the settings file the first start laid out.
    void SaveExportSetting(const QString& name, const QByteArray& lines)
    {
        const QByteArray hive = qgetenv("QLX_USER_HIVE");
        qputenv("QLX_USER_HIVE", QFile::encodeName(root + "/user.reg"));
        QString settingsFile;
        {
            TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
            if (reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quorlex\\11")))
                settingsFile = reg.ReadString(QStringLiteral("Settings File"));
        }
        qputenv("QLX_USER_HIVE", hive);
        ASSERT_FALSE(settingsFile.isEmpty());
        const QString exports = QFileInfo(settingsFile).absolutePath() + QStringLiteral("/Exports/");
        QDir().mkpath(exports);
        QFile f(exports + name + QStringLiteral(".exp"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
    }
    // The saved export settings "Across" (a .puz).
    void SaveAcrossSetting()
    {
        SaveExportSetting(QStringLiteral("Across"), "format=Across Lite (puz)\nfilter=Across Lite|*.puz\nSolución=1\n");
    }

    // The server name the program's starts meet under this test's settings.
    QString ServerName() const
    {
        const QByteArray hive = qgetenv("QLX_USER_HIVE"), runtime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("QLX_USER_HIVE", QFile::encodeName(root + "/user.reg"));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root + "/run"));
        const QString name = CommandServerName();
        qputenv("QLX_USER_HIVE", hive);
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime);
        return name;
    }

    QString root, puzzle;
    QProcessEnvironment env;
    QProcess running;
};

} // namespace

TEST_F(CommandLineTest, ASecondStartHandsItsFileToTheRunningProgram)
{
    ASSERT_TRUE(StartRunning()) << running.readAllStandardError().toStdString();
    EXPECT_EQ(Run({puzzle}), 0);
    QByteArray err;
    EXPECT_EQ(Run({root + "/no existe.qlx"}, &err), 1);
    EXPECT_EQ(Run({"-E", "[CLOSE()]", "[QUIT()]"}), 0);
    ASSERT_TRUE(running.waitForFinished(qlx::test::kPatienceMs));
    EXPECT_EQ(running.exitCode(), 0);
    const QByteArray said = running.readAllStandardError();
    EXPECT_TRUE(said.contains("No se pudo abrir " + QFile::encodeName(root) + "/no existe.qlx")) << said.constData();
    // The socket went with the program: a new start finds nobody.
    EXPECT_TRUE(QDir(root + "/run/quorlex")
                    .entryList({"qlx-*"}, QDir::System)
                    .filter(QRegularExpression("^qlx-[0-9a-f]+$"))
                    .isEmpty());
}

TEST_F(CommandLineTest, AScriptExportsAndEndsWithItsResult)
{
    // The first start lays out the user's folders; the saved export
    // settings go beside the settings file.
    ASSERT_EQ(Run({"-E", "[QUIT()]"}), 0);
    qputenv("QLX_USER_HIVE", QFile::encodeName(root + "/user.reg"));
    QString settingsFile;
    {
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quorlex\\11")));
        settingsFile = reg.ReadString(QStringLiteral("Settings File"));
    }
    ASSERT_FALSE(settingsFile.isEmpty());
    const QString exports = QFileInfo(settingsFile).absolutePath() + QStringLiteral("/Exports/");
    QDir().mkpath(exports);
    auto setting = [&](const QString& name, const QByteArray& lines) {
        QFile f(exports + name + ".exp");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
    };
    setting("Pistas PDF", "format=PDF\nfilter=PDF|*.pdf\nPuzzle=1\nPistas=1\n");
    setting("Across", "format=Across Lite (puz)\nfilter=Across Lite|*.puz\nSolución=1\n");
    const QString pdf = root + "/out.pdf";
    const QString puz = root + "/out.puz";
    QByteArray err;
    EXPECT_EQ(Run({"-E",
                   QStringLiteral("[OPEN(\"%1\")][EXPORT(\"Pistas PDF\",\"%2\")][EXPORT(\"Across\", \"%3\")][QUIT()]")
                       .arg(puzzle, pdf, puz)},
                  &err),
              0)
        << err.constData();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* clue : {"Felino", "Arco", "Coche", "Remolcar"})
        EXPECT_TRUE(text.contains(QLatin1String(clue))) << clue << "\n" << text.toStdString();
    EXPECT_TRUE(QFileInfo(puz).size() > 0);
    // The .puz opens again as a puzzle with its letters.
    EXPECT_EQ(Run({"-E", QStringLiteral("[OPEN(\"%1\")][QUIT()]").arg(puz)}, &err), 0) << err.constData();

    // A file that will not open ends the script with 1, without waiting.
    EXPECT_EQ(Run({"-E", QStringLiteral("[OPEN(\"%1/nada.qlx\")][QUIT()]").arg(root)}, &err), 1);
    EXPECT_TRUE(err.contains("No se pudo abrir")) << err.constData();
    // A folder is named as it was given, and as a folder.
    EXPECT_EQ(Run({"-E", QStringLiteral("[OPEN(\"%1\")][QUIT()]").arg(root)}, &err), 1);
    EXPECT_TRUE(QString::fromLocal8Bit(err).contains(
        QStringLiteral("No se pudo abrir «%1»: Es una carpeta.").arg(QDir::toNativeSeparators(root))))
        << err.constData();
    EXPECT_FALSE(err.contains(QFile::encodeName(root) + ".qlx")) << err.constData();
}

// The README's example script, as it stands there, once its export setting
// "PDF" is saved as the README says: it writes the puzzle and its clues as
// PDF and ends with 0. Its files are this test's own.
TEST_F(CommandLineTest, TheReadmesExampleScriptRuns)
{
    QFile readme(TestPath(QStringLiteral("data")) + QStringLiteral("/../../README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QRegularExpression example(QStringLiteral("^ {4}QT_QPA_PLATFORM=offscreen qlx -E '([^']+)'$"),
                                     QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = example.match(QString::fromUtf8(readme.readAll()));
    ASSERT_TRUE(m.hasMatch()) << "the README shows no example script";
    QString macro = m.captured(1);
    ASSERT_TRUE(macro.contains(QLatin1String("\"/tmp/a.qlx\"")) && macro.contains(QLatin1String("\"/tmp/a.pdf\"")))
        << macro.toStdString();
    const QString pdf = root + QStringLiteral("/a.pdf");
    macro.replace(QStringLiteral("/tmp/a.qlx"), puzzle).replace(QStringLiteral("/tmp/a.pdf"), pdf);

    // A fresh installation has no setting of that name, and says so.
    QByteArray err;
    EXPECT_EQ(Run({"-E", macro}, &err), 1);
    EXPECT_TRUE(err.contains("PDF")) << err.constData();
    EXPECT_FALSE(QFile::exists(pdf));

    // Saved as "Exportar rompecabezas" saves the choices of "PDF" with the
    // puzzle and its clues.
    SaveExportSetting(QStringLiteral("PDF"), "format=PDF\nfilter=PDF|*.pdf\nPuzzle=1\nPistas=1\n");

    EXPECT_EQ(Run({"-E", macro}, &err), 0) << err.constData();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* clue : {"Felino", "Arco", "Coche", "Remolcar"})
        EXPECT_TRUE(text.contains(QLatin1String(clue))) << clue << "\n" << text.toStdString();
}

// Macros sent to a running program, each with its exit code and what the
// error output says: failures name their step, commands that did nothing
// say so, in Spanish.
TEST_F(CommandLineTest, MalformedAndFailingMacrosSayWhatHappenedAndEndAsTheyShould)
{
    ASSERT_EQ(Run({"-E", "[QUIT()]"}), 0);
    SaveAcrossSetting();
    ASSERT_TRUE(StartRunning()) << running.readAllStandardError().toStdString();
    const QString p = puzzle;
    const QString out = root + "/out";
    QDir().mkpath(out);
    struct Case {
        QString macro;
        int code;
        QStringList said; // each in the error output
        QString made; // a file the macro wrote
    };
    const QString big = QStringLiteral("[OPEN(\"%1\")][EXPORT(\"Across\",\"%2/grande.puz\")][CLOSE()]\n").arg(p, out)
        + QString(80 * 1024, QLatin1Char(' ')).replace(QStringLiteral("  "), QStringLiteral(" \n"));
    const Case cases[] = {
        // The untitled puzzle of the start goes; then nothing is open.
        {"[CLOSE()][EXPORT(\"Across\",\"" + out + "/nada.puz\")]",
         0,
         {"«[EXPORT(\"Across\",\"", "necesita un crucigrama abierto y no hay ninguno: no se hizo nada."},
         ""},
        {QStringLiteral("[OPEN(\"%1\")][CLOSE()]").arg(p), 0, {}, ""},
        {QStringLiteral("[OPEN(\"%1\")][CLOSE()").arg(p),
         1,
         {"La macro se detuvo en la línea 1: al comando «[CLOSE()» le falta el «]» de cierre."},
         ""},
        {QStringLiteral("[OPEN(\"%1/nada.qlx\")]").arg(root),
         1,
         {QStringLiteral("La macro se detuvo en «[OPEN("),
          QStringLiteral("(línea 1): No se pudo abrir %1/nada.qlx").arg(root)},
         ""},
        {QStringLiteral("[CLOSE()]\n[OPEN(\"%1\")]\n[EXPORT(\"NoSuch\",\"%2/x.pdf\")]\n[CLOSE()]").arg(p, out),
         1,
         {"(línea 3): No existe la configuración de exportación guardada «NoSuch»."},
         ""},
        {QStringLiteral("[CLOSE()][OPEN(\"%1\")][EXPORTGROUP(\"NoGroup\",\"%2/x.pdf\")][CLOSE()]").arg(p, out),
         1,
         {"No existe el grupo de exportación guardado «NoGroup»."},
         ""},
        {QStringLiteral("[CLOSE()][OPEN(\"%1\")][EXPORT(2x)]").arg(p),
         1,
         {"La macro se detuvo en la línea 1: '2x' no es un valor entero válido."},
         ""},
        {QStringLiteral("[CLOSE()][OPEN(\"%1\")][FOO()][EXPORT(\"Across)][CLOSE()] resto").arg(p),
         0,
         {"«[FOO()]» no es un comando conocido: no se hizo nada.",
          "«[EXPORT(\"Across)]» no indica el archivo de destino: no se hizo nada.",
          "«resto» no es un comando entre corchetes: se pasó por alto."},
         ""},
        // Several lines in one argument, with line feeds or CR LF.
        {QStringLiteral("[OPEN(\"%1\")]\n[EXPORT(\"Across\",\"%2/lf.puz\")]\n[CLOSE()]").arg(p, out),
         0,
         {},
         out + "/lf.puz"},
        {QStringLiteral("[OPEN(\"%1\")]\r\n[EXPORT(\"Across\",\"%2/crlf.puz\")]\r\n[CLOSE()]\r\n").arg(p, out),
         0,
         {},
         out + "/crlf.puz"},
        {QStringLiteral("[OPEN(\"%1\")]\r[EXPORT(\"Across\",\"%2/cr.puz\")]\r[CLOSE()]\r").arg(p, out),
         0,
         {},
         out + "/cr.puz"},
        // Past the old 64 KiB.
        {big, 0, {}, out + "/grande.puz"},
        // A dialog the program cannot show without a screen: the sender
        // hears that it was taken as cancelled.
        {QStringLiteral("[OPEN(\"%1\")][PRINT()][CLOSE()]").arg(p),
         1,
         {"Imprimir: no hay pantalla para mostrar el diálogo; se da por cancelado.",
          "La macro se detuvo en «[PRINT()]» (línea 1): no se imprimió."},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.macro.left(120).toStdString());
        QByteArray err;
        EXPECT_EQ(Run({"-E", c.macro}, &err), c.code) << err.constData();
        const QString said = QString::fromLocal8Bit(err);
        for (const QString& part : c.said)
            EXPECT_TRUE(said.contains(part)) << said.toStdString() << "\nlacks: " << part.toStdString();
        if (c.said.isEmpty()) {
            EXPECT_TRUE(said.trimmed().isEmpty()) << said.toStdString();
        }
        EXPECT_FALSE(said.contains(QStringLiteral("Cannot"))) << said.toStdString();
        if (!c.made.isEmpty()) {
            EXPECT_GT(QFileInfo(c.made).size(), 0) << c.made.toStdString();
        }
    }
    // "-E" alone brings the running program forward; no second one starts.
    QByteArray err;
    EXPECT_EQ(Run({"-E"}, &err), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(err).contains(
        QStringLiteral("No se indicó ninguna macro: Quorlex ya está abierto y no hizo nada.")))
        << err.constData();
    // The line that ends the program still tells what did nothing.
    EXPECT_EQ(Run({"-E", "[FOO()][QUIT()]"}, &err), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(err).contains(QStringLiteral("«[FOO()]» no es un comando conocido")))
        << err.constData();
    ASSERT_TRUE(running.waitForFinished(qlx::test::kPatienceMs));
}

// A start of its own runs every line of its argument, says what a command
// cut short is, and a dialog it cannot show without a display ends as
// cancelled instead of waiting for ever.
TEST_F(CommandLineTest, AStartOfItsOwnRunsEveryLineAndNeverWaitsForADialog)
{
    const QString out = root + "/out";
    QDir().mkpath(out);
    ASSERT_EQ(Run({"-E", "[QUIT()]"}), 0);
    SaveAcrossSetting();
    const struct {
        QString macro;
        int code;
        QString said;
        QString made;
    } cases[] = {
        {QStringLiteral("[OPEN(\"%1\")]\n[EXPORT(\"Across\",\"%2/uno.puz\")]\n[QUIT()]").arg(puzzle, out), 0, "",
         out + "/uno.puz"},
        {QStringLiteral("[OPEN(\"%1\")]\r\n[EXPORT(\"Across\",\"%2/dos.puz\")]\r\n[QUIT()]").arg(puzzle, out), 0, "",
         out + "/dos.puz"},
        {QStringLiteral("[OPEN(\"%1\")][QUIT(").arg(puzzle), 1,
         QStringLiteral("La macro se detuvo en la línea 1: al comando «[QUIT(» le falta el «]» de cierre."), ""},
        // A lone CR ends a line too: the export and the end both run.
        {QStringLiteral("[OPEN(\"%1\")]\r[EXPORT(\"Across\",\"%2/tres.puz\")]\r[QUIT()]").arg(puzzle, out), 0, "",
         out + "/tres.puz"},
        // A print cancelled for want of a screen is a print cancelled.
        {QStringLiteral("[OPEN(\"%1\")][PRINT()][QUIT()]").arg(puzzle), 1,
         QStringLiteral("no hay pantalla para mostrar el diálogo; se da por cancelado."), ""},
        {QStringLiteral("[OPEN(\"%1\")][EXPORT(\"Across)][QUIT()]").arg(puzzle), 0,
         QStringLiteral("«[EXPORT(\"Across)]» no indica el archivo de destino: no se hizo nada."), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro.toStdString());
        QByteArray err;
        EXPECT_EQ(Run({"-E", c.macro}, &err), c.code) << err.constData();
        EXPECT_TRUE(QString::fromLocal8Bit(err).contains(c.said)) << err.constData();
        if (!c.made.isEmpty()) {
            EXPECT_GT(QFileInfo(c.made).size(), 0) << c.made.toStdString();
        }
    }
}

// While the running program is inside a request (a dialog it opened), other
// starts are answered at once: "busy", not after half a minute.
TEST_F(CommandLineTest, WhileTheRunningProgramShowsADialogOtherStartsHearAtOnce)
{
    const QString name = ServerName();
    ASSERT_FALSE(name.isEmpty());
    // Other starts while the dialog is open: a plain start with a file and
    // another script, each from a thread of its own while the dialog's
    // event loop serves.
    struct TOutcome {
        int code = -2;
        qint64 ms = 0;
        QString said;
    };
    std::vector<TOutcome> outcomes;
    const auto othersStart = [&] {
        for (const QStringList& args : {QStringList{puzzle}, QStringList{"-E", "[CLOSE()]"}}) {
            QElapsedTimer clock;
            clock.start();
            QByteArray err;
            auto ran = std::async(std::launch::async, [&] { return Run(args, &err); });
            while (ran.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready
                   && clock.elapsed() < qlx::test::kPatienceMs)
                QCoreApplication::processEvents();
            TOutcome o;
            o.code = ran.get();
            o.ms = clock.elapsed();
            o.said = QString::fromLocal8Bit(err);
            outcomes.push_back(o);
        }
    };
    bool inDialog = false;
    int requests = 0;
    TCommandServer server(TCommandServer::TRun([&](const TCommandRequest&, QStringList& told) {
        ++requests;
        if (inDialog) {
            told << ProgramBusyText();
            return TMacroResult::Busy;
        }
        // The first request opens a dialog that stays while the others
        // start.
        inDialog = true;
        QEventLoop dialog;
        QTimer::singleShot(0, &dialog, [&] {
            othersStart();
            dialog.quit();
        });
        dialog.exec();
        inDialog = false;
        return TMacroResult::Ran;
    }));
    ASSERT_TRUE(server.Listen(name));
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(TestPath(QStringLiteral("app")), {"-E", "[PRINT()]"});
    QElapsedTimer t;
    t.start();
    while (first.state() != QProcess::NotRunning && t.elapsed() < qlx::test::kPatienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().constData();
    EXPECT_EQ(requests, 3);
    ASSERT_EQ(outcomes.size(), 2u);
    for (const TOutcome& o : outcomes) {
        EXPECT_EQ(o.code, 1) << o.said.toStdString();
        EXPECT_LT(o.ms, 15000) << "it waited for the other start's dialog";
        EXPECT_TRUE(o.said.contains(ProgramBusyText())) << o.said.toStdString();
    }
}

// Without any screen a script still runs; a start that would only show
// windows says why it cannot, instead of the toolkit's abort, and a start
// for a running program hands its files over.
TEST_F(CommandLineTest, WithoutAScreenScriptsRunAndWindowedStartsSayWhy)
{
    ASSERT_EQ(Run({"-E", "[QUIT()]"}), 0);
    SaveAcrossSetting();
    const QProcessEnvironment withScreen = env;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    const QString made = root + "/sin pantalla.puz";
    const QString noScreen = QStringLiteral("No hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY están definidas)");
    const struct {
        QStringList args;
        int code;
        QString said;
    } cases[] = {
        {{"-E", QStringLiteral("[OPEN(\"%1\")][EXPORT(\"Across\",\"%2\")][QUIT()]").arg(puzzle, made)}, 0, ""},
        {{}, 1, noScreen},
        {{puzzle}, 1, noScreen},
        {{"-E"}, 1, noScreen},
        {{"--ayuda"}, 1, noScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        QByteArray err;
        EXPECT_EQ(Run(c.args, &err), c.code) << err.constData();
        EXPECT_TRUE(QString::fromLocal8Bit(err).contains(c.said)) << err.constData();
        EXPECT_FALSE(err.contains("qt.qpa")) << err.constData();
    }
    EXPECT_GT(QFileInfo(made).size(), 0);
    // A program runs (on its screen): the start without one hands over.
    const QProcessEnvironment without = env;
    env = withScreen;
    ASSERT_TRUE(StartRunning()) << running.readAllStandardError().toStdString();
    env = without;
    QByteArray err;
    EXPECT_EQ(Run({puzzle}, &err), 0) << err.constData();
    EXPECT_EQ(Run({"-E", "[QUIT()]"}, &err), 0) << err.constData();
    ASSERT_TRUE(running.waitForFinished(qlx::test::kPatienceMs));
}

namespace {

// Waits until the window on top of the screen (of other processes than
// this test's, as the window manager stacks them) has a title that
// matches: what the user sees in front.
bool OnTop(const QProcess& p, const QString& pattern, QString* seen = nullptr)
{
    const QRegularExpression title(pattern);
    const std::unique_ptr<TX11Windows> x = TX11Windows::Open();
    if (!x)
        return false;
    QElapsedTimer t;
    t.start();
    QString top;
    while (t.elapsed() < qlx::test::kPatienceMs && p.state() != QProcess::NotRunning) {
        top.clear();
        QString last;
        for (const TX11Windows::TWindowId w : x->TopLevels())
            if (x->IsVisible(w)) {
                last = x->Title(w);
                top += last + u'|';
            }
        if (title.match(last).hasMatch())
            return true;
        QThread::msleep(50);
    }
    if (seen)
        *seen = top;
    return false;
}

void Keys(const QStringList& args)
{
    QProcess x;
    x.start(QStringLiteral("xdotool"), args);
    x.waitForFinished(qlx::test::kPatienceMs);
}

void EndProcess(QProcess& p)
{
    p.kill();
    p.waitForFinished(qlx::test::kPatienceMs);
}

} // namespace

// A file that cannot be opened says why in a box the user sees, under a
// real window manager, whichever road it came by (the child test below).
TEST(CommandLineWalk, OpenFailureBoxesShowUnderAWindowManager)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() && qEnvironmentVariableIsEmpty("CI"))
        GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    QLX_RUN_UNDER_WINDOW_MANAGER(QStringLiteral("CommandLineTest.ChildOpenFailureBoxesShow"),
                                 QStringLiteral("1024x768"), QStringLiteral("QLX_OPEN_FAILURE_WALK"));
}

TEST_F(CommandLineTest, ChildOpenFailureBoxesShow)
{
    if (qEnvironmentVariableIsEmpty("QLX_OPEN_FAILURE_WALK"))
        GTEST_SKIP() << "run as the child of CommandLineWalk.OpenFailureBoxesShowUnderAWindowManager";
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A file that calls itself a .puz and is none; a bad iPuz; a damaged
    // puzzle of ours; a file that is not there.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(root + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString bad = write(QStringLiteral("roto.puz"), QByteArray(200, 'x'));
    const QString badIPuz = write(QStringLiteral("roto.ipuz"), QByteArray("{\"kind\": "));
    const QString badQlx = write(QStringLiteral("roto.qlx"), QByteArray(300, '\x01'));
    const QString missing = root + QStringLiteral("/no existe.qlx");
    const QString caption = QStringLiteral("^(Archivo abierto|Abrir rompecabezas|Error|Error al abrir)$");
    const QString puzzleShown = QStringLiteral("mi puzzle");
    QString seen;

    // The command line, as a file manager's double-click gives it.
    for (const QString& file : {bad, badIPuz, badQlx, missing}) {
        SCOPED_TRACE(file.toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TestPath(QStringLiteral("app")), {file});
        EXPECT_TRUE(OnTop(p, caption, &seen)) << seen.toStdString();
        EndProcess(p);
    }
    // A second start hands the file to the program already running, while
    // another program (the file manager) is in front.
    {
        SCOPED_TRACE("second start");
        running.setProcessEnvironment(env);
        running.start(TestPath(QStringLiteral("app")), {puzzle});
        ASSERT_TRUE(OnTop(running, puzzleShown, &seen)) << seen.toStdString();
        QProcess other;
        other.start(QStringLiteral("display"),
                    {QStringLiteral("-title"), QStringLiteral("Otro programa"), QStringLiteral("-size"),
                     QStringLiteral("1000x740"), QStringLiteral("xc:white")});
        ASSERT_TRUE(OnTop(other, QStringLiteral("^Otro programa$"), &seen)) << seen.toStdString();
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(TestPath(QStringLiteral("app")), {bad});
        EXPECT_TRUE(OnTop(running, caption, &seen)) << seen.toStdString();
        EndProcess(second);
        EndProcess(other);
        EndProcess(running);
    }
    // "Abrir" of the running program.
    {
        SCOPED_TRACE("Abrir");
        running.setProcessEnvironment(env);
        running.start(TestPath(QStringLiteral("app")), {puzzle});
        ASSERT_TRUE(OnTop(running, puzzleShown, &seen)) << seen.toStdString();
        Keys({QStringLiteral("key"), QStringLiteral("ctrl+o")});
        ASSERT_TRUE(OnTop(running, QStringLiteral("^Abrir"), &seen)) << seen.toStdString();
        Keys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), bad});
        Keys({QStringLiteral("key"), QStringLiteral("Return")});
        EXPECT_TRUE(OnTop(running, caption, &seen)) << seen.toStdString();
        EndProcess(running);
    }
}
