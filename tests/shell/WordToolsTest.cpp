// The word tools as the program offers them: the main window's own menu
// without a puzzle, the suggestion window on Ctrl+A whose pick lands in the
// slot, the find-word window on Shift+Ctrl+A and Shift+Alt+A, and the
// anagram window over the program's anagram list.

#include "tests/shell/PuzzleWindowFixture.h"
#include "ModalAnswers.h"
#include "UserClicks.h"
#include "tests/wordlists/ListHelpers.h"

#include "TestSupport.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/QXRichEdit.h"
#include "shell/ClueEditorHost.h"
#include "grid/ui/GridControl.h"
#include "wordlists/ui/AnagDi.h"
#include "wordlists/ui/AutoFindDi.h"
#include "wordlists/ui/WordFindDi.h"

#include <QMenu>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Waits for the window's running search and returns its result rows from top to bottom. It reads
// whatever the list holds at that moment, so the word must be set before it is called.
QStringList FoundAnagrams(TAnagDi* anagrams)
{
    // The null test comes first because the finder object may not exist yet while events are still
    // being pumped.
    PumpOrDie([&] { return anagrams->AFinder && anagrams->AFinder->isFinished(); }, "the anagram search");
    // A finished finder does not mean a filled list: calls handed to the main thread and posted
    // events may still be waiting, and one can bring on another, hence several rounds.
    for (int i = 0; i < 5; ++i) {
        CheckSynchronize(0);
        QApplication::processEvents();
    }
    QStringList lines;
    for (int i = 0; i < anagrams->TheFinds->count(); ++i)
        lines << anagrams->TheFinds->item(i)->text();
    return lines;
}

// Each test starts with a main window that has no puzzle and one tiny word list, registered under
// the same name for the searches and for the anagrams. Tests that need a grid open one themselves.
class WordToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The message boxes are shared between tests, so they are cleared before and after each
        // one.
        MsgBoxes().Clear();
        const QString dir = TempDir();
        main.S.ListDir = dir;
        main.S.AnagramList = QStringLiteral("palabras");
        // With at most two words, the letters T, C and A give ACT, CAT and the pair AT C. TO can
        // never take part, as there is no O.
        main.S.ListUsages.MaxWordsInAnag = 2;
        // Three of these words fit C?T. ACT has the letters of CAT but not its pattern, and CUT's
        // higher score must not move it ahead in the matches.
        main.LoadedLists.AddSorted(
            QStringLiteral("palabras"),
            MakeList(
                dir + "/palabras.lst", kCharsetUTF8,
                {{"CAT", 50}, {"COT", 50}, {"CUT", 60}, {"ACT", 50}, {"TO", 50}, {"AT", 50}, {"A", 50}, {"C", 50}}));
        main.WordLists << QStringLiteral("palabras");
        main.show();
    }
    void TearDown() override { MsgBoxes().Clear(); }

    // Finds a menu item by its object name and gives null when there is none, so the first test
    // asserts on the result before triggering it.
    QAction* MainItem(const char* name) { return main.findChild<QAction*>(QString::fromLatin1(name)); }

    TMain main;
};

TEST_F(WordToolsTest, WithoutAPuzzleTheMainWindowOffersTheFinderAndTheAnagrams)
{
    QAction* find = MainItem("MainFindWordMen");
    QAction* anag = MainItem("MainAnagramMen");
    ASSERT_NE(find, nullptr);
    ASSERT_NE(anag, nullptr);
    // The menu's action is asked, since a QMenu itself counts as visible only while it is popped
    // up.
    EXPECT_TRUE(main.MainWordsMenu->menuAction()->isVisible());
    find->trigger();
    TWordFindDiQX* finder = main.GetWordFindDi();
    EXPECT_TRUE(finder->isVisible());
    // Opened without a puzzle, the finder has no grid to write to, so the pattern is typed in
    // below.
    EXPECT_EQ(finder->TheGrid(), nullptr);
    finder->SearchText->setText(QStringLiteral("C?T"));
    finder->FindButClick(0);
    EXPECT_EQ(finder->MatchList.Words(), (QStringList{"CAT", "COT", "CUT"}));

    anag->trigger();
    TAnagDi* anagrams = main.GetAnagDi();
    EXPECT_TRUE(anagrams->isVisible());
    // The letters are no word of the list, so ACT and CAT both stay in the result, unlike in the
    // clue editor test, where the answer itself is left out.
    anagrams->SetNewWord(QStringLiteral("tca"));
    EXPECT_EQ(FoundAnagrams(anagrams), (QStringList{"ACT", "CAT", "AT C"}));

    // A puzzle brings its own "Palabras" menu.
    OpenPaintedWindow(main, {"C.T"});
    EXPECT_FALSE(main.MainWordsMenu->menuAction()->isVisible());
}

