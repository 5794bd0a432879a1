// The review window in the running program: opened by its menu item and
// tool button, kept on the working puzzle, left when the puzzle closes and
// closed with the last one; the clue-list properties from the clue menu;
// the headings of a new puzzle's clue lists as LibreOffice reads them.

#include "ShellFixture.h"

#include "base/ui/ModalDialogs.h"
#include "clues/ui/CluePropDi.h"
#include "clues/ui/ReviewDi.h"
#include "grid/Clue.h"
#include "base/KeyCodes.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "grid/ui/GridControl.h"
#include "gridio/ClueLists.h"
#include "shell/CWWin.h"
#include "shell/DefaultTemplate.h"
#include "tests/grid/GridFakes.h"
#include "tests/grid/UndoModel.h"
#include "ScriptedFileDialogs.h"
#include "newpuzzle/ui/StartWizDi.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class ReviewWindowTest : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        for (TCWWin* w : main->PuzzleWindows())
            delete w;
        SettleEvents();
    }
    void TearDown() override
    {
        SetModalResponder(nullptr);
        if (TReviewDi* r = ReviewWindow())
            delete r;
        MsgBoxes().Clear();
        StartedMainTest::TearDown();
    }

    TCWWin* Window(const std::vector<QString>& rows)
    {
        auto* w = new TCWWin(main, int(rows[0].size()), int(rows.size()));
        main->MdiArea()->addSubWindow(w);
        w->show();
        Paint(*w->TheGrid, rows);
        w->TheGrid->UpdateNumbers();
        w->TheGrid->SetCursorPos({1, 1});
        w->TheGrid->SetHasChanged(false);
        main->MdiArea()->setActiveSubWindow(w);
        return w;
    }

    static bool WaitRebuilt(TReviewDi* r)
    {
        return QTest::qWaitFor([r] { return r->RebuildCount() > 0 && !r->Updating() && !r->UpdateTimer()->isActive(); },
                               qlx::test::kPatienceMs);
    }

    TMain* main = nullptr;
};

} // namespace

TEST_F(ReviewWindowTest, MenuItemAndToolButtonOpenTheWindowOnThePuzzle)
{
    TCWWin* w = Window({"CAT", "###", "DOG"});
    w->TheGrid->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino");
    QAction* item = w->MenuItem("ReviewCluesMenu");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
    item->trigger();
    QPointer<TReviewDi> r = ReviewWindow();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->Grid(), w->TheGrid);
    ASSERT_TRUE(WaitRebuilt(r));
    ASSERT_EQ(r->RowCount(), 2);
    EXPECT_EQ(r->RowText(0), QStringLiteral("Felino"));
    ASSERT_NE(r->SpellBut, nullptr);

    // The tool button reaches the same window.
    r->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.isNull(); }, qlx::test::kPatienceMs));
    auto* button = main->findChild<QAction*>(QStringLiteral("ReviewBut"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    ASSERT_NE(ReviewWindow(), nullptr);
    EXPECT_EQ(ReviewWindow()->Grid(), w->TheGrid);
}

// Ctrl+R opens the window with the first clue row ready to type in, also
// when the window manager activates it only after its rows are built.
TEST_F(ReviewWindowTest, OpensWithTheFirstRowReadyToTypeIn)
{
    TCWWin* w = Window({"CAT", "###", "DOG"});
    w->TheGrid->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino");
    main->activateWindow();
    QApplication::setActiveWindow(main);
    w->Control->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w->Control, Qt::Key_R, Qt::ControlModifier);
    QPointer<TReviewDi> r = ReviewWindow();
    ASSERT_NE(r, nullptr);
    // The activation comes late: the rows are built while the puzzle still
    // holds it.
    QApplication::setActiveWindow(main);
    ASSERT_TRUE(WaitRebuilt(r));
    r->activateWindow();
    QApplication::setActiveWindow(r);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), r.data());
    EXPECT_EQ(QApplication::focusWidget(), r->Editor())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    // What is typed goes into the first clue, kept once the row is left.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gran "));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(w->TheGrid->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Gran Felino"));
}

