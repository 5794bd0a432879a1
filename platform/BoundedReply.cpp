#include "platform/BoundedReply.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace qlx {

namespace {

// What the network layer may hold unread: small against every limit.
constexpr qint64 kReadBufferBytes = 64 * 1024;
// How far the relay's bytes towards the network layer may run ahead of what
// the readers took. Through a proxy the network layer's thread first reads
// the connection whole into a buffer of its own, which the read-buffer bound
// does not reach: without this window a fast sender filled it with tens of
// megabytes on a busy machine. The readers count bytes of the body and the
// relay bytes of the connection, so a stream of small chunks, all framing,
// could stop the window for good: when the readers have taken all they were
// given and the window is shut, it opens by a step.
constexpr qint64 kRelayWindowBytes = 4 * kReadBufferBytes;
constexpr qint64 kRelayStepBytes = 16 * 1024;
// The relay's name among the manager's children, so its readers find it.
const char* const kRelayName = "qlx-bounded-relay";

// A SOCKS5 relay on this machine's loopback that passes a bounded
// request's bytes through unchanged, moving them only as the other side
// takes them, no more than kReadBufferBytes held each way. The network layer
// reads a direct plain connection without a buffer of its own, and inside
// one chunk of a chunked reply it goes on reading as long as the connection
// has bytes: a large chunk sent fast grows without bound before the reader
// sees a byte of it. Through a proxy it reads a buffered connection, which
// the read-buffer bound holds, so every bounded request goes through one.
// Only the manager that made it knows its name and password.
class TRelay : public QTcpServer {
public:
    explicit TRelay(QObject* parent)
        : QTcpServer(parent)
    {
        for (int i = 0; i < 16; ++i)
            m_password += "0123456789abcdef"[QRandomGenerator::system()->bounded(16)];
        m_user = "qlx";
        setObjectName(QLatin1String(kRelayName));
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* s = nextPendingConnection())
                Serve(s);
        });
    }
    ~TRelay() override
    {
        // The connections' handlers call into the relay: they go while it is
        // still whole, before the server's own end takes its sockets down.
        const QList<QTcpSocket*> sockets = findChildren<QTcpSocket*>();
        for (QTcpSocket* s : sockets)
            s->disconnect();
        for (QTcpSocket* s : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly))
            delete s;
    }
    QNetworkProxy Proxy() const
    {
        QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), serverPort(),
                            QString::fromLatin1(m_user), QString::fromLatin1(m_password));
        return proxy;
    }

    // A reader took taken bytes of its body; drained: it has taken all it
    // was given.
    void Taken(qint64 taken, bool drained)
    {
        m_taken += taken;
        m_allowed = std::max(m_allowed, m_taken + kRelayWindowBytes);
        if (drained && m_toClient >= m_allowed)
            m_allowed = m_toClient + kRelayStepBytes;
        for (auto it = m_pairs.begin(); it != m_pairs.end();) {
            if (const auto pair = it->lock()) {
                Down(*pair);
                ++it;
            } else {
                it = m_pairs.erase(it);
            }
        }
    }

