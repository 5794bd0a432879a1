/*
 * Builds the export dialog for a puzzle and turns its controls into a list of "key=value" strings
 * that the exporter works from. The constructor makes an option page per format, and Prepare must
 * then fit formats, pages and defaults to a grid before the window is used. Choosing a format
 * rebuilds the buttons for what to export, while small rule methods keep dependent controls in
 * step. BuildOptions writes the controls into OptionStrings for the file, copy and save actions,
 * and LoadSetting goes the other way from a stored setting. The second tab gathers stored settings
 * into named groups, which are saved or exported together.
 */
#include "export/ui/ExportDialog.h"
#include "base/CheckedFile.h"
#include "base/ui/Controls.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

const QString kCaption = QStringLiteral("Exportar");

// Order matters: Prepare preselects a font by position, with families starting at fixed indices
// (0, 4, 8, 12, 24 and 28). An entry inserted or moved here shifts that choice, so both places
// must change together.
const char* const kPostScriptFonts[] = {
    "AvantGarde-Book",
    "AvantGarde-BookOblique",
    "AvantGarde-Demi",
    "AvantGarde-DemiOblique",
    "Bookman-Light",
    "Bookman-LightItalic",
    "Bookman-Demi",
    "Bookman-DemiItalic",
    "Courier",
    "Courier-Bold",
    "Courier-Oblique",
    "Courier-BoldOblique",
    "Helvetica",
    "Helvetica-Bold",
    "Helvetica-Oblique",
    "Helvetica-BoldOblique",
    "Helvetica-Narrow",
    "Helvetica-Narrow-Bold",
    "Helvetica-Narrow-Oblique",
    "Helvetica-Narrow-BoldOblique",
    "NewCenturySchlbk-Roman",
    "NewCenturySchlbk-Bold",
    "NewCenturySchlbk-Italic",
    "NewCenturySchlbk-BoldItalic",
    "Palatino-Roman",
    "Palatino-Bold",
    "Palatino-Italic",
    "Palatino-BoldItalic",
    "Times-Roman",
    "Times-Bold",
    "Times-BoldItalic",
    "Times-Italic",
};

} // namespace

// The GIF button of the picture formats (an obsolete choice).
constexpr int kPicFormatGif = 4;

// A titled box of radio buttons whose ids are their positions in the item list, so the whole group
// counts as one option with a number as its value. It has no Q_OBJECT, which is why ControlValue
// and SetControlValue recognise it with dynamic_cast and not qobject_cast.
class TRadioGroup : public QGroupBox {
public:
    // The buttons are filled in column by column. The group object is a child of the box and goes
    // with it.
    TRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent = nullptr)
        : QGroupBox(title, parent)
        , m_group(new QButtonGroup(this))
    {
        auto* grid = new QGridLayout(this);
        // Rounds up, so a last column may be short. Six items in two columns give (6 + 2 - 1) / 2
        // = 3 rows, and item 4 lands in row 4 % 3 = 1, column 4 / 3 = 1.
        const int rows = (int(items.size()) + columns - 1) / columns;
        for (int i = 0; i < items.size(); ++i) {
            auto* b = new QRadioButton(items[i], this);
            m_group->addButton(b, i);
            grid->addWidget(b, i % rows, i / rows);
        }
    }
    // Gives -1 while no button is checked, so callers that index with the result have to allow for
    // that.
    int ItemIndex() const { return m_group->checkedId(); }
    void SetItemIndex(int i)
    {
        // setChecked alone does not raise idClicked, so the signal is emitted by hand and the
        // rules connected to it run as after a real click. An index without a button is ignored.
        // Code that must not start those rules uses Button(i)->setChecked instead.
        if (QAbstractButton* b = m_group->button(i)) {
            b->setChecked(true);
            emit m_group->idClicked(i);
        }
    }
    QAbstractButton* Button(int i) const { return m_group->button(i); }
    QButtonGroup* Group() const { return m_group; }

private:
    QButtonGroup* m_group;
};

// Looks through the whole dialog, other formats' pages included, so object names must be unique.
// The result is null for an unknown name or a wrong type, and most callers use it untested:
// renaming a control in BuildPage means changing its lookups too.
template <class T> T* TExportDi::Find(const char* name) const
{
    return findChild<T*>(QLatin1String(name));
}

