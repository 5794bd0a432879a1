// The assistant service's request and reply, and the clue generator's
// logic: instructions, collected answers, a reply matched to the answers
// and the clues stored.

#include "tests/grid/GridFakes.h"

#include "base/GeneralProcs.h"
#include "clues/Assistant.h"
#include "clues/ClueGen.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Squares.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

#include <gtest/gtest.h>

using namespace qlx;

TEST(Assistant, TheBodyKeepsTheServicesKeyOrderAndSendsLineFeedsOnly)
{
    TAssistantRequest r;
    // A carriage return with a line feed must arrive as a single line feed, in the user's text as
    // well as in the system text.
    r.UserText = QStringLiteral("iraqi\r\nfeb");
    r.SystemText = QStringLiteral("Write \"clues\"\r\nplease");
    r.Language = QStringLiteral("ES");
    r.Salt = 12345;
    r.Key = QStringLiteral("k");
    const QByteArray body = AssistantRequestBody(r);
    // Qt takes the message first and the key second. The message is the salt written in decimal,
    // the same text that is sent as QX_s.
    const QByteArray hash = QMessageAuthenticationCode::hash("12345", "k", QCryptographicHash::Md5).toHex();
    // The whole body is compared byte for byte because the order of the keys matters; a
    // QJsonObject would sort them by name.
    EXPECT_EQ(body,
              QByteArray("{\"QX_ver\":\"11\",\"QX_lang\":\"ES\",\"QX_s\":\"12345\",\"QX_h\":\"") + hash
                  + "\",\"messages\":[{\"role\":\"system\",\"content\":\"Write \\\"clues\\\"\\nplease\"},"
                    "{\"role\":\"user\",\"content\":\"iraqi\\nfeb\"}]}");
    // An MD5 digest has 16 bytes, written as 32 hexadecimal digits.
    EXPECT_EQ(AssistantCheckValue(12345, QStringLiteral("k")).size(), 32);

    r.Task = QStringLiteral("Theme");
    // A task adds its key in front of all others; without one, as above, the key is left out
    // altogether.
    EXPECT_TRUE(AssistantRequestBody(r).startsWith("{\"QX_task\":\"Theme\",\"QX_ver\":\"11\","));
    // fromJson gives a null document on a syntax error, so this shows that the hand-ordered text
    // is still valid JSON.
    EXPECT_FALSE(QJsonDocument::fromJson(AssistantRequestBody(r)).isNull());
}

