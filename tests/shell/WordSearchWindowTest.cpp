// Word searches as a user drives them from the puzzle window: "Crear sopa
// de letras..." opens the set-up, the engine's layouts show with the accept
// button off until the first, accept keeps letters, keywords and the hidden
// phrase, cancel opens the set-up again; the keyword and hidden-letter
// dialogs of the "Palabras" menu.

#include "ModalAnswers.h"
#include "UserClicks.h"
#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"
#include "tests/wordlists/ListHelpers.h"

#include "base/Hints.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "newpuzzle/WordSearchFiller.h"
#include "newpuzzle/ui/KeyWordDi.h"
#include "newpuzzle/ui/VocabDi.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// One word to a line, none longer than the six squares of the grid's side. The closing line break
// leaves an empty last part that a split has to drop.
const QString kWSTypedWords = QStringLiteral("gato\nperro\noso\ntoro\nrata\npato\nloro\ntopo\ntigre\ncabra\nsol\nmar\n"
                                             "pan\nluz\nred\ncol\nola\nave\noro\nuva\npaz\nrio\nmes\ntos\n");

// Holds a main window with an empty six by six puzzle and plays the user's part: AnswerSetUp fills
// in the set-up dialog, and the Wait functions run the event loop until the fill has reached a
// given point.
class WordSearchWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        // Adds one bit to the mask and leaves the others as they were.
        SetHintsOffMask(HintsOffMask() | 2);
        // The words of an accepted fill are kept beside the settings file:
        // a folder of the test's own, not the working folder.
        main.S.SettingFile = TempDir() + QStringLiteral("/settings.bin");
        main.show();
        w = OpenPaintedWindow(main, std::vector<QString>(6, QStringLiteral("......")));
    }
    // The set-up in its word-search form: typed words, a phrase, no black
    // list; OK as the user presses it.
    int AnswerSetUp(QDialog& dlg, const QString& phrase, bool accidentalCheck = false)
    {
        // Any other dialog is turned away, so an unexpected one can't hold up the test.
        auto* d = qobject_cast<TVocabDi*>(&dlg);
        if (!d)
            return QDialog::Rejected;
        // Counted before the limit is tested, so a set-up that gets rejected still shows in the
        // count.
        ++setUps;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Crear sopa de letras"));
        EXPECT_TRUE(d->HiddenPhrase->isVisibleTo(d));
        EXPECT_TRUE(d->Tabs->isTabVisible(TVocabDi::WordSearchOptsTab));
        // Cancelling a fill opens the set-up again. Without this limit each cancel would be
        // answered with a new fill.
        if (setUps > maxSetUps)
            return QDialog::Rejected;
        d->Tabs->setCurrentIndex(TVocabDi::WordsTab);
        d->Strs->setPlainText(kWSTypedWords);
        d->CheckAccidental->setChecked(accidentalCheck);
        d->PlaceDiag->setChecked(true);
        d->PlaceBack->setChecked(true);
        d->PlaceOverlap->setChecked(true);
        d->WSCheckSubStrings->setChecked(false);
        d->Alph->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        d->hiddenWord = phrase;
        // OKBtnClick returns false when the dialog won't take the input; the answer is then a
        // rejection, and no fill starts.
        return d->OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    }
    void WaitForLayout()
    {
        // The filler may not be there yet, so the pointer is tested first. The count is compared
        // with "at least 1" because further layouts can arrive between two looks at it.
        PumpOrDie([&] { return w->Filler && w->Filler->FillShowingNum.load() >= 1; }, "the first layout");
    }
    void WaitForEnd()
    {
        // Waits for both signs of the end, the window's state and the filler's removal, since
        // tests read or change the grid right afterwards.
        PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; }, "the end of the fill");
    }
    // Looked up by object name at each call; gives null if the panel has no such action.
    QAction* Accept() { return main.FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton")); }

    TMain main;
    TCWWin* w = nullptr;
    int setUps = 0;
    // How many set-ups AnswerSetUp accepts before it starts to reject them.
    int maxSetUps = 1;
};

} // namespace

TEST_F(WordSearchWindow, MenuCommandsAreOffered)
{
    for (const char* name : {"WordSearchMen", "KeywordMen", "HiddenMen"}) {
        EXPECT_NE(w->findChild<QAction*>(QString::fromLatin1(name)), nullptr) << name;
    }
}

