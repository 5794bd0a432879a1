#pragma once
// The settings the main window reads from the product key when it is created
// and writes back at shut-down, as one record with its reader and writer, so
// the rules can be exercised without a window.

#include "base/Font.h"
#include "base/GeneralProcs.h"
#include "base/PuzzleTypes.h"
#include "platform/Registry.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace qlx {

constexpr uint32_t kDefaultSelectionColor = 0x80FFFF;
constexpr uint32_t clWindowTextColor = 0x80000008;
constexpr int kMaxRecentFiles = 5;
constexpr int kMaxDefGridSize = 50;

// The stored first 17 bytes of the grid-insight options.
struct TGridInsightStored {
    bool Enabled = false, DuplicateWords = true, DuplicateSubStrings = false, Spelling = false, Forced = true,
         NoFit = true, NoIntersect = true, NoIntersects = true, FullFill = true;
    int32_t Timeout = 4; // seconds
    int32_t Reserved = 0;
};

struct TListAutoBackupOptions {
    double MaxAgeMonths = 6;
    double MaxSizeGB = 1;
};

enum TThemeColorOption : uint8_t { ThemeColBold = 1, ThemeColColored = 2 };
// The bit of one answer kind in the stored "Uppercase answers" mask.
constexpr uint8_t UpperCaseBit(TUpperCaseAnswer a)
{
    return uint8_t(1u << int(a));
}

// Fonts as stored: the font plus its pitch (0 default, 1 variable, 2 fixed).
struct TStoredFont {
    TFont font;
    uint8_t pitch = 0;
};

struct TMainSettings {
    // Web service account.
    // WebPassword is the scrambled text the hive holds ("Web_password").
    QString WebUsername, WebPassword, WebDomain;
    bool ShowRecentCluesFirst = false;
    TStoredFont WordListFont, DatabaseFont;
    QString DatabaseDir;
    int32_t UseCount = 0;
    bool HasCustomColors = false;
    QStringList CustomColors;
    bool FindWordSortByLength = false, ClueSqWrapOff = false, ClueSqWrapAll = false;
    int32_t ClueSqMaxDataClue = 0;
    TGridInsightStored GridInsightOptions;
    int32_t RefillNumSmall = 10, RefillNumLarge = 100;
    bool AlwaysShowusedWordsAutofill = false;
    QStringList UsedTagList;
    int32_t V11fullinst = 0;
    int32_t AutofindAlternatives = 0, ShowInfoOnOpen = 0, ExportSameFolder = 0;
    uint32_t CursorColor = 255, PuzVisColor = 0xFF0000;
    int32_t SmoothCursorDrawing = 1, ShowCharCount = 0;
    uint32_t SelCol = kDefaultSelectionColor, SelColTxt = 0x80, SelKeyCol = 0xFF, StyleCheckCol = 0xFF00FF,
             ThemeFillCol = 0x808000, NewClueSqCol = 0xFF;
    uint8_t ThemeColorOptions = ThemeColBold | ThemeColColored;
    std::array<uint32_t, 4> GridInsightColors{0x0000FF, 0xFF0000, 0xFF00FF, 0x008080};
    std::array<int32_t, 4> PageSetup{2500, 2300, 2400, 2300}; // top, bottom, left, right
    int32_t DefDatClue = 0;
    bool MakeBackups = false;
    int64_t AutoBackUpSeconds = 120; // 0: no recovery copies
    bool RightDownToggle = true;
    int32_t DefCharSet = 0;
    bool ClueOrderByDirection = false;
    bool VantrelAuto = true, VantrelAutoAlways = false;
    uint8_t UppercaseAnswers = 0;
    int32_t CheckIntersections = 0, AutoFindShowScores = 0;
    bool ShowNewAtStart = true;
    bool NoURLs = false;
    bool UseDatabaseWordFormat = false, PunctInsensitiveClueSorting = false;
    bool NoOrphaning = false;
    bool DefShowNumbers = true;
    int32_t EnglishLanguage = 0;
    int32_t ClueGutterRatio = 5, ClueWidthRatio = 50, ClueColumnSpace = 6;
    QStringList RecentFiles;
    TListUsageRec ListUsages;
    TSpellRec SpellRec;
    QString SpellLocale;
    // Folders (with "/" and no trailing separator unless said).
    QString ListDir, ThemeListDir, SettingFile, TemplateDir, ExportFormatDir, CurrentFolder, GridLibraryDir,
        DefTemplate, NoClueTxt;
    QString ListBackupDir; // with trailing "/"
    TListAutoBackupOptions ListAutoBackupOptions;
    int32_t DefX = 15, DefY = 15;
    QStringList ClueDropDefaults;
    bool NoCitationAdd = false;
    QString Vowels;
    QString AnagramList, SpellList;
    QString HTMLExtension = QStringLiteral(".html");
    uint32_t ShownHints = 0;
    QStringList ShownHintNames;
    bool GlobalListUsage = false;
    QStringList GlobalAutoFindLists;
    QString GlobalDefaultList;
    bool GridInsightAutoFill = true; // the grid-insight check uses the fill settings
    QString GridInsightList;
    int32_t GridInsightMinScore = 0, GridInsightSubStringLength = 0;
    QStringList ExtraClueGridColumns;
    bool ShowClueGridHeaders = false;
    int32_t AllowClueGridEditing = 1, AllowClueGridTips = 1;
    int32_t ReviewCitations = 0;
    uint32_t ReviewCitationColor = 0x808080;
    int32_t ReviewSpacing = 0, ReviewFontSize = 0, ReviewTags = 1, ReviewClueAnswerSpacing = 55;
    uint32_t ReviewTagColor = 0x3CB371;
    bool HideObsolete = true;
};

// What reading needs besides the key.
struct TSettingsEnv {
    QString exeDir; // program folder, no trailing "/"
    QString defaultName = QStringLiteral("Default"); // of config.ini
    QString languageCode = QStringLiteral("EN"); // of config.ini
    int ansiCodePage = 1252; // the system's ANSI code page
    bool windows11 = false; // the newest system look
    // Loads the word lists of the list folder (and the theme lists) and
    // returns the names of the loaded lists; may raise.
    std::function<QStringList(const QString& listDir, const QString& themeListDir)> loadWordLists;
};

// The display name of the clue-database field "Date".
QString DateFieldDisplayName();
// The default vowels (kept enclosed in "[" and "]").
QString DefaultVowels();

// Reads every setting in the stored order. Missing or mistyped integers are
// written back with their default. Values of older versions are converted.
void ReadMainSettings(TRegistry& reg, const TSettingsEnv& env, TMainSettings& s);

// Writes the values kept at shut-down, in their fixed order.
void WriteShutdownSettings(TRegistry& reg, const TMainSettings& s);

// Writes the values the preferences dialog edits (when its "save as
// default" box is ticked), the citation switch last.
void WritePrefSettings(TRegistry& reg, const TMainSettings& s);

// Binary records as stored (little-endian, packed).
QByteArray PackFont(const TStoredFont& f);
bool UnpackFont(const QByteArray& data, TStoredFont& f);
QByteArray PackGridInsight(const TGridInsightStored& g);
bool UnpackGridInsight(const QByteArray& data, TGridInsightStored& g);

} // namespace qlx
