#include "clues/ClueDatabase.h"
#include "UserClicks.h"
#include "clues/ClueMaintenance.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/ClueDatabaseManager.h"
#include "clues/ui/ClueDbDialogs.h"
#include "clues/ui/ClueFileDialogs.h"
#include "clues/ui/MergeDialogs.h"
#include "base/OSProcs.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/ModalDialogs.h"
#include "tests/clues/ClueDbFixture.h"
#include "FakeClueDbHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>

using namespace qlx;
using namespace qlx::test;

namespace {

// Answers the file dialogs of one test.
class TFileAnswers : public IFileDialogResponder {
public:
    std::optional<TOpenDialogResult> Open(QWidget*, const TOpenDialogRequest&) override
    {
        if (open.isEmpty())
            return std::nullopt;
        TOpenDialogResult r;
        r.files = {open};
        return r;
    }
    std::optional<QString> Save(QWidget*, const TSaveDialogRequest&) override
    {
        return save.isEmpty() ? std::nullopt : std::optional<QString>(save);
    }
    std::optional<TTemplateDialogResult> Template(QWidget*, const TTemplateDialogRequest&) override
    {
        return std::nullopt;
    }
    std::optional<QString> InputBox(QWidget*, const TInputBoxRequest&) override { return input; }
    std::optional<QString> Folder(QWidget*, const TFolderDialogRequest&) override { return folder; }
    QString open, save;
    std::optional<QString> input, folder;
};

class ManagerTest : public ClueDbTest {
protected:
    void SetUp() override
    {
        ClueDbTest::SetUp();
        Add({{"abc", "Sr. Smith", QDate(2023, 1, 1), "Press"},
             {"abd", "Srs meeting", QDate(2023, 7, 4), "Press"},
             {"xyz", "Last one", QDate(2024, 2, 1), "Book"},
             {"xyz", "Other", {}, "Book"}});
        db.reset();
        host = std::make_unique<TFakeClueDbHost>(dir);
        previousFiles = SetFileDialogResponder(&files);
        manager = new TClueDatabaseManager(nullptr);
        manager->FillDatabaseCombo();
        manager->SetGridDatabase(File("main"));
        manager->show();
    }
    void TearDown() override
    {
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
        delete manager.data();
        SetFileDialogResponder(previousFiles);
        host.reset();
        ClueDbTest::TearDown();
    }
    TClueDatabase& Db() { return *manager->ClueDatabase(); }
    int Rows(const QString& where = QString())
    {
        return int(Db().Con().ScalarInt(QStringLiteral("select count(*) from tblClues")
                                        + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where)));
    }
    // "Combinar" with the named database chosen in the merge dialog.
    void MergeFrom(const QString& name)
    {
        SetModalResponder([name](QDialog& d) {
            if (auto* m = dynamic_cast<TfrmMerge*>(&d)) {
                m->cbbSelectGDBDropDown();
                m->cbbSelectGDB->setCurrentIndex(m->cbbSelectGDB->findText(name));
                m->cbbSelectGDBSelect();
                m->btnMerge->click();
            }
            return d.result();
        });
        manager->MergeMenClick();
    }
    void Filter(const char* column, TDataFilterType type, const char* value)
    {
        manager->FilterField->setCurrentIndex(manager->FilterField->findText(QString::fromUtf8(column)));
        manager->SetFilterType(type);
        manager->FilterEdit->setText(QString::fromUtf8(value));
        manager->FilterButClick();
    }

    std::unique_ptr<TFakeClueDbHost> host;
    QPointer<TClueDatabaseManager> manager;
    TFileAnswers files;
    IFileDialogResponder* previousFiles = nullptr;
};

} // namespace

TEST_F(ManagerTest, OpensTheGridsDatabaseAndCounts)
{
    EXPECT_EQ(manager->cbbSelectDB->currentText(), QStringLiteral("main"));
    EXPECT_TRUE(manager->DBGrid->isVisible());
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Total de pistas: 4"));
    EXPECT_TRUE(manager->DBGrid->isColumnHidden(0));
    EXPECT_TRUE(manager->DBGrid->isColumnHidden(1));
    EXPECT_EQ(manager->Model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Pista"));

    manager->WordEdit->setText(QStringLiteral("ab"));
    manager->DoUpdateFilter();
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: 2"));
    manager->WordEdit->setText(QStringLiteral("a?c"));
    manager->DoUpdateFilter();
    EXPECT_EQ(manager->Model()->rowCount(), 1);
    manager->WordEdit->clear();
    Filter("Fecha", dfExact, "2023");
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: 2"));
    Filter("", dfExact, "x");
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("¡Seleccione un campo para filtrar!"));
}

