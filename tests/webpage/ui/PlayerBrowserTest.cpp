// The shipped player in a real browser (headless Chromium), on pages that
// the interactive export dialog writes, served from 127.0.0.1 by this test
// with every other host unresolvable. A small driver script, added to the
// page by the server, plays the puzzle with key and mouse events and writes
// what the player shows into the page, which the browser then dumps.

#include "export/ui/AppletExportDi.h"

#include "platform/Registry.h"
#include "tests/common/Property.h"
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
// A click at a height (a fraction of the square) in the middle of a square.
function clickSquareAt(x, y, f) {
  var r = cellRect(x, y);
  svg().dispatchEvent(new MouseEvent("click", { clientX: r.left + r.width / 2, clientY: r.top + r.height * f,
                                                bubbles: true, button: 0 }));
}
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
function textOf(t) {
  var spans = t.querySelectorAll("tspan");
  return spans.length ? Array.prototype.map.call(spans, function (s) { return s.textContent; }).join(" ")
                      : t.textContent;
}
// A clue counts when it is on the page where the solver can see it: a row
// of the list that is the topmost element at its own place, or a clue
// square's text inside its square.
function visibleClues() {
  var out = [];
  Array.prototype.forEach.call(document.querySelectorAll(".QxClue"), function (row) {
    var r = row.getBoundingClientRect();
    if (r.height <= 0 || r.bottom > window.innerHeight || r.right > window.innerWidth) return;
    var hit = document.elementFromPoint(r.left + 3, r.top + r.height / 2);
    if (hit && row.contains(hit)) out.push(row.querySelector(".QxClueText").textContent);
  });
  Array.prototype.forEach.call(document.querySelectorAll(".QxSqClue"), function (t) {
    var r = t.getBoundingClientRect(), id = t.id.split("-"), c = cellRect(+id[1], +id[2]);
    if (r.width > 0 && r.left >= c.left - 1 && r.right <= c.right + 1 && r.top >= c.top - 1 && r.bottom <= c.bottom + 1)
      out.push(textOf(t));
  });
  return out.sort();
}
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

    // Exports the grid through the dialog with the given buttons, at the
    // square size given (0: the size the dialog proposes).
    void Export(TGrid& g, const QString& page, const QList<const char*>& buttons,
                const std::function<void(TJavaAppProps&)>& adjust, int squareSize = 30)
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
        if (squareSize > 0)
            d.JSqSize->setValue(squareSize);
        proposedSquareSize = d.JSqSize->value();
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
        json = ReaderTextUnescaped(json);
        return QJsonDocument::fromJson(json.toUtf8()).object();
    }

    QString chromium, player, key, site, templates, dom, ext = QStringLiteral(".html");
    int proposedSquareSize = 0;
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

// One puzzle of each kind the web export offers, as a solver meets it:
// every clue can be read (in the list beside the grid, or in its clue
// square with the arrows that lead from it), a wrong complete grid leaves
// the solver typing and "Comprobación" marks it, the right solution is
// recognised, the current clue follows the cursor as it is clicked and
// moved by the keys, and after "Solución" and "Revertir" the first letter
// starts the timer again.
struct TKindCase {
    const char* name;
    std::function<std::unique_ptr<TGrid>(FakeGridHost&)> make;
    bool onlyIfCorrect; // the completion waits for a right grid
    QStringList clues; // every clue text, sorted
    QStringList arrows; // "x-y:from>to" of the arrows drawn, sorted
    QStringList moves; // clicks ("c x.y") and keys, from the start...
    QStringList current; // ...and the clue the bar above the grid shows after each
    QString given; // the grid as first shown, when letters are given
    QPoint revealAt; // "Revelar letra" here after "Revertir"...
    QString revealed; // ...shows this grid
};

// The letters of the solution, cell by cell, as the driver's table.
QByteArray SolutionTable(TGrid& g)
{
    QByteArray out = "[";
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x) {
            TSquare* sq = g.GetSq(x, y);
            if (!sq->IsLet() || sq->IsBlank())
                continue;
            out += QStringLiteral("[%1,%2,\"%3\"],").arg(x).arg(y).arg(sq->LetterText()).toUtf8();
        }
    out.chop(1);
    return out + "]";
}

// A 5×5 grid with blocks and a clue on every slot of both directions.
std::unique_ptr<TGrid> Cryptic(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(5, 5, &host);
    Paint(*g,
          {QStringLiteral("HEART"), QStringLiteral("E#B#E"), QStringLiteral("ABUSE"), QStringLiteral("R#S#N"),
           QStringLiteral("TREND")});
    g->GetNewNumbers();
    g->ClueSettings().ClueProps.PrintFormat = 1;
    const struct {
        int x, y;
        bool across;
        const char* text;
    } clues[] = {{1, 1, true, "Órgano en el centro de la tierra"},
                 {1, 3, true, "Mal uso de autobús, al revés"},
                 {1, 5, true, "Moda que vuelve a tender"},
                 {1, 1, false, "Oye, es el arte desordenado"},
                 {3, 1, false, "Abuso sin otra letra"},
                 {5, 1, false, "Diez en otra lengua"}};
    for (const auto& c : clues) {
        TClue* clue = g->GetSq(c.x, c.y)->GetMakeClue(c.across);
        clue->TextClue = QString::fromUtf8(c.text);
        clue->Format = QStringLiteral("5");
    }
    return g;
}

// A 4×4 grid without blocks whose bars cut two rows and two columns.
std::unique_ptr<TGrid> Barred(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(4, 4, &host);
    Paint(*g, {QStringLiteral("MARE"), QStringLiteral("ALAS"), QStringLiteral("SOLO"), QStringLiteral("ALTO")});
    for (const QPoint& p : {QPoint(3, 2), QPoint(3, 3)}) {
        g->GetSq(p.x(), p.y())->SetLeftBar(true);
        g->UpdateAttribs(p);
    }
    g->GetNewNumbers();
    int n = 0;
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x)
            for (const bool across : {true, false})
                if (g->GetSq(x, y)->HasWordStart(across))
                    g->GetSq(x, y)->GetMakeClue(across)->TextClue = QStringLiteral("Pista %1").arg(++n);
    return g;
}

