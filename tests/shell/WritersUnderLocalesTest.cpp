// What a file holds does not follow the desktop's language: every kind of
// file the program writes is written from two puzzles (a colourful one with
// a picture and sizes that are not whole points; an arrow-word one whose
// clue squares and arrows hold fractions) under the C locale and again
// under a Spanish and a German one (comma decimals, other dates and list
// separators), set in the C library after the toolkit exists as the toolkit
// itself does at start-up. The bytes must be the same (PDF's creation stamp
// aside), and the PostScript and PDF written under the Spanish locale must
// be read by Ghostscript and poppler. The other way, every file the program
// reads, written under the C locale, reads the same under the other two.

#include "FakeGridHost.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "export/Exporter.h"
#include "export/WebExporter.h"
#include "grid/Grid.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueTextFiles.h"
#include "grid/Squares.h"
#include "base/SettingFile.h"
#include "platform/Registry.h"
#include "platform/Sqlite.h"
#include "settings/MainSettings.h"
#include "shell/Backup.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/export/FakeExportHost.h"
#include "tests/export/WebFixtures.h"
#include "tests/grid/GridFakes.h"
#include "wordlists/WordList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QBuffer>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>

using namespace qlx;
using namespace qlx::test;

namespace {

// One puzzle with everything a number can be written for: colours that are
// not 0 or 255 per component, a circle, a cell picture, printed sizes that
// are fractions of a point, and a title and clues with accents.
std::unique_ptr<TGrid> ColourfulPuzzle(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(9, 9, &host);
    // Square (1,1) starts CAT across and an entry beginning with CAB down, and DOGS starts at
    // (5,1). These are the entries that get clues below.
    Paint(*g,
          {"CAT#DOGS.", "A#O......", "BOW......", ".........", "....#....", ".........", ".........", ".........",
           "........."});
    g->GetNewNumbers();
    // With the font named, the measured text and the font names in the files do not hang on the
    // desktop's default font.
    g->ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    // Each component is 128, which is about 0.502 when a format counts colours from 0 to 1, so a
    // decimal sign has to be written.
    g->Look().GridColor = 0x808080;
    g->Look().PuzSize = 733;
    g->Look().SolSize = 577;
    g->Texts().TitleText = QStringLiteral("Título de prueba");
    g->Texts().AuthorText = QStringLiteral("Núñez");
    g->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino doméstico");
    g->GetSq(1, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Taxi, en inglés");
    g->GetSq(5, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Perros");
    // The components 128 and 192 become about 0.502 and 0.753, while 255 becomes a whole 1.
    g->GetSq(2, 2)->SetBackColor(0x80C0FF);
    g->GetSq(3, 3)->SetBackgroundShape(TBackgroundShape::shpCircle);
    g->GetSq(3, 3)->SetCircleCol(0x3366CC);
    // The picture is drawn in memory and needs no file beside the test. At 8 by 6 it is not
    // square, unlike the cell it goes into.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(qRgb(200, 128, 64));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    TGridImage pic;
    pic.SetFilePicture(TPictureKind::PNG, png);
    g->GetSq(5, 5)->SetBackgroundImage(&pic);
    return g;
}

// An arrow-word puzzle, whose files hold numbers with fractions of their
// own: a clue square of two and a half lines, an arrow raised to 0.3 of its
// side, arrows of a custom shape, short clue-square dividers.
std::unique_ptr<TGrid> ArrowPuzzle(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(4, 3, &host);
    // The * makes (1,1) a clue square, which the cast further down relies on.
    Paint(*g, {"*SOL", "MARC", "ALOM"});
    g->Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->Look().FullLengthClueDividers = false;
    // Half a line is worth 50 percent here, so two lines and a half count as 2.5 in the files.
    g->Look().HalfLinePercent = 50;
    TArrowStyle& a = g->Look().ArrowStyle;
    a.Custom = true;
    a.HeadLen = 35;
    a.HeadWidth = 27;
    // A length of 125 is written as 1.25 in the XML file, one of the numbers the writer test looks
    // up.
    a.StraightLen = 125;
    a.LineWidth = 10;
    a.BendStart = 15;
    a.BendEnd = 45;
    a.BendSideOffset = 5;
    auto* q = static_cast<TClueSquare*>(g->GetSq(1, 1));
    // Two clues parted by a dash line, to go with the two directions set next.
    q->SetClueLines({QStringLiteral("Astro"), QStringLiteral("-"), QStringLiteral("Mamá")});
    q->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue});
    // Two full lines plus the half line switched on below give the 2.5 lines that are looked up in
    // the XML file.
    q->SetMaxLines(2);
    q->SetHalfLines(true);
    // 0.3 has no exact binary form, so a writer may put more digits after it. The test therefore
    // matches only the beginning of the number.
    q->SetRightRaiseFraction(0.3f);
    q->SetBackColor(0xC0E0A0);
    g->Texts().TitleText = QStringLiteral("Autodefinido");
    g->UpdateNumbers();
    return g;
}

// The puzzles every writer writes: the colourful one is one that every
// writer takes; the arrow-word puzzle is refused by some (the same under
// every locale).
struct TPuzzle {
    const char* name;
    // A function and not a finished grid, so that the writer test can build a new puzzle under
    // each locale and nothing carries over from the one before.
    std::function<std::unique_ptr<TGrid>(FakeGridHost&)> make;
    // When true, an exception from a writer is a test failure. When false, it counts as a refusal,
    // and the writer test compares its text between locales as it does the files.
    bool everyWriter;
};

const TPuzzle kPuzzles[] = {
    {"colourful", ColourfulPuzzle, true},
    {"arrows", ArrowPuzzle, false},
};

struct TWriter {
    // Names the writer in failure traces and in the entry that records a refusal.
    const char* name;
    // Writes into the folder; returns the files written.
    std::function<QStringList(TGrid&, const QString& dir)> write;
};

// Builds the list of writers shared by both tests. All of them write into one folder and the
// writer test keys the results by bare file name, so no two may return the same name. The settings
// writer also changes the hive variable of the whole process, which the tests have to set again
// afterwards.
std::vector<TWriter> Writers()
{
    std::vector<TWriter> w = {
        {"native puzzle",
         [](TGrid& g, const QString& dir) {
             g.SaveToFile(dir + QStringLiteral("/p.qlx"));
             return QStringList{dir + QStringLiteral("/p.qlx")};
         }},
        {"puzzle backup",
         [](TGrid& g, const QString& dir) {
             g.SaveToFile(dir + QStringLiteral("/p.bak"), true);
             return QStringList{dir + QStringLiteral("/p.bak")};
         }},
    };
    // One export as the exporter's option lines describe it, with the name of the file to be
    // written.
    struct Kind {
        const char* name;
        const char* file;
        std::vector<const char*> options;
    };
    // The format line alone does not settle the file type: PNG, BMP, JPEG, GIF, TIFF and WebP all
    // share Imagen, and EMF and WMF share Metarchivo, so the filter line tells them apart. The
    // remaining lines switch on the parts to export or set a value such as the picture resolution.
    const std::vector<Kind> exports = {
        {"XML puzzle",
         "p.xml",
         {"format=Rompecabezas XML", "filter=Rompecabezas XML|*.xml", "Datos de rompecabezas=1"}},
        {"Across Lite", "p.puz", {"format=Across Lite (puz)", "filter=Across Lite|*.puz", "Datos de rompecabezas=1"}},
        {"iPuz", "p.ipuz", {"format=ipuz", "filter=ipuz|*.ipuz", "Datos de rompecabezas=1"}},
        {"Maestro", "p.cmo", {"format=Maestro", "filter=Maestro|*.cmo", "Datos de rompecabezas=1"}},
        {"Crossdown", "p.xwd", {"format=Crossdown", "filter=Crossdown|*.xwd", "Datos de rompecabezas=1"}},
        {"plain text", "p.txt", {"format=Texto sin formato", "filter=Texto sin formato|*.txt", "Puzzle=1", "Pistas=1"}},
        {"rich text", "p.rtf", {"format=Texto enriquecido", "filter=Texto enriquecido|*.rtf", "Puzzle=1", "Pistas=1"}},
        {"EPS", "p.eps", {"format=EPS", "filter=EPS|*.eps", "Puzzle=1"}},
        {"EPS solution", "s.eps", {"format=EPS", "filter=EPS|*.eps", "Solución=1"}},
        {"picture PDF", "p.pdf", {"format=imagen PDF", "filter=imagen PDF|*.pdf", "Puzzle=1"}},
        {"printable PDF", "print.pdf", {"format=PDF", "filter=PDF|*.pdf", "Puzzle=1", "Pistas=1"}},
        {"EMF", "p.emf", {"format=Metarchivo", "filter=Metarchivo|*.emf", "Puzzle=1"}},
        {"WMF", "p.wmf", {"format=Metarchivo", "filter=Metarchivo|*.wmf", "Puzzle=1"}},
        {"PNG", "p.png", {"format=Imagen", "filter=PNG|*.png", "Puzzle=1", "PicRes=150"}},
        {"BMP", "p.bmp", {"format=Imagen", "filter=BMP|*.bmp", "Puzzle=1"}},
        {"JPEG", "p.jpg", {"format=Imagen", "filter=JPG|*.jpg", "Puzzle=1"}},
        {"GIF", "p.gif", {"format=Imagen", "filter=GIF|*.gif", "Puzzle=1"}},
        {"TIFF", "p.tif", {"format=Imagen", "filter=TIF|*.tif", "Puzzle=1"}},
        {"WebP", "p.webp", {"format=Imagen", "filter=WEBP|*.webp", "Puzzle=1"}},
    };
    // Each entry is captured by value, because the exports vector is gone once this function
    // returns while the lambdas live on.
    for (const Kind& k : exports)
        w.push_back({k.name, [k](TGrid& g, const QString& dir) {
                         // A new host and exporter for every file, so no option of one export
                         // reaches the next.
                         FakeExportHost host(dir);
                         TExporter e(&host);
                         e.TheGrid = &g;
                         QStringList options;
                         // The option texts hold accents, as in Solución, so they are decoded as
                         // UTF-8 and not as Latin-1.
                         for (const char* o : k.options)
                             options << QString::fromUtf8(o);
                         const QString target = dir + u'/' + QString::fromLatin1(k.file);
                         e.ExportFileOptions(options, QString(), target);
                         return QStringList{target};
                     }});
    // The setting's name has an accent too. The exporter is asked where it put the file, and the
    // reader test loads the setting again by the same name.
    w.push_back({"saved export setting", [](TGrid& g, const QString& dir) {
                     FakeExportHost host(dir);
                     TExporter e(&host);
                     e.TheGrid = &g;
                     e.SaveSetting(QStringLiteral("Mío"),
                                   OptionLines({"format=Imagen", "filter=PNG|*.png", "Puzzle=1", "PicRes=150"}));
                     return QStringList{e.ExportFileFileName(QStringLiteral("Mío"))};
                 }});
    w.push_back({"web puzzle files", [](TGrid& g, const QString& dir) {
                     FakeWebPort port;
                     TJavaAppProps props;
                     // Fixed sizes and colours, so the numbers in the web files come from here and
                     // not from any stored settings.
                     props.SqSize = 23;
                     props.ClueWidth = 200;
                     props.ClueSize = 10;
                     props.AppBackCol = 0xF0E0D0;
                     props.ClueSolvedCol = 0x808080;
                     props.JavaIncSol = true;
                     TWebExporter web(&port, &g, &props);
                     // The same puzzle in three forms. The reader test later opens all three as
                     // puzzles.
                     web.GetXML(dir + QStringLiteral("/p.jpz"), true, false, nullptr, false, false);
                     web.GetXML(dir + QStringLiteral("/applet.xml"), false, false, nullptr, false, false);
                     web.GetXML(dir + QStringLiteral("/p.js"), false, false, nullptr, true, false);
                     return QStringList{dir + QStringLiteral("/p.jpz"), dir + QStringLiteral("/applet.xml"),
                                        dir + QStringLiteral("/p.js")};
                 }});
    w.push_back({"web page", [](TGrid& g, const QString& dir) {
                     // The shipped template, with the puzzle, its solution
                     // and the clues: pictures and styles beside the text.
                     FakeWebPort port;
                     TWebExporter web(&port, &g, nullptr);
                     THTMExportOpts opts;
                     opts.DoPuz = true;
                     opts.DoSol = true;
                     opts.DoTextClues = true;
                     const QString page = dir + QStringLiteral("/page.html");
                     web.ExportHTMLWithTemplate(TestPath(QStringLiteral("data"))
                                                    + QStringLiteral("/../../data/Templates/HTML/Default.html"),
                                                page, opts, false, false, false, true);
                     QStringList files{page};
                     // The export names its pictures itself, so they are gathered from the folder
                     // by the page's own prefix. The page is already in the list and is skipped.
                     for (const QString& f : QDir(dir).entryList({QStringLiteral("page*")}, QDir::Files))
                         if (f != QLatin1String("page.html"))
                             files << dir + u'/' + f;
                     EXPECT_GE(files.size(), 3) << "the page and its two pictures: " << files.join(u' ').toStdString();
                     return files;
                 }});
    w.push_back({"word list", [](TGrid& g, const QString& dir) {
                     const QString lst = dir + QStringLiteral("/p.lst");
                     TWordList::MakeNew(lst, QStringLiteral("Lista de prueba"), -2);
                     {
                         // The block ends the list object before the file names are returned, so
                         // the caller reads the files only after the list has let go of them.
                         TWordList list(lst);
                         std::vector<TScoredWord> words;
                         for (const auto& word : g.GetWordList(true))
                             words.push_back({word.first, 50});
                         // A word with letters outside ASCII and a score unlike the others. The
                         // reader test looks for it by name.
                         words.push_back({QStringLiteral("ñandú"), 75});
                         list.WriteWords(words);
                         list.SaveToText(dir + QStringLiteral("/p_words.txt"), QStringLiteral(";"), TEncoding::Utf8());
                     }
                     return QStringList{lst, dir + QStringLiteral("/p_words.txt")};
                 }});
    w.push_back(
        {"clue database exports", [](TGrid& g, const QString& dir) {
             // The clues of the puzzle in a clue database, with a
             // date and a citation, exported as CSV and as text.
             TClueDatabase db(dir + QStringLiteral("/clues.cluedatabase"), true, eqAccents);
             // Takes the across and the down clue of the first square. A direction without a clue
             // adds no row.
             for (bool across : {true, false})
                 if (const TClue* c = g.GetSq(1, 1)->Clue(across))
                     db.Con().Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation) "
                                                  "values (?,?,?,?,?)"),
                                   {db.IndexKeyStr(g.GetGridString({1, 1}, across)), g.GetGridString({1, 1}, across),
                                    c->TextClue, QVariant(QDate(2024, 3, 9)), QStringLiteral("Diccionario, 2.ª ed.")});
             const QStringList columns{QStringLiteral("Word"), QStringLiteral("Clue"), QStringLiteral("Date"),
                                       QStringLiteral("Citation")};
             // The two calls differ only in the file name, so the extension is what tells CSV from
             // plain text.
             ExportClueTextFile(db, dir + QStringLiteral("/clues.csv"), columns, TClueExportEncoding::Utf8, nullptr);
             ExportClueTextFile(db, dir + QStringLiteral("/clues.txt"), columns, TClueExportEncoding::Utf8, nullptr);
             return QStringList{dir + QStringLiteral("/clues.csv"), dir + QStringLiteral("/clues.txt")};
         }});
    w.push_back({"settings", [](TGrid&, const QString& dir) {
                     // Sends the registry to a file in this folder. The variable belongs to the
                     // process and is not put back here: both tests set it again when the writers
                     // are done.
                     qputenv("QLX_USER_HIVE", QFile::encodeName(dir + QStringLiteral("/user.reg")));
                     TMainSettings s;
                     s.PageSetup = {1270, 1905, 2540, 635};
                     {
                         // The block closes the registry before the caller reads the bytes of
                         // user.reg.
                         TRegistry reg(HKEY_CURRENT_USER);
                         reg.OpenKey(kProductKey, true);
                         WriteShutdownSettings(reg, s);
                         WritePrefSettings(reg, s);
                         // 0.75 and 2.5 are exact in binary, so the reader test can expect them
                         // back digit for digit.
                         reg.WriteFloat(QStringLiteral("List backup max age"), 0.75);
                         reg.WriteFloat(QStringLiteral("List backup max size"), 2.5);
                     }
                     {
                         // The settings object is likewise gone before grid.ini is read.
                         auto ini = TSettingFile::CreateIni(dir + QStringLiteral("/grid.ini"));
                         ini->OpenKey(QStringLiteral("Cuadrícula"), true);
                         ini->WriteFloat(QStringLiteral("Tamaño"), 0.5);
                         // A small value that needs several decimals, so a lost decimal sign or an
                         // unfamiliar exponent would change it.
                         ini->WriteFloat(QStringLiteral("Escala"), 1.25e-3);
                     }
                     return QStringList{dir + QStringLiteral("/user.reg"), dir + QStringLiteral("/grid.ini")};
                 }});
    w.push_back({"backup archive", [](TGrid& g, const QString& dir) {
                     g.SaveToFile(dir + QStringLiteral("/in_backup.qlx"));
                     const QString zip = dir + QStringLiteral("/backup.zip");
                     // The entry's name inside the archive is given apart from its path on disk,
                     // so the folder of the locale need not appear in it. Only the archive is
                     // returned, not the puzzle saved for it.
                     WriteBackupArchive(zip, {{QStringLiteral("Templates/in_backup.qlx"), dir + "/in_backup.qlx"}}, {});
                     return QStringList{zip};
                 }});
    return w;
}

