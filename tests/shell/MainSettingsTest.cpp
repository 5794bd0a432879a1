// Reading and writing the main window's settings: every integer row with its
// default and write-back, the guarded and string rows, binary records, the
// conversions of older values, and the shut-down order.

#include "ShellFixture.h"
#include "shell/Main.h"
#include "settings/MainSettings.h"
#include "base/GeneralProcs.h"
#include "settings/ProductRegistry.h"
#include "base/PreferenceRanges.h"
#include "export/JavaAppProps.h"
#include "newpuzzle/VocabSetup.h"
#include "tests/wordlists/ListHelpers.h"
#include "wordlists/PatternSearch.h"

#include <cmath>
#include <limits>
#include <map>

#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

// Gives each test an open product key in the test hive and an environment whose word list loader
// is a stub. A test writes raw values through reg, calls Read and compares the fields, the key, or
// both.
class SettingsTest : public HiveTest {
protected:
    void SetUp() override
    {
        // The base comes first because it supplies root, from which exeDir is built below.
        HiveTest::SetUp();
        reg = std::make_unique<TRegistry>(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg->OpenKey(kProductKey, true));
        env.exeDir = root + QStringLiteral("/prog");
        env.defaultName = QStringLiteral("Default");
        // The stub notes the folder it is asked for and returns the names in loadedLists. It
        // captures the fixture, not a copy of the names, so a test may change loadedLists after
        // SetUp and the next Read sees it.
        env.loadWordLists = [this](const QString& listDir, const QString&) {
            seenListDir = listDir;
            return loadedLists;
        };
    }

    // Each call starts from a new TMainSettings, so nothing is carried over in memory. The key
    // does carry over: a read writes missing integer defaults back, and a second Read in the same
    // test finds them stored.
    TMainSettings Read()
    {
        TMainSettings s;
        ReadMainSettings(*reg, env, s);
        return s;
    }

    std::unique_ptr<TRegistry> reg;
    TSettingsEnv env;
    // "Default" equals env.defaultName, so a setting that falls back to the default name lands on
    // a loaded list.
    QStringList loadedLists{QStringLiteral("Default"), QStringLiteral("Extra")};
    QString seenListDir;
};

// Integer rows read with the read-or-write-default rule: the field after an
// empty key, and the field for a stored value.
struct IntRow {
    const char* name;
    // The number written to the key when the value is missing. It can differ from fieldForDefault:
    // "Auto Backup min" writes 2 minutes while the field holds 120 seconds, and "Def char set"
    // writes 1 while the field holds 0.
    int32_t def;
    // Widened to 64 bits so that flags, colours, signed numbers and list sizes share one type.
    std::function<int64_t(const TMainSettings&)> field;
    int64_t fieldForDefault;
    // Often picked to trigger the row's own rule rather than as a plain value, so it may differ
    // from fieldForStored.
    int32_t stored;
    int64_t fieldForStored;
};

const std::vector<IntRow>& IntRows()
{
    using S = const TMainSettings&;
    // The rows where stored and field differ show the rules. "Show used words" 2 becomes the flag
    // 1; "Selected Background" 0x20000000 is refused for its default 0x80FFFF; "Def X" 80 is cut
    // to 50 and "Def Y" 0 raised to 1. "Database formats" and "Auto Vantrel format" each hold two
    // flags as bits, which the lambda puts together again: 3 gives 1 + 2 * 1.
    static const std::vector<IntRow> rows = {
        {"Use Count", 0, [](S s) { return s.UseCount; }, 0, 7, 7},
        {"Max clue square length", 0, [](S s) { return s.ClueSqMaxDataClue; }, 0, 12, 12},
        {"Refill small", 10, [](S s) { return s.RefillNumSmall; }, 10, 3, 3},
        {"Refill large", 100, [](S s) { return s.RefillNumLarge; }, 100, 30, 30},
        {"Show used words", 0, [](S s) { return s.AlwaysShowusedWordsAutofill; }, 0, 2, 1},
        {"V11fullinst", 0, [](S s) { return s.V11fullinst; }, 0, -1, -1},
        {"Autofind Alternatives", 0, [](S s) { return s.AutofindAlternatives; }, 0, 1, 1},
        {"Info on open", 0, [](S s) { return s.ShowInfoOnOpen; }, 0, 1, 1},
        {"Export same folder", 0, [](S s) { return s.ExportSameFolder; }, 0, 1, 1},
        {"Cursor Colour", 255, [](S s) { return s.CursorColor; }, 255, 0x123456, 0x123456},
        {"Puz vis col", 0xFF0000, [](S s) { return s.PuzVisColor; }, 0xFF0000, 0x10, 0x10},
        {"Smooth Cursor", 1, [](S s) { return s.SmoothCursorDrawing; }, 1, 0, 0},
        {"Show char count", 0, [](S s) { return s.ShowCharCount; }, 0, 1, 1},
        {"Selected Background", 0x80FFFF, [](S s) { return s.SelCol; }, 0x80FFFF, 0x20000000, 0x80FFFF},
        {"Selected Foreground", 0x80, [](S s) { return s.SelColTxt; }, 0x80, 0x11, 0x11},
        {"Selected Keyword", 0xFF, [](S s) { return s.SelKeyCol; }, 0xFF, 0x22, 0x22},
        {"Style check color", 0xFF00FF, [](S s) { return s.StyleCheckCol; }, 0xFF00FF, 0x33, 0x33},
        {"Theme slot", 0x808000, [](S s) { return s.ThemeFillCol; }, 0x808000, 0x44, 0x44},
        {"New clue square color", 0xFF, [](S s) { return s.NewClueSqCol; }, 0xFF, 0x55, 0x55},
        {"Theme options", 3, [](S s) { return s.ThemeColorOptions; }, 3, 2, 2},
        {"Top Margin", 2500, [](S s) { return s.PageSetup[0]; }, 2500, 1000, 1000},
        {"Bottom Margin", 2300, [](S s) { return s.PageSetup[1]; }, 2300, 1001, 1001},
        {"Left Margin", 2400, [](S s) { return s.PageSetup[2]; }, 2400, 1002, 1002},
        {"Right Margin", 2300, [](S s) { return s.PageSetup[3]; }, 2300, 1003, 1003},
        {"Def Database clue", 0, [](S s) { return s.DefDatClue; }, 0, 2, 2},
        {"Make backups", 0, [](S s) { return s.MakeBackups; }, 0, 1, 1},
        {"Auto Backup min", 2, [](S s) { return s.AutoBackUpSeconds; }, 120, 0, 0},
        {"RD toggle", 1, [](S s) { return s.RightDownToggle; }, 1, 0, 0},
        {"Def char set", 1, [](S s) { return s.DefCharSet; }, 0, 204, 204},
        {"Clues by direc", 0, [](S s) { return s.ClueOrderByDirection; }, 0, 1, 1},
        {"Auto Vantrel format", 1, [](S s) { return s.VantrelAuto + 2 * s.VantrelAutoAlways; }, 1, 2, 2},
        {"Uppercase answers", 0, [](S s) { return s.UppercaseAnswers; }, 0, 5, 5},
        {"Check Intersects", 0, [](S s) { return s.CheckIntersections; }, 0, 1, 1},
        {"AutoFind scores", 0, [](S s) { return s.AutoFindShowScores; }, 0, 1, 1},
        {"New at start up", 1, [](S s) { return s.ShowNewAtStart; }, 1, 0, 0},
        {"No URLs", 0, [](S s) { return s.NoURLs; }, 0, 1, 1},
        {"Database formats", 0, [](S s) { return s.UseDatabaseWordFormat + 2 * s.PunctInsensitiveClueSorting; }, 0, 3,
         3},
        {"No orphan clues", 0, [](S s) { return s.NoOrphaning; }, 0, 1, 1},
        {"Edit with nums", 1, [](S s) { return s.DefShowNumbers; }, 1, 0, 0},
        {"British English", 0, [](S s) { return s.EnglishLanguage; }, 0, 1, 1},
        {"Clue Gutter", 5, [](S s) { return s.ClueGutterRatio; }, 5, 8, 8},
        {"Clue Width", 50, [](S s) { return s.ClueWidthRatio; }, 50, 40, 40},
        {"Column Space", 6, [](S s) { return s.ClueColumnSpace; }, 6, 9, 9},
        {"Recent Files", 0, [](S s) { return s.RecentFiles.size(); }, 0, 0, 0},
        {"Def X", 15, [](S s) { return s.DefX; }, 15, 80, 50},
        {"Def Y", 15, [](S s) { return s.DefY; }, 15, 0, 1},
        {"Clue drop add", 0, [](S s) { return s.NoCitationAdd; }, 0, 1, 1},
        {"Shown hints", 0, [](S s) { return s.ShownHints; }, 0, 0x41, 0x41},
        {"Clue Grid Editing", 1, [](S s) { return s.AllowClueGridEditing; }, 1, 0, 0},
        {"Clue Grid hints", 1, [](S s) { return s.AllowClueGridTips; }, 1, 0, 0},
        {"Review cites", 0, [](S s) { return s.ReviewCitations; }, 0, 2, 2},
        {"Review spacing", 0, [](S s) { return s.ReviewSpacing; }, 0, 1, 1},
        {"Review fontsize", 0, [](S s) { return s.ReviewFontSize; }, 0, 12, 12},
        {"Review tags", 1, [](S s) { return s.ReviewTags; }, 1, 1, 1},
        {"Review answer pos", 55, [](S s) { return s.ReviewClueAnswerSpacing; }, 55, 60, 60},
        {"Review tag color", 0x3CB371, [](S s) { return s.ReviewTagColor; }, 0x3CB371, 0x99, 0x99},
    };
    return rows;
}

} // namespace

