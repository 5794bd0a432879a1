// Crash recovery on a clock of the test's own: when copies are written, what
// the list names, how a crash at any moment comes back, and old lists.

#include "FailingDisk.h"
#include "ShellFixture.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "shell/CWWin.h"
#include "platform/FileLock.h"
#include "shell/Recovery.h"
#include "ModalAnswers.h"
#include "Property.h"
#include "base/CheckedFile.h"

#include <QBuffer>
#include <QPointer>
#include <QCheckBox>
#include <QDirIterator>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <optional>

#include <unistd.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class RecoveryTest : public StartedMainTest {
protected:
    TMain* Start(const QStringList& args = {})
    {
        TMain* main = StartedMainTest::Start(args);
        if (main) {
            main->Recovery->SetClock([this] { return now; });
            main->Recovery->LastBackupTime = now;
        }
        return main;
    }
    // Ends the program as a crash would: nothing more is written.
    void Crash()
    {
        startup->Main()->S.AutoBackUpSeconds = 0;
        for (TCWWin* w : startup->Main()->PuzzleWindows())
            w->TheGrid->SetHasChanged(false);
        startup->Main()->Recovery->LastBackupFiles.clear();
        startup.reset();
        SettleEvents();
    }
    static void Edit(TCWWin* w, const QString& letter)
    {
        w->TheGrid->PutChar(letter, w->TheGrid->GetSq(5, 5));
        w->TheGrid->SetHasChanged(true);
    }
    TCWWin* Window(TMain* main, const QString& name) const
    {
        for (TCWWin* w : main->PuzzleWindows())
            if (QFileInfo(w->TheGrid->FileState().FName).fileName() == name)
                return w;
        return nullptr;
    }
    QStringList ListLines() const
    {
        QStringList lines;
        const QString f = data + "/opened_files.~bak";
        if (!QFileInfo::exists(f))
            return lines;
        for (const TRecoveryEntry& e : TRecovery::ReadList(f))
            lines << QFileInfo(e.Name).fileName();
        return lines;
    }
    QStringList CopyFiles() const { return QDir(data).entryList({"opened_files_*~.bak"}, QDir::Files, QDir::Name); }
    // name → letter of square (5, 5) of each reopened puzzle, and whether
    // it is marked changed.
    QStringList Reopened(TMain* main) const
    {
        QStringList r;
        for (TCWWin* w : main->PuzzleWindows())
            r << QFileInfo(w->TheGrid->FileState().FName).fileName() + "=" + w->TheGrid->GetSq(1, 1)->LetterText()
                    + w->TheGrid->GetSq(5, 5)->LetterText() + (w->TheGrid->HasChanged() ? "*" : "");
        r.sort();
        return r;
    }

    uint64_t now = 10'000'000;
};

} // namespace

