// Similar words through one key list: every word gives its stretches as
// keys, their hashes bring equal stretches together and one walk forms the
// groups; and the spelling check against one candidate list per length.

#include "fill/SimilarWords.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordList.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>

namespace qlx {

namespace {

const QString kClueKey = QStringLiteral("CL:");

// A key is a view into a word's text or into the store of built keys, so
// that the stretches of a word need no copies.
struct TSimKey {
    QStringView Key;
    int Word = 0;
    uint64_t Hash = 0; // SimHash of Key
};

// A polynomial hash that grows one character at a time, so that the
// stretches of a word starting at one place are hashed in one walk.
constexpr uint64_t kSimHashSeed = 0xcbf29ce484222325ULL;
inline uint64_t SimHashStep(uint64_t h, QChar c)
{
    return (h + c.unicode() + 1) * 0x100000001b3ULL;
}
uint64_t SimHash(QStringView text)
{
    uint64_t h = kSimHashSeed;
    for (QChar c : text)
        h = SimHashStep(h, c);
    return h;
}

struct TSimWord {
    QString Text;
    TSimRef Ref;
};

// The text in capitals; most grid words already are, and most clue words
// are plain ASCII, which needs no case tables.
QString SimUpper(const QString& text)
{
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u >= 0x80)
            return text.toUpper();
        if (u >= u'a' && u <= u'z')
            break;
    }
    if (i == text.size())
        return text;
    QString out = text;
    for (; i < out.size(); ++i) {
        const char16_t u = out[i].unicode();
        if (u >= 0x80)
            return text.toUpper();
        if (u >= u'a' && u <= u'z')
            out[i] = QChar(char16_t(u - u'a' + u'A'));
    }
    return out;
}

bool SimRunChar(QChar c)
{
    return c.isLetter() || c.category() == QChar::Number_DecimalDigit;
}

// The runs of four or more letters or digits of a text.
QStringList SimRuns(const QString& text)
{
    QStringList out;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool in = i < text.size() && SimRunChar(text[i]);
        if (in && start < 0)
            start = i;
        else if (!in && start >= 0) {
            if (i - start >= 4)
                out << text.mid(start, i - start);
            start = -1;
        }
    }
    return out;
}

// An open-addressed table of the indices 0, 1, 2 … in the order they are
// entered, by hash: finds the entry the probe equals, or enters the next
// index. Slots are small so that the table stays in the cache.
class TSimIndexTable {
public:
    explicit TSimIndexTable(size_t count)
    {
        size_t cap = 16;
        while (cap < count * 2)
            cap <<= 1;
        m_slots.assign(cap, -1);
        m_hashes.reserve(count);
    }
    template <class Eq> int FindOrAdd(size_t hash, Eq equals)
    {
        const size_t mask = m_slots.size() - 1;
        // Every bit of the hash moves the low ones the mask keeps.
        uint64_t mixed = hash;
        mixed = (mixed ^ (mixed >> 33)) * 0xff51afd7ed558ccdULL;
        mixed = (mixed ^ (mixed >> 33)) * 0xc4ceb9fe1a85ec53ULL;
        mixed ^= mixed >> 33;
        for (size_t i = size_t(mixed) & mask;; i = (i + 1) & mask) {
            int32_t& slot = m_slots[i];
            if (slot < 0) {
                slot = int32_t(m_hashes.size());
                m_hashes.push_back(hash);
                return slot;
            }
            if (m_hashes[size_t(slot)] == hash && equals(slot))
                return slot;
        }
    }

private:
    std::vector<int32_t> m_slots;
    std::vector<size_t> m_hashes; // by index
};

} // namespace

