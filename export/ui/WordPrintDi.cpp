/*
 * Lays out the worksheet dialog and turns its controls into a printout, a PDF or an RTF file for
 * the word processor. TheGrid and the Def flags must be set before FormShow, which lays the stored
 * defaults over the controls and then runs the methods that show, hide and clear dependent ones.
 * Choices gathers the controls into one TSheetChoices: printing, PDF and preview pass it through
 * GetSheetOptions, while the word processor buttons hand it to BuildWordDocument. The word
 * processor and the temporary work folder are made on first use and kept in the dialog for later
 * clicks.
 */
#include "export/ui/WordPrintDi.h"
#include "base/ui/HelpTopics.h"
#include "base/CheckedFile.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/Controls.h"
#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/ui/FileDialogs.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "print/ui/PrintPreview.h"
#include "print/ui/PrinterTarget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {

const QString kSheetCaption = QStringLiteral("Imprimir/Exportar hoja de trabajo");

// T must have a constructor taking caption and parent, as the Qt buttons used here do. The name
// becomes the object name, by which findChild can reach controls that have no member, such as the
// setup button.
template <typename T> T* SheetControl(QWidget* parent, const char* name, const QString& caption)
{
    auto* w = new T(caption, parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TWordPrintDi::TWordPrintDi(QWidget* parent, QPrinter& printer, TWordPrintPorts ports)
    : QDialog(parent)
    , m_printer(printer)
    , m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("WordPrintDi"));
    setWindowTitle(kSheetCaption);
    auto* top = new QVBoxLayout(this);

    // The action and its page.
    auto* actionBox = new QGroupBox(QStringLiteral("Acción"), this);
    auto* actionRow = new QVBoxLayout(actionBox);
    // The button ids double as TSheetAction values: Choices casts the checked id to the enum, and
    // ActionButsClick compares ids with the pages. A new action needs a matching id, enum value
    // and page entry.
    ActionButs = new QButtonGroup(this);
    PrintAction = SheetControl<QRadioButton>(actionBox, "PrintAction", QStringLiteral("Im&primir"));
    PDFAction = SheetControl<QRadioButton>(actionBox, "PDFAction", QStringLiteral("&Exportar PDF"));
    ActionButs->addButton(PrintAction, 0);
    ActionButs->addButton(PDFAction, 1);
    actionRow->addWidget(PrintAction);
    actionRow->addWidget(PDFAction);
    // Without a word processor port WordAction stays null and the group has no button with id 2,
    // so code that uses WordAction must test it first. WordPage is still built below, but stays
    // hidden because its id is never the checked one.
    if (m_ports.WordProcessor) {
        WordAction = SheetControl<QRadioButton>(actionBox, "WordAction", QStringLiteral("&Usar LibreOffice"));
        ActionButs->addButton(WordAction, 2);
        actionRow->addWidget(WordAction);
    }
    PrintAction->setChecked(true);

    PrintPage = new QWidget(this);
    PrintPage->setObjectName(QStringLiteral("PrintPage"));
    auto* printGrid = new QGridLayout(PrintPage);
    CopyNum = new QSpinBox(PrintPage);
    CopyNum->setObjectName(QStringLiteral("CopyNum"));
    CopyNum->setRange(1, 1000);
    printGrid->addWidget(new QLabel(QStringLiteral("Copias:"), PrintPage), 0, 0);
    printGrid->addWidget(CopyNum, 0, 1);
    Collate = SheetControl<QCheckBox>(PrintPage, "Collate", QStringLiteral("&Compaginar:"));
    PrintToFile = SheetControl<QCheckBox>(PrintPage, "PrintToFile", QStringLiteral("I&mprimir a archivo"));
    auto* setupBut = SheetControl<QPushButton>(PrintPage, "PrinterSetupBut", QStringLiteral("Config. imp&resora..."));
    auto* prevBut = SheetControl<QPushButton>(PrintPage, "PrevPrintBut", QStringLiteral("&Vista Previa"));
    PrintBut = SheetControl<QPushButton>(PrintPage, "PrintBut", QStringLiteral("&Imprimir..."));
    printGrid->addWidget(Collate, 1, 0, 1, 2);
    printGrid->addWidget(PrintToFile, 2, 0, 1, 2);
    printGrid->addWidget(setupBut, 3, 0);
    printGrid->addWidget(prevBut, 3, 1);
    printGrid->addWidget(PrintBut, 4, 1);

    PDFPage = new QWidget(this);
    PDFPage->setObjectName(QStringLiteral("PDFPage"));
    auto* pdfRow = new QVBoxLayout(PDFPage);
    PDFBut = SheetControl<QPushButton>(PDFPage, "PDFBut", QStringLiteral("&Guardar archivo PDF.."));
    PDFPrevBut = SheetControl<QPushButton>(PDFPage, "PDFPrevBut", QStringLiteral("Vista Previa..."));
    pdfRow->addWidget(PDFBut);
    pdfRow->addWidget(PDFPrevBut);

    WordPage = new QWidget(this);
    WordPage->setObjectName(QStringLiteral("WordPage"));
    auto* wordGrid = new QGridLayout(WordPage);
    TemplateBox = new QComboBox(WordPage);
    TemplateBox->setObjectName(QStringLiteral("TemplateBox"));
    wordGrid->addWidget(BuddyLabel(QStringLiteral("Plan&tilla de palabra:"), TemplateBox, WordPage), 0, 0);
    wordGrid->addWidget(TemplateBox, 0, 1);
    auto* editBut = SheetControl<QPushButton>(WordPage, "ExportBut", QStringLiteral("A&brir para editar..."));
    auto* viewBut = SheetControl<QPushButton>(WordPage, "PreviewBut", QStringLiteral("Vi&sta Previa"));
    WordPrintBut = SheetControl<QPushButton>(WordPage, "WordPrintBut", QStringLiteral("Imprimir..."));
    wordGrid->addWidget(editBut, 1, 0);
    wordGrid->addWidget(viewBut, 1, 1);
    wordGrid->addWidget(WordPrintBut, 2, 1);

    // The three pages sit side by side with equal stretch. ActionButsClick leaves only the chosen
    // one visible, so it takes the whole space beside the action box.
    auto* actionLine = new QHBoxLayout;
    actionLine->addWidget(actionBox);
    actionLine->addWidget(PrintPage, 1);
    actionLine->addWidget(PDFPage, 1);
    actionLine->addWidget(WordPage, 1);
    top->addLayout(actionLine);

    // The layout tabs.
    Tabs = new QTabWidget(this);
    ShowWholeTitles(Tabs);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    CluesTab = new QWidget(Tabs);
    CluesTab->setObjectName(QStringLiteral("CluesTab"));
    auto* cluesGrid = new QGridLayout(CluesTab);
    NumColumns = new QSpinBox(CluesTab);
    NumColumns->setObjectName(QStringLiteral("NumColumns"));
    NumColumns->setRange(1, 20);
    NumColumns->setValue(4);
    cluesGrid->addWidget(BuddyLabel(QStringLiteral("C&olumnas:"), NumColumns, CluesTab), 0, 0);
    cluesGrid->addWidget(NumColumns, 0, 1);
    // Radio buttons with the same parent exclude each other by default. The two groups split the
    // four on this tab into independent pairs; without them, choosing a text placement would clear
    // the choice between clues and fill-in words.
    auto* listGroup = new QButtonGroup(CluesTab);
    CluesRadio = SheetControl<QRadioButton>(CluesTab, "CluesRadio", QStringLiteral("Pistas"));
    FillInRadio = SheetControl<QRadioButton>(CluesTab, "FillInRadio", QStringLiteral("Re&llenar palabras"));
    listGroup->addButton(CluesRadio);
    listGroup->addButton(FillInRadio);
    CluesRadio->setChecked(true);
    cluesGrid->addWidget(CluesRadio, 1, 0);
    cluesGrid->addWidget(FillInRadio, 1, 1);
    OnePage = SheetControl<QCheckBox>(CluesTab, "OnePage", QStringLiteral("I&ntentar ajustar en una página"));
    OnePage->setChecked(true);
    cluesGrid->addWidget(OnePage, 2, 0, 1, 2);
    auto* placeGroup = new QButtonGroup(CluesTab);
    WrapRadio = SheetControl<QRadioButton>(CluesTab, "WrapRadio", QStringLiteral("Colocar te&xto alrededor de grilla"));
    BelowRadio = SheetControl<QRadioButton>(CluesTab, "BelowRadio", QStringLiteral("Pistas deba&jo de grilla"));
    placeGroup->addButton(WrapRadio);
    placeGroup->addButton(BelowRadio);
    WrapRadio->setChecked(true);
    cluesGrid->addWidget(WrapRadio, 3, 0, 1, 2);
    cluesGrid->addWidget(BelowRadio, 4, 0, 1, 2);
    CentreGrid = SheetControl<QCheckBox>(CluesTab, "CentreGrid", QStringLiteral("Centrar grilla"));
    // Starts hidden to match WrapRadio, which is checked at first. BelowOnlyClick shows it once
    // the clues go below the grid.
    CentreGrid->hide();
    ScaleGrid = SheetControl<QCheckBox>(CluesTab, "ScaleGrid", QStringLiteral("Escalar grilla para llenar columnas"));
    cluesGrid->addWidget(CentreGrid, 5, 0, 1, 2);
    cluesGrid->addWidget(ScaleGrid, 6, 0, 1, 2);
    Tabs->addTab(CluesTab, QStringLiteral("Puzzle y pistas"));
    AcDownPage = new QWidget(Tabs);
    AcDownPage->setObjectName(QStringLiteral("AcDownPage"));
    auto* acDownRow = new QVBoxLayout(AcDownPage);
    auto* acDownText = new QLabel(
        QStringLiteral("Imprimir dos tablas, una con palabras horizontales incluidas, otra con palabras verticales."),
        AcDownPage);
    acDownText->setWordWrap(true);
    acDownRow->addWidget(acDownText);
    // The order of the tabs matters: index 1 stands for the across/down sheet in FormShow,
    // Choices, SaveButClick and ActionButsClick.
    Tabs->addTab(AcDownPage, QStringLiteral("Encaje horiz./vert"));
    top->addWidget(Tabs);

    // The common boxes and the buttons.
    auto* common = new QGridLayout;
    DoHeads = SheetControl<QCheckBox>(this, "DoHeads", QStringLiteral("Encabe&zado"));
    DoHeads->setChecked(true);
    HeadB = SheetControl<QCheckBox>(this, "HeadB", QStringLiteral("Encabezado B"));
    SolPage = SheetControl<QCheckBox>(this, "SolPage", QStringLiteral("Incluir página de solución"));
    NumSolPage = SheetControl<QCheckBox>(this, "NumSolPage", QStringLiteral("Solución numerada"));
    common->addWidget(DoHeads, 0, 0);
    common->addWidget(HeadB, 0, 1);
    common->addWidget(SolPage, 1, 0);
    common->addWidget(NumSolPage, 1, 1);
    top->addLayout(common);
    auto* buttons = new QHBoxLayout;
    auto* saveBut = SheetControl<QPushButton>(this, "SaveBut", QStringLiteral("Guar&dar por defecto"));
    auto* closeBut = SheetControl<QPushButton>(this, "CloseBut", QStringLiteral("Cerrar"));
    buttons->addWidget(saveBut);
    buttons->addStretch(1);
    buttons->addWidget(closeBut);
    buttons->addWidget(NewHelpButton(this, QStringLiteral("&Ayuda")));
    top->addLayout(buttons);

    // The group signals idClicked and buttonClicked come only from the user's clicks, not from
    // setChecked, so code that sets a radio button must call the handler itself. valueChanged and
    // toggled also fire when code changes the value.
    connect(ActionButs, &QButtonGroup::idClicked, this, [this] { ActionButsClick(); });
    connect(placeGroup, &QButtonGroup::buttonClicked, this, [this] { BelowOnlyClick(); });
    connect(NumColumns, &QSpinBox::valueChanged, this, [this] { NumColumnsChange(); });
    // This handler and the next keep one rule: a numbered solution needs the solution page.
    // Ticking NumSolPage ticks SolPage, and clearing SolPage clears NumSolPage. They cannot loop,
    // since toggled fires only on a real change and each acts in one direction. DoHeads and HeadB
    // are tied in the same way below.
    connect(SolPage, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            NumSolPage->setChecked(false);
    });
    connect(NumSolPage, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            SolPage->setChecked(true);
    });
    connect(DoHeads, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            HeadB->setChecked(false);
    });
    connect(HeadB, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            DoHeads->setChecked(true);
    });
    connect(setupBut, &QPushButton::clicked, this, [this] {
        if (m_ports.PrinterSetup)
            m_ports.PrinterSetup(this);
    });
    connect(prevBut, &QPushButton::clicked, this, [this] { PrevPrintClick(false); });
    connect(PDFPrevBut, &QPushButton::clicked, this, [this] { PrevPrintClick(true); });
    connect(PrintBut, &QPushButton::clicked, this, &TWordPrintDi::PrintButClick);
    connect(PDFBut, &QPushButton::clicked, this, &TWordPrintDi::PDFButClick);
    connect(editBut, &QPushButton::clicked, this, &TWordPrintDi::ExportButClick);
    connect(viewBut, &QPushButton::clicked, this, &TWordPrintDi::PreviewButClick);
    connect(WordPrintBut, &QPushButton::clicked, this, &TWordPrintDi::WordPrintButClick);
    connect(saveBut, &QPushButton::clicked, this, &TWordPrintDi::SaveButClick);
    connect(closeBut, &QPushButton::clicked, this, &QDialog::reject);
}

