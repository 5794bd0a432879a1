// The interactive puzzle's files: the applet settings document, the
// player's size, the data file and the zipped XML, and the script block with
// the player copied beside the page.

#include "export/WebExporter.h"

#include "base/Exceptions.h"
#include "gridio/XmlPuzzle.h"
#include "tests/export/WebFixtures.h"

#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <gtest/gtest.h>

#include <sstream>

namespace qlx::test {
namespace {

class AppletFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = WebCrossword(host);
        props = TJavaAppProps();
        props.SqSize = 20;
        props.ClueWidth = 200;
        props.ClueGutter = 5;
        props.ClueSize = 10;
        props.AppBackCol = 0xFFFFFF;
        props.URLCol = 0xFF0000;
        props.ClueSolvedCol = 0x808080;
        props.ClueFloatBackgroundCol = 0xFFFFCC;
        props.PencilColor = 0xFF0000;
        props.CompletionMessage = QStringLiteral("Bien");
        props.JavaIncSol = true;
        exporter = std::make_unique<TWebExporter>(&port, grid.get(), &props);
    }
    pugi::xml_node Settings()
    {
        doc = exporter->BuildAppletXML(upload, nullptr);
        return doc->child("quorlex-applet").child("applet-settings");
    }
    FakeGridHost host;
    std::unique_ptr<TGrid> grid;
    FakeWebPort port;
    TJavaAppProps props;
    std::unique_ptr<TWebExporter> exporter;
    std::unique_ptr<pugi::xml_document> doc;
    bool upload = false;
};

TEST_F(AppletFiles, PlayerSize)
{
    struct Case {
        const char* name;
        std::function<void(TJavaAppProps&, TGrid&)> setup;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"grid only", nullptr, 62, 78},
        {"clues at the right", [](TJavaAppProps& p, TGrid&) { p.IntClues = true; }, 267, 78},
        {"clues below",
         [](TJavaAppProps& p, TGrid&) {
             p.IntClues = true;
             p.Layout = 2;
         },
         62, 295},
        {"clues without written clues",
         [](TJavaAppProps& p, TGrid& g) {
             p.IntClues = true;
             for (auto [x, y, a] : {std::tuple{1, 1, true}, {1, 3, true}, {1, 1, false}, {3, 1, false}})
                 g.GetSq(x, y)->Clue(a)->TextClue.clear();
         },
         62, 78},
        {"graphical buttons left",
         [](TJavaAppProps& p, TGrid&) {
             p.Buttons = 1;
             p.GraphicalButtons = true;
         },
         150, 78},
        {"wide caption",
         [](TJavaAppProps& p, TGrid&) {
             p.Buttons = 2;
             p.ButCapts[1] = QStringLiteral("Comprobar ya");
         },
         145, 78},
        {"buttons below",
         [](TJavaAppProps& p, TGrid&) {
             p.Buttons = 1;
             p.JavaButtonLayout = 1;
         },
         62, 113},
        {"title and alphabet",
         [](TJavaAppProps& p, TGrid&) {
             p.TitleTem = QStringLiteral("T");
             p.ShowAlphabet = true;
         },
         62, 123},
        {"coded", [](TJavaAppProps&, TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::ByLetter; }, 62, 101},
        {"thick border", [](TJavaAppProps&, TGrid& g) { g.Look().ThickBorder = true; }, 66, 82},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.setup)
            c.setup(props, *grid);
        exporter->CalcAppletSize();
        EXPECT_EQ(exporter->AppWidth, c.width);
        EXPECT_EQ(exporter->AppHeight, c.height);
        EXPECT_FALSE(exporter->AppHasScrollbars);
    }
}

TEST_F(AppletFiles, ScrollLimits)
{
    props.SqSize = 300;
    props.UseScrollers = true;
    props.ScrollWidth = 600;
    props.ScrollHeight = 500;
    const pugi::xml_node s = Settings();
    EXPECT_EQ(s.attribute("width").as_int(), 600);
    EXPECT_EQ(s.attribute("height").as_int(), 500);
    EXPECT_EQ(s.attribute("scroll-width").as_int(), 600);
    EXPECT_EQ(s.attribute("scroll-height").as_int(), 484);
}

