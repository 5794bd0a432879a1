// The clue editor's look-ups, headless: the clue database panel, custom
// look-up menus, the web search, the citation's double-click, the
// dictionary buttons with their icon cache and a program's answer.

#include "TestSupport.h"
#include "tests/clues/ClueDbFixture.h"
#include "tests/clues/ui/DbFileHost.h"
#include "tests/grid/GridFakes.h"

#include "base/ui/ModalDialogs.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/ClueGridFrame.h"
#include "clues/ui/DictAnswerDi.h"
#include "clues/ui/EditDataClue.h"
#include "clues/ui/RichFrame.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"
#include "base/OSProcs.h"
#include "wordlists/DictLookup.h"

#include <QAction>
#include <QContextMenuEvent>
#include "clues/ui/CharMapDi.h"
#include <QHash>
#include <QTimer>
#include <QClipboard>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace qlx;
using namespace qlx::test;

namespace {

// Pages and programs are only recorded; a program's answer is given.
class TEditorDictPort : public IDictLookupPort {
public:
    void OpenURL(const QString& url) override { Urls << url; }
    bool OpenLocalFile(const QString& fileName) override
    {
        Files << fileName;
        return true;
    }
    // The answer is the test's to choose: the dictionary test expects an entry with Keys to get a
    // visible button only while this is true.
    bool CanType() const override { return Typing; }
    // The title is looked up as an exact key, and 0 stands for no such window, so a test that
    // inserts nothing plays a desktop where the program is not running yet.
    TWindow FindWindow(const QString& title, bool) override { return Windows.value(title, 0); }
    void RestoreWindow(TWindow w) override { Restored << w; }
    void TypeKeys(TWindow, const QString&) override { }
    void SetClipboard(const QString&) override { }
    // The attempt is recorded before the result is worked out, so a program listed in Missing
    // still appears in Started. Program and arguments are joined with a bar: "prog" with "-d" and
    // "casa" is kept as "prog|-d|casa".
    bool StartProgram(const QString& program, const QStringList& args, const QString&) override
    {
        Started << (QStringList{program} + args).join(u'|');
        return !Missing.contains(program);
    }
    // The answer is handed over before this call returns. A test can therefore look at the answer
    // window straight after clicking a dictionary button, without running the event loop.
    void RunForAnswer(const QString& program, const QStringList& args, const QString&,
                      std::function<void(const TProgramAnswer&)> done) override
    {
        Started << (QStringList{program} + args).join(u'|');
        TProgramAnswer a;
        a.Output = Answer;
        done(a);
    }
    // The callback is dropped, so delayed work handed to this port does not run in these tests.
    void After(int, std::function<void()>) override { }
    void ShowError(const QString& text) override { Errors << text; }
    bool Typing = false;
    QString Answer;
    QStringList Urls, Files, Started, Errors;
    QHash<QString, TWindow> Windows; // other programs' windows by title
    QList<TWindow> Restored;
    QStringList Missing; // programs that do not start
};

// Serves the settings a test fills in: dictionary entries, custom look-ups and the icon cache
// path. It also holds the port that DictPort hands out by reference, so it has to outlive the
// editor; the tests declare the host first, which destroys it last.
class TLookupHost : public IClueEditHost {
public:
    void ReadDicts(TDictList& list) override
    {
        // Each entry is copied because the list owns its items. Entries stays intact, and one host
        // can serve several editors in a row.
        for (const TDict& d : Entries)
            list.Items.push_back(std::make_unique<TDict>(d));
    }
    bool NoURLs() const override { return NoUrls; }
    QList<QPair<QString, QString>> CustomLookups() const override { return Lookups; }
    QString IconCacheFile() const override { return Cache; }
    IDictLookupPort& DictPort() override { return Port; }
    std::vector<TDict> Entries;
    bool NoUrls = false;
    QList<QPair<QString, QString>> Lookups;
    QString Cache;
    TEditorDictPort Port;
};

// Three rows of four letters, so the first across answer is CASA, the word most tests look up. The
// changed mark is cleared last, because painting and numbering are setup and not an edit by the
// user.
std::unique_ptr<TGrid> LookupGrid()
{
    auto g = std::make_unique<TGrid>(3, 4);
    Paint(*g, {"CASA", "ORAR", "LOTE"});
    g->UpdateNumbers();
    g->SetHasChanged(false);
    return g;
}

// Cursor and direction come before SetGrid, so that the editor loads the across word at the first
// square, CASA, as it takes the grid. The grid is passed by address and must live as long as the
// editor uses it.
void OpenAcross(TEditDi& ed, TGrid& g)
{
    g.SetCursorPos(QPoint(1, 1));
    g.SetCurDirec(true);
    ed.SetGrid(&g);
}

// The running test's own path is a program sure to exist on any machine. It serves as the
// dictionary program, as a source of icons and as the executable a citation must not open.
QString Exe()
{
    return QCoreApplication::applicationFilePath();
}

TDict Entry(const QString& name, const QString& command)
{
    TDict d(name, Exe(), command);
    return d;
}

// The database folder's files, shown by their bare names.
class TDbNamesHost : public IClueEditHost {
public:
    QStringList DatabaseNames() const override { return files; }
    QString DatabaseDisplayName(const QString& fileName) const override
    {
        // Folder and last extension are cut off, so a path in the database folder ending in "otra"
        // plus an extension is listed as "otra".
        return QFileInfo(fileName).completeBaseName();
    }
    QStringList files;
};

// The buttons are found by object name and numbered from 0 in the order of the entries. An entry
// whose button is hidden keeps its number, so index 3 is the fourth entry even when the third is
// not shown. The result is null when there is no such button.
QToolButton* DictButton(TEditDi& ed, int i)
{
    return ed.findChild<QToolButton*>(QStringLiteral("DictBut%1").arg(i));
}

// The editor open on the grid's first across word, its dictionary program
// asked for that word by its first button.
void AskFirstDictionary(TEditDi& ed, TGrid& g)
{
    OpenAcross(ed, g);
    ed.show();
    // The clue is emptied so that what a test inserts later is the whole text and starts the clue,
    // which is what gives it a capital letter.
    ed.ClueText->Clear();
    DictButton(ed, 0)->click();
}

// Lines first..last of the answer window chosen, then put into the clue.
void InsertAnswerLines(TEditDi& ed, int first, int last)
{
    // Lines count from 0. The anchor stays at the start of the first line while the cursor steps
    // down last minus first times and then to the line's end. For 1 to 2 that selects two whole
    // lines; for 1 to 1 the loop does not run and a single line is selected, without its line
    // break.
    QTextCursor c(ed.DictAnswer->AnswerText->document()->findBlockByNumber(first));
    for (int line = first; line < last; ++line)
        c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    ed.DictAnswer->AnswerText->setTextCursor(c);
    ed.DictAnswer->InsertBut->click();
}

} // namespace

