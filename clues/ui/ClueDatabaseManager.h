#pragma once
// "Adm. base de datos de pista": one clue database at a time in an editable
// grid, filtered by an answer pattern and one column condition, counted and
// sorted, with the database commands of its menu (columns, indexing,
// matching deletes, clean-up, merge, harvest, folders, the clue-square
// limit). One window at a time; closing frees it.

#include "clues/ClueFilter.h"

#include <QDialog>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;

namespace qlx {

class TClueDatabase;
class TClueTableModel;

class TClueDatabaseManager : public QDialog {
    Q_OBJECT
public:
    explicit TClueDatabaseManager(QWidget* owner);
    ~TClueDatabaseManager() override;

    // The open window, or null.
    static TClueDatabaseManager* Instance();
    // Creates the window on first use.
    static TClueDatabaseManager* Show(QWidget* owner, const QString& gridDatabase);

    TClueDatabase* ClueDatabase() const { return FClueDatabase; }
    TClueTableModel* Model() const { return m_model; }
    TDataFilterType FilterType = dfExact;
    QString CountQuery;
    int NumCluesShown = 0;

    // Refills the database list, keeping the shown entry.
    void FillDatabaseCombo();
    // Opens the database named by the combo's text.
    void cbbSelectDBSelect();
    // Selects and opens the database of a puzzle's grid (a file name).
    void SetGridDatabase(const QString& fileName);
    void SetDatabaseFont(const QFont& font);
    void DoUpdateFilter();
    void UpdateCount();
    void RefreshData();
    void SetFilterType(TDataFilterType type);

    // Commands.
    void btnNewClick();
    void OpenConvertClick();
    void ExportMenClick();
    void DelDataMenClick();
    void AddColMenClick();
    void DelColMenClick();
    void IndexingMenClick();
    void DeleteMatchingCluesMenClick();
    void OptimizeMenClick();
    void MergeMenClick();
    void AddFromFilesMenClick();
    void BrowseMenClick();
    void ChangeFolderMenClick();
    void ResetFolderMenClick();
    void Maximumcluesquarecluelength1Click();
    void AddClueClick();
    void EditClueClick();
    void DeleteClueClick();
    void ItaliciseClick();
    void FilterButClick();
    void pmMenuPopup();

    QComboBox* cbbSelectDB;
    QPushButton* btnNew;
    QToolButton* MenuBut;
    QMenu* pmMenu;
    QWidget* FilterPanel;
    QLineEdit* WordEdit;
    QComboBox* FilterField;
    QLineEdit* FilterEdit;
    QToolButton* FilterBut;
    QMenu* FilterMenu;
    QAction* FilterActions[10];
    QLabel* CountLabel;
    QTableView* DBGrid;
    QPushButton* AddBut;
    QPushButton* EditBut;
    QPushButton* DelBut;
    QPushButton* CloseBut;
    QMenu* PopMenu;
    QAction* PopDelete;
    QAction* PopItalic;
    QTimer* FilterTimer;
    // Menu entries.
    QAction* OpenConvertMen;
    QAction* ExportMen;
    QAction* AddColMen;
    QAction* DelColMen;
    QAction* DeleteMatchingMen;
    QAction* MergeMen;
    QAction* AddFromFilesMen;
    QAction* IndexingMen;
    QAction* CleanupMen;
    QAction* DelDataMen;
    QAction* BrowseMen;
    QAction* ChangeFolderMen;
    QAction* ResetFolderMen;
    QAction* MaxLengthMen;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QString DatabasePath(const QString& text) const;
    void CloseDatabase();
    void ShowFullView();
    void SetNoDatabase();
    void FilterFieldChanged();
    void HeaderClicked(int logical);
    void BeginColumnUpdate();
    void EndColumnUpdate();
    void ShowColumns();
    void ReadColumnWidths();
    void SaveColumnWidths();
    void AfterRowEdit(int row);
    // The rows the filter shows, counted off the interface thread.
    int64_t CountRows(const TClueFilterQuery& q);
    // Runs a count on a thread and connection of its own while the windows
    // go on drawing (pattern: the REGEXP pattern the count needs, if any).
    int64_t CountOffThread(const QString& sql, const QVariantList& values, const QString& pattern);
    // Shows an error; context names what failed (left out for messages of
    // ours that say it themselves).
    void ReportError(const std::exception& e, const QString& context = QString());

    TClueDatabase* FClueDatabase = nullptr;
    TClueTableModel* m_model;
    QString m_sortField;
    bool m_sortDesc = false;
    bool m_filtered = false;
    TRegMatches m_regMatches;
    qint64 m_lastChangeTime = 0;
    TClueFilterQuery m_lastFilter;
    int m_knownCount = -1; // the rows of the filter just run, -1 unknown
    bool m_counting = false; // CountRows is running
    QList<int> m_widths; // chosen by the user, in pixels
};

} // namespace qlx
