/*
 * Checks that clues can be read from delimited text files into a database file, previewed before
 * that, and written out again. Tests write a small file into the fixture's directory, import it
 * into a database beside it and read the rows back over a connection of their own. Export takes
 * the open fixture database, import a file name, and the round trips chain the two and compare
 * both databases. Tests that depend on ANSI bytes set the system code page first. One test runs
 * two imports on threads against the same target, paced by counters their progress windows share.
 */
#include "clues/ClueTextFiles.h"
#include "platform/Locale.h"

#include "ClueDbFixture.h"
#include "base/Exceptions.h"

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <mutex>
#include <thread>
#include <QLocale>

using namespace qlx;
using namespace qlx::test;

namespace {

// With stop set, the first question about aborting is answered with yes, so the import ends at its
// first check. The number of calls shows whether progress was reported at all.
class TStopAt : public IClueFileProgress {
public:
    void Progress(qint64, qint64) override { ++calls; }
    bool Aborted() override { return stop; }
    int calls = 0;
    bool stop = false;
};

class ClueFilesTest : public ClueDbTest {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString f = dir + u'/' + name;
        // The file is a local object, so its destructor closes it on return and the bytes are on
        // disk before the caller uses the name.
        QFile file(f);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return f;
    }
    // Rows of an imported database, as "word|clue|date|citation".
    static QStringList Rows(const QString& dbFile, const QString& extra = QString())
    {
        TSqliteDb con(dbFile, TSqliteDb::Open::Existing);
        QStringList out;
        // Concatenating NULL gives NULL in SQLite and would blank the whole line, so nullable
        // columns are replaced by the word NULL. The extra text goes into the statement as SQL and
        // has to guard its own columns in the same way.
        TSqliteStmt st = con.Prepare(QStringLiteral("select EQUIV || '|' || Word || '|' || Clue || '|' || "
                                                    "ifnull(Date,'NULL') || '|' || ifnull(Citation,'NULL')%1 "
                                                    "from tblClues order by id")
                                         .arg(extra));
        while (st.Step())
            out << st.Text(0);
        return out;
    }
};

} // namespace

TEST_F(ClueFilesTest, HeaderLineIsSkippedOnlyWhenAsked)
{
    const QString txt = Write("h.csv", "Word,Clue\ncat,Pet\n");
    for (bool headers : {true, false}) {
        SCOPED_TRACE(headers);
        // Each pass imports into a database of its own, so the second result cannot mix with the
        // first.
        const QString out = File(headers ? "with" : "without");
        TClueImportOptions o;
        o.HasHeaders = headers;
        ImportClueTextFile(txt, out, nullptr, o, nullptr);
        // Without the option the heading counts as a clue like any other and gets the key WORD.
        EXPECT_EQ(Rows(out),
                  headers ? QStringList{"CAT|cat|Pet|NULL|NULL"}
                          : (QStringList{"WORD|Word|Clue|NULL|NULL", "CAT|cat|Pet|NULL|NULL"}));
    }
}

TEST_F(ClueFilesTest, BadLinesAreListedUpToAHundred)
{
    QByteArray bytes = "cat,Pet\n";
    for (int i = 0; i < 120; ++i)
        bytes += "odd,\"quote\n";
    bytes += "dog,\"Hound, loyal\"\n,no word\nelk,\n--,only punctuation\n";
    bytes += QByteArray("long,") + QByteArray(60, 'x') + "\n";
    // Puts a word of 60 letters before the clue of 60. That line is not among the imported rows
    // either.
    bytes.replace("long,", QByteArray(60, 'a') + ",");
    const QString txt = Write("bad.csv", bytes);
    QStringList bad;
    ImportClueTextFile(txt, File("bad"), nullptr, TClueImportOptions{}, &bad);
    ASSERT_EQ(bad.size(), 100);
    EXPECT_EQ(bad.first(), QStringLiteral("Línea 2: odd,\"quote"));
    EXPECT_EQ(bad.last(), QStringLiteral("Línea 101: odd,\"quote"));
    EXPECT_EQ(Rows(File("bad")), (QStringList{"CAT|cat|Pet|NULL|NULL", "DOG|dog|Hound, loyal|NULL|NULL"}));
}

