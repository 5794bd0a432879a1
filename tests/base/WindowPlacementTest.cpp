/*
 * Checks how window rectangles are converted to resolution-independent units, encoded as bytes,
 * kept under named values and fitted back onto monitors. The arithmetic and encoding cases call
 * the conversion functions directly. The store cases run SavePlacement and ReadPlacement against a
 * map in memory, so a value can be removed, damaged or made to raise between the two calls. Pixels
 * become units by a factor of 192 over the screen's resolution, and come back by the inverse. The
 * window's own value decides whether anything is restored, while a panel's value affects that
 * panel alone.
 */
#include "base/WindowPlacement.h"

#include <QMap>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qlx;

namespace {

// Placement values in memory; a name in Broken raises when read.
class TMemoryPlacementStore : public IPlacementStore {
public:
    // Broken is checked first, so a listed name raises even when Values holds bytes for it. A name
    // in neither gives nullopt, which is distinct from a present but empty value.
    std::optional<QByteArray> Read(const QString& valueName) override
    {
        if (Broken.contains(valueName))
            throw std::runtime_error("unreadable");
        if (!Values.contains(valueName))
            return std::nullopt;
        return Values.value(valueName);
    }
    void Write(const QString& valueName, const QByteArray& bytes) override { Values[valueName] = bytes; }

    QMap<QString, QByteArray> Values;
    QStringList Broken;
};

} // namespace

