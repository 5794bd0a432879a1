// Fills around squares that hold several letters: each text is one letter
// of the fill (a rebus code), list words that spell it out fit, and fills
// are shown and written back with the texts spelled out.

#include "TestSupport.h"

#include "fill/AutoFill.h"
#include "fill/FillAlphabet.h"
#include "tests/fill/HeadlessHost.h"
#include "platform/Synchronize.h"
#include "wordlists/WideStrListLen.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A ring of 3 columns and 4 rows whose top left square holds "QU":
//   QU . .
//   .  # .
//   .  # .
//   .  . .
TFillGridDef QuRing()
{
    TFillGridDef g = TFillGridDef::FromRows({"Q..", ".#.", ".#.", "..."});
    g.Text[0] = QStringLiteral("QU");
    g.CursorCell = 1;
    g.CursorAcross = true;
    return g;
}

// QUIT across the top, QUAKE down the left, TOQUE down the right (its QU
// lands in an open square), EYE across the bottom; the rest fits nowhere.
const QStringList kQuWords = {"QUIT", "QUAKE", "TOQUE", "EYE", "ZEBRA", "TOTEM", "QUOTA"};

struct FillRun {
    HeadlessHost host;
    std::unique_ptr<TAutoFill> fill;

    FillRun(TFillGridDef g, const QStringList& words, TAutoFillOptions o = {})
    {
        fill = std::make_unique<TAutoFill>(&host, std::move(g), LinesFillWords(words), o);
        fill->Start();
    }
    ~FillRun() { fill->WaitFor(); }
    // Accepts the first fill offered; false when none was.
    bool AcceptFirst()
    {
        if (!PumpUntil(*fill, [&] { return host.Querying || host.Finished; }) || !host.Querying)
            return false;
        fill->FillStateChange(fcAccept, false);
        fill->WaitFor();
        return host.Finished && host.Outcome.Accepted;
    }
    QString Grid(const TFillGridDef& g) const
    {
        QStringList rows;
        for (int y = 0; y < g.H; ++y) {
            QString r;
            for (int x = 0; x < g.W; ++x) {
                const int i = y * g.W + x;
                const QString t = !g.IsLetter[size_t(i)] ? QStringLiteral("#")
                    : !g.Text[size_t(i)].isEmpty()       ? g.Text[size_t(i)]
                    : host.Letters.count(i)              ? host.Letters.at(i)
                                                         : QString();
                r += t.isEmpty() ? QStringLiteral(".") : t;
                r += u' ';
            }
            rows << r.trimmed();
        }
        return rows.join(u'/');
    }
};

QStringList WordsOf(const TFillOutcome& o)
{
    QStringList w;
    for (const TFillOutcome::Word& x : o.Words)
        w << x.Text;
    w.sort();
    return w;
}

} // namespace

TEST(RebusFill, WordsSpellingTheTextOutFitAndAreShownSpelledOut)
{
    FillRun r(QuRing(), kQuWords);
    ASSERT_TRUE(r.AcceptFirst());
    EXPECT_EQ(r.fill->RebusEquivWords, QStringList{"QU"});
    // The open square that TOQUE crosses shows and keeps the whole text.
    EXPECT_EQ(r.Grid(QuRing()), QStringLiteral("QU I T/A # O/K # QU/E Y E"));
    const TFillGridDef g = QuRing();
    bool wroteQu = false;
    for (const auto& [cell, text] : r.host.Outcome.Letters)
        wroteQu |= cell == 2 * g.W + 2 && text == QStringLiteral("QU");
    EXPECT_TRUE(wroteQu);
    // The words reach the clue step spelled out.
    EXPECT_EQ(WordsOf(r.host.Outcome), (QStringList{"EYE", "QUAKE", "QUIT", "TOQUE"}));
    EXPECT_TRUE(r.host.Messages.empty());
}

