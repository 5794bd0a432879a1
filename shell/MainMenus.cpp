// The main window's tool bar and fill panel as the active puzzle's fill and
// grid ask, the non-stop fill captions, the Options and Help menus and the
// about box.

#include "shell/MainMenus.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/WindowProcs.h"

#include "base/Hints.h"
#include "base/OSProcs.h"
#include "platform/MsgBox.h"
#include "platform/MsgBoxText.h"
#include "fill/AutoFill.h"
#include "fill/ui/GridInsightDi.h"
#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "shell/ThemeDi.h"
#include "shell/Themes.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <tuple>

namespace qlx {

// Works out what the main window's bars and menus should show and puts it there. ToolBarState is a
// plain calculation without widgets: SetToolBar collects its input from the active window, grid
// and filler, then applies the result to actions found by object name, skipping those that do not
// exist. A fill and normal editing exclude each other, so one call sets either the fill panel's
// fields or the grid buttons' fields. The refill, Options and Help menus are built once and
// brought up to date when they open, which keeps their marks in step with settings and fills that
// change in between.
TToolBarState ToolBarState(const TToolBarInput& in)
{
    TToolBarState s;
    // Without a window the passed state is ignored. Filling with HasWindow false becomes NoFill,
    // so the panel is hidden, neither branch below runs and the button fields keep their defaults.
    const TFillState F = in.HasWindow ? in.F : TFillState::NoFill;
    // A vocabulary fill can be accepted while it is still running; an automatic one only once it
    // has stopped in FillQuery. Until then the same button reads "Detener".
    s.AcceptCaption = F == TFillState::FillQuery || (F == TFillState::Filling && in.Vocab) ? QStringLiteral("Aceptar")
                                                                                           : QStringLiteral("Detener");
    s.FillPanelVisible = F != TFillState::NoFill;
    s.ActionsActive = s.FillPanelVisible;
    if (s.FillPanelVisible) {
        s.RefillAutoFillVisible = !in.Vocab;
        s.WordsUsedVisible = in.Vocab;
        s.NextVisible = s.PrevVisible = true;
        if (in.Vocab) {
            // A vocabulary fill can be paged while it runs. With fill 3 of 3 on show Prev is
            // enabled and Next is not; with fill 1 of 3 it is the other way round.
            s.PrevEnabled = in.FillShowingNum > 1;
            s.NextEnabled = in.FillShowingNum != in.MaxFillNum;
            s.SizeChangeVisible = !in.FixedShape;
            s.WordsUsedAutofillVisible = false;
        } else {
            // An automatic fill can be paged only in FillQuery, when the search is waiting for an
            // answer.
            const bool query = F == TFillState::FillQuery;
            s.PrevEnabled = query && in.FillShowingNum > 1;
            s.NextEnabled = query && in.FillShowingNum != in.MaxFillNum;
            s.SizeChangeVisible = false;
            s.WordsUsedAutofillVisible = query;
            // In FillQuery a refill is possible only while MaxFillNum is INT32_MAX, the value that
            // also keeps Next enabled for any lower fill number. Once a smaller maximum is set,
            // the refill button is greyed.
            s.RefillAutoFillEnabled = F == TFillState::Filling || in.MaxFillNum == INT32_MAX;
        }
    } else if (in.HasWindow) {
        // This flag tells SetToolBar that the grid buttons may be written. It is set only when
        // HasWindow holds, and SetToolBar relies on that when it uses the window and its grid
        // without another test.
        s.GridButtonsSet = true;
        s.SaveColor = in.Changed ? kSaveChangedColor : kSaveCleanColor;
        const bool clues = !in.Sudoku && !in.WordSearch;
        s.EditClueEnabled = clues;
        s.ReviewEnabled = clues;
        s.GridInsightVisible = clues;
        s.FindVisible = !in.Sudoku;
        s.FindEnabled = !in.WordSearch;
        s.SudCheckVisible = in.Sudoku;
        s.RingDown = in.CircleMode;
        s.SelDown = !in.CircleMode;
        s.CheckGridVisible = s.EditClueEnabled && !in.NumberedByLetter;
        s.AutoFillDropDown = clues;
        // View values other than 1 and 2 fall back to the first tab.
        s.ViewTab = in.View == 1 ? 1 : in.View == 2 ? 2 : 0;
    }
    // This uses the corrected F, so with no window open the tab panel follows ShowTabPanel alone.
    s.TabPanelVisible = F == TFillState::NoFill && in.ShowTabPanel;
    return s;
}

QString RefillCaptionPattern(const QString& caption)
{
    QString p = caption;
    // 100 has to be replaced before 10. The other way round, "Próximos 100 a rellenar" would
    // become "Próximos %S0 a rellenar" and the large count would never be found.
    p.replace(QStringLiteral("100"), QStringLiteral("%L"));
    p.replace(QStringLiteral("10"), QStringLiteral("%S"));
    return p;
}

// Puts the counts back into a pattern made by RefillCaptionPattern. With small 5 and large 50, "%S
// desde el comienzo" gives "5 desde el comienzo" and the %L twin gives "50 desde el comienzo". A
// pattern without placeholders comes back unchanged.
QString RefillCaption(const QString& pattern, int small, int large)
{
    QString c = pattern;
    c.replace(QStringLiteral("%L"), QString::number(large));
    c.replace(QStringLiteral("%S"), QString::number(small));
    return c;
}

// Picks the refill item to tick; at most one result is true, because each combination of B and S
// leads to its own group and L divides the group. With small 10 and both flags false, N of 40
// ticks Next100, N of 3 ticks Next10 and N of 0 ticks nothing. With S alone the small item is
// ticked even at 0, and with both flags N is not looked at.
TRefillChecks RefillChecks(int N, bool B, bool S, int small)
{
    TRefillChecks c;
    const bool L = N > small - 1;
    c.Next100 = !B && !S && L;
    c.Next10 = !B && !S && N > 0 && !c.Next100;
    c.Next100Beginning = B && !S && L;
    c.Next10Beginning = B && !S && N > 0 && !c.Next100Beginning;
    c.Best100 = S && !B && L;
    c.Best10 = S && !B && !c.Best100;
    c.Best10Beginning = S && B;
    return c;
}

namespace {

// Where the help pages and the maker's pages are, unless the product key
// names other addresses.
const QString kHelpAddress = QStringLiteral("https://www.quorlex.com/ayuda/");
const QString kTutorialAddress = QStringLiteral("https://www.quorlex.com/tutoriales");
const QString kHomeAddress = QStringLiteral("https://www.quorlex.com");

// The search goes down through all descendants, so an item inside a menu is found from the tool
// bar that owns the menu. The result is null when no object has both the name and the type T, and
// callers have to allow for that.
template <class T> T* Named(const QObject* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

// Leaving out the last argument enables the action, so a caller that passes only visibility also
// undoes an earlier greying.
void SetShown(QAction* a, bool visible, bool enabled = true)
{
    if (!a)
        return;
    a->setVisible(visible);
    a->setEnabled(enabled);
}

} // namespace

void TMain::ColourSaveButton(bool changed)
{
    QToolBar* bar = Named<QToolBar>(this, "ToolBar1");
    QAction* save = bar ? Named<QAction>(bar, "SaveButton") : nullptr;
    // The colour goes on the tool bar's button widget, because an action has no style sheet. If
    // the bar, the action or the widget is missing, the chain ends in null and nothing happens.
    QWidget* b = save ? bar->widgetForAction(save) : nullptr;
    if (!b)
        return;
    const TColor c = changed ? kSaveChangedColor : kSaveCleanColor;
    // TColor keeps red in its lowest byte, while the style sheet wants red first, so the bytes are
    // taken from low to high. 0x0000FF becomes #ff0000; the padding to two digits keeps a zero
    // byte from shortening the code.
    b->setStyleSheet(QStringLiteral("color: #%1%2%3")
                         .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
                         .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                         .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0')));
}

// The fill state comes from the caller and everything else is read from the active window. The
// call may be repeated at any time, as it sets states outright and toggles nothing.
void TMain::SetToolBar(TFillState F)
{
    TCWWin* w = ActiveCWWin();
    TToolBarInput in;
    // A window whose grid is not there yet counts as no window, which is what makes the grid
    // reference below valid.
    in.HasWindow = w && w->TheGrid;
    in.F = F;
    in.ShowTabPanel = ShowTabPanel;
    if (in.HasWindow) {
        const TGrid& g = *w->TheGrid;
        if (w->Filler) {
            // The two numbers are atomics, and only their own values are used here, with no other
            // data read on the strength of them, so relaxed loads are enough.
            in.FillShowingNum = w->Filler->FillShowingNum.load(std::memory_order_relaxed);
            in.MaxFillNum = w->Filler->MaxFillNum.load(std::memory_order_relaxed);
            in.Vocab = w->Filler->Vocab;
            in.FixedShape = w->Filler->FixedShape;
        }
        in.Changed = g.HasChanged();
        in.Sudoku = g.IsSudoku();
        in.WordSearch = g.IsWordSearch();
        in.NumberedByLetter = g.IsCoded();
        in.CircleMode = g.WordSearch().DrawCircleMode;
        in.View = g.ViewState().FPuzView ? 1 : g.ViewState().SolutionView ? 2 : 0;
    }
    const TToolBarState s = ToolBarState(in);
    if (FillPanel) {
        FillPanel->setVisible(s.FillPanelVisible);
        if (QAction* a = Named<QAction>(FillPanel, "AcceptButton")) {
            a->setText(s.AcceptCaption);
            // A word search has nothing to accept before its first layout.
            a->setEnabled(!(in.HasWindow && w->Filler && w->LastFillType == TFillType::fillWordSearch
                            && w->Filler->FillShowingNum.load(std::memory_order_relaxed) == 0));
        }
        // While the panel is hidden its buttons are left as they are; the next call that shows it
        // sets all of these again.
        if (s.FillPanelVisible) {
            SetShown(Named<QAction>(FillPanel, "PrevButton"), s.PrevVisible, s.PrevEnabled);
            SetShown(Named<QAction>(FillPanel, "NextButton"), s.NextVisible, s.NextEnabled);
            SetShown(Named<QAction>(FillPanel, "RefillButton"), s.RefillAutoFillVisible, s.RefillAutoFillEnabled);
            // The menu item follows the refill button's enabled state because both start
            // RefillFromBeginning.
            SetShown(Named<QAction>(FillPanel, "FromBeginMen"), true, s.RefillAutoFillEnabled);
            SetShown(Named<QAction>(FillPanel, "WordsUsedBut"), s.WordsUsedVisible);
            SetShown(Named<QAction>(FillPanel, "WordsUsedAutofillBut"), s.WordsUsedAutofillVisible);
            SetShown(Named<QAction>(FillPanel, "SizeChangeBut"), s.SizeChangeVisible);
        }
    }
    // This stands outside the grid-button block so that the tab panel is also hidden when a fill
    // starts, a case in which that block is skipped.
    if (TabPanel)
        TabPanel->setVisible(s.TabPanelVisible && m_puzzleCommandsShown);
    if (s.GridButtonsSet) {
        if (TabPanel) {
            if (QAction* a = Named<QAction>(TabPanel, "SudCheckBut"))
                a->setVisible(s.SudCheckVisible && SudokuFactory());
            if (QAction* a = Named<QAction>(TabPanel, "RingBut"))
                a->setChecked(s.RingDown);
            if (QAction* a = Named<QAction>(TabPanel, "SelBut"))
                a->setChecked(s.SelDown);
            if (QAction* a = Named<QAction>(TabPanel, "CheckGridBut"))
                a->setVisible(s.CheckGridVisible);
            if (QTabBar* tabs = Named<QTabBar>(TabPanel, "ViewTabs"))
                tabs->setCurrentIndex(s.ViewTab);
        }
        w->TheGrid->SetDirectionButton();
        if (QToolBar* bar = Named<QToolBar>(this, "ToolBar1")) {
            // Passing null only detaches the popup from the action. The menu remains a child of
            // the bar, so Named finds it again when a crossword becomes active.
            if (QAction* a = Named<QAction>(bar, "AutoFillButton")) {
                // A plain button for sudoku and word search.
                a->setMenu(s.AutoFillDropDown ? Named<QMenu>(bar, "AutoFillPopup") : nullptr);
                if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)))
                    b->setPopupMode(s.AutoFillDropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
                a->setEnabled(!in.Sudoku || SudokuFactory());
            }
            ColourSaveButton(s.SaveColor == kSaveChangedColor);
            if (QAction* a = Named<QAction>(bar, "EditClueButton"))
                a->setEnabled(s.EditClueEnabled);
            if (QAction* a = Named<QAction>(bar, "ReviewBut"))
                a->setEnabled(s.ReviewEnabled);
            if (QAction* a = Named<QAction>(bar, "FindButton"))
                SetShown(a, s.FindVisible, s.FindEnabled);
            if (QAction* a = Named<QAction>(bar, "GridInsightBut"))
                a->setVisible(s.GridInsightVisible);
        }
    }
    // Runs on every path, including the one without a window, so that Undo is greyed when the last
    // puzzle closes.
    UpdateUndoButton();
}

void TMain::UpdateUndoButton()
{
    QToolBar* bar = Named<QToolBar>(this, "ToolBar1");
    if (QAction* a = bar ? Named<QAction>(bar, "UndoButton") : nullptr) {
        const TCWWin* w = ActiveCWWin();
        a->setEnabled(w && w->CanUndo());
    }
}

// Does nothing during a fill. The window's own command runs first, and the dialog is placed only
// if it is visible afterwards, so a call that leaves it hidden or absent ends at the second check.
void TMain::GridInsightButClick()
{
    TCWWin* w = ActiveCWWin();
    if (!w || !w->TheGrid || w->FillerState != TFillState::NoFill)
        return;
    w->GridInsightMenClick();
    TGridInsightDi* d = TGridInsightDi::Instance();
    QToolBar* bar = Named<QToolBar>(this, "ToolBar1");
    QAction* but = bar ? Named<QAction>(bar, "GridInsightBut") : nullptr;
    QWidget* b = but ? bar->widgetForAction(but) : nullptr;
    if (!d || !d->isVisible() || !b)
        return;
    // Beside the button, top aligned, kept on the button's screen.
    QPoint at = b->mapToGlobal(QPoint(b->width() + 2, 0));
    if (const QScreen* screen = b->screen()) {
        const QRect area = screen->availableGeometry();
        // On an area from 0 to 1919 with a dialog 400 wide, the left edge may be at most 1519, so
        // a wish for 1700 becomes 1519. For a dialog wider than the screen the upper limit would
        // fall below the lower one, which std::clamp does not allow; std::max raises it to the
        // left edge.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - FrameGeometry(d).width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - FrameGeometry(d).height())));
    }
    d->move(at);
}

// ---- non-stop fill captions --------------------------------------------------

void TMain::Nonstopfilling1Click()
{
    QMenu* refill = FillPanel ? Named<QMenu>(FillPanel, "RefillMenu") : nullptr;
    if (!refill)
        return;
    SetRefillCaptions(refill);
    // Deleting needs another fill to show; a better fill is offered only on
    // the newest fill and while a better score can exist at all.
    TCWWin* w = ActiveCWWin();
    // The filler is null when there is no window or its fill is not an automatic one. Query is
    // then false as well, and the uses of f below depend on that.
    TAutoFill* f = w ? w->AutoFiller() : nullptr;
    const bool query = f && w->FillerState == TFillState::FillQuery;
    int stored = 0;
    // A score of -1 stands for no stored fill on show.
    int32_t shownScore = -1;
    const int shown = f ? f->FillShowingNum.load() : 0;
    if (f) {
        // The list is read under its mutex, and the lock covers just the copying of the size and
        // one score, so it is released before the menu is changed. Fill numbers count from 1: fill
        // 1 is at index 0, and a number outside the list leaves the score at -1.
        std::lock_guard<std::mutex> lock(f->FillsMutex);
        stored = int(f->PreviousFills.size());
        if (shown >= 1 && shown <= stored)
            shownScore = f->PreviousFills[size_t(shown - 1)].Score;
    }
    const QAction* next = Named<QAction>(FillPanel, "NextButton");
    const TRefillChecks checks = f ? RefillChecks(f->TargetRepeatFill.load(), f->TargetRepeatFillBeginning.load(),
                                                  f->TargetByScore.load(), S.RefillNumSmall)
                                   : TRefillChecks{};
    for (auto [name, on] :
         {std::pair{"NextSmallItem", checks.Next10}, std::pair{"NextLargeItem", checks.Next100},
          std::pair{"NextSmallBeginItem", checks.Next10Beginning},
          std::pair{"NextLargeBeginItem", checks.Next100Beginning}, std::pair{"BestSmallItem", checks.Best10},
          std::pair{"BestLargeItem", checks.Best100}, std::pair{"BestSmallBeginItem", checks.Best10Beginning}}) {
        // The items are created without a check box, and setChecked has no effect until they are
        // checkable. A click flips an item's mark by itself, which the next opening puts right.
        if (QAction* a = Named<QAction>(refill, name)) {
            a->setCheckable(true);
            a->setChecked(on);
        }
    }
    if (QAction* del = Named<QAction>(refill, "DeleteFillItem"))
        del->setVisible(query && stored > 1);
    if (QAction* higher = Named<QAction>(refill, "HigherScoreItem")) {
        // With four stored fills the item appears on fill 4 and not on fill 3. Query comes first
        // in the second condition too, so f is not touched when it is null.
        higher->setVisible(query && shown == stored);
        higher->setEnabled(query && next && next->isEnabled() && shown != 0 && shownScore < f->GetBestPossibleScore());
    }
}

// ---- Options menu ------------------------------------------------------------

void TMain::CreateOptionsMenu()
{
    QMenu* options = menuBar()->addMenu(QStringLiteral("&Opciones"));
    options->setObjectName(QStringLiteral("OptionsMenu"));
    // The preferences, each item on its page of the dialog.
    int page = 0;
    // The position in this list is the page number given to EditPref: Preferences1 opens page 0
    // and Dictionaries1 page 4. Moving an entry changes the page it opens, so new entries must
    // match the order of the dialog's pages.
    for (auto [name, caption] :
         {std::pair{"Preferences1", "Preferencias..."}, std::pair{"Display1", "Mostrar..."},
          std::pair{"Clueediting1", "Pistas/Respuestas..."}, std::pair{"Customlookups1", "Búsquedas Personalizadas..."},
          std::pair{"Dictionaries1", "Diccionarios..."}}) {
        QAction* a = options->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        // Each connection needs the number of its own turn, so page is copied before it moves on;
        // capturing it by reference would leave a dangling variable.
        const int tag = page++;
        connect(a, &QAction::triggered, this, [this, tag] { EditPref(tag); });
    }
    options->addSeparator();
    QAction* random = options->addAction(QStringLiteral("Aleatorización"));
    random->setObjectName(QStringLiteral("RandomizationMen"));
    random->setCheckable(true);
    connect(random, &QAction::triggered, this, &TMain::RandomizationMenClick);
    // The running fill's priority: how much of the machine its search takes.
    QMenu* priority = options->addMenu(QStringLiteral("Prioridad del relleno"));
    priority->setObjectName(QStringLiteral("FillPriorityMen"));
    auto* priorities = new QActionGroup(priority);
    priorities->setExclusive(true);
    for (auto [name, caption, tag] : {std::tuple{"PriorityLowMen", "Baja", kFillPriorityLow},
                                      std::tuple{"PriorityNormalMen", "Normal", kFillPriorityNormal},
                                      std::tuple{"PriorityHighMen", "Alta", kFillPriorityHigh}}) {
        QAction* a = priority->addAction(QString::fromUtf8(caption));
        a->setObjectName(QLatin1String(name));
        a->setCheckable(true);
        // The priority is kept as the action's data, and Options1Click and DoChangePriority
        // compare against it to find the item to tick.
        a->setData(tag);
        priorities->addAction(a);
        // The copy gives the lambda an ordinary variable, because C++17 does not let a lambda
        // capture a structured binding.
        const int t = tag;
        connect(a, &QAction::triggered, this, [this, t] { DoChangePriority(t); });
    }
    QAction* obsolete = options->addAction(QStringLiteral("Ocultar opciones obsoletas"));
    obsolete->setObjectName(QStringLiteral("HideObsoleteMen"));
    obsolete->setCheckable(true);
    connect(obsolete, &QAction::triggered, this, &TMain::HideObsoleteMenClick);
    QAction* theme = options->addAction(QStringLiteral("Tema oscuro/claro..."));
    theme->setObjectName(QStringLiteral("DarkLighttheme1"));
    connect(theme, &QAction::triggered, this, &TMain::DarkLighttheme1Click);
    QAction* backup = options->addAction(QStringLiteral("Archivos y config. de respaldo..."));
    backup->setObjectName(QStringLiteral("BackupMen"));
    connect(backup, &QAction::triggered, this, [this] { BackupFiles(this, false); });
    QAction* restore = options->addAction(QStringLiteral("Revertir desde archivo de respaldo..."));
    restore->setObjectName(QStringLiteral("RestoreMen"));
    connect(restore, &QAction::triggered, this, [this] { RestoreFiles(this, false); });
    options->addSeparator();
    QAction* hints = options->addAction(QStringLiteral("Rehabilitar todos los mensajes de indicio"));
    hints->setObjectName(QStringLiteral("EnableHintMen"));
    connect(hints, &QAction::triggered, this, &TMain::EnableHintMenClick);
    connect(options, &QMenu::aboutToShow, this, &TMain::Options1Click);
}

void TMain::Options1Click()
{
    // The priority items act on a running automatic fill only.
    TCWWin* w = ActiveCWWin();
    // Without a running automatic fill the pointer stays null; the items are then greyed with the
    // normal priority ticked.
    const TAutoFill* fill = w && w->FillerState != TFillState::NoFill ? w->AutoFiller() : nullptr;
    if (QMenu* m = Named<QMenu>(this, "FillPriorityMen")) {
        m->setEnabled(fill != nullptr);
        for (QAction* a : m->actions()) {
            a->setEnabled(fill != nullptr);
            a->setChecked(a->data().toInt() == (fill ? fill->Priority() : kFillPriorityNormal));
        }
    }
    if (QAction* a = Named<QAction>(this, "RandomizationMen"))
        a->setChecked(RandomizedFill);
    if (QAction* a = Named<QAction>(this, "HideObsoleteMen"))
        a->setChecked(S.HideObsolete);
    // Hints that were turned off are recorded in two places, a bit mask and a list of names, and
    // one entry in either is enough to offer the command.
    if (QAction* a = Named<QAction>(this, "EnableHintMen"))
        a->setEnabled(HintsOffMask() != 0 || !HintsOffNames().isEmpty());
}

// Looks the fill up again, since it may have ended after the menu opened. The choice goes to that
// fill alone and is not written to the settings here.
void TMain::DoChangePriority(int tag)
{
    TCWWin* w = ActiveCWWin();
    TAutoFill* fill = w && w->FillerState != TFillState::NoFill ? w->AutoFiller() : nullptr;
    if (!fill)
        return;
    fill->SetPriority(tag);
    if (QMenu* m = Named<QMenu>(this, "FillPriorityMen")) {
        for (QAction* a : m->actions())
            a->setChecked(a->data().toInt() == tag);
    }
}

// Clears the hints turned off and also the record of those shown, each in its number form and its
// name form. Clearing just one form would leave some hints silent.
void TMain::EnableHintMenClick()
{
    SetHintsOffMask(0);
    SetHintsOffNames({});
    S.ShownHints = 0;
    S.ShownHintNames.clear();
    MsgBox(QStringLiteral("Todos los mensajes de indicio se reactivaron."), QStringLiteral("Mensajes de indicio"),
           MB_OK | MB_ICONINFORMATION);
}

void TMain::DarkLighttheme1Click()
{
    TThemeDi::TActions actions;
    actions.SaveSetting = [this](const QString& setting) {
        SaveRegString(QStringLiteral("Windows theme"), setting);
    };
    // After the dialog has gone: the program ends as usual (unsaved puzzles
    // are asked for) and starts again.
    actions.Restart = [this] {
        // The zero timer puts the restart off until control is back in the event loop, so the
        // window does not close in the middle of the dialog's own call. RequestRestart comes
        // before close so that the wish is known when the program ends.
        QTimer::singleShot(0, this, [this] {
            RequestRestart();
            close();
        });
    };
    // The dialog is made on the heap because show returns at once and the dialog has to live on
    // after this function.
    auto* dialog = new TThemeDi(this, std::move(actions));
    dialog->Init(ActiveThemeStyle().isEmpty());
    dialog->show();
}

// The mark is set from the flag and not left to the click, so both agree however the handler is
// called. Nothing is saved here, unlike in HideObsoleteMenClick.
void TMain::RandomizationMenClick()
{
    RandomizedFill = !RandomizedFill;
    if (QAction* a = Named<QAction>(this, "RandomizationMen"))
        a->setChecked(RandomizedFill);
}

void TMain::HideObsoleteMenClick()
{
    S.HideObsolete = !S.HideObsolete;
    if (QAction* a = Named<QAction>(this, "HideObsoleteMen"))
        a->setChecked(S.HideObsolete);
    SaveReg(QStringLiteral("Ocultar obsoleto"), S.HideObsolete);
}

// ---- Help menu ---------------------------------------------------------------

QString TMain::HelpAddress(int context) const
{
    QString base;
    // The stored address is read only once the window is fully created. A failed read is swallowed
    // and leaves base empty, so help falls back on the built-in address and no error reaches the
    // user.
    if (m_created) {
        try {
            base = ReadRegString(QStringLiteral("Help address"));
        } catch (const std::exception&) {
        }
    }
    if (base.isEmpty())
        base = kHelpAddress;
    // Topic 17 adds "?tema=17"; zero or a negative number gives the plain address, which opens the
    // contents.
    return context > 0 ? base + QStringLiteral("?tema=%1").arg(context) : base;
}

// Returns true only if OpenURL reports success. A failure returns false whether or not the message
// was shown, and NoURLs suppresses the message.
bool TMain::ShowHelp(int context)
{
    const QString address = HelpAddress(context);
    if (OpenURL(address))
        return true;
    // No browser started: the user can still reach the page by hand (the
    // message box copies its text with Ctrl+C).
    if (!NoURLs())
        MsgBox(QStringLiteral("No se pudo abrir el navegador para mostrar la ayuda.\n\nCopie esta dirección en su "
                              "navegador:\n%1")
                   .arg(URLToOpen(address, false).toString()),
               QStringLiteral("Ayuda"), MB_OK | MB_ICONWARNING | MB_PLAINTEXT);
    return false;
}

void TMain::HelpKey()
{
    // The topic of the focused control or of the nearest window around it
    // that names one; the contents otherwise.
    QWidget* at = QApplication::focusWidget();
    // With no focused control, a modal dialog goes before the active window. The result can still
    // be null when no window of the program is active, and it is passed on as it is.
    if (!at)
        at = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    ShowHelp(HelpContextOf(at));
}

void TMain::CreateHelpMenu()
{
    QMenu* help = menuBar()->addMenu(QStringLiteral("Ay&uda"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    auto add = [help](const char* name, const QString& caption) {
        QAction* a = help->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    // The main window is brought to the front before the contents page is asked for; the other
    // help items skip this step.
    connect(add("ContentstF11", QStringLiteral("Contenido")), &QAction::triggered, this, [this] {
        activateWindow();
        ShowHelp(0);
    });
    connect(add("Keyboard1", QStringLiteral("Teclado")), &QAction::triggered, this, [this] { ShowHelp(17); });
    connect(add("Mouse1", QStringLiteral("Ratón")), &QAction::triggered, this, [this] { ShowHelp(18); });
    QAction* pdf = add("PDFhelpfile1", QStringLiteral("Archivo de ayuda en PDF"));
    // fromLocalFile builds the URL from a file path, so the space in the name needs no escaping by
    // hand.
    connect(pdf, &QAction::triggered, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(ExeDir + QStringLiteral("/Quorlex Help.pdf"))); });
    help->addSeparator();
    connect(add("Tutorials1", QStringLiteral("Tutoriales...")), &QAction::triggered, this,
            [] { OpenURL(kTutorialAddress, true); });
    connect(add("WebMen", QStringLiteral("Quorlex en la Web")), &QAction::triggered, this,
            [] { OpenURL(kHomeAddress, true); });
    help->addSeparator();
    QAction* bug = add("BugReportMen", QStringLiteral("Enviar informe de errores..."));
    connect(bug, &QAction::triggered, this, &TMain::BugReportMenClick);
    connect(add("About1", QStringLiteral("Acerca de...")), &QAction::triggered, this, &TMain::About1Click);
    // The PDF help is offered only where it was installed.
    connect(help, &QMenu::aboutToShow, this,
            [this, pdf] { pdf->setVisible(QFileInfo::exists(ExeDir + QStringLiteral("/Quorlex Help.pdf"))); });

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setObjectName(QStringLiteral("HelpKey"));
    // With the application context F1 also works while another window of the program has the
    // focus, which is why HelpKey looks for the topic from the focused control and not from this
    // window.
    f1->setContext(Qt::ApplicationShortcut);
    connect(f1, &QShortcut::activated, this, &TMain::HelpKey);
}

// The box can live on the stack because ExecModal returns only after it has been closed.
void TMain::About1Click()
{
    TAboutDi about(m_env.versionedTitle, this);
    ExecModal(about);
}

} // namespace qlx
