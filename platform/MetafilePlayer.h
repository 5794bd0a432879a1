#pragma once
// Plays old-style (with or without the placeable header) and enhanced
// Windows metafiles onto any TCanvas: the records our own writers use and
// the common text records of other writers; every other record is skipped.
//
// Metafiles come from files, so nothing in them is trusted: every record
// size, point and character count, object index, offset and bitmap size is
// checked against the bytes left and against the limits below before it is
// used. A record that fails a check is skipped; a record size that does not
// fit ends the playback.
//
// What a record costs is judged on the device, after the picture's own
// mapping, since a tiny logical size under an extreme mapping is a huge one
// there: a record that would draw a letter or a pen beyond the limits, or
// reach far outside the target, is skipped; and once the records together
// have touched more device pixels than the picture's share, the playback
// stops. Either way the report says the picture was drawn only in part.

#include "platform/Canvas.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>

namespace qlx {

struct TMetafileLimits {
    int64_t maxPixels = 16 * 1024 * 1024; // one embedded picture
    int maxObjects = 4096; // object table entries
    int64_t maxRecords = 2'000'000;
    int maxSavedStates = 64;
    // Pens and fonts beyond these (logical units) are drawn at these sizes.
    int maxPenWidth = 1000;
    int maxFontHeight = 2000;
    // On the device: a letter's height (or width) and a pen's width, each
    // at most this many inches of the target and never beyond the pixel
    // caps; and how far outside the target (and the picture's rectangle) a
    // point may lie, in pixels.
    // A letter stretched beyond this ratio of width to height (or height
    // to width) by the mapping is not drawn.
    double maxTextStretch = 16;
    double maxFontInches = 4;
    int maxFontPixels = 8192;
    double maxPenInches = 1;
    int maxPenPixels = 2048;
    int maxReachPixels = 1 << 16;
    // The drawing work of one picture: this many times the device pixels of
    // its rectangle (or of the target), plus a fixed allowance.
    int64_t workPerPixel = 16;
    int64_t baseWork = int64_t(1) << 22;
};

// What a playback left out.
struct TMetafileReport {
    int skipped = 0; // records beyond the per-record limits
    bool cut = false; // stopped at the drawing-work limit
    bool Partial() const { return skipped > 0 || cut; }
};

struct TMetafileInfo {
    bool enhanced = false;
    bool placeable = false;
    // The picture's frame: placeable bounds (in its units per inch) or the
    // enhanced frame (hundredths of a millimetre), empty when unknown.
    TRect frame;
    int unitsPerInch = 0; // placeable only
    TRect bounds; // enhanced only: the drawing's device bounds
    // The picture's size in pixels at 96 pixels per inch (0 when unknown).
    QSize PixelSize() const;
};

class MetafilePlayer {
public:
    // What the bytes are; false for anything that is not a metafile.
    static bool Inspect(const QByteArray& bytes, TMetafileInfo& info);
    // Plays the records. With fitTo the picture is drawn into that rectangle
    // of the canvas (logical units): the metafile's own window decides what
    // fills it and its mapping-mode and viewport records are ignored.
    // Returns false when the bytes are not a metafile or playback ended
    // early at a broken record.
    // report, when given, says what was left out.
    static bool Play(const QByteArray& bytes, TCanvas& canvas, const TRect* fitTo = nullptr,
                     const TMetafileLimits& limits = {}, TMetafileReport* report = nullptr);
    // The picture drawn into a white raster image of its own size (at most
    // maxPixels); null when it cannot be.
    static QImage Render(const QByteArray& bytes, const TMetafileLimits& limits = {},
                         TMetafileReport* report = nullptr);
    // The picture drawn into a white raster image of the size given (as
    // the grid shows it: the work stays that of the size shown, however big
    // the picture claims to be); null when it cannot be.
    static QImage Render(const QByteArray& bytes, QSize size, const TMetafileLimits& limits = {},
                         TMetafileReport* report = nullptr);
};

} // namespace qlx
