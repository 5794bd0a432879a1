/*
 * Drives the auto-fill settings dialog without showing it on screen. The tests build it from a
 * settings record, act as the user by clicking list rows and option buttons, and press OK through
 * OKBtnClick. The outcome is then read from Settings, or from the message box recorded when the
 * dialog refuses to close. A record written by one dialog can seed the next, which is how stored
 * choices are checked for coming back.
 */
#include "TestSupport.h"
#include "UserClicks.h"

#include "fill/ProSettings.h"
#include "fill/ui/AutoFillDi.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

using namespace qlx;
using namespace qlx::test;

namespace {

const QStringList kLists = {QStringLiteral("Big"), QStringLiteral("Main"), QStringLiteral("Names")};
const QStringList kThemes = {QStringLiteral("Birds"), QStringLiteral("Rivers")};

// Main is row 1 of kLists. That gives ListIndex() its 1, and makes row 1 the theme choice that
// clashes with the base list.
TAutoFillRec Base()
{
    TAutoFillRec s;
    s.BaseList = QStringLiteral("Main");
    s.MinScore = 30;
    return s;
}

TEST(AutoFillDi, ThemeListAloneIsWrittenWithTheFileBit)
{
    MsgBoxes().Clear();
    TAutoFillDi d(nullptr, kLists, kThemes, Base(), false);
    ClickRow(d.ThemeListList, 1);
    emit d.ThemeListList->itemClicked(d.ThemeListList->item(1));
    EXPECT_EQ(d.Opt->checkedId(), int(OpTheme));
    d.ThemeLevel->setCurrentIndex(2);
    d.OKBtnClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.Settings.OptType, OpTheme);
    EXPECT_EQ(d.Settings.ThemeList, QStringLiteral("Rivers"));
    // ThemeList holds just a name, so this bit tells a theme list from an ordinary word list.
    EXPECT_EQ(d.Settings.FillOpt, TAutoFillRec::FillOptThemeListFile);
    EXPECT_EQ(d.Settings.ThemeFillLevel, 2);
    EXPECT_EQ(d.ThemeListIndex(), 1);
    EXPECT_EQ(d.ThemeIndex(), -1);
    EXPECT_EQ(d.ListIndex(), 1);
}

TEST(AutoFillDi, ThemeWordListIsWrittenWithoutTheFileBitAndPreselected)
{
    TAutoFillDi d(nullptr, kLists, kThemes, Base(), false);
    ClickRow(d.ThemeList, 2);
    emit d.ThemeList->itemClicked(d.ThemeList->item(2));
    d.OKBtnClick();
    EXPECT_EQ(d.Settings.ThemeList, QStringLiteral("Names"));
    EXPECT_EQ(d.Settings.FillOpt, 0);

    // With FillOpt 0 the stored name is looked up among the word lists, where Names is row 2.
    TAutoFillDi again(nullptr, kLists, kThemes, d.Settings, false);
    EXPECT_EQ(again.Opt->checkedId(), int(OpTheme));
    EXPECT_EQ(again.ThemeIndex(), 2);
    EXPECT_TRUE(again.ThemeLevel->isEnabled());
}

TEST(AutoFillDi, ThemeChoicesThatCannotWorkKeepTheDialogOpen)
{
    const struct {
        int themeWordList; // -1: none chosen
        const char* message;
    } cases[] = {
        {-1, "Debe selec. una lista de palabras temáticas para optimizar las palabras temáticas."},
        {1, "No puede usar lista tanto para la lista de palabras base como la temática"},
    };
    for (const auto& c : cases) {
        // Recorded boxes outlive a dialog, so without clearing them the second case would count
        // two.
        MsgBoxes().Clear();
        TAutoFillDi d(nullptr, kLists, kThemes, Base(), false);
        d.Opt->button(OpTheme)->click();
        if (c.themeWordList >= 0) {
            ClickRow(d.ThemeList, c.themeWordList);
            emit d.ThemeList->itemClicked(d.ThemeList->item(c.themeWordList));
        }
        d.OKBtnClick();
        EXPECT_NE(d.result(), QDialog::Accepted);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, QString::fromUtf8(c.message));
    }
}

TEST(AutoFillDi, WeakUnticksThePangramAndThePangramLeavesWeak)
{
    TAutoFillDi d(nullptr, kLists, kThemes, Base(), false);
    // Base() sets no option type, so weak is what the dialog opens with.
    ASSERT_EQ(d.Opt->checkedId(), int(OpWeak));
    d.PanAlph->click();
    EXPECT_EQ(d.Opt->checkedId(), int(OpStrong));
    d.Opt->button(OpWeak)->click();
    EXPECT_FALSE(d.PanAlph->isChecked());
    // Leaving theme words clears both theme boxes.
    ClickRow(d.ThemeList, 0);
    emit d.ThemeList->itemClicked(d.ThemeList->item(0));
    d.Opt->button(OpNone)->click();
    EXPECT_EQ(d.ThemeIndex(), -1);
    EXPECT_FALSE(d.ThemeLevel->isEnabled());
    d.OKBtnClick();
    EXPECT_EQ(d.Settings.OptType, OpNone);
    EXPECT_TRUE(d.Settings.ThemeList.isEmpty());
}

} // namespace
