// A clue styled as the clue editor styles it, through the clue outputs of
// the program that are not foreign puzzle files: the RTF document and the
// web page's HTML lists hold each style on the letters styled, the XML
// puzzle (and the web player's .xml and .jpz, its same writer) reads each
// back, and a plain-text export names the styles it drops.

#include "gridio/ClueLists.h"
#include "gridio/PlainText.h"
#include "gridio/XmlPuzzle.h"
#include "grid/Grid.h"
#include "richtext/RichEdit.h"
#include "tests/grid/ClueEditorStyles.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

const QString kText = QStringLiteral("uno dos \u2660\u03A9 tres");
constexpr int kFrom = 4, kTo = 7;

std::unique_ptr<TGrid> StyledGrid(const TEditorStyle& style)
{
    auto g = std::make_unique<TGrid>(1, 3);
    g->ClueSettings().ClueFont = TFont(QStringLiteral("Arial"), 10);
    Paint(*g, {QStringLiteral("CAT")});
    g->GetNewNumbers();
    SetStyledClue(*g, *g->GetSq(1, 1)->GetMakeClue(true), kText, style.change, kFrom, kTo);
    return g;
}

// Whether the letters of "dos", and only those of the clue, carry the
// style in a document that holds the clue's text.
::testing::AssertionResult StyledAsWritten(const QTextDocument& doc, const TEditorStyle& style)
{
    const QString all = doc.toPlainText();
    const qsizetype at = all.indexOf(kText);
    if (at < 0)
        return ::testing::AssertionFailure() << "no clue text in: " << all.toStdString();
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    QString marks, want;
    for (int i = 0; i < kText.size(); ++i) {
        c.setPosition(int(at) + i + 1);
        marks += style.has(c.charFormat()) ? u'x' : u'-';
        want += i >= kFrom && i < kTo ? u'x' : u'-';
    }
    if (marks != want)
        return ::testing::AssertionFailure() << marks.toStdString() << " for " << want.toStdString();
    return ::testing::AssertionSuccess();
}

TEST(RichClueFormats, TheRtfDocumentHoldsEveryStyle)
{
    for (const TEditorStyle& style : EditorStyles()) {
        auto g = StyledGrid(style);
        TRichTextBuffer read;
        read.SetAnsiRTF(g->GetRTFText(TExportWhats{ExpClues}, TRTFOpts{}));
        EXPECT_TRUE(StyledAsWritten(*read.Document(), style)) << style.name;
    }
}

TEST(RichClueFormats, TheWebPagesListsHoldEveryStyle)
{
    for (const TEditorStyle& style : EditorStyles()) {
        auto g = StyledGrid(style);
        TFormattedOpts fo;
        fo.AFormat = TRichFormat::HTML;
        QTextDocument doc;
        doc.setHtml(g->GetFormattedClues(ExpClues, fo));
        EXPECT_TRUE(StyledAsWritten(doc, style)) << style.name;
    }
}

TEST(RichClueFormats, TheXmlPuzzleReadsEveryStyleBack)
{
    for (const TEditorStyle& style : EditorStyles()) {
        auto g = StyledGrid(style);
        const QString want = StyledMarks(*g, g->GetSq(1, 1)->Clue(true), style);
        pugi::xml_document doc;
        pugi::xml_node top = doc.append_child("quorlex");
        TGridXMLOptions o;
        QString err;
        g->GetXML(top, o, err);
        TGrid back(1, 3);
        back.ClueSettings().ClueFont = g->ClueSettings().ClueFont;
        back.LoadFromXML(QString::fromUtf8(XMLNodeBytes(top)));
        EXPECT_EQ(StyledMarks(back, back.GetSq(1, 1)->Clue(true), style), want) << style.name;
    }
}

TEST(RichClueFormats, PlainTextNamesTheStylesItDrops)
{
    const char* const named[] = {"negrita", "cursiva", "subrayado", "superíndice", "subíndice"};
    const std::vector<TEditorStyle> styles = EditorStyles();
    ASSERT_EQ(styles.size(), std::size(named));
    for (size_t i = 0; i < styles.size(); ++i) {
        auto g = StyledGrid(styles[i]);
        const QString warning = ClueStylesLostWarning(*g);
        EXPECT_TRUE(warning.contains(QString::fromUtf8(named[i]))) << warning.toStdString();
        for (size_t k = 0; k < styles.size(); ++k) {
            if (k != i) {
                EXPECT_FALSE(warning.contains(QString::fromUtf8(named[k]))) << warning.toStdString();
            }
        }
    }
    // A plain clue, and a clue stored as rich text with no style of its
    // own, lose nothing.
    auto plain = StyledGrid(styles[0]);
    TClue* c = plain->GetSq(1, 1)->Clue(true);
    c->PlainText = true;
    c->TextClue = kText;
    c->RTFClue.clear();
    EXPECT_TRUE(ClueStylesLostWarning(*plain).isEmpty());
    c->PlainText = false;
    c->RTFClue = "{\\pard\\f0\\fs20 uno dos\\par}";
    EXPECT_TRUE(ClueStylesLostWarning(*plain).isEmpty());
}

} // namespace