TEST_F(RecoveryTest, IdleAndTimerWriteOncePeriodPassed)
{
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->S.AutoBackUpSeconds, 60);
    TRecovery& r = *main->Recovery;
    TCWWin* a = Window(main, "a.qlx");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(main->AutoBackupTimer->isActive());
    Edit(a, "X");
    EXPECT_TRUE(main->AutoBackupTimer->isActive()); // a change starts the timer

    struct Step {
        uint64_t advance;
        bool viaTimer;
        bool written;
    };
    // One period (60 s) is not yet past; the timer waits for 1.5 periods.
    const Step steps[]
        = {{60'000, false, false}, {1, false, true}, {60'001, true, false}, {29'999, true, false}, {1, true, true}};
    const uint64_t start = now;
    int writes = 0;
    for (const Step& s : steps) {
        Edit(a, writes % 2 ? "X" : "Y"); // something to write each time
        now += s.advance;
        const uint64_t before = r.LastBackupTime;
        if (s.viaTimer)
            r.TimerFired();
        else
            r.Idle();
        const bool wrote = r.LastBackupTime != before;
        EXPECT_EQ(wrote, s.written) << "at " << (now - start);
        if (wrote) {
            ++writes;
            EXPECT_FALSE(main->AutoBackupTimer->isActive());
            EXPECT_EQ(ListLines(), QStringList{"a.qlx"});
        }
    }

    // Period 0: nothing at idle or by the timer.
    main->S.AutoBackUpSeconds = 0;
    QFile::remove(data + "/opened_files.~bak");
    now += 10'000'000;
    r.Idle();
    r.TimerFired();
    EXPECT_FALSE(QFileInfo::exists(data + "/opened_files.~bak"));
}

TEST_F(RecoveryTest, ListFollowsTheChangedWindows)
{
    TMain* main = Start({puzzles + "/a.qlx", puzzles + "/b.qlx"});
    ASSERT_NE(main, nullptr);
    TRecovery& r = *main->Recovery;
    TCWWin* a = Window(main, "a.qlx");
    TCWWin* b = Window(main, "b.qlx");
    Edit(a, "X");
    Edit(b, "Y");
    r.SaveRecoveryFiles();
    EXPECT_EQ(ListLines(), (QStringList{"b.qlx", "a.qlx"})); // last window first
    const QStringList firstCopies = CopyFiles();
    EXPECT_EQ(firstCopies.size(), 2);

    // A second pass with nothing changed writes nothing.
    const QDateTime listTime = QFileInfo(data + "/opened_files.~bak").lastModified();
    r.SaveRecoveryFiles();
    EXPECT_EQ(CopyFiles(), firstCopies);
    EXPECT_EQ(QFileInfo(data + "/opened_files.~bak").lastModified(), listTime);

    // b saved: only a is listed, its copy kept as it was.
    ASSERT_TRUE(b->FileSave(false));
    const QString aCopy = r.LastBackupFiles.back().CopyFile;
    r.SaveRecoveryFiles();
    EXPECT_EQ(ListLines(), QStringList{"a.qlx"});
    EXPECT_EQ(r.LastBackupFiles.front().CopyFile, aCopy);
    EXPECT_EQ(CopyFiles(), QStringList{aCopy}); // b's copy is no longer needed

    // Saved after a copy and edited again: the new edit is copied although
    // the change count of a fresh save would match the old copy's.
    ASSERT_TRUE(a->FileSave(false));
    Edit(a, "Z");
    r.SaveRecoveryFiles();
    EXPECT_NE(r.LastBackupFiles.front().CopyFile, aCopy);

    // Everything saved: the list goes.
    ASSERT_TRUE(a->FileSave(false));
    r.SaveRecoveryFiles();
    EXPECT_FALSE(QFileInfo::exists(data + "/opened_files.~bak"));
    EXPECT_TRUE(CopyFiles().isEmpty());
}

TEST_F(RecoveryTest, AFillingWindowPutsTheWriteOff)
{
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    TRecovery& r = *main->Recovery;
    TCWWin* a = Window(main, "a.qlx");
    Edit(a, "X");
    a->FillerState = TFillState::Filling;
    now += 61'000;
    r.Idle();
    EXPECT_FALSE(QFileInfo::exists(data + "/opened_files.~bak"));
    EXPECT_EQ(r.LastBackupTime, now - 60'000 + 2'000); // due two seconds later
    EXPECT_TRUE(main->AutoBackupTimer->isActive());
    now += 1'000;
    r.Idle();
    EXPECT_FALSE(QFileInfo::exists(data + "/opened_files.~bak"));
    a->FillerState = TFillState::NoFill;
    now += 1'001;
    r.Idle();
    EXPECT_EQ(ListLines(), QStringList{"a.qlx"});
}

TEST_F(RecoveryTest, ACrashBringsThePuzzlesBackUnderTheirNames)
{
    TMain* main = Start({puzzles + "/a.qlx", puzzles + "/b.qlx"});
    ASSERT_NE(main, nullptr);
    Edit(Window(main, "a.qlx"), "X");
    Edit(Window(main, "b.qlx"), "Y");
    // An untitled puzzle too.
    TCWWin* u = nullptr;
    main->OpenDefTemplate(u);
    ASSERT_NE(u, nullptr);
    u->TheGrid->FileState().FName = UntitledName() + "2";
    Edit(u, "U");
    main->Recovery->SaveRecoveryFiles();
    // Edits after the last copy are lost by the crash.
    Edit(Window(main, "a.qlx"), "Q");
    main->AddRecentFile(puzzles + "/a.qlx");
    Crash();

    MsgBoxes().Clear();
    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Reopened(main), (QStringList{"Sin título2=U*", "a.qlx=AX*", "b.qlx=BY*"}));
    // The user is told what came back, once.
    QStringList told;
    for (const MsgBoxRequest& m : MsgBoxes().Asked())
        if (m.caption == QStringLiteral("Rompecabezas recuperados"))
            told << m.text;
    ASSERT_EQ(told.size(), 1);
    for (const QString& name : {QDir::toNativeSeparators(puzzles + "/a.qlx"),
                                QDir::toNativeSeparators(puzzles + "/b.qlx"), QStringLiteral("Sin título2")})
        EXPECT_TRUE(told[0].contains(name)) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(QStringLiteral("opened_files"))) << "the copies are no names of the user's";
    // Each window, and the main window's title, name one puzzle.
    for (TCWWin* w : main->PuzzleWindows())
        EXPECT_FALSE(w->windowTitle().contains(QStringLiteral("opened_files"))) << w->windowTitle().toStdString();
    EXPECT_LE(main->windowTitle().count(u'['), 1) << main->windowTitle().toStdString();
    EXPECT_FALSE(main->S.RecentFiles.contains(puzzles + "/a.qlx"));
    // The copies on disk are current: the first pass writes nothing new.
    const QStringList copies = CopyFiles();
    main->Recovery->SaveRecoveryFiles();
    EXPECT_EQ(CopyFiles(), copies);
}

