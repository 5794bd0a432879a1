#pragma once
// Fixtures of the puzzle-file tests: a fake file host, a builder of
// hand-made files in the older layouts, a parser that finds the tagged
// section of a written file, and a richly filled grid.

#include "base/CodePages.h"
#include "base/Streams.h"
#include "grid/Grid.h"
#include "tests/common/FakeGridHost.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace qlx::test {

class FakeFileHost : public IGridFileHost {
public:
    QStringList WordListNames() const override { return lists; }
    QString DefaultListName() const override { return QStringLiteral("Spanish"); }
    QString GlobalDefaultList() const override { return {}; }
    QString DatabaseDir() const override { return dbDir; }
    IGridClueDatabase* GetDatabase(const QString& fileName) override
    {
        requested.push_back(fileName);
        auto it = databases.find(fileName);
        return it == databases.end() ? nullptr : it->second;
    }
    QString DatabaseFileName(const IGridClueDatabase* db) const override
    {
        for (const auto& [name, d] : databases)
            if (d == db)
                return name;
        return {};
    }
    QString PlainTextOfRich(const QString& rich) const override { return rich; }
    int ScreenPixelsPerInch() const override { return 96; }

    QStringList lists{QStringLiteral("Spanish"), QStringLiteral("English")};
    QString dbDir;
    std::map<QString, IGridClueDatabase*> databases;
    std::vector<QString> requested;
};

// Little-endian byte building for hand-made files.
class Bytes {
public:
    Bytes& I32(int32_t v)
    {
        PutInt32LE(b, v);
        return *this;
    }
    Bytes& U8(int v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes& U16(int v)
    {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& Raw(const QByteArray& r)
    {
        b += r;
        return *this;
    }
    Bytes& Str(const QByteArray& s)
    {
        I32(int32_t(s.size()));
        b += s;
        return *this;
    }
    Bytes& Cp(const QString& s, int charset = 0) { return Str(StringToCharset(s, charset)); }
    Bytes& Zeros(int n)
    {
        b.append(n, '\0');
        return *this;
    }
    QByteArray b;
};

// The settings fields of a body (3 to 42, without the section), laid out for
// a file version; charset 0 throughout.
struct LegacyOptions {
    int version = 9;
    QString title = QStringLiteral("Título");
    QString acrossText = QStringLiteral("Horizontales");
    QByteArray section; // a whole section for versions 5 and later
};
QByteArray LegacyHeaderAndSettings(int cols, int rows, const LegacyOptions& o);

// The entries of the tagged section of a written version-10 file.
std::vector<TItemAnsi> SectionOf(const QByteArray& file);
// The value of the first entry with that id, or nothing.
std::optional<QByteArray> Entry(const std::vector<TItemAnsi>& items, int32_t id);
// The offset of field 38 (the clue database) in a written file.
qint64 DatabaseFieldOffset(const QByteArray& file);

QByteArray EncodeImage(const QImage& img, const char* format);
QImage TestImage(int w, int h, QRgb color);

// A grid with something of everything the file carries.
std::unique_ptr<TGrid> MakeRichGrid(IGridHost* host);

QByteArray SaveBytes(TGrid& g);
// Reads a whole file into a new grid of the file's size.
std::unique_ptr<TGrid> LoadBytes(const QByteArray& file, IGridHost* host = nullptr, IGridFileHost* fileHost = nullptr,
                                 bool forSolve = false);

} // namespace qlx::test
