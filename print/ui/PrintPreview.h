#pragma once
// The preview window: the printout's pages on the printer's page, with
// zoom, a page strip and thumbnails of all pages; its "Imprimir" asks the
// opener to print what it shows.

#include "print/Printout.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QTabBar;

namespace qlx {

class TGrid;

class TPrintPrevDi : public QDialog {
    Q_OBJECT
public:
    TPrintPrevDi(QWidget* parent, QPrinter& printer, IPrintHost* host, bool printerInstalled);
    ~TPrintPrevDi() override;

    TPrintOptions* PrOptions = nullptr;
    TGrid* TheGrid = nullptr;

    // Makes the pages (once); an error is shown and the window closes.
    void FillPreview();
    void ZoomComboBoxChange(int index);
    void PageNavigatorChange(int index);
    void PrintPreviewChange();
    int PageCount() const;

    QComboBox* ZoomComboBox;
    QPushButton* PrintBut;
    QPrintPreviewWidget* PrintPreview;
    QPrintPreviewWidget* ThumbnailPreview;
    QTabBar* PageNavigator;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Paint(QPrinter* printer);
    void FitToHeight();
    QPrinter& m_printer;
    // The thumbnails' own pages: a preview's pages belong to its printer.
    std::unique_ptr<QPrinter> m_thumbPrinter;
    IPrintHost* m_host;
    bool m_printerInstalled;
    bool m_firstActivation = true;
    QString m_error;
};

} // namespace qlx