TEST_F(AppletFiles, SettingsDocument)
{
    // No buttons: "actions" with its three attributes and no child.
    pugi::xml_node s = Settings();
    EXPECT_STREQ(doc->child("quorlex-applet").attribute("xmlns").value(), "http://www.quorlex.com/xml/quorlex-applet");
    pugi::xml_node actions = s.child("actions");
    EXPECT_EQ(std::distance(actions.attributes_begin(), actions.attributes_end()), 3);
    EXPECT_FALSE(actions.first_child());
    EXPECT_FALSE(s.child("clues"));
    EXPECT_FALSE(s.attribute("show-alphabet"));
    EXPECT_TRUE(doc->child("quorlex-applet").child("rectangular-puzzle"));

    // A completion message of two lines runs together.
    props.CompletionMessage = QStringLiteral("Muy\r\nbien");
    EXPECT_STREQ(Settings().child("completion").child_value(), "Muybien");

    // Going to an empty address: an empty element apart from its attributes.
    props.FinishedGotoURL = true;
    s = Settings();
    EXPECT_FALSE(s.child("completion").first_child());
    EXPECT_FALSE(s.child("completion").attribute("target-url"));
    EXPECT_STREQ(s.child("completion").attribute("friendly-submit").value(), "false");

    // Script addresses are kept out; web addresses go in.
    props.FinishedURL = QStringLiteral("javascript:alert(1)");
    EXPECT_FALSE(Settings().child("completion").attribute("target-url"));
    props.FinishedURL = QStringLiteral("https://a.org/done");
    EXPECT_STREQ(Settings().child("completion").attribute("target-url").value(), "https://a.org/done");

    props.Buttons = (1 << JbSubmit) | (1 << JbSave) | (1 << JbPencil);
    props.ButCapts[JbSubmit] = QStringLiteral("Enviar");
    props.SubmitURL = QStringLiteral("javascript:steal()");
    props.SaveURL = QStringLiteral("save.php");
    s = Settings();
    EXPECT_STREQ(s.child("actions").child("submit").attribute("label").value(), "Enviar");
    EXPECT_STREQ(s.child("actions").child("submit").attribute("target-url").value(), "");
    EXPECT_STREQ(s.child("actions").child("save").attribute("target-url").value(), "save.php");
    EXPECT_STREQ(s.child("actions").child("pencil").attribute("label").value(), "");

    // An upload: friendly submit, no addresses on submit and save.
    upload = true;
    s = Settings();
    EXPECT_STREQ(s.child("completion").attribute("friendly-submit").value(), "true");
    EXPECT_FALSE(s.child("actions").child("submit").attribute("target-url"));
    EXPECT_FALSE(s.child("actions").child("save").attribute("target-url"));
}

TEST_F(AppletFiles, CodedPuzzleShowsAlphabetWithoutClues)
{
    grid->ClueSettings().Numbering = TNumberingMethod::ByLetter;
    props.IntClues = true;
    const pugi::xml_node s = Settings();
    EXPECT_STREQ(s.attribute("show-alphabet").value(), "true");
    EXPECT_FALSE(s.child("clues"));
}

// The string literal of a data file, unescaped.
QByteArray DataFileXML(const QByteArray& js)
{
    const QByteArray head = "var CrosswordPuzzleData = \"";
    if (!js.startsWith(head) || !js.endsWith("\";"))
        return {};
    const QByteArray body = js.mid(head.size(), js.size() - head.size() - 2);
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == '\\' && i + 1 < body.size())
            ++i;
        else if (body[i] == '"')
            return {}; // an unescaped quote would end the string
        out += body[i];
    }
    return out;
}

TEST(AppletData, JavaScriptDataGolden)
{
    EXPECT_EQ(
        JavaScriptData("<?xml version=\"1.0\"?><a t=\"x\r\ny\">q\"b\\c\r\nd\ne\rf</a>"),
        QByteArray(
            "var CrosswordPuzzleData = \"<?xml version=\\\"1.0\\\"?><a t=\\\"xy\\\">q\\\"b\\\\cd&#10;e&#13;f</a>\";"));
}

