#include "GridFakes.h"
#include "TestSupport.h"

#include "base/Exceptions.h"
#include "grid/Grid.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace qlx;
using qlx::test::FakeGridHost;
using qlx::test::FakeView;
using qlx::test::Paint;
using namespace qlx::test;

namespace {

struct FillHooks : ::testing::Test {
    FakeGridHost host;
    FakeView view;
    TGrid g{3, 3, &host, &view};
    void SetUp() override
    {
        MsgBoxes().Clear();
        Paint(g, {"CA.", "#..", "..."});
    }
};

TEST_F(FillHooks, BaseListFoundWithoutRegardToCase)
{
    host.fillLists = {QStringLiteral("Alpha"), QStringLiteral("Main"), QStringLiteral("Zeta")};
    TAutoFillRec s;
    const struct {
        const char* base;
        std::vector<int> want;
    } cases[] = {{"Main", {1}}, {"MAIN", {1}}, {"zeta", {2}}, {"Missing", {}}, {"", {}}};
    for (const auto& c : cases) {
        s.BaseList = QString::fromUtf8(c.base);
        EXPECT_EQ(g.FillListIndices(s), c.want) << c.base;
    }
}

// A puzzle that has chosen no base list yet is filled from the list the fill
// dialog offers, so the checker that follows the fill settings uses it too.
TEST_F(FillHooks, PuzzleWithoutABaseListUsesTheListTheFillDialogOffers)
{
    const struct {
        const char* base;
        const char* defaultList;
        bool global;
        QStringList open;
        std::vector<int> want;
    } cases[] = {
        {"", "Main", false, {"Alpha", "Main"}, {1}}, // the puzzle's default list
        {"", "Main", true, {"Alpha", "Main"}, {1}}, // the program-wide default list
        {"", "Default", false, {"english", "spanish"}, {0}}, // default list not open: the first list
        {"", "", false, {"english", "spanish"}, {0}},
        {"", "Main", false, {}, {}}, // nothing open
        {"spanish", "Main", false, {"english", "spanish"}, {1}}, // the puzzle's own choice wins
        {"Missing", "Main", false, {"Main"}, {}}, // a chosen list that is gone stays missing
    };
    for (const auto& c : cases) {
        host.fillLists = c.open;
        g.Fill().FillSettings.BaseList = QString::fromUtf8(c.base);
        host.settings.GlobalListUsage = c.global;
        host.settings.GlobalDefaultList = c.global ? QString::fromUtf8(c.defaultList) : QString();
        g.Fill().FDefaultList = c.global ? QString() : QString::fromUtf8(c.defaultList);
        EXPECT_EQ(g.PuzzleFillListIndices(), c.want) << c.base << " " << c.defaultList << " " << c.global;
    }
}

TEST_F(FillHooks, FillGridOpensTheDialogOnlyFromALetterSquareWithAListOpen)
{
    host.fillLists = {QStringLiteral("Main")};
    g.SetCursorPos(QPoint(3, 1));
    g.FillGrid(true);
    EXPECT_EQ(host.fillDialogs, std::vector<bool>{true});
    EXPECT_TRUE(MsgBoxes().Asked().empty());

    // No list open: the user is told, and nothing starts.
    host.fillLists.clear();
    g.FillGrid(false);
    EXPECT_EQ(host.fillDialogs.size(), 1u);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QStringLiteral("No se puede encontrar lista de palabras")));

    // Outside the edit view the grid refuses before anything else.
    host.fillLists = {QStringLiteral("Main")};
    g.ViewState().EditView = false;
    g.FillGrid(false);
    EXPECT_EQ(host.fillDialogs.size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked().size(), 2u);
}

TEST_F(FillHooks, ThemeWordsComeFromAPlainNameInTheThemeFolder)
{
    const QString dir = TempDir() + QStringLiteral("/themes");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/Birds.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // UTF-8 with its mark; a line of separators alone is no word.
    f.write("\xEF\xBB\xBF"
            "Robin\r\n\r\n - \r\nGr\xC3\xBA"
            "a\r\nblue tit\n");
    f.close();
    host.themeFolder = dir;
    host.themeLists
        = {QStringLiteral("Birds"), QStringLiteral("Gone"), QStringLiteral("../Birds"), QStringLiteral("sub/Birds")};

    QString file = QStringLiteral("stale");
    EXPECT_EQ(g.LoadFillThemeWords(-1, file), nullptr);
    EXPECT_TRUE(file.isEmpty());

    auto words = g.LoadFillThemeWords(0, file);
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(*words, (QStringList{QStringLiteral("Robin"), QStringLiteral("Grúa"), QStringLiteral("blue tit")}));
    EXPECT_EQ(file, QDir(dir).filePath(QStringLiteral("Birds.txt")));

    // A missing file, a name that leaves the folder and an index outside
    // the lists raise; nothing is read.
    for (int i : {1, 2, 3, 4})
        EXPECT_THROW(g.LoadFillThemeWords(i, file), Exception) << i;
}

} // namespace
