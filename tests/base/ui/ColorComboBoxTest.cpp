// The colour box: its entries, how a colour finds its entry, and the
// custom entry's colour dialog.

#include "base/ui/ColorComboBox.h"
#include "base/ui/ModalDialogs.h"

#include <QColorDialog>

#include <gtest/gtest.h>

using namespace qlx;

TEST(ColorComboBox, EntriesFollowTheDefaultAndNoneSwitches)
{
    TColorComboBox box;
    // Entries 0 to 16 are fixed colours and 17 is the custom one. The optional entries come after
    // these, so their indexes depend on the switches.
    EXPECT_EQ(box.count(), 18);
    EXPECT_EQ(box.itemText(0), "Negro");
    EXPECT_EQ(box.itemText(9), "Gris pálido");
    EXPECT_EQ(box.EntryColor(9), 0xE0E0E0u);
    EXPECT_EQ(box.itemText(16), "Blanco");
    EXPECT_EQ(box.itemText(17), "Personalizar");
    EXPECT_EQ(box.EntryColor(17), 0x808081u);

    box.SetHasNone(true);
    ASSERT_EQ(box.count(), 19);
    EXPECT_EQ(box.itemText(18), "Ninguno");
    EXPECT_EQ(box.EntryColor(18), clNone);
    // The default entry takes slot 18 and moves the none entry to 19, so code must not assume a
    // fixed index for none.
    box.SetHasDefault(true);
    box.SetHasNone(true);
    ASSERT_EQ(box.count(), 20);
    EXPECT_EQ(box.itemText(18), "Defecto");
    EXPECT_EQ(box.EntryColor(18), clDefault);
    EXPECT_EQ(box.itemText(19), "Ninguno");

    // One extra entry shows slot 18 without a default entry.
    TColorComboBox raised;
    raised.SetExtraEntries(1);
    EXPECT_EQ(raised.count(), 19);
}

TEST(ColorComboBox, SelectingAColourFindsItsEntry)
{
    struct Case {
        const char* what;
        bool hasDefault, hasNone;
        TColor defaultColor;
        TColor set;
        int index;
        TColor selected;
    };
    // A colour one step away from a listed one is not rounded to it: it lands on the custom entry
    // and is returned unchanged. Without its own entry clDefault resolves to the default colour,
    // here 0x00FF00 at 11, whereas clNone leaves nothing selected, index -1.
    const Case cases[] = {
        {"a named colour", false, false, clNone, 0x0000FF, 10, 0x0000FF},
        {"not in the table", false, false, clNone, 0x0000FE, 17, 0x0000FE},
        {"default entry", true, false, 0x00FF00, clDefault, 18, clDefault},
        {"default sentinel without the entry", false, false, 0x00FF00, clDefault, 11, 0x00FF00},
        {"no colour with its entry", false, true, clNone, clNone, 18, clNone},
        {"no colour without its entry", false, false, clNone, clNone, -1, clNone},
        {"the default's colour itself", true, false, 0x00FF00, 0x00FF00, 11, 0x00FF00},
    };
    for (const Case& c : cases) {
        TColorComboBox box;
        // The default colour and both switches are set before the selection, because the index
        // found depends on them.
        box.SetDefaultColor(c.defaultColor);
        box.SetHasDefault(c.hasDefault);
        box.SetHasNone(c.hasNone);
        box.SetSelectedColor(c.set);
        EXPECT_EQ(box.currentIndex(), c.index) << c.what;
        EXPECT_EQ(box.Selected(), c.selected) << c.what;
    }
    TColorComboBox box;
    box.SetSelectedColor(0x0000FE);
    EXPECT_EQ(box.CustomColor(), 0x0000FEu);
}

TEST(ColorComboBox, CustomEntryAsksForAColourAndCancelGoesBack)
{
    TColorComboBox box;
    box.SetSelectedColor(0xFF0000);
    ASSERT_EQ(box.currentIndex(), 13);
    TColor chosen = clNone;
    QObject::connect(&box, &TColorComboBox::colorChosen, [&chosen](TColor c) { chosen = c; });

    // The responder answers the modal dialog in place of a user.
    SetModalResponder([](QDialog&) { return int(QDialog::Rejected); });
    // In Qt, changing the index from code doesn't emit activated, so the test emits it to act as a
    // user's pick.
    box.setCurrentIndex(TColorComboBox::CustomIndex);
    emit box.activated(TColorComboBox::CustomIndex);
    EXPECT_EQ(box.currentIndex(), 13);
    EXPECT_EQ(box.SelectedColor(), 0xFF0000u);
    // A cancelled dialog must not announce a colour.
    EXPECT_EQ(chosen, clNone);

    SetModalResponder([](QDialog& d) {
        // The cast to a reference throws if another kind of dialog was opened.
        dynamic_cast<QColorDialog&>(d).setCurrentColor(QColor(0x12, 0x34, 0x56));
        return int(QDialog::Accepted);
    });
    box.setCurrentIndex(TColorComboBox::CustomIndex);
    emit box.activated(TColorComboBox::CustomIndex);
    EXPECT_EQ(box.currentIndex(), TColorComboBox::CustomIndex);
    // Red is the lowest byte of a TColor, so red 12, green 34 and blue 56 read as 563412.
    EXPECT_EQ(box.SelectedColor(), 0x563412u);
    EXPECT_EQ(box.CustomColor(), 0x563412u);
    EXPECT_EQ(chosen, 0x563412u);
    // The responder outlives this test unless it is removed.
    SetModalResponder(nullptr);
}
