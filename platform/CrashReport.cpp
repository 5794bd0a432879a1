/*
 * Turns errors into reports by two separate paths. An exception caught by RunGuarded goes through
 * ReportException into a TCrashReport, which a dialog shows and can save as a zip. A fatal signal
 * or std::terminate instead writes a short text file from buffers that InstallCrashHandlers fills
 * beforehand, because little can be trusted to work by then. Both paths read the same atomic
 * progress code, set as the program runs; the dialog path also takes the last fill seed and asks
 * the registered source for system details and the active puzzle.
 */
#include "platform/CrashReport.h"
#include "base/CheckedFile.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "platform/MsgBox.h"
#include "platform/Synchronize.h"
#include "platform/ZipBytes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

namespace qlx {

const char* const kReportCheckText = "qlx-informe-7d1f";

namespace {

std::atomic<int> g_progress{0};
// The last fill's seed in the low half; the high bit says that one ran.
std::atomic<uint64_t> g_fillSeed{0};
// Not owned: nothing here deletes it, so it has to outlive its registration. While it is null,
// reports carry no system details or puzzle and the restart choice does nothing.
std::atomic<ICrashReportSource*> g_source{nullptr};

const QString kHidden = QStringLiteral("<HIDDEN>");

QString BuildDateText()
{
    // The C locale keeps the text the same on every desktop; it is also part of the input to
    // ReportCheckValue.
    return QLocale::c().toString(GetBuildDate().date(), QStringLiteral("dd/MM/yyyy"));
}

// Writes bytes to path through a new file made with mode 0600 and renamed
// into place, so no other user can read it at any moment.
void WritePrivateFile(const QString& path, const QByteArray& bytes)
{
    TCheckedSaveFile out(path);
    out.SetPrivate();
    if (out.open(QIODevice::WriteOnly)) {
        out.write(bytes); // a failed write fails the commit
        if (out.commit())
            return;
    }
    // Reached when the open fails as well as when the commit does.
    throw SimpleMessageException(QStringLiteral("No se pudo escribir %1.\n\n(%2)")
                                     .arg(QDir::toNativeSeparators(path), SpanishReason(out.errorString())));
}

// ---- what the handlers of fatal errors write ------------------------------

char g_crashPath[4096] = {};
char g_crashHead[512] = {};

// Appends v in decimal without allocating, since it runs inside signal handlers. Digits are
// collected last first and copied backwards: -42 is stored as '2', '4', '-' and comes out as
// "-42". What does not fit in size is cut off, and buf stays terminated.
void AppendInt(char* buf, size_t size, long v)
{
    char digits[24];
    int n = 0;
    const bool neg = v < 0;
    // Negating in unsigned arithmetic also works for the lowest long, whose positive counterpart
    // does not fit in a long.
    unsigned long u = neg ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u && n < 22);
    if (neg)
        digits[n++] = '-';
    size_t len = std::strlen(buf);
    while (n > 0 && len + 1 < size)
        buf[len++] = digits[--n];
    buf[len] = 0;
}

void AppendText(char* buf, size_t size, const char* s)
{
    size_t len = std::strlen(buf);
    while (*s && len + 1 < size)
        buf[len++] = *s++;
    buf[len] = 0;
}

// Only async-signal-safe calls: open, write, close on buffers made before.
void WriteFatal(const char* what, long number)
{
    // An empty path means that InstallCrashHandlers has not filled the buffers.
    if (!g_crashPath[0])
        return;
    char text[1024] = {};
    AppendText(text, sizeof text, g_crashHead);
    // g_crashHead ends in "DebugNum = ", so this number completes that line.
    AppendInt(text, sizeof text, g_progress.load(std::memory_order_relaxed));
    AppendText(text, sizeof text, "\nErrorMsg = ");
    AppendText(text, sizeof text, what);
    // A negative number means there is none to add; signal 11 gives "signal 11".
    if (number >= 0)
        AppendInt(text, sizeof text, number);
    AppendText(text, sizeof text, "\n");
    const int fd = ::open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t n = ::write(fd, text, std::strlen(text));
    ::close(fd);
}

// After writing the file, restores the default action and raises the signal again, so the process
// still ends by that signal and its parent sees the real cause.
void OnFatalSignal(int sig)
{
    WriteFatal("signal ", sig);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void OnTerminate()
{
    QString what = QStringLiteral("terminate");
    try {
        // Null when terminate was called with no exception being handled; the text then stays
        // "terminate".
        if (const std::exception_ptr e = std::current_exception())
            std::rethrow_exception(e);
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // The cut to 400 bytes leaves room in WriteFatal's 1024-byte buffer beside a head of up to
    // 511. SIGABRT goes back to its default before abort, or OnFatalSignal would run and overwrite
    // this message with "signal 6".
    WriteFatal(what.toUtf8().left(400).constData(), -1);
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
}

} // namespace

void SetProgressCode(int code)
{
    g_progress.store(code, std::memory_order_relaxed);
}

int ProgressCode()
{
    return g_progress.load(std::memory_order_relaxed);
}

void SetLastFillSeed(uint32_t seed)
{
    // Seed and flag share one atomic value, so a reader cannot see one without the other. Seed 0
    // is stored as 0x8000000000000000 and stays distinct from no fill at all.
    g_fillSeed.store((uint64_t(1) << 63) | seed, std::memory_order_relaxed);
}

std::optional<uint32_t> LastFillSeed()
{
    const uint64_t v = g_fillSeed.load(std::memory_order_relaxed);
    if (!(v >> 63))
        return std::nullopt;
    return uint32_t(v);
}

void SetCrashReportSource(ICrashReportSource* source)
{
    g_source.store(source);
}

ICrashReportSource* CrashReportSource()
{
    return g_source.load();
}

QString ReportCheckValue(const QString& version, const QString& n)
{
    const QByteArray text = (version + QString::fromLatin1(kReportCheckText) + n).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex());
}

QString HideSecrets(const QString& exportedKey)
{
    static const QRegularExpression secret(QStringLiteral("^\\s*\"(password|Web_password|Assistant key)\"\\s*="),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    bool continuation = false; // the lines of a hidden value written over several lines
    for (const QString& line : exportedKey.split(u'\n')) {
        if (continuation) {
            // The first line without a trailing backslash still belongs to the hidden value; it is
            // skipped too and ends the run.
            continuation = line.trimmed().endsWith(u'\\');
            continue;
        }
        const QRegularExpressionMatch m = secret.match(line);
        if (m.hasMatch()) {
            out << QStringLiteral("\"%1\"=\"%2\"").arg(m.captured(1), kHidden);
            continuation = line.trimmed().endsWith(u'\\');
            continue;
        }
        out << line;
    }
    return out.join(u'\n');
}

QByteArray TCrashReport::DebugInfo() const
{
    QStringList lines;
    lines << QStringLiteral("version = ") + Version << QStringLiteral("DebugNum = %1").arg(DebugNum)
          << QStringLiteral("n = ") + N << QStringLiteral("h = ") + H;
    // Tests for presence, not value, so a seed of 0 is still written.
    if (FillSeed)
        lines << QStringLiteral("FillSeed = %1").arg(*FillSeed);
    lines << SystemInfo;
    lines << QStringLiteral("ErrorMsg = ") + ErrorText;
    if (!Detail.isEmpty())
        lines << QStringLiteral("Detail = ") + Detail;
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

TCrashReport MakeCrashReport(const QString& detail, bool onMainThread)
{
    TCrashReport r;
    r.Title = QStringLiteral("Error");
    r.Version = BuildDateText();
    r.DebugNum = ProgressCode();
    r.FillSeed = LastFillSeed();
    r.ErrorText = QStringLiteral("Ha ocurrido un error, código: ") + r.Version + u'-' + QString::number(r.DebugNum);
    r.Message = r.ErrorText
        + QStringLiteral("\n\nPor favor, use el botón de abajo para enviar automáticamente un informe detallado de "
                         "errores \r(incluye el archivo del rompecabezas activo).");
    r.N = QString::number(QRandomGenerator::global()->bounded(0x100000));
    r.H = ReportCheckValue(r.Version, r.N);
    r.Detail = detail;
    ICrashReportSource* source = CrashReportSource();
    if (!source)
        return r;
    try {
        QStringList info = source->SystemInfo();
        for (QString& line : info)
            line = HideSecrets(line);
        // Assigned only once every line has been filtered; an exception before this leaves the
        // list empty rather than partly unfiltered.
        r.SystemInfo = info;
    } catch (...) {
        // The report goes out without them.
    }
    // SystemInfo is asked on whichever thread failed, but the puzzle only on the main thread; a
    // report from another thread goes out without it.
    if (onMainThread) {
        try {
            r.Puzzle = source->ActivePuzzle();
        } catch (...) {
        }
    }
    return r;
}

QString WriteReportZip(const TCrashReport& report, const QString& folder)
{
    const QByteArray info = report.DebugInfo();
    // The entries hold pointers, so info and report must stay alive until ZipBytes returns.
    std::vector<TZipEntry> entries{{"qlx_debug_info.txt", &info}};
    if (!report.Puzzle.isEmpty())
        entries.push_back({"qlx_debug_file.qlx", &report.Puzzle});
    const QByteArray zip = ZipBytes(entries);
    const QString path = QDir(folder).filePath(QStringLiteral("report.zip"));
    if (zip.isEmpty())
        throw SimpleMessageException(QStringLiteral("No se pudo escribir %1.").arg(QDir::toNativeSeparators(path)));
    WritePrivateFile(path, zip);
    return path;
}

int ShowCrashReport(const TCrashReport& report)
{
    MsgBoxRequest request;
    request.text = report.Message;
    request.caption = report.Title;
    request.flags = MB_ICONERROR;
    request.buttons = {{kCrashContinue, QStringLiteral("Continuar")},
                       {kCrashSend, QStringLiteral("Enviar informe de errores")},
                       {kCrashRestart, QStringLiteral("Reiniciar")}};
    const int answer = MsgBoxAsk(request);
    ICrashReportSource* source = CrashReportSource();
    if (answer == kCrashSend) {
        try {
            // Without a source, or when it names no folder, the zip goes to the home directory.
            const QString folder = source ? source->ReportFolder() : QString();
            const QString path = WriteReportZip(report, folder.isEmpty() ? QDir::homePath() : folder);
            MsgBox(QStringLiteral("El informe de errores se guardó en:\n") + QDir::toNativeSeparators(path),
                   report.Title, MB_OK | MB_ICONINFORMATION);
        } catch (const std::exception& e) {
            MsgBox(QString::fromUtf8(e.what()), report.Title, MB_OK | MB_ICONERROR);
        }
    } else if (answer == kCrashRestart && source) {
        source->Restart();
    }
    return answer;
}

void ReportException(const QString& detail)
{
    const bool main
        = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    try {
        TCrashReport report = MakeCrashReport(detail, main);
        // Only the main thread shows the dialog directly. Other threads pass Queue a lambda with
        // its own copy of the report, as the local one is gone when this function returns.
        if (main)
            ShowCrashReport(report);
        else
            Queue([report] { ShowCrashReport(report); });
    } catch (...) {
        // Reporting must never add an error of its own.
    }
}

// error must not be null, because rethrowing a null pointer is undefined.
void ReportException(const std::exception_ptr& error)
{
    QString detail;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return; // already told, or nothing to tell
    } catch (const std::exception& e) {
        detail = QString::fromUtf8(e.what());
    } catch (...) {
        detail = QStringLiteral("unknown exception");
    }
    ReportException(detail);
}

// Swallows whatever fn throws after reporting it, so the caller returns normally and cannot tell
// that fn was cut short.
void RunGuarded(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

void InstallCrashHandlers(const QString& folder)
{
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QStringLiteral("crash_report.txt")));
    // A path that does not fit with its terminating zero installs nothing, neither signal handlers
    // nor the terminate handler.
    if (path.size() >= qsizetype(sizeof g_crashPath))
        return;
    std::memcpy(g_crashPath, path.constData(), size_t(path.size()) + 1);
    const QByteArray head
        = (QStringLiteral("version = ") + BuildDateText() + QStringLiteral("\r\nDebugNum = ")).toUtf8();
    // At most 511 bytes are copied, so the last byte of the zero-initialized buffer remains the
    // terminator.
    std::memcpy(g_crashHead, head.constData(), size_t(std::min<qsizetype>(head.size(), sizeof g_crashHead - 1)));
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        struct sigaction sa = {};
        sa.sa_handler = OnFatalSignal;
        sigemptyset(&sa.sa_mask);
        // The handler is removed on entry, so the same fault inside it ends the process instead of
        // looping.
        sa.sa_flags = SA_RESETHAND;
        ::sigaction(sig, &sa, nullptr);
    }
    std::set_terminate(OnTerminate);
}

} // namespace qlx
