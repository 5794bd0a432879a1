#include "TestSupport.h"

#include "base/Hints.h"
#include "fill/AutoFill.h"
#include "fill/FillAlphabet.h"
#include "fill/FillTasks.h"
#include "fill/LetterMatcher.h"
#include "fill/SlotCandidates.h"
#include "fill/WordSlot.h"
#include "platform/Synchronize.h"
#include "tests/fill/HeadlessHost.h"
#include "wordlists/WideStrListLen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace qlx;

namespace {

// A list of n random records of length len over codes 1..codes.
TAutoWordList RandomList(int len, int n, int codes, uint32_t seed)
{
    TRandom rng(seed);
    std::vector<std::vector<uint8_t>> recs;
    std::vector<uint8_t> scores;
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> r;
        for (int p = 0; p < len; ++p)
            r.push_back(uint8_t(1 + rng.Below(uint32_t(codes))));
        recs.push_back(r);
        scores.push_back(uint8_t(rng.Below(101)));
    }
    TAutoWordList l;
    l.BuildFromRecords(len, recs, scores);
    return l;
}

// The fits of the wrapped scan from origin, by brute force.
std::vector<uint32_t> BruteFits(const TAutoWordList& l, const TLetPattern& pat, int minScore, int origin)
{
    std::vector<uint32_t> out;
    for (int k = 0; k < l.Count; ++k) {
        const int i = (origin + k) % l.Count;
        bool ok = l.Score(i) >= minScore;
        for (int p = 0; p < l.WordLen && ok; ++p)
            ok = pat[size_t(p)].Has(l.Rec(i)[p]) && l.Rec(i)[p] != 0;
        if (ok)
            out.push_back(uint32_t(i));
    }
    return out;
}

TLetPattern AnyPattern(int len, int codes)
{
    TLetPattern pat{};
    for (int p = 0; p < len; ++p)
        pat[size_t(p)] = TLetterSet::Codes(codes);
    return pat;
}

struct MatchCase {
    const char* name;
    std::vector<std::pair<int, std::vector<int>>> sets; // position, codes
    int minScore;
    int origin;
    int bufSize;
};

} // namespace

TEST(LetterMatcher, AgreesWithBruteForceInEveryMode)
{
    TAutoWordList l = RandomList(6, 3000, 12, 7);
    l.SetLastCode(5, 0); // a word in use never fits
    const std::vector<MatchCase> cases = {
        {"fixed first letter", {{0, {3}}}, 0, 0, 10000},
        {"fixed letters", {{0, {3}}, {4, {7}}}, 0, 17, 10000},
        {"middle letter set", {{2, {1, 2, 5, 9}}}, 0, 100, 10000},
        {"wide set past sixteen", {{3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}}, 30, 5, 10000},
        {"sets everywhere", {{0, {1, 2, 3}}, {1, {4, 5}}, {5, {6, 7, 8}}}, 0, 2999, 10000},
        {"only minimum score", {}, 90, 1234, 10000},
        {"small buffer pages", {{1, {2, 3}}}, 0, 600, 37},
        {"unconstrained last", {{5, {1}}}, 0, 0, 10000},
    };
    for (bool sse : {false, true}) {
        if (sse && !MatcherSseAvailable())
            continue;
        SetMatcherSse(sse);
        for (const MatchCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sse ? " sse" : " generic"));
            TLetPattern pat = AnyPattern(6, 12);
            for (const auto& [pos, codes] : c.sets) {
                pat[size_t(pos)].Clear();
                for (int code : codes)
                    pat[size_t(pos)].Add(code);
            }
            const std::vector<uint32_t> want = BruteFits(l, pat, c.minScore, c.origin);
            // Fresh, then continue until nothing more: the same records in the same order.
            TWordArray w;
            w.BufSize = c.bufSize;
            w.StartIndex = c.origin;
            MatchWords(l, w, pat, c.minScore, TMatchMode::Fresh);
            std::vector<uint32_t> got(w.WordPs.begin(), w.WordPs.begin() + w.NumFound);
            int guard = 0;
            while (w.MightHaveMore && guard++ < 1000) {
                TWordArray more = w;
                more.NumFound = 0;
                MatchWords(l, more, pat, c.minScore, TMatchMode::Continue);
                got.insert(got.end(), more.WordPs.begin(), more.WordPs.begin() + more.NumFound);
                w.EndIndex = more.EndIndex;
                w.MightHaveMore = more.MightHaveMore;
            }
            EXPECT_EQ(got, want);
            // Count-only completion after the first buffer.
            TWordArray first;
            first.BufSize = c.bufSize;
            first.StartIndex = c.origin;
            MatchWords(l, first, pat, c.minScore, TMatchMode::Fresh);
            MatchWords(l, first, pat, c.minScore, TMatchMode::CountOnly);
            EXPECT_EQ(first.Hardness, int(want.size()));
            // The letter sets are those of every fit.
            TLetPattern sets{};
            for (uint32_t r : want) {
                for (int p = 0; p < 6; ++p)
                    sets[size_t(p)].Add(l.Rec(int(r))[p]);
            }
            for (int p = 0; p < 6; ++p)
                EXPECT_EQ(first.LetPattern[size_t(p)], sets[size_t(p)]) << p;
        }
    }
    SetMatcherSse(MatcherSseAvailable());
}

TEST(LetterMatcher, EdgeCases)
{
    TAutoWordList l = RandomList(4, 500, 5, 3);
    TWordArray w;
    w.BufSize = 1000;
    TLetPattern pat = AnyPattern(4, 5);
    pat[2].Clear();
    EXPECT_EQ(MatchWords(l, w, pat, 0, TMatchMode::Fresh), 0);
    EXPECT_FALSE(w.MightHaveMore);
    EXPECT_EQ(w.NumFound, 0);

    // A continue on a scan that already wrapped returns what it has.
    pat = AnyPattern(4, 5);
    w.StartIndex = 250;
    const int all = MatchWords(l, w, pat, 0, TMatchMode::Fresh);
    EXPECT_EQ(all, 500);
    w.MightHaveMore = true;
    EXPECT_EQ(MatchWords(l, w, pat, 0, TMatchMode::Continue), 500);
    EXPECT_FALSE(w.MightHaveMore);
    EXPECT_EQ(w.WordPs[0], 250u); // the wrapped scan starts at its origin

    // Found-buffer pages: 45 fits, pages of 20.
    std::vector<std::vector<uint8_t>> recs;
    for (int i = 0; i < 60; ++i)
        recs.push_back({uint8_t(i < 45 ? 1 : 2), 3, 3});
    TAutoWordList p;
    p.BuildFromRecords(3, recs, std::vector<uint8_t>(60, 50));
    TLetPattern one = AnyPattern(3, 3);
    one[0] = TLetterSet::Single(1);
    std::vector<uint32_t> found;
    TWordArray a;
    a.BufSize = 20;
    EXPECT_EQ(MatchWords(p, a, one, 0, TMatchMode::FoundBuffer, &found, 2), 45);
    EXPECT_EQ(a.NumFound, 20);
    EXPECT_TRUE(a.MightHaveMore);
    EXPECT_EQ(a.WordPs[0], 20u);
    MatchWords(p, a, one, 0, TMatchMode::FoundBuffer, &found, 3);
    EXPECT_EQ(a.NumFound, 5);
    EXPECT_FALSE(a.MightHaveMore);
    EXPECT_EQ(a.WordPs[4], 44u);
}

