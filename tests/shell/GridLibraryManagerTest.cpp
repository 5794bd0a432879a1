// The grid-library manager without the main window: its tree of libraries,
// sizes and patterns, the preview, deleting, renaming in the tree, renaming
// patterns by a template, merging and subtracting, and following the folder.

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ui/GridLibraryDi.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"

#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "UnderWindowManager.h"
#include "UserClicks.h"

#include "base/ui/HelpTopics.h"
#include "platform/KeySend.h"
#include "platform/ui/MsgBoxDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The folder, plain grids for previews, and a record of what was opened.
class FakeLibraryHost : public IGridLibraryHost {
public:
    explicit FakeLibraryHost(QString folder)
        : dir(std::move(folder))
    {
    }
    QString LibraryFile(const QString& name) const override { return dir + "/" + name + ".glb"; }
    QStringList Libraries() const override
    {
        QStringList names;
        for (const QFileInfo& f : QDir(dir).entryInfoList({"*.glb"}, QDir::Files, QDir::Name))
            names << f.completeBaseName();
        return names;
    }
    QString LibraryFolder() const override { return dir; }
    void WithPatternGrid(const QString&, QPoint size, const std::function<void(TGrid&)>& use) override
    {
        TGrid g(size.y(), size.x());
        use(g);
    }
    void OpenPattern(const QString& lib, const TPatternLayout& p) override
    {
        opened << QStringLiteral("%1 %2x%3").arg(lib).arg(p.W).arg(p.H);
    }
    QString AddPatterns(const QString&, bool) override { return QString(); }
    void RestorePlacement(QWidget*) override { }
    void SavePlacement(QWidget*) override { }

    QString dir;
    QStringList opened;
};

std::unique_ptr<TGrid> ManagerGrid(int w, int h, const std::vector<QPoint>& blocks)
{
    auto g = std::make_unique<TGrid>(h, w);
    for (const QPoint& b : blocks)
        g->PutChar(QStringLiteral(" "), g->GetSq(b.x(), b.y()));
    return g;
}

QStringList TreeTexts(const QTreeWidgetItem* node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

class GridLibraryManagerTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        MsgBoxes().Clear();
        host = std::make_unique<FakeLibraryHost>(Folder("grids"));
        // "Mine": three 9 x 9 patterns and one 11 x 11; "Barred": one.
        TGridLibrary mine(host->LibraryFile("Mine"));
        mine.Add("p1", *ManagerGrid(9, 9, {{1, 1}}), true);
        mine.Add("p2", *ManagerGrid(9, 9, {{5, 5}}), true);
        mine.Add("p3", *ManagerGrid(9, 9, {{9, 9}}), true);
        mine.Add("big", *ManagerGrid(11, 11, {}), true);
        mine.SaveToFile();
        TGridLibrary barred(host->LibraryFile("Barred"));
        barred.Add("b1", *ManagerGrid(9, 9, {}), true);
        barred.SaveToFile();
        d = new TGridLibraryDi(nullptr, *host);
        d->LoadAll();
    }
    void TearDown() override
    {
        delete d;
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
    }

    QTreeWidgetItem* Lib(const QString& name) const
    {
        for (int i = 0; i < d->TreeView->topLevelItemCount(); ++i)
            if (d->TreeView->topLevelItem(i)->text(0) == name)
                return d->TreeView->topLevelItem(i);
        return nullptr;
    }
    QStringList Tops() const
    {
        QStringList out;
        for (int i = 0; i < d->TreeView->topLevelItemCount(); ++i)
            out << d->TreeView->topLevelItem(i)->text(0);
        return out;
    }
    QStringList FileNames(const QString& lib) const
    {
        TGridLibrary l(host->LibraryFile(lib));
        l.LoadFromFile();
        return l.Patterns.Names();
    }
    // The user's click on a node.
    void Select(QTreeWidgetItem* item) { ClickItem(d->TreeView, item); }

    std::unique_ptr<FakeLibraryHost> host;
    TGridLibraryDi* d = nullptr;
};

} // namespace

