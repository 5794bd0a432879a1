#include "grid/ui/StyleCheckDi.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qlx {

TStyleCheckDi::TStyleCheckDi(QWidget* owner, TStyleCheckSet current)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("StyleCheckDi"));
    setWindowTitle(QStringLiteral("Revisión de estilo"));
    auto* lay = new QVBoxLayout(this);
    auto box = [&](QCheckBox*& field, const char* name, const QString& caption, TStyleCheckItem item) {
        field = new QCheckBox(caption, this);
        field->setObjectName(QString::fromLatin1(name));
        field->setProperty("tag", int(item));
        field->setChecked(current.Has(item));
        lay->addWidget(field);
    };
    box(CkUnchecked, "CkUnchecked", QStringLiteral("Letras no marcadas"), TStyleCheckItem::CkUnchecked);
    box(CkConsecutiveUnchecked, "CkConsecutiveUnchecked", QStringLiteral("Consecutivos no verificados"),
        TStyleCheckItem::CkConsecutiveUnchecked);
    box(CkTwoLet, "CkTwoLet", QStringLiteral("Palabras de dos letras"), TStyleCheckItem::CkTwoLet);
    box(CkIsolated, "CkIsolated", QStringLiteral("Regiones aisladas"), TStyleCheckItem::CkIsolated);
    auto* buttons = new QDialogButtonBox(this);
    OKBtn = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TStyleCheckSet TStyleCheckDi::Checked() const
{
    TStyleCheckSet set;
    for (QCheckBox* b : {CkUnchecked, CkConsecutiveUnchecked, CkTwoLet, CkIsolated}) {
        if (b->isChecked())
            set.Include(TStyleCheckItem(b->property("tag").toInt()));
    }
    return set;
}

} // namespace qlx
