#pragma once
// The main window: a multiple-document frame that holds every puzzle window,
// the settings of the product key, the loaded word lists and the maker's
// dictionary library. Its creation reads the settings and queues the
// deferred start; its destruction writes the settings back.

#include "platform/DictLib.h"
#include "settings/MainSettings.h"
#include "settings/ProductRegistry.h"
#include "settings/StartLanguage.h"
#include "shell/Backup.h"
#include "shell/StartWizardHost.h"
#include "base/Templates.h"
#include "clues/ClueDatabasePool.h"
#include "grid/GridFileTypes.h"
#include "wordlists/WordListList.h"
#include "wordlists/WordToolsHost.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QIODevice;
class QMdiArea;
class QToolBar;
class QMenu;
class QAction;
class QTimer;

namespace qlx {

class ICharMapHost;

class IStartupPorts;
class TCWWin;
class TRecovery;
class ICrashReportSource;
class TMainPrinting;
class TStatDi;
struct TFillWdsServices;
class TGridLibraryDi;
class IGridLibraryHost;
class IPlacementStore;
class TGrid;
class TWordFindDiQX;
class TAutoFindDi;
class TAnagDi;
class TWordListDi;
class TNotepadDi;
class TCommandServer;
class TPrefDi;
enum class TMacroResult;
struct TCommandRequest;
class IPrintHost;
struct TAddPuzCluesServices;

// The foreign puzzle formats, read by the export subsystem's readers.
enum class TForeignFormat { AppletXml, AppletScript, Across, Maestro, Crossdown, TextPuzzle, IPuz };

// A reader of a foreign format: builds one puzzle window from the named
// template (the default one when empty) and returns it, or shows its own
// message and raises EAbort.
using TForeignReader
    = std::function<TCWWin*(TForeignFormat format, const QString& fileName, const QString& templateSel, bool forSolve)>;

// The file types of the open dialog of puzzle files.
QString OpenDialogFilter();

// The display form of a file name in the recent-files menu and captions.
QString ShortenPathForDisplay(const QString& fileName);

// What the entry hands to the main window's creation.
struct TMainStart {
    QString exeDir; // program folder (install prefix), no trailing "/"
    TStartLanguage language; // of config.ini
    TProductEnv productEnv; // folders for a first start
    IStartupPorts* ports = nullptr;
    QStringList args; // command-line arguments, without the program
    QPointer<QWidget> splash; // shown since splashClock started
    QElapsedTimer splashClock;
    int splashMinimumMs = 1200;
};

class TMain : public QMainWindow, public IClueDatabasePool {
    Q_OBJECT
public:
    explicit TMain(QWidget* parent = nullptr);
    ~TMain() override;

    QMdiArea* MdiArea() const { return m_mdi; }

    // Creation: opens the product key (a first start copies the machine
    // settings; a missing installation raises ENotInstalled), reads the
    // settings, loads the word lists and queues the deferred start.
    void DoOnCreate(TMainStart start);
    // Shut-down: unregisters the dictionary library, frees the lists and,
    // unless NoSaveSettings, writes the settings back. Runs once.
    void DoOnDestroy();

    // Hands the settings just read to the parts of the program that keep
    // their own copy: the no-URLs flag, the minimum find score, the hints
    // switched off.
    void ApplyMainSettings();
    // The first start of a user ("Use Count" 0).
    void FirstRunSetup();
    // Once ("V11fullinst" -1): offers to turn the old comma-separated clue
    // files of the database folder into clue databases. Errors are ignored.
    void OfferOldClueConversion();
    // The fill settings kept between runs (the AutoRellenado choices among
    // them), in "FillSettings.ini" beside the settings file.
    QString FillSettingsFile() const;
    void LoadFillSettings();
    void SaveFillSettings();

    // The product key, opened anew on every call.
    std::unique_ptr<TRegistry> Registry() const;
    int32_t ReadRegInt(const QString& name, int32_t def) const;
    QString ReadRegString(const QString& name) const;
    void SaveRegString(const QString& name, const QString& value) const;
    void SaveReg(const QString& name, bool value) const;
    void SaveRegInt(const QString& name, int32_t value) const;

