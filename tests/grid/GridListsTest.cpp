// What the grid answers the rest of the program: slot lengths, the web
// puzzle's progress, the puzzle's words, the changed mark, views and the
// information, statistics and default-list dialogs.

#include "EditFakes.h"

#include "TestSupport.h"

#include "platform/MsgBox.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Four slots of 15 (rows 1 and 3, columns 1 and 15), a lattice of four
// across and four down slots of 7, two more down 7s and two 3s, and many
// slots of one square.
std::vector<QString> FifteenRows()
{
    std::vector<QString> rows;
    for (int y = 1; y <= 15; ++y) {
        QString row;
        for (int x = 1; x <= 15; ++x) {
            // Inside the lattice the squares with both x and y even are blocks, which keeps its
            // slots to the odd rows and columns. Columns 11 and 13 have a block at y = 12 that
            // splits each into a down slot of 7 (y 5 to 11) and one of 3 (y 13 to 15). The blocks
            // in column 12 keep the two apart, so no across slot joins them.
            const bool letter = y == 1 || y == 3 || x == 1 || x == 15
                || (x >= 3 && x <= 9 && y >= 5 && y <= 11 && (x % 2 == 1 || y % 2 == 1))
                || ((x == 11 || x == 13) && ((y >= 5 && y <= 11) || y >= 13));
            row += letter ? QLatin1Char('.') : QLatin1Char('#');
        }
        rows.push_back(row);
    }
    return rows;
}

// A keyword given by its two ends alone; the point list is left as constructed.
std::unique_ptr<TKeyWord> Straight(QPoint from, QPoint to)
{
    auto k = std::make_unique<TKeyWord>();
    k->StartP = from;
    k->EndP = to;
    return k;
}

// An L-shaped keyword: the path turns at its second point, so two end points could not describe
// it. StartP and EndP are left unset.
std::unique_ptr<TKeyWord> Bent()
{
    auto k = std::make_unique<TKeyWord>();
    k->Npoints = 3;
    k->Points[0] = {1, 1};
    k->Points[1] = {2, 1};
    k->Points[2] = {2, 2};
    return k;
}

struct InfoDialogs : FakeDialogs {
    bool accept = false;
    TPuzzleInfo seen;
    std::vector<int> statsPages;
    // Keeps the texts the grid hands in, then overwrites them whether or not it accepts. A
    // cancelled dialog therefore still returns changed data, and the grid has to go by the return
    // value. The blanks around the description show whether the grid trims it.
    bool PuzzleInformation(TGrid&, TPuzzleInfo& info, QObject*) override
    {
        seen = info;
        info.Title = QStringLiteral("Nuevo título");
        info.Description = QStringLiteral("  con blancos  ");
        return accept;
    }
    void Statistics(TGrid&, int page) override { statsPages.push_back(page); }
    // Stays empty until the grid opens the dialog, so a test can tell a dialog that never opened
    // from one that got no words.
    std::optional<TWordScoresData> scores;
    void WordScores(TGrid&, const TWordScoresData& data) override { scores = data; }
};

// Plays the list usage dialog: records the page it is opened on and returns the prepared answer.
// Without an answer it acts as cancelled.
struct UsageDialogs : FakeDialogs {
    std::vector<int> pages;
    std::optional<TListUsageData> answer;
    std::optional<TListUsageData> ListUsage(TGrid&, const TListUsageData& d, int page) override
    {
        pages.push_back(page);
        if (!answer)
            return std::nullopt;
        TListUsageData out = *answer;
        // The settings go back as they came in, so a test need only fill in the default list of
        // its answer.
        out.Settings = d.Settings;
        return out;
    }
};

} // namespace

