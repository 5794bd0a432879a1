#pragma once
// A network request whose reply is read within bounds as its bytes arrive.
// libcurl carries it on a thread of its own, never the window's: the body is
// counted after any decompression and cut one byte past its limit, the
// header lines are counted and cut at theirs, a declared length past the
// limit is refused before the body, and the request ends at an idle spell
// and at a deadline for the whole of it. Whatever the sender does, the
// memory a reply takes stays near its limit. Connections to a server are
// kept and used again; the user's proxy variables (http_proxy, https_proxy,
// no_proxy) are honoured.

#include "platform/NetworkText.h"

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

namespace qlx {

struct TReplyLimits {
    // Bytes of the body (after any decompression) a reply may have.
    qint64 MaxBytes = 64 * 1024;
    // Milliseconds without a byte going either way before it counts as
    // hung (connecting included), and for the whole request from its start.
    int IdleMs = 30000;
    int DeadlineMs = 300000;
};

// Bytes of header lines one reply may have: far above what any service
// sends, far below what would weigh on memory.
constexpr qint64 kReplyHeaderMaxBytes = 64 * 1024;

struct TBoundedRequest {
    QUrl Url;
    // A POST of Body (with ContentType) when set, else a GET.
    bool Post = false;
    QByteArray Body;
    QByteArray ContentType;
    QByteArray UserAgent;
    // Redirects followed, only to the same scheme, host and port, at most
    // this many; 0: none is followed. A 307 or 308 repeats the request as
    // it was; the others fetch the new address.
    int MaxRedirects = 0;
};

// Where a redirect that was not followed led.
enum class TRedirectEnd { None, OtherOrigin, TooMany };

class TBoundedReply : public QObject {
    Q_OBJECT
public:
    enum TEnd {
        Running,
        Finished, // the reply ended by itself (Error tells whether it failed)
        TooLong,
        IdleTimedOut,
        DeadlineReached,
        Cancelled,
    };
    // Starts the request at once; Ended follows once.
    TBoundedReply(const TBoundedRequest& request, const TReplyLimits& limits, QObject* parent = nullptr);
    // A request still running is dropped, and nothing is told of it.
    ~TBoundedReply() override;

    TEnd End() const { return m_end; }
    bool TimedOut() const { return m_end == IdleTimedOut || m_end == DeadlineReached; }
    // The body read (all of it once Finished).
    const QByteArray& Body() const;
    // The HTTP status of the last reply; 0 when none came.
    int Status() const;
    // The network's failure, NoError when the exchange went through (a
    // status of failure is no network failure).
    QNetworkReply::NetworkError Error() const;
    // Why the secure connection failed, when Error is a failed handshake.
    TSecureFailure SecureFailure() const;
    // A header of the last reply (its last value), empty when it had none.
    QByteArray Header(const QByteArray& name) const;
    // The reply came compressed (a content coding other than identity).
    bool Compressed() const;
    // A redirect that was not followed, and the address it named.
    TRedirectEnd Redirect() const;
    QUrl Location() const;
    // Ends the request; Ended tells Cancelled.
    void Cancel();

    // Also trusted besides the system's authorities: the certificates of a
    // PEM file (empty: the system's only).
    static void SetExtraAuthorities(const QString& pemFile);

signals:
    // Once, when the reply ended however it did.
    void Ended();

public:
    struct TState;

private:
    // The network thread's word that the request ended.
    Q_INVOKABLE void Arrived();

    std::shared_ptr<TState> m_state;
    TEnd m_end = Running;
};

} // namespace qlx
