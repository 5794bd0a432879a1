#include "install/Uninstall.h"

#include "platform/OutsideProgram.h"
#include "base/LookupFolder.h"
#include "base/FileDigest.h"
#include "base/CheckedFile.h"
#include "base/GeneralProcs.h"
#include "base/Language.h"
#include "base/OSProcs.h"
#include "install/Manifest.h"
#include "install/SetupState.h"
#include "install/XdgFiles.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <unistd.h>
#include <set>

namespace qlx {

namespace {

const QString kUninstallCaption = QStringLiteral("Desinstalar Quorlex");
const QString kUninstallKeyBase = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall");

QString Clean(const QString& path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// The folder as the file system names it: links resolved when it exists.
QString Canonical(const QString& folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? Clean(folder) : c;
}

void RemoveDirIfEmpty(const QString& folder)
{
    if (!folder.isEmpty() && !QFileInfo(folder).isSymLink())
        QDir().rmdir(folder);
}

bool DeleteOne(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path);
    if (QFile::remove(path))
        return true;
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return QFile::remove(path);
}

// Removes the empty folders of the tree, and the tree when it is then
// empty; links are never followed.
void RemoveEmptyFolders(const QString& folder)
{
    const QFileInfo top(folder);
    if (!top.isDir() || top.isSymLink())
        return;
    QDir dir(folder);
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!sub.isSymLink())
            RemoveEmptyFolders(sub.filePath());
    }
    RemoveDirIfEmpty(folder);
}

// The files that remain in the folders, sorted: those directly in the
// install root (the settings hives aside), everything below the others.
QStringList FilesLeftIn(const QStringList& folders, const QString& root, const QStringList& hives)
{
    std::set<QString> found;
    for (const QString& folder : folders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
            continue;
        // The install root may be any folder the user chose: only its own
        // files, and the player's folder, are the installation's.
        const bool isRoot = Clean(folder) == Clean(root);
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        isRoot ? QDirIterator::NoIteratorFlags : QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = Clean(it.next());
            bool isHive = false;
            for (const QString& h : hives)
                isHive = isHive || path == h || path == h + QStringLiteral(".lock");
            if (!isHive)
                found.insert(path);
        }
    }
    return QStringList(found.begin(), found.end());
}

// Removes what a killed setup or program left under its own staging names
// in the folders (directly in the install root, and below its player's
// folder and the other folders; links not followed): such a file is theirs,
// not the user's, and goes with them.
void RemoveLeftovers(const QStringList& folders, const QString& root)
{
    const auto walk = [](const QString& folder, bool deep) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
            return;
        QStringList found;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                        deep ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            const auto pid = LeftoverOwner(info.fileName());
            if (pid && !info.isSymLink() && info.ownerId() == ::getuid() && ProcessEnded(*pid))
                found << info.filePath();
        }
        for (const QString& f : found)
            DeleteOne(f);
    };
    for (const QString& folder : folders)
        walk(folder, Clean(folder) != Clean(root));
    walk(root + QStringLiteral("/QuorlexApp"), true);
}

// The report of what the removal left, at most a screenful of names.
QString LeftFilesText(const QStringList& left)
{
    constexpr int kShown = 25;
    QString text = QStringLiteral("Se han conservado estos archivos, que usted creó o cambió:");
    for (int i = 0; i < left.size() && i < kShown; ++i)
        text += u'\n' + QDir::toNativeSeparators(left[i]);
    if (left.size() > kShown)
        text += QStringLiteral("\n... y %1 más.").arg(left.size() - kShown);
    return text;
}

int Ask(const QString& text)
{
    return SetupBox(text, kUninstallCaption, MB_YESNO | MB_ICONQUESTION);
}

// Removes the key and then its parents down to stop while they are empty.
void DeleteKeyAndEmptyParents(TRegistry& reg, const QString& key, int levels)
{
    DeleteRegKeyTree(reg, key);
    QString parent = key;
    for (int i = 0; i < levels; ++i) {
        parent = parent.left(parent.lastIndexOf(u'\\'));
        if (parent.isEmpty() || !reg.OpenKeyReadOnly(parent))
            return;
        const bool empty = reg.GetKeyNames().isEmpty() && reg.GetValueNames().isEmpty();
        reg.CloseKey();
        if (!empty)
            return;
        reg.DeleteKey(parent);
    }
}

