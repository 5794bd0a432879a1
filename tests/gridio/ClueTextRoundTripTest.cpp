// The program's own plain-text clue list, read back by the clue import:
// every clue as it was written, an unwritten clue unwritten.

#include "tests/gridio/ClueListFixtures.h"

#include "Property.h"
#include "gridio/PlainText.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "grid/ClueRichEdit.h"
#include "platform/MsgBox.h"
#include "richtext/RTFUtils.h"

namespace qlx::test {
namespace {

const std::vector<QString> kTripGrid = {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")};

// The four clues of the grid, in import order: 1 and 3 across, 1 and 2 down.
const int kSlots[4][3] = {{1, 1, 1}, {1, 3, 1}, {1, 1, 0}, {3, 1, 0}};

// A clue of the grid: its text, and whether it is stored as rich text.
struct TTripClue {
    QString Text;
    bool Rich = false;
};

// What the user chooses in the plain-text export: the options of the
// dialog and its "Conjunto De Caracteres" (0 the system's code page, 1
// UTF-8, 2 UTF-16).
struct TTripExport {
    TPlainTextOpts Opts;
    int CharSet = 1;
    // The template the puzzle was made from ("": a bare grid).
    QString Template;
    // The template of the puzzle the file is imported into, where not the
    // same.
    std::optional<QString> ImportTemplate;
};

// What came back of a round trip: each slot's clue ("" for an unwritten
// clue), whether the export warned of characters its file cannot hold, and
// the boxes the import showed.
struct TTripResult {
    std::vector<QString> Clues;
    bool Warned = false;
    std::vector<MsgBoxRequest> Boxes;
};

std::vector<QString> SlotTexts(TGrid& g)
{
    std::vector<QString> r;
    for (const auto& s : kSlots) {
        TClue* c = g.GetSq(s[0], s[1])->Clue(s[2] != 0);
        r.push_back(c && TClue::HasClue(c) ? GetCluePlainText(*c, g) : QString());
    }
    return r;
}

// The trip's grid: made from a shipped template, or ("") a bare grid
// whose numbers have no period.
std::unique_ptr<TGrid> TripGridOf(const QString& templateName, FakeGridHost& host)
{
    return templateName.isEmpty() ? MakeClueGrid(kTripGrid, &host) : TemplateClueGrid(templateName, kTripGrid, &host);
}

std::unique_ptr<TGrid> TripGrid(FakeGridHost& host, const std::vector<TTripClue>& clues,
                                const QString& templateName = QString())
{
    auto g = TripGridOf(templateName, host);
    for (int i = 0; i < 4; ++i) {
        const TTripClue& c = clues[size_t(i)];
        if (c.Rich && !c.Text.isEmpty())
            SetRichClue(*g, kSlots[i][0], kSlots[i][1], kSlots[i][2] != 0,
                        (QStringLiteral("{\\pard\\f0\\fs20\\b ") + RTFEscapeText(c.Text, 1252, false)
                         + QStringLiteral("\\b0\\par}"))
                            .toLatin1());
        else
            SetClue(*g, kSlots[i][0], kSlots[i][1], kSlots[i][2] != 0, c.Text);
    }
    return g;
}

// The clues written as the plain-text clue list with the export's options,
// in its file's bytes, and read as "Importar pistas para el puzzle" reads
// that file into a fresh grid; answers are the buttons the user presses,
// each in the box that has it (the default in any other).
TTripResult RoundTrip(const std::vector<TTripClue>& clues, const TTripExport& ex, std::vector<int> answers = {})
{
    FakeGridHost host = ClueHost();
    auto g = TripGrid(host, clues, ex.Template);
    TTripResult r;
    // As the export writes the file.
    const QString text = WithoutControlChars(g->GetPlainText(TExportWhats{ExpClues}, ex.Opts));
    const TEncoding enc = PlainTextFileEncoding(ex.CharSet);
    r.Warned = !PlainTextExportWarning(text, enc).isEmpty();
    const QString file = TempDir() + QStringLiteral("/pistas.txt");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(enc.Preamble() + enc.Encode(text));
    }
    // As "Importar pistas para el puzzle" reads it: the file's text, its
    // lines into a fresh grid.
    auto h = TripGridOf(ex.ImportTemplate.value_or(ex.Template), host);
    MsgBoxes().Clear();
    MsgBoxes().decide = [answers](const MsgBoxRequest& box) {
        for (int a : answers)
            for (const auto& button : box.buttons)
                if (button.first == a)
                    return a;
        return 0;
    };
    try {
        h->ImportClues(ClueImportText(file, std::nullopt).split(u'\n'));
    } catch (const EAbort&) {
    }
    MsgBoxes().decide = nullptr;
    r.Boxes = MsgBoxes().Asked();
    r.Clues = SlotTexts(*h);
    return r;
}

std::vector<QString> RoundTrip(const std::vector<QString>& clues)
{
    std::vector<TTripClue> c;
    for (const QString& s : clues)
        c.push_back({s, false});
    return RoundTrip(c, TTripExport{}).Clues;
}

TEST(ClueTextRoundTrip, WrittenCluesComeBackAsWritten)
{
    const struct {
        const char* name;
        QString clue;
    } rows[] = {
        {"line break", QStringLiteral("Uno\ndos")},
        {"CR LF", QStringLiteral("Uno\r\ndos")},
        {"backslash r", QStringLiteral("\\r\\")},
        {"backslash", QStringLiteral("a\\b")},
        {"backslash n", QStringLiteral("C:\\nuevo")},
        {"leading slash", QStringLiteral("/x")},
        {"leading dot", QStringLiteral(".com")},
        {"unwritten", QString()},
        {"the unwritten clue's text", QStringLiteral("Ninguna pista")},
        {"joiner", QStringLiteral("Familia \U0001F468\u200D\U0001F469")},
    };
    for (const auto& row : rows) {
        const std::vector<QString> clues
            = {row.clue, QStringLiteral("Arco"), QStringLiteral("Taxi"), QStringLiteral("Remolcar")};
        MsgBoxes().Clear();
        std::vector<QString> read;
        EXPECT_NO_THROW(read = RoundTrip(clues)) << row.name;
        EXPECT_EQ(read, clues) << row.name;
        EXPECT_TRUE(MsgBoxes().Asked().empty()) << row.name;
    }
}

// Where the import asked, whether one of its answers gives the clues back:
// each button of the boxes shown, alone or with the other box's.
bool AnAnswerGivesBack(const std::vector<TTripClue>& clues, const TTripExport& ex, const TTripResult& got,
                       const std::vector<QString>& want)
{
    std::vector<std::vector<int>> choices(1);
    for (const MsgBoxRequest& box : got.Boxes) {
        std::vector<std::vector<int>> more;
        for (const std::vector<int>& c : choices)
            for (const auto& button : box.buttons)
                if (button.first != IDCANCEL) {
                    std::vector<int> next = c;
                    next.push_back(button.first);
                    more.push_back(next);
                }
        if (!more.empty())
            choices = more;
    }
    bool offered = false;
    for (const std::vector<int>& c : choices) {
        const TTripResult again = RoundTrip(clues, ex, c);
        offered = offered || again.Clues == want;
        // A box after another answer may offer readings of its own.
        for (const MsgBoxRequest& box : again.Boxes)
            for (const auto& button : box.buttons)
                if (!offered && button.first != IDCANCEL) {
                    std::vector<int> next = c;
                    next.push_back(button.first);
                    offered = RoundTrip(clues, ex, next).Clues == want;
                }
    }
    return offered;
}

// An export with the given separator, answers and character set.
TTripExport Exported(const QString& sep, bool answers = false, int charSet = 1, const QString& templateName = {})
{
    TTripExport ex;
    ex.Opts.ClueNumTxt = sep;
    ex.Opts.WithAnswers = answers;
    ex.CharSet = charSet;
    ex.Template = templateName;
    return ex;
}

bool TripHolds(const std::vector<TTripClue>& clues, const TTripExport& ex, std::string& report);
std::vector<QString> TripTemplates();
std::string Utf8Lines(const std::vector<QString>& v);

TEST(ClueTextRoundTrip, ExportChoicesRichCluesAndBracketsComeBack)
{
    const TTripClue arco{QStringLiteral("Arco"), false};
    const TTripClue taxi{QStringLiteral("Taxi"), false};
    const TTripClue remo{QStringLiteral("Remolcar"), false};
    const struct {
        const char* name;
        TTripClue clue;
        TTripExport ex;
        // The import asks first, and one of its answers gives the clues back.
        bool asks;
    } rows[] = {
        // The export's own choices.
        {"typed separator", {QStringLiteral("Felino"), false}, Exported(QStringLiteral(": ")), true},
        {"separator with letters", {QStringLiteral("Felino"), false}, Exported(QStringLiteral(" pts ")), true},
        {"tab", {QStringLiteral("Felino"), false}, Exported(QStringLiteral("\t")), false},
        {"digit separator", {QStringLiteral("Felino"), false}, Exported(QStringLiteral("0")), false},
        {"with answers", {QStringLiteral("Felino"), false}, Exported(QStringLiteral(" "), true), true},
        {"with answers, tab", {QStringLiteral("Felino"), false}, Exported(QStringLiteral("TB"), true), true},
        {"unwritten, with answers", {QString(), false}, Exported(QStringLiteral(" "), true), true},
        {"no separator, digit first", {QStringLiteral("12 monos"), false}, Exported(QString()), false},
        {"tab inside a clue", {QStringLiteral("a\tb"), false}, Exported(QStringLiteral("\t")), false},

        // Clues stored as rich text.
        {"rich backslash", {QStringLiteral("a\\b"), true}, Exported(QStringLiteral(" ")), false},
        {"rich line break", {QStringLiteral("Uno\ndos"), true}, Exported(QStringLiteral(" ")), false},
        {"rich leading slash", {QStringLiteral("/x"), true}, Exported(QStringLiteral(" ")), false},
        {"rich leading dot", {QStringLiteral(".com"), true}, Exported(QStringLiteral(" ")), false},
        {"rich unwritten clue's text", {QStringLiteral("Ninguna pista"), true}, Exported(QStringLiteral(" ")), false},
        {"rich brackets", {QStringLiteral("Capital de Francia (3)"), true}, Exported(QStringLiteral(" ")), false},
        // A clue's own brackets at its end.
        {"letter count", {QStringLiteral("Capital de Francia (3)"), false}, Exported(QStringLiteral(" ")), false},
        {"brackets alone", {QStringLiteral("(3)"), false}, Exported(QStringLiteral(" ")), false},
        {"enumeration and stop", {QStringLiteral("Helado (3,5)."), false}, Exported(QStringLiteral(" ")), false},
        {"words in brackets", {QStringLiteral("(dos palabras)"), false}, Exported(QStringLiteral(" ")), false},
        {"escaped bracket", {QStringLiteral("x\\(3)"), false}, Exported(QStringLiteral(" ")), false},
    };
    for (const auto& row : rows) {
        const std::vector<TTripClue> clues = {row.clue, arco, taxi, remo};
        FakeGridHost host = ClueHost();
        const std::vector<QString> want = SlotTexts(*TripGrid(host, clues));
        EXPECT_EQ(want.front().isEmpty(), row.clue.Text.isEmpty()) << row.name;
        const TTripResult got = RoundTrip(clues, row.ex);
        EXPECT_FALSE(got.Warned) << row.name;
        EXPECT_EQ(got.Boxes.size(), row.asks ? 1u : 0u) << row.name;
        if (row.asks)
            EXPECT_TRUE(AnAnswerGivesBack(clues, row.ex, got, want)) << row.name;
        else
            EXPECT_EQ(got.Clues, want) << row.name;
        // On a puzzle of each template (numbers with a period) the same
        // clues come back, or a box offers them.
        for (const QString& name : TripTemplates()) {
            TTripExport ex = row.ex;
            ex.Template = name;
            std::string report;
            EXPECT_TRUE(TripHolds(clues, ex, report)) << row.name << "\n" << report;
        }
    }
}

TTripExport IntoBareGrid(TTripExport ex)
{
    ex.ImportTemplate = QString();
    return ex;
}

// The lines a template's puzzle writes, read back by the clue import: the
// first reading the box offers is the one the default export needs (the
// number, its period and a blank), else the one the lines were written
// with where the default does not fit them.
TEST(ClueTextRoundTrip, TemplatePuzzlesReadBackTheirOwnLists)
{
    const TTripClue felino{QStringLiteral("Felino"), false};
    const struct {
        const char* name;
        TTripExport ex;
        // The import asks; its first offer gives the clues back.
        bool asks;
        bool firstGivesBack;
    } rows[] = {
        {"default export", Exported(QStringLiteral(" "), false, 0, QStringLiteral("Default")), false, true},
        {"with answers, TB", Exported(QStringLiteral("TB"), true, 1, QStringLiteral("Default")), true, true},
        {"with answers, tab", Exported(QStringLiteral("\t"), true, 1, QStringLiteral("American")), true, true},
        {"with answers, blank", Exported(QStringLiteral(" "), true, 1, QStringLiteral("Default")), true, false},
        {"colon", Exported(QStringLiteral(": "), false, 1, QStringLiteral("Default")), true, true},
        {"colon, with answers", Exported(QStringLiteral(": "), true, 1, QStringLiteral("Standard")), true, true},
        {"tab", Exported(QStringLiteral("\t"), false, 1, QStringLiteral("Barred")), false, true},
        // Into a puzzle whose numbers have no period.
        {"with answers, TB, into a bare grid",
         IntoBareGrid(Exported(QStringLiteral("TB"), true, 1, QStringLiteral("Default"))), true, true},
    };
    for (const auto& row : rows) {
        const std::vector<TTripClue> clues = {felino,
                                              {QStringLiteral("Arco"), false},
                                              {QStringLiteral("Taxi"), false},
                                              {QStringLiteral("Remolcar"), false}};
        FakeGridHost host = ClueHost();
        const std::vector<QString> want = SlotTexts(*TripGrid(host, clues, row.ex.Template));
        const TTripResult got = RoundTrip(clues, row.ex);
        EXPECT_FALSE(got.Warned) << row.name;
        EXPECT_EQ(got.Boxes.size(), row.asks ? 1u : 0u) << row.name;
        EXPECT_EQ(got.Clues == want, row.firstGivesBack) << row.name << "\n" << Utf8Lines(got.Clues);
        if (row.asks) {
            EXPECT_TRUE(AnAnswerGivesBack(clues, row.ex, got, want)) << row.name;
        }
    }
}

TEST(ClueTextRoundTrip, CluesThatStartAlikeKeepTheirStart)
{
    // Without a separator the numbers meet the clues ("1.Pista 1"): the
    // words the clues share are theirs, not a separator typed.
    std::vector<TTripClue> clues;
    for (int i = 1; i <= 4; ++i)
        clues.push_back({QStringLiteral("Pista %1").arg(i), false});
    for (const QString& name : {QStringLiteral("Default"), QString()}) {
        const TTripExport ex = Exported(QString(), false, 1, name);
        FakeGridHost host = ClueHost();
        const std::vector<QString> want = SlotTexts(*TripGrid(host, clues, name));
        const TTripResult got = RoundTrip(clues, ex);
        EXPECT_EQ(got.Clues, want) << name.toStdString() << "\n" << Utf8Lines(got.Clues);
    }
}

// A file of clue lines in the bytes given, as "Importar pistas para el
// puzzle" reads it into a puzzle of the default template: the clues, and
// the boxes shown.
std::pair<std::vector<QString>, size_t> ImportedBytes(const QByteArray& bytes)
{
    const QString file = TempDir() + QStringLiteral("/escritas.txt");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    FakeGridHost host = ClueHost();
    auto g = TripGridOf(QStringLiteral("Default"), host);
    MsgBoxes().Clear();
    try {
        g->ImportClues(ClueImportText(file, std::nullopt).split(u'\n'));
    } catch (const EAbort&) {
    }
    return {SlotTexts(*g), MsgBoxes().Asked().size()};
}

TEST(ClueTextRoundTrip, HandWrittenFilesReadInTheirEncoding)
{
    const std::vector<QString> clues
        = {QStringLiteral("Ñandú"), QStringLiteral("Café"), QStringLiteral("Taxi"), QStringLiteral("Remolcar")};
    QString text;
    for (size_t i = 0; i < clues.size(); ++i)
        text += QStringLiteral("%1. %2\r\n").arg(i % 2 + 1).arg(clues[i]);
    // Valid UTF-8 holding multi-byte sequences, without a mark: UTF-8, no
    // question.
    EXPECT_EQ(ImportedBytes(text.toUtf8()), std::make_pair(clues, size_t(0)));
    // Bytes that are no UTF-8: the system's code page, no question.
    EXPECT_EQ(ImportedBytes(TEncoding::AnsiEnc().Encode(text)), std::make_pair(clues, size_t(0)));
}

TEST(ClueTextRoundTrip, CodePageBytesThatReadAsUtf8AreWarnedOf)
{
    // "Ã©" in page 1252 is the UTF-8 of "é": the export warns, as the
    // import will read "é".
    const std::vector<TTripClue> clues = {{QStringLiteral("Ã©"), false},
                                          {QStringLiteral("Arco"), false},
                                          {QStringLiteral("Taxi"), false},
                                          {QStringLiteral("Remolcar"), false}};
    const TTripResult got = RoundTrip(clues, Exported(QStringLiteral(" "), false, 0, QStringLiteral("Default")));
    EXPECT_TRUE(got.Warned);
    EXPECT_EQ(got.Clues.front(), QStringLiteral("é"));
    EXPECT_TRUE(got.Boxes.empty());
    // What page 1252 holds and UTF-8 does not read: no warning.
    EXPECT_TRUE(PlainTextExportWarning(QStringLiteral("Café"), TEncoding::AnsiEnc()).isEmpty());
    EXPECT_TRUE(PlainTextExportWarning(QStringLiteral("Ã©"), TEncoding::Utf8()).isEmpty());
}

const QString kPieces[] = {
    QStringLiteral("Felino"),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD"),
    QStringLiteral("\u0645\u06CC\u200C\u062E"),
    QStringLiteral("\u00F1and\u00FA"),
    QStringLiteral("\U0001F468\u200D\U0001F469"),
    QStringLiteral("ca\u00ADsa"),
    QStringLiteral("\n"),
    QStringLiteral("\r\n"),
    QStringLiteral("\\"),
    QStringLiteral("\\n"),
    QStringLiteral("/"),
    QStringLiteral("."),
    QStringLiteral("..."),
    QStringLiteral(" "),
    QStringLiteral("12"),
    QStringLiteral("Ninguna pista"),
    QStringLiteral("\u0436\u0438\u0437\u043D\u044C"),
    QStringLiteral("\u03B6\u03C9\u03AE"),
    QStringLiteral("1/4"),
    QStringLiteral("\t"),
    QStringLiteral("(5)"),
    QStringLiteral(" (3,2)."),
    QStringLiteral("(dos palabras)"),
    QStringLiteral("\u00C3\u00A9"),
    QStringLiteral("caf\u00E9"),
};

rc::Gen<QString> GenClue()
{
    return rc::gen::exec([] {
        if (*rc::gen::inRange(0, 5) == 0)
            return QString(); // unwritten
        const int n = *rc::gen::inRange(1, *rc::gen::inRange(0, 8) == 0 ? 120 : 6);
        QString s;
        for (int k = 0; k < n; ++k)
            s += kPieces[*rc::gen::inRange(0, int(std::size(kPieces)))];
        // The grid stores a clue's text without blanks around it.
        return s.trimmed();
    });
}

// Every choice of the plain-text export that touches a clue list: the
// separator of number, clue and answer (as typed: "^t" and "TB" are a tab),
// the numbers right-aligned, clues with answers in each letter case, one
// paragraph with its separator, and the three character sets.
rc::Gen<TTripExport> GenExport()
{
    return rc::gen::exec([] {
        static const QString seps[]
            = {QStringLiteral(" "), QStringLiteral("\t"),    QStringLiteral("TB"), QStringLiteral("tb"),
               QString(),           QStringLiteral(". "),    QStringLiteral(": "), QStringLiteral(" - "),
               QStringLiteral(")"), QStringLiteral(" pts "), QStringLiteral("0"),  QStringLiteral("\\")};
        static const QString paraSeps[] = {QStringLiteral(" - "), QStringLiteral("; "), QStringLiteral(" ")};
        TTripExport ex;
        ex.CharSet = *rc::gen::inRange(0, 3);
        ex.Opts.AnswerCase = TExportCase(*rc::gen::inRange(0, int(ExpInitialCaps) + 1));
        // As the export reads the dialog: one paragraph leaves the
        // separator, answers and alignment out.
        ex.Opts.OnePara = *rc::gen::inRange(0, 6) == 0;
        ex.Opts.ClueNumTxt.clear();
        if (ex.Opts.OnePara) {
            ex.Opts.OneParaClueSep = paraSeps[*rc::gen::inRange(0, int(std::size(paraSeps)))];
        } else {
            ex.Opts.ClueNumTxt = seps[*rc::gen::inRange(0, int(std::size(seps)))];
            ex.Opts.WithAnswers = *rc::gen::arbitrary<bool>();
            ex.Opts.AlignRight = *rc::gen::arbitrary<bool>();
        }
        return ex;
    });
}

std::string Utf8Lines(const std::vector<QString>& v)
{
    std::string r;
    for (const QString& s : v)
        r += s.toStdString() + "\n";
    return r;
}

// The export's options in a failure's report.
std::string Described(const TTripExport& ex)
{
    return QStringLiteral(
               "template \"%8\", charset %1, case %2, sep \"%3\", answers %4, right %5, one paragraph %6 \"%7\"")
        .arg(ex.CharSet)
        .arg(int(ex.Opts.AnswerCase))
        .arg(ex.Opts.ClueNumTxt)
        .arg(ex.Opts.WithAnswers)
        .arg(ex.Opts.AlignRight)
        .arg(ex.Opts.OnePara)
        .arg(ex.Opts.OneParaClueSep)
        .arg(ex.Template)
        .toStdString();
}

// The same clues come back; where the program told the user something
// instead, and the import offered readings, one of them gives the clues.
// Where not, why goes to report.
bool TripHolds(const std::vector<TTripClue>& clues, const TTripExport& ex, std::string& report)
{
    FakeGridHost host = ClueHost();
    const std::vector<QString> want = SlotTexts(*TripGrid(host, clues, ex.Template));
    const TTripResult got = RoundTrip(clues, ex);
    report = Described(ex) + "\n";
    if (got.Clues == want || got.Warned)
        return true;
    report += "wanted:\n" + Utf8Lines(want) + "read:\n" + Utf8Lines(got.Clues);
    if (got.Boxes.empty())
        return false;
    for (const MsgBoxRequest& box : got.Boxes)
        report += box.text.toStdString() + "\n";
    // A box without choices told why the clues cannot be read.
    if (std::all_of(got.Boxes.begin(), got.Boxes.end(), [](const MsgBoxRequest& b) { return b.buttons.empty(); }))
        return true;
    return AnAnswerGivesBack(clues, ex, got, want);
}

void CheckRoundTrip(const std::vector<TTripClue>& clues, const TTripExport& ex)
{
    std::string report;
    const bool holds = TripHolds(clues, ex, report);
    RC_LOG() << report;
    RC_ASSERT(holds);
}

// The templates whose puzzles have clue lists, as the trip grid made from
// each has them, and the bare grid.
std::vector<QString> TripTemplates()
{
    std::vector<QString> r{QString()};
    for (const QString& name : ShippedCrosswordTemplates()) {
        FakeGridHost host = ClueHost();
        if (TripGridOf(name, host)->HasClueLists())
            r.push_back(name);
    }
    return r;
}

TEST(ClueTextRoundTrip, CrosswordTemplatesWithoutClueListsAreNamed)
{
    // A letter code leaves no clue list to import into; the arrow-word
    // template's puzzle has lists until its clue squares are made. Every
    // other crossword template takes part in the trips.
    std::vector<QString> without;
    for (const QString& name : ShippedCrosswordTemplates()) {
        FakeGridHost host = ClueHost();
        if (!TripGridOf(name, host)->HasClueLists())
            without.push_back(name);
    }
    EXPECT_EQ(without, (std::vector<QString>{QStringLiteral("Coded")}));
    // The bare grid beside them.
    EXPECT_EQ(TripTemplates().size(), ShippedCrosswordTemplates().size());
}

QLX_PROP(ClueTextRoundTrip, GeneratedCluesComeBackAsWritten, 2000, ())
{
    std::vector<TTripClue> clues;
    for (int i = 0; i < 4; ++i)
        clues.push_back({*GenClue(), *rc::gen::inRange(0, 3) == 0});
    TTripExport ex = *GenExport();
    static const std::vector<QString> templates = TripTemplates();
    ex.Template = *rc::gen::elementOf(templates);
    CheckRoundTrip(clues, ex);
}

} // namespace
} // namespace qlx::test
