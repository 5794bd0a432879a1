/*
 * Builds the dialog that collects the settings of an automatic grid fill and hands them back
 * through Settings. The constructor takes a copy of the caller's settings and shows it in the
 * widgets, matching saved list names to rows. While the dialog is open, small handlers keep the
 * optimization choice, the pangram box and the two theme boxes consistent with one another.
 * Nothing the user picks reaches Settings until OKBtnClick has passed its checks, so after a
 * cancel Settings still holds the values passed in.
 */
#include "fill/ui/AutoFillDi.h"
#include "base/ui/HelpTopics.h"

#include "fill/ProSettings.h"
#include "platform/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

const QString kCaption = QStringLiteral("Rellenar grilla");

// Gives the first row whose name matches regardless of case, or -1. The -1 can go straight to
// setCurrentRow, where it means no current row.
int RowNamed(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

TAutoFillDi::TAutoFillDi(QWidget* parent, const QStringList& lists, const QStringList& themeLists,
                         const TAutoFillRec& settings, bool tryAgain)
    : QDialog(parent)
    , Settings(settings)
{
    setObjectName(QStringLiteral("AutoFillDi"));
    SetHelpContext(this, 110);
    setWindowTitle(tryAgain ? QStringLiteral("Rellenado de grilla: Ajuste no encontrado. ¿Desea intentarlo nuevamente?")
                            : QStringLiteral("Rellenado de grilla"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);
    auto* left = new QVBoxLayout;
    top->addLayout(left);
    left->addWidget(new QLabel(QStringLiteral("Lista de palabras:")));
    TheLIsts = new QListWidget;
    TheLIsts->setObjectName(QStringLiteral("TheLIsts"));
    TheLIsts->addItems(lists);
    left->addWidget(TheLIsts);
    int sel = RowNamed(lists, settings.BaseList);
    // A saved base list that is no longer offered falls back to the first row. With no lists at
    // all nothing is selected, and OKBtnClick then refuses to go on.
    if (sel < 0 && !lists.isEmpty())
        sel = 0;
    if (sel >= 0) {
        TheLIsts->setCurrentRow(sel);
        TheLIsts->scrollToItem(TheLIsts->item(sel));
    }
    auto* form = new QFormLayout;
    MinScore = new QSpinBox;
    MinScore->setObjectName(QStringLiteral("MinScore"));
    // The range has to come before the value: a new spin box stops at 99, so a saved 100 would be
    // cut down if set first.
    MinScore->setRange(0, 100);
    MinScore->setValue(std::clamp(settings.MinScore, 0, 100));
    form->addRow(QStringLiteral("Puntaje mínimo:"), MinScore);
    left->addLayout(form);

    auto* optBox = new QGroupBox(QStringLiteral("Optimización"));
    optBox->setObjectName(QStringLiteral("OptBox"));
    auto* optLayout = new QVBoxLayout(optBox);
    Opt = new QButtonGroup(this);
    // The position of a name here becomes its button id, which is compared with the Op constants
    // and stored as OptType, so the order must follow the values of those constants.
    const QStringList optNames = {QStringLiteral("&Débil"),
                                  QStringLiteral("Má&s fuerte"),
                                  QStringLiteral("Má&ximo"),
                                  QStringLiteral("&Palabras temáticas"),
                                  QStringLiteral("&Confiabilidad del rellenado"),
                                  QStringLiteral("&Ninguno")};
    for (int i = 0; i < optNames.size(); ++i) {
        auto* b = new QRadioButton(optNames[i]);
        b->setObjectName(QStringLiteral("Opt%1").arg(i));
        Opt->addButton(b, i);
        optLayout->addWidget(b);
    }
    top->addWidget(optBox);
    // Clamping keeps button() from returning null for a saved value out of range. One button is
    // checked from the start and the group is exclusive, so checkedId() always has an answer
    // later.
    Opt->button(std::clamp(int(settings.OptType), 0, int(OpNone)))->setChecked(true);

    auto* themeBox = new QGroupBox(QStringLiteral("Usar palabras temáticas de:"));
    auto* themeLayout = new QVBoxLayout(themeBox);
    ThemeListList = new QListWidget;
    ThemeListList->setObjectName(QStringLiteral("ThemeListList"));
    ThemeListList->addItems(themeLists);
    ThemeList = new QListWidget;
    ThemeList->setObjectName(QStringLiteral("ThemeList"));
    ThemeList->addItems(lists);
    ThemeLevel = new QComboBox;
    ThemeLevel->setObjectName(QStringLiteral("ThemeLevel"));
    ThemeLevel->addItems({QStringLiteral("Leve"), QStringLiteral("Normal"), QStringLiteral("Máximo")});
    ThemeLevel->setCurrentIndex(std::clamp(int(settings.ThemeFillLevel), 0, 2));
    themeLayout->addWidget(new QLabel(QStringLiteral("Listas temáticas:")));
    themeLayout->addWidget(ThemeListList);
    themeLayout->addWidget(new QLabel(QStringLiteral("Listas de palabras:")));
    themeLayout->addWidget(ThemeList);
    themeLayout->addWidget(ThemeLevel);
    top->addWidget(themeBox);
    if (settings.OptType == OpTheme) {
        // The flag tells which box the saved theme name belongs to. A name not found leaves both
        // boxes without a row, and OK then asks for a theme list.
        if (settings.FillOpt & TAutoFillRec::FillOptThemeListFile)
            ThemeListList->setCurrentRow(RowNamed(themeLists, settings.ThemeList));
        else
            ThemeList->setCurrentRow(RowNamed(lists, settings.ThemeList));
    }

    PanAlph = new QCheckBox(QStringLiteral("R&ellenado pangramático"));
    PanAlph->setObjectName(QStringLiteral("PanAlph"));
    PanAlph->setChecked((settings.FillOpt & TAutoFillRec::FillOptPangram) != 0);
    layout->addWidget(PanAlph);
    CheckBox1 = new QCheckBox(QStringLiteral("&Guardar como config. AutoRellenado"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(buttons);
    ThemeLevel->setEnabled(settings.OptType == OpTheme);

    // OK and a double click on a base list both go through the checks in OKBtnClick instead of
    // accepting directly, so a refused choice leaves the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &TAutoFillDi::OKBtnClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TheLIsts, &QListWidget::itemDoubleClicked, this, &TAutoFillDi::OKBtnClick);
    // idClicked and clicked fire on user clicks, not on setChecked, so ChangeOpt and ChangePan can
    // set each other's buttons without calling one another in a loop.
    connect(Opt, &QButtonGroup::idClicked, this, [this](int) { ChangeOpt(); });
    connect(PanAlph, &QCheckBox::clicked, this, [this](bool) { ChangePan(); });
    // Choosing a theme source chooses theme words and clears the other box.
    connect(ThemeListList, &QListWidget::itemClicked, this, [this] {
        ThemeList->setCurrentRow(-1);
        Opt->button(OpTheme)->setChecked(true);
        // Checking the button from code does not run ChangeOpt, so the level box has to be enabled
        // here as well.
        ThemeLevel->setEnabled(true);
    });
    connect(ThemeList, &QListWidget::itemClicked, this, [this] {
        ThemeListList->setCurrentRow(-1);
        Opt->button(OpTheme)->setChecked(true);
        ThemeLevel->setEnabled(true);
    });
}

// Leaving theme words drops the selection in both theme boxes. Weak optimization and a pangram
// fill exclude each other: the option clicked last wins, here by unticking the pangram box.
void TAutoFillDi::ChangeOpt()
{
    const int o = Opt->checkedId();
    if (o != OpTheme) {
        ThemeListList->setCurrentRow(-1);
        ThemeList->setCurrentRow(-1);
    }
    ThemeLevel->setEnabled(o == OpTheme);
    if (o == OpWeak)
        PanAlph->setChecked(false);
}

// The other half of that rule: ticking the pangram box while weak is chosen moves the choice up to
// strong.
void TAutoFillDi::ChangePan()
{
    if (PanAlph->isChecked() && Opt->checkedId() == OpWeak)
        Opt->button(OpStrong)->setChecked(true);
}

int TAutoFillDi::ListIndex() const
{
    return TheLIsts->currentRow();
}

bool TAutoFillDi::ThemeChosen() const
{
    return Opt->checkedId() == OpTheme;
}

// Tests the selection as well as the current item, because a list widget can keep a current item
// that is no longer selected.
int TAutoFillDi::ThemeIndex() const
{
    return ThemeChosen() && ThemeList->currentItem() && ThemeList->currentItem()->isSelected() ? ThemeList->currentRow()
                                                                                               : -1;
}

// Yields to ThemeIndex, so at most one of the two gives a row.
int TAutoFillDi::ThemeListIndex() const
{
    return ThemeChosen() && ThemeIndex() < 0 && ThemeListList->currentItem()
            && ThemeListList->currentItem()->isSelected()
        ? ThemeListList->currentRow()
        : -1;
}

void TAutoFillDi::OKBtnClick()
{
    if (ListIndex() < 0) {
        MsgBox(QStringLiteral("No se puede encontrar lista de palabras: "), kCaption, MB_OK | MB_ICONERROR);
        return;
    }
    if (ThemeChosen() && ThemeIndex() < 0 && ThemeListIndex() < 0) {
        MsgBox(QStringLiteral("Debe selec. una lista de palabras temáticas para optimizar las palabras temáticas."),
               kCaption, MB_OK | MB_ICONERROR);
        return;
    }
    // Rows can be compared because both boxes were filled from the same lists in the same order:
    // row 2 in each is the same list. A theme list file has its own numbering and is not compared.
    if (ThemeIndex() >= 0 && ThemeIndex() == ListIndex()) {
        MsgBox(QStringLiteral("No puede usar lista tanto para la lista de palabras base como la temática"), kCaption,
               MB_OK | MB_ICONERROR);
        return;
    }
    Settings.MinScore = MinScore->value();
    Settings.BaseList = TheLIsts->currentItem()->text();
    Settings.ThemeList.clear();
    // Starts the flags afresh, so a theme file flag from the settings passed in does not survive a
    // change of source. It must precede the |= below.
    Settings.FillOpt = PanAlph->isChecked() ? TAutoFillRec::FillOptPangram : 0;
    Settings.OptType = uint8_t(Opt->checkedId());
    Settings.ThemeFillLevel = uint8_t(ThemeLevel->currentIndex());
    if (ThemeChosen()) {
        if (ThemeIndex() >= 0) {
            Settings.ThemeList = ThemeList->item(ThemeIndex())->text();
        } else {
            // ThemeListIndex() cannot be -1 here: the check above returned when neither box had a
            // selection.
            Settings.ThemeList = ThemeListList->item(ThemeListIndex())->text();
            Settings.FillOpt |= TAutoFillRec::FillOptThemeListFile;
        }
    }
    accept();
}

} // namespace qlx