// Length 0 asks for the summary of all lengths, longest first, in which slots of one square do not
// appear. A given length gets its own count even when that is 0. The huge length must be answered
// without being used as an index into the counts.
TEST(GridQueries, SlotLengthsOfAFifteenGrid)
{
    EditGrid e(15, 15, FifteenRows());
    e->GetNewNumbers();
    const struct {
        int len;
        const char* want;
    } cases[] = {{0, "15x4 7x10 3x2"}, {4, "4x0"}, {7, "7x10"}, {15, "15x4"}, {2000000000, "2000000000x0"}};
    for (const auto& c : cases)
        EXPECT_EQ(e->WordLengthsStr(c.len), QString::fromLatin1(c.want)) << c.len;
    // The counts are indexed by slot length, so lens[7] is the number of slots of 7.
    const std::vector<int> lens = e->GetSlotLens();
    EXPECT_EQ(lens[15], 4);
    EXPECT_EQ(lens[7], 10);
    EXPECT_EQ(lens[3], 2);
}

// The progress string gives each straight keyword as its start and end counted from 0, joined by
// plus signs: the squares (3,4) to (3,8) become (2,3,2,7). Bent keywords add neither text nor a
// separator, so a puzzle with nothing else gives an empty string.
TEST(GridQueries, ProgressStringsOfWordSearches)
{
    const struct {
        const char* name;
        bool straight;
        bool bent;
        const char* want;
    } cases[] = {
        {"two straight keywords", true, false, "(0,0,4,0)+(2,3,2,7)"},
        {"a bent keyword is left out", true, true, "(0,0,4,0)+(2,3,2,7)"},
        {"only a bent keyword", false, true, ""},
        {"no keyword", false, false, ""},
    };
    for (const auto& c : cases) {
        TGrid g(8, 8);
        g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
        // The bent keyword goes in first, so leaving it out must not put a stray plus sign before
        // the straight ones.
        if (c.bent)
            g.KeyWords.push_back(Bent());
        if (c.straight) {
            g.KeyWords.push_back(Straight({1, 1}, {5, 1}));
            g.KeyWords.push_back(Straight({3, 4}, {3, 8}));
        }
        EXPECT_EQ(g.GetJavaProgressString(), QString::fromLatin1(c.want)) << c.name;
    }
}

TEST(GridQueries, KindsBendsAndSelectedSlots)
{
    // One small grid holds every kind of square the queries look for: letters, a block, blanks and
    // a void.
    EditGrid e(3, 3, {"AB#", "C..", "~.."});
    e->GetNewNumbers();
    EXPECT_TRUE(e->HasNonBlanks());
    EXPECT_TRUE(e->HasBlocks());
    EXPECT_TRUE(e->HasVoids());
    EXPECT_FALSE(e->HasDirectionLinks());
    TGrid empty(2, 2);
    EXPECT_FALSE(empty.HasNonBlanks());
    EXPECT_FALSE(empty.HasBlocks());
    EXPECT_FALSE(empty.HasVoids());
    // A direction link on a single square is enough for the query to answer yes.
    empty.GetSq(2, 2)->SetLinkedDirec(false, true);
    EXPECT_TRUE(empty.HasDirectionLinks());

    // Row 2 and column 2 selected: the across slot of row 2 and the down
    // slot of column 2; only the second row has blanks.
    for (int x = 1; x <= 3; ++x)
        e->GetSq(x, 2)->SetSelected(true);
    // The middle square (2,2) was selected with row 2, so these two complete column 2. Other
    // slots, such as AB in row 1, have just one selected square and must stay out of the result.
    e->GetSq(2, 1)->SetSelected(true);
    e->GetSq(2, 3)->SetSelected(true);
    int longest = 0;
    const std::vector<TWordSlotId*> all = e->GetSlotStats(longest, false);
    EXPECT_EQ(longest, 3);
    ASSERT_EQ(all.size(), 2u);
    // Slots come in the order of their start squares, row by row: the down slot from (2,1)
    // precedes the across slot from (1,2). SlotId takes true for across and false for down.
    EXPECT_EQ(all[0], e->GetSq(2, 1)->SlotId(false));
    EXPECT_EQ(all[1], e->GetSq(1, 2)->SlotId(true));
}

