// The shipped player in a real browser (headless Chromium), on pages that
// the interactive export dialog writes, served from 127.0.0.1 by this test
// with every other host unresolvable. A small driver script, added to the
// page by the server, plays the puzzle with key and mouse events and writes
// what the player shows into the page, which the browser then dumps.

#include "export/ui/AppletExportDi.h"

#include "platform/Registry.h"
#include "tests/export/WebFixtures.h"
#include "tests/webpage/BrowserSite.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// The driver's helpers: the cell under a square, its letter, events.
const char* const kDriverHelpers = R"JS(
function cellRect(x, y) { return document.getElementById("QxCell-" + x + "-" + y).getBoundingClientRect(); }
function centre(x, y) { var r = cellRect(x, y); return { clientX: r.left + r.width / 2, clientY: r.top + r.height / 2,
                                                          bubbles: true, button: 0 }; }
function svg() { return document.querySelector("#QuorlexPuz svg"); }
function clickCell(x, y) { svg().dispatchEvent(new MouseEvent("click", centre(x, y))); }
function key(k) { document.dispatchEvent(new KeyboardEvent("keydown", { key: k, bubbles: true })); }
function typeText(t) { for (var i = 0; i < t.length; i++) key(t.charAt(i)); }
function press(action) { document.querySelector("button[data-action='" + action + "']").click(); }
function letters(w, h) {
  var rows = [];
  for (var y = 1; y <= h; y++) {
    var row = "";
    for (var x = 1; x <= w; x++) { var t = document.getElementById("QxLetter-" + x + "-" + y).textContent; row += t || "."; }
    rows.push(row);
  }
  return rows.join("/");
}
function wrongCells() {
  return Array.prototype.map.call(document.querySelectorAll("rect.QxWrong"), function (r) {
    return r.id.replace("QxCell-", ""); }).sort().join(" ");
}
function message() { return document.getElementById("QuorlexMessage").textContent; }
function report(o) { var p = document.createElement("pre"); p.id = "DriverResult"; p.textContent = JSON.stringify(o);
                     document.body.appendChild(p); }
)JS";

class PlayerPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
        if (chromium.isEmpty())
            GTEST_SKIP() << "chromium is not installed (scripts/setup installs it): browser checks skipped";
        player = QCoreApplication::applicationDirPath() + QStringLiteral("/../QuorlexApp");
        ASSERT_TRUE(QFileInfo::exists(player + QStringLiteral("/raphael.js"))) << player.toStdString();
        key = QStringLiteral("\\Software\\QlxWebTest\\Player")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        TRegistry reg;
        reg.DeleteKey(key);
        site = TempDir() + QStringLiteral("/site");
        QDir().mkpath(site);
        templates = qlx::test::DataFile(QStringLiteral("../../data/Templates"));
        MsgBoxes().Clear();
    }

    // Exports the grid through the dialog with the given buttons.
    void Export(TGrid& g, const QString& page, const QList<const char*>& buttons,
                const std::function<void(TJavaAppProps&)>& adjust)
    {
        TAppletEnv env;
        env.openRegistry = [k = key] {
            auto r = std::make_unique<TRegistry>();
            r->OpenKey(k, true);
            return r;
        };
        env.templateDir = templates;
        env.playerDir = player;
        env.defaultTemplate = QStringLiteral("Default");
        env.htmlExtension = &ext;
        env.webPort = &webPort;
        TAppletExportDi d(env);
        d.SetForGrid(&g);
        d.Prepare();
        d.JavaTemplate->setCurrentText(QStringLiteral("Default"));
        for (QCheckBox* b : d.findChildren<QCheckBox*>(QRegularExpression(QStringLiteral("^J(Reveal|Check|Submit|Save|"
                                                                                         "Revert|SolBut|RevealLet|"
                                                                                         "PencilBut|Timer)$"))))
            b->setChecked(false);
        d.JIncSol->setChecked(true);
        for (const char* b : buttons)
            d.findChild<QCheckBox*>(QString::fromLatin1(b))->setChecked(true);
        d.JSqSize->setValue(30);
        adjust(d.JavaAppProps);
        webPort.saveAnswer = site + u'/' + page;
        MsgBoxes().Queue(IDNO);
        d.JavExp->click();
        ASSERT_TRUE(QFileInfo::exists(site + u'/' + page));
    }

    // Runs the page with the driver; the driver's report.
    QJsonObject Play(const QString& page, const QByteArray& steps, QStringList* requests = nullptr)
    {
        TBrowserSite server(site, QByteArray(kDriverHelpers) + steps);
        dom = RunBrowser(chromium, server, page,
                         {QStringLiteral("--window-size=1000,900"), QStringLiteral("--virtual-time-budget=5000"),
                          QStringLiteral("--dump-dom")},
                         TempDir() + QStringLiteral("/profile"));
        if (requests)
            *requests = server.requests;
        static const QRegularExpression result(QStringLiteral("<pre id=\"DriverResult\">(.*?)</pre>"));
        const QRegularExpressionMatch m = result.match(dom);
        if (!m.hasMatch())
            return {};
        QString json = m.captured(1);
        json.replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }

    QString chromium, player, key, site, templates, dom, ext = QStringLiteral(".html");
    FakeGridHost host;
    FakeWebPort webPort;
};

