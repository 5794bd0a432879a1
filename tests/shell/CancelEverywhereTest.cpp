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
#include "tests/shell/SourceFiles.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <typeinfo>
#include <functional>
#include <map>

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

// A command that ends silently never shows its abort as a message.
bool ShowsTheSilentEnd(const MsgBoxRequest& r)
{
    return r.text == EAbort().Message();
}

// Lets a dialog pass as its user does: the command's own button where the
// command names one, else the dialog's OK button, else Enter's accept.
int PassDialog(QDialog& d, const char* button, const char* tick)
{
    if (auto* c = tick ? d.findChild<QCheckBox*>(QLatin1String(tick)) : nullptr)
        c->setChecked(true);
    QAbstractButton* b = button ? d.findChild<QAbstractButton*>(QLatin1String(button)) : nullptr;
    if (!b) {
        for (QAbstractButton* c : d.findChildren<QAbstractButton*>()) {
            const QString name = c->objectName();
            const QString text = c->text().remove(u'&');
            if (c->isVisible() && c->isEnabled()
                && (name.startsWith(QLatin1String("OK")) || text == QLatin1String("Aceptar")
                    || text == QLatin1String("OK"))) {
                b = c;
                break;
            }
        }
    }
    if (b)
        b->click();
    else
        d.accept();
    // A button that did its work inside the dialog leaves it open: the user
    // then closes it.
    if (d.isVisible()) {
        d.reject();
        d.hide();
    }
    return d.result();
}

// The file dialogs in the run of boxes: one let through is answered with a
// file of the kind it offers that already exists (so a writer asks whether
// to replace it), one backed out of is cancelled.
class TurnFileDialogs : public ScriptedFileDialogs {
public:
    std::function<bool()> pass; // whether this box is let through
    QString dir;
    const char* ext = nullptr; // the kind chosen; null: the dialog's own
    int asked = 0;

    std::optional<QString> Save(QWidget* w, const TSaveDialogRequest& r) override
    {
        ScriptedFileDialogs::Save(w, r);
        ++asked;
        if (!pass || !pass())
            return std::nullopt;
        QString suffix = ext ? QString::fromLatin1(ext) : r.defaultExt;
        if (suffix.isEmpty() && !r.fileTypes.isEmpty() && !r.fileTypes.front().masks.isEmpty())
            suffix = r.fileTypes.front().masks.front().section(u'.', -1);
        const QString name = dir + QStringLiteral("/chosen%1.").arg(++m_made) + suffix;
        QFile f(name);
        if (f.open(QIODevice::WriteOnly))
            f.write("old");
        return name;
    }
    std::optional<QString> Folder(QWidget* w, const TFolderDialogRequest& r) override
    {
        ScriptedFileDialogs::Folder(w, r);
        ++asked;
        if (!pass || !pass())
            return std::nullopt;
        return dir;
    }

private:
    int m_made = 0;
};

