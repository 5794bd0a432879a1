#include "shell/Main.h"
#include "base/ui/WindowKeys.h"
#include "clues/ui/CharMapDi.h"
#include "clues/ui/ClueEdit.h"
#include "wordlists/ui/AnagDi.h"
#include "wordlists/ui/AutoFindDi.h"
#include "wordlists/ui/WordFindDi.h"

#include "fill/ui/StatDi.h"

#include "base/Hints.h"
#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/WindowProcs.h"
#include "base/Random.h"
#include "clues/ClueDatabase.h"
#include "clues/ui/ReviewDi.h"
#include "platform/CrashReport.h"
#include "fill/BackgroundFiller.h"
#include "fill/ProSettings.h"
#include "grid/ui/GridControl.h"
#include "base/ui/Controls.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "wordlists/DictDetect.h"
#include "wordlists/ListUpdate.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/WordListChange.h"
#include "wordlists/ui/ListUpdateDialogs.h"
#include "newpuzzle/Sudoku.h"
#include "newpuzzle/ui/StartWizDi.h"
#include "shell/CWWin.h"
#include "shell/CommandServer.h"
#include "shell/Startup.h"
#include "shell/Backup.h"
#include "shell/Recovery.h"
#include "shell/Startup.h"
#include "shell/StartupPorts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>
#include <QSessionManager>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <climits>

namespace qlx {

namespace {
TMain* g_main = nullptr;

// The value naming a dictionary library the user chose (an absolute path).
const QString kDictLibSetting = QStringLiteral("Dictionary library");
} // namespace

TMain* MainForm()
{
    return g_main;
}

int AutoBackupIntervalMs(int64_t seconds)
{
    if (seconds <= 0)
        return 0;
    const int64_t ms = seconds > INT_MAX / 1000 ? int64_t(INT_MAX) : seconds * 1000;
    return int(std::min<int64_t>(ms, INT_MAX));
}

namespace {

// Placements kept in the product key, opened anew for every value. Windows
// that go after the main window (its children) still save theirs: the store
// then opens the key by its path and keeps the main window's last word on
// NoSaveSettings.
class TMainPlacementStore : public IPlacementStore {
public:
    explicit TMainPlacementStore(const TMain& main, const QString& productKey)
        : m_main(&main)
        , m_productKey(productKey)
    {
    }
    void Detach(bool noSave)
    {
        m_noSave = noSave;
        m_main = nullptr;
    }
    std::optional<QByteArray> Read(const QString& valueName) override
    {
        const std::unique_ptr<TRegistry> reg = Open();
        if (!reg || reg->GetDataType(valueName) != TRegDataType::rdBinary)
            return std::nullopt;
        return reg->ReadBinary(valueName);
    }
    void Write(const QString& valueName, const QByteArray& bytes) override
    {
        // After a restore the settings on disk are the restored ones: the
        // windows closing now must not overwrite them.
        if (m_main ? m_main->NoSaveSettings : m_noSave)
            return;
        if (const std::unique_ptr<TRegistry> reg = Open())
            reg->WriteBinary(valueName, bytes);
    }

private:
    std::unique_ptr<TRegistry> Open() const
    {
        if (m_main)
            return m_main->Registry();
        auto reg = std::make_unique<TRegistry>(HKEY_CURRENT_USER);
        if (!reg->OpenKey(m_productKey, false))
            return nullptr;
        return reg;
    }

