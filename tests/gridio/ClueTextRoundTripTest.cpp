// The program's own plain-text clue list, read back by the clue import:
// every clue as it was written, an unwritten clue unwritten.

#include "tests/gridio/ClueListFixtures.h"

#include "Property.h"
#include "gridio/PlainText.h"

namespace qlx::test {
namespace {

const std::vector<QString> kTripGrid = {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")};

// The four clues of the grid, in import order: 1 and 3 across, 1 and 2 down.
const int kSlots[4][3] = {{1, 1, 1}, {1, 3, 1}, {1, 1, 0}, {3, 1, 0}};

// The clues written as the plain-text clue list and imported into a fresh
// grid; what each slot holds afterwards ("" for an unwritten clue).
std::vector<QString> RoundTrip(const std::vector<QString>& clues)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kTripGrid, &host);
    for (int i = 0; i < 4; ++i)
        SetClue(*g, kSlots[i][0], kSlots[i][1], kSlots[i][2] != 0, clues[size_t(i)]);
    const QString text = g->GetPlainText(TExportWhats{ExpClues}, TPlainTextOpts{});
    auto h = MakeClueGrid(kTripGrid, &host);
    // As the command reads the file: its lines, split at line feeds.
    h->ImportClues(text.split(u'\n'));
    std::vector<QString> r;
    for (const auto& s : kSlots) {
        const TClue* c = h->GetSq(s[0], s[1])->Clue(s[2] != 0);
        r.push_back(c ? c->TextClue : QString());
    }
    return r;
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

QLX_PROP(ClueTextRoundTrip, GeneratedCluesComeBackAsWritten, 2000, ())
{
    std::vector<QString> clues;
    for (int i = 0; i < 4; ++i)
        clues.push_back(*GenClue());
    const auto utf8 = [](const std::vector<QString>& v) {
        std::vector<std::string> r;
        for (const QString& s : v)
            r.push_back(s.toStdString());
        return r;
    };
    RC_ASSERT(utf8(RoundTrip(clues)) == utf8(clues));
}

} // namespace
} // namespace qlx::test