// Puzzles that make the commands ask.
struct TPuzzleKind {
    const char* name;
    std::vector<QString> rows;
    std::function<void(TGrid&)> make;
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
        // Letters and blocks beside blank squares: the vocabulary fill asks
        // what to clear.
        {"partly filled crossword",
         {"CA..", "A#..", "...."},
         [](TGrid&) {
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
    // The command goes as far as asking for a file name.
    bool asksForAFile = false;
    // The kind of file chosen where a file dialog is let through (null:
    // the kind the dialog offers first).
    const char* saveExt = nullptr;
    // What the user ticks in that first dialog before pressing its button.
    const char* tick = nullptr;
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
    {"web page to a file", "Printablestaticpage1", "HTMExpBut", true, nullptr, "HTMPuz"},
    {"interactive web puzzle", "Interactivecrossword1"},
    {"interactive web page to a file", "Interactivecrossword1", "JavExp", true},
    {"worksheet", "WordPrintMen"},
    {"worksheet for editing", "WordPrintMen", "ExportBut"},
    {"save", "Save1"},
    {"save as", "Saveas1", nullptr, true, "xml"},
    {"close", "Close1"},
    {"fill", "AutoFillButton"},
    {"vocabulary puzzle fill", "VocabMen", "DelAllBut"},
    {"word search fill", "WordSearchMen"},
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
// Yes, the dialog's own button, a file name) and backs out at box k and every
// box after it, until a run asks no more than k boxes. Message boxes, the
// program's dialogs and the file dialogs are all boxes of the run.
TEST_F(CancelEverywhereTest, EveryQuestionAnsweredCancelEndsTheCommandQuietly)
{
    const QString dir = TempDir();
    TurnFileDialogs files;
    files.dir = dir;
    int run = 0;
    int runs = 0, deepest = 0;
    for (const TPuzzleKind& kind : PuzzleKinds()) {
        int kindAsked = 0;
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
                    // Whether the next box of the run is let through.
                    const auto letThrough = [&] {
                        if (boxes++ < passed)
                            return true;
                        backedOut = true;
                        return false;
                    };
                    MsgBoxes().decide = [&](const MsgBoxRequest& r) {
                        if (IsCrashReport(r))
                            return r.buttons.front().first;
                        const int goOn = GoOn(r);
                        if (boxes < passed) {
                            ++boxes;
                            return goOn;
                        }
                        ++boxes;
                        const int id = BackOut(r, answer);
                        // A box with nothing to decide (one button) backs
                        // nothing out.
                        backedOut = backedOut || id != goOn;
                        return id;
                    };
                    bool first = true;
                    ModalAnswers dialogs([&](QDialog& d) {
                        const char* button = first ? command.firstDialogButton : nullptr;
                        const char* tick = first ? command.tick : nullptr;
                        first = false;
                        return letThrough() ? PassDialog(d, button, tick) : CloseDialog(d, answer);
                    });
                    files.pass = letThrough;
                    files.ext = command.saveExt;
                    const int fileDialogs = files.asked;
                    bool filled = false;
                    QObject::connect(w, &TCWWin::fillStateChanged, w, [&filled] { filled = true; });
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
                    // A fill let through runs on: its own questions come
                    // while it ends, and they are about the puzzle it made.
                    const bool filling = filled || (w && (w->Filler || w->FillerState != TFillState::NoFill));
                    if (w)
                        PumpOrDie([&] { return !w || (w->FillerState == TFillState::NoFill && !w->Filler); });
                    SettleEvents();
                    files.pass = nullptr;
                    ++runs;
                    deepest = std::max(deepest, passed);
                    kindAsked += boxes;

                    for (const MsgBoxRequest& r : MsgBoxes().Asked()) {
                        EXPECT_FALSE(IsCrashReport(r))
                            << "crash report after '" << r.caption.toStdString() << "': " << r.text.toStdString();
                        EXPECT_FALSE(ShowsTheSilentEnd(r))
                            << "the silent end shown after: " << AskedTexts().join(u'|').toStdString();
                    }
                    // With every question let through, the command gets as
                    // far as the file name.
                    if (command.asksForAFile && boxes <= passed) {
                        EXPECT_GT(files.asked, fileDialogs) << "the command never asked for a file; it asked: "
                                                            << AskedTexts().join(u'|').toStdString();
                    }
                    if (w) {
                        if (passed == 0) {
                            EXPECT_FALSE(backedOut && QFileInfo::exists(w->TheGrid->FileState().FName))
                                << "saved although the user cancelled";
                        }
                        // Where the user let every question pass, the command
                        // has done its work.
                        if (backedOut && !filling) {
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
        // Each kind makes the commands ask.
        EXPECT_GT(kindAsked, 0) << kind.name;
    }
    // The table went past the first question of some commands.
    EXPECT_GE(deepest, 3);
    EXPECT_GT(runs, 5 * int(std::size(kCommands)) * 3);
}

namespace {

qsizetype Indent(const QString& line)
{
    qsizetype n = 0;
    while (n < line.size() && line[n] == u' ')
        ++n;
    return n;
}

} // namespace

// Across the whole program: where a user's answer backs out (Cancel or No
// to a box, a dialog closed, a file dialog cancelled), the branch that
// follows throws nothing but the silent end, which every command passes
// over; any other exception reaches the crash report.
TEST(CancelEverywhere, ABackedOutAnswerThrowsOnlyTheSilentEnd)
{
    static const QRegularExpression refusal(
        QStringLiteral(R"(==\s*(IDCANCEL|IDNO)\b|!=\s*(IDOK|IDYES)\b|==\s*QDialog::Rejected|!=\s*QDialog::Accepted)"));
    static const QRegularExpression fileDialog(QStringLiteral(R"(\bExec\w*Dialog\(|\bExecInput\w*\(|\bAskSaveName\()"));
    static const QRegularExpression notChosen(QStringLiteral(R"(\bif \(!\w)"));
    static const QRegularExpression thrown(QStringLiteral(R"(\bthrow\s+(\w+))"));
    int refusals = 0;
    QStringList faults;
    for (const auto& [path, lines] : ProgramSources(SourceRoot())) {
        for (int i = 0; i < lines.size(); ++i) {
            bool backsOut = refusal.match(lines[i]).hasMatch();
            if (!backsOut && notChosen.match(lines[i]).hasMatch())
                for (int k = std::max(0, i - 3); k < i && !backsOut; ++k)
                    backsOut = fileDialog.match(lines[k]).hasMatch();
            if (!backsOut)
                continue;
            ++refusals;
            // The branch taken: this line and the next few, up to the end
            // of its block.
            for (int k = i; k < std::min(int(lines.size()), i + 4); ++k) {
                const QString line = lines[k].trimmed();
                if (k > i && (line.startsWith(u'}') || line.startsWith(QLatin1String("else"))))
                    break;
                const QRegularExpressionMatch m = thrown.match(line);
                if (!m.hasMatch())
                    continue;
                if (m.captured(1) != QLatin1String("EAbort") && m.captured(1) != QLatin1String("EPrintAbort"))
                    faults << path + u':' + QString::number(k + 1) + QStringLiteral(": ") + line;
                break;
            }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The scan read the program's sources.
    EXPECT_GT(refusals, 100) << "the sources were not found under " << SourceRoot().toStdString();
}

// Across the whole program: a handler that shows an exception's text in a
// box, after a call that ends its command silently (a function that throws
// the silent end), passes the silent end over first; otherwise the user who
// backed out is shown its bare English text.
TEST(CancelEverywhere, TheSilentEndIsNeverShownAsAMessage)
{
    const std::map<QString, QStringList> sources = ProgramSources(SourceRoot());
    // The functions that throw the silent end themselves.
    static const QRegularExpression definition(
        QStringLiteral(R"(^[A-Za-z].*?\b\w+::~?(\w+)\(|^[A-Za-z][\w:<>*& ]*\b(\w+)\()"));
    QSet<QString> enders;
    for (const auto& [path, lines] : sources) {
        QString owner;
        for (const QString& line : lines) {
            if (const QRegularExpressionMatch m = definition.match(line); m.hasMatch())
                owner = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            if (!owner.isEmpty() && line.contains(QLatin1String("throw EAbort")))
                enders.insert(owner);
        }
    }
    static const QRegularExpression handler(QStringLiteral(R"(catch \(const (std::exception|Exception)&)"));
    static const QRegularExpression shown(QStringLiteral(R"(MsgBox\w*\(.*(ExceptionText\(|\.what\(\)|\.Message\(\)))"));
    static const QRegularExpression opening(QStringLiteral(R"(\btry\s*\{)"));
    static const QRegularExpression call(QStringLiteral(R"(\b(\w+)\()"));
    QStringList faults;
    int handlers = 0;
    for (const auto& [path, lines] : sources) {
        for (int i = 0; i < lines.size(); ++i) {
            if (!handler.match(lines[i]).hasMatch())
                continue;
            const QString body = lines.mid(i, 5).join(u'\n');
            if (!shown.match(body).hasMatch() || body.contains(QLatin1String("dynamic_cast<const EAbort")))
                continue;
            ++handlers;
            // Back to its try, past the handlers before this one.
            const qsizetype indent = Indent(lines[i]);
            bool passedOver = false;
            int t = i - 1;
            for (; t >= 0; --t) {
                if (Indent(lines[t]) != indent)
                    continue;
                passedOver = passedOver || lines[t].contains(QLatin1String("catch (const EAbort"));
                if (opening.match(lines[t]).hasMatch())
                    break;
            }
            if (passedOver || t < 0)
                continue;
            for (int k = t; k < i; ++k)
                for (auto it = call.globalMatch(lines[k]); it.hasNext();) {
                    const QString name = it.next().captured(1);
                    if (enders.contains(name)) {
                        faults << path + u':' + QString::number(i + 1) + QStringLiteral(" after ") + name;
                        k = i;
                        break;
                    }
                }
        }
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The scan found the program's handlers and the functions that end
    // silently.
    EXPECT_GT(handlers, 20);
    EXPECT_TRUE(enders.contains(QStringLiteral("CheckDoneOK")));
}