// Arrow words as a setter lays them out: clue squares along the top row
// and the first column, most of them with two clues, arrows that bend from
// a clue square into the word beside it, a clue of three lines.
std::unique_ptr<TGrid> ArrowWords(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(5, 6, &host);
    Paint(*g,
          {QStringLiteral("#A#B#C"), QStringLiteral("DEFGHI"), QStringLiteral("#JKLMN"), QStringLiteral("OPRSTU"),
           QStringLiteral("#VXYWA")});
    const struct {
        int x, y;
        QStringList lines;
        DirSet arrows;
    } squares[] = {
        {1, 1, {"Ave", "rapaz", "-", "Lugar de", "paso"}, DirSet{TDirecClue::RDown, TDirecClue::DRight}},
        {3, 1, {"Pieza de", "ajedrez", "-", "Río"}, DirSet{TDirecClue::RDown, TDirecClue::DClue}},
        {5, 1, {"Nota", "-", "Dios", "egipcio"}, DirSet{TDirecClue::RDown, TDirecClue::DClue}},
        {1, 3, {"Planta", "trepa-", "dora", "-", "Puerto"}, DirSet{TDirecClue::RClue, TDirecClue::DRight}},
        {1, 5, {"Que no", "tiene fin"}, DirSet{TDirecClue::RClue}},
    };
    for (const auto& q : squares) {
        TClueSquare* cs = g->MakeClueSquare(g->GetSq(q.x, q.y));
        cs->SetClueLines(q.lines);
        cs->SetDirecs(q.arrows);
    }
    // The clues sit in the grid: no numbers.
    g->ClueSettings().Numbering = TNumberingMethod::NoNumbers;
    g->GetNewNumbers();
    return g;
}

// A coded puzzle: numbers for letters, one letter given.
std::unique_ptr<TGrid> Coded(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(3, 3, &host);
    Paint(*g, {QStringLiteral("SOL"), QStringLiteral("O#A"), QStringLiteral("LAS")});
    g->ClueSettings().Numbering = TNumberingMethod::ByLetter;
    g->Kind().SeqCode = true;
    g->GetNewNumbers();
    g->GetSq(1, 1)->SetPuzVisible(true);
    return g;
}

// A sudoku of four symbols, two of them given.
std::unique_ptr<TGrid> Sudoku(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(4, 4, &host);
    g->SetSudoku();
    g->MakeSudokuGrid(2, 2);
    g->Kind().AlphabetW = QStringLiteral("1234");
    Paint(*g, {QStringLiteral("1234"), QStringLiteral("3412"), QStringLiteral("2143"), QStringLiteral("4321")});
    g->GetSq(1, 1)->SetPuzVisible(true);
    g->GetSq(4, 4)->SetPuzVisible(true);
    return g;
}

