// Theme words as a user reaches them: the puzzle's fill choices name a theme
// list of the theme folder, "AutoRellenado" fills with its word placed first
// and the accepted fill is written into the grid; a theme list that is not
// there is reported and nothing starts.

#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "tests/wordlists/ListHelpers.h"

#include "fill/AutoFill.h"
#include "fill/ProSettings.h"
#include "fill/ui/AutoFillDi.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/Synchronize.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QTimer>

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>

using namespace qlx;
using namespace qlx::test;

namespace {

struct ThemeFill : ::testing::Test {
    TMain main;
    TCWWin* w = nullptr;

    void SetUp() override
    {
        test::MsgBoxes().Clear();
        const QString dir = test::TempDir();
        test::MakeList(dir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
                       {{QStringLiteral("CAT"), 20}, {QStringLiteral("DOG"), 90}, {QStringLiteral("EMU"), 40}});
        main.S.ThemeListDir = dir + QStringLiteral("/Themes");
        QDir().mkpath(main.S.ThemeListDir);
        QFile f(main.S.ThemeListDir + QStringLiteral("/Animales.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("emu\r\n");
        f.close();
        main.ReadThemeLists();
        ASSERT_EQ(main.ThemeLists, QStringList{QStringLiteral("Animales")});
        w = OpenFillWindow(main, dir, 3, 2);
        TGrid& g = *w->TheGrid;
        for (int x = 1; x <= 3; ++x)
            g.PutChar(QStringLiteral(" "), g.GetSq(x, 2)); // one across slot
        g.SetCursorPos({1, 1});
        g.HistList()->Clear();
        g.Fill().FillSettings.OptType = OpTheme;
        g.Fill().FillSettings.FillOpt = TAutoFillRec::FillOptThemeListFile;
    }

    QString Row() const
    {
        QString s;
        for (int x = 1; x <= 3; ++x)
            s += w->TheGrid->GetSq(x, 1)->LetterText();
        return s;
    }
};

TEST_F(ThemeFill, AutoFillPlacesTheThemeWordFirstAndAcceptsIt)
{
    w->TheGrid->Fill().FillSettings.ThemeList = QStringLiteral("Animales");
    w->TheGrid->Fill().FillSettings.ThemeFillLevel = 2;
    w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    ASSERT_NE(w->FillerState, TFillState::NoFill);
    ASSERT_NE(w->Filler, nullptr);
    EXPECT_EQ(w->AutoFiller()->Options().Optimise, OpTheme);
    EXPECT_EQ(w->AutoFiller()->Options().ThemeFillLevel, 2);
    PumpOrDie([&] { return w->FillerState == TFillState::FillQuery; });
    EXPECT_EQ(Row(), QStringLiteral("EMU")); // DOG scores more, but EMU is the theme
    w->FillStateChange(fcAccept, false);
    PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
    EXPECT_EQ(Row(), QStringLiteral("EMU"));
    // The accepted theme word's clue carries the theme flag.
    const TClue* clue = w->TheGrid->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_TRUE(clue->IsTheme);
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
}

TEST_F(ThemeFill, AMissingThemeListIsReportedAndStartsNothing)
{
    // A name from a puzzle file that is not in the theme folder (one that
    // points out of it is never in its listing).
    for (const QString& name : {QStringLiteral("Aves"), QStringLiteral("../Prueba")}) {
        test::MsgBoxes().Clear();
        w->TheGrid->Fill().FillSettings.ThemeList = name;
        // The fill dialog that follows the message is cancelled.
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
        EXPECT_EQ(w->FillerState, TFillState::NoFill);
        EXPECT_EQ(w->Filler, nullptr);
        ASSERT_FALSE(test::MsgBoxes().Asked().empty());
        EXPECT_EQ(test::MsgBoxes().Asked()[0].text, QStringLiteral("No se puede encontrar lista de palabras: ") + name);
        EXPECT_TRUE(Row().isEmpty()) << Row().toStdString(); // the squares stay open
    }
}

TEST_F(ThemeFill, FillDialogChoicesReachTheEngine)
{
    // No word has X or Z: the user keeps the alphabet C, A, T, and a
    // pangram fill must place CAT, although DOG scores more. (An alphabet
    // of fewer than five letters is refused for a pangram fill.)
    w->TheGrid->Kind().AlphabetW = QStringLiteral("CATXZ");
    const struct {
        bool pangram;
        const char* want;
    } cases[] = {{false, "DOG"}, {true, "CAT"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pangram);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TAutoFillDi*>(QApplication::activeModalWidget());
            if (!d)
                return;
            d->Opt->button(OpStrong)->click();
            d->PanAlph->setChecked(c.pangram);
            d->OKBtnClick();
            answered = true;
        });
        if (c.pangram)
            test::MsgBoxes().Queue(IDOK);
        w->MenuItem(QStringLiteral("FillGridMenu"))->trigger();
        ASSERT_TRUE(answered);
        EXPECT_EQ(w->TheGrid->Fill().FillSettings.OptType, OpStrong);
        EXPECT_EQ((w->TheGrid->Fill().FillSettings.FillOpt & TAutoFillRec::FillOptPangram) != 0, c.pangram);
        ASSERT_NE(w->Filler, nullptr);
        EXPECT_EQ(w->AutoFiller()->Options().Optimise, OpStrong);
        EXPECT_EQ(w->AutoFiller()->Options().Pangram, c.pangram);
        PumpOrDie([&] { return w->FillerState == TFillState::FillQuery; });
        EXPECT_EQ(Row(), QString::fromLatin1(c.want));
        w->FillStateChange(fcCancel, false);
        PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
    }
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(test::MsgBoxes().Asked()[0].text.startsWith(
        QStringLiteral("La lista de palabras no contiene todas las letras necesarias")));
}

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ThemeFileAtEnd : ThemeFill {
    QString file;

    void SetUp() override
    {
        ThemeFill::SetUp();
        file = main.S.ThemeListDir + QStringLiteral("/Animales.txt");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Kiwi\r\nemu\r\nOwl\r\n");
        f.close();
        w->TheGrid->Fill().FillSettings.ThemeList = QStringLiteral("Animales");
    }

    // Fills, sets the words the user removed meanwhile, accepts with the
    // given answers queued, and waits for the end of the fill.
    void FillAndAccept(const std::function<void(TAutoFill&)>& during)
    {
        w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
        ASSERT_NE(w->Filler, nullptr);
        PumpOrDie([&] { return w->FillerState == TFillState::FillQuery; });
        EXPECT_EQ(w->Filler->ThemeListTextFile, QStringLiteral("Animales"));
        w->Filler->KillList.Add(QStringLiteral("EMU") + QChar(40));
        during(*w->AutoFiller());
        w->FillStateChange(fcAccept, false);
        PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
    }
};

TEST_F(ThemeFileAtEnd, RemovedWordsLeaveTheThemeFile)
{
    test::MsgBoxes().Queue(IDYES);
    FillAndAccept([](TAutoFill&) {});
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text,
              QStringLiteral("¿Eliminar permanentemente palabras ignoradas desde la lista"));
    EXPECT_EQ(test::MsgBoxes().Asked()[0].caption, QStringLiteral("AutoRellenado"));
    // Written back as UTF-8 with a mark; the other lines and breaks stay.
    EXPECT_EQ(ReadAll(file), QByteArray("\xEF\xBB\xBFKiwi\r\nOwl\r\n"));
    EXPECT_EQ(Row(), QStringLiteral("EMU"));
}

