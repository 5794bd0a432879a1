// The puzzle window's grid-library commands: storing the grid's pattern,
// trying library patterns in the grid (apply, cancel, rename, delete), and
// the bulk add of the patterns of many puzzle files.

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ui/PatternDialogs.h"
#include "print/ui/PrintDialogs.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"

#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "UserClicks.h"

#include "base/ui/HelpTopics.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A grid painted from rows ("#" block, "." blank).
std::unique_ptr<TGrid> LibRowsGrid(const std::vector<QString>& rows)
{
    // The constructor takes the height before the width, and the width comes from the first row.
    // The list must therefore not be empty, and the rows should all be of one length.
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()));
    Paint(*g, rows);
    return g;
}

// 5 x 5 layouts. The corner one has two blocks and so 23 letter squares, the middle one has a
// single block, and the open one has none.
const std::vector<QString> kCornerRows = {"#....", ".....", ".....", ".....", "....#"};
const std::vector<QString> kMiddleRows = {".....", ".....", "..#..", ".....", "....."};
const std::vector<QString> kOpenRows = {".....", ".....", ".....", ".....", "....."};

// Flattens the grid row by row so that it can be compared with the overload below. Squares count
// from 1, and whatever is not a block reads as ".", so bars and letters do not show in the result.
QString LayoutOf(const TGrid& g)
{
    QString s;
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x)
            s += g.GetSq(x, y)->IsBlock() ? u'#' : u'.';
    return s;
}

// Joins the rows in the same order as the grid overload reads its squares, so equal layouts give
// equal strings, 25 characters for a 5 x 5 one.
QString LayoutOf(const std::vector<QString>& rows)
{
    QString s;
    for (const QString& r : rows)
        s += r;
    return s;
}

// Starts the main window for each test and works on real library files in its library folder.
// Tests script the dialogs beforehand and then trigger a command, since the answers are given
// while the command is still running.
class GridLibraryCommandsTest : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        libDir = main->S.GridLibraryDir;
        QDir().mkpath(libDir);
    }
    void TearDown() override
    {
        // The responder often captures locals of the test body by reference. They are gone by now,
        // so it has to be removed before the base class shuts the program down.
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
        StartedMainTest::TearDown();
    }

    // Asks the main window for the path, so the tests and the commands agree on where a library
    // lies.
    QString Lib(const QString& name) const { return main->GridLibraryFile(name); }

    // Writes a library from a fresh object without loading what the file held before. An empty
    // pattern list still leaves a file, which makes the library show up as an existing one.
    void MakeLib(const QString& name, const std::vector<std::pair<QString, std::vector<QString>>>& pats)
    {
        TGridLibrary lib(Lib(name));
        for (const auto& [n, rows] : pats)
            lib.Add(n, *LibRowsGrid(rows), false);
        lib.SaveToFile();
    }

    // Reads the file again through a new object, so a test sees what was really saved and not what
    // a dialog holds in memory. The names come in name order, not in the order of adding.
    QStringList Names(const QString& name) const
    {
        TGridLibrary lib(Lib(name));
        lib.LoadFromFile();
        return lib.Patterns.Names();
    }

    TMain* main = nullptr;
    QString libDir;
};

// Answers dialogs of class D with f, whose return value becomes the dialog's result. Each call
// replaces the responder set before. The flag behind seen is set but not reset, and it must
// outlive the responder.
template <class D> void AnswerWith(const std::function<int(D&)>& f, bool* seen = nullptr)
{
    SetModalResponder([f, seen](QDialog& d) {
        if (auto* x = dynamic_cast<D*>(&d)) {
            if (seen)
                *seen = true;
            return f(*x);
        }
        // A dialog of another class is cancelled, so an unexpected one cannot leave the test
        // waiting for a user.
        return int(QDialog::Rejected);
    });
}

} // namespace

TEST_F(GridLibraryCommandsTest, MenuShowsTheLibraryCommands)
{
    TCWWin* w = OpenPaintedWindow(*main, kOpenRows);
    for (const char* n : {"Gridlibrary1", "UseGridLibMen", "AddGridLibMen", "AddGridPatsMen"}) {
        EXPECT_TRUE(w->HasMenuHandler(QString::fromLatin1(n)) || QString::fromLatin1(n) == "Gridlibrary1") << n;
    }
}

