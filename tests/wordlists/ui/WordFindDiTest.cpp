// The find-word window driven through a fake main window: searches with
// their prefixes, the marks of the other lists, deletions that wait for a
// second one or a hide, the copy button's three targets and the vowels.

#include "tests/wordlists/ListHelpers.h"
#include "UserClicks.h"
#include "TestSupport.h"

#include "ScriptedFileDialogs.h"
#include "platform/Event.h"
#include "wordlists/ui/ListUpdateDialogs.h"
#include "wordlists/ui/WordFindDi.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;

namespace {

struct FakeWordToolsHost : IWordToolsHost {
    std::vector<TNamedList> lists;
    QString listPath;
    QString vowels = QStringLiteral("[AEIOU]");
    QStringList storedVowels;
    bool scores = false;
    bool byLength = false;
    bool clueEditor = false;
    QStringList clueInserts;
    bool dictionary = false;
    QStringList lookups;

    std::vector<TNamedList> OpenLists() const override { return lists; }
    QString ListPath() const override { return listPath; }
    QString Vowels() const override { return vowels; }
    void SetVowels(const QString& letters) override
    {
        storedVowels << letters;
        vowels = QLatin1Char('[') + letters + QLatin1Char(']');
    }
    bool ShowScores() const override { return scores; }
    void SetShowScores(bool on) override { scores = on; }
    bool SortByLength() const override { return byLength; }
    void SetSortByLength(bool on) override { byLength = on; }
    TListUsageRec usage;
    QString anagramList = QStringLiteral("alpha");
    TListUsageRec ListUsages() const override { return usage; }
    QString AnagramList() const override { return anagramList; }
    bool ClueEditorVisible() const override { return clueEditor; }
    void InsertInClueEditor(const QString& text) override { clueInserts << text; }
    bool CanLookup() const override { return dictionary; }
    void Lookup(const QString& word) override { lookups << word; }
};

struct FakeFindGrid : IWordFindGrid {
    QStringList previews; // "" for a cleared preview
    QStringList pastes;
    bool alive = true;
    bool Alive() const override { return alive; }
    void Preview(const QStringList* keys, bool) override { previews << (keys ? keys->join(u',') : QString()); }
    void PasteWord(const QString& word) override { pastes << word; }
};

struct WordFindFixture : ::testing::Test {
    std::unique_ptr<TWordList> alpha, beta, gamma;
    FakeWordToolsHost host;
    std::unique_ptr<TWordFindDiQX> di;

    void SetUp() override
    {
        test::MsgBoxes().Clear();
        // The lists share one folder: a list that is not open is read from it.
        host.listPath = test::TempDir() + QLatin1Char('/');
        alpha = MakeList(host.listPath + "alpha.lst", kCharsetUTF8,
                         {{"CASA", 40}, {"COSA", 50}, {"CASO", 60}, {"PERRO", 50}, {"CASAS", 30}});
        beta = MakeList(host.listPath + "beta.lst", kCharsetUTF8, {{"GATO", 50}, {"PATO", 50}});
        gamma = MakeList(host.listPath + "gamma.lst", kCharsetUTF8, {{"ZORRO", 50}, {"ZARZA", 50}});
        host.lists = {{"alpha", alpha.get()}, {"beta", beta.get()}, {"gamma", gamma.get()}};
        di = std::make_unique<TWordFindDiQX>(host);
        di->show();
    }
    void TearDown() override { di.reset(); }

