// The backup and restore commands of the main window: the dialogs around
// the archive work of Backup.cpp.

#include "shell/Main.h"
#include "base/CheckedFile.h"

#include "base/CodePages.h"
#include "base/FileDigest.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "clues/ClueTextFiles.h"
#include "clues/ui/ClueDatabaseManager.h"
#include "clues/ui/ClueFileDialogs.h"
#include "base/ui/FileDialogs.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/StartupPorts.h"
#include "wordlists/ListUpdate.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace qlx {

namespace {

// The same question serves RestoreFiles and OfferOldClueConversion. Both take only IDYES as
// consent before they call ConvertOldClueFiles.
const QString kOldClueQuestion = QStringLiteral(
    "¿Desea convertir automáticamente los archivos de la base de datos de pistas antiguas al nuevo formato? \n\nHaga "
    "esto solo si sus bases de datos están todas en un idioma occidental (p.ej., inglés). También se pueden "
    "convertir manualmente más tarde.");

// The file is a database the setup installed and nobody changed: the setup's
// list of installed files names it with the digest it still has.
bool IsInstalledSample(const QString& file, const QString& installFolder)
{
    // Without a readable list the answer is false, so the database counts as the user's own and is
    // not removed unasked.
    QFile list(QDir(installFolder).filePath(QStringLiteral("install_files.txt")));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(list.readAll());
    // A byte order mark left in the text would become part of the first path, and that line would
    // then match no file.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString target = QFileInfo(file).absoluteFilePath();
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString l = line.trimmed();
        // The split is at the last equals sign because a path may contain one itself: in
        // "db/a=b.cluedatabase=12ab" the path is "db/a=b.cluedatabase" and the digest "12ab".
        // Lines without the sign, or with nothing before it, are skipped.
        const qsizetype eq = l.lastIndexOf(u'=');
        if (eq <= 0 || QFileInfo(l.left(eq)).absoluteFilePath() != target)
            continue;
        const QString digest = l.mid(eq + 1).toLower();
        // The first line that names the file decides. An entry with an empty digest proves nothing
        // and counts as changed.
        return !digest.isEmpty() && FileMD5(file) == digest;
    }
    return false;
}

} // namespace

namespace {

const QString kBackupCaption = QStringLiteral("Backup");
const QString kRestoreQuestion
    = QStringLiteral("Restaurar desde respaldo sustituirá todos los archivos actuales del mismo nombre, perdiendo "
                     "cualquier cambio. ¿Desea continuar?");

QString NoSlash(QString path)
{
    // Repeated slashes all go, so "lists//" becomes "lists", but a lone "/" stays because the path
    // never shrinks below one character.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Keeps the wait window up for the length of one operation.
class TWaitScope {
public:
    TWaitScope(QWidget* owner, const QString& caption) { BackupWindows().BeginWait(owner, caption); }
    // Ending the wait in the destructor also covers exceptions and early returns. Callers give the
    // scope its own block so that the window is gone before they show a message.
    ~TWaitScope() { BackupWindows().EndWait(); }
    TWaitScope(const TWaitScope&) = delete;
    TWaitScope& operator=(const TWaitScope&) = delete;
};

bool WaitProgress(const QString& entry)
{
    return BackupWindows().Progress(entry);
}

} // namespace

// Both the backup and the restore call this before they touch the archive, so that the program's
// own connections do not hold the database files. The entries stay in Databases and are only
// disconnected.
void TMain::ReleaseClueDatabases()
{
    if (TClueDatabaseManager* manager = TClueDatabaseManager::Instance())
        manager->close();
    for (auto& entry : Databases)
        entry.second->Disconnect();
}

// Backup and restore both take their folders from here, so files are collected from and returned
// to the same places. The configured folders lose their trailing slashes; SettingFile and ExeDir
// pass through as they are.
TBackupFolders TMain::BackupFolders() const
{
    TBackupFolders f;
    f.ListDir = NoSlash(S.ListDir);
    f.ThemeListDir = NoSlash(S.ThemeListDir);
    f.ExportFormatDir = NoSlash(S.ExportFormatDir);
    f.TemplateDir = NoSlash(S.TemplateDir);
    f.DatabaseDir = NoSlash(S.DatabaseDir);
    f.SettingFile = S.SettingFile;
    f.ListBackupDir = NoSlash(S.ListBackupDir);
    f.ExeDir = ExeDir;
    // The right to write the machine's registry key stands in for the right to write the program
    // folder.
    f.MayWriteProgramFolder = CanWriteMachineKey();
    f.JournalFile = RestoreJournalFile();
    // The custom look-up files where the clue editor reads them.
    for (const auto& lookup : CustomLookupFiles())
        f.LookupFiles << lookup.first;
    return f;
}

QString TMain::DumpRegistry()
{
    const QFileInfo fi(S.SettingFile);
    // Only the last suffix is replaced: "/u/conf.v2.ini" gives "/u/conf.v2.reg". RestoreFiles
    // builds the same path when it looks for a key to import.
    const QString file = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".reg");
    ExportProductKey(ProductKey, file);
    return file;
}

