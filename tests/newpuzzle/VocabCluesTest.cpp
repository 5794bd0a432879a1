// Words with clues for vocabulary puzzles without their window: CSV lines to
// grid rows and back, the rows a clue database shows for a fill, and the
// database commands (used clues deleted, typed clues stored) that change all
// or nothing.

#include "tests/clues/ClueDbFixture.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "newpuzzle/VocabClues.h"
#include "platform/Sqlite.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The name serves only to label the generated test. The fields are the complete result expected,
// so a missing empty field or a lost space counts as a failure.
struct TSplitCase {
    const char* name;
    QString line;
    QStringList fields;
};

class ClueCSVSplit : public ::testing::TestWithParam<TSplitCase> { };

// Compares the whole list, so the number, order and exact spacing of the fields all matter.
// Splitting does not trim; ClueGridRowsFromLines does that in a later step.
TEST_P(ClueCSVSplit, OnlyCommasSeparateAndQuotesEnclose)
{
    EXPECT_EQ(SplitClueCSVLine(GetParam().line), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ClueCSVSplit,
    ::testing::Values(TSplitCase{"plain", "gato,Felino", {"gato", "Felino"}}, TSplitCase{"no comma", "gato", {"gato"}},
                      TSplitCase{"spaces stay in the field", " gato , un felino ", {" gato ", " un felino "}},
                      TSplitCase{"quoted comma", "gato,\"Felino, doméstico\"", {"gato", "Felino, doméstico"}},
                      TSplitCase{"doubled quote", "gato,\"Dice \"\"miau\"\"\"", {"gato", "Dice \"miau\""}},
                      TSplitCase{"empty fields", "gato,Felino,,Cita", {"gato", "Felino", "", "Cita"}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "quoted
        // comma" becomes "quoted_comma". The names must also differ from one another within the
        // suite.
        QString n = QString::fromLatin1(info.param.name);
        n.replace(u' ', u'_');
        return n.toStdString();
    });

TEST(ClueGridRows, LinesWithoutWordOrClueFieldAreSkipped)
{
    // Four of the seven lines give no row: "sin coma" has no second field, the empty and the blank
    // line have nothing, and " ,Sin palabra" has a word that is empty once trimmed. The last line
    // shows that commas inside quotes stay and that a third field ends up in neither Word nor
    // Clue.
    const QStringList lines = {"gato,Felino",
                               "sin coma",
                               "",
                               "   ",
                               " ,Sin palabra",
                               "  perro  ,  Can  ",
                               "\"oso, pardo\",\"Plantígrado, grande\",2020-01-01"};
    const std::vector<TClueGridRow> rows = ClueGridRowsFromLines(lines);
    // An assertion that ends the test, because the lines after it index three rows and would read
    // past a shorter vector.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Word, "gato");
    EXPECT_EQ(rows[0].Clue, "Felino");
    EXPECT_EQ(rows[1].Word, "perro");
    EXPECT_EQ(rows[1].Clue, "Can");
    EXPECT_EQ(rows[2].Word, "oso, pardo");
    EXPECT_EQ(rows[2].Clue, "Plantígrado, grande");
}

TEST(ClueGridLine, CitationAfterBackslashSpaceBecomesTheFourthField)
{
    struct Case {
        const char* name;
        QString clue;
        QString line;
    };
    for (const Case& c :
         {Case{"clue only", " Felino ", "gato,Felino"}, Case{"clue and citation", "clue\\ cite", "gato,clue,,cite"},
          Case{"trimmed parts", " Felino  \\  RAE ", "gato,Felino,,RAE"},
          Case{"comma quoted", "Felino, doméstico", "gato,\"Felino, doméstico\""},
          Case{"backslash without space stays", "a\\b", "gato,a\\b"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClueGridLine("gato", c.clue), c.line);
    }
}

TEST(ClueGridLines, SortedUsableRowsAndTheUsedFilter)
{
    const std::vector<TClueGridRow> rows = {{"perro", "Can"},      {"gato", "Felino\\ RAE"}, {"", "Sin palabra"},
                                            {"--", "Solo signos"}, {"oso", "Pardo"},         {"gato", "Felino\\ RAE"}};
    // Six rows give three lines: the empty word and the one made only of signs are dropped, the
    // repeated gato row is written once, and the rest is sorted.
    EXPECT_EQ(ClueGridLines(rows), QStringList({"gato,Felino,,RAE", "oso,Pardo", "perro,Can"}));
    // The filter answers true for a word already used, which leaves its row out. It is given the
    // key in lower case here, "oso" as typed.
    const QStringList unused = ClueGridLines(rows, [](const QString& key) { return key == "oso"; });
    EXPECT_EQ(unused, QStringList({"gato,Felino,,RAE", "perro,Can"}));
    // Records keep the grid's order and the clue cell whole.
    const TClueDataList records = ClueGridRecords(rows, [](const QString& key) { return key == "perro"; });
    // Unlike the lines, records are not merged: without perro, the empty word and "--", the
    // remaining three are gato, oso and gato again.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0]->Word, "gato");
    EXPECT_EQ(records[0]->Clue, "Felino\\ RAE");
    EXPECT_EQ(records[1]->Word, "oso");
}

TEST(ClueGridLines, UsedClueLinesAreRemovedByWordAndClue)
{
    const QStringList lines = {"gato,Felino", "gato,Minino", "oso,\"Pardo, grande\"", "perro,Can"};
    // Only word and clue are compared. The used oso line matches although it carries a date as
    // third field, while "gato,Minino" stays because only its word matches. A used line without a
    // comma removes nothing.
    EXPECT_EQ(WithoutUsedClues(lines, {"gato,Felino", "oso,\"Pardo, grande\",2024-01-01", "sin coma"}),
              QStringList({"gato,Minino", "perro,Can"}));
}

TEST(ClueTextLines, EncodingGivenOrNamedByTheMark)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<TEncoding> encoding;
        QStringList lines;
    };
    const QString text = QStringLiteral("Łódź,Ciudad\r\ncafé,Bebida\r\n");
    // FF FE is the little-endian mark, so the loop must append the low byte of each code unit
    // first: Ł, U+0141, becomes 41 01. Swapping the two appends would contradict the mark.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    // Two lines are expected from text with two line ends, so the CR must not remain in a line and
    // the final line end must not add an empty one.
    const QStringList both = {"Łódź,Ciudad", "café,Bebida"};
    // With no encoding given, the mark must decide and must not reach the first word. The last
    // case has no mark, and a lone E9 byte is é in Windows-1252 but not valid UTF-8, so only the
    // given encoding can read it.
    for (const Case& c :
         {Case{"UTF-8 mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), std::nullopt, both},
          Case{"UTF-16 mark", utf16, std::nullopt, both}, Case{"UTF-8 given", text.toUtf8(), TEncoding::Utf8(), both},
          Case{"Windows-1252 given", QByteArray("caf\xE9,Bebida\n"), TEncoding::FromCodePage(1252), {"café,Bebida"}}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClueTextLines(c.bytes, c.encoding), c.lines);
    }
}

TEST(ExtractWordsAndClues, EachSlotOnceInSquareOrderLinkedOnesLeftOut)
{
    TGrid g(3, 3);
    const char* rows[] = {"GAS", "OSO", "LAS"};
    // Squares are addressed from 1 and the array from 0, hence the added ones. The full grid has
    // six slots: GAS, OSO and LAS across, GOL, ASA and SOS down.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            g.PutChar(QString(QChar::fromLatin1(rows[y][x])), g.GetSq(x + 1, y + 1));
    g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Fluido, a veces");
    g.GetSq(2, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Naipe");
    // SOS, down from the third square, has a clue text as well, so only its Links can be the
    // reason it is missing. An empty TLink is enough for that.
    TClue* linked = g.GetSq(3, 1)->GetMakeClue(false);
    linked->TextClue = QStringLiteral("Enlazada");
    linked->Links = std::make_unique<TLink>();
    // A clued answer comes as the clue record writes it (the written form);
    // an answer alone as the grid holds it.
    EXPECT_EQ(QString::fromUtf8(ExtractWordsAndClues(g)),
              QStringLiteral("gas,\"Fluido, a veces\"\nGOL\nasa,Naipe\nOSO\nLAS\n"));
}

class VocabClueDb : public ClueDbTest {
protected:
    int Shown(bool avoidUsed, bool laterThan, const QDate& date)
    {
        // Runs the query as built, text and values together, so a mismatch between the
        // placeholders and the values shows up here. SQLite numbers its parameters from 1, the
        // list from 0.
        const TClueViewQuery q = ClueViewQuery(avoidUsed, laterThan, date);
        TSqliteStmt st = db->Con().Prepare(q.SQL);
        for (int i = 0; i < q.Values.size(); ++i)
            st.BindValue(i + 1, q.Values[i]);
        int n = 0;
        while (st.Step())
            ++n;
        return n;
    }
    // Makes the next write of a row whose word is given fail.
    void FailOn(const char* what, const QString& word)
    {
        // The trigger aborts the statement from inside SQLite, so the command under test meets a
        // real database error halfway through. A deleted row can be read only as "old" and an
        // inserted one only as "new", hence the choice by operation.
        db->Con().Exec(
            QStringLiteral("create trigger fail_%1 before %1 on tblClues when %2.word = '%3' begin "
                           "select raise(abort, 'disco lleno'); end")
                .arg(QString::fromLatin1(what), QString::fromLatin1(qstrcmp(what, "delete") ? "new" : "old"), word));
    }
};

TEST_F(VocabClueDb, DateFiltersListUndatedAndOlderClues)
{
    Add({{"gato", "Sin fecha"},
         {"perro", "Antigua", QDate(2020, 1, 1)},
         {"oso", "Reciente", QDate(2024, 6, 1)},
         {"lobo", "Del día", QDate(2024, 1, 1)}});
    struct Case {
        const char* name;
        bool avoid, later;
        int rows;
    };
    // The limit is strict: for 2024-01-01 the undated clue and the one of 2020 are listed, while
    // the clue dated that very day is not, which makes 2. The date counts only together with the
    // avoid switch.
    for (const Case& c :
         {Case{"no filter", false, false, 4}, Case{"undated only", true, false, 1},
          Case{"undated or before the day", true, true, 2}, Case{"later without avoid does nothing", false, true, 4}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Shown(c.avoid, c.later, QDate(2024, 1, 1)), c.rows);
    }
}

TEST_F(VocabClueDb, UsedClueWithCommaAndQuoteIsDeletedAlone)
{
    Add({{"gato", "Dice \"miau\", a veces"}, {"gato", "Dice miau"}, {"gato", "Felino"}, {"perro", "Can"}});
    // The first line must be unquoted back to Dice "miau", a veces before it can match the stored
    // clue. "Dice miau" has the same word and nearly the same text but must survive, and the line
    // without a comma deletes nothing and raises no error.
    const int deleted = DeleteUsedClues(*db, {"gato,\"Dice \"\"miau\"\", a veces\"", "perro,Can", "sin coma"});
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Count("clue = 'Dice miau'"), 1);
    EXPECT_EQ(Count("clue = 'Felino'"), 1);
}

TEST_F(VocabClueDb, AnErrorWhileDeletingRollsEveryDeletionBack)
{
    Add({{"gato", "Felino"}, {"perro", "Can"}, {"oso", "Pardo"}});
    FailOn("delete", "oso");
    // The failing word comes last in the list, after two lines that can be deleted. All three rows
    // must still be there, and no transaction may stay open on the connection.
    EXPECT_THROW(DeleteUsedClues(*db, {"gato,Felino", "perro,Can", "oso,Pardo"}), std::exception);
    EXPECT_EQ(Count(), 3);
    EXPECT_FALSE(db->Con().InTransaction());
}

TEST_F(VocabClueDb, TypedCluesReplaceTheRowsUnderTheChosenKeys)
{
    Add({{"viejo", "Anterior"}});
    TClueDataList records;
    records.push_back(Rec("Café", "Bebida"));
    records.push_back(Rec("gato", "Felino"));
    // The old row goes, the two records come in, and the index mode changes with them. Under
    // eqCase the key of Café is CAFÉ: upper case with its accent kept.
    ReplaceClues(*db, eqCase, records);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(db->Indexing(), eqCase);
    EXPECT_EQ(db->Con().ScalarText(QStringLiteral("select EQUIV from tblClues where word = 'Café'")), "CAFÉ");
    // The mode is held twice, in the object and as a number in the settings table, and both must
    // agree after the change.
    EXPECT_EQ(db->Con().ScalarText(QStringLiteral("select value from settings where name = 'indexing'")),
              QString::number(int(eqCase)));
}

TEST_F(VocabClueDb, AFailedReplaceKeepsTheDatabaseAndItsMode)
{
    Add({{"viejo", "Anterior"}});
    // Makes the second record fail, so the removal of the old row and the first insertion have to
    // be undone too. The mode must also stay at eqAccents, since the surviving keys were made
    // under it.
    FailOn("insert", "gato");
    TClueDataList records;
    records.push_back(Rec("Café", "Bebida"));
    records.push_back(Rec("gato", "Felino"));
    EXPECT_THROW(ReplaceClues(*db, eqCase, records), std::exception);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(Count("word = 'viejo'"), 1);
    EXPECT_EQ(db->Indexing(), eqAccents);
    EXPECT_FALSE(db->Con().InTransaction());
}

} // namespace
