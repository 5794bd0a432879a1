/*
 * Keeps secrets in the desktop's password store and falls back to the registry hive when that
 * store is absent or refuses a write. The reading, writing and deleting functions fetch the
 * current store under a mutex, ask whether it is available, and address an entry by the open key's
 * path plus the value name. A registry key must therefore be open first, and the same one for each
 * operation on a secret. Reading also moves a value found in the hive into the store.
 */
#include "platform/SecretStore.h"

#include "platform/MsgBox.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <functional>
#include <mutex>

namespace qlx {

namespace {

const QString kSecretService = QStringLiteral("Quorlex");

// The desktop's store through QtKeychain. Its jobs answer through the
// event loop; each call waits for its answer in a loop of its own.
class TKeychainStore : public ISecretStore {
public:
    bool Available() override
    {
        // Probed once per object: a store that starts or stops later does not change the answer.
        if (!m_available)
            m_available = Probe();
        return *m_available;
    }

    std::optional<QString> Read(const QString& key) override
    {
        if (!Available())
            return std::nullopt;
        auto* job = new QKeychain::ReadPasswordJob(kSecretService);
        job->setKey(key);
        // With the fallback off, QtKeychain reports an error instead of saving plain text itself,
        // which leaves the choice of a fallback to the callers.
        job->setInsecureFallback(false);
        const TResult r = Run(job, [job](TResult& out) { out.text = job->textData(); });
        if (r.error != QKeychain::NoError)
            return std::nullopt;
        return r.text;
    }

    bool Write(const QString& key, const QString& value) override
    {
        if (!Available())
            return false;
        auto* job = new QKeychain::WritePasswordJob(kSecretService);
        job->setKey(key);
        job->setInsecureFallback(false);
        job->setTextData(value);
        return Run(job, {}).error == QKeychain::NoError;
    }

    bool Remove(const QString& key) override
    {
        if (!Available())
            return false;
        auto* job = new QKeychain::DeletePasswordJob(kSecretService);
        job->setKey(key);
        job->setInsecureFallback(false);
        const QKeychain::Error e = Run(job, {}).error;
        // A missing entry counts as removed, so clearing a secret that was never stored succeeds.
        return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }

private:
    struct TResult {
        QKeychain::Error error = QKeychain::OtherError;
        QString text;
    };

    // Starts job and waits for its answer (at most 20 s: a store that does
    // not answer counts as none). The job deletes itself when done.
    static TResult Run(QKeychain::Job* job, const std::function<void(TResult&)>& collect)
    {
        // Starts as OtherError, so a timeout or a call from the wrong thread reads as a failure.
        auto result = std::make_shared<TResult>();
        job->setAutoDelete(true);
        // Off the application's thread the job is never started; auto-delete follows only a
        // finished job, so it is deleted by hand.
        if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
            delete job;
            return *result;
        }
        QEventLoop loop;
        QObject::connect(job, &QKeychain::Job::finished, &loop, [result, collect, &loop](QKeychain::Job* done) {
            result->error = done->error();
            if (collect && result->error == QKeychain::NoError)
                collect(*result);
            loop.quit();
        });
        // The loop is the context of both the timer and the handler above, so neither a late
        // timeout nor a late answer can touch it once this function has returned.
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        job->start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        return *result;
    }

    bool Probe()
    {
        // The stores of a Linux desktop answer on the session bus: without
        // one nothing would answer, and asking would only wait.
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        // With no bus address and XDG_RUNTIME_DIR at /run/user/1000, the socket /run/user/1000/bus
        // must exist.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
            && (runtime.isEmpty() || !QFileInfo::exists(runtime + QStringLiteral("/bus"))))
            return false;
        if (!QCoreApplication::instance())
            return false;
        auto* job = new QKeychain::ReadPasswordJob(kSecretService);
        job->setKey(QStringLiteral("probe"));
        job->setInsecureFallback(false);
        const QKeychain::Error e = Run(job, {}).error;
        // The entry need not exist: EntryNotFound already proves that a store answered.
        return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }

