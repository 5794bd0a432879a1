#pragma once
// TGridControl: the widget that shows a grid. It owns no puzzle state: it
// holds a back-buffer image of the part that its scrolling window shows,
// which the model's immediate redraws paint into (through the model's own
// drawing code on a TCanvas), and paintEvent copies the dirty region of that
// image to the screen. It sizes itself to the
// grid's picture whenever the grid's screen zoom changes.

#include "base/KeyCodes.h"
#include "grid/GridPorts.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractScrollArea;
class QPainter;

namespace qlx {

class TGrid;
class PainterCanvas;

class TGridControl : public QWidget, public IGridView {
    Q_OBJECT

public:
    // Installs itself as the grid's view; the grid must outlive the widget
    // or be detached with SetGrid(nullptr).
    explicit TGridControl(TGrid* grid, QWidget* parent = nullptr);
    ~TGridControl() override;

    TGrid* Grid() const { return m_grid; }
    void SetGrid(TGrid* grid);
    // The back buffer as last painted (for pictures of the screen), and the
    // part of the control it holds (the whole control outside a scrolling
    // window).
    const QImage& BackBuffer() const { return m_buffer; }
    QRect BufferRect() const { return m_bufRect; }
    // How often the grid's picture went to the screen.
    int PaintCount() const { return m_paints; }

    // ---- IGridView
    void RedrawCells(const QRect& cells) override;
    void RedrawInside(const QPoint& cell) override;
    void RedrawAll() override;
    void EraseCursor() override;
    void DrawCursor() override;
    void BeginRedraws() override;
    void EndRedraws() override;
    bool ScrollState(const QRect& cellInGrid, TScrollState& state) override;
    void SetScrollPos(Qt::Orientation orientation, int pos) override;
    void MoveMouseTo(const QPoint& gridPoint) override;
    void ApplyZoom() override;
    TColor WindowTextColor() const override;
    void ZoomChanged() override;
    void ScrollPage(bool down) override;

    // The neutral key code and modifier state of a toolkit key event (0 for
    // keys the grid has no rule for), and the state of a mouse event.
    static TKeyCode KeyCodeOf(int qtKey);
    static TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);

signals:
    // The grid's cell size or screen layout changed (after the control took
    // its new size).
    void zoomChanged();
    // The grid's picture went to the screen for the first time.
    void firstPainted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // A new palette repaints the buffer, which holds the old one's colours.
    void changeEvent(QEvent* event) override;
    // Editing: keys, characters and the mouse go to the grid's rules.
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Tab and Shift+Tab switch the word direction instead of the focus.
    bool focusNextPrevChild(bool next) override;

private:
    // Device pixels of an inclusive cell range, with the lines and bars
    // around it, clipped to the buffer.
    QRect CellsToPixels(const QRect& cells) const;
    // How far a square's lines, bars and border reach out of its cell.
    int Margin() const;
    // Device pixels of one cell alone, clipped to the control: what its
    // letter and the cursor on it paint, while every square's text stays
    // inside its cell; the cell with its lines and bars otherwise.
    QRect InsidePixels(const QPoint& cell) const;
    // A canvas with the grid's letter font whose device starts at this
    // control pixel.
    void PrepareCanvas(PainterCanvas& canvas, const QPoint& origin) const;
    // Paints the grid into a part of an image whose top left shows this
    // control pixel.
    void PaintImage(QImage& image, const QRect& part, const QPoint& origin);
    // The same on a canvas whose device holds that part.
    void PaintOn(PainterCanvas& canvas, const QRect& part, const QPoint& origin);
    void RepaintRegion(const QRect& pixels);
    // Paints these parts of the buffer; returns the control pixels painted.
    QRect PaintParts(const std::vector<QRect>& parts);
    // The cursor square's pixels: repainted now, or at the end of the edit
    // that the model is making.
    void RepaintCursorSquare();
    // Paints the grid into the buffer where it holds these control pixels.
    void PaintBuffer(const QRect& pixels);
    // The control's pixels that its scrolling window shows.
    QRect VisiblePart() const;
    // The scrolling window that holds the control, if any.
    QAbstractScrollArea* ScrollArea() const;
    void EnsureBuffer();

    TGrid* m_grid = nullptr;
    QImage m_buffer;
    QRect m_bufRect; // in control pixels
    QImage m_part; // room for painting a few squares apart from the buffer
    std::unique_ptr<QPainter> m_partPainter; // painting on m_part
    // Control pixels to repaint when the model's edit ends.
    int m_editDepth = 0;
    std::vector<QRect> m_pending;
    int m_paints = 0;
};

} // namespace qlx
