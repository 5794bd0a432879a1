/*
 * Builds the candidate words of one length and answers pattern queries on them. The factories
 * gather words from a database, word lists or plain strings, merge and filter them, and last build
 * WordStarters, which maps a first letter to its range of entries. RangeFor narrows a pattern to
 * that range before the keys are tested letter by letter; the prefix queries use binary search
 * instead. Keys lie end to end in one store, WordLen code units each with no terminator, and
 * FindMatches2 hands out pointers into it. Removing or reordering entries must therefore come
 * before GetWordStarts.
 */
#include "wordlists/WideAutoWordList.h"

#include "wordlists/WordList.h"

#include <QLocale>

#include <algorithm>

namespace qlx {

// ---------------------------------------------------------------- TCharBits

void TCharBits::SetSize(int size)
{
    size = std::max(size, 0);
    m_size = size;
    // Rounds up to whole 32-bit words: 33 bits need (33 + 31) / 32 = 2 words. Added words start at
    // zero.
    m_bits.resize((size_t(size) + 31) / 32, 0u);
}

void TCharBits::SetAll()
{
    // This may also set spare bits past m_size in the last word; GetBit checks the index first, so
    // they are not seen.
    std::fill(m_bits.begin(), m_bits.end(), 0xFFFFFFFFu);
}

void TCharBits::SetBit(int index, bool value)
{
    if (index < 0 || index >= m_size)
        return;
    // Bit 37 lies in word 37 >> 5 = 1, at position 37 & 31 = 5.
    const uint32_t mask = 1u << (uint32_t(index) & 31u);
    if (value)
        m_bits[size_t(index) >> 5] |= mask;
    else
        m_bits[size_t(index) >> 5] &= ~mask;
}

bool TCharBits::GetBit(int index) const
{
    if (index < 0 || index >= m_size)
        return false;
    return (m_bits[size_t(index) >> 5] >> (uint32_t(index) & 31u)) & 1u;
}

const TCharBits* AllCharBits()
{
    // One shared object, built on the first call. GetBitMatches compares its address to recognise
    // an unrestricted square without testing bits, so callers should pass this pointer and not a
    // filled copy.
    static const TCharBits all = [] {
        TCharBits b;
        b.SetAll();
        return b;
    }();
    return &all;
}

// ---------------------------------------------------------------- building

namespace {

// Index of the first position that is not open, -1 when all are.
int KeyPosition(const QString& s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i].unicode() != kOpenLetter)
            return int(i);
    return -1;
}

// The pattern p of n code units, its first set position k; taken apart by
// the caller once per range, not once per word.
bool Fits(const char16_t* comp, const char16_t* p, qsizetype n, int k)
{
    // A zero first code unit marks an entry as out of use, even for a pattern that is open
    // throughout (k < 0).
    if (comp[0] == 0)
        return false;
    if (k < 0)
        return true;
    if (comp[k] != p[k])
        return false;
    // Positions before k are open by definition, so the check resumes after it. With only
    // positions 1 and 3 of four set, k is 1 and the loop looks at 2 and 3.
    for (qsizetype j = k + 1; j < n; ++j)
        if (p[j] != kOpenLetter && p[j] != comp[j])
            return false;
    return true;
}

// Black list of strings, keyed by case, merged with the database's.
std::unique_ptr<TWideStrListLen> BlackWords(int len, const QStringList* blackList, IFillWordSource* blackListDatabase,
                                            const TClueDateUsageOptions* clueDateOptions)
{
    std::unique_ptr<TWideStrListLen> black;
    // The result stays null when neither source gives anything, and the callers then skip the
    // deletion.
    if (blackListDatabase)
        black = blackListDatabase->GetWStrList(len, 0, true, clueDateOptions);
    if (blackList && !blackList->isEmpty()) {
        auto strings = TWideAutoWordList::CreateFromList(len, *blackList, false, false, eqCase, true);
        if (black)
            black->MergeList(strings->SList.get(), 0);
        else
            black = std::move(strings->SList);
    }
    return black;
}

} // namespace

