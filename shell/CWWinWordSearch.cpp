// Word searches in the puzzle window: the keyword dialog (from the menu or
// a keyword the user has just marked in the grid) and the letters of the
// unused squares.

#include "shell/CWWin.h"

#include "base/Hints.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/GridPorts.h"
#include "grid/Keywords.h"
#include "newpuzzle/ui/KeyWordDi.h"
#include "platform/MsgBox.h"
#include "shell/Main.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>

namespace qlx {

namespace {

// Runs the keyword dialog for one grid and blocks until it closes. Without any keyword it only
// shows the message on how to mark one and leaves the grid's circle settings alone. A null
// selected, as the menu passes, opens the dialog with no keyword chosen beforehand; main may be
// null too, and then the dialog keeps its own fonts.
void OpenKeyWords(TCWWin& w, TMain* main, TGrid& g, TKeyWord* selected)
{
    g.FixupSolutionWords(false, true);
    if (g.KeyWords.empty()) {
        MsgBoxWnd(&w,
                  QStringLiteral("No existen palabras claves en la grilla. Use el botón de herramientas para "
                                 "configurar el modo del ratón a marcado de palabras clave. Luego use el ratón "
                                 "para marcar palabras clave en la grilla:\n\n* Arrastrar el ratón muestra una "
                                 "palabra en una línea recta. * Mantenga presionada la tecla ctrl y haga clic para "
                                 "marcar letras"),
                  QStringLiteral("Palabras Clave"), MB_OK | MB_ICONERROR);
        return;
    }
    // Both conditions must hold: two keywords in an ordinary crossword bring the hint, two in a
    // word search do not.
    if (g.KeyWords.size() > 1 && !g.IsWordSearch())
        w.ShowHintOnceBit(QStringLiteral("Palabras Clave"),
                          QStringLiteral("Muchos rompecabezas tienen una sola palabra clave. El applet "
                                         "solucionador no soporta más de una."),
                          0x800000, 0);
    TKeyWordDi d(&g, &w);
    if (main) {
        d.WordList->setFont(main->S.WordListFont.font.Font());
        d.EditWd->setFont(main->S.WordListFont.font.Font());
    }
    // Circle drawing is forced on only while the dialog runs, so the earlier mode is kept here and
    // put back after ExecModal returns.
    const bool circleMode = g.WordSearch().DrawCircleMode;
    g.WordSearch().DrawCircleMode = true;
    if (selected)
        d.SelectKeyWord(selected);
    ExecModal(d);
    // The result of ExecModal is not looked at, so both check boxes are stored however the dialog
    // was closed.
    g.WordSearch().KeyWordsInPuz = d.CircPuz->isChecked();
    g.WordSearch().KeyWordsInSol = d.CircSol->isChecked();
    g.WordSearch().DrawCircleMode = circleMode;
    // The selection is dropped before the redraw, so the view is painted without a selected
    // keyword.
    g.SelectKeyWord(nullptr);
    if (IGridView* view = g.View())
        view->RedrawAll();
}

} // namespace

void TCWWin::KeywordMenClick(QAction* Sender)
{
    (void)Sender;
    if (TheGrid)
        OpenKeyWords(*this, m_main, *TheGrid, nullptr);
}

void TCWWin::KeywordCommand(TKeyWord* keyword)
{
    if (TheGrid)
        OpenKeyWords(*this, m_main, *TheGrid, keyword);
}

void TCWWin::HiddenMenClick(QAction* Sender)
{
    (void)Sender;
    if (!TheGrid)
        return;
    TGrid& g = *TheGrid;
    THiddenWordDi d(g.GetHiddenLetters(true, false), m_main ? static_cast<QWidget*>(m_main) : this);
    // This is a copy, so the fixed size of 10 points applies to the dialog's letters and leaves
    // the grid's font as it is.
    QFont f = g.Look().Font.Font();
    f.setPointSize(10);
    d.Letters->setFont(f);
    if (IGridView* view = g.View())
        view->RedrawAll();
    // The grid takes the edited letters only on acceptance; clearing the selection and redrawing
    // below happen after a cancel as well.
    if (ExecModal(d) == QDialog::Accepted) {
        g.SetHasChanged(true);
        g.SetHiddenLetters(d.Letters->toPlainText());
        // The file keeps the hidden word beside the letters; an undo of the
        // letters would leave that word naming letters the grid no longer
        // holds.
        g.HistList()->Clear();
    }
    g.ClearSelection();
    if (IGridView* view = g.View())
        view->RedrawAll();
}

} // namespace qlx
