/*
 * Shows the clues that a query selects as an editable Qt table. SetQuery reads all the ids at
 * once, and the rows follow in batches as the view asks for more through canFetchMore and
 * fetchMore. Texts read from the file lie end to end in one byte buffer, with a cell per column
 * giving offset and size; a row that is edited or new carries its own vector of values, which then
 * takes precedence over its cells. The editing methods write to the database, bring the row in
 * memory into line and emit Edited. SetDatabase has to come before SetQuery.
 */
#include "clues/ClueTableModel.h"

#include "clues/ClueDatabase.h"
#include "clues/ClueFieldNames.h"

namespace qlx {

namespace {

// For the calls that take the table as an argument; the SQL texts below spell the name out
// themselves, so both must change together.
const QString kModelTable = QStringLiteral("tblClues");

} // namespace

TClueTableModel::TClueTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

TClueTableModel::~TClueTableModel() = default;

// Closes first, so that no row or pending id of the old database is left to be read through the
// new pointer.
void TClueTableModel::SetDatabase(TClueDatabase* db)
{
    Close();
    m_db = db;
}

// Drops rows, pending ids and query without telling the views, so callers put it between
// beginResetModel and endResetModel. The database pointer stays, and a later SetQuery can go on
// with it.
void TClueTableModel::Forget()
{
    m_cut.clear();
    m_pending.clear();
    m_nextPending = 0;
    m_rows.clear();
    m_cells.clear();
    m_text.clear();
    m_fields.clear();
    m_sql.clear();
    m_values.clear();
    m_wordCol = m_equivCol = m_dateCol = -1;
}

void TClueTableModel::Close()
{
    beginResetModel();
    Forget();
    endResetModel();
}

// The values fill the query's placeholders in order. Throws ESqliteError when there is no database
// or a read fails.
void TClueTableModel::SetQuery(const QString& sql, const QVariantList& values)
{
    if (!m_db) {
        Close();
        throw ESqliteError(QStringLiteral("No hay base de datos abierta."), 1);
    }
    // The view's order as ids, read at once: a statement left open
    // between batches would hold the file's read lock for as long as the
    // window shows the view, and no other program could write meanwhile.
    // The rows themselves are read a batch at a time, each in a short read
    // of its own. A read that fails (another program's hold) leaves the
    // rows shown as they were.
    std::vector<int64_t> ids;
    {
        // The query becomes a subselect, so it must yield a column named id, and the order in
        // which it gives the ids becomes the row order of the table.
        TSqliteStmt st(m_db->Con(), QStringLiteral("select id from (") + sql + u')');
        for (int i = 0; i < values.size(); ++i)
            st.BindValue(i + 1, values[i]);
        while (st.Step())
            ids.push_back(st.Int(0));
    }
    beginResetModel();
    Forget();
    // The old rows are already gone here. If the first batch fails, the model is left empty, and
    // the reset is still closed before the error goes on, since each beginResetModel needs its
    // endResetModel.
    try {
        m_pending = std::move(ids);
        m_sql = sql;
        m_values = values;
        ReadRows(kBatch);
    } catch (...) {
        Forget();
        endResetModel();
        throw;
    }
    endResetModel();
}

void TClueTableModel::Refresh()
{
    if (!IsActive())
        return;
    // Copies are needed: SetQuery takes references, and its Forget would empty the members they
    // refer to before they are stored again.
    const QString sql = m_sql;
    const QVariantList values = m_values;
    SetQuery(sql, values);
}

void TClueTableModel::ReadFields()
{
    // SQLite notices a column that another connection added (a merge runs
    // on one of its own) only when the statement runs, and then prepares it
    // again: the column list is read after the first step.
    TSqliteStmt st(m_db->Con(), QStringLiteral("select * from tblClues where 0"));
    st.Step();
    for (int c = 0; c < st.ColumnCount(); ++c)
        m_fields << st.ColumnName(c);
    // Columns are found by name because their position may differ between files; -1 means that the
    // table lacks the column, and the code that uses these indexes tests for it.
    m_wordCol = FieldIndex(QStringLiteral("Word"));
    m_equivCol = FieldIndex(QStringLiteral("EQUIV"));
    m_dateCol = FieldIndex(QStringLiteral("Date"));
}

// The names come in the order of m_fields, so result column c of a select built with this list is
// field c. With "*" a column added meanwhile could break that match.
QString TClueTableModel::ColumnList() const
{
    QStringList cols;
    for (const QString& f : m_fields)
        cols << TSqliteDb::QuoteName(f);
    return cols.join(u',');
}

// Appends the next pending rows to m_rows without telling the views; SetQuery and ReadIntoView do
// that. A negative max reads everything. A positive one is rounded up to whole batches: max 1
// still reads a full batch if that many ids are pending.
void TClueTableModel::ReadRows(int max)
{
    if (m_fields.isEmpty())
        ReadFields();
    const size_t cols = size_t(m_fields.size());
    while (m_nextPending < m_pending.size() && (max < 0 || max > 0)) {
        const size_t n = std::min(m_pending.size() - m_nextPending, size_t(kBatch));
        const size_t first = m_nextPending;
        QStringList marks;
        for (size_t i = 0; i < n; ++i)
            marks << QStringLiteral("?");
        // The batch's rows as they are now, in one short read; a row gone
        // meanwhile is left out.
        std::unordered_map<int64_t, Row> read;
        // The cells are gathered apart and joined to m_cells only when the whole batch is read.
        // After an error m_nextPending has not moved either, so the next call tries the same batch
        // again.
        std::vector<Cell> cells;
        const size_t textMark = m_text.size();
        const auto addCell = [&](QByteArrayView t) {
            // A null gets a default cell, which CellValue tells by its negative size; a text
            // without characters gets a cell of size 0, so the two stay distinct.
            if (t.isNull()) {
                cells.push_back(Cell{});
                return;
            }
            cells.push_back(Cell{size_t(m_text.size()), t.size()});
            m_text.append(t.data(), size_t(t.size()));
        };
        try {
            TSqliteStmt st(
                m_db->Con(),
                QStringLiteral("select %1 from tblClues where id in (%2)").arg(ColumnList(), marks.join(u',')));
            for (size_t i = 0; i < n; ++i)
                st.Bind(int(i) + 1, m_pending[first + i]);
            while (st.Step()) {
                Row r;
                r.id = st.Int(0);
                // The index the row's first cell will have once the batch is joined to m_cells.
                // With 200 cells stored and two rows of 8 columns already read in this batch, the
                // third row starts at 216.
                r.firstCell = m_cells.size() + cells.size();
                // Keeps the place of column 0, so that the cell of column c is always at firstCell
                // + c.
                cells.push_back(Cell{}); // the id is r.id
                for (size_t c = 1; c < cols; ++c)
                    addCell(st.Utf8(int(c)));
                read.emplace(r.id, std::move(r));
            }
        } catch (const ESqliteError& e) {
            if (!e.TooBig())
                throw;
            // A value too large to read whole (a file from elsewhere): the
            // batch is read a value at a time, and that value shown cut.
            read.clear();
            cells.clear();
            // Takes back the text the failed read had appended, since the cells pointing at it
            // were just cleared.
            m_text.resize(textMark);
            for (size_t i = 0; i < n; ++i)
                ReadRowByValues(m_pending[first + i], read, cells, addCell);
        }
        m_cells.insert(m_cells.end(), cells.begin(), cells.end());
        m_nextPending += n;
        // "id in (...)" returns rows in no promised order, so they are put back into the order of
        // the pending ids here. An id without a row is skipped, and so is a repeated id within the
        // batch, as its row was already taken.
        for (size_t i = first; i < first + n; ++i) {
            auto it = read.find(m_pending[i]);
            if (it != read.end()) {
                m_rows.push_back(std::move(it->second));
                read.erase(it);
            }
        }
        if (max > 0)
            max -= int(std::min<size_t>(n, size_t(max)));
    }
    // Once all is read the id list is released; both sizes are then 0, and canFetchMore answers
    // no.
    if (m_nextPending >= m_pending.size()) {
        m_pending.clear();
        m_nextPending = 0;
    }
}

// Reads one row with a statement per column, so that a value too large spoils only its own cell
// and not the row or the batch. The row joins the map only when it is complete.
void TClueTableModel::ReadRowByValues(int64_t id, std::unordered_map<int64_t, Row>& read, std::vector<Cell>& cells,
                                      const std::function<void(QByteArrayView)>& addCell)
{
    TSqliteDb& db = m_db->Con();
    Row r;
    r.id = id;
    r.firstCell = m_cells.size() + cells.size();
    const size_t had = cells.size();
    cells.push_back(Cell{});
    for (int c = 1; c < m_fields.size(); ++c) {
        TSqliteStmt one(db,
                        QStringLiteral("select %1 from tblClues where id = ?").arg(TSqliteDb::QuoteName(m_fields[c])));
        one.Bind(1, id);
        try {
            if (!one.Step()) {
                // Drops the cells already added for this row; otherwise the firstCell of the rows
                // after it would still count them.
                cells.resize(had); // gone meanwhile
                return;
            }
            addCell(one.Utf8(0));
        } catch (const ESqliteError& e) {
            if (!e.TooBig())
                throw;
            int64_t total = 0;
            // Fetches only the first kShownBytes of the value, and its full size for the note
            // added to the text.
            const QByteArray start = db.ReadValueStart(kModelTable, m_fields[c], id, kShownBytes, &total);
            QString shown = QString::fromUtf8(start);
            // A character cut in two at the end is left out.
            while (shown.endsWith(QChar::ReplacementCharacter))
                shown.chop(1);
            // The size is given in units of 1,048,576 bytes with a decimal comma: 3,670,016 bytes
            // show as "3,5 MB".
            shown += QStringLiteral(" … [recortado: el valor ocupa %1 MB]")
                         .arg(QString::number(double(total) / (1 << 20), 'f', 1).replace(u'.', u','));
            const QByteArray bytes = shown.toUtf8();
            addCell(QByteArrayView(bytes));
            // Marked by id and not by row number, so the mark still fits after rows above are
            // deleted. WriteCell and flags refuse to edit a marked cell.
            m_cut.insert({id, c});
        }
    }
    read.emplace(id, std::move(r));
}

bool TClueTableModel::IsCut(int row, int col) const
{
    return row >= 0 && size_t(row) < m_rows.size() && m_cut.count({m_rows[size_t(row)].id, col}) > 0;
}

// Reads all rows still pending. The editing methods call it first, so that new rows go after the
// last row of the query and no batch arrives in the middle of a change.
void TClueTableModel::FinishReading()
{
    ReadIntoView(-1);
}

void TClueTableModel::FetchAll()
{
    FinishReading();
}

bool TClueTableModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_nextPending < m_pending.size();
}

void TClueTableModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        ReadIntoView(kBatch);
}

// Qt wants the exact range announced before the rows appear, but how many rows a batch yields is
// known only after reading, since deleted ones are left out. So the rows are read, taken out
// again, announced and put back.
void TClueTableModel::ReadIntoView(int max)
{
    if (m_nextPending >= m_pending.size())
        return;
    const size_t had = m_rows.size();
    ReadRows(max);
    // Every clue of the batch may be gone by now; an empty range must not be announced.
    if (m_rows.size() == had)
        return;
    std::vector<Row> added(std::make_move_iterator(m_rows.begin() + qsizetype(had)),
                           std::make_move_iterator(m_rows.end()));
    m_rows.resize(had);
    // The last index is inclusive: 40 rows added to 100 are announced as 100 to 139.
    beginInsertRows(QModelIndex(), int(had), int(had + added.size()) - 1);
    for (Row& r : added)
        m_rows.push_back(std::move(r));
    endInsertRows();
}

// Case is ignored, as SQLite does for column names; -1 when there is no such column.
int TClueTableModel::FieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives 0 for a row outside the table and also for a row added to the view but not stored yet.
int64_t TClueTableModel::RowId(int row) const
{
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].id : 0;
}

// Searches only the rows read so far: -1 can also mean a clue whose batch is still pending.
int TClueTableModel::RowOfId(int64_t id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id)
            return int(i);
    return -1;
}

