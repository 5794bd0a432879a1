// Operations on the grid's letters as a whole: the letter code of coded
// puzzles, the hidden letters of word searches, accidental words, and the
// small per-slot toggles.

#include "base/CodePages.h"
#include "base/Hourglass.h"
#include "base/LetterMaps.h"
#include "base/Random.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/WordListList.h"

#include <algorithm>
#include <climits>
#include <map>

namespace qlx {

namespace {

// Codes drawn before the last one stands although it spells a black-listed
// word: a list whose entries every order of the alphabet contains would
// otherwise never let the draw end.
constexpr int kMaxCodeDraws = 1000;

QString CodePair(int n, const QString& letter) { return QString::number(n) + QLatin1Char('=') + letter; }

} // namespace

void TGrid::GenerateWorkoutSolution()
{
    WorkoutSolution.clear();
    if (AlphabetW.isEmpty())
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
        WorkoutSolution.clear();
        QString s = AlphabetW;
        QString t;
        for (int i = 1; i <= AlphabetW.size(); ++i) {
            const qsizetype r = qsizetype(rng.Below(uint32_t(s.size())));
            WorkoutSolution << CodePair(i, QString(s[r]));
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
    if (Numbering != TNumberingMethod::ByLetter || WorkoutSolution.size() != AlphabetW.size())
        return QString();
    QString result;
    for (qsizetype i = 0; i < WorkoutSolution.size(); ++i) {
        const QString& pair = WorkoutSolution[i];
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        if (eq < 0 || pair.left(eq) != QString::number(i + 1) || value.size() != 1 || !AlphabetW.contains(value))
            return QString();
        result += value;
    }
    return result;
}

void TGrid::SetOldWorkoutSolution(const QString& s)
{
    WorkoutSolution.clear();
    for (qsizetype i = 0; i < s.size(); ++i)
        WorkoutSolution << CodePair(int(i) + 1, QString(s[i]));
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
    for (QChar c : AlphabetW)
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
        const bool covered = std::any_of(KeyWords.begin(), KeyWords.end(),
                                         [&](const auto& k) { return k->HasSquare(sq->Pos()); });
        if (!covered)
            squares.push_back(sq.get());
    }
    return squares;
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
            SomeSel = true;
        }
    }
    return letters == LastHiddenLetters ? lastHiddenWord : letters;
}

