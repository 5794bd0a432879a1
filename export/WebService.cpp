// The web service's requests on QNetworkAccessManager, run in a local event
// loop so that the wait window stays live and "Cancelar" can abort.

#include "export/WebService.h"

#include "base/GeneralProcs.h"
#include "platform/BoundedReply.h"
#include "platform/NetworkText.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QHttpPart>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>

namespace qlx {

namespace {

QMutex g_webLimitsLock;
TWebLimits g_webLimits;

const char* const kWebUserAgent = "Quorlex 11";

// A header value with quotes and line breaks taken out, so that a field's
// name or file name cannot end the header early.
QByteArray WebHeaderSafe(const QString& s)
{
    QString out = s;
    out.remove(u'"');
    out.remove(u'\r');
    out.remove(u'\n');
    return out.toUtf8();
}

QHttpMultiPart* WebMultiPart(const TWebForm& form)
{
    auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const TWebField& f : form.Fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + WebHeaderSafe(f.Name) + '"';
        if (!f.FileName.isEmpty()) {
            disposition += "; filename=\"" + WebHeaderSafe(f.FileName) + '"';
            part.setHeader(QNetworkRequest::ContentTypeHeader, WebHeaderSafe(f.ContentType));
        }
        part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
        part.setBody(f.Value);
        multi->append(part);
    }
    return multi;
}

// The reply's bytes as text in the character set its content type names,
// UTF-8 when it names none or one we do not know.
QString WebReplyText(const QByteArray& body, const QByteArray& contentType)
{
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at >= 0) {
        QByteArray name = contentType.mid(at + 8).trimmed();
        const qsizetype end = name.indexOf(';');
        if (end >= 0)
            name.truncate(end);
        name = name.trimmed();
        if (name.startsWith('"') && name.endsWith('"') && name.size() >= 2)
            name = name.mid(1, name.size() - 2);
        QStringDecoder decoder(name.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

// The other side as the failure texts name it.
const QString kWebSite = QStringLiteral("el sitio web");

} // namespace

void TWebForm::AddText(const QString& name, const QString& value)
{
    Fields.push_back(TWebField{name, value.toUtf8(), QString(), QString()});
}

void TWebForm::AddFile(const QString& name, const QString& fileName, const QByteArray& data, const QString& contentType)
{
    Fields.push_back(TWebField{name, data, fileName, contentType});
}

qint64 TWebForm::Size() const
{
    qint64 n = 0;
    for (const TWebField& f : Fields)
        n += f.Value.size();
    return n;
}

TWebLimits SetWebLimits(const TWebLimits& limits)
{
    QMutexLocker lock(&g_webLimitsLock);
    const TWebLimits previous = g_webLimits;
    g_webLimits = limits;
    return previous;
}

TWebLimits WebLimits()
{
    QMutexLocker lock(&g_webLimitsLock);
    return g_webLimits;
}

bool WebAddressAllowed(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QStringLiteral("localhost"))
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl WebServiceURL(const QString& service, const QString& path)
{
    QString base = service.trimmed();
    if (base.isEmpty())
        return {};
    while (base.endsWith(u'/'))
        base.chop(1);
    return QUrl(base + path, QUrl::StrictMode);
}

namespace {

// What one exchange with the service ended in.
struct TWebExchange {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QUrl location; // a redirect's target, resolved
    QByteArray body;
    QByteArray contentType;
    bool cancelled = false;
    bool timedOut = false;
    bool tooLong = false;
    TSecureFailure secure = TSecureFailure::Certificate;
};

// The request of the service: no cookies, no cache, our user agent; the
// program follows redirects itself.
QNetworkRequest WebRequestFor(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kWebUserAgent));
    BoundRequest(request);
    return request;
}

// One request and its reply, run in a local event loop; cancelled (through
// abortNow), idle too long, past its deadline or its length, it is aborted.
TWebExchange WebExchange(QNetworkAccessManager& manager, const QUrl& url, const TWebForm* form,
                         const TWebLimits& limits, std::function<void()>& abortNow, bool& cancelRequested)
{
    TWebExchange ex;
    QNetworkReply* reply = nullptr;
    if (form) {
        QHttpMultiPart* multi = WebMultiPart(*form);
        reply = manager.post(WebRequestFor(url), multi);
        multi->setParent(reply);
    } else {
        reply = manager.get(WebRequestFor(url));
    }
    TReplyLimits bounds;
    bounds.MaxBytes = limits.MaxReply;
    bounds.IdleMs = limits.IdleMs;
    bounds.DeadlineMs = limits.DeadlineMs;
    TBoundedReply bounded(reply, bounds);
    QEventLoop loop;
    QObject::connect(&bounded, &TBoundedReply::Ended, &loop, &QEventLoop::quit);
    abortNow = [&] {
        bounded.Cancel();
    };
    if (cancelRequested)
        bounded.Cancel();
    if (bounded.End() == TBoundedReply::Running)
        loop.exec();
    abortNow = nullptr;
    ex.cancelled = bounded.End() == TBoundedReply::Cancelled;
    ex.timedOut = bounded.TimedOut();
    ex.tooLong = bounded.End() == TBoundedReply::TooLong;
    ex.body = bounded.Body();
    ex.error = reply->error();
    ex.secure = bounded.SecureFailure();
    ex.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid())
        ex.location = url.resolved(target.toUrl());
    ex.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    delete reply;
    return ex;
}