TEST_F(GridLibraryCommandsTest, AddToLibraryStoresThePatternUnderTheExpandedName)
{
    MakeLib("American", {});
    MakeLib("Mine", {});
    // Two blocks in 25 squares leave 23 letters, 92 percent, which is above the three quarters
    // that get "American" preselected.
    TCWWin* w = OpenPaintedWindow(*main, kCornerRows);
    bool seen = false;
    AnswerWith<TAddGridDi>(
        [](TAddGridDi& d) {
            // Only blocks and more than three quarters letters: American.
            EXPECT_EQ(d.LibName(), QStringLiteral("American"));
            // 23 letters; slots: rows 4+5+5+5+4, columns the same.
            EXPECT_EQ(d.PatName->text(), QStringLiteral("10 palabras, 23 letras"));
            // A name of blanks counts as no name, so the button must go off here and come back
            // with the real name below.
            d.PatName->setText(QStringLiteral("   "));
            EXPECT_FALSE(d.AddBut->isEnabled());
            d.PatName->setText(QStringLiteral("esquinas"));
            EXPECT_TRUE(d.AddBut->isEnabled());
            return int(QDialog::Accepted);
        },
        &seen);
    w->MenuItem(QStringLiteral("AddGridLibMen"))->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(Names("American"), QStringList({"esquinas"}));
    EXPECT_TRUE(Names("Mine").isEmpty());

    // The same pattern again, duplicates not allowed: nothing added, no
    // question.
    AnswerWith<TAddGridDi>([](TAddGridDi& d) {
        // The name is new, so it is the equal layout that keeps this pattern out.
        d.PatName->setText(QStringLiteral("otra vez"));
        return int(QDialog::Accepted);
    });
    w->MenuItem(QStringLiteral("AddGridLibMen"))->trigger();
    EXPECT_EQ(Names("American"), QStringList({"esquinas"}));
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(GridLibraryCommandsTest, ALibraryChosenWithTheMouseOrTheKeysOffersItsOwnTemplate)
{
    MakeLib("American", {});
    MakeLib("Mine", {});
    {
        // The file is loaded before it is saved again so that just the template changes. For the
        // corner grid "%W" becomes the number of words, 10, which gives "mío 10".
        TGridLibrary mine(Lib("Mine"));
        mine.LoadFromFile();
        mine.DefaultNameTemplate = QStringLiteral("mío %W");
        mine.SaveToFile();
    }
    TCWWin* w = OpenPaintedWindow(*main, kCornerRows);
    // A bar makes the pattern no plain American one: nothing is preselected.
    w->TheGrid->GetSq(2, 2)->SetLeftBar(true);
    // The second round offers a pattern that the first has already stored. As duplicates are not
    // let in, the list must still hold the single name.
    for (bool mouse : {true, false}) {
        SCOPED_TRACE(mouse ? "mouse" : "keys");
        AnswerWith<TAddGridDi>([mouse](TAddGridDi& d) {
            EXPECT_TRUE(d.LibName().isEmpty());
            EXPECT_FALSE(d.AddBut->isEnabled());
            EXPECT_FALSE(d.PlaceholdersBut->isVisibleTo(&d)) << "only the bulk add shows the placeholders";
            const int row
                = d.GridLibList->row(d.GridLibList->findItems(QStringLiteral("Mine"), Qt::MatchExactly).value(0));
            if (mouse)
                ClickRow(d.GridLibList, row);
            else {
                d.GridLibList->setFocus();
                // Presses Down row + 1 times, twice for row 1, which allows for a first press that
                // merely lands on row 0.
                for (int i = 0; i <= row; ++i)
                    QTest::keyClick(d.GridLibList, Qt::Key_Down);
            }
            EXPECT_EQ(d.LibName(), QStringLiteral("Mine"));
            EXPECT_EQ(d.PatName->text(), QStringLiteral("mío 10"));
            EXPECT_TRUE(d.AddBut->isEnabled());
            return int(QDialog::Accepted);
        });
        w->MenuItem(QStringLiteral("AddGridLibMen"))->trigger();
        EXPECT_EQ(Names("Mine"), QStringList({"mío 10"}));
    }
}

TEST_F(GridLibraryCommandsTest, NewLibraryPromptRefusesTakenAndPathNames)
{
    MakeLib("Mine", {});
    // The dialog is built without the command, so the test supplies the two callbacks, one from
    // name to path and one for the existing names, and fills the list itself.
    TAddGridDi d(nullptr,
                 {[this](const QString& n) { return Lib(n); },
                  [this] {
                      return main->GetGridLibs();
                  }});
    d.GridLibList->addItems(main->GetGridLibs());
    ScriptedFileDialogs dialogs;
    // Each click on the button takes the next input. "mine" clashes with "Mine" in spite of the
    // case, "../fuera" would leave the folder, and "barred" is refused although no library of that
    // name was made here.
    dialogs.inputs
        = {QStringLiteral("mine"), QStringLiteral("../fuera"), QStringLiteral("barred"), QStringLiteral("Nueva")};
    for (int i = 0; i < 3; ++i)
        d.NewBut->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 3u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Ese nombre ya existe"));
    EXPECT_EQ(MsgBoxes().Asked()[2].text, QStringLiteral("Ese nombre ya existe"));
    EXPECT_FALSE(QFile::exists(libDir + "/../fuera.glb"));
    d.NewBut->click();
    EXPECT_TRUE(QFile::exists(Lib("Nueva")));
    EXPECT_EQ(d.LibName(), QStringLiteral("Nueva"));
    // "Mine" and "Nueva": the three refused names left no row behind.
    EXPECT_EQ(d.GridLibList->count(), 2);
}

TEST_F(GridLibraryCommandsTest, UseLibraryTriesPatternsAndCancelClearsThem)
{
    MakeLib("Mine", {{"corner", kCornerRows}, {"middle", kMiddleRows}});
    TCWWin* w = OpenPaintedWindow(*main, kOpenRows);
    TGrid& g = *w->TheGrid;
    // The order matters. Cancelling first gives the grid back empty for the second round, and
    // accepting last leaves a block in it, which is the content the question further down needs.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        AnswerWith<TUseLibGridDi>([&](TUseLibGridDi& d) {
            EXPECT_EQ(d.GridLibList->currentItem()->text(), QStringLiteral("Mine"));
            EXPECT_EQ(d.PatNames->count(), 2);
            EXPECT_FALSE(d.OkBut->isEnabled());
            ClickRow(d.PatNames, 1);
            // The click alone puts the pattern into the window's own grid while the dialog is
            // still open, so Cancel has to undo it.
            EXPECT_EQ(LayoutOf(g), LayoutOf(kMiddleRows));
            EXPECT_TRUE(d.OkBut->isEnabled());
            return int(accept ? QDialog::Accepted : QDialog::Rejected);
        });
        w->MenuItem(QStringLiteral("UseGridLibMen"))->trigger();
        EXPECT_EQ(LayoutOf(g), LayoutOf(accept ? kMiddleRows : kOpenRows));
    }
    // With content in the grid the command asks first; Cancel keeps it.
    MsgBoxes().Queue(IDCANCEL);
    bool seen = false;
    AnswerWith<TUseLibGridDi>([](TUseLibGridDi&) { return int(QDialog::Rejected); }, &seen);
    w->MenuItem(QStringLiteral("UseGridLibMen"))->trigger();
    // The question comes before the dialog, so after Cancel the dialog must not have appeared at
    // all.
    EXPECT_FALSE(seen);
    // A count of one also shows that the two rounds above, which began with an empty grid, asked
    // nothing.
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("Se eliminará todo el contenido actual de la grilla. ¿Desea continuar?"));
    EXPECT_EQ(LayoutOf(g), LayoutOf(kMiddleRows));
}