TEST(CandidateArrays, CodedRecordsIndexesAndTallies)
{
    TWideStrListLen wide(10, 10, 3, false);
    wide.Add(QStringLiteral("CAT"), QStringLiteral("cat"), 40);
    wide.Add(QStringLiteral("ACE"), QStringLiteral("Ace"), 60);
    wide.Add(QStringLiteral("CAB"), QStringLiteral("cab"), 40);
    wide.Add(QStringLiteral("BÉE"), QStringLiteral("bée"), 10);
    wide.Sort();
    TKeyCharCounter counter;
    for (const char* k : {"CAT", "ACE", "CAB"})
        for (const char* c = k; *c; ++c)
            counter.Add(char16_t(uint8_t(*c)));
    TFillAlphabet alph;
    alph.Build(counter.Tally(), QString(), false, QString()); // É is not in the alphabet
    EXPECT_EQ(alph.AlpS.left(alph.NumCodes), QStringLiteral("ABCET"));
    EXPECT_EQ(alph.Code(7), kOpenCode);
    EXPECT_EQ(alph.Char(kOpenCode), char16_t(7));
    TAutoWordList l;
    l.BuildCodes(wide, alph);
    ASSERT_EQ(l.Count, 3); // the word with É is dropped
    EXPECT_EQ(l.Form(0), QStringLiteral("Ace"));
    EXPECT_EQ(l.Rec(0)[0], alph.Code(u'A'));
    EXPECT_EQ(l.Score(0), 60);
    EXPECT_EQ(l.Starters[alph.Code(u'A')], 0);
    EXPECT_EQ(l.Starters[alph.Code(u'C')], 1);
    EXPECT_EQ(l.Starters[alph.Code(u'C') + 1], 3);
    EXPECT_EQ(l.LetCounts[1][alph.Code(u'A')], 2);
    EXPECT_EQ(l.ScoreTally[40], 2);
    EXPECT_EQ(l.ScoreTallyMax, 60);
    EXPECT_EQ(l.Letters[2][2], alph.Code(u'T'));
}

// A narrowing takes the last position's bits as they are and reads only the
// records whose last code changed since the bits were made: the list must
// know exactly which those are, through marks, restores and repeats.
TEST(CandidateArrays, ALastCodeChangedSinceTheBitsIsKnown)
{
    TAutoWordList l = RandomList(4, 300, 6, 5);
    l.SetLastCode(7, 0); // before the bits: they are made as it reads
    l.BuildPosBits();
    EXPECT_TRUE(l.Moved.empty());
    const auto codeOf = [&](int i) {
        return l.LastCode(i);
    };
    const uint8_t c3 = codeOf(3), c250 = codeOf(250);
    struct Step {
        int rec;
        int code; // -1: the code it had when the bits were made
        std::vector<uint32_t> moved;
    };
    const std::vector<Step> steps = {
        {3, 0, {3}},    {250, 0, {3, 250}},         {250, 0, {3, 250}}, // marked twice, listed once
        {3, -1, {250}}, {7, 2, {7, 250}}, // a word in use before the bits, given back
        {7, 0, {250}},  {250, c250 % 6 + 1, {250}}, // another code than its own
        {250, -1, {}},
    };
    for (const Step& st : steps) {
        const uint8_t code = st.code >= 0 ? uint8_t(st.code) : (st.rec == 3 ? c3 : c250);
        l.SetLastCode(st.rec, code);
        std::vector<uint32_t> moved = l.Moved;
        std::sort(moved.begin(), moved.end());
        EXPECT_EQ(moved, st.moved) << "record " << st.rec << " code " << int(code);
    }
}

// Records come in any order: they are kept by first code, the list's order
// within one code, each with its score and written form.
TEST(CandidateArrays, RecordsSortByFirstCodeWithTheirForms)
{
    TAutoWordList l;
    l.BuildFromRecords(
        2, {{3, 1}, {1, 2}, {2, 2}, {1, 3}, {3, 3}}, {10, 20, 30, 40, 50},
        {QStringLiteral("ca"), QStringLiteral("ñu"), QStringLiteral("bb"), QString(), QStringLiteral("cc")});
    ASSERT_EQ(l.Count, 5);
    const std::vector<std::pair<int, QString>> want = {{20, QStringLiteral("ñu")},
                                                       {40, QString()},
                                                       {30, QStringLiteral("bb")},
                                                       {10, QStringLiteral("ca")},
                                                       {50, QStringLiteral("cc")}};
    for (int i = 0; i < l.Count; ++i) {
        EXPECT_EQ(l.Score(i), want[size_t(i)].first) << i;
        EXPECT_EQ(l.Form(i), want[size_t(i)].second) << i;
        EXPECT_EQ(l.Letters[1][size_t(i)], l.Rec(i)[1]) << i;
    }
    EXPECT_EQ(l.Starters[1], 0);
    EXPECT_EQ(l.Starters[2], 2);
    EXPECT_EQ(l.Starters[3], 3);
    EXPECT_EQ(l.Starters[4], 5);
}

// A text list read for the fill: each length gets its words with their keys
// (letters upper-cased, anything else dropped), written forms and scores,
// in the order of the keys' character codes, without the words below the
// minimum score.
TEST(CandidateArrays, TextListLinesBecomeKeysFormsAndScores)
{
    const QStringList lines{QStringLiteral("zebra;70"), QStringLiteral("  apple  "), QStringLiteral("O'Brien;80"),
                            QStringLiteral("ñandú;60"), QStringLiteral("crane;5"),   QStringLiteral("Mary Ann;55"),
                            QStringLiteral("bread"),    QStringLiteral("Apple;90"),  QStringLiteral("x"),
                            QStringLiteral("   ;40"),   QStringLiteral("")};
    const TFillWordsFn words = LinesFillWords(lines, 10);
    TRandom rng(1);
    const auto entries = [&](int len) {
        QStringList out;
        const std::unique_ptr<TWideStrListLen> l = words(len, rng);
        for (int i = 0; i < l->FCount; ++i)
            out << l->Key(i) + u'/' + l->Form(i) + u'/' + QString::number(l->Item(i).Score);
        return out;
    };
    // "crane" is under the minimum score; "apple" and "Apple" are one key:
    // the better score stays.
    EXPECT_EQ(entries(5),
              (QStringList{QStringLiteral("APPLE/Apple/90"), QStringLiteral("BREAD/bread/50"),
                           QStringLiteral("ZEBRA/zebra/70"), QStringLiteral("ÑANDÚ/ñandú/60")}));
    EXPECT_EQ(entries(6), QStringList{QStringLiteral("OBRIEN/O'Brien/80")});
    EXPECT_EQ(entries(7), QStringList{QStringLiteral("MARYANN/Mary Ann/55")});
    EXPECT_EQ(entries(1), QStringList{QStringLiteral("X/x/50")});
    EXPECT_TRUE(entries(2).isEmpty());
    EXPECT_TRUE(entries(0).isEmpty());
    EXPECT_TRUE(entries(kMaxFillWordLen + 1).isEmpty());
}

