// The word-list manager driven as a setter would: lists chosen, words shown
// by letter and pattern, rescored, edited, deleted and re-cased, pending
// edits saved or dropped on leaving, files dropped in.

#include "tests/wordlists/ListHelpers.h"
#include "UserClicks.h"
#include "TestSupport.h"
#include "ScriptedFileDialogs.h"

#include "base/CodePages.h"
#include "platform/Locale.h"
#include "base/ui/ModalDialogs.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordRowModel.h"
#include "wordlists/ui/AutoBackupDi.h"
#include "wordlists/ui/SmallListDialogs.h"
#include "wordlists/ui/WordListDi.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::WriteBytes;

namespace {

// The main window as the manager sees it: the lists of one folder.
struct FakeManHost : IWordListManHost {
    // Each path the host hands out starts here, the theme folder included, so the fixture sets it
    // before the first LoadWordLists.
    QString Dir;
    TWordListNameList Loaded;
    // SetUp already loads once, so a test that watches for a reload compares with a count taken
    // beforehand, not with zero.
    int Loads = 0;
    QStringList LookedUp;

    // Handed out by reference: the manager and the test work on the same Loaded, and a list looked
    // up after a command shows what the command did to it.
    TWordListNameList& Lists() override { return Loaded; }
    void LoadWordLists(bool) override
    {
        // The flag is ignored and each list is read again from disk into a new object. A reference
        // taken through List() before a reload must not be used after it; the tests look the list
        // up by name again.
        ++Loads;
        Loaded.Empty();
        for (const QString& f : QDir(Dir).entryList({QStringLiteral("*.lst")}, QDir::Files, QDir::Name))
            Loaded.AddSorted(QFileInfo(f).completeBaseName(), std::make_unique<TWordList>(QDir(Dir).filePath(f)));
    }
    QString ListDir() const override { return Dir; }
    QString Vowels() const override { return QStringLiteral("[AEIOU]"); }
    bool CanLookup() const override { return true; }
    void Lookup(const QString& word) override { LookedUp << word; }
    QString ThemeListDir() const override { return Dir + QStringLiteral("/Themes"); }
    QStringList ReadThemeLists() override
    {
        // The folder is read on each call, so a theme file written by a test turns up at the
        // manager's next request. The filter leaves the ".used" files out, and a folder that does
        // not exist gives an empty list.
        QStringList names;
        for (const QString& f : QDir(ThemeListDir()).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
            names << QFileInfo(f).completeBaseName();
        return names;
    }
    void ThemeUsedWordsDeleted(const QString& usedFile) override { UsedDeleted << usedFile; }
    QStringList UsedDeleted;
    // Gigabytes first, then months: the history window is expected to show 2 and 3 from these.
    TListBackupLimits Limits{2, 3};
    // The optional keeps "nothing saved yet" apart from "saved with an empty folder", which is
    // what switching the backups off stores.
    std::optional<QString> SavedFolder;
    int TrimStops = 0;
    TListBackupLimits ListBackupLimits() const override { return Limits; }
    void SaveListBackupSettings(const QString& folder, const TListBackupLimits& limits) override
    {
        // Besides being recorded, the folder is put in force through SetListBackupFolder. That
        // setting outlives the host, which is why TearDown clears it.
        SavedFolder = folder;
        Limits = limits;
        SetListBackupFolder(folder);
    }
    void StopListBackupTrim() override { ++TrimStops; }
    // What the main window's backup and restore do in place of the real ones.
    std::function<void(QWidget*)> OnBackup;
    std::function<void()> OnRestore;
    void BackupLists(QWidget* owner) override
    {
        // An empty std::function throws when called, so a test that sets no callback gets a backup
        // that does nothing.
        if (OnBackup)
            OnBackup(owner);
    }
    void RestoreLists() override
    {
        if (OnRestore)
            OnRestore();
    }
};

// Drives one manager over a fake host and real list files. The window is built over a reference to
// the host, so host is declared first and is destroyed last. The helpers look at two sides that
// may differ while edits are pending: Shown() and Row() read what the view lists, FileScore()
// reads the word list itself.
struct WordListDiTest : ::testing::Test {
    FakeManHost host;
    std::unique_ptr<TWordListDi> di;

