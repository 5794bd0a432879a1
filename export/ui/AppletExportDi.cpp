// "Exportar rompecabezas interactivo". The boxes mirror the settings record
// (DialogToSettings / SettingsToDialog); the rules of what a puzzle kind can
// offer run after every change of grid, clue properties or settings.

#include "export/ui/AppletExportDi.h"
#include "base/CheckedFile.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/OSProcs.h"
#include "base/Templates.h"
#include "export/WebService.h"
#include "export/ui/JavaProp.h"
#include "export/ui/UploadWaitDi.h"
#include "export/ui/WebExportDialogs.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace qlx {

namespace {

constexpr int kAppletHelpContext = 5004;
constexpr int kAppletHintMs = 8000;
const QString kAppletCaption = QStringLiteral("Exportar A Web");

// The object name given here repeats the field name at each call, so a box can be found by name
// from outside the class. The layout decides the position, and boxes appear in the order of the
// calls.
QCheckBox* AppletBox(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    layout->addWidget(c);
    return c;
}

// AdaptToGrid uses this to decide whether interactive clues can be offered. Any numbering other
// than the two tested here switches them off and ticks text clues instead, unless the grid is
// coded.
bool AppletClueNumberingPlain(const TGrid& g)
{
    const TClueNumbering n = g.ClueSettings().ClueProps.ClueNumbering;
    return n == TClueNumbering::ClNormal || n == TClueNumbering::ClByPosition;
}

} // namespace