void RemoveShortcuts(const QString& name, const QString& root)
{
    auto remove = [&](const QString& folder) {
        if (folder.isEmpty())
            return;
        DeleteOne(QDir(folder).filePath(name + QStringLiteral(".desktop")));
    };
    auto programs = [&](int index) {
        const QString folder = GetSpecialFolder(index);
        remove(folder);
        if (folder.isEmpty())
            return;
        for (const QString& product : {root, name}) {
            remove(folder + product);
            RemoveDirIfEmpty(folder + product);
        }
    };
    programs(3);
    remove(GetSpecialFolder(0));
    remove(GetSpecialFolder(9));
    if (CanWriteMachineKey()) {
        programs(17);
        remove(GetSpecialFolder(15));
        remove(GetSpecialFolder(18));
    }
}

} // namespace

void RemoveHiveIfEmpty(HKEY root)
{
    const QString hive = HivePath(root);
    QFile f(hive);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    for (const QString& line : text.split(u'\n')) {
        if (line.trimmed().startsWith(u'['))
            return;
    }
    QFile::remove(hive);
    QFile::remove(hive + QStringLiteral(".lock"));
    // The folder was made to hold the hive.
    QDir().rmdir(QFileInfo(hive).path());
}

void DeleteTree(const QString& folder, const QString& mask, bool recursive)
{
    const QFileInfo top(folder);
    if (!top.isDir() || top.isSymLink())
        return;
    QDir dir(folder);
    for (const QString& f : dir.entryList({mask}, QDir::Files | QDir::Hidden | QDir::System))
        DeleteOne(dir.filePath(f));
    if (!recursive)
        return;
    for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (sub.isSymLink()) {
            // A link to a folder is removed as a link; what it names stays.
            QFile::remove(sub.filePath());
            continue;
        }
        DeleteTree(sub.filePath(), mask, true);
        dir.rmdir(sub.fileName());
    }
}

bool DeleteFilesByMask(const QString& mask)
{
    const QString m = QDir::fromNativeSeparators(mask);
    const qsizetype slash = m.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? m.left(slash + 1) : QStringLiteral("./");
    // A folder that is a link leads to files elsewhere: they are not the
    // ones a question about the program's folders named.
    if (QFileInfo(QDir::cleanPath(folder)).isSymLink())
        return true;
    QDir dir(folder);
    bool ok = true;
    for (const QString& f : dir.entryList({m.mid(slash + 1)}, QDir::Files | QDir::Hidden | QDir::System)) {
        if (ok)
            ok = DeleteOne(dir.filePath(f));
    }
    return ok;
}

void RemoveFolderFiles(const QString& folder)
{
    if (QFileInfo(folder).isSymLink())
        return;
    DeleteFilesByMask(folder + QStringLiteral("/*"));
    RemoveDirIfEmpty(folder);
}

void DeleteRegKeyTree(TRegistry& reg, const QString& key)
{
    if (!reg.OpenKeyReadOnly(key))
        return;
    const QStringList names = reg.GetKeyNames();
    reg.CloseKey();
    for (const QString& n : names)
        DeleteRegKeyTree(reg, key + u'\\' + n);
    reg.DeleteKey(key);
}

