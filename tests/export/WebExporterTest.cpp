// The web exporter: the tag language and its edge cases, picture files and
// their palettes, the column layout, names, and the text that reaches pages.

#include "export/WebExporter.h"

#include "base/Exceptions.h"
#include "tests/export/WebFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// Each test gets a new folder, the small crossword, a scripted port and an exporter joined to
// both. A test sets up the grid or the port's answers, calls Run with a template, then checks the
// returned text and what the port recorded.
class WebPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = WebCrossword(host);
        dir = TempDir();
        exporter = std::make_unique<TWebExporter>(&port, grid.get(), nullptr);
        page = dir + QStringLiteral("/page.html");
    }
    // Expands a template given as text; returns the page text.
    QString Run(const QByteArray& templ, THTMExportOpts opts = {}, bool silent = true)
    {
        // The template goes into a subfolder of its own, so it cannot be mixed up with the page
        // and pictures written to the folder above.
        const QString tem = WriteTemplate(dir + QStringLiteral("/tpl"), QStringLiteral("t.html"), templ);
        // Tests that check message boxes or the list of exported files pass silent as false; the
        // others leave it on.
        exporter->ExportHTMLWithTemplate(tem, page, opts, false, false, false, silent);
        return ReadPage(page);
    }
    // The order of these members matters: they are destroyed in reverse, so the exporter goes
    // before the port and grid it points to, and the grid before its host.
    FakeGridHost host;
    std::unique_ptr<TGrid> grid;
    FakeWebPort port;
    std::unique_ptr<TWebExporter> exporter;
    QString dir, page;
};

TEST_F(WebPage, TagLanguage)
{
    struct Case {
        const char* name;
        // Changes the fresh grid before the export; null leaves the grid as WebCrossword made it.
        std::function<void(TGrid&)> setup;
        const char* templ;
        const char* want;
    };
    const std::vector<Case> cases = {
        {"no tags: copied, copyright sign folded", nullptr, "<p>a &copy; © b</p>", "<p>a &copy; b</p>"},
        {"titled: IF kept, IFNO dropped", [](TGrid& g) { g.Texts().TitleText = QStringLiteral("T"); },
         "<QXIFTITLE>[<QXTITLE>]</QXIFTITLE><QXIFNOTITLE>none</QXIFNOTITLE>", "[T]"},
        {"untitled: IFNO kept", nullptr, "<QXIFTITLE>[<QXTITLE>]</QXIFTITLE><QXIFNOTITLE>none</QXIFNOTITLE>", "none"},
        {"two sections of one name", [](TGrid& g) { g.Texts().TitleText = QStringLiteral("T"); },
         "<QXIFTITLE>a</QXIFTITLE>-<QXIFTITLE>b</QXIFTITLE>", "a-b"},
        {"different names nest", [](TGrid& g) { g.Texts().AuthorText = QStringLiteral("A"); },
         "<QXIFAUTHOR>x<QXIFTITLE>t</QXIFTITLE>y</QXIFAUTHOR>", "xy"},
        {"title escaped", [](TGrid& g) { g.Texts().TitleText = QStringLiteral("a<b & c"); }, "<QXTITLE>",
         "a&lt;b &amp; c"},
        {"adjacent tags", [](TGrid& g) { g.Texts().AuthorText = QStringLiteral("Z"); }, "<QXAUTHOR><QXAUTHOR>", "ZZ"},
        {"adjacent empty tags", nullptr, "[<QXAUTHOR><QXAUTHOR>]", "[]"},
        {"puzzle off: empty", nullptr, "[<QXPUZZLE>]", "[]"},
        {"charset and root", nullptr, "<QXCLUECHARSET>|<QXFILEROOT>", "utf-8|page"},
        {"font tags vanish", nullptr, "<QXFONT>x<QXENDFONT>", "x"},
        {"static page is not interactive", nullptr, "<QXIFJAVA>j</QXIFJAVA><QXIFNOJAVA>s</QXIFNOJAVA>", "s"},
        {"coded", [](TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::ByLetter; }, "<QXIFCODED>c</QXIFCODED>",
         "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid for each case keeps one case's title or author out of the next. The exporter
        // was given a plain pointer to the old grid, so it has to be made anew as well.
        grid = WebCrossword(host);
        exporter = std::make_unique<TWebExporter>(&port, grid.get(), nullptr);
        // Calling an empty std::function would throw, so cases without a setup skip it.
        if (c.setup)
            c.setup(*grid);
        EXPECT_EQ(Run(c.templ), QString::fromUtf8(c.want));
    }
    // All cases ran with default options, where the puzzle is off, so no picture may have been
    // written.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/page.png")));
}

TEST_F(WebPage, PageIsUtf8WithMarkAndUtf8TemplatesStayUtf8)
{
    grid->Texts().TitleText = QStringLiteral("Año");
    // No byte-order mark, valid UTF-8: read as UTF-8.
    EXPECT_EQ(Run("Niño <QXTITLE>"), QStringLiteral("Niño Año"));
    // Run returns the text with the mark already removed, so only the raw bytes can show that it
    // was written.
    EXPECT_TRUE(ReadBytes(page).startsWith("\xEF\xBB\xBF"));
    // Not UTF-8: the ANSI code page.
    EXPECT_EQ(Run("Ni\xF1o"), QStringLiteral("Niño"));
}

TEST_F(WebPage, MalformedTemplatesStopWithTheirMessage)
{
    grid->Texts().TitleText = QStringLiteral("T");
    struct Case {
        const char* templ;
        const char* message;
    };
    // The text for an unclosed QXIFNOAUTHOR names QXIFAUTHOR, both for the opening tag and for the
    // missing closing one.
    for (const Case& c : std::vector<Case>{
             {"<QXIFTITLE>never closed", "Contenido de plantilla <QXIFTITLE> declaración sin </QXIFTITLE>"},
             {"<QXIFNOAUTHOR>never closed", "Contenido de plantilla <QXIFAUTHOR> declaración sin </QXIFAUTHOR>"},
             {"<QXPROMPT no end", "Formato no válido para <QXPROMPT ...>"}}) {
        SCOPED_TRACE(c.templ);
        // Boxes from the case before would spoil the count of one below.
        MsgBoxes().Clear();
        QFile::remove(page);
        // The message comes first and EAbort then ends the export, so the caller has nothing more
        // to report.
        EXPECT_THROW(Run(c.templ, {}, false), EAbort);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, QString::fromUtf8(c.message));
        EXPECT_FALSE(QFileInfo::exists(page));
        // The progress window is closed whatever ends the export.
        EXPECT_EQ(port.log.last(), QStringLiteral("closed"));
    }
}

