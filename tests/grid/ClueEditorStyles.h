#pragma once
// The styles the clue editor's buttons give a selection (bold, italic,
// underline, superscript, subscript), a clue styled with one as the editor
// stores it, and which characters of a clue carry a style as the editor
// shows it: the tests of every output that carries clues share them.

#include "grid/Clue.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "richtext/RichEdit.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <vector>

namespace qlx::test {

struct TEditorStyle {
    const char* name;
    QTextCharFormat change; // what the button merges into the selection
    std::function<bool(const QTextCharFormat&)> has;
};

inline std::vector<TEditorStyle> EditorStyles()
{
    QTextCharFormat bold, italic, underline, super, sub;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    underline.setFontUnderline(true);
    super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return {
        {"bold", bold,
         [](const QTextCharFormat& f) {
             return f.fontWeight() >= QFont::DemiBold;
         }},
        {"italic", italic,
         [](const QTextCharFormat& f) {
             return f.fontItalic();
         }},
        {"underline", underline,
         [](const QTextCharFormat& f) {
             return f.fontUnderline();
         }},
        {"superscript", super,
         [](const QTextCharFormat& f) {
             return f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
         }},
        {"subscript", sub,
         [](const QTextCharFormat& f) {
             return f.verticalAlignment() == QTextCharFormat::AlignSubScript;
         }},
    };
}

// The clue holds text, the characters from..to styled as the editor stores
// them.
inline void SetStyledClue(TGrid& g, TClue& clue, const QString& text, const QTextCharFormat& change, int from, int to)
{
    TRichTextBuffer edit;
    edit.SetPlainContent(text);
    edit.SetSelection(from, to);
    edit.MergeSelectionFormat(change);
    RichEditToClue(clue, edit, g, nullptr);
}

// The clue's text and, after "|", "x" for each character with the style
// and "-" for each without, as the clue editor loads it.
inline QString StyledMarks(TGrid& g, TClue* clue, const TEditorStyle& style)
{
    if (!clue)
        return QStringLiteral("no clue");
    TRichTextBuffer edit;
    ClueToRichEdit(*clue, edit, g, nullptr, false);
    QString marks;
    QTextCursor c(edit.Document());
    for (int i = 1; i <= edit.TextLength(); ++i) {
        c.setPosition(i);
        marks += style.has(c.charFormat()) ? u'x' : u'-';
    }
    return edit.Text() + u'|' + marks;
}

} // namespace qlx::test