TEST_F(AppletFiles, DataFileZippedAndPlainXML)
{
    grid->GetSq(1, 1)->Clue(true)->TextClue = QStringLiteral("Dice \"hola\" \\ adiós\nsegunda línea");
    const QString dir = TempDir();
    exporter->GetXML(dir + QStringLiteral("/Puz.js"), true, false, nullptr, true, true);
    const QByteArray js = ReadBytes(dir + QStringLiteral("/Puz.js"));
    EXPECT_FALSE(js.contains('\r'));
    EXPECT_FALSE(js.contains('\n'));
    EXPECT_FALSE(js.startsWith("\xEF\xBB\xBF"));
    const QByteArray xml = DataFileXML(js);
    ASSERT_FALSE(xml.isEmpty()) << js.constData();
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_buffer(xml.constData(), size_t(xml.size())));
    EXPECT_TRUE(QString::fromUtf8(xml).contains(QStringLiteral("Dice \"hola\" \\ adiós")));

    // The zipped XML: one deflated entry named like the archive.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(dir + QStringLiteral("/Puz.jpz")).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_get_num_entries(z, 0), 1);
    EXPECT_STREQ(zip_get_name(z, 0, 0), "Puz.jpz");
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    QByteArray inner(qsizetype(st.size), '\0');
    zip_file_t* f = zip_fopen_index(z, 0, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(zip_fread(f, inner.data(), st.size), zip_int64_t(st.size));
    zip_fclose(f);
    zip_close(z);
    EXPECT_EQ(inner, xml);

    exporter->GetXML(dir + QStringLiteral("/Puz.js"), false, false, nullptr, true, true);
    EXPECT_EQ(ReadBytes(dir + QStringLiteral("/Puz.xml")), xml);
}

class AppletPage : public AppletFiles {
protected:
    void SetUp() override
    {
        AppletFiles::SetUp();
        dir = TempDir();
        player = dir + QStringLiteral("/install/QuorlexApp");
        QDir().mkpath(player);
        for (const char* s : {"jquery.js", "raphael.js", "Quorlex.js"})
            WriteTemplate(player, QLatin1String(s), "// player");
        exporter->PlayerDir = player;
        QDir().mkpath(dir + QStringLiteral("/site"));
        page = dir + QStringLiteral("/site/p.html");
        tem = WriteTemplate(dir, QStringLiteral("t.html"), "<QXJAVAAPP>sample<QXENDJAVAAPP>|<QXIFJAVA>j</QXIFJAVA>");
    }
    QString Export(bool silent = true)
    {
        THTMExportOpts o;
        exporter->ExportHTMLWithTemplate(tem, page, o, true, false, false, silent);
        return ReadPage(page);
    }
    QString dir, player, page, tem;
};

TEST_F(AppletPage, ScriptBlock)
{
    const QString text = Export();
    EXPECT_EQ(text,
              QStringLiteral("<script src=\"QuorlexApp/jquery.js\"></script><script src=\"QuorlexApp/raphael.js\">"
                             "</script><script src=\"QuorlexApp/Quorlex.js\"></script><script src=\"p.js\"></script>"
                             "<script>\r\n$(function(){ $(\"#QuorlexPuz\").Quorlex(CrosswordPuzzleData,null,    "
                             "{SUBMITMETHOD:\"POST\",PROGRESS :  \"\" } );});</script>\r\n"
                             "<div id=\"QuorlexPuz\"></div>|j"));
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/site/QuorlexApp/Quorlex.js")).isFile());
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/site/p.js")).isFile());

    struct Case {
        const char* codeBase;
        const char* submit;
        const char* wantBase;
        const char* wantSubmit;
    };
    for (const Case& c :
         std::vector<Case>{{"https://cdn.org/app", "https://a.org/s?x=\"1\"</script>", "https://cdn.org/app/",
                            "SUBMIT   :   \"https://a.org/s?x=\\\"1\\\"\\u003c/script>\","},
                           {"javascript:alert(1)//", "javascript:alert(1)", "", "SUBMIT   :   \"\","},
                           {"\" onerror=\"x", "send.php", "&quot; onerror=&quot;x/", "SUBMIT   :   \"send.php\","}}) {
        SCOPED_TRACE(c.codeBase);
        props.CodeBase = QString::fromUtf8(c.codeBase);
        props.SubmitURL = QString::fromUtf8(c.submit);
        props.Buttons = 1 << JbSubmit;
        const QString t = Export();
        EXPECT_TRUE(t.startsWith(QStringLiteral("<script src=\"") + QString::fromUtf8(c.wantBase)
                                 + QStringLiteral("QuorlexApp/jquery.js\">")))
            << t.toStdString();
        EXPECT_TRUE(t.contains(QString::fromUtf8(c.wantSubmit))) << t.toStdString();
        EXPECT_FALSE(t.contains(QStringLiteral("</script><script>alert")));
    }
}