TEST_F(ClueFilesTest, DatesInIsoAndShortFormAndCustomColumns)
{
    // Written with the same default locale the import is expected to read, so the test does not
    // depend on the machine's settings. Where that form has a two-digit year, it must still come
    // back as 2021.
    const QString shortDate = QLocale().toString(QDate(2021, 3, 9), QLocale::ShortFormat);
    const QString txt = Write("d.txt",
                              QStringLiteral("cat\tPet\t2023-07-04\tBook\tA\n"
                                             "dog\tHound\t%1\t\tB\n"
                                             "elk\tDeer\tyesterday\tX\n"
                                             "owl\tBird\t2023-xx-04\tY\n")
                                  .arg(shortDate)
                                  .toUtf8());
    TClueImportOptions o;
    o.Delimiter = u'\t';
    o.CodePage = 65001;
    // The first four captions stand for the built-in columns; "Source" is none of them and becomes
    // a column of the new database.
    o.Columns = QStringList{"Palabra", "Pista", "Fecha", "Cita", "Source"};
    QStringList bad;
    ImportClueTextFile(txt, File("dates"), nullptr, o, &bad);
    // "yesterday" only loses its date and the row stays, whereas 2023-xx-04 rejects its whole
    // line. Empty or absent trailing fields become NULL, as in the citation of "dog" and the
    // source of "elk".
    EXPECT_EQ(
        Rows(File("dates"), QStringLiteral(" || '|' || ifnull(Source,'NULL')")),
        (QStringList{"CAT|cat|Pet|2023-07-04|Book|A", "DOG|dog|Hound|2021-03-09|NULL|B", "ELK|elk|Deer|NULL|X|NULL"}));
    EXPECT_EQ(bad, QStringList{"Línea 4: owl\tBird\t2023-xx-04\tY"});
}

TEST_F(ClueFilesTest, PreviewGuessesTabsFirst)
{
    // The first line is skipped as a heading; the empty line, the blank one and "solo", which has
    // a single field, give no row. That leaves "cat" and "dog", and the comma and semicolon in
    // their clues do not outweigh the tab.
    const QString txt = Write("p.txt", "Palabra\tPista\ncat\tPet, small\n\n   \nsolo\ndog\tHound; barker\n");
    QChar delimiter;
    auto rows = PreviewClueTextFile(txt, 65001, delimiter, true, true);
    EXPECT_EQ(delimiter, QChar(u'\t'));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (QStringList{"cat", "Pet, small"}));
    const QString semi = Write("s.txt", "cat;Pet, small\n");
    // Starts from a comma to show that the guess overrides the value passed in. Either character
    // would split this line into two fields, and the semicolon wins.
    delimiter = u',';
    rows = PreviewClueTextFile(semi, 65001, delimiter, false, true);
    EXPECT_EQ(delimiter, QChar(u';'));
}

TEST_F(ClueFilesTest, SplittingFollowsTheQuotes)
{
    // A doubled quote inside quotes stands for one, and a delimiter at the end of the line yields
    // a last empty field. Text right after a closing quote joins the same field, so "x"y reads as
    // xy.
    EXPECT_EQ(SplitClueLine(QStringLiteral("a,\"b,c\",\"d \"\"e\"\"\","), u','),
              (QStringList{"a", "b,c", "d \"e\"", ""}));
    EXPECT_EQ(SplitClueLine(QStringLiteral("\"x\"y,z"), u','), (QStringList{"xy", "z"}));
    // A blank or a tab forces quotes even when the delimiter is a comma, but a semicolon does not.
    // So a comma file can contain bare semicolons, which the delimiter guess has to cope with.
    EXPECT_EQ(QuoteClueField(QStringLiteral("a b"), u','), QStringLiteral("\"a b\""));
    EXPECT_EQ(QuoteClueField(QStringLiteral("a\tb"), u','), QStringLiteral("\"a\tb\""));
    EXPECT_EQ(QuoteClueField(QStringLiteral("a;b"), u','), QStringLiteral("a;b"));
}

