// The grid's side of the background checker: stopping it before changes,
// the wait after edits, starting and re-running it, taking its findings on
// the main thread and writing the letters it found forced.
//
// The checker runs in its own thread and reads the grid during a pass; its
// findings arrive only through calls that run on the main thread. The grid
// owns the checkers it made through the installed factory.

#include "grid/Grid.h"

#include "base/WordFormats.h"
#include "grid/History.h"
#include "wordlists/WordList.h"

#include <QTimer>

namespace qlx {

namespace {

// The low byte is red and the high byte blue, so 0x000080 is a dark red and not a navy.
constexpr TColor kCheckerOk = 0x008000; // green
constexpr TColor kCheckerUnknown = 0x808080; // grey
constexpr TColor kCheckerFailed = 0x000080; // maroon

// Stops at the first block, bar or filled letter square. A grid with nothing but blank squares
// gives false, and the callers then leave the checker unstarted because it has nothing to
// constrain it.
bool HasPatternOrLetters(const TGrid& g)
{
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            if (sq->IsBlock() || sq->LeftBar() || sq->TopBar() || sq->IsNonBlankLetter())
                return true;
        }
    return false;
}

QString ForcedText(char16_t letter)
{
    return letter ? QString(QChar(letter)) : QString();
}

// The factory sits in a function-local static, built on first use, so it can be installed during
// start-up whatever the order in which other statics are built.
TBackgroundFillerFactory& FactorySlot()
{
    static TBackgroundFillerFactory factory;
    return factory;
}

} // namespace

const TBackgroundFillerFactory& BackgroundFillerFactory()
{
    return FactorySlot();
}

void SetBackgroundFillerFactory(TBackgroundFillerFactory factory)
{
    FactorySlot() = std::move(factory);
}

// Unpausing always begins a full new interval, even if no wait was pending before the pause.
// Without a timer, which the first GridChanged creates, there is nothing to do.
void TGrid::PauseBackgroundTimer(bool pause)
{
    if (!m_changeTimer)
        return;
    if (pause)
        m_changeTimer->stop();
    else
        m_changeTimer->start();
}

void TGrid::RefreshReview()
{
    if (m_host && m_host->GridWindowVisible() && !FillRunning())
        m_host->ReviewChanged(*this);
}

// Each edit restarts the wait, so a burst of edits closer together than ChangeTimerMs leads to a
// single re-run after the last one. While a fill is running no wait is started.
void TGrid::GridChanged(bool noClueUpdate)
{
    if (!m_host || !m_host->GridWindowVisible())
        return;
    if (!noClueUpdate)
        RefreshReview();
    if (FillRunning())
        return;
    if (!m_changeTimer) {
        m_changeTimer = new QTimer(this);
        m_changeTimer->setObjectName(QStringLiteral("ChangeTimer"));
        m_changeTimer->setSingleShot(true);
        m_changeTimer->setInterval(ChangeTimerMs);
        connect(m_changeTimer, &QTimer::timeout, this, &TGrid::ChangeTimerTimer);
    }
    m_changeTimer->stop();
    // The checker is asked to drop its pass at once, since the grid it was reading has changed,
    // and to stay paused. ReRunBackgroundFiller lifts the pause when the wait is over.
    if (m_backgroundFiller) {
        m_backgroundFiller->WantPause = true;
        m_backgroundFiller->WantingQuit = TBackgroundFillerPort::QuitStopPass;
    }
    m_changeTimer->start();
}

void TGrid::ChangeTimerTimer()
{
    if (m_changeTimer)
        m_changeTimer->stop();
    if (m_host && m_host->GridInsightOptions().Enabled && !FillRunning())
        ReRunBackgroundFiller();
    CheckStatusColors();
    if (m_host)
        m_host->UpdateStatistics(*this);
}

// Returns false if the checker did not end. It then stays in place and the findings are kept even
// when reset is true, but the change timer has already been stopped. Callers must not start
// another checker after a false result.
bool TGrid::ClearBackgroundFiller(bool reset)
{
    if (m_changeTimer)
        m_changeTimer->stop();
    if (m_backgroundFiller) {
        if (!m_backgroundFiller->WaitEnd())
            return false;
        // Forget it first: calls it still makes while it ends find no
        // checker and change nothing.
        m_backgroundFiller = nullptr;
        // m_backgroundFiller is only a plain pointer to the object held here, so both have to be
        // cleared together.
        m_ownedFiller.reset();
    }
    if (reset)
        ResetGridInsight();
    return true;
}