TEST_F(WordSearchWindow, AcceptKeepsLettersKeywordsAndThePhrase)
{
    ModalAnswers r([&](QDialog& d) { return AnswerSetUp(d, QStringLiteral("Sí, ya")); });
    // The set-up is shown and answered inside this call, so the filler exists as soon as it
    // returns.
    w->WordSearchMenClick(w->findChild<QAction*>(QStringLiteral("WordSearchMen")));
    ASSERT_TRUE(w->Filler);
    EXPECT_TRUE(w->TheGrid->IsWordSearch());
    EXPECT_EQ(w->TheGrid->Kind().AlphabetW, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    WaitForLayout();
    // Brings the buttons up to date with the fill at once, so the next check doesn't depend on
    // when the program refreshes them itself.
    main.SetToolBar(w->FillerState);
    EXPECT_TRUE(Accept()->isEnabled());
    w->FillStateChange(fcAccept, false);
    // Accepting only asks for the end; the grid is read once the filler has gone.
    WaitForEnd();
    EXPECT_EQ(setUps, 1);
    TGrid& g = *w->TheGrid;
    ASSERT_FALSE(g.KeyWords.empty());
    // Reads the squares from each keyword's start to its end. Words were typed in small letters
    // and the grid holds capitals, hence toUpper.
    for (auto& k : g.KeyWords)
        EXPECT_EQ(g.KeyWordString(*k, true), k->KWord.toUpper());
    // The phrase's letters fill exactly the unused squares.
    EXPECT_EQ(g.UnCircledSquares(), 4);
    // The phrase comes back as typed, with its comma, space and small letters, although the
    // squares hold just the letters.
    EXPECT_EQ(g.GetHiddenLetters(false, false), QStringLiteral("Sí, ya"));
    // The bare form has letters alone, in capitals and with the accent kept: "Sí, ya" becomes four
    // letters, one for each of the four unused squares.
    EXPECT_EQ(g.WordSearch().LastHiddenLetters, QStringLiteral("SÍYA"));
    for (int i = 0; i < g.xmaxymax(); ++i)
        EXPECT_TRUE(g.Square(i)->IsNonBlankLetter()) << i;
    // Saved and opened again: the same letters, keywords and phrase.
    const QByteArray bytes = GridBytes(g);
    TGrid back(g.ymax(), g.xmax());
    // QBuffer needs an array it may write to, and bytes is const.
    QByteArray copy = bytes;
    QBuffer buf(&copy);
    ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
    back.LoadFromStream(buf);
    // An ASSERT, because the loop below indexes both lists with the same number.
    ASSERT_EQ(back.KeyWords.size(), g.KeyWords.size());
    for (size_t i = 0; i < g.KeyWords.size(); ++i) {
        EXPECT_EQ(back.KeyWords[i]->KWord, g.KeyWords[i]->KWord);
        EXPECT_EQ(back.KeyWords[i]->StartP, g.KeyWords[i]->StartP);
        EXPECT_EQ(back.KeyWords[i]->EndP, g.KeyWords[i]->EndP);
    }
    for (int i = 0; i < g.xmaxymax(); ++i)
        EXPECT_EQ(back.Square(i)->LetterText(), g.Square(i)->LetterText()) << i;
    EXPECT_EQ(back.GetHiddenLetters(false, false), QStringLiteral("Sí, ya"));
}

// A fresh installation has the black-list check on: without a black-list
// file the check runs with an empty list, and no error box stops the fill.
TEST_F(WordSearchWindow, AMissingBlackListIsAnEmptyOne)
{
    main.S.ThemeListDir = TempDir() + QStringLiteral("/Themes");
    // Makes sure of the test's premise: the folder set above has no black-list file.
    ASSERT_FALSE(QFileInfo::exists(main.BlackListFile()));
    ModalAnswers r([&](QDialog& d) { return AnswerSetUp(d, QStringLiteral("Sí, ya"), true); });
    w->WordSearchMenClick(w->findChild<QAction*>(QStringLiteral("WordSearchMen")));
    // The fill may ask other things; just a box that speaks of the black list fails the test.
    for (const auto& box : MsgBoxes().Asked())
        EXPECT_FALSE(box.text.contains(QStringLiteral("Lista negra"))) << box.text.toStdString();
    ASSERT_TRUE(w->Filler);
    WaitForLayout();
    // If the cancel brings the set-up back, AnswerSetUp rejects it, since one has been accepted
    // already.
    w->FillStateChange(fcCancel, false);
    WaitForEnd();
}

TEST_F(WordSearchWindow, ANewSizeMakesTheSearchFromTheSameWordListAgain)
{
    const QString dir = TempDir();
    MakeList(dir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
             {{QStringLiteral("GATO"), 50},
              {QStringLiteral("PERRO"), 50},
              {QStringLiteral("OSO"), 50},
              {QStringLiteral("TORO"), 50},
              {QStringLiteral("RATA"), 50},
              {QStringLiteral("PATO"), 50}});
    main.S.ListDir = dir;
    // Makes the new file known as "Prueba" before the set-up looks for it among its lists.
    main.SyncWordLists(dir);
    ModalAnswers r([&](QDialog& dlg) {
        auto* d = qobject_cast<TVocabDi*>(&dlg);
        if (!d)
            return int(QDialog::Rejected);
        ++setUps;
        // Takes the words from a list file rather than typed text, so the second run has a list to
        // go back to.
        d->Tabs->setCurrentIndex(TVocabDi::WordListTab);
        ClickRow(d->Lists, d->Lists->row(d->Lists->findItems("Prueba", Qt::MatchExactly).value(0)));
        d->CheckAccidental->setChecked(false);
        return d->OKBtnClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    w->WordSearchMenClick(w->findChild<QAction*>(QStringLiteral("WordSearchMen")));
    ASSERT_TRUE(w->Filler);
    WaitForLayout();
    w->FillStateChange(fcAccept, false);
    WaitForEnd();
    // The size command runs the set-up again without showing it, on an
    // empty grid as the new window's.
    w->TheGrid->KeyWords.clear();
    // Accepted letters would otherwise stay in the squares; with the keywords also gone, the
    // second search starts from nothing.
    w->TheGrid->DeleteSet(TRemoveSet{TRemoveType::RemLetters});
    // Forgets the first run's boxes, so that any box found below belongs to the second.
    MsgBoxes().Clear();
    // Both values must be set before the command runs, as they make it reuse the last set-up.
    main.NextVocabSizeChange = 2;
    main.NextVocabSizeChanging = true;
    w->WordSearchMenClick(nullptr);
    for (const MsgBoxRequest& box : MsgBoxes().Asked())
        ADD_FAILURE() << box.text.toStdString();
    ASSERT_TRUE(w->Filler) << "the search starts again from the list";
    WaitForLayout();
    // Still one: the responder was not called again, so the set-up was not shown.
    EXPECT_EQ(setUps, 1);
    w->FillStateChange(fcAccept, false);
    WaitForEnd();
}

TEST_F(WordSearchWindow, CancelRestoresTheGridAndOpensTheSetUpAgain)
{
    // The first set-up starts the fill and the second is counted but rejected, so the count stops
    // at 2.
    maxSetUps = 1;
    ModalAnswers r([&](QDialog& d) { return AnswerSetUp(d, QString()); });
    w->WordSearchMenClick(w->findChild<QAction*>(QStringLiteral("WordSearchMen")));
    WaitForLayout();
    w->FillStateChange(fcCancel, false);
    WaitForEnd();
    // The set-up comes back through the event loop after the fill has ended, so waiting for the
    // end isn't enough.
    PumpOrDie([&] { return setUps == 2; }, "the set-up opened again");
    TGrid& g = *w->TheGrid;
    EXPECT_TRUE(g.KeyWords.empty());
    // The window was painted with empty squares, so restoring it means that no letter of the
    // layout is left.
    for (int i = 0; i < g.xmaxymax(); ++i)
        EXPECT_TRUE(g.Square(i)->IsBlank()) << i;
}

TEST_F(WordSearchWindow, WizardRequestOpensTheWordSearchSetUp)
{
    // The set-up is filled in and its OK pressed, but the dialog is rejected whatever came of
    // that, so no fill may start.
    ModalAnswers r([&](QDialog& d) {
        AnswerSetUp(d, QString());
        return int(QDialog::Rejected);
    });
    // The message is posted, not handled at once, so the set-up appears only while events are
    // being pumped.
    w->PostMessage(UM_MAKEVOCAB, 0, 1);
    PumpOrDie([&] { return setUps == 1; }, "the set-up");
    // The kind of fill is noted even though the set-up was rejected.
    EXPECT_EQ(w->LastFillType, TFillType::fillWordSearch);
    EXPECT_FALSE(w->Filler);
}

TEST_F(WordSearchWindow, KeywordDialogChangesCaseAndDeletesWithoutTouchingLetters)
{
    TGrid& g = *w->TheGrid;
    g.SetWordSearch();
    // The dot stands for a square left empty. The S at the end is also the first letter of SÓL,
    // which runs down column 6.
    const QString row = QStringLiteral("GATO.S");
    for (int i = 0; i < row.size(); ++i)
        if (row[i] != u'.')
            g.PutChar(row.mid(i, 1), g.GetSq(i + 1, 1));
    g.PutChar(QStringLiteral("Ó"), g.GetSq(6, 2));
    g.PutChar(QStringLiteral("L"), g.GetSq(6, 3));
    // The keywords are in small letters and the squares in capitals, so a change of case in one
    // can be told from a change in the other.
    for (const auto& [from, to, word] : {std::tuple{QPoint(1, 1), QPoint(4, 1), QStringLiteral("gato")},
                                         std::tuple{QPoint(6, 1), QPoint(6, 3), QStringLiteral("sól")}}) {
        auto k = std::make_unique<TKeyWord>();
        k->StartP = from;
        k->EndP = to;
        k->KWord = word;
        g.KeyWords.push_back(std::move(k));
    }
    struct Case {
        int tag;
        QStringList expected;
    };
    // Tags are positions in the capitals menu. Those from 4 to 7 act on every keyword, those from
    // 0 to 3 on the selected one: 6 gives GATO and SÓL, 2 gives GATO and leaves "sól" alone.
    const Case cases[] = {{4, {"Gato", "Sól"}}, {5, {"Gato", "Sól"}}, {6, {"GATO", "SÓL"}}, {7, {"gato", "sól"}},
                          {0, {"Gato", "sól"}}, {1, {"Gato", "sól"}}, {2, {"GATO", "sól"}}, {3, {"gato", "sól"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ModalAnswers r([&](QDialog& dlg) {
            auto* d = qobject_cast<TKeyWordDi*>(&dlg);
            if (!d)
                return int(QDialog::Rejected);
            EXPECT_TRUE(g.WordSearch().DrawCircleMode);
            EXPECT_EQ(d->WordList->count(), 2);
            if (c.tag < 4) {
                // The popup handler decides which actions are enabled, so it is called once with
                // no word selected and again after the click.
                d->CapsMenPopup();
                EXPECT_FALSE(d->CapsMen->actions()[0]->isEnabled());
                ClickRow(d->WordList, 0);
                d->WordListClick();
                // GATO runs from (1,1) to (4,1), four squares.
                EXPECT_EQ(d->SqCount->text(), QStringLiteral("4"));
                d->CapsMenPopup();
                EXPECT_TRUE(d->CapsMen->actions()[0]->isEnabled());
            }
            d->CapsMen->actions()[c.tag]->trigger();
            return int(QDialog::Accepted);
        });
        // Every case starts from the lower-case forms.
        g.KeyWords[0]->KWord = QStringLiteral("gato");
        g.KeyWords[1]->KWord = QStringLiteral("sól");
        // Returns after the dialog has been answered, so the keywords can be checked straight
        // away.
        w->KeywordMenClick(nullptr);
        EXPECT_EQ(g.KeyWords[0]->KWord, c.expected[0]);
        EXPECT_EQ(g.KeyWords[1]->KWord, c.expected[1]);
        // Rebuilds row 1 with a dot for an empty square, to compare it with the text it was made
        // from.
        QString letters;
        for (int i = 1; i <= 6; ++i)
            letters += g.GetSq(i, 1)->IsBlank() ? QStringLiteral(".") : g.GetSq(i, 1)->LetterText();
        EXPECT_EQ(letters, row);
    }
    // Deleting the last keyword leaves an empty list with editing off.
    ModalAnswers r([&](QDialog& dlg) {
        auto* d = qobject_cast<TKeyWordDi*>(&dlg);
        while (d && d->WordList->count() > 0) {
            // Row 0 is clicked anew on each pass: deleting shortens the list, and two passes empty
            // it.
            ClickRow(d->WordList, 0);
            d->WordListClick();
            EXPECT_TRUE(d->EditWd->isEnabled());
            d->DelButClick();
        }
        EXPECT_FALSE(d->EditWd->isEnabled());
        EXPECT_FALSE(d->DelBut->isEnabled());
        EXPECT_TRUE(d->EditWd->toPlainText().isEmpty());
        return int(QDialog::Accepted);
    });
    w->KeywordMenClick(nullptr);
    EXPECT_TRUE(g.KeyWords.empty());
    EXPECT_TRUE(g.HasChanged());
    // Without keywords the command explains how to mark them.
    MsgBoxes().Clear();
    w->KeywordMenClick(nullptr);
    // An ASSERT, because the next line reads the first box.
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Palabras Clave"));
}

TEST_F(WordSearchWindow, HiddenLettersNeedTheSameLetterCount)
{
    TGrid& g = *w->TheGrid;
    g.SetWordSearch();
    // The keyword set further down covers G and A, so X, Y, Z and W are the four unused letters.
    const QString row = QStringLiteral("GAXYZW");
    for (int i = 0; i < row.size(); ++i)
        g.PutChar(row.mid(i, 1), g.GetSq(i + 1, 1));
    for (int r = 2; r <= 6; ++r) {
        // One keyword covers each further row: only row 1's last four squares stay unused.
        auto k = std::make_unique<TKeyWord>();
        k->StartP = QPoint(1, r);
        k->EndP = QPoint(6, r);
        g.KeyWords.push_back(std::move(k));
    }
    auto k = std::make_unique<TKeyWord>();
    k->StartP = QPoint(1, 1);
    k->EndP = QPoint(2, 1);
    g.KeyWords.push_back(std::move(k));
    struct Case {
        QString text;
        bool okEnabled;
    };
    ModalAnswers r([&](QDialog& dlg) {
        auto* d = qobject_cast<THiddenWordDi*>(&dlg);
        if (!d)
            return int(QDialog::Rejected);
        // The dialog opens with the letters of the unused squares, in reading order.
        EXPECT_EQ(d->Letters->toPlainText(), QStringLiteral("XYZW"));
        EXPECT_EQ(d->LetNum->text(), QStringLiteral("4"));
        // Letters alone are counted: "h o, l. a?" has four and passes, while HOL with three and
        // HOLAS with five turn OK off.
        for (const Case& c : {Case{"HOLA", true}, Case{"ho-la!", true}, Case{"h o, l. a?", true}, Case{"HOL", false},
                              Case{"HOLAS", false}}) {
            d->Letters->setPlainText(c.text);
            EXPECT_EQ(d->Button1->isEnabled(), c.okEnabled) << c.text.toStdString();
        }
        // The last text tried was HOLAS, with OK off, so a fitting one is put back before
        // accepting.
        d->Letters->setPlainText(QStringLiteral("ho-la!"));
        return int(QDialog::Accepted);
    });
    w->HiddenMenClick(nullptr);
    QString letters;
    // Columns 3 to 6 now hold the new letters in capitals, without hyphen or exclamation mark; the
    // phrase itself keeps them.
    for (int i = 3; i <= 6; ++i)
        letters += g.GetSq(i, 1)->LetterText();
    EXPECT_EQ(letters, QStringLiteral("HOLA"));
    EXPECT_EQ(g.GetHiddenLetters(false, false), QStringLiteral("ho-la!"));
    EXPECT_TRUE(g.HasChanged());
}

TEST_F(WordSearchWindow, AcceptIsOffUntilTheFirstLayout)
{
    // An engine not started yet: nothing shown.
    w->LastFillType = TFillType::fillWordSearch;
    TWordSearchOptions o;
    // SkipEmptyParts drops the empty part after the last line break, which would otherwise count
    // as a word.
    o.Strings = kWSTypedWords.split(u'\n', Qt::SkipEmptyParts);
    // The window's Filler takes ownership on the next line; f stays usable until that pointer is
    // reset.
    auto* f = new TWordSearchFiller(w, w->TheGrid, o);
    w->Filler.reset(f);
    w->FillerState = TFillState::Filling;
    // Filling, but with no layout counted yet: the state alone must not turn the button on.
    main.SetToolBar(w->FillerState);
    ASSERT_NE(Accept(), nullptr);
    EXPECT_FALSE(Accept()->isEnabled());
    // Stands in for the engine showing its first layout; the button changes at the next toolbar
    // update.
    f->FillShowingNum.store(1);
    main.SetToolBar(w->FillerState);
    EXPECT_TRUE(Accept()->isEnabled());
    // Removes the unstarted filler and returns to the idle state, so the window closes with no
    // fill under way.
    w->Filler.reset();
    w->FillerState = TFillState::NoFill;
}
