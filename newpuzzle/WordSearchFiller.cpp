/*
 * Fills a letter grid with words by a randomised backtracking search that runs in Execute on its
 * own thread and hands its layouts to the main thread through Synchronize. The constructor copies
 * the puzzle into mainGrid, which keeps the starting state, and into Grid, which the search
 * changes. Execute repeats RunAttempt until a quit request; generate picks a word and a place, and
 * PlaceAndRecurse puts it in, goes deeper and takes it out again. Words are compared as keys made
 * by KeyOf, while the typed forms are kept for display. TRunSet finds black-listed letter runs,
 * and ShowFill stores and draws each better layout.
 */
#include "newpuzzle/WordSearchFiller.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/LetterMaps.h"
#include "clues/ClueDatabase.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "grid/History.h"
#include "grid/Keywords.h"
#include "platform/CrashReport.h"
#include "platform/MsgBox.h"
#include "platform/Synchronize.h"
#include "wordlists/WordList.h"

#include <QDateTime>

#include <algorithm>
#include <climits>
#include <optional>
#include <stdexcept>

namespace qlx {

namespace {

const QString kWSFillCaption = QStringLiteral("Rellenar");

// The undo list records nothing while a layout is drawn.
class TWSNoHistory {
public:
    // Without a grid or without an undo list the guard stays empty and the object does nothing.
    // Otherwise recording is off until the object leaves its scope, so the drawing must happen
    // inside that scope.
    explicit TWSNoHistory(TGrid* grid)
    {
        if (grid && grid->HistList())
            m_off.emplace(*grid->HistList());
    }

private:
    std::optional<THistOff> m_off;
};

int64_t WSNowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// Rows grow downwards, so a step with y = -1 goes up. Opposite directions stand four places apart
// in the table: index 1 is (1, 0) and index 5 is (-1, 0). The code relies on this when it takes
// int(d) & 3 as the line a direction lies on.
QPoint DirectionStep(TDirection d)
{
    static const QPoint steps[8] = {{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}};
    return steps[int(d) & 7];
}

// ---------------------------------------------------------------- TGridDF

void TGridDF::gridCreate(QPoint P)
{
    // P.x() is the number of columns and P.y() the number of rows. A negative product is turned
    // into zero cells before it becomes a size.
    dim = P;
    numSquares = P.x() * P.y();
    Grid.assign(size_t(std::max(0, numSquares)), kWSEmpty);
    linkList.assign(Grid.size(), 0);
    words = numOfChar = links = 0;
}

// The link counts start at zero instead of being copied. A given letter is thus a letter with no
// links: a word laid over it adds one link, and taking the word out removes that link and leaves
// the letter.
void TGridDF::copyGrid(const TGridDF& G)
{
    dim = G.dim;
    numSquares = G.numSquares;
    Grid = G.Grid;
    linkList.assign(Grid.size(), 0);
    words = G.words;
    numOfChar = G.numOfChar;
    links = G.links;
}

// Changes one cell and keeps numOfChar in step with it. The count moves only when the cell turns
// from non-letter to letter or back, so writing a letter over a letter leaves it alone. It needs
// letters to have codes above kWSBlocked and the empty mark not to.
void TGridDF::putGridChar(char16_t c, QPoint P)
{
    char16_t& cell = Grid[size_t(P.x() * dim.y() + P.y())];
    const bool wasLetter = cell > kWSBlocked;
    cell = c;
    if (c > kWSBlocked && !wasLetter)
        ++numOfChar;
    else if (c <= kWSBlocked && wasLetter)
        --numOfChar;
}

void TGridDF::removeChar(QPoint P)
{
    putGridChar(kWSEmpty, P);
}

int TGridDF::EmptyCells() const
{
    return int(std::count(Grid.begin(), Grid.end(), kWSEmpty));
}

// Testing the first and last square is enough for the bounds, since a straight line between two
// squares of a rectangle stays inside it. An empty word never fits. The word may cross letters
// that are equal to its own.
bool TGridDF::canFit(const QString& word, QPoint P, TDirection dir) const
{
    const QPoint s = DirectionStep(dir);
    const int L = int(word.size());
    if (L == 0 || !Inside(P) || !Inside(P + s * (L - 1)))
        return false;
    // Cells are stored column by column: one step is dx columns and dy rows.
    const int stride = s.x() * dim.y() + s.y();
    // With 10 rows, a step to the south-east moves the pointer by 1 * 10 + 1 = 11 cells and a step
    // to the north-east by 1 * 10 - 1 = 9.
    const char16_t* cell = Grid.data() + (P.x() * dim.y() + P.y());
    const char16_t* w = reinterpret_cast<const char16_t*>(word.constData());
    for (int i = 0; i < L; ++i, cell += stride) {
        const char16_t c = *cell;
        if (c != kWSEmpty && c != w[i])
            return false; // a blocked cell never equals a letter
    }
    return true;
}

// The caller must have asked canFit first, as nothing is tested here. A square that already holds
// the right letter gets a link instead of a new letter, so the link count tells how many further
// words rest on that letter.
void TGridDF::putWord(const QString& word, QPoint P, TDirection dir)
{
    const QPoint s = DirectionStep(dir);
    QPoint q = P;
    for (int i = 0; i < int(word.size()); ++i, q += s) {
        const char16_t c = word[i].unicode();
        if (getChar(q) == c)
            addLink(q);
        else
            putGridChar(c, q);
    }
    ++words;
}

// Undoes putWord and needs the same word, start and direction. A linked square loses one link and
// keeps its letter; an unlinked one becomes empty. If two words cross on an E, removing the first
// of them uses up the link and removing the second clears the square.
void TGridDF::removeWord(const QString& word, QPoint P, TDirection dir)
{
    const QPoint s = DirectionStep(dir);
    QPoint q = P;
    for (int i = 0; i < int(word.size()); ++i, q += s) {
        if (isLinked(q))
            removeLink(q);
        else
            removeChar(q);
    }
    --words;
}

// P is the square for letter number shift, counted from 0, and the result is where the word must
// begin. For shift 2 to the east at (5, 3) that is (3, 3). The result may lie outside the grid;
// canFit refuses it then.
QPoint TGridDF::getStartPointShift(const QString& word, QPoint P, TDirection dir, int shift) const
{
    if (shift < 0 || shift >= int(word.size()))
        throw std::runtime_error("Wrong shift!");
    return P - DirectionStep(dir) * shift;
}

bool TGridDF::canFitShift(const QString& word, QPoint P, TDirection dir, int shift) const
{
    return canFit(word, getStartPointShift(word, P, dir, shift), dir);
}

QPoint TGridDF::putShiftWord(const QString& word, QPoint P, TDirection dir, int shift)
{
    const QPoint start = getStartPointShift(word, P, dir, shift);
    putWord(word, start, dir);
    return start;
}

// Numbers the squares row by row and wraps at the end, so offsets 0 to numSquares - 1 visit each
// square once from any starting index. In a grid of 10 columns and 8 rows, index 75 with offset 10
// gives 85 % 80 = 5, the square (5, 0). The sum is taken in 64 bits so that it can't overflow.
QPoint TGridDF::PointAt(int ix, int offset) const
{
    if (numSquares <= 0)
        return QPoint();
    const int n = int((int64_t(ix) + offset) % numSquares);
    return QPoint(n % dim.x(), n / dim.x());
}

void TGridDF::addLink(QPoint P)
{
    ++linkList[size_t(P.x() * dim.y() + P.y())];
    ++links;
}

void TGridDF::removeLink(QPoint P)
{
    int& n = linkList[size_t(P.x() * dim.y() + P.y())];
    if (n > 0) {
        --n;
        --links;
    }
}

// ---------------------------------------------------------------- TKwdList

void TKwdList::removeKwd(const TKwdDF& K)
{
    // The start and the word index identify the entry, and the end point is not compared. At most
    // one entry goes, and the others keep their order.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->startPoint == K.startPoint && it->word == K.word) {
            list.erase(it);
            return;
        }
    }
}

