/*
 * Leads the user from a puzzle style, through a template and a size, to a stored pattern or shape
 * and on to a fill. A style button runs StyleClick, a size runs SizeClick and StartWithNewSize,
 * and that method either closes the wizard with the puzzle ready or goes on to the pattern page.
 * The puzzle window being built is TheForm, made by Prepare and given up by Discard; pattern
 * previews use an invisible one, and confirming prepares a visible one on which the pattern and
 * the theme words are laid again. Work that follows the wizard is posted to the form or to the
 * host's context, because CloseWizard schedules the wizard's own deletion. The m_filling flag
 * mutes the list handlers while code refills a list, after which the code calls the handler itself
 * where one is needed.
 */
#include "newpuzzle/ui/StartWizDi.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/WindowProcs.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/Hourglass.h"
#include "base/Language.h"
#include "base/OSProcs.h"
#include "base/Templates.h"
#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/History.h"
#include "newpuzzle/ui/CustomSudokuForm.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace qlx {

namespace {

// Turns null by itself when the wizard is destroyed. CloseWizard clears it earlier, so a wizard
// that only waits for its deletion no longer counts as open.
QPointer<TStartWizDi> g_wizard;

// Remembered for the run of the program: the last custom size with the
// template it was used with, and the last library pattern used.
struct {
    // Index in the host's template list, as TemIndex gives it; -1 until a custom size has been
    // used.
    int tem = -1;
    QPoint size;
} s_customSize;
struct {
    QString lib;
    // Position among the patterns of one size, not in the whole library file. SetGridLibrary
    // checks it against the number of patterns loaded: an index of 12 is ignored when the size
    // shown has 8.
    int index = -1;
} s_lastPattern;

// The position of a name is cast to TMakeStyle in MakeStyleFromName, so the order must stay that
// of the enum: "Sudoku" at position 5 becomes TMakeStyle(5).
const char* const kStyleNames[]
    = {"Standard", "American", "Vocab", "Shape", "Other", "Sudoku", "WordSearch", "Barred", "ClueSq", "Coded"};

// The caption holds UTF-8 text with its shortcut mark, so it goes through fromUtf8 before it is
// shown. Style steers the path through the wizard, while tem only names the template to select
// first.
struct TBuiltIn {
    const char* caption;
    TMakeStyle style;
    const char* tem;
};
// Entry i belongs to button i + 1, since tag 0 is kept for the button that uses the template list.
// Other code relies on the positions: button 4 opens the shape page, and ReRun presses 3 for
// vocabulary and 5 for word search. Style and template may differ, as in the third entry, which
// runs the vocabulary style on the "Standard" template.
const TBuiltIn kBuiltIn[9] = {
    {"&Críptico o rápido", TMakeStyle::msStandard, "Standard"},
    {"&Americano", TMakeStyle::msAmerican, "American"},
    {"&Forma libre/Vocabulario", TMakeStyle::msVocab, "Standard"},
    {"F&orma", TMakeStyle::msShape, "Shape"},
    {"&Sopa de letras", TMakeStyle::msWordSearch, "Word Search"},
    {"Sudo&ku", TMakeStyle::msSudoku, "Sudoku"},
    {"A&utodefinido", TMakeStyle::msStandard, "Clues in squares"},
    {"&Barrado", TMakeStyle::msBarred, "Barred"},
    {"Cifra&do", TMakeStyle::msCoded, "Coded"},
};

const QString kNewPuzzle = QStringLiteral("New Puzzle");

// The side of a style button's picture.
constexpr int kStyleIconSide = 40;

// Push buttons in a dialog are auto-default unless told otherwise, and Enter in a list or number
// box could then press one of them. Enter is handled per widget in eventFilter, so that is
// switched off for each button made here.
QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// A configured library name: a plain file name, else the default.
QString PlainOr(const QString& name, const QString& def)
{
    return IsPlainFileName(name) ? name : def;
}

// Keeps a side within 1 to MaxPatternSide, the same range the two size boxes have. ReRun shrinking
// a side of 1 by 1 gets 0 and ends at 1 again.
int ClampSide(int v)
{
    return std::clamp(v, 1, MaxPatternSide);
}

} // namespace

// The number is registered on the first call and kept in a static, so each later call returns the
// same type. A receiver can compare an event's type with it without clashing with other registered
// types.
QEvent::Type TPostedMessage::EventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// Compares exactly, case included. An empty, unknown or differently cased name falls back to
// msStandard: "sudoku" gives the standard style, "Sudoku" the sudoku one. The limit of 10 must
// match the length of kStyleNames.
TMakeStyle MakeStyleFromName(const QString& name)
{
    for (int i = 0; i < 10; ++i)
        if (name == QLatin1String(kStyleNames[i]))
            return TMakeStyle(i);
    return TMakeStyle::msStandard;
}

// Null when no wizard is open, which includes the time between CloseWizard and the actual
// deletion. The template list's menu uses this to find out whether an earlier step has closed the
// wizard.
TStartWizDi* StartWizard()
{
    return g_wizard.data();
}

// ---------------------------------------------------------------- creation

TStartWizDi::TStartWizDi(IStartWizardHost* host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("StartWizDi"));
    setWindowTitle(QStringLiteral("Crear Nuevo Rompecabezas"));
    // Application-modal while shown: the main window is blocked exactly as
    // long as the wizard is visible, whichever way it hides or closes.
    setWindowModality(Qt::ApplicationModal);
    g_wizard = this;
    // The callbacks capture the host pointer rather than the wizard. Without a host the first
    // reports false and the second does nothing.
    FitHost = std::make_unique<TThemeFitHost>([host] { return host && host->NoOrphaning(); },
                                              [host](bool on) {
                                                  if (host)
                                                      host->SetNoOrphaning(on);
                                              });
    // The filler gets a plain pointer to FitHost, so FitHost has to exist first and live as long
    // as the filler does.
    ThemeFiller = std::make_unique<TThemeFiller>(FitHost.get());
    // Slots 1 to 9 take the built-in actions, so a button's tag is its index here.
    // ReadCustomButtons may replace some of them further down.
    for (int i = 0; i < 9; ++i)
        ButtonActions[size_t(i + 1)] = {kBuiltIn[i].style, QString::fromUtf8(kBuiltIn[i].tem)};

    auto* layout = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages);
    BuildFirstTab();
    BuildSizePage();
    BuildGridPage();
    BuildFillPage();
    BuildShapePage();
    BuildShapeFillPage();
    // Needs the buttons made by BuildFirstTab and the action table filled above, because it
    // changes both in place and leaves alone whatever the configuration does not cover.
    ReadCustomButtons();
    SetActivePanel(FirstTab);
    resize(640, 460);
}

// TheForm stays set after CloseWizard, so the host is asked whether the window is still a
// temporary one; a window that has become the user's puzzle must survive the wizard.
TStartWizDi::~TStartWizDi()
{
    // A prepared window the setter never chose goes with the wizard.
    if (TheForm && m_host->IsTemporaryForm(TheForm))
        Discard();
    if (m_host)
        m_host->RepaintWorkspace();
}

void TStartWizDi::BuildFirstTab()
{
    FirstTab = new QWidget;
    FirstTab->setObjectName(QStringLiteral("FirstTab"));
    auto* grid = new QGridLayout(FirstTab);
    for (int i = 1; i <= 9; ++i) {
        QPushButton* b = Button(FirstTab, "", QString::fromUtf8(kBuiltIn[i - 1].caption));
        b->setObjectName(QStringLiteral("StyleBut%1").arg(i));
        b->setProperty("Tag", i);
        m_styleButs[size_t(i)] = b;
        // Buttons 1 to 9 fill three rows of three: button 6 goes to row 5 / 3 = 1 and column 5 % 3
        // = 2.
        grid->addWidget(b, (i - 1) / 3, (i - 1) % 3);
        // A stored shape brings its own size, so this button goes straight to the shape library
        // instead of the size page. ReadCustomButtons may connect it anew.
        if (i == 4)
            connect(b, &QPushButton::clicked, this, &TStartWizDi::ShapeButClick);
        else
            connect(b, &QPushButton::clicked, this, [this, i] { StyleClick(i); });
    }
    m_otherTemBut = Button(FirstTab, "OtherTemBut", QStringLiteral("O&tra plantilla:"));
    m_otherTemBut->setEnabled(false);
    connect(m_otherTemBut, &QPushButton::clicked, this, [this] { StyleClick(0); });
    grid->addWidget(m_otherTemBut, 3, 0);
    m_temList = new QListWidget(FirstTab);
    m_temList->setObjectName(QStringLiteral("TemList"));
    m_temList->installEventFilter(this);
    m_temList->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->addWidget(m_temList, 3, 1, 2, 2);
    // The row is -1 when the list is emptied, which disables the button again. StyleClick(0) needs
    // a current item.
    connect(m_temList, &QListWidget::currentRowChanged, this, [this](int row) { m_otherTemBut->setEnabled(row >= 0); });
    connect(m_temList, &QListWidget::itemDoubleClicked, this, [this] { StyleClick(0); });
    // Offers to run the steps of the wizard in one go on the template under the cursor, with the
    // sizes StyleClick has put in the boxes and no pattern from a library.
    connect(m_temList, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (!m_temList->currentItem())
            return;
        QMenu menu(this);
        QAction* start = menu.addAction(QStringLiteral("Empe&zar con valores por defecto"));
        start->setObjectName(QStringLiteral("StartDefaultsMen"));
        if (menu.exec(m_temList->viewport()->mapToGlobal(at)) != start)
            return;
        // Hidden before the steps run, so that the pages they switch to do not flash by. An
        // exception that gets through brings the wizard back below.
        hide();
        try {
            StyleClick(0);
            SizeClick(QPoint(m_sqW->value(), m_sqH->value()));
            // The size step may have finished already: vocabulary puzzles and templates with a
            // design of their own close the wizard there, which makes StartWizard return null. If
            // preparing failed, the size page is still the active one. Just an open grid that has
            // reached the pattern page is left to be finished by hand.
            if (MakeStyle != TMakeStyle::msVocab && StartWizard() == this && ActivePanel() == GridPage)
                ByHandButClick();
        } catch (const std::exception& e) {
            MsgBoxWnd(this, ExceptionText(e), kNewPuzzle, MB_OK | MB_ICONERROR);
            show();
        }
    });

    auto* side = new QVBoxLayout;
    auto* open = Button(FirstTab, "OpenBut", QStringLiteral("Abr&ir archivo existente..."));
    connect(open, &QPushButton::clicked, this, [this] {
        hide();
        // Taken into a local so that nothing after CloseWizard has to read the wizard, whose
        // deletion is then pending.
        IStartWizardHost* host = m_host;
        CloseWizard();
        host->OpenFile();
    });
    m_recentBut = Button(FirstTab, "RecentBut", QStringLiteral("A&rchivos recientes "));
    connect(m_recentBut, &QPushButton::clicked, this, [this] {
        QMenu menu(this);
        const QStringList files = m_host->RecentFiles();
        // The same entries as the main window's recent files, help key
        // included.
        for (int i = 0; i < files.size(); ++i) {
            // The number is filled in first and the path last, so a percent sign followed by a
            // digit in a path is not taken for a place to fill.
            QAction* a = menu.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
            // The action carries the position in the host's list, since ReopenFile takes an index
            // and not the text shown.
            a->setData(i);
            SetHelpContext(a, 20);
        }
        QAction* chosen = menu.exec(m_recentBut->mapToGlobal(QPoint(0, m_recentBut->height())));
        if (!chosen)
            return;
        IStartWizardHost* host = m_host;
        const int index = chosen->data().toInt();
        CloseWizard();
        host->ReopenFile(index);
    });
    ShowAgain = new QCheckBox(QStringLiteral("Mostrar al inicio"), FirstTab);
    ShowAgain->setObjectName(QStringLiteral("ShowAgain"));
    // While m_filling is set a change of the box is not passed to the host, so code can set the
    // box without storing the setting again.
    connect(ShowAgain, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_host->SetShowNewAtStart(on);
    });
    auto* close = Button(FirstTab, "CloseBut", QStringLiteral("Cerrar"));
    connect(close, &QPushButton::clicked, this, &TStartWizDi::CancelClick);
    side->addWidget(open);
    side->addWidget(m_recentBut);
    side->addStretch();
    side->addWidget(ShowAgain);
    side->addWidget(close);
    grid->addLayout(side, 4, 0);
    Pages->addWidget(FirstTab);
}