// The order inside counts: the exporter, the screen resolution and the sized option lists must
// exist before the BuildPage calls, which use the last two. No puzzle is known yet, so everything
// that depends on one waits for Prepare.
TExportDi::TExportDi(IExportHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("ExportDi"));
    SetHelpContext(this, 117);
    setWindowTitle(QStringLiteral("Exportar rompecabezas"));
    Exporter = std::make_unique<TExporter>(host);
    // Fallbacks that LoadSetting uses when a stored setting lacks these keys. Without them the two
    // clue separators would not fall back to a single space.
    DefaultValues = {QStringLiteral("RTFEndCluePeriods=0"), QStringLiteral("RTFClueLineSeparator= "),
                     QStringLiteral("TxtClueLineSeparator= ")};
    m_screenDpi = ScreenPixelsPerInch();

    auto* top = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    ShowWholeTitles(m_pages);
    m_pages->setObjectName(QStringLiteral("Pages"));
    top->addWidget(m_pages);

    // ---- first page
    auto* exportSheet = new QWidget;
    exportSheet->setObjectName(QStringLiteral("ExportSheet"));
    m_pages->addTab(exportSheet, QStringLiteral("Exportar configuraciones"));
    auto* page = new QVBoxLayout(exportSheet);
    auto* settingsRow = new QHBoxLayout;
    auto* loadLabel = new QLabel(QStringLiteral("&Cargar exportación:"));
    ExportFormatCombo = new QComboBox;
    ExportFormatCombo->setObjectName(QStringLiteral("ExportFormatCombo"));
    loadLabel->setBuddy(ExportFormatCombo);
    auto* saveLabel = new QLabel(QStringLiteral("Guardar como:"));
    NewFormatName = new QLineEdit;
    NewFormatName->setObjectName(QStringLiteral("NewFormatName"));
    SaveFormat = new QPushButton(QStringLiteral("&Guardar"));
    SaveFormat->setObjectName(QStringLiteral("SaveFormat"));
    settingsRow->addWidget(loadLabel);
    settingsRow->addWidget(ExportFormatCombo, 1);
    settingsRow->addWidget(saveLabel);
    settingsRow->addWidget(NewFormatName, 1);
    settingsRow->addWidget(SaveFormat);
    page->addLayout(settingsRow);

    auto* middle = new QHBoxLayout;
    QStringList formatNames;
    for (int f = 0; f < ExportFormatCount; ++f)
        formatNames << ExportFormatName(TExportFormat(f));
    // The names are added in enum order, so a button's id is its TExportFormat value, and the two
    // are cast into each other throughout.
    Formats = new TRadioGroup(QStringLiteral("Formato"), formatNames, 1);
    Formats->setObjectName(QStringLiteral("Formats"));
    for (int f = 0; f < ExportFormatCount; ++f)
        Formats->Button(f)->setObjectName(QStringLiteral("Format%1").arg(f));
    middle->addWidget(Formats);
    WhatExport = new QGroupBox(QStringLiteral("Qué exportar"));
    WhatExport->setObjectName(QStringLiteral("WhatExport"));
    new QVBoxLayout(WhatExport);
    m_whatButtons = new QButtonGroup(this);
    middle->addWidget(WhatExport);
    Options = new QStackedWidget;
    Options->setObjectName(QStringLiteral("Options"));
    // Sized before the loop because AddOption indexes this list by format. m_pageWidgets is filled
    // in the same order, so SelectFormat can index it by format as well.
    m_pageOptions.resize(ExportFormatCount);
    for (int f = 0; f < ExportFormatCount; ++f) {
        QWidget* w = BuildPage(TExportFormat(f));
        m_pageWidgets.push_back(w);
        Options->addWidget(w);
    }
    middle->addWidget(Options, 1);
    page->addLayout(middle);

    auto* exportRow = new QHBoxLayout;
    auto* hint = new QLabel(QStringLiteral("<a href=\"#\">Para exportar a LibreOffice haz clic aquí</a>"));
    hint->setObjectName(QStringLiteral("PDFHintLabel"));
    hint->setTextFormat(Qt::RichText);
    hint->hide(); // shown when a word processor is installed
    // The grid pointer is copied before the dialog is closed, so the call that opens the worksheet
    // does not depend on what closing does to the member.
    connect(hint, &QLabel::linkActivated, this, [this] {
        TGrid* grid = TheGrid;
        reject();
        if (m_host && grid)
            m_host->OpenWorksheet(*grid);
    });
    CopyBut = new QPushButton(QStringLiteral("C&opiar al portapapeles"));
    CopyBut->setObjectName(QStringLiteral("CopyBut"));
    FileBut = new QPushButton(QStringLiteral("E&xportar archivo..."));
    FileBut->setObjectName(QStringLiteral("FileBut"));
    exportRow->addWidget(hint);
    exportRow->addStretch(1);
    exportRow->addWidget(CopyBut);
    exportRow->addWidget(FileBut);
    page->addLayout(exportRow);

    // ---- groups page
    auto* groups = new QWidget;
    groups->setObjectName(QStringLiteral("GroupsSheet"));
    m_pages->addTab(groups, QStringLiteral("Exportar grupos"));
    auto* g = new QGridLayout(groups);
    g->addWidget(new QLabel(QStringLiteral("Exportar formatos:")), 0, 0);
    ExportsSelectList = new QListWidget;
    ExportsSelectList->setObjectName(QStringLiteral("ExportsSelectList"));
    g->addWidget(ExportsSelectList, 1, 0, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("Exportar grupos:")), 0, 1);
    ExportGroupList = new QListWidget;
    ExportGroupList->setObjectName(QStringLiteral("ExportGroupList"));
    ExportGroupList->setSortingEnabled(true);
    g->addWidget(ExportGroupList, 1, 1);
    auto* newRow = new QHBoxLayout;
    auto* newLabel = new QLabel(QStringLiteral("&Nuevo:"));
    NewGroupEdit = new QLineEdit;
    NewGroupEdit->setObjectName(QStringLiteral("NewGroupEdit"));
    newLabel->setBuddy(NewGroupEdit);
    AddBut = new QPushButton(QStringLiteral("&Agregar"));
    AddBut->setObjectName(QStringLiteral("AddBut"));
    newRow->addWidget(newLabel);
    newRow->addWidget(NewGroupEdit, 1);
    newRow->addWidget(AddBut);
    g->addLayout(newRow, 2, 1);
    ZipBox = new QCheckBox(QStringLiteral("Archivos &zip exportados"));
    ZipBox->setObjectName(QStringLiteral("ZipBox"));
    g->addWidget(ZipBox, 3, 1);
    auto* grpButtons = new QHBoxLayout;
    ExportGrpBut = new QPushButton(QStringLiteral("&Exportar grupo..."));
    ExportGrpBut->setObjectName(QStringLiteral("ExportGrpBut"));
    SaveGrpBut = new QPushButton(QStringLiteral("&Guardar"));
    SaveGrpBut->setObjectName(QStringLiteral("SaveGrpBut"));
    grpButtons->addWidget(ExportGrpBut);
    grpButtons->addWidget(SaveGrpBut);
    g->addLayout(grpButtons, 4, 1);
    auto* explain = new QLabel(QStringLiteral(
        "Si ha guardado múltiples formatos de exportación, puede seleccionar un lote y exportar todo a la "
        "vez.\n\nLos nombre de archivos a exportar se basan en el nombre de archivo seleccionado. La "
        "ambigüedad es eliminada con el texto luego del guion en el formato de exportación, por ejemplo. "
        "MiRompecabeza_Solution.png"));
    explain->setWordWrap(true);
    g->addWidget(explain, 5, 0, 1, 2);

    // ---- buttons outside the pages
    auto* bottom = new QHBoxLayout;
    GridPropBut = new QPushButton(QStringLiteral("Prop. de la grilla..."));
    GridPropBut->setObjectName(QStringLiteral("GridPropBut"));
    CluePropBut = new QPushButton(QStringLiteral("&Prop. de la pista..."));
    CluePropBut->setObjectName(QStringLiteral("CluePropBut"));
    DefaultBut = new QPushButton(QStringLiteral("G&uardar por defecto"));
    DefaultBut->setObjectName(QStringLiteral("DefaultBut"));
    auto* closeBut = new QPushButton(QStringLiteral("Cerrar"));
    closeBut->setObjectName(QStringLiteral("CloseBut"));
    bottom->addWidget(GridPropBut);
    bottom->addWidget(CluePropBut);
    bottom->addStretch(1);
    bottom->addWidget(DefaultBut);
    bottom->addWidget(closeBut);
    bottom->addWidget(NewHelpButton(this));
    top->addLayout(bottom);

    // ---- wiring
    connect(closeBut, &QPushButton::clicked, this, &QDialog::reject);
    // idClicked comes from a user's click or from TRadioGroup::SetItemIndex. The setChecked call
    // in SelectFormat does not raise it, so this connection does not call itself again.
    connect(Formats->Group(), &QButtonGroup::idClicked, this, [this](int id) {
        if (id >= 0)
            SelectFormat(TExportFormat(id));
    });
    // Raised by user clicks and not by setChecked, so code that checks these buttons itself has to
    // call WhatClicked or UpdateButtons afterwards.
    connect(m_whatButtons, &QButtonGroup::buttonClicked, this, [this](QAbstractButton* b) { WhatClicked(b); });
    // The action goes through Run so that an exception ends in a message and does not escape into
    // Qt's event loop. The same holds for the other buttons wired this way.
    connect(FileBut, &QPushButton::clicked, this, [this] { Run([this] { FileButClick(); }); });
    connect(CopyBut, &QPushButton::clicked, this, [this] { Run([this] { CopyButClick(); }); });
    connect(SaveFormat, &QPushButton::clicked, this, [this] { Run([this] { SaveFormatClick(); }); });
    connect(DefaultBut, &QPushButton::clicked, this, [this] { Run([this] { SaveDefaultClick(); }); });
    // The grid properties of the puzzle's window (an off-screen grid has none).
    connect(GridPropBut, &QPushButton::clicked, this, [this] {
        if (TheGrid && m_host && m_host->HasGridProperties(*TheGrid))
            Run([this] { m_host->ChangeGridProperties(*TheGrid); });
    });
    connect(CluePropBut, &QPushButton::clicked, this, [this] {
        if (TheGrid)
            Run([this] { TheGrid->ChangeClueFormats(false); });
    });
    connect(NewFormatName, &QLineEdit::textChanged, this, [this] { NewFormatNameChanged(); });
    // activated is raised by the user's choice and not by setCurrentIndex. NewFormatNameChanged
    // can therefore move the selection while a name is being typed without loading that setting.
    // The name is copied, since loading changes the combo box.
    connect(ExportFormatCombo, &QComboBox::activated, this, [this](int i) {
        const QString name = ExportFormatCombo->itemText(i);
        Run([this, name] { LoadSetting(name); });
    });
    ExportFormatCombo->installEventFilter(this);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int i) {
        if (m_pages->widget(i)->objectName() == QStringLiteral("GroupsSheet"))
            GroupsSheetShow();
    });
    // Changing a check mark in code raises itemChanged too, which is why the methods that fill or
    // mark this list block its signals first.
    connect(ExportsSelectList, &QListWidget::itemChanged, this, [this] { GroupButtonRules(); });
    connect(ExportGroupList, &QListWidget::currentRowChanged, this, [this] { SelectGroup(); });
    connect(NewGroupEdit, &QLineEdit::textChanged, this, [this] { GroupButtonRules(); });
    connect(AddBut, &QPushButton::clicked, this, [this] { Run([this] { AddButClick(); }); });
    connect(SaveGrpBut, &QPushButton::clicked, this, [this] { Run([this] { SaveGrpButClick(); }); });
    connect(ExportGrpBut, &QPushButton::clicked, this, [this] { Run([this] { ExportGrpButClick(); }); });
    // Uses clicked and not toggled, so that SelectGroup can set the box from a stored group
    // without this handler running.
    connect(ZipBox, &QCheckBox::clicked, this, [this] {
        if (ExportGroupList->currentItem())
            SaveGrpBut->setEnabled(true);
    });
    // Lets eventFilter see the Delete key in both lists, where it deletes a group or a stored
    // setting.
    ExportGroupList->installEventFilter(this);
    ExportsSelectList->installEventFilter(this);

    // Filling an empty combo box selects its first entry, so the selection is cleared again: no
    // setting has been loaded at this point.
    ExportFormatCombo->addItems(Exporter->GetExportFormatsList());
    ExportFormatCombo->setCurrentIndex(-1);
}

TExportDi::~TExportDi() = default;

// Runs a button's action and turns its exceptions into a message box. EAbort ends the action
// without a message, and its handler has to stand before the general one to have that effect.
void TExportDi::Run(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kCaption, MB_ICONERROR);
    }
}

// Adds a control to a format page and registers it in m_pageOptions, the list that BuildOptions
// writes and LoadSetting reads in this same order. The object name must already be set: it is the
// key in stored settings, so renaming a control cuts it off from settings saved earlier, and it
// also names the label ("PDFColumns" gets "PDFColumnsLabel"). Rows added straight to the layout,
// such as messages, are not stored.
void TExportDi::AddOption(QWidget* page, QWidget* control, const QString& label)
{
    auto* form = static_cast<QFormLayout*>(page->layout());
    if (label.isEmpty()) {
        form->addRow(control);
    } else {
        auto* l = new QLabel(label);
        l->setObjectName(control->objectName() + QStringLiteral("Label"));
        l->setBuddy(control);
        form->addRow(l, control);
    }
    m_pageOptions[size_t(page->property("format").toInt())].push_back(control);
}

