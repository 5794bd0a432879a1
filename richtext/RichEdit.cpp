/*
 * Moves text into and out of a QTextDocument through a TRichEditBase, as RTF, tagged text or plain
 * text, and reports on the selection's formats. Incoming RTF passes an optional colour swap and
 * goes to InsertRTF; outgoing RTF comes from DocumentToRTF and passes the reverse swap. The class
 * methods and the free functions call each other and work on the same document and cursor.
 * TextCursor() hands out a copy, so a moved or changed cursor takes effect in the edit only after
 * SetTextCursor.
 */
#include "richtext/RichEdit.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "richtext/RichDocument.h"
#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"
#include "platform/Canvas.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>

#include <algorithm>

namespace qlx {

namespace {

// Spelled as RTFColorEntry spells them, without the closing semicolon, because SetRTFText looks
// for them as plain text.
const QLatin1StringView kBlackEntry("\\red0\\green0\\blue0");
const QLatin1StringView kWhiteEntry("\\red255\\green255\\blue255");

// The formats of the selected characters; the caret's format when nothing
// is selected.
QList<QTextCharFormat> SelectedFormats(const TRichEditBase& edit)
{
    const QTextCursor c = edit.TextCursor();
    QList<QTextCharFormat> formats;
    if (!c.hasSelection()) {
        formats.append(c.charFormat());
        return formats;
    }
    const int from = c.selectionStart(), to = c.selectionEnd();
    // Keeps each fragment that shares at least one character with [from, to). With from 5 and to
    // 8, a fragment at 2 of length 3 ends at 5 and is left out, while one at 7 is kept.
    for (QTextBlock b = edit.Document()->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() < to && f.position() + f.length() > from)
                formats.append(f.charFormat());
        }
    }
    // A selection of nothing but paragraph breaks meets no fragment. The list must not stay empty,
    // since RichEditConsistentAttributes takes its first element.
    if (formats.isEmpty())
        formats.append(c.charFormat());
    return formats;
}

// DemiBold and heavier count as bold, so two runs can agree here and still differ in caWeight.
bool IsBold(const QTextCharFormat& f)
{
    return f.fontWeight() >= QFont::DemiBold;
}

QString FirstFamily(const QTextCharFormat& f)
{
    const QStringList families = f.fontFamilies().toStringList();
    return families.isEmpty() ? QString() : families[0];
}

} // namespace

// rgb() leaves out alpha, so only the red, green and blue parts decide.
bool TRichEditBase::CustomStyleActive() const
{
    const QPalette p = EditPalette();
    return p.color(QPalette::Text).rgb() != QColor(Qt::black).rgb()
        || p.color(QPalette::Base).rgb() != QColor(Qt::white).rgb();
}

QString TRichEditBase::Text() const
{
    return DocumentText(*Document());
}

QString TRichEditBase::RTFText() const
{
    return GetRichEditRTF(*this, false);
}