std::vector<TSimGroup> CalcSimWords(TGrid& g, const std::vector<TStatWordRow>& rows)
{
    const bool wordSearch = g.IsWordSearch();
    const QChar blank(BlankLetter);
    // Stable addresses: keys view the words' texts.
    std::deque<TSimWord> words;
    std::deque<QString> built; // reversed words and clue keys
    for (const TStatWordRow& r : rows) {
        if (wordSearch) {
            if (r.Text.contains(QLatin1Char('?')))
                continue;
            words.push_back({SimUpper(r.Text), {TSimRef::KeyWord, r.Pos, true, r.KeyIndex}});
        } else
            words.push_back({SimUpper(r.Letters), {TSimRef::Slot, r.Pos, r.Across, -1}});
    }

    // Room for every key at once: each word's whole text (and its reverse)
    // and its stretches of 3 letters up to one less than the word, and the
    // clue keys of the answers.
    size_t keyRoom = rows.size() * 4;
    for (const TSimWord& w : words) {
        const size_t n = size_t(w.Text.size());
        keyRoom += 2 + (n > 3 ? (n - 1) * (n - 2) / 2 : 1);
    }
    std::vector<TSimKey> keys;
    keys.reserve(keyRoom);
    for (size_t i = 0; i < words.size(); ++i) {
        const QString& w = words[i].Text;
        const int n = int(w.size());
        if (!w.contains(blank)) {
            if (n == 2 || n > 3)
                keys.push_back({QStringView(w), int(i), SimHash(w)});
            if (wordSearch) {
                QString rev(w);
                std::reverse(rev.begin(), rev.end());
                built.push_back(rev);
                keys.push_back({QStringView(built.back()), int(i), SimHash(built.back())});
            }
        }
        // The stretches of 3 letters up to one less than the word (3 for a
        // word of 3), without blanks; the order within one word does not
        // matter, as a run lists each word once in word order.
        const int top = n == 3 ? 3 : n - 1;
        for (int p = 0; p + 3 <= n; ++p) {
            uint64_t h = kSimHashSeed;
            const int longest = std::min(top, n - p);
            for (int k = 1; k <= longest; ++k) {
                const QChar c = w[p + k - 1];
                if (c == blank)
                    break;
                h = SimHashStep(h, c);
                if (k >= 3)
                    keys.push_back({QStringView(w).mid(p, k), int(i), h});
            }
        }
    }

    if (!wordSearch) {
        QSet<QString> clueKeys;
        std::vector<TSimKey> clueWords;
        std::vector<int> answers;
        auto addClueKey = [&](const QString& key, int word) {
            built.push_back(key);
            keys.push_back({QStringView(built.back()), word, SimHash(built.back())});
            clueKeys.insert(key);
        };
        auto addKnownKey = [&](const QString& key, int word) {
            built.push_back(key);
            keys.push_back({QStringView(built.back()), word, SimHash(built.back())});
        };
        for (const TStatWordRow& r : rows) {
            if (r.Text.contains(QLatin1Char('?')) || r.HasBlank())
                continue;
            const int t = int(words.size());
            words.push_back({SimUpper(r.Text), {TSimRef::Slot, r.Pos, r.Across, -1}});
            answers.push_back(t);
            // The clue's plain text as the statistics read it.
            if (r.ClueLinked)
                continue;
            const QString& text = r.ClueText;
            if (text.size() <= 2)
                continue;
            addClueKey(kClueKey + SimUpper(text), t);
            for (const QString& run : SimRuns(text)) {
                built.push_back(SimUpper(run));
                clueWords.push_back({QStringView(built.back()), t});
            }
        }
        for (int y = 1; y <= g.ymax(); ++y)
            for (int x = 1; x <= g.xmax(); ++x) {
                TSquare* sq = g.GetSq(x, y);
                if (!sq->IsClueSquare())
                    continue;
                const auto* cs = static_cast<const TClueSquare*>(sq);
                const QString all = cs->ClueLines().join(QLatin1Char(' ')).trimmed();
                if (all.size() <= 2 || !cs->HasWrittenClue())
                    continue;
                const TSimRef ref{TSimRef::ClueSquare, QPoint(x, y), true, -1};
                for (const QString& clueText : cs->WrittenClues()) {
                    const int u = int(words.size());
                    words.push_back({clueText, ref});
                    addClueKey(kClueKey + SimUpper(clueText), u);
                }
                for (const QString& run : SimRuns(all)) {
                    const int w = int(words.size());
                    words.push_back({run, ref});
                    built.push_back(SimUpper(run));
                    clueWords.push_back({QStringView(built.back()), w});
                }
            }
        std::stable_sort(clueWords.begin(), clueWords.end(),
                         [](const TSimKey& a, const TSimKey& b) { return a.Key < b.Key; });
        for (int t : answers) {
            const QString a = words[size_t(t)].Text;
            const QString key = kClueKey + a;
            if (!clueKeys.contains(key)) {
                auto it = std::lower_bound(clueWords.begin(), clueWords.end(), QStringView(a),
                                           [](const TSimKey& k, QStringView v) { return k.Key < v; });
                if (it != clueWords.end() && it->Key == a) {
                    addClueKey(key, t);
                    for (; it != clueWords.end() && it->Key == a; ++it)
                        addKnownKey(key, it->Word);
                }
            } else
                addKnownKey(key, t);
            // Every part before a space or hyphen but the last.
            qsizetype partStart = 0;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (a[i] != QLatin1Char(' ') && a[i] != QLatin1Char('-'))
                    continue;
                QString part = a.mid(partStart, i - partStart);
                partStart = i + 1;
                part.remove(QLatin1Char('\''));
                if (part.size() <= 2)
                    continue;
                const QString partKey = kClueKey + part;
                if (clueKeys.contains(partKey))
                    addKnownKey(partKey, t);
            }
        }
    }

    // Equal keys come together through a table keyed by their hash; each
    // key is linked behind the last one equal to it, so a run keeps the
    // order its keys were made in.
    const size_t keyCount = keys.size();
    std::vector<int> runFirst, runLast, runSize; // per run of equal keys
    std::vector<int> nextInRun(keyCount, -1);
    {
        TSimIndexTable table(keyCount);
        for (size_t i = 0; i < keyCount; ++i) {
            const QStringView key = keys[i].Key;
            const int run
                = table.FindOrAdd(keys[i].Hash, [&](int r) { return keys[size_t(runFirst[size_t(r)])].Key == key; });
            if (run == int(runFirst.size())) {
                runFirst.push_back(int(i));
                runLast.push_back(int(i));
                runSize.push_back(1);
            } else {
                nextInRun[size_t(runLast[size_t(run)])] = int(i);
                runLast[size_t(run)] = int(i);
                ++runSize[size_t(run)];
            }
        }
    }

    // A run of equal keys from several words names those words in the order
    // the keys were made. Runs naming the same words keep the longest key
    // (the first in key order among equally long ones), and so do runs whose
    // texts come out the same.
    struct TCand {
        QStringView Key;
        int First = 0; // the run's first key
        bool Better(const TCand& o) const
        {
            return Key.size() != o.Key.size() ? Key.size() > o.Key.size() : Key < o.Key;
        }
    };
    struct TWordSet {
        bool Clue = false;
        size_t From = 0, Count = 0; // in pool
        TCand Best;
    };
    std::vector<int> pool; // the words of every set, one after another
    std::vector<TWordSet> sets;
    {
        size_t several = 0;
        for (int n : runSize)
            several += n >= 2 ? 1 : 0;
        TSimIndexTable table(several);
        for (size_t r = 0; r < runFirst.size(); ++r) {
            if (runSize[r] < 2)
                continue;
            const size_t from = pool.size();
            int prev = -1;
            for (int k = runFirst[r]; k >= 0; k = nextInRun[size_t(k)])
                if (keys[size_t(k)].Word != prev) {
                    prev = keys[size_t(k)].Word;
                    pool.push_back(prev);
                }
            const size_t count = pool.size() - from;
            if (count < 2) {
                pool.resize(from);
                continue;
            }
            const TCand cand{keys[size_t(runFirst[r])].Key, runFirst[r]};
            const bool clue = cand.Key.startsWith(kClueKey);
            uint64_t h = clue ? 0x9e3779b97f4a7c15ULL : 0xcbf29ce484222325ULL;
            for (size_t m = from; m < pool.size(); ++m)
                h = (h ^ uint64_t(uint32_t(pool[m]))) * 0x100000001b3ULL;
            const int found = table.FindOrAdd(size_t(h), [&](int si) {
                const TWordSet& o = sets[size_t(si)];
                return o.Clue == clue && o.Count == count
                    && std::equal(pool.begin() + qsizetype(from), pool.end(), pool.begin() + qsizetype(o.From));
            });
            if (found == int(sets.size()))
                sets.push_back({clue, from, count, cand});
            else {
                pool.resize(from);
                if (cand.Better(sets[size_t(found)].Best))
                    sets[size_t(found)].Best = cand;
            }
        }
    }
    // Runs of different words that read the same (equal words) are one row.
    struct TRow {
        QString Text;
        TCand Best;
    };
    std::vector<TRow> rowsOut;
    rowsOut.reserve(sets.size());
    QHash<QString, size_t> byText;
    byText.reserve(qsizetype(sets.size()));
    for (const TWordSet& set : sets) {
        qsizetype size = set.Clue ? 7 : 0;
        for (size_t m = 0; m < set.Count; ++m)
            size += 3 + words[size_t(pool[set.From + m])].Text.size();
        QString text;
        text.reserve(size);
        if (set.Clue)
            text += QLatin1StringView("Pista: ");
        for (size_t m = 0; m < set.Count; ++m) {
            if (m > 0)
                text += QLatin1StringView(" / ");
            text += words[size_t(pool[set.From + m])].Text;
        }
        text.replace(QChar(BlankLetter), QLatin1Char('?'));
        const auto it = byText.constFind(text);
        if (it == byText.cend()) {
            byText.insert(text, rowsOut.size());
            rowsOut.push_back({std::move(text), set.Best});
        } else if (set.Best.Better(rowsOut[*it].Best))
            rowsOut[*it].Best = set.Best;
    }
    // The longest shared stretch first, by text within one length.
    std::sort(rowsOut.begin(), rowsOut.end(), [](const TRow& a, const TRow& b) {
        return a.Best.Key.size() != b.Best.Key.size() ? a.Best.Key.size() > b.Best.Key.size() : a.Text < b.Text;
    });

    std::vector<TSimGroup> out;
    out.reserve(rowsOut.size());
    for (TRow& row : rowsOut) {
        const TCand& c = row.Best;
        TSimGroup grp;
        grp.Text = std::move(row.Text);
        grp.Key = (c.Key.startsWith(kClueKey) ? c.Key.mid(kClueKey.size()) : c.Key).toString();
        int prev = -1;
        for (int k = c.First; k >= 0; k = nextInRun[size_t(k)])
            if (keys[size_t(k)].Word != prev) {
                prev = keys[size_t(k)].Word;
                grp.Members.push_back(words[size_t(prev)].Ref);
            }
        out.push_back(std::move(grp));
    }
    return out;
}