// Compares whole keys, so w must already be keyed and a part of a placed word doesn't count. While
// no key table is set the answer is false.
bool TKwdList::hasWord(const QString& w) const
{
    if (!m_keys)
        return false;
    return std::any_of(list.begin(), list.end(), [&](const TKwdDF& k) { return (*m_keys)[size_t(k.word)] == w; });
}

// Derives the direction from the signs of the differences alone, so both points must lie on one
// straight or diagonal line. A word of one square has no direction and raises, which LoadWords
// prevents by keeping keys of two letters or more.
TDirection TKwdList::getWordDirection(int i) const
{
    const TKwdDF& k = list[size_t(i)];
    const int dx = k.endPoint.x() - k.startPoint.x();
    const int dy = k.endPoint.y() - k.startPoint.y();
    if (dx == 0 && dy == 0)
        throw std::runtime_error("Wrong points passed, possibly two points with same value!");
    if (dx > 0)
        return dy == 0 ? east : dy > 0 ? southEast : northEast;
    if (dx < 0)
        return dy == 0 ? west : dy > 0 ? southWest : northWest;
    return dy > 0 ? south : north;
}

QPoint TKwdList::getCharacterPoint(int i, int a) const
{
    return list[size_t(i)].startPoint + DirectionStep(getWordDirection(int(i))) * a;
}

// Tells whether a placed word lies on the same line as a word through P, whichever way either is
// read. If so, a and b receive the placed word's extent along that line, with a not above b, and p
// receives the position of P. On false the three are left as they were.
bool TKwdList::OnLine(const TKwdDF& k, QPoint P, TDirection dir, int& a, int& b, int& p) const
{
    const int family = int(dir) & 3; // a direction and its opposite
    // The index comes from the address, so k must be an element of list itself and not a copy.
    const int kIndex = int(&k - list.data());
    const TDirection kd = getWordDirection(kIndex);
    if ((int(kd) & 3) != family)
        return false;
    const QPoint s = DirectionStep(TDirection(family));
    // Position along the family's step; the cross coordinate must match.
    const auto along = [&](QPoint q) {
        return s.x() != 0 ? q.x() : q.y();
    };
    // Squares of one line share this value. Along a south-east diagonal x - y stays the same,
    // along a north-east one x + y does: (2, 5) and (3, 4) both give 7.
    const auto cross = [&](QPoint q) {
        switch (family) {
        case east: return q.y();
        case south: return q.x();
        case southEast: return q.x() - q.y();
        default: return q.x() + q.y(); // northEast
        }
    };
    if (cross(P) != cross(k.startPoint))
        return false;
    a = std::min(along(k.startPoint), along(k.endPoint));
    b = std::max(along(k.startPoint), along(k.endPoint));
    p = along(P);
    return true;
}

bool TKwdList::AnyOnLine(int L, QPoint P, TDirection dir, bool (*meets)(int a, int b, int p, int e)) const
{
    const QPoint end = P + DirectionStep(dir) * (L - 1);
    for (const TKwdDF& k : list) {
        int a = 0, b = 0, p = 0;
        if (!OnLine(k, P, dir, a, b, p))
            continue;
        // The far end is projected on the same axis as OnLine uses for p. It can be smaller than p
        // when the word is read backwards.
        const int e = DirectionStep(TDirection(int(dir) & 3)).x() != 0 ? end.x() : end.y();
        if (meets(a, b, p, e))
            return true;
    }
    return false;
}

// True when both ends fall inside a single placed word. With a placed word from 2 to 6, a run from
// 3 to 5 is contained and one from 5 to 9 is not.
bool TKwdList::isContainedInDirection(int L, QPoint P, TDirection dir) const
{
    return AnyOnLine(L, P, dir, [](int a, int b, int p, int e) { return p >= a && p <= b && e >= a && e <= b; });
}

// True when the two stretches share at least one square of the line. With a placed word from 2 to
// 6, a word from 5 to 9 overlaps since 9 >= 2 and 5 <= 6; one from 7 to 9 merely touches it and
// doesn't count.
bool TKwdList::isInOverlapDirection(int L, QPoint P, TDirection dir) const
{
    return AnyOnLine(L, P, dir, [](int a, int b, int p, int e) { return std::max(p, e) >= a && std::min(p, e) <= b; });
}

// ---------------------------------------------------------------- engine

TWordSearchFiller::TWordSearchFiller(IFillHost* host, TGrid* grid, TWordSearchOptions options)
    : TVocabFiller(host, grid, TVocabFillOptions{})
    , m_grid(grid)
    , m_wso(std::move(options))
    , m_wsRng(m_wso.Seed)
{
    Vocab = true;
    const int cols = grid ? grid->xmax() : 1;
    const int rows = grid ? grid->ymax() : 1;
    mainGrid.gridCreate(QPoint(cols, rows));
    if (grid) {
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                const TSquare* sq = grid->GetSq(c, r);
                // The puzzle grid counts columns and rows from 1, the engine's grids from 0.
                const QPoint p(c - 1, r - 1);
                if (!sq || !sq->IsLet())
                    mainGrid.putGridChar(kWSBlocked, p);
                else if (sq->IsNonBlankLetter()) {
                    // A given letter takes part in crossings only when its key is a single
                    // character. A square with several letters, or one whose key is empty, is
                    // blocked, because a cell holds just one character to compare.
                    const QString text = sq->LetterText();
                    const QString key = text.size() == 1 ? KeyOf(text) : QString();
                    if (key.size() == 1 && key[0].unicode() > kWSBlocked) {
                        mainGrid.putGridChar(key[0].unicode(), p);
                        m_givenLetters = true;
                    } else
                        mainGrid.putGridChar(kWSBlocked, p);
                }
            }
        }
        // Key words up to this count were there before the fill. Later redraws and ClearFill cut
        // the puzzle's list back to this length, so the earlier ones must stay at the front.
        StartKeyWordCount = int(grid->KeyWords.size());
        for (auto& k : grid->KeyWords) {
            k->GridString = grid->KeyWordString(*k, true);
            const QString key = KeyOf(k->GridString);
            if (!key.isEmpty())
                m_earlierKeys << key;
        }
        m_alphabet = grid->Kind().AlphabetW.trimmed();
        m_alphabetKeys = KeyedLetters(m_alphabet);
    }
    // mainGrid is complete at this point and isn't changed by the search; ShowFill and ClearFill
    // read it to tell given letters from filled ones. LoadWords comes last because it needs the
    // dimensions.
    Grid.copyGrid(mainGrid);
    MinUnused = mainGrid.numSquares;
    LoadWords();
}

TWordSearchFiller::~TWordSearchFiller()
{
    // The thread ends before the grids and the word store go.
    if (Running()) {
        // The request is set before the pause is lifted, so that an engine waiting on a finished
        // layout finds it as soon as it wakes. Without the Resume the WaitFor below could wait for
        // a thread that is itself waiting.
        WantingQuit = fcCancel;
        Pause.Resume();
        WaitFor();
    }
}

// Gives the form in which words, given letters and black-listed runs are compared. A word list
// brings its own letter equivalence; without one, space and punctuation go first and the Equiv
// option then decides on folding. Keys made in different ways don't match, so everything compared
// should come through here.
QString TWordSearchFiller::KeyOf(const QString& line) const
{
    if (m_wso.List)
        return m_wso.List->UnPunctEquiv(line);
    const QString bare = StripSpaceAndPunctuation(line);
    switch (m_wso.Equiv) {
    case eqNone: return bare;
    case eqAccents: return IndexKeyStrDefault(UserUpperCase(bare));
    case eqCase: break;
    }
    return UserUpperCase(bare);
}

