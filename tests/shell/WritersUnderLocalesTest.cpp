// What a file holds does not follow the desktop's language: every kind of
// file the program writes is written from one puzzle (colours, a picture,
// sizes that are not whole points) under the C locale and again under a
// Spanish and a German one (comma decimals, other dates and list
// separators), set in the C library after the toolkit exists as the toolkit
// itself does at start-up. The bytes must be the same (PDF's creation stamp
// aside), and the PostScript and PDF written under the Spanish locale must
// be read by Ghostscript and poppler.

#include "FakeGridHost.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "export/Exporter.h"
#include "export/WebExporter.h"
#include "grid/Grid.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueTextFiles.h"
#include "grid/Squares.h"
#include "platform/Registry.h"
#include "settings/MainSettings.h"
#include "shell/Backup.h"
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
    Paint(*g,
          {"CAT#DOGS.", "A#O......", "BOW......", ".........", "....#....", ".........", ".........", ".........",
           "........."});
    g->GetNewNumbers();
    g->ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->Look().GridColor = 0x808080;
    g->Look().PuzSize = 733;
    g->Look().SolSize = 577;
    g->Texts().TitleText = QStringLiteral("Título de prueba");
    g->Texts().AuthorText = QStringLiteral("Núñez");
    g->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino doméstico");
    g->GetSq(1, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Taxi, en inglés");
    g->GetSq(5, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Perros");
    g->GetSq(2, 2)->SetBackColor(0x80C0FF);
    g->GetSq(3, 3)->SetBackgroundShape(TBackgroundShape::shpCircle);
    g->GetSq(3, 3)->SetCircleCol(0x3366CC);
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

struct TWriter {
    const char* name;
    // Writes into the folder; returns the files written.
    std::function<QStringList(TGrid&, const QString& dir)> write;
};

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
    struct Kind {
        const char* name;
        const char* file;
        std::vector<const char*> options;
    };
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
    for (const Kind& k : exports)
        w.push_back({k.name, [k](TGrid& g, const QString& dir) {
                         FakeExportHost host(dir);
                         TExporter e(&host);
                         e.TheGrid = &g;
                         QStringList options;
                         for (const char* o : k.options)
                             options << QString::fromUtf8(o);
                         const QString target = dir + u'/' + QString::fromLatin1(k.file);
                         e.ExportFileOptions(options, QString(), target);
                         return QStringList{target};
                     }});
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
                     props.SqSize = 23;
                     props.ClueWidth = 200;
                     props.ClueSize = 10;
                     props.AppBackCol = 0xF0E0D0;
                     props.ClueSolvedCol = 0x808080;
                     props.JavaIncSol = true;
                     TWebExporter web(&port, &g, &props);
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
                         TWordList list(lst);
                         std::vector<TScoredWord> words;
                         for (const auto& word : g.GetWordList(true))
                             words.push_back({word.first, 50});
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
             for (bool across : {true, false})
                 if (const TClue* c = g.GetSq(1, 1)->Clue(across))
                     db.Con().Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation) "
                                                  "values (?,?,?,?,?)"),
                                   {db.IndexKeyStr(g.GetGridString({1, 1}, across)), g.GetGridString({1, 1}, across),
                                    c->TextClue, QVariant(QDate(2024, 3, 9)), QStringLiteral("Diccionario, 2.ª ed.")});
             const QStringList columns{QStringLiteral("Word"), QStringLiteral("Clue"), QStringLiteral("Date"),
                                       QStringLiteral("Citation")};
             ExportClueTextFile(db, dir + QStringLiteral("/clues.csv"), columns, TClueExportEncoding::Utf8, nullptr);
             ExportClueTextFile(db, dir + QStringLiteral("/clues.txt"), columns, TClueExportEncoding::Utf8, nullptr);
             return QStringList{dir + QStringLiteral("/clues.csv"), dir + QStringLiteral("/clues.txt")};
         }});
    w.push_back({"settings", [](TGrid&, const QString& dir) {
                     qputenv("QLX_USER_HIVE", QFile::encodeName(dir + QStringLiteral("/user.reg")));
                     TMainSettings s;
                     s.PageSetup = {1270, 1905, 2540, 635};
                     {
                         TRegistry reg(HKEY_CURRENT_USER);
                         reg.OpenKey(kProductKey, true);
                         WriteShutdownSettings(reg, s);
                         WritePrefSettings(reg, s);
                     }
                     return QStringList{dir + QStringLiteral("/user.reg")};
                 }});
    w.push_back({"backup archive", [](TGrid& g, const QString& dir) {
                     g.SaveToFile(dir + QStringLiteral("/in_backup.qlx"));
                     const QString zip = dir + QStringLiteral("/backup.zip");
                     WriteBackupArchive(zip, {{QStringLiteral("Templates/in_backup.qlx"), dir + "/in_backup.qlx"}}, {});
                     return QStringList{zip};
                 }});
    return w;
}