// An empty subclass gives these tests a suite name of their own while they use the fixture's
// database, folder and helpers.
class ClueEditDatabase : public ClueDbTest { };

TEST_F(ClueEditDatabase, TheAnswersCluesAreListedAfterEveryLoad)
{
    // Two of the three rows belong to casa, so the panel must count 2 on opening and 1 once orar
    // is looked up. One clue carries markup and one a citation, to cover both when a clue is used.
    Add({{"casa", "Hogar", QDate(2020, 1, 1), "Dicc."},
         {"casa", "<i>Vivienda</i>", QDate(2021, 1, 1)},
         {"orar", "Rezar"}});
    auto g = LookupGrid();
    g->ClueSettings().Database = db.get();
    TLookupHost host;
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    EXPECT_FALSE(ed.ClueFrame->isHidden());
    EXPECT_EQ(ed.DatLookup->text(), QStringLiteral("casa"));
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("2 pistas en la base de datos"));
    EXPECT_TRUE(ed.UseButton->isEnabled());
    EXPECT_FALSE(ed.GoBut->isEnabled());

    // "Usar Pista": the clue with its formatting, and its citation.
    const TClueData* current = ed.ClueFrame->CurrentClueData();
    ASSERT_NE(current, nullptr);
    ed.UseButtonClick();
    EXPECT_EQ(ed.ClueText->Text(), current->AsPlainText());
    // The test does not fix which of the two clues is current, and just one of them has a
    // citation, so the citation is compared only if there is one.
    if (!current->Citation.isEmpty()) {
        EXPECT_EQ(ed.CiteText->currentText(), current->Citation);
    }
    // A clue taken from the database has to count as an edit of the text, just like typing.
    EXPECT_TRUE(ed.ClueText->document()->isModified());

    // Another word typed into the look-up text.
    ed.DatLookup->setText(QStringLiteral("orar"));
    // setText does not send textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand. It is what makes the Go button available.
    emit ed.DatLookup->textEdited(QStringLiteral("orar"));
    EXPECT_TRUE(ed.GoBut->isEnabled());
    ed.GoBut->click();
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("1 pista en base de datos"));
    ed.DatLookup->setText(QStringLiteral("nada"));
    // No textEdited was sent for this word, and click() does nothing on a disabled button. Calling
    // the handler directly keeps the check independent of the button's state.
    ed.GoButClick();
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("Ninguna pista en base de datos"));
    EXPECT_FALSE(ed.UseButton->isEnabled());
    // The fixture keeps ownership of the database and the grid only borrowed it, so the pointer is
    // cleared before the grid is destroyed.
    g->ClueSettings().Database = nullptr;
}

TEST_F(ClueEditDatabase, TheDatabaseChooserGivesTheGridItsDatabase)
{
    {
        // The inner block closes this database before the editor has to open the same file through
        // the file host.
        const std::unique_ptr<TClueDatabase> other = Make(QStringLiteral("otra"));
        Add(*other, {{"casa", "Morada"}});
    }
    Add({{"casa", "Hogar"}, {"casa", "Vivienda"}});
    TDbFileHost files;
    files.dir = dir;
    auto g = LookupGrid();
    g->SetFileHost(&files);
    TDbNamesHost host;
    host.files = {File(QStringLiteral("main")), File(QStringLiteral("otra"))};
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    ed.show();
    ASSERT_EQ(ed.DatName->count(), 2);
    EXPECT_EQ(ed.DatName->itemText(1), QStringLiteral("otra"));
    EXPECT_EQ(ed.DatName->currentIndex(), -1) << "the grid has no database yet";
    EXPECT_TRUE(ed.ClueFrame->isHidden());

    // The first choice also takes the answer as the look-up text.
    ed.DatName->setCurrentIndex(1);
    // setCurrentIndex does not send activated, which Qt reserves for a choice by the user, so the
    // test sends it itself. Index 1 is the second of the host's names, "otra".
    emit ed.DatName->activated(1);
    ASSERT_NE(g->ClueSettings().Database, nullptr);
    EXPECT_EQ(QFileInfo(g->ClueSettings().Database->GetFName()).completeBaseName(), QStringLiteral("otra"));
    EXPECT_EQ(ed.DatLookup->text(), QStringLiteral("casa"));
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("1 pista en base de datos"));
    EXPECT_FALSE(ed.ClueFrame->isHidden());

    ed.DatName->setCurrentIndex(0);
    emit ed.DatName->activated(0);
    EXPECT_EQ(QFileInfo(g->ClueSettings().Database->GetFName()).completeBaseName(), QStringLiteral("main"));
    // Changing from otra to main must give the first database back through the file host exactly
    // once. A count of 0 would mean it was left open, and 2 that it was freed twice.
    EXPECT_EQ(files.freed, 1);
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("2 pistas en la base de datos"));

    // Shown again, the list selects the grid's database.
    ed.hide();
    ed.show();
    EXPECT_EQ(ed.DatName->currentText(), QStringLiteral("main"));
    ed.hide();
}

