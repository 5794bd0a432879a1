// Operations on the grid's letters as a whole: the letter code of coded
// puzzles, the hidden letters of word searches, accidental words, and the
// small per-slot toggles.

#include "base/CodePages.h"
#include "base/Hourglass.h"
#include "base/LetterMaps.h"
#include "base/Random.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/MsgBox.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/WordListList.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ranges>

namespace qlx {

namespace {

// Codes drawn before the last one stands although it spells a black-listed
// word: a list whose entries every order of the alphabet contains would
// otherwise never let the draw end.
constexpr int kMaxCodeDraws = 1000;

QString CodePair(int n, const QString& letter)
{
    return QString::number(n) + QLatin1Char('=') + letter;
}

// The candidate words of every length seen as one prefix tree, grown only
// where the grid's runs lead. A node is a key prefix; it keeps, for each
// longer length that still has candidates starting with it, the range of
// those candidates in that length's sorted list, and whether a candidate
// is the prefix itself. A child narrows its parent's ranges on one letter
// column, so a run is read letter by letter, each prefix is looked up once
// per search however many runs share it, and a run ends as soon as no
// candidate continues it.
class TPrefixTree {
public:
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kRoot = 0;

    // lists[n]: the sorted, not randomised candidates of n letters, or null.
    explicit TPrefixTree(const std::vector<const TWideAutoWordList*>& lists)
        : m_lists(lists)
    {
        m_table.assign(kFirstTableSize, TSlot{});
        TNode root;
        root.FirstRange = 0;
        for (size_t n = 1; n < lists.size(); ++n)
            if (lists[n] && lists[n]->Count() > 0 && lists[n]->SList->Len == int(n) && lists[n]->SList->CompStore()) {
                m_ranges.push_back({int32_t(n), 0, int32_t(lists[n]->Count())});
                ++root.RangeCount;
            }
        m_nodes.push_back(root);
    }

    // The node of the prefix extended by c; kNone when no candidate starts
    // with it.
    int32_t Child(int32_t node, char16_t c)
    {
        const uint64_t key = (uint64_t(uint32_t(node)) << 16) | c;
        size_t i = Hash(key) & (m_table.size() - 1);
        while (m_table[i].Key != kEmptyKey) {
            if (m_table[i].Key == key)
                return m_table[i].Child;
            i = (i + 1) & (m_table.size() - 1);
        }
        const int32_t child = Make(node, c);
        m_table[i] = {key, child};
        if (++m_used * 2 > m_table.size())
            Grow();
        return child;
    }
    // A candidate is the prefix itself.
    bool IsWord(int32_t node) const { return m_nodes[size_t(node)].IsWord; }
    // Some candidate is longer than the prefix.
    bool Grows(int32_t node) const { return m_nodes[size_t(node)].RangeCount > 0; }

private:
    struct TRange {
        int32_t Len;
        int32_t From; // entries [From, To) of the list of Len letters
        int32_t To;
    };
    struct TNode {
        int32_t FirstRange = 0;
        int32_t RangeCount = 0;
        int32_t Depth = 0; // letters in the prefix
        bool IsWord = false;
    };
    struct TSlot {
        uint64_t Key = kEmptyKey;
        int32_t Child = kNone;
    };
    static constexpr uint64_t kEmptyKey = ~uint64_t(0);
    static constexpr size_t kFirstTableSize = 4096;

    static size_t Hash(uint64_t key) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 20); }

    void Grow()
    {
        std::vector<TSlot> old(m_table.size() * 2);
        old.swap(m_table);
        for (const TSlot& s : old) {
            if (s.Key == kEmptyKey)
                continue;
            size_t i = Hash(s.Key) & (m_table.size() - 1);
            while (m_table[i].Key != kEmptyKey)
                i = (i + 1) & (m_table.size() - 1);
            m_table[i] = s;
        }
    }

