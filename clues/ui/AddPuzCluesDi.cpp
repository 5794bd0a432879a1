/*
 * Runs the dialog that picks a clue database and the way a puzzle's clues go into it, then merges
 * them. Selecting a name borrows that database from the pool and puts it into the grid's clue
 * settings for the time being; RestoreGridDatabase settles both afterwards, so the merge has to
 * come before it. The widgets themselves hold the user's choices: Choice and ChosenClues read them
 * once the dialog is accepted. AddPuzzleCluesToDatabase drives this sequence for one grid, from
 * the modal run through building records and removing duplicates to MergeChosenClues and the
 * closing message.
 */
#include "clues/ui/AddPuzCluesDi.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/WindowProcs.h"
#include "base/Exceptions.h"
#include "base/ui/Controls.h"
#include "clues/ClueDatabasePool.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

const QString kCaption = QStringLiteral("Base De Datos De Pista");
// Label of the first entry in both field combos. Code that reads the combos tests for index 0 and
// not for this text.
const QString kCita = QStringLiteral("Cita");

// Hands back the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <class W> W* Named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Multiplies before dividing so that integer rounding comes last: at 144 dpi, 302 gives 43488 / 96
// = 453, while 302 / 96 first would give 3 and then 432.
int Scaled(const QWidget* w, int px96)
{
    return px96 * w->logicalDpiX() / 96;
}

} // namespace