// The manager's error boxes walked by real keys (the child test below) on a
// display of its own under openbox.
TEST(GridLibraryManagerWalk, ErrorBoxesUnderAWindowManager)
{
    QLX_RUN_UNDER_WINDOW_MANAGER(QStringLiteral("GridLibraryManagerTest.ChildErrorBoxesLeaveTheKeysWithTheManager"));
}

TEST_F(GridLibraryManagerTest, TreeShowsLibrariesSizesAndPatterns)
{
    EXPECT_EQ(Tops(), QStringList({"Barred", "Mine"}));
    QTreeWidgetItem* mine = Lib("Mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(TreeTexts(mine), QStringList({" 9x 9 - 3", "11x11 - 1"}));
    EXPECT_EQ(TreeTexts(mine->child(0)), QStringList({"p1", "p2", "p3"}));
    EXPECT_FALSE(d->OpenBut->isEnabled());
    Select(mine->child(0)->child(1));
    EXPECT_TRUE(d->OpenBut->isEnabled());
    EXPECT_TRUE(d->DelBut->isEnabled());
    EXPECT_FALSE(d->Preview->pixmap().isNull());
    // A block in the middle: 16 slots of 9 and 4 of 4.
    EXPECT_EQ(d->InfoTop->text(), QStringLiteral("20 palabras, 1 bloques"));
    EXPECT_EQ(d->InfoBottom->text(), QStringLiteral("9x16 4x4"));
    d->OpenBut->click();
    EXPECT_EQ(host->opened, QStringList({"Mine 9x9"}));
    Select(mine);
    EXPECT_FALSE(d->OpenBut->isEnabled());
    EXPECT_TRUE(d->Preview->pixmap().isNull());
}

TEST_F(GridLibraryManagerTest, DeletesMiddleLastAndSize)
{
    QTreeWidgetItem* size = Lib("Mine")->child(0);
    Select(size->child(1));
    d->DeleteSelected();
    EXPECT_EQ(size->text(0), QStringLiteral(" 9x 9 - 2"));
    EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("p3")) << "the successor is selected";
    EXPECT_EQ(FileNames("Mine"), QStringList({"big", "p1", "p3"}));
    // The last one: the new last is selected.
    d->DeleteSelected();
    EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("p1"));
    EXPECT_EQ(FileNames("Mine"), QStringList({"big", "p1"}));
    // The last of its size takes its size node along.
    d->DeleteSelected();
    EXPECT_EQ(TreeTexts(Lib("Mine")), QStringList({"11x11 - 1"}));
    EXPECT_EQ(FileNames("Mine"), QStringList({"big"}));
    // A whole size.
    Select(Lib("Mine")->child(0));
    d->DeleteSelected();
    EXPECT_TRUE(FileNames("Mine").isEmpty());
    EXPECT_EQ(Lib("Mine")->childCount(), 0);
}

