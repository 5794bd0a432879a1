#pragma once
// Senders a property makes for the stand-in web service (its "gen" reply):
// header lines of a kilobyte (up to well past their bound), plain or
// compressed, chunked (each chunk's size line declaring from one byte to
// 2^62, kept or not, with extensions or not) or with a stated length kept or
// not, pieces sent as fast as the reader takes them with pauses between
// them. Every reader of the network must end each within 4 MB of its limit,
// telling what happened in Spanish.
//
// Beside them, the honest replies (its "honest" reply): any size from
// nothing to the reader's limit, compressed or not, framed by their length,
// in chunks or by the connection's close, the connection kept or not, with
// header lines up to their bound, from 127.0.0.1 or ::1. Every one must
// arrive whole.

#include "Property.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include <optional>
#include <string>
#include <vector>

namespace qlx::test {

struct TGenSender {
    struct TPiece {
        qint64 declared = 0; // a chunk's size line (chunked only)
        qint64 sent = 0; // bytes on the wire
        int pauseMs = 0;
    };
    int headers = 0;
    bool gzip = false;
    bool chunked = false;
    int ext = 0; // bytes of extension on each chunk's size line
    bool end = false; // the last chunk is sent
    std::optional<qint64> length;
    std::vector<TPiece> pieces;

    // The reply for TWebTestServer::SetReply.
    QByteArray Json() const
    {
        QByteArray j = "{\"gen\": {\"headers\": " + QByteArray::number(headers)
            + ", \"gzip\": " + (gzip ? "true" : "false") + ", \"chunked\": " + (chunked ? "true" : "false")
            + ", \"ext\": " + QByteArray::number(ext) + ", \"end\": " + (end ? "true" : "false")
            + ", \"length\": " + (length ? QByteArray::number(*length) : QByteArray("null")) + ", \"pieces\": [";
        for (size_t i = 0; i < pieces.size(); ++i)
            j += (i ? ", [" : "[") + QByteArray::number(pieces[i].declared) + ", " + QByteArray::number(pieces[i].sent)
                + ", " + QByteArray::number(pieces[i].pauseMs) + "]";
        return j + "]}}";
    }
};

inline void showValue(const TGenSender& s, std::ostream& os)
{
    os << s.Json().toStdString();
}

inline rc::Gen<TGenSender> GenSender()
{
    return rc::gen::exec([] {
        TGenSender s;
        // Up to about 100 KB of header lines, past their 64 KB bound.
        s.headers = *rc::gen::inRange(0, 101);
        s.gzip = *rc::gen::element(false, false, true);
        s.chunked = *rc::gen::element(true, true, false);
        // Compressed bytes unpack a thousandfold: a few hundred KB of them
        // are far past every limit. A plain stream may go on for a GB: the
        // reader stops it long before.
        const qint64 most = s.gzip ? 256 * 1024 : 4 * 1024 * 1024;
        const qint64 stream = s.gzip ? most : qint64(1) << 30;
        const int n = *rc::gen::inRange(1, 5);
        qint64 total = 0;
        for (int i = 0; i < n; ++i) {
            TGenSender::TPiece p;
            if (s.chunked && i == 0 && !s.gzip && *rc::gen::arbitrary<bool>()) {
                // The hardest opening: one chunk declared past any size,
                // streamed from the first byte as fast as it is taken.
                p.declared = *rc::gen::element(qint64(1) << 62, *rc::gen::inRange<qint64>(1 << 20, qint64(1) << 62));
                p.sent = stream;
            } else if (s.chunked) {
                switch (*rc::gen::inRange(0, 4)) {
                case 0: p.declared = *rc::gen::inRange<qint64>(1, 65); break;
                case 1: p.declared = *rc::gen::inRange<qint64>(1000, qint64(1) << 21); break;
                case 2: p.declared = *rc::gen::inRange<qint64>(qint64(1) << 30, qint64(1) << 62); break;
                default: p.declared = qint64(1) << 62; break;
                }
                // Kept to its size, cut short of it, or (a huge one) as
                // much as the reader takes.
                if (p.declared <= most && *rc::gen::arbitrary<bool>())
                    p.sent = p.declared;
                else if (p.declared > most && *rc::gen::arbitrary<bool>())
                    p.sent = std::min(p.declared, stream);
                else
                    p.sent = *rc::gen::inRange<qint64>(0, std::min(p.declared, most) + 1);
            } else {
                p.sent = *rc::gen::element(false, false, true) ? stream : *rc::gen::inRange<qint64>(0, most + 1);
            }
            p.pauseMs = *rc::gen::element(0, 0, 0, 5, 30);
            total += p.sent;
            s.pieces.push_back(p);
        }
        s.end = s.chunked && *rc::gen::arbitrary<bool>();
        if (s.chunked)
            s.ext = *rc::gen::element(0, 0, *rc::gen::inRange(1, 300 * 1024));
        if (!s.chunked) {
            // None, the length kept, or one that is not.
            switch (*rc::gen::inRange(0, 4)) {
            case 0: break;
            case 1: s.length = total; break;
            case 2: s.length = total / 2; break;
            default: s.length = total + *rc::gen::inRange<qint64>(1, qint64(1) << 40); break;
            }
        }
        return s;
    });
}

// An honest reply: every one arrives whole.
struct THonestReply {
    qint64 size = 0; // bytes of the body, within the reader's limit
    char first = 'a'; // the body's letters run on from this one
    bool gzip = false;
    QByteArray framing = "length"; // "length", "chunked" or "close"
    int chunk = 0;
    int ext = 0;
    bool keepalive = true;
    int headers = 0;
    bool ipv6 = false;