// Slots of one pattern share one scan, yet each gets exactly what a scan
// from its own origin finds; a narrowing of the shared set gives what the
// narrowing of each slot's own candidates gives.
TEST(CandidateSets, SharedScansGiveEachSlotItsOwnScan)
{
    TAutoWordList l = RandomList(5, 2000, 9, 3);
    l.SetLastCode(17, 0); // a word in use never fits
    TLetPattern open = AnyPattern(5, 9);
    TLetPattern fixed = open;
    fixed[1] = TLetterSet::Single(4);
    TLetPattern narrow = open;
    narrow[0] = TLetterSet::Codes(3);
    narrow[4].Remove(2);
    TCandidateSets sets;
    const int all = sets.Match(l, open);
    EXPECT_EQ(sets.Match(l, open), all);
    const int four = sets.Match(l, fixed);
    EXPECT_NE(four, all);
    sets.Scan({2, true});
    const int narrowed = sets.Filter(all, narrow);
    EXPECT_EQ(sets.Filter(all, narrow), narrowed);
    sets.Scan({3, true});
    EXPECT_LT(sets.Set(narrowed).NumFound, sets.Set(all).NumFound);
    for (const int origin : {0, 1, 17, 18, 999, 1999}) {
        for (const auto& [set, pat] : {std::pair{all, open}, std::pair{four, fixed}}) {
            SCOPED_TRACE(testing::Message() << "origin " << origin << " set " << set);
            TWordArray want;
            want.BufSize = l.Count;
            want.StartIndex = origin;
            MatchWords(l, want, pat, 0, TMatchMode::Fresh);
            want.WordPs.resize(size_t(want.NumFound));
            TWordArray got;
            sets.StartSlot(set, origin, l.Count, got);
            EXPECT_EQ(got, want);
            if (set != all)
                continue;
            FilterWordArray(l, narrow, want, want, TInUse::Absent);
            sets.Place(narrowed, got);
            EXPECT_EQ(got, want);
        }
    }
    // A pattern no record fits: an empty set, as the scan leaves it.
    TLetPattern none = open;
    none[2].Clear();
    TWordArray want;
    want.BufSize = l.Count;
    want.StartIndex = 5;
    MatchWords(l, want, none, 0, TMatchMode::Fresh);
    want.WordPs.resize(size_t(want.NumFound));
    const int empty = sets.Match(l, none);
    sets.Scan({1, true});
    TWordArray got;
    sets.StartSlot(empty, 5, l.Count, got);
    EXPECT_EQ(got, want);
    EXPECT_EQ(got.NumFound, 0);
}

// One filtering serves the start's shared sets (no word in use among them)
// and the crossing check's slots (words in use go with the rest): it keeps
// what a look at every letter of every candidate keeps, with the letter
// sets of what it kept, into another array or in place.
TEST(CandidateSets, AFilteringKeepsWhatEveryLetterAllows)
{
    const int codes = 9;
    const TAutoWordList unused = RandomList(5, 3000, codes, 21);
    TWordArray scanned;
    scanned.BufSize = unused.Count;
    scanned.StartIndex = 100;
    MatchWords(unused, scanned, AnyPattern(5, codes), 0, TMatchMode::Fresh);
    scanned.WordPs.resize(size_t(scanned.NumFound));
    ASSERT_EQ(scanned.NumFound, unused.Count);
    // Words that went into use after the scan, as the crossing check meets
    // them.
    TAutoWordList inUse = unused;
    for (const int i : {0, 99, 100, 1234, 2999})
        inUse.SetLastCode(i, 0);
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::vector<int>>> allowed; // position, codes
    };
    const Case cases[] = {
        {"nothing narrowed", {}},
        {"first letter", {{0, {1, 2, 3}}}},
        {"last letter", {{4, {1, 3, 4, 5, 6, 7, 8, 9}}}},
        {"two positions", {{1, {4}}, {3, {2, 3, 4, 5, 6, 8, 9}}}},
        {"nothing fits", {{2, {}}}},
    };
    for (const Case& c : cases) {
        TLetPattern pat = scanned.LetPattern;
        for (const auto& [pos, allowed] : c.allowed) {
            pat[size_t(pos)].Clear();
            for (const int code : allowed)
                pat[size_t(pos)].Add(code);
        }
        using TListMode = std::pair<const TAutoWordList*, TInUse>;
        for (const auto& [list, mode] : {TListMode{&unused, TInUse::Absent}, TListMode{&inUse, TInUse::Drop}}) {
            SCOPED_TRACE(testing::Message() << c.name << (mode == TInUse::Drop ? ", words in use" : ""));
            TWordArray want = scanned;
            int n = 0;
            for (int i = 0; i < scanned.NumFound; ++i) {
                const uint32_t r = scanned.WordPs[size_t(i)];
                bool fits = true;
                for (int p = 0; p < list->WordLen; ++p)
                    fits = fits && pat[size_t(p)].Has(list->Rec(int(r))[p]);
                if (fits)
                    want.WordPs[size_t(n++)] = r;
            }
            want.NumFound = n;
            want.WordPs.resize(size_t(n));
            RecomputeLetPattern(*list, want);
            TWordArray got;
            EXPECT_EQ(FilterWordArray(*list, pat, scanned, got, mode), n);
            EXPECT_EQ(got, want);
            TWordArray inPlace = scanned;
            EXPECT_EQ(FilterWordArray(*list, pat, inPlace, inPlace, mode), n);
            EXPECT_EQ(inPlace, want);
        }
    }
}

TEST(FillAlphabet, HoldsAtMost127Codes)
{
    TKeyCharTally tally;
    for (int i = 0; i < 127; ++i)
        tally.emplace_back(char16_t(0x100 + i), 1000 - i);
    TFillAlphabet a;
    a.Build(tally, QString(), false, QString());
    EXPECT_EQ(a.NumCodes, 127);
    EXPECT_TRUE(a.LeftOut.isEmpty());
    tally.emplace_back(char16_t(0x300), 1); // the 128th, least frequent
    a.Build(tally, QStringLiteral("\u0300"), false, QString());
    EXPECT_EQ(a.NumCodes, 127);
    EXPECT_NE(a.Code(0x300), 0); // the grid's letters come first
    EXPECT_EQ(a.Code(0x100 + 126), 0); // the least frequent other drops out
    EXPECT_EQ(a.LeftOut, QString(QChar(char16_t(0x100 + 126))));
}

