// The statistics window as a user reaches it: the puzzle window's menu item
// and key open it at the item's page, a typed letter changes its figures,
// and a closed puzzle leaves it without a grid.

#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "fill/ui/StatDi.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <gtest/gtest.h>

#include "base/OSProcs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QTabWidget>

using namespace qlx;
using namespace qlx::test;

TEST(StatisticsWindow, MenuItemsOpenItAtTheirPageAndEditsRefreshIt)
{
    TMain main;
    main.show();
    TCWWin* w = OpenPaintedWindow(main, {"CAT", "A#A", "RAT"});
    main.MdiArea()->setActiveSubWindow(w);
    QApplication::processEvents();
    TGrid& g = *w->TheGrid;

    QAction* item = w->MenuItem(QStringLiteral("WdStatMen"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+T")));
    item->trigger();
    TStatDi* d = main.StatDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->PageControl1->currentIndex(), TStatDi::WordsPageNo);
    EXPECT_EQ(d->AGrid(), &g);
    EXPECT_EQ(d->Value("RepeatsVal")->text(), QStringLiteral("0"));

    // A typed letter: after the pause in editing the figures follow.
    g.SetCursorPos({1, 3});
    QChar key(u'C');
    g.GridKeyPress(key);
    g.ChangeTimerTimer();
    EXPECT_EQ(d->Value("RepeatsVal")->text(), QStringLiteral("1"));

    w->MenuItem(QStringLiteral("CheckAccidMen"))->trigger();
    EXPECT_EQ(main.StatDialog(), d);
    EXPECT_EQ(d->PageControl1->currentIndex(), TStatDi::AccidentalPageNo);

    // The puzzle goes: the window forgets it, and its lists do nothing.
    g.SetHasChanged(false);
    delete w;
    EXPECT_EQ(d->AGrid(), nullptr);
    d->PageControl1->setCurrentIndex(TStatDi::SimPageNo);
    emit d->LengthListBox->itemClicked(d->LengthListBox->item(0));
    d->close();
    QApplication::processEvents();
}

TEST(StatisticsWindow, EditBlackListOpensOnlyTheBlackListFile)
{
    TMain main;
    main.S.ThemeListDir = test::TempDir();
    std::vector<QUrl> opened;
    UrlOpener old = SetUrlOpener([&](const QUrl& u) {
        opened.push_back(u);
        return true;
    });
    // Missing: made empty, then opened.
    main.EditBlackList();
    const QString file = main.BlackListFile();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(file));
    EXPECT_TRUE(QFileInfo(file).isFile());
    EXPECT_EQ(QFileInfo(file).size(), 0);
    EXPECT_TRUE(MsgBoxes().Asked().empty());

    // A folder in its place is refused with a message.
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file));
    main.EditBlackList();
    EXPECT_EQ(opened.size(), 1u);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].flags & MB_ICONMASK, MB_ICONERROR);
    SetUrlOpener(old);
}
