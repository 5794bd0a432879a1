// The program's windows together: a puzzle open in the main window, then
// each window a command opens, in turn. Every key a window offers acts in
// that window (its own item fires, once) with the main window and the
// puzzle's items present, and no key is ever ambiguous between them; Enter
// in a text box presses no button; every window lies on the screen, has a
// caption and shows its labels as a reader should see them.

#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"
#include "tests/shell/Mnemonics.h"
#include "tests/shell/SourceFiles.h"
#include "tests/wordlists/ListHelpers.h"

#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "UnderWindowManager.h"
#include "base/Hints.h"
#include "base/OSProcs.h"
#include "base/ui/HintForm.h"
#include "base/ui/WindowProcs.h"
#include "grid/Squares.h"
#include "clues/ClueDatabase.h"
#include "clues/ui/ClueDatabaseManager.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/QXRichEdit.h"
#include "fill/AutoFill.h"
#include "fill/ui/StatDi.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ui/GridLibraryDi.h"
#include "shell/ClueEditorHost.h"
#include "wordlists/ui/AnagDi.h"
#include "wordlists/ui/WordFindDi.h"

#include <QAction>
#include <QTimer>
#include <QTabBar>
#include <QStandardPaths>
#include <QPointer>
#include <QProcess>
#include <QGroupBox>
#include <QFile>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QTreeWidget>
#include <QKeySequence>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qlx;
using namespace qlx::test;

namespace {

// Warnings of the toolkit's shortcut map while a test runs.
QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;
void CollectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("Ambiguous shortcut")))
        g_warnings << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// One window of the table: the command that opens it, on the puzzle window
// or the main window.
struct TToolWindow {
    const char* command;
    const char* caption; // names the row in failures
    bool modal = false; // a modal dialog: checked while it is open, from
                        // the responder that answers it
    // The keyboard walk: the control a user types into first (its object
    // name), what is typed into it before Enter (none: Enter is not tried
    // there), and what Enter did then.
    const char* first = nullptr;
    const char* typed = nullptr;
    bool (*entered)(QWidget* window) = nullptr;
    // A window opened from another window of the table (the caption of
    // that row), by its item of this name: walked from that window, which
    // it stands beside.
    const char* from = nullptr;
    // Letters the window's captions, as given, mark twice: the toolkit
    // moves between their controls on each press, so only the others are
    // checked for acting on their own control.
    const char* shared = "";
    // A panel of the main window that the command shows (the grid keeps
    // the focus and the keys while it shows).
    bool panel = false;
};

const TToolWindow kToolWindows[] = {
    {"FindWord1", "find word", false, "SearchText", "?O?",
     [](QWidget* x) {
         return !qobject_cast<TWordFindDiQX*>(x)->MatchList.Words().isEmpty();
     }},
    {"Anagram1", "anagrams", false, "AnagWord", "tac",
     [](QWidget* x) {
         CheckSynchronize(0);
         return qobject_cast<TAnagDi*>(x)->TheFinds->count() > 0;
     }},
    {"Browseclues1", "clue database manager", false, "WordEdit", "dog",
     [](QWidget* x) {
         return qobject_cast<TClueDatabaseManager*>(x)->CountLabel->text().endsWith(QStringLiteral(": 1"));
     }},
    {"ReviewCluesMenu", "review", false, "ReviewEdit"},
    // Nothing to type: the pages' tabs, the first character.
    {"WdStatMen", "statistics", false, "qt_tabwidget_tabbar"},
    {"InsCharMen", "character map", false, "Let128"},
    {"NotepadMen", "notepad", false, "Memo"},
    {"EditClueMenu", "clue editor", true, "ClueText"},
    {"PatternBut", "find word from the clue editor", false, "SearchText", nullptr, nullptr, "clue editor"},
    {"AnagBut", "anagrams from the clue editor", false, "AnagWord", nullptr, nullptr, "clue editor"},
    {"InsertCharacter1", "character map from the clue editor", false, "Let128", nullptr, nullptr, "clue editor"},
    {.command = "AutoFillMenu", .caption = "fill panel", .first = "Grid", .panel = true},
};

class WindowChecksTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        MakeUserKey();
        mainOwner = std::make_unique<TMain>();
        main = mainOwner.get();
        MsgBoxes().Clear();
        g_warnings.clear();
        g_previousHandler = qInstallMessageHandler(CollectWarnings);
        const QString dir = TempDir();
        main->S.ListDir = dir;
        main->S.SettingFile = dir + QStringLiteral("/settings.bin");
        main->S.AnagramList = QStringLiteral("palabras");
        main->S.ListUsages.MaxWordsInAnag = 1;
        main->LoadedLists.AddSorted(QStringLiteral("palabras"),
                                    MakeList(dir + "/palabras.lst", kCharsetUTF8,
                                             {{"CAT", 50}, {"ACT", 50}, {"TAC", 50}, {"DOG", 50}, {"GOD", 50}}));
        main->WordLists << QStringLiteral("palabras");
        // A clue database for the puzzle, so the manager shows its rows
        // and filter.
        main->S.DatabaseDir = dir + u'/';
        {
            TClueDatabase db(main->FullDataFilename(QStringLiteral("Pistas")), true);
            TClueDataList list;
            for (const char* word : {"cat", "act", "dog"}) {
                auto r = std::make_unique<TClueData>();
                r->Word = QString::fromLatin1(word);
                r->Clue = QStringLiteral("Pista de ") + r->Word;
                list.push_back(std::move(r));
            }
            db.MergeClues(list, cmaUpdateDate, false);
        }
        main->show();
        CreateMainClueEditor(*main);
        w = OpenPaintedWindow(*main, {"CAT", "A.#", "TO#"});
        w->TheGrid->SetDatabase(main->FullDataFilename(QStringLiteral("Pistas")), false);
        main->activateWindow();
        w->Control->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        qInstallMessageHandler(g_previousHandler);
        MsgBoxes().decide = nullptr;
        for (TCWWin* x : main->PuzzleWindows())
            x->TheGrid->SetHasChanged(false);
        MsgBoxes().Clear();
        mainOwner.reset();
    }

    QAction* Command(const char* name)
    {
        if (QAction* a = w->MenuItem(name))
            return a;
        return main->findChild<QAction*>(QString::fromLatin1(name));
    }

    // Runs the command as its menu item does.
    bool Trigger(const char* command)
    {
        QAction* a = Command(command);
        EXPECT_NE(a, nullptr) << command;
        if (!a)
            return false;
        if (auto* menu = qobject_cast<QMenu*>(a->parent()); menu && main->ActiveCWWin())
            main->ActiveCWWin()->RunOpeningHandler(menu);
        a->setEnabled(true);
        a->trigger();
        return true;
    }

    // Runs the command and returns the top-level window it showed (or
    // brought forward), active.
    QWidget* Open(const char* command)
    {
        QSet<QWidget*> before;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                before.insert(t);
        if (!Trigger(command))
            return nullptr;
        QApplication::processEvents();
        QWidget* opened = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.contains(t) && t != main && !qobject_cast<QMenu*>(t))
                opened = t;
        if (!opened && QApplication::activeWindow() != main)
            opened = QApplication::activeWindow();
        if (opened) {
            opened->activateWindow();
            QApplication::setActiveWindow(opened);
            QApplication::processEvents();
        }
        return opened;
    }

    // The fill panel walked by keys (defined with the keyboard walk).
    void WalkFillPanel(const TToolWindow& row);
    void OpenEditorWindows(TEditDi* editor, const std::function<QWidgetList()>& shownWindows);

    std::unique_ptr<TMain> mainOwner;
    TMain* main = nullptr;
    TCWWin* w = nullptr;
};

// The widget the action is reachable from, visible in the window.
QWidget* KeyTarget(QAction* a, QWidget* window)
{
    for (QObject* o : a->associatedObjects()) {
        auto* x = qobject_cast<QWidget*>(o);
        if (x && !qobject_cast<QMenu*>(x) && x->window() == window && x->isVisible())
            return x;
    }
    return nullptr;
}

// A text box keeps its own editing keys (Ctrl+C copies its text).
bool TextBoxKeepsKey(QWidget* focus, const QKeySequence& key)
{
    if (!qobject_cast<QLineEdit*>(focus) && !qobject_cast<QTextEdit*>(focus) && !qobject_cast<QPlainTextEdit*>(focus))
        return false;
    QKeyEvent probe(QEvent::ShortcutOverride, key[0].key(), key[0].keyboardModifiers());
    probe.ignore();
    QCoreApplication::sendEvent(focus, &probe);
    return probe.isAccepted();
}

// Sends every key the window's items offer, each with the focus where the
// item is reachable, and expects that item to fire once. reopen shows the
// window again when a key closed it.
void WalkKeys(const TToolWindow& row, QWidget* window, const std::function<QWidget*()>& reopen)
{
    QList<QAction*> actions = window->findChildren<QAction*>();
    for (QAction* a : window->actions())
        if (!actions.contains(a))
            actions << a;
    for (QAction* a : actions) {
        if (a->shortcuts().isEmpty() || !a->isEnabled() || !a->isVisible())
            continue;
        for (const QKeySequence& key : a->shortcuts()) {
            // The window may have closed on the last key.
            if (!window->isVisible())
                window = reopen();
            ASSERT_NE(window, nullptr);
            QWidget* target = KeyTarget(a, window);
            if (!target || !a->isEnabled())
                continue;
            window->activateWindow();
            QApplication::setActiveWindow(window);
            target->setFocus();
            QApplication::processEvents();
            QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : target;
            if (a->shortcutContext() != Qt::WindowShortcut && focus != target && !target->isAncestorOf(focus))
                continue; // a control that takes no focus
            if (TextBoxKeepsKey(focus, key))
                continue;
            QSignalSpy fired(a, &QAction::triggered);
            QTest::keyClick(focus, key[0].key(), key[0].keyboardModifiers());
            QApplication::processEvents();
            EXPECT_EQ(fired.count(), 1) << row.caption << ": " << a->objectName().toStdString() << " ("
                                        << a->text().toStdString() << ") on " << key.toString().toStdString();
        }
    }
    EXPECT_TRUE(g_warnings.isEmpty()) << row.caption << ": " << g_warnings.join(QLatin1Char('\n')).toStdString();
    g_warnings.clear();
    if (window->isVisible())
        window->close();
    QApplication::processEvents();
}