TEST_F(ClueEditDatabase, TheClueOnScreenIsAddedToTheDatabase)
{
    Add({{"casa", "Hogar"}});
    auto g = LookupGrid();
    g->ClueSettings().Database = db.get();
    TLookupHost host;
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    QAction* add = ed.ClueFrame->AddCurrentMen;
    // The item's state is worked out when the menu is about to show, so the signal is sent again
    // after the clue changes. Without it the item would keep the state found for the blank clue.
    emit ed.ClueFrame->DataMen->aboutToShow();
    EXPECT_TRUE(add->isVisible());
    EXPECT_FALSE(add->isEnabled()) << "a blank clue";

    ed.ClueText->SetMarkupText(QStringLiteral("<i>Donde</i> se vive"));
    // The blanks around the citation are there on purpose: the dialog and the stored row must both
    // have "Dicc." without them.
    ed.CiteText->setEditText(QStringLiteral(" Dicc. "));
    emit ed.ClueFrame->DataMen->aboutToShow();
    EXPECT_TRUE(add->isEnabled());
    bool asked = false;
    // The responder stands in for the user while a modal dialog is up, and its return value is the
    // dialog's result. It captures locals by reference, so the previous one has to be put back
    // before this test ends. The cast to a reference throws if some other dialog appears.
    const TModalResponder previous = SetModalResponder([&](QDialog& d) {
        auto& e = dynamic_cast<TEditDataClue&>(d);
        asked = true;
        EXPECT_TRUE(e.IsAdding);
        EXPECT_EQ(e.WordEdit->text(), QStringLiteral("casa"));
        EXPECT_EQ(e.ExplanationCombo->currentText(), QStringLiteral("Dicc."));
        EXPECT_FALSE(e.DateCheck->isChecked());
        // The clue comes in a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return e.OKBut->isEnabled(); }, qlx::test::kPatienceMs));
        EXPECT_EQ(e.EditFrame->ClueEdit->toPlainText(), QStringLiteral("Donde se vive"));
        e.OKBut->click();
        return d.result();
    });
    add->trigger();
    SetModalResponder(previous);
    EXPECT_TRUE(asked);
    EXPECT_EQ(Count(QStringLiteral("Word='casa'")), 2);
    // The markup is stored with the clue although the dialog was compared as plain text, and the
    // unticked date box becomes a null date, not today's.
    EXPECT_EQ(Count(QStringLiteral("Clue='<i>Donde</i> se vive' and Citation='Dicc.' and Date is null")), 1);
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("2 pistas en la base de datos"));
    g->ClueSettings().Database = nullptr;
}

// An empty database hides the clue grid but not its menu: a right click on
// the panel offers "Agregar pista actual...", which stores the first clue.
TEST_F(ClueEditDatabase, TheFirstClueOfAnEmptyDatabaseCanBeAdded)
{
    auto g = LookupGrid();
    g->ClueSettings().Database = db.get();
    TLookupHost host;
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    ed.show();
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("Ninguna pista en base de datos"));
    ed.ClueText->SetMarkupText(QStringLiteral("Donde se vive"));
    QWidget* panel = ed.ClueFrame;
    ASSERT_TRUE(panel->isVisible());
    ASSERT_GT(panel->height(), 0);
    const QPoint at = panel->rect().center();
    // The event goes to the panel itself, since the grid that would normally receive the click is
    // hidden while the database is empty. The centre of the panel is used, hence the check above
    // that it has a height.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, panel->mapToGlobal(at));
    QApplication::sendEvent(panel, &click);
    QMenu* menu = ed.ClueFrame->DataMen;
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, qlx::test::kPatienceMs));
    QAction* add = ed.ClueFrame->AddCurrentMen;
    EXPECT_TRUE(add->isVisible());
    ASSERT_TRUE(add->isEnabled());
    menu->hide();
    const TModalResponder previous = SetModalResponder([&](QDialog& d) {
        auto& e = dynamic_cast<TEditDataClue&>(d);
        EXPECT_TRUE(QTest::qWaitFor([&] { return e.OKBut->isEnabled(); }, qlx::test::kPatienceMs));
        e.OKBut->click();
        return d.result();
    });
    add->trigger();
    SetModalResponder(previous);
    EXPECT_EQ(Count(QStringLiteral("Word='casa' and Clue='Donde se vive'")), 1);
    EXPECT_EQ(ed.DatNum->text(), QStringLiteral("1 pista en base de datos"));
    // Once the first clue is stored the panel must refresh itself and bring the grid back, without
    // another load of the word.
    EXPECT_FALSE(ed.ClueFrame->DBGrid->isHidden());
    ed.hide();
    g->ClueSettings().Database = nullptr;
}

