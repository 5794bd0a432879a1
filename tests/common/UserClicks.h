#pragma once
// Choosing a row the way a user does: a mouse click on the row of a list, a
// tree or a table, through the view's viewport, so the view's own order of
// current-row and selection signals is what the dialog sees.

#include <QAbstractItemView>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace qlx::test {

// Clicks the cell of index (scrolled into view first); with double a double
// click. The view's window is laid out first when it was never shown, so the
// rows have their places.
inline void ClickIndex(QAbstractItemView* view, const QModelIndex& index,
                       Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool doubleClick = false)
{
    ASSERT_TRUE(view && index.isValid());
    if (!view->isVisible() && view->viewport()->size().height() < 60)
        view->resize(std::max(view->width(), 300), 200);
    view->scrollTo(index);
    const QRect r = view->visualRect(index);
    ASSERT_TRUE(r.isValid()) << "the row has no place on the screen";
    const QPoint at = r.center();
    if (doubleClick) {
        // A double click is a press, release and a double-click event.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, modifiers, at);
    } else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, at);
}

inline void ClickRow(QListWidget* list, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(list && row >= 0 && row < list->count()) << "no row " << row;
    ClickIndex(list, list->model()->index(row, 0), modifiers);
}

inline void DoubleClickRow(QListWidget* list, int row)
{
    ASSERT_TRUE(list && row >= 0 && row < list->count()) << "no row " << row;
    ClickIndex(list, list->model()->index(row, 0), Qt::NoModifier, true);
}

inline void ClickItem(QTreeWidget* tree, QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    ASSERT_TRUE(tree && item);
    // A collapsed parent hides the row: a user opens it first.
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    ClickIndex(tree, tree->indexFromItem(item), modifiers);
}

inline void ClickCell(QTableView* table, int row, int column)
{
    ASSERT_TRUE(table && table->model());
    ClickIndex(table, table->model()->index(row, column));
}

} // namespace qlx::test

// Every test file reaches them unqualified, whatever namespace it is in.
using qlx::test::ClickCell;
using qlx::test::ClickIndex;
using qlx::test::ClickItem;
using qlx::test::ClickRow;
using qlx::test::DoubleClickRow;