// Replaces any existing checker with a new one. The old findings stay on show until the new
// checker reports, because the clear is done without a reset.
void TGrid::ReStartBackgroundFiller()
{
    if (!ClearBackgroundFiller(false))
        return;
    if (IsSudoku() || IsWordSearch() || FillRunning() || !m_host)
        return;
    const TGridInsightOptions opts = m_host->GridInsightOptions();
    if (!opts.Enabled || !HasPatternOrLetters(*this) || !m_fillerFactory)
        return;
    std::vector<TWordList*> lists;
    int minScore = 0;
    // The lists and the minimum score come as a pair: either both from the puzzle's own fill
    // settings or both from the insight options. A named list that can't be found leaves the lists
    // empty, and no checker is made.
    if (opts.GridSettings) {
        lists = m_host->PuzzleFillLists(*this);
        minScore = Fill().FillSettings.MinScore;
    } else if (TWordList* list = m_host->WordListNamed(opts.WordList)) {
        lists.push_back(list);
        minScore = opts.MinScore;
    }
    if (lists.empty())
        return;
    m_ownedFiller = m_fillerFactory(*this, minScore, lists);
    m_backgroundFiller = m_ownedFiller.get();
    // The factory may return null, in which case the grid simply has no checker.
    if (m_backgroundFiller)
        m_backgroundFiller->Start();
}

// Reuses the existing checker where there is one, and makes one only when needed. The square
// statuses are reset before the indicator is set, because the indicator reads the status of the
// current square.
void TGrid::ReRunBackgroundFiller()
{
    const TGridInsightOptions opts = m_host ? m_host->GridInsightOptions() : TGridInsightOptions{};
    for (auto& sq : m_squares)
        sq->SetFillStatus(TFail::FUnknown);
    // With forced letters or the whole insight switched off, no later finding should leave old
    // letters showing, so they are wiped here. The redraw is skipped if no square had one.
    if (!opts.Forced || !opts.Enabled) {
        bool any = false;
        for (auto& sq : m_squares)
            if (sq->ForcedStatus() != 0) {
                sq->SetForcedStatus(0, QString());
                any = true;
            }
        if (any && m_view)
            m_view->RedrawAll();
    }
    SetFillStatusIndicator(TFail::FUnknown);
    if (!opts.Enabled || IsSudoku() || IsWordSearch())
        return;
    if (HasPatternOrLetters(*this)) {
        if (m_backgroundFiller) {
            // The pause is lifted and the pass under way is told to stop, so that checking begins
            // again on the present grid. ResumeEvent is called only for a checker that is really
            // suspended.
            m_backgroundFiller->WantPause = false;
            m_backgroundFiller->WantingQuit = TBackgroundFillerPort::QuitStopPass;
            if (m_backgroundFiller->GetEventSuspended())
                m_backgroundFiller->ResumeEvent();
        } else {
            ReStartBackgroundFiller();
        }
    } else if (m_slotStatus && !m_slotStatus->Items.empty()) {
        m_slotStatus.reset();
        if (m_view)
            m_view->RedrawAll();
    }
}

void TGrid::BackgroundFillResultUpdate()
{
    if (FileState().Destroying || !m_backgroundFiller)
        return;
    SetFillStatusIndicator(m_backgroundFiller->GetStatus());
}