TEST_F(RecoveryTest, NewPuzzlesCountOnFromTheRestoredUntitledOnes)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    Edit(main->PuzzleWindows().first(), "S"); // the start's "Sin título"
    TCWWin* u = nullptr;
    main->OpenDefTemplate(u);
    ASSERT_NE(u, nullptr);
    u->TheGrid->FileState().FName = UntitledName() + "4";
    Edit(u, "U");
    main->Recovery->SaveRecoveryFiles();
    Crash();

    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Reopened(main), (QStringList{"Sin título4=U*", "Sin título=S*"}));
    // The restored puzzles are the working ones: no new untitled one in front.
    ASSERT_NE(main->ActiveCWWin(), nullptr);
    EXPECT_TRUE(main->ActiveCWWin()->TheGrid->HasChanged());
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        TCWWin* w = main->GetNewForm(0, QPoint(0, 0), QString());
        ASSERT_NE(w, nullptr);
        names << w->TheGrid->FileState().FName;
    }
    EXPECT_EQ(names, (QStringList{"Sin título5", "Sin título6"}));
}

TEST_F(RecoveryTest, ACrashBetweenCopyAndListKeepsEachPuzzleItsName)
{
    TMain* main = Start({puzzles + "/a.qlx", puzzles + "/b.qlx"});
    ASSERT_NE(main, nullptr);
    Edit(Window(main, "a.qlx"), "X");
    Edit(Window(main, "b.qlx"), "Y");
    main->Recovery->SaveRecoveryFiles();
    // The folder as it stands after the first pass.
    std::map<QString, QByteArray> before;
    for (const QString& f : QDir(data).entryList(QDir::Files))
        before[f] = ReadFile(data + "/" + f);

    // b is saved (a moves to the first line) and a changes: the second pass
    // writes a's copy; the crash comes before the list is replaced.
    ASSERT_TRUE(Window(main, "b.qlx")->FileSave(false));
    Edit(Window(main, "a.qlx"), "Z");
    main->Recovery->SaveRecoveryFiles();
    const QStringList newCopies = CopyFiles();
    Crash();
    for (const auto& [name, bytes] : before)
        WriteFile(data + "/" + name, bytes);
    EXPECT_GT(CopyFiles().size(), newCopies.size()); // new copy and old ones side by side

    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Reopened(main), (QStringList{"a.qlx=AX*", "b.qlx=BY*"}));
}

TEST_F(RecoveryTest, ListsOfOlderVersionsAreRead)
{
    // One name a line in the ANSI code page, copy n for line n.
    WriteFile(data + "/opened_files.~bak", (puzzles + "/b.qlx\r\n" + puzzles + "/Ñandú.qlx\r\n").toLatin1());
    WriteFile(data + "/opened_files_1~.bak", PuzzleBytes(5, 5, "B"));
    WriteFile(data + "/opened_files_2~.bak", PuzzleBytes(5, 5, "N"));
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Reopened(main), (QStringList{"b.qlx=B*", "Ñandú.qlx=N*"}));

    // A missing copy is told about; the copies after it still come back.
    startup.reset();
    SettleEvents();
    MsgBoxes().Clear();
    QFile::remove(data + "/opened_files_1~.bak");
    WriteFile(data + "/opened_files.~bak", (puzzles + "/b.qlx\r\n" + puzzles + "/c.qlx\r\n").toLatin1());
    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Reopened(main), QStringList{"c.qlx=N*"});
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << AskedTexts().join(" | ").toStdString();
    const QString told = MsgBoxes().Asked()[0].text;
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(puzzles + "/c.qlx"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("No se pudo recuperar la copia de estos rompecabezas:\n\n")
                              + QDir::toNativeSeparators(puzzles + "/b.qlx")
                              + QStringLiteral(" (la copia ya no existe)")))
        << told.toStdString();
}

// Copies that cannot be read (cut short, not a puzzle, missing) are each
// told about in one Spanish message, and every sound copy after them comes
// back and stays in the list that later passes write, so a later start can
// still offer it.
TEST_F(RecoveryTest, AnUnreadableCopyLosesNoLaterOne)
{
    const QByteArray sound = PuzzleBytes(5, 5, "S");
    const struct {
        const char* what;
        QByteArray bytes; // empty: no file
    } bad[] = {{"cut short", sound.left(sound.size() / 2)}, {"not a puzzle", QByteArray(300, 'x')}, {"missing", {}}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        MsgBoxes().Clear();
        for (const QString& f : QDir(data).entryList({"opened_files*"}, QDir::Files))
            QFile::remove(data + "/" + f);
        if (!c.bytes.isEmpty())
            WriteFile(data + "/opened_files_rbad_1_1~.bak", c.bytes);
        WriteFile(data + "/opened_files_rbien_1_2~.bak", sound);
        WriteFile(data + "/opened_files.~bak",
                  (puzzles + "/a.qlx\topened_files_rbad_1_1~.bak\n" + puzzles + "/b.qlx\topened_files_rbien_1_2~.bak\n")
                      .toUtf8());
        TMain* main = Start();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(Reopened(main), QStringList{"b.qlx=S*"});
        QStringList told;
        for (const MsgBoxRequest& m : MsgBoxes().Asked())
            told << m.text;
        ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(puzzles + "/b.qlx")));
        EXPECT_TRUE(told[0].contains(QStringLiteral("No se pudo recuperar la copia de estos rompecabezas:\n\n")
                                     + QDir::toNativeSeparators(puzzles + "/a.qlx") + " ("))
            << told[0].toStdString();
        // Spanish throughout: none of the usual English words of a reader.
        for (const char* english : {"error", "Error", "file", "read", "unexpected", "invalid"})
            EXPECT_FALSE(told[0].contains(QLatin1String(english))) << told[0].toStdString();
        // A pass later the sound copy is still listed.
        now += 200'000;
        main->Recovery->Idle();
        EXPECT_EQ(ListLines(), QStringList{"b.qlx"});
        startup.reset();
        SettleEvents();
    }
}