void TWordSearchFiller::LoadWords()
{
    // No word longer than the longer side can be placed, diagonals included, since a diagonal is
    // no longer than the shorter side.
    const int maxDim = std::max(mainGrid.dim.x(), mainGrid.dim.y());
    m_sourceLines = m_wso.List ? m_wso.List->GetStrings(TScoreSet{}, std::max(2, m_wso.MinLen), maxDim, m_wso.MinScore)
                               : m_wso.Strings;
    wordStrs.clear();
    FormStrs.clear();
    for (const QString& line : m_sourceLines) {
        const QString key = KeyOf(line);
        // The length is tested again on the key because keying can shorten a line. wordStrs and
        // FormStrs must grow together: the same index gives the key and the typed form.
        if (key.size() < 2 || key.size() > maxDim)
            continue;
        wordStrs.push_back(key);
        FormStrs.push_back(line.trimmed());
    }
    TotWords = int(wordStrs.size());
    // words is a permutation of indexes, and shuffling changes it alone. Placed words store the
    // index into wordStrs, which therefore stays valid through every swap.
    words.resize(size_t(TotWords));
    for (int i = 0; i < TotWords; ++i)
        words[size_t(i)] = i;
    WordList.clearList();
    maxWords = 0;
}

// Takes the check words whose score is at most maxScore and turns them into runs. If the list
// can't be read, the user is told and the black-list check is switched off, so that the fill can
// go on without it; the result is false then.
bool TWordSearchFiller::SetCheckList(TWordList& list, int maxScore)
{
    try {
        TScoreSet scores;
        for (int s = 0; s <= std::min(maxScore, 255); ++s)
            scores.set(size_t(s));
        // Runs are limited to six letters, or to the longer side when that is less. With six, a
        // line through a square holds at most 5 + 1 + 5 = 11 letters, which fits the 16-place
        // buffers used in the checks.
        const int top = std::min(std::max(mainGrid.dim.x(), mainGrid.dim.y()), 6);
        QStringList keys;
        for (const QString& w : list.GetStrings(scores, 3, top, 0)) {
            const QString key = KeyOf(w);
            if (key.size() >= 3 && key.size() <= top)
                keys << key;
        }
        m_blackRuns.Assign(keys);
        MaxCheckLen = m_blackRuns.MaxLen();
        return true;
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("No se puede abrir lista de palabra para corrección ortográfica"),
               QStringLiteral("Ortografía"), MB_OK | MB_ICONERROR);
        CheckAccidentBlacklist = false;
        m_blackRuns.Assign({});
        MaxCheckLen = 0;
        return false;
    }
}

void TWordSearchFiller::SetBlackList(const QStringList& lines)
{
    // Keyed like the words, so that a black-listed word is found in the
    // grid's letters whatever accents or case it was written with.
    const int top = std::min(std::max(mainGrid.dim.x(), mainGrid.dim.y()), 6);
    QStringList keys;
    for (const QString& line : lines) {
        const QString key = KeyOf(line);
        if (key.size() >= 3 && key.size() <= top)
            keys << key;
    }
    m_blackRuns.Assign(keys);
    MaxCheckLen = m_blackRuns.MaxLen();
}

// max_direction is the last index in use and not a count, so generate works with max_direction + 1
// entries. Without backward words the diagonals are the two that lead to the right.
void TWordSearchFiller::SetAllowedDirections()
{
    if (bDiagonal && bBackward) {
        direction = {northEast, east, southEast, south, southWest, west, northWest, north};
        max_direction = 7;
    } else if (bDiagonal) {
        direction = {northEast, east, southEast, south};
        max_direction = 3;
    } else if (bBackward) {
        direction = {east, south, west, north};
        max_direction = 3;
    } else {
        direction = {east, south};
        max_direction = 1;
    }
}

// Mixes all the words, then tends to bring long ones to the first eleven places, where they are
// tried while the grid is still open.
void TWordSearchFiller::ShuffleWords()
{
    const int n = TotWords;
    for (int i = n - 1; i >= 1; --i)
        std::swap(words[size_t(i)], words[size_t(Rnd(uint32_t(n)))]);
    for (int j = 0; j <= std::min(n - 1, 10); ++j) {
        // The reach of each pass is random, so the longest words don't come first every time. With
        // lengths 5, 8, 6, 9, 12 and c = 4, the first pass looks as far as the 9 and leaves 9, 5,
        // 6, 8, 12.
        const int c = int(Rnd(uint32_t(std::min(n, 1000))));
        for (int i = j + 1; i < c; ++i) {
            if (wordStrs[size_t(words[size_t(i)])].size() > wordStrs[size_t(words[size_t(j)])].size())
                std::swap(words[size_t(i)], words[size_t(j)]);
        }
    }
}

bool TWordSearchFiller::PassesDuplicateChecks(const QString& key) const
{
    // Applies one test to the words placed in this attempt, to the key words that were in the
    // puzzle before, and to the hidden phrase when the unused squares must spell one.
    const auto placedOrEarlier = [&](const std::function<bool(const QString&)>& hit) {
        for (const TKwdDF& k : WordList.list) {
            if (hit(wordStrs[size_t(k.word)]))
                return true;
        }
        for (const QString& e : m_earlierKeys) {
            if (hit(e))
                return true;
        }
        return CheckLeftovers && hit(UnusedTarget);
    };
    // Containment is tested both ways. Equal keys contain each other, so this also keeps the same
    // word from being placed twice.
    if (CheckSubWords && placedOrEarlier([&](const QString& o) { return o.contains(key) || key.contains(o); }))
        return false;
    if (CheckSubStringDuplicates && SubStringLength > 0 && key.size() >= SubStringLength) {
        // Slides a window of SubStringLength letters over the key. With length 4, CASADO gives
        // CASA, ASAD and SADO, and a placed CASAS rules it out through the first. Keys shorter
        // than the window pass.
        for (int i = 0; i + SubStringLength <= key.size(); ++i) {
            const QStringView part = QStringView(key).mid(i, SubStringLength);
            if (placedOrEarlier([&](const QString& o) { return o.contains(part); }))
                return false;
        }
    }
    return true;
}

void TWordSearchFiller::ApplyResets()
{
    // The flag is read and cleared in one step, so a request raised by the other thread in between
    // isn't lost. Forgetting the best count lets smaller layouts be shown again, and the new try
    // number makes ShowFill open a new history entry.
    if (m_wsReset.exchange(false)) {
        maxWords = 0;
        m_wsBest = TBestFill{};
        BestFill = TBestFill{};
        ++m_wsFillTry;
    }
}

// Makes one descent from the starting grid. Unless a quit request stopped it, each level takes its
// own word out on the way back, so Grid and WordList are as before when the next attempt begins.
void TWordSearchFiller::RunAttempt()
{
    ApplyResets();
    ShuffleWords();
    // The budget of placements grows by one in about half of the attempts, so the search begins
    // with many short tries and slowly becomes more thorough.
    if (MaxToTryNum < INT_MAX && Rnd(2) == 1)
        ++MaxToTryNum;
    Tries = 0;
    ++Attempts;
    generate(0);
}