void TMain::BackupFiles(QWidget* Owner, bool ListsOnly)
{
    try {
        const TBackupFolders folders = BackupFolders();
        const std::vector<TBackupEntry> candidates = BackupCandidates(folders, ListsOnly);
        QStringList names;
        for (const TBackupEntry& e : candidates)
            names << e.EntryName;
        // The ticks run parallel to candidates, index by index, and names was filled in the same
        // order. Sorting or filtering one of the three alone would back up the wrong files.
        std::vector<bool> ticked(candidates.size(), true);
        bool withSettings = !ListsOnly;
        // A null pointer tells the dialog that settings are not part of this backup, and
        // withSettings then stays false.
        if (!BackupWindows().ChooseFiles(Owner, names, ticked, ListsOnly ? nullptr : &withSettings))
            return;

        // RestoreFiles reads the same value, so both file dialogs open in the folder of the last
        // completed backup.
        const QString last = ReadRegString(QStringLiteral("Last list backup"));
        TSaveDialogRequest request;
        request.title = QStringLiteral("Archivo de respaldo");
        request.folder = last.isEmpty() ? QString() : QFileInfo(last).path();
        request.fileName = BackupFileProposal(QDate::currentDate(), ListsOnly) + QStringLiteral(".zip");
        request.defaultExt = QStringLiteral("zip");
        request.fileTypes = {TFileType{QStringLiteral("Archivo de respaldo"), {QStringLiteral("*.zip")}}};
        const std::optional<QString> zipName = ExecSaveDialog(this, request);
        if (!zipName)
            return;

        // This waits until both dialogs have been answered, so cancelling either one leaves the
        // databases connected.
        ReleaseClueDatabases();
        std::vector<TBackupEntry> chosen;
        for (size_t i = 0; i < candidates.size(); ++i)
            if (ticked[i])
                chosen.push_back(candidates[i]);
        // The settings: the settings file and the product key's export,
        // passwords left out, at the archive's root.
        QTemporaryDir keyDir;
        // Settings only accompany other files. With every file unticked, chosen stays empty even
        // if the settings were ticked.
        if (withSettings && !chosen.empty() && !S.SettingFile.isEmpty()) {
            const QFileInfo settings(S.SettingFile);
            if (settings.isFile())
                chosen.push_back({settings.fileName(), settings.absoluteFilePath()});
            // The exported key lives in a temporary folder that is deleted with keyDir, so keyDir
            // must outlive the WriteBackupArchive call below. If the folder could not be created,
            // the backup goes on without the key.
            if (keyDir.isValid()) {
                const QString reg = keyDir.filePath(settings.completeBaseName() + QStringLiteral(".reg"));
                ExportProductKey(ProductKey, reg);
                chosen.push_back({QFileInfo(reg).fileName(), reg});
            }
        }

        TArchiveOutcome outcome;
        {
            TWaitScope wait(Owner, QStringLiteral("Cancelar"));
            outcome = WriteBackupArchive(*zipName, chosen, WaitProgress);
        }
        if (outcome == TArchiveOutcome::Empty) {
            MsgBox(QStringLiteral("No files to backup"), kBackupCaption, MB_OK | MB_ICONINFORMATION);
            return;
        }
        // A cancelled run keeps the earlier path, so the value names a finished archive.
        if (outcome == TArchiveOutcome::Done)
            SaveRegString(QStringLiteral("Last list backup"), *zipName);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kBackupCaption, MB_OK | MB_ICONERROR);
    }
}