TEST_F(ReviewWindowTest, FollowsTheActivePuzzleAndLeavesAClosedOne)
{
    TCWWin* a = Window({"CAT", "###", "DOG"});
    a->MenuItem("ReviewCluesMenu")->trigger();
    QPointer<TReviewDi> r = ReviewWindow();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(WaitRebuilt(r));
    TCWWin* b = Window({"ELK", "###", "EMU"});
    main->MdiArea()->setActiveSubWindow(b);
    b->DoActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r->Grid() == b->TheGrid; }, qlx::test::kPatienceMs));
    ASSERT_TRUE(WaitRebuilt(r));

    // An edit of the puzzle refreshes the window.
    const int before = r->RebuildCount();
    b->TheGrid->GridChanged(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return r->RebuildCount() > before; }, qlx::test::kPatienceMs));

    // The puzzle goes: the window keeps no rows of it, and follows the
    // puzzle that is active then.
    delete b;
    ASSERT_FALSE(r.isNull());
    EXPECT_EQ(r->Grid(), nullptr);
    EXPECT_EQ(r->RowCount(), 0);
    SettleEvents();
    main->MdiArea()->setActiveSubWindow(a);
    a->DoActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r->Grid() == a->TheGrid; }, qlx::test::kPatienceMs));

    // The last puzzle goes: the window closes.
    delete a;
    main->UpdateButtons(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.isNull(); }, qlx::test::kPatienceMs));
}

// The window shows the word of the row being edited selected in the grid;
// closed, it gives back the selection the user made, so the next Delete
// erases what the user chose and not the last row's word.
TEST_F(ReviewWindowTest, ClosingGivesBackTheUsersSelection)
{
    TCWWin* w = Window({"ZINC", "####", "DOGS"});
    TGrid& g = *w->TheGrid;
    g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Metal");
    g.GetSq(1, 3)->GetMakeClue(true)->TextClue = QStringLiteral("Perros");
    g.SetCursorPos({2, 3});
    qlx::test::SelectBeside(g, {2, 3});
    const std::vector<bool> chosen = g.Marks().Selected;
    w->MenuItem("ReviewCluesMenu")->trigger();
    QPointer<TReviewDi> r = ReviewWindow();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(WaitRebuilt(r));
    r->activateWindow();
    QApplication::setActiveWindow(r);
    QApplication::processEvents();
    ASSERT_NE(r->EditRow(0, true), nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(g.GetSq(1, 1)->Selected()) << "the row's word shows in the grid";
    r->close();
    SettleEvents();
    EXPECT_EQ(g.Marks().Selected, chosen);
    EXPECT_EQ(g.CursorPos(), QPoint(2, 3));
    TKeyCode del = VK_DELETE;
    g.KeyDown(del, {});
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), QStringLiteral("Z"));
    EXPECT_TRUE(g.GetSq(2, 3)->IsBlank());
}

// A close of the program that a changed puzzle refuses leaves every
// puzzle working: the review window still follows the one activated next.
TEST_F(ReviewWindowTest, FollowsThePuzzlesAfterARefusedClose)
{
    TCWWin* a = Window({"CAT", "###", "DOG"});
    TCWWin* b = Window({"ELK", "###", "EMU"});
    b->DoActivate();
    b->MenuItem("ReviewCluesMenu")->trigger();
    QPointer<TReviewDi> r = ReviewWindow();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(WaitRebuilt(r));
    b->TheGrid->SetHasChanged(true);
    MsgBoxes().Queue(IDCANCEL); // "¿Desea guardar ...?" of the changed puzzle
    main->close();
    SettleEvents();
    ASSERT_TRUE(main->isVisible());
    EXPECT_FALSE(main->S.RecentFiles.contains(a->TheGrid->FileState().FName));
    main->MdiArea()->setActiveSubWindow(a);
    a->DoActivate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return r->Grid() == a->TheGrid; }, qlx::test::kPatienceMs));
    b->TheGrid->SetHasChanged(false);
}

