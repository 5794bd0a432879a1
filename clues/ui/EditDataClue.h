#pragma once
// "Agregar/Editar pista": one row of a clue database added or edited: the
// answer, the formatted clue, the date, the citation and the custom columns.
// When adding, "&Nueva palabra " and "Nu&eva pista" store the row on screen
// and start the next one.

#include <QDialog>
#include <QVariant>

#include <cstdint>

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace qlx {

class TClueDatabase;
class TClueTableModel;
class TRichEditFrame;

class TEditDataClue : public QDialog {
    Q_OBJECT
public:
    // model: the rows shown by the opener; row: the current row (-1 none).
    TEditDataClue(QWidget* owner, TClueTableModel* model, TClueDatabase* database, bool isAdding, int row);

    TClueTableModel* DataSet;
    TClueDatabase* Database;
    bool IsAdding;
    int Row;
    bool HasSaved = false;
    bool LastDateChecked = false;
    // The row last stored (-1 none).
    int SavedRow = -1;
    // The clue edited (its row id) and its values as shown when opened.
    int64_t ClueId = 0;
    std::vector<QVariant> Seen;

    QLineEdit* WordEdit;
    TRichEditFrame* EditFrame;
    QComboBox* ExplanationCombo;
    QCheckBox* DateCheck;
    QDateEdit* DateEdit;
    QScrollArea* ScrollBox1;
    QPushButton* NewWordBut;
    QPushButton* NewClueBut;
    QPushButton* OKBut;
    QPushButton* CancelBut;
    // One combo per custom column, its column name as object name and hint.
    std::vector<QComboBox*> CustomCombos;

    void FormShow();
    void HasChanged();
    void OKButClick();
    void NewClueClick(bool newWord);
    // Stores the row on screen; false when posting failed (the error shown).
    bool SaveRow();
    void FormDestroy();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    bool m_shown = false;
};

} // namespace qlx
