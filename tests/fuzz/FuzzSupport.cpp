#include "FuzzSupport.h"

#include "platform/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace qlx::fuzz {
namespace {

class CancelEverything : public IMsgBoxResponder {
public:
    int Answer(const MsgBoxRequest& r) override { return (r.flags & 0xF) == MB_YESNO ? IDNO : IDCANCEL; }
};

std::unique_ptr<QTemporaryDir> g_scratch;

} // namespace

void Init(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_scratch = std::make_unique<QTemporaryDir>();
    // Settings and hives of a run never reach the user's own.
    const QString home = g_scratch->path();
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/data")).toUtf8());
    qputenv("QLX_USER_HIVE", (home + QStringLiteral("/user.reg")).toUtf8());
    qputenv("QLX_MACHINE_HIVE", (home + QStringLiteral("/machine.reg")).toUtf8());
    static QGuiApplication app(*argc, *argv);
    static CancelEverything responder;
    SetMsgBoxResponder(&responder);
}

QString ScratchFile(const QByteArray& bytes, const QString& ext)
{
    const QString name = g_scratch->path() + QStringLiteral("/input") + ext;
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("the fuzz target cannot write its scratch file %s", qPrintable(name));
    return name;
}

} // namespace qlx::fuzz

// The targets that draw text look fonts up once per process through the
// system's font configuration, which keeps what it caches until exit: not
// ours to mend, and not a finding.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