// Tries to place word number depth. The entries of words before that position are the ones already
// in the grid, so candidates are taken from depth onwards. True means that the attempt reached its
// goal; false means that nothing fitted, the budget ran out or a quit request came.
bool TWordSearchFiller::generate(int depth)
{
    if (depth >= TotWords || depth >= WordLimit)
        return true;
    if (Pending())
        return false;
    // Each level shuffles its own copy, as deeper levels must not disturb the order this one is
    // still working through. Only the first nd entries are allowed directions.
    std::array<TDirection, 8> dirs = direction;
    const int nd = max_direction + 1;
    for (int i = nd - 1; i >= 1; --i)
        std::swap(dirs[size_t(i)], dirs[size_t(Rnd(uint32_t(i + 1)))]);
    int start = depth;
    // With 10000 words at depth 3 the start is 3 plus a number below 9496, so at most 9498, and
    // the window ends at 9998 at the latest. The start never falls below depth, which would offer
    // a word that is already placed.
    if (depth > 2 && depth + 500 < TotWords - 1)
        start += int(Rnd(uint32_t(TotWords - 1 - 500 - depth)));
    const int upper = std::min(start + 500, TotWords - 1);
    bool result = false;
    if (depth == 0 || !LinkedWords) {
        // The scan starts at a random square and wraps round, so every square gets its turn
        // without the first ones being favoured.
        const int ix = int(Rnd(uint32_t(Grid.numSquares)));
        for (int cell = 0; cell < Grid.numSquares; ++cell) {
            const QPoint P = Grid.PointAt(ix, cell);
            if (Grid.getChar(P) == kWSBlocked)
                continue;
            for (int di = 0; di < nd; ++di) {
                const TDirection d = dirs[size_t(di)];
                // The window of 500 candidates: beyond the first depths it
                // starts at a random place, so a large source costs no more.
                for (int wi = start; wi <= upper; ++wi) {
                    const QString& key = wordStrs[size_t(words[size_t(wi)])];
                    if (!Grid.canFit(key, P, d))
                        continue;
                    // Words on one line may share squares only when overlapping is allowed.
                    // Crossings at an angle are not affected.
                    if (!bOverlap && WordList.isInOverlapDirection(int(key.size()), P, d))
                        continue;
                    if (!PassesDuplicateChecks(key))
                        continue;
                    if (PlaceAndRecurse(depth, wi, P, d, true, result))
                        return result;
                }
            }
        }
        return result;
    }
    // Linked: each further word crosses a placed one on an equal letter.
    std::vector<int> order(size_t(WordList.getLength()));
    // The placed words are visited in random order through an index list, so that WordList itself
    // isn't reordered.
    for (int i = 0; i < int(order.size()); ++i)
        order[size_t(i)] = i;
    for (int i = int(order.size()) - 1; i >= 1; --i)
        std::swap(order[size_t(i)], order[size_t(Rnd(uint32_t(i + 1)))]);
    for (const int ki : order) {
        if (ki >= WordList.getLength())
            continue;
        // The entry is copied because the recursion below adds to the list and removes from it,
        // which could leave a reference pointing at moved storage.
        const TKwdDF k = WordList.getKwd(ki);
        const TDirection kd = WordList.getWordDirection(ki);
        const QString kkey = wordStrs[size_t(k.word)];
        for (int wi = start; wi <= upper; ++wi) {
            const QString& w = wordStrs[size_t(words[size_t(wi)])];
            for (int j = 0; j < int(w.size()); ++j) {
                for (int p = 0; p < int(kkey.size()); ++p) {
                    if (w[j] != kkey[p])
                        continue;
                    // This is the square of letter p in the placed word, where letter j of the new
                    // word must land. For SOL across ROSA with j = 1 and p = 1 it is the square of
                    // the O.
                    const QPoint cell = k.startPoint + DirectionStep(kd) * p;
                    for (int di = 0; di < nd; ++di) {
                        const TDirection d = dirs[size_t(di)];
                        // A word on the same axis through a square of the placed word would lie
                        // along it, so it is dropped before the dearer tests.
                        if (!bOverlap && (int(d) & 3) == (int(kd) & 3))
                            continue;
                        if (!Grid.canFitShift(w, cell, d, j))
                            continue;
                        const QPoint s = Grid.getStartPointShift(w, cell, d, j);
                        if (!bOverlap && WordList.isInOverlapDirection(int(w.size()), s, d))
                            continue;
                        if (!PassesDuplicateChecks(w))
                            continue;
                        if (PlaceAndRecurse(depth, wi, s, d, false, result))
                            return result;
                    }
                }
            }
        }
    }
    return result;
}

// Tries one candidate that has passed the tests of generate. True tells the caller to return
// result at once, because the attempt is over; false means that the word is out again and the next
// candidate may be tried.
bool TWordSearchFiller::PlaceAndRecurse(int depth, int wi, QPoint start, TDirection dir, bool unlinked, bool& result)
{
    const int index = words[size_t(wi)];
    const QString& key = wordStrs[size_t(index)];
    const int L = int(key.size());
    const TKwdDF kwd{start, start + DirectionStep(dir) * (L - 1), index};
    Grid.putWord(key, start, dir);
    // A black-listed run made by this word is refused at once: found only
    // on the whole layout it would throw the attempt away.
    if (CheckAccidentBlacklist && m_blackRuns.NewRunAt(Grid, start, dir, L)) {
        // The refusal comes before WordList and Tries are touched, so taking the letters out is
        // all there is to undo, and the candidate doesn't use up the budget.
        Grid.removeWord(key, start, dir);
        return false;
    }
    WordList.add(kwd);
    ++Tries;
    // Moves the word into the placed part of words for the deeper levels. The same swap is done
    // again on every way out below, since the loops in generate go on through the same window.
    std::swap(words[size_t(depth)], words[size_t(wi)]);
    const int target = int(UnusedTarget.size());
    bool res = false;
    if (CheckLeftovers) {
        const int u = Grid.EmptyCells();
        if (unlinked)
            MinUnused = std::min(MinUnused, u);
        // With a phrase of 12 letters, 15 empty squares mean going deeper, exactly 12 mean
        // success, and 10 mean failure, since more words can't free squares.
        if (u > target) {
            if (unlinked && !WarnedHardTarget && target < MinUnused && NowMs() - WSStartTime > 5000
                && NowMs() >= m_hintRetryAt && !IsHintOff(-1, QStringLiteral("WordSearchTarget")))
                ShowHardTargetHint();
            res = generate(depth + 1);
        } else
            res = u == target;
    } else
        res = generate(depth + 1);
    // On a quit request the word stays in Grid and WordList and only the order of words is put
    // back. The levels above leave in the same way.
    if (Pending()) {
        std::swap(words[size_t(depth)], words[size_t(wi)]);
        result = res;
        return true;
    }
    ApplyResets();
    // This comes after the recursion, so the deepest placement reports first and the levels above
    // it no longer beat maxWords. With a hidden phrase a layout counts only when the empty squares
    // equal its length.
    if (depth + 1 > maxWords && (!CheckLeftovers || Grid.EmptyCells() == target)) {
        // An accidental word spoils the whole layout. Using up the budget makes the test further
        // down end the attempt.
        if ((CheckAccidentBlacklist || CheckAccidentRepeat) && HasAccidentalWords())
            Tries = MaxToTryNum;
        else {
            maxWords = depth + 1;
            if (depth + 1 == WordLimit || depth + 1 == TotWords) {
                // Every word is placed: wait for the user. The pause is
                // announced before the layout shows, so that an answer given
                // at once is not lost.
                const uint64_t token = Pause.BeginPause();
                NewBestFill(Grid.getNumOfWords());
                // Afterwards either a quit request is pending, or the user went on and ApplyResets
                // may start the counting anew.
                Pause.WaitResume(token);
                ApplyResets();
            } else
                NewBestFill(Grid.getNumOfWords());
        }
    }
    std::swap(words[size_t(depth)], words[size_t(wi)]);
    if (Pending()) {
        result = res;
        return true;
    }
    WordList.removeKwd(kwd);
    Grid.removeWord(key, start, dir);
    // Each level removes its word before passing the end of the attempt upwards, which brings the
    // grid back to its starting letters.
    if (res || Tries >= MaxToTryNum) {
        result = res;
        return true;
    }
    return false;
}

void TWordSearchFiller::NewBestFill(int NumWords)
{
    m_wsBest.NumWords = NumWords;
    BestFill.NumWords = NumWords;
    // ShowFill reads Grid, WordList and the checked cells without a lock, so the engine must stand
    // still until the call has come back.
    Synchronize([this] { ShowFill(); });
}

// ---------------------------------------------------------------- accidental words

QString TWordSearchFiller::KeyedLetters(const QString& letters) const
{
    // The letters the unused squares may take are keyed like the words'
    // letters, so that the check compares keys with keys: at once while no
    // letter drops out or turns into two.
    QString keys = KeyOf(letters);
    if (keys.size() == letters.size())
        return keys;
    // Letter by letter, a character whose key isn't exactly one usable character stays as it is.
    // The result keeps the length of letters, which the callers need because they use one index
    // for both strings.
    keys = letters;
    for (QChar& c : keys) {
        const QString key = KeyOf(QString(c));
        if (key.size() == 1 && key[0].unicode() > kWSBlocked)
            c = key[0];
    }
    return keys;
}

