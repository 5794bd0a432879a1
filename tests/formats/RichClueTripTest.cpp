// A clue styled as the clue editor styles it (bold, italic, underline,
// superscript, subscript, a symbol inserted) through the foreign writers and
// back: iPuz keeps every style; .puz keeps the text and says what it lost.

#include "TestSupport.h"
#include "formats/ForeignWriters.h"
#include "formats/IPuzReader.h"
#include "formats/PuzFile.h"
#include "grid/Grid.h"
#include "tests/grid/ClueEditorStyles.h"
#include "tests/grid/GridFakes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The clue's text: "dos" is styled, and a symbol the editor inserts stands
// after it.
const QString kText = QStringLiteral("uno dos \u2660\u03A9 tres");
constexpr int kStyledFrom = 4, kStyledTo = 7;

std::unique_ptr<TGrid> StyledGrid(const TEditorStyle& style)
{
    auto g = std::make_unique<TGrid>(1, 3);
    g->ClueSettings().ClueFont = TFont(QStringLiteral("Arial"), 10);
    Paint(*g, {QStringLiteral("CAT")});
    g->GetNewNumbers();
    SetStyledClue(*g, *g->GetSq(1, 1)->GetMakeClue(true), kText, style.change, kStyledFrom, kStyledTo);
    return g;
}

QString MarksOf(TGrid& g, const TEditorStyle& style)
{
    return StyledMarks(g, g.GetSq(1, 1)->Clue(true), style);
}

TEST(RichClueTrip, EveryEditorStyleGoesThroughIPuzAndBack)
{
    for (const TEditorStyle& style : EditorStyles()) {
        auto g = StyledGrid(style);
        ASSERT_FALSE(g->GetSq(1, 1)->Clue(true)->PlainText) << style.name;
        const QString want = MarksOf(*g, style);
        ASSERT_EQ(want,
                  kText + u'|' + QString(kStyledFrom, u'-') + QString(kStyledTo - kStyledFrom, u'x')
                      + QString(kText.size() - kStyledTo, u'-'))
            << style.name;
        const QJsonDocument d = QJsonDocument::fromJson(IPuzFileBytes(*g, {}));
        ASSERT_TRUE(d.isObject()) << style.name;
        TGrid back(1, 3);
        back.ClueSettings().ClueFont = g->ClueSettings().ClueFont;
        ReadIPuz(back, d.object());
        EXPECT_EQ(MarksOf(back, style), want) << style.name;
    }
}

TEST(RichClueTrip, PuzKeepsTheTextAndNamesTheLostStyle)
{
    for (const TEditorStyle& style : EditorStyles()) {
        auto g = StyledGrid(style);
        const QString target = TempDir() + QStringLiteral("/estilo.puz");
        MsgBoxes().Clear();
        ExportAcross(*g, {}, target);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << style.name;
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Exportar advertencia")) << style.name;
        TPuzzle p;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        p.Load(f.readAll());
        ASSERT_FALSE(p.clues.empty());
        // The .puz text holds what its code page has; the symbols it lacks
        // are counted in the same warning.
        EXPECT_TRUE(p.clues[0].startsWith(QStringLiteral("uno dos "))) << style.name;
        EXPECT_TRUE(p.clues[0].endsWith(QStringLiteral(" tres"))) << style.name;
    }
}

} // namespace
