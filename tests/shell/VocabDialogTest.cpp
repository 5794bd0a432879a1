// The vocabulary set-up dialog: its stored defaults, the checks of OK, the
// theme lists it saves, and the dialog that asks about a grid with letters.

#include "ScriptedFileDialogs.h"
#include "UserClicks.h"
#include "ShellFixture.h"

#include "grid/Grid.h"
#include "newpuzzle/ui/VocabDi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

using namespace qlx;
using namespace qlx::test;

namespace {

// Make returns a new dialog each time, but with the same registry key and the same folder below
// the test's root. Two dialogs made in one test therefore share what is stored: one can save and
// the next load. "Default" is the fallback name for the check list, which shows when no list has
// been chosen.
class VocabDialog : public HiveTest {
protected:
    std::unique_ptr<TVocabDi> Make()
    {
        auto d = std::make_unique<TVocabDi>();
        d->ProductKey = kProductKey;
        d->ThemeListDir = Folder("Themes");
        d->FilledWordsFile = root + "/FilledWords.txt";
        d->DefCheckList = "Default";
        return d;
    }
};

TEST_F(VocabDialog, StoredValuesComeBackWithTheOptionsPageAsTheWordsPage)
{
    {
        // The first dialog is gone before the second is made, so the values checked below can have
        // passed through the registry alone.
        auto d = Make();
        d->SqTypes->SetItemIndex(1);
        d->AllowMust->SetItemIndex(0);
        d->MinLen->setValue(4);
        d->MinScore->setValue(60);
        d->AvoidVocabSubwords->setChecked(false);
        d->VocabCheckSubstrings->setChecked(true);
        d->VocabSubStringLen->setValue(6);
        d->EquivLetsVocab->SetItemIndex(0);
        // Word-search values are kept although their page is not shown.
        d->PlaceBack->setChecked(true);
        d->WSCheckSubStrings->setChecked(true);
        d->WSSubStringLen->setValue(3);
        d->LimitNumber->setValue(321);
        d->Alph->setText("ABC");
        // Saving from the options page stores "Use List" as 0, the same number that stands for the
        // words page. This is why the second dialog opens on WordsTab and not on the page that was
        // left.
        d->Tabs->setCurrentIndex(TVocabDi::VocabOptsTab);
        d->SavebutClick();
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey + "\\Vocab Fill"));
        EXPECT_EQ(reg.ReadInteger("Use List"), 0);
        EXPECT_FALSE(reg.ValueExists("Word list"));
    }
    auto d = Make();
    d->LoadSettings();
    EXPECT_EQ(d->Tabs->currentIndex(), int(TVocabDi::WordsTab));
    EXPECT_EQ(d->SqTypes->ItemIndex(), 1);
    EXPECT_EQ(d->AllowMust->ItemIndex(), 0);
    EXPECT_EQ(d->MinLen->value(), 4);
    EXPECT_EQ(d->MinScore->value(), 60);
    EXPECT_FALSE(d->AvoidVocabSubwords->isChecked());
    EXPECT_TRUE(d->VocabCheckSubstrings->isChecked());
    EXPECT_EQ(d->VocabSubStringLen->value(), 6);
    // The length field follows its check box: it is enabled here because loading has checked
    // VocabCheckSubstrings.
    EXPECT_TRUE(d->VocabSubStringLen->isEnabled());
    EXPECT_EQ(d->EquivLetsVocab->ItemIndex(), 0);
    EXPECT_EQ(d->EquivLetsWS->ItemIndex(), 0);
    EXPECT_TRUE(d->PlaceBack->isChecked());
    EXPECT_EQ(d->WSSubStringLen->value(), 3);
    EXPECT_EQ(d->LimitNumber->value(), 321);
    EXPECT_EQ(d->Alph->text(), "ABC");
}

