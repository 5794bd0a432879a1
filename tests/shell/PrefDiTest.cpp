// The preferences dialog: its controls round-trip the settings, each
// control changes its own setting, "save as default" writes exactly the
// dialog's values and nothing else, Cancel changes nothing, the dictionary
// page's rules, the custom look-ups, and the settings reaching the grids.

#include "ShellFixture.h"
#include "UserClicks.h"
#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"

#include "base/ui/Dialogs.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ui/ClueEdit.h"
#include "grid/DrawSettings.h"
#include "grid/ui/MyFontDialog.h"
#include "settings/MainSettings.h"
#include "shell/PrefDi.h"
#include "wordlists/DictLookup.h"
#include "wordlists/ui/ListView.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <set>

using namespace qlx;
using namespace qlx::test;

namespace {

// Settings that differ from the defaults in every field the dialog edits.
TMainSettings ChangedPrefSettings()
{
    // None of these values may equal its default: a control that is never loaded or stored would
    // then go unnoticed in the round trip.
    TMainSettings s;
    s.AutofindAlternatives = 1;
    s.MakeBackups = true;
    s.ShowInfoOnOpen = 1;
    s.ExportSameFolder = 1;
    // Stored in seconds but edited in minutes, so a whole number of minutes is used: 420 seconds
    // shows as 7 and goes back as 420.
    s.AutoBackUpSeconds = 7 * 60;
    s.RightDownToggle = false;
    s.WordListFont.font = TFont(QStringLiteral("DejaVu Sans Mono"), 12);
    s.DatabaseFont.font = TFont(QStringLiteral("DejaVu Serif"), 9);
    s.CursorColor = 0x00FF00;
    s.SmoothCursorDrawing = 0;
    s.SelCol = 0x00FFFF;
    s.SelColTxt = 0x800000;
    s.PuzVisColor = 0x008000;
    s.SelKeyCol = 0x808080;
    s.ThemeFillCol = 0x000080;
    // The defaults carry both theme flags. Keeping only the coloured one checks a set and a
    // cleared flag at the same time.
    s.ThemeColorOptions = ThemeColColored;
    s.StyleCheckCol = 0x800080;
    s.NewClueSqCol = 0xC0C0C0;
    s.GridInsightColors = {0x008080, 0x000000, 0xFFFFFF, 0x00FF00};
    s.ClueOrderByDirection = true;
    s.NoClueTxt = QStringLiteral("(sin pista)");
    s.DefDatClue = 2;
    s.VantrelAuto = false;
    s.VantrelAutoAlways = true;
    s.NoOrphaning = true;
    s.UseDatabaseWordFormat = true;
    s.PunctInsensitiveClueSorting = true;
    s.ShowRecentCluesFirst = true;
    // A set of bits, one per upper-case check box: 0x0A is 2 + 8, so UpperExportAnswers and
    // UpperCaseClueSq are ticked while UpperAns (1) and UppercaseFillIn (4) are not. A mix of set
    // and clear bits shows up boxes that are wired to the wrong bit.
    s.UppercaseAnswers = 0x0A;
    s.NoCitationAdd = true;
    // PrefFields leaves this list out, so tests that care about it compare it separately.
    s.ClueDropDefaults = {QStringLiteral("Diccionario"), QStringLiteral("Wikipedia")};
    return s;
}

// The fields the dialog edits, as one comparable text.
std::string PrefFields(const TMainSettings& s)
{
    // A field added to the dialog has to be added here as well, or none of the comparisons built
    // on this text will notice it. Their order is free, because both sides of a comparison come
    // from this function.
    QStringList f;
    f << QString::number(s.AutofindAlternatives) << QString::number(s.MakeBackups) << QString::number(s.ShowInfoOnOpen)
      << QString::number(s.ExportSameFolder) << QString::number(s.AutoBackUpSeconds)
      << QString::number(s.RightDownToggle) << s.WordListFont.font.Name() << QString::number(s.WordListFont.font.Size())
      << s.DatabaseFont.font.Name() << QString::number(s.DatabaseFont.font.Size()) << QString::number(s.CursorColor, 16)
      << QString::number(s.SmoothCursorDrawing) << QString::number(s.SelCol, 16) << QString::number(s.SelColTxt, 16)
      << QString::number(s.PuzVisColor, 16) << QString::number(s.SelKeyCol, 16) << QString::number(s.ThemeFillCol, 16)
      << QString::number(s.ThemeColorOptions) << QString::number(s.StyleCheckCol, 16)
      << QString::number(s.NewClueSqCol, 16);
    // Each colour gets its own place in the list, so changing one of them counts as one difference
    // in EachControlChangesItsSetting.
    for (uint32_t c : s.GridInsightColors)
        f << QString::number(c, 16);
    f << QString::number(s.ClueOrderByDirection) << s.NoClueTxt << QString::number(s.DefDatClue)
      << QString::number(s.VantrelAuto) << QString::number(s.VantrelAutoAlways) << QString::number(s.NoOrphaning)
      << QString::number(s.UseDatabaseWordFormat) << QString::number(s.PunctInsensitiveClueSorting)
      << QString::number(s.ShowRecentCluesFirst) << QString::number(s.UppercaseAnswers)
      << QString::number(s.NoCitationAdd);
    // EachControlChangesItsSetting splits the text at the same sign again, so no font name or clue
    // text used in these tests may contain "|". One text also lets a failed comparison print all
    // the fields.
    return f.join(u'|').toStdString();
}

template <class T> T* Child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

TEST(PrefDialog, ControlsRoundTripTheSettings)
{
    // The first pass checks that untouched defaults survive the dialog, the second that changed
    // values do.
    for (const TMainSettings& start : {TMainSettings(), ChangedPrefSettings()}) {
        TPrefDi d(nullptr, QStringLiteral("ES"), true, TempDir());
        d.LoadFrom(start);
        // Starts from the defaults, so in the second pass a field that StoreTo forgets still holds
        // its default and differs from the expected text.
        TMainSettings back;
        // Fields the dialog does not edit stay as they were.
        back.RefillNumSmall = 33;
        d.StoreTo(back);
        // The drop lines are fetched from the dialog by their own call and put into the result by
        // hand.
        back.ClueDropDefaults = d.ClueDropLines();
        TMainSettings expected = start;
        // When the settings hold no lines, the dialog is not held to an empty list: whatever
        // ClueDropLines gives is cleared before the comparison. Only the pass with two lines
        // really tests them.
        if (expected.ClueDropDefaults.isEmpty())
            back.ClueDropDefaults.clear();
        EXPECT_EQ(PrefFields(back), PrefFields(expected));
        EXPECT_EQ(back.ClueDropDefaults, expected.ClueDropDefaults);
        EXPECT_EQ(back.RefillNumSmall, 33);
    }
}

// Each control changes its own setting and no other.
TEST(PrefDialog, EachControlChangesItsSetting)
{
    // One row per control: the name printed on failure, the user's action on a freshly loaded
    // dialog, and the test that the stored settings moved as expected.
    struct Case {
        const char* control;
        std::function<void(TPrefDi&)> act;
        std::function<bool(const TMainSettings&)> changed;
    };
    // Builds an action that finds the box by its object name and clicks it, so the box flips from
    // its default state: a box that starts ticked ends up off. The ASSERT leaves only the inner
    // function, after which the row's own checks fail too.
    auto tick = [](const char* name) {
        return [name](TPrefDi& d) {
            auto* c = d.findChild<QCheckBox*>(QLatin1String(name));
            ASSERT_NE(c, nullptr) << name;
            c->click();
        };
    };
    // Takes a pointer to member rather than a group, because the table is built before any dialog
    // exists. The group is looked up in the dialog passed in later, and the button by its id
    // within the group.
    auto radio = [](QButtonGroup* TPrefDi::*group, int id) {
        return [group, id](TPrefDi& d) {
            (d.*group)->button(id)->click();
        };
    };
    const std::vector<Case> cases{
        {"AutofindOpt1", radio(&TPrefDi::AutofindGroup, 1),
         [](const TMainSettings& s) {
             return s.AutofindAlternatives == 1;
         }},
        {"BackupFiles", tick("BackupFiles"),
         [](const TMainSettings& s) {
             return s.MakeBackups;
         }},
        {"InfoOnOpen", tick("InfoOnOpen"),
         [](const TMainSettings& s) {
             return s.ShowInfoOnOpen == 1;
         }},
        {"DefFolder", tick("DefFolder"),
         [](const TMainSettings& s) {
             return s.ExportSameFolder == 1;
         }},
        {"AutoBackup", tick("AutoBackup"),
         [](const TMainSettings& s) {
             // Recovery copies are on by default, so the click turns them off, and "off" is stored
             // as zero seconds.
             return s.AutoBackUpSeconds == 0;
         }},
        {"BackupMins", [](TPrefDi& d) { d.BackupMins->setValue(15); },
         [](const TMainSettings& s) {
             // The box counts minutes and the setting seconds: 15 becomes 900.
             return s.AutoBackUpSeconds == 15 * 60;
         }},
        {"RightDown", tick("RightDown"),
         [](const TMainSettings& s) {
             return !s.RightDownToggle;
         }},
        {"CursorCol", [](TPrefDi& d) { d.CursorCol->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             return s.CursorColor == 0x00FF00;
         }},
        {"SmoothCursor", tick("SmoothCursor"),
         [](const TMainSettings& s) {
             return s.SmoothCursorDrawing == 0;
         }},
        {"SelBackCol", [](TPrefDi& d) { d.SelBackCol->SetSelectedColor(0xFF0000); },
         [](const TMainSettings& s) {
             return s.SelCol == 0xFF0000;
         }},
        {"SelForeCol", [](TPrefDi& d) { d.SelForeCol->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             return s.SelColTxt == 0x00FF00;
         }},
        {"LetVisCol", [](TPrefDi& d) { d.LetVisCol->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             return s.PuzVisColor == 0x00FF00;
         }},
        {"SelKeywordCol", [](TPrefDi& d) { d.SelKeywordCol->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             return s.SelKeyCol == 0x00FF00;
         }},
        {"ThemeCol", [](TPrefDi& d) { d.ThemeCol->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             return s.ThemeFillCol == 0x00FF00;
         }},
        {"BoldTheme", tick("BoldTheme"),
         [](const TMainSettings& s) {
             // Both flags are set by default, so unticking bold leaves the coloured flag alone.
             // The next row is the mirror image.
             return s.ThemeColorOptions == ThemeColColored;
         }},
        {"ColoredTheme", tick("ColoredTheme"),
         [](const TMainSettings& s) {
             return s.ThemeColorOptions == ThemeColBold;
         }},
        {"StyleCheckCol", [](TPrefDi& d) { d.StyleCheckCol->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             return s.StyleCheckCol == 0x00FF00;
         }},
        {"NewClueSqCol", [](TPrefDi& d) { d.NewClueSqCol->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             return s.NewClueSqCol == 0x00FF00;
         }},
        {"InsightCol2", [](TPrefDi& d) { d.InsightColorBoxes[2]->SetSelectedColor(0x00FF00); },
         [](const TMainSettings& s) {
             // The four insight colours share one array. Setting box 2 must reach index 2, and the
             // count of differences below shows that its neighbours stayed put.
             return s.GridInsightColors[2] == 0x00FF00;
         }},
        {"ClueOrder1", radio(&TPrefDi::ClueOrderGroup, 1),
         [](const TMainSettings& s) {
             return s.ClueOrderByDirection;
         }},
        {"NoClueTxt", [](TPrefDi& d) { d.NoClueTxt->setText(QStringLiteral("—")); },
         [](const TMainSettings& s) {
             return s.NoClueTxt == QStringLiteral("—");
         }},
        {"DatClue1", radio(&TPrefDi::DatClueGroup, 1),
         [](const TMainSettings& s) {
             return s.DefDatClue == 1;
         }},
        {"UseVtl", tick("UseVtl"),
         [](const TMainSettings& s) {
             // On by default, so the click clears it; the "always" box in the next row starts off
             // and gets set.
             return !s.VantrelAuto;
         }},
        {"UseVtlAlways", tick("UseVtlAlways"),
         [](const TMainSettings& s) {
             return s.VantrelAutoAlways;
         }},
        {"NoOrphan", tick("NoOrphan"),
         [](const TMainSettings& s) {
             return s.NoOrphaning;
         }},
        {"DatabaseFormats", tick("DatabaseFormats"),
         [](const TMainSettings& s) {
             return s.UseDatabaseWordFormat;
         }},
        {"DatabaseNoPunct", tick("DatabaseNoPunct"),
         [](const TMainSettings& s) {
             return s.PunctInsensitiveClueSorting;
         }},
        {"DatabaseRecentFirst", tick("DatabaseRecentFirst"),
         [](const TMainSettings& s) {
             return s.ShowRecentCluesFirst;
         }},
        {"UpperAns", tick("UpperAns"),
         [](const TMainSettings& s) {
             // Bit 1 of the combined value. The three rows that follow expect 2, 4 and 8, each
             // alone because the default is 0.
             return s.UppercaseAnswers == 1;
         }},
        {"UpperExportAnswers", tick("UpperExportAnswers"),
         [](const TMainSettings& s) {
             return s.UppercaseAnswers == 2;
         }},
        {"UppercaseFillIn", tick("UppercaseFillIn"),
         [](const TMainSettings& s) {
             return s.UppercaseAnswers == 4;
         }},
        {"UpperCaseClueSq", tick("UpperCaseClueSq"),
         [](const TMainSettings& s) {
             return s.UppercaseAnswers == 8;
         }},
        {"CitationKeep", tick("CitationKeep"),
         [](const TMainSettings& s) {
             return s.NoCitationAdd;
         }},
    };
    const TMainSettings defaults;
    for (const Case& c : cases) {
        // A new dialog for each row keeps one action from adding to the next; with a shared one
        // the count of differences would grow from row to row.
        TPrefDi d(nullptr, QString(), true, TempDir());
        d.LoadFrom(defaults);
        c.act(d);
        TMainSettings out;
        d.StoreTo(out);
        // Shows that the right setting moved. The count below shows that nothing else did, so a
        // control wired to two settings fails there even though it passes here.
        EXPECT_TRUE(c.changed(out)) << c.control;
        // Exactly one field of the list differs from the defaults.
        const QStringList a = QString::fromStdString(PrefFields(out)).split(u'|'),
                          b = QString::fromStdString(PrefFields(defaults)).split(u'|');
        // Compares place by place, adding 1 for each pair of texts that differ. Changing the
        // minutes from 2 to 15, for example, turns one entry from 120 into 900 and leaves the rest
        // equal.
        int differing = 0;
        for (int i = 0; i < a.size(); ++i)
            differing += a[i] != b[i];
        EXPECT_EQ(differing, 1) << c.control;
    }
}

TEST(PrefDialog, SelectionDefaultEntryAndBackupMinutes)
{
    TPrefDi d(nullptr, QString(), true, TempDir());
    TMainSettings s;
    d.LoadFrom(s);
    // The program's selection colour shows as the box's default entry.
    EXPECT_EQ(d.SelBackCol->SelectedColor(), clDefault);
    EXPECT_TRUE(d.BackupMins->isEnabled());
    // The default settings load as 2 minutes, the same figure that ChosenCourierNewIsMarked finds
    // in the registry.
    EXPECT_EQ(d.BackupMins->value(), 2);
    // The minutes mean something only while recovery copies are on, so unticking the box has to
    // disable them at once.
    d.AutoBackup->click();
    EXPECT_FALSE(d.BackupMins->isEnabled());

    // Recovery copies off: the minutes keep the dialog's own value.
    s.AutoBackUpSeconds = 0;
    // A second dialog is used because the first has already been clicked.
    TPrefDi off(nullptr, QString(), true, TempDir());
    off.LoadFrom(s);
    EXPECT_FALSE(off.AutoBackup->isChecked());
    EXPECT_FALSE(off.BackupMins->isEnabled());
    TMainSettings out;
    off.StoreTo(out);
    // The disabled minutes box still holds a number. StoreTo must go by the check box and write 0,
    // or loading and confirming would turn recovery copies back on.
    EXPECT_EQ(out.AutoBackUpSeconds, 0);
    // The default entry must be turned back into the real colour: clDefault is only the box's way
    // of showing it and must not end up in the settings.
    EXPECT_EQ(out.SelCol, kDefaultSelectionColor);
}

TEST(PrefDialog, PageCaptionsFollowTheLanguageAndTheLibrary)
{
    struct Case {
        const char* lang;
        const char* clues;
        const char* lookups;
    };
    // The two captions are translated independently: DE has its own clue caption but the general
    // look-up one, FR the other way round, ES and IT have both and EN neither. A single switch for
    // both captions would fail on DE or FR.
    for (const Case& c :
         {Case{"ES", "Pistas", "Búsquedas"}, Case{"IT", "Definizioni", "Ricerche"},
          Case{"DE", "Hinweise", "Búsquedas Personalizadas"}, Case{"FR", "Pistas/Respuestas", "Consultations"},
          Case{"EN", "Pistas/Respuestas", "Búsquedas Personalizadas"}}) {
        // The third argument is false here and true in the other tests that build a dialog; with
        // false, both Vantrel boxes are disabled.
        TPrefDi d(nullptr, QString::fromLatin1(c.lang), false, TempDir());
        EXPECT_EQ(d.Pages->tabText(2), QString::fromUtf8(c.clues)) << c.lang;
        EXPECT_EQ(d.Pages->tabText(3), QString::fromUtf8(c.lookups)) << c.lang;
        EXPECT_EQ(d.Pages->tabText(0), QStringLiteral("Opciones"));
        EXPECT_FALSE(d.UseVtl->isEnabled());
        EXPECT_FALSE(d.UseVtlAlways->isEnabled());
        // "Save as default" starts ticked, even without LoadFrom. A test that wants nothing
        // written must untick it before pressing OK.
        EXPECT_TRUE(d.DefaultCheck->isChecked());
    }
}

TEST(PrefDialog, FontButtonTakesTheChosenFontWithinItsSizes)
{
    TPrefDi d(nullptr, QString(), true, TempDir());
    TMainSettings s;
    // Size 30 lies above the largest size the font dialog offers, which makes the clamping below
    // visible.
    s.WordListFont.font = TFont(QStringLiteral("DejaVu Sans Mono"), 30);
    d.LoadFrom(s);
    int minimum = 0, maximum = 0, start = 0;
    // Must be in place before the click, because the click does not return until the font dialog
    // has been answered. What the function returns stands for the user's choice. The sizes are
    // copied to variables outside so they can be checked after the dialog has closed.
    ModalAnswers modal([&](QDialog& dialog) {
        // Casting to a reference throws if some other dialog opens, so the answer cannot be given
        // to the wrong one.
        auto& f = dynamic_cast<TMyFontDialog&>(dialog);
        minimum = f.SizeBox->minimum();
        maximum = f.SizeBox->maximum();
        start = f.SizeBox->value();
        f.SelectFace(QStringLiteral("DejaVu Serif"));
        f.SizeBox->setValue(11);
        return int(QDialog::Accepted);
    });
    d.FontBut->click();
    EXPECT_EQ(minimum, kMinSampleFontSize);
    EXPECT_EQ(maximum, kMaxSampleFontSize);
    // A stored size outside the dialog's sizes starts at the nearest one.
    EXPECT_EQ(start, kMaxSampleFontSize);
    TMainSettings out;
    d.StoreTo(out);
    EXPECT_EQ(out.WordListFont.font.Size(), 11);
    EXPECT_EQ(out.WordListFont.font.Name(), QStringLiteral("DejaVu Serif"));
    // The sample text must show the new font as well, not just the setting that will be stored.
    EXPECT_EQ(d.FontEx->font().pointSize(), 11);
    EXPECT_EQ(d.FontEx->font().family(), QStringLiteral("DejaVu Serif"));

    // A cancelled dialog changes nothing.
    ModalAnswers cancel([](QDialog& dialog) {
        dynamic_cast<TMyFontDialog&>(dialog).SizeBox->setValue(8);
        return int(QDialog::Rejected);
    });
    d.DataFontBut->click();
    d.StoreTo(out);
    // Only the word list font was changed in s, so the database font must still have its default
    // size.
    EXPECT_EQ(out.DatabaseFont.font.Size(), TMainSettings().DatabaseFont.font.Size());
}

// ---------------------------------------------------------------------------
// The values written with "save as default".

namespace {

// The names of the values that "save as default" writes.
const std::set<QString>& PrefValueNames()
{
    // Compared as a set, so the order of writing does not matter. A value newly written with "save
    // as default" has to be listed here, or both WritesExactlyTheDialogsValues and
    // ConfirmedWithSaveWritesTheValuesAndAppliesThem fail. The set is static, so the returned
    // reference stays valid.
    static const std::set<QString> names{"Recent clues",
                                         "Words Font Data",
                                         "Words Font",
                                         "Database Font Data",
                                         "Fuente De La Base De Datos",
                                         "Autofind Alternatives",
                                         "Info on open",
                                         "Export same folder",
                                         "Cursor Colour",
                                         "Puz vis col",
                                         "Smooth Cursor",
                                         "Selected Background",
                                         "Selected Foreground",
                                         "Selected Keyword",
                                         "Style check color",
                                         "Theme slot",
                                         "New clue square color",
                                         "Theme options",
                                         "GridInsight colors",
                                         "Def Database clue",
                                         "Make backups",
                                         "Auto Backup min",
                                         "RD toggle",
                                         "Clues by direc",
                                         "Auto Vantrel format",
                                         "Uppercase answers",
                                         "Database formats",
                                         "No orphan clues",
                                         "No Clue text",
                                         "Clue drop add"};
    return names;
}

} // namespace

class PrefWriteTest : public HiveTest { };

TEST_F(PrefWriteTest, WritesExactlyTheDialogsValues)
{
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, true));
    WritePrefSettings(reg, ChangedPrefSettings());
    const QStringList names = reg.GetValueNames();
    const std::set<QString> written(names.begin(), names.end());
    // Set equality works both ways: a value that was not written fails, and so does one that does
    // not belong to the dialog.
    EXPECT_EQ(written, PrefValueNames());

    // Read back (with the folders a start needs), the values are the ones
    // written.
    reg.WriteString(QStringLiteral("List Dir"), root);
    reg.WriteString(QStringLiteral("Settings File"), root + QStringLiteral("/settings.bin"));
    reg.WriteString(QStringLiteral("Template Dir"), root);
    TSettingsEnv env;
    env.exeDir = root;
    // Returns no word lists, so that reading the settings does not depend on list files.
    env.loadWordLists = [](const QString&, const QString&) {
        return QStringList();
    };
    TMainSettings back;
    ReadMainSettings(reg, env, back);
    TMainSettings expectedSettings = ChangedPrefSettings();
    back.ClueDropDefaults = expectedSettings.ClueDropDefaults;
    // Compares after reading back, so what is checked is that writing and reading undo each other,
    // whatever form the registry uses. The backup time, for instance, goes from 420 seconds to 7
    // minutes and back to 420.
    EXPECT_EQ(PrefFields(back), PrefFields(expectedSettings));
}