    const TMain* m_main;
    QString m_productKey;
    bool m_noSave = false;
};

// The character map follows the active puzzle window unless the clue
// editor, which gives it a target of its own, is shown.
class TMainCharMapHost : public ICharMapHost {
public:
    explicit TMainCharMapHost(TMain& main)
        : m_main(main)
    {
    }
    bool ClueEditorVisible() const override
    {
        const TEditDi* editor = ClueEditor();
        return editor && editor->isVisible();
    }
    TGrid* ActiveGrid() const override
    {
        const TCWWin* w = m_main.ActiveCWWin();
        return w ? w->TheGrid : nullptr;
    }

private:
    TMain& m_main;
};

} // namespace

TMain::TMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Quorlex"));
    m_charMapHost = std::make_unique<TMainCharMapHost>(*this);
    SetCharMapHost(m_charMapHost.get());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    setCentralWidget(m_mdi);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    resize(1024, 720);
    AutoBackupTimer = new QTimer(this);
    AutoBackupTimer->setObjectName(QStringLiteral("AutoBackupTimer"));
    Recovery = new TRecovery(*this, AutoBackupTimer);
    CreateMenus();
    CreateOptionsMenu();
    CreateHelpMenu();
    // Activation runs for a puzzle window that becomes the working one.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
        if (auto* cw = qobject_cast<TCWWin*>(w)) {
            m_working = cw;
            cw->DoActivate();
        }
    });
    setAcceptDrops(true);
    // Keys pressed anywhere in this window find the puzzle's menu items in
    // their current state, not only keys pressed on the grid.
    qApp->installEventFilter(this);
    InstallForeignReaders();
    // Puzzle windows give their grids checkers of the fill subsystem.
    SetBackgroundFillerFactory(MakeBackgroundFillerFactory());
    // Sudoku grids are checked and generated by the solver of newpuzzle/.
    RegisterSudokuSolver();
    InstallListBackupNotice();
    // Dialogs below the shell reach the help pages through this window.
    SetHelpTopicOpener([this](int context) { return ShowHelp(context); });
    g_main = this;
}

TMain::~TMain()
{
    SetHelpTopicOpener(nullptr);
    // The wizard calls back into this window as it goes: it goes first,
    // while the workspace and the puzzle windows are still there.
    if (TStartWizDi* wizard = StartWizard(); wizard && wizard->parent() == this)
        delete wizard;
    FreeCharMapDi();
    SetCharMapHost(nullptr);
    // The statistics window saves its settings through this window's
    // registry: it goes while the registry is there.
    delete m_statDi.data();
    // Puzzle windows outlive this body (children go last): their clue
    // databases go back to the pool while it exists.
    for (TCWWin* w : findChildren<TCWWin*>())
        w->ReleaseDatabase();
    if (CrashSource && CrashReportSource() == CrashSource.get())
        SetCrashReportSource(nullptr);
    DoOnDestroy();
    if (m_placementStore)
        static_cast<TMainPlacementStore*>(m_placementStore.get())->Detach(NoSaveSettings);
    if (g_main == this)
        g_main = nullptr;
}