// Puts the boxes for size, sudoku and alphabet on one page. StyleClick then decides which are
// seen: the size box or the sudoku box, never both, and the alphabet box for the coded style
// alone.
void TStartWizDi::BuildSizePage()
{
    SizePage = new QWidget;
    SizePage->setObjectName(QStringLiteral("SizePage"));
    auto* v = new QVBoxLayout(SizePage);
    auto* temRow = new QHBoxLayout;
    temRow->addWidget(new QLabel(QStringLiteral("Plantilla:"), SizePage));
    m_tem = new QComboBox(SizePage);
    m_tem->setObjectName(QStringLiteral("Tem"));
    // The activated signal comes from the user's choice and not from setCurrentIndex, which is why
    // StyleClick calls TemClick itself after selecting a template.
    connect(m_tem, &QComboBox::activated, this, [this] { TemClick(); });
    temRow->addWidget(m_tem, 1);
    v->addLayout(temRow);

    m_sizeBox = new QGroupBox(QStringLiteral("Tamaño de la grilla"), SizePage);
    m_sizeBox->setObjectName(QStringLiteral("SizeBox"));
    auto* sg = new QGridLayout(m_sizeBox);
    const int sides[] = {11, 13, 15, 17, 19, 21, 23, 25};
    for (int i = 0; i < 8; ++i) {
        const int n = sides[i];
        const QString text = i == 0 ? QStringLiteral("1&1 x 11") : QStringLiteral("%1 x %1").arg(n);
        QPushButton* b = Button(m_sizeBox, "", text);
        b->setObjectName(QStringLiteral("Size%1").arg(n));
        b->setProperty("Tag", n);
        connect(b, &QPushButton::clicked, this, [this, n] { SizeClick(QPoint(n, n)); });
        sg->addWidget(b, i / 4, i % 4);
    }
    m_sqW = new QSpinBox(m_sizeBox);
    m_sqW->setObjectName(QStringLiteral("SqW"));
    m_sqH = new QSpinBox(m_sizeBox);
    m_sqH->setObjectName(QStringLiteral("SqH"));
    // Both boxes share the limits of ClampSide, and both are watched by eventFilter so that Enter
    // acts like the custom size button.
    for (QSpinBox* s : {m_sqW, m_sqH}) {
        s->setRange(1, MaxPatternSide);
        s->installEventFilter(this);
    }
    auto* custom = Button(m_sizeBox, "CustomSizeBut", QStringLiteral("U&sar tamaño personalizado"));
    connect(custom, &QPushButton::clicked, this, &TStartWizDi::CustomSizeClick);
    sg->addWidget(m_sqW, 2, 0);
    sg->addWidget(m_sqH, 2, 1);
    sg->addWidget(custom, 2, 2, 1, 2);
    m_libSizesLabel = new QLabel(QStringLiteral("Tamaños de la biblioteca de &grilla:"), m_sizeBox);
    m_libSizesLabel->setObjectName(QStringLiteral("LibSizesLabel"));
    m_libSizes = new QListWidget(m_sizeBox);
    m_libSizes->setObjectName(QStringLiteral("LibSizes"));
    m_libSizesLabel->setBuddy(m_libSizes);
    // Reads the size from the item's stored text, because the label also shows a count. A text
    // such as "13 x 15" splits at the x into 13 and 15; one that does not give exactly two parts
    // is ignored, and SizeClick brings the numbers into range.
    connect(m_libSizes, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const QStringList parts = item->data(Qt::UserRole).toString().split(QLatin1Char('x'));
        if (parts.size() == 2)
            SizeClick(QPoint(parts[0].trimmed().toInt(), parts[1].trimmed().toInt()));
    });
    sg->addWidget(m_libSizesLabel, 3, 0, 1, 4);
    sg->addWidget(m_libSizes, 4, 0, 1, 4);
    v->addWidget(m_sizeBox);

    m_sudokuBox = new QGroupBox(QStringLiteral("Sudoku"), SizePage);
    m_sudokuBox->setObjectName(QStringLiteral("SudokuBox"));
    auto* sv = new QGridLayout(m_sudokuBox);
    m_sud9 = new QLineEdit(QStringLiteral("123456789"), m_sudokuBox);
    m_sud9->setObjectName(QStringLiteral("Sud9"));
    m_sud9->installEventFilter(this);
    auto* std9 = Button(m_sudokuBox, "Sud9But", QStringLiteral("Realizar estándar &9 x 9"));
    connect(std9, &QPushButton::clicked, this, [this] { CheckSudoku(true); });
    m_otherSize = Button(m_sudokuBox, "OtherSizeBut", QStringLiteral("&Otro tamaño"));
    m_otherSize->setCheckable(true);
    sv->addWidget(m_sud9, 0, 0);
    sv->addWidget(std9, 0, 1);
    sv->addWidget(m_otherSize, 0, 2);
    m_customSudoku = new QWidget(m_sudokuBox);
    m_customSudoku->setObjectName(QStringLiteral("CustomSudokuGroup"));
    m_customSudoku->setVisible(false);
    connect(m_otherSize, &QPushButton::toggled, m_customSudoku, &QWidget::setVisible);
    auto* cg = new QGridLayout(m_customSudoku);
    m_sudX = new QSpinBox(m_customSudoku);
    m_sudX->setObjectName(QStringLiteral("SudX"));
    m_sudY = new QSpinBox(m_customSudoku);
    m_sudY->setObjectName(QStringLiteral("SudY"));
    for (QSpinBox* s : {m_sudX, m_sudY}) {
        // Boxes of 2 to 8 squares a side can multiply to as much as 64; SudYChange disables OK
        // when the product is above TGrid::MaxSudokuSize.
        s->setRange(2, 8);
        s->setValue(3);
        // Connected after the value is set, because SudYChange writes to the label, the symbol
        // field and the OK button, which are created further down.
        connect(s, &QSpinBox::valueChanged, this, &TStartWizDi::SudYChange);
    }
    m_sudSizeLabel = new QLabel(m_customSudoku);
    m_sudSizeLabel->setObjectName(QStringLiteral("SudSizeLabel"));
    m_sudGen = new QLineEdit(m_customSudoku);
    m_sudGen->setObjectName(QStringLiteral("SudGen"));
    m_sudLetters = new QRadioButton(QStringLiteral("L&etras/Números"), m_customSudoku);
    m_sudLetters->setObjectName(QStringLiteral("SudLetters"));
    m_sudNumbered = new QRadioButton(QStringLiteral("Nu&merado"), m_customSudoku);
    m_sudNumbered->setObjectName(QStringLiteral("SudNumbered"));
    m_sudCustom = new QRadioButton(QStringLiteral("&Personalizar"), m_customSudoku);
    m_sudCustom->setObjectName(QStringLiteral("SudCustom"));
    // Checked before the signals are connected, so SudUseCustomClick does not run while the page
    // is still being built.
    m_sudLetters->setChecked(true);
    // A switch of choice makes two buttons signal, the one going off and the one going on. Acting
    // on the second alone runs the handler once per change.
    for (QRadioButton* r : {m_sudLetters, m_sudNumbered, m_sudCustom})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SudUseCustomClick();
        });
    m_setCustom = Button(m_customSudoku, "SetCustomBut", QStringLiteral("Establecer personalizado..."));
    m_setCustom->setVisible(false);
    connect(m_setCustom, &QPushButton::clicked, this, &TStartWizDi::SetCustomClick);
    m_sudOK = Button(m_customSudoku, "SudOKBut", QStringLiteral("O&K"));
    connect(m_sudOK, &QPushButton::clicked, this, [this] { CheckSudoku(false); });
    cg->addWidget(m_sudX, 0, 0);
    cg->addWidget(new QLabel(QStringLiteral("x"), m_customSudoku), 0, 1);
    cg->addWidget(m_sudY, 0, 2);
    cg->addWidget(m_sudSizeLabel, 0, 3);
    cg->addWidget(m_sudLetters, 1, 0);
    cg->addWidget(m_sudGen, 1, 1, 1, 3);
    cg->addWidget(m_sudNumbered, 2, 0);
    cg->addWidget(m_sudCustom, 3, 0);
    cg->addWidget(m_setCustom, 3, 1, 1, 2);
    cg->addWidget(m_sudOK, 4, 3);
    sv->addWidget(m_customSudoku, 1, 0, 1, 3);
    v->addWidget(m_sudokuBox);
    // Fills the size label and the symbols for the starting 3 x 3 boxes, now that the widgets it
    // writes to exist. It also asks the host for the symbols.
    SudYChange();

    m_alphabetBox = new QGroupBox(QStringLiteral("Alfabeto"), SizePage);
    m_alphabetBox->setObjectName(QStringLiteral("AlphabetBox"));
    auto* av = new QVBoxLayout(m_alphabetBox);
    m_alphabet = new QLineEdit(m_alphabetBox);
    m_alphabet->setObjectName(QStringLiteral("Alphabet"));
    // The same limit as the cut in ApplyCodedAlphabet, so what the user sees in the field is what
    // the grid gets.
    m_alphabet->setMaxLength(63);
    av->addWidget(m_alphabet);
    v->addWidget(m_alphabetBox);

    auto* back = Button(SizePage, "SizeBackBut", QStringLiteral("&Atrás"));
    connect(back, &QPushButton::clicked, this, [this] { SetActivePanel(FirstTab); });
    v->addStretch();
    v->addWidget(back, 0, Qt::AlignLeft);
    Pages->addWidget(SizePage);
}