TEST_F(WebPage, PromptsAskTheUser)
{
    // Run is silent here, yet the question still reaches the port: silence does not cover prompt
    // tags. The text after the tag name is passed on as the question.
    port.promptAnswer = QStringLiteral("Lunes");
    EXPECT_EQ(Run("Día: <QXPROMPT ¿Qué día?>."), QStringLiteral("Día: Lunes."));
    EXPECT_EQ(port.questions, QStringList{QStringLiteral("¿Qué día?")});
}

TEST_F(WebPage, PicturesComeInPairs)
{
    // Both kinds of solution are asked for at once, to show that they share one file pair and do
    // not overwrite or double each other in the list.
    THTMExportOpts o;
    o.DoPuz = true;
    o.DoSol = true;
    o.DoNumSol = true;
    const QString text = Run("<QXPUZZLE>|<QXSOLUTION>|<QXSOLUTIONURL>", o, false);
    for (const char* name : {"page", "page_sol"}) {
        SCOPED_TRACE(name);
        const QImage one(dir + u'/' + QLatin1String(name) + QStringLiteral(".png"));
        const QImage two(dir + u'/' + QLatin1String(name) + QStringLiteral("@2x.png"));
        ASSERT_FALSE(one.isNull());
        ASSERT_FALSE(two.isNull());
        // Cell sizes are whole pixels: twice the resolution gives twice the
        // size up to rounding.
        EXPECT_NEAR(two.width(), 2 * one.width(), one.width() / 10);
        EXPECT_NEAR(two.height(), 2 * one.height(), one.height() / 10);
        // The page gives the size of the single picture and offers the @2x file only as a denser
        // source, so both take up the same room on the page.
        EXPECT_TRUE(text.contains(QStringLiteral("src=\"") + QLatin1String(name) + QStringLiteral(".png\" width=\"")
                                  + QString::number(one.width()) + QStringLiteral("\" height=\"")
                                  + QString::number(one.height())));
        EXPECT_TRUE(text.contains(QLatin1String(name) + QStringLiteral("@2x.png 2x")));
    }
    // The address tag gives the bare file name, because page and picture lie in the same folder.
    EXPECT_TRUE(text.endsWith(QStringLiteral("|page_sol.png")));
    // Only one solution, under the "_sol" name, and the files are listed.
    EXPECT_EQ(port.shownFiles,
              (QStringList{QStringLiteral("page.html"), QStringLiteral("page.png"), QStringLiteral("page@2x.png"),
                           QStringLiteral("page_sol.png"), QStringLiteral("page_sol@2x.png")}));
    EXPECT_EQ(port.shownPage, page);
    EXPECT_EQ(port.shownHint, QStringLiteral("Puede arrastrar y soltar los archivos para copiarlos."));
    EXPECT_EQ(port.shownHelp, 5016);
}