TEST_F(PrefWriteTest, ChosenCourierNewIsMarked)
{
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, true));
    TMainSettings s;
    s.WordListFont.font = TFont(QStringLiteral("Courier New"), 10);
    WritePrefSettings(reg, s);
    // This one face is stored under a marked name, not the name the user chose. Code that reads
    // "Words Font" directly must expect the suffix.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Words Font")), QStringLiteral("Courier New v11"));
    // The registry holds minutes, while TMainSettings holds seconds.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Auto Backup min")), 2);
}

// ---------------------------------------------------------------------------
// Dictionary programs.

TEST(DictProgram, CommandTextGivesTheProgram)
{
    // The file has to exist: the name contains a blank, and only an existing file tells
    // DictProgramOf that the whole text is the program and not a program with an argument.
    const QString withBlank = TempDir() + QStringLiteral("/my dict");
    {
        // The inner block closes the file before the cases run. It stays empty, as its presence is
        // all that counts.
        QFile f(withBlank);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        QString text;
        bool ok;
        QString program;
    };
    // In order: text up to the first blank; quoted text, without its quotes; an opening quote
    // never closed, which is refused; an existing file with a blank in its name; a plain path; a
    // folder before "||", which is dropped so that "/tmp||dict -h localhost %s" gives "dict"; and
    // a web address, which is returned whole, "%s" included.
    const std::vector<Case> cases{
        {QStringLiteral("dict %s"), true, QStringLiteral("dict")},
        {QStringLiteral("\"/opt/a b/dict\" -d wn %s"), true, QStringLiteral("/opt/a b/dict")},
        {QStringLiteral("\"/opt/a b/dict -d wn %s"), false, QString()},
        {withBlank, true, withBlank},
        {QStringLiteral("/usr/bin/dict"), true, QStringLiteral("/usr/bin/dict")},
        {QStringLiteral("/tmp||dict -h localhost %s"), true, QStringLiteral("dict")},
        {QStringLiteral("https://dle.rae.es/%s"), true, QStringLiteral("https://dle.rae.es/%s")},
    };
    for (const Case& c : cases) {
        QString program;
        EXPECT_EQ(DictProgramOf(c.text, program), c.ok) << c.text.toStdString();
        // On refusal only the return value is checked; callers should not count on what program
        // holds then.
        if (c.ok) {
            EXPECT_EQ(program, c.program) << c.text.toStdString();
        }
    }
}

