// The small list dialogs driven by their controls: the letter map and its
// refusals, the enabling rules, the name rule, the filtered copy's checks,
// the statistics of a fixture list and the wait panel of a large list.

#include "tests/wordlists/ListHelpers.h"
#include "UserClicks.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "platform/MsgBox.h"
#include "wordlists/ui/SmallListDialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::MsgBoxes;
using qlx::test::TempFile;

namespace {

// Works the small list dialogs through their own controls and checks which controls are enabled,
// which result they close with and which message they raise. A click on OK either closes the
// dialog with a result or leaves it visible after one recorded message. The message recorder is
// shared, so tests clear it before a click whose messages they count. Dialogs that need a word
// list get a raw pointer to one made in a temporary file. Two helpers supply a letter map in which
// each letter stands for itself and the labels of a list widget.
std::vector<char16_t> IdentityMap()
{
    std::vector<char16_t> m(65536);
    // The counter is an int because a char16_t would wrap from 65535 to 0 and the loop would not
    // end.
    for (int c = 0; c < 65536; ++c)
        m[size_t(c)] = char16_t(c);
    return m;
}

QStringList Labels(const QListWidget* l)
{
    QStringList out;
    for (int k = 0; k < l->count(); ++k)
        out << l->item(k)->text();
    return out;
}

} // namespace

TEST(EquivLetDi, WideMapLinesMapTheirLettersAndBadLinesAreRefused)
{
    TEquivLetDi d(nullptr);
    d.isUnicode = true;
    std::vector<char16_t> map = IdentityMap();
    map[u'ñ'] = u'N';
    d.SetWideLetMap(map);
    // Only letters that differ from themselves are written out, so a map of 65536 entries shows as
    // one line.
    EXPECT_EQ(d.Maps->toPlainText(), QStringLiteral("ñ=N"));

    // Spaces around the equals sign, spaces at either end of a line and blank lines are all
    // accepted.
    d.Maps->setPlainText(QStringLiteral("ÀÁÂ = A\n\n  ñ=N  "));
    d.show();
    // The text is turned into WideLetMap by this click. Letters no line mentions, such as B, keep
    // mapping to themselves.
    d.OKBtn->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    for (char16_t c : {u'À', u'Á', u'Â'})
        EXPECT_EQ(d.WideLetMap[c], u'A');
    EXPECT_EQ(d.WideLetMap[u'ñ'], u'N');
    EXPECT_EQ(d.WideLetMap[u'B'], u'B');

    // A two-letter target: the message, and the dialog stays open.
    TEquivLetDi bad(nullptr);
    bad.isUnicode = true;
    bad.Maps->setPlainText(QStringLiteral("ÀÁ=AB"));
    bad.show();
    MsgBoxes().Clear();
    bad.OKBtn->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("Mapa de letra no es válido. Cada línea debe tener la forma ABC = D."));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Equivalencia"));
    EXPECT_TRUE(bad.isVisible());
    MsgBoxes().Clear();
}

TEST(EquivLetDi, SingleByteListRefusesCharactersItsSetLacks)
{
    auto l = MakeList(TempFile("eq8.lst"), 0, {{"casa", 40}});
    TEquivLetDi d(nullptr);
    // The dialog holds a plain pointer, so the list is declared first and therefore destroyed
    // last. It also supplies the character set that the typed letters are checked against.
    d.TheList = l.get();
    d.SetLetMap(l->EquivLetMap);
    // The Western set's accented capitals fold to their letters.
    EXPECT_TRUE(d.Maps->toPlainText().contains(QStringLiteral("=A")));
    // The first line is valid, but ψ has no code in this list's set. One such letter refuses the
    // whole text, and the message quotes it.
    d.Maps->setPlainText(QStringLiteral("ÁÉ=A\nψ=P"));
    d.show();
    MsgBoxes().Clear();
    d.OKBtn->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("\"ψ\"")));
    EXPECT_TRUE(d.isVisible());
    MsgBoxes().Clear();
    d.Maps->setPlainText(QStringLiteral("ÁÉ=A"));
    d.OKBtn->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    QByteArray a, e;
    ASSERT_TRUE(l->Encode(QStringLiteral("Á"), a));
    ASSERT_TRUE(l->Encode(QStringLiteral("É"), e));
    // LetMap is indexed by the encoded byte. Without the cast, a byte above 127 could become a
    // negative index where char is signed.
    EXPECT_EQ(d.LetMap[uint8_t(a[0])], 'A');
    EXPECT_EQ(d.LetMap[uint8_t(e[0])], 'A');
}

