// The new-puzzle wizard on a running main window: styles, sizes, sudoku and
// coded set-up, library patterns, shapes, the remembered answers and the
// custom start buttons of config.ini. Widgets are found by object name.

#include "tests/shell/ShellFixture.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"

#include "UserClicks.h"

#include "base/Hints.h"
#include "base/OSProcs.h"
#include "platform/CrashReport.h"
#include "platform/MsgBox.h"
#include "base/Language.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Squares.h"
#include "grid/ui/GridControl.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ShippedLibraries.h"
#include "grid/GridServices.h"
#include "newpuzzle/ui/CustomSudokuForm.h"
#include "newpuzzle/ui/GridGeneratorDi.h"
#include "newpuzzle/PatternGenerator.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/HelpTopics.h"
#include "newpuzzle/ui/StartWizDi.h"
#include "base/ui/Controls.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/ClueSqDi.h"
#include "clues/ui/QXRichEdit.h"
#include "export/Exporter.h"
#include "export/ui/ExportDialog.h"
#include "fill/ui/AutoFillDi.h"
#include "newpuzzle/ui/SudokuFillForm.h"
#include "newpuzzle/ui/VocabDi.h"
#include "print/ui/PrintDialogs.h"
#include "shell/CWWin.h"
#include "shell/DefaultTemplate.h"
#include "shell/Main.h"
#include "shell/Startup.h"
#include "shell/StartupPorts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTabWidget>
#include <QRegularExpression>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

using namespace qlx;
using namespace qlx::test;

namespace {

// Takes the private messages the wizard posts before anyone acts on them.
class MessageRecorder : public QObject {
public:
    struct Posted {
        int msg, lParam;
        QObject* to;
    };
    QList<Posted> posted;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == TPostedMessage::EventType()) {
            const auto* m = static_cast<TPostedMessage*>(event);
            // A window's activation follow-up is its own business.
            if (m->Msg == UM_AFTERACTIVATE || m->Msg == UM_CLEARBACKGROUNDFILLER)
                return false;
            posted << Posted{m->Msg, m->LParam, watched};
            return true;
        }
        return false;
    }
};

class StartWizardTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        SetHintsOffMask(0);
        InitLanguageSettings(Folder("noconfig"));
        templates = Folder("templates");
        grids = templates + "/Grids";
        WriteFile(templates + "/Default.ctm", DefaultTemplateBytes());
        for (const QString& name : BuiltInTemplateNames())
            WriteFile(templates + "/" + name + ".ctm", BuiltInTemplateBytes(name));
        WriteFile(templates + "/Sudoku.ctm", SudokuTemplateBytes());
        WriteFile(templates + "/American 2.ctm", BuiltInTemplateBytes("American"));
        WriteFile(templates + "/Mine.ctm", BuiltInTemplateBytes("Standard"));
        for (const QString& name : ShippedLibraryNames())
            WriteFile(grids + "/" + name + ".glb", ShippedLibraryBytes(name));
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("List Dir", Folder("lists"));
        reg.WriteString("Settings File", Folder("data") + "/settings.bin");
        reg.WriteString("Template Dir", templates);
        reg.WriteString("Puzzle Dir", Folder("puzzles"));
        reg.WriteInteger("Use Count", 3);
        reg.WriteInteger("New at start up", 0);
        savedCwd = QDir::currentPath();
        qApp->installEventFilter(&recorder);
    }
    void TearDown() override
    {
        qApp->removeEventFilter(&recorder);
        delete StartWizard();
        startup.reset();
        QDir::setCurrent(savedCwd);
        SetHintsOffMask(0);
        InitLanguageSettings(Folder("noconfig"));
    }

    TMain* Start()
    {
        startup = std::make_unique<TStartup>(ports, QStringList{}, TStartupOptions{Folder("prog"), 0});
        EXPECT_FALSE(startup->Begin().has_value());
        TMain* m = startup->Main();
        QElapsedTimer guard;
        guard.start();
        while (m && !m->Started() && guard.elapsed() < qlx::test::kPatienceMs)
            QCoreApplication::processEvents();
        // Without the untitled puzzle of the start, which gives way to the
        // first new window.
        if (m) {
            for (TCWWin* w : m->PuzzleWindows())
                w->close();
            Settle();
        }
        return m;
    }

    static void Settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Opens the wizard as File > "&Nuevo..." does.
    TStartWizDi* OpenWizard()
    {
        QAction* item = main->FileMenu->findChild<QAction*>("New1");
        EXPECT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QStringLiteral("&Nuevo..."));
        item->trigger();
        TStartWizDi* w = StartWizard();
        EXPECT_NE(w, nullptr);
        return w;
    }

    template <class T = QPushButton> T* Find(TStartWizDi* w, const char* name)
    {
        T* c = w->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void Click(TStartWizDi* w, const char* name) { Find(w, name)->click(); }
    // Nothing the user was asked is the crash report, or the silent end of
    // a command shown as a message.
    static void ExpectNoCrashNorSilentEndShown()
    {
        for (const MsgBoxRequest& r : MsgBoxes().Asked()) {
            bool crash = r.text.startsWith(QLatin1String("Ha ocurrido un error"));
            for (const auto& [id, text] : r.buttons)
                crash = crash || text == QLatin1String("Enviar informe de errores");
            EXPECT_FALSE(crash) << r.text.toStdString();
            EXPECT_NE(r.text.toStdString(), EAbort().Message().toStdString()) << "the silent end shown as a message";
        }
    }
    // A click on the box itself (a wide check box's middle is no part of it).
    static void TickBox(QCheckBox* box)
    {
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    }

    int Windows() const { return int(main->PuzzleWindows().size()); }

    // A new puzzle has nothing to undo: the Edit menu's "Deshacer" is greyed
    // as its opening handler leaves it, and the tool bar's button with it.
    void ExpectNothingToUndo(TCWWin* w)
    {
        ASSERT_NE(w, nullptr);
        w->RunOpeningHandler(w->MenuItem(QStringLiteral("EditMenu"))->menu());
        EXPECT_FALSE(w->MenuItem(QStringLiteral("Undo1"))->isEnabled());
        QAction* button
            = main->findChild<QToolBar*>(QStringLiteral("ToolBar1"))->findChild<QAction*>(QStringLiteral("UndoButton"));
        EXPECT_FALSE(button->isEnabled());
    }

    QStringList Posted() const
    {
        QStringList s;
        for (const auto& p : recorder.posted)
            s << QStringLiteral("%1/%2").arg(p.msg).arg(p.lParam);
        return s;
    }

    IStartupPorts ports;
    std::unique_ptr<TStartup> startup;
    MessageRecorder recorder;
    TMain* main = nullptr;
    QString templates, grids, savedCwd;
};

} // namespace

TEST(DefSudokuCharacters, Table)
{
    struct Case {
        int w;
        const char* want;
    } cases[] = {{0, ""},
                 {4, "1234"},
                 {6, "123456"},
                 {9, "123456789"},
                 {10, "0123456789"},
                 {16, "0123456789ABCDEF"},
                 {17, "ABCDEFGHIJKLMNOPQ"},
                 {20, "ABCDEFGHIJKLMNOPQRST"},
                 {28, "0123456789ABCDEFGHIJKLMNOPQR"}};
    for (const Case& c : cases)
        EXPECT_EQ(TMain::DefSudokuCharacters(c.w), QString::fromLatin1(c.want)) << c.w;
}

TEST(CustomSudokuForm, KeepsTheCountAndEnablesOkAtIt)
{
    TCustomSudokuForm form;
    form.TargetCount = 16;
    auto* memo = form.findChild<QPlainTextEdit*>("SudokuWords");
    auto* ok = form.findChild<QPushButton*>("OKBtn");
    ASSERT_TRUE(memo && ok);
    EXPECT_FALSE(ok->isEnabled());
    QStringList lines;
    for (int i = 1; i <= 16; ++i)
        lines << QStringLiteral("w%1").arg(i);
    form.SetLines(QStringList(lines) << "   "
                                     << "");
    EXPECT_TRUE(ok->isEnabled()) << "blank lines and lines of spaces do not count";
    form.SetLines(QStringList(lines) << "w17");
    EXPECT_EQ(form.Entries(), lines) << "a seventeenth entry is removed at once";
    EXPECT_TRUE(ok->isEnabled());
    form.SetLines(lines.mid(0, 15));
    EXPECT_FALSE(ok->isEnabled());
}

TEST(CustomSudokuForm, TypingOneEntryTooManyKeepsEveryEntryAsTyped)
{
    TCustomSudokuForm form;
    form.TargetCount = 4;
    auto* memo = form.findChild<QPlainTextEdit*>("SudokuWords");
    auto* ok = form.findChild<QPushButton*>("OKBtn");
    ASSERT_TRUE(memo && ok);
    memo->setFocus();
    for (const char* word : {"SOL", "MAR", "RIO", "PAN"}) {
        QTest::keyClicks(memo, QString::fromLatin1(word));
        QTest::keyClick(memo, Qt::Key_Return);
    }
    // The fifth word, typed letter by letter: each letter is taken back, and
    // none joins the fourth word.
    QTest::keyClicks(memo, QStringLiteral("LUZ"));
    EXPECT_EQ(form.Entries(), (QStringList{"SOL", "MAR", "RIO", "PAN"}));
    EXPECT_TRUE(ok->isEnabled());
    // Going on typing on the emptied line changes nothing either.
    QTest::keyClicks(memo, QStringLiteral("AN"));
    EXPECT_EQ(form.Entries(), (QStringList{"SOL", "MAR", "RIO", "PAN"}));
    EXPECT_TRUE(ok->isEnabled());
    // Back on the fourth line, the user's letters go where they are typed.
    QTest::keyClick(memo, Qt::Key_Backspace);
    QTest::keyClicks(memo, QStringLiteral("ES"));
    EXPECT_EQ(form.Entries(), (QStringList{"SOL", "MAR", "RIO", "PANES"}));
}

