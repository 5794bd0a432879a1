#pragma once
// The puzzle window: one MDI child of the main window that owns exactly one
// grid and the widget that shows it. It writes the puzzle (the native file,
// the crash-recovery copy), runs Save As, saves the puzzle as a template or
// lays a template's settings over it, and asks before it closes.

#include "base/Hints.h"
#include "base/PuzzleTypes.h"
#include "fill/FillThread.h"
#include "grid/GridPorts.h"
#include "grid/GridServices.h"

#include <QDateTime>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QPoint>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QIODevice;
class QLabel;
class QMenu;
class QScrollArea;
class QTimer;

namespace qlx {

class TFont;
class TGrid;
class TGridControl;
class TSideLabels;
class TGridDialogs;
class TGridPropDialog;
class TMain;
class TAutoFill;
class TProSettings;
class TVocabDi;

enum class TFillType : uint8_t { fillVocab, fillWordSearch };

// The hint bits of the hints that tell about a fill while it runs: the
// automatic fill's and the vocabulary and word-search fills'.
constexpr int32_t kFillHintBit = 16;
constexpr int32_t kVocabFillHintBit = 1;

// Private messages of the puzzle window, handled on the main thread after
// the handler that posts them has returned.
constexpr int UM_REFILL = 1610;
constexpr int UM_AFTERACTIVATE = 1612;
constexpr int UM_MAKEVOCAB = 1615;
constexpr int UM_ENABLEACTIVATE = 1616;
constexpr int UM_CLEARBACKGROUNDFILLER = 1626;

class TCWWin : public QMdiSubWindow, public IGridHost, public IFillHost, public IGridEditServices {
    Q_OBJECT
public:
    // A window with a grid of GridW columns and GridH rows. While the main
    // window makes hidden windows (batch work, template copies) the window
    // stays a plain invisible window outside the MDI area.
    TCWWin(TMain* main, int GridW, int GridH);
    ~TCWWin() override;
    // Gives the grid's clue database back to the main window's pool (the
    // window closes, or the main window ends before its windows).
    void ReleaseDatabase();
    // The whole grid with its margins and the window's frame, within the
    // MDI area: the size cascading and a new window not maximized take.
    QSize sizeHint() const override;

    TGrid* TheGrid = nullptr;
    TGridControl* Control = nullptr;
    QPoint WheelAccum;
    bool NotDoActivate = false;
    int CWMargin = 15;
    int FillTime = 0;
    TFillState FillerState = TFillState::NoFill;
    uint32_t LastVocabFill = 0;
    // Last-write time of the file right after this window saved or opened
    // it; invalid when unknown.
    QDateTime SavedTime;
    TFillType LastFillType = TFillType::fillVocab;
    bool NoSaveConfirmed = false;
    bool IsTemporaryForm = false;

    // Fits the main window to this puzzle and shows the window.
    void SetWindowSizes();
    // The screen zoom in percent of the puzzle's cell size.
    void SetZoom(int Z);
    // The screen cell size of a zoom for a picture cell size (hundredths of
    // a millimetre).
    static int ZoomCellSize(int Z, int puzSize);
    // The main window's zoom buttons for this window's zoom.
    void CheckZoomButtons();
    bool ZoomInAllowed() const;
    bool ZoomOutAllowed() const;
    // The vertical wheel (WheelDelta in eighths of a degree, positive away
    // from the user): scrolls, or with Ctrl zooms. False: the event was left
    // to others (a small delta still accumulating, or a zoom during a fill).
    bool FormMouseWheel(Qt::KeyboardModifiers Shift, int WheelDelta);
    // The horizontal wheel (positive to the right); keysDown: a mouse
    // button, Shift or Ctrl is held. True: the event is taken.
    bool HorizontalWheel(bool keysDown, int WheelDelta);
    // The scroll step of one wheel notch, in pixels.
    int WheelStep() const;
    // Both scroll bars to 0.
    void ScrollToTopLeft();
    QScrollArea* GridScrollArea() const;

