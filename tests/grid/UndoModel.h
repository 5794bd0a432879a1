#pragma once
// The model of undo a property checks per puzzle kind: generated sequences
// of the commands a setter gives, with undo and redo between them. After
// each undo the saved file is the file before its command; after
// everything undone, the file before the sequence; after everything given
// again, the file after it. The grid's own tests give the commands of the
// keys and the clue-square editor; the puzzle window's give its menus and
// fills through the same sequences.

#include "EditFakes.h"
#include "Property.h"
#include "SavedFile.h"

#include "base/KeyCodes.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Keywords.h"

#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

namespace qlx::test {

// A puzzle kind as the property edits it: its squares, what the kind holds
// beside them, and the letters a setter types (some outside its alphabet).
struct KindModel {
    std::vector<QString> pattern;
    std::function<void(TGrid&)> setup;
    QString letters;
    // Bars (Alt and an arrow) among the commands.
    bool bars = true;
};

// Every word clued, as a setter leaves a puzzle: a clue whose letters
// change waits for them, and no other word takes it meanwhile.
inline void ClueEveryWord(TGrid& g)
{
    g.UpdateNumbers();
    int n = 0;
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across))
                g.Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista %1").arg(++n);
}

inline const KindModel kCrosswordModel{{"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"},
                                       [](TGrid& g) {
                                           ClueEveryWord(g);
                                           g.GetSq(1, 3)->GetMakeClue(true)->Solution = QStringLiteral("sól");
                                           g.GetSq(2, 5)->GetMakeClue(true)->Solution = QStringLiteral("tapá");
                                       },
                                       QStringLiteral("ASOÑÉ")};
inline const KindModel kBarredModel{{"CASAS", "OSOLO", "SALAS", "AREAS"},
                                    [](TGrid& g) {
                                        g.GetSq(3, 1)->SetLeftBar(true);
                                        g.GetSq(2, 3)->SetTopBar(true);
                                        for (int i = 0; i < g.xmaxymax(); ++i)
                                            g.UpdateAttribs(g.Square(i)->Pos());
                                        ClueEveryWord(g);
                                        g.GetSq(1, 2)->GetMakeClue(true)->Solution = QStringLiteral("ósolo");
                                    },
                                    QStringLiteral("SALÑ")};
inline const KindModel kArrowModel{{"**S*", "SOLA", "ALAS", "*RAS"},
                                   [](TGrid& g) {
                                       g.SetDefClueBlock(true);
                                       const std::pair<QPoint, const char*> texts[] = {
                                           {{1, 1}, "Pista"}, {{2, 1}, "Astro"}, {{4, 1}, "Pista"}, {{1, 4}, "Rana"}};
                                       for (const auto& [p, text] : texts) {
                                           auto* q = static_cast<TClueSquare*>(g.GetSq(p.x(), p.y()));
                                           q->SetClueLines({QString::fromUtf8(text)});
                                           q->SetDirecs(DirSet{p.y() == 1 ? TDirecClue::DClue : TDirecClue::RClue});
                                       }
                                       g.UpdateNumbers();
                                   },
                                   QStringLiteral("SOLÑ")};
inline const KindModel kCodedModel{{"CASA#", "A#OSO", "SOL.R"},
                                   [](TGrid& g) {
                                       g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
                                       g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
                                       g.GenerateWorkoutSolution();
                                       g.UpdateNumbers();
                                   },
                                   QStringLiteral("ASÑÉ")};