TEST_F(StartWizardTest, FileNewShowsTheWizardModallyAndCancelLeavesNothing)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const int openNum = main->OpenNum, windows = Windows();
    TStartWizDi* w = OpenWizard();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Crear Nuevo Rompecabezas"));
    EXPECT_EQ(w->ActivePanel(), w->FirstTab);
    EXPECT_EQ(QApplication::activeModalWidget(), w) << "the main window takes no input meanwhile";
    // The template list leaves out the buttons' templates and the default.
    auto* list = Find<QListWidget>(w, "TemList");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i)
        shown << list->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"American 2", "Mine"}));

    // To a pattern page and back, then cancel: no window and no number used.
    Click(w, "StyleBut1");
    Click(w, "Size15");
    EXPECT_EQ(w->ActivePanel(), w->GridPage);
    Click(w, "GridBackBut");
    EXPECT_EQ(w->ActivePanel(), w->SizePage);
    Click(w, "SizeBackBut");
    Click(w, "CloseBut");
    Settle();
    EXPECT_EQ(StartWizard(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(main->OpenNum, openNum);
    EXPECT_EQ(Windows(), windows);
}

TEST_F(StartWizardTest, RecentFilesAreTheMainMenusEntriesAndOpenTheChosenOne)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const QString older = Folder("puzzles") + "/older.qlx", newer = Folder("puzzles") + "/newer.qlx";
    WriteFile(older, PuzzleBytes(5, 5, "OLDER"));
    WriteFile(newer, PuzzleBytes(5, 5, "NEWER"));
    main->AddRecentFile(older);
    main->AddRecentFile(newer);
    const int windows = Windows();
    TStartWizDi* w = OpenWizard();
    ASSERT_NE(w, nullptr);
    auto* recent = Find(w, "RecentBut");
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isEnabled());

    // The menu shows the main window's captions and help topic; the second
    // entry is chosen.
    main->FileMenuClick();
    QStringList mainCaptions;
    for (QAction* a : main->FileMenu->actions())
        if (a->objectName().startsWith("Recent") && !a->isSeparator() && a->isVisible())
            mainCaptions << a->text();
    QStringList captions, opened;
    QList<int> topics;
    const UrlOpener previous = SetUrlOpener([&](const QUrl& u) {
        opened << u.toString();
        return true;
    });
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            captions << a->text();
            topics << ItemHelpContext(a);
        }
        // F1 on a highlighted entry opens its topic and leaves the menu open.
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_F1);
        QTest::keyClick(menu, Qt::Key_2);
    });
    recent->click();
    SetUrlOpener(previous);
    Settle();
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.value(0).endsWith(QStringLiteral("tema=20"))) << opened.join(u' ').toStdString();
    EXPECT_EQ(captions.size(), 2);
    EXPECT_EQ(captions, mainCaptions);
    EXPECT_TRUE(captions.value(0).startsWith("&1 ")) << captions.join('|').toStdString();
    EXPECT_EQ(topics, (QList<int>{20, 20}));
    EXPECT_EQ(StartWizard(), nullptr) << "choosing an entry closes the wizard";
    ASSERT_EQ(Windows(), windows + 1);
    const TGrid& reopened = *main->PuzzleWindows().last()->TheGrid;
    QString row;
    for (int x = 1; x <= 5; ++x)
        row += reopened.GetSq(x, 1)->LetterText();
    EXPECT_EQ(row, QStringLiteral("OLDER")) << "the second entry, the older file";
}

TEST_F(StartWizardTest, EscapeClosesTheWizardAndAWizardLeftOpenGoesBeforeItsMainWindow)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const int windows = Windows();
    TStartWizDi* w = OpenWizard();
    ASSERT_NE(w, nullptr);
    Click(w, "StyleBut1");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &escape);
    Settle();
    EXPECT_EQ(StartWizard(), nullptr) << "Escape is \"Cerrar\", not a hidden wizard kept to the end";
    EXPECT_EQ(Windows(), windows);

    // A wizard still open when the program ends goes while the main window's
    // workspace is there (its going repaints it).
    w = OpenWizard();
    ASSERT_NE(w, nullptr);
    w->hide();
    startup.reset();
    EXPECT_EQ(StartWizard(), nullptr);
}

TEST_F(StartWizardTest, EachStyleEndsAsItShould)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    struct Case {
        const char* button;
        const char* size; // a size button, or null for the sudoku's 9 x 9
        const char* page; // where the wizard stays, or null when it closed
        QStringList posted;
        QPoint gridSize;
    } cases[] = {
        {"StyleBut1", "Size13", "GridPage", {}, {13, 13}},
        {"StyleBut2", "Size15", "GridPage", {}, {15, 15}},
        {"StyleBut3", "Size11", nullptr, {"1615/0"}, {11, 11}},
        {"StyleBut5", "Size17", nullptr, {"1615/1"}, {17, 17}},
        // The solver is installed: the new sudoku is sent its random fill.
        {"StyleBut6", nullptr, nullptr, {"1620/0"}, {9, 9}},
        {"StyleBut7", "Size11", "GridPage", {}, {11, 11}},
        {"StyleBut8", "Size13", "GridPage", {}, {13, 13}},
        {"StyleBut9", "Size15", "GridPage", {}, {15, 15}},
    };
    for (const Case& c : cases) {
        recorder.posted.clear();
        const int windows = Windows();
        TStartWizDi* w = OpenWizard();
        Click(w, c.button);
        EXPECT_EQ(w->ActivePanel(), w->SizePage) << c.button;
        if (c.size)
            Click(w, c.size);
        else
            Click(w, "Sud9But");
        Settle();
        if (c.page) {
            ASSERT_EQ(StartWizard(), w) << c.button;
            EXPECT_EQ(w->ActivePanel()->objectName(), QString::fromLatin1(c.page)) << c.button;
            EXPECT_EQ(Windows(), windows) << "the prepared window is hidden: " << c.button;
            ASSERT_TRUE(w->TheForm);
            EXPECT_EQ(QPoint(w->FormGrid()->xmax(), w->FormGrid()->ymax()), c.gridSize);
            Click(w, "ByHandBut");
            Settle();
        }
        EXPECT_EQ(StartWizard(), nullptr) << c.button;
        ASSERT_EQ(Windows(), windows + 1) << c.button;
        TGrid* g = main->ActiveCWWin()->TheGrid;
        EXPECT_EQ(QPoint(g->xmax(), g->ymax()), c.gridSize) << c.button;
        EXPECT_EQ(Posted(), c.posted) << c.button;
        // What the wizard made is where the puzzle starts: nothing to undo
        // (a sudoku's boxes stay), nothing unsaved.
        EXPECT_EQ(g->HistList()->HistPos(), -1) << c.button;
        EXPECT_FALSE(g->HasChanged()) << c.button;
        if (QString::fromLatin1(c.button) == "StyleBut5") {
            EXPECT_TRUE(g->IsWordSearch());
            EXPECT_EQ(g->Kind().AlphabetW, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
                << "the squares no word uses take random letters";
        }
        if (QString::fromLatin1(c.button) == "StyleBut6") {
            EXPECT_TRUE(g->IsSudoku());
            EXPECT_EQ(g->Kind().AlphabetW, QStringLiteral("123456789"));
        }
        if (QString::fromLatin1(c.button) == "StyleBut9") {
            EXPECT_EQ(g->Kind().WorkoutSolution.size(), 26) << "a coded puzzle draws its code";
        }
    }
}

TEST_F(StartWizardTest, BackAndCancelLeaveNoWindowAndNoNumberUsed)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const int openNum = main->OpenNum;
    // Styles that go on to the pattern page, and the shape page.
    for (const char* button : {"StyleBut1", "StyleBut2", "StyleBut7", "StyleBut8", "StyleBut9", "StyleBut4"}) {
        TStartWizDi* w = OpenWizard();
        Click(w, button);
        if (w->ActivePanel() == w->ShapePage) {
            ClickRow(Find<QListWidget>(w, "ShapePats"), 2);
            ASSERT_TRUE(w->TheForm) << "a hidden window shows the shape";
            Click(w, "ShapeBackBut");
        } else {
            Click(w, "Size15");
            ASSERT_EQ(w->ActivePanel(), w->GridPage) << button;
            Click(w, "GridBackBut");
            Click(w, "SizeBackBut");
        }
        EXPECT_FALSE(w->TheForm) << button;
        EXPECT_EQ(w->ActivePanel(), w->FirstTab) << button;
        Click(w, "StyleBut1");
        Click(w, "Size13");
        Click(w, "GridBackBut");
        Click(w, "SizeBackBut");
        Click(w, "CloseBut");
        Settle();
        EXPECT_EQ(StartWizard(), nullptr) << button;
        EXPECT_EQ(Windows(), 0) << button;
        EXPECT_EQ(main->OpenNum, openNum) << button;
        EXPECT_TRUE(recorder.posted.isEmpty()) << button;
    }
}

