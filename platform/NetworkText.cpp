/*
 * Builds the Spanish sentences that tell a user why a network exchange failed, from an error code
 * or an HTTP status and the name of the other side. Each public function picks a sentence pattern
 * and fills the name in: capitalised where it opens the sentence, as given where it stands inside,
 * and joined to its preposition by OfWho. No state is kept between calls.
 */
#include "platform/NetworkText.h"

namespace qlx {

namespace {

// Raises the first character only and leaves the rest alone: "el sitio web" becomes "El sitio
// web".
QString Capitalised(const QString& who)
{
    return who.isEmpty() ? who : who.left(1).toUpper() + who.mid(1);
}

// The common statuses by name; the others by their class.
QString StatusMeaning(int status)
{
    switch (status) {
    case 400: return QStringLiteral("solicitud incorrecta");
    case 401: return QStringLiteral("no autorizado");
    case 403: return QStringLiteral("acceso prohibido");
    case 404: return QStringLiteral("página no encontrada");
    case 405: return QStringLiteral("método no permitido");
    case 408: return QStringLiteral("tiempo de espera agotado");
    case 410: return QStringLiteral("la página ya no existe");
    case 413: return QStringLiteral("solicitud demasiado grande");
    case 429: return QStringLiteral("demasiadas solicitudes");
    case 500: return QStringLiteral("error interno del servidor");
    case 501: return QStringLiteral("función no disponible en el servidor");
    case 502: return QStringLiteral("puerta de enlace incorrecta");
    case 503: return QStringLiteral("servicio no disponible");
    case 504: return QStringLiteral("la puerta de enlace no respondió a tiempo");
    default: break;
    }
    // Reached only by codes without a name above: 418 gives "solicitud rechazada" and 507 "error
    // del servidor". Anything outside 300 to 599, such as 200, ends as an unexpected answer.
    if (status >= 500 && status < 600)
        return QStringLiteral("error del servidor");
    if (status >= 400 && status < 500)
        return QStringLiteral("solicitud rechazada");
    if (status >= 300 && status < 400)
        return QStringLiteral("redirección no seguida");
    return QStringLiteral("respuesta inesperada");
}

// "de" and the other side, "de el" made "del".
QString OfWho(const QString& who)
{
    // The test includes the space and is case-sensitive, so the name must come in lower case: "el
    // asistente" gives "del asistente", while "la web" gives "de la web". mid(3) drops the article
    // with its space.
    return who.startsWith(QLatin1String("el ")) ? QStringLiteral("del ") + who.mid(3) : QStringLiteral("de ") + who;
}

} // namespace

QString NetworkTimeoutText(const QString& who)
{
    return QStringLiteral("%1 no respondió a tiempo.").arg(Capitalised(who));
}

QString NetworkErrorText(QNetworkReply::NetworkError code, const QString& who, TSecureFailure secure)
{
    const QString subject = Capitalised(who);
    switch (code) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("%1 rechazó la conexión.").arg(subject);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("%1 cerró la conexión antes de terminar.").arg(subject);
    case QNetworkReply::HostNotFoundError: return QStringLiteral("No se encontró %1.").arg(who);
    // A transfer is cancelled by its time limit: a user's cancel is never
    // reported.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return NetworkTimeoutText(who);
    case QNetworkReply::SslHandshakeFailedError:
        switch (secure) {
        // Leaves the inner switch only, for the certificate sentence below it. As Certificate is
        // also the default argument, a handshake failure reported without a reason reads as a
        // certificate problem.
        case TSecureFailure::Certificate: break;
        case TSecureFailure::NotEncrypted:
            return QStringLiteral("No se pudo establecer una conexión segura (SSL) con %1 (respondió sin cifrar).")
                .arg(who);
        case TSecureFailure::Handshake:
            return QStringLiteral("No se pudo establecer una conexión segura (SSL) con %1 (falló el saludo cifrado).")
                .arg(who);
        }
        return QStringLiteral("No se pudo establecer una conexión segura (SSL) con %1 (certificado no válido).")
            .arg(who);
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("%1 redirigió demasiadas veces.").arg(subject);
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("%1 redirigió a otra dirección.").arg(subject);
    // The proxy failures share one sentence, so the text does not tell a missing proxy from one
    // that asks for a password.
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("El proxy de la red no dejó pasar la conexión con %1.").arg(who);
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::UnknownContentError: return QStringLiteral("La respuesta %1 no se pudo leer.").arg(OfWho(who));
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError: return QStringLiteral("La red no está disponible.");
    // Codes without a sentence of their own keep their Qt number, so that a report can still be
    // traced to the enum value.
    default: return QStringLiteral("La transferencia con %1 falló (error %2).").arg(who).arg(int(code));
    }
}

QString HttpStatusText(int status, const QString& who)
{
    // Each arg fills the lowest marker left, so the calls must keep this order. Status 404 from
    // "el sitio web" gives "El sitio web respondió con el error 404 (página no encontrada)."
    return QStringLiteral("%1 respondió con el error %2 (%3).")
        .arg(Capitalised(who))
        .arg(status)
        .arg(StatusMeaning(status));
}

} // namespace qlx