TEST_F(SettingsTest, EveryIntegerRowTakesItsDefaultAndWritesItBack)
{
    // One read serves all rows, which also shows that the rows fill in their defaults side by
    // side.
    const TMainSettings s = Read();
    for (const IntRow& row : IntRows()) {
        const QString name = QString::fromLatin1(row.name);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.field(s), row.fieldForDefault);
        // Asserted before the number is read, so a value of another type ends the test here with a
        // clear message.
        ASSERT_EQ(reg->GetDataType(name), TRegDataType::rdInteger);
        EXPECT_EQ(reg->ReadInteger(name), row.def);
    }
}

// Text under an integer name is treated as if the value were missing: the field takes the default,
// and the key is repaired. The type check after the read proves the repair, since every row was a
// string before it.
TEST_F(SettingsTest, MistypedIntegersAreReplacedByTheirDefault)
{
    for (const IntRow& row : IntRows())
        reg->WriteString(QString::fromLatin1(row.name), QStringLiteral("not a number"));
    const TMainSettings s = Read();
    for (const IntRow& row : IntRows()) {
        const QString name = QString::fromLatin1(row.name);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.field(s), row.fieldForDefault);
        ASSERT_EQ(reg->GetDataType(name), TRegDataType::rdInteger);
        EXPECT_EQ(reg->ReadInteger(name), row.def);
    }
}

TEST_F(SettingsTest, StoredIntegersAreTakenWithTheirRules)
{
    // All rows are stored together, so those that depend on each other must agree. "Review tag
    // color" is read only while "Review tags" is on, which its stored 1 ensures.
    for (const IntRow& row : IntRows())
        reg->WriteInteger(QString::fromLatin1(row.name), row.stored);
    const TMainSettings s = Read();
    for (const IntRow& row : IntRows()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.field(s), row.fieldForStored);
        // Corrections stay in memory: "Def X" remains 80 in the key while the field says 50.
        EXPECT_EQ(reg->ReadInteger(QString::fromLatin1(row.name)), row.stored) << "a stored value is not rewritten";
    }
}

TEST_F(SettingsTest, GuardedRowsTakeTheirDefaultWithoutWriting)
{
    struct Row {
        const char* name;
        std::function<bool(const TMainSettings&)> field;
        bool expected;
        // Whether the read leaves the value in the key. It does so for "Find by length" alone; the
        // other rows take their default silently, so a missing value stays missing.
        bool written;
    };
    using S = const TMainSettings&;
    // The defaults are not uniform: "GridInsight AutoFill" and "Ocultar obsoleto" start as true,
    // the others as false.
    const std::vector<Row> rows = {
        {"Recent clues", [](S s) { return s.ShowRecentCluesFirst; }, false, false},
        {"Find by length", [](S s) { return s.FindWordSortByLength; }, false, true},
        {"Wrap off", [](S s) { return s.ClueSqWrapOff; }, false, false},
        {"Wrap letters", [](S s) { return s.ClueSqWrapAll; }, false, false},
        {"Use global lists", [](S s) { return s.GlobalListUsage; }, false, false},
        {"GridInsight AutoFill", [](S s) { return s.GridInsightAutoFill; }, true, false},
        {"Clue Grid Headers", [](S s) { return s.ShowClueGridHeaders; }, false, false},
        {"Ocultar obsoleto", [](S s) { return s.HideObsolete; }, true, false},
    };
    const TMainSettings s = Read();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.field(s), row.expected);
        EXPECT_EQ(reg->ValueExists(QString::fromLatin1(row.name)), row.written);
    }
}