// PDF carries its own creation stamp and document id, and a zip archive the
// time of each entry: the rest must match.
QByteArray Comparable(const QString& file, QByteArray bytes)
{
    // A zip archive is known by its first bytes and not by its extension, so any written file that
    // is one gets the same treatment.
    if (bytes.startsWith("PK\x03\x04")) {
        // In a local file header the time and date take the four bytes from offset 10. The size
        // test keeps a header cut short at the end from being written past, and replacing four
        // bytes by four leaves all later offsets as they were.
        for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0 && at + 14 <= bytes.size();
             at = bytes.indexOf("PK\x03\x04", at + 4))
            bytes.replace(at + 10, 4, QByteArray(4, '\0'));
        // The central directory repeats the stamp of each entry, there at offset 12, so it has to
        // be blanked a second time.
        for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 16 <= bytes.size();
             at = bytes.indexOf("PK\x01\x02", at + 4))
            bytes.replace(at + 12, 4, QByteArray(4, '\0'));
        return bytes;
    }
    if (file.endsWith(QLatin1String(".pdf"))) {
        // Takes out date strings such as D:20240309101500 with their zone, the document id array,
        // and the dates and ids of the XMP metadata. What surrounds them stays and is compared.
        static const QRegularExpression stamp(QStringLiteral("D:[0-9]{14}[^)<]*|/ID ?\\[[^\\]]*\\]|<xmp:[A-Za-z]*Date>"
                                                             "[^<]*|<xmpMM:[A-Za-z]*ID>[^<]*|uuid:[0-9a-f-]*"));
        // Latin-1 maps every byte to one character and back, so binary streams come through the
        // text replacement unchanged.
        return QString::fromLatin1(bytes).replace(stamp, QString()).toLatin1();
    }
    return bytes;
}

