#include "platform/BoundedReply.h"

#include <QNetworkReply>

#include <algorithm>

namespace qlx {

namespace {

// What the network layer may hold unread: small against every limit.
constexpr qint64 kReadBufferBytes = 64 * 1024;

} // namespace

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
    m_body += m_reply->read(m_limits.MaxBytes + 1 - m_body.size());
    if (m_body.size() > m_limits.MaxBytes) {
        m_body.truncate(m_limits.MaxBytes);
        Stop(TooLong);
    }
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