TEST_F(SettingsTest, StringRowsAndFolderFallbacks)
{
    const TMainSettings s = Read();
    // No folder is stored, so each folder fallback below hangs from the program's own folder.
    const QString exe = env.exeDir;
    EXPECT_EQ(s.WebUsername, QString());
    // Two forms of folder exist side by side. DatabaseDir and ListBackupDir end in a slash and
    // take a file name directly; ListDir, ThemeListDir, TemplateDir and GridLibraryDir do not, and
    // code joining a name to them must add one.
    EXPECT_EQ(s.DatabaseDir, exe + "/");
    EXPECT_EQ(s.ListDir, exe);
    EXPECT_EQ(s.ThemeListDir, exe + "/Themes");
    EXPECT_EQ(s.SettingFile, exe + "/SETTINGS.BIN");
    EXPECT_EQ(s.TemplateDir, exe);
    EXPECT_EQ(s.GridLibraryDir, exe + "/Grids");
    EXPECT_EQ(s.NoClueTxt, QStringLiteral("Ninguna pista"));
    EXPECT_EQ(s.ListBackupDir, exe + "/Backups/");
    EXPECT_EQ(s.ListAutoBackupOptions.MaxAgeMonths, 6);
    EXPECT_EQ(s.ListAutoBackupOptions.MaxSizeGB, 1);
    // The set is kept with its brackets, ready to be used inside a search pattern, while
    // DefaultVowels() gives the bare letters.
    EXPECT_EQ(s.Vowels, "[" + DefaultVowels() + "]");
    EXPECT_EQ(s.AnagramList, QStringLiteral("Default"));
    EXPECT_EQ(s.SpellList, QStringLiteral("Default"));
    EXPECT_EQ(s.HTMLExtension, QStringLiteral(".html"));
    EXPECT_EQ(s.ExtraClueGridColumns, QStringList{DateFieldDisplayName()});
    EXPECT_EQ(s.GlobalDefaultList, QStringLiteral("Default"));
    EXPECT_EQ(s.DefTemplate, QStringLiteral("Default"));
    EXPECT_FALSE(s.SpellLocale.isEmpty());
    EXPECT_EQ(seenListDir, exe) << "the word lists load from the folder just read";
}

// The list settings of a fresh key, and those an older setup left naming
// a list none has, take the list of the edition's language.
TEST_F(SettingsTest, ListSettingsNamingNoListTakeTheLanguagesList)
{
    env.languageCode = QStringLiteral("ES");
    // Neither name is "Default", so the usual fallback name would point at a list that is not
    // loaded, and the language has to decide.
    loadedLists = {QStringLiteral("english"), QStringLiteral("spanish")};
    // An empty name and a name that no loaded list has are handled alike. Both are written anew on
    // each round, so the outcome of the first does not reach the second.
    for (const char* stored : {"", "Default"}) {
        SCOPED_TRACE(stored);
        for (const char* name : {"Anagram List", "Spelling List", "Global default list"})
            reg->WriteString(QString::fromLatin1(name), QString::fromLatin1(stored));
        reg->WriteBool("Use global lists", true);
        const TMainSettings s = Read();
        EXPECT_EQ(s.AnagramList, QStringLiteral("spanish"));
        EXPECT_EQ(s.SpellList, QStringLiteral("spanish"));
        EXPECT_EQ(s.GlobalDefaultList, QStringLiteral("spanish"));
    }
    // A list the user chose stays.
    reg->WriteString("Anagram List", "english");
    // The match ignores letter case: "English" finds the loaded "english". The field keeps the
    // stored spelling, so later look-ups by this name must ignore case too.
    reg->WriteString("Spelling List", "English");
    const TMainSettings s = Read();
    EXPECT_EQ(s.AnagramList, QStringLiteral("english"));
    EXPECT_EQ(s.SpellList, QStringLiteral("English"));
}

TEST_F(SettingsTest, StoredFoldersAreReadWithEitherSeparator)
{
    // Backslashes become slashes and the closing one is dropped, whatever system the path was
    // written on.
    reg->WriteString("List Dir", "C:\\Data\\Word Lists\\");
    reg->WriteString("Settings File", root + "/data/settings.bin");
    reg->WriteString("Template Dir", root + "/data/Templates/");
    // Stored without a closing slash, this folder gains one, as DatabaseDir needs; "Template Dir"
    // above loses its own.
    reg->WriteString("Database Dir", root + "/data/Clue Databases");
    reg->WriteString("No Clue text", "Sin pista");
    reg->WriteString("Vowels", "[AEIOU]");
    // The two separators are mixed in one path, and the closing backslash still counts as a
    // separator.
    reg->WriteString("Grid Library", root + "/grids\\");
    const TMainSettings s = Read();
    EXPECT_EQ(s.ListDir, QStringLiteral("C:/Data/Word Lists"));
    // No theme folder is stored, so it follows the list folder rather than the program's.
    EXPECT_EQ(s.ThemeListDir, QStringLiteral("C:/Data/Word Lists/Themes"));
    EXPECT_EQ(s.SettingFile, root + "/data/settings.bin");
    EXPECT_EQ(s.TemplateDir, root + "/data/Templates");
    EXPECT_EQ(s.DatabaseDir, root + "/data/Clue Databases/");
    // Nothing is stored for the export folder either: it is placed beside the other data folders,
    // not under exeDir.
    EXPECT_EQ(s.ExportFormatDir, root + "/data/Exports/");
    // Reading has an effect on disk, since the folder exists afterwards without the test having
    // made it.
    EXPECT_TRUE(QDir(root + "/data/Exports").exists());
    EXPECT_EQ(s.GridLibraryDir, root + "/grids");
    EXPECT_EQ(s.NoClueTxt, QStringLiteral("Sin pista"));
    EXPECT_EQ(s.Vowels, QStringLiteral("[AEIOU]"));
}

TEST_F(SettingsTest, ListBackupFolderMissingEmptyOrSet)
{
    // Missing: the default folder and limits.
    EXPECT_EQ(Read().ListBackupDir, env.exeDir + "/Backups/");

    // Empty: backups are off, the stored limits stay.
    reg->WriteString("List Backup Dir", "");
    // Written as floating-point values, because a limit stored as an integer is refused.
    reg->WriteFloat("List backup max age", 3);
    reg->WriteFloat("List backup max size", 2.5);
    TMainSettings s = Read();
    EXPECT_EQ(s.ListBackupDir, QString());
    EXPECT_EQ(s.ListAutoBackupOptions.MaxAgeMonths, 3);
    EXPECT_EQ(s.ListAutoBackupOptions.MaxSizeGB, 2.5);

    // A folder set again after being empty turns backups back on, gains its closing slash and
    // finds the limits stored earlier untouched.
    reg->WriteString("List Backup Dir", root + "/old lists");
    s = Read();
    EXPECT_EQ(s.ListBackupDir, root + "/old lists/");
    EXPECT_EQ(s.ListAutoBackupOptions.MaxAgeMonths, 3);
}

