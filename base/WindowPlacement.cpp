/*
 * Converts window and panel rectangles between screen pixels and density-independent units, stores
 * them as 16-byte values and fits rectangles onto a monitor. Saving goes from QRect to edges,
 * units and bytes; reading takes the same steps backwards and yields nothing at the first one that
 * fails. The current store is a shared pointer behind a mutex, while SavePlacement and
 * ReadPlacement work on the store they are given. Fitting to the monitors is a separate step that
 * ReadPlacement leaves to its caller.
 */
#include "base/WindowPlacement.h"

#include "base/OSProcs.h"

#include <QtEndian>

#include <algorithm>
#include <limits>
#include <mutex>

namespace qlx {

namespace {

// At 96 ppi one pixel is 2 units; at 144 ppi, 100 pixels become 133 units and come back as 100.
constexpr int kPlacementUnitsPerInch = 192;
constexpr int kPlacementValueSize = 16;

std::mutex g_placementStoreLock;
std::shared_ptr<IPlacementStore> g_placementStore;

int64_t PlacementAreaOf(const QRect& r)
{
    return r.isEmpty() ? 0 : int64_t(r.width()) * r.height();
}

// Squared distance between two rectangles (0 when they touch or overlap).
int64_t PlacementDistance(const QRect& a, const QRect& b)
{
    const int64_t aRight = int64_t(a.x()) + a.width();
    const int64_t aBottom = int64_t(a.y()) + a.height();
    const int64_t bRight = int64_t(b.x()) + b.width();
    const int64_t bBottom = int64_t(b.y()) + b.height();
    // The positive difference, if there is one, is the gap on that axis. Gaps of 30 and 40 give
    // 900 + 1600 = 2500; the square is enough for comparing distances.
    const int64_t dx = std::max<int64_t>({0, b.x() - aRight, a.x() - bRight});
    const int64_t dy = std::max<int64_t>({0, b.y() - aBottom, a.y() - bBottom});
    return dx * dx + dy * dy;
}

} // namespace

int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const uint64_t num = product < 0 ? uint64_t(-product) : uint64_t(product);
    const uint64_t den = c < 0 ? uint64_t(-int64_t(c)) : uint64_t(c);
    // Adding half the divisor rounds halves up, and working on magnitudes turns that into away
    // from zero: 5/2 gives (5 + 1) / 2 = 3, and -5/2 gives -3.
    const uint64_t q = (num + den / 2) / den;
    // A magnitude that does not fit in 31 bits gives -1, the same value as a zero divisor.
    if (q > uint64_t(std::numeric_limits<int32_t>::max()))
        return -1;
    return negative ? -int32_t(q) : int32_t(q);
}

