// The web service's requests, bounded as their replies arrive, run in a
// local event loop so that the wait window stays live and "Cancelar" can abort.

#include "export/WebService.h"

#include "base/GeneralProcs.h"
#include "platform/BoundedReply.h"
#include "platform/NetworkText.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QMutex>
#include <QRandomGenerator>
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

// The form as a multipart body, with a boundary that none of its values
// holds; gives the body and sets its content type.
QByteArray WebMultiPart(const TWebForm& form, QByteArray& contentType)
{
    QByteArray boundary;
    const auto clash = [&form, &boundary] {
        for (const TWebField& f : form.Fields)
            if (f.Value.contains(boundary))
                return true;
        return false;
    };
    do {
        boundary = "qlx-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16)
            + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    } while (clash());
    QByteArray body;
    for (const TWebField& f : form.Fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + WebHeaderSafe(f.Name) + '"';
        if (!f.FileName.isEmpty())
            body += "; filename=\"" + WebHeaderSafe(f.FileName) + "\"\r\nContent-Type: " + WebHeaderSafe(f.ContentType);
        body += "\r\n\r\n" + f.Value + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    contentType = "multipart/form-data; boundary=" + boundary;
    return body;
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

// One request and its reply, run in a local event loop; cancelled (through
// abortNow), idle too long, past its deadline or its length, it is aborted.
// Redirects are followed only to the same scheme, host and port, and only so
// many times; no cookies are kept, nothing is cached.
struct TWebExchange {
    TBoundedReply::TEnd end = TBoundedReply::Running;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    TSecureFailure secure = TSecureFailure::Certificate;
    TRedirectEnd redirect = TRedirectEnd::None;
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

TWebExchange WebExchange(const QUrl& url, const TWebForm* form, const TWebLimits& limits,
                         std::function<void()>& abortNow, bool& cancelRequested)
{
    TBoundedRequest request;
    request.Url = url;
    request.UserAgent = kWebUserAgent;
    request.MaxRedirects = limits.MaxRedirects;
    if (form) {
        request.Post = true;
        request.Body = WebMultiPart(*form, request.ContentType);
    }
    TReplyLimits bounds;
    bounds.MaxBytes = limits.MaxReply;
    bounds.IdleMs = limits.IdleMs;
    bounds.DeadlineMs = limits.DeadlineMs;
    TBoundedReply bounded(request, bounds);
    QEventLoop loop;
    QObject::connect(&bounded, &TBoundedReply::Ended, &loop, &QEventLoop::quit);
    abortNow = [&] {
        bounded.Cancel();
    };
    if (cancelRequested)
        bounded.Cancel();
    loop.exec();
    abortNow = nullptr;
    TWebExchange ex;
    ex.end = bounded.End();
    ex.error = bounded.Error();
    ex.secure = bounded.SecureFailure();
    ex.redirect = bounded.Redirect();
    ex.status = bounded.Status();
    ex.body = bounded.Body();
    ex.contentType = bounded.Header("Content-Type");
    return ex;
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

    std::function<void()> abortNow;
    bool cancelRequested = false;
    wait.Begin([&] {
        cancelRequested = true;
        if (abortNow)
            abortNow();
    });
    const TWebExchange ex = WebExchange(url, form, limits, abortNow, cancelRequested);
    wait.End();

    if (ex.end == TBoundedReply::Cancelled)
        result.Error = QStringLiteral("La transferencia fue cancelada.");
    else if (ex.end == TBoundedReply::IdleTimedOut || ex.end == TBoundedReply::DeadlineReached)
        result.Error = NetworkTimeoutText(kWebSite);
    else if (ex.end == TBoundedReply::TooLong)
        result.Error
            = QStringLiteral("La respuesta del sitio web supera los %1 KB permitidos.").arg(limits.MaxReply / 1024);
    else if (ex.redirect == TRedirectEnd::TooMany)
        result.Error = NetworkErrorText(QNetworkReply::TooManyRedirectsError, kWebSite);
    else if (ex.redirect == TRedirectEnd::OtherOrigin)
        result.Error = NetworkErrorText(QNetworkReply::InsecureRedirectError, kWebSite);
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