    int32_t Make(int32_t parent, char16_t c)
    {
        const TNode p = m_nodes[size_t(parent)];
        TNode n;
        n.FirstRange = int32_t(m_ranges.size());
        n.Depth = p.Depth + 1;
        for (int32_t k = 0; k < p.RangeCount; ++k) {
            const TRange r = m_ranges[size_t(p.FirstRange + k)];
            const TWideAutoWordList& list = *m_lists[size_t(r.Len)];
            int32_t from = r.From;
            int32_t to = r.To;
            if (p.Depth == 0 && list.WordStarters.size() == 65537) {
                from = list.WordStarters[c].Pos1;
                to = list.WordStarters[c].Pos2;
            } else {
                // The range shares the parent's letters: its entries are in
                // order of the letter at Depth.
                const char16_t* column = list.SList->CompStore() + p.Depth;
                // The first entry of [lo, hi) whose letter is not before
                // the bound (hi when all are).
                const auto firstPast = [&](int32_t lo, int32_t hi, auto before) {
                    while (lo < hi) {
                        const int32_t mid = lo + (hi - lo) / 2;
                        if (before(column[size_t(mid) * size_t(r.Len)]))
                            lo = mid + 1;
                        else
                            hi = mid;
                    }
                    return lo;
                };
                from = firstPast(from, to, [&](char16_t l) { return l < c; });
                to = firstPast(from, to, [&](char16_t l) { return l <= c; });
            }
            if (from >= to)
                continue;
            if (r.Len == n.Depth) {
                n.IsWord = true;
            } else {
                m_ranges.push_back({r.Len, from, to});
                ++n.RangeCount;
            }
        }
        if (!n.IsWord && n.RangeCount == 0)
            return kNone;
        m_nodes.push_back(n);
        return int32_t(m_nodes.size() - 1);
    }

    std::vector<const TWideAutoWordList*> m_lists;
    std::vector<TNode> m_nodes;
    std::vector<TRange> m_ranges;
    std::vector<TSlot> m_table;
    size_t m_used = 0;
};

// The candidate lists of the last accidental-word search and what they were
// built from.
struct TAccidentalLists {
    const TWordList* List = nullptr;
    QString File;
    QDateTime Modified;
    qint64 Size = -1;
    uint32_t NumWords = 0;
    int MaxScore = 0;
    QStringList Black;
    qsizetype MaxKeyLen = 0;
    std::vector<std::unique_ptr<TWideAutoWordList>> ByLength;
    std::unique_ptr<TPrefixTree> Tree;

    bool SameSource(const TAccidentalLists& o) const
    {
        return List == o.List && File == o.File && Modified == o.Modified && Size == o.Size && NumWords == o.NumWords
            && MaxScore == o.MaxScore && Black == o.Black && MaxKeyLen == o.MaxKeyLen;
    }
};

TAccidentalLists& AccidentalListsCache()
{
    static TAccidentalLists cache;
    return cache;
}

} // namespace

void TGrid::GenerateWorkoutSolution()
{
    Kind().WorkoutSolution.clear();
    if (Kind().AlphabetW.isEmpty())
        return;
    QStringList black;
    if (m_host) {
        if (const std::optional<QStringList> loaded = m_host->LoadBlackList()) {
            // One letter is in every code: such entries cannot be avoided.
            for (const QString& entry : *loaded)
                if (entry.trimmed().size() >= 2)
                    black << entry.trimmed().toUpper();
        }
    }
    TRandom& rng = GlobalRandom();
    for (int draw = 1;; ++draw) {
        Kind().WorkoutSolution.clear();
        QString s = Kind().AlphabetW;
        QString t;
        for (int i = 1; i <= Kind().AlphabetW.size(); ++i) {
            const qsizetype r = qsizetype(rng.Below(uint32_t(s.size())));
            Kind().WorkoutSolution << CodePair(i, QString(s[r]));
            t += s[r];
            s.remove(r, 1);
        }
        if (draw >= kMaxCodeDraws)
            return;
        const QString upper = t.toUpper();
        bool spells = false;
        for (const QString& entry : std::as_const(black))
            if (upper.contains(entry)) {
                spells = true;
                break;
            }
        if (!spells)
            return;
    }
}

