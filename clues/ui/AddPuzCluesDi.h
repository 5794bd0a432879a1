#pragma once
// "Agregar pistas a base de datos": the target database, the date stamped on
// the clues, a citation or custom-column value, the treatment of clues
// already stored and the choice of single clues, for the open puzzle or for
// the harvest of many puzzle files.

#include "clues/ClueDatabase.h"
#include "clues/PuzzleClues.h"
#include "grid/Grid.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qlx {

class IClueDatabasePool;
class TGrid;

// What the dialog needs of the main window.
struct TAddPuzCluesServices {
    IClueDatabasePool* Pool = nullptr;
    std::function<int(const QString& name, int def)> ReadInt;
    std::function<void(const QString& name, int value)> WriteInt;
    // The name typed for "&Nuevo..." (empty: cancelled).
    std::function<QString(QWidget* owner)> AskNewName;
    // The main window's status line while the clues are stored (an empty
    // text clears it).
    std::function<void(const QString& text)> Status;
};

// The choices of an accepted dialog, as the merge takes them.
struct TAddPuzCluesChoice {
    QDate Date; // null: no date
    bool UseFileDate = false;
    bool SetCites = false;
    QString CitationValue; // for the citation ("Cita")
    QString SetFieldname; // a custom column to set, else empty
    QString FieldValue;
    bool SetInPuzzle = false;
    TClueMergeAction Action = cmaUpdateDate;
    bool IgnoreCites = false;
    QString MatchFieldName;
    QString MatchFieldValue;
    bool PreserveFormats = true;
};

class TAddPuzCluesDi : public QDialog {
    Q_OBJECT
public:
    // grid may be null when harvesting files without an open puzzle.
    TAddPuzCluesDi(QWidget* owner, const TAddPuzCluesServices& services, TGrid* grid, bool forFiles);
    ~TAddPuzCluesDi() override;

    TClueDatabase* Database = nullptr;
    TGrid* Grid = nullptr;
    bool ForFiles = false;
    bool Expanded = false;
    bool HasDoneClues = false;
    int origIndex = -1;

    // Selects the database of that name (opening or creating it).
    bool SelectDatabase(const QString& name);
    TAddPuzCluesChoice Choice() const;
    // The clues to store: the checked rows while the list is open, else all.
    std::vector<TPuzzleClue> ChosenClues() const;
    // Puts the grid's own database back (also after OK); a grid that had
    // none keeps the one chosen.
    void RestoreGridDatabase();

    // Handlers, also driven by tests.
    void FormShow();
    void DataNamesClick();
    void Button1Click();
    void UseDateClick();
    void FileDateBoxClick();
    void SetCitesClick();
    void SetFieldClick();
    void CiteTxtChange();
    void ReplaceMatchEditChange();
    void ActionRadioClick();
    void PreserveFormatsClick();
    void SelectCluesButClick();
    void CheckAllButClick();
    void CluesListItemChecked();
    void UpdateOK();

    // The widgets (object names as the design names them).
    QListWidget* DataNames;
    QPushButton* Button1;
    QCheckBox* UseDate;
    QDateEdit* DatePicker;
    QCheckBox* FileDateBox;
    QCheckBox* SetCites;
    QComboBox* SetField;
    QLineEdit* CiteTxt;
    QCheckBox* SetInPuzCheck;
    QGroupBox* ActionRadio;
    QRadioButton* ActionButtons[3];
    QStackedWidget* Cards;
    QCheckBox* IgnoreCites;
    QCheckBox* OnlyReplaceCheck;
    QComboBox* ReplaceMatchCombo;
    QLineEdit* ReplaceMatchEdit;
    QCheckBox* PreserveFormats;
    QPushButton* SelectCluesBut;
    QTreeWidget* CluesList;
    QPushButton* CheckAllBut;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    int Action() const;
    void FillClueList();
    void FillFieldCombos();
    void UpdateSetInPuzVisible(bool withFilesCondition);

    TAddPuzCluesServices m_services;
    // The grid's own database, whatever kind of database object it is.
    decltype(TGridClueSettings::Database) m_gridOriginal = nullptr;
    bool m_gridOriginalChanged = false;
    TClueDatabase* m_borrowed = nullptr;
    bool m_restored = false;
    bool m_shown = false;
    int m_origDateChecked = 1;
    int m_origAction = 0;
    std::vector<TPuzzleClue> m_clues;
};

// Stores the grid's clues in a database through the dialog's choices (the
// puzzle window's command). True when clues were merged.
bool AddPuzzleCluesToDatabase(QWidget* owner, const TAddPuzCluesServices& services, TGrid& grid);

// Merges records with the dialog's choices; reports skipped long answers.
int MergeChosenClues(TClueDatabase& db, TClueDataList& records, const TAddPuzCluesChoice& choice, int* added = nullptr);

} // namespace qlx