    void SetUp() override
    {
        host.Dir = test::TempDir() + QStringLiteral("/lists");
        QDir().mkpath(host.Dir);
        // The scores are picked to tell the words apart, except that casa and perro share 50,
        // which gives the score filter a value with two hits. The words begin with three letters,
        // and casa, caso and cosa differ in one or two places for the patterns.
        MakeList(host.Dir + "/spanish.lst", kCharsetUTF8,
                 {{"casa", 50}, {"cosa", 40}, {"caso", 30}, {"mesa", 60}, {"masa", 20}, {"perro", 50}, {"pera", 10}});
        MakeList(host.Dir + "/ansi.lst", 0, {{"agua", 50}});
        host.LoadWordLists(false);
        di = std::make_unique<TWordListDi>(nullptr, host);
        // SetLists takes the names from the host, so the host has to be loaded before this.
        di->SetLists();
    }
    void TearDown() override
    {
        // The window goes while its host still exists. The backup folder is cleared as well, or
        // the next test in the process would start with this one's.
        di.reset();
        SetListBackupFolder(QString());
    }
    TWordList& List(const char* name) { return *host.Loaded.GetList(host.Loaded.IndexOf(QString::fromLatin1(name))); }
    // A list's index in Loaded serves as its row in TheLists; this holds as long as both are in
    // the same order.
    void Show(const char* name) { ClickRow(di->TheLists, host.Loaded.IndexOf(QString::fromLatin1(name))); }
    QStringList Shown() const
    {
        QStringList out;
        // Gives one string for each row, in row order, as word, tab, score. An entry of one
        // character or none is the blank line left by a word edited to nothing; it becomes an
        // empty string, so that the positions still match the rows of the view.
        for (int i = 0; i < di->SortList.Count(); ++i) {
            const QString& e = di->SortList[i];
            out << (e.size() > 1 ? EntryWord(e) + u'\t' + QString::number(EntryScore(e)) : QString());
        }
        return out;
    }
    void Select(const std::vector<int>& rows)
    {
        // The old selection is dropped first, so exactly the given rows end up selected, each as a
        // whole row.
        di->TheWords->clearSelection();
        auto* model = di->TheWords->model();
        for (int r : rows)
            di->TheWords->selectionModel()->select(model->index(r, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The current row is a separate thing from the selection. NoUpdate moves it to the first
        // given row without touching the rows just selected.
        if (!rows.empty())
            di->TheWords->selectionModel()->setCurrentIndex(model->index(rows.front(), 0),
                                                            QItemSelectionModel::NoUpdate);
    }
    int Row(const QString& word) const
    {
        // Finds the first row with exactly this spelling, case included, and skips blank lines.
        // The result is -1 when the word is not shown, so it must not be used as an index into
        // Shown() unless the word is known to be there.
        for (int i = 0; i < di->SortList.Count(); ++i)
            if (di->SortList[i].size() > 1 && EntryWord(di->SortList[i]) == word)
                return i;
        return -1;
    }
    // Asks the list and not the view, so a pending edit does not show here. The tests take a
    // result below zero to mean that the list lacks the word.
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
    // Seven words give three letters: casa, cosa and caso fall under C, mesa and masa under M,
    // perro and pera under P.
    EXPECT_EQ(di->LetChooser->S, QStringLiteral("CMP")); // the letters words are compared under

    // A start letter picked in the strip.
    di->LetChooser->Choose(u'M');
    // The test calls the strip's handler itself after choosing the letter, and the view is filled
    // from there. The null letter below means no letter chosen and brings all seven words back.
    di->LetChooser->FOnSelLet();
    EXPECT_EQ(Shown(), (QStringList{"masa\t20", "mesa\t60"}));
    di->LetChooser->Choose(QChar());
    di->LetChooser->FOnSelLet();
    EXPECT_EQ(Shown().size(), 7);

    // A pattern, run by Enter in the filter.
    di->Filter->setText(QStringLiteral("c?sa"));
    // The question mark stands for one character, so c?sa takes casa and cosa but not caso, which
    // ends in o.
    di->ShowPatternMatches();
    EXPECT_EQ(Shown(), (QStringList{"casa\t50", "cosa\t40"}));

    // Plain text scrolls to the first word it begins.
    di->Filter->setText(QStringLiteral("pe"));
    di->ShowLetterWords();
    EXPECT_EQ(Shown(), (QStringList{"pera\t10", "perro\t50"}));
    // Both words begin with "pe" and pera sorts before perro, so the first match is row 0.
    ASSERT_EQ(di->TheWords->SelectedRows().size(), 1u);
    EXPECT_EQ(di->TheWords->SelectedRows().front(), 0);
}

TEST_F(WordListDiTest, ScoreFilterLimitsTheShownWords)
{
    Show("spanish");
    // Seven words give six score items, since the 50 of casa and perro is listed once. They follow
    // the two fixed items in ascending order.
    di->FillScoreFilter();
    QStringList items;
    for (int i = 0; i < di->FilterScore->count(); ++i)
        items << di->FilterScore->itemText(i);
    EXPECT_EQ(items, (QStringList{"Todo", "...", "10", "20", "30", "40", "50", "60"}));
    di->FilterScore->setCurrentIndex(items.indexOf("50"));
    // The handler takes the position of the item, not the score: "50" is item 6, after the two
    // fixed items and 10, 20, 30 and 40.
    di->ScoreFilterChosen(items.indexOf("50"));
    EXPECT_EQ(Shown(), (QStringList{"casa\t50", "perro\t50"}));
}

TEST_F(WordListDiTest, FourScoreEditsAreWrittenAtOnceFiveOnLeaving)
{
    Show("spanish");
    // Four words: written at once.
    Select({Row("casa"), Row("cosa"), Row("caso"), Row("masa")});
    // With true the number is added to each score, so casa goes from 50 to 55 and masa from 20 to
    // 25. With false, as below, it replaces the score.
    di->ChangeSelectedScores(5, true);
    EXPECT_FALSE(di->Pending.Any());
    EXPECT_EQ(FileScore("spanish", "casa"), 55);
    EXPECT_EQ(FileScore("spanish", "masa"), 25);

    // Five: pending until the list is left.
    Select({Row("casa"), Row("cosa"), Row("caso"), Row("masa"), Row("mesa")});
    // One word more than before is what makes these edits wait. The view shows the new 100 for
    // mesa at once while the list still answers 60, and the two agree again after the save.
    di->ChangeSelectedScores(100, false);
    EXPECT_TRUE(di->Pending.Any());
    EXPECT_EQ(FileScore("spanish", "mesa"), 60);
    EXPECT_EQ(Shown()[Row("mesa")], QStringLiteral("mesa\t100"));

    // The question comes up inside the click that follows, so its answer has to be queued before
    // it.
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
    // The cases build on one another, starting from perro's 50. Shift alone moves by 1 to 51, with
    // Alt by 10 down to 41, with Ctrl by 25 to 66, with both by 20 to 86. The last step would
    // reach 111 and stops at the upper limit of 100. Reordering the cases changes every expected
    // score after the moved one.
    for (const Case& c :
         {Case{Qt::ShiftModifier, Qt::Key_Right, 51}, Case{Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Left, 41},
          Case{Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Right, 66},
          Case{Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, Qt::Key_Right, 86},
          Case{Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Right, 100}}) {
        QKeyEvent key(QEvent::KeyPress, c.key, c.mods);
        // sendEvent returns after the key has been handled, and a change to one word is written at
        // once, so the list can be asked on the next line.
        QApplication::sendEvent(di->TheWords, &key);
        EXPECT_EQ(FileScore("spanish", "perro"), c.score);
    }
}

TEST_F(WordListDiTest, DeletingOneOfTwoEqualEntriesKeepsTheWord)
{
    Show("spanish");
    // "cosa" edited into a second "casa".
    ASSERT_TRUE(di->WordEdited(Row("cosa"), QStringLiteral(" casa ")));
    // Two rows now read casa: the original with 50 and the edited one, which kept cosa's 40 and
    // lost the blanks around the word. Row() finds the first, the 50, so the entry left over is
    // the one with 40.
    Select({Row("casa")});
    const int before = di->NewNum;
    di->DeleteSelectedWord();
    EXPECT_EQ(di->NewNum, before - 1);
    EXPECT_EQ(Shown().count(QStringLiteral("casa\t40")), 1);
    di->SaveChanges();
    // Saving must weigh the removal of casa against the entry that still stands for it. If the
    // removal simply won, the word would be gone although the view shows it.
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
    // A list of charset 0 has no place for Cyrillic letters. The edit is refused as a whole: false
    // comes back, a message is shown, nothing becomes pending and the row keeps its old text.
    EXPECT_FALSE(di->WordEdited(row, QStringLiteral("вода")));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(test::MsgBoxes().Asked()[0].text.contains(QStringLiteral("no puede guardar")));
    EXPECT_FALSE(di->Pending.Any());
    EXPECT_EQ(Shown(), QStringList{"agua\t50"});

    // Through the view's editor: an empty word removes it, the line stays.
    auto* model = static_cast<TWordRowModel*>(di->TheWords->model());
    EXPECT_TRUE(model->setData(model->index(row, 0), QString(), Qt::EditRole));
    // The row remains, so the rows below it keep their numbers. The edit counts as the removal of
    // agua, with nothing to add in its place.
    EXPECT_EQ(Shown(), QStringList{QString()});
    EXPECT_EQ(di->Pending.Removing.Count(), 1);
    EXPECT_EQ(di->Pending.Adding.Count(), 0);
}

TEST_F(WordListDiTest, CaseAndPunctuationOfSelectedWords)
{
    Show("spanish");
    Select({Row("perro"), Row("pera")});
    // Both commands act on the same selection, so the second works on the result of the first:
    // perro becomes PERRO, then PERRO!.
    di->ChangeCaseClick(2);
    di->TogglePunctClick(2);
    EXPECT_EQ(Shown()[Row("PERRO!")], QStringLiteral("PERRO!\t50"));
    di->SaveChanges();
    QStringList words;
    // The list is asked for its words length by length, and punctuation need not count towards a
    // word's length. Going through 1 to 8 finds PERA! whichever length it is kept under.
    for (int len = 1; len <= 8; ++len)
        words += test::Words(List("spanish"), len);
    EXPECT_TRUE(words.contains(QStringLiteral("PERA!\t10"))) << words.join(u' ').toStdString();
    EXPECT_FALSE(words.contains(QStringLiteral("pera\t10")));
}

TEST_F(WordListDiTest, LeavingAsksAndCancelKeepsTheWindowAndTheEdits)
{
    Show("spanish");
    Select({Row("mesa")});
    // A deletion waits even for a single word, unlike a rescoring of four words or fewer, which is
    // written at once.
    di->DeleteSelectedWord();
    ASSERT_TRUE(di->Pending.Any());

    test::MsgBoxes().Queue(IDCANCEL);
    // reject() is the way out of the window, and it asks about pending edits before it closes.
    di->reject();
    EXPECT_TRUE(di->Pending.Any()) << "Cancel keeps the window and the edits";
    EXPECT_EQ(di->result(), 0);

    // Another list chosen and the question cancelled: the shown list stays.
    test::MsgBoxes().Queue(IDCANCEL);
    Show("ansi");
    EXPECT_EQ(di->TheLists->currentRow(), host.Loaded.IndexOf("spanish"));
    EXPECT_TRUE(di->Pending.Any());

    // The same with a click on the other list's name: the click does not
    // leave that name marked while the words of the shown list stay.
    di->show();
    const QListWidgetItem* ansi = di->TheLists->item(host.Loaded.IndexOf("ansi"));
    test::MsgBoxes().Queue(IDCANCEL);
    // A real mouse click is used because it also moves the selection by the view's own rules,
    // which setting the current row in code need not do. The window was shown first so that the
    // item has a place to click on.
    QTest::mouseClick(di->TheLists->viewport(), Qt::LeftButton, {}, di->TheLists->visualItemRect(ansi).center());
    // Whatever the click posted to the event loop runs before the row and the selection are
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(di->TheLists->currentRow(), host.Loaded.IndexOf("spanish"));
    // Current row and selected item are kept separately by the view, so the current row being
    // right does not prove that the right name is marked.
    ASSERT_EQ(di->TheLists->selectedItems().size(), 1);
    EXPECT_EQ(di->TheLists->selectedItems().front()->text(), QStringLiteral("spanish"));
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
    // With true the scores go along, after a semicolon. The lines follow the order of the view, so
    // casa, caso and cosa come out sorted and not as they were added.
    di->CopyWordsClick(true);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("casa;50\ncaso;30\ncosa;40"));
    Select({0});
    di->CopyWordClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("casa"));
    di->LookupClick();
    EXPECT_EQ(host.LookedUp, QStringList{"casa"});

