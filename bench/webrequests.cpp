// Requests to the web service against a local server that keeps its
// connections: 100 small replies one after the other, and one reply of
// 900 KB (under a limit of 1 MB), each as the user waits for it.

#include "export/WebService.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <map>

namespace {

// Answers every request on its connection and keeps it open: /big with
// 900 KB, anything else with 200 bytes.
class TKeepAliveServer {
public:
    TKeepAliveServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { Read(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    m_in.erase(s);
                    s->deleteLater();
                });
            }
        });
    }
    QUrl Url(const char* path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server.serverPort()).arg(QLatin1String(path)));
    }

private:
    void Read(QTcpSocket* s)
    {
        QByteArray& in = m_in[s];
        in += s->readAll();
        for (;;) {
            const qsizetype end = in.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            qsizetype length = 0;
            for (const QByteArray& line : in.left(end).split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            if (in.size() < end + 4 + length)
                return;
            const bool big = in.startsWith("GET /big");
            in.remove(0, end + 4 + length);
            const QByteArray& body = big ? m_big : m_small;
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    // What each connection sent and is not answered yet; it outlives the
    // server, whose connections leave it as they close.
    std::map<QTcpSocket*, QByteArray> m_in;
    QTcpServer m_server;
    const QByteArray m_small = QByteArray(200, 's');
    const QByteArray m_big = QByteArray(900 * 1024, 'b');
};

class TNoWait : public qlx::IWebWait {
public:
    void Begin(std::function<void()>) override { }
    void End() override { }
};

// A reply of 900 KB is within the limit.
qlx::TWebLimits Limits()
{
    qlx::TWebLimits limits;
    limits.MaxReply = 1024 * 1024;
    return limits;
}

void BM_HundredSmallRequests(benchmark::State& state)
{
    TKeepAliveServer server;
    TNoWait wait;
    const qlx::TWebLimits previous = qlx::SetWebLimits(Limits());
    int failed = 0;
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            failed += qlx::RunWebRequest(wait, server.Url("small")).Ok ? 0 : 1;
    qlx::SetWebLimits(previous);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_HundredSmallRequests)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Reply900KB(benchmark::State& state)
{
    TKeepAliveServer server;
    TNoWait wait;
    const qlx::TWebLimits previous = qlx::SetWebLimits(Limits());
    int failed = 0;
    for (auto _ : state) {
        const qlx::TWebResult r = qlx::RunWebRequest(wait, server.Url("big"));
        failed += r.Ok && r.Reply.size() == 900 * 1024 ? 0 : 1;
    }
    qlx::SetWebLimits(previous);
    state.counters["failed"] = failed;
}
BENCHMARK(BM_Reply900KB)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