// ---------------------------------------------------------------- TRunSet

void TRunSet::Assign(const QStringList& keys)
{
    // Builds the set in two passes: the first gives each different letter a code from 1 up, the
    // second enters every key read forwards and backwards. Code 0 means that no key has the
    // letter. Keys outside 3 to 7 letters are left out in both passes.
    m_count = m_maxLen = 0;
    m_lowCode.fill(0);
    m_highCodes.clear();
    m_slots.clear();
    m_strings.clear();
    int codes = 0;
    for (const QString& key : keys) {
        if (key.size() < 3 || key.size() > 7)
            continue;
        ++m_count;
        m_maxLen = std::max(m_maxLen, int(key.size()));
        for (const QChar c : key) {
            if (codes > 255 || CodeOf(c.unicode()) != 0)
                continue;
            if (++codes > 255)
                continue; // too many letters to pack: the keys are hashed as strings
            if (c.unicode() < m_lowCode.size())
                m_lowCode[c.unicode()] = uint8_t(codes);
            else {
                // Letters beyond the direct table are inserted in order, so that this search by
                // halves keeps working.
                const auto at
                    = std::lower_bound(m_highCodes.begin(), m_highCodes.end(), std::pair(c.unicode(), uint8_t(0)));
                m_highCodes.insert(at, {c.unicode(), uint8_t(codes)});
            }
        }
    }
    // Up to 255 letters: a run of up to 7 letters packs into one number.
    m_packed = codes <= 255;
    m_codes = codes;
    m_starts.clear();
    if (m_packed) {
        // A power of two lets a mask replace the division. Each key adds at most two entries, so
        // the table stays at most half full and probing always meets a free slot: 100 keys give
        // 512 slots for up to 200 entries.
        size_t size = 16;
        while (size < size_t(m_count) * 4)
            size *= 2;
        m_slots.assign(size, 0);
        // Two bits per entry in a filter small enough to stay in the
        // cache turn most runs away before the table is read.
        size_t bits = 4096;
        // Allows about 32 bits per key up to a ceiling of 2^23 bits; 1000 keys give 32768.
        while (bits < size_t(m_count) * 32 && bits < (size_t(1) << 23))
            bits *= 2;
        m_bloom.assign(bits / 64, 0);
        m_bloomMask = bits - 1;
        // Most runs begin with three letters no key begins or ends with: a
        // bit per three letters turns them away before the table is read,
        // and answers for the keys of three letters alone.
        if (codes <= kMaxStartCodes) {
            // Every triple of codes has two bits, one for keys of exactly three letters and one
            // for longer keys. With 26 letters there are 27 * 27 * 27 = 19683 triples, which take
            // 616 words of 64 bits.
            const size_t starts = size_t(codes + 1) * size_t(codes + 1) * size_t(codes + 1);
            m_starts.assign(starts / 32 + 1, 0);
        }
    }
    for (const QString& key : keys) {
        if (key.size() < 3 || key.size() > 7)
            continue;
        const char16_t* p = reinterpret_cast<const char16_t*>(key.constData());
        for (const bool backwards : {false, true}) {
            if (m_packed) {
                // The first letter lies highest below the length. In a key of five letters the
                // first three codes are therefore found at shifts 32, 24 and 16.
                const uint64_t v = Pack(p, int(key.size()), backwards);
                if (!m_starts.empty()) {
                    const size_t t = StartOf(uint8_t(v >> (8 * (key.size() - 1))), uint8_t(v >> (8 * (key.size() - 2))),
                                             uint8_t(v >> (8 * (key.size() - 3))));
                    m_starts[t / 32] |= uint64_t(key.size() == 3 ? kThree : kLonger) << (2 * (t % 32));
                }
                const uint64_t h = v * kMix;
                for (const size_t bit : {size_t(h >> 40) & m_bloomMask, size_t(h >> 16) & m_bloomMask})
                    m_bloom[bit / 64] |= uint64_t(1) << (bit % 64);
                size_t i = size_t(h >> 20) & (m_slots.size() - 1);
                // Zero marks a free slot, which works because a packed key carries its length and
                // is never zero. A palindrome gives the same number both ways and is entered once.
                while (m_slots[i] != 0 && m_slots[i] != v)
                    i = (i + 1) & (m_slots.size() - 1);
                m_slots[i] = v;
            } else {
                QString run = key;
                if (backwards)
                    std::reverse(run.begin(), run.end());
                m_strings.insert(run);
            }
        }
    }
}

// Puts the length first and then one byte per letter: three letters with the codes 1, 2, 3 give
// 0x03010203. Seven letters and the length fill the 64 bits exactly, which is why longer keys
// aren't taken.
uint64_t TRunSet::Pack(const char16_t* p, int len, bool backwards) const
{
    uint64_t v = uint64_t(len);
    for (int i = 0; i < len; ++i) {
        const uint8_t k = CodeOf(backwards ? p[len - 1 - i] : p[i]);
        if (k == 0)
            return 0; // a letter no key has
        v = (v << 8) | k;
    }
    return v;
}

// One look answers for both reading directions, because Assign entered each key both ways.
bool TRunSet::HoldsEitherWay(const char16_t* p, int len) const
{
    if (m_count == 0 || len < 3 || len > m_maxLen)
        return false;
    if (m_packed) {
        if (!m_starts.empty()) {
            const uint8_t a = CodeOf(p[0]), b = CodeOf(p[1]), c = CodeOf(p[2]);
            if (a == 0 || b == 0 || c == 0)
                return false;
            const size_t t = StartOf(a, b, c);
            if (len == 3)
                return StartKinds(t) & kThree;
            if (!(StartKinds(t) & kLonger))
                return false;
        }
        return HoldsPacked(Pack(p, len, false));
    }
    return m_strings.contains(QString::fromRawData(reinterpret_cast<const QChar*>(p), len));
}

// Collects the unbroken stretch of letters through P, up to reach squares on either side, and
// returns its length. The position of P in it goes to here. The buffer needs 2 * reach + 1 places.
// P itself is copied without a test, so the caller makes sure that it holds a letter.
int TRunSet::LettersThrough(const char16_t* cells, QPoint dim, QPoint P, QPoint step, int reach, char16_t* line,
                            int& here)
{
    // The steps from P along (dx, dy) that stay inside the grid, at most
    // reach.
    const auto room = [&](int dx, int dy) {
        int r = reach;
        if (dx != 0)
            r = std::min(r, dx > 0 ? dim.x() - 1 - P.x() : P.x());
        if (dy != 0)
            r = std::min(r, dy > 0 ? dim.y() - 1 - P.y() : P.y());
        return r;
    };
    // Cells are stored column by column.
    const int stride = step.x() * dim.y() + step.y();
    const char16_t* c = cells + (P.x() * dim.y() + P.y());
    int before = 0;
    // The room is worked out first, since in this storage a step past the top or bottom would land
    // in the neighbouring column instead of outside the array.
    for (const int most = room(-step.x(), -step.y()); before < most && c[-(before + 1) * stride] > kWSBlocked;)
        ++before;
    int after = 0;
    for (const int most = room(step.x(), step.y()); after < most && c[(after + 1) * stride] > kWSBlocked;)
        ++after;
    int n = 0;
    for (int i = -before; i <= after; ++i)
        line[n++] = c[i * stride];
    here = before;
    return n;
}