TEST_F(GridLibraryManagerTest, ProtectedLibraryIsNeitherDeletedNorRenamed)
{
    Select(Lib("Barred"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(d->TreeView, &del);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    EXPECT_TRUE(QFile::exists(host->LibraryFile("Barred")));
    EXPECT_FALSE(Lib("Barred")->flags() & Qt::ItemIsEditable);
    emit d->ActionMenu->aboutToShow();
    EXPECT_FALSE(d->ActionMenu->findChild<QAction*>("DelSelMen")->isEnabled());

    // Any other library asks first; Cancel keeps it.
    Select(Lib("Mine"));
    MsgBoxes().Queue(IDCANCEL);
    QApplication::sendEvent(d->TreeView, &del);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("¿Estás seguro de que quieres eliminar Mine"));
    EXPECT_TRUE(QFile::exists(host->LibraryFile("Mine")));
}

TEST_F(GridLibraryManagerTest, RenamingLibrariesInTheTree)
{
    TGridLibrary other(host->LibraryFile("Other"));
    other.SaveToFile();
    d->CheckUpdates();
    QTreeWidgetItem* mine = Lib("Mine");
    struct Case {
        const char* typed;
        const char* shown; // the node's text afterwards
        bool message;
    };
    const Case cases[] = {
        {"   ", "Mine", false},  {"other", "Mine", true},     {"BARRED", "Mine", true},
        {"../up", "Mine", true}, {" Nueva ", "Nueva", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        MsgBoxes().Clear();
        mine->setText(0, QString::fromUtf8(c.typed));
        EXPECT_EQ(mine->text(0), QString::fromUtf8(c.shown));
        EXPECT_EQ(MsgBoxes().Asked().size(), c.message ? 1u : 0u);
    }
    EXPECT_EQ(MsgBoxes().Asked().size(), 0u);
    EXPECT_TRUE(QFile::exists(host->LibraryFile("Nueva")));
    EXPECT_FALSE(QFile::exists(host->LibraryFile("Mine")));
    EXPECT_TRUE(QFile::exists(host->LibraryFile("Other")));
    EXPECT_FALSE(QFile::exists(host->dir + "/../up.glb"));

    // A move that fails keeps the old name and says so.
    QDir(host->dir).mkdir("Blocked.glb");
    MsgBoxes().Clear();
    mine->setText(0, QStringLiteral("Blocked"));
    EXPECT_EQ(mine->text(0), QStringLiteral("Nueva"));
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(d->LibraryOf(mine)->F, host->LibraryFile("Nueva"));
}

TEST_F(GridLibraryManagerTest, RenamingPatternsByATemplate)
{
    Select(Lib("Mine"));
    SetModalResponder([](QDialog& dlg) {
        auto* r = dynamic_cast<TPatternRenameDi*>(&dlg);
        if (!r)
            return int(QDialog::Rejected);
        r->Template->lineEdit()->selectAll();
        QTest::keyClicks(r->Template->lineEdit(), QStringLiteral("plain"));
        EXPECT_FALSE(r->RenameBut->isEnabled()) << "a template needs a placeholder";
        r->Template->lineEdit()->selectAll();
        QTest::keyClicks(r->Template->lineEdit(), QStringLiteral("%W-%C"));
        EXPECT_TRUE(r->RenameBut->isEnabled());
        QTest::mouseClick(r->PlaceholdersBut, Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    int helpAsked = 0;
    SetHelpTopicOpener([&](int context) {
        helpAsked = context;
        return true;
    });
    d->RenamePatternsClick();
    SetHelpTopicOpener(nullptr);
    EXPECT_EQ(helpAsked, 5007) << "the placeholders are explained by the dialog's help topic";
    // Corner blocks: 18 slots, 80 letters (twice, so two share a name);
    // the middle block: 20 and 80; the open 11 x 11: 22 and 121.
    EXPECT_EQ(FileNames("Mine"), QStringList({"18-80", "18-80", "20-80", "22-121"}));
    EXPECT_EQ(TreeTexts(Lib("Mine")->child(0)), QStringList({"18-80", "18-80", "20-80"}));

    // A template that cannot be expanded changes nothing.
    const QByteArray before = [&] {
        QFile f(host->LibraryFile("Mine"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    SetModalResponder([](QDialog& dlg) {
        if (auto* r = dynamic_cast<TPatternRenameDi*>(&dlg)) {
            r->Template->lineEdit()->selectAll();
            QTest::keyClicks(r->Template->lineEdit(), QStringLiteral("%X"));
        }
        return int(QDialog::Accepted);
    });
    d->RenamePatternsClick();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("La plantilla de nombre \"%X\" no es válida: \"%X\" debe ir seguido de una longitud "
                             "de palabra, por ejemplo \"%X5\"."));
    QFile f(host->LibraryFile("Mine"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(GridLibraryManagerTest, MergeAndSubtract)
{
    TGridLibrary extra(host->LibraryFile("Extra"));
    extra.Add("e-open", *ManagerGrid(9, 9, {}), true);
    extra.Add("e-corner", *ManagerGrid(9, 9, {{1, 1}}), true);
    extra.SaveToFile();
    d->CheckUpdates();
    Select(Lib("Mine"));
    SetModalResponder([](QDialog& dlg) {
        auto* m = dynamic_cast<TMergelibDi*>(&dlg);
        if (!m)
            return int(QDialog::Rejected);
        EXPECT_EQ(m->Target->currentText(), QStringLiteral("Mine"));
        EXPECT_FALSE(m->OkBut->isEnabled());
        // A multiple selection: each click adds a row.
        for (int i = 0; i < m->Sources->count(); ++i)
            ClickRow(m->Sources, i);
        EXPECT_TRUE(m->OkBut->isEnabled());
        return int(QDialog::Accepted);
    });
    d->MergeClick(false);
    // The open 9 x 9 of "Barred" and "Extra" goes in once; the corner one
    // is there already.
    EXPECT_EQ(FileNames("Mine"), QStringList({"b1", "big", "p1", "p2", "p3"}));
    EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("Mine"));

    // Subtracting "Extra" takes the patterns equal to its own, whatever
    // their names.
    SetModalResponder([](QDialog& dlg) {
        auto* m = dynamic_cast<TMergelibDi*>(&dlg);
        if (!m)
            return int(QDialog::Rejected);
        EXPECT_EQ(m->OkBut->text(), QStringLiteral("Eliminar"));
        EXPECT_FALSE(m->Dups->isVisibleTo(m));
        ClickRow(m->Sources,
                 m->Sources->row(m->Sources->findItems(QStringLiteral("Extra"), Qt::MatchExactly).value(0)));
        return int(QDialog::Accepted);
    });
    d->MergeClick(true);
    EXPECT_EQ(FileNames("Mine"), QStringList({"big", "p2", "p3"}));
}

TEST_F(GridLibraryManagerTest, CheckUpdatesFollowsTheFolderAndKeepsTheSelection)
{
    Select(Lib("Mine")->child(0)->child(2));
    // Copied in from outside, deleted outside, changed outside.
    ASSERT_TRUE(QFile::copy(host->LibraryFile("Mine"), host->LibraryFile("Copy")));
    ASSERT_TRUE(QFile::remove(host->LibraryFile("Barred")));
    {
        TGridLibrary mine(host->LibraryFile("Mine"));
        mine.LoadFromFile();
        mine.Add("p0", *ManagerGrid(9, 9, {{2, 2}}), true);
        mine.SaveToFile();
        QFile f(mine.F);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    }
    d->CheckUpdates();
    EXPECT_EQ(Tops(), QStringList({"Mine", "Copy"})) << "a new library comes at the end";
    EXPECT_EQ(TreeTexts(Lib("Mine")->child(0)), QStringList({"p0", "p1", "p2", "p3"}));
    ASSERT_NE(d->TreeView->currentItem(), nullptr);
    EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("p3"));
    EXPECT_EQ(d->TreeView->currentItem()->parent()->text(0), QStringLiteral(" 9x 9 - 4"));
}

TEST_F(GridLibraryManagerTest, NewAndCopyRefuseTakenNames)
{
    ScriptedFileDialogs dialogs;
    dialogs.inputs = {QStringLiteral("mine"), QStringLiteral("Fresh")};
    d->NewClick();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Ese nombre ya existe"));
    d->NewClick();
    EXPECT_EQ(QFile(host->LibraryFile("Fresh")).size(), 10);
    EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("Fresh"));
    Select(Lib("Mine"));
    dialogs.inputs = {QStringLiteral("Copia")};
    d->CopyClick();
    EXPECT_EQ(FileNames("Copia"), FileNames("Mine"));
    EXPECT_EQ(d->TreeView->currentItem()->text(0), QStringLiteral("Copia"));
}

// A folder nothing may be taken out of while it lives: read-only for a user,
// immutable for the administrator (whom read-only does not stop).
class TLockedFolder {
public:
    explicit TLockedFolder(QString dir)
        : m_dir(std::move(dir))
    {
        if (::getuid() != 0) {
            m_locked = QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_dir}) == 0;
        m_locked = m_immutable;
    }
    ~TLockedFolder()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_dir});
        QFile::setPermissions(m_dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    bool Locked() const { return m_locked; }

private:
    QString m_dir;
    bool m_locked = false, m_immutable = false;
};

TEST_F(GridLibraryManagerTest, ALibraryThatCannotBeDeletedSaysWhyAndStays)
{
    Select(Lib("Mine"));
    {
        const TLockedFolder locked(host->dir);
        if (!locked.Locked())
            GTEST_SKIP() << "the folder cannot be locked here";
        MsgBoxes().Queue(IDOK);
        d->DeleteSelected();
    }
    ASSERT_EQ(MsgBoxes().Asked().size(), 2u);
    const QString told = MsgBoxes().Asked()[1].text;
    EXPECT_TRUE(told.startsWith(QStringLiteral("No se pudo eliminar la biblioteca «Mine»: "))) << told.toStdString();
    if (::getuid() != 0) {
        EXPECT_TRUE(told.contains(QStringLiteral("es de solo lectura"))) << told.toStdString();
    }
    EXPECT_TRUE(MsgBoxes().Asked()[1].flags & MB_ICONERROR);
    EXPECT_TRUE(QFile::exists(host->LibraryFile("Mine")));
    ASSERT_NE(Lib("Mine"), nullptr) << "the tree keeps it";
    EXPECT_EQ(Lib("Mine")->childCount(), 2);
}

TEST_F(GridLibraryManagerTest, AfterAnErrorBoxTheManagerIsInFrontWithTheFocus)
{
    // The puzzle window behind it; when a box closes, the window system
    // hands the focus to it.
    QWidget puzzle;
    puzzle.setObjectName(QStringLiteral("Puzzle"));
    puzzle.resize(300, 200);
    puzzle.show();
    d->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    MsgBoxes().decide = [&](const MsgBoxRequest&) {
        puzzle.activateWindow();
        (void)QTest::qWaitForWindowActive(&puzzle);
        return 0;
    };
    // A name another library has.
    TGridLibrary other(host->LibraryFile("Other"));
    other.SaveToFile();
    d->CheckUpdates();
    Lib("Mine")->setText(0, QStringLiteral("Other"));
    MsgBoxes().decide = nullptr;
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(QTest::qWaitForWindowActive(d)) << "the manager is the active window again";
    EXPECT_EQ(QApplication::activeWindow(), d);
    EXPECT_TRUE(d->TreeView->hasFocus());
}

// The manager's error boxes under a real window manager, answered and
// followed by real key events: once a box is gone the puzzle window behind
// the manager asks for the focus, and asks again each time the manager took
// it back, as a window manager may hand it round more than once; the keys
// that follow are the manager's, and the puzzle gets none of them.
TEST_F(GridLibraryManagerTest, ChildErrorBoxesLeaveTheKeysWithTheManager)
{
    if (qEnvironmentVariableIsEmpty("QLX_KEYBOARD_WALK"))
        GTEST_SKIP() << "run as the child of GridLibraryManagerWalk.ErrorBoxesUnderAWindowManager";
    const auto within = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < qlx::test::kPatienceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    };
    std::unique_ptr<TXTestKeySink> keys = TXTestKeySink::Open();
    ASSERT_TRUE(keys) << "no XTest on the display";
    QtMsgBoxResponder boxes;
    IMsgBoxResponder* previous = SetMsgBoxResponder(&boxes);
    struct TRestore {
        IMsgBoxResponder* previous;
        ~TRestore() { SetMsgBoxResponder(previous); }
    } restore{previous};

    // The puzzle window with its grid, which must stay as it is, and the
    // manager it owns.
    QWidget puzzle;
    puzzle.setObjectName(QStringLiteral("Puzzle"));
    auto* grid = new QLineEdit(&puzzle);
    grid->setObjectName(QStringLiteral("Grid"));
    puzzle.resize(500, 400);
    puzzle.show();
    auto* manager = new TGridLibraryDi(&puzzle, *host);
    TGridLibrary other(host->LibraryFile("Other"));
    other.SaveToFile();
    manager->LoadAll();
    manager->show();
    manager->activateWindow();
    ASSERT_TRUE(within([&] { return manager->isActiveWindow(); })) << "the manager never became active";

    // The puzzle window asks for the focus this many times, each time the
    // manager has it again.
    constexpr int kAsks = 2;
    int answered = 0, steals = 0;
    bool puzzleHadItBack = false;
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, &puzzle, [&](QWindow* now) {
        if (steals > 0 && steals < kAsks && now == manager->windowHandle()) {
            ++steals;
            puzzle.activateWindow();
        } else if (steals == kAsks && now == puzzle.windowHandle()) {
            puzzleHadItBack = true;
        }
    });
    // Each box is answered by a real Enter; as it goes, the puzzle window
    // asks for the focus.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isActiveWindow() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        ++answered;
        QObject::connect(box, &QDialog::finished, &puzzle, [&] {
            steals = 1;
            puzzle.activateWindow();
        });
        SendKeys(QStringLiteral("~"), *keys);
    });
    answer.start();
    for (int round = 1; round <= 5; ++round) {
        SCOPED_TRACE(round);
        steals = 0;
        puzzleHadItBack = false;
        QTreeWidget* tree = manager->TreeView;
        QTreeWidgetItem* renamed = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) != QStringLiteral("Other"))
                renamed = tree->topLevelItem(i);
        ASSERT_NE(renamed, nullptr);
        // A name another library has: an error box.
        renamed->setText(0, QStringLiteral("Other"));
        ASSERT_EQ(answered, round) << "no error box was shown";
        ASSERT_TRUE(within([&] { return steals == kAsks && puzzleHadItBack && manager->isActiveWindow(); }))
            << "the focus stayed with "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QStringLiteral("nobody"))
                   .toStdString();
        // Real keys: they move the manager's selection, and the grid gets
        // nothing.
        tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
        SendKeys(QStringLiteral("{HOME}x"), *keys);
        EXPECT_TRUE(within([&] { return tree->currentItem() == tree->topLevelItem(0); }))
            << "the keys did not reach the manager";
        EXPECT_TRUE(grid->text().isEmpty()) << "the grid got " << grid->text().toStdString();
    }
    answer.stop();
    delete manager;
}