void TStartWizDi::BuildGridPage()
{
    GridPage = new QWidget;
    GridPage->setObjectName(QStringLiteral("GridPage"));
    auto* g = new QGridLayout(GridPage);
    m_gridLibs = new QComboBox(GridPage);
    m_gridLibs->setObjectName(QStringLiteral("GridLibs"));
    connect(m_gridLibs, &QComboBox::activated, this, &TStartWizDi::GridLibsClick);
    m_patNames = new QListWidget(GridPage);
    m_patNames->setObjectName(QStringLiteral("PatNames"));
    m_patNames->installEventFilter(this);
    m_patNames->setContextMenuPolicy(Qt::CustomContextMenu);
    // Clearing and refilling the list also changes its selection. Those signals are skipped, or
    // PatNamesChange would lay patterns on the grid from a half-filled list.
    connect(m_patNames, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            PatNamesChange();
    });
    connect(m_patNames, &QListWidget::itemDoubleClicked, this, &TStartWizDi::UseGridButClick);
    connect(m_patNames, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* del = menu.addAction(QStringLiteral("Eliminar grilla"));
        del->setObjectName(QStringLiteral("DelPatternMen"));
        del->setEnabled(LastGridIndex >= 0);
        if (menu.exec(m_patNames->viewport()->mapToGlobal(at)) == del)
            DeletePattern();
    });
    m_preview = new QLabel(GridPage);
    m_preview->setObjectName(QStringLiteral("Preview"));
    // ShowPreview derives the picture's scale from the label's size. A fixed size keeps the label
    // from growing with the picture it was given.
    m_preview->setFixedSize(220, 220);
    m_preview->setAlignment(Qt::AlignCenter);
    m_info = new QLabel(GridPage);
    m_info->setObjectName(QStringLiteral("InfoLabel"));
    m_info->setWordWrap(true);
    m_useGrid = Button(GridPage, "UseGridBut", QStringLiteral("&Usar patrón de grilla seleccionado"));
    connect(m_useGrid, &QPushButton::clicked, this, &TStartWizDi::UseGridButClick);
    auto* byHand = Button(GridPage, "ByHandBut", QStringLiteral("&Diseñar mi propia grilla"));
    connect(byHand, &QPushButton::clicked, this, &TStartWizDi::ByHandButClick);
    m_fillBlock = Button(GridPage, "FillBlockBut", QStringLiteral("&Rellenar bloques..."));
    connect(m_fillBlock, &QPushButton::clicked, this, &TStartWizDi::FillBlockButClick);
    auto* back = Button(GridPage, "GridBackBut", QStringLiteral("&Atrás"));
    // The prepared grid has the size chosen before, so it is given up along with its picture and
    // word lengths; choosing a size again prepares a new one.
    connect(back, &QPushButton::clicked, this, [this] {
        Discard();
        m_preview->clear();
        m_info->clear();
        SetActivePanel(SizePage);
        m_sqW->setFocus();
    });
    m_filterBut = Button(GridPage, "FilterBut", QStringLiteral("Filtro..."));
    connect(m_filterBut, &QPushButton::clicked, this, &TStartWizDi::FilterButClick);
    m_themeBut = Button(GridPage, "ThemeBut", QStringLiteral("Palabras temáticas..."));
    connect(m_themeBut, &QPushButton::clicked, this, &TStartWizDi::ThemeButClick);
    m_fitRow = new QWidget(GridPage);
    m_fitRow->setObjectName(QStringLiteral("FitRow"));
    auto* fitButs = new QHBoxLayout(m_fitRow);
    fitButs->setContentsMargins(0, 0, 0, 0);
    m_prevFit = Button(m_fitRow, "PrevFitBut", QStringLiteral("< Anterior"));
    // StepFit takes -1 for the fit before, 1 for the next one under the same seed, and 0 for a
    // first fit under a new seed.
    connect(m_prevFit, &QPushButton::clicked, this, [this] { StepFit(-1); });
    m_nextFit = Button(m_fitRow, "NextFitBut", QStringLiteral("Siguiente >"));
    connect(m_nextFit, &QPushButton::clicked, this, [this] { StepFit(1); });
    m_newFit = Button(m_fitRow, "NewFitBut", QStringLiteral("Otro al azar"));
    connect(m_newFit, &QPushButton::clicked, this, [this] { StepFit(0); });
    fitButs->addWidget(m_prevFit);
    fitButs->addWidget(m_nextFit);
    fitButs->addWidget(m_newFit);
    // Stays hidden until there are theme words; ShowFitState then controls it.
    m_fitRow->hide();
    m_fitNote = new QLabel(GridPage);
    m_fitNote->setObjectName(QStringLiteral("FitNote"));
    m_fitNote->setWordWrap(true);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Biblioteca de grilla:"), GridPage));
    left->addWidget(m_gridLibs);
    left->addWidget(m_patNames, 1);
    auto* listButs = new QHBoxLayout;
    listButs->addWidget(m_filterBut);
    listButs->addWidget(m_themeBut);
    listButs->addStretch();
    left->addLayout(listButs);
    auto* right = new QVBoxLayout;
    right->addWidget(m_preview);
    right->addWidget(m_info);
    right->addWidget(m_fitRow);
    right->addWidget(m_fitNote);
    right->addStretch();
    g->addLayout(left, 0, 0);
    g->addLayout(right, 0, 1);
    g->addWidget(m_useGrid, 1, 0);
    g->addWidget(byHand, 1, 1);
    g->addWidget(back, 2, 0, Qt::AlignLeft);
    g->addWidget(m_fillBlock, 2, 1);
    Pages->addWidget(GridPage);
}

void TStartWizDi::BuildFillPage()
{
    FillPage = new QWidget;
    FillPage->setObjectName(QStringLiteral("FillPage"));
    auto* v = new QVBoxLayout(FillPage);
    auto* place = Button(FillPage, "PlaceWordsBut", QStringLiteral("Colocar las &palabras en mí"));
    connect(place, &QPushButton::clicked, this, &TStartWizDi::PlaceWordsClick);
    // The tick is read by PlaceWordsClick alone, so it has no effect when the user leaves the page
    // through another button.
    m_autoPress
        = new QCheckBox(QStringLiteral("P&resionar automáticamente el botón superior la próxima vez"), FillPage);
    m_autoPress->setObjectName(QStringLiteral("AutoPressCheck"));
    auto* autoFill = Button(FillPage, "AutoFillBut", QStringLiteral("A&utoRellenado opc. por defecto"));
    connect(autoFill, &QPushButton::clicked, this, [this] { FillClick(false); });
    auto* custom = Button(FillPage, "CustomFillBut", QStringLiteral("&Opciones Personalizadas"));
    connect(custom, &QPushButton::clicked, this, [this] { FillClick(true); });
    auto* back = Button(FillPage, "FillBackBut", QStringLiteral("&Atrás"));
    connect(back, &QPushButton::clicked, this, [this] { SetActivePanel(GridPage); });
    v->addWidget(place);
    v->addWidget(m_autoPress);
    v->addSpacing(16);
    v->addWidget(autoFill);
    v->addWidget(custom);
    v->addStretch();
    v->addWidget(back, 0, Qt::AlignLeft);
    Pages->addWidget(FillPage);
}

void TStartWizDi::BuildShapePage()
{
    ShapePage = new QWidget;
    ShapePage->setObjectName(QStringLiteral("ShapePage"));
    auto* g = new QGridLayout(ShapePage);
    m_shapePats = new QListWidget(ShapePage);
    m_shapePats->setObjectName(QStringLiteral("ShapePats"));
    m_shapePats->installEventFilter(this);
    connect(m_shapePats, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_filling)
            ShapePatsClick();
    });
    connect(m_shapePats, &QListWidget::itemDoubleClicked, this, &TStartWizDi::UseShapeButClick);
    m_shapePreview = new QLabel(ShapePage);
    m_shapePreview->setObjectName(QStringLiteral("ShapePreview"));
    m_shapePreview->setFixedSize(220, 220);
    m_shapePreview->setAlignment(Qt::AlignCenter);
    m_useShape = Button(ShapePage, "UseShapeBut", QStringLiteral("&Usar Formas"));
    // ShapePatsClick enables it once a shape is selected, and disables it again when the shape
    // could not be prepared.
    m_useShape->setEnabled(false);
    connect(m_useShape, &QPushButton::clicked, this, &TStartWizDi::UseShapeButClick);
    auto* design = Button(ShapePage, "NewShapeBut", QStringLiteral("&Diseñar nueva forma"));
    connect(design, &QPushButton::clicked, this, &TStartWizDi::NewShapeClick);
    auto* back = Button(ShapePage, "ShapeBackBut", QStringLiteral("&Atrás"));
    connect(back, &QPushButton::clicked, this, [this] {
        Discard();
        SetActivePanel(FirstTab);
    });
    g->addWidget(m_shapePats, 0, 0, 2, 1);
    g->addWidget(m_shapePreview, 0, 1);
    g->addWidget(m_useShape, 2, 0);
    g->addWidget(design, 2, 1);
    g->addWidget(back, 3, 0, Qt::AlignLeft);
    Pages->addWidget(ShapePage);
}

void TStartWizDi::BuildShapeFillPage()
{
    ShapeFillPage = new QWidget;
    ShapeFillPage->setObjectName(QStringLiteral("ShapeFillPage"));
    auto* v = new QVBoxLayout(ShapeFillPage);
    auto* vocab = Button(ShapeFillPage, "ShapeVocabBut", QStringLiteral("&Crear puzzle de vocabulario"));
    connect(vocab, &QPushButton::clicked, this, [this] { ShapeVocabButClick(0); });
    auto* search = Button(ShapeFillPage, "ShapeWordSearchBut", QStringLiteral("C&rear sopa de letras"));
    connect(search, &QPushButton::clicked, this, [this] { ShapeVocabButClick(1); });
    auto* byHand = Button(ShapeFillPage, "ShapeByHandBut", QStringLiteral("&Diseñar mi propia grilla"));
    // By the time this page shows, UseShapeButClick has put the shape in a visible window, so
    // designing by hand needs no more than closing the wizard. CancelClick also remembers the tick
    // of the box below.
    connect(byHand, &QPushButton::clicked, this, &TStartWizDi::CancelClick);
    m_dontAsk = new QCheckBox(QStringLiteral("&No me pregunte nuevamente"), ShapeFillPage);
    m_dontAsk->setObjectName(QStringLiteral("DontAskCheck"));
    m_dontAsk->setToolTip(QStringLiteral("Las próximas formas empezarán sin preguntar con lo que elija ahora (puzzle "
                                         "de vocabulario o sopa de letras). Para volver a elegir, use \"Opciones > "
                                         "Rehabilitar todos los mensajes de indicio\"."));
    auto* back = Button(ShapeFillPage, "ShapeFillBackBut", QStringLiteral("&Atrás"));
    connect(back, &QPushButton::clicked, this, [this] { SetActivePanel(ShapePage); });
    v->addWidget(vocab);
    v->addWidget(search);
    v->addWidget(byHand);
    v->addWidget(m_dontAsk);
    v->addStretch();
    v->addWidget(back, 0, Qt::AlignLeft);
    Pages->addWidget(ShapeFillPage);
}