TEST_F(WindowChecksTest, EveryKeyOfEveryToolWindowFiresItsOwnItem)
{
    // A modal row is walked while its dialog is open; whatever its keys
    // open in turn is closed at once.
    const TToolWindow* walking = nullptr;
    QDialog* walked = nullptr;
    ModalAnswers answer([&](QDialog& d) {
        if (walking && !walked) {
            walked = &d;
            WalkKeys(*walking, &d, [&d]() -> QWidget* {
                d.show();
                return &d;
            });
        }
        return int(QDialog::Rejected);
    });
    for (const TToolWindow& row : kToolWindows) {
        if ((row.from || row.panel))
            continue;
        SCOPED_TRACE(row.caption);
        if (row.modal) {
            walking = &row;
            walked = nullptr;
            Open(row.command);
            EXPECT_NE(walked, nullptr) << row.caption << " did not open";
            walking = nullptr;
            continue;
        }
        QWidget* window = Open(row.command);
        ASSERT_NE(window, nullptr) << row.caption << " did not open";
        WalkKeys(row, window, [&] { return Open(row.command); });
    }
}

// The fill panel: while a fill is offered, the keys of the puzzle's grid
// press the panel's buttons, each its own and once.
TEST_F(WindowChecksTest, EveryKeyOfTheFillPanelPressesItsOwnButton)
{
    MakeList(main->S.ListDir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
             {{"NOR", 50},
              {"TEN", 50},
              {"NAT", 50},
              {"RAN", 50},
              {"CAT", 50},
              {"TAR", 50},
              {"CAR", 50},
              {"RAT", 50},
              {"TEA", 50}});
    // Each fill starts on a new 3×3 puzzle with a block in the middle.
    OpenFillWindow(*main, main->S.ListDir, 3, 3);
    TCWWin* fw = nullptr;
    ModalAnswers reject([](QDialog& d) {
        ADD_FAILURE() << "the fill opened " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
    auto button = [&](const char* name) {
        return main->FillPanel->findChild<QAction*>(QString::fromLatin1(name));
    };
    auto showing = [&] {
        return fw->Filler ? fw->Filler->FillShowingNum.load() : 0;
    };
    auto offered = [&](int n) {
        return fw->FillerState == TFillState::FillQuery && showing() == n && button("AcceptButton")->isEnabled();
    };
    auto ended = [&] {
        return fw->FillerState == TFillState::NoFill && !fw->Filler
            && fw->MenuItem(QStringLiteral("AutoFillMenu"))->isEnabled();
    };
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* button;
        int from; // the fill shown when the key is sent
        int after; // the fill shown once it acted (0: the fill ended)
    } keys[] = {
        {Qt::Key_Right, Qt::NoModifier, "NextButton", 1, 2},    {Qt::Key_Period, Qt::NoModifier, "NextButton", 1, 2},
        {Qt::Key_Left, Qt::NoModifier, "PrevButton", 2, 1},     {Qt::Key_Comma, Qt::NoModifier, "PrevButton", 2, 1},
        {Qt::Key_Right, Qt::AltModifier, "RefillButton", 2, 3}, {Qt::Key_Return, Qt::NoModifier, "AcceptButton", 1, 0},
        {Qt::Key_P, Qt::AltModifier, "AcceptButton", 1, 0},     {Qt::Key_S, Qt::AltModifier, "AcceptButton", 1, 0},
        {Qt::Key_Escape, Qt::NoModifier, "CancelButton", 1, 0},
    };
    for (const auto& k : keys) {
        const std::string name = QKeySequence(k.modifiers | k.key).toString().toStdString();
        SCOPED_TRACE(name);
        if (!fw || !fw->Filler) {
            fw = OpenPaintedWindow(*main, {"...", ".#.", "..."});
            fw->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Prueba");
            fw->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
            PumpOrDie([&] { return offered(1); }, "the fill's first offer");
        }
        while (showing() != k.from) {
            const int to = showing() < k.from ? showing() + 1 : showing() - 1;
            button(to > showing() ? "NextButton" : "PrevButton")->trigger();
            PumpOrDie([&] { return offered(to); }, "the fill's offer to start from");
        }
        ASSERT_TRUE(main->FillPanel->isVisible());
        main->activateWindow();
        QApplication::setActiveWindow(main);
        fw->Control->setFocus();
        QApplication::processEvents();
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        const QList<QAction*> panel = main->FillPanel->findChildren<QAction*>();
        for (QAction* a : panel)
            spies.push_back(std::make_unique<QSignalSpy>(a, &QAction::triggered));
        QTest::keyClick(fw->Control, k.key, k.modifiers);
        QApplication::processEvents();
        for (size_t i = 0; i < spies.size(); ++i) {
            const QAction* a = panel[qsizetype(i)];
            EXPECT_EQ(spies[i]->count(), a->objectName() == QLatin1String(k.button) ? 1 : 0)
                << name << " on " << a->objectName().toStdString();
        }
        if (k.after == 0) {
            PumpOrDie(ended, "the fill's end");
        } else {
            PumpOrDie([&] { return offered(k.after); }, "the fill's next offer");
        }
        EXPECT_TRUE(g_warnings.isEmpty()) << name << ": " << g_warnings.join(QLatin1Char('\n')).toStdString();
        g_warnings.clear();
    }
}

// Enter in a text box of a tool window does what the box means: it never
// presses a button of the window, and opens no other window.
TEST_F(WindowChecksTest, EnterInATextBoxPressesNoButton)
{
    bool modalShown = false;
    ModalAnswers watch([&](QDialog& d) {
        modalShown = true;
        ADD_FAILURE() << "Enter opened " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
    for (const TToolWindow& row : kToolWindows) {
        if (row.modal || (row.from || row.panel))
            continue;
        SCOPED_TRACE(row.caption);
        QWidget* window = Open(row.command);
        ASSERT_NE(window, nullptr);
        for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
            if (!box->isVisible() || !box->isEnabled() || box->isReadOnly())
                continue;
            if (!window->isVisible())
                window = Open(row.command);
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
            for (QPushButton* b : buttons)
                spies.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
            window->activateWindow();
            QApplication::setActiveWindow(window);
            box->setFocus();
            QApplication::processEvents();
            QTest::keyClick(box, Qt::Key_Return);
            QApplication::processEvents();
            for (size_t i = 0; i < spies.size(); ++i)
                EXPECT_EQ(spies[i]->count(), 0) << "Enter in " << box->objectName().toStdString() << " pressed "
                                                << buttons[int(i)]->text().toStdString();
        }
        if (window->isVisible())
            window->close();
        QApplication::processEvents();
    }
    EXPECT_FALSE(modalShown);
}

// The clue database manager: Enter in the answer box and in the filter box
// filters the rows and opens nothing.
TEST_F(WindowChecksTest, EnterInTheManagersBoxesFiltersAndOpensNothing)
{
    QWidget* window = Open("Browseclues1");
    auto* manager = qobject_cast<TClueDatabaseManager*>(window);
    ASSERT_NE(manager, nullptr);
    bool modalShown = false;
    ModalAnswers watch([&](QDialog&) {
        modalShown = true;
        return int(QDialog::Rejected);
    });
    QSignalSpy newDb(manager->btnNew, &QPushButton::clicked);
    manager->WordEdit->setFocus();
    QTest::keyClicks(manager->WordEdit, QStringLiteral("dog"));
    QTest::keyClick(manager->WordEdit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(manager->CountLabel->text().endsWith(QStringLiteral(": 1")))
        << manager->CountLabel->text().toStdString();
    manager->WordEdit->clear();
    // The filter without a field says so; the message takes the focus as a
    // real one does.
    MsgBoxes().decide = [](const MsgBoxRequest&) {
        if (QWidget* f = QApplication::focusWidget())
            f->clearFocus();
        return 0;
    };
    manager->FilterEdit->setFocus();
    QTest::keyClicks(manager->FilterEdit, QStringLiteral("ca"));
    QTest::keyClick(manager->FilterEdit, Qt::Key_Return);
    QApplication::processEvents();
    MsgBoxes().decide = nullptr;
    EXPECT_EQ(newDb.count(), 0);
    EXPECT_FALSE(modalShown) << "Enter opened \"Nuevo DB\"";
}

// What a reader sees wrong in a window: no caption or one naming another
// system, a literal "&" in a label, a ticked box that cannot be changed.
QStringList LabelFaults(QWidget* window)
{
    QStringList faults;
    if (window->windowTitle().trimmed().isEmpty())
        faults << QStringLiteral("no caption");
    if (window->windowTitle().contains(QLatin1String("Windows")))
        faults << QStringLiteral("caption ") + window->windowTitle();
    for (QLabel* l : window->findChildren<QLabel*>()) {
        const QString t = QString(l->text()).replace(QLatin1String("&&"), QString());
        if (l->isVisibleTo(window) && !l->buddy() && t.contains(u'&') && !Qt::mightBeRichText(l->text()))
            faults << QStringLiteral("label ") + l->text();
    }
    for (QCheckBox* c : window->findChildren<QCheckBox*>())
        if (c->isVisibleTo(window) && !c->isEnabled() && c->isChecked())
            faults << QStringLiteral("disabled ticked box ") + c->text();
    return faults;
}

// The tool windows above and the dialogs of these commands: the clue
// properties, the new-puzzle wizard, the preferences and the theme.
const TToolWindow kDialogs[] = {
    // Nothing to type first: the pages' tabs.
    {.command = "ClueFontMenu",
     .caption = "clue properties",
     .modal = true,
     .first = "qt_tabwidget_tabbar",
     .shared = "M"},
    {"New1", "new-puzzle wizard", false, "StyleBut1"},
    {.command = "Preferences1", .caption = "preferences", .modal = true, .first = "qt_tabwidget_tabbar", .shared = "A"},
    {"DarkLighttheme1", "theme", false, "DefRadio"},
};

TEST_F(WindowChecksTest, EveryWindowHasACaptionAndShowsItsLabelsRight)
{
    QStringList seen;
    ModalAnswers check([&](QDialog& d) {
        seen << d.windowTitle();
        const QStringList faults = LabelFaults(&d);
        EXPECT_TRUE(faults.isEmpty()) << d.objectName().toStdString() << ": "
                                      << faults.join(QStringLiteral("; ")).toStdString();
        return int(QDialog::Rejected);
    });
    std::vector<const char*> commands;
    for (const TToolWindow& row : kToolWindows)
        if (!(row.from || row.panel))
            commands.push_back(row.command);
    for (const TToolWindow& row : kDialogs)
        commands.push_back(row.command);
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        const qsizetype before = seen.size();
        QWidget* window = Open(command);
        if (!window) {
            EXPECT_GT(seen.size(), before) << command << " opened no window";
            continue;
        }
        const QStringList faults = LabelFaults(window);
        EXPECT_TRUE(faults.isEmpty()) << window->objectName().toStdString() << ": "
                                      << faults.join(QStringLiteral("; ")).toStdString();
        window->close();
        QApplication::processEvents();
    }
}

// Every window a command opens lies wholly on the screen's work area, with
// the main window near each of its edges.
TEST_F(WindowChecksTest, EveryWindowOpensOnTheScreenWithTheMainWindowAtEachEdge)
{
    const QRect area = main->screen()->availableGeometry();
    const QSize size(area.width() / 2, area.height() / 2);
    const QPoint places[] = {area.topLeft(), QPoint(area.right() - size.width() + 1, area.top()),
                             QPoint(area.left(), area.bottom() - size.height() + 1),
                             QPoint(area.right() - size.width() + 1, area.bottom() - size.height() + 1)};
    int dialogs = 0;
    ModalAnswers check([&](QDialog& d) {
        ++dialogs;
        EXPECT_TRUE(area.contains(FrameGeometry(&d)))
            << d.objectName().toStdString() << " at " << d.x() << "," << d.y() << " " << d.width() << "x" << d.height();
        return int(QDialog::Rejected);
    });
    for (const QPoint& at : places) {
        main->setGeometry(QRect(at, size));
        QApplication::processEvents();
        for (const TToolWindow& row : kToolWindows) {
            if ((row.from || row.panel))
                continue;
            SCOPED_TRACE(row.caption);
            if (row.modal) {
                // Checked by the responder while it is open.
                const int before = dialogs;
                Open(row.command);
                EXPECT_GT(dialogs, before) << row.caption << " did not open";
                continue;
            }
            QWidget* window = Open(row.command);
            ASSERT_NE(window, nullptr);
            // A window the user left off the screen comes back onto it.
            window->move(area.right() - 10, area.bottom() - 10);
            window->hide();
            window = Open(row.command);
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(area.contains(window->geometry()))
                << row.caption << " at " << window->x() << "," << window->y() << " " << window->width() << "x"
                << window->height() << " with the main window at " << at.x() << "," << at.y();
            window->close();
            QApplication::processEvents();
        }
    }
}

TEST_F(WindowChecksTest, TheAnagramWindowFirstOpensInTheMiddleOfTheScreen)
{
    QWidget* window = Open("Anagram1");
    ASSERT_NE(window, nullptr);
    const QRect area = window->screen()->availableGeometry();
    EXPECT_LE((FrameGeometry(window).center() - area.center()).manhattanLength(), 2)
        << window->x() << "," << window->y();
}

// F1, "Contenido" and "Teclado" with no browser to start: the user is told
// and given the address.
TEST_F(WindowChecksTest, HelpWithoutABrowserShowsTheAddress)
{
    UrlOpener previous = SetUrlOpener([](const QUrl&) { return false; });
    struct TRestore {
        UrlOpener& p;
        ~TRestore() { SetUrlOpener(p); }
    } restore{previous};
    const QString kAddress = QStringLiteral("https://www.quorlex.com/ayuda/");
    for (const char* item : {"ContentstF11", "Keyboard1"}) {
        MsgBoxes().Clear();
        QAction* a = main->findChild<QAction*>(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << item;
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(kAddress)) << MsgBoxes().Asked()[0].text.toStdString();
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QStringLiteral("No se pudo abrir el navegador")));
    }
    MsgBoxes().Clear();
    main->activateWindow();
    w->Control->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w->Control, Qt::Key_F1);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(kAddress));
}