void TMain::DoOnCreate(TMainStart start)
{
    m_start = std::move(start);
    m_env = m_start.productEnv;
    S.RefillNumSmall = 10;
    S.RefillNumLarge = 100;
    LastBackupTime = QDateTime::currentMSecsSinceEpoch();
    Recovery->LastBackupTime = SteadyTicks();
    S.AutoBackUpSeconds = 120;
    S.ExtraClueGridColumns = QStringList{DateFieldDisplayName()};
    S.ReviewCitationColor = 0x808080;
    S.ReviewTagColor = 0x3CB371;
    ExeDir = m_start.exeDir;
    while (ExeDir.size() > 1 && ExeDir.endsWith(QLatin1Char('/')))
        ExeDir.chop(1);
    ProductKey = m_start.language.ProductKey();
    DefaultName = m_start.language.defaultName;
    LanguageCode = m_start.language.languageCode;
    m_env.productKey = ProductKey;
    m_env.versionedTitle = m_start.language.VersionedTitle();
    m_env.defaultName = DefaultName;
    m_env.hideSplash = [this] {
        if (m_start.splash)
            m_start.splash->hide();
    };
    S.GlobalDefaultList = DefaultName;
    Randomize();
    // A first start gives the user an empty default clue database.
    m_env.createEmptyClueDatabase = [](const QString& fileName) {
        try {
            TClueDatabase(fileName, true, eqAccents);
        } catch (const std::exception&) {
            // Without it the user can still create databases later.
        }
    };

    // A first start copies the machine settings here; a missing
    // installation ends the program.
    std::unique_ptr<TRegistry> reg;
    try {
        reg = OpenProductRegistry(m_env, true);
    } catch (const ENotInstalled&) {
        NotInstalled = true;
        throw;
    }

    // A restore cut short by a kill is undone before any list is read.
    const QString restoreProblem = RecoverInterruptedRestore(RestoreJournalFile());

    TSettingsEnv senv;
    senv.exeDir = ExeDir;
    senv.defaultName = DefaultName;
    senv.languageCode = LanguageCode;
    senv.loadWordLists = [this](const QString&, const QString&) {
        LoadWordLists(false);
        return WordLists;
    };
    // The folders are needed by the list loading in the middle of reading.
    ReadMainSettings(*reg, senv, S);
    if (!restoreProblem.isEmpty())
        MsgBox(restoreProblem, QStringLiteral("Backup"), MB_OK | MB_ICONWARNING);
    MoveOldLookupLists();
    // What a killed run left beside the user's files goes.
    const auto folderOf = [](const QString& file) {
        return file.isEmpty() ? QString() : QFileInfo(file).path();
    };
    QStringList leftoverFolders{S.ListDir,
                                S.ThemeListDir,
                                S.DatabaseDir,
                                S.ExportFormatDir,
                                LookupFilesDir(),
                                folderOf(S.SettingFile),
                                folderOf(HivePath(HKEY_CURRENT_USER)),
                                folderOf(reg->ReadString(QStringLiteral("Last list backup"))),
                                S.ListBackupDir,
                                S.CurrentFolder};
    // The folders puzzles were saved in: a save killed between its last two
    // steps is finished there, before its staged file could count as a
    // leftover.
    try {
        leftoverFolders += Recovery->SaveFolders();
    } catch (const std::exception&) {
    }
    for (const QString& f : S.RecentFiles)
        leftoverFolders << folderOf(f);
    const std::vector<TFinishedSave> finishedSaves = FinishInterruptedSaves(leftoverFolders);
    Recovery->FinishedSaves = finishedSaves;
    if (!finishedSaves.empty()) {
        QStringList shown;
        for (const TFinishedSave& f : finishedSaves)
            shown << QDir::toNativeSeparators(f.Target);
        MsgBox(QStringLiteral("El programa se cerró cuando terminaba de guardar; se completó el guardado de:\n\n%1")
                   .arg(shown.join(u'\n')),
               QStringLiteral("Quorlex"), MB_OK | MB_ICONINFORMATION);
    }
    const QStringList leftovers = RemoveLeftovers(leftoverFolders, {S.TemplateDir, S.GridLibraryDir});
    if (!leftovers.isEmpty())
        MsgBox(LeftoversRemovedText(leftovers), QStringLiteral("Quorlex"), MB_OK | MB_ICONINFORMATION);
    // Windows find their placements in this key from here on.
    m_placementStore = std::make_shared<TMainPlacementStore>(*this, ProductKey);
    SetPlacementStore(m_placementStore);
    GetSize(this, QStringLiteral("Main"));
    // Replaced word lists are copied here; list changes show their progress.
    SetListBackupFolder(S.ListBackupDir);
    InstallListWindows();
    // The list dialogs offer the loaded lists, as they are at each opening.
    SetOpenListsProvider([this] {
        std::vector<TListChoice> lists;
        for (int i = 0; i < LoadedLists.Count(); ++i)
            if (TWordList* l = LoadedLists.GetList(i))
                lists.push_back({LoadedLists.Name(i), l});
        return lists;
    });
    SetClueListOrder({S.ShowRecentCluesFirst, S.PunctInsensitiveClueSorting});
    reg->CloseKey();
    reg.reset();
    ApplyMainSettings();

    if (!S.CurrentFolder.isEmpty() && !QDir::setCurrent(S.CurrentFolder))
        QDir::setCurrent(ExeDir + QStringLiteral("/Rompecabezas"));

    if (S.UseCount == 0)
        FirstRunSetup();
    if (S.V11fullinst == -1)
        OfferOldClueConversion();
    LoadFillSettings();
    LoadTemplateLists();

    m_created = true;
    // The end of the session asks the puzzles through QueryEndSession.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
            if (!QueryEndSession())
                manager.cancel();
        });
    }
    QMetaObject::invokeMethod(this, &TMain::DeferredStart, Qt::QueuedConnection);
    AutoBackupTimer->setInterval(AutoBackupIntervalMs(S.AutoBackUpSeconds));
    Recovery->WatchIdle();
    InstallTerminationHandler(*this);
    InstallCrashReports();
}