// Gives each test a frame of its own with three entries at rows 0 to 2. Only the middle one has a
// DDE service, so the tests can choose an entry with or without a conversation.
class DictFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message box record is shared by all tests in the process, so it is emptied before
        // and after each one. Otherwise a leftover question or queued answer would upset the
        // counts.
        MsgBoxes().Clear();
        TDictList list;
        for (const char* n : {"Uno", "Dos", "Tres"}) {
            auto d = std::make_unique<TDict>();
            d->Name = QString::fromLatin1(n);
            d->ComStr = QStringLiteral("dict-%1 %s").arg(QString::fromLatin1(n).toLower());
            d->FileName = QStringLiteral("dict-%1").arg(QString::fromLatin1(n).toLower());
            list.Items.push_back(std::move(d));
        }
        list.Items[1]->DDEService = QStringLiteral("WinDict");
        frame.Init(list);
    }
    void TearDown() override { MsgBoxes().Clear(); }
    // Does what a user's click does, in two steps: the row is made current first, then the
    // handler, which takes no row of its own, is called.
    void Select(int row)
    {
        ClickRow(frame.DictList, row);
        frame.DictListClick();
    }

    TDictFrame frame;
};

TEST_F(DictFrameTest, SelectingShowsTheEntryAndStoresThePrevious)
{
    // With nothing chosen there is no entry for the fields to describe or the button to delete, so
    // both are disabled.
    EXPECT_FALSE(frame.GroupBox3->isEnabled());
    EXPECT_FALSE(frame.DelDict->isEnabled());
    Select(0);
    EXPECT_TRUE(frame.GroupBox3->isEnabled());
    EXPECT_TRUE(frame.DelDict->isEnabled());
    EXPECT_EQ(frame.Edit1->text(), QStringLiteral("dict-uno %s"));
    frame.Edit1->setText(QStringLiteral("sdcv -n %s"));
    // Moving to another row is what saves the edit: the text goes into entry 0, and its FileName
    // is worked out again from it, "sdcv -n %s" giving "sdcv".
    Select(2);
    EXPECT_EQ(frame.TheDictList()[0]->ComStr, QStringLiteral("sdcv -n %s"));
    EXPECT_EQ(frame.TheDictList()[0]->FileName, QStringLiteral("sdcv"));
    // LastIndex names the entry the fields now belong to, which is where the next change of row
    // will store them.
    EXPECT_EQ(frame.LastIndex, 2);
    // The other system's conversation fields stay hidden, their values kept.
    Select(1);
    // isHidden tells whether the field itself was hidden. A test for visibility would prove
    // nothing here, as the frame is never shown.
    EXPECT_TRUE(frame.Edit2->isHidden());
    EXPECT_EQ(frame.Edit2->text(), QStringLiteral("WinDict"));
    // Leaving row 1 stores its fields. The hidden conversation field must be stored with the value
    // it was given, or merely looking at an entry would wipe its service.
    Select(0);
    EXPECT_EQ(frame.TheDictList()[1]->DDEService, QStringLiteral("WinDict"));
}