TEST(Assistant, Endpoint)
{
    const struct {
        const char* base;
        const char* endpoint;
    } cases[] = {
        {"", ""},
        {"ftp://example.org", ""},
        {"not an address", ""},
        {"https://example.org/", "https://example.org/phpfiles/clue_assist2.php"},
        {" https://example.org/api// ", "https://example.org/api/phpfiles/clue_assist2.php"},
        // The key is never sent in the clear to another computer.
        {"http://example.org/", ""},
        {"http://192.168.1.4:8080/", ""},
        {"http://127.0.0.1:8080/", "http://127.0.0.1:8080/phpfiles/clue_assist2.php"},
        {"http://localhost/", "http://localhost/phpfiles/clue_assist2.php"},
        {"http://[::1]:81", "http://[::1]:81/phpfiles/clue_assist2.php"},
        {"https://user:pw@example.org/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantEndpoint(QString::fromUtf8(c.base)), QString::fromUtf8(c.endpoint)) << c.base;
}

TEST(Assistant, TheCheckValueIsAnHmacOfTheNumberUnderTheKey)
{
    // Worked out apart from the program (HMAC-MD5, key "k", message "12345").
    EXPECT_EQ(AssistantCheckValue(12345, QStringLiteral("k")), QStringLiteral("018df21ccc6e4dcbc5ccd04ab5058021"));
    // The value must depend on both inputs: changing the key or the number alone gives another
    // one.
    EXPECT_NE(AssistantCheckValue(12345, QStringLiteral("k")), AssistantCheckValue(12345, QStringLiteral("j")));
    EXPECT_NE(AssistantCheckValue(12345, QStringLiteral("k")), AssistantCheckValue(12346, QStringLiteral("k")));
}

TEST(Assistant, Replies)
{
    // Each case gives a reply and what must be read from it. The requests left are the user's
    // tokens divided by those the last request used, rounded down: 1000 / 300 = 3. They are -1
    // when no such figure can be told, for instance with 0 tokens used, where there is nothing to
    // divide by. A token count that is no whole number from 0 to 2^53 reads as 0.
    const struct {
        const char* body;
        bool error;
        // For an error this is the service's message if the JSON carries one, otherwise the whole
        // body as it came.
        const char* text;
        // Unknown (-1) and none left (0) differ: a balance of -0 is a valid count of zero and
        // gives 0 / 1 = 0 requests.
        long long requests;
        long long tokens;
    } cases[] = {
        {"error: quota exceeded", true, "error: quota exceeded", -1, 0},
        {"<html>502</html>", true, "<html>502</html>", -1, 0},
        {"Error in lower case is JSON-less text", true, "Error in lower case is JSON-less text", -1, 0},
        {R"({"error":{"message":"bad key"}})", true, "bad key", -1, 0},
        {R"({"error":"plain"})", true, "plain", -1, 0},
        {R"({"content":"a: b","user_tokens":1000,"used_tokens":300})", false, "a: b", 3, 1000},
        {R"({"content":"a: b","user_tokens":1000})", false, "a: b", -1, 1000},
        {R"({"content":"a: b","user_tokens":1000,"used_tokens":0})", false, "a: b", -1, 1000},
        {R"({"content":"a: b","user_tokens":"many","used_tokens":3})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":10.5,"used_tokens":3})", false, "a: b", -1, 0},
        // Counts up to 2^53 are whole and taken as they are; beyond, below
        // zero or not finite they are no counts.
        {R"({"content":"a: b","user_tokens":9007199254740992,"used_tokens":1})", false, "a: b", 9007199254740992LL,
         9007199254740992LL},
        {R"({"content":"a: b","user_tokens":9007199254740992,"used_tokens":3000})", false, "a: b",
         9007199254740992LL / 3000, 9007199254740992LL},
        {R"({"content":"a: b","user_tokens":18014398509481984,"used_tokens":1})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":1e300,"used_tokens":1})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":-1e300,"used_tokens":1})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":100,"used_tokens":1e300})", false, "a: b", -1, 100},
        {R"({"content":"a: b","user_tokens":-7,"used_tokens":1})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":100,"used_tokens":-7})", false, "a: b", -1, 100},
        // Beyond what a double holds the reader takes no number, and the
        // reply is one it cannot read, told as such.
        {R"({"content":"a: b","user_tokens":1e999,"used_tokens":1})", true,
         R"({"content":"a: b","user_tokens":1e999,"used_tokens":1})", -1, 0},
        {R"({"content":"a: b","user_tokens":-1e999,"used_tokens":1})", true,
         R"({"content":"a: b","user_tokens":-1e999,"used_tokens":1})", -1, 0},
        {R"({"content":"a: b","user_tokens":5e1,"used_tokens":1e-400})", true,
         R"({"content":"a: b","user_tokens":5e1,"used_tokens":1e-400})", -1, 0},
        // Past 2^53, written as text, negative zero, and a whole number
        // written with an exponent.
        {R"({"content":"a: b","user_tokens":9007199254740994,"used_tokens":1})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":"NaN","used_tokens":1})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":"Infinity","used_tokens":"1"})", false, "a: b", -1, 0},
        {R"({"content":"a: b","user_tokens":-0,"used_tokens":1})", false, "a: b", 0, 0},
        {R"({"content":"a: b","user_tokens":5e1,"used_tokens":2.5e0})", false, "a: b", -1, 50},
    };
    for (const auto& c : cases) {
        const TAssistantReply r = ParseAssistantReply(QByteArray(c.body));
        EXPECT_EQ(r.IsError, c.error) << c.body;
        EXPECT_EQ(r.Text, QString::fromUtf8(c.text)) << c.body;
        EXPECT_EQ(r.RemainingRequests, c.requests) << c.body;
        EXPECT_EQ(r.RemainingTokens, c.tokens) << c.body;
    }
}