// Takes over the checker's findings and repaints only if something differs from what is held. A
// null result counts as an empty list, so it clears the earlier forced letters and slots.
void TGrid::BackgroundFillerUpdate()
{
    if (FileState().Destroying || !m_backgroundFiller)
        return;
    BackgroundFillResultUpdate();
    std::unique_ptr<TCheckerStatusList> fresh = m_backgroundFiller->TakeFindings();
    if (!fresh)
        fresh = std::make_unique<TCheckerStatusList>();
    std::vector<bool> changed(size_t(xmaxymax()), false);
    bool any = false;
    auto mark = [&](const QPoint& p) {
        if (IsInGrid(p)) {
            // Squares are numbered down the columns from 0. With m_ymax 15, the square x 3, y 2
            // has index 2 * 15 + 1 = 31. The same formula is used in RedrawChangedSquares.
            changed[size_t((p.x() - 1) * m_ymax + p.y() - 1)] = true;
            any = true;
        }
    };
    for (int x = 1; x <= m_xmax; ++x)
        for (int y = 1; y <= m_ymax; ++y) {
            TSquare* sq = GetSq(x, y);
            const char16_t forced = fresh->ForcedAt(x, y);
            if (sq->ForcedStatus() == forced)
                continue;
            mark(sq->Pos());
            sq->SetForcedStatus(forced, ForcedText(forced));
        }
    std::vector<TCheckerStatus> old;
    if (m_slotStatus)
        old = std::move(m_slotStatus->Items);
    // Findings in both lists cancel out, one for one. If the old list is A, B and the new one B,
    // C, then B is dropped, C is marked here, and A is left over to be marked below as gone.
    for (const TCheckerStatus& f : fresh->Items) {
        auto same = std::find_if(old.begin(), old.end(), [&](const TCheckerStatus& o) { return o.SameAs(f); });
        if (same != old.end()) {
            old.erase(same);
            continue;
        }
        for (const QPoint& p : f.Slot.GridSquares)
            mark(p);
    }
    for (const TCheckerStatus& gone : old)
        for (const QPoint& p : gone.Slot.GridSquares)
            mark(p);
    // The new list is stored before the redraw, so that painting from m_slotStatus can't show the
    // old findings.
    m_slotStatus = std::move(fresh);
    if (any)
        RedrawChangedSquares(changed, true);
}

void TGrid::SetFillStatusIndicator(TFail verdict)
{
    Fill().CurrentFillStatus = verdict;
    TFail shown = verdict;
    const TSquare* sq = CurSq();
    // The verdict for the whole grid is stored, but the colour may come from the current square. A
    // blank letter square always shows its own status, so it gives grey while unknown even if the
    // grid is FOK. A filled one does so only once its status is known.
    if (sq->IsLet() && (sq->IsBlank() || sq->FillStatus() != TFail::FUnknown))
        shown = sq->FillStatus();
    if (m_host)
        m_host->SetCheckerButtonColor(shown == TFail::FOK            ? kCheckerOk
                                          : shown == TFail::FUnknown ? kCheckerUnknown
                                                                     : kCheckerFailed);
}

// Applies the forced letters of the held list to the squares again, without asking the checker.
// With no list, every forced letter is removed.
void TGrid::SetGridStatusForced()
{
    std::vector<bool> changed(size_t(xmaxymax()), false);
    bool any = false;
    for (int x = 1; x <= m_xmax; ++x)
        for (int y = 1; y <= m_ymax; ++y) {
            TSquare* sq = GetSq(x, y);
            const char16_t forced = m_slotStatus ? m_slotStatus->ForcedAt(x, y) : 0;
            if (sq->ForcedStatus() == forced)
                continue;
            sq->SetForcedStatus(forced, ForcedText(forced));
            // The status is updated on every square that differs, but only blank, unselected ones
            // are put down for repainting.
            if (sq->IsBlank() && !sq->Selected()) {
                changed[size_t((x - 1) * m_ymax + y - 1)] = true;
                any = true;
            }
        }
    if (any && ViewState().EditView && !ViewState().FPuzView && !ViewState().SolutionView && !FillRunning())
        RedrawChangedSquares(changed, false);
}

void TGrid::ResetGridInsight()
{
    m_slotStatus.reset();
    if (m_view)
        m_view->RedrawAll();
    for (auto& sq : m_squares)
        sq->SetForcedStatus(0, QString());
}

// Drops the slot findings alone. Forced letters stay on their squares and nothing is repainted
// here.
void TGrid::ClearSlotStatus()
{
    m_slotStatus.reset();
}

bool TGrid::ForcedLettersOn() const
{
    if (!m_backgroundFiller || !m_host)
        return false;
    const TGridInsightOptions opts = m_host->GridInsightOptions();
    return opts.Enabled && opts.Forced;
}