TAddPuzCluesDi::TAddPuzCluesDi(QWidget* owner, const TAddPuzCluesServices& services, TGrid* grid, bool forFiles)
    : QDialog(owner)
    , Grid(grid)
    , ForFiles(forFiles)
    , m_services(services)
{
    setObjectName(QStringLiteral("AddPuzCluesDi"));
    setWindowTitle(QStringLiteral("Agregar pistas a base de datos"));
    // The grid's database and changed flag are noted before anything can select another one;
    // RestoreGridDatabase relies on both. The cast gives null when the grid's database is of
    // another type, and OK then stays disabled until a database is selected.
    if (Grid) {
        m_gridOriginal = Grid->ClueSettings().Database;
        m_gridOriginalChanged = Grid->HasChanged();
        Database = dynamic_cast<TClueDatabase*>(Grid->ClueSettings().Database);
    }

    auto* left = new QWidget(this);
    auto* form = new QVBoxLayout(left);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("Agregar pistas a:"), left));
    DataNames = Named(new QListWidget(left), "DataNames");
    DataNames->setMinimumHeight(90);
    form->addWidget(DataNames);
    Button1 = Named(new QPushButton(QStringLiteral("&Nuevo..."), left), "Button1");
    auto* newRow = new QHBoxLayout;
    newRow->addStretch();
    newRow->addWidget(Button1);
    form->addLayout(newRow);

    auto* dateRow = new QHBoxLayout;
    UseDate = Named(new QCheckBox(QStringLiteral("&Estampar fecha en pistas:"), left), "UseDate");
    DatePicker = Named(new QDateEdit(QDate::currentDate(), left), "DatePicker");
    DatePicker->setCalendarPopup(true);
    ShowDayMonthYear(DatePicker);
    dateRow->addWidget(UseDate);
    dateRow->addWidget(DatePicker);
    form->addLayout(dateRow);
    FileDateBox = Named(new QCheckBox(QStringLiteral("Fecha del archivo"), left), "FileDateBox");
    form->addWidget(FileDateBox);

    auto* citeRow = new QHBoxLayout;
    SetCites = Named(new QCheckBox(QStringLiteral("&Definir campo:"), left), "SetCites");
    SetField = Named(new QComboBox(left), "SetField");
    CiteTxt = Named(new QLineEdit(left), "CiteTxt");
    citeRow->addWidget(SetCites);
    citeRow->addWidget(SetField);
    form->addLayout(citeRow);
    form->addWidget(CiteTxt);
    SetInPuzCheck = Named(new QCheckBox(QStringLiteral("También en el puzzle"), left), "SetInPuzCheck");
    form->addWidget(SetInPuzCheck);

    ActionRadio = Named(new QGroupBox(QStringLiteral("Pistas existentes"), left), "ActionRadio");
    auto* actions = new QVBoxLayout(ActionRadio);
    // The position in this list is the action's number throughout: it indexes ActionButtons and
    // the pages of Cards, is stored as AddPuzCluesAction and is cast to TClueMergeAction in
    // Choice. Reordering the captions alone would change what a stored choice means.
    const char* names[3] = {"Actualizar fecha anterior", "Agregar nueva copia", "Sustituir"};
    for (int i = 0; i < 3; ++i) {
        ActionButtons[i] = new QRadioButton(QString::fromUtf8(names[i]), ActionRadio);
        ActionButtons[i]->setObjectName(QStringLiteral("ActionRadio%1").arg(i));
        actions->addWidget(ActionButtons[i]);
    }
    // The duplicate test's citation option; its note, wrapped, is its caption.
    IgnoreCites = Named(new QCheckBox(ActionRadio), "IgnoreCites");
    auto* ignoreNote = new QLabel(QStringLiteral("La verificación de duplicados ignora las diferencias en la citación"),
                                  ActionRadio);
    ignoreNote->setWordWrap(true);
    ignoreNote->setBuddy(IgnoreCites);
    auto* ignoreRow = new QHBoxLayout;
    ignoreRow->addWidget(IgnoreCites, 0, Qt::AlignTop);
    ignoreRow->addWidget(ignoreNote, 1);
    actions->addLayout(ignoreRow);
    // One page per action, so that the action number can serve as the page index. The first two
    // pages are empty placeholders; only the third, for replacing, has controls.
    Cards = Named(new QStackedWidget(ActionRadio), "Cards");
    Cards->addWidget(new QWidget);
    Cards->addWidget(new QWidget);
    auto* card3 = new QWidget;
    auto* c3 = new QGridLayout(card3);
    c3->setContentsMargins(0, 0, 0, 0);
    OnlyReplaceCheck = Named(new QCheckBox(QStringLiteral("Solo reemplazar pistas con:"), card3), "OnlyReplaceCheck");
    ReplaceMatchCombo = Named(new QComboBox(card3), "ReplaceMatchCombo");
    ReplaceMatchEdit = Named(new QLineEdit(card3), "ReplaceMatchEdit");
    c3->addWidget(OnlyReplaceCheck, 0, 0, 1, 2);
    c3->addWidget(ReplaceMatchCombo, 1, 0);
    c3->addWidget(new QLabel(QStringLiteral("igual a"), card3), 1, 1);
    c3->addWidget(ReplaceMatchEdit, 2, 0, 1, 2);
    Cards->addWidget(card3);
    actions->addWidget(Cards);
    form->addWidget(ActionRadio);

    PreserveFormats
        = Named(new QCheckBox(QStringLiteral("Preservar el formato de las pistas"), left), "PreserveFormats");
    // Set before the signals are connected and not read from the stored settings, so each new
    // dialog starts with formats preserved.
    PreserveFormats->setChecked(true);
    form->addWidget(PreserveFormats);

    auto* buttons = new QHBoxLayout;
    SelectCluesBut = Named(new QPushButton(QStringLiteral("Pistas específicas >>"), left), "SelectCluesBut");
    OKBtn = Named(new QPushButton(QStringLiteral("OK"), left), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("Cancelar"), left), "CancelBtn");
    buttons->addWidget(SelectCluesBut);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    form->addLayout(buttons);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("CluesPanel"));
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    CluesList = Named(new QTreeWidget(right), "CluesList");
    CluesList->setColumnCount(2);
    CluesList->setHeaderLabels({QStringLiteral("Palabra"), QStringLiteral("Pista")});
    CluesList->setRootIsDecorated(false);
    rl->addWidget(CluesList);
    CheckAllBut = Named(new QPushButton(QStringLiteral("Marcar todo"), right), "CheckAllBut");
    auto* cr = new QHBoxLayout;
    cr->addStretch();
    cr->addWidget(CheckAllBut);
    rl->addLayout(cr);
    right->hide();

    auto* top = new QHBoxLayout(this);
    // The column is 302 pixels wide at 96 dpi including the layout's margins, hence the margin
    // taken off twice.
    left->setMinimumWidth(Scaled(this, 302) - 2 * top->contentsMargins().left());
    // A fixed horizontal policy here and the stretch factor on the right panel send extra width to
    // the clue list when it is open.
    left->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    top->addWidget(left);
    top->addWidget(right, 1);

    // This signal also fires when code changes the selection, which FormShow and Button1Click use
    // to open a database. The clicked, activated and textEdited signals below come from user
    // actions only, so code that sets those widgets must update the dependent ones itself.
    connect(DataNames, &QListWidget::itemSelectionChanged, this, &TAddPuzCluesDi::DataNamesClick);
    connect(Button1, &QPushButton::clicked, this, &TAddPuzCluesDi::Button1Click);
    connect(UseDate, &QCheckBox::clicked, this, &TAddPuzCluesDi::UseDateClick);
    connect(FileDateBox, &QCheckBox::clicked, this, &TAddPuzCluesDi::FileDateBoxClick);
    connect(SetCites, &QCheckBox::clicked, this, &TAddPuzCluesDi::SetCitesClick);
    connect(SetField, &QComboBox::activated, this, &TAddPuzCluesDi::SetFieldClick);
    connect(ReplaceMatchCombo, &QComboBox::activated, this, &TAddPuzCluesDi::SetFieldClick);
    connect(CiteTxt, &QLineEdit::textEdited, this, &TAddPuzCluesDi::CiteTxtChange);
    connect(ReplaceMatchEdit, &QLineEdit::textEdited, this, &TAddPuzCluesDi::ReplaceMatchEditChange);
    for (QRadioButton* b : ActionButtons)
        connect(b, &QRadioButton::clicked, this, &TAddPuzCluesDi::ActionRadioClick);
    connect(PreserveFormats, &QCheckBox::clicked, this, &TAddPuzCluesDi::PreserveFormatsClick);
    connect(SelectCluesBut, &QPushButton::clicked, this, &TAddPuzCluesDi::SelectCluesButClick);
    connect(CheckAllBut, &QPushButton::clicked, this, &TAddPuzCluesDi::CheckAllButClick);
    // Fires for changes made by code too, so bulk changes to the list block its signals and call
    // UpdateOK once if it is needed.
    connect(CluesList, &QTreeWidget::itemChanged, this, &TAddPuzCluesDi::CluesListItemChecked);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Creation: the stored choices.
    m_origDateChecked = m_services.ReadInt ? m_services.ReadInt(QStringLiteral("AddPuzCluesDate"), 1) : 1;
    m_origAction = m_services.ReadInt ? m_services.ReadInt(QStringLiteral("AddPuzCluesAction"), 0) : 0;
    // The stored number is used as an index into three buttons, so anything outside 0 to 2, say 7,
    // falls back to 0.
    if (m_origAction < 0 || m_origAction > 2)
        m_origAction = 0;
    UseDate->setChecked(m_origDateChecked != 0);
    DatePicker->setEnabled(UseDate->isChecked());
    ActionButtons[m_origAction]->setChecked(true);
    Cards->setCurrentIndex(0);
    // Checking a radio button from code emits no clicked signal, so the page and the citation
    // option are set up by calling the handler directly. Action 0 needs just the option enabled,
    // as page 0 is already showing.
    if (m_origAction > 0)
        ActionRadioClick();
    else
        IgnoreCites->setEnabled(true);
    FileDateBox->setVisible(ForFiles);
    SelectCluesBut->setVisible(!ForFiles);
    // When clues come from files, the file's own date is the default, and the picker is disabled
    // just as UseDateClick would do it.
    if (ForFiles) {
        FileDateBox->setChecked(true);
        DatePicker->setEnabled(false);
    }
    // Gives both combos their citation entry even with no database, since Choice and
    // UpdateSetInPuzVisible depend on the current index.
    FillFieldCombos();
    UpdateSetInPuzVisible(true);
    UpdateOK();
    GetSize(this, QStringLiteral("AddPuzClues"));
}