TEST_F(PlayerPages, EveryKindIsReadTypedCheckedAndSolved)
{
    const std::vector<TKindCase> cases = {
        {"americano",
         WordSquare,
         false,
         {"Abajo 1", "Abajo 2", "Abajo 3", "Abajo 4", "Abajo 5", "Fila 1", "Fila 2", "Fila 3", "Fila 4", "Fila 5"},
         {},
         {"c3.2", "ArrowUp", "ArrowUp"},
         {"6 Fila 2", "3 Abajo 3", "3 Abajo 3"}},
        {"críptico",
         Cryptic,
         true,
         {"Abuso sin otra letra (5)", "Diez en otra lengua (5)", "Mal uso de autobús, al revés (5)",
          "Moda que vuelve a tender (5)", "Oye, es el arte desordenado (5)", "Órgano en el centro de la tierra (5)"},
         {},
         // A cell of one word only takes that word's direction; the keys
         // pass over blocks.
         {"c2.3", "c3.2", "ArrowDown", "ArrowRight", "ArrowRight"},
         {"4 Mal uso de autobús, al revés", "2 Abuso sin otra letra", "2 Abuso sin otra letra",
          "4 Mal uso de autobús, al revés", "4 Mal uso de autobús, al revés"}},
        {"con barras",
         Barred,
         false,
         {"Pista 1", "Pista 2", "Pista 3", "Pista 4", "Pista 5", "Pista 6", "Pista 7", "Pista 8", "Pista 9",
          "Pista 10"},
         {}},
        {"autodefinido",
         ArrowWords,
         true,
         {"Ave rapaz", "Dios egipcio", "Lugar de paso", "Nota", "Pieza de ajedrez", "Planta trepa- dora", "Puerto",
          "Que no tiene fin", "Río"},
         {"1-2:top>right", "1-4:top>right", "2-1:left>bottom", "2-3:left>right", "2-5:left>right", "3-2:top>bottom",
          "4-1:left>bottom", "5-2:top>bottom", "6-1:left>bottom"},
         // The first letter square has a word down only; the keys cross
         // clue squares, turn where a word runs the other way, and the
         // bar shows the clue of the cursor's word all the way. A clue
         // clicked in its square ("q x.y.fraction of its height") takes the
         // cursor to its word.
         {"c2.1", "ArrowRight", "ArrowDown", "ArrowLeft", "ArrowLeft", " ", "c2.3", "c2.3", "ArrowDown", "ArrowRight",
          "c1.4", "q1.3.0.9", "q1.3.0.1", "q3.1.0.9"},
         {"Ave rapaz", "Pieza de ajedrez", "Pieza de ajedrez", "Lugar de paso", "Lugar de paso", "Río", "Ave rapaz",
          "Planta trepa- dora", "Ave rapaz", "Planta trepa- dora", "Puerto", "Puerto", "Planta trepa- dora", "Río"}},
        {"codificado",
         Coded,
         false,
         {},
         {},
         {},
         {},
         // The given letter stands in every cell of its number, and a
         // letter revealed goes into every cell of its number too.
         QStringLiteral("S../.#./..S"),
         QPoint(2, 1),
         QStringLiteral("SO./O#./..S")},
        {"sudoku", Sudoku, false, {}, {}, {}, {}, QStringLiteral("1.../..../..../...1")},
    };
    // Words without a written clue are listed with the program's text for
    // them, as the setter's program does.
    host.noClueTxt = QStringLiteral("Ninguna pista");
    for (const TKindCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = c.make(host);
        const QString page = QStringLiteral("kind%1.html").arg(&c - cases.data());
        // At 40 pixels a square holds the four lines of two arrow-word
        // clues at a readable size.
        Export(
            *g, page, {"JCheck", "JSolBut", "JRevert", "JRevealLet", "JTimer", "JIClues", "JTextClues"},
            [&c](TJavaAppProps& p) {
                p.JavaCompleteIfCorrect = c.onlyIfCorrect;
                p.CompletionMessage = QStringLiteral("¡Hecho!");
                p.ShowWrongLets = true;
                p.ShowWrongCol = 0x0000FF;
            },
            40);
        QByteArray steps = "var SOL = " + SolutionTable(*g) + ";\n";
        steps += QStringLiteral("var W = %1, H = %2, MOVES = %3, REVEAL = [%4, %5];\n")
                     .arg(g->xmax())
                     .arg(g->ymax())
                     .arg(QString::fromUtf8(
                         QJsonDocument(QJsonArray::fromStringList(c.moves)).toJson(QJsonDocument::Compact)))
                     .arg(c.revealAt.x())
                     .arg(c.revealAt.y())
                     .toUtf8();
        steps += R"JS(
function grid() {
  var rows = [];
  for (var y = 1; y <= H; y++) {
    var row = "";
    for (var x = 1; x <= W; x++) { var e = document.getElementById("QxLetter-" + x + "-" + y);
                                   row += e ? (e.textContent || ".") : "#"; }
    rows.push(row);
  }
  return rows.join("/");
}
function arrows() {
  return Array.prototype.map.call(document.querySelectorAll(".QxArrow"), function (a) {
    return a.getAttribute("data-cell") + ":" + a.getAttribute("data-from") + ">" + a.getAttribute("data-to");
  }).sort();
}
function wrongOf(l) { return /[1-9]/.test(l) ? String(l % 4 + 1) : l === "Z" ? "Q" : "Z"; }
window.addEventListener("load", function () { setTimeout(function () {
  var out = {};
  var player = $("#QuorlexPuz").data("quorlex");
  out.clues = visibleClues();
  out.arrows = arrows();
  out.page = document.body.textContent;
  out.given = grid();
  out.bold = Array.prototype.filter.call(document.querySelectorAll("text[id^='QxLetter-']"), function (t) {
    return t.getAttribute("font-weight") === "bold"; }).map(function (t) { return t.id.replace("QxLetter-", ""); }).sort().join(" ");
  out.current = MOVES.map(function (m) {
    var p = m.slice(1).split(".");
    if (m.charAt(0) === "c") clickCell(+p[0], +p[1]);
    else if (m.charAt(0) === "q") clickSquareAt(+p[0], +p[1], +(p[2] + "." + p[3]));
    else key(m);
    return document.querySelector(".QxCurrentClue").textContent;
  });
  SOL.forEach(function (s) { clickCell(s[0], s[1]); key(wrongOf(s[2])); });
  out.wrongGrid = grid();
  out.messageWhenWrong = message();
  press("check");
  out.marked = document.querySelectorAll("rect.QxWrong").length;
  SOL.forEach(function (s) { clickCell(s[0], s[1]); key(s[2]); });
  out.rightGrid = grid();
  press("check");
  out.markedWhenRight = document.querySelectorAll("rect.QxWrong").length;
  out.done = message();
  press("solution");
  press("revert");
  out.reverted = grid();
  var first = SOL.filter(function (s) { return document.getElementById("QxLetter-" + s[0] + "-" + s[1]).textContent === ""; })[0];
  clickCell(first[0], first[1]); key(first[2]);
  out.timerRunning = !!(player.timer && player.timer.running);
  if (REVEAL[0]) { press("revert"); clickCell(REVEAL[0], REVEAL[1]); press("reveal-letter"); out.revealed = grid(); }
  report(out);
}, 100); });
)JS";
        const QJsonObject r = Play(page, steps);
        ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
        QStringList shown;
        for (const QJsonValue& v : r[QStringLiteral("clues")].toArray())
            shown << v.toString();
        QStringList expected = c.clues;
        expected.sort();
        EXPECT_EQ(shown.join(QStringLiteral(" | ")).toStdString(), expected.join(QStringLiteral(" | ")).toStdString());
        QStringList drawn;
        for (const QJsonValue& v : r[QStringLiteral("arrows")].toArray())
            drawn << v.toString();
        EXPECT_EQ(drawn.join(u' ').toStdString(), c.arrows.join(u' ').toStdString());
        EXPECT_FALSE(r[QStringLiteral("page")].toString().contains(QStringLiteral("Ninguna pista")))
            << r[QStringLiteral("page")].toString().toStdString();
        QString solution, blank;
        for (int y = 1; y <= g->ymax(); ++y) {
            if (y > 1) {
                solution += u'/';
                blank += u'/';
            }
            for (int x = 1; x <= g->xmax(); ++x) {
                TSquare* sq = g->GetSq(x, y);
                const bool letter = sq->IsLet() && !sq->IsBlank();
                solution += letter ? sq->LetterText() : QStringLiteral("#");
                blank += !letter ? u'#' : sq->PuzVisible() ? sq->LetterText().at(0) : u'.';
            }
        }
        EXPECT_EQ(r[QStringLiteral("given")].toString(), c.given.isEmpty() ? blank : c.given);
        // Given letters are drawn bold, the solver's own are not.
        QStringList bold;
        const QStringList givenRows = (c.given.isEmpty() ? blank : c.given).split(u'/');
        for (int y = 1; y <= int(givenRows.size()); ++y)
            for (int x = 1; x <= int(givenRows[y - 1].size()); ++x)
                if (givenRows[y - 1][x - 1] != u'.' && givenRows[y - 1][x - 1] != u'#')
                    bold << QStringLiteral("%1-%2").arg(x).arg(y);
        bold.sort();
        EXPECT_EQ(r[QStringLiteral("bold")].toString(), bold.join(u' '));
        QStringList current;
        for (const QJsonValue& v : r[QStringLiteral("current")].toArray())
            current << v.toString();
        EXPECT_EQ(current.join(QStringLiteral(" | ")).toStdString(),
                  c.current.join(QStringLiteral(" | ")).toStdString());
        if (c.given.isEmpty()) { // given letters stay; equal numbers take one letter
            QString wrong = solution;
            for (QChar& ch : wrong)
                if (ch.isDigit())
                    ch = QChar(u'1' + ch.digitValue() % 4);
                else if (ch != u'#' && ch != u'/')
                    ch = ch == u'Z' ? u'Q' : u'Z';
            EXPECT_EQ(r[QStringLiteral("wrongGrid")].toString(), wrong);
        }
        EXPECT_EQ(r[QStringLiteral("messageWhenWrong")].toString(),
                  c.onlyIfCorrect ? QString() : QStringLiteral("¡Hecho!"));
        EXPECT_GT(r[QStringLiteral("marked")].toInt(), 0);
        EXPECT_EQ(r[QStringLiteral("rightGrid")].toString(), solution);
        EXPECT_EQ(r[QStringLiteral("markedWhenRight")].toInt(), 0);
        EXPECT_EQ(r[QStringLiteral("done")].toString(), QStringLiteral("¡Hecho!"));
        EXPECT_EQ(r[QStringLiteral("reverted")].toString(), c.given.isEmpty() ? blank : c.given);
        EXPECT_TRUE(r[QStringLiteral("timerRunning")].toBool());
        if (!c.revealed.isEmpty()) {
            EXPECT_EQ(r[QStringLiteral("revealed")].toString(), c.revealed);
        }
    }
}