TEST_F(ClueFilesTest, ExportWritesGoldenBytesPerEncoding)
{
    // Fixes the ANSI code page so that "é" is the single byte E9 on any machine.
    SetSystemAnsiCodePage(1252);
    Add({{"ice cream", "Cold \"treat\"", QDate(2023, 7, 4), "Src"}, {"café", "Bar", {}, ""}});
    const QStringList cols{"Word", "Clue", "Date", "Citation"};
    const QString wide = QStringLiteral("\"ice cream\",\"Cold \"\"treat\"\"\",2023-07-04,Src\r\ncafé,Bar,,\r\n");
    // Copies the code units in the machine's own byte order, which agrees with the FF FE mark on a
    // little-endian machine.
    const auto Utf16 = [](const QString& s) {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    // The extension picks the delimiter whatever its case: "clues.TXT" gets tabs, the .csv files
    // commas. UTF-8 and UTF-16 files begin with a byte order mark, ANSI files have none, and lines
    // end in CR LF throughout.
    struct Case {
        const char* file;
        TClueExportEncoding enc;
        QByteArray bytes;
    } cases[] = {
        {"clues.csv", TClueExportEncoding::Utf8,
         QByteArray("\xEF\xBB\xBF\"ice cream\",\"Cold \"\"treat\"\"\",2023-07-04,Src\r\ncaf\xC3\xA9,Bar,,\r\n")},
        {"clues.TXT", TClueExportEncoding::Utf8,
         QByteArray("\xEF\xBB\xBF\"ice cream\"\t\"Cold \"\"treat\"\"\"\t2023-07-04\tSrc\r\ncaf\xC3\xA9\tBar\t\t\r\n")},
        {"ansi.csv", TClueExportEncoding::Ansi,
         QByteArray("\"ice cream\",\"Cold \"\"treat\"\"\",2023-07-04,Src\r\ncaf\xE9,Bar,,\r\n")},
        {"wide.csv", TClueExportEncoding::Utf16, QByteArray("\xFF\xFE") + Utf16(wide)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString out = dir + u'/' + QString::fromLatin1(c.file);
        ExportClueTextFile(*db, out, cols, c.enc, nullptr);
        EXPECT_EQ(Bytes(out), c.bytes);
    }
    // A single column whose value is empty is written as two quotes.
    db->Con().Exec(QStringLiteral("update tblClues set Citation = ''"));
    ExportClueTextFile(*db, dir + QStringLiteral("/cites.csv"), {"Citation"}, TClueExportEncoding::Ansi, nullptr);
    // One pair of quotes for each of the two clues. A bare line break would look like a blank
    // line, and those are not read as rows.
    EXPECT_EQ(Bytes(dir + QStringLiteral("/cites.csv")), QByteArray("\"\"\r\n\"\"\r\n"));
}

TEST_F(ClueFilesTest, ExportThenImportKeepsEveryColumn)
{
    db->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD \"Fuente\" TEXT"));
    Add({{"ice cream", "Cold, \"sweet\"", QDate(2023, 7, 4), "Src"}, {"café", "Bar", {}, ""}});
    // Gives each row a different value, F followed by its id, so that values landing in the wrong
    // row would show.
    db->Con().Exec(QStringLiteral("update tblClues set Fuente = 'F' || id"));
    const QString out = dir + QStringLiteral("/round.txt");
    ExportClueTextFile(*db, out, {"Word", "Clue", "Date", "Citation", "Fuente"}, TClueExportEncoding::Utf16, nullptr);
    TClueImportOptions o;
    o.Delimiter = u'\t';
    // The import matches columns by position in the file, so the captions follow the order of the
    // export call above.
    o.Columns = QStringList{"Palabra", "Pista", "Fecha", "Cita", "Fuente"};
    QStringList bad;
    ImportClueTextFile(out, File("round"), nullptr, o, &bad);
    EXPECT_TRUE(bad.isEmpty());
    const QString extra = QStringLiteral(" || '|' || ifnull(Fuente,'NULL')");
    // The expected rows come from the source database itself, so what the fixture stored for the
    // empty date and citation has to survive the trip as well.
    EXPECT_EQ(Rows(File("round"), extra), Rows(File("main"), extra));
}

TEST_F(ClueFilesTest, AStoppedOrFailedImportLeavesTheOldFile)
{
    Add({{"cat", "Pet"}});
    // Closes the fixture's connection, so that nothing of the test holds the file while its bytes
    // are compared and an import replaces it.
    db.reset();
    const QByteArray before = Bytes(File("main"));
    const QString txt = Write("new.csv", "dog,Hound\nelk,Deer\n");
    TStopAt stop;
    stop.stop = true;
    // The abort comes out as EAbort, a missing source file as SimpleMessageException. In both
    // cases the target must be the same byte for byte.
    EXPECT_THROW(ImportClueTextFile(txt, File("main"), &stop, TClueImportOptions{}, nullptr), EAbort);
    EXPECT_EQ(Bytes(File("main")), before);
    EXPECT_THROW(
        ImportClueTextFile(dir + QStringLiteral("/missing.csv"), File("main"), nullptr, TClueImportOptions{}, nullptr),
        SimpleMessageException);
    EXPECT_EQ(Bytes(File("main")), before);
    // A failed run must not leave its work file behind; such files have "import-" in their names.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).filter(QStringLiteral("import-")), QStringList());
    // A finished import replaces it.
    stop.stop = false;
    ImportClueTextFile(txt, File("main"), &stop, TClueImportOptions{}, nullptr);
    EXPECT_GE(stop.calls, 1);
    // The result is "dog" and "elk" only: an import replaces the database and does not add to the
    // "cat" that was in it.
    EXPECT_EQ(Rows(File("main")).size(), 2);
}