TAddPuzCluesDi::~TAddPuzCluesDi()
{
    // An exception leaving a destructor would end the program, so a failure to save the size is
    // swallowed.
    try {
        SaveSize(this, QStringLiteral("AddPuzClues"));
    } catch (const std::exception&) {
        // The dialog reopens where it was last saved.
    }
    // Covers callers that did not restore the grid themselves; after an earlier call this does
    // nothing.
    RestoreGridDatabase();
}

// A dialog can receive several show events, but the list is filled and the database opened on the
// first one only. The flag is set before FormShow because that call can put up a message box.
void TAddPuzCluesDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TAddPuzCluesDi::FormShow()
{
    // Filling the list must not select, and so open, a database; signals are on again before the
    // row is set below, because there the selection is meant to open one.
    DataNames->blockSignals(true);
    DataNames->clear();
    if (m_services.Pool)
        DataNames->addItems(m_services.Pool->GetDatabaseNames());
    DataNames->blockSignals(false);
    QString current;
    // The grid's own database is preselected. Without one, a sole entry in the list is taken; with
    // two or more, the user has to choose.
    if (Database && m_services.Pool)
        current = m_services.Pool->DatabaseDisplayName(Database->FName());
    else if (DataNames->count() == 1)
        current = DataNames->item(0)->text();
    if (!current.isEmpty()) {
        const auto found = DataNames->findItems(current, Qt::MatchExactly);
        if (!found.isEmpty()) {
            origIndex = DataNames->row(found.first());
            DataNames->setCurrentRow(origIndex); // opens it through the grid
        }
    }
    UpdateOK();
}

