// Pages made by the web exporter from the shipped templates, opened in a
// real browser (headless Chromium) from a server on 127.0.0.1 that this
// test runs, with every other host unresolvable. The puzzle's texts carry
// markup, quotes, ampersands and script addresses: they must show as text,
// and the page must ask for nothing but its own files.

#include "export/WebExporter.h"

#include "tests/export/WebFixtures.h"
#include "tests/webpage/BrowserSite.h"

#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// Holds a script element, an ampersand, quotes and a script address in one text. The address may
// appear as page text but not inside a tag, so ExpectNoInjection looks at tags alone.
const QString kTitle = QStringLiteral("<script>alert(\"t\")</script> & \"q\" javascript:x");
// Read as markup, this would be an img without the grid picture's class, and its source would make
// the browser ask the server for "/x". ExpectNoInjection catches the first, ExpectOnlyOwnFiles the
// second.
const QString kClue = QStringLiteral("<img src=x onerror=alert(1)> & \"c\"");

class BrowserPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        // GTEST_SKIP returns from SetUp and the test body does not run, so no test meets the grid
        // pointer while it is still null.
        if (chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed (scripts/setup installs it): browser checks skipped";
        grid = WebCrossword(host);
        grid->Texts().TitleText = kTitle;
        grid->Texts().AuthorText = QStringLiteral("A & B <b>");
        grid->Texts().DescriptText = QStringLiteral("línea uno\rlínea dos");
        grid->GetSq(1, 1)->Clue(true)->TextClue = kClue;
        // The two citations attack in different ways: this one is a whole script address, while
        // the one at square 1,3 starts with a quote, to close the attribute it is written into and
        // add a handler of its own.
        grid->GetSq(1, 1)->Clue(true)->Citation = QStringLiteral("javascript:alert(document.cookie)");
        grid->GetSq(1, 3)->Clue(true)->Citation = QStringLiteral("\" onmouseover=\"alert(1)");
        // A font name written raw into a style sheet would close the style element here and start
        // a script.
        grid->ClueSettings().ClueFont = TFont(QStringLiteral("Sans</style><script>alert(1)</script>"), 11);
        site = TempDir() + QStringLiteral("/site");
        QDir().mkpath(site);
        templates = qlx::test::DataFile(QStringLiteral("../../data/Templates"));
    }

    // Runs the browser on a page of the site; the DOM or nothing.
    QString Browse(TBrowserSite& server, const QString& page, const QString& screenshot = QString())
    {
        // The budget is virtual time in milliseconds: the page's timers get four seconds before
        // the dump or the picture is taken. A scroll bar would otherwise show in the screenshot.
        QStringList options{QStringLiteral("--hide-scrollbars"), QStringLiteral("--virtual-time-budget=4000")};
        if (screenshot.isEmpty())
            options << QStringLiteral("--dump-dom");
        else
            options << QStringLiteral("--screenshot=") + screenshot << QStringLiteral("--window-size=900,1400");
        // RunBrowser processes events while it waits, which lets the server, living in this same
        // thread, answer the browser. With a screenshot the result is the file, and callers ignore
        // the returned text.
        return RunBrowser(chromium, server, page, options, TempDir() + QStringLiteral("/profile"));
    }

    // Every element of the DOM: no handler attribute, no script address.
    void ExpectNoInjection(const QString& dom)
    {
        // Capture 1 is the element's name, capture 2 its attributes as written. Closing tags do
        // not match, nor does escaped text, which has no bare "<".
        static const QRegularExpression tag(QStringLiteral("<([a-zA-Z][a-zA-Z0-9]*)([^>]*)>"));
        // The blank before "on" is needed: " onerror=" matches, while " content=" does not,
        // because its "on" follows a letter.
        static const QRegularExpression handler(QStringLiteral("\\son[a-z]+\\s*="),
                                                QRegularExpression::CaseInsensitiveOption);
        for (auto it = tag.globalMatch(dom); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            EXPECT_FALSE(handler.match(m.captured(2)).hasMatch()) << m.captured(0).toStdString();
            EXPECT_FALSE(m.captured(2).contains(QStringLiteral("javascript:"), Qt::CaseInsensitive))
                << m.captured(0).toStdString();
            const QString name = m.captured(1).toLower();
            if (name == u"img") {
                EXPECT_TRUE(m.captured(2).contains(QStringLiteral("class=\"GridImg\""))) << m.captured(0).toStdString();
            }
        }
    }

    // Requests start with a slash and the exported names do not, so "/static.html" is looked up as
    // "static.html". The browser asks for the icon by itself. An empty request list passes, so a
    // test that needs a file loaded must check that separately.
    void ExpectOnlyOwnFiles(const TBrowserSite& server, const QStringList& files)
    {
        for (const QString& r : server.requests)
            EXPECT_TRUE(r == u"/favicon.ico" || files.contains(r.mid(1))
                        || r.startsWith(QStringLiteral("/QuorlexApp/")))
                << r.toStdString();
    }

    QString chromium, site, templates;
    FakeGridHost host;
    // Declared after host, so the grid is destroyed first and the host it was made with outlives
    // it.
    std::unique_ptr<TGrid> grid;
    FakeWebPort port;
};