void TMain::ApplyMainSettings()
{
    SetNoURLs(S.NoURLs);
    DefaultFindMinScore = S.ListUsages.MinFindWordScore & 0xFF;
    SetHintsOffMask(S.ShownHints);
    SetHintsOffNames(S.ShownHintNames);
    ApplyDisplaySettings(S);
}

void TMain::FirstRunSetup()
{
    // An English installation ships one list for every variant, its scores
    // marked per variant: the chosen variant's scores are set once. The
    // rewrite replaces the list whole, so a failure leaves it as shipped.
    if (LanguageCode.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0) {
        const int at = LoadedLists.IndexOf(DefaultName);
        if (TWordList* l = at >= 0 ? LoadedLists.GetList(at) : nullptr)
            l->ChangeInstallScores(S.EnglishLanguage);
    }
    // The dictionary programs already installed get their entries; a
    // failure leaves the list as it was and does not stop the start.
    try {
        auto reg = Registry();
        if (reg->OpenKey(QStringLiteral("Dicts"), true))
            DetectInstalledDicts(*reg);
    } catch (const std::exception&) {
    }
    // The count marks the first-run work as done.
    SaveRegInt(QStringLiteral("Use Count"), 1);
    S.UseCount = 1;
}

QString TMain::FillSettingsFile() const
{
    if (S.SettingFile.isEmpty())
        return {};
    return QFileInfo(NormalizePath(S.SettingFile)).absolutePath() + QStringLiteral("/FillSettings.ini");
}

void TMain::LoadFillSettings()
{
    const QString file = FillSettingsFile();
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    try {
        ProSettings().ReadWriteFile(file, false);
    } catch (const std::exception&) {
        // A damaged file: the defaults stay.
    }
}

void TMain::SaveFillSettings()
{
    const QString file = FillSettingsFile();
    if (file.isEmpty())
        return;
    try {
        ProSettings().ReadWriteFile(file, true);
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Rellenar grilla"), MB_OK | MB_ICONERROR);
    }
}

std::unique_ptr<TRegistry> TMain::Registry() const
{
    return OpenProductRegistry(m_env, true);
}

void TMain::SaveSize(QWidget* form, const QString& name, QWidget* panel, QWidget* panel2) const
{
    qlx::SaveSize(form, name, panel, panel2);
}

bool TMain::GetSize(QWidget* form, const QString& name, const QString& widHi, QWidget* panel, QWidget* panel2) const
{
    return qlx::GetSize(form, name, widHi, panel, panel2);
}

bool TMain::GetSizeOnly(QWidget* form, const QString& name) const
{
    return qlx::GetSizeOnly(form, name);
}

int32_t TMain::ReadRegInt(const QString& name, int32_t def) const
{
    return ReadRegIntDef(*Registry(), name, def);
}

QString TMain::ReadRegString(const QString& name) const
{
    return Registry()->ReadString(name);
}

void TMain::SaveRegString(const QString& name, const QString& value) const
{
    Registry()->WriteString(name, value);
}

