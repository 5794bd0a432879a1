/*
 * Runs the modeless window in which clue databases are browsed, filtered, edited, imported,
 * exported, merged and deleted. Choosing a name borrows the database from the host's pool and
 * hands it to the table model behind the grid. The word box, filter controls and column headers
 * lead to DoUpdateFilter, which counts the matches on a worker thread, runs the view's query and
 * leaves the label to UpdateCount. Commands that rewrite the table first close the view's
 * statement and run the view again afterwards. CloseDatabase must detach the model before the pool
 * gets the database back.
 */
#include "clues/ui/ClueDatabaseManager.h"
#include "base/CheckedFile.h"

#include "base/ui/WindowProcs.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "base/ui/Dialogs.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueDatabasePool.h"
#include "clues/ClueFieldNames.h"
#include "clues/ClueMaintenance.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/ClueDateDelegate.h"
#include "clues/ui/ClueDbDialogs.h"
#include "clues/ui/ClueDbHost.h"
#include "clues/ui/ClueFileDialogs.h"
#include "clues/ClueTextFiles.h"
#include "base/ui/FileDialogs.h"
#include "base/CodePages.h"
#include "platform/Locale.h"
#include "clues/ui/EditDataClue.h"
#include "clues/ui/MergeDialogs.h"
#include "platform/MsgBox.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>
#include <mutex>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace qlx {

