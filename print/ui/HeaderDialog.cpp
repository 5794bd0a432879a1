/*
 * Edits three rich-text header parts at a time and keeps the second header set, when there is one,
 * in CurL. SetGrid fills the edits from the bound grid or from the defaults; a tab change swaps
 * the edits with CurL, and ComposeHeaders joins both again with set A first. OK stores that list
 * in the grid, while the defaults go through the settings file and DefL. Tool bar actions work on
 * CurrEdit, which follows the keyboard focus through the event filter. MustReset carries over from
 * one showing of the dialog to the next SetGrid and decides whether the edits are loaded again.
 */
#include "print/ui/HeaderDialog.h"

#include "base/ui/Controls.h"

#include "base/Exceptions.h"
#include "richtext/RichEdit.h"
#include "clues/ui/QXRichEdit.h"
#include "print/Printout.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTextBlockFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

// The field letters in the order of the menu's tags.
constexpr char16_t kFieldCodes[] = u"TACIFPWHYMDNBGKS";

// One entry of the field menu. The tag is an index into kFieldCodes, so the menu order may differ
// from the letter order: the fifth entry has tag 15 and inserts "%S".
struct TFieldItem {
    const char* caption;
    int tag;
};
// The letter in a caption is display text and the ampersand marks the shortcut key; the inserted
// letter comes from kFieldCodes. A new field needs a letter there, an entry here and a wider range
// check in InsertField.
const TFieldItem kFieldItems[] = {
    {"&Título (%T)", 0},
    {"&Autor (%A)", 1},
    {"Dere&chos de autor (%C)", 2},
    {"&Descripción (%I)", 3},
    {"&Instrucciones (%S)", 15},
    {"N&ombre de archivo (%F)", 4},
    {"Ruta y nombre (%&P)", 5},
    {"Ancho del rompecabezas (%&W)", 6},
    {"Altura de rompecabezas (%&H)", 7},
    {"Año (%&Y)", 8},
    {"&Mes (%M)", 9},
    {"Día (%D)", 10},
    {"Conteo de pa&labras (%N)", 11},
    {"Conteo de blo&ques (%B)", 12},
    {"Número de pá&gina (%G)", 13},
    {"Clave/Palabra oculta (%&K)", 14},
};

// Header parts may be RTF or plain text, and the start of the text decides which. Leading blanks
// are ignored for that test, but the text is passed on untrimmed. An empty part takes the plain
// branch.
void LoadPart(TRichEditBase& edit, const QString& text)
{
    if (text.trimmed().startsWith(QLatin1StringView("{\\rtf")))
        edit.SetRTFText(text);
    else
        edit.SetPlainContent(text);
}