TEST_F(DictFrameTest, RefusedCommandTextKeepsTheEntry)
{
    struct Case {
        QString text;
        QString message;
    };
    // The two texts are refused for different reasons, so each must bring its own message: "x" the
    // one about a missing program name, the unclosed quote the one about an invalid command line.
    for (const Case& c :
         {Case{QStringLiteral("x"), QStringLiteral("Debe especificar el nombre ejecutable para el diccionario")},
          Case{QStringLiteral("\"/opt/dict %s"),
               QStringLiteral("La entrada \"nombre exe\" no es una línea de comando válida")}}) {
        // Emptied in each pass, because choosing another row further down may ask again and the
        // count of one below would no longer hold.
        MsgBoxes().Clear();
        Select(0);
        frame.Edit1->setText(c.text);
        // False tells the caller that the fields were not stored, and it must then stay on this
        // entry.
        EXPECT_FALSE(frame.UpdateDict());
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, c.message);
        EXPECT_EQ(frame.TheDictList()[0]->ComStr, QStringLiteral("dict-uno %s"));
        // Another entry cannot be chosen while the text is refused.
        ClickRow(frame.DictList, 2);
        // The list has already moved to row 2 when the handler runs, so the handler has to put the
        // selection back. If it did not, the text typed for entry 0 would appear to belong to
        // entry 2.
        frame.DictListClick();
        EXPECT_EQ(frame.LastIndex, 0);
        EXPECT_EQ(frame.DictList->currentRow(), 0);
        // A valid text is put back so that the next pass can choose its row without being refused.
        frame.Edit1->setText(QStringLiteral("dict-uno %s"));
    }
}