// The limits the trim acts on are the ones the history page shows, from the
// table of ranges, whether or not the page was ever confirmed: never a share
// of the free space, and one limit stored as something else than a number
// does not drag the other to its default.
TEST_F(SettingsTest, ListBackupLimitsAreThePagesWhateverWasStored)
{
    // The expected defaults come from the table itself, so changing a default there does not break
    // the test. The pointers are dereferenced unchecked: both names must stay in the table.
    const TPreferenceRange& age = *PreferenceRangeOf(QStringLiteral("List backup max age"));
    const TPreferenceRange& size = *PreferenceRangeOf(QStringLiteral("List backup max size"));
    struct Row {
        const char* what;
        // Writes the row's values into a key from which the folder and both limits have just been
        // removed.
        std::function<void(TRegistry&)> store;
        double age, size;
    };
    // Each limit is judged alone, by type and by range. Text "0.000001" costs the size its value
    // while the age stays 3. The integer 1 is refused for the age although it is a number, because
    // the type is wrong, and the size of 4 stands. In the last row 0.01 and 1e-7 have the right
    // type but lie outside their ranges.
    const std::vector<Row> rows = {
        {"never confirmed", [](TRegistry&) {}, age.Default, size.Default},
        {"limits stored, folder the default",
         [](TRegistry& r) {
             r.WriteFloat("List backup max age", 2);
             r.WriteFloat("List backup max size", 0.5);
         },
         2, 0.5},
        {"size stored as text",
         [this](TRegistry& r) {
             r.WriteString("List Backup Dir", root + "/b");
             r.WriteFloat("List backup max age", 3);
             r.WriteString("List backup max size", "0.000001");
         },
         3, size.Default},
        {"age stored as an integer",
         [this](TRegistry& r) {
             r.WriteString("List Backup Dir", root + "/b");
             r.WriteInteger("List backup max age", 1);
             r.WriteFloat("List backup max size", 4);
         },
         age.Default, 4},
        {"both out of range",
         [this](TRegistry& r) {
             r.WriteString("List Backup Dir", root + "/b");
             r.WriteFloat("List backup max age", 0.01);
             r.WriteFloat("List backup max size", 1e-7);
         },
         age.Default, size.Default},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The rows share one key. Removing the three values makes each row start as on a fresh
        // installation, whatever the rows before it stored.
        for (const char* name : {"List Backup Dir", "List backup max age", "List backup max size"})
            reg->DeleteValue(QString::fromLatin1(name));
        row.store(*reg);
        const TMainSettings s = Read();
        EXPECT_EQ(s.ListAutoBackupOptions.MaxAgeMonths, row.age);
        EXPECT_EQ(s.ListAutoBackupOptions.MaxSizeGB, row.size);
    }
}

TEST_F(SettingsTest, StoredVowelsThatWouldBreakThePatternsGiveTheDefault)
{
    const QString def = "[" + DefaultVowels() + "]";
    struct Case {
        const char* stored;
        QString read;
    };
    // Small slips are mended: bare letters get both brackets, and a missing closing bracket is
    // added. A backslash, a space, an empty set or "@", itself the pattern sign for a vowel, would
    // change the meaning of a pattern, so the whole stored value gives way to the default rather
    // than being trimmed. The long last case is well formed and replaced all the same.
    for (const Case& c : {Case{"AEIOUY", "[AEIOUY]"}, Case{"[AEIOU", "[AEIOU]"}, Case{"[AEI\\]", def},
                          Case{"AE IOU", def}, Case{"[]", def}, Case{"A@", def},
                          // The earlier versions' default lacked some vowels.
                          Case{"[AEIOUÀÁÂÃÅÄÆÈÉÊËÌÍÎÏÒÓÔÕÖÚÛaeiouàáâãåäæèéêëìíîïòóôõöúû]", def}}) {
        // Read as UTF-8, because the last case holds accented letters that Latin-1 decoding would
        // garble.
        reg->WriteString("Vowels", QString::fromUtf8(c.stored));
        EXPECT_EQ(Read().Vowels, c.read) << c.stored;
    }
}

TEST_F(SettingsTest, ReviewColoursAreReadOnlyWhenTheirOptionIsOn)
{
    reg->WriteInteger("Review cites", 0);
    reg->WriteInteger("Review tags", 0);
    // Called only for what it leaves in the key: with both options off, not even the default
    // colours are written.
    Read();
    EXPECT_FALSE(reg->ValueExists("Review cite color"));
    EXPECT_FALSE(reg->ValueExists("Review tag color"));
    reg->WriteInteger("Review cites", 1);
    reg->WriteInteger("Review cite color", 0x10);
    // The colour is honoured once its option is on, although "Review tags" is still off: each
    // option governs its own colour.
    EXPECT_EQ(Read().ReviewCitationColor, 0x10u);
}

TEST_F(SettingsTest, ReviewValuesOutsideTheirOptionsGiveTheDefaults)
{
    struct Case {
        const char* name;
        int stored;
        int read;
    };
    // A value outside the options gives the default, not the nearest limit: answer position 81
    // becomes 55, not 80. The edges are tried from both sides where it matters, so citations
    // accept 2 but refuse 3 and -1. Font size 0 is a choice of its own, while 5, between 0 and the
    // accepted 8, falls back to 0.
    const Case cases[] = {
        {"Review cites", 2, 2},       {"Review cites", 3, 0},        {"Review cites", -1, 0},
        {"Review spacing", 1, 1},     {"Review spacing", 7, 0},      {"Review fontsize", 0, 0},
        {"Review fontsize", 8, 8},    {"Review fontsize", 24, 24},   {"Review fontsize", 5, 0},
        {"Review fontsize", 99, 0},   {"Review answer pos", 40, 40}, {"Review answer pos", 80, 80},
        {"Review answer pos", 0, 55}, {"Review answer pos", 81, 55}, {"Review tags", 5, 1},
    };
    for (const Case& c : cases) {
        reg->WriteInteger(QString::fromLatin1(c.name), c.stored);
        const TMainSettings s = Read();
        const QString n = QString::fromLatin1(c.name);
        // Picks the field that belongs to the name. The last branch takes whatever is left, which
        // is "Review answer pos" here, so a case with a new name needs a branch of its own.
        const int got = n == QLatin1String("Review cites") ? s.ReviewCitations
            : n == QLatin1String("Review spacing")         ? s.ReviewSpacing
            : n == QLatin1String("Review fontsize")        ? s.ReviewFontSize
            : n == QLatin1String("Review tags")            ? s.ReviewTags
                                                           : s.ReviewClueAnswerSpacing;
        EXPECT_EQ(got, c.read) << c.name << " " << c.stored;
        // Several cases use the same name, so the value is removed before the next one and that
        // case starts clean.
        reg->DeleteValue(n);
    }
}