    void Search(const QString& pattern, int tag = 0)
    {
        di->SearchText->setText(pattern);
        di->FindButClick(tag);
    }
    QStringList Shown() const
    {
        QStringList out;
        for (int i = 0; i < di->Matches->model()->rowCount(); ++i)
            out << di->Matches->model()->index(i, 0).data().toString();
        return out;
    }
    void SelectRow(int row) { ClickIndex(di->Matches, di->Matches->model()->index(row, 0)); }
    void SelectRows(const std::vector<int>& rows)
    {
        // A click on the first, Ctrl and a click on each further one.
        bool first = true;
        for (int r : rows) {
            ClickIndex(di->Matches, di->Matches->model()->index(r, 0), first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
    }
};

// The match list keeps its mnemonic (Alt+B) whatever its caption says: a
// search, a deletion or an empty result never leave the key to the pattern.
TEST_F(WordFindFixture, AltBReachesTheMatchesAfterEverySearch)
{
    di->activateWindow();
    QApplication::setActiveWindow(di.get());
    const auto altB = [&](const char* when) {
        di->SearchText->setFocus();
        QApplication::processEvents();
        const QString pattern = di->SearchText->text();
        QTest::keyClick(di->SearchText, Qt::Key_B, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), di->Matches) << when;
        EXPECT_EQ(di->SearchText->text(), pattern) << when;
        EXPECT_EQ(di->MatchesLabel->buddy(), di->Matches) << when;
    };
    altB("before a search");
    di->SearchText->setFocus();
    QTest::keyClicks(di->SearchText, QStringLiteral("C?S?"));
    QTest::keyClick(di->SearchText, Qt::Key_Return);
    ASSERT_EQ(Shown(), (QStringList{"CASA", "CASO", "COSA"}));
    altB("after three matches");
    Search(QStringLiteral("PERR?"));
    altB("after one match");
    Search(QStringLiteral("XX?"));
    altB("after no match");
}

TEST_F(WordFindFixture, SearchesTheChosenListAndCountsTheMatches)
{
    EXPECT_EQ(di->WordLists->count(), 3);
    EXPECT_EQ(di->WordLists->currentItem()->text(), QStringLiteral("alpha"));
    EXPECT_FALSE(di->FindBut->isEnabled());
    Search(QStringLiteral("C?S?"));
    EXPECT_TRUE(di->FindBut->isEnabled());
    EXPECT_EQ(Shown(), (QStringList{"CASA", "CASO", "COSA"}));
    // What the label shows, its mnemonic's "&" left out.
    const auto shownCaption = [&] {
        return QString(di->MatchesLabel->text()).remove(u'&');
    };
    EXPECT_EQ(shownCaption(), QStringLiteral("3 palabras coincidentes:"));
    Search(QStringLiteral("PERR?"));
    EXPECT_EQ(shownCaption(), QStringLiteral("1 palabra coincidente:"));

    // Sorted by length, the shorter words come first.
    di->ByLen->setChecked(true);
    Search(QStringLiteral("CAS*"));
    EXPECT_EQ(Shown(), (QStringList{"CASA", "CASO", "CASAS"}));

    // The length limits bound each other and the search.
    di->MinWordLen->setValue(5);
    EXPECT_EQ(di->MaxWordLen->minimum(), 5);
    Search(QStringLiteral("CAS*"));
    EXPECT_EQ(Shown(), (QStringList{"CASAS"}));
}

TEST_F(WordFindFixture, CaseAndPunctuationSearchesPutTheirPrefixOnce)
{
    struct Case {
        const char* typed;
        int tag;
        const char* searched;
    };
    for (const Case& c :
         {Case{"ab?d", 1, ":ab?d"}, Case{":ab?d", 1, ":ab?d"}, Case{";:ab?d", 1, ";:ab?d"}, Case{"ab?d", 2, ";ab?d"},
          Case{";ab?d", 2, ";ab?d"}, Case{":;ab?d", 2, ":;ab?d"}, Case{"ab?d", 0, "ab?d"}}) {
        Search(QString::fromUtf8(c.typed), c.tag);
        EXPECT_EQ(di->SearchString, QString::fromUtf8(c.searched)) << c.typed << " tag " << c.tag;
    }
    // The case-sensitive search tells CASA from casa.
    alpha->WriteWords({{"CASA", 40}, {"casa", 50}});
    Search(QStringLiteral("c?sa"), 1);
    EXPECT_EQ(Shown(), (QStringList{"casa"}));
}

TEST_F(WordFindFixture, AnInvalidPatternSearchesNothing)
{
    Search(QStringLiteral("C[AS"));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].caption, QStringLiteral("Find Words"));
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(WordFindFixture, MarkAllMovesToTheFirstListWithMatchesAndGreysTheOthers)
{
    di->CheckAll->setChecked(true);
    Search(QStringLiteral("Z?R??"));
    // Neither alpha nor beta has a match: gamma, the first row not marked
    // empty, is chosen and searched once the click has been handled.
    EXPECT_EQ(di->HasMatches, (std::vector<int>{1, 1, 2}));
    EXPECT_EQ(di->WordLists->currentRow(), 2);
    QApplication::processEvents();
    EXPECT_EQ(Shown(), (QStringList{"ZARZA", "ZORRO"}));
    EXPECT_EQ(di->HasMatches[2], 3);
    EXPECT_EQ(di->WordLists->item(0)->foreground().color(), QColor(Qt::gray));
    EXPECT_EQ(di->WordLists->item(1)->foreground().color(), QColor(Qt::gray));
    EXPECT_NE(di->WordLists->item(2)->foreground().color(), QColor(Qt::gray));

    // The marks stay while the pattern is edited and go when it is emptied.
    di->SearchText->setText(QStringLiteral("Z?R"));
    EXPECT_EQ(di->WordLists->item(0)->foreground().color(), QColor(Qt::gray));
    di->SearchText->clear();
    EXPECT_TRUE(di->HasMatches.empty());
    EXPECT_NE(di->WordLists->item(0)->foreground().color(), QColor(Qt::gray));
}

TEST_F(WordFindFixture, OneDeletionWaitsForASecondOrAHide)
{
    const QString file = alpha->FileName;
    const QByteArray before = FileBytes(file);
    Search(QStringLiteral("C?S?"));
    SelectRow(0);
    di->DeleteSelected();
    EXPECT_EQ(Shown(), (QStringList{"CASO", "COSA"}));
    EXPECT_EQ(di->Matches->currentIndex().row(), 0); // the row after it
    EXPECT_EQ(FileBytes(file), before);
    SelectRow(1);
    di->DeleteSelected();
    EXPECT_NE(FileBytes(file), before);
    EXPECT_EQ(test::Words(*alpha, 4), (QStringList{"CASO\t60"}));

    // A single deletion is written when the window hides.
    Search(QStringLiteral("CAS?"));
    SelectRow(0);
    di->DeleteSelected();
    EXPECT_EQ(test::Words(*alpha, 4), (QStringList{"CASO\t60"}));
    di->hide();
    EXPECT_TRUE(test::Words(*alpha, 4).isEmpty());
    EXPECT_TRUE(di->KillList.Count() == 0);
}

TEST_F(WordFindFixture, DeletionsOfAnotherListWriteThePendingOnesFirst)
{
    Search(QStringLiteral("C?S?"));
    SelectRow(0);
    di->DeleteSelected();
    ClickRow(di->WordLists, 1);
    di->FindButClick(0);
    di->SearchText->setText(QStringLiteral("?ATO"));
    di->FindButClick(0);
    SelectRow(0);
    di->DeleteSelected(); // alpha's CASA goes now, beta's GATO waits
    EXPECT_EQ(test::Words(*alpha, 4), (QStringList{"CASO\t60", "COSA\t50"}));
    EXPECT_EQ(test::Words(*beta, 4).size(), 2);
    EXPECT_EQ(di->LastKillWordList, QStringLiteral("beta"));
}

TEST_F(WordFindFixture, DeletingFromAListThatIsNotOpenOpensItsFile)
{
    // The row has no open list: the search and the deletion read the file.
    host.lists = {{"alpha", nullptr}, {"beta", beta.get()}};
    di->SetWordLists(host.lists);
    alpha.reset();
    Search(QStringLiteral("C?S?"));
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
    ASSERT_EQ(Shown(), (QStringList{"CASA", "CASO", "COSA"}));
    SelectRows({0, 2});
    di->DeleteSelected();
    di->DeleteSelected(); // nothing selected any more: nothing happens
    TWordList reread(host.listPath + "alpha.lst");
    EXPECT_EQ(test::Words(reread, 4), (QStringList{"CASO\t60"}));
}

TEST_F(WordFindFixture, AListFileThatCannotBeReadIsReported)
{
    host.lists = {{"missing", nullptr}};
    di->SetWordLists(host.lists);
    Search(QStringLiteral("C?S?"));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text, QStringLiteral("No se pudo abrir archivos de palabra"));
    EXPECT_TRUE(Shown().isEmpty());
}