// A puzzle that names no database opens the panel on the default one,
// without marking the puzzle changed.
TEST_F(ClueEditDatabase, ThePanelOpensOnTheDefaultDatabase)
{
    {
        // Closed again at the end of this block, so that the editor opens the file afresh through
        // the file host.
        const std::unique_ptr<TClueDatabase> def = Make(QStringLiteral("Default"));
        Add(*def, {{"casa", "Morada"}});
    }
    TDbFileHost files;
    files.dir = dir;
    auto g = LookupGrid();
    g->SetFileHost(&files);
    // Cleared after the file host is set, so that the check below measures nothing but the opening
    // of the panel.
    g->SetHasChanged(false);
    TDbNamesHost host;
    host.files = {File(QStringLiteral("Default")), File(QStringLiteral("main"))};
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    ed.show();
    // Lets events still waiting be handled before the panel is examined, in case part of the
    // opening is put off.
    QApplication::processEvents();
    EXPECT_EQ(ed.DatName->currentText(), QStringLiteral("Default"));
    ASSERT_NE(g->ClueSettings().Database, nullptr);
    EXPECT_EQ(QFileInfo(g->ClueSettings().Database->GetFName()).completeBaseName(), QStringLiteral("Default"));
    EXPECT_FALSE(g->HasChanged());
    EXPECT_TRUE(ed.DatLookup->isEnabled());
    ed.hide();
}

TEST(ClueEditLookups, WithoutADatabaseThePanelIsOff)
{
    auto g = LookupGrid();
    TLookupHost host;
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    EXPECT_TRUE(ed.ClueFrame->isHidden());
    EXPECT_FALSE(ed.DatLookup->isEnabled());
    EXPECT_FALSE(ed.UseButton->isEnabled());
}

TEST(ClueEditLookups, ACustomLookupFileBuildsItsMenu)
{
    const QString file = TempDir() + QStringLiteral("/indicadores.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // A MENU line names a submenu and the lines after it are its items. A tab splits an item
        // in two, and the part after it goes into the clue: "desorden", tab, "mezclado" inserts
        // mezclado. A line without a tab, such as "roto", inserts itself.
        f.write("MENU Anagramas\ndesorden\tmezclado\nroto\n");
    }
    auto g = LookupGrid();
    TLookupHost host;
    // The ampersand marks the letter that also becomes the shortcut: "&Indicadores" gives Ctrl+I.
    host.Lookups = {{file, QStringLiteral("&Indicadores")}};
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    EXPECT_TRUE(ed.IndBut->isEnabled());
    // One item each in the button's menu and in "Vacío", the latter with Ctrl and the marked letter.
    ASSERT_EQ(ed.IndMenu->actions().size(), 1);
    QAction* voidItem = ed.VoidMenu->findChild<QAction*>(QStringLiteral("Lookup0"));
    ASSERT_NE(voidItem, nullptr);
    EXPECT_EQ(voidItem->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));

    QMenu* menu = ed.ShowInds(0, false);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* group = menu->actions()[0]->menu();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Anagramas"));
    ASSERT_EQ(group->actions().size(), 2);
    // Cleared before each choice, because a word that starts the clue gets a capital: "roto"
    // arrives as "Roto".
    ed.ClueText->Clear();
    group->actions()[1]->trigger();
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("Roto"));
    ed.ClueText->Clear();
    group->actions()[0]->trigger();
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("Mezclado"));
}

TEST(ClueEditLookups, OnlyTheLastThreeMenusAreKept)
{
    TLookupHost host;
    for (int i = 0; i < 4; ++i) {
        const QString file = TempDir() + QStringLiteral("/lista%1.txt").arg(i);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("uno\ndos\n");
        // The file object goes out of scope at the end of each round, which flushes and closes the
        // list before the editor reads it.
        host.Lookups.append({file, QStringLiteral("Lista %1").arg(i)});
    }
    host.Lookups.append({TempDir() + QStringLiteral("/missing.txt"), QStringLiteral("Falta")});
    TEditDi ed(nullptr, &host);
    for (int i = 0; i < 4; ++i)
        ed.ShowInds(i, false);
    EXPECT_EQ(ed.LookupMenusBuilt(), 3);
    // The first was dropped and is built again on use.
    ed.ShowInds(0, false);
    // Building menu 0 again pushes another one out, so the count stays at 3 instead of rising to
    // 4.
    EXPECT_EQ(ed.LookupMenusBuilt(), 3);
    // Index 4 is the entry whose file was not created. The missing file surfaces as a message
    // exception when the menu is asked for, not when the editor is constructed.
    EXPECT_THROW(ed.ShowInds(4, false), SimpleMessageException);
}