    test::MsgBoxes().Queue(IDOK);
    // After the one question the deletion goes straight into the list: its count drops from 7 to 4
    // with no save in between.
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
    // The dropped text becomes a list under the file's base name and is chosen at once. The line
    // for luz has no score and gets 50, while árbol keeps its 70.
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
    // The mask leaves just the icon bits of the flags, so the check does not depend on which
    // buttons the box has.
    EXPECT_EQ(test::MsgBoxes().Asked().back().flags & MB_ICONMASK, MB_ICONERROR);

    // A text file over an existing list, agreed: the old one is backed up.
    WriteBytes(dir + "/spanish.txt", QByteArray("sol\n"));
    test::MsgBoxes().Queue(IDOK);
    di->DropFile(dir + "/spanish.txt");
    EXPECT_EQ(Shown(), QStringList{"sol\t50"});
    const QStringList backups = QDir(dir + "/backups").entryList(QDir::Files);
    // One backup file, although spanish was dropped twice: the failed drop left none behind.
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

// A dropped text file whose lines share no score separator is not made into
// a list before the user says which separator it is, the file's first lines
// in view; cancelled, nothing is written.
TEST_F(WordListDiTest, ADroppedFileWithoutAClearSeparatorAsksForIt)
{
    const QString dir = test::TempDir();
    WriteBytes(dir + "/mezcla.txt", QByteArray("casa|70\nperro,5\ngato|9\n"));
    // Declared outside the responder, since the dialog is gone by the time DropFile returns and
    // the checks run.
    QStringList preview;
    QString told;
    const auto answer = [&](const QString& separator, int result) {
        // The separator and the result are captured by value because answer() returns long before
        // the dialog opens, and a reference to either would then be dangling. The two outputs are
        // captured by reference and live as long as the test.
        SetModalResponder([&, separator, result](QDialog& d) {
            auto* ask = dynamic_cast<TDropSeparatorDi*>(&d);
            // A dialog of another type is reported and turned down. ADD_FAILURE does not leave the
            // function, so the return is needed to close the dialog and let the test go on.
            if (!ask) {
                ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            preview = ask->Preview->toPlainText().split(u'\n');
            told = d.findChild<QLabel*>()->text();
            ask->ScoreSep->setText(separator);
            ask->OtherSep->setChecked(true);
            return result;
        });
    };
    answer(QStringLiteral("|"), QDialog::Rejected);
    di->DropFile(dir + "/mezcla.txt");
    EXPECT_EQ(preview, (QStringList{"casa|70", "perro,5", "gato|9"}));
    EXPECT_TRUE(told.contains(QStringLiteral("línea 2"))) << told.toStdString();
    EXPECT_FALSE(QFileInfo::exists(host.Dir + "/mezcla.lst"));

    answer(QStringLiteral("|"), QDialog::Accepted);
    di->DropFile(dir + "/mezcla.txt");
    // The responder refers to this test's locals. It is taken out before the ASSERT below, which
    // could leave the test early and let a later dialog reach variables that no longer exist.
    SetModalResponder(nullptr);
    ASSERT_GE(host.Loaded.IndexOf("mezcla"), 0);
    // As the user chose: a line without that separator is a word without a score.
    EXPECT_EQ(Shown(), (QStringList{"casa\t70", "gato\t9", "perro,5\t50"}));
}

// An eight-bit file (a Turkish list exported in its code page, no mark):
// shown in the code page the program guesses, and read in the one the user
// keeps; cancelled, nothing is written.
TEST_F(WordListDiTest, ADroppedEightBitFileIsShownInTheChosenCodePage)
{
    const QString dir = test::TempDir();
    // In this code page ş and ç are single bytes above 127, and the byte for ş cannot occur in
    // UTF-8. The file therefore cannot pass as UTF-8, and a code page has to be settled.
    WriteBytes(dir + "/turco.txt", TEncoding::FromCodePage(1254).Encode(QStringLiteral("şehir;70\r\nçiçek;5\r\n")));
    uint32_t offered = 0;
    QString shown;
    const auto answer = [&](int result) {
        SetModalResponder([&, result](QDialog& d) {
            auto* ask = dynamic_cast<TCodePageDi*>(&d);
            if (!ask) {
                ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
                return int(QDialog::Rejected);
            }
            // Read without changing anything in the dialog, so this is the program's own guess.
            // Accepting below keeps it.
            offered = ask->CodePage();
            shown = ask->Preview->toPlainText();
            return result;
        });
    };
    answer(QDialog::Rejected);
    di->DropFile(dir + "/turco.txt");
    EXPECT_EQ(offered, 1254u);
    EXPECT_TRUE(shown.contains(QStringLiteral("şehir"))) << shown.toStdString();
    EXPECT_FALSE(QFileInfo::exists(host.Dir + "/turco.lst"));

    answer(QDialog::Accepted);
    di->DropFile(dir + "/turco.txt");
    SetModalResponder(nullptr);
    ASSERT_GE(host.Loaded.IndexOf("turco"), 0);
    // The rows are in word order, not file order: ç comes before ş although the file begins with
    // şehir.
    EXPECT_EQ(Shown(), (QStringList{"çiçek\t5", "şehir\t70"}));
}

// ---------------------------------------------------------------- menus and theme lists

namespace {

// Answers each modal dialog of a command through the function for its type.
struct ManDialogAnswers {
    // A function left empty means that its dialog is not expected: if it opens all the same, the
    // test fails and the dialog is rejected. A test may set a function anew between two commands.
    std::function<int(TMergeDi&)> Merge;
    std::function<int(TSaveTxtDi&)> Export;
    std::function<int(TEquivLetDi&)> Equiv;
    std::function<int(TListStatsDi&)> Stats;
    ManDialogAnswers()
    {
        // The responder holds this object's address and looks the functions up when a dialog
        // opens, so one assigned after construction is used too.
        SetModalResponder([this](QDialog& d) {
            if (auto* m = dynamic_cast<TMergeDi*>(&d); m && Merge)
                return Merge(*m);
            if (auto* e = dynamic_cast<TSaveTxtDi*>(&d); e && Export)
                return Export(*e);
            if (auto* q = dynamic_cast<TEquivLetDi*>(&d); q && Equiv)
                return Equiv(*q);
            if (auto* s = dynamic_cast<TListStatsDi*>(&d); s && Stats)
                return Stats(*s);
            ADD_FAILURE() << "unexpected dialog " << d.metaObject()->className();
            return int(QDialog::Rejected);
        });
    }
    ~ManDialogAnswers() { SetModalResponder(nullptr); }
    // A copy would leave the responder pointing at the first object, and the copy's destructor
    // would remove the responder while the first still relied on it.
    ManDialogAnswers(const ManDialogAnswers&) = delete;
    ManDialogAnswers& operator=(const ManDialogAnswers&) = delete;
};

void PickMergeLists(TMergeDi& d, const QStringList& names)
{
    // Each row is set either way, so whatever the dialog had selected by itself does not join the
    // merge.
    for (int i = 0; i < d.Lists->count(); ++i)
        d.Lists->item(i)->setSelected(names.contains(d.Lists->item(i)->text()));
}

QStringList ManLines(const QString& text)
{
    // Lines of copied text end in CR LF; the empty part after the last one is dropped.
    return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

TEST_F(WordListDiTest, MenusFollowThePageAndTheShownList)
{
    // SetUp makes the list folder alone. The theme folder and its file have to exist before
    // SetLists asks the host for the theme names.
    QDir().mkpath(host.ThemeListDir());
    WriteBytes(host.ThemeListDir() + "/frutas.txt", QByteArray("pera\n"));
    di->SetLists();
    struct Case {
        const char* state;
        std::function<void()> setUp;
        bool listItemsVisible, listItemsEnabled, copyEnabled, addClipVisible, addClipEnabled;
    };
    // The states are reached one from another: the last case changes the clipboard and relies on
    // the theme list the case before it chose. The order therefore matters. The five flags follow
    // the order of the fields in Case.
    const std::vector<Case> cases = {
        {"no list", [] {}, true, false, false, false, false},
        {"a list shown", [&] { Show("spanish"); }, true, true, true, false, false},
        {"theme page, none chosen", [&] { di->LeftPan->setCurrentWidget(di->ThemeListTab); }, false, false, false,
         false, false},
        {"theme chosen, one letter on the clipboard",
         [&] {
             // The blanks do not count: one letter is left and the item stays disabled, while
             // "uva" in the next case enables it.
             QApplication::clipboard()->setText(QStringLiteral(" x "));
             ClickRow(di->ThemeLists, 0);
         },
         false, false, true, true, false},
        {"theme chosen, words on the clipboard", [&] { QApplication::clipboard()->setText(QStringLiteral("uva")); },
         false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.setUp();
        // The items get their state in these two handlers, as the menus open, so both run before
        // any action is read.
        di->WordListMenuClick();
        di->Convert1Click();
        for (QAction* a :
             {di->Addotherlists1, di->AddToOtherMen, di->Equivalentletters1, di->Listproperties1, di->PlainThemeMenu}) {
            EXPECT_EQ(a->isVisible(), c.listItemsVisible) << a->objectName().toStdString();
            EXPECT_EQ(a->isEnabled(), c.listItemsEnabled) << a->objectName().toStdString();
        }
        EXPECT_EQ(di->PlainTextMenu->isVisible(), c.listItemsVisible);
        EXPECT_EQ(di->UndoMen->isVisible(), c.listItemsVisible);
        EXPECT_EQ(di->CopyTextMenu->isEnabled(), c.copyEnabled);
        EXPECT_EQ(di->AddClip->isVisible(), c.addClipVisible);
        // The enabled state is compared just where the item can be seen; for a hidden one the
        // expected value says nothing.
        if (c.addClipVisible) {
            EXPECT_EQ(di->AddClip->isEnabled(), c.addClipEnabled);
        }
    }

    // The shortcut menu of the names: the list items, enabled with a name selected.
    di->LeftPan->setCurrentWidget(di->MainListTab);
    // The popup shows copies of the menu's actions, named after the originals with "Copy" at the
    // end, and their state is set by this call.
    di->UpdateLeftPopup();
    QStringList names;
    for (QAction* a : di->LeftPopup->actions()) {
        names << a->objectName();
        EXPECT_TRUE(a->isEnabled());
    }
    EXPECT_EQ(names,
              (QStringList{"UndoMenCopy", "Addotherlists1Copy", "AddToOtherMenCopy", "Equivalentletters1Copy",
                           "Listproperties1Copy"}));
    di->TheLists->setCurrentRow(-1);
    di->UpdateLeftPopup();
    EXPECT_FALSE(di->LeftPopup->actions().front()->isEnabled());
}

TEST_F(WordListDiTest, MergesIntoTheShownListAndIntoOthersAskingAboutCharsets)
{
    // dog is new to spanish, while casa is in both with different scores, 90 here and 50 there,
    // which shows whose score survives a merge.
    MakeList(host.Dir + "/english.lst", kCharsetUTF8, {{"dog", 50}, {"casa", 90}});
    host.LoadWordLists(false);
    di->SetLists();
    Show("spanish");

    ManDialogAnswers answers;
    QString prompt;
    answers.Merge = [&](TMergeDi& d) {
        prompt = d.CaptionText->text();
        EXPECT_EQ(d.Lists->count(), 2) << "every list but the shown one";
        PickMergeLists(d, {"english"});
        return int(QDialog::Accepted);
    };
    // With 0 the chosen lists go into the shown one, and with 1, further down, the shown list goes
    // into each chosen one.
    di->DoMerge(0);
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("\"spanish\":")));
    EXPECT_EQ(FileScore("spanish", "dog"), 50);
    EXPECT_EQ(FileScore("spanish", "casa"), 50) << "the existing score is kept";
    EXPECT_EQ(Row("dog") >= 0, true) << "the view shows the merged list again";
    EXPECT_TRUE(test::MsgBoxes().Asked().empty()) << "lists of one charset: no question";

    // The shown list into a charset-0 list: asked, and No leaves it out.
    answers.Merge = [&](TMergeDi& d) {
        prompt = d.CaptionText->text();
        PickMergeLists(d, {"ansi", "english"});
        return int(QDialog::Accepted);
    };
    MakeList(host.Dir + "/english.lst", kCharsetUTF8, {{"dog", 50}});
    host.LoadWordLists(false);
    di->SetLists();
    Show("spanish");
    // One answer is enough for two targets: ansi has a charset other than that of spanish and
    // raises the question, english has the same one. The No leaves out ansi alone, and english
    // still receives perro.
    test::MsgBoxes().Queue(IDNO);
    di->DoMerge(1);
    EXPECT_EQ(prompt, QStringLiteral("Seleccionar listas para añadir spanish a"));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(test::MsgBoxes().Asked().front().text.startsWith(
        QStringLiteral("Las listas de palabras \"ansi\" y \"spanish\" tienen conjuntos de caracteres diferentes.")));
    EXPECT_LT(FileScore("ansi", "casa"), 0) << "declined: not merged";
    EXPECT_EQ(FileScore("english", "perro"), 50) << "a UTF-8 target asks nothing";

    test::MsgBoxes().Queue(IDYES);
    di->DoMerge(1);
    EXPECT_EQ(FileScore("ansi", "casa"), 50);
    EXPECT_EQ(FileScore("ansi", "agua"), 50);

    // Cancel merges nothing.
    answers.Merge = [](TMergeDi&) {
        return int(QDialog::Rejected);
    };
    const QByteArray before = test::FileBytes(host.Dir + "/spanish.lst");
    di->DoMerge(0);
    EXPECT_EQ(test::FileBytes(host.Dir + "/spanish.lst"), before);
}

TEST_F(WordListDiTest, ExportWritesTheChosenEncodingAndSeparator)
{
    MakeList(host.Dir + "/polaco.lst", 238, {{"żółw", 40}});
    MakeList(host.Dir + "/nino.lst", kCharsetUTF8, {{"niño", 60}});
    host.LoadWordLists(false);
    di->SetLists();
    const QString out = test::TempDir() + "/out.txt";
    struct Case {
        const char* list;
        int charSet; // UTF-8, Unicode, of the list, the ANSI code page
        bool scores, tab;
        QString sep;
        QByteArray expected;
    };
    const uint32_t ansi = SystemAnsiCodePage();
    // Fixed so that the choice of the ANSI code page writes the same bytes on every machine. The
    // machine's own value is put back after the loop.
    SetSystemAnsiCodePage(1252);
    // The list's own encoding is one byte a letter for polaco and UTF-8 for nino, so the same
    // choice 2 gives F3 for ó in one and C3 B1 for ñ in the other. The UTF-16 bytes contain zeros,
    // so that array is given its length of 8; without it the constructor would stop after the
    // first letter.
    for (const Case& c : {Case{"polaco", 2, false, false, {}, QByteArray("\xBF\xF3\xB3w")},
                          Case{"nino", 2, true, true, {}, QByteArray("ni\xC3\xB1o\t60")},
                          Case{"nino", 3, true, false, QStringLiteral(";"), QByteArray("ni\xF1o;60")},
                          Case{"nino", 1, false, false, {}, QByteArray("n\0i\0\xF1\0o\0", 8)}}) {
        SCOPED_TRACE(c.list + std::to_string(c.charSet));
        Show(c.list);
        test::ScriptedFileDialogs files;
        files.saves.push_back(out);
        ManDialogAnswers answers;
        answers.Export = [&](TSaveTxtDi& d) {
            d.IncScores->setChecked(c.scores);
            d.TabSep->setChecked(c.tab);
            // The two buttons are opposites: either the tab separates the score or the text in
            // ScoreSep does. Without scores neither matters.
            d.RadioButton2->setChecked(!c.tab);
            d.ScoreSep->setText(c.sep);
            d.CharSets->setCurrentIndex(c.charSet);
            return int(QDialog::Accepted);
        };
        di->DoConvert();
        ASSERT_EQ(files.saveAsked.size(), 1);
        EXPECT_EQ(files.saveAsked.front().fileName, QString::fromLatin1(c.list));
        // The check looks for the bytes inside the file and does not compare the whole, so a
        // byte-order mark before them or a line end after them is allowed.
        EXPECT_TRUE(test::FileBytes(out).contains(c.expected)) << test::FileBytes(out).toHex().toStdString();
    }
    SetSystemAnsiCodePage(ansi);

    // Cancelled in the file dialog: nothing is written.
    QFile::remove(out);
    // The file of the last case was removed just before, so one found afterwards could come only
    // from this command. No save name is queued here, and that stands for Cancel.
    test::ScriptedFileDialogs none;
    di->DoConvert();
    EXPECT_FALSE(QFileInfo::exists(out));
}

TEST_F(WordListDiTest, ListsBecomeThemeListsUnderPlainNamesOnly)
{
    test::ScriptedFileDialogs files;
    struct Case {
        int words;
        bool asks;
    };
    // The two sizes lie on either side of the limit: 19,999 words are converted without a question
    // and 20,000 ask first.
    for (const Case& c : {Case{19999, false}, Case{20000, true}}) {
        std::vector<TScoredWord> words;
        for (int i = 0; i < c.words; ++i) {
            QString w;
            // Writes i in base 26 with the lowest digit first: 27 is 1 and 1, which gives "bbaa".
            // Four letters make 456,976 words, so none repeats and the count checked below is the
            // full number.
            for (int n = i, k = 0; k < 4; ++k, n /= 26)
                w += QChar(u'a' + n % 26);
            words.push_back({w, 50});
        }
        const QString name = QStringLiteral("largo%1").arg(c.words);
        MakeList(host.Dir + "/" + name + ".lst", kCharsetUTF8, words);
        host.LoadWordLists(false);
        // A conversion ends on the theme page, so the second pass has to go back to the page of
        // the lists before choosing one.
        di->LeftPan->setCurrentWidget(di->MainListTab);
        di->SetLists();
        ClickRow(di->TheLists, host.Loaded.IndexOf(name));
        test::MsgBoxes().Clear();
        if (c.asks)
            test::MsgBoxes().Queue(IDYES);
        files.inputs.push_back(name);
        di->PlainThemeMenuClick();
        EXPECT_EQ(test::MsgBoxes().Asked().size(), c.asks ? 1u : 0u) << c.words;
        // The name box comes up with the list's own name already filled in.
        EXPECT_EQ(files.inputAsked.back().value, name);
        EXPECT_TRUE(di->ThemePageActive());
        EXPECT_EQ(di->SelectedThemeName(true), name);
        EXPECT_EQ(di->ThemeCount->text(), QStringLiteral("%1 palabras").arg(c.words));
    }

    // A name that is no plain file name makes no file anywhere.
    di->LeftPan->setCurrentWidget(di->MainListTab);
    Show("spanish");
    // In turn: a step up to the parent folder, a leading dot, a subfolder, no name and a control
    // character. Each has to end in one error message and leave no file.
    for (const char* bad : {"../fuera", ".oculto", "sub/tema", "", "con\ttab"}) {
        test::MsgBoxes().Clear();
        files.inputs.push_back(QString::fromLatin1(bad));
        di->PlainThemeMenuClick();
        ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u) << bad;
        EXPECT_EQ(test::MsgBoxes().Asked().front().flags & MB_ICONMASK, MB_ICONERROR);
    }
    // The name box cancelled: no question, no file.
    test::MsgBoxes().Clear();
    // No value stands for Cancel and passes in silence. It differs from the empty name above,
    // which is an answer and is refused with an error.
    files.inputs.push_back(std::nullopt);
    di->PlainThemeMenuClick();
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
    EXPECT_FALSE(QFileInfo::exists(host.ThemeListDir() + "/spanish.txt"));
    EXPECT_FALSE(QFileInfo::exists(host.Dir + "/fuera.txt"));
    EXPECT_EQ(host.ReadThemeLists(), (QStringList{"largo19999", "largo20000"}));

    // An existing theme list is replaced only when agreed.
    WriteBytes(host.ThemeListDir() + "/frutas.txt", QByteArray("pera\n"));
    test::MsgBoxes().Clear();
    test::MsgBoxes().Queue(IDNO);
    files.inputs.push_back(QStringLiteral("frutas"));
    di->PlainThemeMenuClick();
    EXPECT_EQ(test::MsgBoxes().Asked().front().text,
              QStringLiteral("El archivo  frutas ya existe. ¿Desea reemplazarlo?"));
    EXPECT_EQ(test::FileBytes(host.ThemeListDir() + "/frutas.txt"), QByteArray("pera\n"));
    di->LeftPan->setCurrentWidget(di->MainListTab);
    Show("spanish");
    test::MsgBoxes().Queue(IDYES);
    files.inputs.push_back(QStringLiteral("frutas"));
    di->PlainThemeMenuClick();
    // The theme list takes the words without their scores, one to a line and sorted, and nothing
    // of the old text stays.
    EXPECT_EQ(ReadThemeText(host.ThemeListDir() + "/frutas.txt").split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"casa", "caso", "cosa", "masa", "mesa", "pera", "perro"}));
}

TEST_F(WordListDiTest, ThemeTextIsSavedOnlyThroughTheQuestion)
{
    QDir().mkpath(host.ThemeListDir());
    const QString frutas = host.ThemeListDir() + "/frutas.txt";
    WriteBytes(frutas, QByteArray("pera\n\nManzana\nbanana\npera\n"));
    WriteBytes(host.ThemeListDir() + "/otros.txt", QByteArray("sol\n"));
    di->SetLists();
    di->LeftPan->setCurrentWidget(di->ThemeListTab);
    // The right side follows the page chosen on the left. The text box stays disabled until a
    // theme list is chosen, as there would be no file to save it to.
    EXPECT_EQ(di->RightPages->currentWidget(), di->ThemeViewTab);
    EXPECT_FALSE(di->ThemeWords->isEnabled());
    ClickRow(di->ThemeLists, 0);
    EXPECT_TRUE(di->ThemeWords->isEnabled());
    EXPECT_EQ(di->ThemeCount->text(), QStringLiteral("5 palabras")) << "the text's lines, the blank one too";

    struct Case {
        const char* tool;
        std::function<void()> run;
        const char* text;
    };
    // Each tool works on the text the one before it left. Sorting drops the blank line and ignores
    // case, so Manzana falls between banana and pera; the second pera goes in the next step. The
    // argument of ThemeCaseClick is 2 for upper case, 3 for lower and 0 for capitals at the start.
    for (const Case& c : {Case{"sort", [&] { di->SortButClick(); }, "banana\nManzana\npera\npera"},
                          Case{"duplicates", [&] { di->RemDupButClick(); }, "banana\nManzana\npera"},
                          Case{"upper", [&] { di->ThemeCaseClick(2); }, "BANANA\nMANZANA\nPERA"},
                          Case{"lower", [&] { di->ThemeCaseClick(3); }, "banana\nmanzana\npera"},
                          Case{"capitalize", [&] { di->ThemeCaseClick(0); }, "Banana\nManzana\nPera"}}) {
        c.run();
        EXPECT_EQ(di->ThemeWords->toPlainText(), QString::fromUtf8(c.text)) << c.tool;
        EXPECT_TRUE(di->ThemeWords->document()->isModified()) << c.tool;
    }
    EXPECT_EQ(test::FileBytes(frutas), QByteArray("pera\n\nManzana\nbanana\npera\n")) << "tools change only the text";

    // Another theme list: asked, and Yes writes the text as UTF-8.
    test::MsgBoxes().Queue(IDYES);
    ClickRow(di->ThemeLists, 1);
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked().front().text, QStringLiteral("¿Desea guardar los cambios a frutas?"));
    // The saved file starts with the UTF-8 mark and has no line end after the last word, since the
    // text box had none.
    EXPECT_EQ(test::FileBytes(frutas), QByteArray("\xEF\xBB\xBF") + "Banana\nManzana\nPera");
    EXPECT_EQ(di->ThemeWords->toPlainText(), QStringLiteral("sol\n"));