std::vector<int> SpellingMisses(const std::vector<TStatWordRow>& rows, TWordList& list, int minScore)
{
    std::vector<int> out;
    std::map<int, std::unique_ptr<TWideAutoWordList>> byLength;
    TWordList::ReadLock lock(list);
    for (int i = int(rows.size()) - 1; i >= 0; --i) {
        const TStatWordRow& r = rows[size_t(i)];
        QString letters = r.KeyIndex >= 0 ? r.Text : r.Letters;
        letters.replace(QLatin1Char('?'), QChar(BlankLetter));
        QString key;
        bool anyLetter = false;
        if (!letters.contains(QChar(BlankLetter))) {
            key = list.UnPunctEquiv(r.Text);
            anyLetter = !key.isEmpty();
        } else
            for (QChar c : letters) {
                if (c.unicode() == BlankLetter) {
                    key += QChar(kOpenLetter);
                    continue;
                }
                const QString m = list.UnPunctEquiv(QString(c));
                key += m;
                anyLetter = anyLetter || !m.isEmpty();
            }
        if (key.isEmpty())
            continue;
        const int len = int(key.size());
        if (len > kStatMaxLen) {
            out.push_back(i);
            continue;
        }
        auto& cand = byLength[len];
        if (!cand)
            cand = TWideAutoWordList::Create(len, &list, minScore, false, false);
        const bool missing = anyLetter ? !cand->HasWord(key) : cand->Count() == 0;
        if (missing)
            out.push_back(i);
    }
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace qlx
