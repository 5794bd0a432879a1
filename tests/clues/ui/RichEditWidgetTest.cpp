// The rich edit control and the rich text frame, headless.

#include "richtext/RTFToHTML.h"
#include "clues/ui/QXRichEdit.h"
#include "clues/ui/RichFrame.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// The text colour 230, 230, 230 comes back in the dark style test, both as the colour a loaded
// character must show and as the \red230 that must not reach the stored RTF. Change it here and
// those checks have to change too.
QPalette DarkPalette()
{
    QPalette p;
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    return p;
}

// Black on white, for the tests that check text and attributes but no colours.
QPalette LightPalette()
{
    QPalette p;
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

// Returns the format of the character at the zero-based index pos. QTextCursor::charFormat
// describes the character before the cursor, so the cursor goes one further: pos 0 puts it at 1
// and reads the first character.
QTextCharFormat FormatAt(QTextEdit& edit, int pos)
{
    QTextCursor c(edit.document());
    c.setPosition(pos + 1);
    return c.charFormat();
}

TEST(QXRichEdit, CopyWithoutSelectionTakesTheTrimmedTextAndKeepsTheCaret)
{
    TQXRichEdit edit;
    edit.setPalette(LightPalette());
    edit.SetMarkupText(QStringLiteral("<b>Hello</b> world"));
    QTextCursor c(edit.document());
    c.movePosition(QTextCursor::End);
    // Three trailing spaces give the copy something to trim; the document itself keeps them.
    c.insertText(QStringLiteral("   "));
    // Moving without KeepAnchor leaves no selection, which is the condition for copying the whole
    // text. Position 3 is neither end, so a caret moved by the copy would show.
    c.setPosition(3);
    edit.setTextCursor(c);

    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    // sendEvent delivers the key before it returns, so the clipboard can be read on the next line.
    QApplication::sendEvent(&edit, &copy);

    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), QStringLiteral("Hello world"));
    const QString rtf = QString::fromLatin1(data->data(QStringLiteral("text/rtf")));
    EXPECT_TRUE(rtf.startsWith(QLatin1StringView("{\\rtf1\\ansi\\ansicpg1252")));
    // Converting the RTF back to tags shows that the bold run survived and that the spaces were
    // trimmed in this format as well as in the plain text.
    EXPECT_EQ(RTFToTaggedText(rtf, rtf, false), QStringLiteral("<b>Hello</b> world"));
    EXPECT_EQ(edit.textCursor().position(), 3);
    EXPECT_FALSE(edit.textCursor().hasSelection());
}

TEST(QXRichEdit, PasteKeepsOnlyTextAndTheClueAttributes)
{
    TQXRichEdit edit;
    edit.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    edit.setPlainText(QStringLiteral("<>"));
    QTextCursor c = edit.textCursor();
    c.setPosition(1);
    // textCursor() returns a copy, so the move to between the two brackets takes effect only once
    // the cursor is set back. The brackets then show exactly where the pasted text begins and
    // ends.
    edit.setTextCursor(c);
    auto* data = new QMimeData;
    // Mixes what must survive (bold, italic, subscript, underline) with what must go: font, size,
    // colour, strikeout, table and picture. \fs counts half points, so \fs40 is the 20 points
    // tested below.
    data->setData(QStringLiteral("text/rtf"),
                  "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs40\\cf1"
                  "\\trowd\\cellx100 \\b a\\b0\\cell \\i b\\i0\\cell\\row{\\pict\\pngblip 0123}\\strike c\\strike0 "
                  "\\sub d\\nosupersub\\ul e}");
    data->setHtml(QStringLiteral("<p>html must not be used</p>"));
    // The clipboard takes ownership of the data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(data);
    edit.paste();

    // Each cell end becomes a tab and the row end a line break, while the picture leaves nothing.
    // That puts a at 1, b at 3, c at 6, d at 7 and e at 8, the indexes used below.
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("<a\tb\t\ncde>"));
    EXPECT_TRUE(FormatAt(edit, 1).fontWeight() >= QFont::DemiBold);
    EXPECT_TRUE(FormatAt(edit, 3).fontItalic());
    EXPECT_EQ(FormatAt(edit, 7).verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_TRUE(FormatAt(edit, 8).fontUnderline());
    // These are a, c and d; c is the one that was struck out in the source.
    for (int pos : {1, 6, 7}) {
        const QTextCharFormat f = FormatAt(edit, pos);
        EXPECT_FALSE(f.fontStrikeOut()) << pos;
        EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush)) << pos;
        EXPECT_NE(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier")) << pos;
        EXPECT_NE(f.fontPointSize(), 20.0) << pos;
    }

    // Plain text when no RTF is offered.
    auto* text = new QMimeData;
    text->setText(QStringLiteral("xy"));
    QApplication::clipboard()->setMimeData(text);
    edit.paste();
    // The first paste left the caret behind its own text, so xy lands just before the closing
    // bracket.
    EXPECT_TRUE(edit.toPlainText().endsWith(QLatin1StringView("xy>")));
}

