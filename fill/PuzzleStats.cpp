// The statistics of one puzzle, computed in one pass over the squares.

#include "fill/PuzzleStats.h"

#include "base/Exceptions.h"

#include "grid/Clue.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "grid/Squares.h"
#include "gridio/PlainText.h"

#include <QMap>

#include <algorithm>
#include <memory>
#include <set>

namespace qlx {

namespace {

// The tile values of the letters A to Z.
constexpr std::array<uint8_t, 26> kScrabbleScores
    = {1, 3, 3, 2, 1, 4, 2, 4, 1, 8, 5, 1, 3, 1, 1, 3, 10, 1, 1, 1, 1, 4, 4, 8, 4, 10};

// Words compared without regard to case, for the repeats.
struct TStatCaseLess {
    // A set treats two words as equal when neither sorts before the other, so "Casa" and "CASA"
    // are one entry.
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

// The run lengths of letter squares through every square, one direction.
std::vector<int> StatRunLengths(const TGrid& g, bool across)
{
    const int w = g.xmax(), h = g.ymax();
    std::vector<int> len(size_t(w * h), 0);
    const int outer = across ? h : w, inner = across ? w : h;
    for (int o = 1; o <= outer; ++o) {
        int start = 1;
        // Gives the squares from start up to, but not including, end the length of their run. With
        // end equal to start nothing is written, so squares outside a run keep 0.
        auto close = [&](int end) {
            for (int i = start; i < end; ++i) {
                const int x = across ? i : o, y = across ? o : i;
                len[size_t((y - 1) * w + x - 1)] = end - start;
            }
        };
        for (int i = 1; i <= inner; ++i) {
            const int x = across ? i : o, y = across ? o : i;
            const TSquare* sq = g.GetSq(x, y);
            if (sq->WordEnd(across)) {
                close(i);
                // A square that ends a run but holds a letter belongs to the next run; otherwise
                // that run begins one square later. In a line of 5 where square 3 ends the word,
                // the lengths are 2, 2, 3, 3, 3 if it is a letter and 2, 2, 0, 2, 2 if not.
                start = sq->IsLet() ? i : i + 1;
            }
        }
        // The edge of the grid ends the last run, which no square inside the loop has closed.
        close(inner + 1);
    }
    return len;
}

// The comparison is exact, so texts that differ in case get separate rows. New rows go to the end,
// which keeps them in order of first appearance.
void AddCount(std::vector<TStatBarRow>& rows, const QString& text)
{
    for (TStatBarRow& r : rows)
        if (r.Text == text) {
            ++r.Count;
            return;
        }
    rows.push_back({text, 1});
}

QString TwoDecimals(double v)
{
    return QString::asprintf("%.2f", v);
}

} // namespace

bool TStatWordRow::HasBlank() const
{
    // Keyword rows store their blanks as "?", so that character counts as a blank only when
    // KeyIndex names a keyword; in a slot row it is ordinary text.
    return Letters.contains(QChar(BlankLetter)) || (KeyIndex >= 0 && Text.contains(QLatin1Char('?')));
}

// Breaks a line that grows past width just after its last space, tab or hyphen, and leaves that
// character at the end of the upper line. With width 5, "ab cd ef" becomes "ab cd " and "ef". A
// stretch without a break character stays whole, however long.
QString WrapStatText(const QString& text, int width)
{
    QString out;
    int lineStart = 0; // index in out of the current line's start
    int lastBreak = -1; // index in out just after a break character
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            out += c;
            lineStart = int(out.size());
            lastBreak = -1;
            continue;
        }
        out += c;
        if (c == QLatin1Char('\t') || c == QLatin1Char(' ') || c == QLatin1Char('-'))
            lastBreak = int(out.size());
        // The last condition makes a break character that itself passes the width wait for the
        // next character; otherwise a text ending there would gain an empty line.
        if (int(out.size()) - lineStart > width && lastBreak > lineStart && lastBreak < int(out.size())) {
            out.insert(lastBreak, QLatin1Char('\n'));
            lineStart = lastBreak + 1;
            // Nothing after the new line start can be a break character, since lastBreak was the
            // latest one.
            lastBreak = -1;
        }
    }
    return out;
}