TEST(ClueGen, Instructions)
{
    TClueGenOptions o;
    // The first style is the newspaper one, whose name the required style line must show.
    o.Style = ClueGenStyles().first();
    const QString all = ClueGenInstructions(o, false);
    EXPECT_TRUE(all.startsWith(QStringLiteral("Here are some solution words in a crossword puzzle. Write new clues")));
    EXPECT_TRUE(all.contains(QStringLiteral("\nRequired style of clues: Periódico.")));
    // No language was chosen, so no sentence about the language may appear.
    EXPECT_FALSE(all.contains(QStringLiteral("The clues should all be in")));
    EXPECT_TRUE(all.contains(QStringLiteral("include the corrected version in []")));
    // The worked example closes the instructions when nothing extra was typed.
    EXPECT_TRUE(all.endsWith(QStringLiteral("Feb: xx")));

    // A Spanish interface asks for Spanish clues and sends no English example.
    o.InterfaceCode = QStringLiteral("ES");
    o.InterfaceName = QStringLiteral("Español");
    o.Language = QStringLiteral("Español (España)");
    // The user's own words are trimmed and come last, on a line of their own.
    o.Extra = QStringLiteral("  sin nombres propios ");
    const QString es = ClueGenInstructions(o, false);
    EXPECT_TRUE(es.contains(
        QStringLiteral("\nThe clues should all be in Español (España). Do not translate the solution words.")));
    EXPECT_TRUE(es.endsWith(QStringLiteral("\nsin nombres propios")));
    EXPECT_FALSE(es.contains(QStringLiteral("Example input")));

    // Translation never adds the example nor the style.
    o.Language.clear();
    o.Style = QStringLiteral("Traducción directa");
    const QString tr = ClueGenInstructions(o, false);
    EXPECT_TRUE(tr.contains(QStringLiteral("Each clue should be the translation into Español, in the format")));
    EXPECT_FALSE(tr.contains(QStringLiteral("Example input")));
    EXPECT_FALSE(tr.contains(QStringLiteral("Required style")));

    // The second argument asks for several clues to a single word instead of one clue for each
    // word of a list, so the opening and the reply format differ.
    const QString one = ClueGenInstructions(o, true);
    EXPECT_TRUE(one.startsWith(QStringLiteral("You write possible crossword clues for a given solution word")));
    EXPECT_TRUE(one.contains(QStringLiteral("Each clue should be a possible translation into EspañolIf the solution")));
    EXPECT_TRUE(one.endsWith(QStringLiteral("e.g.\nClue1\nClue2\nClue3\netc.")));

    const QString theme = ThemeWordInstructions(30, 15);
    // The first number is the count of lines asked for, the second the greatest length of an
    // answer without blanks and punctuation.
    EXPECT_TRUE(theme.contains(QStringLiteral("You should return a list of 30 lines")));
    EXPECT_TRUE(theme.contains(QStringLiteral("excluding spaces/punctuation: 15. \nEach line")));
}

