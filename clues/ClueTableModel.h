#pragma once
// The rows of one select over tblClues as an editable table: rows arrive in
// batches as a view scrolls, every edit is written at once to the row of its
// id, an edited answer gets its lookup key with it, and a new row reaches
// the table only once its answer has a key.

#include "clues/ClueData.h"

#include <QAbstractTableModel>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace qlx {

class TClueDatabase;
class TSqliteStmt;

class TClueTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TClueTableModel(QObject* parent = nullptr);
    ~TClueTableModel() override;

    // Forgets the rows; the database is borrowed, not owned.
    void SetDatabase(TClueDatabase* db);
    TClueDatabase* Database() const { return m_db; }

    // Runs a select of whole rows of tblClues (its first column the id),
    // the values bound to its "?" in order. Raises the driver's error.
    void SetQuery(const QString& sql, const QVariantList& values = {});
    const QString& SQL() const { return m_sql; }
    const QVariantList& Values() const { return m_values; }
    bool IsActive() const { return m_db && !m_sql.isEmpty(); }
    // Runs the query again (rows edited elsewhere come back as stored).
    void Refresh();
    // Drops the rows and the query.
    void Close();
    // Reads the rows not read yet.
    void FetchAll();

    const QStringList& FieldNames() const { return m_fields; }
    // The column of a name (ASCII case ignored), -1 when absent.
    int FieldIndex(const QString& name) const;
    int64_t RowId(int row) const;
    QVariant Value(int row, const QString& field) const;
    // The row as a record: Word, Clue, Date and Citation, the values of the
    // columns after the sixth as name=value lines.
    std::unique_ptr<TClueData> Record(int row) const;
    // The row of an id among the rows read, -1 when absent.
    int RowOfId(int64_t id) const;

    // Writes a whole row (values by column name); row -1 appends a new one.
    // The Word value must give a key. Returns the row, -1 on refusal (see
    // LastError); driver errors are raised.
    int SaveRow(int row, const std::map<QString, QVariant>& values);
    // The row's values as the view read them, every column in order.
    std::vector<QVariant> RowValues(int row) const;
    // Writes values (by column name) over the clue of id, found by its
    // identity wherever the view now shows it, when the clue still holds
    // seen (its RowValues when it was read). A clue another program changed
    // or deleted meanwhile is left as it is: false, LastError says why.
    // viewRow gets the clue's row in the view (-1 not shown). Driver errors
    // are raised, with nothing written.
    bool SaveRecord(int64_t id, const std::vector<QVariant>& seen, const std::map<QString, QVariant>& values,
                    int* viewRow = nullptr);
    // Deletes the row from the table and the view.
    void DeleteRow(int row);
    // Whether a cell shows a value too large to read whole, cut (and so
    // not editable).
    bool IsCut(int row, int col) const;
    // The bytes of such a value that are shown.
    static constexpr int kShownBytes = 64 * 1024;
    // The reason of the last refused edit.
    const QString& LastError() const { return m_lastError; }
    // A cell edit the database refused (a lock, a full disk), to enter again.
    struct TRefusedEdit {
        int64_t id = 0; // 0: none
        int column = -1;
        QVariant value;
    };
    const TRefusedEdit& RefusedEdit() const { return m_refused; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // New rows go to the end, held in the view until their answer has a key.
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    static constexpr int kBatch = 256;

signals:
    // A value reached the table (or a row left it).
    void Edited();
    // An edit was refused; the text says why.
    void EditRefused(const QString& message);

private:
    // Drops the query, its rows and the columns it found (inside a reset).
    void Forget();
    // A read row keeps its cells as the database's bytes (in m_text) and
    // converts a cell when it is asked for: a view of 100,000 rows would
    // otherwise allocate a string for every cell it never shows.
    struct Row {
        int64_t id = 0; // 0: not in the table yet
        size_t firstCell = 0; // into m_cells, while v is empty
        std::vector<QVariant> v; // the values, once added or edited
    };
    struct Cell {
        size_t at = 0;
        qsizetype size = -1; // -1: NULL
    };
    QVariant CellValue(const Row& r, int col) const;
    // A column's value from the database's bytes (a null view: NULL).
    QVariant TextValue(int col, QByteArrayView t) const;
    // The row's values to change (converted from its bytes first).
    std::vector<QVariant>& Cells(Row& r) const;
    // The columns of tblClues as they are now.
    void ReadFields();
    QString ColumnList() const; // m_fields quoted, for a select
    // Reads up to max of the pending rows (max < 0: all of them).
    void ReadRows(int max);
    // Reads the row of id a value at a time (one too large shown cut).
    void ReadRowByValues(int64_t id, std::unordered_map<int64_t, Row>& read, std::vector<Cell>& cells,
                         const std::function<void(QByteArrayView)>& addCell);
    void FinishReading();
    void ReadIntoView(int max); // max < 0: every row left
    bool HasKey(const Row& r) const;
    void InsertRow(Row& r);
    void UpdateCell(Row& r, int col, const QVariant& value);
    QVariant ValueToStore(int col, const QVariant& value) const;
    // The values by field name into a row's cells, with the word's index
    // key; false (m_lastError says why) for an empty word.
    bool ApplyValues(std::vector<QVariant>& v, const std::map<QString, QVariant>& values);
    bool WriteCell(const QModelIndex& index, const QVariant& value, int role);

    TClueDatabase* m_db = nullptr;
    QString m_sql;
    QVariantList m_values;
    QStringList m_fields;
    int m_wordCol = -1, m_equivCol = -1, m_dateCol = -1;
    std::vector<Row> m_rows;
    std::vector<Cell> m_cells; // a row's columns in order, id included
    std::string m_text;
    // The ids of the view's rows in its order, those from m_nextPending on
    // still to read.
    std::vector<int64_t> m_pending;
    size_t m_nextPending = 0;
    QString m_lastError;
    TRefusedEdit m_refused;
    std::set<std::pair<int64_t, int>> m_cut; // (id, column) of values shown cut
};

} // namespace qlx
