#pragma once
// "Editar Pista": the one window in which the setter writes the clue of a
// word slot: the formatted clue text, the answer as printed and its word
// format, the citation, the number text, tags and the theme flag, and the
// links to other slots, moving from clue to clue. The main window makes one
// at start; the grid's edit-clue command gives it the grid and shows it
// modally.

#include "base/Font.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <QFont>
#include <QPair>
#include <QPoint>
#include <QStringList>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QToolButton;

namespace qlx {

class IAssistantHost;
class IDictLookupPort;
class TClueGridFrame;
class TDictAnswerDi;
class TDictList;
class TGrid;
class TOneClueAssistant;
class TQXRichEdit;
class TSquare;

// The maker's web look-up of a word ("Def Web Lookup" when none is set).
extern const char* const kDefWebLookup;

// What the editor needs of the main window: settings it reads and writes
// and the maker's dictionary program. The defaults stand for "no main
// window" (tests, or a missing dictionary library).
class IClueEditHost {
public:
    virtual ~IClueEditHost() = default;
    // "Clues by direc": Next and Previous run through one direction first.
    virtual bool CluesByDirec() const { return false; }
    virtual bool ShowCharCount() const { return false; }
    virtual void SetShowCharCount(bool /*on*/) { }
    virtual bool NoCitationAdd() const { return false; }
    virtual QStringList ClueDropDefaults() const { return {}; }
    virtual void SetClueDropDefaults(const QStringList& /*items*/) { }
    virtual QStringList UsedTags() const { return {}; }
    virtual void SetUsedTags(const QStringList& /*tags*/) { }
    virtual uint32_t ThemeFillCol() const { return 0x808000; }
    // The dictionary library is loaded (its button and items are shown).
    virtual bool DictLoaded() const { return false; }
    // The word format the dictionary gives an answer (empty: none); form
    // receives its dictionary form when it has one.
    virtual QString DictWordFormat(const QString& /*answer*/, QString& /*form*/) { return {}; }
    // After a clue was loaded: the answer shown in a running dictionary.
    virtual void DictClueLoaded(const QString& /*answer*/, bool /*redoSolution*/) { }
    // Shows a word in the dictionary; with receive, words chosen there are
    // inserted into the clue until the editor hides.
    virtual void DictLookup(const QString& /*word*/, bool /*receive*/) { }
    // The editor hides: the registration as receiver ends.
    virtual void DictEditorHidden() { }

    // Look-ups. The dictionary entries (registry "Dicts").
    virtual void ReadDicts(TDictList& /*list*/) { }
    // "No URLs": web look-ups are off.
    virtual bool NoURLs() const { return false; }
    // "Def Web Lookup": the address of the web search, "%s" for the word.
    virtual QString WebLookupTemplate() const { return QString::fromLatin1(kDefWebLookup); }
    // The custom look-up files (with their folder) and their captions.
    virtual QList<QPair<QString, QString>> CustomLookups() const { return {}; }
    // The program-icon cache of the dictionary buttons (empty: none).
    virtual QString IconCacheFile() const { return {}; }
    // How dictionaries and pages are reached.
    virtual IDictLookupPort& DictPort();
    virtual QFont DatabaseFont() const { return {}; }
    // The word tools of the main window (its anagram and find-word windows)
    // exist; without them their buttons are hidden.
    virtual bool HasWordTools() const { return false; }
    // Gives a word to the anagram window: opened for it, or with onlyIfOpen
    // only when it is already open.
    virtual void ShowAnagrams(const QString& /*word*/, bool /*onlyIfOpen*/) { }
    // The main window's find-word command.
    virtual void FindWords() { }
    // The assistant service's settings (null: none).
    virtual IAssistantHost* Assistant() { return nullptr; }
    // The clue database files of the database folder, and the name shown
    // for a database file.
    virtual QStringList DatabaseNames() const { return {}; }
    virtual QString DatabaseDisplayName(const QString& fileName) const { return fileName; }
};

class TEditDi : public QDialog {
    Q_OBJECT
public:
    explicit TEditDi(QWidget* parent = nullptr, IClueEditHost* host = nullptr);
    ~TEditDi() override;