TEST_F(VocabDialog, EveryLabelWithAnAccessKeyLeadsToItsControl)
{
    // Without a control to lead to, a label shows its "&" as text.
    auto d = Make();
    int labels = 0;
    // The search goes through all levels of child widgets, so labels on pages that are not in
    // front are checked too.
    for (QLabel* label : d->findChildren<QLabel*>()) {
        if (!label->text().contains(u'&'))
            continue;
        ++labels;
        EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
    // Makes sure that the loop has checked something; without a label that has an access key it
    // would pass with nothing tested.
    EXPECT_GT(labels, 0);
}

TEST_F(VocabDialog, OnlyAChosenWordListLetsTheWordListPageBuild)
{
    auto d = Make();
    d->Lists->addItems({"english", "spanish"});
    d->Lists->setCurrentRow(-1);
    d->Tabs->setCurrentIndex(TVocabDi::WordListTab);
    EXPECT_FALSE(d->OKBut->isEnabled());
    // Focus gives the first row the current frame without choosing it.
    d->Lists->selectionModel()->setCurrentIndex(d->Lists->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    EXPECT_FALSE(d->OKBut->isEnabled());
    ClickRow(d->Lists, 1);
    EXPECT_TRUE(d->OKBut->isEnabled());
    EXPECT_EQ(d->GetValues().WordList.value_or(QString()), QStringLiteral("spanish"));
}

TEST_F(VocabDialog, UneditedAlphabetAndUnusedBlackListAreNotWritten)
{
    auto d = Make();
    d->SavebutClick();
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    // The key itself must be there, which proves that saving took place and that the values below
    // were left out on purpose of the save, not lost with it.
    ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey + "\\Vocab Fill"));
    EXPECT_FALSE(reg.ValueExists("WS Alphabet"));
    EXPECT_FALSE(reg.ValueExists("Accidental list"));
    EXPECT_FALSE(reg.ValueExists("Accidental score"));
}

TEST_F(VocabDialog, BlackListSavedBeforeAnyWordSearchKeepsTheDefaultList)
{
    auto d = Make();
    d->BlackListList->setChecked(true);
    // The list box is still empty, so there is no row to take a name from. The name that gets
    // stored is the one Make put in DefCheckList.
    ASSERT_EQ(d->CheckWordList->count(), 0);
    d->SavebutClick();
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey + "\\Vocab Fill"));
    EXPECT_EQ(reg.ReadString("Accidental list"), "Default");
}

TEST_F(VocabDialog, StoredCluePageOpensTheCluePage)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProductKey + "\\Vocab Fill", true));
    // Stores the numeric settings by hand, as if an earlier session had saved them, so that
    // loading finds more than the page number.
    for (const char* n : {"Use Blocks", "Allow Adjacents", "Min Length", "Min Score"})
        reg.WriteInteger(n, 2);
    // The value 1 stands for the clue page, as 0 stands for the words page.
    reg.WriteInteger("Use List", 1);
    reg.CloseKey();
    auto d = Make();
    d->LoadSettings();
    EXPECT_EQ(d->Tabs->currentIndex(), int(TVocabDi::CluesTab));
    EXPECT_TRUE(d->Tabs->isTabVisible(TVocabDi::CluesTab));
    EXPECT_FALSE(d->Tabs->isTabVisible(TVocabDi::WordSearchOptsTab));
    EXPECT_FALSE(d->DatabaseSelected());
}

TEST_F(VocabDialog, TooFewWordsAreRefused)
{
    struct Case {
        const char* name;
        QString text;
        bool ok;
    };
    for (const Case& c : {Case{"two words", "gato\nperro", false}, Case{"a single letter", "gato\nperro\na", false},
                          Case{"three words", "gato\nperro\noso", true}}) {
        SCOPED_TRACE(c.name);
        MsgBoxes().Clear();
        // A new dialog for each case, so WdStrs and the typed words of the case before cannot
        // affect the result.
        auto d = Make();
        // Turns off the check for words inside other words. Its question would add a message of
        // its own and upset the counts below.
        d->AvoidVocabSubwords->setChecked(false);
        d->Strs->setPlainText(c.text);
        EXPECT_EQ(d->OKBtnClick(), c.ok);
        if (c.ok) {
            EXPECT_TRUE(MsgBoxes().Asked().empty());
            // The words are handed over sorted, not in typed order: gato, perro, oso becomes gato,
            // oso, perro.
            EXPECT_EQ(d->WdStrs, QStringList({"gato", "oso", "perro"}));
        } else {
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
            EXPECT_EQ(MsgBoxes().Asked()[0].text,
                      QStringLiteral("Debe escribir al menos dos palabras que entren en la grilla."));
            EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Rellenar"));
        }
    }
}

