// The statistics window on a grid of its own, headless.

#include "FakeGridHost.h"
#include "UserClicks.h"
#include "TestSupport.h"

#include "fill/ui/StatDi.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "tests/grid/GridFakes.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/WordListList.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <QWindow>

#include <gtest/gtest.h>

#include <tuple>

using namespace qlx;
using namespace qlx::test;

namespace {

// Records the list-usage page the grid asks for.
class UsageDialogs : public IGridDialogs {
public:
    // Returns no settings, as if the user had cancelled, and keeps the page number for the test to
    // read.
    std::optional<TListUsageData> ListUsage(TGrid&, const TListUsageData&, int page) override
    {
        pages.push_back(page);
        return std::nullopt;
    }
    std::vector<int> pages;
};

// A grid and its statistics window with the fakes they need. Member order matters: the window is
// destroyed first, then the grid, then the lists, dialogs and host that those two point to.
struct StatWindow {
    FakeGridHost host;
    UsageDialogs dialogs;
    TWordListNameList lists;
    std::unique_ptr<TGrid> grid;
    std::unique_ptr<TStatDi> di;

    // Callers give width first, but TGrid takes height first, hence the swap. The host receives
    // the address of the list collection, so lists added later are seen too.
    StatWindow(int w, int h, const std::vector<QString>& rows)
        : grid(std::make_unique<TGrid>(h, w, &host))
    {
        Paint(*grid, rows);
        grid->SetDialogs(&dialogs);
        host.openLists = &lists;
        di = std::make_unique<TStatDi>(nullptr, TStatDiServices{});
        // The unique_ptr owns the window. If closing it deleted it as well, a test that calls
        // close() would free it twice.
        di->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // Creates the list file, opens it, and sets the equivalence rules before writing the words.
    // Ownership then passes to the collection.
    void AddList(const QString& name, const std::vector<TScoredWord>& words)
    {
        const QString path = QDir(TempDir()).filePath(name + QStringLiteral(".lst"));
        TWordList::MakeNew(path, name, kCharsetUTF8);
        auto l = std::make_unique<TWordList>(path);
        l->SetEquiv(eqAccents, TPunctOptions{puncBasic, {}});
        l->WriteWords(words);
        lists.Add(name, std::move(l));
    }
    // Names the spelling list without opening it, so a test can name one that does not exist. The
    // minimum score of 0 lets a listed word count whatever its score.
    void SetSpellList(const QString& name)
    {
        TListUsageSettings s;
        s.SpellList = name;
        s.SpellRec.MinSpellScore = 0;
        host.listUsage = s;
    }
    QString Text(const char* name) const { return di->Value(name)->text(); }
};

// The texts of the rows from top to bottom, so order counts in the comparisons.
QStringList Rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(StatDi, FiguresFollowAnEditOfTheGrid)
{
    StatWindow w(3, 3, {"CAT", "A#A", "RAT"});
    w.di->GetStats(w.grid.get(), TStatDi::GeneralPage);
    // CAT and RAT across, CAR and TAT down.
    EXPECT_EQ(w.Text("TotalVal"), QStringLiteral("4"));
    EXPECT_EQ(w.Text("BlocksVal"), QStringLiteral("1"));
    // One block in nine squares.
    EXPECT_EQ(w.Text("BlockedVal"), QStringLiteral("11.11%"));
    EXPECT_EQ(w.Text("RepeatsVal"), QStringLiteral("0"));
    EXPECT_EQ(Rows(w.di->SimWords), (QStringList{"car", "cat", "rat", "tat"}));
    // A typed letter: the refreshed window counts the new word.
    w.grid->PutChar(QStringLiteral("C"), w.grid->GetSq(1, 3));
    // GetSq takes column, then row, both from 1, so the R at the lower left became C. The bottom
    // row now reads CAT like the top one, which makes one repeat.
    w.di->GetStats(w.grid.get(), -1);
    EXPECT_EQ(w.Text("RepeatsVal"), QStringLiteral("1"));
    EXPECT_EQ(w.di->Value("RepeatsVal")->styleSheet(), QStringLiteral("color: red"));
}

TEST(StatDi, ClosingThePuzzleLeavesTheWindowWithoutAGrid)
{
    StatWindow w(3, 1, {"CAT"});
    w.di->GetStats(w.grid.get(), TStatDi::WordsPageNo);
    w.grid.reset();
    // The window does not own the grid, so it must drop its pointer when the grid is destroyed.
    // Otherwise the calls below would reach freed memory.
    EXPECT_EQ(w.di->AGrid(), nullptr);
    // The lists' clicks and the spelling check find no grid and do nothing.
    w.di->SpellCheck(false);
    emit w.di->LengthListBox->itemClicked(w.di->LengthListBox->item(0));
    w.di->CalcSimWords();
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST(StatDi, SimilarPageListsGroupsWithTheirKeys)
{
    StatWindow w(5, 3, {"STONE", "#####", "TONER"});
    w.di->show();
    w.di->GetStats(w.grid.get(), TStatDi::SimPageNo);
    ASSERT_EQ(w.di->TheSims->count(), 1);
    EXPECT_EQ(w.di->TheSims->item(0)->text(), QStringLiteral("STONE / TONER"));
    // The row carries the shared run as its data: S-TONE and TONE-R have TONE in common.
    EXPECT_EQ(w.di->TheSims->item(0)->data(Qt::UserRole).toString(), QStringLiteral("TONE"));
    // A click selects both words in the grid.
    emit w.di->TheSims->itemClicked(w.di->TheSims->item(0));
    // The first and last squares stand for the two words. The block between them shows that the
    // rows were not simply selected as a whole area.
    EXPECT_TRUE(w.grid->GetSq(1, 1)->Selected());
    EXPECT_TRUE(w.grid->GetSq(5, 3)->Selected());
    EXPECT_FALSE(w.grid->GetSq(1, 2)->Selected());
    w.di->hide();
}

TEST(StatDi, AccidentalRowsFromTheBlackListAndAListUnderAScore)
{
    // The diagonal from the upper left reads TOP, and POT when read back from the lower right. One
    // line of letters thus serves both the black list and the scored list.
    StatWindow w(3, 3, {"TXX", "XOX", "XXP"});
    w.host.blackList = QStringList{QStringLiteral("pot")};
    w.AddList(QStringLiteral("Main"), {{QStringLiteral("ox"), 5}, {QStringLiteral("top"), 95}});
    w.di->show();
    w.di->GetStats(w.grid.get(), TStatDi::AccidentalPageNo);
    EXPECT_EQ(Rows(w.di->AccidentalWords), QStringList{"POT"});
    // Switches the page to searching the open lists under a maximum score.
    w.di->CheckList->click();
    EXPECT_TRUE(w.di->MaxScore->isEnabled());
    // OX scores 5, TOP 95: above the maximum of 90.
    const QStringList rows = Rows(w.di->AccidentalWords);
    EXPECT_FALSE(rows.isEmpty());
    // The O has an X on six sides, so the test asks whether OX is present and leaves the number of
    // rows open.
    EXPECT_FALSE(rows.contains(QStringLiteral("TOP")));
    EXPECT_TRUE(rows.contains(QStringLiteral("OX")));
    w.di->hide();
}

TEST(StatDi, AKeywordAddedFromTheAccidentalRowsCountsAndChangesThePuzzle)
{
    StatWindow w(3, 2, {"CAT", "DOG"});
    w.grid->Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    // Clears the mark so that finding it set later can be put down to the added keyword.
    w.grid->SetHasChanged(false);
    w.host.blackList = QStringList{QStringLiteral("dog")};
    w.di->show();
    w.di->GetStats(w.grid.get(), TStatDi::AccidentalPageNo);
    ASSERT_EQ(Rows(w.di->AccidentalWords), QStringList{"DOG"});
    EXPECT_TRUE(w.di->AddToKeys->isVisible());
    ClickRow(w.di->AccidentalWords, 0);
    EXPECT_TRUE(w.di->AddToKeys->isEnabled());
    w.di->AddToKeys->click();
    ASSERT_EQ(w.grid->KeyWords.size(), 1u);
    // The row shows DOG, but the keyword keeps the black list's own spelling.
    EXPECT_EQ(w.grid->KeyWords[0]->KWord, QStringLiteral("dog"));
    EXPECT_TRUE(w.grid->HasChanged());
    // The total counts keywords here: CAT is also in the grid but is not one of them.
    EXPECT_EQ(w.Text("TotalVal"), QStringLiteral("1"));
    EXPECT_EQ(Rows(w.di->SimWords), QStringList{"DOG"});
    w.di->hide();
}

TEST(StatDi, SpellingCheckMarksMissingWordsOrTellsAllAreFound)
{
    StatWindow w(5, 3, {"STONE", "#####", "TONER"});
    // Holds just one of the two words, so TONER is the one to be marked. STONE in the grid matches
    // the lower-case entry.
    w.AddList(QStringLiteral("Spell"), {{QStringLiteral("stone"), 50}});
    w.SetSpellList(QStringLiteral("Spell"));
    w.di->GetStats(w.grid.get(), TStatDi::WordsPageNo);
    w.di->SpellCheck(false);
    ASSERT_EQ(w.di->SimWords->selectedItems().size(), 1);
    EXPECT_EQ(w.di->SimWords->selectedItems()[0]->text(), QStringLiteral("toner"));
    // The missing word is selected in the grid as well as in the list; this is its first square.
    EXPECT_TRUE(w.grid->GetSq(1, 3)->Selected());
    EXPECT_TRUE(MsgBoxes().Asked().empty());

    // Every word found: the message, and the button stays off until the
    // next refresh.
    for (int x = 1; x <= 5; ++x)
        w.grid->PutChar(QStringLiteral(" "), w.grid->GetSq(x, 3));
    // Blanking the third row removed TONER, which leaves STONE, and that one is in the list.
    w.di->GetStats(w.grid.get(), -1);
    w.di->SpellCheck(false);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("Todas las palabras tienen una coincidencia en la lista ortográfica"));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Ortografía"));
    EXPECT_FALSE(w.di->SpellBut->isEnabled());
    w.di->GetStats(w.grid.get(), -1);
    EXPECT_TRUE(w.di->SpellBut->isEnabled());
}

TEST(StatDi, AMissingSpellingListIsToldAndTheUsageDialogOpensAtItsPage)
{
    StatWindow w(3, 1, {"CAT"});
    // The name is set but no such list is added, so the check has nothing to open.
    w.SetSpellList(QStringLiteral("Nowhere"));
    w.di->GetStats(w.grid.get(), TStatDi::WordsPageNo);
    w.di->SpellCheck(false);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("No se puede abrir lista de palabra para corrección ortográfica"));
    // The mask leaves the icon bits alone, so the choice of buttons does not affect the check.
    EXPECT_EQ(MsgBoxes().Asked()[0].flags & MB_ICONMASK, MB_ICONERROR);
    // Comparing the whole vector also proves that the dialog was asked for once.
    EXPECT_EQ(w.dialogs.pages, std::vector<int>{5});
    // A list that could not be opened must not make every word look misspelt.
    EXPECT_TRUE(w.di->SimWords->selectedItems().isEmpty());
}

TEST(StatDi, LetterSortOrderChangesTheLetterRows)
{
    StatWindow w(4, 1, {"ABBB"});
    w.di->GetStats(w.grid.get(), TStatDi::LettersPageNo);
    // The rows start in alphabetical order. B occurs three times and A once, so sorting by falling
    // frequency turns them round.
    EXPECT_EQ(Rows(w.di->LetterLengths), (QStringList{"A", "B"}));
    w.di->SortPopup->actions()[2]->trigger();
    EXPECT_EQ(Rows(w.di->LetterLengths), (QStringList{"B", "A"}));
    EXPECT_EQ(w.di->SortByFrequency, TLetterSortOrder::LetSortDesc);
}

// At the size it opens with, every caption and figure of every page shows
// whole, a wrapped figure with all its lines, and every tab shows its whole
// title: none is cut, elided or scrolled out of the bar.
TEST(StatDi, OpensWhereEveryCaptionFigureAndTabShowsWhole)
{
    StatWindow w(3, 3, {"CAT", "A#A", "RAT"});
    const QString clues[] = {QStringLiteral("Animal doméstico que maúlla y caza ratones por la noche"),
                             QStringLiteral("Roedor de cola larga que vive en los puertos y las cloacas")};
    // Long texts on all four words, to make the clue figures long too.
    w.grid->GetSq(1, 1)->GetMakeClue(true)->TextClue = clues[0];
    w.grid->GetSq(1, 3)->GetMakeClue(true)->TextClue = clues[1];
    w.grid->GetSq(1, 1)->GetMakeClue(false)->TextClue = clues[1];
    w.grid->GetSq(3, 1)->GetMakeClue(false)->TextClue = clues[0];
    for (auto [x, y, across] : {std::tuple{1, 1, true}, {1, 3, true}, {1, 1, false}, {3, 1, false}}) {
        TClue* c = w.grid->GetSq(x, y)->Clue(across);
        c->PlainText = true;
        c->Tags = QStringList{QStringLiteral("animales")};
    }
    w.di->GetStats(w.grid.get(), TStatDi::GeneralPage);
    // Confirms that the clues produced the longer figure with its extra part; with a shorter one
    // the layout checks below would prove less.
    ASSERT_TRUE(w.Text("ClueCharsVal").contains(QStringLiteral("incl. extra: ")));
    w.di->show();
    // Sizes are measured after the window is really on screen, when its layout has been applied.
    ASSERT_TRUE(PumpPatiently([&] { return w.di->isVisible() && w.di->windowHandle()->isExposed(); }));

    for (int page = 0; page < w.di->PageControl1->count(); ++page) {
        w.di->PageControl1->setCurrentIndex(page);
        // Lets the page just chosen be laid out before its labels are measured.
        QApplication::processEvents();
        const QString where = w.di->PageControl1->tabText(page);
        for (const QLabel* l : w.di->findChildren<QLabel*>()) {
            // Labels on the other pages are hidden for now and get their turn when their page is
            // current.
            if (!l->isVisible() || l->text().isEmpty())
                continue;
            // A wrapped label may be narrower than its text, so what counts is the height its
            // lines need at the present width. An unwrapped one must hold its whole size hint: a
            // hint of 60 by 15 fits a label of 80 by 20, but not one of 50 by 20.
            if (l->wordWrap())
                EXPECT_LE(l->heightForWidth(l->width()), l->height())
                    << where.toStdString() << ": " << l->text().toStdString();
            else
                EXPECT_TRUE(QRect(QPoint(), l->size()).contains(QRect(QPoint(), l->sizeHint())))
                    << where.toStdString() << ": " << l->text().toStdString();
        }
        for (const QTabBar* bar : w.di->findChildren<QTabBar*>()) {
            if (!bar->isVisible())
                continue;
            for (int t = 0; t < bar->count(); ++t) {
                // The ampersand marks the shortcut letter and is not drawn, so it must not add to
                // the measured width.
                const QString text = bar->tabText(t).remove(QLatin1Char('&'));
                const QRect r = bar->tabRect(t);
                // A tab scrolled out of view would lie partly or wholly outside the bar, while a
                // shortened title would show as a tab narrower than its text.
                EXPECT_TRUE(bar->rect().contains(r)) << text.toStdString();
                EXPECT_GE(r.width(), bar->fontMetrics().horizontalAdvance(text)) << text.toStdString();
            }
        }
    }
    w.di->close();
}

TEST(SelectListDi, OKNeedsAChosenList)
{
    TSelectListDi d(nullptr, {QStringLiteral("A"), QStringLiteral("B")}, QString(), 5);
    EXPECT_FALSE(d.OKBut->isEnabled());
    EXPECT_EQ(d.MinScore->value(), 5);
    // Choosing a row is enough to turn OK on.
    ClickRow(d.Lists, 1);
    EXPECT_TRUE(d.OKBut->isEnabled());
    EXPECT_EQ(d.ChosenList(), QStringLiteral("B"));
    // The third argument names the list to select at the start, so OK is available without a
    // click.
    TSelectListDi pre(nullptr, {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A"), 5);
    EXPECT_TRUE(pre.OKBut->isEnabled());
}