// Creates the controls of one format with their starting values and connects their rules. A format
// without options gets an empty page, so the page index still equals the format.
QWidget* TExportDi::BuildPage(TExportFormat f)
{
    // The page is a child of the dialog from the start, so Find can already reach its controls
    // while it is being filled. The "format" property set next tells AddOption which list a
    // control belongs to.
    auto* page = new QWidget(this);
    page->setProperty("format", int(f));
    page->setObjectName(QStringLiteral("OptionPage%1").arg(int(f)));
    new QFormLayout(page);
    auto check = [&](const char* name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption);
        c->setObjectName(QLatin1String(name));
        c->setChecked(on);
        AddOption(page, c);
        return c;
    };
    auto edit = [&](const char* name, const QString& label, const QString& text) {
        auto* e = new QLineEdit(text);
        e->setObjectName(QLatin1String(name));
        AddOption(page, e, label);
        return e;
    };
    auto spin = [&](const char* name, const QString& label, int lo, int hi, int value) {
        auto* s = new QSpinBox;
        s->setObjectName(QLatin1String(name));
        s->setRange(lo, hi);
        s->setValue(value);
        AddOption(page, s, label);
        return s;
    };
    auto radios = [&](const char* name, const QString& title, const QStringList& items, int index, int columns = 1) {
        auto* r = new TRadioGroup(title, items, columns);
        r->setObjectName(QLatin1String(name));
        // Checks the button without raising idClicked, because rules must not run while the page
        // is half built.
        r->Button(index)->setChecked(true);
        AddOption(page, r);
        return r;
    };
    auto radio = [&](const char* name, const QString& caption, bool on, QButtonGroup* group) {
        auto* r = new QRadioButton(caption);
        r->setObjectName(QLatin1String(name));
        // Joined to the group before it is checked, so that the group keeps its buttons exclusive.
        // Each button is still an option of its own, and a setting holds a line for the checked
        // one.
        group->addButton(r);
        r->setChecked(on);
        AddOption(page, r);
        return r;
    };
    switch (f) {
    case ExfRichText: {
        auto* onePara = check("RTFOnePara", QStringLiteral("&Pistas en un párrafo"), false);
        // Starts disabled because "RTFOnePara" starts off; RTFOneParaRules enables the field and
        // its label together.
        edit("RTFSeparator", QStringLiteral("Separador:"), QStringLiteral(" - "))->setEnabled(false);
        Find<QLabel>("RTFSeparatorLabel")->setEnabled(false);
        auto* cols = spin("RTFColumns", QStringLiteral("C&olumnas:"), 1, 20, 1);
        check("RTFWrap", QStringLiteral("&Colocar texto alrededor de grilla"), false)->setEnabled(false);
        edit("RTFClueLineSeparator", QStringLiteral("Separador de pistas:"), QStringLiteral(" "));
        radios("RTFEndCluePeriods", QStringLiteral("Punto al final de las pistas"),
               {QStringLiteral("inalterado"), QStringLiteral("Agregar"), QStringLiteral("Eliminar")}, 0);
        check("RTFLatest", QStringLiteral("Último formato RTF"), true)->setEnabled(false);
        connect(onePara, &QCheckBox::clicked, this, [this] { RTFOneParaRules(); });
        // valueChanged also fires when code changes the number, for example when RTFOneParaRules
        // sets it back to 1, so the column rules follow without a separate call.
        connect(cols, &QSpinBox::valueChanged, this, [this] { RTFColumnRules(); });
        break;
    }
    case ExfPlainTExt: {
        edit("TxtBlockChar", QStringLiteral("&Bloquear:"), QStringLiteral("."));
        edit("TxtVoidChar", QStringLiteral("&Vacío:"), QStringLiteral("."));
        radios("TxtCharSet", QStringLiteral("Conjunto De Caracteres"),
               {QStringLiteral("Windows"), QStringLiteral("UTF-8"), QStringLiteral("Unicode")}, 0);
        radios("TxtAnswerCase", QStringLiteral("May/min de texto de respuestas"),
               {QStringLiteral("Defecto"), QStringLiteral("Mayúsucula"), QStringLiteral("Minúsculas"),
                QStringLiteral("Mayúscula inicial"), QStringLiteral("Mayúscula Iniciales")},
               3);
        edit("TxtClueNum", QStringLiteral("Separador de &número/pista/respuesta:"), QStringLiteral(" "));
        check("TxtAlignRight", QStringLiteral("Núme&ros alineados a la der:"), false);
        check("TxtWithAnswers", QStringLiteral("Pistas con resp&uestas"), false);
        auto* onePara = check("TxtOnePara", QStringLiteral("Pistas en un párrafo"), false);
        // The separator starts hidden along with its label, matching the unchecked "TxtOnePara".
        // Being hidden has an effect beyond looks, since LoadSetting passes over hidden controls.
        edit("TxtOneParaSeparator", QStringLiteral("Separador:"), QStringLiteral(" - "))->hide();
        Find<QLabel>("TxtOneParaSeparatorLabel")->hide();
        edit("TxtClueLineSeparator", QStringLiteral("Separador De Pistas:"), QStringLiteral(" "))->hide();
        Find<QLabel>("TxtClueLineSeparatorLabel")->hide();
        connect(onePara, &QCheckBox::clicked, this, [this] { TxtOneParaRules(); });
        break;
    }
    case ExfPDFPrint: {
        auto* cols = spin("PDFColumns", QStringLiteral("C&olumnas:"), 1, 20, 4);
        check("PDFPageFit", QStringLiteral("&Intentar ajustar en una página"), true);
        check("PDFHeader", QStringLiteral("I&ncluir encabezado"), true);
        check("PDFHeaderB", QStringLiteral("Enca&bezado B"), false);
        auto* layoutGroup = new QButtonGroup(page);
        auto* wrap = radio("PDFWrap", QStringLiteral("&Colocar texto alrededor de grilla"), true, layoutGroup);
        auto* below = radio("PDFBelowOnly", QStringLiteral("&Texto debajo de grilla"), false, layoutGroup);
        auto* answers = check("PDFCluesWithAnswers", QStringLiteral("Pistas con respuestas"), false);
        auto* centred = check("PDFCentred", QStringLiteral("C&entrar grilla"), false);
        // Centring goes with text below the grid and "PDFWrap" starts checked, so the box is
        // hidden until PDFWrapRules shows it.
        centred->hide();
        check("PDFHeaderEachPage", QStringLiteral("Enc&abezado en cada página"), false);
        check("PDFSeparatePages", QStringLiteral("Páginas separadas"), false)->setEnabled(false);
        check("PDFSolSeparate", QStringLiteral("Solución en página final separada"), true)->setEnabled(false);
        check("PDFScaledGrid", QStringLiteral("Escalar grilla para llenar columnas"), false);
        auto* review = new QPushButton(QStringLiteral("Configurar revisión"));
        review->setObjectName(QStringLiteral("SetReviewBut"));
        static_cast<QFormLayout*>(page->layout())->addRow(review);
        connect(cols, &QSpinBox::valueChanged, this, [this] { ColumnRules(); });
        connect(wrap, &QRadioButton::clicked, this, [this] { PDFWrapRules(); });
        connect(below, &QRadioButton::clicked, this, [this] { PDFWrapRules(); });
        // The opposite direction of PDFWrapRules, which clears this box when wrapping is chosen.
        // Checking it moves the layout to text below the grid.
        connect(centred, &QCheckBox::toggled, this, [this](bool on) {
            if (on)
                Find<QRadioButton>("PDFBelowOnly")->setChecked(true);
        });
        // Clues with answers need a single column below the grid. ColumnRules keeps the other side
        // of the rule by clearing this box as soon as there is more than one column, so the last
        // change wins.
        connect(answers, &QCheckBox::toggled, this, [this](bool on) {
            if (!on)
                return;
            Find<QSpinBox>("PDFColumns")->setValue(1);
            Find<QRadioButton>("PDFBelowOnly")->setChecked(true);
        });
        // A preset for a review printout: one column, the numbered solution and the clues with
        // answers. Changing the column count runs ColumnRules, which frees "PDFSeparatePages" and
        // "PDFSolSeparate" before they are given their values below.
        connect(review, &QPushButton::clicked, this, [this] {
            Find<QRadioButton>("PDFBelowOnly")->setChecked(true);
            Find<QSpinBox>("PDFColumns")->setValue(1);
            for (const char* on : {"PDFCluesWithAnswers", "PDFCentred", "PDFSeparatePages", "PDFHeader"})
                Find<QCheckBox>(on)->setChecked(true);
            for (const char* off : {"PDFPageFit", "PDFSolSeparate"})
                Find<QCheckBox>(off)->setChecked(false);
            // setChecked does not raise buttonClicked, so the pairing rule in WhatClicked is not
            // applied here. The two kinds checked do not exclude each other under that rule. The
            // calls that follow do the work a click would have done.
            for (QAbstractButton* b : m_whatButtons->buttons()) {
                const int w = b->property("what").toInt();
                b->setChecked(w == ExpNumSolution || w == ExpClues);
            }
            PDFWrapRules();
            UpdateButtons();
        });
        break;
    }
    case ExfPicture: {
        // The order of these items is relied on elsewhere: BuildOptions maps positions to file
        // types, and the picture rules compare with 1 to 5.
        auto* format = radios("PicFormat", QStringLiteral("Formato de archivo"),
                              {QStringLiteral("Mapa de &bits (bmp)"), QStringLiteral("&TIFF (tif)"),
                               QStringLiteral("&PNG (png)"), QStringLiteral("&JPEG (jpg)"),
                               QStringLiteral("&GIF (gif)"), QStringLiteral("&WebP (webp)")},
                              0, 2);
        auto* target = new QButtonGroup(page);
        auto* byRes = radio("PicTargetRes", QStringLiteral("Solución:"), true, target);
        auto* res = new QComboBox;
        res->setObjectName(QStringLiteral("PicRes"));
        res->setEditable(true);
        res->addItems({QStringLiteral("75"), QStringLiteral("150"), QStringLiteral("200"), QStringLiteral("300"),
                       QStringLiteral("600")});
        res->setEditText(QString::number(m_screenDpi));
        AddOption(page, res, QStringLiteral("PPP"));
        auto* byPix = radio("PicTargetPix", QStringLiteral("Ancho objetivo en píxeles:"), false, target);
        auto* pixels = spin("PicSizePixels", QString(), 50, 10000, 600);
        pixels->setSingleStep(50);
        pixels->setEnabled(false);
        auto* colours = new QComboBox;
        colours->setObjectName(QStringLiteral("PicColors"));
        colours->addItems({QStringLiteral("Monócromo"), QStringLiteral("16 colores"), QStringLiteral("256 colores"),
                           QStringLiteral("16 millones de colores")});
        colours->setCurrentIndex(3);
        AddOption(page, colours, QStringLiteral("C&olores"));
        check("PicAntiAlias", QStringLiteral("&Anti-aliasing (texto liso)"), true);
        // The rules are connected after "PicAntiAlias" exists, because PicColorRules uses that box
        // untested. Connected earlier, setting the colour index above would already have called
        // it.
        connect(format->Group(), &QButtonGroup::idClicked, this, [this] { PicFormatRules(); });
        connect(colours, &QComboBox::currentIndexChanged, this, [this] { PicColorRules(); });
        // An empty field is a normal step while a new number is typed. Without this test
        // PicColorRules would find no number and clear anti-aliasing, which it does not check
        // again later.
        connect(res, &QComboBox::editTextChanged, this, [this](const QString& t) {
            if (!t.isEmpty())
                PicColorRules();
        });
        // The field accepts free text, so eventFilter checks it when it loses the focus.
        res->lineEdit()->installEventFilter(this);
        connect(byRes, &QRadioButton::toggled, this, [this] { PicTargetRules(); });
        connect(byPix, &QRadioButton::toggled, this, [this] { PicTargetRules(); });
        break;
    }
    case ExfMetafile:
        check("MetaUseLines", QStringLiteral("&Para mostrar en pantalla"), false);
        radios("MetaType", QStringLiteral("Tipo"), {QStringLiteral("Mejorado (emf)"), QStringLiteral("Original (wmf)")},
               0);
        break;
    case ExfEPS: {
        auto* kind = new QButtonGroup(page);
        auto* basic = radio("EPSBasicPS", QStringLiteral("Básico con fuente PostScript"), true, kind);
        auto* advanced = radio("EPSAdvancedPS", QStringLiteral("General (inserción fuente)"), false, kind);
        auto* font = new QComboBox;
        font->setObjectName(QStringLiteral("EPSFont"));
        font->setEditable(true);
        for (const char* name : kPostScriptFonts)
            font->addItem(QLatin1String(name));
        AddOption(page, font);
        check("EPSIncTiffPrev", QStringLiteral("Incluir previsualización &TIFF"), true);
        connect(basic, &QRadioButton::clicked, this, [this] { EPSRules(); });
        connect(advanced, &QRadioButton::clicked, this, [this] { EPSRules(); });
        break;
    }
    case ExfXML: {
        auto* cit = check("XMLExcludeCitation", QStringLiteral("Excluir explicación/citación/URL"), false);
        auto* sol = check("XMLExcludeSolution", QStringLiteral("Excluir solución"), false);
        // Together the two connections keep one rule: leaving out the solution implies leaving out
        // the citation. Checking the second box checks the first, and clearing the first clears
        // the second. toggled is raised only on a real change, so they do not call each other
        // endlessly.
        connect(cit, &QCheckBox::toggled, this, [sol](bool on) {
            if (!on)
                sol->setChecked(false);
        });
        connect(sol, &QCheckBox::toggled, this, [cit](bool on) {
            if (on)
                cit->setChecked(true);
        });
        break;
    }
    case ExfAcross:
        check("AcScrambleSolution", QStringLiteral("Cifrar solución"), false);
        check("AcRestrict", QStringLiteral("Restringir solución"), false);
        check("AcDiagramless", QStringLiteral("Resolver como crucigrama blanco"), false);
        // Shows why the format cannot be used with a puzzle. Prepare writes the text; it is not an
        // option and is not stored.
        AcMsg = new QLabel;
        AcMsg->setObjectName(QStringLiteral("AcMsg"));
        static_cast<QFormLayout*>(page->layout())->addRow(AcMsg);
        break;
    case ExfMaestro:
        check("MaestroRestrict", QStringLiteral("Restringir solución"), false);
        check("MaestroCryptic", QStringLiteral("Crucigrama críptico"), false);
        check("MaestroBarred", QStringLiteral("Crucigrama barrado"), false);
        break;
    case ExfCrossdown:
        static_cast<QFormLayout*>(page->layout())->addRow(new QLabel(QStringLiteral("Archivo XWD crossdown")));
        CrossdownMsg = new QLabel;
        CrossdownMsg->setObjectName(QStringLiteral("CrossdownMsg"));
        static_cast<QFormLayout*>(page->layout())->addRow(CrossdownMsg);
        break;
    case ExfIPuz:
        check("ipuzRestrict", QStringLiteral("Restringir solución"), false);
        check("ipuzDelPics", QStringLiteral("Reemplazar imágenes con vacíos"), false);
        break;
    default: break;
    }
    return page;
}