// A key press draws again only the squares it changes (the letter typed,
// the cursor's old and new square): every text set anew is laid out anew,
// which for all the squares of a large grid made typing lag.
TEST_F(PlayerPages, AKeyPressDrawsOnlyTheSquaresItChanges)
{
    auto g = WordSquare(host);
    Export(*g, QStringLiteral("teclas.html"), {"JCheck"}, [](TJavaAppProps&) {});
    const QJsonObject r = Play(QStringLiteral("teclas.html"), R"JS(
window.addEventListener("load", function () { setTimeout(function () {
  var touched = {};
  var seen = new MutationObserver(function (list) {
    list.forEach(function (m) {
      var n = m.target.nodeType === 1 ? m.target : m.target.parentNode;
      while (n && !/^Qx(Letter|Cell)-/.test(n.id || "")) n = n.parentNode;
      if (n) touched[n.id.replace(/^Qx(Letter|Cell)-/, "")] = true;
    });
  });
  clickCell(2, 3);
  seen.observe(svg(), { subtree: true, childList: true, attributes: true, characterData: true });
  key("B");
  var out = { typed: letters(5, 5) };
  setTimeout(function () { out.touched = Object.keys(touched).sort().join(" "); report(out); }, 0);
}, 100); });
)JS");
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_EQ(r[QStringLiteral("typed")].toString(), QStringLiteral("...../...../.B.../...../....."));
    EXPECT_EQ(r[QStringLiteral("touched")].toString(), QStringLiteral("2-3 3-3"));
}