TEST(ClueEditLookups, WebSearchAndCitation)
{
    auto g = LookupGrid();
    TLookupHost host;
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    ed.TheLight->setText(QStringLiteral("cañón"));
    ed.URLButClick();
    ASSERT_EQ(host.Port.Urls.size(), 1);
    // The word goes out as UTF-8 with lower-case hex escapes: ñ is the bytes c3 b1 and ó is c3 b3,
    // so "cañón" becomes "ca%c3%b1%c3%b3n". The comparison is case-sensitive, so an encoder that
    // writes capitals would fail here.
    EXPECT_TRUE(host.Port.Urls[0].endsWith(QStringLiteral("lookup.pl?ca%c3%b1%c3%b3n")));
    EXPECT_EQ(ed.findChild<QAction*>(QStringLiteral("URLBut"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+H")));

    // A web address opens; a document opens after a question; a program,
    // a script or a launcher never.
    host.Port.Urls.clear();
    ed.CiteText->setEditText(QStringLiteral("https://es.wikipedia.org/wiki/Casa"));
    ed.CiteTextDblClick();
    EXPECT_EQ(host.Port.Urls, QStringList{QStringLiteral("https://es.wikipedia.org/wiki/Casa")});

    const QString doc = TempDir() + QStringLiteral("/fuente.txt");
    const QString script = TempDir() + QStringLiteral("/fuente.sh");
    const QString launcher = TempDir() + QStringLiteral("/fuente.desktop");
    // All three files are really created. If the script or the launcher is not opened, it is
    // because of its kind and not because the file is missing.
    for (const QString& f : {doc, script, launcher}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    host.Port.Urls.clear();
    // The reply is queued before the double-click, since the question is asked and answered inside
    // that call. The count of 1 below also shows that the web address before it raised no
    // question.
    MsgBoxes().Queue(IDNO);
    ed.CiteText->setEditText(doc);
    ed.CiteTextDblClick();
    EXPECT_TRUE(host.Port.Urls.isEmpty());
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    MsgBoxes().Queue(IDYES);
    ed.CiteTextDblClick();
    EXPECT_TRUE(host.Port.Urls.isEmpty()) << "a file is no web address";
    EXPECT_EQ(host.Port.Files, QStringList{QFileInfo(doc).absoluteFilePath()});
    // Forgets the questions asked so far, so that the empty list after the loop proves that
    // script, launcher and program were turned down without asking. The one file still recorded is
    // the document from before.
    MsgBoxes().Clear();
    for (const QString& f : {script, launcher, Exe()}) {
        ed.CiteText->setEditText(f);
        ed.CiteTextDblClick();
    }
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    EXPECT_EQ(host.Port.Files.size(), 1);

    // The desktop's port really hands the document on (a web address
    // opener refuses a local file).
    QList<QUrl> opened;
    // With the opener replaced, the real desktop port can be tested without starting an
    // application. It is put back before the recorded addresses are compared.
    const UrlOpener old = SetUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    auto desktop = NewDesktopDictPort(QString());
    EXPECT_TRUE(desktop->OpenLocalFile(doc));
    // A folder is refused, and the single recorded address below shows that it did not reach the
    // opener either.
    EXPECT_FALSE(desktop->OpenLocalFile(TempDir()));
    SetUrlOpener(old);
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(doc).absoluteFilePath())});

    // No URLs: the web search is off.
    TLookupHost off;
    off.NoUrls = true;
    TEditDi ed2(nullptr, &off);
    EXPECT_FALSE(ed2.URLBut->isEnabled());
}

TEST(ClueEditLookups, OneButtonPerEntryThatCanBeReached)
{
    TLookupHost host;
    host.Entries.push_back(Entry(QStringLiteral("RAE"), QStringLiteral("https://dle.rae.es/%s")));
    TDict answer = Entry(QStringLiteral("WordNet"), Exe() + QStringLiteral(" %s"));
    answer.DictAnswer = true;
    host.Entries.push_back(answer);
    TDict keys = Entry(QStringLiteral("Teclas"), Exe());
    keys.Keys = QStringLiteral("^v{ENTER}");
    host.Entries.push_back(keys);
    TDict dde = Entry(QStringLiteral("Conversación"), Exe());
    dde.DDEService = QStringLiteral("DIC");
    host.Entries.push_back(dde);

    // The four entries cover a web page, a program with an answer, a program that is sent keys and
    // one addressed by DDE. A new editor is made in each round because visibility is settled while
    // it is constructed. Only the keys entry follows the port's ability to type; the DDE entry
    // stays hidden in both rounds.
    for (bool typing : {false, true}) {
        host.Port.Typing = typing;
        TEditDi ed(nullptr, &host);
        ASSERT_EQ(ed.DictButtons.size(), 4u);
        EXPECT_FALSE(DictButton(ed, 0)->isHidden());
        EXPECT_EQ(DictButton(ed, 0)->toolTip(), QStringLiteral("Buscar en RAE"));
        EXPECT_FALSE(DictButton(ed, 1)->isHidden());
        EXPECT_EQ(DictButton(ed, 2)->isHidden(), !typing);
        EXPECT_TRUE(DictButton(ed, 3)->isHidden());
        EXPECT_FALSE(DictButton(ed, 1)->icon().isNull());
    }
    host.NoUrls = true;
    TEditDi ed(nullptr, &host);
    EXPECT_TRUE(DictButton(ed, 0)->isHidden());
}

TEST(ClueEditLookups, AProgramsAnswerGoesIntoTheClue)
{
    auto g = LookupGrid();
    TLookupHost host;
    TDict answer = Entry(QStringLiteral("WordNet"), Exe() + QStringLiteral(" -d wn %s"));
    answer.DictAnswer = true;
    host.Entries.push_back(answer);
    host.Entries.push_back(Entry(QStringLiteral("RAE"), QStringLiteral("https://dle.rae.es/%s")));
    host.Port.Answer = QStringLiteral("casa\n  n. 1: a dwelling\n  that serves as living quarters\n");
    TEditDi ed(nullptr, &host);
    AskFirstDictionary(ed, *g);
    // The command is split into program and arguments, and %s is replaced by the answer in lower
    // case, so " -d wn %s" arrives as three arguments: -d, wn and casa.
    EXPECT_EQ(host.Port.Started, QStringList{Exe() + QStringLiteral("|-d|wn|casa")});
    ASSERT_TRUE(ed.DictAnswer->isVisible());
    EXPECT_EQ(ed.DictAnswer->windowTitle(), QStringLiteral("WordNet"));
    EXPECT_EQ(ed.DictAnswer->AnswerText->toPlainText(), host.Port.Answer);
    // Two lines chosen: one line in the clue.
    InsertAnswerLines(ed, 1, 2);
    // The line break and the indentation of the second line shrink to one blank, the indentation
    // of the first is dropped, and the first letter is raised because the clue was empty.
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("N. 1: a dwelling that serves as living quarters"));
    // The web entry: its address with the answer.
    DictButton(ed, 1)->click();
    EXPECT_EQ(host.Port.Urls, QStringList{QStringLiteral("https://dle.rae.es/casa")});
    // Hiding the editor hides the answer too.
    ed.hide();
    EXPECT_FALSE(ed.DictAnswer->isVisible());
}