namespace {

// The one open window. It deletes itself on closing and the QPointer then turns null, so the next
// Show builds a new window instead of using a dangling pointer.
QPointer<TClueDatabaseManager> g_manager;

const QString kManagerCaption = QStringLiteral("Adm. base de datos de pista");
// Added to the names in the combo box, which are shown without it; code that looks a name up in
// the list must therefore use the bare name.
const QString kExtension = QStringLiteral(".cluedatabase");

// A combo box that refills its list before it drops down.
class TDropDownCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs at the start of showPopup; when it is empty the combo box behaves like a plain one.
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        // The refill has to come before the base call, because the popup is laid out from the
        // items present at that moment.
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// Position i is cast to TDataFilterType when the menu is built, and SetFilterType uses the type as
// an index into the actions, so the order here must follow that enumeration. The texts hold
// accented letters and are read as UTF-8.
const char* const kFilterTexts[10]
    = {"Coincidencia exacta", "Contiene",      "Contiene palabra", "Empieza con",       "No establecido",
       "No es igual",         "Menor o igual", "Mayor o igual",    "Expresión Regular", "Entradas múltiples"};

// Restores the cursor on every way out of a scope, exceptions included. Qt keeps override cursors
// on a stack, so one may be nested in another, as when opening a database goes on to count its
// rows.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Null while the window is not open.
TClueDatabaseManager* TClueDatabaseManager::Instance()
{
    return g_manager.data();
}

// Opens the window or brings the open one forward. The list is filled before the grid's database
// is set, so that its name can be found there. SetGridDatabase also runs for a window already
// open, which switches it to the given database; an empty name leaves it as it was.
TClueDatabaseManager* TClueDatabaseManager::Show(QWidget* owner, const QString& gridDatabase)
{
    const bool opening = !g_manager;
    if (opening) {
        g_manager = new TClueDatabaseManager(owner);
        g_manager->FillDatabaseCombo();
        if (IClueDbHost* host = ClueDbHost())
            g_manager->SetDatabaseFont(host->DatabaseFont());
    }
    g_manager->SetGridDatabase(gridDatabase);
    // A user comes to look up an answer: the window opens on its box (a
    // window brought forward keeps its focus).
    if (opening && g_manager->WordEdit->isVisibleTo(g_manager) && g_manager->WordEdit->isEnabled())
        g_manager->WordEdit->setFocus(Qt::OtherFocusReason);
    g_manager->show();
    g_manager->raise();
    g_manager->activateWindow();
    return g_manager.data();
}

// Builds the controls, connects them and ends in SetNoDatabase, so the window starts with its grid
// and filter panel hidden until a database is chosen. The settings are read here and written back
// in the destructor.
TClueDatabaseManager::TClueDatabaseManager(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ClueDatabaseManager"));
    setWindowTitle(kManagerCaption);
    // Closing destroys the window, which is what saves its size and column widths and returns the
    // database to the pool.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    resize(760, 520);
    auto* l = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* combo = new TDropDownCombo(this);
    // The list is read again at each drop-down, so databases added to or removed from the folder
    // since the last one are taken into account.
    combo->OnDropDown = [this] {
        FillDatabaseCombo();
    };
    cbbSelectDB = combo;
    cbbSelectDB->setObjectName(QStringLiteral("cbbSelectDB"));
    cbbSelectDB->setMinimumWidth(220);
    auto* dbLabel = new QLabel(QStringLiteral("&Base de datos:"), this);
    dbLabel->setBuddy(cbbSelectDB);
    btnNew = new QPushButton(QStringLiteral("&Nuevo DB"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    MenuBut = new QToolButton(this);
    MenuBut->setObjectName(QStringLiteral("MenuBut"));
    MenuBut->setText(QStringLiteral("&Menú"));
    MenuBut->setPopupMode(QToolButton::InstantPopup);
    top->addWidget(dbLabel);
    top->addWidget(cbbSelectDB, 1);
    top->addWidget(btnNew);
    top->addWidget(MenuBut);
    l->addLayout(top);

    FilterPanel = new QWidget(this);
    FilterPanel->setObjectName(QStringLiteral("FilterPanel"));
    auto* fl = new QHBoxLayout(FilterPanel);
    fl->setContentsMargins(0, 0, 0, 0);
    WordEdit = new QLineEdit(FilterPanel);
    WordEdit->setObjectName(QStringLiteral("WordEdit"));
    WordEdit->setMaxLength(60);
    auto* wordLabel = new QLabel(QStringLiteral("&Palabra:"), FilterPanel);
    wordLabel->setBuddy(WordEdit);
    FilterField = new QComboBox(FilterPanel);
    FilterField->setObjectName(QStringLiteral("FilterField"));
    FilterEdit = new QLineEdit(FilterPanel);
    FilterEdit->setObjectName(QStringLiteral("FilterEdit"));
    FilterBut = new QToolButton(FilterPanel);
    FilterBut->setObjectName(QStringLiteral("FilterBut"));
    FilterBut->setText(QStringLiteral("Filtro"));
    // Splits the button in two: its face emits clicked and applies the filter, while its arrow
    // opens the menu of comparison types.
    FilterBut->setPopupMode(QToolButton::MenuButtonPopup);
    FilterMenu = new QMenu(FilterBut);
    FilterMenu->setObjectName(QStringLiteral("FilterMenu"));
    auto* group = new QActionGroup(FilterMenu);
    for (int i = 0; i < 10; ++i) {
        FilterActions[i] = FilterMenu->addAction(QString::fromUtf8(kFilterTexts[i]));
        FilterActions[i]->setCheckable(true);
        // An action group is exclusive by default, so checking one type unchecks the one before
        // it.
        FilterActions[i]->setActionGroup(group);
        // Choosing a type from the menu applies the filter at once, without a press of the button.
        connect(FilterActions[i], &QAction::triggered, this, [this, i] {
            SetFilterType(TDataFilterType(i));
            DoUpdateFilter();
        });
    }
    FilterActions[0]->setChecked(true);
    // The order comparisons are offered for dates only.
    FilterActions[dfLessThan]->setVisible(false);
    FilterActions[dfGreaterThan]->setVisible(false);
    FilterBut->setMenu(FilterMenu);
    CountLabel = new QLabel(FilterPanel);
    CountLabel->setObjectName(QStringLiteral("CountLabel"));
    CountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fl->addWidget(wordLabel);
    fl->addWidget(WordEdit, 1);
    fl->addWidget(FilterField);
    fl->addWidget(FilterEdit, 1);
    fl->addWidget(FilterBut);
    fl->addWidget(CountLabel, 1);
    l->addWidget(FilterPanel);

    m_model = new TClueTableModel(this);
    DBGrid = new QTableView(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_model);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click is left out of the triggers because it opens the edit dialog instead; the
    // connection is made further down.
    DBGrid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    // The delegate is bound to a position and not to a field name, so it relies on the date
    // staying at column 4 of the query's result.
    DBGrid->setItemDelegateForColumn(4, new TClueDateDelegate(DBGrid));
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid->horizontalHeader()->setSectionsClickable(true);
    l->addWidget(DBGrid, 1);

    auto* bottom = new QHBoxLayout;
    AddBut = new QPushButton(QStringLiteral("&Agregar pistas..."), this);
    AddBut->setObjectName(QStringLiteral("AddBut"));
    EditBut = new QPushButton(QStringLiteral("&Editar pista..."), this);
    EditBut->setObjectName(QStringLiteral("EditBut"));
    DelBut = new QPushButton(QStringLiteral("E&liminar pista"), this);
    DelBut->setObjectName(QStringLiteral("DelBut"));
    CloseBut = new QPushButton(QStringLiteral("Cerrar"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    bottom->addWidget(AddBut);
    bottom->addWidget(EditBut);
    bottom->addWidget(DelBut);
    bottom->addStretch();
    bottom->addWidget(CloseBut);
    l->addLayout(bottom);

    PopMenu = new QMenu(this);
    PopMenu->setObjectName(QStringLiteral("PopMenu"));
    PopDelete = PopMenu->addAction(QStringLiteral("Eliminar pista"), this, &TClueDatabaseManager::DeleteClueClick);
    PopItalic = PopMenu->addAction(QStringLiteral("Convertir comillas a cursiva"), this,
                                   &TClueDatabaseManager::ItaliciseClick);

    pmMenu = new QMenu(this);
    pmMenu->setObjectName(QStringLiteral("pmMenu"));
    // The tag decides what pmMenuPopup does with the item when no database is open: 1 keeps it
    // enabled, 0 disables it.
    auto item = [this](const QString& text, const char* name, void (TClueDatabaseManager::*slot)(), int tag = 0) {
        QAction* a = pmMenu->addAction(text, this, slot);
        a->setObjectName(QString::fromLatin1(name));
        a->setData(tag);
        return a;
    };
    AddColMen
        = item(QStringLiteral("Agregar columna personalizada..."), "AddColMen", &TClueDatabaseManager::AddColMenClick);
    DelColMen = item(QStringLiteral("Eliminar columna..."), "DelColMen", &TClueDatabaseManager::DelColMenClick);
    DeleteMatchingMen = item(QStringLiteral("Eliminar pistas coincidentes..."), "DeleteMatchingMen",
                             &TClueDatabaseManager::DeleteMatchingCluesMenClick);
    pmMenu->addSeparator();
    OpenConvertMen
        = item(QStringLiteral("Abrir/convertir..."), "OpenConvertMen", &TClueDatabaseManager::OpenConvertClick, 1);
    ExportMen = item(QStringLiteral("Exportar..."), "ExportMen", &TClueDatabaseManager::ExportMenClick);
    MergeMen = item(QStringLiteral("Fusionar..."), "MergeMen", &TClueDatabaseManager::MergeMenClick);
    AddFromFilesMen = item(QStringLiteral("Agregar pistas desde archivo..."), "AddFromFilesMen",
                           &TClueDatabaseManager::AddFromFilesMenClick);
    pmMenu->addSeparator();
    IndexingMen
        = item(QStringLiteral("Configuración de índice..."), "IndexingMen", &TClueDatabaseManager::IndexingMenClick);
    CleanupMen
        = item(QStringLiteral("Limpiar base de datos..."), "CleanupMen", &TClueDatabaseManager::OptimizeMenClick);
    DelDataMen = item(QStringLiteral("Eliminar Base De Datos"), "DelDataMen", &TClueDatabaseManager::DelDataMenClick);
    pmMenu->addSeparator();
    BrowseMen = item(QStringLiteral("Buscar carpeta..."), "BrowseMen", &TClueDatabaseManager::BrowseMenClick, 1);
    ChangeFolderMen = item(QStringLiteral("Cambiar carpeta de base de datos..."), "ChangeFolderMen",
                           &TClueDatabaseManager::ChangeFolderMenClick, 1);
    ResetFolderMen = item(QStringLiteral("Restablecer carpeta de base de datos a predeterminada"), "ResetFolderMen",
                          &TClueDatabaseManager::ResetFolderMenClick, 1);
    pmMenu->addSeparator();
    MaxLengthMen = item(QStringLiteral("Longitud máxima de la pista en el cuadro de pista..."), "MaxLengthMen",
                        &TClueDatabaseManager::Maximumcluesquarecluelength1Click, 1);
    MenuBut->setMenu(pmMenu);
    connect(pmMenu, &QMenu::aboutToShow, this, &TClueDatabaseManager::pmMenuPopup);

    FilterTimer = new QTimer(this);
    FilterTimer->setSingleShot(true);
    // Each change of the word box restarts this single-shot timer, so a burst of typing leads to
    // one query. Keys at 0, 100 and 250 ms run the filter once, at about 550 ms. Return runs it
    // directly, and DoUpdateFilter then stops the timer.
    FilterTimer->setInterval(300);
    connect(FilterTimer, &QTimer::timeout, this, &TClueDatabaseManager::DoUpdateFilter);
    connect(WordEdit, &QLineEdit::textChanged, FilterTimer, qOverload<>(&QTimer::start));
    connect(WordEdit, &QLineEdit::returnPressed, this, &TClueDatabaseManager::DoUpdateFilter);
    connect(FilterEdit, &QLineEdit::returnPressed, this, &TClueDatabaseManager::FilterButClick);
    connect(FilterBut, &QToolButton::clicked, this, &TClueDatabaseManager::FilterButClick);
    connect(FilterField, &QComboBox::activated, this, &TClueDatabaseManager::FilterFieldChanged);
    // The activated signal comes from the user's choice and not from setCurrentIndex. Code that
    // selects a database itself has to call cbbSelectDBSelect afterwards, as SetGridDatabase does.
    connect(cbbSelectDB, &QComboBox::activated, this, &TClueDatabaseManager::cbbSelectDBSelect);
    connect(btnNew, &QPushButton::clicked, this, &TClueDatabaseManager::btnNewClick);
    connect(AddBut, &QPushButton::clicked, this, &TClueDatabaseManager::AddClueClick);
    connect(EditBut, &QPushButton::clicked, this, &TClueDatabaseManager::EditClueClick);
    connect(DelBut, &QPushButton::clicked, this, &TClueDatabaseManager::DeleteClueClick);
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid, &QTableView::doubleClicked, this, &TClueDatabaseManager::EditClueClick);
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionClicked, this, &TClueDatabaseManager::HeaderClicked);
    connect(DBGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) {
        // The user sized a column (dragging it): every width is kept.
        if (!(QApplication::mouseButtons() & Qt::LeftButton))
            return;
        // Hidden columns are counted too, because ShowColumns uses the widths only if their number
        // equals the model's column count.
        auto* header = DBGrid->horizontalHeader();
        m_widths.clear();
        for (int c = 0; c < header->count(); ++c)
            m_widths << header->sectionSize(c);
    });
    ReadColumnWidths();
    DBGrid->installEventFilter(this);
    // The row under the pointer is selected first, since both menu commands work on the grid's
    // current row. A click below the last row opens no menu. The point arrives in the viewport's
    // coordinates, hence the mapping through the viewport.
    connect(DBGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = DBGrid->indexAt(p);
        if (!i.isValid())
            return;
        DBGrid->selectRow(i.row());
        PopDelete->setEnabled(m_model->rowCount() > 0);
        PopItalic->setEnabled(HasQuotedTitles(m_model->Value(i.row(), QStringLiteral("Clue")).toString()));
        PopMenu->popup(DBGrid->viewport()->mapToGlobal(p));
    });
    // The recount waits for the event loop, so it starts after the model has finished the edit it
    // is reporting and not in the middle of it.
    connect(m_model, &TClueTableModel::Edited, this,
            [this] { QTimer::singleShot(0, this, &TClueDatabaseManager::UpdateCount); });
    connect(m_model, &TClueTableModel::EditRefused, this, [this](const QString& m) {
        MsgBoxWnd(this, QStringLiteral("Editar Pista: ") + m, kManagerCaption, MB_OK | MB_ICONERROR);
        // A value the database could not take (another program holds it)
        // comes back into its cell, to be entered again.
        const TClueTableModel::TRefusedEdit refused = m_model->RefusedEdit();
        if (refused.id == 0 || !refused.value.isValid())
            return;
        // Deferred until the signal's handlers have returned. The row is looked up again by its
        // id, because its number may have changed by then, and nothing happens if the row is gone.
        // Opening the editor would show the stored value, so the refused text is put into the
        // visible line edit afterwards.
        QTimer::singleShot(0, this, [this, refused] {
            const int row = m_model->RowOfId(refused.id);
            if (row < 0)
                return;
            const QModelIndex at = m_model->index(row, refused.column);
            DBGrid->setCurrentIndex(at);
            DBGrid->edit(at);
            for (QLineEdit* e : DBGrid->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible())
                    e->setText(refused.value.toString());
        });
    });
    connect(qApp, &QApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (!FClueDatabase)
            return;
        const qint64 t = GetFileDate(FClueDatabase->FName()).toMSecsSinceEpoch();
        // The file's date is noted when the program loses the focus and compared when it gets it
        // back. Edits made here while the program is active fall before the note and cause no
        // reload; a date that changed in between means the file was written meanwhile, and the
        // view is read again.
        if (state != Qt::ApplicationActive) {
            m_lastChangeTime = t;
        } else if (t != m_lastChangeTime) {
            RefreshData();
        }
    });
    // The callback holds a pointer to this window, so the destructor has to clear it.
    SetClueManagerRefresh([this] { RefreshData(); });
    // Needs the widgets, the menu items and the model, all of which it touches, so it comes after
    // they are made.
    SetNoDatabase();
    // The key's spelling is the one SaveSize uses in the destructor. Changing it in one place only
    // would lose the saved size.
    GetSize(this, QStringLiteral("ClueDatabaseManger"));
}

