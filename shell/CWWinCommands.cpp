// The commands the puzzle window carries out itself from its menus:
// selections, symmetry, the style-check choice, locks, deletions, the
// letter code and the clue commands that need no dialog of their own. Most
// hand over to the grid; each marks the puzzle changed where it changes it.

#include "shell/CWWin.h"
#include "base/ui/ModalDialogs.h"
#include "wordlists/ui/AnagDi.h"

#include "base/Random.h"
#include "clues/ui/AddPuzCluesDi.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "platform/MsgBox.h"
#include "base/ui/FileDialogs.h"
#include "shell/Main.h"
#include "shell/MenuCommand.h"
#include "grid/ui/StyleCheckDi.h"

#include <QLineEdit>
#include <QComboBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QToolBar>

namespace qlx {

namespace {

// A null action and an action without a number both read as 0, so each handler's tag 0 case is
// also its default.
int TagOf(const QAction* a)
{
    return a ? a->data().toInt() : 0;
}

// Does nothing for a grid without a view, so commands may call it unconditionally.
void RedrawCursor(TGrid& g)
{
    if (IGridView* v = g.View())
        v->DrawCursor();
}

void Repaint(TGrid& g)
{
    if (IGridView* v = g.View())
        v->RedrawAll();
}

// Replaces the selection by the letter squares that the predicate accepts. Blocks and voids are
// dropped before the predicate runs, so it may assume a letter square.
void ClearAndSelect(TGrid& g, const std::function<bool(const TSquare&)>& pick)
{
    g.ClearSelection();
    for (int i = 0; i < g.xmaxymax(); ++i) {
        TSquare* sq = g.Square(i);
        if (sq->IsLet() && pick(*sq))
            sq->SetSelected(true);
    }
    g.Input().SomeSel = true;
    RedrawCursor(g);
}

// Keeps the changed mark and the caption in step after a command.
void MarkChanged(TCWWin& w)
{
    w.TheGrid->SetHasChanged(true);
    w.UpdateCaption();
}

} // namespace

// True means that the command must not go on: the handlers that ask return at once, before they
// touch the grid or its undo list.
bool TCWWin::CheckEditView()
{
    return TheGrid->CheckEditView();
}

// ---------------------------------------------------------------- "&Editar"

void TCWWin::Undo(QAction*)
{
    TheGrid->Undo();
    UpdateCaption();
}

void TCWWin::CopySelectedMenClick(QAction*)
{
    QString text;
    // Squares are joined without separators and those without a letter are left out. A selection
    // of C, an empty square and T gives "C?T"; a square holding several letters adds its whole
    // text.
    for (const TSquare* sq : TheGrid->SelectedSquares(true)) {
        if (!sq->IsLet())
            continue;
        text += sq->IsBlank() ? QStringLiteral("?") : sq->LetterText();
    }
    QApplication::clipboard()->setText(text);
}

void TCWWin::DeleteMenuClick(QAction*)
{
    TheGrid->DeleteWord(false);
    UpdateCaption();
}

void TCWWin::DelWMenClick(QAction*)
{
    TheGrid->DeleteWord(true);
    UpdateCaption();
}

void TCWWin::SelWordClick(QAction*)
{
    TheGrid->SelectWordAtCursor();
}

void TCWWin::SetThemeMenClick(QAction*)
{
    TheGrid->ToggleIsThemeWord();
    UpdateCaption();
}

void TCWWin::DoAcMenClick(QAction* Sender)
{
    if (CheckEditView())
        return;
    // Only tag 1 passes true; a null sender counts as tag 0 and passes false.
    TheGrid->ChangeAcDownLink(TagOf(Sender) == 1);
    RedrawCursor(*TheGrid);
    UpdateCaption();
}

void TCWWin::Squareproperties1Click(QAction*)
{
    TheGrid->ShowProperties(false);
    UpdateCaption();
}

void TCWWin::InsertMultiLetter(QAction*)
{
    // The command follows its menu item: where the item is missing or hidden, nothing happens,
    // whatever triggered the call.
    const QAction* item = MenuItem(QStringLiteral("MultiLetterMen"));
    if (!item || !item->isVisible())
        return;
    TheGrid->ShowProperties(true);
    UpdateCaption();
}

void TCWWin::ChangecaseMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    // One undo step of its own, neither joined to letters typed before nor
    // to those typed next.
    g.HistList()->SetEndOp(true);
    const std::vector<TSquare*> selected = g.SelectedSquares(false);
    // With nothing selected the command falls back to the square under the cursor.
    if (!selected.empty()) {
        for (TSquare* sq : selected)
            g.ToggleCase(sq);
    } else {
        g.ToggleCase(g.CurSq());
    }
    g.HistList()->SetEndOp(true);
    RedrawCursor(g);
    UpdateCaption();
}

