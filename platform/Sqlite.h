#pragma once
// A small RAII layer over the SQLite C API. Every value reaches SQL as a
// bound parameter; identifiers that come from users or foreign files go
// through QuoteIdent, which checks them against the table's own columns;
// a prepared text must hold exactly one statement. A connection belongs to
// one thread at a time; Interrupt is the one call another thread may make.

#include "base/Exceptions.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace qlx {

// A "yyyy-mm-dd" text, optionally followed by a time; invalid otherwise.
QDate SqlDateFromText(QByteArrayView text);

// An error of the database driver; Code() is SQLite's extended result code.
// The message is for the user (in Spanish, without SQL); Detail() keeps the
// driver's own text and the statement, for a report.
class ESqliteError : public Exception {
public:
    ESqliteError(const QString& message, int code, const QString& detail = QString())
        : Exception(message)
        , m_code(code)
        , m_detail(detail)
    {
    }
    int Code() const { return m_code; }
    const QString& Detail() const { return m_detail; }
    // The statement was stopped by Interrupt.
    bool Interrupted() const;
    // A value was larger than a connection reads whole.
    bool TooBig() const;

private:
    int m_code;
    QString m_detail;
};

// What a result code of the driver means, as a sentence for the user.
QString SqliteErrorText(int code);

class TSqliteDb;

// One prepared statement. Parameters count from 1, columns from 0.
class TSqliteStmt {
public:
    TSqliteStmt(TSqliteDb& db, const QString& sql);
    ~TSqliteStmt();
    TSqliteStmt(const TSqliteStmt&) = delete;
    TSqliteStmt& operator=(const TSqliteStmt&) = delete;
    TSqliteStmt(TSqliteStmt&& other) noexcept;

    TSqliteStmt& Bind(int index, const QString& value); // a null QString binds NULL
    TSqliteStmt& Bind(int index, int64_t value);
    TSqliteStmt& Bind(int index, int value) { return Bind(index, int64_t(value)); }
    // "yyyy-mm-dd" text; an invalid date binds NULL.
    TSqliteStmt& BindDate(int index, const QDate& value);
    TSqliteStmt& BindNull(int index);
    // Text, NULL, integer or date as the variant holds it.
    TSqliteStmt& BindValue(int index, const QVariant& value);
    // Binds ":name" when the statement has that parameter.
    TSqliteStmt& BindNamed(const char* name, const QVariant& value);
    int ParameterCount() const;

    // Runs one step: true while a row is ready.
    bool Step();
    // Runs to the end (for statements without rows).
    void Exec();
    // Puts the statement back before its first step; bindings stay.
    void Reset();
    void ClearBindings();

    int ColumnCount() const;
    QString ColumnName(int col) const;
    bool IsNull(int col) const;
    QString Text(int col) const; // NULL gives a null QString
    // The column's UTF-8 text as SQLite holds it, valid until the next step;
    // NULL gives a null view, an empty text an empty one.
    QByteArrayView Utf8(int col) const;
    int64_t Int(int col) const;
    // A "yyyy-mm-dd" (optionally followed by a time) text; invalid otherwise.
    QDate Date(int col) const;
    QString SQL() const;

private:
    TSqliteDb* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

class TSqliteDb {
public:
    enum class Open { Existing, CreateIfMissing, ReadOnly };
    // Opens the file (an existing one only, unless told to create). Raises
    // ESqliteError with a clear message for a missing or unreadable file.
    TSqliteDb(const QString& fileName, Open mode, int busyTimeoutMs = 5000);
    ~TSqliteDb();
    TSqliteDb(const TSqliteDb&) = delete;
    TSqliteDb& operator=(const TSqliteDb&) = delete;

    const QString& FileName() const { return m_fileName; }
    sqlite3* Handle() const { return m_db; }
    // A number no other connection of this run has had.
    uint64_t Serial() const { return m_serial; }

    // Prepares and runs one statement of our own text with optional values.
    void Exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row (null QString when no row).
    QString ScalarText(const QString& sql, const QVariantList& values = {});
    int64_t ScalarInt(const QString& sql, const QVariantList& values = {});
    TSqliteStmt Prepare(const QString& sql) { return TSqliteStmt(*this, sql); }
    // A statement of our own text kept prepared on this connection for
    // frequent queries, reset and with its bindings cleared. The caller
    // resets it again when done with it.
    TSqliteStmt& Cached(const QString& sql);

