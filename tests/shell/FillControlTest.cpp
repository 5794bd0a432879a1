// An automatic fill as a user drives it from the puzzle window: the fill
// menu item starts the engine on the puzzle's list, the fill panel shows
// while a fill is offered, its buttons browse and accept, and the accepted
// words land in the grid and its clues.

#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "tests/wordlists/ListHelpers.h"

#include "fill/AutoFill.h"
#include "fill/ProSettings.h"
#include "base/Hints.h"
#include "base/ui/HintForm.h"
#include "fill/ui/AutoFillDi.h"
#include "base/Language.h"
#include "wordlists/ui/WordFindDi.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "platform/MsgBox.h"
#include "platform/Synchronize.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTest>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

#include <cstdlib>

using namespace qlx;
using namespace qlx::test;

namespace {

QString Row(TGrid& g, int y)
{
    QString s;
    for (int x = 1; x <= g.xmax(); ++x) {
        const TSquare* sq = g.GetSq(x, y);
        s += !sq->IsLet() ? QStringLiteral("#") : sq->IsBlank() ? QStringLiteral(".") : sq->LetterText();
    }
    return s;
}

struct FillWindow {
    QString dir = test::TempDir();
    TMain main;
    TCWWin* w = nullptr;
    TestMsgBoxResponder boxes;
    IMsgBoxResponder* previous = nullptr;

    FillWindow()
    {
        MakeThreeLetterList(dir);
        w = OpenFillWindow(main, dir, 3, 3);
        TGrid& g = *w->TheGrid;
        g.PutChar(QStringLiteral(" "), g.GetSq(2, 2)); // the middle square is a block
        g.SetCursorPos({1, 1});
        g.HistList()->Clear();
        previous = SetMsgBoxResponder(&boxes);
    }
    ~FillWindow() { SetMsgBoxResponder(previous); }

    QAction* Panel(const char* name) { return main.FillPanel->findChild<QAction*>(QString::fromLatin1(name)); }
};

} // namespace

TEST(FillControl, StartBrowseAndAcceptFromThePanel)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    ASSERT_TRUE(f.main.FillPanel->isVisible());
    EXPECT_FALSE(f.w->MenuItem(QStringLiteral("AutoFillMenu"))->isEnabled());
    const QString first = Row(g, 1) + u'/' + Row(g, 2) + u'/' + Row(g, 3);
    EXPECT_EQ(first.count(u'.'), 0) << first.toStdString();

    // The next fill, then back to the first: the grid shows each in turn.
    f.Panel("NextButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery && f.w->Filler->FillShowingNum.load() == 2; });
    const QString second = Row(g, 1) + u'/' + Row(g, 2) + u'/' + Row(g, 3);
    EXPECT_NE(second, first);
    f.Panel("PrevButton")->trigger();
    PumpOrDie([&] { return f.w->Filler->FillShowingNum.load() == 1; });
    EXPECT_EQ(Row(g, 1) + u'/' + Row(g, 2) + u'/' + Row(g, 3), first);

    f.Panel("AcceptButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    EXPECT_EQ(Row(g, 1) + u'/' + Row(g, 2) + u'/' + Row(g, 3), first);
    EXPECT_FALSE(f.main.FillPanel->isVisible());
    EXPECT_TRUE(f.w->MenuItem(QStringLiteral("AutoFillMenu"))->isEnabled());
    // The across word of the first row became its clue's solution, and the
    // fill is one edit to undo.
    TClue* clue = g.GetSq(1, 1)->GetMakeClue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->Solution, Row(g, 1));
    EXPECT_TRUE(g.HasChanged());
}