TEST_F(BrowserPages, StaticPageShowsTextsAndTheGrid)
{
    TWebExporter ex(&port, grid.get(), nullptr);
    THTMExportOpts o;
    o.DoPuz = true;
    o.DoTextClues = true;
    o.DoSol = true;
    o.HTMOpts.IncludeFont = true;
    o.HTMOpts.SmallSpace = true;
    o.HTMOpts.Bits = 3;
    ex.ExportHTMLWithTemplate(templates + QStringLiteral("/HTML/Default.html"), site + QStringLiteral("/static.html"),
                              o, false, false, false, false);
    const QStringList files = port.shownFiles;
    TBrowserSite server(site);
    const QString dom = Browse(server, QStringLiteral("static.html"));
    // An empty dump would satisfy every check below that something is absent, so the test stops
    // here.
    ASSERT_FALSE(dom.isEmpty());
    EXPECT_TRUE(
        dom.contains(QStringLiteral("<h1>&lt;script&gt;alert(\"t\")&lt;/script&gt; &amp; \"q\" javascript:x</h1>")))
        << dom.toStdString();
    // Clue lists wrap long lines at blanks.
    EXPECT_TRUE(dom.simplified().contains(QStringLiteral("&lt;img src=x onerror=alert(1)&gt; &amp; \"c\"")))
        << dom.toStdString();
    EXPECT_TRUE(dom.contains(QStringLiteral("A &amp; B &lt;b&gt;")));
    // This page has no script of its own, so any script tag is an injected one. The server must
    // run without a driver here, since a driver adds a tag to the page.
    EXPECT_FALSE(dom.contains(QStringLiteral("<script"))) << dom.toStdString();
    ExpectNoInjection(dom);
    ExpectOnlyOwnFiles(server, files);

    // The grid picture appears in the screenshot pixel for pixel.
    const QString shot = TempDir() + QStringLiteral("/static.png");
    // The same server serves the second run, so the last check of this test covers the requests of
    // both. The screenshot lies outside the site folder and leaves the exported static.png alone.
    Browse(server, QStringLiteral("static.html"), shot);
    // Both images take the same 32-bit format, so that rows can be compared as QRgb values.
    const QImage screen = QImage(shot).convertToFormat(QImage::Format_RGB32);
    const QImage pic = QImage(site + QStringLiteral("/static.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(screen.isNull());
    ASSERT_FALSE(pic.isNull());
    bool found = false;
    // Tries each place where the whole picture fits: one 200 pixels high on a screen of 1400 is
    // tried from y = 0 to 1200. A place is given up at its first differing pixel. This relies on
    // the browser's scale factor of 1.
    for (int y = 0; !found && y + pic.height() <= screen.height(); ++y) {
        for (int x = 0; !found && x + pic.width() <= screen.width(); ++x) {
            bool same = true;
            for (int py = 0; same && py < pic.height(); ++py)
                same = std::equal(reinterpret_cast<const QRgb*>(pic.constScanLine(py)),
                                  reinterpret_cast<const QRgb*>(pic.constScanLine(py)) + pic.width(),
                                  reinterpret_cast<const QRgb*>(screen.constScanLine(y + py)) + x);
            found = same;
        }
    }
    EXPECT_TRUE(found) << "grid picture not on the screenshot";
    ExpectOnlyOwnFiles(server, files);
}

// A clue of one 200-letter word wraps inside its column: the page is no
// wider than the window.
TEST_F(BrowserPages, StaticPageWrapsALongWordInsideItsColumn)
{
    grid->GetSq(1, 1)->Clue(true)->TextClue = QString(200, u'x');
    TWebExporter ex(&port, grid.get(), nullptr);
    THTMExportOpts o;
    o.DoPuz = true;
    o.DoTextClues = true;
    ex.ExportHTMLWithTemplate(templates + QStringLiteral("/HTML/Default.html"), site + QStringLiteral("/largo.html"), o,
                              false, false, false, false);
    // The widths are read before the pre element is added, so it cannot affect them. "900 900"
    // passes, "1500 900" fails.
    TBrowserSite server(site, QByteArrayLiteral(R"JS(
window.addEventListener("load", function () {
  var p = document.createElement("pre"); p.id = "Widths";
  p.textContent = document.documentElement.scrollWidth + " " + window.innerWidth;
  document.body.appendChild(p);
});
)JS"));
    // Browse sets a window size only for screenshots, and this test needs one together with the
    // DOM.
    const QString dom = RunBrowser(chromium, server, QStringLiteral("largo.html"),
                                   {QStringLiteral("--window-size=900,1400"),
                                    QStringLiteral("--virtual-time-budget=4000"), QStringLiteral("--dump-dom")},
                                   TempDir() + QStringLiteral("/profile"));
    static const QRegularExpression widths(QStringLiteral("<pre id=\"Widths\">(\\d+) (\\d+)</pre>"));
    const QRegularExpressionMatch m = widths.match(dom);
    // Without a match both captures would be empty and convert to 0, and the comparison 0 <= 0
    // would pass.
    ASSERT_TRUE(m.hasMatch()) << dom.toStdString();
    EXPECT_LE(m.captured(1).toInt(), m.captured(2).toInt());
}

TEST_F(BrowserPages, InteractivePageRunsThePlayerOnItsData)
{
    TJavaAppProps props;
    props.SqSize = 24;
    props.IntClues = true;
    props.JavaIncSol = true;
    // JbSubmit and JbSave are bit positions, hence the shifts.
    props.Buttons = (1 << JbSubmit) | (1 << JbSave);
    props.SubmitURL = QStringLiteral("javascript:alert(1)");
    props.SaveURL = QStringLiteral("save.php?a=\"1\"</script><script>alert(2)</script>");
    props.CodeBase = QStringLiteral("javascript:alert(3)");
    props.CompletionMessage = QStringLiteral("¡Bien!\r\n\"Hecho\"");
    TWebExporter ex(&port, grid.get(), &props);
    ex.PlayerDir = qlx::test::DataFile(QStringLiteral("web/QuorlexApp"));
    THTMExportOpts o;
    o.DoTextClues = true;
    o.HTMOpts.IncludeFont = true;
    // The message boxes are shared, so earlier entries are cleared for the check after the export
    // to speak of this export alone.
    MsgBoxes().Clear();
    ex.ExportHTMLWithTemplate(templates + QStringLiteral("/Java/Default.html"), site + QStringLiteral("/play.html"), o,
                              true, true, false, false);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    const QStringList files = port.shownFiles;
    EXPECT_TRUE(files.contains(QStringLiteral("play.js")));
    EXPECT_TRUE(files.contains(QStringLiteral("play.xml")));
    TBrowserSite server(site);
    const QString dom = Browse(server, QStringLiteral("play.html"));
    ASSERT_FALSE(dom.isEmpty());
    EXPECT_TRUE(
        dom.contains(QStringLiteral("<p id=\"PlayerTitle\">&lt;script&gt;alert(\"t\")&lt;/script&gt; &amp; \"q\" "
                                    "javascript:x</p>")))
        << dom.toStdString();
    EXPECT_TRUE(dom.contains(QStringLiteral("<p id=\"PlayerCells\">9</p>"))) << dom.toStdString();
    // The script address given as SubmitURL must be dropped, leaving the paragraph empty.
    EXPECT_TRUE(dom.contains(QStringLiteral("<p id=\"PlayerSubmit\"></p>"))) << dom.toStdString();
    // Counts the page's own script tags, so one more from the title, the font name or SaveURL
    // fails. A template or player that gains or loses a script needs a new number here.
    EXPECT_EQ(dom.count(QStringLiteral("<script")), 5) << dom.toStdString();
    EXPECT_FALSE(dom.contains(QStringLiteral("alert(2)</script>")));
    ExpectNoInjection(dom);
    ExpectOnlyOwnFiles(server, files);
    // ExpectOnlyOwnFiles only limits what is asked for; these two show that the data and the
    // player were really requested, despite the script address in CodeBase.
    EXPECT_TRUE(server.requests.contains(QStringLiteral("/play.js")));
    EXPECT_TRUE(server.requests.contains(QStringLiteral("/QuorlexApp/Quorlex.js")));
}

} // namespace
} // namespace qlx::test
