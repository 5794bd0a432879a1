// Clue text between a clue, the grid's clue font table and a rich edit.

#include "grid/ClueRichEdit.h"
#include "richtext/RichEdit.h"
#include "richtext/RTFToHTML.h"
#include "grid/Clue.h"
#include "grid/Grid.h"

#include <QTextBlock>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Takes plain and formatted clues through loading into a TRichTextBuffer, storing back, trimming
// and reading as plain text, and checks both the text and the stored RTF. A stored fragment has no
// font table, so its \f numbers mean something only with the grid's ClueFontList and the
// ClueStartRTF head built from it. SetUp therefore gives each test a fresh grid whose two Arial
// entries differ only in charset, and calls ClueFontListChange after assigning the list. Tests
// that replace the list keep that order. Tagged joins a fragment with the head, so formatting is
// compared without relying on the exact RTF written.
class ClueRichEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.ClueSettings().ClueFont = TFont(QStringLiteral("Arial"), 10);
        grid.ClueSettings().ClueFontList
            = {QStringLiteral("fnil\\fcharset0 Arial;"), QStringLiteral("fnil\\fcharset204 Arial;")};
        grid.ClueFontListChange();
        // Cleared last, so that a later HasChanged() can only come from what the test itself does.
        grid.SetHasChanged(false);
    }

    // PlainText must be false for the fragment to count as the clue's text. The fragments passed
    // in open a brace and leave it unclosed, which is the form the clue stores.
    TClue RichClue(const char* rtf)
    {
        TClue c;
        c.PlainText = false;
        c.RTFClue = rtf;
        return c;
    }

    // The fragment is held as bytes, and fromLatin1 maps each one to the character of the same
    // value, so nothing is lost before the RTF is read.
    QString Tagged(const TClue& c) const
    {
        return RTFToTaggedText(QString::fromLatin1(c.RTFClue), grid.ClueSettings().ClueStartRTF, false);
    }

    TGrid grid{5, 5};
};

TEST_F(ClueRichEdit, FontListBuildsTheClueHead)
{
    // An entry's place in the list is its \f number. The font table is closed but the outer \rtf1
    // group stays open, so a fragment can follow the head directly.
    EXPECT_EQ(grid.ClueSettings().ClueStartRTF,
              QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                             "{\\f1\\fnil\\fcharset204 Arial;}}"));
}

// Clue fragments as the puzzle file keeps them load with their attributes and
// keep them when stored back.
TEST_F(ClueRichEdit, StoredFragmentsKeepTheirFormatting)
{
    struct Case {
        const char* rtf;
        QString plain;
        QString tagged;
    } cases[] = {
        {"{\\viewkind4\\uc1\\pard\\lang3082\\f0\\fs20 Capital de \\i Per\\'fa\\i0\\par\r\n",
         QStringLiteral("Capital de Perú"), QStringLiteral("Capital de <i>Perú</i>")},
        {"{{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20\\b H\\b0\\sub 2\\nosupersub "
         "O\\par\r\n",
         QStringLiteral("H2O"), QStringLiteral("<b>H</b><sub>2</sub>O")},
        {"{\\pard\\f1\\fs20 \\'e4\\'e0 \\ul x\\ulnone\\par", QStringLiteral("\u0434\u0430 x"),
         QStringLiteral("\u0434\u0430 <u>x</u>")},
        {"{\\pard\\f0\\fs20 \\i Hamlet\\i0 ; \\u8212\\'97 \\rquote,\\par", QStringLiteral("Hamlet; \u2014 \u2019,"),
         QStringLiteral("<i>Hamlet</i>; \u2014 \u2019,")},
    };
    for (const Case& c : cases) {
        TClue clue = RichClue(c.rtf);
        // Checked before the round trip as well, so a failure further down points at loading or
        // storing and not at the input.
        EXPECT_EQ(Tagged(clue), c.tagged) << c.rtf;
        TRichTextBuffer edit;
        ClueToRichEdit(clue, edit, grid, nullptr, false);
        EXPECT_EQ(edit.Text(), c.plain) << c.rtf;
        RichEditToClue(clue, edit, grid, nullptr);
        EXPECT_FALSE(clue.PlainText) << c.rtf;
        EXPECT_TRUE(clue.RTFClue.startsWith('{')) << c.rtf;
        EXPECT_FALSE(clue.RTFClue.contains("\\fonttbl")) << c.rtf;
        EXPECT_EQ(Tagged(clue), c.tagged) << clue.RTFClue.constData();
        EXPECT_EQ(GetCluePlainText(clue, grid), c.plain);
        // Fonts coming back from the edit must be matched to the existing entries. Appending them
        // instead would make the table grow with every clue edited.
        EXPECT_EQ(grid.ClueSettings().ClueFontList.size(), 2) << "no new fonts: " << clue.RTFClue.constData();
    }
    EXPECT_TRUE(grid.HasChanged());
}

