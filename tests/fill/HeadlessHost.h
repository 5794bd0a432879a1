#pragma once
// The puzzle window as the fill tests see it, and the pump that serves the
// engine's main-thread calls.

#include "fill/AutoFill.h"
#include "platform/Synchronize.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace qlx::test {

// The puzzle window as a test sees it: records what the engine shows and
// answers message boxes with a fixed button.
class HeadlessHost : public IFillHost {
public:
    std::map<int, QString> Letters;
    std::vector<QString> Messages;
    QString Status;
    int FoundCount = 0;
    bool Querying = false;
    bool Finished = false;
    bool Refill = false;
    TFillOutcome Outcome;
    int Answer = 1;

    void FillStatus(const QString& text) override { Status = text; }
    void ShowFillLetters(const std::vector<std::pair<int, QString>>& cells) override
    {
        for (const auto& [i, t] : cells)
            Letters[i] = t;
    }
    void ShowFillFound(const QString& status) override
    {
        Status = status;
        ++FoundCount;
        Querying = true;
    }
    void ResumeFillingDisplay(const QString& status) override
    {
        Status = status;
        Querying = false;
    }
    int FillMessage(const QString& text, int, int) override
    {
        Messages.push_back(text);
        return Answer;
    }
    void FinishFilling(const TFillOutcome& o) override
    {
        Outcome = o;
        Finished = true;
        Querying = false;
    }
    void PostRefill(bool) override { Refill = true; }
    void RefreshFillStats() override { ++StatsRefreshes; }
    int StatsRefreshes = 0;
    void FillError(const QString& text) override { Errors.push_back(text); }
    std::vector<QString> Errors;

    QString Row(const TFillGridDef& g, int y) const
    {
        QString s;
        for (int x = 0; x < g.W; ++x) {
            const int i = y * g.W + x;
            if (!g.IsLetter[size_t(i)])
                s += u'#';
            else if (!g.Text[size_t(i)].isEmpty())
                s += g.Text[size_t(i)];
            else {
                auto it = Letters.find(i);
                s += it == Letters.end() || it->second.isEmpty() ? QStringLiteral(".") : it->second;
            }
        }
        return s;
    }
};

// Serves the engine's main-thread calls until pred holds or the engine ends.
inline bool PumpUntil(TAutoFill& f, const std::function<bool()>& pred)
{
    for (int i = 0; i < 20000; ++i) {
        if (pred())
            return true;
        if (f.Finished()) {
            while (CheckSynchronize(0)) { }
            return pred();
        }
        CheckSynchronize(5);
    }
    return pred();
}

// Every fill of distinct words that fits, by brute force, as the letter of
// every square, less those `accept` refuses.
inline std::set<std::vector<QString>> BruteFills(const TFillGridDef& g, const QStringList& words,
                                                 const std::function<bool(const std::vector<QString>&)>& accept = {})
{
    std::vector<QString> cells(g.Text.begin(), g.Text.end());
    std::vector<QString> used;
    std::set<std::vector<QString>> out;
    std::function<void(size_t)> go = [&](size_t k) {
        if (k == g.Slots.size()) {
            if (!accept || accept(cells))
                out.insert(cells);
            return;
        }
        const TFillSlotDef& s = g.Slots[k];
        for (const QString& w : words) {
            if (w.size() != int(s.Cells.size()) || std::find(used.begin(), used.end(), w) != used.end())
                continue;
            bool ok = true;
            for (size_t p = 0; p < s.Cells.size() && ok; ++p)
                ok = cells[size_t(s.Cells[p])].isEmpty() || cells[size_t(s.Cells[p])] == w[int(p)];
            if (!ok)
                continue;
            const std::vector<QString> saved = cells;
            for (size_t p = 0; p < s.Cells.size(); ++p)
                cells[size_t(s.Cells[p])] = w[int(p)];
            used.push_back(w);
            go(k + 1);
            used.pop_back();
            cells = saved;
        }
    };
    go(0);
    return out;
}

// The number of those fills; with mustUse, of those whose letters include
// every one of it.
// Count generated words of five letters A..F from seed; with scores, each
// line carries a score of 1..100 after ";".
inline QStringList GeneratedWords5(uint32_t seed, int count, bool withScores)
{
    QStringList words;
    TRandom gen(seed);
    for (int i = 0; i < count; ++i) {
        QString w;
        for (int k = 0; k < 5; ++k)
            w += QChar(u'A' + gen.Below(6));
        words << (withScores ? QStringLiteral("%1;%2").arg(w).arg(1 + gen.Below(100)) : w);
    }
    return words;
}

inline int BruteCount(const TFillGridDef& g, const QStringList& words, const QString& mustUse = QString())
{
    return int(BruteFills(g, words, [&](const std::vector<QString>& cells) {
                   const QString all = QStringList(cells.begin(), cells.end()).join(QString());
                   return std::all_of(mustUse.begin(), mustUse.end(), [&](QChar ch) { return all.contains(ch); });
               }).size());
}

// Three-letter words enough to fill small open grids many ways.
inline QStringList Words3()
{
    return {"CAT", "CAR", "COT", "ACE", "ARE", "ATE", "TEA", "TEN", "EAR", "ERA", "RAT", "TAR", "OAT", "ORE", "TOE",
            "ART", "NET", "ANT", "RAN", "NOR", "ONE", "EON", "ROT", "TOR", "CAN", "CON", "NAT", "ACT", "ARC", "ORC"};
}

// Every word of the given length over the given letters.
inline QStringList AllWords(const QString& letters, int len)
{
    QStringList out{QString()};
    for (int i = 0; i < len; ++i) {
        QStringList next;
        for (const QString& w : out)
            for (QChar c : letters)
                next << w + c;
        out = next;
    }
    return out;
}

} // namespace qlx::test