TEST(ClueGen, RepliesMatchedToTheAnswers)
{
    // Each row meets one outcome: a bracketed form that differs only in case, one that is another
    // word, a name written with a blank, no line at all, and a row already checked.
    std::vector<TClueGenRow> rows(5);
    rows[0].Answer = QStringLiteral("indian");
    rows[1].Answer = QStringLiteral("obnoxious");
    rows[2].Answer = QStringLiteral("MUDBATH");
    rows[3].Answer = QStringLiteral("feb");
    rows[4].Answer = QStringLiteral("kept");
    rows[4].Clue = QStringLiteral("old clue");
    rows[4].Checked = true;
    MatchClueReply(rows,
                   QStringLiteral("indian: some clue [Indian]\r\n\n obnoxious : some clue [odious]\n"
                                  "MUD BATH: spa treatment...:\nkept: new\nstray: line"),
                   true);
    // The bracketed form has the same letters, so its capital is taken over into the answer.
    EXPECT_EQ(rows[0].Answer, QStringLiteral("Indian"));
    EXPECT_EQ(rows[0].Clue, QStringLiteral("some clue"));
    EXPECT_TRUE(rows[0].Checked);
    // "odious" is not a spelling of "obnoxious": the clue was written for another word, so it is
    // dropped and the row stays unchecked.
    EXPECT_EQ(rows[1].Clue, QString());
    EXPECT_FALSE(rows[1].Checked);
    // The blank in "MUD BATH" is ignored when lines are matched, and the answer keeps its own
    // spelling because the line has no bracketed form. The dots and the colon at the clue's end
    // are cut off.
    EXPECT_EQ(rows[2].Answer, QStringLiteral("MUDBATH"));
    EXPECT_EQ(rows[2].Clue, QStringLiteral("spa treatment"));
    EXPECT_TRUE(rows[2].Checked);
    EXPECT_FALSE(rows[3].Checked) << "no line for it";
    EXPECT_EQ(rows[4].Clue, QStringLiteral("old clue")) << "a checked row is kept when regenerating";

    // A full run replaces checked rows too.
    MatchClueReply(rows, QStringLiteral("kept: new."), false);
    // The full stop of "new." is cut off as well.
    EXPECT_EQ(rows[4].Clue, QStringLiteral("new"));
    // This reply has no line for the first row, so a full run takes away the check mark that the
    // row had.
    EXPECT_FALSE(rows[0].Checked);
}

TEST(ClueGen, EveryFieldOfAReplyIsCleanedOfSeparatorsControlsAndDirectionMarks)
{
    // U+2028/U+2029 and controls become blanks; the marks that turn the
    // text's direction go. An answer's form that held any of them is no
    // spelling of the answer: the answer stays, the clue is taken.
    const struct {
        const char16_t* reply;
        const char16_t* answer;
        const char16_t* clue;
    } cases[] = {
        {u"cow: Vaca [c\u2028ow]", u"cow", u"Vaca"},
        {u"cow: Vaca [c\u2029ow]", u"cow", u"Vaca"},
        {u"cow: Vaca [c\u202Eow]", u"cow", u"Vaca"},
        {u"cow: Vaca [C\u0007ow]", u"cow", u"Vaca"},
        {u"cow: Vaca [Cow]", u"Cow", u"Vaca"},
        {u"cow: Va\u2028ca lechera", u"cow", u"Va ca lechera"},
        {u"cow: \u202EacaV\u202C", u"cow", u"acaV"},
        {u"cow: Vaca \u2066lechera\u2069 \u200Eo\u200F \u061Cbuey", u"cow", u"Vaca lechera o buey"},
        {u"c\u202Bow\u202A: Vaca", u"cow", u"Vaca"},
        {u"c\u2067o\u2068w: Vaca\u2029", u"cow", u"Vaca"},
    };
    for (const auto& c : cases) {
        // A fresh row for each case, because a match may rewrite the answer that the next one
        // would be compared with.
        std::vector<TClueGenRow> rows(1);
        rows[0].Answer = QStringLiteral("cow");
        MatchClueReply(rows, QString::fromUtf16(c.reply), false);
        EXPECT_EQ(rows[0].Answer, QString::fromUtf16(c.answer)) << QString::fromUtf16(c.reply).toStdString();
        EXPECT_EQ(rows[0].Clue, QString::fromUtf16(c.clue)) << QString::fromUtf16(c.reply).toStdString();
        EXPECT_TRUE(rows[0].Checked) << QString::fromUtf16(c.reply).toStdString();
    }
    // The mark must vanish without leaving a blank: "ab", not "a b".
    for (const char16_t mark : {u'\u202A', u'\u202B', u'\u202C', u'\u202D', u'\u202E', u'\u2066', u'\u2067', u'\u2068',
                                u'\u2069', u'\u200E', u'\u200F', u'\u061C'})
        EXPECT_EQ(PlainServiceText(QStringLiteral("a") + QChar(mark) + QStringLiteral("b")), QStringLiteral("ab"))
            << int(mark);
    // Real line feeds survive here since they part the entries; a U+2028 inside a line turns into
    // a blank, not into a new entry.
    EXPECT_EQ(PlainServiceLines(QStringLiteral("Rin\u202E\nDanubio\u2028azul\n\u2066Po")),
              QStringLiteral("Rin\nDanubio azul\nPo"));
}