// A 5×5 word square with a clue on every slot.
std::unique_ptr<TGrid> WordSquare(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(5, 5, &host);
    const std::vector<QString> rows{QStringLiteral("HEART"), QStringLiteral("EMBER"), QStringLiteral("ABUSE"),
                                    QStringLiteral("RESIN"), QStringLiteral("TREND")};
    Paint(*g, rows);
    g->GetNewNumbers();
    g->ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    for (int i = 1; i <= 5; ++i) {
        if (i == 1) {
            for (int x = 1; x <= 5; ++x)
                g->GetSq(x, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Abajo %1").arg(x);
        }
        g->GetSq(1, i)->GetMakeClue(true)->TextClue = QStringLiteral("Fila %1").arg(i);
    }
    g->Texts().TitleText = QStringLiteral("<b>Cuadro</b> & \"más\"");
    return g;
}

TEST_F(PlayerPages, CrosswordIsTypedCheckedRevealedAndReverted)
{
    auto g = WordSquare(host);
    Export(*g, QStringLiteral("square.html"), {"JCheck", "JReveal", "JRevealLet", "JRevert"}, [](TJavaAppProps& p) {
        p.JavaCompleteIfCorrect = true;
        p.CompletionMessage = QStringLiteral("¡Resuelto <b>bien</b>!");
        p.TitleTem = QStringLiteral("%TITLE% <i>x</i>");
        p.ShowWrongLets = true;
        p.ShowWrongCol = 0x0000FF;
    });
    QStringList requests;
    const QJsonObject r = Play(QStringLiteral("square.html"), R"JS(
window.addEventListener("load", function () { setTimeout(function () {
  var out = {};
  out.title = document.querySelector(".QxTitle").textContent;
  typeText("HEART");
  clickCell(1, 2); typeText("EMBXR");
  clickCell(1, 3); typeText("ABUSE");
  clickCell(1, 4); typeText("RESIN");
  clickCell(1, 5); typeText("TRENQ");
  out.typed = letters(5, 5);
  out.messageWhenWrong = message();
  press("check");
  out.wrong = wrongCells();
  out.wrongFill = document.getElementById("QxLetter-4-2").getAttribute("fill");
  clickCell(4, 2); press("reveal-letter");
  out.afterLetter = letters(5, 5);
  out.wrongAfterLetter = wrongCells();
  clickCell(2, 5); press("reveal-word");
  out.afterWord = letters(5, 5);
  out.done = message();
  press("revert");
  out.reverted = letters(5, 5);
  out.messageAfterRevert = message();
  report(out);
}, 100); });
)JS",
                               &requests);
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_EQ(r[QStringLiteral("title")].toString(), QStringLiteral("<b>Cuadro</b> & \"más\" <i>x</i>"));
    EXPECT_EQ(r[QStringLiteral("typed")].toString(), QStringLiteral("HEART/EMBXR/ABUSE/RESIN/TRENQ"));
    EXPECT_EQ(r[QStringLiteral("messageWhenWrong")].toString(), QString());
    EXPECT_EQ(r[QStringLiteral("wrong")].toString(), QStringLiteral("4-2 5-5"));
    EXPECT_EQ(r[QStringLiteral("wrongFill")].toString().toLower(), QStringLiteral("#ff0000"));
    EXPECT_EQ(r[QStringLiteral("afterLetter")].toString(), QStringLiteral("HEART/EMBER/ABUSE/RESIN/TRENQ"));
    EXPECT_EQ(r[QStringLiteral("wrongAfterLetter")].toString(), QStringLiteral("5-5"));
    EXPECT_EQ(r[QStringLiteral("afterWord")].toString(), QStringLiteral("HEART/EMBER/ABUSE/RESIN/TREND"));
    EXPECT_EQ(r[QStringLiteral("done")].toString(), QStringLiteral("¡Resuelto <b>bien</b>!"));
    EXPECT_EQ(r[QStringLiteral("reverted")].toString(), QStringLiteral("...../...../...../...../....."));
    EXPECT_EQ(r[QStringLiteral("messageAfterRevert")].toString(), QString());
    // Markup of the texts stays text: no element came from them.
    EXPECT_FALSE(dom.contains(QStringLiteral("<b>Cuadro"))) << dom.toStdString();
    EXPECT_FALSE(dom.contains(QStringLiteral("<i>x</i>")));
    for (const QString& req : requests)
        EXPECT_TRUE(req == u"/square.html" || req == u"/square.js" || req == u"/driver.js" || req == u"/favicon.ico"
                    || req.startsWith(QStringLiteral("/QuorlexApp/")))
            << req.toStdString();
    EXPECT_TRUE(requests.contains(QStringLiteral("/QuorlexApp/raphael.js")));
}