// The child widgets and the model still exist here, as Qt deletes them in the base class's
// destructor, so widths and database can be dealt with safely in this body. A failure to save the
// size is swallowed, because an exception must not leave a destructor.
TClueDatabaseManager::~TClueDatabaseManager()
{
    try {
        SaveSize(this, QStringLiteral("ClueDatabaseManger"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
    SetClueManagerRefresh(nullptr);
    SaveColumnWidths();
    CloseDatabase();
}

void TClueDatabaseManager::closeEvent(QCloseEvent* event)
{
    // The window is deleted a little later, from the event loop. Without this, a filter still
    // pending from the last keystroke could run in between.
    FilterTimer->stop();
    QDialog::closeEvent(event);
}

// Watches the grid's key presses; whatever it does not handle goes on to the grid as usual.
bool TClueDatabaseManager::eventFilter(QObject* object, QEvent* event)
{
    // Down on the last row appends a new one, stored once its word is typed.
    if (object == DBGrid && event->type() == QEvent::KeyPress && FClueDatabase && m_model->IsActive()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex cur = DBGrid->currentIndex();
        // Three conditions must hold: the model has no more rows to fetch, so its last row is the
        // true last one; the cursor is on that row or nowhere; and the last row has an id other
        // than 0, which a row not yet stored lacks. With three stored rows and the cursor on row
        // 2, Down adds row 3; pressing it again adds no second blank row.
        if (key->key() == Qt::Key_Down && !m_model->canFetchMore(QModelIndex())
            && (!cur.isValid() || cur.row() == m_model->rowCount() - 1)
            && (m_model->rowCount() == 0 || m_model->RowId(m_model->rowCount() - 1) != 0)) {
            m_model->insertRows(m_model->rowCount(), 1);
            DBGrid->setCurrentIndex(m_model->index(m_model->rowCount() - 1, 2));
            // The key is used up here, otherwise the grid would act on it as well.
            return true;
        }
    }
    return QDialog::eventFilter(object, event);
}

// Shows an error in the window's message box, except for EAbort, which ends an operation silently.
void TClueDatabaseManager::ReportError(const std::exception& e, const QString& context)
{
    if (dynamic_cast<const EAbort*>(&e))
        return;
    // Our own messages name their matter; the others get the step's name.
    const QString text = ExceptionText(e);
    // With the context 'No se pudo eliminar la pista', a database error appears below that line,
    // while a SimpleMessageException appears with its own text alone.
    const bool plain = context.isEmpty() || dynamic_cast<const SimpleMessageException*>(&e);
    MsgBoxWnd(this, plain ? text : context + QStringLiteral(":\n\n") + text, kManagerCaption, MB_OK | MB_ICONERROR);
}

// Turns a name from the combo box into a file path. A plain name such as Temas is looked for in
// the database folder; one that contains a slash or backslash is taken as a path already and gets
// just the extension.
QString TClueDatabaseManager::DatabasePath(const QString& text) const
{
    if (text.contains(u'/') || text.contains(u'\\'))
        return text + kExtension;
    IClueDbHost* host = ClueDbHost();
    return QDir(host ? host->DatabaseDir() : QString()).filePath(text + kExtension);
}

// Refills the list and keeps the choice by its text, since positions may shift. A name that is no
// longer listed leaves the box without a selection. The open database is not touched, and signals
// are blocked so that the refill looks like no change to listeners.
void TClueDatabaseManager::FillDatabaseCombo()
{
    IClueDbHost* host = ClueDbHost();
    const QString shown = cbbSelectDB->currentText();
    cbbSelectDB->blockSignals(true);
    cbbSelectDB->clear();
    if (host)
        cbbSelectDB->addItems(host->Pool()->GetDatabaseNames());
    cbbSelectDB->setCurrentIndex(cbbSelectDB->findText(shown));
    cbbSelectDB->blockSignals(false);
}

// Gives the open database back to the pool; calling it with none open is harmless. The order
// matters: the model lets go of its statement, the pattern function is taken off the connection,
// and only then is the database released and the pointer cleared.
void TClueDatabaseManager::CloseDatabase()
{
    m_model->SetDatabase(nullptr);
    if (FClueDatabase) {
        // The function reads the window's pattern: it goes with the window.
        if (m_regMatches.Registered()) {
            try {
                // A failure here must not stop the release below, and the destructor also comes
                // this way, so it is swallowed.
                m_regMatches.Remove(FClueDatabase->Con());
            } catch (const std::exception&) {
            }
        }
        if (IClueDbHost* host = ClueDbHost())
            host->Pool()->FreeDatabase(FClueDatabase);
        FClueDatabase = nullptr;
    }
}

// Puts the window into its state without a database: filter boxes emptied, grid and panel hidden,
// editing buttons disabled.
void TClueDatabaseManager::SetNoDatabase()
{
    CloseDatabase();
    // The box's textChanged signal starts the filter timer, so it is blocked while the text is
    // cleared. FilterEdit reacts to Return only and needs no such care.
    WordEdit->blockSignals(true);
    WordEdit->clear();
    WordEdit->blockSignals(false);
    FilterEdit->clear();
    FilterField->clear();
    CountLabel->clear();
    DeleteMatchingMen->setVisible(false);
    DBGrid->hide();
    FilterPanel->hide();
    for (QPushButton* b : {AddBut, EditBut, DelBut})
        b->setEnabled(false);
}

// Opens the database named in the combo box. The former one is closed first, and from the moment
// FClueDatabase is set a failure is undone by SetNoDatabase in the handler, so the window is left
// either with a working view or with none.
void TClueDatabaseManager::cbbSelectDBSelect()
{
    IClueDbHost* host = ClueDbHost();
    const QString text = cbbSelectDB->currentText();
    if (!host || text.isEmpty())
        return;
    const QString path = DatabasePath(text);
    TWaitCursor wait;
    try {
        CloseDatabase();
        TClueDatabase* db = host->Pool()->GetDatabase(path, false, false);
        if (!db)
            throw SimpleMessageException(QStringLiteral("No existe el archivo %1").arg(path));
        FClueDatabase = db;
        // The connection is asked for inside the try block, before the model uses it, so that a
        // failure to get it is reported as a failure to open.
        FClueDatabase->Con();
        m_model->SetDatabase(FClueDatabase);
        // The former sort column may not exist in this database.
        m_sortField.clear();
        ShowFullView();
        DBGrid->show();
        FilterPanel->show();
        for (QPushButton* b : {AddBut, EditBut, DelBut})
            b->setEnabled(true);
    } catch (const std::exception& e) {
        SetNoDatabase();
        cbbSelectDB->setCurrentIndex(-1);
        MsgBoxWnd(this, QStringLiteral("No se pudo abrir la base de datos\n\n") + QString::fromUtf8(e.what()),
                  kManagerCaption, MB_OK | MB_ICONERROR);
    }
    UpdateCount();
}

// Shows the database a puzzle uses. A name missing from the list is inserted at the top, so that a
// database from elsewhere can be selected too. Without a host or a name nothing changes.
void TClueDatabaseManager::SetGridDatabase(const QString& fileName)
{
    IClueDbHost* host = ClueDbHost();
    if (!host || fileName.isEmpty())
        return;
    const QString name = host->Pool()->DatabaseDisplayName(fileName);
    int i = cbbSelectDB->findText(name);
    if (i < 0) {
        cbbSelectDB->insertItem(0, name);
        i = 0;
    }
    cbbSelectDB->setCurrentIndex(i);
    cbbSelectDBSelect();
}

void TClueDatabaseManager::SetDatabaseFont(const QFont& font)
{
    DBGrid->setFont(font);
    DBGrid->horizontalHeader()->setFont(font);
    // A row is one and a half times the font's height plus 2 pixels scaled from 96 dpi. A height
    // of 16 at 96 dpi gives 2 + 24 = 26 pixels; a height of 24 at 144 dpi gives 3 + 36 = 39.
    DBGrid->verticalHeader()->setDefaultSectionSize(2 * DBGrid->logicalDpiY() / 96
                                                    + int(std::lround(1.5 * QFontMetrics(font).height())));
}

// Reads the widths as SaveColumnWidths stores them: a count, the resolution they were measured at,
// and four bytes for each width.
void TClueDatabaseManager::ReadColumnWidths()
{
    IClueDbHost* host = ClueDbHost();
    if (!host)
        return;
    const int count = host->ReadInt(QStringLiteral("PosCol ClueDatabaseManger"), 0);
    const int dpi = host->ReadInt(QStringLiteral("PosColRes ClueDatabaseManger"), 96);
    const QByteArray bytes = host->ReadBinary(QStringLiteral("PosCols ClueDatabaseManger"));
    m_widths.clear();
    // Settings that do not fit together are dropped as a whole, for example a count of 7 with
    // other than 28 bytes. The list then stays empty and ShowColumns falls back to stretching a
    // column.
    if (count <= 0 || dpi <= 0 || bytes.size() != count * 4)
        return;
    for (int i = 0; i < count; ++i) {
        qint32 w = 0;
        memcpy(&w, bytes.constData() + 4 * i, 4);
        // Scales to the present resolution: 120 pixels saved at 96 dpi become 180 at 144 dpi.
        m_widths << int(std::lround(double(w) * logicalDpiX() / dpi));
    }
}

// With no widths kept, the count of 0 is still written. The reader stops at that count, so older
// bytes left in the settings are not used.
void TClueDatabaseManager::SaveColumnWidths()
{
    IClueDbHost* host = ClueDbHost();
    if (!host)
        return;
    host->WriteInt(QStringLiteral("PosCol ClueDatabaseManger"), int(m_widths.size()));
    host->WriteInt(QStringLiteral("PosColRes ClueDatabaseManger"), logicalDpiX());
    if (m_widths.isEmpty())
        return;
    QByteArray bytes;
    for (int w : m_widths) {
        const qint32 v = w;
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    }
    host->WriteBinary(QStringLiteral("PosCols ClueDatabaseManger"), bytes);
}

// Sets up the headers and the filter's column list after a query. It must follow SetQuery, because
// it works from the model's current columns.
void TClueDatabaseManager::ShowColumns()
{
    DBGrid->setColumnHidden(0, true);
    DBGrid->setColumnHidden(1, true);
    auto* header = DBGrid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    // The widths are used only if they were kept for the same number of columns. After a custom
    // column is added, say 8 columns against 7 widths, they no longer match and column 3 takes up
    // the free space instead.
    if (m_widths.size() == m_model->columnCount()) {
        // The handler of sectionResized may clear and rebuild m_widths, the very list this loop
        // reads, so the header's signals are held back.
        QSignalBlocker block(header);
        for (int c = 0; c < m_widths.size(); ++c)
            header->resizeSection(c, m_widths[c]);
    } else {
        header->setSectionResizeMode(3, QHeaderView::Stretch);
    }
    const int sorted = m_sortField.isEmpty() ? -1 : m_model->FieldIndex(m_sortField);
    // The arrow is left out of the full view, whose order is fixed by its query whatever column
    // was clicked last.
    DBGrid->horizontalHeader()->setSortIndicatorShown(m_filtered && sorted >= 0);
    if (m_filtered && sorted >= 0)
        DBGrid->horizontalHeader()->setSortIndicator(sorted, m_sortDesc ? Qt::DescendingOrder : Qt::AscendingOrder);
    // The filter's column list: the table's columns from the third on.
    const QString chosen = FilterField->currentText();
    FilterField->blockSignals(true);
    FilterField->clear();
    FilterField->addItem(QString());
    for (int c = 2; c < m_model->FieldNames().size(); ++c)
        FilterField->addItem(FieldDisplayName(m_model->FieldNames()[c]));
    // A column that is gone gives -1 from findText, which max turns into 0, the blank entry that
    // stands for no column.
    FilterField->setCurrentIndex(std::max(0, FilterField->findText(chosen)));
    FilterField->blockSignals(false);
}

// Shows the whole table without a filter. Clearing m_filtered makes UpdateCount count the table
// and keeps the command for deleting matching clues from acting.
void TClueDatabaseManager::ShowFullView()
{
    m_filtered = false;
    m_model->SetQuery(QStringLiteral("select * from tblClues order by EQUIV, id"));
    CountQuery = QStringLiteral("select count(*) from tblClues");
    ShowColumns();
    DeleteMatchingMen->setVisible(false);
}

// Call before the table's columns change, and EndColumnUpdate after it. The model closes its
// statement and is given the database again without a query, so nothing is being read from the
// table meanwhile.
void TClueDatabaseManager::BeginColumnUpdate()
{
    m_model->Close();
    m_model->SetDatabase(FClueDatabase);
}

// Returns to the full view with filter and sort cleared, since either could name a column that has
// just been removed. The callers come here after a failed change too, because the view was closed
// in any case.
void TClueDatabaseManager::EndColumnUpdate()
{
    if (!FClueDatabase)
        return;
    WordEdit->blockSignals(true);
    WordEdit->clear();
    WordEdit->blockSignals(false);
    FilterEdit->clear();
    FilterField->setCurrentIndex(0);
    m_sortField.clear();
    ShowFullView();
}

void TClueDatabaseManager::SetFilterType(TDataFilterType type)
{
    FilterType = type;
    // setChecked does not emit triggered, so setting the type from code runs no filter.
    FilterActions[int(type)]->setChecked(true);
}

// Offers the order comparisons for the date column and takes them away for others. If one of them
// was in force it falls back to the exact match, so that no hidden type stays active. The filter
// itself is not run until a value is applied.
void TClueDatabaseManager::FilterFieldChanged()
{
    const bool date = FilterField->currentText().toUpper() == QStringLiteral("FECHA");
    FilterActions[dfLessThan]->setVisible(date);
    FilterActions[dfGreaterThan]->setVisible(date);
    if (!date && (FilterType == dfLessThan || FilterType == dfGreaterThan))
        SetFilterType(dfExact);
    FilterEdit->setFocus();
}

// A value without a column is refused. Both left blank is allowed and is the way to take the
// column filter off again.
void TClueDatabaseManager::FilterButClick()
{
    if (FilterField->currentText().isEmpty() && !FilterEdit->text().trimmed().isEmpty()) {
        MsgBoxWnd(this, QStringLiteral("¡Seleccione un campo para filtrar!"), kManagerCaption, MB_OK | MB_ICONERROR);
        return;
    }
    DoUpdateFilter();
}

void TClueDatabaseManager::HeaderClicked(int logical)
{
    if (!FClueDatabase || logical < 0 || logical >= m_model->FieldNames().size())
        return;
    const QString field = m_model->FieldNames()[logical];
    // Must come before m_sortField is changed, because it compares with the former column.
    // Successive clicks on one header give ascending, descending, ascending; a click on another
    // header starts at ascending.
    m_sortDesc = field.compare(m_sortField, Qt::CaseInsensitive) == 0 && !m_sortDesc;
    m_sortField = field;
    DoUpdateFilter();
}

// Rebuilds the view from the word box, the column filter and the sort order. If the filter builder
// finds nothing to filter, the full view is shown; otherwise the matches are counted, the query is
// run and its filter is kept for later recounts and for deleting the matches.
void TClueDatabaseManager::DoUpdateFilter()
{
    // The count lets timers fire while it waits, so this method can be entered again from within
    // itself. The second call only starts the timer, which tries again after 300 ms until the
    // count is over.
    if (m_counting) {
        // A filter asked for while a count runs follows it.
        FilterTimer->start();
        return;
    }
    FilterTimer->stop();
    // A count kept from an earlier filter must not label this one.
    m_knownCount = -1;
    if (!FClueDatabase)
        return;
    try {
        TClueFilterInput in;
        in.WordPattern = WordEdit->text();
        in.Column = FieldNameFromDisplay(FilterField->currentText());
        in.Type = FilterType;
        in.Value = FilterEdit->text();
        in.SortColumn = m_sortField;
        in.SortDescending = m_sortDesc;
        in.MostRecentFirst = ClueListOrder().MostRecentFirst;
        const TClueFilterQuery q = BuildClueFilter(*FClueDatabase, in);
        if (!q.Filtered) {
            ShowFullView();
        } else {
            // Counted first: the count picks how the rows are best read.
            TClueDatabase* db = FClueDatabase;
            const int64_t matches = CountRows(q);
            // Events were handled during the count. If one of them closed or changed the database,
            // the filter was built for the wrong one and is dropped.
            if (FClueDatabase != db)
                return;
            if (!q.RegExPattern.isEmpty())
                m_regMatches.SetPattern(FClueDatabase->Con(), q.RegExPattern, [this] { m_model->Close(); });
            m_filtered = true;
            CountQuery = q.CountSQL();
            m_model->SetQuery(q.SelectSQL(matches <= kFewClueRows), q.Values);
            // Kept as it was run, so that recounting and deleting use the filter the user sees,
            // not text typed into the boxes since.
            m_lastFilter = q;
            // Spares UpdateCount below from counting the same rows a second time.
            m_knownCount = int(matches);
            ShowColumns();
            DeleteMatchingMen->setVisible(true);
        }
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo aplicar el filtro"));
    }
    UpdateCount();
}

// Takes the same values and pattern as the view's query, so the number agrees with the rows shown.
int64_t TClueDatabaseManager::CountRows(const TClueFilterQuery& q)
{
    return CountOffThread(q.CountSQL(), q.Values, q.RegExPattern);
}

int64_t TClueDatabaseManager::CountOffThread(const QString& sql, const QVariantList& values, const QString& pattern)
{
    // A count reads every row the filter looks at (a tenth of a second and
    // more on a large database): it runs on a thread of its own, through a
    // connection of its own, while the windows go on drawing. Input waits
    // until it is done, so nothing changes the view meanwhile.
    std::unique_ptr<TSqliteDb> con = FClueDatabase->NewConnection();
    int64_t n = 0;
    TWaitCursor wait;
    // Tells DoUpdateFilter and UpdateCount that events are being handled inside a count, so that
    // they do not start another.
    m_counting = true;
    try {
        RunOffThread(
            [&] {
                // SQL functions belong to one connection, so the pattern function registered for
                // the view is unknown to this one. The worker registers its own, and the local
                // object goes out of scope before the connection does.
                TRegMatches matches;
                if (!pattern.isEmpty())
                    matches.SetPattern(*con, pattern);
                n = con->ScalarInt(sql, values);
            },
            [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 15); });
    } catch (...) {
        // The flag has to be cleared on failure too; left set, it would make each later filter
        // only restart its timer and each label update return at once.
        m_counting = false;
        throw;
    }
    m_counting = false;
    return n;
}

// Brings the label and NumCluesShown up to date. After a filter with 42 matches the first call
// shows 42 without a query, because m_knownCount is handed over and reset to -1; the call after a
// deletion then counts the rows anew.
void TClueDatabaseManager::UpdateCount()
{
    if (m_counting)
        return; // the running count sets the label
    // The count of the filter just run serves once; later calls follow edits.
    const int known = std::exchange(m_knownCount, -1);
    if (!FClueDatabase || !m_model->IsActive()) {
        CountLabel->clear();
        DeleteMatchingMen->setVisible(false);
        return;
    }
    try {
        if (!m_filtered) {
            NumCluesShown = int(CountOffThread(QStringLiteral("select count(*) from tblClues"), {}, QString()));
            CountLabel->setText(QStringLiteral("Total de pistas: %1").arg(NumCluesShown));
        } else {
            NumCluesShown = int(known >= 0 ? known : CountRows(m_lastFilter));
            CountLabel->setText(QStringLiteral("Pistas coincidentes: %1").arg(NumCluesShown));
        }
        // With nothing matching there is nothing to delete, so the command DoUpdateFilter had just
        // shown is hidden again.
        if (NumCluesShown == 0)
            DeleteMatchingMen->setVisible(false);
    } catch (const std::exception&) {
        // An unknown count shows as an empty label; no message interrupts the user for it.
        CountLabel->clear();
    }
}

// Reads the view again after a change made here or elsewhere.
void TClueDatabaseManager::RefreshData()
{
    if (!FClueDatabase || !m_model->IsActive())
        return;
    try {
        // Up to 10000 rows in the model, that number included, are refreshed in place. Above it
        // the view is rebuilt through DoUpdateFilter, which reads the boxes again and so also
        // applies text still waiting for the timer.
        if (m_model->rowCount() <= 10000) {
            m_model->Refresh();
            ShowColumns();
            UpdateCount();
        } else {
            DoUpdateFilter();
        }
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo actualizar la vista"));
    }
}

// Selects the row after the refresh, which would otherwise lose the place. A row of -1, as RowOfId
// gives for a clue no longer in the view, selects nothing.
void TClueDatabaseManager::AfterRowEdit(int row)
{
    RefreshData();
    if (row >= 0 && row < m_model->rowCount())
        DBGrid->selectRow(row);
}

void TClueDatabaseManager::AddClueClick()
{
    if (!FClueDatabase)
        return;
    const QModelIndex cur = DBGrid->currentIndex();
    TEditDataClue d(this, m_model, FClueDatabase, true, cur.isValid() ? cur.row() : -1);
    ExecModal(d);
    if (d.HasSaved) {
        // The id is taken before the refresh because row numbers shift when the new clue moves to
        // its place in the order.
        const int64_t id = m_model->RowId(d.SavedRow);
        RefreshData();
        // The clue may lie beyond the rows loaded so far, so all are fetched before its id is
        // looked up. Under a filter it may not be in the view at all, and then no row is selected.
        m_model->FetchAll();
        AfterRowEdit(m_model->RowOfId(id));
    }
}

void TClueDatabaseManager::EditClueClick()
{
    const QModelIndex cur = DBGrid->currentIndex();
    if (!FClueDatabase || !cur.isValid())
        return;
    // Read before the dialog opens: an edited word can move the clue to another row, and the id is
    // what finds it again.
    const int64_t id = m_model->RowId(cur.row());
    TEditDataClue d(this, m_model, FClueDatabase, false, cur.row());
    ExecModal(d);
    if (d.HasSaved) {
        RefreshData();
        m_model->FetchAll();
        AfterRowEdit(m_model->RowOfId(id));
    }
}

void TClueDatabaseManager::DeleteClueClick()
{
    const QModelIndex cur = DBGrid->currentIndex();
    if (!FClueDatabase || !cur.isValid() || m_model->rowCount() == 0)
        return;
    try {
        m_model->DeleteRow(cur.row());
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo eliminar la pista"));
    }
    // Runs after a failed deletion as well, so the grid shows what the table really holds.
    RefreshData();
}

void TClueDatabaseManager::ItaliciseClick()
{
    const QModelIndex cur = DBGrid->currentIndex();
    if (!cur.isValid())
        return;
    const int c = m_model->FieldIndex(QStringLiteral("Clue"));
    try {
        // The changed text goes through the model's setData, the same way as text typed into the
        // cell.
        m_model->setData(m_model->index(cur.row(), c),
                         ItaliciseQuotedTitles(m_model->Value(cur.row(), QStringLiteral("Clue")).toString()));
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo cambiar la pista"));
    }
}

// Adjusts the menu each time before it opens, so no other code has to keep it in step with the
// database. Items tagged 1 work on files and settings and stay enabled without a database.
void TClueDatabaseManager::pmMenuPopup()
{
    const bool open = FClueDatabase != nullptr && m_model->IsActive();
    for (QAction* a : pmMenu->actions())
        if (!a->isSeparator())
            a->setEnabled(open || a->data().toInt() == 1);
    // Offered only when the table has more than six columns.
    DelColMen->setVisible(m_model->columnCount() > 6);
    IClueDbHost* host = ClueDbHost();
    // Both paths are cleaned and compared without regard to case, so D:/Pistas/ and d:/pistas
    // count as the same folder and the reset is not offered for them.
    const bool custom = host
        && QDir::cleanPath(host->DatabaseDir())
                .compare(QDir::cleanPath(host->DefaultDatabaseDir()), Qt::CaseInsensitive)
            != 0;
    ResetFolderMen->setVisible(custom);
    ResetFolderMen->setEnabled(custom);
}

// ---- database commands -------------------------------------------------------------------

void TClueDatabaseManager::btnNewClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!host)
        return;
    TNewDatabaseDi d(this);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    const QString name = d.Edit1->text().trimmed();
    try {
        // A typed name stays a file of the database folder.
        if (!IsValidFileName(name))
            throw SimpleMessageException(QStringLiteral("Nombre de archivo no válido: %1").arg(name));
        const QString path = QDir(host->DatabaseDir()).filePath(name + kExtension);
        if (QFileInfo::exists(path))
            throw SimpleMessageException(QStringLiteral("¡La base de datos ya existe!"));
        // The third argument is true here and false where an existing database is opened: this
        // call may create the file.
        TClueDatabase* db = host->Pool()->GetDatabase(path, false, true);
        if (!db)
            throw SimpleMessageException(QStringLiteral("No se pudo crear la base de datos %1").arg(path));
        // The database was taken from the pool and must go back on both paths, hence the release
        // and rethrow in the handler.
        try {
            db->SetMapping(d.Mapping(), false, true);
        } catch (...) {
            host->Pool()->FreeDatabase(db);
            throw;
        }
        // Released before it is shown, because cbbSelectDBSelect takes it from the pool again for
        // the window itself.
        host->Pool()->FreeDatabase(db);
        FillDatabaseCombo();
        cbbSelectDB->setCurrentIndex(cbbSelectDB->findText(name));
        cbbSelectDBSelect();
        host->DatabasesChanged();
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo crear la base de datos"));
    }
    UpdateCount();
}