TEST_F(VocabDialog, SubWordHintNamesThePairAndCancelStaysInTheDialog)
{
    auto d = Make();
    // Three usable words, so the minimum is met and the message comes from the sub-word check. The
    // pair is typed longer word first and apart from its sorted place, yet the message names it in
    // capitals with the shorter word first.
    d->Strs->setPlainText("perro\ngatos\ngato");
    MsgBoxes().Queue(IDCANCEL);
    EXPECT_FALSE(d->OKBtnClick());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains("\"GATO\" y \"GATOS\""));
    // Cancel leaves the result empty, so a caller never sees words that the user did not confirm.
    EXPECT_TRUE(d->WdStrs.isEmpty());
}

TEST_F(VocabDialog, SaveAsThemeListTakesOnlyAPlainName)
{
    ScriptedFileDialogs files;
    auto d = Make();
    d->Strs->setPlainText("gato\nperro\noso");
    files.inputs.push_back(QStringLiteral("../fuera"));
    d->SaveAsThemeList();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    // This is where "../fuera" would lead from the Themes folder, one level up in the test's root.
    EXPECT_FALSE(QFile::exists(root + "/fuera.txt"));
    EXPECT_EQ(d->ThemeLists->count(), 0);
    files.inputs.push_back(QStringLiteral("Animales"));
    d->SaveAsThemeList();
    const QString path = root + "/Themes/Animales.txt";
    ASSERT_TRUE(QFile::exists(path));
    // The three bytes are the UTF-8 byte order mark, which marks the saved list as UTF-8 for
    // whoever reads it.
    EXPECT_TRUE(ReadFile(path).startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(d->ThemeLists->currentText(), "Animales");
    EXPECT_TRUE(d->SaveTheme->isEnabled());
    // The used words of a theme list live beside it.
    EXPECT_EQ(d->UsedWordsFileName(), root + "/Themes/Animales.used");
}

TEST_F(VocabDialog, AcceptedWordsAreWrittenAtOnceAndCanBeRemovedFromTheWords)
{
    auto d = Make();
    d->AddFilledWords(d->FilledWordsFile, {"GATO", "OSO"});
    ASSERT_TRUE(QFile::exists(d->FilledWordsFile));
    EXPECT_TRUE(d->HasFilledWords());
    d->Strs->setPlainText("gato\nperro\noso\nrata");
    d->RemoveUsedWords();
    // The used words are in capitals and the typed ones in small letters, so the comparison
    // ignores letter case. The remaining words keep their typed order.
    EXPECT_EQ(d->Strs->toPlainText(), "perro\nrata");
    d->ResetUsedWords();
    // Resetting removes the file as well as the words in memory; otherwise they would be back with
    // the next dialog.
    EXPECT_FALSE(QFile::exists(d->FilledWordsFile));
    EXPECT_FALSE(d->HasFilledWords());
}

TEST_F(VocabDialog, DeleteDialogButtonsActOnTheGrid)
{
    struct Case {
        const char* name;
        // A pointer to the button member, so one loop can click a different button of a new dialog
        // in each case.
        QPushButton* TVocabDeleteDi::*button;
        bool lettersLeft, blocksLeft;
        // Every choice that goes on gives 1, even when it keeps the grid as it is. Cancel gives 2,
        // which differs from the 0 of QDialog::Rejected, so callers have to compare with the exact
        // number.
        int result;
    };
    for (const Case& c : {Case{"keep", &TVocabDeleteDi::KeepBut, true, true, 1},
                          Case{"letters", &TVocabDeleteDi::DelLettersBut, false, true, 1},
                          Case{"letters and blocks", &TVocabDeleteDi::DelLettersBlocksBut, false, false, 1},
                          Case{"all", &TVocabDeleteDi::DelAllBut, false, false, 1},
                          Case{"cancel", &TVocabDeleteDi::CancelBut, true, true, 2}}) {
        SCOPED_TRACE(c.name);
        TGrid grid(5, 5);
        // One letter and one block in separate squares, in a new grid for each case, show
        // separately what a button removed and what it left.
        grid.PutChar("A", grid.GetSq(1, 1));
        grid.PutBlock(grid.GetSq(3, 3));
        TVocabDeleteDi d(&grid);
        (d.*c.button)->click();
        EXPECT_EQ(d.result(), c.result);
        EXPECT_EQ(grid.GetSq(1, 1)->IsNonBlankLetter(), c.lettersLeft);
        EXPECT_EQ(grid.GetSq(3, 3)->IsBlock(), c.blocksLeft);
    }
}

} // namespace

