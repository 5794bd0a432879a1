// "Exportar múltiples archivos...": the chosen puzzles are exported one by one
// into a folder with the settings chosen for the first; hidden windows never
// outlive the run, whatever ends it.

#include "ShellFixture.h"
#include "export/Exporter.h"
#include "export/ui/AppletExportDi.h"
#include "export/ui/ExportDialog.h"
#include "shell/CWWin.h"
#include "ScriptedFileDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>

using namespace qlx;
using namespace qlx::test;

namespace {

// Runs the bulk export commands through the main window's menu actions, with no user present. Each
// test queues the answers of the file dialogs, arms a timer for the settings dialog and only then
// triggers the action: the dialog is modal, so code placed after the trigger would run too late to
// answer it. The timer's callback records what the dialog showed in the fixture's fields, and the
// test then compares them, the output folder and the count of top-level puzzle windows.
class BulkExportTest : public StartedMainTest {
protected:
    // Answers the export dialog when it shows: plain text, then the file
    // button (or cancel).
    void AnswerExportDialog(bool accept)
    {
        // The main window owns the timer, so one that never meets its dialog goes when the window
        // does.
        auto* timer = new QTimer(startup->Main());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer, accept] {
            // The tick also finds no modal widget, or one of another type; it then returns and the
            // next tick looks again.
            auto* dlg = qobject_cast<TExportDi*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Stopped before the dialog is touched, since a click may run an event loop in which a
            // further tick would answer twice. The timer is inside its own signal here, hence
            // deleteLater instead of delete.
            timer->stop();
            timer->deleteLater();
            // isVisibleTo asks whether the button itself was hidden within the dialog, whatever
            // the state of the dialog's own window.
            shownCopyButton = dlg->findChild<QAbstractButton*>("CopyBut")->isVisibleTo(dlg);
            fileButtonText = dlg->findChild<QAbstractButton*>("FileBut")->text();
            if (!accept) {
                dlg->reject();
                return;
            }
            dlg->SelectFormat(ExfPlainTExt);
            if (auto* solution = dlg->findChild<QAbstractButton*>(QStringLiteral("Solución")))
                solution->click();
            dlg->FileButClick();
        });
        timer->start();
    }
    int HiddenWindows() const
    {
        // topLevelWidgets also lists windows that are not shown. Puzzle windows inside the MDI
        // area have a parent and are not counted.
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TCWWin*>(w))
                ++n;
        return n;
    }

    ScriptedFileDialogs dialogs;
    // Starts as true so that the test's EXPECT_FALSE fails if no dialog was ever answered.
    bool shownCopyButton = true;
    QString fileButtonText;
};

} // namespace

TEST_F(BulkExportTest, ExportsEveryFileIntoTheChosenFolder)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QString out = Folder("out");
    dialogs.ChooseFiles({puzzles + "/a.qlx", puzzles + "/b.qlx"});
    dialogs.folders.push_back(out);
    // The baseline is taken after the start, so the later comparison sees only windows the export
    // left behind.
    const int before = HiddenWindows();
    AnswerExportDialog(true);
    main->findChild<QAction*>("Bulkexportfiles1")->trigger();
    ASSERT_EQ(dialogs.openAsked.size(), 1);
    EXPECT_TRUE(dialogs.openAsked[0].multiSelect);
    EXPECT_EQ(dialogs.folderAsked.size(), 1);
    EXPECT_FALSE(shownCopyButton);
    EXPECT_EQ(fileButtonText, "Exportar...");
    // Sorted by name because the comparison depends on order; the exact list also fails on a
    // surplus file.
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"a.txt", "b.txt"}));
    EXPECT_TRUE(ReadFile(out + "/b.txt").contains('B'));
    EXPECT_FALSE(main->MakeHiddenMDI);
    EXPECT_EQ(HiddenWindows(), before);
    EXPECT_EQ(main->PuzzleWindows().size(), 1); // only the untitled puzzle of the start
}

TEST_F(BulkExportTest, HiddenModeEndsAfterACancelOrAnError)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    dialogs.ChooseFiles({puzzles + "/a.qlx"});
    AnswerExportDialog(false);
    main->findChild<QAction*>("Bulkexportfiles1")->trigger();
    EXPECT_FALSE(main->MakeHiddenMDI);
    EXPECT_TRUE(QDir(Folder("out")).isEmpty());

    // The second file is no puzzle: the first is exported, the error told,
    // and windows are made visible again afterwards.
    WriteFile(puzzles + "/broken.qlx", "not a puzzle");
    dialogs.ChooseFiles({puzzles + "/a.qlx", puzzles + "/broken.qlx"});
    dialogs.folders.push_back(Folder("out"));
    // Armed anew, as the timer of the cancelled run stopped itself after its one answer.
    AnswerExportDialog(true);
    main->findChild<QAction*>("Bulkexportfiles1")->trigger();
    EXPECT_EQ(QDir(Folder("out")).entryList(QDir::Files), QStringList{"a.txt"});
    EXPECT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_FALSE(main->MakeHiddenMDI);
}

TEST_F(BulkExportTest, AppletConversionWritesEachPuzzleIntoTheChosenFolder)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QString out = Folder("applets");
    dialogs.ChooseFiles({puzzles + "/a.qlx", puzzles + "/b.qlx"});
    dialogs.folders.push_back(out);
    const int before = HiddenWindows();
    int shown = 0;
    // AnswerExportDialog waits for a TExportDi and would pass this dialog by, so the test polls
    // for TAppletExportDi itself.
    auto* timer = new QTimer(main);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
        auto* dlg = qobject_cast<TAppletExportDi*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        timer->stop();
        timer->deleteLater();
        ++shown;
        dlg->ExportMultiFiles();
    });
    timer->start();
    main->findChild<QAction*>("Exportmultiplefiles1")->trigger();
    EXPECT_EQ(shown, 1) << "the settings are asked once, for the first puzzle";
    EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), (QStringList{"a.js", "b.js"}));
    EXPECT_TRUE(ReadFile(out + "/b.js").startsWith("var CrosswordPuzzleData"));
    EXPECT_FALSE(main->MakeHiddenMDI);
    EXPECT_EQ(HiddenWindows(), before);
}