TEST_F(WordToolsTest, AnAnagramListCutAtItsLimitSaysHowToSeeMore)
{
    // Short words over six letters: a long word has more anagrams of up to
    // four words than the window keeps.
    main.LoadedLists.AddSorted(QStringLiteral("muchas"),
                               MakeList(main.S.ListDir + "/muchas.lst", kCharsetUTF8, RandomWords(3000, 5, 6, 11)));
    main.WordLists << QStringLiteral("muchas");
    main.S.AnagramList = QStringLiteral("muchas");
    main.S.ListUsages.MaxWordsInAnag = 4;
    MainItem("MainAnagramMen")->trigger();
    TAnagDi* anagrams = main.GetAnagDi();
    anagrams->SetNewWord(QStringLiteral("abcdefabcdef"));
    // The count is exactly the limit, which shows that the search was cut and did not merely end
    // near it.
    EXPECT_EQ(FoundAnagrams(anagrams).size(), kMaxAnagLines);
    EXPECT_TRUE(anagrams->CutLabel->isVisible());
    // The number is compared as the locale writes it, since a thousand may appear as 1.000 or
    // 1,000.
    EXPECT_TRUE(anagrams->CutLabel->text().contains(QLocale().toString(kMaxAnagLines)));
    // How to see more: the options where the anagram settings are.
    EXPECT_TRUE(anagrams->CutLabel->text().contains(QStringLiteral("puntuación mínima")));
    // The button to look for depends on whether this window has its own way to the options.
    EXPECT_TRUE(anagrams->CutLabel->text().contains(anagrams->ChangeOptions ? QStringLiteral("Opciones...")
                                                                            : QStringLiteral("Cambiar uso de lista")));
    // A search whose lines all fit says nothing.
    anagrams->SetNewWord(QStringLiteral("abc"));
    EXPECT_LT(FoundAnagrams(anagrams).size(), kMaxAnagLines);
    // The label was visible after the cut search, so this also checks that a new search hides it
    // again.
    EXPECT_FALSE(anagrams->CutLabel->isVisible());
}

