#pragma once
// Found words in a list view: a model that hands the view only the rows it
// shows (tens of thousands of words cost no items), and a delegate that
// draws the word up to a score column and the score in it.

#include "wordlists/PatternSearch.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace qlx {

class TFoundWordsModel : public QAbstractListModel {
public:
    TFoundWordsModel(const TFoundWords& words, QObject* parent)
        : QAbstractListModel(parent)
        , m_words(words)
    {
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_words.Count();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_words.Count())
            return {};
        if (role == Qt::DisplayRole)
            return m_words.Word(index.row());
        if (role == Qt::UserRole)
            return m_words.Score(index.row());
        return {};
    }
    // The words changed under the model.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const TFoundWords& m_words;
};

// Draws plain rows, or, while show() is true, the word cut with an ellipsis
// where the score column starts (the width of "100" and 5/4 of a scroll
// bar from the right) and the score in that column.
class TScoreColumnDelegate : public QStyledItemDelegate {
public:
    TScoreColumnDelegate(std::function<bool()> show, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_show(std::move(show))
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_show || !m_show()) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString word = o.text;
        o.text.clear();
        const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QFontMetrics fm(o.font);
        const int bar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
        const int scoreOffset
            = o.rect.left() + o.rect.width() - fm.horizontalAdvance(QStringLiteral("100")) - bar * 5 / 4;
        const QRect wordRect(o.rect.left() + 2, o.rect.top(), std::max(0, scoreOffset - o.rect.left() - 2),
                             o.rect.height());
        const QRect scoreRect(scoreOffset, o.rect.top(), std::max(0, o.rect.right() - scoreOffset), o.rect.height());
        p->save();
        p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color() : o.palette.text().color());
        p->drawText(wordRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    fm.elidedText(word, Qt::ElideRight, wordRect.width()));
        p->drawText(scoreRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                    QString::number(index.data(Qt::UserRole).toInt()));
        p->restore();
    }

private:
    std::function<bool()> m_show;
};

} // namespace qlx
