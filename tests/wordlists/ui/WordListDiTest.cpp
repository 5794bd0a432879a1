// The word-list manager driven as a setter would: lists chosen, words shown
// by letter and pattern, rescored, edited, deleted and re-cased, pending
// edits saved or dropped on leaving, files dropped in.

#include "tests/wordlists/ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/ui/ModalDialogs.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordRowModel.h"
#include "wordlists/ui/WordListDi.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::WriteBytes;

namespace {

// The main window as the manager sees it: the lists of one folder.
struct FakeManHost : IWordListManHost {
    QString Dir;
    TWordListNameList Loaded;
    int Loads = 0;
    QStringList LookedUp;

    TWordListNameList& Lists() override { return Loaded; }
    void LoadWordLists(bool) override
    {
        ++Loads;
        Loaded.Empty();
        for (const QString& f : QDir(Dir).entryList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name))
            Loaded.AddSorted(QFileInfo(f).completeBaseName(), std::make_unique<TWordList>(QDir(Dir).filePath(f)));
    }
    QString ListDir() const override { return Dir; }
    QString Vowels() const override { return QStringLiteral("[AEIOU]"); }
    bool CanLookup() const override { return true; }
    void Lookup(const QString& word) override { LookedUp << word; }
};

struct WordListDiTest : ::testing::Test {
    FakeManHost host;
    std::unique_ptr<TWordListDi> di;

    void SetUp() override
    {
        host.Dir = test::TempDir() + QStringLiteral("/lists");
        QDir().mkpath(host.Dir);
        MakeList(host.Dir + "/spanish.lst", kCharsetUTF8,
                 {{"casa", 50}, {"cosa", 40}, {"caso", 30}, {"mesa", 60}, {"masa", 20}, {"perro", 50}, {"pera", 10}});
        MakeList(host.Dir + "/ansi.lst", 0, {{"agua", 50}});
        host.LoadWordLists(false);
        di = std::make_unique<TWordListDi>(nullptr, host);
        di->SetLists();
    }
    void TearDown() override
    {
        di.reset();
        SetListBackupFolder(QString());
    }
    TWordList& List(const char* name) { return *host.Loaded.GetList(host.Loaded.IndexOf(QString::fromLatin1(name))); }
    void Show(const char* name) { di->TheLists->setCurrentRow(host.Loaded.IndexOf(QString::fromLatin1(name))); }
    QStringList Shown() const
    {
        QStringList out;
        for (int i = 0; i < di->SortList.Count(); ++i) {
            const QString& e = di->SortList[i];
            out << (e.size() > 1 ? EntryWord(e) + u'\t' + QString::number(EntryScore(e)) : QString());
        }
        return out;
    }
    void Select(const std::vector<int>& rows)
    {
        di->TheWords->clearSelection();
        auto* model = di->TheWords->model();
        for (int r : rows)
            di->TheWords->selectionModel()->select(model->index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.empty())
            di->TheWords->selectionModel()->setCurrentIndex(model->index(rows.front(), 0),
                                                            QItemSelectionModel::NoUpdate);
    }
    int Row(const QString& word) const
    {
        for (int i = 0; i < di->SortList.Count(); ++i)
            if (di->SortList[i].size() > 1 && EntryWord(di->SortList[i]) == word)
                return i;
        return -1;
    }
    int FileScore(const char* list, const char* word) { return List(list).GetWordScore(QString::fromUtf8(word)); }
};

} // namespace

TEST_F(WordListDiTest, ASmallListShowsItsWordsByLetterAndByPattern)
{
    EXPECT_EQ(di->TheLists->count(), 2);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_FALSE(di->FilterScore->isEnabled());

    Show("spanish");
    EXPECT_EQ(di->CountText->text(), QStringLiteral("7 Palabras"));
    EXPECT_EQ(Shown().size(), 7) << "a list of fewer than 500,000 words shows them all";
    EXPECT_EQ(di->LetChooser->S, QStringLiteral("CMP")); // the letters words are compared under

    // A start letter picked in the strip.
    di->LetChooser->Choose(u'M');
    di->LetChooser->FOnSelLet();
    EXPECT_EQ(Shown(), (QStringList{"masa\t20", "mesa\t60"}));
    di->LetChooser->Choose(QChar());
    di->LetChooser->FOnSelLet();
    EXPECT_EQ(Shown().size(), 7);

    // A pattern, run by Enter in the filter.
    di->Filter->setText(QStringLiteral("c?sa"));
    di->ShowPatternMatches();
    EXPECT_EQ(Shown(), (QStringList{"casa\t50", "cosa\t40"}));

    // Plain text scrolls to the first word it begins.
    di->Filter->setText(QStringLiteral("pe"));
    di->ShowLetterWords();
    EXPECT_EQ(Shown(), (QStringList{"pera\t10", "perro\t50"}));
    ASSERT_EQ(di->TheWords->SelectedRows().size(), 1u);
    EXPECT_EQ(di->TheWords->SelectedRows().front(), 0);
}

