#include "grid/ui/GridControl.h"

#include "grid/Grid.h"
#include "platform/PainterCanvas.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QFocusEvent>
#include <QLayout>
#include <QScrollArea>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace qlx {

namespace {

qint64 Area(const QRect& r)
{
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

} // namespace

TGridControl::TGridControl(TGrid* grid, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Grid"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetGrid(grid);
}

TGridControl::~TGridControl()
{
    if (m_grid && m_grid->View() == this)
        m_grid->SetView(nullptr);
}

void TGridControl::SetGrid(TGrid* grid)
{
    if (m_grid && m_grid->View() == this)
        m_grid->SetView(nullptr);
    m_grid = grid;
    if (!m_grid)
        return;
    m_grid->SetView(this);
    if (m_grid->Layout().CellSize < TGrid::MinCellSize)
        m_grid->SetCellSizeForScreen(m_grid->Layout().CellSize);
    else
        ZoomChanged();
}

void TGridControl::ZoomChanged()
{
    if (!m_grid)
        return;
    setFixedSize(m_grid->GridPixelWidth(), m_grid->GridPixelHeight());
    // Arrow clicks on the scroll bars move by one cell.
    if (QAbstractScrollArea* area = ScrollArea(); area && m_grid->Layout().CellSize > 0) {
        area->horizontalScrollBar()->setSingleStep(m_grid->Layout().CellSize);
        area->verticalScrollBar()->setSingleStep(m_grid->Layout().CellSize);
    }
    RedrawAll();
    emit zoomChanged();
}

QRect TGridControl::VisiblePart() const
{
    const QRect all = rect();
    QAbstractScrollArea* area = ScrollArea();
    if (!area)
        return all;
    // Only what the scrolling window shows is kept: a large grid at a large
    // zoom would otherwise need hundreds of megabytes.
    QWidget* viewport = area->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()) & all;
}

void TGridControl::EnsureBuffer()
{
    const QRect want = VisiblePart();
    if (want == m_bufRect && (want.isEmpty() || !m_buffer.isNull()))
        return;
    const QImage old = std::move(m_buffer);
    const QRect oldRect = m_bufRect;
    m_bufRect = want;
    m_buffer = want.isEmpty() ? QImage() : QImage(want.size(), QImage::Format_RGB32);
    if (m_buffer.isNull())
        return;
    // What was painted before and is still shown moves with the scroll; only
    // the newly shown strips are drawn.
    const QRect keep = old.isNull() ? QRect() : (oldRect & want);
    if (!keep.isEmpty()) {
        QPainter p(&m_buffer);
        p.drawImage(keep.topLeft() - want.topLeft(), old, keep.translated(-oldRect.topLeft()));
    }
    for (const QRect& r : QRegion(want) - QRegion(keep))
        PaintBuffer(r);
}

void TGridControl::PrepareCanvas(PainterCanvas& canvas, const QPoint& origin) const
{
    canvas.SetFont(m_grid->Look().Font);
    canvas.SetFontHeight(m_grid->LetterFontHeight(m_grid->Layout().CellSize));
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
    canvas.SetWindowOrg(origin.x(), origin.y());
    // Hatched blocks keep their pattern where the control has it: the part
    // of the buffer kept on a scroll then meets the newly painted strips.
    canvas.Painter()->setBrushOrigin(-origin);
    m_grid->SetDrawOrigin(canvas);
}

void TGridControl::PaintImage(QImage& image, const QRect& part, const QPoint& origin)
{
    PainterCanvas canvas(&image);
    PaintOn(canvas, part, origin);
}

void TGridControl::PaintOn(PainterCanvas& canvas, const QRect& part, const QPoint& origin)
{
    // The clip is kept in device pixels: set before the origin moves.
    canvas.SetClipRect(TRect::FromQRect(part));
    canvas.SetBrushColor(clSysWindow);
    canvas.FillRect(TRect::FromQRect(part));
    PrepareCanvas(canvas, origin);
    m_grid->Paint(canvas, hasFocus());
}