class TWideAutoWordListBuilder : public TWideAutoWordList {
public:
    // Gives std::make_unique a public default constructor to call; the factories hold the object
    // through its base type.
    TWideAutoWordListBuilder() = default;
};

std::unique_ptr<TWideAutoWordList> TWideAutoWordList::CreateUnIndexed(int len, const TWordListList* lists,
                                                                      IFillWordSource* database, int minScore,
                                                                      bool doRandom, bool noFormattedForms,
                                                                      const TClueDateUsageOptions* clueDateOptions,
                                                                      TWideStrListLen* blackList, int maxDataClueLength,
                                                                      TRegEx* patternFilter, TRandom* rng)
{
    std::unique_ptr<TWideAutoWordList> r = std::make_unique<TWideAutoWordListBuilder>();
    // The collection is borrowed, not copied: a caller whose collection dies first must reset this
    // pointer, as Create does.
    r->FWordLists = lists;
    r->WordLen = len;
    r->DoRandomize = doRandom;
    bool fromLists = false;
    // A database takes precedence over the lists, and minScore then plays no part. With neither
    // source the result is an empty list rather than a null SList.
    if (database) {
        r->SList = database->GetWStrList(len, maxDataClueLength, noFormattedForms, clueDateOptions);
    } else if (lists && !lists->empty()) {
        fromLists = true;
        r->SList = GetWStrList(*lists->front(), len, minScore, noFormattedForms);
        for (size_t i = 1; i < lists->size(); ++i) {
            auto more = GetWStrList(*(*lists)[i], len, minScore, noFormattedForms);
            r->SList->MergeList(more.get(), 0);
        }
    }
    if (!r->SList)
        r->SList = std::make_unique<TWideStrListLen>(0, 500, len, noFormattedForms);
    // An engine's lists shuffle with the engine's own generator.
    r->Rng = rng;
    r->SList->Rng = rng;
    if (blackList && fromLists)
        r->SList->RemoveDuplicates(false, RemNone, false);
    if (patternFilter)
        r->SList->DeletePattern(*patternFilter);
    if (blackList)
        r->SList->DeleteList(blackList);
    return r;
}

std::unique_ptr<TWideAutoWordList> TWideAutoWordList::CreateFromFillOptions(
    int len, const TWordListList* lists, IFillWordSource* database, int minScore, bool doRandom, bool noFormattedForms,
    const TClueDateUsageOptions* clueDateOptions, const QStringList* blackList, IFillWordSource* blackListDatabase,
    int maxDataClueLength, TRegEx* patternFilter, TRandom* rng)
{
    // The date options select the black-listed clues when a database gives
    // them; the candidates are then read without them.
    const TClueDateUsageOptions* mainOptions = blackListDatabase ? nullptr : clueDateOptions;
    auto black = BlackWords(len, blackList, blackListDatabase, clueDateOptions);
    auto r = CreateUnIndexed(len, lists, database, minScore, doRandom, noFormattedForms, mainOptions, black.get(),
                             maxDataClueLength, patternFilter, rng);
    // Duplicates go before the index is built, since removing entries shifts the positions that
    // WordStarters records. An empty list gets no index; RangeFor turns it away by its count.
    r->SList->RemoveDuplicates(r->DoRandomize, RemNone, false);
    if (r->Count() > 0)
        r->GetWordStarts();
    return r;
}

std::unique_ptr<TWideAutoWordList> TWideAutoWordList::Create(int len, TWordList* list, int minScore, bool doRandom,
                                                             bool noFormattedForms, bool everySpelling)
{
    auto lists = std::make_unique<TWordListList>();
    lists->push_back(list);
    // In this mode doRandom and noFormattedForms are ignored: false is passed for both, and no
    // duplicates are removed.
    if (everySpelling) {
        // The list's words come sorted by key, each spelling of a key beside
        // the others: all of them stay.
        auto r = CreateUnIndexed(len, lists.get(), nullptr, minScore, false, false, nullptr, nullptr, 0, nullptr);
        if (r->Count() > 0)
            r->GetWordStarts();
        r->FWordLists = nullptr; // the temporary collection is gone
        return r;
    }
    auto r = CreateFromFillOptions(len, lists.get(), nullptr, minScore, doRandom, noFormattedForms, nullptr, nullptr,
                                   nullptr, 0, nullptr);
    r->FWordLists = nullptr; // the temporary collection is gone
    return r;
}