// ---------------------------------------------------------------- preparing

void TExportDi::Prepare(TGrid* grid)
{
    // The grid is used without a test, so it must not be null. The exporter holds its own pointer
    // to it, and both have to be set before the queries below about formats and kinds.
    TheGrid = grid;
    Exporter->TheGrid = grid;
    GridPropBut->setEnabled(m_host && m_host->HasGridProperties(*grid));
    if (auto* hint = findChild<QLabel*>(QStringLiteral("PDFHintLabel")))
        hint->setVisible(!MultipleExport && m_host && m_host->HasWordProcessor() && !grid->IsSudoku()
                         && !grid->IsCoded());
    // Setting the text also runs PicColorRules, so anti-aliasing is adapted to the screen's
    // resolution here.
    Find<QComboBox>("PicRes")->setEditText(QString::number(m_screenDpi));
    DisabledFormats = TExportFormatSet();
    const int w = grid->xmax(), h = grid->ymax();
    // Crossdown takes square grids with an odd side from 11 to 23: 15 by 15 passes, while 14 by
    // 14, 13 by 15 and 25 by 25 do not. A disabled format can still be selected, so that its
    // message can be read, but UpdateButtons keeps its actions off.
    const bool crossdownSize = w == h && (w % 2 == 1) && w >= 11 && w <= 23;
    CrossdownMsg->setText(crossdownSize ? QString() : QStringLiteral("Tamaño no soportado"));
    if (!crossdownSize)
        DisabledFormats.Include(ExfCrossdown);
    AcMsg->clear();
    // A largest dimension of 39 is still accepted; 40 is refused.
    if (grid->MaxDim() >= 40) {
        DisabledFormats.Include(ExfAcross);
        AcMsg->setText(QStringLiteral("Tamaño no soportado"));
    }
    const bool byPosition
        = grid->HasClues() && grid->ClueSettings().ClueProps.ClueNumbering == TClueNumbering::ClByPosition;
    // These options apply to clues numbered by position. Hiding them also makes LoadSetting skip
    // them, so a stored value is not applied to a puzzle that has no use for it.
    for (const char* name : {"RTFClueLineSeparator", "RTFClueLineSeparatorLabel", "RTFEndCluePeriods",
                             "TxtClueLineSeparator", "TxtClueLineSeparatorLabel"})
        Find<QWidget>(name)->setVisible(byPosition);
    Find<QWidget>("TxtClueLineSeparator")->setEnabled(byPosition);
    Find<QWidget>("SetReviewBut")
        ->setVisible(!grid->IsWordSearch() && !grid->IsSudoku() && !grid->IsCoded() && !grid->HasClueSquares());
    // A puzzle with neither clues nor a word list has nothing for the clue options to act on. They
    // are unchecked as well as hidden because BuildOptions does not look at visibility: a hidden
    // box left checked would still be written.
    if (!grid->HasClues() && !grid->IsWordSearch()) {
        auto* answers = Find<QCheckBox>("PDFCluesWithAnswers");
        answers->setChecked(false);
        answers->setEnabled(false);
        answers->hide();
        Find<QCheckBox>("RTFOnePara")->setChecked(false);
        Find<QCheckBox>("RTFOnePara")->hide();
        Find<QWidget>("RTFSeparator")->hide();
        Find<QWidget>("RTFSeparatorLabel")->hide();
        Find<QCheckBox>("TxtOnePara")->setChecked(false);
        Find<QCheckBox>("TxtOnePara")->hide();
        TxtOneParaRules();
        if (grid->IsSudoku()) {
            // For a sudoku the whole rich text page is emptied, labels included, and the boxes
            // that could still write an option are cleared after the loop.
            for (QWidget* c : m_pageOptions[ExfRichText]) {
                c->hide();
                if (auto* label = findChild<QLabel*>(c->objectName() + QStringLiteral("Label")))
                    label->hide();
            }
            Find<QSpinBox>("RTFColumns")->setValue(1);
            Find<QCheckBox>("RTFWrap")->setChecked(false);
            Find<QCheckBox>("RTFLatest")->setChecked(false);
            auto* below = Find<QRadioButton>("PDFBelowOnly");
            below->setChecked(true);
            below->setEnabled(false);
            below->hide();
            Find<QRadioButton>("PDFWrap")->setEnabled(false);
            Find<QRadioButton>("PDFWrap")->hide();
            auto* cols = Find<QSpinBox>("PDFColumns");
            // Changing the value to 1 runs ColumnRules. Disabling the field afterwards makes later
            // runs treat the page as single-column, since that rule asks whether the field is
            // enabled as well as for its value.
            cols->setValue(1);
            cols->setEnabled(false);
            cols->hide();
            Find<QWidget>("PDFColumnsLabel")->hide();
            Find<QCheckBox>("PDFPageFit")->setChecked(false);
            Find<QCheckBox>("PDFPageFit")->setEnabled(false);
            Find<QCheckBox>("PDFSeparatePages")->setEnabled(true);
            Find<QCheckBox>("PDFSolSeparate")->setEnabled(true);
            if (grid->HasClueSquares())
                Find<QWidget>("MetaType")->hide();
        }
    }

    // Showing: the first page, the formats, EPS, the default setting.
    m_pages->setCurrentIndex(0);
    // Formats that this puzzle cannot take lose their button, and the first one left becomes the
    // starting format. LoadSetting later relies on these hidden buttons to refuse a setting.
    const TExportFormatSet allowed = Exporter->CanExportFormats();
    int first = -1;
    for (int f = 0; f < ExportFormatCount; ++f) {
        QAbstractButton* b = Formats->Button(f);
        b->setVisible(allowed.Has(TExportFormat(f)));
        if (first < 0 && allowed.Has(TExportFormat(f)))
            first = f;
    }
    // The member and the free function have the same name, so the call needs the namespace to
    // reach the function.
    BasicEPSCapable = qlx::BasicEPSCapable(*grid);
    Find<QRadioButton>("EPSBasicPS")->setEnabled(BasicEPSCapable);
    EPSRules();
    const QString fontName = grid->Look().Font.Name();
    // Starts at Helvetica, index 12 of kPostScriptFonts. The tests below use parts of names,
    // mostly without the first letter, so that its case does not matter: "Courier New" contains
    // "ourier" and gives 8, the first Courier entry.
    int fontIndex = 12;
    if (fontName.contains(QStringLiteral("Roman")))
        fontIndex = 28;
    else if (fontName.contains(QStringLiteral("ourier")))
        fontIndex = 8;
    else if (fontName.contains(QStringLiteral("ookman")))
        fontIndex = 4;
    else if (fontName.contains(QStringLiteral("Gard")) || fontName.contains(QStringLiteral("entury")))
        fontIndex = 0;
    else if (fontName.contains(QStringLiteral("alatino")) || fontName.contains(QStringLiteral("tiqua")))
        fontIndex = 24;
    if (grid->Look().Font.Style() & fsBold)
        fontIndex += 1;
    if (grid->Look().Font.Style() & fsItalic)
        fontIndex += 2;
    Find<QComboBox>("EPSFont")->setCurrentIndex(fontIndex);
    // Selects a usable format before the default setting is tried, so the dialog has a valid state
    // even if that setting fails to load.
    if (first >= 0)
        SelectFormat(TExportFormat(first));
    // Pictures open on the type last exported; a saved default setting,
    // loaded next, still has the last word.
    if (const int last = m_host ? m_host->LastPictureFormat() : -1; last >= 0 && last <= 5) {
        // The accepted range 0 to 5 covers the six picture types. A missing host gives -1 and
        // leaves the first type chosen.
        Find<TRadioGroup>("PicFormat")->SetItemIndex(last);
        PicFormatRules();
    }
    if (m_host) {
        const QString def = m_host->DefaultSettingName();
        try {
            LoadSetting(def);
            NewFormatName->setText(def);
        } catch (const std::exception&) {
            // No default setting yet, or one this puzzle cannot take.
        }
    }
    // Done after the default setting is loaded, because LoadSetting refuses a format whose button
    // is hidden. If that setting has just chosen one of the two obsolete formats, both stay
    // visible.
    const bool hideObsolete = m_host && m_host->HideObsolete();
    if (hideObsolete) {
        const TExportFormat selected = SelectedFormat();
        if (selected != ExfMaestro && selected != ExfCrossdown) {
            Formats->Button(ExfMaestro)->hide();
            Formats->Button(ExfCrossdown)->hide();
        }
    }
    auto* picFormat = Find<TRadioGroup>("PicFormat");
    // The GIF button stays while it is the chosen type, so the group does not show an empty
    // choice.
    picFormat->Button(kPicFormatGif)->setVisible(!hideObsolete || picFormat->ItemIndex() == kPicFormatGif);
    UpdateButtons();
}