void TGridControl::PaintBuffer(const QRect& pixels)
{
    const QRect r = (pixels & m_bufRect).translated(-m_bufRect.topLeft());
    if (r.isEmpty() || m_buffer.isNull())
        return;
    // The buffer starts at the first pixel shown, not at the control's edge.
    // A large part (a scroll's new strip, the whole picture) is painted in
    // place.
    if (qint64(r.width()) * r.height() * 4 > qint64(m_buffer.width()) * m_buffer.height()) {
        PaintImage(m_buffer, r, m_bufRect.topLeft());
        return;
    }
    // A few squares are painted into a picture of their own size and copied
    // in: the raster engine prepares a clip for every line of its target
    // before it draws text through it, and the letters and numbers that
    // cross the part's edge would have it do that for the whole buffer.
    if (m_part.width() < r.width() || m_part.height() < r.height()) {
        m_partPainter.reset();
        m_part
            = QImage(std::max(m_part.width(), r.width()), std::max(m_part.height(), r.height()), QImage::Format_RGB32);
    }
    // Its top left corner holds the part. The picture is kept, and so is a
    // painter on it: each repaint starts from the painter's first state
    // rather than setting the raster engine up anew.
    if (!m_partPainter)
        m_partPainter = std::make_unique<QPainter>(&m_part);
    {
        PainterCanvas canvas(m_partPainter.get());
        PaintOn(canvas, QRect(QPoint(0, 0), r.size()), m_bufRect.topLeft() + r.topLeft());
    }
    const size_t rowBytes = size_t(r.width()) * 4;
    const qsizetype stride = m_buffer.bytesPerLine();
    uchar* to = m_buffer.bits() + r.y() * stride + size_t(r.x()) * 4;
    for (int y = 0; y < r.height(); ++y, to += stride)
        std::memcpy(to, m_part.constScanLine(y), rowBytes);
}

void TGridControl::RepaintRegion(const QRect& pixels)
{
    if (!m_grid || pixels.isEmpty())
        return;
    if (m_editDepth > 0) {
        m_pending.push_back(pixels);
        return;
    }
    EnsureBuffer();
    update(PaintParts({pixels}));
}

QRect TGridControl::PaintParts(const std::vector<QRect>& parts)
{
    const bool inside = m_grid->TextInsideCells();
    QRect shown;
    for (const QRect& r : parts) {
        PaintBuffer(r);
        shown |= r;
    }
    // A letter that came out wider or taller than its cell reached past a
    // part painted for the cell alone: the lines and neighbours around are
    // painted as well.
    if (inside && !m_grid->TextInsideCells()) {
        const int m = Margin();
        for (const QRect& r : parts) {
            const QRect around = r.adjusted(-m, -m, m, m) & rect();
            PaintBuffer(around);
            shown |= around;
        }
    }
    return shown;
}

void TGridControl::BeginRedraws()
{
    ++m_editDepth;
}

void TGridControl::EndRedraws()
{
    if (m_editDepth == 0 || --m_editDepth > 0)
        return;
    std::vector<QRect> pending = std::move(m_pending);
    m_pending.clear();
    if (!m_grid || pending.empty())
        return;
    // A square asked for twice (its letter, then the cursor leaving it) is
    // painted once; so is one that lies inside another repainted part.
    // Parts that overlap or touch so that their bounding box adds no more
    // than what they share (a square and the next one the cursor moved to)
    // are painted as that box: the squares, the lines and the cursor
    // between them once, instead of once per part.
    std::vector<QRect> paint;
    for (QRect r : pending) {
        for (bool merged = true; merged;) {
            merged = false;
            for (auto it = paint.begin(); it != paint.end(); ++it) {
                const QRect box = *it | r;
                if (Area(box) <= Area(*it) + Area(r)) {
                    r = box;
                    paint.erase(it);
                    merged = true;
                    break;
                }
            }
        }
        paint.push_back(r);
    }
    EnsureBuffer();
    // One look over the grid for what every square's drawing asks.
    const int cs = std::max(1, m_grid->Layout().CellSize);
    int squares = 0;
    for (const QRect& r : paint)
        squares += (r.width() / cs + 2) * (r.height() / cs + 2);
    const TGrid::TBarOffsetPass pass(*m_grid, squares);
    // The screen takes the buffer once for all of them: the buffer holds
    // the whole picture, so what lies between the parts may go too.
    update(PaintParts(paint));
}

