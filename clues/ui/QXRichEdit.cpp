/*
 * A rich text editor that exchanges RTF with the clipboard, keeps pasted text in the style of its
 * surroundings and can make addresses clickable. Copying goes through createMimeDataFromSelection
 * and pasting through insertFromMimeData, which takes over just a few character attributes. With
 * SetUrlDetection on, one pattern serves both the highlighter that draws the links and UrlAt,
 * which the mouse handlers use to set the cursor and open an address. Loads go between BeginLoad
 * and EndLoad, so that listeners get a single change signal.
 */
#include "clues/ui/QXRichEdit.h"

#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "richtext/RichDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include <memory>

namespace qlx {

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfMimeAlt = QStringLiteral("application/rtf");

// Returns an empty array when neither type is offered, which sends a paste on to the plain text.
QByteArray RtfOf(const QMimeData* source)
{
    if (source->hasFormat(kRtfMime))
        return source->data(kRtfMime);
    if (source->hasFormat(kRtfMimeAlt))
        return source->data(kRtfMimeAlt);
    return {};
}

// Addresses as a reader types them: with a scheme, or starting "www.";
// punctuation that ends a sentence is not part of them.
const QRegularExpression& UrlPattern()
{
    static const QRegularExpression re(
        QStringLiteral(R"((?:\b(?:https?://|mailto:)|\bwww\.)[^\s<>"]*[^\s<>".,;:!?'()\[\]{}])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Shows the addresses of a document as links. The format lives in the
// layout only, so saving, copying and undo never see it.
class TUrlMarker : public QSyntaxHighlighter {
public:
    TUrlMarker(QTextDocument* document, const QColor& link)
        : QSyntaxHighlighter(document)
    {
        m_format.setForeground(link);
        m_format.setFontUnderline(true);
    }

protected:
    void highlightBlock(const QString& text) override
    {
        // Works on one block at a time, so an address never runs across a paragraph break.
        for (auto it = UrlPattern().globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), m_format);
        }
    }

private:
    QTextCharFormat m_format;
};

} // namespace

TQXRichEdit::TQXRichEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    // Tab moves to the next control instead of inserting a tab character.
    setTabChangesFocus(true);
}

// Calls may nest, and each needs its EndLoad. Two nested loads count 1, 2, 1, 0, and the signals
// return at 0. This mutes the editor's own signals, not those of its document.
void TQXRichEdit::BeginLoad()
{
    if (m_loading++ == 0)
        blockSignals(true);
}

void TQXRichEdit::EndLoad()
{
    if (--m_loading == 0) {
        blockSignals(false);
        // Emitted after unblocking, as it would otherwise be lost; it stands for the changes made
        // during the load.
        emit textChanged();
    }
}

bool TQXRichEdit::CanPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && canInsertFromMimeData(data);
}

// Without a selection the whole text is copied, less its trailing control characters. The text is
// selected for a moment because createMimeDataFromSelection reads the current cursor; the user's
// cursor is then put back.
void TQXRichEdit::CopyToClipboard()
{
    const QTextCursor saved = textCursor();
    const bool whole = !saved.hasSelection();
    if (whole)
        SetSelection(0, int(TrimRightControls(Text()).size()));
    QApplication::clipboard()->setMimeData(createMimeDataFromSelection());
    if (whole)
        setTextCursor(saved);
}

QMimeData* TQXRichEdit::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    const QTextCursor c = textCursor();
    QString plain = c.selectedText();
    // Qt gives selected text with Unicode paragraph and line separators, which other programs may
    // not show as line breaks.
    plain.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    data->setText(plain);
    // Without a style (or when told to behave so) the colours go out as shown.
    const QString rtf = NoStyles ? DocumentToRTF(*document(), c.selectionStart(), c.selectionEnd(), StyleTextColor())
                                 : GetRichEditRTF(*this, true);
    // toLatin1 can't keep characters beyond Latin-1, so the RTF has to carry them as escapes.
    data->setData(kRtfMime, rtf.toLatin1());
    return data;
}

bool TQXRichEdit::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(kRtfMime) || source->hasFormat(kRtfMimeAlt) || source->hasText();
}

void TQXRichEdit::insertFromMimeData(const QMimeData* source)
{
    QTextCursor c = textCursor();
    const QByteArray rtf = RtfOf(source);
    // One edit block makes the whole paste a single undo step, including the removal of the
    // selected text.
    c.beginEditBlock();
    if (!rtf.isEmpty()) {
        // Pasted RTF brings its text and the clue attributes; the rest (fonts,
        // sizes, colours, tables, pictures) takes the place it lands in.
        QTextDocument pasted;
        SetDocumentRTF(pasted, QString::fromLatin1(rtf));
        c.removeSelectedText();
        // Read after the selection is gone, so that it is the format at the insertion point. Each
        // fragment starts from it and takes over weight, italic, underline and vertical position
        // alone.
        const QTextCharFormat base = c.charFormat();
        bool firstBlock = true;
        for (QTextBlock b = pasted.begin(); b.isValid(); b = b.next()) {
            // The first pasted paragraph continues the one under the cursor, so three paragraphs
            // insert two breaks.
            if (!firstBlock)
                c.insertBlock();
            firstBlock = false;
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                const QTextCharFormat pf = f.charFormat();
                QTextCharFormat fmt = base;
                // Weights are reduced to two: from DemiBold up becomes Bold, and lighter ones such
                // as Medium become Normal.
                fmt.setFontWeight(pf.fontWeight() >= QFont::DemiBold ? QFont::Bold : QFont::Normal);
                fmt.setFontItalic(pf.fontItalic());
                fmt.setFontUnderline(pf.fontUnderline());
                fmt.setVerticalAlignment(pf.verticalAlignment());
                QString text = CleanOutsideText(f.text(), true);
                // Pictures stand in the text as this character, which would be left behind as a
                // stray symbol.
                text.remove(QChar::ObjectReplacementCharacter);
                c.insertText(text, fmt);
            }
        }
    } else if (source->hasText()) {
        c.insertText(CleanOutsideText(source->text(), true));
    }
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}

