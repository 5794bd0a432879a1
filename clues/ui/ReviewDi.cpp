/*
 * Shows a grid's clues as a scrolling list in which they can be edited, styled, searched and
 * spell-checked. Rebuild turns the grid into m_lines, measured row records that the view paints
 * and maps clicks back to, while one clue editor and one citation editor are moved over the row
 * being worked on. Typed text reaches the grid through SaveRow, when a row is left, another is
 * opened or the window closes. Row indexes and references into m_lines hold until the next
 * ClearRows, so a slot that must outlast a rebuild is kept as square and direction. Building pumps
 * events, so m_updating, m_wantCancel and the update timer govern what may interrupt it.
 */
#include "clues/ui/ReviewDi.h"
#include "base/ui/Controls.h"
#include "base/ui/Icons.h"

#include "base/ui/WindowProcs.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "base/ui/FindDialog.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueGen.h"
#include "clues/ClueTags.h"
#include "clues/ReviewRows.h"
#include "clues/ui/ClueAssist.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/ReviewOptionsDi.h"
#include "clues/ui/SpellDi.h"
#include "clues/ui/TagForm.h"
#include "grid/Clue.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "platform/Canvas.h"
#include "platform/MsgBox.h"
#include "wordlists/WordList.h"

#include <QAbstractScrollArea>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSpinBox>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace qlx {

namespace {

// The registered window, not owned here. The destructor clears it just when it still points at the
// window being destroyed, so a window registered later keeps its place.
TReviewDi* g_reviewWindow = nullptr;

const QString kEditCaption = QStringLiteral("Editar Pista");
const QString kIncomplete = QStringLiteral("Sólo puede editar pistas para palabras completas");

// Layout sizes are scaled against 96 dots per inch: a screen of 144 gives 1.5. Without a screen
// the factor is 1.0.
double ReviewScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}

// A clue's text holds a line or paragraph break.
int ReviewBreakPos(const QString& text)
{
    // The result is an index and not a flag, so 0 is a hit: "a\nb" gives 1 and "\na" gives 0.
    // SaveRow relies on this when it tests one-character pieces against 0.
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' || text[i] == u'\r' || text[i] == QChar(0x2028) || text[i] == QChar(0x2029))
            return i;
    return -1;
}

// Only web addresses leave the program from a citation.
bool ReviewWebAddress(const QString& url)
{
    // Text without a scheme passes unless it starts with a slash or holds a backslash, which mark
    // local paths: "page/one" is accepted, "/home/one" is not. With a scheme, http and https pass
    // whatever their case, while file or mailto fail.
    const QUrl u(url.trimmed());
    const QString scheme = u.scheme().toLower();
    if (scheme.isEmpty())
        return !url.trimmed().startsWith(u'/') && !url.contains(u'\\');
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// A row edit as the spelling check sees it.
class TSpellRow : public ISpellText {
public:
    TSpellRow(TReviewEdit& edit, TReviewDi& window)
        : m_edit(edit)
        , m_window(window)
    {
    }
    QString Text() const override { return m_edit.Text(); }
    void Select(int start, int length) override
    {
        // Focus comes first because it makes this the entered row, which also selects the word in
        // the grid while the window is active. The scroll comes last, so the row is in view when
        // the question about the word is asked.
        m_edit.setFocus();
        m_edit.SetSelection(start, start + length);
        m_window.ScrollToRow(m_edit.Row);
    }
    void Replace(int start, int length, const QString& with) override
    {
        // Inserting over a selection removes the selected characters first, so the replacement may
        // be longer or shorter than the word. The modified flag matters: SaveRow writes nothing to
        // the clue for a document that is not marked as changed.
        QTextCursor c(m_edit.document());
        c.setPosition(start);
        c.setPosition(start + length, QTextCursor::KeepAnchor);
        c.insertText(with);
        m_edit.document()->setModified(true);
    }

private:
    TReviewEdit& m_edit;
    TReviewDi& m_window;
};

// Passes the checker's questions on to the dialog, so the checker itself needs no window. It keeps
// a bare reference, so the dialog must outlive it, as the two locals in SpellButClick do.
class TSpellAsker : public ISpellDecider {
public:
    explicit TSpellAsker(TSpellDi& dialog)
        : m_dialog(dialog)
    {
    }
    TSpellAnswer Decide(const QString& word, bool canAdd, QString& replacement) override
    {
        return m_dialog.Ask(word, canAdd, replacement);
    }

private:
    TSpellDi& m_dialog;
};

} // namespace

TReviewDi* ReviewWindow()
{
    return g_reviewWindow;
}

void SetReviewWindow(TReviewDi* window)
{
    g_reviewWindow = window;
}

// ---------------------------------------------------------------- the editors

TReviewEdit::TReviewEdit(TReviewDi* owner, QWidget* parent)
    : TQXRichEdit(parent)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("ReviewEdit"));
    setFrameShape(QFrame::NoFrame);
    // The row grows to fit its text through RowHeightRequest, so the edit has nothing to scroll by
    // itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAcceptRichText(true);
    WantReturns = false;
    // The painted rows use a zero margin as well. With another value here the text would jump and
    // wrap differently when the editor takes the place of the painted row.
    document()->setDocumentMargin(0);
    hide();
    // A change in the laid-out height, by typing or wrapping, is reported rounded up to whole
    // pixels, 23.2 as 24, so the last line is not cut. While Row is -1 the window ignores the
    // report.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF& size) { m_owner->RowHeightRequest(int(std::ceil(size.height()))); });
    // A null row asks for a refresh of the style buttons alone; the word selected in the grid
    // stays, since the caret moved inside the same row.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] {
        if (hasFocus())
            m_owner->RowEntered(nullptr);
    });
}

void TReviewEdit::keyPressEvent(QKeyEvent* event)
{
    // The window gets the key first. True means it has used the key, and the edit must then not
    // act on it again.
    if (m_owner->RowKey(this, event))
        return;
    TQXRichEdit::keyPressEvent(event);
}

void TReviewEdit::focusInEvent(QFocusEvent* event)
{
    TQXRichEdit::focusInEvent(event);
    m_owner->RowEntered(this);
}

void TReviewEdit::focusOutEvent(QFocusEvent* event)
{
    TQXRichEdit::focusOutEvent(event);
    // SaveRow collapses the selection, so saving when the context menu opens would take away the
    // very text that Copy is meant to act on. A popup therefore does not count as leaving the row.
    if (event->reason() != Qt::PopupFocusReason)
        m_owner->RowLeft(this);
}

void TReviewEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
    // Takes the place of the usual selection of a word by double click: here it opens the full
    // clue editor for the row.
    m_owner->EditClueRow(Row);
}

void TReviewEdit::contextMenuEvent(QContextMenuEvent* event)
{
    m_owner->ShowRowMenu(event->globalPos());
}

TCiteEdit::TCiteEdit(TReviewDi* owner, QWidget* parent)
    : QLineEdit(parent)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("CiteEdit"));
    setFrame(false);
    hide();
}

void TCiteEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    m_owner->RowEntered(this);
}

void TCiteEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // RowLeft closes the citation editor after saving, so a popup such as its own menu must not
    // count as leaving.
    if (event->reason() != Qt::PopupFocusReason)
        m_owner->RowLeft(this);
}

void TCiteEdit::keyPressEvent(QKeyEvent* event)
{
    if (m_owner->RowKey(this, event))
        return;
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- the rows

// Paints the rows from the window's lines; the two editors stand over the
// row being edited.
class TReviewView : public QAbstractScrollArea {
public:
    explicit TReviewView(TReviewDi* owner)
        : QAbstractScrollArea(owner)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("Scroller"));
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setObjectName(QStringLiteral("Rows"));
        // Move events have to arrive without a pressed button, or the hand cursor over a linked
        // number would not follow the mouse.
        viewport()->setMouseTracking(true);
        viewport()->setBackgroundRole(QPalette::Base);
    }

    // Row is -1 when nothing was hit. When Number is set, Part still has its default Clue, so
    // callers must look at Number before they trust Part.
    struct THit {
        int Row = -1;
        TReviewPart Part = TReviewPart::Clue;
        bool Number = false;
    };

    // What lies under a point of the viewport.
    THit HitAt(const QPoint& at) const
    {
        THit hit;
        const TReviewDi& o = *m_owner;
        // Rows are still being added while a build handles events, so nothing can be hit until it
        // ends.
        if (o.m_updating)
            return hit;
        const QPoint p = at + QPoint(0, verticalScrollBar()->value());
        const int sh = o.LineHeight();
        // The scan starts at the first row reaching below the point and stops once a row begins
        // beneath it. NumY is the top to compare with, since a wide number may stand on a line of
        // its own above the clue text.
        for (int i = FirstRowBelow(p.y()); i < o.RowCount(); ++i) {
            const TReviewLine& l = o.Line(i);
            if (l.NumY > p.y())
                break;
            if (!l.Number.isEmpty() && p.y() < l.NumY + sh && p.x() >= l.NumX
                && p.x() < l.NumX + QFontMetrics(o.NumberFont()).horizontalAdvance(l.Number)) {
                hit.Row = i;
                hit.Number = true;
                return hit;
            }
            if (p.y() < l.Y || p.y() >= l.Y + l.Height())
                continue;
            if (p.x() >= o.LeftPos() && p.x() < o.LeftPos() + o.RightWidth() && p.y() < l.Y + l.EditH) {
                hit.Row = i;
                return hit;
            }
            if (l.HasAnswer && p.x() >= o.AnswerLeft() && p.x() < o.AnswerLeft() + std::max(1, o.AnswerWidth())) {
                // The answer column is stacked as answer lines, citation, tags, with 2 pixels
                // before each of the last two. With line height 20, a row at 100, one answer line
                // and both extras, the answer ends at 120, the citation at 142 and the tags at
                // 164. The same sums stand in paintEvent, PlaceEditors and AddClueRow and must
                // change together.
                int y = l.Y + l.AnswerLines * sh;
                if (p.y() < y) {
                    hit.Row = i;
                    hit.Part = TReviewPart::Answer;
                    return hit;
                }
                if (l.ShowCite) {
                    y += 2 + sh;
                    if (p.y() < y) {
                        hit.Row = i;
                        hit.Part = TReviewPart::Citation;
                        return hit;
                    }
                }
                if (!l.Tags.isEmpty() && p.y() < y + 2 + sh) {
                    hit.Row = i;
                    hit.Part = TReviewPart::Tags;
                    return hit;
                }
            }
        }
        return hit;
    }

