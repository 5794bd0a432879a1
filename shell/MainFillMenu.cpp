// The fill panel of the main window. The panel's buttons and the refill
// menu pass their command codes to the active puzzle window; they show only
// while that window fills.

#include "shell/Main.h"

#include "fill/FillThread.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/MainMenus.h"
#include "grid/ui/GridControl.h"
#include "fill/ui/CustomFillNumberDi.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/Icons.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace qlx {

namespace {

// Builds the tool bar that is up during a fill, along with its menus and their click handlers.
// CreateFillMenus makes the actions once and gives them object names, by which this class later
// finds many of them. The handlers ask for the active puzzle window at the moment of the click, so
// the panel keeps no window pointer and a click without a window does nothing. What is visible and
// enabled is settled elsewhere: UpdateFillPanel runs when another sub-window is activated and
// hands that window's fill state to SetToolBar. The captions of the refill menu and the state of
// the size menu are worked out just before each menu opens.
QAction* AddFillItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

// Needs m_mdi to exist already, because the last step connects to its signal. FillPanel has to
// come first, as it is the parent of the menus made below and the root from which they are
// searched by name.
void TMain::CreateFillMenus()
{
    FillPanel = addToolBar(QStringLiteral("Rellenado"));
    FillPanel->setObjectName(QStringLiteral("FillPanel"));
    FillPanel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The Ctrl key is read when the action fires, not when it is connected, and goes along as the
    // second argument of FillStateChange. The lambda holds only this, so copying it into every
    // connection is cheap.
    auto command = [this](int code) {
        if (TCWWin* w = ActiveCWWin())
            w->FillStateChange(code, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    };
    struct Button {
        const char* name;
        const char* caption;
        int code;
        const char* icon;
    };
    for (const Button& b : {Button{"AcceptButton", "Aceptar", fcAccept, "dialog-ok"},
                            Button{"CancelButton", "Cancelar", fcCancel, "dialog-cancel"},
                            Button{"PrevButton", "Anterior", fcPrevious, "go-previous"},
                            Button{"NextButton", "Siguiente", fcNext, "go-next"}}) {
        QAction* a = FillPanel->addAction(ThemedIcon({QString::fromLatin1(b.icon)}), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
        // The connection outlives the loop and its temporary array, so it keeps its own copy of
        // the code and no reference to b.
        const int code = b.code;
        connect(a, &QAction::triggered, this, [command, code] { command(code); });
    }
    auto* refill = new QMenu(QStringLiteral("Más"), FillPanel);
    refill->setObjectName(QStringLiteral("RefillMenu"));
    struct Item {
        const char* name;
        QString caption;
        int code;
    };
    // The digits 10 and 100 in these captions are working data: RefillCaptionPattern turns them
    // into placeholders when the menu first opens. With a small count of 25, "10 mejores
    // puntuaciones" is shown as "25 mejores puntuaciones". A caption written with other digits
    // would stay fixed.
    const std::vector<Item> items = {
        {"NewOptionsItem", QStringLiteral("Rellenar con nuevas opciones..."), fcNewOptions},
        {"HigherScoreItem", QStringLiteral("Nuevo rellenado con máximo puntaje"), fcHigherScore},
        {"DeleteFillItem", QStringLiteral("Eliminar rellenado"), fcDeleteFill},
        {"NextSmallItem", QStringLiteral("Próximos 10 a rellenar"), fcNextSmall},
        {"NextLargeItem", QStringLiteral("Próximos 100 a rellenar"), fcNextLarge},
        {"NextSmallBeginItem", QStringLiteral("10 desde el comienzo"), fcNextSmallBeginning},
        {"NextLargeBeginItem", QStringLiteral("100 desde el comienzo"), fcNextLargeBeginning},
        {"BestSmallItem", QStringLiteral("10 mejores puntuaciones"), fcBestSmall},
        {"BestLargeItem", QStringLiteral("100 mejores puntuaciones"), fcBestLarge},
        {"BestSmallBeginItem", QStringLiteral("10 mejores desde el principio"), fcBestSmallBeginning},
    };
    for (const Item& it : items) {
        QAction* a = AddFillItem(refill, it.name, it.caption);
        const int code = it.code;
        connect(a, &QAction::triggered, this, [command, code] { command(code); });
    }
    // This item calls RefillFromBeginning directly and sends no command code, so it does the same
    // as a click on the refill button itself.
    QAction* fromBegin = AddFillItem(refill, "FromBeginMen", QStringLiteral("Rellenar desde el inicio"));
    connect(fromBegin, &QAction::triggered, this, [this] {
        if (TCWWin* w = ActiveCWWin())
            w->RefillFromBeginning();
    });
    QAction* customize = AddFillItem(refill, "CustomizeBestMen", QStringLiteral("Personalizar..."));
    connect(customize, &QAction::triggered, this, &TMain::CustomizeBestMenClick);
    // The counts in the captions follow the settings.
    connect(refill, &QMenu::aboutToShow, this, &TMain::Nonstopfilling1Click);
    // Vocabulary fills: the words used, and a new size.
    QAction* words
        = FillPanel->addAction(ThemedIcon({QStringLiteral("view-list-text"), QStringLiteral("view-list-details")}),
                               QStringLiteral("Palabras usadas"));
    words->setObjectName(QStringLiteral("WordsUsedBut"));
    connect(words, &QAction::triggered, this, &TMain::WordsUsedButClick);
    auto* sizes = new QMenu(QStringLiteral("Tamaño"), FillPanel);
    sizes->setObjectName(QStringLiteral("VocabFillPopup"));
    struct SizeItem {
        const char* name;
        QString caption;
        int tag;
    };
    // The tag is the signed change handed to ChangeSizeMenClick: 2 grows, -2 shrinks, and 0 goes
    // with the item that names no amount.
    for (const SizeItem& it : {SizeItem{"ChangeSizeMen", QStringLiteral("Cambiar tamaño..."), 0},
                               SizeItem{"TwoInc", QStringLiteral("Dos cuadrados más largo"), 2},
                               SizeItem{"TwoDec", QStringLiteral("Dos cuadrados más pequeño"), -2}}) {
        QAction* a = AddFillItem(sizes, it.name, it.caption);
        const int tag = it.tag;
        connect(a, &QAction::triggered, this, [this, tag] { ChangeSizeMenClick(tag); });
    }
    // The items are enabled or greyed on each opening, since the active window and its grid size
    // may have changed since the last one.
    connect(sizes, &QMenu::aboutToShow, this, &TMain::SizeChangeButClick);
    QAction* size = FillPanel->addAction(
        ThemedIcon({QStringLiteral("transform-scale"), QStringLiteral("zoom-fit-best")}), QStringLiteral("Tamaño"));
    size->setObjectName(QStringLiteral("SizeChangeBut"));
    size->setMenu(sizes);
    // The popup mode belongs to the button the tool bar made for the action, not to the action.
    // With InstantPopup a click anywhere on the button opens the menu and the action is not
    // triggered, so size has no handler of its own.
    if (auto* tb = qobject_cast<QToolButton*>(FillPanel->widgetForAction(size)))
        tb->setPopupMode(QToolButton::InstantPopup);
    // Both stay hidden until SetToolBar finds a vocabulary fill in the active window.
    words->setVisible(false);
    size->setVisible(false);
    // The button refills from the start; its arrow opens the refill menu.
    QAction* more
        = FillPanel->addAction(ThemedIcon({QStringLiteral("view-refresh")}), QStringLiteral("Rellenar de nuevo"));
    more->setObjectName(QStringLiteral("RefillButton"));
    more->setMenu(refill);
    if (auto* tb = qobject_cast<QToolButton*>(FillPanel->widgetForAction(more)))
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    connect(more, &QAction::triggered, this, [this] {
        if (TCWWin* w = ActiveCWWin())
            w->RefillFromBeginning();
    });
    // The words of the fill on show; its arrow sets whether every fill
    // shows them.
    auto* wordsMenu = new QMenu(QStringLiteral("Palabras usadas"), FillPanel);
    wordsMenu->setObjectName(QStringLiteral("WordsUsedPopup"));
    QAction* always = AddFillItem(wordsMenu, "AutoWordsUsedMen", QStringLiteral("Siempre mostrar palabras"));
    always->setCheckable(true);
    // The setting, not the check mark, is what counts. A click flips the mark by itself and
    // AutoWordsUsedMenClick flips the setting; the two agree afterwards only because the mark was
    // copied from the setting when the menu opened.
    connect(wordsMenu, &QMenu::aboutToShow, this,
            [this, always] { always->setChecked(S.AlwaysShowusedWordsAutofill); });
    connect(always, &QAction::triggered, this, &TMain::AutoWordsUsedMenClick);
    QAction* fillWords
        = FillPanel->addAction(ThemedIcon({QStringLiteral("view-list-text"), QStringLiteral("view-list-details")}),
                               QStringLiteral("Mostrar palabras usadas..."));
    fillWords->setObjectName(QStringLiteral("WordsUsedAutofillBut"));
    fillWords->setMenu(wordsMenu);
    if (auto* tb = qobject_cast<QToolButton*>(FillPanel->widgetForAction(fillWords)))
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    connect(fillWords, &QAction::triggered, this, &TMain::WordsUsedAutofillButClick);
    fillWords->setVisible(false);
    FillPanel->setVisible(false);
    // The signal's sub-window argument is dropped, and UpdateFillPanel asks ActiveCWWin instead.
    // Qt also sends the signal with a null window when none is active, which is how the panel gets
    // hidden then.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TMain::UpdateFillPanel);
}

void TMain::SetRefillCaptions(QMenu* refill)
{
    // Each item's pattern is taken once from the caption it was made with;
    // the counts are put in whenever the menu opens.
    for (QAction* a : refill->actions()) {
        if (a->isSeparator())
            continue;
        // The pattern must come from the first caption. Once a small count of 5 has been put in,
        // the text reads "5 mejores puntuaciones" and holds no 10 left to find, so a later change
        // of the setting would be lost.
        QVariant p = a->property("refillPattern");
        if (!p.isValid()) {
            p = RefillCaptionPattern(a->text());
            a->setProperty("refillPattern", p);
        }
        a->setText(RefillCaption(p.toString(), S.RefillNumSmall, S.RefillNumLarge));
    }
}

// Cancelling leaves both counts as they were. The menu is not touched here, because
// SetRefillCaptions reads the new counts the next time it opens.
void TMain::CustomizeBestMenClick()
{
    TCustomFillNumberDi d(this);
    d.SmallNumber->setValue(S.RefillNumSmall);
    d.LargeNumber->setValue(S.RefillNumLarge);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    // Both corrections work on the spin boxes, so they have to run before the values are read into
    // S.
    TCustomFillNumberDi::KeepAtLeastTwo(d.SmallNumber);
    TCustomFillNumberDi::KeepAtLeastTwo(d.LargeNumber);
    S.RefillNumSmall = d.SmallNumber->value();
    S.RefillNumLarge = d.LargeNumber->value();
}

void TMain::ChangeSizeMenClick(int tag)
{
    TCWWin* w = ActiveCWWin();
    if (!w || !w->Filler || !w->Filler->Vocab)
        return;
    // FillStateChange takes only a code and a flag, so the size change travels in these two
    // members and must be stored before the call. The true stands where the panel's buttons pass
    // the Ctrl key.
    NextVocabSizeChange = tag;
    NextVocabSizeChanging = true;
    w->FillStateChange(fcNewOptions, true);
}

void TMain::SizeChangeButClick()
{
    TCWWin* w = ActiveCWWin();
    QMenu* sizes = FillPanel ? FillPanel->findChild<QMenu*>(QStringLiteral("VocabFillPopup")) : nullptr;
    if (!w || !sizes || !w->TheGrid)
        return;
    // The order of the tests matters: Filler is checked before Vocab is read through it. Outside a
    // vocabulary fill this is false and the whole menu is greyed.
    const bool vocab = w->FillerState != TFillState::NoFill && w->Filler && w->Filler->Vocab;
    // Growth is limited by the longer side and shrinking by the shorter. A 21 by 15 grid allows
    // both steps; with a side of 53 TwoInc is off, and with a side of 5 TwoDec is off.
    const int larger = std::max(w->TheGrid->xmax(), w->TheGrid->ymax());
    const int smaller = std::min(w->TheGrid->xmax(), w->TheGrid->ymax());
    for (QAction* a : sizes->actions()) {
        if (a->objectName() == QLatin1String("TwoInc"))
            a->setEnabled(vocab && larger < 53);
        else if (a->objectName() == QLatin1String("TwoDec"))
            a->setEnabled(vocab && smaller > 5);
        else
            a->setEnabled(vocab);
    }
}

// Shows the words once, whatever AlwaysShowusedWordsAutofill says, and leaves that setting alone.
void TMain::WordsUsedAutofillButClick()
{
    // The grid keeps the keys; the fill shows its words.
    if (TCWWin* w = ActiveCWWin(); w && w->Filler) {
        if (w->Control)
            w->Control->setFocus();
        w->Filler->ShowWordsUsed();
    }
}

// Turning the setting on shows the words at once if a finished fill is waiting in FillQuery; in
// other states it only stores the choice. Turning it off closes nothing here.
void TMain::AutoWordsUsedMenClick()
{
    S.AlwaysShowusedWordsAutofill = !S.AlwaysShowusedWordsAutofill;
    if (TCWWin* w = ActiveCWWin();
        w && w->Filler && S.AlwaysShowusedWordsAutofill && w->FillerState == TFillState::FillQuery)
        w->Filler->ShowWordsUsed();
}

// Unlike WordsUsedAutofillButClick, this leaves the keyboard focus where it is.
void TMain::WordsUsedButClick()
{
    if (TCWWin* w = ActiveCWWin(); w && w->Filler)
        w->Filler->ShowWordsUsed();
}

// SetToolBar looks up the active window again for the other details, so the state passed here must
// come from that same window. With no window NoFill is passed, which hides the panel.
void TMain::UpdateFillPanel()
{
    TCWWin* w = ActiveCWWin();
    SetToolBar(w ? w->FillerState : TFillState::NoFill);
    // Saving and printing wait for the fill's end; their shortcuts must
    // work again as soon as it ends, not only once the menu is opened.
    UpdateFileCommands();
}

} // namespace qlx