// Replaces the captions, actions and pictures of the style buttons from numbered configuration
// entries: Caption1, Style1, Template1 and Icon1 belong to button 1. Buttons are read in order, so
// a caption for button 5 is not reached when button 4 has none.
void TStartWizDi::ReadCustomButtons()
{
    const std::optional<QStringList>& config = LanguageSettings().ConfigList;
    if (!config)
        return;
    const QString exeDir = m_host ? m_host->ExeDir() : QCoreApplication::applicationDirPath();
    for (int i = 1; i <= 9; ++i) {
        const QString n = QString::number(i);
        bool found = false;
        const QString caption = NameValue(*config, QStringLiteral("Caption") + n, &found);
        // A button without its caption ends the custom buttons: the rest
        // keep the built-in table.
        if (!found)
            return;
        QPushButton* b = m_styleButs[size_t(i)];
        b->setIcon(QIcon());
        b->setText(caption);
        // A missing or misspelt style becomes the standard one, see MakeStyleFromName. The
        // template is not checked here; StyleClick falls back to the default template when it does
        // not exist.
        ButtonActions[size_t(i)].Style = MakeStyleFromName(NameValue(*config, QStringLiteral("Style") + n).trimmed());
        ButtonActions[size_t(i)].Template = NameValue(*config, QStringLiteral("Template") + n).trimmed();
        // The shape button takes its action from the table from now on.
        if (i == 4) {
            // Drops the connections made in BuildFirstTab. Otherwise one click would run the old
            // handler as well as the new one.
            b->disconnect(this);
            if (ButtonActions[4].Style == TMakeStyle::msShape)
                connect(b, &QPushButton::clicked, this, &TStartWizDi::ShapeButClick);
            else
                connect(b, &QPushButton::clicked, this, [this] { StyleClick(4); });
        }
        const QString icon = NameValue(*config, QStringLiteral("Icon") + n).trimmed();
        if (icon.isEmpty())
            continue;
        // Only a file of the program folder: a path in config.ini keeps
        // the default look.
        if (!IsPlainFileName(icon))
            continue;
        QString file = exeDir + QLatin1Char('/') + icon;
        QString hiRes = file;
        if (hiRes.endsWith(QStringLiteral(".bmp"), Qt::CaseInsensitive))
            hiRes = hiRes.left(hiRes.size() - 4) + QStringLiteral("@2x.bmp");
        if (hiRes != file && QFileInfo::exists(hiRes))
            file = hiRes;
        // A drawing scales to the button; a bitmap shows as it is.
        QIcon picture;
        if (file.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
            // Asks the reader first, because an icon built from a file name loads its picture
            // later and may not be null even if the file cannot be read.
            if (QImageReader(file).canRead())
                picture = QIcon(file);
        } else if (const QPixmap pixmap(file); !pixmap.isNull()) {
            picture = QIcon(pixmap);
        }
        if (picture.isNull())
            return;
        b->setIcon(picture);
        b->setIconSize(QSize(kStyleIconSide, kStyleIconSide));
    }
}

// ---------------------------------------------------------------- pages

void TStartWizDi::SetActivePanel(QWidget* panel)
{
    Pages->setCurrentWidget(panel);
}

// The page on show tells how far the steps got: the template list's menu checks for the pattern
// page, and showEvent for the first.
QWidget* TStartWizDi::ActivePanel() const
{
    return Pages->currentWidget();
}

void TStartWizDi::showEvent(QShowEvent* event)
{
    // A one-time hint still showing gives way to the wizard.
    if (QWidget* hint = QApplication::activeModalWidget();
        hint && hint != this && hint->objectName() == QStringLiteral("HintForm")) {
        // Rejecting ends the hint's own modal run; the events are then processed so that it is
        // gone before the wizard appears.
        if (auto* d = qobject_cast<QDialog*>(hint))
            d->reject();
        QCoreApplication::processEvents();
    }
    // Read again at each show, so templates added or removed while the wizard was hidden are taken
    // into account.
    FillTemplateList();
    m_recentBut->setEnabled(m_host && !m_host->RecentFiles().isEmpty());
    QDialog::showEvent(event);
    if (ActivePanel() == FirstTab) {
        // The first style is where the keyboard starts, and shows it: the
        // toolkit draws a focus frame only after a key has moved the focus.
        setAttribute(Qt::WA_KeyboardFocusChange);
        m_styleButs[1]->setFocus(Qt::TabFocusReason);
    }
}

// Lists the templates that have no button of their own. The nine button templates, the host's
// default and the language's default name are left out, whatever their case, since they can be
// reached from the buttons or the size page.
void TStartWizDi::FillTemplateList()
{
    m_temList->clear();
    if (!m_host)
        return;
    QStringList names = m_host->Templates().Names();
    QStringList skip;
    for (int i = 1; i <= 9; ++i)
        skip << ButtonActions[size_t(i)].Template;
    skip << m_host->DefaultTemplate() << LanguageSettings().DefaultName;
    names.removeIf([&](const QString& n) { return skip.contains(n, Qt::CaseInsensitive); });
    m_temList->addItems(names);
}

// Undo recording is switched off while patterns are tried on the grid, see StartWithNewSize.
// Hiding switches it on again, so a window that outlives the wizard records the user's edits
// whichever way the wizard went.
void TStartWizDi::hideEvent(QHideEvent* event)
{
    if (TheForm && FormGrid())
        FormGrid()->HistList()->HistOn = true;
    QDialog::hideEvent(event);
}

// A visible QDialog passes a close on to reject, which already ends in CloseWizard. Asking for the
// deletion a second time does no harm, and it covers a close that did not take that path.
void TStartWizDi::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    deleteLater();
}

// Gives Enter and Delete a meaning per widget. Returning true keeps the key from the widget and
// the dialog, so one press does not act twice; the keys that are not handled go on to QDialog.
bool TStartWizDi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_temList) {
        if (enter && m_temList->currentItem()) {
            StyleClick(0);
            return true;
        }
        // The last template in the list cannot be deleted with the key, as more than one row is
        // required.
        if (key == Qt::Key_Delete && m_temList->currentItem() && m_temList->count() > 1) {
            const QString name = m_temList->currentItem()->text();
            const int ix = m_host->Templates().IndexOf(name);
            // The file goes first. If the user refuses or the deletion fails, neither the host's
            // list nor the one shown changes.
            if (ix >= 0 && DeleteToRecycleBin(this, m_host->Templates().Template(ix).FileName, false)) {
                const int row = m_temList->currentRow();
                m_host->Templates().Remove(name);
                delete m_temList->takeItem(row);
                // Selects the template that moved into the gap, or the new last one: after
                // deleting row 3 of 4 rows counted from 0, the count is 3 and row 2 is selected.
                m_temList->setCurrentRow(std::min(row, m_temList->count() - 1));
            }
            return true;
        }
    } else if (watched == m_sqW || watched == m_sqH) {
        if (enter) {
            CustomSizeClick();
            return true;
        }
    } else if (watched == m_sud9) {
        if (enter) {
            CheckSudoku(true);
            return true;
        }
    } else if (watched == m_patNames) {
        // The row that looks current is not chosen yet: the first key that
        // moves or confirms chooses it (and previews it) rather than moving
        // past it or doing nothing.
        if (m_patNames->count() > 0 && m_patNames->selectedItems().isEmpty()
            && (enter || key == Qt::Key_Down || key == Qt::Key_Up || key == Qt::Key_Home)) {
            // Home chooses the first row and the other keys the current one. The current row may
            // be -1, which counts as the first.
            const int row = key == Qt::Key_Home ? 0 : std::max(0, m_patNames->currentRow());
            // The change of selection runs PatNamesChange, which sets LastGridIndex, so a second
            // Enter then uses the pattern.
            m_patNames->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            return true;
        }
        if (enter && LastGridIndex >= 0) {
            UseGridButClick();
            return true;
        }
        // DeletePattern does nothing when no pattern is chosen, but the key is swallowed in that
        // case too.
        if (key == Qt::Key_Delete) {
            DeletePattern();
            return true;
        }
    } else if (watched == m_shapePats) {
        if (enter && m_useShape->isEnabled()) {
            UseShapeButClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteShape();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- helpers

int TStartWizDi::TemIndex() const
{
    // Looks the name up in the host's list instead of trusting the row of the box. Callers treat a
    // negative result as no template.
    return m_host->Templates().IndexOf(m_tem->currentText());
}

QString TStartWizDi::LibraryFile(const QString& name) const
{
    return m_host->GridLibraryFile(name);
}

// The library of the default shape template has a plural name: template "Shape", library "Shapes".
// Another configured name is used unchanged for both, and one that is not a plain file name counts
// as "Shape".
QString TStartWizDi::ShapeLibraryFile() const
{
    const QString shape = PlainOr(LanguageSettings().ShapeName, QStringLiteral("Shape"));
    return shape == QStringLiteral("Shape") ? LibraryFile(QStringLiteral("Shapes")) : LibraryFile(shape);
}

// Adds the bit to the program's mask and hands the whole mask to the host. Bits set before are
// kept, so the choice to skip one page does not undo another.
void TStartWizDi::SetHintBit(uint32_t bit)
{
    SetHintsOffMask(HintsOffMask() | bit);
    if (m_host)
        m_host->SetShownHints(HintsOffMask());
}

// Makes TheForm from a template and NewSize, which must be set before the call. It returns with
// TheForm set or it throws: a message for an index outside the list, EAbort when the host made no
// window. Callers stay silent on EAbort and show the message for other exceptions. The window
// prepared before is given up first, so grid pointers taken from it must not be used afterwards.
void TStartWizDi::Prepare(int temIndex, bool visible)
{
    Discard();
    // Remembered because later pages prepare the same template again, with the visible flag set,
    // once the user confirms.
    LastTemIndex = temIndex;
    if (temIndex < 0 || temIndex >= m_host->Templates().Count())
        throw SimpleMessageException(QStringLiteral("No se encontró la plantilla ") + m_tem->currentText());
    TheForm = m_host->NewForm(temIndex, NewSize, visible);
    if (!TheForm)
        throw EAbort();
}

// Does nothing without a prepared window, so callers need not check. TheForm is cleared before the
// host is called, and code that runs while the window goes away finds no form instead of a dying
// one.
void TStartWizDi::Discard()
{
    if (!TheForm)
        return;
    QWidget* form = TheForm;
    TheForm = nullptr;
    m_host->DiscardForm(form);
}

// Does something for the coded style only. The text is trimmed and cut to 63 characters. Each
// newly prepared window has its template's alphabet again, so this has to follow the last Prepare,
// and it comes after a library pattern has been laid.
void TStartWizDi::ApplyCodedAlphabet()
{
    if (MakeStyle != TMakeStyle::msCoded || !TheForm)
        return;
    TGrid* g = FormGrid();
    const QString alphabet = m_alphabet->text().trimmed().left(63);
    if (alphabet != g->Kind().AlphabetW)
        g->Kind().AlphabetW = alphabet;
    // Runs even when the alphabet is unchanged, because the pattern of the grid may be a different
    // one by now.
    g->GenerateWorkoutSolution();
}

// Ends the wizard and leaves the puzzle window open. TheForm and the other members remain usable
// until control is back in the event loop, and StartWithNewSize relies on that.
void TStartWizDi::CloseWizard()
{
    hide();
    // The puzzle the wizard made starts with nothing to undo: an undo would
    // take its pattern or its theme words apart into a grid no command of
    // the user's made.
    if (TGrid* g = FormGrid())
        g->HistList()->Clear();
    // Cleared at once, so StartWizard gives no wizard during the wait for the deletion.
    if (g_wizard == this)
        g_wizard = nullptr;
    // Often called from the click of one of the wizard's own buttons. Deleting directly would
    // destroy that button while its signal is still being handled.
    deleteLater();
}

// Null without a prepared window or a host. The pointer belongs to the current TheForm and is
// stale after the next Prepare or Discard.
TGrid* TStartWizDi::FormGrid() const
{
    return TheForm && m_host ? m_host->FormGrid(TheForm) : nullptr;
}

void TStartWizDi::QueueFill(bool throughDialog)
{
    // The window may be closed before the call runs. The pointer is then null and the fill is
    // dropped.
    QPointer<QWidget> form = TheForm;
    IStartWizardHost* host = m_host;
    // The wizard may be gone when the call runs; the host is not.
    QTimer::singleShot(0, host->Context(), [form, host, throughDialog] {
        if (form)
            host->FillForm(form, throughDialog);
    });
}

// Draws the prepared grid into a label, or empties the label when there is none. Patterns are
// fitted to the label's height and shapes to its width.
void TStartWizDi::ShowPreview(QLabel* target, bool byWidth)
{
    if (!TheForm) {
        target->clear();
        return;
    }
    TGrid* g = FormGrid();
    QImage image;
    if (byWidth) {
        // With a label 220 wide, 15 columns and a SolSize of 800 this gives 220 * 9 / 10 = 198,
        // times 2540 = 502920, divided by 15 * 800 = 12000, so 41. The 64-bit products cannot
        // overflow for large labels or squares, the inner minimum keeps a SolSize of 0 out of the
        // division, and the outer one keeps the resolution at 1 or more.
        const int res = std::max<int>(
            1, int(int64_t(target->width()) * 9 / 10 * 2540 / (int64_t(g->xmax()) * std::max(1, g->Look().SolSize))));
        image = g->GetBitmap(ExpSolution, res);
    } else {
        image = g->GetPreviewBitmap(target->height());
    }
    target->setPixmap(QPixmap::fromImage(image));
}

// ---------------------------------------------------------------- start and size

void TStartWizDi::CancelClick()
{
    // The box sits on the last shape page, where closing means to go on by hand. With it ticked,
    // later shapes close the wizard without asking.
    if (m_dontAsk->isChecked())
        SetHintBit(WizShapeClosesWizard);
    CloseWizard();
}

// Escape and the window's close button arrive here. QDialog's own version would only hide the
// wizard, whereas CancelClick also gives up g_wizard and schedules the deletion.
void TStartWizDi::reject()
{
    CancelClick();
}

// Takes the action of a button, or for tag 0 the selected row of the template list, and sets up
// the size page for it. Tags above 9 count as 9. MakeStyle must be set before TemClick runs,
// because that method chooses by style what to offer.
void TStartWizDi::StyleClick(int tag)
{
    if (tag <= 0) {
        if (!m_temList->currentItem()) {
            MsgBoxWnd(this,
                      QStringLiteral("Seleccionar primero una plantilla de la lista y luego presione este botón."),
                      kNewPuzzle, MB_OK | MB_ICONINFORMATION);
            m_temList->setFocus();
            return;
        }
        Action = {TMakeStyle::msOther, m_temList->currentItem()->text()};
    } else {
        Action = ButtonActions[size_t(std::min(tag, 9))];
    }
    MakeStyle = Action.Style;
    SetActivePanel(SizePage);

    m_tem->clear();
    const QStringList names = m_host->Templates().Names();
    m_tem->addItems(names);
    // Looks for the action's template without regard to case, then for the host's default, and
    // then takes the first in the list. With no templates the box stays at -1, and Prepare reports
    // it later.
    int ix = -1;
    for (int i = 0; i < names.size() && ix < 0; ++i)
        if (names[i].compare(Action.Template, Qt::CaseInsensitive) == 0)
            ix = i;
    if (ix < 0)
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(m_host->DefaultTemplate(), Qt::CaseInsensitive) == 0)
                ix = i;
    m_tem->setCurrentIndex(ix >= 0 ? ix : (names.isEmpty() ? -1 : 0));
    TemClick();

    // The size offered is the last custom one if it was used with this same template, else the
    // template's own default, else 15 x 15.
    QPoint size(15, 15);
    if (s_customSize.tem >= 0 && s_customSize.tem == TemIndex()) {
        size = s_customSize.size;
    } else if (TemIndex() >= 0) {
        try {
            size = m_host->Templates().Template(TemIndex()).GetDefSizes();
        } catch (const std::exception&) {
            // An unreadable template offers the usual size.
        }
    }
    // A template's default size may lie outside what a pattern can have, so it is clamped like the
    // rest.
    m_sqW->setValue(ClampSide(size.x()));
    m_sqH->setValue(ClampSide(size.y()));

    const bool sudoku = MakeStyle == TMakeStyle::msSudoku;
    m_sudokuBox->setVisible(sudoku);
    m_sizeBox->setVisible(!sudoku);
    m_alphabetBox->setVisible(MakeStyle == TMakeStyle::msCoded);
    if (sudoku)
        m_sud9->setFocus();
}

// Refreshes what depends on the template: the sizes stored in its grid library and, for the coded
// style, its alphabet. Styles that do not use stored patterns get no sizes, and the empty list is
// then hidden along with its label.
void TStartWizDi::TemClick()
{
    m_libSizes->clear();
    try {
        switch (MakeStyle) {
        case TMakeStyle::msStandard:
        case TMakeStyle::msAmerican:
        case TMakeStyle::msOther:
        case TMakeStyle::msBarred:
        case TMakeStyle::msClueSq:
        case TMakeStyle::msCoded: {
            // A library with the template's name comes first; if there is no such file, the
            // standard library is used. Template "Barred" thus lists the sizes of a library
            // "Barred" when that exists.
            QString file = IsPlainFileName(m_tem->currentText()) ? LibraryFile(m_tem->currentText()) : QString();
            if (file.isEmpty() || !QFileInfo::exists(file))
                file = LibraryFile(PlainOr(LanguageSettings().StandardName, QStringLiteral("Standard")));
            if (QFileInfo::exists(file)) {
                std::vector<TGlbSize> sizes;
                TGridLibrary(file).GetSizes(sizes);
                for (const TGlbSize& s : sizes) {
                    // The label shows the size and how many patterns it has, as in "13 x 13 (24)".
                    // The bare text is kept in the item for the click handler.
                    auto* item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(s.Text.trimmed()).arg(s.Count));
                    item->setData(Qt::UserRole, s.Text);
                    m_libSizes->addItem(item);
                }
            }
            break;
        }
        default: break;
        }
        if (MakeStyle == TMakeStyle::msCoded && TemIndex() >= 0) {
            // No particular size is asked for, as the window is made just to read the alphabet and
            // is given up right after. SizeClick sets NewSize again before the puzzle itself is
            // prepared.
            NewSize = QPoint(0, 0);
            Prepare(TemIndex(), false);
            m_alphabet->setText(FormGrid()->Kind().AlphabetW);
            Discard();
        }
    } catch (const std::exception&) {
        // Sizes and the alphabet are offers: without them the page still works.
        Discard();
    }
    m_libSizes->clearSelection();
    m_libSizes->setCurrentRow(-1);
    const bool any = m_libSizes->count() > 0;
    m_libSizes->setVisible(any);
    m_libSizesLabel->setVisible(any);
}