TEST_F(ClueFilesTest, TheSystemsCodePageReadsUtf8FilesAsUtf8)
{
    // UTF-8 without a mark, as Linux editors write it; a cp1252 file stays
    // cp1252. The preview reads only the first 256 KiB of a file, which here
    // end inside an "ñ".
    const QString utf8 = Write("u.txt", "ab\nñandú\tAve corredora\n");
    // The literal is split after \xf1 because a hex escape takes in all hex digits that follow,
    // and the "a" of "and" is one.
    const QString ansi = Write("a.txt",
                               QByteArray("ab\n\xf1"
                                          "and\xfa\tAve corredora\n"));
    // The heading line is 3 bytes long, and 3 + 21845 * 12 = 262143, the last byte of the first
    // 262144. Changing either text moves the cut away from the middle of the "ñ".
    std::string big = "ab\n";
    while (big.size() < 300000)
        big += "ñandú\tAve\n"; // 12 bytes: an "ñ" starts at byte 262143
    const QString cut = Write("c.txt", QByteArray::fromStdString(big));
    for (const QString& file : {utf8, ansi, cut}) {
        QChar delimiter = u'\t';
        // Code page 0 stands for the system's own. The first line is skipped as a heading, and
        // guessing is off, so the tab set above is used.
        const auto rows = PreviewClueTextFile(file, 0, delimiter, true, false);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].value(0), QStringLiteral("ñandú")) << file.toStdString();
    }
}

TEST_F(ClueFilesTest, EveryExportFormReadsBackClueByClue)
{
    SetSystemAnsiCodePage(1252);
    // Line breaks in both forms, quotes, every separator and spaces inside clues.
    Add({{"ice cream", "Cold \"treat\",\nserved; in\ta cone", QDate(2023, 7, 4), "Src, 2"},
         {"café", "First line\r\nsecond line", {}, "Bar"},
         {"ñandú", "Ave \"corredora\"", QDate(2020, 1, 31), ""},
         {"dog", "Hound", {}, ""},
         {"elk", "\"Quoted\" start\n\"quoted\" line", {}, ""}});
    // Pairs each written encoding with the code page used to read it back. In the last case page 0
    // has to resolve to the 1252 set above.
    struct Case {
        const char* file;
        QChar delimiter;
        TClueExportEncoding enc;
        int codePage;
    } cases[] = {
        {"u8.csv", u',', TClueExportEncoding::Utf8, 65001},  {"u8.txt", u'\t', TClueExportEncoding::Utf8, 65001},
        {"u16.csv", u',', TClueExportEncoding::Utf16, 1200}, {"u16.txt", u'\t', TClueExportEncoding::Utf16, 1200},
        {"ansi.csv", u',', TClueExportEncoding::Ansi, 1252}, {"ansi.txt", u'\t', TClueExportEncoding::Ansi, 1252},
        {"sys.csv", u',', TClueExportEncoding::Ansi, 0},
    };
    const QStringList cols{"Word", "Clue", "Date", "Citation"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString out = dir + u'/' + QString::fromLatin1(c.file);
        // The result counts characters the encoding could not hold; all of these clues fit into
        // cp1252, so it is 0 for each form.
        EXPECT_EQ(ExportClueTextFile(*db, out, cols, c.enc, nullptr), 0);
        TClueImportOptions o;
        o.Delimiter = c.delimiter;
        o.CodePage = c.codePage;
        QStringList bad;
        // The name keeps the extension, as in u8-csv and u8-txt, so that no two cases import into
        // the same database.
        const QString back = File(QString::fromLatin1(c.file).replace(u'.', u'-'));
        ImportClueTextFile(out, back, nullptr, o, &bad);
        EXPECT_EQ(bad, QStringList());
        EXPECT_EQ(Rows(back), Rows(File("main")));
        // The import dialog's preview shows the same records.
        QChar guessed;
        const auto preview = PreviewClueTextFile(out, c.codePage, guessed, false, true);
        EXPECT_EQ(guessed, c.delimiter);
        // Five records, although the file has more lines than that: a line break inside quotes
        // belongs to the clue, and CR LF stays as it was written.
        ASSERT_EQ(preview.size(), 5u);
        EXPECT_EQ(preview[1][1], QStringLiteral("First line\r\nsecond line"));
    }
}

