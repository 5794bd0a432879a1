/*
 * Checks how the fill settings behave as defaults, as they pass through an ini file and as the
 * application's single instance. ReadWriteFile does both directions, with true to write and false
 * to read, so most tests write one object, read into a fresh one and compare the two with
 * ExpectSame. Others look at the file text itself, or feed hand-written files in to see what is
 * ignored, kept or refused. The choices are also followed to their effect, in FullBackgoundCheck
 * and in WorkerCount.
 */
#include "TestSupport.h"

#include "base/Exceptions.h"
#include "fill/AutoFill.h"
#include "fill/ProSettings.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// A file that cannot be opened gives an empty string, so a check for an expected line fails
// instead of crashing.
QString ReadText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Compares group by group with EXPECT, so one run reports every group that differs.
void ExpectSame(const TProSettings& a, const TProSettings& b)
{
    EXPECT_EQ(a.ProFillSettings, b.ProFillSettings);
    EXPECT_EQ(a.ScoreOptions, b.ScoreOptions);
    EXPECT_EQ(a.FillTimeOptions, b.FillTimeOptions);
    EXPECT_EQ(a.CPUOption, b.CPUOption);
    EXPECT_EQ(a.SaveBaseSettings, b.SaveBaseSettings);
    EXPECT_EQ(a.BlackListOpts, b.BlackListOpts);
}

// A new installation runs the full background check; it is off only when
// neither short fill time is left.
TEST(ProSettings, FullBackgroundCheckFollowsTheShortFillTimes)
{
    EXPECT_TRUE(TProSettings().FullBackgoundCheck());
    const struct {
        int fullFillShort, forcedShort;
        bool want;
    } cases[] = {{0, 2000, true}, {2000, 0, true}, {0, 0, false}};
    for (const auto& c : cases) {
        TProSettings s;
        s.FillTimeOptions.FullFillShort = c.fullFillShort;
        s.FillTimeOptions.ForcedShort = c.forcedShort;
        EXPECT_EQ(s.FullBackgoundCheck(), c.want) << c.fullFillShort << " " << c.forcedShort;
    }
}

// Out of the box a fill takes every processor but one, and only one on a
// low battery; a count the user chose holds on battery too.
TEST(ProSettings, ProcessorChoice)
{
    const struct {
        int cpu;
        bool battery;
        int want;
    } cases[] = {{TProSettings().CPUOption, false, 7}, {TProSettings().CPUOption, true, 1}, {3, true, 3}};
    // With 8 processors the default gives 8 - 1 = 7 workers, and 1 on a low battery; a chosen 3
    // stays 3. The battery state is passed as a callable, not as a value.
    for (const auto& c : cases)
        EXPECT_EQ(WorkerCount(40, false, c.cpu, 8, [&] { return c.battery; }), c.want) << c.cpu << " " << c.battery;
}

TEST(ProSettings, DefaultsReadBackUnchanged)
{
    const QString file = test::TempDir() + QStringLiteral("/defaults.ini");
    TProSettings written;
    written.ReadWriteFile(file, true);
    TProSettings read;
    // Reading keeps values the file does not hold, so 77 would survive if the writer left out
    // settings that equal their defaults.
    read.SaveBaseSettings.MinScore = 77;
    read.ReadWriteFile(file, false);
    ExpectSame(read, written);
}

// Choices read back from the file change what they govern.
TEST(ProSettings, StoredChoicesTakeEffectWhenRead)
{
    const QString file = test::TempDir() + QStringLiteral("/choices.ini");
    TProSettings written;
    written.FillTimeOptions.FullFillShort = 0;
    written.FillTimeOptions.ForcedShort = 0;
    written.CPUOption = 3;
    written.ReadWriteFile(file, true);

    TProSettings read;
    // Pins the state before reading, so that the changes checked below can only come from the
    // file.
    ASSERT_TRUE(read.FullBackgoundCheck());
    ASSERT_EQ(WorkerCount(40, false, read.CPUOption, 8, [] { return true; }), 1);
    read.ReadWriteFile(file, false);
    EXPECT_FALSE(read.FullBackgoundCheck());
    EXPECT_EQ(WorkerCount(40, false, read.CPUOption, 8, [] { return true; }), 3);
}

