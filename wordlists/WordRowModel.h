#pragma once
// The rows of the views that show words with their scores: a table model over
// a row source. The model never copies the source: it asks for the texts of
// the rows on show only, and its order is a permutation of the source's rows
// (made only when the user sorts), so a source of hundreds of thousands of
// words costs nothing until it is paged through.

#include <QAbstractTableModel>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace qlx {

// How a row is drawn: plain, a theme word, a word across a multi-letter square.
enum class TRowKind { Plain, Theme, MultiLetter };

// The rows a view shows. Column 0 is the word; the score column holds the
// score in decimal or nothing (the word has no score).
class IWordRowSource {
public:
    virtual ~IWordRowSource() = default;
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const { return 2; }
    virtual QString Header(int column) const = 0;
    virtual QString Text(int row, int column) const = 0;
    // Stores a text typed into a row; false when the source keeps its own.
    virtual bool SetText(int row, int column, const QString& text) = 0;
    virtual TRowKind Kind(int /*row*/) const { return TRowKind::Plain; }
};

// The data object of a row of the words-of-the-fill window: the slot, the
// entry in the fill's candidate store, and how it is drawn.
struct TFillWdData {
    const void* SlotID = nullptr; // the grid's slot identity
    const void* P = nullptr; // the word's entry in the fill's candidate store
    int Index = 0;
    int SlotLen = 0;
    int Score = 0;
    bool IsTheme = false;
    bool HasRebus = false;
};

// One row of a word store.
struct TWordRow {
    QString Word;
    int Score = -1; // -1: no score
    QStringList More; // the texts of further columns
    const void* Data = nullptr; // the caller's object (a slot, a keyword)
    TRowKind Kind = TRowKind::Plain;
};

// A row source that holds its rows.
class TWordRowStore : public IWordRowSource {
public:
    explicit TWordRowStore(QStringList headers = {})
        : m_headers(std::move(headers))
    {
    }
    std::vector<TWordRow> Rows;
    int ScoreColumn = 1;

    int RowCount() const override { return int(Rows.size()); }
    int ColumnCount() const override { return std::max<int>(2, int(m_headers.size())); }
    QString Header(int column) const override { return m_headers.value(column); }
    QString Text(int row, int column) const override;
    bool SetText(int row, int column, const QString& text) override;
    TRowKind Kind(int row) const override { return Rows[size_t(row)].Kind; }

private:
    QStringList m_headers;
};

class TWordRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TWordRowModel(IWordRowSource& source, QObject* parent = nullptr);

    IWordRowSource& Source() const { return m_source; }
    int ScoreColumn = 1;
    std::set<int> IntColumns{1};
    // A word edited to nothing reaches the source (which may clear the row)
    // instead of being refused.
    bool AcceptEmptyWords = false;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The source row of a shown row, and back (-1 when not shown).
    int SourceRow(int row) const;
    int ViewRow(int sourceRow) const;
    QString Word(int row) const { return m_source.Text(SourceRow(row), 0); }
    // The score of a shown row, -1 when its score column is empty.
    int Score(int row) const;
    void SetScore(int row, int value);
    TRowKind Kind(int row) const { return m_source.Kind(SourceRow(row)); }

    // Orders the rows by a column: the score column by score, a column of
    // IntColumns as integers, others without regard to case; sign 1
    // ascending, -1 descending. Equal rows keep their order.
    void SortRows(int column, int sign);
    // Runs change, which changes the source's rows; they are then shown in
    // source order. A row under edit or selected follows its word; a row
    // whose word is gone leaves the selection and its edit ends.
    void Reload(const std::function<void()>& change = {});

    // Called after a typed score was stored: the shown row, the new score
    // and the score text it replaced.
    std::function<void(int row, int score, const QString& oldText)> OnScoreChange;
    // Called after a typed word was stored (the view's end-of-edit).
    std::function<void(int row, const QString& word)> OnEdited;

private:
    IWordRowSource& m_source;
    std::vector<int> m_perm; // empty: source order
};

} // namespace qlx