inline const KindModel kWordSearchModel{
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
inline const KindModel kSudokuModel{{"1234", "3412", "2143", "4321"},
                                    [](TGrid& g) {
                                        g.MakeSudokuGrid(2, 2);
                                        g.SetSudoku();
                                        g.Kind().AlphabetW = QStringLiteral("1234");
                                    },
                                    QStringLiteral("1234")};
inline const KindModel kShapeModel{{"~SOL~", "MARES", "~ASA~"}, ClueEveryWord, QStringLiteral("SAÑ")};

// A command of the generated sequence: what, where, and a letter or text.
// The first eight are the keys and the clue-square editor every driver
// gives; the rest, the puzzle window's commands.
enum class Op {
    Type,
    Delete,
    Backspace,
    Block,
    ClueSquare,
    Undo,
    Redo,
    Bar,
    SymBlock, // the block key with a symmetry on
    Keyword, // a keyword dragged with the mouse in keyword mode
    BarsRoundClues,
    DeleteWord,
    ClearLetters, // every letter, or those of words not marked as theme
    Theme, // the word marked (or unmarked) as theme
    RemoveAll, // every block, or every bar
    Fill, // accepted at once, after browsing, or stopped
    // The puzzle window's own: an action of its menus or tool bar enabled
    // at that moment, and the roads outside them.
    Action,
    Insert, // AutoBúsqueda's "Insertar"
    Paste, // a word pasted with Ctrl+Shift+V
    CtrlClick, // a square Ctrl+clicked
    Review, // the review window, a row edited, closed
    Count
};
constexpr int kKeyOps = int(Op::Bar) + 1;

struct Command {
    Op op;
    QPoint at;
    bool across;
    int pick;
    // The command starts from squares the user selected (beside the cursor).
    bool select = false;
};

QString Describe(const Command& c);

// What gives the commands: the grid alone, or the puzzle window around it.
class UndoDriver {
public:
    virtual ~UndoDriver() = default;
    virtual TGrid& Grid() = 0;
    // How many of the commands it gives, from the first (at least the keys).
    virtual int Ops() const { return kKeyOps; }
    // A command of the window or the mouse, beyond the keys.
    virtual void Run(const Command&) { }
    // Whether the command just given only looks at the puzzle: when it
    // changed nothing, the selection, cursor and changed mark are as before.
    virtual bool OnlyLooked(const Command&) const { return false; }
    // What the command just given was, beyond its kind (an action's name).
    virtual QString Detail() const { return {}; }
    // A command begins.
    virtual void Begin() { }
    virtual void Undo() { Grid().Undo(); }
    void Key(TKeyCode key, TShiftState shift = {}) { Grid().KeyDown(key, shift); }
    void Type(const QString& text)
    {
        for (QChar c : text)
            Grid().GridKeyPress(c);
    }
};

// A keyword marked as the user marks one: the keyword tool on, a straight
// drag from the command's square along its direction, the tool off.
inline void DragKeyword(TGrid& g, const Command& c)
{
    if (!g.IsWordSearch())
        return;
    const QPoint step = c.across ? QPoint(1, 0) : QPoint(0, 1);
    const QPoint to = c.at + step * (1 + c.pick % 3);
    if (to.x() > g.xmax() || to.y() > g.ymax())
        return;
    const auto pixel = [&g](QPoint cell) {
        const int at = g.Layout().BorderWidth + g.Layout().LineWidth / 2 + g.Layout().CellSize / 2;
        return QPoint(at + (cell.x() - 1) * g.Layout().CellSize, at + (cell.y() - 1) * g.Layout().CellSize);
    };
    const bool mode = g.WordSearch().DrawCircleMode;
    g.WordSearch().DrawCircleMode = true;
    const QPoint a = pixel(c.at), b = pixel(to);
    g.MouseDown(TMouseButton::mbLeft, {}, a.x(), a.y());
    g.MouseMove({}, b.x(), b.y());
    g.MouseUp(TMouseButton::mbLeft, {}, b.x(), b.y());
    g.WordSearch().DrawCircleMode = mode;
}

inline Command Decode(const std::array<uint8_t, 4>& raw, UndoDriver& d)
{
    const TGrid& g = d.Grid();
    return {Op(raw[0] % d.Ops()), QPoint(1 + raw[1] % g.xmax(), 1 + raw[2] % g.ymax()), (raw[3] & 1) != 0, raw[3] >> 1,
            (raw[1] & 0x80) != 0};
}

inline QString Describe(const Command& c)
{
    static const char* names[]
        = {"type",          "delete",     "backspace",  "block",   "clue square",      "undo",
           "redo",          "bar",        "sym block",  "keyword", "bars round clues", "delete word",
           "clear letters", "theme",      "remove all", "fill",    "action",           "insert",
           "paste",         "ctrl+click", "review"};
    static_assert(std::size(names) == size_t(Op::Count));
    return QStringLiteral("%1 at %2,%3%4 #%5%6")
        .arg(QLatin1String(names[int(c.op)]))
        .arg(c.at.x())
        .arg(c.at.y())
        .arg(QChar(c.across ? u'A' : u'D'))
        .arg(c.pick)
        .arg(c.select ? QStringLiteral(" sel") : QString());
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

// The squares a user selects by dragging from one to the next on its right
// (the one alone at the grid's edge), the cursor left where it was.
inline void SelectBeside(TGrid& g, QPoint at)
{
    const QPoint to(std::min(at.x() + 1, g.xmax()), at.y());
    g.ClearSelection();
    g.Input().SelStart = at;
    g.Input().SomeSel = true;
    g.GetSq(at.x(), at.y())->SetSelected(true);
    g.UpdateSelectionRect(true, to, at);
}

// What the user sees of the puzzle beside its file.
struct Looks {
    TGridMarks marks;
    bool changed = false;
};

inline void Apply(UndoDriver& d, ClueSquareAnswers& answers, const KindModel& kind, const Command& c,
                  Looks* before = nullptr)
{
    TGrid& g = d.Grid();
    d.Begin();
    g.SetCursorPos(c.at);
    g.SetCurDirec(c.across);
    g.ClearSelection();
    // The user's own selection: the cursor's square and the next one.
    if (c.select)
        SelectBeside(g, c.at);
    if (before)
        *before = {g.Marks(), g.HasChanged()};
    switch (c.op) {
    case Op::Type:
        // A letter comes after a key down of its own, which ends what an
        // Alt key before it began.
        d.Key(VK_SHIFT);
        d.Type(kind.letters.mid(c.pick % kind.letters.size(), 1));
        break;
    case Op::Delete: d.Key(VK_DELETE); break;
    case Op::Backspace: d.Key(VK_BACK); break;
    case Op::Block: d.Key(VK_SPACE); break;
    case Op::SymBlock: {
        // The symmetry is a setting of the puzzle, not a command: it is
        // on only while the key acts.
        static const TSymmetry syms[] = {TSymmetry::NormSym, TSymmetry::LeftRSym, TSymmetry::TopBSym};
        const TSymmetry was = g.EditRules().Sym;
        g.SetSymmetry(syms[c.pick % 3]);
        d.Key(VK_SPACE);
        g.EditRules().Sym = was;
        break;
    }
    case Op::Bar: {
        if (!kind.bars)
            break;
        // Alt and an arrow: a bar on that side of the square.
        static const TKeyCode sides[] = {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN};
        d.Key(sides[c.pick % 4], Alt());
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
    case Op::Undo:
    case Op::Redo:
    case Op::Count: break;
    default: d.Run(c); break;
    }
    g.HistList()->SetEndOp(true);
}

// Undo of one command: as often as the program needs (the first press after
// a closed operation may only show where it was).
inline void UndoOne(UndoDriver& d)
{
    TGrid& g = d.Grid();
    const int pos = g.HistList()->HistPos();
    for (int i = 0; i < 3 && g.HistList()->HistPos() == pos && pos >= 0; ++i)
        d.Undo();
}

// The file with the cursor where every file of the model has it: undo
// shows where it worked, which the file would otherwise remember.
inline QByteArray ModelFile(TGrid& g)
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

inline void RunUndoModel(UndoDriver& d, const KindModel& kind, const std::vector<std::array<uint8_t, 4>>& raw)
{
    ClueSquareAnswers answers;
    TGrid& g = d.Grid();
    // The grid's own dialogs come back however the sequence ends: a window
    // outlives it.
    struct Dialogs {
        TGrid& g;
        IGridDialogs* was;
        ~Dialogs() { g.SetDialogs(was); }
    } restore{g, g.Dialogs()};
    g.SetDialogs(&answers);
    g.SetSymmetry(TSymmetry::NoSym);
    kind.setup(g);
    g.HistList()->Clear();
    // As saved: nothing to undo, nothing changed.
    g.SetHasChanged(false);

    struct Step {
        Command command;
        QByteArray before, after;
    };
    std::vector<Step> done, undone;
    QByteArray file = ModelFile(g);
    QByteArray first = file;
    // The file as saved, and whether undo still leads back to it (a command
    // that cannot be undone leaves it behind).
    const QByteArray saved = file;
    bool savedReachable = true;
    QStringList log;
    // The changed mark equals "the file differs from the one saved": never
    // off on a changed puzzle, and off again once every step is undone.
    auto expectMark = [&](const QByteArray& now, const QString& when) {
        if (!g.HasChanged() && now != saved)
            RC_FAIL((QStringLiteral("the puzzle differs from the saved file but is not marked ") + when
                     + QStringLiteral(" after ") + log.join(QStringLiteral("; ")))
                        .toStdString());
        if (g.HasChanged() && savedReachable && done.empty() && now == saved)
            RC_FAIL((QStringLiteral("the puzzle is back as saved but still marked ") + when + QStringLiteral(" after ")
                     + log.join(QStringLiteral("; ")))
                        .toStdString());
    };
    auto expect = [&](const QByteArray& now, const QByteArray& wanted, const QString& what) {
        if (now != wanted)
            RC_FAIL(
                (what + QStringLiteral(" after ") + log.join(QStringLiteral("; ")) + QStringLiteral(": ")).toStdString()
                + Differs(now, wanted));
    };
    for (const auto& r : raw) {
        const Command c = Decode(r, d);
        log << Describe(c);
        if (c.op == Op::Undo) {
            UndoOne(d);
            const QByteArray now = ModelFile(g);
            if (done.empty()) {
                expect(now, file, QStringLiteral("an undo with nothing to undo changed the puzzle"));
                continue;
            }
            expect(now, done.back().before, QStringLiteral("undo did not give back the file before its command"));
            undone.push_back(done.back());
            done.pop_back();
            file = now;
            expectMark(now, QStringLiteral("(undo)"));
        } else if (c.op == Op::Redo) {
            if (undone.empty())
                continue;
            const Step s = undone.back();
            undone.pop_back();
            Apply(d, answers, kind, s.command);
            file = ModelFile(g);
            expect(file, s.after, QStringLiteral("the command given again did not give its file again"));
            done.push_back(s);
            expectMark(file, QStringLiteral("(given again)"));
        } else {
            const int pos = g.HistList()->HistPos();
            const int clears = g.HistList()->ClearCount();
            Looks before;
            Apply(d, answers, kind, c, &before);
            if (!d.Detail().isEmpty())
                log.back() += QStringLiteral(" (%1)").arg(d.Detail());
            const Looks after{g.Marks(), g.HasChanged()};
            const QByteArray now = ModelFile(g);
            const bool wrote = g.HistList()->HistPos() != pos || now != file;
            // The changed mark: set by every change, by nothing else.
            if (now != file && !after.changed)
                RC_FAIL((QStringLiteral("a change left the puzzle unmarked after ") + log.join(QStringLiteral("; ")))
                            .toStdString());
            if (!wrote && after.changed != before.changed)
                RC_FAIL((QStringLiteral("a command that changed nothing set the changed mark after ")
                         + log.join(QStringLiteral("; ")))
                            .toStdString());
            if (!wrote && d.OnlyLooked(c)
                && (after.marks.Selected != before.marks.Selected || after.marks.Cursor != before.marks.Cursor
                    || after.marks.Across != before.marks.Across))
                RC_FAIL((QStringLiteral("a command that only looks moved the selection or cursor after ")
                         + log.join(QStringLiteral("; ")))
                            .toStdString());
            // Marking a keyword (or taking every one away, or a new code)
            // forgets the undo list: keywords are not squares, and an undo
            // past one would leave it over other letters.
            const bool forgot = g.HistList()->HistPos() < pos || g.HistList()->ClearCount() != clears;
            if (g.HistList()->HistPos() > pos) {
                done.push_back({c, file, now});
                undone.clear();
            } else if (forgot) {
                // A command that cannot be undone leaves nothing older.
                done.clear();
                undone.clear();
                first = now;
                savedReachable = savedReachable && now == saved && !g.HasChanged();
            } else {
                expect(now, file, QStringLiteral("a command changed the puzzle without an undo step"));
            }
            file = now;
            expectMark(now, QStringLiteral("(command)"));
        }
    }
    // Everything undone gives the file before the sequence; everything given
    // again, the file after it (when no undo ended it).
    const std::optional<QByteArray> last = undone.empty() ? std::optional<QByteArray>(file) : std::nullopt;
    while (!done.empty()) {
        UndoOne(d);
        log << QStringLiteral("undo");
        expect(ModelFile(g), done.back().before, QStringLiteral("undoing everything"));
        undone.push_back(done.back());
        done.pop_back();
    }
    expect(ModelFile(g), first, QStringLiteral("everything undone"));
    expectMark(ModelFile(g), QStringLiteral("(everything undone)"));
    while (!undone.empty()) {
        const Step s = undone.back();
        undone.pop_back();
        log << QStringLiteral("again ") + Describe(s.command);
        Apply(d, answers, kind, s.command);
        expect(ModelFile(g), s.after, QStringLiteral("giving everything again"));
        done.push_back(s);
        expectMark(ModelFile(g), QStringLiteral("(given again)"));
    }
    if (last)
        expect(ModelFile(g), *last, QStringLiteral("everything given again"));
}

using Raw = std::vector<std::array<uint8_t, 4>>;

} // namespace qlx::test