TEST_F(WebPage, ExistingPictureIsReplacedOnlyWhenTheUserSaysSo)
{
    // WriteTemplate serves here as a plain file writer, to put a picture in the way of the export.
    WriteTemplate(dir, QStringLiteral("page.png"), "old");
    THTMExportOpts o;
    o.DoPuz = true;
    // The answer must be queued before the export starts, since the question comes up during Run.
    MsgBoxes().Queue(IDNO);
    EXPECT_THROW(Run("<QXPUZZLE>", o, false), EAbort);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("El archivo %1 ya existe. ¿Desea reemplazarlo?").arg(dir + QStringLiteral("/page.png")));
    // After a "no" the old picture keeps its bytes and the page is not written either, so no page
    // is left pointing at a picture that does not belong to it.
    EXPECT_EQ(ReadBytes(dir + QStringLiteral("/page.png")), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(page));
}

TEST_F(WebPage, PdfByThePrintout)
{
    THTMExportOpts o;
    o.DoPDF = true;
    EXPECT_EQ(Run("<QXIFPDF><a href=\"<QXPDFURL>\">pdf</a></QXIFPDF>", o),
              QStringLiteral("<a href=\"page.pdf\">pdf</a>"));
    // The port receives the full path to write to, while the page links to the file name alone.
    EXPECT_EQ(port.pdfs, QStringList{dir + QStringLiteral("/page.pdf")});
}

TEST_F(WebPage, ClueListsAndColumnLayoutCloseWhatTheyOpen)
{
    grid->ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
    // The values 0, 1 and 9 lie outside the range of 2 to 5 columns and test the clamping.
    for (int columns : {0, 1, 2, 3, 5, 9}) {
        SCOPED_TRACE(columns);
        THTMExportOpts o;
        o.DoGridClueColumns = true;
        o.DoTextClues = true;
        o.ColumnNum = columns;
        const QString text = Run("<QXGRIDCLUECOLUMNS>\n<QXCLUES>", o);
        EXPECT_TRUE(text.contains(QStringLiteral("Felino")));
        EXPECT_TRUE(text.contains(QStringLiteral("Remolcar")));
        // Opening tags are counted without their closing bracket because they may carry
        // attributes.
        for (const char* tag : {"table", "tr", "td"})
            EXPECT_EQ(text.count(QStringLiteral("<") + QLatin1String(tag)),
                      text.count(QStringLiteral("</") + QLatin1String(tag) + u'>'))
                << tag;
        // Widths are whole percentages: 0 and 1 become 2 columns of 50%, 3 columns get 100 / 3 =
        // 33%, and 9 becomes 5 columns of 20%.
        const int clamped = std::clamp(columns, 2, 5);
        EXPECT_TRUE(text.contains(QStringLiteral("<td width=\"%1%\">").arg(100 / clamped)));
    }
}