TEST_F(PlayerPages, WordSearchKeywordIsFoundByDragging)
{
    auto g = std::make_unique<TGrid>(4, 4, &host);
    g->SetWordSearch();
    Paint(*g, {QStringLiteral("GATO"), QStringLiteral("XPEZ"), QStringLiteral("QRSL"), QStringLiteral("MNOP")});
    for (const auto& [from, to, word] :
         {std::tuple{QPoint(1, 1), QPoint(4, 1), "GATO"}, std::tuple{QPoint(2, 2), QPoint(4, 2), "PEZ"}}) {
        auto k = std::make_unique<TKeyWord>();
        k->StartP = from;
        k->EndP = to;
        k->KWord = QString::fromLatin1(word);
        g->KeyWords.push_back(std::move(k));
    }
    Export(*g, QStringLiteral("sopa.html"), {"JRevert"},
           [](TJavaAppProps& p) { p.CompletionMessage = QStringLiteral("Encontradas"); });
    const QJsonObject r = Play(QStringLiteral("sopa.html"), R"JS(
function drag(x1, y1, x2, y2) {
  svg().dispatchEvent(new MouseEvent("mousedown", centre(x1, y1)));
  svg().dispatchEvent(new MouseEvent("mousemove", centre(x2, y2)));
  document.dispatchEvent(new MouseEvent("mouseup", centre(x2, y2)));
}
function found() {
  return Array.prototype.filter.call(document.querySelectorAll(".QxClue"), function (c) {
    return c.style.textDecoration.indexOf("line-through") >= 0; }).map(function (c) {
    return c.querySelector(".QxClueText").textContent; }).join(",");
}
window.addEventListener("load", function () { setTimeout(function () {
  var out = {};
  drag(1, 1, 3, 1);
  out.partial = found();
  drag(4, 1, 1, 1);
  out.reversed = found();
  out.messageOne = message();
  drag(2, 2, 4, 2);
  out.both = found();
  out.done = message();
  report(out);
}, 100); });
)JS");
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_EQ(r[QStringLiteral("partial")].toString(), QString());
    EXPECT_EQ(r[QStringLiteral("reversed")].toString(), QStringLiteral("GATO"));
    EXPECT_EQ(r[QStringLiteral("messageOne")].toString(), QString());
    EXPECT_EQ(r[QStringLiteral("both")].toString(), QStringLiteral("GATO,PEZ"));
    EXPECT_EQ(r[QStringLiteral("done")].toString(), QStringLiteral("Encontradas"));
}

} // namespace
} // namespace qlx::test