TEST_F(DictFrameTest, KeystrokesAgainstConversationAsk)
{
    struct Case {
        int answer;
        bool ddeKept;
        bool keysKept;
    };
    // An entry can have a DDE conversation or keystrokes, not both. OK gives up the conversation
    // and keeps the keystrokes; Cancel does the opposite.
    for (const Case& c : {Case{IDOK, false, true}, Case{IDCANCEL, true, false}}) {
        MsgBoxes().Clear();
        Select(1);
        // The pass answered with OK empties this field, so it is filled again to start each pass
        // from the same conflict.
        frame.Edit2->setText(QStringLiteral("WinDict"));
        // Queued before the text is set, because the question comes up while setText is still
        // running.
        MsgBoxes().Queue(c.answer);
        frame.KeyStrokes->setText(QStringLiteral("%s{ENTER}"));
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text,
                  QStringLiteral("No puede tener configurado DDE y enviar presiones de teclado."));
        EXPECT_EQ(!frame.Edit2->text().isEmpty(), c.ddeKept);
        EXPECT_EQ(!frame.KeyStrokes->text().isEmpty(), c.keysKept);
        // With the keystrokes gone, the next pass can fill in the conversation again without
        // meeting the conflict.
        frame.KeyStrokes->clear();
    }
}

TEST_F(DictFrameTest, WebAddressEmptiesAndDisablesTheProgramFields)
{
    Select(0);
    // Entry 0 has no conversation, so the keystrokes are accepted without a question.
    frame.KeyStrokes->setText(QStringLiteral("%s{ENTER}"));
    // A web address starts no program, so there is nothing to send keys to or to converse with.
    // The change takes effect as the text is set, without leaving the field or the row.
    frame.Edit1->setText(QStringLiteral("https://dle.rae.es/%s"));
    EXPECT_TRUE(frame.KeyStrokes->text().isEmpty());
    EXPECT_FALSE(frame.KeyStrokes->isEnabled());
    EXPECT_FALSE(frame.Edit2->isEnabled());
    frame.Edit1->setText(QStringLiteral("dict %s"));
    EXPECT_TRUE(frame.KeyStrokes->isEnabled());
}