QVariant TClueTableModel::Value(int row, const QString& field) const
{
    const int c = FieldIndex(field);
    if (c < 0 || row < 0 || size_t(row) >= m_rows.size())
        return QVariant();
    return CellValue(m_rows[size_t(row)], c);
}

QVariant TClueTableModel::CellValue(const Row& r, int col) const
{
    // A row's own values win over its cells, which still hold the text as it was first read. New
    // rows have no cells at all, so their vector must be sized before this is called.
    if (!r.v.empty())
        return r.v[size_t(col)];
    if (col == 0)
        return qlonglong(r.id);
    const Cell& cell = m_cells[r.firstCell + size_t(col)];
    if (cell.size < 0)
        return QVariant();
    return TextValue(col, QByteArrayView(m_text.data() + cell.at, cell.size));
}

QVariant TClueTableModel::TextValue(int col, QByteArrayView t) const
{
    if (t.isNull())
        return QVariant();
    if (col == m_dateCol)
        return SqlDateFromText(t);
    return t.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(t);
}

// The values in the order of m_fields, the shape SaveRecord expects in its parameter seen.
std::vector<QVariant> TClueTableModel::RowValues(int row) const
{
    std::vector<QVariant> v;
    if (row < 0 || size_t(row) >= m_rows.size())
        return v;
    for (int c = 0; c < m_fields.size(); ++c)
        v.push_back(CellValue(m_rows[size_t(row)], c));
    return v;
}