// Every form the export writes, read back by the import with the delimiter
// and code page its dialog preselects: clue for clue, and each row the
// import cannot take (a word or clue of blanks only) listed.
TEST_F(ClueFilesTest, EveryExportFormReadsBackWithTheDelimiterTheDialogPreselects)
{
    SetSystemAnsiCodePage(1252);
    struct ClueSet {
        const char* name;
        std::vector<qlx::test::TClueRow> rows;
        int blank; // rows of blanks only in their word or clue
    } sets[] = {
        {"a first clue with a semicolon",
         {{"rey", "Astro;rey", QDate(2024, 2, 29), "Libro;1"},
          {"sol", "Astro rey", {}, ""},
          {"luna", "Satélite, natural", QDate(2020, 1, 31), "Atlas"},
          {"ñandú", "Ave \"corredora\"", {}, ""},
          {"árbol", "Planta;leñosa;alta", {}, "Flora, 3"},
          {"vacía", "   ", {}, ""},
          {"canción", "Pieza\tmusical", {}, ""},
          {"año", "Doce meses", QDate(1999, 12, 31), ""},
          {"  ", "Sin palabra", {}, ""},
          {"mar", "Agua salada\nextensa", {}, ""},
          {"río", "Corriente;de agua", {}, ""},
          {"pingüino", "Ave; no vuela", {}, ""},
          {"perro", "Can", {}, ""}},
         2},
        {"every clue with a semicolon and a comma",
         {{"casa", "Hogar; morada, techo", {}, ""},
          {"gato", "Felino; doméstico, pequeño", {}, ""},
          {"Nueva York", "Ciudad; grande, famosa", QDate(2001, 9, 11), "Guía; 2"}},
         0},
    };
    const QStringList columnSets[] = {{"Word", "Clue", "Date", "Citation"}, {"Word", "Clue"}};
    const TClueExportEncoding encodings[]
        = {TClueExportEncoding::Utf8, TClueExportEncoding::Utf16, TClueExportEncoding::Ansi};
    // Counts the forms tried and also numbers the files, so each form has its own export and its
    // own database.
    int rows = 0;
    for (const ClueSet& set : sets) {
        // Empties the table so that the second set is not exported along with the first.
        db->Con().Exec(QStringLiteral("delete from tblClues"));
        Add(set.rows);
        for (const QStringList& columns : columnSets) {
            // What the database holds that the export writes, trimmed as
            // the import trims it, less the rows of blanks.
            QStringList expected;
            TSqliteStmt st = db->Con().Prepare(
                QStringLiteral("select EQUIV, Word, Clue, ifnull(Date,'NULL'), ifnull(Citation,'NULL') from tblClues "
                               "where trim(Word) <> '' and trim(Clue) <> '' order by id"));
            while (st.Step()) {
                // Has to give the same layout as Rows(): key, word, clue, date and citation joined
                // by bars.
                QStringList f{st.Text(0), st.Text(1), st.Text(2).trimmed(), st.Text(3), st.Text(4)};
                // A file with just Word and Clue carries no date or citation, so the import leaves
                // both NULL even where the source has them.
                if (columns.size() == 2)
                    f[3] = f[4] = QStringLiteral("NULL");
                expected << f.join(u'|');
            }
            for (const TClueExportEncoding enc : encodings) {
                for (const char* ext : {"csv", "txt"}) {
                    const std::string trace = std::string(set.name) + " / " + std::to_string(columns.size())
                        + " columns / encoding " + std::to_string(int(enc)) + " / " + ext;
                    SCOPED_TRACE(trace);
                    const QString out = dir + QStringLiteral("/form%1.%2").arg(rows).arg(QLatin1String(ext));
                    EXPECT_EQ(ExportClueTextFile(*db, out, columns, enc, nullptr), 0);
                    // The code page stays at its default for all three encodings, so the import
                    // has to recognise each from the file's own bytes.
                    TClueImportOptions o;
                    QChar preselected = o.Delimiter;
                    PreviewClueTextFile(out, o.CodePage, preselected, o.HasHeaders, true);
                    EXPECT_EQ(preselected, QLatin1String(ext) == QLatin1String("txt") ? QChar(u'\t') : QChar(u','));
                    o.Delimiter = preselected;
                    QStringList bad;
                    const QString back = File(QStringLiteral("back%1").arg(rows));
                    ImportClueTextFile(out, back, nullptr, o, &bad);
                    EXPECT_EQ(Rows(back), expected);
                    // Only the rows of blanks may be listed: two in the first set, none in the
                    // second.
                    EXPECT_EQ(bad.size(), set.blank) << bad.join(u'\n').toStdString();
                    ++rows;
                }
            }
        }
    }
    // Two sets, two column choices, three encodings and two extensions make 24, which proves that
    // no loop was skipped.
    EXPECT_EQ(rows, 24);
}