TEST_F(SettingsTest, UnsetNoClueTextPrintsTheDefault)
{
    // Folders read without a fallback.
    reg->WriteString("List Dir", "/l");
    reg->WriteString("Settings File", "/s/settings.bin");
    reg->WriteString("Template Dir", "/t");
    reg->DeleteValue("No Clue text");
    EXPECT_EQ(Read().NoClueTxt, QStringLiteral("Ninguna pista"));
    // An empty text that is stored counts as the user's choice and stays empty; only a missing
    // value gives the default. The list names differ, where empty means that no list is set.
    reg->WriteString("No Clue text", QString());
    EXPECT_EQ(Read().NoClueTxt, QString());
}

TEST_F(SettingsTest, AutoBackupMinutesDoNotOverflow)
{
    // A stored number past the dialog's range is its default; the timer's
    // interval still holds any period without overflow.
    reg->WriteInteger("Auto Backup min", INT32_MAX);
    // INT32_MAX minutes times 60 would not fit in 32 bits. The range check refuses the number
    // first, and the default of 2 minutes gives 120 seconds.
    EXPECT_EQ(Read().AutoBackUpSeconds, 120);
    // The seconds are passed as 64 bits, about 1.29e11 here. In milliseconds that is far beyond a
    // 32-bit timer interval, so the result stops at INT32_MAX instead of wrapping round.
    EXPECT_EQ(AutoBackupIntervalMs(int64_t(INT32_MAX) * 60), INT32_MAX);
    EXPECT_EQ(AutoBackupIntervalMs(120), 120000);
    EXPECT_EQ(AutoBackupIntervalMs(0), 0);
    // A negative period is refused like one that is too long, and is not taken as "off"; only 0
    // means that.
    reg->WriteInteger("Auto Backup min", -5);
    EXPECT_EQ(Read().AutoBackUpSeconds, 120);
    // 0: the recovery files are off, as the dialog's check box leaves it.
    reg->WriteInteger("Auto Backup min", 0);
    EXPECT_EQ(Read().AutoBackUpSeconds, 0);
}

// Every number of the table of ranges as a hand-edited settings file may
// hold it (0, negative, tiny, huge, not a number; as an integer where the
// number is one, else as the bytes of a double): what the program then uses
// is within its dialog's range, or the number's default.
TEST_F(SettingsTest, EveryRangedNumberIsReadWithinItsDialogsRangeOrAsItsDefault)
{
    using S = const TMainSettings&;
    // Where each number lands, in the unit the table gives it.
    std::map<QString, std::function<double(S)>> fields = {
        {"List backup max age",
         [](S s) {
             return s.ListAutoBackupOptions.MaxAgeMonths;
         }},
        {"List backup max size",
         [](S s) {
             return s.ListAutoBackupOptions.MaxSizeGB;
         }},
        {"GridInsight score",
         [](S s) {
             return s.GridInsightMinScore;
         }},
        {"GridInsight substring",
         [](S s) {
             return s.GridInsightSubStringLength;
         }},
        {"Auto Backup min",
         [](S s) {
             // The field is in seconds but the table speaks of minutes, so it is divided back
             // before the comparison.
             return double(s.AutoBackUpSeconds) / 60;
         }},
    };
    // try_emplace leaves existing entries alone. "Auto Backup min" is also an integer row, whose
    // lambda gives seconds; overwriting the entry above with it would compare 120 with 2.
    for (const IntRow& row : IntRows())
        fields.try_emplace(QString::fromLatin1(row.name), [f = row.field](S s) { return double(f(s)); });
    reg->WriteString("List Backup Dir", root + "/backups");
    // With AutoFill off and a loaded list named, the GridInsight score and substring are taken
    // from their own stored values.
    reg->WriteBool("GridInsight AutoFill", false);
    reg->WriteString("GridInsight List", "Extra");
    // NaN is the awkward one: it fails every comparison, so a check written as "refuse if below or
    // above" would let it through.
    const double values[] = {0, -1, 1e-300, 1e300, std::numeric_limits<double>::quiet_NaN()};
    for (const TPreferenceRange& r : PreferenceRanges()) {
        if (!r.Key.isEmpty())
            continue; // read with the dialog of its subkey
        // A number added to the table of ranges without an entry in fields fails here by name
        // instead of going untested.
        ASSERT_TRUE(fields.count(r.Value)) << r.Value.toStdString() << " has no field in this table";
        // The others of a group read together stand at their defaults.
        for (const TPreferenceRange& other : PreferenceRanges()) {
            // Without this reset the previous number would still hold its last bad value, NaN.
            // Some groups fall back as a whole on one error, as GridInsight does, and would then
            // hide what happens to the number under test.
            if (!other.Key.isEmpty())
                continue;
            if (other.Float)
                reg->WriteFloat(other.Value, other.Default);
            else
                reg->WriteInteger(other.Value, int32_t(other.Default));
        }
        for (const double v : values) {
            SCOPED_TRACE((r.Value + " = " + QString::number(v, 'g')).toStdString());
            // True only if the cast to int32_t is valid. 1e-300 fails because its whole part is 0,
            // and 1e300 is whole but too large. The finite check keeps NaN out.
            const bool integral = std::isfinite(v) && v == std::trunc(v) && std::abs(v) <= INT32_MAX;
            if (r.Float)
                reg->WriteFloat(r.Value, v);
            else if (integral)
                reg->WriteInteger(r.Value, int32_t(v));
            else
                reg->WriteBinaryData(r.Value, &v, int(sizeof v));
            // An integer setting given the eight bytes of a double has the wrong type, so the
            // default is expected even where the number itself might fit.
            const bool sameType = r.Float || integral;
            // Three ways to be accepted: equal to the default, 0 where the table says that 0 means
            // off, or inside Min and Max. The first two may lie outside the range. NaN meets none
            // of them and leads to the default.
            const bool within = sameType && (v == r.Default || (r.ZeroIsOff && v == 0) || (v >= r.Min && v <= r.Max));
            // Compared exactly: an accepted value must arrive unchanged, without rounding or
            // cutting to a limit.
            EXPECT_EQ(fields[r.Value](Read()), within ? v : r.Default);
        }
    }
}