void TCWWin::SelSymSqMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    if (FillerState != TFillState::NoFill)
        return;
    TSquare* cur = g.CurSq();
    // Acts as a switch on the cursor's square: if that is selected already, the whole selection
    // goes, not just the square and its partners. Otherwise the old selection is replaced by the
    // squares SymmetryProc passes to SelectSquare.
    if (cur->Selected()) {
        g.ClearSelection();
        return;
    }
    g.ClearSelection();
    g.SymmetryProc(cur, &TGrid::SelectSquare);
    g.Input().SomeSel = true;
    RedrawCursor(g);
}

void TCWWin::SelMenClick(QAction* Sender)
{
    // The object name of the menu item picks the branch, so renaming an action changes what it
    // selects. An unknown name or a null sender ends in the last branch, which asks for non-block
    // squares with both flags off.
    const QString n = Sender ? Sender->objectName() : QString();
    TGrid& g = *TheGrid;
    if (n == QLatin1String("SelFilledLettersMen"))
        g.SelectAllType(TBlock::NonBlock, true, false);
    else if (n == QLatin1String("SelUnfilledLetMen"))
        g.SelectAllType(TBlock::NonBlock, false, true);
    else if (n == QLatin1String("SelBlocksMen"))
        g.SelectAllType(TBlock::Block, false, false);
    else if (n == QLatin1String("SelVoidsMen"))
        g.SelectAllType(TBlock::Void, false, false);
    else
        g.SelectAllType(TBlock::NonBlock, false, false);
}

void TCWWin::SelUncheckedMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    g.ClearSelection();
    TSquare* last = nullptr;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        TSquare* sq = g.Square(i);
        // A slot of length 1 means that the letter has no crossing word in that direction. A
        // square in a 5-letter across word with a down slot of 1 is selected; one with slots of 5
        // and 3 is not.
        if (sq->IsLet() && (g.GetSlotLen(sq->Pos(), true) == 1 || g.GetSlotLen(sq->Pos(), false) == 1)) {
            sq->SetSelected(true);
            last = sq;
        }
    }
    // The cursor goes to the match with the highest index, and the selection flag is set only if
    // there was a match.
    if (last) {
        g.Input().SomeSel = true;
        g.SetCursorPos(last->Pos());
    } else {
        RedrawCursor(g);
    }
}

void TCWWin::SelLetVisMenClick(QAction*)
{
    if (FillerState != TFillState::NoFill)
        return;
    ClearAndSelect(*TheGrid, [](const TSquare& sq) { return sq.PuzVisible(); });
}

void TCWWin::SelCircledMenClick(QAction*)
{
    if (FillerState != TFillState::NoFill)
        return;
    ClearAndSelect(*TheGrid, [](const TSquare& sq) { return sq.BackgroundShape() == TBackgroundShape::shpCircle; });
}

void TCWWin::SelRebusMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    g.ClearSelection();
    for (int i = 0; i < g.xmaxymax(); ++i) {
        TSquare* sq = g.Square(i);
        // The search starts at index 0 on each call and stops at the first rebus square, so at
        // most one square is selected. If there is none, the old selection is still cleared.
        if (sq->IsLet() && sq->IsRebus()) {
            sq->SetSelected(true);
            g.Input().SomeSel = true;
            g.SetCursorPos(sq->Pos());
            return;
        }
    }
    RedrawCursor(g);
}