TEST_F(DictFrameTest, AddRenameAndRemove)
{
    // Stands in for the name prompt: answers are taken from inputs in order, so each one is pushed
    // just before the step that asks for it.
    ScriptedFileDialogs dialogs;
    // Adding asks a name; an empty one adds nothing.
    dialogs.inputs.push_back(QString());
    frame.Button2->click();
    EXPECT_EQ(frame.TheDictList().Count(), 3);
    dialogs.inputs.push_back(QStringLiteral("Cuatro"));
    frame.Button2->click();
    ASSERT_EQ(frame.TheDictList().Count(), 4);
    // The new entry is chosen at once, with empty fields, ready for its command text.
    EXPECT_EQ(frame.DictList->currentRow(), 3);
    EXPECT_EQ(frame.LastIndex, 3);
    EXPECT_TRUE(frame.Edit1->text().isEmpty());
    EXPECT_EQ(dialogs.inputAsked.last().caption, QStringLiteral("Agregar búsqueda en dic"));
    // Choosing another row later stores this entry first, and that needs a usable command text;
    // left empty, it could hold the selection here.
    frame.Edit1->setText(QStringLiteral("dict -d wn %s"));

    // Renaming: an empty name is refused, the typed one taken as is.
    dialogs.inputs.push_back(QStringLiteral("   "));
    frame.DictListDblClick();
    EXPECT_EQ(frame.TheDictList()[3]->Name, QStringLiteral("Cuatro"));
    dialogs.inputs.push_back(QStringLiteral("WordNet "));
    frame.DictListDblClick();
    EXPECT_EQ(frame.TheDictList()[3]->Name, QStringLiteral("WordNet "));
    EXPECT_EQ(frame.DictList->item(3)->text(), QStringLiteral("WordNet "));

    // Removing the second of the entries; the Delete key does the same.
    Select(1);
    frame.DelDict->click();
    EXPECT_EQ(frame.TheDictList().Count(), 3);
    // The later entries move up, so "Tres" goes from index 2 to index 1.
    EXPECT_EQ(frame.TheDictList()[1]->Name, QStringLiteral("Tres"));
    // Removed names are collected so that their registry keys can be deleted if the dialog is
    // confirmed.
    EXPECT_EQ(frame.RemovedKeys(), QStringList{QStringLiteral("Dos")});
    EXPECT_FALSE(frame.DelDict->isEnabled());
    EXPECT_FALSE(frame.GroupBox3->isEnabled());
    // -1 means that no entry is shown. Had the index stayed at 1, the next change of row would
    // store the fields of the deleted "Dos" into "Tres".
    EXPECT_EQ(frame.LastIndex, -1);
    Select(0);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(frame.DictList, &del);
    EXPECT_EQ(frame.TheDictList().Count(), 2);
    EXPECT_EQ(frame.RemovedKeys().size(), 2);
}

class DictDetectFrameTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        // PATH belongs to the whole process. The test replaces it, so it is kept here and put back
        // in TearDown for the tests that follow.
        savedPath = qgetenv("PATH");
        MsgBoxes().Clear();
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        MsgBoxes().Clear();
    }
    QByteArray savedPath;
};

