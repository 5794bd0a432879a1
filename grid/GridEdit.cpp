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

bool IsCharKind(const TSquare* sq)
{
    return sq->BlockType() == TBlock::NonBlock || sq->BlockType() == TBlock::Void;
}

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

void TGrid::RedrawKeyWords()
{
    if (m_view && (!KeyWords.empty() || SelKeyWord.Npoints > 0))
        m_view->RedrawAll();
}

void TGrid::MoveCursorBy(int dx, int dy)
{
    SetCursorPos(CPos + QPoint(dx, dy));
}

void TGrid::ExtendSelection(const QPoint& from, const QPoint& to)
{
    if (SelStart.x() == 0) {
        SelStart = from;
        SomeSel = true;
        // The anchor square belongs to the rectangle it spans.
        SqAt(from)->SetSelected(true);
        UpdateSelectionRect(true, to, from);
        return;
    }
    UpdateSelectionRect(false, from, to);
    SomeSel = true;
    UpdateSelectionRect(true, to, from);
}

// ---------------------------------------------------------------- keys

void TGrid::KeyDown(TKeyCode& key, TShiftState shift)
{
    AltKeyUsed = false;
    const bool alt = shift.Has(TShiftItem::ssAlt);
    const bool ctrl = shift.Has(TShiftItem::ssCtrl);
    const bool withShift = shift.Has(TShiftItem::ssShift);

    if (Filling) {
        // Fill commands only; the key goes on.
        PressFillKey(key, alt);
        return;
    }
    if (FPuzView || SolutionView)
        return;

    bool handled = false;
    switch (key) {
    case VK_Letter('V'):
        if (ctrl && withShift && !LockedGrid && !CurSq()->Locked())
            PasteClipboardWord();
        return; // inherited handling
    case VK_BACK: handled = BackspaceKey(withShift); break;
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
    case VK_DOWN: handled = ArrowKey(key, alt, ctrl, withShift); break;
    case VK_HOME:
    case VK_END:
        HomeEndKey(key == VK_HOME, ctrl, withShift);
        handled = true;
        break;
    case VK_DELETE: handled = DeleteKey(alt, ctrl); break;
    default: return;
    }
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
    while (b < e && text[b].unicode() < 33)
        ++b;
    while (e > b && text[e - 1].unicode() < 33)
        --e;
    text = text.mid(b, e - b);
    if (!text.isEmpty())
        InsertWordAt(CPos, CurrentWordDirec(), text, true, QString(), false, false);
    NotifyChanged(false);
}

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

bool TGrid::BackspaceKey(bool withShift)
{
    if (LockedGrid || CurSq()->Locked())
        return false;
    ClearSquareAtCursor();
    if (withShift)
        AdvanceCursor();
    else
        MoveCursorBy(CurrentDirec ? -1 : 0, CurrentDirec ? 0 : -1);
    Renumber();
    return true;
}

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

bool TGrid::BlockKey(bool ctrl)
{
    if (LockedGrid || CurSq()->Locked() || LockedGridPattern)
        return false;
    m_histList->SetEndOp(true);
    SymmetryProc(CurSq(), ctrl ? SecondBlockProc : FirstBlockProc);
    m_histList->SetEndOp(true);
    AdvanceCursor();
    ClearSelection();
    Renumber();
    return true;
}

bool TGrid::ArrowKey(TKeyCode key, bool alt, bool ctrl, bool withShift)
{
    const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
    const bool forward = key == VK_RIGHT || key == VK_DOWN;
    const QPoint old = CPos;
    if (alt) {
        if (LockedGrid)
            return false;
        ToggleBarBesideCursor(horizontal, forward);
    } else if (ctrl) {
        JumpWordStart(horizontal, forward);
    } else if (forward && m_host && m_host->RightDownToggle() && CurrentDirec != horizontal) {
        SetCurDirec(horizontal);
    } else {
        const int step = forward ? 1 : -1;
        MoveCursorBy(horizontal ? step : 0, horizontal ? 0 : step);
    }
    EndCursorMove(old, withShift);
    AltKeyUsed = alt;
    return true;
}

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
    Renumber();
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

void TGrid::EndCursorMove(const QPoint& old, bool extend)
{
    m_histList->SetEndOp(true);
    if (extend)
        ExtendSelection(old, CPos);
    else
        ClearSelection();
}

bool TGrid::DeleteKey(bool alt, bool ctrl)
{
    if (LockedGrid || CurSq()->Locked())
        return false;
    m_histList->SetEndOp(true);
    if (!ctrl)
        DeleteAtSelectionOrCursor(alt);
    else
        RemoveAtSelectionOrCursor();
    m_histList->SetEndOp(true);
    Renumber();
    return true;
}

