/*
 * Fills a TMainSettings from the registry at start-up and writes it back in two separate groups,
 * one at shutdown and one for the preferences. ReadMainSettings calls one reader for each group of
 * values, and the readers put defaults in place of much that is missing or unusable. The order
 * counts: the folders are needed to load the word lists, and the names of the loaded lists then
 * decide which stored list names are kept. Some readers also move values of older versions to
 * their present names, so reading can change the registry.
 */
#include "settings/MainSettings.h"

#include "base/PreferenceRanges.h"

#include "base/GeneralProcs.h"

#include "base/CodePages.h"
#include "base/Language.h"
#include "base/LetterMaps.h"

#include "platform/MsgBox.h"
#include "platform/SecretStore.h"
#include "settings/ProductRegistry.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace qlx {

namespace {

const QString kWordsFontData = QStringLiteral("Words Font Data");
const QString kWordsFont = QStringLiteral("Words Font");
const QString kCourierNew = QStringLiteral("Courier New");
const QString kCourierNewChosen = QStringLiteral("Courier New v11");
const QString kConsolas = QStringLiteral("Consolas");

// The byte order is fixed as little-endian, so a stored block does not depend on the machine. The
// four bytes from offset on must lie within the array.
void PutInt(QByteArray& b, int offset, int32_t v)
{
    qToLittleEndian<int32_t>(v, b.data() + offset);
}

// Counterpart of PutInt. The callers check the size of the block before they read from it.
int32_t GetInt(const QByteArray& b, int offset)
{
    return qFromLittleEndian<int32_t>(b.constData() + offset);
}

// Reads a binary value of exactly the given size; false when missing, of
// another type or of another size.
bool ReadBlock(TRegistry& reg, const QString& name, int size, QByteArray& out)
{
    // The size is checked again on the bytes actually returned, so after true a caller may index
    // the whole block. After false the content of out is not to be used.
    try {
        if (reg.GetDataType(name) != TRegDataType::rdBinary || reg.GetDataSize(name) != size)
            return false;
        out = reg.ReadBinary(name);
        return out.size() == size;
    } catch (const ERegistryException&) {
        return false;
    }
}

// Reads an integer inside an error guard; def when missing or mistyped
// (nothing is written).
int32_t ReadIntGuarded(TRegistry& reg, const QString& name, int32_t def)
{
    try {
        return reg.ReadInteger(name);
    } catch (const ERegistryException&) {
        return def;
    }
}

// A number of the table of ranges: within its dialog's range, or the
// default (also when missing or mistyped).
int32_t ReadRangedInt(TRegistry& reg, const QString& name)
{
    // The name must be in the table of ranges, since the result is dereferenced at once. A new
    // ranged setting therefore needs its table entry before it can be read here.
    const TPreferenceRange& r = *PreferenceRangeOf(name);
    return int32_t(HeldToRange(r, ReadRegIntDef(reg, name, int32_t(r.Default))));
}

// The same for a number stored as a floating-point value; raises as
// ReadFloat when missing or mistyped.
bool ReadBoolGuarded(TRegistry& reg, const QString& name, bool def)
{
    // Turns the exception of ReadBool into def, and writes nothing back.
    try {
        return reg.ReadBool(name);
    } catch (const ERegistryException&) {
        return def;
    }
}

// "/a/SETTINGS.BIN" gives "/a". A name without a slash gives an empty string, and so does a file
// directly under the root, where the slash is at position 0.
QString FolderOf(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : file.left(slash);
}

QStringList TrimmedNonEmpty(const QStringList& items)
{
    QStringList out;
    for (const QString& s : items) {
        const QString t = s.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// The Windows code pages for Western, Greek, Turkish, Central European, Cyrillic and Baltic text.
// ReadFonts prefers Consolas for these, and for others only under Windows 11.
bool AnsiCodePageIsNamedCharset(int cp)
{
    return cp == 1252 || cp == 1253 || cp == 1254 || cp == 1250 || cp == 1251 || cp == 1257;
}

// The binary block carries size, colour, pitch and style, and the font name is a string of its
// own. Without a valid block the stored name is not read either, and the whole font becomes the
// default.
void ReadFonts(TRegistry& reg, const TSettingsEnv& env, TMainSettings& s)
{
    const bool modernMono = env.windows11 || AnsiCodePageIsNamedCharset(env.ansiCodePage);
    QByteArray data;
    if (ReadBlock(reg, kWordsFontData, 12, data) && UnpackFont(data, s.WordListFont)) {
        QString name = reg.ReadString(kWordsFont);
        // A plain "Courier New" counts as an old default and may become Consolas. The marked name
        // shows a deliberate choice and turns back into "Courier New", so the two tests must not
        // both run on one name.
        if (name == kCourierNew && modernMono)
            name = kConsolas;
        else if (name == kCourierNewChosen)
            name = kCourierNew;
        s.WordListFont.font.SetName(name);
    } else {
        s.WordListFont = TStoredFont{TFont(modernMono ? kConsolas : kCourierNew, 10), 0};
        s.WordListFont.font.SetColor(clWindowTextColor);
    }

    if (ReadBlock(reg, QStringLiteral("Database Font Data"), 12, data) && UnpackFont(data, s.DatabaseFont)) {
        s.DatabaseFont.font.SetName(reg.ReadString(QStringLiteral("Fuente De La Base De Datos")));
    } else {
        // An application font sized in pixels reports a point size of -1; 9 is taken then.
        const QFont app = QGuiApplication::font();
        s.DatabaseFont = TStoredFont{TFont(app.family(), app.pointSize() > 0 ? app.pointSize() : 9), 0};
    }
}

// Reads all folders inside one guard, so an exception at one value leaves the later ones unread.
// The block after it then repairs the result as a whole.
void ReadFolders(TRegistry& reg, const TSettingsEnv& env, TMainSettings& s)
{
    bool failed = false;
    try {
        s.ListDir = WithoutSlash(reg.ReadString(QStringLiteral("List Dir")));
        s.ThemeListDir = s.ListDir + QStringLiteral("/Themes");
        s.SettingFile = NormalizePath(reg.ReadString(QStringLiteral("Settings File")));
        s.TemplateDir = WithoutSlash(reg.ReadString(QStringLiteral("Template Dir")));
        if (!s.SettingFile.isEmpty()) {
            // The export folder lies beside the settings file, so "/a/SETTINGS.BIN" gives
            // "/a/Exports/". It is created at once.
            s.ExportFormatDir = FolderOf(s.SettingFile) + QStringLiteral("/Exports/");
            QDir().mkpath(s.ExportFormatDir);
        }
        s.CurrentFolder = WithoutSlash(reg.ReadString(QStringLiteral("Puzzle Dir")));
        if (s.CurrentFolder.isEmpty())
            s.CurrentFolder = env.exeDir + QStringLiteral("/Rompecabezas");
        s.GridLibraryDir = WithoutSlash(reg.ReadString(QStringLiteral("Grid Library")));
        if (s.GridLibraryDir.isEmpty())
            s.GridLibraryDir = s.TemplateDir + QStringLiteral("/Grids");
        s.DefTemplate = env.defaultName;
        // Unset, a clue without text prints as "Ninguna pista"; an empty
        // value the user stored prints nothing.
        s.NoClueTxt = reg.ValueExists(QStringLiteral("No Clue text")) ? reg.ReadString(QStringLiteral("No Clue text"))
                                                                      : QStringLiteral("Ninguna pista");
    } catch (const ERegistryException&) {
        failed = true;
    }
    // The list folder, settings file and template folder stand or fall together: if one is empty,
    // all three are set to the program's folder, even when the other two were read. The export,
    // grid and puzzle folders are replaced only where they hold nothing usable.
    if (failed || s.ListDir.isEmpty() || s.SettingFile.isEmpty() || s.TemplateDir.isEmpty()) {
        s.ListDir = env.exeDir;
        s.ThemeListDir = s.ListDir + QStringLiteral("/Themes");
        s.SettingFile = env.exeDir + QStringLiteral("/SETTINGS.BIN");
        s.TemplateDir = env.exeDir;
        s.NoClueTxt = QStringLiteral("Ninguna pista");
        if (s.ExportFormatDir.isEmpty())
            s.ExportFormatDir = env.exeDir + QStringLiteral("/Exports/");
        // "/Grids" alone is what the code above builds from an empty template folder. It counts as
        // unset and is built again from the new template folder.
        if (s.GridLibraryDir.isEmpty() || s.GridLibraryDir == QStringLiteral("/Grids"))
            s.GridLibraryDir = s.TemplateDir + QStringLiteral("/Grids");
        if (s.CurrentFolder.isEmpty())
            s.CurrentFolder = env.exeDir + QStringLiteral("/Rompecabezas");
        s.DefTemplate = env.defaultName;
    }

    // Word-list backups.
    // Only a missing value gives the default folder: an empty one means the
    // setter turned backups off.
    const bool backupStored = reg.ValueExists(QStringLiteral("List Backup Dir"));
    const QString backupDir = reg.ReadString(QStringLiteral("List Backup Dir"));
    s.ListBackupDir = !backupStored ? s.ListDir + QStringLiteral("/Backups/")
        : backupDir.isEmpty()       ? QString()
                                    : NormalizePath(backupDir);
    // An empty folder must stay empty, since it means that backups are off; a slash added to it
    // would name the root folder.
    if (!s.ListBackupDir.isEmpty() && !s.ListBackupDir.endsWith(QLatin1Char('/')))
        s.ListBackupDir += QLatin1Char('/');
    // Each limit is the one the history page shows: the stored number held
    // to the table of ranges, or the table's default when none was ever
    // confirmed (or it was stored as something else than a number). Free
    // space never sets a limit: a small disk would delete the only backup.
    const auto limit = [&reg](const QString& name) {
        const TPreferenceRange& range = *PreferenceRangeOf(name);
        try {
            if (reg.ValueExists(name))
                return HeldToRange(range, reg.ReadFloat(name));
        } catch (const ERegistryException&) {
        }
        return range.Default;
    };
    s.ListAutoBackupOptions.MaxAgeMonths = limit(QStringLiteral("List backup max age"));
    s.ListAutoBackupOptions.MaxSizeGB = limit(QStringLiteral("List backup max size"));
}

// Case is ignored, so a stored list name that differs from the loaded one only in case is
// accepted. The settings then keep the stored spelling.
bool Contains(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

QString DateFieldDisplayName()
{
    return QStringLiteral("Fecha");
}

// The letters come without brackets; ReadWordToolOptions puts them on.
QString DefaultVowels()
{
    // Every vowel the program's letters carry, accented or not.
    return QStringLiteral("AEIOUÀÁÂÃÅÄÆÈÉÊËÌÍÎÏÒÓÔÕÖØŒÙÚÛÜÝŸaeiouàáâãåäæèéêëìíîïòóôõöøœùúûüýÿ");
}

namespace {

// The set earlier versions wrote as their default, which lacked some
// vowels: read as today's default.
const QString kEarlierDefaultVowels = QStringLiteral("AEIOUÀÁÂÃÅÄÆÈÉÊËÌÍÎÏÒÓÔÕÖÚÛaeiouàáâãåäæèéêëìíîïòóôõöúû");

} // namespace

// The layout is size at 0, colour at 4, pitch at 8 and style at 9; bytes 10 and 11 stay zero. The
// name is not part of it, so whoever stores a font must write the name separately.
QByteArray PackFont(const TStoredFont& f)
{
    QByteArray b(12, '\0');
    PutInt(b, 0, f.font.Size());
    PutInt(b, 4, int32_t(f.font.Color()));
    b[8] = char(f.pitch);
    b[9] = char(f.font.Style());
    return b;
}

// Leaves f as it was when the size is not 12, and does not touch the name in any case. Only the
// low four bits of the style byte are kept, so a stored 0x13 reads as 0x03.
bool UnpackFont(const QByteArray& data, TStoredFont& f)
{
    if (data.size() != 12)
        return false;
    f.font.SetSize(GetInt(data, 0));
    f.font.SetColor(uint32_t(GetInt(data, 4)));
    f.pitch = uint8_t(data[8]);
    f.font.SetStyle(uint8_t(data[9]) & 0x0F);
    return true;
}

// Nine flags of one byte each, then Timeout at 9 and Reserved at 13, make 17 bytes. The order of
// the array is the stored format: a flag moved here but not in UnpackGridInsight would silently
// change the meaning of saved options.
QByteArray PackGridInsight(const TGridInsightStored& g)
{
    QByteArray b(17, '\0');
    const bool flags[9] = {g.Enabled, g.DuplicateWords, g.DuplicateSubStrings, g.Spelling, g.Forced,
                           g.NoFit,   g.NoIntersect,    g.NoIntersects,        g.FullFill};
    for (int i = 0; i < 9; ++i)
        b[i] = flags[i] ? 1 : 0;
    PutInt(b, 9, g.Timeout);
    PutInt(b, 13, g.Reserved);
    return b;
}

// Needs the same flag order as PackGridInsight. Any byte other than zero counts as true, and a
// block of another size leaves g unchanged.
bool UnpackGridInsight(const QByteArray& data, TGridInsightStored& g)
{
    if (data.size() != 17)
        return false;
    bool* flags[9] = {&g.Enabled, &g.DuplicateWords, &g.DuplicateSubStrings, &g.Spelling, &g.Forced,
                      &g.NoFit,   &g.NoIntersect,    &g.NoIntersects,        &g.FullFill};
    for (int i = 0; i < 9; ++i)
        *flags[i] = data[i] != 0;
    g.Timeout = GetInt(data, 9);
    g.Reserved = GetInt(data, 13);
    return true;
}

namespace {

// Web account; the plain password of older versions moves to the current
// value and is deleted.
void ReadWebAccount(TRegistry& reg, TMainSettings& s)
{
    s.WebUsername = reg.ReadString(QStringLiteral("username"));
    if (!s.WebUsername.isEmpty()) {
        // The desktop's secret store holds it; an older entry of the
        // settings file moves there.
        s.WebPassword = ReadSecret(reg, QStringLiteral("Web_password"));
        s.WebDomain = reg.ReadString(QStringLiteral("domain"));
    }
    // The old value is taken over only when no current password was found and it is not empty, but
    // it is deleted in either case, so this runs once. A registry error ends the move without
    // stopping the start-up.
    try {
        if (reg.ValueExists(QStringLiteral("password"))) {
            const QString old = reg.ReadString(QStringLiteral("password"));
            if (s.WebPassword.isEmpty() && !old.isEmpty()) {
                // Stored hives hold the scrambled form; the plain text never
                // stays in the settings.
                s.WebPassword = ScrambleText(old, kWebPasswordKey);
                WriteSecret(reg, QStringLiteral("Web_password"), s.WebPassword);
            }
            reg.DeleteValue(QStringLiteral("password"));
            ProtectUserHive();
        }
        // The assistant's key, put in the settings file by hand, moves into
        // the desktop's store at the first start that has one.
        if (reg.ValueExists(QStringLiteral("Assistant key")))
            ReadSecret(reg, QStringLiteral("Assistant key"));
    } catch (const ERegistryException&) {
    }
}

// The database folder, the custom colours and the word-finder, clue-square,
// checker and refill options.
void ReadGeneralOptions(TRegistry& reg, const TSettingsEnv& env, TMainSettings& s)
{
    s.DatabaseDir = NormalizePath(reg.ReadString(QStringLiteral("Database Dir")));
    // The path ends in a slash whether it was stored or made up here.
    if (s.DatabaseDir.isEmpty())
        s.DatabaseDir = env.exeDir + QLatin1Char('/');
    if (!s.DatabaseDir.endsWith(QLatin1Char('/')))
        s.DatabaseDir += QLatin1Char('/');
    s.UseCount = ReadRegIntDef(reg, QStringLiteral("Use Count"), 0);
    const QString colors = reg.ReadString(QStringLiteral("Custom Colors"));
    // Remembers whether there were colours at all, so that WriteShutdownSettings writes the value
    // only when there is something to write.
    s.HasCustomColors = !colors.isEmpty();
    s.CustomColors = s.HasCustomColors ? SplitCommaText(colors, TCommaBlanks::Keep) : QStringList();
    // Unlike the two wrap options below, this default is also written back, so the value exists
    // from the next start on.
    try {
        s.FindWordSortByLength = reg.ReadBool(QStringLiteral("Find by length"));
    } catch (const ERegistryException&) {
        s.FindWordSortByLength = false;
        reg.WriteBool(QStringLiteral("Find by length"), false);
    }
    s.ClueSqWrapOff = ReadBoolGuarded(reg, QStringLiteral("Wrap off"), false);
    s.ClueSqWrapAll = ReadBoolGuarded(reg, QStringLiteral("Wrap letters"), false);
    s.ClueSqMaxDataClue = ReadRegIntDef(reg, QStringLiteral("Max clue square length"), 0);
    // A missing block or one of another size leaves the options that s already held.
    QByteArray block;
    if (ReadBlock(reg, QStringLiteral("GridInsight options"), 17, block))
        UnpackGridInsight(block, s.GridInsightOptions);
    s.RefillNumSmall = ReadRangedInt(reg, QStringLiteral("Refill small"));
    s.RefillNumLarge = ReadRangedInt(reg, QStringLiteral("Refill large"));
    s.AlwaysShowusedWordsAutofill = ReadRegIntDef(reg, QStringLiteral("Show used words"), 0) != 0;
    // The sort ignores case but removeDuplicates compares exactly, so "Tag" and "tag" both stay.
    s.UsedTagList = TrimmedNonEmpty(SplitCommaText(reg.ReadString(QStringLiteral("Used tags")), TCommaBlanks::Keep));
    s.UsedTagList.sort(Qt::CaseInsensitive);
    s.UsedTagList.removeDuplicates();
    s.V11fullinst = ReadRegIntDef(reg, QStringLiteral("V11fullinst"), 0);
    s.AutofindAlternatives = ReadRegIntDef(reg, QStringLiteral("Autofind Alternatives"), 0);
    s.ShowInfoOnOpen = ReadRegIntDef(reg, QStringLiteral("Info on open"), 0);
    s.ExportSameFolder = ReadRegIntDef(reg, QStringLiteral("Export same folder"), 0);
}

// The cursor and selection colours, the style-check, theme and clue-square
// colours and those of the checker's findings.
void ReadColours(TRegistry& reg, TMainSettings& s)
{
    // Colours are unsigned here but stored as signed integers. The casts keep all 32 bits:
    // 0xFF000000 is stored as -16777216 and comes back unchanged.
    s.CursorColor = uint32_t(ReadRegIntDef(reg, QStringLiteral("Cursor Colour"), 255));
    s.PuzVisColor = uint32_t(ReadRegIntDef(reg, QStringLiteral("Puz vis col"), 0xFF0000));
    s.SmoothCursorDrawing = ReadRegIntDef(reg, QStringLiteral("Smooth Cursor"), 1);
    s.ShowCharCount = ReadRegIntDef(reg, QStringLiteral("Show char count"), 0);
    s.SelCol = uint32_t(ReadRegIntDef(reg, QStringLiteral("Selected Background"), int32_t(kDefaultSelectionColor)));
    // A stored clDefault is treated like a missing value and gives the same selection colour.
    if (s.SelCol == clDefault)
        s.SelCol = kDefaultSelectionColor;
    s.SelColTxt = uint32_t(ReadRegIntDef(reg, QStringLiteral("Selected Foreground"), 0x80));
    s.SelKeyCol = uint32_t(ReadRegIntDef(reg, QStringLiteral("Selected Keyword"), 0xFF));
    s.StyleCheckCol = uint32_t(ReadRegIntDef(reg, QStringLiteral("Style check color"), 0xFF00FF));
    s.ThemeFillCol = uint32_t(ReadRegIntDef(reg, QStringLiteral("Theme slot"), 0x808000));
    s.NewClueSqCol = uint32_t(ReadRegIntDef(reg, QStringLiteral("New clue square color"), 0xFF));
    // Only the two lowest bits are used: a stored 7 reads as 3, and a stored 4 as 0.
    s.ThemeColorOptions = uint8_t(ReadRegIntDef(reg, QStringLiteral("Theme options"), 3) & 3);
    QByteArray block;
    // Four colours of four bytes each, at 0, 4, 8 and 12. If the block is missing or has another
    // size, the colours in s stay.
    if (ReadBlock(reg, QStringLiteral("GridInsight colors"), 16, block)) {
        for (int i = 0; i < 4; ++i)
            s.GridInsightColors[i] = uint32_t(GetInt(block, i * 4));
    }
}

// Page margins, backups, the cursor toggle and the default character set.
void ReadPageAndBackupOptions(TRegistry& reg, const TSettingsEnv& env, TMainSettings& s)
{
    s.PageSetup[0] = ReadRangedInt(reg, QStringLiteral("Top Margin"));
    s.PageSetup[1] = ReadRangedInt(reg, QStringLiteral("Bottom Margin"));
    s.PageSetup[2] = ReadRangedInt(reg, QStringLiteral("Left Margin"));
    s.PageSetup[3] = ReadRangedInt(reg, QStringLiteral("Right Margin"));
    s.DefDatClue = ReadRegIntDef(reg, QStringLiteral("Def Database clue"), 0);
    // Only a stored 1 switches backups on; any other number reads as off.
    s.MakeBackups = ReadRegIntDef(reg, QStringLiteral("Make backups"), 0) == 1;
    // Minutes to seconds in 64 bits; a negative period means no copies.
    s.AutoBackUpSeconds = int64_t(ReadRangedInt(reg, QStringLiteral("Auto Backup min"))) * 60;
    s.RightDownToggle = ReadRegIntDef(reg, QStringLiteral("RD toggle"), 1) == 1;
    s.DefCharSet = ReadRegIntDef(reg, QStringLiteral("Def char set"), 1);
    // The value 1, which is also the default, is not used as it is but gives way to the character
    // set that belongs to the system's ANSI code page.
    if (s.DefCharSet == 1)
        s.DefCharSet = CodePageToCharset(uint32_t(env.ansiCodePage));
}

// How answers are ordered and written; the separate clue-square capitals of
// older versions join the answers' value and are deleted.
void ReadAnswerFormats(TRegistry& reg, TMainSettings& s)
{
    s.ClueOrderByDirection = ReadRegIntDef(reg, QStringLiteral("Clues by direc"), 0) == 1;
    // Two switches share this number. The default 1 sets VantrelAuto alone, 2 sets
    // VantrelAutoAlways alone, and 3 sets both; WritePrefSettings packs the same bits.
    const int32_t vantrel = ReadRegIntDef(reg, QStringLiteral("Auto Vantrel format"), 1);
    s.VantrelAuto = vantrel & 1;
    s.VantrelAutoAlways = vantrel & 2;
    s.UppercaseAnswers = uint8_t(ReadRegIntDef(reg, QStringLiteral("Uppercase answers"), 0) & 0x0F);
    // Only an old value of 1 adds its bit, but the old value is deleted either way, so the move is
    // made once. If the registry raises an error, a bit already added still holds for this run.
    try {
        if (reg.ValueExists(QStringLiteral("Uppercase clue sq"))) {
            if (ReadIntGuarded(reg, QStringLiteral("Uppercase clue sq"), 0) == 1)
                s.UppercaseAnswers |= UpperCaseBit(TUpperCaseAnswer::UpperClueSq);
            reg.DeleteValue(QStringLiteral("Uppercase clue sq"));
            reg.WriteInteger(QStringLiteral("Uppercase answers"), s.UppercaseAnswers);
        }
    } catch (const ERegistryException&) {
    }
}

// Intersection checks, start-up, links, clue databases, numbers, language
// and the clue columns.
void ReadClueOptions(TRegistry& reg, TMainSettings& s)
{
    s.CheckIntersections = ReadRegIntDef(reg, QStringLiteral("Check Intersects"), 0);
    s.AutoFindShowScores = ReadRegIntDef(reg, QStringLiteral("AutoFind scores"), 0);
    s.ShowNewAtStart = ReadRegIntDef(reg, QStringLiteral("New at start up"), 1) == 1;
    s.NoURLs = ReadRegIntDef(reg, QStringLiteral("No URLs"), 0) == 1;
    // Packed in the same way: a stored 2 leaves UseDatabaseWordFormat off and turns
    // PunctInsensitiveClueSorting on.
    const int32_t dbFormats = ReadRegIntDef(reg, QStringLiteral("Database formats"), 0);
    s.UseDatabaseWordFormat = dbFormats & 1;
    s.PunctInsensitiveClueSorting = dbFormats & 2;
    s.NoOrphaning = ReadRegIntDef(reg, QStringLiteral("No orphan clues"), 0) == 1;
    s.DefShowNumbers = ReadRegIntDef(reg, QStringLiteral("Edit with nums"), 1) == 1;
    s.EnglishLanguage = ReadRegIntDef(reg, QStringLiteral("British English"), 0);
    s.ClueGutterRatio = ReadRangedInt(reg, QStringLiteral("Clue Gutter"));
    s.ClueWidthRatio = ReadRangedInt(reg, QStringLiteral("Clue Width"));
    s.ClueColumnSpace = ReadRangedInt(reg, QStringLiteral("Column Space"));
}

// Recent files: a stored count never makes more than the list can hold.
void ReadRecentFiles(TRegistry& reg, TMainSettings& s)
{
    s.RecentFiles.clear();
    const int32_t recent = ReadRegIntDef(reg, QStringLiteral("Recent Files"), 0);
    // Blank entries do not count towards the limit, so the index can pass kMaxRecentFiles. The
    // bound of 1000 ends the loop when a damaged count is huge and the entries are blank.
    for (int32_t i = 0; i < recent && s.RecentFiles.size() < kMaxRecentFiles && i < 1000; ++i) {
        const QString f = reg.ReadString(QStringLiteral("File_") + QString::number(i)).trimmed();
        if (!f.isEmpty())
            s.RecentFiles << f;
    }
}

// The lists' usage record and the spelling options.
void ReadListUsageAndSpelling(TRegistry& reg, TMainSettings& s)
{
    // A block must have the right size and also be accepted by FromBytes; if either fails, the
    // record in s stays as it was.
    QByteArray block;
    if (ReadBlock(reg, QStringLiteral("List Usage"), TListUsageRec::StoredSize, block)) {
        if (auto usage = TListUsageRec::FromBytes(block))
            s.ListUsages = *usage;
    }
    if (ReadBlock(reg, QStringLiteral("Spell data"), TSpellRec::StoredSize, block)) {
        if (auto spell = TSpellRec::FromBytes(block))
            s.SpellRec = *spell;
    }
    // Comes after the block is read, so the minimum holds for a stored record as well as for the
    // one s started with.
    if (s.SpellRec.MinSpellLen < 2)
        s.SpellRec.MinSpellLen = 2;
    s.SpellLocale = reg.ReadString(QStringLiteral("Spell Locale"));
    // value(0) gives an empty string when the system names no language, where an index would fail.
    if (s.SpellLocale.isEmpty())
        s.SpellLocale = QLocale::system().uiLanguages().value(0);
}

// The word lists are loaded here, before the settings that name lists.
// Answers the names of the lists loaded.
QStringList LoadWordLists(const TSettingsEnv& env, const TMainSettings& s)
{
    // Without a loader, or when loading throws anything at all, the answer is an empty list and
    // the start-up goes on. The readers that follow then find none of the stored list names loaded
    // and use their defaults.
    QStringList loaded;
    if (env.loadWordLists) {
        try {
            loaded = env.loadWordLists(s.ListDir, s.ThemeListDir);
        } catch (...) {
            MsgBox(QStringLiteral("Existe un problema con una de sus listas de palabras"),
                   QStringLiteral("Listas de palabras"), MB_OK | MB_ICONERROR);
        }
    }
    return loaded;
}

// Clue drop-down items; the one-per-line value of older versions is
// rewritten as the current one.
void ReadClueDropItems(TRegistry& reg, TMainSettings& s)
{
    if (reg.ValueExists(QStringLiteral("Clue drop defaults"))) {
        try {
            // "\r\n" stands first in the pattern so that the pair counts as one break: "a\r\nb"
            // gives "a" and "b". Empty lines are dropped.
            const QStringList old = reg.ReadString(QStringLiteral("Clue drop defaults"))
                                        .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
            // The new value is written before the old one is deleted. If the write fails, the old
            // value is still there for the next start.
            reg.WriteString(QStringLiteral("Clue drop items"), JoinCommaText(old, TCommaBlanks::Keep));
            reg.DeleteValue(QStringLiteral("Clue drop defaults"));
        } catch (const ERegistryException&) {
        }
    }
    // Read after the move above, so that items just converted are picked up in the same start.
    s.ClueDropDefaults = SplitCommaText(reg.ReadString(QStringLiteral("Clue drop items")), TCommaBlanks::Keep);
    s.NoCitationAdd = ReadRegIntDef(reg, QStringLiteral("Clue drop add"), 0) == 1;
}

// The list a list setting falls back on.
QString DefaultList(const TSettingsEnv& env, const QStringList& loaded)
{
    return DefaultWordListName(env.defaultName, env.languageCode, loaded);
}

// The vowels (a bracketed set), the anagram and spelling lists, the web
// pages' extension and the hints already shown. A list that is not loaded
// (an older setup named lists none has) gives way to the default list.
void ReadWordToolOptions(TRegistry& reg, const TSettingsEnv& env, const QStringList& loaded, TMainSettings& s)
{
    // The brackets come off before the check and go back on after it, so "[aeiou]" and "aeiou" are
    // both accepted and s.Vowels ends up with exactly one pair added here.
    QString vowels = reg.ReadString(QStringLiteral("Vowels"));
    if (vowels.startsWith(QLatin1Char('[')))
        vowels.remove(0, 1);
    if (vowels.endsWith(QLatin1Char(']')))
        vowels.chop(1);
    // A stored set that would break the patterns gives the default.
    if (!VowelLettersValid(vowels) || vowels == kEarlierDefaultVowels)
        vowels = DefaultVowels();
    vowels = QLatin1Char('[') + vowels + QLatin1Char(']');
    s.Vowels = vowels;
    s.AnagramList = reg.ReadString(QStringLiteral("Anagram List"));
    if (!Contains(loaded, s.AnagramList))
        s.AnagramList = DefaultList(env, loaded);
    s.SpellList = reg.ReadString(QStringLiteral("Spelling List"));
    if (!Contains(loaded, s.SpellList))
        s.SpellList = DefaultList(env, loaded);
    s.HTMLExtension = reg.ReadString(QStringLiteral("HTML Ext"));
    if (s.HTMLExtension.isEmpty())
        s.HTMLExtension = QStringLiteral(".html");
    s.ShownHints = uint32_t(ReadRegIntDef(reg, QStringLiteral("Shown hints"), 0));
    s.ShownHintNames = SplitCommaText(reg.ReadString(QStringLiteral("Shown hint names")), TCommaBlanks::Keep);
}

// Global lists: only names of loaded lists are kept.
void ReadGlobalLists(TRegistry& reg, const TSettingsEnv& env, const QStringList& loaded, TMainSettings& s)
{
    // Set before anything is read, so that there is a default list even when global lists are off
    // or a read fails.
    s.GlobalDefaultList = DefaultList(env, loaded);
    try {
        s.GlobalListUsage = reg.ReadBool(QStringLiteral("Use global lists"));
        if (s.GlobalListUsage) {
            // Cleared only when global lists are in use; otherwise the names already in s stay.
            // Stored names keep their order, and those that are not loaded are dropped.
            s.GlobalAutoFindLists.clear();
            const QString global = reg.ReadString(QStringLiteral("Global lists"));
            for (const QString& name : TrimmedNonEmpty(SplitCommaText(global, TCommaBlanks::Keep))) {
                if (Contains(loaded, name))
                    s.GlobalAutoFindLists << name;
            }
            const QString def = reg.ReadString(QStringLiteral("Global default list"));
            if (!def.isEmpty())
                s.GlobalDefaultList = def;
        }
    } catch (const ERegistryException&) {
        // An error turns global lists off as a whole, even if some names had already been
        // collected.
        s.GlobalListUsage = false;
    }
    // Covers the stored default too: a name that is no longer loaded gives way to the program's
    // default list.
    if (!Contains(loaded, s.GlobalDefaultList))
        s.GlobalDefaultList = DefaultList(env, loaded);
}

// The checker's own list and limits, unless it follows the fill's; a list
// that was not loaded gives way to the global default.
void ReadGridInsightList(TRegistry& reg, const QStringList& loaded, TMainSettings& s)
{
    // The switch, the score and the substring length must all be readable. If one raises an error,
    // the checker follows the fill, and the fields set before the error no longer matter for that
    // choice.
    try {
        s.GridInsightAutoFill = reg.ReadBool(QStringLiteral("GridInsight AutoFill"));
        if (!s.GridInsightAutoFill) {
            s.GridInsightList = reg.ReadString(QStringLiteral("GridInsight List"));
            s.GridInsightMinScore = int32_t(
                HeldToRange(QStringLiteral("GridInsight score"), reg.ReadInteger(QStringLiteral("GridInsight score"))));
            s.GridInsightSubStringLength = int32_t(HeldToRange(
                QStringLiteral("GridInsight substring"), reg.ReadInteger(QStringLiteral("GridInsight substring"))));
            if (!Contains(loaded, s.GridInsightList))
                s.GridInsightList = s.GlobalDefaultList;
        }
    } catch (const ERegistryException&) {
        s.GridInsightAutoFill = true;
    }
}

// The clue grid's columns, headers, editing and hints, and the review
// printout's options.
void ReadClueGridAndReview(TRegistry& reg, TMainSettings& s)
{
    // An empty value and a missing one are treated alike: both give the date column alone.
    const QString columns = reg.ReadString(QStringLiteral("Clue Grid Columns"));
    s.ExtraClueGridColumns
        = columns.isEmpty() ? QStringList{DateFieldDisplayName()} : SplitCommaText(columns, TCommaBlanks::Keep);
    s.ShowClueGridHeaders = ReadIntGuarded(reg, QStringLiteral("Clue Grid Headers"), 0) != 0;
    s.AllowClueGridEditing = ReadRegIntDef(reg, QStringLiteral("Clue Grid Editing"), 1);
    s.AllowClueGridTips = ReadRegIntDef(reg, QStringLiteral("Clue Grid hints"), 1);
    // The review options hold only what their dialog can set.
    s.ReviewCitations = ReadRangedInt(reg, QStringLiteral("Review cites"));
    // The colour is read only while citations are shown; otherwise s keeps the colour it had. The
    // tag colour below works the same way.
    if (s.ReviewCitations != 0)
        s.ReviewCitationColor = uint32_t(ReadRegIntDef(reg, QStringLiteral("Review cite color"), 0x808080));
    s.ReviewSpacing = ReadRangedInt(reg, QStringLiteral("Review spacing"));
    s.ReviewFontSize = ReadRangedInt(reg, QStringLiteral("Review fontsize"));
    s.ReviewTags = ReadRangedInt(reg, QStringLiteral("Review tags"));
    s.ReviewClueAnswerSpacing = ReadRangedInt(reg, QStringLiteral("Review answer pos"));
    if (s.ReviewTags != 0)
        s.ReviewTagColor = uint32_t(ReadRegIntDef(reg, QStringLiteral("Review tag color"), 0x3CB371));
    s.HideObsolete = ReadBoolGuarded(reg, QStringLiteral("Ocultar obsoleto"), true);
}

} // namespace

// Expects s to arrive with its own initial values, since several readers leave a field alone when
// its stored block is missing or invalid.
void ReadMainSettings(TRegistry& reg, const TSettingsEnv& env, TMainSettings& s)
{
    ReadWebAccount(reg, s);
    s.ShowRecentCluesFirst = ReadIntGuarded(reg, QStringLiteral("Recent clues"), 0) == 1;
    ReadFonts(reg, env, s);
    ReadGeneralOptions(reg, env, s);
    ReadColours(reg, s);
    ReadPageAndBackupOptions(reg, env, s);
    ReadAnswerFormats(reg, s);
    ReadClueOptions(reg, s);
    ReadRecentFiles(reg, s);
    ReadListUsageAndSpelling(reg, s);
    ReadFolders(reg, env, s);
    // Must follow ReadFolders, which sets the two folders the loader gets, and must come before
    // the readers that take the loaded names.
    const QStringList loaded = LoadWordLists(env, s);
    // A missing size gives 15; a stored 0 or negative number becomes 1, and a number that is too
    // large becomes kMaxDefGridSize.
    s.DefX = std::clamp(ReadRegIntDef(reg, QStringLiteral("Def X"), 15), 1, kMaxDefGridSize);
    s.DefY = std::clamp(ReadRegIntDef(reg, QStringLiteral("Def Y"), 15), 1, kMaxDefGridSize);
    ReadClueDropItems(reg, s);
    ReadWordToolOptions(reg, env, loaded, s);
    ReadGlobalLists(reg, env, loaded, s);
    // Needs the result of ReadGlobalLists, because a checker list that is not loaded is replaced
    // by GlobalDefaultList.
    ReadGridInsightList(reg, loaded, s);
    ReadClueGridAndReview(reg, s);
}

// Stores values that no preference writer below repeats, so the two functions can run in either
// order. Names and formats must match those the readers use.
void WriteShutdownSettings(TRegistry& reg, const TMainSettings& s)
{
    reg.WriteInteger(QStringLiteral("Edit with nums"), s.DefShowNumbers ? 1 : 0);
    reg.WriteString(QStringLiteral("username"), s.WebUsername);
    if (!s.WebUsername.isEmpty()) {
        WriteSecret(reg, QStringLiteral("Web_password"), s.WebPassword);
        reg.WriteString(QStringLiteral("domain"), s.WebDomain);
    }
    // An empty folder is not written, so the folder stored earlier remains.
    if (!s.CurrentFolder.isEmpty())
        reg.WriteString(QStringLiteral("Puzzle Dir"), s.CurrentFolder);
    reg.WriteString(QStringLiteral("HTML Ext"), s.HTMLExtension);
    // The count decides what is read back. If five files were stored and three remain, File_3 and
    // File_4 stay in the registry, but ReadRecentFiles stops before them.
    reg.WriteInteger(QStringLiteral("Recent Files"), int32_t(s.RecentFiles.size()));
    for (int i = 0; i < s.RecentFiles.size(); ++i)
        reg.WriteString(QStringLiteral("File_") + QString::number(i), s.RecentFiles.at(i));
    reg.WriteInteger(QStringLiteral("Shown hints"), int32_t(s.ShownHints));
    reg.WriteString(QStringLiteral("Shown hint names"), JoinCommaText(s.ShownHintNames, TCommaBlanks::Keep));
    if (s.HasCustomColors && !s.CustomColors.isEmpty())
        reg.WriteString(QStringLiteral("Custom Colors"), JoinCommaText(s.CustomColors, TCommaBlanks::Keep));
    reg.WriteBool(QStringLiteral("Find by length"), s.FindWordSortByLength);
    reg.WriteBool(QStringLiteral("Wrap off"), s.ClueSqWrapOff);
    reg.WriteBool(QStringLiteral("Wrap letters"), s.ClueSqWrapAll);
    reg.WriteBinary(QStringLiteral("GridInsight options"), PackGridInsight(s.GridInsightOptions));
    reg.WriteInteger(QStringLiteral("Refill small"), s.RefillNumSmall);
    reg.WriteInteger(QStringLiteral("Refill large"), s.RefillNumLarge);
    reg.WriteInteger(QStringLiteral("Show used words"), s.AlwaysShowusedWordsAutofill ? 1 : 0);
    // Trims the tags again, since the list may have changed since it was read.
    const QStringList tags = TrimmedNonEmpty(s.UsedTagList);
    if (!tags.isEmpty())
        reg.WriteString(QStringLiteral("Used tags"), JoinCommaText(tags, TCommaBlanks::Keep));
    ProtectUserHive();
}

// Switches go out as 0 or 1, because readers such as that of "Make backups" accept only 1 as on.
// Folders and page margins are not written here.
void WritePrefSettings(TRegistry& reg, const TMainSettings& s)
{
    reg.WriteInteger(QStringLiteral("Recent clues"), s.ShowRecentCluesFirst ? 1 : 0);
    reg.WriteBinary(kWordsFontData, PackFont(s.WordListFont));
    // A chosen "Courier New" is marked, so the next start keeps it instead
    // of taking the newer monospaced face.
    const QString wordsFont = s.WordListFont.font.Name();
    reg.WriteString(kWordsFont, wordsFont == kCourierNew ? kCourierNewChosen : wordsFont);
    reg.WriteBinary(QStringLiteral("Database Font Data"), PackFont(s.DatabaseFont));
    reg.WriteString(QStringLiteral("Fuente De La Base De Datos"), s.DatabaseFont.font.Name());
    reg.WriteInteger(QStringLiteral("Autofind Alternatives"), s.AutofindAlternatives);
    reg.WriteInteger(QStringLiteral("Info on open"), s.ShowInfoOnOpen);
    reg.WriteInteger(QStringLiteral("Export same folder"), s.ExportSameFolder);
    reg.WriteInteger(QStringLiteral("Cursor Colour"), int32_t(s.CursorColor));
    reg.WriteInteger(QStringLiteral("Puz vis col"), int32_t(s.PuzVisColor));
    reg.WriteInteger(QStringLiteral("Smooth Cursor"), s.SmoothCursorDrawing);
    reg.WriteInteger(QStringLiteral("Selected Background"), int32_t(s.SelCol));
    reg.WriteInteger(QStringLiteral("Selected Foreground"), int32_t(s.SelColTxt));
    reg.WriteInteger(QStringLiteral("Selected Keyword"), int32_t(s.SelKeyCol));
    reg.WriteInteger(QStringLiteral("Style check color"), int32_t(s.StyleCheckCol));
    reg.WriteInteger(QStringLiteral("Theme slot"), int32_t(s.ThemeFillCol));
    reg.WriteInteger(QStringLiteral("New clue square color"), int32_t(s.NewClueSqCol));
    reg.WriteInteger(QStringLiteral("Theme options"), s.ThemeColorOptions);
    // The block must be exactly 16 bytes, the size ReadColours asks for; a block of another size
    // would be ignored at the next start.
    QByteArray colours(16, '\0');
    for (int i = 0; i < 4; ++i)
        PutInt(colours, i * 4, int32_t(s.GridInsightColors[size_t(i)]));
    reg.WriteBinary(QStringLiteral("GridInsight colors"), colours);
    reg.WriteInteger(QStringLiteral("Def Database clue"), s.DefDatClue);
    reg.WriteInteger(QStringLiteral("Make backups"), s.MakeBackups ? 1 : 0);
    // Back to whole minutes: 600 seconds give 10, and 90 would give 1. A period read by
    // ReadPageAndBackupOptions is a multiple of 60 and comes back unchanged.
    reg.WriteInteger(QStringLiteral("Auto Backup min"), int32_t(s.AutoBackUpSeconds / 60));
    reg.WriteInteger(QStringLiteral("RD toggle"), s.RightDownToggle ? 1 : 0);
    reg.WriteInteger(QStringLiteral("Clues by direc"), s.ClueOrderByDirection ? 1 : 0);
    reg.WriteInteger(QStringLiteral("Auto Vantrel format"), (s.VantrelAuto ? 1 : 0) | (s.VantrelAutoAlways ? 2 : 0));
    reg.WriteInteger(QStringLiteral("Uppercase answers"), s.UppercaseAnswers);
    reg.WriteInteger(QStringLiteral("Database formats"),
                     (s.UseDatabaseWordFormat ? 1 : 0) | (s.PunctInsensitiveClueSorting ? 2 : 0));
    reg.WriteInteger(QStringLiteral("No orphan clues"), s.NoOrphaning ? 1 : 0);
    // Written even when empty, because ReadFolders tells an empty text, which prints nothing, from
    // a missing one, which gives the standard wording.
    reg.WriteString(QStringLiteral("No Clue text"), s.NoClueTxt);
    reg.WriteInteger(QStringLiteral("Clue drop add"), s.NoCitationAdd ? 1 : 0);
}

} // namespace qlx