TEST(EquivLetDi, ButtonsAndPunctuationChoices)
{
    TEquivLetDi d(nullptr);
    d.isUnicode = true;
    d.SetWideLetMap(IdentityMap());
    d.AccentsBut->click();
    EXPECT_EQ(d.WideLetMap[u'é'], u'E');
    EXPECT_TRUE(d.Maps->toPlainText().contains(QStringLiteral("=E")));
    // The second button replaces the first one's work and does not add to it: é went to E before,
    // and now goes to É while e goes to E.
    d.CapsBut->click();
    EXPECT_EQ(d.WideLetMap[u'e'], u'E');
    EXPECT_EQ(d.WideLetMap[u'é'], u'É');

    // The button's id is the punctuation choice that Punc() returns. Choice 1 fills in a fixed,
    // read-only pair; choice 3 is the one that lets the user edit the list.
    d.PuncGroup->button(1)->click();
    EXPECT_EQ(d.IgnoreList->toPlainText(), QStringLiteral("-'"));
    EXPECT_TRUE(d.IgnoreList->isReadOnly());
    d.PuncGroup->button(0)->click();
    const QString all = d.IgnoreList->toPlainText();
    EXPECT_TRUE(all.contains(u'!') && all.contains(u'-') && all.contains(QChar(0x201C)));
    EXPECT_FALSE(all.contains(u'a'));
    d.PuncGroup->button(2)->click();
    EXPECT_TRUE(d.IgnoreList->toPlainText().contains(u'+'));
    EXPECT_FALSE(d.IgnoreList->toPlainText().contains(u' '));
    d.PuncGroup->button(3)->click();
    EXPECT_FALSE(d.IgnoreList->isReadOnly());
    EXPECT_FALSE(d.IgnoreList->toPlainText().contains(QChar(0x201C))); // only up to U+0128
    EXPECT_EQ(d.Punc(), 3);
}

TEST(MergeDi, OkWaitsForAListAndEquivEnablesNewForm)
{
    TMergeDi d(nullptr, {QStringLiteral("Uno"), QStringLiteral("Dos")});
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Fusionar Listas de Palabras"));
    EXPECT_FALSE(d.OKBtn->isEnabled());
    EXPECT_TRUE(d.KeepExisting->isChecked());
    // Selecting a row is what enables OK, and clearing the selection below takes it back. NewForm
    // follows the Equiv box instead.
    ClickRow(d.Lists, 1);
    EXPECT_TRUE(d.OKBtn->isEnabled());
    EXPECT_FALSE(d.NewForm->isEnabled());
    d.Equiv->setChecked(true);
    EXPECT_TRUE(d.NewForm->isEnabled());
    d.Lists->clearSelection();
    EXPECT_FALSE(d.OKBtn->isEnabled());
}

TEST(ListNameDi, NamesItAcceptsAndRefuses)
{
    // An empty renaming means a new list is being named; otherwise it holds the list's present
    // name. The expected value applies to OK and Generate alike.
    struct Case {
        const char* name;
        const char* renaming;
        bool ok;
    };
    const Case cases[] = {
        {"ab", "", false}, // another list's name
        {"AB", "", false}, // ...in other capitals too
        {"cd", "", true},    {"c", "", false}, // one letter
        {"AB", "ab", true}, // renaming that very list to new capitals
        {"ab", "ab", false}, // its own name unchanged
        {"Ab", "xy", false}, {"../x", "", false}, {".x", "", false}, {"a/b", "", false}, {"tab\tname", "", false},
    };
    for (const Case& k : cases) {
        TListNameDi d(nullptr);
        // A name is compared with these without regard to capitals, except for the list being
        // renamed. So "AB" passes when renaming "ab", while "Ab" fails when renaming "xy" because
        // it meets "ab".
        d.Names = {QStringLiteral("ab"), QStringLiteral("xy")};
        d.ReNameS = QString::fromUtf8(k.renaming);
        d.GenerateBut->show();
        // Setting the text is what runs the check, so Names and ReNameS have to be filled in
        // before it.
        d.TheName->setText(QString::fromUtf8(k.name));
        EXPECT_EQ(d.OKBtn->isEnabled(), k.ok) << k.name << " / " << k.renaming;
        EXPECT_EQ(d.GenerateBut->isEnabled(), k.ok) << k.name;
    }
}

