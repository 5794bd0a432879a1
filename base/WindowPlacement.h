#pragma once
// Window placements kept between runs: a window's bounds (and those of up to
// two inner panels) stored as 16-byte values in units of 1/192 inch, so that
// a window keeps its physical size when the screen's pixel density changes
// between two runs. The values live in a store that the main window installs
// (the product key); without one nothing is saved or restored.

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace qlx {

// a × b / c with a 64-bit intermediate, rounded to the nearest integer with
// halves away from zero; -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// A rectangle by its edges (right and bottom exclusive), in pixels or in
// 1/192 inch.
struct TPlacementRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    bool operator==(const TPlacementRect&) const = default;
};

TPlacementRect PlacementFromQRect(const QRect& r);
QRect PlacementToQRect(const TPlacementRect& r);

// Pixels at `ppi` pixels per inch to 1/192 inch and back. Width and height are
// converted on their own and added to the converted corner, so the size does
// not pick up the rounding of the position.
TPlacementRect PixelsToPlacementUnits(const TPlacementRect& pixels, int ppi);
TPlacementRect PlacementUnitsToPixels(const TPlacementRect& units, int ppi);

// The 16 bytes of a value: left, top, right, bottom as little-endian signed
// 32-bit integers. Decoding gives nothing for a value of another length or
// one without a positive width and height.
QByteArray EncodePlacement(const TPlacementRect& units);
std::optional<TPlacementRect> DecodePlacement(const QByteArray& bytes);

// "Pos " + name for the window; "PosP " + name for its first panel and
// "PosP" + index + " " + name for the panel with that 0-based index from 1.
QString PlacementValueName(const QString& name);
QString PanelValueName(const QString& name, int index);

// Where placements are kept. Read gives nothing for a missing or unreadable
// value; Write may raise.
class IPlacementStore {
public:
    virtual ~IPlacementStore() = default;
    virtual std::optional<QByteArray> Read(const QString& valueName) = 0;
    virtual void Write(const QString& valueName, const QByteArray& bytes) = 0;
};

// The program's store (none until the main window installs one); returns the
// previous one.
std::shared_ptr<IPlacementStore> SetPlacementStore(std::shared_ptr<IPlacementStore> store);
std::shared_ptr<IPlacementStore> PlacementStore();

// Writes the window's bounds and those of its panels, all in pixels at ppi.
void SavePlacement(IPlacementStore& store, const QString& name, const QRect& bounds, const QList<QRect>& panels,
                   int ppi);

// What a restore finds: the window's bounds in pixels (nothing when its value
// is missing or damaged), and for each panel asked for its bounds or nothing.
struct TStoredPlacement {
    std::optional<QRect> Bounds;
    QList<std::optional<QRect>> Panels;
};
TStoredPlacement ReadPlacement(IPlacementStore& store, const QString& name, int panelCount, int ppi);

// A monitor as the placement sees it: its whole area and its work area.
struct TMonitorArea {
    QRect Bounds;
    QRect WorkArea;
};

// The index of the monitor that holds the largest part of the rectangle, or,
// when it lies on none, of the nearest one; -1 without monitors.
int MonitorForRect(const QRect& rect, const QList<TMonitorArea>& monitors);

// The rectangle moved, and shrunk where needed, into the work area of the
// monitor that MonitorForRect chooses; unchanged without monitors.
QRect FitRectToMonitors(const QRect& rect, const QList<TMonitorArea>& monitors);

} // namespace qlx
