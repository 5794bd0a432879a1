/*
 * Lets the user choose a library and a name for storing a grid pattern, or pick a stored pattern
 * and see it applied to a grid straight away. In the picking dialog, choosing a library loads the
 * patterns of the grid's size, and selecting one puts it into TheGrid before OK is pressed.
 * Renaming and deleting go through a second, fully loaded copy of the library that is saved to
 * file, and the list in memory follows once that has worked. Rows of the pattern list and indexes
 * into GridLibrary->Patterns must therefore stay in step. Library files are reached through the
 * TGridLibraryPlaces each dialog holds.
 */
#include "newpuzzle/ui/PatternDialogs.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/FileDialogs.h"
#include "grid/Grid.h"
#include "newpuzzle/GridLibraryOps.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

const QString kLibCaption = QStringLiteral("Biblioteca de grilla");

// The hourglass while a library is read or written, however it ends.
struct TPatternWaitCursor {
    // Override cursors are stacked by Qt, so each one set needs exactly one restore. The
    // destructor gives it on every way out, exceptions included, and copying is barred because a
    // copy would restore a second time.
    TPatternWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TPatternWaitCursor() { QApplication::restoreOverrideCursor(); }
    TPatternWaitCursor(const TPatternWaitCursor&) = delete;
    TPatternWaitCursor& operator=(const TPatternWaitCursor&) = delete;
};

} // namespace

QPushButton* NewPlaceholdersButton(QWidget* dialog)
{
    auto* b = new QPushButton(QStringLiteral("Marcadores De Posición..."), dialog);
    b->setObjectName(QStringLiteral("PlaceholdersBut"));
    // Buttons in a QDialog are auto-default, so without this Enter could open the help when the
    // focus is on or near this button.
    b->setAutoDefault(false);
    // The help context is read at the click, not now, so a context set on the dialog later is the
    // one that is shown.
    QObject::connect(b, &QPushButton::clicked, dialog, [dialog] { ShowHelpTopic(HelpContextOf(dialog)); });
    return b;
}