    // The column names of a table in table order (empty when it does not
    // exist); schema is "main", "temp" or an attached name.
    QStringList Columns(const QString& table, const QString& schema = QStringLiteral("main"));
    bool HasTable(const QString& table, const QString& schema = QStringLiteral("main"));
    // A column of the table as a quoted identifier, spelt as the table spells
    // it. Raises when the table has no such column (names compare as SQLite
    // compares them: ASCII letters without regard to case).
    QString QuoteIdent(const QString& table, const QString& column, const QString& schema = QStringLiteral("main"));
    // The identifier quoting of SQLite (double quotes, inner ones doubled),
    // for names this code made itself or has checked.
    static QString QuoteName(const QString& name);

    int64_t LastInsertRowId() const;
    int Changes() const;
    bool InTransaction() const;

    // The longest a single step of a statement may run before it is ended
    // with an error (0: no limit). A file from elsewhere can make any query
    // endless (a recursive view, a huge join); the limit ends it.
    void SetStepTimeLimit(std::chrono::milliseconds limit) { m_stepLimit = limit; }
    std::chrono::milliseconds StepTimeLimit() const { return m_stepLimit; }

    // Stops the statement running on this connection, or the next one to
    // run when none is running yet; any thread may call it. The stop holds
    // until ClearInterrupt.
    void Interrupt();
    void ClearInterrupt();

    // Registers a deterministic scalar SQL function of text arguments
    // (NULL arguments reach fn as null QStrings; a null result is NULL).
    // A pure function (it reads nothing but its arguments) may also be called
    // by the schema of a file from elsewhere, from its indexes and views.
    using TextFunction = std::function<QString(const QStringList& args)>;
    void CreateFunction(const QString& name, int argCount, TextFunction fn, bool pure = false);
    // Registers a deterministic test of one text argument: 1 where fn holds,
    // else 0, NULL for NULL. fn reads the text as UTF-16 in place, for a
    // test run on every row of a table, where copying each value into
    // strings costs more than the test.
    using TestFunction = std::function<bool(const char16_t* text, size_t length)>;
    void CreateTestFunction(const QString& name, TestFunction fn);
    void RemoveFunction(const QString& name, int argCount);
    // upper(), lower(), like() and the NOCASE collation that know every
    // letter, not only ASCII.
    void RegisterCaseFunctions();

    // Raises the connection's current error with a context.
    [[noreturn]] void Fail(int code, const QString& context) const;
    // A function of ours failed with this text (shown instead of the
    // driver's wording, which is then the same text).
    void NoteFunctionError(const QString& text) { m_functionError = text; }

    // The first maxBytes bytes of one value of a row, read in place: for a
    // value past kMaxValueBytes, which no statement reads. *total gets the
    // value's whole size in bytes.
    QByteArray ReadValueStart(const QString& table, const QString& column, int64_t rowid, int maxBytes, int64_t* total);

    // The longest text or blob a connection reads or writes: a larger value
    // in a file from elsewhere fails its query instead of filling memory.
    static constexpr int kMaxValueBytes = 1 << 20;

private:
    // Called by a statement as each step starts.
    void StepStarting();
    bool StepOverdue();

    sqlite3* m_db = nullptr;
    QString m_fileName;
    uint64_t m_serial;
    std::atomic<bool> m_interrupted{false};
    std::chrono::milliseconds m_stepLimit{0};
    std::chrono::steady_clock::time_point m_stepStart;
    bool m_stepTimedOut = false;
    int m_busyTimeoutMs = 0;
    mutable QString m_functionError;
    std::map<QString, std::unique_ptr<TSqliteStmt>> m_cache;
    // Numbers the savepoints of nested transactions.
    int m_savepoints = 0;
    friend class TSqliteTransaction;
    friend class TSqliteStmt;
};

// A transaction that rolls back unless committed.
class TSqliteTransaction {
public:
    explicit TSqliteTransaction(TSqliteDb& db, bool immediate = false);
    ~TSqliteTransaction();
    TSqliteTransaction(const TSqliteTransaction&) = delete;
    TSqliteTransaction& operator=(const TSqliteTransaction&) = delete;
    void Commit();
    void Rollback();

private:
    TSqliteDb& m_db;
    QString m_savepoint; // empty: the outermost transaction
    bool m_open = true;
};

// Case-insensitive LIKE of SQLite's syntax ("%", "_", optional escape) in
// which letters of every script match their other case.
bool SqlLike(QStringView pattern, QStringView text, QChar escape = QChar());

} // namespace qlx
