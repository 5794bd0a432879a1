#pragma once
// The word-list manager, "Administrador de Lista de Palabras": the lists on
// the left, the words of the shown list on the right, filtered by a search
// pattern, a start letter and a set of scores. Words are rescored, edited,
// deleted, re-cased and copied; edits other than single score changes wait
// as pending additions and removals and are written in one change when the
// setter leaves the list or closes the window. Dropped ".lst" and ".txt"
// files become lists; list files are dragged out to other programs.

#include "wordlists/ListBackups.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordListList.h"
#include "wordlists/ui/ListUpdateDialogs.h"
#include "wordlists/ui/ListView.h"

#include <QDateTime>
#include <QDialog>
#include <QWidget>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QVBoxLayout;

namespace qlx {

class TWordList;
class TWordRowModel;

// What the manager asks of the main window. The shell installs the real
// one; tests a fake.
class IWordListManHost {
public:
    virtual ~IWordListManHost() = default;
    // The main window's word lists by display name (not owned here).
    virtual TWordListNameList& Lists() = 0;
    // Reads the list folder again (and, unless noThemes, the theme lists).
    virtual void LoadWordLists(bool noThemes) = 0;
    // The folder of the list files, without a trailing "/".
    virtual QString ListDir() const = 0;
    // The vowels as a bracketed set ("[AEIOU]").
    virtual QString Vowels() const = 0;
    // The maker's dictionary program is there; a word is looked up in it.
    virtual bool CanLookup() const = 0;
    virtual void Lookup(const QString& word) = 0;
    // The folder of the theme lists, without a trailing "/".
    virtual QString ThemeListDir() const = 0;
    // Reads the theme-list folder again; the names, sorted.
    virtual QStringList ReadThemeLists() = 0;
    // The used-words companion of a deleted theme list is gone: an open
    // vocabulary set-up forgets the words it holds for it.
    virtual void ThemeUsedWordsDeleted(const QString& usedFile) = 0;
    // The limits of the backup folder's trim.
    virtual TListBackupLimits ListBackupLimits() const = 0;
    // Sets and stores the backup folder (empty: backups off) and the limits;
    // with a folder set, a trim follows 20 seconds later.
    virtual void SaveListBackupSettings(const QString& folder, const TListBackupLimits& limits) = 0;
    // Cancels a running trim of the backup folder and waits for it.
    virtual void StopListBackupTrim() = 0;
    // The main window backs up, or restores, the word lists alone; it says
    // itself what went wrong.
    virtual void BackupLists(QWidget* owner) = 0;
    virtual void RestoreLists() = 0;
};

// The start-letter strip left of the word view: the letters that words of
// the list begin with, in two columns; the chosen one in red.
class TStartLetChooser : public QWidget {
    Q_OBJECT
public:
    explicit TStartLetChooser(QWidget* parent);

    std::function<void()> FOnSelLet;
    int H = 14; // row height
    QString S; // the offered letters, ascending
    QChar SelLet; // null: none chosen
    std::vector<bool> PickLets; // by code unit: offer it

    void SetNoLets();
    void SetSFromPicks();
    // Chooses a letter (null: none) without calling FOnSelLet.
    void Choose(QChar c);
    // The letter under a point of the strip, null when none.
    QChar LetterAt(const QPoint& p) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

class TWordListDi : public QDialog {
    Q_OBJECT
public:
    TWordListDi(QWidget* owner, IWordListManHost& host);
    ~TWordListDi() override;

    IWordListManHost& Host;

    QListWidget* TheLists;
    QLabel* CountText;
    QPlainTextEdit* ListInfoBox;
    QPushButton* ChangeInfoButton;
    QLabel* WordLab;
    QLabel* ScoreLab;
    QLineEdit* Filter;
    QComboBox* FilterScore;
    TListView* TheWords;
    TStartLetChooser* LetChooser;
    QPushButton* HelpBut;
    QPushButton* CloseBut;
    QTimer* Timer;
    QMenu* MatchesPopup;
    QAction* ChangeScoresAct;
    QAction* ChangeAllScoresAct;
    QAction* ChangeScoreInAct;
    QAction* DeleteAllAct;
    std::array<QAction*, 5> CaseActs{}; // by kind 0..4
    QMenu* PunctMenu;
    QAction* CopyWordAct;
    QAction* CopyWordsAct;
    QAction* CopyScoredAct;
    QAction* LookupSep;
    QAction* LookupAct;

    // The left pages and the right pages shown with them.
    QTabWidget* LeftPan;
    QStackedWidget* RightPages;
    QWidget* MainListTab;
    QWidget* ThemeListTab;
    QWidget* MainListViewTab;
    QWidget* ThemeViewTab;
    // The theme page.
    QListWidget* ThemeLists;
    QLabel* ThemeCount;
    QPushButton* ThemeDelBut;
    QPushButton* ThemeClearBut;
    QPushButton* CopyBut;
    QPlainTextEdit* ThemeWords;
    QPushButton* SortBut;
    QPushButton* RemDupBut;
    QPushButton* CaseBut;
    QMenu* CapsMen;
    int CurrentTheme = -1;

    // The menus and the shortcut menu of the list names.
    QMenu* WordListMenu;
    QMenu* ConvertMenu;
    QMenu* FilesMenu;
    QAction* CopyTextMenu;
    QAction* UndoMen;
    QAction* AutoBackMen;
    QAction* Addotherlists1;
    QAction* AddClip;
    QAction* AddToOtherMen;
    QAction* Equivalentletters1;
    QAction* Listproperties1;
    QAction* PlainTextMenu;
    QAction* PlainThemeMenu;
    QAction* ViewfolderinWindowsExplorer1;
    QAction* Reloadfromdisk1;
    QAction* Backup1;
    QAction* Restorefrombackup1;
    QMenu* LeftPopup;