TEST(FillControl, AcceptingAFillKeepsTheCluesOfItsSlots)
{
    // Row 1 held CAT with a clue and lost its middle letter: the fill can
    // only put CAT back, and the clue stays on its slot. Row 3 held RAT with
    // a clue and was emptied: the fill cannot write RAT there again (no
    // down word ends in T?T), and the clue waits among the orphans under
    // RAT, never under the new word.
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    const QString blank = QString(QChar(BlankLetter));
    auto clueOn = [&](int y, const QString& word, const QString& text) {
        for (int x = 1; x <= 3; ++x)
            g.GetSq(x, y)->SetLetterText(word.mid(x - 1, 1));
        TClue* c = g.GetSq(1, y)->GetMakeClue(true);
        c->TextClue = text;
        c->Solution = word;
        c->GridString = word;
    };
    clueOn(1, QStringLiteral("CAT"), QStringLiteral("Felino"));
    clueOn(3, QStringLiteral("RAT"), QStringLiteral("Roedor"));
    g.GetSq(2, 1)->SetLetterText(blank);
    auto fillFrom = [&](QPoint cursor) {
        g.SetCursorPos(cursor);
        f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
        PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
        f.Panel("AcceptButton")->trigger();
        PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    };
    // The fill shows its one-time hint when the search begins.
    const uint32_t hints = HintsOffMask();
    SetHintsOffMask(hints & ~uint32_t(16));
    fillFrom({2, 1});
    SetHintsOffMask(hints);
    ASSERT_EQ(Row(g, 1), QStringLiteral("CAT"));
    const TClue* top = g.GetSq(1, 1)->Clue(true);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->TextClue, QStringLiteral("Felino"));
    EXPECT_EQ(top->Solution, QStringLiteral("CAT"));
    EXPECT_EQ(top->Format, QStringLiteral("3"));
    ASSERT_EQ(f.boxes.Asked().size(), 1u);
    EXPECT_EQ(f.boxes.Asked()[0].caption, QStringLiteral("Rellenar grilla"));
    // The puzzle remembers the list it was filled from.
    EXPECT_EQ(g.Fill().LastFillList, QStringLiteral("Prueba"));

    for (int x = 1; x <= 3; ++x)
        g.GetSq(x, 3)->SetLetterText(blank);
    g.GetSq(1, 2)->SetLetterText(blank);
    g.GetSq(3, 2)->SetLetterText(blank);
    fillFrom({1, 3});
    const QString bottomWord = Row(g, 3);
    ASSERT_EQ(bottomWord.count(u'.'), 0);
    ASSERT_NE(bottomWord, QStringLiteral("RAT"));
    const TClue* bottom = g.GetSq(1, 3)->Clue(true);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(bottom->Solution, bottomWord);
    EXPECT_EQ(bottom->Format, QStringLiteral("3"));
    EXPECT_TRUE(bottom->TextClue.isEmpty()) << bottom->TextClue.toStdString();
    bool orphan = false;
    for (const auto& o : g.OrphanClues()) {
        if (o->TextClue == QStringLiteral("Roedor")) {
            EXPECT_EQ(o->Solution, QStringLiteral("RAT"));
            orphan = true;
        }
    }
    EXPECT_TRUE(orphan) << "the clue of RAT was lost";
    // Row 1 kept its clue through the second fill too.
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Felino"));
}

