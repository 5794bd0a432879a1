/*
 * Checks saving and restoring window bounds through the placement store, using real widgets on the
 * primary screen. The fixture puts an in-memory store in place of the process-wide one, so a test
 * can plant a stored value, restore a window from it, or read what a save wrote. Positions are
 * built from the screen's work area, because a restore fits windows into it and fixed numbers
 * would depend on the machine.
 */
#include "base/OSProcs.h"
#include "base/WindowPlacement.h"
#include "base/ui/WindowProcs.h"

#include <QGuiApplication>
#include <QMap>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Read answers an absent name with an empty optional, which is how a window never saved is told
// from one with stored bytes. Values is public so that tests can plant, remove and list entries
// directly.
class TWidgetPlacementStore : public IPlacementStore {
public:
    std::optional<QByteArray> Read(const QString& valueName) override
    {
        if (!Values.contains(valueName))
            return std::nullopt;
        return Values.value(valueName);
    }
    void Write(const QString& valueName, const QByteArray& bytes) override { Values[valueName] = bytes; }
    QMap<QString, QByteArray> Values;
};

// Installs a store of its own for one test and puts the previous one back.
class WindowProcsPlacement : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_shared<TWidgetPlacementStore>();
        previous = SetPlacementStore(store);
        // Stored must convert with the same resolution as the code under test, or the byte
        // comparisons would fail on screens other than 96 dpi.
        ppi = ScreenPixelsPerInch();
        QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        work = screen->availableGeometry();
    }
    void TearDown() override { SetPlacementStore(previous); }

    // A rectangle in pixels as the store holds it.
    QByteArray Stored(const QRect& r) const
    {
        return EncodePlacement(PixelsToPlacementUnits(PlacementFromQRect(r), ppi));
    }

    std::shared_ptr<TWidgetPlacementStore> store;
    std::shared_ptr<IPlacementStore> previous;
    int ppi = 96;
    QRect work;
};

} // namespace

TEST_F(WindowProcsPlacement, AWindowNeverSavedKeepsItsDesign)
{
    QWidget form;
    form.setGeometry(work.x() + 5, work.y() + 5, 100, 80);
    // False tells the caller that nothing was stored; the geometry set before the call must
    // survive untouched.
    EXPECT_FALSE(GetSize(&form, "Stats"));
    EXPECT_EQ(form.geometry(), QRect(work.x() + 5, work.y() + 5, 100, 80));
    EXPECT_FALSE(GetSizeOnly(&form, "Info"));
    EXPECT_EQ(form.geometry(), QRect(work.x() + 5, work.y() + 5, 100, 80));
}

TEST_F(WindowProcsPlacement, SavedBoundsComeBack)
{
    const QRect where(work.x() + 30, work.y() + 40, 300, 200);
    {
        QWidget form;
        form.setGeometry(where);
        SaveSize(&form, "ClueEditor");
    }
    // The value's name is the window's name after "Pos ", and a save without panels writes nothing
    // else.
    EXPECT_EQ(store->Values.keys(), QStringList({"Pos ClueEditor"}));
    EXPECT_EQ(store->Values.value("Pos ClueEditor"), Stored(where));

    QWidget again;
    again.setGeometry(work.x(), work.y(), 50, 50);
    EXPECT_TRUE(GetSize(&again, "ClueEditor"));
    EXPECT_EQ(again.geometry(), where);
    // Placed by the restore: not centred again when shown.
    EXPECT_TRUE(again.testAttribute(Qt::WA_Moved));
}

TEST_F(WindowProcsPlacement, SizeOnlyKeepsThePosition)
{
    store->Values["Pos Info"] = Stored(QRect(work.x() + 200, work.y() + 100, 260, 180));
    QWidget form;
    form.move(work.x() + 10, work.y() + 20);
    // The current size differs from the stored one and so does the position, so the checks show
    // which of the two was taken.
    form.resize(100, 100);
    EXPECT_TRUE(GetSizeOnly(&form, "Info"));
    EXPECT_EQ(form.size(), QSize(260, 180));
    EXPECT_EQ(form.pos(), QPoint(work.x() + 10, work.y() + 20));
}