protected:
    // The first row that reaches below y.
    int FirstRowBelow(int y) const
    {
        // A binary search, which needs the rows in ascending order of their lower edge, as the
        // build lays them out. With edges 40, 80 and 120 and y at 80 it gives row 2, because an
        // edge equal to y does not reach below it. RowCount comes back when no row does.
        const TReviewDi& o = *m_owner;
        int lo = 0;
        int hi = o.RowCount();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const TReviewLine& l = o.Line(mid);
            if (l.Y + l.Height() <= y)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    void paintEvent(QPaintEvent* event) override
    {
        const TReviewDi& o = *m_owner;
        QPainter p(viewport());
        // Rows are kept in content coordinates. The painter is shifted up by the scroll value and
        // the dirty rectangle down by it, so the code below can use line positions as they stand:
        // scrolled by 300, a row at 350 appears at 50.
        const int off = verticalScrollBar()->value();
        const QRect area = event->rect().translated(0, off);
        p.translate(0, -off);
        const int sh = o.LineHeight();
        const QColor text = palette().color(QPalette::Text);
        if (!o.Note().isEmpty()) {
            p.setFont(o.RowFont());
            p.setPen(text);
            p.drawText(QRect(4, 4, std::max(1, viewport()->width() - 8), viewport()->height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, o.Note());
        }
        // A heading top of -1 means that the heading does not exist, so it is tested before the
        // overlap with the dirty area.
        for (bool across : {true, false})
            if (const int top = o.HeadingTop(across); top >= 0 && top < area.bottom() && top + sh > area.top()) {
                p.setFont(o.HeadingFont());
                p.setPen(text);
                p.drawText(QRect(4, top, o.HeadingWidth(), sh),
                           (o.HeadingCentred() ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop,
                           o.HeadingText(across));
            }
        QFont urlFont = o.NumberFont();
        urlFont.setUnderline(true);
        const TReviewSettings& s = o.Settings();
        for (int i = FirstRowBelow(area.top()); i < o.RowCount(); ++i) {
            const TReviewLine& l = o.Line(i);
            if (l.NumY > area.bottom())
                break;
            p.setPen(text);
            if (!l.Number.isEmpty()) {
                p.setFont(l.URL.isEmpty() ? o.NumberFont() : urlFont);
                p.drawText(QRect(l.NumX, l.NumY, viewport()->width(), sh), Qt::AlignLeft | Qt::AlignTop, l.Number);
            }
            // The row under the visible editor is left out: its buffer holds the text as last
            // loaded or saved, which can differ from what is being typed.
            if (l.Complete && l.Text && !(o.Editor()->Row == i && o.Editor()->isVisible())) {
                p.save();
                p.translate(o.LeftPos(), l.Y);
                QAbstractTextDocumentLayout::PaintContext ctx;
                ctx.palette = palette();
                // The clip is given both to the layout, which can skip what lies outside, and to
                // the painter, which keeps glyphs from running into the answer column or the next
                // row.
                ctx.clip = QRectF(0, 0, o.RightWidth(), l.EditH);
                p.setClipRect(ctx.clip);
                l.Text->Document()->documentLayout()->draw(&p, ctx);
                p.restore();
            }
            if (!l.HasAnswer)
                continue;
            const int aw = std::max(1, o.AnswerWidth());
            int y = l.Y;
            const QRect answer(o.AnswerLeft(), y, aw, l.AnswerLines * sh);
            const bool lit = o.m_highlight.Row == i;
            if (lit && o.m_highlight.Part == TReviewPart::Answer)
                p.fillRect(answer, palette().color(QPalette::Highlight));
            p.setFont(o.RowFont());
            p.setPen(l.AnswerColor.isValid() ? l.AnswerColor : text);
            p.drawText(answer, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, l.Answer);
            y += l.AnswerLines * sh;
            if (l.ShowCite) {
                // The citation line is left empty under its open editor, but y still moves on
                // below, so the tags keep their place.
                if (!(o.CiteEditor()->Row == i && o.CiteEditor()->isVisible())) {
                    p.setPen(ToQColor(s.CitationColor));
                    p.drawText(QRect(o.AnswerLeft(), y + 2, aw, sh), Qt::AlignLeft | Qt::AlignTop,
                               QFontMetrics(o.RowFont()).elidedText(l.Citation, Qt::ElideRight, aw));
                }
                y += 2 + sh;
            }
            if (!l.Tags.isEmpty()) {
                const QRect tags(o.AnswerLeft(), y + 2, aw, sh);
                if (lit && o.m_highlight.Part == TReviewPart::Tags)
                    p.fillRect(tags, palette().color(QPalette::Highlight));
                p.setFont(o.TagFont());
                p.setPen(ToQColor(s.TagColor));
                p.drawText(tags, Qt::AlignLeft | Qt::AlignTop, l.Tags);
            }
        }
    }

    void scrollContentsBy(int dx, int dy) override
    {
        // The base class repaints the viewport but does not move its child widgets, so the two
        // editors have to be placed again at each scroll step.
        QAbstractScrollArea::scrollContentsBy(dx, dy);
        m_owner->PlaceEditors();
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        // Only the scroll range follows at once. Measuring the rows for a new width is left to the
        // window's own resizeEvent, which starts the update timer.
        m_owner->UpdateRange();
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        const THit hit = HitAt(event->position().toPoint());
        if (hit.Row < 0 || event->button() != Qt::LeftButton)
            return;
        const TReviewLine& l = m_owner->Line(hit.Row);
        // A click on a number ends here even when it has no link, so it neither opens the row nor
        // moves the caret.
        if (hit.Number) {
            if (!l.URL.isEmpty() && ReviewWebAddress(l.URL))
                OpenURL(l.URL, true);
            return;
        }
        switch (hit.Part) {
        case TReviewPart::Clue:
            // EditRow first moves the shared editor over the clicked row, so pos() is then that of
            // this row and the click can be turned into a caret position inside its text. A row
            // that is incomplete, or an open one that refuses to be saved, gives null.
            if (TReviewEdit* e = m_owner->EditRow(hit.Row, true)) {
                const QPoint in = event->position().toPoint() - e->pos();
                e->setTextCursor(e->cursorForPosition(in));
            }
            break;
        case TReviewPart::Answer: m_owner->AnswerClicked(hit.Row); break;
        case TReviewPart::Citation: m_owner->EditCitation(hit.Row, true); break;
        case TReviewPart::Tags: m_owner->EditTags(hit.Row); break;
        }
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // Over a complete clue the first press has already placed the editor, which handles the
        // second click itself. This covers the answer column and rows that cannot be edited in
        // place, for which EditClueRow shows its message.
        const THit hit = HitAt(event->position().toPoint());
        if (hit.Row >= 0 && !hit.Number && (hit.Part == TReviewPart::Clue || hit.Part == TReviewPart::Answer))
            m_owner->EditClueRow(hit.Row);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const THit hit = HitAt(event->position().toPoint());
        const bool link = hit.Row >= 0 && hit.Number && !m_owner->Line(hit.Row).URL.isEmpty();
        viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const THit hit = HitAt(event->pos());
        // The menu's entries act on the row that holds the editor, so the row under the mouse must
        // take the editor before the menu opens. If that is refused, no menu appears.
        if (hit.Row >= 0 && m_owner->EditRow(hit.Row, true))
            m_owner->ShowRowMenu(event->globalPos());
    }

    void wheelEvent(QWheelEvent* event) override
    {
        int& accum = m_owner->m_wheelAccum;
        accum += event->angleDelta().y();
        // Small touchpad deltas are summed until they reach 60, half of the usual wheel notch of
        // 120: 25, 25 and 25 make 75 and cause one step. The sum then restarts at zero, so the
        // loop runs at most once for an event and a large delta does not cause several steps.
        while (std::abs(accum) >= 60) {
            const bool down = accum < 0;
            accum = 0;
            const bool page = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
            verticalScrollBar()->triggerAction(
                page ? (down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub)
                     : (down ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub));
        }
        event->accept();
    }

    bool viewportEvent(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const THit hit = HitAt(help->pos());
            // The citation is file text: shown as it stands, never as markup.
            if (hit.Row >= 0 && hit.Part == TReviewPart::Answer && !hit.Number
                && !m_owner->Line(hit.Row).Hint.trimmed().isEmpty())
                QToolTip::showText(help->globalPos(), m_owner->Line(hit.Row).Hint.toHtmlEscaped(), viewport());
            else
                QToolTip::hideText();
            return true;
        }
        return QAbstractScrollArea::viewportEvent(event);
    }

private:
    TReviewDi* m_owner;
};

// ---------------------------------------------------------------- the window

TReviewDi::TReviewDi(QWidget* parent, IReviewHost* host)
    : QDialog(parent)
    , m_host(host ? host : &m_noHost)
{
    setObjectName(QStringLiteral("ReviewDi"));
    setWindowTitle(QStringLiteral("Examinar/editar pistas"));
    // Closing deletes the window. Code that runs a modal dialog from here therefore holds a
    // QPointer to the window and tests it before touching members again.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new QToolBar(this);
    m_bar->setObjectName(QStringLiteral("ToolBar"));
    // The slots hang on triggered, which setChecked does not emit. Showing the caret's style on a
    // button thus does not restyle the text, while a click or trigger() does.
    auto button = [this](const char* name, const QString& text, bool checkable, auto fn) {
        QAction* a = m_bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(checkable);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    BoldBut = button("BoldBut", QStringLiteral("Negrita"), true, [this](bool on) { SetStyle(0, on); });
    ItalicBut = button("ItalicBut", QStringLiteral("Cursiva"), true, [this](bool on) { SetStyle(1, on); });
    UnderBut = button("UnderBut", QStringLiteral("Subrayar"), true, [this](bool on) { SetStyle(2, on); });
    EditBut
        = button("EditBut", QStringLiteral("Mostrar editor de pistas"), false, [this] { EditClueRow(m_editor->Row); });
    // Without a host from the caller m_host points at m_noHost, so it can be asked without a null
    // test. The button is made just for a host that can check spelling, hence the tests of
    // SpellBut elsewhere.
    if (m_host->CanSpell())
        SpellBut
            = button("SpellBut", QStringLiteral("Revisión ortográfica de pistas"), false, [this] { SpellButClick(); });
    LinkBut = button("LinkBut", QStringLiteral("Vincular Pistas"), false, [this] { LinkClick(); });
    PropBut = button("PropBut", QStringLiteral("Prop. De La Pista"), false, [this] { ClueProps(); });
    FindBut = button("FindBut", QStringLiteral("Buscar en pistas (Ctrl+F)"), false, [this] { FindClick(); });
    AssistBut = button("AssistBut", QStringLiteral("Generador de pistas AI"), false, [this] { AssistButClick(); });
    OptionsBut = button("OptionsBut", QStringLiteral("Revisar opciones"), false, [this] { OptionsClick(); });
    // Pictures with the captions as tooltips; a button without a picture
    // keeps its caption.
    m_bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BoldBut->setIcon(ThemedIcon({QStringLiteral("format-text-bold")}));
    ItalicBut->setIcon(ThemedIcon({QStringLiteral("format-text-italic")}));
    UnderBut->setIcon(ThemedIcon({QStringLiteral("format-text-underline")}));
    EditBut->setIcon(OwnIcon(QStringLiteral("qlx-clue.svg")));
    if (SpellBut)
        SpellBut->setIcon(ThemedIcon({QStringLiteral("tools-check-spelling")}));
    LinkBut->setIcon(ThemedIcon({QStringLiteral("insert-link")}));
    PropBut->setIcon(ThemedIcon({QStringLiteral("document-properties")}));
    SetSymbolGlyph(FindBut, QStringLiteral("find"));
    SetSymbolGlyph(OptionsBut, QStringLiteral("options"));
    layout->addWidget(m_bar);

    m_view = new TReviewView(this);
    layout->addWidget(m_view, 1);
    // Both editors are children of the viewport, so their geometry is in viewport coordinates and
    // they are cut off at its edges like the painted rows.
    m_editor = new TReviewEdit(this, m_view->viewport());
    m_citeEditor = new TCiteEdit(this, m_view->viewport());

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("UpdateTimer"));
    // Each start() begins the 300 ms again, so a burst of changes ends in one rebuild: requests at
    // 0, 200 and 400 ms lead to a build at 700 ms. A running timer also makes AddClueRow stop a
    // build in progress.
    m_timer->setSingleShot(true);
    m_timer->setInterval(300);
    // Passing the current grid skips the saving branch of SetGrid and leads to Rebuild, or to
    // show() if the window is hidden.
    connect(m_timer, &QTimer::timeout, this, [this] { SetGrid(TheGrid); });
    resize(640, 480);
    setMinimumSize(200, 150);
    EnableButtons();
    GetSize(this, QStringLiteral("Review"));
}

TReviewDi::~TReviewDi()
{
    SaveReviewPlacement();
    m_timer->stop();
    if (g_reviewWindow == this)
        g_reviewWindow = nullptr;
    if (m_find)
        delete m_find.data();
    m_host->ReviewClosed();
}

QAbstractScrollArea* TReviewDi::Scroller() const
{
    return m_view;
}

TFindDialog* TReviewDi::FindDialog()
{
    // Made at first need and then kept. Code that just wants to hide the dialog tests m_find
    // instead of calling this, so as not to create one for nothing.
    if (!m_find) {
        m_find = new TFindDialog(this);
        connect(m_find, &TFindDialog::FindNext, this, &TReviewDi::DoFind);
        connect(m_find, &TFindDialog::Closed, this, &TReviewDi::FindClosed);
    }
    return m_find;
}

void TReviewDi::SetGrid(TGrid* grid)
{
    if (grid != TheGrid && TheGrid) {
        // The row being edited belongs to the old grid.
        SaveCurrent();
        GiveBackSelection();
    }
    TheGrid = grid;
    // A hidden window is not built directly: clearing m_started lets showEvent queue the first
    // Rebuild, once the layout can give the viewport its real width.
    if (!isVisible()) {
        m_started = false;
        show();
        return;
    }
    Rebuild();
}

TGrid* TReviewDi::Grid() const
{
    return TheGrid.data();
}

void TReviewDi::DoUpdate(TGrid* grid)
{
    // Edits are saved before TheGrid changes, because SaveRow writes to whatever grid TheGrid
    // names. A null grid means a change in the current one; in both cases the rebuild is delayed
    // by the timer.
    if (grid && grid != TheGrid) {
        SaveCurrent();
        GiveBackSelection();
        TheGrid = grid;
    }
    m_timer->start();
}

void TReviewDi::GridClosing(TGrid* grid)
{
    if (!grid || grid != TheGrid)
        return;
    // The rows are saved while the grid still exists, and forced, since the user cannot be sent
    // back to correct them. This must come before ClearRows, which empties the editors.
    if (QWidget* row = CurrentRow())
        SaveRow(row, true);
    if (m_citeEditor->Row >= 0)
        SaveRow(m_citeEditor, true);
    m_timer->stop();
    ClearRows();
    UpdateRange();
    m_view->viewport()->update();
    TheGrid = nullptr;
    // A build under way stops at its next complete row; Rebuild then drops the rows and closes the
    // window. With no build running the window stays open without rows.
    m_wantCancel = m_updating;
}

void TReviewDi::DetachEditors()
{
    // Unsaved text is dropped here, so callers save first. Row becomes -1 before the text is
    // cleared, because blocking the widget's signals does not block those of its document layout,
    // and RowHeightRequest ignores a row of -1. Hiding may take the focus away, and RowLeft then
    // finds no row to save.
    for (QWidget* e : {static_cast<QWidget*>(m_editor), static_cast<QWidget*>(m_citeEditor)}) {
        const bool blocked = e->blockSignals(true);
        if (e == m_editor) {
            m_editor->Row = -1;
            m_editor->Clear();
            m_editor->document()->setModified(false);
        } else {
            m_citeEditor->Row = -1;
            m_citeEditor->clear();
            m_citeEditor->setModified(false);
        }
        e->blockSignals(blocked);
        e->hide();
    }
}

void TReviewDi::ClearRows()
{
    // The editors hold indexes into m_lines, so they are detached before it is emptied. In all
    // these fields -1 means none. EnableButtons comes last, as it reads the m_hasEnabled flag
    // reset here.
    m_highlight = {-1, TReviewPart::Answer};
    m_lastMatch = -1;
    DetachEditors();
    m_lines.clear();
    m_topEdit = m_botEdit = m_currentEdit = m_lastEdit = -1;
    m_hasEnabled = false;
    m_acrossTop = m_downTop = -1;
    m_contentHeight = 0;
    EnableButtons();
}

void TReviewDi::UpdateRange()
{
    QScrollBar* sb = m_view->verticalScrollBar();
    const int page = m_view->viewport()->height();
    sb->setPageStep(std::max(1, page));
    // Content of 1000 pixels in a page of 400 scrolls from 0 to 600; content shorter than the page
    // gives an empty range instead of a negative one.
    sb->setRange(0, std::max(0, m_contentHeight - page));
}

int TReviewDi::HeadingWidth() const
{
    // The heading's width follows the viewport in a fixed proportion: 1122 pixels give 1070.
    // Multiplying before dividing keeps the integer division from rounding early.
    return m_view->viewport()->width() * 535 / 561;
}

void TReviewDi::Rebuild()
{
    if (m_updating) {
        // A rebuild in progress stops at its next row and this one follows.
        m_timer->start();
        return;
    }
    m_timer->stop();
    if (m_find)
        m_find->hide();
    // A row edited under the previous build goes into its own grid first.
    SaveCurrent();
    // The open slot is remembered by square and direction, since its row number may differ after
    // the build. It has to be read before ClearRows sets the editor's Row to -1.
    const bool kept = m_editor->Row >= 0;
    const QPoint keptPos = m_editor->SqPos;
    const bool keptDirec = m_editor->Direc;
    // The window's own focus, also while another window is the active one.
    const bool hadFocus = focusWidget() == m_editor || focusWidget() == m_citeEditor;
    m_started = true;
    // Building handles events after each complete row. While this flag is set, clicks hit nothing,
    // EditRow refuses, closing is put off and a second Rebuild only starts the timer.
    m_updating = true;
    m_wantCancel = false;
    QScrollBar* sb = m_view->verticalScrollBar();
    const int scrollPos = sb->value();
    m_view->viewport()->setUpdatesEnabled(false);
    ClearRows();
    m_leftPos = 0;
    m_rightWidth = 0;
    m_numbered = false;
    m_nowPos = 0;
    bool aborted = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (TheGrid) {
        TGrid& g = *TheGrid;
        m_settings = m_host->Settings();
        g.FixupSolutionWords(false, true);
        m_font = g.ClueSettings().ClueFont.Font();
        if (m_settings.FontSize > 0)
            m_font.setPointSize(m_settings.FontSize);
        m_editor->setFont(m_font);
        m_editor->document()->setDefaultFont(m_font);
        m_citeEditor->setFont(m_font);
        QPalette cp = m_citeEditor->palette();
        cp.setColor(QPalette::Text, ToQColor(m_settings.CitationColor));
        m_citeEditor->setPalette(cp);
        m_startHeight = QFontMetrics(m_font).height();
        const TCluePropRec& p = g.ClueSettings().ClueProps;
        sb->setSingleStep(MM100ToPixels(p.BetweenSpace) + m_startHeight);
        m_headFont = m_font;
        m_headFont.setBold(p.HeadStyle & HeadBold);
        m_headFont.setItalic(p.HeadStyle & HeadItalic);
        m_headFont.setUnderline(p.HeadStyle & HeadUnderline);
        m_headCentred = p.HeadCentred;
        m_numFont = m_font;
        m_numFont.setBold(p.NumBold);
        m_tagFont = m_font;
        // A font sized in pixels reports a point size of -1, and 1 cannot go lower, so both are
        // left alone.
        if (m_tagFont.pointSize() > 1)
            m_tagFont.setPointSize(m_tagFont.pointSize() - 1);
        m_acrossText = p.AcrossText;
        m_downText = p.DownText;
        // Leaves room above the first row for the heading, which stands one gap from the top. With
        // a gap of 10, 20 for the double gap, and a line of 20, the heading is at 10 and the first
        // row at 40.
        m_nowPos = MM100ToPixels(2 * p.BetweenSpace) + m_startHeight;
        m_note = g.IsWordSearch()
            ? QStringLiteral("Una sopa de letras no tiene pistas que escribir: sus palabras se marcan en la grilla.")
            : g.IsSudoku()       ? QStringLiteral("Un sudoku no tiene pistas que escribir.")
            : g.IsCoded()        ? CodedNoCluesMessage()
            : g.HasClueSquares() ? ClueSquaresHoldCluesMessage()
                                 : QString();
        const std::vector<TReviewPass> passes = ReviewPasses(g);
        for (const TReviewPass& pass : passes) {
            // A single pass without a heading needs no such room and starts one gap from the top.
            // For a second direction the position moves down first: with the same sizes and rows
            // ending at 200, its heading stands at 220 and its first row at 260.
            if (!pass.Headed && passes.size() == 1) {
                m_nowPos = MM100ToPixels(p.BetweenSpace);
            } else if (!pass.Across) {
                m_nowPos += MM100ToPixels(2 * p.BetweenSpace);
                if (pass.Headed)
                    m_downTop = m_nowPos;
                if (pass.Headed || passes[0].Headed)
                    m_nowPos += MM100ToPixels(2 * p.BetweenSpace) + m_startHeight;
            } else if (pass.Headed) {
                m_acrossTop = MM100ToPixels(p.BetweenSpace);
            }
            if (!MakeRows(pass)) {
                aborted = true;
                break;
            }
        }
    }
    if (!TheGrid) {
        // The puzzle went while the rows were built: none may outlive it.
        ClearRows();
    } else {
        m_contentHeight = m_nowPos + m_startHeight;
    }
    UpdateRange();
    // m_hasAborted still tells how the previous build ended. After a stopped one the range covered
    // just part of the rows, so the scroll value read at the start may have been cut short and is
    // not restored.
    if (TheGrid && !aborted && !m_hasAborted)
        sb->setValue(scrollPos);
    m_view->viewport()->setUpdatesEnabled(true);
    m_view->viewport()->update();
    QApplication::restoreOverrideCursor();
    m_hasAborted = aborted;
    m_updating = false;
    ++m_rebuilds;
    EnableButtons();
    // A close asked for during the build was refused by closeEvent and noted in m_wantCancel. It
    // is carried out below through a queued call, so that it runs after Rebuild has returned.
    const bool closeNow = m_wantCancel;
    m_wantCancel = false;
    if (!aborted && TheGrid && m_hasEnabled) {
        // The editor returns to its slot, else to the first editable row.
        int at = kept ? RowOf(keptPos, keptDirec) : -1;
        if (at < 0 || !m_lines[size_t(at)].Complete)
            at = m_currentEdit;
        // This row is opened by the rebuild and not by the user, so the scroll position restored
        // above is put back in case opening it moved the list.
        const int pos = sb->value();
        EditRow(at, false);
        sb->setValue(pos);
        // The first build readies the first row for typing, whether or not
        // the window manager has activated the window yet: until then the
        // focus would rest on the first tool button, out of the rows' reach.
        // Later builds keep a focus the user put elsewhere in the window.
        QWidget* own = focusWidget();
        if (m_rebuilds == 1 || hadFocus || !own || !isAncestorOf(own))
            m_editor->setFocus();
    }
    emit Rebuilt();
    if (closeNow)
        QTimer::singleShot(0, this, &QWidget::close);
}

bool TReviewDi::MakeRows(const TReviewPass& pass)
{
    TGrid& g = *TheGrid;
    g.SetDefaultClueLinkTexts();
    const int width = m_view->viewport()->width();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const TReviewColumns cols = ReviewColumnGeometry(width, m_settings.AnswerPos, scrollBar, ReviewScale());
    m_right = cols.Right;
    // An Across pass starts from the full text column. The first numbered row of the build then
    // takes the number column off it, and a Down pass that follows keeps the narrower width, so
    // both lists line up.
    if (pass.Across || m_rightWidth == 0)
        m_rightWidth = cols.Right;
    if (!m_numbered) {
        m_answerWidth = cols.AnswerWidth;
        m_answerLeft = cols.AnswerLeft;
    }
    const TCluePropRec& p = g.ClueSettings().ClueProps;
    m_numGap = MM100ToPixels(p.NumSpace);
    // Any non-zero Spacing setting replaces the grid's own gap between clues with a fixed one.
    m_rowGap = m_settings.Spacing != 0 ? MM100ToPixels(200) : MM100ToPixels(p.BetweenSpace);
    for (const TReviewRow& row : pass.Rows) {
        if (!AddClueRow(row))
            return false;
    }
    return true;
}

void TReviewDi::LoadRowText(const TReviewLine& line, TRichEditBase& edit)
{
    // Fills both the painted buffers and the live editor, so a row looks the same before and
    // during editing. A link row gets its plain link text, a slot without a clue gets an empty
    // text, and other rows go through ClueToRichEdit.
    TGrid& g = *TheGrid;
    TClue* clue = g.GetSq(line.SqPos.x(), line.SqPos.y())->Clue(line.Direc);
    if (line.ClueLink) {
        edit.SetPlainContent(clue && clue->Links ? clue->Links->LinkText : QString());
        return;
    }
    if (!clue) {
        edit.Clear();
        return;
    }
    QString suffix;
    if (g.ClueSettings().ClueProps.PrintFormat != 0) {
        QString withFormat;
        g.AddClueFormat(*clue, withFormat);
        // One pair of enclosing parentheses is taken off: " (3,4)" becomes "3,4". Text that lacks
        // either of them is passed on trimmed but otherwise whole.
        suffix = withFormat.trimmed();
        if (suffix.startsWith(u'(') && suffix.endsWith(u')'))
            suffix = suffix.mid(1, suffix.size() - 2);
    }
    // The window's font, perhaps with its own size, goes into a copy, so the grid's font setting
    // is not changed by showing it here.
    TFont tf = g.ClueSettings().ClueFont;
    tf.Font() = m_font;
    ClueToRichEdit(*clue, edit, g, &tf, false, suffix);
}

bool TReviewDi::AddClueRow(const TReviewRow& row)
{
    // Measures one row at m_nowPos, appends it and moves m_nowPos below it. False stops the whole
    // build; a row that is merely left out returns true.
    TGrid& g = *TheGrid;
    const TCluePropRec& p = g.ClueSettings().ClueProps;
    TClue* clue = row.Sq->Clue(row.Across);
    TReviewLine line;
    line.SqPos = row.SqPos;
    line.Direc = row.Across;
    line.NumY = m_nowPos;
    bool numbered = false;
    if (!row.Number.isEmpty() && p.NumAlign != TClueNumAlign::numAlignHide) {
        const QFontMetrics nm(m_numFont);
        // The number column is measured once, from a sample text, at the first numbered row. Later
        // rows reuse it, so their clue texts share one left edge.
        if (!m_numbered) {
            m_numbered = true;
            m_leftPos = ReviewLeftPos(nm.horizontalAdvance(ReviewNumberSample(g)), m_numGap, ReviewScale());
            m_rightWidth = m_right - m_leftPos;
        }
        numbered = true;
        line.Number = row.Number + (p.NumPeriod ? QStringLiteral(".") : QString());
        const int labelW = nm.horizontalAdvance(line.Number);
        // A label too wide for the column keeps its line and pushes the clue text one line down.
        // Right-aligned labels also need half the gap: with a column of 40 and a gap of 10, a
        // label of 25 fits and starts at 5, while one of 37 needs 42 and gets its own line.
        if (labelW > m_leftPos) {
            m_nowPos += m_startHeight;
        } else if (p.NumAlign == TClueNumAlign::numAlignRight) {
            if (m_leftPos < m_numGap / 2 + labelW)
                m_nowPos += m_startHeight;
            else
                line.NumX = std::max(0, m_leftPos - m_numGap - labelW);
        }
    } else if (p.NumAlign == TClueNumAlign::numAlignHide && m_leftPos == 0) {
        // With hidden numbers the texts are set in by just the gap. The test for 0 makes this
        // happen once in a build.
        m_leftPos = m_numGap;
        m_rightWidth = m_right - m_leftPos;
    }
    if (m_rightWidth <= 0)
        m_rightWidth = std::max(1, m_right - m_leftPos);
    line.Y = m_nowPos;
    line.Complete = ReviewWordComplete(g, row.SqPos, row.Across);
    const bool continuation = clue && clue->IsContinuation();
    m_clueH = m_startHeight;
    if (continuation) {
        // A continuation without link text has no row.
        if (!clue->Links || clue->Links->LinkText.isEmpty())
            return true;
        line.ClueLink = true;
    } else {
        const QFontMetrics fm(m_font);
        line.HasAnswer = true;
        QString answer = g.GetSolutionWord(row.SqPos, row.Across);
        if (m_settings.UpperAnswers)
            answer = QLocale().toUpper(answer);
        line.Answer = answer;
        if (ReviewAnswerDiffers(answer, g.GetWordFromW(row.SqPos, row.Across, true)))
            line.AnswerColor = Qt::red;
        else if (clue && clue->IsTheme)
            line.AnswerColor = ToQColor(m_settings.ThemeFillCol);
        if (line.Complete) {
            // The row is appended further down, so the present count is the index it will get.
            // Link rows do not come through here: they can be edited, but do not count as first or
            // last row and do not enable the buttons.
            const int index = RowCount();
            if (m_topEdit < 0)
                m_topEdit = index;
            if (!m_hasEnabled)
                m_currentEdit = index;
            m_botEdit = index;
            m_hasEnabled = true;
        }
        const QString citation = clue ? clue->Citation : QString();
        if (!citation.trimmed().isEmpty()) {
            line.Hint = citation;
            // Only what a click on the number opens is a link: a local
            // file is not drawn as a link that does nothing.
            if (numbered && IsURLOrRelativePath(citation.trimmed()) && ReviewWebAddress(citation)
                && !URLToOpen(citation.trimmed(), true).isEmpty())
                line.URL = citation.trimmed();
        }
        line.AnswerLines = ReviewAnswerLines(fm.horizontalAdvance(answer), m_answerWidth);
        m_clueH = line.AnswerLines * m_startHeight;
        // With RevCitationsAlways the line is shown even when empty, which gives a place to type a
        // new citation. With RevCitationsSet it needs text that is not blank. An incomplete word
        // gets no line in either case.
        if (line.Complete
            && (m_settings.Citations == RevCitationsAlways
                || (m_settings.Citations == RevCitationsSet && !citation.trimmed().isEmpty()))) {
            line.ShowCite = true;
            line.Citation = citation.trimmed();
            m_clueH += 2 + m_startHeight;
        }
        if (line.Complete && m_settings.Tags && clue && clue->HasTags()) {
            line.Tags = TagsToText(clue->Tags);
            m_clueH += 2 + m_startHeight;
        }
        // The height of the answer column alone is kept as the row's lower limit for
        // RowHeightRequest. With lines of 20, one answer line, a citation and tags make 20 + 22 +
        // 22 = 64; a clue text of 75 then makes the row 75 high.
        line.SolCiteHeight = m_clueH;
    }
    line.EditH = m_startHeight;
    if (line.Complete) {
        line.Text = std::make_unique<TRichTextBuffer>();
        QTextDocument* doc = line.Text->Document();
        // Margin, font and width match those of the editor, so the text wraps at the same places
        // and the height measured here also fits the editor.
        doc->setDocumentMargin(0);
        doc->setDefaultFont(m_font);
        doc->setTextWidth(m_rightWidth);
        LoadRowText(line, *line.Text);
        const int textH = int(std::ceil(doc->size().height()));
        if (textH > m_startHeight) {
            line.EditH = textH;
            m_clueH = std::max(m_clueH, textH);
        }
    }
    m_nowPos += m_clueH + m_rowGap;
    const bool shown = line.Complete;
    m_lines.push_back(std::move(line));

    if (shown) {
        // Handling events keeps the window responsive during a long build, but any of them may
        // delete the window, so the QPointer is tested before members are read. The row is already
        // in m_lines, which a handler can therefore read in a consistent state.
        QPointer<TReviewDi> self(this);
        QCoreApplication::processEvents();
        if (!self)
            return false;
        // The build stops for a waiting close, for a newer change whose timer is running and will
        // build again, or when the grid has gone.
        if (m_wantCancel || m_timer->isActive() || !TheGrid)
            return false;
    }
    return true;
}

void TReviewDi::PlaceEditors()
{
    // Both editors are placed from their Row alone: content coordinates less the scroll value give
    // the place in the viewport, and a Row of -1 hides the editor. The citation editor stands 2
    // pixels under the answer lines, exactly over the painted citation.
    const int off = m_view->verticalScrollBar()->value();
    if (m_editor->Row >= 0 && m_editor->Row < RowCount()) {
        const TReviewLine& l = m_lines[size_t(m_editor->Row)];
        m_editor->setGeometry(m_leftPos, l.Y - off, std::max(1, m_rightWidth), l.EditH);
        m_editor->show();
    } else {
        m_editor->hide();
    }
    if (m_citeEditor->Row >= 0 && m_citeEditor->Row < RowCount()) {
        const TReviewLine& l = m_lines[size_t(m_citeEditor->Row)];
        m_citeEditor->setGeometry(m_answerLeft, l.Y + l.AnswerLines * m_startHeight + 2 - off,
                                  std::max(1, m_answerWidth), m_startHeight);
        m_citeEditor->show();
    } else {
        m_citeEditor->hide();
    }
}

TReviewEdit* TReviewDi::EditRow(int row, bool focus)
{
    if (!TheGrid || m_updating || row < 0 || row >= RowCount() || !m_lines[size_t(row)].Complete)
        return nullptr;
    if (m_editor->Row != row) {
        // The shared editor can leave its old row only once that row is saved. A refused save, as
        // for a clue with a line break, gives null and leaves the editor and its text where they
        // were.
        if (m_editor->Row >= 0 && !SaveRow(m_editor))
            return nullptr;
        const TReviewLine& l = m_lines[size_t(row)];
        m_editor->Row = -1; // no height requests while it loads
        m_editor->SqPos = l.SqPos;
        m_editor->Direc = l.Direc;
        m_editor->ClueLink = l.ClueLink;
        // Row at -1 silences the height reports, and this silences the caret signal, which would
        // refresh the style buttons while the text is half loaded.
        const bool blocked = m_editor->blockSignals(true);
        LoadRowText(l, *m_editor);
        m_editor->moveCursor(QTextCursor::Start);
        m_editor->blockSignals(blocked);
        // Loading counts as a change to the document. Without this reset, a row that was merely
        // looked at would be written back to its clue.
        m_editor->document()->setModified(false);
        m_editor->Row = row;
        PlaceEditors();
        m_view->viewport()->update();
        // A focused editor changes rows without a new focus: the grid follows.
        if (m_editor->hasFocus())
            RowEntered(m_editor);
    }
    if (focus) {
        m_editor->setFocus();
        ScrollToRow(row);
    }
    return m_editor;
}

TCiteEdit* TReviewDi::EditCitation(int row, bool focus)
{
    if (!TheGrid || m_updating || row < 0 || row >= RowCount() || !m_lines[size_t(row)].ShowCite)
        return nullptr;
    // Works like EditRow but with its own editor, so a citation and a clue can be open at once,
    // even in different rows. ShowCite is the condition, as there is no place for the editor
    // without the citation line.
    if (m_citeEditor->Row != row) {
        if (m_citeEditor->Row >= 0 && !SaveRow(m_citeEditor))
            return nullptr;
        m_citeEditor->Row = row;
        m_citeEditor->setText(m_lines[size_t(row)].Citation);
        m_citeEditor->setModified(false);
        PlaceEditors();
        m_view->viewport()->update();
    }
    if (focus) {
        m_citeEditor->setFocus();
        ScrollToRow(row);
    }
    return m_citeEditor;
}

void TReviewDi::RowHeightRequest(int height)
{
    const int r = m_editor->Row;
    if (m_updating || r < 0 || r >= RowCount())
        return;
    TReviewLine& l = m_lines[size_t(r)];
    const int h = std::max(height, m_startHeight);
    if (h == l.EditH)
        return;
    // The row cannot get lower than its answer column.
    const int delta = std::max(h, l.SolCiteHeight) - std::max(l.EditH, l.SolCiteHeight);
    l.EditH = h;
    if (delta != 0) {
        for (size_t i = size_t(r) + 1; i < m_lines.size(); ++i) {
            m_lines[i].NumY += delta;
            m_lines[i].Y += delta;
        }
        // The second heading moves along when it stands below the edited row. Rows above and the
        // first heading keep their places.
        if (m_downTop > l.Y)
            m_downTop += delta;
        m_contentHeight += delta;
        UpdateRange();
    }
    PlaceEditors();
    m_view->viewport()->update();
    ScrollToRow(r);
}

void TReviewDi::ScrollToRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const TReviewLine& l = m_lines[size_t(row)];
    QScrollBar* sb = m_view->verticalScrollBar();
    const int page = m_view->viewport()->height();
    int v = sb->value();
    // The lower edge is brought into view first and the upper edge second, so a row taller than
    // the page shows its beginning. With a page of 400 and no scroll, a row from 500 to 540 gives
    // 140. The top includes a number standing above the text.
    if (l.Y + l.Height() - v > page)
        v = l.Y + l.Height() - page;
    if (std::min(l.NumY, l.Y) < v)
        v = std::min(l.NumY, l.Y);
    sb->setValue(v);
}