    // The whole native file: header and body. ForBackup keeps the puzzle
    // marked as changed.
    void Save(QIODevice& S, bool ForBackup);
    // A crash-recovery copy (the puzzle stays marked as changed).
    void SaveTemporary(const QString& Filename);
    // The save command; true when the puzzle was written. Template only
    // suppresses the Save As that otherwise follows a failed save.
    bool FileSave(bool Template);
    // The puzzle in the XML puzzle format, into S (none: only checks that
    // it can be written). NoErr raises XMLException instead of showing the
    // writer's error; otherwise the error is shown and EAbort raised.
    void SaveXML(QIODevice* S, bool NoErr, bool ExcludeSolution, bool ExcludeCitation, int PictureOpt);
    // Save As; true when the puzzle was written under the chosen name.
    bool Saveas1Click();
    // Saves the puzzle as a template of the template folder.
    void SaveasTem();
    // Lays the settings of a chosen template over the puzzle.
    void ApplyTem();
    // The print dialog for this puzzle; prints unless it is cancelled.
    // False when nothing was printed: the dialog was cancelled or the
    // printing failed (the user was told).
    bool Print1Click();

    // Whether a running fill may be cancelled (it is then stopped).
    bool CanTerminateApp();
    // The close query: false keeps the window.
    bool FormCloseQuery();
    // The program's close was refused by another window after this one
    // agreed: the window stays, activates again and is no recent file.
    void CloseRefused();

    // The window's caption: the file's display name and the changed mark.
    void UpdateCaption();
    // Sets the caption again, so that the main window's title of a
    // maximized puzzle shows it.
    void RefreshTitle();

    // ---- IGridHost
    bool DefShowNumbers() const override;
    void SetDirectionButton(const QString& caption) override;
    void SetLockPanel(const QString& text, const QString& fontName, int pointSize) override;
    void CursorStatusChanged() override;
    // The grid became a word search or a sudoku: no clue menu, and the
    // tool bars and status line of its new kind.
    void HideClueMenu() override;
    void PuzzleKindChanged();
    bool MakeHiddenMDI() const override;
    void StatusMsg(const QString& text) override;
    void GridMarkedChanged() override;
    void SetPositionPanel(const QString& text) override;
    void ChangedMarkToggled() override;
    void UndoListChanged() override;
    void ShowHintOnce(const QString& caption, const QString& text, const QString& hintKey, int helpTopic) override;
    bool NoOrphaning() const override;
    bool VocabFillRunning() const override;
    TColor StyleCheckCol() const override;
    QString StatusText() const override;
    TGridInsightOptions GridInsightOptions() const override;
    TWordList* WordListNamed(const QString& name) override;
    const TWordListNameList* OpenWordLists() const override;
    std::vector<TWordList*> PuzzleFillLists(const TGrid& grid) override;
    std::optional<TListUsageSettings> ListUsageSettings() const override;
    void SetListUsageSettings(const TListUsageSettings& s, bool saveDefault) override;
    // Stores changed grid-insight choices in the program's settings.
    static void StoreGridInsightOptions(TMain& main, const TGridInsightOptions& o);
    bool GridWindowVisible() const override;
    // The review window (shell/CWWinReview.cpp).
    void ReviewChanged(TGrid& grid) override;
    void ShowReview(TGrid& grid) override;
    TDefDatClue DefDatClue() const override;
    bool ShowRecentCluesFirst() const override;
    bool UseDatabaseWordFormat() const override;
    bool UppercaseFillIns() const override;
    void DictionaryClueCommand() override;
    TCluePrintoutRec CluePrintout() const override;
    void UpdateStatistics(TGrid& grid) override;
    void SetCluePrintout(const TCluePrintoutRec& rec, bool saveAsDefault) override;
    void ShowHintOnceBit(const QString& caption, const QString& text, int32_t hintBit, int helpTopic) override;
    // A one-time hint of this window (the two above, and a file's notice on
    // opening): held while the window has not yet painted its grid.
    void ShowHintOnceRequest(const HintRequest& request);
    TGridWordSettings WordSettings() const override;
    void SetGlobalDefaultList(const QString& name) override;
    QString OfferedListName() const override;
    // The word black list of the theme-list folder ("blacklist.txt").
    std::optional<QStringList> LoadBlackList() const override;
    bool RightDownToggle() const override;
    QString NoClueTxt() const override;
    TUpperCaseAnswers UppercaseAnswers() const override;

    // ---- IGridEditServices (CWWinWordLists.cpp)
    bool CheckEditView(TGrid& grid) override;
    bool RemoveFromDefaultWordList(TGrid& grid, const QString& word) override;

