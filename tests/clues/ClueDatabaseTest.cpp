#include "ClueDbFixture.h"

#include "wordlists/WideStrListLen.h"

#include <QFileInfo>

#include <thread>

using namespace qlx;
using namespace qlx::test;

TEST_F(ClueDbTest, NewFileHoldsTheSchemaAndItsMode)
{
    TSqliteDb& c = db->Con();
    TSqliteStmt st
        = c.Prepare(QStringLiteral("select name, sql from sqlite_master where sql is not null order by name"));
    QMap<QString, QString> sql;
    while (st.Step())
        sql[st.Text(0)] = st.Text(1);
    EXPECT_EQ(sql.value("tblClues"), kCreateCluesTableSQL);
    EXPECT_EQ(sql.value("clues_index"), kCreateCluesIndexSQL);
    EXPECT_EQ(sql.value("settings"), QStringLiteral("CREATE TABLE settings (name TEXT PRIMARY KEY, value TEXT)"));
    EXPECT_EQ(c.ScalarText(QStringLiteral("select value from settings where name='indexing'")), "0");
    auto other = Make(QStringLiteral("none"), eqNone);
    EXPECT_EQ(other->Con().ScalarText(QStringLiteral("select value from settings where name='indexing'")), "2");
}

TEST_F(ClueDbTest, MissingFileIsAnErrorNotANewDatabase)
{
    const QString f = File(QStringLiteral("gone"));
    TClueDatabase d(f, false);
    EXPECT_THROW(d.ClueCount(), ESqliteError);
    EXPECT_FALSE(QFileInfo::exists(f));
    // A database whose file disappears is not re-created on reconnecting.
    db->Disconnect();
    QFile::remove(File(QStringLiteral("main")));
    EXPECT_THROW(db->ClueCount(), ESqliteError);
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("main"))));
}

TEST_F(ClueDbTest, KeysUnderTheThreeModes)
{
    struct Case {
        const char* word;
        bool patterns;
        const char* accents;
        const char* caseOnly;
        const char* none;
    } cases[] = {
        {"Éclair", false, "ECLAIR", "ÉCLAIR", "Éclair"},
        {"eclair", false, "ECLAIR", "ECLAIR", "eclair"},
        {"--", false, "", "", ""},
        {"ice-cream cone", false, "ICECREAMCONE", "ICECREAMCONE", "icecreamcone"},
        {"c?t*", true, "C?T*", "C?T*", "c?t*"},
        {"c?t*", false, "CT", "CT", "ct"},
    };
    auto accents = Make(QStringLiteral("a"), eqAccents);
    auto caseOnly = Make(QStringLiteral("c"), eqCase);
    auto none = Make(QStringLiteral("n"), eqNone);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const QString w = QString::fromUtf8(c.word);
        EXPECT_EQ(accents->IndexKeyStr(w, c.patterns), QString::fromUtf8(c.accents));
        EXPECT_EQ(caseOnly->IndexKeyStr(w, c.patterns), QString::fromUtf8(c.caseOnly));
        EXPECT_EQ(none->IndexKeyStr(w, c.patterns), QString::fromUtf8(c.none));
        if (!c.patterns) {
            EXPECT_EQ(IndexKeyStrDefault(w), QString::fromUtf8(c.accents));
        }
    }
}

TEST_F(ClueDbTest, SetMappingRekeysAndWritesTheSetting)
{
    Add({{"Éclair", "Pastry"}, {"ice cream", "Cold"}});
    db->SetMapping(eqNone, true, false);
    TSqliteDb& c = db->Con();
    EXPECT_EQ(c.ScalarText(QStringLiteral("select EQUIV from tblClues where word='Éclair'")), "Éclair");
    EXPECT_EQ(c.ScalarText(QStringLiteral("select EQUIV from tblClues where word='ice cream'")), "icecream");
    EXPECT_EQ(c.ScalarText(QStringLiteral("select value from settings where name='indexing'")), "2");
    // A second database object on the file reads the mode on connecting.
    TClueDatabase again(File(QStringLiteral("main")), false);
    EXPECT_EQ(again.ClueCount(), 2);
    EXPECT_EQ(again.Indexing(), eqNone);

    // The mode in force writes nothing, even when asked to.
    c.Exec(QStringLiteral("delete from settings"));
    db->SetMapping(eqNone, true, true);
    EXPECT_TRUE(c.ScalarText(QStringLiteral("select value from settings where name='indexing'")).isNull());
    db->SetMapping(eqCase, false, true);
    EXPECT_EQ(c.ScalarText(QStringLiteral("select value from settings where name='indexing'")), "1");
}

TEST_F(ClueDbTest, FileWithoutSettingsKeepsItsMode)
{
    const QString f = dir + QStringLiteral("/old.cluedatabase");
    {
        TSqliteDb c(f, TSqliteDb::Open::CreateIfMissing);
        c.Exec(kCreateCluesTableSQL);
        c.Exec(kCreateCluesIndexSQL);
    }
    TClueDatabase d(f, true, eqCase);
    EXPECT_EQ(d.ClueCount(), 0);
    EXPECT_EQ(d.Indexing(), eqCase);
    EXPECT_EQ(d.IndexKeyStr(QStringLiteral("é")), "É");
}

