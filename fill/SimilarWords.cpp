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
};

struct TSimWord {
    QString Text;
    TSimRef Ref;
};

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
            words.push_back({r.Text.toUpper(), {TSimRef::KeyWord, r.Pos, true, r.KeyIndex}});
        } else
            words.push_back({r.Letters.toUpper(), {TSimRef::Slot, r.Pos, r.Across, -1}});
    }

    std::vector<TSimKey> keys;
    keys.reserve(words.size() * 4);
    for (size_t i = 0; i < words.size(); ++i) {
        const QString& w = words[i].Text;
        const int n = int(w.size());
        if (!w.contains(blank)) {
            if (n == 2 || n > 3)
                keys.push_back({QStringView(w), int(i)});
            if (wordSearch) {
                QString rev(w);
                std::reverse(rev.begin(), rev.end());
                built.push_back(rev);
                keys.push_back({QStringView(built.back()), int(i)});
            }
        }
        const int top = n == 3 ? 3 : n - 1;
        for (int k = 3; k <= top; ++k)
            for (int p = 0; p + k <= n; ++p) {
                const QStringView part = QStringView(w).mid(p, k);
                if (!part.contains(blank))
                    keys.push_back({part, int(i)});
            }
    }

    if (!wordSearch) {
        QSet<QString> clueKeys;
        std::vector<TSimKey> clueWords;
        std::vector<int> answers;
        auto addClueKey = [&](const QString& key, int word) {
            built.push_back(key);
            keys.push_back({QStringView(built.back()), word});
            clueKeys.insert(key);
        };
        auto addKnownKey = [&](const QString& key, int word) {
            built.push_back(key);
            keys.push_back({QStringView(built.back()), word});
        };
        for (const TStatWordRow& r : rows) {
            if (r.Text.contains(QLatin1Char('?')) || r.HasBlank())
                continue;
            const int t = int(words.size());
            words.push_back({r.Text.toUpper(), {TSimRef::Slot, r.Pos, r.Across, -1}});
            answers.push_back(t);
            // The clue's plain text as the statistics read it.
            if (r.ClueLinked)
                continue;
            const QString& text = r.ClueText;
            if (text.size() <= 2)
                continue;
            addClueKey(kClueKey + text.toUpper(), t);
            for (const QString& run : SimRuns(text)) {
                built.push_back(run.toUpper());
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
                if (all.size() <= 2 || all == QStringLiteral("Pista"))
                    continue;
                const TSimRef ref{TSimRef::ClueSquare, QPoint(x, y), true, -1};
                for (const QString& c : cs->SeparateClues(false)) {
                    const QString clueText = c.trimmed();
                    if (clueText.isEmpty())
                        continue;
                    const int u = int(words.size());
                    words.push_back({clueText, ref});
                    addClueKey(kClueKey + clueText.toUpper(), u);
                }
                for (const QString& run : SimRuns(all)) {
                    const int w = int(words.size());
                    words.push_back({run, ref});
                    built.push_back(run.toUpper());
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

    // Equal keys come together by their hash: an integer sort, the keys of
    // one hash in the order they were made. Distinct keys of one hash
    // (rare) are then parted by their text.
    struct THashed {
        size_t Hash;
        uint32_t Index;
        bool operator<(const THashed& o) const { return Hash != o.Hash ? Hash < o.Hash : Index < o.Index; }
    };
    std::vector<THashed> hashed(keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        hashed[i] = {qHash(keys[i].Key), uint32_t(i)};
    std::sort(hashed.begin(), hashed.end());
    std::vector<uint32_t> order(keys.size()); // key indices, equal keys adjacent
    for (size_t i = 0; i < hashed.size();) {
        size_t j = i + 1;
        bool mixed = false;
        for (; j < hashed.size() && hashed[j].Hash == hashed[i].Hash; ++j)
            mixed = mixed || keys[hashed[j].Index].Key != keys[hashed[i].Index].Key;
        for (size_t k = i; k < j; ++k)
            order[k] = hashed[k].Index;
        if (mixed)
            std::stable_sort(order.begin() + qsizetype(i), order.begin() + qsizetype(j),
                             [&](uint32_t a, uint32_t b) { return keys[a].Key < keys[b].Key; });
        i = j;
    }

    // A run of equal keys from several words names the words in the order
    // they were made. Runs of the same words keep the longest key (the
    // first in key order among equally long ones), and so do runs whose
    // texts come out the same.
    struct TCand {
        QStringView Key;
        size_t From = 0, To = 0; // the run in order
        bool Better(const TCand& o) const
        {
            return Key.size() != o.Key.size() ? Key.size() > o.Key.size() : Key < o.Key;
        }
    };
    std::map<std::pair<bool, std::vector<int>>, TCand> byWords;
    for (size_t i = 0; i < order.size();) {
        const QStringView key = keys[order[i]].Key;
        size_t j = i + 1;
        while (j < order.size() && keys[order[j]].Key == key)
            ++j;
        if (j - i >= 2) {
            std::vector<int> members{keys[order[i]].Word};
            for (size_t k = i + 1; k < j; ++k)
                if (keys[order[k]].Word != keys[order[k - 1]].Word)
                    members.push_back(keys[order[k]].Word);
            if (members.size() >= 2) {
                const TCand cand{key, i, j};
                auto [it, added] = byWords.try_emplace({key.startsWith(kClueKey), std::move(members)}, cand);
                if (!added && cand.Better(it->second))
                    it->second = cand;
            }
        }
        i = j;
    }
    std::map<QString, TCand> groups; // by text
    int longest = 0;
    for (const auto& [who, cand] : byWords) {
        QString text = who.first ? QStringLiteral("Pista: ") : QString();
        for (size_t m = 0; m < who.second.size(); ++m) {
            if (m > 0)
                text += QStringLiteral(" / ");
            text += words[size_t(who.second[m])].Text;
        }
        text.replace(QChar(BlankLetter), QLatin1Char('?'));
        auto [it, added] = groups.try_emplace(text, cand);
        if (!added && cand.Better(it->second))
            it->second = cand;
        longest = std::max(longest, int(cand.Key.size()));
    }

    std::vector<TSimGroup> out;
    for (int len = longest; len >= 2; --len)
        for (const auto& [text, c] : groups) {
            if (c.Key.size() != len)
                continue;
            TSimGroup grp;
            grp.Text = text;
            grp.Key = (c.Key.startsWith(kClueKey) ? c.Key.mid(kClueKey.size()) : c.Key).toString();
            for (size_t k = c.From; k < c.To; ++k)
                if (k == c.From || keys[order[k]].Word != keys[order[k - 1]].Word)
                    grp.Members.push_back(words[size_t(keys[order[k]].Word)].Ref);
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