// However the next puzzle becomes the working one, the review window shows
// it, and it follows each switch back and forth after that.
TEST_F(ReviewWindowTest, FollowsTheWorkingPuzzleHoweverItComes)
{
    for (const QString& name : BuiltInTemplateNames())
        WriteFile(templates + "/" + name + ".ctm", BuiltInTemplateBytes(name));
    ScriptedFileDialogs dialogs;
    // Each way starts with puzzles a and b open, b working and reviewed,
    // and returns the puzzle that should be the working one after it.
    const auto open = [this](const QString& name) {
        TCWWin* form = nullptr;
        main->OpenFile(puzzles + "/" + name + ".qlx", false, false, form);
        return form;
    };
    const struct {
        const char* name;
        std::function<TCWWin*(TCWWin* a, TCWWin* b)> next;
    } ways[] = {
        {"a new puzzle from the wizard",
         [this](TCWWin*, TCWWin*) {
             main->FileMenu->findChild<QAction*>(QStringLiteral("New1"))->trigger();
             TStartWizDi* wizard = StartWizard();
             EXPECT_NE(wizard, nullptr);
             if (!wizard)
                 return static_cast<TCWWin*>(nullptr);
             // What the new puzzle offers next (its fill) is declined.
             SetModalResponder([](QDialog&) { return int(QDialog::Rejected); });
             MsgBoxes().Queue(IDNO);
             wizard->findChild<QPushButton*>(QStringLiteral("StyleBut3"))->click();
             wizard->findChild<QPushButton*>(QStringLiteral("Size11"))->click();
             SettleEvents();
             SetModalResponder(nullptr);
             const QList<TCWWin*> windows = main->PuzzleWindows();
             return windows.size() == 3 ? windows.last() : nullptr;
         }},
        {"a puzzle from the recent files",
         [this](TCWWin*, TCWWin*) {
             main->S.RecentFiles = QStringList{puzzles + "/c.qlx"};
             main->FileMenuClick();
             main->FileMenu->findChild<QAction*>(QStringLiteral("Recent1"))->trigger();
             const QList<TCWWin*> windows = main->PuzzleWindows();
             return windows.size() == 3 ? windows.last() : nullptr;
         }},
        {"a puzzle from the open dialog",
         [this, &dialogs](TCWWin*, TCWWin*) {
             dialogs.ChooseFiles({puzzles + "/c.qlx"});
             main->FileMenu->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
             const QList<TCWWin*> windows = main->PuzzleWindows();
             return windows.size() == 3 ? windows.last() : nullptr;
         }},
        {"the working puzzle closed",
         [this](TCWWin* a, TCWWin*) {
             main->FileMenu->findChild<QAction*>(QStringLiteral("Close1"))->trigger();
             return a;
         }},
        {"Ctrl+Tab",
         [this](TCWWin* a, TCWWin* b) {
             QTest::keyClick(b->Control, Qt::Key_Tab, Qt::ControlModifier);
             // After the switch the application's record of the keys held
             // still has Ctrl down: release it where the focus went, or
             // every later open in this process takes Ctrl for held and
             // opens an untitled copy.
             QTest::keyRelease(a->Control, Qt::Key_Control);
             return a;
         }},
        {"the window menu",
         [this](TCWWin* a, TCWWin*) {
             // The menu lists the open puzzles in their order.
             main->UpdateWindowList();
             const int index = int(main->PuzzleWindows().indexOf(a));
             QAction* item = main->WindowMenu1->findChild<QAction*>(QStringLiteral("WindowItem%1").arg(index + 1));
             EXPECT_NE(item, nullptr);
             if (item)
                 item->trigger();
             return a;
         }},
    };
    const auto follows = [this](QPointer<TReviewDi>& r, TCWWin* w) {
        ASSERT_FALSE(r.isNull());
        EXPECT_TRUE(QTest::qWaitFor([&] { return main->ActiveCWWin() == w && r->Grid() == w->TheGrid; },
                                    qlx::test::kPatienceMs))
            << "working " << (main->ActiveCWWin() ? main->ActiveCWWin()->windowTitle().toStdString() : "none")
            << ", reviewed " << (r->Grid() ? r->Grid()->FileState().FName.toStdString() : "none");
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        TCWWin* a = open("a");
        TCWWin* b = open("b");
        ASSERT_TRUE(a && b);
        QApplication::setActiveWindow(main);
        SettleEvents();
        ASSERT_EQ(main->ActiveCWWin(), b);
        b->MenuItem("ReviewCluesMenu")->trigger();
        QPointer<TReviewDi> r = ReviewWindow();
        ASSERT_NE(r, nullptr);
        // The user goes back to the main window for the next command.
        QApplication::setActiveWindow(main);
        SettleEvents();
        follows(r, b);

        TCWWin* next = way.next(a, b);
        SettleEvents();
        ASSERT_NE(next, nullptr);
        follows(r, next);
        // Back and forth between the open puzzles.
        for (int round = 0; round < 2; ++round)
            for (TCWWin* w : main->PuzzleWindows()) {
                main->MdiArea()->setActiveSubWindow(w);
                SettleEvents();
                follows(r, w);
            }
        for (TCWWin* w : main->PuzzleWindows()) {
            w->TheGrid->SetHasChanged(false);
            delete w;
        }
        main->UpdateButtons(false);
        SettleEvents();
    }
}