// Only widgets and connections are set up here; no grid or settings are read yet. SetForGrid
// supplies the grid and the exporter, and the first showEvent calls Prepare to fill the boxes, so
// SetForGrid has to come before the dialog is shown if the template list is to have entries.
TAppletExportDi::TAppletExportDi(TAppletEnv env, QWidget* parent)
    : QDialog(parent)
    , m_env(std::move(env))
{
    setObjectName(QStringLiteral("AppletExportDi"));
    SetHelpContext(this, 5004);
    setWindowTitle(QStringLiteral("Exportar rompecabezas interactivo"));
    auto* layout = new QVBoxLayout(this);

    auto* templ = new QHBoxLayout;
    JavaTemplateLabel = new QLabel(QStringLiteral("Plan&tilla:"), this);
    JavaTemplate = new QComboBox(this);
    JavaTemplate->setObjectName(QStringLiteral("JavaTemplate"));
    // With this policy a right click emits customContextMenuRequested, which is connected further
    // down to the template menu. Without it that signal would not be emitted.
    JavaTemplate->setContextMenuPolicy(Qt::CustomContextMenu);
    JavaTemplateLabel->setBuddy(JavaTemplate);
    templ->addWidget(JavaTemplateLabel);
    templ->addWidget(JavaTemplate, 1);
    layout->addLayout(templ);

    auto* columns = new QHBoxLayout;
    auto* inc = new QGroupBox(QStringLiteral("Incluir"), this);
    auto* il = new QVBoxLayout(inc);
    JIClues = AppletBox(inc, il, "JIClues", QStringLiteral("Pistas interacti&vas"));
    JSolNum = AppletBox(inc, il, "JSolNum", QStringLiteral("Ví&nculo de solución numerada"));
    JSol = AppletBox(inc, il, "JSol", QStringLiteral("Víncul&o a solución"));
    JTextClues = AppletBox(inc, il, "JTextClues", QStringLiteral("&Pistas de texto"));
    JIncSol = AppletBox(inc, il, "JIncSol", QStringLiteral("In&formación de solución"));
    JIncSol->setToolTip(QStringLiteral(
        "Permite usar botones de indicio y solución, lo que significa que las personas pueden hacer trampas"));
    JPDF = AppletBox(inc, il, "JPDF", QStringLiteral("Vín&culo PDF imprimible"));
    JPDF->setToolTip(
        QStringLiteral("Subir un archivo que se pueda descargar e imprimir para solucionarlo fuera de línea"));
    ClueURLs = AppletBox(inc, il, "ClueURLs", QStringLiteral("URLs de indicios de pistas"));
    ClueURLs->setToolTip(QStringLiteral("Incluir vínculos con pistas para URLs de indicio"));
    auto* sizes = new QGridLayout;
    JClueSize = new QSpinBox(inc);
    JClueSize->setObjectName(QStringLiteral("JClueSize"));
    JClueSize->setRange(8, 24);
    JSqSize = new QSpinBox(inc);
    JSqSize->setObjectName(QStringLiteral("JSqSize"));
    JSqSize->setRange(12, 100);
    auto* cfl = new QLabel(QStringLiteral("F&uente de pista:"), inc);
    cfl->setBuddy(JClueSize);
    auto* sql = new QLabel(QStringLiteral("Cu&adrado:"), inc);
    sql->setBuddy(JSqSize);
    sizes->addWidget(cfl, 0, 0);
    sizes->addWidget(JClueSize, 0, 1);
    sizes->addWidget(sql, 1, 0);
    sizes->addWidget(JSqSize, 1, 1);
    il->addLayout(sizes);
    // The boxes stay together at the top: in upload mode the solution and
    // clue links are hidden, and "Información de solución" and the PDF link
    // move up into their place instead of spreading down the group.
    il->addStretch(1);
    columns->addWidget(inc);

    auto* buts = new QGroupBox(QStringLiteral("Botones"), this);
    auto* bl = new QVBoxLayout(buts);
    JReveal = AppletBox(buts, bl, "JReveal", QStringLiteral("&Revelar (palabra)"));
    JCheck = AppletBox(buts, bl, "JCheck", QStringLiteral("Co&mprobación"));
    JSubmit = AppletBox(buts, bl, "JSubmit", QStringLiteral("Env&iar"));
    JSave = AppletBox(buts, bl, "JSave", QStringLiteral("&Guardar"));
    JRevert = AppletBox(buts, bl, "JRevert", QStringLiteral("R&evertir"));
    JSolBut = AppletBox(buts, bl, "JSolBut", QStringLiteral("&Solución"));
    JRevealLet = AppletBox(buts, bl, "JRevealLet", QStringLiteral("Reve&lar letra"));
    JPencilBut = AppletBox(buts, bl, "JPencilBut", QStringLiteral("Lápi&z"));
    JTimer = AppletBox(buts, bl, "JTimer", QStringLiteral("Cronómetro"));
    columns->addWidget(buts);
    layout->addLayout(columns);

    ExportType = new QGroupBox(QStringLiteral("Tipo de exportación"), this);
    ExportType->setObjectName(QStringLiteral("ExportType"));
    auto* el = new QHBoxLayout(ExportType);
    OnlyJSCheck = AppletBox(ExportType, el, "OnlyJSCheck", QStringLiteral("Solo exportar archivo .js"));
    AlsoExportXMLBox = AppletBox(ExportType, el, "AlsoExportXMLBox", QStringLiteral("Tam&bién exportar .xml"));
    ZippedXml = AppletBox(ExportType, el, "ZippedXml", QStringLiteral("como .jpz"));
    layout->addWidget(ExportType);

    CheckGroup = new QGroupBox(QStringLiteral("Envío/revisión de respuesta"), this);
    CheckGroup->setObjectName(QStringLiteral("CheckGroup"));
    auto* cl = new QHBoxLayout(CheckGroup);
    CheckNone = new QRadioButton(QStringLiteral("Ninguno"), CheckGroup);
    CheckNone->setObjectName(QStringLiteral("CheckNone"));
    CheckMark = new QRadioButton(QStringLiteral("Marcar"), CheckGroup);
    CheckMark->setObjectName(QStringLiteral("CheckMark"));
    CheckSubmit = new QRadioButton(QStringLiteral("Enviar"), CheckGroup);
    CheckSubmit->setObjectName(QStringLiteral("CheckSubmit"));
    for (QRadioButton* r : {CheckNone, CheckMark, CheckSubmit}) {
        cl->addWidget(r);
        // JSubmit is hidden in upload mode, so these three buttons set it in its place: choosing
        // CheckMark or CheckSubmit ticks it and CheckNone clears it. DialogToSettings then reads
        // it like the other button boxes.
        connect(r, &QRadioButton::clicked, this, [this] { JSubmit->setChecked(!CheckNone->isChecked()); });
    }
    CheckNone->setChecked(true);
    CheckGroup->hide();
    layout->addWidget(CheckGroup);
    UploadLabel = new QLabel(QStringLiteral("Selec. opciones para subir directamente a la web."), this);
    UploadLabel->setObjectName(QStringLiteral("UploadLabel"));
    UploadLabel->hide();
    layout->addWidget(UploadLabel);

    auto* grid = new QGridLayout;
    auto button = [&](const char* name, const QString& text, int row, int col) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default unless told otherwise, and a focused one
        // would then take the Enter key. Turning that off leaves Enter to JavExp, the default
        // button.
        b->setAutoDefault(false);
        grid->addWidget(b, row, col);
        return b;
    };
    JavExp = button("JavExp", QStringLiteral("E&xportar página web..."), 0, 0);
    JavExp->setDefault(true);
    AppOptBut = button("AppOptBut", QStringLiteral("Opciones &de applet..."), 0, 1);
    TemSaveBut = button("TemSaveBut", QStringLiteral("Guardar opciones en plantilla"), 0, 2);
    DefSavebut = button("DefSavebut", QStringLiteral("Guardar por defecto"), 1, 2);
    GridPropBut = button("GridPropBut", QStringLiteral("Prop. de la grilla..."), 1, 0);
    CluePropBut = button("CluePropBut", QStringLiteral("Prop. de la pista..."), 1, 1);
    WeboptsBut = button("WeboptsBut", QStringLiteral("Opciones para exportar HTML..."), 2, 0);
    GetSolBut = button("GetSolBut", QStringLiteral("Conseguir solución..."), 2, 1);
    WebAdminBut = button("WebAdminBut", QStringLiteral("Admin. sitio web..."), 3, 0);
    WebAdminBut->hide();
    CloseBut = button("CloseBut", QStringLiteral("Cerrar"), 3, 2);
    grid->addWidget(NewHelpButton(this), 3, 1);
    layout->addLayout(grid);
    // Kept as a member because UploadModeRules moves DefSavebut to another row of this grid.
    m_buttonGrid = grid;

    HTMPopup = new QMenu(this);
    HTMPopup->setObjectName(QStringLiteral("HTMPopup"));
    MenItem = HTMPopup->addAction(QStringLiteral("Usar valores por defecto para esta plantilla"));
    MenItem->setObjectName(QStringLiteral("MenItem"));
    MakeNew = HTMPopup->addAction(QStringLiteral("Crear copia llamada..."));
    MakeNew->setObjectName(QStringLiteral("MakeNew"));
    DelMen = HTMPopup->addAction(QStringLiteral("Eliminar"));
    DelMen->setObjectName(QStringLiteral("DelMen"));
    connect(JavaTemplate, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu entries are enabled afresh on each opening, since the template list and the
        // .set files change while the dialog is open.
        PopupOpening();
        HTMPopup->popup(JavaTemplate->mapToGlobal(pos));
    });
    connect(MenItem, &QAction::triggered, this, &TAppletExportDi::MenItemClick);
    connect(MakeNew, &QAction::triggered, this, &TAppletExportDi::MakeNewClick);
    connect(DelMen, &QAction::triggered, this, &TAppletExportDi::DelMenClick);

    // These two connections use toggled, which also fires when code calls setChecked, so the
    // dependent control follows settings being loaded. The rule connections below use clicked,
    // which fires only on a user action, so boxes set from code do not set off IncSolRule.
    connect(AlsoExportXMLBox, &QCheckBox::toggled, ZippedXml, &QWidget::setEnabled);
    connect(JIClues, &QCheckBox::toggled, JClueSize, &QWidget::setEnabled);
    connect(JIncSol, &QCheckBox::clicked, this, [this] { IncSolRule(JIncSol); });
    for (QCheckBox* b : {JReveal, JCheck, JSolBut, JRevealLet, JPencilBut})
        connect(b, &QCheckBox::clicked, this, [this, b] { IncSolRule(b); });
    connect(JavaTemplate, &QComboBox::currentTextChanged, this, [this] {
        // Until Prepare has finished filling the combo box, a change of text is no choice by the
        // user and must not load template settings.
        if (m_prepared)
            JavaTemplateChange();
    });
    connect(JavExp, &QPushButton::clicked, this, [this] {
        // The same button serves both modes. In bulk mode it only asks for a folder and closes the
        // dialog; ExportFile does the writing later.
        if (m_bulk)
            ExportMultiFiles();
        else
            JavExpClick();
    });
    connect(AppOptBut, &QPushButton::clicked, this, &TAppletExportDi::AppOptButClick);
    connect(TemSaveBut, &QPushButton::clicked, this, &TAppletExportDi::TemSaveButClick);
    connect(DefSavebut, &QPushButton::clicked, this, &TAppletExportDi::SaveOptsClick);
    connect(GridPropBut, &QPushButton::clicked, this, &TAppletExportDi::GridPropButClick);
    connect(CluePropBut, &QPushButton::clicked, this, &TAppletExportDi::CluePropButClick);
    connect(WeboptsBut, &QPushButton::clicked, this, &TAppletExportDi::WeboptsButClick);
    connect(GetSolBut, &QPushButton::clicked, this, &TAppletExportDi::GetSolButClick);
    connect(WebAdminBut, &QPushButton::clicked, this, &TAppletExportDi::WebAdminButClick);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    // AlsoExportXMLBox starts unticked and emits no toggled signal for that, so the matching state
    // is set by hand.
    ZippedXml->setEnabled(false);
}