TEST_F(StartWizardTest, AmericanPatternIsPreviewedUsedAndTakesLetters)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const int windows = Windows();
    TStartWizDi* w = OpenWizard();
    Click(w, "StyleBut2");
    auto* sizes = Find<QListWidget>(w, "LibSizes");
    EXPECT_TRUE(sizes->isVisibleTo(w));
    Click(w, "Size15");
    auto* libs = Find<QComboBox>(w, "GridLibs");
    EXPECT_EQ(libs->currentText(), QStringLiteral("American"));
    auto* pats = Find<QListWidget>(w, "PatNames");
    ASSERT_TRUE(pats->isEnabled());
    ASSERT_EQ(pats->count(), 3);
    EXPECT_FALSE(Find(w, "UseGridBut")->isEnabled());
    ClickRow(pats, 1);
    EXPECT_TRUE(Find(w, "UseGridBut")->isEnabled());
    EXPECT_TRUE(Find<QLabel>(w, "InfoLabel")->text().startsWith(QStringLiteral("Pal: ")));
    EXPECT_FALSE(Find<QLabel>(w, "Preview")->pixmap().isNull());
    TGridLibrary lib(main->GridLibraryFile("American"));
    lib.LoadFromFile(QPoint(15, 15));
    Click(w, "UseGridBut");
    EXPECT_EQ(w->ActivePanel(), w->FillPage);
    Click(w, "PlaceWordsBut");
    Settle();
    EXPECT_EQ(StartWizard(), nullptr);
    ASSERT_EQ(Windows(), windows + 1);
    TGrid* g = main->ActiveCWWin()->TheGrid;
    const TGridPattern& p = *lib.GetPat(1);
    for (int i = 0; i < g->xmaxymax(); ++i)
        ASSERT_EQ(g->Square(i)->IsBlock(), (p.Data[i] & PatKindMask) == PatKindBlock) << i;
    EXPECT_TRUE(g->HistList()->HistOn);

    // The setter types into the new puzzle.
    TSquare* first = nullptr;
    for (int i = 0; i < g->xmaxymax() && !first; ++i)
        if (g->Square(i)->IsLet())
            first = g->Square(i);
    g->SetCursorPos(first->Pos());
    QChar key = u'a';
    g->GridKeyPress(key);
    EXPECT_EQ(g->SqAt(first->Pos())->LetterText(), QStringLiteral("A"));

    // The same library and size again: the pattern used is offered first.
    w = OpenWizard();
    Click(w, "StyleBut2");
    Click(w, "Size15");
    EXPECT_EQ(Find<QListWidget>(w, "PatNames")->currentRow(), 1);
    Click(w, "CloseBut");
    Settle();
}

// The first page starts the keyboard on the first style, with its focus
// frame shown, and Enter on a focused style button goes on as a click.
TEST_F(StartWizardTest, EnterOnAFocusedStyleButtonActsAndTheFirstPageShowsItsFocus)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    TStartWizDi* w = OpenWizard();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), Find(w, "StyleBut1"));
    EXPECT_TRUE(w->testAttribute(Qt::WA_KeyboardFocusChange)) << "no focus frame before a Tab";
    QPushButton* american = Find(w, "StyleBut2");
    american->setFocus();
    QTest::keyClick(american, Qt::Key_Return);
    EXPECT_EQ(w->ActivePanel(), w->SizePage);
    Click(w, "SizeBackBut");
    Click(w, "CloseBut");
    Settle();
}

// The stored patterns of a size: the row that looks current is chosen by
// the first Enter, Down or Home; with several, the first Down chooses the
// first row and only the next one moves on.
TEST_F(StartWizardTest, TheFirstKeyOnThePatternsChoosesTheRowThatLooksCurrent)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    TGridLibrary lib(main->GridLibraryFile("American"));
    int single = 0;
    for (int n = 3; n <= 25 && !single; ++n) {
        lib.LoadFromFile(QPoint(n, n));
        if (lib.Patterns.Count() == 1)
            single = n;
    }
    ASSERT_NE(single, 0) << "no size with a single pattern";
    const auto patternsOf = [&](int side) {
        TStartWizDi* w = OpenWizard();
        Click(w, "StyleBut2");
        Find<QSpinBox>(w, "SqW")->setValue(side);
        Find<QSpinBox>(w, "SqH")->setValue(side);
        Click(w, "CustomSizeBut");
        auto* pats = Find<QListWidget>(w, "PatNames");
        pats->clearSelection();
        pats->setFocus();
        return std::pair{w, pats};
    };
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Down, Qt::Key_Home}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        auto [w, pats] = patternsOf(single);
        ASSERT_EQ(pats->count(), 1);
        ASSERT_TRUE(pats->selectedItems().isEmpty());
        QTest::keyClick(pats, key);
        ASSERT_EQ(pats->selectedItems().size(), 1);
        EXPECT_TRUE(Find(w, "UseGridBut")->isEnabled());
        EXPECT_FALSE(Find<QLabel>(w, "Preview")->pixmap().isNull());
        Click(w, "CloseBut");
        Settle();
    }
    auto [w, pats] = patternsOf(15);
    ASSERT_GT(pats->count(), 2);
    pats->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(pats, Qt::Key_Down);
    EXPECT_EQ(pats->currentRow(), 0);
    EXPECT_TRUE(pats->item(0)->isSelected());
    QTest::keyClick(pats, Qt::Key_Down);
    EXPECT_EQ(pats->currentRow(), 1);
    EXPECT_TRUE(pats->item(1)->isSelected());
    Click(w, "CloseBut");
    Settle();
}

TEST_F(StartWizardTest, LibraryChoiceFollowsTheTemplateName)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    TStartWizDi* w = OpenWizard();
    auto* list = Find<QListWidget>(w, "TemList");
    ClickRow(list, 0); // "American 2"
    Click(w, "OtherTemBut");
    EXPECT_EQ(Find<QComboBox>(w, "Tem")->currentText(), QStringLiteral("American 2"));
    Click(w, "Size15");
    EXPECT_EQ(Find<QComboBox>(w, "GridLibs")->currentText(), QStringLiteral("American"));
    Click(w, "GridBackBut");
    Click(w, "SizeBackBut");
    ClickRow(list, 1); // "Mine": no library of that name
    Click(w, "OtherTemBut");
    Click(w, "Size15");
    EXPECT_EQ(Find<QComboBox>(w, "GridLibs")->currentText(), QStringLiteral("Standard"));
    // A size without patterns in the library.
    Click(w, "GridBackBut");
    Click(w, "Size17");
    auto* pats = Find<QListWidget>(w, "PatNames");
    EXPECT_FALSE(pats->isEnabled());
    ASSERT_EQ(pats->count(), 1);
    EXPECT_EQ(pats->item(0)->text(), QStringLiteral("No existen patrones disponibles para este tamaño de grilla."));
    EXPECT_FALSE(Find(w, "UseGridBut")->isEnabled());
    Click(w, "CloseBut");
    Settle();
}

TEST_F(StartWizardTest, DeletingAPatternKeepsTheOtherSizesInTheFile)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const QString file = main->GridLibraryFile("Standard");
    std::vector<TGlbSize> before;
    TGridLibrary(file).GetSizes(before);
    ASSERT_EQ(before, (std::vector<TGlbSize>{{"11x11", 2}, {"13x13", 2}, {"15x15", 3}}));
    TStartWizDi* w = OpenWizard();
    Click(w, "StyleBut1");
    Click(w, "Size15");
    auto* pats = Find<QListWidget>(w, "PatNames");
    ClickRow(pats, 0);
    const QString gone = pats->item(0)->text();
    // Patterns may share a name: one entry of the name goes.
    const auto named = [&] {
        TGridLibrary lib(file);
        lib.LoadFromFile();
        return lib.Patterns.Names().count(gone);
    };
    const auto namedBefore = named();
    w->DeletePattern();
    EXPECT_EQ(pats->count(), 2);
    EXPECT_EQ(pats->currentRow(), 0) << "the same position is selected again";
    std::vector<TGlbSize> after;
    TGridLibrary(file).GetSizes(after);
    EXPECT_EQ(after, (std::vector<TGlbSize>{{"11x11", 2}, {"13x13", 2}, {"15x15", 2}}));
    EXPECT_EQ(named(), namedBefore - 1);
    Click(w, "CloseBut");
    Settle();
}