private:
    enum TStep { Greeting, Login, Request, Connecting, Relaying };
    struct TPair {
        TStep step = Greeting;
        QByteArray pending;
        QTcpSocket* client = nullptr;
        QTcpSocket* server = nullptr;
    };

    void Serve(QTcpSocket* client)
    {
        auto pair = std::make_shared<TPair>();
        pair->client = client;
        m_pairs.push_back(pair);
        client->setParent(this);
        client->setReadBufferSize(kReadBufferBytes);
        connect(client, &QTcpSocket::readyRead, client, [this, pair] { FromClient(*pair); });
        connect(client, &QTcpSocket::bytesWritten, client, [this, pair] { Down(*pair); });
        connect(client, &QTcpSocket::disconnected, client, [pair] {
            // The network layer let the request go: so does the relay.
            if (pair->server)
                pair->server->abort();
            pair->client->deleteLater();
        });
    }

    // Moves what from holds into to while to has room for it, and no more
    // than most bytes; gives the number moved.
    static qint64 Pump(QTcpSocket* from, QTcpSocket* to, qint64 most = std::numeric_limits<qint64>::max())
    {
        qint64 moved = 0;
        if (!from || !to || to->state() != QAbstractSocket::ConnectedState)
            return 0;
        while (from->bytesAvailable() > 0 && to->bytesToWrite() < kReadBufferBytes && moved < most) {
            const QByteArray piece = from->read(std::min(kReadBufferBytes - to->bytesToWrite(), most - moved));
            if (piece.isEmpty())
                break;
            to->write(piece);
            moved += piece.size();
        }
        return moved;
    }

    // The sender's bytes towards the network layer, within the window.
    void Down(TPair& pair)
    {
        if (pair.step != Relaying)
            return;
        m_toClient += Pump(pair.server, pair.client, std::max<qint64>(0, m_allowed - m_toClient));
    }

    void Fail(TPair& pair, char code)
    {
        pair.client->write(QByteArray("\x05") + code + QByteArray("\x00\x01\0\0\0\0\0\0", 8));
        pair.client->disconnectFromHost();
    }

    void FromClient(TPair& pair)
    {
        if (pair.step == Relaying) {
            Pump(pair.client, pair.server);
            return;
        }
        if (pair.step == Connecting)
            return;
        // The handshake is small; more than that is no handshake.
        pair.pending += pair.client->read(1024);
        if (pair.pending.size() > 1024) {
            pair.client->abort();
            return;
        }
        const QByteArray& in = pair.pending;
        const auto byte = [&in](qsizetype i) {
            return quint8(in.at(i));
        };
        if (pair.step == Greeting) {
            if (in.size() < 2 || in.size() < 2 + byte(1))
                return;
            const bool login = byte(0) == 5 && in.mid(2, byte(1)).contains('\x02');
            pair.pending.remove(0, 2 + byte(1));
            if (!login) {
                pair.client->write("\x05\xff");
                pair.client->disconnectFromHost();
                return;
            }
            pair.client->write("\x05\x02");
            pair.step = Login;
        }
        if (pair.step == Login) {
            if (in.size() < 2 || in.size() < 3 + byte(1) || in.size() < 3 + byte(1) + byte(2 + byte(1)))
                return;
            const qsizetype u = byte(1), p = byte(2 + u);
            const bool ok = byte(0) == 1 && in.mid(2, u) == m_user && in.mid(3 + u, p) == m_password;
            pair.pending.remove(0, 3 + u + p);
            pair.client->write(ok ? QByteArray("\x01\x00", 2) : QByteArray("\x01\x01", 2));
            if (!ok) {
                pair.client->disconnectFromHost();
                return;
            }
            pair.step = Request;
        }
        if (pair.step == Request) {
            if (in.size() < 5)
                return;
            QString host;
            qsizetype end = 0;
            if (byte(3) == 1 && in.size() >= 10) {
                host = QHostAddress(quint32(byte(4)) << 24 | quint32(byte(5)) << 16 | quint32(byte(6)) << 8 | byte(7))
                           .toString();
                end = 8;
            } else if (byte(3) == 3 && in.size() >= 7 + byte(4)) {
                host = QString::fromLatin1(in.mid(5, byte(4)));
                end = 5 + byte(4);
            } else if (byte(3) == 4 && in.size() >= 22) {
                Q_IPV6ADDR a;
                for (int i = 0; i < 16; ++i)
                    a[i] = byte(4 + i);
                host = QHostAddress(a).toString();
                end = 20;
            } else if (byte(3) == 1 || byte(3) == 3 || byte(3) == 4) {
                return;
            } else {
                Fail(pair, 8);
                return;
            }
            if (byte(0) != 5 || byte(1) != 1) {
                Fail(pair, 7);
                return;
            }
            const quint16 port = quint16(byte(end) << 8 | byte(end + 1));
            pair.pending.clear();
            pair.step = Connecting;
            Connect(pair, host, port);
        }
    }

    void Connect(TPair& pair, const QString& host, quint16 port)
    {
        auto* server = new QTcpSocket(pair.client);
        pair.server = server;
        server->setReadBufferSize(kReadBufferBytes);
        TPair* p = &pair;
        connect(server, &QTcpSocket::connected, pair.client, [p] {
            p->step = Relaying;
            p->client->write(QByteArray("\x05\x00\x00\x01\0\0\0\0\0\0", 10));
            Pump(p->client, p->server);
        });
        connect(server, &QTcpSocket::errorOccurred, pair.client, [this, p](QAbstractSocket::SocketError e) {
            if (p->step == Connecting) {
                p->step = Relaying;
                Fail(*p,
                     e == QAbstractSocket::ConnectionRefusedError  ? 5
                         : e == QAbstractSocket::HostNotFoundError ? 4
                         : e == QAbstractSocket::NetworkError      ? 3
                                                                   : 1);
            }
        });
        connect(server, &QTcpSocket::readyRead, pair.client, [this, p] { Down(*p); });
        connect(server, &QTcpSocket::bytesWritten, pair.client, [p] { Pump(p->client, p->server); });
        connect(server, &QTcpSocket::disconnected, pair.client, [this, p] {
            // What the other side sent before it closed goes on as the
            // network layer takes it; then the relay closes too.
            Down(*p);
            if (p->server->bytesAvailable() == 0)
                p->client->disconnectFromHost();
            else
                QObject::connect(p->client, &QTcpSocket::bytesWritten, p->server, [p] {
                    if (p->server->bytesAvailable() == 0)
                        p->client->disconnectFromHost();
                });
        });
        server->connectToHost(host, port);
    }

    QByteArray m_user, m_password;
    std::vector<std::weak_ptr<TPair>> m_pairs;
    qint64 m_toClient = 0, m_taken = 0;
    qint64 m_allowed = kRelayWindowBytes;
};

} // namespace

