// Commands that only look leave the puzzle as the user had it: every
// window that shows, prints or writes the puzzle, given in a puzzle of each
// of the wizard's styles and closed again, leaves the file a save writes,
// the selection, the cursor and the "changed" mark as they were; the next
// Delete and Ctrl+Z then act as they did on the puzzle before it.

#include "ModalAnswers.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "base/KeyCodes.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "clues/ui/ReviewDi.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "UserClicks.h"
#include "newpuzzle/ShippedLibraries.h"
#include "newpuzzle/ui/StartWizDi.h"
#include "tests/grid/SavedFile.h"
#include "tests/grid/UndoModel.h"
#include "tests/shell/WizardStyles.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

// What the user sees of the puzzle besides its file: the selected squares,
// the cursor and its direction, the changed mark.
QString Looks(const TGrid& g)
{
    QString s;
    for (int i = 0; i < g.xmaxymax(); ++i)
        s += g.Square(i)->Selected() ? u'S' : u'.';
    s += QStringLiteral(" cursor %1,%2 %3 changed %4")
             .arg(g.CursorPos().x())
             .arg(g.CursorPos().y())
             .arg(g.CurDirec() ? u'A' : u'D')
             .arg(g.HasChanged());
    return s;
}

// A puzzle-window menu item as a click runs it, when it is offered.
bool WindowItem(TCWWin* w, const char* item)
{
    QAction* a = w->MenuItem(QLatin1String(item));
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// A command that only looks; false when the window does not offer it.
struct LookOnly {
    const char* name;
    std::function<bool(TMain&, TCWWin*)> run;
};

// A main-window menu item as a click runs it, when it is offered.
bool MainItem(TMain& main, const char* menu, const char* item)
{
    if (QMenu* m = main.findChild<QMenu*>(QLatin1String(menu)))
        Q_EMIT m->aboutToShow();
    QAction* a = main.findChild<QAction*>(QLatin1String(item));
    if (!a || !a->isVisible() || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

const LookOnly kLookOnly[] = {
    {"Estadísticas",
     [](TMain& m, TCWWin*) {
         return MainItem(m, "FileMenu", "Statistics1");
     }},
    {"Imprimir/PDF para revisión",
     [](TMain& m, TCWWin*) {
         return MainItem(m, "FileMenu", "Print1");
     }},
    {"Imprimir/Exportar hoja de trabajo",
     [](TMain& m, TCWWin*) {
         return MainItem(m, "FileMenu", "WordPrintMen");
     }},
    {"Página estática imprimible",
     [](TMain& m, TCWWin*) {
         return MainItem(m, "FileMenu", "Printablestaticpage1");
     }},
    {"Información",
     [](TMain& m, TCWWin*) {
         return MainItem(m, "FileMenu", "Information1");
     }},
    // "Exportar..." closed with "Cerrar" (the answer every dialog gets).
    {"Exportar",
     [](TMain& m, TCWWin*) {
         return MainItem(m, "FileMenu", "Export1");
     }},
    // Each picture and text "Copiar al portapapeles" offers for the puzzle.
    {"Copiar al portapapeles",
     [](TMain& m, TCWWin*) {
         if (!m.CopyMenu)
             return false;
         Q_EMIT m.CopyMenu->aboutToShow();
         bool any = false;
         for (QAction* a : m.CopyMenu->actions())
             if (a->isVisible() && a->isEnabled() && !a->isSeparator()) {
                 a->trigger();
                 any = true;
             }
         return any;
     }},
    // The resize dialog, cancelled.
    {"Cambiar el tamaño",
     [](TMain&, TCWWin* w) {
         return WindowItem(w, "Resize1");
     }},
    // The review window: a row edited (its word shows selected), then the
    // window closed.
    {"Examinar/editar pistas",
     [](TMain&, TCWWin* w) {
         if (!WindowItem(w, "ReviewCluesMenu"))
             return false;
         QPointer<TReviewDi> r = ReviewWindow();
         if (!r)
             return true; // an arrow word's clues are its clue squares'
         EXPECT_TRUE(QTest::qWaitFor(
             [r] { return !r || (r->RebuildCount() > 0 && !r->Updating() && !r->UpdateTimer()->isActive()); },
             kPatienceMs));
         if (!r)
             return true;
         r->activateWindow();
         QApplication::setActiveWindow(r);
         QApplication::processEvents();
         if (r->RowCount() > 0)
             r->EditRow(0, true);
         QApplication::processEvents();
         r->close();
         return true;
     }},
    // The export's "Rompecabezas XML" writes through the window's writer.
    {"Rompecabezas XML",
     [](TMain&, TCWWin* w) {
         QByteArray xml;
         QBuffer buf(&xml);
         buf.open(QIODevice::WriteOnly);
         try {
             w->SaveXML(&buf, false, false, false, 1);
         } catch (const std::exception&) {
             // Refused with its message: it still only looked.
         }
         return true;
     }},
};

class LookOnlyCommands : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        CopyShippedTemplates(templates);
        if (HasFatalFailure())
            return;
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        main->S.GridInsightOptions.Enabled = false;
        main->show();
    }
    void TearDown() override
    {
        for (TCWWin* w : main->PuzzleWindows())
            w->TheGrid->SetHasChanged(false);
        MsgBoxes().Clear();
        StartedMainTest::TearDown();
    }
    // The squares the user selected: from the cursor to its right (or the
    // cursor's alone at the grid's edge).
    static void Choose(TGrid& g) { SelectBeside(g, g.CursorPos()); }
    // The puzzle as the user left it after a save: the cursor inside the
    // grid, some squares selected, nothing to undo.
    TCWWin* Open(TCWWin* w)
    {
        TGrid& g = *w->TheGrid;
        g.SetCursorPos({std::min(2, g.xmax()), std::min(2, g.ymax())});
        g.SetCurDirec(true);
        Choose(g);
        g.HistList()->Clear();
        FileBytes(g); // the save settles what a save settles
        g.SetHasChanged(false);
        main->MdiArea()->setActiveSubWindow(w);
        QApplication::processEvents();
        return w;
    }
    // The command given and its windows closed: the puzzle looks as before,
    // saves the same file, and Delete and Ctrl+Z then do what they did
    // before it.
    void Check(TCWWin* w, const LookOnly& command)
    {
        TGrid& g = *w->TheGrid;
        const QByteArray file = FileBytes(g);
        const QString looks = Looks(g);
        const QPoint cursor = g.CursorPos();
        const auto [untouchedDeleted, untouchedUndone] = DeleteAndUndo(g);
        ASSERT_EQ(Differs(untouchedUndone, file), "");
        g.SetCursorPos(cursor);
        g.SetCurDirec(true);
        Choose(g);
        g.SetHasChanged(false);
        ASSERT_EQ(Looks(g).toStdString(), looks.toStdString());
        MsgBoxes().Clear();
        if (command.run(*main, w)) {
            SettleEvents();
            EXPECT_EQ(Looks(g).toStdString(), looks.toStdString());
            EXPECT_EQ(Differs(FileBytes(g), file), "");
            const auto [deleted, undone] = DeleteAndUndo(g);
            Choose(g);
            EXPECT_EQ(Differs(deleted, untouchedDeleted), "");
            EXPECT_EQ(Differs(undone, file), "");
        }
        g.SetHasChanged(false);
        w->close();
        SettleEvents();
    }
    // Delete, then Undo as often as it takes, and the file after each.
    static std::pair<QByteArray, QByteArray> DeleteAndUndo(TGrid& g)
    {
        TKeyCode del = VK_DELETE;
        g.KeyDown(del, {});
        const QByteArray deleted = FileBytes(g);
        for (int i = 0; i < 3 && g.HistList()->HistPos() >= 0; ++i)
            g.Undo();
        return {deleted, FileBytes(g)};
    }

    TMain* main = nullptr;
};

TEST_F(LookOnlyCommands, EveryKindLooksAsBeforeAndDeletesAsTheUntouchedPuzzle)
{
    // Every window the commands open is closed as "Cerrar" closes it;
    // every question gets its default answer.
    ModalAnswers closeAll([](QDialog&) { return int(QDialog::Rejected); });
    std::vector<TStyle> styles = WizardStyles();
    // As a new user leaves them: no clue written yet.
    styles.push_back({"Americano, sin pistas", {"CAT#", "ARE#", "BOAT", "#WET"}, [](TGrid&) {
                      }});
    styles.push_back({"Autodefinido, sin pistas", {"***", "SOL", "ALA"}, [](TGrid& g) {
                          g.SetDefClueBlock(true);
                          for (int x = 1; x <= 3; ++x) {
                              auto* q = static_cast<TClueSquare*>(g.GetSq(x, 1));
                              q->SetClueLines({QStringLiteral("Pista")});
                              q->SetDirecs(DirSet{TDirecClue::DClue});
                          }
                          g.UpdateNumbers();
                      }});
    for (const TStyle& style : styles)
        for (const LookOnly& command : kLookOnly) {
            SCOPED_TRACE(std::string(style.name) + " / " + command.name);
            Check(Open(OpenStyle(*main, style)), command);
        }
}

// A new puzzle from each template the program ships, as the wizard opens
// one: its kind's settings, its template's name.
TEST_F(LookOnlyCommands, EveryShippedTemplateLooksAsBefore)
{
    ModalAnswers closeAll([](QDialog&) { return int(QDialog::Rejected); });
    main->LoadTemplateLists();
    const QDir shipped(templates);
    for (const QString& file : shipped.entryList({QStringLiteral("*.ctm")}, QDir::Files)) {
        const QString name = QFileInfo(file).completeBaseName();
        for (const LookOnly& command : kLookOnly) {
            SCOPED_TRACE((name + QStringLiteral(" / ")).toStdString() + command.name);
            const int ix = main->TemplateList.IndexOf(name);
            ASSERT_GE(ix, 0);
            TCWWin* w = main->GetNewForm(ix, QPoint(0, 0), QString());
            ASSERT_NE(w, nullptr);
            Check(Open(w), command);
        }
    }
}

// An arrow word as a new user makes it: File > "Nuevo...", "Autodefinido",
// a size, then the grid by hand or a pattern of the shipped libraries. The
// puzzle is taken as the wizard leaves it (not saved, nothing undone), and
// each command only looks at it: the changed mark as the wizard left it,
// the same file.
TEST_F(LookOnlyCommands, AnArrowWordFromTheWizardLooksAsBefore)
{
    ModalAnswers closeAll([](QDialog&) { return int(QDialog::Rejected); });
    const QString grids = templates + QStringLiteral("/Grids");
    ASSERT_TRUE(QDir().mkpath(grids));
    for (const QString& name : ShippedLibraryNames())
        WriteFile(grids + u'/' + name + QStringLiteral(".glb"), ShippedLibraryBytes(name));
    main->LoadTemplateLists();
    const auto click = [](TStartWizDi* w, const char* name) {
        QPushButton* b = w->findChild<QPushButton*>(QLatin1String(name));
        EXPECT_NE(b, nullptr) << name;
        if (b)
            b->click();
    };
    for (const bool pattern : {false, true})
        for (const LookOnly& command : kLookOnly) {
            SCOPED_TRACE(std::string(pattern ? "pattern / " : "by hand / ") + command.name);
            main->FileMenu->findChild<QAction*>(QStringLiteral("New1"))->trigger();
            TStartWizDi* wizard = StartWizard();
            ASSERT_NE(wizard, nullptr);
            click(wizard, "StyleBut7");
            if (pattern) {
                // A size the shipped arrow-word library holds patterns of.
                auto* sizes = wizard->findChild<QListWidget*>(QStringLiteral("LibSizes"));
                ASSERT_TRUE(sizes && sizes->count() > 0);
                ClickRow(sizes, 0);
            } else {
                click(wizard, "Size13");
            }
            if (pattern) {
                auto* pats = wizard->findChild<QListWidget*>(QStringLiteral("PatNames"));
                ASSERT_TRUE(pats && pats->count() > 0);
                ClickRow(pats, 0);
                click(wizard, "UseGridBut");
                // The words placed by hand, where the wizard offers a fill.
                if (StartWizard() == wizard && wizard->ActivePanel() == wizard->FillPage)
                    click(wizard, "PlaceWordsBut");
            } else {
                click(wizard, "ByHandBut");
            }
            SettleEvents();
            ASSERT_EQ(StartWizard(), nullptr);
            TCWWin* w = main->ActiveCWWin();
            ASSERT_NE(w, nullptr);
            TGrid& g = *w->TheGrid;
            ASSERT_TRUE(g.DefClueBlock()) << "an arrow word: a block is a clue square";
            // By hand the puzzle starts unchanged; a pattern laid over it is
            // a change to save. Either way the command leaves the mark.
            EXPECT_EQ(g.HasChanged(), pattern);
            const QByteArray file = FileBytes(g);
            const QString looks = Looks(g);
            MsgBoxes().Clear();
            ASSERT_TRUE(command.run(*main, w)) << "every command is offered for an arrow word";
            SettleEvents();
            EXPECT_EQ(Looks(g).toStdString(), looks.toStdString());
            EXPECT_EQ(Differs(FileBytes(g), file), "");
            // Saved as the user leaves it, again: the same, and Delete and
            // Ctrl+Z act as on the untouched puzzle.
            Check(Open(w), command);
        }
}

} // namespace