QString TGrid::GetOldWorkoutSolution() const
{
    if (ClueSettings().Numbering != TNumberingMethod::ByLetter
        || Kind().WorkoutSolution.size() != Kind().AlphabetW.size())
        return QString();
    QString result;
    for (qsizetype i = 0; i < Kind().WorkoutSolution.size(); ++i) {
        const QString& pair = Kind().WorkoutSolution[i];
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        if (eq < 0 || pair.left(eq) != QString::number(i + 1) || value.size() != 1 || !Kind().AlphabetW.contains(value))
            return QString();
        result += value;
    }
    return result;
}

void TGrid::SetOldWorkoutSolution(const QString& s)
{
    Kind().WorkoutSolution.clear();
    for (qsizetype i = 0; i < s.size(); ++i)
        Kind().WorkoutSolution << CodePair(int(i) + 1, QString(s[i]));
}

void TGrid::GetSeqCodeSolution(QStringList& w) const
{
    w.clear();
    QStringList seen;
    for (const auto& sq : m_squares) {
        if (!sq->IsNonBlankLetter() || seen.contains(sq->LetterText()))
            continue;
        seen << sq->LetterText();
        w << CodePair(int(seen.size()), sq->LetterText());
    }
}

QString TGrid::GetSeqCodeWorkoutAlias() const
{
    QStringList pairs;
    GetSeqCodeSolution(pairs);
    QString result;
    for (const QString& pair : std::as_const(pairs))
        result += pair.mid(pair.indexOf(QLatin1Char('=')) + 1);
    const QString used = result;
    for (QChar c : Kind().AlphabetW)
        if (!used.contains(c))
            result += c;
    return result;
}

// ---------------------------------------------------------------- hidden letters

std::vector<TSquare*> TGrid::UncoveredLetterSquares() const
{
    std::vector<TSquare*> squares;
    for (const auto& sq : m_squares) {
        if (!sq->IsLet())
            continue;
        const bool covered
            = std::any_of(KeyWords.begin(), KeyWords.end(), [&](const auto& k) { return k->HasSquare(sq->Pos()); });
        if (!covered)
            squares.push_back(sq.get());
    }
    return squares;
}

int TGrid::UnCircledSquares() const
{
    return int(UncoveredLetterSquares().size());
}

QString TGrid::GetHiddenLetters(bool doSel, bool tempB)
{
    if (doSel)
        ClearSelection();
    if (tempB)
        ClearTempBold();
    QString letters;
    for (TSquare* sq : UncoveredLetterSquares()) {
        letters += sq->WideLetter();
        if (tempB)
            sq->SetTempBold(1);
        if (doSel) {
            SelectSquare(sq);
            Input().SomeSel = true;
        }
    }
    return letters == WordSearch().LastHiddenLetters ? WordSearch().lastHiddenWord : letters;
}

void TGrid::SetHiddenLetters(const QString& value)
{
    const QString letters = UserUpperCase(StripSeparators(value));
    WordSearch().LastHiddenLetters = letters;
    qsizetype k = 0;
    for (TSquare* sq : UncoveredLetterSquares()) {
        if (k >= letters.size()) {
            // Too few letters: the rest keep theirs.
            if (m_view)
                m_view->RedrawAll();
            return;
        }
        PutChar(QString(letters[k++]), sq);
    }
    WordSearch().lastHiddenWord = value.trimmed();
    if (m_view)
        m_view->RedrawAll();
}

// ---------------------------------------------------------------- accidental words

