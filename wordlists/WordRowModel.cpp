/*
 * Serves the rows of a word source to Qt views and writes typed scores and words back to it. A
 * view's row number goes through SourceRow, which maps it by m_perm, before it reaches the source;
 * SortRows builds that permutation and Reload drops it. Both work between layoutAboutToBeChanged
 * and layoutChanged and move the persistent indexes, so that selections stay with their words. A
 * typed value is stored first, then announced by dataChanged, then handed to a callback. Rows are
 * added to or taken from the source inside Reload, because a sorted m_perm has one entry per
 * source row.
 */
#include "wordlists/WordRowModel.h"

#include <QHash>

#include <algorithm>
#include <numeric>

namespace qlx {

QString TWordRowStore::Text(int row, int column) const
{
    const TWordRow& r = Rows[size_t(row)];
    if (column == 0)
        return r.Word;
    if (column == ScoreColumn)
        return r.Score < 0 ? QString() : QString::number(r.Score);
    // Counts the columns left after the word and the score. With ScoreColumn 2, column 1 reads
    // More[0] and column 3 reads More[3 - 1 - 1] = More[1]; a position past the end gives an empty
    // text.
    const int more = column - 1 - (column > ScoreColumn ? 1 : 0);
    return r.More.value(more);
}

bool TWordRowStore::SetText(int row, int column, const QString& text)
{
    TWordRow& r = Rows[size_t(row)];
    if (column == 0) {
        r.Word = text;
        return true;
    }
    if (column == ScoreColumn) {
        bool ok = false;
        const int v = text.toInt(&ok);
        // Empty or non-numeric text clears the score to -1; numbers are held to 0..100, so "250"
        // is stored as 100 and "-5" as 0.
        r.Score = text.isEmpty() || !ok ? -1 : std::clamp(v, 0, 100);
        return true;
    }
    return false;
}

TWordRowModel::TWordRowModel(IWordRowSource& source, QObject* parent)
    : QAbstractTableModel(parent)
    , m_source(source)
{
}

int TWordRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.RowCount();
}

int TWordRowModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.ColumnCount();
}

int TWordRowModel::SourceRow(int row) const
{
    // An empty permutation means source order. Once sorted, the row is used as an index unchecked,
    // so it must be a shown row.
    return m_perm.empty() ? row : m_perm[size_t(row)];
}

int TWordRowModel::ViewRow(int sourceRow) const
{
    if (m_perm.empty())
        return sourceRow < m_source.RowCount() ? sourceRow : -1;
    const auto it = std::find(m_perm.begin(), m_perm.end(), sourceRow);
    return it == m_perm.end() ? -1 : int(it - m_perm.begin());
}

QVariant TWordRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString text = m_source.Text(SourceRow(index.row()), index.column());
        // An editor gets a number; a row without a score starts at 0, which is what toInt makes of
        // an empty text.
        if (role == Qt::EditRole && index.column() == ScoreColumn)
            return text.toInt();
        return text;
    }
    if (role == Qt::TextAlignmentRole && index.column() != 0)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

int TWordRowModel::Score(int row) const
{
    const QString text = m_source.Text(SourceRow(row), ScoreColumn);
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? v : -1;
}

void TWordRowModel::SetScore(int row, int value)
{
    // A negative value clears the score, which setData cannot do. No callback runs, and the range
    // is left to the source.
    m_source.SetText(SourceRow(row), ScoreColumn, value < 0 ? QString() : QString::number(value));
    const QModelIndex i = index(row, ScoreColumn);
    emit dataChanged(i, i);
}

bool TWordRowModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row();
    const int src = SourceRow(row);
    if (index.column() == ScoreColumn) {
        const QString oldText = m_source.Text(src, ScoreColumn);
        // Input that is not a number becomes 0 here, so typing never takes a score away.
        const QString text = QString::number(std::clamp(value.toInt(), 0, 100));
        // An unchanged score is accepted without a store or a callback. A 0 typed over no score
        // does count as a change, since "0" differs from the empty text.
        if (text == oldText)
            return true;
        if (!m_source.SetText(src, ScoreColumn, text))
            return false;
        emit dataChanged(index, index);
        // OnEdited is told of a score only when OnScoreChange is not set. Both get the shown row,
        // not the source row.
        if (OnScoreChange)
            OnScoreChange(row, text.toInt(), oldText);
        else if (OnEdited)
            OnEdited(row, m_source.Text(src, 0));
        return true;
    }
    if (index.column() == 0) {
        const QString word = value.toString();
        if ((!AcceptEmptyWords && word.trimmed().isEmpty()) || !m_source.SetText(src, 0, word))
            return false;
        emit dataChanged(index, index);
        if (OnEdited)
            OnEdited(row, word);
        return true;
    }
    return false;
}