    // ---- clipboard copies and the clue text routes (CWWinClipboard.cpp)
    // Copies the puzzle in the form of a copy item's tag (a TExportWhat):
    // 3 to 6 put the list as plain text and RTF together.
    void DoClipboardCopy(int tag);
    // The copy items that this window can serve.
    static bool ClipboardCopyBuilt(int tag);
    // "Pe&gar": the clipboard's word into the grid.
    void DoPaste();
    // "Importar pistas para el puzzle...": clues from a text file.
    void ImportClueMenClick();
    // "&Exportar...": the export dialog for this puzzle.
    void Export1Click();
    // A saved export setting or group into a file (none: the user chooses).
    void ExportSetting(const QString& settingFile, const QString& fileName);
    void ExportSettingGroup(const QString& groupFile, const QString& fileName);

    // ---- fill control (CWWinFill.cpp)
    // The running fill engine (null when none): the automatic filler or a
    // vocabulary filler. The window owns it and frees it once its thread has
    // ended.
    std::unique_ptr<TFillThread> Filler;
    // The running automatic filler, or null.
    TAutoFill* AutoFiller() const;
    QTimer* FillTimer = nullptr;
    // The grid showed its numbers before the fill (they are hidden while it
    // runs), and the name of the fill's first list.
    bool FillOrigNumbered = false;
    QString FillListName;
    // Why the last fill found nothing (empty when it did not fail), and the
    // minimum score it ran with.
    QString FillFailText;
    int FillMinScore = 0;
    // "AutoRellenado": a fill with the puzzle's stored choices.
    void AutoFillMenuClick(QAction* Sender = nullptr);
    // "Rellenar grilla...": the fill dialog, then the fill.
    void DoFillGrid(bool tryAgain = false);
    // After a fill that found nothing: why, and whether to try again (the
    // fill dialog opens on Yes).
    bool AskFillAgain();
    void DoFillGrid(QAction* Sender);
    void SetUpFill(const TProSettings& Settings, const TAutoFillRec& FillSettings);
    // Starts a fill from the lists at ListInd of the main window's lists;
    // ThemeInd: a theme list among them, ThemeListInd: a theme-list file
    // among the main window's theme lists (-1 none).
    void StartFill(const std::vector<int>& ListInd, int ThemeInd, int ThemeListInd, const TAutoFillRec& FillSettings);
    // The theme list the settings name, then StartFill; false (after a
    // message) when it is not there.
    bool StartFillWithTheme(const std::vector<int>& ListInd, const TAutoFillRec& FillSettings);
    // A fill command of the fill panel (codes of TFillCommand).
    void FillStateChange(int AQuit, bool ctrl);
    void EndFilling();
    // The fill time ("m : ss") in the first panel of the status bar.
    void ShowFillTime();
    void StartFillClock();
    // The running fill goes back to its first slot and on with the next
    // word there.
    void RefillFromBeginning();
    // ---- IGridHost: the grid's keys during a fill
    void PressFillButton(TFillButton button) override;
    QString FillEngineStatus() const override;
    // ---- IGridHost: the automatic fill
    QStringList FillWordListNames() const override;
    QStringList ThemeListNames() const override;
    QString ThemeListFolder() const override;
    void FillDialog(TGrid& grid, bool tryAgain) override;

    // ---- IFillHost
    void FillStatus(const QString& text) override;
    void RefreshFillStats() override;
    void RefreshWordsUsed() override;
    void ShowFillWords() override;
    void ShowFillLetters(const std::vector<std::pair<int, QString>>& cells) override;
    void ShowFillFound(const QString& status) override;
    void ResumeFillingDisplay(const QString& status) override;
    int FillMessage(const QString& text, int buttons, int icon) override;
    void FinishFilling(const TFillOutcome& outcome) override;
    int FillSeconds() const override { return FillTime; }
    void Beep() override;
    void PostRefill(bool tryAgain) override;
    void FillError(const QString& text) override;
    void FillStartDone() override;
    void FillSearchStarts() override;
    bool FillWindowActive() const override;
    void FillHistoryChanged() override;
    bool WordsUsedWindowShown() const override;
    void ShowWordsUsedWindow(const QStringList& used, const QStringList* unused, bool onlyIfVisible) override;
    void FreeFormFillEnded(bool reopenSetup) override;

