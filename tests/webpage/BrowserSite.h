#pragma once
// Web pages opened in a real browser (headless Chromium) from a server on
// 127.0.0.1 that the test runs, with every other host unresolvable.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace qlx::test {

// Serves the files of one folder and records every request. With a driver
// script, "/driver.js" is that script and every page asks for it at the end
// of its body.
class TBrowserSite {
public:
    explicit TBrowserSite(const QString& root, const QByteArray& driver = QByteArray())
        : m_root(root)
        , m_driver(driver)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] { Answer(s); });
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }
    quint16 Port() const { return m_server.serverPort(); }
    QStringList requests;

private:
    void Answer(QTcpSocket* s)
    {
        const QByteArray head = s->readAll();
        const QList<QByteArray> parts = head.left(head.indexOf('\r')).split(' ');
        const QString path = parts.size() > 1 ? QUrl::fromPercentEncoding(parts[1]) : QString();
        requests << path;
        const bool withDriver = !m_driver.isEmpty();
        QByteArray body;
        bool found = false;
        if (withDriver && path == u"/driver.js") {
            body = m_driver;
            found = true;
        } else if (!path.contains(QStringLiteral(".."))) {
            QFile f(m_root + path);
            if (f.open(QIODevice::ReadOnly)) {
                body = f.readAll();
                found = true;
            }
        }
        if (withDriver && path.endsWith(QStringLiteral(".html")))
            body.replace("</body>", "<script src=\"/driver.js\"></script></body>");
        QByteArray reply;
        if (found) {
            const QByteArray type = path.endsWith(QStringLiteral(".html")) ? "text/html; charset=utf-8"
                : path.endsWith(QStringLiteral(".js"))                     ? "text/javascript"
                : path.endsWith(QStringLiteral(".png"))                    ? "image/png"
                                                                           : "application/octet-stream";
            reply = "HTTP/1.0 200 OK\r\nContent-Type: " + type
                + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        } else {
            reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        s->write(reply);
        s->disconnectFromHost();
    }
    QString m_root;
    QByteArray m_driver;
    QTcpServer m_server;
};

// Runs the browser on a page of the site with the test's own options (what
// to dump, the window's size, the time the page gets) and a fresh profile
// in profileDir; its standard output, or what it wrote of it within a
// minute.
inline QString RunBrowser(const QString& chromium, const TBrowserSite& site, const QString& page,
                          const QStringList& options, const QString& profileDir)
{
    QStringList args{QStringLiteral("--headless"),
                     QStringLiteral("--no-sandbox"),
                     QStringLiteral("--disable-gpu"),
                     QStringLiteral("--no-first-run"),
                     QStringLiteral("--disable-background-networking"),
                     QStringLiteral("--disable-component-update"),
                     QStringLiteral("--disable-sync"),
                     QStringLiteral("--disable-extensions"),
                     QStringLiteral("--force-device-scale-factor=1"),
                     QStringLiteral("--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1"),
                     QStringLiteral("--user-data-dir=") + profileDir};
    args << options << QStringLiteral("http://127.0.0.1:%1/%2").arg(site.Port()).arg(page);
    QProcess p;
    p.start(chromium, args);
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < qlx::test::kPatienceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        p.waitForFinished(20);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace qlx::test