int StartUninstall(const QString& programPath, bool silent)
{
    if (!silent
        && SetupBox(QStringLiteral("Esto eliminará el Quorlex. \n\n¿Desea continuar?"), kUninstallCaption,
                    MB_YESNO | MB_ICONQUESTION | MB_TASKMODAL)
            != IDYES)
        return 0;
    const QString folder = QFileInfo(programPath).absolutePath() + u'/';
    TOutsideRun run;
    run.Program = programPath;
    run.Arguments = {silent ? QStringLiteral("-uninstsilent") : QStringLiteral("-uninsttmp"), folder};
    // Its reasons are kept to be passed on (beyond a screenful, cut).
    run.ErrorLimit = 64 * 1024;
    const TOutsideAnswer done = RunOutsideProgram(run, kUninstallCaption);
    // What the removal said on its error output (its reasons in a silent
    // run) is the launcher's to say.
    if (!done.Errors.isEmpty()) {
        std::fwrite(done.Errors.constData(), 1, static_cast<size_t>(done.Errors.size()), stderr);
        std::fflush(stderr);
    }
    // The removal that could not start, or ended abnormally, has told the
    // user nothing.
    const int code = done.End == TOutsideAnswer::NotStarted    ? -2
        : done.Crashed || done.End != TOutsideAnswer::Finished ? -1
                                                               : done.ExitCode;
    if (code < 0 || code > 1) {
        SetupBox(code == -2 ? QStringLiteral("No se pudo iniciar la desinstalación (%1).").arg(programPath)
                            : QStringLiteral("La desinstalación terminó de forma anormal."),
                 kUninstallCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
        return 1;
    }
    return code;
}

int Uninstall(const QString& folder, const QString& ownFolder)
{
    const TLanguageSettings& lang = LanguageSettings();
    const bool silent = SetupSilent();

    // The product key: the user's, else the machine's.
    TRegistry reg(HKEY_CURRENT_USER);
    bool machine = false;
    if (!reg.OpenKeyReadOnly(lang.ProductRegKey)) {
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly(lang.ProductRegKey)) {
            SetupBox(QStringLiteral("Parece que ya está desinstalado."), kUninstallCaption, MB_OK | MB_ICONERROR);
            return 1;
        }
        machine = true;
    }
    const QString installRootValue = Clean(reg.ReadString(QStringLiteral("InstallRoot")));
    const QString listDir = Clean(reg.ReadString(QStringLiteral("List Dir")));
    const QString templateDir = Clean(reg.ReadString(QStringLiteral("Template Dir")));
    const QString settingsFile = Clean(reg.ReadString(QStringLiteral("Settings File")));
    const QString databaseDir = Clean(reg.ReadString(QStringLiteral("Database Dir")));
    reg.CloseKey();

    // Only the installation this uninstaller belongs to is removed.
    if (installRootValue.isEmpty() || !QDir::isAbsolutePath(installRootValue)
        || Canonical(installRootValue) != Canonical(ownFolder) || Canonical(folder) != Canonical(ownFolder)
        || !QFileInfo(installRootValue).isDir()) {
        SetupBox(QStringLiteral("La carpeta de instalación «%1» no es la de este desinstalador (%2). No se ha "
                                "eliminado nada.")
                     .arg(installRootValue, Clean(ownFolder)),
                 kUninstallCaption, MB_OK | MB_ICONERROR);
        return 1;
    }
    const QString root = installRootValue;
    const QString dataFolder = templateDir.isEmpty() ? QString() : QFileInfo(templateDir).path();
    // The puzzle folders the program made: the install's, and the one the
    // first start made in the user's documents. "Puzzle Dir" names the
    // folder a file was last opened from, which may be any of the user's.
    QStringList puzzleFolders{root + QStringLiteral("/Rompecabezas")};
    const QString documents = GetSpecialFolder(4);
    if (!documents.isEmpty())
        puzzleFolders << Clean(documents + QStringLiteral("Rompecabezas"));

    // The files the installs wrote, while they hold what was written; what
    // the user made or changed stays unless a question naming it says Yes.
    TInstallManifest manifest;
    manifest.Load(root);
    manifest.SetOwnFolders(QStringList{root, dataFolder} + puzzleFolders);
    for (const QString& path : manifest.Paths()) {
        if (manifest.Unchanged(path))
            DeleteOne(path);
    }
    QFile::remove(root + u'/' + TInstallManifest::OlderFileName());
    QFile::remove(root + u'/' + TInstallManifest::FileName());
    RemoveLeftovers(QStringList{root, dataFolder, listDir, templateDir,
                                settingsFile.isEmpty() ? QString() : QFileInfo(settingsFile).path(), databaseDir}
                        + puzzleFolders,
                    root);

    // Word lists: the user's lists only after Yes.
    if (!listDir.isEmpty() && QFileInfo(listDir).isDir()) {
        if (!silent && Ask(QStringLiteral("¿Desea eliminar todas sus listas de palabras?")) == IDYES) {
            DeleteFilesByMask(listDir + QStringLiteral("/*.LST"));
            DeleteFilesByMask(listDir + QStringLiteral("/Themes/*.TXT"));
            if (QFileInfo(listDir + QStringLiteral("/Backups")).isDir())
                DeleteFilesByMask(listDir + QStringLiteral("/Backups/*.lst"));
        }
        RemoveDirIfEmpty(listDir + QStringLiteral("/Themes"));
        RemoveDirIfEmpty(listDir + QStringLiteral("/Backups"));
        RemoveDirIfEmpty(listDir);
    }

    // Templates: only what the install wrote went.
    if (!templateDir.isEmpty() && QFileInfo(templateDir).isDir() && !QFileInfo(templateDir).isSymLink()) {
        for (const char* sub : {"HTML", "Grids", "Java", "Fill Settings"})
            RemoveDirIfEmpty(templateDir + u'/' + QLatin1String(sub));
        RemoveDirIfEmpty(templateDir);
    }

    // Settings: the program's own caches and recovery lists go with it; the
    // settings file, the look-up lists and the export settings only as
    // installed.
    QString settingsFolder;
    if (!settingsFile.isEmpty()) {
        settingsFolder = QFileInfo(settingsFile).path();
        // The clue editor's dictionary-button cache, under the older name
        // and under the one the program writes now.
        for (const char* cache : {"/iconcache.bin", "/iconcache_v10.bin"})
            DeleteOne(settingsFolder + QLatin1String(cache));
        DeleteFilesByMask(settingsFolder + QStringLiteral("/*.~bak"));
        // The look-up folder, and the one older versions restored into.
        for (const QString& lookup :
             {settingsFolder + u'/' + LookupFolderName(), settingsFolder + QStringLiteral("/Búsqueda personalizada")})
            RemoveDirIfEmpty(lookup);
        RemoveDirIfEmpty(settingsFolder + QStringLiteral("/Exports"));
        RemoveDirIfEmpty(settingsFolder);
    }

    // Puzzles: the user's only after Yes, in the folder the question names.
    for (const QString& puzzles : puzzleFolders) {
        if (!QFileInfo(puzzles).isDir() || QFileInfo(puzzles).isSymLink())
            continue;
        const bool others = !QDir(puzzles).entryList({QStringLiteral("*.qlx")}, QDir::Files).isEmpty();
        if (others && !silent
            && Ask(QStringLiteral("¿Desea eliminar todos sus rompecabezas?") + QStringLiteral("\n\n")
                   + QDir::toNativeSeparators(puzzles))
                == IDYES) {
            DeleteFilesByMask(puzzles + QStringLiteral("/*.qlx"));
            DeleteFilesByMask(puzzles + QStringLiteral("/Web/*"));
        }
        RemoveDirIfEmpty(puzzles + QStringLiteral("/Web"));
        RemoveDirIfEmpty(puzzles);
    }
    RemoveDirIfEmpty(root + QStringLiteral("/Puzzles/Web"));
    RemoveDirIfEmpty(root + QStringLiteral("/Puzzles"));
    if (!documents.isEmpty()) {
        RemoveDirIfEmpty(documents + QStringLiteral("Rompecabezas/Web"));
        RemoveDirIfEmpty(documents + QStringLiteral("Rompecabezas"));
    }

    // The web player: its files went by the record; its empty folders go.
    RemoveEmptyFolders(root + QStringLiteral("/QuorlexApp"));

    // Clue databases: empty ones and the indexes go; the user's only after
    // Yes, and never in a silent removal.
    if (!databaseDir.isEmpty() && QFileInfo(databaseDir).isDir() && !QFileInfo(databaseDir).isSymLink()) {
        QDir dbs(databaseDir);
        int answer = 0;
        for (const QString& name : dbs.entryList({QStringLiteral("*.cluedatabase")}, QDir::Files, QDir::Name)) {
            const QString path = dbs.filePath(name);
            DeleteOne(dbs.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".~ix")));
            if (GetFileSize(path) == 0 || answer == IDYES) {
                DeleteOne(path);
                continue;
            }
            if (silent || answer == IDNO)
                continue;
            answer = Ask(QStringLiteral("¿Desea eliminar su base de datos de pistas?"));
            if (answer == IDYES)
                DeleteOne(path);
        }
        RemoveDirIfEmpty(databaseDir);
        RemoveDirIfEmpty(QFileInfo(databaseDir).path());
    }

    // Registry, shortcuts and the uninstall entry.
    const bool canWriteMachine = CanWriteMachineKey();
    bool allUsersInstall = machine;
    {
        TRegistry r(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER);
        DeleteRegKeyTree(r, lang.ProductRegKey);
        for (const QString& k : {lang.BaseRegKey, QStringLiteral("\\Software\\Tamsel")}) {
            if (r.OpenKeyReadOnly(k)) {
                const bool empty = r.GetKeyNames().isEmpty();
                r.CloseKey();
                if (empty)
                    r.DeleteKey(k);
            }
        }
    }
    if (!machine && canWriteMachine) {
        // A user's copy of an all-users installation: the machine's key of
        // the same folder goes too, and so does the data kept there.
        TRegistry m(HKEY_LOCAL_MACHINE);
        if (m.OpenKeyReadOnly(lang.ProductRegKey)) {
            const QString machineRoot = Clean(m.ReadString(QStringLiteral("InstallRoot")));
            m.CloseKey();
            if (!machineRoot.isEmpty() && Canonical(machineRoot) == Canonical(root)) {
                allUsersInstall = true;
                // Its data folders go when nothing of the users' is left.
                for (const QString& sub :
                     {QStringLiteral("Word Lists/Themes"), QStringLiteral("Word Lists/Backups"),
                      QStringLiteral("Word Lists"), QStringLiteral("Clue Databases"), LookupFolderName(),
                      QStringLiteral("Templates/Grids"), QStringLiteral("Templates/HTML"),
                      QStringLiteral("Templates/Java"), QStringLiteral("Templates")})
                    RemoveDirIfEmpty(root + u'/' + sub);
                DeleteRegKeyTree(m, lang.ProductRegKey);
                if (m.OpenKeyReadOnly(lang.BaseRegKey)) {
                    const bool empty = m.GetKeyNames().isEmpty();
                    m.CloseKey();
                    if (empty)
                        m.DeleteKey(lang.BaseRegKey);
                }
            }
        }
    }
    RemoveShortcuts(lang.VersionedTitle, lang.ProgNameRoot);
    {
        const QString entry = kUninstallKeyBase + u'\\' + lang.VersionedTitle;
        if (canWriteMachine) {
            TRegistry m(HKEY_LOCAL_MACHINE);
            DeleteKeyAndEmptyParents(m, entry, 5);
        }
        TRegistry u(HKEY_CURRENT_USER);
        DeleteKeyAndEmptyParents(u, entry, 5);
    }
    {
        TRegistry r(HKEY_CURRENT_USER);
        for (const HKEY h : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            if (h == HKEY_LOCAL_MACHINE && !canWriteMachine)
                continue;
            r.SetRootKey(h);
            if (r.OpenKeyReadOnly(QStringLiteral("\\Software"))) {
                const bool empty = r.GetKeyNames().isEmpty() && r.GetValueNames().isEmpty();
                r.CloseKey();
                if (empty)
                    r.DeleteKey(QStringLiteral("\\Software"));
            }
        }
    }

    // File types where they were written.
    RemoveFileTypes(XdgTargetFor(false), lang.LanguageCode);
    if (allUsersInstall && canWriteMachine)
        RemoveFileTypes(XdgTargetFor(true), lang.LanguageCode);

    RemoveHiveIfEmpty(HKEY_LOCAL_MACHINE);
    RemoveHiveIfEmpty(HKEY_CURRENT_USER);

    QDir::setCurrent(QFileInfo(root).path());
    RemoveDirIfEmpty(root);

    // What stays is named: the files of the user's in the folders of the
    // installation.
    const QStringList hives = {Clean(HivePath(HKEY_CURRENT_USER)), Clean(HivePath(HKEY_LOCAL_MACHINE))};
    QStringList tops{root, dataFolder, listDir, templateDir, settingsFolder, databaseDir};
    tops += puzzleFolders;
    const QStringList left = FilesLeftIn(tops, root, hives);
    const QString leftText = left.isEmpty() ? QString() : LeftFilesText(left);
    if (!silent)
        SetupBox(QStringLiteral("Desinstalación completa.")
                     + (leftText.isEmpty() ? QString() : QStringLiteral("\n\n") + leftText),
                 kUninstallCaption, MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    else if (!leftText.isEmpty())
        SetupBox(leftText, kUninstallCaption, MB_OK | MB_ICONINFORMATION);
    return SetupFailed() ? 1 : 0;
}

} // namespace qlx
