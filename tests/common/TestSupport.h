#pragma once
// Shared helpers of the test executables.

#include "platform/MsgBox.h"
#include "platform/SecretStore.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

namespace qlx::test {

// Under ThreadSanitizer code runs ten to twenty times slower: tests that
// repeat a threaded run many times to shake out timing repeat it fewer times
// there (each hand-over is still watched on every run).
#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitized = true;
#else
constexpr bool kThreadSanitized = false;
#endif
// Under AddressSanitizer the process's own memory holds the sanitizer's
// shadow and quarantine: a peak measured against a few MB means nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitized = true;
#else
constexpr bool kAddressSanitized = false;
#endif
constexpr int Repeats(int plain)
{
    return kThreadSanitized ? std::max(1, plain / 10) : plain;
}

// How long a test waits for a condition before it calls it never met.
// Tests wait for conditions, never for durations: this is far above what
// any case needs on a loaded two-core machine, there only so that a
// condition never met fails with the test's own message before CTest's
// limit ends the whole executable.
constexpr int kPatienceMs = 240000;

// Looks until pred holds, calling step between looks (by default a pause
// of a few milliseconds, for threads and other processes); false when it
// never held within kPatienceMs.
bool WaitPatiently(const std::function<bool()>& pred, const std::function<void()>& step = {});
// The same, serving the thread's event loop between looks.
bool PumpPatiently(const std::function<bool()>& pred);

// The C library's locale set, for the scope's life, as the toolkit sets it
// from a desktop's language (e.g. "es_ES.UTF-8", whose numbers take a
// decimal comma). `ok` is false where the system lacks the locale:
// scripts/setup makes those the tests use, and a test asserts `ok` rather
// than skipping.
class TDesktopLocale {
public:
    explicit TDesktopLocale(const char* name);
    ~TDesktopLocale();
    TDesktopLocale(const TDesktopLocale&) = delete;
    TDesktopLocale& operator=(const TDesktopLocale&) = delete;
    bool ok = false;

private:
    QByteArray m_old;
};

// The message-box responder installed by the test main; cleared before
// every test.
TestMsgBoxResponder& MsgBoxes();

// A desktop secret store of the test's own. The test main installs one that
// is not available before every test (as on a session without a store), so
// no test meets the user's own store.
class TFakeSecretStore : public ISecretStore {
public:
    explicit TFakeSecretStore(bool available)
        : Running(available)
    {
    }
    bool Available() override { return Running; }
    std::optional<QString> Read(const QString& key) override
    {
        if (!Running || !Secrets.contains(key))
            return std::nullopt;
        return Secrets.value(key);
    }
    bool Write(const QString& key, const QString& value) override
    {
        if (Running)
            Secrets.insert(key, value);
        return Running;
    }
    bool Remove(const QString& key) override
    {
        Secrets.remove(key);
        return Running;
    }
    bool Running;
    QMap<QString, QString> Secrets;
};

// A fresh temporary folder for the current test (removed at exit).
QString TempDir();

// Path of a file under tests/data.
QString DataFile(const QString& name);
// Path of a file under the build's tests folder.
QString BinaryFile(const QString& name);
// A path the build gives the tests by key ("data", "binary", "app",
// "dict_full", "dict_ansi", "dict_notray"): from the environment variable
// QLX_TEST_PATH_<KEY> when set, else from qlx_test_paths.ini beside the
// test executable, which the build writes.
QString TestPath(const QString& key);

// The standard output of a program run to its end (20 s at most), or a
// text naming the failure, which no test expects.
QString RunTool(const QString& program, const QStringList& args);

// A text as the readers' XML output writes it ("&#xd3;rgano", "&amp;"),
// with its character references and the five named entities read.
QString ReaderTextUnescaped(const QString& text);

// Converts the files into the folder dir with LibreOffice ("pdf", "png",
// "txt:Text (encoded):UTF8" ...), all in one run and under a profile of
// their own in dir, so that runs of other tests never meet; true when
// soffice ran to its end.
bool OfficeConvert(const QString& dir, const QString& to, const QStringList& files);

// The number of a process that has ended (a child started and reaped).
long EndedProcessId();

// The command words that start a program in a private PID namespace with a
// /proc of its own (as the super-user, or in a user namespace of its own),
// so that a program looking for running processes sees only its own: for
// the real setup, whose running-program check would otherwise meet a main
// program another test started. Nullopt when the machine allows neither.
std::optional<QStringList> PrivatePidLauncher();

// Work that must be done before the application object exists (the toolkit
// reads the environment's locale when it is made): a test file registers a
// step at static initialisation, and the shared main runs the steps first.
// Returns true, so that a file can register through a constant.
bool BeforeApplication(void (*step)());
void RunBeforeApplicationSteps();

} // namespace qlx::test