void TGrid::DeleteAtSelectionOrCursor(bool keepBlocks)
{
    if (SomeSel) {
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
    DontDrawLines = true;
    const auto finish = [this] {
        DontDrawLines = false;
        ClearSlotStatus();
        if (m_view)
            m_view->RedrawAll();
    };
    try {
        if (SomeSel)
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
    if (AltKeyUsed) {
        key = QChar(0);
        return;
    }
    if (Filling) {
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
    if (FPuzView || SolutionView || key == QLatin1Char(' ') || !IsCharKind(CurSq()))
        return;
    if (key.unicode() < 32) {
        ClearSelection();
        return;
    }
    if (LockedGrid)
        return;
    const QString upper = CaseMapText(QString(key), CharsetToLangID(Font.Charset()), LCMAP_UPPERCASE);
    PutChar(upper.left(1), CurSq());
    SquareRedraw(CPos);
    AdvanceCursor();
    Renumber();
    ClearSelection();
}

void TGrid::KeyUp(TKeyCode& key, TShiftState /*shift*/)
{
    if (key != VK_CONTROL || !DrawCircleMode || SelKeyWord.Npoints < 1)
        return;
    auto kw = std::make_unique<TKeyWord>();
    kw->Npoints = SelKeyWord.Npoints;
    kw->Points = SelKeyWord.Points;
    if (KeyWords.empty() && PuzzleStyle != TPuzzleStyle::pzWordSearch) {
        KeyWordsInPuz = true;
        KeyWordsInSol = false;
    }
    SetHasChanged(true);
    TKeyWord* added = kw.get();
    KeyWords.push_back(std::move(kw));
    SelKeyWord.Npoints = 0;
    RedrawKeyWords();
    if (m_host)
        m_host->KeywordCommand(added);
}

void TGrid::InsertSymbol(QChar let)
{
    if (EditViewRefused())
        return;
    GridKeyPress(let);
    const TBlock kind = CurSq()->BlockType();
    if ((kind == TBlock::Block || kind == TBlock::ClueBlock || kind == TBlock::PictureVoid) && m_host)
        m_host->ShowMainWindow();
}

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
    if (Filling)
        return;
    ClearSelection();
    m_histList->Undo();
    Renumber();
}

// ---------------------------------------------------------------- mouse

QPoint TGrid::CellAtPoint(int x, int y) const
{
    if (CellSize <= 0)
        return QPoint(1, 1);
    const auto cell = [this](int v, int max) {
        const int q = (v - BorderWidth - LineWidth / 2) / CellSize; // truncates toward zero
        if (q < 0)
            return 1;
        return std::min(q + 1, max);
    };
    return QPoint(cell(x, m_xmax), cell(y, m_ymax));
}

void TGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (Filling) {
        if (m_host)
            m_host->StatusMsg(m_host->FillEngineStatus());
        return;
    }
    if (FPuzView || SolutionView)
        return;
    m_histList->SetEndOp(true);
    MouseShiftState = shift;
    MouseJustDown = true;
    const bool alt = shift.Has(TShiftItem::ssAlt);
    const bool ctrl = shift.Has(TShiftItem::ssCtrl);
    const bool withShift = shift.Has(TShiftItem::ssShift);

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

    const int offset = BorderWidth + LineWidth / 2;
    MousePos = QPoint(x - offset, y - offset);
    FButtonDown = true;
    const QPoint old = CPos;
    SetCursorPos(CellAtPoint(x, y));
    if (ctrl) {
        if (DrawCircleMode) {
            if (CurSq()->IsLet())
                ToggleKeyWordPoint(CPos);
        } else {
            if (SelStart.x() == 0)
                SqAt(old)->SetSelected(true);
            CurSq()->SetSelected(!CurSq()->Selected());
            SomeSel = true;
            SelStart = CPos;
        }
    } else if (!withShift) {
        ClearSelection();
    } else if (DrawCircleMode) {
        if (m_host)
            m_host->StatusMsg(QString());
        if (CurSq()->IsLet()) {
            SelStart = CPos;
            if (m_view)
                m_view->RedrawAll();
        }
    } else {
        ExtendSelection(old, CPos);
    }
}

void TGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (!FButtonDown || MouseJustDown || Filling || FPuzView || SolutionView)
        return;
    const QPoint n = CellAtPoint(x, y);
    if (n == CPos) {
        if (!SomeSel) {
            const int offset = BorderWidth + LineWidth / 2;
            const double half = CellSize * 0.5;
            if (CurrentDirec && (y - offset) - MousePos.y() > half)
                SetCurDirec(false);
            else if (!CurrentDirec && (x - offset) - MousePos.x() > half)
                SetCurDirec(true);
        }
    } else if (SqAt(n)->BlockType() == TBlock::PictureVoid) {
        return;
    } else if (shift.Has(TShiftItem::ssCtrl)) {
        if (SelStart.x() == 0)
            CurSq()->SetSelected(true);
        SetCursorPos(n);
        SqAt(n)->SetSelected(true);
        SomeSel = true;
        SelStart = n;
    } else {
        if (SelStart.x() == 0) {
            SelStart = CPos;
            // The square where the drag began belongs to the rectangle.
            if (!DrawCircleMode)
                CurSq()->SetSelected(true);
        }
        const QPoint old = CPos;
        SomeSel = !DrawCircleMode;
        if (!DrawCircleMode) {
            SetCursorPos(n);
            ExtendSelection(old, n);
        } else if (!LockedGrid) {
            const int dx = n.x() - SelStart.x(), dy = n.y() - SelStart.y();
            const bool straight = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
            if (straight && SqAt(n)->IsLet()) {
                SetCursorPos(n);
                if (m_view) {
                    const QRect cells = CellRect(SelStart, old);
                    m_view->RedrawCells(QRect(cells.topLeft(), cells.bottomRight() + QPoint(1, 1))
                                        & QRect(1, 1, m_xmax, m_ymax));
                    m_view->RedrawCells(CellRect(SelStart, n)); // the keyword being drawn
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
    FButtonDown = false;
    if (!DrawCircleMode)
        return;
    if (SelStart.x() == 0 || CPos == SelStart || !CurSq()->IsLet() || LockedGrid) {
        SelStart = QPoint(0, 0);
        return;
    }
    const auto same = [this](const std::unique_ptr<TKeyWord>& k) {
        return !k->IsBent()
            && ((k->StartP == SelStart && k->EndP == CPos) || (k->StartP == CPos && k->EndP == SelStart));
    };
    auto it = std::find_if(KeyWords.begin(), KeyWords.end(), same);
    if (it != KeyWords.end()) {
        KeyWords.erase(it);
        if (m_host)
            m_host->StatusMsg(QString());
        SelStart = QPoint(0, 0);
        if (m_view)
            m_view->RedrawAll();
        return;
    }
    auto kw = std::make_unique<TKeyWord>();
    kw->StartP = SelStart;
    kw->EndP = CPos;
    TKeyWord* added = kw.get();
    KeyWords.push_back(std::move(kw));
    SetHasChanged(true);
    if (m_host)
        m_host->StatusMsg(KeyWordStatus(KeyWordString(*added, false)));
    NotifyChanged(false);
    if (m_view)
        m_view->RedrawAll();
    SelStart = QPoint(0, 0);
}

void TGrid::ApplyEdgeRule(bool vertical)
{
    const int half = CellSize / 2;
    const int m = vertical ? MousePos.x() : MousePos.y();
    const int max = vertical ? m_xmax : m_ymax;
    if (m < half || m > CellSize * max - half)
        return;
    const int r = m % CellSize;
    TSquare* sq = CurSq();
    if (r > half)
        sq = vertical ? GetSq(CPos.x() + 1, CPos.y()) : GetSq(CPos.x(), CPos.y() + 1);
    ChangeBarWithSymmetry(sq, !vertical);
    m_histList->SetEndOp(true);
    Renumber();
}

void TGrid::GridDblClick()
{
    if (Filling || FPuzView || SolutionView) {
        m_histList->SetEndOp(true);
        Renumber();
        return;
    }
    if (LockedGrid || (DrawCircleMode && SelKeyWord.Npoints > 0) || CellSize <= 0)
        return;
    const int c = CellSize;
    const int rx = MousePos.x() % c, ry = MousePos.y() % c;
    if (NoBlocks) {
        const int dy = std::min(ry, c - ry), dx = std::min(rx, c - rx);
        ApplyEdgeRule(dy > dx);
        return;
    }
    const int h = BarWidth / 2 + 1;
    if (!NoBars) {
        if ((rx < h || c - rx < h) && MousePos.x() > h && MousePos.x() < c * m_xmax - h) {
            ApplyEdgeRule(true);
            return;
        }
        if ((ry < h || c - ry < h) && MousePos.y() > h && MousePos.y() < c * m_ymax - h) {
            ApplyEdgeRule(false);
            return;
        }
    }
    if (LockedGridPattern)
        return;
    TChangeSqProc action = MouseShiftState.Has(TShiftItem::ssAlt) ? SecondBlockProc
        : CurSq()->IsLet()                                        ? FirstBlockProc
                                                                  : &TGrid::DeleteSq;
    m_histList->SetEndOp(true);
    SymmetryProc(CurSq(), action);
    m_histList->SetEndOp(true);
    Renumber();
}

// ---------------------------------------------------------------- selection

void TGrid::UpdateSelectionRect(bool value, const QPoint& p1, const QPoint& p2)
{
    const QRect a = CellRect(SelStart, p1);
    const QRect b = CellRect(SelStart, p2);
    const QRect both = a & b;
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (!both.contains(x, y) && IsInGrid(x, y))
                GetSq(x, y)->SetSelected(value);
    if (value)
        RedrawKeyWords();
}

void TGrid::ClearSelection()
{
    if (!KeyWords.empty())
        SelectKeyWord(nullptr);
    if (!SomeSel)
        return;
    SomeSel = false;
    SelStart = QPoint(0, 0);
    for (auto& sq : m_squares)
        if (sq->Selected() || sq->SelectedSelected())
            DeselectSquare(sq.get());
    for (auto& kw : KeyWords)
        kw->Selected = false;
    RedrawKeyWords();
    if (m_view)
        m_view->DrawCursor();
}

void TGrid::DeselectSquare(TSquare* sq)
{
    if (!sq)
        return;
    sq->FSelected = false;
    sq->SetSelectedSelected(false);
    sq->SetTempStatus(QString(QChar(BlankLetter)));
    RedrawSquareFully(*sq);
}

void TGrid::SelectWordAt(const QPoint& p, bool across, bool withLinks)
{
    const std::vector<TSquare*> squares = GetWordSquares(p, across, withLinks);
    SomeSel = !squares.empty();
    for (TSquare* sq : squares)
        sq->SetSelected(true);
}

void TGrid::SelectWord(bool across, bool withLinks)
{
    ClearSelection();
    SelectWordAt(CPos, across, withLinks);
}

void TGrid::SelectWord(const TWordSlotId& id, bool withLinks)
{
    const std::vector<TSquare*> squares = GetWordSquares(id, withLinks);
    if (!squares.empty())
        SomeSel = true;
    for (TSquare* sq : squares)
        sq->SetSelected(true);
}

void TGrid::SelectWordAtCursor()
{
    SelectWordAt(CPos, CurrentWordDirec(), false);
    if (m_view)
        m_view->DrawCursor();
}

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
            SomeSel = true;
            sq->SetSelected(true);
        }
    }
}

void TGrid::SelectCodeHintLetters()
{
    ClearSelection();
    TSquare* last = nullptr;
    for (auto& sq : m_squares) {
        if (sq->IsNonBlankLetter() && CodeHintLetters.contains(sq->WideLetter())) {
            sq->SetSelected(true);
            last = sq.get();
        }
    }
    if (last) {
        SomeSel = true;
        SetCursorPos(last->Pos());
    }
    if (m_view)
        m_view->DrawCursor();
}

void TGrid::SelectKeyWord(const TKeyWord* k)
{
    if (!k) {
        SelKeyWord.Npoints = 0;
        SelStart = QPoint(0, 0);
    } else if (k->IsBent()) {
        SelKeyWord.Npoints = k->Npoints;
        SelKeyWord.Points = k->Points;
    } else {
        SelStart = k->StartP;
        SetCursorPos(k->EndP);
    }
    RedrawKeyWords();
}

void TGrid::ToggleKeyWordPoint(const QPoint& p)
{
    const int n = std::clamp(SelKeyWord.Npoints, 0, TKeyWord::MaxPoints);
    auto& pts = SelKeyWord.Points;
    auto end = pts.begin() + n;
    auto it = std::find(pts.begin(), end, p);
    if (it != end) {
        std::copy(it + 1, end, it);
        SelKeyWord.Npoints = n - 1;
    } else if (n < TKeyWord::MaxPoints) {
        pts[size_t(n)] = p;
        SelKeyWord.Npoints = n + 1;
        if (m_view)
            m_view->RedrawAll();
    } else {
        return;
    }
    if (m_host)
        m_host->StatusMsg(KeyWordStatus(KeyWordString(SelKeyWord, false)));
}

void TGrid::ForAll(TChangeSqProc m)
{
    // By index: an action may replace the square object at a position.
    for (int i = 0; i < xmaxymax(); ++i)
        (this->*m)(m_squares[size_t(i)].get());
}

void TGrid::ForAllSelected(TChangeSqProc m)
{
    for (int i = 0; i < xmaxymax(); ++i)
        if (m_squares[size_t(i)]->Selected())
            (this->*m)(m_squares[size_t(i)].get());
}

} // namespace qlx