// A square of several letters is typed as in the program's grid: Ctrl+I
// (or Insert) opens its entry, the letters show in the square as they come,
// Enter puts them in and goes on along the word, Escape leaves the square as
// it was. "Comprobación" takes the square's letters as right and only them,
// the completion that waits for a right grid is reached, and the letters
// saved in the browser come back whole.
TEST_F(PlayerPages, AMultiLetterSquareIsTypedCheckedSavedAndCompleted)
{
    auto g = WebCrossword(host);
    g->GetSq(2, 1)->SetLetterText(QStringLiteral("QU"));
    Export(*g, QStringLiteral("rebus.html"), {"JCheck", "JSave"}, [](TJavaAppProps& p) {
        p.JavaCompleteIfCorrect = true;
        p.CompletionMessage = QStringLiteral("Completo");
    });
    const QJsonObject r = Play(QStringLiteral("rebus.html"), R"JS(
function ctrl(k) { document.dispatchEvent(new KeyboardEvent("keydown", { key: k, ctrlKey: true, bubbles: true })); }
function stroke(x, y) { return document.getElementById("QxCell-" + x + "-" + y).getAttribute("stroke-width"); }
function squares() {
  var rows = [];
  for (var y = 1; y <= 3; y++) {
    var row = [];
    for (var x = 1; x <= 3; x++) { var t = document.getElementById("QxLetter-" + x + "-" + y); row.push(t ? t.textContent || "." : "#"); }
    rows.push(row.join(" "));
  }
  return rows.join("/");
}
window.addEventListener("load", function () { setTimeout(function () {
  var out = {};
  // One letter where the puzzle holds two is wrong.
  typeText("CQT");
  press("check");
  out.oneLetterWrong = wrongCells();
  // The entry opened on the square: the letters show as they are typed,
  // Shift does not end it, Escape leaves the square as it was.
  clickCell(2, 1); ctrl("i"); key("Shift"); typeText("xy");
  out.whileTyping = document.getElementById("QxLetter-2-1").textContent;
  out.markedEdge = stroke(2, 1);
  key("Escape");
  out.afterEscape = document.getElementById("QxLetter-2-1").textContent;
  out.edgeAfterEscape = stroke(2, 1);
  // Insert opens it again; Backspace takes back a letter; Enter puts them
  // in and the next letter goes to the next square.
  key("Insert"); typeText("quo"); key("Backspace"); key("Enter");
  var t = document.getElementById("QxLetter-2-1").getBBox(), c = cellRect(2, 1);
  out.fits = t.width > 0 && t.width <= c.width;
  press("check");
  out.wrongAfter = wrongCells();
  typeText("T");
  clickCell(1, 3); typeText("BOW");
  clickCell(3, 2); typeText("O");
  out.messageBeforeEnd = message();
  clickCell(1, 2); typeText("A");
  out.typed = squares();
  out.done = message();
  // Saved in the browser and read back by the player made anew.
  press("save");
  $("#QuorlexPuz").Quorlex(CrosswordPuzzleData, null, {});
  out.restored = squares();
  report(out);
}, 100); });
)JS");
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_EQ(r[QStringLiteral("oneLetterWrong")].toString(), QStringLiteral("2-1"));
    EXPECT_EQ(r[QStringLiteral("whileTyping")].toString(), QStringLiteral("XY"));
    EXPECT_EQ(r[QStringLiteral("markedEdge")].toString(), QStringLiteral("3"));
    EXPECT_EQ(r[QStringLiteral("afterEscape")].toString(), QStringLiteral("Q"));
    EXPECT_EQ(r[QStringLiteral("edgeAfterEscape")].toString(), QStringLiteral("1"));
    EXPECT_TRUE(r[QStringLiteral("fits")].toBool());
    EXPECT_EQ(r[QStringLiteral("wrongAfter")].toString(), QString());
    EXPECT_EQ(r[QStringLiteral("messageBeforeEnd")].toString(), QString());
    EXPECT_EQ(r[QStringLiteral("typed")].toString(), QStringLiteral("C QU T/A # O/B O W"));
    EXPECT_EQ(r[QStringLiteral("done")].toString(), QStringLiteral("Completo"));
    EXPECT_EQ(r[QStringLiteral("restored")].toString(), QStringLiteral("C QU T/A # O/B O W"));
}

// Below the grid the clue list keeps its height and scrolls; its scroll
// bar is the page's own, so it shows also where the system's bars appear
// only while scrolling, and scrolling it brings the last clue into view.
TEST_F(PlayerPages, ClueListBelowTheGridScrollsWithItsOwnBar)
{
    auto g = WordSquare(host);
    Export(*g, QStringLiteral("debajo.html"), {"JIClues", "JCheck"}, [](TJavaAppProps& p) {
        p.Layout = 2;
        p.ClueWidth = 60;
    });
    const QJsonObject r = Play(QStringLiteral("debajo.html"), R"JS(
window.addEventListener("load", function () { setTimeout(function () {
  var box = document.querySelector(".QxClues"), out = {};
  out.scrolls = box.scrollHeight > box.clientHeight + 10;
  out.bar = box.offsetWidth - box.clientWidth;
  out.first = visibleClues();
  box.scrollTop = box.scrollHeight;
  out.last = visibleClues();
  report(out);
}, 100); });
)JS");
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_TRUE(r[QStringLiteral("scrolls")].toBool()) << QJsonDocument(r).toJson().toStdString();
    EXPECT_EQ(r[QStringLiteral("bar")].toInt(), 12);
    EXPECT_TRUE(r[QStringLiteral("first")].toArray().contains(QStringLiteral("Fila 1")));
    EXPECT_FALSE(r[QStringLiteral("first")].toArray().contains(QStringLiteral("Fila 5")));
    EXPECT_TRUE(r[QStringLiteral("last")].toArray().contains(QStringLiteral("Fila 5")));
    EXPECT_TRUE(r[QStringLiteral("last")].toArray().contains(QStringLiteral("Abajo 5")));
}

// A shaped puzzle keeps its shape: the squares outside the shape, which the
// data file leaves out, show the page's background, not blocks.
TEST_F(PlayerPages, AShapedPuzzleKeepsItsShape)
{
    auto g = std::make_unique<TGrid>(3, 5, &host);
    Paint(*g, {QStringLiteral("~SOL~"), QStringLiteral("MARES"), QStringLiteral("~ASA~")});
    g->GetNewNumbers();
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g->Square(i)->IsLet() && g->Square(i)->HasClueStartDirec(across))
                g->Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Forma");
    Export(*g, QStringLiteral("forma.html"), {"JCheck"}, [](TJavaAppProps&) {});
    const QJsonObject r = Play(QStringLiteral("forma.html"), R"JS(
window.addEventListener("load", function () { setTimeout(function () {
  // Every square's middle, from the square at 2,1's place and size.
  var a = cellRect(2, 1), rows = [];
  for (var y = 1; y <= 3; y++) {
    var row = [];
    for (var x = 1; x <= 5; x++) {
      var hit = document.elementFromPoint(a.left + (x - 2 + 0.5) * a.width, a.top + (y - 1 + 0.5) * a.height);
      var fill = hit ? (hit.getAttribute("fill") || "") : "";
      row.push(/^#0{3}(0{3})?$/.test(fill) || fill === "black" ? "#" : /^Qx(Cell|Letter)-/.test(hit.id || "") ? "o" : "~");
    }
    rows.push(row.join(""));
  }
  report({ squares: rows.join("/") });
}, 100); });
)JS");
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_EQ(r[QStringLiteral("squares")].toString(), QStringLiteral("~ooo~/ooooo/~ooo~"))
        << QJsonDocument(r).toJson().toStdString();
}

// A 4×4 word search with two words to find.
std::unique_ptr<TGrid> WordSearchGrid(FakeGridHost& host)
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
    return g;
}