// Runs a program under the given locale and returns what it printed. The exit code is -1 when the
// program crashed, which the callers' checks for 0 then report.
QString RunIn(const char* locale, const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides every other locale variable, so whatever the test's own environment sets
    // for numbers or dates has no effect.
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    p.setProcessEnvironment(env);
    // Error messages go to the same text as the normal output, so the callers can search one
    // string for both.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(qlx::test::kPatienceMs);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

// The writer test works on grids alone. The reader test opens its files through a main window and
// so needs a started one.
class WritersUnderLocalesTest : public HiveTest { };
class ReadersUnderLocalesTest : public StartedMainTest { };

} // namespace

TEST_F(WritersUnderLocalesTest, EveryFileIsTheSameWhateverTheDesktopsLanguage)
{
    // C comes first because the files written under it are what the others are compared with.
    const char* locales[] = {"C", "es_ES.UTF-8", "de_DE.UTF-8"};
    const QString root = TempDir();
    const std::vector<TWriter> writers = Writers();
    for (const TPuzzle& puzzle : kPuzzles) {
        SCOPED_TRACE(puzzle.name);
        // Per locale, the bytes of each written file by its name.
        std::vector<QMap<QString, QByteArray>> written;
        for (const char* locale : locales) {
            SCOPED_TRACE(locale);
            // The locale is set before the puzzle is made, so building the grid runs under it as
            // well.
            TDesktopLocale scope(locale);
            // Without this check a missing locale would leave the C library as it was, and all
            // files would match without having tested anything.
            ASSERT_TRUE(scope.ok) << "the locale " << locale << " is missing: run scripts/setup";
            // The C library now writes "0,5": a writer that follows it shows.
            char probe[16];
            // The C library's own formatting follows the numeric locale, so this proves that the
            // switch took hold.
            std::snprintf(probe, sizeof probe, "%.1f", 0.5);
            if (std::string(locale) != "C") {
                ASSERT_STREQ(probe, "0,5");
            }
            // A folder for each puzzle and locale, since the file names are the same every time.
            const QString dir = root + u'/' + QString::fromLatin1(puzzle.name) + u'/' + QString::fromLatin1(locale);
            QDir().mkpath(dir);
            // Declared before the grid that receives its address, so it is destroyed after it.
            FakeGridHost host;
            std::unique_ptr<TGrid> g = puzzle.make(host);
            QMap<QString, QByteArray> files;
            for (const TWriter& w : writers) {
                SCOPED_TRACE(w.name);
                QStringList made;
                try {
                    made = w.write(*g, dir);
                } catch (const std::exception& e) {
                    // A refusal is stored under the writer's name with its message, so a writer
                    // that refuses under one locale only, or with another text, shows up as a
                    // difference.
                    if (puzzle.everyWriter)
                        ADD_FAILURE() << "the writer failed: " << ExceptionText(e).toStdString();
                    else
                        files.insert(QStringLiteral("refused by ") + QString::fromLatin1(w.name),
                                     ExceptionText(e).toUtf8());
                    continue;
                }
                for (const QString& f : made) {
                    QFile in(f);
                    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << f.toStdString();
                    const QByteArray bytes = in.readAll();
                    EXPECT_FALSE(bytes.isEmpty()) << f.toStdString();
                    // The bare name is the key, as the folders differ by locale. The changing
                    // stamps are removed before the bytes are stored.
                    files.insert(QFileInfo(f).fileName(), Comparable(f, bytes));
                }
            }
            written.push_back(files);
        }
        // The settings writer left the variable pointing at the last locale's user.reg. It is
        // moved to a file outside the compared folders.
        qputenv("QLX_USER_HIVE", QFile::encodeName(root + QStringLiteral("/user.reg")));
        ASSERT_EQ(written.size(), 3u);
        // The arrow-word puzzle's own numbers are in its native and XML files
        // and in its pictures.
        for (const char* f : {"p.qlx", "p.xml", "p.eps", "p.pdf", "p.emf"})
            EXPECT_TRUE(written[0].contains(QString::fromLatin1(f))) << f;
        // The arrow-word numbers must have reached the XML file, or equal files would prove little
        // about fractions: two lines and a half give 2.5, and the length of 125 gives 1.25. The
        // 0.3 is matched without its closing quote because more digits may follow.
        if (!puzzle.everyWriter) {
            EXPECT_TRUE(written[0].value(QStringLiteral("p.xml")).contains("clue-font-lines=\"2.5\""));
            EXPECT_TRUE(written[0].value(QStringLiteral("p.xml")).contains("from-fraction=\"0.3"));
            EXPECT_TRUE(written[0].value(QStringLiteral("p.xml")).contains("stem=\"1.25\""));
        }
        for (size_t i = 1; i < written.size(); ++i) {
            // The loop below goes through the C files only, so a file made under another locale
            // alone would be noticed just here.
            EXPECT_EQ(written[i].keys(), written[0].keys());
            for (auto it = written[0].cbegin(); it != written[0].cend(); ++it) {
                // A name that is missing under this locale gives an empty array, which then counts
                // as a difference.
                const QByteArray other = written[i].value(it.key());
                if (other == it.value())
                    continue;
                // Where they part, to show what the locale changed.
                qsizetype at = 0;
                // Stops at the first unequal byte, or at the end of the shorter file when one is
                // the beginning of the other.
                while (at < other.size() && at < it.value().size() && other[at] == it.value()[at])
                    ++at;
                // The excerpt starts 20 bytes before the difference and is at most 60 long. For a
                // difference at byte 5 it starts at 0, as the position is kept from going
                // negative. The loop goes on, so every differing file is reported.
                ADD_FAILURE() << it.key().toStdString() << " differs under " << locales[i] << " at byte " << at
                              << ": C \"" << it.value().mid(std::max<qsizetype>(0, at - 20), 60).toStdString()
                              << "\" vs \"" << other.mid(std::max<qsizetype>(0, at - 20), 60).toStdString() << "\"";
            }
        }

        // What was written under the Spanish locale is read by the programs
        // that read it there.
        const QString es = root + u'/' + QString::fromLatin1(puzzle.name) + QStringLiteral("/es_ES.UTF-8");
        // Ghostscript's bbox device draws the page and prints the box around its marks. A box in
        // the output therefore shows that the PostScript was run through and not merely opened.
        for (const char* eps : {"p.eps", "s.eps"}) {
            int code = 0;
            const QString out = RunIn("es_ES.UTF-8", QStringLiteral("gs"),
                                      {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"),
                                       QStringLiteral("-dNOPAUSE"), QStringLiteral("-sDEVICE=bbox"), es + u'/' + eps},
                                      &code);
            EXPECT_EQ(code, 0) << eps << ": " << out.toStdString();
            EXPECT_FALSE(out.contains(QLatin1String("Error"))) << eps << ": " << out.toStdString();
            EXPECT_TRUE(out.contains(QLatin1String("%%BoundingBox:"))) << eps << ": " << out.toStdString();
        }
        // The last argument, a dash, sends the extracted text to the standard output, where RunIn
        // collects it together with any error message.
        for (const char* pdf : {"p.pdf", "print.pdf"}) {
            int code = 0;
            const QString out = RunIn("es_ES.UTF-8", QStringLiteral("pdftotext"),
                                      {QStringLiteral("-layout"), es + u'/' + pdf, QStringLiteral("-")}, &code);
            EXPECT_EQ(code, 0) << pdf << ": " << out.toStdString();
            EXPECT_FALSE(out.contains(QLatin1String("Syntax Error"))) << pdf << ": " << out.toStdString();
        }
        // Only the colourful puzzle has this clue. Its accent must survive the way through the
        // PDF's fonts and back to text.
        if (puzzle.everyWriter) {
            int code = 0;
            const QString clues = RunIn("es_ES.UTF-8", QStringLiteral("pdftotext"),
                                        {es + QStringLiteral("/print.pdf"), QStringLiteral("-")}, &code);
            EXPECT_TRUE(clues.contains(QStringLiteral("Felino doméstico"))) << clues.toStdString();
        }
    }
}

