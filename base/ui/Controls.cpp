/*
 * Provides small Qt controls and the helpers that dress, size and place the windows they sit in.
 * The two speed buttons build their icons from images for a given resolution; neither constructor
 * calls ChangeScale, so a form has to do so once the button has its glyph and again when the
 * resolution changes. The label, the number box and the activity indicator turn mouse, text and
 * timer events into signals or repaints. The sizing helpers derive minimum sizes from fonts and
 * style hints, and FitWindowToScreen works out the free area that FitWindowToRoom then fits the
 * window into.
 */
#include "base/ui/Controls.h"
#include "base/ui/Icons.h"
#include "base/ui/WindowProcs.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeView>
#include <QTableView>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

int ScreenDpi(const QWidget* w)
{
    return ScreenPixelsPerInch(w->screen());
}

QImage Stretched(const QImage& image, int width, int height)
{
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

// ---- TUrlLabel -----------------------------------------------------------------

TUrlLabel::TUrlLabel(QWidget* parent)
    : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    SetFontColor(QColor(0x00, 0x00, 0x80)); // navy
}

QColor TUrlLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TUrlLabel::SetFontColor(const QColor& c)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, c);
    setPalette(p);
}

// Saves the current colour on each left press, so that the release can put back whatever colour
// the label had. Other buttons change nothing.
void TUrlLabel::mousePressEvent(QMouseEvent* e)
{
    QLabel::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_origFontColor = FontColor();
    SetFontColor(m_activeColor);
}

// Acts only on a release that follows a left press on this label. The colour comes back before the
// position test, so dragging off the label and letting go cancels the click without leaving the
// active colour behind.
void TUrlLabel::mouseReleaseEvent(QMouseEvent* e)
{
    QLabel::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton || !m_pressed)
        return;
    m_pressed = false;
    SetFontColor(m_origFontColor);
    if (!rect().contains(e->position().toPoint()))
        return;
    emit Clicked();
    // The address is read after Clicked has been emitted, so a connected slot can still set or
    // clear it for this very click. With an empty address the label just emits the signal.
    const QString url = m_url.trimmed();
    if (!url.isEmpty())
        OpenURL(url, false);
}

// ---- TDPISpeedButton -----------------------------------------------------------------

TDPISpeedButton::TDPISpeedButton(QWidget* parent)
    : QToolButton(parent)
{
    setAutoRaise(true);
}

void TDPISpeedButton::SetGlyph(const QImage& glyph)
{
    m_glyph = glyph;
    UpdateIcon();
}

// Replaces the high-resolution glyph only when the file loads; on failure the button stays as it
// was. The icon does not change here: the new glyph is shown by the next ChangeScale that reaches
// its threshold.
bool TDPISpeedButton::LoadHighRes(const QString& fileName)
{
    QImage image;
    if (!image.load(fileName))
        return false;
    m_highRes = image;
    ScaleHighRes = false;
    return true;
}

// Inverts the shown glyph, the high-resolution one and the saved original together, so that a
// later ChangeScale does not bring back uninverted colours.
void TDPISpeedButton::InvertColors()
{
    auto invert = [](QImage& image) {
        if (image.isNull())
            return;
        // RGB888 has no alpha channel, so transparency in the image is lost here. The colour key
        // still works, because the corner pixel is inverted along with the pixels that match it.
        image = image.convertToFormat(QImage::Format_RGB888);
        image.invertPixels();
    };
    invert(m_glyph);
    invert(m_highRes);
    if (m_lowRes)
        invert(*m_lowRes);
    UpdateIcon();
}

// Goes back to the designed glyph, if a scaled one had replaced it, and resets both scaling
// switches to their initial values. TransparentColor is left alone.
void TDPISpeedButton::ClearExtended()
{
    if (m_lowRes) {
        m_glyph = *m_lowRes;
        m_lowRes.reset();
    }
    m_highRes = QImage();
    ScaleHighRes = true;
    ScaleLowRes = false;
    UpdateIcon();
}