TWordPrintDi::~TWordPrintDi() = default;

// The across/down sheet is offered only for a puzzle that is not a word search, has
// non-interlocking words and is not going to the word processor. The answer depends on the checked
// action, so it must be asked again after the action changes.
bool TWordPrintDi::ShowAcDown() const
{
    return TheGrid && !TheGrid->IsWordSearch() && TheGrid->HasNonInterlocking()
        && ActionButs->checkedId() != int(TSheetAction::WordProcessor);
}

// Fills the controls in an order that matters: values first, then the column rule, the action, the
// word search and printer limits, and last the tab and the pages. Call it after TheGrid is set and
// before the dialog is shown.
void TWordPrintDi::FormShow()
{
    // The current control values serve as the starting point, so without a registry port or key
    // the constructor's settings stand.
    TSheetChoices c = Choices();
    if (m_ports.Registry) {
        if (std::unique_ptr<TRegistry> reg = m_ports.Registry())
            LoadSheetDefaults(*reg, c);
    }
    // Kept apart from TemplateBox, which is still empty until the word processor action is first
    // chosen. Choices falls back on it until then.
    m_defTem = c.Template;
    NumColumns->setValue(c.Columns);
    (c.CluesBelow ? BelowRadio : WrapRadio)->setChecked(true);
    DoHeads->setChecked(c.Header);
    OnePage->setChecked(c.FitOnePage);
    (c.FillIn || DefFillIn ? FillInRadio : CluesRadio)->setChecked(true);
    // The toggled handlers are at work during these calls. With a stored SolutionPage of false and
    // NumberedSolution of true, the first call clears both boxes and the second ticks both, so the
    // numbered solution wins. HeadB, set after DoHeads, wins over a stored Header of false in the
    // same way.
    SolPage->setChecked(c.SolutionPage);
    NumSolPage->setChecked(c.NumberedSolution);
    Collate->setChecked(c.Collate);
    PrintToFile->setChecked(c.PrintToFile);
    HeadB->setChecked(c.HeaderB);
    CentreGrid->setChecked(c.CentreGrid);
    ScaleGrid->setChecked(c.ScaleGrid);
    // Called outright because setValue raises no signal when the number is unchanged, for example
    // a stored 4 over the initial 4. It may override what was just set: with one column, the wrap
    // and one-page choices give way.
    NumColumnsChange();
    int action = int(c.Action);
    // A request for the word processor is honoured only if its button exists. A stored action with
    // no button is passed over by the null test below, leaving the button already checked.
    if (DefMSWord && WordAction)
        action = int(TSheetAction::WordProcessor);
    if (QAbstractButton* b = ActionButs->button(action))
        b->setChecked(true);
    const bool wordSearch = TheGrid && TheGrid->IsWordSearch();
    // A word search has no numbered solution and no clue list, so those controls are hidden, and a
    // stored choice of either is replaced before Choices can read it.
    if (wordSearch) {
        NumSolPage->setChecked(false);
        NumSolPage->hide();
        FillInRadio->setText(QStringLiteral("Palabras clave (palabras para encontrar)"));
        FillInRadio->setChecked(true);
        CluesRadio->hide();
    }
    // An unset port counts as no printer. Saving a PDF and opening the worksheet in the word
    // processor stay available; printing and the PDF preview do not. Since a disabled button may
    // still be checked, the action moves from printing to PDF.
    const bool printer = m_ports.HasPrinter && m_ports.HasPrinter();
    PrintAction->setEnabled(printer);
    PDFPrevBut->setEnabled(printer);
    WordPrintBut->setEnabled(printer);
    if (!printer && PrintAction->isChecked())
        PDFAction->setChecked(true);
    // Asked only now because ShowAcDown reads the checked action, which may have changed just
    // above. A stored across/down choice falls back to the first tab when this puzzle or action
    // does not offer it.
    Tabs->setCurrentIndex(c.AcrossDown && ShowAcDown() ? 1 : 0);
    // setChecked does not raise idClicked, so the pages, the heading text and the tab's visibility
    // are brought in line here.
    ActionButsClick();
}