TEST_F(PlayerPages, WordSearchKeywordIsFoundByDragging)
{
    auto g = WordSearchGrid(host);
    host.noClueTxt = QStringLiteral("Ninguna pista");
    Export(*g, QStringLiteral("sopa.html"), {"JRevert", "JIClues", "JTextClues", "JCheck", "JReveal", "JRevealLet"},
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
  out.clues = visibleClues().join(",");
  out.buttons = Array.prototype.map.call(document.querySelectorAll("button[data-action]"), function (b) {
    return b.getAttribute("data-action"); }).join(",");
  out.textClues = document.querySelector("div.Clues").textContent.replace(/\s+/g, " ").trim();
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
    // The words to find, beside the grid and as the page's text clues.
    EXPECT_EQ(r[QStringLiteral("clues")].toString(), QStringLiteral("GATO,PEZ"));
    EXPECT_EQ(r[QStringLiteral("textClues")].toString(), QStringLiteral("GATO PEZ"));
    // Only the buttons that do something in a word search.
    EXPECT_EQ(r[QStringLiteral("buttons")].toString(), QStringLiteral("revert"));
    EXPECT_EQ(r[QStringLiteral("partial")].toString(), QString());
    EXPECT_EQ(r[QStringLiteral("reversed")].toString(), QStringLiteral("GATO"));
    EXPECT_EQ(r[QStringLiteral("messageOne")].toString(), QString());
    EXPECT_EQ(r[QStringLiteral("both")].toString(), QStringLiteral("GATO,PEZ"));
    EXPECT_EQ(r[QStringLiteral("done")].toString(), QStringLiteral("Encontradas"));
}

// The contrast of two colours as the accessibility guidelines measure it,
// for the driver: the lowest contrast of a letter on a marked square
// (any fill but white) now.
const char* const kContrastHelpers = R"JS(
function hexOf(v) { var c = document.createElement("canvas").getContext("2d"); c.fillStyle = "#010203";
                    c.fillStyle = v; return c.fillStyle; }
function lum(hex) { var v = parseInt(hex.slice(1), 16);
  return [v >> 16, (v >> 8) & 255, v & 255].map(function (c) { c /= 255;
    return c <= 0.03928 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4); })
    .reduce(function (s, c, i) { return s + c * [0.2126, 0.7152, 0.0722][i]; }, 0); }
function ratio(a, b) { var x = lum(hexOf(a)), y = lum(hexOf(b));
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); }
var worst = { ratio: 99, where: "", marked: 0 };
function measure(when) {
  Array.prototype.forEach.call(document.querySelectorAll("text[id^='QxLetter-']"), function (t) {
    if (!t.textContent) return;
    var rect = document.getElementById(t.id.replace("QxLetter-", "QxCell-"));
    var fill = hexOf(rect.getAttribute("fill"));
    if (fill === "#ffffff") return;
    worst.marked++;
    var r = ratio(t.getAttribute("fill"), fill);
    if (r < worst.ratio) { worst.ratio = r;
      worst.where = when + " " + t.id + " " + hexOf(t.getAttribute("fill")) + " on " + fill; }
  });
}
)JS";

// Every kind as exported with the dialog's colours: the letters on a marked
// square (the cursor, its word, the squares a drag passes over, the words
// found), also wrong letters after "Comprobación", keep a contrast of at
// least 4.5 : 1 with the mark.
TEST_F(PlayerPages, LettersStayReadableOnMarkedAndDraggedSquares)
{
    const std::vector<std::pair<const char*, std::function<std::unique_ptr<TGrid>(FakeGridHost&)>>> kinds
        = {{"americano", WordSquare},         {"críptico", Cryptic}, {"con barras", Barred},
           {"autodefinido", ArrowWords},      {"codificado", Coded}, {"sudoku", Sudoku},
           {"sopa de letras", WordSearchGrid}};
    host.noClueTxt = QStringLiteral("Ninguna pista");
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        auto g = make(host);
        const bool wordSearch = g->IsWordSearch();
        const QString page = QStringLiteral("marks%1.html").arg(&make - &kinds.front().second);
        Export(
            *g, page, {"JCheck", "JRevert", "JIClues"}, [](TJavaAppProps& p) { p.ShowWrongLets = true; }, 0);
        QByteArray steps = kContrastHelpers;
        steps += "var SOL = " + SolutionTable(*g) + ";\n";
        steps += wordSearch ? R"JS(
var WORDS = [[1, 1, 4, 1], [4, 2, 2, 2]];
window.addEventListener("load", function () { setTimeout(function () {
  WORDS.forEach(function (w) {
    svg().dispatchEvent(new MouseEvent("mousedown", centre(w[0], w[1])));
    svg().dispatchEvent(new MouseEvent("mousemove", centre(w[2], w[3])));
    measure("dragged");
    document.dispatchEvent(new MouseEvent("mouseup", centre(w[2], w[3])));
    measure("found");
  });
  report(worst);
}, 100); });
)JS"
                            : R"JS(
function wrongOf(l) { return /[1-9]/.test(l) ? String(l % 4 + 1) : l === "Z" ? "Q" : "Z"; }
window.addEventListener("load", function () { setTimeout(function () {
  SOL.forEach(function (s) { clickCell(s[0], s[1]); key(wrongOf(s[2])); });
  press("check");
  SOL.forEach(function (s) { clickCell(s[0], s[1]); measure("wrong"); });
  SOL.forEach(function (s) { clickCell(s[0], s[1]); key(s[2]); });
  SOL.forEach(function (s) { clickCell(s[0], s[1]); measure("right"); });
  report(worst);
}, 100); });
)JS";
        const QJsonObject r = Play(page, steps);
        ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
        EXPECT_GT(r[QStringLiteral("marked")].toInt(), 0);
        EXPECT_GE(r[QStringLiteral("ratio")].toDouble(), 4.5) << r[QStringLiteral("where")].toString().toStdString();
    }
}

