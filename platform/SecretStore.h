#pragma once
// The program's secrets (the web password, the assistant's key) in the desktop's secret store,
// reached through QtKeychain. Where no store runs (a session without one,
// tests), a secret stays in the user's settings file, which only its owner
// may read, and the user is told once that it is kept on disk. A secret an
// older version left in the settings file moves into the store when read.

#include <QString>

#include <memory>
#include <optional>

namespace qlx {

class TRegistry;

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // Whether a store answers on this desktop (asked once).
    virtual bool Available() = 0;
    // The secret under key; none when the store has none or fails.
    virtual std::optional<QString> Read(const QString& key) = 0;
    virtual bool Write(const QString& key, const QString& value) = 0;
    virtual bool Remove(const QString& key) = 0;
};

// The desktop's store, or the one a test installed (null: the desktop's).
ISecretStore& SecretStore();
void SetSecretStore(std::shared_ptr<ISecretStore> store);

// The secret `name` of reg's open key: the store's entry; a value in the
// settings file moves into the store (and leaves the file); without a store
// the file's value. tell: a secret the user put in the settings file, read
// without a store, is said once in a message, as a new one kept on disk is.
QString ReadSecret(TRegistry& reg, const QString& name, bool tell = false);
// Keeps value as the secret `name`: in the store (the file's value goes), or
// without one in the settings file. tell: a new value the user gave; the
// first one kept on disk in this run is said in a message.
void WriteSecret(TRegistry& reg, const QString& name, const QString& value, bool tell = false);
void DeleteSecret(TRegistry& reg, const QString& name);

// The message that says the secret is kept on disk.
QString SecretOnDiskText();

} // namespace qlx
