#pragma once
// Senders a property makes for the stand-in web service (its "gen" reply):
// header lines of a kilobyte, plain or compressed, chunked (each chunk's
// size line declaring from one byte to 2^62, kept or not) or with a stated
// length kept or not, pieces sent as fast as the reader takes them with
// pauses between them. Every reader of the network must end each within a
// few MB of its limit, telling what happened in Spanish.

#include "Property.h"

#include <QByteArray>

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
    bool end = false; // the last chunk is sent
    std::optional<qint64> length;
    std::vector<TPiece> pieces;

    // The reply for TWebTestServer::SetReply.
    QByteArray Json() const
    {
        QByteArray j = "{\"gen\": {\"headers\": " + QByteArray::number(headers)
            + ", \"gzip\": " + (gzip ? "true" : "false") + ", \"chunked\": " + (chunked ? "true" : "false")
            + ", \"end\": " + (end ? "true" : "false")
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
        s.headers = *rc::gen::inRange(0, 41);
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

} // namespace qlx::test
