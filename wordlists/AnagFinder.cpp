/*
 * A worker thread searches a word list for what can be made from one word's letters: anagrams of
 * one or several words, shorter words with their leftover letters, or longer words that contain
 * it. Starting the object loads candidates that fit a per-letter tally, and the chosen action then
 * combines, lists or matches them. The tally is shared working state, so whatever takes letters
 * from it must put them back. Results reach the output object only through queued calls, which
 * turn into no-ops once the finder is cancelled.
 */
#include "wordlists/AnagFinder.h"

#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "platform/Synchronize.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace qlx {

namespace {

const QString kAnagListError = QStringLiteral("No se pudo abrir archivos de palabra");

int64_t NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The code units of a that remain after removing those of b (both sorted).
QString SortedDifference(const QString& a, const QString& b)
{
    QString out;
    out.reserve(a.size());
    qsizetype j = 0;
    for (QChar c : a) {
        // Units of b that a lacks are skipped here, so they can't block later matches. With a
        // "AELPST" and b "ALT" the result is "EPS".
        while (j < b.size() && b[j].unicode() < c.unicode())
            ++j;
        if (j < b.size() && b[j] == c)
            ++j;
        else
            out += c;
    }
    return out;
}

} // namespace

// True if a and b, each kept in its own order, can be merged into c, which is the middle argument.
// "CAT" and "OS" merge into "COATS", but "CAT" and "SO" do not.
bool IsInterleaving(const QString& a, const QString& c, const QString& b)
{
    // c is the long key; a state is how much of a and of b is used up.
    if (a.size() + b.size() != c.size())
        return false;
    const qsizetype na = a.size(), nb = b.size();
    // 0 unknown, 1 true, 2 false.
    std::vector<uint8_t> memo(size_t((na + 1) * (nb + 1)), 0);
    // b's branch first; each state is decided once.
    std::function<bool(qsizetype, qsizetype)> go = [&](qsizetype i, qsizetype k) -> bool {
        uint8_t& m = memo[size_t(i * (nb + 1) + k)];
        if (m)
            return m == 1;
        // The position in c follows from the other two, so it needs no place in the memo.
        const qsizetype j = i + k;
        bool r;
        if (j == c.size())
            r = i == na && k == nb;
        else
            r = (k < nb && b[k] == c[j] && go(i, k + 1)) || (i < na && a[i] == c[j] && go(i + 1, k));
        m = r ? 1 : 2;
        return r;
    };
    return go(0, 0);
}

// One greedy pass is enough, as taking the earliest match never spoils a later one. "CAT" is in
// order in "CHARTS", "ACT" is not; an empty short key gives true.
bool LettersInOrder(const QString& shortKey, const QString& longKey)
{
    qsizetype j = 0;
    for (QChar c : longKey) {
        if (j >= shortKey.size())
            break;
        if (c == shortKey[j])
            ++j;
    }
    return j >= shortKey.size();
}

TAnagFinder::TAnagFinder(TWordList* list, IAnagramOutput* out, int maxWords, int minScore, const QString& word,
                         TAnagAction action)
    : m_action(action)
    , m_list(list)
    , m_out(out)
    , m_maxWords(std::clamp(maxWords, 1, kMaxAnagramWords))
    , m_minScore(minScore)
    , m_tally(std::make_unique<TTally>())
    , m_token(std::make_shared<std::atomic<bool>>(true))
{
    m_thisWord = list ? list->UnPunctEquiv(word) : word;
    m_c.reserve(1024);
    m_pending.reserve(1024);
    // The thread starts last, because run() uses the members set above.
    start();
}

// The thread must have ended before the members it works on are destroyed.
TAnagFinder::~TAnagFinder()
{
    Cancel();
}

// The queued call holds its own share of the token and tests it when it runs, not when it is
// queued. It can therefore outlive the finder without touching it, as fn usually captures this.
template <typename Fn> void TAnagFinder::Post(Fn fn)
{
    Queue([token = m_token, fn = std::move(fn)]() mutable {
        if (token->load())
            fn();
    });
}

void TAnagFinder::Cancel()
{
    m_wantCancel = true;
    // The calls still queued, and any queued while the worker ends, do nothing.
    m_token->store(false);
    // Waits in short slices and gives queued calls a turn in between, until the worker has ended.
    while (!wait(10))
        CheckSynchronize(0);
}

// Tells whether key can be spelled from the letters still free. Counts are taken one by one so
// that repeats are noticed: with one T left, "TAT" fails at its second T.
bool TAnagFinder::Fits(const QString& key)
{
    if (key.size() > m_left)
        return false;
    TTally& t = *m_tally;
    qsizetype i = 0;
    bool ok = true;
    for (; i < key.size(); ++i) {
        uint8_t& n = t[key[i].unicode()];
        if (n == 0) {
            ok = false;
            break;
        }
        --n;
    }
    // The counts taken for the test go back: no tally is copied.
    while (i > 0)
        ++t[key[--i].unicode()];
    return ok;
}