void TGrid::FillForcedLetters()
{
    if (!m_backgroundFiller)
        return;
    // Set before the first letter and again after the last, to keep this fill apart from the edits
    // on either side in the history.
    m_histList->SetEndOp(true);
    std::vector<bool> filled(size_t(xmaxymax()), false);
    bool any = false;
    for (auto& owned : m_squares) {
        TSquare* sq = owned.get();
        // Only blank squares are written, so a letter already entered is never replaced.
        if (!sq->IsBlank() || sq->ForcedStatus() == 0)
            continue;
        // The text is preferred over the single character, as it can hold an entry of several
        // letters. It must be read before the status is cleared below.
        const QString text = sq->ForcedStatusText().isEmpty() ? ForcedText(sq->ForcedStatus()) : sq->ForcedStatusText();
        PutChar(text, sq);
        sq->SetForcedStatus(0, QString());
        SquareRedraw(sq->Pos());
        filled[size_t(sq->GridIndex())] = true;
        any = true;
    }
    if (any) {
        FixupSolutionWords(false, true);
        std::vector<TWordList*> lists;
        // The theme list goes first, so its spelling wins when a word is in several lists.
        if (m_backgroundFiller->ThemeList)
            lists.push_back(m_backgroundFiller->ThemeList);
        for (TWordList* l : m_backgroundFiller->TheLists)
            if (l)
                lists.push_back(l);
        for (auto& owned : m_squares) {
            TSquare* sq = owned.get();
            if (!sq->IsLet())
                continue;
            for (bool across : {false, true}) {
                if (!sq->HasClueStartDirec(across))
                    continue;
                const TClue* existing = sq->Clue(across);
                if (existing && existing->IsContinuation())
                    continue;
                // A slot that still has a blank has no finished word to look up.
                const QString gs = GetGridString(sq->Pos(), across);
                if (gs.contains(QChar(BlankLetter)))
                    continue;
                // Only slots that received a letter in this run are looked up, which leaves the
                // solutions of all other clues as they were.
                bool touched = false;
                for (const TSquare* s : GetWordSquares(sq->Pos(), across, true, true))
                    touched = touched || filled[size_t(s->GridIndex())];
                if (!touched)
                    continue;
                const QString word = GetRebusWordFrom(sq->Pos(), across, false);
                for (TWordList* list : lists) {
                    QString form;
                    // A negative score means this list doesn't supply the word, so the next is
                    // tried; a score of 0 is accepted. The first list that accepts it sets the
                    // clue, and if none does the clue is left alone.
                    if (list->GetWordScore(word, false, form) < 0)
                        continue;
                    if (form.isEmpty())
                        form = word;
                    TClue* clue = sq->GetMakeClue(across);
                    clue->Solution = form;
                    clue->Format = GetWordFormat(form);
                    clue->GridString = gs;
                    break;
                }
            }
        }
    }
    m_histList->SetEndOp(true);
    // Runs even if nothing was filled, and starts the check directly instead of waiting for the
    // timer.
    ReRunBackgroundFiller();
}

// Expects one flag per square in the column order used above. The full flag adds a redraw of the
// whole view before the marked squares are done.
void TGrid::RedrawChangedSquares(const std::vector<bool>& changed, bool full)
{
    if (!m_view)
        return;
    if (full)
        m_view->RedrawAll();
    QRect box;
    for (int x = 1; x <= m_xmax; ++x)
        for (int y = 1; y <= m_ymax; ++y) {
            if (!changed[size_t((x - 1) * m_ymax + y - 1)])
                continue;
            RedrawSquareFully(*GetSq(x, y));
            // Grows to the smallest block of cells holding all marked squares: (2, 3) and (5, 4)
            // give x 2 to 5 and y 3 to 4.
            box |= QRect(x, y, 1, 1);
        }
    // The checker's slot outlines and the overlays of the changed block.
    if (!box.isEmpty())
        m_view->RedrawCells(box);
    // The cursor comes last, since the repainting above may have covered it.
    m_view->DrawCursor();
    if (m_host)
        m_host->CursorStatusChanged();
}

} // namespace qlx