void TCWWin::SelKeyWordMenClick(QAction* Sender)
{
    if (FillerState != TFillState::NoFill)
        return;
    // Tag 0 asks for squares covered by at least one keyword, any other tag for letter squares
    // that no keyword covers.
    const bool onKeyword = TagOf(Sender) == 0;
    const TGrid& g = *TheGrid;
    ClearAndSelect(*TheGrid, [&g, onKeyword](const TSquare& sq) {
        bool covered = false;
        for (const auto& k : g.KeyWords)
            covered = covered || k->HasSquare(sq.Pos());
        return covered == onKeyword;
    });
}

void TCWWin::SelCornerTextMenClick(QAction*)
{
    TheGrid->HasCustomNumbers(true);
}

void TCWWin::MoveNumbersMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    // One undo step holding every square whose number moved.
    g.HistList()->SetEndOp(true);
    const std::vector<TSquare*> squares = g.SelectedSquares(true);
    // The direction is settled once for the whole selection, before anything moves. One square
    // without a right number sends the left numbers to the right; only when all have one do they
    // go back. Two squares with 1 and 2 at the left thus move both to the right, and the next
    // click returns them.
    bool someWithoutRight = false;
    for (const TSquare* sq : squares)
        someWithoutRight = someWithoutRight || sq->TopRightNumber().isEmpty();
    for (TSquare* sq : squares) {
        if (someWithoutRight) {
            // A square is skipped if it has nothing to move or if its right corner is taken, so no
            // number is overwritten. The other branch keeps the same rule for the left corner.
            if (sq->TopLeftNumber().isEmpty() || !sq->TopRightNumber().isEmpty())
                continue;
            // The square is recorded before it changes; recorded afterwards, the undo step would
            // hold the moved number.
            g.AddHistWholeSquare(*sq);
            sq->SetTopRightNumber(sq->TopLeftNumber());
            sq->SetTopLeftNumber(QString());
        } else {
            if (!sq->TopLeftNumber().isEmpty())
                continue;
            g.AddHistWholeSquare(*sq);
            sq->SetTopLeftNumber(sq->TopRightNumber());
            sq->SetTopRightNumber(QString());
        }
        sq->SetCustomNumber(true);
    }
    g.HistList()->SetEndOp(true);
    Repaint(g);
    UpdateCaption();
}

// ---------------------------------------------------------------- "Grilla"

void TCWWin::DoChangeSym(QAction* Sender)
{
    TGrid& g = *TheGrid;
    const auto sym = TSymmetry(TagOf(Sender));
    g.ClearSelection();
    const TSymmetry was = g.EditRules().Sym;
    g.SetSymmetry(sym);
    // The value is read back instead of trusting the tag, so the undo step and the marking below
    // follow what the grid really adopted.
    const TSymmetry now = g.EditRules().Sym;
    if (now != was) {
        // Saved with the puzzle: one undo step of its own takes it back.
        g.EditRules().Sym = was;
        g.HistList()->SetEndOp(true);
        // The rules are recorded while the old symmetry is back in place, so that undo returns to
        // it. The new value is set again only after the step is closed.
        g.AddHistRules();
        g.HistList()->SetEndOp(true);
        g.EditRules().Sym = now;
        UpdateCaption();
    }
    if (now == TSymmetry::NoSym)
        return;
    // The squares whose partner differs show where the pattern breaks the
    // new symmetry.
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        // Every square is compared with its partners, so a mismatched pair is met from both ends.
        // With a block facing a letter, the block's turn selects the letter and the letter's turn
        // selects the block. A PictureVoid partner is not selected.
        for (const QPoint& p : g.SymmetryPartners(sq->Pos())) {
            TSquare* partner = g.SqAt(p);
            if (partner->BlockType() != sq->BlockType() && partner->BlockType() != TBlock::PictureVoid) {
                partner->SetSelected(true);
                g.Input().SomeSel = true;
            }
        }
    }
}

