#pragma once
// The word tools' services of the main window, and the puzzle a find-word
// window puts its matches into.

#include "grid/GridPorts.h"
#include "wordlists/WordToolsHost.h"

#include <QPointer>

#include <memory>

namespace qlx {

class TMain;
class TCWWin;
class TGrid;

class TMainWordToolsHost : public IWordToolsHost {
public:
    explicit TMainWordToolsHost(TMain& main);
    std::vector<TNamedList> OpenLists() const override;
    QString ListPath() const override;
    QString Vowels() const override;
    void SetVowels(const QString& letters) override;
    bool ShowScores() const override;
    void SetShowScores(bool on) override;
    bool SortByLength() const override;
    void SetSortByLength(bool on) override;
    TListUsageRec ListUsages() const override;
    QString AnagramList() const override;
    bool ClueEditorVisible() const override;
    void InsertInClueEditor(const QString& text) override;
    bool CanLookup() const override;
    void Lookup(const QString& word) override;

private:
    TMain& m_main;
};

// A puzzle window's grid, held by a guarded pointer to the window.
class TPuzzleWordFindGrid : public IWordFindGrid {
public:
    explicit TPuzzleWordFindGrid(TCWWin* window);
    bool Alive() const override;
    void Preview(const QStringList* keys, bool fixedSelection) override;
    void PasteWord(const QString& word) override;
    void StopChecker() override;
    bool ChangeSuggestionLists(QStringList& names, std::vector<TWordList*>& lists, int& defIndex) override;

private:
    QPointer<TCWWin> m_window;
    TGrid* m_grid = nullptr;
};

// The find-word target of the puzzle window that shows grid (null: none).
std::shared_ptr<IWordFindGrid> WordFindGridOf(TGrid& grid);

// The main window's suggestion window for one slot of grid.
IGridDialogs::TAutoFindResult AutoFindFor(TGrid& grid, const IGridDialogs::TAutoFindRequest& request);

// The main window's find-word window on this grid: shown with the search
// text, the list row onShowTabIndex chosen, and searched at once.
void ShowWordFindFor(TGrid& grid, const QString& searchText, bool fixedSelection, int onShowTabIndex, int maxWordLen);

} // namespace qlx