    // "Compensar" empties the text, not the file, and asks nothing until typed into.
    di->ThemeClearClick();
    EXPECT_TRUE(di->ThemeWords->toPlainText().isEmpty());
    test::MsgBoxes().Clear();
    di->reject();
    EXPECT_TRUE(test::MsgBoxes().Asked().empty());
    EXPECT_EQ(test::FileBytes(host.ThemeListDir() + "/otros.txt"), QByteArray("sol\n"));

    // Pasted words; Cancel on closing keeps the window and the text.
    QApplication::clipboard()->setText(QStringLiteral("luna"));
    // The clipboard text goes into the emptied box and counts as an edit, so closing asks from
    // here on.
    di->AddClipClick();
    test::MsgBoxes().Queue(IDCANCEL);
    di->reject();
    EXPECT_EQ(di->ThemeWords->toPlainText(), QStringLiteral("luna"));
    EXPECT_TRUE(di->ThemeWords->document()->isModified());
    test::MsgBoxes().Queue(IDYES);
    // reject() hides the window without destroying it, so the same object can be checked and
    // driven further below.
    di->reject();
    EXPECT_EQ(ReadThemeText(host.ThemeListDir() + "/otros.txt"), QStringLiteral("luna"));

    // The theme page's copy takes the text as it stands, asking nothing.
    di->CopyTextMenuClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("luna"));
}