TEST_F(ManagerTest, DownOnTheLastRowAppendsARowStoredOnceItHasAWord)
{
    manager->Model()->FetchAll();
    const int last = manager->Model()->rowCount() - 1;
    ClickIndex(manager->DBGrid, manager->Model()->index(last, 3));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(manager->DBGrid, &down);
    ASSERT_EQ(manager->Model()->rowCount(), last + 2);
    EXPECT_EQ(Rows(), 4);
    QApplication::sendEvent(manager->DBGrid, &down); // no second blank row
    EXPECT_EQ(manager->Model()->rowCount(), last + 2);
    EXPECT_FALSE(manager->Model()->setData(manager->Model()->index(last + 1, 2), QStringLiteral("?!")));
    ASSERT_TRUE(manager->Model()->setData(manager->Model()->index(last + 1, 2), QStringLiteral("owl")));
    ASSERT_TRUE(manager->Model()->setData(manager->Model()->index(last + 1, 3), QStringLiteral("Hooter")));
    EXPECT_EQ(Rows("EQUIV='OWL' and Clue='Hooter'"), 1);
    QApplication::processEvents();
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Total de pistas: 5"));
}

TEST_F(ManagerTest, AMissingDatabaseHidesTheView)
{
    host->pool.dbs.clear();
    manager->cbbSelectDB->setEditable(true);
    manager->cbbSelectDB->setEditText(QStringLiteral("gone"));
    manager->cbbSelectDBSelect();
    EXPECT_EQ(manager->ClueDatabase(), nullptr);
    EXPECT_FALSE(manager->DBGrid->isVisible());
    EXPECT_FALSE(manager->AddBut->isEnabled());
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_TRUE(MsgBoxes().Asked().back().text.startsWith(QStringLiteral("No se pudo abrir la base de datos\n\n")));
}

TEST_F(ManagerTest, MatchingDeleteRemovesTheRowsShownEvenForMultipleEntries)
{
    Filter("", dfDuplicated, "");
    EXPECT_EQ(manager->NumCluesShown, 2);
    MsgBoxes().Queue(IDYES);
    manager->DeleteMatchingCluesMenClick();
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Rows("EQUIV='XYZ'"), 0);
    // A value with quotes and "order by" is a value, nothing more.
    Filter("Pista", dfContains, "' order by id; --");
    EXPECT_EQ(manager->NumCluesShown, 0);
    Filter("Pista", dfContainsWord, "Sr.");
    EXPECT_EQ(manager->NumCluesShown, 1);
    MsgBoxes().Queue(IDYES);
    manager->DeleteMatchingCluesMenClick();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Rows("Clue='Srs meeting'"), 1);
}

TEST_F(ManagerTest, SortingByHeaderAppliesToTheFilteredView)
{
    Filter("Cita", dfNotSet, "");
    EXPECT_EQ(manager->NumCluesShown, 0);
    manager->FilterField->setCurrentIndex(0);
    manager->FilterEdit->clear();
    manager->WordEdit->setText(QStringLiteral("*"));
    manager->DoUpdateFilter();
    const int clue = manager->Model()->FieldIndex(QStringLiteral("Clue"));
    emit manager->DBGrid->horizontalHeader()->sectionClicked(clue);
    EXPECT_EQ(manager->Model()->Value(0, QStringLiteral("Clue")).toString(), QStringLiteral("Last one"));
    emit manager->DBGrid->horizontalHeader()->sectionClicked(clue);
    EXPECT_EQ(manager->Model()->Value(0, QStringLiteral("Clue")).toString(), QStringLiteral("Srs meeting"));
}

TEST_F(ManagerTest, ColumnsAreAddedAndRemovedWithOddNames)
{
    const QString odd = QStringLiteral("x\"); DROP TABLE tblClues;--");
    SetModalResponder([&](QDialog& d) {
        auto& c = dynamic_cast<TAddDeleteColumnDi&>(d);
        c.cbbSelectColumn->setEditText(odd);
        c.OKBut->click();
        return d.result();
    });
    manager->AddColMenClick();
    EXPECT_EQ(Db().CustomFieldNames(), QStringList{odd});
    EXPECT_EQ(manager->Model()->columnCount(), 7);
    MsgBoxes().Queue(IDYES);
    manager->DelColMenClick();
    EXPECT_TRUE(Db().CustomFieldNames().isEmpty());
    EXPECT_EQ(Rows(), 4);
}

TEST_F(ManagerTest, NewDatabaseNamesStayInTheFolder)
{
    for (const char* name : {"../outside", "nueva"}) {
        SetModalResponder([&](QDialog& d) {
            auto& n = dynamic_cast<TNewDatabaseDi&>(d);
            n.Edit1->setText(QString::fromUtf8(name));
            n.EquivMapping[2]->setChecked(true);
            n.OKBut->click();
            return d.result();
        });
        manager->btnNewClick();
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/../outside.cluedatabase")));
    EXPECT_TRUE(QFileInfo::exists(File("nueva")));
    EXPECT_EQ(manager->cbbSelectDB->currentText(), QStringLiteral("nueva"));
    EXPECT_EQ(Db().Indexing(), eqNone);
    // Again: refused.
    manager->btnNewClick();
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("¡La base de datos ya existe!"));
}

