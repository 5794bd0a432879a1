// The tool bar's grid buttons (undo, typing direction, square properties,
// automatic fill) and the lower tool panel with the view tabs, the
// selection mode, the grid checks and the zoom: each acts on the active
// puzzle window's grid.

#include "shell/Main.h"
#include "base/ui/Controls.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/ui/Icons.h"
#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/ui/GridControl.h"
#include "shell/CWWin.h"
#include "shell/MainMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace qlx {

namespace {

// Builds the buttons of two tool bars and carries out their clicks. CreateToolButtons places new
// actions among those already on the main bar, then fills the lower panel and moves the zoom
// actions there. Handlers look up the active window at the moment of the click; all those defined
// here except DoUndo go through IdleWindow, so they do nothing while a fill is in progress.
// Several actions are found again later by object name, so a renamed one must be changed in both
// places.
QAction* ToolAction(QToolBar* bar, QAction* before, const char* name, const QString& caption, const QString& tip,
                    const QIcon& icon)
{
    auto* a = new QAction(icon, caption, bar);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(tip);
    bar->insertAction(before, a);
    return a;
}

// The grid of the active puzzle window when nothing fills it.
TCWWin* IdleWindow(const TMain& main)
{
    TCWWin* w = main.ActiveCWWin();
    // One null test covers no window, no grid and a fill in progress, so callers may use TheGrid
    // without testing it again.
    return w && w->TheGrid && w->FillerState == TFillState::NoFill ? w : nullptr;
}

// The typing direction's picture: across or down.
QIcon DirectionIcon(const QString& caption)
{
    // Expects the text arrow, not the grid's glyph: whatever is not the down arrow gets the
    // picture for across.
    return ThemedIcon({caption == QStringLiteral("\u2193") ? QStringLiteral("go-down") : QStringLiteral("go-next")});
}

} // namespace

QString DirectionButtonCaption(const QString& glyph)
{
    // The grid names the icon font's two arrows; the button shows them as
    // text arrows.
    if (glyph == QStringLiteral("\u00A1"))
        return QStringLiteral("\u2192");
    if (glyph == QStringLiteral("\u00A2"))
        return QStringLiteral("\u2193");
    // Other text passes through unchanged, so an arrow that is already translated stays as it is.
    return glyph;
}

