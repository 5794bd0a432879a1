#include "grid/ui/GridControl.h"

#include "grid/Grid.h"
#include "platform/PainterCanvas.h"

#include <QCursor>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>

namespace qlx {

TGridControl::TGridControl(TGrid* grid, QWidget* parent) : QWidget(parent)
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
    if (m_grid->CellSize < TGrid::MinCellSize)
        m_grid->SetCellSizeForScreen(m_grid->CellSize);
    else
        ZoomChanged();
}

void TGridControl::ZoomChanged()
{
    if (!m_grid)
        return;
    setFixedSize(m_grid->GridPixelWidth(), m_grid->GridPixelHeight());
    RedrawAll();
}

void TGridControl::EnsureBuffer()
{
    const QSize size(m_grid->GridPixelWidth(), m_grid->GridPixelHeight());
    if (m_buffer.size() != size)
        m_buffer = QImage(size, QImage::Format_RGB32);
}

void TGridControl::PrepareCanvas(TCanvas& canvas) const
{
    canvas.SetFont(m_grid->Font);
    canvas.SetFontHeight(m_grid->LetterFontHeight(m_grid->CellSize));
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
    m_grid->SetDrawOrigin(canvas);
}

void TGridControl::RepaintRegion(const QRect& pixels)
{
    if (!m_grid || pixels.isEmpty())
        return;
    EnsureBuffer();
    {
        PainterCanvas canvas(&m_buffer);
        // The clip is kept in device pixels: set before the origin moves.
        canvas.SetClipRect(TRect::FromQRect(pixels));
        canvas.SetBrushColor(clSysWindow);
        canvas.FillRect(TRect::FromQRect(pixels));
        PrepareCanvas(canvas);
        m_grid->Paint(canvas, hasFocus());
    }
    update(pixels);
}

void TGridControl::RedrawAll()
{
    if (!m_grid)
        return;
    EnsureBuffer();
    RepaintRegion(m_buffer.rect());
}

QRect TGridControl::CellsToPixels(const QRect& cells) const
{
    const int cs = m_grid->CellSize, off = m_grid->DrawOriginOffset();
    const int margin = m_grid->BarWidth + m_grid->LineWidth + m_grid->BorderWidth;
    const QRect r(off + (cells.left() - 1) * cs - margin, off + (cells.top() - 1) * cs - margin,
                  cells.width() * cs + 2 * margin, cells.height() * cs + 2 * margin);
    return r & m_buffer.rect();
}

void TGridControl::RedrawCells(const QRect& cells)
{
    if (!m_grid)
        return;
    EnsureBuffer();
    RepaintRegion(CellsToPixels(cells));
}

void TGridControl::EraseCursor()
{
    if (!m_grid)
        return;
    EnsureBuffer();
    {
        PainterCanvas canvas(&m_buffer);
        PrepareCanvas(canvas);
        m_grid->DrawCur(canvas, false, false);
    }
    const QPoint c = m_grid->CursorPos();
    update(CellsToPixels(QRect(c - QPoint(1, 1), c + QPoint(1, 1))));
}

void TGridControl::DrawCursor()
{
    if (!m_grid || m_grid->FillerState != TFillState::NoFill)
        return;
    if (m_grid->CurSq()->Selected() && !hasFocus())
        return;
    EnsureBuffer();
    {
        PainterCanvas canvas(&m_buffer);
        PrepareCanvas(canvas);
        m_grid->DrawCur(canvas, true, true);
    }
    const QPoint c = m_grid->CursorPos();
    update(CellsToPixels(QRect(c, c)));
}

bool TGridControl::ScrollState(const QRect&, TScrollState&)
{
    // Scrolling belongs to the puzzle window that holds the control.
    return false;
}

void TGridControl::SetScrollPos(Qt::Orientation, int) {}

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
        m_grid->SetCellSizeForScreen(m_grid->CellSize);
}

TColor TGridControl::WindowTextColor() const
{
    return FromQColor(palette().color(QPalette::WindowText));
}

void TGridControl::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    if (m_buffer.isNull()) {
        p.fillRect(event->rect(), palette().color(QPalette::Base));
        return;
    }
    for (const QRect& r : event->region())
        p.drawImage(r.topLeft(), m_buffer, r);
}

void TGridControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_grid && m_grid->CurSq()->Selected())
        DrawCursor();
}

void TGridControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_grid && m_grid->CurSq()->Selected()) {
        // A selected cursor square shows the cursor only while focused.
        RedrawCells(QRect(m_grid->CursorPos(), m_grid->CursorPos()));
    }
}

} // namespace qlx
