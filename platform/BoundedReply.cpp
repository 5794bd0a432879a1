#include "platform/BoundedReply.h"

#include <QMetaObject>
#include <QMutex>

#include <curl/curl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace qlx {

namespace {

using TNetClock = std::chrono::steady_clock;

QMutex g_boundedAuthoritiesLock;
QString g_boundedExtraAuthorities;

// Headers a reply's reader asks for: lower case name to last value.
struct TReplyHeaderLine {
    QByteArray name, value;
};

} // namespace

// What one request is, and what came of it. The network thread writes the
// outcome; the window's thread reads it once told that it ended.
struct TBoundedReply::TState {
    TBoundedRequest request;
    TReplyLimits limits;
    // The request's owner, told at the end; cleared (under the loop's lock)
    // when the owner goes first.
    TBoundedReply* owner = nullptr;
    std::atomic<bool> cancel{false};

    // The network thread's from here on.
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    char error[CURL_ERROR_SIZE] = {};
    QUrl url;
    bool post = false;
    int redirects = 0;
    TNetClock::time_point started, active;
    curl_off_t seenDown = -1, seenUp = -1;
    qint64 headerBytes = 0;
    std::vector<TReplyHeaderLine> replyHeaders;
    // The running reply's status and length as its header declared them
    // (-1: none).
    int replyStatus = 0;
    qint64 declared = -1;

    // The outcome.
    TEnd end = Running;
    QByteArray body;
    int status = 0;
    CURLcode code = CURLE_OK;
    long osError = 0;
    TRedirectEnd redirect = TRedirectEnd::None;
    QUrl location;
};

namespace {

using TBoundedState = TBoundedReply::TState;
using TEnd = TBoundedReply::TEnd;

bool BoundedSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1) && a.userInfo().isEmpty()
        && b.userInfo().isEmpty();
}

QByteArray ReplyHeaderOf(const TBoundedState& s, const QByteArray& name)
{
    for (auto it = s.replyHeaders.rbegin(); it != s.replyHeaders.rend(); ++it)
        if (it->name == name)
            return it->value;
    return {};
}

bool ReplyIsCompressed(const TBoundedState& s)
{
    const QByteArray coding = ReplyHeaderOf(s, "content-encoding").trimmed().toLower();
    return !coding.isEmpty() && coding != "identity";
}

// The body's bytes as libcurl decoded them: taken up to the limit, and the
// transfer cut one byte past it.
size_t OnReplyBody(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<TBoundedState*>(user);
    const qint64 n = qint64(size * count);
    s->active = TNetClock::now();
    const qint64 room = s->limits.MaxBytes - s->body.size();
    if (n > room) {
        s->body.append(data, qsizetype(std::max<qint64>(0, room)));
        s->end = TBoundedReply::TooLong;
        return 0;
    }
    s->body.append(data, qsizetype(n));
    return size_t(n);
}