int TExportDi::ShowExport(TGrid* grid)
{
    Prepare(grid);
    return ExecModal(*this);
}

// ---------------------------------------------------------------- formats and whats

TExportFormat TExportDi::SelectedFormat() const
{
    // Falls back to rich text when no format is checked, so callers can use the result as an
    // index.
    const int id = Formats->ItemIndex();
    return id < 0 ? ExfRichText : TExportFormat(id);
}

// Makes a format current. Its button is checked first because RebuildWhats reads the choice back
// through SelectedFormat. While a setting is loading the proposed name is left alone, as
// LoadSetting puts the setting's own name there at the end.
void TExportDi::SelectFormat(TExportFormat f)
{
    Formats->Button(int(f))->setChecked(true);
    RebuildWhats();
    Options->setCurrentWidget(m_pageWidgets[size_t(f)]);
    if (f == ExfPDFPrint)
        ColumnRules();
    if (!IsLoadingOptions)
        NewFormatName->setText(ExportFormatName(f));
    UpdateButtons();
}

// Replaces the buttons for what can be exported. Formats that take several kinds at once get check
// boxes in a non-exclusive group, the others get radio buttons. Without a puzzle there are no
// buttons, and UpdateButtons then disables the actions.
void TExportDi::RebuildWhats()
{
    // buttons() returns a copy of the list, so removing and deleting during the loop is fine.
    // Deleting a button also takes it out of the layout.
    for (QAbstractButton* b : m_whatButtons->buttons()) {
        m_whatButtons->removeButton(b);
        delete b;
    }
    const TExportFormat f = SelectedFormat();
    const bool several = ExportFormatTakesSeveral(f);
    m_whatButtons->setExclusive(!several);
    const TExportWhats whats = TheGrid ? Exporter->CanExportWhats(f) : TExportWhats();
    bool firstDone = false;
    for (int w = 0; w < ExportWhatCount; ++w) {
        if (!whats.Has(TExportWhat(w)))
            continue;
        const QString name = ExportWhatName(TExportWhat(w));
        QAbstractButton* b = several ? static_cast<QAbstractButton*>(new QCheckBox(name, WhatExport))
                                     : static_cast<QAbstractButton*>(new QRadioButton(name, WhatExport));
        // The visible name is also the key of this choice in stored settings, read back by
        // LoadSetting from the button's text. The enum value travels in the "what" property.
        b->setObjectName(name);
        b->setProperty("what", w);
        m_whatButtons->addButton(b);
        WhatExport->layout()->addWidget(b);
        // The first kind offered is preselected, so that a new format can be exported without
        // another click.
        if (!firstDone) {
            b->setChecked(true);
            firstDone = true;
        }
    }
    // Null stands for "no user click": the pairing rule and the new name proposal are skipped, and
    // the EPS and button rules still run.
    WhatClicked(nullptr);
}

// Applies the rules that depend on what is to be exported. "first" is the first checked button; it
// decides whether basic EPS is possible and supplies the proposed name.
void TExportDi::WhatClicked(QAbstractButton* clicked)
{
    QAbstractButton* first = nullptr;
    for (QAbstractButton* b : m_whatButtons->buttons())
        if (b->isChecked() && !first)
            first = b;
    const TExportFormat f = SelectedFormat();
    if (f == ExfEPS) {
        Find<QRadioButton>("EPSBasicPS")
            ->setEnabled(first && BasicEPSCapable
                         && !(TheGrid && !qlx::BasicEPSCapable(*TheGrid, first->property("what").toInt())));
        EPSRules();
    }
    // In a PDF, clues exclude the fill-in list and the solution excludes the numbered solution.
    // Checking one clears its partner; checking ExpSolution, for example, clears ExpNumSolution.
    // Kinds outside these pairs get -1, which matches no button. Loading is left out so that a
    // stored combination stays as it was saved.
    if (f == ExfPDFPrint && clicked && !IsLoadingOptions && clicked->isChecked()) {
        const int w = clicked->property("what").toInt();
        auto partner = [w]() {
            switch (w) {
            case ExpClues: return int(ExpFillIn);
            case ExpFillIn: return int(ExpClues);
            case ExpSolution: return int(ExpNumSolution);
            case ExpNumSolution: return int(ExpSolution);
            default: return -1;
            }
        }();
        for (QAbstractButton* b : m_whatButtons->buttons())
            if (b->property("what").toInt() == partner)
                b->setChecked(false);
        // Looked up again because the button found at the top may be the partner that was just
        // cleared, and its text would then end up in the proposed name.
        first = nullptr;
        for (QAbstractButton* b : m_whatButtons->buttons())
            if (b->isChecked() && !first)
                first = b;
    }
    // Proposes the format name, a dash and the first checked kind. Setting the text calls
    // NewFormatNameChanged, which also selects a stored setting of the same name in the list,
    // without loading it.
    if (!IsLoadingOptions && clicked)
        NewFormatName->setText(ExportFormatName(f) + QStringLiteral(" - ") + (first ? first->text() : QString()));
    UpdateButtons();
}

