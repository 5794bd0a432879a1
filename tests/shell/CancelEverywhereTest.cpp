// A user's Cancel is never a crash: every command that asks a question
// before it works (the grid check, printing, preview, PDF, the exports, the
// worksheet, saving, closing, the fill, a new puzzle) is run on each kind of
// puzzle that makes it ask, and every box, dialog and file dialog on the way
// is answered Cancel, No or Escape in turn. The command must end without the
// crash report and leave the puzzle as it was.

#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"
#include "base/Hints.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/CrashReport.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <typeinfo>
#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

enum class TAnswer { Cancel, No, Escape };

const char* AnswerName(TAnswer a)
{
    switch (a) {
    case TAnswer::Cancel: return "Cancelar";
    case TAnswer::No: return "No";
    case TAnswer::Escape: return "Escape";
    }
    return "";
}

// The button a user who backs out presses in a message box: Cancel where
// the box has one; otherwise No for "No", and for Escape what the box does
// with the key (a lone button answers, a Yes/No box takes no Escape, so the
// user says No).
int BackOut(const MsgBoxRequest& r, TAnswer a)
{
    if (!r.buttons.empty())
        return r.buttons.front().first;
    const std::vector<int> b = MsgBoxButtons(r.flags);
    const auto has = [&](int id) {
        return std::find(b.begin(), b.end(), id) != b.end();
    };
    if (a == TAnswer::No && has(IDNO))
        return IDNO;
    if (has(IDCANCEL))
        return IDCANCEL;
    if (has(IDNO))
        return IDNO;
    return MsgBoxDefaultButton(r.flags);
}

// The button of a user who lets the question pass: OK or Yes.
int GoOn(const MsgBoxRequest& r)
{
    if (!r.buttons.empty())
        return r.buttons.front().first;
    const std::vector<int> b = MsgBoxButtons(r.flags);
    for (int id : {IDOK, IDYES})
        if (std::find(b.begin(), b.end(), id) != b.end())
            return id;
    return MsgBoxDefaultButton(r.flags);
}

// Answers one of the program's dialogs: Cancel clicks its cancel button,
// Escape and No close it as the Escape key does.
int CloseDialog(QDialog& d, TAnswer a)
{
    if (a == TAnswer::Cancel) {
        for (QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
            const QString name = b->objectName();
            if (b->isVisible() && b->isEnabled()
                && (name.startsWith(QLatin1String("Cancel")) || b->text().remove(u'&') == QLatin1String("Cancelar"))) {
                b->click();
                break;
            }
        }
    }
    if (d.isVisible() || d.result() == QDialog::Accepted || a != TAnswer::Cancel)
        d.reject();
    d.hide();
    return QDialog::Rejected;
}

bool IsCrashReport(const MsgBoxRequest& r)
{
    for (const auto& [id, text] : r.buttons)
        if (text == QLatin1String("Enviar informe de errores"))
            return true;
    return r.text.startsWith(QLatin1String("Ha ocurrido un error"));
}

// Puzzles that make the commands ask.
struct TPuzzleKind {
    const char* name;
    std::vector<QString> rows;
    std::function<void(TGrid&)> make;
    bool everyWriterTakesIt = false;
};

std::vector<TPuzzleKind> PuzzleKinds()
{
    return {
        // One clue line and two arrows: "Algunas pistas son más direcciones
        // que pistas".
        {"clue square with more arrows than clues",
         {"*SOL", "ARCO", "MAR#"},
         [](TGrid& g) {
             auto* q = static_cast<TClueSquare*>(g.GetSq(1, 1));
             q->SetClueLines({QStringLiteral("Astro")});
             q->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue});
         }},
        // Two clue lines and one arrow: a clue not linked to a word.
        {"clue square with an unlinked clue",
         {"*SOL", "ARCO", "MAR#"},
         [](TGrid& g) {
             auto* q = static_cast<TClueSquare*>(g.GetSq(1, 1));
             q->SetClueLines({QStringLiteral("Astro"), QStringLiteral("-"), QStringLiteral("Mar")});
             q->SetDirecs(DirSet{TDirecClue::RClue});
         }},
        {"crossword with unwritten clues",
         {"CAT", "A#O", "TOP"},
         [](TGrid& g) {
             g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino");
         }},
        {"coded puzzle",
         {"CAT", "A#O", "TOP"},
         [](TGrid& g) {
             g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
             g.GenerateWorkoutSolution();
         }},
        {"word search",
         {"GATO", "XAXX", "SOLX", "XXXX"},
         [](TGrid& g) {
             g.SetWordSearch();
         }},
    };
}

// A command as the user gives it: a menu item or button of the main window,
// and what the user does in the first dialog it opens (null: backs out).
struct TCommand {
    const char* name;
    const char* action;
    const char* firstDialogButton = nullptr;
    // The command goes as far as asking for a file name, which the user
    // cancels.
    bool asksForAFile = false;
};