TEST_F(DictDetectFrameTest, DetectionRebuildsTheListFromTheKey)
{
    // The only dictionary program on the path is a stand-in "dict".
    const QString bin = root + QStringLiteral("/bin");
    QDir().mkpath(bin);
    {
        QFile f(bin + QStringLiteral("/dict"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$1\"\n");
        // Without the execute permission the script would not count as a program, and the search
        // would pass it by.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    // Replaces the path instead of adding to it, so dictionaries installed on the machine running
    // the test cannot change the count.
    qputenv("PATH", QFile::encodeName(bin));
    MakeUserKey();
    TDictFrame frame;
    // The frame asks for an open key whenever it needs one and owns what it gets; the unique_ptr
    // closes the key when the frame is done with it.
    frame.GetSettingFile = [] {
        auto reg = std::make_unique<TRegistry>(HKEY_CURRENT_USER);
        reg->OpenKey(kProductKey, true);
        return reg;
    };
    frame.Init(TDictList());

    // Cancelled: nothing examined.
    MsgBoxes().Queue(IDCANCEL);
    frame.DetectDictBut->click();
    EXPECT_FALSE(frame.Detected());
    EXPECT_EQ(frame.TheDictList().Count(), 0);

    // No answer is queued this time, so the message box gives its own default reply, and that lets
    // the detection go ahead.
    frame.DetectDictBut->click();
    EXPECT_TRUE(frame.Detected());
    ASSERT_EQ(frame.TheDictList().Count(), 1);
    EXPECT_EQ(frame.DictList->count(), 1);
    EXPECT_EQ(frame.TheDictList()[0]->FileName, bin + QStringLiteral("/dict"));
    EXPECT_FALSE(AskedTexts().contains(QStringLiteral("No se encontraron nuevos diccionarios.")));

    // Nothing new the second time: the user is told.
    MsgBoxes().Clear();
    frame.DetectDictBut->click();
    // The second run rebuilds the list from the key, so a program that is already known must not
    // appear twice.
    EXPECT_EQ(frame.TheDictList().Count(), 1);
    EXPECT_TRUE(AskedTexts().contains(QStringLiteral("No se encontraron nuevos diccionarios.")));
    EXPECT_FALSE(frame.GroupBox3->isEnabled());
    // After a rebuild the old row numbers mean nothing, so no entry is chosen and the fields are
    // disabled.
    EXPECT_EQ(frame.LastIndex, -1);
}

// ---------------------------------------------------------------------------
// Custom look-ups.

TEST(PrefLookups, TargetFileOfAChosenList)
{
    const QString folder = TempDir() + QStringLiteral("/Custom lookup");
    struct Case {
        QString chosen;
        QString description;
        QString target;
    };
    // A list already in the folder keeps its path and the description plays no part. One from
    // elsewhere is named after its description, "&" included, and gets ".txt" unless it already
    // ends so in either case. A description with a slash gives an empty target, because it could
    // name a file outside the folder.
    const std::vector<Case> cases{
        {folder + QStringLiteral("/rios.txt"), QStringLiteral("Ríos"), folder + QStringLiteral("/rios.txt")},
        {QStringLiteral("/home/u/rios.txt"), QStringLiteral("&Ríos"), folder + QStringLiteral("/&Ríos.txt")},
        {QStringLiteral("/home/u/rios.txt"), QStringLiteral("Ríos.TXT"), folder + QStringLiteral("/Ríos.TXT")},
        {QStringLiteral("/home/u/rios.txt"), QStringLiteral("../fuera"), QString()},
        {QStringLiteral("/home/u/rios.txt"), QStringLiteral("a/b"), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookupTargetFile(c.chosen, c.description, folder), c.target) << c.description.toStdString();
}

TEST(PrefLookups, AddAndDeleteInTheDialog)
{
    const QString folder = TempDir() + QStringLiteral("/Custom lookup");
    QDir().mkpath(folder);
    const QString outside = TempDir() + QStringLiteral("/capitales.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("MENU Europa\nMadrid\nParís\n");
    }
    TPrefDi d(nullptr, QString(), true, folder);
    d.SetLookups({{folder + QStringLiteral("/rios.txt"), QStringLiteral("Ríos")}});
    ScriptedFileDialogs inputs;
    // Setting a responder hands back the one before it, which is restored below. This one refers
    // to local variables, so it must not stay in place once the test ends.
    FileDialogResponder previous = SetFileDialogResponder([&](const FileDialogRequest& r) -> std::optional<QString> {
        EXPECT_EQ(r.title, QStringLiteral("Agregar lista de búsqueda"));
        return outside;
    });
    // Cancelled description: nothing added.
    inputs.inputs.push_back(std::nullopt);
    d.Button1->click();
    EXPECT_EQ(d.Lookups->count(), 1);
    inputs.inputs.push_back(QStringLiteral("&Capitales"));
    d.Button1->click();
    SetFileDialogResponder(previous);
    // The prompt proposes the file's name without its extension: "capitales.txt" gives
    // "capitales".
    EXPECT_EQ(inputs.inputAsked.last().value, QStringLiteral("capitales"));
    ASSERT_EQ(d.LookupEntries().size(), 2);
    EXPECT_EQ(d.LookupEntries()[1].File, folder + QStringLiteral("/&Capitales.txt"));
    // Source remembers where the file is now and File where it will go, so the copy can wait until
    // the dialog is confirmed.
    EXPECT_EQ(d.LookupEntries()[1].Source, outside);
    // Nothing is copied before the dialog is confirmed.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/&Capitales.txt")));

    EXPECT_FALSE(d.Delete->isEnabled());
    ClickRow(d.Lookups, 0);
    d.LookupsClick();
    EXPECT_TRUE(d.Delete->isEnabled());
    d.Delete->click();
    // The remaining entry moves to index 0, and since no row is chosen any more, the button is
    // disabled again.
    ASSERT_EQ(d.LookupEntries().size(), 1);
    EXPECT_EQ(d.LookupEntries()[0].Caption, QStringLiteral("&Capitales"));
    EXPECT_FALSE(d.Delete->isEnabled());
}

// ---------------------------------------------------------------------------
// The dialog in the running program.

class PrefMainTest : public StartedMainTest {
protected:
    // The product key's values as name=value lines.
    QStringList KeyValues()
    {
        TRegistry reg(HKEY_CURRENT_USER);
        EXPECT_TRUE(reg.OpenKey(kProductKey, false));
        QStringList out;
        for (const QString& n : reg.GetValueNames()) {
            QString v;
            // Each value is read by its stored type, with binary data written as hex, so that any
            // change shows up as a different line of text.
            switch (reg.GetDataType(n)) {
            case TRegDataType::rdInteger: v = QString::number(reg.ReadInteger(n)); break;
            case TRegDataType::rdBinary: v = QString::fromLatin1(reg.ReadBinary(n).toHex()); break;
            default: v = reg.ReadString(n);
            }
            out << n + u'=' + v;
        }
        return out;
    }
    QStringList DictKeys()
    {
        // A missing key gives an empty list, the same as a key without entries. Dictionaries live
        // below the product key, so KeyValues does not see them.
        TRegistry reg(HKEY_CURRENT_USER);
        return reg.OpenKey(kProductKey + QStringLiteral("\\Dicts"), false) ? reg.GetKeyNames() : QStringList();
    }
    // Must run before Start, which loads the dictionaries into the clue editor. Each entry gets a
    // key of its own, and the two differ only in name.
    void WriteDicts()
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey + QStringLiteral("\\Dicts"), true));
        TDictList list;
        for (const char* n : {"Uno", "Dos"}) {
            auto d = std::make_unique<TDict>();
            d->Name = QString::fromLatin1(n);
            d->ComStr = QStringLiteral("dict %s");
            d->FileName = QStringLiteral("dict");
            list.Items.push_back(std::move(d));
        }
        list.WriteToReg(reg);
    }
};

TEST_F(PrefMainTest, MenuItemsOpenTheirPages)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    // The names below are listed in page order, so the expected page simply counts up from 0.
    int page = 0;
    for (const char* name : {"Preferences1", "Display1", "Clueediting1", "Customlookups1", "Dictionaries1"}) {
        auto* item = main->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(item->isVisible());
        // Starts at -1, so an item that opens no dialog fails instead of passing for page 0.
        int shown = -1;
        ModalAnswers modal([&shown](QDialog& dialog) {
            shown = dialog.findChild<QTabWidget*>(QStringLiteral("Pages"))->currentIndex();
            // Refused, so that looking through the pages saves and applies nothing.
            return int(QDialog::Rejected);
        });
        item->trigger();
        EXPECT_EQ(shown, page) << name;
        ++page;
    }
}

TEST_F(PrefMainTest, ConfirmedWithSaveWritesTheValuesAndAppliesThem)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    // Taken after Start, so that values written while starting are not blamed on the dialog.
    const QStringList before = KeyValues();
    ModalAnswers modal([](QDialog& dialog) {
        auto& d = dynamic_cast<TPrefDi&>(dialog);
        d.CursorCol->SetSelectedColor(0x00FF00);
        d.SelBackCol->SetSelectedColor(0xFF0000);
        d.BoldTheme->setChecked(false);
        d.DatabaseRecentFirst->setChecked(true);
        // The "save as default" box is left in its ticked starting state, so OK both applies and
        // writes the values.
        d.OKBtn->click();
        // Passes on what the button decided, so EditPref sees the same result as when a user
        // presses OK.
        return d.result();
    });
    main->EditPref(1);
    EXPECT_EQ(main->S.CursorColor, 0x00FF00u);
    // The colour has to travel on from the main settings to the ones the grids draw with; checking
    // S alone would miss a forgotten step.
    EXPECT_EQ(GridDrawSettings().CursorColour, TColor(0x00FF00));
    EXPECT_EQ(GridDrawSettings().SelCol, TColor(0xFF0000));
    EXPECT_FALSE(GridDrawSettings().ThemeColBold);
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Cursor Colour")), 0x00FF00);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Recent clues")), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Lookup Count")), 0);
    // Only the dialog's values are new or changed.
    std::set<QString> allowed = PrefValueNames();
    // Confirming with save also writes the number of look-ups. That is not among the names
    // WritePrefSettings writes, so it is allowed separately.
    allowed.insert(QStringLiteral("Lookup Count"));
    for (const QString& line : KeyValues()) {
        // A line holds name and value, so a changed value counts as a new line, just like an added
        // one. Values that disappear are not noticed here.
        if (!before.contains(line)) {
            EXPECT_TRUE(allowed.count(line.section(u'=', 0, 0))) << line.toStdString();
        }
    }
    // Restored for the tests that follow.
    ApplyDisplaySettings(TMainSettings());
}