// Files are first staged in a TRestoreSet and replace the current ones only in Commit. Up to that
// call each return leaves the user's files as they were, which is why all questions that can stop
// the restore come before it.
void TMain::RestoreFiles(QWidget* Owner, bool ListsOnly)
{
    // Lists being rewritten or read by a fill must not change under them.
    const QList<TCWWin*> windows = PuzzleWindows();
    if (ListUpdateRunning() || std::any_of(windows.begin(), windows.end(), [](TCWWin* w) {
            return w->FillerState != TFillState::NoFill;
        })) {
        MsgBox(QStringLiteral("No se puede restaurar una copia de respaldo mientras se llena un rompecabezas o se "
                              "actualiza una lista de palabras."),
               kBackupCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    try {
        const QString last = ReadRegString(QStringLiteral("Last list backup"));
        TOpenDialogRequest request;
        request.title = QStringLiteral("Selec. archivo de respaldo");
        request.folder = last.isEmpty() ? QString() : QFileInfo(last).path();
        request.defaultExt = QStringLiteral("zip");
        request.fileTypes = {TFileType{QStringLiteral("Archivo de respaldo"), {QStringLiteral("*.zip")}},
                             TFileType{QStringLiteral("Respaldo antiguo"), {QStringLiteral("*.cab")}},
                             TFileType{QStringLiteral("Todos los archivos"), {QStringLiteral("*.*")}}};
        const std::optional<TOpenDialogResult> picked = ExecOpenDialog(this, request);
        if (!picked || picked->files.isEmpty())
            return;
        const QString archive = picked->files.front();

        ReleaseClueDatabases();
        TRestoreSet set(BackupFolders());
        bool withSettings = false;
        TArchiveOutcome outcome;
        // The suffix alone decides, in any letter case: everything but "zip" is read as a cabinet.
        // That branch offers no choice of single files, only the general confirmation.
        if (QFileInfo(archive).suffix().toUpper() != QLatin1String("ZIP")) {
            if (MsgBox(kRestoreQuestion, kBackupCaption, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
                return;
            withSettings = !ListsOnly;
            TWaitScope wait(this, QStringLiteral("Abortar"));
            outcome = set.StageCabinet(archive, WaitProgress);
        } else {
            const QStringList names = ReadArchiveEntryNames(archive);
            QStringList listed;
            bool hasSettings = false;
            for (const QString& n : names) {
                // Settings entries never appear among the listed files; the dialog offers them as
                // one separate option. A lists-only restore drops them, together with everything
                // outside the list folder.
                if (IsSettingsEntry(n))
                    hasSettings = true;
                else if (!ListsOnly || n.startsWith(kBackupListFolder))
                    listed << n;
            }
            std::vector<bool> ticked(size_t(listed.size()), true);
            withSettings = hasSettings && !ListsOnly;
            // withSettings is both the condition and the place for the answer: if the archive has
            // settings, the dialog can clear it here.
            if (!BackupWindows().ChooseFiles(Owner, listed, ticked, withSettings ? &withSettings : nullptr))
                return;
            if (MsgBox(kRestoreQuestion, kBackupCaption, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
                return;
            const auto chosen = [&](const QString& name) {
                const qsizetype i = listed.indexOf(name);
                // A listed name follows its tick. Any other name gives -1 and is taken only if it
                // is a settings entry and settings are wanted, so entries filtered out above stay
                // out. Duplicate names all follow the first one's tick, since indexOf finds that
                // one.
                return i >= 0 ? bool(ticked[size_t(i)]) : (withSettings && IsSettingsEntry(name));
            };
            TWaitScope wait(this, QStringLiteral("Abortar"));
            outcome = set.StageZip(archive, chosen, WaitProgress);
        }
        if (outcome == TArchiveOutcome::Cancelled)
            return;
        if (outcome == TArchiveOutcome::Empty) {
            // Nothing came in: nothing changed, and nothing needs a restart.
            MsgBox(NothingRestoredText(set.Refused()), kBackupCaption, MB_OK | MB_ICONWARNING);
            return;
        }

        // Open puzzles are offered for saving before anything is replaced;
        // a puzzle the user keeps open cancels the restore.
        IStartupPorts& ports = m_start.ports ? *m_start.ports : DefaultStartupPorts();
        // A lists-only restore skips this because the program keeps running with its puzzles open.
        if (!ListsOnly && !ports.CloseQuery(*this))
            return;

        const QFileInfo settings(S.SettingFile);
        const QString regFile
            = settings.path() + QLatin1Char('/') + settings.completeBaseName() + QStringLiteral(".reg");
        // withSettings alone is not enough, because a cabinet sets it without looking inside. The
        // key is imported only if this restore really brings the file at this exact path.
        const bool importKey = withSettings && set.Destinations().contains(regFile);
        QStringList defaulted;
        set.Commit([&] {
            if (!importKey)
                return;
            // The import fills defaulted from inside Commit, and the report below reads it
            // afterwards. No is the preset button, and only an explicit Yes counts as agreement.
            defaulted = ImportRegistryExport(regFile, ProductKey, [](const TServerQuestion& q) {
                return MsgBox(ServerQuestionText(q), kBackupCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                    == IDYES;
            });
        });

        // The conversion works on the files in their final places, so it has to follow Commit.
        if (!set.OldDatabaseFiles().isEmpty()
            && MsgBox(kOldClueQuestion, QStringLiteral("Base De Datos De Pista"), MB_YESNO | MB_ICONQUESTION) == IDYES)
            ConvertOldClueFiles(set.OldDatabaseFiles());

        if (const QString report = RestoreReportText(set.Refused(), defaulted); !report.isEmpty())
            MsgBox(report, kBackupCaption, MB_OK | MB_ICONINFORMATION);

        // Word and theme lists can be reloaded in the running program, so this case needs no
        // restart.
        if (ListsOnly) {
            SyncWordLists(S.ListDir);
            ReadThemeLists();
            return;
        }
        MsgBox(QStringLiteral("Debe reiniciar el Quorlex."), QStringLiteral("Listas de palabras"),
               MB_OK | MB_TASKMODAL);
        // The restored settings stay as they are: nothing is written back,
        // and no one is asked again on the way out.
        NoSaveSettings = true;
        // Both flags must be set before close(), which runs the closing code at once.
        SessionEnding = true;
        close();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kBackupCaption, MB_OK | MB_ICONERROR);
    }
}

void TMain::OfferOldClueConversion()
{
    try {
        // Asked once, whatever the answer.
        SaveRegInt(QStringLiteral("V11fullinst"), 1);
        // The mark is set before the early returns, so a start with no folder or no old files also
        // counts as asked.
        S.V11fullinst = 1;
        if (S.DatabaseDir.isEmpty())
            return;
        QStringList files;
        const QDir dir(S.DatabaseDir);
        for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
            files << dir.filePath(name);
        if (files.isEmpty())
            return;
        if (MsgBox(kOldClueQuestion, QStringLiteral("Base De Datos De Pista"), MB_YESNO | MB_ICONQUESTION) == IDYES)
            ConvertOldClueFiles(files, true);
    } catch (const std::exception&) {
        // The start goes on; the files can be converted by hand later.
    }
}

// With startUp set, an existing database is kept and converted files are moved aside. Otherwise
// the user is asked about an existing database, and an old file is deleted once its import was
// complete.
void TMain::ConvertOldClueFiles(const QStringList& files, bool startUp)
{
    if (files.isEmpty())
        return;
    TDataConvertDi convert(this, files.front());
    convert.show();
    // The window is not modal and the loop below does not return to the event loop, so this gives
    // it a chance to paint first.
    QApplication::processEvents();
    for (const QString& c : files) {
        const QFileInfo fi(c);
        if (!fi.isFile())
            continue;
        if (fi.size() == 0) {
            // An empty file holds no clues, so it is removed and no database is made for it.
            RemoveProgramFile(c, TRemoveWhy::UserChoice);
            continue;
        }
        TClueImportOptions options;
        options.Delimiter = u',';
        int preamble = 0;
        const TEncoding enc = DetectFileEncoding(c, preamble);
        int charset1 = 0, charset2 = 0;
        // A recognised Unicode encoding decides first. For an ANSI file the old database's first
        // character set is used if it can be read; otherwise the default of the options stands.
        if (enc.kind != TEncoding::Ansi)
            options.CodePage = ClueFileCodePage(enc);
        else if (GetOldDatabaseCharsets(c, charset1, charset2))
            options.CodePage = int(CharsetCodePage(charset1));
        const QString database = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".cluedatabase");
        // An unchanged sample holds nothing of the user's, so it goes without a question and the
        // check below no longer finds it.
        if (QFileInfo::exists(database) && IsInstalledSample(database, ExeDir))
            RemoveProgramFile(database, TRemoveWhy::UserChoice);
        if (QFileInfo::exists(database)) {
            // At start-up the user's own database wins; a restore asks.
            if (startUp || !DeleteToRecycleBin(this, database, false))
                continue;
        }
        convert.NameLab->setText(fi.fileName());
        QStringList bad;
        TClueImportCleaned cleaned;
        ImportClueTextFile(c, database, &convert, options, &bad, &cleaned);
        if (!startUp) {
            // A line the import refused, or a word it cleaned, is only as
            // written in the old file: it stays.
            if (bad.isEmpty() && cleaned.Count == 0)
                RemoveProgramFile(c, TRemoveWhy::UserChoice);
            continue;
        }
        // Kept aside, not deleted: the old file and its side file.
        const QString old = fi.path() + QStringLiteral("/Old CSV Databases");
        QDir().mkpath(old);
        const QString side = fi.path() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".~ix");
        // The side file is optional, and a missing one is passed over.
        for (const QString& f : {c, side}) {
            if (!QFileInfo::exists(f))
                continue;
            const QString to = old + QLatin1Char('/') + QFileInfo(f).fileName();
            MoveFileOver(f, to);
        }
    }
}

} // namespace qlx
