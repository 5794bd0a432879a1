// The main window's word tools: the find-word window, created on first use,
// and what it asks of the main window (lists, vowels, options, the clue
// editor, the dictionary program, the puzzle it works for).

#include "shell/WordTools.h"

#include "base/ui/WindowProcs.h"
#include "clues/ui/ClueEdit.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "wordlists/ui/AnagDi.h"
#include "wordlists/ui/AutoFindDi.h"
#include "wordlists/ui/WordFindDi.h"

#include <QListWidget>
#include <QSpinBox>

namespace qlx {

// Keeps a reference to the main window, which owns this host through m_wordToolsHost and so
// outlives it.
TMainWordToolsHost::TMainWordToolsHost(TMain& main)
    : m_main(main)
{
}

// A snapshot in the order of LoadedLists; lists opened or closed afterwards do not show in it.
std::vector<IWordToolsHost::TNamedList> TMainWordToolsHost::OpenLists() const
{
    std::vector<TNamedList> out;
    for (int i = 0; i < m_main.LoadedLists.Count(); ++i)
        out.push_back({m_main.LoadedLists.Name(i), m_main.LoadedLists.GetList(i)});
    return out;
}

// Ends in a slash so that a file name can be appended: "/home/lists" becomes "/home/lists/". An
// empty setting stays empty, as a lone slash would mean the root folder.
QString TMainWordToolsHost::ListPath() const
{
    QString dir = m_main.S.ListDir;
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

// Gives the bracketed form, such as "[aeiou]", while SetVowels takes the bare letters; handing
// this result back to it would double the brackets.
QString TMainWordToolsHost::Vowels() const
{
    return m_main.S.Vowels;
}

void TMainWordToolsHost::SetVowels(const QString& letters)
{
    // Memory holds the letters in brackets, the stored key holds them without.
    m_main.S.Vowels = QLatin1Char('[') + letters + QLatin1Char(']');
    try {
        m_main.SaveRegString(QStringLiteral("Vowels"), letters);
    } catch (const std::exception&) {
        // The vowels hold for this run even when the key cannot be written.
    }
}

bool TMainWordToolsHost::ShowScores() const
{
    return m_main.S.AutoFindShowScores != 0;
}

// Changes the setting in memory only; nothing is written here.
void TMainWordToolsHost::SetShowScores(bool on)
{
    m_main.S.AutoFindShowScores = on ? 1 : 0;
}

bool TMainWordToolsHost::SortByLength() const
{
    return m_main.S.FindWordSortByLength;
}

void TMainWordToolsHost::SetSortByLength(bool on)
{
    m_main.S.FindWordSortByLength = on;
}

TListUsageRec TMainWordToolsHost::ListUsages() const
{
    return m_main.S.ListUsages;
}

QString TMainWordToolsHost::AnagramList() const
{
    return m_main.S.AnagramList;
}

// False both when there is no editor and when it exists but is hidden.
bool TMainWordToolsHost::ClueEditorVisible() const
{
    const TEditDi* editor = ClueEditor();
    return editor && editor->isVisible();
}

void TMainWordToolsHost::InsertInClueEditor(const QString& text)
{
    // Checked again here because the editor may have closed since ClueEditorVisible was asked; the
    // text is then dropped.
    if (TEditDi* editor = ClueEditor(); editor && editor->isVisible())
        editor->InsertText(text);
}

bool TMainWordToolsHost::CanLookup() const
{
    return m_main.DictLib.Loaded();
}

// Does nothing while no dictionary program is loaded, so a caller need not ask CanLookup first.
void TMainWordToolsHost::Lookup(const QString& word)
{
    if (m_main.DictLib.Loaded())
        m_main.DictLib.LookupInVantrel(word, false);
}

// A null window is accepted and gives a target that is never alive.
TPuzzleWordFindGrid::TPuzzleWordFindGrid(TCWWin* window)
    : m_window(window)
    , m_grid(window ? window->TheGrid : nullptr)
{
}

bool TPuzzleWordFindGrid::Alive() const
{
    // The guarded pointer turns null when the window is destroyed, and the comparison catches a
    // window that now shows another grid. The last test is needed because a null grid on both
    // sides would compare equal. m_grid is not dereferenced here, so it may be stale; the methods
    // below use it only after this test.
    return m_window && m_window->TheGrid == m_grid && m_grid;
}

void TPuzzleWordFindGrid::Preview(const QStringList* keys, bool fixedSelection)
{
    if (Alive())
        m_grid->FindWordMatchesClick(keys, fixedSelection);
}

void TPuzzleWordFindGrid::PasteWord(const QString& word)
{
    if (!Alive())
        return;
    m_grid->Paste(word);
    m_window->UpdateCaption();
}

void TPuzzleWordFindGrid::StopChecker()
{
    if (Alive())
        m_grid->ClearBackgroundFiller(false);
}

// When it returns false the three output arguments are untouched, whether the puzzle has gone or
// the change was not made.
bool TPuzzleWordFindGrid::ChangeSuggestionLists(QStringList& names, std::vector<TWordList*>& lists, int& defIndex)
{
    if (!Alive() || !m_grid->ChangeListUsage(0))
        return false;
    // Read after ChangeListUsage so that the lists reflect the new choice.
    const TGrid::TAutoFindLists now = m_grid->UpdateWordListsForAutoFind();
    names = now.Names;
    lists = now.Lists;
    // -1 when the default list is not among the names.
    defIndex = int(now.Names.indexOf(m_grid->GetDefaultList()));
    return true;
}

// Finds the window by the grid's address. Null means no main window or no puzzle window showing
// this grid, so callers must allow for it.
std::shared_ptr<IWordFindGrid> WordFindGridOf(TGrid& grid)
{
    if (TMain* main = MainForm())
        for (TCWWin* w : main->PuzzleWindows())
            if (w->TheGrid == &grid)
                return std::make_shared<TPuzzleWordFindGrid>(w);
    return nullptr;
}

// Made on the first call and reused, as the dialogs are handed a reference to this one object.
IWordToolsHost& TMain::WordToolsHost()
{
    if (!m_wordToolsHost)
        m_wordToolsHost = std::make_unique<TMainWordToolsHost>(*this);
    return *m_wordToolsHost;
}

TWordFindDiQX* TMain::GetWordFindDi()
{
    if (!m_wordFindDi) {
        m_wordFindDi = new TWordFindDiQX(WordToolsHost(), this);
        // Closing destroys the window, so m_wordFindDi has to be null again by the next call for a
        // new one to be made.
        m_wordFindDi->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Only a window that is not on screen gets its lengths reset; one in use keeps what the user
    // entered.
    if (!m_wordFindDi->isVisible())
        m_wordFindDi->ResetLengths();
    m_wordFindDi->Vowels = S.Vowels;
    return m_wordFindDi;
}

TAutoFindDi* TMain::GetAutoFindDi()
{
    if (!m_autoFindDi)
        m_autoFindDi = new TAutoFindDi(WordToolsHost(), this);
    return m_autoFindDi;
}

// Translates between the grid's request and result types and the dialog's. Fields are copied one
// by one, so a field added to either side must be added here too. Without a main window the result
// keeps its defaults.
IGridDialogs::TAutoFindResult AutoFindFor(TGrid& grid, const IGridDialogs::TAutoFindRequest& request)
{
    IGridDialogs::TAutoFindResult result;
    TMain* main = MainForm();
    if (!main)
        return result;
    TAutoFindDi::TRequest r;
    r.Grid = WordFindGridOf(grid);
    r.Names = request.ListNames;
    r.Lists = request.Lists;
    r.DefIndex = request.DefIndex;
    r.Template = request.Template;
    for (const auto& lock : request.Interlocks)
        r.Interlocks.push_back({lock.Text, lock.Pos});
    r.Cross = request.CrossButton;
    r.SolWd = request.SolWd;
    const TAutoFindDi::TResult chosen = main->GetAutoFindDi()->GetMatch(r);
    result.Word = chosen.Word;
    result.List = chosen.List;
    result.ListsChanged = chosen.ListsChanged;
    result.DoFindWord = chosen.DoFindWord;
    result.SearchText = chosen.SearchText;
    return result;
}

TAnagDi* TMain::GetAnagDi()
{
    if (!m_anagDi) {
        m_anagDi = new TAnagDi(WordToolsHost(), this);
        // Works on the first puzzle window, looked up when the dialog asks and not when it is
        // created. False without a puzzle or a grid.
        m_anagDi->ChangeOptions = [this] {
            const QList<TCWWin*> windows = PuzzleWindows();
            return !windows.isEmpty() && windows.first()->TheGrid && windows.first()->TheGrid->ChangeListUsage(4);
        };
    }
    if (m_anagDi->isVisible())
        m_anagDi->setEnabled(true);
    return m_anagDi;
}

// Asks without creating the window, unlike GetAnagDi.
bool TMain::AnagDiOpen() const
{
    return m_anagDi && m_anagDi->isVisible();
}

void TMain::ShowAnag()
{
    GetAnagDi()->ShowBeside();
}

void TMain::FindWord1Click()
{
    TWordFindDiQX* d = GetWordFindDi();
    // An open window may still carry the grid, selection and list row of its last use, so all
    // three are cleared before the new ones are set.
    d->SetTheGrid(nullptr);
    d->FixedSelection = false;
    d->OnShowTabIndex = -1;
    if (TCWWin* w = ActiveCWWin(); w && w->TheGrid) {
        TGrid& g = *w->TheGrid;
        const TEditDi* editor = ClueEditor();
        // The grid is the target only when the current square is a letter square and the clue
        // editor is not showing.
        if (g.CurSq() && g.CurSq()->IsLet() && !(editor && editor->isVisible()))
            d->SetTheGrid(std::make_shared<TPuzzleWordFindGrid>(w));
        // -1 when the grid's default list is not loaded, the same value as the start above.
        const int row = int(LoadedListNames().indexOf(g.GetDefaultList()));
        d->OnShowTabIndex = row;
    }
    // From the clue editor: beside it, clear of the clue it inserts into;
    // placed again once shown, when its size is final.
    TEditDi* editor = ClueEditor();
    if (editor && editor->isVisible())
        KeepClearOf(d, editor);
    d->ShowBeside();
    if (editor && editor->isVisible())
        KeepClearOf(d, editor);
}

void ShowWordFindFor(TGrid& grid, const QString& searchText, bool fixedSelection, int onShowTabIndex, int maxWordLen)
{
    TMain* main = MainForm();
    if (!main)
        return;
    TWordFindDiQX* d = main->GetWordFindDi();
    d->SetTheGrid(WordFindGridOf(grid));
    d->FixedSelection = fixedSelection;
    d->OnShowTabIndex = onShowTabIndex;
    // A length outside 2 to 50 leaves the box as it is, so a caller can pass 0 for "no limit
    // given".
    if (maxWordLen >= 2 && maxWordLen <= 50)
        d->MaxWordLen->setValue(maxWordLen);
    d->ShowBeside();
    if (onShowTabIndex >= 0 && onShowTabIndex < d->WordLists->count()) {
        // The row is chosen after showing, with signals held back so that the change does not set
        // off the list's handlers; FindButClick below starts the search. The former blocking state
        // is put back, not simply switched off.
        const bool blocked = d->WordLists->blockSignals(true);
        d->WordLists->setCurrentRow(onShowTabIndex);
        d->WordLists->blockSignals(blocked);
    }
    d->SetSearchWord(searchText);
    d->FindButClick(0);
}

} // namespace qlx
