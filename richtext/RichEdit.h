#pragma once
// The logic of the program's rich edit: a document, its selection and the
// settings of the control. The window control (clues/ui/QXRichEdit) and the
// scratch buffer below both provide it, so clue text moves the same way with
// or without a window.
//
// Under a custom style (the palette's text is not black or its base not
// white) the control shows the style's colours, but RTF that leaves it is
// written black on white, and black and white RTF that comes in is shown in
// the style's colours. A no-style edit keeps every colour as it is.

#include "base/Font.h"

#include <QByteArray>
#include <QHash>
#include <QPalette>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <memory>

namespace qlx {

// Attributes that are the same over the whole selection.
enum TConsistentAttribute : uint32_t {
    caBold = 1u << 0,
    caColor = 1u << 1,
    caFace = 1u << 2,
    caItalic = 1u << 3,
    caSize = 1u << 4,
    caStrikeOut = 1u << 5,
    caUnderline = 1u << 6,
    caProtected = 1u << 7,
    caBackColor = 1u << 8,
    caCharset = 1u << 9,
    caSubscript = 1u << 10, // subscript and superscript both uniform
    caWeight = 1u << 11,
};
using TConsistentAttributes = uint32_t;

class TRichEditBase {
public:
    virtual ~TRichEditBase() = default;

    virtual QTextDocument* Document() const = 0;
    virtual QTextCursor TextCursor() const = 0;
    virtual void SetTextCursor(const QTextCursor& cursor) = 0;
    virtual QPalette EditPalette() const = 0;
    virtual QFont EditFont() const = 0;
    // True for the no-style edit, which never maps colours.
    virtual bool IsNoStyleEdit() const { return false; }
    // Loading suppresses the change notification and sends it once after.
    virtual void BeginLoad() { }
    virtual void EndLoad() { }

    bool NoStyles = false; // clipboard and paste behave as without a style
    bool StreamReplaceSel = false; // loading RTF replaces the selection
    bool WantReturns = true;

    bool CustomStyleActive() const;
    QColor StyleTextColor() const { return EditPalette().color(QPalette::Text); }
    QColor StyleWindowColor() const { return EditPalette().color(QPalette::Base); }
    bool MapsColours() const { return !IsNoStyleEdit() && CustomStyleActive(); }

    // The text with "\n" between paragraphs; positions match the document's.
    QString Text() const;
    int TextLength() const { return Document()->characterCount() - 1; }

    QString RTFText() const;
    void SetRTFText(const QString& rtf);
    void SetAnsiRTF(const QByteArray& rtf);
    void SetMarkupText(const QString& tagged);
    // Replaces the whole content by plain text in the default format.
    void SetPlainContent(const QString& text);
    void Clear() { SetPlainContent(QString()); }
    QString GetTextRange(int startPos, int endPos) const;
    void SetSelection(int startPos, int endPos);
    void SelectAll() { SetSelection(0, TextLength()); }
    int SelStart() const { return TextCursor().selectionStart(); }
    int SelLength() const;
    TConsistentAttributes SelectedConsistentAttributes() const;
    // The format of the first selected character (of the caret when nothing is selected).
    QTextCharFormat SelectionFormat() const;
    void MergeSelectionFormat(const QTextCharFormat& format);
    // Tagged text in place of the selection; returns the characters inserted.
    int SetSelectionSnippet(const QString& tagged);
    QString WordAtCursor() const;
};

// A rich edit without a window: the scratch document of clue conversions.
class TRichTextBuffer : public TRichEditBase {
public:
    TRichTextBuffer();
    QTextDocument* Document() const override { return m_doc.get(); }
    QTextCursor TextCursor() const override { return m_cursor; }
    void SetTextCursor(const QTextCursor& cursor) override { m_cursor = cursor; }
    QPalette EditPalette() const override { return m_palette; }
    QFont EditFont() const override { return m_doc->defaultFont(); }
    void SetPalette(const QPalette& palette) { m_palette = palette; }

private:
    std::unique_ptr<QTextDocument> m_doc;
    QTextCursor m_cursor;
    QPalette m_palette;
};

QString GetRichEditRTF(const TRichEditBase& edit, bool selectionOnly);
// The whole content as 8-bit RTF in the ANSI code page.
QByteArray GetRichEditAnsiRTF(const TRichEditBase& edit);
// Tagged text, or plain text when the text is uniformly unformatted; leaves
// the text (without trailing blanks) selected.
QString GetRichEditSnippetText(TRichEditBase& edit);
int RichEditSetSelectionSnippet(TRichEditBase& edit, const QString& tagged);
QString RichEditGetTextRange(const TRichEditBase& edit, int startPos, int endPos);
TConsistentAttributes RichEditConsistentAttributes(const TRichEditBase& edit);
// Puts RTF (as "text/rtf") and, when given, plain text on the clipboard.
void CopyRTFToClipboard(const QByteArray& rtf, const QString& plainText);
// One case-insensitive pass that replaces every key by its value.
QString ReplaceByDictionary(const QString& text, const QHash<QString, QString>& dictionary);
// The RTF colour-table entry of a colour: "\red<r>\green<g>\blue<b>".
QString RTFColorEntry(const QColor& color);
// A font as a character format: family, size, the four styles and colour.
QTextCharFormat FontCharFormat(const TFont& font);
// Text without trailing characters up to code 32.
QString TrimRightControls(const QString& text);

} // namespace qlx