// Sizes from the library list have not passed through the number boxes, so they are brought into
// range here before NewSize is used.
void TStartWizDi::SizeClick(QPoint size)
{
    NewSize = QPoint(ClampSide(size.x()), ClampSide(size.y()));
    StartWithNewSize();
}

void TStartWizDi::CustomSizeClick()
{
    // Enter reaches eventFilter before the box has taken in the typed text. Without this step the
    // value from before the typing would be used.
    m_sqW->interpretText();
    m_sqH->interpretText();
    s_customSize.tem = TemIndex();
    s_customSize.size = QPoint(m_sqW->value(), m_sqH->value());
    SizeClick(s_customSize.size);
}

// Prepares the template at NewSize and chooses the way on by style. Word search, vocabulary and
// shape puzzles are finished here, a grid with a design of its own is opened as it is, and an open
// grid goes on to the library patterns.
void TStartWizDi::StartWithNewSize()
{
    // These three styles have no pattern to choose afterwards, so their window is visible from the
    // start. For the others it is an invisible trial.
    const bool visible
        = MakeStyle == TMakeStyle::msVocab || MakeStyle == TMakeStyle::msShape || MakeStyle == TMakeStyle::msWordSearch;
    try {
        Prepare(TemIndex(), visible);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kNewPuzzle, MB_OK | MB_ICONERROR);
        return;
    }
    TGrid* g = FormGrid();
    switch (MakeStyle) {
    case TMakeStyle::msWordSearch:
        CloseWizard();
        g->SetSymmetry(TSymmetry::NoSym);
        // Posted and not sent, so the form starts the fill after this click has been dealt with.
        // Qt deletes a posted event once it is delivered. The last argument tells the fills apart:
        // 1 for word search, 0 for vocabulary.
        QCoreApplication::postEvent(TheForm, new TPostedMessage(WM_START_VOCAB_FILL, 0, 1));
        return;
    case TMakeStyle::msVocab:
        g->SetSymmetry(TSymmetry::NoSym);
        QCoreApplication::postEvent(TheForm, new TPostedMessage(WM_START_VOCAB_FILL, 0, 0));
        CloseWizard();
        return;
    case TMakeStyle::msShape:
        if (HintsOffMask() & WizShapeClosesWizard) {
            // Shown from the host's context, because the wizard may be deleted before the timer
            // fires.
            QTimer::singleShot(0, m_host->Context(), [] {
                ShowHintDlg(QStringLiteral("Diseñar forma"),
                            QStringLiteral("Usar el ratón o las teclas de cursor para seleccionar los cuadrados que "
                                           "desea eliminar, luego presione Ctrl+Borrar para eliminarlos y darle "
                                           "contorno no cuadrado.\n\nPuede usar las opciones de simetría en el menú "
                                           "Grilla para hacer figuras simétricas."),
                            0x20000, QString(), HINT_OK, 28);
            });
        }
        CloseWizard();
        return;
    default: break;
    }
    // A template counts as designed when it is a sudoku, has bars, or has at least one square that
    // is not a letter. One block in a grid of 225 squares is enough to skip the pattern page.
    bool designed = MakeStyle == TMakeStyle::msSudoku || g->HasBars();
    for (int i = 0; i < g->xmaxymax() && !designed; ++i)
        designed = !g->Square(i)->IsLet();
    if (designed) {
        // Made again as a visible window. The first one is gone after this line and so is its
        // grid, so g must not be used in this branch.
        Prepare(LastTemIndex, true);
        if (MakeStyle == TMakeStyle::msSudoku)
            SetUpSudoku();
        ApplyCodedAlphabet();
        CloseWizard();
        return;
    }

    // An open grid: on to the stored patterns of this size.
    g->HistList()->HistOn = false;
    m_gridLibs->clear();
    const QStringList libs = m_host->GridLibraries();
    m_gridLibs->addItems(libs);
    auto find = [&](const QString& name) {
        for (int i = 0; i < libs.size(); ++i)
            if (libs[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    // Tries the template's full name, then its first word, then the standard library. A template
    // "Barred big" looks for "Barred", and "Barred-big" does too, as a dash counts when there is
    // no blank. For msClueSq only the full name will do; otherwise no library is selected.
    int ix = find(Action.Template);
    if (ix < 0 && MakeStyle != TMakeStyle::msClueSq) {
        QString head = Action.Template;
        const qsizetype blank = head.indexOf(QLatin1Char(' '));
        if (blank >= 0)
            head.truncate(blank);
        else if (const qsizetype dash = head.indexOf(QLatin1Char('-')); dash >= 0)
            head.truncate(dash);
        ix = find(head);
        if (ix < 0)
            ix = find(PlainOr(LanguageSettings().StandardName, QStringLiteral("Standard")));
    }
    // Setting the index does not raise activated, so the library is loaded by the call that
    // follows. An index of -1 shows the line that says no library is selected.
    m_gridLibs->setCurrentIndex(ix);
    SetGridLibrary();
    // Blocks laid by the generator or the block filler, where the grid
    // takes blocks at all.
    m_fillBlock->setVisible(MakeStyle != TMakeStyle::msClueSq && !g->EditRules().NoBlocks);
    // True for the American style at every size and for other styles when both sides are odd: 15 x
    // 15 gets the generator, 15 x 14 the block filler.
    const bool generator = MakeStyle == TMakeStyle::msAmerican || (g->xmax() % 2 == 1 && g->ymax() % 2 == 1);
    // FillBlockButClick tells the two commands apart by this text, so a change of the first
    // caption has to be made there as well.
    m_fillBlock->setText(generator ? QStringLiteral("Generar patrón...") : QStringLiteral("&Rellenar bloques..."));
    SetActivePanel(GridPage);
    if (m_patNames->isEnabled())
        m_patNames->setFocus();
}

// ---------------------------------------------------------------- sudoku

void TStartWizDi::SudYChange()
{
    // The side is the product of the box sizes, so 3 x 4 gives a 12 x 12 grid. If that is too
    // large, the symbol field keeps its old content and OK is disabled until the numbers fit
    // again.
    const int side = m_sudX->value() * m_sudY->value();
    if (side > TGrid::MaxSudokuSize) {
        m_sudSizeLabel->setText(QStringLiteral("Too Large"));
        m_sudOK->setEnabled(false);
        return;
    }
    m_sudSizeLabel->setText(QStringLiteral("(Grilla: %1x%1)").arg(side));
    m_sudOK->setEnabled(true);
    const QString symbols = m_host->DefSudokuCharacters(side);
    // The limit is set before the text. In the other order, going from 6 symbols to 9 would cut
    // the new text to 6.
    m_sudGen->setMaxLength(int(symbols.size()));
    m_sudGen->setText(symbols);
}

// Brings the widgets in line with the chosen kind of symbol. The letters are typed in the field,
// the numbers are made here, and custom entries come from their own dialog.
void TStartWizDi::SudUseCustomClick()
{
    m_sudGen->setEnabled(m_sudLetters->isChecked());
    m_setCustom->setVisible(m_sudCustom->isChecked());
    if (m_sudNumbered->isChecked()) {
        CustomSudokuStrings.clear();
        // For boxes of 3 x 4 this makes the texts "1" to "12". CheckSudoku makes them again, as
        // the box sizes may have changed since.
        const int side = m_sudX->value() * m_sudY->value();
        for (int i = 1; i <= side; ++i)
            CustomSudokuStrings << QString::number(i);
    }
    // The dialog opens only when the wizard is on screen, not when code sets the choice on a
    // hidden one.
    if (m_sudCustom->isChecked() && isVisible())
        SetCustomClick();
}

void TStartWizDi::SetCustomClick()
{
    const int side = m_sudX->value() * m_sudY->value();
    // Entries beyond the side are dropped from the end, so going from 12 to 9 loses the last
    // three. Missing ones are left for the user to type.
    while (CustomSudokuStrings.size() > side)
        CustomSudokuStrings.removeLast();
    TCustomSudokuForm form(this);
    form.TargetCount = side;
    form.SetCaptionText(QStringLiteral("Ingrese %1 palabras cortas, una por línea:").arg(side));
    form.SetLines(CustomSudokuStrings);
    // After a cancel the choice returns to letters. That runs SudUseCustomClick again, which hides
    // the button for custom entries.
    if (ExecModal(form) == QDialog::Accepted)
        CustomSudokuStrings = form.Entries();
    else
        m_sudLetters->setChecked(true);
}

// Checks the symbols before a size is accepted. The standard button means 9 x 9 with its own
// field; the other one uses the product of the box sizes. There must be as many symbols as the
// grid has columns, and single characters must also differ from each other.
void TStartWizDi::CheckSudoku(bool standard)
{
    const int side = standard ? 9 : m_sudX->value() * m_sudY->value();
    if (!standard && side > TGrid::MaxSudokuSize)
        return;
    QString symbols;
    if (standard) {
        symbols = m_sud9->text();
    } else {
        if (m_sudNumbered->isChecked()) {
            CustomSudokuStrings.clear();
            for (int i = 1; i <= side; ++i)
                CustomSudokuStrings << QString::number(i);
        }
        symbols = m_sudGen->text();
    }
    bool valid;
    if (m_sudCustom->isChecked() || m_sudNumbered->isChecked()) {
        valid = CustomSudokuStrings.size() == side;
    } else {
        // Each character is searched for in the rest of the text. In "123456788" the length of 9
        // is right, but the 8 at position 7 is found again at position 8, so the text is refused.
        const QString t = symbols.trimmed();
        valid = t.size() == side;
        for (qsizetype i = 0; valid && i < t.size(); ++i)
            valid = t.indexOf(t[i], i + 1) < 0;
    }
    if (!valid) {
        MsgBoxWnd(this,
                  QStringLiteral("Debe tener el número de distintos símbolos/letras al igual que el ancho/largo de la "
                                 "grilla"),
                  QStringLiteral("Sudoku"), MB_OK | MB_ICONERROR);
        return;
    }
    // Boxes of 3 x 3 with letters are the same puzzle as the standard one, so the symbols are
    // copied to the standard field for the next time.
    if (!standard && m_sudX->value() == 3 && m_sudY->value() == 3 && m_sudLetters->isChecked())
        m_sud9->setText(symbols);
    // SetUpSudoku sees only the size, and 9 may come from either button. The property tells it
    // which symbols and box sizes apply.
    m_sud9->setProperty("Standard", standard);
    SizeClick(QPoint(side, side));
}

// Gives the newly prepared window its symbols and boxes. It relies on CheckSudoku having approved
// the input and on NewSize being square, since it reads the side from the width.
void TStartWizDi::SetUpSudoku()
{
    TGrid* g = FormGrid();
    int bx = 3, by = 3;
    QString symbols;
    const int side = NewSize.x();
    if (side == 9 && m_sud9->property("Standard").toBool()) {
        symbols = m_sud9->text();
        if (!m_sudCustom->isChecked())
            CustomSudokuStrings.clear();
    } else {
        bx = m_sudX->value();
        by = m_sudY->value();
        if (m_sudLetters->isChecked()) {
            symbols = m_sudGen->text();
            CustomSudokuStrings.clear();
        } else {
            for (int i = 0; i < side; ++i)
                symbols += QChar(u'A' + i);
        }
    }
    if (!g->IsSudoku())
        g->SetSudoku();
    g->Kind().AlphabetW = symbols.trimmed();
    g->Kind().SudokuStrings = CustomSudokuStrings;
    {
        // The boxes are the new puzzle as it starts, no edit of the user's:
        // an undo must not take them away.
        const THistOff off(*g->HistList());
        g->MakeSudokuGrid(bx, by);
    }
    m_host->ActivateForm(TheForm);
    // The random fill needs the solver: without one the new sudoku stays
    // empty for the user to fill, and no fill is offered.
    if (SudokuFactory())
        QCoreApplication::postEvent(TheForm, new TPostedMessage(WM_SUDOKU_FILL, 0, 0));
}

// ---------------------------------------------------------------- patterns

void TStartWizDi::SetGridLibrary()
{
    GridLibrary.reset();
    IsFiltered = false;
    // The counts run parallel to the patterns of the library just dropped, so they must not be
    // used with the next one.
    CurrentCounts.clear();
    m_useGrid->setEnabled(false);
    m_filling = true;
    m_patNames->clear();
    m_filling = false;
    const QString name = m_gridLibs->currentIndex() >= 0 ? m_gridLibs->currentText() : QString();
    // The filter window's rows follow the library and size shown.
    struct TRows {
        TStartWizDi* w;
        // Done in a destructor so that the early returns below refresh the filter window too, and
        // only after the new patterns are loaded.
        ~TRows()
        {
            if (w->FilterDi)
                w->SetFilterDi({});
        }
    } rows{this};
    if (name.isEmpty()) {
        m_patNames->addItem(QStringLiteral("Ninguna biblioteca de grilla selec."));
        m_patNames->setEnabled(false);
        m_info->clear();
        return;
    }
    // Compared before the two remembered values are overwritten. The last index has a meaning only
    // in the same library at the same size.
    const bool same = name.compare(GridLib, Qt::CaseInsensitive) == 0 && NewSize == LastSize;
    LastSize = NewSize;
    GridLib = name;
    GridLibrary = std::make_unique<TGridLibrary>(LibraryFile(name));
    try {
        // Reads the patterns of this size only, so indexes here are not positions in the file.
        // DeletePattern takes that into account.
        GridLibrary->LoadFromFile(NewSize);
    } catch (const std::exception&) {
        // An unreadable library shows as one without patterns.
        GridLibrary->Patterns.Clear();
    }
    const int count = GridLibrary->Patterns.Count();
    if (count == 0) {
        m_patNames->addItem(QStringLiteral("No existen patrones disponibles para este tamaño de grilla."));
        m_patNames->setEnabled(false);
        m_info->clear();
        LastGridIndex = -1;
        return;
    }
    m_filling = true;
    m_patNames->setEnabled(true);
    m_patNames->addItems(GridLibrary->Patterns.Names());
    // Each row carries its pattern's index. After filtering, rows and indexes differ, so other
    // methods read this value and not the row. The explaining lines above carry none.
    for (int i = 0; i < count; ++i)
        m_patNames->item(i)->setData(Qt::UserRole, i);
    // Prefers the pattern last shown for this library and size, then the last one used in an
    // earlier wizard. If neither is in range nothing is selected, and the list is scrolled to its
    // middle.
    int select = -1;
    if (same && LastGridIndex >= 0 && LastGridIndex < count)
        select = LastGridIndex;
    else if (name.compare(s_lastPattern.lib, Qt::CaseInsensitive) == 0 && s_lastPattern.index >= 0
             && s_lastPattern.index < count)
        select = s_lastPattern.index;
    if (select >= 0)
        m_patNames->setCurrentRow(select);
    else
        m_patNames->scrollToItem(m_patNames->item(count / 2), QAbstractItemView::PositionAtCenter);
    m_filling = false;
    // The selection was made while the handler was muted, so it is called once here. It also
    // covers the case that nothing is selected.
    PatNamesChange();
}

void TStartWizDi::GridLibsClick()
{
    m_info->clear();
    // Index -1 stands for no pattern. The old pattern is taken off the grid while its library is
    // still loaded.
    if (TheForm && GridLibrary)
        GridLibrary->UseItem(*FormGrid(), -1, false);
    SetGridLibrary();
    ShowPreview(m_preview, false);
    if (m_patNames->isEnabled())
        m_patNames->setFocus();
}

// Carries the selected pattern through to the picture: the index, the pattern on the grid, the
// word lengths, the theme words, and the preview last, so that it shows the words as well.
void TStartWizDi::PatNamesChange()
{
    LastGridIndex = !GridLibrary || GridLibrary->Patterns.Count() == 0 ? -1 : SelectedPattern();
    if (TheForm) {
        TGrid* g = FormGrid();
        try {
            // Without a loaded library, a temporary one without a file does the job of taking the
            // pattern off.
            if (GridLibrary)
                GridLibrary->UseItem(*g, LastGridIndex, false);
            else
                TGridLibrary(QString()).UseItem(*g, -1, false);
        } catch (const std::exception& e) {
            MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Biblioteca de grilla"), MB_OK | MB_ICONERROR);
            // A pattern that cannot be used counts as not chosen, so the use button stays disabled
            // and no theme words are tried on it.
            LastGridIndex = -1;
        }
        m_info->setText(QStringLiteral("Pal: ") + g->WordLengthsStr(0));
    }
    m_useGrid->setEnabled(LastGridIndex >= 0);
    FitSelected();
    ShowPreview(m_preview, false);
}

void TStartWizDi::DeletePattern()
{
    const int row = LastGridIndex;
    if (!GridLibrary || row < 0 || row >= GridLibrary->Patterns.Count())
        return;
    // Name and pattern are copied before anything is deleted, because the row of a pattern in the
    // whole file is not known here and both are needed to find it.
    const QString name = GridLibrary->Patterns.Name(row);
    const TGridPattern pat = *GridLibrary->GetPat(row);
    try {
        // The file holds every size: delete from all of it, not from the
        // patterns of this size shown here.
        TGridLibrary all(GridLibrary->F);
        all.LoadFromFile();
        all.Delete(name, pat);
        all.SaveToFile();
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Biblioteca de grilla"), MB_OK | MB_ICONERROR);
        return;
    }
    // The lists in memory change after the file has been saved, so a failed save leaves the screen
    // in line with the disk.
    GridLibrary->Patterns.Delete(row);
    // Keeps the counts parallel to the patterns, or SetFilterDi would refuse to filter because the
    // numbers no longer match.
    if (row < int(CurrentCounts.size()))
        CurrentCounts.erase(CurrentCounts.begin() + row);
    // The rows after it show patterns one place further up the library.
    m_filling = true;
    // In a filtered list the row is not the index. Deleting pattern 4 from rows that show 2, 4, 5
    // and 7 removes the second row, and the last two then carry 4 and 6.
    const int listRow = RowOfPattern(row);
    delete m_patNames->takeItem(listRow);
    for (int r = 0; r < m_patNames->count(); ++r) {
        QListWidgetItem* it = m_patNames->item(r);
        if (it->data(Qt::UserRole).toInt() > row)
            it->setData(Qt::UserRole, it->data(Qt::UserRole).toInt() - 1);
    }
    // The row that moved into the gap is selected. If the deleted one was at the end, the
    // selection is cleared.
    if (listRow >= 0 && listRow < m_patNames->count())
        m_patNames->setCurrentRow(listRow);
    else
        m_patNames->clearSelection();
    m_filling = false;
    PatNamesChange();
}

// Returns -1 for a pattern the filter has left out. The validity check matters because a line
// without an index would otherwise convert to 0 and pass for the first pattern.
int TStartWizDi::RowOfPattern(int ix) const
{
    for (int r = 0; r < m_patNames->count(); ++r) {
        const QVariant v = m_patNames->item(r)->data(Qt::UserRole);
        if (v.isValid() && v.toInt() == ix)
            return r;
    }
    return -1;
}

// Returns the pattern index stored with the selected row, or -1 when nothing is selected or the
// row is just an explaining line.
int TStartWizDi::SelectedPattern() const
{
    const QList<QListWidgetItem*> sel = m_patNames->selectedItems();
    if (sel.isEmpty())
        return -1;
    const QVariant v = sel[0]->data(Qt::UserRole);
    return v.isValid() ? v.toInt() : -1;
}

// The filter window is made on first use and kept. Setting a filter narrows the list, and closing
// the window loads the library again to bring the full list back.
void TStartWizDi::FilterButClick()
{
    if (!FilterDi) {
        FilterDi = new TFilterGridDi(this);
        FilterDi->OnFilter = [this](const TPatternFilter& f) {
            SetFilterDi(f);
        };
        FilterDi->OnClosed = [this] {
            SetGridLibrary();
            ShowPreview(m_preview, false);
        };
        FilterDi->adjustSize();
        FilterDi->move(FrameGeometry(this).topRight());
        // An empty filter measures the patterns and sets the window's limits, which it needs
        // before it is shown for the first time.
        SetFilterDi({});
    }
    FilterDi->show();
    FilterDi->raise();
}

// Works in two ways. An empty filter counts the slots of the loaded patterns and resets the
// window's limits without touching the list; a filter with content rebuilds the list from those
// counts.
void TStartWizDi::SetFilterDi(const TPatternFilter& filter)
{
    if (!FilterDi)
        return;
    FilterDi->MaxDim = std::max(NewSize.x(), NewSize.y());
    const int count = GridLibrary ? GridLibrary->Patterns.Count() : 0;
    if (filter.empty()) {
        // Measured on a grid of its own: the prepared window keeps its
        // pattern and its undo history.
        CurrentCounts.clear();
        if (count > 0 && NewSize.x() > 0 && NewSize.y() > 0) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // The grid takes its height first and its width second, the reverse of the order in
            // NewSize.
            TGrid work(NewSize.y(), NewSize.x());
            try {
                CurrentCounts = CountPatternSlots(*GridLibrary, work);
            } catch (const std::exception&) {
                CurrentCounts.clear();
            }
            QApplication::restoreOverrideCursor();
        }
        FilterDi->SetFilters(SlotCountMaxima(CurrentCounts, FilterDi->MaxDim));
        return;
    }
    // Counts and patterns must match one to one, as the filter returns positions in the counts
    // that are used as pattern indexes. After a failed count the list is left as it is.
    if (count == 0 || int(CurrentCounts.size()) != count)
        return;
    // Read before the list is cleared, so the pattern stays selected if it passes the filter. If
    // it does not, the middle row is taken: of 7 rows, row 3.
    const int remembered = SelectedPattern();
    IsFiltered = true;
    m_filling = true;
    m_patNames->clear();
    int select = -1;
    for (const int i : FilteredIndexes(CurrentCounts, filter)) {
        auto* it = new QListWidgetItem(GridLibrary->Patterns.Name(i), m_patNames);
        it->setData(Qt::UserRole, i);
        if (i == remembered)
            select = m_patNames->count() - 1;
    }
    if (select < 0 && m_patNames->count() > 0)
        select = m_patNames->count() / 2;
    if (select >= 0)
        m_patNames->setCurrentRow(select);
    m_filling = false;
    PatNamesChange();
}

void TStartWizDi::ThemeButClick()
{
    QDialog d(this);
    d.setObjectName(QStringLiteral("ThemeWordsDi"));
    d.setWindowTitle(QStringLiteral("Palabras temáticas"));
    auto* v = new QVBoxLayout(&d);
    v->addWidget(new QLabel(QStringLiteral("Una palabra por línea:"), &d));
    auto* edit = new QPlainTextEdit(&d);
    edit->setObjectName(QStringLiteral("ThemeWordsEdit"));
    edit->setPlainText(ThemeWords.join(QLatin1Char('\n')));
    v->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    buttons->setObjectName(QStringLiteral("ThemeWordsButtons"));
    connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    v->addWidget(buttons);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    QStringList words;
    // Blank lines and surrounding spaces are dropped. Confirming an empty text gives an empty
    // list, which turns the theme words off.
    for (const QString& line : edit->toPlainText().split(QLatin1Char('\n'))) {
        const QString w = line.trimmed();
        if (!w.isEmpty())
            words.append(w);
    }
    SetThemeWords(words);
}

// The words of the former list may still stand in the grid, so the pattern is laid again before
// the new ones are fitted.
void TStartWizDi::SetThemeWords(const QStringList& words)
{
    ThemeWords = words;
    FitFound = false;
    if (TheForm && LastGridIndex >= 0)
        ReapplyPattern();
    FitSelected();
    ShowPreview(m_preview, false);
}

// Fitting writes into the grid. Callers use this to start the next attempt from the pattern and
// not from what the last attempt left behind.
void TStartWizDi::ReapplyPattern()
{
    TGrid* g = FormGrid();
    if (!g || !GridLibrary || LastGridIndex < 0)
        return;
    try {
        GridLibrary->UseItem(*g, LastGridIndex, true);
    } catch (const std::exception&) {
        // PatNamesChange has shown why this pattern cannot be used.
    }
}

// Tries to fit the theme words into a grid and reports whether it worked. Seed and number together
// name a fit: callers keep the pair and ask for it again later to get the same words back on the
// same pattern. An exception counts as no fit, and the cursor is restored in that case too.
bool TStartWizDi::RunFit(QWidget* window, TGrid& grid, int64_t seed, int n)
{
    FitHost->Begin(window);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = false;
    try {
        ok = ThemeFiller->FitWords(grid, ThemeWords, seed, n, 1);
    } catch (const std::exception&) {
        ok = false;
    }
    QApplication::restoreOverrideCursor();
    return ok;
}

// Starts over for a newly chosen pattern. Without theme words, a grid or a pattern it only resets
// the state shown.
void TStartWizDi::FitSelected()
{
    FitFound = false;
    FitNum = 0;
    TGrid* g = FormGrid();
    if (ThemeWords.isEmpty() || !g || LastGridIndex < 0) {
        ShowFitState(QString());
        return;
    }
    // The first fit under the generator's current seed, remembered for the
    // steps that follow.
    FitSeed = ThemeFiller->Random().Seed();
    FitFound = RunFit(TheForm, *g, FitSeed, 1);
    FitNum = FitFound ? 1 : 0;
    ShowFitState(QString());
}

// Moves to another fit on the same pattern, and goes back to the old one when none is found.
void TStartWizDi::StepFit(int step)
{
    TGrid* g = FormGrid();
    if (ThemeWords.isEmpty() || !g || LastGridIndex < 0)
        return;
    const int64_t oldSeed = FitSeed;
    const int oldNum = FitNum;
    // Step 0 takes the generator's present seed and asks for fit 1. Otherwise the seed stays and
    // the number moves: from fit 3, step -1 asks for fit 2. The number does not go below 1.
    const int64_t seed = step == 0 ? int64_t(ThemeFiller->Random().Seed()) : FitSeed;
    const int n = step == 0 ? 1 : std::max(1, FitNum + step);
    ReapplyPattern();
    QString note;
    if (RunFit(TheForm, *g, seed, n)) {
        FitSeed = seed;
        FitNum = n;
        FitFound = true;
    } else {
        // Read before the next RunFit, which uses the same filler and may change it.
        const bool stopped = ThemeFiller->Cancelled;
        note = stopped ? QStringLiteral("Búsqueda detenida.")
                       : QStringLiteral("No se encontró otro ajuste de las palabras temáticas.");
        // Taken back: the fit shown before the step, when there was one.
        ReapplyPattern();
        // Laying the pattern again has removed the old words, so the old fit is run once more from
        // its seed and number. After a stop by the user this is left out, as it would start
        // another search, and the grid stays without theme words.
        FitFound = oldNum > 0 && !stopped && RunFit(TheForm, *g, oldSeed, oldNum);
        FitNum = FitFound ? oldNum : 0;
    }
    ShowFitState(note);
    ShowPreview(m_preview, false);
}

void TStartWizDi::ShowFitState(const QString& note)
{
    const bool words = !ThemeWords.isEmpty();
    m_fitRow->setVisible(words);
    // Fits are counted from 1, so there is none before the first. The button for a random one
    // needs only words and a pattern, which lets the user try again after a failure.
    m_prevFit->setEnabled(FitFound && FitNum > 1);
    m_nextFit->setEnabled(FitFound);
    m_newFit->setEnabled(words && LastGridIndex >= 0);
    // A note from the caller goes before the texts made here. Without one the text gives the
    // number of the fit or the reason there is none: stopped, out of time, or no room in the
    // pattern.
    QString text = note;
    if (words && LastGridIndex >= 0 && text.isEmpty()) {
        if (FitFound)
            text = QStringLiteral("Ajuste %1 de las palabras temáticas.").arg(FitNum);
        else if (ThemeFiller->Cancelled)
            text = QStringLiteral("Búsqueda detenida.");
        else if (ThemeFiller->TimedOut)
            text = QStringLiteral("No se encontró un ajuste en el tiempo disponible.");
        else
            text = QStringLiteral("Las palabras temáticas no encajan en este patrón.");
    }
    m_fitNote->setText(text);
}

// Replaces the preview window by a visible one. Nothing of the preview carries over, so pattern,
// theme words and alphabet are applied again in that order.
void TStartWizDi::UseGridButClick()
{
    try {
        Prepare(LastTemIndex, true);
    } catch (const EAbort&) {
        return; // the opening has told the user, or had nothing to tell
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kNewPuzzle, MB_OK | MB_ICONERROR);
        return;
    }
    if (LastGridIndex != -1 && GridLibrary)
        GridLibrary->UseItem(*FormGrid(), LastGridIndex, false);
    // The fit shown in the preview, again on the window made visible.
    if (FitFound && LastGridIndex >= 0 && FormGrid())
        RunFit(TheForm, *FormGrid(), FitSeed, FitNum);
    // Remembered after the pattern has been applied, so a window that could not be opened does not
    // change what the next wizard selects.
    if (LastGridIndex >= 0 && !GridLib.isEmpty()) {
        s_lastPattern.lib = GridLib;
        s_lastPattern.index = LastGridIndex;
    }
    ApplyCodedAlphabet();
    // Set through the box on the fill page, which is then passed over.
    if (HintsOffMask() & WizPatternClosesWizard)
        CloseWizard();
    else
        SetActivePanel(FillPage);
}