// Whole words come in lower case, while words with blanks stay in upper case with a question mark
// for each blank. Words found in two slots are listed twice, as A?E is here, once for row 2 and
// once for column 2.
TEST(GridQueries, WordListsAreSortedAndWholeOnlyDropsIncompleteWords)
{
    EditGrid e(3, 3, {"CAT", "A.E", "BEE"});
    e->GetNewNumbers();
    const std::vector<std::pair<QString, TWordSlotId*>> words = e->GetWordList(false);
    QStringList texts;
    for (const auto& w : words)
        texts << w.first;
    EXPECT_EQ(texts, (QStringList{"A?E", "A?E", "bee", "cab", "cat", "tee"}));
    // Each text keeps its own slot through the sorting: cab is read down from (1,1), the square
    // where cat starts across.
    EXPECT_EQ(words[3].second, e->GetSq(1, 1)->SlotId(false));
    EXPECT_EQ(e->GetWordListString(true), QStringLiteral("bee\ncab\ncat\ntee"));

    // A word search has no slot words to list, so the string is empty even for a grid full of
    // blanks.
    TGrid search(5, 5);
    search.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    EXPECT_EQ(search.GetWordListString(false), QString());
}

// Two things are followed here: the changed state, which flips the host's mark on the first edit
// and again on saving, and the edit count, which grows with every edit and does not start over on
// a save.
TEST(ChangedMark, CountsEditsAndSavingShowsUnmodified)
{
    EditGrid e(3, 3);
    const QString file = QDir(TempDir()).filePath(QStringLiteral("marca.qlx"));
    e->FileState().FName = file;
    EXPECT_EQ(e->ModifiedTxt(), QStringLiteral(" (sin modificar)"));
    const int before = e->FileState().HasChangedCount;
    // The mark is compared with its value at this point, so flips made while setting up the grid
    // do not matter.
    const int toggles = e.host.markToggles;
    e.Type(QStringLiteral("A"));
    const int afterOne = e->FileState().HasChangedCount;
    EXPECT_GT(afterOne, before);
    e.Type(QStringLiteral("B"));
    EXPECT_GT(e->FileState().HasChangedCount, afterOne);
    EXPECT_TRUE(e->HasChanged());
    EXPECT_EQ(e.host.markToggles, toggles + 1); // the mark flips once
    EXPECT_EQ(e->ModifiedTxt(), QString());
    // Taken before the save, to be compared with the count after the next edit. If saving set the
    // count back to 0, a later state could have the same count as an older copy and pass for it.
    const int beforeSave = e->FileState().HasChangedCount;

    e->SaveToFile(file, false);
    EXPECT_FALSE(e->HasChanged());
    EXPECT_EQ(e.host.markToggles, toggles + 2);
    EXPECT_EQ(e->ModifiedTxt(), QStringLiteral(" (sin modificar)"));
    // A copy taken before the save never looks like the puzzle after one
    // more edit: the count goes on.
    e.Type(QStringLiteral("C"));
    EXPECT_GT(e->FileState().HasChangedCount, beforeSave);

    // A puzzle that still has its untitled name shows no unmodified text, even though it has no
    // changes. The mark is cleared first because the last edit set it.
    e->FileState().FName = QStringLiteral("Sin título3");
    e->SetHasChanged(false);
    EXPECT_EQ(e->ModifiedTxt(), QString());
}

