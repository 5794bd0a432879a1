#include "shell/Startup.h"

#include "base/CheckedFile.h"
#include "base/FileNameBytes.h"
#include "grid/ClueRichEdit.h"
#include "clues/PuzzleClues.h"

#include "platform/ui/MsgBoxDialog.h"
#include "platform/ui/OutsideWaitWindow.h"
#include "platform/ui/GuardedApplication.h"
#include "base/ui/HintForm.h"
#include "base/ui/Icons.h"
#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/ClueEditorHost.h"
#include "shell/CommandServer.h"
#include "platform/MsgBox.h"
#include "shell/Main.h"
#include "settings/ProductRegistry.h"
#include "shell/Recovery.h"
#include "shell/Splash.h"
#include "shell/Themes.h"
#include "settings/StartLanguage.h"
#include "wordlists/WordListChange.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QStatusBar>
#include <QLocale>
#include <QLockFile>
#include <QTranslator>
#include <QPointer>
#include <QProcess>

#include <atomic>
#include <cstdio>
#include <memory>

namespace qlx {

namespace {
std::atomic<bool> g_restart{false};
std::atomic<int> g_exitCode{0};
// Held from a start's look for a running program until its own server
// listens, so that two starts at once do not both become the program.
std::unique_ptr<QLockFile> g_startLock;
} // namespace

// ---- the ports of the running program --------------------------------------

int IStartupPorts::RunBatch(const QStringList& args)
{
    QByteArray json;
    if (args.isEmpty()) {
        // The commands come from standard input, block by block.
        QFile in;
        if (in.open(stdin, QIODevice::ReadOnly))
            json = in.readAll();
    } else {
        QFile f;
        if (OpenFileForReading(f, args.first()))
            json = f.readAll();
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        std::fputs("Error opening json file\n", stdout);
        return 1;
    }
    // A document without commands would do nothing and look as if it had
    // run: it is an error.
    if (!doc.object().value(QStringLiteral("commands")).isArray()) {
        std::fputs("No hay comandos en el archivo JSON\n", stdout);
        return 1;
    }
    try {
        const QString warning = TextImportWarning(RunListCommands(doc.object()));
        if (!warning.isEmpty())
            std::fprintf(stderr, "%s\n", warning.toLocal8Bit().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", ExceptionText(e).toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

void IStartupPorts::ApplyTheme(const QString& theme)
{
    SetTheme(theme);
}
void IStartupPorts::CreateClueEditor(TMain& main)
{
    CreateMainClueEditor(main);
}

void IStartupPorts::HideDictionaryCommands()
{
    HideClueEditorDictionary();
}
int IStartupPorts::ReopenRecoveryCopies(TMain& main)
{
    return main.Recovery->Restore();
}

void IStartupPorts::SaveRecoveryFiles(TMain& main)
{
    main.Recovery->SaveRecoveryFiles();
}

bool IStartupPorts::CloseQuery(TMain& main)
{
    const QList<TCWWin*> windows = main.PuzzleWindows();
    for (int i = 0; i < windows.size(); ++i) {
        if (!windows[i]->FormCloseQuery()) {
            // The windows that agreed stay open and working.
            for (int j = 0; j < i; ++j)
                windows[j]->CloseRefused();
            return false;
        }
    }
    return true;
}

bool IStartupPorts::CanTerminateApp(TMain& main)
{
    for (TCWWin* w : main.PuzzleWindows()) {
        if (!w->CanTerminateApp())
            return false;
    }
    return true;
}

TOpenResult IStartupPorts::OpenFile(TMain& main, const QString& fileName)
{
    TCWWin* form = nullptr;
    try {
        main.OpenFile(fileName, false, false, form);
    } catch (const EAbort&) {
        return TOpenResult::Reported;
    }
    return form ? TOpenResult::Opened : TOpenResult::Failed;
}

TOpenResult IStartupPorts::OpenDefTemplate(TMain& main)
{
    TCWWin* form = nullptr;
    try {
        main.OpenDefTemplate(form);
    } catch (const EAbort&) {
        return TOpenResult::Failed;
    }
    if (!form)
        return TOpenResult::Failed;
    form->TheGrid->FileState().FName = UntitledName();
    form->UpdateCaption();
    return TOpenResult::Opened;
}

void IStartupPorts::ShowStartWizard(TMain& main)
{
    main.ShowStartWiz();
}

QStringList IStartupPorts::LoadWordLists(const QString& listDir)
{
    TMain* main = MainForm();
    if (!main)
        return {};
    main->SyncWordLists(listDir);
    return main->LoadedListNames();
}

void IStartupPorts::FreeWordLists()
{
}

void IStartupPorts::Restart()
{
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}

IStartupPorts& DefaultStartupPorts()
{
    static IStartupPorts ports;
    return ports;
}

// ---- entry ----------------------------------------------------------------

namespace {

// The toolkit's file-type names ("Folder", "File") moved to a context of
// their own that the installed translations do not know yet; their texts
// are still there under the file dialog's context.
class TToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        QString t = QTranslator::translate(context, sourceText, disambiguation, n);
        if (t.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            t = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return t;
    }
};

} // namespace

bool InstallToolkitTranslations(const QString& languageCode)
{
    // The toolkit's own dialogs and buttons (file dialogs, Yes/No, OK)
    // speak the edition's language; without its translations they stay in
    // English.
    const QString lang = languageCode.left(2).toLower();
    if (lang.isEmpty() || lang == QStringLiteral("en") || !QCoreApplication::instance())
        return false;
    // Once for the process: a start that hands its request to a running
    // program needs them for its busy box, before the program's own start.
    static QPointer<QTranslator> installed;
    if (installed && installed->language().startsWith(lang, Qt::CaseInsensitive))
        return true;
    auto* translator = new TToolkitTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_") + lang, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

bool ApplyProgramLocale(const QString& languageCode)
{
    const QString lang = languageCode.left(2).toLower();
    const QLocale locale(lang);
    if (lang.isEmpty() || locale.language() == QLocale::C)
        return false;
    QLocale::setDefault(locale);
    return true;
}

bool ApplyToolkitTimeLocale(const QString& languageCode)
{
    const QString lang = languageCode.left(2).toLower();
    const QLocale locale(lang);
    if (lang.isEmpty() || locale.language() == QLocale::C || !qEnvironmentVariableIsEmpty("LC_ALL"))
        return false;
    // The variable stands only while the toolkit reads it: the C library
    // reads the same environment when the application object is made, and a
    // time locale it has not installed would drop it to plain ASCII for
    // every category.
    const bool had = qEnvironmentVariableIsSet("LC_TIME");
    const QByteArray saved = qgetenv("LC_TIME");
    qputenv("LC_TIME", (locale.name() + QStringLiteral(".UTF-8")).toLatin1());
    // The system locale's language stays the environment's; only its dates
    // follow the time category.
    const QDate probe(2026, 12, 14);
    const bool taken
        = QLocale::system().toString(probe, QLocale::LongFormat) == locale.toString(probe, QLocale::LongFormat);
    if (had)
        qputenv("LC_TIME", saved);
    else
        qunsetenv("LC_TIME");
    return taken;
}

bool IsBatchStart(const QStringList& args)
{
    return !args.isEmpty() && args.first() == QStringLiteral("-c");
}

bool IsShellCommandStart(const QStringList& args)
{
    return !args.isEmpty() && args.first().toUpper() == QStringLiteral("-E");
}

QStringList AbsoluteFileArgs(QStringList args)
{
    // File names are relative to the folder the program was started in;
    // the main window moves to the puzzle folder before it opens them.
    // Every argument of a start with files is a file name, whatever its
    // first character; the first "--" only ends the options, so that a
    // name such as "-E" can follow it.
    if (IsShellCommandStart(args))
        return args;
    QStringList files;
    bool optionsEnded = false;
    for (const QString& arg : args) {
        if (!optionsEnded && arg == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        files << AbsoluteFileName(arg);
    }
    return files;
}

QStringList ProgramArguments(int argc, char** argv)
{
    // A file name is bytes: one that is not UTF-8 keeps them, so that the
    // file it names is the one opened and saved.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << FileNameFromBytes(QByteArrayView(argv[i]));
    return args;
}

void SetStartExitCode(int code)
{
    g_exitCode = code;
}

int StartExitCode()
{
    return g_exitCode;
}

void PrintToErrorOutput(const QStringList& lines)
{
    TellErrorOutput(lines);
}

std::optional<int> IStartupPorts::SendToRunningProgram(const QStringList& args)
{
    if (args.isEmpty())
        return std::nullopt;
    const QString name = CommandServerName();
    if (name.isEmpty())
        return std::nullopt;
    // Held while this start looks for a running program, and, when it finds
    // none, until its own server listens; a program found, it goes at once,
    // so that other starts do not wait for this one's macro.
    g_startLock = std::make_unique<QLockFile>(name + QStringLiteral(".lock"));
    if (!g_startLock->tryLock(30000))
        g_startLock.reset(); // a start that hangs holding it: go on without
    TCommandRequest request;
    if (IsShellCommandStart(args))
        request.macroLines = MacroArgumentLines(args.mid(1));
    else
        request.openFiles = args;
    QStringList told;
    TSendOptions options;
    options.timeoutMs = kSenderWaitMs;
    options.told = &told;
    options.connected = [] {
        g_startLock.reset();
    };
    const TSendResult result = SendRequest(name, request, options);
    if (result == TSendResult::NoServer)
        return std::nullopt;
    PrintToErrorOutput(told);
    if (result == TSendResult::Busy) {
        // Started from the desktop (a double-click), nobody reads the error
        // output: the user sees a box.
        if (!NoDisplay())
            MsgBox(ProgramBusyText(), QStringLiteral("Quorlex"), MB_OK | MB_ICONWARNING);
        return 1;
    }
    return result == TSendResult::Ran ? 0 : 1;
}

void IStartupPorts::StartCommandServer(TMain& main)
{
    // Another account may hold the folder: the user is told that other
    // starts will not reach this program, rather than finding two.
    const QString name = CommandServerName();
    if (name.isEmpty() || !main.StartCommandServer(name)) {
        PrintToErrorOutput({CannotListenText()});
        main.statusBar()->showMessage(CannotListenText());
    }
    g_startLock.reset();
}

void RequestRestart()
{
    g_restart = true;
}

bool RestartRequested()
{
    return g_restart;
}

void CancelRestart()
{
    g_restart = false;
}

TStartup::TStartup(IStartupPorts& ports, QStringList args, TStartupOptions options)
    : m_ports(ports)
    , m_args(std::move(args))
    , m_options(std::move(options))
{
    if (m_options.exeDir.isEmpty())
        m_options.exeDir = QCoreApplication::applicationDirPath();
}

TStartup::~TStartup()
{
    delete m_splash.data();
    delete m_main;
}

std::optional<int> TStartup::Begin()
{
    const TStartLanguage language = ReadStartLanguage(m_options.exeDir);
    InstallToolkitTranslations(language.languageCode);
    ApplyProgramLocale(language.languageCode);

    // The stored visual style, read only when this user already has a key.
    try {
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        if (reg.OpenKeyReadOnly(language.ProductKey()))
            m_ports.ApplyTheme(reg.ReadString(QStringLiteral("Windows theme")));
    } catch (const std::exception&) {
        // The default style stays.
    }

    // The application's name only: a display name would be added to every
    // window title again.
    QApplication::setApplicationName(QStringLiteral("Quorlex"));
    // Work folders a crashed run left behind.
    RemoveStaleTempFolders();

    auto* splash = new TSplash(language.VersionedTitle());
    splash->show();
    splash->repaint();
    m_splash = splash;

    TMainStart start;
    start.exeDir = m_options.exeDir;
    start.language = language;
    start.productEnv = TProductEnv::ForUser(language.ProductKey(), language.VersionedTitle(), language.defaultName);
    start.ports = &m_ports;
    start.args = m_args;
    start.splash = splash;
    start.splashClock.start();
    start.splashMinimumMs = m_options.splashMinimumMs;

    m_main = new TMain;
    try {
        m_main->DoOnCreate(std::move(start));
    } catch (const ENotInstalled&) {
        delete m_main;
        m_main = nullptr;
        delete m_splash.data();
        return kExitNotInstalled;
    }
    m_ports.CreateClueEditor(*m_main);
    return std::nullopt;
}

int TStartup::End(int loopResult)
{
    // A new instance must find no server of this one.
    if (m_main)
        m_main->StopCommandServer();
    // The settings are written and the main window gone before a new
    // instance starts, so the new one reads what this one kept.
    delete m_main;
    m_main = nullptr;
    delete m_splash.data();
    RemoveKeptTempFolders();
    ClearThemeSetting();
    if (g_restart.exchange(false))
        m_ports.Restart();
    return loopResult;
}

int RunQlx(int argc, char** argv)
{
    // A save past the file-size limit fails with a message instead of
    // ending the program with the user's edits.
    IgnoreFileSizeSignal();
    QStringList args = ProgramArguments(argc, argv);
    IStartupPorts& ports = DefaultStartupPorts();
    if (IsBatchStart(args)) {
        // Nothing of the windowed program runs: no registry, no config.ini.
        QCoreApplication app(argc, argv);
        return ports.RunBatch(args.mid(1));
    }
    args = AbsoluteFileArgs(args);
    // Before the application object exists: the toolkit reads the locale of
    // its file dialogs' dates then. The executable's folder holds config.ini.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString languageCode = ReadStartLanguage(QFileInfo(exe).absolutePath()).languageCode;
    ApplyToolkitTimeLocale(languageCode);
    // Without a screen a script still runs, telling its messages on the
    // error output; a start that would only show windows is refused below.
    const bool noScreen = NoScreenReachable();
    if (noScreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TGuardedApplication app(argc, argv);
    // The busy box of a start the running program takes has the edition's
    // buttons too.
    InstallToolkitTranslations(languageCode);
    QApplication::setOrganizationName(QStringLiteral("Quorlex"));
    SetUpProgramIcons();
    InstallQtMsgBoxResponder();
    InstallHintForm();
    InstallOutsideWaitWindow();
    // A box nobody can see would wait for ever.
    SetNoDisplay(DisplaylessPlatform());
    // Clue records take clue text through the rich edit.
    SetClueRtfConverter(ClueRtfToText);
    // Messages shown before the main window (a file named on the command
    // line that cannot be opened) must not end the program when they close;
    // the deferred start turns this back on once the main window shows.
    QApplication::setQuitOnLastWindowClosed(false);
    // A program already running takes the files or the macro of this start.
    if (const auto sent = ports.SendToRunningProgram(args))
        return *sent;
    if (noScreen && !(IsShellCommandStart(args) && args.size() > 1)) {
        // Windows nobody can see would wait for ever.
        PrintToErrorOutput({QStringLiteral("No hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY están definidas): sin "
                                           "ella Quorlex solo corre una macro («qlx -E \"[OPEN(...)]...\"»).")});
        return 1;
    }
    TStartup startup(ports, args);
    if (const auto code = startup.Begin())
        return *code;
    ports.StartCommandServer(*startup.Main());
    const int loop = startup.End(app.exec());
    return StartExitCode() != 0 ? StartExitCode() : loop;
}

} // namespace qlx