TEST_F(ClueDbTest, DatesAreStoredAsText)
{
    TClueDataList l;
    l.push_back(Rec("sun", "Our star", QDate(2024, 5, 31)));
    db->MergeClues(l, cmaUpdateDate, false);
    EXPECT_EQ(db->Con().ScalarText(QStringLiteral("select typeof(Date) || ' ' || Date from tblClues")),
              "text 2024-05-31");
    db->ChangeClueDates({db->Con().ScalarInt(QStringLiteral("select id from tblClues"))}, QDate(2025, 1, 2));
    EXPECT_EQ(db->Con().ScalarText(QStringLiteral("select typeof(Date) || ' ' || Date from tblClues")),
              "text 2025-01-02");
}

TEST_F(ClueDbTest, GetCluesOrder)
{
    Add({{"nice", "Pleasant", QDate(2020, 1, 1)}, {"Nice", "French city", QDate(2021, 1, 1)}, {"NICE", "Agreeable"}});
    struct Case {
        TClueListOrder order;
        bool prefer;
        std::vector<const char*> clues;
    } cases[] = {
        {{false, false}, false, {"French city", "Agreeable", "Pleasant"}},
        {{false, false}, true, {"French city"}},
        {{true, false}, false, {"French city", "Pleasant", "Agreeable"}},
        {{false, true}, true, {"Agreeable", "Pleasant", "French city"}},
        {{true, true}, false, {"French city", "Pleasant", "Agreeable"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.order.MostRecentFirst << c.order.PunctInsensitive << c.prefer);
        SetClueListOrder(c.order);
        TClueDataList l;
        ASSERT_EQ(db->GetClues(QStringLiteral("Nice"), l, c.prefer), int(c.clues.size()));
        for (size_t i = 0; i < l.size(); ++i)
            EXPECT_EQ(l[i]->Clue, c.clues[i]);
    }
    SetClueListOrder({});
    TClueDataList l;
    db->GetClues(QStringLiteral("Nice"), l, false);
    EXPECT_GT(l[0]->ID, 0);
    EXPECT_EQ(l[0]->Date, QDate(2021, 1, 1));
    EXPECT_EQ(l[1]->Citation, "");
    EXPECT_EQ(db->GetClues(QStringLiteral("x'; drop table tblClues;--"), l, false), 0);
    EXPECT_EQ(db->ClueCount(), 3);
}

TEST_F(ClueDbTest, GetWStrListKeySets)
{
    // CAT: undated and old; DOG: recent only; EMU: undated only; FOX: old and recent.
    Add({{"cat", "Pet"},
         {"Cat", "Feline", QDate(2020, 1, 1)},
         {"dog", "Hound", QDate(2024, 6, 1)},
         {"emu", "Bird"},
         {"fox", "Sly one", QDate(2019, 1, 1)},
         {"Fox", "Vixen's mate", QDate(2024, 7, 1)},
         {"owl", "A long clue for the night bird"},
         {"aardvark", "Too long"}});
    const QDateTime cut(QDate(2024, 1, 1), QTime(0, 0));
    struct Case {
        const char* name;
        std::optional<TClueDateUsageOptions> options;
        int maxClue;
        const char* keys;
    } cases[] = {
        {"none", std::nullopt, 0, "CAT DOG EMU FOX OWL"},
        {"avoid from date", TClueDateUsageOptions{false, {}, true, cut, false, false}, 0, "CAT EMU FOX OWL"},
        {"avoid any date", TClueDateUsageOptions{false, {}, true, {}, false, false}, 0, "CAT EMU OWL"},
        {"exclude from date", TClueDateUsageOptions{false, {}, true, cut, true, false}, 0, "DOG FOX"},
        {"exclude any date", TClueDateUsageOptions{false, {}, true, {}, true, false}, 0, "CAT DOG FOX"},
        {"avoid any clue", TClueDateUsageOptions{false, {}, true, cut, false, true}, 0, "CAT EMU OWL"},
        {"avoid any clue needs AvoidUsed", TClueDateUsageOptions{false, {}, false, cut, false, true}, 0,
         "CAT DOG EMU FOX OWL"},
        {"avoid any clue with exclude", TClueDateUsageOptions{false, {}, true, cut, true, true}, 0, "DOG FOX"},
        {"short clues", std::nullopt, 10, "CAT DOG EMU FOX"},
    };
    for (bool noForms : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " noForms=" << noForms);
            auto l = db->GetWStrList(3, c.maxClue, noForms, c.options ? &*c.options : nullptr);
            QStringList keys;
            for (int i = 0; i < l->Count(); ++i) {
                keys << l->Key(i);
                EXPECT_EQ(l->Item(i).Score, 50);
            }
            EXPECT_EQ(keys.join(u' '), c.keys);
            if (!noForms && !c.options && c.maxClue == 0) {
                EXPECT_EQ(l->Form(0), "Cat"); // the alphabetically first written form
            }
        }
    }
    // A key with one clue after the date and one undated is left out by avoid-any.
    Add({{"gnu", "Antelope"}, {"gnu", "Wildebeest", QDate(2024, 2, 2)}});
    TClueDateUsageOptions any{false, {}, true, cut, false, true};
    auto l = db->GetWStrList(3, 0, true, &any);
    for (int i = 0; i < l->Count(); ++i)
        EXPECT_NE(l->Key(i), "GNU");
}

