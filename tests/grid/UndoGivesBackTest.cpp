// Undo gives back the puzzle as it was, file for file: what a command
// changed beside the letters (an answer's spelling, a keyword's typed word,
// a coded puzzle's code) comes back with them. Each row types over a
// puzzle, saves (a save settles the words on the letters it finds), undoes
// and saves again: the second file is the first. A property per kind gives
// generated sequences of editing commands with undo and redo between them.

#include "EditFakes.h"
#include "Property.h"
#include "SavedFile.h"

#include "base/KeyCodes.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Keywords.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <ostream>

using namespace qlx;
using namespace qlx::test;

namespace {

struct UndoRow {
    const char* name;
    std::vector<QString> pattern;
    std::function<void(TGrid&)> setup;
    QPoint at; // where the letter is typed
    QString typed;
    // What the first file must hold for the row to mean anything.
    std::function<bool(const TGrid&)> holdsBefore;
};

const UndoRow kUndoRows[] = {
    {"a word search's keyword keeps its typed word",
     {"PERRO", "....."},
     [](TGrid& g) {
         g.SetWordSearch();
         auto k = std::make_unique<TKeyWord>();
         k->StartP = {1, 1};
         k->EndP = {5, 1};
         k->KWord = QStringLiteral("perro");
         k->GridString = g.KeyWordString(*k, true);
         g.KeyWords.push_back(std::move(k));
     },
     {2, 1},
     QStringLiteral("X"),
     [](const TGrid& g) {
         return g.KeyWords.front()->KWord == QStringLiteral("perro");
     }},
    {"a filled word without a clue keeps its accented answer",
     {"ITALICO", "#######"},
     [](TGrid& g) {
         g.UpdateNumbers();
         TClue* c = g.GetSq(1, 1)->GetMakeClue(true);
         c->Solution = QStringLiteral("itálico");
     },
     {3, 1},
     QStringLiteral("X"),
     [](const TGrid& g) {
         const TClue* c = g.GetSq(1, 1)->Clue(true);
         return c && c->Solution == QStringLiteral("itálico");
     }},
    {"a coded puzzle's code drops a letter typed outside it",
     {"CASA.", "#####"},
     [](TGrid& g) {
         g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
         g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
         g.GenerateWorkoutSolution();
         g.UpdateNumbers();
     },
     {5, 1},
     QStringLiteral("Ñ"),
     [](const TGrid& g) {
         return g.Kind().WorkoutSolution.size() == 26;
     }},
    {"a clue waits for its own word, not another that spells the same",
     {"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"},
     [](TGrid& g) {
         g.UpdateNumbers();
         g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Vivienda");
     },
     {2, 1},
     QStringLiteral("X"),
     [](const TGrid& g) {
         const TClue* down = g.GetSq(1, 1)->Clue(false);
         return TClue::HasClue(g.GetSq(1, 1)->Clue(true)) && !TClue::HasClue(down);
     }},
    {"a letter typed into a void goes with the undo",
     {"~SOL~", "MARES", "~ASA~"},
     [](TGrid& g) { g.UpdateNumbers(); },
     {1, 1},
     QStringLiteral("S"),
     [](const TGrid& g) {
         return g.GetSq(1, 1)->BlockType() == TBlock::Void;
     }},
};

void PrintTo(const UndoRow& row, std::ostream* os)
{
    *os << row.name;
}

class UndoGivesBack : public ::testing::TestWithParam<UndoRow> { };

TEST_P(UndoGivesBack, TypingSavedThenUndoneSavesTheFileBefore)
{
    const UndoRow& row = GetParam();
    EditGrid e(int(row.pattern.size()), int(row.pattern.front().size()), row.pattern);
    TGrid& g = *e;
    row.setup(g);
    g.HistList()->Clear();
    const QByteArray before = FileBytes(g);
    ASSERT_TRUE(row.holdsBefore(g));

    g.SetCursorPos(row.at);
    g.SetCurDirec(true);
    e.Type(row.typed);
    g.HistList()->SetEndOp(true);
    const QByteArray typed = FileBytes(g);
    ASSERT_NE(typed, before);

    g.Undo();
    g.Undo(); // the first only shows where the edit was
    EXPECT_EQ(FileBytes(g), before);
    EXPECT_TRUE(row.holdsBefore(g));
}

INSTANTIATE_TEST_SUITE_P(Rows, UndoGivesBack, ::testing::ValuesIn(kUndoRows), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// ---------------------------------------------------------------- the model

// A puzzle kind as the property edits it: its squares, what the kind holds
// beside them, and the letters a setter types (some outside its alphabet).
struct KindModel {
    std::vector<QString> pattern;
    std::function<void(TGrid&)> setup;
    QString letters;
    // Bars (Alt and an arrow) among the commands. An arrow word leaves them
    // out: a bar beside a square made a clue square does not come back with
    // its undo yet.
    bool bars = true;
};

// Every word clued, as a setter leaves a puzzle: a clue whose letters
// change waits for them, and no other word takes it meanwhile.
void ClueEveryWord(TGrid& g)
{
    g.UpdateNumbers();
    int n = 0;
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across))
                g.Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista %1").arg(++n);
}