TEST_F(WordListDiTest, DeletingAThemeListTakesItsUsedWordsAndADeclinedOneKeepsTheEdits)
{
    QDir().mkpath(host.ThemeListDir());
    const QString frutas = host.ThemeListDir() + "/frutas.txt";
    const QString used = host.ThemeListDir() + "/frutas.used";
    WriteBytes(frutas, QByteArray("pera\n"));
    WriteBytes(used, QByteArray("PERA\n"));
    di->SetLists();
    di->LeftPan->setCurrentWidget(di->ThemeListTab);
    ClickRow(di->ThemeLists, 0);
    // The text ends in a line break, so the box already has an empty last line. The new paragraph
    // goes after it, which is where the blank line between pera and uva comes from.
    di->ThemeWords->appendPlainText(QStringLiteral("uva"));

    test::MsgBoxes().Queue(IDNO);
    di->ThemeDelButClick();
    EXPECT_TRUE(QFileInfo::exists(frutas));
    EXPECT_TRUE(di->ThemeWords->document()->isModified()) << "a declined deletion keeps the edits";
    EXPECT_EQ(di->ThemeWords->toPlainText(), QStringLiteral("pera\n\nuva"));

    test::MsgBoxes().Queue(IDYES);
    di->ThemeDelButClick();
    EXPECT_FALSE(QFileInfo::exists(frutas));
    EXPECT_FALSE(QFileInfo::exists(used));
    // The host is given the path of the ".used" file, not the name of the theme list.
    EXPECT_EQ(host.UsedDeleted, QStringList{used});
    EXPECT_EQ(di->ThemeLists->count(), 0);
    EXPECT_FALSE(di->ThemeWords->isEnabled());
    test::MsgBoxes().Clear();
    // Deleting the list has to drop the unsaved text as well. Otherwise closing would offer to
    // save it into a list that is gone.
    di->reject();
    EXPECT_TRUE(test::MsgBoxes().Asked().empty()) << "nothing left to save";
}