void BoundManager(QNetworkAccessManager& manager)
{
    auto* relay = new TRelay(&manager);
    if (relay->listen(QHostAddress::LocalHost))
        manager.setProxy(relay->Proxy());
}

void BoundRequest(QNetworkRequest& request)
{
    request.setDecompressedSafetyCheckThreshold(-1);
}

TBoundedReply::TBoundedReply(QNetworkReply* reply, const TReplyLimits& limits, QObject* parent)
    : QObject(parent)
    , m_reply(reply)
    , m_limits(limits)
{
    // Without a bound the network layer reads ahead as fast as the sender
    // writes, whatever the reader takes. The bound reaches the network
    // layer's thread only once that side of the request exists: a request
    // with a body (a POST) makes it after this, so the bound is said again
    // once the request has started (the next turn of the event loop) and
    // once its body has gone; saying it again changes nothing.
    const auto bound = [this] {
        if (m_reply && m_end == Running)
            m_reply->setReadBufferSize(std::min(kReadBufferBytes, m_limits.MaxBytes + 1));
    };
    bound();
    QTimer::singleShot(0, this, bound);
    connect(reply, &QNetworkReply::requestSent, this, bound);
    m_idle.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { Stop(IdleTimedOut); });
    connect(&m_deadline, &QTimer::timeout, this, [this] { Stop(DeadlineReached); });
    const auto active = [this] {
        if (m_end == Running)
            m_idle.start();
    };
    connect(reply, &QNetworkReply::uploadProgress, this, active);
    connect(reply, &QNetworkReply::downloadProgress, this, active);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
        // A length announced past the limit is refused before its body.
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        const bool compressed = !m_reply->rawHeader("Content-Encoding").isEmpty();
        if (!compressed && length.isValid() && length.toLongLong() > m_limits.MaxBytes)
            Stop(TooLong);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, active] {
        active();
        Read();
    });
    connect(reply, &QNetworkReply::finished, this, &TBoundedReply::Finish);
    connect(reply, &QNetworkReply::sslErrors, this, [this] { m_certificateRefused = true; });
    m_idle.start(limits.IdleMs);
    m_deadline.start(limits.DeadlineMs);
    if (reply->isFinished())
        QTimer::singleShot(0, this, &TBoundedReply::Finish);
}

TSecureFailure TBoundedReply::SecureFailure() const
{
    if (m_certificateRefused)
        return TSecureFailure::Certificate;
    // With no certificate seen, the TLS layer names what it got instead of
    // a handshake: a record that is no TLS record is a plain answer.
    const QString why = m_reply ? m_reply->errorString().toLower() : QString();
    for (const char* plain : {"wrong version number", "packet length too long", "http request", "unknown protocol"})
        if (why.contains(QLatin1String(plain)))
            return TSecureFailure::NotEncrypted;
    return TSecureFailure::Handshake;
}

void TBoundedReply::Read()
{
    if (m_end != Running || !m_reply)
        return;
    // The bytes are taken as they come; one past the limit shows it passed.
    const qsizetype before = m_body.size();
    m_body += m_reply->read(m_limits.MaxBytes + 1 - m_body.size());
    if (m_body.size() > m_limits.MaxBytes) {
        m_body.truncate(m_limits.MaxBytes);
        Stop(TooLong);
        return;
    }
    if (m_reply->manager())
        if (auto* relay
            = m_reply->manager()->findChild<QTcpServer*>(QLatin1String(kRelayName), Qt::FindDirectChildrenOnly))
            static_cast<TRelay*>(relay)->Taken(m_body.size() - before, m_reply->bytesAvailable() == 0);
}

void TBoundedReply::Stop(TEnd why)
{
    if (m_end != Running)
        return;
    m_end = why;
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
    Finish();
}

void TBoundedReply::Finish()
{
    if (m_told)
        return;
    if (m_end == Running) {
        // What is left unread; past the limit it stops the reply, which
        // tells its end.
        if (m_reply && m_reply->isOpen())
            Read();
        if (m_told)
            return;
        m_end = Finished;
    }
    m_told = true;
    m_idle.stop();
    m_deadline.stop();
    emit Ended();
}

} // namespace qlx
