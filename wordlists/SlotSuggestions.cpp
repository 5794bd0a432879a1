/*
 * Finds the words for one grid slot, either by pattern alone or checked against the crossing
 * slots. The crossing search has two passes: first each open square gets the set of letters its
 * crossing words allow and a count of words per letter, then GetBitMatches filters the slot's
 * words by those sets and ranks them by the counts. Both searches fill out in the order found and
 * sort it last, with EquivList set only until the sort is done.
 */
#include "wordlists/SlotSuggestions.h"

#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordList.h"

#include <map>
#include <memory>

namespace qlx {

void PlainSlotSuggestions(TWordList& list, const QString& searchText, const QString& vowels, int maxFound,
                          TFoundWords& out)
{
    out.Clear();
    out.EquivList = &list;
    // Whatever out holds when either exception arrives is kept and sorted below, so a search cut
    // short still gives a usable partial list.
    try {
        TWordFinder finder;
        finder.InitFinder(&list, searchText, vowels);
        finder.GetSortedMatches(&list, out, 1, lst::MaxLen, nullptr, maxFound, false);
    } catch (const EMaxAdded&) {
    } catch (const std::bad_alloc&) {
    }
    out.Sort();
    out.EquivList = nullptr;
}

int IntersectSlotSuggestions(const TIntersectRequest& r, TFoundWords& out)
{
    out.Clear();
    if (!r.DefaultList || !r.Searched || r.Template.isEmpty())
        return -1;
    const int len = int(r.Template.size());
    const bool searchDefault = r.Searched == r.DefaultList;
    // The candidate words of the default list by length, built once each.
    std::map<int, std::unique_ptr<TWideAutoWordList>> byLength;
    // Within one call withForms depends on n alone, so a list cached under its length suits each
    // later request for that length.
    const auto candidates = [&](int n, bool withForms) -> TWideAutoWordList* {
        auto& slot = byLength[n];
        if (!slot)
            slot = TWideAutoWordList::Create(n, r.DefaultList, r.MinScore, false, !withForms);
        return slot.get();
    };
    // The template in the list's letters: grid letters compare as the
    // list's keys do.
    QString key = r.Template;
    for (QChar& c : key)
        if (c.unicode() != kOpenLetter)
            c = r.DefaultList->GetEquivChar(c);

    TBitsArray bits(size_t(len), AllCharBits());
    std::vector<std::unique_ptr<TCharBits>> owned;
    TWideLetScoreArrayArr scores(static_cast<size_t>(len));
    {
        TWordList::ReadLock lock(*r.DefaultList, true);
        for (int i = 0; i < len; ++i) {
            const TSlotInterlock lockAt = size_t(i) < r.Interlocks.size() ? r.Interlocks[size_t(i)] : TSlotInterlock();
            // Pos counts from 1, so the default 0 becomes -1 and the square is not open to a
            // crossing. There a set letter allows just itself, and an open square keeps
            // AllCharBits.
            const int pos = lockAt.Pos - 1;
            const bool open = pos >= 0 && pos < lockAt.Text.size() && lockAt.Text[pos].unicode() == kOpenLetter;
            if (!open) {
                if (key[i].unicode() != kOpenLetter) {
                    owned.push_back(std::make_unique<TCharBits>());
                    owned.back()->SetBit(key[i].unicode(), true);
                    bits[size_t(i)] = owned.back().get();
                }
                continue;
            }
            QString crossing = lockAt.Text;
            for (QChar& c : crossing)
                if (c.unicode() != kOpenLetter)
                    c = r.DefaultList->GetEquivChar(c);
            const int n = int(crossing.size());
            if (n > lst::MaxLen)
                continue;
            TWideAutoWordList* cross = candidates(n, n == len && searchDefault);
            scores[size_t(i)].assign(65536, TPosInfoRec());
            // The 255 limits only TotScore. NumWds, which GetBitMatches adds up, counts each
            // fitting crossing word whatever its score.
            owned.push_back(cross->GetScoresAndIntersectLetterBits(crossing, pos, scores[size_t(i)], 255));
            bits[size_t(i)] = owned.back().get();
        }
    }
    int best = 0;
    if (searchDefault) {
        TWordList::ReadLock lock(*r.DefaultList, true);
        out.EquivList = r.DefaultList;
        // Every spelling of each key that fits, as the search without
        // crossings lists them: the user picks the written form.
        const std::unique_ptr<TWideAutoWordList> spellings
            = TWideAutoWordList::Create(len, r.DefaultList, r.MinScore, false, false, true);
        best = spellings->GetBitMatches(bits, key, out, r.MaxFound, scores);
    } else {
        // The crossing lists can go: bits and scores hold their own data and do not point into
        // them.
        byLength.clear();
        TWordList::ReadLock lock(*r.Searched, true);
        QString own = r.Template;
        for (QChar& c : own)
            if (c.unicode() != kOpenLetter)
                c = r.Searched->GetEquivChar(c);
        const std::unique_ptr<TWideAutoWordList> words
            = TWideAutoWordList::Create(len, r.Searched, r.MinScore, false, false, true);
        out.EquivList = r.Searched;
        best = words->GetBitMatches(bits, own, out, r.MaxFound, scores);
    }
    // Sorting moves the entries, so the preferred word is remembered by its text and looked up
    // again afterwards. Index 0 also means that nothing was preferred, hence best > 0.
    const QString bestWord = best > 0 && best < out.Count() ? out.Word(best) : QString();
    out.Sort();
    out.EquivList = nullptr;
    if (bestWord.isEmpty())
        return -1;
    for (int i = 0; i < out.Count(); ++i)
        if (out.Word(i) == bestWord)
            return i;
    return -1;
}

} // namespace qlx