// Marks that turn the text's direction and line or paragraph separators in
// a program's answer: the answer window shows it without them, and the
// clue never gets them.
TEST(ClueEditLookups, DirectionMarksAndSeparatorsOfAnAnswerNeverReachTheClue)
{
    auto g = LookupGrid();
    TLookupHost host;
    TDict answer = Entry(QStringLiteral("WordNet"), Exe() + QStringLiteral(" %s"));
    answer.DictAnswer = true;
    host.Entries.push_back(answer);
    host.Port.Answer = QStringLiteral("casa\nun \u202Eragoh\u202C\u2028de \u2067todos\u2069\u200F\u2029fin\n");
    TEditDi ed(nullptr, &host);
    AskFirstDictionary(ed, *g);
    ASSERT_TRUE(ed.DictAnswer->isVisible());
    EXPECT_EQ(ed.DictAnswer->AnswerText->toPlainText(), QStringLiteral("casa\nun ragoh\nde todos\nfin\n"));
    InsertAnswerLines(ed, 1, 2);
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("Un ragoh de todos"));
}

// A dictionary server's answer may carry terminal codes: they never reach
// the clue, and a file written for other programs stays well-formed XML
// even for a clue that holds them already (from an older file).
TEST(ClueEditLookups, ControlCharactersOfAnAnswerNeverReachTheXmlFile)
{
    auto g = LookupGrid();
    TLookupHost host;
    TDict answer = Entry(QStringLiteral("WordNet"), Exe() + QStringLiteral(" %s"));
    answer.DictAnswer = true;
    host.Entries.push_back(answer);
    // Just the control characters go and the printable rest of a code stays: escape followed by
    // "[1m" leaves "[1m". In the literal, each hex escape is followed by a character that is not a
    // hex digit, as otherwise the compiler would read it as part of the escape.
    host.Port.Answer = QStringLiteral("casa\n\x1b[1mn. 1:\x1b[0m a\x07 dwelling\x7f\x01 for\x1f all\x1c\x9b\n");
    TEditDi ed(nullptr, &host);
    AskFirstDictionary(ed, *g);
    ASSERT_TRUE(ed.DictAnswer->isVisible());
    InsertAnswerLines(ed, 1, 1);
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("[1mn. 1:[0m a dwelling for all"));
    ed.SaveClue();
    ed.hide();
    const TClue* clue = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->TextClue, QStringLiteral("[1mn. 1:[0m a dwelling for all"));
    // A clue that came in by another way, with every kind of control: the
    // NUL last, so that each of the others reaches the writer too.
    QString raw = QStringLiteral("Sonido");
    // Covers 1 to 31, which includes tab, line feed and carriage return, the three that XML 1.0
    // allows. The delete character and U+FFFE, which XML forbids, are added after the loop.
    for (char16_t c = 1; c < 0x20; ++c)
        raw += QChar(c);
    raw += QChar(0x7F) + QStringLiteral("\uFFFE medio") + QChar(0) + QStringLiteral(" fin");
    // Written straight into the grid, past the editor and its filtering, so that the export alone
    // has to cope with these characters.
    g->GetSq(1, 2)->GetMakeClue(true)->TextClue = raw;

    // The puzzle as the XML export writes it.
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node top = doc.append_child("quorlex");
    TGridXMLOptions options;
    QString err;
    g->GetXML(top, options, err);
    const QString file = QDir(TempDir()).filePath(QStringLiteral("pistas.xml"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // The block ends right after this write so that the file is flushed and closed before
        // xmllint reads it.
        out.write(XMLNodeBytes(doc));
    }
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    ASSERT_FALSE(xmllint.isEmpty()) << "scripts/setup installs libxml2-utils";
    // With --noout xmllint prints no document, so empty output means that it found nothing to
    // complain about.
    const QString lint = RunTool(xmllint, {QStringLiteral("--noout"), file});
    EXPECT_TRUE(lint.isEmpty()) << lint.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Escaping is not enough: XML 1.0 forbids these characters even as numeric references, so the
    // bytes are searched for the written-out form too.
    EXPECT_FALSE(bytes.contains("&#27;"));
    EXPECT_FALSE(bytes.contains("&#1;"));
    EXPECT_TRUE(bytes.contains("dwelling for all"));
    EXPECT_TRUE(bytes.contains("Sonido"));
    // Nothing after a NUL is lost, and the characters XML allows stay.
    EXPECT_TRUE(bytes.contains("medio fin"));
    // Characters 1 to 8 stood between the word and the tab. Finding tab and line feed directly
    // after "Sonido" shows that those eight were dropped and these two kept.
    EXPECT_TRUE(bytes.contains("Sonido\t\n"));
}

