#include "fill/ui/AutoFillDi.h"

#include "platform/MsgBox.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qlx {

TAutoFillDi::TAutoFillDi(QWidget* parent, const QStringList& lists, const TAutoFillRec& settings, bool tryAgain)
    : QDialog(parent), Settings(settings)
{
    setObjectName(QStringLiteral("AutoFillDi"));
    setWindowTitle(tryAgain ? QStringLiteral("Rellenado de grilla: Ajuste no encontrado. ¿Desea intentarlo nuevamente?")
                            : QStringLiteral("Rellenado de grilla"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Lista de palabras:")));
    TheLIsts = new QListWidget;
    TheLIsts->setObjectName(QStringLiteral("TheLIsts"));
    TheLIsts->addItems(lists);
    layout->addWidget(TheLIsts);
    int sel = -1;
    for (int i = 0; i < lists.size(); ++i) {
        if (lists[i].compare(settings.BaseList, Qt::CaseInsensitive) == 0)
            sel = i;
    }
    if (sel < 0 && !lists.isEmpty())
        sel = 0;
    if (sel >= 0) {
        TheLIsts->setCurrentRow(sel);
        TheLIsts->scrollToItem(TheLIsts->item(sel));
    }
    auto* form = new QFormLayout;
    MinScore = new QSpinBox;
    MinScore->setObjectName(QStringLiteral("MinScore"));
    MinScore->setRange(0, 100);
    MinScore->setValue(std::clamp(settings.MinScore, 0, 100));
    form->addRow(QStringLiteral("Puntaje mínimo:"), MinScore);
    layout->addLayout(form);
    CheckBox1 = new QCheckBox(QStringLiteral("&Guardar como config. AutoRellenado"));
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    layout->addWidget(CheckBox1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TAutoFillDi::OKBtnClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(TheLIsts, &QListWidget::itemDoubleClicked, this, &TAutoFillDi::OKBtnClick);
}

int TAutoFillDi::ListIndex() const { return TheLIsts->currentRow(); }

void TAutoFillDi::OKBtnClick()
{
    if (ListIndex() < 0) {
        MsgBox(QStringLiteral("No se puede encontrar lista de palabra: "), QStringLiteral("Rellenar grilla"),
            MB_OK | MB_ICONERROR);
        return;
    }
    Settings.MinScore = MinScore->value();
    Settings.BaseList = TheLIsts->currentItem()->text();
    Settings.ThemeList.clear();
    Settings.FillOpt = 0;
    accept();
}

} // namespace qlx