    // The body: letters, or wrapped as a reader's reply (before + letters
    // + after, size bytes in all).
    QByteArray Body(const QByteArray& before = {}, const QByteArray& after = {}) const
    {
        QByteArray body = before;
        const qint64 letters = std::max<qint64>(0, size - before.size() - after.size());
        body.reserve(qsizetype(size));
        for (qint64 i = 0; i < letters; ++i)
            body += char('a' + (first - 'a' + i * 7 + i / 26) % 26);
        return body + after;
    }
    // The reply for TWebTestServer::SetReply.
    QByteArray Json(const QByteArray& body) const
    {
        QJsonObject h;
        h[QStringLiteral("body")] = QString::fromLatin1(body);
        h[QStringLiteral("gzip")] = gzip;
        h[QStringLiteral("framing")] = QString::fromLatin1(framing);
        h[QStringLiteral("chunk")] = chunk;
        h[QStringLiteral("ext")] = ext;
        h[QStringLiteral("keepalive")] = keepalive;
        h[QStringLiteral("headers")] = headers;
        QJsonObject reply;
        reply[QStringLiteral("honest")] = h;
        return QJsonDocument(reply).toJson(QJsonDocument::Compact);
    }
};

inline void showValue(const THonestReply& r, std::ostream& os)
{
    os << "size " << r.size << ", first " << r.first << ", gzip " << r.gzip << ", " << r.framing.toStdString()
       << ", chunk " << r.chunk << ", ext " << r.ext << ", keepalive " << r.keepalive << ", headers " << r.headers
       << ", ipv6 " << r.ipv6;
}

// Honest replies within limit bytes: the edges (nothing, the limit, one
// short of it) and any size between.
inline rc::Gen<THonestReply> GenHonestReply(qint64 limit)
{
    return rc::gen::exec([limit] {
        THonestReply r;
        r.size = *rc::gen::element(qint64(0), limit, limit - 1, *rc::gen::inRange<qint64>(0, limit + 1),
                                   *rc::gen::inRange<qint64>(limit / 4, limit + 1));
        r.first = *rc::gen::inRange('a', char('z' + 1));
        r.gzip = *rc::gen::arbitrary<bool>();
        r.framing = *rc::gen::element(QByteArray("length"), QByteArray("chunked"), QByteArray("close"));
        if (r.framing == "chunked") {
            // No more than a few thousand chunks, each with an extension or not.
            r.chunk = int(std::max<qint64>(*rc::gen::inRange(1, 65537), r.size / 4096 + 1));
            r.ext = *rc::gen::element(0, *rc::gen::inRange(1, 200));
        }
        r.keepalive = r.framing != "close" && *rc::gen::arbitrary<bool>();
        // Header lines of a kilobyte up to their 64 KB bound: 64 of them
        // with the reply's own lines stay within it.
        r.headers = *rc::gen::element(0, 64, *rc::gen::inRange(0, 65));
        r.ipv6 = *rc::gen::arbitrary<bool>();
        return r;
    });
}

} // namespace qlx::test