// Makes the named database the current one for the dialog and, until RestoreGridDatabase, for the
// grid. Returns false with everything unchanged if there is no pool, the name is empty or the
// database cannot be opened.
bool TAddPuzCluesDi::SelectDatabase(const QString& name)
{
    if (!m_services.Pool || name.isEmpty())
        return false;
    const QString file = m_services.Pool->FullDataFilename(name);
    TClueDatabase* db = m_services.Pool->GetDatabase(file, true, true);
    if (!db) {
        MsgBoxWnd(this, QStringLiteral("No se puede abrir la base de datos \"%1\".").arg(name), kCaption,
                  MB_OK | MB_ICONERROR);
        return false;
    }
    // The former borrow is given back only after the new database has opened, so a failed attempt
    // leaves the dialog with the one it had. m_borrowed holds at most one borrow at a time.
    if (m_borrowed)
        m_services.Pool->FreeDatabase(m_borrowed);
    m_borrowed = db;
    Database = db;
    if (Grid)
        Grid->ClueSettings().Database = db;
    // Custom fields belong to a database, so the combos are rebuilt for the new one, which also
    // sets both back to the citation entry.
    FillFieldCombos();
    UpdateOK();
    return true;
}

// Index 0 is the citation and the database's custom fields follow. If reading their names throws,
// the citation remains as the sole entry, and clues can still be added.
void TAddPuzCluesDi::FillFieldCombos()
{
    QStringList items{kCita};
    if (Database) {
        try {
            items << Database->CustomFieldNames();
        } catch (const std::exception&) {
        }
    }
    for (QComboBox* c : {SetField, ReplaceMatchCombo}) {
        c->clear();
        c->addItems(items);
        c->setCurrentIndex(0);
    }
}

void TAddPuzCluesDi::DataNamesClick()
{
    QListWidgetItem* item = DataNames->currentItem();
    if (item)
        SelectDatabase(item->text());
    UpdateOK();
}

