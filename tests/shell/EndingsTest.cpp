// Every way the program can end: killed, asked to end (SIGTERM), its
// terminal closed (SIGHUP), killed between the last two steps of a save.
// After the next start the newest version the user had is on disk or
// offered, and nothing older is offered as newer.

#include "FailingDisk.h"
#include "Property.h"
#include "ShellFixture.h"
#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "shell/CWWin.h"
#include "shell/Recovery.h"

#include <QBuffer>
#include <QPointer>

#include <csignal>
#include <optional>

using namespace qlx;
using namespace qlx::test;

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
    // name=letter* of each puzzle window after a start.
    static QStringList Offered(TMain* main)
    {
        QStringList r;
        for (TCWWin* w : main->PuzzleWindows())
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