TEST_F(WebPage, ColumnLayoutBreaksBetweenCluesOnly)
{
    // Clues long enough to wrap over several lines of the page's source.
    const QStringList words
        = {QStringLiteral("Alfa"), QStringLiteral("Bravo"), QStringLiteral("Charlie"), QStringLiteral("Delta")};
    int k = 0;
    for (int i = 0; i < grid->xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (TClue* clue = grid->Square(i)->Clue(across)) {
                // The words are handed out in turn and start over if there are more clues than
                // words.
                const QString w = words[k++ % words.size()];
                // Each clue begins and ends with a marker of its own. For "Alfa" that is
                // "Alfainicio ", twelve times "palabra " (96 characters) and "Alfafinal", 116
                // characters in all.
                clue->TextClue = w + QStringLiteral("inicio ") + QStringLiteral("palabra ").repeated(12) + w
                    + QStringLiteral("final");
            }
    for (const TClueNumAlign align : {TClueNumAlign::numAlignNone, TClueNumAlign::numAlignRight})
        for (int columns : {2, 3, 4}) {
            SCOPED_TRACE(columns);
            grid->ClueSettings().ClueProps.NumAlign = align;
            THTMExportOpts o;
            o.DoGridClueColumns = true;
            o.ColumnNum = columns;
            const QString text = Run("<QXGRIDCLUECOLUMNS>", o);
            // Each column starts a cell of a given width.
            const QStringList cells = text.split(QStringLiteral("<td width="));
            // Splitting at n cell starts gives n + 1 pieces, the first being what precedes the
            // columns.
            ASSERT_GE(cells.size(), columns + 1);
            for (const QString& w : words) {
                // A clue cut by a column break would have its first marker in one piece and its
                // last in the next, so the counts there would be 1 and 0.
                const QString first = w + QStringLiteral("inicio"), last = w + QStringLiteral("final");
                for (const QString& cell : cells)
                    EXPECT_EQ(cell.count(first), cell.count(last)) << w.toStdString() << "\n" << text.toStdString();
            }
        }
}

TEST_F(WebPage, StylesCarryTheFontAsASafeCSSString)
{
    // The font name tries to close the style element and open a script. Angle brackets, braces,
    // semicolon and backslash must be dropped, which leaves "Evil/stylescriptx" inside the quotes.
    grid->ClueSettings().ClueFont = TFont(QStringLiteral("Evil</style><script>x{};\\"), 12);
    THTMExportOpts o;
    o.HTMOpts.IncludeFont = true;
    const QString text = Run("<QXSTYLES>", o);
    EXPECT_TRUE(text.contains(QStringLiteral("font-size: 12pt; font-family: \"Evil/stylescriptx\"; }")))
        << text.toStdString();
    // Only the style element and its comment open tags.
    EXPECT_EQ(text.count(u'<'), 3);
}

TEST(WebText, WebSafe)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Accents are dropped, but German umlauts and ß become two letters, as in "AErger" and
    // "strasse". Blanks turn into underscores, hyphens and dots stay, and the other signs vanish.
    for (const Case& c : std::vector<Case>{{"Año Nuevo+(1)", "Ano_Nuevo1"},
                                           {"Ärger Öl Über", "AErger_OEl_UEber"},
                                           {"straße-ç.x", "strasse-c.x"},
                                           {"a/b\\c:d", "abcd"},
                                           {"", ""}})
        EXPECT_EQ(TWebExporter::WebSafe(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(WebText, AddressesAndEscapes)
{
    struct Case {
        const char* in;
        const char* out;
    };
    // Full http and https addresses and relative ones pass unchanged; anything else becomes empty.
    // A leading blank or capitals must not hide a script scheme, "//evil.org/x" would lead to
    // another host, and a line break spoils an otherwise good address.
    for (const Case& c : std::vector<Case>{{"https://a.org/x?y=1", "https://a.org/x?y=1"},
                                           {"http://a.org", "http://a.org"},
                                           {"save.php", "save.php"},
                                           {"../cgi/save", "../cgi/save"},
                                           {"javascript:alert(1)", ""},
                                           {" JavaScript:alert(1)", ""},
                                           {"data:text/html,x", ""},
                                           {"//evil.org/x", ""},
                                           {"http:relative", ""},
                                           {"https://a.org/\nx", ""}})
        EXPECT_EQ(SafeWebAddress(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    EXPECT_EQ(JSString(QStringLiteral("a\"b\\c</script>\r\n")), QStringLiteral("a\\\"b\\\\c\\u003c/script>\\r\\n"));
    EXPECT_EQ(HTMLAttr(QStringLiteral("\" onload='x' <&>")), QStringLiteral("&quot; onload=&#39;x&#39; &lt;&amp;&gt;"));
    // Each family is quoted by itself, so the commas still separate the names and "Sans Serif"
    // stays one name.
    EXPECT_EQ(CSSFontFamily(QStringLiteral("Arial,Helvetica,Sans Serif")),
              QStringLiteral("\"Arial\", \"Helvetica\", \"Sans Serif\""));
}

TEST(WebPictures, PaletteByColourCount)
{
    const QString dir = TempDir();
    struct Case {
        int colours;
        int depth; // the PNG's bit depth
        int colorType; // 3 palette, 2 RGB
    };
    // The cases stand at the limits: up to 16 colours take a 4-bit palette, 17 to 255 an 8-bit
    // one, and 300 no longer fit a palette and are saved as RGB.
    for (const Case& c : std::vector<Case>{{2, 4, 3}, {16, 4, 3}, {17, 8, 3}, {255, 8, 3}, {300, 8, 2}}) {
        SCOPED_TRACE(c.colours);
        QImage img(40, 40, QImage::Format_RGB888);
        img.fill(Qt::white);
        // White is one of the colours, so one fewer is painted. Blue is always 7, which keeps them
        // all apart from white, and i / 256 in green keeps pixel 256 (0, 1, 7) apart from pixel 0
        // (0, 0, 7).
        for (int i = 0; i < c.colours - 1; ++i)
            img.setPixelColor(i % 40, i / 40, QColor(i % 256, i / 256, 7));
        EXPECT_EQ(CountBitmapColours(img), c.colours);
        const QString file = dir + QStringLiteral("/p%1.png").arg(c.colours);
        SaveWebPicture(img, file);
        const QByteArray b = ReadBytes(file);
        ASSERT_GT(b.size(), 26);
        // In a PNG the 8 signature bytes, the chunk's length and type (4 + 4) and width and height
        // (4 + 4) come first, so bit depth is byte 24 and colour type byte 25.
        EXPECT_EQ(int(uint8_t(b[24])), c.depth);
        EXPECT_EQ(int(uint8_t(b[25])), c.colorType);
        // The picture reads back pixel for pixel.
        QImage back(file);
        // The picture is painted again because SaveWebPicture releases the one it is given.
        img = QImage(40, 40, QImage::Format_RGB888);
        img.fill(Qt::white);
        for (int i = 0; i < c.colours - 1; ++i)
            img.setPixelColor(i % 40, i / 40, QColor(i % 256, i / 256, 7));
        EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), img);
    }
}

TEST(WebPictures, GifWithItsColours)
{
    const QString file = TempDir() + QStringLiteral("/g.gif");
    QImage img(30, 20, QImage::Format_RGB888);
    img.fill(QColor(10, 20, 30));
    for (int x = 0; x < 30; ++x)
        img.setPixelColor(x, 5, Qt::black);
    // This copy has to be made before saving, which empties img; it keeps the pixels for the
    // comparison.
    const QImage want = img;
    // The same call that wrote PNG files for .png names must write a GIF for this one.
    SaveWebPicture(img, file);
    EXPECT_TRUE(img.isNull()); // released
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), QByteArray("gif"));
    EXPECT_EQ(reader.read().convertToFormat(QImage::Format_RGB888), want);
}

// Entries of a GIF file's global colour map.
int GifMapEntries(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The 6 signature bytes and the 7 bytes of the screen descriptor, which end just before the
    // colour map.
    const QByteArray head = f.read(13);
    // The top bit of byte 10 says whether a global map follows; without it there are no entries to
    // count.
    if (head.size() < 13 || !(uint8_t(head[10]) & 0x80))
        return 0;
    // The low three bits hold n for a map of 2 to the power n + 1: 1 means 4 entries and 7 means
    // 256.
    return 1 << ((uint8_t(head[10]) & 7) + 1);
}

TEST(WebPictures, GifColourMapHoldsTheColoursUsed)
{
    // A palette of 256 entries of which the picture uses three.
    QImage img(16, 8, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Red equals the index, so all 256 entries differ and the indices 200, 3 and 77 used below are
    // three real colours.
    for (int i = 0; i < 256; ++i)
        table << qRgb(i, 255 - i, (i * 7) & 255);
    img.setColorTable(table);
    img.fill(200);
    for (int x = 0; x < 16; ++x) {
        img.setPixel(x, 2, 3);
        img.setPixel(x, 5, 77);
    }
    // Converted to RGB so that colours are compared and not indices, which change when the map is
    // cut down.
    const QImage want = img.convertToFormat(QImage::Format_RGB888);
    const QString file = TempDir() + QStringLiteral("/used.gif");
    SaveBitmapAsGIF(img, file);
    // Map sizes are powers of two, so three colours need four entries.
    EXPECT_EQ(GifMapEntries(file), 4);
    EXPECT_EQ(QImage(file).convertToFormat(QImage::Format_RGB888), want);

    // A picture of many colours keeps at most 256, every one in use.
    QImage many(64, 64, QImage::Format_RGB32);
    // Red and green alone identify the pixel, so the picture has 64 * 64 = 4096 colours; no
    // channel goes above 252.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            many.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    const QString manyFile = TempDir() + QStringLiteral("/many.gif");
    SaveBitmapAsGIF(many, manyFile);
    const QImage back = QImage(manyFile).convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < back.height(); ++y)
        for (int x = 0; x < back.width(); ++x)
            colours.insert(back.pixel(x, y));
    // Finds the smallest map that holds the colours read back: 100 colours would need 128 entries.
    // A larger map in the file would mean entries that no pixel uses.
    int entries = 2;
    while (entries < colours.size())
        entries *= 2;
    EXPECT_EQ(GifMapEntries(manyFile), entries);
}

TEST(WebPictures, AGifThatCannotBeEncodedNamesTheFormat)
{
    const QString file = TempDir() + QStringLiteral("/none.gif");
    QImage nothing;
    try {
        SaveBitmapAsGIF(nothing, file);
        // Reached only if saving an empty picture throws nothing, which would otherwise let the
        // test pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EExportError& e) {
        EXPECT_EQ(ExceptionText(e), QStringLiteral("No se pudo crear la imagen GIF."));
    }
    // A failed save must not leave an empty or partial file behind.
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(WebPage, SaveDialogAndTemplateList)
{
    // The proposed name is the puzzle's file name without folder and extension, passed through the
    // WebSafe rules: "Año Nuevo+(1).qlx" becomes "Ano_Nuevo1".
    grid->FileState().FName = QStringLiteral("/x/Año Nuevo+(1).qlx");
    port.saveAnswer = dir + QStringLiteral("/out.htm");
    QString name;
    ASSERT_TRUE(exporter->GetHTMLName(name, QStringLiteral("/web"), false));
    EXPECT_EQ(name, dir + QStringLiteral("/out.htm"));
    EXPECT_EQ(port.saveAsked.last(),
              QStringLiteral("/web|Ano_Nuevo1.html|html|Archivo HTML (*.html;*.htm)|*.html;*.htm"));
    // The exporter takes over the extension the user chose, here .htm, although .html was
    // proposed.
    EXPECT_EQ(exporter->HTMLExtension, QStringLiteral(".htm"));
    ASSERT_TRUE(exporter->GetHTMLName(name, QString(), true));
    EXPECT_EQ(port.saveAsked.last(), QStringLiteral("|Ano_Nuevo1.js|js|Archivo de applet JS (*.js)|*.js"));
    // An empty answer stands for a cancelled dialog, which GetHTMLName reports as false.
    port.saveAnswer.reset();
    EXPECT_FALSE(exporter->GetHTMLName(name, QString(), false));

    exporter->TemplateDir = dir + QStringLiteral("/templates");
    // The folder does not exist yet; that gives an empty list and no error.
    EXPECT_TRUE(exporter->GetHTMTemplates(QStringLiteral("HTML")).isEmpty());
    WriteTemplate(dir + QStringLiteral("/templates/html"), QStringLiteral("b.HTML"), "x");
    WriteTemplate(dir + QStringLiteral("/templates/html"), QStringLiteral("a.html"), "x");
    WriteTemplate(dir + QStringLiteral("/templates/html"), QStringLiteral("c.htm"), "x");
    // The format "HTML" is looked up in the lower-case folder "html". The extension counts in any
    // case, .htm files are left out, and the names come sorted without extension, though b was
    // written first.
    EXPECT_EQ(exporter->GetHTMTemplates(QStringLiteral("HTML")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
} // namespace qlx::test