void TCWWin::TwoLetCheckClick(QAction* Sender)
{
    TGrid& g = *TheGrid;
    const int tag = TagOf(Sender);
    // The item's check mark reads as it will be after this click.
    const bool checked = Sender ? Sender->isChecked() : true;
    if (tag == int(TStyleCheck::Check_Custom)) {
        TStyleCheckDi d(this, g.Fill().StyleCheckSet);
        if (ExecModal(d) != QDialog::Accepted) {
            // The click has already flipped the check mark, so a cancelled dialog has to flip it
            // back. The style settings have not been touched at this point.
            if (Sender)
                Sender->setChecked(!checked);
            return;
        }
        g.Fill().StyleCheckSet = d.Checked();
        // Confirming the dialog with nothing ticked switches the check off, so a custom check
        // never stands with an empty set.
        g.Fill().StyleCheck = g.Fill().StyleCheckSet.Empty() ? TStyleCheck::Check_none : TStyleCheck::Check_Custom;
    } else if (checked) {
        // The kind and its set are written together in each branch: a preset brings its default
        // set, and an unchecked item resets both.
        g.Fill().StyleCheck = TStyleCheck(tag);
        g.Fill().StyleCheckSet = DefaultStyleCheckSet(g.Fill().StyleCheck);
    } else {
        g.Fill().StyleCheck = TStyleCheck::Check_none;
        g.Fill().StyleCheckSet = TStyleCheckSet();
    }
    MarkChanged(*this);
    g.CheckStatusColors();
}

void TCWWin::LockSquareMenClick(QAction* Sender)
{
    TGrid& g = *TheGrid;
    const int tag = TagOf(Sender);
    // Tag 0 takes the selection, tag 1 the current word, and any other tag the squares that hold
    // no letter.
    const std::vector<TSquare*> squares = tag == 0 ? g.SelectedSquares(true)
        : tag == 1                                 ? g.CurrentWordSquares(true)
                                                   : g.NonLetterSquares();
    // The check as it was shown before this click.
    const bool wasChecked = Sender ? !Sender->isChecked() : false;
    // One undo step holding the squares whose lock changed.
    g.HistList()->SetEndOp(true);
    for (TSquare* sq : squares) {
        // All squares are brought to one target state rather than flipped one by one. With the
        // item unchecked before the click the target is locked: of three squares, one locked
        // already, two are recorded and changed.
        if (sq->Locked() == !wasChecked)
            continue;
        g.AddHistWholeSquare(*sq);
        sq->SetLocked(!wasChecked);
        g.RedrawSquareFully(*sq);
    }
    g.HistList()->SetEndOp(true);
    RedrawCursor(g);
    UpdateCaption();
}

namespace {

// One of the grid's own locks turned over, as one undo step.
void ToggleGridLock(TCWWin& w, bool TGridEditRules::*lock)
{
    // The member pointer names which lock to flip, so the three lock commands share one order of
    // steps: the rules enter the undo list before the flip, which lets undo restore the earlier
    // state.
    TGrid& g = *w.TheGrid;
    g.HistList()->SetEndOp(true);
    g.AddHistRules();
    g.HistList()->SetEndOp(true);
    g.EditRules().*lock = !(g.EditRules().*lock);
    g.UpdateLockedIcon();
    w.UpdateCaption();
}

} // namespace

void TCWWin::LockGridMenClick(QAction*)
{
    ToggleGridLock(*this, &TGridEditRules::LockedGrid);
}

void TCWWin::LockPatternMenClick(QAction*)
{
    ToggleGridLock(*this, &TGridEditRules::LockedGridPattern);
}

void TCWWin::LockBarsMenClick(QAction*)
{
    ToggleGridLock(*this, &TGridEditRules::LockedBars);
}

void TCWWin::UnlockMenClick(QAction*)
{
    TheGrid->UnlockAll();
    UpdateCaption();
}

void TCWWin::SetPuzzleView(QAction* Sender)
{
    TheGrid->ChangePuzView(TagOf(Sender));
    // Editing commands wait for the edit view.
    for (QAction* a : EditMenu->actions())
        a->setEnabled(TheGrid->ViewState().EditView);
    Control->update();
}