QString TReviewDi::RowText(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    // The editor may hold text that is not saved yet, so it takes precedence over the painted
    // buffer. Incomplete rows have no buffer and give an empty text.
    if (m_editor->Row == row)
        return m_editor->Text();
    const TReviewLine& l = m_lines[size_t(row)];
    return l.Text ? l.Text->Text() : QString();
}

int TReviewDi::RowOf(const QPoint& pos, bool across) const
{
    for (int i = 0; i < RowCount(); ++i)
        if (m_lines[size_t(i)].SqPos == pos && m_lines[size_t(i)].Direc == across)
            return i;
    return -1;
}

std::vector<TReviewFindItem> TReviewDi::FindObjects() const
{
    std::vector<TReviewFindItem> out;
    // The order is fixed: rows from top to bottom, and in each row clue, answer, citation, tags.
    // DoFind keeps its place as an index into this list, and the arrow keys in RowKey walk along
    // it.
    for (int i = 0; i < RowCount(); ++i) {
        const TReviewLine& l = m_lines[size_t(i)];
        if (!l.Complete)
            continue;
        out.push_back({i, TReviewPart::Clue});
        if (l.HasAnswer)
            out.push_back({i, TReviewPart::Answer});
        if (l.ShowCite)
            out.push_back({i, TReviewPart::Citation});
        if (!l.Tags.isEmpty())
            out.push_back({i, TReviewPart::Tags});
    }
    return out;
}

