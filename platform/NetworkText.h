#pragma once
// What a failed exchange with a web service is called in the program's
// words: the network layer's failures and the HTTP status codes, for any
// service (the web site, the assistant). The texts never carry an address,
// which may hold a password.

#include <QNetworkReply>
#include <QString>

namespace qlx {

// Why a secure connection could not be made: the other side's certificate
// was refused, it answered without encryption (plain http on an https
// address), or the handshake failed for another reason.
enum class TSecureFailure { Certificate, NotEncrypted, Handshake };

// A failure of the network layer. who is the other side with its article,
// in lower case ("el sitio web", "el asistente"); secure tells why a
// handshake failed (see TBoundedReply::SecureFailure).
QString NetworkErrorText(QNetworkReply::NetworkError code, const QString& who,
                         TSecureFailure secure = TSecureFailure::Certificate);

// An HTTP status that is no success: its number and what it means.
QString HttpStatusText(int status, const QString& who);

// A service that did not answer in the time allowed.
QString NetworkTimeoutText(const QString& who);

} // namespace qlx