// Adds the name to the list and selects it; the selection signal then leads through DataNamesClick
// to SelectDatabase. An empty or blank answer counts as a cancel.
void TAddPuzCluesDi::Button1Click()
{
    const QString name = m_services.AskNewName ? m_services.AskNewName(this).trimmed() : QString();
    if (name.isEmpty())
        return;
    // The name becomes a file of the database folder: nothing that leaves it.
    static const QString bad = QStringLiteral("/\\:*?\"<>|");
    // Any name containing two dots in a row is refused, so "a..b" fails as well as "..", and a
    // lone "." is refused separately. Separators, wildcards and control characters are caught by
    // the loop.
    bool ok = name != QLatin1String(".") && !name.contains(QLatin1String(".."));
    for (QChar c : name)
        if (bad.contains(c) || c.unicode() < 32 || c.category() == QChar::Other_Control)
            ok = false;
    if (!ok) {
        MsgBoxWnd(this, QStringLiteral("El nombre \"%1\" no es válido para una base de datos.").arg(name), kCaption,
                  MB_OK | MB_ICONERROR);
        return;
    }
    // A name already listed is selected instead of being added twice. After an insertion the
    // search is repeated, because the first result was empty and the item is needed below.
    auto found = DataNames->findItems(name, Qt::MatchExactly);
    if (found.isEmpty()) {
        DataNames->addItem(name);
        DataNames->sortItems();
        found = DataNames->findItems(name, Qt::MatchExactly);
    }
    DataNames->setCurrentItem(found.first());
}

void TAddPuzCluesDi::UseDateClick()
{
    // The picker matters only if dates are stamped and the file's date is not used; Choice applies
    // the same conditions.
    DatePicker->setEnabled(UseDate->isChecked() && !(ForFiles && FileDateBox->isChecked()));
}

void TAddPuzCluesDi::FileDateBoxClick()
{
    UseDateClick();
}

// The option makes sense for the citation field alone, so a custom field (index above 0) hides it.
// The parameter says whether working on files hides it too.
void TAddPuzCluesDi::UpdateSetInPuzVisible(bool withFilesCondition)
{
    bool visible = SetCites->isChecked() && SetField->currentIndex() == 0;
    if (withFilesCondition)
        visible = visible && !ForFiles;
    SetInPuzCheck->setVisible(visible);
}

void TAddPuzCluesDi::SetCitesClick()
{
    UpdateSetInPuzVisible(true);
}

void TAddPuzCluesDi::SetFieldClick()
{
    // Both combos share this slot. Picking a field to match ticks the replace filter and leaves
    // the citation controls alone; picking a field to set ticks its own box.
    if (sender() == ReplaceMatchCombo) {
        OnlyReplaceCheck->setChecked(true);
        return;
    }
    SetCites->setChecked(true);
    UpdateSetInPuzVisible(false);
}

void TAddPuzCluesDi::CiteTxtChange()
{
    SetCites->setChecked(true);
    UpdateSetInPuzVisible(true);
}

void TAddPuzCluesDi::ReplaceMatchEditChange()
{
    OnlyReplaceCheck->setChecked(true);
}

// Falls back to 0 if no button is checked, so the result can be used as an index without a test.
int TAddPuzCluesDi::Action() const
{
    for (int i = 0; i < 3; ++i)
        if (ActionButtons[i]->isChecked())
            return i;
    return 0;
}

// Every click on an action resets the citation option: the user can change it only for
// cmaUpdateDate, where it starts unticked, while cmaReplace forces it on and adding a copy forces
// it off. Choice reads the box even when it is disabled, so the forced value counts.
void TAddPuzCluesDi::ActionRadioClick()
{
    const int a = Action();
    Cards->setCurrentIndex(a);
    IgnoreCites->setEnabled(a == cmaUpdateDate);
    IgnoreCites->setChecked(a == cmaReplace);
}

void TAddPuzCluesDi::PreserveFormatsClick()
{
    if (Expanded)
        FillClueList();
}

