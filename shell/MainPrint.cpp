// Printing from the main window and the puzzle windows: the one printer of
// the program, the print dialog, the header editor, the page set-up and the
// progress window, and the services the printout asks of the windows.

#include "shell/Main.h"
#include "base/ui/ModalDialogs.h"

#include "base/Exceptions.h"
#include "export/LibreOffice.h"
#include "export/ui/WordPrintDi.h"
#include "print/Printout.h"
#include "print/ui/HeaderDialog.h"
#include "print/ui/PrintDialogs.h"
#include "print/ui/PrinterTarget.h"
#include "grid/Grid.h"
#include "grid/SelectionAside.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "shell/CWWin.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>

namespace qlx {

namespace {

// What the printout asks of the main window: its settings, status line,
// progress window and the puzzle windows' captions.
class TShellPrintHost : public IPrintHost {
public:
    // Stores both pointers without owning them. The host is a member of TMainPrinting and is built
    // while that object is still under construction, so printing must not be used in here.
    TShellPrintHost(TMain* main, TMainPrinting* printing)
        : m_main(main)
        , m_printing(printing)
    {
    }
    void StatusMsg(const QString& text) override { m_main->statusBar()->showMessage(text); }
    // Printing runs inside the caller's event handler, so without this the progress window would
    // neither repaint nor take clicks until the job ended.
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    void EnableMainWindow(bool enable) override { m_main->setEnabled(enable); }
    void FocusMainWindow() override { m_main->activateWindow(); }
    void ShowProgress(const QString& name, const QString& printer) override;
    void CloseProgress() override;
    // Windows are matched by the address of their grid, so a copy of a grid gets the base class's
    // caption.
    QString WindowCaption(const TGrid& grid) const override
    {
        for (TCWWin* w : m_main->PuzzleWindows())
            if (w->TheGrid == &grid)
                return w->windowTitle();
        return IPrintHost::WindowCaption(grid);
    }
    // This and the getters below read S when asked, so changed settings reach the next printout
    // without the host being told.
    TPageSetup PageSetup() const override { return m_main->S.PageSetup; }
    TCluePrintoutRec CluePrintout() const override
    {
        return TCluePrintoutRec{m_main->S.ClueGutterRatio, m_main->S.ClueWidthRatio, m_main->S.ClueColumnSpace};
    }
    QString NoClueTxt() const override { return m_main->S.NoClueTxt; }
    TUpperCaseAnswers UppercaseAnswers() const override
    {
        return TUpperCaseAnswers::FromMask(m_main->S.UppercaseAnswers);
    }
    QStringList DefaultHeaders() const override { return ReadDefaultHeaders(m_main->S.SettingFile); }

private:
    TMain* m_main;
    TMainPrinting* m_printing;
};

} // namespace

// The printing objects of the main window, made on first use and kept.
class TMainPrinting : public QObject {
public:
    // As a QObject child of the main window this object is deleted along with it.
    explicit TMainPrinting(TMain* main)
        : QObject(main)
        , m_main(main)
        , Host(main, this)
    {
        // Without an installed printer pages are A4 whatever the locale says.
        if (QPrinterInfo::availablePrinters().isEmpty())
            Printer.setPageSize(QPageSize(QPageSize::A4));
    }
    // The progress window has no parent that would delete it, so it is deleted here; if it was
    // never made, the pointer is null and delete does nothing.
    ~TMainPrinting() override { delete m_abort; }