int TReviewDi::RowOfWidget(QWidget* row) const
{
    if (row == m_editor)
        return m_editor->Row;
    if (row == m_citeEditor)
        return m_citeEditor->Row;
    return -1;
}

QWidget* TReviewDi::CurrentRow() const
{
    // The citation editor counts as current just while it has the focus; otherwise the clue editor
    // does, even unfocused, so toolbar actions still find their row.
    if (m_citeEditor->Row >= 0 && m_citeEditor->hasFocus())
        return m_citeEditor;
    return m_editor->Row >= 0 ? m_editor : nullptr;
}

void TReviewDi::SaveCurrent()
{
    // Forced saves show no message and are not refused, which suits callers that cannot stop
    // halfway. The modified test keeps an untouched row's selection from being collapsed.
    if (m_editor->Row >= 0 && m_editor->document()->isModified())
        SaveRow(m_editor, true);
    if (m_citeEditor->Row >= 0 && m_citeEditor->isModified())
        SaveRow(m_citeEditor, true);
}

bool TReviewDi::SaveRow(QWidget* rowWidget, bool forced)
{
    // False means that the row holds a line break, the save was not forced and the user has to
    // correct the text, so the caller must stay. True also covers having nothing to save.
    if (!TheGrid || !rowWidget)
        return true;
    TGrid& g = *TheGrid;
    auto* cite = qobject_cast<TCiteEdit*>(rowWidget);
    const int r = RowOfWidget(rowWidget);
    if (r < 0 || r >= RowCount())
        return true;
    TReviewLine& line = m_lines[size_t(r)];
    TReviewEdit* row = m_editor;
    if (!cite && !row->document()->isModified()) {
        QTextCursor c = row->textCursor();
        c.setPosition(c.selectionStart());
        row->setTextCursor(c);
        return true;
    }
    if (cite && !cite->isModified())
        return true;
    if (!cite) {
        const int brk = ReviewBreakPos(row->Text());
        if (brk >= 0) {
            if (forced) {
                // The puzzle or the window goes: keep the text on one line.
                QTextCursor c(row->document());
                // Every break is replaced by exactly one space, so the positions found in this
                // copy stay right as the document changes: "a\nb" becomes "a b".
                const QString text = row->Text();
                for (int i = 0; i < text.size(); ++i)
                    if (ReviewBreakPos(text.mid(i, 1)) == 0) {
                        c.setPosition(i);
                        c.setPosition(i + 1, QTextCursor::KeepAnchor);
                        c.insertText(QStringLiteral(" "));
                    }
            } else {
                // The message box takes the focus from the row, which leads back to RowLeft and
                // could ask for another save. The flag makes those calls give up without a second
                // box.
                if (m_inSave)
                    return false;
                m_inSave = true;
                MsgBox(QStringLiteral("La pista no debe contener múltiples líneas"), QStringLiteral("Error"),
                       MB_ICONERROR);
                m_inSave = false;
                QTextCursor c = row->textCursor();
                c.setPosition(brk);
                row->setTextCursor(c);
                row->setFocus();
                ScrollToRow(r);
                return false;
            }
        }
    }
    TSquare* sq = g.GetSq(line.SqPos.x(), line.SqPos.y());
    // A link row owns no clue text of its own. What was typed goes into the link text of the
    // continuation clue, and the steps below for format and grid string do not apply.
    if (!cite && line.ClueLink) {
        TClue* clue = sq->Clue(line.Direc);
        if (clue && clue->Links)
            clue->Links->LinkText = row->Text().trimmed();
        row->document()->setModified(false);
        g.SetHasChanged(true);
        if (line.Text)
            LoadRowText(line, *line.Text);
        return true;
    }
    TClue* clue = sq->Clue(line.Direc);
    if (!clue) {
        // A slot gets its clue at the first save, with the length of its grid string as format,
        // "7" for seven characters. The pointer is fetched again because the square has taken over
        // the new clue.
        auto made = std::make_unique<TClue>();
        made->Format = QString::number(g.GetGridString(line.SqPos, line.Direc).size());
        sq->SetClue(line.Direc, std::move(made));
        clue = sq->Clue(line.Direc);
    }
    if (!clue)
        return true;
    clue->GridString = g.GetGridString(line.SqPos, line.Direc);
    if (cite) {
        const QString text = cite->text().trimmed();
        // Just a real change marks the grid as changed. The row's own copies are renewed in any
        // case, so the painted line and the tooltip match the clue without a rebuild.
        if (text != clue->Citation) {
            clue->Citation = text;
            g.SetHasChanged(true);
        }
        line.Citation = text;
        line.Hint = text;
        cite->setModified(false);
        m_view->viewport()->update();
        return true;
    }
    const bool blocked = row->signalsBlocked();
    row->setUpdatesEnabled(false);
    // The text is read back with the editor's font, the one the rows were loaded with, again in a
    // copy that leaves the grid's settings alone.
    TFont tf = g.ClueSettings().ClueFont;
    tf.Font() = row->font();
    RichEditToClue(*clue, *row, g, &tf);
    row->document()->setModified(false);
    QTextCursor c = row->textCursor();
    c.setPosition(c.selectionStart());
    row->setTextCursor(c);
    row->setUpdatesEnabled(true);
    row->blockSignals(blocked);
    // The painted row shows what the clue now holds.
    if (line.Text)
        LoadRowText(line, *line.Text);
    if (g.Host())
        g.Host()->UpdateStatistics(g);
    return true;
}