void TAddPuzCluesDi::FillClueList()
{
    // Each check state set below would otherwise emit itemChanged and run UpdateOK row by row.
    CluesList->blockSignals(true);
    CluesList->clear();
    m_clues = Grid ? CollectAllPuzzleClues(*Grid, !PreserveFormats->isChecked()) : std::vector<TPuzzleClue>();
    for (size_t i = 0; i < m_clues.size(); ++i) {
        auto* item = new QTreeWidgetItem(CluesList, {m_clues[i].Word, m_clues[i].Clue});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        // Ties the row to its entry in m_clues, which ChosenClues uses to look the clue up; the
        // list and the vector must therefore be refilled together.
        item->setData(0, Qt::UserRole, int(i));
    }
    CluesList->blockSignals(false);
    HasDoneClues = true;
}

// Opening the panel switches the dialog from all clues to the ticked ones, and closing it switches
// back, since ChosenClues and UpdateOK both test Expanded.
void TAddPuzCluesDi::SelectCluesButClick()
{
    QWidget* panel = CluesList->parentWidget();
    if (Expanded) {
        Expanded = false;
        panel->hide();
        SelectCluesBut->setText(QStringLiteral("Pistas específicas >>"));
        adjustSize();
    } else {
        // Filled on the first opening only, so ticks survive closing and reopening the panel.
        if (!HasDoneClues)
            FillClueList();
        Expanded = true;
        panel->show();
        SelectCluesBut->setText(QStringLiteral("<< Pistas específicas"));
        // Widens the dialog to at least 635 pixels at 96 dpi; one the user has already made wider
        // keeps its width.
        resize(std::max(width(), Scaled(this, 635)), height());
    }
    // With the panel open and nothing ticked OK is disabled, so a change of Expanded alone can
    // change the button.
    UpdateOK();
}

// Unticks all rows if every one is ticked; with even one unticked, all become ticked.
void TAddPuzCluesDi::CheckAllButClick()
{
    bool all = true;
    for (int i = 0; i < CluesList->topLevelItemCount(); ++i)
        all = all && CluesList->topLevelItem(i)->checkState(0) == Qt::Checked;
    CluesList->blockSignals(true);
    for (int i = 0; i < CluesList->topLevelItemCount(); ++i)
        CluesList->topLevelItem(i)->setCheckState(0, all ? Qt::Unchecked : Qt::Checked);
    CluesList->blockSignals(false);
    UpdateOK();
}

void TAddPuzCluesDi::CluesListItemChecked()
{
    UpdateOK();
}

// OK needs a database and, while the clue panel is open, at least one ticked clue. Whatever
// changes Database, Expanded or the ticks has to call this.
void TAddPuzCluesDi::UpdateOK()
{
    bool ok = Database != nullptr;
    if (ok && Expanded) {
        bool any = false;
        for (int i = 0; i < CluesList->topLevelItemCount() && !any; ++i)
            any = CluesList->topLevelItem(i)->checkState(0) == Qt::Checked;
        ok = any;
    }
    OKBtn->setEnabled(ok);
}

// Turns the widgets into merge settings. With no date to stamp, Date stays as default-constructed;
// UseFileDate and a picked Date exclude each other.
TAddPuzCluesChoice TAddPuzCluesDi::Choice() const
{
    TAddPuzCluesChoice c;
    if (UseDate->isChecked()) {
        if (ForFiles && FileDateBox->isChecked())
            c.UseFileDate = true;
        else
            c.Date = DatePicker->date();
    }
    c.SetCites = SetCites->isChecked();
    if (c.SetCites) {
        // An empty text becomes one space. For the citation it is trimmed back to an empty string,
        // while a custom field receives the space itself: FieldValue is not trimmed, so " abc"
        // keeps its leading space there but becomes "abc" as a citation.
        const QString value = CiteTxt->text().isEmpty() ? QStringLiteral(" ") : CiteTxt->text();
        // An empty SetFieldname means the citation is to be set; AddPuzzleCluesToDatabase tests
        // for that when it builds the records.
        if (SetField->currentIndex() <= 0) {
            c.CitationValue = value.trimmed();
        } else {
            c.SetFieldname = SetField->currentText();
            c.FieldValue = value;
        }
        c.SetInPuzzle = SetInPuzCheck->isVisible() && SetInPuzCheck->isChecked() && c.SetFieldname.isEmpty();
    }
    c.Action = TClueMergeAction(Action());
    c.IgnoreCites = IgnoreCites->isChecked();
    // The filter counts only for replacing: its box can remain ticked on the hidden page after
    // another action is chosen. Here the citation goes by the field name "citation", unlike
    // SetFieldname, where it is the empty string.
    if (c.Action == cmaReplace && OnlyReplaceCheck->isChecked()) {
        c.MatchFieldName
            = ReplaceMatchCombo->currentIndex() <= 0 ? QStringLiteral("citation") : ReplaceMatchCombo->currentText();
        c.MatchFieldValue = ReplaceMatchEdit->text().trimmed();
    }
    c.PreserveFormats = PreserveFormats->isChecked();
    return c;
}