// The button takes no focus, so a click leaves the focus, and with it CurrEdit and the selection
// to be formatted, in the edit.
QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, bool checkable)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setCheckable(checkable);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Builds the controls first, connects them next and loads the defaults last, since the handlers
// read members that are set along the way. No grid is bound yet: AGrid stays null until SetGrid.
TMainHeaderDi::TMainHeaderDi(QWidget* parent, const QString& settingsFile)
    : QDialog(parent)
    , m_settingsFile(settingsFile)
{
    setObjectName(QStringLiteral("MainHeaderDi"));
    setWindowTitle(QStringLiteral("Encabezados de página"));

    // The tool bar.
    auto* bar = new QHBoxLayout;
    FontName = new QComboBox(this);
    FontName->setObjectName(QStringLiteral("FontName"));
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    FontName->addItems(families);
    FontName->setFocusPolicy(Qt::NoFocus);
    FontSize = new QSpinBox(this);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setRange(4, 128);
    FontSize->setValue(11);
    FontSize->setFocusPolicy(Qt::NoFocus);
    m_bold = ToolButton(this, "BoldButton", QStringLiteral("N"), true);
    m_italic = ToolButton(this, "ItalicButton", QStringLiteral("K"), true);
    m_underline = ToolButton(this, "UnderlineButton", QStringLiteral("S"), true);
    QToolButton* left = ToolButton(this, "LeftAlign", QStringLiteral("Izq."), false);
    QToolButton* centre = ToolButton(this, "CenterAlign", QStringLiteral("Centro"), false);
    QToolButton* right = ToolButton(this, "RightAlign", QStringLiteral("Der."), false);
    QToolButton* undo = ToolButton(this, "UndoButton", QStringLiteral("Deshacer"), false);
    QToolButton* cut = ToolButton(this, "CutButton", QStringLiteral("Cortar"), false);
    QToolButton* copy = ToolButton(this, "CopyButton", QStringLiteral("Copiar"), false);
    QToolButton* paste = ToolButton(this, "PasteButton", QStringLiteral("Pegar"), false);
    QToolButton* fontButton = ToolButton(this, "FontButton", QStringLiteral("Fuente..."), false);
    QToolButton* insert = ToolButton(this, "IndBut", QStringLiteral("%"), false);
    InsertMenu = new QMenu(this);
    InsertMenu->setObjectName(QStringLiteral("InsertMenu"));
    for (const TFieldItem& item : kFieldItems) {
        QAction* a = InsertMenu->addAction(QString::fromUtf8(item.caption));
        const int tag = item.tag;
        connect(a, &QAction::triggered, this, [this, tag] { InsertField(tag); });
    }
    insert->setMenu(InsertMenu);
    insert->setPopupMode(QToolButton::InstantPopup);
    for (QWidget* w : std::initializer_list<QWidget*>{undo, cut, copy, paste, m_bold, m_italic, left, centre, right,
                                                      m_underline, fontButton, insert, FontName, FontSize})
        bar->addWidget(w);
    bar->addStretch();

    PuzTabs = new QTabBar(this);
    ShowWholeTitles(PuzTabs);
    PuzTabs->setObjectName(QStringLiteral("PuzTabs"));
    PuzTabs->addTab(QStringLiteral("Encabezado A"));
    PuzTabs->addTab(QStringLiteral("Encabezado B"));

    // Builds one part's edit. The event filter installed here is what makes the edit CurrEdit on
    // focus and gives it the Escape and Ctrl shortcuts.
    auto makeEdit = [this](const char* name) {
        auto* e = new TQXRichEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setContextMenuPolicy(Qt::CustomContextMenu);
        e->installEventFilter(this);
        connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& pos) {
            // Focus comes first so that the event filter makes this edit current; InsertField
            // would otherwise write the field into the edit used before.
            e->setFocus();
            InsertMenu->exec(e->mapToGlobal(pos));
        });
        connect(e, &QTextEdit::cursorPositionChanged, this, [this, e] {
            // Cursor moves in the other two edits, such as those caused by loading their text,
            // must not change what the tool bar shows.
            if (e == CurrEdit)
                SelectionChange();
        });
        return e;
    };
    QXRichEdit1 = makeEdit("QXRichEdit1");
    QXRichEdit2 = makeEdit("QXRichEdit2");
    QXRichEdit3 = makeEdit("QXRichEdit3");
    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    SameHeads = new QCheckBox(QStringLiteral("Am&bos encabezados iguales"), this);
    SameHeads->setObjectName(QStringLiteral("SameHeads"));
    SameHeads->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* saveDef = new QPushButton(QStringLiteral("Guardar encabezado&s por defecto"), this);
    saveDef->setObjectName(QStringLiteral("Button3"));
    auto* useDef = new QPushButton(QStringLiteral("&Fijar encabezados por defecto"), this);
    useDef->setObjectName(QStringLiteral("Button4"));
    // Without this, Enter in the dialog could press one of these buttons.
    for (QPushButton* b : {ok, cancel, saveDef, useDef})
        b->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    auto* tl = new QVBoxLayout;
    tl->addWidget(label(QStringLiteral("&Encabezado superior izquierdo:"), QXRichEdit1));
    tl->addWidget(QXRichEdit1);
    auto* tr = new QVBoxLayout;
    tr->addWidget(label(QStringLiteral("Encabezado supe&rior derecho:"), QXRichEdit2));
    tr->addWidget(QXRichEdit2);
    top->addLayout(tl);
    top->addLayout(tr);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(SameHeads);
    buttons->addStretch();
    for (QPushButton* b : {saveDef, useDef, ok, cancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(PuzTabs);
    layout->addLayout(top);
    layout->addWidget(label(QStringLiteral("E&ncabezado principal:"), QXRichEdit3));
    layout->addWidget(QXRichEdit3);
    layout->addLayout(buttons);
    resize(720, 480);

    // Connected only now because adding the first tab already emits currentChanged, and
    // PuzTabsChange reads the check box, which did not exist then.
    connect(PuzTabs, &QTabBar::currentChanged, this, [this] { PuzTabsChange(); });
    connect(SameHeads, &QCheckBox::toggled, this, [this] { SameHeadsClick(); });
    connect(ok, &QPushButton::clicked, this, &TMainHeaderDi::Button1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveDef, &QPushButton::clicked, this, &TMainHeaderDi::Button3Click);
    connect(useDef, &QPushButton::clicked, this, &TMainHeaderDi::Button4Click);
    // The clicked signal comes from the user or from click(), not from setChecked, so
    // SelectionChange can show a state on these buttons without formatting text.
    connect(m_bold, &QToolButton::clicked, this, [this](bool on) {
        ApplyCharFormat([on](QTextCharFormat& f) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); });
    });
    connect(m_italic, &QToolButton::clicked, this,
            [this](bool on) { ApplyCharFormat([on](QTextCharFormat& f) { f.setFontItalic(on); }); });
    connect(m_underline, &QToolButton::clicked, this,
            [this](bool on) { ApplyCharFormat([on](QTextCharFormat& f) { f.setFontUnderline(on); }); });
    connect(undo, &QToolButton::clicked, this, [this] {
        if (CurrEdit)
            CurrEdit->undo();
    });
    connect(cut, &QToolButton::clicked, this, [this] {
        if (CurrEdit)
            CurrEdit->cut();
    });
    connect(copy, &QToolButton::clicked, this, [this] {
        if (CurrEdit)
            CurrEdit->copy();
    });
    connect(paste, &QToolButton::clicked, this, [this] {
        if (CurrEdit)
            CurrEdit->paste();
    });
    connect(fontButton, &QToolButton::clicked, this, &TMainHeaderDi::SelectFont);
    connect(left, &QToolButton::clicked, this, [this] { AlignButtonClick(0); });
    connect(right, &QToolButton::clicked, this, [this] { AlignButtonClick(1); });
    connect(centre, &QToolButton::clicked, this, [this] { AlignButtonClick(2); });
    // Unlike clicked, valueChanged also fires when code sets the value, so SelectionChange has to
    // block the signals of this box.
    connect(FontSize, &QSpinBox::valueChanged, this,
            [this](int size) { ApplyCharFormat([size](QTextCharFormat& f) { f.setFontPointSize(size); }); });
    connect(FontName, &QComboBox::textActivated, this, [this](const QString& family) {
        ApplyCharFormat([family](QTextCharFormat& f) { f.setFontFamilies(QStringList{family}); });
    });

    // The defaults: a missing or damaged settings file gives empty parts.
    DefL = ReadDefaultHeaders(m_settingsFile);
    // CurrEdit is still null here, so cursor changes during the load do not reach the tool bar.
    LoadEdits(DefL, 0);
    CurrEdit = QXRichEdit1;
}

