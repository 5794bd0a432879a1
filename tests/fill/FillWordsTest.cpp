// The words of the fill on show as the engine lists them (stored fills, the
// search's own state, partial fills, theme and multi-letter words), and the
// user's changes to them while the engine waits: a dropped word never comes
// back, a rescored word keeps its band.

#include "TestSupport.h"

#include "fill/AutoFill.h"
#include "tests/fill/HeadlessHost.h"
#include "platform/Synchronize.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// An engine on a grid whose first fill is shown and waited on.
struct FwShown {
    // Declared before f so that it is destroyed after it: the engine holds a pointer to the host
    // and may call it until its thread has ended.
    HeadlessHost host;
    TAutoFill f;
    FwShown(const QStringList& rows, const QStringList& words, TAutoFillOptions o = {})
        : FwShown(TFillGridDef::FromRows(rows), words, o)
    {
    }
    // Both constructors end here. The engine takes over g by move and def is not filled from it,
    // so a test that calls GridWord must set def itself.
    FwShown(TFillGridDef g, const QStringList& words, TAutoFillOptions o = {})
        : f(&host, std::move(g), LinesFillWords(words), o)
    {
        host.Answer = 0; // "show the last one?" - no
        f.Start();
        // Either outcome ends the wait, so a true result does not mean a fill is on show; tests
        // check Querying before they read rows. The check is an EXPECT because the fatal ASSERT
        // macros cannot be used in a constructor.
        EXPECT_TRUE(PumpUntil(f, [&] { return host.Querying || host.Finished; }));
    }
    // An engine that waits on a shown fill would not end by itself, so it is cancelled before the
    // join. This also covers tests that leave early through a failed ASSERT or a skip.
    ~FwShown()
    {
        if (!f.Finished())
            f.FillStateChange(fcCancel, false);
        f.WaitFor();
    }
    // The word the grid shows at a row's slot.
    QString GridWord(const TFilledWordRow& r) const
    {
        // Finds the slot by its first square and direction, then reads the letters the host was
        // told to show, not the engine's own data. That makes it an independent check of the rows.
        // An unknown slot, or a def never set, gives an empty string.
        QString s;
        const TFillSlotDef* slot = nullptr;
        for (const TFillSlotDef& d : def.Slots)
            if (d.x == r.X && d.y == r.Y && d.Horiz == r.Across)
                slot = &d;
        if (!slot)
            return QString();
        for (int c : slot->Cells) {
            const auto it = host.Letters.find(c);
            s += it == host.Letters.end() || it->second.isEmpty() ? QStringLiteral("?") : it->second;
        }
        return s;
    }
    TFillGridDef def;
};

// Four slots of three squares around a block, crossing at the corners: two across and two down, so
// a full fill lists four rows.
const QStringList kFwRing = {"...", ".#.", "..."};

// Gives each word a score that tells its line: the first gets 10, the second 11, so CAT becomes
// "CAT;10" and CAR "CAR;11". The 30 words of Words3 end at 39.
QStringList FwScored(const QStringList& words)
{
    QStringList out;
    int score = 10;
    for (const QString& w : words)
        out << QStringLiteral("%1;%2").arg(w).arg(score++);
    return out;
}

} // namespace