// With the panel closed the clues are collected afresh from the grid and earlier ticks are
// ignored; with it open, just the ticked rows are returned, in list order. Without a grid the
// result is empty.
std::vector<TPuzzleClue> TAddPuzCluesDi::ChosenClues() const
{
    if (!Grid)
        return {};
    if (!Expanded)
        return CollectAllPuzzleClues(*Grid, !PreserveFormats->isChecked());
    std::vector<TPuzzleClue> out;
    for (int i = 0; i < CluesList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = CluesList->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            out.push_back(m_clues[size_t(item->data(0, Qt::UserRole).toInt())]);
    }
    return out;
}

// Both accept and reject end here, so this one place can decide whether to store the choices.
void TAddPuzCluesDi::done(int result)
{
    // The stored choices change only when the dialog was not cancelled.
    if (result == QDialog::Accepted && m_services.WriteInt) {
        // Compared as on or off, so a stored 5 with the box still ticked counts as unchanged and
        // is not rewritten.
        if (int(UseDate->isChecked()) != int(m_origDateChecked != 0))
            m_services.WriteInt(QStringLiteral("AddPuzCluesDate"), UseDate->isChecked() ? 1 : 0);
        if (Action() != m_origAction)
            m_services.WriteInt(QStringLiteral("AddPuzCluesAction"), Action());
    }
    QDialog::done(result);
}

// Ends the dialog's use of the database and may be called repeatedly, as the first call sets
// m_restored. Database itself is not cleared, so callers must finish with it beforehand.
void TAddPuzCluesDi::RestoreGridDatabase()
{
    if (m_restored)
        return;
    m_restored = true;
    // With no grid to hand the database to, giving back the borrow is all there is to do.
    if (!Grid) {
        if (m_borrowed && m_services.Pool)
            m_services.Pool->FreeDatabase(m_borrowed);
        return;
    }
    if (m_gridOriginal) {
        // The grid keeps its own borrow; the dialog's is given back.
        if (Grid->ClueSettings().Database != m_gridOriginal) {
            Grid->ClueSettings().Database = m_gridOriginal;
            // The changed flag returns to its value from when the dialog was created, so trying
            // out another database does not by itself mark the puzzle as changed.
            Grid->SetHasChanged(m_gridOriginalChanged);
        }
        if (m_borrowed && m_services.Pool)
            m_services.Pool->FreeDatabase(m_borrowed);
    } else if (m_borrowed) {
        // A grid without a database keeps the chosen one (and the borrow).
        Grid->SetHasChanged(true);
    }
    m_borrowed = nullptr;
}