TEST_F(ThemeFileAtEnd, NoAnswerLeavesTheThemeFile)
{
    test::MsgBoxes().Queue(IDNO);
    FillAndAccept([](TAutoFill&) {});
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(ReadAll(file), QByteArray("Kiwi\r\nemu\r\nOwl\r\n"));
}

TEST_F(ThemeFileAtEnd, AFileOutsideTheFolderIsRefused)
{
    const QString outside = test::TempDir() + QStringLiteral("/Fuera.txt");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("emu\r\n");
    }
    // A name out of the folder: nothing outside it is touched.
    test::MsgBoxes().Clear();
    test::MsgBoxes().Queue(IDYES);
    FillAndAccept([](TAutoFill& f) {
        f.TheLists.clear(); // only the theme word file is written
        f.ThemeListTextFile = QStringLiteral("../Fuera");
    });
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 2u);
    EXPECT_EQ(test::MsgBoxes().Asked()[1].text, QStringLiteral("No se puede encontrar lista de palabras: ../Fuera"));
    EXPECT_EQ(ReadAll(outside), QByteArray("emu\r\n"));
}

TEST_F(ThemeFileAtEnd, AFailedWriteIsReportedAndKeepsTheFile)
{
    // A write that fails (a read-only folder; a file-size limit where the
    // test runs with rights that pass over the folder's mode): the file
    // keeps every byte and the user is told.
    test::MsgBoxes().Clear();
    test::MsgBoxes().Queue(IDYES);
    const QByteArray before = ReadAll(file);
    const QFileDevice::Permissions mode = QFile(main.S.ThemeListDir).permissions();
    QFile::setPermissions(main.S.ThemeListDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    FillAndAccept([&](TAutoFill& f) {
        f.TheLists.clear();
        rlimit tiny = old;
        tiny.rlim_cur = 4;
        setrlimit(RLIMIT_FSIZE, &tiny);
    });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    QFile::setPermissions(main.S.ThemeListDir, mode);
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 2u) << ReadAll(file).toStdString();
    EXPECT_TRUE(test::MsgBoxes().Asked()[1].text.contains(QStringLiteral("Animales.txt")))
        << test::MsgBoxes().Asked()[1].text.toStdString();
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(QDir(main.S.ThemeListDir).entryList(QDir::Files), QStringList{QStringLiteral("Animales.txt")});
}

} // namespace

TEST_F(ThemeFill, GridInsightCountsTheThemeWordsOfThePuzzle)
{
    QFile f(main.S.ThemeListDir + QStringLiteral("/Aves.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kea\r\n");
    f.close();
    main.ReadThemeLists();
    TGrid& g = *w->TheGrid;
    g.Fill().FillSettings.ThemeList = QStringLiteral("Aves");
    main.S.GridInsightOptions.Enabled = true;
    QChar key(u'K');
    g.GridKeyPress(key);
    g.ChangeTimerTimer();
    ASSERT_NE(g.BackgroundFiller(), nullptr);
    // KEA is no word of the list, but of the theme: its letters are forced.
    auto forced = [&](int x) {
        const TCheckerStatusList* l = g.GridSlotStatus();
        return l ? QChar(l->ForcedAt(x, 1)).toUpper() : QChar();
    };
    PumpOrDie([&] { return forced(2) == u'E' && forced(3) == u'A'; }, "the checker");
    // Without theme words the slot has no word at all.
    g.Fill().FillSettings.OptType = OpWeak;
    g.ReStartBackgroundFiller();
    PumpOrDie(
        [&] {
            const TCheckerStatusList* l = g.GridSlotStatus();
            return l && !l->Items.empty() && l->Items.front().Msg == QStringLiteral("No se encontraron coincidencias");
        },
        "the checker");
    g.ClearBackgroundFiller(true);
}
