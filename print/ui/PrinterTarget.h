#pragma once
// The printer as a page target of the printout: QPrinter's printable area,
// its copies and collation, its own cancel.

#include "print/Printout.h"

#include <memory>

class QPrinter;

namespace qlx {

class PainterCanvas;

class TPrinterTarget : public TPageTarget {
public:
    // Without any installed printer the page is A4 whatever the locale says.
    explicit TPrinterTarget(QPrinter& printer);
    // A preview: one pass, no progress window, and the printable area
    // marked on each page (the preview only).
    TPrinterTarget(QPrinter& printer, bool preview);
    ~TPrinterTarget() override;

    QSize PageSize() const override;
    bool IsPrinter() const override { return !m_preview; }
    QString PrinterName() const override;
    bool MakesCopies() const override;
    void SetCopies(int copies, bool collate) override;
    void BeginDoc(const QString& title) override;
    void NewPage() override;
    TCanvas& Canvas() override;
    void EndDoc() override;
    void Abort() override;
    bool Aborted() const override;

private:
    void MarkPrintableArea();
    QPrinter& m_printer;
    bool m_preview = false;
    std::unique_ptr<PainterCanvas> m_canvas;
};

// Writes the printout as the pages of a preview's printer: the grid draws
// with lines unless it has thick borders; its cell size is set back for the
// screen afterwards.
void WritePreview(TPrintout& printout, TGrid& grid, QPrinter& printer);

} // namespace qlx