TEST_F(VocabDialog, MergedWordsKeepOneOfEachWhateverTheirOrder)
{
    auto d = Make();
    // Stands in for the word generator: it fills in the words and the longest length chosen, and
    // returns true for a confirmed request. It is set before show(), as the button's visibility is
    // decided when the dialog is shown.
    d->GenerateThemeWords = [&](int, QString&, QString& words, int& chosen) {
        words = QStringLiteral("rin\nRin\nEbro\nRIN");
        chosen = 8;
        return true;
    };
    d->MaxDim = 11;
    d->show();
    // Enough typed words, in every letter case and order, that the sort is
    // no longer a simple insertion.
    QStringList typed;
    // Twelve rounds of six give 72 lines but just eight different words, since i % 3 yields Sena0,
    // Sena1 and Sena2. The generated words are all among them, so merging must not raise the
    // number.
    for (int i = 0; i < 12; ++i)
        typed << QStringLiteral("Rin") << QStringLiteral("rin") << QStringLiteral("Sena%1").arg(i % 3)
              << QStringLiteral("RIN") << QStringLiteral("ebro") << QStringLiteral("Ebro");
    d->Strs->setPlainText(typed.join(u'\n'));
    MsgBoxes().Clear();
    // No means that the generated words are added to the typed ones instead of replacing them.
    MsgBoxes().Queue(IDNO);
    d->GenListButton->click();
    const QStringList words = d->Strs->toPlainText().split(u'\n');
    // A set drops exact repeats, so equal sizes mean that each spelling occurs once. Rin, rin and
    // RIN count as three different words.
    EXPECT_EQ(words.size(), QSet<QString>(words.begin(), words.end()).size()) << d->Strs->toPlainText().toStdString();
    QStringList expected = words;
    // A stable sort leaves words that differ only in letter case in the order they already have.
    // The check therefore demands the right groups without fixing the order of Rin, rin and RIN.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(words, expected) << "sorted without regard to letter case";
    EXPECT_EQ(words.size(), 8) << "RIN, Rin, rin, Ebro, ebro and three Sena";
    MsgBoxes().Clear();
}

TEST_F(VocabDialog, GeneratedThemeWordsAreFilteredAndMergedIntoTheWords)
{
    auto d = Make();
    d->show();
    EXPECT_FALSE(d->GenListButton->isVisible()) << "no generator, no button";

    int askedMax = 0;
    QString givenTheme;
    d->GenerateThemeWords = [&](int maxLen, QString& theme, QString& words, int& chosen) {
        askedMax = maxLen;
        givenTheme = theme;
        theme = QStringLiteral("rivers");
        words = QStringLiteral("Nile\nAmazon\nMississippi\nX\nnile");
        chosen = 8;
        return true;
    };
    d->MaxDim = 11;
    // The button's visibility is worked out when the dialog is shown, so a generator set while it
    // is open takes effect after hiding and showing it again.
    d->hide();
    d->show();
    EXPECT_TRUE(d->GenListButton->isVisible());
    d->Strs->setPlainText(QStringLiteral("Danube"));
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDNO);
    d->GenListButton->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("¿Borrar lista actual? Haga clic en No para agregar a las palabras existentes."));
    EXPECT_EQ(askedMax, 11);
    // Too long for the length chosen, and too short: left out.
    EXPECT_EQ(d->Strs->toPlainText(), QStringLiteral("Amazon\nDanube\nNile\nnile"));

    // Yes clears first; the last description comes back.
    MsgBoxes().Queue(IDYES);
    d->GenListButton->click();
    // The first call wrote "rivers" into its theme argument, and the dialog passes it in again on
    // the second call.
    EXPECT_EQ(givenTheme, QStringLiteral("rivers"));
    EXPECT_EQ(d->Strs->toPlainText(), QStringLiteral("Amazon\nNile\nnile"));
    MsgBoxes().Clear();
}