// A program started with copies off whose user turns them on in the
// preferences gets a timer of that period, not one of interval 0 that fires
// at every turn of the event loop. A period changed in the preferences
// while the timer runs holds as the dialog closes, and copies switched off
// stop the timer at once.
TEST_F(RecoveryTest, ThePeriodOfThePreferencesHoldsAtOnce)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteInteger("Auto Backup min", 0);
    }
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->S.AutoBackUpSeconds, 0);
    TCWWin* a = Window(main, "a.qlx");
    Edit(a, "X");
    EXPECT_FALSE(main->AutoBackupTimer->isActive());
    // Through Opciones > Preferencias, as a user does.
    const auto preferences = [main](int minutes) {
        ModalAnswers answers([minutes](QDialog& d) {
            auto* on = d.findChild<QCheckBox*>("AutoBackup");
            auto* mins = d.findChild<QSpinBox*>("BackupMins");
            EXPECT_TRUE(on && mins);
            if (!on || !mins)
                return int(QDialog::Rejected);
            on->setChecked(minutes > 0);
            if (minutes > 0)
                mins->setValue(minutes);
            d.findChild<QPushButton*>("OKBtn")->click();
            return d.result();
        });
        main->EditPref(0);
    };
    struct {
        int minutes; // chosen in the preferences
        bool editFirst; // an edit after the dialog (the timer starts with a change)
        bool active;
        int interval;
    } const steps[]
        = {{2, true, true, 120000}, {1, false, true, 60000}, {5, false, true, 300000}, {0, false, false, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.minutes);
        preferences(step.minutes);
        EXPECT_EQ(main->S.AutoBackUpSeconds, step.minutes * 60);
        if (step.editFirst)
            Edit(a, "Y");
        EXPECT_EQ(main->AutoBackupTimer->isActive(), step.active);
        if (step.active) {
            EXPECT_EQ(main->AutoBackupTimer->interval(), step.interval);
        }
    }
    // Switched off, an edit starts no timer.
    Edit(a, "Z");
    EXPECT_FALSE(main->AutoBackupTimer->isActive());
}

// The first save of a recovered puzzle compares the puzzle file's date with
// the one its window had read, not with the copy's: no question when the
// file stayed as it was, the question when it changed after the copy.
TEST_F(RecoveryTest, TheFirstSaveOfARecoveredPuzzleWarnsOnlyWhenItsFileChanged)
{
    for (const bool changedMeanwhile : {false, true}) {
        SCOPED_TRACE(changedMeanwhile ? "changed meanwhile" : "unchanged");
        WriteFile(puzzles + "/a.qlx", PuzzleBytes(5, 5, "A"));
        {
            QFile f(puzzles + "/a.qlx");
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
        TMain* main = Start({puzzles + "/a.qlx"});
        ASSERT_NE(main, nullptr);
        Edit(Window(main, "a.qlx"), "X");
        main->Recovery->SaveRecoveryFiles();
        Crash();
        if (changedMeanwhile) {
            QFile f(puzzles + "/a.qlx");
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        }
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        TCWWin* a = Window(main, "a.qlx");
        ASSERT_NE(a, nullptr);
        MsgBoxes().Clear();
        MsgBoxes().Queue(IDNO);
        const bool saved = a->FileSave(false);
        QStringList asked;
        for (const MsgBoxRequest& m : MsgBoxes().Asked())
            asked << m.text;
        EXPECT_EQ(asked.filter(QStringLiteral("El archivo ha cambiado en el disco")).size(), changedMeanwhile ? 1 : 0)
            << asked.join(" | ").toStdString();
        EXPECT_EQ(saved, !changedMeanwhile);
        startup.reset();
        SettleEvents();
        for (const QString& f : QDir(data).entryList({"opened_files*"}, QDir::Files))
            QFile::remove(data + "/" + f);
    }
}

// Two programs gone, each with an untitled puzzle of the same name: both
// come back under names of their own, and the message names each once.
TEST_F(RecoveryTest, TwoRecoveredUntitledPuzzlesGetTwoNames)
{
    WriteFile(data + "/opened_files_rprimero_1_1~.bak", PuzzleBytes(5, 5, "P"));
    WriteFile(data + "/opened_files_rsegundo_1_1~.bak", PuzzleBytes(5, 5, "Q"));
    WriteFile(data + "/opened_files.~bak", (UntitledName() + "\topened_files_rprimero_1_1~.bak\n").toUtf8());
    WriteFile(data + "/opened_files.p9_ido_1.~bak", (UntitledName() + "\topened_files_rsegundo_1_1~.bak\n").toUtf8());
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    QStringList names;
    for (TCWWin* w : main->PuzzleWindows())
        names << w->TheGrid->FileState().FName;
    names.sort();
    EXPECT_EQ(names, (QStringList{UntitledName(), UntitledName() + "2"}));
    QStringList told;
    for (const MsgBoxRequest& m : MsgBoxes().Asked())
        if (m.caption == QStringLiteral("Rompecabezas recuperados"))
            told << m.text;
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains("\n" + UntitledName() + "\n" + UntitledName() + "2\n")) << told[0].toStdString();
    // The next new puzzle counts on from both.
    TCWWin* w = main->GetNewForm(0, QPoint(0, 0), QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TheGrid->FileState().FName, UntitledName() + "3");
}