void TMain::CreateToolButtons(QToolBar* bar)
{
    // These two actions must already be on the bar, as they fix where the new ones go. If one is
    // not found, its pointer is null and Qt appends at the end instead.
    QAction* editClue = bar->findChild<QAction*>(QStringLiteral("EditClueButton"));
    QAction* review = bar->findChild<QAction*>(QStringLiteral("ReviewBut"));
    // Each insertion lands directly before the anchor, so the order of the calls is the order on
    // screen: undo, direction, then the clue button.
    QAction* undo = ToolAction(bar, editClue, "UndoButton", QStringLiteral("Deshacer"), QStringLiteral("Deshacer"),
                               ThemedIcon({QStringLiteral("edit-undo")}));
    connect(undo, &QAction::triggered, this, &TMain::DoUndo);
    QAction* direc
        = ToolAction(bar, editClue, "ChangeDirecButton", QStringLiteral("\u2192"),
                     QStringLiteral("Cambiar la dirección de escritura"), DirectionIcon(QStringLiteral("\u2192")));
    connect(direc, &QAction::triggered, this, &TMain::DoChangeDirec);
    QAction* props
        = ToolAction(bar, review, "PropertyButton", QStringLiteral("Propiedades"),
                     QStringLiteral("Propiedades de cuadrados"), ThemedIcon({QStringLiteral("document-properties")}));
    connect(props, &QAction::triggered, this, &TMain::ShowProps);
    QAction* autoFill = ToolAction(bar, review, "AutoFillButton", QStringLiteral("AutoRellenado"),
                                   QStringLiteral("AutoRellenado"), OwnIcon(QStringLiteral("qlx-autofill.svg")));
    connect(autoFill, &QAction::triggered, this, [this] { DoAutoFill(false); });
    auto* popup = new QMenu(bar);
    popup->setObjectName(QStringLiteral("AutoFillPopup"));
    QAction* fillItem = popup->addAction(QStringLiteral("AutoRellenado"));
    fillItem->setObjectName(QStringLiteral("AutoFillPopupFill"));
    connect(fillItem, &QAction::triggered, this, [this] { DoAutoFill(false); });
    // The grid's fill settings: the fill dialog, then the fill.
    QAction* settings = popup->addAction(QStringLiteral("Configuraciones de relleno de la grilla..."));
    settings->setObjectName(QStringLiteral("FillGrid1"));
    connect(settings, &QAction::triggered, this, [this] { DoAutoFill(true); });
    autoFill->setMenu(popup);
    // The bar makes its own button for the action. This mode splits it, so a click fills at once
    // and the arrow opens the menu; a tool button's default would open the menu only after a long
    // press.
    if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(autoFill)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    // ZoomOut marks the place here, so this has to come before the zoom actions leave the bar
    // further down.
    QAction* upload = ToolAction(bar, ZoomOut, "WebUploadBut", QStringLiteral("Publicar en la web"),
                                 QStringLiteral("Publicar en la web"),
                                 ThemedIcon({QStringLiteral("document-send"), QStringLiteral("internet-web-browser"),
                                             QStringLiteral("web-browser")}));
    connect(upload, &QAction::triggered, this, &TMain::WebPubButClick);

    // The lower panel, on a row of its own.
    addToolBarBreak();
    TabPanel = addToolBar(QStringLiteral("Vista"));
    TabPanel->setObjectName(QStringLiteral("TabPanel"));
    TabPanel->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* tabs = new QTabBar(TabPanel);
    ShowWholeTitles(tabs);
    tabs->setObjectName(QStringLiteral("ViewTabs"));
    // The tab index goes unchanged to ChangePuzView (0, 1, 2 from the left), so the order of the
    // tabs must match the grid's view numbers.
    tabs->addTab(QStringLiteral("Editar"));
    tabs->addTab(QStringLiteral("Puzzle"));
    tabs->addTab(QStringLiteral("Solución"));
    tabs->setDrawBase(false);
    TabPanel->addWidget(tabs);
    // This signal comes from mouse clicks, not from setting the current tab in code, so code can
    // select a tab without changing the view.
    connect(tabs, &QTabBar::tabBarClicked, this, &TMain::ViewTabsChange);
    TabPanel->addSeparator();
    auto* mode = new QActionGroup(TabPanel);
    mode->setExclusive(true);
    QAction* sel = TabPanel->addAction(ThemedIcon({QStringLiteral("edit-select"), QStringLiteral("tool-pointer")}),
                                       QStringLiteral("Seleccionar"));
    sel->setObjectName(QStringLiteral("SelBut"));
    sel->setToolTip(QStringLiteral("El ratón selecciona cuadrados"));
    QAction* ring = TabPanel->addAction(ThemedIcon({QStringLiteral("draw-ellipse"), QStringLiteral("draw-circle")}),
                                        QStringLiteral("Círculo"));
    ring->setObjectName(QStringLiteral("RingBut"));
    ring->setToolTip(QStringLiteral("El ratón rodea las palabras clave con un círculo"));
    for (QAction* a : {sel, ring}) {
        a->setCheckable(true);
        mode->addAction(a);
        connect(a, &QAction::triggered, this, &TMain::SelButClick);
    }
    // Checking an action in code does not emit triggered, so SelButClick does not run while the
    // panel is being built.
    sel->setChecked(true);
    QAction* check = TabPanel->addAction(ThemedIcon({QStringLiteral("dialog-ok-apply"), QStringLiteral("checkmark")}),
                                         QStringLiteral("Revisar grilla"));
    check->setObjectName(QStringLiteral("CheckGridBut"));
    connect(check, &QAction::triggered, this, &TMain::CheckGridButClick);
    QAction* sudoku = TabPanel->addAction(ThemedIcon({QStringLiteral("dialog-ok-apply"), QStringLiteral("checkmark")}),
                                          QStringLiteral("Verificar Sudoku"));
    sudoku->setObjectName(QStringLiteral("SudCheckBut"));
    sudoku->setVisible(false);
    connect(sudoku, &QAction::triggered, this, &TMain::SudCheckButClick);
    TabPanel->addSeparator();
    // The zoom buttons belong to this panel.
    for (QAction* z : {ZoomOut, ZoomIn}) {
        if (!z)
            continue;
        // The same action objects move over, so their connections and state stay with them.
        bar->removeAction(z);
        TabPanel->addAction(z);
    }
    TabPanel->setVisible(false);
}