// A fill whose lists hold more letters than it can use says which it
// leaves out in a one-time hint with its help topic; a silent one does not.
TEST(FillAlphabet, LettersLeftOutAreToldInAOneTimeHint)
{
    // 50 words of three letters each, no two alike: 150 letters (of a
    // script without case, so that none folds into another).
    QStringList words;
    for (char16_t c = 0x4E00; c < 0x4E00 + 150; c += 3)
        words << QString::fromUtf16(std::array<char16_t, 3>{c, char16_t(c + 1), char16_t(c + 2)}.data(), 3);
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        std::vector<HintRequest> hints;
        const HintPresenter previous = SetHintPresenter([&](const HintRequest& r) {
            hints.push_back(r);
            return IDOK;
        });
        HeadlessHost host;
        TAutoFillOptions o;
        o.Silent = silent;
        TAutoFill f(&host, TFillGridDef::FromRows({"..."}), LinesFillWords(words), o);
        f.Start();
        PumpUntil(f, [&] { return host.Querying || host.Finished; });
        f.FillStateChange(fcCancel, false);
        PumpUntil(f, [&] { return host.Finished; });
        f.WaitFor();
        SetHintPresenter(previous);
        if (silent) {
            EXPECT_TRUE(hints.empty());
            continue;
        }
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].caption, QStringLiteral("Rellenar"));
        EXPECT_EQ(hints[0].msgBit, 2);
        EXPECT_EQ(hints[0].helpContext, 5000);
        EXPECT_TRUE(hints[0].text.startsWith(QStringLiteral("La lista de palabras contiene más de 127 letras.")));
        EXPECT_TRUE(host.Messages.empty());
    }
}

// The counter's tally is in character order, from its table and beyond it
// alike, and holds only the characters counted.
TEST(FillAlphabet, CounterTalliesEveryCharacterInOrder)
{
    TKeyCharCounter counter;
    for (const char16_t c : {u'\uFFFF', u'B', u'\u0800', u'A', u'B', u'\u07FF', u'\u0800', char16_t(0)})
        counter.Add(c);
    const TKeyCharTally want = {{char16_t(0), 1}, {u'A', 1}, {u'B', 2}, {u'\u07FF', 1}, {u'\u0800', 2}, {u'\uFFFF', 1}};
    EXPECT_EQ(counter.Tally(), want);
    EXPECT_TRUE(TKeyCharCounter().Tally().empty());
}

// ---- slots ----------------------------------------------------------------