TMainHeaderDi::~TMainHeaderDi() = default;

// Maps a position within a header set to its edit: 0 top left, 1 top right, anything else the main
// part. Loading and composing both use this order.
TQXRichEdit* TMainHeaderDi::Edit(int i) const
{
    return i == 0 ? QXRichEdit1 : i == 1 ? QXRichEdit2 : QXRichEdit3;
}

// Shows three entries of the list starting at first, which is 0 or 3. Entries past the end read as
// empty strings, so a short or empty list clears the remaining edits.
void TMainHeaderDi::LoadEdits(const QStringList& list, int first)
{
    for (int i = 0; i < 3; ++i)
        LoadPart(*Edit(i), list.value(first + i));
}

void TMainHeaderDi::SetGrid(TGrid* grid, bool useB)
{
    const int tab = useB ? 1 : 0;
    if (grid == AGrid && tab == PuzTabs->currentIndex() && !MustReset)
        return;
    AGrid = grid;
    // A grid without headers of its own shows the defaults. Nothing is written to the grid until
    // OK.
    const QStringList& source = grid && !grid->Texts().Headers.isEmpty() ? grid->Texts().Headers : DefL;
    {
        // With the signals on, setCurrentIndex would run PuzTabsChange and swap the edits with an
        // outdated CurL, and setChecked would run SameHeadsClick.
        const QSignalBlocker blockTabs(PuzTabs);
        const QSignalBlocker blockSame(SameHeads);
        PuzTabs->setCurrentIndex(tab);
        // Set B starts at entry 3. A list of three serves both tabs, so tab B then shows entries 0
        // to 2.
        LoadEdits(source, useB && source.size() > 3 ? 3 : 0);
        SameHeads->setChecked(source.size() < 4);
    }
    // CurL takes the set that is not on screen. With six entries and tab B, the edits hold 3 to 5
    // and CurL holds 0 to 2; on tab A it is the other way round. With three entries it stays
    // empty.
    CurL.clear();
    if (source.size() > 3)
        CurL = useB ? source.mid(0, 3) : source.mid(3, 3);
}