namespace {

// A null equals only another null. If either side is a date both are compared as dates, the rest
// as text, so the number 5 and the text "5" are the same.
bool SameValue(const QVariant& a, const QVariant& b)
{
    const bool nullA = a.isNull() || !a.isValid(), nullB = b.isNull() || !b.isValid();
    if (nullA || nullB)
        return nullA == nullB;
    if (a.metaType().id() == QMetaType::QDate || b.metaType().id() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    return a.toString() == b.toString();
}

} // namespace

// Saves a clue by id, whether or not its row has been read, and only if the stored record still
// equals seen, the values the editor started from. A refusal returns false with the reason in
// m_lastError, which stays empty when no query is active or the id is not valid; database errors
// are thrown. viewRow receives -1 when the saved clue is not among the rows read.
bool TClueTableModel::SaveRecord(int64_t id, const std::vector<QVariant>& seen,
                                 const std::map<QString, QVariant>& values, int* viewRow)
{
    m_lastError.clear();
    if (viewRow)
        *viewRow = -1;
    if (!IsActive() || id <= 0)
        return false;
    TSqliteDb& db = m_db->Con();
    std::vector<QVariant> v(size_t(m_fields.size()));
    {
        // The check and the write in one transaction: no other program can
        // change the clue between them.
        TSqliteTransaction tr(db, true);
        TSqliteStmt st(db, QStringLiteral("select %1 from tblClues where id = ?").arg(ColumnList()));
        st.Bind(1, id);
        if (!st.Step()) {
            m_lastError = QStringLiteral("Otro programa eliminó esta pista mientras se editaba: no se guardó nada.");
            return false;
        }
        // A different number of columns counts as a change too, and it keeps the loop from reading
        // past the end of seen.
        bool same = seen.size() == v.size();
        for (int c = 0; c < m_fields.size(); ++c) {
            v[size_t(c)] = c == 0 ? QVariant(qlonglong(st.Int(0))) : TextValue(c, st.Utf8(c));
            if (same && !SameValue(v[size_t(c)], seen[size_t(c)]))
                same = false;
        }
        // Ends the select, so that it is not still open on the row when the update writes it.
        st.Reset();
        if (!same) {
            m_lastError = QStringLiteral("Otro programa cambió esta pista mientras se editaba: no se guardó nada. "
                                         "Cierre esta ventana y vuelva a abrir la pista para verla como está ahora.");
            return false;
        }
        // The new values are laid over the ones just read, so fields that the caller does not name
        // are written back unchanged.
        if (!ApplyValues(v, values))
            return false;
        QStringList sets;
        QVariantList vals;
        for (int c = 1; c < m_fields.size(); ++c) {
            sets << TSqliteDb::QuoteName(m_fields[c]) + QStringLiteral(" = ?");
            vals << v[size_t(c)];
        }
        vals << qlonglong(id);
        db.Exec(QStringLiteral("update tblClues set %1 where id = ?").arg(sets.join(u',')), vals);
        tr.Commit();
    }
    // The view is touched only after the commit. A clue not read yet needs nothing, as its batch
    // will bring the new values.
    const int row = RowOfId(id);
    if (row >= 0) {
        m_rows[size_t(row)].v = std::move(v);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    if (viewRow)
        *viewRow = row;
    emit Edited();
    return true;
}

std::vector<QVariant>& TClueTableModel::Cells(Row& r) const
{
    if (r.v.empty()) {
        // Filled apart and moved in at the end: CellValue looks at r.v first, so filling it in
        // place would make it return the blanks of the half-built vector.
        std::vector<QVariant> v(size_t(m_fields.size()));
        for (int c = 0; c < m_fields.size(); ++c)
            v[size_t(c)] = CellValue(r, c);
        r.v = std::move(v);
    }
    return r.v;
}

// Builds a new record that the caller owns, or nullptr when the row is out of range.
std::unique_ptr<TClueData> TClueTableModel::Record(int row) const
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    auto r = std::make_unique<TClueData>();
    r->ID = m_rows[size_t(row)].id;
    r->Word = Value(row, QStringLiteral("Word")).toString();
    r->Clue = Value(row, QStringLiteral("Clue")).toString();
    r->Citation = Value(row, QStringLiteral("Citation")).toString();
    r->Date = Value(row, QStringLiteral("Date")).toDate();
    if (m_fields.size() > 6) {
        QStringList others;
        // Columns 0 to 5 are taken as the standard ones and the rest go along as "name=value". A
        // table of 8 columns gives two entries, for columns 6 and 7.
        for (int c = 6; c < m_fields.size(); ++c)
            others << m_fields[c] + u'=' + CellValue(m_rows[size_t(row)], c).toString();
        r->OtherVals = others;
    }
    return r;
}

// Tells whether the row has a non-blank EQUIV. Fields other than Word can be edited in the grid
// only then.
bool TClueTableModel::HasKey(const Row& r) const
{
    return m_equivCol >= 0 && !CellValue(r, m_equivCol).toString().trimmed().isEmpty();
}

// Turns an entered value into the one written: the date column takes a valid date or null, so text
// that is no date clears the field instead of being refused; other columns are stored as text.
QVariant TClueTableModel::ValueToStore(int col, const QVariant& value) const
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    if (col == m_dateCol) {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    return value.toString();
}

void TClueTableModel::InsertRow(Row& r)
{
    QStringList names, marks;
    QVariantList values;
    TSqliteDb& db = m_db->Con();
    std::vector<QVariant>& v = Cells(r);
    for (int c = 1; c < m_fields.size(); ++c) {
        // Null columns are left out of the statement, so the table's own defaults apply to them.
        if (!v[size_t(c)].isValid())
            continue;
        names << db.QuoteIdent(kModelTable, m_fields[c]);
        marks << QStringLiteral("?");
        values << v[size_t(c)];
    }
    db.Exec(QStringLiteral("insert into tblClues (%1) values (%2)").arg(names.join(u','), marks.join(u',')), values);
    // From here the row counts as stored: a later edit updates it by this id instead of inserting
    // again.
    r.id = db.LastInsertRowId();
    v[0] = qlonglong(r.id);
}

// Writes the database only; the caller changes the row in memory once this has not thrown.
void TClueTableModel::UpdateCell(Row& r, int col, const QVariant& value)
{
    TSqliteDb& db = m_db->Con();
    db.Exec(QStringLiteral("update tblClues set %1 = ? where id = ?").arg(db.QuoteIdent(kModelTable, m_fields[col])),
            {value, qlonglong(r.id)});
}

// May leave v partly changed when it returns false, so callers pass a copy and not the values of a
// shown row.
bool TClueTableModel::ApplyValues(std::vector<QVariant>& v, const std::map<QString, QVariant>& values)
{
    for (const auto& [name, value] : values) {
        const int c = FieldIndex(name);
        // Skips names the table lacks (-1) and the id (0), which is never changed here.
        if (c <= 0)
            continue;
        v[size_t(c)] = ValueToStore(c, value);
    }
    // The key is derived from the word after all values are in, so an EQUIV passed by the caller
    // is overwritten and cannot disagree with Word.
    if (m_wordCol >= 0 && m_equivCol >= 0) {
        const QString key = m_db->IndexKeyStr(v[size_t(m_wordCol)].toString());
        if (key.isEmpty()) {
            m_lastError = QStringLiteral("La palabra no puede estar vacía");
            return false;
        }
        v[size_t(m_equivCol)] = key;
    }
    return true;
}

// Saves by row number; a row outside the table adds a clue at the end. Returns the row written, or
// -1 when refused. Unlike SaveRecord it does not check whether the stored clue changed meanwhile.
int TClueTableModel::SaveRow(int row, const std::map<QString, QVariant>& values)
{
    m_lastError.clear();
    if (!IsActive())
        return -1;
    FinishReading();
    Row r;
    const bool adding = row < 0 || size_t(row) >= m_rows.size();
    // Works on a copy, so a refused value or a database error leaves the shown row as it was.
    if (!adding)
        r = m_rows[size_t(row)];
    else
        r.v.resize(size_t(m_fields.size()));
    std::vector<QVariant>& v = Cells(r);
    if (!ApplyValues(v, values))
        return -1;
    TSqliteDb& db = m_db->Con();
    // Id 0 covers both a clue being added and a blank row that insertRows had put into the view.
    if (r.id == 0) {
        InsertRow(r);
    } else {
        QStringList sets;
        QVariantList vals;
        for (int c = 1; c < m_fields.size(); ++c) {
            sets << db.QuoteIdent(kModelTable, m_fields[c]) + QStringLiteral(" = ?");
            vals << v[size_t(c)];
        }
        vals << qlonglong(r.id);
        db.Exec(QStringLiteral("update tblClues set %1 where id = ?").arg(sets.join(u',')), vals);
    }
    if (adding) {
        row = int(m_rows.size());
        beginInsertRows(QModelIndex(), row, row);
        m_rows.push_back(std::move(r));
        endInsertRows();
    } else {
        m_rows[size_t(row)] = std::move(r);
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    emit Edited();
    return row;
}

void TClueTableModel::DeleteRow(int row)
{
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    // Pending rows are only appended, so the row number still names the same clue afterwards.
    FinishReading();
    // The database goes first: if it throws, the row stays in the view. A row with id 0 exists
    // only in the view.
    if (m_rows[size_t(row)].id != 0)
        m_db->Con().Exec(QStringLiteral("delete from tblClues where id = ?"), {qlonglong(m_rows[size_t(row)].id)});
    beginRemoveRows(QModelIndex(), row, row);
    // The row's cells and text stay in their buffers until the next query, because removing them
    // would shift the offsets of the other rows.
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    emit Edited();
}

int TClueTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TClueTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TClueTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || index.column() >= m_fields.size())
        return QVariant();
    const QVariant v = CellValue(m_rows[size_t(index.row())], index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == m_dateCol) {
            TClueData d;
            d.Date = v.toDate();
            return d.DisplayDate();
        }
        return v.toString();
    case Qt::EditRole:
        // A missing date is handed over as a null QDate, so that Qt's item delegate still sees the
        // date type and picks a date editor.
        if (index.column() == m_dateCol)
            return v.isValid() ? v : QVariant(QDate());
        return v.toString();
    default: return QVariant();
    }
}

