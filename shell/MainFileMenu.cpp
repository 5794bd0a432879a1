// The main window's File and Window menus and the tool buttons that open and
// save puzzles: each command acts on the active puzzle window.

#include "shell/Main.h"

#include "fill/FillThread.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "platform/MsgBox.h"
#include "base/ui/Icons.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

namespace qlx {

namespace {

// Builds the main window's menus and toolbar and keeps them in step with the active puzzle window.
// Items get object names as they are made, and UpdateFileCommands later finds File items by those
// names. Most handlers ask for the active window at the click, so nothing has to be rewired when
// it changes. The MDI area's activation signal drives the refresh of the file commands, the clue
// and zoom buttons and the puzzle's own menus, which ShowPuzzleMenus swaps in and out of the bar.
// A fill in progress, seen in FillerState, switches off much of this.
QAction* AddItem(QMenu* menu, const char* name, const QString& text)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace

// The order of the calls is the order on screen. ShowPuzzleMenus relies on it: it puts a puzzle's
// menus right after FileMenu, before whatever was added next.
void TMain::CreateMenus()
{
    FileMenu = menuBar()->addMenu(QStringLiteral("&Archivo"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    QAction* newPuzzle = AddItem(FileMenu, "New1", QStringLiteral("&Nuevo..."));
    newPuzzle->setShortcut(QKeySequence::New);
    connect(newPuzzle, &QAction::triggered, this, &TMain::ShowStartWiz);
    QAction* open = AddItem(FileMenu, "Open1", QStringLiteral("&Abrir..."));
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, &TMain::Open1Click);
    FileMenu->addSeparator();
    QAction* save = AddItem(FileMenu, "Save1", QStringLiteral("&Guardar"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, &TMain::Save1Click);
    connect(AddItem(FileMenu, "Saveas1", QStringLiteral("G&uardar como...")), &QAction::triggered, this,
            &TMain::Saveas1Click);
    connect(AddItem(FileMenu, "Saveastemplate1", QStringLiteral("Gua&rdar como plantilla...")), &QAction::triggered,
            this, &TMain::Saveastemplate1Click);
    connect(AddItem(FileMenu, "Applysettingsfromtemplate1", QStringLiteral("Ap&licar config. de plantilla...")),
            &QAction::triggered, this, &TMain::Applysettingsfromtemplate1Click);
    connect(AddItem(FileMenu, "Close1", QStringLiteral("&Cerrar")), &QAction::triggered, this, &TMain::Close1Click);
    connect(AddItem(FileMenu, "Information1", QStringLiteral("Información...")), &QAction::triggered, this, [this] {
        if (TCWWin* w = ActiveCWWin())
            w->ShowInfo();
    });
    // The statistics of the puzzle, or of the fill on show.
    connect(AddItem(FileMenu, "Statistics1", QStringLiteral("Estadísticas...")), &QAction::triggered, this, [this] {
        // Checked again at the click, because the fill's state can have changed since the menu was
        // last refreshed.
        if (TCWWin* w = ActiveCWWin(); w && StatisticsOffered(w))
            w->TheGrid->ShowStats(0);
    });
    CreateCopyMenu(FileMenu);
    CreateExportMenu(FileMenu);
    CreatePrintItems();
    m_recentBar = FileMenu->addSeparator();
    m_recentBar->setObjectName(QStringLiteral("RecentBar"));
    // The list must hold just the actions made below, so that index i in it matches ReopenFile(i).
    m_recentItems.clear();
    // A fixed pool of hidden items, which FileMenuClick has refreshed when the menu opens. Names
    // count from 1 and indexes from 0, so "Recent1" reopens file 0.
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        QAction* item = FileMenu->addAction(QString());
        item->setObjectName(QStringLiteral("Recent%1").arg(i + 1));
        item->setVisible(false);
        connect(item, &QAction::triggered, this, [this, i] { ReopenFile(i); });
        m_recentItems << item;
    }
    FileMenu->addSeparator();
    QAction* exit = AddItem(FileMenu, "Exit1", QStringLiteral("&Salir"));
    connect(exit, &QAction::triggered, this, &TMain::Exit1Click);
    connect(FileMenu, &QMenu::aboutToShow, this, &TMain::FileMenuClick);
    // The shortcuts of the puzzle commands work whenever a puzzle window is
    // active, not only after the menu has been opened.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        UpdateFileCommands();
        ShowPuzzleMenus();
    });
    // No activation signal has come yet, so the starting state is set by hand. Disabling an action
    // also silences its shortcut.
    UpdateFileCommands();