TEST_F(WordToolsTest, CtrlAPicksASuggestionIntoTheSlot)
{
    TCWWin* w = OpenPaintedWindow(main, {"C.T", "#.#"});
    w->Control->setFocus();
    bool shown = false;
    // The answer must be in place before the key is sent: the suggestion window is modal, and the
    // key click returns only after it has closed.
    ModalAnswers pick([&](QDialog& dialog) {
        auto* d = qobject_cast<TAutoFindDi*>(&dialog);
        EXPECT_NE(d, nullptr) << dialog.objectName().toStdString();
        // Another dialog is rejected, so the test fails instead of waiting in it.
        if (!d)
            return int(QDialog::Rejected);
        // Shows that the handler ran to this point with the right window.
        shown = true;
        QStringList rows;
        for (int i = 0; i < d->MatchList->model()->rowCount(); ++i)
            rows << d->MatchList->model()->index(i, 0).data().toString();
        EXPECT_EQ(rows, (QStringList{"CAT", "COT", "CUT"}));
        // Row 2, counted from zero, is CUT, the word expected in the top row of the grid
        // afterwards.
        ClickIndex(d->MatchList, d->MatchList->model()->index(2, 0));
        d->OkBtn->click();
        return d->result();
    });
    QTest::keyClick(w->Control, Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(shown);
    EXPECT_EQ(RowText(*w->TheGrid, 1), QStringLiteral("CUT"));
}

TEST_F(WordToolsTest, ShiftCtrlAAndShiftAltAOpenTheFinderOnTheSlot)
{
    TCWWin* w = OpenPaintedWindow(main, {"C.T.."});
    w->Control->setFocus();
    QTest::keyClick(w->Control, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    TWordFindDiQX* finder = main.GetWordFindDi();
    EXPECT_TRUE(finder->isVisible());
    // This key brings an anchored pattern, while Shift+Alt+A below brings the plain C?T*.
    EXPECT_TRUE(finder->SearchWord().startsWith(QStringLiteral("\\^C")));
    // The finder is closed first, so that its being visible later can only come from the second
    // key.
    finder->close();
    QApplication::processEvents();

    // The window's own keys act while the main window is the active one.
    main.activateWindow();
    main.MdiArea()->setActiveSubWindow(w);
    w->Control->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w->Control, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
    finder = main.GetWordFindDi();
    EXPECT_TRUE(finder->isVisible());
    // The slot C.T.. has five squares: the inner blank becomes ? and the trailing blanks become
    // one *, which lets three-letter words match.
    EXPECT_EQ(finder->SearchWord(), QStringLiteral("C?T*"));
    EXPECT_EQ(finder->MatchList.Words(), (QStringList{"CAT", "COT", "CUT"}));
    // A match put in goes into the slot and the window closes.
    ClickIndex(finder->Matches, finder->Matches->model()->index(1, 0));
    ASSERT_NE(finder->TheGrid(), nullptr);
    finder->CopyButton->click();
    // COT fills three of the five squares, so only those are compared.
    EXPECT_EQ(RowText(*w->TheGrid, 1).left(3), QStringLiteral("COT"));
}

TEST_F(WordToolsTest, TheClueEditorsAnagramsFollowItsAnswerAndGoIntoTheClue)
{
    // 1 across is CAT and 1 down is COT, the two answers the anagram window must follow.
    TCWWin* w = OpenPaintedWindow(main, {"CAT", "O##", "T##"});
    TEditDi* editor = ShowClueEditorAtCorner(main, *w);
    ASSERT_NE(editor, nullptr);
    auto* anagBut = editor->findChild<QToolButton*>(QStringLiteral("AnagBut"));
    auto* patternBut = editor->findChild<QToolButton*>(QStringLiteral("PatternBut"));
    ASSERT_NE(anagBut, nullptr);
    ASSERT_NE(patternBut, nullptr);
    EXPECT_TRUE(anagBut->isVisible());
    EXPECT_TRUE(patternBut->isVisible());
    EXPECT_FALSE(main.AnagDiOpen()) << "showing the editor opens no anagram window";

    anagBut->click();
    TAnagDi* anagrams = main.GetAnagDi();
    ASSERT_TRUE(anagrams->isVisible());
    EXPECT_EQ(anagrams->AnagWord->currentText().toUpper(), QStringLiteral("CAT"));
    EXPECT_EQ(FoundAnagrams(anagrams), (QStringList{"ACT", "AT C"}));

    // Moving to 1 down gives the open window the new answer.
    editor->NextClue();
    EXPECT_EQ(anagrams->AnagWord->currentText().toUpper(), QStringLiteral("COT"));
    // The search for COT is waited out, so its lines cannot be taken for those of the next word.
    FoundAnagrams(anagrams);

    // A picked anagram goes into the clue text.
    editor->ClueText->clear();
    anagrams->SetNewWord(QStringLiteral("tca"), false);
    const QStringList lines = FoundAnagrams(anagrams);
    ASSERT_FALSE(lines.isEmpty());
    ClickRow(anagrams->TheFinds, 0);
    anagrams->InsertButton->click();
    EXPECT_EQ(editor->ClueText->toPlainText(), lines[0]);

    // Ctrl+F is the editor's own: the main window's find-word command.
    patternBut->click();
    EXPECT_TRUE(main.GetWordFindDi()->isVisible());
    editor->hide();
    // The editor is deleted here, while the main window of the fixture still exists.
    delete editor;
}

} // namespace