bool TClueTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    m_lastError.clear();
    const QVariant entered = value; // value may be the refused edit itself
    m_refused = {};
    try {
        return WriteCell(index, entered, role);
    } catch (const ESqliteError& e) {
        // Another program holding the file, a full disk: the value is not
        // stored, the user hears why and may enter it again.
        m_lastError = e.Message();
        m_refused = {RowId(index.row()), index.column(), entered};
        emit EditRefused(m_lastError);
        return false;
    }
}

// Does the work of setData: false means that the edit was refused, while database errors are
// thrown for setData to report. Writing Word also sets the key and can create the clue; other
// fields need a key first.
bool TClueTableModel::WriteCell(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || size_t(index.row()) >= m_rows.size() || !IsActive())
        return false;
    const int c = index.column();
    if (c == 0 || c == m_equivCol || IsCut(index.row(), c))
        return false;
    FinishReading();
    // The reference is taken after FinishReading, since appending rows may move the whole vector.
    Row& r = m_rows[size_t(index.row())];
    std::vector<QVariant>& v = Cells(r);
    const QVariant stored = ValueToStore(c, value);
    if (c == m_wordCol) {
        const QString key = m_db->IndexKeyStr(stored.toString());
        if (key.isEmpty()) {
            m_lastError = QStringLiteral("La palabra no puede estar vacía");
            emit EditRefused(m_lastError);
            return false;
        }
        // The view shows the value only once it is stored.
        const std::vector<QVariant> before = v;
        // Word and key go into the row before the write because InsertRow takes its values from
        // there; the handler below puts the old ones back if the write fails.
        v[size_t(c)] = stored;
        if (m_equivCol >= 0)
            v[size_t(m_equivCol)] = key;
        try {
            if (r.id == 0) {
                InsertRow(r);
            } else {
                TSqliteDb& db = m_db->Con();
                db.Exec(QStringLiteral("update tblClues set %1 = ?, %2 = ? where id = ?")
                            .arg(db.QuoteIdent(kModelTable, m_fields[c]),
                                 db.QuoteIdent(kModelTable, QStringLiteral("EQUIV"))),
                        {stored, key, qlonglong(r.id)});
            }
        } catch (...) {
            r.v = before;
            throw;
        }
        // The whole row is announced, as the key changed with the word, and with it whether the
        // other cells can be edited.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        emit Edited();
        return true;
    }
    if (!HasKey(r)) {
        // A value beside an answer without a key has no row to go to.
        v[size_t(c)] = QVariant();
        emit dataChanged(index, index);
        return false;
    }
    // Here the write comes first, so an error leaves the old value in the row and nothing has to
    // be undone.
    UpdateCell(r, c, stored);
    v[size_t(c)] = stored;
    emit dataChanged(index, index);
    emit Edited();
    return true;
}