TEST_F(ClueRichEdit, PlainClues)
{
    TClue clue;
    clue.TextClue = QStringLiteral("Ends in spaces  ");
    TRichTextBuffer edit;
    // Loading trims the clue as well as the edit's text, so the clue passed in is changed even if
    // nothing is stored back.
    ClueToRichEdit(clue, edit, grid, nullptr, false);
    EXPECT_EQ(edit.Text(), QStringLiteral("Ends in spaces"));
    EXPECT_EQ(clue.TextClue, QStringLiteral("Ends in spaces"));

    TClue blank;
    blank.TextClue = QStringLiteral("   ");
    ClueToRichEdit(blank, edit, grid, nullptr, false);
    // Text made only of blanks shrinks to one space and not to nothing, in the edit and in the
    // clue alike.
    EXPECT_EQ(edit.Text(), QStringLiteral(" "));
    EXPECT_EQ(blank.TextClue, QStringLiteral(" "));

    // Typed in the clue font without formatting: stored as plain text.
    ClueToRichEdit(clue, edit, grid, nullptr, false);
    RichEditToClue(clue, edit, grid, nullptr);
    EXPECT_TRUE(clue.PlainText);
    EXPECT_EQ(clue.TextClue, QStringLiteral("Ends in spaces"));

    // One italic word makes it formatted.
    edit.SetSelection(0, 4);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    edit.MergeSelectionFormat(italic);
    RichEditToClue(clue, edit, grid, nullptr);
    EXPECT_FALSE(clue.PlainText);
    EXPECT_EQ(Tagged(clue), QStringLiteral("<i>Ends</i> in spaces"));

    // A uniformly subscript text is still plain; an empty edit empties the clue.
    edit.SelectAll();
    QTextCharFormat sub;
    // Merging a format touches only the properties set in it, so italic has to be switched off
    // explicitly. Otherwise "Ends" would stay italic and the text would not be uniform.
    sub.setFontItalic(false);
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    edit.MergeSelectionFormat(sub);
    RichEditToClue(clue, edit, grid, nullptr);
    EXPECT_TRUE(clue.PlainText);
    edit.Clear();
    RichEditToClue(clue, edit, grid, nullptr);
    EXPECT_TRUE(clue.PlainText);
    EXPECT_FALSE(TClue::HasClue(&clue));
}

TEST_F(ClueRichEdit, MergeAddsAndRenumbersFonts)
{
    // The grid knows only Symbol, as font 0, while the document has Arial as 0 and Symbol as 1.
    // Symbol is matched and Arial appended, so the two numbers swap.
    grid.ClueSettings().ClueFontList = {QStringLiteral("fnil\\fcharset2 Symbol;")};
    grid.ClueFontListChange();
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset2 Symbol;}}"
                     "\\pard\\f0\\fs20 a\\f1 b\\f0 c\\fs24\\par}";
    MergeClueFontTable(grid, rtf);
    EXPECT_EQ(grid.ClueSettings().ClueFontList,
              (QStringList{QStringLiteral("fnil\\fcharset2 Symbol;"), QStringLiteral("fnil\\fcharset0 Arial;")}));
    // The swap has to happen in one pass: changing \f0 to \f1 and then \f1 to \f0 would leave
    // every run in font 0. The head and the last closing brace are removed, and \fs20 and \fs24
    // stay untouched although they also begin with \f.
    EXPECT_EQ(rtf, QByteArray("{\\pard\\f1\\fs20 a\\f0 b\\f1 c\\fs24\\par"));
    // The merge rebuilds the head itself, as the test makes no ClueFontListChange call after it.
    EXPECT_TRUE(grid.ClueSettings().ClueStartRTF.contains(QLatin1StringView("{\\f1\\fnil\\fcharset0 Arial;}")));
}