TEST(ListNameDi, ChoicesAndTheGenerateButton)
{
    TListNameDi d(nullptr);
    EXPECT_EQ(d.OKBtn->text(), QStringLiteral("Crear"));
    EXPECT_TRUE(d.SetGroup->button(0)->isChecked());
    EXPECT_TRUE(d.MappingGroup->button(0)->isChecked());
    EXPECT_TRUE(d.GenerateBut->isHidden());
    // A Unicode list needs no character set, so the choice is greyed out and comes back when the
    // box is cleared.
    d.UnicodeList->setChecked(true);
    EXPECT_FALSE(d.SetStrs->isEnabled());
    d.UnicodeList->setChecked(false);
    EXPECT_TRUE(d.SetStrs->isEnabled());
    d.GenerateBut->show();
    d.TheName->setText(QStringLiteral("nueva"));
    d.show();
    d.GenerateBut->click();
    // Generate closes the dialog with a result of its own, by which the caller can tell which
    // button was used.
    EXPECT_EQ(d.result(), TListNameDi::GenerateResult);
}

TEST(FilterScoreDi, EnablingRules)
{
    // The lists passed in are the other word lists, then the scores and the word lengths to choose
    // from. ClickRow below picks score 50 and length 3.
    TFilterScoreDi d(nullptr, {QStringLiteral("Otra")}, {10, 50}, {3, 4, 5});
    EXPECT_EQ(d.NameLabel->text(), QStringLiteral("&Nombre para nueva lista de palabras:"));
    EXPECT_TRUE(d.SetStrs->isHidden());
    EXPECT_FALSE(d.Pattern->isEnabled());
    EXPECT_FALSE(d.NotPattern->isEnabled());
    d.MatchPat->setChecked(true);
    EXPECT_TRUE(d.Pattern->isEnabled());
    EXPECT_TRUE(d.NotPattern->isEnabled());
    d.MatchPat->setChecked(false);
    EXPECT_FALSE(d.Pattern->isEnabled());
    EXPECT_FALSE(d.NotPattern->isEnabled());

    d.Intersect->setChecked(true);
    EXPECT_TRUE(d.AlsoList->isEnabled() && d.Equiv->isEnabled() && d.NotIn->isEnabled());
    EXPECT_FALSE(d.RepIn->isEnabled());
    d.Replace->setChecked(true);
    EXPECT_TRUE(d.RepIn->isEnabled() && d.RepOut->isEnabled() && d.RepWithLabel->isEnabled());

    ASSERT_EQ(d.FormatsList->count(), 19);
    // The trailing space is part of the label and has to match.
    EXPECT_EQ(d.FormatsList->item(13)->text(), QStringLiteral("0-9, A-Z equivalente "));
    // Ticking a format switches on its include box without a click on that box. Include and
    // exclude then rule each other out, whichever is set last.
    d.FormatsList->item(2)->setCheckState(Qt::Checked);
    EXPECT_TRUE(d.IncFormat->isChecked());
    d.ExFormat->setChecked(true);
    EXPECT_FALSE(d.IncFormat->isChecked());
    d.IncFormat->setChecked(true);
    EXPECT_FALSE(d.ExFormat->isChecked());

    ClickRow(d.ScoreNums, 1);
    EXPECT_TRUE(d.IncScores->isChecked());
    // Clearing the selection also unticks the box, so an include rule never stays on here with no
    // score chosen.
    d.ScoreNums->clearSelection();
    EXPECT_FALSE(d.IncScores->isChecked());
    ClickRow(d.WordLens, 0);
    EXPECT_TRUE(d.IncLengths->isChecked());
}

TEST(FilterScoreDi, AnInvalidPatternKeepsTheDialogOpen)
{
    TFilterScoreDi d(nullptr, {}, {}, {});
    // A name is filled in so that the patterns are all that is left to refuse.
    d.TheName->setText(QStringLiteral("copia"));
    d.MatchPat->setChecked(true);
    // A lone star among spaces is refused, and the single message leaves the dialog open for
    // another try.
    d.Pattern->setText(QStringLiteral("  *  "));
    d.show();
    MsgBoxes().Clear();
    d.OKBtn->click();
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(d.isVisible());
    // The spaces around this pattern do no harm. With it accepted, the next message can only come
    // from the replacement expression, whose bracket is not closed.
    d.Pattern->setText(QStringLiteral(" C?SA "));
    d.Replace->setChecked(true);
    d.RepIn->setText(QStringLiteral("(a"));
    MsgBoxes().Clear();
    d.OKBtn->click();
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(d.isVisible());
    d.RepIn->setText(QStringLiteral("^(c)a"));
    MsgBoxes().Clear();
    d.OKBtn->click();
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(SaveTxtDi, TabsIncludeScores)
{
    TSaveTxtDi d(nullptr);
    EXPECT_TRUE(d.RadioButton2->isChecked());
    EXPECT_EQ(d.ScoreSep->text(), QStringLiteral(";"));
    EXPECT_EQ(d.ScoreSep->maxLength(), 10);
    EXPECT_EQ(d.CharSets->currentText(), QStringLiteral("UTF-8"));
    EXPECT_FALSE(d.IncScores->isChecked());
    // Choosing tabs ticks the score box by itself; it was clear a line earlier.
    d.TabSep->setChecked(true);
    EXPECT_TRUE(d.IncScores->isChecked());
}

TEST(BackWaitDi, CancelIsNoted)
{
    TBackWaitDi d(nullptr);
    d.show();
    EXPECT_FALSE(d.Cancelled);
    d.CancelBtn->click();
    EXPECT_TRUE(d.Cancelled);
}

TEST(ScorePopupDi, StandsAtTheOwnersRightLevelWithItsView)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 500);
    auto* view = new QWidget(&owner);
    // The owner starts at y = 100 and the view 80 below that, so the popup's top is expected at
    // 180 on the screen, unless the window system moves the owner.
    view->setGeometry(10, 80, 300, 300);
    owner.show();
    TScorePopupDi d(&owner, view);
    for (int s = 0; s <= 100; s += 5)
        d.ScoreNums->addItem(QString::number(s));
    d.show();
    EXPECT_EQ(d.geometry().top(), view->mapToGlobal(QPoint(0, 0)).y());
    // One pixel of slack is allowed at the right and bottom edges.
    EXPECT_LE(d.frameGeometry().right(), owner.frameGeometry().right() + 1);
    EXPECT_LE(d.geometry().bottom(), owner.frameGeometry().bottom() + 1);
}