TSheetChoices TWordPrintDi::Choices() const
{
    TSheetChoices c;
    // A hidden tab never counts, so a puzzle without the across/down sheet cannot ask for it.
    c.AcrossDown = Tabs->isTabVisible(1) && Tabs->currentIndex() == 1;
    c.Columns = NumColumns->value();
    c.Copies = CopyNum->value();
    c.FillIn = FillInRadio->isChecked();
    c.FitOnePage = OnePage->isChecked();
    c.WrapText = WrapRadio->isChecked();
    c.CluesBelow = BelowRadio->isChecked();
    c.CentreGrid = CentreGrid->isChecked();
    c.ScaleGrid = ScaleGrid->isChecked();
    c.Header = DoHeads->isChecked();
    c.HeaderB = HeadB->isChecked();
    c.SolutionPage = SolPage->isChecked();
    c.NumberedSolution = NumSolPage->isChecked();
    c.Collate = Collate->isChecked();
    c.PrintToFile = PrintToFile->isChecked();
    // checkedId is -1 when no button is checked; max turns that into 0, the id of the print
    // action.
    c.Action = TSheetAction(std::max(0, ActionButs->checkedId()));
    // Until the template list is filled the box has no text, so the stored template is passed on.
    // Saving the defaults without ever choosing the word processor therefore keeps it.
    c.Template = TemplateBox->currentText().isEmpty() ? m_defTem : TemplateBox->currentText();
    return c;
}

