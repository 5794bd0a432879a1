#pragma once
// Requests to the web service: uploads of interactive puzzles and the
// account's requests. One request at a time runs on the main thread's event
// loop while a wait window (IWebWait) is shown; the user can cancel it there.
//
// Everything a reply says is untrusted: the request is refused unless it goes
// over https (plain http only to this machine), redirects stay on the same
// scheme, host and port, no cookies are kept, the body and the reply are held
// to fixed sizes and a silent connection ends after an idle time. Addresses
// (which may carry a password) are never written to a log or into a failure
// text.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

namespace qlx {

// One field of a multipart form: a text, or a file's content with the file's
// name and content type.
struct TWebField {
    QString Name;
    QByteArray Value;
    QString FileName; // set for a file field
    QString ContentType;
};

// A multipart form, its fields in order.
struct TWebForm {
    std::vector<TWebField> Fields;
    void AddText(const QString& name, const QString& value);
    void AddFile(const QString& name, const QString& fileName, const QByteArray& data,
                 const QString& contentType = QStringLiteral("application/octet-stream"));
    // The bytes of all fields' contents.
    qint64 Size() const;
};

struct TWebLimits {
    qint64 MaxBody = 16 * 1024 * 1024;
    qint64 MaxReply = 64 * 1024;
    int IdleMs = 30000;
    // The whole of one request, however slowly its bytes keep coming.
    int DeadlineMs = 300000;
    int MaxRedirects = 10;
};
// The limits every request keeps; tests shorten them. Returns the previous.
TWebLimits SetWebLimits(const TWebLimits& limits);
TWebLimits WebLimits();

// The result of a request: Ok with the reply's text, or a failure with a
// text for the user (never the address).
struct TWebResult {
    bool Ok = false;
    QString Reply;
    QString Error;
};

// The window shown while a request runs. Begin shows it (cancel is what its
// cancel button calls); End takes it away, also after a failure.
class IWebWait {
public:
    virtual ~IWebWait() = default;
    virtual void Begin(std::function<void()> cancel) = 0;
    virtual void End() = 0;
};

// Whether a request may go to the address: https with a host, or http to
// this machine.
bool WebAddressAllowed(const QUrl& url);

// The service's address (the product key's "Web service" value) with a path
// of the service added; an empty URL when the value is empty.
QUrl WebServiceURL(const QString& service, const QString& path);

// Runs one request: a GET without a form, else a multipart POST of the form.
// Returns when the reply has ended, failed, timed out or was cancelled;
// anything but a whole reply with a success status is a failure.
TWebResult RunWebRequest(IWebWait& wait, const QUrl& url, const TWebForm* form = nullptr);

// The address an upload's reply names: the text after "url=" up to the end
// of its line, else the value of a line "url=..." whose name is in any letter
// case; empty when the reply names none.
QString UploadReplyAddress(const QString& reply);

// A reply made fit to show: plain text of at most 2,000 characters.
QString WebReplyForDisplay(const QString& reply);

} // namespace qlx