// Takes one of three ways by the chosen file. A text file is imported into a new database of the
// folder; a database from another folder is copied in after a question; one already in the folder
// is simply selected. All three end by refilling the list and opening the name.
void TClueDatabaseManager::OpenConvertClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!host)
        return;
    TOpenDialogRequest request;
    request.folder = host->DatabaseDir();
    request.fileTypes
        = {TFileType{QStringLiteral("Base De Datos De Pista"),
                     {QStringLiteral("*.cluedatabase"), QStringLiteral("*.csv"), QStringLiteral("*.txt")}}};
    const auto result = ExecOpenDialog(this, request);
    if (!result || result->files.isEmpty()) {
        UpdateCount();
        return;
    }
    const QString file = result->files.first();
    const QFileInfo fi(file);
    const QDir folder(host->DatabaseDir());
    try {
        QString name;
        if (fi.suffix().compare(QStringLiteral("cluedatabase"), Qt::CaseInsensitive) != 0) {
            if (fi.size() == 0)
                throw SimpleMessageException(QStringLiteral("El archivo está vacío"));
            TImportCSVDi d(this, file);
            int preamble = 0;
            const TEncoding enc = DetectFileEncoding(file, preamble);
            int cp = int(SystemAnsiCodePage());
            int cs1 = 0, cs2 = 0;
            // The code page is the system's unless the file says more: a detected Unicode encoding
            // decides first, then the character set an old database names for itself.
            if (enc.kind != TEncoding::Ansi)
                cp = ClueFileCodePage(enc);
            else if (GetOldDatabaseCharsets(file, cs1, cs2))
                cp = int(CharsetCodePage(cs1));
            // 0 is passed when nothing in the file pointed to a code page, that is with the
            // system's page, no preamble and no character set found; otherwise the page worked out
            // above is preselected.
            d.SelectCodePage(cp == int(SystemAnsiCodePage()) && preamble == 0 && cs1 == 0 ? 0 : cp);
            // A preview that fails does not keep the dialog from opening.
            try {
                d.UpdatePreview(true);
            } catch (const std::exception&) {
            }
            if (ExecModal(d) != QDialog::Accepted) {
                UpdateCount();
                return;
            }
            name = d.NewName->text().trimmed();
            QString target;
            // Repeats until a name is free or the user agrees to overwrite. A name typed after a
            // refusal goes through the same checks again, an invalid one ends the import with a
            // message, and an empty one cancels it.
            while (true) {
                // A typed name stays a file of the database folder.
                if (!IsValidFileName(name))
                    throw SimpleMessageException(QStringLiteral("Nombre de archivo no válido: %1").arg(name));
                target = folder.filePath(name + kExtension);
                if (!QFileInfo::exists(target))
                    break;
                if (MsgBoxWnd(this, QStringLiteral("La base de datos ya existe, ¿desea sobrescribirla?"),
                              kManagerCaption, MB_YESNO | MB_ICONWARNING)
                    == IDYES)
                    break;
                name = ExecInputBox(this, {QStringLiteral("Nuevo DB"), QStringLiteral("Nuevo nombre: "), name})
                           .trimmed();
                if (name.isEmpty()) {
                    UpdateCount();
                    return;
                }
            }
            // The shown database lets go of the file it is replaced.
            const bool shown = FClueDatabase && QFileInfo(FClueDatabase->FName()) == QFileInfo(target);
            if (shown)
                SetNoDatabase();
            // The pool may hold the target open for another part of the program. Its connection is
            // closed, so that the file can be replaced.
            if (TClueDatabase* open = host->Pool()->GetDatabase(target, true, false)) {
                open->Disconnect();
                host->Pool()->FreeDatabase(open);
            }
            QStringList bad;
            TClueImportCleaned cleaned;
            TDataConvertDi convert(this, file);
            // Keeps the user from starting another command while events are handled during the
            // import. Disabling a widget does not reach child windows, so the progress window can
            // still take a stop. Both the normal path and the handler must enable the window
            // again.
            setEnabled(false);
            convert.show();
            // The import runs on a thread of its own (its index and commit
            // take seconds on a large file); the window shows its progress
            // and passes a stop on.
            struct TProgress : IClueFileProgress {
                // Written by the import's thread and read by the window's, hence atomic; the
                // string cannot be, so it has a mutex.
                std::atomic<qint64> done{0}, total{0};
                std::atomic<bool> stop{false};
                std::mutex lock; // guards waitingFor
                QString waitingFor;
                void Progress(qint64 d, qint64 t) override
                {
                    done = d;
                    total = t;
                }
                bool Aborted() override { return stop; }
                void WaitingFor(const QString& holder) override
                {
                    std::lock_guard g(lock);
                    waitingFor = holder;
                }
                QString Holder()
                {
                    std::lock_guard g(lock);
                    return waitingFor;
                }
            } progress;
            const TClueImportOptions options = d.Options();
            try {
                // The first function runs on the worker and the second on this thread while it
                // waits. Widgets are touched only in the second, and a stop travels the other way
                // through the flag that Aborted returns.
                RunOffThread([&] { ImportClueTextFile(file, target, &progress, options, &bad, &cleaned); },
                             [&] {
                                 convert.WaitingFor(progress.Holder());
                                 convert.Progress(progress.done, progress.total);
                                 if (convert.Aborted())
                                     progress.stop = true;
                             });
            } catch (...) {
                setEnabled(true);
                throw;
            }
            setEnabled(true);
            convert.hide();
            if (!bad.isEmpty() || cleaned.Count > 0) {
                TImportReportDi report(this, bad, cleaned);
                ExecModal(report);
            }
            host->DatabasesChanged();
        } else if (QFileInfo(fi.absolutePath()) != QFileInfo(folder.absolutePath())) {
            if (MsgBoxWnd(this, QStringLiteral("¿Copiar esta base de datos a su carpeta de bases de datos?"),
                          kManagerCaption, MB_OKCANCEL | MB_ICONQUESTION)
                != IDOK) {
                UpdateCount();
                return;
            }
            const QString copy = folder.filePath(fi.fileName());
            // A file of that name in the folder is not overwritten; the message then gives its
            // existence as the cause.
            if (QFileInfo::exists(copy) || !CopyFileChecked(file, copy)) {
                MsgBoxWnd(this,
                          QStringLiteral("Error copying file %1 to %2 with error: %3")
                              .arg(file, folder.absolutePath(),
                                   QFileInfo::exists(copy) ? QStringLiteral("the file exists")
                                                           : QStringLiteral("the copy failed")),
                          kManagerCaption, MB_OK | MB_ICONERROR);
                UpdateCount();
                return;
            }
            name = fi.completeBaseName();
        } else {
            name = fi.completeBaseName();
        }
        FillDatabaseCombo();
        cbbSelectDB->setCurrentIndex(cbbSelectDB->findText(name));
        cbbSelectDBSelect();
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo abrir o convertir el archivo"));
    }
    UpdateCount();
}