// The setter's dark colours: for clue squares, and for the cursor and its
// word in the export dialog. Every clue-square text, and every number on a
// marked square, reads at 4.5 : 1 or better: black or white by the colour.
// A clue of one 200-letter word wraps inside its column instead of
// widening the page.
TEST_F(PlayerPages, TextAndNumbersReadOnTheSettersColoursAndALongWordWraps)
{
    host.noClueTxt = QStringLiteral("Ninguna pista");
    auto arrows = ArrowWords(host);
    arrows->Look().FDefClueBackCol = 0x402000;
    // One clue square in a colour of its own: maroon.
    arrows->GetSq(3, 1)->SetBackColor(0x000080);
    Export(
        *arrows, QStringLiteral("oscuras.html"), {"JCheck"}, [](TJavaAppProps&) {}, 0);
    QByteArray steps = kContrastHelpers;
    steps += R"JS(
window.addEventListener("load", function () { setTimeout(function () {
  var out = { texts: 0, ratio: 99, where: "", own: hexOf(document.getElementById("QxCell-3-1").getAttribute("fill")) };
  Array.prototype.forEach.call(document.querySelectorAll("text[id^='QxClueSq-']"), function (t) {
    var xy = t.id.split("-"), fill = document.getElementById("QxCell-" + xy[1] + "-" + xy[2]).getAttribute("fill");
    out.texts++;
    var r = ratio(t.getAttribute("fill"), fill);
    if (r < out.ratio) { out.ratio = r; out.where = t.id + " " + t.getAttribute("fill") + " on " + fill; }
  });
  report(out);
}, 100); });
)JS";
    QJsonObject r = Play(QStringLiteral("oscuras.html"), steps);
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_GT(r[QStringLiteral("texts")].toInt(), 0);
    EXPECT_GE(r[QStringLiteral("ratio")].toDouble(), 4.5) << r[QStringLiteral("where")].toString().toStdString();
    EXPECT_EQ(r[QStringLiteral("own")].toString(), QStringLiteral("#800000"));

    auto crossword = WordSquare(host);
    crossword->GetSq(1, 2)->GetMakeClue(true)->TextClue = QString(200, u'x');
    Export(
        *crossword, QStringLiteral("marcas.html"), {"JCheck"},
        [](TJavaAppProps& p) {
            p.GridSqCol = 0x400000;
            p.GridWordCol = 0x004000;
        },
        0);
    steps = kContrastHelpers;
    steps += R"JS(
window.addEventListener("load", function () { setTimeout(function () {
  var out = { marked: 0, ratio: 99, where: "" };
  var numbers = document.querySelectorAll("text[id^='QxNumber-']");
  Array.prototype.forEach.call(numbers, function (n) {
    var xy = n.id.split("-");
    clickCell(+xy[1], +xy[2]);
    Array.prototype.forEach.call(numbers, function (t) {
      var c = t.id.split("-"), fill = hexOf(document.getElementById("QxCell-" + c[1] + "-" + c[2]).getAttribute("fill"));
      if (fill === "#ffffff") return;
      out.marked++;
      var r = ratio(t.getAttribute("fill"), fill);
      if (r < out.ratio) { out.ratio = r; out.where = t.id + " " + t.getAttribute("fill") + " on " + fill; }
    });
  });
  out.pageWidth = document.documentElement.scrollWidth;
  out.windowWidth = window.innerWidth;
  report(out);
}, 100); });
)JS";
    r = Play(QStringLiteral("marcas.html"), steps);
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    EXPECT_GT(r[QStringLiteral("marked")].toInt(), 0);
    EXPECT_GE(r[QStringLiteral("ratio")].toDouble(), 4.5) << r[QStringLiteral("where")].toString().toStdString();
    EXPECT_LE(r[QStringLiteral("pageWidth")].toInt(), r[QStringLiteral("windowWidth")].toInt());
}

