/*
 * Runs one print job on a QPrinter that the caller owns and must keep alive. BeginDoc names the
 * job and creates the canvas, NewPage separates the pages, and EndDoc or Abort destroys the
 * canvas. Canvas dereferences it unchecked, so drawing is possible only between those calls. A
 * failed start or page is reported as a SimpleMessageException naming the printer.
 */
#include "export/ui/PrinterTarget.h"

#include "platform/PainterCanvas.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>
#include <stdexcept>

namespace qlx {

TPrinterTarget::TPrinterTarget(QPrinter& printer) : m_printer(printer)
{
    if (QPrinterInfo::availablePrinters().isEmpty())
        m_printer.setPageSize(QPageSize(QPageSize::A4));
}

TPrinterTarget::~TPrinterTarget() = default;

QSize TPrinterTarget::PageSize() const
{
    // The area inside the margins, returned in hundredths of a millimetre: a width of 190.5 mm
    // gives 19050.
    const QRectF area = m_printer.pageLayout().paintRect(QPageLayout::Millimeter);
    return QSize(int(std::lround(area.width() * 100)), int(std::lround(area.height() * 100)));
}

QString TPrinterTarget::PrinterName() const
{
    return m_printer.printerName();
}

bool TPrinterTarget::MakesCopies() const
{
    return m_printer.supportsMultipleCopies();
}

void TPrinterTarget::SetCopies(int copies, bool collate)
{
    m_printer.setCopyCount(copies);
    m_printer.setCollateCopies(collate);
}

void TPrinterTarget::BeginDoc(const QString& title)
{
    m_printer.setDocName(title);
    try {
        m_canvas = std::make_unique<PainterCanvas>(&m_printer);
    } catch (const std::runtime_error&) {
        throw SimpleMessageException(QStringLiteral("No se puede imprimir en %1.").arg(m_printer.printerName()));
    }
}

void TPrinterTarget::NewPage()
{
    if (!m_printer.newPage())
        throw SimpleMessageException(QStringLiteral("La impresora %1 no acepta más páginas.").arg(m_printer.printerName()));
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
    // Without a canvas no job is open, so there is nothing to cancel.
    if (m_canvas)
        m_printer.abort();
    m_canvas.reset();
}

bool TPrinterTarget::Aborted() const
{
    return m_printer.printerState() == QPrinter::Aborted;
}

} // namespace qlx