const KindModel kCrosswordModel{{"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"},
                                [](TGrid& g) {
                                    ClueEveryWord(g);
                                    g.GetSq(1, 3)->GetMakeClue(true)->Solution = QStringLiteral("sól");
                                    g.GetSq(2, 5)->GetMakeClue(true)->Solution = QStringLiteral("tapá");
                                },
                                QStringLiteral("ASOÑÉ")};
const KindModel kBarredModel{{"CASAS", "OSOLO", "SALAS", "AREAS"},
                             [](TGrid& g) {
                                 g.GetSq(3, 1)->SetLeftBar(true);
                                 g.GetSq(2, 3)->SetTopBar(true);
                                 for (int i = 0; i < g.xmaxymax(); ++i)
                                     g.UpdateAttribs(g.Square(i)->Pos());
                                 ClueEveryWord(g);
                                 g.GetSq(1, 2)->GetMakeClue(true)->Solution = QStringLiteral("ósolo");
                             },
                             QStringLiteral("SALÑ")};
const KindModel kArrowModel{{"**S*", "SOLA", "ALAS", "*RAS"},
                            [](TGrid& g) {
                                g.SetDefClueBlock(true);
                                const std::pair<QPoint, const char*> texts[]
                                    = {{{1, 1}, "Pista"}, {{2, 1}, "Astro"}, {{4, 1}, "Pista"}, {{1, 4}, "Rana"}};
                                for (const auto& [p, text] : texts) {
                                    auto* q = static_cast<TClueSquare*>(g.GetSq(p.x(), p.y()));
                                    q->SetClueLines({QString::fromUtf8(text)});
                                    q->SetDirecs(DirSet{p.y() == 1 ? TDirecClue::DClue : TDirecClue::RClue});
                                }
                                g.UpdateNumbers();
                            },
                            QStringLiteral("SOLÑ"),
                            false};
const KindModel kCodedModel{{"CASA#", "A#OSO", "SOL.R"},
                            [](TGrid& g) {
                                g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
                                g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
                                g.GenerateWorkoutSolution();
                                g.UpdateNumbers();
                            },
                            QStringLiteral("ASÑÉ")};
const KindModel kWordSearchModel{
    {"PERRO", "GATOX", "SOLXX"},
    [](TGrid& g) {
        g.SetWordSearch();
        g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        for (const auto& [word, from, to] : std::vector<std::tuple<QString, QPoint, QPoint>>{
                 {QStringLiteral("perro"), {1, 1}, {5, 1}}, {QStringLiteral("gato"), {1, 2}, {4, 2}}}) {
            auto k = std::make_unique<TKeyWord>();
            k->KWord = word;
            k->StartP = from;
            k->EndP = to;
            k->GridString = g.KeyWordString(*k, true);
            g.KeyWords.push_back(std::move(k));
        }
    },
    QStringLiteral("PRXÑ")};
const KindModel kSudokuModel{{"1234", "3412", "2143", "4321"},
                             [](TGrid& g) {
                                 g.MakeSudokuGrid(2, 2);
                                 g.SetSudoku();
                                 g.Kind().AlphabetW = QStringLiteral("1234");
                             },
                             QStringLiteral("1234")};
const KindModel kShapeModel{{"~SOL~", "MARES", "~ASA~"}, ClueEveryWord, QStringLiteral("SAÑ")};

// A command of the generated sequence: what, where, and a letter or text.
enum class Op { Type, Delete, Backspace, Block, ClueSquare, Undo, Redo, Bar, Count };
struct Command {
    Op op;
    QPoint at;
    bool across;
    int pick;
};

Command Decode(const std::array<uint8_t, 4>& raw, const TGrid& g)
{
    return {Op(raw[0] % int(Op::Count)), QPoint(1 + raw[1] % g.xmax(), 1 + raw[2] % g.ymax()), (raw[3] & 1) != 0,
            raw[3] >> 1};
}