// Copies that no list names are removed at start only when they are
// provably this program's (its prefix and its writer's process number) and
// their writer has ended; a running writer's copy, an older numbered copy
// and any other file stay.
TEST_F(RecoveryTest, OnlyOrphanCopiesOfEndedProgramsAreRemoved)
{
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted());
    const qint64 deadPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString dead = QStringLiteral("opened_files_rx1_%1_3~.bak").arg(deadPid);
    const QString alive = QStringLiteral("opened_files_rx1_%1_4~.bak").arg(::getppid());
    const QString listed = QStringLiteral("opened_files_rx1_%1_5~.bak").arg(deadPid);
    for (const QString& f :
         {dead, alive, listed, QStringLiteral("opened_files_7~.bak"), QStringLiteral("opened_files_rmio~.bak")})
        WriteFile(data + "/" + f, PuzzleBytes(5, 5, "O"));
    // A running program's list names one of the ended writer's copies.
    TFileLock running(data + "/opened_files.p7_vivo_1.lock");
    ASSERT_TRUE(running.TryLock());
    WriteFile(data + "/opened_files.p7_vivo_1.~bak", (puzzles + "/v.qlx\t" + listed + "\n").toUtf8());
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(QFileInfo::exists(data + "/" + dead));
    for (const QString& f :
         {alive, listed, QStringLiteral("opened_files_7~.bak"), QStringLiteral("opened_files_rmio~.bak")})
        EXPECT_TRUE(QFileInfo::exists(data + "/" + f)) << f.toStdString();
}

TEST_F(RecoveryTest, NewListsAreUtf8AndNameTheirCopies)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    TCWWin* w = main->PuzzleWindows().front();
    w->TheGrid->FileState().FName = puzzles + "/Ωμέγα\tcopia.qlx";
    Edit(w, "W");
    main->Recovery->SaveRecoveryFiles();
    const QByteArray bytes = ReadFile(data + "/opened_files.~bak");
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const auto entries = TRecovery::ReadList(data + "/opened_files.~bak");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Name, puzzles + "/Ωμέγα\tcopia.qlx");
    EXPECT_TRUE(QFileInfo::exists(data + "/" + entries[0].CopyFile));
}

TEST_F(RecoveryTest, AFailedCopyIsToldOnceAndTheListStaysSound)
{
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    TRecovery& r = *main->Recovery;
    Edit(Window(main, "a.qlx"), "X");
    r.SaveRecoveryFiles();
    const QByteArray list = ReadFile(data + "/opened_files.~bak");
    const QStringList copies = CopyFiles();

    // The settings folder becomes a file: no copy can be written.
    const QString moved = root + "/data.moved";
    ASSERT_TRUE(QDir().rename(data, moved));
    WriteFile(data, "not a folder");
    for (int i = 0; i < 3; ++i) {
        Edit(Window(main, "a.qlx"), i % 2 ? "P" : "Q");
        now += 61'000;
        EXPECT_NO_THROW(r.Idle());
    }
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    QFile::remove(data);
    ASSERT_TRUE(QDir().rename(moved, data));
    EXPECT_EQ(ReadFile(data + "/opened_files.~bak"), list);
    EXPECT_EQ(CopyFiles(), copies);

    // Once the folder is back, the next pass writes the newest state.
    now += 61'000;
    r.Idle();
    EXPECT_NE(r.LastBackupFiles.front().CopyFile, copies.front());
    EXPECT_EQ(CopyFiles().size(), 1);
}