TEST_F(StartWizardTest, AnswersRememberedInTheHintMask)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    // 0x200: the top button of the filling page is pressed automatically.
    TStartWizDi* w = OpenWizard();
    Click(w, "StyleBut2");
    Click(w, "Size15");
    ClickRow(Find<QListWidget>(w, "PatNames"), 0);
    Click(w, "UseGridBut");
    Find<QCheckBox>(w, "AutoPressCheck")->setChecked(true);
    Click(w, "PlaceWordsBut");
    Settle();
    EXPECT_EQ(HintsOffMask(), WizPatternClosesWizard);
    w = OpenWizard();
    Click(w, "StyleBut2");
    Click(w, "Size15");
    ClickRow(Find<QListWidget>(w, "PatNames"), 0);
    Click(w, "UseGridBut");
    Settle();
    EXPECT_EQ(StartWizard(), nullptr) << "using a pattern closes the wizard";

    // 0x80: a shape's word search without asking again.
    recorder.posted.clear();
    w = OpenWizard();
    Click(w, "StyleBut4");
    EXPECT_EQ(w->ActivePanel(), w->ShapePage);
    auto* shapes = Find<QListWidget>(w, "ShapePats");
    ASSERT_GE(shapes->count(), 5);
    ClickRow(shapes, 0);
    EXPECT_FALSE(Find<QLabel>(w, "ShapePreview")->pixmap().isNull());
    Click(w, "UseShapeBut");
    EXPECT_EQ(w->ActivePanel(), w->ShapeFillPage);
    // The shape window shows as a crossword while the user decides.
    Settle();
    EXPECT_TRUE(main->statusBar()->currentMessage().contains(QStringLiteral("bloques")));
    EXPECT_TRUE(Find<QCheckBox>(w, "DontAskCheck")->toolTip().contains(QStringLiteral("Rehabilitar todos")))
        << "the hint says how to choose again";
    TickBox(Find<QCheckBox>(w, "DontAskCheck"));
    Click(w, "ShapeWordSearchBut");
    Settle();
    EXPECT_EQ(HintsOffMask(), WizPatternClosesWizard | WizShapeSkipsFillPage);
    EXPECT_EQ(Posted(), (QStringList{"1615/1"}));
    EXPECT_TRUE(main->ActiveCWWin()->TheGrid->IsWordSearch());
    EXPECT_TRUE(main->ActiveCWWin()->TheGrid->GetSq(1, 1)->BlockType() == TBlock::Void);
    // The word search's tool bar and status line, as a new word search has.
    const auto wordSearchBars = [this] {
        EXPECT_FALSE(main->statusBar()->currentMessage().contains(QStringLiteral("bloques")))
            << main->statusBar()->currentMessage().toStdString();
        EXPECT_TRUE(main->findChild<QAction*>(QStringLiteral("RingBut"))->isChecked());
        EXPECT_FALSE(main->findChild<QAction*>(QStringLiteral("EditClueButton"))->isEnabled());
        EXPECT_FALSE(main->findChild<QAction*>(QStringLiteral("FindButton"))->isEnabled());
    };
    wordSearchBars();

    // The next shape starts the word search again, without the page.
    recorder.posted.clear();
    w = OpenWizard();
    Click(w, "StyleBut4");
    ClickRow(Find<QListWidget>(w, "ShapePats"), 1);
    Click(w, "UseShapeBut");
    Settle();
    EXPECT_EQ(StartWizard(), nullptr) << "0x80 skips the filling page";
    EXPECT_EQ(Posted(), (QStringList{"1615/1"})) << "what the user chose last";
    EXPECT_TRUE(main->ActiveCWWin()->TheGrid->IsWordSearch());
    wordSearchBars();

    // Enabling the hints again brings the choice back.
    main->findChild<QAction*>(QStringLiteral("EnableHintMen"))->trigger();
    SetHintsOffMask(WizPatternClosesWizard);
    w = OpenWizard();
    Click(w, "StyleBut4");
    ClickRow(Find<QListWidget>(w, "ShapePats"), 1);
    Click(w, "UseShapeBut");
    EXPECT_EQ(w->ActivePanel(), w->ShapeFillPage);
    // The vocabulary puzzle chosen for good this time.
    recorder.posted.clear();
    TickBox(Find<QCheckBox>(w, "DontAskCheck"));
    Click(w, "ShapeVocabBut");
    Settle();
    w = OpenWizard();
    Click(w, "StyleBut4");
    ClickRow(Find<QListWidget>(w, "ShapePats"), 1);
    Click(w, "UseShapeBut");
    Settle();
    EXPECT_EQ(StartWizard(), nullptr);
    EXPECT_EQ(Posted(), (QStringList{"1615/0", "1615/0"}));
    EXPECT_FALSE(main->ActiveCWWin()->TheGrid->IsWordSearch());

    // 0x100: the shape window is the new puzzle and the wizard closes.
    SetHintsOffMask(0);
    w = OpenWizard();
    Click(w, "StyleBut4");
    ClickRow(Find<QListWidget>(w, "ShapePats"), 1);
    Click(w, "UseShapeBut");
    Find<QCheckBox>(w, "DontAskCheck")->setChecked(true);
    Click(w, "ShapeByHandBut");
    Settle();
    EXPECT_EQ(HintsOffMask(), WizShapeClosesWizard);
    EXPECT_EQ(StartWizard(), nullptr);
}

TEST_F(StartWizardTest, SudokuSymbolOffersAndChecks)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    TStartWizDi* w = OpenWizard();
    Click(w, "StyleBut6");
    Click(w, "OtherSizeBut");
    auto* x = Find<QSpinBox>(w, "SudX");
    auto* y = Find<QSpinBox>(w, "SudY");
    auto* gen = Find<QLineEdit>(w, "SudGen");
    auto* label = Find<QLabel>(w, "SudSizeLabel");
    struct Case {
        int x, y;
        const char* symbols;
        const char* label;
    } cases[] = {{3, 2, "123456", "(Grilla: 6x6)"},
                 {4, 4, "0123456789ABCDEF", "(Grilla: 16x16)"},
                 {5, 4, "ABCDEFGHIJKLMNOPQRST", "(Grilla: 20x20)"}};
    for (const Case& c : cases) {
        x->setValue(c.x);
        y->setValue(c.y);
        EXPECT_EQ(gen->text(), QString::fromLatin1(c.symbols));
        EXPECT_EQ(label->text(), QString::fromLatin1(c.label));
        EXPECT_TRUE(Find(w, "SudOKBut")->isEnabled());
    }
    x->setValue(6);
    y->setValue(6);
    EXPECT_EQ(label->text(), QStringLiteral("Too Large"));
    EXPECT_FALSE(Find(w, "SudOKBut")->isEnabled());

    // Nine symbols with a repeat, and eight symbols, are refused.
    auto* sud9 = Find<QLineEdit>(w, "Sud9");
    for (const char* bad : {"123456788", "12345678"}) {
        MsgBoxes().Clear();
        sud9->setText(QString::fromLatin1(bad));
        Click(w, "Sud9But");
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << bad;
        EXPECT_EQ(MsgBoxes().Asked()[0].text,
                  QStringLiteral("Debe tener el número de distintos símbolos/letras al igual que el ancho/largo de la "
                                 "grilla"));
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Sudoku"));
        EXPECT_EQ(w->ActivePanel(), w->SizePage);
    }

    // A 6 x 6 sudoku of boxes 3 by 2 with the offered symbols; with a solver
    // installed the wizard asks for its random fill (the recorder keeps the
    // message, so the solver itself is never made).
    SetSudokuFactory([](int, int, int) { return std::unique_ptr<TSudoku>(); });
    recorder.posted.clear();
    x->setValue(3);
    y->setValue(2);
    Click(w, "SudOKBut");
    Settle();
    EXPECT_EQ(StartWizard(), nullptr);
    TGrid* g = main->ActiveCWWin()->TheGrid;
    EXPECT_EQ(g->xmax(), 6);
    EXPECT_EQ(g->Kind().AlphabetW, QStringLiteral("123456"));
    int bw = 0, bh = 0;
    EXPECT_TRUE(g->GetSudokuBoxSize(bw, bh));
    EXPECT_EQ(QPoint(bw, bh), QPoint(3, 2));
    EXPECT_EQ(Posted(), (QStringList{"1620/0"}));
    SetSudokuFactory(nullptr);
}

TEST_F(StartWizardTest, CustomButtonsFromConfigIni)
{
    const QString prog = Folder("prog");
    WriteFile(prog + "/config.ini",
              "ProgNameRoot=Quorlex\nLanguage=ES\n"
              "Caption1=Uno\nStyle1=American\nTemplate1=American\n"
              "Caption2=Dos\nStyle2=Vocab\nTemplate2=Standard\nIcon2=missing.bmp\n"
              "Caption3=Tres\nStyle3=WordSearch\nTemplate3=Word Search\n");
    InitLanguageSettings(prog);
    main = Start();
    ASSERT_NE(main, nullptr);
    TStartWizDi* w = OpenWizard();
    EXPECT_EQ(Find(w, "StyleBut1")->text(), QStringLiteral("Uno"));
    EXPECT_EQ(Find(w, "StyleBut2")->text(), QStringLiteral("Dos"));
    EXPECT_EQ(Find(w, "StyleBut3")->text(), QStringLiteral("&Forma libre/Vocabulario"))
        << "the icon that failed at button 2 ends the reading";
    EXPECT_EQ(w->ButtonActions[1].Style, TMakeStyle::msAmerican);
    EXPECT_EQ(w->ButtonActions[3].Style, TMakeStyle::msVocab);
    Click(w, "CloseBut");
    Settle();

    WriteFile(prog + "/config.ini",
              "ProgNameRoot=Quorlex\nLanguage=ES\n"
              "Caption1=Uno\nStyle1=Nonsense\nTemplate1=Standard\nIcon1=../../etc/passwd\n"
              "Caption2=Dos\nStyle2=American\nTemplate2=American\n"
              "Caption3=Sopa\nStyle3=WordSearch\nTemplate3=Word Search\n");
    InitLanguageSettings(prog);
    recorder.posted.clear();
    const int windows = Windows();
    w = OpenWizard();
    EXPECT_EQ(w->ButtonActions[1].Style, TMakeStyle::msStandard) << "an unknown style is a standard puzzle";
    EXPECT_TRUE(Find(w, "StyleBut1")->icon().isNull()) << "a path is no icon name";
    EXPECT_EQ(Find(w, "StyleBut3")->text(), QStringLiteral("Sopa"));
    Click(w, "StyleBut3");
    Click(w, "Size15");
    Settle();
    EXPECT_EQ(StartWizard(), nullptr);
    EXPECT_EQ(Windows(), windows + 1);
    EXPECT_EQ(Posted(), (QStringList{"1615/1"}));
}

