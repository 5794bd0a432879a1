/*
 * Runs the dialog in which the user supplies words for a vocabulary puzzle or a word search and
 * sets how they are to be filled in. Words come from a typed or theme list, from typed clue rows,
 * from a clue database lent by ClueHost, or from a named word list. OKBtnClick checks the chosen
 * page and leaves the result in WdStrs, DBStrings or the open ClueDatabase for the caller.
 * GetValues and SetValues carry the options between the controls and the registry. A second small
 * dialog asks what to do with a grid that is already in use.
 */
#include "newpuzzle/ui/VocabDi.h"
#include "base/CheckedFile.h"
#include "base/PreferenceRanges.h"
#include "base/ui/HelpTopics.h"

#include "base/ui/Controls.h"
#include "base/ui/WindowProcs.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/LetterMaps.h"
#include "base/OSProcs.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueTableModel.h"
#include "grid/Grid.h"
#include "newpuzzle/ui/KeyWordDi.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

const QString kVocabFillCaption = QStringLiteral("Rellenar");

namespace {

const QString kTooFewWords = QStringLiteral("Debe escribir al menos dos palabras que entren en la grilla.");
constexpr int32_t kSubWordHintBit = 0x40000000;

// Gives back the same pointer with its own type, so that a widget can be made, named and stored in
// a single expression. Ownership is untouched: the widget still belongs to the Qt parent it was
// made with.
template <class T> T* Named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QCheckBox* Check(const char* name, const QString& caption, bool checked, QWidget* parent)
{
    auto* c = Named(new QCheckBox(caption, parent), name);
    // The first state is set before the caller has connected anything, so no toggled handler runs
    // while the pages are half built.
    c->setChecked(checked);
    return c;
}

QSpinBox* Spin(const char* name, int lo, int hi, int value, QWidget* parent, int step = 1)
{
    auto* s = Named(new QSpinBox(parent), name);
    // The range has to come before the value. A new spin box runs from 0 to 99, so a first value
    // of 150 set too early would be cut to 99 and stay there after the range was widened.
    s->setRange(lo, hi);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// A box for a stored number of the table of ranges: its limits and first
// value are the ones the settings reader holds the number to.
QSpinBox* RangedSpin(const char* name, const QString& valueName, QWidget* parent, int step = 1)
{
    // The value name must be one that the table lists under "Vocab Fill", because the result is
    // dereferenced at once.
    const TPreferenceRange& r = *PreferenceRangeOf(QStringLiteral("Vocab Fill"), valueName);
    return Spin(name, int(r.Min), int(r.Max), int(r.Default), parent, step);
}

// Deletes the key of a theme-list combo box: handled by the dialog.
class TThemeKeys : public QObject {
public:
    TThemeKeys(TVocabDi* d)
        : QObject(d)
        , m_d(d)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete
            && m_d->ThemeLists->currentIndex() >= 0) {
            const QString name = m_d->ThemeLists->currentText();
            const std::optional<QString> path = ThemeListPath(m_d->ThemeListDir, name);
            // The tests run in this order on purpose: a usable path, then the user's consent, then
            // the move to the trash. The entry leaves the combo box only when the file has really
            // been moved.
            if (path
                && MsgBoxWnd(m_d, QStringLiteral("¿Enviar \"%1\" a la papelera?").arg(name), kVocabFillCaption,
                             MB_YESNO | MB_ICONQUESTION)
                    == IDYES
                && QFile::moveToTrash(*path)) {
                m_d->ThemeLists->removeItem(m_d->ThemeLists->currentIndex());
                // Removing the current entry makes the combo box pick a neighbour. The selection
                // is dropped so that the neighbour's name does not stand above text that was not
                // loaded from it.
                m_d->ThemeLists->setCurrentIndex(-1);
                m_d->ClearList();
            }
            // The key counts as handled even when the user says no or the move fails, so the combo
            // box does not act on it as well.
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TVocabDi* m_d;
};

// The hourglass for a database step.
class TVocabWaitCursor {
public:
    // Qt stacks override cursors, so every push needs its own pop. Tying the pair to an object's
    // lifetime restores the cursor on early returns and when a database call throws. Copying is
    // forbidden because a copy would pop a second time.
    TVocabWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TVocabWaitCursor() { QApplication::restoreOverrideCursor(); }
    TVocabWaitCursor(const TVocabWaitCursor&) = delete;
    TVocabWaitCursor& operator=(const TVocabWaitCursor&) = delete;
};

// The Delete key outside the cell editor removes the clue grid's row.
class TClueGridKeys : public QObject {
public:
    TClueGridKeys(TVocabDi* d)
        : QObject(d)
        , m_d(d)
    {
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The cell editor takes its own keys: these reach the grid only
        // outside it.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete
            && m_d->ClueGrid->currentRow() >= 0) {
            m_d->DeleteClueGridRow(m_d->ClueGrid->currentRow());
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    TVocabDi* m_d;
};

// The clue grid holds this many rows below its headers at least.
constexpr int kClueGridRows = 15;

const QString kTooLargeClueFile
    = QStringLiteral("El archivo seleccionado es demasiado grande para cargarlo directamente.\rUsa el "
                     "Administrador de Base de Datos de Pistas para abrirlo y convertirlo en una base de datos de "
                     "pistas, y luego usa la base de datos de pistas");

} // namespace

// ---------------------------------------------------------------- radio group

TRadioGroup::TRadioGroup(const QString& title, const QStringList& items, int index, QWidget* parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
{
    // Button ids are the positions in the item list, so the id that QButtonGroup reports is the
    // item index itself. The first index is set before the signal is connected.
    auto* v = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The name joins title and position, for example "Letras equivalentes_0". The word search
        // group has a trailing space in its title, which keeps its button names apart from those
        // of the vocabulary group.
        b->setObjectName(QStringLiteral("%1_%2").arg(title).arg(i));
        m_group->addButton(b, i);
        v->addWidget(b);
    }
    SetItemIndex(index);
    // idClicked comes from the user's clicks and not from setChecked, so SetItemIndex raises no
    // clicked signal. The two linked equivalence groups depend on this.
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

int TRadioGroup::ItemIndex() const
{
    // Gives -1 when no button is checked.
    return m_group->checkedId();
}

void TRadioGroup::SetItemIndex(int i)
{
    // An index without a button, such as -1 or one past the end, leaves the current choice as it
    // is.
    if (QAbstractButton* b = m_group->button(i))
        b->setChecked(true);
}

QRadioButton* TRadioGroup::Button(int i) const
{
    return static_cast<QRadioButton*>(m_group->button(i));
}

// ---------------------------------------------------------------- dialog

TVocabDi::TVocabDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VocabDi"));
    SetHelpContext(this, 320);
    setWindowTitle(QStringLiteral("Crear puzzle de vocabulario"));
    Tabs = Named(new QTabWidget(this), "Tabs");
    ShowWholeTitles(Tabs);
    WordsPage = Named(new QWidget, "WordsPage");
    CluesPage = Named(new QWidget, "CluesPage");
    WordListPage = Named(new QWidget, "WordListPage");
    VocabOptsPage = Named(new QWidget, "VocabOptsPage");
    WordSearchOptsPage = Named(new QWidget, "WordSearchOptsPage");
    Tabs->addTab(WordsPage, QStringLiteral("    &Usar Palabras    "));
    Tabs->addTab(CluesPage, QStringLiteral("Palabras &con Pistas  "));
    Tabs->addTab(WordListPage, QStringLiteral("  &Lista de Palabras    "));
    Tabs->addTab(VocabOptsPage, QStringLiteral("  O&pciones  "));
    Tabs->addTab(WordSearchOptsPage, QStringLiteral("  O&pciones  "));
    // The word search options tab starts hidden, which puts the dialog in vocabulary mode:
    // WordSearchMode reads the mode from this visibility.
    Tabs->setTabVisible(WordSearchOptsTab, false);
    BuildWordsPage();
    BuildCluesPage();
    BuildWordListPage();
    BuildVocabOptsPage();
    BuildWordSearchOptsPage();
    OKBut = Named(new QPushButton(QStringLiteral("Construir rompeca&bezas"), this), "OKBut");
    OKBut->setDefault(true);
    CancelBut = Named(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBut");
    Savebut = Named(new QPushButton(QStringLiteral("&Guardar opciones"), this), "Savebut");
    HiddenPhrase = Named(new QPushButton(QStringLiteral("Palabra/&frase oculta..."), this), "HiddenPhrase");
    HiddenPhrase->setVisible(false);
    connect(HiddenPhrase, &QPushButton::clicked, this, &TVocabDi::HiddenPhraseClick);
    // The dialog closes as accepted only if OKBtnClick agrees; on a refusal it stays open with the
    // user's input in place.
    connect(OKBut, &QPushButton::clicked, this, [this] {
        if (OKBtnClick())
            accept();
    });
    // Cancel ends with 2, which differs both from Accepted (1) and from the 0 that Escape gives.
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(2); });
    connect(Savebut, &QPushButton::clicked, this, &TVocabDi::SavebutClick);
    // Connected after OKBut exists, because TabsChange sets that button's state. While the dialog
    // is hidden a page change only updates the button: focus and the opening of a database wait
    // until it is on screen, where showEvent opens a chosen database.
    connect(Tabs, &QTabWidget::currentChanged, this, [this] {
        TabsChange();
        if (isVisible())
            PageEntered();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Savebut);
    buttons->addWidget(HiddenPhrase);
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Tabs);
    v->addLayout(buttons);
    // Both calls touch controls from several pages, so they come after the last page has been
    // built. They bring the dependent controls and the OK button in line with the first values.
    UpdateEnabling();
    TabsChange();
    GetSize(this, QStringLiteral("VocabFill"));
}

TVocabDi::~TVocabDi()
{
    // An exception must not leave a destructor, so a failed save of the window size is swallowed
    // here.
    try {
        SaveSize(this, QStringLiteral("VocabFill"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
    // Done in the destructor body, while the child model AllQuery still exists to be detached.
    // ClueHost, if set, must therefore outlive the dialog.
    ReleaseClueDatabase();
    // The used-word lists were written after each fill; what is left unsaved
    // (nothing, as a rule) goes now.
    for (auto& [name, file] : m_filled) {
        if (file.Changed) {
            try {
                SaveUsedWordFile(name, file);
            } catch (const std::exception&) {
                // The program ends: nobody to tell.
            }
        }
    }
}

// Besides the word editor this builds ActionMenu, which the clue page shares. The shared entries
// test OnCluesPage when they are chosen, not when they are built, so one entry can act on either
// page.
void TVocabDi::BuildWordsPage()
{
    Strs = Named(new QPlainTextEdit(WordsPage), "Strs");
    Strs->setLineWrapMode(QPlainTextEdit::NoWrap);
    ThemeLists = Named(new QComboBox(WordsPage), "ThemeLists");
    ThemeLists->setMaxVisibleItems(20);
    ThemeLists->installEventFilter(new TThemeKeys(this));
    SaveTheme = Check("SaveTheme", QStringLiteral("Guardar cambio&s"), false, WordsPage);
    SaveTheme->setEnabled(false);
    ListActWords = Named(new QPushButton(QStringLiteral("&Acción"), WordsPage), "ListActWords");
    GenListButton = Named(new QPushButton(QStringLiteral("Generar lista..."), WordsPage), "GenListButton");
    connect(GenListButton, &QPushButton::clicked, this, &TVocabDi::GenListButtonClick);
    ActionMenu = Named(new QMenu(this), "ActionMenu");
    m_clearItem = ActionMenu->addAction(QStringLiteral("Borrar lista"), this,
                                        [this] { OnCluesPage() ? ClearClues() : ClearList(); });
    m_saveAsItem = ActionMenu->addAction(QStringLiteral("Guardar como..."), this,
                                         [this] { OnCluesPage() ? SaveCluesAsDatabase() : SaveAsThemeList(); });
    m_saveChangesItem = ActionMenu->addAction(QStringLiteral("Guardar cambios"), this, &TVocabDi::SaveThemeChanges);
    m_loadItem = ActionMenu->addAction(QStringLiteral("Cargar desde archivo..."), this,
                                       [this] { OnCluesPage() ? ClueLoadFromFile() : LoadFromFile(); });
    m_sortItem = ActionMenu->addAction(QStringLiteral("Ordenar alfabéticamente"), this,
                                       [this] { OnCluesPage() ? SortClues() : SortList(); });
    m_equivItem = ActionMenu->addAction(QStringLiteral("Letras equivalentes..."), this, &TVocabDi::EquivLettersClick);
    m_removeUsedItem = ActionMenu->addAction(QStringLiteral("Eliminar palabras usadas en los últimos rellenos"), this,
                                             [this] { OnCluesPage() ? RemoveUsedClueWords() : RemoveUsedWords(); });
    m_removeUsedCluesItem = ActionMenu->addAction(QStringLiteral("Eliminar pistas usadas en rellenos anteriores"), this,
                                                  &TVocabDi::RemoveUsedClueLines);
    m_deleteUsedCluesItem = ActionMenu->addAction(QStringLiteral("Eliminar pistas utilizadas en llenados anteriores"),
                                                  this, &TVocabDi::DeleteUsedCluesFromDatabase);
    m_resetUsedItem
        = ActionMenu->addAction(QStringLiteral("Restablecer palabras usadas"), this, &TVocabDi::ResetUsedWords);
    // The visible text doubles as the object name, so changing a caption also changes the name
    // under which the action can be looked up.
    for (QAction* a : ActionMenu->actions())
        a->setObjectName(a->text());
    connect(ActionMenu, &QMenu::aboutToShow, this, &TVocabDi::UpdateActionMenu);
    connect(ListActWords, &QPushButton::clicked, this,
            [this] { ActionMenu->popup(ListActWords->mapToGlobal(QPoint(0, ListActWords->height()))); });
    // Uses activated, which reports the user's choice and not a setCurrentIndex call. The code can
    // therefore change the selection without reloading a file over the text in the editor.
    connect(ThemeLists, &QComboBox::activated, this, [this] { ThemeListsClick(); });
    connect(Strs, &QPlainTextEdit::textChanged, this, [this] {
        // Raised by setPlainText and clear as well as by typing. Methods that load or clear the
        // list therefore reset WordsChanged after they touch the text; resetting it before would
        // have no effect.
        WordsChanged = true;
        UpdateEnabling();
        TabsChange();
    });
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Lista temática:"), WordsPage));
    top->addWidget(ThemeLists, 1);
    top->addWidget(SaveTheme);
    top->addWidget(GenListButton);
    top->addWidget(ListActWords);
    auto* v = new QVBoxLayout(WordsPage);
    v->addLayout(top);
    v->addWidget(Strs, 1);
}

void TVocabDi::BuildWordListPage()
{
    Lists = Named(new QListWidget(WordListPage), "Lists");
    // Both limits come from the shared table of ranges, so the dialog cannot offer a number that
    // the settings reader would refuse.
    MinLen = RangedSpin("MinLen", QStringLiteral("Min Length"), WordListPage);
    MinScore = RangedSpin("MinScore", QStringLiteral("Min Score"), WordListPage);
    // A list that only has the focus frame (the box gives its first row
    // that on focus) is not chosen: choosing selects it.
    connect(Lists, &QListWidget::itemSelectionChanged, this, [this] { TabsChange(); });
    auto* form = new QHBoxLayout;
    form->addWidget(BuddyLabel(QStringLiteral("Longitud &mínima:"), MinLen, WordListPage));
    form->addWidget(MinLen);
    form->addWidget(BuddyLabel(QStringLiteral("&Puntaje mín. de palabra:"), MinScore, WordListPage));
    form->addWidget(MinScore);
    form->addStretch();
    auto* v = new QVBoxLayout(WordListPage);
    v->addWidget(Lists, 1);
    v->addLayout(form);
}

void TVocabDi::BuildVocabOptsPage()
{
    QWidget* p = VocabOptsPage;
    SqTypes = Named(
        new TRadioGroup(QStringLiteral("Cuadrados circundantes"),
                        {QStringLiteral("&Bloques (cuadrados negros)"), QStringLiteral("&Vacíos (da contorno)")}, 0, p),
        "SqTypes");
    AllowMust = Named(new TRadioGroup(QStringLiteral("Permitir palabras paralelas adyacentes"),
                                      {QStringLiteral("&Siempre"), QStringLiteral("&Nunca"),
                                       QStringLiteral("N&o con listas de palabras")},
                                      1, p),
                      "AllowMust");
    // The order of these captions is a code used elsewhere: the index is stored as VocabEquiv,
    // passed to FindSubWordPair, and translated to an index setting in SaveCluesAsDatabase. The
    // word search page repeats the same order.
    const QStringList equiv
        = {QStringLiteral("Eliminar acentos"), QStringLiteral("Preservar acentos"), QStringLiteral("Preservar caso")};
    EquivLetsVocab = Named(new TRadioGroup(QStringLiteral("Letras equivalentes"), equiv, 1, p), "EquivLetsVocab");
    AvoidVocabSubwords = Check("AvoidVocabSubwords", QStringLiteral("&Evitar palabra y sub-palabra"), true, p);
    VocabCheckSubstrings
        = Check("VocabCheckSubstrings", QStringLiteral("Ev&itar duplicar subsecuencias de longitud:"), false, p);
    VocabSubStringLen = RangedSpin("VocabSubStringLen", QStringLiteral("Vocab Substring"), p);
    TagDateCheck = Check("TagDateCheck", QStringLiteral("Etiquetar pistas usadas con fecha:"), false, p);
    ClueDate = Named(new QDateEdit(QDate::currentDate(), p), "ClueDate");
    AvoidUsedCheck = Check("AvoidUsedCheck", QStringLiteral("Evitar pistas etiquetadas con fecha "), false, p);
    LaterThanCheck = Check("LaterThanCheck", QStringLiteral("Más tarde que:"), false, p);
    // The cut-off date starts six months before today. Together with the two check boxes beside
    // it, it goes into the query that DataNameChange builds.
    LaterThanDate = Named(new QDateEdit(QDate::currentDate().addMonths(-6), p), "LaterThanDate");
    connect(VocabCheckSubstrings, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(TagDateCheck, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(AvoidUsedCheck, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    connect(LaterThanCheck, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    auto* sub = new QHBoxLayout;
    sub->addWidget(VocabCheckSubstrings);
    sub->addWidget(VocabSubStringLen);
    sub->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(SqTypes);
    left->addWidget(AllowMust);
    auto* right = new QVBoxLayout;
    right->addWidget(AvoidVocabSubwords);
    right->addLayout(sub);
    right->addWidget(EquivLetsVocab);
    auto* tag = new QHBoxLayout;
    tag->addWidget(TagDateCheck);
    tag->addWidget(ClueDate);
    tag->addStretch();
    auto* later = new QHBoxLayout;
    later->addWidget(AvoidUsedCheck);
    later->addWidget(LaterThanCheck);
    later->addWidget(LaterThanDate);
    later->addStretch();
    right->addLayout(tag);
    right->addLayout(later);
    right->addStretch();
    auto* h = new QHBoxLayout(p);
    h->addLayout(left);
    h->addLayout(right);
}

void TVocabDi::BuildWordSearchOptsPage()
{
    QWidget* p = WordSearchOptsPage;
    PlaceDiag = Check("PlaceDiag", QStringLiteral("&Diagonal"), true, p);
    PlaceBack = Check("PlaceBack", QStringLiteral("&Hacia atrás"), false, p);
    PlaceOverlap = Check("PlaceOverlap", QStringLiteral("Permitir traslap&os"), false, p);
    MustLink = Check("MustLink", QStringLiteral("&Debe vincularse"), false, p);
    AvoidSubwords = Check("AvoidSubwords", QStringLiteral("E&vitar palabra y sub-palabra"), true, p);
    WSCheckSubStrings = Check("WSCheckSubStrings", QStringLiteral("Evitar d&uplicar subsecuencias"), false, p);
    WSSubStringLen = RangedSpin("WSSubStringLen", QStringLiteral("WS Substring"), p);
    AvoidRepeats = Check("AvoidRepeats", QStringLiteral("Evitar repeticiones accidentales"), false, p);
    LimitNumber = RangedSpin("LimitNumber", QStringLiteral("Max words"), p);
    CheckAccidental
        = Check("CheckAccidental", QStringLiteral("Revisar palabras no accidentales de la lista negra"), true, p);
    BlackListList = Check("BlackListList", QStringLiteral("U&sar lista como lista negra:"), false, p);
    CheckWordList = Named(new QComboBox(p), "CheckWordList");
    MaxCheckScore = RangedSpin("MaxCheckScore", QStringLiteral("Accidental score"), p, 10);
    Alph = Named(new QLineEdit(p), "Alph");
    const QStringList equiv
        = {QStringLiteral("Eliminar acentos"), QStringLiteral("Preservar acentos"), QStringLiteral("Preservar caso")};
    EquivLetsWS = Named(new TRadioGroup(QStringLiteral("Letras equivalentes "), equiv, 1, p), "EquivLetsWS");
    // Both equivalence groups always hold the same index.
    connect(EquivLetsWS, &TRadioGroup::clicked, this, [this](int i) { EquivLetsVocab->SetItemIndex(i); });
    // SetItemIndex raises no click, so the two links cannot set each other off in a loop. It also
    // means that code which sets an index must set both groups itself, as SetValues does.
    connect(EquivLetsVocab, &TRadioGroup::clicked, this, [this](int i) { EquivLetsWS->SetItemIndex(i); });
    // m_settingAlph tells the program's own setText from typing. Only typed changes mark the
    // alphabet as edited, and GetValues hands it on only then.
    connect(Alph, &QLineEdit::textChanged, this, [this] {
        if (!m_settingAlph)
            m_alphEdited = true;
    });
    // These four boxes govern other controls, so each change recomputes the enabled states. The
    // other placement boxes have no dependants and need no handler.
    for (QCheckBox* c : {CheckAccidental, BlackListList, WSCheckSubStrings, AvoidRepeats})
        connect(c, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    auto* v = new QVBoxLayout(p);
    for (QWidget* w : std::initializer_list<QWidget*>{PlaceDiag, PlaceBack, PlaceOverlap, MustLink, AvoidSubwords})
        v->addWidget(w);
    auto* sub = new QHBoxLayout;
    sub->addWidget(WSCheckSubStrings);
    sub->addWidget(WSSubStringLen);
    v->addLayout(sub);
    v->addWidget(AvoidRepeats);
    auto* limit = new QHBoxLayout;
    limit->addWidget(BuddyLabel(QStringLiteral("Má&ximo número de palabras a usar:"), LimitNumber, p));
    limit->addWidget(LimitNumber);
    v->addLayout(limit);
    v->addWidget(CheckAccidental);
    auto* black = new QHBoxLayout;
    black->addWidget(BlackListList);
    black->addWidget(CheckWordList);
    black->addWidget(new QLabel(QStringLiteral("Puntaje máximo en uso:"), p));
    black->addWidget(MaxCheckScore);
    v->addLayout(black);
    Button1 = Named(new QPushButton(QStringLiteral("Editar lista negra..."), p), "Button1");
    connect(Button1, &QPushButton::clicked, this, &TVocabDi::Button1Click);
    auto* edit = new QHBoxLayout;
    edit->addWidget(Button1);
    edit->addStretch();
    v->addLayout(edit);
    v->addWidget(new QLabel(QStringLiteral("Rellenar cuadrados no usados con letras aleatorias desde:"), p));
    v->addWidget(Alph);
    v->addWidget(EquivLetsWS);
}

void TVocabDi::showEvent(QShowEvent* e)
{
    // The caller gives the generator after making the dialog.
    GenListButton->setVisible(bool(GenerateThemeWords));
    QDialog::showEvent(e);
    // The word column's first width, once the row above it is laid out.
    if (!ClueGrid->property("qlxSized").toBool()) {
        // The mark is set before the call because FitClueWordColumn reads it: without it the
        // column would get no minimum taken from the laid-out combo box.
        ClueGrid->setProperty("qlxSized", true);
        FitClueWordColumn();
    }
    // hideEvent gives the database back but leaves the name chosen, so a new showing has to take
    // it again before the grid has rows to display.
    if (DataName->currentIndex() >= 0)
        DataNameChange();
}

void TVocabDi::hideEvent(QHideEvent* e)
{
    // The chosen name stays: the next showing opens the database again.
    AllQuery->Close();
    ReleaseClueDatabase();
    QDialog::hideEvent(e);
}

// Brings dependent controls in line with the boxes that govern them. It can be called at any time
// after construction and changes one checked state only, that of BlackListList.
void TVocabDi::UpdateEnabling()
{
    VocabSubStringLen->setEnabled(VocabCheckSubstrings->isChecked());
    ClueDate->setEnabled(TagDateCheck->isChecked());
    LaterThanCheck->setEnabled(AvoidUsedCheck->isChecked());
    // Reads the enabled state set just above. A ticked "later than" box therefore does not enable
    // the date once the box that governs it is off.
    LaterThanDate->setEnabled(LaterThanCheck->isChecked() && LaterThanCheck->isEnabled());
    WSSubStringLen->setEnabled(WSCheckSubStrings->isChecked());
    // Without the accidental-word check the black list has no use, so its tick is removed, not
    // just greyed. Removing it raises toggled and enters this method again; the second pass finds
    // the box already clear, so the recursion ends there.
    if (!CheckAccidental->isChecked())
        BlackListList->setChecked(false);
    BlackListList->setEnabled(CheckAccidental->isChecked());
    CheckWordList->setEnabled(BlackListList->isChecked());
    MaxCheckScore->setEnabled(BlackListList->isChecked());
}

bool TVocabDi::WordSearchMode() const
{
    // The visible options tab is the only record of the mode; there is no separate flag to keep in
    // step.
    return Tabs->isTabVisible(WordSearchOptsTab);
}

void TVocabDi::HiddenPhraseClick()
{
    THiddenWordMakeDi d(this);
    // The size is changed on a copy, so HiddenFont keeps its own size while the dialog shows the
    // letters at 10 points.
    QFont f = HiddenFont;
    f.setPointSize(10);
    d.Letters->setFont(f);
    d.Letters->setPlainText(hiddenWord);
    if (ExecModal(d) == QDialog::Accepted)
        hiddenWord = d.Letters->toPlainText();
}

void TVocabDi::Button1Click()
{
    // A missing black list is an empty one: it is made, then opened.
    if (!QFileInfo::exists(BlackListFile)) {
        QFile f(BlackListFile);
        // Opening for writing makes the empty file. A failure is not reported here: the attempt to
        // open the page below decides whether the user sees a message.
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    if (!OpenLocalPage(BlackListFile))
        MsgBoxWnd(this, QStringLiteral("Lista negra no encontrada. Buscar Blacklist.txt en carpeta Word Lists/Themes."),
                  kVocabFillCaption, MB_OK | MB_ICONERROR);
}

void TVocabDi::SetDefaultAlphabet(const QString& text)
{
    // The flag keeps textChanged from taking this text for the user's own. With m_alphEdited
    // cleared afterwards, GetValues leaves WSAlphabet unset until something is typed.
    m_settingAlph = true;
    Alph->setText(text);
    m_settingAlph = false;
    m_alphEdited = false;
}

// Switches the same dialog between its two puzzles by swapping the options tabs, the title, the
// help topic and the hidden-phrase button. Other methods learn of the mode through WordSearchMode.
void TVocabDi::SetWordSearchMode(bool on)
{
    HiddenPhrase->setVisible(on);
    Tabs->setTabVisible(VocabOptsTab, !on);
    Tabs->setTabVisible(WordSearchOptsTab, on);
    setWindowTitle(on ? QStringLiteral("Crear sopa de letras") : QStringLiteral("Crear puzzle de vocabulario"));
    // The two puzzles have topics of their own.
    SetHelpContext(this, on ? 8000 : 320);
}

int TVocabDi::ActivePage() const
{
    // The two options tabs are the last ones, so the minimum folds the word search tab onto the
    // vocabulary tab. Callers then have one value that means "an options page".
    return std::min(Tabs->currentIndex(), int(VocabOptsTab));
}

void TVocabDi::SetActivePage(int page)
{
    // Accepts the three source pages. An options page or a stored number out of range leads to the
    // words page.
    if (page < 0 || page > WordListTab)
        page = WordsTab;
    Tabs->setCurrentIndex(page);
    // Called directly because the tab widget sends no signal when the index is already the current
    // one.
    TabsChange();
}

void TVocabDi::TabsChange()
{
    const int page = Tabs->currentIndex();
    // A quick test for the button, not the full check. The editor counts lines, empty ones
    // included: two words and a final line break make three blocks and enable OK, and OKBtnClick
    // then judges the words themselves. The options pages leave the button disabled.
    OKBut->setEnabled((page == WordsTab && Strs->blockCount() > 2) || page == CluesTab
                      || (page == WordListTab && Lists->currentItem() && Lists->currentItem()->isSelected()));
}

void TVocabDi::PageEntered()
{
    switch (Tabs->currentIndex()) {
    case WordsTab: Strs->setFocus(); break;
    case CluesTab:
        if (DataName->currentIndex() >= 0) {
            // The database is queried again on each entry, because the date options on the other
            // page may have changed and they decide which clues are shown.
            DataNameChange();
            DBGrid->setFocus();
        } else
            ClueGrid->setFocus();
        break;
    case WordListTab: Lists->setFocus(); break;
    default: break;
    }
}

// Collects the controls into the form that is stored. The optional fields stay unset when they do
// not apply: the alphabet unless it was edited, the black list's name and score unless its box is
// ticked.
TVocabFillValues TVocabDi::GetValues() const
{
    TVocabFillValues v;
    // An options page is not a source of words, so it is recorded as page 0.
    const int page = ActivePage() >= VocabOptsTab ? 0 : ActivePage();
    // The page number takes the low bits and the value 4 carries the "save changes" box. The clue
    // page, index 1, with the box ticked gives 1 | 4 = 5.
    v.UseList = page | (SaveTheme->isChecked() ? 4 : 0);
    if (page == WordListTab && Lists->currentItem())
        v.WordList = Lists->currentItem()->text();
    v.UseBlocks = SqTypes->ItemIndex();
    v.AllowAdjacents = AllowMust->ItemIndex();
    v.VocabSubWords = AvoidVocabSubwords->isChecked() ? 1 : 0;
    v.MinLength = MinLen->value();
    v.MinScore = MinScore->value();
    uint32_t b = 0;
    // Pairs each box with its bit in WordPlacement. SetValues reads the same bits one by one, so a
    // new box has to be added in both places.
    const std::pair<QCheckBox*, uint32_t> bits[] = {
        {PlaceDiag, wpDiag},
        {PlaceBack, wpBack},
        {PlaceOverlap, wpOverlap},
        {MustLink, wpMustLink},
        {CheckAccidental, wpCheckAccidental},
        {BlackListList, wpBlackListList},
        {AvoidSubwords, wpAvoidSubwords},
        {WSCheckSubStrings, wpWSCheckSubStrings},
        {VocabCheckSubstrings, wpVocabCheckSubstrings},
        {AvoidRepeats, wpAvoidRepeats},
        {TagDateCheck, wpTagDate},
        {AvoidUsedCheck, wpAvoidUsed},
        {LaterThanCheck, wpLaterThan},
    };
    for (const auto& [box, bit] : bits) {
        if (box->isChecked())
            b |= bit;
    }
    v.WordPlacement = b;
    v.VocabSubstring = VocabSubStringLen->value();
    v.WSSubstring = WSSubStringLen->value();
    v.VocabEquiv = EquivLetsVocab->ItemIndex();
    if (m_alphEdited)
        v.WSAlphabet = Alph->text();
    if (BlackListList->isChecked()) {
        // Before any word search the list box is still empty: the list the
        // box would have offered is the one to keep.
        v.AccidentalList = CheckWordList->currentText().isEmpty() ? DefCheckList : CheckWordList->currentText();
        v.AccidentalScore = MaxCheckScore->value();
    }
    v.MaxWords = LimitNumber->value();
    return v;
}

void TVocabDi::SetValues(const TVocabFillValues& v)
{
    SaveTheme->setChecked((v.UseList & 4) != 0);
    // Masks out the bits 4 and 8 before the number is used as a page: a stored 5 gives page 1,
    // while its bit 4 has already ticked SaveTheme.
    SetActivePage(v.UseList & ~0xC);
    SqTypes->SetItemIndex(v.UseBlocks);
    AllowMust->SetItemIndex(v.AllowAdjacents);
    MinLen->setValue(v.MinLength);
    MinScore->setValue(v.MinScore);
    AvoidVocabSubwords->setChecked(v.VocabSubWords == 1);
    const uint32_t b = v.WordPlacement;
    PlaceDiag->setChecked(b & wpDiag);
    PlaceBack->setChecked(b & wpBack);
    PlaceOverlap->setChecked(b & wpOverlap);
    MustLink->setChecked(b & wpMustLink);
    // Must come before BlackListList. Ticking that box runs UpdateEnabling, which clears it again
    // at once if the accidental check is still off.
    CheckAccidental->setChecked(b & wpCheckAccidental);
    BlackListList->setChecked(b & wpBlackListList);
    AvoidSubwords->setChecked(b & wpAvoidSubwords);
    WSCheckSubStrings->setChecked(b & wpWSCheckSubStrings);
    VocabCheckSubstrings->setChecked(b & wpVocabCheckSubstrings);
    AvoidRepeats->setChecked(b & wpAvoidRepeats);
    TagDateCheck->setChecked(b & wpTagDate);
    AvoidUsedCheck->setChecked(b & wpAvoidUsed);
    LaterThanCheck->setChecked(b & wpLaterThan);
    // A stored length is taken over only along with its check box. When the box is off, the spin
    // box keeps the number it shows.
    if (b & wpWSCheckSubStrings)
        WSSubStringLen->setValue(v.WSSubstring);
    if (b & wpVocabCheckSubstrings)
        VocabSubStringLen->setValue(v.VocabSubstring);
    // A loaded alphabet counts as unedited, just like the default one, so the flag is raised
    // around setText and the mark is cleared afterwards.
    if (v.WSAlphabet) {
        m_settingAlph = true;
        Alph->setText(*v.WSAlphabet);
        m_settingAlph = false;
        m_alphEdited = false;
    }
    LimitNumber->setValue(v.MaxWords);
    // Only the name is remembered here. GetValues falls back on it while CheckWordList has no
    // current text.
    if (v.AccidentalList)
        DefCheckList = *v.AccidentalList;
    if (v.AccidentalScore)
        MaxCheckScore->setValue(*v.AccidentalScore);
    EquivLetsVocab->SetItemIndex(v.VocabEquiv);
    EquivLetsWS->SetItemIndex(v.VocabEquiv);
    // Boxes that already had the wanted state sent no toggled signal, so the dependent controls
    // are recomputed once more at the end.
    UpdateEnabling();
}

void TVocabDi::SavebutClick()
{
    // Without a product key there is nowhere to store the options, and the button does nothing.
    // LoadSettings has the same rule.
    if (ProductKey.isEmpty())
        return;
    TRegistry reg;
    SaveVocabFillValues(reg, ProductKey, GetValues());
}

void TVocabDi::LoadSettings()
{
    if (ProductKey.isEmpty())
        return;
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    // Starts from what the dialog shows. The three optional fields are emptied so that SetValues
    // touches the alphabet, the black list's name and its score only if the load has supplied
    // them.
    TVocabFillValues v = GetValues();
    v.WSAlphabet.reset();
    v.AccidentalList.reset();
    v.AccidentalScore.reset();
    if (LoadVocabFillValues(reg, ProductKey, v))
        SetValues(v);
}

// Checks the current page and prepares its words; false keeps the dialog open. It can also run
// while the dialog is hidden, so it does not rely on what showEvent has opened.
bool TVocabDi::OKBtnClick()
{
    const int page = Tabs->currentIndex();
    if (page == WordsTab) {
        WdStrs = MakeWordList(Strs->toPlainText(), MaxDim);
        if (WdStrs.size() < 3) {
            // A refused list is dropped, so no caller can pick up words from an attempt that
            // failed.
            WdStrs.clear();
            MsgBoxWnd(this, kTooFewWords, kVocabFillCaption, MB_OK | MB_ICONERROR);
            return false;
        }
        // Each mode has its own sub-word box, but one equivalence group is enough below, because
        // both groups hold the same index.
        const bool subWords = WordSearchMode() ? AvoidSubwords->isChecked() : AvoidVocabSubwords->isChecked();
        if (subWords) {
            if (const auto pair = FindSubWordPair(WdStrs, EquivLetsVocab->ItemIndex())) {
                const QString text
                    = QStringLiteral("La lista de palabras incluye subcadenas como \"%1\" y \"%2\". Solo "
                                     "se usará una a menos que cambies la configuración de "
                                     "sub-palabras en la pestaña de opciones.")
                          .arg(pair->first, pair->second);
                // The pair is a warning, not an error: the user may go on with the list as it is.
                // Cancelling drops the prepared words and returns to the dialog.
                if (ShowHintDlg(kVocabFillCaption, text, kSubWordHintBit, QString(), HINT_CANCEL) == IDCANCEL) {
                    WdStrs.clear();
                    return false;
                }
            }
        }
    } else if (page == CluesTab) {
        // Cleared first, so DBStrings stays empty when a database is the source and holds lines
        // only for typed clues.
        DBStrings.clear();
        if (DatabaseSelected()) {
            // Run without the dialog (a size change): the database is taken
            // again, and the puzzle's grid attached to it.
            const bool taken = !ClueDatabase;
            if (taken)
                DataNameChange();
            int count = 0;
            try {
                count = ClueDatabase ? ClueDatabase->ClueCount() : 0;
            } catch (const std::exception& e) {
                MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
                return false;
            }
            // A database taken here for a hidden dialog has to be given back here, since no
            // hideEvent will follow to do it. One that was already open is left alone.
            if (taken && !isVisible()) {
                AllQuery->Close();
                ReleaseClueDatabase();
            }
            // A database that could not be taken counts as 0 clues and is refused here too. Three
            // clues are the least that pass, as for the typed rows below.
            if (count <= 2) {
                DBGrid->setFocus();
                MsgBoxWnd(this, kTooFewWords, kVocabFillCaption, MB_OK | MB_ICONERROR);
                return false;
            }
        } else {
            DBStrings = GetClueDatabaseStrings(false);
            if (DBStrings.size() <= 2) {
                DBStrings.clear();
                ClueGrid->setFocus();
                MsgBoxWnd(this, kTooFewWords, kVocabFillCaption, MB_OK | MB_ICONERROR);
                return false;
            }
        }
    }
    // Runs after the checks above, so a refused attempt does not write the theme file. The enabled
    // state matters because the box can stay ticked when no theme list is chosen.
    if (SaveTheme->isEnabled() && SaveTheme->isChecked() && WordsChanged)
        SaveThemeChanges();
    if (WordSearchMode()) {
        // A black list without a chosen list cannot be applied, so its box is cleared and the fill
        // goes on without it.
        if (CheckAccidental->isChecked() && BlackListList->isChecked() && CheckWordList->currentIndex() < 0)
            BlackListList->setChecked(false);
        // A missing black-list file is an empty black list: the check still
        // refuses the repeated words and nothing stops the fill.
    }
    return true;
}

// ---------------------------------------------------------------- theme lists

void TVocabDi::SetThemeListNames(const QStringList& names)
{
    // The selection is carried over by its text, since positions change with the sorting. Filling
    // an empty combo box selects its first entry, so the index has to be set again, to -1 if the
    // old name is gone.
    const QString current = ThemeLists->currentText();
    ThemeLists->clear();
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    ThemeLists->addItems(sorted);
    ThemeLists->setCurrentIndex(ThemeLists->findText(current));
    if (ThemeLists->currentIndex() < 0)
        SaveTheme->setEnabled(false);
}

void TVocabDi::ThemeListsClick()
{
    SaveTheme->setEnabled(ThemeLists->currentIndex() >= 0);
    if (ThemeLists->currentIndex() < 0)
        return;
    const std::optional<QString> path = ThemeListPath(ThemeListDir, ThemeLists->currentText());
    if (!path)
        return;
    try {
        QString text = LoadTextFile(*path);
        // Windows line ends are reduced to a single line feed, the separator by which the list
        // methods split the editor's text.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Strs->setPlainText(text);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
    }
    Strs->moveCursor(QTextCursor::Start);
    Strs->setFocus();
    // Has to follow setPlainText, whose textChanged signal has just set the flag. From here on it
    // means that the user has changed the loaded list.
    WordsChanged = false;
}

void TVocabDi::SaveAsThemeList()
{
    const QString name = ExecInputBox(
        this, TInputBoxRequest{QStringLiteral("Guardar palabras"), QStringLiteral("Nombre para lista"), QString()});
    if (name.isEmpty())
        return;
    // Only a plain name in the theme-list folder: a typed path never
    // reaches the file system.
    const std::optional<QString> path = ThemeListPath(ThemeListDir, name);
    if (!path) {
        MsgBoxWnd(this, QStringLiteral("\"%1\" no es un nombre de archivo válido.").arg(name), kVocabFillCaption,
                  MB_OK | MB_ICONERROR);
        return;
    }
    if (QFileInfo::exists(*path)
        && MsgBoxWnd(this, QStringLiteral("El archivo  %1 ya existe. ¿Desea reemplazarlo?").arg(name),
                     QStringLiteral("Guardar palabras"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    try {
        SaveTextFile(*path, Strs->toPlainText(), TEncoding::Utf8());
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // A new name is merged in and the box refilled in sorted order. A name that is already present
    // needs no refill.
    if (ThemeLists->findText(name) < 0) {
        QStringList names;
        for (int i = 0; i < ThemeLists->count(); ++i)
            names << ThemeLists->itemText(i);
        names << name;
        ThemeLists->clear();
        names.sort(Qt::CaseInsensitive);
        ThemeLists->addItems(names);
    }
    // Setting the index from code does not raise activated, so the list just saved is selected
    // without being read back from disk.
    ThemeLists->setCurrentIndex(ThemeLists->findText(name));
    WordsChanged = false;
    SaveTheme->setEnabled(true);
}

void TVocabDi::SaveThemeChanges()
{
    const std::optional<QString> path = ThemeListPath(ThemeListDir, ThemeLists->currentText());
    if (!path || ThemeLists->currentIndex() < 0)
        return;
    try {
        SaveTextFile(*path, Strs->toPlainText(), TEncoding::Utf8());
        // Cleared only after the write has succeeded. If it fails, the change still counts as
        // unsaved and the menu keeps offering to save it.
        WordsChanged = false;
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
    }
}

void TVocabDi::LoadFromFile()
{
    TOpenDialogRequest r;
    r.defaultExt = QStringLiteral("txt");
    r.fileTypes = FileTypesFromFilter(QStringLiteral("Archivo de texto (*.txt)|*.txt"));
    const std::optional<TOpenDialogResult> chosen = ExecOpenDialog(this, r);
    if (!chosen || chosen->files.isEmpty())
        return;
    try {
        QString text = LoadTextFile(chosen->files.front());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Strs->setPlainText(text);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // The text no longer belongs to a theme list. Dropping the selection keeps SaveThemeChanges
    // from writing it over one, and makes UsedWordsFileName return the shared file.
    SaveTheme->setEnabled(false);
    ThemeLists->setCurrentIndex(-1);
    WordsChanged = false;
}

void TVocabDi::ClearList()
{
    Strs->clear();
    SaveTheme->setEnabled(false);
    ThemeLists->setCurrentIndex(-1);
    // Follows the clear call, which itself marks the list as changed if there was text to remove.
    WordsChanged = false;
    Strs->setFocus();
}

void TVocabDi::GenListButtonClick()
{
    if (!GenerateThemeWords)
        return;
    if (!Strs->toPlainText().trimmed().isEmpty()
        && MsgBox(QStringLiteral("¿Borrar lista actual? Haga clic en No para agregar a las palabras existentes."),
                  windowTitle(), MB_YESNO | MB_ICONQUESTION)
            == IDYES)
        ClearList();
    // The last theme is the starting value, and the generator may change it along with the words
    // and the chosen length. A false result ends here, with nothing added and the remembered theme
    // unchanged.
    QString theme = m_lastTheme, words;
    int chosen = MaxDim;
    if (!GenerateThemeWords(MaxDim, theme, words, chosen))
        return;
    m_lastTheme = theme;
    QStringList lines = MakeWordList(words, chosen);
    const QString typed = Strs->toPlainText().trimmed();
    // What is still in the editor goes before the new words. SortList then orders the whole list
    // and removes the repeats between the two parts.
    if (!typed.isEmpty())
        lines = typed.split(u'\n') + lines;
    Strs->setPlainText(lines.join(u'\n'));
    SortList();
    Strs->setFocus();
}

void TVocabDi::SortList()
{
    QStringList lines = Strs->toPlainText().split(u'\n');
    // Without regard to letter case, and words that differ only in it in a
    // fixed order, so that a repeated line always lands beside its twin.
    std::sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // Only exact repeats go. The lines "sol", "Sol", "sol" sort to "Sol", "sol", "sol" and leave
    // "Sol" and "sol". Empty lines sort to the top, shrink to one, and the trim below removes that
    // one.
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    Strs->setPlainText(lines.join(u'\n').trimmed());
    WordsChanged = true;
}

// A chosen theme list keeps its own record of used words, in a file derived from its path. The
// other pages, and a list typed without a theme, use the shared FilledWordsFile.
QString TVocabDi::UsedWordsFileName() const
{
    if (Tabs->currentIndex() == WordsTab && ThemeLists->currentIndex() >= 0) {
        if (const std::optional<QString> path = ThemeListPath(ThemeListDir, ThemeLists->currentText()))
            return UsedWordsFileOf(*path);
    }
    return FilledWordsFile;
}

TUsedWordFile& TVocabDi::FilledWordsOf(const QString& fileName)
{
    // Each file is read on first use and then served from m_filled, so later calls see words that
    // were added in memory, even if writing them failed.
    auto it = m_filled.find(fileName);
    if (it == m_filled.end())
        it = m_filled.emplace(fileName, LoadUsedWordFile(fileName)).first;
    return it->second;
}

bool TVocabDi::HasFilledWords()
{
    const QString name = UsedWordsFileName();
    if (name.isEmpty())
        return false;
    if (auto it = m_filled.find(name); it != m_filled.end())
        return !it->second.Words.isEmpty();
    // Runs each time the menu opens, so a file not yet in memory is judged by its size instead of
    // being read. A missing file has size 0 and counts as empty.
    return QFileInfo(name).size() > 0;
}

void TVocabDi::AddFilledWords(const QString& fileName, const QStringList& words)
{
    if (fileName.isEmpty() || words.isEmpty())
        return;
    TUsedWordFile& f = FilledWordsOf(fileName);
    for (const QString& w : words)
        f.Add(w);
    // The list is written after each addition. If that fails, the words still count in memory, and
    // the destructor tries again as long as the entry is marked as changed.
    try {
        SaveUsedWordFile(fileName, f);
    } catch (const std::exception& e) {
        MsgBoxWnd(parentWidget(), ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
    }
}

void TVocabDi::ClearUsed(const QString& fileName)
{
    // Both copies have to go. With only the file removed, the words in memory would still filter;
    // with only the memory emptied, the next run would read the file again.
    if (auto it = m_filled.find(fileName); it != m_filled.end())
        it->second = TUsedWordFile{};
    if (QFileInfo::exists(fileName))
        RemoveProgramFile(fileName, TRemoveWhy::UserChoice);
}

void TVocabDi::RemoveUsedWords()
{
    TUsedWordFile& f = FilledWordsOf(UsedWordsFileName());
    QStringList lines = Strs->toPlainText().split(u'\n');
    // Goes from the last line to the first, so removing one does not shift those still to be
    // tested.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        // The line is compared without spaces and punctuation and in upper case, so " Sol!" is
        // looked up as "SOL". UsedKey puts its keys in upper case in the same way.
        if (f.Contains(UserUpperCase(StripSpaceAndPunctuation(lines[i]))))
            lines.removeAt(i);
    }
    Strs->setPlainText(lines.join(u'\n'));
}

void TVocabDi::ResetUsedWords()
{
    const QString name = Tabs->currentIndex() == WordsTab ? UsedWordsFileName() : FilledWordsFile;
    ClearUsed(name);
    // The used clues go along with the shared file. Resetting one theme list's own record leaves
    // them alone.
    if (name == FilledWordsFile)
        FilledClues.clear();
}

// Runs just before the menu opens, under either page's button. The menu is shared, so whatever one
// branch hides the other has to show again; the words branch does this by showing every entry
// first.
void TVocabDi::UpdateActionMenu()
{
    const bool used = HasFilledWords();
    if (OnCluesPage()) {
        const bool db = DatabaseSelected();
        bool anyText = false;
        // One filled cell is enough, in either column. The grid keeps empty rows at all times, so
        // the row count says nothing about its content.
        for (const TClueGridRow& r : ClueGridRows())
            anyText = anyText || !r.Word.isEmpty() || !r.Clue.isEmpty();
        const bool some = db || anyText;
        m_clearItem->setEnabled(some);
        m_saveAsItem->setVisible(!db);
        m_saveAsItem->setEnabled(some);
        m_saveChangesItem->setVisible(false);
        m_sortItem->setEnabled(some);
        m_equivItem->setVisible(db);
        m_removeUsedItem->setVisible(!db);
        m_removeUsedItem->setEnabled(used);
        m_removeUsedCluesItem->setVisible(!db);
        m_removeUsedCluesItem->setEnabled(!FilledClues.isEmpty());
        m_deleteUsedCluesItem->setVisible(db);
        m_deleteUsedCluesItem->setEnabled(!FilledClues.isEmpty());
        m_resetUsedItem->setVisible(!db);
        m_resetUsedItem->setEnabled(used);
        return;
    }
    const QString text = Strs->toPlainText();
    const int lines = Strs->blockCount();
    for (QAction* a : ActionMenu->actions())
        a->setVisible(true);
    m_equivItem->setVisible(false);
    m_removeUsedCluesItem->setVisible(false);
    m_deleteUsedCluesItem->setVisible(false);
    m_clearItem->setEnabled(!text.isEmpty());
    // Follows the OK button's line count: three lines, empty ones included, make a list worth
    // saving. Sorting needs two.
    m_saveAsItem->setEnabled(lines > 2);
    m_saveChangesItem->setEnabled(SaveTheme->isEnabled() && WordsChanged);
    m_sortItem->setEnabled(lines > 1);
    m_removeUsedItem->setEnabled(used && !text.isEmpty());
    m_resetUsedItem->setEnabled(used);
}

// ---------------------------------------------------------------- clue page

void TVocabDi::BuildCluesPage()
{
    QWidget* p = CluesPage;
    ClueGrid = Named(new QTableWidget(kClueGridRows, 2, p), "ClueGrid");
    ClueGrid->setHorizontalHeaderLabels({QStringLiteral("Palabra"), QStringLiteral("Pista")});
    ClueGrid->horizontalHeader()->setStretchLastSection(true);
    ClueGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    ClueGrid->installEventFilter(new TClueGridKeys(this));
    connect(ClueGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // Reaching the last row adds another below it, so there is room for one more clue without
        // a command to add rows.
        if (row >= 0 && row == ClueGrid->rowCount() - 1)
            ClueGrid->insertRow(ClueGrid->rowCount());
    });
    connect(ClueGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Long text can wrap, so the row's height follows each change. The column width depends on
        // the words alone and is refitted just for the first column.
        ClueGrid->resizeRowToContents(item->row());
        if (item->column() == 0)
            FitClueWordColumn();
    });
    AllQuery = new TClueTableModel(this);
    DBGrid = Named(new QTableView(p), "DBGrid");
    DBGrid->horizontalHeader()->setStretchLastSection(true);
    // Hidden explicitly, because DatabaseSelected takes the table's hidden state as the sign that
    // no database is in use.
    DBGrid->setVisible(false);
    connect(AllQuery, &TClueTableModel::EditRefused, this, [this](const QString& message) {
        MsgBoxWnd(this, message, QStringLiteral("Editar pista"), MB_OK | MB_ICONERROR);
    });
    DataName = Named(new QComboBox(p), "DataName");
    DataName->setMinimumContentsLength(20);
    // The names are read again each time the list drops down.
    DataName->installEventFilter(this);
    connect(DataName, &QComboBox::activated, this, [this] { DataNameChange(); });
    ListAct = Named(new QPushButton(QStringLiteral("&Acción"), p), "ListAct");
    connect(ListAct, &QPushButton::clicked, this,
            [this] { ActionMenu->popup(ListAct->mapToGlobal(QPoint(0, ListAct->height()))); });
    auto* top = new QHBoxLayout;
    top->addWidget(BuddyLabel(QStringLiteral("&Usar base de datos:"), DataName, p));
    top->addWidget(DataName, 1);
    top->addWidget(ListAct);
    auto* v = new QVBoxLayout(p);
    v->addWidget(
        BuddyLabel(QStringLiteral("Escribir nuevas palabras y pis&tas o cargarlas desde la base de datos de pistas."),
                   ClueGrid, p));
    v->addLayout(top);
    v->addWidget(ClueGrid, 1);
    v->addWidget(DBGrid, 1);
}

bool TVocabDi::eventFilter(QObject* o, QEvent* e)
{
    // The filter sees the mouse press before the combo box does, so the names are fresh by the
    // time the list drops down. The press is then passed on, otherwise the list would not open.
    if (o == DataName && e->type() == QEvent::MouseButtonPress && ClueHost) {
        const QString current = DataName->currentText();
        const bool selected = DataName->currentIndex() >= 0;
        QStringList names;
        try {
            names = ClueHost->DatabaseNames();
        } catch (const std::exception&) {
            // The list stays as it was.
            return QDialog::eventFilter(o, e);
        }
        names.sort(Qt::CaseInsensitive);
        DataName->clear();
        DataName->addItems(names);
        // The old choice is found again by name. If that database no longer exists the index
        // becomes -1; without this line the refilled box would show its first entry.
        DataName->setCurrentIndex(selected ? DataName->findText(current) : -1);
    }
    return QDialog::eventFilter(o, e);
}

void TVocabDi::SetDatabaseNames(const QStringList& names)
{
    const QString current = DataName->currentIndex() >= 0 ? DataName->currentText() : QString();
    QStringList sorted = names;
    sorted.sort(Qt::CaseInsensitive);
    DataName->clear();
    DataName->addItems(sorted);
    DataName->setCurrentIndex(current.isEmpty() ? -1 : DataName->findText(current));
}

bool TVocabDi::OnCluesPage() const
{
    return Tabs->currentIndex() == CluesTab;
}

bool TVocabDi::DatabaseSelected() const
{
    // isHidden reports what was asked of the table itself. isVisible would also be false when
    // another tab is in front or the dialog is closed, and a chosen database would then seem to be
    // gone.
    return !DBGrid->isHidden();
}

void TVocabDi::ReleaseClueDatabase()
{
    if (!ClueDatabase)
        return;
    // The model lets go of the database before the host gets it back. The pointer is cleared last,
    // so a second call does nothing.
    AllQuery->SetDatabase(nullptr);
    if (ClueHost)
        ClueHost->FreeDatabase(ClueDatabase);
    ClueDatabase = nullptr;
}

void TVocabDi::ResetClueGrid(int dataRows)
{
    ClueGrid->clearContents();
    ClueGrid->setRowCount(std::max(dataRows, kClueGridRows));
    ClueGrid->setHorizontalHeaderLabels({QStringLiteral("Palabra"), QStringLiteral("Pista")});
}

void TVocabDi::SetClueGridLines(const QStringList& lines)
{
    const std::vector<TClueGridRow> rows = ClueGridRowsFromLines(lines);
    // Without the blocker, each cell set below would resize its row and could measure the word
    // column again. The width is fitted once at the end instead; row heights are left to the
    // caller.
    const QSignalBlocker block(ClueGrid);
    ClueGrid->clearContents();
    // One empty row stays below the lines.
    ResetClueGrid(lines.size() < kClueGridRows ? kClueGridRows : int(lines.size()) + 1);
    for (int i = 0; i < int(rows.size()); ++i) {
        ClueGrid->setItem(i, 0, new QTableWidgetItem(rows[size_t(i)].Word));
        ClueGrid->setItem(i, 1, new QTableWidgetItem(rows[size_t(i)].Clue));
    }
    ClueGrid->scrollToTop();
    FitClueWordColumn();
}

void TVocabDi::FitClueWordColumn()
{
    // The clue column stretches over what the words leave.
    const int words = std::max(static_cast<const QAbstractItemView*>(ClueGrid)->sizeHintForColumn(0),
                               ClueGrid->horizontalHeader()->sectionSizeHint(0));
    // Once the dialog has been shown, the column is at least three fifths as wide as the combo
    // box: a box of 300 gives 180, so words needing 120 get 180 and words needing 220 get 220.
    // Before that the box has no laid-out width to go by.
    const int least = ClueGrid->property("qlxSized").toBool() ? DataName->width() * 3 / 5 : 0;
    ClueGrid->setColumnWidth(0, std::max(words, least));
}

std::vector<TClueGridRow> TVocabDi::ClueGridRows() const
{
    std::vector<TClueGridRow> rows;
    rows.reserve(size_t(ClueGrid->rowCount()));
    for (int r = 0; r < ClueGrid->rowCount(); ++r) {
        // A cell nobody has filled has no item and reads as an empty string. Empty rows are kept,
        // so positions in the result match the grid's rows.
        const QTableWidgetItem* w = ClueGrid->item(r, 0);
        const QTableWidgetItem* c = ClueGrid->item(r, 1);
        rows.push_back({w ? w->text() : QString(), c ? c->text() : QString()});
    }
    return rows;
}

bool TVocabDi::UsedKey(const QString& key)
{
    return FilledWordsOf(UsedWordsFileName()).Contains(UserUpperCase(key));
}

// Turns the typed rows into clue lines. With filterUsed, ClueGridLines also gets UsedKey as its
// test for words from earlier fills; GetClueDataList follows the same pattern for records.
QStringList TVocabDi::GetClueDatabaseStrings(bool filterUsed)
{
    if (!filterUsed)
        return ClueGridLines(ClueGridRows());
    return ClueGridLines(ClueGridRows(), [this](const QString& key) { return UsedKey(key); });
}

TClueDataList TVocabDi::GetClueDataList(bool filterUsed)
{
    if (!filterUsed)
        return ClueGridRecords(ClueGridRows());
    return ClueGridRecords(ClueGridRows(), [this](const QString& key) { return UsedKey(key); });
}

void TVocabDi::AddFilledClues(const QStringList& lines)
{
    // The list is held sorted and without repeats after each call, so a clue used in several fills
    // appears once.
    FilledClues << lines;
    FilledClues.sort();
    FilledClues.removeDuplicates();
}

bool TVocabDi::LoadClueDatabaseStream(const QByteArray& bytes, const std::optional<TEncoding>& encoding)
{
    // A text of exactly the limit is still accepted. On a refusal the grid keeps its rows, and the
    // false result tells the caller to stop.
    if (bytes.size() > kMaxClueTextBytes) {
        MsgBoxWnd(this, kTooLargeClueFile, kVocabFillCaption, MB_OK | MB_ICONERROR);
        DataName->setCurrentIndex(-1);
        return false;
    }
    SetClueGridLines(ClueTextLines(bytes, encoding));
    return true;
}

// Returns to the typed rows. The query is closed and the view loses its model, after which
// DatabaseSelected is false. The database itself stays held until ReleaseClueDatabase runs.
void TVocabDi::ShowClueGrid()
{
    AllQuery->Close();
    DBGrid->setModel(nullptr);
    DBGrid->setVisible(false);
    ClueGrid->setVisible(true);
}

void TVocabDi::ClueLoadFromFile()
{
    TOpenDialogRequest r = TextFileOpenRequest(QStringLiteral("Abrir base de datos de pistas"));
    r.defaultExt = QStringLiteral("csv");
    r.fileTypes = FileTypesFromFilter(QStringLiteral("Base De Datos De Pista (*.csv)|*.csv"));
    const std::optional<TOpenDialogResult> chosen = ExecOpenDialog(this, r);
    if (!chosen || chosen->files.isEmpty())
        return;
    const QString name = chosen->files.front();
    ShowClueGrid();
    // An encoding chosen in the file dialog comes first, then a test for UTF-8. If neither applies
    // the value stays empty, and the decision is left to ClueTextLines.
    std::optional<TEncoding> encoding = CustomEncoding(*chosen);
    if (!encoding && IsUTF8File(name, 40000000))
        encoding = TEncoding::Utf8();
    QByteArray bytes;
    {
        TVocabWaitCursor wait;
        QFile f(name);
        if (!f.open(QIODevice::ReadOnly)) {
            MsgBoxWnd(this, QStringLiteral("No se puede abrir el archivo %1.").arg(QDir::toNativeSeparators(name)),
                      kVocabFillCaption, MB_OK | MB_ICONERROR);
            return;
        }
        // Only the first byte past the limit matters for the refusal.
        bytes = f.read(kMaxClueTextBytes + 1);
    }
    if (!LoadClueDatabaseStream(bytes, encoding))
        return;
    // SetClueGridLines fills the grid with its signals blocked, so the heights are still unfitted.
    // Fitting is slow on long lists: from 20000 rows on, just the first 5001 are done.
    if (ClueGrid->rowCount() <= 19999)
        ClueGrid->resizeRowsToContents();
    else {
        for (int r = 0; r <= 5000 && r < ClueGrid->rowCount(); ++r)
            ClueGrid->resizeRowToContents(r);
    }
}

// Shows the database whose name is chosen, or the typed rows if there is none. Besides the combo
// box, it is run by showEvent, PageEntered, OKBtnClick and SaveCluesAsDatabase whenever the
// database has to be taken again.
void TVocabDi::DataNameChange()
{
    if (DataName->currentIndex() < 0) {
        ShowClueGrid();
        return;
    }
    DBGrid->setVisible(true);
    ClueGrid->setVisible(false);
    if (!ClueHost)
        return;
    try {
        TVocabWaitCursor wait;
        // The old query, the view's model and the old database are let go in this order before the
        // new one is taken. If the host returns none or a call throws, the table stays without a
        // model and shows no stale rows.
        AllQuery->Close();
        DBGrid->setModel(nullptr);
        ReleaseClueDatabase();
        ClueDatabase = ClueHost->TakeDatabase(DataName->currentText());
        if (!ClueDatabase)
            return;
        AllQuery->SetDatabase(ClueDatabase);
        const TClueViewQuery q
            = ClueViewQuery(AvoidUsedCheck->isChecked(), LaterThanCheck->isChecked(), LaterThanDate->date());
        AllQuery->SetQuery(q.SQL, q.Values);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // Attached once the query is set, so the columns exist when their widths are measured below.
    DBGrid->setModel(AllQuery);
    // Each column as wide as what its first rows hold: the key column is
    // narrow and the clues get the room.
    DBGrid->resizeColumnsToContents();
    // This also runs when the dialog opens on another page, where the focus must not be pulled to
    // a table that is not in front.
    if (OnCluesPage())
        DBGrid->setFocus();
}

void TVocabDi::SaveCluesAsDatabase()
{
    const QString name = ExecInputBox(this,
                                      TInputBoxRequest{QStringLiteral("Guardar palabras y pistas"),
                                                       QStringLiteral("Nombre de base de datos:"), QString()});
    if (name.isEmpty() || !ClueHost)
        return;
    // Only a plain name: the pool finds the file in the data folder, and a
    // typed path never reaches the file system.
    if (!IsValidFileName(name)) {
        MsgBoxWnd(this, QStringLiteral("\"%1\" no es un nombre de archivo válido.").arg(name), kVocabFillCaption,
                  MB_OK | MB_ICONERROR);
        return;
    }
    bool exists = DataName->findText(name) >= 0;
    try {
        // The host may know names that the combo box does not show yet. The comparison ignores
        // letter case, so "Flora" also asks before replacing "flora".
        exists = exists || ClueHost->DatabaseNames().contains(name, Qt::CaseInsensitive);
    } catch (const std::exception&) {
        // The names shown are all there is to go by.
    }
    if (exists
        && MsgBoxWnd(this, QStringLiteral("El archivo  %1 ya existe. ¿Desea reemplazarlo?").arg(name),
                     QStringLiteral("Guardar palabras"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    // The rows are read before the database is touched. Used words are not filtered out, so the
    // saved file holds everything that was typed.
    const TClueDataList records = GetClueDataList(false);
    const int mode = EquivLetsVocab->ItemIndex();
    try {
        TVocabWaitCursor wait;
        AllQuery->Close();
        DBGrid->setModel(nullptr);
        ReleaseClueDatabase();
        ClueDatabase = ClueHost->TakeDatabase(name);
        if (!ClueDatabase)
            return;
        // Translates the radio index: 0 (strip accents) to eqAccents, 1 (keep accents) to eqCase,
        // 2 (keep case) to eqNone.
        ReplaceClues(*ClueDatabase, mode == 0 ? eqAccents : mode == 2 ? eqNone : eqCase, records);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (DataName->findText(name) < 0) {
        QStringList names;
        for (int i = 0; i < DataName->count(); ++i)
            names << DataName->itemText(i);
        names << name;
        SetDatabaseNames(names);
    }
    DataName->setCurrentIndex(DataName->findText(name));
    // Opens the saved database by the ordinary route, so the table and the options for used clues
    // apply to it as to any other.
    DataNameChange();
}

void TVocabDi::DeleteUsedCluesFromDatabase()
{
    if (!ClueDatabase || FilledClues.isEmpty())
        return;
    if (ShowHintDlg(kVocabFillCaption,
                    QStringLiteral("Esto eliminará permanentemente todas las pistas que coincidan con las utilizadas "
                                   "del archivo de base de datos"),
                    0, QStringLiteral("DeleteDataUsed"), HINT_CANCEL)
        == IDCANCEL)
        return;
    try {
        DeleteUsedClues(*ClueDatabase, FilledClues);
    } catch (const std::exception& e) {
        // Nothing was deleted: the used clues stay for another try.
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // The rows on screen come from before the deletion, so the query is run again. The used clues
    // are forgotten only after that.
    AllQuery->Refresh();
    FilledClues.clear();
}

void TVocabDi::ClearClues()
{
    // Confirmation is asked for typed rows only, since they would be lost. With a database
    // selected, clearing just leaves the view and the stored clues stay.
    if (!DatabaseSelected()
        && MsgBoxWnd(this,
                     QStringLiteral("¿Estás seguro de que quieres eliminar todas las palabras y pistas actuales?"),
                     QStringLiteral("Eliminar pistas"), MB_OKCANCEL | MB_ICONQUESTION)
            != IDOK)
        return;
    ShowClueGrid();
    ResetClueGrid(kClueGridRows);
    // With the name dropped as well, the next showing does not bring the database back.
    DataName->setCurrentIndex(-1);
    ClueGrid->setFocus();
}

void TVocabDi::SortClues()
{
    if (DatabaseSelected()) {
        try {
            AllQuery->Refresh();
        } catch (const std::exception& e) {
            MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
        }
        return;
    }
    // There is no sorting step here: the rows are written out as lines and read back in, and their
    // order comes from that conversion. A database is put in order by running its query again.
    SetClueGridLines(GetClueDatabaseStrings(false));
}

void TVocabDi::RemoveUsedClueWords()
{
    SetClueGridLines(GetClueDatabaseStrings(true));
}

void TVocabDi::RemoveUsedClueLines()
{
    // Goes by the clues recorded in FilledClues, while RemoveUsedClueWords goes by the file of
    // used words. A word may therefore stay if it was used with a different clue.
    SetClueGridLines(WithoutUsedClues(GetClueDatabaseStrings(false), FilledClues));
}

void TVocabDi::EquivLettersClick()
{
    if (!ClueDatabase || !ClueHost)
        return;
    try {
        const TEquivSetting current = ClueDatabase->Indexing();
        const std::optional<TEquivSetting> chosen = ClueHost->AskIndexing(this, current);
        // Cancelling or choosing the same setting ends here, which spares the database a needless
        // change of mapping. The hourglass starts after the question, so it does not lie over the
        // host's dialog.
        if (!chosen || *chosen == current)
            return;
        TVocabWaitCursor wait;
        ClueDatabase->SetMapping(*chosen, true, false);
        AllQuery->Refresh();
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kVocabFillCaption, MB_OK | MB_ICONERROR);
    }
}

void TVocabDi::DeleteClueGridRow(int row)
{
    if (row < 0 || row >= ClueGrid->rowCount())
        return;
    ClueGrid->removeRow(row);
    // Keeps the grid at its 15 rows: removing one of 15 adds an empty one at the bottom, while a
    // grid of 20 simply shrinks to 19.
    if (ClueGrid->rowCount() < kClueGridRows)
        ClueGrid->insertRow(ClueGrid->rowCount());
}

// ---------------------------------------------------------------- delete dialog

TVocabDeleteDi::TVocabDeleteDi(TGrid* grid, QWidget* parent)
    : QDialog(parent)
    , Grid(grid)
{
    setObjectName(QStringLiteral("VocabDeleteDi"));
    setWindowTitle(QStringLiteral("Crear puzzle de vocabulario"));
    CancelBut = Named(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBut");
    KeepBut = Named(new QPushButton(QStringLiteral("&Crear rompecabezas en el espacio restante"), this), "KeepBut");
    DelLettersBut = Named(new QPushButton(QStringLiteral("&Eliminar las letras"), this), "DelLettersBut");
    DelLettersBlocksBut
        = Named(new QPushButton(QStringLiteral("E&liminar letras y bloques"), this), "DelLettersBlocksBut");
    DelAllBut = Named(new QPushButton(QStringLiteral("Empezar con un rompecabeza&s vacío"), this), "DelAllBut");
    // The result tells the caller how to go on: 2 stops, 1 continues with the puzzle. As in the
    // main dialog, 2 differs from the 0 of Escape.
    connect(CancelBut, &QPushButton::clicked, this, [this] { done(2); });
    connect(KeepBut, &QPushButton::clicked, this, [this] { done(1); });
    const auto clearing = [this](QPushButton* button, TClearing what) {
        connect(button, &QPushButton::clicked, this, [this, what] {
            // The choice is recorded and then carried out at once, before the dialog closes. With
            // a null Grid it is just recorded in Clearing. Keeping the grid as it is does not
            // touch Clearing at all.
            Clearing = what;
            if (Grid)
                Clear(*Grid, what);
            done(1);
        });
    };
    clearing(DelLettersBut, TClearing::Letters);
    clearing(DelLettersBlocksBut, TClearing::LettersAndBlocks);
    clearing(DelAllBut, TClearing::All);
    auto* v = new QVBoxLayout(this);
    v->addWidget(new QLabel(QStringLiteral("La grilla ya contiene letras o bloques."), this));
    v->addWidget(new QLabel(QStringLiteral("¿Qué desea hacer?"), this));
    for (QPushButton* b : {KeepBut, DelLettersBut, DelLettersBlocksBut, DelAllBut, CancelBut})
        v->addWidget(b);
}

void TVocabDeleteDi::Clear(TGrid& grid, TClearing what)
{
    switch (what) {
    case TClearing::None: break;
    case TClearing::Letters: grid.DeleteLetters(false); break;
    case TClearing::LettersAndBlocks:
        // The set names bars as well as blocks and letters, so the bars between squares go too,
        // although the button's caption does not mention them.
        grid.DeleteSet(TRemoveSet{TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters});
        break;
    case TClearing::All: grid.DeleteAll(); break;
    }
}

} // namespace qlx