void TMain::SaveReg(const QString& name, bool value) const
{
    Registry()->WriteInteger(name, value ? 1 : 0);
}

void TMain::SaveRegInt(const QString& name, int32_t value) const
{
    Registry()->WriteInteger(name, value);
}

void TMain::LoadWordLists(bool noThemes)
{
    IStartupPorts& ports = m_start.ports ? *m_start.ports : DefaultStartupPorts();
    QStringList names = ports.LoadWordLists(S.ListDir);
    names.sort(Qt::CaseInsensitive);
    WordLists = names;
    if (!noThemes)
        ReadThemeLists();
}

void TMain::ReadThemeLists()
{
    QStringList names;
    const QDir dir(S.ThemeListDir);
    for (const QFileInfo& fi : dir.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        if (fi.suffix().compare(QStringLiteral("txt"), Qt::CaseInsensitive) != 0)
            continue;
        const QString name = fi.completeBaseName();
        if (name.compare(QStringLiteral("BLACKLIST"), Qt::CaseInsensitive) != 0)
            names << name;
    }
    names.sort();
    ThemeLists = names;
}

QString TMain::AppDataPath() const
{
    const QString file = NormalizePath(S.SettingFile);
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : file.left(slash + 1);
}

void TMain::CheckVantrel()
{
    QString userPath;
    try {
        userPath = NormalizePath(ReadRegString(kDictLibSetting));
    } catch (const std::exception&) {
    }
    const QString path = TDictLib::LibraryPath(ExeDir, userPath);
    if (path.isEmpty() || !DictLib.Bind(path)) {
        if (m_start.ports)
            m_start.ports->HideDictionaryCommands();
    }
}

