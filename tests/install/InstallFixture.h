#pragma once
// A temporary root for the setup's tests: a home with its XDG folders, the
// shared data and configuration folders, both hives, and a source folder
// laid out as the setup's own folder. Every path the setup writes lies
// below the root.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace qlx::test {

struct TSetupRoot {
    QString root;
    QString home;
    QString config; // XDG_CONFIG_HOME
    QString data; // XDG_DATA_HOME
    QString sysData; // the first XDG_DATA_DIRS folder
    QString sysConfig; // XDG_CONFIG_DIRS
    QString documents;
    QString desktop;
    QString source; // the setup's own folder
    QString userHive;
    QString machineHive;

    // Makes the folders, points the environment at them and fills the
    // source folder with small files of every route.
    TSetupRoot();

    // Every file and folder below the root, relative, folders with "/".
    QStringList Snapshot() const;
    // The text of a file with the root replaced by "@ROOT@".
    QString TextOf(const QString& file) const;

    // The install folder of a per-user install, and of one for all users.
    QString UserInstall() const { return data + QStringLiteral("/Quorlex"); }
    QString MachineInstall() const { return root + QStringLiteral("/opt/Quorlex"); }
    QString UserData() const { return data + QStringLiteral("/Quorlex 11"); }
};

void WriteTestFile(const QString& fileName, const QByteArray& bytes, bool executable = false);
QByteArray ReadTestFile(const QString& fileName);

// Every file below the root with the digest of its bytes, by its path
// relative to the root.
std::map<QString, QString> DigestListing(const TSetupRoot& r);

// The environment of a setup program started as its own process: this
// process's, with the folders of the root.
QProcessEnvironment SetupEnvironment(const TSetupRoot& r);

// How the real setup is started so that its running-program check sees only
// its own processes: in a private PID namespace with its own /proc (as the
// super-user, or in a user namespace of its own). Empty when the machine
// allows neither; nullopt when the setup cannot be run alone at all.
std::optional<QStringList> AloneLauncher();

// Runs the setup as the program at programPath with the arguments, in this
// process, with "sfxcmd" set to sfxcmd (unset when empty).
int RunSetupAs(const QString& programPath, const QStringList& args, const QString& sfxcmd = QString());

} // namespace qlx::test