namespace {

// A cache as the editor writes it: the count, then per program entry two
// glyphs, each a length and a BMP file.
QByteArray IconCache(quint32 count, const std::vector<QColor>& colours)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // QDataStream writes big-endian unless told otherwise. In this order bytes 0 to 3 are the
    // count and byte 4 is the lowest byte of the first glyph's length, which the damage test below
    // relies on.
    s.setByteOrder(QDataStream::LittleEndian);
    s << count;
    for (const QColor& c : colours) {
        for (int size : {16, 32}) {
            QImage img(size, size, QImage::Format_RGB32);
            img.fill(c);
            QByteArray bmp;
            QBuffer b(&bmp);
            b.open(QIODevice::WriteOnly);
            img.save(&b, "BMP");
            s << quint32(bmp.size());
            // Written raw because streaming the QByteArray itself would put a second length in
            // front of the data.
            s.writeRawData(bmp.constData(), int(bmp.size()));
        }
    }
    return out;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed ASSERT leaves this helper only; the calling test carries on with whatever file is
    // there.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so callers check that the result is not empty
// before they compare with it.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the middle pixel of the 16 by 16 glyph, which is enough to tell a plain test glyph from a
// program's real icon.
QColor IconColour(QToolButton* b)
{
    return b->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

} // namespace

TEST(ClueEditLookups, TheIconCacheRoundTripsAndADamagedOneIsRebuilt)
{
    TLookupHost host;
    host.Cache = TempDir() + QStringLiteral("/iconcache_v10.bin");
    // A cache left by an earlier run would be read instead of being built, so it is removed first.
    QFile::remove(host.Cache);
    host.Entries.push_back(Entry(QStringLiteral("Uno"), Exe()));
    host.Entries.push_back(Entry(QStringLiteral("RAE"), QStringLiteral("https://dle.rae.es/%s")));
    host.Entries.push_back(Entry(QStringLiteral("Dos"), Exe()));
    {
        // Constructing the editor is all it takes to build the glyphs and write the cache.
        TEditDi ed(nullptr, &host);
    }
    const QByteArray built = ReadBytes(host.Cache);
    ASSERT_FALSE(built.isEmpty());
    {
        // Read back: the same glyphs, the file untouched.
        TEditDi ed(nullptr, &host);
        ed.SaveIconCache();
        EXPECT_EQ(ReadBytes(host.Cache), built);
    }

    // A cache of the right count is used as it stands.
    const QByteArray red = IconCache(3, {Qt::red, Qt::red});
    WriteBytes(host.Cache, red);
    {
        TEditDi ed(nullptr, &host);
        EXPECT_EQ(IconColour(DictButton(ed, 0)), QColor(Qt::red));
        EXPECT_EQ(IconColour(DictButton(ed, 2)), QColor(Qt::red));
    }
    // Damaged caches: cut short, one byte too long, a wrong count, a length
    // past the end. Each is rebuilt from the programs.
    QByteArray pastEnd = red;
    // Bytes 4 and 5 are the low half of the first length. With both at FF the length is at least
    // 65535, while the whole cache is only some kilobytes long, so it points past the end.
    pastEnd[4] = char(0xFF);
    pastEnd[5] = char(0xFF);
    // The last case is a single byte, too short even for the four-byte count. Every case must give
    // back the very bytes of the first build, so the damaged file is replaced as well as ignored.
    for (const QByteArray& bad :
         {red.left(red.size() - 1), red + QByteArray(1, '\0'), IconCache(2, {Qt::red}), pastEnd, QByteArray("\x03")}) {
        WriteBytes(host.Cache, bad);
        TEditDi ed(nullptr, &host);
        EXPECT_NE(IconColour(DictButton(ed, 0)), QColor(Qt::red));
        EXPECT_EQ(ReadBytes(host.Cache), built);
    }
    // No entries: no cache.
    host.Entries.clear();
    // The last round left a valid cache on disk, so its absence afterwards shows that an editor
    // without entries deletes it.
    TEditDi ed(nullptr, &host);
    EXPECT_FALSE(QFile::exists(host.Cache));
}

// The clue text's own shortcut menu, shown by the Menu key: the clue's
// commands, not the toolkit's editing menu.
TEST(ClueEditLookups, TheMenuKeyShowsTheClueTextsOwnMenu)
{
    auto g = LookupGrid();
    TLookupHost host;
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    ed.show();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
    ed.ClueText->setFocus();
    ed.ClueText->setPlainText(QStringLiteral("morada"));
    QStringList items, symbols;
    bool toolkitItems = false;
    // Set before the event is sent, so that it fires as soon as an event loop runs, whether that
    // is the menu's own or processEvents below. It closes the menu after reading it. If no popup
    // is up, the lists stay empty and the name checks fail.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions()) {
            // Separators and other unnamed items are left out of the list.
            if (!a->objectName().isEmpty())
                items << a->objectName();
            toolkitItems = toolkitItems || a->text().contains(QStringLiteral("Deshacer"))
                || a->text().contains(QStringLiteral("Undo"));
            if (a->menu())
                for (QAction* s : a->menu()->actions())
                    symbols << s->objectName();
        }
        menu->close();
    });
    // The Menu key, as the window system hands it to the focused control.
    const QPoint at = ed.ClueText->cursorRect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, at, ed.ClueText->mapToGlobal(at));
    QCoreApplication::sendEvent(ed.ClueText, &menuKey);
    QApplication::processEvents();
    EXPECT_FALSE(toolkitItems);
    for (const char* name : {"PreviousClue1", "NextClue1", "PastePlain", "InsertCharacter1", "Charactermap1",
                             "CapWordMen", "CopyMenu", "Paste1"})
        EXPECT_TRUE(items.contains(QString::fromLatin1(name))) << name << ": " << items.join(u' ').toStdString();
    EXPECT_EQ(symbols.size(), 7) << symbols.join(u' ').toStdString();

    // "Copiar" copies the selection: only with one.
    const auto copyEnabled = [&] {
        // The menu is built anew for each check and belongs to the caller. A menu made earlier
        // would not show a later change of the selection.
        std::unique_ptr<QMenu> menu = ed.ClueTextMenu();
        QAction* copy = menu->findChild<QAction*>(QStringLiteral("CopyMenu"));
        return copy && copy->isEnabled();
    };
    QTextCursor none = ed.ClueText->textCursor();
    none.clearSelection();
    ed.ClueText->setTextCursor(none);
    EXPECT_FALSE(copyEnabled());
    ed.ClueText->selectAll();
    EXPECT_TRUE(copyEnabled());

    // Its items act on the clue text.
    const auto run = [&](const char* name) {
        std::unique_ptr<QMenu> menu = ed.ClueTextMenu();
        QAction* a = nullptr;
        QList<QAction*> all = menu->actions();
        // Items of submenus are gathered as well, because the symbols such as Emdash1 do not sit
        // at the top level.
        for (QMenu* sub : menu->findChildren<QMenu*>())
            all += sub->actions();
        for (QAction* x : all)
            if (x->objectName() == QLatin1String(name))
                a = x;
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    };
    QTextCursor c = ed.ClueText->textCursor();
    // Moving without an anchor also drops the selection left by selectAll. Position 3 is inside
    // "morada", so the command must find the start of the word by itself.
    c.setPosition(3);
    ed.ClueText->setTextCursor(c);
    run("CapWordMen");
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("Morada"));
    QApplication::clipboard()->setText(QStringLiteral("bella "));
    c.setPosition(0);
    ed.ClueText->setTextCursor(c);
    run("PastePlain");
    // Plain pasting drops the trailing blank of "bella ", and the first letter is raised because
    // the text lands at the start of the clue.
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("BellaMorada"));
    c.movePosition(QTextCursor::End);
    ed.ClueText->setTextCursor(c);
    run("Emdash1");
    EXPECT_EQ(ed.ClueText->Text(), QStringLiteral("BellaMorada\u2014"));
    const QString before = ed.windowTitle();
    run("NextClue1");
    EXPECT_NE(ed.windowTitle(), before) << "the next clue is loaded";
    ed.hide();
}