QVariant TWordRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_source.Header(section);
    return {};
}

Qt::ItemFlags TWordRowModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0 || index.column() == ScoreColumn)
        f |= Qt::ItemIsEditable;
    return f;
}

void TWordRowModel::SortRows(int column, int sign)
{
    // This signal comes before the index list is read, because its receivers may create persistent
    // indexes in answer to it. The source rows behind them are then noted while m_perm still has
    // the old order.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> srcOf;
    srcOf.reserve(size_t(before.size()));
    for (const QModelIndex& i : before)
        srcOf.push_back(SourceRow(i.row()));

    const int n = m_source.RowCount();
    std::vector<int> perm(static_cast<size_t>(n));
    // Each sort starts from source order, not from the order on show, so equal rows fall back to
    // source order whatever was sorted before.
    std::iota(perm.begin(), perm.end(), 0);
    // Keys read once per row, not once per comparison.
    if (column == ScoreColumn || IntColumns.count(column)) {
        std::vector<int64_t> keys(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            bool ok = false;
            const int v = m_source.Text(r, column).toInt(&ok);
            // Rows without a number get -1: they come first ascending and last descending.
            keys[size_t(r)] = ok ? v : -1;
        }
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            return sign > 0 ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(a)] > keys[size_t(b)];
        });
    } else {
        std::vector<QString> keys(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r)
            keys[size_t(r)] = m_source.Text(r, column);
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const int c = QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseInsensitive);
            return sign > 0 ? c < 0 : c > 0;
        });
    }
    m_perm = std::move(perm);

    std::vector<int> viewOf(static_cast<size_t>(n));
    // Inverts the permutation: with m_perm {2, 0, 1}, source row 2 is shown at 0, so viewOf is {1,
    // 2, 0}.
    for (int r = 0; r < n; ++r)
        viewOf[size_t(m_perm[size_t(r)])] = r;
    QModelIndexList after;
    for (qsizetype k = 0; k < before.size(); ++k)
        after << index(viewOf[size_t(srcOf[size_t(k)])], before[k].column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TWordRowModel::Reload(const std::function<void()>& change)
{
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QStringList words;
    std::vector<int> rows;
    for (const QModelIndex& i : before) {
        // Rows and words are read before change runs, as afterwards neither the source nor m_perm
        // can tell what an index stood for.
        rows.push_back(SourceRow(i.row()));
        words << m_source.Text(rows.back(), 0);
    }
    if (change)
        change();
    m_perm.clear();
    const int n = m_source.RowCount();
    // A word still at its row stays there; the others go to the first row
    // that holds them. Most reloads keep a row or two (the current one, a
    // selection): a search for those few beats a table of every row.
    std::vector<int> found(size_t(before.size()), -1);
    // Each word keeps a list of positions, because several indexes can share it, such as the cells
    // of one row.
    QHash<QString, QList<qsizetype>> missing;
    for (qsizetype k = 0; k < before.size(); ++k) {
        if (rows[size_t(k)] < n && m_source.Text(rows[size_t(k)], 0) == words[k])
            found[size_t(k)] = rows[size_t(k)];
        else
            missing[words[k]] << k;
    }
    for (int r = 0; r < n && !missing.isEmpty(); ++r) {
        const auto it = missing.constFind(m_source.Text(r, 0));
        if (it == missing.constEnd())
            continue;
        for (qsizetype k : *it)
            found[size_t(k)] = r;
        // Erasing the word makes its first row win and lets the scan stop once every word is
        // placed.
        missing.erase(it);
    }
    QModelIndexList after;
    // m_perm is empty by now, so a source row found is also the shown row. An invalid index drops
    // the persistent index of a word that is gone.
    for (qsizetype k = 0; k < before.size(); ++k)
        after << (found[size_t(k)] < 0 ? QModelIndex() : index(found[size_t(k)], before[k].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

} // namespace qlx