QVariant TClueTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_fields.size() ? FieldDisplayName(m_fields[section]) : QVariant();
}

Qt::ItemFlags TClueTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int c = index.column();
    // A value shown cut would be written back cut.
    if (c == 0 || c == m_equivCol || size_t(index.row()) >= m_rows.size() || IsCut(index.row(), c))
        return f;
    // In a new row only Word can be edited; the other cells open up once the word has given the
    // row its key.
    if (c == m_wordCol || HasKey(m_rows[size_t(index.row())]))
        f |= Qt::ItemIsEditable;
    return f;
}

// The rows always go to the end, whatever position is asked for, and exist only in the view with
// id 0. Writing a word through WriteCell or SaveRow inserts them into the table.
bool TClueTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || count <= 0 || !IsActive())
        return false;
    FinishReading();
    (void)row;
    const int first = int(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + count - 1);
    for (int i = 0; i < count; ++i) {
        Row r;
        // Sizing the vector gives the row its own null values; without it CellValue would look for
        // cells that a new row does not have.
        r.v.resize(size_t(m_fields.size()));
        m_rows.push_back(std::move(r));
    }
    endInsertRows();
    return true;
}

bool TClueTableModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || size_t(row + count) > m_rows.size())
        return false;
    // Goes from the last row to the first so that the numbers still to be deleted do not shift:
    // for row 3 and count 2 it deletes 4, then 3.
    for (int i = row + count - 1; i >= row; --i)
        DeleteRow(i);
    return true;
}

} // namespace qlx
