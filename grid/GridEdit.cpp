// Keyboard and mouse editing: the key and mouse handlers of the grid, the
// cell under a pixel, the selection of squares, words and keywords.

#include "grid/Grid.h"
#include "grid/History.h"
#include "base/CodePages.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstdlib>

namespace qlx {

namespace {

// The two kinds of square that take typed characters. On any other kind GridKeyPress returns
// before it changes anything.
bool IsCharKind(const TSquare* sq)
{
    return sq->BlockType() == TBlock::NonBlock || sq->BlockType() == TBlock::Void;
}

// Takes the corners in any order, so a selection can grow to any side of its anchor. Both corners
// belong to the result: (3,2) and (1,2) give columns 1 to 3 of row 2.
QRect CellRect(const QPoint& a, const QPoint& b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QString KeyWordStatus(const QString& letters)
{
    return QStringLiteral("Palabra clave") + QStringLiteral(": ") + letters;
}

} // namespace

// ---------------------------------------------------------------- helpers

void TGrid::NotifyChanged(bool noClueUpdate)
{
    GridChanged(noClueUpdate);
}

void TGrid::RenumberAfterEdit()
{
    Renumber();
    RefreshReview();
}

// Skips the full redraw when there is neither a stored keyword nor one whose points are being
// picked.
void TGrid::RedrawKeyWords()
{
    if (m_view && (!KeyWords.empty() || Input().SelKeyWord.Npoints > 0))
        m_view->RedrawAll();
}

// The target is not checked here: a step left from column 1 hands x 0 to SetCursorPos.
void TGrid::MoveCursorBy(int dx, int dy)
{
    SetCursorPos(CPos + QPoint(dx, dy));
}

// Squares count from 1, so an x of 0 in SelStart means that no anchor is set. The first call makes
// from the anchor; later calls keep the anchor and move only the opposite corner.
void TGrid::ExtendSelection(const QPoint& from, const QPoint& to)
{
    if (Input().SelStart.x() == 0) {
        Input().SelStart = from;
        Input().SomeSel = true;
        // The anchor square belongs to the rectangle it spans.
        SqAt(from)->SetSelected(true);
        // Here from is the anchor itself, so the rectangle left out is just that one square. That
        // is why it had to be marked separately above.
        UpdateSelectionRect(true, to, from);
        return;
    }
    // First the squares that leave the rectangle are unmarked, then the new ones are marked. With
    // the anchor at column 2 and the corner going from column 5 to 3, this call clears columns 4
    // and 5 and the next finds nothing to add.
    UpdateSelectionRect(false, from, to);
    Input().SomeSel = true;
    UpdateSelectionRect(true, to, from);
}

// ---------------------------------------------------------------- keys

void TGrid::KeyDown(TKeyCode& key, TShiftState shift)
{
    // Reset with each key and set again by ArrowKey. GridKeyPress reads it to drop a character
    // that arrives after an Alt+arrow.
    Input().AltKeyUsed = false;
    const bool alt = shift.Has(TShiftItem::ssAlt);
    const bool ctrl = shift.Has(TShiftItem::ssCtrl);
    const bool withShift = shift.Has(TShiftItem::ssShift);

    if (Fill().Filling) {
        // Fill commands only; the key goes on.
        PressFillKey(key, alt);
        return;
    }
    // These views do not edit, so the key is passed on unchanged.
    if (ViewState().FPuzView || ViewState().SolutionView)
        return;

    bool handled = false;
    switch (key) {
    case VK_Letter('V'):
        // Even after a paste the key is not cleared, because this case returns instead of reaching
        // the end of the method.
        if (ctrl && withShift && !EditRules().LockedGrid && !CurSq()->Locked())
            PasteClipboardWord();
        return; // inherited handling
    case VK_BACK: {
        const TRedrawGroup redraws(m_view);
        handled = BackspaceKey(withShift);
        break;
    }
    case VK_TAB:
        ChangeDirec();
        handled = true;
        break;
    case VK_RETURN:
        ReturnKey(ctrl);
        handled = true;
        break;
    case VK_SPACE: handled = BlockKey(ctrl); break;
    case VK_PRIOR:
    case VK_NEXT:
        if (m_view)
            m_view->ScrollPage(key == VK_NEXT);
        handled = true;
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        const TRedrawGroup redraws(m_view);
        handled = ArrowKey(key, alt, ctrl, withShift);
        break;
    }
    case VK_HOME:
    case VK_END:
        HomeEndKey(key == VK_HOME, ctrl, withShift);
        handled = true;
        break;
    case VK_DELETE: handled = DeleteKey(alt, ctrl); break;
    default: return;
    }
    // Zero tells the caller that the key is used up. Handlers that refuse, for instance because
    // the grid or square is locked, return false and let the key go on.
    if (handled)
        key = 0;
}

void TGrid::PressFillKey(TKeyCode key, bool alt)
{
    if (!m_host)
        return;
    if (key == VK_LEFT)
        m_host->PressFillButton(IGridHost::TFillButton::Previous);
    else if (key == VK_RIGHT)
        m_host->PressFillButton(alt ? IGridHost::TFillButton::RefillFromStart : IGridHost::TFillButton::Next);
    else if (key == VK_ESCAPE)
        m_host->PressFillButton(IGridHost::TFillButton::Cancel);
}

void TGrid::PasteClipboardWord()
{
    QString text = QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
    qsizetype b = 0, e = text.size();
    // Cuts spaces and control characters, that is codes below 33, from both ends, and leaves those
    // inside the text alone: " casa\r\n" becomes "casa".
    while (b < e && text[b].unicode() < 33)
        ++b;
    while (e > b && text[e - 1].unicode() < 33)
        --e;
    text = text.mid(b, e - b);
    if (!text.isEmpty())
        InsertWordAt(CPos, CurrentWordDirec(), text, true, QString(), false, false);
    NotifyChanged(false);
}

// A letter square is only blanked, and only at the cursor. Any other square is deleted through
// SymmetryProc, since it is part of the grid's pattern.
void TGrid::ClearSquareAtCursor()
{
    TSquare* sq = CurSq();
    if (!sq->IsLet())
        SymmetryProc(sq, &TGrid::DeleteSq);
    else {
        PutChar(QString(QChar(BlankLetter)), sq);
        SquareRedraw(CPos);
    }
}

// Clears first and moves afterwards, as the clearing works on the square under the cursor. The
// cursor goes one square back in the typing direction, or onward with Shift. False means that the
// square or the grid is locked and nothing was done.
bool TGrid::BackspaceKey(bool withShift)
{
    if (EditRules().LockedGrid || CurSq()->Locked())
        return false;
    ClearSquareAtCursor();
    if (withShift)
        AdvanceCursor();
    else
        MoveCursorBy(CurrentDirec ? -1 : 0, CurrentDirec ? 0 : -1);
    RenumberAfterEdit();
    return true;
}

// Goes to the start of the next line in the typing direction and from the last line back to the
// first: across at (5,3) leads to (1,4), and on the last row to (1,1). Ctrl fills the forced
// letters instead, but only while those are switched on.
void TGrid::ReturnKey(bool ctrl)
{
    if (ctrl && ForcedLettersOn()) {
        FillForcedLetters();
    } else if (CurrentDirec) {
        SetCursorPos(QPoint(1, CPos.y() >= m_ymax ? 1 : CPos.y() + 1));
    } else {
        SetCursorPos(QPoint(CPos.x() >= m_xmax ? 1 : CPos.x() + 1, 1));
    }
}

// Unlike typing a letter, this is also refused when just the pattern is locked.
bool TGrid::BlockKey(bool ctrl)
{
    if (EditRules().LockedGrid || CurSq()->Locked() || EditRules().LockedGridPattern)
        return false;
    // Ending the undo step before and after makes the block and its symmetric partners one step,
    // apart from letters typed around it.
    m_histList->SetEndOp(true);
    SymmetryProc(CurSq(), ctrl ? Input().SecondBlockProc : Input().FirstBlockProc);
    m_histList->SetEndOp(true);
    AdvanceCursor();
    ClearSelection();
    RenumberAfterEdit();
    return true;
}

// The modifiers are tried in order: Alt changes a bar, Ctrl jumps to a word start, otherwise the
// cursor turns or moves. Alt therefore wins when both are held.
bool TGrid::ArrowKey(TKeyCode key, bool alt, bool ctrl, bool withShift)
{
    const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    const QPoint old = CPos;
    if (alt) {
        if (EditRules().LockedGrid)
            return false;
        // The bar is a step of its own: letters typed just before it are
        // not undone with it.
        m_histList->SetEndOp(true);
        ToggleBarBesideCursor(horizontal, forward);
    } else if (ctrl) {
        JumpWordStart(horizontal, forward);
    } else if (forward && m_host && m_host->RightDownToggle() && CurrentDirec != horizontal) {
        // With this host setting, Right or Down across the typing direction only turns the
        // direction; pressing it again moves the cursor. Left and Up move at once.
        SetCurDirec(horizontal);
    } else {
        const int step = forward ? 1 : -1;
        MoveCursorBy(horizontal ? step : 0, horizontal ? 0 : step);
    }
    // Bar changes and turns come through here too. They also end the undo step and, without Shift,
    // drop the selection, although the cursor has not moved.
    EndCursorMove(old, withShift);
    Input().AltKeyUsed = alt;
    return true;
}

// A bar is stored with the square to its right or below it, so the bar after the cursor belongs to
// the next square. At (3,2) Alt+Left changes square (3,2) and Alt+Right changes (4,2). The tests
// against 1 and the maximum leave the outer border alone.
void TGrid::ToggleBarBesideCursor(bool horizontal, bool forward)
{
    if (horizontal) {
        if (!forward && CPos.x() > 1)
            ChangeBarWithSymmetry(CurSq(), false);
        else if (forward && CPos.x() < m_xmax)
            ChangeBarWithSymmetry(GetSq(CPos.x() + 1, CPos.y()), false);
    } else {
        if (!forward && CPos.y() > 1)
            ChangeBarWithSymmetry(CurSq(), true);
        else if (forward && CPos.y() < m_ymax)
            ChangeBarWithSymmetry(GetSq(CPos.x(), CPos.y() + 1), true);
    }
    // A bar starts or ends words: the numbers follow at once.
    RenumberAfterEdit();
}

void TGrid::HomeEndKey(bool home, bool ctrl, bool withShift)
{
    // Home and End: the first or last square of the line in the word
    // direction; with Ctrl the first or last square of the grid.
    const QPoint old = CPos;
    QPoint to = CPos;
    if (ctrl)
        to = home ? QPoint(1, 1) : QPoint(m_xmax, m_ymax);
    else if (CurrentDirec)
        to.setX(home ? 1 : m_xmax);
    else
        to.setY(home ? 1 : m_ymax);
    SetCursorPos(to);
    EndCursorMove(old, withShift);
}

// old is the cursor square before the move; ExtendSelection needs it as the anchor when no
// selection exists yet.
void TGrid::EndCursorMove(const QPoint& old, bool extend)
{
    m_histList->SetEndOp(true);
    if (extend)
        ExtendSelection(old, CPos);
    else
        ClearSelection();
}

// Without Ctrl the contents are deleted, with Ctrl the squares themselves are removed. Alt has an
// effect only without Ctrl and with a selection, where DeleteNonBlockSq is applied instead of the
// symmetric deletion.
bool TGrid::DeleteKey(bool alt, bool ctrl)
{
    if (EditRules().LockedGrid || CurSq()->Locked())
        return false;
    m_histList->SetEndOp(true);
    if (!ctrl)
        DeleteAtSelectionOrCursor(alt);
    else
        RemoveAtSelectionOrCursor();
    m_histList->SetEndOp(true);
    RenumberAfterEdit();
    return true;
}

void TGrid::DeleteAtSelectionOrCursor(bool keepBlocks)
{
    if (Input().SomeSel) {
        if (keepBlocks)
            ForAllSelected(&TGrid::DeleteNonBlockSq);
        else
            DeleteSelectedSquaresSym();
        if (m_view)
            m_view->RedrawAll();
    } else {
        ClearSquareAtCursor();
    }
}

void TGrid::RemoveAtSelectionOrCursor()
{
    Look().DontDrawLines = true;
    const auto finish = [this] {
        Look().DontDrawLines = false;
        ClearSlotStatus();
        if (m_view)
            m_view->RedrawAll();
    };
    // The flag set above must be taken back on both ways out; after an exception the grid would
    // otherwise go on being drawn without its lines.
    try {
        if (Input().SomeSel)
            RemoveSelectedSquaresSym();
        else
            SymmetryProc(CurSq(), &TGrid::RemoveSquare);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void TGrid::GridKeyPress(QChar& key)
{
    // The character that comes with an Alt+arrow is thrown away, so changing a bar does not also
    // type something.
    if (Input().AltKeyUsed) {
        key = QChar(0);
        return;
    }
    if (Fill().Filling) {
        if (!m_host)
            return;
        if (key == QLatin1Char(',') || key == QLatin1Char('<'))
            m_host->PressFillButton(IGridHost::TFillButton::Previous);
        else if (key == QLatin1Char('.') || key == QLatin1Char('>'))
            m_host->PressFillButton(IGridHost::TFillButton::Next);
        else if (key == QChar(13))
            m_host->PressFillButton(IGridHost::TFillButton::Accept);
        return;
    }
    // The space bar has been dealt with as a block key in KeyDown, so its character is ignored
    // here.
    if (ViewState().FPuzView || ViewState().SolutionView || key == QLatin1Char(' ') || !IsCharKind(CurSq()))
        return;
    // Control characters only drop the selection. This stands before the lock test, so it also
    // works in a locked grid.
    if (key.unicode() < 32) {
        ClearSelection();
        return;
    }
    if (EditRules().LockedGrid)
        return;
    // Upper case follows the language that belongs to the grid font's character set.
    const QString upper = CaseMapText(QString(key), CharsetToLangID(Look().Font.Charset()), LCMAP_UPPERCASE);
    const TRedrawGroup redraws(m_view);
    // Only the first character is used, in case the mapping gives a longer text.
    PutChar(upper.left(1), CurSq());
    // Must run before AdvanceCursor, because CPos still names the square that was just typed in.
    SquareInsideRedraw(CPos);
    AdvanceCursor();
    RenumberAfterEdit();
    ClearSelection();
}

// Letting go of Ctrl completes the keyword whose points were picked by Ctrl+click in
// ToggleKeyWordPoint. With no points picked nothing happens.
void TGrid::KeyUp(TKeyCode& key, TShiftState /*shift*/)
{
    if (key != VK_CONTROL || !WordSearch().DrawCircleMode || Input().SelKeyWord.Npoints < 1)
        return;
    auto kw = std::make_unique<TKeyWord>();
    kw->Npoints = Input().SelKeyWord.Npoints;
    kw->Points = Input().SelKeyWord.Points;
    // The first keyword of a puzzle that is not a word search sets where keywords are shown. Later
    // ones leave these settings as they are.
    if (KeyWords.empty() && Kind().PuzzleStyle != TPuzzleStyle::pzWordSearch) {
        WordSearch().KeyWordsInPuz = true;
        WordSearch().KeyWordsInSol = false;
    }
    SetHasChanged(true);
    // Taken before the move, after which kw is empty. The object itself keeps its address, as the
    // list only holds the pointer to it.
    TKeyWord* added = kw.get();
    KeyWords.push_back(std::move(kw));
    // The undo list holds squares, not keywords: an undo after this would
    // take letters away from under the new keyword.
    m_histList->Clear();
    // Without this reset the next release of Ctrl would add the same keyword again.
    Input().SelKeyWord.Npoints = 0;
    RedrawKeyWords();
    if (m_host)
        m_host->KeywordCommand(added);
}

void TGrid::InsertSymbol(QChar let)
{
    if (EditViewRefused())
        return;
    GridKeyPress(let);
    // Read after the key press, so this is the kind of the square on which the cursor now stands,
    // not necessarily the one that took the symbol.
    const TBlock kind = CurSq()->BlockType();
    if ((kind == TBlock::Block || kind == TBlock::ClueBlock || kind == TBlock::PictureVoid) && m_host)
        m_host->ShowMainWindow();
}

// Leaves the present square first, then walks to the next marked word start or to the edge. With
// starts at columns 1 and 6 in a row of 9, Ctrl+Right goes from 1 to 6 and then to 9, where it
// stays.
void TGrid::JumpWordStart(bool across, bool forward)
{
    const int last = across ? m_xmax : m_ymax;
    int pos = across ? CPos.x() : CPos.y();
    const auto marked = [&](int i) {
        const TSquare* sq = across ? GetSq(i, CPos.y()) : GetSq(CPos.x(), i);
        return across ? sq->AcrossStart() : sq->DownStart();
    };
    if (forward) {
        if (pos < last) {
            ++pos;
            while (pos < last && !marked(pos))
                ++pos;
        }
    } else if (pos > 1) {
        --pos;
        while (pos > 1 && !marked(pos))
            --pos;
    }
    SetCursorPos(across ? QPoint(pos, CPos.y()) : QPoint(CPos.x(), pos));
}

void TGrid::Undo()
{
    if (EditViewRefused())
        return;
    if (Fill().Filling)
        return;
    ClearSelection();
    m_histList->Undo();
    RenumberAfterEdit();
}

// ---------------------------------------------------------------- mouse

QPoint TGrid::CellAtPoint(int x, int y) const
{
    // Avoids dividing by zero while the grid has no cell size, and answers with the first square.
    if (Layout().CellSize <= 0)
        return QPoint(1, 1);
    const auto cell = [this](int v, int max) {
        // With a border of 10, a line width of 2 and cells of 30, x 75 gives 64 / 30 = 2 and so
        // column 3. At x 5 the quotient is 0 and the result column 1. Points past the right or
        // lower edge are held to the last square.
        const int q = (v - Layout().BorderWidth - Layout().LineWidth / 2) / Layout().CellSize; // truncates toward zero
        if (q < 0)
            return 1;
        return std::min(q + 1, max);
    };
    return QPoint(cell(x, m_xmax), cell(y, m_ymax));
}

void TGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (Fill().Filling) {
        if (m_host)
            m_host->StatusMsg(m_host->FillEngineStatus());
        return;
    }
    if (ViewState().FPuzView || ViewState().SolutionView)
        return;
    m_histList->SetEndOp(true);
    // Kept for GridDblClick, which gets no shift state of its own and needs to know whether Alt
    // was held.
    Input().MouseShiftState = shift;
    // MouseMove does nothing as long as this is set.
    Input().MouseJustDown = true;
    const bool alt = shift.Has(TShiftItem::ssAlt);
    const bool ctrl = shift.Has(TShiftItem::ssCtrl);
    const bool withShift = shift.Has(TShiftItem::ssShift);

    // The other buttons move the cursor but leave the selection alone. On a letter square they
    // start a word search, in the typing direction or with Alt in the other one; on any other
    // square they show the properties.
    if (button != TMouseButton::mbLeft) {
        SetCursorPos(CellAtPoint(x, y));
        if (!CurSq()->IsLet())
            ShowProperties(false);
        else if (m_dialogs && m_dialogs->HasWordSearchDialogs())
            AutoFind(alt ? !CurrentDirec : CurrentDirec,
                     ctrl ? (withShift ? TAutoFindOpt::AutoFindAny : TAutoFindOpt::AutoFindAnyMax)
                          : TAutoFindOpt::AutoFindFit);
        return;
    }

    const int offset = Layout().BorderWidth + Layout().LineWidth / 2;
    // Stored relative to the corner of the first cell, without border and line. MouseMove,
    // ApplyEdgeRule and GridDblClick calculate with this origin.
    Input().MousePos = QPoint(x - offset, y - offset);
    Input().FButtonDown = true;
    // Saved before the cursor moves, because a Shift+click stretches the selection from the former
    // square to the clicked one.
    const QPoint old = CPos;
    SetCursorPos(CellAtPoint(x, y));
    if (ctrl) {
        if (WordSearch().DrawCircleMode) {
            if (CurSq()->IsLet())
                ToggleKeyWordPoint(CPos);
        } else {
            // The first Ctrl+click also takes in the square where the cursor stood: from (2,2) a
            // click on (5,5) selects both. After that each click flips just its own square.
            if (Input().SelStart.x() == 0)
                SqAt(old)->SetSelected(true);
            CurSq()->SetSelected(!CurSq()->Selected());
            Input().SomeSel = true;
            // The last square clicked becomes the anchor, so a Shift+click that follows spans its
            // rectangle from there.
            Input().SelStart = CPos;
        }
    } else if (!withShift) {
        ClearSelection();
    } else if (WordSearch().DrawCircleMode) {
        if (m_host)
            m_host->StatusMsg(QString());
        if (CurSq()->IsLet()) {
            // Sets the start of a keyword for the drag that follows. If the mouse is released on
            // this same square, MouseUp drops the start again.
            Input().SelStart = CPos;
            if (m_view)
                m_view->RedrawAll();
        }
    } else {
        ExtendSelection(old, CPos);
    }
}

void TGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (!Input().FButtonDown || Input().MouseJustDown || Fill().Filling || ViewState().FPuzView
        || ViewState().SolutionView)
        return;
    const QPoint n = CellAtPoint(x, y);
    if (n == CPos) {
        if (!Input().SomeSel) {
            const int offset = Layout().BorderWidth + Layout().LineWidth / 2;
            const double half = Layout().CellSize * 0.5;
            // Dragging inside one square sets the typing direction as long as nothing is selected:
            // with cells of 30, more than 15 down from the point pressed turns across into down,
            // and the same distance to the right turns down into across.
            if (CurrentDirec && (y - offset) - Input().MousePos.y() > half)
                SetCurDirec(false);
            else if (!CurrentDirec && (x - offset) - Input().MousePos.x() > half)
                SetCurDirec(true);
        }
    } else if (SqAt(n)->BlockType() == TBlock::PictureVoid) {
        return;
    } else if (shift.Has(TShiftItem::ssCtrl)) {
        // A Ctrl drag marks the squares passed over one by one instead of a rectangle. At its
        // start the square being left is marked as well.
        if (Input().SelStart.x() == 0)
            CurSq()->SetSelected(true);
        SetCursorPos(n);
        SqAt(n)->SetSelected(true);
        Input().SomeSel = true;
        Input().SelStart = n;
    } else {
        if (Input().SelStart.x() == 0) {
            Input().SelStart = CPos;
            // The square where the drag began belongs to the rectangle.
            if (!WordSearch().DrawCircleMode)
                CurSq()->SetSelected(true);
        }
        const QPoint old = CPos;
        // While a keyword is drawn, SelStart and the cursor are its two ends and no squares are
        // selected.
        Input().SomeSel = !WordSearch().DrawCircleMode;
        if (!WordSearch().DrawCircleMode) {
            SetCursorPos(n);
            ExtendSelection(old, n);
        } else if (!EditRules().LockedGrid) {
            const int dx = n.x() - Input().SelStart.x(), dy = n.y() - Input().SelStart.y();
            // Keywords run along a row, a column or an exact diagonal. From (2,2) the square (5,5)
            // is accepted and (4,5) is not; the cursor then stays on the last square that fitted.
            const bool straight = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
            if (straight && SqAt(n)->IsLet()) {
                SetCursorPos(n);
                if (m_view) {
                    // The line to the former end has to be wiped before the new one is drawn. Its
                    // cells are repainted with one more column and row, cut to the grid.
                    const QRect cells = CellRect(Input().SelStart, old);
                    m_view->RedrawCells(QRect(cells.topLeft(), cells.bottomRight() + QPoint(1, 1))
                                        & QRect(1, 1, m_xmax, m_ymax));
                    m_view->RedrawCells(CellRect(Input().SelStart, n)); // the keyword being drawn
                }
                return;
            }
        }
    }
    if (m_view)
        m_view->DrawCursor();
}

void TGrid::MouseUp(TMouseButton /*button*/, TShiftState /*shift*/, int /*x*/, int /*y*/)
{
    Input().FButtonDown = false;
    if (!WordSearch().DrawCircleMode)
        return;
    // No start, a release on the starting square, a square that is not a letter or a locked grid
    // all mean that there is no keyword; only the start is forgotten.
    if (Input().SelStart.x() == 0 || CPos == Input().SelStart || !CurSq()->IsLet() || EditRules().LockedGrid) {
        Input().SelStart = QPoint(0, 0);
        return;
    }
    // A straight keyword is the same in either direction, so drawing it again from end to start
    // finds it as well. Drawing a keyword that exists takes it away. Bent ones are left out, since
    // they are described by their points.
    const auto same = [this](const std::unique_ptr<TKeyWord>& k) {
        return !k->IsBent()
            && ((k->StartP == Input().SelStart && k->EndP == CPos)
                || (k->StartP == CPos && k->EndP == Input().SelStart));
    };
    auto it = std::find_if(KeyWords.begin(), KeyWords.end(), same);
    // The undo list holds squares, not keywords: an undo after a keyword is
    // marked or taken away would change letters and leave the keywords.
    if (it != KeyWords.end()) {
        KeyWords.erase(it);
        m_histList->Clear();
        // A keyword taken away is a change to save like one marked.
        SetHasChanged(true);
        NotifyChanged(false);
        if (m_host)
            m_host->StatusMsg(QString());
        Input().SelStart = QPoint(0, 0);
        if (m_view)
            m_view->RedrawAll();
        return;
    }
    auto kw = std::make_unique<TKeyWord>();
    kw->StartP = Input().SelStart;
    kw->EndP = CPos;
    TKeyWord* added = kw.get();
    KeyWords.push_back(std::move(kw));
    m_histList->Clear();
    SetHasChanged(true);
    if (m_host)
        m_host->StatusMsg(KeyWordStatus(KeyWordString(*added, false)));
    NotifyChanged(false);
    if (m_view)
        m_view->RedrawAll();
    // Forgets the start, so the next drag sets one of its own.
    Input().SelStart = QPoint(0, 0);
}

// Changes the bar on the edge nearest to the last mouse press; vertical chooses between upright
// and level edges. Presses within half a cell of the outer border are ignored, because no bar can
// go there.
void TGrid::ApplyEdgeRule(bool vertical)
{
    const int half = Layout().CellSize / 2;
    const int m = vertical ? Input().MousePos.x() : Input().MousePos.y();
    const int max = vertical ? m_xmax : m_ymax;
    if (m < half || m > Layout().CellSize * max - half)
        return;
    const int r = m % Layout().CellSize;
    TSquare* sq = CurSq();
    // Past the middle of the cell the nearer edge belongs to the next square. With cells of 30, a
    // press at 50 lies in column 2 with a remainder of 20, so column 3 is changed; at 35 the
    // remainder is 5 and column 2 is meant.
    if (r > half)
        sq = vertical ? GetSq(CPos.x() + 1, CPos.y()) : GetSq(CPos.x(), CPos.y() + 1);
    // The last argument is true for the upper edge of a square and false for its left edge, hence
    // the negation.
    ChangeBarWithSymmetry(sq, !vertical);
    m_histList->SetEndOp(true);
    RenumberAfterEdit();
}

void TGrid::GridDblClick()
{
    if (Fill().Filling || ViewState().FPuzView || ViewState().SolutionView) {
        m_histList->SetEndOp(true);
        Renumber();
        return;
    }
    // The test for the cell size also protects the remainders taken below from a division by zero.
    if (EditRules().LockedGrid || (WordSearch().DrawCircleMode && Input().SelKeyWord.Npoints > 0)
        || Layout().CellSize <= 0)
        return;
    const int c = Layout().CellSize;
    const int rx = Input().MousePos.x() % c, ry = Input().MousePos.y() % c;
    if (EditRules().NoBlocks) {
        // Without blocks a double click anywhere in a cell is meant for a bar, and the nearest
        // edge wins. With cells of 30, a press 4 from the left and 12 from the top gives dx 4 and
        // dy 12, so the left edge is changed.
        const int dy = std::min(ry, c - ry), dx = std::min(rx, c - rx);
        ApplyEdgeRule(dy > dx);
        return;
    }
    // Where blocks are allowed, only a narrow strip along an edge counts for bars: a bar width of
    // 4 gives 4 / 2 + 1 = 3, so the press must be less than 3 from the edge. The rest of the cell
    // is for blocks.
    const int h = Layout().BarWidth / 2 + 1;
    if (!EditRules().NoBars) {
        if ((rx < h || c - rx < h) && Input().MousePos.x() > h && Input().MousePos.x() < c * m_xmax - h) {
            ApplyEdgeRule(true);
            return;
        }
        if ((ry < h || c - ry < h) && Input().MousePos.y() > h && Input().MousePos.y() < c * m_ymax - h) {
            ApplyEdgeRule(false);
            return;
        }
    }
    if (EditRules().LockedGridPattern)
        return;
    // Alt applies the second block action to any kind of square. Otherwise a letter square gets
    // the first one and any other square is deleted, so a double click on a block takes it away.
    TChangeSqProc action = Input().MouseShiftState.Has(TShiftItem::ssAlt) ? Input().SecondBlockProc
        : CurSq()->IsLet()                                                ? Input().FirstBlockProc
                                                                          : &TGrid::DeleteSq;
    m_histList->SetEndOp(true);
    SymmetryProc(CurSq(), action);
    m_histList->SetEndOp(true);
    RenumberAfterEdit();
}

// ---------------------------------------------------------------- selection

void TGrid::UpdateSelectionRect(bool value, const QPoint& p1, const QPoint& p2)
{
    const QRect a = CellRect(Input().SelStart, p1);
    const QRect b = CellRect(Input().SelStart, p2);
    // Squares common to both rectangles are left untouched, so ExtendSelection can move a corner
    // without unmarking and marking again what stays selected.
    const QRect both = a & b;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (!both.contains(x, y) && IsInGrid(x, y))
                GetSq(x, y)->SetSelected(value);
    // ExtendSelection unmarks first and marks afterwards, so redrawing on marking alone gives one
    // redraw for the pair.
    if (value)
        RedrawKeyWords();
}

void TGrid::ClearSelection()
{
    // Comes before the early return, because a chosen keyword and its start must be dropped even
    // when no squares are selected.
    if (!KeyWords.empty())
        SelectKeyWord(nullptr);
    if (!Input().SomeSel)
        return;
    Input().SomeSel = false;
    Input().SelStart = QPoint(0, 0);
    // Only squares that carry a mark are reset, as DeselectSquare redraws each one it is given.
    for (auto& sq : m_squares)
        if (sq->Selected() || sq->SelectedSelected())
            DeselectSquare(sq.get());
    for (auto& kw : KeyWords)
        kw->Selected = false;
    RedrawKeyWords();
    if (m_view)
        m_view->DrawCursor();
}

// Also resets the temporary status to a blank and redraws the square fully, so nothing shown for
// the selection stays behind.
void TGrid::DeselectSquare(TSquare* sq)
{
    if (!sq)
        return;
    sq->FSelected = false;
    sq->SetSelectedSelected(false);
    sq->SetTempStatus(QString(QChar(BlankLetter)));
    RedrawSquareFully(*sq);
}

// The selection is recorded in the order of m_squares, and RestoreMarks relies on the same order.
TGridMarks TGrid::Marks() const
{
    TGridMarks m;
    m.Selected.reserve(m_squares.size());
    for (const auto& sq : m_squares)
        m.Selected.push_back(sq->Selected());
    m.SomeSel = Input().SomeSel;
    m.SelStart = Input().SelStart;
    m.Cursor = CPos;
    m.Across = CurrentDirec;
    return m;
}

void TGrid::RestoreMarks(const TGridMarks& marks)
{
    // If the number of squares has changed, the recorded positions would point to other squares.
    // The selection is then left as it is, while the cursor and direction are still put back.
    if (marks.Selected.size() == m_squares.size()) {
        for (size_t i = 0; i < m_squares.size(); ++i) {
            TSquare* sq = m_squares[i].get();
            // Only squares whose mark differs are touched, which saves redrawing the others.
            if (sq->Selected() && !marks.Selected[i])
                DeselectSquare(sq);
            else if (!sq->Selected() && marks.Selected[i])
                sq->SetSelected(true);
        }
        Input().SomeSel = marks.SomeSel;
        Input().SelStart = marks.SelStart;
    }
    if (marks.Cursor != CPos)
        SetCursorPos(marks.Cursor);
    SetCurDirec(marks.Across);
    if (m_view)
        m_view->DrawCursor();
}

// Adds the word to what is already selected; SelectWord clears first, this method does not.
// SomeSel follows the result, so it becomes false if no word is found.
void TGrid::SelectWordAt(const QPoint& p, bool across, bool withLinks)
{
    const std::vector<TSquare*> squares = GetWordSquares(p, across, withLinks);
    Input().SomeSel = !squares.empty();
    for (TSquare* sq : squares)
        sq->SetSelected(true);
}

void TGrid::SelectWord(bool across, bool withLinks)
{
    ClearSelection();
    SelectWordAt(CPos, across, withLinks);
}

// Adds the slot's squares to the present selection without clearing it. An empty slot leaves
// everything as it was.
void TGrid::SelectWord(const TWordSlotId& id, bool withLinks)
{
    const std::vector<TSquare*> squares = GetWordSquares(id, withLinks);
    if (!squares.empty())
        Input().SomeSel = true;
    for (TSquare* sq : squares)
        sq->SetSelected(true);
}

void TGrid::SelectWordAtCursor()
{
    SelectWordAt(CPos, CurrentWordDirec(), false);
    if (m_view)
        m_view->DrawCursor();
}

// True needs at least one selected square. With onlyBlanks, unselected squares are accepted if
// they already hold a letter: in CA__ with just the two blanks selected the answer is true, and
// without onlyBlanks it is false.
bool TGrid::IsSlotSelected(const QPoint& p, bool across, bool onlyBlanks) const
{
    bool any = false;
    for (const TSquare* sq : GetWordSquares(p, across, false)) {
        if (sq->Selected())
            any = true;
        else if (!onlyBlanks || !sq->IsNonBlankLetter())
            return false;
    }
    return any;
}

std::vector<TSquare*> TGrid::SelectedSquares(bool onlyCursor) const
{
    std::vector<TSquare*> result;
    for (const auto& sq : m_squares)
        if (sq->Selected())
            result.push_back(sq.get());
    // With onlyCursor an empty selection yields the cursor square, so a command always has
    // something to work on.
    if (result.empty() && onlyCursor)
        result.push_back(CurSq());
    return result;
}

std::vector<TSquare*> TGrid::LetterSquares() const
{
    std::vector<TSquare*> result;
    for (const auto& sq : m_squares)
        if (sq->IsLet())
            result.push_back(sq.get());
    return result;
}

std::vector<TSquare*> TGrid::NonLetterSquares() const
{
    std::vector<TSquare*> result;
    for (const auto& sq : m_squares)
        if (!sq->IsLet())
            result.push_back(sq.get());
    return result;
}

QString TGrid::SelectedWord(const QPoint& p, QPoint& startPos, bool& across) const
{
    const auto selLetter = [this](int x, int y) {
        return IsInGrid(x, y) && GetSq(x, y)->IsLet() && GetSq(x, y)->Selected();
    };
    if (!selLetter(p.x(), p.y()))
        return QString();
    int l = p.x(), r = p.x();
    while (selLetter(l - 1, p.y()))
        --l;
    while (selLetter(r + 1, p.y()))
        ++r;
    QString text;
    // A word needs at least three squares: columns 2 to 4 give 4 - 2 = 2 and pass. A row is tried
    // before a column and wins if both would do.
    if (r - l >= 2) {
        startPos = QPoint(l, p.y());
        across = true;
        for (int x = l; x <= r; ++x)
            text += GetSq(x, p.y())->LetterTextOrBlank();
        return text;
    }
    int t = p.y(), b = p.y();
    while (selLetter(l, t - 1))
        --t;
    while (selLetter(l, b + 1))
        ++b;
    // startPos and across are not written when the result is empty.
    if (b - t + 1 < 3)
        return QString();
    startPos = QPoint(l, t);
    across = false;
    for (int y = t; y <= b; ++y)
        text += GetSq(l, y)->LetterTextOrBlank();
    return text;
}

void TGrid::SelectLetter(const QString& s)
{
    ClearSelection();
    for (auto& sq : m_squares) {
        if (sq->IsLet() && sq->LetterText() == s) {
            Input().SomeSel = true;
            sq->SetSelected(true);
        }
    }
}

void TGrid::SelectCodeHintLetters()
{
    ClearSelection();
    TSquare* last = nullptr;
    for (auto& sq : m_squares) {
        if (sq->IsNonBlankLetter() && Kind().CodeHintLetters.contains(sq->WideLetter())) {
            sq->SetSelected(true);
            last = sq.get();
        }
    }
    // The cursor goes to the last match in grid order. Without a match it stays put and SomeSel
    // remains false.
    if (last) {
        Input().SomeSel = true;
        SetCursorPos(last->Pos());
    }
    if (m_view)
        m_view->DrawCursor();
}

// A null pointer drops the choice. A bent keyword is shown by its points; a straight one by
// SelStart and the cursor, the same two ends from which MouseUp builds a keyword.
void TGrid::SelectKeyWord(const TKeyWord* k)
{
    if (!k) {
        Input().SelKeyWord.Npoints = 0;
        Input().SelStart = QPoint(0, 0);
    } else if (k->IsBent()) {
        Input().SelKeyWord.Npoints = k->Npoints;
        Input().SelKeyWord.Points = k->Points;
    } else {
        Input().SelStart = k->StartP;
        SetCursorPos(k->EndP);
    }
    RedrawKeyWords();
}

// Picks a point or, if it is already picked, takes it out again. KeyUp turns the points into a
// keyword when Ctrl is released.
void TGrid::ToggleKeyWordPoint(const QPoint& p)
{
    // Held to the size of the point array, so that the search and the copy below stay inside it.
    const int n = std::clamp(Input().SelKeyWord.Npoints, 0, TKeyWord::MaxPoints);
    auto& pts = Input().SelKeyWord.Points;
    auto end = pts.begin() + n;
    auto it = std::find(pts.begin(), end, p);
    if (it != end) {
        // Closes the gap and keeps the order of the others: taking B out of A, B, C leaves A, C
        // and a count of 2. Copying toward the front is allowed although the ranges overlap.
        std::copy(it + 1, end, it);
        Input().SelKeyWord.Npoints = n - 1;
    } else if (n < TKeyWord::MaxPoints) {
        pts[size_t(n)] = p;
        Input().SelKeyWord.Npoints = n + 1;
        if (m_view)
            m_view->RedrawAll();
    } else {
        return;
    }
    if (m_host)
        m_host->StatusMsg(KeyWordStatus(KeyWordString(Input().SelKeyWord, false)));
}

void TGrid::ForAll(TChangeSqProc m)
{
    // By index: an action may replace the square object at a position.
    for (int i = 0; i < xmaxymax(); ++i)
        (this->*m)(m_squares[size_t(i)].get());
}

void TGrid::ForAllSelected(TChangeSqProc m)
{
    // Goes by index for the same reason as ForAll. The mark is tested when a square's turn comes,
    // so an action that changes the selection affects the squares after it.
    for (int i = 0; i < xmaxymax(); ++i)
        if (m_squares[size_t(i)]->Selected())
            (this->*m)(m_squares[size_t(i)].get());
}

} // namespace qlx