// Gives a library object for a new name, or null when the user cancels, leaves the name blank or
// picks one that is refused; a refusal has been reported by then. Nothing is written here: the
// caller has to save the library for its file to exist.
std::unique_ptr<TGridLibrary> NewLibraryPrompt(QWidget* parent, const TGridLibraryPlaces& places)
{
    const QString typed = ExecInputBox(parent, {kLibCaption, QStringLiteral("Nombre de biblioteca:"), QString()});
    if (typed.trimmed().isEmpty())
        return nullptr;
    QString name;
    try {
        // The check returns the name to use and reports a refusal by throwing. Other kinds of
        // exception pass on to the caller.
        name = CheckNewLibraryName(typed, places.Names(), ProtectedLibraryNames());
    } catch (const SimpleMessageException& e) {
        MsgBoxWnd(parent, e.Message(), kLibCaption, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    const QString file = places.File(name);
    // A second check, on the disk itself, for a file that the list of names did not reveal.
    // Without it the later save could overwrite that file.
    if (QFile::exists(file)) {
        MsgBoxWnd(parent, LibraryNameExistsText(), kLibCaption, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    return std::make_unique<TGridLibrary>(file);
}

// ---- TAddGridDi

TAddGridDi::TAddGridDi(QWidget* parent, TGridLibraryPlaces places)
    : QDialog(parent)
    , m_places(std::move(places))
{
    setObjectName(QStringLiteral("AddGridDi"));
    setWindowTitle(QStringLiteral("Agregar patrón de grilla a biblioteca"));
    auto* lay = new QGridLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Biblioteca de grilla:"), this), 0, 0);
    GridLibList = new QListWidget(this);
    GridLibList->setObjectName(QStringLiteral("GridLibList"));
    lay->addWidget(GridLibList, 1, 0, 1, 2);
    NewBut = new QPushButton(QStringLiteral("Nu&evo..."), this);
    NewBut->setObjectName(QStringLiteral("NewBut"));
    lay->addWidget(NewBut, 1, 2, Qt::AlignTop);
    auto* nameLabel = new QLabel(QStringLiteral("&Nombre del patrón:"), this);
    lay->addWidget(nameLabel, 2, 0);
    PatName = new QLineEdit(this);
    PatName->setObjectName(QStringLiteral("PatName"));
    nameLabel->setBuddy(PatName);
    lay->addWidget(PatName, 3, 0, 1, 3);
    AllowDups = new QCheckBox(QStringLiteral("Permitir patrones duplicados"), this);
    AllowDups->setObjectName(QStringLiteral("AllowDups"));
    lay->addWidget(AllowDups, 4, 0, 1, 2);
    PlaceholdersBut = NewPlaceholdersButton(this);
    // Hidden unless the dialog's user shows it; the button is made in any case, so the pointer is
    // valid.
    PlaceholdersBut->setVisible(false);
    lay->addWidget(PlaceholdersBut, 4, 2);
    SetHelpContext(5007);
    auto* box = new QDialogButtonBox(this);
    AddBut = box->addButton(QStringLiteral("Agregar"), QDialogButtonBox::AcceptRole);
    AddBut->setObjectName(QStringLiteral("AddBut"));
    AddBut->setDefault(true);
    box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBut"));
    lay->addWidget(box, 5, 0, 1, 3);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The selection, not the current row: a click makes the row current
    // before it selects it, and the library counts only once selected.
    connect(GridLibList, &QListWidget::itemSelectionChanged, this, [this] { GridLibListClick(); });
    connect(PatName, &QLineEdit::textChanged, this, [this] { UpdateAdd(); });
    connect(NewBut, &QPushButton::clicked, this, [this] { NewClick(); });
    UpdateAdd();
}

void TAddGridDi::SetHelpContext(int context)
{
    // The qualification is needed: inside the class the plain name finds this one-argument member,
    // which hides the namespace function.
    qlx::SetHelpContext(this, context);
}

// An item can be current without being selected, and such an item counts as no library, giving an
// empty string.
QString TAddGridDi::LibName() const
{
    const QListWidgetItem* it = GridLibList->currentItem();
    return it && it->isSelected() ? it->text() : QString();
}

// Proposes a name each time the library selection changes, replacing what stands in the box. The
// template is the general default, then the library's own if one is selected, and it is expanded
// when there is a single grid to expand it for.
void TAddGridDi::GridLibListClick()
{
    const QString lib = LibName();
    QString tmpl = DefaultNameTemplateText();
    if (!lib.isEmpty()) {
        TGridLibrary l(m_places.File(lib));
        tmpl = l.DefaultPattern();
    }
    // Without OneGrid the raw template stays in the box, placeholders included.
    if (OneGrid) {
        try {
            tmpl = OneGrid->GridPatternStringFromFormat(tmpl, 1);
        } catch (const Exception&) {
            // A template this grid cannot expand is offered as it stands.
        }
    }
    PatName->setText(tmpl);
    // setText sends no signal when the text stays the same, yet the library may have changed, so
    // the button is updated here too.
    UpdateAdd();
}

void TAddGridDi::UpdateAdd()
{
    AddBut->setEnabled(!LibName().isEmpty() && !PatName->text().trimmed().isEmpty());
}

void TAddGridDi::NewClick()
{
    std::unique_ptr<TGridLibrary> lib = NewLibraryPrompt(this, m_places);
    if (!lib)
        return;
    try {
        // Saved before it is listed, so that a library whose file could not be written never
        // appears as a choice.
        lib->SaveToFile();
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kLibCaption, MB_OK | MB_ICONERROR);
        return;
    }
    {
        // Selected for the user: the name typed so far stays.
        const QSignalBlocker block(GridLibList);
        GridLibList->addItem(lib->LibraryName());
        GridLibList->setCurrentRow(GridLibList->count() - 1);
        GridLibList->currentItem()->setSelected(true);
    }
    // The blocked signals kept GridLibListClick from running, and with it the update of the
    // button.
    UpdateAdd();
}

// ---- TUseLibGridDi

TUseLibGridDi::TUseLibGridDi(QWidget* parent, TGridLibraryPlaces places)
    : QDialog(parent)
    , m_places(std::move(places))
{
    setObjectName(QStringLiteral("UseLibGridDi"));
    SetHelpContext(this, 5006);
    setWindowTitle(QStringLiteral("Usar patrón de grilla de la biblioteca"));
    auto* lay = new QGridLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Biblioteca de grilla:"), this), 0, 0);
    lay->addWidget(new QLabel(QStringLiteral("Patrones:"), this), 0, 1);
    GridLibList = new QListWidget(this);
    GridLibList->setObjectName(QStringLiteral("GridLibList"));
    GridLibList->installEventFilter(this);
    lay->addWidget(GridLibList, 1, 0);
    PatNames = new QListWidget(this);
    PatNames->setObjectName(QStringLiteral("PatNames"));
    PatNames->setContextMenuPolicy(Qt::CustomContextMenu);
    lay->addWidget(PatNames, 1, 1);
    auto* box = new QDialogButtonBox(this);
    OkBut = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OkBut->setObjectName(QStringLiteral("OkBut"));
    box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBut"));
    lay->addWidget(box, 2, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_popup = new QMenu(this);
    QAction* ren = m_popup->addAction(QStringLiteral("Cambiar nombre..."));
    ren->setObjectName(QStringLiteral("RenamePatMen"));
    ren->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    QAction* del = m_popup->addAction(QStringLiteral("&Eliminar"));
    del->setObjectName(QStringLiteral("DeletePatMen"));
    del->setShortcut(QKeySequence::Delete);
    // The keys work in the list while the menu is closed.
    for (QAction* a : {ren, del}) {
        // The shortcuts act only while the pattern list has the focus. With a window-wide context,
        // Delete would also hit a pattern while the user is in the library list, where eventFilter
        // gives that key another meaning.
        a->setShortcutContext(Qt::WidgetShortcut);
        PatNames->addAction(a);
    }
    connect(ren, &QAction::triggered, this, [this] { RenameClick(); });
    connect(del, &QAction::triggered, this, [this] { DeleteClick(); });
    connect(PatNames, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The OK button doubles as the sign that a pattern is selected; the double click below
        // relies on it as well.
        if (OkBut->isEnabled())
            m_popup->popup(PatNames->viewport()->mapToGlobal(at));
    });

    connect(GridLibList, &QListWidget::currentRowChanged, this, [this] { PatStyleClick(); });
    connect(PatNames, &QListWidget::itemSelectionChanged, this, [this] { PatNamesClick(); });
    connect(PatNames, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        if (it && it->isSelected() && OkBut->isEnabled())
            accept();
    });
    OkBut->setEnabled(false);
}

TUseLibGridDi::~TUseLibGridDi() = default;

// Rebuilds the pattern list for the current library. The old library object goes first, so that a
// return without a library or grid leaves no patterns behind that do not belong to the choice.
void TUseLibGridDi::PatStyleClick()
{
    GridLibrary.reset();
    // Clearing the list could otherwise report a selection change and run PatNamesClick halfway.
    // FillPatNames sets its own blocker inside this one; that is harmless, as each restores the
    // state it found.
    const QSignalBlocker block(PatNames);
    PatNames->clear();
    OkBut->setEnabled(false);
    const QListWidgetItem* lib = GridLibList->currentItem();
    if (!lib || !TheGrid)
        return;
    GridLibrary = std::make_unique<TGridLibrary>(m_places.File(lib->text()));
    try {
        // Reads just the patterns of this size, so this object must not be saved: the file would
        // lose the other sizes.
        GridLibrary->LoadFromFile(QPoint(TheGrid->xmax(), TheGrid->ymax()));
    } catch (const Exception&) {
        // A library that cannot be read offers no patterns.
        GridLibrary->Patterns.Clear();
    }
    FillPatNames(QString());
}

// Lists the patterns so that row i is Patterns index i, and selects the one called select, if
// given and found. Signals are blocked throughout, so the grid is not touched.
void TUseLibGridDi::FillPatNames(const QString& select)
{
    const QSignalBlocker block(PatNames);
    PatNames->clear();
    const int n = GridLibrary ? GridLibrary->Patterns.Count() : 0;
    if (n == 0) {
        // This row is a message, not a pattern. The disabled list keeps it from being chosen, and
        // the index checks in RenameClick and DeleteClick reject it, since row 0 is not below a
        // count of 0.
        PatNames->addItem(QStringLiteral("No existen patrones disponibles para este tamaño de grilla."));
        PatNames->setEnabled(false);
        OkBut->setEnabled(false);
        return;
    }
    PatNames->setEnabled(true);
    PatNames->addItems(GridLibrary->Patterns.Names());
    PatNames->setCurrentRow(-1);
    int sel = -1;
    // The first exact match wins if a name occurs more than once.
    if (!select.isEmpty())
        for (int i = 0; i < n && sel < 0; ++i)
            if (GridLibrary->Patterns.Name(i) == select)
                sel = i;
    // With no match nothing is selected and the view is centred on the middle of the list: of 7
    // patterns, row 3.
    if (sel >= 0) {
        PatNames->setCurrentRow(sel);
        PatNames->item(sel)->setSelected(true);
    } else
        PatNames->scrollToItem(PatNames->item(n / 2), QAbstractItemView::PositionAtCenter);
    OkBut->setEnabled(sel >= 0);
}

// Applies the selected pattern to TheGrid at once, as a live preview. With nothing selected,
// UseItem gets -1 and the grid's numbers are updated afterwards.
void TUseLibGridDi::PatNamesClick()
{
    if (!GridLibrary || !TheGrid)
        return;
    const QList<QListWidgetItem*> sel = PatNames->selectedItems();
    const int ix = sel.isEmpty() ? -1 : PatNames->row(sel.first());
    GridLibrary->UseItem(*TheGrid, ix, false);
    if (ix < 0)
        TheGrid->UpdateNumbers();
    OkBut->setEnabled(ix >= 0);
}

namespace {

int SelectedPatRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> sel = list->selectedItems();
    return sel.isEmpty() ? -1 : list->row(sel.first());
}

} // namespace

void TUseLibGridDi::RenameClick()
{
    const int ix = SelectedPatRow(PatNames);
    if (!GridLibrary || ix < 0 || ix >= GridLibrary->Patterns.Count())
        return;
    const QString answer
        = ExecInputBox(this, {QStringLiteral("Patrón de grilla"), QStringLiteral("Nuevo nombre: "), QString()})
              .trimmed();
    if (answer.isEmpty())
        return;
    const QString old = GridLibrary->Patterns.Name(ix);
    // A copy, because the entry it comes from belongs to the library that is renamed below.
    const TGridPattern pat = *GridLibrary->GetPat(ix);
    try {
        // Declared inside the try, so the hourglass is gone before the catch shows its message
        // box.
        TPatternWaitCursor wait;
        TGridLibrary whole(GridLibrary->F);
        // The whole file is read again, as GridLibrary holds a single size. The entry is
        // identified by name and pattern, since its index here need not be the one in the complete
        // library.
        whole.LoadFromFile();
        whole.Rename(old, answer, pat);
        whole.SaveToFile();
        // Reached after a successful save, so on an error the list still shows what it showed
        // before.
        GridLibrary->Rename(old, answer, pat);
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kLibCaption, MB_OK | MB_ICONERROR);
        return;
    }
    FillPatNames(answer);
}