void TStartWizDi::ByHandButClick()
{
    hide();
    try {
        Prepare(LastTemIndex, true);
    } catch (const EAbort&) {
        // The opening has told the user, or had nothing to tell.
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kNewPuzzle, MB_OK | MB_ICONERROR);
    }
    // After a failure there is no prepared window and this does nothing; the wizard closes in
    // either case.
    ApplyCodedAlphabet();
    CloseWizard();
}

void TStartWizDi::FillBlockButClick()
{
    // The caption set by StartWithNewSize decides the command. It is read now because the call
    // runs after the wizard may be gone.
    const bool generator = m_fillBlock->text() == QStringLiteral("Generar patrón...");
    hide();
    try {
        Prepare(LastTemIndex, true);
    } catch (const EAbort&) {
        return; // the opening has told the user, or had nothing to tell
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kNewPuzzle, MB_OK | MB_ICONERROR);
        return;
    }
    ApplyCodedAlphabet();
    // Form and host are copied before the wizard closes. The timer belongs to the form, so the
    // command is dropped if the window is closed first.
    QPointer<QWidget> form = TheForm;
    IStartWizardHost* host = m_host;
    CloseWizard();
    // The command runs once the wizard has gone.
    if (form)
        QTimer::singleShot(0, form, [host, form, generator] {
            if (form)
                host->BlockPatternCommand(form, generator);
        });
}