TEST_F(WordListDiTest, ScoreFilterLimitsTheShownWords)
{
    Show("spanish");
    di->FillScoreFilter();
    QStringList items;
    for (int i = 0; i < di->FilterScore->count(); ++i)
        items << di->FilterScore->itemText(i);
    EXPECT_EQ(items, (QStringList{"Todo", "...", "10", "20", "30", "40", "50", "60"}));
    di->FilterScore->setCurrentIndex(items.indexOf("50"));
    di->ScoreFilterChosen(items.indexOf("50"));
    EXPECT_EQ(Shown(), (QStringList{"casa\t50", "perro\t50"}));
}

TEST_F(WordListDiTest, FourScoreEditsAreWrittenAtOnceFiveOnLeaving)
{
    Show("spanish");
    // Four words: written at once.
    Select({Row("casa"), Row("cosa"), Row("caso"), Row("masa")});
    di->ChangeSelectedScores(5, true);
    EXPECT_FALSE(di->Pending.Any());
    EXPECT_EQ(FileScore("spanish", "casa"), 55);
    EXPECT_EQ(FileScore("spanish", "masa"), 25);

    // Five: pending until the list is left.
    Select({Row("casa"), Row("cosa"), Row("caso"), Row("masa"), Row("mesa")});
    di->ChangeSelectedScores(100, false);
    EXPECT_TRUE(di->Pending.Any());
    EXPECT_EQ(FileScore("spanish", "mesa"), 60);
    EXPECT_EQ(Shown()[Row("mesa")], QStringLiteral("mesa\t100"));

    test::MsgBoxes().Queue(IDYES);
    Show("ansi");
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text, QStringLiteral("¿Desea guardar los cambios a spanish?"));
    EXPECT_FALSE(di->Pending.Any());
    for (const char* w : {"casa", "cosa", "caso", "masa", "mesa"})
        EXPECT_EQ(FileScore("spanish", w), 100) << w;
    EXPECT_EQ(FileScore("spanish", "perro"), 50);
}

TEST_F(WordListDiTest, ShiftArrowsRescoreTheSelectedWord)
{
    Show("spanish");
    Select({Row("perro")});
    struct Case {
        Qt::KeyboardModifiers mods;
        Qt::Key key;
        int score;
    };
    for (const Case& c :
         {Case{Qt::ShiftModifier, Qt::Key_Right, 51}, Case{Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Left, 41},
          Case{Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Right, 66},
          Case{Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_Right, 86},
          Case{Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Right, 100}}) {
        QKeyEvent key(QEvent::KeyPress, c.key, c.mods);
        QApplication::sendEvent(di->TheWords, &key);
        EXPECT_EQ(FileScore("spanish", "perro"), c.score);
    }
}

TEST_F(WordListDiTest, DeletingOneOfTwoEqualEntriesKeepsTheWord)
{
    Show("spanish");
    // "cosa" edited into a second "casa".
    ASSERT_TRUE(di->WordEdited(Row("cosa"), QStringLiteral(" casa ")));
    Select({Row("casa")});
    const int before = di->NewNum;
    di->DeleteSelectedWord();
    EXPECT_EQ(di->NewNum, before - 1);
    EXPECT_EQ(Shown().count(QStringLiteral("casa\t40")), 1);
    di->SaveChanges();
    EXPECT_GE(FileScore("spanish", "casa"), 0) << "the word stays in the list";
    EXPECT_LT(FileScore("spanish", "cosa"), 0);

    // A single entry deleted goes.
    di->DoClearWords();
    Select({Row("pera")});
    di->DeleteSelectedWord();
    di->SaveChanges();
    EXPECT_LT(FileScore("spanish", "pera"), 0);
}

TEST_F(WordListDiTest, WordEditsKeepWhatTheListCannotHoldAndEmptyOnesLeaveABlankLine)
{
    Show("ansi");
    const int row = Row("agua");
    EXPECT_FALSE(di->WordEdited(row, QStringLiteral("вода")));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(test::MsgBoxes().Asked()[0].text.contains(QStringLiteral("no puede guardar")));
    EXPECT_FALSE(di->Pending.Any());
    EXPECT_EQ(Shown(), QStringList{"agua\t50"});

    // Through the view's editor: an empty word removes it, the line stays.
    auto* model = static_cast<TWordRowModel*>(di->TheWords->model());
    EXPECT_TRUE(model->setData(model->index(row, 0), QString(), Qt::EditRole));
    EXPECT_EQ(Shown(), QStringList{QString()});
    EXPECT_EQ(di->Pending.Removing.Count(), 1);
    EXPECT_EQ(di->Pending.Adding.Count(), 0);
}