void TUseLibGridDi::DeleteClick()
{
    const int ix = SelectedPatRow(PatNames);
    if (!GridLibrary || ix < 0 || ix >= GridLibrary->Patterns.Count())
        return;
    const QString name = GridLibrary->Patterns.Name(ix);
    const TGridPattern pat = *GridLibrary->GetPat(ix);
    try {
        TPatternWaitCursor wait;
        TGridLibrary whole(GridLibrary->F);
        whole.LoadFromFile();
        whole.Delete(name, pat);
        whole.SaveToFile();
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kLibCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // The pattern leaves the memory copy and then the list, at the same index, which keeps rows
    // and indexes aligned.
    GridLibrary->Patterns.Delete(ix);
    {
        // Removing and reselecting would run PatNamesClick several times; it is called once at the
        // end instead.
        const QSignalBlocker block(PatNames);
        delete PatNames->takeItem(ix);
        PatNames->clearSelection();
        // The next pattern moves up into the freed row: of 5 rows, deleting row 2 selects the
        // former row 3. After deleting row 4, the last, nothing is selected.
        if (ix < PatNames->count()) {
            PatNames->setCurrentRow(ix);
            PatNames->item(ix)->setSelected(true);
        } else
            PatNames->setCurrentRow(-1);
    }
    PatNamesClick();
}

// Protected libraries are left alone. The row is removed only once the file deletion reports
// success, and the patterns are then loaded for whichever library is current.
void TUseLibGridDi::DeleteLibrary()
{
    const QListWidgetItem* it = GridLibList->currentItem();
    if (!it || IsProtectedLibrary(it->text(), ProtectedLibraryNames()))
        return;
    const int row = GridLibList->row(it);
    if (!DeleteToRecycleBin(this, m_places.File(it->text()), false))
        return;
    delete GridLibList->takeItem(row);
    PatStyleClick();
}

bool TUseLibGridDi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridLibList && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteLibrary();
        // The key counts as handled even when DeleteLibrary did nothing, so the list does not see
        // it too.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