// A pattern that reaches the expression library's limit is told as what it
// is, not as a list that cannot be read.
TEST_F(WordFindFixture, APatternPastTheLibrarysLimitIsToldSo)
{
    const auto runaway = MakeList(host.listPath + "runaway.lst", kCharsetUTF8, {{QString(30, u'A') + u'C', 50}});
    host.lists = {{"runaway", runaway.get()}};
    di->SetWordLists(host.lists);
    Search(QStringLiteral("^(A+)+$"));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(
        test::MsgBoxes().Asked()[0].text,
        QStringLiteral("El patrón es demasiado complejo para buscarlo en la lista: pruebe con uno más sencillo."));
    EXPECT_TRUE(Shown().isEmpty());
}

// A search runs off the window's thread. One that waits (here for a list
// another reader holds) shows the wait window, whose "Cancelar" ends it:
// nothing is listed, nothing is told, and the next search, once the list
// is free, is not stopped by the cancel.
TEST_F(WordFindFixture, ALongSearchCanBeCancelled)
{
    Event holding, release;
    std::thread reader([&] {
        alpha->OpenForRead();
        holding.Set();
        release.Wait();
        alpha->CloseForRead();
    });
    holding.Wait();
    QString label;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* wait = qobject_cast<TWaitUpdatingDi*>(w);
            if (wait && wait->isVisible() && label.isEmpty()) {
                label = wait->Label1->text();
                wait->Cancel->click();
            }
        }
    });
    poll.start(10);
    Search(QStringLiteral("C?S?"));
    poll.stop();
    release.Set();
    reader.join();
    EXPECT_EQ(label, QStringLiteral("Buscando..."));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
    EXPECT_FALSE(alpha->WantsCancel);
    Search(QStringLiteral("C?S?"));
    EXPECT_EQ(Shown(), (QStringList{"CASA", "CASO", "COSA"}));
}