    // The shown list's words, ordered by its letter equivalence.
    TScoredEquivEntries SortList;
    TPendingWordEdits Pending;
    int CurrentIndex = -1;
    int NewNum = 0;
    std::bitset<101> SelectedScore; // none set: every score
    std::array<int, 101> ScoreTally{};
    bool StringWasPattern = false;
    TLetterLoadState LastLoad;

    // Shows the main window's lists, none selected.
    void SetLists();
    TWordList* GetActiveList() const;
    TWordList* SelectedList() const;
    QString ActiveName() const;

    // Settles pending edits: asks to save them (Cancel offered when
    // allowCancel); false when the setter cancelled.
    bool CheckPendingChanges(bool allowCancel);
    void SaveChanges();
    // The theme text's part of CheckPendingChanges: an edited theme text is
    // written to its file on Yes; a failed write keeps the edits.
    bool CheckThemeChanges(bool allowCancel);
    // Shows the list selected in TheLists (or none), asking about pending
    // edits first; also the refresh after a list command.
    void DoClearWords();
    void ShowPatternMatches();
    void ShowLetterWords();
    void ScrollToText(const QString& text);
    void ShowWordCount();
    // The score filter's items from the list's tally and the pending
    // additions; a choice applies it.
    void FillScoreFilter();
    void ScoreFilterChosen(int item);

    // Scores.
    void SetItemScore(int row, int score);
    void ChangeSelectedScores(int value, bool relative);
    void ChangeScoresClick();
    void ChangeAllScoresClick();
    void ChangeScoreInClick();
    // Words.
    bool WordEdited(int row, const QString& text);
    void DeleteSelectedWord();
    void DeleteAllClick();
    void ChangeCaseClick(int kind);
    void TogglePunctClick(int kind);
    QStringList GetWordLines(bool withScores) const;
    void CopyWordClick();
    void CopyWordsClick(bool withScores);
    void LookupClick();
    void UpdatePopup();
    // A dropped file (the first of a drop): a list file or a text file of
    // words becomes a list of the list folder.
    void DropFile(const QString& path);

    // ---- the theme page and the commands of the menus
    bool ThemePageActive() const;
    // A main list shown on the main page (its commands act on it).
    bool MainListShown() const;
    // MainListShown, or on the theme page a theme list selected.
    bool HasSelectedList() const;
    // With shown, the theme list whose text is shown; otherwise the one
    // selected; empty when none.
    QString SelectedThemeName(bool shown) const;
    QString SelectedThemePath(bool shown) const;
    void LeftPanChange();
    void ThemeListsClick();
    void EnableThemeView(bool value);
    void ThemeClearClick();
    void ReloadThemeLists(const QString& name);
    void ThemeDelButClick();
    void SortButClick();
    void RemDupButClick();
    void ThemeCaseClick(int kind);
    void AddClipClick();
    // Sets what the menus show and enable for the page and the list.
    void WordListMenuClick();
    void Convert1Click();
    void UpdateLeftPopup();
    void CopyTextMenuClick();
    // tag 0: the chosen lists into the shown one; 1: the shown list into
    // each chosen one.
    void DoMerge(int tag);
    void DoConvert();
    void PlainThemeMenuClick();
    void Equivalentletters1Click();
    void Listproperties1Click();
    void ViewFolderClick();
    void Reloadfromdisk1Click();
    void Backup1Click();
    void Restorefrombackup1Click();
    // The version history; settingsPage opens it on its settings.
    void UndoMenClick(bool settingsPage);

    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    class TRows;
    std::unique_ptr<TRows> m_rows;
    std::unique_ptr<TWordRowModel> m_model;
    QPoint m_dragStart;
    qint64 m_lastKeyDown = 0;

    void NewSortList();
    // The view shows SortList again (count and rows).
    void RefreshView();
    std::vector<int> SelectedRows() const;
    int WordsInScope() const;
    bool WordKey(QKeyEvent* e);
    void StartDrag();
    void ReplaceEntry(int row, const QString& entry);
    // Replaces each selected entry of the active list (word and score
    // character) by what change makes of it; an entry stays when change
    // leaves it alone or empties it, or when the list cannot hold the word.
    void ReplaceSelectedEntries(const std::function<QString(const QString&)>& change);
    void BuildThemePage();
    void BuildMenus(QVBoxLayout* top);
    void ShowThemeCount();
    // The theme text after a text tool: replaced, counted, marked modified.
    void SetThemeText(const QString& text);
    // The export's folder, kept from one export to the next.
    QString m_exportFolder;
    // The words of the last letter loads as the lists gave them, each kept
    // while its list's file stays as it was then.
    struct TListStamp {
        QString File;
        QDateTime Modified;
        qint64 Size = -1;
        uint32_t Words = 0;
        bool operator==(const TListStamp&) const = default;
    };
    static TListStamp StampOf(TWordList* list);
    struct TLoadedWords {
        TWordList* List = nullptr;
        TListStamp Stamp;
        QChar Letter;
        std::bitset<101> Scores;
        TScoredEquivEntries Words;
    };
    std::vector<TLoadedWords> m_loaded;
};

} // namespace qlx
