#include "clues/Assistant.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <cmath>

namespace qlx {

namespace {

// A string as a JSON value's text, quotes included.
QByteArray JsonString(const QString& s)
{
    const QByteArray array = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QString WithoutCarriageReturns(QString s)
{
    s.remove(u'\r');
    return s;
}

// An integer member; false when it is missing, not a whole number, or
// outside 0 to 2^53 (where a double still holds every whole number): a
// count the service sends is never negative, and a larger one is no count.
bool IntegerMember(const QJsonObject& o, const char* key, int64_t& out)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    constexpr double kLargest = 9007199254740992.0; // 2^53
    if (!(d >= 0 && d <= kLargest) || d != std::floor(d))
        return false;
    out = int64_t(d);
    return true;
}

} // namespace

QString AssistantCheckValue(uint32_t salt, const QString& key)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(QByteArray::number(salt), key.toUtf8(), QCryptographicHash::Md5).toHex());
}

QByteArray AssistantRequestBody(const TAssistantRequest& r)
{
    // Written by hand: the service reads the keys in this order, and a
    // JSON object of the toolkit sorts them.
    QByteArray out = "{";
    if (!r.Task.isEmpty())
        out += "\"QX_task\":" + JsonString(r.Task) + ",";
    out += "\"QX_ver\":\"11\",";
    out += "\"QX_lang\":" + JsonString(r.Language) + ",";
    out += "\"QX_s\":" + JsonString(QString::number(r.Salt)) + ",";
    out += "\"QX_h\":" + JsonString(AssistantCheckValue(r.Salt, r.Key)) + ",";
    out += "\"messages\":[{\"role\":\"system\",\"content\":" + JsonString(WithoutCarriageReturns(r.SystemText))
        + "},{\"role\":\"user\",\"content\":" + JsonString(WithoutCarriageReturns(r.UserText)) + "}]}";
    return out;
}

QString AssistantEndpoint(const QString& base)
{
    QString b = base.trimmed();
    const QUrl url(b, QUrl::StrictMode);
    if (b.isEmpty() || !url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return {};
    // The key travels with every request: https, or http that stays on
    // this computer.
    const bool https = url.scheme() == QLatin1String("https");
    const QHostAddress host(url.host());
    const bool loopback = url.host() == QLatin1String("localhost") || (!host.isNull() && host.isLoopback());
    if (!https && !(url.scheme() == QLatin1String("http") && loopback))
        return {};
    while (b.endsWith(u'/'))
        b.chop(1);
    return b + QStringLiteral("/phpfiles/clue_assist2.php");
}

TAssistantReply ParseAssistantReply(const QByteArray& body)
{
    TAssistantReply r;
    const QString whole = QString::fromUtf8(body);
    if (body.startsWith("error") || body.startsWith("<")) {
        r.IsError = true;
        r.Text = whole;
        return r;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        r.IsError = true;
        r.Text = whole;
        return r;
    }
    const QJsonObject o = doc.object();
    if (o.contains(QLatin1String("error"))) {
        r.IsError = true;
        const QJsonValue e = o.value(QLatin1String("error"));
        if (e.isObject() && e.toObject().value(QLatin1String("message")).isString())
            r.Text = e.toObject().value(QLatin1String("message")).toString();
        else if (e.isString())
            r.Text = e.toString();
        else if (e.isDouble())
            r.Text = QString::number(e.toDouble());
        else
            r.Text = whole;
        return r;
    }
    if (!o.value(QLatin1String("content")).isString()) {
        r.IsError = true;
        r.Text = whole;
        return r;
    }
    r.Text = o.value(QLatin1String("content")).toString();
    int64_t user = 0, used = 0;
    const bool haveUser = IntegerMember(o, "user_tokens", user);
    const bool haveUsed = IntegerMember(o, "used_tokens", used);
    r.RemainingTokens = haveUser ? user : 0;
    r.RemainingRequests = haveUser && haveUsed && used != 0 ? user / used : -1;
    return r;
}

} // namespace qlx