// The last extension alone is cut, so the dot inside mi.puzzle survives, and a name without one is
// kept whole. An untitled puzzle takes its base name from DefFName instead.
TEST(ChangedMark, BaseNameOfSavedAndUntitledPuzzles)
{
    TGrid g(2, 2);
    const struct {
        const char* name;
        const char* def;
        const char* want;
    } cases[] = {
        {"/home/u/mi.puzzle.qlx", "", "/home/u/mi.puzzle"},
        {"/home/u/sin", "", "/home/u/sin"},
        {"/home/u/Sin título2", "/home/u/Plantilla.qlx", "/home/u/Plantilla"},
    };
    for (const auto& c : cases) {
        g.FileState().FName = QString::fromUtf8(c.name);
        g.FileState().DefFName = QString::fromUtf8(c.def);
        EXPECT_EQ(g.BaseName(), QString::fromUtf8(c.want)) << c.name;
    }
}

// In the edit view (0) the numbers follow the host's showNumbers. In the puzzle view (1) they
// depend on the numbering method, so they show even with showNumbers off and vanish with
// NoNumbers. The solution view (2) shows none.
TEST(Views, FlagsAndNumbersOfEachView)
{
    const struct {
        int view;
        bool defShow;
        TNumberingMethod numbering;
        bool edit, puz, sol, numbered;
    } cases[] = {
        {0, true, TNumberingMethod::Normal, true, false, false, true},
        {0, false, TNumberingMethod::Normal, true, false, false, false},
        {1, false, TNumberingMethod::Normal, false, true, false, true},
        {1, true, TNumberingMethod::NoNumbers, false, true, false, false},
        {2, true, TNumberingMethod::Normal, false, false, true, false},
    };
    for (const auto& c : cases) {
        EditGrid e(3, 3);
        // Must be set before the view changes, since ChangePuzView is what works out Numbered from
        // it.
        e.host.showNumbers = c.defShow;
        e->ClueSettings().Numbering = c.numbering;
        e->ChangePuzView(c.view);
        SCOPED_TRACE(c.view);
        EXPECT_EQ(e->ViewState().EditView, c.edit);
        EXPECT_EQ(e->ViewState().FPuzView, c.puz);
        EXPECT_EQ(e->ViewState().SolutionView, c.sol);
        EXPECT_EQ(e->ClueSettings().Numbered, c.numbered);
    }
}

// CheckEditView returns true when editing is refused, so callers stop on true. Each refused call
// shows one message, which makes two after the second view; in the edit view it returns false and
// shows nothing.
TEST(Views, EditingOutsideTheEditViewIsRefusedWithOneMessage)
{
    TGrid g(3, 3);
    // The message boxes are shared by the tests, so what earlier ones left is dropped before
    // counting.
    MsgBoxes().Clear();
    EXPECT_FALSE(g.CheckEditView());
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    g.ChangePuzView(1);
    EXPECT_TRUE(g.CheckEditView());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Editar rompecabezas"));
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("No puede editar la grilla en la vista de rompecabezas o solución.\rHaga clic en "
                             "Editar en la barra de herramientas para regresar al modo de edición."));
    g.ChangePuzView(2);
    EXPECT_TRUE(g.CheckEditView());
    EXPECT_EQ(MsgBoxes().Asked().size(), 2u);
    MsgBoxes().Clear();
}

// The first call is cancelled although the fake has already changed the texts it was given:
// neither the title nor the changed state may move. The second is accepted, which copies the
// texts, trims the description and marks the puzzle as changed.
TEST(Dialogs, InformationAppliedOnOkOnly)
{
    EditGrid e(3, 3);
    InfoDialogs d;
    e->SetDialogs(&d);
    e->Texts().TitleText = QStringLiteral("Viejo");
    e->ShowInfo();
    EXPECT_EQ(d.seen.Title, QStringLiteral("Viejo"));
    EXPECT_EQ(e->Texts().TitleText, QStringLiteral("Viejo"));
    EXPECT_FALSE(e->HasChanged());

    d.accept = true;
    e->ShowInfo();
    EXPECT_EQ(e->Texts().TitleText, QStringLiteral("Nuevo título"));
    EXPECT_EQ(e->Texts().DescriptText, QStringLiteral("con blancos"));
    EXPECT_TRUE(e->HasChanged());
}