void TWordPrintDi::ActionButsClick()
{
    const int action = ActionButs->checkedId();
    const bool word = action == int(TSheetAction::WordProcessor);
    DoHeads->setText(word ? QStringLiteral("Incluir encabezado principal") : QStringLiteral("Incluir encabezados"));
    if (word) {
        // The list is fetched once, on the first switch to this action, so the word processor is
        // not created for users who only print or save a PDF. If none can be made the box stays
        // empty and a later switch tries again. "Normal" is added when missing, so the fallback
        // below has an entry to find.
        if (TemplateBox->count() == 0) {
            if (IWordProcessor* wp = Word()) {
                QStringList names = wp->Templates();
                if (!names.contains(QStringLiteral("Normal")))
                    names << QStringLiteral("Normal");
                names.sort(Qt::CaseInsensitive);
                TemplateBox->addItems(names);
            }
        }
        const int at = TemplateBox->findText(m_defTem);
        TemplateBox->setCurrentIndex(at >= 0 ? at : TemplateBox->findText(QStringLiteral("Normal")));
        Tabs->setCurrentIndex(0);
    }
    Tabs->setTabVisible(1, ShowAcDown());
    // Pairs each page with its action id. Exactly the page of the checked action is shown and
    // enabled.
    const std::pair<QWidget*, int> pages[] = {{PrintPage, 0}, {PDFPage, 1}, {WordPage, 2}};
    for (const auto& [page, id] : pages) {
        page->setVisible(id == action);
        page->setEnabled(id == action);
    }
    BelowOnlyClick();
}