void TMain::UpdateButtons(bool enable)
{
    if (m_mdi) {
        // Runs after a closing window has hidden itself: only the puzzles
        // still shown count, so the last one's close hides the commands and
        // any other's does not.
        int shown = 0;
        for (const QMdiSubWindow* w : m_mdi->subWindowList())
            shown += w->isVisible() ? 1 : 0;
        if (enable ? m_mdi->subWindowList().size() > 1 : shown > 0)
            return;
    }
    m_puzzleCommandsShown = enable;
    if (QToolBar* bar = findChild<QToolBar*>(QStringLiteral("ToolBar1"))) {
        for (const char* name : {"SaveButton", "FindButton", "WebUploadBut", "AutoFillButton", "ChangeDirecButton",
                                 "UndoButton", "EditClueButton", "PropertyButton", "ReviewBut"}) {
            if (QAction* a = bar->findChild<QAction*>(QLatin1String(name)))
                a->setVisible(enable);
        }
    }
    if (WindowMenu1)
        WindowMenu1->menuAction()->setVisible(enable);
    if (FileMenu) {
        for (const char* name : {"Save1", "Saveas1", "Saveastemplate1", "Applysettingsfromtemplate1", "Close1",
                                 "Information1", "Print1", "Headers1"}) {
            if (QAction* a = FileMenu->findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
                a->setVisible(enable);
        }
    }
    if (TabPanel) {
        if (QAction* a = TabPanel->findChild<QAction*>(QStringLiteral("SudCheckBut")))
            a->setVisible(false);
        TabPanel->setVisible(enable && ShowTabPanel);
    }
    // The last puzzle went: the windows that show a puzzle go too.
    if (!enable) {
        if (TReviewDi* review = ReviewWindow())
            review->close();
        delete m_statDi.data();
        CloseNotepad();
    }
}

void TMain::ShowOpenError(const QString& fileName)
{
    MsgBox(QStringLiteral("No se pudo abrir ") + fileName, QStringLiteral("Error"), MB_OK | MB_ICONERROR);
}

void TMain::DeferredStart()
{
    IStartupPorts& ports = m_start.ports ? *m_start.ports : DefaultStartupPorts();
    int opened = 0;
    bool ddeStart = false;
    CheckVantrel();
    const QStringList& args = m_start.args;
    if (!args.isEmpty() && args.first().toUpper() == QStringLiteral("-E")) {
        ddeStart = true;
        UpdateButtons(false);
    } else {
        try {
            opened += ports.ReopenRecoveryCopies(*this);
        } catch (...) {
            // Recovery is a courtesy: a copy that cannot be read is skipped.
        }
        for (const QString& arg : args) {
            TOpenResult result = TOpenResult::Failed;
            try {
                result = ports.OpenFile(*this, arg);
            } catch (...) {
                result = TOpenResult::Failed;
            }
            if (result != TOpenResult::Opened) {
                // An open that told the user why it failed is not reported twice.
                if (result != TOpenResult::Reported)
                    ShowOpenError(arg);
                break;
            }
            ++opened;
            if (!arg.endsWith(QStringLiteral(".puz"), Qt::CaseInsensitive)) {
                const QString full = QFileInfo(arg).absoluteFilePath();
                S.RecentFiles.removeIf([&](const QString& f) { return f == arg || NormalizePath(f) == full; });
            }
        }
        if (opened == 0) {
            TOpenResult result = TOpenResult::Failed;
            try {
                result = ports.OpenDefTemplate(*this);
            } catch (...) {
                result = TOpenResult::Failed;
            }
            if (result == TOpenResult::Opened) {
                OpenNum = 1;
            } else {
                if (result == TOpenResult::Failed)
                    MsgBox(QStringLiteral("No se puede abrir la plantilla por defecto: ") + S.DefTemplate,
                           QStringLiteral("Error al abrir"), MB_OK | MB_ICONERROR);
                UpdateButtons(false);
            }
        }
        QCoreApplication::processEvents();
    }
    FinishSplash();
    if (!ddeStart && opened == 0 && S.ShowNewAtStart)
        ports.ShowStartWizard(*this);
    // "-E" and a macro, with no program running to take it: this one runs
    // it (every line of every argument), tells its script on the error
    // output what failed or did nothing, and ends with code 1 when it did
    // not run through.
    if (ddeStart && args.size() > 1) {
        QTimer::singleShot(0, this, [this, lines = MacroArgumentLines(args.mid(1))] {
            QStringList told;
            const TMacroResult result = ExecuteMacroLines(lines, &told);
            PrintToErrorOutput(told);
            if (result != TMacroResult::Ran) {
                SetStartExitCode(1);
                close();
            }
        });
    }
}

void TMain::FinishSplash()
{
    HideSplash();
    show();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    // Puzzles maximized while this window was hidden took its title, with
    // the name of the puzzle maximized before them, for their own: each is
    // maximized again on the plain title, so the title names one puzzle,
    // the working one.
    TCWWin* active = ActiveCWWin();
    for (TCWWin* w : PuzzleWindows()) {
        if (!w->isMaximized() || w->isHidden())
            continue;
        w->showNormal();
        setWindowTitle(QStringLiteral("Quorlex"));
        w->showMaximized();
    }
    setWindowTitle(QStringLiteral("Quorlex"));
    if (active) {
        m_mdi->setActiveSubWindow(active);
        active->RefreshTitle();
    }
    m_started = true;
    emit startFinished();
}

void TMain::HideSplash()
{
    if (m_start.splash) {
        while (m_start.splashClock.isValid() && m_start.splashClock.elapsed() < m_start.splashMinimumMs) {
            m_start.splash->repaint();
            QThread::msleep(10);
        }
        m_start.splash->hide();
        delete m_start.splash.data();
    }
    m_start.splash = nullptr;
}

bool TMain::event(QEvent* event)
{
    // A modal dialog blocks the main window: drops and shell commands wait.
    if (event->type() == QEvent::WindowBlocked)
        FHasModal = true;
    else if (event->type() == QEvent::WindowUnblocked)
        FHasModal = false;
    if (event->type() == TPostedMessage::EventType()) {
        if (static_cast<TPostedMessage*>(event)->Msg == UM_REFILL)
            RerunVocabWizard();
        return true;
    }
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowActivate)
        ReactivateWorkingWindow();
    return handled;
}