TEST_F(WordListDiTest, CaseAndPunctuationOfSelectedWords)
{
    Show("spanish");
    Select({Row("perro"), Row("pera")});
    di->ChangeCaseClick(2);
    di->TogglePunctClick(2);
    EXPECT_EQ(Shown()[Row("PERRO!")], QStringLiteral("PERRO!\t50"));
    di->SaveChanges();
    QStringList words;
    for (int len = 1; len <= 8; ++len)
        words += test::Words(List("spanish"), len);
    EXPECT_TRUE(words.contains(QStringLiteral("PERA!\t10"))) << words.join(u' ').toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("pera\t10")));
}

TEST_F(WordListDiTest, LeavingAsksAndCancelKeepsTheWindowAndTheEdits)
{
    Show("spanish");
    Select({Row("mesa")});
    di->DeleteSelectedWord();
    ASSERT_TRUE(di->Pending.Any());

    test::MsgBoxes().Queue(IDCANCEL);
    di->reject();
    EXPECT_TRUE(di->Pending.Any()) << "Cancel keeps the window and the edits";
    EXPECT_EQ(di->result(), 0);

    // Another list chosen and the question cancelled: the shown list stays.
    test::MsgBoxes().Queue(IDCANCEL);
    Show("ansi");
    EXPECT_EQ(di->TheLists->currentRow(), host.Loaded.IndexOf("spanish"));
    EXPECT_TRUE(di->Pending.Any());

    test::MsgBoxes().Queue(IDNO);
    di->reject();
    EXPECT_FALSE(di->Pending.Any());
    EXPECT_EQ(di->result(), int(QDialog::Rejected));
    EXPECT_EQ(FileScore("spanish", "mesa"), 60) << "No drops the edits";
}

TEST_F(WordListDiTest, ListedWordsDeletedCopiedAndLookedUp)
{
    Show("spanish");
    di->Filter->setText(QStringLiteral("c*"));
    di->ShowPatternMatches();
    ASSERT_EQ(Shown().size(), 3);
    di->CopyWordsClick(true);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("casa;50\ncaso;30\ncosa;40"));
    Select({0});
    di->CopyWordClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("casa"));
    di->LookupClick();
    EXPECT_EQ(host.LookedUp, QStringList{"casa"});

    test::MsgBoxes().Queue(IDOK);
    di->DeleteAllClick();
    EXPECT_EQ(test::MsgBoxes().Asked().back().text, QStringLiteral("¿Eliminar todas las 3 palabras listadas?"));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(List("spanish").NumWords, 4u);
}

TEST_F(WordListDiTest, DroppedFilesBecomeListsAndAFailureKeepsTheOldList)
{
    const QString dir = test::TempDir();
    SetListBackupFolder(dir + "/backups/");
    // A text file of words, without a byte-order mark, in UTF-8.
    WriteBytes(dir + "/nuevas.txt", QByteArray("árbol;70\nluz\n"));
    di->DropFile(dir + "/nuevas.txt");
    ASSERT_GE(host.Loaded.IndexOf("nuevas"), 0);
    EXPECT_EQ(di->ActiveName(), QStringLiteral("nuevas"));
    EXPECT_EQ(Shown(), (QStringList{"árbol\t70", "luz\t50"}));

    // A ".lst" that is no list replaces nothing.
    const QByteArray before = test::FileBytes(host.Dir + "/spanish.lst");
    WriteBytes(dir + "/spanish.lst", QByteArray("not a list at all"));
    test::MsgBoxes().Queue(IDOK);
    di->DropFile(dir + "/spanish.lst");
    EXPECT_EQ(test::FileBytes(host.Dir + "/spanish.lst"), before);
    EXPECT_EQ(test::MsgBoxes().Asked().back().flags & MB_ICONMASK, MB_ICONERROR);

    // A text file over an existing list, agreed: the old one is backed up.
    WriteBytes(dir + "/spanish.txt", QByteArray("sol\n"));
    test::MsgBoxes().Queue(IDOK);
    di->DropFile(dir + "/spanish.txt");
    EXPECT_EQ(Shown(), QStringList{"sol\t50"});
    const QStringList backups = QDir(dir + "/backups").entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(test::FileBytes(dir + "/backups/" + backups.front()), before);

    // Declined: nothing changes; another extension: refused.
    const QByteArray now = test::FileBytes(host.Dir + "/spanish.lst");
    WriteBytes(dir + "/spanish.txt", QByteArray("luna\n"));
    test::MsgBoxes().Queue(IDCANCEL);
    di->DropFile(dir + "/spanish.txt");
    EXPECT_EQ(test::FileBytes(host.Dir + "/spanish.lst"), now);
    WriteBytes(dir + "/x.doc", QByteArray("x"));
    di->DropFile(dir + "/x.doc");
    EXPECT_TRUE(test::MsgBoxes().Asked().back().text.startsWith(QStringLiteral("Solo puedes soltar")));
}
