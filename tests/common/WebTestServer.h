#pragma once
// The stand-in web service of the tests (tests/data/web/service.py), started
// on 127.0.0.1 at a free port for one test. It records every request and
// answers what the test set for a path's first segment:
//
//   TWebTestServer server;
//   QLX_REQUIRE_WEB_SERVER(server, server.Start());
//   server.SetReply("up", R"({"body": "ok=1\nurl=http://x/"})");
//   ... request server.Url("up") + "/scripts/new_puzzle.php" ...
//   server.Requests()  // what arrived
//
// With a certificate and key it speaks https only.

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace qlx::test {

class TWebTestServer {
public:
    ~TWebTestServer() { Stop(); }

    // Starts the server; false (see Problem) when python3 is missing or the
    // server did not come up. Tests skip on a missing python3 only.
    bool Start(const QString& certFile = QString(), const QString& keyFile = QString())
    {
        // The system's own first: a version manager's wrapper on the path
        // takes seconds to start one.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            m_problem = QStringLiteral("python3 is not installed");
            m_missingPython = true;
            return false;
        }
        m_dir = std::make_unique<QTemporaryDir>();
        QStringList args{DataFile(QStringLiteral("web/service.py")), m_dir->path()};
        if (!certFile.isEmpty())
            args << QStringLiteral("--cert") << certFile << QStringLiteral("--key") << keyFile;
        if (Ipv6)
            args << QStringLiteral("--ipv6");
        m_tls = !certFile.isEmpty();
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        m_process->start(python, args);
        if (!m_process->waitForStarted(qlx::test::kPatienceMs)) {
            m_problem = QStringLiteral("the test web service did not start");
            return false;
        }
        QByteArray line;
        while (!line.contains('\n') && m_process->waitForReadyRead(qlx::test::kPatienceMs))
            line += m_process->readAllStandardOutput();
        if (!line.startsWith("PORT ")) {
            m_problem = QStringLiteral("the test web service did not report its port: ")
                + QString::fromUtf8(m_process->readAllStandardError());
            return false;
        }
        m_port = line.mid(5).trimmed().toInt();
        return m_port > 0;
    }

    void Stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(qlx::test::kPatienceMs);
        }
        m_process.reset();
    }

    // Listens on ::1 instead of 127.0.0.1 (set before Start).
    bool Ipv6 = false;

    bool MissingPython() const { return m_missingPython; }
    QString Problem() const { return m_problem; }
    int Port() const { return m_port; }

    // The base address of a reply's path segment ("http://127.0.0.1:<port>/up",
    // "http://[::1]:<port>/up").
    QString Url(const QString& segment) const
    {
        return QStringLiteral("%1://%2:%3/%4")
            .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
            .arg(Ipv6 ? QStringLiteral("[::1]") : QStringLiteral("127.0.0.1"))
            .arg(m_port)
            .arg(segment);
    }

    // Sets the reply of a path segment (a JSON object, see service.py).
    void SetReply(const QString& segment, const QByteArray& json)
    {
        m_replies.insert(segment, QJsonDocument::fromJson(json).object());
        QFile f(QDir(m_dir->path()).filePath(QStringLiteral("replies.json")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(QJsonDocument(m_replies).toJson());
    }

    // The requests that arrived, in order.
    QJsonArray Requests() const
    {
        QJsonArray out;
        QFile f(QDir(m_dir->path()).filePath(QStringLiteral("requests.jsonl")));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        return out;
    }

    // A field of a recorded request by name; empty when it has none.
    static QJsonObject Field(const QJsonObject& request, const QString& name)
    {
        for (const QJsonValue& v : request.value(QStringLiteral("fields")).toArray())
            if (v.toObject().value(QStringLiteral("name")).toString() == name)
                return v.toObject();
        return {};
    }
    static QByteArray FieldData(const QJsonObject& field)
    {
        return QByteArray::fromBase64(field.value(QStringLiteral("b64")).toString().toLatin1());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QProcess> m_process;
    QJsonObject m_replies;
    QString m_problem;
    bool m_missingPython = false;
    bool m_tls = false;
    int m_port = 0;
};

// The test's own resident memory in kilobytes: now, and at its peak since
// ResetPeakMemory (the kernel's high-water mark, set back to the present).
inline qint64 MemoryKb(const char* field = "VmRSS:")
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}
inline qint64 PeakMemoryKb()
{
    return MemoryKb("VmHWM:");
}
inline bool ResetPeakMemory()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// The fake senders every reader of the network is tried against: a fast
// stream without a length, the same in chunks, a trickle of a byte at a
// time, a flood of header lines and a small body that unpacks to a huge
// one. Deadline: whether the case ends only by the whole request's deadline
// (no body comes, or it comes too slowly), run under a short one. PeakKb:
// how much more memory than its limit the reader may take at its peak: 4
// MB, whatever is offered.
struct TFakeSender {
    const char* name;
    const char* reply;
    bool deadline;
    qint64 peakKb;
};
inline const std::vector<TFakeSender>& FakeSenders()
{
    static const std::vector<TFakeSender> senders{
        {"fast stream without a length", R"({"stream": 1073741824})", false, 4 * 1024},
        {"chunked stream", R"({"chunked": 1073741824})", false, 4 * 1024},
        {"one chunk of 2^62 declared", R"({"one_chunk": 4611686018427387904, "send": 1073741824})", false, 4 * 1024},
        // Shrunk by the generated senders' property.
        {"one chunk of 24 MB declared, a GB sent",
         R"({"gen": {"chunked": true, "pieces": [[24929029, 1073741824, 5]]}})", false, 4 * 1024},
        {"trickle", R"({"trickle": 0.05})", true, 4 * 1024},
        // Cut at the header's bound, as its bytes arrive.
        {"header flood", R"({"header_flood": 4000, "body": "x"})", false, 4 * 1024},
        {"compressed bomb", R"({"bomb": 1073741824})", false, 4 * 1024},
    };
    return senders;
}

// A self-signed certificate for 127.0.0.1 made by openssl into dir
// (cert.pem, key.pem); false when openssl is missing or failed.
inline bool MakeTestCertificate(const QString& dir)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty())
        return false;
    QProcess p;
    p.start(openssl,
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
             QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
             QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
             QStringLiteral("-keyout"), QDir(dir).filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
             QDir(dir).filePath(QStringLiteral("cert.pem"))});
    return p.waitForFinished(qlx::test::kPatienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace qlx::test

// Ends the test (or its set-up) when the server did not start (started:
// what Start returned): skipped without python3, failed otherwise.
#define QLX_REQUIRE_WEB_SERVER(server, started)                                                                        \
    do {                                                                                                               \
        if (!(started)) {                                                                                              \
            if ((server).MissingPython())                                                                              \
                GTEST_SKIP() << (server).Problem().toStdString();                                                      \
            FAIL() << (server).Problem().toStdString();                                                                \
        }                                                                                                              \
    } while (false)