std::unique_ptr<TWideAutoWordList> TWideAutoWordList::CreateFromList(int len, const QStringList& lines, bool dataList,
                                                                     bool allowDups, TEquivSetting equiv,
                                                                     bool noFormattedForms)
{
    std::unique_ptr<TWideAutoWordList> r = std::make_unique<TWideAutoWordListBuilder>();
    r->WordLen = len;
    r->SList = std::make_unique<TWideStrListLen>(int(lines.size() / 5 + 1), 500, len, noFormattedForms);
    static const TWideLetterMap fold = MakeWideFoldMap(true);
    const QLocale locale;
    for (const QString& line : lines) {
        // A data line counts only up to its first comma, so "ice-cream,dessert" gives the word
        // "ice-cream".
        const QString word = dataList ? line.section(u',', 0, 0) : CleanListWord(line);
        QString key;
        switch (equiv) {
        case eqAccents: key = fold.Key(word); break;
        case eqCase: {
            QString bare;
            bare.reserve(word.size());
            // Separators do not count towards the length: "ice-cream" becomes the key ICECREAM and
            // is kept for len 8, while the entry still carries the hyphenated spelling.
            for (QChar c : word)
                if (!QStringLiteral("\t !',-.?_").contains(c))
                    bare.append(c);
            key = locale.toUpper(bare);
            break;
        }
        case eqNone: key = word; break;
        }
        // Lines whose key has another length are dropped silently. The lines carry no score here,
        // so each word gets a flat 50.
        if (key.size() == len)
            r->SList->Add(key, word, 50);
    }
    // The first-letter ranges and the binary search in NarrowToPrefix both rely on entries in key
    // order, so sorting comes before indexing.
    r->SList->Sort();
    if (!allowDups)
        r->SList->RemoveDuplicates(false, RemNone, false);
    r->SList->Rebuild();
    if (r->Count() > 0)
        r->GetWordStarts();
    return r;
}

std::unique_ptr<TWideAutoWordList>
TWideAutoWordList::CreateWithTheme(int len, const TWordListList* lists, TWordList* themeList, IFillWordSource* database,
                                   const TClueDateUsageOptions* clueDateOptions, const QStringList* themeWords,
                                   int minScore, bool noFormattedForms, const QStringList* blackList,
                                   IFillWordSource* blackListDatabase, int maxDataClueLength, TRegEx* patternFilter,
                                   TRandom* rng)
{
    // The black list and the pattern filter are withheld here (both null) and applied after the
    // merge below, so that they reach the theme words as well.
    auto r = CreateUnIndexed(len, lists, database, minScore, true, noFormattedForms, clueDateOptions, nullptr,
                             maxDataClueLength, nullptr, rng);
    std::unique_ptr<TWideStrListLen> theme;
    // Explicit theme words win over themeList, which is read only when there are none. The list is
    // moved out of the temporary object, which is then destroyed.
    if (themeWords && !themeWords->isEmpty())
        theme = std::move(CreateFromList(r->WordLen, *themeWords, false, false, eqCase, noFormattedForms)->SList);
    else if (themeList)
        theme = GetWStrList(*themeList, r->WordLen, minScore, noFormattedForms);
    if (theme)
        r->SList->MergeList(theme.get(), 101);
    if (patternFilter)
        r->SList->DeletePattern(*patternFilter);
    auto black = BlackWords(len, blackList, blackListDatabase, clueDateOptions);
    if (black)
        r->SList->DeleteList(black.get());
    r->SList->RemoveDuplicates(true, RemNone, false);
    r->GetWordStarts();
    return r;
}