    CreateFillMenus();

    // Without a puzzle the word tools stay reachable from a menu of their
    // own; a puzzle window brings its "Palabras" menu with them.
    MainWordsMenu = menuBar()->addMenu(QStringLiteral("Palabras"));
    MainWordsMenu->setObjectName(QStringLiteral("MainWordsMenu"));
    MainWordsMenu->menuAction()->setObjectName(QStringLiteral("MainWordsMenu"));
    connect(AddItem(MainWordsMenu, "MainFindWordMen", QStringLiteral("Encontrar Palabra...")), &QAction::triggered,
            this, &TMain::FindWord1Click);
    connect(AddItem(MainWordsMenu, "MainAnagramMen", QStringLiteral("Anagramas...")), &QAction::triggered, this,
            &TMain::ShowAnag);
    connect(AddItem(MainWordsMenu, "MainWordListManMen", QStringLiteral("Administrador de Lista de Palabras...")),
            &QAction::triggered, this, &TMain::ShowWordMan);

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Ventana"));
    window->setObjectName(QStringLiteral("WindowMenu"));
    connect(AddItem(window, "Tile1", QStringLiteral("Mosaico lado a lado")), &QAction::triggered, this, &TMain::DoTile);
    connect(AddItem(window, "Tiletoptobottom1", QStringLiteral("Mosaico arriba hacia abajo")), &QAction::triggered,
            this, &TMain::Tiletoptobottom1Click);
    connect(AddItem(window, "Cascade1", QStringLiteral("Cascada")), &QAction::triggered, this, &TMain::DoCascade);
    connect(AddItem(window, "Arrange1", QStringLiteral("Organizar iconos")), &QAction::triggered, this,
            &TMain::DoArrange);
    window->addSeparator();
    connect(AddItem(window, "NotepadMen", QStringLiteral("Bloc de notas...")), &QAction::triggered, this,
            &TMain::NotepadMenClick);
    // The open puzzles follow the arrangement items, the working one ticked.
    WindowMenu1 = window;
    connect(window, &QMenu::aboutToShow, this, &TMain::UpdateWindowList);