TEST(ClueGen, InvisibleAndFormatCharactersNeverReachAStoredClueOrAnswer)
{
    // Each mark is put into the clue, the answer's name and the answer's
    // bracketed form of a reply; the stored clue and answer hold none of it,
    // and a form that held one is no spelling of the answer.
    const struct {
        const char* name;
        // A string and not a QChar: code points above U+FFFF, such as the tag letters, take two
        // UTF-16 units, and both have to go.
        QString mark;
    } marks[] = {
        {"zero-width space", QString(QChar(0x200B))},
        {"byte-order mark", QString(QChar(0xFEFF))},
        {"word joiner", QString(QChar(0x2060))},
        {"invisible times", QString(QChar(0x2062))},
        {"interlinear annotation", QString(QChar(0xFFF9))},
        {"right-to-left override", QString(QChar(0x202E))},
        {"tag letter", QString::fromUcs4(U"\U000E0041")},
        {"cancel tag", QString::fromUcs4(U"\U000E007F")},
        {"noncharacter U+FDD0", QString(QChar(0xFDD0))},
        {"noncharacter U+1FFFE", QString::fromUcs4(U"\U0001FFFE")},
        {"noncharacter U+10FFFF", QString::fromUcs4(U"\U0010FFFF")},
    };
    for (const auto& m : marks) {
        auto g = std::make_unique<TGrid>(3, 3);
        // COW runs across and CAT down from the shared corner. The dots leave the other slots
        // incomplete, so exactly two rows are collected, the across one first.
        test::Paint(*g, {"COW", "A..", "T.."});
        g->UpdateNumbers();
        std::vector<TClueGenRow> rows = CollectClueGenWords(*g, false);
        ASSERT_EQ(rows.size(), 2u);
        // A single arg() call replaces all four %1, which puts the mark into the name, twice into
        // the clue and into the bracketed form.
        const QString reply = QStringLiteral("C%1OW: Va%1ca le%1chera [C%1ow]").arg(m.mark);
        MatchClueReply(rows, reply, false);
        ASSERT_TRUE(rows[0].Checked) << m.name;
        // Only COW has a line in the reply, so one clue is stored.
        EXPECT_EQ(UseGeneratedClues(*g, rows), 1) << m.name;
        // Squares count from 1, and true asks for the across clue.
        const TClue* c = g->GetSq(1, 1)->Clue(true);
        ASSERT_NE(c, nullptr) << m.name;
        EXPECT_EQ(c->TextClue, QStringLiteral("Vaca lechera")) << m.name;
        // The case of the stored answer is left open here; what matters is that no extra character
        // is in it.
        EXPECT_EQ(c->Solution.toUpper(), QStringLiteral("COW")) << m.name;
        EXPECT_EQ(c->Format, QStringLiteral("3")) << m.name;
        // The same text as a dictionary's or a service's answer of lines.
        EXPECT_EQ(CleanOutsideText(QStringLiteral("pa%1la\nbra%1").arg(m.mark), true), QStringLiteral("pala\nbra"))
            << m.name;
        // The mark stands once at the end of a line and once inside a word, and the line feed
        // beside it must stay.
        EXPECT_EQ(PlainServiceLines(QStringLiteral("Rin%1\nDa%1nubio").arg(m.mark)), QStringLiteral("Rin\nDanubio"))
            << m.name;
    }
    // The joiners and the soft hyphen are parts of words (an emoji sequence,
    // a Persian spelling, a break point): a clue and a service's lines keep
    // them where they stand.
    for (const char16_t joiner : {u'\u200C', u'\u200D', u'\u00AD'}) {
        const QString text = QStringLiteral("Va%1ca le%1chera").arg(QChar(joiner));
        auto g = std::make_unique<TGrid>(3, 3);
        test::Paint(*g, {"COW", "A..", "T.."});
        g->UpdateNumbers();
        std::vector<TClueGenRow> rows = CollectClueGenWords(*g, false);
        ASSERT_EQ(rows.size(), 2u);
        MatchClueReply(rows, QStringLiteral("COW: ") + text, false);
        ASSERT_TRUE(rows[0].Checked) << int(joiner);
        EXPECT_EQ(UseGeneratedClues(*g, rows), 1);
        EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, text) << int(joiner);
        EXPECT_EQ(CleanOutsideText(text + QStringLiteral("\nbra"), true), text + QStringLiteral("\nbra"))
            << int(joiner);
    }
    // A no-break space in the answer's form counts as a space: the stored
    // answer holds a plain one and its word lengths are told.
    for (const char16_t nbsp : {u'\u00A0', u'\u2007', u'\u202F'}) {
        // Three rows by seven columns, so that NEWYORK fills the first row; the down answer is
        // NOS.
        auto g = std::make_unique<TGrid>(3, 7);
        test::Paint(*g, {"NEWYORK", "O......", "S......"});
        g->UpdateNumbers();
        std::vector<TClueGenRow> rows = CollectClueGenWords(*g, false);
        ASSERT_EQ(rows.size(), 2u);
        // The bracketed form matches although it has a space that the grid's answer lacks.
        MatchClueReply(rows, QStringLiteral("NEWYORK: Gran manzana [New%1York]").arg(QChar(nbsp)), false);
        ASSERT_TRUE(rows[0].Checked) << int(nbsp);
        EXPECT_EQ(UseGeneratedClues(*g, rows), 1);
        const TClue* c = g->GetSq(1, 1)->Clue(true);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Solution, QStringLiteral("New York")) << int(nbsp);
        // The format lists the lengths of the words, New and York, so the no-break space must have
        // been seen as a word boundary.
        EXPECT_EQ(c->Format, QStringLiteral("3,4")) << int(nbsp);
    }
}