// Picks the glyph for m pixels per inch. With a real m and d the button is also resized by m / d,
// so 96 to 144 makes 24 pixels 36; with m == -1 the size stays. A fitting high-resolution glyph
// comes first, then the doubled low-resolution one if ScaleLowRes is set, else the original.
void TDPISpeedButton::ChangeScale(int m, int d, bool /*isDpiChange*/)
{
    if (m == -1) {
        m = ScreenDpi(this);
    } else if (d > 0 && m != d) {
        resize(size() * m / d);
    }
    const bool highResFits
        = !m_highRes.isNull() && m_highRes.height() > 0 && ((ScaleHighRes && m > 120) || (!ScaleHighRes && m > 191));
    if (highResFits) {
        // The original is saved just once, before the first replacement. Later calls scale from
        // this copy, so repeated changes of resolution neither add up nor blur the glyph further.
        if (!m_lowRes)
            m_lowRes = m_glyph;
        if (ScaleHighRes) {
            // The result has the original's width times m / 96, whatever the size of the
            // high-resolution image. With m = 144, an original 16 wide and a high-resolution glyph
            // 64 wide, the factor is 144 * 16 / (64 * 96) = 0.375, giving 24 pixels. The height
            // uses the same factor, which keeps the proportions of the high-resolution image.
            const double factor = double(m) * m_lowRes->width() / (double(m_highRes.width()) * 96.0);
            m_glyph = Stretched(m_highRes, int(std::lround(m_highRes.width() * factor)),
                                int(std::lround(m_highRes.height() * factor)));
        } else {
            m_glyph = m_highRes;
        }
    } else if (ScaleLowRes && m > 191) {
        if (!m_lowRes)
            m_lowRes = m_glyph;
        m_glyph = Stretched(*m_lowRes, m_lowRes->width() * 2, m_lowRes->height() * 2);
    } else if (m_lowRes) {
        m_glyph = *m_lowRes;
    }
    UpdateIcon();
}

void TDPISpeedButton::UpdateIcon()
{
    if (m_glyph.isNull()) {
        setIcon(QIcon());
        return;
    }
    QPixmap pm = QPixmap::fromImage(m_glyph);
    if (TransparentColor) {
        // The bottom-left pixel names the colour that is not drawn.
        const QRgb key = m_glyph.pixel(0, m_glyph.height() - 1);
        pm.setMask(QBitmap::fromImage(m_glyph.createMaskFromColor(key, Qt::MaskInColor)));
    }
    setIcon(QIcon(pm));
    setIconSize(m_glyph.size());
    update();
}

// ---- TDropDownSpeedButton ----------------------------------------------------------------

TDropDownSpeedButton::TDropDownSpeedButton(QWidget* parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setLayoutDirection(Qt::RightToLeft); // the glyph to the right of the caption
    setAutoExclusive(false);
    setAutoRaise(true);
}

// Draws the arrow anew for the resolution; until the first call the button has no glyph. The
// colours are taken from the palette at this moment, so a later palette change needs another call.
void TDropDownSpeedButton::ChangeScale(int m, int d)
{
    if (m == -1) {
        m = ScreenDpi(this);
    } else if (d > 0 && m != d) {
        resize(size() * m / d);
    }
    // The square glyph is 15 pixels at 96 per inch, but at most three quarters of the button's
    // height, which is why the resize comes first. At m = 144 and height 24 it is min(18, 22) =
    // 18; the arrow's half width is then 18 / 4 = 4, so it is 8 wide and 4 high.
    const int s = std::max(1, std::min(height() * 3 / 4, 15 * m / 96));
    QImage glyph(s, s, QImage::Format_ARGB32);
    glyph.fill(palette().color(QPalette::Button));
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::ButtonText));
    const double a = std::max(1, s / 4);
    const QPointF c(s / 2.0, s / 2.0);
    const QPointF arrow[3] = {{c.x() - a, c.y() - a / 2}, {c.x() + a, c.y() - a / 2}, {c.x(), c.y() + a / 2}};
    p.drawPolygon(arrow, 3);
    p.end();
    m_glyph = glyph;
    setIcon(QIcon(QPixmap::fromImage(glyph)));
    setIconSize(glyph.size());
}