namespace {

QStringList SmallWords()
{
    return {"CAT", "CAR", "COT", "ACE", "ARE", "ATE", "TEA", "TEN", "EAR", "ERA", "RAT", "TAR", "OAT", "ORE",
            "TOE", "ART", "NET", "TEN", "ANT", "RAN", "NOR", "ONE", "EON", "ROT", "TOR", "CAN", "CON", "NAT"};
}

std::unique_ptr<TAutoFill> Prepared(const QStringList& rows, const QStringList& words, bool backJump = true)
{
    TAutoFillOptions o;
    o.Silent = true;
    o.BackJump = backJump;
    auto f = std::make_unique<TAutoFill>(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
    f->StartFilling();
    return f;
}

} // namespace

// Three-letter words over six letters, some left out so that the letter
// sets differ from position to position: narrowing takes away many words
// or few.
QStringList DenseWords()
{
    QStringList out;
    const QString letters = QStringLiteral("ABCDEF");
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            for (int k = 0; k < 6; ++k)
                if ((i * 7 + j * 3 + k) % 5 != 0)
                    out << QString(letters[i]) + letters[j] + letters[k];
    return out;
}

class WordSlots : public testing::TestWithParam<int> { };

TEST_P(WordSlots, BeginRestoreLeavesEverySlotBitIdentical)
{
    auto f = GetParam() == 0 ? Prepared({"...", ".#.", "..."}, SmallWords())
                             : Prepared({"...", "...", "..."}, DenseWords());
    ASSERT_EQ(f->NothingToDo, TFail::FOK);
    TFillThreadData& d = *f->FData;
    const std::vector<TWordSlot> before = d.Slots;
    const std::vector<uint8_t> grid = d.CurrentGrid;
    TRandom rng(99);
    for (int round = 0; round < 300; ++round) {
        // A random nest of fill steps, then everything undone in reverse.
        std::vector<std::pair<int, size_t>> stack;
        const int depth = 1 + int(rng.Below(4));
        for (int k = 0; k < depth; ++k) {
            std::vector<int> free;
            for (int i = 0; i < int(d.Slots.size()); ++i)
                if (!d.Slots[size_t(i)].Filled && d.Slots[size_t(i)].Words.NumFound > 0)
                    free.push_back(i);
            if (free.empty())
                break;
            const int si = free[rng.Below(uint32_t(free.size()))];
            const size_t mark = d.Trail.size();
            d.BeginFill(si, k);
            stack.push_back({si, mark});
            TWordSlot& s = d.Slots[size_t(si)];
            s.EnsureList();
            const int32_t rec = int32_t(s.Words.WordPs[rng.Below(uint32_t(s.Words.NumFound))]);
            TItemSet conf;
            conf.Resize(d.NumItems);
            if (d.CheckCrossings(si, rec, k, conf))
                d.Propagate(si, k, conf);
            // Narrowing keeps every slot's letter sets those of its
            // candidates, listed in the order of the slot's scan, and their
            // bits within the span it keeps.
            for (const TWordSlot& x : d.Slots) {
                x.EnsureList();
                TWordArray fresh = x.Words;
                RecomputeLetPattern(*x.Finder, fresh);
                ASSERT_EQ(fresh.LetPattern, x.Words.LetPattern) << round;
                const auto first = x.Words.WordPs.begin(), end = first + x.Words.NumFound;
                const auto split = std::find_if(first, end, [&](uint32_t r) { return int(r) < x.Words.StartIndex; });
                ASSERT_TRUE(std::is_sorted(first, split) && std::is_sorted(split, end)) << round;
                int bits = 0;
                for (size_t wi = 0; wi < x.Alive.size(); ++wi) {
                    bits += std::popcount(x.Alive[wi]);
                    ASSERT_TRUE(x.Alive[wi] == 0 || (int(wi) >= x.Lo && int(wi) < x.Hi)) << round;
                }
                ASSERT_EQ(bits, x.Words.NumFound) << round;
            }
        }
        while (!stack.empty()) {
            d.RestoreCrossings(stack.back().second);
            d.EndFill(stack.back().first);
            stack.pop_back();
        }
        ASSERT_EQ(d.Slots, before) << round;
    }
    EXPECT_EQ(d.CurrentGrid, grid);

    // A search on a clone leaves the original unchanged.
    auto clone = d.Clone();
    std::swap(f->FData, clone);
    f->RunSearch();
    std::swap(f->FData, clone);
    EXPECT_EQ(d.Slots, before);
}

INSTANTIATE_TEST_SUITE_P(SparseAndDense, WordSlots, testing::Values(0, 1));

TEST(WordSlotsCopy, APieceMealCopyIsTheWholeCopyOrNothing)
{
    // A search in progress: words placed, narrowings saved.
    auto f = Prepared({"...", "...", "..."}, DenseWords());
    ASSERT_EQ(f->NothingToDo, TFail::FOK);
    TFillThreadData& d = *f->FData;
    for (int k = 0; k < 2; ++k) {
        d.BeginFill(k, k);
        d.Slots[size_t(k)].EnsureList();
        TItemSet conf;
        conf.Resize(d.NumItems);
        ASSERT_TRUE(d.CheckCrossings(k, int32_t(d.Slots[size_t(k)].Words.WordPs[0]), k, conf));
    }
    ASSERT_FALSE(d.Trail.empty());
    const std::vector<TWordSlot> before = d.Slots;
    const size_t trail = d.Trail.size();
    const int pieces = int(d.Slots.size()) + 1;
    // Given up before any of its pieces, it leaves nothing and this data as
    // it was; let through, it is the copy Clone takes.
    for (int stopAt = 1; stopAt <= pieces + 1; ++stopAt) {
        SCOPED_TRACE(stopAt);
        int asked = 0;
        std::vector<uint64_t> seen;
        auto c = d.CloneInPieces([&](uint64_t copied) {
            seen.push_back(copied);
            return ++asked < stopAt;
        });
        EXPECT_EQ(d.Slots, before);
        EXPECT_EQ(d.Trail.size(), trail);
        if (stopAt <= pieces) {
            EXPECT_EQ(c, nullptr);
            EXPECT_EQ(asked, stopAt);
            continue;
        }
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(asked, pieces);
        EXPECT_EQ(c->Slots, before);
        EXPECT_EQ(c->Trail.size(), trail);
        EXPECT_EQ(c->CurrentGrid, d.CurrentGrid);
        EXPECT_EQ(c->FindOrder, d.FindOrder);
        // The listings of candidates are left out, and made again as they
        // are needed: the same candidates in the same order as this data's.
        uint64_t all = 0;
        for (size_t k = 0; k < d.Slots.size(); ++k) {
            const TWordSlot& s = d.Slots[k];
            TWordSlot& copy = c->Slots[k];
            EXPECT_TRUE(copy.Words.WordPs.empty());
            all += copy.MemoryBytes();
            s.EnsureList();
            copy.EnsureList();
            ASSERT_EQ(copy.Words.NumFound, s.Words.NumFound);
            EXPECT_TRUE(std::equal(s.Words.WordPs.begin(), s.Words.WordPs.begin() + s.Words.NumFound,
                                   copy.Words.WordPs.begin()))
                << "slot " << k;
        }
        // The bytes copied so far grow with each slot, up to all of the
        // copies'.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(seen.front(), 0u);
        EXPECT_EQ(seen.back(), all);
    }
}

TEST(DeadEnds, KeepsCombinationsWithinItsLimits)
{
    TDeadEnds store;
    const uint64_t a = TDeadEnds::Key(3, 17), b = TDeadEnds::Key(5, 2), c = TDeadEnds::Key(3, 18);
    EXPECT_EQ(TDeadEnds::SlotOf(a), 3);
    EXPECT_EQ(TDeadEnds::RecOf(a), 17);
    const uint64_t ab[] = {a, b};
    ASSERT_TRUE(store.Add(ab, 2));
    // Found through each member, whole.
    for (uint64_t k : {a, b}) {
        std::vector<uint64_t> seen;
        EXPECT_TRUE(store.AnyWith(k, [&](const uint64_t* m, int n) {
            seen.assign(m, m + n);
            return true;
        }));
        EXPECT_EQ(seen, (std::vector<uint64_t>{a, b}));
    }
    EXPECT_FALSE(store.AnyWith(c, [](const uint64_t*, int) { return true; }));
    // Nothing to keep, or too many words to be worth it.
    EXPECT_FALSE(store.Add(ab, 0));
    std::vector<uint64_t> many(size_t(TDeadEnds::kMaxWords) + 1, c);
    EXPECT_FALSE(store.Add(many.data(), int(many.size())));
    EXPECT_EQ(store.Count(), 1u);
    // A copy (a helper's data) starts empty; the original keeps its own.
    const TDeadEnds copy = store;
    EXPECT_EQ(copy.Count(), 0u);
    EXPECT_EQ(store.Count(), 1u);
    // Full: nothing more is kept.
    TDeadEnds full;
    std::vector<uint64_t> ten;
    for (int k = 0; k < TDeadEnds::kMaxWords; ++k)
        ten.push_back(TDeadEnds::Key(k, 1));
    size_t kept = 0;
    while (full.Add(ten.data(), int(ten.size())))
        ++kept;
    EXPECT_EQ(kept, TDeadEnds::kMaxMembers / size_t(TDeadEnds::kMaxWords));
}

TEST(FailedLetters, AFailureBlamesTheSquaresItDependedOn)
{
    // No down word starts with N: a top word ending in N fails at the
    // right corner, and only that square of the top word is to blame.
    auto f = Prepared({"...", ".#.", "..."}, {"CAT", "COT", "CAN", "CAR", "TEA", "TOE", "ROT"});
    ASSERT_EQ(f->NothingToDo, TFail::FOK);
    TFillThreadData& d = *f->FData;
    int top = -1;
    for (size_t i = 0; i < d.Slots.size(); ++i) {
        if (d.Slots[i].Horiz && d.Slots[i].yy == 1)
            top = int(i);
    }
    ASSERT_GE(top, 0);
    const TWordSlot& s = d.Slots[size_t(top)];
    const TAutoWordList& list = *s.Finder;
    auto rec = [&](const char* word) {
        for (int i = 0; i < list.Count; ++i) {
            bool same = true;
            for (int p = 0; p < 3 && same; ++p)
                same = list.Rec(i)[p] == f->Alph.Code(char16_t(word[p]));
            if (same)
                return int32_t(i);
        }
        ADD_FAILURE() << word;
        return int32_t(0);
    };
    const int left = d.CellItem[size_t(s.Cells[0])], right = d.CellItem[size_t(s.Cells[2])];
    ASSERT_GE(left, 0);
    ASSERT_GE(right, 0);
    EXPECT_EQ(d.CellItem[size_t(s.Cells[1])], -1); // unchecked
    const size_t mark = d.Trail.size();
    d.BeginFill(top, 0);
    EXPECT_TRUE(d.Own[0].Has(top) && d.Own[0].Has(left) && d.Own[0].Has(right));
    TItemSet fail;
    fail.Resize(d.NumItems);
    EXPECT_FALSE(d.CheckCrossings(top, rec("CAN"), 0, fail));
    EXPECT_TRUE(fail.Has(right));
    EXPECT_FALSE(fail.Has(left));
    EXPECT_FALSE(fail.Has(top));
    d.RestoreCrossings(mark);
    d.EndFill(top);

    // The depth then refuses every word with that letter there, and only
    // those.
    TFailedLetters failed;
    std::pair<int, int> counted;
    uint64_t squares = 0;
    for (int i : {0, 2}) {
        if (fail.Has(d.CellItem[size_t(s.Cells[size_t(i)])]))
            squares |= uint64_t(1) << i;
    }
    EXPECT_EQ(squares, 4u);
    failed.Add(squares, list.Rec(rec("CAN")), {top, 7});
    EXPECT_TRUE(failed.Fails(list.Rec(rec("CAN")), counted));
    const uint8_t won[] = {f->Alph.Code(u'W'), f->Alph.Code(u'O'), f->Alph.Code(u'N')};
    EXPECT_TRUE(failed.Fails(won, counted));
    EXPECT_EQ(counted, std::make_pair(top, 7)); // where the failure was counted
    EXPECT_FALSE(failed.Fails(list.Rec(rec("CAT")), counted));
    EXPECT_FALSE(failed.Fails(list.Rec(rec("CAR")), counted));
    // Letters at two squares: both must match.
    failed.Add(5, list.Rec(rec("CAT")), {-1, -1});
    EXPECT_TRUE(failed.Fails(list.Rec(rec("COT")), counted));
    EXPECT_FALSE(failed.Fails(list.Rec(rec("ROT")), counted));
    EXPECT_FALSE(failed.Fails(list.Rec(rec("CAR")), counted));
    // A failure that depended on no square of the depth refuses every word.
    TFailedLetters any;
    any.Add(0, list.Rec(rec("CAT")), {-1, -1});
    EXPECT_TRUE(any.Fails(list.Rec(rec("ROT")), counted));
}

TEST(FillThreadFrame, PauseResumeNeverLosesAWakeUp)
{
    TPauseGate gate;
    std::atomic<int> resumes{0};
    std::atomic<bool> done{false};
    const int cycles = 10000;
    std::thread engine([&] {
        for (int i = 0; i < cycles; ++i) {
            const uint64_t t = gate.BeginPause();
            gate.WaitResume(t);
        }
        done = true;
    });
    // Two threads resume, often before the pause is announced.
    auto resumer = [&] {
        while (!done) {
            gate.Resume();
            ++resumes;
            std::this_thread::yield();
        }
    };
    std::thread r1(resumer), r2(resumer);
    engine.join();
    r1.join();
    r2.join();
    EXPECT_TRUE(done);
    EXPECT_GE(resumes.load(), 1);

    // A resume landing before the wait still wakes it.
    TPauseGate g2;
    const uint64_t t = g2.BeginPause();
    g2.Resume();
    g2.WaitResume(t);
    EXPECT_FALSE(g2.Paused());
}

namespace {

// A fill thread that pauses the given number of times the way an engine
// waits for the user's command, and then until it is cancelled.
class PausingThread : public TFillThread {
public:
    explicit PausingThread(int cycles)
        : TFillThread(nullptr)
        , m_cycles(cycles)
    {
    }
    std::atomic<int> Announced{0}; // pauses begun
    std::atomic<int> Woken{0}; // pauses ended by a command

protected:
    void Execute() override
    {
        for (int i = 0; i < m_cycles; ++i) {
            const uint64_t t = Pause.BeginPause();
            ++Announced;
            if (i % 7 == 0)
                std::this_thread::yield(); // lets the command land before the wait
            Pause.WaitResume(t);
            if (WantingQuit.load() == fcCancel)
                return;
            ++Woken;
        }
        for (;;) {
            const uint64_t t = Pause.BeginPause();
            if (WantingQuit.load() == fcCancel)
                return;
            Pause.WaitResume(t);
            if (WantingQuit.load() == fcCancel)
                return;
        }
    }

private:
    int m_cycles;
};

} // namespace

TEST(FillThreadFrame, CommandsThroughTheFieldNeverLoseAWakeUp)
{
    const int cycles = 10000;
    PausingThread f(cycles);
    f.Start();
    // Two threads share the commands: exactly one per pause, so a lost
    // wake-up leaves the thread waiting for good.
    std::atomic<int> served{0};
    std::atomic<bool> stop{false};
    auto commander = [&] {
        while (!stop) {
            int s = served.load();
            if (f.Announced.load() > s && served.compare_exchange_strong(s, s + 1))
                f.Command(fcNext);
            else
                std::this_thread::yield();
        }
    };
    std::thread a(commander), b(commander);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qlx::test::kPatienceMs);
    while (f.Woken.load() < cycles && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(f.Woken.load(), cycles) << "a command was lost after " << served.load() << " commands";
    EXPECT_EQ(served.load(), cycles);
    // The thread now pauses again and ends on the cancel command.
    while (!f.EventSuspended() && !f.Finished())
        std::this_thread::yield();
    f.Command(fcCancel);
    f.WaitFor();
    EXPECT_TRUE(f.Finished());
}

TEST(FillThreadFrame, EnginesWithFixedSeedDrawTheSameStarts)
{
    const QStringList rows = {".....", ".#.#.", ".....", ".#.#.", "....."};
    const QStringList words = test::GeneratedWords5(5, 3000, false);
    auto starts = [&](bool randomise) {
        TAutoFillOptions o;
        o.Silent = true;
        o.Randomise = randomise;
        TAutoFill f(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
        f.StartFilling();
        std::vector<int> s;
        for (const TWordSlot& slot : f.FData->Slots)
            s.push_back(slot.Words.StartIndex);
        return s;
    };
    std::vector<int> a, b;
    std::thread third([&] {
        for (int i = 0; i < 3; ++i)
            starts(true);
    });
    std::thread ta([&] { a = starts(false); });
    std::thread tb([&] { b = starts(false); });
    ta.join();
    tb.join();
    third.join();
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.empty());
}

// The start gives every slot the candidates a scan from its own origin
// finds, narrowed by the letters its crossings allow, and their bits for
// the search: slots that share a pattern, or a narrowing, are no exception.
TEST(FillThreadFrame, StartGivesEverySlotItsOwnScanAndBits)
{
    const QStringList rows = {"A....", ".#.#.", ".....", ".#.#.", "....."};
    // No word ends in F: the slots that cross a last letter with a first
    // one lose the words starting with F.
    QStringList words;
    TRandom gen(11);
    for (int i = 0; i < 3000; ++i) {
        QString w;
        for (int k = 0; k < 5; ++k)
            w += QChar(char16_t(u'A' + gen.Below(k == 4 ? 5 : 6)));
        words << w;
    }
    for (const bool allFails : {false, true}) {
        SCOPED_TRACE(allFails ? "without the crossing pass" : "with the crossing pass");
        TAutoFillOptions o;
        o.Silent = true;
        o.AllFails = allFails;
        TAutoFill f(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
        f.StartFilling();
        ASSERT_EQ(f.NothingToDo, TFail::FOK);
        int narrowed = 0;
        for (const TWordSlot& s : f.FData->Slots) {
            TLetPattern pat{};
            for (int p = 0; p < s.SlotLen; ++p) {
                const uint8_t code = f.FData->CurrentGrid[size_t(s.Cells[size_t(p)])];
                pat[size_t(p)] = code == kOpenCode ? TLetterSet::Codes(f.Alph.NumCodes) : TLetterSet::Single(code);
            }
            TWordArray want;
            want.BufSize = s.Words.BufSize;
            want.StartIndex = s.Words.StartIndex;
            MatchWords(*s.Finder, want, pat, 0, TMatchMode::Fresh);
            if (want.NumFound != s.Words.NumFound) {
                ++narrowed;
                FilterWordArray(*s.Finder, s.Words.LetPattern, want, want, TInUse::Drop);
            }
            want.WordPs.resize(size_t(want.NumFound));
            EXPECT_EQ(s.Words, want);
            // The search's form of the candidates: a bit per record.
            std::vector<uint64_t> bits(size_t(s.Finder->BitWords()), 0);
            for (int i = 0; i < want.NumFound; ++i)
                bits[want.WordPs[size_t(i)] >> 6] |= uint64_t(1) << (want.WordPs[size_t(i)] & 63);
            EXPECT_EQ(s.Alive, bits);
        }
        EXPECT_EQ(narrowed, allFails ? 0 : 2);
    }
}

TEST(FillTasks, EveryPieceRunsOnceAndAFailureIsPassedOn)
{
    for (const size_t threads : {size_t(0), size_t(1), size_t(3), size_t(64)}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        std::vector<std::atomic<int>> runs(500);
        RunTasks(runs.size(), threads, [&](size_t k) { ++runs[k]; });
        EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& n) { return n == 1; }));
        bool called = false;
        RunTasks(0, threads, [&](size_t) { called = true; });
        EXPECT_FALSE(called);
        std::atomic<int> done{0};
        EXPECT_THROW(RunTasks(200, threads,
                              [&](size_t k) {
                                  if (k == 7)
                                      throw std::runtime_error("piece 7");
                                  ++done;
                              }),
                     std::runtime_error);
        EXPECT_LT(done.load(), 200);
    }
    EXPECT_GE(IdleStartThreads(8), 1);
    EXPECT_LE(IdleStartThreads(8), 8);
    EXPECT_EQ(IdleStartThreads(1), 1);
}

