#pragma once
// The history of the word lists, "Historial de la lista de palabras": the old
// versions kept in the backup folder, by list, newest first; a version is
// reverted to, opened as a list of its own or deleted. Its second page sets
// the backup folder and the limits of its trim. The window follows the
// folder while it is open.

#include "wordlists/ListBackups.h"

#include <QDateTime>
#include <QDialog>

#include <vector>

class QCheckBox;
class QDoubleSpinBox;
class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace qlx {

class IWordListManHost;

class TAutoBackupDi : public QDialog {
    Q_OBJECT
public:
    TAutoBackupDi(QWidget* owner, IWordListManHost& host);
    ~TAutoBackupDi() override;

    IWordListManHost& Host;

    QTabWidget* Pages;
    QWidget* VersionsTab;
    QWidget* SettingsTab;
    QListWidget* ListNames;
    QListWidget* ListBackups;
    QPushButton* RevertBut;
    QPushButton* OpenBut;
    QPushButton* DelBut;
    QPushButton* Button1;
    QCheckBox* UseBackup;
    QLabel* BackFolder;
    QPushButton* Button4;
    QDoubleSpinBox* MaxSizeGB;
    QDoubleSpinBox* MaxAgeMonths;
    QLabel* TotSizeLab;
    QPushButton* Button5;
    QPushButton* OKSettingBut;
    QPushButton* Button3;

    // The versions of the selected list, as ListBackups shows them.
    struct TBackupItem {
        QDateTime Date;
        QString F;
    };
    std::vector<TBackupItem> Dates;
    QStringList Backups; // the backup files of the folder
    QString Folder; // the folder the history reads (empty: backups off)
    // The list file that reverting or opening wrote, for the manager.
    QString RestoreName;

    // Reads the folder again and shows it, selecting the list `name`.
    void SetFiles(const QString& name);
    void ListNamesClick();
    void ListBackupsClick();
    void RevertButClick();
    void OpenButClick();
    void DelButClick();
    void Button5Click();
    void DeleteAllBackups(bool refresh);
    void Button4Click();
    void OKSettingButClick();
    // Called when the folder changed: a refresh queued to the window.
    void DirChanged();
    bool Watching() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QFileSystemWatcher* m_watcher = nullptr;
    void StartWatching();
    void StopWatching();
    // Puts a backup version in the list folder as target (the list of that
    // name, when loaded, takes it) and closes the window naming it; a
    // failure is shown and the window stays.
    void PlaceVersion(const QString& version, const QString& target);
    QString SelectedName() const;
    const TBackupItem* SelectedVersion() const;
    QStringList RefusedFolders() const;
};

} // namespace qlx