// The puzzle's file commands wait while a fill runs (the "Archivo" menu
// opened meanwhile shows them off) and come back when it ends, without the
// menu being opened again: "Guardar" (Ctrl+S) right after "Aceptar" saves.
TEST(FillControl, TheFileCommandsFollowTheFillWithoutTheMenuOpened)
{
    FillWindow f;
    ScriptedFileDialogs files;
    QAction* save = f.main.FileMenu->findChild<QAction*>(QStringLiteral("Save1"), Qt::FindDirectChildrenOnly);
    QAction* print = f.main.FileMenu->findChild<QAction*>(QStringLiteral("Print1"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(save && print);
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    emit f.main.FileMenu->aboutToShow();
    EXPECT_FALSE(save->isEnabled()) << "a fill on show is no puzzle to save yet";
    EXPECT_FALSE(print->isEnabled());
    f.Panel("AcceptButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    EXPECT_TRUE(print->isEnabled());
    const QString file = f.dir + QStringLiteral("/relleno.qlx");
    files.saves.push_back(file);
    save->trigger();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(f.w->TheGrid->HasChanged());
}

TEST(FillControl, CancelFromThePanelLeavesTheGridAsItWas)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    EXPECT_EQ(Row(g, 1) + u'/' + Row(g, 2) + u'/' + Row(g, 3), QStringLiteral(".../.#./..."));
    EXPECT_TRUE(f.boxes.Asked().empty());
    // The grid shows what it would show when painted afresh: no letter the
    // engine drew while it ran is left on an empty square.
    QWidget* control = f.w->Control;
    ASSERT_NE(control, nullptr);
    const QImage shown = control->grab().toImage();
    g.View()->RedrawAll();
    EXPECT_EQ(shown, control->grab().toImage());
}

TEST(FillControl, RefillMenuOffersDeleteAndABetterFillOnlyWhereTheyCanWork)
{
    FillWindow f;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    QMenu* refill = f.main.FillPanel->findChild<QMenu*>(QStringLiteral("RefillMenu"));
    ASSERT_NE(refill, nullptr);
    QAction* del = refill->findChild<QAction*>(QStringLiteral("DeleteFillItem"));
    QAction* higher = refill->findChild<QAction*>(QStringLiteral("HigherScoreItem"));
    emit refill->aboutToShow();
    // One fill: nothing to delete it for. Every word scores 50, so the fill
    // shown already has the best score a fill can reach.
    EXPECT_FALSE(del->isVisible());
    EXPECT_TRUE(higher->isVisible());
    EXPECT_EQ(f.w->AutoFiller()->GetBestPossibleScore(), 4 * 50);
    EXPECT_FALSE(higher->isEnabled());

    f.Panel("NextButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery && f.w->Filler->FillShowingNum.load() == 2; });
    f.Panel("PrevButton")->trigger();
    PumpOrDie([&] { return f.w->Filler->FillShowingNum.load() == 1; });
    emit refill->aboutToShow();
    EXPECT_TRUE(del->isVisible());
    EXPECT_FALSE(higher->isVisible()); // an earlier fill is shown
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
}

// "Opciones > Prioridad del relleno": its items act on the running fill
// only (what each does to the search is the engine's test), the one checked
// is the fill's priority, and without a fill they are disabled.
TEST(FillControl, ThePriorityItemsSetTheRunningFillsPriority)
{
    FillWindow f;
    QMenu* options = f.main.findChild<QMenu*>(QStringLiteral("OptionsMenu"));
    QMenu* menu = f.main.findChild<QMenu*>(QStringLiteral("FillPriorityMen"));
    ASSERT_NE(options, nullptr);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), QStringLiteral("Prioridad del relleno"));
    const auto item = [&](const char* name) {
        return menu->findChild<QAction*>(QString::fromLatin1(name));
    };
    const std::vector<std::pair<const char*, int>> items = {{"PriorityLowMen", kFillPriorityLow},
                                                            {"PriorityNormalMen", kFillPriorityNormal},
                                                            {"PriorityHighMen", kFillPriorityHigh}};
    // Which items are enabled, and the one checked.
    const auto state = [&] {
        emit options->aboutToShow();
        QString out = menu->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
        for (const auto& [name, tag] : items) {
            EXPECT_EQ(item(name)->isEnabled(), menu->isEnabled()) << name;
            if (item(name)->isChecked())
                out += u' ' + QString::number(tag);
        }
        return out;
    };
    EXPECT_EQ(state(), QStringLiteral("off 1"));
    EXPECT_EQ(item("PriorityLowMen")->text(), QStringLiteral("Baja"));
    EXPECT_EQ(item("PriorityNormalMen")->text(), QStringLiteral("Normal"));
    EXPECT_EQ(item("PriorityHighMen")->text(), QStringLiteral("Alta"));

    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    EXPECT_EQ(state(), QStringLiteral("on 1"));
    for (const auto& [name, tag] :
         {std::pair{"PriorityHighMen", kFillPriorityHigh}, std::pair{"PriorityLowMen", kFillPriorityLow}}) {
        SCOPED_TRACE(name);
        item(name)->trigger();
        EXPECT_EQ(f.w->AutoFiller()->Priority(), tag);
        EXPECT_EQ(state(), QStringLiteral("on ") + QString::number(tag));
    }
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    EXPECT_EQ(state(), QStringLiteral("off 1"));
    // Triggered without a fill (by its key, say), an item does nothing.
    item("PriorityHighMen")->trigger();
    EXPECT_EQ(state(), QStringLiteral("off 1"));
}

TEST(FillControl, AnUnfillableGridOffersTheFillDialogAgain)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    g.PutChar(QStringLiteral("Q"), g.GetSq(1, 1)); // no word of the list begins with Q
    g.HistList()->Clear();
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        if (qobject_cast<TAutoFillDi*>(d))
            title = d->windowTitle();
        d->reject();
    });
    poll.start(10);
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return !title.isEmpty(); }, "the fill dialog");
    poll.stop();
    EXPECT_EQ(title, QStringLiteral("Rellenado de grilla: Ajuste no encontrado. ¿Desea intentarlo nuevamente?"));
    EXPECT_EQ(f.w->FillerState, TFillState::NoFill);
    EXPECT_EQ(f.w->Filler, nullptr);
    EXPECT_EQ(Row(g, 1), QStringLiteral("Q.."));
    // The message names the slot no word fits and asks the question; the
    // cursor stands on the slot.
    QStringList asked;
    for (const MsgBoxRequest& r : f.boxes.Asked())
        asked << r.text;
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Ninguna palabra de la lista cabe en 1 "))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("(Q?\?)"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("¿Desea intentarlo nuevamente?")));
    EXPECT_EQ(g.CursorPos(), QPoint(1, 1));

    // "No" ends there: no dialog.
    f.boxes.Clear();
    f.boxes.Queue(IDNO);
    title.clear();
    poll.start(10);
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.boxes.Asked().size() == 1 && f.w->FillerState == TFillState::NoFill && !f.w->Filler; },
              "the question");
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    poll.stop();
    EXPECT_TRUE(title.isEmpty());
}

