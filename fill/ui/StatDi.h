#pragma once
// The statistics window "Estad. del rompecabezas": the figures of one
// puzzle, its words by length and clue tag, similar words, accidental words,
// its letters, and the spelling check of its words. One window for the
// program; it describes the grid it was last given and forgets a grid that
// closes. "Listas de palabras" (TSelectListDi) chooses the list of a
// spelling check.

#include "fill/PuzzleStats.h"
#include "fill/SimilarWords.h"
#include "grid/Grid.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;

namespace qlx {

class TRegistry;
class TWordList;

// What the window asks of the program around it.
struct TStatDiServices {
    // The program's settings (placement "Stats", "Freq sort order").
    std::function<std::unique_ptr<TRegistry>()> Registry;
    // The word-list dialogs of adding and removing words (owner, words,
    // list to preselect).
    std::function<void(QWidget*, const QStringList&, const QString&)> AddWords;
    std::function<void(QWidget*, const QStringList&, const QString&)> RemoveWords;
    // The maker's dictionary program.
    std::function<void(const QString&)> LookupWord;
    std::function<bool()> CanLookup;
    // Opens the black-list file for editing.
    std::function<void()> EditBlackList;
    // The words of the fill on show in a grid's window (null: none).
    std::function<TShownFillWord(TGrid&)> ShownFill;
};

class TSelectListDi : public QDialog {
    Q_OBJECT
public:
    // lists: the open lists' names; chosen is preselected when present.
    TSelectListDi(QWidget* parent, const QStringList& lists, const QString& chosen, int minScore);
    QListWidget* Lists = nullptr;
    QSpinBox* MinScore = nullptr;
    QPushButton* OKBut = nullptr;
    QString ChosenList() const;

private:
    void ListsClick();
};

class TStatDi : public QDialog {
    Q_OBJECT
public:
    TStatDi(QWidget* parent, TStatDiServices services);
    ~TStatDi() override;

    enum Page { GeneralPage = 0, WordsPageNo = 1, SimPageNo = 2, AccidentalPageNo = 3, LettersPageNo = 4 };

    // Describes grid; page -1 keeps the page on show.
    void GetStats(TGrid* grid, int page);
    // A grid that goes away is forgotten.
    void DetachGrid(const TGrid* grid);
    TGrid* AGrid() const { return m_grid; }
    const TPuzzleStats& Stats() const { return m_stats; }
    const std::vector<TSimGroup>& SimGroups() const { return m_groups; }

    // The similar-words page for the "Palabras" rows.
    void CalcSimWords();
    // The accidental-words page's search.
    void CalcAccidentalWords();
    // The spelling check; ask shows "Listas de palabras" first.
    void SpellCheck(bool ask);

    QTabWidget* PageControl1 = nullptr;
    QWidget *WordsPage = nullptr, *SimPage = nullptr, *Accidental = nullptr, *TabSheet3 = nullptr;
    QListWidget* SimWords = nullptr;
    QListWidget* LengthListBox = nullptr;
    QListWidget* TagListBox = nullptr;
    QListWidget* TheSims = nullptr;
    QListWidget* LetterLengths = nullptr;
    QListWidget* MultiLetLengths = nullptr;
    QListWidget* AccidentalWords = nullptr;
    QRadioButton* UseBlacklist = nullptr;
    QRadioButton* CheckList = nullptr;
    QComboBox* AccidentalList = nullptr;
    QSpinBox* MaxScore = nullptr;
    QPushButton* AddToKeys = nullptr;
    QPushButton* EditBlackBut = nullptr;
    QToolButton* SpellBut = nullptr;
    QMenu* SimWordsPopup = nullptr;
    QMenu* SortPopup = nullptr;
    QLabel* MultiLetLabel = nullptr;
    TLetterSortOrder SortByFrequency = TLetterSortOrder::LetSortAlph;

    // The value label of a figure by its object name.
    QLabel* Value(const char* name) const;

    // The grid-word commands.
    void CopySelected();
    void AddSelectedWords();
    void RemoveSelectedWords();
    void AddToKeysClick();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void BuildGeneral(QWidget* page);
    void BuildWords(QWidget* page);
    void BuildSim(QWidget* page);
    void BuildAccidental(QWidget* page);
    void BuildLetters(QWidget* page);
    void FillControls(const QString& topRow);
    // Grows the window until every page's figures show whole.
    void GrowToContents();
    void PageChanged(int index);
    void RefreshPage();
    void SelectRows(const std::vector<const TStatWordRow*>& rows, bool moveCursor);
    void Highlight(const std::vector<QPoint>& squares);
    void ClearHighlight();
    bool CanSelect() const;
    QStringList SelectedWords() const;
    void UpdatePopup();
    void SetSort(TLetterSortOrder order);
    void FillAccidentalLists();

    TStatDiServices m_services;
    QPointer<TGrid> m_grid;
    TPuzzleStats m_stats;
    std::vector<TSimGroup> m_groups;
    std::vector<TGrid::TAccidentalWord> m_accidental;
    std::vector<QPoint> m_filledSelected;
    QTimer* m_timer = nullptr;
    QString m_lastSelectList;
    bool m_hasGrid = false;
    bool m_filling = false;
};

} // namespace qlx