// The addresses the program hands to the browser while the object lives.
struct CapturedUrls {
    CapturedUrls()
        : previous(SetUrlOpener([this](const QUrl& u) {
            opened.push_back(u.toString());
            return true;
        }))
    {
    }
    ~CapturedUrls() { SetUrlOpener(previous); }
    std::vector<QString> opened;
    UrlOpener previous;
};

// The classes of the program whose code gives a window its help topic, each
// with where it does so, read from the sources: a window that gets a topic
// later joins the check below without anyone listing it by hand. Every
// topic goes through SetHelpContext; the property behind it is named
// nowhere else.
std::map<QString, QStringList> ClassesThatGiveHelpTopics(QStringList& bypasses)
{
    const QString helpers = QStringLiteral("base/ui/HelpTopics.cpp");
    for (const auto& [owner, where] : ProgramLinesByOwner([&](const QString&path, const QString&line) {
             return path != helpers && line.contains(QLatin1String("\"helpContext\""));
         }))
        bypasses << where;
    return ProgramLinesByOwner([&](const QString& path, const QString& line) {
        return path != helpers && line.contains(QLatin1String("SetHelpContext("))
            && !line.trimmed().startsWith(QLatin1String("//"));
    });
}

// Every window with a help topic opens it on F1 and on its "Ayuda" button,
// a modal one as well while it blocks the main window. The table says how
// a user opens each window; it has to name every class whose code gives a
// window a topic.
TEST_F(WindowChecksTest, EveryWindowOpensItsHelpTopicOnF1AndItsHelpButton)
{
    CapturedUrls urls;
    std::vector<QString>& opened = urls.opened;
    ScriptedFileDialogs files;
    const QString dir = TempDir();
    main->S.GridLibraryDir = dir + QStringLiteral("/Grillas");
    // The shipped page templates, for the web page export.
    main->S.TemplateDir = QDir::cleanPath(TestPath(QStringLiteral("data")) + QStringLiteral("/../../data/Templates"));
    QDir().mkpath(main->S.GridLibraryDir);
    for (const char* name : {"Mine", "Other"}) {
        TGridLibrary lib(main->GridLibraryFile(QString::fromLatin1(name)));
        TGrid pattern(3, 3);
        lib.Add(QStringLiteral("abierta"), pattern, false);
        lib.SaveToFile();
    }
    // A command run on a new blank puzzle (for the commands that make one
    // out of it), or on a new sudoku.
    auto onBlank = [this](const char* name) {
        return [this, name] {
            w = OpenPaintedWindow(*main, {"...", "...", "..."});
            Open(name);
        };
    };
    auto onSudoku = [this](const char* name) {
        return [this, name] {
            w = OpenPaintedWindow(*main, {"1..2", "....", "....", "...."});
            w->TheGrid->MakeSudokuGrid(2, 2);
            w->TheGrid->SetSudoku();
            w->TheGrid->Kind().AlphabetW = QStringLiteral("1234");
            Open(name);
        };
    };
    // The grid-library manager, open on a library, runs one of its commands.
    auto manager = [&](const std::function<void(TGridLibraryDi&)>& command) {
        return [this, command] {
            Open("GridLibraries1");
            TGridLibraryDi* d = main->GridLibraryManager;
            ASSERT_NE(d, nullptr);
            d->TreeView->setCurrentItem(d->TreeView->topLevelItem(0));
            command(*d);
            d->close();
        };
    };
    // A web page of the puzzle, saved where the test says: the window of
    // its files follows.
    auto webPage = [&] {
        files.saves.push_back(dir + QStringLiteral("/pagina.html"));
        Open("Printablestaticpage1");
    };
    struct THelpRow {
        const char* source; // the class whose code gives the topic
        const char* window; // the object name of the window that shows
        int context;
        bool modal;
        bool button; // the window has an "Ayuda" button
        std::function<void()> open;
        // A window opened from another modal one: the button of that one
        // (its object name, then the button's) that opens it.
        std::pair<const char*, const char*> from{nullptr, nullptr};
    };
    auto command = [this](const char* name) {
        return [this, name] {
            Open(name);
        };
    };
    const THelpRow rows[] = {
        {"TWordFindDiQX", "WordFindDiQX", 14, false, false, command("FindWord1")},
        {"TAnagDi", "AnagDi", 10, false, false, command("Anagram1")},
        {"TNotepadDi", "NotepadDi", 7000, false, false, command("NotepadMen")},
        {"TGridLibraryDi", "GridLibraryDi", 9002, false, false, command("GridLibraries1")},
        {"TEditDi", "EditDi", 28, true, false, command("EditClueMenu")},
        {"TLinkWordsDi", "LinkWordsDi", 29, true, true, command("LinkMenu")},
        {"TListUsageDi", "ListUsageDi", 44, true, true, command("ListUsageMenu")},
        {"TPropertyBox", "PropertyBox", 116, true, false, command("Squareproperties1")},
        {"TPrefDi", "PrefDi", 120, true, true, command("Preferences1")},
        {"TAutoFillDi", "AutoFillDi", 110, true, false, command("FillGridMenu")},
        {"TWordListDi", "WordListDi", 100, true, true, command("WordListManager1")},
        {"TExportDi", "ExportDi", 117, true, true, command("Export1")},
        {"TAppletExportDi", "AppletExportDi", 5004, true, true, command("Interactivecrossword1")},
        {"TJavaProp", "JavaProp", 5004, true, true, command("Interactivecrossword1"), {"AppletExportDi", "AppOptBut"}},
        {"TUploadDi", "UploadDi", 5016, true, true, webPage},
        {"TAppWebExportPort", "UploadDi", 5016, true, true, webPage},
        {"TSudokuFillForm", "SudokuFillForm", 6000, true, false, onSudoku("AutoFillMenu")},
        {"TVocabDi", "VocabDi", 320, true, false, onBlank("VocabMen")},
        {"TVocabDi", "VocabDi", 8000, true, false, onBlank("WordSearchMen")},
        {"TUseLibGridDi", "UseLibGridDi", 5006, true, false, onBlank("UseGridLibMen")},
        {"TAddGridDi", "AddGridDi", 5007, true, false, command("AddGridLibMen")},
        {"TMain", "AddGridDi", 5008, true, false,
         [&] {
             files.ChooseFiles({dir + QStringLiteral("/uno.qlx")});
             Open("AddGridPatsMen");
         }},
        {"TPatternRenameDi", "PatternRenameDi", 5007, true, false,
         manager([](TGridLibraryDi& d) { d.RenamePatternsClick(); })},
        {"TMergelibDi", "MergelibDi", 5010, true, false, manager([](TGridLibraryDi& d) { d.MergeClick(false); })},
        {"THintForm", "HintForm", 5003, true, false,
         [] {
             // In its own window, as the program shows hints.
             const HintPresenter previous = SetHintPresenter(nullptr);
             InstallHintForm();
             ShowHintDlg(QStringLiteral("Abrir rompecabezas"), QStringLiteral("La grilla está bloqueada."), 0x1000000,
                         QString(), HINT_OK, 5003);
             SetHintPresenter(previous);
         }},
    };

    // The table names exactly the classes that give topics.
    QStringList bypasses;
    const std::map<QString, QStringList> sources = ClassesThatGiveHelpTopics(bypasses);
    EXPECT_TRUE(bypasses.isEmpty()) << "a topic set past SetHelpContext at " << bypasses.join(u' ').toStdString();
    EXPECT_GE(sources.size(), 20u);
    QSet<QString> listed;
    for (const THelpRow& row : rows)
        listed << QString::fromLatin1(row.source);
    // The wizard gives topics only to the items of its recent-files menu,
    // which it makes as the menu opens; StartWizardTest presses F1 there.
    const QSet<QString> itemTopicsOnly{QStringLiteral("TStartWizDi")};
    for (const auto& [owner, where] : sources)
        EXPECT_TRUE(listed.contains(owner) || itemTopicsOnly.contains(owner))
            << owner.toStdString() << " gives a window a help topic (" << where.join(u' ').toStdString()
            << ") that no row opens";
    for (const QString& owner : listed)
        EXPECT_TRUE(sources.count(owner)) << owner.toStdString() << " gives no window a help topic";

    auto topic = [](int context) {
        return QStringLiteral("tema=%1").arg(context);
    };
    // The "Ayuda" button as the user reads it.
    auto helpButton = [](QWidget* window) -> QPushButton* {
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->window() == window && b->text().remove(u'&') == QLatin1String("Ayuda"))
                return b;
        return nullptr;
    };
    // F1 on the window's focused control (the window itself when none has
    // the focus), then a click on its help button.
    auto check = [&](QWidget* window, const THelpRow& row) {
        opened.clear();
        QWidget* at = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(at, Qt::Key_F1);
        ASSERT_EQ(opened.size(), 1u) << row.window << ": F1 opened nothing";
        EXPECT_TRUE(opened.back().endsWith(topic(row.context))) << row.window << ": " << opened.back().toStdString();
        QPushButton* help = helpButton(window);
        EXPECT_EQ(help != nullptr, row.button) << row.window;
        if (help) {
            EXPECT_TRUE(help->isVisibleTo(window)) << row.window;
            opened.clear();
            help->click();
            ASSERT_EQ(opened.size(), 1u) << row.window << ": the help button opened nothing";
            EXPECT_TRUE(opened.back().endsWith(topic(row.context))) << opened.back().toStdString();
        }
    };
    const THelpRow* current = nullptr;
    bool seen = false;
    ModalAnswers answer([&](QDialog& d) {
        if (current && !seen && d.objectName() == QLatin1String(current->window)) {
            seen = true;
            // As exec() shows it: modal, active, the main window blocked.
            d.hide();
            d.setWindowModality(Qt::ApplicationModal);
            d.show();
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            EXPECT_EQ(QApplication::activeModalWidget(), &d);
            check(&d, *current);
            return int(QDialog::Rejected);
        }
        if (current && current->from.first && d.objectName() == QLatin1String(current->from.first)) {
            if (auto* button = d.findChild<QPushButton*>(QString::fromLatin1(current->from.second)))
                button->click();
            return int(QDialog::Rejected);
        }
        // A one-time hint on the way is passed with OK, and the web page
        // export goes on to write its page.
        if (d.objectName() == QLatin1String("ExportWebStaticDi")) {
            if (auto* save = d.findChild<QPushButton*>(QStringLiteral("HTMExpBut")))
                save->click();
            return int(QDialog::Rejected);
        }
        return d.objectName() == QLatin1String("HintForm") ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    for (const THelpRow& row : rows) {
        SCOPED_TRACE(std::string(row.source) + " " + row.window);
        main->activateWindow();
        w->Control->setFocus();
        QApplication::processEvents();
        MsgBoxes().Clear();
        if (row.modal) {
            current = &row;
            seen = false;
            row.open();
            EXPECT_TRUE(seen) << row.window << " did not open; said: "
                              << (MsgBoxes().Asked().empty() ? std::string()
                                                             : MsgBoxes().Asked().back().text.toStdString());
            current = nullptr;
            continue;
        }
        row.open();
        QWidget* window = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->objectName() == QLatin1String(row.window))
                window = t;
        ASSERT_NE(window, nullptr) << row.window << " did not open";
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        check(window, row);
        window->close();
        QApplication::processEvents();
    }
}