// Each header line of each reply (interim replies and redirects included),
// counted against their bound. At the end of a reply's header, a length
// declared past the limit of a body that is not compressed is refused.
size_t OnReplyHeader(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<TBoundedState*>(user);
    const size_t n = size * count;
    s->active = TNetClock::now();
    s->headerBytes += qint64(n);
    if (s->headerBytes > kReplyHeaderMaxBytes) {
        s->end = TBoundedReply::TooLong;
        return 0;
    }
    const QByteArray line = QByteArray(data, qsizetype(n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new reply: what the one before said is not this one's.
        s->replyHeaders.clear();
        s->declared = -1;
        s->replyStatus = line.split(' ').value(1).toInt();
        return n;
    }
    if (line.isEmpty()) {
        if (s->replyStatus >= 200 && s->declared >= 0 && !ReplyIsCompressed(*s)) {
            if (s->declared > s->limits.MaxBytes) {
                s->end = TBoundedReply::TooLong;
                return 0;
            }
            // A body of a length told and allowed takes its room at once.
            s->body.reserve(qsizetype(s->declared));
        }
        return n;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return n;
    TReplyHeaderLine h{line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()};
    if (h.name == "content-length") {
        bool ok = false;
        const qint64 length = h.value.toLongLong(&ok);
        // A length no number holds is past every limit.
        s->declared = ok ? length : std::numeric_limits<qint64>::max();
    }
    s->replyHeaders.push_back(std::move(h));
    return n;
}

// Bytes going either way keep the request alive.
int OnReplyProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up)
{
    auto* s = static_cast<TBoundedState*>(user);
    if (down != s->seenDown || up != s->seenUp) {
        s->seenDown = down;
        s->seenUp = up;
        s->active = TNetClock::now();
    }
    return s->cancel.load() ? 1 : 0;
}

// The most a compressed body within limit bytes can take on the wire (the
// stored blocks of an incompressible one, and the coding's frame): a length
// declared past it is refused before the body, whatever the coding.
qint64 MostOnTheWire(qint64 limit)
{
    return limit + limit / 1024 + 1024;
}

// Readies the easy handle for the state's present address.
void PrepareTransfer(TBoundedState& s)
{
    CURL* e = s.easy;
    curl_easy_reset(e);
    const QByteArray url = s.url.toEncoded();
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, where their origin is checked.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.error);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnReplyBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &s);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnReplyHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &s);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnReplyProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    // Every coding libcurl knows, decoded as it streams.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(MostOnTheWire(s.limits.MaxBytes)));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(s.limits.IdleMs));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        QMutexLocker lock(&g_boundedAuthoritiesLock);
        if (!g_boundedExtraAuthorities.isEmpty())
            curl_easy_setopt(e, CURLOPT_CAINFO, g_boundedExtraAuthorities.toLocal8Bit().constData());
    }
    if (!s.request.UserAgent.isEmpty())
        curl_easy_setopt(e, CURLOPT_USERAGENT, s.request.UserAgent.constData());
    curl_slist_free_all(s.headers);
    s.headers = nullptr;
    // A body goes at once: no wait for the server's leave to send it.
    s.headers = curl_slist_append(s.headers, "Expect:");
    if (s.post) {
        if (!s.request.ContentType.isEmpty())
            s.headers = curl_slist_append(s.headers, ("Content-Type: " + s.request.ContentType).constData());
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(s.request.Body.size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, s.request.Body.constData());
    } else {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, s.headers);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &s);
    s.body.clear();
    s.replyHeaders.clear();
    s.headerBytes = 0;
    s.replyStatus = 0;
    s.declared = -1;
    s.seenDown = s.seenUp = -1;
    s.error[0] = 0;
    s.active = TNetClock::now();
}

// The thread every bounded request runs on, with one multi handle: the
// connections it keeps serve the next request to the same server.
class TNetworkLoop {
public:
    static TNetworkLoop& Instance()
    {
        static TNetworkLoop loop;
        return loop;
    }

    void Start(const std::shared_ptr<TBoundedState>& s)
    {
        {
            std::lock_guard lock(m_lock);
            m_incoming.push_back(s);
        }
        curl_multi_wakeup(m_multi);
    }

    // The owner goes: it is told nothing more, and the request is dropped.
    void Forget(TBoundedState& s)
    {
        {
            std::lock_guard lock(m_lock);
            s.owner = nullptr;
        }
        s.cancel = true;
        curl_multi_wakeup(m_multi);
    }