TEST_F(WordListDiTest, BackupAndRestoreRunInTheMainWindowWithTheManagerDisabled)
{
    MakeList(host.Dir + "/uno.lst", kCharsetUTF8, {{"casa", 50}});
    host.LoadWordLists(false);
    di->SetLists();
    QWidget* owner = nullptr;
    // Starts as the opposite of what is expected, so a callback that does not run, or runs with
    // the manager enabled, fails the check below.
    bool enabledDuring = true;
    host.OnBackup = [&](QWidget* o) {
        owner = o;
        enabledDuring = di->isEnabled();
    };
    // trigger() goes through the menu action, which also proves that the action is connected. It
    // returns after the callback has run.
    di->Backup1->trigger();
    EXPECT_EQ(owner, di.get());
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(di->isEnabled());

    // The main window tells of a failure itself; the manager shows what is
    // on disk afterwards either way.
    enabledDuring = true;
    host.OnRestore = [&] {
        enabledDuring = di->isEnabled();
        MakeList(host.Dir + "/dos.lst", kCharsetUTF8, {{"perro", 40}});
    };
    const int loads = host.Loads;
    di->Restorefrombackup1->trigger();
    // The number of reloads is left open; at least one has to happen.
    EXPECT_GT(host.Loads, loads);
    QStringList names;
    for (int i = 0; i < di->TheLists->count(); ++i)
        names << di->TheLists->item(i)->text();
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(di->isEnabled());
    EXPECT_TRUE(names.contains(QStringLiteral("dos"))) << names.join(u',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("uno")));
}

TEST_F(WordListDiTest, EquivalencesStatisticsCopyAndReload)
{
    MakeList(host.Dir + "/guion.lst", kCharsetUTF8, {{"co-op", 30}, {"casa", 50}});
    host.LoadWordLists(false);
    di->SetLists();
    Show("guion");
    // A deletion pending when the map changes is asked about afterwards.
    Select({Row("casa")});
    di->DeleteSelectedWord();
    ASSERT_TRUE(di->Pending.Any());
    ManDialogAnswers answers;
    // The map is copied, changed in one place and handed back through SetWideLetMap. Mapping the
    // hyphen to itself makes it count as a letter.
    answers.Equiv = [&](TEquivLetDi& d) {
        EXPECT_TRUE(d.isUnicode);
        EXPECT_EQ(d.Punc(), 1);
        std::vector<char16_t> map = d.WideLetMap;
        map[u'-'] = u'-';
        d.SetWideLetMap(map);
        d.SetPunc(3);
        d.IgnoreList->setPlainText(QStringLiteral(" ' "));
        return int(QDialog::Accepted);
    };
    // Answers the question about the pending deletion. The deletion and the new map must both
    // reach the list, and neither may undo the other.
    test::MsgBoxes().Queue(IDYES);
    di->Equivalentletters1Click();
    EXPECT_EQ(test::MsgBoxes().Asked().back().text, QStringLiteral("¿Desea guardar los cambios a guion?"));
    EXPECT_LT(FileScore("guion", "casa"), 0) << "the pending deletion was saved";
    // The hyphen now counts, so co-op has c, o, -, o and p: five letters. Words are found by
    // length, so it must also have been moved under 5.
    EXPECT_EQ(List("guion").LetterLength(QStringLiteral("co-op")), 5);
    EXPECT_EQ(test::Words(List("guion"), 5), QStringList{"co-op\t30"}) << "the word moved to its new length";
    EXPECT_EQ(di->ActiveName(), QStringLiteral("guion"));
    EXPECT_GE(Row("co-op"), 0);

    TWordList* statsOf = nullptr;
    answers.Stats = [&](TListStatsDi& d) {
        // The dialog's list is kept as a pointer so that it can be compared by address: the
        // statistics must be about the host's own object and not some copy.
        statsOf = d.L;
        return int(QDialog::Rejected);
    };
    di->Listproperties1Click();
    EXPECT_EQ(statsOf, &List("guion"));

    di->CopyTextMenuClick();
    EXPECT_EQ(ManLines(QApplication::clipboard()->text()), QStringList{"co-op"});

    // Reload: a new file appears, the shown list stays shown.
    MakeList(host.Dir + "/nueva.lst", kCharsetUTF8, {{"sol", 50}});
    const int loads = host.Loads;
    di->Reloadfromdisk1Click();
    // Exactly one load. The four names are ansi, guion, nueva and spanish. The list objects are
    // new after it, so the shown list has to be found again by its name.
    EXPECT_EQ(host.Loads, loads + 1);
    EXPECT_EQ(di->TheLists->count(), 4);
    EXPECT_EQ(di->ActiveName(), QStringLiteral("guion"));
    EXPECT_EQ(Shown(), QStringList{"co-op\t30"});
}

// ---------------------------------------------------------------- version history

namespace {

// Adds a backup folder with dated versions to the manager's fixture. The inherited TearDown clears
// the folder setting.
struct HistoryFixture : WordListDiTest {
    QString backups;
    void SetUp() override
    {
        // The base comes first: it sets up the host and the live spanish list that the versions
        // here belong to.
        WordListDiTest::SetUp();
        backups = test::TempDir() + "/backups";
        QDir().mkpath(backups);
        SetListBackupFolder(backups + "/");
        // Two old versions of "spanish" and a file that is no backup.
        PutVersion("spanish.2026-01-01-1.lst", {{"viejo", 50}}, 40);
        PutVersion("spanish.2026-02-01-1.lst", {{"nuevo", 50}, {"otro", 60}}, 10);
        // The name has no date part, so the history must neither list nor delete it.
        WriteBytes(backups + "/notes.lst", QByteArray("notes"));
    }
    void PutVersion(const char* name, const std::vector<TScoredWord>& words, int ageDays)
    {
        const QString path = backups + "/" + name;
        MakeList(path, kCharsetUTF8, words);
        // The time is set after the content is written, since writing would set it to now.
        // ReadWrite leaves the content alone; opening for writing alone would empty the file.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-ageDays), QFileDevice::FileModificationTime));
    }
    QStringList ListedBackups() const
    {
        QStringList out = QDir(backups).entryList(QDir::Files, QDir::Name);
        return out;
    }
};

} // namespace

TEST_F(HistoryFixture, VersionsNewestFirstRevertedOpenedAndDeleted)
{
    TAutoBackupDi d(nullptr, host);
    // The capital S is deliberate: the name is matched without regard to case, and spanish becomes
    // the current row.
    d.SetFiles(QStringLiteral("Spanish"));
    EXPECT_TRUE(d.UseBackup->isChecked());
    EXPECT_EQ(d.MaxSizeGB->value(), 2);
    EXPECT_EQ(d.MaxAgeMonths->value(), 3);
    ASSERT_EQ(d.ListNames->count(), 1);
    EXPECT_EQ(d.ListNames->currentItem()->text(), QStringLiteral("spanish"));
    ASSERT_EQ(d.ListBackups->count(), 2);
    EXPECT_TRUE(d.Dates[0].F.endsWith("spanish.2026-02-01-1.lst")) << "newest first";
    EXPECT_TRUE(d.ListBackups->item(0)->text().contains(QStringLiteral("\t2 palabras\t")));
    EXPECT_FALSE(d.RevertBut->isEnabled());
    EXPECT_TRUE(d.Watching());

    // A version that stopped being a list since it was shown: the revert
    // fails and the list stays byte for byte.
    const QByteArray before = test::FileBytes(host.Dir + "/spanish.lst");
    ClickRow(d.ListBackups, 0);
    EXPECT_TRUE(d.RevertBut->isEnabled());
    // Broken after the row was chosen, so the window still offers it and the revert itself has to
    // notice.
    WriteBytes(d.Dates[0].F, QByteArray("broken"));
    test::MsgBoxes().Queue(IDOK);
    d.RevertButClick();
    EXPECT_EQ(test::FileBytes(host.Dir + "/spanish.lst"), before);
    EXPECT_EQ(d.result(), 0) << "the window stays open";
    EXPECT_EQ(test::MsgBoxes().Asked().back().flags & MB_ICONMASK, MB_ICONERROR);

    // The older one reverted: the list holds it, its last form is a backup now.
    d.SetFiles(QStringLiteral("spanish"));
    ASSERT_EQ(d.ListBackups->count(), 1) << "an unreadable backup is not shown";
    // With the broken version left out, row 0 is now the January one, which holds viejo alone.
    ClickRow(d.ListBackups, 0);
    d.RevertButClick();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.RestoreName, host.Dir + "/spanish.lst");
    // Read from disk into a new object, because the host's lists were loaded before the revert and
    // still hold the old words.
    TWordList reverted(host.Dir + "/spanish.lst");
    EXPECT_EQ(reverted.NumWords, 1u);
    EXPECT_EQ(reverted.GetWordScore(QStringLiteral("viejo")), 50);
    // The two versions from SetUp, the broken one counted by its name, and the form of the list
    // that the revert replaced.
    EXPECT_EQ(ListBackupVersions(backups, QStringLiteral("spanish")).size(), 3u);
}