// ---------------------------------------------------------------- queries

void TWideAutoWordList::GetWordStarts()
{
    // Every code unit above the last first letter has the empty range at
    // the end: the table starts out so, and only the code units up to that
    // letter are walked (a few dozen, not 65,536).
    const int count = Count();
    // There is one entry more than there are code units, so that reading the start of u + 1 stays
    // in bounds for u = 65535.
    WordStarters.assign(65537, TArrRange{count, count});
    WordStarters[0].Pos1 = 0;
    int prev = 0;
    int touched = 0;
    // With first letters A, A, C, C, C the starts up to A become 0 and those of B and C become 2.
    // The last loop then ends each range where the next one starts: A is [0, 2), B is the empty
    // [2, 2) and C is [2, 5).
    for (int i = 0; i < count; ++i) {
        const int c = SList->Item(i).Comp[0];
        if (c != prev) {
            for (int u = prev + 1; u <= c; ++u)
                WordStarters[size_t(u)].Pos1 = i;
            touched = std::max(touched, c);
            prev = c;
        }
    }
    // A list out of first-letter order leaves starts above its last first
    // letter: those end the table.
    for (int u = prev + 1; u <= touched; ++u)
        WordStarters[size_t(u)].Pos1 = count;
    for (int u = 0; u <= prev; ++u)
        WordStarters[size_t(u)].Pos2 = WordStarters[size_t(u) + 1].Pos1;
}

bool TWideAutoWordList::RangeFor(const QString& s, int& from, int& to) const
{
    if (Count() == 0 || s.size() != WordLen || WordLen < 1)
        return false;
    const char16_t c = s[0].unicode();
    // An open first letter says nothing about the range, and a list from CreateUnIndexed has no
    // table yet; both cases walk the whole list.
    if (c == kOpenLetter || WordStarters.size() != 65537) {
        from = 0;
        to = Count();
    } else {
        from = WordStarters[c].Pos1;
        to = WordStarters[c].Pos2;
    }
    return to > from;
}

int TWideAutoWordList::IndexOfKey(const char16_t* p) const
{
    const char16_t* store = SList ? SList->CompStore() : nullptr;
    if (!store || !p || p < store)
        return -1;
    // The pointer difference is in code units: with WordLen 5, a key at store + 10 is entry 2.
    // This holds only while the store keeps its keys in entry order.
    const ptrdiff_t i = (p - store) / WordLen;
    return i < Count() ? int(i) : -1;
}

bool TWideAutoWordList::FindMatches2(TTheFits& p, const QString& s, int totSet, int maxFind)
{
    // maxFind is a total that includes hits from earlier calls on the same p, and it is clamped to
    // the room in F. totSet tags the hits of this call.
    maxFind = std::clamp(maxFind, 0, int(p.F.size()));
    if (p.NumFits >= maxFind)
        return false;
    int from = 0;
    int to = 0;
    if (!RangeFor(s, from, to))
        return false;
    const int k = KeyPosition(s);
    const char16_t* pat = reinterpret_cast<const char16_t*>(s.constData());
    const int size = to - from;
    TRandom& rng = Rng ? *Rng : GlobalRandom();
    const int start = from + int(rng.Below(uint32_t(size - 1)));
    const int before = p.NumFits;
    auto visit = [&](int i) {
        const char16_t* comp = SList->Item(i).Comp;
        if (!Fits(comp, pat, s.size(), k))
            return false;
        // The hit points into the key store and is not a copy, so it is good only as long as that
        // store stays in place.
        p.F[size_t(p.NumFits++)] = {comp, uint8_t(WordLen), uint8_t(totSet)};
        return p.NumFits >= maxFind;
    };
    // The walk runs from start to the end of the range and then wraps to its beginning, meeting
    // each entry at most once. For [10, 15) and start 13 the order is 13, 14, 10, 11, 12.
    bool full = false;
    for (int i = start; i < to && !full; ++i)
        full = visit(i);
    for (int i = from; i < start && !full; ++i)
        full = visit(i);
    return p.NumFits > before;
}