// Merges the records as chosen and reports answers that were too long. Exceptions from the merge
// go to the caller, in which case added is not written; added may be null.
int MergeChosenClues(TClueDatabase& db, TClueDataList& records, const TAddPuzCluesChoice& choice, int* added)
{
    const TClueMergeResult r = db.MergeClues(records, choice.Action, choice.IgnoreCites, choice.SetFieldname,
                                             choice.FieldValue, choice.MatchFieldName, choice.MatchFieldValue);
    // The message gives the full number of refused words but lists ten at most, so 25 of them are
    // announced as 25 with the first ten shown.
    if (!r.LongWords.isEmpty())
        MsgBox(QStringLiteral("No se agregaron %1 pistas cuyas respuestas tienen más de %2 letras:\n%3")
                   .arg(r.LongWords.size())
                   .arg(kMaxClueKeyLength)
                   .arg(r.LongWords.mid(0, 10).join(QStringLiteral(", "))),
               kCaption, MB_OK | MB_ICONWARNING);
    if (added)
        *added = r.Added;
    // Counts the records that were not refused for length, whether or not they were new: 20
    // records with 2 long words give 18, while added may be lower.
    return int(records.size()) - int(r.LongWords.size());
}

// Returns true once the merge has gone through, even if nothing new was added, and false on
// cancel, on an empty puzzle or on an error. Each way out after the dialog calls
// RestoreGridDatabase before any message box of its own.
bool AddPuzzleCluesToDatabase(QWidget* owner, const TAddPuzCluesServices& services, TGrid& grid)
{
    TAddPuzCluesDi d(owner, services, &grid, false);
    if (ExecModal(d) != QDialog::Accepted || !d.Database) {
        d.RestoreGridDatabase();
        return false;
    }
    const TAddPuzCluesChoice choice = d.Choice();
    // The status line tells what runs until the clues are stored, however
    // the work ends.
    struct TStatusLine {
        const TAddPuzCluesServices& s;
        explicit TStatusLine(const TAddPuzCluesServices& services)
            : s(services)
        {
            if (s.Status) {
                s.Status(QStringLiteral("Agregando pistas... "));
                // Lets the status text be painted before the work blocks the event loop; user
                // input is held back so that no click or key can start something else in between.
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        }
        ~TStatusLine()
        {
            if (s.Status)
                s.Status(QString());
        }
    } statusLine(services);
    const std::vector<TPuzzleClue> clues = d.ChosenClues();
    // The citation is written into the records here only if it is the field being set. A custom
    // field travels separately, through SetFieldname and FieldValue in the merge.
    TClueDataList records
        = PuzzleClueRecords(clues, choice.Date, choice.SetCites && choice.SetFieldname.isEmpty(), choice.CitationValue);
    // The same word and clue twice in one puzzle is stored once.
    ReduceClueDuplicates(records);
    if (records.empty()) {
        d.RestoreGridDatabase();
        MsgBoxWnd(owner, QStringLiteral("No existen pistas en el rompecabezas para agregar"), kCaption,
                  MB_OK | MB_ICONERROR);
        return false;
    }
    int added = 0;
    try {
        MergeChosenClues(*d.Database, records, choice, &added);
    } catch (const EAbort&) {
        d.RestoreGridDatabase();
        return false;
    } catch (const std::exception& e) {
        d.RestoreGridDatabase();
        MsgBoxWnd(owner, ExceptionText(e), kCaption, MB_OK | MB_ICONERROR);
        return false;
    }
    // Must follow the merge: this can give the borrow back to the pool, after which d.Database is
    // not to be used.
    d.RestoreGridDatabase();
    if (choice.SetInPuzzle) {
        for (const TPuzzleClue& c : clues)
            if (TClue* clue = c.ClueSquare ? nullptr : grid.SqAt(c.Pos)->Clue(c.Across))
                clue->Citation = choice.CitationValue;
        grid.SetHasChanged(true);
    }
    // Clues the database held already are not counted.
    const QString told = added == 0 ? QStringLiteral("Ninguna pista nueva: la base de datos ya tenía todas.")
        : added == 1                ? QStringLiteral("1 pista agregada a la base de datos.")
                                    : QStringLiteral("%1 pistas agregadas a la base de datos.").arg(added);
    MsgBoxWnd(owner, told, kCaption, MB_OK | MB_ICONINFORMATION);
    return true;
}

} // namespace qlx