TEST_F(StartWizardTest, RerunClampsTheSizeAndStartsAtOnce)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    recorder.posted.clear();
    main->RerunStartWiz(true, QPoint(49, 48), 4);
    Settle();
    EXPECT_EQ(StartWizard(), nullptr);
    TGrid* g = main->ActiveCWWin()->TheGrid;
    EXPECT_EQ(QPoint(g->xmax(), g->ymax()), QPoint(50, 50));
    EXPECT_EQ(Posted(), (QStringList{"1615/1"}));
}

TEST_F(StartWizardTest, GridPageOpensThePatternGeneratorOnTheNewWindow)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    TStartWizDi* w = OpenWizard();
    Click(w, "StyleBut2");
    Click(w, "Size15");
    Settle();
    ASSERT_EQ(w->ActivePanel(), w->GridPage);
    QPushButton* button = Find(w, "FillBlockBut");
    EXPECT_FALSE(button->isHidden());
    EXPECT_EQ(button->text(), QStringLiteral("Generar patrón..."));
    const int windows = Windows();
    TGrid* asked = nullptr;
    SetModalResponder([&](QDialog& d) {
        if (auto* gen = dynamic_cast<TGridGeneratorDi*>(&d)) {
            asked = main->ActiveCWWin()->TheGrid;
            EXPECT_FALSE(gen->Cryptic->isChecked());
            // A pattern made, as the user's "Generar" makes it.
            gen->GenBut->click();
            if (gen->PatternGen())
                gen->PatternGen()->Wait();
        }
        return int(QDialog::Rejected);
    });
    button->click();
    Settle();
    SetModalResponder(nullptr);
    EXPECT_EQ(StartWizard(), nullptr);
    ASSERT_EQ(Windows(), windows + 1);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(QPoint(asked->xmax(), asked->ymax()), QPoint(15, 15));
    int blocks = 0;
    for (int i = 0; i < asked->xmaxymax(); ++i)
        blocks += asked->Square(i)->IsBlock() ? 1 : 0;
    EXPECT_GT(blocks, 0) << "the generated pattern is on the new puzzle";
    ExpectNothingToUndo(main->ActiveCWWin());
}

TEST_F(StartWizardTest, PatternFilterNarrowsTheListAndDeletesTheChosenPattern)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const QString file = main->GridLibraryFile("American");
    TGridLibrary lib(file);
    lib.LoadFromFile(QPoint(15, 15));
    TGrid work(15, 15);
    const std::vector<TSlotCounts> counts = CountPatternSlots(lib, work);
    ASSERT_EQ(counts.size(), 3u);
    // A length whose largest count only some patterns reach.
    int length = 0, most = 0;
    for (int L = 2; L <= 15 && !length; ++L) {
        const int m = std::max({counts[0][L], counts[1][L], counts[2][L]});
        const int reach = int(counts[0][L] == m) + int(counts[1][L] == m) + int(counts[2][L] == m);
        if (m > 0 && reach < 3) {
            length = L;
            most = m;
        }
    }
    ASSERT_GT(length, 0);

    TStartWizDi* w = OpenWizard();
    Click(w, "StyleBut2");
    Click(w, "Size15");
    auto* pats = Find<QListWidget>(w, "PatNames");
    ASSERT_EQ(pats->count(), 3);
    Click(w, "FilterBut");
    TFilterGridDi* f = w->FilterDi;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->MaxDim, 15);
    for (int L = 0; L <= 15; ++L) {
        const bool any = counts[0][L] + counts[1][L] + counts[2][L] > 0;
        EXPECT_EQ(f->Checks[size_t(L)] != nullptr, L >= 2 && any) << L;
    }
    f->Spins[size_t(length)]->setValue(most);
    EXPECT_TRUE(f->Checks[size_t(length)]->isChecked()) << "a spin change ticks its row";
    std::vector<int> passing;
    for (int i = 0; i < 3; ++i)
        if (counts[size_t(i)][size_t(length)] >= most)
            passing.push_back(i);
    ASSERT_EQ(pats->count(), int(passing.size()));
    // The last passing row: its library index is not its row when an
    // earlier pattern was filtered out.
    const int row = pats->count() - 1;
    ClickRow(pats, row);
    EXPECT_EQ(w->LastGridIndex, passing.back());
    const QString chosen = pats->item(row)->text();
    const TGridPattern chosenPat = *lib.GetPat(passing.back());
    w->DeletePattern();
    TGridLibrary after(file);
    after.LoadFromFile(QPoint(15, 15));
    ASSERT_EQ(after.Patterns.Count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(after.GetPat(i)->Equals(chosenPat)) << "the chosen pattern went, no other";
    EXPECT_EQ(pats->count(), int(passing.size()) - 1);

    // A filter no pattern passes: an empty list and nothing to use.
    w->SetFilterDi(MakePatternFilter(15, {{length, most + 1}}, false));
    EXPECT_EQ(pats->count(), 0);
    EXPECT_FALSE(Find(w, "UseGridBut")->isEnabled());
    // Closing the filter window brings the whole list back.
    f->close();
    EXPECT_EQ(pats->count(), 2);
    Click(w, "CloseBut");
    Settle();
}

namespace {

// The across slots (start, length) of a grid in reading order.
std::vector<std::pair<QPoint, int>> AcrossSlots(const TGrid& g)
{
    std::vector<std::pair<QPoint, int>> found;
    for (int ix = 0; ix < g.xmaxymax(); ++ix)
        if (g.Square(ix)->HasStart(true))
            found.emplace_back(g.Square(ix)->Pos(), g.GetSlotLen(g.Square(ix)->Pos(), true));
    return found;
}

QStringList GridLetters(const TGrid& g)
{
    QStringList out;
    for (int ix = 0; ix < g.xmaxymax(); ++ix)
        out.append(g.Square(ix)->LetterTextOrBlank());
    return out;
}

int SlotsSpelling(const TGrid& g, const QString& word)
{
    int n = 0;
    for (int ix = 0; ix < g.xmaxymax(); ++ix)
        for (const bool across : {false, true})
            if (g.Square(ix)->HasStart(across) && g.GetWordFromW(g.Square(ix)->Pos(), across, false) == word)
                ++n;
    return n;
}

} // namespace

TEST_F(StartWizardTest, ThemeWordsAreFittedSteppedAndUsedOnTheNewPuzzle)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    main->S.NoOrphaning = true;
    const int windows = Windows();
    TStartWizDi* w = OpenWizard();
    Click(w, "StyleBut2");
    Click(w, "Size15");
    auto* pats = Find<QListWidget>(w, "PatNames");
    ASSERT_TRUE(pats->isEnabled());
    ClickRow(pats, 1);
    TGrid* preview = w->FormGrid();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(Find<QWidget>(w, "FitRow")->isVisibleTo(w)) << "no theme words yet";

    // Four words of the lengths of four across slots: across slots never
    // cross, so they fit. Each word repeats one letter of its own.
    const auto across = AcrossSlots(*preview);
    ASSERT_GE(across.size(), 8u);
    QStringList words;
    for (int k = 0; k < 4; ++k)
        words << QString(across[size_t(k) * 2].second, QChar(u'B' + k));
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->objectName(), QStringLiteral("ThemeWordsDi"));
        d->findChild<QPlainTextEdit*>("ThemeWordsEdit")->setPlainText(" " + words.join("\n\n") + "\n");
        d->accept();
    });
    Click(w, "ThemeBut");
    EXPECT_EQ(w->ThemeWords, words) << "one a line, blank lines and spaces dropped";
    EXPECT_TRUE(Find<QWidget>(w, "FitRow")->isVisibleTo(w));
    ASSERT_TRUE(w->FitFound);
    EXPECT_EQ(w->FitNum, 1);
    EXPECT_EQ(Find<QLabel>(w, "FitNote")->text(), QStringLiteral("Ajuste 1 de las palabras temáticas."));
    for (const QString& word : words)
        EXPECT_EQ(SlotsSpelling(*preview, word), 1) << word.toStdString();
    EXPECT_FALSE(Find(w, "PrevFitBut")->isEnabled());
    EXPECT_TRUE(main->S.NoOrphaning) << "switched off only while the words went in";
    const QStringList first = GridLetters(*preview);

    Click(w, "NextFitBut");
    EXPECT_EQ(w->FitNum, 2);
    EXPECT_NE(GridLetters(*preview), first);
    for (const QString& word : words)
        EXPECT_EQ(SlotsSpelling(*preview, word), 1) << "the letters of the first fit were cleared";
    EXPECT_TRUE(Find(w, "PrevFitBut")->isEnabled());
    Click(w, "PrevFitBut");
    EXPECT_EQ(w->FitNum, 1);
    EXPECT_EQ(GridLetters(*preview), first);

    const int64_t seed = w->FitSeed;
    Click(w, "NewFitBut");
    EXPECT_NE(w->FitSeed, seed);
    EXPECT_EQ(w->FitNum, 1);
    Click(w, "NextFitBut");
    ASSERT_EQ(w->FitNum, 2);

    // A word longer than every slot: a note, no fit, nothing to step to.
    w->SetThemeWords({QString(16, QLatin1Char('Z'))});
    EXPECT_FALSE(w->FitFound);
    EXPECT_EQ(Find<QLabel>(w, "FitNote")->text(), QStringLiteral("Las palabras temáticas no encajan en este patrón."));
    EXPECT_FALSE(Find(w, "NextFitBut")->isEnabled());
    for (const QString& letter : GridLetters(*preview))
        EXPECT_TRUE(letter == QString(QChar(0x7)) || letter.isEmpty()) << "the pattern without letters";

    // The fit chosen goes onto the puzzle made from the pattern.
    w->SetThemeWords(words);
    const int64_t fitSeed = w->FitSeed;
    Click(w, "NewFitBut");
    Click(w, "NextFitBut");
    ASSERT_TRUE(w->FitFound);
    ASSERT_EQ(w->FitNum, 2);
    ASSERT_NE(w->FitSeed, fitSeed);
    const QStringList used = GridLetters(*preview);
    Click(w, "UseGridBut");
    Click(w, "PlaceWordsBut");
    Settle();
    ASSERT_EQ(Windows(), windows + 1);
    TGrid* g = main->ActiveCWWin()->TheGrid;
    EXPECT_EQ(GridLetters(*g), used);
    for (const QString& word : words) {
        EXPECT_EQ(SlotsSpelling(*g, word), 1);
        bool theme = false;
        for (int ix = 0; ix < g->xmaxymax(); ++ix)
            for (const bool dir : {false, true})
                if (const TClue* c = g->Square(ix)->Clue(dir); c && c->Solution == word)
                    theme = c->IsTheme;
        EXPECT_TRUE(theme) << word.toStdString();
    }
    EXPECT_TRUE(g->HistList()->HistOn);
    EXPECT_TRUE(main->S.NoOrphaning);
    ExpectNothingToUndo(main->ActiveCWWin());
}