    // Window placements in the product key ("Pos " + name and the panels'
    // "PosP" values); nothing is written once NoSaveSettings is set.
    void SaveSize(QWidget* form, const QString& name, QWidget* panel = nullptr, QWidget* panel2 = nullptr) const;
    bool GetSize(QWidget* form, const QString& name, const QString& widHi = QString(), QWidget* panel = nullptr,
                 QWidget* panel2 = nullptr) const;
    bool GetSizeOnly(QWidget* form, const QString& name) const;

    // Word lists of the list folder (and, unless noThemes, the theme lists).
    void LoadWordLists(bool noThemes);
    void ReadThemeLists();
    // The settings folder, with trailing "/".
    QString AppDataPath() const;
    // Binds the dictionary library; hides the dictionary commands without it.
    void CheckVantrel();
    // Shows or hides the tool bar's puzzle commands.
    void UpdateButtons(bool enable);
    // Tells the deferred start has run (the splash is gone).
    bool Started() const { return m_started; }
    // Shown after the deferred start; mirrors the puzzle commands' state.
    bool PuzzleCommandsShown() const { return m_puzzleCommandsShown; }

    // The end of the user's session: true when the program may end. With
    // recovery copies on, no save question is asked: the copies are written.
    bool QueryEndSession();

    // The deferred start (private message 1608), queued by DoOnCreate.
    Q_INVOKABLE void DeferredStart();

