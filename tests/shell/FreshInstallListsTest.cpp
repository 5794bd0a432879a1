// A fresh installation by either road of the README (the setup program
// installing into a home of its own, and the working installation the build
// lays out) names lists that exist wherever a list is used: the spelling
// check, the anagrams, the fill dialog and find word open without an error
// and offer the list of the program's language.

#include "ModalAnswers.h"
#include "ShellFixture.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "base/Language.h"
#include "fill/ui/AutoFillDi.h"
#include "fill/ui/StatDi.h"
#include "shell/CWWin.h"
#include "wordlists/ui/AnagDi.h"
#include "wordlists/ui/WordFindDi.h"

#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QToolButton>

#include <functional>
#include <optional>

using namespace qlx;
using namespace qlx::test;

namespace {

// Runs a program to its end in the environment env; false when it did not
// end well.
bool RunToEnd(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    return p.waitForFinished(kPatienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString SourceDir()
{
    return TestPath(QStringLiteral("data")) + QStringLiteral("/../..");
}

// The setup program of the build's setup folder, installing silently for
// this user into a home below root; answers the program folder.
QString InstalledBySetup(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = root + QStringLiteral("/home");
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), root + QStringLiteral("/usr/share"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), root + QStringLiteral("/etc/xdg"));
    env.insert(QStringLiteral("sfxcmd"), QStringLiteral("-s1"));
    // The setup refuses while any main program of this user runs, and other
    // tests start some: alone in a namespace of its own it sees none.
    const QString setup = BinaryFile(QStringLiteral("../setup/install"));
    const std::optional<QStringList> alone = PrivatePidLauncher();
    if (alone)
        EXPECT_TRUE(RunToEnd(alone->first(), alone->mid(1) + QStringList{setup}, env));
    else
        EXPECT_TRUE(RunToEnd(setup, {}, env))
            << "no private PID namespace: a main program another test runs stops the setup";
    return home + QStringLiteral("/.local/share/Quorlex");
}

// The working installation scripts/run lays out, below root; its machine
// key becomes this test's machine hive. Answers the program folder.
QString LaidOutByBuild(const QString& root)
{
    const QString runtime = root + QStringLiteral("/build/runtime");
    EXPECT_TRUE(RunToEnd(QStringLiteral("cmake"),
                         {QStringLiteral("-DSOURCE_DIR=") + SourceDir(), QStringLiteral("-DRUNTIME_DIR=") + runtime,
                          QStringLiteral("-DLIST_DIR=") + BinaryFile(QStringLiteral("../data/lists")),
                          QStringLiteral("-P"), SourceDir() + QStringLiteral("/cmake/MakeRuntime.cmake")},
                         QProcessEnvironment::systemEnvironment()));
    const QString hive = QFile::decodeName(qgetenv("QLX_MACHINE_HIVE"));
    QFile::remove(hive);
    EXPECT_TRUE(QFile::copy(runtime + QStringLiteral("/machine.reg"), hive));
    return root + QStringLiteral("/build");
}

// A start that leaves the new-puzzle wizard closed.
class NoWizardPorts : public IStartupPorts {
public:
    void ShowStartWizard(TMain&) override { }
};

// The text of the current row of a window's list box.
QString CurrentRow(QListWidget* lists)
{
    return lists && lists->currentItem() ? lists->currentItem()->text() : QString();
}

} // namespace

TEST(FreshInstall, EveryUseOfAListFindsTheListOfTheProgramsLanguage)
{
    struct Road {
        const char* name;
        std::function<QString(const QString&)> lay;
    };
    const std::vector<Road> roads = {{"setup program", InstalledBySetup}, {"build's runtime", LaidOutByBuild}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString root = UseFreshHives();
        const QString program = road.lay(root);
        MsgBoxes().Clear();
        NoWizardPorts ports;
        std::unique_ptr<TStartup> startup;
        TMain* main = StartMain(startup, ports, {}, program);
        ASSERT_NE(main, nullptr);
        ASSERT_TRUE(main->WordLists.contains(QStringLiteral("spanish"))) << main->WordLists.join(u',').toStdString();
        main->S.GridInsightOptions.Enabled = false;
        main->show();
        TCWWin* w = OpenPaintedWindow(*main, {"CASA", "A###", "SOL#", "A###"});
        // The fill dialog tells the list it offers; any other dialog (the
        // list-usage dialog after a missing list) is one too many.
        QString offered;
        QStringList others;
        ModalAnswers dialogs([&](QDialog& d) {
            if (auto* fill = qobject_cast<TAutoFillDi*>(&d))
                offered = CurrentRow(fill->TheLIsts);
            else
                others << d.objectName();
            return int(QDialog::Rejected);
        });

        // The spelling check finds every word in the list it opens.
        w->MenuItem(QStringLiteral("WdStatMen"))->trigger();
        TStatDi* stats = main->StatDialog();
        ASSERT_NE(stats, nullptr);
        stats->SpellBut->click();
        EXPECT_EQ(AskedTexts(),
                  QStringList{QStringLiteral("Todas las palabras tienen una coincidencia en la lista ortográfica")});
        stats->close();
        MsgBoxes().Clear();

        // The anagrams come from the language's list.
        TAnagDi* anagrams = main->GetAnagDi();
        anagrams->show();
        anagrams->SetNewWord(QStringLiteral("saca"));
        EXPECT_EQ(AskedTexts(), QStringList());
        if (anagrams->AFinder) {
            PumpOrDie([&] { return anagrams->AFinder->isFinished(); }, "the anagram search");
            for (int i = 0; i < 5; ++i) {
                CheckSynchronize(0);
                QApplication::processEvents();
            }
        }
        EXPECT_GT(anagrams->TheFinds->count(), 0);
        anagrams->close();
        MsgBoxes().Clear();

        // The fill dialog and find word offer it first.
        w->MenuItem(QStringLiteral("FillGridMenu"))->trigger();
        EXPECT_EQ(offered, QStringLiteral("spanish"));
        main->FindWord1Click();
        TWordFindDiQX* finder = main->GetWordFindDi();
        QApplication::processEvents();
        EXPECT_EQ(CurrentRow(finder->findChild<QListWidget*>(QStringLiteral("WordLists"))), QStringLiteral("spanish"));
        finder->close();

        EXPECT_EQ(main->S.AnagramList, QStringLiteral("spanish"));
        EXPECT_EQ(main->S.SpellList, QStringLiteral("spanish"));
        EXPECT_EQ(AskedTexts(), QStringList());
        EXPECT_EQ(others, QStringList());
        w->TheGrid->SetHasChanged(false);
        startup.reset();
        InitLanguageSettings(TempDir());
    }
}