QString Describe(const Command& c)
{
    static const char* names[] = {"type", "delete", "backspace", "block", "clue square", "undo", "redo", "bar"};
    return QStringLiteral("%1 at %2,%3%4 #%5")
        .arg(QLatin1String(names[int(c.op)]))
        .arg(c.at.x())
        .arg(c.at.y())
        .arg(QChar(c.across ? u'A' : u'D'))
        .arg(c.pick);
}

// The clue-square editor answered with a text of the list.
class ClueSquareAnswers : public FakeDialogs {
public:
    std::optional<TClueSquareEdit> ClueSquareEditor(TGrid&, const TClueSquare& sq) override
    {
        TClueSquareEdit e;
        e.Lines = {text};
        e.MaxLines = sq.MaxLines();
        e.HalfLines = sq.HalfLines();
        e.Direcs = sq.Direcs();
        e.DiagDirecs = sq.DiagDirecs();
        return e;
    }
    QString text;
};

void Apply(EditGrid& e, ClueSquareAnswers& answers, const KindModel& kind, const Command& c)
{
    TGrid& g = *e;
    g.SetCursorPos(c.at);
    g.SetCurDirec(c.across);
    g.ClearSelection();
    switch (c.op) {
    case Op::Type:
        // A letter comes after a key down of its own, which ends what an
        // Alt key before it began.
        e.Key(VK_SHIFT);
        e.Type(kind.letters.mid(c.pick % kind.letters.size(), 1));
        break;
    case Op::Delete: e.Key(VK_DELETE); break;
    case Op::Backspace: e.Key(VK_BACK); break;
    case Op::Block: e.Key(VK_SPACE); break;
    case Op::Bar: {
        if (!kind.bars)
            break;
        // Alt and an arrow: a bar on that side of the square.
        static const TKeyCode sides[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
        e.Key(sides[c.pick % 4], Alt());
        break;
    }
    case Op::ClueSquare: {
        if (!g.CurSq()->IsClueSquare())
            break;
        static const char* texts[] = {"Pista", "", "Río", "Ave / Sol"};
        answers.text = QString::fromUtf8(texts[c.pick % 4]);
        g.EditClue();
        break;
    }
    default: break;
    }
    g.HistList()->SetEndOp(true);
}

// Undo of one command: as often as the program needs (the first press after
// a closed operation may only show where it was).
void UndoOne(TGrid& g)
{
    const int pos = g.HistList()->HistPos();
    for (int i = 0; i < 3 && g.HistList()->HistPos() == pos && pos >= 0; ++i)
        g.Undo();
}

// The file with the cursor where every file of the model has it: undo
// shows where it worked, which the file would otherwise remember.
QByteArray ModelFile(TGrid& g)
{
    const QPoint cursor = g.CursorPos();
    const bool across = g.CurDirec();
    g.SetCursorPos({1, 1});
    g.SetCurDirec(true);
    const QByteArray bytes = FileBytes(g);
    g.SetCursorPos(cursor);
    g.SetCurDirec(across);
    return bytes;
}

void RunUndoModel(const KindModel& kind, const std::vector<std::array<uint8_t, 4>>& raw)
{
    EditGrid e(int(kind.pattern.size()), int(kind.pattern.front().size()), kind.pattern);
    ClueSquareAnswers answers;
    TGrid& g = *e;
    g.SetDialogs(&answers);
    g.SetSymmetry(TSymmetry::NoSym);
    kind.setup(g);
    g.HistList()->Clear();

    struct Step {
        Command command;
        QByteArray before, after;
    };
    std::vector<Step> done, undone;
    QByteArray file = ModelFile(g);
    QByteArray first = file;
    QStringList log;
    auto expect = [&](const QByteArray& now, const QByteArray& wanted, const QString& what) {
        if (now != wanted)
            RC_FAIL(
                (what + QStringLiteral(" after ") + log.join(QStringLiteral("; ")) + QStringLiteral(": ")).toStdString()
                + Differs(now, wanted));
    };
    for (const auto& r : raw) {
        const Command c = Decode(r, g);
        log << Describe(c);
        if (c.op == Op::Undo) {
            UndoOne(g);
            const QByteArray now = ModelFile(g);
            if (done.empty()) {
                expect(now, file, QStringLiteral("an undo with nothing to undo changed the puzzle"));
                continue;
            }
            expect(now, done.back().before, QStringLiteral("undo did not give back the file before its command"));
            undone.push_back(done.back());
            done.pop_back();
            file = now;
        } else if (c.op == Op::Redo) {
            if (undone.empty())
                continue;
            const Step s = undone.back();
            undone.pop_back();
            Apply(e, answers, kind, s.command);
            file = ModelFile(g);
            expect(file, s.after, QStringLiteral("the command given again did not give its file again"));
            done.push_back(s);
        } else {
            const int pos = g.HistList()->HistPos();
            Apply(e, answers, kind, c);
            const QByteArray now = ModelFile(g);
            if (g.HistList()->HistPos() > pos) {
                done.push_back({c, file, now});
                undone.clear();
            } else if (g.HistList()->HistPos() < pos) {
                // A command that cannot be undone leaves nothing older.
                done.clear();
                undone.clear();
                first = now;
            } else {
                expect(now, file, QStringLiteral("a command changed the puzzle without an undo step"));
            }
            file = now;
        }
    }
    // Everything undone gives the file before the sequence; everything given
    // again, the file after it (when no undo ended it).
    const std::optional<QByteArray> last = undone.empty() ? std::optional<QByteArray>(file) : std::nullopt;
    while (!done.empty()) {
        UndoOne(g);
        log << QStringLiteral("undo");
        expect(ModelFile(g), done.back().before, QStringLiteral("undoing everything"));
        undone.push_back(done.back());
        done.pop_back();
    }
    expect(ModelFile(g), first, QStringLiteral("everything undone"));
    while (!undone.empty()) {
        const Step s = undone.back();
        undone.pop_back();
        log << QStringLiteral("again ") + Describe(s.command);
        Apply(e, answers, kind, s.command);
        expect(ModelFile(g), s.after, QStringLiteral("giving everything again"));
    }
    if (last)
        expect(ModelFile(g), *last, QStringLiteral("everything given again"));
}

using Raw = std::vector<std::array<uint8_t, 4>>;

// Sequences the properties found, kept as they shrank.
TEST(UndoModel, FoundSequences)
{
    const std::pair<const KindModel*, Raw> found[] = {
        // Letters outside a coded puzzle's code typed in two places, then
        // typed over: the undo gave the code back with other numbers.
        {&kCodedModel, {{0, 0, 17, 6}, {0, 29, 4, 52}, {0, 0, 83, 0}, {0, 109, 34, 0}}},
        // A block that ends two clued words, another that starts none, and
        // an undo: the clues stood at other words afterwards.
        {&kCrosswordModel, {{3, 2, 3, 0}, {3, 0, 2, 0}, {5, 0, 0, 0}}},
        // A letter typed over, a block splitting a barred word, an undo.
        {&kBarredModel, {{0, 1, 3, 0}, {3, 1, 0, 0}, {5, 0, 0, 0}}},
        // Letters and blocks over two barred words, all undone.
        {&kBarredModel, {{0, 26, 0, 0}, {66, 57, 63, 0}, {52, 26, 0, 0}, {0, 13, 55, 0}}},
        // Letters typed into a void and beside it, undone one by one: the
        // words the void's letter joined kept other words' clues.
        {&kShapeModel, {{0, 0, 2, 0}, {0, 3, 1, 0}, {0, 3, 0, 2}, {5, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}}},
        // A clue square's text deleted, the square made a block, both undone.
        {&kArrowModel, {{1, 3, 0, 0}, {3, 3, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}}},
    };
    for (const auto& [kind, raw] : found)
        CheckProperty([kind, raw] { RunUndoModel(*kind, raw); }, 1);
}

QLX_PROP(UndoModel, Crossword, 150, (const Raw& raw))
{
    RunUndoModel(kCrosswordModel, raw);
}
QLX_PROP(UndoModel, Barred, 150, (const Raw& raw))
{
    RunUndoModel(kBarredModel, raw);
}
QLX_PROP(UndoModel, ArrowWords, 150, (const Raw& raw))
{
    RunUndoModel(kArrowModel, raw);
}
QLX_PROP(UndoModel, Coded, 150, (const Raw& raw))
{
    RunUndoModel(kCodedModel, raw);
}
QLX_PROP(UndoModel, WordSearch, 150, (const Raw& raw))
{
    RunUndoModel(kWordSearchModel, raw);
}
QLX_PROP(UndoModel, Sudoku, 150, (const Raw& raw))
{
    RunUndoModel(kSudokuModel, raw);
}
QLX_PROP(UndoModel, Shape, 150, (const Raw& raw))
{
    RunUndoModel(kShapeModel, raw);
}

} // namespace
