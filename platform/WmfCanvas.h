#pragma once
// A canvas that writes an old-style Windows metafile (16-bit records):
// coordinates as signed 16-bit values, text as 8-bit characters in the code
// page of the font's character set, object slots taken as readers assign
// them (the lowest free one), and arcs that continue a line written as a
// line, an arc and a move, since the format has no arc-to record.
// Bytes() ends the metafile and gives it without a placeable header;
// PlaceableHeader() gives the 22 bytes that go in front of it in a file.

#include "platform/MetafileCanvas.h"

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
    void RecMapMode(int mode) override;
    void RecWindowOrg(TPoint p) override;
    void RecWindowExt(TSize s) override;
    void RecViewportOrg(TPoint p) override;
    void RecViewportExt(TSize s) override;
    void RecTextAlign(unsigned align) override;
    void RecBkMode(int mode) override;
    void RecBkColor(TColor c) override;
    void RecTextColor(TColor c) override;
    void RecRop2(int rop) override;
    void RecSaveDC() override;
    void RecRestoreDC() override;
    void RecIntersectClip(const TRect& r) override;
    void RecCreatePen(int slot, int style, int width, TColor color) override;
    void RecCreateBrush(int slot, int style, TColor color, int hatch) override;
    void RecCreateFont(int slot, const TFont& font, int height) override;
    void RecSelect(int slot) override;
    void RecDelete(int slot) override;
    void RecMoveTo(TPoint p) override;
    void RecLineTo(TPoint p) override;
    void RecPoly(const std::vector<TPoint>& points, bool closed) override;
    void RecRectangle(const TRect& r) override;
    void RecEllipse(const TRect& r) override;
    void RecArc(const TRect& box, TPoint p1, TPoint p2, bool arcTo, TPoint start, TPoint end) override;
    void RecPatBlt(const TRect& r) override;
    void RecText(int x, int y, const QString& text, const TRect* clip, bool opaque) override;
    void RecImage(const TRect& r, const QImage& image) override;
    int FirstSlot() const override { return 0; }

private:
    // One record: its function and its parameters (whole 16-bit words).
    void Record(uint16_t function, const QByteArray& params);

    QByteArray m_records;
    uint32_t m_maxRecord = 3; // in words; the end record is 3
};

} // namespace qlx
