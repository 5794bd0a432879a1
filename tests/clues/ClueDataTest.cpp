#include "clues/ClueData.h"

#include <gtest/gtest.h>

using namespace qlx;

TEST(ClueData, CSVLines)
{
    struct Case {
        const char* word;
        const char* clue;
        QDate date;
        const char* citation;
        std::optional<QStringList> others;
        const char* line;
    } cases[] = {
        {"sun", "Our star", {}, "", std::nullopt, "sun,Our star"},
        {"sun", "Our star", {}, "NASA", std::nullopt, "sun,Our star,,NASA"},
        {"sun", "Our star", QDate(2024, 5, 31), "", std::nullopt, "sun,Our star,2024-05-31"},
        {"sun", "Say \"hi\", star", {}, "", std::nullopt, "sun,\"Say \"\"hi\"\", star\""},
        {"sun", "Star", {}, "", QStringList{"", "x", ""}, "sun,Star,,,,x,"},
        {"sun", "Star", QDate(2020, 2, 3), "A, B", QStringList{"1"}, "sun,Star,2020-02-03,\"A, B\",1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TClueData r;
        r.Word = c.word;
        r.Clue = c.clue;
        r.Date = c.date;
        r.Citation = c.citation;
        r.OtherVals = c.others;
        EXPECT_EQ(r.CSVText(), QString::fromUtf8(c.line));
        TClueData back;
        back.SetCSVText(r.CSVText());
        EXPECT_EQ(back.Word, r.Word);
        EXPECT_EQ(back.Clue, r.Clue);
        EXPECT_EQ(back.Date, r.Date);
        EXPECT_EQ(back.Citation, r.Citation);
        EXPECT_EQ(back.OtherVals, r.OtherVals);
    }
}

TEST(ClueData, CSVParsingEdges)
{
    TClueData r;
    r.SetCSVText(QStringLiteral("word,\"He said \"\"no\"\"\",no date,Source"));
    EXPECT_EQ(r.Clue, "He said \"no\"");
    EXPECT_FALSE(r.Date.isValid());
    EXPECT_EQ(r.Citation, "Source");

    TClueData q; // a last field of one double quote does not stall
    q.SetCSVText(QStringLiteral("w,\""));
    EXPECT_EQ(q.Word, "w");
    EXPECT_EQ(q.Clue, "\"");

    TClueData e; // empty early fields keep their positions
    e.SetCSVText(QStringLiteral("w,,,cite,,five"));
    EXPECT_EQ(e.Clue, "");
    EXPECT_EQ(e.Citation, "cite");
    EXPECT_EQ(e.OtherVals, (QStringList{"", "five"}));
}

TEST(ClueData, FormatPlainTextAndOrder)
{
    TClueData r;
    r.Word = QStringLiteral("ice-cream cone");
    EXPECT_EQ(r.Format(), "3-5,4");
    r.Clue = QStringLiteral("<i>Cold</i> &amp; <b>sweet</b> &lt;3");
    EXPECT_EQ(r.AsPlainText(), "Cold & sweet <3");
    r.Clue = QStringLiteral("a < b");
    EXPECT_EQ(r.AsPlainText(), "a < b");
    EXPECT_TRUE(r.DisplayDate().isEmpty());
    r.Date = QDate(2024, 5, 31);
    EXPECT_FALSE(r.DisplayDate().contains(QStringLiteral("2024")));

    TClueDataList l;
    auto add = [&](const char* w, const char* c, QDate d, const char* cite) {
        auto x = std::make_unique<TClueData>();
        x->Word = w;
        x->Clue = c;
        x->Date = d;
        x->Citation = cite;
        l.push_back(std::move(x));
    };
    add("b", "x", QDate(2020, 1, 1), "");
    add("a", "x", {}, "");
    add("b", "x", QDate(2022, 1, 1), "");
    add("b", "x", {}, "");
    add("b", "x", {}, "c");
    ReduceClueDuplicates(l);
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0]->Word, "a");
    EXPECT_EQ(l[1]->Date, QDate(2022, 1, 1));
    EXPECT_EQ(l[2]->Citation, "c");
}