void TReviewDi::RowEntered(QWidget* row)
{
    // The grid's selection follows when the user is working in this window. Focus set by a rebuild
    // while another window is active must not change what is selected there.
    if (row && TheGrid && isActiveWindow()) {
        if (const int r = RowOfWidget(row); r >= 0)
            SelectRowWord(m_lines[size_t(r)]);
    }
    UpdateStyleButtons();
}

void TReviewDi::RowLeft(QWidget* row)
{
    // Focus is also lost through the refusal's message box and while a build hides the editors;
    // neither is the user leaving the row.
    if (m_inSave || m_updating)
        return;
    if (SaveRow(row) && row == m_citeEditor) {
        // The citation line is painted again once its editor is left.
        m_citeEditor->Row = -1;
        m_citeEditor->hide();
        m_view->viewport()->update();
    }
}

void TReviewDi::UpdateStyleButtons()
{
    auto* e = qobject_cast<TReviewEdit*>(QApplication::focusWidget());
    const QTextCharFormat f = e ? e->SelectionFormat() : QTextCharFormat();
    const TConsistentAttributes ca = e ? e->SelectedConsistentAttributes() : 0;
    // setChecked would send toggled signals while merely showing a state. An attribute counts as
    // on when the whole selection shares it: a selection that is half bold leaves the button up,
    // and so does focus outside the clue editor.
    QSignalBlocker b1(BoldBut), b2(ItalicBut), b3(UnderBut);
    BoldBut->setChecked(e && (ca & caBold) && f.fontWeight() >= QFont::Bold);
    ItalicBut->setChecked(e && (ca & caItalic) && f.fontItalic());
    UnderBut->setChecked(e && (ca & caUnderline) && f.fontUnderline());
}