    // The dialog is made once, but its ports are callbacks that ask anew at each use: a printer
    // installed while the program runs is noticed without rebuilding the dialog.
    TThePrintDi* PrintDialog()
    {
        if (!m_printDi) {
            TPrintDialogPorts ports;
            ports.Registry = [this] {
                return m_main->Registry();
            };
            ports.ChangeHeaders = [this](QWidget* owner) {
                m_main->ChangeHeaders(owner);
            };
            ports.PrinterSetup = [this](QWidget* owner) {
                m_main->Printersetup1Click(owner);
            };
            ports.HasPrinter = [this] {
                return m_main->HasPrinter();
            };
            ports.Host = &Host;
            m_printDi = new TThePrintDi(m_main, Printer, std::move(ports));
        }
        return m_printDi;
    }
    TMainHeaderDi* HeaderDialog()
    {
        if (!m_headerDi)
            m_headerDi = new TMainHeaderDi(m_main, m_main->S.SettingFile);
        return m_headerDi;
    }
    TPageSetupDi* PageSetupDialog()
    {
        if (!m_pageSetupDi) {
            // The callback puts the margins into S, where the host's PageSetup finds them, and
            // into the registry straight away. The order of v is top, bottom, left, right.
            m_pageSetupDi = new TPageSetupDi(m_main, m_main->S.PageSetup, [this](const TPageSetup& v) {
                m_main->S.PageSetup = v;
                m_main->SaveRegInt(QStringLiteral("Top Margin"), v[0]);
                m_main->SaveRegInt(QStringLiteral("Bottom Margin"), v[1]);
                m_main->SaveRegInt(QStringLiteral("Left Margin"), v[2]);
                m_main->SaveRegInt(QStringLiteral("Right Margin"), v[3]);
            });
        }
        return m_pageSetupDi;
    }
    // A window of its own: the main window is disabled while it shows.
    TAbortPrintDi* AbortDialog()
    {
        if (!m_abort)
            m_abort = new TAbortPrintDi(nullptr);
        return m_abort;
    }

private:
    TMain* m_main;

public:
    QPrinter Printer;
    TShellPrintHost Host;

private:
    TThePrintDi* m_printDi = nullptr;
    TMainHeaderDi* m_headerDi = nullptr;
    TPageSetupDi* m_pageSetupDi = nullptr;
    TAbortPrintDi* m_abort = nullptr;
};

// The texts are set before the window shows, since it is reused and may still hold those of the
// previous job.
void TShellPrintHost::ShowProgress(const QString& name, const QString& printer)
{
    TAbortPrintDi* d = m_printing->AbortDialog();
    d->NameTxt->setText(name);
    d->PrinterTxt->setText(printer);
    d->show();
    d->raise();
}

// Hides the window instead of deleting it, so AbortDialog can hand out the same one for the next
// job.
void TShellPrintHost::CloseProgress()
{
    m_printing->AbortDialog()->hide();
}

// The printer and its dialogs are not built until something to do with printing is first asked
// for.
TMainPrinting& TMain::Printing()
{
    if (!m_printing)
        m_printing = new TMainPrinting(this);
    return *m_printing;
}

IPrintHost* TMain::PrintHost()
{
    return &Printing().Host;
}

bool TMain::HasPrinter() const
{
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void TMain::CreatePrintItems()
{
    FileMenu->addSeparator();
    auto add = [this](const char* name, const QString& text) {
        QAction* a = FileMenu->addAction(text);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    QAction* print = add("Print1", QStringLiteral("Imprimir/PDF para revisión..."));
    print->setShortcut(QKeySequence::Print);
    connect(print, &QAction::triggered, this, &TMain::Print1Click);
    connect(add("WordPrintMen", QStringLiteral("&Imprimir/Exportar hoja de trabajo...")), &QAction::triggered, this,
            &TMain::WordPrintMenClick);
    connect(add("Headers1", QStringLiteral("Encabezados...")), &QAction::triggered, this, &TMain::Headers1Click);
    connect(add("Pagesetup1", QStringLiteral("Configurar página...")), &QAction::triggered, this,
            &TMain::Pagesetup1Click);
    // The lambda supplies the owner widget, which the triggered signal, carrying just a checked
    // flag, cannot give.
    connect(add("Printersetup1", QStringLiteral("Config. impresora...")), &QAction::triggered, this,
            [this] { Printersetup1Click(this); });
}

void TMain::Print1Click()
{
    // Without a printer the dialog still opens: PDF and preview need none.
    if (TCWWin* w = ActiveCWWin())
        w->Print1Click();
}

bool TMain::HasMSWord() const
{
    // Being static, the answer is worked out at the first call and kept until the program ends; an
    // installation made meanwhile counts from the next start.
    static const bool has = TLibreOffice::Available();
    return has;
}

void TMain::WordPrintMenClick()
{
    OpenWorksheet(ActiveCWWin(), false);
}

// Does nothing without a grid or while a fill is running in the window. Otherwise the dialog is a
// local object, built afresh for each call, while the printer and the host are the shared ones.
void TMain::OpenWorksheet(TCWWin* w, bool defWordProcessor)
{
    if (!w || !w->TheGrid || w->FillerState != TFillState::NoFill)
        return;
    TGrid& g = *w->TheGrid;
    // These kinds of puzzle go to the ordinary print dialog instead. The branch comes before the
    // fix-up below because the window's Print1Click does its own.
    if (g.IsCoded() || g.IsSudoku() || g.HasClueSquares()) {
        w->Print1Click();
        return;
    }
    g.FixupSolutionWords(false, true);
    if (!g.IsFillIn())
        g.CheckDoneOK(false);
    TMainPrinting& printing = Printing();
    TWordPrintPorts ports;
    ports.Registry = [this] {
        return Registry();
    };
    ports.PrinterSetup = [this](QWidget* owner) {
        Printersetup1Click(owner);
    };
    ports.HasPrinter = [this] {
        return HasPrinter();
    };
    ports.Host = &printing.Host;
    // The port stays unset when LibreOffice is not available. When set, each call makes a new
    // object that belongs to the caller.
    if (HasMSWord())
        ports.WordProcessor = [] {
            return std::make_unique<TLibreOffice>();
        };
    // With ExportSameFolder on, the port keeps its default and the registered folder is not read.
    if (!S.ExportSameFolder)
        ports.ExportFolder = ReadRegString(QStringLiteral("Export Folder"));
    TWordPrintDi d(this, printing.Printer, std::move(ports));
    d.DefMSWord = defWordProcessor;
    d.DefFillIn = g.IsFillIn();
    d.TheGrid = &g;
    // A scoped object: it needs its name to last until the dialog has closed, as a temporary would
    // end on this very line. FormShow comes after the grid and the defaults are set.
    const TSelectionAside aside(g);
    d.FormShow();
    ExecModal(d);
}

void TMain::Headers1Click()
{
    ChangeHeaders(this);
}

void TMain::ChangeHeaders(QWidget* owner)
{
    TCWWin* w = ActiveCWWin();
    if (!w || !w->TheGrid)
        return;
    TMainHeaderDi* d = Printing().HeaderDialog();
    d->SetGrid(w->TheGrid, false);
    // The kept dialog is moved under the window that asked, such as the print dialog, so that it
    // opens above it. The flags are passed along because setParent without them would turn the
    // dialog into an embedded child widget.
    if (owner && owner != this)
        d->setParent(owner, d->windowFlags());
    ExecModal(*d);
    // Moved back because a parent deletes its children: if the owner went first, it would take the
    // dialog along and leave TMainPrinting with a dangling pointer.
    if (d->parent() != this)
        d->setParent(this, d->windowFlags());
    w->UpdateCaption();
}

void TMain::Pagesetup1Click()
{
    TPageSetupDi* d = Printing().PageSetupDialog();
    // The dialog is kept between calls, so the margins in force are loaded again and values left
    // from a cancelled visit do not return.
    d->SetValues(S.PageSetup);
    d->FormShow();
    ExecModal(*d);
}

void TMain::Printersetup1Click(QWidget* owner)
{
    // Accepting this dialog prints nothing: it changes the shared QPrinter, which the print and
    // worksheet dialogs use too.
    QPrintDialog dialog(&Printing().Printer, owner ? owner : this);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    ExecModal(dialog);
}

// ------------------------------------------------------------------ puzzle window

bool TCWWin::Print1Click()
{
    TGrid& g = *TheGrid;
    g.FixupSolutionWords(false, true);
    g.CheckDoneOK(false);
    TMainPrinting& printing = m_main->Printing();
    TThePrintDi* d = printing.PrintDialog();
    // All puzzle windows share one print dialog. If it is already open it is just brought to the
    // front and keeps the grid it was opened for, since TheGrid is assigned further down.
    if (d->isVisible()) {
        d->raise();
        d->activateWindow();
        return false;
    }
    // Lasts to the end of the method and so covers the printing as well as the dialog, whichever
    // return is taken.
    const TSelectionAside aside(g);
    d->TheGrid = &g;
    d->FormShow();
    if (ExecModal(*d) != QDialog::Accepted)
        return false;
    if (!m_main->HasPrinter()) {
        MsgBox(QStringLiteral("No se encontraron impresoras instaladas - Debe instalar una impresora para imprimir o "
                              "exportar a PDF. \r\rSi no tiene impresora puede instalar los controladores de cualquier "
                              "impresora para habilitar la exportación a PDF. "),
               QStringLiteral("Imprimir"), MB_OK | MB_ICONERROR);
        return false;
    }
    TPrintout printout(&printing.Host);
    // Points into the kept dialog, which outlives this local printout, so the options are used as
    // the user left them.
    printout.Opts = &d->PrintOpts;
    TPrinterTarget target(printing.Printer);
    // An abort ends quietly, while other standard exceptions show their text. Both give false;
    // true means that Print came back without throwing.
    try {
        printout.Print(g, target);
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Imprimir"), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace qlx