TEST_F(GridLibraryManagerTest, ARenamedPatternStaysSelectedBesideOneOfTheSameName)
{
    // "p3" becomes "p1": two patterns of that name, and the renamed one,
    // which sorts after the other, keeps the selection.
    QTreeWidgetItem* size = Lib("Mine")->child(0);
    TGridLibrary* mine = d->LibraryOf(size);
    ASSERT_NE(mine, nullptr);
    const TGridPattern first = *mine->GetPat(size->child(0)->data(0, Qt::UserRole).toInt());
    const TGridPattern renamed = *mine->GetPat(size->child(2)->data(0, Qt::UserRole).toInt());
    QTreeWidgetItem* p3 = size->child(2);
    Select(p3);
    p3->setText(0, QStringLiteral("p1"));
    QTest::qWait(20);
    QTreeWidgetItem* sel = d->TreeView->currentItem();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->text(0), QStringLiteral("p1"));
    TGridLibrary* lib = d->LibraryOf(sel);
    const int ix = sel->data(0, Qt::UserRole).toInt();
    ASSERT_TRUE(lib && ix >= 0 && ix < lib->Patterns.Count());
    // The selected one is the renamed pattern, not the first "p1".
    EXPECT_TRUE(lib->GetPat(ix)->Equals(renamed));
    // "Eliminar" takes that one.
    d->DeleteSelected();
    TGridLibrary after(host->LibraryFile("Mine"));
    after.LoadFromFile();
    ASSERT_EQ(after.Patterns.Names(), QStringList({"big", "p1", "p2"}));
    EXPECT_TRUE(after.GetPat(1)->Equals(first));
}
