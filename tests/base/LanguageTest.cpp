/*
 * Checks how the program's language settings are built from a config.ini and how the default word
 * list follows from them. InitLanguageSettings takes a folder, reads its config.ini if there is
 * one, and fills a shared object that LanguageSettings returns; the tests differ mainly in the
 * file they put into that folder. Since these settings and the user language outlive a test, the
 * fixture resets both afterwards. The word list choice at the end is a plain function of its
 * arguments and needs no fixture.
 */
#include "base/Language.h"
#include "platform/Locale.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <vector>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// A program folder holding the fixture as its config.ini.
QString FolderWith(const char* fixture)
{
    // The fixture is copied under the fixed name the reader looks for. A failed copy is reported
    // but doesn't stop the test, which would then see the default values.
    const QString dir = test::TempDir();
    EXPECT_TRUE(QFile::copy(test::DataFile(QStringLiteral("base/") + fixture), dir + "/config.ini"));
    return dir;
}

class Language : public ::testing::Test {
protected:
    // Loading from a folder without a config.ini brings the defaults back, since a fresh load
    // doesn't keep earlier values. The user language is a separate setting and is put back to
    // Spanish.
    void TearDown() override
    {
        InitLanguageSettings(test::TempDir());
        SetUserLanguage("es");
    }
};

} // namespace

TEST_F(Language, TheShippedConfigNamesTheLanguageInItsOwnLetters)
{
    // Without a byte-order mark the file would be read in the ANSI code
    // page, and a name such as "Español" would come out garbled.
    const QString dir = test::TempDir();
    // Reaches from the test data up to the configuration that ships with the program, so this test
    // fails if that real file is saved in the wrong encoding.
    const QString shipped
        = QDir(test::TestPath(QStringLiteral("data"))).filePath(QStringLiteral("../../data/config.ini"));
    ASSERT_TRUE(QFile::copy(shipped, dir + "/config.ini"));
    InitLanguageSettings(dir);
    EXPECT_EQ(LanguageSettings().LanguageCode, QStringLiteral("ES"));
    EXPECT_EQ(LanguageSettings().LanguageName, QStringLiteral("Español"));
}

TEST_F(Language, WithoutConfigEverySettingKeepsItsDefault)
{
    InitLanguageSettings(test::TempDir());
    const TLanguageSettings& s = LanguageSettings();
    EXPECT_EQ(s.ProgNameRoot, "Quorlex");
    EXPECT_EQ(s.BaseRegKey, "\\Software\\Quorlex");
    // The registry keys and the title aren't read on their own; they are built from ProgNameRoot
    // and the version number. A different root changes all three, as the test with the full file
    // shows.
    EXPECT_EQ(s.ProductRegKey, "\\Software\\Quorlex\\11");
    EXPECT_EQ(s.VersionedTitle, "Quorlex 11");
    EXPECT_EQ(s.SmallestWindowWidth, 608);
    EXPECT_EQ(s.LanguageCode, "EN");
    EXPECT_EQ(s.LanguageName, "");
    EXPECT_EQ(s.ProgramFileName, "qlx.exe");
    EXPECT_EQ(s.DefaultName, "Default");
    EXPECT_EQ(s.StandardName, "Standard");
    EXPECT_EQ(s.AmericanName, "American");
    EXPECT_EQ(s.ShapeName, "Shape");
    EXPECT_EQ(s.AcrossSingular, "");
    EXPECT_EQ(s.DownSingular, "");
    // No list at all, as opposed to an empty one, tells callers that no configuration was read.
    EXPECT_FALSE(s.ConfigList.has_value());
}

TEST_F(Language, EveryKeyOfConfigIsRead)
{
    // Starts from English, so the Spanish language found further down can only come from the
    // file's es-ES.
    SetUserLanguage("en");
    InitLanguageSettings(FolderWith("config_full.ini"));
    const TLanguageSettings& s = LanguageSettings();
    EXPECT_EQ(s.ProgNameRoot, "Vocablo");
    EXPECT_EQ(s.BaseRegKey, "\\Software\\Vocablo");
    EXPECT_EQ(s.ProductRegKey, "\\Software\\Vocablo\\11");
    EXPECT_EQ(s.VersionedTitle, "Vocablo 11");
    EXPECT_EQ(s.SmallestWindowWidth, 640);
    EXPECT_EQ(s.LanguageCode, "es-ES");
    EXPECT_EQ(s.ProgramFileName, "qlx_es.exe");
    EXPECT_EQ(PrimaryLangID(UserDefaultLangID()), 0x0A); // Spanish
    EXPECT_EQ(s.LanguageName, "Español");
    EXPECT_EQ(s.DefaultName, "Predeterminado");
    EXPECT_EQ(s.StandardName, "Estándar");
    EXPECT_EQ(s.ShapeName, "Forma");
    EXPECT_EQ(s.AmericanName, "Americano");
    EXPECT_EQ(s.AcrossSingular, "horizontal");
    EXPECT_EQ(s.DownSingular, "vertical");
    ASSERT_TRUE(s.ConfigList.has_value());
    EXPECT_EQ(NameValue(*s.ConfigList, "caption1"), "Crucigrama");
    EXPECT_EQ(NameValue(*s.ConfigList, "Template1"), "Crucigrama.ctm");
    // Starts as true so that the call has to clear it. The flag is needed because a missing name
    // and a name with an empty value both return empty text.
    bool found = true;
    EXPECT_EQ(NameValue(*s.ConfigList, "Caption2", &found), "");
    EXPECT_FALSE(found);
}

