// The main window's services to the rest of the program: the shared clue
// databases that grids and dialogs borrow by file name, the loaded word
// lists, the black list, helper programs and the reports of unexpected
// errors.

#include "shell/Main.h"
#include "shell/MenuCommand.h"

#include "clues/ClueDatabase.h"
#include "platform/OutsideProgram.h"
#include "richtext/RichDocument.h"
#include "clues/ui/AddPuzCluesDi.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "newpuzzle/ui/StartWizDi.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/Language.h"
#include "base/OSProcs.h"
#include "platform/CrashReport.h"
#include "platform/Registry.h"
#include "shell/Startup.h"
#include "shell/StartupPorts.h"
#include "wordlists/WordList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QInputDialog>
#include <QProcess>
#include <QStatusBar>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QVersionNumber>

#include <QDir>
#include <QFileInfo>

namespace qlx {

namespace {

const QString kDatabaseExt = QStringLiteral(".cluedatabase");

// One spelling per file: the canonical path of an existing file, else the
// cleaned absolute path. Case counts, as it does for the file system.
QString DatabaseKey(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString TMain::FullDataFilename(const QString& fileName) const
{
    if (fileName.isEmpty())
        return fileName;
    QString s = fileName;
    if (!s.contains(u'/') && !s.contains(u'\\'))
        s = QDir(S.DatabaseDir).filePath(s);
    if (!s.endsWith(kDatabaseExt, Qt::CaseInsensitive))
        s += kDatabaseExt;
    return s;
}

TClueDatabase* TMain::GetDatabase(const QString& fileName, bool noExceptions, bool create)
{
    Q_UNUSED(noExceptions); // never raises: null means "not available"
    if (fileName.isEmpty())
        return nullptr;
    const QString key = DatabaseKey(fileName);
    auto it = Databases.find(key);
    if (it != Databases.end()) {
        ++it->second->RefCount;
        return it->second.get();
    }
    if (!create && !QFileInfo(key).isFile())
        return nullptr;
    try {
        auto db = std::make_unique<TClueDatabase>(key, true, eqAccents);
        TClueDatabase* raw = db.get();
        Databases.emplace(key, std::move(db));
        // The key may have changed now that the file exists.
        const QString now = DatabaseKey(key);
        if (now != key) {
            auto node = Databases.extract(key);
            node.key() = now;
            Databases.insert(std::move(node));
        }
        return raw;
    } catch (const std::exception&) {
        return nullptr;
    }
}

void TMain::FreeDatabase(TClueDatabase* db)
{
    if (!db)
        return;
    if (db->RefCount > 0) {
        --db->RefCount;
        return;
    }
    for (auto it = Databases.begin(); it != Databases.end(); ++it) {
        if (it->second.get() == db) {
            Databases.erase(it);
            return;
        }
    }
}

QStringList TMain::GetDatabaseNames() const
{
    QStringList names;
    const QDir dir(S.DatabaseDir);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*") + kDatabaseExt}, QDir::Files, QDir::Name))
        names << f.completeBaseName();
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString TMain::DatabaseDisplayName(const QString& fileName) const
{
    // A bare name is one of the databases' folder.
    if (!fileName.contains(u'/') && !fileName.contains(u'\\'))
        return fileName.endsWith(kDatabaseExt, Qt::CaseInsensitive) ? fileName.chopped(kDatabaseExt.size()) : fileName;
    const QFileInfo info(fileName);
    const QString folder = QDir::cleanPath(info.absolutePath());
    if (folder.compare(QDir::cleanPath(QFileInfo(S.DatabaseDir).absoluteFilePath()), Qt::CaseInsensitive) == 0)
        return info.completeBaseName();
    QString s = QDir::cleanPath(info.absoluteFilePath());
    if (s.endsWith(kDatabaseExt, Qt::CaseInsensitive))
        s.chop(kDatabaseExt.size());
    return s;
}

TAddPuzCluesServices TMain::AddPuzCluesServices()
{
    TAddPuzCluesServices s;
    s.Pool = this;
    s.ReadInt = [this](const QString& name, int def) {
        return int(ReadRegInt(name, def));
    };
    s.WriteInt = [this](const QString& name, int value) {
        SaveRegInt(name, value);
    };
    s.AskNewName = [](QWidget* owner) {
        return QInputDialog::getText(owner, QStringLiteral("Base De Datos De Pista"),
                                     QStringLiteral("Nombre de base de datos:"));
    };
    s.Status = [this](const QString& text) {
        statusBar()->showMessage(text);
    };
    return s;
}

// ---- what opening and saving a puzzle ask of the main window ------------------

namespace {

class TMainGridFileHost : public IGridFileHost {
public:
    explicit TMainGridFileHost(TMain& main)
        : m_main(main)
    {
    }

    QStringList WordListNames() const override { return m_main.WordLists; }
    QString DefaultListName() const override { return m_main.DefaultName; }
    QString GlobalDefaultList() const override
    {
        return m_main.S.GlobalListUsage ? m_main.S.GlobalDefaultList : QString();
    }
    QString DatabaseDir() const override { return m_main.S.DatabaseDir; }
    // A puzzle names its database: shared when open, opened when the file
    // exists; a missing or broken file leaves the puzzle without one and is
    // never created.
    IGridClueDatabase* GetDatabase(const QString& fileName) override
    {
        return m_main.GetDatabase(fileName, true, false);
    }
    QString DatabaseFileName(const IGridClueDatabase* db) const override { return db ? db->GetFName() : QString(); }
    IGridClueDatabase* LendDatabase(const QString& fileName, bool create) override
    {
        return m_main.GetDatabase(fileName, false, create);
    }
    void FreeDatabase(IGridClueDatabase* db) override { m_main.FreeDatabase(dynamic_cast<TClueDatabase*>(db)); }
    QString PlainTextOfRich(const QString& rich) const override
    {
        return rich.startsWith(QLatin1String("{\\rtf")) ? RTFToPlainText(rich) : rich;
    }
    int ScreenPixelsPerInch() const override { return qlx::ScreenPixelsPerInch(); }

private:
    TMain& m_main;
};

} // namespace

IGridFileHost* TMain::GridFileHost()
{
    if (!GridFileHostImpl)
        GridFileHostImpl = std::make_unique<TMainGridFileHost>(*this);
    return GridFileHostImpl.get();
}

// ---- word lists ----------------------------------------------------------------

bool TMain::SyncWordLists(const QString& listDir)
{
    QStringList files;
    for (const QFileInfo& fi : QDir(listDir).entryInfoList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name)) {
        if (fi.suffix().compare(QStringLiteral("lst"), Qt::CaseInsensitive) == 0)
            files << fi.fileName();
    }
    bool changed = false;
    // Lists whose file has gone. Each file is one list by its exact name:
    // two whose names differ only in capitals (one restored beside the
    // other, or copied in) are both listed, neither hides the other.
    for (int i = LoadedLists.Count() - 1; i >= 0; --i) {
        const QString name = LoadedLists.Name(i);
        const bool present
            = std::any_of(files.begin(), files.end(), [&](const QString& f) { return f.chopped(4) == name; });
        if (!present) {
            LoadedLists.Delete(i);
            changed = true;
        }
    }
    for (const QString& file : files) {
        const QString name = file.chopped(4);
        const QString path = QDir(listDir).filePath(file);
        const int at = LoadedLists.IndexOfExact(name);
        try {
            if (at < 0) {
                auto list = std::make_unique<TWordList>(path, [this]() -> void* { return this; });
                if (list->Status) {
                    LoadedLists.AddSorted(name, std::move(list));
                    changed = true;
                }
            } else if (LoadedLists.GetList(at)->FileModified()) {
                changed = true;
                LoadedLists.GetList(at)->ReloadFromDisk();
            }
        } catch (const std::exception&) {
            // A list that cannot be read is left out; the others load.
            if (at >= 0)
                LoadedLists.Delete(at);
        }
    }
    WordLists = LoadedListNames();
    return changed;
}

QStringList TMain::LoadedListNames() const
{
    QStringList names;
    for (int i = 0; i < LoadedLists.Count(); ++i)
        names << LoadedLists.Name(i);
    return names;
}

QString TMain::LanguageListName() const
{
    const int shipped = LoadedLists.IndexOf(DefaultWordListName(DefaultName, LanguageCode, LoadedListNames()));
    if (shipped >= 0)
        return LoadedLists.Name(shipped);
    const QString language = LanguageSettings().LanguageName.trimmed();
    if (language.isEmpty())
        return {};
    for (int i = 0; i < LoadedLists.Count(); ++i) {
        const TWordList* list = LoadedLists.GetList(i);
        if (list && list->ListInfo.trimmed().compare(language, Qt::CaseInsensitive) == 0)
            return LoadedLists.Name(i);
    }
    return {};
}

QString TMain::BlackListFile() const
{
    return QDir(S.ThemeListDir).filePath(QStringLiteral("blacklist.txt"));
}

QStringList TMain::LoadBlackList() const
{
    QStringList words = LoadTextFile(BlackListFile(), std::nullopt, true).split(u'\n');
    words.removeIf([](const QString& w) { return w.trimmed().isEmpty(); });
    return words;
}

// ---- helper programs -------------------------------------------------------------

bool TMain::RunSilent(const QString& program, const QStringList& arguments)
{
    // The window keeps working while the helper runs.
    TOutsideRun run;
    run.Program = program;
    run.Arguments = arguments;
    return RunOutsideProgram(run, QStringLiteral("Esperando a %1...").arg(QFileInfo(program).fileName())).End
        != TOutsideAnswer::NotStarted;
}

// ---- reports of unexpected errors -------------------------------------------------

namespace {

class TMainCrashSource : public ICrashReportSource {
public:
    explicit TMainCrashSource(TMain& main)
        : m_main(main)
    {
    }

    QString ReportFolder() override { return m_main.AppDataPath(); }

    QStringList SystemInfo() override
    {
        const QVersionNumber kernel = QVersionNumber::fromString(QSysInfo::kernelVersion());
        QStringList lines{
            QStringLiteral("Version = ") + QLocale::c().toString(GetBuildDate().date(), QStringLiteral("dd/MM/yyyy")),
            QStringLiteral("Res = %1").arg(ScreenPixelsPerInch()),
            QStringLiteral("Win32MajorVersion = %1").arg(kernel.majorVersion()),
            QStringLiteral("Win32MinorVersion = %1").arg(kernel.minorVersion()),
            QStringLiteral("CPUs = %1").arg(QThread::idealThreadCount()),
            QStringLiteral("Free mem = %1").arg(GetAvailMemory()),
            QStringLiteral("Registry"),
        };
        try {
            // A folder only this user can enter holds the export for a moment.
            QTemporaryDir dir;
            if (dir.isValid()) {
                const QString file = dir.filePath(QStringLiteral("settings.reg"));
                TRegistry(HKEY_CURRENT_USER).ExportKey(m_main.ProductKey, file);
                lines << HideSecrets(LoadTextFile(file, std::nullopt, true));
            }
        } catch (const std::exception&) {
            // The report goes out without the settings.
        }
        return lines;
    }

    QByteArray ActivePuzzle() override
    {
        TCWWin* w = m_main.ActiveCWWin();
        if (!w) {
            const QList<TCWWin*> all = m_main.PuzzleWindows();
            w = all.isEmpty() ? nullptr : all.last();
        }
        if (!w)
            return {};
        QTemporaryDir dir;
        if (!dir.isValid())
            return {};
        const QString file = dir.filePath(QStringLiteral("qlx_debug_file.qlx"));
        w->SaveTemporary(file);
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void Restart() override
    {
        // The program ends as usual (unsaved puzzles are asked for) and
        // starts again once it has written its settings.
        RequestRestart();
        m_main.close();
    }

private:
    TMain& m_main;
};

} // namespace

void TMain::InstallCrashReports()
{
    CrashSource = std::make_unique<TMainCrashSource>(*this);
    SetCrashReportSource(CrashSource.get());
    if (!AppDataPath().isEmpty())
        InstallCrashHandlers(AppDataPath());
}

void TMain::BugReportMenClick()
{
    // Raised later on the main thread, as an unexpected error would be, so
    // the user sees the report and can send it.
    QMetaObject::invokeMethod(
        this, [] { RunGuarded([] { throw SimpleMessageException(QStringLiteral("Test user report")); }); },
        Qt::QueuedConnection);
}

QString TMain::DefSudokuCharacters(int W)
{
    QString s;
    if (W <= 9) {
        for (int i = 1; i <= W; ++i)
            s += QChar(u'0' + i);
    } else if (W >= 17 && W <= 26) {
        for (int i = 0; i < W; ++i)
            s += QChar(u'A' + i);
    } else {
        s = QStringLiteral("0123456789");
        for (int i = 0; i < W - 10; ++i)
            s += QChar(u'A' + i);
    }
    return s;
}

QString TMain::GridLibraryFile(const QString& LibName) const
{
    return QDir(S.GridLibraryDir).filePath(LibName + QStringLiteral(".glb"));
}

QStringList TMain::GetGridLibs() const
{
    QStringList names;
    const QDir dir(S.GridLibraryDir);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.glb")}, QDir::Files, QDir::Name)) {
        if (f.suffix().compare(QStringLiteral("glb"), Qt::CaseInsensitive) == 0)
            names << f.completeBaseName();
    }
    return names;
}

void TMain::ShowStartWiz()
{
    delete StartWizard();
    auto* wizard = new TStartWizDi(&WizardHost, this);
    wizard->setWindowFlag(Qt::Window);
    wizard->SetActivePanel(wizard->FirstTab);
    wizard->ShowAgain->blockSignals(true);
    wizard->ShowAgain->setChecked(S.ShowNewAtStart);
    wizard->ShowAgain->blockSignals(false);
    wizard->show();
}

void TMain::NewSizeFill()
{
    QCoreApplication::postEvent(this, new TPostedMessage(UM_REFILL, 0, 0));
}

void TMain::RerunVocabWizard()
{
    TCWWin* old = ActiveCWWin();
    if (!old || !old->TheGrid)
        return;
    const QPoint size(old->TheGrid->xmax(), old->TheGrid->ymax());
    const int step = NextVocabSizeChange;
    RerunStartWiz(old->LastFillType == TFillType::fillWordSearch, size, step);
    // The wizard made the puzzle again at its new size: the old window goes
    // without a question.
    if (step != 0 && ActiveCWWin() != old && PuzzleWindows().contains(old)) {
        old->TheGrid->SetHasChanged(false);
        old->NoSaveConfirmed = true;
        old->close();
    }
}

void TMain::RerunStartWiz(bool wordSearch, QPoint oldSize, int step)
{
    delete StartWizard();
    auto* wizard = new TStartWizDi(&WizardHost, this);
    wizard->setWindowFlag(Qt::Window);
    wizard->ReRun(wordSearch, oldSize, step);
}

} // namespace qlx