// The same for the numbers kept in a subkey of their own: the web applet's
// export options and the vocabulary fill's.
TEST_F(SettingsTest, EveryRangedNumberOfASubkeyIsReadWithinItsDialogsRangeOrAsItsDefault)
{
    // What the applet's export reads: a record saved by the program, then
    // the one number as crafted.
    const auto readJava = [this](const std::function<int32_t(const TJavaAppProps&)>& field) {
        // Starts from a new record on each call, so a number that the load leaves alone shows its
        // built-in default rather than the result of the previous round.
        TJavaAppProps p;
        TJavaExportChoices c;
        LoadJavaSettings(*reg, kProductKey, p, c, {}, false);
        return double(field(p));
    };
    const auto readVocab = [this](const std::function<int(const TVocabFillValues&)>& field) {
        TVocabFillValues v;
        LoadVocabFillValues(*reg, kProductKey, v); // a record it refuses leaves the defaults
        return double(field(v));
    };
    using J = const TJavaAppProps&;
    using V = const TVocabFillValues&;
    // Each entry loads its whole record again when called and returns one number of it, so it must
    // be called after the value is written. The names are looked up with the table's spelling and
    // must match it letter for letter, "Scroll heigth" included.
    const std::map<QString, std::function<double()>> fields = {
        {"Clue gutter",
         [&] {
             return readJava([](J p) { return p.ClueGutter; });
         }},
        {"Max cheats",
         [&] {
             return readJava([](J p) { return p.MaxCheats; });
         }},
        {"Scroll heigth",
         [&] {
             return readJava([](J p) { return p.ScrollHeight; });
         }},
        {"Scroll width",
         [&] {
             return readJava([](J p) { return p.ScrollWidth; });
         }},
        {"Min Length",
         [&] {
             return readVocab([](V v) { return v.MinLength; });
         }},
        {"Min Score",
         [&] {
             return readVocab([](V v) { return v.MinScore; });
         }},
        {"Vocab Substring",
         [&] {
             return readVocab([](V v) { return v.VocabSubstring; });
         }},
        {"WS Substring",
         [&] {
             return readVocab([](V v) { return v.WSSubstring; });
         }},
        {"Max words",
         [&] {
             return readVocab([](V v) { return v.MaxWords; });
         }},
        // Not read: the dialog's box keeps its first value, the default.
        {"Accidental score",
         [&] {
             return readVocab([](V v) { return v.AccidentalScore.value_or(10); });
         }},
    };
    const double values[] = {0, -1, 1e-300, 1e300, std::numeric_limits<double>::quiet_NaN()};
    for (const TPreferenceRange& r : PreferenceRanges()) {
        if (r.Key.isEmpty())
            continue;
        // As with the main key, a ranged number without an entry stops the test.
        ASSERT_TRUE(fields.count(r.Value)) << r.Value.toStdString() << " has no field in this table";
        // A whole record as the program saves it, every number at its default.
        TJavaAppProps p;
        TJavaExportChoices c;
        p.UseScrollers = true;
        // The save creates the subkey and a complete record in it, so that a later load differs
        // from a normal one in a single number.
        SaveJavaSettings(*reg, kProductKey, p, c, false);
        TVocabFillValues vocab;
        vocab.WordPlacement = wpWSCheckSubStrings | wpVocabCheckSubstrings | wpBlackListList;
        vocab.WSAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        vocab.AccidentalList = QStringLiteral("Default");
        // Equal to the 10 that stands in above when the loaded record has no score.
        vocab.AccidentalScore = 10;
        SaveVocabFillValues(*reg, kProductKey, vocab);
        TRegistry sub(HKEY_CURRENT_USER);
        // Opened without permission to create: the subkey has to exist from the two saves, so a
        // table entry naming a key that neither of them writes fails here.
        ASSERT_TRUE(sub.OpenKey(kProductKey + "\\" + r.Key, false));
        // Comes after the saves and replaces their numbers with the table's defaults, so only the
        // number under test can be out of range.
        for (const TPreferenceRange& other : PreferenceRanges())
            if (other.Key == r.Key)
                sub.WriteInteger(other.Value, int32_t(other.Default));
        for (const double v : values) {
            SCOPED_TRACE((r.Key + "/" + r.Value + " = " + QString::number(v, 'g')).toStdString());
            const bool integral = std::isfinite(v) && v == std::trunc(v) && std::abs(v) <= INT32_MAX;
            if (integral)
                sub.WriteInteger(r.Value, int32_t(v));
            else
                sub.WriteBinaryData(r.Value, &v, int(sizeof v));
            // Narrower than the check for the main key. These numbers are stored as integers, so
            // the bytes of a double are refused outright, and 0 gets no special treatment: it
            // passes only as the default or within the range.
            const bool within = integral && (v == r.Default || (v >= r.Min && v <= r.Max));
            EXPECT_EQ(fields.at(r.Value)(), within ? v : r.Default);
        }
    }
}

TEST_F(SettingsTest, DefaultCharsetFollowsTheAnsiCodePage)
{
    env.ansiCodePage = 1250;
    // The key then holds 1, not 238, because the read writes back the unresolved default. That is
    // why the second read can follow the new code page; a stored 238 would be taken as it is, like
    // the 204 in the integer rows.
    EXPECT_EQ(Read().DefCharSet, 238);
    env.ansiCodePage = 932;
    EXPECT_EQ(Read().DefCharSet, 0);
}