// Looks for black-listed runs that the word just put in has created, so putWord must have run
// already. Runs lying wholly inside the word are its own letters and don't count.
bool TRunSet::NewRunAt(const TGridDF& g, QPoint start, TDirection dir, int len) const
{
    if (m_count == 0)
        return false;
    const int axisOfWord = int(dir) & 3;
    const QPoint step = DirectionStep(dir);
    const auto letter = [&](QPoint q) {
        return g.Inside(q) && g.getChar(q) > kWSBlocked;
    };
    // Along the word's own line only runs that reach past one of its ends
    // can be accidents.
    const bool ownLine = letter(start - step) || letter(start + step * len);
    std::array<char16_t, 16> line{};
    for (int w = 0; w < len; ++w) {
        const QPoint P = start + step * w;
        // A run made by this word has at least one new letter in it and is found from that square,
        // so shared squares can be skipped.
        if (g.isLinked(P))
            continue; // an earlier word's or a given letter: its runs were checked then
        for (const TDirection axis : {northEast, east, southEast, south}) {
            const bool own = int(axis) == axisOfWord;
            if (own && !ownLine)
                continue;
            // Along the word's line the runs are read in the word's own
            // direction, so that its span is easy to tell.
            const QPoint s = own ? step : DirectionStep(axis);
            if (!letter(P - s) && !letter(P + s))
                continue; // no run through the square on this line
            int here = 0;
            const int n = LettersThrough(g.Grid.data(), g.dim, P, s, m_maxLen - 1, line.data(), here);
            if (n < 3)
                continue;
            // first is the place of the word's first letter in line, and may be negative when the
            // buffer starts inside the word. At w = 3 with here = 4 it is 1, so a word of five
            // letters covers 1 to 5. On the other axes both are -1, which excludes no run.
            const int first = own ? here - w : -1;
            const int last = own ? first + len - 1 : -1;
            if (RunThrough(line.data(), n, here, first, last))
                return true;
        }
    }
    return false;
}

bool TRunSet::RunThrough(const char16_t* line, int n, int here, int ownFirst, int ownLast) const
{
    if (m_count == 0)
        return false;
    // Only the letters up to a key's length from here can be in a run
    // through it.
    const int lo = std::max(0, here - m_maxLen + 1), hi = std::min(n, here + m_maxLen);
    if (hi - lo < 3)
        return false;
    const auto own = [&](int from, int len) {
        return from >= ownFirst && from + len - 1 <= ownLast;
    };
    if (!m_packed) {
        for (int from = lo; from <= here && from + 3 <= hi; ++from) {
            // The shortest length tried is the one that just reaches here, as runs that end before
            // it don't pass through the square.
            for (int len = std::max(3, here - from + 1); len <= m_maxLen && from + len <= hi; ++len) {
                if (!own(from, len) && HoldsEitherWay(line + from, len))
                    return true;
            }
        }
        return false;
    }
    std::array<uint8_t, 32> code{};
    for (int i = lo; i < hi; ++i)
        code[size_t(i)] = CodeOf(line[i]);
    const bool bits = !m_starts.empty();
    for (int from = lo; from <= here && from + 3 <= hi; ++from) {
        const uint8_t a = code[size_t(from)], b = code[size_t(from + 1)], c = code[size_t(from + 2)];
        if (a == 0 || b == 0 || c == 0)
            continue;
        const unsigned kinds = bits ? StartKinds(StartOf(a, b, c)) : kThree | kLonger;
        if (kinds == 0)
            continue;
        // The letters' codes, one more per length.
        uint64_t codes = (uint64_t(a) << 16) | (uint64_t(b) << 8) | c;
        for (int len = 3; len <= m_maxLen && from + len <= hi; ++len) {
            // Each step appends one code to the number, so longer runs aren't packed from the
            // start again. A letter no key has, or a beginning no longer key shares, ends this
            // starting place.
            if (len > 3) {
                const uint8_t k = code[size_t(from + len - 1)];
                if (k == 0 || !(kinds & kLonger))
                    break;
                codes = (codes << 8) | k;
            }
            // The run is passed over for now, but its codes stay in the number because a longer
            // run from the same place may still count.
            if (from + len - 1 < here || own(from, len))
                continue;
            // Builds the same number as Pack: the length above the letter codes. With the triple
            // bits at hand, three letters are decided without the table.
            if (bits && len == 3 ? (kinds & kThree) != 0 : HoldsPacked((uint64_t(len) << (8 * len)) | codes))
                return true;
        }
    }
    return false;
}

// Checks the current layout and fills its unused squares as it goes; true refuses the layout.
// Checkedgrid receives the letters to show and m_checkedKeys their keys for comparing, and both
// use the same cell index. ShowFill then draws exactly the letters that were checked.
bool TWordSearchFiller::HasAccidentalWords()
{
    if (m_alphabetKeys.size() != m_alphabet.size())
        m_alphabetKeys = KeyedLetters(m_alphabet);
    if (m_targetKeys.size() != UnusedTarget.size())
        m_targetKeys = KeyedLetters(UnusedTarget);
    Checkedgrid = Grid.Grid;
    m_checkedKeys = Grid.Grid; // the placed and given letters are keys already
    m_checkedFilled = true;
    const int cols = Grid.dim.x(), rows = Grid.dim.y();
    const auto at = [&](QPoint q) {
        return m_checkedKeys[size_t(q.x() * rows + q.y())];
    };
    // Every black-listed run of placed letters was refused as its word went
    // in; the letters given before the fill, and second copies of placed
    // words, are looked for over the whole grid.
    if (MaxCheckLen >= 3 && (m_givenLetters || CheckAccidentRepeat)) {
        for (int x = 0; x < cols; ++x) {
            for (int y = 0; y < rows; ++y) {
                const QPoint P(x, y);
                if (at(P) <= kWSBlocked)
                    continue;
                // All eight directions are tried from each letter, so a run needs reading only
                // forwards here. It grows by one letter at a time and is tested at each length
                // from three. A run inside a placed word on the same line is that word's own and
                // is passed over.
                for (int d = 0; d < 8; ++d) {
                    const QPoint s = DirectionStep(TDirection(d));
                    std::array<char16_t, 8> run{};
                    int n = 0;
                    run[size_t(n++)] = at(P);
                    QPoint q = P + s;
                    while (n < MaxCheckLen && Grid.Inside(q) && at(q) > kWSBlocked) {
                        run[size_t(n++)] = at(q);
                        q += s;
                        if (n >= 3
                            && (BlackRun(run.data(), n)
                                || (CheckAccidentRepeat
                                    && WordList.hasWord(
                                        QString::fromRawData(reinterpret_cast<const QChar*>(run.data()), n))))
                            && !WordList.isContainedInDirection(n, P, TDirection(d)))
                            return true;
                    }
                }
            }
        }
    }
    // The unused cells, row by row: the hidden phrase's letters, or letters
    // of the alphabet that make no word.
    int next = 0;
    // The order is the one in which ShowFill lays out the phrase. Squares further on are still
    // empty and end a run, so a run through several unused squares is tested when the last of them
    // is filled.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            const size_t i = size_t(x * rows + y);
            if (Checkedgrid[i] != kWSEmpty)
                continue;
            if (CheckLeftovers) {
                if (next >= UnusedTarget.size())
                    continue;
                Checkedgrid[i] = UnusedTarget[next].unicode();
                m_checkedKeys[i] = m_targetKeys[next++].unicode();
                if (MaxCheckLen >= 3 && CellMakesWord(x, y))
                    return true;
            } else if (!m_alphabet.isEmpty()) {
                const int n = int(m_alphabet.size());
                // Starts at a random letter and goes once round the alphabet until one makes no
                // word. With 26 letters and first = 24 the order is 24, 25, 0, 1 and so on. When
                // none will do, the whole layout is refused.
                const int first = int(Rnd(uint32_t(n)));
                bool placed = false;
                for (int t = 0; t < n && !placed; ++t) {
                    Checkedgrid[i] = m_alphabet[(first + t) % n].unicode();
                    m_checkedKeys[i] = m_alphabetKeys[(first + t) % n].unicode();
                    placed = MaxCheckLen < 3 || !CellMakesWord(x, y);
                }
                if (!placed)
                    return true;
            }
            // Neither phrase nor alphabet: the square stays blank.
        }
    }
    return false;
}