// Walks the grid column by column to collect counts and one row per word, then derives the sorted
// lists, percentages and summary text from them. The calls that prepare the grid's slots and
// solution words stand before the walk, which asks the grid for both. shownWord may be empty; the
// words are then shown as the grid gives them.
TPuzzleStats GetStats(TGrid& g, TLetterSortOrder order, const TShownFillWord& shownWord)
{
    TPuzzleStats s;
    s.IsWordSearch = g.IsWordSearch();
    s.IsSudoku = g.IsSudoku();
    s.ClueLists = g.HasClueLists();
    s.ClueSquareClues = g.HasClueSquares() && !s.IsWordSearch && !s.IsSudoku;
    if (s.ClueSquareClues)
        g.GetWordSlotsForClueSquares();
    // The texts of the clue square whose arrow leads into the slot.
    auto clueSquareTexts = [&g](TSquare* start, bool across) {
        // When the lookup throws, the slot falls through to the empty text and the walk counts it
        // as unwritten.
        try {
            if (const TClueSquare* q = g.ClueSquareForSlot(start->SlotId(across)))
                return q->WrittenClues().join(QStringLiteral(" / "));
        } catch (const SimpleMessageException&) {
            // Two arrows into one word: the style check names it.
        }
        return QString();
    };
    // The lower bound of 1 and the upper bound of kStatMaxLen keep the later loop over
    // LengthCounts inside the array, whatever minimum the puzzle carries.
    s.MinWordLen = std::clamp(g.Fill().MinWdLen, 1, kStatMaxLen);
    g.FixupSolutionWords(false, true);

    std::set<QString, TStatCaseLess> seen;
    auto countLength = [&](int len) {
        if (len == 2)
            ++s.TwoLetter;
        // Added before the length is sorted into its class, so words beyond kStatMaxLen still
        // weigh in the mean length.
        s.TotalLength += len;
        if (len >= 1 && len <= kStatMaxLen)
            ++s.LengthCounts[size_t(len)];
        else if (len > kStatMaxLen)
            ++s.LongerCount;
    };
    auto countRepeat = [&](const QString& word) {
        // The insertion fails for a word already present, so a word that occurs three times adds
        // 2.
        if (!seen.insert(word).second)
            ++s.Repeats;
    };

    // Keywords of a word search.
    if (s.IsWordSearch) {
        for (size_t i = 0; i < g.KeyWords.size(); ++i) {
            TKeyWord& k = *g.KeyWords[i];
            QString text = g.KeyWordString(k, true);
            // Done before the text is copied into the row, so Text and Letters both carry "?", and
            // the test for complete words below looks for the same character.
            text.replace(QChar(BlankLetter), QLatin1Char('?'));
            TStatWordRow row;
            row.Text = text;
            row.Letters = text;
            row.Pos = k.StartP;
            // Ties the row to its place in g.KeyWords; SlotSquares uses it to find the keyword
            // again, so the row is good only while that list keeps its order.
            row.KeyIndex = int(i);
            row.Length = int(text.size());
            s.Words.push_back(row);
            countLength(row.Length);
            if (!text.contains(QLatin1Char('?')))
                countRepeat(text);
        }
    }

    // Both directions are worked out for the whole grid beforehand, because a square counts as
    // checked only if its runs across and down are both long enough.
    const std::vector<int> acRuns = StatRunLengths(g, true);
    const std::vector<int> dnRuns = StatRunLengths(g, false);
    std::vector<char16_t> singleLetters; // one per square of one letter, counted once sorted
    singleLetters.reserve(size_t(g.xmaxymax()));
    // One walk of a slot's squares gives both of its texts.
    std::vector<TSquare*> slotSquares(size_t(g.MaxDim()));
    QMap<QString, int> multiLetters;
    std::vector<TStatBarRow> tags;
    const int w = g.xmax();

    for (int x = 1; x <= g.xmax(); ++x) {
        for (int y = 1; y <= g.ymax(); ++y) {
            TSquare* sq = g.GetSq(x, y);
            const QPoint p(x, y);
            if (sq->IsLet()) {
                ++s.LetterSquares;
                const QString text = sq->LetterText();
                if (sq->IsBlank())
                    ++s.BlankLetters;
                else if (text.size() == 1 && text[0].unicode() != 0)
                    singleLetters.push_back(text[0].unicode());
                // A square with several letters counts once among the letter squares and appears
                // here by its whole text, but stays out of singleLetters and so has no part in the
                // letter frequencies or the pangram test.
                if (text.size() > 1)
                    ++multiLetters[text];
                if (!sq->IsBlank())
                    for (QChar c : text) {
                        // Here the letters of a square count one by one: "QU" adds 2 letters and
                        // 10 + 1 points. A letter outside A to Z, such as Ñ, adds neither points
                        // nor a letter, so it does not shift the average.
                        const char16_t u = c.toUpper().unicode();
                        if (u >= u'A' && u <= u'Z') {
                            ++s.ScrabbleLetters;
                            s.ScrabbleSum += kScrabbleScores[size_t(u - u'A')];
                        }
                    }
                if (sq->PuzVisible())
                    ++s.Given;
                if (s.IsWordSearch) {
                    const bool covered = std::any_of(g.KeyWords.begin(), g.KeyWords.end(),
                                                     [&](const auto& k) { return k->HasSquare(p); });
                    // A word search has no crossing slots, so a square is checked when at least
                    // one keyword covers it.
                    ++(covered ? s.Checked : s.Unchecked);
                } else {
                    const size_t i = size_t((y - 1) * w + x - 1);
                    // A run of one square makes no word, so both runs must reach 2 for the square
                    // to be checked. The index is the one StatRunLengths writes with.
                    ++(acRuns[i] < 2 || dnRuns[i] < 2 ? s.Unchecked : s.Checked);
                }
                // Looking only at the top and left edges visits each border between two squares
                // once. A bar on the grid's edge, or one with no letter square on its other side,
                // is left out.
                if (sq->TopBar() && y > 1 && g.GetSq(x, y - 1)->IsLet())
                    ++s.Bars;
                if (sq->LeftBar() && x > 1 && g.GetSq(x - 1, y)->IsLet())
                    ++s.Bars;
            } else if (sq->IsBlock())
                ++s.Blocks;
            else if (sq->IsClueSquare())
                ++s.ClueSquares;
            else if (sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid)
                ++s.Voids;

            // Filled by the first loop and read by the second, which adds the word rows with
            // across before down.
            QString clueTexts[2]; // [across]
            for (bool across : {false, true}) {
                if (!sq->HasStart(across))
                    continue;
                TClue* clue = sq->Clue(across);
                if (!clue)
                    continue;
                for (const QString& t : clue->Tags)
                    AddCount(tags, t);
                if (clue->IsTheme)
                    ++s.Theme;
                if (TClue::HasClue(clue) && s.ClueLists) {
                    clueTexts[across] = GetCluePlainText(*clue, g).trimmed();
                    // The text of a continuation still reaches its word row, but not the character
                    // totals.
                    if (!clue->IsContinuation())
                        (across ? s.ClueCharsAcross : s.ClueCharsDown) += int(clueTexts[across].size());
                }
            }
            // The keywords have already supplied the word rows and lengths of a word search;
            // counting its slots too would add to them.
            if (s.IsWordSearch)
                continue;
            for (bool across : {true, false}) {
                if (!sq->HasStart(across))
                    continue;
                const TClue* clue = sq->Clue(across);
                if (s.ClueSquareClues) {
                    // Replaces what the first loop may have left, since in this kind of puzzle the
                    // text comes from the clue square that points at the slot.
                    clueTexts[across] = clueSquareTexts(sq, across);
                    if (clueTexts[across].isEmpty())
                        ++s.Unwritten;
                } else if (s.ClueLists && (!clue || (!TClue::HasClue(clue) && !clue->IsContinuation())))
                    ++s.Unwritten;
                TStatWordRow row;
                // The squares land in slotSquares, which the next slot overwrites, so nothing may
                // keep a pointer into that buffer beyond this round.
                const int n = g.GetWordSquares(p, across, slotSquares.data(), int(slotSquares.size()), false, false);
                // Created without contents, which is sound only because the loop below fills each
                // of its n places before the string is read.
                QString plain(n, Qt::Uninitialized);
                row.Letters.reserve(n);
                for (int i = 0; i < n; ++i) {
                    const TSquare* wsq = slotSquares[size_t(i)];
                    // plain takes exactly one character per square, so Length counts squares,
                    // while Letters can be longer where a square holds several letters.
                    plain[i] = wsq->WideLetter();
                    row.Letters += wsq->LetterTextOrBlank();
                }
                row.Pos = p;
                row.Across = across;
                row.Length = int(plain.size());
                if (clue) {
                    row.Tags = clue->Tags;
                    row.Theme = clue->IsTheme;
                    row.ClueText = clueTexts[across];
                    row.ClueLinked = clue->Links != nullptr;
                }
                row.Text = g.GetSolutionWord(p, across);
                // An unfinished word is counted as incomplete and kept from the repeats; otherwise
                // two empty slots of one length would pass for the same word.
                const bool blank = plain.contains(QChar(BlankLetter));
                if (blank)
                    ++s.Incomplete;
                else {
                    countRepeat(plain);
                    if (shownWord) {
                        const QString formatted = shownWord(p, across, row.Length);
                        // An empty answer from shownWord keeps the solution word set above.
                        if (!formatted.isEmpty())
                            row.Text = formatted;
                    }
                }
                s.Words.push_back(row);
                countLength(row.Length);
                ++(across ? s.Across : s.Down);
            }
        }
    }
    s.Total = s.IsWordSearch ? int(g.KeyWords.size()) : s.Across + s.Down;

    // Lengths.
    for (int len = s.MinWordLen; len <= kStatMaxLen; ++len)
        s.LengthRows.push_back({QString::number(len), s.LengthCounts[size_t(len)]});
    // The label is fixed text and does not follow kStatMaxLen, so the two have to be changed
    // together.
    if (s.LongerCount > 0)
        s.LengthRows.push_back({QStringLiteral("> 50"), s.LongerCount});

    // Tags.
    if (s.Theme > 0) {
        const int words = s.Across + s.Down;
        // Three theme entries among 40 words read "3 (7.50%)". A word search has no across or down
        // words, so the zero case guards the division.
        s.ThemeText = QString::asprintf("%d (%.2f%%)", s.Theme, words > 0 ? s.Theme * 100.0 / words : 0.0);
        s.TagRows.push_back({QStringLiteral("Tema"), s.Theme});
    }
    // Tags that differ only in case compare as equal here, and the stable sort leaves them in the
    // order they were first met.
    std::stable_sort(tags.begin(), tags.end(), [](const TStatBarRow& a, const TStatBarRow& b) {
        return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
    });
    // Appended after sorting, so the theme row, if there is one, stays at the top.
    s.TagRows.insert(s.TagRows.end(), tags.begin(), tags.end());
    for (const TStatBarRow& r : s.TagRows)
        s.MaxTagLen = std::max(s.MaxTagLen, int(r.Text.size()));

    // Multi-letter squares.
    for (auto it = multiLetters.cbegin(); it != multiLetters.cend(); ++it)
        s.MultiLetterRows.push_back({it.key(), it.value()});
    // The map delivers its texts in key order and the sort is stable, so texts with the same count
    // stay in that order.
    std::stable_sort(s.MultiLetterRows.begin(), s.MultiLetterRows.end(),
                     [](const TStatBarRow& a, const TStatBarRow& b) { return a.Count < b.Count; });
    QString multiSummary;
    if (!s.MultiLetterRows.empty()) {
        multiSummary = QStringLiteral("Cuadros de múltiples letras: ");
        for (const TStatBarRow& r : s.MultiLetterRows) {
            s.MaxLetterLength = std::max(s.MaxLetterLength, int(r.Text.size()));
            multiSummary += r.Text + QLatin1Char(':') + QString::number(r.Count) + QLatin1Char(' ');
        }
    }

    // Letters, in code order: the sorted letters of the squares beside the
    // sorted alphabet, walked together.
    const QString& alphabet = g.Kind().AlphabetW;
    std::vector<char16_t> alphaCodes;
    alphaCodes.reserve(size_t(alphabet.size()));
    for (QChar c : alphabet)
        if (c.unicode() != 0)
            alphaCodes.push_back(c.unicode());
    std::sort(alphaCodes.begin(), alphaCodes.end());
    // The merge below needs each alphabet letter once: a second copy would find its squares
    // already consumed and be reported as unused, which would also clear Pangram.
    alphaCodes.erase(std::unique(alphaCodes.begin(), alphaCodes.end()), alphaCodes.end());
    std::sort(singleLetters.begin(), singleLetters.end());
    std::vector<TStatBarRow> byFrequency;
    QString letterSummary;
    s.Pangram = true;
    size_t li = 0, ai = 0;
    while (li < singleLetters.size() || ai < alphaCodes.size()) {
        // Takes the smaller of the two next codes. For squares A, A, C and alphabet A, B, C the
        // rounds give A with 2, B with 0 and C with 1; B goes to the unused letters and Pangram
        // becomes false.
        const char16_t code
            = li < singleLetters.size() && (ai >= alphaCodes.size() || singleLetters[li] <= alphaCodes[ai])
            ? singleLetters[li]
            : alphaCodes[ai];
        const bool inAlphabet = ai < alphaCodes.size() && alphaCodes[ai] == code;
        if (inAlphabet)
            ++ai;
        const size_t from = li;
        // Passes over the whole group of equal letters, so the distance covered is the count, and
        // it is 0 for a letter that comes from the alphabet alone.
        while (li < singleLetters.size() && singleLetters[li] == code)
            ++li;
        const int n = int(li - from);
        const QChar c{code};
        if (n == 0) {
            s.UnusedLetters += c;
            s.Pangram = false;
            continue;
        }
        s.UsedLetters += c;
        if (order == TLetterSortOrder::LetSortAlph)
            s.LetterRows.push_back({QString(c), n});
        // Built whatever the requested order, because the summary lists the letters by frequency
        // in each case.
        byFrequency.push_back({QString(c), n});
        letterSummary += QString(c) + QLatin1Char(':') + QString::number(n) + QLatin1Char(' ');
        // A letter foreign to the alphabet also rules out a pangram, even when the alphabet itself
        // is fully used.
        if (!inAlphabet)
            s.Pangram = false;
    }
    // Matters when the loop had nothing to walk: with no letters and an empty alphabet, Pangram
    // would otherwise keep its initial true.
    if (s.UsedLetters.isEmpty())
        s.Pangram = s.Pangram && !alphabet.isEmpty();
    // Letters with equal counts stay in code order; the descending list is this one reversed, so
    // there they run in reverse code order.
    std::stable_sort(byFrequency.begin(), byFrequency.end(),
                     [](const TStatBarRow& a, const TStatBarRow& b) { return a.Count < b.Count; });
    if (order == TLetterSortOrder::LetSortAsc)
        s.LetterRows = byFrequency;
    else if (order == TLetterSortOrder::LetSortDesc)
        s.LetterRows.assign(byFrequency.rbegin(), byFrequency.rend());
    // Cuts the unused letters into lines of 13: 20 letters give one line of 13 and one of 7.
    for (qsizetype i = 0; i < s.UnusedLetters.size(); i += 13)
        s.UnusedLines << s.UnusedLetters.mid(i, 13);

    QString summary = letterSummary;
    // Counts squares, not characters: a filled square with several letters adds 1 to this total.
    summary += QStringLiteral("\n\nTotal de letras: ") + QString::number(s.LetterSquares - s.BlankLetters)
        + QStringLiteral("\n Cuadrados vacíos: ") + QString::number(s.BlankLetters) + QLatin1Char(' ');
    if (!multiSummary.isEmpty())
        summary += QStringLiteral("\n\n") + multiSummary;
    summary += QStringLiteral("\n\nLetras según frecuencia:\n\n");
    for (const TStatBarRow& r : byFrequency)
        summary += QString::number(r.Count) + QLatin1Char(':') + r.Text + QLatin1Char(' ');
    s.Summary = WrapStatText(summary, 45);

    // The "General" figures.
    const int blocked = s.Blocks + s.ClueSquares;
    // Voids belong to neither side of the ratio. With 36 blocked squares among 225 the share is
    // 16.00% and not red; with 38 it is 16.89% and red. The limit is tested on the unrounded
    // figure.
    const int all = blocked + s.LetterSquares;
    const double pct = all > 0 ? blocked * 100.0 / all : 0.0;
    s.BlockedText = TwoDecimals(pct) + QLatin1Char('%');
    s.BlockedRed = pct >= 16.67;
    if (s.Total > 0)
        s.MeanLength = TwoDecimals(double(s.TotalLength) / s.Total);
    if (s.ScrabbleLetters > 0)
        s.Scrabble = TwoDecimals(double(s.ScrabbleSum) / s.ScrabbleLetters);
    int clueChars = s.ClueCharsAcross + s.ClueCharsDown;
    if (s.ClueSquareClues) {
        // The clue squares' own texts, each counted once: they go by no
        // direction.
        clueChars = 0;
        // Square takes a running index from 0, unlike GetSq with its coordinates from 1. The cast
        // relies on the IsClueSquare test just before it.
        for (int i = 0; i < g.xmaxymax(); ++i)
            if (g.Square(i)->IsClueSquare())
                for (const QString& t : static_cast<const TClueSquare*>(g.Square(i))->WrittenClues())
                    clueChars += int(t.size());
    }
    s.ClueChars = QString::number(clueChars);
    if (s.ClueLists && clueChars > 0) {
        TPlainTextOpts opts;
        // Measured on the exported clue text as a whole, so it is a figure of its own and not the
        // sum of the two directions.
        s.PlainTextLength = int(g.GetPlainText(TExportWhats{ExpClues}, opts).size());
        const TCluePropRec& p = g.ClueSettings().ClueProps;
        const QString acHead = p.AcrossText.isEmpty() ? QStringLiteral("Horizontales") : p.AcrossText;
        const QString dnHead = p.DownText.isEmpty() ? QStringLiteral("Verticales") : p.DownText;
        s.ClueChars += QStringLiteral(" (") + acHead + QStringLiteral(": ") + QString::number(s.ClueCharsAcross)
            + QStringLiteral(", ") + dnHead + QStringLiteral(": ") + QString::number(s.ClueCharsDown)
            + QStringLiteral("; incl. extra: ") + QString::number(s.PlainTextLength) + QLatin1Char(')');
    }
    return s;
}