// Clue squares of one clue of 1 to 60 characters, with blanks and without,
// at the square size the dialog proposes: no clue text is smaller than
// 7 pixels, each stays inside its square, a clue cut short ends in an
// ellipsis after whole words, and the bar above the grid shows it whole.
TEST_F(PlayerPages, ClueSquaresKeepTheirTextReadable)
{
    const QString words = QStringLiteral("ave de rapiña que vuela alto sobre los montes del norte y del sur lejano");
    // Row n: the clue of n characters with blanks in the first square, the
    // one without in the fourth, each for the word to its right.
    const int rows = 60;
    QStringList clues;
    for (int n = 1; n <= rows; ++n)
        clues << words.left(n).trimmed() << QString(n, u'x');
    auto g = std::make_unique<TGrid>(rows, 6, &host);
    std::vector<QString> pattern;
    for (int y = 0; y < rows; ++y)
        pattern.push_back(QStringLiteral("#%1#%2").arg(QString::fromLatin1("SOLMARPEZ").mid(y % 7, 2),
                                                       QString::fromLatin1("PEZSOLMAR").mid(y % 7, 2)));
    Paint(*g, pattern);
    for (int i = 0; i < int(clues.size()); ++i) {
        TClueSquare* cs = g->MakeClueSquare(g->GetSq(i % 2 ? 4 : 1, i / 2 + 1));
        cs->SetClueLines({clues[i]});
        cs->SetDirecs(DirSet{TDirecClue::RClue});
    }
    g->ClueSettings().Numbering = TNumberingMethod::NoNumbers;
    g->GetNewNumbers();
    host.noClueTxt = QStringLiteral("Ninguna pista");
    Export(
        *g, QStringLiteral("pistas.html"), {"JCheck"}, [](TJavaAppProps&) {}, 0);
    const QJsonObject r
        = Play(QStringLiteral("pistas.html"), QByteArray("var ROWS = ") + QByteArray::number(rows) + R"JS(;
window.addEventListener("load", function () { setTimeout(function () {
  var out = { squares: [] };
  for (var y = 1; y <= ROWS; y++) [1, 4].forEach(function (x) {
    var t = document.getElementById("QxClueSq-" + x + "-" + y + "-0"), r = t.getBoundingClientRect(), c = cellRect(x, y);
    clickSquareAt(x, y, 0.5);
    out.squares.push({ size: parseFloat(getComputedStyle(t).fontSize), text: textOf(t),
                       inside: r.left >= c.left - 1 && r.right <= c.right + 1 && r.top >= c.top - 1 && r.bottom <= c.bottom + 1,
                       bar: document.querySelector(".QxCurrentClue").textContent });
  });
  report(out);
}, 100); });
)JS");
    ASSERT_FALSE(r.isEmpty()) << dom.toStdString();
    const QJsonArray squares = r[QStringLiteral("squares")].toArray();
    ASSERT_EQ(squares.size(), clues.size());
    for (int i = 0; i < int(clues.size()); ++i) {
        const QJsonObject sq = squares[i].toObject();
        const QString clue = clues[i];
        SCOPED_TRACE(QStringLiteral("\"%1\" in squares of %2 pixels").arg(clue).arg(proposedSquareSize).toStdString());
        EXPECT_GE(sq[QStringLiteral("size")].toDouble(), 7.0);
        EXPECT_TRUE(sq[QStringLiteral("inside")].toBool());
        EXPECT_EQ(sq[QStringLiteral("bar")].toString(), clue);
        // The lines joined by blanks, as the driver reads them.
        QString shown = sq[QStringLiteral("text")].toString();
        if (shown.endsWith(QChar(0x2026))) {
            shown.chop(1);
            const QString compact = QString(shown).remove(u' ');
            EXPECT_TRUE(QString(clue).remove(u' ').startsWith(compact)) << shown.toStdString();
            // Cut after whole words where the clue has blanks.
            if (clue.contains(u' ')) {
                EXPECT_TRUE(clue.startsWith(shown)) << shown.toStdString();
            }
        } else if (clue.contains(u' ')) {
            EXPECT_EQ(shown, clue);
        } else {
            EXPECT_EQ(QString(shown).remove(u' '), clue);
        }
    }
}

// Letters only: what wrapping and blanks leave of a text.
QString LettersOf(const QString& s)
{
    QString out;
    for (const QChar c : s)
        if (!c.isSpace() && c != u'-')
            out += c;
    return out;
}

// Generated clue texts in Latin letters with accents, Greek and Cyrillic,
// of one to four words, on a crossword's list and in an arrow word's clue
// squares: the page shows each where the solver reads it, in its own
// letters (in a clue square whole, or cut with an ellipsis where the square
// cannot hold it; the bar above the grid then shows it whole).
QLX_PROP_F(PlayerPages, GeneratedCluesAreReadInTheirOwnLetters, 6, ())
{
    if (chromium.isEmpty())
        RC_SUCCEED("chromium is not installed");
    static const std::vector<std::vector<QString>> words
        = {{QStringLiteral("Ave"), QStringLiteral("rapaz"), QStringLiteral("Órgano"), QStringLiteral("ñandú"),
            QStringLiteral("pingüino"), QStringLiteral("façade")},
           {QStringLiteral("Θεός"), QStringLiteral("ποταμός"), QStringLiteral("Ήλιος"), QStringLiteral("θάλασσα")},
           {QStringLiteral("Река"), QStringLiteral("птица"), QStringLiteral("ночная"), QStringLiteral("Солнце")}};
    auto pick = [](int n) {
        return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(0, n));
    };
    auto text = [&] {
        const auto& script = words[size_t(pick(int(words.size())))];
        QStringList out;
        for (int i = 0, n = 1 + pick(4); i < n; ++i)
            out << script[size_t(pick(int(script.size())))];
        return out.join(u' ');
    };
    const bool squares = pick(2) == 1;
    auto g = squares ? ArrowWords(host) : WordSquare(host);
    QStringList want;
    for (int i = 0; i < g->xmaxymax(); ++i) {
        TSquare* sq = g->Square(i);
        if (squares && sq->IsClueSquare()) {
            auto* cs = static_cast<TClueSquare*>(sq);
            QStringList lines;
            for (int k = 0, n = int(cs->ClueLines().count(QStringLiteral("-"))) + 1; k < n; ++k) {
                if (k > 0)
                    lines << QStringLiteral("-");
                lines << text();
                want << lines.back();
            }
            cs->SetClueLines(lines);
        } else if (!squares) {
            for (bool across : {true, false})
                if (sq->IsLet() && sq->HasStart(across)) {
                    sq->GetMakeClue(across)->TextClue = text();
                    want << sq->Clue(across)->TextClue;
                }
        }
    }
    for (const QString& t : want)
        RC_LOG() << t.toStdString() << "\n";
    Export(
        *g, QStringLiteral("pistas.html"), {"JIClues", "JCheck"}, [](TJavaAppProps&) {}, 40);
    const QJsonObject r = Play(QStringLiteral("pistas.html"), R"JS(
window.addEventListener("load", function () { setTimeout(function () { report({ clues: visibleClues() }); }, 100); });
)JS");
    RC_ASSERT(!r.isEmpty());
    QStringList shown;
    for (const QJsonValue& v : r[QStringLiteral("clues")].toArray())
        shown << v.toString();
    RC_LOG() << "shown: " << shown.join(u'|').toStdString() << "\n";
    for (const QString& t : want) {
        const QString letters = LettersOf(t);
        const bool found = std::any_of(shown.begin(), shown.end(), [&](const QString& s) {
            const QString got = LettersOf(s);
            return got == letters
                || (squares && got.endsWith(QChar(0x2026)) && got.size() > 1 && letters.startsWith(got.chopped(1)));
        });
        RC_ASSERT(found);
    }
}

} // namespace
} // namespace qlx::test