    // ---- vocabulary puzzles (CWWinVocab.cpp)
    // "Crear puzzle de vocabulario...": the set-up dialog, then the fill;
    // without a sender (a restart or the wizard's request) the dialog opens
    // on the grid as it is.
    void VocabMenClick(QAction* Sender = nullptr);
    void InsCharMenClick(QAction* Sender = nullptr);
    void ClueGenMenuClick(QAction* Sender = nullptr);
    // "Crear sopa de letras...": the set-up dialog in its word-search form,
    // then the fill.
    void WordSearchMenClick(QAction* Sender = nullptr);
    // "Palabras clave..." (also the grid's new keyword, selected in the
    // dialog) and "Palabra oculta (cuadrados no usados)..." (CWWinWordSearch.cpp).
    void KeywordMenClick(QAction* Sender = nullptr);
    void KeywordCommand(TKeyWord* keyword) override;
    void HiddenMenClick(QAction* Sender = nullptr);
    // A fill cancelled for a new size hands over to the main window, which
    // opens the wizard at the new size.
    bool NewSizeOnEnd = false;
    // The set-up dialog of vocabulary puzzles, made and its stored defaults
    // read on first use.
    TVocabDi* GetVocabDialog();
    // The vocabulary set-up when it was opened, else null.
    static TVocabDi* ExistingVocabDialog();
    // The words an accepted vocabulary fill used, and the used-word file
    // of its source.
    QStringList m_vocabFilledWords;
    QString m_vocabUsedWordsFile;

    // ---- menus (CWWinMenus.cpp): "&Editar", "Grilla", "Palabras" and
    // "Pista", which the main window shows after its File menu while this
    // window is active, and the hidden fill menu whose shortcuts act on the
    // window while it has the focus.
    QMenu* EditMenu = nullptr;
    QMenu* GridMenu = nullptr;
    QMenu* WordsMenu = nullptr;
    QMenu* ClueMenu = nullptr;
    QMenu* FillMenu = nullptr;
    // The four menus of the menu bar, in their order.
    QList<QMenu*> MenuBarMenus() const;
    // The items of the hidden fill menu, whose keys the main window carries.
    QList<QAction*> WindowKeyItems() const;
    // A menu item by its object name (null when there is none).
    QAction* MenuItem(const QString& name) const;
    // The menu item runs a command of its own (its table line has a handler).
    static bool HasMenuHandler(const QString& name);
    // Runs the opening handler of a menu or submenu, as opening it does.
    void RunOpeningHandler(QMenu* menu);
    // Runs the opening handlers of the menus that hold the item with this
    // shortcut, if any.
    void RefreshShortcutItem(const QKeySequence& key);
    // Opening handlers: they set the items' visible, enabled and checked
    // states.
    void UpdateEditMenu();
    void GridMenuClick();
    void WordsMenuClick();
    void ClueMenuClick();
    void Viewpuzzle1Click();
    void LockSubMenClick();
    void SelectAllMenClick();
    void Deleteall1Click();
    // ---- activation and private messages (CWWinActivate.cpp)
    // The window became the active puzzle window: the status bar shows its
    // fill or grid, and the follow-up is posted.
    void DoActivate();
    // Posts a private message to this window.
    void PostMessage(int msg, int wParam, int lParam);
    // The puzzle window activated last (null when it has gone).
    static TCWWin* LastActivated();
    // How long a restart of a fill waits before it looks at the engine again.
    static constexpr int RefillRecheckMs = 10;

    // Enables (En) or disables the commands that must not run during a fill.
    void SetMenuForFill(bool En);