TEST_F(Language, ABadWidthStopsReadingAndDropsTheList)
{
    InitLanguageSettings(FolderWith("config_badwidth.ini"));
    const TLanguageSettings& s = LanguageSettings();
    // The settings are filled in as reading goes on and aren't rolled back: what came before the
    // bad width keeps its value from the file, and what would come later keeps its default.
    EXPECT_EQ(s.ProgNameRoot, "Vocablo"); // read before the failure
    EXPECT_EQ(s.SmallestWindowWidth, 608);
    EXPECT_EQ(s.LanguageCode, "EN");
    EXPECT_EQ(s.DefaultName, "Default");
    // The list is dropped even though part of the file was read, so callers see the same state
    // here as without a file.
    EXPECT_FALSE(s.ConfigList.has_value());
}

TEST_F(Language, MissingKeysKeepDefaultsAndEmptyValuesReplaceThem)
{
    // ANSI file: Standard=Estándar, Default= (empty), AcrossSingular= (empty),
    // DownSingular=abajo; no ProgNameRoot, no Language, no width.
    InitLanguageSettings(FolderWith("config_partial.ini"));
    const TLanguageSettings& s = LanguageSettings();
    EXPECT_EQ(s.ProgNameRoot, "Quorlex");
    // The built values use the default root when the file names none.
    EXPECT_EQ(s.ProductRegKey, "\\Software\\Quorlex\\11");
    EXPECT_EQ(s.LanguageCode, "EN");
    EXPECT_EQ(s.ProgramFileName, "qlx.exe");
    EXPECT_EQ(s.SmallestWindowWidth, 608);
    EXPECT_EQ(s.StandardName, "Estándar");
    // A key that is present but empty replaces the default with empty text, while ShapeName, which
    // isn't in the file, keeps its own.
    EXPECT_EQ(s.DefaultName, "");
    EXPECT_EQ(s.AcrossSingular, "");
    EXPECT_EQ(s.DownSingular, "abajo");
    EXPECT_EQ(s.ShapeName, "Shape");
    // Missing keys are no error, so the list is kept, unlike after a bad width.
    EXPECT_TRUE(s.ConfigList.has_value());
}

// The list a setting falls back on: a list named as config.ini's default,
// else the list shipped for the edition's language, else the default name.
TEST(DefaultWordList, TheDefaultNameThenTheLanguagesShippedList)
{
    // Names are compared without regard to case, but the result is spelled as in the list:
    // "Predeterminado" finds and returns "predeterminado". Only the first part of the language
    // code counts, so es-ES leads to the Spanish list.
    struct Case {
        const char* defaultName;
        const char* language;
        QStringList lists;
        const char* expected;
    };
    // The order of the choices shows in the fourth row: a list called "Default" wins although a
    // Spanish one exists. French has no shipped list here, and Spanish may be absent; both cases
    // return the default name even though no such list is there. An empty default name is passed
    // over in favour of the language.
    const std::vector<Case> cases = {
        {"Default", "ES", {"english", "spanish"}, "spanish"},
        {"Default", "es-ES", {"English", "Spanish"}, "Spanish"},
        {"Default", "EN", {"english", "spanish"}, "english"},
        {"Default", "ES", {"Default", "spanish"}, "Default"},
        {"Predeterminado", "ES", {"predeterminado", "spanish"}, "predeterminado"},
        {"Default", "ES", {"english"}, "Default"},
        {"Default", "FR", {"english", "spanish"}, "Default"},
        {"", "ES", {"spanish"}, "spanish"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DefaultWordListName(QString::fromUtf8(c.defaultName), QString::fromUtf8(c.language), c.lists),
                  QString::fromUtf8(c.expected))
            << c.defaultName << " " << c.language << " " << c.lists.join(u',').toStdString();
}
