#pragma once
// Opening the product key: the user's copy in the user hive, created from the
// machine hive that the setup program wrote at a user's first start. Without
// either key the program is not installed and must end.

#include "platform/Registry.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace qlx {

// Exit code of a start that found no installation.
constexpr int kExitNotInstalled = 3;

// Raised after the not-installed message was shown; start-up ends the
// process with kExitNotInstalled.
class ENotInstalled : public std::runtime_error {
public:
    ENotInstalled();
};

// What opening and copying the key needs to know about its surroundings.
struct TProductEnv {
    QString productKey = QStringLiteral("\\Software\\Quorlex\\11");
    QString versionedTitle = QStringLiteral("Quorlex 11"); // name of the data folder
    QString defaultName = QStringLiteral("Default"); // default clue database name
    QString documentsFolder; // the user's documents folder
    QString appDataFolder; // the user's application-data folder
    // Called after the clue databases were copied (the splash is hidden there).
    std::function<void()> hideSplash;
    // Creates an empty clue database file; null until the clue database exists.
    std::function<void(const QString& fileName)> createEmptyClueDatabase;
    // The folders of this user (documents and XDG data folders).
    static TProductEnv ForUser(const QString& productKey, const QString& versionedTitle, const QString& defaultName);
};

// The not-installed message; raises ENotInstalled.
[[noreturn]] void ExitNotInstalled();

// Opens the user's product key without creating it. When it is missing and
// the machine key exists: with copyIfMissing the machine settings are copied
// for the user and the key returned open; without, the object is returned
// unopened. When neither exists: ExitNotInstalled.
std::unique_ptr<TRegistry> OpenProductRegistry(const TProductEnv& env, bool copyIfMissing);

// First start of a user: creates the user key from the machine key and sets
// up the user's data folder. Files the user already has are kept.
void CopyMachineSettings(TRegistry& machine, TRegistry& user, const TProductEnv& env);

// Keeps the user hive readable by its owner only (it holds the web password).
void ProtectUserHive();

// A stored path with either separator, in the form used here ("/").
QString NormalizePath(const QString& path);
// A folder normalised as above, without trailing slashes.
QString WithoutSlash(const QString& folder);

} // namespace qlx
