#pragma once
// A canvas that writes an old-style Windows metafile (16-bit records):
// coordinates as signed 16-bit values, text as 8-bit characters in the code
// page of the font's character set, object slots taken as readers assign
// them (the lowest free one), and arcs that continue a line written as a
// line, an arc and a move, since the format has no arc-to record.
// Bytes() ends the metafile and gives it without a placeable header;
// PlaceableHeader() gives the 22 bytes that go in front of it in a file.

#include "platform/MetafileCanvas.h"

#include <algorithm>

namespace qlx {

class WmfCanvas : public MetafileCanvas {
public:
    WmfCanvas(int width, int height);

    bool IsOldMetaFile() const override { return true; }
    // The finished metafile (header, records, end record).
    QByteArray Bytes() const;
    // The placeable header for a picture of right x bottom units at
    // unitsPerInch.
    static QByteArray PlaceableHeader(int right, int bottom, int unitsPerInch);

protected:
    qsizetype Begin(TRecordKind kind) override;
    void End(qsizetype at) override;
    void PutValue(int v) override { Put16(v); }
    // A point as the format orders it: y, then x.
    void PutPoint(TPoint p) override;
    void WriteShape(const TRecord& record) override;

private:
    // A coordinate: signed 16 bits.
    void PutCoord(int v) { Put16(std::clamp(v, -32768, 32767)); }
    // A rectangle as the format orders it: bottom, right, top, left.
    void PutRect(const TRect& r);
    // Bytes padded to whole words.
    void PutWords(const QByteArray& bytes);
    void WritePoly(const TRecord& r);
    void WriteArc(const TRecord& r);

    uint32_t m_maxRecord = 3; // in words; the end record is 3
};

} // namespace qlx