TEST(RebusFill, ListsWithoutWrittenFormsSpellTheWordsFromTheirLetters)
{
    const TFillWordsFn withForms = LinesFillWords(kQuWords);
    const TFillWordsFn keysOnly = [withForms](int len, TRandom& rng) {
        const std::unique_ptr<TWideStrListLen> w = withForms(len, rng);
        auto out = std::make_unique<TWideStrListLen>(64, 500, len, true);
        for (int i = 0; i < w->FCount; ++i)
            out->Add(w->Key(i), QString(), w->Item(i).Score);
        out->Sort();
        return out;
    };
    HeadlessHost host;
    TAutoFill f(&host, QuRing(), keysOnly, {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    EXPECT_EQ(WordsOf(host.Outcome), (QStringList{"EYE", "QUAKE", "QUIT", "TOQUE"}));
}

TEST(RebusFill, WithoutAMatchingWordTheSlotHasNoFit)
{
    // Without QUAKE nothing spells "QU" followed by three letters down the left.
    QStringList words = kQuWords;
    words.removeAll(QStringLiteral("QUAKE"));
    FillRun r(QuRing(), words);
    EXPECT_FALSE(r.AcceptFirst());
    EXPECT_EQ(r.fill->NothingToDo, TFail::FNoFit);
    EXPECT_TRUE(r.host.Refill);
}

TEST(RebusFill, TheRebusScoreIsAddedToWordsHoldingAText)
{
    struct Case {
        int rebusScore;
        const char* status;
    };
    // Three of the four words hold "QU"; every word scores 50 in the list.
    for (const Case& c :
         {Case{0, "Rellenado no: 1.  Puntaje medio: 50.00"}, Case{10, "Rellenado no: 1.  Puntaje medio: 57.50"},
          Case{-20, "Rellenado no: 1.  Puntaje medio: 35.00"}}) {
        TFillGridDef g = QuRing();
        g.RebusScore = c.rebusScore;
        FillRun r(g, kQuWords);
        ASSERT_TRUE(PumpUntil(*r.fill, [&] { return r.host.Querying || r.host.Finished; }));
        EXPECT_EQ(r.host.Status, QString::fromLatin1(c.status)) << c.rebusScore;
        r.fill->FillStateChange(fcCancel, false);
    }
}

TEST(RebusFill, MoreTextsThanCodesAreRefusedWithAMessage)
{
    // n distinct two-letter texts and one open square in a row.
    auto grid = [](int n) {
        TFillGridDef g = TFillGridDef::FromRows({QString(n + 1, u'.')});
        for (int i = 0; i < n; ++i)
            g.Text[size_t(i)] = QStringLiteral("A") + QChar(char16_t(u'A' + i));
        g.CursorCell = n;
        return g;
    };
    TAutoFill fits(nullptr, grid(22), LinesFillWords({"AB"}), {});
    fits.StartFilling();
    EXPECT_EQ(fits.RebusEquivWords.size(), 22);
    EXPECT_TRUE(fits.StartError.isEmpty());

    FillRun r(grid(23), {"AB"});
    EXPECT_FALSE(r.AcceptFirst());
    EXPECT_EQ(
        r.host.Messages,
        std::vector<QString>{QStringLiteral("La grilla contiene 23 textos distintos de varias letras. El rellenado "
                                            "automático admite como máximo 22.")});
    // The user was told why: no offer to try the fill again.
    EXPECT_FALSE(r.host.Refill);
    EXPECT_FALSE(r.host.Outcome.Accepted);
}

TEST(RebusFill, MoreGridCharactersThanCodesAreRefused)
{
    // Three rows of 43 distinct characters (one square open) hold 128
    // different fixed characters: one more than the letter codes.
    QStringList rows;
    char16_t next = 0x4E00; // no upper and lower case
    for (int r = 0; r < 3; ++r) {
        QString row;
        for (int i = 0; i < 43; ++i)
            row += QChar(next++);
        rows << row;
        if (r < 2)
            rows << QString(43, u'#');
    }
    rows[0][0] = u'.';
    TFillGridDef g = TFillGridDef::FromRows(rows);
    g.CursorCell = 0;
    FillRun r(g, {rows[0]});
    EXPECT_FALSE(r.AcceptFirst());
    ASSERT_EQ(r.host.Messages.size(), 1u);
    EXPECT_TRUE(r.host.Messages[0].startsWith(QStringLiteral("La grilla usa 128 letras distintas")))
        << r.host.Messages[0].toStdString();
}

TEST(RebusFill, CheckerReadsATextAsItsFirstLetter)
{
    TAutoFillOptions o;
    o.RebusSquares = false;
    o.Silent = true;
    TAutoFill f(nullptr, QuRing(), LinesFillWords({"QIT", "QAKE", "TOTE", "EYE"}), o);
    f.StartFilling();
    EXPECT_TRUE(f.RebusEquivWords.isEmpty());
    EXPECT_EQ(f.NothingToDo, TFail::FOK);
}

TEST(RebusFill, MappingCodesBackToTexts)
{
    TAutoFill f(nullptr, QuRing(), LinesFillWords(kQuWords), {});
    f.StartFilling();
    ASSERT_EQ(f.RebusEquivWords, QStringList{"QU"});
    EXPECT_EQ(f.RebusCode(QStringLiteral("qu")), char16_t(10));
    // A text that is no key reads as its first letter.
    EXPECT_EQ(f.RebusCode(QStringLiteral("th")), u'T');
    EXPECT_EQ(f.RebusMappedChar(char16_t(10)), QStringLiteral("QU"));
    EXPECT_EQ(f.RebusMappedChar(char16_t(11)), QString(QChar(char16_t(11))));
    EXPECT_EQ(f.RebusMappedChar(u'E'), QStringLiteral("E"));
    bool has = false;
    EXPECT_EQ(f.MapRebusText(QStringLiteral("TO") + QChar(char16_t(10)) + u'E', &has), QStringLiteral("TOQUE"));
    EXPECT_TRUE(has);
    EXPECT_EQ(f.MapRebusText(QStringLiteral("EYE"), &has), QStringLiteral("EYE"));
    EXPECT_FALSE(has);
}

TEST(FillAlphabet, RebusCodesComeAfterTheGridLettersAndTheAlphabetStopsAt127)
{
    // 140 characters in the lists, two of them rebus codes: the grid's
    // letters come first, then the rebus codes, then the most frequent.
    TKeyCharTally tally = {{char16_t(10), 1}, {char16_t(11), 1}};
    for (int i = 0; i < 138; ++i)
        tally.emplace_back(char16_t(0x100 + i), 1000 - i);
    QString grid;
    for (int i = 0; i < 126; ++i)
        grid += QChar(char16_t(0x200 + i));
    TFillAlphabet a;
    a.Build(tally, grid, false, QString(), 2);
    EXPECT_EQ(a.NumCodes, 127);
    EXPECT_NE(a.Code(0x200), 0);
    EXPECT_NE(a.Code(0x200 + 125), 0);
    // Room was left for one rebus code only; none for list letters.
    EXPECT_EQ(a.Code(10), 1);
    EXPECT_EQ(a.Code(11), 0);
    EXPECT_EQ(a.Code(0x100), 0);
    EXPECT_EQ(a.Char(1), char16_t(10));
    EXPECT_EQ(a.Code(7), kOpenCode);

    // Fewer than 128: the rebus codes sort before every letter.
    const TKeyCharTally small = {{char16_t(10), 3}, {u'A', 3}, {u'Z', 3}};
    TFillAlphabet b;
    b.Build(small, QString(), false, QString(), 1);
    EXPECT_EQ(b.NumCodes, 3);
    EXPECT_EQ(b.Code(10), 1);
    EXPECT_EQ(b.Code(u'A'), 2);
    EXPECT_TRUE(b.LeftOut.isEmpty());
}
