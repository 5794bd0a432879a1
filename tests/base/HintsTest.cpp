/*
 * Exercises the optional hints, which a user can switch off, and the nested wait cursor.
 * ShowHintDlg looks at the stored off-mask and off-names first, then passes the request to a
 * presenter, which by default asks through the message box. The test message box records what it
 * was asked and answers from a queue or a callback, so the tests can check both the returned
 * button and whether a window appeared at all. Mask and names are shared by the whole process,
 * hence the fixture that clears them around each hint test.
 */
#include "base/Hints.h"
#include "base/Hourglass.h"

#include "TestSupport.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

class Hints : public ::testing::Test {
protected:
    // Clears the choices here as well as afterwards, so a test starts with all hints switched on
    // even if something before it left some off.
    void SetUp() override
    {
        SetHintsOffMask(0);
        SetHintsOffNames({});
    }
    void TearDown() override
    {
        SetHintsOffMask(0);
        SetHintsOffNames({});
    }
};

} // namespace

TEST_F(Hints, ShownThroughTheMessageBoxWithItsButtons)
{
    test::MsgBoxes().Queue(IDCANCEL);
    // The queued Cancel answers this first box only. The next call finds nothing queued and gets
    // OK.
    EXPECT_EQ(ShowHintDlg("Caption", "Text", 0x4, "", HINT_CANCEL), IDCANCEL);
    EXPECT_EQ(ShowHintDlg("Info", "More", 0x4, ""), IDOK);
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 2u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].caption, "Caption");
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text, "Text");
    // The flags carry more than the choice of buttons, so the mask cuts out that part before
    // comparing. HINT_CANCEL is what adds the Cancel button.
    EXPECT_EQ(test::MsgBoxes().Asked()[0].flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(test::MsgBoxes().Asked()[1].flags & MB_TYPEMASK, MB_OK);
}

TEST_F(Hints, SwitchedOffByBitOrByName)
{
    SetHintsOffMask(0x10);
    // A hint that is switched off counts as accepted: it returns IDOK even where Cancel was on
    // offer, so the caller goes ahead.
    EXPECT_EQ(ShowHintDlg("c", "t", 0x10, "", HINT_CANCEL), IDOK);
    SetHintsOffNames({"FillTip"});
    // With -1 for the mask bits, the name decides.
    EXPECT_EQ(ShowHintDlg("c", "t", -1, "FillTip", HINT_CANCEL), IDOK);
    EXPECT_TRUE(test::MsgBoxes().Asked().empty()); // no window at all
}

TEST_F(Hints, DontShowAgainStoresTheChoice)
{
    test::MsgBoxes().Queue(IDHINTOFF);
    // The caller never sees IDHINTOFF: the choice is stored and the call returns IDOK.
    EXPECT_EQ(ShowHintDlg("c", "t", 0x300, ""), IDOK);
    EXPECT_EQ(HintsOffMask(), 0x300u);
    test::MsgBoxes().Queue(IDHINTOFF);
    EXPECT_EQ(ShowHintDlg("c", "t", -1, "Named"), IDOK);
    EXPECT_EQ(HintsOffNames(), QStringList({"Named"}));
    EXPECT_EQ(test::MsgBoxes().Asked().size(), 2u);
    // One shared bit is enough to suppress a hint: 0x300 was stored, and 0x100 is part of it. The
    // count of boxes must therefore stay at two.
    EXPECT_EQ(ShowHintDlg("c", "t", 0x100, ""), IDOK);
    EXPECT_EQ(ShowHintDlg("c", "t", -1, "Named"), IDOK);
    EXPECT_EQ(test::MsgBoxes().Asked().size(), 2u);
}

TEST_F(Hints, AHintWhileAnotherShowsNeverDecidesForTheUser)
{
    int nestedDecision = 0, nestedInfo = 0;
    // The callback runs while the outer box is still open, so the hints it asks for are nested
    // ones.
    test::MsgBoxes().decide = [&](const MsgBoxRequest& r) {
        if (r.caption == "outer") {
            nestedDecision = ShowHintDlg("inner", "Delete?", 0x1, "", HINT_CANCEL);
            nestedInfo = ShowHintDlg("inner", "Note", 0x2, "");
        }
        return IDOK;
    };
    EXPECT_EQ(ShowHintDlg("outer", "t", 0x8, ""), IDOK);
    // A nested hint can't be shown, so its result is the cautious one: Cancel where the user had a
    // choice, OK where the hint only informs. Just the outer box was recorded.
    EXPECT_EQ(nestedDecision, IDCANCEL);
    EXPECT_EQ(nestedInfo, IDOK);
    EXPECT_EQ(test::MsgBoxes().Asked().size(), 1u);
    // Once the first is closed, hints show again.
    test::MsgBoxes().decide = nullptr;
    test::MsgBoxes().Queue(IDOK);
    EXPECT_EQ(ShowHintDlg("again", "Delete?", 0x1, "", HINT_CANCEL), IDOK);
    EXPECT_EQ(test::MsgBoxes().Asked().size(), 2u);
}

TEST_F(Hints, InstalledPresenterIsUsed)
{
    HintRequest seen;
    // Installing a presenter returns the one before it, which has to go back in afterwards because
    // this one refers to a local variable.
    auto old = SetHintPresenter([&](const HintRequest& r) {
        seen = r;
        return IDCANCEL;
    });
    EXPECT_EQ(ShowHintDlg("c", "t", -1, "k", HINT_CANCEL, 77), IDCANCEL);
    SetHintPresenter(old);
    EXPECT_EQ(seen.caption, "c");
    EXPECT_EQ(seen.msgKey, "k");
    EXPECT_EQ(seen.helpContext, 77);
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
}

TEST(Hourglass, ShowsAndRestoresTheCursor)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Each begin needs its own record, and the same record must be passed to the matching end.
    // That is how ending the inner wait leaves the outer one running, and how a repeated end is
    // recognised.
    TSavedCursor outer, inner;
    BeginHourglass(outer);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    BeginHourglass(inner);
    KeepHourglass(inner);
    EndHourglass(inner);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr); // the outer wait goes on
    EndHourglass(outer);
    EndHourglass(outer); // a second end changes nothing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