// The start spreads over the processors that other programs leave idle: on
// a process held to some of the machine's processors, the other programs'
// threads go first to the processors it may not use.
TEST(FillTasks, AStartSpreadsOverTheProcessorsLeftIdle)
{
    struct Case {
        const char* name;
        int allowed, processors, online, running;
        int want;
    };
    const Case cases[] = {
        {"idle machine: every processor", 8, 8, 8, 1, 8},
        {"fewer threads asked than processors", 3, 8, 8, 1, 3},
        {"others run on three of eight", 8, 8, 8, 4, 5},
        {"machine full: this thread alone", 8, 8, 8, 8, 1},
        {"overloaded machine: never below one", 8, 8, 8, 30, 1},
        {"two of eight, others fit on the other six", 8, 2, 8, 7, 2},
        {"two of eight, one other left for them", 8, 2, 8, 8, 1},
        {"two of eight, machine overloaded", 8, 2, 8, 20, 1},
        {"three of eight, one other left for them", 8, 3, 8, 7, 2},
        {"one processor: one thread", 8, 1, 8, 1, 1},
        {"one thread asked", 1, 8, 8, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdleStartThreads(c.allowed, c.processors, c.online, c.running), c.want) << c.name;
}

// The kernel's load line is read the same under a desktop whose numbers take
// a decimal comma: its averages are skipped as text, where a number reader
// of the C library would stop at their point and lose the running threads,
// so every start under such a desktop counted the machine as full.
TEST(FillTasks, TheRunningThreadsAreReadWhateverTheDesktopsLanguage)
{
    struct Case {
        const char* line;
        int want;
    };
    const Case cases[] = {
        {"0.52 0.58 0.59 3/389 12345\n", 3}, {"12.00 9.75 4.10 17/1024 99", 17},
        {"0.00 0.00 0.00 1/80 7", 1},        {"0.52 0.58 0.59", 0},
        {"0.52 0.58 0.59 x/389 12345", 0},   {"", 0},
    };
    for (const char* locale : {"C", "es_ES.UTF-8", "de_DE.UTF-8"}) {
        TDesktopLocale scope(locale);
        ASSERT_TRUE(scope.ok) << "the locale " << locale << " is missing: run scripts/setup";
        for (const Case& c : cases)
            EXPECT_EQ(RunningThreadsFromLoad(c.line), c.want) << locale << ": " << c.line;
    }
}

// A call never waits for a helper that does not come: with the waiting
// threads held by another call's pieces, its pieces are done by its caller
// (and any thread left free), and it returns while the other call is still
// held.
TEST(FillTasks, ACallDoesNotWaitForHelpersBusyElsewhere)
{
    constexpr size_t kHeld = 16;
    std::mutex mutex;
    std::condition_variable changed;
    size_t held = 0;
    bool release = false;
    std::atomic<bool> otherDone{false};
    std::thread other([&] {
        RunTasks(kHeld, kHeld, [&](size_t) {
            std::unique_lock<std::mutex> lock(mutex);
            ++held;
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return release; });
        });
        otherDone = true;
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return held == kHeld; }));
    }
    std::vector<std::atomic<int>> runs(100);
    RunTasks(runs.size(), 4, [&](size_t k) { ++runs[k]; });
    EXPECT_FALSE(otherDone.load());
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const std::atomic<int>& n) { return n == 1; }));
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    other.join();
    EXPECT_TRUE(otherDone.load());
}