// Tests the lines through an unused square that has just been given a letter. No placed word
// covers such a square, so any listed run through it is an accident and needs no comparison with
// the placed words' positions.
bool TWordSearchFiller::CellMakesWord(int x, int y)
{
    const QPoint P(x, y);
    std::array<char16_t, 16> line{};
    std::array<char16_t, 8> back{};
    for (const TDirection d : {northEast, east, southEast, south}) {
        // The letters through the cell on this line, at most MaxCheckLen - 1
        // on either side.
        int here = 0;
        const int n = TRunSet::LettersThrough(m_checkedKeys.data(), Grid.dim, P, DirectionStep(d), MaxCheckLen - 1,
                                              line.data(), here);
        if (n < 3)
            continue;
        if (CheckAccidentBlacklist && m_blackRuns.RunThrough(line.data(), n, here))
            return true;
        if (!CheckAccidentRepeat)
            continue;
        // A second copy of a placed word, read either way.
        for (int len = 3; len <= MaxCheckLen; ++len) {
            // These limits keep here inside the run: from is at least here - len + 1 and at most
            // here.
            for (int from = std::max(0, here - len + 1); from <= here && from + len <= n; ++from) {
                for (int i = 0; i < len; ++i)
                    back[size_t(i)] = line[size_t(from + len - 1 - i)];
                if (WordList.hasWord(QString::fromRawData(reinterpret_cast<const QChar*>(line.data() + from), len))
                    || WordList.hasWord(QString::fromRawData(reinterpret_cast<const QChar*>(back.data()), len)))
                    return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- the run

void TWordSearchFiller::ShowHardTargetHint()
{
    const QString text
        = QStringLiteral("Tu palabra o frase oculta es bastante corta para el número de casillas libres que quedan "
                         "después de rellenar con esta lista de palabras.\r\r")
        + QStringLiteral("Hasta ahora, el mejor relleno tiene %1 casillas libres, pero tu palabra oculta \"%2\" solo "
                         "tiene %3 letras.\r\r")
              .arg(MinUnused)
              .arg(FormattedHiddenWord)
              .arg(UnusedTarget.size())
        + QStringLiteral("Usar una lista de palabras más grande, un tamaño de grilla más pequeño o una palabra oculta "
                         "más larga puede ayudar a hacer posible el relleno.");
    // While another hint is open (the one the fill starts with, say) this
    // one would be dropped unseen: it is asked again a second later.
    bool shown = false;
    // shown is captured by reference and read afterwards, so this depends on Synchronize returning
    // only when the function has run.
    Synchronize([text, &shown] {
        if (HintShowing())
            return;
        shown = true;
        ShowHintDlg(kWSFillCaption, text, -1, QStringLiteral("WordSearchTarget"));
    });
    if (shown)
        WarnedHardTarget = true;
    else
        m_hintRetryAt = NowMs() + 1000;
}

// A Clock that has been set replaces the system time for the hint's waiting times.
int64_t TWordSearchFiller::NowMs() const
{
    return Clock ? Clock() : WSNowMs();
}

void TWordSearchFiller::NoWordsFitMessage()
{
    Synchronize([] {
        MsgBox(QStringLiteral("¡No existen palabras que puedan caber en la grilla!"), kWSFillCaption,
               MB_OK | MB_ICONERROR);
    });
}

// Runs the whole fill: it refuses hopeless settings, repeats attempts until a quit request, and
// then keeps or clears the layout. EndFill is called after the error handling, so a fill that was
// refused, cancelled or broken off by an exception reaches it too.
void TWordSearchFiller::Execute()
{
    try {
        const int target = int(UnusedTarget.size());
        int shortest = INT_MAX;
        for (const QString& k : wordStrs)
            shortest = std::min(shortest, int(k.size()));
        // With no given letter every word takes squares of its own.
        const int room = Grid.EmptyCells() - (m_givenLetters ? 0 : shortest);
        if (TotWords < 1) {
            NoWordsFitMessage();
            WantingQuit = fcCancel;
        } else if (CheckLeftovers && target > room) {
            Synchronize([target, room] {
                MsgBox(QStringLiteral("La palabra o frase oculta tiene %1 letras, pero con una sola palabra en la "
                                      "grilla quedan como máximo %2 cuadrados libres.")
                           .arg(target)
                           .arg(std::max(0, room)),
                       kWSFillCaption, MB_OK | MB_ICONERROR);
            });
            WantingQuit = fcCancel;
        } else {
            // A seed of 0 asks for a different fill each time and is replaced by the time of day
            // in milliseconds. The seed in use is recorded afterwards.
            if (m_wso.Seed == 0)
                m_wsRng.SetSeed(uint32_t(WSNowMs()));
            Seed = m_wsRng.Seed();
            SetAllowedDirections();
            // Prepared here because HasAccidentalWords renews these keys only when the length
            // differs, which wouldn't notice another phrase of the same length.
            if ((CheckAccidentBlacklist || CheckAccidentRepeat) && CheckLeftovers)
                m_targetKeys = KeyedLetters(UnusedTarget);
            // Without a black list no length has been set, so the search for second copies gets
            // its own limit of at most six letters.
            if (CheckAccidentRepeat && MaxCheckLen == 0)
                MaxCheckLen = std::min(6, std::max(Grid.dim.x(), Grid.dim.y()));
            MaxToTryNum = 50;
            WSStartTime = NowMs();
            WarnedHardTarget = false;
            m_hintRetryAt = 0;
            // Attempts that could place no word at all: with every word in
            // the candidate window one is enough to know that none fits.
            const int giveUpAfter = TotWords <= 501 ? 1 : 200;
            int idle = 0;
            while (!Pending()) {
                RunAttempt();
                // Tries counts placements, so zero means that not even a first word went in. Any
                // success sets the row back to zero.
                if (Tries == 0 && maxWords == 0 && !Pending()) {
                    if (++idle >= giveUpAfter) {
                        NoWordsFitMessage();
                        WantingQuit = fcCancel;
                        break;
                    }
                } else
                    idle = 0;
            }
            const int32_t q = WantingQuit.load();
            if (q == fcAccept)
                Synchronize([this] {
                    // The letters and keywords of the layout are no undo
                    // step: an undo would take letters out from under the
                    // keywords' circles. The history before it goes too.
                    if (m_grid && m_grid->HistList())
                        m_grid->HistList()->Clear();
                    AddFilledWords();
                });
            else if (q > fcAccept)
                Synchronize([this] { ClearFill(); });
        }
    } catch (...) {
        ReportException(std::current_exception());
        WantingQuit = fcCancel;
        // Clearing can raise as well, and the exception must not get past this point, or EndFill
        // would be skipped.
        try {
            Synchronize([this] { ClearFill(); });
        } catch (...) {
            ReportException(std::current_exception());
        }
    }
    Synchronize([this] { EndFill(); });
}

// ---------------------------------------------------------------- main thread

void TWordSearchFiller::SetGridKeyWords(const std::vector<TWordSearchPreviousFill::Word>& placed)
{
    // Replaces the key words of the layout shown before and leaves the earlier ones. The letters
    // must be in the puzzle grid already, since GridString is asked from it; DrawStoredFill keeps
    // that order.
    TGrid& g = *m_grid;
    if (int(g.KeyWords.size()) > StartKeyWordCount)
        g.KeyWords.resize(size_t(StartKeyWordCount));
    for (const TWordSearchPreviousFill::Word& w : placed) {
        auto k = std::make_unique<TKeyWord>();
        k->StartP = w.Start + QPoint(1, 1);
        k->EndP = w.End + QPoint(1, 1);
        k->KWord = w.Form;
        k->GridString = g.KeyWordString(*k, true);
        g.KeyWords.push_back(std::move(k));
    }
}

void TWordSearchFiller::ShowFill()
{
    if (!m_grid)
        return;
    TGrid& g = *m_grid;
    const TWSNoHistory noHistory(m_grid);
    // Taken before a new entry is added. When the user has gone back to an older layout, new ones
    // are stored without changing what is on the screen.
    const bool latestShown = FillShowingNum.load() == int(m_wsFills.size());
    const int cols = Grid.dim.x(), rows = Grid.dim.y();
    const std::vector<char16_t>& cells = m_checkedFilled ? Checkedgrid : Grid.Grid;
    // One character per square, row by row, unlike the engine's column order. A zero character
    // tells DrawStoredFill to leave the square alone.
    QString chars(g.xmaxymax(), QChar(0));
    int next = 0;
    for (int y = 0; y < rows && y < g.ymax(); ++y) {
        for (int x = 0; x < cols && x < g.xmax(); ++x) {
            const size_t i = size_t(x * rows + y);
            char16_t c = cells[i];
            if (c == kWSBlocked || mainGrid.Grid[i] != kWSEmpty)
                continue; // not a letter square, or a given letter
            if (c == kWSEmpty) {
                // The phrase goes into the empty squares in reading order, and squares beyond its
                // end are shown blank. Cells from Checkedgrid already have their letters and come
                // here only where the check left them empty.
                if (CheckLeftovers)
                    c = next < UnusedTarget.size() ? UnusedTarget[next++].unicode() : kVocabEmpty;
                else if (!m_alphabet.isEmpty())
                    c = m_alphabet[int(Rnd(uint32_t(m_alphabet.size())))].unicode();
                else
                    c = kVocabEmpty;
            }
            chars[y * g.xmax() + x] = QChar(c);
        }
    }
    // The checked letters belong to this one layout, so the mark is taken back before the search
    // moves on.
    m_checkedFilled = false;
    TWordSearchPreviousFill shown;
    shown.Chars = chars;
    shown.NumFills = WordList.getLength();
    for (const TKwdDF& k : WordList.list)
        shown.KeyWords.push_back(TWordSearchPreviousFill::Word{k.startPoint, k.endPoint, wordStrs[size_t(k.word)],
                                                               FormStrs[size_t(k.word)]});
    if (latestShown)
        DrawStoredFill(shown, false);
    if (!m_wsFills.empty() && m_wsFills.back().Chars == chars)
        return;
    // Better layouts of the same try overwrite the last entry, so the history keeps one layout per
    // try. A new entry is opened only after a reset or when there is none yet.
    if (!(m_wsFillTry == m_wsLastFillTry && !m_wsFills.empty())) {
        m_wsFills.emplace_back();
        if (latestShown)
            FillShowingNum.store(int(m_wsFills.size()));
        MaxFillNum.store(INT32_MAX);
    }
    shown.StatusText = QStringLiteral("Rellenar %u ")
        + QStringLiteral("(%1 de %2 palabras; %3 cuadrados no usados)")
              .arg(m_wsBest.NumWords)
              .arg(TotWords)
              .arg(Grid.EmptyCells());
    m_wsFills.back() = std::move(shown);
    LastNumLets = Grid.getNumOfChar();
    if (FillShowingNum.load() == int(m_wsFills.size())) {
        StatusText = m_wsFills.back().StatusText;
        if (Host && Host->FillWindowActive())
            Host->FillStatus(GetPanelStatusText());
    }
    if (Host)
        Host->FillHistoryChanged();
    m_wsLastFillTry = m_wsFillTry;
}

// Draws a stored layout in the puzzle grid. Only squares whose content differs are written.
// Letters come first, then the key words, then the hidden letters, all with the undo list off; the
// view is redrawn once at the end.
void TWordSearchFiller::DrawStoredFill(const TWordSearchPreviousFill& f, bool withStatus)
{
    TGrid& g = *m_grid;
    {
        const TWSNoHistory noHistory(m_grid);
        g.ClearTempBold();
        for (int i = 0; i < int(f.Chars.size()) && i < g.xmaxymax(); ++i) {
            const char16_t c = f.Chars[i].unicode();
            TSquare* sq = g.Square(i);
            if (c == 0 || !sq || !sq->IsLet())
                continue;
            if (c == kVocabEmpty) {
                if (!sq->IsBlank())
                    g.RestoreLetterOrBlock(QString(QChar(BlankLetter)), sq);
            } else if (sq->LetterText() != QString(QChar(c)))
                g.RestoreLetterOrBlock(QString(QChar(c)), sq);
        }
        SetGridKeyWords(f.KeyWords);
        g.GetHiddenLetters(false, true);
    }
    if (withStatus) {
        StatusText = f.StatusText;
        if (Host && Host->FillWindowActive())
            Host->FillStatus(GetPanelStatusText());
    }
    if (IGridView* view = g.View())
        view->RedrawAll();
    if (WantingQuit.load() != fcCancel)
        ShowWordsUsedNow(true);
    if (Host)
        Host->RefreshFillStats();
}

void TWordSearchFiller::ChangeFillShown(bool Next)
{
    if (!m_grid)
        return;
    // Past the newest the engine starts counting from zero words again.
    if (const TWordSearchPreviousFill* f = StepFillShown(m_wsFills, m_wsReset, Next)) {
        DrawStoredFill(*f, true);
        if (Host)
            Host->FillHistoryChanged();
    }
}

void TWordSearchFiller::DeleteShownFill()
{
    EraseShownFill(m_wsFills);
}

// Blanks the squares that were empty in mainGrid and drops the key words added by the fill. Given
// letters and earlier key words stay.
void TWordSearchFiller::ClearFill()
{
    if (!m_grid)
        return;
    TGrid& g = *m_grid;
    {
        const TWSNoHistory noHistory(m_grid);
        g.ClearTempBold();
        const int rows = mainGrid.dim.y();
        for (int y = 0; y < g.ymax() && y < rows; ++y) {
            for (int x = 0; x < g.xmax() && x < mainGrid.dim.x(); ++x) {
                TSquare* sq = g.GetSq(x + 1, y + 1);
                if (sq && sq->IsLet() && mainGrid.Grid[size_t(x * rows + y)] == kWSEmpty && !sq->IsBlank())
                    g.RestoreLetterOrBlock(QString(QChar(BlankLetter)), sq);
            }
        }
        if (int(g.KeyWords.size()) > StartKeyWordCount)
            g.KeyWords.resize(size_t(StartKeyWordCount));
    }
    if (Host)
        Host->FillStatus(QString());
    if (IGridView* view = g.View())
        view->RedrawAll();
}

void TWordSearchFiller::AddFilledWords()
{
    if (!m_wso.FilledWords || !m_grid)
        return;
    // Runs over all key words of the puzzle, including those from before the fill. They are stored
    // in upper case without punctuation, whatever letter equivalence the fill used.
    for (const auto& k : m_grid->KeyWords) {
        const QString w = UserUpperCase(StripSpaceAndPunctuation(k->KWord));
        if (!w.isEmpty())
            m_wso.FilledWords->append(w);
    }
}

void TWordSearchFiller::ShowWordsUsedNow(bool onlyIfVisible)
{
    if (!Host || !m_grid || (onlyIfVisible && !Host->WordsUsedWindowShown()))
        return;
    QStringList used;
    for (const auto& k : m_grid->KeyWords)
        used << k->KWord;
    used.sort(Qt::CaseInsensitive);
    // Each line is looked up in the used words one by one, which would be slow for a large source.
    // From 5000 lines on the window gets a null pointer instead of a list of unused words.
    if (m_sourceLines.size() >= 5000) {
        Host->ShowWordsUsedWindow(used, nullptr, onlyIfVisible);
        return;
    }
    QStringList unused;
    for (const QString& line : m_sourceLines) {
        // The comparison is exact and works because a placed key word carries the trimmed line as
        // its form.
        if (!used.contains(line.trimmed()))
            unused << line.trimmed();
    }
    Host->ShowWordsUsedWindow(used, &unused, onlyIfVisible);
}

void TWordSearchFiller::ShowWordsUsed()
{
    ShowWordsUsedNow(false);
}

} // namespace qlx
