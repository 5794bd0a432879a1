/*
 * Shows the backed-up versions of the word lists on one page and the backup settings on the other.
 * Both pages work from Folder: SetFiles reads it and fills ListNames, ListNamesClick fills
 * ListBackups and Dates for the selected name, and ListBackupsClick switches the action buttons.
 * The constructor reads no backup files, so the lists stay empty until SetFiles is called.
 * Handlers that change files stop the folder watcher first and start it again, directly or through
 * SetFiles, when the window stays open. The dialog is accepted only after PlaceVersion has written
 * a list file and named it in RestoreName.
 */
#include "wordlists/ui/AutoBackupDi.h"

#include "base/CheckedFile.h"
#include "base/ui/Controls.h"
#include "base/Exceptions.h"
#include "base/PreferenceRanges.h"
#include "base/OSProcs.h"
#include "base/ui/FileDialogs.h"
#include "platform/MsgBox.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordListList.h"
#include "wordlists/ui/WordListDi.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {

const QString kHistoryCaption = QStringLiteral("Historial de la lista de palabras");

// Hands the widget back, so that it can be created, named and assigned in one expression.
template <typename W> W* HistoryNamed(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Push buttons in a QDialog are auto-default and would take the Enter key when focused. With that
// off here, OKSettingBut, which is not made by this helper, is the one button set as default.
QPushButton* HistoryButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = HistoryNamed(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

// Shows the wait cursor for the length of a scope. Because the destructor restores it, an
// exception leaving a try block brings the normal cursor back before the handler shows its
// message. Override cursors are stacked, so a copy would restore once too often; copying is
// therefore deleted.
struct THistoryBusy {
    THistoryBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~THistoryBusy() { QApplication::restoreOverrideCursor(); }
    THistoryBusy(const THistoryBusy&) = delete;
    THistoryBusy& operator=(const THistoryBusy&) = delete;
};

} // namespace

TAutoBackupDi::TAutoBackupDi(QWidget* owner, IWordListManHost& host)
    : QDialog(owner)
    , Host(host)
{
    setObjectName(QStringLiteral("AutoBackupDi"));
    setWindowTitle(kHistoryCaption);
    auto* top = new QVBoxLayout(this);
    Pages = HistoryNamed(new QTabWidget(this), "Pages");
    ShowWholeTitles(Pages);
    top->addWidget(Pages);

    VersionsTab = HistoryNamed(new QWidget(Pages), "VersionsTab");
    auto* versions = new QVBoxLayout(VersionsTab);
    auto* lists = new QHBoxLayout;
    ListNames = HistoryNamed(new QListWidget(VersionsTab), "ListNames");
    ListBackups = HistoryNamed(new QListWidget(VersionsTab), "ListBackups");
    lists->addWidget(ListNames, 3);
    lists->addWidget(ListBackups, 5);
    versions->addLayout(lists, 1);
    auto* actions = new QHBoxLayout;
    RevertBut = HistoryButton(QStringLiteral("Revertir a esta versión"), "RevertBut", VersionsTab);
    OpenBut = HistoryButton(QStringLiteral("Abrir para ver"), "OpenBut", VersionsTab);
    DelBut = HistoryButton(QStringLiteral("Eliminar"), "DelBut", VersionsTab);
    Button1 = HistoryButton(QStringLiteral("Cerrar"), "Button1", VersionsTab);
    // These three act on a chosen version, so they start disabled and ListBackupsClick enables
    // them.
    for (QPushButton* b : {RevertBut, OpenBut, DelBut}) {
        b->setEnabled(false);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    actions->addWidget(Button1);
    versions->addLayout(actions);
    Pages->addTab(VersionsTab, QStringLiteral("Versiones anteriores"));

    SettingsTab = HistoryNamed(new QWidget(Pages), "SettingsTab");
    auto* settings = new QVBoxLayout(SettingsTab);
    UseBackup = HistoryNamed(new QCheckBox(QStringLiteral("Mantener versiones anteriores"), SettingsTab), "UseBackup");
    settings->addWidget(UseBackup);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(HistoryNamed(new QLabel(QStringLiteral("Carpeta de respaldo:"), SettingsTab), "Label2"));
    BackFolder = HistoryNamed(new QLabel(SettingsTab), "BackFolder");
    BackFolder->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the click that opens the folder is caught in eventFilter.
    BackFolder->installEventFilter(this);
    folderRow->addWidget(BackFolder, 1);
    Button4 = HistoryButton(QStringLiteral("Cambiar..."), "Button4", SettingsTab);
    folderRow->addWidget(Button4);
    settings->addLayout(folderRow);
    auto* form = new QFormLayout;
    MaxSizeGB = HistoryNamed(new QDoubleSpinBox(SettingsTab), "MaxSizeGB");
    MaxSizeGB->setDecimals(2);
    // The result is dereferenced at once, so this preference name must be known to
    // PreferenceRangeOf. The same range also bounds the stored value when it is put in the box
    // below.
    const TPreferenceRange& sizeRange = *PreferenceRangeOf(QStringLiteral("List backup max size"));
    MaxSizeGB->setRange(sizeRange.Min, sizeRange.Max);
    MaxSizeGB->setSingleStep(0.5);
    MaxSizeGB->setSuffix(QStringLiteral(" GB"));
    form->addRow(QStringLiteral("Disco máximo total: "), MaxSizeGB);
    MaxAgeMonths = HistoryNamed(new QDoubleSpinBox(SettingsTab), "MaxAgeMonths");
    MaxAgeMonths->setDecimals(1);
    const TPreferenceRange& ageRange = *PreferenceRangeOf(QStringLiteral("List backup max age"));
    MaxAgeMonths->setRange(ageRange.Min, ageRange.Max);
    MaxAgeMonths->setSingleStep(1);
    MaxAgeMonths->setSuffix(QStringLiteral(" Meses"));
    form->addRow(QStringLiteral("Edad máxima del archivo"), MaxAgeMonths);
    TotSizeLab = HistoryNamed(new QLabel(SettingsTab), "TotSizeLab");
    form->addRow(QStringLiteral("Tamaño carpeta:"), TotSizeLab);
    settings->addLayout(form);
    Button5 = HistoryButton(QStringLiteral("Eliminar todas las versiones antiguas"), "Button5", SettingsTab);
    settings->addWidget(Button5, 0, Qt::AlignLeft);
    settings->addStretch(1);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    OKSettingBut = HistoryNamed(new QPushButton(QStringLiteral("OK"), SettingsTab), "OKSettingBut");
    OKSettingBut->setDefault(true);
    Button3 = HistoryButton(QStringLiteral("Cerrar"), "Button3", SettingsTab);
    okRow->addWidget(OKSettingBut);
    okRow->addWidget(Button3);
    settings->addLayout(okRow);
    Pages->addTab(SettingsTab, QStringLiteral("Configuraciones de respaldo automático"));

    // What the window shows comes from the store and the main window.
    Folder = ListBackupFolder();
    // There is no separate on/off flag: an empty folder means that backups are off.
    UseBackup->setChecked(!Folder.isEmpty());
    // With backups off, the label proposes a folder under the list folder: for a ListDir of
    // /datos/listas it shows /datos/listas/Backups/ with the system's separators.
    // OKSettingButClick reads the folder back from this label, so ticking the box and pressing OK
    // takes the proposal.
    BackFolder->setText(QDir::toNativeSeparators(
        !Folder.isEmpty() ? Folder : QDir(Host.ListDir()).filePath(QStringLiteral("Backups")) + u'/'));
    const TListBackupLimits limits = Host.ListBackupLimits();
    MaxSizeGB->setValue(HeldToRange(sizeRange, limits.MaxSizeGB));
    MaxAgeMonths->setValue(HeldToRange(ageRange, limits.MaxAgeMonths));

    // The versions follow the selected name: a click makes a row current
    // before it selects it, so the selection's own signal is the one.
    connect(ListNames, &QListWidget::itemSelectionChanged, this, &TAutoBackupDi::ListNamesClick);
    // The row number is dropped because ListBackupsClick asks SelectedVersion for the current row
    // itself.
    connect(ListBackups, &QListWidget::currentRowChanged, this, [this](int) { ListBackupsClick(); });
    connect(RevertBut, &QPushButton::clicked, this, &TAutoBackupDi::RevertButClick);
    connect(OpenBut, &QPushButton::clicked, this, &TAutoBackupDi::OpenButClick);
    connect(DelBut, &QPushButton::clicked, this, &TAutoBackupDi::DelButClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button4, &QPushButton::clicked, this, &TAutoBackupDi::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TAutoBackupDi::Button5Click);
    connect(OKSettingBut, &QPushButton::clicked, this, &TAutoBackupDi::OKSettingButClick);
    resize(620, 420);
}

// The watcher is a child of the window and would be deleted with it; dropping it first means that
// no folder signal arrives during the rest of the destruction.
TAutoBackupDi::~TAutoBackupDi()
{
    StopWatching();
}

// Asked of the host at each call, so a deletion is checked against the list folders in use at that
// moment.
QStringList TAutoBackupDi::RefusedFolders() const
{
    return {Host.ListDir(), Host.ThemeListDir()};
}

// A current item need not be selected in Qt, so both are required. The result is empty when no
// list is chosen, which ListNamesClick takes as no versions to show.
QString TAutoBackupDi::SelectedName() const
{
    const QListWidgetItem* item = ListNames->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Row n of ListBackups is entry n of Dates. The pointer goes into that vector, so it is valid only
// until ListNamesClick rebuilds it; null means that no version is chosen.
const TAutoBackupDi::TBackupItem* TAutoBackupDi::SelectedVersion() const
{
    const int row = ListBackups->currentRow();
    return row >= 0 && row < int(Dates.size()) ? &Dates[size_t(row)] : nullptr;
}

// The watcher is down while the folder is read and comes back at the end, so callers that stopped
// it before changing files need not restart it. An empty name leaves no list selected, and an
// empty Folder shows empty lists and a total of zero.
void TAutoBackupDi::SetFiles(const QString& name)
{
    StopWatching();
    Backups.clear();
    qint64 total = 0;
    if (!Folder.isEmpty()) {
        Backups = ListBackupFiles(Folder);
        const QDir dir(Folder);
        for (const QString& f : Backups)
            total += QFileInfo(dir.filePath(f)).size();
    }
    // Written as the limit box beside it writes its figure.
    TotSizeLab->setText(MaxSizeGB->locale().toString(double(total) / double(qint64(1) << 30), 'f', 2)
                        + MaxSizeGB->suffix());
    // Signals are held back while the names are replaced and the row is set, so ListNamesClick
    // runs once, by the direct call below, and not on a half-filled list.
    ListNames->blockSignals(true);
    ListNames->clear();
    ListNames->addItems(Folder.isEmpty() ? QStringList() : ListBackupNames(Folder));
    ListNames->setCurrentRow(-1);
    if (!name.isEmpty())
        for (int i = 0; i < ListNames->count(); ++i)
            if (ListNames->item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
                ListNames->setCurrentRow(i);
    ListNames->blockSignals(false);
    ListBackups->clear();
    // Called by hand since the selection signal was blocked; it also clears Dates, which still
    // holds the versions shown before.
    ListNamesClick();
    StartWatching();
}

// Rebuilds Dates and ListBackups together for the selected name. A version gets a row only after
// it has been opened as a word list, which is also where its word count comes from, so a long
// history means that many lists are read.
void TAutoBackupDi::ListNamesClick()
{
    Dates.clear();
    ListBackups->blockSignals(true);
    ListBackups->clear();
    const QString name = SelectedName();
    if (!name.isEmpty()) {
        const QLocale locale;
        for (const TListBackupVersion& v : ListBackupVersions(Folder, name)) {
            uint32_t words = 0;
            try {
                TWordList l(v.Path);
                if (!l.Status)
                    continue;
                words = l.NumWords;
            } catch (const std::exception&) {
                continue; // not readable as a list: not shown
            }
            ListBackups->addItem(locale.toString(v.Date, QLocale::ShortFormat) + u'\t'
                                 + QStringLiteral("%1 palabras").arg(words) + u'\t' + QString::number(v.Size / 1024)
                                 + QStringLiteral(" KB"));
            // Added only after the row itself, and skipped versions get neither, which keeps the
            // row numbers and the indexes of Dates equal.
            Dates.push_back({v.Date, v.Path});
        }
    }
    ListBackups->blockSignals(false);
    // No row is current after the refill, so this turns the three action buttons off until a
    // version is picked.
    ListBackupsClick();
}

void TAutoBackupDi::ListBackupsClick()
{
    const bool chosen = SelectedVersion() != nullptr;
    for (QPushButton* b : {RevertBut, OpenBut, DelBut})
        b->setEnabled(chosen);
}

// Common end of reverting and opening, which differ only in the target name. The window closes on
// success alone; after a cancel or an error the watcher is started again and the user can choose
// another version.
void TAutoBackupDi::PlaceVersion(const QString& version, const QString& target)
{
    // Placing a version can also write to the backup folder, as the current file is kept there;
    // without this stop the window's own work would queue a refresh.
    StopWatching();
    TWordListNameList& lists = Host.Lists();
    // Looks for a loaded list with the target's name. When there is none, the index is negative
    // and a null list is passed, so only the file is placed.
    const int at = lists.IndexOf(QFileInfo(target).completeBaseName());
    try {
        THistoryBusy busy;
        // The version is copied beside the list first; only a whole copy
        // replaces it, and the list's current file is kept as a backup.
        PlaceDroppedList(version, target, at >= 0 ? lists.GetList(at) : nullptr);
    } catch (const EAbort&) {
        StartWatching();
        return;
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kHistoryCaption, MB_ICONERROR);
        StartWatching();
        return;
    }
    // Set before accept(), so the name is there when the caller sees the dialog accepted.
    RestoreName = target;
    accept();
}

// The target takes the name of the list the backup belongs to, so the version replaces that list.
void TAutoBackupDi::RevertButClick()
{
    if (const TBackupItem* v = SelectedVersion())
        PlaceVersion(v->F, QDir(Host.ListDir()).filePath(BackupListName(v->F) + QStringLiteral(".lst")));
}

// The target keeps the backup's own file name, so the version comes in beside the current list
// instead of replacing it.
void TAutoBackupDi::OpenButClick()
{
    if (const TBackupItem* v = SelectedVersion())
        PlaceVersion(v->F, QDir(Host.ListDir()).filePath(QFileInfo(v->F).fileName()));
}

void TAutoBackupDi::DelButClick()
{
    const TBackupItem* v = SelectedVersion();
    if (!v)
        return;
    StopWatching();
    // A copy, because v points into Dates and a refresh rebuilds that vector.
    const QString path = v->F;
    if (!RemoveProgramFile(path, TRemoveWhy::ListBackup))
        MsgBoxWnd(this, QStringLiteral("No se puede eliminar %1.").arg(QDir::toNativeSeparators(path)), kHistoryCaption,
                  MB_ICONERROR);
    // Runs after a failed deletion too: the folder is read again either way, the same list stays
    // selected if it still has versions, and the watcher restarts.
    SetFiles(SelectedName());
}

void TAutoBackupDi::Button5Click()
{
    if (MsgBoxWnd(this,
                  QStringLiteral("¿Estás seguro de que quieres eliminar permanentemente todas las versiones "
                                 "antiguas de todas las listas de palabras?"),
                  kHistoryCaption, MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    DeleteAllBackups(true);
}

// With refresh the folder is read again and shown. Without it only the watcher returns, for
// Button4Click, which moves to another folder and refreshes there.
void TAutoBackupDi::DeleteAllBackups(bool refresh)
{
    StopWatching();
    {
        THistoryBusy busy;
        // Only files named as backups go, and never from the list folders.
        DeleteAllListBackups(Folder, RefusedFolders());
    }
    if (refresh)
        SetFiles(QString());
    else
        StartWatching();
}

// The order matters: the user confirms, then picks, and only then are the old versions deleted, so
// cancelling either dialog leaves them alone. The deletion must come before Folder changes, since
// DeleteAllBackups works on the folder that Folder names.
void TAutoBackupDi::Button4Click()
{
    if (MsgBoxWnd(this,
                  QStringLiteral("Cambiar la carpeta eliminará cualquier versión antigua en la carpeta de respaldo "
                                 "actual."),
                  kHistoryCaption, MB_OKCANCEL | MB_ICONQUESTION)
        == IDCANCEL)
        return;
    const std::optional<QString> picked
        = ExecFolderDialog(this, {BackFolder->text(), QDir::fromNativeSeparators(BackFolder->text())});
    if (!picked || picked->isEmpty())
        return;
    DeleteAllBackups(false);
    // Folder is held with forward slashes and a final slash, as OKSettingButClick also builds it;
    // native separators are for display only.
    QString folder = QDir::fromNativeSeparators(*picked);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    Folder = folder;
    try {
        // The limits already stored are passed back, not the figures in the boxes, which are saved
        // only by OK.
        Host.SaveListBackupSettings(Folder, Host.ListBackupLimits());
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kHistoryCaption, MB_ICONERROR);
    }
    BackFolder->setText(QDir::toNativeSeparators(Folder));
    UseBackup->setChecked(true);
    SetFiles(QString());
}

// Saves the folder and the limits in one call. With the box unticked the folder stays empty, which
// turns backups off. If saving fails, the message is shown, Folder keeps its value and the window
// stays open.
void TAutoBackupDi::OKSettingButClick()
{
    StopWatching();
    TListBackupLimits limits;
    limits.MaxSizeGB = MaxSizeGB->value();
    limits.MaxAgeMonths = MaxAgeMonths->value();
    QString folder;
    if (UseBackup->isChecked()) {
        folder = QDir::fromNativeSeparators(BackFolder->text());
        if (!folder.endsWith(u'/'))
            folder += u'/';
    }
    try {
        Host.SaveListBackupSettings(folder, limits);
    } catch (const std::exception& e) {
        MsgBoxWnd(this, ExceptionText(e), kHistoryCaption, MB_ICONERROR);
        StartWatching();
        return;
    }
    Folder = folder;
    // Closes as rejected although the settings were saved, because acceptance stands for a placed
    // version with its file in RestoreName.
    reject();
}

// Queuing also matters because SetFiles deletes the watcher, which must not happen while that
// object is still sending this signal. The selected name is read when the refresh runs, so a
// choice made in between is kept.
void TAutoBackupDi::DirChanged()
{
    // The refresh runs on the window's thread, and not at all once the
    // window is gone.
    QMetaObject::invokeMethod(
        this, [this] { SetFiles(SelectedName()); }, Qt::QueuedConnection);
}

bool TAutoBackupDi::Watching() const
{
    return m_watcher != nullptr;
}

// Drops the earlier watcher first, so there is at most one. With backups off, or while the folder
// does not exist, none is made and Watching() is false.
void TAutoBackupDi::StartWatching()
{
    StopWatching();
    if (Folder.isEmpty() || !QFileInfo(Folder).isDir())
        return;
    m_watcher = new QFileSystemWatcher(QStringList{Folder}, this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &TAutoBackupDi::DirChanged);
}

// May be called again at any time: deleting a null pointer does nothing, and clearing the pointer
// keeps Watching() right.
void TAutoBackupDi::StopWatching()
{
    delete m_watcher;
    m_watcher = nullptr;
}

bool TAutoBackupDi::eventFilter(QObject* o, QEvent* e)
{
    if (o == BackFolder && e->type() == QEvent::MouseButtonRelease)
        OpenLocalFolder(QDir::fromNativeSeparators(BackFolder->text()));
    // The label's event is passed on even after the folder was opened, so normal handling goes on.
    return QDialog::eventFilter(o, e);
}

} // namespace qlx