TEST_F(WindowProcsPlacement, TheRestoreFitsTheWindowIntoItsMonitor)
{
    // Stored on a monitor that is gone, and larger than this one.
    store->Values["Pos Review"] = Stored(QRect(work.right() + 2000, work.y() + 10, 200, 100));
    store->Values["Pos Stats"] = Stored(QRect(work.x() + 10, work.y() + 10, work.width() + 500, work.height() + 50));
    QWidget moved, shrunk;
    ASSERT_TRUE(GetSize(&moved, "Review"));
    // The window moves left just far enough and keeps its size. With a work area from 0 to 1919
    // the stored left edge is 1919 + 2000 = 3919, and the window comes back at 1920 - 200 = 1720.
    EXPECT_EQ(moved.geometry(), QRect(work.x() + work.width() - 200, work.y() + 10, 200, 100));
    ASSERT_TRUE(GetSize(&shrunk, "Stats"));
    // Too large in both directions, the window is cut to the work area and moved to its corner.
    EXPECT_EQ(shrunk.geometry(), work);

    // A size-only restore still fits the size into the work area.
    store->Values["Pos AddWords"] = Stored(QRect(0, 0, work.width() + 100, 50));
    QWidget sized;
    ASSERT_TRUE(GetSizeOnly(&sized, "AddWords"));
    EXPECT_EQ(sized.size(), QSize(work.width(), 50));
}

TEST_F(WindowProcsPlacement, WidHiKeepsTheCurrentHeightOrWidth)
{
    store->Values["Pos Main"] = Stored(QRect(work.x() + 10, work.y() + 10, 300, 200));
    QWidget keepH, keepW;
    // Both widgets start at 120 by 90, so a 90 or a 120 in the results can only be the kept side,
    // and 300 or 200 the stored one.
    keepH.resize(120, 90);
    keepW.resize(120, 90);
    ASSERT_TRUE(GetSize(&keepH, "Main", "H"));
    EXPECT_EQ(keepH.geometry(), QRect(work.x() + 10, work.y() + 10, 300, 90));
    ASSERT_TRUE(GetSize(&keepW, "Main", "W"));
    EXPECT_EQ(keepW.geometry(), QRect(work.x() + 10, work.y() + 10, 120, 200));
}

TEST_F(WindowProcsPlacement, PanelsAreSavedAndAMissingOneKeepsItsDesign)
{
    QWidget form;
    form.setGeometry(work.x() + 10, work.y() + 10, 400, 300);
    auto* left = new QWidget(&form);
    auto* right = new QWidget(&form);
    left->setGeometry(0, 0, 150, 300);
    right->setGeometry(160, 0, 240, 300);
    SaveSize(&form, "ListMan", left, right);
    EXPECT_EQ(store->Values.keys(), QStringList({"Pos ListMan", "PosP ListMan", "PosP1 ListMan"}));
    // A second panel without the first is not a panel list.
    SaveSize(&form, "Solo", nullptr, right);
    EXPECT_FALSE(store->Values.contains("PosP Solo"));
    EXPECT_FALSE(store->Values.contains("PosP1 Solo"));

    // Only the first panel's value is gone. Panels are looked up one by one: the left one keeps
    // its design and the right one is still restored.
    store->Values.remove("PosP ListMan");
    QWidget again;
    auto* left2 = new QWidget(&again);
    auto* right2 = new QWidget(&again);
    left2->setGeometry(1, 2, 30, 40);
    ASSERT_TRUE(GetSize(&again, "ListMan", QString(), left2, right2));
    EXPECT_EQ(again.geometry(), QRect(work.x() + 10, work.y() + 10, 400, 300));
    EXPECT_EQ(left2->geometry(), QRect(1, 2, 30, 40));
    EXPECT_EQ(right2->geometry(), QRect(160, 0, 240, 300));
}

TEST_F(WindowProcsPlacement, WithoutAStoreNothingHappens)
{
    // The fixture keeps its own pointer to the store, so its contents can still be checked after
    // it was taken out of use. TearDown then puts the previous store back.
    SetPlacementStore(nullptr);
    QWidget form;
    form.setGeometry(work.x() + 5, work.y() + 5, 100, 80);
    SaveSize(&form, "Stats");
    EXPECT_FALSE(GetSize(&form, "Stats"));
    EXPECT_TRUE(store->Values.isEmpty());
}
