/*
 * Builds the style check dialog from a set of rules, with each box carrying its rule in a "tag"
 * property, and reads the checked boxes back through those tags into a new set.
 */
#include "grid/ui/StyleCheckDi.h"
#include "base/ui/Controls.h"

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
    // The first parameter is a reference to the member pointer, so the new check box lands in that
    // member; the dialog owns it as its parent.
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
    auto* buttons = OkCancelButtons(this, OKBtn, CancelBtn);
    lay->addWidget(buttons);
}

TStyleCheckSet TStyleCheckDi::Checked() const
{
    TStyleCheckSet set;
    // A box missing from this list would still show in the dialog but never count in the result.
    for (QCheckBox* b : {CkUnchecked, CkConsecutiveUnchecked, CkTwoLet, CkIsolated}) {
        if (b->isChecked())
            set.Include(TStyleCheckItem(b->property("tag").toInt()));
    }
    return set;
}

} // namespace qlx