// The hint that tells what a running fill does goes when the fill ends: it
// stood over a grid whose fill had long failed. The list fits each slot but
// not the grid (the four words around the block share their corners, and only
// three begin alike), so the search runs and
// fails while the hint is up.
TEST(FillControl, TheFillHintGoesWhenTheFillEnds)
{
    FillWindow f;
    test::MakeList(f.dir + QStringLiteral("/Corto.lst"), kCharsetUTF8,
                   {{QStringLiteral("XAX"), 50},
                    {QStringLiteral("XBX"), 50},
                    {QStringLiteral("XCX"), 50},
                    {QStringLiteral("YAY"), 50}});
    ASSERT_TRUE(f.main.SyncWordLists(f.dir));
    f.w->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Corto");
    f.boxes.Queue(IDNO); // no second try after the failure
    InstallHintForm();
    int shown = 0;
    HintPresenter window = SetHintPresenter(nullptr);
    SetHintPresenter([&](const HintRequest& r) {
        ++shown;
        return window(r);
    });
    const uint32_t hints = HintsOffMask();
    SetHintsOffMask(hints & ~uint32_t(kFillHintBit));
    bool shownAfterTheEnd = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* hint = qobject_cast<THintForm*>(top);
            if (!hint || !hint->isVisible())
                continue;
            if (f.w->FillerState == TFillState::NoFill) {
                shownAfterTheEnd = true;
                hint->OK->click();
            }
        }
    });
    poll.start(1);
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; }, "the end of the fill");
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    poll.stop();
    SetHintPresenter(nullptr);
    SetHintCloser(nullptr);
    SetHintsOffMask(hints);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(shownAfterTheEnd);
    EXPECT_FALSE(HintShowing());
}

// Every word of the list scores 50: the fill dialog's minimum score decides
// whether the fill has words to place at all.
TEST(FillControl, TheFillDialogsMinimumScoreKeepsLowerWordsOut)
{
    const struct {
        int minScore;
        bool fills;
    } cases[] = {{50, true}, {51, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minScore);
        FillWindow f;
        QStringList titles;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TAutoFillDi*>(QApplication::activeModalWidget());
            if (!d)
                return;
            titles << d->windowTitle();
            if (titles.size() > 1) {
                d->reject();
                return;
            }
            d->MinScore->setValue(c.minScore);
            d->OKBtnClick();
        });
        poll.start(10);
        f.w->MenuItem(QStringLiteral("FillGridMenu"))->trigger();
        if (c.fills) {
            PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; }, "the offered fill");
            poll.stop();
            f.Panel("CancelButton")->trigger();
            PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
            EXPECT_EQ(titles.size(), 1);
        } else {
            PumpOrDie([&] { return titles.size() > 1; }, "the fill dialog again");
            poll.stop();
            EXPECT_EQ(titles.last(),
                      QStringLiteral("Rellenado de grilla: Ajuste no encontrado. ¿Desea intentarlo nuevamente?"));
            EXPECT_EQ(Row(*f.w->TheGrid, 1), QStringLiteral("..."));
            // The cause is the minimum score, not the grid.
            ASSERT_EQ(f.boxes.Asked().size(), 1u);
            EXPECT_TRUE(f.boxes.Asked()[0].text.contains(QStringLiteral(
                "Ninguna palabra de la lista \"Prueba\" tiene un puntaje de 51 o más (el más alto es 50).")))
                << f.boxes.Asked()[0].text.toStdString();
        }
        EXPECT_EQ(f.w->TheGrid->Fill().FillSettings.MinScore, c.minScore);
    }
}