// A disk that fills up during a pass, for copies below and above 16 KiB:
// the copies and the list of the last pass stay as they were, nothing half
// written is left, and the error names the cause.
TEST_F(RecoveryTest, AFullDiskKeepsTheLastPassAndSaysWhy)
{
    WriteFile(puzzles + "/big.qlx", PuzzleBytes(50, 50, "BIG"));
    TMain* main = Start({puzzles + "/a.qlx", puzzles + "/big.qlx"});
    ASSERT_NE(main, nullptr);
    TRecovery& r = *main->Recovery;
    TCWWin* small = Window(main, "a.qlx");
    TCWWin* big = Window(main, "big.qlx");
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr) << AskedTexts().join(" | ").toStdString();
    Edit(small, "X");
    Edit(big, "X");
    r.SaveRecoveryFiles();
    const QString listFile = data + "/opened_files.~bak";
    const QByteArray list = ReadFile(listFile);
    const QStringList copies = CopyFiles();
    ASSERT_EQ(copies.size(), 2);
    QList<QByteArray> copyBytes;
    for (const QString& c : copies)
        copyBytes << ReadFile(data + "/" + c);
    ASSERT_GT(std::max(copyBytes[0].size(), copyBytes[1].size()), 16384);
    const qsizetype smallSize = std::min(copyBytes[0].size(), copyBytes[1].size());

    for (const qsizetype failAt : {qsizetype(0), smallSize / 2, smallSize + 5000}) {
        Edit(small, failAt % 2 ? "P" : "Q");
        Edit(big, failAt % 2 ? "P" : "Q");
        {
            TFailingDisk disk(data, failAt);
            try {
                r.SaveRecoveryFiles();
                ADD_FAILURE() << "no error with the disk full at " << failAt;
            } catch (const std::exception& e) {
                EXPECT_TRUE(ExceptionText(e).contains(QStringLiteral("No queda espacio en el disco")))
                    << ExceptionText(e).toStdString();
            }
        }
        EXPECT_EQ(ReadFile(listFile), list) << "cut at " << failAt;
        EXPECT_EQ(CopyFiles(), copies) << "cut at " << failAt;
        for (int i = 0; i < copies.size(); ++i)
            EXPECT_EQ(ReadFile(data + "/" + copies[i]), copyBytes[i]) << copies[i].toStdString();
    }
}

TEST_F(RecoveryTest, ClosingWritesTheLastPassEvenWithPeriodZero)
{
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    main->S.AutoBackUpSeconds = 0;
    WriteFile(data + "/opened_files.~bak", "leftover\n");
    main->close();
    SettleEvents();
    EXPECT_FALSE(QFileInfo::exists(data + "/opened_files.~bak"));
}

// The copies belong to the program that writes them: a start beside a
// running program leaves that program's copies alone and reopens only those
// of programs that are gone, taking them into its own list.
TEST_F(RecoveryTest, OnlyCopiesOfProgramsThatAreGoneAreReopened)
{
    auto list = [&](const QString& file, const QString& puzzle, const QString& copy, const char* letter) {
        WriteFile(data + "/" + copy, PuzzleBytes(5, 5, letter));
        WriteFile(data + "/" + file, (puzzles + "/" + puzzle + "\t" + copy + "\n").toUtf8());
    };
    // The first program still runs (it holds its list) and so does one
    // started beside it; a third program beside them is gone.
    TFileLock first(data + "/opened_files.lock");
    ASSERT_TRUE(first.TryLock());
    TFileLock beside(data + "/opened_files.p7_vivo_1.lock");
    ASSERT_TRUE(beside.TryLock());
    list("opened_files.~bak", "a.qlx", "opened_files_rvivo_1~.bak", "A");
    list("opened_files.p7_vivo_1.~bak", "b.qlx", "opened_files_rvivo_2~.bak", "B");
    list("opened_files.p9_ido_1.~bak", "c.qlx", "opened_files_rido_1~.bak", "C");

    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    QStringList names;
    for (TCWWin* w : main->PuzzleWindows())
        names << QFileInfo(w->TheGrid->FileState().FName).fileName();
    EXPECT_TRUE(names.contains("c.qlx")) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains("a.qlx"));
    EXPECT_FALSE(names.contains("b.qlx"));

    // This program keeps a list of its own, which now names the copy taken
    // over; the gone program's list is gone, the running ones' untouched.
    const QString own = main->Recovery->ListFile();
    EXPECT_NE(QFileInfo(own).fileName(), TRecovery::ListName);
    EXPECT_FALSE(QFileInfo::exists(data + "/opened_files.p9_ido_1.~bak"));
    ASSERT_TRUE(QFileInfo::exists(own));
    const auto entries = TRecovery::ReadList(own);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].CopyFile, QStringLiteral("opened_files_rido_1~.bak"));
    for (const char* kept :
         {"opened_files.~bak", "opened_files.p7_vivo_1.~bak", "opened_files_rvivo_1~.bak", "opened_files_rvivo_2~.bak"})
        EXPECT_TRUE(QFileInfo::exists(data + "/" + kept)) << kept;

    // Once the first program is gone, the next start reopens its copies.
    startup.reset();
    SettleEvents();
    first.Unlock();
    main = Start();
    ASSERT_NE(main, nullptr);
    names.clear();
    for (TCWWin* w : main->PuzzleWindows())
        names << QFileInfo(w->TheGrid->FileState().FName).fileName();
    EXPECT_TRUE(names.contains("a.qlx")) << names.join(',').toStdString();
    EXPECT_FALSE(names.contains("b.qlx"));
}

// ---- Endings ----
// Every way the program can end: killed, asked to end (SIGTERM), its
// terminal closed (SIGHUP), killed between the last two steps of a save.
// After the next start the newest version the user had is on disk or
// offered, and nothing older is offered as newer.

