/*
 * Shows a printout on screen before it goes to a printer, with thumbnails at the left and page
 * tabs below the large view. The caller sets PrOptions and TheGrid after construction and before
 * showing; the first show event then queues FillPreview, which makes both preview widgets ask for
 * their pages through Paint. A failure there is kept in m_error, and FillPreview acts on it
 * afterwards. Accepting the dialog tells the caller to print.
 */
#include "print/ui/PrintPreview.h"

#include "print/ui/PrinterTarget.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace qlx {

TPrintPrevDi::TPrintPrevDi(QWidget* parent, QPrinter& printer, IPrintHost* host, bool printerInstalled)
    : QDialog(parent)
    , m_printer(printer)
    , m_host(host)
    , m_printerInstalled(printerInstalled)
{
    setObjectName(QStringLiteral("PrintPrevDi"));
    setWindowTitle(QStringLiteral("Vista Previa"));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Nine tenths of the free height at a width of 4 to 5: a height of 1080 gives 777 by 972,
        // cut to the screen's width if that is less.
        const int h = area.height() * 9 / 10;
        resize(std::min(area.width(), h * 4 / 5), h);
    }
    ZoomComboBox = new QComboBox(this);
    ZoomComboBox->setObjectName(QStringLiteral("ZoomComboBox"));
    ZoomComboBox->addItems({QStringLiteral("%50"), QStringLiteral("%100"), QStringLiteral("%150"),
                            QStringLiteral("%200"), QStringLiteral("%400"), QStringLiteral("Ancho de página"),
                            QStringLiteral("Altura de Página"), QStringLiteral("Página entera")});
    PrintBut = new QPushButton(QStringLiteral("Imprimir"), this);
    PrintBut->setObjectName(QStringLiteral("PrintBut"));
    PrintBut->setDefault(true);
    PrintBut->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setObjectName(QStringLiteral("CloseBut"));
    close->setAutoDefault(false);

    PrintPreview = new QPrintPreviewWidget(&m_printer, this);
    PrintPreview->setObjectName(QStringLiteral("PrintPreview"));
    // The thumbnails get a printer object of their own, as each widget lays out its pages on the
    // one it is given. The page layout is copied once, here, so both start from the same paper and
    // margins.
    m_thumbPrinter = std::make_unique<QPrinter>();
    m_thumbPrinter->setPageLayout(m_printer.pageLayout());
    ThumbnailPreview = new QPrintPreviewWidget(m_thumbPrinter.get(), this);
    ThumbnailPreview->setObjectName(QStringLiteral("ThumbnailPreview"));
    // All pages one below the other, each as wide as the pane.
    ThumbnailPreview->setViewMode(QPrintPreviewWidget::SinglePageView);
    ThumbnailPreview->fitToWidth();
    ThumbnailPreview->setMinimumWidth(110);
    PageNavigator = new QTabBar(this);
    PageNavigator->setObjectName(QStringLiteral("PageNavigator"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(new QLabel(QStringLiteral("Zoom:"), this));
    tools->addWidget(ZoomComboBox);
    tools->addStretch();
    tools->addWidget(PrintBut);
    tools->addWidget(close);
    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(PrintPreview, 1);
    rl->addWidget(PageNavigator);
    auto* split = new QSplitter(this);
    split->addWidget(ThumbnailPreview);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({width() / 4, width() * 3 / 4});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(split, 1);

    connect(PrintPreview, &QPrintPreviewWidget::paintRequested, this, &TPrintPrevDi::Paint);
    connect(ThumbnailPreview, &QPrintPreviewWidget::paintRequested, this, &TPrintPrevDi::Paint);
    connect(PrintPreview, &QPrintPreviewWidget::previewChanged, this, &TPrintPrevDi::PrintPreviewChange);
    connect(ZoomComboBox, &QComboBox::activated, this, &TPrintPrevDi::ZoomComboBoxChange);
    connect(PageNavigator, &QTabBar::currentChanged, this, &TPrintPrevDi::PageNavigatorChange);
    connect(PrintBut, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only for the user's choice, not for setCurrentIndex, so the matching fit is
    // called by hand.
    ZoomComboBox->setCurrentIndex(7);
    PrintPreview->fitInView();
}

TPrintPrevDi::~TPrintPrevDi() = default;

// Serves both widgets, each with its own printer. Exceptions end here, since they must not pass
// through Qt's signal code; once one is recorded, later requests draw nothing. An EAbort leaves a
// single blank, which marks a failure without a text to show.
void TPrintPrevDi::Paint(QPrinter* printer)
{
    if (!PrOptions || !TheGrid || !m_error.isEmpty())
        return;
    TPrintout printout(m_host);
    printout.Opts = PrOptions;
    try {
        WritePreview(printout, *TheGrid, *printer);
    } catch (const EAbort&) {
        m_error = QStringLiteral(" ");
    } catch (const std::exception& e) {
        m_error = ExceptionText(e);
    }
}

void TPrintPrevDi::FillPreview()
{
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    PrintBut->setEnabled(false);
    PrintPreview->updatePreview();
    // The thumbnails are skipped after a failure in the large view; their own run can fail too,
    // hence the second test.
    if (m_error.isEmpty())
        ThumbnailPreview->updatePreview();
    if (!m_error.isEmpty()) {
        // A half-made preview is no use: the error is shown, then the window closes.
        if (!m_error.trimmed().isEmpty())
            MsgBoxWnd(this, m_error, QStringLiteral("Vista Previa"), MB_OK | MB_ICONERROR);
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    PrintPreviewChange();
}

int TPrintPrevDi::PageCount() const
{
    return PrintPreview->pageCount();
}

void TPrintPrevDi::PrintPreviewChange()
{
    const int pages = PrintPreview->pageCount();
    // Muted because adding or selecting a tab can emit currentChanged, and PageNavigatorChange
    // would then move the view that is being followed.
    const QSignalBlocker block(PageNavigator);
    while (PageNavigator->count() < pages)
        PageNavigator->addTab(QString::number(PageNavigator->count() + 1));
    while (PageNavigator->count() > pages)
        PageNavigator->removeTab(PageNavigator->count() - 1);
    // Pages count from 1 and tabs from 0, so page 3 selects tab 2. Without pages the upper limit
    // would be -1, below the lower one, which std::clamp does not allow.
    if (pages > 0)
        PageNavigator->setCurrentIndex(std::clamp(PrintPreview->currentPage() - 1, 0, pages - 1));
    PageNavigator->setMinimumHeight(PageNavigator->sizeHint().height());
    PrintBut->setEnabled(m_printerInstalled && pages > 0 && m_error.isEmpty());
}

void TPrintPrevDi::ZoomComboBoxChange(int index)
{
    // Matches the first five entries of ZoomComboBox by position; entries 5 to 7 are the fits.
    static const double kZoom[] = {0.5, 1.0, 1.5, 2.0, 4.0};
    if (index >= 0 && index < 5) {
        PrintPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        PrintPreview->setZoomFactor(kZoom[index]);
    } else if (index == 5) {
        PrintPreview->fitToWidth();
    } else if (index == 6) {
        FitToHeight();
    } else if (index == 7) {
        PrintPreview->fitInView();
    }
}

// The preview widget fits a page to the width or as a whole; a page as high
// as the view is the width fit scaled by the view's and the page's shapes.
void TPrintPrevDi::FitToHeight()
{
    const auto* view = PrintPreview->findChild<QGraphicsView*>();
    const QSizeF paper = m_printer.pageLayout().fullRect(QPageLayout::Point).size();
    if (!view || view->viewport()->width() <= 0 || paper.isEmpty()) {
        PrintPreview->fitInView();
        return;
    }
    // zoomFactor has to be read after this fit. A view of 800 by 600 and paper of 200 by 300 give
    // 600 * 200 / (800 * 300) = 0.5, so a width fit of 1.2 becomes 0.6.
    PrintPreview->fitToWidth();
    const double byWidth = PrintPreview->zoomFactor();
    const QSize area = view->viewport()->size();
    const double factor = byWidth * area.height() * paper.width() / (double(area.width()) * paper.height());
    PrintPreview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    PrintPreview->setZoomFactor(factor);
}

void TPrintPrevDi::PageNavigatorChange(int index)
{
    if (index >= 0)
        PrintPreview->setCurrentPage(index + 1);
}

void TPrintPrevDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Queued, so the show event finishes first. FillPreview clears the flag, so showing the window
    // again does not repeat the work.
    if (m_firstActivation)
        QTimer::singleShot(0, this, &TPrintPrevDi::FillPreview);
}

} // namespace qlx
