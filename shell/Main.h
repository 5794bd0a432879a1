#pragma once
// The main window: a multiple-document frame that holds every puzzle window,
// the settings of the product key, the loaded word lists and the maker's
// dictionary library. Its creation reads the settings and queues the
// deferred start; its destruction writes the settings back.

#include "shell/DictLib.h"
#include "shell/MainSettings.h"
#include "shell/ProductRegistry.h"
#include "shell/StartLanguage.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>

class QMdiArea;
class QTimer;

namespace qlx {

class IStartupPorts;

// What the entry hands to the main window's creation.
struct TMainStart {
    QString exeDir;            // program folder (install prefix), no trailing "/"
    TStartLanguage language;   // of config.ini
    TProductEnv productEnv;    // folders for a first start
    IStartupPorts* ports = nullptr;
    QStringList args;          // command-line arguments, without the program
    QPointer<QWidget> splash;  // shown since splashClock started
    QElapsedTimer splashClock;
    int splashMinimumMs = 1200;
};

class TMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    QMdiArea* MdiArea() const { return m_mdi; }

    // Creation: opens the product key (a first start copies the machine
    // settings; a missing installation raises ENotInstalled), reads the
    // settings, loads the word lists and queues the deferred start.
    void DoOnCreate(TMainStart start);
    // Shut-down: unregisters the dictionary library, frees the lists and,
    // unless NoSaveSettings, writes the settings back. Runs once.
    void DoOnDestroy();

    // The first start of a user ("Use Count" 0).
    void FirstRunSetup();

    // The product key, opened anew on every call.
    std::unique_ptr<TRegistry> Registry() const;
    int32_t ReadRegInt(const QString& name, int32_t def) const;
    QString ReadRegString(const QString& name) const;
    void SaveRegString(const QString& name, const QString& value) const;
    void SaveReg(const QString& name, bool value) const;
    void SaveRegInt(const QString& name, int32_t value) const;

    // Word lists of the list folder (and, unless noThemes, the theme lists).
    void LoadWordLists(bool noThemes);
    void ReadThemeLists();
    // The settings folder, with trailing "/".
    QString AppDataPath() const;
    // Binds the dictionary library; hides the dictionary commands without it.
    void CheckVantrel();
    // Shows or hides the tool bar's puzzle commands.
    void UpdateButtons(bool enable);
    // Tells the deferred start has run (the splash is gone).
    bool Started() const { return m_started; }
    // Shown after the deferred start; mirrors the puzzle commands' state.
    bool PuzzleCommandsShown() const { return m_puzzleCommandsShown; }

    // The end of the user's session: true when the program may end. With
    // recovery copies on, no save question is asked: the copies are written.
    bool QueryEndSession();

    // The deferred start (private message 1608), queued by DoOnCreate.
    Q_INVOKABLE void DeferredStart();

    TMainSettings S;
    QString ExeDir;
    QString ProductKey;
    QString DefaultName;
    QString LanguageCode;
    QStringList WordLists;   // display names, sorted case-insensitively
    QStringList ThemeLists;  // theme-list names, sorted
    int OpenNum = 0;
    bool NotInstalled = false;
    bool NoSaveSettings = false;
    bool FHasModal = false;
    int64_t LastBackupTime = 0;
    TDictLib DictLib;
    QTimer* AutoBackupTimer = nullptr;

signals:
    // Emitted when the main window was made visible by the deferred start.
    void startFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowOpenError(const QString& fileName);
    void FinishSplash();

    QMdiArea* m_mdi = nullptr;
    TMainStart m_start;
    TProductEnv m_env;
    bool m_created = false;
    bool m_destroyed = false;
    bool m_started = false;
    bool m_puzzleCommandsShown = true;
};

// The one main window of the program (null before it is created).
TMain* MainForm();

// The interval of the auto-backup timer in milliseconds, computed in 64 bits
// and kept within what a timer takes.
int AutoBackupIntervalMs(int64_t seconds);

} // namespace qlx