TEST_F(WordFindFixture, TheCopyButtonInsertsIntoTheGridTheClueOrTheClipboard)
{
    Search(QStringLiteral("C?S?"));
    // No grid, no clue editor: the word goes to the clipboard.
    SelectRow(1);
    EXPECT_TRUE(di->CopyButton->isEnabled());
    EXPECT_EQ(di->CopyButton->text(), QStringLiteral("&Copiar"));
    QGuiApplication::clipboard()->clear();
    di->CopyButton->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("CASO"));

    // The clue editor open and no grid: into the clue.
    host.clueEditor = true;
    di->CopyButton->click();
    EXPECT_EQ(host.clueInserts, (QStringList{"CASO"}));

    // Several rows: copied one per line.
    SelectRows({0, 2});
    di->CopyButton->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("CASA\nCOSA"));

    // A grid: previewed on choosing, pasted on the button, and the window closes.
    auto grid = std::make_shared<FakeFindGrid>();
    di->SetTheGrid(grid);
    SelectRow(2);
    EXPECT_EQ(di->CopyButton->text(), QStringLiteral("Insertar"));
    EXPECT_EQ(grid->previews.last(), QStringLiteral("COSA"));
    di->CopyButton->click();
    EXPECT_EQ(grid->pastes, (QStringList{"COSA"}));
    EXPECT_FALSE(di->isVisible());
    EXPECT_EQ(di->TheGrid(), nullptr);
}

TEST_F(WordFindFixture, VowelsThatWouldBreakThePatternsAreRefused)
{
    test::ScriptedFileDialogs dialogs;
    dialogs.inputs = {QStringLiteral("AEI\\OU"), QStringLiteral("AEIOUY")};
    di->SetVowelsClick();
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text,
              QStringLiteral("Selección no válida de letras para ser convertidas en vocales"));
    EXPECT_TRUE(host.storedVowels.isEmpty());
    EXPECT_EQ(di->Vowels, QStringLiteral("[AEIOU]"));
    di->SetVowelsClick();
    EXPECT_EQ(host.storedVowels, (QStringList{"AEIOUY"}));
    EXPECT_EQ(di->Vowels, QStringLiteral("[AEIOUY]"));
    // "@" now takes Y as a vowel.
    alpha->WriteWords({{"YA", 50}, {"PA", 50}});
    Search(QStringLiteral("@A"));
    EXPECT_EQ(Shown(), (QStringList{"YA"}));

    for (const char* bad : {"", "A E", "A#", "A*", "A,", "A-", "A?", "A@", "A[", "A]", "A^", "A\\"})
        EXPECT_FALSE(VowelLettersValid(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(VowelLettersValid(QStringLiteral("AEIOUÁÉ")));
}

TEST_F(WordFindFixture, TheMatchMenuFollowsTheMatchesAndTheDictionary)
{
    Search(QStringLiteral("PERR?"));
    host.dictionary = true;
    di->Matches->selectionModel()->clear();
    QMetaObject::invokeMethod(di->Matches, "customContextMenuRequested", Q_ARG(QPoint, QPoint(1, 1)));
    EXPECT_TRUE(di->SaveAct->isEnabled());
    EXPECT_FALSE(di->DeleteSelAct->isEnabled());
    EXPECT_TRUE(di->VantrelAct->isVisible()); // exactly one match
    di->MatchMenu->hide();
    di->LookupMatch();
    EXPECT_EQ(host.lookups, (QStringList{"PERRO"}));
    di->ShowScoresClick();
    EXPECT_TRUE(host.scores);
}

} // namespace
