// The review window follows the edits made at the grid of its puzzle: each
// asks it for one rebuild after its short wait.

#include "tests/shell/PuzzleWindowFixture.h"

#include "ModalAnswers.h"
#include "TestSupport.h"
#include "clues/ui/ReviewDi.h"
#include "grid/ui/GridEditDialogs.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Members are destroyed only after TearDown has run, so main still exists while the review window
// closes and the remaining events are handled.
class ReviewFollowsGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.S.SettingFile = TempDir() + QStringLiteral("/settings.bin");
        // The grid asks only while its window is on screen.
        main.show();
    }
    void TearDown() override
    {
        if (TReviewDi* review = ReviewWindow())
            review->close();
        QApplication::processEvents();
        MsgBoxes().Clear();
    }
    TMain main;
};

TEST_F(ReviewFollowsGridTest, EditsAtTheGridAskTheOpenReviewWindowToRebuild)
{
    // Each row pairs a trace name with one edit; the loop gives every edit its own freshly painted
    // puzzle, so no edit builds on an earlier one.
    const struct {
        const char* name;
        std::function<void(TCWWin&)> edit;
    } cases[] = {
        {"a typed letter",
         [](TCWWin& w) {
             QChar k(u'x');
             w.TheGrid->GridKeyPress(k);
         }},
        {"alternate blocks",
         [](TCWWin& w) {
             // The answer has to be in place before the menu handler runs, since the handler
             // brings up the dialog it replies to.
             ModalAnswers answer([](QDialog& dlg) {
                 auto* d = qobject_cast<TFillBlockDi*>(&dlg);
                 // A dialog of another type is rejected, so the edit is not made through it.
                 if (!d)
                     return int(QDialog::Rejected);
                 d->FillButtons[3]->click();
                 return d->result();
             });
             w.FillBlocksMenClick(nullptr);
         }},
        {"replaced letters",
         [](TCWWin& w) {
             ModalAnswers answer([](QDialog& dlg) {
                 auto* d = qobject_cast<TReplaceLetDi*>(&dlg);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->OldLet->setText(QStringLiteral("C"));
                 d->NewLet->setText(QStringLiteral("K"));
                 return int(QDialog::Accepted);
             });
             w.RepLetmenClick(nullptr);
             // Row 1 starts as CAT.. and C becomes K, which proves the replacement took place and
             // the timer was not started by something else.
             EXPECT_EQ(RowText(*w.TheGrid, 1), QStringLiteral("KAT.."));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TCWWin* w = OpenPaintedWindow(main, {"CAT..", ".....", ".....", ".....", "....."});
        w->ReviewCluesMenuClick();
        QPointer<TReviewDi> review = ReviewWindow();
        // A failure here leaves the whole test at once, skipping the remaining cases.
        ASSERT_TRUE(review);
        QApplication::processEvents();
        // Opening the window may itself have a rebuild waiting. Stopping the timer after those
        // events have run means that an active timer below can only come from the edit.
        review->UpdateTimer()->stop();
        c.edit(*w);
        // Checked without running events first, so the timer cannot have fired yet.
        EXPECT_TRUE(review->UpdateTimer()->isActive()) << "a rebuild is due";
        EXPECT_EQ(review->Grid(), w->TheGrid);
        w->TheGrid->SetHasChanged(false);
        delete w;
        QApplication::processEvents();
    }
}

} // namespace
