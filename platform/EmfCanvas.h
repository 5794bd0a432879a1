#pragma once
// A canvas that writes an enhanced metafile (32-bit records): UTF-16 text,
// its own arc-to record, handles from 1 up (the lowest free one), and a
// header with the true record, byte and handle counts. The creator and
// description texts go into the header's description.

#include "platform/MetafileCanvas.h"

namespace qlx {

class EmfCanvas : public MetafileCanvas {
public:
    // width and height: the picture's extent in logical units; sizeHmm:
    // its size in hundredths of a millimetre (the header's frame).
    EmfCanvas(int width, int height, TSize sizeHmm, const QString& creator, const QString& description);

    // The header fields a finished picture may carry other values in.
    struct THeaderFix {
        TRect bounds;         // inclusive device bounds
        TSize device;         // reference device in pixels
        TSize millimetres;    // reference device in millimetres
        bool micrometres = true; // write the size in micrometres too
    };
    void SetHeaderFix(const THeaderFix& fix) { m_fix = fix; }
    // The finished metafile: header, records, end record.
    QByteArray Bytes() const;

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
    int FirstSlot() const override { return 1; }

private:
    void Record(uint32_t type, const QByteArray& params);

    TSize m_sizeHmm;
    QString m_creator, m_description;
    QByteArray m_records;
    uint32_t m_count = 0;
    std::optional<THeaderFix> m_fix;
};

} // namespace qlx
