/*
 * Opens the per-user product key and, the first time a user has none, builds it from the
 * machine-wide key. The values are copied first; then personal folders are created, filled from
 * the machine's folders, and their paths written over the copied ones. A start with an existing
 * user key takes none of these steps. When neither key can be used, a message is shown and
 * ENotInstalled is thrown. Paths are brought to forward slashes before they are compared or
 * joined, because stored values may contain backslashes.
 */
#include "settings/ProductRegistry.h"
#include "base/CheckedFile.h"

#include "base/LookupFolder.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"
#include "platform/MsgBox.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>

namespace qlx {

namespace {

// True means the folder exists afterwards: mkpath creates missing parents and also succeeds when
// the folder is already there. An empty name counts as failure, so callers need no separate test.
bool EnsureFolder(const QString& folder)
{
    return !folder.isEmpty() && QDir().mkpath(folder);
}

// Copies one value with its data type unchanged.
void CopyValue(const TRegistry& from, TRegistry& to, const QString& name)
{
    switch (from.GetDataType(name)) {
    case TRegDataType::rdString: to.WriteString(name, from.ReadString(name)); break;
    case TRegDataType::rdExpandString: to.WriteExpandString(name, from.ReadExpandString(name)); break;
    case TRegDataType::rdInteger: to.WriteInteger(name, from.ReadInteger(name)); break;
    case TRegDataType::rdBinary: to.WriteBinary(name, from.ReadBinary(name)); break;
    case TRegDataType::rdMultiString: to.WriteMultiString(name, from.ReadMultiString(name)); break;
    // A value of unknown type is dropped, so the user key simply lacks it.
    case TRegDataType::rdUnknown: break;
    }
}

// Hourglass cursor while the data folder is set up (only with a GUI).
class HourglassGuard {
public:
    // The cast yields null both for a console application and when no application object exists,
    // so the cursor calls are skipped in either case.
    HourglassGuard()
        : m_on(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~HourglassGuard()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    // Remembered from construction so that each override is matched by exactly one restore; Qt
    // keeps override cursors on a stack.
    bool m_on;
};

// Copies the files matching mask (a folder plus a wildcard name) into
// destFolder, leaving files the user already has alone. Stops at the first
// failure; nothing is reported.
bool CopyMissingFiles(const QString& mask, const QString& destFolder)
{
    return CopyFilesByMask(mask, destFolder, false, true);
}

} // namespace

// Turns "a\b\" into "a/b" and strips repeated slashes too. The size test keeps the root "/"
// intact, and an empty path stays empty.
QString WithoutSlash(const QString& folder)
{
    QString f = NormalizePath(folder);
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f;
}

ENotInstalled::ENotInstalled()
    : std::runtime_error("the product key is missing")
{
}

QString NormalizePath(const QString& path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

// Sets neither createEmptyClueDatabase nor hideSplash; CopyMachineSettings tests each before
// calling it.
TProductEnv TProductEnv::ForUser(const QString& productKey, const QString& versionedTitle, const QString& defaultName)
{
    TProductEnv env;
    env.productKey = productKey;
    env.versionedTitle = versionedTitle;
    env.defaultName = defaultName;
    env.documentsFolder = AddBackslash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    env.appDataFolder = AddBackslash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return env;
}

// Does not return normally: the throw follows once the message box is done, so callers need no
// code for the failed case after the call.
void ExitNotInstalled()
{
    MsgBox(QStringLiteral("El Quorlex no se ha instalado correctamente o la instalación está dañada.\n\n"
                          "Algunos programas contra el software espía pueden dañar la instalación: "
                          "revise su configuración y vuelva a instalar el programa.\n\n"
                          "Si el programa debe servir a varios usuarios, instálelo como administrador "
                          "con la opción \"todos los usuarios\"."),
           QStringLiteral("Error"), MB_OK | MB_ICONERROR);
    throw ENotInstalled();
}

// Limits the hive file to reading and writing by its owner, dropping other permissions where the
// file system supports them. Without a hive file nothing happens.
void ProtectUserHive()
{
    const QString hive = HivePath(HKEY_CURRENT_USER);
    if (QFile::exists(hive))
        QFile::setPermissions(hive, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The user key is tried without creating it, because its absence is what triggers the copy. Once
// CopyMachineSettings has created the key, later calls return at the first test and the copy is
// not repeated. With copyIfMissing false, the machine key only proves the installation, and the
// returned object has no product key opened by this function.
std::unique_ptr<TRegistry> OpenProductRegistry(const TProductEnv& env, bool copyIfMissing)
{
    auto user = std::make_unique<TRegistry>(HKEY_CURRENT_USER);
    if (user->OpenKey(env.productKey, false))
        return user;
    TRegistry machine(HKEY_LOCAL_MACHINE, KEY_READ);
    if (!machine.OpenKeyReadOnly(env.productKey))
        ExitNotInstalled();
    if (copyIfMissing)
        CopyMachineSettings(machine, *user, env);
    return user;
}

void CopyMachineSettings(TRegistry& machine, TRegistry& user, const TProductEnv& env)
{
    if (!user.OpenKey(env.productKey, true))
        ExitNotInstalled();

    // Must run before the folder steps below, which overwrite some of these values with the user's
    // own paths. Where a folder step is skipped, the machine's value remains. Values without data
    // are not copied.
    for (const QString& name : machine.GetValueNames()) {
        if (machine.GetDataSize(name) > 0)
            CopyValue(machine, user, name);
    }

    // Puzzle folder in the user's documents.
    const QString puzzleDir = env.documentsFolder + QStringLiteral("Rompecabezas");
    if (!env.documentsFolder.isEmpty() && puzzleDir.size() > 11 && EnsureFolder(puzzleDir)) {
        user.WriteString(QStringLiteral("Puzzle Dir"), puzzleDir);
        const QString webDir = puzzleDir + QStringLiteral("/Web");
        if (EnsureFolder(webDir)) {
            user.WriteString(QStringLiteral("Java Folder"), webDir);
            user.WriteString(QStringLiteral("Web Folder"), webDir);
        }
    }

    const QString appData = AddBackslash(NormalizePath(env.appDataFolder));
    if (!appData.isEmpty()) {
        HourglassGuard hourglass;
        const QString machineTemplates
            = WithoutSlash(NormalizePath(machine.ReadString(QStringLiteral("Template Dir"))));
        QString dataFolder;
        // If the machine's templates already lie below this user's data folder, their parent is
        // reused: with appData "/u/share/", "/u/share/X/Templates" gives "/u/share/X". Otherwise a
        // folder named after versionedTitle is used. The trailing slash had to be removed earlier,
        // or path() would return the template folder itself instead of its parent.
        if (machineTemplates.isEmpty() || !machineTemplates.startsWith(appData))
            dataFolder = appData + env.versionedTitle + QLatin1Char('/');
        else
            dataFolder = AddBackslash(QFileInfo(machineTemplates).path());

        if (EnsureFolder(dataFolder)) {
            // Settings file: a file the user already has stays as it is.
            const QString settings = dataFolder + QStringLiteral("settings.bin");
            const QString machineSettings = NormalizePath(machine.ReadString(QStringLiteral("Settings File")));
            if (!QFile::exists(settings) && !machineSettings.isEmpty())
                CopyFileChecked(machineSettings, settings);
            // Tested again after the copy, so the user key points to the new place only if a file
            // is really there.
            if (QFile::exists(settings))
                user.WriteString(QStringLiteral("Settings File"), settings);

            // Templates and their sub-folders, then the custom look-ups that
            // lie beside the machine's template folder.
            const QString templates = dataFolder + QStringLiteral("Templates/");
            if (!machineTemplates.isEmpty() && EnsureFolder(templates)) {
                CopyMissingFiles(machineTemplates + QStringLiteral("/*"), templates);
                user.WriteString(QStringLiteral("Template Dir"), WithoutSlash(templates));
                for (const char* sub : {"Grids", "HTML", "Java"}) {
                    const QString dest = templates + QLatin1String(sub) + QLatin1Char('/');
                    if (EnsureFolder(dest))
                        CopyMissingFiles(
                            machineTemplates + QLatin1Char('/') + QLatin1String(sub) + QStringLiteral("/*"), dest);
                }
                const QString lookups = LookupFolderName();
                const QString lookupDest = LookupFolderFor(templates);
                if (EnsureFolder(lookupDest))
                    CopyMissingFiles(QFileInfo(machineTemplates).path() + QLatin1Char('/') + lookups
                                         + QStringLiteral("/*"),
                                     lookupDest);
            }

            // Clue databases.
            const QString databases = dataFolder + QStringLiteral("Clue Databases/");
            if (EnsureFolder(databases)) {
                const QString machineDb
                    = WithoutSlash(NormalizePath(machine.ReadString(QStringLiteral("Database Dir"))));
                if (!machineDb.isEmpty()) {
                    CopyMissingFiles(machineDb + QStringLiteral("/*.csv"), databases);
                    CopyMissingFiles(machineDb + QStringLiteral("/*.cluedatabase"), databases);
                }
                user.WriteString(QStringLiteral("Database Dir"), WithoutSlash(databases));
                // Comes after the copying, so a default database brought over from the machine is
                // kept and an empty one is created only when none arrived.
                const QString defDb = databases + env.defaultName + QStringLiteral(".cluedatabase");
                if (!QFile::exists(defDb) && env.createEmptyClueDatabase)
                    env.createEmptyClueDatabase(defDb);
            }

            if (env.hideSplash)
                env.hideSplash();

            // Word lists and theme lists.
            const QString lists = dataFolder + QStringLiteral("Word Lists/");
            if (EnsureFolder(lists)) {
                const QString machineLists
                    = WithoutSlash(NormalizePath(machine.ReadString(QStringLiteral("List Dir"))));
                if (!machineLists.isEmpty())
                    CopyMissingFiles(machineLists + QStringLiteral("/*.lst"), lists);
                // Stored with its trailing slash, unlike "Template Dir" and "Database Dir", which
                // are stored without one.
                user.WriteString(QStringLiteral("List Dir"), lists);
                const QString themes = lists + QStringLiteral("Themes/");
                // EnsureFolder stands first so that the theme folder is created even when the
                // machine key names no list folder.
                if (EnsureFolder(themes) && !machineLists.isEmpty())
                    CopyMissingFiles(machineLists + QStringLiteral("/Themes/*.txt"), themes);
            }
        }
    }
    machine.CloseKey();
    ProtectUserHive();
}

} // namespace qlx