namespace {

enum class TEnding { Kill, Term, Hup, KillAtSaveEnd };

class EndingsTest : public StartedMainTest {
protected:
    TMain* Start(const QStringList& args = {})
    {
        TMain* main = StartedMainTest::Start(args);
        if (main) {
            main->Recovery->SetClock([this] { return now; });
            main->Recovery->LastBackupTime = now;
        }
        return main;
    }
    // Nothing more is written: the process is gone.
    void Kill()
    {
        startup->Main()->S.AutoBackUpSeconds = 0;
        for (TCWWin* w : startup->Main()->PuzzleWindows())
            w->TheGrid->SetHasChanged(false);
        startup->Main()->Recovery->LastBackupFiles.clear();
        startup->Main()->NoSaveSettings = true;
        startup.reset();
        SettleEvents();
    }
    // The signal as the system sends it; true when the program ended.
    bool Signal(int sig)
    {
        QPointer<TMain> main = startup->Main();
        ::kill(::getpid(), sig);
        QElapsedTimer guard;
        guard.start();
        while (main && main->isVisible() && guard.elapsed() < kPatienceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !main || !main->isVisible();
    }
    // A save killed after its file was complete, before it took its name:
    // the staged file is left under the number of a process that ended.
    void SaveKilledAtItsLastStep(TCWWin* w)
    {
        SetFinishableSaveObserver([&](const QString& stage) {
            const QString name = QFileInfo(stage).fileName();
            const QString left = QFileInfo(stage).path() + "/.qlxdone-" + dead + name.mid(name.indexOf(u'-', 9));
            QFile::copy(stage, left);
            throw EAbort();
        });
        EXPECT_FALSE(w->FileSave(false));
        SetFinishableSaveObserver({});
    }
    // Then killed: the copies it made carry the ended process's number too.
    void KillAtSaveEnd()
    {
        Kill();
        const QString own = "_" + QString::number(::getpid()) + "_";
        QByteArray list = ReadFile(data + "/opened_files.~bak");
        for (const QString& c : QDir(data).entryList({"opened_files_r*~.bak"}, QDir::Files)) {
            QString moved = c;
            moved.replace(own, "_" + dead + "_");
            QFile::rename(data + "/" + c, data + "/" + moved);
            list.replace(c.toUtf8(), moved.toUtf8());
        }
        if (!list.isEmpty())
            WriteFile(data + "/opened_files.~bak", list);
    }
    static void Edit(TCWWin* w, const QString& letter)
    {
        w->TheGrid->PutChar(letter, w->TheGrid->GetSq(5, 5));
        w->TheGrid->SetHasChanged(true);
    }
    // The letter of square (5, 5) in a file.
    static QString LetterOnDisk(const QString& file)
    {
        QByteArray bytes = ReadFile(file);
        QBuffer buf(&bytes);
        buf.open(QIODevice::ReadOnly);
        TGrid g(5, 5);
        g.LoadFromStream(buf);
        return g.GetSq(5, 5)->LetterText();
    }
    // name=letter* of each puzzle window after a start (the new empty
    // puzzle a start without puzzles opens aside).
    static QStringList Offered(TMain* main)
    {
        QStringList r;
        for (TCWWin* w : main->PuzzleWindows())
            if (!IsUntitledName(w->TheGrid->FileState().FName) || w->TheGrid->HasChanged())
                r << QFileInfo(w->TheGrid->FileState().FName).fileName() + "=" + w->TheGrid->GetSq(5, 5)->LetterText()
                        + (w->TheGrid->HasChanged() ? "*" : "");
        return r;
    }

    uint64_t now = 10'000'000;
    const QString dead = QString::number(EndedProcessId());
};

} // namespace

// The fault seen: a copy made before a save came back after the program was
// killed, offered as the puzzle's changes, and would have replaced the save.
TEST_F(EndingsTest, ACopyOlderThanTheSaveIsNotOffered)
{
    for (const bool listMissedTheSave : {false, true}) {
        SCOPED_TRACE(listMissedTheSave ? "the list still names the copy" : "the list followed the save");
        WriteFile(puzzles + "/a.qlx", PuzzleBytes(5, 5, "A"));
        TMain* main = Start({puzzles + "/a.qlx"});
        ASSERT_NE(main, nullptr);
        TCWWin* a = main->PuzzleWindows().value(0);
        ASSERT_NE(a, nullptr);
        Edit(a, "X");
        main->Recovery->SaveRecoveryFiles();
        const QString listFile = data + "/opened_files.~bak";
        const QByteArray list = ReadFile(listFile);
        const QStringList copies = QDir(data).entryList({"opened_files_*~.bak"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1);
        const QByteArray copy = ReadFile(data + "/" + copies[0]);
        Edit(a, "Y");
        ASSERT_TRUE(a->FileSave(false));
        // The list follows the save at once.
        EXPECT_FALSE(QFileInfo::exists(listFile));
        EXPECT_FALSE(QFileInfo::exists(data + "/" + copies[0]));
        if (listMissedTheSave) {
            // As an older version left them: the list and the copy stay.
            WriteFile(data + "/" + copies[0], copy);
            WriteFile(listFile, list);
            QFile f(data + "/" + copies[0]);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
        }
        Kill();
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(Offered(main), QStringList());
        EXPECT_EQ(AskedTexts().filter(QStringLiteral("Se recuperaron")).size(), 0)
            << AskedTexts().join(" | ").toStdString();
        EXPECT_EQ(LetterOnDisk(puzzles + "/a.qlx"), QStringLiteral("Y"));
        EXPECT_TRUE(QDir(data).entryList({"opened_files_*~.bak"}, QDir::Files).isEmpty());
        startup.reset();
        SettleEvents();
    }
}

// The faults seen: closing the terminal ended the program with no copy, and
// after one refused end every later SIGTERM went unheard.
TEST_F(EndingsTest, EndSignalsWriteTheCopiesAndARefusedEndIsExplained)
{
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    Edit(main->PuzzleWindows().value(0), "H");
    {
        // The copies cannot be written: the program stays and says why.
        TFailingDisk disk(data, 0);
        MsgBoxes().Clear();
        ::kill(::getpid(), SIGTERM);
        QElapsedTimer guard;
        guard.start();
        while (AskedTexts().filter(QStringLiteral("sigue abierto")).isEmpty() && guard.elapsed() < kPatienceMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(AskedTexts().filter(QStringLiteral("sigue abierto")).size(), 1)
            << AskedTexts().join(" | ").toStdString();
        EXPECT_TRUE(
            AskedTexts().filter(QStringLiteral("sigue abierto"))[0].contains(QStringLiteral("No queda espacio")));
        EXPECT_TRUE(startup->Main()->isVisible());
    }
    // The next end signal is heard: SIGHUP, as when the terminal closes.
    ASSERT_TRUE(Signal(SIGHUP));
    startup.reset();
    SettleEvents();
    MsgBoxes().Clear();
    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Offered(main), QStringList{"a.qlx=H*"});
}

// The fault seen: a save killed between its last two steps left its
// complete file under a hidden name no start looked at.
TEST_F(EndingsTest, ASaveKilledAtItsLastStepIsFinishedAtTheNextStart)
{
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    TCWWin* a = main->PuzzleWindows().value(0);
    Edit(a, "P");
    main->Recovery->SaveRecoveryFiles();
    Edit(a, "Q");
    SaveKilledAtItsLastStep(a);
    EXPECT_EQ(LetterOnDisk(puzzles + "/a.qlx"), QString());
    KillAtSaveEnd();
    MsgBoxes().Clear();
    main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(LetterOnDisk(puzzles + "/a.qlx"), QStringLiteral("Q"));
    // The copy made before the save is older: not offered.
    EXPECT_EQ(Offered(main), QStringList());
    EXPECT_EQ(AskedTexts().filter(QStringLiteral("se completó el guardado")).size(), 1)
        << AskedTexts().join(" | ").toStdString();
    EXPECT_TRUE(QDir(puzzles).entryList({".qlx*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// Edits, saves and timed copies at generated points, then any ending: what
// the next start shows is the newest version that outlived the ending.
QLX_PROP_F(EndingsTest, TheNewestVersionOutlivesEveryEnding, 24, ())
{
    const auto steps = *rc::gen::container<std::vector<int>>(rc::gen::inRange(0, 3));
    const auto ending = *rc::gen::element(TEnding::Kill, TEnding::Term, TEnding::Hup, TEnding::KillAtSaveEnd);
    TMain* main = Start({puzzles + "/a.qlx"});
    RC_ASSERT(main != nullptr);
    TCWWin* a = main->PuzzleWindows().value(0);
    RC_ASSERT(a != nullptr);
    QString inMemory, onDisk;
    std::optional<QString> copy; // the version the recovery list names
    bool changed = false;
    QChar next = u'D';
    for (const int step : steps) {
        switch (step) {
        case 0:
            inMemory = QString(next);
            next = QChar(next.unicode() + 1);
            Edit(a, inMemory);
            changed = true;
            break;
        case 1:
            RC_ASSERT(a->FileSave(false));
            onDisk = inMemory;
            changed = false;
            copy.reset();
            break;
        default:
            main->Recovery->SaveRecoveryFiles();
            if (changed)
                copy = inMemory;
            else
                copy.reset();
            break;
        }
    }
    std::optional<QString> offered = copy;
    switch (ending) {
    case TEnding::Kill: Kill(); break;
    case TEnding::Term:
    case TEnding::Hup:
        RC_ASSERT(Signal(ending == TEnding::Term ? SIGTERM : SIGHUP));
        offered = changed ? std::optional<QString>(inMemory) : std::nullopt;
        startup.reset();
        SettleEvents();
        break;
    case TEnding::KillAtSaveEnd:
        SaveKilledAtItsLastStep(a);
        onDisk = inMemory;
        offered.reset();
        KillAtSaveEnd();
        break;
    }
    MsgBoxes().Clear();
    main = Start();
    RC_ASSERT(main != nullptr);
    RC_ASSERT(LetterOnDisk(puzzles + "/a.qlx") == onDisk);
    const QStringList expected = offered ? QStringList{"a.qlx=" + *offered + "*"} : QStringList();
    RC_ASSERT(Offered(main) == expected);
    startup.reset();
    SettleEvents();
}