// Centring applies only with the clues below the grid, so its box is cleared as well as hidden,
// and Choices cannot report a setting the user no longer sees. Scaling is offered only with
// wrapped text and outside the word processor.
void TWordPrintDi::BelowOnlyClick()
{
    const bool below = BelowRadio->isChecked();
    CentreGrid->setVisible(below);
    if (!below)
        CentreGrid->setChecked(false);
    const int action = ActionButs->checkedId();
    ScaleGrid->setVisible(!below && action != int(TSheetAction::WordProcessor));
}

// One column leaves no room for text beside the grid. Going from 2 to 1 disables wrapping, selects
// the layout below the grid and clears and disables the one-page fit. Going back to 2 enables both
// controls again but does not restore the earlier choices.
void TWordPrintDi::NumColumnsChange()
{
    const bool several = NumColumns->value() > 1;
    WrapRadio->setEnabled(several);
    if (!several) {
        BelowRadio->setChecked(true);
        OnePage->setChecked(false);
    }
    OnePage->setEnabled(several);
    // setChecked on BelowRadio does not raise buttonClicked, so the centre and scale boxes must be
    // updated here.
    BelowOnlyClick();
}

// Stores the current choices and leaves the dialog open. With no port or no key it returns without
// a message.
void TWordPrintDi::SaveButClick()
{
    if (!m_ports.Registry)
        return;
    std::unique_ptr<TRegistry> reg = m_ports.Registry();
    if (!reg)
        return;
    TSheetChoices c = Choices();
    c.AcrossDown = Tabs->currentIndex() == 1;
    SaveSheetDefaults(*reg, c);
}