    QToolBar* bar = addToolBar(QStringLiteral("Herramientas"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    // Pictures on the buttons, their captions as tooltips; a button whose
    // picture is missing shows its caption instead.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* newButton = bar->addAction(ThemedIcon({QStringLiteral("document-new")}), QStringLiteral("Nuevo"));
    newButton->setObjectName(QStringLiteral("NewButton"));
    connect(newButton, &QAction::triggered, this, &TMain::ShowStartWiz);
    QAction* openButton = bar->addAction(ThemedIcon({QStringLiteral("document-open")}), QStringLiteral("Abrir"));
    openButton->setObjectName(QStringLiteral("OpenButton"));
    connect(openButton, &QAction::triggered, this, &TMain::Open1Click);
    QAction* saveButton = bar->addAction(ThemedIcon({QStringLiteral("document-save")}), QStringLiteral("Guardar"));
    saveButton->setObjectName(QStringLiteral("SaveButton"));
    connect(saveButton, &QAction::triggered, this, &TMain::Save1Click);
    // The clue editor of the active puzzle; sudoku, word-search and coded
    // grids have no clues to edit.
    QAction* editClue = bar->addAction(OwnIcon(QStringLiteral("qlx-clue.svg")), QStringLiteral("Editar pista"));
    editClue->setObjectName(QStringLiteral("EditClueButton"));
    // Gives the active window if its grid has clues to edit, otherwise null. The clue buttons use
    // it both to set their enabled state and to check again at the click.
    auto clueGrid = [this]() -> TCWWin* {
        TCWWin* win = ActiveCWWin();
        return win && win->TheGrid && !win->TheGrid->IsSudoku() && !win->TheGrid->IsWordSearch()
                && !win->TheGrid->IsCoded()
            ? win
            : nullptr;
    };
    connect(editClue, &QAction::triggered, this, [clueGrid] {
        if (TCWWin* win = clueGrid()) {
            win->TheGrid->EditClue();
            win->UpdateCaption();
        }
    });
    // The action is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted button. The state is refreshed on activation alone, which is why the click
    // handler tests again.
    connect(m_mdi, &QMdiArea::subWindowActivated, editClue,
            [editClue, clueGrid] { editClue->setEnabled(clueGrid() != nullptr); });
    // The grid's auto-find on the slot at the cursor, in the typing
    // direction and fitting its length.
    QAction* find = bar->addAction(ThemedIcon({QStringLiteral("edit-find")}), QStringLiteral("AutoBúsqueda"));
    find->setObjectName(QStringLiteral("FindButton"));
    connect(find, &QAction::triggered, this, [this] {
        TCWWin* win = ActiveCWWin();
        // CreateMenus ties no enabling to this button, so the handler itself turns away a missing
        // puzzle or a running fill.
        if (win && win->TheGrid && win->FillerState == TFillState::NoFill)
            win->TheGrid->AutoFind(win->TheGrid->CurDirec(), TAutoFindOpt::AutoFindFit);
    });
    ReviewBut = bar->addAction(ThemedIcon({QStringLiteral("view-list-text"), QStringLiteral("view-list-details")}),
                               QStringLiteral("Examinar/editar pistas"));
    ReviewBut->setObjectName(QStringLiteral("ReviewBut"));
    connect(ReviewBut, &QAction::triggered, this, [this, clueGrid] {
        if (TCWWin* win = clueGrid())
            win->ReviewCluesMenuClick();
    });
    connect(m_mdi, &QMdiArea::subWindowActivated, ReviewBut,
            [this, clueGrid] { ReviewBut->setEnabled(clueGrid() != nullptr); });
    QAction* insight
        = bar->addAction(OwnIcon(QStringLiteral("qlx-insight.svg")), QStringLiteral("Análisis de la grilla"));
    insight->setObjectName(QStringLiteral("GridInsightBut"));
    connect(insight, &QAction::triggered, this, &TMain::GridInsightButClick);

    ZoomOut = bar->addAction(ThemedIcon({QStringLiteral("zoom-out")}), QStringLiteral("Zoom -"));
    ZoomOut->setObjectName(QStringLiteral("ZoomOut"));
    connect(ZoomOut, &QAction::triggered, this, &TMain::ZoomOutClick);
    ZoomIn = bar->addAction(ThemedIcon({QStringLiteral("zoom-in")}), QStringLiteral("Zoom +"));
    ZoomIn->setObjectName(QStringLiteral("ZoomIn"));
    connect(ZoomIn, &QAction::triggered, this, &TMain::ZoomInClick);
    // Both buttons stay off until a puzzle window is activated and sets them through
    // CheckZoomButtons.
    SetZoomButtons(false, false);
    CreateToolButtons(bar);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] {
        // A hidden window, made for export or conversion, counts as no puzzle here, so it does not
        // light the zoom buttons.
        if (TCWWin* w = ActiveCWWin(); w && !w->MakeHiddenMDI())
            w->CheckZoomButtons();
        else
            SetZoomButtons(false, false);
    });
}

void TMain::SetZoomButtons(bool zoomIn, bool zoomOut)
{
    // Either button may be null and is then passed over.
    if (ZoomIn)
        ZoomIn->setEnabled(zoomIn);
    if (ZoomOut)
        ZoomOut->setEnabled(zoomOut);
}

// Zoom out halves the zoom, zoom in doubles it, so that the steps run 12,
// 25, 50, 100, 200.
int TMain::ZoomStep(int zoom, bool in)
{
    // Integer division rounds down, so 25 becomes 12 and the steps run 100, 50, 25, 12. ZoomStep
    // knows no limits; ZoomBy asks the window before calling it.
    if (!in)
        return zoom / 2;
    // Doubling 12 would give 24 and then 48 and 96, off the usual steps. Turning 24 into 25 undoes
    // the rounding of the way down.
    return zoom * 2 == 24 ? 25 : zoom * 2;
}

void TMain::ZoomInClick()
{
    ZoomBy(true);
}

void TMain::ZoomOutClick()
{
    ZoomBy(false);
}

// The permission asked for depends on the direction: at the largest zoom, say, zooming in can be
// refused while zooming out is still allowed.
void TMain::ZoomBy(bool in)
{
    TCWWin* w = ActiveCWWin();
    if (!w || !w->TheGrid || !(in ? w->ZoomInAllowed() : w->ZoomOutAllowed()))
        return;
    w->ScrollToTopLeft();
    w->SetZoom(ZoomStep(w->TheGrid->Look().Zoom, in));
    // Read back from the grid after SetZoom, so the message gives the zoom now in force and not
    // the one asked for.
    statusBar()->showMessage(QStringLiteral("Zoom: %1%").arg(w->TheGrid->Look().Zoom));
}

// Without an owner the message belongs to the main window.
void TMain::SaveTemplateHint(QWidget* owner)
{
    MsgBoxWnd(
        owner ? static_cast<void*>(owner) : static_cast<void*>(this),
        QStringLiteral("Las configuraciones pueden ser guardadas para rompecabezas futuros usando \"plantillas\". "
                       "Hacer un nuevo rompecabezas con una plantilla reutilizará las configuraciones guardadas "
                       "en esa plantilla. \n\nVer \"Plantillas|Guardar como Plantilla\" en el menú Archivo o "
                       "leer la ayuda en el tema Plantillas para más información"),
        QStringLiteral("Guardar config"), MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
}

// Moves the bar from the menus of the last puzzle window, kept in m_menuWindow, to those of the
// active one. That pointer must be null or lead to a live window, because the old window is asked
// for its menus so that they can be taken out.
void TMain::ShowPuzzleMenus()
{
    if (m_destroyed)
        return; // the windows close with the main window
    TCWWin* w = ActiveCWWin();
    if (w && w->MakeHiddenMDI())
        w = nullptr; // a window made only for export or conversion
    if (MainWordsMenu)
        MainWordsMenu->menuAction()->setVisible(!w);
    // Activating the same window again leaves its menus where they are.
    if (w == m_menuWindow)
        return;
    if (m_menuWindow) {
        for (QMenu* m : m_menuWindow->MenuBarMenus())
            menuBar()->removeAction(m->menuAction());
        for (QAction* a : m_menuWindow->WindowKeyItems())
            removeAction(a);
    }
    m_menuWindow = w;
    if (!w)
        return;
    // The main window takes on these actions as its own, so their shortcuts work without the menu
    // being open. They are removed above when another window takes over.
    addActions(w->WindowKeyItems());
    // After "&Archivo": before the menu that follows it.
    const QList<QAction*> bar = menuBar()->actions();
    // Inserting menus one by one before the same action keeps their order: with File and Fill on
    // the bar, menus A and B give File, A, B, Fill. If File is missing or last, before is null and
    // the menus go to the end.
    const qsizetype at = bar.indexOf(FileMenu->menuAction());
    QAction* before = at >= 0 && at + 1 < bar.size() ? bar[at + 1] : nullptr;
    for (QMenu* m : w->MenuBarMenus())
        menuBar()->insertAction(before, m->menuAction());
}

// Throws away the items of the last opening and makes new ones. The windowListItem property tells
// them from the fixed arrangement items, which stay.
void TMain::UpdateWindowList()
{
    if (!WindowMenu1)
        return;
    // actions() returns a copy of the list, so items can be removed while it is walked.
    for (QAction* a : WindowMenu1->actions()) {
        if (a->property("windowListItem").toBool()) {
            WindowMenu1->removeAction(a);
            // removeAction only detaches the item. Deletion waits for the event loop, since a
            // signal from the item may still be under way.
            a->deleteLater();
        }
    }
    QList<TCWWin*> windows;
    // Hidden windows, such as those of a bulk export, are left out.
    for (TCWWin* w : PuzzleWindows())
        if (!w->isHidden())
            windows << w;
    if (windows.isEmpty())
        return;
    QAction* bar = WindowMenu1->addSeparator();
    // The separator is marked as well, or one more would pile up at each opening.
    bar->setProperty("windowListItem", true);
    TCWWin* active = ActiveCWWin();
    for (qsizetype i = 0; i < windows.size(); ++i) {
        TCWWin* w = windows[i];
        // A "&" of the caption is text, not an access key.
        QString caption = w->windowTitle();
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The first nine windows get their number as access key; from the tenth on the caption
        // stands alone. A second window titled "Q&A" becomes "&2 Q&&A" and is shown as "2 Q&A".
        QAction* item
            = WindowMenu1->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(QString::number(i + 1), caption) : caption);
        item->setObjectName(QStringLiteral("WindowItem%1").arg(i + 1));
        item->setProperty("windowListItem", true);
        item->setCheckable(true);
        item->setChecked(w == active);
        // The window can be closed while its item still exists. The guarded pointer then turns
        // null and the click does nothing.
        QPointer<TCWWin> target(w);
        connect(item, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target.data());
        });
    }
}