    // ---- opening puzzles (OpenFiles.cpp). AForm returns the puzzle window,
    // null when none was made. Failures that were shown raise EAbort.
    void OpenFile(const QString& AName, bool AsTemplate, bool AsForOverlay, TCWWin*& AForm,
                  const QString& TemplateSel = QString());
    void ReadFrom(QIODevice& S, bool AsTemplate, bool AsForOverlay, TCWWin*& AForm, bool ForSolve);
    // A new untitled puzzle from template Ix of TemplateList, or from AFile
    // when not empty, at the grid size Size ((0, 0): the file's own size).
    TCWWin* GetNewForm(int Ix, QPoint Size, const QString& AFile);
    void OpenDefTemplate(TCWWin*& AForm);
    void LoadTemplateLists();
    bool HasTemplate(const QString& ATem) const { return TemplateList.Contains(ATem); }
    void OpenFileTem(const QString& FName, const QString& TemplateSel, TCWWin*& AForm);
    void OpenFileWithTemplate(const QString& FName, const QString& TemName, TCWWin*& AForm);
    void Open1Click();
    void FinishImportedGrid(TCWWin* Win);
    // Opens a file holding the puzzle XML (".xml", ".qlxx") in a new window
    // made from a template. Everything is read and checked before the window
    // exists; a window whose puzzle fails to load is closed again.
    void ReadAppletFile(const QString& FName, const QString& TemplateSel, bool JavaScript, bool Ctrl, TCWWin*& AForm);
    // A new untitled window from the named template (the default one when
    // the name is empty or unknown) at NewSize, named after FName.
    TCWWin* NewFormForImport(const QString& TemName, const QString& FName);
    void DoNewWindowStuff(TCWWin* AForm);
    // ---- foreign puzzle files (ImportFiles.cpp). Each reads and checks the
    // whole file before a window exists; a refused file was told and ends
    // in EAbort.
    void ReadAcrossFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm);
    void ReadIPuzFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm);
    void ReadMaestroFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm);
    void ReadCrossdownFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm);
    void ReadTextPuzzleFile(const QString& FName, const QString& TemplateSel, bool Ctrl, TCWWin*& AForm);
    // A window from the template at Size, filled by fill (a failure closes
    // it again), then shown unless windows are made hidden.
    TCWWin* NewImportWindow(const QString& TemName, const QString& FName, QPoint Size,
                            const std::function<void(TCWWin*)>& fill);
    // Installs the readers above as ForeignReader.
    void InstallForeignReaders();
    // Removes the start-up splash once it has been shown long enough.
    void HideSplash();
    // Files dropped on the window; only the first counts.
    void DropFiles(const QStringList& files);
    void DoTile();
    void Tiletoptobottom1Click();
    void DoCascade();
    void DoArrange();

    // Recent files (at most five, most recent first, kept in S.RecentFiles).
    void AddRecentFile(const QString& name);
    void RemoveRecentFile(const QString& name);
    void SetRecentMenuItems();
    void ReopenFile(int index);
    void SetRecentsMenu();

    // The puzzle windows in creation order, and the active one.
    QList<TCWWin*> PuzzleWindows() const;
    TCWWin* ActiveCWWin() const;

    // ---- new puzzles (MainServices.cpp)
    // The new-puzzle wizard, shown without blocking (a wizard still open is
    // closed first).
    void ShowStartWiz();
    // Message 1610: the wizard again on the vocabulary or word-search style
    // at the old grid's size plus step (kept within 1..50).
    void RerunStartWiz(bool wordSearch, QPoint oldSize, int step);
    // The size change asked for the next vocabulary fill (squares added to
    // both sides), and that one is under way.
    int NextVocabSizeChange = 0;
    bool NextVocabSizeChanging = false;
    // A vocabulary fill ended for a new size: message 1610 reopens the
    // wizard at the active puzzle's size plus the change.
    void NewSizeFill();
    void RerunVocabWizard();
    // The fill panel's size items (tag: squares added, 0 the wizard at the
    // same size), its size button and its words-used button.
    void ChangeSizeMenClick(int tag);
    void SizeChangeButClick();
    void WordsUsedButClick();
    void WordsUsedAutofillButClick();
    void AutoWordsUsedMenClick();
    // "Revisar palabras similares...": the statistics of the active puzzle
    // on the similar-words page.
    void CheckSimMenClick();
    // The program's one statistics window (null until opened).
    TStatDi* StatDialog() const;
    // Opens it (made on first use) on page for grid.
    void ShowStatistics(TGrid& grid, int page);
    // What the words-of-the-fill window asks of the program.
    TFillWdsServices FillWordsServices();
    // Opens the black-list file for editing: only that regular file, made
    // empty when missing; a failure is told.
    void EditBlackList();
    // The default symbols of a sudoku of W symbols.
    static QString DefSudokuCharacters(int W);
    // Grid-pattern libraries: the file of a library name, and the names of
    // the library files of the grid-library folder, sorted.
    QString GridLibraryFile(const QString& LibName) const;
    QStringList GetGridLibs() const;

    // ---- File menu (MainFileMenu.cpp)
    void Save1Click();
    void Saveas1Click();
    void Saveastemplate1Click();
    void Applysettingsfromtemplate1Click();
    void Close1Click();
    void Exit1Click();
    void FileMenuClick();
    // The "&Ventana" menu's list of the open puzzles (it opens).
    void UpdateWindowList();
    // Enables the File menu's puzzle commands for the active puzzle window.
    void UpdateFileCommands();
    // "Estadísticas..." is offered for this window.
    static bool StatisticsOffered(const TCWWin* w);
    QMenu* FileMenu = nullptr;
    QMenu* WindowMenu1 = nullptr;

    // ---- fill commands (MainFillMenu.cpp): the fill panel whose buttons
    // pass their command codes to the active puzzle window.
    void CreateFillMenus();
    void UpdateFillPanel();
    QToolBar* FillPanel = nullptr;
    // "Personalizar..." of the refill menu: the two non-stop counts.
    void CustomizeBestMenClick();
    void SetRefillCaptions(QMenu* refill);

    // ---- zoom buttons of the tool bar (MainFileMenu.cpp)
    QAction* ZoomIn = nullptr;
    QAction* ZoomOut = nullptr;
    QAction* ReviewBut = nullptr;
    void ZoomInClick();
    void ZoomOutClick();
    void SetZoomButtons(bool zoomIn, bool zoomOut);
    // The zoom after one click of a zoom button.
    static int ZoomStep(int zoom, bool in);
    // The information box on saving settings in templates (owner: the main
    // window when null).
    void SaveTemplateHint(QWidget* owner = nullptr);

    // ---- the tool bar's grid buttons and the lower tool panel
    // (MainToolBar.cpp)
    void CreateToolButtons(QToolBar* bar);
    // The grid's typing direction on its button (an icon-font glyph).
    void SetDirectionCaption(const QString& glyph);
    void DoUndo();
    void DoChangeDirec();
    void ShowProps();
    // The automatic fill of the active puzzle; withSettings: the fill
    // dialog first.
    void DoAutoFill(bool withSettings);
    void ViewTabsChange(int index);
    void SelButClick();
    void CheckGridButClick();
    void SudCheckButClick();
    QToolBar* TabPanel = nullptr;
    bool ShowTabPanel = true;
    // ---- the notepad (MainNotepad.cpp): one window, made on first use,
    // bound to the working puzzle.
    void NotepadMenClick();
    TNotepadDi* Notepad() const;
    // The notes typed in the notepad go to their grid (before a save, a
    // close or a recovery copy).
    void HandOverNotes();
    void CloseNotepad();
    // ---- macros of other starts and scripts (MainCommands.cpp)
    TMacroResult ExecuteMacroLines(const QStringList& lines, QStringList* told = nullptr);
    TMacroResult ExecuteCommandRequest(const TCommandRequest& request, QStringList* told = nullptr);
    // Listens for macros under name; false when it could not.
    bool StartCommandServer(const QString& name);
    void StopCommandServer();
    // "No se pudo abrir " and the name.
    void ShowOpenErrorOf(const QString& fileName);
    // ---- tool bar, Options and Help menus, about box (MainMenus.cpp)
    // The tool bar and fill panel for the active window's fill state F.
    void SetToolBar(TFillState F);
    // The tool bar's undo button is offered exactly when "Deshacer" is.
    void UpdateUndoButton();
    // The tool bar's save button in the colour of the active puzzle's
    // changed mark.
    void ColourSaveButton(bool changed);
    // "Llenar sin parar" opens: the items read with the two refill counts.
    void Nonstopfilling1Click();
    // The tool bar's grid-insight button: shows the grid-insight window for
    // the active puzzle beside the button, or closes it.
    void GridInsightButClick();
    void CreateOptionsMenu();
    // The Options menu opens; "Rehabilitar todos los mensajes de indicio".
    void Options1Click();
    void EnableHintMenClick();
    void RandomizationMenClick();
    // "Prioridad del relleno": the running fill's priority := the item's
    // tag (kFillPriorityLow..High); the item is checked.
    void DoChangePriority(int tag);
    void HideObsoleteMenClick();
    // Opens the theme dialog; a changed look restarts the program.
    void DarkLighttheme1Click();
    // ---- preferences (MainPrefs.cpp): the dialog on the page of the menu
    // item's tag (0 options, 1 display, 2 clues, 3 look-ups, 4
    // dictionaries); confirmed, its values are applied and, with "save as
    // default", written to the product key.
    void EditPref(int tag);
    void ApplyPrefDialog(TPrefDi& d);
    // The custom look-up folder, with trailing "/".
    QString LookupFilesDir() const;
    // Moves the look-up lists older versions restored elsewhere into the
    // look-up folder (at start).
    void MoveOldLookupLists();
    // The custom look-up lists of the product key in their order: each
    // file (a bare name lies in the look-up folder) with its caption.
    QList<QPair<QString, QString>> CustomLookupFiles() const;
    // Fills seed from the clock ("Aleatorización").
    bool RandomizedFill = false;
    void CreateHelpMenu();
    // The address of a help topic (0: the contents); the product key's
    // "Help address" value replaces the maker's address.
    QString HelpAddress(int context) const;
    bool ShowHelp(int context);
    // F1: the topic of the focused control, else the contents.
    void HelpKey();
    void About1Click();
    // "Enviar informe de errores...": a report the user can send.
    void BugReportMenClick();

    // The menus of the active puzzle window stand after the File menu; none
    // without a puzzle.
    void ShowPuzzleMenus();

    TTemplateList TemplateList;
    // What the new-puzzle wizard asks of this window.
    TMainWizardHost WizardHost{this};
    QPoint NewSize;
    bool MakeHiddenMDI = false;
    // Windows made while set are not shown yet (an import shows its window
    // once the puzzle is in it).
    bool DeferNewWindowShow = false;
    bool IsNonQXFormat = false;
    TForeignReader ForeignReader;

    TMainSettings S;
    QString ExeDir;
    QString ProductKey;
    QString DefaultName;
    QString LanguageCode;
    QStringList WordLists; // display names, sorted case-insensitively
    QStringList ThemeLists; // theme-list names, sorted
    int OpenNum = 0;
    bool NotInstalled = false;
    bool NoSaveSettings = false;
    bool FHasModal = false;
    int64_t LastBackupTime = 0;
    TDictLib DictLib;
    QTimer* AutoBackupTimer = nullptr;
    // Crash-recovery copies and their list (Recovery.cpp); a child object.
    TRecovery* Recovery = nullptr;
    // SIGTERM or SIGHUP: the session ends as at a log-off (copies written,
    // no save questions), then the program closes. When the copies cannot
    // be written the program stays, says why, and hears the next signal.
    void EndSessionBySignal();
    bool SessionEnding = false;

    // ---- word lists, black list, helper programs, crash reports
    // (MainServices.cpp)
    // The loaded lists of the list folder by display name (the file name
    // without ".lst"), sorted without regard to case; WordLists holds the
    // same names.
    TWordListNameList LoadedLists;
    // Brings LoadedLists in line with the ".lst" files of listDir: lists
    // whose file went are dropped, new files loaded, files changed on disk
    // reloaded; a file that cannot be read is skipped. True when anything
    // changed.
    bool SyncWordLists(const QString& listDir);
    QStringList LoadedListNames() const;
    // The loaded list in the program's language: the list named as the
    // language's default list, else one whose description is the language's
    // name; empty when neither is loaded.
    QString LanguageListName() const;
    // "blacklist.txt" of the theme-list folder, and its words (a missing or
    // unreadable file raises SimpleMessageException).
    QString BlackListFile() const;
    QStringList LoadBlackList() const;
    // Runs a helper program with its arguments (no shell between) and keeps
    // the window working until it ends or the program closes; false when it
    // could not be started.
    static bool RunSilent(const QString& program, const QStringList& arguments);
    // Reports of unexpected errors name this window's settings folder and
    // puzzle; installed at creation.
    void InstallCrashReports();
    std::unique_ptr<ICrashReportSource> CrashSource;

    // ---- shared clue databases (MainServices.cpp): keyed by canonical,
    // case-sensitive path; the first borrower holds RefCount 0.
    QString FullDataFilename(const QString& fileName) const override;
    TClueDatabase* GetDatabase(const QString& fileName, bool noExceptions, bool create) override;
    void FreeDatabase(TClueDatabase* db) override;
    QStringList GetDatabaseNames() const override;
    QString DatabaseDisplayName(const QString& fileName) const override;
    std::map<QString, std::unique_ptr<TClueDatabase>> Databases;
    // The dialog services of the clue windows, bound to this window.
    TAddPuzCluesServices AddPuzCluesServices();
    // What opening and saving a puzzle ask of this window (its word lists,
    // the database folder, the pool above); every puzzle window's grid uses
    // it, so a puzzle opens with the clue database it names.
    IGridFileHost* GridFileHost();
    // Stores the clues of chosen puzzle files in one database (the given
    // one preselected) with the "Agregar pistas" dialog's choices; true
    // when clues were merged. An unreadable file ends it with its error.
    bool ProcessFilesForClues(TClueDatabase* Database, QWidget* HostForm);
    // The puzzle files the user picks in the open dialog; none when cancelled.
    QStringList AskPuzzleFiles(QWidget* owner);
    // The puzzle files of a bulk export and the template whose settings
    // they take (empty: their own); none when cancelled or none chosen.
    struct TBulkFiles {
        QStringList files;
        QString templateName;
    };
    std::optional<TBulkFiles> AskBulkFiles(const QString& title);
    // Opens the files one at a time, hidden, with their template: Begin
    // sees the first that opens and may end the run (false), Each exports
    // every one under a progress window and the hourglass. Hidden windows
    // and the hourglass end with the run, however it ends.
    void RunBulkExport(const TBulkFiles& files, const std::function<bool(TCWWin*)>& Begin,
                       const std::function<void(TCWWin*, const QString&)>& Each);
    // The patterns of many puzzle files (chosen, or FromFolder all of a
    // folder tree) added to one library, LibName preselected. Returns the
    // library that received patterns, empty when none did.
    QString AddPatternsFromPuzzleFiles(const QString& LibName, bool FromFolder);
    // The grid-library manager: one at a time, made on first use.
    void ShowGridLibraryManager();
    QPointer<TGridLibraryDi> GridLibraryManager;
    std::shared_ptr<IGridLibraryHost> GridLibraryHost;
    std::unique_ptr<IGridFileHost> GridFileHostImpl;

    // ---- "Copiar al portapapeles" (MainCopyMenu.cpp)
    void CreateCopyMenu(QMenu* parent);
    // The submenu opens: its items shown for the active puzzle.
    void Copytoclipboard1Click();
    // A copy item: the active puzzle window copies in the item's form.
    void Puzzle1Click(int tag);
    // "Descripción" (13) and "Resolviendo Instrucciones" (14).
    void CopyInfoClick(int tag);
    // "Lista de palabras": the puzzle's words, one a line, to the clipboard.
    void WordList1Click();
    QMenu* CopyMenu = nullptr;

    // ---- export commands (MainExportMenu.cpp)
    void CreateExportMenu(QMenu* parent);
    // "&Exportar...": the export dialog for the active puzzle.
    void Export1Click();
    // "Formato de exportación" opens: the saved groups, then the settings.
    void Exportformat1Click();
    // "Exportar múltiples archivos...": chosen puzzle files opened hidden
    // one by one and exported with the settings chosen for the first.
    void Bulkexportfiles1Click();
    // ---- interactive web puzzles (MainAppletMenu.cpp)
    void CreateAppletMenu(QMenu* parent);
    // "Exportar a archivos..." (files) and "Publicar en la web...." (upload):
    // the interactive export dialog for the active puzzle, after the checks
    // of what a player can show.
    void Interactivecrossword1Click(bool upload = false);
    // The tool bar's web upload button: "Publicar en la web....".
    void WebPubButClick();
    // "Convertir archivos a archivos de applet...".
    void Exportmultiplefiles1Click();
    QMenu* ExportFormatMenu = nullptr;
    // -1 until the export folder was examined, then whether it holds a file.
    int ExportFormats = -1;
    // ---- printing (MainPrint.cpp): one printer, print dialog, header
    // editor, page set-up and progress window for the whole program.
    void Print1Click();
    void Headers1Click();
    // The header editor for the active puzzle, modal (from the menu and the
    // print dialog).
    void ChangeHeaders(QWidget* owner = nullptr);
    void Pagesetup1Click();
    void Printersetup1Click(QWidget* owner = nullptr);
    bool HasPrinter() const;
    // "&Imprimir/Exportar hoja de trabajo...": the worksheet dialog for the
    // active puzzle (codes and sudokus get the print dialog). OpenWorksheet
    // opens it for a window, with the word processor chosen when asked.
    void WordPrintMenClick();
    void OpenWorksheet(TCWWin* w, bool defWordProcessor);
    // Whether the worksheet's word processor (LibreOffice) is installed;
    // looked up once per run.
    bool HasMSWord() const;
    TMainPrinting& Printing();
    // The printout's services of the main window (settings, progress).
    IPrintHost* PrintHost();

    // ---- word tools (WordTools.cpp): the find-word window, created on
    // first use and freed when closed; its length limits are reset whenever
    // it is asked for while hidden.
    IWordToolsHost& WordToolsHost();
    TWordFindDiQX* GetWordFindDi();
    // "Encontrar Palabra...": with a puzzle, the window works for its grid
    // (a letter square at the cursor, no clue editor open) and starts on
    // its default list.
    void FindWord1Click();
    QMenu* MainWordsMenu = nullptr;
    // The suggestion window for the slot at a grid's cursor, created once.
    TAutoFindDi* GetAutoFindDi();
    // The anagram window, created once and kept; its options are the first
    // puzzle's list usage.
    TAnagDi* GetAnagDi();
    // The anagram window exists and is shown.
    bool AnagDiOpen() const;
    // "Anagramas...".
    void ShowAnag();

    // ---- the word-list manager (MainWordMan.cpp): shown modally, one at a
    // time; afterwards the active puzzle's background checker starts again.
    void ShowWordMan();
    TWordListDi* WordManDi() const;

    // ---- word-list backups (MainListBackups.cpp): every backup copy of a
    // list (re)starts a 20-second timer whose expiry trims the backup folder
    // to its limits on the thread pool, one trim at a time.
    void ListBackupsChanged();
    // Stops the timer and cancels and waits for a running trim (before the
    // history window opens and at exit).
    void ListBackupTimerFree();
    QTimer* ListBackupTimer = nullptr;

    // ---- backup and restore (MainBackup.cpp)
    // The user's files (and, when ticked, the settings) into one zip
    // archive; ListsOnly: the word lists alone.
    void BackupFiles(QWidget* Owner, bool ListsOnly);
    // Puts the files of a backup (or an old cabinet backup) back. A full
    // restore ends the program so that it starts on the restored settings;
    // nothing is replaced when anything fails or is cancelled.
    void RestoreFiles(QWidget* Owner, bool ListsOnly);
    // Exports the product key beside the settings file ("<name>.reg") and
    // returns that file's name.
    QString DumpRegistry();
    // This computer's folders, as backup and restore use them.
    TBackupFolders BackupFolders() const;
    // Makes a clue database of each old comma-separated clue file (its
    // code page from its byte-order mark or its old side file). A database
    // of that name that is still the sample the setup installed goes first.
    // After a restore (startUp false) another database of that name is
    // replaced only after the trash question, and the old file is deleted;
    // at start-up such a database is kept (the file is skipped), and the
    // old file and its side file move into "Old CSV Databases".
    void ConvertOldClueFiles(const QStringList& files, bool startUp = false);
    // Closes the clue-database manager and every connection to the shared
    // clue databases, so that their files are whole on disk.
    void ReleaseClueDatabases();