// Call this only for a key that Fits() has accepted, or an unsigned count would wrap below zero.
// Each call needs a matching Give() with the same key.
void TAnagFinder::Take(const QString& key)
{
    for (QChar c : key)
        --(*m_tally)[c.unicode()];
    m_left -= int(key.size());
}

void TAnagFinder::Give(const QString& key)
{
    for (QChar c : key)
        ++(*m_tally)[c.unicode()];
    m_left += int(key.size());
}

void TAnagFinder::run()
{
    try {
        InitializeForWord();
        if (!m_wantCancel) {
            switch (m_action) {
            case AnagAnagram:
                if (m_maxWords > 1) {
                    // These pointers into m_c stay valid because nothing is added to it once
                    // loading is over.
                    std::vector<const TCandidate*> all;
                    all.reserve(m_c.size());
                    for (const TCandidate& c : m_c)
                        all.push_back(&c);
                    std::vector<const TCandidate*> chain;
                    // Even at depth 0 a call joins two words, hence the minus 2: a limit of three
                    // words allows one level of recursion.
                    FindWordCombinations(chain, m_maxWords - 2, all);
                }
                // Sends the lines still held back by the 100 ms throttle.
                UpdateListbox();
                break;
            case AnagParts: Post([this] { ShowParts(); }); break;
            case AnagContained: GetContainingWords(); break;
            }
        }
    } catch (const EAbort&) {
    } catch (const std::bad_alloc&) {
    } catch (const EReadError&) {
        if (!m_wantCancel)
            Post([this] { m_out->ShowError(kAnagListError); });
    } catch (const EFOpenError&) {
        if (!m_wantCancel)
            Post([this] { m_out->ShowError(kAnagListError); });
    } catch (const Exception& e) {
        // A damaged list must not read as "no anagrams".
        const QString text = e.Message();
        if (!m_wantCancel)
            Post([this, text] { m_out->ShowError(text); });
    } catch (const std::exception& e) {
        // The text is copied because the queued call may run after the exception object is gone.
        const QString text = QString::fromLocal8Bit(e.what());
        if (!m_wantCancel)
            Post([this, text] { m_out->ShowError(text); });
    }
}

void TAnagFinder::InitializeForWord()
{
    for (QChar c : m_thisWord)
        ++(*m_tally)[c.unicode()];
    m_left = int(m_thisWord.size());
    const int len = std::min<int>(int(m_thisWord.size()), lst::MaxLen);
    if (!m_wantCancel)
        Post([this] { m_out->SetBusy(true); });
    // Clears the busy state however this method ends, by an early return or an exception too. It
    // covers the loading only, not the search that follows.
    struct Idle {
        TAnagFinder& f;
        ~Idle()
        {
            f.Post([&f = f] { f.m_out->SetBusy(false); });
        }
    } idle{*this};
    if (!m_list)
        return;
    TWordList::ReadLock lock(*m_list, true);
    if (m_action == AnagContained)
        return;
    const auto add = [this](const QString& w) {
        AddCandidate(w);
    };
    if (m_action == AnagAnagram && int(m_thisWord.size()) <= lst::MaxLen) {
        m_list->GetAllWords(add, len, QChar(), NoScore, m_minScore);
        UpdateListbox();
    }
    // One-word anagrams need no shorter candidates.
    if (m_action == AnagParts || m_maxWords > 1) {
        // Longer words come first, so if the candidate limit is reached it is the shortest ones
        // that are left out.
        for (int n = len - 1; n >= 1; --n) {
            if (m_wantCancel)
                break;
            m_list->GetAllWords(add, n, QChar(), NoScore, m_minScore);
            // Without this test the walk would go on to start each shorter length with the store
            // already full.
            if (int(m_c.size()) >= kMaxAnagCandidates)
                break;
        }
    }
    m_c.shrink_to_fit();
}

// Called for each list word while the tally is still whole. Shorter keys that fit are stored for
// later; a key of full length that fits is already an anagram and goes straight to the output,
// unless it is the searched word itself. Throwing EStopAdding breaks off the walk through the
// list.
void TAnagFinder::AddCandidate(const QString& word)
{
    if (m_wantCancel)
        throw EStopAdding();
    const QString key = m_list->UnPunctEquiv(word);
    if (key.isEmpty() || !Fits(key))
        return;
    if (key.size() != m_thisWord.size()) {
        if (int(m_c.size()) >= kMaxAnagCandidates)
            throw EStopAdding();
        m_c.push_back({key, word});
    } else if (key != m_thisWord && m_action == AnagAnagram) {
        AddPending(word, false);
    }
}