// A user clicks a list name with the mouse: its versions show at once,
// whichever list the manager had current.
TEST_F(HistoryFixture, ClickingAListNameShowsItsVersions)
{
    // The host has no live list called english, so its name can come only from the backup folder.
    PutVersion("english.2026-03-01-1.lst", {{"old", 50}}, 5);
    TAutoBackupDi d(nullptr, host);
    d.show();
    // With no name given, no list is current and no versions are shown until a name is clicked.
    d.SetFiles(QString());
    ASSERT_EQ(d.ListNames->count(), 2);
    EXPECT_EQ(d.ListBackups->count(), 0);
    ClickRow(d.ListNames, 0);
    ASSERT_EQ(d.ListBackups->count(), 1) << "english";
    EXPECT_TRUE(d.Dates[0].F.endsWith("english.2026-03-01-1.lst"));
    ClickRow(d.ListNames, 1);
    ASSERT_EQ(d.ListBackups->count(), 2) << "spanish";
    ClickRow(d.ListBackups, 1);
    EXPECT_TRUE(d.OpenBut->isEnabled());
}

// The folder's size is written as the limit box beside it writes its
// figure: with the decimal comma of a Spanish desktop.
TEST_F(HistoryFixture, TheFolderSizeWritesItsFigureAsTheLimitBox)
{
    // A default-made QLocale is a copy of the current default, so this keeps it for putting back
    // at the end.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    {
        // Built after the default is changed, since widgets take their locale when they are made,
        // and closed by the scope before it is restored. The backups are a few bytes, which rounds
        // to 0,00.
        TAutoBackupDi d(nullptr, host);
        d.SetFiles(QStringLiteral("spanish"));
        EXPECT_EQ(d.MaxSizeGB->text(), QStringLiteral("2,00 GB"));
        EXPECT_EQ(d.TotSizeLab->text(), QStringLiteral("0,00 GB"));
    }
    QLocale::setDefault(saved);
}