TEST(ClueGen, CollectsUnCluedCompleteAnswersAndStoresTheCheckedClues)
{
    auto g = std::make_unique<TGrid>(3, 3);
    test::Paint(*g, {"CAT", "O..", "W.."});
    g->UpdateNumbers();
    std::vector<TClueGenRow> rows = CollectClueGenWords(*g, false);
    // CAT across and COW down are filled; slots with an open square are no answers yet and are
    // left out.
    ASSERT_EQ(rows.size(), 2u) << "only the complete slots";
    EXPECT_EQ(rows[0].Answer.toUpper(), QStringLiteral("CAT"));
    EXPECT_EQ(rows[1].Answer.toUpper(), QStringLiteral("COW"));

    rows[0].Clue = QStringLiteral("Pet");
    rows[0].Checked = true;
    // The row's spelling is what gets stored, so the lower case must show up in the clue's
    // solution.
    rows[0].Answer = QStringLiteral("cat");
    // A clue text alone is not enough: without the check mark the row is passed over and the down
    // slot stays without a clue.
    rows[1].Clue = QStringLiteral("unchecked");
    // Cleared first, so that the flag read below can only come from storing the clue.
    g->SetHasChanged(false);
    EXPECT_EQ(UseGeneratedClues(*g, rows), 1);
    EXPECT_TRUE(g->HasChanged());
    const TClue* c = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TextClue, QStringLiteral("Pet"));
    EXPECT_EQ(c->Solution, QStringLiteral("cat"));
    EXPECT_EQ(c->Format, QStringLiteral("3"));
    EXPECT_EQ(g->GetSq(1, 1)->Clue(false), nullptr);

    // Now only the down answer lacks a clue; with clued ones both come.
    EXPECT_EQ(CollectClueGenWords(*g, false).size(), 1u);
    EXPECT_EQ(CollectClueGenWords(*g, true).size(), 2u);
}