void TReviewDi::SetStyle(int style, bool on)
{
    if (m_editor->Row < 0)
        return;
    // The format carries one property, so merging it leaves the other styles of the selection
    // alone. The document is then marked as changed, or SaveRow would skip it, and the focus goes
    // back from the toolbar to the text.
    QTextCharFormat f;
    if (style == 0)
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    else if (style == 1)
        f.setFontItalic(on);
    else
        f.setFontUnderline(on);
    m_editor->MergeSelectionFormat(f);
    m_editor->document()->setModified(true);
    m_editor->setFocus();
}

void TReviewDi::EnableButtons()
{
    // SpellBut may be null. Properties, assistant and options are not in the list and stay usable
    // without editable rows. RowKey and ShowRowMenu read BoldBut's state as the sign that there is
    // something to edit.
    for (QAction* a : {BoldBut, ItalicBut, UnderBut, EditBut, SpellBut, LinkBut, FindBut})
        if (a)
            a->setEnabled(m_hasEnabled);
    setCursor(Qt::ArrowCursor);
}

void TReviewDi::Fail(const QString& text, const QString& caption)
{
    MsgBox(text, caption, MB_ICONERROR);
}

const TReviewLine* TReviewDi::EditableRow(int rowIndex)
{
    if (rowIndex < 0 || rowIndex >= RowCount() || !TheGrid)
        return nullptr;
    m_lastEdit = rowIndex;
    const TReviewLine& line = m_lines[size_t(rowIndex)];
    // A link row is refused silently, an incomplete word with a message. The pointer returned
    // leads into m_lines and is good only until the rows are next cleared.
    if (line.ClueLink)
        return nullptr;
    if (!line.Complete) {
        Fail(kIncomplete, kEditCaption);
        return nullptr;
    }
    return &line;
}

void TReviewDi::EditClueRow(int rowIndex)
{
    const TReviewLine* line = EditableRow(rowIndex);
    if (!line)
        return;
    // The line may be gone by the time the queued call runs, so its slot is copied. Queuing lets
    // the key or mouse handler of the edit that asked for this return before the dialog and the
    // rebuild take over.
    const QPoint at = line->SqPos;
    const bool direc = line->Direc;
    QPointer<TReviewDi> self(this);
    QTimer::singleShot(0, this, [self, at, direc] {
        if (!self || !self->TheGrid)
            return;
        TGrid& g = *self->TheGrid;
        // These saves are not forced: a clue with a line break keeps the user in its row and the
        // full editor does not open.
        if (self->m_citeEditor->Row >= 0 && !self->SaveRow(self->m_citeEditor))
            return;
        if (self->m_editor->Row >= 0 && !self->SaveRow(self->m_editor))
            return;
        g.SetCursorPos(at);
        g.SetCurDirec(direc);
        if (TEditDi* editor = ClueEditor()) {
            editor->ReviewOpen = true;
            // An EAbort ends the editing without a message, and the rows are still rebuilt from
            // what the grid now holds.
            try {
                editor->EditGrid(g);
            } catch (const EAbort&) {
            }
            if (self)
                editor->ReviewOpen = false;
        }
        if (!self || !self->TheGrid)
            return;
        self->Rebuild();
        // The editor may have moved on to another word, so the list follows the grid's cursor and
        // not the row it started from. If that slot has no row, RowOf gives -1, which both calls
        // below accept.
        const int now = self->RowOf(self->TheGrid->CursorPos(), self->TheGrid->CurDirec());
        if (!self->EditRow(now, true))
            self->ScrollToRow(now);
    });
}

void TReviewDi::AnswerClicked(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const TReviewLine& l = m_lines[size_t(row)];
    // An incomplete word cannot be edited, but a click on its answer still selects the word in the
    // grid.
    if (l.Complete)
        EditRow(row, true);
    else if (TheGrid)
        SelectRowWord(l);
}

void TReviewDi::PastePlain()
{
    TReviewEdit* e = m_editor->Row >= 0 ? m_editor : nullptr;
    if (!e)
        return;
    QString text = QApplication::clipboard()->text();
    // Blanks at the end go, those at the start stay, and text pasted at the very beginning gets a
    // capital: "hola " becomes "Hola". Further in, the case is kept.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    if (text.trimmed().isEmpty())
        return;
    QTextCursor c = e->textCursor();
    if (c.selectionStart() == 0 && !text.isEmpty())
        text[0] = text[0].toUpper();
    c.insertText(text);
    e->setTextCursor(c);
    e->document()->setModified(true);
}

void TReviewDi::LookUpAnswer()
{
    const int r = RowOfWidget(CurrentRow());
    if (r < 0 || !TheGrid || !m_host->CanLookUp())
        return;
    const TReviewLine& l = m_lines[size_t(r)];
    m_host->LookUp(TheGrid->GetSolutionWord(l.SqPos, l.Direc));
}

void TReviewDi::AssistButClick()
{
    if (!TheGrid)
        return;
    IAssistantHost* host = m_host->Assistant();
    if (!host || AssistantAddress(*host).isEmpty()) {
        MsgBox(AssistantNotConfiguredText(), QStringLiteral("Generador de Pistas"), MB_ICONWARNING);
        return;
    }
    // The assistant is given the grid and not this window's editors, so text still being typed
    // must be saved first. After the dialog the window may be gone or show another grid; then
    // nothing is rebuilt.
    SaveCurrent();
    QPointer<TReviewDi> self(this);
    TGrid* grid = TheGrid;
    TClueAssistant d(*host, grid, this);
    if (ExecModal(d) != QDialog::Accepted || !self || self->TheGrid != grid)
        return;
    Rebuild();
    if (grid->Host())
        grid->Host()->UpdateStatistics(*grid);
}

void TReviewDi::GenerateRowClues(int rowIndex)
{
    const TReviewLine* line = EditableRow(rowIndex);
    if (!line)
        return;
    IAssistantHost* host = m_host->Assistant();
    if (!host || AssistantAddress(*host).isEmpty()) {
        MsgBox(AssistantNotConfiguredText(), QStringLiteral("Generador de Pistas"), MB_ICONWARNING);
        return;
    }
    // The answer is taken now because the line pointer may not last until the queued call. The row
    // number is carried along and checked against the row count after the dialog.
    const QString answer = TheGrid->GetSolutionWord(line->SqPos, line->Direc).trimmed();
    QPointer<TReviewDi> self(this);
    QTimer::singleShot(0, this, [self, host, rowIndex, answer] {
        if (!self)
            return;
        TOneClueAssistant d(*host, self);
        TOneClueAssistant::PrepareModal(d, nullptr, answer);
        if (ExecModal(d) != QDialog::Accepted || !self)
            return;
        const QString clue = PlainServiceText(d.SelectedClue()).trimmed();
        if (clue.isEmpty() || rowIndex >= self->RowCount())
            return;
        TReviewEdit* e = self->EditRow(rowIndex, true);
        if (!e)
            return;
        // The chosen clue replaces the whole text of the row but not yet the clue in the grid:
        // marking the document as changed makes the next SaveRow write it there.
        QTextCursor c(e->document());
        c.select(QTextCursor::Document);
        c.insertText(clue, e->currentCharFormat());
        e->document()->setModified(true);
    });
}