TEST(QXRichEdit, DarkStyleStoresBlackAndShowsTheStyleColours)
{
    TQXRichEdit edit;
    edit.setPalette(DarkPalette());
    // Everything up to the second editor depends on the custom style, so the test stops here if
    // the dark palette did not switch it on.
    ASSERT_TRUE(edit.CustomStyleActive());
    edit.insertPlainText(QStringLiteral("typed"));
    const QString rtf = edit.RTFText();
    EXPECT_TRUE(rtf.contains(QLatin1StringView("\\red0\\green0\\blue0"))) << rtf.toStdString();
    EXPECT_FALSE(rtf.contains(QLatin1StringView("\\red230"))) << rtf.toStdString();

    // The empty first entry of the colour table is index 0, so \cf1 means black. It must be shown
    // in the palette's text colour and still be written back as black.
    edit.SetRTFText(QStringLiteral("{\\rtf1{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green255\\blue255;}\\cf1 x}"));
    EXPECT_EQ(FormatAt(edit, 0).foreground().color(), QColor(230, 230, 230));
    EXPECT_TRUE(edit.RTFText().contains(QLatin1StringView("\\red0\\green0\\blue0")));
    // Without a colour table the text takes the style's colour.
    edit.SetRTFText(QStringLiteral("{\\rtf1 y}"));
    EXPECT_EQ(FormatAt(edit, 0).foreground().color(), QColor(230, 230, 230));

    // Under the same dark palette this class shows and stores the colours of the RTF unchanged,
    // black included.
    TNoStyleRichEdit plain;
    plain.setPalette(DarkPalette());
    plain.SetRTFText(
        QStringLiteral("{\\rtf1{\\colortbl ;\\red0\\green0\\blue0;\\red10\\green20\\blue30;}\\cf1 a\\cf2 b}"));
    EXPECT_EQ(FormatAt(plain, 0).foreground().color(), QColor(Qt::black));
    EXPECT_EQ(FormatAt(plain, 1).foreground().color(), QColor(10, 20, 30));
    const QString kept = plain.RTFText();
    EXPECT_TRUE(kept.contains(QLatin1StringView("\\red0\\green0\\blue0;\\red10\\green20\\blue30;")))
        << kept.toStdString();
}

TEST(QXRichEdit, MarkupAndSnippets)
{
    TQXRichEdit edit;
    edit.setPalette(LightPalette());
    edit.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    edit.SetMarkupText(QStringLiteral("a &amp; b"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a & b"));
    // Text without mixed formatting comes back as plain text, so the ampersand is not escaped
    // here; the italic example below does come back as markup, with its &lt; escaped.
    EXPECT_EQ(GetRichEditSnippetText(edit), QStringLiteral("a & b"));

    edit.SetMarkupText(QStringLiteral("<b>a</b>"));
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("a"));
    EXPECT_TRUE(FormatAt(edit, 0).fontWeight() >= QFont::DemiBold);
    // Markup names no font, so the text has to take the editor's own.
    EXPECT_EQ(FormatAt(edit, 0).fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
    // Wholly bold text counts as plain.
    EXPECT_EQ(GetRichEditSnippetText(edit), QStringLiteral("a"));

    edit.SetMarkupText(QStringLiteral("one <i>two</i> &lt;3"));
    EXPECT_EQ(GetRichEditSnippetText(edit), QStringLiteral("one <i>two</i> &lt;3"));
    // The whole text ends up selected: "one two <3" is 10 characters, tags and entities not
    // counted.
    EXPECT_EQ(edit.SelLength(), 10);

    // A snippet over a bold selection stays bold.
    edit.SetMarkupText(QStringLiteral("<b>xyz</b> q"));
    // The arguments are start and end, with the end excluded, so 1 and 2 select just the y.
    edit.SetSelection(1, 2);
    // The result matches the one visible character put in, not the eight characters of markup.
    EXPECT_EQ(edit.SetSelectionSnippet(QStringLiteral("<i>k</i>")), 1);
    const QTextCharFormat k = FormatAt(edit, 1);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("xkz q"));
    EXPECT_TRUE(k.fontItalic());
    EXPECT_TRUE(k.fontWeight() >= QFont::DemiBold);
    // The caret stands behind the new k, with 1 character before it and 1 inserted.
    EXPECT_EQ(edit.textCursor().position(), 2);
}

TEST(RichEditFrame, SnippetTextLoadsAfterTheEventAndButtonsFollowTheSelection)
{
    TRichEditFrame frame;
    frame.ClueEdit->setPalette(LightPalette());
    frame.SetSnippetText(QStringLiteral("<b>a</b> b"));
    // The text is loaded from the event loop, so it still reads as empty until processEvents has
    // run.
    EXPECT_EQ(frame.SnippetText(), QString());
    QCoreApplication::processEvents();
    EXPECT_EQ(frame.SnippetText(), QStringLiteral("<b>a</b> b"));

    auto* bold = frame.findChild<QToolButton*>(QStringLiteral("BoldBut"));
    auto* sub = frame.findChild<QToolButton*>(QStringLiteral("SubScriptBut"));
    ASSERT_TRUE(bold && sub);
    frame.ClueEdit->SetSelection(0, 1);
    EXPECT_TRUE(bold->isChecked());
    // The selection now covers the bold a and the plain rest, and a mixed selection leaves the
    // button up.
    frame.ClueEdit->SetSelection(0, 3);
    EXPECT_FALSE(bold->isChecked());
    // Clicking while the button is up makes the whole selection bold, so the b at index 2 changes
    // as well.
    bold->click();
    EXPECT_TRUE(FormatAt(*frame.ClueEdit, 2).fontWeight() >= QFont::DemiBold);
    frame.ClueEdit->SetSelection(2, 3);
    EXPECT_TRUE(bold->isChecked());
    sub->click();
    EXPECT_EQ(FormatAt(*frame.ClueEdit, 2).verticalAlignment(), QTextCharFormat::AlignSubScript);
    // The first click made all three characters bold and the second lowered only the b. The bold
    // therefore closes before the subscript and opens again inside it.
    EXPECT_EQ(frame.SnippetText(), QStringLiteral("<b>a </b><sub><b>b</b></sub>"));
    EXPECT_EQ(frame.findChild<QToolButton*>(QStringLiteral("ItalicBut"))->toolTip(),
              QStringLiteral("Cursiva (Ctrl+I)"));
}

} // namespace
