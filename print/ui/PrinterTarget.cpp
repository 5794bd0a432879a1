/*
 * Carries a printout onto a QPrinter, either as a real job or as the pages of a preview. BeginDoc
 * creates the canvas that the drawing goes through, NewPage moves that same painter on, and EndDoc
 * or Abort destroys it, so Canvas may be used only in between. The preview flag suppresses copies
 * and adds the dotted margin lines to each page. WritePreview runs a whole printout through such a
 * preview target and puts the grid's line setting back.
 */
#include "print/ui/PrinterTarget.h"

#include "platform/PainterCanvas.h"

#include "grid/Grid.h"

#include <QPageLayout>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <stdexcept>

namespace qlx {

TPrinterTarget::TPrinterTarget(QPrinter& printer)
    : m_printer(printer)
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        m_printer.setPageSize(QPageSize(QPageSize::A4));
}

TPrinterTarget::TPrinterTarget(QPrinter& printer, bool preview)
    : TPrinterTarget(printer)
{
    m_preview = preview;
}

// Defined here because the header only forward-declares PainterCanvas, and the unique_ptr needs
// the complete type to delete it.
TPrinterTarget::~TPrinterTarget() = default;

void TPrinterTarget::MarkPrintableArea()
{
    if (!m_preview || !m_canvas)
        return;
    QPainter* p = m_canvas->Painter();
    const QPageLayout layout = m_printer.pageLayout();
    const QRect paint = layout.paintRectPixels(m_printer.resolution());
    const QRect full = layout.fullRectPixels(m_printer.resolution());
    p->save();
    // The lines below are in device pixels, so whatever transform the canvas has set must be off;
    // restore brings it back for the page's own drawing.
    p->resetTransform();
    QPen pen(QColor(0xC0, 0xC0, 0xC0));
    pen.setWidth(0);
    pen.setStyle(Qt::DotLine);
    p->setPen(pen);
    // Painting starts at the corner of the printable area.
    const int w = paint.width(), h = paint.height();
    // Paper edges seen from the printable corner: with a top margin of 100, a printable height of
    // 4800 and a paper height of 5000, the vertical lines run from -100 to 4900 and the lower
    // horizontal line lies at 4800.
    const int top = -paint.top(), bottom = full.height() - paint.top();
    const int left = -paint.left(), right = full.width() - paint.left();
    p->drawLine(0, top, 0, bottom);
    p->drawLine(w, top, w, bottom);
    p->drawLine(left, 0, right, 0);
    p->drawLine(left, h, right, h);
    p->restore();
}

QSize TPrinterTarget::PageSize() const
{
    // The size is in hundredths of a millimetre, rounded: a printable width of 190.5 mm gives
    // 19050.
    const QRectF area = m_printer.pageLayout().paintRect(QPageLayout::Millimeter);
    return QSize(int(std::lround(area.width() * 100)), int(std::lround(area.height() * 100)));
}

QString TPrinterTarget::PrinterName() const
{
    return m_printer.printerName();
}

bool TPrinterTarget::MakesCopies() const
{
    return m_preview || m_printer.supportsMultipleCopies();
}

void TPrinterTarget::SetCopies(int copies, bool collate)
{
    if (m_preview)
        return;
    m_printer.setCopyCount(copies);
    m_printer.setCollateCopies(collate);
}

void TPrinterTarget::BeginDoc(const QString& title)
{
    m_printer.setDocName(title);
    try {
        // If the canvas cannot be made, m_canvas stays empty and the user gets a message that
        // names the printer.
        m_canvas = std::make_unique<PainterCanvas>(&m_printer);
    } catch (const std::runtime_error&) {
        throw SimpleMessageException(QStringLiteral("No se puede imprimir en %1.").arg(m_printer.printerName()));
    }
    MarkPrintableArea();
}

void TPrinterTarget::NewPage()
{
    if (!m_printer.newPage())
        throw SimpleMessageException(
            QStringLiteral("La impresora %1 no acepta más páginas.").arg(m_printer.printerName()));
    MarkPrintableArea();
}

TCanvas& TPrinterTarget::Canvas()
{
    return *m_canvas;
}

void TPrinterTarget::EndDoc()
{
    m_canvas.reset(); // ends the painter: the job goes to the printer
}

void TPrinterTarget::Abort()
{
    // The printer is aborted while the painter still exists; destroying the canvas first would end
    // the job normally and send it.
    if (m_canvas)
        m_printer.abort();
    m_canvas.reset();
}

bool TPrinterTarget::Aborted() const
{
    return m_printer.printerState() == QPrinter::Aborted;
}

void WritePreview(TPrintout& printout, TGrid& grid, QPrinter& printer)
{
    const int oldCellSize = grid.Layout().CellSize;
    const bool oldLines = grid.Look().UseLines;
    if (!grid.Look().ThickBorder)
        grid.Look().UseLines = true;
    TPrinterTarget target(printer, true);
    // Called on both the normal and the failing way out, so an exception from Print does not leave
    // the grid with lines switched on.
    auto restore = [&] {
        if (grid.Look().UseLines != oldLines) {
            grid.Look().UseLines = oldLines;
            grid.SetCellSizeForScreen(oldCellSize);
        }
    };
    try {
        printout.Print(grid, target);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace qlx