// "Guardar como config. AutoRellenado" keeps the dialog's choices for the
// next runs: AutoRellenado on a puzzle that names no list fills with them
// at once.
TEST(FillControl, SavedAutoFillSettingsFillAPuzzleThatNamesNoList)
{
    FillWindow f;
    f.main.S.SettingFile = f.dir + QStringLiteral("/settings.bin");
    f.w->TheGrid->Fill().FillSettings = TAutoFillRec{};
    int dialogs = 0;
    bool tick = true;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<TAutoFillDi*>(QApplication::activeModalWidget());
        if (!d)
            return;
        ++dialogs;
        d->CheckBox1->setChecked(tick);
        d->MinScore->setValue(7);
        d->OKBtnClick();
    });
    poll.start(10);
    f.w->MenuItem(QStringLiteral("FillGridMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; }, "the first fill");
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    EXPECT_EQ(dialogs, 1);
    ASSERT_TRUE(QFileInfo::exists(f.dir + QStringLiteral("/FillSettings.ini")));

    // Another run: the saved choices come back from the file.
    ProSettings().SaveBaseSettings = TAutoFillRec{};
    f.main.LoadFillSettings();
    EXPECT_EQ(ProSettings().SaveBaseSettings.BaseList, QStringLiteral("Prueba"));
    EXPECT_EQ(ProSettings().SaveBaseSettings.MinScore, 7);

    // A puzzle that names no list fills at once with them.
    f.w->TheGrid->Fill().FillSettings = TAutoFillRec{};
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; }, "the AutoRellenado fill");
    poll.stop();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(f.w->TheGrid->Fill().FillSettings.BaseList, QStringLiteral("Prueba"));
    EXPECT_EQ(f.w->TheGrid->Fill().FillSettings.MinScore, 7);
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    ProSettings().SaveBaseSettings = TAutoFillRec{};
}

namespace {

// Two lists of the same grid's words, only one in the program's language:
// a fill's rows tell which list it came from.
struct TwoLanguageWindow {
    QString dir = test::TempDir();
    TMain main;
    TCWWin* w = nullptr;
    TestMsgBoxResponder boxes;
    IMsgBoxResponder* previous = nullptr;