TEST(ThemeFitHost, PendingInputIsDroppedAndEscapeAsksToStop)
{
    bool noOrph = true;
    TThemeFitHost host([&] { return noOrph; }, [&](bool on) { noOrph = on; });
    QWidget target;
    target.setObjectName("FitTarget");
    struct Counter : QObject {
        int input = 0, other = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress ? input : other)++;
            return false;
        }
    } counter;
    target.installEventFilter(&counter);
    host.Begin(&target);
    EXPECT_FALSE(host.GridShown(TGrid(3, 3)));
    QCoreApplication::postEvent(&target,
                                new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                                Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    host.ProcessPendingMessages();
    EXPECT_EQ(counter.input, 0);
    EXPECT_GE(host.DroppedInput, 2);
    EXPECT_FALSE(host.CancelRequested());
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    host.ProcessPendingMessages();
    EXPECT_TRUE(host.CancelRequested());
    EXPECT_EQ(counter.input, 0);
    // Outside a fit's pending events input reaches its target again, and
    // the next fit starts without the stop.
    QCoreApplication::postEvent(&target, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.input, 1);
    host.Begin(&target);
    EXPECT_FALSE(host.CancelRequested());
    host.SetNoOrphaning(false);
    EXPECT_FALSE(noOrph);
    EXPECT_FALSE(host.NoOrphaning());
}

// Finishing the wizard in each style while the user answers every question
// on the way Cancel, No or Escape (and backs out of every dialog): the new
// puzzle is made or not, but never with the crash report.
TEST_F(StartWizardTest, FinishingEachStyleWithEveryQuestionRefusedIsNoCrash)
{
    main = Start();
    ASSERT_NE(main, nullptr);
    const struct {
        const char* button;
        const char* size;
    } styles[] = {{"StyleBut1", "Size13"}, {"StyleBut2", "Size15"}, {"StyleBut3", "Size11"}, {"StyleBut5", "Size17"},
                  {"StyleBut6", nullptr},  {"StyleBut7", "Size11"}, {"StyleBut8", "Size13"}, {"StyleBut9", "Size15"}};
    for (const int refusal : {IDCANCEL, IDNO, 0}) {
        for (const auto& s : styles) {
            SCOPED_TRACE(std::string(s.button) + " answered " + std::to_string(refusal));
            MsgBoxes().Clear();
            MsgBoxes().decide = [refusal](const MsgBoxRequest& r) {
                if (!r.buttons.empty())
                    return r.buttons.front().first;
                const std::vector<int> b = MsgBoxButtons(r.flags);
                for (int id : {refusal, IDCANCEL, IDNO})
                    if (id && std::find(b.begin(), b.end(), id) != b.end())
                        return id;
                return MsgBoxDefaultButton(r.flags);
            };
            SetModalResponder([](QDialog& d) {
                d.reject();
                return int(QDialog::Rejected);
            });
            RunGuarded([&] {
                TStartWizDi* w = OpenWizard();
                Click(w, s.button);
                if (s.size)
                    Click(w, s.size);
                else
                    Click(w, "Sud9But");
                Settle();
                if (StartWizard() == w)
                    Click(w, "ByHandBut");
                Settle();
            });
            SetModalResponder({});
            ExpectNoCrashNorSilentEndShown();
            MsgBoxes().decide = nullptr;
            delete StartWizard();
            for (TCWWin* w : main->PuzzleWindows()) {
                w->TheGrid->SetHasChanged(false);
                w->close();
            }
            Settle();
        }
    }
}

// A style's template that is an empty file makes a puzzle of the default
// template; with no default template either, finishing the wizard ends
// silently (no puzzle is made) wherever the wizard finishes, and never shows
// its silent end as a message.
TEST_F(StartWizardTest, AnEmptyTemplateWithoutADefaultEndsTheWizardSilently)
{
    WriteFile(templates + "/Standard.ctm", QByteArray());
    main = Start();
    ASSERT_NE(main, nullptr);
    main->S.DefTemplate = QStringLiteral("Ninguna");
    for (const char* finish : {"ByHandBut", "FillBlockBut"}) {
        SCOPED_TRACE(finish);
        MsgBoxes().Clear();
        RunGuarded([&] {
            TStartWizDi* w = OpenWizard();
            Click(w, "StyleBut1");
            Click(w, "Size13");
            Settle();
            if (StartWizard() == w)
                Click(w, finish);
            Settle();
        });
        ExpectNoCrashNorSilentEndShown();
        EXPECT_TRUE(main->PuzzleWindows().isEmpty());
        delete StartWizard();
        Settle();
    }
}

// ---------------------------------------------------------------- a new user's road

namespace {

// How the wizard's last step goes in a style.
enum class TRoad : uint8_t {
    Pattern, // size, the first stored pattern, "AutoRellenado opc. por defecto"
    Shape, // the first shape, "Crear puzzle de vocabulario"
    Words, // size, the words typed in the set-up dialog
    Sudoku, // "9 x 9", filled on its own
};

// What a style's puzzle holds that the walk looks for.
enum class TClues : uint8_t {
    None, // nothing to write
    Numbered, // the clue editor on a word
    InSquares, // the clue-square editor on a word
};

struct TWalkStyle {
    const char* name;
    const char* button;
    const char* size;
    TRoad road;
    TClues clues;
    TExportFormat format;
    const char* ext; // the file name the export is given
};

// Words of the vocabulary, word-search and shape set-ups.
const QString kTypedWords = QStringLiteral("gato\nperro\nrana\nmulo\ntigre\ncabra\nsol\nmar\npez\nluz\n");

// The letters and clues of a puzzle, to compare the one saved with the one
// opened again.
QStringList PuzzleText(TGrid& g)
{
    QStringList d;
    for (int y = 1; y <= g.ymax(); ++y) {
        QString row;
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            row += sq->IsClueSquare() ? QStringLiteral("*")
                : sq->IsLet()         ? (sq->IsBlank() ? QStringLiteral(".") : sq->LetterText())
                                      : QStringLiteral("#");
        }
        d << row;
    }
    for (int i = 0; i < g.xmaxymax(); ++i) {
        TSquare* sq = g.Square(i);
        if (sq->IsClueSquare())
            d << QStringLiteral("square %1: %2").arg(i).arg(static_cast<TClueSquare*>(sq)->ClueLines().join(u'/'));
        for (bool across : {true, false})
            if (sq->IsLet() && TClue::HasClue(sq->Clue(across)))
                d << QStringLiteral("clue %1%2: %3").arg(i).arg(across ? u'A' : u'D').arg(sq->Clue(across)->TextClue);
    }
    for (const auto& k : g.KeyWords)
        d << QStringLiteral("word ") + k->KWord;
    return d;
}

int LetterCount(const TGrid& g)
{
    int n = 0;
    for (int i = 0; i < g.xmaxymax(); ++i)
        n += g.Square(i)->IsNonBlankLetter();
    return n;
}

// The first square of the n-th slot (across first) that has letters in
// each of its squares, counted over the grid.
TSquare* NthWordStart(TGrid& g, int n, bool& across)
{
    for (bool a : {true, false})
        for (int i = 0; i < g.xmaxymax(); ++i) {
            TSquare* sq = g.Square(i);
            if (sq->IsLet() && sq->HasStart(a) && n-- == 0) {
                across = a;
                return sq;
            }
        }
    return nullptr;
}