// ---- Images ---------------------------------------------------------------------------------

void DrawHalftone(QPainter& painter, const QRect& rect, const QImage& image)
{
    // The painter belongs to the caller, so its smoothing hint is put back after drawing.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect, image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

TDpiImage::TDpiImage(QWidget* parent)
    : QWidget(parent)
{
}

void TDpiImage::SetPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void TDpiImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    DrawHalftone(p, rect(), m_picture);
}

// ---- TIntNumberBox ------------------------------------------------------------------------------

TIntNumberBox::TIntNumberBox(QWidget* parent)
    : QSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(this, &QSpinBox::textChanged, this, &TIntNumberBox::TextChanged);
}

// Runs on each text change, before the editing is finished. With a minimum of 10, typing "1" and
// then "12" emits Changed just for "12". Empty text fails the conversion and is not reported
// either.
void TIntNumberBox::TextChanged(const QString& /*text*/)
{
    bool ok = false;
    const int v = cleanText().trimmed().toInt(&ok); // without prefix and suffix
    if (ok && v >= minimum())
        emit Changed();
}

// ---- Styles and activity ----------------------------------------------------------------------------

bool IsDarkStyle()
{
    // The weights add up to 1, so the result runs from 0 for black to 1 for white. Green counts
    // most: a grey of 127 gives 0.498 and is dark, one of 128 gives 0.502 and is light.
    const QColor c = QApplication::palette().color(QPalette::Window);
    return (0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue()) / 255.0 < 0.5;
}

TActivityIndicator::TActivityIndicator(QWidget* parent)
    : QWidget(parent)
{
    // The style is looked at once, at construction. After a later change of style the owner has to
    // call SetIndicatorColor.
    if (IsDarkStyle())
        m_color = Qt::white;
    m_timer.setInterval(100);
    // Eight steps of 100 ms make one turn in 0.8 seconds. The frame number is kept when the timer
    // stops, so the next start goes on from there.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_frame = (m_frame + 1) % 8;
        update();
    });
    resize(32, 32);
}

void TActivityIndicator::SetIndicatorColor(const QColor& c)
{
    m_color = c;
    update();
}

void TActivityIndicator::SetAnimate(bool on)
{
    if (on)
        m_timer.start();
    else
        m_timer.stop();
    // Needed on stopping too: paintEvent draws nothing while the timer is idle, and this repaint
    // removes the last dots.
    update();
}

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    if (!m_timer.isActive())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = std::min(width(), height()) / 2.0;
    const double dot = std::max(1.0, r / 5);
    for (int i = 0; i < 8; ++i) {
        QColor c = m_color;
        // The dot at m_frame is the faintest with alpha 0.2, and the opacity rises around the ring
        // to 1.0 at the dot just before it. At frame 3, dot 3 gives 0 and dot 2 gives (2 - 3 + 8)
        // % 8 = 7. Adding 8 keeps the remainder from going negative.
        c.setAlphaF(float(0.2 + 0.8 * ((i - m_frame + 8) % 8) / 7.0));
        p.setBrush(c);
        const double angle = i * M_PI / 4;
        // The ring's radius is less than half the shorter side by one dot radius, so whole dots
        // fit inside. At 32 by 32 that is 16 - 3.2 = 12.8.
        p.drawEllipse(
            QPointF(width() / 2.0 + (r - dot) * std::cos(angle), height() / 2.0 + (r - dot) * std::sin(angle)), dot,
            dot);
    }
}

// ---- TAlwaysEnabledForm ---------------------------------------------------------------------------------

TAlwaysEnabledForm::TAlwaysEnabledForm(QWidget* parent)
    : QDialog(parent)
{
}

// The enabling is queued rather than done at once, because this event arrives while the disabling
// is still under way. With the form as context object, the call is dropped if the form is
// destroyed first.
void TAlwaysEnabledForm::changeEvent(QEvent* e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        QMetaObject::invokeMethod(
            this, [this] { setEnabled(true); }, Qt::QueuedConnection);
}