TEST(FillWords, StoredRowsFollowTheSearchOrderAndTheGrid)
{
    const QStringList words = FwScored(Words3());
    FwShown s(kFwRing, words);
    s.def = TFillGridDef::FromRows(kFwRing);
    ASSERT_TRUE(s.host.Querying);
    const auto rows = s.f.GetFilledWords(false, false);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const TFilledWordRow& r = rows[i];
        SCOPED_TRACE(r.Word.toStdString());
        // The caption counts from 1 for the reader while Data.Index counts from 0; the index is
        // what KillWord and KillWordResume are given in the tests below.
        EXPECT_EQ(r.Caption, int(i) + 1);
        EXPECT_EQ(r.Data.Index, int(i));
        EXPECT_EQ(r.Length, 3);
        EXPECT_EQ(r.Word, s.GridWord(r));
        // The score of the word's line.
        const int line = Words3().indexOf(r.Word);
        // Checked before the scores, because a word missing from the list would give -1 and a
        // misleading expected score of 9.
        ASSERT_GE(line, 0);
        EXPECT_EQ(r.ScoreText, QString::number(10 + line));
        EXPECT_EQ(r.Data.Score, 10 + line);
        EXPECT_NE(r.Data.P, nullptr);
        EXPECT_FALSE(r.Data.IsTheme);
        // Row i must be the slot the search filled i-th. The lambda looks that slot up by start
        // square and direction, and gives -1 when none matches so that the comparison fails.
        EXPECT_EQ(s.f.FData->FindOrder[i], [&] {
            for (size_t k = 0; k < s.f.FData->Slots.size(); ++k)
                if (s.f.FData->Slots[k].xx == r.X && s.f.FData->Slots[k].yy == r.Y
                    && s.f.FData->Slots[k].Horiz == r.Across)
                    return int(k);
            return -1;
        }());
    }
    // While the engine waits, the search's own state lists the same words.
    const auto live = s.f.GetFilledWords(true, false);
    ASSERT_EQ(live.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(live[i].Word, rows[i].Word);
        EXPECT_EQ(live[i].ScoreText, rows[i].ScoreText);
        // The same pointer, not just the same text: both listings refer to one record in the word
        // list.
        EXPECT_EQ(live[i].Data.P, rows[i].Data.P);
    }
    // An earlier fill browsed to lists its own words.
    s.host.Querying = false;
    s.f.FillStateChange(fcNext, false);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying; }));
    s.f.FillStateChange(fcPrevious, false);
    ASSERT_EQ(s.f.FillShowingNum.load(), 1);
    // With two fills stored and the first on show, the search's state belongs to the second, so it
    // cannot go on from the shown one. Stepping forward to the second makes that possible again.
    EXPECT_FALSE(s.f.CanRefillFromShown());
    const auto again = s.f.GetFilledWords(false, false);
    ASSERT_EQ(again.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(again[i].Word, rows[i].Word);
    s.f.FillStateChange(fcNext, false);
    EXPECT_TRUE(s.f.CanRefillFromShown());
}

TEST(FillWords, TheSearchStateIsReadOnlyWhileTheEngineWaits)
{
    // A host that asks for the search's rows as the engine searches again:
    // it gets the stored fill on show, not the search's moving state.
    struct AskingHost : HeadlessHost {
        // Set only after the engine is built, since the engine's constructor needs the host first,
        // but before Start, as the override uses it.
        TAutoFill* f = nullptr;
        QStringList Asked, Stored;
        void ResumeFillingDisplay(const QString& status) override
        {
            // The base call keeps Status and Querying up to date, which the pump's condition
            // relies on.
            HeadlessHost::ResumeFillingDisplay(status);
            EXPECT_FALSE(f->EventSuspended());
            for (const TFilledWordRow& r : f->GetFilledWords(true, false))
                Asked << r.Word;
            for (const TFilledWordRow& r : f->GetFilledWords(false, false))
                Stored << r.Word;
        }
    } host;
    TAutoFill f(&host, TFillGridDef::FromRows(kFwRing), LinesFillWords(Words3()), {});
    host.f = &f;
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    host.Querying = false;
    f.FillStateChange(fcNext, false);
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    // The ring has four slots, so four words show that the override ran exactly once; a second
    // call would have made it eight. It also keeps the next comparison from passing on two empty
    // lists.
    EXPECT_EQ(host.Asked.size(), 4);
    EXPECT_EQ(host.Asked, host.Stored);
    f.FillStateChange(fcCancel, false);
    f.WaitFor();
}

TEST(FillWords, ThemeWordsLoseTheirBandAndStoredOnesTheirScoreWithoutAList)
{
    TAutoFillOptions o;
    o.Optimise = OpTheme;
    o.ThemeWords = {QStringLiteral("CAT")};
    o.ThemeFillLevel = 2;
    FwShown s(kFwRing, Words3(), o);
    ASSERT_TRUE(s.host.Querying);
    // With stars, the listed text of a theme word starts with "*", so the word looked for changes
    // too; the scores must be the same either way.
    for (const bool stars : {false, true}) {
        const auto stored = s.f.GetFilledWords(false, stars);
        const auto live = s.f.GetFilledWords(true, stars);
        const QString theme = stars ? QStringLiteral("*CAT") : QStringLiteral("CAT");
        const auto find = [&](const std::vector<TFilledWordRow>& rows) {
            return std::find_if(rows.begin(), rows.end(), [&](const TFilledWordRow& r) { return r.Word == theme; });
        };
        const auto st = find(stored);
        const auto lv = find(live);
        ASSERT_NE(st, stored.end());
        ASSERT_NE(lv, live.end());
        EXPECT_TRUE(st->Data.IsTheme);
        EXPECT_TRUE(lv->Data.IsTheme);
        // The theme word's score without the band; a stored one without a
        // theme list has none the user could change.
        EXPECT_EQ(lv->Data.Score, 50);
        EXPECT_EQ(lv->ScoreText, QStringLiteral("50"));
        EXPECT_EQ(st->Data.Score, -1);
        EXPECT_TRUE(st->ScoreText.isEmpty());
    }
}