    void Wake() { curl_multi_wakeup(m_multi); }

private:
    TNetworkLoop()
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_multi = curl_multi_init();
        m_thread = std::thread([this] { Run(); });
    }
    ~TNetworkLoop()
    {
        {
            std::lock_guard lock(m_lock);
            m_stopping = true;
        }
        curl_multi_wakeup(m_multi);
        m_thread.join();
        curl_multi_cleanup(m_multi);
    }

    void Run()
    {
        for (;;) {
            std::deque<std::shared_ptr<TBoundedState>> incoming;
            {
                std::lock_guard lock(m_lock);
                if (m_stopping)
                    break;
                incoming.swap(m_incoming);
            }
            for (const std::shared_ptr<TBoundedState>& s : incoming) {
                s->easy = curl_easy_init();
                s->url = s->request.Url;
                s->post = s->request.Post;
                s->started = TNetClock::now();
                if (!s->easy) {
                    s->code = CURLE_OUT_OF_MEMORY;
                    Tell(s, TBoundedReply::Finished);
                    continue;
                }
                PrepareTransfer(*s);
                m_running.push_back(s);
                curl_multi_add_handle(m_multi, s->easy);
            }
            int still = 0;
            curl_multi_perform(m_multi, &still);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(m_multi, &left)) {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                void* p = nullptr;
                curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &p);
                Done(*static_cast<TBoundedState*>(p), msg->data.result);
            }
            // Cancels, idle spells and deadlines, checked at every turn.
            const TNetClock::time_point now = TNetClock::now();
            for (size_t i = 0; i < m_running.size();) {
                TBoundedState& s = *m_running[i];
                TEnd why = TBoundedReply::Running;
                if (s.cancel)
                    why = TBoundedReply::Cancelled;
                else if (now - s.started >= std::chrono::milliseconds(s.limits.DeadlineMs))
                    why = TBoundedReply::DeadlineReached;
                else if (now - s.active >= std::chrono::milliseconds(s.limits.IdleMs))
                    why = TBoundedReply::IdleTimedOut;
                if (why != TBoundedReply::Running) {
                    const std::shared_ptr<TBoundedState> keep = m_running[i];
                    Drop(s);
                    Tell(keep, why);
                    continue;
                }
                ++i;
            }
            // A turn at least every tenth of a second, for the checks above.
            curl_multi_poll(m_multi, nullptr, 0, 100, nullptr);
        }
        while (!m_running.empty()) {
            const std::shared_ptr<TBoundedState> keep = m_running.front();
            Drop(*keep);
        }
    }

    // Takes the request off the loop; its connection closes if unfinished.
    void Drop(TBoundedState& s)
    {
        curl_multi_remove_handle(m_multi, s.easy);
        curl_easy_cleanup(s.easy);
        s.easy = nullptr;
        curl_slist_free_all(s.headers);
        s.headers = nullptr;
        for (size_t i = 0; i < m_running.size(); ++i)
            if (m_running[i].get() == &s) {
                m_running.erase(m_running.begin() + qsizetype(i));
                break;
            }
    }

    void Done(TBoundedState& s, CURLcode code)
    {
        long status = 0;
        curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &status);
        s.status = int(status);
        s.code = code;
        curl_easy_getinfo(s.easy, CURLINFO_OS_ERRNO, &s.osError);
        TEnd why = TBoundedReply::Finished;
        if (s.end == TBoundedReply::TooLong || code == CURLE_FILESIZE_EXCEEDED)
            why = TBoundedReply::TooLong;
        else if (code == CURLE_ABORTED_BY_CALLBACK)
            why = TBoundedReply::Cancelled;
        else if (code == CURLE_OPERATION_TIMEDOUT)
            why = TNetClock::now() - s.started >= std::chrono::milliseconds(s.limits.DeadlineMs)
                ? TBoundedReply::DeadlineReached
                : TBoundedReply::IdleTimedOut;
        if (why == TBoundedReply::Finished && code == CURLE_OK && status >= 300 && status < 400) {
            char* target = nullptr;
            curl_easy_getinfo(s.easy, CURLINFO_REDIRECT_URL, &target);
            if (target && *target) {
                s.location = QUrl::fromEncoded(QByteArray(target));
                if (s.request.MaxRedirects > 0) {
                    if (!BoundedSameOrigin(s.location, s.request.Url)) {
                        s.redirect = TRedirectEnd::OtherOrigin;
                    } else if (++s.redirects > s.request.MaxRedirects) {
                        s.redirect = TRedirectEnd::TooMany;
                    } else {
                        // Followed: the same handle asks again.
                        curl_multi_remove_handle(m_multi, s.easy);
                        s.url = s.location;
                        if (status != 307 && status != 308)
                            s.post = false;
                        PrepareTransfer(s);
                        curl_multi_add_handle(m_multi, s.easy);
                        return;
                    }
                }
            }
        }
        const std::shared_ptr<TBoundedState> keep = Find(s);
        Drop(s);
        Tell(keep, why);
    }

    std::shared_ptr<TBoundedState> Find(const TBoundedState& s) const
    {
        for (const std::shared_ptr<TBoundedState>& r : m_running)
            if (r.get() == &s)
                return r;
        return {};
    }

    // The owner learns of the end on its own thread, unless it went.
    void Tell(const std::shared_ptr<TBoundedState>& s, TEnd why)
    {
        if (!s)
            return;
        s->end = why;
        std::lock_guard lock(m_lock);
        if (TBoundedReply* owner = s->owner)
            QMetaObject::invokeMethod(owner, "Arrived", Qt::QueuedConnection);
    }

    CURLM* m_multi = nullptr;
    std::thread m_thread;
    std::mutex m_lock;
    bool m_stopping = false;
    std::deque<std::shared_ptr<TBoundedState>> m_incoming;
    std::vector<std::shared_ptr<TBoundedState>> m_running;
};

} // namespace

