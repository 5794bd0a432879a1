/*
 * Builds a throwaway home, shared folders and setup source below the tests' temporary folder and
 * points this process at them through environment variables. The constructor has to run first,
 * since a setup run in this process finds its folders through those variables, and a newer root
 * takes them over from an older one. A test then runs the setup, here or as a child process, and
 * compares the tree by names, by text or by digests. The old environment is not put back and the
 * root is not deleted here.
 */
#include "InstallFixture.h"

#include "TestSupport.h"
#include "install/SetupStart.h"
#include "install/SetupState.h"
#include "install/ui/MainInstallDi.h"
#include "base/FileDigest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

namespace qlx::test {

// Makes the parent folders first, so a test can name a path whose folder does not exist yet. A
// file that cannot be opened is passed over without a word; the test notices it later, by what it
// reads.
void WriteTestFile(const QString& fileName, const QByteArray& bytes, bool executable)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    f.write(bytes);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
}

QByteArray ReadTestFile(const QString& fileName)
{
    // A missing file and an empty one both give an empty array, so a test that has to tell them
    // apart also asks whether the file exists.
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TSetupRoot::TSetupRoot()
{
    // Counts the roots of this process, so that two fixtures in one test, or in two tests, get
    // folders of their own: root1, then root2.
    static int count = 0;
    root = QDir(TempDir()).filePath(QStringLiteral("root%1").arg(++count));
    home = root + QStringLiteral("/home");
    config = home + QStringLiteral("/.config");
    data = home + QStringLiteral("/.local/share");
    sysData = root + QStringLiteral("/sys/share");
    sysConfig = root + QStringLiteral("/sys/etc");
    documents = home + QStringLiteral("/Documents");
    desktop = home + QStringLiteral("/Desktop");
    source = root + QStringLiteral("/src");
    // The folders of the two hives are not made here, so a hive that shows up in the tree was
    // written by a setup run or by the test.
    userHive = config + QStringLiteral("/quorlex/user.reg");
    machineHive = root + QStringLiteral("/opt/Quorlex/machine.reg");
    for (const QString& f :
         {config, data, sysData, sysConfig, documents, desktop, source, root + QStringLiteral("/opt")})
        QDir().mkpath(f);

    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sysData));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(sysConfig));
    qputenv("QLX_USER_HIVE", QFile::encodeName(userHive));
    qputenv("QLX_MACHINE_HIVE", QFile::encodeName(machineHive));
    qunsetenv("sfxcmd");
    // Other users' programs on the test machine are not ours to wait for.
    SetRunningCheck([] { return false; });
    // These two settings outlive a run within the process; without the reset a silent or failed
    // run would carry over into the next test.
    SetSetupSilent(false);
    SetSetupFailed(false);
    WriteTestFile(config + QStringLiteral("/user-dirs.dirs"),
                  "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");

    // The source folder: the programs, the language file and one small
    // file of each route.
    WriteTestFile(source + QStringLiteral("/install"), "#!/bin/sh\nexit 0\n", true);
    WriteTestFile(source + QStringLiteral("/uninstall"), "#!/bin/sh\nexit 0\n", true);
    WriteTestFile(source + QStringLiteral("/qlx"), "#!/bin/sh\nexit 0\n", true);
    WriteTestFile(source + QStringLiteral("/notes"), "not a program\n");
    WriteTestFile(source + QStringLiteral("/config.ini"),
                  "ProgNameRoot=Quorlex\nLanguage=ES\nLangName=Español\nDefault=Default\n");
    WriteTestFile(source + QStringLiteral("/Default.lst"), "default list v1\n");
    WriteTestFile(source + QStringLiteral("/Basic English.lst"), "basic list\n");
    WriteTestFile(source + QStringLiteral("/Default.ctm"), "template\n");
    WriteTestFile(source + QStringLiteral("/Standard.glb"), "library\n");
    WriteTestFile(source + QStringLiteral("/Default.html"), "<html>page</html>\n");
    WriteTestFile(source + QStringLiteral("/JDefault.html"), "<html>java page</html>\n");
    WriteTestFile(source + QStringLiteral("/JDefault.set"), "set\n");
    WriteTestFile(source + QStringLiteral("/LETIND.txt"), "indicators\n");
    WriteTestFile(source + QStringLiteral("/Animals.txt"), "cat\ndog\n");
    WriteTestFile(source + QStringLiteral("/README.txt"), "read me\n");
    WriteTestFile(source + QStringLiteral("/settings.bin"), "settings");
    WriteTestFile(source + QStringLiteral("/Sample.qlx"), "puzzle");
    WriteTestFile(source + QStringLiteral("/Clues.csv"), "a,b\n");
    WriteTestFile(source + QStringLiteral("/Spanish.lst_"), QByteArray("\x3e\x3b\x2e\x3b", 4)); // scrambled
}

QStringList TSetupRoot::Snapshot() const
{
    QStringList out;
    // Hidden is needed because .config and .local start with a dot. Links are listed but not
    // followed, so what they lead to outside the root stays out.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString rel = QDir(root).relativeFilePath(path);
        // isDir() follows a link, so a link to a folder is told apart here and listed without the
        // slash, as a file would be.
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            rel += u'/';
        out << rel;
    }
    // The iterator promises no order; sorted lists can be compared directly.
    out.sort();
    return out;
}

QString TSetupRoot::TextOf(const QString& file) const
{
    return QString::fromUtf8(ReadTestFile(file)).replace(root, QStringLiteral("@ROOT@"));
}

std::map<QString, QString> DigestListing(const TSetupRoot& r)
{
    std::map<QString, QString> out;
    QDirIterator it(r.root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out[QDir(r.root).relativeFilePath(path)] = FileMD5(path);
    }
    return out;
}

QProcessEnvironment SetupEnvironment(const TSetupRoot& r)
{
    // The folders come from r and not from the process, so the result fits r even after a newer
    // root has changed the variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), r.home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), r.config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), r.data);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), r.sysData);
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), r.sysConfig);
    env.insert(QStringLiteral("QLX_USER_HIVE"), r.userHive);
    env.insert(QStringLiteral("QLX_MACHINE_HIVE"), r.machineHive);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("sfxcmd"));
    return env;
}

std::optional<QStringList> AloneLauncher()
{
    // An empty list means that the setup can be started directly, while nullopt means that it must
    // not be started; callers have to keep the two apart.
    if (std::optional<QStringList> way = PrivatePidLauncher())
        return way;
    if (!QlxIsRunning())
        return QStringList();
    return std::nullopt;
}

int RunSetupAs(const QString& programPath, const QStringList& args, const QString& sfxcmd)
{
    if (sfxcmd.isEmpty())
        qunsetenv("sfxcmd");
    else
        qputenv("sfxcmd", sfxcmd.toUtf8());
    const int rc = RunSetup(programPath, args);
    // Unset again, so that a silent run does not make the next one silent.
    qunsetenv("sfxcmd");
    return rc;
}

} // namespace qlx::test