TEST(FillWords, MultiLetterWordsShowTheirTextAndScoreWithoutTheRebusScore)
{
    // Square 0 holds "QU", so words are longer than their slots. The fill is QUIT across the top
    // (QU-I-T), QUAKE down the left (QU-A-K-E), TOQUE down the right (T-O-QU-E) and EYE along the
    // bottom. ZEBRA has five single letters and no slot of that length.
    TFillGridDef g = TFillGridDef::FromRows({"Q..", ".#.", ".#.", "..."});
    g.Text[0] = QStringLiteral("QU");
    g.RebusScore = 10;
    FwShown s(g, {"QUIT;60", "QUAKE;61", "TOQUE;62", "EYE;63", "ZEBRA;64"});
    ASSERT_TRUE(s.host.Querying);
    const auto rows = s.f.GetFilledWords(false, false);
    ASSERT_EQ(rows.size(), 4u);
    std::map<QString, TFilledWordRow> byWord;
    for (const TFilledWordRow& r : rows)
        byWord[r.Word] = r;
    ASSERT_EQ(byWord.size(), 4u);
    for (const auto& [word, score, rebus] : {std::tuple{"QUIT", 60, true}, std::tuple{"QUAKE", 61, true},
                                             std::tuple{"TOQUE", 62, true}, std::tuple{"EYE", 63, false}}) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(byWord.count(QString::fromLatin1(word)));
        const TFilledWordRow& r = byWord[QString::fromLatin1(word)];
        EXPECT_EQ(r.Data.HasRebus, rebus);
        // The engine adds RebusScore to the score of a word with a multi-letter square; the row
        // must give the line's own score, so QUIT reads 60 and not 70.
        EXPECT_EQ(r.Data.Score, score);
    }
    // QUIT spans 3 squares: its length is the slot's.
    EXPECT_EQ(byWord[QStringLiteral("QUIT")].Length, 3);
}

TEST(FillWords, APartialFillListsOpenSquaresAndNoScore)
{
    // Only a partial fill exists (four words would repeat one).
    TAutoFillOptions o;
    o.ShowBestAttempt = true;
    HeadlessHost host;
    host.Answer = 1; // show the best attempt
    // Any full grid of these words repeats one: AA over BA, for instance, reads AB and AA down, so
    // AA comes twice.
    TAutoFill f(&host, TFillGridDef::FromRows({"..", ".."}), LinesFillWords({"AB", "BA", "AA", "BB"}), o);
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying || host.Finished; }));
    ASSERT_TRUE(host.Querying);
    const auto rows = f.GetFilledWords(false, false);
    ASSERT_EQ(rows.size(), 4u);
    // A slot without its own word (its letters come from the crossings, or
    // "?" for an open square) has no score.
    int unfinished = 0;
    for (const TFilledWordRow& r : rows) {
        SCOPED_TRACE(r.Word.toStdString());
        // Holds for unfinished slots too, as each open square still adds one "?".
        EXPECT_EQ(r.Word.size(), 2);
        if (!r.Data.P) {
            ++unfinished;
            EXPECT_TRUE(r.ScoreText.isEmpty());
            EXPECT_EQ(r.Data.Score, -1);
        } else {
            EXPECT_FALSE(r.Word.contains(u'?'));
            EXPECT_EQ(r.ScoreText, QStringLiteral("50"));
        }
    }
    // Without this the loop would also pass on a list of finished words only, and the rows without
    // a score would go untested.
    EXPECT_GT(unfinished, 0);
    f.FillStateChange(fcCancel, false);
    f.WaitFor();
}

TEST(FillWords, APangramFillHasNoScores)
{
    TAutoFillOptions o;
    o.Pangram = true;
    TFillGridDef g = TFillGridDef::FromRows(kFwRing);
    // The ring has eight letter squares, too few for all 26 letters; with an alphabet of five a
    // pangram is within reach.
    g.Alphabet = QStringLiteral("ACERT");
    FwShown s(g, Words3(), o);
    if (!s.host.Querying)
        GTEST_SKIP() << "no pangram fill of these words";
    EXPECT_FALSE(s.f.HasScores());
    for (const TFilledWordRow& r : s.f.GetFilledWords(false, false)) {
        EXPECT_TRUE(r.ScoreText.isEmpty());
        EXPECT_EQ(r.Data.Score, -1);
    }
}