TEST_F(ReviewWindowTest, UsingDatabaseCluesWithMissesOpensTheWindow)
{
    TCWWin* w = Window({"CAT", "###", "DOG"});
    w->ShowReview(*w->TheGrid);
    ASSERT_NE(ReviewWindow(), nullptr);
    EXPECT_EQ(ReviewWindow()->Grid(), w->TheGrid);
}

TEST_F(ReviewWindowTest, CluePropertiesFromTheClueMenu)
{
    TCWWin* w = Window({"CAT", "###", "DOG"});
    QAction* item = w->MenuItem("ClueFontMenu");
    ASSERT_NE(item, nullptr);
    QString secondButton;
    SetModalResponder([&](QDialog& d) {
        auto& p = dynamic_cast<TCluePropDi&>(d);
        secondButton = p.CancelBtn->text();
        p.AcText->setText(QStringLiteral("Across"));
        p.ATxt->setText(QStringLiteral("A"));
        p.DTxt->setText(QStringLiteral("D"));
        p.OKBtn->click();
        return p.result();
    });
    item->trigger();
    EXPECT_EQ(secondButton, QStringLiteral("Cancelar"));
    EXPECT_EQ(w->TheGrid->ClueSettings().ClueProps.AcrossText, QStringLiteral("Across"));
    EXPECT_EQ(w->TheGrid->ClueSettings().ClueProps.AText, QChar(u'A'));
    EXPECT_TRUE(w->TheGrid->HasChanged());

    // "Cancelar" leaves the puzzle as it was.
    w->TheGrid->SetHasChanged(false);
    SetModalResponder([&](QDialog& d) {
        auto& p = dynamic_cast<TCluePropDi&>(d);
        p.AcText->setText(QStringLiteral("Otra"));
        p.CancelBtn->click();
        return p.result();
    });
    item->trigger();
    EXPECT_EQ(w->TheGrid->ClueSettings().ClueProps.AcrossText, QStringLiteral("Across"));
    EXPECT_FALSE(w->TheGrid->HasChanged());
}

TEST_F(ReviewWindowTest, NewPuzzleClueListsShowBothHeadingsInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup installs it)";
    // A puzzle made from the shipped default template.
    const QString file = puzzles + QStringLiteral("/new.qlx");
    WriteFile(file, DefaultTemplateBytes());
    TCWWin* w = nullptr;
    main->OpenFile(file, false, false, w);
    ASSERT_NE(w, nullptr);
    TGrid& g = *w->TheGrid;
    EXPECT_EQ(g.ClueSettings().ClueProps.AText, QChar(u'H'));
    EXPECT_EQ(g.ClueSettings().ClueProps.DText, QChar(u'V'));
    EXPECT_EQ(g.ClueSettings().ClueProps.SeeText, QStringLiteral("Ver"));
    for (int x = 1; x <= g.xmax(); ++x)
        for (int y = 1; y <= g.ymax(); ++y)
            g.PutChar(QString(QChar(u'A' + (x + y) % 26)), g.GetSq(x, y));
    g.UpdateNumbers();
    g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Primera horizontal");
    g.GetSq(1, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Primera vertical");
    TRTFOpts o;
    o.LatestFormat = true;
    const QByteArray rtf = g.GetRTFText({ExpClues}, o);
    const QString dir = TempDir();
    WriteFile(dir + QStringLiteral("/clues.rtf"), rtf);
    ASSERT_TRUE(
        test::OfficeConvert(dir, QStringLiteral("txt:Text (encoded):UTF8"), {dir + QStringLiteral("/clues.rtf")}));
    const QString text = QString::fromUtf8(ReadFile(dir + QStringLiteral("/clues.txt")));
    const qsizetype across = text.indexOf(QStringLiteral("Horizontales"));
    const qsizetype down = text.indexOf(QStringLiteral("Verticales"));
    ASSERT_GE(across, 0) << text.toStdString();
    ASSERT_GT(down, across) << text.toStdString();
    EXPECT_GT(text.indexOf(QRegularExpression(QStringLiteral("1\\.[\\s\\x{00A0}]+Primera horizontal"))), across)
        << text.toStdString();
    EXPECT_GT(text.indexOf(QRegularExpression(QStringLiteral("1\\.[\\s\\x{00A0}]+Primera vertical"))), down)
        << text.toStdString();
    // Unclued answers print the text for a missing clue.
    EXPECT_TRUE(text.contains(QStringLiteral("Ninguna pista"))) << text.toStdString();
}