    TwoLanguageWindow()
    {
        test::MakeList(dir + QStringLiteral("/english.lst"), kCharsetUTF8,
                       {{QStringLiteral("NOR"), 50},
                        {QStringLiteral("TEN"), 50},
                        {QStringLiteral("NAT"), 50},
                        {QStringLiteral("RAN"), 50}},
                       eqAccents, {puncBasic, {}}, QStringLiteral("Inglés (Estados Unidos)"));
        test::MakeList(dir + QStringLiteral("/spanish.lst"), kCharsetUTF8,
                       {{QStringLiteral("MAR"), 50},
                        {QStringLiteral("MES"), 50},
                        {QStringLiteral("RED"), 50},
                        {QStringLiteral("SED"), 50}},
                       eqAccents, {puncBasic, {}}, QStringLiteral("Español"));
        w = OpenFillWindow(main, dir, 3, 3);
        TGrid& g = *w->TheGrid;
        g.Fill().FillSettings = TAutoFillRec{};
        g.PutChar(QStringLiteral(" "), g.GetSq(2, 2));
        g.SetCursorPos({1, 1});
        g.HistList()->Clear();
        previous = SetMsgBoxResponder(&boxes);
    }
    ~TwoLanguageWindow() { SetMsgBoxResponder(previous); }
};

// A program folder whose language file names the program's language.
void UseLanguage(const QString& dir, const QString& languageName)
{
    QFile f(dir + QStringLiteral("/config.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write((QStringLiteral("Language=ES\nLangName=") + languageName + QStringLiteral("\n")).toUtf8());
    f.close();
    InitLanguageSettings(dir);
}

} // namespace

// The fill dialog offers first the puzzle's own list, else the list saved
// as the AutoRellenado choice, else the list of the program's language, and
// "Aceptar" fills from the list offered.
TEST(FillControl, TheFillDialogOffersThePuzzlesSavedOrLanguageList)
{
    struct Case {
        const char* name;
        QString puzzleList;
        QString savedList;
        QString language;
        QStringList words; // the words of the list the fill must come from
    };
    const QStringList kSpanish = {QStringLiteral("MAR"), QStringLiteral("MES")};
    const QStringList kEnglish = {QStringLiteral("NOR"), QStringLiteral("NAT")};
    const std::vector<Case> cases = {
        {"saved list", {}, QStringLiteral("spanish"), {}, kSpanish},
        {"language list", {}, {}, QStringLiteral("Español"), kSpanish},
        {"puzzle's own list", QStringLiteral("english"), QStringLiteral("spanish"), QStringLiteral("Español"),
         kEnglish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoLanguageWindow f;
        const QString program = test::TempDir();
        UseLanguage(program, c.language);
        ProSettings().SaveBaseSettings = TAutoFillRec{};
        ProSettings().SaveBaseSettings.BaseList = c.savedList;
        f.w->TheGrid->Fill().FillSettings.BaseList = c.puzzleList;
        QString offered;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TAutoFillDi*>(QApplication::activeModalWidget());
            if (!d)
                return;
            offered = d->TheLIsts->currentItem() ? d->TheLIsts->currentItem()->text() : QString();
            d->OKBtnClick();
        });
        poll.start(10);
        f.w->MenuItem(QStringLiteral("FillGridMenu"))->trigger();
        PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
        poll.stop();
        EXPECT_FALSE(offered.isEmpty());
        QApplication::processEvents();
        EXPECT_TRUE(c.words.contains(Row(*f.w->TheGrid, 1))) << Row(*f.w->TheGrid, 1).toStdString();
        f.main.FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton"))->trigger();
        PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
        EXPECT_TRUE(c.words.contains(Row(*f.w->TheGrid, 1))) << Row(*f.w->TheGrid, 1).toStdString();
        ProSettings().SaveBaseSettings = TAutoFillRec{};
        InitLanguageSettings(test::TempDir());
    }
}

// The find-word window opens on the same list for a puzzle that names none.
TEST(FillControl, TheFindWordWindowOpensOnTheSavedFillList)
{
    TwoLanguageWindow f;
    ProSettings().SaveBaseSettings = TAutoFillRec{};
    ProSettings().SaveBaseSettings.BaseList = QStringLiteral("spanish");
    f.main.FindWord1Click();
    auto* d = f.main.GetWordFindDi();
    QApplication::processEvents();
    auto* lists = d->findChild<QListWidget*>(QStringLiteral("WordLists"));
    ASSERT_NE(lists, nullptr);
    ASSERT_NE(lists->currentItem(), nullptr);
    EXPECT_EQ(lists->currentItem()->text(), QStringLiteral("spanish"));
    d->close();
    ProSettings().SaveBaseSettings = TAutoFillRec{};
}

namespace {

// Stands for the user interface: records a key press that reaches it.
struct InputProbe : QObject {
    int keys = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            ++keys;
            return true;
        }
        return QObject::event(e);
    }
};

} // namespace