// Backtracking search: takes one word's letters, then looks for words that use up the rest or
// still fit in it. chain holds the words chosen at outer levels, and list holds only candidates
// that fitted there, in their original order.
void TAnagFinder::FindWordCombinations(std::vector<const TCandidate*>& chain, int depth,
                                       const std::vector<const TCandidate*>& list)
{
    for (size_t p = 0; p < list.size(); ++p) {
        const TCandidate* at = list[p];
        Take(at->Key);
        std::vector<const TCandidate*> next;
        // Starting at p rather than 0 gives each set of words once: "TEA CUP" comes out, "CUP TEA"
        // does not. Starting at p rather than p + 1 lets a word be used twice if the letters allow
        // it.
        for (size_t i = p; i < list.size(); ++i) {
            const TCandidate* e = list[i];
            if (Fits(e->Key)) {
                // Fits() has ruled out longer keys, so an equal size means no letter is left over
                // and the line is complete.
                if (e->Key.size() == m_left) {
                    QString line;
                    for (const TCandidate* c : chain)
                        line += c->Form + QLatin1Char(' ');
                    line += at->Form + QLatin1Char(' ') + e->Form;
                    AddPending(line, false);
                } else {
                    next.push_back(e);
                }
            }
            if (m_wantCancel)
                break;
        }
        if (!m_wantCancel && !next.empty() && depth > 0) {
            chain.push_back(at);
            FindWordCombinations(chain, depth - 1, next);
            chain.pop_back();
        }
        // Comes before the cancel test so that the tally is balanced on that way out too.
        Give(at->Key);
        if (m_wantCancel)
            return;
    }
    // Lines may be waiting from the last AddPending() with no new match to push them out.
    if (NowMs() - m_lastAddTime > 100)
        UpdateListbox();
}

// For "CART" the candidate "CAT" is shown as "CAT  (r)". The worker queues this as its last step,
// so m_c can be read and emptied here without a lock.
void TAnagFinder::ShowParts()
{
    // Main thread: the candidates with the letters each leaves.
    m_out->SetBusy(true);
    const QString sortedWord = SortLetters(m_thisWord);
    QStringList lines;
    lines.reserve(qsizetype(m_c.size()));
    const QLocale locale;
    for (const TCandidate& c : m_c)
        lines << c.Form + QStringLiteral("  (") + locale.toLower(SortedDifference(sortedWord, SortLetters(c.Key)))
                + QLatin1Char(')');
    Deliver(lines);
    m_out->SetBusy(false);
    m_c.clear();
    m_c.shrink_to_fit();
}

QString TAnagFinder::Remaining(const QString& longKey) const
{
    return SortedDifference(SortLetters(longKey), SortLetters(m_thisWord));
}