void TGridControl::RedrawAll()
{
    if (!m_grid)
        return;
    // Everything is painted now: what an edit asked for so far is in it.
    m_pending.clear();
    // A grid without a cell size yet (a hidden copy being read) has nothing
    // to paint; EnsureBuffer paints everything shown into a fresh buffer.
    m_buffer = QImage();
    m_bufRect = QRect();
    if (m_grid->Layout().CellSize > 0)
        EnsureBuffer();
    update();
}

QRect TGridControl::CellsToPixels(const QRect& cells) const
{
    const int cs = m_grid->Layout().CellSize, off = m_grid->DrawOriginOffset();
    const int margin = Margin();
    const QRect r(off + (cells.left() - 1) * cs - margin, off + (cells.top() - 1) * cs - margin,
                  cells.width() * cs + 2 * margin, cells.height() * cs + 2 * margin);
    return r & rect();
}

int TGridControl::Margin() const
{
    return m_grid->Layout().BarWidth + m_grid->Layout().LineWidth + m_grid->Layout().BorderWidth;
}

QRect TGridControl::InsidePixels(const QPoint& cell) const
{
    const int cs = m_grid->Layout().CellSize;
    // The cursor keeps an eighth of the cell from its edges, less half its
    // pen and a pixel of smoothing; clue squares' texts and arrows take
    // their own room.
    if (!m_grid->TextInsideCells() || m_grid->ClueSqCount() > 0 || cs / 8 < 2 + cs / 80)
        return CellsToPixels(QRect(cell, cell));
    const int off = m_grid->DrawOriginOffset();
    return QRect(off + (cell.x() - 1) * cs, off + (cell.y() - 1) * cs, cs, cs) & rect();
}

void TGridControl::RedrawCells(const QRect& cells)
{
    if (!m_grid)
        return;
    RepaintRegion(CellsToPixels(cells));
}

void TGridControl::RedrawInside(const QPoint& cell)
{
    if (!m_grid)
        return;
    RepaintRegion(InsidePixels(cell));
}

void TGridControl::EraseCursor()
{
    if (!m_grid)
        return;
    if (m_editDepth > 0) {
        // Painted when the edit ends, with the cursor wherever it is then.
        RepaintCursorSquare();
        return;
    }
    EnsureBuffer();
    if (m_buffer.isNull())
        return;
    {
        PainterCanvas canvas(&m_buffer);
        PrepareCanvas(canvas, m_bufRect.topLeft());
        m_grid->DrawCur(canvas, false, false);
    }
    const QPoint c = m_grid->CursorPos();
    update(CellsToPixels(QRect(c - QPoint(1, 1), c + QPoint(1, 1))));
}

void TGridControl::DrawCursor()
{
    if (!m_grid || m_grid->Fill().FillerState != TFillState::NoFill)
        return;
    if (m_grid->CurSq()->Selected() && !hasFocus())
        return;
    // The cell is painted again with its cursor rather than the frame drawn
    // over what is there: a cursor drawn twice (after a redraw of its square
    // that already drew it) would otherwise darken its smoothed edges.
    RepaintCursorSquare();
}

void TGridControl::RepaintCursorSquare()
{
    RepaintRegion(InsidePixels(m_grid->CursorPos()));
}

QAbstractScrollArea* TGridControl::ScrollArea() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area;
    }
    return nullptr;
}