TEST_F(PrefMainTest, ConfirmedWithoutSaveWritesNothingAndCancelChangesNothing)
{
    WriteDicts();
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    TEditDi* editor = ClueEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->Dicts->Count(), 2);
    const QStringList before = KeyValues();
    const std::string fieldsBefore = PrefFields(main->S);
    // Cancel has to come first: the confirmed pass changes the settings and removes a dictionary,
    // after which the "before" figures no longer apply.
    for (bool cancel : {true, false}) {
        QString removed;
        ModalAnswers modal([cancel, &removed](QDialog& dialog) {
            auto& d = dynamic_cast<TPrefDi&>(dialog);
            d.DefaultCheck->setChecked(false);
            d.CursorCol->SetSelectedColor(0x00FF00);
            d.NoClueTxt->setText(QStringLiteral("nada"));
            ClickRow(d.DictFrame->DictList, 0);
            // Read before the deletion, because index 0 names a different entry afterwards.
            removed = d.DictFrame->TheDictList()[0]->Name;
            d.DictFrame->DelDictClick();
            if (cancel) {
                d.CancelBtn->click();
            } else {
                d.OKBtn->click();
            }
            return d.result();
        });
        main->EditPref(0);
        // Holds for both passes, since the save box is unticked. KeyValues covers only the product
        // key's own values; the dictionary keys are counted separately below.
        EXPECT_EQ(KeyValues(), before) << cancel;
        if (cancel) {
            EXPECT_EQ(PrefFields(main->S), fieldsBefore);
            EXPECT_EQ(editor->Dicts->Count(), 2);
            EXPECT_EQ(DictKeys().size(), 2);
        } else {
            // Without saving, the values still apply to the running program; they are just not
            // written.
            EXPECT_EQ(main->S.CursorColor, 0x00FF00u);
            EXPECT_EQ(main->S.NoClueTxt, QStringLiteral("nada"));
            // The removed entry goes from the editor and from the key.
            EXPECT_EQ(editor->Dicts->Count(), 1);
            // Removing a dictionary is written even though "save as default" is off, so that box
            // governs the settings but not the dictionary list.
            ASSERT_EQ(DictKeys().size(), 1);
            EXPECT_NE(DictKeys()[0], removed);
            EXPECT_EQ(editor->Dicts->Items[0]->Name, DictKeys()[0]);
        }
    }
    ApplyDisplaySettings(TMainSettings());
}

TEST_F(PrefMainTest, LookupAddedIsCopiedAndReachesTheEditorsMenus)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    TEditDi* editor = ClueEditor();
    ASSERT_NE(editor, nullptr);
    // Lies outside the look-up folder, so confirming has to copy it.
    const QString outside = Folder("elsewhere") + QStringLiteral("/sinonimos.txt");
    WriteFile(outside, "MENU Grupo\nalto\ngrande\n");
    ScriptedFileDialogs inputs;
    inputs.inputs.push_back(QStringLiteral("&sinónimos"));
    FileDialogResponder previous
        = SetFileDialogResponder([&](const FileDialogRequest&) -> std::optional<QString> { return outside; });
    ModalAnswers modal([](QDialog& dialog) {
        auto& d = dynamic_cast<TPrefDi&>(dialog);
        d.Button1->click();
        d.OKBtn->click();
        return d.result();
    });
    main->EditPref(3);
    SetFileDialogResponder(previous);
    // The copy is named after the description, not after the file: "&sinónimos" gives
    // "&sinónimos.txt", with the "&" and the accent kept.
    const QString copy = main->LookupFilesDir() + QStringLiteral("&sinónimos.txt");
    EXPECT_TRUE(QFile::exists(copy));
    ASSERT_EQ(editor->CustomLookups().size(), 1);
    EXPECT_EQ(editor->CustomLookups()[0].first, copy);
    EXPECT_TRUE(editor->IndBut->isEnabled());
    // The shortcut menu's item carries Ctrl with the letter after "&".
    QAction* item = editor->VoidMenu->findChild<QAction*>(QStringLiteral("Lookup0"));
    // findChild sees only objects the menu owns, while a menu can also show actions owned by
    // something else, so its list of actions is searched too.
    if (!item) {
        for (QAction* a : editor->VoidMenu->actions())
            if (a->objectName() == QStringLiteral("Lookup0"))
                item = a;
    }
    ASSERT_NE(item, nullptr);
    // The "&" in "&sinónimos" stands before the "s", which gives Ctrl+S.
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Lookup Count")), 1);
    // Only the file name is stored, without the folder, whereas the editor holds the full path.
    EXPECT_EQ(reg.ReadString(QStringLiteral("Lookup0")), QStringLiteral("&sinónimos.txt"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Lookup Capt0")), QStringLiteral("&sinónimos"));
}

TEST_F(PrefMainTest, CursorColourKeptAfterRestart)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    {
        // The inner block ends the scripted answer before the program is started again, so no
        // dialog during the second start is confirmed by it.
        ModalAnswers modal([](QDialog& dialog) {
            auto& d = dynamic_cast<TPrefDi&>(dialog);
            d.CursorCol->SetSelectedColor(0x008000);
            d.OKBtn->click();
            return d.result();
        });
        main->EditPref(1);
    }
    // Ends the running program, so main must not be used again until the second Start has set it.
    startup.reset();
    // The drawing settings outlive the program object. Putting the defaults back first proves that
    // the colour found after the restart was read from the registry and not simply left over.
    ApplyDisplaySettings(TMainSettings());
    EXPECT_EQ(GridDrawSettings().CursorColour, TColor(0x0000FF));
    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->S.CursorColor, 0x008000u);
    EXPECT_EQ(GridDrawSettings().CursorColour, TColor(0x008000));
    ApplyDisplaySettings(TMainSettings());
}

} // namespace