void TQXRichEdit::contextMenuEvent(QContextMenuEvent* event)
{
    ShowEditContextMenu(this, event->globalPos());
    event->accept();
}

void TQXRichEdit::keyPressEvent(QKeyEvent* event)
{
    // Taken before the base class sees it, because QTextEdit copies nothing when there is no
    // selection.
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        event->accept();
        return;
    }
    if ((event->modifiers() & Qt::ControlModifier) && !isReadOnly()) {
        // The format of the selection decides the direction: bold text turns normal, and other
        // text turns bold. change holds just that one property, so merging it leaves font, size
        // and colour alone.
        const QTextCharFormat f = SelectionFormat();
        QTextCharFormat change;
        switch (event->key()) {
        case Qt::Key_B: change.setFontWeight(f.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold); break;
        case Qt::Key_I: change.setFontItalic(!f.fontItalic()); break;
        case Qt::Key_U: change.setFontUnderline(!f.fontUnderline()); break;
        default: break;
        }
        // Still empty for other Ctrl combinations, which then go to the base class.
        if (!change.properties().isEmpty()) {
            mergeCurrentCharFormat(change);
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void TQXRichEdit::SetUrlDetection(bool on)
{
    // The marker's existence is the on/off state, so repeating the current setting does nothing.
    if (on == (m_urlMarker != nullptr))
        return;
    if (on) {
        m_urlMarker = new TUrlMarker(document(), palette().color(QPalette::Link));
    } else {
        delete m_urlMarker;
        m_urlMarker = nullptr;
    }
    // Without tracking, Qt sends move events just while a button is down, and the cursor could not
    // change on hovering.
    setMouseTracking(on);
    viewport()->setMouseTracking(on);
}

QString TQXRichEdit::UrlAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const int at = position - block.position();
    for (auto it = UrlPattern().globalMatch(block.text()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The start is included and the end is not: a match at 4 with length 10 covers 4 to 13.
        // The text is returned as typed, so it may lack a scheme.
        if (at >= m.capturedStart() && at < m.capturedEnd())
            return m.captured();
    }
    return {};
}

// The position of the character under a point of the viewport, -1 when the
// point is on no address.
int TQXRichEdit::UrlPositionAt(const QPoint& viewportPos) const
{
    if (!m_urlMarker)
        return -1;
    // The layout works in document coordinates, so the scroll offsets are added. cursorRect
    // answers in viewport coordinates, which is why the boxes below are tested against the
    // unscrolled point.
    const QPoint at = viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int hit = document()->documentLayout()->hitTest(at, Qt::ExactHit);
    if (hit < 0)
        return -1;
    // A hit on a character's right half reports the position after it:
    // the character is the one whose box holds the point.
    auto boxOf = [this](int p) {
        QTextCursor from(document()), to(document());
        from.setPosition(p);
        to.setPosition(p + 1);
        const QRect a = cursorRect(from), b = cursorRect(to);
        // The box runs from the caret before the character to the caret after it. If that second
        // caret is already on the next line, the right edge of the first is used instead.
        return QRect(QPoint(a.left(), a.top()), QPoint(b.top() == a.top() ? b.left() : a.right() + 1, a.bottom()));
    };
    // If the hit says 7 but the point lies on the right half of character 6, the box of 7 fails
    // and that of 6 holds it. The count check keeps p + 1 a valid position.
    for (int p : {hit, hit - 1})
        if (p >= 0 && p + 1 < document()->characterCount() && !UrlAt(p).isEmpty() && boxOf(p).contains(viewportPos))
            return p;
    return -1;
}

void TQXRichEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (m_urlMarker && event->buttons() == Qt::NoButton)
        viewport()->setCursor(UrlPositionAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor
                                                                              : Qt::IBeamCursor);
    QTextEdit::mouseMoveEvent(event);
}

void TQXRichEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first so that the selection is final when it is tested below.
    QTextEdit::mouseReleaseEvent(event);
    // A click, not the end of a drag that selected text.
    if (!m_urlMarker || event->button() != Qt::LeftButton || textCursor().hasSelection())
        return;
    const int p = UrlPositionAt(event->position().toPoint());
    if (p >= 0)
        OpenURL(UrlAt(p));
}

void ShowEditContextMenu(QTextEdit* edit, const QPoint& globalPos)
{
    // The caller owns the menu Qt creates here, and it can be null when there is nothing to offer.
    // exec blocks until it closes, so the pointer can free it on return.
    std::unique_ptr<QMenu> menu(edit->createStandardContextMenu(edit->viewport()->mapFromGlobal(globalPos)));
    if (!menu)
        return;
    menu->setObjectName(QStringLiteral("EditContextMenu"));
    menu->exec(globalPos);
}

} // namespace qlx