void TGrid::SetHiddenLetters(const QString& value)
{
    const QString letters = UserUpperCase(StripSeparators(value));
    LastHiddenLetters = letters;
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
    lastHiddenWord = value.trimmed();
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
            MsgBox(QStringLiteral("No se puede abrir lista de palabra para corrección ortográfica"),
                   QStringLiteral("Ortografía"), MB_ICONERROR);
            return false;
        }
    }
    if (!words)
        return false;
    THourglassScope hourglass;
    // The list is closed again on every way out.
    struct TCloseList {
        TWordList* list = nullptr;
        ~TCloseList()
        {
            if (list)
                list->CloseForRead();
        }
    } closeList;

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
    if (list) {
        list->OpenForRead();
        closeList.list = list;
    }
    words->clear();

    // No key can be longer than the longest line of squares holds.
    qsizetype longestText = 1;
    for (const auto& sq : m_squares)
        if (sq->IsNonBlankLetter())
            longestText = std::max(longestText, sq->LetterText().size());
    const qsizetype maxKeyLen = std::min<qsizetype>(lst::MaxLen, qsizetype(std::max(m_xmax, m_ymax)) * longestText);

    // One candidate list per length, built on first use.
    std::vector<std::unique_ptr<TWideAutoWordList>> byLength(size_t(maxKeyLen) + 1);
    std::vector<bool> made(size_t(maxKeyLen) + 1, false);
    const auto candidates = [&](qsizetype n) -> TWideAutoWordList* {
        if (!made[size_t(n)]) {
            made[size_t(n)] = true;
            byLength[size_t(n)] = list ? TWideAutoWordList::Create(int(n), list, -maxScore, false, true)
                                       : TWideAutoWordList::CreateFromList(int(n), black, false, false, eqCase, true);
        }
        return byLength[size_t(n)].get();
    };
    const auto coveredByOneKeyword = [&](const QPoint& a, const QPoint& b) {
        for (const auto& k : KeyWords)
            if (k->HasSquare(a) && k->HasSquare(b))
                return true;
        return false;
    };

    // A run is read on only while some word or keyword begins with it: on a
    // full grid most runs end after a few letters instead of at the edge.
    // The lengths that still have words starting with the key read so far
    // are kept with the range of those words, so each letter narrows only
    // the lengths still alive, within their ranges.
    struct TAlive {
        qsizetype Len;
        int From, To;
    };
    std::vector<TAlive> alive;
    alive.reserve(size_t(maxKeyLen));
    QString aliveKey;
    bool keyIsWord = false;
    const auto readKey = [&](const QString& key) {
        // A key that does not extend the last one starts afresh.
        if (aliveKey.isEmpty() || !key.startsWith(aliveKey)) {
            alive.clear();
            for (qsizetype n = 1; n <= maxKeyLen; ++n)
                alive.push_back({n, 0, INT_MAX});
        }
        aliveKey = key;
        keyIsWord = false;
        size_t kept = 0;
        for (TAlive& a : alive) {
            if (a.Len < key.size())
                continue;
            TWideAutoWordList* c = candidates(a.Len);
            if (!c || !c->NarrowToPrefix(key, a.From, a.To))
                continue;
            if (a.Len == key.size())
                keyIsWord = true;
            alive[kept++] = a;
        }
        alive.resize(kept);
    };
    std::map<QString, std::pair<std::vector<TAlive>, bool>> firstKeys;
    const auto canGrow = [&](const QString& key, const QString& t) {
        for (const TAlive& a : alive)
            if (a.Len > key.size())
                return true;
        const auto k = std::lower_bound(keys.cbegin(), keys.cend(), t);
        return k != keys.cend() && k->startsWith(t);
    };

    static constexpr QPoint kDirections[8] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    bool found = false;
    for (const QPoint& d : kDirections) {
        for (int x = 1; x <= m_xmax; ++x) {
            for (int y = 1; y <= m_ymax; ++y) {
                const QPoint start(x, y);
                if (!SqAt(start)->IsNonBlankLetter())
                    continue;
                QString t = SqAt(start)->LetterText();
                aliveKey.clear();
                const QString first = list ? list->UnPunctEquiv(t) : t.toUpper();
                if (!first.isEmpty()) {
                    // Runs start with few distinct letters: each one's
                    // lengths and ranges are found once.
                    auto cached = firstKeys.find(first);
                    if (cached == firstKeys.end()) {
                        readKey(first);
                        cached = firstKeys.emplace(first, std::pair{alive, keyIsWord}).first;
                    } else {
                        alive = cached->second.first;
                        keyIsWord = cached->second.second;
                        aliveKey = first;
                    }
                    if (!canGrow(first, t))
                        continue;
                }
                for (QPoint p = start + d; IsInGrid(p) && SqAt(p)->IsNonBlankLetter(); p += d) {
                    t += SqAt(p)->LetterText();
                    const QString key = list ? list->UnPunctEquiv(t) : t.toUpper();
                    if (!key.isEmpty())
                        readKey(key);
                    if (t.size() >= 2) {
                        const bool counts = (!key.isEmpty() && keyIsWord)
                            || (!keys.isEmpty() && std::binary_search(keys.cbegin(), keys.cend(), t));
                        if (counts && !coveredByOneKeyword(start, p)) {
                            found = true;
                            words->push_back({t, start, p});
                        }
                    }
                    if (!key.isEmpty() && !canGrow(key, t))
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
    if (GetSlotLen(CPos, across) < MinWdLen) {
        across = !across;
        if (GetSlotLen(CPos, across) < MinWdLen)
            return;
    }
    FixupSolutionWords(false, true);
    const QPoint start = GetWordStart(CPos, across);
    if (TClue* clue = SqAt(start)->Clue(across)) {
        clue->IsTheme = !clue->IsTheme;
        // The mark is saved with the puzzle: it is a change like any other.
        SetHasChanged(true);
    } else {
        SetSlotSolution(start, across, true, QString());
    }
    for (const TSquare* sq : GetWordSquares(start, across, true))
        RedrawSquareFully(*sq);
    if (m_view)
        m_view->DrawCursor();
}

} // namespace qlx