// Export needs a puzzle, at least one checked kind and a format not disabled for the puzzle's
// size. Copying is limited further to rich text, plain text, pictures and metafiles, and saving a
// setting also needs a name that is not blank.
void TExportDi::UpdateButtons()
{
    bool any = false;
    for (QAbstractButton* b : m_whatButtons->buttons())
        any = any || b->isChecked();
    const TExportFormat f = SelectedFormat();
    const bool can = any && TheGrid && !DisabledFormats.Has(f);
    FileBut->setEnabled(can);
    CopyBut->setEnabled(can && (f == ExfRichText || f == ExfPlainTExt || f == ExfPicture || f == ExfMetafile));
    DefaultBut->setEnabled(can);
    SaveFormat->setEnabled(can && !NewFormatName->text().trimmed().isEmpty());
}

// Reads the state of FileBut in place of repeating its conditions, so UpdateButtons has to set
// that button before SaveFormat is worked out. A name not in the list gives -1 and clears the
// selection.
void TExportDi::NewFormatNameChanged()
{
    SaveFormat->setEnabled(FileBut->isEnabled() && !NewFormatName->text().trimmed().isEmpty());
    ExportFormatCombo->setCurrentIndex(ExportFormatCombo->findText(NewFormatName->text().trimmed()));
}

// ---------------------------------------------------------------- option list

bool TExportDi::ControlValue(QWidget* c, QString& value) const
{
    // Returns false when there is nothing to write, which includes an unchecked button: in a
    // stored setting "off" is a missing line. An editable combo box gives its text, because typed
    // values need not be in its list; a fixed one gives its index.
    if (auto* r = dynamic_cast<TRadioGroup*>(c)) {
        value = QString::number(r->ItemIndex());
        return true;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        if (!b->isChecked())
            return false;
        value = QStringLiteral("1");
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        value = e->text();
        return true;
    }
    if (auto* s = qobject_cast<QSpinBox*>(c)) {
        value = QString::number(s->value());
        return true;
    }
    if (auto* cb = qobject_cast<QComboBox*>(c)) {
        value = cb->isEditable() ? cb->currentText() : QString::number(cb->currentIndex());
        return true;
    }
    return false;
}

// The counterpart of ControlValue. Text that is not a number leaves number controls as they are,
// and a spin box limits a number to its range, so 50000 for "PicSizePixels" becomes 10000.
void TExportDi::SetControlValue(QWidget* c, const QString& value)
{
    bool ok = false;
    if (auto* r = dynamic_cast<TRadioGroup*>(c)) {
        const int i = value.toInt(&ok);
        if (ok)
            r->SetItemIndex(i);
    } else if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        // A radio button is only switched on here. Switching it off is left to its group when
        // another button is checked, since an exclusive group does not let its checked button be
        // cleared directly.
        if (qobject_cast<QRadioButton*>(c)) {
            if (value == QStringLiteral("1"))
                b->setChecked(true);
        } else {
            b->setChecked(value == QStringLiteral("1"));
        }
    } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
        e->setText(value);
    } else if (auto* s = qobject_cast<QSpinBox*>(c)) {
        const int v = value.toInt(&ok);
        if (ok && !value.isEmpty())
            s->setValue(v);
    } else if (auto* cb = qobject_cast<QComboBox*>(c)) {
        if (cb->isEditable()) {
            cb->setEditText(value);
        } else {
            const int i = value.toInt(&ok);
            if (ok && i >= 0 && i < cb->count())
                cb->setCurrentIndex(i);
        }
    }
}

// Rebuilds OptionStrings from nothing for the chosen format: the format name, the file filter, the
// checked kinds and then the page's options. Other formats' pages do not contribute. Each action
// calls this first, so the list matches the dialog at that moment.
void TExportDi::BuildOptions()
{
    const TExportFormat f = SelectedFormat();
    OptionStrings.clear();
    OptionStrings << QStringLiteral("format=") + ExportFormatName(f);
    QString filter;
    if (f == ExfPicture) {
        static const char* const kTypes[][2] = {{"Windows Bitmap", "bmp"}, {"TIFF", "tif"}, {"PNG", "png"},
                                                {"JPEG", "jpg"},           {"GIF", "gif"},  {"WEBP", "webp"}};
        // The clamp turns a missing choice (-1) into 0, so the table is not read out of range.
        // Choice 2 gives the filter "PNG|*.png".
        const int i = std::clamp(Find<TRadioGroup>("PicFormat")->ItemIndex(), 0, 5);
        filter = QLatin1String(kTypes[i][0]) + QStringLiteral("|*.") + QLatin1String(kTypes[i][1]);
        if (m_host && !IsLoadingOptions)
            m_host->SetLastPictureFormat(i);
    } else if (f == ExfMetafile) {
        // The old metafile type is used when it is chosen and the puzzle has no clue squares;
        // otherwise the extension is "emf".
        const bool wmf = Find<TRadioGroup>("MetaType")->ItemIndex() == 1 && TheGrid && !TheGrid->HasClueSquares();
        filter = ExportFormatName(f) + QStringLiteral("|*.") + (wmf ? QStringLiteral("wmf") : QStringLiteral("emf"));
    } else {
        filter = ExportFormatFilter(f);
    }
    OptionStrings << QStringLiteral("filter=") + filter;
    for (QAbstractButton* b : m_whatButtons->buttons())
        if (b->isChecked())
            OptionStrings << b->text() + QStringLiteral("=1");
    // Hidden and disabled controls are written too. The rule methods therefore clear an option
    // that no longer applies and do not just hide it.
    for (QWidget* c : m_pageOptions[size_t(f)]) {
        QString value;
        if (ControlValue(c, value))
            OptionStrings << c->objectName() + u'=' + value;
    }
}

// Applies a stored setting to the dialog, or throws EExportError when this puzzle cannot take its
// format or its kinds. The steps build on each other: the format creates the kind buttons, these
// are then checked, and the option values follow. A failure over the kinds comes after the format
// has already been switched.
void TExportDi::LoadSetting(const QString& name)
{
    // Marks the load for as long as this method runs and clears the mark on every way out, the
    // throws below included. A mark left behind would stop name proposals and the pairing rule for
    // good.
    struct TLoading {
        TExportDi& d;
        explicit TLoading(TExportDi& di)
            : d(di)
        {
            d.IsLoadingOptions = true;
        }
        ~TLoading() { d.IsLoadingOptions = false; }
    } loading(*this);
    OptionStrings = Exporter->LoadSetting(name);
    const TExportFormat f = ExportFormatFromName(OptionValue(OptionStrings, QStringLiteral("format")));
    // isHidden is true only for a button that was hidden itself. isVisible would also be false
    // while the window is not shown yet, which is the case when Prepare loads the default setting.
    if (Formats->Button(int(f))->isHidden()) {
        ExportFormatCombo->setCurrentIndex(-1);
        throw EExportError(QStringLiteral("Formato de exportación no disponible para este tipo de archivo"));
    }
    SelectFormat(f);
    bool any = false;
    for (QAbstractButton* b : m_whatButtons->buttons()) {
        const bool on = OptionBool(OptionStrings, b->text());
        b->setChecked(on);
        // Counts what the setting asks for and not which buttons are checked: in an exclusive
        // group the button preselected by RebuildWhats stays checked until another takes over.
        any = any || on;
    }
    if (!any) {
        ExportFormatCombo->setCurrentIndex(-1);
        // Leaves the dialog with a usable choice before reporting the failure.
        if (!m_whatButtons->buttons().isEmpty())
            m_whatButtons->buttons().first()->setChecked(true);
        WhatClicked(nullptr);
        throw EExportError(
            QStringLiteral("Selección no disponible para exportar formato de archivo ni tipo de rompecabezas"));
    }
    WhatClicked(nullptr);
    for (QWidget* c : m_pageOptions[size_t(f)]) {
        // Controls hidden by Prepare or by a rule keep the values given there. A page that is not
        // in front does not count as hidden here, since isHidden looks at the control itself.
        if (c->isHidden())
            continue;
        const QString key = c->objectName();
        // A missing key falls back to DefaultValues; a setting without "RTFEndCluePeriods", for
        // example, gets 0. For a check box a missing key means off.
        const QString value
            = OptionPresent(OptionStrings, key) ? OptionValue(OptionStrings, key) : OptionValue(DefaultValues, key);
        SetControlValue(c, value);
    }
    // Run after all the values are in, because a stored combination can contradict the column
    // count: with 1 column and "PDFWrap" stored as checked, this moves the choice to
    // "PDFBelowOnly".
    if (f == ExfPDFPrint)
        ColumnRules();
    if (!Find<QRadioButton>("PicTargetPix")->isChecked())
        Find<QRadioButton>("PicTargetRes")->setChecked(true);
    // Comes last, so that no proposal made on the way replaces the name of the loaded setting.
    NewFormatName->setText(name);
    ExportFormatCombo->setCurrentIndex(ExportFormatCombo->findText(name));
    UpdateButtons();
}