// With mapped colours, black and white are rewritten in the colour table before the RTF is parsed.
// RTF without a colour table offers nothing to rewrite, so the text colour is merged in after
// loading.
void TRichEditBase::SetRTFText(const QString& rtf)
{
    BeginLoad();
    QString text = rtf;
    bool colourAfter = false;
    if (MapsColours()) {
        const QString textEntry = RTFColorEntry(StyleTextColor());
        if (text.contains(QLatin1StringView("\\colortbl"))) {
            if (text.contains(kWhiteEntry)) {
                // Both colours must change in one pass. Under white text on black, replacing black
                // and then white would turn the new white back into black.
                QHash<QString, QString> map;
                map.insert(kBlackEntry, textEntry);
                map.insert(kWhiteEntry, RTFColorEntry(StyleWindowColor()));
                text = ReplaceByDictionary(text, map);
            } else {
                text.replace(kBlackEntry, textEntry);
            }
        } else {
            colourAfter = true;
        }
    }
    QTextCursor c = TextCursor();
    // Without StreamReplaceSel the old content goes and a new cursor starts in the emptied
    // document; with it, the cursor keeps its selection for InsertRTF to replace.
    if (!StreamReplaceSel) {
        Document()->clear();
        c = QTextCursor(Document());
    }
    InsertRTF(c, text);
    if (!StreamReplaceSel)
        c.setPosition(0);
    SetTextCursor(c);
    if (colourAfter) {
        // The merged format holds the foreground alone, so fonts, sizes and attributes just read
        // stay as they are.
        QTextCharFormat f;
        f.setForeground(StyleTextColor());
        QTextCursor all(Document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(f);
    }
    EndLoad();
}

void TRichEditBase::SetAnsiRTF(const QByteArray& rtf)
{
    SetRTFText(CharsetToString(rtf, kCharsetAnsi));
}

// insertText starts a new paragraph at each "\n", so the text first goes through RemoveCR. The
// caret ends at the start of the document.
void TRichEditBase::SetPlainContent(const QString& text)
{
    BeginLoad();
    Document()->clear();
    QTextCursor c(Document());
    c.insertText(RemoveCR(text));
    c.setPosition(0);
    SetTextCursor(c);
    EndLoad();
}

// Only a closing tag marks the text as markup. If MarkupToRTF then returns it unchanged, it is
// loaded literally; text without a closing tag goes through HTMLUnescape instead.
void TRichEditBase::SetMarkupText(const QString& tagged)
{
    if (tagged.contains(QLatin1StringView("</"))) {
        const QString rtf = MarkupToRTF(tagged, 1252, false);
        if (rtf != tagged) {
            const QFont font = EditFont();
            // pointSize() is -1 for a font sized in pixels, hence the fallback to 10.
            const int points = font.pointSize() > 0 ? font.pointSize() : 10;
            SetRTFText(RTFDocumentWithFont(font.family(), points, rtf));
        } else {
            SetPlainContent(tagged);
        }
        return;
    }
    SetPlainContent(HTMLUnescape(tagged));
}

QString TRichEditBase::GetTextRange(int startPos, int endPos) const
{
    return RichEditGetTextRange(*this, startPos, endPos);
}

// startPos becomes the anchor and endPos the caret, so endPos may be the smaller one. setPosition
// ignores a position outside the document, which the clamping prevents: in a text of 10
// characters, -3 and 99 select 0 to 10.
void TRichEditBase::SetSelection(int startPos, int endPos)
{
    const int len = TextLength();
    QTextCursor c(Document());
    c.setPosition(std::clamp(startPos, 0, len));
    c.setPosition(std::clamp(endPos, 0, len), QTextCursor::KeepAnchor);
    SetTextCursor(c);
}

int TRichEditBase::SelLength() const
{
    const QTextCursor c = TextCursor();
    return c.selectionEnd() - c.selectionStart();
}

TConsistentAttributes TRichEditBase::SelectedConsistentAttributes() const
{
    return RichEditConsistentAttributes(*this);
}

QTextCharFormat TRichEditBase::SelectionFormat() const
{
    const QTextCursor c = TextCursor();
    if (!c.hasSelection())
        return c.charFormat();
    QTextCursor first(Document());
    // charFormat() describes the character before the cursor. For a selection that starts at 4,
    // the cursor must stand at 5 to give the format of character 4.
    first.setPosition(c.selectionStart() + 1);
    return first.charFormat();
}

// With nothing selected, the merged format lives only in the cursor, so the cursor has to go back
// to the edit for it to count.
void TRichEditBase::MergeSelectionFormat(const QTextCharFormat& format)
{
    QTextCursor c = TextCursor();
    c.mergeCharFormat(format);
    SetTextCursor(c);
}

int TRichEditBase::SetSelectionSnippet(const QString& tagged)
{
    return RichEditSetSelectionSnippet(*this, tagged);
}

// Selects the word on a copy of the cursor, so the edit's own selection does not move.
QString TRichEditBase::WordAtCursor() const
{
    QTextCursor c = TextCursor();
    c.clearSelection();
    c.select(QTextCursor::WordUnderCursor);
    return c.selectedText().trimmed();
}

// m_doc is declared before m_cursor and so exists when the cursor is made. Black on white keeps
// MapsColours false until SetPalette brings other colours.
TRichTextBuffer::TRichTextBuffer()
    : m_doc(std::make_unique<QTextDocument>())
    , m_cursor(m_doc.get())
{
    m_palette.setColor(QPalette::Text, Qt::black);
    m_palette.setColor(QPalette::Base, Qt::white);
}

QString GetRichEditRTF(const TRichEditBase& edit, bool selectionOnly)
{
    const QTextCursor c = edit.TextCursor();
    const bool map = edit.MapsColours();
    // Text without its own colour is written in the style's text colour, so the dictionary below
    // turns it into black like the rest.
    const QColor defaultColor = map ? edit.StyleTextColor() : QColor(Qt::black);
    QString rtf = selectionOnly ? DocumentToRTF(*edit.Document(), c.selectionStart(), c.selectionEnd(), defaultColor)
                                : DocumentToRTF(*edit.Document(), 0, -1, defaultColor);
    if (map) {
        QHash<QString, QString> dict;
        dict.insert(RTFColorEntry(edit.StyleTextColor()), kBlackEntry);
        dict.insert(RTFColorEntry(edit.StyleWindowColor()), kWhiteEntry);
        rtf = ReplaceByDictionary(rtf, dict);
    }
    return rtf;
}

QByteArray GetRichEditAnsiRTF(const TRichEditBase& edit)
{
    return StringToCharset(GetRichEditRTF(edit, false), kCharsetAnsi);
}

QString GetRichEditSnippetText(TRichEditBase& edit)
{
    // Blank text returns before the selection is touched; otherwise the trimmed text is selected,
    // because the attribute checks read the selection.
    const QString text = TrimRightControls(edit.Text());
    if (text.isEmpty())
        return {};
    edit.SetSelection(0, int(text.size()));
    const TConsistentAttributes ca = RichEditConsistentAttributes(edit);
    const QTextCharFormat f = edit.SelectionFormat();
    const TConsistentAttributes need = caBold | caItalic | caUnderline | caSubscript;
    if ((ca & need) == need && !f.fontItalic() && !f.fontUnderline())
        return text;
    const QString rtf = GetRichEditRTF(edit, false);
    return RTFToTaggedText(rtf, rtf, edit.WantReturns);
}

// Takes bold and italic from the old selection before InsertRTF replaces it, and lays them over
// the new text afterwards.
int RichEditSetSelectionSnippet(TRichEditBase& edit, const QString& tagged)
{
    const QTextCharFormat f = edit.SelectionFormat();
    const bool bold = IsBold(f), italic = f.fontItalic();
    QTextCursor c = edit.TextCursor();
    const int start = c.selectionStart();
    const int selLength = c.selectionEnd() - start;
    const int oldLength = edit.TextLength();
    InsertRTF(c, MarkupToRTFDocument(tagged));
    edit.SetTextCursor(c);
    // The inserted length comes from the change in document length: 20 characters with 5 selected
    // that become 22 give 22 + 5 - 20 = 7.
    const int inserted = std::max(0, edit.TextLength() + selLength - oldLength);
    if (bold || italic) {
        // The merge works on the selection, so the caret is noted first and restored after it.
        const int caret = c.position();
        edit.SetSelection(start, start + inserted);
        QTextCharFormat add;
        if (bold)
            add.setFontWeight(QFont::Bold);
        if (italic)
            add.setFontItalic(true);
        edit.MergeSelectionFormat(add);
        edit.SetSelection(caret, caret);
    }
    return inserted;
}

// Positions out of range are clamped, and an endPos before startPos gives an empty string.
QString RichEditGetTextRange(const TRichEditBase& edit, int startPos, int endPos)
{
    const QString text = edit.Text();
    startPos = std::clamp(startPos, 0, int(text.size()));
    endPos = std::clamp(endPos, startPos, int(text.size()));
    return text.mid(startPos, endPos - startPos);
}

// Begins with all bits set and clears one as soon as a run differs from the first run. caProtected
// is not compared and stays set.
TConsistentAttributes RichEditConsistentAttributes(const TRichEditBase& edit)
{
    const QList<QTextCharFormat> formats = SelectedFormats(edit);
    const QTextCharFormat& a = formats.first();
    const QColor text = edit.StyleTextColor();
    // A run without a colour counts as having the style's text colour, so it agrees with a run
    // given that colour explicitly.
    auto colourOf = [&](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush
            ? f.foreground().color().rgb()
            : text.rgb();
    };
    // An unset size reads as 0, so it differs from an explicit size even where both look alike.
    auto sizeOf = [](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 0.0;
    };
    // No background reads as 0, which is transparent and so differs from opaque black.
    auto backOf = [](const QTextCharFormat& f) {
        return f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color().rgba() : 0u;
    };
    TConsistentAttributes ca = caBold | caColor | caFace | caItalic | caSize | caStrikeOut | caUnderline | caProtected
        | caBackColor | caCharset | caSubscript | caWeight;
    for (const QTextCharFormat& f : formats) {
        if (IsBold(f) != IsBold(a))
            ca &= ~caBold;
        if (f.fontWeight() != a.fontWeight())
            ca &= ~caWeight;
        if (f.fontItalic() != a.fontItalic())
            ca &= ~caItalic;
        if (f.fontUnderline() != a.fontUnderline())
            ca &= ~caUnderline;
        if (f.fontStrikeOut() != a.fontStrikeOut())
            ca &= ~caStrikeOut;
        if (f.verticalAlignment() != a.verticalAlignment())
            ca &= ~caSubscript;
        if (colourOf(f) != colourOf(a))
            ca &= ~caColor;
        if (FirstFamily(f) != FirstFamily(a))
            ca &= ~caFace;
        if (sizeOf(f) != sizeOf(a))
            ca &= ~caSize;
        if (backOf(f) != backOf(a))
            ca &= ~caBackColor;
        if (f.intProperty(kCharsetProperty) != a.intProperty(kCharsetProperty))
            ca &= ~caCharset;
    }
    return ca;
}

void CopyRTFToClipboard(const QByteArray& rtf, const QString& plainText)
{
    // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
    auto* data = new QMimeData;
    if (!plainText.isEmpty())
        data->setText(plainText);
    data->setData(QStringLiteral("text/rtf"), rtf);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The escaped keys form one alternation, and the text is walked once, so a value already put in is
// not replaced again. With A to B and B to A, "AB" becomes "BA".
QString ReplaceByDictionary(const QString& text, const QHash<QString, QString>& dictionary)
{
    if (dictionary.isEmpty())
        return text;
    QStringList keys;
    for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it)
        keys.append(QRegularExpression::escape(it.key()));
    const QRegularExpression re(keys.join(u'|'), QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const auto value = dictionary.constFind(m.captured());
        out += value != dictionary.cend() ? *value : m.captured();
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString RTFColorEntry(const QColor& color)
{
    return QStringLiteral("\\red%1\\green%2\\blue%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

// The style attributes are set even when off, so merging this format also removes bold or
// underline. A size of zero or less stays unset.
QTextCharFormat FontCharFormat(const TFont& font)
{
    QTextCharFormat f;
    f.setFontFamilies(QStringList{font.Name()});
    if (font.Size() > 0)
        f.setFontPointSize(font.Size());
    const uint8_t style = font.Style();
    f.setFontWeight(style & fsBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(style & fsItalic);
    f.setFontUnderline(style & fsUnderline);
    f.setFontStrikeOut(style & fsStrikeOut);
    f.setForeground(ToQColor(font.Color()));
    return f;
}

// "abc \r\n" becomes "abc"; a no-break space has code 160 and stays.
QString TrimRightControls(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= 32)
        --end;
    return text.left(end);
}

} // namespace qlx
