#pragma once
// The set-up dialog of vocabulary and word-search puzzles: what the puzzle
// is built from (typed words, optionally kept as a theme list, or a main word
// list) and how, the stored defaults ("Vocab Fill"), and the words earlier
// fills used. One instance lives for the program's run, hidden between uses.
// The companion TVocabDeleteDi asks what to do with a grid that already holds
// letters or blocks.

#include "newpuzzle/VocabClues.h"
#include "newpuzzle/VocabSetup.h"
#include "newpuzzle/ui/VocabClueHost.h"

#include <QDateEdit>
#include <QDialog>

#include <functional>
#include <QFont>
#include <QGroupBox>

#include <map>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QTableWidget;

namespace qlx {

class TClueDatabase;
class TClueTableModel;
class TGrid;

// A titled group of radio buttons read and set by index.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& title, const QStringList& items, int index, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int i);
    QRadioButton* Button(int i) const;

signals:
    void clicked(int index);

private:
    QButtonGroup* m_group;
};

class TVocabDi : public QDialog {
    Q_OBJECT
public:
    // Page indices of the tab widget.
    enum { WordsTab = 0, CluesTab = 1, WordListTab = 2, VocabOptsTab = 3, WordSearchOptsTab = 4 };

    explicit TVocabDi(QWidget* parent = nullptr);
    ~TVocabDi() override;

    // ---- set by the caller
    // The product key of the settings, the theme-list folder and the
    // settings folder.
    QString ProductKey;
    QString ThemeListDir;
    QString FilledWordsFile;
    // The longest word that fits (the grid's longer side).
    int MaxDim = 15;
    QString DefCheckList;
    QString hiddenWord;

    // ---- controls
    QTabWidget* Tabs = nullptr;
    QWidget *WordsPage = nullptr, *CluesPage = nullptr, *WordListPage = nullptr, *VocabOptsPage = nullptr,
            *WordSearchOptsPage = nullptr;
    QPlainTextEdit* Strs = nullptr;
    QComboBox* ThemeLists = nullptr;
    QCheckBox* SaveTheme = nullptr;
    QPushButton* ListActWords = nullptr;
    QPushButton* GenListButton = nullptr;
    // The theme-word generator, given the longest length and the last
    // description: false when cancelled, else the description, the words
    // (a word a line) and the length chosen. Unset: the button is hidden.
    std::function<bool(int maxLen, QString& theme, QString& words, int& chosenMaxLen)> GenerateThemeWords;
    void GenListButtonClick();
    QMenu* ActionMenu = nullptr;
    QListWidget* Lists = nullptr;
    QSpinBox *MinLen = nullptr, *MinScore = nullptr;
    TRadioGroup *SqTypes = nullptr, *AllowMust = nullptr, *EquivLetsVocab = nullptr, *EquivLetsWS = nullptr;
    QCheckBox *AvoidVocabSubwords = nullptr, *VocabCheckSubstrings = nullptr;
    QSpinBox* VocabSubStringLen = nullptr;
    QCheckBox *TagDateCheck = nullptr, *AvoidUsedCheck = nullptr, *LaterThanCheck = nullptr;
    QDateEdit *ClueDate = nullptr, *LaterThanDate = nullptr;
    QCheckBox *PlaceDiag = nullptr, *PlaceBack = nullptr, *PlaceOverlap = nullptr, *MustLink = nullptr;
    QCheckBox *AvoidSubwords = nullptr, *WSCheckSubStrings = nullptr, *AvoidRepeats = nullptr;
    QSpinBox *WSSubStringLen = nullptr, *LimitNumber = nullptr, *MaxCheckScore = nullptr;
    QCheckBox *CheckAccidental = nullptr, *BlackListList = nullptr;
    QComboBox* CheckWordList = nullptr;
    QLineEdit* Alph = nullptr;
    QPushButton *OKBut = nullptr, *CancelBut = nullptr, *Savebut = nullptr;
    // "Pala&bra/frase oculta..." (word searches only) and "Editar lista
    // negra...".
    QPushButton *HiddenPhrase = nullptr, *Button1 = nullptr;
    // The font of the active grid, for the hidden phrase.
    QFont HiddenFont;
    // The black-list file that "Editar lista negra..." opens.
    QString BlackListFile;