    // Chooses the slot at the grid's cursor and loads its clue; raises
    // EAbort (after a message when one is due) when no clue can be edited.
    void SetGrid(TGrid* grid);
    TGrid* Grid() const { return FGrid; }
    // Loads the clue of GridSq in direction Across into the controls.
    void SetClue(bool CheckTabs, bool RedoSolution);
    // Writes the controls back into the clue.
    void SaveClue();
    // Inserts text at the caret of the clue text.
    void InsertText(const QString& text);
    // The grid's edit-clue command: SetGrid, then the modal window.
    void EditGrid(TGrid& grid);

    // Set while the review window runs the editor: the window rebuilds
    // itself afterwards, so saving does not ask it to.
    bool ReviewOpen = false;

    // Commands of the buttons and keys.
    void NextClue();
    void PreviousClue();
    void DelButClick();
    void EditLinks();
    void OkButClick();
    void TagButtonClick();
    void ThemeMenClick();
    void ToggleTag(const QString& tag);
    void ShowCharCountMenClick();
    void FormatTextEnter();
    void FormatTextExit();
    void InsertChar(ushort ansiCode);
    void VtlButClick();
    void AnagClick();
    // Opens the character map beside the editor, typing into the clue.
    void InsertCharacter1Click();
    void FindWords();
    // The one-answer assistant, bound to the editor, asks for clues of the
    // answer and follows the editor from answer to answer.
    void GenerateClues();
    TOneClueAssistant* OneClueAssistant() const;
    // The assistant's chosen clue becomes the clue text; next moves on.
    void AssistantUse(const QString& clue, bool next);
    // The assistant's keys move the editor.
    void AssistantMove(bool forward);
    // The word the look-up commands take: the selection of the answer box
    // or of the clue text when it has the focus, else the whole answer; with
    // SelectAnswer the answer box is then focused and selected.
    QString GetLookupWord(bool SelectAnswer);
    // The case commands of the answer and number boxes (tag: 0 first letter
    // upper, 1 initials, 2 upper, 3 lower, 4 title case, 5 dictionary).
    void Capitalize1Click(QLineEdit* box, int tag);
    // Toggles the case of the first letter of the word before the caret.
    void CapWordMenClick();
    void PastePlainClick();
    // The toolkit's paste, the first character upper-cased when pasted at
    // the start of the clue.
    void Paste1Click();
    // The desktop's character map (Ctrl+M), brought forward or started.
    void Charactermap1Click();
    // The clue text's shortcut menu as it stands now (the Menu key and the
    // right button show it).
    std::unique_ptr<QMenu> ClueTextMenu();
    // The citation box's entries become the default entries again (the
    // typed text stays).
    void ReloadCitationDefaults();

    // Hides the dictionary button (no dictionary library).
    void HideDictionaryCommands();

    // The clue database's clues of text.
    void LookupDatabase(const QString& text);
    void UseButtonClick();
    void GoButClick();
    // The chosen database becomes the grid's and is looked up.
    void DatNameClick();
    // Lists the databases and selects the grid's.
    void FillDatabaseNames();
    // "Agregar pista actual...": the clue on screen into the database.
    void ClueFrameDatAddThisClick();
    // The dictionary buttons, from the registry; with cache the icons come
    // from the icon cache when it holds them.
    void SetDictButtons(bool cache);
    // The buttons again for Dicts as it stands (after an entry was added,
    // renamed, changed or removed); with cache the icons may come from the
    // icon cache.
    void MakeDictButtons(bool cache);
    void DeleteDictButs();
    void SaveIconCache();
    void ClearIconCache();
    void DoDictLookup(int index);
    void URLButClick();
    void IndButClick();
    // Custom look-up menu i (built on first use).
    QMenu* ShowInds(int index, bool popup = true);
    void CiteTextDblClick();
    int LookupMenusBuilt() const;
    // The custom look-ups in menu order: (file, caption). Setting them
    // rebuilds both look-up menus (the positions are the items' numbers)
    // and enables the look-up button while any is left.
    QList<QPair<QString, QString>> CustomLookups() const;
    void SetCustomLookups(const QList<QPair<QString, QString>>& lookups);

