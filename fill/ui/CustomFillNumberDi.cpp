/*
 * Lets the user set the two counts in a small tool window; callers read them straight from the
 * spin boxes. Their limits come from the shared preference ranges. The dialog filters the events
 * of both boxes, to give the large one its own paging and to correct a low value on leaving.
 */
#include "fill/ui/CustomFillNumberDi.h"
#include "base/PreferenceRanges.h"
#include "base/ui/Controls.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qlx {

TCustomFillNumberDi::TCustomFillNumberDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomFillNumberDi"));
    setWindowTitle(QStringLiteral("Llenar sin parar"));
    setWindowFlag(Qt::Tool);
    auto* form = new QFormLayout;
    SmallNumber = new QSpinBox;
    SmallNumber->setObjectName(QStringLiteral("SmallNumber"));
    // The result is dereferenced unchecked, so this key must stay in the preference ranges, as
    // must the one for the large count.
    const TPreferenceRange& small = *PreferenceRangeOf(QStringLiteral("Refill small"));
    SmallNumber->setRange(int(small.Min), int(small.Max));
    SmallNumber->setSingleStep(5);
    SmallNumber->setValue(10);
    LargeNumber = new QSpinBox;
    LargeNumber->setObjectName(QStringLiteral("LargeNumber"));
    const TPreferenceRange& large = *PreferenceRangeOf(QStringLiteral("Refill large"));
    LargeNumber->setRange(int(large.Min), int(large.Max));
    LargeNumber->setSingleStep(10);
    LargeNumber->setValue(100);
    form->addRow(QStringLiteral("Número pequeño (predeterminado 10):"), SmallNumber);
    form->addRow(QStringLiteral("Número grande (por defecto 100):"), LargeNumber);
    auto* box = OkCancelButtons(this, OKBtn, CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(box);
    for (QSpinBox* s : {SmallNumber, LargeNumber}) {
        s->installEventFilter(this);
        connect(s, &QSpinBox::editingFinished, this, [s] { KeepAtLeastTwo(s); });
    }
}

void TCustomFillNumberDi::KeepAtLeastTwo(QSpinBox* box)
{
    if (box->value() < 2)
        box->setValue(2);
}

bool TCustomFillNumberDi::eventFilter(QObject* watched, QEvent* event)
{
    // The large count steps by 50 with Page Up and Page Down.
    if (watched == LargeNumber && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // stepBy counts in single steps of 10, so 5 steps make 50: 100 becomes 150. Returning
            // true keeps the spin box from adding its own page step.
            LargeNumber->stepBy(key == Qt::Key_PageUp ? 5 : -5);
            return true;
        }
    }
    // Not consumed: the box still needs the event for its own focus handling.
    if (event->type() == QEvent::FocusOut) {
        if (auto* s = qobject_cast<QSpinBox*>(watched))
            KeepAtLeastTwo(s);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qlx