bool WebSameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1) && a.userInfo().isEmpty()
        && b.userInfo().isEmpty();
}

} // namespace

TWebResult RunWebRequest(IWebWait& wait, const QUrl& url, const TWebForm* form)
{
    TWebResult result;
    if (!WebAddressAllowed(url)) {
        result.Error = QStringLiteral("La dirección del sitio web no es segura (se necesita https).");
        return result;
    }
    const TWebLimits limits = WebLimits();
    if (form && form->Size() > limits.MaxBody) {
        result.Error
            = QStringLiteral("Los datos a enviar superan los %1 MB permitidos.").arg(limits.MaxBody / (1024 * 1024));
        return result;
    }

    QNetworkAccessManager manager;
    manager.setCookieJar(nullptr);
    BoundManager(manager);
    std::function<void()> abortNow;
    bool cancelRequested = false;
    wait.Begin([&] {
        cancelRequested = true;
        if (abortNow)
            abortNow();
    });
    QUrl target = url;
    const TWebForm* body = form;
    TWebExchange ex;
    int redirects = 0;
    bool badRedirect = false;
    for (;;) {
        ex = WebExchange(manager, target, body, limits, abortNow, cancelRequested);
        const bool redirect
            = ex.error == QNetworkReply::NoError && ex.status >= 300 && ex.status < 400 && !ex.location.isEmpty();
        if (!redirect || ex.cancelled || ex.timedOut || ex.tooLong)
            break;
        // Only to the same scheme, host and port, and only so many times.
        if (!WebSameOrigin(ex.location, url) || ++redirects > limits.MaxRedirects) {
            badRedirect = true;
            break;
        }
        target = ex.location;
        // 307 and 308 repeat the request as it was; the others fetch the
        // new address.
        if (ex.status != 307 && ex.status != 308)
            body = nullptr;
    }
    wait.End();

    if (ex.cancelled)
        result.Error = QStringLiteral("La transferencia fue cancelada.");
    else if (ex.timedOut)
        result.Error = NetworkTimeoutText(kWebSite);
    else if (ex.tooLong)
        result.Error
            = QStringLiteral("La respuesta del sitio web supera los %1 KB permitidos.").arg(limits.MaxReply / 1024);
    else if (badRedirect)
        result.Error = redirects > limits.MaxRedirects
            ? NetworkErrorText(QNetworkReply::TooManyRedirectsError, kWebSite)
            : NetworkErrorText(QNetworkReply::InsecureRedirectError, kWebSite);
    else if (ex.status >= 300)
        result.Error = HttpStatusText(ex.status, kWebSite);
    else if (ex.error != QNetworkReply::NoError)
        result.Error = NetworkErrorText(ex.error, kWebSite, ex.secure);
    else if (ex.status < 200)
        result.Error = QStringLiteral("El sitio web no respondió.");
    else {
        result.Ok = true;
        result.Reply = WebReplyText(ex.body, ex.contentType);
    }
    return result;
}

QString UploadReplyAddress(const QString& reply)
{
    const QString text = reply.trimmed();
    const qsizetype at = text.indexOf(QStringLiteral("url="));
    if (at >= 0) {
        QString rest = text.mid(at + 4);
        const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
        if (end >= 0)
            rest.truncate(end);
        return rest.trimmed();
    }
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0 || line.left(eq).trimmed().compare(QStringLiteral("url"), Qt::CaseInsensitive) != 0)
            continue;
        const QString value = line.mid(eq + 1).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString WebReplyForDisplay(const QString& reply)
{
    constexpr qsizetype kShown = 2000;
    // Cleaned as all text from outside is; line breaks and tabs kept.
    return CleanOutsideText(reply.left(kShown * 2), true).left(kShown);
}

} // namespace qlx