TEST_F(SettingsTest, BinaryRecordsRoundTrip)
{
    // The name given here is lost on purpose: PackFont stores size, style, colour and pitch but no
    // name, which travels in a string value of its own.
    TStoredFont words{TFont(QStringLiteral("Any"), 14, fsBold | fsItalic), 2};
    words.font.SetColor(0x00112233);
    TStoredFont db{TFont(QStringLiteral("Any"), 9, fsUnderline), 1};
    TGridInsightStored gi;
    gi.Enabled = gi.Spelling = gi.FullFill = true;
    gi.Forced = false;
    gi.Timeout = 3000;
    // A negative number shows that the reserved field is carried through as it is, sign included.
    gi.Reserved = -7;
    TListUsageRec usage{1, 2, 3, 4};
    // The second number, a least length of 1, is below what the reader accepts and comes back as
    // 2; the other fields return unchanged.
    TSpellRec spell{9, 1, true, false};
    reg->WriteBinary("Words Font Data", PackFont(words));
    // The " v11" ending is cut off on reading. It also marks the name as chosen: a plain "Courier
    // New" would be turned into Consolas with this code page.
    reg->WriteString("Words Font", "Courier New v11");
    reg->WriteBinary("Database Font Data", PackFont(db));
    reg->WriteString("Fuente De La Base De Datos", "DejaVu Sans");
    reg->WriteBinary("GridInsight options", PackGridInsight(gi));
    // Four 32-bit numbers with the lowest byte first, so 01000000 is read as 1.
    reg->WriteBinary("GridInsight colors", QByteArray::fromHex("01000000020000000300000004000000"));
    reg->WriteBinary("List Usage", usage.ToBytes());
    reg->WriteBinary("Spell data", spell.ToBytes());

    const TMainSettings s = Read();
    EXPECT_EQ(s.WordListFont.font.Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(s.WordListFont.font.Size(), 14);
    EXPECT_EQ(s.WordListFont.font.Color(), 0x00112233u);
    EXPECT_EQ(s.WordListFont.font.Style(), fsBold | fsItalic);
    EXPECT_EQ(s.WordListFont.pitch, 2);
    EXPECT_EQ(s.DatabaseFont.font.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(s.DatabaseFont.font.Style(), fsUnderline);
    EXPECT_TRUE(s.GridInsightOptions.Enabled && s.GridInsightOptions.Spelling && s.GridInsightOptions.FullFill);
    EXPECT_FALSE(s.GridInsightOptions.Forced);
    EXPECT_EQ(s.GridInsightOptions.Timeout, 3000);
    EXPECT_EQ(s.GridInsightOptions.Reserved, -7);
    EXPECT_EQ(s.GridInsightColors, (std::array<uint32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(s.ListUsages.MaxFoundWords, 3);
    EXPECT_EQ(s.ListUsages.MinFindWordScore, 4);
    EXPECT_EQ(s.SpellRec.MinSpellScore, 9);
    EXPECT_EQ(s.SpellRec.MinSpellLen, 2) << "raised to the smallest useful length";
    EXPECT_TRUE(s.SpellRec.IgnoreUpper);
    // The packed font has a fixed size, and the reader ignores a record of another size. Changing
    // this length would make fonts already stored fall back to the default.
    EXPECT_EQ(PackFont(words).size(), 12);
    // Comparing the packed bytes covers the whole record at once, including fields not checked one
    // by one above.
    EXPECT_EQ(PackGridInsight(s.GridInsightOptions), PackGridInsight(gi));
}

TEST_F(SettingsTest, BinaryRecordsOfAnotherSizeKeepTheDefaults)
{
    // Eight bytes are too few for this record. None of them is used: a partial copy would show
    // 0x01010101 in the first fields instead of the defaults.
    reg->WriteBinary("List Usage", QByteArray(8, '\x01'));
    // A value of the wrong type is treated like a record of the wrong size, without an error.
    reg->WriteInteger("Spell data", 3);
    // Five bytes instead of twelve, and no name stored either, so the whole font is the built-in
    // one.
    reg->WriteBinary("Words Font Data", QByteArray(5, '\x01'));
    const TMainSettings s = Read();
    EXPECT_EQ(s.ListUsages.MinAnagramScore, 5);
    EXPECT_EQ(s.ListUsages.MaxFoundWords, 10000);
    EXPECT_EQ(s.SpellRec.MinSpellScore, 5);
    EXPECT_EQ(s.WordListFont.font.Name(), QStringLiteral("Consolas"));
    EXPECT_EQ(s.WordListFont.font.Size(), 10);
    EXPECT_EQ(s.WordListFont.font.Color(), clWindowTextColor);
}

TEST_F(SettingsTest, CourierNewBecomesConsolasOnNamedCodePages)
{
    reg->WriteBinary("Words Font Data", PackFont(TStoredFont{TFont("x", 10), 0}));
    reg->WriteString("Words Font", "Courier New");
    // The change is made only in memory. The stored name is still "Courier New", which is why the
    // next read, under code page 932, can return it.
    EXPECT_EQ(Read().WordListFont.font.Name(), QStringLiteral("Consolas"));
    env.ansiCodePage = 932;
    EXPECT_EQ(Read().WordListFont.font.Name(), QStringLiteral("Courier New"));
}

TEST_F(SettingsTest, OlderValuesAreConverted)
{
    reg->WriteString("username", "ana");
    reg->WriteString("password", "secret");
    reg->WriteInteger("Uppercase answers", UpperCaseBit(TUpperCaseAnswer::UpperReview));
    // An older setting with a flag of its own. It becomes one more bit in "Uppercase answers",
    // beside the bit already stored there.
    reg->WriteInteger("Uppercase clue sq", 1);
    // One entry per line. The comma belongs to the second entry and must not split it, and the
    // closing line end must not add an empty third one.
    reg->WriteString("Clue drop defaults", "uno\r\ndos, tres\r\n");
    const TMainSettings s = Read();
    // The plain value of older versions is kept only in the scrambled form.
    EXPECT_NE(s.WebPassword, QStringLiteral("secret"));
    // The scrambled form can be undone with the same key, so the account still works after the
    // conversion.
    EXPECT_EQ(UnscrambleText(s.WebPassword, kWebPasswordKey), QStringLiteral("secret"));
    // The new form is written during the read itself, and the plain value is removed, so the
    // conversion does not wait for shut-down.
    EXPECT_EQ(reg->ReadString("Web_password"), s.WebPassword);
    EXPECT_FALSE(reg->ValueExists("password"));
    EXPECT_EQ(s.UppercaseAnswers,
              UpperCaseBit(TUpperCaseAnswer::UpperReview) | UpperCaseBit(TUpperCaseAnswer::UpperClueSq));
    // The joined bits go back into the key before the old flag is gone for good; otherwise the
    // next start would lose the second bit.
    EXPECT_EQ(reg->ReadInteger("Uppercase answers"),
              UpperCaseBit(TUpperCaseAnswer::UpperReview) | UpperCaseBit(TUpperCaseAnswer::UpperClueSq));
    EXPECT_FALSE(reg->ValueExists("Uppercase clue sq"));
    EXPECT_EQ(s.ClueDropDefaults, (QStringList{"uno", "dos, tres"}));
    EXPECT_FALSE(reg->ValueExists("Clue drop defaults"));
    // The hive file holds the account's password, so group and others may neither read nor write
    // it. The check runs after a read that changed the file, which shows that rewriting keeps the
    // narrow permissions.
    const auto perms = QFile::permissions(HivePath(HKEY_CURRENT_USER));
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(
        perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther));
}

TEST_F(SettingsTest, ListsThatAreNotLoadedAreDropped)
{
    reg->WriteBool("Use global lists", true);
    // Names are trimmed and matched without regard to letter case. " Extra " becomes "Extra",
    // "Gone" is dropped, and "default" matches the loaded "Default" but keeps its own spelling.
    reg->WriteString("Global lists", " Extra ,Gone,default");
    reg->WriteString("Global default list", "Gone");
    reg->WriteBool("GridInsight AutoFill", false);
    // A single list cannot simply be dropped, so a name that is not loaded is replaced by the
    // default one.
    reg->WriteString("GridInsight List", "Gone too");
    reg->WriteInteger("GridInsight score", 40);
    reg->WriteInteger("GridInsight substring", 4);
    const TMainSettings s = Read();
    EXPECT_TRUE(s.GlobalListUsage);
    EXPECT_EQ(s.GlobalAutoFindLists, (QStringList{"Extra", "default"}));
    EXPECT_EQ(s.GlobalDefaultList, QStringLiteral("Default"));
    EXPECT_FALSE(s.GridInsightAutoFill);
    EXPECT_EQ(s.GridInsightList, QStringLiteral("Default"));
    // Replacing the list does not discard the score stored with it.
    EXPECT_EQ(s.GridInsightMinScore, 40);
}

TEST_F(SettingsTest, GridInsightFallsBackToTheFillSettingsOnError)
{
    reg->WriteBool("GridInsight AutoFill", false);
    // Text where a number belongs makes the reading of the group fail. The group then goes back to
    // the fill's settings as a whole, so AutoFill is true although false was stored just above; an
    // ordinary integer row would only replace its own value.
    reg->WriteString("GridInsight score", "x");
    EXPECT_TRUE(Read().GridInsightAutoFill);
}

TEST_F(SettingsTest, RecentFilesDropBlankEntriesAndStayWithinTheList)
{
    // The count is far larger than the seven entries stored below. It must not drive the loop or
    // the size of the list, which ends at five.
    reg->WriteInteger("Recent Files", 1000000);
    const QStringList stored = {"a.qlx", "  ", "b.qlx", "c.qlx", "d.qlx", "e.qlx", "f.qlx"};
    for (int i = 0; i < stored.size(); ++i)
        reg->WriteString("File_" + QString::number(i), stored[i]);
    // The blank entry takes up no place: five real names are kept, up to e.qlx, and f.qlx is the
    // sixth and falls off.
    EXPECT_EQ(Read().RecentFiles, (QStringList{"a.qlx", "b.qlx", "c.qlx", "d.qlx", "e.qlx"}));
}

TEST_F(SettingsTest, ShutDownWritesInItsOrder)
{
    TMainSettings s;
    s.WebUsername = "ana";
    s.WebPassword = "pw";
    s.WebDomain = "example.org";
    s.CurrentFolder = root;
    s.RecentFiles = {"a.qlx", "b.qlx"};
    s.ShownHintNames = {"one", "two"};
    s.HasCustomColors = true;
    s.CustomColors = {"ColorA=FFFFFF"};
    s.UsedTagList = {"tag"};
    TRegistry fresh(HKEY_CURRENT_USER);
    // A subkey of its own, so the names listed below are just those that this one call writes.
    ASSERT_TRUE(fresh.OpenKey(kProductKey + "\\Shutdown", true));
    WriteShutdownSettings(fresh, s);
    // The names are compared in the order written, not sorted. The count of recent files comes
    // before the entries it covers, File_0 and File_1. "Custom Colors" and "Used tags" appear
    // because the settings above contain some; a new value written at shut-down has to be added
    // here at its place.
    EXPECT_EQ(fresh.GetValueNames(),
              (QStringList{"Edit with nums", "username",     "Web_password",     "domain",
                           "Puzzle Dir",     "HTML Ext",     "Recent Files",     "File_0",
                           "File_1",         "Shown hints",  "Shown hint names", "Custom Colors",
                           "Find by length", "Wrap off",     "Wrap letters",     "GridInsight options",
                           "Refill small",   "Refill large", "Show used words",  "Used tags"}));
    // The packed options have a fixed length, as the font record has.
    EXPECT_EQ(fresh.ReadBinary("GridInsight options").size(), 17);
    // The names are joined with a comma, so a hint name containing one would not come back as a
    // single name.
    EXPECT_EQ(fresh.ReadString("Shown hint names"), QStringLiteral("one,two"));
    EXPECT_EQ(QFile::permissions(HivePath(HKEY_CURRENT_USER)) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

TEST_F(SettingsTest, ShutDownWithoutAccountLeavesThePasswordOut)
{
    TMainSettings s;
    // A password without a user name, as may remain once the account is cleared. Writing it would
    // keep it in the file for no one.
    s.WebPassword = "stale";
    TRegistry fresh(HKEY_CURRENT_USER);
    ASSERT_TRUE(fresh.OpenKey(kProductKey + "\\Shutdown2", true));
    WriteShutdownSettings(fresh, s);
    EXPECT_FALSE(fresh.ValueExists("Web_password"));
    // An empty tag list and colours that were never set leave no value behind, rather than an
    // empty one.
    EXPECT_FALSE(fresh.ValueExists("Used tags"));
    EXPECT_FALSE(fresh.ValueExists("Custom Colors"));
}

// A list that keeps accents apart searches its vowels with the default set:
// "@" stands for every vowel the letters carry, "#" for none of them.
TEST(DefaultVowelSet, EveryAccentedVowelIsAVowel)
{
    const QString dir = test::TempDir();
    // Run with both settings, so the result cannot depend on letters being treated as equal when
    // only their case differs.
    for (const TEquivSetting equiv : {eqCase, eqNone}) {
        const auto list = test::MakeList(dir + QStringLiteral("/acentos.lst"), kCharsetUTF8,
                                         {{QStringLiteral("pingüino"), 50},
                                          {QStringLiteral("cañón"), 50},
                                          {QStringLiteral("dýrð"), 50},
                                          {QStringLiteral("où"), 50}},
                                         equiv);
        const auto find = [&](const QString& pattern) {
            TWordFinder finder;
            // The brackets are added here because DefaultVowels() gives bare letters, while the
            // finder is passed the bracketed form that the settings hold.
            finder.InitFinder(list.get(), pattern, QStringLiteral("[") + DefaultVowels() + u']');
            TFoundWords found;
            finder.GetSortedMatches(list.get(), found, 1, 50, nullptr, 0, false);
            return found.Words();
        };
        // Each pattern replaces the accented letter by a sign for one letter. "@" must accept it,
        // and "#", which stands for a letter that is no vowel, must refuse it, so the two searches
        // give opposite results for the same word.
        EXPECT_EQ(find(QStringLiteral("ping@ino")), QStringList{QStringLiteral("pingüino")}) << equiv;
        EXPECT_EQ(find(QStringLiteral("ping#ino")), QStringList{}) << equiv;
        // The ý counts as a vowel too, while the ð is typed as it is and has to match itself.
        EXPECT_EQ(find(QStringLiteral("d@rð")), QStringList{QStringLiteral("dýrð")}) << equiv;
        EXPECT_EQ(find(QStringLiteral("o@")), QStringList{QStringLiteral("où")}) << equiv;
        EXPECT_EQ(find(QStringLiteral("o#")), QStringList{}) << equiv;
    }
}