TAppletExportDi::~TAppletExportDi() = default;

// Can be called again for another puzzle. Each call with a grid builds a new exporter bound to
// that grid, and once the dialog has been prepared it also reapplies the grid rules. Before the
// first show this is left to Prepare, because the settings are not loaded yet.
void TAppletExportDi::SetForGrid(TGrid* AGrid, bool WebPublish)
{
    TheGrid = AGrid;
    if (!AGrid)
        return;
    ClueURLs->setVisible(AGrid->HasClueURLs());
    WebPub = WebPublish;
    // The exporter receives the address of JavaAppProps, not the state of the boxes. That is why
    // the export paths call DialogToSettings before they use it.
    Exporter = std::make_unique<TWebExporter>(m_env.webPort, AGrid, &JavaAppProps);
    Exporter->TemplateDir = m_env.templateDir;
    Exporter->PlayerDir = m_env.playerDir;
    // The extension is shared through a pointer in the environment: JavExpClick writes the last
    // one used back there, and this line hands it to the next exporter.
    if (m_env.htmlExtension)
        Exporter->HTMLExtension = *m_env.htmlExtension;
    if (m_prepared)
        AdaptToGrid();
}

void TAppletExportDi::showEvent(QShowEvent* event)
{
    // Settings are loaded on the first show only. Showing the dialog again keeps what the user has
    // changed.
    if (!m_prepared)
        Prepare();
    // The hints here are long: each stays 8 seconds while this dialog is
    // open (elsewhere the usual time).
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(kAppletHintMs);
    setToolTipDuration(kAppletHintMs);
    QDialog::showEvent(event);
}

// The order matters. LoadSettings fills Choices, which names the template to select; the list is
// then filled with signals blocked; only after m_prepared is set does JavaTemplateChange apply
// that template's own settings over the general ones, and AdaptToGrid has the last word.
void TAppletExportDi::Prepare()
{
    LoadSettings();
    JavaTemplate->blockSignals(true);
    JavaTemplate->clear();
    const QStringList names = Templates();
    JavaTemplate->addItems(names);
    // The saved choice wins, then DefJavaTemplate, then the environment's default template. The
    // search ignores case, and a name that is no longer in the list falls back to the first entry.
    const QString wanted = Choices.Template.isEmpty() ? DefJavaTemplate : Choices.Template;
    const int i = JavaTemplate->findText(wanted.isEmpty() ? m_env.defaultTemplate : wanted, Qt::MatchFixedString);
    JavaTemplate->setCurrentIndex(i >= 0 ? i : 0);
    JavaTemplate->blockSignals(false);
    m_prepared = true;
    JavaTemplateChange();
    AdaptToGrid();
}

void TAppletExportDi::UpdateWebAdminBut()
{
    // Needs both an account store and a user name in it. The button appears only in upload mode
    // and is checked again after the administration dialog closes, because the account may have
    // changed there.
    const bool account = m_env.webAdmin.store && !m_env.webAdmin.store->Account().Username.isEmpty();
    WebAdminBut->setVisible(WebPub && account);
    WebAdminBut->setEnabled(account);
}

void TAppletExportDi::WebAdminButClick()
{
    // The account's requests go to the same service as the upload.
    TWebAdminEnv env = m_env.webAdmin;
    // A service already present in the environment takes precedence; the registry value only fills
    // an empty one. The change is made to a local copy, so m_env keeps its own value.
    if (env.service.isEmpty() && m_env.openRegistry) {
        if (const std::unique_ptr<TRegistry> reg = m_env.openRegistry())
            env.service = reg->ReadString(QStringLiteral("Web service"));
    }
    TWebAdminDi dialog(env, this);
    if (!dialog.LinkProblem.isEmpty())
        MsgBoxWnd(this, dialog.LinkProblem, kAppletCaption, MB_OK | MB_ICONERROR);
    ExecModal(dialog);
    UpdateWebAdminBut();
}

QStringList TAppletExportDi::Templates() const
{
    // The exporter does the listing, so before SetForGrid has been given a grid the result is
    // empty and no template can be selected.
    return Exporter ? Exporter->GetHTMTemplates(QStringLiteral("Java")) : QStringList();
}

// Collects what the default settings are derived from. Without a grid the size and font fields
// keep the initial values of the structure, and only the default template is filled in.
TJavaDefaultsSource TAppletExportDi::DefaultsSource() const
{
    TJavaDefaultsSource src;
    if (TheGrid) {
        src.PuzSize = TheGrid->Look().PuzSize;
        src.Columns = TheGrid->xmax();
        src.Rows = TheGrid->ymax();
        src.ClueFontSize = TheGrid->ClueSettings().ClueFont.Size();
    }
    src.DefaultTemplate = m_env.defaultTemplate;
    return src;
}