TEST_F(ClueFilesTest, AnUnclosedQuoteDoesNotSwallowTheLinesAfterIt)
{
    const QString txt = Write("open.csv", "cat,\"Pet\ndog,Hound\nelk,\"Deer\nstill\" open,x\nowl,Bird\n");
    QStringList bad;
    ImportClueTextFile(txt, File("open"), nullptr, TClueImportOptions{}, &bad);
    EXPECT_EQ(bad, (QStringList{"Línea 1: cat,\"Pet", "Línea 3: elk,\"Deer", "Línea 4: still\" open,x"}));
    EXPECT_EQ(Rows(File("open")), (QStringList{"DOG|dog|Hound|NULL|NULL", "OWL|owl|Bird|NULL|NULL"}));
}

TEST_F(ClueFilesTest, AnAnsiExportCountsWhatItCannotWrite)
{
    SetSystemAnsiCodePage(1252);
    Add({{"omega", "Letra Ω griega", {}, ""}, {"pi", "π y Σ", {}, ""}});
    EXPECT_EQ(
        ExportClueTextFile(*db, dir + QStringLiteral("/g.csv"), {"Word", "Clue"}, TClueExportEncoding::Ansi, nullptr),
        3);
    EXPECT_EQ(
        ExportClueTextFile(*db, dir + QStringLiteral("/g8.csv"), {"Word", "Clue"}, TClueExportEncoding::Utf8, nullptr),
        0);
}

TEST_F(ClueFilesTest, Utf16WithoutAMarkIsRecognised)
{
    const QString text = QStringLiteral("cat,Pet\r\nñandú,Ave corredora\r\n");
    const QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString txt = Write("nomark.csv", bytes);
    // The result is the same whichever code page is chosen, so the UTF-16 form must be recognised
    // before that choice is applied.
    for (int cp : {0, 65001, 1252}) {
        SCOPED_TRACE(cp);
        TClueImportOptions o;
        o.CodePage = cp;
        const QString out = File(QStringLiteral("nomark%1").arg(cp));
        ImportClueTextFile(txt, out, nullptr, o, nullptr);
        EXPECT_EQ(Rows(out), (QStringList{"CAT|cat|Pet|NULL|NULL", "NANDU|ñandú|Ave corredora|NULL|NULL"}));
    }
}

// ---- two programs importing into one database at the same instant

namespace {

// 20000 clues "wordN,Clue <tag> N".
QByteArray ManyClues(const char* tag)
{
    QByteArray bytes;
    // Both files get the same words, so the tag in the clue is what later tells whose import
    // filled the database.
    for (int i = 0; i < 20000; ++i)
        bytes += "word" + QByteArray::number(i) + ",Clue " + tag + ' ' + QByteArray::number(i) + '\n';
    return bytes;
}

// One import's window as two running programs have it: the first to get
// going stays in its first step until the other one says it waits (or
// the other has ended, or a few seconds passed: then nobody waited).
struct TSharedImports {
    std::atomic<int> waitedFor{0}; // imports told they wait, with a holder
    // Raised as the last act of each thread. It releases an import that is still pausing when the
    // other one ended without waiting.
    std::atomic<int> ended{0};
    QString holder; // the first holder named, under lock
    // A QString cannot be written atomically, so the name is set under this lock. The test reads
    // it after joining both threads.
    std::mutex lock;
};

// Makes the two imports overlap for certain: the one that reports progress first is held there
// until the other has been told to wait. Each import has its own window, and both windows refer to
// the same TSharedImports, which must outlive the threads.
class TImportWindow : public IClueFileProgress {
public:
    TImportWindow(TSharedImports& shared, bool cancelWhenWaiting)
        : m_shared(shared)
        , m_cancel(cancelWhenWaiting)
    {
    }
    void Progress(qint64, qint64) override
    {
        // Pauses on the first report only. Without the flag, an import whose partner does not show
        // up would sit out the full patience again at each report.
        if (m_paused)
            return;
        m_paused = true;
        QElapsedTimer clock;
        clock.start();
        // The time limit keeps the test from hanging when nobody waits; the check that exactly one
        // import waited then fails instead.
        while (m_shared.waitedFor == 0 && m_shared.ended == 0 && clock.elapsed() < qlx::test::kPatienceMs)
            QThread::msleep(5);
    }
    // Cancels only after this import was told it waits. Both windows get the same cancel flag, so
    // the import that holds the database must not react to it.
    bool Aborted() override { return m_cancel && m_told; }
    void WaitingFor(const QString& holder) override
    {
        // A call without a holder's name does not count as waiting.
        if (holder.isEmpty())
            return;
        // The exchange returns the old value, so repeated calls count this import once. The name
        // is stored before the counter goes up, and the counter is what lets the other import go
        // on.
        if (!m_told.exchange(true)) {
            std::lock_guard g(m_shared.lock);
            m_shared.holder = holder;
            ++m_shared.waitedFor;
        }
    }
    bool Told() const { return m_told; }

private:
    TSharedImports& m_shared;
    bool m_cancel;
    bool m_paused = false;
    std::atomic<bool> m_told{false};
};

} // namespace