void TMain::SetDirectionCaption(const QString& glyph)
{
    if (QAction* a = findChild<QAction*>(QStringLiteral("ChangeDirecButton"))) {
        a->setText(DirectionButtonCaption(glyph));
        // The icon is chosen from the text just set, so the text has to be translated first.
        a->setIcon(DirectionIcon(a->text()));
    }
}

void TMain::DoUndo()
{
    // Unlike the other handlers this does not ask for an idle window, so undo reaches the window
    // during a fill too.
    if (TCWWin* w = ActiveCWWin(); w && w->TheGrid)
        w->Undo();
}

void TMain::DoChangeDirec()
{
    if (TCWWin* w = IdleWindow(*this)) {
        w->TheGrid->ChangeDirec();
        // The keyboard goes back to the grid, so typing can continue in the new direction.
        if (w->Control)
            w->Control->setFocus();
    }
}

void TMain::ShowProps()
{
    if (TCWWin* w = IdleWindow(*this))
        w->Squareproperties1Click();
}

void TMain::DoAutoFill(bool withSettings)
{
    TCWWin* w = IdleWindow(*this);
    if (!w)
        return;
    const TGrid& g = *w->TheGrid;
    // The kind of grid decides first. Word searches and sudokus have their own way of filling, and
    // withSettings makes a difference only for the remaining grids.
    if (g.IsWordSearch()) {
        w->WordSearchMenClick();
        return;
    }
    if (g.IsSudoku()) {
        // The solver fills a sudoku; without one there is nothing to run.
        if (SudokuFactory())
            w->AutoFillMenuClick();
        return;
    }
    if (withSettings)
        w->DoFillGrid(false);
    else
        w->AutoFillMenuClick();
}

void TMain::ViewTabsChange(int index)
{
    TCWWin* w = IdleWindow(*this);
    // Qt reports a click beside the tabs as index -1, which must not reach ChangePuzView.
    if (!w || index < 0)
        return;
    w->TheGrid->ChangePuzView(index);
    w->UpdateCaption();
}

void TMain::SelButClick()
{
    TCWWin* w = IdleWindow(*this);
    const QAction* ring = findChild<QAction*>(QStringLiteral("RingBut"));
    if (!w || !ring)
        return;
    // Both mode buttons arrive here. Their group is exclusive, so the state of the ring button
    // alone tells which mode is on.
    w->TheGrid->WordSearch().DrawCircleMode = ring->isChecked();
    w->TheGrid->ClearSelection();
}

void TMain::CheckGridButClick()
{
    TCWWin* w = IdleWindow(*this);
    if (!w)
        return;
    TGrid& g = *w->TheGrid;
    // Clearing first matters for the test at the end: a selection found after the check was then
    // made by the check and not left over from the user.
    g.ClearSelection();
    try {
        // A fault leaves the check as an exception, which skips the OK message below.
        g.CheckDoneOK(true);
    } catch (const EAbort&) {
        // A fault was reported and the cursor stands on it.
        return;
    }
    // The check can also return normally with squares selected; the all clear is shown only when
    // there are none.
    if (!g.Input().SomeSel)
        ShowHintDlg(QStringLiteral("Revisar grilla"), QStringLiteral("OK - todas las palabras tienen pistas"),
                    0x2000000, QString());
}

void TMain::SudCheckButClick()
{
    // The grid is tested here as well, so the command does nothing on other puzzles even if the
    // button is visible.
    if (TCWWin* w = IdleWindow(*this); w && w->TheGrid->IsSudoku())
        w->TheGrid->CheckSudoku();
}

} // namespace qlx
