// The suggestion dictionaries: listed from the "hunspell" folders of the
// data directories, opened only by a listed name, and their suggestions.

#include "TestSupport.h"

#include "platform/Spelling.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// A two-word dictionary "zz_ZZ" in the user's data folder.
void WriteFixtureDictionary()
{
    const QString dir
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/hunspell");
    QDir().mkpath(dir);
    QFile aff(dir + QStringLiteral("/zz_ZZ.aff"));
    ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
    aff.write("SET UTF-8\nTRY abcdefghijklmnopqrstuvwxyz\n");
    aff.close();
    QFile dic(dir + QStringLiteral("/zz_ZZ.dic"));
    ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
    dic.write("2\nbanana\nmango\n");
    dic.close();
    // A dictionary without its affix file is not listed.
    QFile lone(dir + QStringLiteral("/yy_YY.dic"));
    ASSERT_TRUE(lone.open(QIODevice::WriteOnly));
    lone.write("1\nsolo\n");
}

} // namespace

TEST(Spelling, ListsTheInstalledDictionaries)
{
    WriteFixtureDictionary();
    const QStringList langs = GetSpellCheckerLanguages();
    EXPECT_TRUE(langs.contains(QStringLiteral("zz_ZZ")));
    EXPECT_FALSE(langs.contains(QStringLiteral("yy_YY")));
    EXPECT_EQ(langs.count(QStringLiteral("zz_ZZ")), 1);
}

TEST(Spelling, OpensByTagThenByLanguage)
{
    WriteFixtureDictionary();
    struct Case {
        const char* locale;
        const char* opened; // empty: none
    };
    const Case cases[] = {
        {"zz_ZZ", "zz_ZZ"},
        {"zz-ZZ", "zz_ZZ"},
        {"zz-QQ", "zz_ZZ"},
        {"zz", "zz_ZZ"},
        {"qq_QQ", ""},
        {"", ""},
        // Only listed names: never a path.
        {"../hunspell/zz_ZZ", ""},
        {"/usr/share/hunspell/zz_ZZ", ""},
    };
    for (const Case& c : cases) {
        const auto checker = TSpellChecker::Create(QString::fromUtf8(c.locale));
        if (*c.opened == 0) {
            EXPECT_EQ(checker, nullptr) << c.locale;
            continue;
        }
        ASSERT_NE(checker, nullptr) << c.locale;
        EXPECT_EQ(checker->Language(), QLatin1String(c.opened));
    }
}

TEST(Spelling, ErrorsAndSuggestions)
{
    WriteFixtureDictionary();
    const auto checker = TSpellChecker::Create(QStringLiteral("zz_ZZ"));
    ASSERT_NE(checker, nullptr);
    EXPECT_FALSE(checker->IsError(QStringLiteral("banana")));
    EXPECT_TRUE(checker->IsError(QStringLiteral("bananna")));
    EXPECT_TRUE(checker->Suggestions(QStringLiteral("bananna")).contains(QStringLiteral("banana")));
    EXPECT_TRUE(checker->Suggestions(QStringLiteral("banana")).isEmpty());
    // Words of 50 characters or more never reach the dictionary.
    EXPECT_FALSE(checker->IsError(QString(50, u'x')));
    EXPECT_TRUE(checker->Suggestions(QString(50, u'x')).isEmpty());
    EXPECT_LE(checker->Suggestions(QStringLiteral("mngo"), 1).size(), 1);
}

TEST(Spelling, SpanishSuggestsTheAccentedWord)
{
    // The Spanish dictionaries come with the program's set-up.
    ASSERT_TRUE(GetSpellCheckerLanguages().contains(QStringLiteral("es_ES")));
    const auto checker = TSpellChecker::Create(QStringLiteral("es-ES"));
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->Language(), QStringLiteral("es_ES"));
    EXPECT_TRUE(checker->IsError(QStringLiteral("camion")));
    EXPECT_TRUE(checker->Suggestions(QStringLiteral("camion")).contains(QStringLiteral("camión")));
}

TEST(Spelling, EightBitDictionariesAreReadInTheSetTheirSetLineNames)
{
    // Dictionaries in ISO8859-2 and KOI8-R: bytes above 127 mean other
    // letters than in Latin-1.
    struct Case {
        const char* tag;
        const char* set;
        QByteArray word; // as the dictionary stores it
        const char16_t* text; // the same word
        const char16_t* typo; // one letter off
    };
    const Case cases[] = {
        // "łódź": ł B3, ó F3, d, ź BC in ISO8859-2.
        {"xp_XP", "ISO8859-2",
         QByteArray("\xB3\xF3"
                    "d\xBC"),
         u"łódź", u"łodź"},
        // "дом": д C4, о CF, м CD in KOI8-R.
        {"xr_XR", "KOI8-R", QByteArray("\xC4\xCF\xCD"), u"дом", u"дим"},
    };
    const QString dir
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/hunspell");
    QDir().mkpath(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const QString tag = QString::fromLatin1(c.tag);
        QFile aff(dir + "/" + tag + ".aff");
        ASSERT_TRUE(aff.open(QIODevice::WriteOnly));
        aff.write(QByteArray("SET ") + c.set + "\nTRY " + c.word + "\n");
        aff.close();
        QFile dic(dir + "/" + tag + ".dic");
        ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
        dic.write("1\n" + c.word + "\n");
        dic.close();
        const auto checker = TSpellChecker::Create(tag);
        ASSERT_NE(checker, nullptr);
        const QString word = QString::fromUtf16(c.text);
        const QString typo = QString::fromUtf16(c.typo);
        EXPECT_FALSE(checker->IsError(word));
        EXPECT_TRUE(checker->IsError(typo));
        EXPECT_EQ(checker->Suggestions(typo), QStringList{word});
        // A letter the set cannot hold makes no word of the dictionary.
        EXPECT_TRUE(checker->IsError(word + u'€'));
    }
}