void TReviewDi::EditTags(int row)
{
    if (row < 0 || row >= RowCount() || !TheGrid)
        return;
    TGrid& g = *TheGrid;
    const QPoint at = m_lines[size_t(row)].SqPos;
    const bool direc = m_lines[size_t(row)].Direc;
    TClue* clue = g.GetSq(at.x(), at.y())->GetMakeClue(direc);
    if (!clue)
        return;
    TTagForm form(this);
    form.SetTags(clue->Tags, clue->IsTheme, m_host->UsedTags());
    if (ExecModal(form) != QDialog::Accepted)
        return;
    const QStringList tags = form.Tags();
    // The tags chosen now are added to the list of used tags, which goes to the host even when the
    // clue's own tags did not change.
    QStringList used = form.UsedTags();
    for (const QString& t : tags)
        AddTagTo(used, t);
    m_host->SetUsedTags(used);
    // Compared before the clue is overwritten, as the grid needs redrawing around the word just
    // for a changed theme mark. Tags take a line in the row, so their change needs a rebuild.
    const bool themeChanged = form.IsTheme() != clue->IsTheme;
    if (themeChanged || tags != clue->Tags) {
        clue->IsTheme = form.IsTheme();
        clue->Tags = tags;
        g.SetHasChanged(true);
        if (themeChanged)
            g.RedrawAround(at);
        Rebuild();
    }
}

void TReviewDi::SpellButClick()
{
    if (!TheGrid)
        return;
    TWordList* list = m_host->SpellWordList();
    if (!list) {
        MsgBox(QStringLiteral("No se puede abrir lista de palabra para corrección ortográfica"),
               QStringLiteral("Ortografía"), MB_ICONERROR);
        m_host->SpellOptions(*TheGrid);
        return;
    }
    SaveCurrent();
    QPointer<TReviewDi> self(this);
    const int startRow = std::max(0, m_editor->Row);
    const int scrollPos = m_view->verticalScrollBar()->value();
    TSpellDi dialog(this);
    dialog.InitWin8Spelling(m_host->SpellLocale());
    bool optionsConfirmed = false;
    // Runs while the dialog is open, in the middle of a row. It only notes that the options were
    // confirmed; the walk below picks this up after the row's check has returned, when the list
    // can be exchanged.
    dialog.Options = [this, &optionsConfirmed]() -> std::optional<QString> {
        if (TheGrid && m_host->SpellOptions(*TheGrid)) {
            optionsConfirmed = true;
            return m_host->SpellLocale();
        }
        return std::nullopt;
    };
    // Its left at the middle of this window, vertically centred on the
    // screen, and on the screen whatever this window's place.
    dialog.adjustSize();
    if (QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        dialog.move(x() + width() / 2, area.top() + (area.height() - dialog.height()) / 2);
        FitFormToMonitor(&dialog, screen);
    }
    list->OpenForRead(true);
    auto speller = std::make_unique<TClueSpeller>(*list, m_host->SpellSettings());
    TSpellAsker asker(dialog);
    // The rows from the current one, wrapping round; a change of the
    // spelling list starts the walk afresh from the row it happened in.
    int first = startRow;
    bool restart = true;
    bool cancelled = false;
    while (restart && self && TheGrid) {
        restart = false;
        const int count = RowCount();
        for (int k = 0; k < count; ++k) {
            if (!self || !TheGrid || RowCount() != count)
                break;
            // With five rows and a start at row 3 the order is 3, 4, 0, 1, 2. Should the number of
            // rows change during the dialog, the walk ends, since the indexes no longer mean the
            // same rows.
            const int r = (first + k) % count;
            const TReviewLine& l = m_lines[size_t(r)];
            if (!l.Complete || l.ClueLink)
                continue;
            TReviewEdit* row = EditRow(r, true);
            if (!row)
                break;
            TSpellRow text(*row, *this);
            const bool goOn = speller->CheckText(text, asker);
            if (!self)
                break;
            // The corrected row is saved before the next one takes the shared editor. The save is
            // forced, so a line break becomes a space instead of stopping the walk.
            if (m_editor->Row == r) {
                QTextCursor c = m_editor->textCursor();
                c.clearSelection();
                m_editor->setTextCursor(c);
                SaveRow(m_editor, true);
            }
            if (!goOn) {
                cancelled = true;
                break;
            }
            if (optionsConfirmed) {
                optionsConfirmed = false;
                TWordList* now = m_host->SpellWordList();
                // A different list means closing the old one for reading and opening the new one,
                // with a new checker on it. The same list goes on with the next row.
                if (now != list) {
                    list->CloseForRead(false);
                    if (!now) {
                        list = nullptr;
                        break;
                    }
                    // Words added so far stay added in the fresh walk.
                    const QStringList added = speller->AddedWords();
                    list = now;
                    list->OpenForRead(true);
                    speller = std::make_unique<TClueSpeller>(*list, m_host->SpellSettings());
                    speller->KeepAdded(added);
                    first = r;
                    restart = true;
                    break;
                }
            }
        }
    }
    if (!self) {
        // The window is gone, so no member may be touched; the list, held in a local, still has to
        // be closed for reading.
        if (list)
            list->CloseForRead(false);
        return;
    }
    // Cancelled, the check ends without a word: it did not complete.
    if (!cancelled)
        MsgBox(QStringLiteral("Revisión ortográfica completada"), QStringLiteral("Ortografía"), MB_ICONINFORMATION);
    if (list)
        list->CloseForRead(false);
    // Words added before a cancel are merged too.
    if (list && !speller->AddedWords().isEmpty()) {
        // Added words are merged into the list only when the value dialog is accepted, with the
        // number entered there.
        TSpellSc score(this);
        if (ExecModal(score) == QDialog::Accepted)
            speller->MergeAdded(score.Val->value());
    }
    m_view->verticalScrollBar()->setValue(scrollPos);
    if (TReviewEdit* e = EditRow(startRow, false))
        e->setFocus();
}

void TReviewDi::OptionsClick()
{
    TReviewOptionsDi dialog(this, m_host, TheGrid ? TheGrid->ClueSettings().ClueFont.Font().pointSize() : 10);
    dialog.adjustSize();
    PlaceBeside(&dialog, this, geometry().top() + m_view->y() - 4);
    // Changes take effect while the dialog is still open. The sender chooses between an immediate
    // rebuild and the delayed one, which joins several quick changes into one.
    connect(&dialog, &TReviewOptionsDi::Changed, this, [this](bool later) {
        if (later)
            m_timer->start();
        else
            Rebuild();
    });
    ExecModal(dialog);
}

void TReviewDi::ClueProps()
{
    if (!TheGrid)
        return;
    // The calls here and in LinkClick work on the grid, which does not have the text being typed
    // until it is saved.
    SaveCurrent();
    TheGrid->ChangeClueFormats(true);
}

void TReviewDi::LinkClick()
{
    if (!TheGrid)
        return;
    SaveCurrent();
    TheGrid->LinkClues();
}

void TReviewDi::FindClick()
{
    TFindDialog* d = FindDialog();
    d->show();
    d->raise();
    d->activateWindow();
}

void TReviewDi::FindClosed()
{
    // Forgetting the text makes the next DoFind start a new search from the first row.
    m_lastFindText.clear();
    m_lastFindControl = 0;
    m_highlight = {-1, TReviewPart::Answer};
    m_view->viewport()->update();
}

void TReviewDi::DoFind()
{
    TFindDialog* d = FindDialog();
    const QString what = d->FindText();
    bool newSearch = false;
    // A new text starts over. With the same text the search goes on at the item of the last match,
    // so that a further match inside that item can still be found.
    if (what != m_lastFindText) {
        m_lastFindText = what;
        m_lastFindControl = 0;
        m_lastMatch = -1;
        newSearch = true;
    }
    const TReviewFindItem previousLit = m_highlight;
    m_highlight = {-1, TReviewPart::Answer};
    m_view->viewport()->update();
    const bool mc = d->MatchCase();
    const bool ww = d->WholeWord();
    const std::vector<TReviewFindItem> items = FindObjects();
    for (int i = std::max(0, m_lastFindControl); i < int(items.size()); ++i) {
        const TReviewFindItem item = items[size_t(i)];
        const TReviewLine& l = m_lines[size_t(item.Row)];
        const bool wasMatch = !newSearch && i == m_lastMatch;
        switch (item.Part) {
        case TReviewPart::Clue: {
            // Continues behind the last match in the same row: searching "sol" in "sol y sol"
            // selects 0 to 3, then starts from 3 and finds 6. If the editor has moved to another
            // row, the text is searched from its start.
            const int from = wasMatch && m_editor->Row == item.Row ? m_editor->textCursor().selectionEnd() : 0;
            const int at = FindInText(RowText(item.Row), what, from, mc, ww);
            if (at < 0)
                break;
            if (TReviewEdit* e = EditRow(item.Row, true))
                e->SetSelection(at, at + int(what.size()));
            m_lastFindControl = i;
            m_lastMatch = i;
            return;
        }
        case TReviewPart::Citation: {
            const bool editing = m_citeEditor->Row == item.Row;
            const int from = wasMatch && editing ? m_citeEditor->selectionEnd() : 0;
            const int at = FindInText(editing ? m_citeEditor->text() : l.Citation, what, from, mc, ww);
            if (at < 0)
                break;
            if (TCiteEdit* c = EditCitation(item.Row, true))
                c->setSelection(at, int(what.size()));
            m_lastFindControl = i;
            m_lastMatch = i;
            return;
        }
        case TReviewPart::Answer:
        case TReviewPart::Tags: {
            // An answer or a tag line is lit as a whole and gives one hit. Without this test the
            // search would stop at the same item again and again. The former highlight is compared
            // from its copy, as the member has just been cleared.
            if (wasMatch || item == previousLit)
                break;
            const QString text = item.Part == TReviewPart::Answer ? l.Answer : l.Tags;
            if (FindInText(text.trimmed(), what, 0, mc, ww) < 0)
                break;
            m_highlight = item;
            EditRow(item.Row, true);
            ScrollToRow(item.Row);
            m_view->viewport()->update();
            m_lastFindControl = i;
            m_lastMatch = i;
            return;
        }
        }
    }
    // The message is for a text found nowhere in a new search. A continued search that reaches the
    // end raises the dialog without a message. In both cases the state is cleared, so the next
    // search starts from the top.
    if (newSearch)
        MsgBoxWnd(d, QStringLiteral("No se encontraron coincidencias"), QStringLiteral("Encontrar"),
                  MB_ICONINFORMATION);
    else
        d->raise();
    m_lastFindControl = 0;
    m_lastFindText.clear();
    m_lastMatch = -1;
}