// The letter squares of a coded puzzle that show no number: no solver can
// solve them.
QStringList UnnumberedCodedLetters(const TGrid& g)
{
    QStringList bare;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        if (sq->IsNonBlankLetter() && (!g.ClueSettings().Numbered || sq->TopLeftNumber().isEmpty()))
            bare << sq->LetterText();
    }
    return bare;
}

// The fill's one-time hint stands, as its window does, until the program
// takes it down; it notes whether a fill was on offer, waiting for
// "Aceptar", while the hint still stood over it.
class FillHintWatch {
public:
    explicit FillHintWatch(TMain* main)
        : m_previous(SetHintPresenter([this, main](const HintRequest& r) {
            if (r.msgBit != kFillHintBit)
                return MsgBox(r.text, r.caption, MB_OK);
            bool closed = false;
            const HintCloser closer = SetHintCloser([&closed] { closed = true; });
            PumpOrDie(
                [&] {
                    const TCWWin* win = main->ActiveCWWin();
                    if (!closed && win && win->FillerState == TFillState::FillQuery)
                        OverOfferedFill = true;
                    return closed || OverOfferedFill;
                },
                "the fill hint's end");
            SetHintCloser(closer);
            return IDOK;
        }))
    {
    }
    ~FillHintWatch() { SetHintPresenter(m_previous); }
    FillHintWatch(const FillHintWatch&) = delete;
    FillHintWatch& operator=(const FillHintWatch&) = delete;
    bool OverOfferedFill = false;

private:
    HintPresenter m_previous;
};

// The buttons a page shows, in their order as children.
QStringList ShownButtons(QWidget* page)
{
    QStringList shown;
    for (QPushButton* b : page->findChildren<QPushButton*>())
        if (b->isVisibleTo(page))
            shown << b->text();
    return shown;
}

} // namespace