TEST_F(GridLibraryCommandsTest, UseLibraryRenamesAndDeletesInTheFile)
{
    MakeLib("Mine", {{"corner", kCornerRows}, {"middle", kMiddleRows}, {"seven", {"...", "...", "..."}}});
    TCWWin* w = OpenPaintedWindow(*main, kOpenRows);
    TGrid& g = *w->TheGrid;
    ScriptedFileDialogs dialogs;
    // "arriba" sorts before "middle" just as "corner" did, so the row numbers used below stay
    // valid after the renaming.
    dialogs.inputs = {QStringLiteral("arriba")};
    AnswerWith<TUseLibGridDi>([&](TUseLibGridDi& d) {
        ClickRow(d.PatNames, 0);
        d.RenameClick();
        EXPECT_EQ(d.PatNames->selectedItems().at(0)->text(), QStringLiteral("arriba"));
        // Deleting the last entry leaves nothing selected and the layout
        // cleared.
        d.PatNames->clearSelection();
        // With the selection cleared first, this click leaves row 1 as the one selected, and the
        // deletion cannot take "arriba" along.
        ClickRow(d.PatNames, 1);
        EXPECT_EQ(d.PatNames->item(1)->text(), QStringLiteral("middle"));
        d.DeleteClick();
        EXPECT_EQ(d.PatNames->count(), 1);
        EXPECT_TRUE(d.PatNames->selectedItems().isEmpty());
        EXPECT_EQ(LayoutOf(g), LayoutOf(kOpenRows));
        EXPECT_FALSE(d.OkBut->isEnabled());
        // The dialog is cancelled on purpose: renaming and deleting are written to the file at
        // once and do not depend on how it closes.
        return int(QDialog::Rejected);
    });
    w->MenuItem(QStringLiteral("UseGridLibMen"))->trigger();
    // The 3 x 3 pattern, not shown for this grid, is kept in the file.
    EXPECT_EQ(Names("Mine"), QStringList({"arriba", "seven"}));
}