TEST(ProSettings, ChangedValuesRoundTrip)
{
    const QString file = test::TempDir() + QStringLiteral("/changed.ini");
    TProSettings s;
    // The accented letter, the semicolon and the negative score below must all survive being
    // stored as text.
    s.SaveBaseSettings = {25, OpTheme, 3, FillOptPangram | FillOptThemeFile, "Inglés", "tema", "a;b", "pistas"};
    s.ProFillSettings = {512, 7, true, false, FillFromCursor | ManualShowAll, 4};
    s.ScoreOptions.MinScoreLongest = 5;
    s.ScoreOptions.MinScoreSelected = -30;
    s.ScoreOptions.MinScoreRanges = {"3-5=40", "6=50"};
    s.FillTimeOptions = {1, 2, 3, 4, 5};
    s.CPUOption = 3;
    s.BlackListOpts = {true, "negra.cluedatabase", 45000.25, 14};
    s.ReadWriteFile(file, true);

    const QString text = ReadText(file);
    // The list is stored as a count followed by entries numbered from 1, and the equals sign
    // inside an entry becomes a bar: "3-5=40" is written as "3-5|40".
    EXPECT_TRUE(text.contains("MinScoreRanges=2\n")) << qPrintable(text);
    EXPECT_TRUE(text.contains("MinScoreRanges_1=3-5|40\n"));
    EXPECT_TRUE(text.contains("MinScoreRanges_2=6|50\n"));
    EXPECT_TRUE(text.contains("BlacklistOptions.SinceDate=45000.25\n"));
    EXPECT_TRUE(text.contains("Threads=3\n"));
    EXPECT_TRUE(text.contains("ExhaustiveRecursion=1\n"));
    EXPECT_EQ(text.count(u'['), 1) << "one section";

    TProSettings read;
    read.ReadWriteFile(file, false);
    ExpectSame(read, s);

    // A shorter range list written over the file reads back as itself.
    s.ScoreOptions.MinScoreRanges = {"7=60"};
    s.ReadWriteFile(file, true);
    TProSettings again;
    again.ReadWriteFile(file, false);
    EXPECT_EQ(again.ScoreOptions.MinScoreRanges, QStringList{"7=60"});
    // The text is checked as well, since a leftover second entry need not show in the list read
    // back.
    EXPECT_FALSE(ReadText(file).contains("MinScoreRanges_2"));
}

TEST(ProSettings, BlackListKeysOnlyWhenPresent)
{
    const QString file = test::TempDir() + QStringLiteral("/noblack.ini");
    {
        // The inner block closes the file, so its text is on disk before the settings read it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[]\nMinScore=33\nBlacklistOptions.Database=ignored.cluedatabase\n");
    }
    TProSettings s;
    s.BlackListOpts = {true, "mine", 1.5, 2};
    s.ReadWriteFile(file, false);
    EXPECT_EQ(s.SaveBaseSettings.MinScore, 33);
    // The file has a Database line but no other blacklist key, and that line alone does not
    // replace the name.
    EXPECT_EQ(s.BlackListOpts.BlackListDatabase, "mine");
    EXPECT_TRUE(s.BlackListOpts.UseBlackList);
    EXPECT_EQ(s.BlackListOpts.BlackListDays, 2);
    // Keys the file does not hold keep their values.
    EXPECT_EQ(s.ProFillSettings, TProSettings().ProFillSettings);

    // Date keys are read only with a database name.
    TProSettings w;
    // The blacklist is switched on here, so it is the empty name that keeps the date out of the
    // file.
    w.BlackListOpts = {true, "", 9.5, 9};
    const QString file2 = test::TempDir() + QStringLiteral("/nodb.ini");
    w.ReadWriteFile(file2, true);
    EXPECT_FALSE(ReadText(file2).contains("SinceDate"));
}

TEST(ProSettings, BadNumberAndUnwritableFile)
{
    const QString file = test::TempDir() + QStringLiteral("/bad.ini");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[]\nMaxBufSize=lots\n");
    }
    TProSettings s;
    // Text that is no number raises an error; it does not fall back to the default.
    EXPECT_THROW(s.ReadWriteFile(file, false), EConvertError);
    EXPECT_THROW(s.ReadWriteFile(test::TempDir() + QStringLiteral("/missing/dir/x.ini"), true), SimpleMessageException);
}

// The application has one instance, which starts as a new settings object
// and keeps what is changed in it.
TEST(ProSettings, OneInstanceForTheApplication)
{
    TProSettings& app = ProSettings();
    EXPECT_EQ(&ProSettings(), &app);
    EXPECT_EQ(app.ProFillSettings, TProSettings().ProFillSettings);
    // The instance is shared by the whole test program, so the old value is put back for tests
    // that run later.
    const int32_t saved = app.CPUOption;
    app.CPUOption = 5;
    EXPECT_EQ(ProSettings().CPUOption, 5);
    app.CPUOption = saved;
}

} // namespace