// ---------------------------------------------------------------- buttons

void TExportDi::FileButClick()
{
    BuildOptions();
    // For several puzzles the dialog only collects the options and the target folder; the caller
    // then runs ExportFile per puzzle. The folder question starts at the last folder used, or at
    // the host's export folder if there is none yet. Without an answer the dialog stays open.
    if (MultipleExport) {
        const std::optional<QString> folder = m_pickFolder
            ? m_pickFolder(FilesSaveFolder.isEmpty() && m_host ? m_host->ExportFolder() : FilesSaveFolder)
            : std::nullopt;
        if (folder && !folder->isEmpty()) {
            FilesSaveFolder = *folder;
            accept();
        }
        return;
    }
    Exporter->ExportFileOptions(OptionStrings, QString(), QString());
}

// Switches the dialog to exporting several puzzles with one set of options. What belongs to a
// single open puzzle is hidden: copying, the grid and clue properties and the worksheet link.
// Without a folder function the export button has no effect.
void TExportDi::SetMultipleExport(std::function<std::optional<QString>(const QString& start)> pickFolder)
{
    MultipleExport = true;
    m_pickFolder = std::move(pickFolder);
    FileBut->setText(QStringLiteral("Exportar..."));
    for (QWidget* w : {static_cast<QWidget*>(CopyBut), static_cast<QWidget*>(CluePropBut)})
        w->hide();
    for (const char* name : {"PDFHintLabel", "GridPropBut"}) {
        if (auto* w = findChild<QWidget*>(QLatin1String(name)))
            w->hide();
    }
}

// Exports one puzzle of a multiple export. It relies on the OptionStrings and FilesSaveFolder left
// by an accepted dialog and does not read the controls again, so each file gets the same options.
// "a/b.x" goes to the name "b.x" in the chosen folder.
QString TExportDi::ExportFile(TGrid* grid, const QString& puzzleFile)
{
    TheGrid = grid;
    Exporter->TheGrid = grid;
    // The puzzle's own name with the format's extension in place of its own.
    const QString target = QDir(FilesSaveFolder).filePath(QFileInfo(puzzleFile).fileName());
    return Exporter->ExportFileOptions(OptionStrings, QString(), target);
}

// Reached for the four formats that UpdateButtons allows to be copied.
void TExportDi::CopyButClick()
{
    BuildOptions();
    Exporter->ExportFormat(SelectedFormat(), OptionStrings, QString());
}

void TExportDi::SaveFormatClick()
{
    BuildOptions();
    const QString name = NewFormatName->text().trimmed();
    // The name is checked before a file name is made from it and before the question about
    // replacing. An exception from the check is shown by Run, and nothing is saved.
    CheckExportName(name);
    if (QFileInfo::exists(Exporter->ExportFileFileName(name))
        && MsgBox(QStringLiteral("¿Sustituir formato de exportación existente?"), kCaption,
                  MB_OKCANCEL | MB_ICONQUESTION)
            != IDOK)
        return;
    StoreSetting(name);
}

// Saves the options under the name and shows it chosen in the list.
void TExportDi::StoreSetting(const QString& name)
{
    // The list is updated after saving, so a failed save adds no entry. Clearing
    // ExportFormatsUnchanged makes the groups page read its lists again when it is next opened.
    Exporter->SaveSetting(name, OptionStrings);
    if (ExportFormatCombo->findText(name) < 0)
        ExportFormatCombo->addItem(name);
    ExportFormatCombo->setCurrentIndex(ExportFormatCombo->findText(name));
    ExportFormatsUnchanged = false;
}

// Saves the current options under the name that Prepare loads on opening. An existing default is
// replaced without a question, unlike in SaveFormatClick.
void TExportDi::SaveDefaultClick()
{
    BuildOptions();
    const QString name = m_host ? m_host->DefaultSettingName() : QStringLiteral("Default");
    StoreSetting(name);
}

// ---------------------------------------------------------------- control rules

void TExportDi::ColumnRules()
{
    // Wrapping text around the grid needs more than one column, and the other layout options
    // follow from that. With 4 columns wrapping and page fitting are available, separate pages are
    // cleared and the solution is fixed to its own last page. With 1 column the text goes below
    // the grid, page fitting is off and both page options are free.
    auto* cols = Find<QSpinBox>("PDFColumns");
    auto* wrap = Find<QRadioButton>("PDFWrap");
    auto* below = Find<QRadioButton>("PDFBelowOnly");
    auto* fit = Find<QCheckBox>("PDFPageFit");
    auto* sep = Find<QCheckBox>("PDFSeparatePages");
    auto* solSep = Find<QCheckBox>("PDFSolSeparate");
    const bool many = cols->value() > 1;
    // The column field is disabled for a sudoku, which then counts as single-column whatever the
    // number says.
    wrap->setEnabled(many && cols->isEnabled());
    if (many)
        Find<QCheckBox>("PDFCluesWithAnswers")->setChecked(false);
    fit->setEnabled(wrap->isEnabled());
    sep->setEnabled(!wrap->isEnabled());
    solSep->setEnabled(!wrap->isEnabled());
    if (wrap->isEnabled()) {
        solSep->setChecked(true);
    } else {
        below->setChecked(true);
        fit->setEnabled(false);
    }
    if (!sep->isEnabled())
        sep->setChecked(false);
    // setChecked does not raise clicked, so the rules for the layout have to be called here.
    PDFWrapRules();
}

// Centring belongs to text below the grid and scaling to wrapped text, so one of the two boxes is
// shown at a time. Centring is also cleared, because a hidden checked box would still be written.
void TExportDi::PDFWrapRules()
{
    const bool wrap = Find<QRadioButton>("PDFWrap")->isChecked();
    if (wrap)
        Find<QCheckBox>("PDFCentred")->setChecked(false);
    Find<QCheckBox>("PDFCentred")->setVisible(!wrap);
    Find<QCheckBox>("PDFScaledGrid")->setVisible(wrap);
}

// Both options need several columns. Going back to 1 clears them, and raising the count again
// enables them without restoring their marks.
void TExportDi::RTFColumnRules()
{
    const bool many = Find<QSpinBox>("RTFColumns")->value() > 1;
    for (const char* name : {"RTFWrap", "RTFLatest"}) {
        auto* c = Find<QCheckBox>(name);
        c->setEnabled(many);
        if (!many)
            c->setChecked(false);
    }
}

// Clues run together in one paragraph need a separator and cannot use columns, so the count is set
// to 1, which in turn runs RTFColumnRules.
void TExportDi::RTFOneParaRules()
{
    const bool on = Find<QCheckBox>("RTFOnePara")->isChecked();
    Find<QWidget>("RTFSeparator")->setEnabled(on);
    Find<QWidget>("RTFSeparatorLabel")->setEnabled(on);
    auto* cols = Find<QSpinBox>("RTFColumns");
    cols->setEnabled(!on);
    Find<QWidget>("RTFColumnsLabel")->setEnabled(!on);
    if (!cols->isEnabled())
        cols->setValue(1);
    // When the separator between clue lines is blank, as the default single space is, a full stop
    // is added after the clues. Otherwise nothing would mark where one ends.
    if (on && Find<QLineEdit>("RTFClueLineSeparator")->text().trimmed().isEmpty())
        Find<TRadioGroup>("RTFEndCluePeriods")->SetItemIndex(1);
}

// Clues in one paragraph replace alignment, answers and the number separator by a separator of
// their own. The two boxes are cleared as well, so that BuildOptions does not write them while
// they are hidden.
void TExportDi::TxtOneParaRules()
{
    const bool on = Find<QCheckBox>("TxtOnePara")->isChecked();
    for (const char* name : {"TxtAlignRight", "TxtWithAnswers", "TxtClueNum", "TxtClueNumLabel"}) {
        Find<QWidget>(name)->setVisible(!on);
        Find<QWidget>(name)->setEnabled(!on);
    }
    Find<QWidget>("TxtOneParaSeparator")->setVisible(on);
    Find<QWidget>("TxtOneParaSeparatorLabel")->setVisible(on);
    if (on) {
        Find<QCheckBox>("TxtAlignRight")->setChecked(false);
        Find<QCheckBox>("TxtWithAnswers")->setChecked(false);
    }
}

// Anti-aliasing is offered up to 300 dots per inch and not in monochrome: 300 passes, 600 does
// not. Once cleared it stays off until the user checks it again.
void TExportDi::PicColorRules()
{
    auto* colours = Find<QComboBox>("PicColors");
    bool ok = false;
    const int res = Find<QComboBox>("PicRes")->currentText().toInt(&ok);
    auto* aa = Find<QCheckBox>("PicAntiAlias");
    aa->setEnabled(ok && res <= 300 && colours->currentIndex() != 0);
    if (!aa->isEnabled())
        aa->setChecked(false);
    // GIF does not go with 16 million colours. When the colours were changed last the format gives
    // way and becomes PNG (2); when the format was changed last PicFormatRules lowers the colours
    // to 256. Each correction removes the conflict, so the two methods do not call each other in a
    // loop.
    auto* format = Find<TRadioGroup>("PicFormat");
    if (colours->currentIndex() == 3 && format->ItemIndex() == 4)
        format->SetItemIndex(2);
}