// Fills the record and the choices from the registry, or from computed defaults when no registry
// can be opened, then passes them on to the boxes. Unsaved edits in the boxes are overwritten, so
// callers use it only when the general settings are meant to return. They follow it with
// AdaptToGrid, since loading ignores what the grid allows.
void TAppletExportDi::LoadSettings()
{
    std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
    if (reg) {
        const QString key = QStringLiteral("\\") + reg->CurrentPath();
        LoadJavaSettings(*reg, key, JavaAppProps, Choices, DefaultsSource(), WebPub);
    } else {
        ApplyJavaDefaults(JavaAppProps, Choices, DefaultsSource());
    }
    // Only the first non-empty name is kept. Later reloads leave it alone, and DelMenClick goes
    // back to it after a template is deleted.
    if (DefJavaTemplate.isEmpty())
        DefJavaTemplate = Choices.Template;
    // A tick already present survives the load. SetForBulk sets this box before the settings are
    // read, and a stored "off" must not undo that.
    OnlyJSCheck->setChecked(OnlyJSCheck->isChecked() || Choices.OnlyJS);
    AlsoExportXMLBox->setChecked(Choices.AlsoExportXML);
    SettingsToDialog();
}

// The counterpart of DialogToSettings; both must use the same bits for the same boxes. It restores
// ticks without regard to the puzzle kind, so AdaptToGrid has to run afterwards.
void TAppletExportDi::SettingsToDialog()
{
    const TJavaAppProps& p = JavaAppProps;
    JSqSize->setValue(p.SqSize);
    JClueSize->setValue(p.ClueSize);
    JIncSol->setChecked(p.JavaIncSol);
    // The position in this list is the bit number in Buttons. A value of 9 is binary 1001 and
    // ticks JReveal (bit 0) and JSave (bit 3). Reordering the list would change the meaning of
    // settings already saved.
    const QList<QCheckBox*> boxes = {JReveal, JCheck, JSubmit, JSave, JRevert, JSolBut, JRevealLet, JPencilBut, JTimer};
    for (int i = 0; i < boxes.size(); ++i)
        boxes[i]->setChecked((p.Buttons >> i) & 1);
    // This flag has no box in the dialog. It is unpacked into the record here so that
    // DialogToSettings can pack it again unchanged. The write goes through JavaAppProps because p
    // is a const reference.
    JavaAppProps.NumVisible = (p.Opts2 & Opts2NumVisible) != 0;
    JSol->setChecked(p.Opts2 & Opts2SolLink);
    JSolNum->setChecked(p.Opts2 & Opts2NumSolLink);
    ClueURLs->setChecked(p.Opts2 & Opts2ClueHints);
    ZippedXml->setChecked(p.Opts2 & Opts2Zipped);
    JPDF->setChecked(p.Opts2 & Opts2PDF);
    AlsoExportXMLBox->setChecked(p.Opts2 & Opts2AlsoXML);
    // Set explicitly because setChecked emits toggled only when the state really changes, so the
    // connection alone may not run.
    ZippedXml->setEnabled(AlsoExportXMLBox->isChecked());
    JIClues->setChecked(p.ClueOpts & 1);
    JTextClues->setChecked(p.ClueOpts & 2);
    JClueSize->setEnabled(JIClues->isChecked() && JIClues->isEnabled());
}

// Rebuilds the record from the boxes. Handlers that save, export or open the applet options call
// it first, otherwise the last clicks would be missing from JavaAppProps. Options without a box
// here, such as HTMOpts, are left as they are.
void TAppletExportDi::DialogToSettings()
{
    TJavaAppProps& p = JavaAppProps;
    // Same order as the list in SettingsToDialog. With JCheck and JSubmit ticked, bits 1 and 2
    // give 2 + 4 = 6.
    const QCheckBox* boxes[9] = {JReveal, JCheck, JSubmit, JSave, JRevert, JSolBut, JRevealLet, JPencilBut, JTimer};
    p.Buttons = 0;
    for (int i = 0; i < 9; ++i)
        if (boxes[i]->isChecked())
            p.Buttons |= 1 << i;
    p.JavaIncSol = JIncSol->isChecked();
    p.SqSize = JSqSize->value();
    p.IntClues = JIClues->isChecked();
    p.ClueSize = JClueSize->value();
    p.TxtClues = JTextClues->isChecked();
    // The whole mask is rebuilt, so a bit not listed here is lost. Opts2Always is set regardless
    // of the boxes, and NumVisible is carried over from the record.
    p.Opts2 = (p.NumVisible ? Opts2NumVisible : 0) | (JSol->isChecked() ? Opts2SolLink : 0)
        | (JSolNum->isChecked() ? Opts2NumSolLink : 0) | Opts2Always | (ClueURLs->isChecked() ? Opts2ClueHints : 0)
        | (ZippedXml->isChecked() ? Opts2Zipped : 0) | (JPDF->isChecked() ? Opts2PDF : 0)
        | (AlsoExportXMLBox->isChecked() ? Opts2AlsoXML : 0);
    // Holds the same two choices as IntClues and TxtClues, packed into bits: 1 for interactive
    // clues, 2 for text clues, 3 for both. SettingsToDialog reads this form back, so both forms
    // have to be written together.
    p.ClueOpts = (JIClues->isChecked() ? 1 : 0) | (JTextClues->isChecked() ? 2 : 0);
    Choices.AlsoExportXML = AlsoExportXMLBox->isChecked();
    Choices.OnlyJS = OnlyJSCheck->isChecked();
    Choices.Template = JavaTemplate->currentText();
    Choices.ClueTypeEnabled = JIClues->isEnabled();
}