    std::optional<bool> m_available;
};

std::mutex g_secretMutex;
std::shared_ptr<ISecretStore> g_secretStore;
bool g_toldOnDisk = false;

std::shared_ptr<ISecretStore> CurrentSecretStore()
{
    std::lock_guard<std::mutex> lock(g_secretMutex);
    if (!g_secretStore)
        g_secretStore = std::make_shared<TKeychainStore>();
    // The returned copy keeps the store alive for its caller even if SetSecretStore replaces it
    // meanwhile.
    return g_secretStore;
}

QString SecretKeyOf(const TRegistry& reg, const QString& name)
{
    // Open key "Software\Quorlex" and name "Password" give "Software\Quorlex\Password".
    return reg.CurrentPath() + u'\\' + name;
}

} // namespace

ISecretStore& SecretStore()
{
    // The reference stays valid only until SetSecretStore replaces the store.
    return *CurrentSecretStore();
}

void SetSecretStore(std::shared_ptr<ISecretStore> store)
{
    std::lock_guard<std::mutex> lock(g_secretMutex);
    // After a null store, the next use creates the keychain one.
    g_secretStore = std::move(store);
    g_toldOnDisk = false;
}

QString SecretOnDiskText()
{
    return QStringLiteral("No hay un almacén de contraseñas del escritorio: la contraseña se guarda en el disco, en "
                          "el archivo de configuración, que solo usted puede leer.");
}

namespace {

// The first secret kept on disk in this run is said once.
void TellOnDisk()
{
    {
        std::lock_guard<std::mutex> lock(g_secretMutex);
        if (g_toldOnDisk)
            return;
        // Set before the box opens, and the lock ends first, so a secret handled while the box is
        // up neither blocks nor repeats the notice.
        g_toldOnDisk = true;
    }
    MsgBox(SecretOnDiskText(), QStringLiteral("Contraseña"), MB_OK | MB_ICONINFORMATION);
}

} // namespace

QString ReadSecret(TRegistry& reg, const QString& name, bool tell)
{
    const std::shared_ptr<ISecretStore> store = CurrentSecretStore();
    const bool inFile = reg.ValueExists(name);
    if (!store->Available()) {
        const QString value = inFile ? reg.ReadString(name) : QString();
        if (tell && !value.isEmpty())
            TellOnDisk();
        return value;
    }
    if (inFile) {
        // A value of an older version or of a session without a store.
        const QString value = reg.ReadString(name);
        // The hive's copy goes only after the store has accepted the value; a failed write leaves
        // it there for a later read to move.
        if (value.isEmpty() || store->Write(SecretKeyOf(reg, name), value)) {
            try {
                reg.DeleteValue(name);
            } catch (const ERegistryException&) {
                // Stays in the file too until the next read moves it.
            }
        }
        return value;
    }
    return store->Read(SecretKeyOf(reg, name)).value_or(QString());
}

void WriteSecret(TRegistry& reg, const QString& name, const QString& value, bool tell)
{
    const std::shared_ptr<ISecretStore> store = CurrentSecretStore();
    if (store->Available()) {
        // An empty value is kept as no entry at all, which ReadSecret also returns as empty.
        const bool kept
            = value.isEmpty() ? store->Remove(SecretKeyOf(reg, name)) : store->Write(SecretKeyOf(reg, name), value);
        if (kept) {
            // A copy left in the hive would win over the store at the next read.
            if (reg.ValueExists(name))
                reg.DeleteValue(name);
            return;
        }
    }
    reg.WriteString(name, value);
    if (tell && !value.isEmpty())
        TellOnDisk();
}

void DeleteSecret(TRegistry& reg, const QString& name)
{
    const std::shared_ptr<ISecretStore> store = CurrentSecretStore();
    if (store->Available())
        store->Remove(SecretKeyOf(reg, name));
    if (reg.ValueExists(name))
        reg.DeleteValue(name);
}

} // namespace qlx