bool TWideAutoWordList::HasWord(const QString& s)
{
    int score = 0;
    return HasWord(s, score);
}

bool TWideAutoWordList::HasWord(const QString& s, int& score)
{
    // One hit is enough. Open letters in s act as wildcards, and because the walk starts at
    // random, the score may come from a different fitting entry on each call.
    TTheFits p;
    score = -1;
    if (!FindMatches2(p, s, 0, 1))
        return false;
    const int i = IndexOfKey(p.F[0].WordPtr);
    score = i >= 0 ? SList->Item(i).Score : -1;
    return true;
}

bool TWideAutoWordList::HasKey(const QString& key) const
{
    // A prefix as long as the key can match only the whole key.
    return key.size() == WordLen && HasKeyStartingWith(key);
}

bool TWideAutoWordList::HasKeyStartingWith(const QString& prefix) const
{
    int from = 0;
    int to = Count();
    return NarrowToPrefix(prefix, from, to);
}

bool TWideAutoWordList::NarrowToPrefix(const QString& prefix, int& from, int& to) const
{
    // A prefix that cannot match leaves an empty range. Otherwise from and to are narrowed in
    // place, so a caller can go on with a longer prefix inside the range it got back.
    if (Count() == 0 || prefix.isEmpty() || prefix.size() > WordLen) {
        to = from;
        return false;
    }
    from = std::clamp(from, 0, Count());
    to = std::clamp(to, from, Count());
    const auto* p = reinterpret_cast<const char16_t*>(prefix.utf16());
    const int n = int(prefix.size());
    // First the entries not below the prefix, then those above it.
    int lo = from;
    int hi = to;
    // For keys CAB, CAT, COD, DOG and prefix CA, this search stops at 0 and the next at 2, giving
    // [0, 2). If nothing matches, both stop at the same place and the range is empty.
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareLetters(SList->Item(mid).Comp, p, n) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    from = lo;
    hi = to;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (CompareLetters(SList->Item(mid).Comp, p, n) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    to = lo;
    return to > from;
}

std::unique_ptr<TCharBits> TWideAutoWordList::GetScoresAndIntersectLetterBits(const QString& s, int crossPos,
                                                                              TWideLetScoreArray& intScores,
                                                                              int minScoreToConsider)
{
    // An empty set is returned when no entry can fit, which means that no letter may stand at the
    // crossing square.
    auto bits = std::make_unique<TCharBits>();
    int from = 0;
    int to = 0;
    if (crossPos < 0 || crossPos >= WordLen || !RangeFor(s, from, to))
        return bits;
    const int k = KeyPosition(s);
    const char16_t* pat = reinterpret_cast<const char16_t*>(s.constData());
    for (int i = from; i < to; ++i) {
        const TUniStringRec2& e = SList->Item(i);
        if (!Fits(e.Comp, pat, s.size(), k))
            continue;
        const char16_t c = e.Comp[crossPos];
        bits->SetBit(c, true);
        // The letter is allowed even if intScores is too short to count it. Counts are added to
        // what the array already holds, so the caller must clear it first.
        if (size_t(c) >= intScores.size())
            continue;
        TPosInfoRec& info = intScores[c];
        ++info.NumWds;
        // A positive minimum sums the plain scores that reach it. Otherwise the squares are
        // summed, so one word of 60 (3600) outweighs two of 40 (3200).
        if (minScoreToConsider > 0) {
            if (e.Score >= minScoreToConsider)
                info.TotScore += e.Score;
        } else {
            info.TotScore += int(e.Score) * int(e.Score);
        }
    }
    return bits;
}

int TWideAutoWordList::GetBitMatches(const TBitsArray& intersectPat, const QString& s, TFoundWords& list, int maxWords,
                                     const TWideLetScoreArrayArr& scores)
{
    int from = 0;
    int to = 0;
    // The pattern s serves only for its length and first-letter range. Its other set letters are
    // not compared, so the caller must put them into intersectPat as single-letter sets.
    if (!RangeFor(s, from, to))
        return 0;
    const TCharBits* all = AllCharBits();
    auto setAt = [&](int pos) -> const TCharBits* {
        const TCharBits* b = size_t(pos) < intersectPat.size() ? intersectPat[size_t(pos)] : nullptr;
        return b ? b : all;
    };
    int p0 = 0;
    // Leading unrestricted squares are the same for every word, so they are skipped once here
    // instead of in each test below.
    while (p0 < WordLen && setAt(p0) == all)
        ++p0;
    if (p0 == WordLen)
        p0 = 0;
    int best = 0;
    int bestIndex = 0;
    for (int i = from; i < to; ++i) {
        const TUniStringRec2& e = SList->Item(i);
        if (e.Comp[0] == 0)
            continue;
        bool fits = true;
        for (int pos = p0; pos < WordLen && fits; ++pos) {
            const TCharBits* b = setAt(pos);
            fits = b == all || b->GetBit(e.Comp[pos]);
        }
        if (!fits)
            continue;
        // Keys have no terminator, so the length must be given when an entry has no written form
        // of its own.
        list.Add(e.Form ? FormText(e.Form) : QString::fromUtf16(e.Comp, WordLen), e.Score);
        // The word that reaches the limit is listed but not rated; the result is the best of those
        // before it.
        if (list.Count() >= maxWords)
            return bestIndex;
        int sum = 0;
        for (int pos = 0; pos < WordLen && size_t(pos) < scores.size(); ++pos) {
            const TWideLetScoreArray& a = scores[size_t(pos)];
            if (!a.empty() && size_t(e.Comp[pos]) < a.size())
                sum += a[e.Comp[pos]].NumWds;
        }
        // Ties keep the earlier word. A result of 0 can mean the first word, no word at all or no
        // crossing counts.
        if (sum > best) {
            best = sum;
            bestIndex = list.Count() - 1;
        }
    }
    return bestIndex;
}

void TWideAutoWordList::AddLetterTallies(TCharTally& t) const
{
    const char16_t* store = SList ? SList->CompStore() : nullptr;
    if (!store)
        return;
    // The keys are contiguous, so all letters are counted in one pass without going through the
    // entries.
    const size_t n = size_t(Count()) * size_t(WordLen);
    for (size_t i = 0; i < n; ++i)
        ++t[store[i]];
}

void TWideAutoWordList::MarkSubstringsUsed(const QStringList& l, TLastEnds& lastEnds)
{
    char16_t* store = SList ? SList->MutableStore() : nullptr;
    if (!store || l.isEmpty())
        return;
    // A word is recorded at most once per call, so this room is enough and the vector does not
    // grow during the search.
    lastEnds.reserve(lastEnds.size() + size_t(Count()));
    const qsizetype n = qsizetype(Count()) * WordLen;
    // The length of the first substring is used for all of them, so the list must hold strings of
    // one length.
    const qsizetype m = l.front().size();
    if (m == 0)
        return;
    for (const QString& sub : l) {
        const QStringView text(store, n);
        qsizetype pos = text.indexOf(sub);
        while (pos >= 0) {
            const qsizetype word = pos / WordLen;
            // The search runs over the joined keys, so a hit may straddle two words. With WordLen
            // 5 and m 3, a hit at 3 ends at 5, in the next word, and is ignored; one at 5 ends at
            // 7 and counts for word 1.
            if ((pos + m - 1) / WordLen == word) {
                char16_t* last = store + word * WordLen + WordLen - 1;
                // The saved address and letter let the caller restore the word later. A word
                // already marked is skipped, as saving it again would record 0 as its letter.
                if (*last != 0) {
                    lastEnds.push_back({last, *last});
                    *last = 0;
                }
            }
            pos = text.indexOf(sub, pos + 1);
        }
    }
    lastEnds.shrink_to_fit();
}

} // namespace qlx