// A dropped word: in KillList, and no fill found later holds it, with one
// search thread and with several, whatever the depth it was dropped at.
TEST(FillWords, ADroppedWordNeverComesBack)
{
    struct Case {
        // The row of the first fill to drop, which is also its place in the search order: 0 is the
        // first word placed and 3 the last of the four.
        int depth;
        int workers;
    };
    for (const Case c : {Case{3, 1}, Case{0, 1}, Case{2, 1}, Case{3, 4}, Case{0, 4}}) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " workers " << c.workers);
        TAutoFillOptions o;
        o.CPUOption = c.workers;
        o.HelperStartMs = 0;
        FwShown s(kFwRing, Words3(), o);
        ASSERT_TRUE(s.host.Querying);
        const auto rows = s.f.GetFilledWords(false, false);
        const TFilledWordRow row = rows.at(size_t(c.depth));
        // Turns the row's pointer into the record number that stored fills keep. A three-letter
        // record takes four bytes, the letters and a score byte, so a pointer 8 bytes into the
        // array is record 2.
        const int rec = int((static_cast<const uint8_t*>(row.Data.P) - s.f.Wds[3]->WordArr.data()) / 4);
        ASSERT_TRUE(s.f.CanRefillFromShown());
        // The stars stand for the marks a listed word may carry; KillList must hold the word
        // without them, followed by one extra character.
        s.f.KillWord(QStringLiteral("**") + row.Word, row.Data.Index);
        EXPECT_EQ(s.f.KillList.Count(), 1);
        EXPECT_EQ(s.f.KillList[0], row.Word + QChar(1));
        // Fills stored so far may rightly hold the word, so only those from this index on are
        // checked below.
        const int before = s.f.StoredFills();
        s.host.Querying = false;
        s.f.KillWordResume(row.Data.Index);
        int fills = 0;
        // Walks through all remaining fills. The condition also holds when the engine finishes, so
        // Finished is tested again to end the loop without counting a fill.
        while (PumpUntil(s.f, [&] { return s.host.Querying || s.host.Finished; }) && !s.host.Finished) {
            ++fills;
            s.host.Querying = false;
            s.f.FillStateChange(fcNext, false);
        }
        s.f.WaitFor();
        EXPECT_GT(fills, 0);
        // Declared after s, so it is released before s's destructor cancels or joins the engine.
        std::lock_guard<std::mutex> lock(s.f.FillsMutex);
        ASSERT_GT(int(s.f.PreviousFills.size()), before);
        for (size_t k = size_t(before); k < s.f.PreviousFills.size(); ++k)
            for (int32_t w : s.f.PreviousFills[k].Words)
                EXPECT_NE(w, rec) << "fill " << k;
    }
}

TEST(FillWords, AWordDroppedFromAnEarlierFillIsNotPlacedAgain)
{
    FwShown s(kFwRing, Words3());
    ASSERT_TRUE(s.host.Querying);
    const TFilledWordRow row = s.f.GetFilledWords(false, false).at(1);
    s.host.Querying = false;
    s.f.FillStateChange(fcNext, false);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying; }));
    s.f.FillStateChange(fcPrevious, false);
    // Confirms that the test takes the other path: the search has moved past the shown fill, so it
    // cannot resume at the word's own index, and -1 is passed instead.
    ASSERT_FALSE(s.f.CanRefillFromShown());
    // The window's way for an earlier fill: the record goes, then the
    // search starts again from the top.
    s.f.KillRecord(row.Data.SlotLen, row.Data.P);
    s.f.KillWord(row.Word, -1);
    const int before = s.f.StoredFills();
    s.host.Querying = false;
    s.f.KillWordResume(-1);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying || s.host.Finished; }));
    ASSERT_TRUE(s.host.Querying);
    // The pointer is used only for its position in the array, which still names the record after
    // KillRecord.
    const int rec = int((static_cast<const uint8_t*>(row.Data.P) - s.f.Wds[3]->WordArr.data()) / 4);
    std::lock_guard<std::mutex> lock(s.f.FillsMutex);
    // Exactly one new fill was stored, so back() is the one found after the drop.
    ASSERT_EQ(int(s.f.PreviousFills.size()), before + 1);
    for (int32_t w : s.f.PreviousFills.back().Words)
        EXPECT_NE(w, rec);
}