// Finds the grid squares behind a statistics row. An index beyond the keyword list or a position
// outside the grid gives an empty result, so a row that no longer fits the grid does no
// out-of-range access here.
std::vector<QPoint> SlotSquares(TGrid& g, const TStatWordRow& row)
{
    std::vector<QPoint> out;
    if (row.KeyIndex >= 0) {
        if (size_t(row.KeyIndex) >= g.KeyWords.size())
            return out;
        const TKeyWord& k = *g.KeyWords[size_t(row.KeyIndex)];
        // A bent keyword has no single direction, so its own list of points is copied.
        if (k.IsBent()) {
            for (int i = 0; i < k.Npoints; ++i)
                out.push_back(k.Points[size_t(i)]);
            return out;
        }
        // The signs of the differences give the step: from (2,5) to (5,2) it is (1,-1), which
        // visits (2,5), (3,4), (4,3) and (5,2).
        const QPoint d(k.EndP.x() > k.StartP.x()       ? 1
                           : k.EndP.x() < k.StartP.x() ? -1
                                                       : 0,
                       k.EndP.y() > k.StartP.y()       ? 1
                           : k.EndP.y() < k.StartP.y() ? -1
                                                       : 0);
        for (QPoint p = k.StartP;; p += d) {
            out.push_back(p);
            // The walk ends only on meeting EndP exactly, so a straight keyword must lie along a
            // row, a column or a true diagonal. A null step means start and end coincide, and one
            // square is returned.
            if (p == k.EndP || d.isNull())
                break;
        }
        return out;
    }
    if (row.Pos.x() < 1 || row.Pos.y() < 1 || row.Pos.x() > g.xmax() || row.Pos.y() > g.ymax())
        return out;
    for (const TSquare* sq : g.GetWordSquares(row.Pos, row.Across, false))
        out.push_back({sq->X(), sq->Y()});
    return out;
}

