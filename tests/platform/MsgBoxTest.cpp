/*
 * Checks how message boxes are answered in tests: replies queued in the shared responder come
 * first, and once they run out each box gets the default button that its flags name.
 */
#include "TestSupport.h"
#include "platform/MsgBox.h"

#include <gtest/gtest.h>

using namespace qlx;

TEST(MsgBox, ResponderAnswersInOrderThenDefaults)
{
    auto& boxes = test::MsgBoxes();
    boxes.Queue(IDNO);
    EXPECT_EQ(MsgBox("Delete?", "Borrar", MB_YESNO | MB_ICONQUESTION), IDNO);
    // The single queued answer is spent by now, so the third button, Cancel, is the default.
    EXPECT_EQ(MsgBox("Delete?", "Borrar", MB_YESNOCANCEL | MB_DEFBUTTON3), IDCANCEL);
    EXPECT_EQ(MsgBox("Done", "Info", MB_OK), IDOK);
    ASSERT_EQ(boxes.Asked().size(), 3u);
    EXPECT_EQ(boxes.Asked()[0].caption, "Borrar");
    EXPECT_EQ(boxes.Asked()[0].flags & MB_ICONMASK, MB_ICONQUESTION);
}

TEST(MsgBox, DefaultButtonTable)
{
    struct Case {
        uint32_t flags;
        int expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // out of range: first button
    };
    for (const auto& c : cases)
        EXPECT_EQ(MsgBoxDefaultButton(c.flags), c.expected) << c.flags;
}
