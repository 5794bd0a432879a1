/*
 * Shows the grid pattern libraries as a tree of library, size and pattern, draws the selected
 * pattern, and renames, deletes, merges and copies on request. m_libs ties each top-level node to
 * its library object, and each pattern node holds its index in that library, so tree and library
 * have to change together. Changes go to the library first, then to its file, and then the tree is
 * patched or read again. While the code itself changes the tree, m_building keeps the tree's
 * signals from being taken for the user's. Two small dialogs collect the input for renaming and
 * merging.
 */
#include "newpuzzle/ui/GridLibraryDi.h"
#include "base/ui/HelpTopics.h"
#include "base/CheckedFile.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "newpuzzle/GridLibraryOps.h"
#include "newpuzzle/ui/PatternDialogs.h"
#include "platform/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <set>

namespace qlx {

namespace {

const QString kManagerLibCaption = QStringLiteral("Biblioteca de grilla");
constexpr int kNameRole = Qt::UserRole + 1; // the text before an edit
constexpr int kIndexRole = Qt::UserRole; // size: w | h << 16; pattern: its index

// Counts the parents: 0 is a library, 1 a size, 2 a pattern. A null item also gives 0, so a caller
// that treats 0 as a library has to rule out null first.
int ManagerLevel(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* p = item ? item->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

// Both numbers are padded to two places, so that the text order in LoadNode's map is also the
// number order: " 9x 9" comes before "15x15" because a space sorts before a digit. Unpadded, "9x9"
// would come last.
QString SizeText(int w, int h)
{
    return QStringLiteral("%1x%2").arg(w, 2).arg(h, 2);
}

// A size node's text without its count.
QString SizeKey(const QString& text)
{
    // "15x15 - 12" gives "15x15". The count changes with each deletion, so sizes are compared by
    // this part alone; a text without the separator comes back whole.
    const int at = text.lastIndexOf(QStringLiteral(" - "));
    return at < 0 ? text : text.left(at);
}

// Holds the wait cursor for one scope, and gives it back on an early return or an exception too.
// Qt stacks override cursors, so these may nest; a copy would take one too many off the stack,
// hence no copying.
struct TManagerWait {
    TManagerWait() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TManagerWait() { QApplication::restoreOverrideCursor(); }
    TManagerWait(const TManagerWait&) = delete;
    TManagerWait& operator=(const TManagerWait&) = delete;
};

} // namespace

// ---- TPatternRenameDi

TPatternRenameDi::TPatternRenameDi(QWidget* parent, const QString& libName, const QStringList& templates,
                                   const QString& current)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PatternRenameDi"));
    setWindowTitle(QStringLiteral("Renombrar patrones (") + libName + QStringLiteral(")"));
    auto* v = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Nueva plantilla de nombre:"), this);
    v->addWidget(label);
    Template = new QComboBox(this);
    Template->setObjectName(QStringLiteral("Template"));
    Template->setEditable(true);
    Template->addItems(templates);
    // The combo box is editable, so this text is shown even if it is not among the templates.
    Template->setCurrentText(current);
    label->setBuddy(Template);
    v->addWidget(Template);
    SetHelpContext(this, 5007);
    PlaceholdersBut = NewPlaceholdersButton(this);
    v->addWidget(PlaceholdersBut, 0, Qt::AlignLeft);
    auto* box = new QDialogButtonBox(this);
    RenameBut = box->addButton(QStringLiteral("Renombrar todo"), QDialogButtonBox::AcceptRole);
    RenameBut->setObjectName(QStringLiteral("RenameBut"));
    box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    v->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A template without a placeholder would give every pattern the same name, so the button needs
    // at least one % in the text.
    const auto update = [this] {
        RenameBut->setEnabled(Text().contains(u'%'));
    };
    connect(Template, &QComboBox::editTextChanged, this, update);
    // The text was set before the signal was connected, so the button's first state has to be
    // worked out by hand.
    update();
}

// Trimmed here once, so that the button's test and the caller see the same text.
QString TPatternRenameDi::Text() const
{
    return Template->currentText().trimmed();
}

// ---- TMergelibDi

TMergelibDi::TMergelibDi(QWidget* parent, const QStringList& libs, bool subtract)
    : QDialog(parent)
    , m_libs(libs)
{
    setObjectName(QStringLiteral("MergelibDi"));
    SetHelpContext(this, 5010);
    setWindowTitle(subtract ? QStringLiteral("Eliminar bibliotecas de grillas")
                            : QStringLiteral("Fusionar bibliotecas de grilla"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(subtract ? QStringLiteral("Eliminar de:") : QStringLiteral("Fusionar en:"), this), 0, 0);
    Target = new QComboBox(this);
    Target->setObjectName(QStringLiteral("Target"));
    Target->addItems(libs);
    // Filling a combo box selects its first entry. Taking that back makes the user name the
    // target, and the list of sources stays empty until SetTarget runs.
    Target->setCurrentIndex(-1);
    g->addWidget(Target, 0, 1);
    g->addWidget(new QLabel(subtract ? QStringLiteral("Eliminar:") : QStringLiteral("Agregar:"), this), 1, 0,
                 Qt::AlignTop);
    Sources = new QListWidget(this);
    Sources->setObjectName(QStringLiteral("Sources"));
    Sources->setSelectionMode(QAbstractItemView::MultiSelection);
    g->addWidget(Sources, 1, 1);
    Dups = new QCheckBox(QStringLiteral("Agregar grilla &duplicada"), this);
    Dups->setObjectName(QStringLiteral("Dups"));
    g->addWidget(Dups, 2, 1);
    auto* renameLabel = new QLabel(QStringLiteral("Renombrar grillas añadidas:"), this);
    g->addWidget(renameLabel, 3, 0);
    RenameEdit = new QLineEdit(this);
    RenameEdit->setObjectName(QStringLiteral("RenameEdit"));
    g->addWidget(RenameEdit, 3, 1);
    // The controls that only concern merging are hidden, not left out, so MergeClick can fill in
    // and read them in both modes.
    Dups->setVisible(!subtract);
    renameLabel->setVisible(!subtract);
    RenameEdit->setVisible(!subtract);
    auto* box = new QDialogButtonBox(this);
    OkBut = box->addButton(subtract ? QStringLiteral("Eliminar") : QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OkBut->setObjectName(QStringLiteral("OkBut"));
    box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    g->addWidget(box, 4, 0, 1, 2);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // activated comes only from a choice by the user, so the setCurrentIndex call inside SetTarget
    // does not lead back here.
    connect(Target, &QComboBox::activated, this, [this] { SetTarget(Target->currentText()); });
    connect(Sources, &QListWidget::itemSelectionChanged, this,
            [this] { OkBut->setEnabled(!Sources->selectedItems().isEmpty()); });
    OkBut->setEnabled(false);
}

// Makes a library the target and lists all the others as sources, so that a library can't be
// merged into or subtracted from itself. MergeClick calls it for the selected library, the combo
// box for a choice by hand.
void TMergelibDi::SetTarget(const QString& name)
{
    Target->setCurrentIndex(Target->findText(name));
    Sources->clear();
    for (const QString& l : m_libs)
        if (l != name)
            Sources->addItem(l);
    // Refilling the list has dropped the earlier selection, so the button goes back to disabled
    // until a source is picked again.
    OkBut->setEnabled(false);
}

// Goes by rows, so the names come in the order of the list and not in the order of the clicks;
// MergeClick reads and passes on the sources in that order.
QStringList TMergelibDi::Chosen() const
{
    QStringList out;
    for (int i = 0; i < Sources->count(); ++i)
        if (Sources->item(i)->isSelected())
            out << Sources->item(i)->text();
    return out;
}

// ---- TGridLibraryDi

TGridLibraryDi::TGridLibraryDi(QWidget* parent, IGridLibraryHost& host)
    : QDialog(parent, Qt::Window)
    , m_host(host)
{
    setObjectName(QStringLiteral("GridLibraryDi"));
    SetHelpContext(this, 9002);
    setWindowTitle(QStringLiteral("Gestor de Biblioteca de Grillas"));
    // Closing destroys the dialog, so it has to be created with new and must not be used after it
    // is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QHBoxLayout(this);
    TreeView = new QTreeWidget(this);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    // A label is edited with the platform's edit key or with a click on the item already selected.
    // Only items flagged as editable react: unprotected libraries and patterns, not sizes.
    TreeView->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    TreeView->installEventFilter(this);
    top->addWidget(TreeView, 1);
    auto* right = new QVBoxLayout;
    InfoTop = new QLabel(this);
    InfoTop->setObjectName(QStringLiteral("InfoTop"));
    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setFixedSize(240, 240);
    Preview->setAlignment(Qt::AlignCenter);
    InfoBottom = new QLabel(this);
    InfoBottom->setObjectName(QStringLiteral("InfoBottom"));
    InfoBottom->setWordWrap(true);
    right->addWidget(InfoTop);
    right->addWidget(Preview);
    right->addWidget(InfoBottom);
    right->addStretch();
    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // In a QDialog, Enter presses an auto-default button. With this off, Enter in the tree
        // does not open or delete anything by accident.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OpenBut = button("OpenBut", QStringLiteral("Abrir"));
    DelBut = button("DelBut", QStringLiteral("Eliminar"));
    ActionBut = button("ActionBut", QStringLiteral("Menú"));
    CloseBut = button("CloseBut", QStringLiteral("Cerrar"));
    right->addLayout(buttons);
    top->addLayout(right);

    ActionMenu = new QMenu(this);
    ActionMenu->setObjectName(QStringLiteral("ActionMenu"));
    const auto item = [&](const char* name, const QString& text, const std::function<void()>& f) {
        QAction* a = ActionMenu->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, f);
        return a;
    };
    item("RenamePatsMen", QStringLiteral("Renombrar patrones..."), [this] { RenamePatternsClick(); });
    item("AddPatsMen", QStringLiteral("Agregar &patrones desde archivos..."), [this] { AddPatternsClick(false); });
    item("AddFolderMen", QStringLiteral("Agregar rompecabezas en directorios...."), [this] { AddPatternsClick(true); });
    item("MergeMen", QStringLiteral("&Fusionar bibliotecas de grilla..."), [this] { MergeClick(false); });
    item("SubtractMen", QStringLiteral("Eliminar bibliotecas de grillas..."), [this] { MergeClick(true); });
    item("NewLibMen", QStringLiteral("Nuevo..."), [this] { NewClick(); });
    item("CopyLibMen", QStringLiteral("Copiar biblioteca..."), [this] { CopyClick(); });
    item("DelSelMen", QStringLiteral("Eliminar seleccionado"), [this] { DeleteSelected(); });
    item("FolderMen", QStringLiteral("Buscar carpeta..."), [this] { OpenFolderClick(); });
    // The menu entries are enabled or disabled just before the menu opens, so nothing has to keep
    // them in step with the selection.
    connect(ActionMenu, &QMenu::aboutToShow, this, [this] { UpdateMenu(); });

    connect(OpenBut, &QPushButton::clicked, this, [this] { OpenButClick(); });
    connect(DelBut, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    connect(ActionBut, &QPushButton::clicked, this,
            [this] { ActionMenu->popup(ActionBut->mapToGlobal(QPoint(0, ActionBut->height()))); });
    // While the code rebuilds the tree, Qt moves the current item by itself. Those moves are
    // ignored here, and the code that made them calls UpdateSelection when the tree is whole
    // again.
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_building && TreeView->currentItem() != LastSelected)
            UpdateSelection();
    });
    connect(TreeView, &QTreeWidget::itemCollapsed, this, [this] { Collapsing = false; });
    // Qt sends itemChanged for every change of text, data or flags, including those made by this
    // class. Only with m_building off is it a label edited by the user.
    connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it) {
        if (!m_building)
            ItemEdited(it);
    });
    // Another program may have changed the library files while this one was in the background.
    // Before the first show there is nothing to compare, as no library has been read.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive && Initialized)
            CheckUpdates();
    });

    resize(640, 420);
    // Only the library names go into the tree here; showEvent has the patterns read later. The
    // host's placement is restored after resize, which is thus only the starting size.
    BuildTree(false);
    m_host.RestorePlacement(this);
    ClearPreview();
}