void TStartWizDi::PlaceWordsClick()
{
    // Without the tick, the fill page is offered again the next time.
    if (m_autoPress->isChecked())
        SetHintBit(WizPatternClosesWizard);
    CloseWizard();
}

void TStartWizDi::FillClick(bool customOptions)
{
    if (TheForm) {
        TGrid* g = FormGrid();
        // A null point means not found yet, which works because squares are counted from 1. The
        // cursor goes to the first blank square in reading order.
        QPoint target;
        for (int y = 1; y <= g->ymax() && target.isNull(); ++y)
            for (int x = 1; x <= g->xmax() && target.isNull(); ++x)
                if (g->GetSq(x, y)->IsBlank())
                    target = QPoint(x, y);
        // With no blank square the cursor goes to a letter square. This loop runs to its end, so
        // it is the last one that counts.
        if (target.isNull())
            for (int i = 0; i < g->xmaxymax(); ++i)
                if (g->Square(i)->IsLet())
                    target = g->Square(i)->Pos();
        if (!target.isNull())
            g->SetCursorPos(target);
    }
    hide();
    if (customOptions)
        QueueFill(false);
    else
        QueueFill(true);
    CloseWizard();
}

// ---------------------------------------------------------------- shapes

void TStartWizDi::ShapeButClick()
{
    MakeStyle = TMakeStyle::msShape;
    GridLibrary.reset();
    m_useShape->setEnabled(false);
    // Loaded without a size, since shapes of every size are offered together. The rows of the list
    // are therefore the indexes of the library, and no index is stored with them.
    GridLibrary = std::make_unique<TGridLibrary>(ShapeLibraryFile());
    try {
        GridLibrary->LoadFromFile();
    } catch (const std::exception&) {
        // A missing or unreadable library shows as an empty list. Designing a new shape is still
        // possible.
        GridLibrary->Patterns.Clear();
    }
    m_filling = true;
    m_shapePats->clear();
    m_shapePats->addItems(GridLibrary->Patterns.Names());
    m_shapePats->setEnabled(m_shapePats->count() > 0);
    m_filling = false;
    m_shapePreview->clear();
    SetActivePanel(ShapePage);
    if (m_shapePats->isEnabled())
        m_shapePats->setFocus();
}