void TExportDi::PicFormatRules()
{
    const int f = Find<TRadioGroup>("PicFormat")->ItemIndex();
    auto* colours = Find<QComboBox>("PicColors");
    if (f == 4 && colours->currentIndex() == 3)
        colours->setCurrentIndex(2);
    // TIFF, JPEG and WebP are fixed at 16 million colours, so the field shows that value and is
    // locked.
    if (f == 1 || f == 3 || f == 5) {
        colours->setEnabled(false);
        colours->setCurrentIndex(3);
    } else {
        colours->setEnabled(true);
    }
}

void TExportDi::PicTargetRules()
{
    const bool pix = Find<QRadioButton>("PicTargetPix")->isChecked();
    Find<QSpinBox>("PicSizePixels")->setEnabled(pix);
    Find<QComboBox>("PicRes")->setEnabled(!pix);
}

// Basic EPS needs its button both checked and enabled; otherwise the choice moves to the general
// kind. The font field is set again at the end because that move can clear the basic button after
// the first line has read it.
void TExportDi::EPSRules()
{
    Find<QComboBox>("EPSFont")->setEnabled(Find<QRadioButton>("EPSBasicPS")->isChecked());
    auto* basic = Find<QRadioButton>("EPSBasicPS");
    if (!(basic->isChecked() && basic->isEnabled()))
        Find<QRadioButton>("EPSAdvancedPS")->setChecked(true);
    Find<QComboBox>("EPSFont")->setEnabled(basic->isChecked());
}

// ---------------------------------------------------------------- groups page

void TExportDi::GroupsSheetShow()
{
    // Keeps the page as it was, check marks included, when no setting has been stored since the
    // last filling. Reading the lists again clears the marks.
    if (ExportFormatsUnchanged)
        return;
    // Without blocking, filling the lists would call SelectGroup and GroupButtonRules for
    // half-filled lists.
    ExportGroupList->blockSignals(true);
    ExportGroupList->clear();
    ExportGroupList->addItems(Exporter->GetExportGroupsList());
    ExportGroupList->setCurrentRow(-1);
    ExportGroupList->blockSignals(false);
    ExportsSelectList->blockSignals(true);
    ExportsSelectList->clear();
    for (int i = 0; i < ExportFormatCombo->count(); ++i) {
        auto* item = new QListWidgetItem(ExportFormatCombo->itemText(i), ExportsSelectList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    ExportsSelectList->blockSignals(false);
    SaveGrpBut->setEnabled(false);
    GroupButtonRules();
    ExportFormatsUnchanged = true;
}

// With no setting checked there is nothing to group, so all three buttons are off. Exporting needs
// no group name, saving needs a selected group and adding needs a new name.
void TExportDi::GroupButtonRules()
{
    bool any = false;
    for (int i = 0; i < ExportsSelectList->count(); ++i)
        any = any || ExportsSelectList->item(i)->checkState() == Qt::Checked;
    const QString name = NewGroupEdit->text().trimmed();
    if (!any) {
        AddBut->setEnabled(false);
        SaveGrpBut->setEnabled(false);
        ExportGrpBut->setEnabled(false);
        return;
    }
    // MatchFixedString ignores case, so "web" cannot be added beside "Web".
    AddBut->setEnabled(!name.isEmpty() && ExportGroupList->findItems(name, Qt::MatchFixedString).isEmpty());
    SaveGrpBut->setEnabled(ExportGroupList->currentItem() != nullptr);
    ExportGrpBut->setEnabled(true);
    // Proposes a name for the first group. Setting the text calls this method again, which then
    // enables AddBut; the name is no longer empty, so it stops there.
    if (ExportGroupList->count() == 0 && name.isEmpty())
        NewGroupEdit->setText(QStringLiteral("Mis exportaciones"));
}

void TExportDi::SelectGroup()
{
    QListWidgetItem* item = ExportGroupList->currentItem();
    if (!item)
        return;
    // A group that cannot be read is treated as empty: its settings show unchecked and no message
    // appears.
    try {
        GroupStrings = Exporter->LoadGroup(item->text());
    } catch (const std::exception&) {
        GroupStrings.clear();
    }
    ExportsSelectList->blockSignals(true);
    for (int i = 0; i < ExportsSelectList->count(); ++i) {
        QListWidgetItem* s = ExportsSelectList->item(i);
        s->setCheckState(GroupStrings.contains(s->text()) ? Qt::Checked : Qt::Unchecked);
    }
    ExportsSelectList->blockSignals(false);
    // The zip choice is stored as an extra line, "Zipped", among the setting names of the group.
    ZipBox->setChecked(GroupStrings.contains(QStringLiteral("Zipped")));
    GroupButtonRules();
}

void TExportDi::AddButClick()
{
    const QString name = NewGroupEdit->text().trimmed();
    if (name.isEmpty())
        return;
    CheckExportName(name);
    auto* item = new QListWidgetItem(name);
    // Selecting the new group would call SelectGroup, which would try to load a group not saved
    // yet and so clear the marks the user has just made. The item and not a row is selected
    // because the list sorts itself.
    ExportGroupList->blockSignals(true);
    ExportGroupList->addItem(item);
    ExportGroupList->setCurrentItem(item);
    ExportGroupList->blockSignals(false);
    GroupButtonRules();
    if (SaveGrpBut->isEnabled())
        SaveGrpButClick();
    NewGroupEdit->clear();
}

// Writes the checked settings, and "Zipped" if wanted, as the new content of the selected group.
void TExportDi::SaveGrpButClick()
{
    QListWidgetItem* item = ExportGroupList->currentItem();
    if (!item)
        return;
    GroupStrings.clear();
    for (int i = 0; i < ExportsSelectList->count(); ++i)
        if (ExportsSelectList->item(i)->checkState() == Qt::Checked)
            GroupStrings << ExportsSelectList->item(i)->text();
    if (ZipBox->isChecked())
        GroupStrings << QStringLiteral("Zipped");
    Exporter->SaveGroup(item->text(), GroupStrings);
    SaveGrpBut->setEnabled(false);
}

// Exports what is checked at the moment, so the group need not be saved or even selected.
void TExportDi::ExportGrpButClick()
{
    GroupStrings.clear();
    for (int i = 0; i < ExportsSelectList->count(); ++i)
        if (ExportsSelectList->item(i)->checkState() == Qt::Checked)
            GroupStrings << ExportsSelectList->item(i)->text();
    if (ZipBox->isChecked())
        GroupStrings << QStringLiteral("Zipped");
    Exporter->ExportGroup(GroupStrings, QString());
}

void TExportDi::DeleteGroup()
{
    QListWidgetItem* item = ExportGroupList->currentItem();
    if (!item)
        return;
    // The file goes before the entry, so the group stays listed if the removal throws.
    RemoveProgramFile(Exporter->GroupFileName(item->text()), TRemoveWhy::UserChoice);
    delete item;
    // Deleting the entry can move the selection to a neighbour, and SelectGroup may then enable
    // this button. It is switched off last because that group has just been loaded unchanged.
    SaveGrpBut->setEnabled(false);
}

// Deletes a stored setting after a question, wherever it is known: its file, its entry in the
// first page's list, the groups that contain it and this list. The name is copied because the item
// is gone at the end.
void TExportDi::DeleteSettingFromList()
{
    QListWidgetItem* item = ExportsSelectList->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    QString question = QStringLiteral("¿Eliminar ");
    question += name + u'?';
    if (MsgBox(question, kCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    RemoveProgramFile(Exporter->ExportFileFileName(name), TRemoveWhy::UserChoice);
    const int at = ExportFormatCombo->findText(name);
    if (at >= 0)
        ExportFormatCombo->removeItem(at);
    Exporter->DeleteFromGroups(name);
    // A checked entry was part of the selection shown for the current group, so that group can now
    // be saved again.
    if (item->checkState() == Qt::Checked && ExportGroupList->currentItem())
        SaveGrpBut->setEnabled(true);
    delete item;
}

// Handles the Delete key in the settings combo box and both lists, and checks the picture
// resolution when its field loses the focus. Returning true uses up the key press; other events go
// on to the base class.
bool TExportDi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        if (watched == ExportFormatCombo) {
            MsgBox(QStringLiteral(
                       "Para eliminar un formato de exportación guardado seleccione Grupos de Exportación, haga "
                       "clic en formato de exportación y luego presione tecla borrar."),
                   kCaption, MB_ICONINFORMATION);
            return true;
        }
        if (watched == ExportGroupList) {
            Run([this] { DeleteGroup(); });
            return true;
        }
        if (watched == ExportsSelectList) {
            Run([this] { DeleteSettingFromList(); });
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        auto* res = Find<QComboBox>("PicRes");
        if (res && watched == res->lineEdit()) {
            bool ok = false;
            const int v = res->currentText().toInt(&ok);
            // A resolution must be a positive number.
            if (!ok || v <= 0) {
                // The wrong text is kept for the message before the field is reset to the screen
                // resolution. The reset comes before the message box because the box takes the
                // focus away again: the check then finds a valid number and does not repeat the
                // message.
                const QString bad = res->currentText();
                res->setEditText(QString::number(m_screenDpi));
                res->setFocus();
                MsgBox(QStringLiteral("'") + bad + QStringLiteral("' no es un valor entero válido"), kCaption,
                       MB_ICONERROR);
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