// ---- Helpers ---------------------------------------------------------------------------------------------

void EnableGroup(QWidget* group, bool enabled)
{
    // Only the children are switched, so the group itself keeps its state. Deeper widgets follow
    // their parents by Qt's own rule.
    for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->setEnabled(enabled);
}

namespace {

// The icon theme's gear or magnifier, and the symbol character shown where
// no theme has them.
std::pair<QIcon, QString> SymbolGlyph(const QString& kind)
{
    if (kind == QStringLiteral("options"))
        return {ThemedIcon({QStringLiteral("configure"), QStringLiteral("preferences-system"),
                            QStringLiteral("preferences-other")}),
                QString(QChar(0x2699))}; // gear
    if (kind == QStringLiteral("find"))
        return {ThemedIcon({QStringLiteral("edit-find"), QStringLiteral("system-search")}),
                QString::fromUcs4(U"\U0001F50D")}; // magnifying glass
    throw SimpleMessageException(QStringLiteral("Unknown button type"));
}

} // namespace

// The symbol character appears just where the theme lacks the icon; otherwise the text is cleared,
// replacing any caption the button had.
void SetSymbolGlyph(QAbstractButton* button, const QString& kind)
{
    const auto [icon, text] = SymbolGlyph(kind);
    button->setIcon(icon);
    button->setText(icon.isNull() ? text : QString());
}

void SetSymbolGlyph(QAction* action, const QString& kind)
{
    // An action keeps its caption: it is the tooltip, and the text a menu
    // or a text-only tool bar shows.
    const auto [icon, text] = SymbolGlyph(kind);
    action->setIcon(icon);
    if (icon.isNull())
        action->setIconText(text);
}

void ShowWholeTitles(QTabBar* tabs)
{
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
}

void ShowWholeTitles(QTabWidget* tabs)
{
    tabs->setUsesScrollButtons(false);
    tabs->setElideMode(Qt::ElideNone);
}

