// Activation of a puzzle window and its private messages. Only the working
// window keeps a background checker: its activation follow-up stops the
// checkers of all others. The follow-up and the restart of a fill run as
// posted messages, after the handler that caused them has returned.

#include "shell/CWWin.h"

#include "fill/AutoFill.h"
#include "clues/ui/ReviewDi.h"
#include "fill/ui/GridInsightDi.h"
#include "grid/Grid.h"
#include "newpuzzle/ui/StartWizDi.h"
#include "shell/Main.h"
#include "shell/NotepadDi.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

namespace qlx {

namespace {
QPointer<TCWWin> g_lastActivated;
} // namespace

TCWWin* TCWWin::LastActivated()
{
    return g_lastActivated.data();
}

void TCWWin::PostMessage(int msg, int wParam, int lParam)
{
    QCoreApplication::postEvent(this, new TPostedMessage(msg, wParam, lParam));
}

void TCWWin::DoActivate()
{
    if (g_lastActivated == this)
        return;
    g_lastActivated = this;
    if (NotDoActivate || !m_main)
        return;
    if (Filler) {
        m_main->statusBar()->showMessage(Filler->GetPanelStatusText());
        ShowFillTime();
    } else {
        // The grid's own panels replace what another window's fill showed.
        if (TheGrid)
            TheGrid->UpdateStatus();
        m_main->statusBar()->clearMessage();
    }
    PostMessage(UM_AFTERACTIVATE, 0, 0);
}

void TCWWin::AfterActivate()
{
    if (!m_main || !TheGrid)
        return;
    m_main->SetToolBar(FillerState);
    // The grid-insight window follows the working puzzle.
    if (TGridInsightDi* d = TGridInsightDi::Instance())
        d->SetGrid(TheGrid, !TheGrid->PuzzleFillListIndices().empty());
    // So do the notepad and the review window.
    if (TNotepadDi* notepad = m_main->Notepad(); notepad && notepad->Grid() != TheGrid)
        notepad->SetGrid(TheGrid);
    // The review window.
    if (TReviewDi* review = ReviewWindow(); review && review->Grid() != TheGrid)
        review->DoUpdate(TheGrid);
    const QList<TCWWin*> windows = m_main->PuzzleWindows();
    if (windows.size() > 1) {
        for (TCWWin* w : windows) {
            if (w != this && w->TheGrid && !w->TheGrid->FileState().Destroying)
                w->PostMessage(UM_CLEARBACKGROUNDFILLER, 0, 0);
        }
    }
    TheGrid->GridChanged(true);
}

void TCWWin::Refill(int wParam, int lParam)
{
    if (Filler) {
        if (!Filler->Finished()) {
            // The engine's thread is still finishing: look again shortly,
            // leaving the main thread free meanwhile.
            QPointer<TCWWin> self(this);
            QTimer::singleShot(RefillRecheckMs, this, [self, wParam, lParam] {
                if (self)
                    self->PostMessage(UM_REFILL, wParam, lParam);
            });
            return;
        }
        Filler->WaitFor();
        Filler.reset();
    }
    if (wParam == 0)
        DoFillGrid(lParam != 0);
    else if (LastFillType == TFillType::fillWordSearch)
        WordSearchMenClick(nullptr);
    else
        VocabMenClick(nullptr);
}

bool TCWWin::HandleMessage(int msg, int wParam, int lParam)
{
    switch (msg) {
    case UM_REFILL: Refill(wParam, lParam); return true;
    case UM_AFTERACTIVATE: AfterActivate(); return true;
    case UM_MAKEVOCAB:
        if (lParam == 1)
            WordSearchMenClick(nullptr);
        else
            VocabMenClick(nullptr);
        return true;
    case UM_ENABLEACTIVATE: NotDoActivate = false; return true;
    case UM_CLEARBACKGROUNDFILLER:
        if (TheGrid)
            TheGrid->ClearBackgroundFiller(false);
        return true;
    default: return false;
    }
}

} // namespace qlx