bool TGrid::CalcAccidental(bool useBlacklist, const QString& listName, std::vector<TAccidentalWord>* words,
                           int maxScore)
{
    const TWordListNameList* open = m_host ? m_host->OpenWordLists() : nullptr;
    TWordList* list = nullptr;
    if (!useBlacklist) {
        const int index = open ? open->IndexOf(listName) : -1;
        list = index >= 0 ? open->GetList(index) : nullptr;
        if (!list) {
            MsgBox(QStringLiteral("No se puede abrir la lista de palabras para la corrección ortográfica."),
                   QStringLiteral("Ortografía"), MB_ICONERROR);
            return false;
        }
    }
    if (!words)
        return false;
    THourglassScope hourglass;

    QStringList keys; // the keywords' letters, sorted, case-sensitive
    if (IsWordSearch()) {
        for (const auto& k : KeyWords)
            keys << KeyWordString(*k, true);
        keys.sort(Qt::CaseSensitive);
        keys.removeDuplicates();
    }
    QStringList black;
    if (useBlacklist && m_host)
        black = m_host->LoadBlackList().value_or(QStringList());
    words->clear();

    // Each square's text and its part of a run's key, found once.
    std::vector<QString> squareTexts(m_squares.size());
    std::vector<QString> squareKeys(m_squares.size());
    qsizetype longestKey = 1;
    for (size_t i = 0; i < m_squares.size(); ++i) {
        const TSquare& sq = *m_squares[i];
        if (!sq.IsNonBlankLetter())
            continue;
        squareTexts[i] = sq.LetterText();
        squareKeys[i] = list ? list->UnPunctEquiv(squareTexts[i]) : squareTexts[i].toUpper();
        longestKey = std::max(longestKey, squareKeys[i].size());
    }
    const auto indexOf = [&](const QPoint& p) {
        return size_t(p.x() + m_xmax * (p.y() - 1) - 1);
    };
    // No key is longer than the longest line of squares holds; a word list
    // holds no longer words, a black list may.
    qsizetype maxKeyLen = qsizetype(std::max(m_xmax, m_ymax)) * longestKey;
    if (list) {
        maxKeyLen = std::min<qsizetype>(maxKeyLen, lst::MaxLen);
    } else {
        // Nor longer than the longest black-listed entry upper-cased (which
        // writes at most three letters for one): a list per length up to it.
        qsizetype longestEntry = 0;
        for (const QString& entry : std::as_const(black))
            longestEntry = std::max(longestEntry, entry.size());
        maxKeyLen = std::min(maxKeyLen, 3 * longestEntry);
    }

    // One candidate list per length, seen as one prefix tree. Building them
    // costs most of a search; they stay while the list (its file), the
    // score limit, the black list and the lengths asked for are the same,
    // so a page refreshed after an edit reads the grid alone.
    TAccidentalLists wanted;
    wanted.List = list;
    if (list) {
        const QFileInfo info(list->FileName);
        wanted.File = list->FileName;
        wanted.Modified = info.lastModified();
        wanted.Size = info.size();
        wanted.NumWords = list->NumWords;
        wanted.MaxScore = maxScore;
    } else {
        wanted.Black = black;
    }
    wanted.MaxKeyLen = maxKeyLen;
    static std::mutex cacheMutex;
    std::lock_guard<std::mutex> cacheLock(cacheMutex);
    TAccidentalLists& cache = AccidentalListsCache();
    if (!cache.Tree || !cache.SameSource(wanted)) {
        cache = std::move(wanted);
        // The list is closed again on every way out.
        struct TCloseList {
            TWordList* list = nullptr;
            ~TCloseList()
            {
                if (list)
                    list->CloseForRead();
            }
        } closeList;
        if (list) {
            list->OpenForRead();
            closeList.list = list;
        }
        cache.ByLength.resize(size_t(maxKeyLen) + 1);
        std::vector<const TWideAutoWordList*> lists(size_t(maxKeyLen) + 1, nullptr);
        for (qsizetype n = 1; n <= maxKeyLen; ++n) {
            cache.ByLength[size_t(n)] = list
                ? TWideAutoWordList::Create(int(n), list, -maxScore, false, true)
                : TWideAutoWordList::CreateFromList(int(n), black, false, false, eqCase, true);
            lists[size_t(n)] = cache.ByLength[size_t(n)].get();
        }
        cache.Tree = std::make_unique<TPrefixTree>(lists);
    }
    TPrefixTree& tree = *cache.Tree;

    const auto coveredByOneKeyword = [&](const QPoint& a, const QPoint& b) {
        for (const auto& k : KeyWords)
            if (k->HasSquare(a) && k->HasSquare(b))
                return true;
        return false;
    };
    // A keyword's letters count and keep a run going in a word search.
    const auto keywordStartsWith = [&](const QString& t) {
        const auto k = std::lower_bound(keys.cbegin(), keys.cend(), t);
        return k != keys.cend() && k->startsWith(t);
    };
    const auto walk = [&](int32_t node, const QString& part) {
        for (QChar c : part) {
            if (node == TPrefixTree::kNone)
                break;
            node = tree.Child(node, c.unicode());
        }
        return node;
    };

    // A run is read on only while some candidate or keyword begins with it:
    // on a full grid most runs end after a few letters instead of at the edge.
    static constexpr QPoint kDirections[8] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    bool found = false;
    QString t;
    for (const QPoint& d : kDirections) {
        for (int x = 1; x <= m_xmax; ++x) {
            for (int y = 1; y <= m_ymax; ++y) {
                const QPoint start(x, y);
                if (!SqAt(start)->IsNonBlankLetter())
                    continue;
                t = squareTexts[indexOf(start)];
                const QString& firstKey = squareKeys[indexOf(start)];
                int32_t node = walk(TPrefixTree::kRoot, firstKey);
                bool keyEmpty = firstKey.isEmpty();
                if (!keyEmpty && (node == TPrefixTree::kNone || !tree.Grows(node))
                    && (keys.isEmpty() || !keywordStartsWith(t)))
                    continue;
                for (QPoint p = start + d; IsInGrid(p) && SqAt(p)->IsNonBlankLetter(); p += d) {
                    t += squareTexts[indexOf(p)];
                    const QString& part = squareKeys[indexOf(p)];
                    node = walk(node, part);
                    keyEmpty = keyEmpty && part.isEmpty();
                    if (t.size() >= 2) {
                        const bool counts = (!keyEmpty && node != TPrefixTree::kNone && tree.IsWord(node))
                            || (!keys.isEmpty() && std::binary_search(keys.cbegin(), keys.cend(), t));
                        if (counts && !coveredByOneKeyword(start, p)) {
                            found = true;
                            words->push_back({t, start, p});
                        }
                    }
                    if (!keyEmpty && (node == TPrefixTree::kNone || !tree.Grows(node))
                        && (keys.isEmpty() || !keywordStartsWith(t)))
                        break;
                }
            }
        }
    }
    return found;
}