    // State (see the window's description).
    TGrid* FGrid = nullptr;
    TSquare* GridSq = nullptr;
    int GridSqPos = 0;
    bool Across = true;
    bool WantDirec = true;
    QString UnformatWord;
    bool IsComplexSlot = false;
    QString EditingLight;
    QString StartCiteText;
    QStringList StartTags, CurTags;
    bool StartTheme = false, CurTheme = false;
    bool DoingNew = false, Changing = false;
    QPoint OrigGridPos;

    // Controls (object names as the window's description gives them).
    QLineEdit* TheLight = nullptr;
    QLineEdit* FormatText = nullptr;
    QComboBox* CiteText = nullptr;
    TQXRichEdit* ClueText = nullptr;
    QLineEdit* NumberEdit = nullptr;
    QLabel* NumberLabel = nullptr;
    QLabel* CharCount = nullptr;
    QTabBar* DirTabs = nullptr;
    QToolButton* TagButton = nullptr;
    QLabel* TagList = nullptr;
    QToolButton* VtlBut = nullptr;
    QToolButton* AssistBut = nullptr;
    // Look-up controls.
    QToolButton* URLBut = nullptr;
    QToolButton* IndBut = nullptr;
    QMenu* IndMenu = nullptr;
    QMenu* VoidMenu = nullptr; // "Vacío": the shortcut menu's custom look-ups
    QComboBox* DatName = nullptr;
    QLineEdit* DatLookup = nullptr;
    QPushButton* GoBut = nullptr;
    TClueGridFrame* ClueFrame = nullptr;
    QPushButton* UseButton = nullptr;
    QLabel* DatNum = nullptr;
    QLabel* ClueLab2 = nullptr;
    std::unique_ptr<TDictList> Dicts;
    std::vector<QToolButton*> DictButtons;
    TDictAnswerDi* DictAnswer = nullptr;
    QString CacheFile;
    QToolButton* AnagBut = nullptr;
    QToolButton* PatternBut = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildWindow();
    void BuildLookups(QHBoxLayout* bar, QVBoxLayout* layout);
    void UpdateDatabaseControls();
    void UpdateDatNum();
    void ShowDictAnswer(const QString& name, const QString& answer);
    bool ReadIconCache(const QString& file);
    void BuildCustomLookups();
    void RebuildLookupMenus();
    void ShowCapsMenu(QLineEdit* box, const QPoint& at);
    QAction* AddCommand(QToolButton** button, const QString& name, const QString& hint, const QKeySequence& key,
                        void (TEditDi::*handler)());
    // The answer fields of the slot at GridSqPos in direction Across.
    void RecomputeAnswer();
    // ApplyWordFormat of the lower-cased answer with a format.
    QString DefaultRendering(const QString& format) const;
    bool LightMatches(const QString& text) const;
    bool Editable(const TSquare* sq, bool across) const;
    void RebuildTabs();
    void ChangeTab(int index);
    void MoveTo(bool forward);
    void Finish(bool clueModified);
    void TheLightChange();
    void ChangeFormat();
    void UpdateTagDisplay();
    void UpdateCharCount();
    void SetLightColor(bool matches);
    void ToggleFormat(int which);
    // Runs a command; a refusal (EAbort) ends it quietly.
    void Guarded(const std::function<void()>& fn);
    QString DirectionWord(bool across) const;

    IClueEditHost* m_host;
    IClueEditHost m_noHost;
    QMenu* m_tagPopup = nullptr;
    QAction* m_charMapAct = nullptr;
    std::vector<QAction*> m_symbolActs; // "Insertar símbolo", in menu order
    QAction* m_showCount = nullptr;
    bool m_vtlHidden = false;
    QHBoxLayout* m_dictBar = nullptr;
    struct TLookupFile {
        QString File, Caption;
        std::unique_ptr<QMenu> Menu;
    };
    std::vector<TLookupFile> m_lookupFiles;
    std::vector<int> m_lookupHistory;
    QPointer<TOneClueAssistant> m_oneClue;
};

// The one clue editor of the program (null before the main window made it).
TEditDi* ClueEditor();
void SetClueEditor(TEditDi* editor);

} // namespace qlx
