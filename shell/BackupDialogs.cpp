// The list and wait windows of backup and restore.

#include "shell/BackupDialogs.h"
#include "base/ui/ModalDialogs.h"

#include "wordlists/ui/SmallListDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

// Builds the file list and wait windows for backup and restore, and hands them out through one
// replaceable interface pointer. ChooseFiles fills a list form, runs it modally and copies the
// ticks back to the caller by index. For the long job, BeginWait comes first, Progress is called
// with each file name and tells by its result whether to go on, and EndWait removes the window.
// Those three share m_wait, so one wait window exists at a time.
TBackupListForm::TBackupListForm(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("BackupListForm"));
    setWindowTitle(QStringLiteral("Seleccionar archivos"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Lista de archivos:"), this);
    layout->addWidget(label);
    ListBox = new QListWidget(this);
    ListBox->setObjectName(QStringLiteral("ListBox"));
    label->setBuddy(ListBox);
    layout->addWidget(ListBox, 1);
    IncSettings = new QCheckBox(QStringLiteral("Configuración del programa"), this);
    IncSettings->setObjectName(QStringLiteral("IncSettings"));
    IncSettings->setChecked(true);
    layout->addWidget(IncSettings);
    auto* buttons = new QHBoxLayout;
    CheckAllBox = new QPushButton(QStringLiteral("Marcar todo"), this);
    CheckAllBox->setObjectName(QStringLiteral("CheckAllBox"));
    buttons->addWidget(CheckAllBox);
    buttons->addStretch(1);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(CheckAllBox, &QPushButton::clicked, this, &TBackupListForm::CheckAllBoxClick);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 360);
}

void TBackupListForm::CheckAllBoxClick()
{
    // Starts true, so an empty list falls through both loops unchanged. With ticks on, off, on it
    // ends false and all three become ticked; the next click finds them all ticked and clears
    // them.
    bool allTicked = true;
    for (int i = 0; i < ListBox->count(); ++i)
        allTicked = allTicked && ListBox->item(i)->checkState() == Qt::Checked;
    const Qt::CheckState state = allTicked ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < ListBox->count(); ++i)
        ListBox->item(i)->setCheckState(state);
}

TBackupWindows::~TBackupWindows()
{
    delete m_wait;
}

bool TBackupWindows::ChooseFiles(QWidget* owner, const QStringList& names, std::vector<bool>& ticked,
                                 bool* includeSettings)
{
    TBackupListForm form(owner);
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, form.ListBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Every item was just added unticked, so this one call ticks them all and the form opens with
    // everything chosen.
    form.CheckAllBoxClick();
    // A null includeSettings means the caller has no settings to offer: the box is hidden and
    // unticked.
    form.IncSettings->setVisible(includeSettings != nullptr);
    form.IncSettings->setChecked(includeSettings && *includeSettings);
    if (owner)
        form.move(owner->geometry().center() - form.rect().center());
    // On cancel, neither ticked nor *includeSettings has been touched.
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    // Sized to names, whose order the unsorted list keeps, so ticked[i] belongs to names[i].
    ticked.assign(size_t(names.size()), false);
    for (int i = 0; i < form.ListBox->count(); ++i)
        ticked[size_t(i)] = form.ListBox->item(i)->checkState() == Qt::Checked;
    if (includeSettings)
        *includeSettings = form.IncSettings->isChecked();
    return true;
}

void TBackupWindows::BeginWait(QWidget* owner, const QString& buttonCaption)
{
    // A wait window left from an earlier run is replaced; deleting a null pointer does nothing.
    delete m_wait;
    m_wait = new TBackWaitDi(owner);
    m_wait->setObjectName(QStringLiteral("BackWaitDi"));
    m_wait->CancelBtn->setText(buttonCaption);
    m_wait->show();
    // Lets the window paint before the caller's work occupies the thread.
    QApplication::processEvents();
}

bool TBackupWindows::Progress(const QString& fileName)
{
    // Delivers a pending click on the cancel button before the flag is read.
    QApplication::processEvents();
    if (!m_wait || m_wait->Cancelled)
        return false;
    m_wait->FName->setText(QFileInfo(fileName).fileName());
    QApplication::processEvents();
    // Events just handled may have cancelled or destroyed the window; the QPointer then reads
    // null, hence the second test.
    return m_wait && !m_wait->Cancelled;
}

void TBackupWindows::EndWait()
{
    delete m_wait;
}

namespace {

IBackupWindows* g_backupWindows = nullptr;

} // namespace

IBackupWindows* SetBackupWindows(IBackupWindows* windows)
{
    // The previous pointer goes back to the caller, who can restore it later; null brings back the
    // built-in windows. Ownership is not taken.
    IBackupWindows* old = g_backupWindows;
    g_backupWindows = windows;
    return old;
}

IBackupWindows& BackupWindows()
{
    if (g_backupWindows)
        return *g_backupWindows;
    static TBackupWindows real;
    return real;
}

} // namespace qlx