TEST(FillWords, ChangeListsDeleteIgnoresTheScore)
{
    FwShown s(kFwRing, Words3());
    // An entry is the word followed by one character whose code is the score.
    s.f.ChangeList.Add(QStringLiteral("CAT") + QChar(40));
    s.f.ThemeChangeList.Add(QStringLiteral("CAT") + QChar(70));
    s.f.ChangeList.Add(QStringLiteral("CAR") + QChar(40));
    // The last character differs from both stored ones (1 against 40 and 70), yet CAT must go from
    // both lists. CAR stays, although it has the same score as one of them.
    s.f.ChangeListsDelete(QStringLiteral("CAT") + QChar(1));
    EXPECT_EQ(s.f.ChangeList.Count(), 1);
    EXPECT_EQ(s.f.ChangeList[0], QStringLiteral("CAR") + QChar(40));
    EXPECT_EQ(s.f.ThemeChangeList.Count(), 0);
    // Dropping a word takes it out of the change lists too.
    s.f.KillWord(QStringLiteral("*CAR"), -1);
    EXPECT_EQ(s.f.ChangeList.Count(), 0);
}

TEST(FillWords, ARescoredWordKeepsItsBand)
{
    TAutoFillOptions o;
    o.Optimise = OpTheme;
    o.ThemeWords = {QStringLiteral("CAT")};
    o.ThemeFillLevel = 2;
    FwShown s(kFwRing, Words3(), o);
    ASSERT_TRUE(s.host.Querying);
    const auto rows = s.f.GetFilledWords(true, false);
    const auto theme = std::find_if(rows.begin(), rows.end(), [](const TFilledWordRow& r) { return r.Data.IsTheme; });
    const auto plain = std::find_if(rows.begin(), rows.end(), [](const TFilledWordRow& r) { return !r.Data.IsTheme; });
    ASSERT_NE(theme, rows.end());
    ASSERT_NE(plain, rows.end());
    // The score byte comes right after the letters of the record. Reading it directly shows the
    // band, which the listed rows leave out.
    const auto byte = [&](const TFilledWordRow& r) {
        const auto* p = static_cast<const uint8_t*>(r.Data.P);
        return int(p[r.Data.SlotLen]);
    };
    struct Case {
        bool themeRow;
        int score;
        int expected;
    };
    // At theme level 2 a theme word is stored as its score plus 101: 0 gives 101, 70 gives 171 and
    // 100 gives 201. Plain words keep 0 to 100, so even the lowest theme word ranks above the best
    // plain one.
    for (const Case c : {Case{true, 100, 201}, Case{true, 0, 101}, Case{true, 70, 171}, Case{false, 100, 100},
                         Case{false, 0, 0}, Case{false, 33, 33}}) {
        SCOPED_TRACE(testing::Message() << c.themeRow << " " << c.score);
        const TFilledWordRow& r = c.themeRow ? *theme : *plain;
        s.f.SetShownWordScore(r.Data, c.score);
        EXPECT_EQ(byte(r), c.expected);
    }
    // The rescored theme word is listed as a theme word with its new score.
    s.f.SetShownWordScore(theme->Data, 80);
    for (const TFilledWordRow& r : s.f.GetFilledWords(true, false))
        if (r.Word == theme->Word) {
            EXPECT_TRUE(r.Data.IsTheme);
            EXPECT_EQ(r.Data.Score, 80);
        }
}

TEST(FillWords, ARescoredMultiLetterWordCountsTheRebusScoreWithinTheLimit)
{
    TFillGridDef g = TFillGridDef::FromRows({"Q..", ".#.", ".#.", "..."});
    g.Text[0] = QStringLiteral("QU");
    g.RebusScore = 10;
    FwShown s(g, {"QUIT;60", "QUAKE;61", "TOQUE;62", "EYE;63"});
    ASSERT_TRUE(s.host.Querying);
    const auto rows = s.f.GetFilledWords(true, false);
    // Takes the first multi-letter row in search order, which may be QUIT, QUAKE or TOQUE; the
    // sums below are the same for each.
    const auto quit = std::find_if(rows.begin(), rows.end(), [](const TFilledWordRow& r) { return r.Data.HasRebus; });
    ASSERT_NE(quit, rows.end());
    const auto* p = static_cast<const uint8_t*>(quit->Data.P);
    // The stored byte is the new score plus the rebus score of 10, held at 100: 50 gives 60, 95
    // would give 105 and becomes 100, and 0 gives 10.
    for (const auto& [score, expected] : {std::pair{50, 60}, std::pair{95, 100}, std::pair{0, 10}}) {
        s.f.SetShownWordScore(quit->Data, score);
        EXPECT_EQ(int(p[quit->Data.SlotLen]), expected) << score;
    }
}