// PDF carries its own creation stamp and document id, and a zip archive the
// time of each entry: the rest must match.
QByteArray Comparable(const QString& file, QByteArray bytes)
{
    if (bytes.startsWith("PK\x03\x04")) {
        for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0 && at + 14 <= bytes.size();
             at = bytes.indexOf("PK\x03\x04", at + 4))
            bytes.replace(at + 10, 4, QByteArray(4, '\0'));
        for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0 && at + 16 <= bytes.size();
             at = bytes.indexOf("PK\x01\x02", at + 4))
            bytes.replace(at + 12, 4, QByteArray(4, '\0'));
        return bytes;
    }
    if (file.endsWith(QLatin1String(".pdf"))) {
        static const QRegularExpression stamp(QStringLiteral("D:[0-9]{14}[^)<]*|/ID ?\\[[^\\]]*\\]|<xmp:[A-Za-z]*Date>"
                                                             "[^<]*|<xmpMM:[A-Za-z]*ID>[^<]*|uuid:[0-9a-f-]*"));
        return QString::fromLatin1(bytes).replace(stamp, QString()).toLatin1();
    }
    return bytes;
}

class LocaleScope {
public:
    explicit LocaleScope(const char* name)
        : m_old(std::setlocale(LC_ALL, nullptr))
    {
        ok = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, m_old.c_str()); }
    bool ok = false;

private:
    std::string m_old;
};

QString RunIn(const char* locale, const QString& program, const QStringList& args, int* exitCode)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(60000);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAll());
}

class WritersUnderLocalesTest : public HiveTest { };

} // namespace

TEST_F(WritersUnderLocalesTest, EveryFileIsTheSameWhateverTheDesktopsLanguage)
{
    const char* locales[] = {"C", "es_ES.UTF-8", "de_DE.UTF-8"};
    const QString root = TempDir();
    const std::vector<TWriter> writers = Writers();
    // Per locale, the bytes of each written file by its name.
    std::vector<QMap<QString, QByteArray>> written;
    for (const char* locale : locales) {
        SCOPED_TRACE(locale);
        LocaleScope scope(locale);
        ASSERT_TRUE(scope.ok) << "the locale " << locale << " is missing: run scripts/setup";
        // The C library now writes "0,5": a writer that follows it shows.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        if (std::string(locale) != "C") {
            ASSERT_STREQ(probe, "0,5");
        }
        const QString dir = root + u'/' + QString::fromLatin1(locale);
        QDir().mkpath(dir);
        FakeGridHost host;
        std::unique_ptr<TGrid> g = ColourfulPuzzle(host);
        QMap<QString, QByteArray> files;
        for (const TWriter& w : writers) {
            SCOPED_TRACE(w.name);
            QStringList made;
            try {
                made = w.write(*g, dir);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the writer failed: " << ExceptionText(e).toStdString();
                continue;
            }
            for (const QString& f : made) {
                QFile in(f);
                EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << f.toStdString();
                const QByteArray bytes = in.readAll();
                EXPECT_FALSE(bytes.isEmpty()) << f.toStdString();
                files.insert(QFileInfo(f).fileName(), Comparable(f, bytes));
            }
        }
        written.push_back(files);
    }
    qputenv("QLX_USER_HIVE", QFile::encodeName(root + QStringLiteral("/user.reg")));
    ASSERT_EQ(written.size(), 3u);
    for (size_t i = 1; i < written.size(); ++i) {
        EXPECT_EQ(written[i].keys(), written[0].keys());
        for (auto it = written[0].cbegin(); it != written[0].cend(); ++it) {
            const QByteArray other = written[i].value(it.key());
            if (other == it.value())
                continue;
            // Where they part, to show what the locale changed.
            qsizetype at = 0;
            while (at < other.size() && at < it.value().size() && other[at] == it.value()[at])
                ++at;
            ADD_FAILURE() << it.key().toStdString() << " differs under " << locales[i] << " at byte " << at << ": C \""
                          << it.value().mid(std::max<qsizetype>(0, at - 20), 60).toStdString() << "\" vs \""
                          << other.mid(std::max<qsizetype>(0, at - 20), 60).toStdString() << "\"";
        }
    }

    // What was written under the Spanish locale is read by the programs
    // that read it there.
    const QString es = root + QStringLiteral("/es_ES.UTF-8");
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
    for (const char* pdf : {"p.pdf", "print.pdf"}) {
        int code = 0;
        const QString out = RunIn("es_ES.UTF-8", QStringLiteral("pdftotext"),
                                  {QStringLiteral("-layout"), es + u'/' + pdf, QStringLiteral("-")}, &code);
        EXPECT_EQ(code, 0) << pdf << ": " << out.toStdString();
        EXPECT_FALSE(out.contains(QLatin1String("Syntax Error"))) << pdf << ": " << out.toStdString();
    }
    int code = 0;
    const QString clues = RunIn("es_ES.UTF-8", QStringLiteral("pdftotext"),
                                {es + QStringLiteral("/print.pdf"), QStringLiteral("-")}, &code);
    EXPECT_TRUE(clues.contains(QStringLiteral("Felino doméstico"))) << clues.toStdString();
}