bool TGridControl::ScrollState(const QRect& cellInGrid, TScrollState& state)
{
    // The window that holds the control scrolls it; without one (a grid
    // shown in a dialog) nothing scrolls.
    QAbstractScrollArea* area = ScrollArea();
    if (!m_grid || !area)
        return false;
    QWidget* viewport = area->viewport();
    const int off = m_grid->DrawOriginOffset();
    const QPoint topLeft = mapTo(viewport, cellInGrid.topLeft() + QPoint(off, off));
    state.CellRect = QRect(topLeft, cellInGrid.size());
    // The margin is where the control stands on the scrolled page.
    QWidget* page = nullptr;
    if (auto* scroll = qobject_cast<QScrollArea*>(area))
        page = scroll->widget();
    state.Margin = page && page->isAncestorOf(this) ? mapTo(page, QPoint(0, 0)).y() : 0;
    // The grid scrolls in whole cells from the margin and the first line on:
    // the client size is what is left for cells, so that the row the grid
    // scrolls to as the last one fits entirely in the window.
    state.ClientWidth = viewport->width() - state.Margin - off;
    state.ClientHeight = viewport->height() - state.Margin - off;
    state.HorzPos = area->horizontalScrollBar()->value();
    state.VertPos = area->verticalScrollBar()->value();
    return true;
}

void TGridControl::SetScrollPos(Qt::Orientation orientation, int pos)
{
    QAbstractScrollArea* area = ScrollArea();
    if (!area)
        return;
    // The page may have grown with the last zoom change: its new size must
    // be known to the scroll bar before the position is set.
    if (auto* scroll = qobject_cast<QScrollArea*>(area); scroll && scroll->widget() && scroll->widget()->layout())
        scroll->widget()->layout()->activate();
    QScrollBar* bar = orientation == Qt::Horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    bar->setValue(pos);
}

void TGridControl::MoveMouseTo(const QPoint& gridPoint)
{
    if (!m_grid)
        return;
    const int off = m_grid->DrawOriginOffset();
    QCursor::setPos(mapToGlobal(gridPoint + QPoint(off, off)));
}

void TGridControl::ApplyZoom()
{
    if (m_grid)
        m_grid->SetCellSizeForScreen(m_grid->Layout().CellSize);
}

TColor TGridControl::WindowTextColor() const
{
    return FromQColor(palette().color(QPalette::WindowText));
}

void TGridControl::paintEvent(QPaintEvent* event)
{
    if (m_grid && m_grid->Layout().CellSize > 0)
        EnsureBuffer();
    QPainter p(this);
    bool drawn = false;
    for (const QRect& r : event->region()) {
        const QRect shown = r & m_bufRect;
        if (!shown.isEmpty() && !m_buffer.isNull()) {
            p.drawImage(shown.topLeft(), m_buffer, shown.translated(-m_bufRect.topLeft()));
            drawn = true;
        }
        for (const QRect& rest : QRegion(r) - QRegion(shown))
            p.fillRect(rest, palette().color(QPalette::Base));
    }
    if (drawn && m_paints++ == 0)
        emit firstPainted();
}

void TGridControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_grid && m_grid->CurSq()->Selected())
        DrawCursor();
}

void TGridControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The grid's window colours are read from the palette as it paints; the
    // buffer keeps what it painted, so a system theme or palette change
    // repaints it rather than waiting for the next scroll or zoom.
    if (event->type() == QEvent::PaletteChange && !m_buffer.isNull())
        RedrawAll();
}

void TGridControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_grid && m_grid->CurSq()->Selected()) {
        // A selected cursor square shows the cursor only while focused.
        RedrawCells(QRect(m_grid->CursorPos(), m_grid->CursorPos()));
    }
}

// ---------------------------------------------------------------- editing

TKeyCode TGridControl::KeyCodeOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: break;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return TKeyCode(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return TKeyCode(VK_F1 + (qtKey - Qt::Key_F1));
    return 0;
}

