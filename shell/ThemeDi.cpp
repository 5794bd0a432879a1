/*
 * Lets the user choose a theme setting, see it on the dialog itself and keep it by restarting the
 * program. The constructor builds the controls, and Init then records the current setting in Old
 * and selects the matching choice. Clicks go through CustomRadioClick to ShowChoice, which
 * restyles the dialog, while OKBtnClick saves the setting and asks for the restart. The buttons
 * and the loss of activation all end in CancelClick.
 */
#include "shell/ThemeDi.h"

#include "base/ui/Controls.h"

#include "shell/Themes.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace qlx {

TThemeDi::TThemeDi(QWidget* owner, TActions actions)
    : QDialog(owner)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("ThemeDi"));
    setWindowTitle(QStringLiteral("Tema oscuro/claro"));
    // The dialog frees itself once closed, so it must be created with new and pointers to it go
    // stale after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    DefRadio = new QRadioButton(QStringLiteral("Predeterminado (claro)"), this);
    DefRadio->setObjectName(QStringLiteral("DefRadio"));
    DefRadio->setChecked(true);
    WinDefRadio = new QRadioButton(QStringLiteral("Coincidir con el predeterminado del sistema"), this);
    WinDefRadio->setObjectName(QStringLiteral("WinDefRadio"));
    CustomRadio = new QRadioButton(QStringLiteral("Personalizar"), this);
    CustomRadio->setObjectName(QStringLiteral("CustomRadio"));
    InstThemes = new QListWidget(this);
    InstThemes->setObjectName(QStringLiteral("InstThemes"));

    Preview = new QGroupBox(QStringLiteral("Vista Previa"), this);
    Preview->setObjectName(QStringLiteral("Preview"));
    auto* sampleText = new QTextEdit(Preview);
    sampleText->setPlainText(QStringLiteral("Texto de pista de muestra"));
    sampleText->setMaximumHeight(60);
    // Its parent is the preview box, so checking it does not uncheck the three real choices, which
    // are children of the dialog.
    auto* sampleRadio = new QRadioButton(QStringLiteral("Prueba"), Preview);
    auto* sampleCheck = new QCheckBox(QStringLiteral("Comprobación"), Preview);
    sampleCheck->setChecked(true);
    auto* sampleList = new QListWidget(Preview);
    sampleList->addItems({QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("Tres")});
    sampleList->setMaximumHeight(70);
    auto* sampleTabs = new QTabWidget(Preview);
    ShowWholeTitles(sampleTabs);
    auto* sampleEdit = new QLineEdit(QStringLiteral("Editar"));
    sampleTabs->addTab(sampleEdit, QStringLiteral("Pestaña 1"));
    sampleTabs->addTab(new QWidget, QStringLiteral("Pestaña 2"));
    auto* pv = new QVBoxLayout(Preview);
    pv->addWidget(sampleText);
    pv->addWidget(sampleRadio);
    pv->addWidget(sampleCheck);
    pv->addWidget(sampleList);
    pv->addWidget(sampleTabs);

    OKBtn = new QPushButton(QStringLiteral("Reiniciar"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    OKBtn->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* left = new QVBoxLayout;
    left->addWidget(DefRadio);
    left->addWidget(WinDefRadio);
    left->addWidget(CustomRadio);
    left->addWidget(InstThemes, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(Button2);
    left->addLayout(buttons);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(Preview);
    // A fixed border: the dialog keeps the size its contents need.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // The clicked signal comes from the user's clicks and not from setChecked, so Init can select
    // a button without starting a preview.
    for (QRadioButton* r : {DefRadio, WinDefRadio, CustomRadio})
        connect(r, &QRadioButton::clicked, this, &TThemeDi::CustomRadioClick);
    connect(InstThemes, &QListWidget::itemClicked, this, &TThemeDi::InstThemesClick);
    connect(OKBtn, &QPushButton::clicked, this, &TThemeDi::OKBtnClick);
    connect(Button2, &QPushButton::clicked, this, &TThemeDi::CancelClick);
}

void TThemeDi::Init(bool windows)
{
    IsWin = windows;
    Old = CurrentThemeSetting();
    InstThemes->clear();
    InstThemes->addItems(ThemeStyleNames());
    const QString active = ActiveThemeStyle();
    if (!windows) {
        const QList<QListWidgetItem*> found = InstThemes->findItems(active, Qt::MatchExactly);
        if (!found.isEmpty())
            InstThemes->setCurrentItem(found.constFirst());
    }
    // When windows is false, kThemeMatch selects WinDefRadio, a style name selects CustomRadio,
    // and an empty setting or kThemeSystem selects DefRadio. When windows is true, DefRadio is
    // selected whatever Old holds.
    if (!windows && Old == kThemeMatch)
        WinDefRadio->setChecked(true);
    else if (!windows && !Old.isEmpty() && Old != kThemeSystem && Old != kThemeMatch)
        CustomRadio->setChecked(true);
    else
        DefRadio->setChecked(true);
    OKBtn->setEnabled(false);
    // With the system's look there is nothing to compare: no preview.
    Preview->setVisible(!IsWin);
}

QString TThemeDi::ChosenSetting() const
{
    if (WinDefRadio->isChecked())
        return kThemeMatch;
    if (DefRadio->isChecked())
        return kThemeSystem;
    const QListWidgetItem* item = InstThemes->currentItem();
    // A list can have a current item that is not selected, so both are tested. The empty result
    // means that no style is picked yet; it keeps OKBtn disabled and stops OKBtnClick.
    return item && item->isSelected() ? item->text() : QString();
}

void TThemeDi::CustomRadioClick()
{
    if (!isVisible())
        return;
    // After the click is handled: the list's selection is then final.
    QTimer::singleShot(0, this, [this] { ShowChoice(); });
}

void TThemeDi::InstThemesClick()
{
    // This sends no clicked signal, so the handler is called by hand below.
    CustomRadio->setChecked(true);
    CustomRadioClick();
}

void TThemeDi::ShowChoice()
{
    QWidget* main = parentWidget();
    // The main window does not repaint while the style is applied; a return added before updates
    // are turned on again would leave it frozen.
    if (main)
        main->setUpdatesEnabled(false);
    const QString chosen = ChosenSetting();
    OKBtn->setEnabled(!chosen.isEmpty());
    if (!chosen.isEmpty())
        ApplyThemeToWidget(this, ResolveTheme(chosen));
    if (main)
        main->setUpdatesEnabled(true);
}

void TThemeDi::OKBtnClick()
{
    const QString chosen = ChosenSetting();
    if (chosen.isEmpty())
        return;
    // With IsWin set, kThemeSystem counts as no change and the dialog just closes. With IsWin
    // clear, it is saved like the others unless Old already holds it.
    if ((chosen != kThemeSystem || !IsWin) && chosen != Old) {
        if (m_actions.SaveSetting)
            m_actions.SaveSetting(chosen);
        // Copied before CancelClick, because closing leads to the deletion of the dialog and
        // m_actions with it. The setting is saved before the restart is asked for.
        std::function<void()> restart = m_actions.Restart;
        CancelClick();
        if (restart)
            restart();
        return;
    }
    CancelClick();
}

void TThemeDi::CancelClick()
{
    // A close queued by event may run after a button has already closed the dialog; the flag makes
    // that second call do nothing.
    if (m_closing)
        return;
    m_closing = true;
    close();
}

bool TThemeDi::event(QEvent* e)
{
    // A click elsewhere ends the dialog without a change.
    if (e->type() == QEvent::WindowDeactivate && isVisible() && !m_closing)
        QTimer::singleShot(0, this, [this] { CancelClick(); });
    return QDialog::event(e);
}

} // namespace qlx