bool TMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched)
        && static_cast<QWidget*>(watched)->isWindow()) {
        // A dialog fits the screen at any scale: what does not fit scrolls.
        // Once more after the dialog has placed itself.
        auto* dialog = static_cast<QWidget*>(watched);
        // A dialog not placed yet centres itself over its window as it shows,
        // after this: fitting it now must not count as placing it.
        const bool placed = dialog->testAttribute(Qt::WA_Moved);
        FitWindowToScreen(dialog);
        if (!placed)
            dialog->setAttribute(Qt::WA_Moved, false);
        QTimer::singleShot(0, dialog, [dialog] { FitWindowToScreen(dialog); });
    }
    const auto* closing = watched->isWidgetType() ? static_cast<QWidget*>(watched) : nullptr;
    if (event->type() == QEvent::Hide && closing && closing->isWindow()
        && (closing->isModal() || (closing->windowType() == Qt::Tool && closing->parentWidget()))) {
        // When a modal dialog closes, the window system does not always give
        // the activation back (without a window manager it never does):
        // without it no key of the menus would act until a click. A tool
        // window counts as active while its owner is, even when the window
        // manager never gave it the keys: when it closes nothing moves the
        // focus, so the control that had it last takes it back.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible() || QApplication::activeModalWidget())
                return;
            if (!QApplication::activeWindow())
                activateWindow();
            else if (QApplication::activeWindow() == this && !QApplication::focusWidget())
                (focusWidget() ? focusWidget() : this)->setFocus(Qt::ActiveWindowFocusReason);
        });
    }
    if (EnterKeptByTextBox(watched, *event) || CtrlTabLeavesTextBox(watched, *event))
        return true;
    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) && watched->isWidgetType()
        && watched == QApplication::focusWidget()) {
        // A tool window's own keys act in it before this window's items (its
        // mnemonics before a text box drops a stray Alt letter).
        auto* w = static_cast<QWidget*>(watched);
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::ShortcutOverride ? ClaimToolWindowKey(w, key) : RunToolWindowKey(w, key)) {
            event->accept();
            return true;
        }
    }
    if (StrayAltKey(watched, *event) || EnterPressesFocusedButton(watched, *event))
        return true;
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QMenu*>(watched)) {
        // The help key of an open menu is the menu's own (below), not this
        // window's shortcut.
        const auto& key = *static_cast<QKeyEvent*>(event);
        if (key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        // A modal window blocks the help key of this window; F1 inside it
        // opens its own topic all the same.
        const auto& key = *static_cast<QKeyEvent*>(event);
        // An open menu takes the keys, and the help key then means the
        // highlighted item.
        if (auto* menu = qobject_cast<QMenu*>(watched);
            menu && key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier) {
            ShowHelp(MenuHelpContext(menu));
            return true;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier
            && static_cast<QWidget*>(watched)->window() == modal) {
            HelpKey();
            return true;
        }
    }
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched != this) {
        // A window placed by the program (beside its owner, where it was
        // left on another monitor) still opens wholly on the screen.
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (w->isWindow() && w->testAttribute(Qt::WA_Moved) && type != Qt::Popup && type != Qt::ToolTip
            && type != Qt::SplashScreen && !(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            FitFormToMonitor(w);
    }
    if (event->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        TCWWin* puzzle = w->window() == this ? ActiveCWWin() : nullptr;
        // The grid's own filter has run already for keys pressed on it.
        if (puzzle && w != puzzle->Control)
            puzzle->RefreshShortcutItem(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()));
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMain::ReactivateWorkingWindow()
{
    // Back from a dialog the area activates no window by itself, so the
    // puzzle's keys would wait for a click on the grid. The keyboard goes
    // back to the puzzle unless a control of the main window has it.
    if (!m_mdi || m_mdi->activeSubWindow() || !m_working || m_working->isHidden()
        || !m_mdi->subWindowList().contains(m_working.data()))
        return;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this && !m_mdi->isAncestorOf(focus) && focus != m_mdi)
        return;
    m_mdi->setActiveSubWindow(m_working.data());
}

bool TMain::QueryEndSession()
{
    IStartupPorts& ports = m_start.ports ? *m_start.ports : DefaultStartupPorts();
    if (S.AutoBackUpSeconds == 0)
        return ports.CloseQuery(*this);
    if (!ports.CanTerminateApp(*this))
        return false;
    try {
        ports.SaveRecoveryFiles(*this);
    } catch (const std::exception& e) {
        // Without complete copies the session must not end unasked.
        m_endRefusal = ExceptionText(e);
        return false;
    }
    return true;
}

void TMain::closeEvent(QCloseEvent* event)
{
    // Lists being rewritten on the thread pool must reach their end.
    // A refused close also drops the restart that waited for it.
    if (ListUpdateRunning()) {
        event->ignore();
        CancelRestart();
        return;
    }
    IStartupPorts& ports = m_start.ports ? *m_start.ports : DefaultStartupPorts();
    if (m_created && !SessionEnding && !ports.CloseQuery(*this)) {
        event->ignore();
        CancelRestart();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted()) {
        CancelRestart();
        return;
    }
    AutoBackupTimer->stop();
    if (m_created) {
        try {
            ports.SaveRecoveryFiles(*this);
        } catch (const std::exception&) {
            // The list on disk still names complete copies of an earlier pass.
        }
    }
}

void TMain::EndSessionBySignal()
{
    if (SessionEnding)
        return;
    m_endRefusal.clear();
    if (!QueryEndSession()) {
        // The program goes on: the next end signal is heard again, and the
        // user learns why this one was refused.
        ListenForTermination();
        if (!m_endRefusal.isEmpty())
            MsgBox(QStringLiteral("Se pidió cerrar el programa, pero no se pudieron guardar las copias de "
                                  "recuperación, así que sigue abierto para no perder sus cambios. Guarde sus "
                                  "rompecabezas.\n\n")
                       + m_endRefusal,
                   QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        return;
    }
    // With copies written, nothing is asked again on the way out.
    SessionEnding = S.AutoBackUpSeconds != 0;
    close();
}

void TMain::DoOnDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // A trim still running ends before the program does.
    ListBackupTimerFree();
    // The word tools write their pending list changes while the lists and
    // this window's services are still there.
    delete m_wordFindDi;
    delete m_autoFindDi;
    delete m_anagDi;
    if (!m_created || NotInstalled)
        return;
    DictLib.Unbind();
    ThemeLists.clear();
    if (m_start.ports)
        m_start.ports->FreeWordLists();
    WordLists.clear();
    LoadedLists.Empty();
    if (NoSaveSettings)
        return;
    // A settings file that cannot be written stays as it was; the user is
    // told once why this session's settings are not kept.
    QString failure;
    try {
        SaveSize(this, QStringLiteral("Main"));
    } catch (const ERegistryException& e) {
        failure = e.Message();
    } catch (const std::exception&) {
        // The window opens where it was last saved.
    }
    try {
        S.CurrentFolder = QDir::currentPath();
        S.ShownHints = HintsOffMask();
        S.ShownHintNames = HintsOffNames();
        WriteShutdownSettings(*Registry(), S);
    } catch (const ERegistryException& e) {
        if (failure.isEmpty())
            failure = e.Message();
    } catch (const std::exception& e) {
        if (failure.isEmpty())
            failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty())
        MsgBox(QStringLiteral("No se pudo guardar la configuración; se conserva la anterior.\n\n") + failure,
               QStringLiteral("Error"), MB_OK | MB_ICONERROR);
}

} // namespace qlx