    // ---- the clue page
    QTableWidget* ClueGrid = nullptr;
    QTableView* DBGrid = nullptr;
    QComboBox* DataName = nullptr;
    QPushButton* ListAct = nullptr;
    TClueTableModel* AllQuery = nullptr;
    // Set by the caller: the database names and references.
    IVocabClueHost* ClueHost = nullptr;
    // The dialog's reference to the chosen database (none while hidden).
    TClueDatabase* ClueDatabase = nullptr;
    // The clues fills used in this run: CSV lines, the word and the clue
    // first; sorted, without duplicates.
    QStringList FilledClues;
    // The clue-date options of the last fill from a database.
    TClueDateUsageOptions ClueDateOptions;
    void AddFilledClues(const QStringList& lines);
    // A clue database is shown on the clue page.
    bool DatabaseSelected() const;
    // Fills the clue grid from CSV text (refused over 2,000,000 bytes).
    bool LoadClueDatabaseStream(const QByteArray& bytes, const std::optional<TEncoding>& encoding);
    void SetClueGridLines(const QStringList& lines);
    std::vector<TClueGridRow> ClueGridRows() const;
    QStringList GetClueDatabaseStrings(bool filterUsed);
    TClueDataList GetClueDataList(bool filterUsed);
    // Shows the chosen database, or the clue grid when none is chosen.
    void DataNameChange();
    void ClueLoadFromFile();
    void SaveCluesAsDatabase();
    void DeleteUsedCluesFromDatabase();
    void ClearClues();
    void SortClues();
    void RemoveUsedClueWords();
    void RemoveUsedClueLines();
    void EquivLettersClick();
    // The clue grid's Delete key: removes a row, never leaving fewer than
    // the first rows.
    void DeleteClueGridRow(int row);
    // The names DataName offers (the selection kept when still there).
    void SetDatabaseNames(const QStringList& names);

    // ---- what OK hands over
    QStringList WdStrs;
    // The lines of the clue grid, when no database is chosen.
    QStringList DBStrings;
    // The word-search options page is the one offered.
    bool WordSearchMode() const;
    // Switches between the vocabulary and the word-search options.
    void SetWordSearchMode(bool on);
    // The hidden phrase's dialog; OK keeps its text in hiddenWord.
    void HiddenPhraseClick();
    // Opens the black-list file with the desktop's opener.
    void Button1Click();
    // The alphabet box's text, as a default (not an edit of the user's).
    void SetDefaultAlphabet(const QString& text);

    // The values of the controls, and the controls from values (the
    // restore of the stored defaults).
    TVocabFillValues GetValues() const;
    void SetValues(const TVocabFillValues& v);
    // "&Guardar opciones".
    void SavebutClick();
    // Reads the stored defaults, when there are any.
    void LoadSettings();
    // "Construir rompecabezas": true when the dialog may close with OK
    // (also run without showing the dialog after a size change).
    bool OKBtnClick();
    // The page-change rule for OK.
    void TabsChange();
    // The focus of the page entered (the clue page shows its database).
    void PageEntered();
    // The active page's index (the options pages count as 3).
    int ActivePage() const;
    void SetActivePage(int page);

    // ---- theme lists and used words
    void SetThemeListNames(const QStringList& names);
    void ThemeListsClick();
    void SaveAsThemeList();
    void SaveThemeChanges();
    void LoadFromFile();
    void ClearList();
    void SortList();
    void RemoveUsedWords();
    void ResetUsedWords();
    // The used-word file of the current source, its words (loaded once per
    // file), whether it holds any, and the words of an accepted fill added
    // to it (written at once).
    QString UsedWordsFileName() const;
    TUsedWordFile& FilledWordsOf(const QString& fileName);
    bool HasFilledWords();
    void AddFilledWords(const QString& fileName, const QStringList& words);
    // Empties the cached list of the file and deletes the file.
    void ClearUsed(const QString& fileName);
    bool WordsChanged = false;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void BuildWordsPage();
    void BuildWordListPage();
    void BuildVocabOptsPage();
    void BuildWordSearchOptsPage();
    void BuildCluesPage();
    void ReleaseClueDatabase();
    void ResetClueGrid(int dataRows);
    bool UsedKey(const QString& key);
    void ShowClueGrid();
    // The word column as wide as its words (never narrower than it starts).
    void FitClueWordColumn();
    bool OnCluesPage() const;
    void UpdateActionMenu();
    void UpdateEnabling();
    bool m_alphEdited = false;
    // The description the theme-word generator was given last in this run.
    QString m_lastTheme;
    bool m_settingAlph = false;
    std::map<QString, TUsedWordFile> m_filled;
    QAction *m_clearItem = nullptr, *m_saveAsItem = nullptr, *m_saveChangesItem = nullptr, *m_loadItem = nullptr,
            *m_sortItem = nullptr, *m_removeUsedItem = nullptr, *m_resetUsedItem = nullptr, *m_equivItem = nullptr,
            *m_removeUsedCluesItem = nullptr, *m_deleteUsedCluesItem = nullptr;
};

// "La grilla ya contiene letras o bloques.": result 1 (go on, the grid as
// the chosen button left it) or 2 (cancel).
class TVocabDeleteDi : public QDialog {
    Q_OBJECT
public:
    explicit TVocabDeleteDi(TGrid* grid, QWidget* parent = nullptr);
    // What the pressed button clears. The dialog clears its grid at once;
    // made without one, it only records the choice, and its caller clears
    // (Clear) once the rest of the command is confirmed too.
    enum class TClearing { None, Letters, LettersAndBlocks, All };
    static void Clear(TGrid& grid, TClearing what);
    TGrid* Grid;
    TClearing Clearing = TClearing::None;
    QPushButton *CancelBut, *KeepBut, *DelLettersBut, *DelLettersBlocksBut, *DelAllBut;
};

// "Debe escribir..." and the other messages of the dialog use this caption.
extern const QString kVocabFillCaption;

} // namespace qlx