// Ctrl+M brings the desktop's character map forward, or starts one; with
// none on the desktop the program's own map opens.
TEST(ClueEditLookups, CtrlMShowsTheDesktopsCharacterMap)
{
    auto g = LookupGrid();
    TLookupHost host;
    TEditDi ed(nullptr, &host);
    OpenAcross(ed, *g);
    ed.show();
    ed.activateWindow();
    QApplication::setActiveWindow(&ed);
    ed.ClueText->setFocus();
    QApplication::processEvents();
    QTest::keyClick(ed.ClueText, Qt::Key_M, Qt::ControlModifier);
    // gucharmap is tried first and starts, so no other program is recorded.
    EXPECT_EQ(host.Port.Started, QStringList{"gucharmap"});
    host.Port.Started.clear();
    // A window with this title now exists. It must be brought forward by its handle, 77, and no
    // second copy may be started.
    host.Port.Windows.insert(QStringLiteral("Mapa de caracteres"), 77);
    QTest::keyClick(ed.ClueText, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(host.Port.Started.isEmpty());
    EXPECT_EQ(host.Port.Restored, QList<IDictLookupPort::TWindow>{77});
    host.Port.Windows.clear();
    // With all three candidates failing to start and no window open, the program's own map is the
    // last resort.
    host.Port.Missing = QStringList{"gucharmap", "gnome-characters", "kcharselect"};
    QTest::keyClick(ed.ClueText, Qt::Key_M, Qt::ControlModifier);
    ASSERT_NE(CharMapDi(), nullptr);
    EXPECT_TRUE(CharMapDi()->isVisible());
    // The map is reached through a global function and not through the editor, so it is freed here
    // to keep it from lasting into later tests.
    FreeCharMapDi();
    ed.hide();
}
