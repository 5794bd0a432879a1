// The fill panel of the main window. The panel's buttons and the refill
// menu pass their command codes to the active puzzle window; they show only
// while that window fills.

#include "shell/Main.h"

#include "fill/FillThread.h"
#include "shell/CWWin.h"
#include "shell/CustomFillNumberDi.h"
#include "base/ui/ModalDialogs.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace qlx {

namespace {

QAction* AddFillItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

void TMain::CreateFillMenus()
{
    FillPanel = addToolBar(QStringLiteral("Rellenado"));
    FillPanel->setObjectName(QStringLiteral("FillPanel"));
    auto command = [this](int code) {
        if (TCWWin* w = ActiveCWWin())
            w->FillStateChange(code, QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    };
    struct Button {
        const char* name;
        const char* caption;
        int code;
    };
    for (const Button& b : { Button{ "AcceptButton", "Aceptar", fcAccept }, Button{ "CancelButton", "Cancelar", fcCancel },
             Button{ "PrevButton", "Anterior", fcPrevious }, Button{ "NextButton", "Siguiente", fcNext } }) {
        QAction* a = FillPanel->addAction(QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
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
    const std::vector<Item> items = {
        { "NewOptionsItem", QStringLiteral("Rellenar con nuevas opciones..."), fcNewOptions },
        { "HigherScoreItem", QStringLiteral("Nuevo rellenado con máximo puntaje"), fcHigherScore },
        { "DeleteFillItem", QStringLiteral("Eliminar rellenado"), fcDeleteFill },
        { "NextSmallItem", QStringLiteral("Próximos %1 a rellenar").arg(S.RefillNumSmall), fcNextSmall },
        { "NextLargeItem", QStringLiteral("Próximos %1 a rellenar").arg(S.RefillNumLarge), fcNextLarge },
        { "NextSmallBeginItem", QStringLiteral("%1 desde el comienzo").arg(S.RefillNumSmall), fcNextSmallBeginning },
        { "NextLargeBeginItem", QStringLiteral("%1 desde el comienzo").arg(S.RefillNumLarge), fcNextLargeBeginning },
        { "BestSmallItem", QStringLiteral("%1 mejores puntuaciones").arg(S.RefillNumSmall), fcBestSmall },
        { "BestLargeItem", QStringLiteral("%1 mejores puntuaciones").arg(S.RefillNumLarge), fcBestLarge },
        { "BestSmallBeginItem", QStringLiteral("%1 mejores desde el principio").arg(S.RefillNumSmall),
            fcBestSmallBeginning },
    };
    for (const Item& it : items) {
        QAction* a = AddFillItem(refill, it.name, it.caption);
        const int code = it.code;
        connect(a, &QAction::triggered, this, [command, code] { command(code); });
    }
    QAction* customize = AddFillItem(refill, "CustomizeBestMen", QStringLiteral("Personalizar..."));
    connect(customize, &QAction::triggered, this, &TMain::CustomizeBestMenClick);
    // The counts in the captions follow the settings.
    connect(refill, &QMenu::aboutToShow, this, [this, refill] { SetRefillCaptions(refill); });
    QAction* more = FillPanel->addAction(QStringLiteral("Más"));
    more->setObjectName(QStringLiteral("RefillButton"));
    more->setMenu(refill);
    if (auto* tb = qobject_cast<QToolButton*>(FillPanel->widgetForAction(more)))
        tb->setPopupMode(QToolButton::InstantPopup);
    FillPanel->setVisible(false);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TMain::UpdateFillPanel);
}

void TMain::SetRefillCaptions(QMenu* refill)
{
    struct Caption {
        const char* name;
        const char* pattern;
        bool large;
    };
    for (const Caption& c : {Caption{"NextSmallItem", "Próximos %1 a rellenar", false},
                             Caption{"NextLargeItem", "Próximos %1 a rellenar", true},
                             Caption{"NextSmallBeginItem", "%1 desde el comienzo", false},
                             Caption{"NextLargeBeginItem", "%1 desde el comienzo", true},
                             Caption{"BestSmallItem", "%1 mejores puntuaciones", false},
                             Caption{"BestLargeItem", "%1 mejores puntuaciones", true},
                             Caption{"BestSmallBeginItem", "%1 mejores desde el principio", false}}) {
        if (QAction* a = refill->findChild<QAction*>(QString::fromLatin1(c.name)))
            a->setText(QString::fromUtf8(c.pattern).arg(c.large ? S.RefillNumLarge : S.RefillNumSmall));
    }
}

void TMain::CustomizeBestMenClick()
{
    TCustomFillNumberDi d(this);
    d.SmallNumber->setValue(S.RefillNumSmall);
    d.LargeNumber->setValue(S.RefillNumLarge);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    TCustomFillNumberDi::KeepAtLeastTwo(d.SmallNumber);
    TCustomFillNumberDi::KeepAtLeastTwo(d.LargeNumber);
    S.RefillNumSmall = d.SmallNumber->value();
    S.RefillNumLarge = d.LargeNumber->value();
}

void TMain::UpdateFillPanel()
{
    if (!FillPanel)
        return;
    TCWWin* w = ActiveCWWin();
    const TFillState st = w ? w->FillerState : TFillState::NoFill;
    FillPanel->setVisible(st != TFillState::NoFill);
    const bool query = st == TFillState::FillQuery;
    for (const char* name : { "PrevButton", "NextButton", "RefillButton" }) {
        if (QAction* a = FillPanel->findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(query);
    }
}

} // namespace qlx