// The README's first puzzle, in each of the wizard's nine styles, as a new
// user makes it in the program as laid out for its first day (the shipped
// templates, pattern libraries, word lists and config.ini): the wizard
// makes it, the fill fills it, two clues are written where the style has
// clues (in an arrow-word puzzle, Ctrl+E on a word writes its clue square),
// "Guardar" saves it, "Abrir..." brings it back as it was, "Guardar PDF..."
// prints it with its clues where the style prints clues (read back with
// pdftotext), and "Exportar..." writes it in a format of its kind.
TEST_F(StartWizardTest, ANewUserMakesSavesPrintsAndExportsAPuzzleInEveryStyle)
{
    // The posted messages go to their windows as in the program.
    qApp->removeEventFilter(&recorder);
    const QString source = TestPath(QStringLiteral("data")) + QStringLiteral("/../../data");
    const QString prog = Folder("prog");
    ASSERT_TRUE(QFile::copy(source + QStringLiteral("/config.ini"), prog + QStringLiteral("/config.ini")));
    InitLanguageSettings(prog);
    for (const QString& name : QDir(source + QStringLiteral("/Templates")).entryList({"*.ctm"}, QDir::Files)) {
        QFile::remove(templates + u'/' + name);
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("/Templates/") + name, templates + u'/' + name));
    }
    for (const QString& name : QDir(source + QStringLiteral("/Templates/Grids")).entryList({"*.glb"}, QDir::Files)) {
        QFile::remove(grids + u'/' + name);
        ASSERT_TRUE(QFile::copy(source + QStringLiteral("/Templates/Grids/") + name, grids + u'/' + name));
    }
    const QString built = BinaryFile(QStringLiteral("../data/lists"));
    for (const char* list : {"spanish.lst", "english.lst"})
        ASSERT_TRUE(QFile::copy(built + u'/' + QLatin1String(list), Folder("lists") + u'/' + QLatin1String(list)))
            << list;
    main = Start();
    ASSERT_NE(main, nullptr);
    main->S.GridInsightOptions.Enabled = false;
    main->show();
    const QString out = Folder("out");

    const TWalkStyle styles[] = {
        {"Críptico", "StyleBut1", "Size11", TRoad::Pattern, TClues::Numbered, ExfAcross, "puz"},
        {"Americano", "StyleBut2", "Size11", TRoad::Pattern, TClues::Numbered, ExfIPuz, "ipuz"},
        {"Vocabulario", "StyleBut3", "Size11", TRoad::Words, TClues::Numbered, ExfRichText, "rtf"},
        {"Forma", "StyleBut4", nullptr, TRoad::Shape, TClues::Numbered, ExfPDFPrint, "pdf"},
        {"Sopa de letras", "StyleBut5", "Size11", TRoad::Words, TClues::None, ExfPlainTExt, "txt"},
        {"Sudoku", "StyleBut6", nullptr, TRoad::Sudoku, TClues::None, ExfIPuz, "ipuz"},
        {"Autodefinido", "StyleBut7", "Size11", TRoad::Pattern, TClues::InSquares, ExfPicture, "bmp"},
        {"Barrado", "StyleBut8", "Size11", TRoad::Pattern, TClues::Numbered, ExfIPuz, "ipuz"},
        {"Cifrado", "StyleBut9", "Size11", TRoad::Pattern, TClues::None, ExfPDF, "pdf"},
    };
    for (const TWalkStyle& s : styles) {
        SCOPED_TRACE(s.name);
        MsgBoxes().Clear();
        ScriptedFileDialogs files;
        QStringList unexpected, offeredLists;
        // The dialogs a user meets on the road, answered as the README says.
        ModalAnswers dialogs([&](QDialog& d) {
            if (auto* fill = qobject_cast<TAutoFillDi*>(&d)) {
                offeredLists << (fill->TheLIsts->currentItem() ? fill->TheLIsts->currentItem()->text() : QString());
                fill->OKBtnClick();
                return fill->result();
            }
            if (auto* vocab = qobject_cast<TVocabDi*>(&d)) {
                // A shape is built from the dialog as it opens, with one
                // click.
                if (s.road == TRoad::Shape) {
                    EXPECT_TRUE(vocab->OKBut->isEnabled()) << vocab->Tabs->currentIndex();
                    vocab->OKBut->click();
                    return vocab->result();
                }
                vocab->Tabs->setCurrentIndex(TVocabDi::WordsTab);
                vocab->Strs->setPlainText(kTypedWords);
                return vocab->OKBtnClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            if (auto* sudoku = qobject_cast<TSudokuFillForm*>(&d)) {
                sudoku->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
                return sudoku->result();
            }
            unexpected << d.objectName();
            d.reject();
            return int(QDialog::Rejected);
        });

        FillHintWatch fillHint(main);

        // The wizard.
        TStartWizDi* w = OpenWizard();
        ASSERT_NE(w, nullptr);
        Click(w, s.button);
        switch (s.road) {
        case TRoad::Pattern:
            Click(w, s.size);
            ASSERT_EQ(w->ActivePanel(), w->GridPage);
            // Blocks may be laid for the user where the style takes them
            // (a barred puzzle has none).
            EXPECT_EQ(
                ShownButtons(w->GridPage).join(u'|').toStdString(),
                QStringList(
                    {QStringLiteral("&Usar patrón de grilla seleccionado"), QStringLiteral("&Diseñar mi propia grilla"),
                     QLatin1String(s.name) == QLatin1String("Barrado") ? QString()
                                                                       : QStringLiteral("Generar patrón..."),
                     QStringLiteral("&Atrás"), QStringLiteral("Filtro..."), QStringLiteral("Palabras temáticas...")})
                    .filter(QRegularExpression(QStringLiteral(".")))
                    .join(u'|')
                    .toStdString());
            ClickRow(Find<QListWidget>(w, "PatNames"), 0);
            Click(w, "UseGridBut");
            ASSERT_EQ(w->ActivePanel(), w->FillPage);
            Click(w, "AutoFillBut");
            break;
        case TRoad::Shape:
            ASSERT_EQ(w->ActivePanel(), w->ShapePage);
            ClickRow(Find<QListWidget>(w, "ShapePats"), 0);
            Click(w, "UseShapeBut");
            ASSERT_EQ(w->ActivePanel(), w->ShapeFillPage);
            Click(w, "ShapeVocabBut");
            break;
        case TRoad::Words: Click(w, s.size); break;
        case TRoad::Sudoku: Click(w, "Sud9But"); break;
        }
        Settle();
        ASSERT_EQ(StartWizard(), nullptr);
        TCWWin* win = main->ActiveCWWin();
        ASSERT_NE(win, nullptr);
        TGrid* g = win->TheGrid;

        // The fill, accepted as it stands (a vocabulary fill goes on looking
        // for better ones meanwhile).
        const auto offered = [&] {
            return win->FillerState == TFillState::FillQuery
                || (win->FillerState == TFillState::Filling && win->Filler && win->Filler->Vocab
                    && win->Filler->FillShowingNum > 0);
        };
        PumpOrDie(
            [&] {
                return offered() || (win->FillerState == TFillState::NoFill && !win->Filler && LetterCount(*g) > 0);
            },
            "the offered fill");
        if (offered()) {
            main->FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton"))->trigger();
            PumpOrDie([&] { return win->FillerState == TFillState::NoFill && !win->Filler; });
        }
        Settle();
        const int letters = LetterCount(*g);
        int blank = 0;
        for (int i = 0; i < g->xmaxymax(); ++i)
            blank += g->Square(i)->IsLet() && g->Square(i)->IsBlank();
        EXPECT_GT(letters, 0);
        EXPECT_EQ(blank, 0) << "an accepted fill leaves no open square";
        EXPECT_FALSE(fillHint.OverOfferedFill) << "the fill's hint stood over the fill offered";
        if (g->IsCoded()) {
            // Every letter has its number, whatever the list filled, and a
            // letter the alphabet lacks gets one as it is typed.
            EXPECT_EQ(UnnumberedCodedLetters(*g), QStringList());
            g->SetCursorPos(QPoint(1, 1));
            g->SetNonBlockCursorSquare();
            win->Control->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Ntilde, Qt::NoModifier, QStringLiteral("ñ"));
            QApplication::sendEvent(win->Control, &press);
            Settle();
            EXPECT_TRUE(PuzzleText(*g).join(QString()).contains(QStringLiteral("Ñ")));
            EXPECT_EQ(UnnumberedCodedLetters(*g), QStringList());
        }
        // Without saved AutoRellenado choices the fill dialog comes first,
        // offering the list of the program's language.
        EXPECT_EQ(offeredLists.size(), s.road == TRoad::Pattern ? 1 : 0);
        for (const QString& list : offeredLists)
            EXPECT_EQ(list, QStringLiteral("spanish"));

        // Two clues, on the first two words (across first). A vocabulary
        // fill accepted while it still looks may hold a single word on a
        // busy machine: any right fill will do, so a clue goes on each of
        // its first two words there are.
        QStringList written
            = {QStringLiteral("Primera%1").arg(int(&s - styles)), QStringLiteral("Segunda%1").arg(int(&s - styles))};
        if (bool across = true; !NthWordStart(*g, 1, across)) {
            ASSERT_NE(NthWordStart(*g, 0, across), nullptr) << "an accepted fill has a word";
            written.resize(1);
        }
        if (s.clues != TClues::None) {
            for (int n = 0; n < int(written.size()); ++n) {
                bool across = true;
                TSquare* start = NthWordStart(*g, n, across);
                ASSERT_NE(start, nullptr);
                g->SetCursorPos(start->Pos());
                g->SetCurDirec(across);
                bool typed = false;
                ModalAnswers editor([&](QDialog& d) {
                    if (auto* ed = qobject_cast<TEditDi*>(&d); ed && s.clues == TClues::Numbered) {
                        ed->ClueText->setFocus();
                        QTest::keyClicks(ed->ClueText, written[n]);
                        typed = true;
                        ed->OkButClick();
                        return ed->result();
                    }
                    if (auto* sq = qobject_cast<TClueSqDi*>(&d); sq && s.clues == TClues::InSquares) {
                        sq->Memo1->setFocus();
                        sq->Memo1->selectAll();
                        QTest::keyClicks(sq->Memo1, written[n]);
                        typed = true;
                        sq->OKBtn->click();
                        return sq->result();
                    }
                    unexpected << d.objectName();
                    d.reject();
                    return int(QDialog::Rejected);
                });
                win->MenuItem(QStringLiteral("EditClueMenu"))->trigger();
                Settle();
                EXPECT_TRUE(typed) << n;
            }
            const QString shown = PuzzleText(*g).join(u'\n');
            for (const QString& clue : written)
                EXPECT_TRUE(shown.contains(clue)) << clue.toStdString() << "\n" << shown.toStdString();
        }

        // Saved, closed and opened again as it was.
        const QString file = out + QStringLiteral("/walk%1.qlx").arg(int(&s - styles));
        files.saves.push_back(file);
        QAction* save = main->FileMenu->findChild<QAction*>(QStringLiteral("Save1"));
        EXPECT_TRUE(save->isEnabled() && save->isVisible()) << save->isEnabled() << save->isVisible();
        save->trigger();
        Settle();
        ASSERT_TRUE(QFile::exists(file)) << AskedTexts().join(u'|').toStdString();
        const QStringList saved = PuzzleText(*g);
        win->close();
        Settle();
        EXPECT_TRUE(main->PuzzleWindows().isEmpty());
        files.ChooseFiles({file});
        main->FileMenu->findChild<QAction*>(QStringLiteral("Open1"))->trigger();
        Settle();
        win = main->ActiveCWWin();
        ASSERT_NE(win, nullptr);
        g = win->TheGrid;
        EXPECT_EQ(PuzzleText(*g), saved);

        // "Guardar PDF..." in the print dialog.
        const QString pdf = out + QStringLiteral("/walk%1.pdf").arg(int(&s - styles));
        files.saves.push_back(pdf);
        bool cluesTicked = false, printShown = false;
        {
            ModalAnswers print([&](QDialog& d) {
                auto* p = qobject_cast<TThePrintDi*>(&d);
                if (!p) {
                    unexpected << d.objectName();
                    d.reject();
                    return int(QDialog::Rejected);
                }
                printShown = true;
                cluesTicked = p->Clues->isEnabled() && p->Clues->isChecked();
                p->PDFBut->click();
                return p->result();
            });
            main->FileMenu->findChild<QAction*>(QStringLiteral("Print1"), Qt::FindDirectChildrenOnly)->trigger();
            Settle();
        }
        EXPECT_TRUE(printShown);
        ASSERT_TRUE(QFile::exists(pdf)) << AskedTexts().join(u'|').toStdString();
        const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        if (s.clues == TClues::Numbered) {
            EXPECT_TRUE(cluesTicked);
        }
        // A sudoku prints its givens, a coded puzzle its numbers: no letter
        // of the solution.
        if (g->IsSudoku() || g->IsCoded()) {
            const QStringList printed = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
            int givens = 0;
            for (int i = 0; i < g->xmaxymax(); ++i)
                givens += g->Square(i)->IsLet() && g->Square(i)->PuzVisible();
            for (const QString& token : printed)
                EXPECT_TRUE(token.toInt() > 0) << token.toStdString();
            if (g->IsSudoku()) {
                EXPECT_EQ(printed.size(), givens);
            }
        }
        for (const auto& k : g->KeyWords)
            EXPECT_TRUE(text.contains(k->KWord, Qt::CaseInsensitive)) << k->KWord.toStdString();
        if (s.clues != TClues::None) {
            for (const QString& clue : written)
                EXPECT_TRUE(text.contains(clue)) << clue.toStdString() << "\n" << text.toStdString();
        }

        // "Exportar..." in the style's format.
        const QString exported = out + QStringLiteral("/walk%1.%2").arg(int(&s - styles)).arg(QLatin1String(s.ext));
        files.saves.push_back(exported);
        bool exportShown = false;
        {
            ModalAnswers exportAnswer([&](QDialog& d) {
                auto* e = qobject_cast<TExportDi*>(&d);
                if (!e) {
                    unexpected << d.objectName();
                    d.reject();
                    return int(QDialog::Rejected);
                }
                exportShown = true;
                e->SelectFormat(s.format);
                // The clues go with the grid where the format takes both.
                if (s.clues == TClues::Numbered && ExportFormatTakesSeveral(s.format)) {
                    auto* clues = e->findChild<QCheckBox*>(ExportWhatName(ExpClues));
                    EXPECT_NE(clues, nullptr);
                    if (clues && !clues->isChecked())
                        clues->click();
                }
                e->FileButClick();
                return e->result();
            });
            main->findChild<QAction*>(QStringLiteral("Export1"))->trigger();
            Settle();
        }
        EXPECT_TRUE(exportShown);
        EXPECT_TRUE(QFile::exists(exported)) << exported.toStdString() << " " << AskedTexts().join(u'|').toStdString();
        ASSERT_FALSE(files.saveAsked.isEmpty());
        EXPECT_EQ(files.saveAsked.back().defaultExt, QLatin1String(s.ext));
        QFile exportedFile(exported);
        const QByteArray bytes = exportedFile.open(QIODevice::ReadOnly) ? exportedFile.readAll() : QByteArray();
        // What the file holds, read back as its readers read it.
        QString held;
        const QString ext = QLatin1String(s.ext);
        if (ext == QLatin1String("puz") || ext == QLatin1String("ipuz")) {
            TCWWin* back = nullptr;
            main->OpenFile(exported, false, false, back);
            ASSERT_NE(back, nullptr) << AskedTexts().join(u'|').toStdString();
            const QStringList came = PuzzleText(*back->TheGrid);
            held = came.join(u'\n');
            EXPECT_EQ(came.mid(0, g->ymax()), saved.mid(0, g->ymax())) << "the letters";
            back->TheGrid->SetHasChanged(false);
            back->close();
            Settle();
        } else if (ext == QLatin1String("pdf")) {
            held = RunTool(QStringLiteral("pdftotext"), {exported, QStringLiteral("-")});
        } else if (ext == QLatin1String("bmp")) {
            const QImage picture(exported);
            EXPECT_GT(picture.width(), 100);
            EXPECT_GT(picture.height(), 100);
        } else {
            held = QString::fromUtf8(bytes);
        }
        for (const QString& clue : s.clues == TClues::Numbered ? written : QStringList())
            EXPECT_TRUE(held.contains(clue)) << clue.toStdString() << "\n" << held.toStdString();
        if (ext == QLatin1String("txt")) {
            // The word search's rows.
            EXPECT_TRUE(held.contains(saved.value(0))) << held.toStdString();
        }

        EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u',').toStdString();
        g->SetHasChanged(false);
        win->close();
        Settle();
    }
}