TEST(ListStatsDi, FixtureFiguresOnBothPages)
{
    // Scores 50 and 30 occur twice and 10 once, which gives three labels and a highest count of 2.
    // Lengths count letters only: o'clock has 6 and New York 7.
    auto l = MakeList(TempFile("stats.lst"), kCharsetUTF8,
                      {{"casa", 50}, {"Cása", 50}, {"ab", 10}, {"o'clock", 30}, {"New York", 30}});
    TListStatsDi d(nullptr);
    d.SetWordList(l.get());
    EXPECT_EQ(d.FileLabel->text(), l->FileName);
    EXPECT_EQ(Labels(d.WordScores), (QStringList{"10", "30", "50"}));
    EXPECT_EQ(d.ScoresStat.MaxValue, 2);
    // Every length up to the longest (7 letters), empty ones too.
    EXPECT_EQ(Labels(d.WordLengths), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_TRUE(d.WaitPanel->isHidden());
    d.show();
    // The letter counts are made from the event loop after the dialog is shown, so the second page
    // can be read only after this call.
    QApplication::processEvents();
    ASSERT_TRUE(d.LettersDone());
    EXPECT_EQ(d.WordFormats->count(), 19);
    // The label has 27 characters; 27 * 8 is 216, and the whole-number division by 10 leaves 21.
    EXPECT_EQ(d.FormatsStat.MaxLabel, 27 * 8 / 10); // "Tiene caracteres no latinos"
    EXPECT_TRUE(Labels(d.Letters).contains(QStringLiteral("á")));
    const QStringList equiv = Labels(d.EquivLetters);
    // This list counts letters after folding, so á is counted under A and has no entry of its own.
    EXPECT_TRUE(equiv.contains(QStringLiteral("A")) && !equiv.contains(QStringLiteral("á")));
    // The space and the apostrophe, one each.
    EXPECT_EQ(Labels(d.Punct).size(), 2);
    EXPECT_FALSE(d.UnmappedLets->toPlainText().contains(u'A'));
}

TEST(ListStatsDi, ALargeListShowsTheWaitPanelUntilItsLettersAreCounted)
{
    std::vector<TScoredWord> words;
    words.reserve(200001);
    for (int n = 0; n < 200001; ++n) {
        QString w;
        // Writes n as four base-26 digits, lowest first: 27 becomes "bbaa". Four letters give
        // 456976 combinations, more than the 200001 needed, so no two words are equal.
        for (int v = n, k = 0; k < 4; ++k, v /= 26)
            w += QChar(u'a' + v % 26);
        words.push_back({w, 50});
    }
    auto l = MakeList(TempFile("large.lst"), kCharsetUTF8, words);
    // Guards the setup: duplicate words merged by the list would make it smaller than intended.
    ASSERT_EQ(l->NumWords, 200001u);
    TListStatsDi d(nullptr);
    d.SetWordList(l.get());
    // The panel is already up once the list is set, before the dialog is shown. One pass of the
    // event loop then finishes the count and hides it.
    EXPECT_FALSE(d.WaitPanel->isHidden());
    EXPECT_EQ(d.WaitPanel->text(), QStringLiteral("Cargando..."));
    d.show();
    QApplication::processEvents();
    EXPECT_TRUE(d.LettersDone());
    EXPECT_TRUE(d.WaitPanel->isHidden());
}