// Helpers asked to join late join only work that lasts: a call that ends
// before their moment is done by its caller alone, and returns without
// waiting for the moment; a call that lasts gets their help after it.
TEST(FillTasks, LateHelpersJoinOnlyWorkThatLasts)
{
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn(50);
    // Far off: the caller ends first, and a wait for the moment would
    // hang the test.
    RunTasks(
        ranOn.size(), 4, [&](size_t k) { ranOn[k] = std::this_thread::get_id(); }, 1e12);
    EXPECT_TRUE(std::all_of(ranOn.begin(), ranOn.end(), [&](std::thread::id t) { return t == caller; }));
    // Whichever piece starts first waits for the other, which only a second
    // thread can take: help comes once the moment has passed. (On a loaded
    // machine the caller may reach its pieces after the moment, so the
    // helper may well take the first one.)
    std::mutex mutex;
    std::condition_variable changed;
    std::thread::id ran[2];
    bool started = false;
    int done = 0;
    RunTasks(
        2, 2,
        [&](size_t k) {
            std::unique_lock<std::mutex> lock(mutex);
            ran[k] = std::this_thread::get_id();
            if (!started) {
                started = true;
                changed.wait_for(lock, std::chrono::seconds(20), [&] { return done == 1; });
            }
            ++done;
            changed.notify_all();
        },
        1e6);
    EXPECT_EQ(done, 2);
    EXPECT_NE(ran[0], ran[1]);
    EXPECT_TRUE(ran[0] == caller || ran[1] == caller);
}