TEST_F(ClueFilesTest, TwoImportsIntoOneDatabaseTakeTurnsAndACancelledWaitChangesNothing)
{
    const QString csv[2] = {Write("a.csv", ManyClues("A")), Write("b.csv", ManyClues("B"))};
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "the waiting import is cancelled" : "both run");
        // Each pass has a target of its own, so the cancelled run cannot pass by finding the clues
        // of the earlier one.
        const QString target = File(cancel ? "cancelled" : "shared");
        TSharedImports shared;
        std::unique_ptr<TImportWindow> window[2];
        for (int k = 0; k < 2; ++k)
            window[k] = std::make_unique<TImportWindow>(shared, cancel);
        QString error[2];
        // Each thread writes only the entries at its own index, and they are read after the joins,
        // so these arrays need no lock.
        bool aborted[2] = {false, false};
        int order[2] = {0, 0};
        std::atomic<int> finished{0};
        std::thread imports[2];
        for (int k = 0; k < 2; ++k)
            imports[k] = std::thread([&, k] {
                // An exception that left the thread function would end the whole test program, so
                // it is stored for the checks after the joins.
                try {
                    ImportClueTextFile(csv[k], target, window[k].get(), TClueImportOptions{}, nullptr);
                } catch (const EAbort&) {
                    aborted[k] = true;
                } catch (const std::exception& e) {
                    error[k] = ExceptionText(e);
                }
                // Gives 1 to the import that ends first and 2 to the other.
                order[k] = ++finished;
                ++shared.ended;
            });
        for (std::thread& t : imports)
            t.join();
        EXPECT_EQ(error[0], QString());
        EXPECT_EQ(error[1], QString());
        // Exactly one waited, told for whom, and went second.
        ASSERT_EQ(shared.waitedFor, 1);
        EXPECT_TRUE(shared.holder.contains(QString::number(QCoreApplication::applicationPid())))
            << shared.holder.toStdString();
        // Which thread gets the database first is up to the scheduler, so the roles are worked out
        // afterwards from the window that was told to wait.
        const int second = window[0]->Told() ? 0 : 1;
        const int first = 1 - second;
        // Without a cancel the one that waited ends after the other.
        if (!cancel) {
            EXPECT_EQ(order[second], 2);
        }
        EXPECT_FALSE(aborted[first]);
        EXPECT_EQ(aborted[second], cancel) << "a cancel ends the waiting import silently";
        // All clues of the import that came last are in; a cancelled one
        // left the database as the other import made it.
        const int last = cancel ? first : second;
        const QStringList rows = Rows(target);
        // 20000 and not 40000, since the later import replaces the database the earlier one made.
        ASSERT_EQ(rows.size(), 20000);
        EXPECT_EQ(rows.first(), QStringLiteral("WORD0|word0|Clue %1 0|NULL|NULL").arg(last ? 'B' : 'A'));
        EXPECT_EQ(rows.last(), QStringLiteral("WORD19999|word19999|Clue %1 19999|NULL|NULL").arg(last ? 'B' : 'A'));
        std::printf("two imports%s: %lld clues in the database, imports ended %s\n",
                    cancel ? " (the waiting one cancelled)" : "", static_cast<long long>(rows.size()),
                    aborted[second] ? "first done, second cancelled" : "one after the other");
    }
    // Neither import left a file of its own beside the databases.
    QStringList left = QDir(dir).entryList(QDir::Files | QDir::Hidden);
    left.removeAll(QStringLiteral("main.cluedatabase"));
    EXPECT_EQ(left, (QStringList{"a.csv", "b.csv", "cancelled.cluedatabase", "shared.cluedatabase"}));
}