// F1 on a highlighted menu item opens the item's own topic; on an item
// that names none, the topic of its window.
TEST_F(WindowChecksTest, HelpOnAHighlightedMenuItemOpensItsTopic)
{
    CapturedUrls urls;
    struct TItem {
        const char* menu;
        const char* item;
        int context;
    };
    auto press = [&](QWidget* window, const TItem& it) {
        SCOPED_TRACE(it.item);
        auto* menu = window->findChild<QMenu*>(QString::fromLatin1(it.menu));
        ASSERT_NE(menu, nullptr);
        QAction* item = menu->findChild<QAction*>(QString::fromLatin1(it.item));
        if (!item)
            for (QAction* a : menu->actions())
                if (a->objectName() == QLatin1String(it.item))
                    item = a;
        ASSERT_NE(item, nullptr);
        menu->popup(window->mapToGlobal(QPoint(10, 10)));
        QApplication::processEvents();
        item->setVisible(true);
        item->setEnabled(true);
        menu->setActiveAction(item);
        ASSERT_EQ(menu->activeAction(), item);
        urls.opened.clear();
        QTest::keyClick(menu, Qt::Key_F1);
        ASSERT_EQ(urls.opened.size(), 1u) << "F1 opened nothing";
        EXPECT_TRUE(urls.opened.back().endsWith(QStringLiteral("tema=%1").arg(it.context)))
            << urls.opened.back().toStdString();
        menu->close();
        QApplication::processEvents();
    };
    // The word-list manager's menus, the shortcut menu of its list names
    // copying the topics of the items it repeats.
    const TItem manager[] = {
        {"WordListMenu", "CopyTextMenu", 100},
        {"WordListMenu", "Addotherlists1", 103},
        {"WordListMenu", "AddClip", 100},
        {"WordListMenu", "Equivalentletters1", 5019},
        {"WordListMenu", "UndoMen", 100},
        {"Convert1", "PlainTextMenu", 107},
        {"Convert1", "PlainThemeMenu", 107},
        {"Files1", "ViewfolderinWindowsExplorer1", 99},
        {"Files1", "Backup1", 5032},
        {"Files1", "Restorefrombackup1", 5032},
        {"Files1", "Reloadfromdisk1", 99},
        {"LeftPopup", "Addotherlists1Copy", 103},
        {"LeftPopup", "Equivalentletters1Copy", 5019},
    };
    bool seen = false;
    ModalAnswers answer([&](QDialog& d) {
        if (d.objectName() == QLatin1String("WordListDi")) {
            seen = true;
            d.setWindowModality(Qt::ApplicationModal);
            d.show();
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
            for (const TItem& it : manager)
                press(&d, it);
        }
        return int(QDialog::Rejected);
    });
    Open("WordListManager1");
    EXPECT_TRUE(seen);
    // The anagram window's save command.
    QWidget* anagrams = Open("Anagram1");
    ASSERT_NE(anagrams, nullptr);
    press(anagrams, {"POpupSave", "SaveWordMen", 14});
    press(anagrams, {"POpupSave", "OptMen", 10});
}

