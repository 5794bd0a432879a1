// The grid's three views (edit, puzzle, solution) and whether numbers show.

#include "grid/Grid.h"

#include "platform/MsgBox.h"

namespace qlx {

void TGrid::ChangePuzView(int AView)
{
    FPuzView = AView == 1;
    SolutionView = AView == 2;
    EditView = AView == 0;
    SetShowNumbers();
    ClearSelection();
    SetCellSizeForScreen(CellSize);
    if (m_view)
        m_view->RedrawAll();
}

void TGrid::SetShowNumbers()
{
    const bool shown = FPuzView || (!SolutionView && (!m_host || m_host->DefShowNumbers()));
    Numbered = shown && (Numbering != TNumberingMethod::NoNumbers || HasCustomNumbers(false));
}

bool TGrid::CheckEditView()
{
    if (EditView)
        return false;
    MsgBox(QStringLiteral("No puede editar la grilla en la vista de rompecabezas o solución.\r Haga click en Editar "
                          "en la barra de herramientas para regresar al modo de edición."),
           QStringLiteral("Editar rompecebezas"), MB_OK | MB_ICONERROR);
    return true;
}

} // namespace qlx
