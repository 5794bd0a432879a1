// The web exports. "Exportar a archivos..." of the interactive puzzle:
// writing the puzzle finds its words without a clue by selecting them, yet
// after the export the grid shows what it showed before: the user's
// selection, the cursor and its direction.

#include "ModalAnswers.h"
#include "ShellFixture.h"
#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "export/ui/AppletExportDi.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "shell/CWWin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class AppletExportMarksTest : public StartedMainTest {
protected:
    // Answers the export dialog once it shows: the script file alone,
    // exported, and the dialog closed.
    void ExportWhenShown(TMain* main)
    {
        auto* timer = new QTimer(main);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            auto* dlg = qobject_cast<TAppletExportDi*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            timer->stop();
            timer->deleteLater();
            dlg->OnlyJSCheck->setChecked(true);
            dlg->JavExp->click();
            shown = true;
            dlg->reject();
        });
        timer->start();
    }
    static std::vector<QPoint> Selected(TGrid& g)
    {
        std::vector<QPoint> cells;
        for (TSquare* sq : g.SelectedSquares(false))
            cells.push_back(sq->Pos());
        return cells;
    }
    ScriptedFileDialogs dialogs;
    bool shown = false;
};

} // namespace

TEST_F(AppletExportMarksTest, TheGridShowsItsSelectionAndCursorAsBefore)
{
    const struct {
        const char* name;
        std::vector<QPoint> selected;
        QPoint cursor;
        bool across;
    } cases[] = {
        {"nothing selected", {}, {3, 4}, false},
        {"two squares selected", {{2, 2}, {4, 5}}, {5, 1}, true},
    };
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    TCWWin* w = main->ActiveCWWin();
    ASSERT_NE(w, nullptr);
    TGrid& g = *w->TheGrid;
    QAction* item = main->findChild<QAction*>(QStringLiteral("Interactivecrossword1"));
    ASSERT_NE(item, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.ClearSelection();
        for (const QPoint& p : c.selected) {
            g.GetSq(p.x(), p.y())->SetSelected(true);
            g.Input().SomeSel = true;
        }
        g.SetCursorPos(c.cursor);
        g.SetCurDirec(c.across);
        const std::vector<QPoint> before = Selected(g);
        const QString file = Folder("web") + QStringLiteral("/a.js");
        QFile::remove(file);
        dialogs.saves.push_back(file);
        MsgBoxes().Clear();
        shown = false;
        ExportWhenShown(main);
        item->trigger();
        SettleEvents();
        ASSERT_TRUE(shown);
        // The export ran over a puzzle whose words have no clues.
        ASSERT_TRUE(QFile::exists(file)) << AskedTexts().join(u'|').toStdString();
        EXPECT_EQ(Selected(g), before);
        EXPECT_EQ(g.Input().SomeSel, !c.selected.empty());
        EXPECT_EQ(g.CursorPos(), c.cursor);
        EXPECT_EQ(g.CurDirec(), c.across);
    }
}

// Both web pages, the printable one and the interactive one, made through
// their commands: while the window of the exported files says the page was
// made, the grid shows the user's selection, not the words the export
// looked at.
TEST_F(AppletExportMarksTest, WebPagesKeepTheUsersSelectionWhileTheirFilesAreListed)
{
    const struct {
        const char* command;
        const char* dialog;
        const char* button;
    } cases[] = {
        {"Printablestaticpage1", "ExportWebStaticDi", "HTMExpBut"},
        {"Interactivecrossword1", "AppletExportDi", "JavExp"},
    };
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    // The shipped page templates and player.
    const QString shipped = QDir::cleanPath(TestPath(QStringLiteral("data")) + QStringLiteral("/../../data"));
    main->S.TemplateDir = shipped + QStringLiteral("/Templates");
    main->ExeDir = shipped;
    TCWWin* w = main->ActiveCWWin();
    ASSERT_NE(w, nullptr);
    TGrid& g = *w->TheGrid;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        g.ClearSelection();
        for (const QPoint& p : {QPoint(2, 2), QPoint(4, 5)})
            g.GetSq(p.x(), p.y())->SetSelected(true);
        g.Input().SomeSel = true;
        const std::vector<QPoint> users = Selected(g);
        const QString page = Folder(QStringLiteral("web-") + QLatin1String(c.command)) + QStringLiteral("/p.html");
        dialogs.saves.push_back(page);
        std::optional<std::vector<QPoint>> whileShown;
        ModalAnswers answers([&](QDialog& d) {
            if (d.objectName() == QLatin1String(c.dialog)) {
                if (auto* b = d.findChild<QPushButton*>(QString::fromLatin1(c.button)))
                    b->click();
            } else if (d.objectName() == QLatin1String("UploadDi")) {
                whileShown = Selected(g);
            }
            return int(QDialog::Rejected);
        });
        MsgBoxes().Clear();
        main->findChild<QAction*>(QString::fromLatin1(c.command))->trigger();
        SettleEvents();
        ASSERT_TRUE(whileShown.has_value()) << "no page was made: " << AskedTexts().join(u'|').toStdString();
        EXPECT_EQ(*whileShown, users);
        EXPECT_EQ(Selected(g), users);
    }
}