    // ---- the window's own commands (CWWinCommands.cpp); Sender is the
    // clicked item (its tag and check mark), null when called directly.
    void Undo(QAction* Sender = nullptr);
    // Something to undo, and nothing (a fill, a lock) refuses it.
    bool CanUndo() const;
    void CopySelectedMenClick(QAction* Sender = nullptr);
    void DeleteMenuClick(QAction* Sender = nullptr);
    void DelWMenClick(QAction* Sender = nullptr);
    void SelWordClick(QAction* Sender = nullptr);
    void SetThemeMenClick(QAction* Sender = nullptr);
    void DoAcMenClick(QAction* Sender);
    void Squareproperties1Click(QAction* Sender = nullptr);
    void ChangecaseMenClick(QAction* Sender = nullptr);
    void InsertMultiLetter(QAction* Sender = nullptr);
    void SelSymSqMenClick(QAction* Sender = nullptr);
    void SelMenClick(QAction* Sender);
    void SelUncheckedMenClick(QAction* Sender = nullptr);
    void SelLetVisMenClick(QAction* Sender = nullptr);
    void SelCircledMenClick(QAction* Sender = nullptr);
    void SelRebusMenClick(QAction* Sender = nullptr);
    void SelKeyWordMenClick(QAction* Sender);
    void SelCornerTextMenClick(QAction* Sender = nullptr);
    void MoveNumbersMenClick(QAction* Sender = nullptr);
    // Pictures on cells: from the clipboard, and from a picture file.
    void PasteImage1Click(QAction* Sender = nullptr);
    void Insertimagefromfile1Click(QAction* Sender = nullptr);
    // A picture file placed on this puzzle through the paste dialog; a
    // picture that cannot be read is reported.
    void PastePictureFile(const QString& fileName);
    void DoChangeSym(QAction* Sender);
    void TwoLetCheckClick(QAction* Sender);
    void LockSquareMenClick(QAction* Sender);
    void LockGridMenClick(QAction* Sender = nullptr);
    void LockPatternMenClick(QAction* Sender = nullptr);
    void LockBarsMenClick(QAction* Sender = nullptr);
    void UnlockMenClick(QAction* Sender = nullptr);
    void SetPuzzleView(QAction* Sender);
    void HideEditNumbersMenClick(QAction* Sender = nullptr);
    void FlipMenClick(QAction* Sender = nullptr);
    void FillRandLetMenClick(QAction* Sender = nullptr);
    void BarsRoundCluesClick(QAction* Sender = nullptr);
    void RemoveBlanks1Click(QAction* Sender = nullptr);
    void DoClearLetters(QAction* Sender = nullptr);
    void NonThemeDelMenClick(QAction* Sender = nullptr);
    void RemBlockMenClick(QAction* Sender = nullptr);
    void DelBarsMenClick(QAction* Sender = nullptr);
    void DelKeyWordsMenClick(QAction* Sender = nullptr);
    void NewCodeMenClick(QAction* Sender = nullptr);
    void SeqCodeMenClick(QAction* Sender);
    void CodeHintMenClick(QAction* Sender = nullptr);
    void CheckSudokuMenClick(QAction* Sender = nullptr);
    void VantrelMenClick(QAction* Sender = nullptr);
    // "AutoBúsqueda" and its variants: the grid's auto-find in the typing
    // direction with the item's tag (0 fitting, 1 any length, 2 up to the
    // trailing blanks).
    void AutoFindClick(QAction* Sender);
    // "Encontrar Palabra...": the main window's find-word window.
    void FindWordClick(QAction* Sender = nullptr);
    // "Anagrama...": the anagram window with the focus in its word box.
    void Anagram1Click(QAction* Sender = nullptr);
    void WordListManager1Click(QAction* Sender = nullptr);
    void ViewEditScoreMenClick(QAction* Sender = nullptr);
    void PuzWdScoreMenClick(QAction* Sender = nullptr);
    // Shows or closes the grid-insight window for this puzzle.
    void GridInsightMenClick(QAction* Sender = nullptr);
    // "Palabras &y estadísticas de palabras..." and "Revisar palabras
    // accidentales...": the statistics window at the page of the item's tag.
    void WdStatMenClick(QAction* Sender = nullptr);
    // "Cambiar uso de lista...": the word-list usage dialog.
    void ListUsageMenuClick(QAction* Sender = nullptr);
    void EditClueMenuClick(QAction* Sender = nullptr);
    void LinkMenuClick(QAction* Sender = nullptr);
    void ReviewCluesMenuClick(QAction* Sender = nullptr);
    void ClueFontMenuClick(QAction* Sender = nullptr);
    // The menu items of the paste and clue-import commands.
    void DoPaste(QAction* Sender);
    void ImportClueMenClick(QAction* Sender);
    void ResortMenClick(QAction* Sender = nullptr);
    void AddPuzCluesMenuClick(QAction* Sender = nullptr);
    // "Adm. de base de datos...": the manager window on this puzzle's database.
    void Browseclues1Click(QAction* Sender = nullptr);
    // "Usar pistas desde base de datos...": unclued answers take clues from
    // a chosen database, which may become the puzzle's own.
    void AddDataCluesMenClick(QAction* Sender = nullptr);
    void DelCluesMenClick(QAction* Sender = nullptr);
    // The accept shortcut of a fill (Alt+S, Alt+P).
    void a1Click(QAction* Sender = nullptr);
    // ---- view commands (CWWinView.cpp)
    // "&Copiar" (tag 0) and "Cor&tar" (tag 1) of the current word.
    void CopyWord(QAction* Sender = nullptr);
    // The text that copying the word through pos puts on the clipboard.
    static QString CopyWordText(const TGrid& g, const QPoint& pos, bool across);
    // "&Fuente...": the grid's letter font (face, style, script).
    void Font1Click(QAction* Sender = nullptr);
    // "Fuente..." of a word search: the font of its clue list.
    void WordSearchClueFontClick(QAction* Sender = nullptr);
    void SetGridFont(const TFont& font);
    // ---- the window's small dialogs (CWWinDialogs.cpp)
    // "Cambiar el tamaño...": a new window with part of this grid.
    void Resize1Click(QAction* Sender = nullptr);
    // "S&ustituir letras...".
    void RepLetmenClick(QAction* Sender = nullptr);
    // "Código personalizado...".
    void CustomCodeMenClick(QAction* Sender = nullptr);
    // "Rellenar bloques alternos...".
    void FillBlocksMenClick(QAction* Sender = nullptr);
    // "Generar patrón...": the block-pattern generator dialog on the grid.
    void GenPatternMenClick(QAction* Sender = nullptr);
    // The same, asking for the cryptic style (from the block-fill dialog).
    void GenPattern(bool wantCryptic);
    // ---- grid libraries (CWWinGridLibrary.cpp)
    // "Usar biblioteca de grilla...": library patterns tried in this grid.
    void DoUseGridLib(QAction* Sender = nullptr);
    // "Agregar a biblioteca de grilla...": this grid's pattern stored.
    void AddGridLibClick(QAction* Sender = nullptr);
    // "Agregar patrones desde archivos...": the patterns of puzzle files.
    void AddGridPatsClick(QAction* Sender = nullptr);
    // "Gestor de Biblioteca de Grillas...": the grid-library manager.
    void GridLibraries1Click(QAction* Sender = nullptr);
    // "Información del rompecabezas" for this grid (owner: this window when
    // null; another owner hides the copyright box).
    void ShowInfo(QWidget* owner = nullptr);

