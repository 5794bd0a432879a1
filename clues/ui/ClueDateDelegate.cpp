/*
 * Lets a grid cell hold a date or no date, although QDateEdit has no empty state of its own. A
 * property on the editor carries the difference: loading clears it, the Delete key sets it, and
 * the write-back turns it into a null variant.
 */
#include "clues/ui/ClueDateDelegate.h"

#include <QDateEdit>
#include <QKeyEvent>

namespace qlx {

namespace {

// Marks an editor whose date the user emptied.
const char* const kEmptied = "qlxDateEmptied";

} // namespace

QWidget* TClueDateDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* e = new QDateEdit(parent);
    e->setObjectName(QStringLiteral("DateCellEdit"));
    e->setCalendarPopup(true);
    e->installEventFilter(const_cast<TClueDateDelegate*>(this));
    return e;
}

void TClueDateDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* e = static_cast<QDateEdit*>(editor);
    const QDate d = index.data(Qt::EditRole).toDate();
    // An empty cell opens on today, as the picker needs some valid date.
    e->setDate(d.isValid() ? d : QDate::currentDate());
    e->setProperty(kEmptied, false);
}

void TClueDateDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* e = static_cast<QDateEdit*>(editor);
    model->setData(index, e->property(kEmptied).toBool() ? QVariant() : QVariant(e->date()), Qt::EditRole);
}

bool TClueDateDelegate::eventFilter(QObject* object, QEvent* event)
{
    auto* e = qobject_cast<QDateEdit*>(object);
    if (e && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // The mark comes before commitData, since the commit leads to setModelData, which reads
        // it.
        e->setProperty(kEmptied, true);
        emit commitData(e);
        emit closeEditor(e, QAbstractItemDelegate::NoHint);
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace qlx