TEST_F(HistoryFixture, OpenedVersionsBecomeListsAndDeletionsTouchOnlyBackups)
{
    TAutoBackupDi d(nullptr, host);
    d.SetFiles(QStringLiteral("spanish"));
    ClickRow(d.ListBackups, 1);
    // Row 1 is the older version. It is placed in the list folder under its own dated name, so the
    // live spanish list is not replaced.
    d.OpenButClick();
    EXPECT_EQ(d.RestoreName, host.Dir + "/spanish.2026-01-01-1.lst");
    EXPECT_TRUE(TWordList(d.RestoreName).Status);

    TAutoBackupDi e(nullptr, host);
    e.SetFiles(QStringLiteral("spanish"));
    ClickRow(e.ListBackups, 0);
    e.DelButClick();
    // Row 0 was the newer version and just that file is gone; the January one and the file that is
    // no backup stay.
    EXPECT_EQ(ListedBackups(), (QStringList{"notes.lst", "spanish.2026-01-01-1.lst"}));
    EXPECT_EQ(e.ListBackups->count(), 1);

    test::MsgBoxes().Queue(IDNO);
    // Deletes all versions of all lists after one question. No leaves the folder as it is, and Yes
    // still spares notes.lst.
    e.Button5Click();
    EXPECT_EQ(ListedBackups().size(), 2);
    test::MsgBoxes().Queue(IDYES);
    e.Button5Click();
    EXPECT_EQ(ListedBackups(), QStringList{"notes.lst"});
    EXPECT_EQ(e.ListNames->count(), 0);

    // The list folder set as the backup folder: its lists are never deleted.
    SetListBackupFolder(host.Dir + "/");
    // The name has the form of a backup, so the name alone would let it be deleted. What protects
    // it is that the folder holds the live lists.
    MakeList(host.Dir + "/spanish.2026-01-01-2.lst", kCharsetUTF8, {{"x", 1}});
    TAutoBackupDi f(nullptr, host);
    f.DeleteAllBackups(true);
    EXPECT_TRUE(QFileInfo::exists(host.Dir + "/spanish.2026-01-01-2.lst"));
    EXPECT_TRUE(QFileInfo::exists(host.Dir + "/spanish.lst"));
}

TEST_F(HistoryFixture, SettingsAreStoredAndARefreshAfterClosingDoesNothing)
{
    {
        // Held by pointer inside a block, so the window is destroyed before the event loop runs
        // below.
        auto d = std::make_unique<TAutoBackupDi>(nullptr, host);
        d->SetFiles(QString());
        d->UseBackup->setChecked(false);
        d->MaxSizeGB->setValue(0.5);
        d->OKSettingButClick();
        EXPECT_EQ(d->result(), int(QDialog::Rejected));
        ASSERT_TRUE(host.SavedFolder.has_value());
        EXPECT_TRUE(host.SavedFolder->isEmpty()) << "backups off";
        EXPECT_EQ(host.Limits.MaxSizeGB, 0.5);
        // A change of the folder reported just before the window goes.
        d->DirChanged();
    }
    // Runs whatever DirChanged left queued. The window is gone by now, so anything that still
    // tried to use it would show here.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ListBackupFolder().isEmpty());
}

TEST_F(HistoryFixture, TheManagerShowsTheRevertedList)
{
    Show("spanish");
    // Plays the user inside the modal history window. The cast to a reference throws if another
    // dialog opens, so a wrong window cannot pass unnoticed.
    SetModalResponder([](QDialog& dlg) {
        auto& d = dynamic_cast<TAutoBackupDi&>(dlg);
        EXPECT_EQ(d.ListNames->currentItem()->text(), QStringLiteral("spanish"));
        ClickRow(d.ListBackups, 0);
        d.RevertButClick();
        // The revert has set the result already. Handing it on lets the manager see the same
        // outcome as from a real run of the window.
        return d.result();
    });
    di->UndoMenClick(false);
    SetModalResponder(nullptr);
    EXPECT_EQ(host.TrimStops, 1);
    EXPECT_EQ(di->ActiveName(), QStringLiteral("spanish"));
    // The newer version's two words replace the seven, so the manager has read the list again and
    // not just kept its name chosen.
    EXPECT_EQ(Shown(), (QStringList{"nuevo\t50", "otro\t60"}));
}