TEST(FillControl, ClosingTheWindowDuringAFillEndsTheEngineWithoutServingInput)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    ASSERT_NE(f.w->Filler, nullptr);

    // "No": the window and the fill stay.
    f.boxes.Queue(IDNO);
    EXPECT_FALSE(f.w->close());
    ASSERT_EQ(f.boxes.Asked().size(), 1u);
    EXPECT_EQ(f.boxes.Asked()[0].caption, QStringLiteral("Cerrar Crucigrama"));
    EXPECT_EQ(
        f.boxes.Asked()[0].text,
        QStringLiteral(
            "Usted está a la mitad de rellenar una grilla. ¿Desea cancelar el rellenado y perder todos los cambios?"));
    EXPECT_EQ(f.w->FillerState, TFillState::FillQuery);
    ASSERT_NE(f.w->Filler, nullptr);

    // "Yes" with a key press waiting: the engine is cancelled and waited
    // for, its own calls to the window run (the grid is cleared), the key
    // press does not.
    InputProbe probe;
    QCoreApplication::postEvent(&probe,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    f.boxes.Queue(IDYES);
    EXPECT_TRUE(f.w->close());
    EXPECT_EQ(probe.keys, 0);
    EXPECT_EQ(f.w->Filler, nullptr);
    EXPECT_EQ(f.w->FillerState, TFillState::NoFill);
    EXPECT_EQ(Row(g, 1) + u'/' + Row(g, 2) + u'/' + Row(g, 3), QStringLiteral(".../.#./..."));
    EXPECT_EQ(f.boxes.Asked().size(), 2u);
    PumpOrDie([&] { return probe.keys == 1 && f.main.PuzzleWindows().isEmpty(); });
}

namespace {

QString Rows(TGrid& g)
{
    return Row(g, 1) + u'/' + Row(g, 2) + u'/' + Row(g, 3);
}

} // namespace

TEST(FillControl, GridKeysDriveTheFill)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    // Until the engine reports, the status tells that the lists are read.
    EXPECT_EQ(f.main.statusBar()->currentMessage(), QStringLiteral("Escanear listas de palabras..."));
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    const QString first = Rows(g);

    // A click on the grid shows the fill's status.
    f.main.statusBar()->clearMessage();
    QTest::mouseClick(f.w->Control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(f.main.statusBar()->currentMessage(), QStringLiteral("Rellenado no: 1.  Puntaje medio: 50.00"));

    // Left on the first fill: the previous-fill button is off, nothing moves.
    QTest::keyClick(f.w->Control, Qt::Key_Left);
    EXPECT_EQ(f.w->Filler->FillShowingNum.load(), 1);
    // Right searches the next fill; "," and "." browse between them.
    QTest::keyClick(f.w->Control, Qt::Key_Right);
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery && f.w->Filler->FillShowingNum.load() == 2; });
    const QString second = Rows(g);
    EXPECT_NE(second, first);
    QTest::keyClick(f.w->Control, Qt::Key_Comma);
    EXPECT_EQ(f.w->Filler->FillShowingNum.load(), 1);
    EXPECT_EQ(Rows(g), first);
    QTest::keyClick(f.w->Control, Qt::Key_Period);
    EXPECT_EQ(f.w->Filler->FillShowingNum.load(), 2);
    EXPECT_EQ(Rows(g), second);
    QTest::keyClick(f.w->Control, Qt::Key_Left);
    EXPECT_EQ(Rows(g), first);

    // Enter accepts the fill shown.
    QTest::keyClick(f.w->Control, Qt::Key_Return);
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    EXPECT_EQ(Rows(g), first);
    EXPECT_TRUE(g.HasChanged());
}

TEST(FillControl, EscapeCancelsAndAltRightRefillsFromTheBeginning)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    // The search goes back to its first slot and shows a fill with another
    // word there.
    QTest::keyClick(f.w->Control, Qt::Key_Right, Qt::AltModifier);
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery && f.w->Filler->FillShowingNum.load() == 2; });
    const TAutoFill& e = *f.w->AutoFiller();
    const int slot = e.FData->FindOrder[0];
    EXPECT_NE(e.PreviousFills[0].Words[size_t(slot)], e.PreviousFills[1].Words[size_t(slot)]);

    QTest::keyClick(f.w->Control, Qt::Key_Escape);
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    EXPECT_EQ(Rows(g), QStringLiteral(".../.#./..."));
}