// Writes chosen columns of the open database to a text file. The user picks them by display name,
// and the names are turned back into field names for the export.
void TClueDatabaseManager::ExportMenClick()
{
    if (!FClueDatabase)
        return;
    try {
        TSaveDialogRequest request;
        request.fileName = cbbSelectDB->currentText();
        request.defaultExt = QStringLiteral("csv");
        request.fileTypes = {TFileType{QStringLiteral("Separado por comas (csv)"), {QStringLiteral("*.csv")}},
                             TFileType{QStringLiteral("Texto separado por pestañas"), {QStringLiteral("*.txt")}}};
        const auto file = ExecSaveDialog(this, request);
        if (!file)
            return;
        // Leaves out the first two columns, the ones ShowColumns hides in the grid.
        QStringList columns = FClueDatabase->Con().Columns(QStringLiteral("tblClues")).mid(2);
        FieldDisplayNames(columns);
        TExportCSVDi d(this, columns);
        if (ExecModal(d) != QDialog::Accepted || d.Columns().isEmpty())
            return;
        QStringList fields = d.Columns();
        DisplayToFieldNames(fields);
        TDataConvertDi convert(this, *file);
        setEnabled(false);
        convert.show();
        qsizetype lost = 0;
        try {
            TWaitCursor wait;
            m_model->FetchAll();
            lost = ExportClueTextFile(*FClueDatabase, *file, fields, d.Encoding(), &convert);
        } catch (...) {
            // The window was disabled for the export and must be usable again before the error is
            // reported.
            setEnabled(true);
            throw;
        }
        setEnabled(true);
        // A result above 0 means that some text could not be written in the chosen encoding; the
        // export is complete by then and the user is told afterwards.
        if (lost > 0)
            MsgBoxWnd(this, UnencodableWarning(lost), kManagerCaption, MB_OK | MB_ICONWARNING);
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo exportar la base de datos"));
    }
}