void TCWWin::HideEditNumbersMenClick(QAction*)
{
    if (!m_main)
        return;
    // This is a setting of the main window, not of the puzzle, so the puzzle is not marked changed
    // and no undo step is made.
    m_main->S.DefShowNumbers = !m_main->S.DefShowNumbers;
    // Asks for the view that is already shown, so that the grid applies the new setting without
    // changing mode: 1 for the puzzle view, 2 for the solution view, 0 otherwise.
    TheGrid->ChangePuzView(TheGrid->ViewState().FPuzView ? 1 : TheGrid->ViewState().SolutionView ? 2 : 0);
    Control->update();
}

void TCWWin::FlipMenClick(QAction*)
{
    TheGrid->FlipPattern();
    UpdateCaption();
}

void TCWWin::FillRandLetMenClick(QAction*)
{
    if (CheckEditView())
        return;
    TGrid& g = *TheGrid;
    const QString alphabet = g.Kind().AlphabetW;
    if (THistList* h = g.HistList())
        h->SetEndOp(true);
    Randomize();
    // An empty alphabet offers nothing to draw from, so the loop is skipped. Otherwise the index
    // runs from 0 to the size less one, 0 to 25 for 26 letters, and only blank squares are filled;
    // letters already present stay.
    if (!alphabet.isEmpty()) {
        for (int i = 0; i < g.xmaxymax(); ++i) {
            TSquare* sq = g.Square(i);
            if (sq->IsBlank())
                g.PutChar(alphabet.mid(int(GlobalRandom().Below(uint32_t(alphabet.size()))), 1), sq);
        }
    }
    // Closes the step opened before the loop, so a single undo takes back the whole random fill.
    if (THistList* h = g.HistList())
        h->SetEndOp(true);
    // With numbering by letter the numbers depend on the letters just placed; the other methods do
    // not need this update.
    if (g.ClueSettings().Numbering == TNumberingMethod::ByLetter)
        g.UpdateNumbers();
    g.GridChanged(false);
    Repaint(g);
    UpdateCaption();
}

void TCWWin::BarsRoundCluesClick(QAction*)
{
    TheGrid->BarsRoundCluesSquares();
    UpdateCaption();
}

void TCWWin::RemoveBlanks1Click(QAction*)
{
    TGrid& g = *TheGrid;
    const bool ctrl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    // The flag is false only when the grid has blanks and Ctrl is up. With Ctrl held, or with no
    // blanks left, it is true.
    g.RemoveBlanks(!g.HasBlanks() || ctrl);
    UpdateCaption();
}