// Raises MustReset for as long as the dialog is not accepted with OK. After a cancel it is still
// set, so the next SetGrid loads the stored headers again and drops the abandoned edits.
void TMainHeaderDi::FormShow()
{
    MustReset = true;
    QXRichEdit1->setFocus();
    CurrEdit = QXRichEdit1;
}

void TMainHeaderDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Watches the three edits. Events it does not consume go on to the edit as usual.
bool TMainHeaderDi::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<TQXRichEdit*>(watched);
    if (edit && event->type() == QEvent::FocusIn) {
        CurrEdit = edit;
        for (int i = 0; i < 3; ++i)
            if (Edit(i) != edit) {
                // Clearing the selection in the other edits leaves at most one visible selection,
                // the one the tool bar acts on.
                QTextCursor c = Edit(i)->textCursor();
                c.clearSelection();
                Edit(i)->setTextCursor(c);
            }
        SelectionChange();
    } else if (edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        // The modifiers must be exactly Ctrl; Ctrl+Shift+B, for example, passes through to the
        // edit.
        if (key->modifiers() == Qt::ControlModifier
            && (key->key() == Qt::Key_B || key->key() == Qt::Key_I || key->key() == Qt::Key_U)) {
            QToolButton* b = key->key() == Qt::Key_B ? m_bold : key->key() == Qt::Key_I ? m_italic : m_underline;
            // click() toggles the button and emits clicked with the new state, so the shortcut
            // takes the same path as the mouse.
            b->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the format at the cursor of CurrEdit to the tool bar. FUpdating and the blocked signals
// keep this from being applied back to the text.
void TMainHeaderDi::SelectionChange()
{
    if (!CurrEdit)
        return;
    FUpdating = true;
    const QTextCharFormat f = CurrEdit->textCursor().charFormat();
    const QSignalBlocker b1(FontSize), b2(FontName);
    // Weights from semi-bold up show as bold, so the next click on the button sets such text to
    // normal weight.
    m_bold->setChecked(f.fontWeight() >= QFont::DemiBold);
    m_italic->setChecked(f.fontItalic());
    m_underline->setChecked(f.fontUnderline());
    // A format without a point size leaves the box as it was. Fractions are cut for display only:
    // 10.5 shows as 10 and the text keeps 10.5.
    if (f.fontPointSize() > 0)
        FontSize->setValue(int(f.fontPointSize()));
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        FontName->setCurrentText(families.front());
    FUpdating = false;
}

// The format passed to change starts empty, so merging it alters just the properties that change
// sets: making a mixed selection bold keeps its fonts and sizes. Without a selection it applies to
// what is typed next.
void TMainHeaderDi::ApplyCharFormat(const std::function<void(QTextCharFormat&)>& change)
{
    if (FUpdating || !CurrEdit)
        return;
    QTextCharFormat f;
    change(f);
    CurrEdit->mergeCurrentCharFormat(f);
    CurrEdit->setFocus();
}

// Unlike ApplyCharFormat, this merges a complete font, so family, size and style are replaced
// together across the selection. Cancelling the font dialog leaves the text as it was.
void TMainHeaderDi::SelectFont()
{
    if (!CurrEdit)
        return;
    const QTextCharFormat current = CurrEdit->textCursor().charFormat();
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current.font(), this);
    if (ok) {
        QTextCharFormat f;
        f.setFont(font);
        CurrEdit->mergeCurrentCharFormat(f);
    }
    CurrEdit->setFocus();
}

// Alignment belongs to paragraphs, so it affects every paragraph the selection touches, or the
// cursor's own one, and keeps their other block settings.
void TMainHeaderDi::AlignButtonClick(int tag)
{
    if (FUpdating || !CurrEdit)
        return;
    QTextCursor c = CurrEdit->textCursor();
    QTextBlockFormat f;
    f.setAlignment(tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    c.mergeBlockFormat(f);
    CurrEdit->setTextCursor(c);
}

void TMainHeaderDi::InsertField(int tag)
{
    // kFieldCodes has 16 letters, so this check keeps the index inside it.
    if (tag < 0 || tag > 15)
        return;
    TQXRichEdit* e = CurrEdit ? CurrEdit : QXRichEdit1;
    QTextCursor c = e->textCursor();
    // Replaces the selection, if there is one. Tag 13 inserts "%G".
    c.insertText(QStringLiteral("%") + QChar(kFieldCodes[tag]));
    e->setTextCursor(c);
}

// Swaps the shown set with the hidden one. Going from A to B, the edits hold A and CurL holds B;
// afterwards the edits hold B and CurL holds A.
void TMainHeaderDi::PuzTabsChange()
{
    // With equal sets the same edits serve both tabs and there is nothing to swap.
    if (SameHeads->isChecked())
        return;
    // The edits must be read before LoadEdits overwrites them, or changes made on the tab being
    // left would be lost.
    QStringList shown;
    for (int i = 0; i < 3; ++i)
        shown << GetRichEditRTF(*Edit(i), false);
    if (CurL.size() >= 3)
        LoadEdits(CurL, 0);
    CurL = shown;
    SelectionChange();
}

// Ticking the box drops the hidden set, and the shown one then counts for both. Unticking copies
// the shown set to CurL, so the other tab starts out equal; a set dropped earlier does not come
// back.
void TMainHeaderDi::SameHeadsClick()
{
    CurL.clear();
    if (!SameHeads->isChecked())
        for (int i = 0; i < 3; ++i)
            CurL << GetRichEditRTF(*Edit(i), false);
}

// Returns three entries when the sets are the same and six when they differ. The tab tells which
// set the edits hold: on tab B, CurL is set A and goes first; on tab A it follows the edits.
QStringList TMainHeaderDi::ComposeHeaders() const
{
    QStringList list;
    const bool differ = !SameHeads->isChecked() && CurL.size() >= 3;
    const bool tabB = PuzTabs->currentIndex() == 1;
    if (tabB && differ)
        list << CurL.mid(0, 3);
    for (int i = 0; i < 3; ++i)
        list << GetRichEditRTF(*Edit(i), false);
    if (!tabB && differ)
        list << CurL.mid(0, 3);
    return list;
}

void TMainHeaderDi::Button1Click()
{
    if (AGrid) {
        // The list is never empty, so from now on the grid has headers of its own and SetGrid no
        // longer shows the defaults for it.
        AGrid->Texts().Headers = ComposeHeaders();
        AGrid->SetHasChanged(true);
    }
    // The edits now match the grid, so a later SetGrid with the same grid and tab may leave them
    // alone.
    MustReset = false;
    accept();
}

// Saves the headers on screen as defaults without touching the grid or closing the dialog. DefL
// changes only after the write succeeded, so on an error the earlier defaults stay in use.
void TMainHeaderDi::Button3Click()
{
    const QStringList list = ComposeHeaders();
    try {
        WriteDefaultHeaders(m_settingsFile, list);
        DefL = list;
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), QStringLiteral("Encabezados de página"), MB_OK | MB_ICONERROR);
    }
}

// An empty header list is what makes a grid use the defaults. The edits still show the old text on
// closing, so MustReset stays set to have the next SetGrid load DefL.
void TMainHeaderDi::Button4Click()
{
    MustReset = true;
    if (AGrid) {
        AGrid->Texts().Headers.clear();
        AGrid->SetHasChanged(true);
    }
    accept();
}

} // namespace qlx
