#pragma once
// The two dialogs of word scores: "Cambiar puntuaciones de palabras", which
// rescores a set of words in chosen lists, and "Ver/Editar puntuaciones de
// palabras", which shows words with their score in one list and in every
// list, and edits, rescores, adds and removes them.

#include "wordlists/WordScores.h"
#include "wordlists/ui/ListUpdateDialogs.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

namespace qlx {

class TListView;

class TPuzWdScChangeDi : public QDialog {
    Q_OBJECT
public:
    TPuzWdScChangeDi(QWidget* owner, const std::vector<TListChoice>& lists, bool withPuzzle);
    ~TPuzWdScChangeDi() override;

    QListWidget* Lists;
    QRadioButton* ByBut;
    QSpinBox* SpinEdit1;
    QRadioButton* ToBut;
    QSpinBox* SpinEdit2;
    QCheckBox* AddBut;
    QLabel* AddLabel;
    QSpinBox* AddSc;
    QCheckBox* Equiv;
    QCheckBox* Forms;
    QCheckBox* Upper;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    TPuzWdScChange Choices() const;
    std::vector<TWordList*> ChosenLists() const;
    void UpdateEnabling();

private:
    std::vector<TListChoice> m_lists;
};

// Rescores words in the lists the user chooses: the given words, or with a
// puzzle and no words its answers. listName is preselected (else the
// puzzle's last fill list or its default list). True when confirmed.
bool ChangePuzWordScores(QWidget* owner, IScorePuzzle* puzzle, const QString& listName, const QStringList& words);

class TWordScoresEditDi : public QDialog {
    Q_OBJECT
public:
    // puzzle: the puzzle the rows come from, or null (then the rows have no
    // slots and the item that writes answers is not offered).
    TWordScoresEditDi(QWidget* owner, const std::vector<TListChoice>& lists, IScorePuzzle* puzzle);
    ~TWordScoresEditDi() override;

    TWordScoresEdit Edit;
    std::unique_ptr<TWordRowModel> Model;
    TListView* TheWords;
    QListWidget* WordLists;
    QCheckBox* MatchEquiv;
    QComboBox* EditSetCombo;
    QToolButton* ChangeBut;
    QMenu* Popup;
    QAction* ChangeAllAct;
    QAction* ChangeSelAct;
    QAction* RemoveAct;
    QAction* AddAct;
    QAction* FormsSep;
    QAction* SetFormsAct;
    QAction* LookupAct;
    QPushButton* CloseBtn;

    // Looks a word up in the dictionary program; CanLookup says whether the
    // program is there. Unset: the item stays disabled.
    std::function<void(const QString&)> LookupWord;
    std::function<bool()> CanLookup;

    // Adds a row (word, no score yet, the caller's object).
    void AddRow(const QString& word, const void* data);
    // Chooses list i and shows every row's score there.
    void WordListsClick(int i);
    void RowsSelected();
    void ChangeScores(bool selectedOnly);
    void RemoveWords();
    void AddWords();
    void SetAllForms();
    void Lookup();
    void UpdatePopup();
    // The rows and the lists' column again from the lists.
    void RefreshAll();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    // The score column as wide as "000", the word column the rest.
    void FitColumns();
    void ScoreEdited(int row, int score, const QString& oldText);
    QString ActiveName() const;
};

} // namespace qlx
