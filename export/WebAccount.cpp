// Rules of the web account: links, request addresses and replies.

#include "export/WebAccount.h"

#include "base/GeneralProcs.h"
#include "export/WebService.h"
#include "platform/Registry.h"
#include "platform/SecretStore.h"

#include <QCryptographicHash>
#include <QUrl>

namespace qlx {

namespace {

// Turns the stored web account into page links and request addresses, reads the service's replies,
// and carries changes of the account to the settings. Both link functions start from AccountHome,
// which checks the user name and the domain, so a bad account gives no link but a reason. The
// request functions only build addresses and fields, and the reply functions only read text;
// sending is left to the caller. TWebAccountStore works on strings owned elsewhere and changes
// those before it tries the registry.
bool IsHostLabel(QStringView label)
{
    // The empty test has to come first, since front() and back() need at least one character.
    if (label.isEmpty() || label.size() > 63 || label.front() == u'-' || label.back() == u'-')
        return false;
    for (const QChar c : label) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

// The account's home address, or none with the reason.
std::optional<QString> AccountHome(const TWebAccount& account, QString* error)
{
    // Trimmed copies are tested and also used below, so blanks around a stored value never reach
    // the address.
    const QString user = account.Username.trimmed();
    const QString domain = account.Domain.trimmed();
    if (user.isEmpty()) {
        if (error)
            *error = QStringLiteral("No hay ninguna cuenta guardada.");
        return std::nullopt;
    }
    if (!IsWebHostName(domain)) {
        if (error)
            *error = QStringLiteral("El dominio guardado de la cuenta no es un nombre de servidor válido: \"%1\"")
                         .arg(domain.left(100));
        return std::nullopt;
    }
    // Percent-encoding keeps the user name one path segment: "ana/b" becomes "ana%2Fb" and adds no
    // folder level.
    return QStringLiteral("https://") + domain.toLower() + u'/' + QString::fromLatin1(QUrl::toPercentEncoding(user))
        + u'/';
}

} // namespace

bool IsWebHostName(const QString& text)
{
    if (text.isEmpty() || text.size() > 253)
        return false;
    const QStringView view(text);
    // split keeps empty parts, so "a..b" and a trailing dot each give an empty label, which
    // IsHostLabel refuses. A single label such as "localhost" passes.
    for (const QStringView label : view.split(u'.')) {
        if (!IsHostLabel(label))
            return false;
    }
    return true;
}

QString WebPasswordDigest(const QString& plainPassword)
{
    return QString::fromLatin1(QCryptographicHash::hash(plainPassword.toUtf8(), QCryptographicHash::Md5).toHex());
}

std::optional<TWebAccountLinks> WebAccountLinks(const TWebAccount& account, QString* error)
{
    const std::optional<QString> home = AccountHome(account, error);
    if (!home)
        return std::nullopt;
    TWebAccountLinks links;
    links.Home = *home;
    links.AdminShown = *home + QStringLiteral("admin/");
    links.AdminOpened = links.AdminShown + QStringLiteral("?crypt=")
        + WebPasswordDigest(UnscrambleText(account.Password, kWebPasswordKey));
    return links;
}

std::optional<QString> WebPasswordResetLink(const TWebAccount& account, QString* error)
{
    const std::optional<QString> home = AccountHome(account, error);
    if (!home)
        return std::nullopt;
    return *home + QStringLiteral("admin/?login=1");
}

QUrl DeleteAccountURL(const QString& service, const QString& user, const QString& plainPassword)
{
    return WebServiceURL(service,
                         QStringLiteral("/scripts/delete_user.php?username=")
                             + QString::fromLatin1(QUrl::toPercentEncoding(user)) + QStringLiteral("&password=")
                             + QString::fromLatin1(QUrl::toPercentEncoding(plainPassword)));
}

QUrl ChangePasswordURL(const QString& service)
{
    return WebServiceURL(service, QStringLiteral("/scripts/change_pass.php"));
}

std::vector<std::pair<QString, QString>> ChangePasswordFields(const QString& user, const QString& oldPassword,
                                                              const QString& newPassword)
{
    // Both passwords are trimmed just as SetPlainPassword trims what it stores, so the value sent
    // and the value kept agree.
    return {{QStringLiteral("username"), user},
            {QStringLiteral("password"), oldPassword.trimmed()},
            {QStringLiteral("new_password"), newPassword.trimmed()}};
}

bool WebReplyOk(const QString& reply)
{
    return reply.contains(QStringLiteral("ok=1"));
}

TDeleteReply ReadDeleteReply(const QString& reply)
{
    TDeleteReply r;
    // Success is tested before the message: a reply with both "ok=1" and "msg=" counts as deleted.
    if (WebReplyOk(reply)) {
        r.Kind = TDeleteReplyKind::Deleted;
        return r;
    }
    const qsizetype at = reply.indexOf(QStringLiteral("msg="));
    if (at >= 0) {
        r.Kind = TDeleteReplyKind::Refused;
        // Skips the four characters of "msg=" and takes all the rest of the reply, so "msg= No
        // existe" gives "No existe".
        r.Message = reply.mid(at + 4).trimmed();
        return r;
    }
    return r;
}

// The strings are held by reference and must outlive the store. The opener may be empty; changes
// then stay in memory.
TWebAccountStore::TWebAccountStore(QString& username, QString& password, QString& domain,
                                   std::function<std::unique_ptr<TRegistry>()> openProductKey)
    : m_username(username)
    , m_password(password)
    , m_domain(domain)
    , m_open(std::move(openProductKey))
{
}

TWebAccount TWebAccountStore::Account() const
{
    return TWebAccount{m_username, m_password, m_domain};
}

QString TWebAccountStore::PlainPassword() const
{
    return UnscrambleText(m_password, kWebPasswordKey);
}

void TWebAccountStore::Forget()
{
    m_username.clear();
    m_password.clear();
    m_domain.clear();
    // The fields are already cleared here, so the account is forgotten in memory even when the key
    // can't be opened.
    if (!m_open)
        return;
    const std::unique_ptr<TRegistry> reg = m_open();
    if (!reg)
        return;
    reg->WriteString(QStringLiteral("username"), QString());
    DeleteSecret(*reg, QStringLiteral("Web_password"));
    reg->DeleteValue(QStringLiteral("domain"));
}

void TWebAccountStore::SetPlainPassword(const QString& plain)
{
    m_password = ScrambleText(plain.trimmed(), kWebPasswordKey);
    if (!m_open)
        return;
    const std::unique_ptr<TRegistry> reg = m_open();
    // A key that can't be opened is passed over without a message; the new password then lives
    // only in the owner's field.
    if (reg)
        WriteSecret(*reg, QStringLiteral("Web_password"), m_password, true);
}

} // namespace qlx