TShiftState TGridControl::ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    s.Set(TShiftItem::ssShift, modifiers.testFlag(Qt::ShiftModifier));
    s.Set(TShiftItem::ssCtrl, modifiers.testFlag(Qt::ControlModifier));
    s.Set(TShiftItem::ssAlt, modifiers.testFlag(Qt::AltModifier));
    s.Set(TShiftItem::ssLeft, buttons.testFlag(Qt::LeftButton));
    s.Set(TShiftItem::ssRight, buttons.testFlag(Qt::RightButton));
    s.Set(TShiftItem::ssMiddle, buttons.testFlag(Qt::MiddleButton));
    return s;
}

namespace {

TMouseButton ButtonOf(Qt::MouseButton b)
{
    if (b == Qt::RightButton)
        return TMouseButton::mbRight;
    if (b == Qt::MiddleButton)
        return TMouseButton::mbMiddle;
    return TMouseButton::mbLeft;
}

} // namespace

void TGridControl::keyPressEvent(QKeyEvent* event)
{
    if (!m_grid) {
        QWidget::keyPressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    TKeyCode key = KeyCodeOf(event->key());
    bool consumed = false;
    if (key != 0) {
        m_grid->KeyDown(key, ShiftStateOf(mods));
        consumed = key == 0;
    }
    // The typed characters follow as on the keyboard's character messages;
    // Alt combinations are commands, not characters, and Ctrl gives only
    // control characters (Ctrl with a digit, "+" or "=" types nothing).
    // Ctrl with Alt is AltGr on many keyboards: its characters are typed.
    const QString text = event->text();
    const bool ctrlOnly = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
    if (!mods.testFlag(Qt::AltModifier) || mods.testFlag(Qt::ControlModifier)) {
        for (QChar c : text) {
            if (c.unicode() == 0x7F || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
                continue;
            if (ctrlOnly && c.unicode() >= 32)
                continue;
            QChar ch = c;
            m_grid->GridKeyPress(ch);
            consumed = true;
        }
    } else if (m_grid->Input().AltKeyUsed) {
        m_grid->Input().AltKeyUsed = false; // the character Alt+arrow would deliver
    }
    if (consumed)
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void TGridControl::keyReleaseEvent(QKeyEvent* event)
{
    TKeyCode key = KeyCodeOf(event->key());
    if (m_grid && key != 0)
        m_grid->KeyUp(key, ShiftStateOf(event->modifiers()));
    QWidget::keyReleaseEvent(event);
}

void TGridControl::mousePressEvent(QMouseEvent* event)
{
    if (!m_grid)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    // Pictures placed on cells lie over the squares and take the press.
    if (TPasteImage* img = m_grid->PictureAt(p.x(), p.y())) {
        m_grid->ImageMouseDown(img, ButtonOf(event->button()));
        return;
    }
    m_grid->MouseDown(ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TGridControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_grid)
        return;
    const QPoint p = event->position().toPoint();
    m_grid->MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TGridControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_grid)
        return;
    const QPoint p = event->position().toPoint();
    m_grid->MouseUp(ButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), p.x(), p.y());
}

void TGridControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_grid)
        return;
    if (TPasteImage* img = m_grid->PictureAt(event->position().toPoint().x(), event->position().toPoint().y())) {
        if (event->button() == Qt::LeftButton)
            m_grid->EditImageProperties(img);
        return;
    }
    // As on the system's double-click message: the double-click handler
    // first, then a press that carries the double-click mark.
    if (event->button() == Qt::LeftButton)
        m_grid->GridDblClick();
    TShiftState s = ShiftStateOf(event->modifiers(), event->buttons());
    s.Include(TShiftItem::ssDouble);
    const QPoint p = event->position().toPoint();
    m_grid->MouseDown(ButtonOf(event->button()), s, p.x(), p.y());
}

bool TGridControl::focusNextPrevChild(bool)
{
    return false; // Tab reaches keyPressEvent
}

void TGridControl::ScrollPage(bool down)
{
    if (QAbstractScrollArea* area = ScrollArea()) {
        QScrollBar* bar = area->verticalScrollBar();
        bar->setValue(bar->value() + (down ? bar->pageStep() : -bar->pageStep()));
    }
}

} // namespace qlx