// A puzzle's statistics are offered while it is edited, and for the fill
// on show: one that waits for the user, or a vocabulary fill that has found
// one; a sudoku has none.
bool TMain::StatisticsOffered(const TCWWin* w)
{
    // Accepts null, so callers can pass ActiveCWWin() straight in.
    if (!w || !w->TheGrid || w->TheGrid->IsSudoku())
        return false;
    switch (w->FillerState) {
    case TFillState::NoFill:
    case TFillState::FillQuery: return true;
    // During a fill the filler must exist, be a vocabulary fill and already have a result on show;
    // a count of 0 means there is nothing to report yet.
    case TFillState::Filling: return w->Filler && w->Filler->Vocab && w->Filler->FillShowingNum > 0;
    }
    // Reached by states that the switch does not list.
    return false;
}

// Runs just before the File menu is shown, so the recent files and the enabled items are current
// even if no other window was activated in between.
void TMain::FileMenuClick()
{
    SetRecentMenuItems();
    UpdateFileCommands();
}

// Called when the File menu opens and when the active window changes. Without a puzzle, or during
// a fill, the listed commands are disabled, and their shortcuts with them.
void TMain::UpdateFileCommands()
{
    if (!FileMenu)
        return;
    TCWWin* active = ActiveCWWin();
    const bool enable = active && active->FillerState == TFillState::NoFill;
    // These must equal the object names given at creation. A name that is not found is skipped
    // without notice, so a renamed item would simply stop being updated. Only direct children are
    // searched, which keeps submenu items out.
    for (const char* name : {"Save1", "Saveas1", "Saveastemplate1", "Applysettingsfromtemplate1", "Close1",
                             "Information1", "Print1", "Headers1"}) {
        if (QAction* a = FileMenu->findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
            a->setEnabled(enable);
    }
    if (QAction* a = FileMenu->findChild<QAction*>(QStringLiteral("Statistics1"), Qt::FindDirectChildrenOnly)) {
        // Unlike the commands above, this one disappears when it does not apply, and its enabled
        // state follows its visibility.
        a->setVisible(StatisticsOffered(active));
        a->setEnabled(a->isVisible());
    }
    if (QAction* a = FileMenu->findChild<QAction*>(QStringLiteral("WordPrintMen"), Qt::FindDirectChildrenOnly)) {
        // Null without a puzzle or during a fill, which hides the item whatever the grid's kind.
        const TGrid* g = enable ? active->TheGrid : nullptr;
        // A coded puzzle, a sudoku and an arrow word get the print dialog:
        // they have no clue list to set in columns.
        a->setVisible(g
                      && (g->IsCoded() || g->IsSudoku() || g->HasClueSquares() || g->HasClues() || g->IsWordSearch()));
    }
}

// Serves both the menu item and the toolbar button.
void TMain::Save1Click()
{
    if (TCWWin* w = ActiveCWWin())
        w->FileSave(false);
}

void TMain::Saveas1Click()
{
    if (TCWWin* w = ActiveCWWin())
        w->Saveas1Click();
}

void TMain::Saveastemplate1Click()
{
    if (TCWWin* w = ActiveCWWin())
        w->SaveasTem();
}

void TMain::Applysettingsfromtemplate1Click()
{
    if (TCWWin* w = ActiveCWWin())
        w->ApplyTem();
}

// close() asks the window first, which can refuse through its close event, so the puzzle may still
// be open afterwards.
void TMain::Close1Click()
{
    if (TCWWin* w = ActiveCWWin())
        w->close();
}

// Takes the same path as closing the main window by its frame, and as the macro's Quit, so the
// close event has its say in each case.
void TMain::Exit1Click()
{
    close();
}

} // namespace qlx