int LineEditWidthForChars(const QLineEdit* edit, int chars)
{
    // The line edit's own hint is 17 "x" wide; what it adds to them is its
    // frame and margins.
    const QFontMetrics fm = edit->fontMetrics();
    // The base class's hint is called by name, so that a subclass with its own sizeHint does not
    // upset the sum. With a hint of 135 and an "x" 7 wide, 135 - 17 * 7 leaves 16 for the frame;
    // ten characters averaging 6 then need 76.
    const int chrome = std::max(0, edit->QLineEdit::sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x')));
    return chars * fm.averageCharWidth() + chrome;
}

// Tables answer from their default section size, even when empty. Other views are asked about
// their first row, and without a model, rows or a usable hint the height is one text line plus 4
// pixels.
int ItemRowHeight(const QAbstractItemView* view)
{
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return table->verticalHeader()->defaultSectionSize();
    const int hinted = view->model() && view->model()->rowCount(view->rootIndex()) > 0 ? view->sizeHintForRow(0) : -1;
    return hinted > 0 ? hinted : view->fontMetrics().lineSpacing() + 4;
}

int ItemViewHeightForRows(const QAbstractItemView* view, int rows)
{
    int h = rows * ItemRowHeight(view) + 2 * view->frameWidth();
    // isHidden tells whether the header was explicitly hidden. A test for visibility would fail
    // before the window is shown, which is when sizes are usually set.
    if (const auto* table = qobject_cast<const QTableView*>(view); table && !table->horizontalHeader()->isHidden())
        h += table->horizontalHeader()->sizeHint().height();
    if (const auto* tree = qobject_cast<const QTreeView*>(view); tree && !tree->isHeaderHidden())
        h += tree->header()->sizeHint().height();
    // Room is kept for the scroll bar even if it is not showing now, so its later appearance does
    // not cover the last row.
    if (view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
        h += view->horizontalScrollBar()->sizeHint().height();
    return h;
}

void SetMinimumChars(QLineEdit* edit, int chars)
{
    edit->setMinimumWidth(LineEditWidthForChars(edit, chars));
}

void SetMinimumRows(QAbstractItemView* view, int rows)
{
    view->setMinimumHeight(ItemViewHeightForRows(view, rows));
}

void ShowDayMonthYear(QDateTimeEdit* box)
{
    box->setDisplayFormat(QStringLiteral("d MMM yyyy"));
}

// The box is created without a parent, so the caller has to add it to a layout or give it one.
// Both button pointers are outputs, and the box owns the buttons.
QDialogButtonBox* OkCancelButtons(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    auto* box = new QDialogButtonBox;
    ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    cancel = box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

QLabel* BuddyLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

bool FitWindowToRoom(QWidget* window, const QRect& room)
{
    if (!window || room.isEmpty())
        return false;
    QLayout* layout = window->layout();
    const QSize least = layout ? layout->totalMinimumSize().expandedTo(window->minimumSize()) : window->minimumSize();
    // An area from an earlier call is recognised by its object name, so calling again, for example
    // on another screen, resizes and moves the window but does not nest a second area.
    bool scrolls = window->findChild<QScrollArea*>(QStringLiteral("ScreenFitArea"), Qt::FindDirectChildrenOnly);
    if (!scrolls && layout && (least.width() > room.width() || least.height() > room.height())) {
        // The layout moves, with the controls it holds, into the scroll
        // area's page; the window keeps only the area.
        const QSize wanted = window->size().expandedTo(least);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("ScreenFitPage"));
        // setLayout takes the layout away from the window and moves its widgets to the page. This
        // must come before the new outer layout is created, because a widget accepts a layout only
        // while it has none.
        page->setLayout(layout);
        auto* area = new QScrollArea(window);
        area->setObjectName(QStringLiteral("ScreenFitArea"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        // The keys go through the window's controls as before: the area
        // itself takes no focus, and follows the focused control.
        area->setFocusPolicy(Qt::NoFocus);
        area->setWidget(page);
        auto* outer = new QVBoxLayout(window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(area);
        // The old limits were meant for the unscrolled contents; a minimum larger than the room
        // would block the resize below.
        window->setMinimumSize(0, 0);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->resize(wanted.boundedTo(room.size()));
        scrolls = true;
    } else if (window->width() > room.width() || window->height() > room.height()) {
        // The minimum size has the last word, so a window whose own minimum exceeds the room stays
        // larger than it.
        window->resize(window->size().boundedTo(room.size()).expandedTo(window->minimumSize()));
    }
    // Onto the room, top-left first where it cannot all be shown. The room
    // is for the window's inside; a move places its frame.
    const QPoint inside = window->geometry().topLeft();
    QPoint at = inside;
    // The inner min pulls the window back from the far edge, and the outer max lets the near edge
    // win when it is too large. In a room from 0 to 1919, a window 800 wide at x = 1500 moves to
    // 1920 - 800 = 1120. The + 1 is there because QRect::right() is the last pixel inside.
    at.setX(std::max(room.left(), std::min(at.x(), room.right() + 1 - window->width())));
    at.setY(std::max(room.top(), std::min(at.y(), room.bottom() + 1 - window->height())));
    if (at != inside)
        window->move(window->pos() + (at - inside));
    return scrolls;
}

bool FitWindowToScreen(QWidget* window)
{
    if (!window || !window->isWindow())
        return false;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    // Before the window is first shown the window system has not told its
    // frame: a title bar and borders of the usual size are allowed for.
    constexpr int frameAllowance = 40;
    // Equal sizes are taken to mean that the frame is not known yet. The allowance is then 10
    // pixels left, right and below, and 30 on top for the title bar.
    const QRect frame = FrameGeometry(window), inner = window->geometry();
    const QMargins margins = frame.size() != inner.size()
        ? QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                   frame.bottom() - inner.bottom())
        : QMargins(frameAllowance / 4, frameAllowance * 3 / 4, frameAllowance / 4, frameAllowance / 4);
    return FitWindowToRoom(window, screen->availableGeometry().marginsRemoved(margins));
}

} // namespace qlx
