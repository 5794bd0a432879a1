// The puzzle window's side of "Propiedades de grilla": fills the program's
// one dialog from the window's grid and writes it back on OK and "&Aplicar".

#include "shell/CWWin.h"
#include "grid/ui/GridPropDialog.h"
#include "shell/Main.h"

#include "base/Hourglass.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"

#include <QLabel>
#include <QTabWidget>

namespace qlx {

namespace {

TSavedCursor g_hourglass;

} // namespace

void TCWWin::ChangeGridProperties(QObject* Sender)
{
    BeginHourglass(g_hourglass);
    TGridPropDialog* D = TGridPropDialog::Instance(m_main ? static_cast<QWidget*>(m_main) : this);
    D->ShowGrid(*TheGrid);

    // From the copyright line the dialog opens on its "Avanzado" page.
    D->Pages->setCurrentIndex(qobject_cast<QLabel*>(Sender) ? 1 : 0);
    // The dialog outlives the window: its buttons reach this window only
    // while it is open for it.
    connect(D, &TGridPropDialog::applyClicked, this, [this, D] { SetGridProp(*D); });
    connect(D, &TGridPropDialog::fontClicked, this, [this] { Font1Click(); });
    connect(D, &TGridPropDialog::infoClicked, this, [this, D] { ShowInfo(D); });
    connect(D, &TGridPropDialog::saveTemplateHintClicked, this, [this, D] {
        if (m_main)
            m_main->SaveTemplateHint(D);
    });
    EndHourglass(g_hourglass);
    const int result = ExecModal(*D);
    disconnect(D, nullptr, this, nullptr);
    if (result == QDialog::Accepted && TheGrid)
        SetGridProp(*D);
}

void TCWWin::SetGridProp(TGridPropDialog& D)
{
    if (!D.SizesValid())
        return; // the dialog refuses these before they get here
    TGrid& g = *TheGrid;
    ScrollToTopLeft();
    g.SetCursorPos(QPoint(1, 1));
    g.SetHasChanged(true);
    D.StoreInto(g);

    g.SetShowNumbers();
    g.UpdateNumbers();
    SetZoom(g.Look().Zoom);
    UpdateCopyrightLabel();
    UpdateCaption();
}

} // namespace qlx
