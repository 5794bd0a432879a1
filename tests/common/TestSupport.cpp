/*
 * Gives the test executables steps that run before the application object, folders and paths found
 * at run time, waits that end on a condition, and outside programs run to their end. The
 * registered steps, the temporary folders and the message-box responder live in function-local
 * statics, made at first use and kept until the process exits. DataFile and BinaryFile resolve
 * through TestPath, and PumpPatiently is WaitPatiently with an event-loop step. Steps must be
 * registered before RunBeforeApplicationSteps is called, because it walks the list as it stands
 * then.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <map>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <QDir>
#include <QSettings>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <clocale>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace qlx::test {

// setlocale may reuse the string it returns, so the old name is copied into m_old before the
// second call changes the locale.
TDesktopLocale::TDesktopLocale(const char* name)
    : m_old(std::setlocale(LC_ALL, nullptr))
{
    ok = std::setlocale(LC_ALL, name) != nullptr;
}

TDesktopLocale::~TDesktopLocale()
{
    std::setlocale(LC_ALL, m_old.constData());
}

TestMsgBoxResponder& MsgBoxes()
{
    static TestMsgBoxResponder responder;
    return responder;
}

namespace {

std::vector<void (*)()>& BeforeApplicationSteps()
{
    // Other files register during static initialisation, whose order across files is not fixed, so
    // the first call that needs the list makes it.
    static std::vector<void (*)()> steps;
    return steps;
}

} // namespace

bool BeforeApplication(void (*step)())
{
    BeforeApplicationSteps().push_back(step);
    return true;
}

void RunBeforeApplicationSteps()
{
    for (auto step : BeforeApplicationSteps())
        step();
}

QString TempDir()
{
    // A QTemporaryDir deletes its folder when destroyed, so this list holds it until exit. Two
    // calls within one test give two different folders.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>());
    return dirs.back()->path();
}

namespace {

// Also asked before the application object exists (values of parameterised
// tests), so not through QCoreApplication.
QString ExecutableDir()
{
    // The link /proc/self/exe is resolved first, since its own folder would be /proc/self.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

} // namespace

// The checkout's folders reach the tests at run time, never as compiled-in
// paths, so every test object is the same in every checkout and ccache
// shares them.
QString TestPath(const QString& key)
{
    // The key "data" is looked up as QLX_TEST_PATH_DATA. The environment is asked on every call
    // and wins over the file.
    const QString env = qEnvironmentVariable(("QLX_TEST_PATH_" + key.toUpper()).toLatin1().constData());
    if (!env.isEmpty())
        return env;
    static const QSettings paths(ExecutableDir() + QStringLiteral("/qlx_test_paths.ini"), QSettings::IniFormat);
    const QString value = paths.value(key).toString();
    if (value.isEmpty())
        qFatal("No test path \"%s\": run the tests from the build folder or set QLX_TEST_PATH_%s", qPrintable(key),
               qPrintable(key.toUpper()));
    return value;
}

QString DataFile(const QString& name)
{
    return QDir(TestPath(QStringLiteral("data"))).filePath(name);
}

QString BinaryFile(const QString& name)
{
    return QDir(TestPath(QStringLiteral("binary"))).filePath(name);
}

bool WaitPatiently(const std::function<bool()>& pred, const std::function<void()>& step)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        // The last step may have met the condition just as time ran out, so pred gets one more
        // look.
        if (t.elapsed() > kPatienceMs)
            return pred();
        if (step)
            step();
        else
            QThread::msleep(5);
    }
    return true;
}

bool PumpPatiently(const std::function<bool()>& pred)
{
    // processEvents returns at once when nothing is pending; 10 ms bounds how long a busy queue
    // can hold back the next look.
    return WaitPatiently(pred, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 10); });
}

QString ReaderTextUnescaped(const QString& text)
{
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9A-Fa-f]+|#[0-9]+|amp|lt|gt|quot|apos);"));
    static const std::map<QString, QString> named = {{QStringLiteral("amp"), QStringLiteral("&")},
                                                     {QStringLiteral("lt"), QStringLiteral("<")},
                                                     {QStringLiteral("gt"), QStringLiteral(">")},
                                                     {QStringLiteral("quot"), QStringLiteral("\"")},
                                                     {QStringLiteral("apos"), QStringLiteral("'")}};
    QString out;
    qsizetype from = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        const QString name = m.captured(1);
        if (name.startsWith(u'#')) {
            // For "&#xd3;" the captured name is "#xd3": two characters are skipped and "d3" read
            // in base 16 gives 211, the letter Ó.
            const bool hex = name.startsWith(QLatin1String("#x"));
            const char32_t code = char32_t(name.mid(hex ? 2 : 1).toUInt(nullptr, hex ? 16 : 10));
            out += QString::fromUcs4(&code, 1);
        } else {
            // The pattern admits no names but the five in the map, so at() finds its entry.
            out += named.at(name);
        }
        from = m.capturedEnd();
    }
    return out + text.mid(from);
}

QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // A program that could not start also makes waitForFinished return false, so it ends in the
    // failure text too.
    if (!p.waitForFinished(qlx::test::kPatienceMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool OfficeConvert(const QString& dir, const QString& to, const QStringList& files)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return false;
    QProcess p;
    // The profile is passed as a file URL, the form this setting takes.
    p.start(soffice,
            QStringList{QStringLiteral("-env:UserInstallation=")
                            + QUrl::fromLocalFile(dir + QStringLiteral("/profile")).toString(),
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), to, QStringLiteral("--outdir"),
                        dir}
                + files);
    if (!p.waitForFinished(qlx::test::kPatienceMs)) {
        // The second wait lets the killed process end before its QProcess is destroyed.
        p.kill();
        p.waitForFinished();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

std::optional<QStringList> PrivatePidLauncher()
{
    const QList<QStringList> ways = {
        {QStringLiteral("unshare"), QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")},
        {QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
         QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")},
    };
    for (const QStringList& way : ways) {
        // The namespace must hide this test's own process.
        QProcess p;
        // The shell succeeds only if this process's number is absent from the /proc it sees. A way
        // the machine refuses fails here, and the next is tried.
        p.start(way.first(),
                way.mid(1)
                    + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("test ! -e /proc/%1").arg(::getpid())});
        if (p.waitForFinished(kPatienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return way;
    }
    return std::nullopt;
}

long EndedProcessId()
{
    const pid_t child = ::fork();
    // _exit skips static destructors, which in the child would delete the parent's temporary
    // folders.
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child still holds its number as a zombie.
    int status = 0;
    ::waitpid(child, &status, 0);
    return long(child);
}

} // namespace qlx::test