// The dialog gets the sorted word list without the two incomplete A?E slots. That makes cab the
// second entry, and it must still point to the down slot of (1,1).
TEST(Dialogs, WordScoresGetTheWholeWordsWithTheirSlots)
{
    EditGrid e(3, 3, {"CAT", "A.E", "BEE"});
    e->GetNewNumbers();
    InfoDialogs d;
    e->SetDialogs(&d);
    e->ViewEditScores();
    ASSERT_TRUE(d.scores);
    QStringList texts;
    for (const auto& w : d.scores->Words)
        texts << w.first;
    EXPECT_EQ(texts, (QStringList{"bee", "cab", "cat", "tee"}));
    EXPECT_EQ(d.scores->Words[1].second, e->GetSq(1, 1)->SlotId(false));
}

// The page asked for is passed on to the dialog. Outside the edit view the request ends in the
// refusal message, so the recorded pages stay at the single 2.
TEST(Dialogs, StatisticsOpenOnlyInTheEditView)
{
    EditGrid e(3, 3);
    InfoDialogs d;
    e->SetDialogs(&d);
    e->ShowStats(2);
    EXPECT_EQ(d.statsPages, std::vector<int>{2});
    e->ChangePuzView(1);
    MsgBoxes().Clear();
    e->ShowStats(0);
    EXPECT_EQ(d.statsPages, std::vector<int>{2});
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    MsgBoxes().Clear();
}

// An open list is returned at once, with no message. Otherwise the message comes first, and OK
// opens the usage dialog on page 1. The name left there is looked up again, so accepting the
// dialog with a list that is not open still gives null.
TEST(Dialogs, DefaultWordListAsksWhenItIsNotOpen)
{
    const QString path = QDir(TempDir()).filePath(QStringLiteral("default.lst"));
    TWordList::MakeNew(path, QStringLiteral("test"), kCharsetUTF8);
    TWordListNameList lists;
    lists.Add(QStringLiteral("Abierta"), std::make_unique<TWordList>(path));

    const struct {
        const char* name;
        const char* defaultList;
        int answer; // to the message; 0: none expected
        bool dialogAccepts; // the usage dialog
        const char* chosen; // the default list the dialog leaves
        bool found;
        std::vector<int> pages;
    } cases[] = {
        {"open", "Abierta", 0, false, "", true, {}},
        {"cancelled message", "Perdida", IDCANCEL, false, "", false, {}},
        {"dialog cancelled", "Perdida", IDOK, false, "", false, {1}},
        {"still missing", "Perdida", IDOK, true, "Otra", false, {1}},
        {"chosen in the dialog", "Perdida", IDOK, true, "Abierta", true, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists, host and dialogs are declared before the grid that points to them, so they
        // outlive it. This host takes the place of the one EditGrid brings along.
        FakeGridHost host;
        host.listUsage = TListUsageSettings{};
        host.openLists = &lists;
        UsageDialogs dialogs;
        EditGrid e(3, 3);
        e->SetHost(&host);
        e->SetDialogs(&dialogs);
        e->SetDefaultList(QString::fromLatin1(c.defaultList));
        if (c.dialogAccepts) {
            IGridDialogs::TListUsageData a;
            a.DefaultList = QString::fromLatin1(c.chosen);
            dialogs.answer = a;
        }
        MsgBoxes().Clear();
        // An answer is queued just for the cases that expect a message; the open list must be
        // found without using one.
        if (c.answer)
            MsgBoxes().Queue(c.answer);
        TWordList* list = e->GetDefaultWordList();
        EXPECT_EQ(list != nullptr, c.found);
        EXPECT_EQ(MsgBoxes().Asked().size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Eliminar palabra"));
        }
        EXPECT_EQ(dialogs.pages, c.pages);
    }
    MsgBoxes().Clear();
}