TEST_F(AppletPage, MissingPlayerIsReported)
{
    QFile::remove(player + QStringLiteral("/Quorlex.js"));
    MsgBoxes().Clear();
    Export(false);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("Quorlex.js")));
    EXPECT_EQ(port.shownFiles,
              (QStringList{QStringLiteral("p.html"), QStringLiteral("p.js"), QStringLiteral("QuorlexApp")}));

    exporter->PlayerDir = dir + QStringLiteral("/nowhere/QuorlexApp");
    MsgBoxes().Clear();
    Export(false);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("QuorlexApp")));
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(dir + QStringLiteral("/nowhere/QuorlexApp")));
}

TEST_F(AppletPage, PlayerCopyFollowsNoLinks)
{
    WriteTemplate(dir, QStringLiteral("secret.txt"), "secret");
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/secret.txt"), player + QStringLiteral("/leak.txt")));
    ASSERT_TRUE(QFile::link(dir, player + QStringLiteral("/up")));
    QDir().mkpath(player + QStringLiteral("/img"));
    WriteTemplate(player + QStringLiteral("/img"), QStringLiteral("b.png"), "png");
    Export();
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/site/QuorlexApp/img/b.png")).isFile());
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/site/QuorlexApp/leak.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/site/QuorlexApp/up")));
}

// ---------------------------------------------------------------- reading back

