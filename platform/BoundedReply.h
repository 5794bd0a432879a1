#pragma once
// A network reply read within bounds as its bytes arrive: the network layer
// buffers no more than a small read buffer ahead of the reader, the reply is
// aborted at its byte limit (told by its announced length or by the bytes
// themselves), at an idle spell and at a deadline for the whole request.
// Whatever the sender does, the memory it takes stays near its limit.

#include "platform/NetworkText.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

namespace qlx {

struct TReplyLimits {
    // Bytes of the body (after any decompression) a reply may have.
    qint64 MaxBytes = 64 * 1024;
    // Milliseconds without a byte going either way before it counts as
    // hung, and for the whole request from its start.
    int IdleMs = 30000;
    int DeadlineMs = 300000;
};

// Readies a manager whose replies TBoundedReply objects read: its requests
// go through a relay of this program's own, so that the network layer reads
// them through a buffer that the read-buffer bound holds (see the .cpp).
void BoundManager(QNetworkAccessManager& manager);

// Readies a request whose reply a TBoundedReply will read: the reader's
// limit is what bounds a compressed reply as it is unpacked, so the network
// layer's own check of what it unpacks is left off (with a read buffer
// bound, its refusal can leave a reply waiting with nothing told).
void BoundRequest(QNetworkRequest& request);

class TBoundedReply : public QObject {
    Q_OBJECT
public:
    enum TEnd {
        Running,
        Finished, // the reply ended by itself (its error, if any, is the reply's)
        TooLong,
        IdleTimedOut,
        DeadlineReached,
        Cancelled,
    };
    // Watches reply from now on; the reply stays its caller's.
    TBoundedReply(QNetworkReply* reply, const TReplyLimits& limits, QObject* parent = nullptr);
    QNetworkReply* Reply() const { return m_reply; }
    TEnd End() const { return m_end; }
    bool TimedOut() const { return m_end == IdleTimedOut || m_end == DeadlineReached; }
    // The body read so far (all of it once Finished).
    const QByteArray& Body() const { return m_body; }
    // Why the secure connection failed, when the reply ended in a failed
    // handshake.
    TSecureFailure SecureFailure() const;
    // Aborts the reply; Ended tells Cancelled.
    void Cancel() { Stop(Cancelled); }

signals:
    // Once, when the reply ended however it did.
    void Ended();

private:
    void Read();
    void Stop(TEnd why);
    void Finish();

    QPointer<QNetworkReply> m_reply;
    TReplyLimits m_limits;
    QByteArray m_body;
    TEnd m_end = Running;
    bool m_told = false;
    // The certificate was refused (sslErrors came).
    bool m_certificateRefused = false;
    QTimer m_idle, m_deadline;
};

} // namespace qlx
