/*
 * Carries out the work of four dialogs directly on a grid: replacing letters, copying a puzzle
 * into a grid of another size, setting alternate blocks and editing the letter code. Letter
 * replacement first secures the answers in the clues, then changes squares, then answers and
 * keywords. Resizing picks a rectangle, checks whether squares must be added, and maps old
 * positions to new ones by one fixed offset. The code functions turn "number=letter" lines into
 * rows, check them and write them back. Grid coordinates start at 1, and operations the undo list
 * cannot reverse empty it.
 */
#include "grid/DialogRules.h"

#include "base/Exceptions.h"
#include "base/WordFormats.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Keywords.h"

#include <QLocale>
#include <QSet>

namespace qlx {

namespace {

bool IsVoidSquare(const TSquare* sq)
{
    return sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid;
}

bool SameLetter(QChar a, QChar b)
{
    // Both directions are tried because some letters meet in one only: the long s and s agree as
    // capitals but not as small letters. One character is compared with one, so a match has the
    // length of Old.
    return a == b || a.toUpper() == b.toUpper() || a.toLower() == b.toLower();
}

// New in the case of the text it replaces: all capitals after a capital
// not followed by a small letter, a capital then small letters after a
// capital followed by one (a word's first letter), small letters after a
// small letter.
QString InCaseOf(const QString& New, QChar first, std::optional<QChar> next)
{
    // With "ch" as New, a K before a small letter gives "Ch", a K before a capital or at the end
    // gives "CH", and a small k gives "ch".
    const QLocale locale;
    if (first.isLower())
        return locale.toLower(New);
    if (next && next->isLower())
        return locale.toUpper(New.left(1)) + locale.toLower(New.mid(1));
    return locale.toUpper(New);
}

// Slots whose clue carries the answer: a slot starts at the square and its
// clue does not continue a linked answer.
template <class F> void EachAnswerSlot(TGrid& g, F&& f)
{
    for (int y = 1; y <= g.ymax(); ++y) {
        for (int x = 1; x <= g.xmax(); ++x) {
            TSquare* sq = g.GetSq(x, y);
            if (!sq->IsLet())
                continue;
            for (bool across : {true, false}) {
                if (sq->HasWordSlotStart(across))
                    f(sq, across);
            }
        }
    }
}

bool Complete(const QString& gridString)
{
    return !gridString.isEmpty() && !gridString.contains(QChar(BlankLetter));
}

// The clue of a complete slot, made when missing, with its answer stored.
TClue* AnswerClue(TGrid& g, TSquare* sq, bool across, const QString& gridString)
{
    TClue* clue = sq->GetMakeClue(across);
    if (!clue)
        return nullptr;
    // An answer already stored is kept and its format left alone; the grid spelling below is
    // overwritten on every call.
    if (clue->Solution.isEmpty()) {
        clue->Solution = g.GetSolutionWord(sq->Pos(), across, false, false);
        clue->Format = GetWordFormat(clue->Solution);
    }
    clue->GridString = gridString;
    return clue;
}

} // namespace

QString ReplaceInAnswer(const QString& W, const QString& Old, const QString& New)
{
    if (Old.isEmpty())
        return W;
    QString out = W;
    // Replacing "k" by "ch" in "Kaka": position 0 gives "Chaka" and p moves to 2, position 3 gives
    // "Chacha" and p moves to 5, where the last letter does not match and the loop ends.
    qsizetype p = 0;
    while (p + Old.size() <= out.size()) {
        bool match = true;
        for (qsizetype j = 0; j < Old.size() && match; ++j)
            match = SameLetter(out[p + j], Old[j]);
        if (!match) {
            ++p;
            continue;
        }
        // The letter after the whole match decides the case, not the second letter of the match:
        // "Ll" in "Llama" is judged by its L and the following a.
        const std::optional<QChar> next
            = p + Old.size() < out.size() ? std::optional<QChar>(out[p + Old.size()]) : std::nullopt;
        const QString r = InCaseOf(New, out[p], next);
        out = out.left(p) + r + out.mid(p + Old.size());
        // Stepping over the inserted text keeps a replacement that contains Old, such as "a" by
        // "aa", from looping. The size is taken from r because a change of case can lengthen it.
        p += r.size();
    }
    return out;
}

bool ReplaceLetters(TGrid& g, const QString& Old, const QString& New, bool changeGrid, bool changeSol)
{
    g.FixupSolutionWords(false, true);
    // Squares need their own forms of the two texts: an empty New writes the blank letter, and a
    // single space as Old matches squares without text. The answers below use Old and New as
    // given.
    const QString G = New.isEmpty() ? QString(QChar(BlankLetter)) : New;
    const QString M = (Old.isEmpty() || Old == QLatin1String(" ")) ? QString() : Old;
    bool replaced = false;

    // Answers the grid spells are kept in their clues first.
    EachAnswerSlot(g, [&g](TSquare* sq, bool across) {
        // This pass has to come before the squares change, so that a missing answer is filled in
        // while the grid still holds the old letters.
        const QString gs = g.GetGridString(sq->Pos(), across);
        if (!Complete(gs))
            return;
        if (TClue* clue = AnswerClue(g, sq, across, gs))
            clue->Tags.clear();
    });

    if (changeGrid) {
        bool inGrid = false;
        for (int y = 1; y <= g.ymax(); ++y) {
            for (int x = 1; x <= g.xmax(); ++x) {
                TSquare* sq = g.GetSq(x, y);
                // The square's whole text must equal M, case included, unlike the answers, where
                // case is ignored and parts of a word match.
                if (sq->IsLet() && sq->LetterText() == M) {
                    sq->SetLetterText(G);
                    inGrid = true;
                }
            }
        }
        // The letters change with their answers, which no undo gives back:
        // an undo of an older step would mix the two grids.
        if (inGrid && g.HistList())
            g.HistList()->Clear();
        replaced = replaced || inGrid;
        EachAnswerSlot(g, [&g](TSquare* sq, bool across) {
            const QString gs = g.GetGridString(sq->Pos(), across);
            // A slot that now has an empty square keeps the spelling stored by the first pass.
            if (TClue* clue = sq->Clue(across); clue && Complete(gs))
                clue->GridString = gs;
        });
    }

    if (changeSol && !Old.isEmpty()) {
        EachAnswerSlot(g, [&](TSquare* sq, bool across) {
            TClue* clue = sq->Clue(across);
            const QString gs = g.GetGridString(sq->Pos(), across);
            if (!clue && !Complete(gs))
                return;
            // The clue is only dereferenced when the slot is incomplete, and a missing clue on an
            // incomplete slot has already returned above.
            if (!clue || clue->Solution.isEmpty())
                clue = AnswerClue(g, sq, across, Complete(gs) ? gs : clue->GridString);
            if (!clue)
                return;
            const QString now = ReplaceInAnswer(clue->Solution, Old, New);
            if (now != clue->Solution) {
                clue->Solution = now;
                replaced = true;
            }
        });
        for (auto& k : g.KeyWords) {
            // A keyword without stored text is filled in first, so that there is something to
            // replace in.
            if (k->KWord.isEmpty())
                k->KWord = g.KeyWordString(*k, false);
            const QString now = ReplaceInAnswer(k->KWord, Old, New);
            if (now != k->KWord) {
                k->KWord = now;
                replaced = true;
            }
        }
    }

    if (replaced) {
        g.GetNewNumbers();
        if (g.View())
            g.View()->RedrawAll();
        g.SetHasChanged(true);
    }
    return replaced;
}

// ---------------------------------------------------------------- new size

QRect ResizeContentRect(const TGrid& g)
{
    const int w = g.xmax(), h = g.ymax();
    auto counts = [&g](int x, int y) {
        const TSquare* sq = g.GetSq(x, y);
        return g.Input().SomeSel ? sq->Selected() : !IsVoidSquare(sq);
    };
    auto rowCounts = [&](int y) {
        for (int x = 1; x <= w; ++x)
            if (counts(x, y))
                return true;
        return false;
    };
    auto colCounts = [&](int x) {
        for (int y = 1; y <= h; ++y)
            if (counts(x, y))
                return true;
        return false;
    };
    // Each edge starts at the far side, so its scan can stop one short of it: if rows 1 to h - 1
    // hold nothing, top is already h. When nothing counts, left stays at w and top at h, which
    // selects the whole grid below.
    int top = h, bottom = 1, left = w, right = 1;
    for (int y = 1; y <= h - 1; ++y)
        if (rowCounts(y)) {
            top = y;
            break;
        }
    for (int y = h; y >= 2; --y)
        if (rowCounts(y)) {
            bottom = y;
            break;
        }
    for (int x = w; x >= 2; --x)
        if (colCounts(x)) {
            right = x;
            break;
        }
    for (int x = 1; x <= w - 1; ++x)
        if (colCounts(x)) {
            left = x;
            break;
        }
    if (left == w && top == h)
        return QRect(1, 1, w, h);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

QRect ResizeKeptRect(const TGrid& g, const TResizeRequest& r)
{
    // Both corners are inclusive. With FromL 3, NewL 2 and NewW 10, old columns 3 to 11 are kept,
    // nine of them, and land in new columns 2 to 10. The intersection then cuts off what lies
    // beyond the old grid.
    const QRect kept(QPoint(r.FromL, r.FromT), QPoint(r.FromL + r.NewW - r.NewL, r.FromT + r.NewH - r.NewT));
    return kept & QRect(1, 1, g.xmax(), g.ymax());
}

bool ResizeNeedsNewSquares(const TGrid& g, const TResizeRequest& r)
{
    // An old width of 8 with FromL 3 supplies 6 columns, so a new width of 7 needs more. A start
    // above 1 leaves a margin at the left or top that has no source either.
    return g.xmax() - r.FromL + 1 < r.NewW || g.ymax() - r.FromT + 1 < r.NewH || r.NewL > 1 || r.NewT > 1;
}

void CopyIntoResized(TGrid& ng, const TGrid& old, const TResizeRequest& r)
{
    ng.FileState().OrigTemplate = old.FileState().OrigTemplate;
    ng.DeleteAllClues(false);
    for (int y = 1; y <= ng.ymax(); ++y)
        for (int x = 1; x <= ng.xmax(); ++x)
            if (ng.GetSq(x, y)->IsClueSquare())
                ng.MakePlainSquare(ng.GetSq(x, y));
    // The copy may carry the old voids where the new grid wants letters.
    ng.DeleteSet({TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters, TRemoveType::RemVoids});
    // The voids are laid first, and each copied square that is not a void is brought back below;
    // squares without a source stay as they are here.
    if (r.Voids)
        ng.RemoveBlanks(true);

    const int dx = r.NewL - r.FromL, dy = r.NewT - r.FromT;
    ng.KeyWords.clear();
    for (const auto& k : old.KeyWords) {
        std::unique_ptr<TKeyWord> copy = k->Copy();
        copy->Offset(dx, dy);
        // The offset may push a keyword over an edge: with FromL 3 and NewL 1 it moves two columns
        // left. One that no longer fits is dropped whole.
        if (copy->FitsInGrid(QSize(ng.xmax(), ng.ymax())))
            ng.KeyWords.push_back(std::move(copy));
    }

    auto source = [&](int c, int rr) -> const TSquare* {
        // The inverse of the offset above: new column 2 with FromL 3 and NewL 2 reads old column
        // 3. Null means the square has no source and stays as prepared.
        const int sx = c + r.FromL - r.NewL, sy = rr + r.FromT - r.NewT;
        if (c < r.NewL || rr < r.NewT || sx < 1 || sy < 1 || sx > old.xmax() || sy > old.ymax())
            return nullptr;
        return old.GetSq(sx, sy);
    };
    for (int y = 1; y <= ng.ymax(); ++y) {
        for (int x = 1; x <= ng.xmax(); ++x) {
            const TSquare* src = source(x, y);
            if (!src)
                continue;
            TSquare* sq = ng.GetSq(x, y);
            // The clue square must exist before anything is copied into it, and sq is pointed at
            // it so that the following steps act on it.
            if (src->IsClueSquare()) {
                TClueSquare* cs = ng.MakeClueSquare(sq);
                cs->SetSame(*static_cast<const TClueSquare*>(src));
                sq = cs;
            }
            sq->SetEqual(*src);
            if (!IsVoidSquare(sq))
                ng.UnRemoveSquare(sq);
            ng.UpdateAttribs(QPoint(x, y));
            if (src->LeftBar() && !sq->LeftBar())
                ng.ChangeLeftBar(false, sq, nullptr);
            if (src->TopBar() && !sq->TopBar())
                ng.ChangeTopBar(false, sq, nullptr);
        }
    }
    // Repeated now that the whole grid stands, since the calls in the loop above ran while squares
    // further right and down were not yet copied.
    for (int y = 1; y <= ng.ymax(); ++y)
        for (int x = 1; x <= ng.xmax(); ++x)
            ng.UpdateAttribs(QPoint(x, y));

    // Clues follow their words when the word is still the same.
    for (int y = r.NewT; y <= ng.ymax(); ++y) {
        for (int x = r.NewL; x <= ng.xmax(); ++x) {
            const TSquare* src = source(x, y);
            TSquare* sq = ng.GetSq(x, y);
            if (!src)
                continue;
            for (bool across : {true, false}) {
                if (!sq->HasStart(across) || !src->HasStart(across))
                    continue;
                const TClue* oc = src->Clue(across);
                // Clues with links are left behind; the copy below does not take over Links.
                if (!oc || oc->Links)
                    continue;
                // A word of 7 letters cut to 5 by the new edge reads differently, so its clue is
                // not copied.
                if (old.GetWordFromW(src->Pos(), across, false) != ng.GetWordFromW(sq->Pos(), across, false))
                    continue;
                auto clue = std::make_unique<TClue>();
                clue->TextClue = oc->TextClue;
                clue->RTFClue = oc->RTFClue;
                clue->Format = oc->Format;
                clue->PlainText = oc->PlainText;
                clue->Solution = oc->Solution;
                clue->GridString = oc->GridString;
                clue->IsTheme = oc->IsTheme;
                clue->Tags = oc->Tags;
                sq->SetClue(across, std::move(clue));
            }
        }
    }
    // Renumbering in full also recounts the blocks and words that the status
    // bar shows: the count taken while the copy was still empty was wrong.
    ng.UpdateNumbers();
    // The clearing and copying above made the puzzle as it now stands: an
    // undo that took them back would blank the copy, so its history starts
    // here, empty.
    if (THistList* h = ng.HistList())
        h->Clear();
}

// ---------------------------------------------------------------- alternate blocks

int FillAlternateBlocks(TGrid& g, int type)
{
    // Types 1 and 3 start in column 2, types 2 and 3 in row 2. On a 5 by 5 grid type 3 visits (2,
    // 2), (4, 2), (2, 4) and (4, 4).
    const int x0 = type == 1 || type == 3 ? 2 : 1;
    const int y0 = type >= 2 ? 2 : 1;
    int made = 0;
    // Set once before the loop rather than per square, so the blocks form one undo step. The grid
    // must have a history list here.
    g.HistList()->SetEndOp(true);
    for (int y = y0; y <= g.ymax(); y += 2) {
        for (int x = x0; x <= g.xmax(); x += 2) {
            TSquare* sq = g.GetSq(x, y);
            if (sq->IsLet()) {
                g.PutChar(QStringLiteral(" "), sq);
                // The square is fetched again and counted only if it really became a block.
                made += g.GetSq(x, y)->IsBlock() ? 1 : 0;
                g.SquareRedraw(QPoint(x, y));
            }
        }
    }
    return made;
}

// ---------------------------------------------------------------- custom code

TCodeRows CodeRowsOf(const QStringList& nameValues)
{
    TCodeRows rows;
    for (const QString& line : nameValues) {
        // Only the first equals sign splits, so a value may contain one. A line without any
        // becomes a name with an empty value, which CodeRowLines writes back with a trailing
        // equals sign.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        rows.push_back(eq < 0 ? TCodeRow{line, QString()} : TCodeRow{line.left(eq), line.mid(eq + 1)});
    }
    return rows;
}

QStringList CodeRowLines(const TCodeRows& rows)
{
    QStringList l;
    for (const TCodeRow& r : rows)
        l << r.Name + QLatin1Char('=') + r.Value;
    return l;
}

void AddAlphabetRows(TCodeRows& rows, const QString& alphabet)
{
    QString s = alphabet.trimmed();
    for (const TCodeRow& r : rows) {
        // Each row strikes one occurrence of its letter from the alphabet, and what remains gets
        // new rows. Alphabet "ABC" with the single row 1=B adds 2=A and 3=C.
        const QString v = r.Value.trimmed();
        if (v.isEmpty())
            continue;
        const qsizetype at = s.indexOf(v);
        if (at >= 0)
            s.remove(at, 1);
    }
    for (QChar c : s)
        rows.push_back(TCodeRow{QString::number(rows.size() + 1), QString(c)});
}

QString InverseMapHtml(const TCodeRows& rows, const QString& alphabet)
{
    const QString alpha = alphabet.trimmed();
    QString out;
    for (QChar c : alpha) {
        // Alphabet "AB" with rows 1=A and 2=Ñ gives "A:1, B:, Ñ:2" with the B in red. When several
        // rows hold a letter, the name of the first is shown.
        int holders = 0;
        QString first;
        for (const TCodeRow& r : rows) {
            if (r.Value.trimmed() == QString(c)) {
                if (holders++ == 0)
                    first = r.Name;
            }
        }
        // The code's letters and numbers come from the puzzle: text, never markup.
        if (holders == 1)
            out += QString(c).toHtmlEscaped() + QLatin1Char(':');
        else
            out += QStringLiteral("<font color=\"#FF0000\">") + QString(c).toHtmlEscaped() + QStringLiteral("</font>:");
        out += first.toHtmlEscaped() + QStringLiteral(", ");
    }
    for (const TCodeRow& r : rows) {
        const QString v = r.Value.trimmed();
        if (!v.isEmpty() && !alpha.contains(v))
            out += r.Value.toHtmlEscaped() + QLatin1Char(':') + r.Name.toHtmlEscaped() + QStringLiteral(", ");
    }
    if (out.endsWith(QStringLiteral(", ")))
        out.chop(2);
    return out;
}

std::optional<QString> CheckCodeRows(const TCodeRows& rows)
{
    QSet<QString> names, values;
    for (const TCodeRow& r : rows) {
        // Rows without a name are passed over, even if they have a value. Names and values are
        // compared trimmed, and the first faulty row from the top decides the message.
        const QString name = r.Name.trimmed();
        if (name.isEmpty())
            continue;
        if (names.contains(name))
            return QStringLiteral("Valor de código duplicado: %1").arg(name);
        names.insert(name);
        const QString value = r.Value.trimmed();
        if (value.isEmpty())
            return QStringLiteral("Sin valor para la letra de código: %1").arg(name);
        if (values.contains(value))
            return QStringLiteral("Letra de código duplicada: %1").arg(value);
        values.insert(value);
    }
    return std::nullopt;
}

void ApplyCode(TGrid& g, const TCodeRows& rows, const QString& alphabet)
{
    // The check comes before the first assignment, so a fault leaves the grid untouched.
    if (const std::optional<QString> fault = CheckCodeRows(rows))
        throw SimpleMessageException(*fault);
    g.Kind().AlphabetW = alphabet.trimmed();
    // Rows equal to the stored lines end here, which spares the undo list and the renumbering.
    if (CodeRowLines(rows) == g.Kind().WorkoutSolution)
        return;
    QStringList lines;
    // Unnamed rows, which the check lets through, are not stored, and names and values are stored
    // trimmed.
    for (const TCodeRow& r : rows) {
        if (!r.Name.trimmed().isEmpty())
            lines << r.Name.trimmed() + QLatin1Char('=') + r.Value.trimmed();
    }
    g.Kind().WorkoutSolution = lines;
    g.Kind().SeqCode = false;
    // The undo list holds squares, not the code: no undo gives the old one back.
    g.HistList()->Clear();
    g.UpdateNumbers();
    g.SetHasChanged(true);
}

} // namespace qlx