// A piece of a start goes on a thread of its own only when it takes long
// enough to pay for starting one: a small grid's start stays on one thread.
TEST(FillTasks, APieceTakesTheThreadsItPaysFor)
{
    struct Case {
        double ns;
        size_t most;
        size_t want;
    };
    const Case cases[] = {
        {0, 8, 1},
        {kThreadWorkNs - 1, 8, 1},
        {kThreadWorkNs, 8, 1},
        {2 * kThreadWorkNs, 8, 2},
        {3.5 * kThreadWorkNs, 8, 3},
        {100 * kThreadWorkNs, 8, 8},
        {100 * kThreadWorkNs, 1, 1},
        {100 * kThreadWorkNs, 0, 1},
        {1e30, 6, 6},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThreadsFor(c.ns, c.most), c.want) << c.ns << " ns, " << c.most << " threads";
        EXPECT_EQ((TStartThreads{c.most, false}.For(c.ns)), c.want);
        // Tests that compare starts choose the threads of every piece.
        EXPECT_EQ((TStartThreads{c.most, true}.For(c.ns)), c.most);
    }
    // The coding of the 110,000 letters of the lengths an 11 x 11 grid takes
    // from a 64,000-word list stays on one thread; that of 500,000 words of
    // 8 letters is spread.
    EXPECT_EQ(ThreadsFor(110000 * TStartCost::CodeLetter, 6), 1u);
    EXPECT_GT(ThreadsFor(500000 * 8 * TStartCost::CodeLetter, 6), 1u);
}

// A start spread over threads leaves the engine as one thread leaves it:
// the same coded lists, the same candidates, counts and slot order, and
// the search then takes the same steps to the same fill.
TEST(FillThreadFrame, ThreadedStartGivesTheOneThreadStart)
{
    const QStringList rows = {"...#...", ".#...#.", ".......", "#.#.#.#", ".......", ".#...#.", "...#..."};
    QStringList words;
    TRandom gen(5);
    for (int i = 0; i < 20000; ++i) {
        const int len = 2 + int(gen.Below(6));
        QString w;
        for (int k = 0; k < len; ++k)
            w += QChar(char16_t(u'A' + gen.Below(5)));
        words << (gen.Below(4) == 0 ? w.toLower() + QStringLiteral(";%1").arg(gen.Below(100)) : w);
    }
    struct TStart {
        std::unique_ptr<TAutoFill> Fill;
        bool Filled = false;
    };
    const auto start = [&](int threads) {
        TAutoFillOptions o;
        o.Silent = true;
        o.StartThreads = threads;
        TStart s;
        s.Fill = std::make_unique<TAutoFill>(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
        s.Fill->StartFilling();
        return s;
    };
    TStart one = start(1);
    ASSERT_EQ(one.Fill->NothingToDo, TFail::FOK);
    for (const int threads : {2, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        TStart many = start(threads);
        ASSERT_EQ(many.Fill->NothingToDo, TFail::FOK);
        for (int len = 0; len <= kMaxFillWordLen; ++len) {
            const TAutoWordList* a = one.Fill->Wds[size_t(len)].get();
            const TAutoWordList* b = many.Fill->Wds[size_t(len)].get();
            ASSERT_EQ(a == nullptr, b == nullptr) << len;
            if (!a)
                continue;
            EXPECT_EQ(a->WordArr, b->WordArr) << len;
            EXPECT_EQ(a->Letters, b->Letters) << len;
            EXPECT_EQ(a->LetCounts, b->LetCounts) << len;
            EXPECT_EQ(a->Starters, b->Starters) << len;
            for (int i = 0; i < a->Count; ++i) {
                if (a->Form(i) != b->Form(i)) {
                    ADD_FAILURE() << "form " << i << " of length " << len;
                    break;
                }
            }
        }
        const TFillThreadData& da = *one.Fill->FData;
        const TFillThreadData& db = *many.Fill->FData;
        ASSERT_EQ(da.Slots.size(), db.Slots.size());
        for (size_t i = 0; i < da.Slots.size(); ++i) {
            EXPECT_TRUE(da.Slots[i] == db.Slots[i]) << "slot " << i;
            EXPECT_EQ(da.Slots[i].Words.StartIndex, db.Slots[i].Words.StartIndex) << "slot " << i;
        }
        EXPECT_EQ(da.FindOrder, db.FindOrder);
    }
    // The searches from both starts.
    TStart many = start(4);
    ASSERT_TRUE(one.Fill->RunSearch());
    ASSERT_TRUE(many.Fill->RunSearch());
    EXPECT_EQ(one.Fill->Nodes.load(), many.Fill->Nodes.load());
    EXPECT_EQ(one.Fill->FData->CurrentGrid, many.Fill->FData->CurrentGrid);
}

// Crossings that leave a slot without a candidate end the start there, on
// one thread or several: the same slot named, the same candidates left.
TEST(FillThreadFrame, CrossingsThatEmptyASlotEndTheStartAlike)
{
    const QStringList rows = {"....", "....", "....", "...."};
    // Words start with A or B and end with C or D: a last square that is
    // another slot's first fits nothing.
    const QStringList words = {"AXYC", "BXYC", "AYXC", "BYXC", "AXXC", "BYYC", "AYYC", "BXXC", "AXYD"};
    std::vector<std::unique_ptr<TAutoFill>> fills;
    for (const int threads : {1, 4}) {
        TAutoFillOptions o;
        o.Silent = true;
        o.StartThreads = threads;
        fills.push_back(std::make_unique<TAutoFill>(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o));
        TAutoFill& f = *fills.back();
        f.StartFilling();
        ASSERT_EQ(f.NothingToDo, TFail::FNoFit);
        EXPECT_TRUE(f.FailedOnCrossings);
        ASSERT_GE(f.FailedSlot, 0);
        const TWordSlot& s = f.FData->Slots[size_t(f.FailedSlot)];
        EXPECT_EQ(s.Words.NumFound, 0);
        EXPECT_EQ(f.EndFillingCell, s.Cells.front());
    }
    EXPECT_EQ(fills[0]->FailedSlot, fills[1]->FailedSlot);
    for (size_t i = 0; i < fills[0]->FData->Slots.size(); ++i)
        EXPECT_EQ(fills[0]->FData->Slots[i].Words.NumFound, fills[1]->FData->Slots[i].Words.NumFound) << i;
}
