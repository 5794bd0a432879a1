#pragma once
// The windows of backup and restore: the list of files to take, with the
// settings box, and the wait window shown while an archive is read or
// written.

#include "shell/Backup.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace qlx {

class TBackWaitDi;

class TBackupListForm : public QDialog {
    Q_OBJECT
public:
    explicit TBackupListForm(QWidget* owner);

    // Ticks every line when any is unticked; unticks all when all are ticked.
    void CheckAllBoxClick();

    QListWidget* ListBox = nullptr;
    QCheckBox* IncSettings = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QPushButton* CheckAllBox = nullptr;
};

// The real windows: the list form, modal, and the wait window.
class TBackupWindows : public IBackupWindows {
public:
    ~TBackupWindows() override;
    bool ChooseFiles(QWidget* owner, const QStringList& names, std::vector<bool>& ticked,
                     bool* includeSettings) override;
    void BeginWait(QWidget* owner, const QString& buttonCaption) override;
    bool Progress(const QString& fileName) override;
    void EndWait() override;

private:
    QPointer<TBackWaitDi> m_wait;
};

} // namespace qlx