TEST(WindowPlacementMath, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int32_t a, b, c, expected;
    };
    // 7 * 192 / 120 is 11.2 and gives 11; 11 * 120 / 192 is 6.875 and gives 7, so this pair
    // survives a round trip. A zero divisor gives the same -1 as an overflow, and so does the true
    // result of {-1, 1, 2}: callers can't tell failure from the value alone.
    const Case cases[] = {
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {3, 1, 2, 2},
        {-3, 1, 2, -2},
        {1, 1, 3, 0},
        {7, 192, 120, 11},
        {11, 120, 192, 7},
        {-8, 192, 96, -16},
        {5, -1, 2, -3},
        {5, 1, -2, -3},
        {1 << 30, 4, 2, -1}, // beyond 32 bits: the failure value
        {100000, 100000, 100000, 100000}, // 64-bit intermediate
        {5, 7, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(WindowPlacementMath, PixelsAndUnitsConvertAtTheScreensResolution)
{
    // The units stand between two resolutions, so a row can save on one screen and restore on
    // another.
    struct Case {
        const char* what;
        TPlacementRect pixels;
        int savedAt;
        TPlacementRect units;
        int restoredAt;
        TPlacementRect restored;
    };
    // In the second row the left edge is 7 * 192 / 120 = 11.2, so 11, and the width of 100 becomes
    // 160, which puts the right edge at 11 + 160 = 171. The right edge follows from the converted
    // corner and size, which keeps a window's width stable wherever it stands.
    const Case cases[] = {
        {"800 wide at 96 is 1600 units, 1200 pixels at 144",
         {0, 0, 800, 600},
         96,
         {0, 0, 1600, 1200},
         144,
         {0, 0, 1200, 900}},
        {"a left edge at 7 of 120 is 11 and comes back as 7",
         {7, 7, 107, 57},
         120,
         {11, 11, 171, 91},
         120,
         {7, 7, 107, 57}},
        {"a monitor left of the primary one", {-8, -8, 792, 592}, 96, {-16, -16, 1584, 1184}, 96, {-8, -8, 792, 592}},
        // The size is converted on its own: 5 wide at 120 is 8 units whatever
        // the rounding of the left edge (3 → 4.8 → 5).
        {"size apart from the corner", {3, 0, 8, 5}, 120, {5, 0, 13, 8}, 120, {3, 0, 8, 5}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelsToPlacementUnits(c.pixels, c.savedAt), c.units) << c.what;
        EXPECT_EQ(PlacementUnitsToPixels(c.units, c.restoredAt), c.restored) << c.what;
    }
}

TEST(WindowPlacementMath, ValuesAreSixteenLittleEndianBytes)
{
    // The fields are left, top, right and bottom. -16 is stored in two's complement as f0ffffff,
    // and 1584 is 0x0630, hence 30060000.
    const QByteArray bytes = EncodePlacement({-16, 20, 1584, 1220});
    EXPECT_EQ(bytes,
              QByteArray::fromHex("f0ffffff"
                                  "14000000"
                                  "30060000"
                                  "c4040000"));
    const std::optional<TPlacementRect> back = DecodePlacement(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, (TPlacementRect{-16, 20, 1584, 1220}));
}

TEST(WindowPlacementMath, DamagedValuesCountAsMissing)
{
    const QByteArray good = EncodePlacement({0, 0, 100, 100});
    // The length must be exactly 16, and right and bottom must lie strictly beyond left and top.
    // In the last row a 32-bit right − left would wrap to 21 and pass as a width, so the edges
    // have to be compared directly or subtracted in a wider type.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"15 bytes", good.left(15)},
        {"17 bytes", good + '\0'},
        {"no width", EncodePlacement({50, 0, 50, 100})},
        {"negative height", EncodePlacement({0, 100, 100, 0})},
        // Right below left, though right − left wraps to a positive 32-bit
        // number.
        {"width that wraps", EncodePlacement({INT32_MAX - 10, 0, INT32_MIN + 10, 10})},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DecodePlacement(c.bytes).has_value()) << c.what;
    // The undamaged value must decode, or the refusals above would prove nothing.
    EXPECT_TRUE(DecodePlacement(good).has_value());
}

TEST(WindowPlacementMath, ValueNames)
{
    EXPECT_EQ(PlacementValueName("ClueEditor"), "Pos ClueEditor");
    // Panel 0 carries no number in its name; later panels put their index straight after PosP.
    EXPECT_EQ(PanelValueName("ListMan", 0), "PosP ListMan");
    EXPECT_EQ(PanelValueName("ListMan", 1), "PosP1 ListMan");
    EXPECT_EQ(PanelValueName("ListMan", 12), "PosP12 ListMan");
}

TEST(WindowPlacementStore, SavesAndReadsTheWindowAndItsPanels)
{
    TMemoryPlacementStore store;
    SavePlacement(store, "ListMan", QRect(10, 20, 400, 300), {QRect(0, 0, 120, 280), QRect(130, 0, 260, 280)}, 96);
    // QMap returns its keys sorted, so this doesn't depend on the order in which the values were
    // written.
    EXPECT_EQ(store.Values.keys(), QStringList({"Pos ListMan", "PosP ListMan", "PosP1 ListMan"}));
    // At 96 every number doubles. The right edge is (10 + 400) * 2 = 820, taken from x plus width;
    // QRect::right() would be one less.
    EXPECT_EQ(store.Values.value("Pos ListMan"), EncodePlacement({20, 40, 820, 640}));

    const TStoredPlacement back = ReadPlacement(store, "ListMan", 2, 96);
    ASSERT_TRUE(back.Bounds.has_value());
    EXPECT_EQ(*back.Bounds, QRect(10, 20, 400, 300));
    ASSERT_EQ(back.Panels.size(), 2);
    EXPECT_EQ(back.Panels[0], QRect(0, 0, 120, 280));
    EXPECT_EQ(back.Panels[1], QRect(130, 0, 260, 280));
}

TEST(WindowPlacementStore, AMissingOrBrokenPanelLeavesTheOthers)
{
    TMemoryPlacementStore store;
    SavePlacement(store, "ListMan", QRect(10, 20, 400, 300), {QRect(0, 0, 120, 280), QRect(130, 0, 260, 280)}, 96);
    store.Values.remove("PosP ListMan");
    TStoredPlacement back = ReadPlacement(store, "ListMan", 2, 96);
    ASSERT_TRUE(back.Bounds.has_value());
    // The list keeps a slot for each requested panel, so a missing one is an empty optional at its
    // own index and the others don't shift.
    ASSERT_EQ(back.Panels.size(), 2);
    EXPECT_FALSE(back.Panels[0].has_value());
    EXPECT_EQ(back.Panels[1], QRect(130, 0, 260, 280));

    // The bytes are still in the map, so the empty slot comes from the exception, which must not
    // escape ReadPlacement.
    store.Broken << "PosP1 ListMan";
    back = ReadPlacement(store, "ListMan", 2, 96);
    ASSERT_TRUE(back.Bounds.has_value());
    EXPECT_FALSE(back.Panels[1].has_value());
}

TEST(WindowPlacementStore, AMissingDamagedOrUnreadableWindowValueRestoresNothing)
{
    TMemoryPlacementStore store;
    // A good panel value without the window's value is not used: Panels comes back with no slots
    // at all, rather than with empty ones.
    store.Values["PosP Stats"] = EncodePlacement({0, 0, 100, 100});
    EXPECT_FALSE(ReadPlacement(store, "Stats", 1, 96).Bounds.has_value());
    EXPECT_TRUE(ReadPlacement(store, "Stats", 1, 96).Panels.isEmpty());

    store.Values["Pos Stats"] = QByteArray(8, '\1');
    EXPECT_FALSE(ReadPlacement(store, "Stats", 0, 96).Bounds.has_value());

    // The bytes are valid this time, so only the raising read can leave Bounds empty.
    store.Values["Pos Stats"] = EncodePlacement({0, 0, 100, 100});
    store.Broken << "Pos Stats";
    EXPECT_FALSE(ReadPlacement(store, "Stats", 0, 96).Bounds.has_value());
}

TEST(WindowPlacementStore, TheProgramsStoreIsReplaceable)
{
    auto store = std::make_shared<TMemoryPlacementStore>();
    // The call hands back the store it replaces. It is put back below because the setting is
    // shared by the whole program and would otherwise reach later tests.
    const std::shared_ptr<IPlacementStore> before = SetPlacementStore(store);
    EXPECT_EQ(PlacementStore(), store);
    EXPECT_EQ(SetPlacementStore(before), store);
    EXPECT_EQ(PlacementStore(), before);
}

TEST(WindowPlacementMonitors, TheMonitorHoldingTheLargestPartElseTheNearest)
{
    // A primary monitor and one to its left, with a task bar at the bottom
    // of the primary one.
    const QList<TMonitorArea> monitors = {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                          {QRect(-1280, 0, 1280, 1024), QRect(-1280, 0, 1280, 1024)}};
    struct Case {
        const char* what;
        QRect rect;
        int monitor;
        QRect fitted;
    };
    // The monitor is chosen by the largest overlap: 600 wide from -500 has 500 pixels on the left
    // monitor and 100 on the primary one. The rectangle is then moved inside that monitor's work
    // area, here to 0 - 600 = -600, and shrunk only if it is larger. Over the task bar the limit
    // is 1040, not 1080, so the top becomes 1040 - 300 = 740.
    const Case cases[] = {
        {"inside the primary one stays", QRect(100, 100, 400, 300), 0, QRect(100, 100, 400, 300)},
        {"mostly on the left one", QRect(-500, 100, 600, 300), 1, QRect(-600, 100, 600, 300)},
        {"mostly on the primary one", QRect(-100, 100, 600, 300), 0, QRect(0, 100, 600, 300)},
        {"on a monitor no longer attached, right of both", QRect(2500, 200, 400, 300), 0, QRect(1520, 200, 400, 300)},
        {"below both, nearest the left one", QRect(-900, 1500, 300, 200), 1, QRect(-900, 824, 300, 200)},
        {"larger than the work area", QRect(50, 50, 2500, 1500), 0, QRect(0, 0, 1920, 1040)},
        {"over the task bar", QRect(100, 900, 400, 300), 0, QRect(100, 740, 400, 300)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MonitorForRect(c.rect, monitors), c.monitor) << c.what;
        EXPECT_EQ(FitRectToMonitors(c.rect, monitors), c.fitted) << c.what;
    }
    // With no monitors there is no index to give, and the rectangle stays as it was.
    EXPECT_EQ(MonitorForRect(QRect(0, 0, 10, 10), {}), -1);
    EXPECT_EQ(FitRectToMonitors(QRect(5, 5, 10, 10), {}), QRect(5, 5, 10, 10));
}