signals:
    // Emitted when the main window was made visible by the deferred start.
    void startFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowOpenError(const QString& fileName);
    void ReactivateWorkingWindow();
    void ZoomBy(bool in);
    void FinishSplash();
    void CreateMenus();
    void SetOpenedCaption(TCWWin* win, const QString& name, bool ctrl, bool shift);
    // Asks about a file that is already open; false: skip it (the open
    // window was brought to the front).
    bool AskOpenCopy(const QString& fileName);
    QList<QAction*> m_recentItems;
    QAction* m_recentBar = nullptr;
    QPointer<TCWWin> m_menuWindow; // whose menus the menu bar shows
    // The puzzle window activated last: it stays the working one while a
    // dialog or another top-level window has the activation, and becomes
    // active again when the main window does.
    QPointer<TCWWin> m_working;
    QPointer<TStatDi> m_statDi;

    QMdiArea* m_mdi = nullptr;
    TMainStart m_start;
    TProductEnv m_env;
    bool m_created = false;
    QString m_endRefusal; // why the last session end was refused
    // The placement store this window installed (window placements).
    std::shared_ptr<IPlacementStore> m_placementStore;
    bool m_destroyed = false;
    bool m_started = false;
    bool m_puzzleCommandsShown = true;
    TMainPrinting* m_printing = nullptr; // a child object
    std::unique_ptr<IWordToolsHost> m_wordToolsHost;
    QPointer<TWordFindDiQX> m_wordFindDi;
    QPointer<TAutoFindDi> m_autoFindDi;
    QPointer<TAnagDi> m_anagDi;
    QPointer<TWordListDi> m_wordManDi;
    QPointer<TNotepadDi> m_notepad;
    TCommandServer* m_commandServer = nullptr; // a child object
    std::unique_ptr<ICharMapHost> m_charMapHost;
    void CreatePrintItems();
    struct TListBackupTrim;
    std::shared_ptr<TListBackupTrim> m_backupTrim; // the trim last started
    void StartListBackupTrim();
};

// Hands the display settings to the grids' drawing, the word-list views
// and the clue lists' order.
void ApplyDisplaySettings(const TMainSettings& s);

// The direction button's text for the grid's icon-font glyph.
QString DirectionButtonCaption(const QString& glyph);

// The one main window of the program (null before it is created).
TMain* MainForm();

// Makes every backup copy of a word list restart the main window's trim
// timer (ListBackupsChanged).
void InstallListBackupNotice();

// The interval of the auto-backup timer in milliseconds, computed in 64 bits
// and kept within what a timer takes.
int AutoBackupIntervalMs(int64_t seconds);

} // namespace qlx