void TCWWin::DoClearLetters(QAction*)
{
    if (CheckEditView())
        return;
    if (MsgBox(QStringLiteral("¿Está seguro que desea borrar todas las letras y pistas de esta grilla?"),
               QStringLiteral("Limpiar letras"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // Reached only after a yes. The background filler is cleared before the letters, so it does
    // not go on with content that is being deleted.
    TheGrid->ClearBackgroundFiller(true);
    TheGrid->DeleteLetters(false);
    UpdateCaption();
}

void TCWWin::NonThemeDelMenClick(QAction*)
{
    if (CheckEditView())
        return;
    if (MsgBox(QStringLiteral("¿Estás seguro de que quieres eliminar todas las letras y pistas de palabras que no son "
                              "de tema?"),
               QStringLiteral("Eliminar palabra"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    TheGrid->ClearBackgroundFiller(true);
    // Follows the same order as DoClearLetters; the true flag is what spares the theme words.
    TheGrid->DeleteLetters(true);
    UpdateCaption();
}

namespace {

// One undo step around a bulk removal; the checker's findings and the
// numbers follow the new pattern.
void RemoveAll(TCWWin& w, void (TGrid::*remove)())
{
    // Shared by the removal of blocks and of bars, with the member pointer naming the grid method
    // to run. The edit-view check comes first, so a refused command leaves no trace in the undo
    // list.
    if (w.CheckEditView())
        return;
    TGrid& g = *w.TheGrid;
    if (THistList* h = g.HistList())
        h->SetEndOp(true);
    (g.*remove)();
    if (THistList* h = g.HistList())
        h->SetEndOp(true);
    g.ClearSlotStatus();
    // The numbers are worked out after the removal and before the repaint; the other way round the
    // window would show the old ones.
    g.GetNewNumbers();
    Repaint(g);
    g.GridChanged(false);
    w.UpdateCaption();
}

} // namespace

void TCWWin::RemBlockMenClick(QAction*)
{
    RemoveAll(*this, &TGrid::RemoveAllBlocks);
}

void TCWWin::DelBarsMenClick(QAction*)
{
    RemoveAll(*this, &TGrid::DeleteBars);
}

void TCWWin::DelKeyWordsMenClick(QAction*)
{
    TheGrid->KeyWords.clear();
    // The undo list holds squares, not keywords: an undo after this would
    // put letters back under circles that are gone.
    TheGrid->HistList()->Clear();
    Repaint(*TheGrid);
    MarkChanged(*this);
}

void TCWWin::NewCodeMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    g.GenerateWorkoutSolution();
    // The undo list holds squares, not the code: an undo after this would
    // take letters away under the new code and leave the code as it is.
    g.HistList()->Clear();
    MarkChanged(*this);
    // The numbers are renewed after the new code exists, and a repaint is needed only where the
    // puzzle shows numbers.
    g.GetNewNumbers();
    if (g.ClueSettings().Numbered)
        Repaint(g);
}

void TCWWin::SeqCodeMenClick(QAction* Sender)
{
    TGrid& g = *TheGrid;
    MarkChanged(*this);
    // A checkable item has inverted its check already.
    g.Kind().SeqCode = Sender ? Sender->isChecked() : !g.Kind().SeqCode;
    // The code changes, which no undo of squares gives back.
    g.HistList()->Clear();
    g.GetNewNumbers();
    if (g.ClueSettings().Numbered)
        Repaint(g);
}

void TCWWin::CodeHintMenClick(QAction*)
{
    TGrid& g = *TheGrid;
    const QString before = g.Kind().CodeHintLetters;
    // Called before the prompt so that the present hint letters are selected in the grid while the
    // user edits them, and again below for the new ones.
    g.SelectCodeHintLetters();
    TInputBoxRequest r;
    r.caption = QStringLiteral("Letras de indicio de código");
    r.prompt = r.caption;
    r.value = before;
    const QString answer = ExecInputBox(this, r);
    // Outer spaces are dropped and the case is raised by the rules of the user's locale, so " ab "
    // is stored as "AB".
    g.Kind().CodeHintLetters = QLocale().toUpper(answer.trimmed());
    g.SelectCodeHintLetters();
    // Compares the stored, normalised text: retyping the same letters in lower case keeps the undo
    // list and leaves the puzzle unmarked.
    if (g.Kind().CodeHintLetters != before) {
        // The hints are the puzzle's, not a square's: no undo gives them back.
        g.HistList()->Clear();
        MarkChanged(*this);
    }
}

void TCWWin::CheckSudokuMenClick(QAction*)
{
    TheGrid->CheckSudoku();
}

// ---------------------------------------------------------------- "Palabras"

void TCWWin::AutoFindClick(QAction* Sender)
{
    if (!TheGrid || FillerState != TFillState::NoFill)
        return;
    const int tag = Sender ? Sender->data().toInt() : 0;
    // Tags 1 and 2 choose the two wider searches; every other tag, and a null sender, means
    // AutoFindFit.
    const TAutoFindOpt opt = tag == 1 ? TAutoFindOpt::AutoFindAny
        : tag == 2                    ? TAutoFindOpt::AutoFindAnyMax
                                      : TAutoFindOpt::AutoFindFit;
    TheGrid->AutoFind(TheGrid->CurDirec(), opt);
}

void TCWWin::FindWordClick(QAction*)
{
    if (m_main)
        m_main->FindWord1Click();
}

void TCWWin::WordListManager1Click(QAction*)
{
    if (m_main)
        m_main->ShowWordMan();
}

void TCWWin::Anagram1Click(QAction*)
{
    if (!m_main)
        return;
    TAnagDi* d = m_main->GetAnagDi();
    d->ShowBeside();
    d->AnagWord->setFocus();
    // The word searched last is chosen, so what the user types replaces it.
    if (QLineEdit* edit = d->AnagWord->lineEdit())
        edit->selectAll();
}

void TCWWin::VantrelMenClick(QAction*)
{
    if (!m_main || !m_main->DictLib.Loaded())
        return;
    TGrid& g = *TheGrid;
    QPoint start;
    bool across = true;
    QString word = g.SelectedWord(g.CursorPos(), start, across);
    // A selected word of two or more characters takes precedence over the word at the cursor.
    if (word.size() > 1) {
        const QString solution = g.GetSolutionWord(start, across);
        // The solution word replaces the selected text only if it is as long as the rebus
        // spelling; when the lengths differ, the text from SelectedWord stands.
        if (g.GetRebusWordFrom(start, across, true).size() == solution.size())
            word = solution;
    } else {
        bool direc = g.CurDirec();
        // A slot of one square is no word, so the other direction is tried. With the cursor set to
        // across in a slot of 1 that crosses a 6-letter down word, the down word is looked up.
        if (g.GetSlotLen(g.CursorPos(), direc) <= 1)
            direc = !direc;
        word = g.GetSolutionWord(g.GetWordStart(g.CursorPos(), direc), direc);
    }
    // A word that is too short, a running fill, a word search or a sudoku only empties the word:
    // the lookup below is still called, with no word to start from.
    if (word.size() < 2 || FillerState != TFillState::NoFill || g.IsWordSearch() || g.IsSudoku())
        word.clear();
    // Unfilled squares become the question mark, so C, blank, T is looked up as "C?T". One
    // character replaces one, and the length tested above stays right.
    word.replace(QChar(BlankLetter), QLatin1Char('?'));
    m_main->DictLib.LookupInVantrel(word, false);
}

// ---------------------------------------------------------------- "Pista"

void TCWWin::EditClueMenuClick(QAction*)
{
    if (!TheGrid)
        return;
    TheGrid->EditClue();
    UpdateCaption();
}

// The menu entry to the overload without arguments, which holds the fill check. The caption is
// refreshed even when that check refuses the paste.
void TCWWin::DoPaste(QAction*)
{
    DoPaste();
    UpdateCaption();
}

void TCWWin::ImportClueMenClick(QAction*)
{
    // The overload without arguments passes on the exception of a failed import, so it runs inside
    // RunMenuCommand under the command's title.
    RunMenuCommand(QStringLiteral("Importar Pistas"), [this] { ImportClueMenClick(); });
    UpdateCaption();
}

void TCWWin::LinkMenuClick(QAction*)
{
    TheGrid->LinkClues();
    UpdateCaption();
}

void TCWWin::ResortMenClick(QAction*)
{
    // Draws a new key from 0 to 16777215. The clues themselves are not edited here; the grid is
    // told of the change once the key is set.
    TheGrid->ClueSettings().UnNumberedClueKey = GlobalRandom().Below(1u << 24);
    MarkChanged(*this);
    TheGrid->GridChanged(false);
}

void TCWWin::AddPuzCluesMenuClick(QAction*)
{
    if (!m_main || TheGrid->Fill().Filling)
        return;
    // The solution words are brought up to date first, since the clues are added to the database
    // from this grid.
    TheGrid->FixupSolutionWords(false, true);
    AddPuzzleCluesToDatabase(this, m_main->AddPuzCluesServices(), *TheGrid);
    UpdateCaption();
}

void TCWWin::DelCluesMenClick(QAction*)
{
    TheGrid->DeleteAllClues(true);
    UpdateCaption();
}

// ---------------------------------------------------------------- hidden fill menu

void TCWWin::a1Click(QAction*)
{
    // isVisibleTo asks whether the panel would show along with the main window, so a panel hidden
    // on its own ends the command here.
    if (!m_main || !m_main->FillPanel || !m_main->FillPanel->isVisibleTo(m_main))
        return;
    // The action is found by its object name, so renaming it would quietly disable this command.
    // Triggering it runs the same handlers as a click on the panel.
    if (QAction* accept = m_main->FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton")))
        accept->trigger();
}

} // namespace qlx