    // ---- grid properties (GridPropDialog.cpp): the dialog for this grid
    // (from a label: on its "Avanzado" page) and its values into the grid.
    void ChangeGridProperties(QObject* Sender = nullptr);
    void Properties1Click(QAction*) { ChangeGridProperties(nullptr); }
    void SetGridProp(TGridPropDialog& D);
    // True when the grid is outside its edit view (the user has been told).
    bool CheckEditView();

signals:
    // The fill state changed (the main window shows or hides its fill panel).
    void fillStateChanged();
    // The grid's changed state may differ from the caption's mark.
    void changedStateMayDiffer();

protected:
    // Private messages posted to the window (the new-puzzle wizard's sudoku
    // fill once the wizard has closed).
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handlers of the private messages; false for a message that is not
    // the window's own.
    bool HandleMessage(int msg, int wParam, int lParam);
    void AfterActivate();
    void Refill(int wParam, int lParam);
    void CreateMenus();
    // The items a running fill keeps disabled.
    void ApplyFixedStates();
    bool IsActiveForm() const;
    // The vocabulary and word-search fills (CWWinVocab.cpp). The set-up
    // dialog shows, or is confirmed unseen when the fill starts again at a
    // new size (then nextChanging); false when the user cancelled.
    // beforeShow runs just before the dialog shows.
    bool RunVocabDialog(TVocabDi& d, bool& nextChanging, const std::function<void()>& beforeShow = {});
    // The filler made from the dialog's choices runs: the fill clock, the
    // tool bar and the fill panel follow, and the hint shows unless the fill
    // started again at a new size.
    void StartVocabFill(std::unique_ptr<TFillThread> filler, uint32_t lastVocabFill, bool nextChanging,
                        const QString& hintCaption, int helpTopic);

    bool WriteFile(const QString& fileName, const QByteArray& bytes);
    // The copyright line under the grid and the page margins around it,
    // after each change of the cell size.
    void UpdateCopyrightLabel();
    void SetPageMargins(int bottom);
    // The window's size for the grid and the margin under it (bottom).
    void FitToGrid(int bottom);

    TMain* m_main;
    std::unique_ptr<TGridDialogs> m_dialogs;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
    TSideLabels* m_sideLabels = nullptr;
    QLabel* m_copyrightLabel = nullptr; // made when first shown
    bool m_hidden = false;
    // Notices asked for before the grid's picture first reached the screen
    // (while a file opens): they show once it has, so that none stands over
    // a window still half drawn.
    bool HoldsNotices() const;
    void ShowHeldNotices();
    std::vector<HintRequest> m_heldNotices;
};

// The puzzle window of a grid (null for an off-screen grid).
TCWWin* GetGridWindow(const TGrid* grid);

} // namespace qlx