TPlacementRect PlacementFromQRect(const QRect& r)
{
    // QRect::right() is x + width - 1, so the exclusive edge is formed from the width.
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

QRect PlacementToQRect(const TPlacementRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

namespace {

// Corners scaled by mul/div, the size scaled apart so that a window keeps
// its size wherever it stands.
TPlacementRect ScaleRect(const TPlacementRect& r, int mul, int div)
{
    TPlacementRect s;
    s.Left = MulDiv(r.Left, mul, div);
    s.Top = MulDiv(r.Top, mul, div);
    // At 144 ppi (factor 4/3) a 1-pixel width gives 1 unit anywhere; scaling the edges instead
    // would give 1 unit for 0 to 1 but 2 units for 1 to 2.
    s.Right = s.Left + MulDiv(r.Right - r.Left, mul, div);
    s.Bottom = s.Top + MulDiv(r.Bottom - r.Top, mul, div);
    return s;
}

} // namespace

TPlacementRect PixelsToPlacementUnits(const TPlacementRect& p, int ppi)
{
    return ScaleRect(p, kPlacementUnitsPerInch, ppi);
}

TPlacementRect PlacementUnitsToPixels(const TPlacementRect& u, int ppi)
{
    return ScaleRect(u, ppi, kPlacementUnitsPerInch);
}

QByteArray EncodePlacement(const TPlacementRect& units)
{
    QByteArray bytes(kPlacementValueSize, '\0');
    const int32_t fields[4] = {units.Left, units.Top, units.Right, units.Bottom};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<int32_t>(fields[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<TPlacementRect> DecodePlacement(const QByteArray& bytes)
{
    if (bytes.size() != kPlacementValueSize)
        return std::nullopt;
    TPlacementRect r;
    r.Left = qFromLittleEndian<int32_t>(bytes.constData());
    r.Top = qFromLittleEndian<int32_t>(bytes.constData() + 4);
    r.Right = qFromLittleEndian<int32_t>(bytes.constData() + 8);
    r.Bottom = qFromLittleEndian<int32_t>(bytes.constData() + 12);
    // Widths are formed in 64 bits: a damaged value must not wrap into a
    // positive size.
    if (int64_t(r.Right) - r.Left <= 0 || int64_t(r.Bottom) - r.Top <= 0)
        return std::nullopt;
    return r;
}

QString PlacementValueName(const QString& name)
{
    return QStringLiteral("Pos ") + name;
}

QString PanelValueName(const QString& name, int index)
{
    if (index == 0)
        return QStringLiteral("PosP ") + name;
    return QStringLiteral("PosP") + QString::number(index) + u' ' + name;
}

std::shared_ptr<IPlacementStore> SetPlacementStore(std::shared_ptr<IPlacementStore> store)
{
    std::lock_guard lock(g_placementStoreLock);
    // The swap leaves the previous store in the parameter, so it is handed to the caller and not
    // destroyed while the lock is held.
    std::swap(store, g_placementStore);
    return store;
}

std::shared_ptr<IPlacementStore> PlacementStore()
{
    std::lock_guard lock(g_placementStoreLock);
    // The caller's own reference keeps the store alive even when another thread installs a new one
    // meanwhile.
    return g_placementStore;
}

void SavePlacement(IPlacementStore& store, const QString& name, const QRect& bounds, const QList<QRect>& panels,
                   int ppi)
{
    // An exception from Write passes to the caller, and the values after it are not written.
    store.Write(PlacementValueName(name), EncodePlacement(PixelsToPlacementUnits(PlacementFromQRect(bounds), ppi)));
    for (int i = 0; i < panels.size(); ++i)
        store.Write(PanelValueName(name, i),
                    EncodePlacement(PixelsToPlacementUnits(PlacementFromQRect(panels[i]), ppi)));
}

namespace {

std::optional<QRect> ReadOnePlacement(IPlacementStore& store, const QString& valueName, int ppi)
{
    try {
        const std::optional<QByteArray> bytes = store.Read(valueName);
        if (!bytes)
            return std::nullopt;
        const std::optional<TPlacementRect> units = DecodePlacement(*bytes);
        if (!units)
            return std::nullopt;
        const QRect pixels = PlacementToQRect(PlacementUnitsToPixels(*units, ppi));
        // A tiny size can round to nothing: 1 unit at 72 ppi is 0.375 pixel, which becomes 0.
        if (pixels.width() <= 0 || pixels.height() <= 0)
            return std::nullopt;
        return pixels;
    } catch (const std::exception&) {
        // An unreadable value counts as missing.
        return std::nullopt;
    }
}

} // namespace

TStoredPlacement ReadPlacement(IPlacementStore& store, const QString& name, int panelCount, int ppi)
{
    TStoredPlacement result;
    result.Bounds = ReadOnePlacement(store, PlacementValueName(name), ppi);
    if (!result.Bounds)
        return result;
    // One element per panel asked for, found or not, so Panels[i] belongs to panel i.
    for (int i = 0; i < panelCount; ++i)
        result.Panels.append(ReadOnePlacement(store, PanelValueName(name, i), ppi));
    return result;
}

int MonitorForRect(const QRect& rect, const QList<TMonitorArea>& monitors)
{
    int best = -1;
    int64_t bestArea = 0;
    for (int i = 0; i < monitors.size(); ++i) {
        const int64_t area = PlacementAreaOf(rect.intersected(monitors[i].Bounds));
        // Strictly greater, so an equal share keeps the lower index and a zero overlap does not
        // count.
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    if (best >= 0)
        return best;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < monitors.size(); ++i) {
        const int64_t d = PlacementDistance(rect, monitors[i].Bounds);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

QRect FitRectToMonitors(const QRect& rect, const QList<TMonitorArea>& monitors)
{
    const int i = MonitorForRect(rect, monitors);
    if (i < 0)
        return rect;
    return FitRectToWorkArea(rect, monitors[i].WorkArea);
}

} // namespace qlx