TBoundedReply::TBoundedReply(const TBoundedRequest& request, const TReplyLimits& limits, QObject* parent)
    : QObject(parent)
    , m_state(std::make_shared<TState>())
{
    m_state->request = request;
    m_state->limits = limits;
    m_state->owner = this;
    TNetworkLoop::Instance().Start(m_state);
}

TBoundedReply::~TBoundedReply()
{
    TNetworkLoop::Instance().Forget(*m_state);
}

void TBoundedReply::Arrived()
{
    if (m_end != Running)
        return;
    m_end = m_state->end;
    emit Ended();
}

void TBoundedReply::Cancel()
{
    if (m_end != Running)
        return;
    m_state->cancel = true;
    TNetworkLoop::Instance().Wake();
}

const QByteArray& TBoundedReply::Body() const
{
    static const QByteArray none;
    return m_end == Running ? none : m_state->body;
}

int TBoundedReply::Status() const
{
    return m_end == Running ? 0 : m_state->status;
}

QNetworkReply::NetworkError TBoundedReply::Error() const
{
    if (m_end == Running)
        return QNetworkReply::NoError;
    switch (m_end) {
    case TooLong: return QNetworkReply::ProtocolFailure;
    case IdleTimedOut:
    case DeadlineReached: return QNetworkReply::TimeoutError;
    case Cancelled: return QNetworkReply::OperationCanceledError;
    default: break;
    }
    switch (m_state->code) {
    case CURLE_OK: return QNetworkReply::NoError;
    case CURLE_COULDNT_RESOLVE_HOST: return QNetworkReply::HostNotFoundError;
    case CURLE_COULDNT_RESOLVE_PROXY: return QNetworkReply::ProxyNotFoundError;
    case CURLE_COULDNT_CONNECT:
        if (m_state->osError == ENETUNREACH || m_state->osError == EHOSTUNREACH)
            return QNetworkReply::UnknownNetworkError;
        return QNetworkReply::ConnectionRefusedError;
    case CURLE_PROXY: return QNetworkReply::ProxyConnectionRefusedError;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return QNetworkReply::SslHandshakeFailedError;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return QNetworkReply::RemoteHostClosedError;
    case CURLE_URL_MALFORMAT: return QNetworkReply::ProtocolUnknownError;
    case CURLE_TOO_MANY_REDIRECTS: return QNetworkReply::TooManyRedirectsError;
    case CURLE_OUT_OF_MEMORY:
    case CURLE_FAILED_INIT: return QNetworkReply::UnknownNetworkError;
    default: return QNetworkReply::ProtocolFailure;
    }
}

TSecureFailure TBoundedReply::SecureFailure() const
{
    if (m_end == Running || m_state->code == CURLE_PEER_FAILED_VERIFICATION)
        return TSecureFailure::Certificate;
    // The TLS layer names what it got instead of a handshake: a record that
    // is no TLS record is a plain answer.
    const QByteArray why = QByteArray(m_state->error).toLower();
    for (const char* plain : {"wrong version number", "packet length too long", "http request", "unknown protocol"})
        if (why.contains(plain))
            return TSecureFailure::NotEncrypted;
    return TSecureFailure::Handshake;
}

QByteArray TBoundedReply::Header(const QByteArray& name) const
{
    return m_end == Running ? QByteArray() : ReplyHeaderOf(*m_state, name.toLower());
}

bool TBoundedReply::Compressed() const
{
    return m_end != Running && ReplyIsCompressed(*m_state);
}

TRedirectEnd TBoundedReply::Redirect() const
{
    return m_end == Running ? TRedirectEnd::None : m_state->redirect;
}

QUrl TBoundedReply::Location() const
{
    return m_end == Running ? QUrl() : m_state->location;
}

void TBoundedReply::SetExtraAuthorities(const QString& pemFile)
{
    QMutexLocker lock(&g_boundedAuthoritiesLock);
    g_boundedExtraAuthorities = pemFile;
}

} // namespace qlx