// The host is still called here, so it has to outlive the dialog.
TGridLibraryDi::~TGridLibraryDi()
{
    m_host.SavePlacement(this);
}

void TGridLibraryDi::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!Initialized) {
        // Show events also come when the window is shown again, and the flag limits the loading to
        // the first one. The timer is bound to this dialog, so the call is dropped if the dialog
        // is destroyed before it runs.
        Initialized = true;
        // The window appears at once; the libraries are read after.
        QTimer::singleShot(0, this, [this] { LoadAll(); });
    }
}

void TGridLibraryDi::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Only a return to the window counts: the first activation finds Deactivated false and checks
    // nothing, as the libraries are about to be read anyway.
    if (!isActiveWindow())
        Deactivated = true;
    else if (Deactivated) {
        Deactivated = false;
        CheckUpdates();
    }
}

bool TGridLibraryDi::eventFilter(QObject* watched, QEvent* event)
{
    // A label being edited takes its own Delete key: only the tree's own
    // reach here.
    if (watched == TreeView && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteSelected();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Climbs to the top-level item, which is the key into m_libs. A library node gives itself and null
// gives null.
QTreeWidgetItem* TGridLibraryDi::LibraryNode(const QTreeWidgetItem* item) const
{
    while (item && item->parent())
        item = item->parent();
    return const_cast<QTreeWidgetItem*>(item);
}

// Gives null for a null item as well as for a node without a library, so callers can pass the
// current item unchecked and test only the result.
TGridLibrary* TGridLibraryDi::LibraryOf(const QTreeWidgetItem* item) const
{
    const auto it = m_libs.find(LibraryNode(item));
    return it == m_libs.end() ? nullptr : it->second.get();
}

// Goes by the name stored under kNameRole and not by the label, which may hold a half-finished
// edit. Expects a library node: a pattern node has its pattern name in the same role.
bool TGridLibraryDi::IsProtected(const QTreeWidgetItem* libNode) const
{
    return libNode && IsProtectedLibrary(libNode->data(0, kNameRole).toString(), ProtectedLibraryNames());
}

// Starts the whole tree afresh. Every node pointer and every library pointer taken before this
// call is invalid after it. With load false the library nodes stay empty until LoadAll.
void TGridLibraryDi::BuildTree(bool load)
{
    ClearPreview();
    QStringList names = m_host.Libraries();
    names.sort(Qt::CaseInsensitive);
    TManagerWait wait;
    m_building = true;
    TreeView->setUpdatesEnabled(false);
    // The item is about to be destroyed, so the pointer has to go first; the nodes are also the
    // keys of m_libs, which is emptied along with the tree.
    LastSelected = nullptr;
    TreeView->clear();
    m_libs.clear();
    // m_building is a plain flag and not a counter, and AddLibraryNode switches it on and off
    // itself, so it is dropped before the loop.
    m_building = false;
    for (const QString& n : names)
        AddLibraryNode(n, load);
    TreeView->setUpdatesEnabled(true);
}

QTreeWidgetItem* TGridLibraryDi::AddLibraryNode(const QString& name, bool load)
{
    m_building = true;
    auto* node = new QTreeWidgetItem(TreeView, {name});
    // The name has to be stored before IsProtected is asked, as that reads it from this role.
    node->setData(0, kNameRole, name);
    if (!IsProtected(node))
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    // The entry has to be in the map before LoadNode runs, since LoadNode finds the library
    // through the node.
    m_libs[node] = std::make_unique<TGridLibrary>(m_host.LibraryFile(name));
    m_building = false;
    if (load && !LoadNode(node)) {
        // A library that cannot be read stays out of the tree.
        m_libs.erase(node);
        m_building = true;
        delete node;
        m_building = false;
        return nullptr;
    }
    return node;
}

// Reads the library's file and hangs its sizes and patterns below the node, which must have no
// children yet. Returns false, with no children added, if the node has no library or the file
// can't be read.
bool TGridLibraryDi::LoadNode(QTreeWidgetItem* node)
{
    TGridLibrary* lib = LibraryOf(node);
    if (!lib)
        return false;
    try {
        lib->LoadFromFile();
    } catch (const std::exception&) {
        return false;
    }
    m_building = true;
    // Patterns 0 and 2 of 15 by 15 and pattern 1 of 13 by 13 give "13x13 - 1" with index 1, then
    // "15x15 - 2" with indexes 0 and 2. Within a size the patterns keep the library's order.
    std::map<QString, std::vector<int>> bySize; // size text in order
    for (int i = 0; i < lib->Patterns.Count(); ++i) {
        const TGridPattern* p = lib->GetPat(i);
        bySize[SizeText(p->W, p->H)].push_back(i);
    }
    for (const auto& [text, indexes] : bySize) {
        const TGridPattern* first = lib->GetPat(indexes.front());
        auto* size = new QTreeWidgetItem(node, {text + QStringLiteral(" - ") + QString::number(indexes.size())});
        size->setData(0, kIndexRole, int(first->W) | (int(first->H) << 16));
        for (const int i : indexes) {
            auto* pat = new QTreeWidgetItem(size, {lib->Patterns.Name(i)});
            // This index is the only link from the node to its pattern. Whatever adds, removes or
            // reorders patterns has to renumber the nodes or reload the library.
            pat->setData(0, kIndexRole, i);
            pat->setData(0, kNameRole, lib->Patterns.Name(i));
            pat->setFlags(pat->flags() | Qt::ItemIsEditable);
        }
    }
    m_building = false;
    return true;
}

// Fills the nodes that BuildTree left empty and removes those whose file can't be read.
void TGridLibraryDi::LoadAll()
{
    TManagerWait wait;
    TreeView->setUpdatesEnabled(false);
    // Goes backwards, because deleting a node moves the later ones up. A node that already has
    // children has been read and is skipped.
    for (int i = TreeView->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* node = TreeView->topLevelItem(i);
        if (node->childCount() == 0 && !LoadNode(node)) {
            m_libs.erase(node);
            m_building = true;
            delete node;
            m_building = false;
        }
    }
    TreeView->setUpdatesEnabled(true);
    // Forgetting the last selection makes UpdateSelection treat the current item as new, even if
    // it is the same node as before.
    LastSelected = nullptr;
    UpdateSelection();
}

void TGridLibraryDi::ShowError(const QString& text)
{
    MsgBoxWnd(this, text, kManagerLibCaption, MB_OK | MB_ICONERROR);
    // The window system gives the focus back to whichever window it likes
    // once the box is gone: the manager takes it, so that the next keys are
    // the manager's and not the puzzle's.
    if (isVisible()) {
        raise();
        activateWindow();
        TreeView->setFocus();
    }
}

// Reads one library again and puts the selection back. selectPattern is the index of the pattern
// to select; if it is negative or not found, the old selection is looked up by its texts, and a
// selection in another library is left alone.
void TGridLibraryDi::ReloadLibrary(QTreeWidgetItem* node, int selectPattern)
{
    // The selected path (library, size, pattern) as texts.
    QStringList path;
    // Has to be taken before the children are deleted. For a pattern it holds three texts, such as
    // the library name, "15x15" and the pattern name; for a selected library, just the first.
    for (const QTreeWidgetItem* it = TreeView->currentItem(); it; it = it->parent())
        path.prepend(ManagerLevel(it) == 1 ? SizeKey(it->text(0)) : it->text(0));
    const bool inside = TreeView->currentItem() && LibraryNode(TreeView->currentItem()) == node;
    const bool none = !TreeView->currentItem();
    m_building = true;
    LastSelected = nullptr;
    qDeleteAll(node->takeChildren());
    m_building = false;
    ClearPreview();
    // If the file can't be read, the library stays in the tree without children and the preview
    // stays empty.
    if (!LoadNode(node))
        return;
    // Looked up by index because names may repeat within a library, so a name alone could lead to
    // the wrong pattern.
    QTreeWidgetItem* pattern = nullptr;
    for (int sz = 0; sz < node->childCount() && selectPattern >= 0 && !pattern; ++sz)
        for (int c = 0; c < node->child(sz)->childCount() && !pattern; ++c)
            if (node->child(sz)->child(c)->data(0, kIndexRole).toInt() == selectPattern)
                pattern = node->child(sz)->child(c);
    if (pattern) {
        node->setExpanded(true);
        pattern->parent()->setExpanded(true);
        TreeView->setCurrentItem(pattern);
    } else if (none) {
        TreeView->setCurrentItem(node);
        node->setExpanded(true);
    } else if (inside) {
        node->setExpanded(true);
        QTreeWidgetItem* at = node;
        // Goes down as far as the old path still matches: if the pattern is gone its size is
        // selected, and if the size is gone too, the library.
        for (int level = 1; level < path.size(); ++level) {
            QTreeWidgetItem* next = nullptr;
            for (int c = 0; c < at->childCount() && !next; ++c) {
                QTreeWidgetItem* child = at->child(c);
                const QString text = level == 1 ? SizeKey(child->text(0)) : child->text(0);
                if (text == path.at(level))
                    next = child;
            }
            if (!next)
                break;
            at = next;
        }
        TreeView->setCurrentItem(at);
    }
    // Where setCurrentItem moved the selection, its signal has done this already and the call
    // returns at once. It is needed when the library node was current all along, as no signal
    // comes then.
    UpdateSelection();
}

// Brings the tree in line with the disk: libraries whose file is gone are removed, those with
// another file date are read again, and new ones are added at the end.
void TGridLibraryDi::CheckUpdates()
{
    QStringList names = m_host.Libraries();
    TreeView->setUpdatesEnabled(false);
    // Backwards again, since nodes are deleted on the way.
    for (int i = TreeView->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* node = TreeView->topLevelItem(i);
        TGridLibrary* lib = LibraryOf(node);
        const QFileInfo fi(lib->F);
        if (!fi.exists()) {
            if (LastSelected && LibraryNode(LastSelected) == node)
                ClearPreview();
            m_building = true;
            if (LastSelected && LibraryNode(LastSelected) == node)
                LastSelected = nullptr;
            m_libs.erase(node);
            delete node;
            m_building = false;
            continue;
        }
        // Any difference counts, so a file replaced by an older copy is read again too.
        if (fi.lastModified() != lib->FileDate)
            ReloadLibrary(node);
        // Strikes out the names that already have a node, so that only new libraries are left for
        // the loop below. Files are compared, not names, so a different spelling of the same file
        // doesn't add it twice.
        for (int k = int(names.size()) - 1; k >= 0; --k)
            if (QFileInfo(m_host.LibraryFile(names.at(k))) == fi)
                names.removeAt(k);
    }
    for (const QString& n : names)
        AddLibraryNode(n, true);
    TreeView->setUpdatesEnabled(true);
    // If the selected library was removed, Qt chose another current item while m_building held the
    // signal back, so it is taken up here.
    if (TreeView->currentItem() != LastSelected)
        UpdateSelection();
}

// Ignores upper and lower case. Making the node current also expands it, through the selection
// signal and UpdateSelection.
bool TGridLibraryDi::SelectLibrary(const QString& name)
{
    for (int i = 0; i < TreeView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TreeView->topLevelItem(i);
        if (node->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            TreeView->setCurrentItem(node);
            return true;
        }
    }
    return false;
}

// Also disables the open and delete buttons, which UpdateSelection enables again only once a
// pattern has been drawn. Sizes and libraries are deleted from the menu or with the Delete key.
void TGridLibraryDi::ClearPreview()
{
    Preview->clear();
    InfoTop->clear();
    InfoBottom->clear();
    OpenBut->setEnabled(false);
    DelBut->setEnabled(false);
}

// Shows what belongs to the current item: picture and word lengths for a pattern, an empty preview
// for a library or size, which is expanded instead. It may be called twice for the same item, as
// the second call does nothing.
void TGridLibraryDi::UpdateSelection()
{
    QTreeWidgetItem* sel = TreeView->currentItem();
    if (sel == LastSelected && sel)
        return;
    // Noted before the drawing, so that a pattern that fails to draw reports its error once and
    // not at every later call.
    LastSelected = sel;
    if (!sel) {
        ClearPreview();
        return;
    }
    if (ManagerLevel(sel) != 2) {
        ClearPreview();
        if (!sel->isExpanded() && !Collapsing)
            sel->setExpanded(true);
        return;
    }
    TGridLibrary* lib = LibraryOf(sel);
    const int ix = sel->data(0, kIndexRole).toInt();
    if (!lib || ix < 0 || ix >= lib->Patterns.Count())
        return;
    const TGridPattern pat = *lib->GetPat(ix);
    // Picture and texts are gathered first and shown only when all of them are there, so an
    // exception never leaves one pattern's picture beside another's texts.
    QImage image;
    QString top, bottom;
    try {
        m_host.WithPatternGrid(lib->LibraryName(), QPoint(pat.W, pat.H), [&](TGrid& g) {
            // Needs its name: as an unnamed temporary it would end on this line, before the
            // pattern is put into the grid.
            const THistOff off(*g.HistList());
            g.UseGridPattern(pat);
            image = g.GetPreviewBitmap(Preview->height());
            bottom = g.WordLengthsStr(0);
            top = g.GridPatternStringFromFormat(QStringLiteral("%W palabras, %B bloques"), 1);
        });
    } catch (const std::exception& e) {
        ClearPreview();
        ShowError(ExceptionText(e));
        return;
    }
    Preview->setPixmap(QPixmap::fromImage(image));
    InfoTop->setText(top);
    InfoBottom->setText(bottom);
    OpenBut->setEnabled(true);
    DelBut->setEnabled(true);
}

void TGridLibraryDi::OpenButClick()
{
    QTreeWidgetItem* sel = TreeView->currentItem();
    TGridLibrary* lib = LibraryOf(sel);
    if (!lib || ManagerLevel(sel) != 2)
        return;
    const int ix = sel->data(0, kIndexRole).toInt();
    if (ix < 0 || ix >= lib->Patterns.Count())
        return;
    try {
        m_host.OpenPattern(lib->LibraryName(), *lib->GetPat(ix));
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
}

// Reports a failure to the user itself and returns false. The library in memory then still holds
// the change that the file lacks, so the caller should reload it.
bool TGridLibraryDi::SaveLibrary(TGridLibrary& lib)
{
    try {
        lib.SaveToFile();
        return true;
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return false;
    }
}

void TGridLibraryDi::DeleteSelected()
{
    QTreeWidgetItem* sel = TreeView->currentItem();
    // Needed because ManagerLevel gives 0 for null too, which would lead to the library branch.
    if (!sel)
        return;
    switch (ManagerLevel(sel)) {
    case 2: DeletePattern(sel); break;
    case 1: DeleteSize(sel); break;
    default: DeleteLibrary(sel); break;
    }
}

// Deletes one pattern without asking, then patches the tree in place instead of reloading, so that
// the neighbouring pattern can be selected.
void TGridLibraryDi::DeletePattern(QTreeWidgetItem* item)
{
    QTreeWidgetItem* libNode = LibraryNode(item);
    TGridLibrary* lib = LibraryOf(item);
    const int ix = item->data(0, kIndexRole).toInt();
    if (!lib || ix < 0 || ix >= lib->Patterns.Count())
        return;
    lib->Patterns.Delete(ix);
    // The pattern is already gone from memory; reading the file again brings it back to both the
    // library and the tree.
    if (!SaveLibrary(*lib)) {
        ReloadLibrary(libNode);
        return;
    }
    // Parent and position have to be taken before the item is deleted.
    QTreeWidgetItem* size = item->parent();
    const int pos = size->indexOfChild(item);
    m_building = true;
    LastSelected = nullptr;
    delete item;
    // Later patterns moved one place up the library.
    for (int s = 0; s < libNode->childCount(); ++s)
        for (int c = 0; c < libNode->child(s)->childCount(); ++c) {
            QTreeWidgetItem* p = libNode->child(s)->child(c);
            // After pattern 3 is deleted, indexes 4 and 5 become 3 and 4, while 0 to 2 stay. All
            // sizes are walked, as the index runs through the whole library.
            const int k = p->data(0, kIndexRole).toInt();
            if (k > ix)
                p->setData(0, kIndexRole, k - 1);
        }
    m_building = false;
    if (size->childCount() > 0) {
        m_building = true;
        size->setText(0, SizeKey(size->text(0)) + QStringLiteral(" - ") + QString::number(size->childCount()));
        m_building = false;
        // Selects the pattern that moved into the gap, or the last one: deleting at position 2 of
        // three leaves two, and min(2, 1) selects position 1.
        TreeView->setCurrentItem(size->child(std::min(pos, size->childCount() - 1)));
    } else {
        m_building = true;
        delete size;
        m_building = false;
        TreeView->setCurrentItem(libNode);
    }
    // Qt may have made this very item current during the deletion, when signals were ignored;
    // setCurrentItem then sends none and the preview would stay old.
    UpdateSelection();
}

void TGridLibraryDi::DeleteSize(QTreeWidgetItem* item)
{
    QTreeWidgetItem* libNode = LibraryNode(item);
    TGridLibrary* lib = LibraryOf(item);
    if (!lib)
        return;
    std::vector<int> gone;
    for (int c = 0; c < item->childCount(); ++c)
        gone.push_back(item->child(c)->data(0, kIndexRole).toInt());
    // Highest index first, so that the remaining ones stay right: 7, 5, 2. Deleting 2 first would
    // move pattern 5 to 4 and the wrong one would go next.
    std::sort(gone.rbegin(), gone.rend());
    for (const int ix : gone)
        if (ix >= 0 && ix < lib->Patterns.Count())
            lib->Patterns.Delete(ix);
    // The result isn't needed: the library is reloaded either way, and after a failed save that
    // brings the patterns back.
    SaveLibrary(*lib);
    ClearPreview();
    m_building = true;
    LastSelected = nullptr;
    // With the library node selected, ReloadLibrary ends there instead of looking for the size
    // that is gone. The flag holds the preview back until then.
    TreeView->setCurrentItem(libNode);
    m_building = false;
    ReloadLibrary(libNode);
}

void TGridLibraryDi::DeleteLibrary(QTreeWidgetItem* item)
{
    // The menu entry is disabled for protected libraries, but the Delete key gets here without the
    // menu.
    if (IsProtected(item))
        return;
    TGridLibrary* lib = LibraryOf(item);
    if (!lib)
        return;
    // Only a whole library is asked about; DeletePattern and DeleteSize act at once.
    if (MsgBoxWnd(this, QStringLiteral("¿Estás seguro de que quieres eliminar %1").arg(item->text(0)),
                  kManagerLibCaption, MB_OKCANCEL | MB_ICONQUESTION)
        != IDOK)
        return;
    if (!DeleteToRecycleBin(this, lib->F, true)) {
        const QString folder = QFileInfo(lib->F).absolutePath();
        ShowError(
            QStringLiteral("No se pudo eliminar la biblioteca «%1»: %2")
                .arg(item->text(0),
                     !QFileInfo(folder).isWritable()
                         ? QStringLiteral("la carpeta %1 es de solo lectura.").arg(QDir::toNativeSeparators(folder))
                         : QStringLiteral("no se pudo mover a la papelera.")));
        return;
    }
    m_building = true;
    LastSelected = nullptr;
    // The node is the key of the map, so the entry is removed while the node still exists.
    m_libs.erase(item);
    delete item;
    m_building = false;
    ClearPreview();
    UpdateSelection();
}

// Takes over a label the user has edited, for a library or a pattern. The label already shows the
// new text, while kNameRole still holds the old one for going back.
void TGridLibraryDi::ItemEdited(QTreeWidgetItem* item)
{
    if (ManagerLevel(item) == 1)
        return; // sizes are not edited
    const QString old = item->data(0, kNameRole).toString();
    const QString typed = item->text(0).trimmed();
    // Setting the text sends itemChanged again; the flag stops that from coming back here as
    // another edit.
    const auto revert = [&] {
        m_building = true;
        item->setText(0, old);
        m_building = false;
    };
    if (typed == old)
        return;
    if (typed.isEmpty()) {
        revert();
        return;
    }
    TGridLibrary* lib = LibraryOf(item);
    if (!lib)
        return;
    if (ManagerLevel(item) == 0) {
        QStringList others = m_host.Libraries();
        // The library's own name must not count as taken by another library.
        others.removeAll(old);
        try {
            const QString name = CheckNewLibraryName(typed, others, ProtectedLibraryNames());
            if (!RenameLibraryFile(*lib, m_host.LibraryFile(name)))
                throw SimpleMessageException(
                    QStringLiteral("No se pudo cambiar el nombre de la biblioteca «%1» a «%2».").arg(old, name));
            m_building = true;
            // The label gets the name that CheckNewLibraryName returned, which need not be what
            // was typed, and the stored name follows for the next edit.
            item->setText(0, name);
            item->setData(0, kNameRole, name);
            m_building = false;
        } catch (const Exception& e) {
            revert();
            ShowError(e.Message());
        }
        return;
    }
    if (ManagerLevel(item) != 2) {
        revert();
        return;
    }
    const int ix = item->data(0, kIndexRole).toInt();
    if (ix < 0 || ix >= lib->Patterns.Count())
        return;
    // A copy, because renaming may move the pattern in the list; its content serves to find it
    // again below.
    const TGridPattern renamed = *lib->GetPat(ix);
    try {
        lib->Rename(old, typed, renamed);
    } catch (const Exception& e) {
        revert();
        ShowError(e.Message());
        return;
    }
    SaveLibrary(*lib);
    m_building = true;
    item->setData(0, kNameRole, typed);
    m_building = false;
    // Where the renamed pattern is now: another of the same name may stand
    // before it, and the selection must not move to that one.
    int at = -1;
    for (int i = 0; i < lib->Patterns.Count() && at < 0; ++i)
        if (lib->Patterns.Name(i) == typed && lib->Patterns.Pat(i) && lib->Patterns.Pat(i)->Equals(renamed))
            at = i;
    // The list is in name order again: the tree follows it.
    QTimer::singleShot(0, this, [this, node = LibraryNode(item), at] {
        // Runs after itemChanged is over, because the reload deletes the very item that sent the
        // signal. The library may be gone by then, so its node is looked for among the present
        // ones and not used unchecked.
        for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
            if (TreeView->topLevelItem(i) == node)
                ReloadLibrary(node, at);
    });
}

// Entries that work without a selection are left alone. Protection covers only the library node
// itself, so a size or pattern inside a protected library can still be deleted.
void TGridLibraryDi::UpdateMenu()
{
    QTreeWidgetItem* sel = TreeView->currentItem();
    const bool any = sel != nullptr;
    for (const char* n : {"RenamePatsMen", "CopyLibMen"})
        if (QAction* a = ActionMenu->findChild<QAction*>(QString::fromLatin1(n)))
            a->setEnabled(any);
    if (QAction* a = ActionMenu->findChild<QAction*>(QStringLiteral("DelSelMen")))
        a->setEnabled(any && !(ManagerLevel(sel) == 0 && IsProtected(sel)));
}

void TGridLibraryDi::RenamePatternsClick()
{
    QTreeWidgetItem* node = LibraryNode(TreeView->currentItem());
    TGridLibrary* lib = LibraryOf(node);
    if (!lib)
        return;
    QStringList templates;
    // Offers the templates of all the libraries, without empty ones or repeats, so that one
    // library's naming can be reused for another.
    for (const auto& [n, l] : m_libs) {
        const QString t = l->CustomPatternRead();
        if (!t.isEmpty() && !templates.contains(t))
            templates << t;
    }
    TPatternRenameDi d(this, lib->LibraryName(), templates, lib->DefaultPattern());
    if (ExecModal(d) != QDialog::Accepted || !d.Text().contains(u'%'))
        return;
    try {
        // The cursor object ends with the try block, so an error box opens with the normal cursor.
        TManagerWait wait;
        RenamePatternsByTemplate(*lib, d.Text(), MakePlainGrid);
        lib->SaveToFile();
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
    }
    // Done after a failure as well: reading the file again discards names that were changed only
    // in memory.
    ReloadLibrary(node);
}

void TGridLibraryDi::AddPatternsClick(bool fromFolder)
{
    const TGridLibrary* lib = LibraryOf(TreeView->currentItem());
    // The host does the adding and returns the name of the library to select. An empty name means
    // there is nothing to show and the tree stays as it is.
    const QString got = m_host.AddPatterns(lib ? lib->LibraryName() : QString(), fromFolder);
    if (got.isEmpty())
        return;
    BuildTree(true);
    SelectLibrary(got);
}

// Serves both merging and subtracting. It works on library objects read afresh from the files, not
// on those of the tree, so a failure halfway leaves the tree's libraries untouched.
void TGridLibraryDi::MergeClick(bool subtract)
{
    QStringList names = m_host.Libraries();
    names.sort(Qt::CaseInsensitive);
    TMergelibDi d(this, names, subtract);
    if (const TGridLibrary* sel = LibraryOf(TreeView->currentItem())) {
        d.SetTarget(sel->LibraryName());
        d.RenameEdit->setText(const_cast<TGridLibrary*>(sel)->CustomPatternRead());
    }
    if (ExecModal(d) != QDialog::Accepted || d.Target->currentIndex() < 0 || d.Chosen().isEmpty())
        return;
    const QString targetName = d.Target->currentText();
    try {
        TManagerWait wait;
        TGridLibrary target(m_host.LibraryFile(targetName));
        target.LoadFromFile();
        // Every library is read before the target changes: one that cannot
        // be read leaves all files as they were.
        std::vector<std::unique_ptr<TGridLibrary>> sources;
        for (const QString& n : d.Chosen()) {
            sources.push_back(std::make_unique<TGridLibrary>(m_host.LibraryFile(n)));
            sources.back()->LoadFromFile();
        }
        if (subtract) {
            std::vector<const TGridLibrary*> from;
            for (const auto& s : sources)
                from.push_back(s.get());
            SubtractLibraries(target, from);
        } else {
            std::vector<TGridLibrary*> from;
            for (const auto& s : sources)
                from.push_back(s.get());
            MergeLibraries(target, from, d.Dups->isChecked(), d.RenameEdit->text(), MakePlainGrid);
        }
        // The target is written only after the whole merge or subtraction has succeeded; an
        // exception before this leaves its file unchanged.
        target.SaveToFile();
    } catch (const std::exception& e) {
        ShowError(ExceptionText(e));
        return;
    }
    BuildTree(true);
    SelectLibrary(targetName);
}

void TGridLibraryDi::NewClick()
{
    const TGridLibraryPlaces places{[this](const QString& n) { return m_host.LibraryFile(n); },
                                    [this] {
                                        return m_host.Libraries();
                                    }};
    std::unique_ptr<TGridLibrary> lib = NewLibraryPrompt(this, places);
    // The file has to exist before the tree is rebuilt, as BuildTree goes by the host's list and
    // drops libraries it can't read. The prompt's object is not in m_libs, so it can still give
    // its name afterwards.
    if (!lib || !SaveLibrary(*lib))
        return;
    BuildTree(true);
    SelectLibrary(lib->LibraryName());
}

// Copies the file of the selected library, not the patterns in memory. The object from the prompt
// supplies only the new path and name and is never saved itself.
void TGridLibraryDi::CopyClick()
{
    const TGridLibrary* from = LibraryOf(TreeView->currentItem());
    if (!from)
        return;
    const TGridLibraryPlaces places{[this](const QString& n) { return m_host.LibraryFile(n); },
                                    [this] {
                                        return m_host.Libraries();
                                    }};
    std::unique_ptr<TGridLibrary> lib = NewLibraryPrompt(this, places);
    if (!lib)
        return;
    QString why;
    // The source library belongs to m_libs, so it is used here, before BuildTree destroys it.
    if (!CopyFileChecked(from->F, lib->F, &why)) {
        ShowError(QStringLiteral("No se pudo copiar la biblioteca: ") + why);
        return;
    }
    BuildTree(true);
    SelectLibrary(lib->LibraryName());
}

// Leaves the folder to the desktop's own file manager; fromLocalFile takes care of characters that
// need escaping in a URL.
void TGridLibraryDi::OpenFolderClick()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_host.LibraryFolder()));
}

} // namespace qlx