// Prepares an invisible window for the selected shape and draws it. LastTemIndex and NewSize are
// left set for UseShapeButClick, which prepares the same window again as a visible one.
void TStartWizDi::ShapePatsClick()
{
    const QList<QListWidgetItem*> sel = m_shapePats->selectedItems();
    LastGridIndex = sel.isEmpty() || !GridLibrary ? -1 : m_shapePats->row(sel[0]);
    m_useShape->setEnabled(LastGridIndex >= 0);
    if (LastGridIndex < 0)
        return;
    TSavedCursor busy;
    BeginHourglass(busy);
    struct End {
        TSavedCursor& c;
        // Ends the hourglass on each way out, the return after an error included.
        ~End() { EndHourglass(c); }
    } end{busy};
    Discard();
    const TGridPattern* pat = GridLibrary->GetPat(LastGridIndex);
    // The size comes from the shape itself; the size page is not used on this path.
    NewSize = QPoint(pat->W, pat->H);
    // Takes the configured shape template, or the host's default when there is none of that name.
    // If that is missing too, Prepare throws for the negative index.
    int ix = m_host->Templates().IndexOf(PlainOr(LanguageSettings().ShapeName, QStringLiteral("Shape")));
    if (ix < 0)
        ix = m_host->Templates().IndexOf(m_host->DefaultTemplate());
    try {
        Prepare(ix, false);
        FormGrid()->SetSymmetry(TSymmetry::NoSym);
        GridLibrary->UseItem(*FormGrid(), LastGridIndex, false);
    } catch (const std::exception& e) {
        // EAbort means that there is nothing left to tell the user, so it passes without a
        // message.
        if (!dynamic_cast<const EAbort*>(&e))
            MsgBoxWnd(this, ExceptionText(e), kNewPuzzle, MB_OK | MB_ICONERROR);
        Discard();
        m_useShape->setEnabled(false);
        return;
    }
    ShowPreview(m_shapePreview, true);
}

void TStartWizDi::DeleteShape()
{
    const int row = LastGridIndex;
    if (!GridLibrary || row < 0 || row >= GridLibrary->Patterns.Count())
        return;
    // A copy, because Delete removes the entry the pointer refers to.
    const TGridPattern pat = *GridLibrary->GetPat(row);
    try {
        // This library was loaded whole, so it can be saved as it is. DeletePattern has to load
        // the file again, because its list holds a single size.
        GridLibrary->Delete(GridLibrary->Patterns.Name(row), pat);
        GridLibrary->SaveToFile();
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Biblioteca de grilla"), MB_OK | MB_ICONERROR);
        return;
    }
    m_filling = true;
    delete m_shapePats->takeItem(row);
    m_shapePats->clearSelection();
    m_filling = false;
    // The prepared window still has the deleted shape, so it goes too, and no shape counts as
    // chosen until the user selects another.
    LastGridIndex = -1;
    Discard();
    m_shapePreview->clear();
    m_useShape->setEnabled(false);
}

void TStartWizDi::UseShapeButClick()
{
    if (LastGridIndex < 0 || !GridLibrary)
        return;
    try {
        Prepare(LastTemIndex, true);
        FormGrid()->SetSymmetry(TSymmetry::NoSym);
        GridLibrary->UseItem(*FormGrid(), LastGridIndex, false);
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kNewPuzzle, MB_OK | MB_ICONERROR);
        return;
    }
    // Closing goes before skipping the page when both are remembered. For a skipped page the fill
    // is taken from the stored answer, where 1 means word search and 0 vocabulary.
    if (HintsOffMask() & WizShapeClosesWizard)
        CloseWizard();
    else if (HintsOffMask() & WizShapeSkipsFillPage)
        ShapeVocabButClick(IsHintOff(-1, kShapeWordSearchKey) ? 1 : 0); // the answer given before
    else
        SetActivePanel(ShapeFillPage);
}

void TStartWizDi::NewShapeClick()
{
    Discard();
    StyleClick(4);
    // The configuration may have given button 4 another style, and StyleClick takes it from there.
    // Designing a shape needs this one, so that StartWithNewSize takes the shape branch.
    MakeStyle = TMakeStyle::msShape;
}

void TStartWizDi::ShapeVocabButClick(int tag)
{
    if (m_dontAsk->isChecked()) {
        SetHintBit(WizShapeSkipsFillPage);
        // The mask says only that the page is skipped; which fill the user
        // chose is kept beside it, and both go when the hints are enabled
        // again.
        QStringList names = HintsOffNames();
        // Removed first, so that choosing vocabulary cancels an earlier word search and the name
        // does not appear twice.
        names.removeAll(kShapeWordSearchKey);
        if (tag == 1)
            names << kShapeWordSearchKey;
        SetHintsOffNames(names);
    }
    // Both are read before the wizard closes, and without a window there is nothing to fill.
    QPointer<QWidget> form = TheForm;
    TGrid* grid = FormGrid();
    CloseWizard();
    if (!form || !grid)
        return;
    grid->SetSymmetry(TSymmetry::NoSym);
    if (tag == 1)
        grid->SetWordSearch();
    // The tag goes along to the form, with the same meaning as in StartWithNewSize.
    QCoreApplication::postEvent(form, new TPostedMessage(WM_START_VOCAB_FILL, 0, tag));
}

// Starts the wizard again after a word search or vocabulary puzzle, with a size derived from the
// old one. A 15 x 13 grid with step 2 starts at once as 17 x 15; step 0 only shows the size page
// with the old values.
void TStartWizDi::ReRun(bool wordSearch, QPoint oldSize, int step)
{
    StyleClick(wordSearch ? 5 : 3);
    // Set after StyleClick, which puts its own sizes in the boxes.
    m_sqW->setValue(ClampSide(oldSize.x() + step));
    m_sqH->setValue(ClampSide(oldSize.y() + step));
    if (step != 0)
        CustomSizeClick();
    else
        show();
}

} // namespace qlx