// A web address typed into the notepad shows as a link, and a click on it
// opens the browser; the notes keep the text as typed.
TEST_F(WindowChecksTest, TheNotepadsWebAddressesAreLinksThatOpenTheBrowser)
{
    CapturedUrls urls;
    std::vector<QString>& opened = urls.opened;
    QWidget* notepad = Open("NotepadMen");
    ASSERT_NE(notepad, nullptr);
    auto* memo = notepad->findChild<TQXRichEdit*>(QStringLiteral("Memo"));
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Visite www.ejemplo.com/pistas, o https://quorlex.com hoy"));
    QApplication::processEvents();
    const QString text = memo->toPlainText();
    struct TLink {
        QString address;
        QString opens;
    };
    for (const TLink& link :
         {TLink{QStringLiteral("www.ejemplo.com/pistas"), QStringLiteral("https://www.ejemplo.com/pistas")},
          TLink{QStringLiteral("https://quorlex.com"), QStringLiteral("https://quorlex.com")}}) {
        SCOPED_TRACE(link.address.toStdString());
        const int start = int(text.indexOf(link.address));
        ASSERT_GE(start, 0);
        // Shown underlined in the link colour, the comma after it not.
        const QTextBlock block = memo->document()->findBlock(start);
        bool underlined = false;
        for (const QTextLayout::FormatRange& r : block.layout()->formats())
            if (r.start == start - block.position() && r.length == link.address.size() && r.format.fontUnderline())
                underlined = true;
        EXPECT_TRUE(underlined);
        EXPECT_EQ(memo->UrlAt(start + 3), link.address);
        // A click in its middle opens it.
        QTextCursor c(memo->document());
        c.setPosition(start + int(link.address.size()) / 2);
        const QPoint at = memo->cursorRect(c).center() + QPoint(2, 0);
        opened.clear();
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened.front(), link.opens);
    }
    // A click on plain text opens nothing.
    QTextCursor c(memo->document());
    c.setPosition(2);
    opened.clear();
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, Qt::NoModifier, memo->cursorRect(c).center());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(memo->UrlAt(2).isEmpty());
    // The stored notes hold no link format: no underline in them.
    notepad->close();
    QApplication::processEvents();
    const QString notes = w->TheGrid->Texts().NotepadText;
    EXPECT_TRUE(notes.contains(QStringLiteral("www.ejemplo.com/pistas"))) << notes.toStdString();
    EXPECT_FALSE(notes.contains(QStringLiteral("\\ul"))) << notes.toStdString();
}

// "Archivo > Estadísticas..." opens the puzzle's statistics while it is
// edited and the statistics of a fill on show; it is not offered while a
// grid fill searches, nor for a sudoku.
TEST_F(WindowChecksTest, TheFileMenuOpensTheStatisticsAlsoOfAShownFill)
{
    MakeList(main->S.ListDir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
             {{"NOR", 50}, {"TEN", 50}, {"NAT", 50}, {"RAN", 50}, {"CAT", 50}, {"TAR", 50}, {"CAR", 50}, {"RAT", 50}});
    OpenFillWindow(*main, main->S.ListDir, 3, 3);
    ModalAnswers reject([](QDialog& d) {
        ADD_FAILURE() << "the fill opened " << d.windowTitle().toStdString();
        return int(QDialog::Rejected);
    });
    auto* file = main->findChild<QMenu*>(QStringLiteral("FileMenu"));
    ASSERT_NE(file, nullptr);
    auto item = [&] {
        main->FileMenuClick();
        return file->findChild<QAction*>(QStringLiteral("Statistics1"));
    };
    TCWWin* fw = OpenPaintedWindow(*main, {"...", ".#.", "..."});
    fw->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Prueba");
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->text(), QStringLiteral("Estadísticas..."));
    EXPECT_TRUE(item()->isVisible() && item()->isEnabled());

    fw->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return fw->FillerState == TFillState::FillQuery; }, "the fill's first offer");
    ASSERT_TRUE(item()->isVisible());
    ASSERT_TRUE(item()->isEnabled());
    item()->trigger();
    TStatDi* d = main->StatDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->AGrid(), fw->TheGrid);
    EXPECT_EQ(d->PageControl1->currentIndex(), TStatDi::GeneralPage);
    d->close();

    // While a grid fill searches nothing is offered.
    fw->FillerState = TFillState::Filling;
    EXPECT_FALSE(item()->isVisible());
    fw->FillerState = TFillState::FillQuery;
    main->FillPanel->findChild<QAction*>(QStringLiteral("CancelButton"))->trigger();
    PumpOrDie([&] { return fw->FillerState == TFillState::NoFill && !fw->Filler; }, "the fill's end");

    TCWWin* sudoku = OpenPaintedWindow(*main, {"...", "...", "..."});
    sudoku->TheGrid->SetSudoku();
    main->MdiArea()->setActiveSubWindow(sudoku);
    EXPECT_FALSE(item()->isVisible());
    sudoku->TheGrid->SetHasChanged(false);
}

// "Deshacer" shows Ctrl+Z, keeps Alt+Backspace, and Ctrl+Z undoes in the
// puzzle without clashing with the fill menu's key.
TEST_F(WindowChecksTest, UndoShowsCtrlZAndBothKeysUndo)
{
    QAction* undo = w->MenuItem("Undo1");
    ASSERT_NE(undo, nullptr);
    // The menu shows the text after the tab beside the item.
    EXPECT_TRUE(undo->text().endsWith(u'\t' + QKeySequence(Qt::CTRL | Qt::Key_Z).toString(QKeySequence::NativeText)))
        << undo->text().toStdString();
    EXPECT_TRUE(undo->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Backspace)));
    TGrid& g = *w->TheGrid;
    for (const QKeyCombination key :
         {QKeyCombination(Qt::CTRL | Qt::Key_Z), QKeyCombination(Qt::ALT | Qt::Key_Backspace)}) {
        main->activateWindow();
        w->Control->setFocus();
        QApplication::processEvents();
        g.SetCursorPos({2, 2});
        QChar typed(u'E');
        g.GridKeyPress(typed);
        ASSERT_EQ(g.GetSq(2, 2)->LetterText(), "E");
        QTest::keyClick(w->Control, key.key(), key.keyboardModifiers());
        EXPECT_TRUE(g.GetSq(2, 2)->IsBlank()) << QKeySequence(key).toString().toStdString();
    }
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

