// Saving when the disk fills up or the file-size limit is reached: the user
// is told why, the file on disk stays as it was, and the window keeps the
// edits, still to be saved.

#include "FailingDisk.h"
#include "ScriptedFileDialogs.h"
#include "ShellFixture.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QAction>
#include <QDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

using namespace qlx;
using namespace qlx::test;

namespace {

class SaveFailureTest : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        // A puzzle above the 16 KiB that a save keeps in its write buffer.
        WriteFile(puzzles + "/big.qlx", PuzzleBytes(50, 50, "BIG"));
        WriteFile(templates + "/Mine.ctm", PuzzleBytes(5, 5, "T"));
    }

    // Opens file and changes its second square.
    TCWWin* OpenAndEdit(const QString& file)
    {
        TMain* main = Start({file});
        EXPECT_NE(main, nullptr);
        if (!main || main->PuzzleWindows().isEmpty())
            return nullptr;
        TCWWin* w = main->PuzzleWindows().first();
        w->TheGrid->PutChar("Z", w->TheGrid->GetSq(2, 1));
        EXPECT_TRUE(w->TheGrid->HasChanged());
        return w;
    }

    ScriptedFileDialogs dialogs;
};

// The reason in the message the save showed.
QString SaveMessage()
{
    const QStringList texts = AskedTexts();
    return texts.isEmpty() ? QString() : texts.first();
}

} // namespace

TEST_F(SaveFailureTest, AFullDiskKeepsThePuzzleAndTheEdits)
{
    for (const char* name : {"a.qlx", "big.qlx"}) {
        const QString file = puzzles + "/" + name;
        const QByteArray before = ReadFile(file);
        if (QString::fromLatin1(name) == QLatin1String("big.qlx")) {
            ASSERT_GT(before.size(), 16384);
        }
        TCWWin* w = OpenAndEdit(file);
        ASSERT_NE(w, nullptr);
        for (const qsizetype failAt : {qsizetype(0), before.size() / 2, before.size() - 1}) {
            MsgBoxes().Clear();
            dialogs.saves.push_back(std::nullopt);
            {
                // "Guardar" on the toolbar, as the user clicks it.
                TFailingDisk disk(puzzles, failAt);
                startup->Main()->findChild<QAction*>("SaveButton")->trigger();
            }
            EXPECT_TRUE(SaveMessage().contains(QStringLiteral("No queda espacio en el disco")))
                << name << " cut at " << failAt << ": " << SaveMessage().toStdString();
            EXPECT_FALSE(SaveMessage().contains(QStringLiteral("nknown")));
            EXPECT_EQ(ReadFile(file), before) << name << " cut at " << failAt;
            EXPECT_TRUE(w->TheGrid->HasChanged());
            EXPECT_EQ(w->TheGrid->GetSq(2, 1)->LetterText(), QStringLiteral("Z"));
        }
        EXPECT_EQ(QDir(puzzles).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"a.qlx", "b.qlx", "big.qlx", "c.qlx"}));
        // With room again the same save goes through.
        EXPECT_TRUE(w->FileSave(false));
        EXPECT_FALSE(w->TheGrid->HasChanged());
        EXPECT_NE(ReadFile(file), before);
        startup.reset();
        SettleEvents();
    }
}

TEST_F(SaveFailureTest, AFullDiskKeepsTheTemplate)
{
    const QString file = templates + "/Mine.ctm";
    const QByteArray before = ReadFile(file);
    TCWWin* w = OpenAndEdit(puzzles + "/a.qlx");
    ASSERT_NE(w, nullptr);
    w->TheGrid->FileState().FName = file; // as "Guardar como plantilla" names it
    {
        TFailingDisk disk(templates, before.size() / 2);
        EXPECT_FALSE(w->FileSave(true));
    }
    EXPECT_TRUE(SaveMessage().contains(QStringLiteral("No queda espacio en el disco"))) << SaveMessage().toStdString();
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(w->TheGrid->HasChanged());
    EXPECT_TRUE(dialogs.saveAsked.empty()) << "a template is not offered Save As";
}

// Past the file-size limit the program is not ended by the signal: the
// write fails, the user reads why, and the window keeps the edits.
TEST_F(SaveFailureTest, AFileSizeLimitKeepsTheWindowAndTheEdits)
{
    const QString file = puzzles + "/big.qlx";
    const QByteArray before = ReadFile(file);
    TCWWin* w = OpenAndEdit(file);
    ASSERT_NE(w, nullptr);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limit = saved;
    limit.rlim_cur = rlim_t(before.size() / 2);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    dialogs.saves.push_back(std::nullopt);
    const bool saved1 = w->FileSave(false);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved1);
    EXPECT_TRUE(SaveMessage().contains(QStringLiteral("El archivo es demasiado grande")))
        << SaveMessage().toStdString();
    EXPECT_EQ(ReadFile(file), before);
    ASSERT_EQ(startup->Main()->PuzzleWindows().size(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->TheGrid->HasChanged());
    EXPECT_EQ(w->TheGrid->GetSq(2, 1)->LetterText(), QStringLiteral("Z"));
    EXPECT_TRUE(w->FileSave(false));
    EXPECT_NE(ReadFile(file), before);
}

// The settings written on the way out cannot reach the disk: the old
// settings file stays whole and the user reads why, once.
TEST_F(SaveFailureTest, SettingsThatCannotBeWrittenAtExitAreToldOnce)
{
    ASSERT_NE(Start(), nullptr);
    const QString hive = root + "/user.reg";
    const QByteArray before = ReadFile(hive);
    MsgBoxes().Clear();
    {
        TFailingDisk disk(root, 0);
        startup.reset();
        SettleEvents();
    }
    const QStringList asked = AskedTexts();
    ASSERT_EQ(asked.size(), 1) << asked.join(u'|').toStdString();
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("No se pudo guardar la configuración"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("No queda espacio en el disco"))) << asked[0].toStdString();
    EXPECT_EQ(ReadFile(hive), before);
}
