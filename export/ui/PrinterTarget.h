#pragma once
// The printer as a page target of the printout: QPrinter's printable area,
// its copies and collation, its own cancel.

#include "export/Printout.h"

#include <memory>

class QPrinter;

namespace qlx {

class PainterCanvas;

class TPrinterTarget : public TPageTarget {
public:
    // Without any installed printer the page is A4 whatever the locale says.
    explicit TPrinterTarget(QPrinter& printer);
    ~TPrinterTarget() override;

    QSize PageSize() const override;
    bool IsPrinter() const override { return true; }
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
    QPrinter& m_printer;
    std::unique_ptr<PainterCanvas> m_canvas;
};

} // namespace qlx