TEST_F(ClueFilesTest, InvisibleMarksNeverEnterTheDatabase)
{
    // A format character or noncharacter inside a word and inside its clue,
    // one line each; the BOM stands mid-line, where it is no preamble.
    const char32_t marks[] = {0x200B, 0xFEFF, 0x2060, 0xE0041, 0x202E, 0xFFFF};
    QString text;
    QStringList expected;
    int n = 0;
    for (const char32_t code : marks) {
        QString m;
        // Above 0xFFFF a character takes two UTF-16 units, so U+E0041 is built from its high and
        // low surrogate.
        if (code < 0x10000)
            m = QChar(char16_t(code));
        else
            m = QString(QChar(QChar::highSurrogate(code))) + QChar(QChar::lowSurrogate(code));
        ++n;
        text += QStringLiteral("ga%1to,Fe%1lino %2\n").arg(m).arg(n);
        expected << QStringLiteral("GATO|gato|Felino %1|NULL|NULL").arg(n);
    }
    // A line is 16 units: "ga", mark, "to", comma, "Fe", mark, "lino", a space, the digit and the
    // line break. The surrogate pair adds one more unit at each of its two places, so the total is
    // 98.
    ASSERT_EQ(text.size(), 6 * 16 + 2) << "each line with its mark twice, the tag letter as a surrogate pair";
    const QString out = File("marks");
    ImportClueTextFile(Write("marks.csv", text.toUtf8()), out, nullptr, TClueImportOptions{}, nullptr);
    // With the marks gone, each line gives the plain word "gato" under the key GATO, and clues
    // that differ only in their number.
    EXPECT_EQ(Rows(out), expected);
}

TEST_F(ClueFilesTest, JoinersAndSoftHyphensStayInTheirClues)
{
    // An emoji sequence, a Persian spelling with its non-joiner and a
    // break point: each is part of the clue's words and comes in whole.
    const QStringList clues = {QStringLiteral("Familia \U0001F468\u200D\U0001F469\u200D\U0001F467"),
                               QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"),
                               QStringLiteral("Super\u00ADcali\u00ADfrag\u00ADil\u00ADís\u00ADtico")};
    QString text;
    QStringList expected;
    for (const QString& c : clues) {
        text += QStringLiteral("gato,%1\n").arg(c);
        // The clue is expected back unchanged, joiners and soft hyphens included. Inside a word a
        // soft hyphen is removed instead, as the next test shows.
        expected << QStringLiteral("GATO|gato|%1|NULL|NULL").arg(c);
    }
    const QString out = File("joiners");
    ImportClueTextFile(Write("joiners.csv", text.toUtf8()), out, nullptr, TClueImportOptions{}, nullptr);
    EXPECT_EQ(Rows(out), expected);
}

TEST_F(ClueFilesTest, CleanedWordsAreCountedInTheReport)
{
    // The word field is cleaned as pasted text is: each word stored
    // otherwise than written is counted and named; a word as written, a
    // line not taken and a clue's own apostrophe and no-break space are not.
    const QString text = QStringLiteral("rock\u2019n\u2019roll,M\u00FAsica\n"
                                        "ice\u00A0cream,Helado\n"
                                        "ca\u00ADsa,Hogar\n"
                                        "gato,Felino d\u2019al\u00A0lado\n"
                                        "perro\u00A0x,\n");
    const QString out = File("cleaned");
    QStringList bad;
    TClueImportCleaned cleaned;
    ImportClueTextFile(Write("cleaned.csv", text.toUtf8()), out, nullptr, TClueImportOptions{}, &bad, &cleaned);
    // In the words the curly apostrophe becomes a straight one, the no-break space a plain one,
    // and the soft hyphen goes. The clue of "gato" keeps both of its special characters.
    EXPECT_EQ(
        Rows(out),
        (QStringList{QStringLiteral("ROCKNROLL|rock'n'roll|M\u00FAsica|NULL|NULL"),
                     QStringLiteral("ICECREAM|ice cream|Helado|NULL|NULL"), QStringLiteral("CASA|casa|Hogar|NULL|NULL"),
                     QStringLiteral("GATO|gato|Felino d\u2019al\u00A0lado|NULL|NULL")}));
    EXPECT_EQ(bad.size(), 1);
    EXPECT_EQ(cleaned.Count, 3);
    // Each entry names the line, the word as written and the word as stored, so the report shows
    // exactly what was changed.
    EXPECT_EQ(cleaned.Lines,
              (QStringList{QStringLiteral("Línea 1: \"rock\u2019n\u2019roll\" guardada como \"rock'n'roll\""),
                           QStringLiteral("Línea 2: \"ice\u00A0cream\" guardada como \"ice cream\""),
                           QStringLiteral("Línea 3: \"ca\u00ADsa\" guardada como \"casa\"")}));
}