TEST(AppletRead, JavaScriptDataUnescapes)
{
    const QByteArray head("var CrosswordPuzzleData = \"");
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<QByteArray> xml;
    };
    const std::vector<Case> cases = {
        {"no declaration", "var Other = \"<a/>\";", std::nullopt},
        {"declaration without its quote", "var CrosswordPuzzleData = <a/>;", std::nullopt},
        {"nothing after the quote", head, std::nullopt},
        {"one byte after the quote", head + ";", std::nullopt},
        {"empty string", head + "\";", QByteArray()},
        {"blanks around", head + "<a/>\";\r\n  ", QByteArray("<a/>")},
        {"escaped quote", head + "<a t=\\\"x\\\"/>\";", QByteArray("<a t=\"x\"/>")},
        {"escaped backslash", head + "<a>b\\\\c</a>\";", QByteArray("<a>b&#92;c</a>")},
        {"backslash before u", head + "<a>\\\\u00f1</a>\";", QByteArray("<a>&#92;u00f1</a>")},
        {"unicode escape", head + "<a>\\u00f1\\u00D1</a>\";", QByteArray("<a>&#x00f1;&#x00D1;</a>")},
        {"line escapes go", head + "<a>x\\r\\ny\\nz</a>\";", QByteArray("<a>xyz</a>")},
        {"short u escape", head + "<a/>\\u0\";", QByteArray("<a/>u0")},
        {"u takes any four", head + "<a>\\u0</a>\";", QByteArray("<a>&#x0</a;>")},
        {"other escapes", head + "<a>\\t\\'</a>\";", QByteArray("<a>t'</a>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlFromJavaScriptData(c.bytes), c.xml);
    }
}

TEST(AppletRead, JavaScriptDataReadsBackWhatWasWritten)
{
    const QByteArray xml("<?xml version=\"1.0\"?><a t=\"x\\y\">q\"b\\c &#10; \xC3\xB1</a>");
    const std::optional<QByteArray> back = XmlFromJavaScriptData(JavaScriptData(xml));
    ASSERT_TRUE(back);
    pugi::xml_document parsed;
    ASSERT_TRUE(parsed.load_buffer(back->constData(), size_t(back->size())));
    EXPECT_STREQ(parsed.child("a").attribute("t").value(), "x\\y");
    EXPECT_STREQ(parsed.child("a").text().get(), "q\"b\\c \n \xC3\xB1");
}

// A ZIP archive of the named entries, in order.
QByteArray ZipOf(const std::vector<std::pair<const char*, QByteArray>>& entries)
{
    const QString file = TempDir() + QStringLiteral("/archivo.zip");
    QFile::remove(file);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    if (!z)
        return {};
    for (const auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        EXPECT_GE(zip_file_add(z, name, src, ZIP_FL_ENC_UTF_8), 0);
    }
    EXPECT_EQ(zip_close(z), 0);
    return ReadBytes(file);
}

TEST(AppletRead, ZippedFilesGiveTheirFirstEntry)
{
    EXPECT_EQ(XmlFromAppletFile("<quorlex/>"), QByteArray("<quorlex/>"));
    EXPECT_EQ(XmlFromAppletFile(ZipOf({{"uno.xml", "<uno/>"}, {"dos.xml", "<dos/>"}})), QByteArray("<uno/>"));
    // Bytes that only begin like an archive are the document itself.
    EXPECT_EQ(XmlFromAppletFile("PK\x03\x04 no zip"), QByteArray("PK\x03\x04 no zip"));
    // An entry whose packed data is damaged: its checksum fails.
    QByteArray damaged = ZipOf({{"uno.xml", QByteArray(2000, 'x')}});
    ASSERT_GT(damaged.size(), 40);
    damaged[30 + 7 + 3] = char(damaged[30 + 7 + 3] ^ 0x55);
    EXPECT_THROW(XmlFromAppletFile(damaged), EExportError);
}

TEST(AppletRead, AnEntryPastTheLimitIsRefused)
{
    // Zeros pack small: the archive is tiny, its entry is not.
    const QByteArray big(qsizetype(TXMLLimits::MaxFileBytes) + 1, '\0');
    const QByteArray zip = ZipOf({{"big.xml", big}});
    ASSERT_LT(zip.size(), 1024 * 1024);
    try {
        XmlFromAppletFile(zip);
        ADD_FAILURE() << "no refusal";
    } catch (const EExportError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("demasiado grande"))) << e.Message().toStdString();
    }
    EXPECT_EQ(XmlFromAppletFile(ZipOf({{"limit.xml", big.left(1000)}})).size(), 1000);
}

TEST_F(AppletFiles, AllThreeFormsReadBackTheSameDocument)
{
    grid->GetSq(1, 1)->Clue(true)->TextClue = QStringLiteral("Barra \\ y eñe \\u00f1");
    const QString dir = TempDir();
    exporter->GetXML(dir + QStringLiteral("/Puz.js"), true, false, nullptr, true, true);
    exporter->GetXML(dir + QStringLiteral("/Plano.xml"), false, false, nullptr, false, false);
    const std::optional<QByteArray> fromJs = XmlFromJavaScriptData(ReadBytes(dir + QStringLiteral("/Puz.js")));
    ASSERT_TRUE(fromJs);
    const QByteArray fromJpz = XmlFromAppletFile(ReadBytes(dir + QStringLiteral("/Puz.jpz")));
    const QByteArray plain = XmlFromAppletFile(ReadBytes(dir + QStringLiteral("/Plano.xml")));
    auto canonical = [](const QByteArray& b) {
        pugi::xml_document d;
        EXPECT_TRUE(d.load_buffer(b.constData(), size_t(b.size())));
        std::ostringstream s;
        d.save(s, "", pugi::format_raw);
        return s.str();
    };
    EXPECT_EQ(canonical(*fromJs), canonical(fromJpz));
    EXPECT_EQ(canonical(plain), canonical(fromJpz));
    EXPECT_NE(canonical(fromJpz).find("Barra \\ y eñe \\u00f1"), std::string::npos);
}

} // namespace
} // namespace qlx::test
