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

    // The header fields a finished picture may carry other values in; with
    // them set the canvas no longer gathers the drawing's bounds.
    struct THeaderFix {
        TRect bounds; // inclusive device bounds
        TSize device; // reference device in pixels
        TSize millimetres; // reference device in millimetres
        bool micrometres = true; // write the size in micrometres too
    };
    void SetHeaderFix(const THeaderFix& fix)
    {
        m_fix = fix;
        KeepBounds(false);
    }
    // The finished metafile: header, records, end record.
    QByteArray Bytes() const;

protected:
    qsizetype Begin(TRecordKind kind) override;
    void End(qsizetype at) override;
    void PutValue(int v) override { PutI32(v); }
    void PutPoint(TPoint p) override;
    void WriteShape(const TRecord& record) override;

private:
    void PutRect(const TRect& r);
    // An inclusive rectangle from one that leaves out its right and bottom.
    void PutInclusive(const TRect& r);
    void PutFloat(float v);
    void PutUtf16(const QString& s);
    void Pad();
    void WriteText(const TRecord& r);
    void WriteImage(const TRecord& r);

    TSize m_sizeHmm;
    QString m_creator, m_description;
    uint32_t m_count = 0;
    std::optional<THeaderFix> m_fix;
};

} // namespace qlx