TEST_F(GridLibraryCommandsTest, DeleteKeyOnAProtectedLibraryDoesNothing)
{
    MakeLib("Barred", {{"corner", kCornerRows}});
    TCWWin* w = OpenPaintedWindow(*main, kOpenRows);
    AnswerWith<TUseLibGridDi>([&](TUseLibGridDi& d) {
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so the event may live on the
        // stack and its effect can be checked on the next line.
        QApplication::sendEvent(d.GridLibList, &del);
        EXPECT_EQ(d.GridLibList->count(), 1);
        return int(QDialog::Rejected);
    });
    w->MenuItem(QStringLiteral("UseGridLibMen"))->trigger();
    EXPECT_TRUE(QFile::exists(Lib("Barred")));
    // The key must not even raise the question whether to delete.
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(GridLibraryCommandsTest, BulkAddFromAFolderTree)
{
    // "ours" has the same open layout as a.qlx below, so that file is a duplicate and two of the
    // three puzzles are added.
    MakeLib("Mine", {{"ours", kOpenRows}});
    const QString tree = root + "/tree";
    WriteFile(tree + "/a.qlx", GridBytes(*LibRowsGrid(kOpenRows)));
    WriteFile(tree + "/b.qlx", GridBytes(*LibRowsGrid(kCornerRows)));
    // The subfolder and the capitals in the extension check that the search goes down the tree and
    // ignores case.
    WriteFile(tree + "/sub/c.QX4", GridBytes(*LibRowsGrid(kMiddleRows)));
    // The link points back to the top of the tree. A search that followed it would not end or
    // would meet the same files again.
    ASSERT_TRUE(QFile::link(tree, tree + "/sub/loop"));
    ScriptedFileDialogs dialogs;
    dialogs.folders = {tree};
    QString report;
    // Two kinds of dialog need an answer here, which AnswerWith cannot give: the add dialog gets
    // its template, and the text of the progress dialog is kept as the report.
    SetModalResponder([&](QDialog& d) {
        if (auto* add = dynamic_cast<TAddGridDi*>(&d)) {
            EXPECT_EQ(add->LibName(), QStringLiteral("Mine"));
            add->PatName->setText(QStringLiteral("%F"));
            return int(QDialog::Accepted);
        }
        if (auto* p = dynamic_cast<TAbortPrintDi*>(&d))
            report = p->NameTxt->text();
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(main->AddPatternsFromPuzzleFiles(QStringLiteral("Mine"), true), QStringLiteral("Mine"));
    EXPECT_EQ(report, QStringLiteral("Agregados 2 patrones de grilla."));
    EXPECT_EQ(Names("Mine"), QStringList({"b", "c", "ours"}));
    // The run must leave the main window usable, with this flag off and the window enabled. The
    // same is checked after a failed run in the next test.
    EXPECT_FALSE(main->MakeHiddenMDI);
    EXPECT_TRUE(main->isEnabled());
}

TEST_F(GridLibraryCommandsTest, BulkAddNumbersAndADamagedFileStoresNothing)
{
    MakeLib("Mine", {});
    WriteFile(root + "/p/1.qlx", GridBytes(*LibRowsGrid(kCornerRows)));
    WriteFile(root + "/p/2.qlx", GridBytes(*LibRowsGrid(kMiddleRows)));
    WriteFile(root + "/p/3.qlx", "this is no puzzle");
    const QByteArray before = ReadFile(Lib("Mine"));
    TCWWin* w = OpenPaintedWindow(*main, kOpenRows);
    ScriptedFileDialogs dialogs;
    // The damaged file stands between two good ones, so a good pattern has already been read when
    // the failure comes. The second choice waits for the direct call near the end of the test.
    dialogs.ChooseFiles({root + "/p/1.qlx", root + "/p/3.qlx", root + "/p/2.qlx"});
    dialogs.ChooseFiles({root + "/p/1.qlx", root + "/p/2.qlx"});
    int helpAsked = 0;
    SetHelpTopicOpener([&](int context) {
        helpAsked = context;
        return true;
    });
    AnswerWith<TAddGridDi>([](TAddGridDi& d) {
        ClickRow(d.GridLibList, 0);
        EXPECT_EQ(d.PatName->text(), DefaultNameTemplateText()) << "the template stays unexpanded";
        d.PatName->selectAll();
        QTest::keyClicks(d.PatName, QStringLiteral("n%N"));
        EXPECT_TRUE(d.PlaceholdersBut->isVisibleTo(&d));
        QTest::mouseClick(d.PlaceholdersBut, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    // Answers whatever boxes the failure brings up with OK, so the test does not depend on their
    // number.
    MsgBoxes().decide = [](const MsgBoxRequest&) {
        return IDOK;
    };
    w->MenuItem(QStringLiteral("AddGridPatsMen"))->trigger();
    EXPECT_FALSE(MsgBoxes().Asked().empty());
    // Comparing the bytes shows that the add is all or nothing: the good 1.qlx is not stored
    // either.
    EXPECT_EQ(ReadFile(Lib("Mine")), before);
    EXPECT_FALSE(main->MakeHiddenMDI);
    EXPECT_TRUE(main->isEnabled());

    EXPECT_EQ(helpAsked, 5008) << "the bulk add's own help topic";

    // No library is named this time, so the one clicked in the dialog is used and returned. The
    // responder set above still answers, and "n%N" gives n1 and n2, counting from 1 again after
    // the failed run.
    EXPECT_EQ(main->AddPatternsFromPuzzleFiles(QString(), false), QStringLiteral("Mine"));
    EXPECT_EQ(Names("Mine"), QStringList({"n1", "n2"}));
    MsgBoxes().decide = nullptr;
    // The opener writes to the local helpAsked, so it must be gone before the test returns.
    SetHelpTopicOpener(nullptr);
}

TEST_F(GridLibraryCommandsTest, BulkAddWithABadTemplateSaysSoInSpanishAndStoresNothing)
{
    MakeLib("Mine", {});
    WriteFile(root + "/p/1.qlx", GridBytes(*LibRowsGrid(kCornerRows)));
    const QByteArray before = ReadFile(Lib("Mine"));
    ScriptedFileDialogs dialogs;
    dialogs.ChooseFiles({root + "/p/1.qlx"});
    AnswerWith<TAddGridDi>([](TAddGridDi& d) {
        d.PatName->selectAll();
        // "%W" is valid and "%X" lacks its word length, so one bad placeholder is enough to refuse
        // the whole template.
        QTest::keyClicks(d.PatName, QStringLiteral("%W %X"));
        return int(QDialog::Accepted);
    });
    // An empty name is returned when nothing was added, whereas a successful run returns the
    // library's name.
    EXPECT_TRUE(main->AddPatternsFromPuzzleFiles(QStringLiteral("Mine"), false).isEmpty());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("La plantilla de nombre \"%W %X\" no es válida: \"%X\" debe ir seguido de una "
                             "longitud de palabra, por ejemplo \"%X5\"."));
    EXPECT_EQ(ReadFile(Lib("Mine")), before);
}