// A file written under the C locale reads the same under a Spanish or a
// German desktop: every puzzle file the program opens gives the same puzzle
// (its native bytes compared), and the word list, the clue file, a saved
// export setting and the settings read back the same values.
TEST_F(ReadersUnderLocalesTest, EveryFileReadsTheSameWhateverTheDesktopsLanguage)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    for (const TPuzzle& puzzle : kPuzzles) {
        SCOPED_TRACE(puzzle.name);
        const QString dir = TempDir() + u'/' + QString::fromLatin1(puzzle.name);
        QDir().mkpath(dir);
        FakeGridHost gridHost;
        std::unique_ptr<TGrid> g = puzzle.make(gridHost);
        // Kept because the settings writer changes the variable. It is put back after the writing
        // and again after each reading of the settings.
        const QByteArray hive = qgetenv("QLX_USER_HIVE");
        {
            // The block ends the C locale before the loop over the reading locales begins.
            TDesktopLocale scope("C");
            for (const TWriter& w : Writers()) {
                try {
                    // The returned names are not needed, since the files to read are listed by
                    // name below. A writer that refuses the arrow-word puzzle simply leaves no
                    // file.
                    w.write(*g, dir);
                } catch (const std::exception& e) {
                    if (puzzle.everyWriter)
                        ADD_FAILURE() << w.name << " failed: " << ExceptionText(e).toStdString();
                }
            }
        }
        // The main window must work with its own hive again before it opens anything.
        qputenv("QLX_USER_HIVE", hive);

        // Just the kinds of file that can be opened as a puzzle. The list, the clue file and the
        // settings have their own readers further down.
        const QStringList puzzles
            = {QStringLiteral("p.qlx"),  QStringLiteral("p.bak"),      QStringLiteral("p.xml"), QStringLiteral("p.puz"),
               QStringLiteral("p.ipuz"), QStringLiteral("p.cmo"),      QStringLiteral("p.xwd"), QStringLiteral("p.txt"),
               QStringLiteral("p.jpz"),  QStringLiteral("applet.xml"), QStringLiteral("p.js")};
        // Everything read, by what it was read from, per locale.
        std::vector<QMap<QString, QByteArray>> read;
        const char* locales[] = {"C", "es_ES.UTF-8", "de_DE.UTF-8"};
        for (const char* locale : locales) {
            SCOPED_TRACE(locale);
            TDesktopLocale scope(locale);
            ASSERT_TRUE(scope.ok) << "the locale " << locale << " is missing: run scripts/setup";
            QMap<QString, QByteArray> values;
            for (const QString& name : puzzles) {
                SCOPED_TRACE(name.toStdString());
                // A file missing for the arrow-word puzzle was refused by its writer and is passed
                // over. For the colourful one every file must be there, so a missing one goes on
                // and fails.
                if (!puzzle.everyWriter && !QFileInfo::exists(dir + u'/' + name))
                    continue;
                TCWWin* back = nullptr;
                // Cleared for each file, so that the texts reported below belong to this one.
                MsgBoxes().Clear();
                try {
                    main->OpenFile(dir + u'/' + name, false, false, back);
                } catch (const std::exception& e) {
                    ADD_FAILURE() << "not opened: " << ExceptionText(e).toStdString();
                }
                // Opening can also fail without an exception, so the texts shown to the user go
                // into the failure.
                if (!back) {
                    ADD_FAILURE() << "no puzzle: " << AskedTexts().join(u'|').toStdString();
                    continue;
                }
                // Whatever the format, the opened puzzle is turned into its native bytes, which
                // gives one measure for all of them. A file is compared only with itself under the
                // other locales, since formats may keep different parts of a puzzle.
                values.insert(name, GridBytes(*back->TheGrid));
                // An unchanged puzzle gives the window no reason to ask about saving when it
                // closes.
                back->TheGrid->SetHasChanged(false);
                back->close();
                // Lets the closing finish before the next file is opened.
                SettleEvents();
            }
            if (puzzle.everyWriter) {
                TWordList list(dir + QStringLiteral("/p.lst"));
                const QStringList words = list.GetStrings(TScoreSet().set(), 1, 50, 0);
                // The spelling matters here and not the case, so the list may give the word in
                // capitals.
                EXPECT_TRUE(words.contains(QStringLiteral("ñandú"), Qt::CaseInsensitive))
                    << words.join(u' ').toStdString();
                values.insert(QStringLiteral("p.lst"), words.join(u'\n').toUtf8());
            }
            if (puzzle.everyWriter) {
                // The host looks in the folder written under C, so each locale loads the very same
                // setting file.
                FakeExportHost host(dir);
                TExporter e(&host);
                values.insert(QStringLiteral("export setting"),
                              e.LoadSetting(QStringLiteral("Mío")).join(u'\n').toUtf8());
            }
            if (puzzle.everyWriter) {
                // The import fills a database, so each locale gets one of its own and no rows add
                // up from one to the next.
                const QString db = dir + QStringLiteral("/read_%1.cluedatabase").arg(QString::fromLatin1(locale));
                TClueImportOptions options;
                options.CodePage = 65001;
                QStringList bad;
                ImportClueTextFile(dir + QStringLiteral("/clues.csv"), db, nullptr, options, &bad);
                // Lines the import could not take are collected in this list, which must stay
                // empty.
                EXPECT_TRUE(bad.isEmpty()) << bad.join(u'|').toStdString();
                TClueDatabase clues(db, false, eqAccents);
                // Sorted by word and clue, so the comparison does not depend on the order in which
                // the rows were stored.
                TSqliteStmt st = clues.Con().Prepare(
                    QStringLiteral("select Word,Clue,Date,Citation from tblClues order by Word,Clue"));
                QByteArray rows;
                while (st.Step())
                    rows += (st.Text(0) + u'|' + st.Text(1) + u'|' + st.Date(2).toString(Qt::ISODate) + u'|'
                             + st.Text(3))
                                .toUtf8()
                        + '\n';
                // The date is written out in ISO form, so a day and month read in the wrong order
                // would give 2024-09-03 and fail.
                EXPECT_TRUE(rows.contains("2024-03-09")) << rows.toStdString();
                values.insert(QStringLiteral("clues.csv"), rows);
            }
            if (puzzle.everyWriter) {
                // The hive written under C is used only while these two values are read. The main
                // window's own is put back before the next locale opens files.
                qputenv("QLX_USER_HIVE", QFile::encodeName(dir + QStringLiteral("/user.reg")));
                TRegistry reg(HKEY_CURRENT_USER);
                EXPECT_TRUE(reg.OpenKey(kProductKey, false));
                // This way of writing numbers does not follow the locale, so any difference comes
                // from the reading. Seventeen significant digits are enough to tell any two
                // doubles apart.
                values.insert(QStringLiteral("hive"),
                              QByteArray::number(reg.ReadFloat(QStringLiteral("List backup max age")), 'g', 17) + ' '
                                  + QByteArray::number(reg.ReadFloat(QStringLiteral("List backup max size")), 'g', 17));
                qputenv("QLX_USER_HIVE", hive);
                auto ini = TSettingFile::CreateIni(dir + QStringLiteral("/grid.ini"));
                ini->OpenKey(QStringLiteral("Cuadrícula"), false);
                values.insert(QStringLiteral("grid.ini"),
                              QByteArray::number(ini->ReadFloat(QStringLiteral("Tamaño")), 'g', 17) + ' '
                                  + QByteArray::number(ini->ReadFloat(QStringLiteral("Escala")), 'g', 17));
            }
            read.push_back(values);
        }
        ASSERT_EQ(read.size(), 3u);
        if (puzzle.everyWriter) {
            // Fixed values are expected here, because a mistake made alike under all three locales
            // would pass the comparison below.
            EXPECT_EQ(read[0].value(QStringLiteral("hive")), QByteArray("0.75 2.5"));
            EXPECT_EQ(read[0].value(QStringLiteral("grid.ini")), QByteArray("0.5 0.00125"));
        } else {
            // Missing files are passed over for this puzzle, so at least the native and the XML
            // file must have been read for the comparison to mean anything.
            EXPECT_TRUE(read[0].contains(QStringLiteral("p.qlx")) && read[0].contains(QStringLiteral("p.xml")));
        }
        for (size_t i = 1; i < read.size(); ++i) {
            // The same names must have been read under each locale. A file that opened under only
            // some of them shows here.
            EXPECT_EQ(read[i].keys(), read[0].keys());
            for (auto it = read[0].cbegin(); it != read[0].cend(); ++it)
                EXPECT_TRUE(read[i].value(it.key()) == it.value())
                    << it.key().toStdString() << " reads otherwise under " << locales[i];
        }
    }
}