// ---------------------------------------------------------------- toggles

void TGrid::ToggleCase(TSquare* sq)
{
    if (!sq || !sq->IsNonBlankLetter())
        return;
    const QString text = sq->LetterText();
    const QString lower = UserLowerCase(text);
    PutChar(text != lower ? lower : UserUpperCase(text), sq);
    RedrawSquareFully(*sq);
}

void TGrid::ToggleIsThemeWord()
{
    bool across = CurrentDirec;
    if (GetSlotLen(CPos, across) < Fill().MinWdLen) {
        across = !across;
        if (GetSlotLen(CPos, across) < Fill().MinWdLen)
            return;
    }
    FixupSolutionWords(false, true);
    const QPoint start = GetWordStart(CPos, across);
    // The mark is saved with the puzzle: an undo step of its own takes it
    // back (and the clue it made).
    m_histList->SetEndOp(true);
    m_histList->KeepClue(*SqAt(start), across);
    if (TClue* clue = SqAt(start)->Clue(across)) {
        clue->IsTheme = !clue->IsTheme;
        SetChangedMark(true);
    } else {
        SetSlotSolution(start, across, true, QString());
    }
    m_histList->SetEndOp(true);
    for (const TSquare* sq : GetWordSquares(start, across, true))
        RedrawSquareFully(*sq);
    if (m_view)
        m_view->DrawCursor();
}

} // namespace qlx