const TCommand kCommands[] = {
    {"grid check", "CheckGridBut"},
    {"print", "Print1"},
    {"print preview", "Print1", "PreviewBut"},
    {"PDF", "Print1", "PDFBut", true},
    {"print to the printer", "Print1", "OKBtn"},
    {"export", "Export1"},
    {"export to a file", "Export1", "FileBut", true},
    {"web page", "Printablestaticpage1"},
    {"web page to a file", "Printablestaticpage1", "HTMExpBut", true},
    {"interactive web puzzle", "Interactivecrossword1"},
    {"interactive web page to a file", "Interactivecrossword1", "JavExp", true},
    {"worksheet", "WordPrintMen"},
    {"worksheet for editing", "WordPrintMen", "ExportBut"},
    {"save", "Save1"},
    {"save as", "Saveas1", nullptr, true},
    {"close", "Close1"},
    {"fill", "AutoFillButton"},
    {"new puzzle", "New1"},
};

class CancelEverywhereTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        MakeUserKey();
        SetHintsOffMask(0);
        SetHintsOffNames({});
        main = std::make_unique<TMain>();
        main->show();
    }
    void TearDown() override
    {
        for (TCWWin* w : main->PuzzleWindows()) {
            w->TheGrid->SetHasChanged(false);
            w->close();
        }
        SettleEvents();
        main.reset();
    }
    std::unique_ptr<TMain> main;
};

} // namespace

// Each box in turn: run k lets the first k boxes of the command pass (OK,
// Yes) and backs out at box k and every box after it, until a run asks no
// more than k boxes.
TEST_F(CancelEverywhereTest, EveryQuestionAnsweredCancelEndsTheCommandQuietly)
{
    const QString dir = TempDir();
    ScriptedFileDialogs files; // every file dialog is cancelled
    int run = 0;
    int runs = 0, deepest = 0;
    for (const TPuzzleKind& kind : PuzzleKinds()) {
        for (const TCommand& command : kCommands) {
            for (TAnswer answer : {TAnswer::Cancel, TAnswer::No, TAnswer::Escape}) {
                for (int passed = 0;; ++passed) {
                    SCOPED_TRACE(std::string(kind.name) + " / " + command.name + " / " + AnswerName(answer) + " at box "
                                 + std::to_string(passed + 1));
                    QPointer<TCWWin> w = OpenPaintedWindow(*main, kind.rows);
                    TGrid& g = *w->TheGrid;
                    kind.make(g);
                    g.UpdateNumbers();
                    // A puzzle saved as XML (whose writer asks most) that the
                    // user has changed since.
                    g.FileState().FName = dir + QStringLiteral("/p%1.xml").arg(++run);
                    g.SetHasChanged(true);
                    main->UpdateButtons(true);
                    QApplication::processEvents();
                    const QByteArray before = GridBytes(g);
                    g.SetHasChanged(true);

                    MsgBoxes().Clear();
                    int boxes = 0;
                    bool backedOut = false;
                    MsgBoxes().decide = [&](const MsgBoxRequest& r) {
                        if (IsCrashReport(r))
                            return r.buttons.front().first;
                        if (boxes++ < passed)
                            return GoOn(r);
                        const int id = BackOut(r, answer);
                        backedOut = true;
                        return id;
                    };
                    bool first = true;
                    ModalAnswers dialogs([&](QDialog& d) {
                        if (first && command.firstDialogButton) {
                            first = false;
                            if (auto* b = d.findChild<QAbstractButton*>(QLatin1String(command.firstDialogButton)))
                                b->click();
                        }
                        first = false;
                        return CloseDialog(d, answer);
                    });
                    const qsizetype saveDialogs = files.saveAsked.size();
                    QAction* a = main->findChild<QAction*>(QLatin1String(command.action));
                    ASSERT_NE(a, nullptr) << command.action;
                    // As the application's event barrier does: what escapes
                    // the command ends in the crash report.
                    RunGuarded([a] {
                        try {
                            a->trigger();
                        } catch (const EAbort&) {
                            throw;
                        } catch (const std::exception& e) {
                            ADD_FAILURE() << "escaped: " << typeid(e).name() << " " << e.what();
                            throw;
                        }
                    });
                    SettleEvents();
                    ++runs;
                    deepest = std::max(deepest, passed);

                    for (const MsgBoxRequest& r : MsgBoxes().Asked())
                        EXPECT_FALSE(IsCrashReport(r))
                            << "crash report after '" << r.caption.toStdString() << "': " << r.text.toStdString();
                    // With every question let through, the command gets as
                    // far as the file name (on a puzzle that every writer
                    // takes).
                    if (command.asksForAFile && boxes <= passed && kind.everyWriterTakesIt) {
                        EXPECT_GT(files.saveAsked.size(), saveDialogs)
                            << "the command never asked for a file; it asked: "
                            << AskedTexts().join(u'|').toStdString();
                    }
                    if (w) {
                        if (passed == 0) {
                            EXPECT_FALSE(backedOut && QFileInfo::exists(w->TheGrid->FileState().FName))
                                << "saved although the user cancelled";
                        }
                        // Where the user let every question pass, the command
                        // has done its work.
                        if (backedOut) {
                            EXPECT_EQ(GridBytes(*w->TheGrid), before)
                                << "the puzzle changed; it asked: " << AskedTexts().join(u'|').toStdString();
                        }
                        w->TheGrid->SetHasChanged(false);
                        w->close();
                        SettleEvents();
                    }
                    MsgBoxes().decide = nullptr;
                    if (boxes <= passed || passed >= 8)
                        break;
                }
            }
        }
    }
    // The table went past the first question of some commands.
    EXPECT_GE(deepest, 2);
    EXPECT_GT(runs, 5 * int(std::size(kCommands)) * 3);
}
