#pragma once
// "AutoBúsqueda": the words of the puzzle's lists that fit the slot at the
// grid's cursor, one tab per list. A word is previewed in the grid and
// picked for insertion; words of the list are added, changed or deleted on
// the spot. Optionally only words whose letters at the open squares also
// suit the crossing slots are offered. One window for the program, shown
// modally while a slot is being filled.

#include "base/WordStringLists.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/SlotSuggestions.h"
#include "wordlists/WordToolsHost.h"

#include <QDialog>

#include <memory>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabBar;
class QToolButton;

namespace qlx {

class TSuggestionModel;

class TAutoFindDi : public QDialog {
    Q_OBJECT
public:
    explicit TAutoFindDi(IWordToolsHost& host, QWidget* parent = nullptr);
    ~TAutoFindDi() override;

    QTabBar* ListTabs = nullptr;
    QListView* MatchList = nullptr;
    QToolButton* CrossButton = nullptr;
    QToolButton* SettingBut = nullptr;
    QPushButton* Button1 = nullptr; // "Cancelar"
    QPushButton* OkBtn = nullptr; // "&Insertar"
    QLabel* StaticStr = nullptr;
    QToolButton* SpeedButton1 = nullptr; // continue in the find-word window
    QFrame* AddPan = nullptr;
    QLineEdit* Edit1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QToolButton* AddBut = nullptr;
    QToolButton* SpeedButton2 = nullptr; // closes the add panel
    QMenu* ListChangePopup = nullptr;

    struct TRequest {
        std::shared_ptr<IWordFindGrid> Grid;
        QStringList Names; // one tab per list
        std::vector<TWordList*> Lists;
        int DefIndex = -1;
        QString Template; // code unit 7 for open squares
        std::vector<TSlotInterlock> Interlocks;
        bool Cross = false; // the intersecting search
        QString SolWd; // the slot's word when it is complete
    };
    struct TResult {
        QString Word; // empty: none chosen
        TWordList* List = nullptr;
        bool ListsChanged = false;
        bool DoFindWord = false;
        QString SearchText;
    };
    // Runs the window for one slot; returns the choice.
    TResult GetMatch(const TRequest& request);

    // The suggestions of the current tab (word, score).
    TFoundWords MatchStringList;
    TScoredWordStringList KillList;
    TWordList* LastKillWordList = nullptr;
    bool KillingWords = false;
    QString EditingString; // the word the add panel changes; empty: adding
    bool FListsChanged = false;
    bool DoFindWord = false;
    QString LastSel;
    int DefTabIndex = 0;
    // Per tab: 0 not searched, 1 searched, 2 nothing found.
    std::vector<int> TabState;

    TWordList* TheList() const;
    QString SearchText() const { return m_searchText; }
    // A new search of the current tab; modal on the first run of a slot.
    void ShowMatches(bool modal);
    void MatchListClick(bool byClick);
    void DeletewordClick();
    void CommitDeletions();
    void AddButClick();
    void Addto1Click();
    void Removefrom1Click();
    // Right click on a row: the add panel on that word, to change or delete it.
    void EditRow(int row);
    void ShowAddPanel();
    void HideAddPanel();
    QString SelectedWord() const;

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void FindMatches();
    void SetListsChanged();
    void UpdateAddBut();
    void Research();

    IWordToolsHost& m_host;
    TRequest m_req;
    QString m_searchText;
    TSuggestionModel* m_model = nullptr;
    bool m_changing = false;
    bool m_showScores = false;
};

} // namespace qlx