TEST_F(ManagerTest, CleanUpAndIndexingFromTheMenu)
{
    Db().Con().Exec(QStringLiteral("insert into tblClues (EQUIV, Word, Clue) values ('XYZ','xyz','Other')"));
    SetModalResponder([](QDialog& d) {
        auto& c = dynamic_cast<TDataCleanupDi&>(d);
        EXPECT_FALSE(c.PreferUpper->isEnabled());
        c.DelSimilarCheck->setChecked(true);
        c.OKBut->click();
        return d.result();
    });
    manager->OptimizeMenClick();
    EXPECT_EQ(Rows(), 4);
    SetModalResponder([](QDialog& d) {
        auto& c = dynamic_cast<TDataEquivDi&>(d);
        c.EquivMapping[2]->setChecked(true);
        c.OKBut->click();
        return d.result();
    });
    manager->IndexingMenClick();
    EXPECT_EQ(Db().Indexing(), eqNone);
    EXPECT_EQ(Rows("EQUIV='xyz'"), 2);
}

TEST_F(ManagerTest, ExportThenImportThroughTheDialogs)
{
    files.save = dir + QStringLiteral("/out.txt");
    SetModalResponder([](QDialog& d) {
        if (auto* e = dynamic_cast<TExportCSVDi*>(&d)) {
            EXPECT_EQ(e->Columns(), (QStringList{"Palabra", "Pista", "Fecha", "Cita"}));
            e->OKBut->click();
        }
        return d.result();
    });
    manager->ExportMenClick();
    ASSERT_TRUE(QFileInfo::exists(files.save));

    files.open = files.save;
    SetModalResponder([](QDialog& d) {
        if (auto* i = dynamic_cast<TImportCSVDi*>(&d)) {
            EXPECT_TRUE(i->Separators[2]->isChecked()); // guessed: tabs
            EXPECT_EQ(i->NewName->text(), QStringLiteral("out"));
            EXPECT_EQ(i->Grid->rowCount(), 4);
            i->OKBut->click();
        }
        return d.result();
    });
    manager->OpenConvertClick();
    EXPECT_EQ(manager->cbbSelectDB->currentText(), QStringLiteral("out"));
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Rows("Date='2023-07-04' and Citation='Press'"), 1);
}

TEST_F(ManagerTest, MergeHarvestAndFolders)
{
    {
        TClueDatabase other(File("other"), true);
        Add(other, {{"new", "Brand new"}, {"abc", "Sr. Smith", QDate(2023, 1, 1), "Press"}});
    }
    MergeFrom(QStringLiteral("other"));
    EXPECT_EQ(Rows(), 5);

    manager->AddFromFilesMenClick();
    EXPECT_EQ(host->harvests, 1);

    QStringList opened;
    const UrlOpener previous = SetUrlOpener([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    manager->BrowseMenClick();
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QFileInfo(opened[0]), QFileInfo(dir));

    host->defaultDir = dir + QStringLiteral("/other/");
    manager->pmMenuPopup();
    EXPECT_TRUE(manager->ResetFolderMen->isVisible());
    manager->ResetFolderMenClick();
    EXPECT_EQ(host->dbDir, host->defaultDir);
    manager->pmMenuPopup();
    EXPECT_FALSE(manager->ResetFolderMen->isVisible());
}

TEST_F(ManagerTest, DeletingTheDatabaseTellsThePuzzles)
{
    MsgBoxes().Queue(IDYES); // the question of the manager
    MsgBoxes().Queue(IDYES); // the trash's own question
    manager->DelDataMenClick();
    EXPECT_EQ(manager->ClueDatabase(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(File("main")));
    EXPECT_EQ(host->changes, 1);
    EXPECT_TRUE(manager->cbbSelectDB->currentText().isEmpty());
}

TEST_F(ManagerTest, ColumnsAMergeAddsAreShownAndFiltered)
{
    {
        TClueDatabase other(File("other"), true);
        AddCustomColumn(other, QStringLiteral("Tema"));
        other.Con().Exec(
            QStringLiteral("insert into tblClues (EQUIV,Word,Clue,\"Tema\") values ('SUN','sun','Star','Cielo')"));
    }
    MsgBoxes().Queue(IDYES); // add the merged database's column
    MergeFrom(QStringLiteral("other"));
    EXPECT_EQ(Rows(), 5);
    EXPECT_GE(manager->FilterField->findText(QStringLiteral("Tema")), 0);
    Filter("Tema", dfExact, "Cielo");
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: 1"));
}