void TWordPrintDi::PrintButClick()
{
    if (!TheGrid)
        return;
    TheGrid->FixClueFontSizes();
    TPrintOptions opts = GetSheetOptions(Choices());
    // Collation, copies and printing to file concern a print run only; PDFButClick does not set
    // them.
    opts.Collated = Collate->isChecked();
    opts.CopyNum = CopyNum->value();
    opts.PrintToFile = PrintToFile->isChecked();
    TPrintout printout(m_ports.Host);
    // The printout holds a pointer to the local options, so opts must outlive the Print call.
    printout.Opts = &opts;
    try {
        // The target is created inside the try, so a failure to set it up is reported like a
        // failure while printing. It is destroyed before any message box opens or the dialog
        // closes.
        TPrinterTarget target(m_printer);
        printout.Print(*TheGrid, target);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Imprimir"), MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}

void TWordPrintDi::PDFButClick()
{
    if (!TheGrid)
        return;
    TSaveDialogRequest request;
    request.title = QStringLiteral("Guardar PDF");
    request.defaultExt = QStringLiteral("pdf");
    request.fileTypes = {TFileType{QStringLiteral("PDF"), {QStringLiteral("*.pdf")}}};
    // Only the last extension is dropped: a puzzle called "lunes.v2.abc" is proposed as
    // "lunes.v2.pdf". The export folder, when set, takes precedence over the puzzle's own.
    const QFileInfo puzzle(TheGrid->FileState().FName);
    request.folder = m_ports.ExportFolder.isEmpty() ? puzzle.absolutePath() : m_ports.ExportFolder;
    request.fileName = puzzle.completeBaseName() + QStringLiteral(".pdf");
    const std::optional<QString> file = ExecSaveDialog(this, request);
    if (!file)
        return;
    // The old file is replaced only by a whole new document; one that cannot
    // be replaced is reported and stays as it is.
    if (const QString reason = WhyNotReplaceable(*file); !reason.isEmpty()) {
        MsgBoxWnd(this, CannotWriteMessage(reason), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    TheGrid->FixClueFontSizes();
    TPrintOptions opts = GetSheetOptions(Choices());
    TPrintout printout(m_ports.Host);
    printout.Opts = &opts;
    try {
        // After a cancel or an error the dialog stays open so the user can try again; it closes
        // only once the document is written.
        printout.WritePDF(*TheGrid, *file);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}

// Shows the sheet with the current choices. Accepting the preview goes on to the same handler as
// the page's own button, which builds its options anew from the controls, and the PDF route still
// asks for a file name.
void TWordPrintDi::PrevPrintClick(bool fromPdfPage)
{
    if (!TheGrid)
        return;
    TPrintOptions opts = GetSheetOptions(Choices());
    TPrintPrevDi preview(this, m_printer, m_ports.Host, m_ports.HasPrinter && m_ports.HasPrinter());
    preview.PrOptions = &opts;
    preview.TheGrid = TheGrid;
    if (ExecModal(preview) != QDialog::Accepted)
        return;
    if (fromPdfPage)
        PDFButClick();
    else
        PrintButClick();
}

// Creates the word processor on the first call and keeps it for the dialog's life. The dialog owns
// it, so callers must not delete the pointer. A null result is not remembered as a failure: the
// next call asks the port again.
IWordProcessor* TWordPrintDi::Word()
{
    if (!m_word && m_ports.WordProcessor)
        m_word = m_ports.WordProcessor();
    return m_word.get();
}

QString TWordPrintDi::BuildDocument(IWordProcessor& wp, bool forEditing)
{
    // The folder is made once per dialog and shared by later builds. If it could not be made the
    // path stays empty, so the next click tries again.
    if (m_workDir.isEmpty()) {
        // The documents stay while LibreOffice may still open them; the
        // folder goes when the program ends.
        m_workDir = MakeKeptTempFolder();
        if (m_workDir.isEmpty()) {
            MsgBoxWnd(this, QStringLiteral("No se puede crear la carpeta temporal."), kSheetCaption,
                      MB_OK | MB_ICONERROR);
            return {};
        }
    }
    const TSheetChoices c = Choices();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QByteArray doc;
    QString error;
    // The template's page is read inside the try as well, so its errors are reported with those of
    // the build. The error text is only kept here and shown after the wait cursor is gone, so the
    // message box does not open under it. A cancel restores the cursor on its own path and returns
    // empty without a message.
    try {
        const QStringList headers = m_ports.Host ? m_ports.Host->DefaultHeaders() : QStringList();
        doc = BuildWordDocument(*TheGrid, c, wp.PageOf(c.Template), wp, m_workDir, headers);
    } catch (const EAbort&) {
        // The user cancelled the word processor's run.
        QApplication::restoreOverrideCursor();
        return {};
    } catch (const std::exception& e) {
        error = ExceptionText(e);
    }
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        MsgBoxWnd(this, error, kSheetCaption, MB_OK | MB_ICONERROR);
        return {};
    }
    if (forEditing)
        return WriteEditDocument(doc);
    // The name is fixed, so each preview or print replaces the previous file in the work folder.
    const QString file = QDir(m_workDir).filePath(QStringLiteral("Hoja de trabajo.rtf"));
    QFile f(file);
    // A short write counts as a failure too. The file closes as f leaves scope, before the caller
    // passes its path to the word processor.
    if (!f.open(QIODevice::WriteOnly) || f.write(doc) != doc.size()) {
        MsgBoxWnd(this, QStringLiteral("No se puede escribir el archivo ") + file, kSheetCaption, MB_OK | MB_ICONERROR);
        return {};
    }
    return file;
}

QString TWordPrintDi::WriteEditDocument(const QByteArray& doc)
{
    // A document the user edits is the user's: LibreOffice saves it where it
    // was opened, so it goes where exports go (else beside the puzzle, else
    // into the documents folder), never into a folder of ours that goes
    // when the program ends. It takes a name no file has yet, so an earlier
    // worksheet the user edited is never written over.
    const QFileInfo puzzle(TheGrid->FileState().FName);
    // Folders are tried in order of preference, with the documents and home folders as last
    // resorts. An unsaved puzzle has no folder of its own and adds none.
    QStringList folders;
    if (!m_ports.ExportFolder.isEmpty())
        folders << m_ports.ExportFolder;
    if (!TheGrid->FileState().FName.isEmpty())
        folders << puzzle.absolutePath();
    folders << QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) << QDir::homePath();
    const QString base = puzzle.completeBaseName().isEmpty()
        ? QStringLiteral("Hoja de trabajo")
        : puzzle.completeBaseName() + QStringLiteral(" - hoja de trabajo");
    QString tried;
    for (const QString& folder : folders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        // For "lunes.abc" the first name is "lunes - hoja de trabajo.rtf"; if taken, " (2)" is
        // added before the extension, and so on up to 999.
        for (int n = 1; n < 1000; ++n) {
            const QString file = QDir(folder).absoluteFilePath(
                base + (n > 1 ? QStringLiteral(" (%1)").arg(n) : QString()) + QStringLiteral(".rtf"));
            QFile f(file);
            // NewOnly makes the open itself fail if the name exists, so no other program can slip
            // a file in between a test and the open.
            if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                if (f.write(doc) == doc.size() && f.flush()) {
                    f.close();
                    return file;
                }
                f.close();
                // Removes the partial file so a failed write leaves nothing behind, then the next
                // folder is tried.
                f.remove();
            } else if (QFileInfo::exists(file) || QFileInfo(file).isSymLink()) {
                continue;
            }
            tried = file;
            break;
        }
    }
    MsgBoxWnd(this, QStringLiteral("No se puede escribir el archivo ") + tried, kSheetCaption, MB_OK | MB_ICONERROR);
    return {};
}

namespace {

void SheetWordFailed(QWidget* owner)
{
    MsgBoxWnd(owner, QStringLiteral("No se pudo iniciar LibreOffice."), kSheetCaption, MB_OK | MB_ICONERROR);
}

} // namespace

// Writes a new file in a folder of the user's and opens it for editing. An empty path means
// BuildDocument has reported the failure or the user cancelled, so nothing more is said here.
void TWordPrintDi::ExportButClick()
{
    IWordProcessor* wp = Word();
    if (!wp || !TheGrid)
        return;
    const QString file = BuildDocument(*wp, true);
    if (!file.isEmpty() && !wp->Edit(file))
        SheetWordFailed(this);
}

void TWordPrintDi::PreviewButClick()
{
    IWordProcessor* wp = Word();
    if (!wp || !TheGrid)
        return;
    const QString file = BuildDocument(*wp, false);
    if (!file.isEmpty() && !wp->View(file))
        SheetWordFailed(this);
}

// The document is built before the print dialog opens, so a failed or cancelled build never asks
// for a printer. This dialog stays open afterwards, whatever the outcome.
void TWordPrintDi::WordPrintButClick()
{
    IWordProcessor* wp = Word();
    if (!wp || !TheGrid)
        return;
    const QString file = BuildDocument(*wp, false);
    if (file.isEmpty())
        return;
    // Works on the caller's printer object, so an accepted choice stays in it for later prints.
    // Only the printer name and the number of copies are passed on to the word processor.
    QPrintDialog dialog(&m_printer, this);
    dialog.setObjectName(QStringLiteral("WordPrintDialog"));
    if (ExecModal(dialog) != QDialog::Accepted)
        return;
    bool printed = false;
    try {
        printed = wp->Print(file, m_printer.printerName(), m_printer.copyCount());
    } catch (const EAbort&) {
        return;
    }
    if (!printed) {
        // Said as it went wrong; a word processor that cannot tell did not start.
        const QString why = wp->PrintFailure();
        if (why.isEmpty())
            SheetWordFailed(this);
        else
            MsgBoxWnd(this, why, kSheetCaption, MB_OK | MB_ICONERROR);
    }
}

} // namespace qlx
