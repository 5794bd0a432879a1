#pragma once
// "Encontrar Palabra": searches one word list at a time for the words that
// fit a pattern, lists them (with scores, sorted by length when asked),
// marks which other lists hold matches, and puts a match into the grid or
// the clue editor, copies, saves or deletes matches, or looks one up in the
// dictionary program. One window for the program; it stays usable beside
// the modal clue editor.

#include "base/WordStringLists.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/WordToolsHost.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace qlx {

class TFoundWordsModel;

class TWordFindDiQX : public QWidget {
    Q_OBJECT
public:
    explicit TWordFindDiQX(IWordToolsHost& host, QWidget* parent = nullptr);
    ~TWordFindDiQX() override;

    QLineEdit* SearchText = nullptr;
    QToolButton* FindBut = nullptr;
    QAction* CaseSearchAct = nullptr; // tag 1
    QAction* PunctSearchAct = nullptr; // tag 2
    QAction* ShowScoresAct = nullptr;
    QCheckBox* ByLen = nullptr;
    QCheckBox* CheckAll = nullptr;
    QListWidget* WordLists = nullptr;
    QSpinBox* MinWordLen = nullptr;
    QSpinBox* MaxWordLen = nullptr;
    QLabel* MatchesLabel = nullptr;
    QListView* Matches = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* CloseBut = nullptr;
    QMenu* MatchMenu = nullptr;
    QAction* CopySelAct = nullptr;
    QAction* DeleteSelAct = nullptr;
    QAction* SaveAct = nullptr;
    QAction* CopyAllAct = nullptr;
    QAction* VantrelSep = nullptr;
    QAction* VantrelAct = nullptr;
    QAction* VowelsAct = nullptr;

    // The matches of the chosen list, each with its score.
    TFoundWords MatchList;
    QString CurList; // the list of the last search; empty forces a new one
    bool CurSort = false;
    // Per row of WordLists: 0 not tested, 1 no match, 2 has matches, or the
    // number of matches + 1 for the list searched; empty before a search.
    std::vector<int> HasMatches;
    QString SearchString; // the pattern searched, with its prefix
    TScoredWordStringList KillList; // deleted matches not yet removed
    QString LastKillWordList;
    bool KillingWords = false;
    int OnShowTabIndex = -1;
    bool FixedSelection = false;

    // The grid the window works for (null: none); "Insertar" or "Copiar".
    void SetTheGrid(std::shared_ptr<IWordFindGrid> grid);
    IWordFindGrid* TheGrid() const;
    // Refills the list rows keeping the top and the chosen row by name.
    void SetWordLists(const std::vector<IWordToolsHost::TNamedList>& lists);
    // A new search; tag 1 case-sensitive, 2 punctuation-sensitive.
    void FindButClick(int tag = 0);
    TWordList* ActiveList() const;
    void UpdateMatches();
    // Removes the pending deletions from their list.
    void CommitDeletions();
    void DeleteSelected();
    void CopyButtonClick();
    void CopySelected();
    void CopyAll();
    void SaveMatches();
    void LookupMatch();
    void SetVowelsClick();
    void ShowScoresClick();
    void CheckAllClick();
    void ByLenClick();
    QString SearchWord() const;
    void SetSearchWord(const QString& text);
    // The length limits back to 2 and 50.
    void ResetLengths();
    // Shows the window; beside a modal window it takes that window as its
    // transient parent, so it keeps taking input.
    void ShowBeside();
    // The rows selected in Matches, in list order.
    std::vector<int> SelectedRows() const;
    // The vowel set of "@" and "#" ("[AEIOU]").
    QString Vowels;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void PatternChanged();
    void MatchClicked();
    void UpdateMatchMenu();
    void UpdateCopyButton();
    void PaintListRows();
    // "n palabras coincidentes:" with the list's mnemonic.
    void SetMatchesCaption(int count);
    void PostUpdate();
    // Runs a search off the window's thread: after a moment a wait window
    // offers "Cancelar", which stops it with what it found so far. The
    // search is told whether the user cancelled.
    void RunSearch(const std::function<void(const std::atomic<bool>& cancelled)>& search,
                   const std::vector<TWordList*>& lists);
    QString WordAt(int row) const;
    // The list of a row: its open object, else one opened from the list
    // folder into holder (null when the file cannot be read).
    TWordList* ListOfRow(int row, std::unique_ptr<TWordList>& holder) const;
    int RowOfName(const QString& name) const;

    IWordToolsHost& m_host;
    std::shared_ptr<IWordFindGrid> m_grid;
    TFoundWordsModel* m_model = nullptr;
    bool m_updatePosted = false;
    // A search runs (the window handles events meanwhile); another update
    // asked for in that time runs after it.
    bool m_searching = false;
    bool m_updateAgain = false;
};

} // namespace qlx