// Works through the longer lengths in turn. It first collects words holding all the searched
// letters, then scans words as long as the surplus to find those that spell it. A searched word of
// 3 letters and l = 5 pairs with 2-letter words.
void TAnagFinder::GetContainingWords()
{
    const int len = int(m_thisWord.size());
    m_inOrderPos = 0;
    m_inOrderAnag = 0;
    m_groupInOrder = 0;
    TWordList::ReadLock lock(*m_list, true);
    for (int l = len + 1; l <= lst::MaxLen; ++l) {
        m_contWords.clear();
        m_remainingLets.clear();
        m_list->GetAllWords([this](const QString& w) { AddContainingWord(w); }, l, QChar(), NoScore, m_minScore);
        if (m_wantCancel)
            break;
        // Ascending remaining letters; equal ones keep the list's order.
        std::stable_sort(m_remainingLets.begin(), m_remainingLets.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        // MatchRemainder() does a binary search, so this pass must come after the sort.
        if (!m_remainingLets.empty())
            m_list->GetAllWords([this](const QString& w) { MatchRemainder(w); }, l - len, QChar(), NoScore, m_minScore);
        if (m_wantCancel)
            break;
        UpdateListbox();
        for (const auto& [letters, index] : m_remainingLets) {
            const QString& w = m_contWords[index];
            const QString line = w + QStringLiteral(" (") + letters + QLatin1Char(')');
            // Words already paired by MatchRemainder() are listed here too. Those with the
            // searched letters in order are inserted ahead of the others, and m_groupInOrder marks
            // where that front part ends.
            if (LettersInOrder(m_thisWord, m_list->UnPunctEquiv(w)))
                m_nonAnagContainingWords.insert(m_groupInOrder++, line);
            else
                m_nonAnagContainingWords << line;
            if (m_wantCancel)
                break;
        }
        if (m_wantCancel)
            break;
    }
    if (!m_wantCancel) {
        const QStringList group = m_nonAnagContainingWords;
        Post([this, group] { Deliver(group); });
    }
}

void TAnagFinder::AddContainingWord(const QString& word)
{
    if (m_wantCancel)
        throw EStopAdding();
    const QString key = m_list->UnPunctEquiv(word);
    // Every letter of the searched word must be in the key.
    TTally& t = *m_tally;
    int matched = 0;
    std::vector<char16_t> taken;
    taken.reserve(size_t(key.size()));
    for (QChar c : key) {
        uint8_t& n = t[c.unicode()];
        if (n > 0) {
            --n;
            taken.push_back(c.unicode());
            ++matched;
        }
    }
    // The tally must be whole again for the next word, whether or not this one matched.
    for (char16_t c : taken)
        ++t[c];
    // No letters are taken in this mode, so m_left is still the full length of the searched word.
    if (matched != m_left)
        return;
    // The index is the current size, so this must come before the word is appended.
    m_remainingLets.emplace_back(Remaining(key), int(m_contWords.size()));
    m_contWords << word;
}

void TAnagFinder::MatchRemainder(const QString& shortWord)
{
    if (m_wantCancel)
        throw EStopAdding();
    const QString sk = m_list->UnPunctEquiv(shortWord);
    const QString s = SortLetters(sk);
    // The comparison looks at the letters alone, so the 0 is only a filler. The range holds every
    // long word whose surplus is exactly these letters.
    auto range = std::equal_range(m_remainingLets.begin(), m_remainingLets.end(), std::make_pair(s, 0),
                                  [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto it = range.first; it != range.second; ++it) {
        const QString& w = m_contWords[it->second];
        const QString wk = m_list->UnPunctEquiv(w);
        const QString line = w + QStringLiteral(" (") + shortWord + QLatin1Char(')');
        if (IsInterleaving(m_thisWord, wk, sk)) {
            // The output is kept in three zones: both words in order, only the searched word in
            // order, then the rest. An insert in the first zone pushes the second down, so both
            // positions move: 2 and 5 become 3 and 6.
            ResultListInsert(m_inOrderAnag, line);
            ++m_inOrderAnag;
            ++m_inOrderPos;
        } else if (LettersInOrder(m_thisWord, wk)) {
            ResultListInsert(m_inOrderPos, line);
            ++m_inOrderPos;
        } else {
            AddPending(line, false);
        }
    }
}

void TAnagFinder::AddPending(const QString& text, bool force)
{
    {
        // The lock must be released before UpdateListbox(), which takes the same non-recursive
        // mutex.
        std::lock_guard<std::mutex> g(m_lock);
        m_pending << text;
    }
    if (force || NowMs() - m_lastAddTime > 100)
        UpdateListbox();
}

void TAnagFinder::UpdateListbox()
{
    bool any = false;
    {
        std::lock_guard<std::mutex> g(m_lock);
        any = !m_pending.isEmpty();
    }
    if (!m_wantCancel && any) {
        // The call takes whatever is pending when it runs, including lines added since it was
        // queued. A later call may then find nothing, which Deliver() accepts.
        Post([this] {
            QStringList lines;
            {
                std::lock_guard<std::mutex> g(m_lock);
                lines.swap(m_pending);
            }
            Deliver(std::move(lines));
        });
    }
    m_lastAddTime = NowMs();
}

void TAnagFinder::ResultListInsert(int index, const QString& text)
{
    // The index is captured by value, since the worker moves its counters on before this runs.
    Post([this, index, text] {
        if (m_out->LineCount() >= kMaxAnagLines)
            Cut();
        else
            m_out->InsertLine(index, text);
    });
}

void TAnagFinder::Deliver(QStringList lines)
{
    // A list past the limit would stop on some line of a batch, wherever
    // the batch ended: it ends at the limit, and says so.
    const qsizetype room = std::max(0, kMaxAnagLines - m_out->LineCount());
    // Decided before the resize, after which the size would no longer show that lines were
    // dropped.
    const bool cut = lines.size() > room;
    if (cut)
        lines.resize(room);
    if (!lines.isEmpty())
        m_out->AppendLines(lines);
    if (cut)
        Cut();
}

void TAnagFinder::Cut()
{
    // Stops the worker but leaves the token set, so calls already queued still run and may come
    // here again; the flag below keeps the report to one.
    m_wantCancel = true;
    if (!m_fullReported) {
        m_fullReported = true;
        m_out->ListCut();
    }
}

} // namespace qlx
