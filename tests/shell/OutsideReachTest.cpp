// Across the whole program: everything that reads the network or runs
// another program goes through the one bounded reader or the one runner.
// A reply read any other way fills memory as fast as its sender writes; a
// program waited for any other way stops the window and leaves its children
// behind.

#include "SourceFiles.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace qlx::test;

namespace {

// Where the program may do the thing itself, and why.
struct TAllowed {
    const char* path;
    const char* why;
};

// The one bounded reader: the only place that calls the network library.
const TAllowed kReader{"platform/BoundedReply.cpp", "the bounded reader"};
// The one runner of outside programs: the only place that owns a QProcess.
const TAllowed kRunner{"platform/OutsideProgram.cpp", "the shared runner"};
// The command-line sender: a second start of the program hands its commands
// to the running one and waits for its answer on its own socket, before
// any window exists.
const TAllowed kSender{"shell/CommandServer.cpp", "the command-line sender, with no window"};

// What one source file does that only the bounded reader or the runner
// may do: each finding names the line.
QStringList OutsideReachFaults(const QString& path, const QStringList& lines)
{
    // A request made of a network manager, in a file that has one.
    static const QRegularExpression request(
        QStringLiteral(R"((\.|->)(get|post|put|head|deleteResource|sendCustomRequest)\s*\(\s*[^)\s])"));
    // A process owned here rather than by the runner; a program handed off
    // for good (startDetached) is never waited for and is allowed.
    static const QRegularExpression process(QStringLiteral(
        R"(\bnew\s+QProcess\b|\bQProcess\s+\w+\s*[;({]|\bQProcess::execute\b|(?<![\w:])(std::)?(system|popen|fork|vfork)\s*\(|\bexec[lv]p?e?\s*\(|\bposix_spawnp?\s*\()"));
    // A wait that stops the thread it runs on until the other side moves (a
    // look of no time at what is there is none).
    static const QRegularExpression blockingWait(QStringLiteral(
        R"(\bwaitFor(Finished|Started|ReadyRead|BytesWritten|Connected|Disconnected)\s*\((?!\s*0\s*\)))"));
    static const QRegularExpression comment(QStringLiteral(R"(^\s*//)"));
    // The network library called anywhere but in the bounded reader.
    static const QRegularExpression library(QStringLiteral(R"(\bcurl_(easy|multi)_\w+\s*\()"));
    const QString all = lines.join(u'\n');
    const bool networked = all.contains(QStringLiteral("QNetworkAccessManager"));
    QStringList faults;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (comment.match(line).hasMatch())
            continue;
        const QString where = path + u':' + QString::number(i + 1) + QStringLiteral(": ") + line.trimmed();
        if (networked && request.match(line).hasMatch())
            faults << where + QStringLiteral("  (a network reply read without the bounded reader)");
        if (library.match(line).hasMatch() && path != QLatin1String(kReader.path))
            faults << where + QStringLiteral("  (a request made past the bounded reader)");
        if (process.match(line).hasMatch() && path != QLatin1String(kRunner.path))
            faults << where + QStringLiteral("  (a program run outside the shared runner)");
        if (blockingWait.match(line).hasMatch() && path != QLatin1String(kSender.path))
            faults << where + QStringLiteral("  (a blocking wait)");
    }
    return faults;
}

} // namespace

TEST(OutsideReach, EveryReplyAndEveryProgramGoesThroughItsBoundedWay)
{
    int requests = 0;
    QStringList faults;
    static const QRegularExpression anyRequest(QStringLiteral(R"(\bTBoundedReply\b)"));
    for (const auto& [path, lines] : ProgramSources(SourceRoot())) {
        faults << OutsideReachFaults(path, lines);
        for (const QString& line : lines)
            requests += anyRequest.match(line).hasMatch() ? 1 : 0;
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
    // The scan read the program's sources: both readers of the network are
    // there.
    EXPECT_GE(requests, 4) << "the sources were not found under " << SourceRoot().toStdString();
}

// The check against each form of what it refuses, and what it lets be.
TEST(OutsideReach, TheCheckFindsEachWayRoundTheBoundedReaderAndTheRunner)
{
    const struct {
        const char* path;
        const char* source;
        bool refused;
    } cases[] = {
        {"clues/ui/X.cpp", "m_net = new QNetworkAccessManager(this);\nQNetworkReply* r = m_net->post(req, body);",
         true},
        {"export/X.cpp", "QNetworkAccessManager manager;\nreply = manager.get(WebRequestFor(url));", true},
        {"export/X.cpp", "QNetworkAccessManager nam;\nauto* r = nam.put(QNetworkRequest(url), data);", true},
        // The toolkit's network layer reads ahead of any reader: no reply
        // of it is bounded, whatever watches it.
        {"export/X.cpp", "QNetworkAccessManager manager;\nreply = manager.get(request);\nTBoundedReply b(reply, l);",
         true},
        {"export/X.cpp", "TBoundedReply reply(request, limits);", false},
        {"export/X.cpp", "CURL* e = curl_easy_init();\ncurl_easy_perform(e);", true},
        {"platform/BoundedReply.cpp", "curl_multi_add_handle(m_multi, s->easy);", false},
        {"export/X.cpp", "QProcess p;", true},
        {"export/X.cpp", "auto* p = new QProcess(this);", true},
        {"export/X.cpp", "QProcess::execute(program, args);", true},
        {"export/X.cpp", "std::system(command);", true},
        {"base/X.cpp", "FILE* f = popen(cmd, \"r\");", true},
        {"base/X.cpp", "if (fork() == 0)", true},
        {"base/X.cpp", "execvp(argv[0], argv);", true},
        {"base/X.cpp", "posix_spawn(&pid, path, nullptr, nullptr, argv, envp);", true},
        {"export/X.cpp", "process.waitForFinished(limitMs);", true},
        {"wordlists/X.cpp", "if (!p.waitForStarted())", true},
        {"shell/X.cpp", "socket.waitForReadyRead(100);", true},
        {"base/X.cpp", "if (part.isEmpty() && !stream.waitForReadyRead(0))", false},
        {"platform/OutsideProgram.cpp", "m_process = new QProcess(this);", false},
        {"shell/CommandServer.cpp", "socket.waitForReadyRead(100);", false},
        {"shell/Startup.cpp", "QProcess::startDetached(QCoreApplication::applicationFilePath(), {});", false},
        {"wordlists/X.cpp", "const QStringList line = QProcess::splitCommand(command);", false},
        {"export/X.cpp", "// QProcess p; was here", false},
        {"settings/X.cpp", "s.SpellLocale = QLocale::system().uiLanguages().value(0);", false},
        {"export/X.cpp", "const QVariant v = settings.get(QStringLiteral(\"x\"));", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QStringList faults
            = OutsideReachFaults(QString::fromLatin1(c.path), QString::fromUtf8(c.source).split(u'\n'));
        EXPECT_EQ(!faults.isEmpty(), c.refused) << faults.join(u'\n').toStdString();
    }
}