// A length of 0 or less asks for the words beyond kStatMaxLen, matching the extra row at the end
// of LengthRows. The pointers refer into s.Words and hold only while that vector is unchanged.
std::vector<const TStatWordRow*> RowsOfLength(const TPuzzleStats& s, int length)
{
    std::vector<const TStatWordRow*> out;
    for (const TStatWordRow& r : s.Words)
        if (length > 0 ? r.Length == length : r.Length > kStatMaxLen)
            out.push_back(&r);
    return out;
}

std::vector<const TStatWordRow*> RowsWithTag(const TPuzzleStats& s, const QString& tag)
{
    std::vector<const TStatWordRow*> out;
    // "Tema" stands for the theme row only when theme entries were counted; otherwise it is looked
    // up like an ordinary tag. The theme case selects by the Theme flag and leaves out keyword
    // rows.
    const bool theme = tag == QStringLiteral("Tema") && s.Theme > 0;
    for (const TStatWordRow& r : s.Words)
        if (theme ? r.Theme && r.KeyIndex < 0 : r.Tags.contains(tag))
            out.push_back(&r);
    return out;
}

// Compares the whole text of a square, with regard to case, so "Q" does not find a square that
// holds "QU". The result runs row by row from the top.
std::vector<QPoint> SquaresWithLetter(const TGrid& g, const QString& text)
{
    std::vector<QPoint> out;
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            if (sq->IsNonBlankLetter() && sq->LetterText() == text)
                out.push_back({x, y});
        }
    return out;
}

} // namespace qlx
