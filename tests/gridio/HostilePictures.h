#pragma once
// Hostile shapes of the pictures a received file may carry, and a watch on
// the files they name: each shape names a file outside the picture (a
// picture, a pipe nobody writes to), and the kernel's notice of every open
// of those files shows a read however short it is.

#include "tests/common/TestSupport.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx::test {

// An 8 × 8 red picture as PNG bytes.
inline QByteArray RedPng()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A folder of bait files: a red picture and a pipe nobody writes to.
// Opened() lists the names of its files opened since the last call.
class Bait {
public:
    Bait()
        : dir(test::TempDir())
        , png(dir + QStringLiteral("/secret.png"))
        , fifo(dir + QStringLiteral("/pipe"))
    {
        QFile f(png);
        if (f.open(QIODevice::WriteOnly))
            f.write(RedPng());
        f.close();
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_fd, QFile::encodeName(dir).constData(), IN_OPEN | IN_ACCESS);
    }
    ~Bait() { ::close(m_fd); }
    Bait(const Bait&) = delete;
    Bait& operator=(const Bait&) = delete;

    QStringList Opened()
    {
        QStringList names;
        alignas(inotify_event) char buf[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return names;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                names << (e->len ? QString::fromUtf8(e->name) : QStringLiteral("."));
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

    const QString dir, png, fifo;

private:
    int m_fd = -1;
};

inline QByteArray Svg(const QByteArray& prolog, const QByteArray& body)
{
    return prolog
        + "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='40' height='40'>"
        + body + "</svg>";
}

// The hostile shapes of SVG text, each naming the file given.
inline QByteArray HostileSvg(int shape, const QString& file)
{
    const QByteArray url = "file://" + QFile::encodeName(file);
    const QByteArray path = QFile::encodeName(file);
    switch (shape) {
    case 0: // an attribute default the document type supplies
        return Svg("<?xml version='1.0'?><!DOCTYPE svg [<!ATTLIST image xlink:href CDATA '" + path + "'>]>",
                   "<image width='40' height='40'/>");
    case 1: // an entity
        return Svg("<!DOCTYPE svg [<!ENTITY e '" + path + "'>]>", "<image xlink:href='&e;' width='40' height='40'/>");
    case 2: // a document nested in a data: address
        return Svg("",
                   "<image width='40' height='40' xlink:href='data:image/svg+xml;base64,"
                       + Svg("", "<image xlink:href='" + path + "' width='40' height='40'/>").toBase64() + "'/>");
    case 3: // a plain path and a plain href
        return Svg("",
                   "<image xlink:href='" + path + "' width='20' height='40'/><image href='" + url
                       + "' x='20' width='20' height='40'/>");
    case 4: // style sheets
        return Svg("<?xml-stylesheet href='" + url + "'?>",
                   "<style>@import url(" + url + "); rect { fill: url(" + url
                       + ") }</style>"
                         "<rect width='40' height='40' style='fill:url("
                       + url + ")'/>");
    case 5: // a filter's picture and a use of another document
        return Svg("",
                   "<filter id='f'><feImage xlink:href='" + path
                       + "'/></filter>"
                         "<rect width='40' height='40' filter='url(#f)'/><use xlink:href='"
                       + url + "#a'/>");
    default: // a data: address that claims PNG and holds SVG
        return Svg("",
                   "<image width='40' height='40' xlink:href='data:image/png;base64,"
                       + Svg("", "<image xlink:href='" + path + "' width='40' height='40'/>").toBase64() + "'/>");
    }
}
constexpr int kHostileShapes = 7;

inline bool HasRed(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 128 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
                return true;
        }
    return false;
}

} // namespace qlx::test