TEST_F(ClueDbTest, FillCandidatesComeFromTheDatabase)
{
    // The fill engines' candidate lists drawn from a database instead of
    // word lists: its answers of the slot length, less black-listed words
    // and answers whose clues were used lately.
    Add({{"cat", "Pet"},
         {"dog", "Hound", QDate(2024, 6, 1)},
         {"emu", "Bird"},
         {"Gnu", "Antelope"},
         {"horse", "Steed"}});
    const QStringList black{QStringLiteral("emu")};
    const TClueDateUsageOptions avoidRecent{false, {}, true, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), false, false};
    struct Case {
        const char* name;
        const QStringList* black;
        const TClueDateUsageOptions* options;
        const char* keys;
    } cases[] = {
        {"all answers", nullptr, nullptr, "CAT DOG EMU GNU"},
        {"black list", &black, nullptr, "CAT DOG GNU"},
        {"recently used avoided", nullptr, &avoidRecent, "CAT EMU GNU"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = TWideAutoWordList::CreateFromFillOptions(3, nullptr, db.get(), 0, false, false, c.options, c.black,
                                                          nullptr, 0, nullptr);
        ASSERT_TRUE(w && w->SList);
        QStringList keys;
        for (int i = 0; i < w->SList->Count(); ++i)
            keys << w->SList->Key(i);
        EXPECT_EQ(keys.join(u' '), c.keys);
    }
}

TEST_F(ClueDbTest, CountEmptyWordsAndDates)
{
    Add({{"cat", "Pet"}, {"cat", "Feline"}, {"dog", "Hound"}});
    EXPECT_EQ(db->ClueCount(), 3);
    QStringList words = db->GetWordStrings();
    words.sort();
    EXPECT_EQ(words, (QStringList{"cat", "dog"}));
    db->ChangeClueDates({}, QDate(2024, 1, 1));
    EXPECT_EQ(Count("Date is not null"), 0);
    db->ChangeClueDates({1, 3}, QDate(2024, 1, 1));
    EXPECT_EQ(Count("Date = '2024-01-01'"), 2);
    db->Empty();
    EXPECT_EQ(db->ClueCount(), 0);
}

TEST_F(ClueDbTest, InsertStatementQuotesCheckedNames)
{
    EXPECT_EQ(db->InsertStatement({"equiv", "Word", "Clue", "Date", "Citation"}, "tblClues"),
              "INSERT INTO \"tblClues\" (\"EQUIV\",\"Word\",\"Clue\",\"Date\",\"Citation\") values (?,?,?,?,?)");
    EXPECT_THROW(db->InsertStatement({"Word", "nope"}, "tblClues"), ESqliteError);
    db->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD \"a]b \"\"c\" TEXT"));
    EXPECT_EQ(db->CustomFieldNames(), QStringList{"a]b \"c"});
}

TEST_F(ClueDbTest, EachThreadHasItsOwnConnection)
{
    Add({{"cat", "Pet"}});
    TSqliteDb* mine = &db->Con();
    TSqliteDb* theirs = nullptr;
    int count = 0;
    std::thread t([&] {
        theirs = &db->Con();
        count = db->ClueCount();
    });
    t.join();
    EXPECT_NE(mine, theirs);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(&db->Con(), mine);
}

TEST_F(ClueDbTest, GridRowsAndDatesThroughTheGridInterface)
{
    Add({{"sun", "<i>Our</i> star", QDate(2024, 5, 31), "NASA"}, {"Sun", "Daily light"}});
    IGridClueDatabase& g = *db;
    std::vector<TGridClueRow> rows;
    ASSERT_EQ(g.GetClues(QStringLiteral("sun"), rows, true), 1);
    EXPECT_EQ(rows[0].Clue, "Our star");
    EXPECT_EQ(rows[0].Date.date(), QDate(2024, 5, 31));
    EXPECT_EQ(rows[0].CSVText, "sun,<i>Our</i> star,2024-05-31,NASA");
    g.ChangeClueDates({rows[0].ID, QStringLiteral("not a number")}, QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    EXPECT_EQ(Count("Date='2025-03-04'"), 1);
    EXPECT_EQ(g.GetFName(), File(QStringLiteral("main")));
}
