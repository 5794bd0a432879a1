#pragma once
// The install wizard and the two replace questions of the copying step.

#include "install/Back.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace qlx {

// "Sustituir Lista": "Sí" (kReplaceListYes), "No" (kReplaceListNo),
// "&Renombrar versión antigua" (kReplaceListRename).
class TReplaceListDi : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceListDi(const QString& text, QWidget* parent = nullptr);
};

// "Instalar": "&Sí", "&No", "Si &a todo", "No a &todo" (kReplaceYes,
// kReplaceNo, kReplaceYesToAll, kReplaceNoToAll).
class TReplaceDi : public QDialog {
    Q_OBJECT
public:
    explicit TReplaceDi(const QString& text, QWidget* parent = nullptr);
};

// Starts the installed program at the end of the wizard; tests install a
// fake. The default refuses to start it for the superuser.
using TProgramStarter = std::function<bool(const QString& program)>;
TProgramStarter SetProgramStarter(TProgramStarter starter);

class TMainInstallDi : public QDialog, private IBackUi {
    Q_OBJECT
public:
    // sourceFolder: the setup's own folder, whose files are installed.
    explicit TMainInstallDi(const QString& sourceFolder, QWidget* parent = nullptr);
    ~TMainInstallDi() override;

    TBack& Back() { return m_back; }
    bool Finished() const { return m_finished; }

    void SetDefaultDir();
    // The first step: the language notes and the folder page; in a silent
    // run every page then runs its Next action by itself.
    void OKBtnClick();
    void CancelBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class TPage { Dir, Wait, Eng, Icon, Done };

    void NextClick();
    void BrowseClick();
    void StartInstall();
    void ShowLanguagePage();
    void ApplyLanguagePage();
    void ShowIconPage();
    void MakeIconsAndFinish();
    void ShowDonePage();
    void ShowPage(TPage page);

    int AskReplaceList(const QString& text) override;
    int AskReplace(const QString& text) override;
    void ShowFile(const QString& name) override;
    void ShowProgress(int position) override;

    TBack m_back;
    TPage m_page = TPage::Dir;
    bool m_finished = false;
    bool m_askClose = true;
    bool m_closed = false; // the user confirmed a cancel
    QString m_userLanguage;

    QStackedWidget* m_pages = nullptr;
    QPushButton* m_okBtn = nullptr;
    QPushButton* m_cancelBtn = nullptr;
    QPushButton* m_advBtn = nullptr;
    QGroupBox* m_advOptions = nullptr;
    QLineEdit* m_dirEdit = nullptr;
    QCheckBox* m_allUsers = nullptr;
    QLabel* m_instLab = nullptr;
    QProgressBar* m_progress = nullptr;
    QRadioButton* m_usEng = nullptr;
    QRadioButton* m_ukEng = nullptr;
    QRadioButton* m_canEng = nullptr;
    QRadioButton* m_auEng = nullptr;
    QCheckBox* m_langListBut = nullptr;
    QCheckBox* m_defaultLangBut = nullptr;
    QList<QCheckBox*> m_iconBoxes;
};

// The setup program: routes the command line, refuses while the main
// program runs, then installs, launches the uninstaller or uninstalls.
// programPath is the running program's file. Returns the exit status.
int RunSetup(const QString& programPath, const QStringList& args);

// main() of the setup program.
int SetupMain(int argc, char** argv);

} // namespace qlx
