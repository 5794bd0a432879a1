#pragma once
// The database clues of one answer in a grid, for a setter who picks an
// earlier clue while writing: the look-up, the proposed row (oldest, newest
// or random), sorting by column, full-information tips, extra columns, and
// editing through the record editor. The owner decides what a chosen clue
// does (ClueChosen: Enter or a double-click).

#include "clues/ClueData.h"

#include <QFrame>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTableView;

namespace qlx {

class TClueDatabase;
class TClueTableModel;
class TEditDataClue;

class TClueGridFrame : public QFrame {
    Q_OBJECT
public:
    explicit TClueGridFrame(QWidget* parent = nullptr);
    ~TClueGridFrame() override;

    // Lists the clues of answer s; sortCol -1 is the default order, 0 the
    // clue, 1.. the extra columns; reverse sorts descending.
    void LookupWord(const QString& s, TClueDatabase* database, int sortCol = -1, bool reverse = false);
    // The current row as a record owned by the frame (null without rows).
    TClueData* CurrentClueData();
    // Hands the last record to the caller.
    std::unique_ptr<TClueData> OtherOwnCurrentClue();
    void SetFont(const QFont& font);
    // The tip of a data row (0-based); empty without a row.
    QString TipText(int row) const;
    // The row shown as current (-1 none).
    int CurrentRow() const;

    TClueDatabase* Database() const { return FDatabase; }
    int Count = 0;
    QString LastWord;
    QString CurrentSQL;
    int MaxClueLength = 0;
    int LastSortCol = 0;
    bool LastReversed = false;
    std::function<void()> OnUpdateEdited;
    std::function<void(TEditDataClue&)> OnClueDataAdd;

    QTableView* DBGrid;
    TClueTableModel* Query;
    QMenu* DataMen;
    QAction* EditMen;
    QAction* AddCurrentMen; // shown and handled by the clue editor
    QAction* AddNewMen;
    QAction* DeleteMen;
    QAction* ItalicMen;
    QAction* ColumnsSep;
    QAction* ColumnsMen;
    QAction* HeadersMen;
    QAction* EditingMen;
    QAction* TipsMen;
    QAction* MaxLengthMen;

    // Menu commands.
    void EditClueClick();
    void AddNewClueClick();
    void DeleteClueClick();
    void ItaliciseClick();
    void ColumnsClick();
    void HeadersClick();
    void EditingClick();
    void TipsClick();
    void MaxLengthClick();
    void DataMenPopup();

signals:
    void ClueChosen();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void SetupColumns();
    void ApplyOptions();
    void HeaderClicked(int logical);
    void SelectProposedRow();
    void EditOrAdd(bool adding);
    void AfterEdit();
    // Logical columns shown, in their order: the clue, then the extras.
    std::vector<int> m_shown;
    TClueDatabase* FDatabase = nullptr;
    QString LastShownDatabase;
    std::unique_ptr<TClueData> FCurrentClueData;
    QString LastRandom;
    int LastRandomIndex = -1;
    qint64 LastEdit = 0;
};

} // namespace qlx