void TClueDatabaseManager::DelDataMenClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!host || !FClueDatabase)
        return;
    if (MsgBoxWnd(this, QStringLiteral("¿Realmente desea eliminar la base de datos seleccionada?"), kManagerCaption,
                  MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // The path is copied first, because SetNoDatabase clears the pointer it comes from.
    const QString path = FClueDatabase->FName();
    // The file is closed before it is moved to the recycle bin; Windows commonly refuses to move a
    // file that is still open.
    FClueDatabase->Disconnect();
    SetNoDatabase();
    DeleteToRecycleBin(this, path, false);
    // Cleared before the refill, which would otherwise try to select the deleted name again.
    cbbSelectDB->setCurrentIndex(-1);
    FillDatabaseCombo();
    cbbSelectDB->setCurrentIndex(-1);
    host->DatabasesChanged();
}

void TClueDatabaseManager::AddColMenClick()
{
    if (!FClueDatabase)
        return;
    TAddDeleteColumnDi d(this, QStringLiteral("Agregar nuevo campo"), {});
    if (ExecModal(d) != QDialog::Accepted || d.Text().isEmpty())
        return;
    BeginColumnUpdate();
    try {
        AddCustomColumn(*FClueDatabase, d.Text());
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo agregar la columna"));
    }
    EndColumnUpdate();
    UpdateCount();
}

void TClueDatabaseManager::DelColMenClick()
{
    if (!FClueDatabase)
        return;
    try {
        TAddDeleteColumnDi d(this, QStringLiteral("Eliminar campo"), FClueDatabase->CustomFieldNames());
        if (ExecModal(d) != QDialog::Accepted || d.Text().isEmpty())
            return;
        if (MsgBoxWnd(this,
                      QStringLiteral("Esto eliminará todos los datos de la base de datos en la columna %1, ¿quieres "
                                     "continuar?")
                          .arg(d.Text()),
                      kManagerCaption, MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return;
        BeginColumnUpdate();
        // The inner handler makes sure that EndColumnUpdate follows BeginColumnUpdate even if the
        // deletion fails. The outer one covers what comes before, such as reading the custom
        // column names.
        try {
            TWaitCursor wait;
            DeleteCustomColumn(*FClueDatabase, d.Text());
        } catch (const std::exception& e) {
            ReportError(e, QStringLiteral("No se pudo eliminar la columna"));
        }
        EndColumnUpdate();
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo eliminar la columna"));
    }
    UpdateCount();
}

void TClueDatabaseManager::IndexingMenClick()
{
    if (!FClueDatabase)
        return;
    TDataEquivDi d(this, FClueDatabase->Indexing());
    if (ExecModal(d) != QDialog::Accepted || d.Mapping() == FClueDatabase->Indexing())
        return;
    // Every key is written again: the view lets go of the table first.
    m_model->Close();
    m_model->SetDatabase(FClueDatabase);
    setEnabled(false);
    try {
        // The step gets its own copies of the pointer and the mode, so it does not read the window
        // or the dialog while it runs.
        TClueDatabase* db = FClueDatabase;
        const TEquivSetting mode = d.Mapping();
        RunDatabaseStep(this, *db, d.windowTitle() + QStringLiteral("..."), true,
                        [db, mode] { db->SetMapping(mode, true, false); });
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo cambiar el índice"));
    }
    setEnabled(true);
    // Unlike a change of columns, this keeps the filter and the sort, and runs them again on the
    // new keys.
    DoUpdateFilter();
}

// Works only on a filtered view, so it cannot be used to empty a whole table shown without a
// filter.
void TClueDatabaseManager::DeleteMatchingCluesMenClick()
{
    if (!FClueDatabase || !m_filtered)
        return;
    if (MsgBoxWnd(this,
                  QStringLiteral("Esto eliminará todas las pistas que coincidan con tu filtro, ¿quieres continuar?"),
                  kManagerCaption, MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    try {
        // The view's statement lets go of the table; the view is run again below.
        m_model->Close();
        m_model->SetDatabase(FClueDatabase);
        // Deletes by the filter last run. For a regular expression the statement needs the pattern
        // function that DoUpdateFilter registered on this same connection.
        FClueDatabase->Con().Exec(m_lastFilter.DeleteSQL(), m_lastFilter.Values);
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudieron eliminar las pistas coincidentes"));
    }
    // Runs after a failure as well, since the view was closed above and would stay empty.
    DoUpdateFilter();
}

void TClueDatabaseManager::OptimizeMenClick()
{
    if (!FClueDatabase)
        return;
    TDataCleanupDi d(this);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    // The choices are copied into a plain structure, which the step takes by value, so the work
    // does not depend on the dialog's controls.
    TCleanupOptions o;
    o.Compact = d.CompactCheck->isChecked();
    o.Duplicates = d.DupCheck->isChecked();
    o.Similar = d.DelSimilarCheck->isChecked();
    o.EarlierDate = d.DelEarlierDate->isChecked();
    o.SimilarCase = d.DelSimilarCase->isChecked();
    o.PreferLower = d.PreferLower->isChecked();
    o.TooLong = d.DelTooLong->isChecked();
    // The view's statement is closed before rows are removed or the file is compacted; SQLite
    // cannot compact a database while a statement on the connection is still active.
    m_model->Close();
    m_model->SetDatabase(FClueDatabase);
    setEnabled(false);
    try {
        TClueDatabase* db = FClueDatabase;
        RunDatabaseStep(this, *db, d.windowTitle() + QStringLiteral("..."), true, [db, o] { CleanupDatabase(*db, o); });
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudo limpiar la base de datos"));
    }
    setEnabled(true);
    DoUpdateFilter();
}

void TClueDatabaseManager::MergeMenClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!host || !FClueDatabase)
        return;
    TfrmMerge d(
        this, [host] { return host->Pool()->GetDatabaseNames(); }, cbbSelectDB->currentText());
    if (ExecModal(d) != QDialog::Accepted || d.cbbSelectGDB->currentText().isEmpty())
        return;
    // The merge writes into the table shown, so the view lets go of it first and is run again at
    // the end. The other database is given as a path, built by DatabasePath from its name in the
    // list.
    m_model->Close();
    m_model->SetDatabase(FClueDatabase);
    setEnabled(false);
    RunDatabaseMerge(this, *FClueDatabase, DatabasePath(d.cbbSelectGDB->currentText()), d.chkCase->isChecked(),
                     d.chkOther->isChecked());
    setEnabled(true);
    DoUpdateFilter();
}

void TClueDatabaseManager::AddFromFilesMenClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!host || !FClueDatabase)
        return;
    // The harvest's merge drops its staging table, which SQLite refuses
    // while the view's statement is open: the view lets go of the table
    // (instead of reading its every row) and is run again afterwards.
    m_model->Close();
    m_model->SetDatabase(FClueDatabase);
    try {
        host->ProcessFilesForClues(FClueDatabase, this);
    } catch (const std::exception& e) {
        ReportError(e, QStringLiteral("No se pudieron agregar las pistas"));
    }
    DoUpdateFilter();
}

void TClueDatabaseManager::BrowseMenClick()
{
    if (IClueDbHost* host = ClueDbHost())
        OpenLocalFolder(host->DatabaseDir());
}

void TClueDatabaseManager::ChangeFolderMenClick()
{
    IClueDbHost* host = ClueDbHost();
    if (!host)
        return;
    if (MsgBoxWnd(this,
                  QStringLiteral("Esto cambiará tu carpeta de base de datos predeterminada. Ten en cuenta que esto no "
                                 "mueve los archivos de base de datos de la carpeta actual.\r\r(Si deseas transferir "
                                 "archivos a la nueva carpeta, usa Explorar Carpeta para abrirla y copiar los "
                                 "archivos que desees.)"),
                  kManagerCaption, MB_OKCANCEL | MB_ICONQUESTION)
        != IDOK)
        return;
    const auto chosen
        = ExecFolderDialog(this, {QStringLiteral("Seleccionar carpeta para bases de datos"), host->DatabaseDir()});
    if (!chosen || chosen->isEmpty())
        return;
    const QString dir = *chosen;
    // The folder is handed on with a closing slash: D:/Pistas becomes D:/Pistas/, and one that
    // already ends in a slash is left alone.
    host->SetDatabaseDir(dir.endsWith(u'/') ? dir : dir + u'/');
    // Only the list is read from the new folder here; the database open in the window stays open.
    FillDatabaseCombo();
}

void TClueDatabaseManager::ResetFolderMenClick()
{
    if (IClueDbHost* host = ClueDbHost()) {
        // Sets the same folder that pmMenuPopup compares with, so the reset item disappears the
        // next time the menu opens.
        host->SetDatabaseDir(host->DefaultDatabaseDir());
        FillDatabaseCombo();
    }
}

// Edits a setting of the host, not of a database, which is why its menu item works with none open.
// The limit is stored only if the dialog is accepted.
void TClueDatabaseManager::Maximumcluesquarecluelength1Click()
{
    IClueDbHost* host = ClueDbHost();
    if (!host)
        return;
    TClueSqMaxClueLengthDi d(this, host->ClueSqMaxLength());
    if (ExecModal(d) == QDialog::Accepted)
        host->SetClueSqMaxLength(d.Limit());
}

} // namespace qlx
