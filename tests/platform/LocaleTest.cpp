/*
 * Checks that the user language and the ANSI code page can be changed at run time, each test
 * putting back the process-wide value it found.
 */
#include "platform/Locale.h"

#include <gtest/gtest.h>

using namespace qlx;

TEST(Locale, LanguageFromConfigCode)
{
    const uint16_t saved = UserDefaultLangID();
    EXPECT_TRUE(SetUserLanguage(QStringLiteral("tr")));
    EXPECT_EQ(PrimaryLangID(UserDefaultLangID()), 0x1F);
    EXPECT_EQ(UserLocale().language(), QLocale::Turkish);
    EXPECT_TRUE(SetUserLanguage(QStringLiteral("es")));
    EXPECT_EQ(UserDefaultLangID(), 0x0C0A);
    // An unknown code is refused and leaves the Spanish setting from the step before in force.
    EXPECT_FALSE(SetUserLanguage(QStringLiteral("xx")));
    EXPECT_EQ(UserDefaultLangID(), 0x0C0A);
    SetUserDefaultLangID(saved);
}

TEST(Locale, AnsiCodePageIsASetting)
{
    const uint32_t saved = SystemAnsiCodePage();
    SetSystemAnsiCodePage(1251);
    EXPECT_EQ(SystemAnsiCodePage(), 1251u);
    SetSystemAnsiCodePage(saved);
}