bool TReviewDi::RowKey(QWidget* row, QKeyEvent* event)
{
    const int key = event->key();
    // Enter on the keypad carries a modifier of its own; removing it makes that key count as the
    // plain one.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool edit = row && row == m_editor;
    if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // With the find dialog open and a search begun, Enter goes to the next match, although the
        // focus is in the row it just selected. Otherwise it opens the clue editor.
        if (m_find && m_find->isVisible() && !m_lastFindText.isEmpty())
            DoFind();
        else
            EditClueRow(RowOfWidget(row));
        return true;
    }
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_E: EditClueRow(RowOfWidget(row)); return true;
        case Qt::Key_F: FindClick(); return true;
        // trigger() flips the checkable action and passes the new state to SetStyle, and does
        // nothing while the action is disabled. The key is used up in both cases.
        case Qt::Key_B: BoldBut->trigger(); return true;
        case Qt::Key_I: ItalicBut->trigger(); return true;
        case Qt::Key_U: UnderBut->trigger(); return true;
        case Qt::Key_W:
            if (BoldBut->isEnabled())
                LookUpAnswer();
            return true;
        case Qt::Key_G:
            if (BoldBut->isEnabled())
                GenerateRowClues(RowOfWidget(row));
            return true;
        default: break;
        }
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && key == Qt::Key_V) {
        if (!QApplication::clipboard()->text().trimmed().isEmpty())
            PastePlain();
        return true;
    }
    if (key == Qt::Key_F7 && SpellBut) {
        SpellBut->trigger();
        return true;
    }
    if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
        m_view->verticalScrollBar()->triggerAction(key == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                                           : QAbstractSlider::SliderPageStepSub);
        return true;
    }
    if (mods == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down) && row) {
        const bool up = key == Qt::Key_Up;
        if (!edit && up)
            return false;
        if (edit) {
            const QTextCursor c = m_editor->textCursor();
            // A trial move on a copy of the cursor tells whether the caret still has a line to go
            // to inside a wrapped clue. If so, the edit gets the key; if not, the key changes
            // rows.
            QTextCursor probe = c;
            if (probe.movePosition(up ? QTextCursor::Up : QTextCursor::Down) && probe.position() != c.position())
                return false; // the caret moves inside the row
        }
        const int self = RowOfWidget(row);
        if ((up && self == m_topEdit) || (!up && self == m_botEdit && edit))
            return edit;
        const std::vector<TReviewFindItem> items = FindObjects();
        // Up from a citation has already returned, so a citation arrives here with Down. The walk
        // starts at the part the user is in and takes the next clue part: from the clue of row 1,
        // Up passes the answer of row 0 and opens its clue.
        const TReviewFindItem from{self, edit || up ? TReviewPart::Clue : TReviewPart::Citation};
        const auto it = std::find(items.begin(), items.end(), from);
        if (it == items.end())
            return false;
        if (up) {
            for (auto r = std::make_reverse_iterator(it); r != items.rend(); ++r)
                if (r->Part == TReviewPart::Clue && EditRow(r->Row, true))
                    return true;
        } else {
            for (auto n = it + 1; n != items.end(); ++n)
                if (n->Part == TReviewPart::Clue && EditRow(n->Row, true))
                    return true;
        }
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (m_find && m_find->isVisible())
            m_find->hide();
        else
            close();
        return true;
    }
    // The list may have been scrolled away from the row, so typing brings it back into view. False
    // is still returned, since the edit has to insert the character.
    if (!event->text().isEmpty() && event->text()[0].isPrint())
        ScrollToRow(RowOfWidget(row));
    return false;
}

void TReviewDi::ShowRowMenu(const QPoint& globalPos)
{
    TReviewEdit* row = m_editor->Row >= 0 ? m_editor : nullptr;
    QMenu menu(this);
    // The style buttons are enabled exactly when the last build found an editable row, so one of
    // them serves as the test.
    const bool on = BoldBut->isEnabled();
    QAction* copy = menu.addAction(QStringLiteral("Copiar"), QKeySequence(QStringLiteral("Ctrl+C")));
    copy->setEnabled(on && row);
    if (row)
        connect(copy, &QAction::triggered, row, [row] { row->CopyToClipboard(); });
    QAction* paste = menu.addAction(QStringLiteral("Pegar"), QKeySequence(QStringLiteral("Ctrl+V")));
    paste->setEnabled(on && row && row->CanPaste());
    if (row)
        connect(paste, &QAction::triggered, row, [row] { row->paste(); });
    QAction* plain = menu.addAction(QStringLiteral("Pegar texto simple"), QKeySequence(QStringLiteral("Ctrl+Shift+V")));
    plain->setEnabled(on && QApplication::clipboard()->mimeData()->hasText());
    connect(plain, &QAction::triggered, this, &TReviewDi::PastePlain);
    menu.addSeparator();
    // These entries trigger the toolbar actions, so menu, keys and buttons share one checked state
    // and one way into SetStyle. The keys are shown as labels; with the menu closed, RowKey
    // handles them.
    for (auto [caption, keys, but] :
         {std::tuple{"&Negrita", "Ctrl+B", BoldBut}, std::tuple{"Curs&iva", "Ctrl+I", ItalicBut},
          std::tuple{"S&ubrayar", "Ctrl+U", UnderBut}}) {
        QAction* a = menu.addAction(QString::fromUtf8(caption), QKeySequence(QString::fromLatin1(keys)));
        a->setEnabled(on);
        connect(a, &QAction::triggered, but, &QAction::trigger);
    }
    menu.addSeparator();
    QAction* edit = menu.addAction(QStringLiteral("&Editar pista"), QKeySequence(Qt::Key_Return));
    connect(edit, &QAction::triggered, this, [this] { EditClueRow(m_editor->Row); });
    QAction* generate = menu.addAction(QStringLiteral("Generar pistas..."), QKeySequence(QStringLiteral("Ctrl+G")));
    generate->setObjectName(QStringLiteral("GenerateCluesItem"));
    generate->setEnabled(on);
    connect(generate, &QAction::triggered, this, [this] { GenerateRowClues(RowOfWidget(CurrentRow())); });
    if (SpellBut) {
        QAction* spell = menu.addAction(QStringLiteral("Revi&sar ortografía"), QKeySequence(Qt::Key_F7));
        connect(spell, &QAction::triggered, SpellBut, &QAction::trigger);
    }
    QAction* find = menu.addAction(QStringLiteral("Encontrar..."), QKeySequence(QStringLiteral("Ctrl+F")));
    connect(find, &QAction::triggered, this, &TReviewDi::FindClick);
    QAction* look
        = menu.addAction(QStringLiteral("Buscar palabra de solución..."), QKeySequence(QStringLiteral("Ctrl+W")));
    look->setObjectName(QStringLiteral("LookUpAnswerItem"));
    look->setEnabled(on && m_host->CanLookUp());
    connect(look, &QAction::triggered, this, &TReviewDi::LookUpAnswer);
    menu.exec(globalPos);
}

void TReviewDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_hasShown = true;
    // Queued so that the layout has settled before widths are measured. m_started is tested again
    // inside, as a direct Rebuild may have run in the meantime.
    if (!m_started)
        QTimer::singleShot(0, this, [this] {
            if (!m_started)
                Rebuild();
        });
}

void TReviewDi::SelectRowWord(const TReviewLine& line)
{
    if (!TheGrid)
        return;
    // The user's marks are saved once, before the first word selected from here, and not again
    // until GiveBackSelection, or this window's own selection would be stored as theirs. The
    // resulting selection is noted to detect later changes.
    if (!m_userMarks || m_marksGrid != TheGrid) {
        m_userMarks = std::make_shared<TGridMarks>(TheGrid->Marks());
        m_marksGrid = TheGrid;
    }
    TheGrid->ClearSelection();
    TheGrid->SelectWordAt(line.SqPos, line.Direc, false);
    m_reviewSelection = TheGrid->Marks().Selected;
}

void TReviewDi::GiveBackSelection()
{
    // The saved state is emptied first, so a second call, for instance on hiding after a change of
    // grid, does nothing.
    const std::shared_ptr<TGridMarks> kept = std::exchange(m_userMarks, nullptr);
    TGrid* g = m_marksGrid.data();
    m_marksGrid = nullptr;
    // A selection the user made since is theirs to keep.
    if (!kept || !g || g->Marks().Selected != m_reviewSelection)
        return;
    TGridMarks marks = *kept;
    // The cursor stays where an edit from the window left it.
    marks.Cursor = g->CursorPos();
    marks.Across = g->CurDirec();
    g->ClearSelection();
    g->RestoreMarks(marks);
}

void TReviewDi::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    GiveBackSelection();
}

void TReviewDi::closeEvent(QCloseEvent* event)
{
    if (m_updating) {
        m_wantCancel = true;
        event->ignore();
        return;
    }
    // A refused save keeps the window open with the user in the faulty row. The citation is
    // checked apart, since CurrentRow returns it just while it has the focus.
    if (QWidget* row = CurrentRow(); row && !SaveRow(row)) {
        event->ignore();
        return;
    }
    if (m_citeEditor->Row >= 0 && !SaveRow(m_citeEditor)) {
        event->ignore();
        return;
    }
    if (m_find)
        m_find->hide();
    m_timer->stop();
    QDialog::closeEvent(event);
    if (event->isAccepted())
        SaveReviewPlacement();
}

void TReviewDi::SaveReviewPlacement()
{
    // The destructor calls this too, and an exception leaving a destructor ends the program, so a
    // failed save has to stop here.
    try {
        SaveSize(this, QStringLiteral("Review"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
}

void TReviewDi::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Sizes set before the first show and changes of a single pixel do not count. While the edge
    // is being dragged the timer keeps restarting, so the rows are measured again once the size
    // has rested.
    if (m_hasShown
        && (std::abs(event->oldSize().width() - event->size().width()) > 1
            || std::abs(event->oldSize().height() - event->size().height()) > 1)) {
        SaveCurrent();
        m_timer->start();
    }
}

void TReviewDi::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_inSave && !m_updating) {
        // The refusal's own message box takes the activation: no second box.
        if (QWidget* row = CurrentRow())
            SaveRow(row);
    }
}

void TReviewDi::keyPressEvent(QKeyEvent* event)
{
    // These keys arrive here when no row editor has used them. Escape must not reach QDialog,
    // whose reject() would end the window without closeEvent and its check for unsaved rows.
    if (event->key() == Qt::Key_Escape) {
        if (m_find && m_find->isVisible())
            m_find->hide();
        else
            close();
        return;
    }
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        RowKey(nullptr, event);
        return;
    }
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_F) {
        FindClick();
        return;
    }
    if (event->key() == Qt::Key_F7 && SpellBut) {
        SpellBut->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qlx