TEST(FillControl, FillTimeShowsMinutesAndSeconds)
{
    FillWindow f;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    auto* panel = f.main.statusBar()->findChild<QLabel*>(QStringLiteral("PositionPanel"));
    ASSERT_NE(panel, nullptr);
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{5, "0 : 05"}, {65, "1 : 05"}, {75, "1 : 15"}, {600, "10 : 00"}, {6001, "100 : 01"}};
    for (const auto& c : cases) {
        f.w->FillTime = c.seconds;
        f.w->ShowFillTime();
        EXPECT_EQ(panel->text(), QString::fromLatin1(c.text));
    }
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    // The panel shows the cursor's square again.
    const QPoint c = f.w->TheGrid->CursorPos();
    EXPECT_EQ(panel->text(), QStringLiteral("%1 : %2").arg(c.x()).arg(c.y()));
}

TEST(FillControl, PangramFillNeedsAnAlphabetOfFiveLetters)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    g.Kind().AlphabetW = QStringLiteral("ABCD");
    g.Fill().FillSettings.FillOpt |= TAutoFillRec::FillOptPangram;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    ASSERT_EQ(f.boxes.Asked().size(), 1u);
    EXPECT_EQ(f.boxes.Asked()[0].caption, QStringLiteral("Rellenar grilla"));
    EXPECT_TRUE(f.boxes.Asked()[0].text.startsWith(
        QStringLiteral("El alfabeto seleccionado en las Propiedades de Pista no\ncontienen suficientes letras")));
    EXPECT_EQ(f.w->Filler, nullptr);
    EXPECT_EQ(f.w->FillerState, TFillState::NoFill);
}

TEST(FillControl, TheEndOfAFillRunsTheGridsChecksAgain)
{
    FillWindow f;
    TGrid& g = *f.w->TheGrid;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    auto* timer = g.findChild<QTimer*>(QStringLiteral("ChangeTimer"));
    if (timer)
        timer->stop();
    f.Panel("AcceptButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
    timer = g.findChild<QTimer*>(QStringLiteral("ChangeTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
}

TEST(FillControl, AdvancedFillSettingsReachTheEngine)
{
    const TProFillSettings saved = ProSettings().ProFillSettings;
    ProSettings().ProFillSettings.FillFromOpts = FillFromCursor | ShowBestAttempt;
    ProSettings().ProFillSettings.ExhaustiveRecursion = true;
    FillWindow f;
    QAction* random = f.main.findChild<QAction*>(QStringLiteral("RandomizationMen"));
    ASSERT_NE(random, nullptr);
    EXPECT_FALSE(f.main.RandomizedFill);
    random->trigger();
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    ProSettings().ProFillSettings = saved;
    ASSERT_NE(f.w->Filler, nullptr);
    EXPECT_TRUE(f.w->AutoFiller()->Options().Randomise);
    EXPECT_TRUE(f.w->AutoFiller()->Options().FillFromCursor);
    EXPECT_TRUE(f.w->AutoFiller()->Options().ShowBestAttempt);
    EXPECT_FALSE(f.w->AutoFiller()->Options().BackJump);
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
}

TEST(FillControl, TheFirstStatusPanelFollowsTheActiveWindow)
{
    FillWindow f;
    f.w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::FillQuery; });
    f.w->FillTime = 75;
    f.w->ShowFillTime();
    auto* panel = f.main.statusBar()->findChild<QLabel*>(QStringLiteral("PositionPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->text(), QStringLiteral("1 : 15"));
    // Another puzzle, not filling: its cursor's square.
    TCWWin* other = OpenPaintedWindow(f.main, {"....", "...."});
    other->TheGrid->SetCursorPos({3, 2});
    f.main.MdiArea()->setActiveSubWindow(f.w);
    f.main.MdiArea()->setActiveSubWindow(other);
    EXPECT_EQ(panel->text(), QStringLiteral("3 : 2"));
    // Back to the fill: its status and its time.
    f.main.MdiArea()->setActiveSubWindow(f.w);
    EXPECT_EQ(panel->text(), QStringLiteral("1 : 15"));
    EXPECT_EQ(f.main.statusBar()->currentMessage(), QStringLiteral("Rellenado no: 1.  Puntaje medio: 50.00"));
    f.Panel("CancelButton")->trigger();
    PumpOrDie([&] { return f.w->FillerState == TFillState::NoFill && !f.w->Filler; });
}
