#pragma once
// The user's account on the web service: the links to its pages, the
// addresses and fields of its requests and how their replies read. Plain
// functions, so every rule is checked without a window or a network.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qlx {

class TRegistry;

// The stored account as the main window keeps it; Password is the
// scrambled form (kWebPasswordKey).
struct TWebAccount {
    QString Username;
    QString Password;
    QString Domain;
};

// The shortest new password the service accepts (after trimming).
constexpr int kMinWebPasswordLength = 5;

// Whether text is a plain DNS host name: dot-separated labels of ASCII
// letters, digits and inner hyphens (1 to 63 characters each, 253 in all),
// no port, path, user part or trailing dot.
bool IsWebHostName(const QString& text);

// Lower-case hexadecimal MD5 digest of the UTF-8 bytes of the password.
QString WebPasswordDigest(const QString& plainPassword);

// The account's pages. Home is "https://<domain>/<user>/" with the user name
// percent-encoded; the administration link shows Home + "admin/" and opens
// it with "?crypt=" and the password's digest.
struct TWebAccountLinks {
    QString Home;
    QString AdminShown;
    QString AdminOpened;
};
// None (and why in *error) when the domain is not a host name or there is
// no user name.
std::optional<TWebAccountLinks> WebAccountLinks(const TWebAccount& account, QString* error = nullptr);
// "https://<domain>/<user>/admin/?login=1", under the same rules.
std::optional<QString> WebPasswordResetLink(const TWebAccount& account, QString* error = nullptr);

// The delete request: the service's address + "/scripts/delete_user.php"
// with the user name and the plain password percent-encoded in the query.
QString DeleteAccountAddress(const QString& service, const QString& user, const QString& plainPassword);
// The change-password request's address and its form fields in order.
QString ChangePasswordAddress(const QString& service);
std::vector<std::pair<QString, QString>> ChangePasswordFields(const QString& user, const QString& oldPassword,
                                                              const QString& newPassword);

// Whether the reply reports success ("ok=1" anywhere).
bool WebReplyOk(const QString& reply);

enum class TDeleteReplyKind {
    Deleted, // "ok=1"
    Refused, // "msg=" and the service's message
    Unclear, // neither: an error, the account stays
};
struct TDeleteReply {
    TDeleteReplyKind Kind = TDeleteReplyKind::Unclear;
    QString Message; // the refusal's text (untrusted)
};
TDeleteReply ReadDeleteReply(const QString& reply);

// The account that the main window holds, and the changes to it that reach
// the user's settings at once (the user hive, readable by its owner only),
// so a forgotten password does not stay on disk until the program ends.
class TWebAccountStore {
public:
    // The three fields are the main window's; openProductKey opens the
    // product key for writing.
    TWebAccountStore(QString& username, QString& password, QString& domain,
                     std::function<std::unique_ptr<TRegistry>()> openProductKey);

    TWebAccount Account() const;
    QString PlainPassword() const;
    // Clears the three fields and their values in the product key.
    void Forget();
    // Keeps the new password (trimmed) scrambled and writes it.
    void SetPlainPassword(const QString& plain);

private:
    QString& m_username;
    QString& m_password;
    QString& m_domain;
    std::function<std::unique_ptr<TRegistry>()> m_open;
};

} // namespace qlx