// Clears and disables what the puzzle kind cannot offer. It reads the grid's present properties
// and must run after anything that changes them or reloads the boxes. Running it twice in a row
// gives the same result, so callers need not avoid an extra call.
void TAppletExportDi::AdaptToGrid()
{
    if (!TheGrid)
        return;
    TGrid& g = *TheGrid;
    const bool byLetter = g.IsCoded();
    const bool plainNumbering = AppletClueNumberingPlain(g);
    // Unticks as well as disables, because DialogToSettings looks only at the tick and would
    // otherwise save an option the puzzle cannot offer.
    auto off = [](QCheckBox* b) {
        b->setChecked(false);
        b->setEnabled(false);
    };
    // Everything is enabled first so that a box blocked under earlier properties becomes available
    // again. Its earlier tick is not brought back.
    for (QCheckBox* b : {JIClues, JReveal, JTextClues, JCheck, JRevealLet, JPencilBut})
        b->setEnabled(true);
    // A word search may have interactive clues whatever its numbering. Other kinds need plain
    // numbering and must not be coded; the test further down also rules out Sudoku and grids
    // without clues.
    JIClues->setEnabled(g.IsWordSearch() || (!byLetter && plainNumbering));
    // Coded grids and Sudoku both lose word reveal and text clues, but only a coded grid also
    // loses JCheck.
    if (byLetter || g.IsSudoku()) {
        off(JReveal);
        off(JTextClues);
        if (byLetter)
            off(JCheck);
    }
    if (g.IsWordSearch()) {
        off(JRevealLet);
        off(JPencilBut);
    }
    if (byLetter || g.IsSudoku() || (!g.IsWordSearch() && (!plainNumbering || !g.HasClues())))
        off(JIClues);
    JClueSize->setEnabled(JIClues->isEnabled() && JIClues->isChecked());
    // Raises the square to 25 for a Sudoku with fewer than 10 columns. On a 9-column grid a stored
    // 18 becomes 25, while 30 is left alone.
    if (g.IsSudoku() && g.xmax() < 10 && JSqSize->value() < 25)
        JSqSize->setValue(25);
    // Runs after the Sudoku step and so can raise its result. A value under 40 goes straight to
    // 50, so 39 becomes 50 and 42 stays 42.
    if (g.HasClueSquares() && JSqSize->value() < 40)
        JSqSize->setValue(50);
    // With other numberings JIClues has been switched off unless this is a word search, so the
    // clues are offered as text. The box is only ticked here, not locked.
    if (!plainNumbering && !byLetter)
        JTextClues->setChecked(true);
    // Comes last because upload mode clears JTextClues, which the lines above may just have
    // ticked.
    UploadModeRules();
}

// Switches the dialog between exporting to files and uploading. Each control is set in both
// directions, so it can run repeatedly and after WebPub changes in either direction.
void TAppletExportDi::UploadModeRules()
{
    JavExp->setText(WebPub ? QStringLiteral("Subir a la web")
                           : (m_bulk ? QStringLiteral("Exportar") : QStringLiteral("E&xportar página web...")));
    UploadLabel->setVisible(WebPub);
    CheckGroup->setVisible(WebPub);
    CheckGroup->setToolTip(WebPub ? QStringLiteral("Marcar permite ver cuántas soluciones son correctas. Enviar "
                                                   "recopila información de los solucionadores para que usted vea "
                                                   "cómo lo hicieron.")
                                  : QString());
    JSubmit->setVisible(!WebPub);
    // In upload mode the row of the HTML options (hidden then) takes the
    // defaults button.
    m_buttonGrid->removeWidget(DefSavebut);
    m_buttonGrid->addWidget(DefSavebut, WebPub ? 2 : 1, 2);
    for (QWidget* w : std::initializer_list<QWidget*>{ExportType, WeboptsBut, JavaTemplate, JavaTemplateLabel,
                                                      GetSolBut, TemSaveBut, JSol, JSolNum, JTextClues})
        w->setVisible(!WebPub);
    // The box is hidden in this mode, so a tick left from loaded settings could not be removed by
    // the user and would still reach the record.
    if (WebPub)
        JTextClues->setChecked(false);
    UpdateWebAdminBut();
}

// Keeps the help buttons and the solution data consistent: reveal, check and solution buttons need
// the solution in the export. Removing the solution clears those buttons, and ticking one of them
// brings the solution back.
void TAppletExportDi::IncSolRule(QCheckBox* clicked)
{
    if (clicked == JIncSol) {
        if (!JIncSol->isChecked())
            for (QCheckBox* b : {JReveal, JSolBut, JCheck, JRevealLet})
                b->setChecked(false);
        return;
    }
    // JPencilBut also leads here, but it is not in this list, so ticking it alone does not add the
    // solution. Unticking a button never removes JIncSol.
    for (QCheckBox* b : {JReveal, JCheck, JSolBut, JRevealLet})
        if (b->isChecked())
            JIncSol->setChecked(true);
}

// The path of the selected template without its extension. Callers append ".html" for the page or
// ".set" for its settings.
QString TAppletExportDi::TemplateRoot() const
{
    return QDir(TemplateSubFolder(m_env.templateDir, QStringLiteral("Java"))).filePath(JavaTemplate->currentText());
}

QString TAppletExportDi::SetFileName() const
{
    return JavaSetFileName(m_env.templateDir, JavaTemplate->currentText(), Templates());
}