TEST_F(ClueRichEdit, MergeKeepsFontTenApartFromFontOne)
{
    QStringList fonts;
    for (int i = 0; i <= 10; ++i)
        fonts << QStringLiteral("fnil\\fcharset0 F%1;").arg(i);
    grid.ClueSettings().ClueFontList = fonts;
    grid.ClueFontListChange();
    // Font 1 of the document is the grid's font 2; font 10 stays 10.
    QByteArray rtf
        = "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 F0;}{\\f1\\fnil\\fcharset0 F2;}{\\f2\\fnil\\fcharset0 F1;}"
          "{\\f3\\fnil\\fcharset0 F3;}{\\f4\\fnil\\fcharset0 F4;}{\\f5\\fnil\\fcharset0 F5;}{\\f6\\fnil\\fcharset0 F6;}"
          "{\\f7\\fnil\\fcharset0 F7;}{\\f8\\fnil\\fcharset0 F8;}{\\f9\\fnil\\fcharset0 F9;}{\\f10\\fnil\\fcharset0 "
          "F10;}}"
          "\\f1 a\\f10 b\\f2 c}";
    MergeClueFontTable(grid, rtf);
    // Numbers must be matched whole. Replacing the bare text \f1 by \f2 would also turn \f10 into
    // \f20.
    EXPECT_EQ(rtf, QByteArray("{\\f2 a\\f10 b\\f1 c"));
    EXPECT_EQ(grid.ClueSettings().ClueFontList.size(), 11);
}

TEST_F(ClueRichEdit, SuffixAndTrimming)
{
    TClue clue = RichClue("{\\pard\\f0\\fs20 \\b Bold\\b0  end   \\par");
    TRichTextBuffer edit;
    TFont font(QStringLiteral("Arial"), 12);
    ClueToRichEdit(clue, edit, grid, &font, false, QStringLiteral("5"));
    // The clue's trailing blanks go before the suffix is added, which leaves one space in front of
    // the bracket.
    EXPECT_EQ(edit.Text(), QStringLiteral("Bold end (5)"));
    // The trimming reaches the clue, but the suffix exists only in the edit and must not end up in
    // the stored fragment.
    EXPECT_EQ(Tagged(clue), QStringLiteral("<b>Bold</b> end"));
    // The suffix is in the given font, not bold.
    edit.SetSelection(9, 12);
    EXPECT_LT(edit.SelectionFormat().fontWeight(), int(QFont::DemiBold));
    // 12 comes from the font passed in; the clue's own \fs20 counts half points and would give 10.
    EXPECT_DOUBLE_EQ(edit.SelectionFormat().fontPointSize(), 12.0);

    TClue spaced = RichClue("{\\pard\\f0\\fs20 \\i x\\i0    \\par");
    // Reset because the steps above may have marked the grid, and the next check is about
    // TrimClueEnd alone.
    grid.SetHasChanged(false);
    TrimClueEnd(spaced, grid);
    EXPECT_TRUE(grid.HasChanged());
    EXPECT_EQ(GetCluePlainText(spaced, grid), QStringLiteral("x"));
    EXPECT_FALSE(QString::fromLatin1(spaced.RTFClue).contains(QLatin1StringView("x  ")));

    // A formatted clue that holds only blanks becomes an empty plain clue.
    TClue empty = RichClue("{\\pard\\f0\\fs20 \\b   \\b0\\par");
    // Reading the text is not free of side effects: the call turns this clue into a plain one.
    EXPECT_EQ(GetCluePlainText(empty, grid), QString());
    EXPECT_TRUE(empty.PlainText);
}

// A clue is read again whenever its fragment or the grid's font table
// changes: the table gives the bytes their characters.
TEST_F(ClueRichEdit, PlainTextFollowsClueAndFontTable)
{
    TClue clue = RichClue("{\\pard\\f1\\fs20 \\'e0\\b b\\b0\\par");
    EXPECT_EQ(GetCluePlainText(clue, grid), QStringLiteral("\u0430b"));
    EXPECT_EQ(GetCluePlainText(clue, grid), QStringLiteral("\u0430b")) << "read twice";

    // The field is assigned directly with no call to announce it, so the next read has to notice
    // the new fragment by itself.
    clue.RTFClue = "{\\pard\\f1\\fs20 \\'e0\\b c\\b0\\par";
    EXPECT_EQ(GetCluePlainText(clue, grid), QStringLiteral("\u0430c"));

    grid.ClueSettings().ClueFontList
        = {QStringLiteral("fnil\\fcharset0 Arial;"), QStringLiteral("fnil\\fcharset0 Arial;")};
    grid.ClueFontListChange();
    // The fragment is unchanged, but byte e0 under charset 0 is a Latin a with grave, where
    // charset 204 made it a Cyrillic letter.
    EXPECT_EQ(GetCluePlainText(clue, grid), QStringLiteral("\u00e0c"));

    // A copy reads its own fragment.
    TClue copy = clue;
    copy.RTFClue = "{\\pard\\f0\\fs20 \\i d\\i0\\par";
    EXPECT_EQ(GetCluePlainText(copy, grid), QStringLiteral("d"));
    // Reading the copy must not disturb what the original clue returns.
    EXPECT_EQ(GetCluePlainText(clue, grid), QStringLiteral("\u00e0c"));
}

} // namespace