// The anagram window's results: Ctrl+C copies them, Ctrl+A selects them
// all (not the grid's suggestion window).
TEST_F(WindowChecksTest, TheAnagramListCopiesAndSelectsItsOwnRows)
{
    QWidget* window = Open("Anagram1");
    auto* anag = qobject_cast<TAnagDi*>(window);
    ASSERT_NE(anag, nullptr);
    anag->SetNewWord(QStringLiteral("tac"));
    PumpOrDie([&] { return anag->AFinder && anag->AFinder->isFinished(); }, "the anagram search");
    for (int i = 0; i < 5; ++i) {
        CheckSynchronize(0);
        QApplication::processEvents();
    }
    QStringList rows;
    for (int i = 0; i < anag->TheFinds->count(); ++i)
        rows << anag->TheFinds->item(i)->text();
    ASSERT_GE(rows.size(), 2);
    anag->TheFinds->setFocus();
    anag->TheFinds->setCurrentRow(0);
    QApplication::processEvents();

    bool modalShown = false;
    ModalAnswers watch([&](QDialog&) {
        modalShown = true;
        return int(QDialog::Rejected);
    });
    QTest::keyClick(anag->TheFinds, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(modalShown) << "Ctrl+A in the list opened a window of the puzzle";
    EXPECT_EQ(anag->TheFinds->selectedItems().size(), rows.size());

    QApplication::clipboard()->setText(QStringLiteral("antes"));
    QTest::keyClick(anag->TheFinds, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(
        QApplication::clipboard()->text().split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts),
        rows);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

// "Anagrama..." again: the word searched last stands chosen, so the word the
// user types replaces it.
TEST_F(WindowChecksTest, TheAnagramWordTypedReplacesTheLastOne)
{
    auto* anag = qobject_cast<TAnagDi*>(Open("Anagram1"));
    ASSERT_NE(anag, nullptr);
    anag->SetNewWord(QStringLiteral("tac"));
    PumpOrDie([&] { return anag->AFinder && anag->AFinder->isFinished(); }, "the anagram search");
    main->activateWindow();
    ASSERT_TRUE(Trigger("Anagram1"));
    QApplication::processEvents();
    QTest::keyClicks(anag->AnagWord, QStringLiteral("perro"));
    EXPECT_EQ(anag->AnagWord->currentText(), QStringLiteral("perro"));
}

// The find-word window's matches: Ctrl+C copies the chosen rows, and Ctrl+W
// is the window's own look-up even while the puzzle's item is enabled.
TEST_F(WindowChecksTest, TheFindWordMatchesKeepCtrlCAndCtrlW)
{
    QWidget* window = Open("FindWord1");
    auto* find = qobject_cast<TWordFindDiQX*>(window);
    ASSERT_NE(find, nullptr);
    find->SearchText->setText(QStringLiteral("?O?"));
    find->FindButClick(0);
    ASSERT_EQ(find->MatchList.Words(), (QStringList{"DOG", "GOD"}));
    QListView* matches = find->Matches;
    matches->setFocus();
    QTest::mouseClick(matches->viewport(), Qt::LeftButton, {},
                      matches->visualRect(matches->model()->index(1, 0)).center());
    QApplication::processEvents();
    ASSERT_EQ(find->SelectedRows(), std::vector<int>{1});

    QApplication::clipboard()->setText(QStringLiteral("antes"));
    QSignalSpy copied(find->CopySelAct, &QAction::triggered);
    QTest::keyClick(matches, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied.count(), 1)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
        << " active "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
        << " enabled " << find->CopySelAct->isEnabled();
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), QStringLiteral("GOD"));

    QAction* puzzleLookup = w->MenuItem("VantrelMen");
    ASSERT_NE(puzzleLookup, nullptr);
    puzzleLookup->setEnabled(true);
    puzzleLookup->setVisible(true);
    QSignalSpy puzzleFired(puzzleLookup, &QAction::triggered);
    find->VantrelAct->setEnabled(true);
    find->VantrelAct->setVisible(true);
    QSignalSpy ownFired(find->VantrelAct, &QAction::triggered);
    QTest::keyClick(matches, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(ownFired.count(), 1);
    EXPECT_EQ(puzzleFired.count(), 0);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
}

// The find-word window's pattern after a search: Alt+B still goes to the
// matches, and Alt+C of the disabled "Copiar" does nothing; neither types
// into the pattern.
TEST_F(WindowChecksTest, TheFindWordPatternTakesNoMnemonicLetters)
{
    auto* find = qobject_cast<TWordFindDiQX*>(Open("FindWord1"));
    ASSERT_NE(find, nullptr);
    find->SearchText->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(find->SearchText, QStringLiteral("?O?"));
    QTest::keyClick(find->SearchText, Qt::Key_Return);
    ASSERT_EQ(find->MatchList.Words(), (QStringList{"DOG", "GOD"}));
    ASSERT_FALSE(find->CopyButton->isEnabled());
    find->SearchText->setFocus();
    QApplication::processEvents();
    QTest::keyClick(find->SearchText, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(find->SearchText->text(), QStringLiteral("?O?"));
    EXPECT_EQ(QApplication::focusWidget(), find->SearchText);
    QTest::keyClick(find->SearchText, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(find->SearchText->text(), QStringLiteral("?O?"));
    EXPECT_EQ(QApplication::focusWidget(), find->Matches);
    // A letter no control of the window names does nothing either.
    find->SearchText->setFocus();
    QApplication::processEvents();
    QTest::keyClick(find->SearchText, Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(find->SearchText->text(), QStringLiteral("?O?"));
    // Plain letters and AltGr symbols still type.
    QTest::keyClick(find->SearchText, Qt::Key_S);
    QTest::keyClick(find->SearchText, Qt::Key_At, Qt::GroupSwitchModifier, 0);
    EXPECT_TRUE(find->SearchText->text().startsWith(QStringLiteral("?O?s")));
}

// Windows the clue editor opens (Alt+A, Ctrl+F) stand beside it on the
// screen, clear of its answer and buttons; a found word double-clicked goes
// where the caret is in the clue.
TEST_F(WindowChecksTest, TheClueEditorsWordWindowsOpenBesideItAndInsertAtTheCaret)
{
    const QRect area = main->screen()->availableGeometry();
    bool walked = false;
    ModalAnswers answer([&](QDialog& d) {
        auto* editor = qobject_cast<TEditDi*>(&d);
        if (!editor || walked)
            return int(QDialog::Rejected);
        walked = true;
        editor->setGeometry(area.left() + 10, area.top() + 10, 300, 400);
        QApplication::processEvents();
        for (const char* key : {"AnagBut", "PatternBut"}) {
            SCOPED_TRACE(key);
            QAction* a = editor->findChild<QAction*>(QString::fromLatin1(key));
            EXPECT_NE(a, nullptr);
            if (!a)
                continue;
            a->trigger();
            QApplication::processEvents();
            QWidget* opened = QString::fromLatin1(key) == QLatin1String("AnagBut")
                ? static_cast<QWidget*>(main->findChild<TAnagDi*>())
                : static_cast<QWidget*>(main->findChild<TWordFindDiQX*>());
            EXPECT_TRUE(opened && opened->isVisible());
            if (!opened)
                continue;
            EXPECT_TRUE(area.contains(FrameGeometry(opened)))
                << opened->x() << "," << opened->y() << " " << opened->width() << "x" << opened->height();
            // Beside it, or with no room beside it below it, narrowed or
            // shortened as the room asks: never over it.
            const QRect e = FrameGeometry(editor), o = FrameGeometry(opened);
            EXPECT_FALSE(o.intersects(e)) << o.x() << "," << o.y() << " " << o.width() << "x" << o.height();
        }
        auto* find = main->findChild<TWordFindDiQX*>();
        if (!find)
            return int(QDialog::Rejected);
        editor->ClueText->setPlainText(QStringLiteral("Un perro"));
        QTextCursor c = editor->ClueText->textCursor();
        c.setPosition(3);
        editor->ClueText->setTextCursor(c);
        find->SearchText->setText(QStringLiteral("?O?"));
        find->FindButClick(0);
        QListView* matches = find->Matches;
        const QPoint at = matches->visualRect(matches->model()->index(0, 0)).center();
        QTest::mouseClick(matches->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(matches->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
        EXPECT_EQ(editor->ClueText->Text(), QStringLiteral("Un DOGperro"));
        find->close();
        if (TAnagDi* anag = main->findChild<TAnagDi*>())
            anag->close();
        return int(QDialog::Rejected);
    });
    Open("EditClueMenu");
    EXPECT_TRUE(walked);
}

// ---- The keyboard walk under a window manager ----

// Waits (serving the window manager's events) until pred holds.
bool Within(const std::function<bool()>& pred, int ms = qlx::test::kPatienceMs)
{
    return QTest::qWaitFor(pred, ms);
}

// Whether the window has the keyboard. The toolkit calls a tool window
// active whenever its owner is, whether the keys reach it or not.
bool HasKeys(const QWidget* window)
{
    return QApplication::activeWindow() == window;
}

// Waits until the window has the keyboard.
bool GetsKeys(QWidget* window)
{
    return Within([&] { return HasKeys(window); });
}

// What the walk saw of a window, said in a failure.
std::string Named(const QWidget* x)
{
    if (!x)
        return "nothing";
    QString name = x->objectName().isEmpty() ? QString::fromLatin1(x->metaObject()->className()) : x->objectName();
    if (const auto* b = qobject_cast<const QAbstractButton*>(x))
        name += QStringLiteral(" \"") + b->text() + u'"';
    return name.toStdString();
}

// The focused control of the active window, and the text it holds.
QWidget* Focused()
{
    return QApplication::focusWidget();
}

QString TextOf(QWidget* x)
{
    if (auto* e = qobject_cast<QLineEdit*>(x))
        return e->text();
    if (auto* e = qobject_cast<QTextEdit*>(x))
        return e->toPlainText();
    if (auto* e = qobject_cast<QPlainTextEdit*>(x))
        return e->toPlainText();
    return QString();
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* at = Focused() ? Focused() : QApplication::activeWindow();
    if (at)
        QTest::keyClick(at, key, modifiers);
    QApplication::processEvents();
}

// Each control a user reaches with Tab in the window: visible, enabled,
// taking focus by Tab, not standing for another.
QList<QWidget*> TabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* x : window->findChildren<QWidget*>())
        if (x->window() == window && x->isVisibleTo(window) && x->isEnabled() && (x->focusPolicy() & Qt::TabFocus)
            && !x->focusProxy())
            stops << x;
    return stops;
}

// Tabs from the focused control round the window; every stop is reached.
void ExpectTabReachesEveryControl(QWidget* window, const char* caption)
{
    QWidget* start = Focused();
    QSet<QWidget*> reached;
    for (int i = 0; i < 400; ++i) {
        QWidget* before = Focused();
        if (before)
            reached << before;
        Key(Qt::Key_Tab);
        if (Focused() == before && before) {
            // A text box that types tabs is left with Ctrl+Tab.
            Key(Qt::Key_Tab, Qt::ControlModifier);
        }
        if (Focused() == start && i > 0)
            break;
    }
    QStringList missed;
    for (QWidget* x : TabStops(window)) {
        bool seen = reached.contains(x);
        for (QWidget* r : reached)
            seen = seen || x->isAncestorOf(r);
        if (!seen)
            missed << QString::fromStdString(Named(x));
    }
    EXPECT_TRUE(missed.isEmpty()) << caption << ": Tab never reaches "
                                  << missed.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(window->isVisible()) << caption << ": Tab closed the window";
}

// What a key did to the window's controls: the buttons it pressed, where
// the focus went, the tab it chose. The buttons' commands do not run: their
// signals are held while a press passes, and ticks come back as they were.
struct TKeyEffect {
    QList<QAbstractButton*> pressed;
    QWidget* focus = nullptr;
    QTabBar* tabs = nullptr; // the tab bar whose current tab changed
    QString typed; // the focused box's text after the key
};

TKeyEffect KeyEffect(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    const QList<QTabBar*> bars = window->findChildren<QTabBar*>();
    std::vector<bool> checked;
    for (QAbstractButton* b : buttons) {
        checked.push_back(b->isChecked());
        b->blockSignals(true);
    }
    std::vector<int> current;
    for (QTabBar* t : bars)
        current.push_back(t->currentIndex());
    QWidget* box = Focused();
    QTest::keyClick(box ? box : window, key, modifiers);
    TKeyEffect effect;
    effect.focus = Focused();
    effect.typed = TextOf(box);
    for (QAbstractButton* b : buttons)
        if (b->isDown())
            effect.pressed << b;
    for (size_t i = 0; i < current.size(); ++i)
        if (bars[qsizetype(i)]->currentIndex() != current[i]) {
            effect.tabs = bars[qsizetype(i)];
            QSignalBlocker hold(effect.tabs);
            effect.tabs->setCurrentIndex(current[i]);
        }
    // The press ends in a click a moment later.
    Within(
        [&] {
            for (QAbstractButton* b : effect.pressed)
                if (b->isDown())
                    return false;
            return true;
        },
        2000);
    for (size_t i = 0; i < size_t(buttons.size()); ++i) {
        buttons[qsizetype(i)]->setChecked(checked[i]);
        buttons[qsizetype(i)]->blockSignals(false);
    }
    return effect;
}

// Whether the key acted on the control a mnemonic names, as its kind of
// control acts: a button is pressed, a tab chosen, the control (or a
// control inside it) focused.
bool ActedOn(const TKeyEffect& e, const TMnemonic& m)
{
    if (auto* b = qobject_cast<QAbstractButton*>(m.control))
        return e.pressed == QList<QAbstractButton*>{b} || (b->isCheckable() && e.pressed.isEmpty() && e.focus == b);
    if (auto* t = qobject_cast<QTabBar*>(m.control))
        return e.tabs == t && e.pressed.isEmpty();
    return e.pressed.isEmpty() && e.focus && (e.focus == m.control || m.control->isAncestorOf(e.focus));
}

// Every mnemonic of the window stands for one control, and Alt with its
// letter acts on that control (nothing when it is disabled) without typing
// into the focused box; the focus comes back to the box after each.
void ExpectMnemonicsAct(QWidget* window, const std::vector<TMnemonic>& mnemonics, const char* caption, const char* when,
                        const char* shared)
{
    std::map<QChar, QStringList> controls;
    for (const TMnemonic& m : mnemonics)
        controls[m.letter] << QString::fromStdString(Named(m.control));
    for (const auto& [letter, names] : controls)
        if (!QString::fromLatin1(shared).contains(letter)) {
            EXPECT_EQ(names.size(), 1) << caption << " " << when << ": Alt+" << QString(letter).toStdString()
                                       << " names " << names.join(QStringLiteral(", ")).toStdString();
        }
    QWidget* box = Focused();
    const QString typed = TextOf(box);
    for (const TMnemonic& m : mnemonics) {
        if (controls[m.letter].size() != 1)
            continue;
        const std::string key = std::string(caption) + " " + when + ": Alt+" + QString(m.letter).toStdString() + " of "
            + Named(m.control);
        const TKeyEffect e = KeyEffect(window, Qt::Key(m.letter.unicode()), Qt::AltModifier);
        if (m.control->isEnabled()) {
            EXPECT_TRUE(ActedOn(e, m)) << key << " pressed " << e.pressed.size() << " buttons, focused "
                                       << Named(e.focus) << (e.tabs ? ", chose a tab" : "");
        } else {
            EXPECT_TRUE(e.pressed.isEmpty() && e.focus == box && !e.tabs)
                << key << " (disabled) pressed " << e.pressed.size() << " buttons, focused " << Named(e.focus);
        }
        EXPECT_EQ(e.typed, typed) << key << " typed into " << Named(box);
        EXPECT_TRUE(HasKeys(window)) << key << " left the window";
        if (!window->isVisible())
            return;
        if (box && Focused() != box) {
            window->activateWindow();
            box->setFocus(Qt::OtherFocusReason);
            Within([&] { return Focused() == box; });
        }
    }
}

QString FocusName()
{
    return QString::fromStdString(Named(Focused()));
}

// One window walked by keys as a user meets it under a window manager: it
// opens active, wholly on the screen, with the focus on the control a user
// types into first; Tab reaches every control; each mnemonic acts, before
// and after the window's texts change; Enter does the window's own thing;
// Escape closes it.
void WalkFrom(const TToolWindow& row, QWidget* owner);

// owner: the window the walked one was opened from, which it must leave
// in sight.
void WalkOpenWindow(const TToolWindow& row, QWidget* window, QWidget* owner = nullptr)
{
    const char* c = row.caption;
    ASSERT_TRUE(GetsKeys(window)) << c << ": never active";
    // The frame is known once the window manager has put it round the
    // window and said where the window now stands in it; on a loaded
    // machine that, and the placing that follows, can come late: the walk
    // waits for the placement it checks, then says what it saw.
    const QRect area = window->screen()->availableGeometry();
    const auto framed = [&] {
        return window->geometry().top() > FrameGeometry(window).top();
    };
    const auto onScreen = [&] {
        return area.contains(FrameGeometry(window));
    };
    // Clear of the window it works for where there is room beside it, else
    // as far beside it as the screen allows.
    const auto roomBeside = [&] {
        const QRect e = FrameGeometry(owner), o = FrameGeometry(window);
        return e.left() - area.left() >= o.width() || area.right() - e.right() >= o.width();
    };
    const auto clearOfOwner = [&] {
        const QRect e = FrameGeometry(owner), o = FrameGeometry(window);
        return roomBeside() ? !o.intersects(e) : o.right() == area.right() || o.left() == area.left();
    };
    Within([&] { return framed() && onScreen() && (!owner || clearOfOwner()); });
    EXPECT_TRUE(onScreen()) << c << ": its frame " << FrameGeometry(window).x() << "," << FrameGeometry(window).y()
                            << " " << FrameGeometry(window).width() << "x" << FrameGeometry(window).height()
                            << " leaves the screen " << area.width() << "x" << area.height();
    if (owner) {
        const QRect e = FrameGeometry(owner), o = FrameGeometry(window);
        EXPECT_TRUE(clearOfOwner()) << c << ": at " << o.x() << "," << o.y() << " " << o.width() << "x" << o.height()
                                    << " over the window it works for at " << e.x() << "," << e.y() << " " << e.width()
                                    << "x" << e.height() << (roomBeside() ? "" : " (no room beside it)");
    }
    ASSERT_TRUE(Within([&] { return Focused() && Focused()->window() == window; })) << c << ": no focus in it";
    QWidget* first = Focused();
    EXPECT_EQ(first->objectName(), QLatin1String(row.first)) << c << ": opens with the focus on " << Named(first);

    const std::vector<TMnemonic> before = Mnemonics(window);
    ExpectMnemonicsAct(window, before, c, "on opening", row.shared);
    first->setFocus(Qt::TabFocusReason);
    ExpectTabReachesEveryControl(window, c);
    first->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    if (row.typed && first->objectName() == QLatin1String(row.first)) {
        QTest::keyClicks(first, QString::fromUtf8(row.typed));
        Key(Qt::Key_Return);
        EXPECT_TRUE(window->isVisible()) << c << ": Enter closed it";
        if (row.entered) {
            EXPECT_TRUE(Within([&] { return row.entered(window); })) << c << ": Enter did not do its own thing";
        }
        QApplication::processEvents();
        const std::vector<TMnemonic> after = Mnemonics(window);
        for (const TMnemonic& m : before) {
            if (!m.control->isVisibleTo(window))
                continue;
            bool kept = false;
            for (const TMnemonic& n : after)
                kept = kept || (n.letter == m.letter && n.control == m.control);
            EXPECT_TRUE(kept) << c << ": Alt+" << QString(m.letter).toStdString() << " of " << Named(m.control)
                              << " is gone after Enter";
        }
        if (Focused() && Focused()->window() == window)
            ExpectMnemonicsAct(window, after, c, "after Enter", row.shared);
    }
    window->activateWindow();
    if (!Focused() || Focused()->window() != window)
        first->setFocus(Qt::TabFocusReason);
    for (const TToolWindow& other : kToolWindows)
        if (other.from && QLatin1String(other.from) == QLatin1String(row.caption))
            WalkFrom(other, window);
    // A window that deletes itself on closing is gone then.
    const QPointer<QWidget> alive(window);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Within([&] { return !alive || !alive->isVisible(); })) << c << ": Escape did not close it";
}

// Opens a window from the owner by the owner's item and walks it; the focus
// is back where it was in the owner once it closed.
void WalkFrom(const TToolWindow& row, QWidget* owner)
{
    QWidget* back = Focused();
    auto* item = owner->findChild<QAction*>(QString::fromLatin1(row.command));
    ASSERT_NE(item, nullptr) << row.caption;
    const QWidgetList before = QApplication::topLevelWidgets();
    item->trigger();
    QWidget* window = nullptr;
    Within([&] {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t != owner && t != owner->parentWidget() && !qobject_cast<QMenu*>(t)
                && (!before.contains(t) || HasKeys(t)) && t->windowType() != Qt::ToolTip)
                window = t;
        return window != nullptr;
    });
    if (!window) {
        QStringList shown;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                shown << QString::fromStdString(Named(t)) + (t->isActiveWindow() ? QStringLiteral("*") : QString());
        FAIL() << row.caption << " did not open; shown: " << shown.join(QStringLiteral(", ")).toStdString();
    }
    WalkOpenWindow(row, window, owner);
    EXPECT_TRUE(Within([&] { return owner->isActiveWindow() && Focused() == back; }))
        << row.caption << ": once closed the focus is on " << Named(Focused()) << ", not " << Named(back);
}

// Dialogs during the walk: the one a modal row opens runs modally for real
// and is walked from inside its loop; any other is a fault (a key pressed a
// button it should not have) and is cancelled.
class TWalkedDialogs {
public:
    TWalkedDialogs()
        : m_answers([this](QDialog& d) {
            if (!m_row || m_walked) {
                ADD_FAILURE() << (m_row ? m_row->caption : "a key") << " opened " << Named(&d) << " \""
                              << d.windowTitle().toStdString() << '"';
                return int(QDialog::Rejected);
            }
            m_walked = true;
            d.hide();
            d.setAttribute(Qt::WA_DontShowOnScreen, false);
            QTimer::singleShot(0, &d, [this, &d] {
                if (m_enter)
                    PressEnter(*m_row, d);
                else
                    WalkOpenWindow(*m_row, &d);
                if (d.isVisible())
                    d.reject();
            });
            return d.exec();
        })
    {
    }
    // Runs the command of a modal row; whether its dialog opened. With
    // enter, Enter is pressed on the control the dialog opens on instead.
    bool Walk(const TToolWindow& row, const std::function<bool()>& trigger, bool enter = false)
    {
        m_row = &row;
        m_walked = false;
        m_enter = enter;
        trigger();
        m_row = nullptr;
        return m_walked;
    }

private:
    // Enter on the control the dialog opens on does the dialog's default:
    // it ends accepted.
    static void PressEnter(const TToolWindow& row, QDialog& d)
    {
        ASSERT_TRUE(GetsKeys(&d) && Within([&] { return Focused() && Focused()->window() == &d; }))
            << row.caption << ": never active";
        Key(Qt::Key_Return);
        EXPECT_TRUE(Within([&] { return !d.isVisible(); }))
            << row.caption << ": Enter on " << Named(Focused()) << " did not end it"
            << (MsgBoxes().Asked().empty() ? std::string()
                                           : ", saying " + MsgBoxes().Asked().back().text.toStdString());
        EXPECT_EQ(d.result(), int(QDialog::Accepted)) << row.caption << ": Enter cancelled it";
    }

    bool m_enter = false;
    const TToolWindow* m_row = nullptr;
    bool m_walked = false;
    ModalAnswers m_answers;
};

// The child of EveryWindowByKeysUnderAWindowManager: on the display it
// was given, with a window manager placing and activating the windows,
// every window of the table walked by keys from the puzzle's grid, which
// has the focus again once the window is gone.
TEST_F(WindowChecksTest, ChildWalksEveryWindowByKeys)
{
    if (qEnvironmentVariableIsEmpty("QLX_KEYBOARD_WALK"))
        GTEST_SKIP() << "run as the child of EveryWindowByKeysUnderAWindowManager";
    ASSERT_TRUE(Within([&] { return main->isActiveWindow(); })) << "the main window never became active";
    // The direction letters a puzzle gets from the default template.
    w->TheGrid->ClueSettings().ClueProps.AText = QLatin1Char('H');
    w->TheGrid->ClueSettings().ClueProps.DText = QLatin1Char('V');
    TWalkedDialogs dialogs;
    std::vector<const TToolWindow*> rows;
    for (const TToolWindow& row : kToolWindows)
        if (!row.from && !row.panel)
            rows.push_back(&row);
    for (const TToolWindow& row : kDialogs)
        rows.push_back(&row);
    for (const TToolWindow* walked : rows) {
        const TToolWindow& row = *walked;
        SCOPED_TRACE(row.caption);
        main->activateWindow();
        w->Control->setFocus();
        EXPECT_TRUE(Within([&] { return main->isActiveWindow() && Focused() == w->Control; }))
            << row.caption << ": the grid cannot get the focus back";
        if (row.modal) {
            EXPECT_TRUE(dialogs.Walk(row, [&] { return Trigger(row.command); })) << row.caption << " did not open";
            EXPECT_TRUE(Within([&] { return main->isActiveWindow() && Focused() == w->Control; }))
                << row.caption << ": once closed the focus is on " << FocusName().toStdString();
            EXPECT_TRUE(dialogs.Walk(
                row, [&] { return Trigger(row.command); }, true))
                << row.caption << " did not open again";
        } else {
            // Shown and activated as the command does it, the window
            // manager deciding.
            const QWidgetList before = QApplication::topLevelWidgets();
            ASSERT_TRUE(Trigger(row.command));
            QWidget* window = nullptr;
            Within([&] {
                for (QWidget* t : QApplication::topLevelWidgets())
                    if (t->isVisible() && t != main && !qobject_cast<QMenu*>(t) && (!before.contains(t) || HasKeys(t)))
                        window = t;
                return window != nullptr;
            });
            ASSERT_NE(window, nullptr) << row.caption << " did not open";
            WalkOpenWindow(row, window);
        }
        EXPECT_TRUE(Within([&] { return main->isActiveWindow() && Focused() == w->Control; }))
            << row.caption << ": once closed the focus is on " << FocusName().toStdString();
    }
    for (const TToolWindow& row : kToolWindows)
        if (row.panel)
            WalkFillPanel(row);
}

// The windows the clue editor opens, on the screen its parent test gave it
// and placed by the window manager: none covers a control of the editor
// (its buttons, boxes and the clue text).
TEST_F(WindowChecksTest, ChildOpensTheClueEditorsWindowsClearOfItsControls)
{
    if (qEnvironmentVariableIsEmpty("QLX_EDITOR_WINDOWS"))
        GTEST_SKIP() << "run as the child of TheClueEditorsWindowsLeaveItsControlsClear";
    ASSERT_TRUE(Within([&] { return main->isActiveWindow(); })) << "the main window never became active";
    const auto shownWindows = [] {
        QWidgetList shown;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !qobject_cast<QMenu*>(t) && t->windowType() != Qt::ToolTip
                && t->windowType() != Qt::Popup)
                shown << t;
        return shown;
    };
    bool walked = false;
    ModalAnswers answer([&](QDialog& d) {
        auto* editor = qobject_cast<TEditDi*>(&d);
        if (!editor || walked)
            return int(QDialog::Rejected);
        walked = true;
        // Shown on the screen where the program puts it.
        d.hide();
        d.setAttribute(Qt::WA_DontShowOnScreen, false);
        QTimer::singleShot(0, &d, [&, editor] {
            OpenEditorWindows(editor, shownWindows);
            editor->reject();
        });
        return d.exec();
    });
    Open("EditClueMenu");
    EXPECT_TRUE(walked);
}

// Opens each word window of the shown clue editor in turn and checks it
// covers none of the editor's controls.
void WindowChecksTest::OpenEditorWindows(TEditDi* editor, const std::function<QWidgetList()>& shownWindows)
{
    EXPECT_TRUE(GetsKeys(editor)) << "the clue editor never became active";
    for (const char* command : {"PatternBut", "AnagBut", "InsertCharacter1"}) {
        SCOPED_TRACE(command);
        QAction* a = editor->findChild<QAction*>(QString::fromLatin1(command));
        EXPECT_NE(a, nullptr);
        if (!a)
            continue;
        const QWidgetList before = shownWindows();
        a->trigger();
        QWidget* opened = nullptr;
        Within([&] {
            for (QWidget* t : shownWindows())
                if (!before.contains(t))
                    opened = t;
            return opened != nullptr;
        });
        EXPECT_NE(opened, nullptr) << command << " opened no window";
        if (!opened)
            continue;
        // Framed by the window manager where the program put it.
        Within([&] { return FrameGeometry(opened) != opened->geometry(); });
        QApplication::processEvents();
        const QRect o = FrameGeometry(opened);
        for (QWidget* c : editor->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<QAbstractScrollArea*>(c)
                || qobject_cast<QComboBox*>(c) || qobject_cast<QLineEdit*>(c);
            if (!control || !c->isVisibleTo(editor) || c->window() != editor)
                continue;
            const QRect r(c->mapToGlobal(QPoint(0, 0)), c->size());
            EXPECT_FALSE(o.intersects(r))
                << Named(opened) << " at " << o.x() << "," << o.y() << " " << o.width() << "x" << o.height()
                << " covers " << c->objectName().toStdString() << " at " << r.x() << "," << r.y() << " " << r.width()
                << "x" << r.height() << " of the editor at " << FrameGeometry(editor).x() << ","
                << FrameGeometry(editor).y() << " " << FrameGeometry(editor).width() << "x"
                << FrameGeometry(editor).height();
        }
        opened->close();
        Within([&] { return !opened->isVisible(); });
    }
}

// The fill panel as a user meets it: while a fill is offered the grid keeps
// the focus, the panel lies on the screen, Enter accepts the fill and
// Escape cancels it, and the grid still has the focus after either.
void WindowChecksTest::WalkFillPanel(const TToolWindow& row)
{
    const char* c = row.caption;
    MakeList(main->S.ListDir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
             {{"NOR", 50}, {"TEN", 50}, {"NAT", 50}, {"RAN", 50}, {"CAT", 50}, {"TAR", 50}, {"CAR", 50}, {"RAT", 50}});
    OpenFillWindow(*main, main->S.ListDir, 3, 3);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        TCWWin* fw = OpenPaintedWindow(*main, {"...", ".#.", "..."});
        fw->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Prueba");
        fw->Control->setFocus();
        ASSERT_TRUE(Within([&] { return main->isActiveWindow() && Focused() == fw->Control; }));
        QAction* fill = fw->MenuItem(QString::fromLatin1(row.command));
        ASSERT_NE(fill, nullptr);
        fill->trigger();
        PumpOrDie([&] { return fw->FillerState == TFillState::FillQuery && main->FillPanel->isVisible(); },
                  "the fill's first offer");
        EXPECT_EQ(Focused() ? Focused()->objectName() : QString(), QLatin1String(row.first))
            << c << ": the focus is on " << FocusName().toStdString();
        const QRect area = main->screen()->availableGeometry();
        const QRect panel(main->FillPanel->mapToGlobal(QPoint(0, 0)), main->FillPanel->size());
        EXPECT_TRUE(area.contains(panel))
            << c << " at " << panel.x() << "," << panel.y() << " " << panel.width() << "x" << panel.height();
        Key(key);
        PumpOrDie([&] { return fw->FillerState == TFillState::NoFill && !fw->Filler; }, "the fill's end");
        // Enter keeps the fill, Escape takes it back.
        EXPECT_EQ(fw->TheGrid->GetSq(1, 1)->IsBlank(), key == Qt::Key_Escape) << c;
        EXPECT_FALSE(main->FillPanel->isVisible()) << c;
        EXPECT_TRUE(Within([&] { return main->isActiveWindow() && Focused() == fw->Control; }))
            << c << ": once ended the focus is on " << FocusName().toStdString();
        fw->TheGrid->SetHasChanged(false);
    }
}

// Every window of the table walked by keys under a real window manager on
// a display of the test's own (the child above does the walking).
TEST(KeyboardWalk, EveryWindowByKeysUnderAWindowManager)
{
    QLX_RUN_UNDER_WINDOW_MANAGER(QStringLiteral("WindowChecksTest.ChildWalksEveryWindowByKeys"));
}

// The clue editor's word windows on the screens of a laptop and of a
// desktop: where the editor leaves no room beside it for them, they still
// cover none of its controls.
TEST(KeyboardWalk, TheClueEditorsWindowsLeaveItsControlsClear)
{
    for (const char* screenSize : {"1280x800", "1600x1000"}) {
        SCOPED_TRACE(screenSize);
        QLX_RUN_UNDER_WINDOW_MANAGER(
            QStringLiteral("WindowChecksTest.ChildOpensTheClueEditorsWindowsClearOfItsControls"),
            QString::fromLatin1(screenSize), QStringLiteral("QLX_EDITOR_WINDOWS"));
    }
}

} // namespace
