#pragma once
// Cabinet archives made by the tests: one uncompressed folder holding every
// entry, optionally one cabinet of a set.

#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <cstdint>

namespace qlx::test {

// One entry of a cabinet written by the tests: its name as stored (bytes in
// the cabinet's code page) and its contents.
struct TCabFixtureEntry {
    QByteArray Name;
    QByteArray Data;
    uint16_t Attribs = 0x20;
};

struct TCabFixtureSet {
    QByteArray NextName; // empty: no next cabinet
    QByteArray PrevName;
    uint16_t SetId = 7;
    uint16_t Index = 0;
    bool BadChecksum = false;
};

inline void PutCabLe16(QByteArray& b, uint16_t v)
{
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

inline void PutCabLe32(QByteArray& b, uint32_t v)
{
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}

// A cabinet with one uncompressed folder holding every entry in one block.
inline QByteArray MakeCabinet(const QList<TCabFixtureEntry>& entries, const TCabFixtureSet& set = {})
{
    QByteArray names;
    if (!set.PrevName.isEmpty())
        names += set.PrevName + '\0' + "Disk" + '\0';
    if (!set.NextName.isEmpty())
        names += set.NextName + '\0' + "Disk" + '\0';
    QByteArray files;
    QByteArray data;
    for (const TCabFixtureEntry& e : entries) {
        PutCabLe32(files, uint32_t(e.Data.size()));
        PutCabLe32(files, uint32_t(data.size()));
        PutCabLe16(files, 0); // folder 0
        PutCabLe16(files, uint16_t((2020 - 1980) << 9 | 5 << 5 | 17)); // 2020-05-17
        PutCabLe16(files, uint16_t(12 << 11 | 30 << 5 | 10 / 2)); // 12:30:10
        PutCabLe16(files, e.Attribs);
        files += e.Name + '\0';
        data += e.Data;
    }
    const uint32_t headerSize = 36 + uint32_t(names.size());
    const uint32_t folderAt = headerSize;
    const uint32_t filesAt = folderAt + 8;
    const uint32_t dataAt = filesAt + uint32_t(files.size());
    const uint32_t total = dataAt + 8 + uint32_t(data.size());
    QByteArray cab("MSCF");
    PutCabLe32(cab, 0);
    PutCabLe32(cab, total);
    PutCabLe32(cab, 0);
    PutCabLe32(cab, filesAt);
    PutCabLe32(cab, 0);
    cab += char(3);
    cab += char(1);
    PutCabLe16(cab, 1); // folders
    PutCabLe16(cab, uint16_t(entries.size()));
    PutCabLe16(cab, uint16_t((set.PrevName.isEmpty() ? 0 : 1) | (set.NextName.isEmpty() ? 0 : 2)));
    PutCabLe16(cab, set.SetId);
    PutCabLe16(cab, set.Index);
    cab += names;
    PutCabLe32(cab, dataAt);
    PutCabLe16(cab, 1); // one data block
    PutCabLe16(cab, 0); // no compression
    cab += files;
    PutCabLe32(cab, set.BadChecksum ? 0xDEADBEEF : 0); // 0: no checksum
    PutCabLe16(cab, uint16_t(data.size()));
    PutCabLe16(cab, uint16_t(data.size()));
    cab += data;
    return cab;
}

} // namespace qlx::test