// A template may have its own settings file, which replaces the general settings while that
// template is selected. LastHadSettings remembers that such settings are loaded. Going from a
// template with a .set file to one without reloads the general settings; going between two
// templates without one keeps the user's unsaved edits.
void TAppletExportDi::JavaTemplateChange()
{
    const QString set = SetFileName();
    if (!set.isEmpty() && QFileInfo::exists(set)) {
        try {
            if (LoadJavaSetFile(set, JavaAppProps)) {
                LastHadSettings = true;
                SettingsToDialog();
                AdaptToGrid();
            }
        } catch (const std::exception& e) {
            MsgBox(ExceptionText(e), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        }
        return;
    }
    if (LastHadSettings) {
        LastHadSettings = false;
        LoadSettings();
        AdaptToGrid();
    }
}

// Saves the boxes as the general settings. The selected template's own .set file is removed as
// well, since it would otherwise override the saved values the next time that template is chosen.
// Nothing is removed when the registry cannot be opened.
void TAppletExportDi::SaveOptsClick()
{
    DialogToSettings();
    std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
    if (!reg)
        return;
    const QString set = SetFileName();
    if (!set.isEmpty())
        RemoveProgramFile(set, TRemoveWhy::UserChoice);
    SaveJavaSettings(*reg, QStringLiteral("\\") + reg->CurrentPath(), JavaAppProps, Choices, WebPub);
    // The record now holds general settings, so moving to a template without a .set file needs no
    // reload.
    LastHadSettings = false;
    ShowHintDlg(kAppletCaption,
                QStringLiteral("Estas opciones serán usadas cada vez que abra esta ventana. Todas l\rLas plantillas "
                               "HTML que no tienen sus propias configuraciones eso usarán éstas."),
                0x4000, QString(), HINT_OK, kAppletHelpContext);
}

// Writes the record beside the template instead of into the registry, so it applies to this
// template only. After a write error LastHadSettings stays as it was.
void TAppletExportDi::TemSaveButClick()
{
    DialogToSettings();
    const QString set = SetFileName();
    if (set.isEmpty())
        return;
    try {
        WriteJavaSetFile(set, JavaAppProps);
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    LastHadSettings = true;
    ShowHintDlg(kAppletCaption,
                QStringLiteral("Estas opciones serán usadas cada vez que exporte usando esta plantilla HTML."), 0x8000,
                QString(), HINT_OK, kAppletHelpContext);
}

void TAppletExportDi::AppOptButClick()
{
    // The options dialog starts from the record, so pending clicks are stored in it first.
    // Cancelling leaves the record with exactly those values.
    DialogToSettings();
    TJavaProp dialog(this);
    dialog.SetProps(JavaAppProps, TheGrid && TheGrid->IsCoded(), WebPub);
    const int r = ExecModal(dialog);
    if (r != QDialog::Accepted)
        return;
    dialog.GetProps(JavaAppProps);
    // Either option needs the solution in the export. IncSolRule listens only to user clicks, so
    // the box is ticked here directly.
    if (JavaAppProps.ShowWrongLets || JavaAppProps.JavaCompleteIfCorrect)
        JIncSol->setChecked(true);
    AdaptToGrid();
}

// HTMOpts has no box in this dialog, so neither transfer between boxes and record is needed. The
// exporter gets the new values in ExportTo.
void TAppletExportDi::WeboptsButClick()
{
    THTMLOptDi dialog(this);
    dialog.SetOpts(JavaAppProps.HTMOpts);
    const int r = ExecModal(dialog);
    if (r == QDialog::Accepted)
        dialog.GetOpts(JavaAppProps.HTMOpts);
}

// Copies the expected answer text to the clipboard. The format follows FriendlySubmit: either the
// solution lines that GetXML collects, joined with CRLF, or the grid's progress string. The
// current boxes are stored first because GetXML works from the record.
void TAppletExportDi::GetSolButClick()
{
    if (!TheGrid || !Exporter)
        return;
    DialogToSettings();
    QString text;
    if (JavaAppProps.FriendlySubmit) {
        QStringList list;
        Exporter->GetXML(QString(), false, true, &list, false, false);
        text = list.join(QStringLiteral("\r\n"));
    } else {
        text = TheGrid->GetJavaProgressString();
    }
    if (m_env.port)
        m_env.port->SetClipboardText(text);
    MsgBox(QStringLiteral("La solución para este rompecabezas, retornada por el botón Enviar, ha sido copiada al "
                          "portapapeles para que ahora la pegue en otro programa.\r \rUsted puede usar esto en un "
                          "script en su web para comprobar si la solución enviada es correcta. Las palabras de la "
                          "solución con y sin formato están separadas por una tabulación."),
           QStringLiteral("Exportar"), MB_OK | MB_ICONINFORMATION);
}

void TAppletExportDi::GridPropButClick()
{
    if (m_env.port)
        m_env.port->GridProperties();
    // The numbering or clues may have changed in the properties dialog, and these decide which
    // boxes are allowed.
    AdaptToGrid();
    ShowHintDlg(kAppletCaption,
                QStringLiteral("Nota: Las prop. de grilla y pista se guardan en la plantilla del rompecabezas, NO en "
                               "la plantilla HTML."),
                8192, QString(), HINT_OK, kAppletHelpContext);
}

void TAppletExportDi::CluePropButClick()
{
    if (m_env.port)
        m_env.port->ClueProperties(this);
    AdaptToGrid();
    ShowHintDlg(kAppletCaption,
                QStringLiteral("Nota: Las prop. de grilla y pista se guardan en la plantilla del rompecabezas, NO en "
                               "la plantilla HTML."),
                8192, QString(), HINT_OK, kAppletHelpContext);
}

// Shared by the single export and the bulk run. The caller must have checked Exporter. Failures
// come out as exceptions: JavExpClick turns them into messages, while ExportFile passes them on to
// its own caller.
void TAppletExportDi::ExportTo(const QString& name, bool silent)
{
    DialogToSettings();
    // The .js path returns before any template is looked at, so it works even when the template
    // list is empty.
    if (OnlyJSCheck->isChecked()) {
        Exporter->GetXML(name, false, false, nullptr, true, AlsoExportXMLBox->isChecked());
        return;
    }
    THTMExportOpts opts;
    opts.DoSol = JSol->isChecked();
    opts.DoNumSol = JSolNum->isChecked();
    opts.DoPDF = JPDF->isChecked();
    opts.DoTextClues = JTextClues->isChecked();
    opts.DoPuz = false;
    opts.DoGridClueColumns = false;
    opts.ColumnNum = 0;
    opts.HTMOpts = JavaAppProps.HTMOpts;
    const QString templ = JavaTemplate->currentText();
    // The name goes into a file path, so it must be a plain file name and still be listed on disk.
    // This also covers an empty combo box and a template removed since the list was filled.
    if (!IsPlainFileName(templ) || !Templates().contains(templ))
        throw SimpleMessageException(QStringLiteral("No se encontraron plantillas"));
    Exporter->ExportHTMLWithTemplate(TemplateRoot() + QStringLiteral(".html"), name, opts, true,
                                     AlsoExportXMLBox->isChecked(), ZippedXml->isChecked(), silent);
}

// Upload mode branches off before any file name is asked for. Otherwise the order is: ask for the
// name, remember its extension, offer to store a new folder, export. An EAbort ends the export
// without a message.
void TAppletExportDi::JavExpClick()
{
    if (!Exporter)
        return;
    if (WebPub) {
        DialogToSettings();
        WebUpload();
        return;
    }
    try {
        std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
        const QString javaFolder = reg ? reg->ReadString(QStringLiteral("Java Folder")) : QString();
        QString name;
        if (!Exporter->GetHTMLName(name, javaFolder, OnlyJSCheck->isChecked()))
            return;
        if (m_env.htmlExtension)
            *m_env.htmlExtension = Exporter->HTMLExtension;
        // A slash is added and case is ignored, so a stored "C:/Web/" matches a file chosen in
        // "c:/web" and the question is not asked again.
        const QString folder = QFileInfo(name).absolutePath() + QStringLiteral("/");
        if (reg && folder.toUpper() != javaFolder.toUpper()
            && MsgBox(QStringLiteral("¿Guardar este directorio por defecto para la exportación de rompecabezas "
                                     "interactivos?"),
                      QStringLiteral("Exportar"), MB_YESNO | MB_ICONQUESTION)
                == IDYES)
            reg->WriteString(QStringLiteral("Java Folder"), folder);
        // The registry object is released before the export starts, as nothing after this point
        // needs it.
        reg.reset();
        ExportTo(name, false);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
    }
}

// ---- upload

QString TAppletExportDi::SubType() const
{
    if (CheckMark->isChecked())
        return QStringLiteral("Mark");
    if (CheckSubmit->isChecked())
        return QStringLiteral("Submit");
    return QStringLiteral("None");
}

void TAppletExportDi::ShowConnectError(const QString& detail)
{
    QString text
        = QStringLiteral("No se pudo conectar al sitio web. Asegúrese de estar en línea e inténtelo nuevamente.");
    if (!detail.isEmpty())
        text += QStringLiteral("\r\r") + detail;
    MsgBoxWnd(this, text, QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
}

// Builds a form from the puzzle in a temporary folder, sends it, and opens the address in the
// reply. Everything that can refuse the upload is checked before the cursor changes or a file is
// written. The caller must already have run DialogToSettings.
void TAppletExportDi::WebUpload()
{
    if (!TheGrid || !Exporter)
        return;
    std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
    const QString service = reg ? reg->ReadString(QStringLiteral("Web service")) : QString();
    reg.reset();
    const QUrl url = WebServiceURL(service, QStringLiteral("/scripts/new_puzzle.php"));
    if (url.isEmpty()) {
        MsgBoxWnd(this,
                  QStringLiteral("La publicación en la web no está configurada: falta la dirección del servicio web "
                                 "(valor \"Web service\" de la clave del producto). No se envió nada."),
                  QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    if (!WebAddressAllowed(url)) {
        MsgBoxWnd(this,
                  QStringLiteral("La dirección del servicio web (valor \"Web service\" de la clave del producto) no "
                                 "es una dirección https. No se envió nada."),
                  QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }

    // The hourglass and the dialog's state come back however the upload
    // ends; the temporary files go with their private folder.
    struct TUploadRestore {
        QWidget* dialog;
        ~TUploadRestore()
        {
            dialog->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    };
    // Qt keeps override cursors on a stack, so each set needs one matching restore. The guard is
    // created on the next line, with no way to leave the function in between.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TUploadRestore restore{this};
    TWebResult result;
    try {
        // Declared inside the try block, so when an exception is thrown the folder has already
        // been deleted by the time the handler shows its message.
        QTemporaryDir work;
        if (!work.isValid())
            throw SimpleMessageException(QStringLiteral("No se pudo crear una carpeta temporal."));
        const QString fileName = TheGrid->FileState().FName;
        // Only the bare file name, made web-safe, is sent. For an unsaved puzzle it is empty: the
        // "filename" field is then left out and the files use the stem "puzzle", giving puzzle.jpz
        // and puzzle.pdf.
        const QString base
            = fileName.isEmpty() ? QString() : TWebExporter::WebSafe(QFileInfo(fileName).completeBaseName());
        const QString stem = base.isEmpty() ? QStringLiteral("puzzle") : base;
        const QString xmlFile = work.filePath(stem + QStringLiteral(".jpz"));
        QStringList solutions;
        Exporter->GetXML(xmlFile, true, true, &solutions, false, false);
        TWebForm form;
        if (!base.isEmpty())
            form.AddText(QStringLiteral("filename"), base);
        form.AddText(QStringLiteral("sub_type"), SubType());
        QFile xml(xmlFile);
        if (!xml.open(QIODevice::ReadOnly))
            throw SimpleMessageException(QStringLiteral("No se pudo leer el archivo temporal del rompecabezas."));
        form.AddFile(QStringLiteral("xml_file"), QFileInfo(xmlFile).fileName(), xml.readAll());
        xml.close();
        if (JPDF->isChecked()) {
            const QString pdfFile = work.filePath(stem + QStringLiteral(".pdf"));
            // The dialog takes no input while the PDF is being made. If that throws, the second
            // setEnabled is skipped and the guard above enables the dialog again.
            setEnabled(false);
            TheGrid->GetPDFFile(pdfFile);
            setEnabled(true);
            QFile pdf(pdfFile);
            if (!pdf.open(QIODevice::ReadOnly))
                throw SimpleMessageException(QStringLiteral("No se pudo leer el PDF del rompecabezas."));
            form.AddFile(QStringLiteral("pdf_file"), QFileInfo(pdfFile).fileName(), pdf.readAll());
            pdf.close();
            QFile::remove(pdfFile);
        }
        result = RunWebRequest(this, url, &form);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
        return;
    }
    // A failed request is reported as a connection problem. Past this point there is a reply,
    // which may still lack a usable address.
    if (!result.Ok) {
        ShowConnectError(result.Error);
        return;
    }
    const QString reply = result.Reply.trimmed();
    const QString address = UploadReplyAddress(reply);
    // An opened page is the only sign of success; no message is shown. In the other cases the user
    // sees the reply, or a fixed text when there is nothing to display.
    if (!address.isEmpty() && OpenURL(address, true))
        return;
    QString shown = WebReplyForDisplay(reply);
    if (shown.isEmpty())
        shown = QStringLiteral("El sitio web no devolvió la dirección del rompecabezas.");
    else if (!address.isEmpty())
        shown = QStringLiteral("No se puede abrir la dirección que devolvió el sitio web:\r\r") + shown;
    MsgBoxWnd(this, shown, QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
}

// ---- template menu

void TAppletExportDi::PopupOpening()
{
    const int n = JavaTemplate->count();
    const QString set = SetFileName();
    MenItem->setEnabled(!set.isEmpty() && QFileInfo::exists(set));
    // The last remaining template cannot be deleted from the menu, so the combo box does not end
    // up empty this way.
    DelMen->setEnabled(n > 1);
    MakeNew->setEnabled(n > 0);
}

// Drops the template's own settings file and goes back to the general settings at once. The flag
// is cleared because nothing specific to the template is loaded any more.
void TAppletExportDi::MenItemClick()
{
    const QString set = SetFileName();
    if (!set.isEmpty())
        RemoveProgramFile(set, TRemoveWhy::UserChoice);
    LastHadSettings = false;
    LoadSettings();
    AdaptToGrid();
}

// Copies the selected template under a new name and selects the copy. Nothing in the combo box
// changes until the file is in place, so a failed copy leaves both the list and an existing target
// as they were.
void TAppletExportDi::MakeNewClick()
{
    const QString current = JavaTemplate->currentText();
    if (current.isEmpty() || !m_env.port)
        return;
    const std::optional<QString> typed
        = m_env.port->InputText(this, QStringLiteral("Nueva plantilla HTML"), QStringLiteral("Nuevo nombre: "),
                                QStringLiteral("Copia de %1").arg(current));
    if (!typed)
        return;
    const QString name = typed->trimmed();
    // The typed text becomes part of a path, so anything that is not a plain file name is refused
    // before the path is built.
    if (!IsPlainFileName(name)) {
        MsgBox(QStringLiteral("«%1» no es un nombre de plantilla válido.").arg(*typed),
               QStringLiteral("Nueva plantilla HTML"), MB_OK | MB_ICONERROR);
        return;
    }
    const QDir dir(TemplateSubFolder(m_env.templateDir, QStringLiteral("Java")));
    const QString target = dir.filePath(name + QStringLiteral(".html"));
    if (QFileInfo::exists(target)) {
        // Even after a yes, copying a template onto itself is skipped. The names are compared
        // without case, so "Base" and "base" count as the same.
        if (MsgBox(QStringLiteral("El archivo  %1 ya existe. ¿Desea reemplazarlo?").arg(target),
                   QStringLiteral("Nueva plantilla HTML"), MB_YESNO | MB_ICONQUESTION)
                != IDYES
            || name.toUpper() == current.toUpper())
            return;
    }
    // Copied under a temporary name first: the existing template goes only
    // once its replacement is complete.
    const QString temp = NewOwnTempName(dir.absolutePath(), QStringLiteral(".html"));
    if (!CopyFileChecked(TemplateRoot() + QStringLiteral(".html"), temp)) {
        RemoveProgramFile(temp, TRemoveWhy::OwnTemporary);
        MsgBox(QStringLiteral("No se pudo copiar la plantilla a %1.").arg(target),
               QStringLiteral("Nueva plantilla HTML"), MB_OK | MB_ICONERROR);
        return;
    }
    if (!MoveFileOver(temp, target)) {
        RemoveProgramFile(temp, TRemoveWhy::OwnTemporary);
        MsgBox(QStringLiteral("No se pudo copiar la plantilla a %1.").arg(target),
               QStringLiteral("Nueva plantilla HTML"), MB_OK | MB_ICONERROR);
        return;
    }
    // A .set file left from a replaced template of this name would otherwise apply to the new
    // copy. The source's own .set file is not copied either, so the copy starts with the general
    // settings.
    RemoveProgramFile(dir.filePath(name + QStringLiteral(".set")), TRemoveWhy::UserChoice);
    // Removing, adding and sorting would each change the current text and could load settings for
    // a passing selection. With signals blocked, JavaTemplateChange runs once, for the final one.
    JavaTemplate->blockSignals(true);
    // A replaced template is already listed, perhaps in different case. Its entry is removed first
    // so the name does not appear twice.
    const int old = JavaTemplate->findText(name, Qt::MatchFixedString);
    if (old >= 0)
        JavaTemplate->removeItem(old);
    JavaTemplate->addItem(name);
    JavaTemplate->model()->sort(0);
    JavaTemplate->setCurrentIndex(JavaTemplate->findText(name, Qt::MatchFixedString));
    JavaTemplate->blockSignals(false);
    JavaTemplateChange();
}

// After the deletion the general settings are loaded, the list is read again from disk, and
// DefJavaTemplate or else the first entry is selected. If that template has its own .set file,
// JavaTemplateChange then puts its settings on top.
void TAppletExportDi::DelMenClick()
{
    // Taken before the list is refilled, because TemplateRoot depends on the current selection.
    const QString root = TemplateRoot();
    if (!IsPlainFileName(JavaTemplate->currentText()) || !Templates().contains(JavaTemplate->currentText()))
        return;
    DeleteToRecycleBin(this, root + QStringLiteral(".html"), true);
    if (QFileInfo::exists(root + QStringLiteral(".set")))
        DeleteToRecycleBin(this, root + QStringLiteral(".set"), true);
    LastHadSettings = false;
    LoadSettings();
    JavaTemplate->blockSignals(true);
    JavaTemplate->clear();
    JavaTemplate->addItems(Templates());
    const int i = JavaTemplate->findText(DefJavaTemplate, Qt::MatchFixedString);
    JavaTemplate->setCurrentIndex(i >= 0 ? i : 0);
    JavaTemplate->blockSignals(false);
    JavaTemplateChange();
    AdaptToGrid();
}

// ---- bulk conversion

void TAppletExportDi::SetForBulk()
{
    m_bulk = true;
    JavExp->setText(QStringLiteral("Exportar"));
    OnlyJSCheck->setChecked(true);
}

// Only picks the target folder. accept() closes the dialog, but ExportFile still reads the boxes
// for every puzzle, so the dialog object has to stay alive until the run is over.
void TAppletExportDi::ExportMultiFiles()
{
    if (!m_env.port)
        return;
    std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
    const QString start = reg ? reg->ReadString(QStringLiteral("Java Folder")) : QString();
    const std::optional<QString> folder = m_env.port->ChooseFolder(this, start);
    if (!folder || folder->isEmpty())
        return;
    FilesSaveFolder = *folder;
    accept();
}

// Gives each source file its own target name, since files from different folders may share one.
// "a/Uno.x", "b/uno.x" and "c/UNO.x" become Uno, uno_2 and UNO_3. Names are remembered in upper
// case because a file system may ignore case. The check covers names given out by this dialog, not
// files already in the folder.
QString TAppletExportDi::BulkTarget(const QString& Fname)
{
    const QString ext = OnlyJSCheck->isChecked() ? QStringLiteral(".js") : QStringLiteral(".html");
    QString folder = FilesSaveFolder;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString base = TWebExporter::WebSafe(QFileInfo(Fname).completeBaseName());
    QString name = base;
    for (int n = 2; m_bulkNames.contains(name.toUpper()); ++n)
        name = base + QStringLiteral("_%1").arg(n);
    m_bulkNames << name.toUpper();
    return folder + name + ext;
}

// Exports the grid last passed to SetForGrid; Fname only supplies the target name. For each puzzle
// SetForGrid must therefore come first, and a folder must have been chosen in ExportMultiFiles.
// Without an exporter the call does nothing and uses up no name.
void TAppletExportDi::ExportFile(const QString& Fname)
{
    if (!Exporter)
        return;
    ExportTo(BulkTarget(Fname), true);
}

} // namespace qlx
