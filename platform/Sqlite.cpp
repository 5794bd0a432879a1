/*
 * Wraps SQLite connections, statements and transactions, and turns SQLite's error codes into
 * exceptions with a message for the user. A connection opens the file, restricts what its schema
 * may do, and then prepares statements that are bound, stepped and read column by column. Failures
 * of statements go through the connection's Fail, which also tells a step that ran out of time
 * from a stop the user asked for. Program functions called from SQL catch their own exceptions and
 * leave the text with the connection, so that Fail can show it. Case-insensitive LIKE, NOCASE,
 * upper and lower share one pair of case tables.
 */
#include "platform/Sqlite.h"

#include "base/CodePages.h"
#include "base/LetterMaps.h"

#include <QFileInfo>

#include <algorithm>

#include <sqlite3.h>

namespace qlx {

namespace {

// The length is given in bytes, as SQLite counts it, hence the division by two. A null pointer
// gives a null string.
QString FromUtf16(const void* p, int bytes)
{
    return p ? QString::fromUtf16(static_cast<const char16_t*>(p), bytes / 2) : QString();
}

// Case tables for upper(), lower() and like(): the locale-free case maps of
// our letter-map helpers, every unit they drop kept as it is.
const TWideLetterMap& CaseTable(bool upper)
{
    static const auto make = [](uint32_t flags) {
        const TWideLetterMap m = MakeWideCaseMap(0, flags, false);
        TWideLetterMap::Table t = m.Data();
        for (int c = 0; c < 65536; ++c)
            if (t[size_t(c)] == 0)
                t[size_t(c)] = char16_t(c);
        return TWideLetterMap(t);
    };
    // Each table is built once, on first use, and only read afterwards, so connections on several
    // threads can share them.
    static const TWideLetterMap up = make(LCMAP_UPPERCASE);
    static const TWideLetterMap low = make(LCMAP_LOWERCASE);
    return upper ? up : low;
}

// Maps unit by unit, so the result has the length of the input.
QString MapCase(const QString& s, bool upper)
{
    const TWideLetterMap& map = CaseTable(upper);
    QString out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i)
        out[i] = map.Map(s[i]);
    return out;
}

// A collation over the UTF-8 texts of the file: code units compared under
// the upper-case map, the shorter text first when one starts the other.
// (Registered for UTF-8, it replaces SQLite's own NOCASE, which a UTF-16
// registration would not.)
int CompareNoCase(void*, int lenA, const void* a, int lenB, const void* b)
{
    // For example "abc" against "ABCD" is equal over three units, and the shorter text then comes
    // first with -1.
    const TWideLetterMap& map = CaseTable(true);
    const QString sa = QString::fromUtf8(static_cast<const char*>(a), lenA);
    const QString sb = QString::fromUtf8(static_cast<const char*>(b), lenB);
    const qsizetype n = std::min(sa.size(), sb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t ca = map.Map(sa[i]).unicode();
        const char16_t cb = map.Map(sb[i]).unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return sa.size() == sb.size() ? 0 : sa.size() < sb.size() ? -1 : 1;
}

// What SQLite hands back to CallTextFunction on each call. SQLite owns it once registered and
// frees it through DeleteFunctionData.
struct TFunctionData {
    TSqliteDb::TextFunction fn;
    TSqliteDb* db;
};

// Bridges a SQL call to a TextFunction. SQL NULL and a null QString stand for each other in both
// directions, while an empty text stays a non-null empty string, so fn can tell the two apart.
void CallTextFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* data = static_cast<TFunctionData*>(sqlite3_user_data(ctx));
    QStringList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            args.append(QString());
            continue;
        }
        // The text has to be fetched before its size: that call converts the value to UTF-16, and
        // the byte count then refers to the converted text.
        const void* p = sqlite3_value_text16(argv[i]);
        QString s = FromUtf16(p, sqlite3_value_bytes16(argv[i]));
        if (s.isNull())
            s = QLatin1String("");
        args.append(s);
    }
    // An exception must not unwind through SQLite's C frames. The same text goes to the connection
    // and to SQLite, and Fail compares the two to recognise the function's own message.
    try {
        const QString r = data->fn(args);
        if (r.isNull())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text16(ctx, r.utf16(), int(r.size() * 2), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        data->db->NoteFunctionError(ExceptionText(e));
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

struct TTestFunctionData {
    TSqliteDb::TestFunction fn;
    TSqliteDb* db;
};

// Like CallTextFunction but without building strings: fn reads SQLite's own buffer, which it may
// use only during the call. NULL gives NULL and fn is not asked.
void CallTestFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* data = static_cast<TTestFunctionData*>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const size_t length = size_t(sqlite3_value_bytes16(argv[0])) / 2;
    try {
        sqlite3_result_int(ctx, data->fn(text, length) ? 1 : 0);
    } catch (const std::exception& e) {
        data->db->NoteFunctionError(ExceptionText(e));
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void DeleteTestFunctionData(void* p)
{
    delete static_cast<TTestFunctionData*>(p);
}

// One code point of UTF-8 text at i (advanced past it); a broken sequence
// gives its first byte.
char32_t NextUtf8(const unsigned char* s, qsizetype n, qsizetype& i)
{
    const unsigned char c = s[i++];
    if (c < 0x80)
        return c;
    // The first byte tells how many follow. "é" is C3 A9: one more byte, the low bits of C3 give
    // 3, and (3 << 6) | 0x29 is U+00E9.
    int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    char32_t cp = more == 3 ? c & 0x07 : more == 2 ? c & 0x0F : c & 0x1F;
    // A sequence cut off by the end of the text yields its first byte alone, and i has moved by
    // one, so the loop of the caller still advances and never reads past n.
    if (more == 0 || i + more > n)
        return c;
    for (; more > 0; --more)
        cp = (cp << 6) | (s[i++] & 0x3F);
    return cp;
}

// A code point under the upper-case map (ASCII without a table look-up).
char32_t FoldUpper(char32_t c)
{
    if (c < 0x80)
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    if (c < 0x10000)
        return CaseTable(true).Map(QChar(char16_t(c))).unicode();
    // The table covers 16-bit units only; code points above them compare as they are.
    return c;
}

// SqlLike over UTF-8 text, so that a filter over every row of a table needs
// no conversion of the stored text.
bool LikeUtf8(const unsigned char* pat, qsizetype pn, const unsigned char* txt, qsizetype tn, char32_t escape)
{
    // Only the last % is remembered: starP is the pattern just after it and starT the text
    // position where its match currently ends. An earlier % never needs another try, so no
    // recursion is needed.
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = 0;
    while (t < tn) {
        if (p < pn) {
            qsizetype q = p;
            char32_t pc = NextUtf8(pat, pn, q);
            bool literal = false;
            // An escape at the very end of the pattern has nothing to escape and is treated as an
            // ordinary character.
            if (escape != 0 && pc == escape && q < pn) {
                pc = NextUtf8(pat, pn, q);
                literal = true;
            }
            if (!literal && pc == U'%') {
                starP = p = q;
                starT = t;
                continue;
            }
            qsizetype u = t;
            const char32_t tc = NextUtf8(txt, tn, u);
            if ((!literal && pc == U'_') || FoldUpper(pc) == FoldUpper(tc)) {
                p = q;
                t = u;
                continue;
            }
        }
        // On a mismatch the last % swallows one more character and matching restarts behind it.
        // For "%ab" on "aab" the first try fails at the second "a"; the % then takes one "a" and
        // "ab" matches the rest.
        if (starP < 0)
            return false;
        p = starP;
        NextUtf8(txt, tn, starT);
        t = starT;
    }
    // With the text used up, only % may remain: "ab%%" matches "ab". When % is itself the escape,
    // what remains is an escaped character that the text would have to contain, so it is not
    // skipped.
    while (p < pn && pat[p] == '%' && escape != U'%')
        ++p;
    return p == pn;
}

// like(pattern, text[, escape]) on the values' own UTF-8 text, without
// copies: the manager's filters run it on every row of a table.
void CallLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // NULL in, NULL out, as SQLite's own.
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    // Zero means that there is no escape character.
    char32_t esc = 0;
    if (argc > 2) {
        const auto* e = sqlite3_value_text(argv[2]);
        const qsizetype en = sqlite3_value_bytes(argv[2]);
        qsizetype i = 0;
        esc = en > 0 ? NextUtf8(e, en, i) : 0;
        // The escape must be exactly one code point: after decoding it, i has to stand at the end
        // of the text. An empty text is refused too.
        if (en == 0 || i != en) {
            const QString text = QStringLiteral("El carácter de escape de LIKE debe ser uno solo.");
            static_cast<TSqliteDb*>(sqlite3_user_data(ctx))->NoteFunctionError(text);
            sqlite3_result_error(ctx, text.toUtf8().constData(), -1);
            return;
        }
    }
    // SQLite passes the pattern first and the text second, so "x LIKE y" arrives as like(y, x). As
    // above, each text is fetched before its size.
    const unsigned char* p = sqlite3_value_text(argv[0]);
    const qsizetype pn = sqlite3_value_bytes(argv[0]);
    const unsigned char* t = sqlite3_value_text(argv[1]);
    const qsizetype tn = sqlite3_value_bytes(argv[1]);
    sqlite3_result_int(ctx, LikeUtf8(p, pn, t, tn, esc) ? 1 : 0);
}

void DeleteFunctionData(void* p)
{
    delete static_cast<TFunctionData*>(p);
}

} // namespace

// Extended result codes keep the primary code in their low byte, which is why the callers' tests
// and the texts below mask with 0xFF.
bool ESqliteError::Interrupted() const
{
    return (m_code & 0xFF) == SQLITE_INTERRUPT;
}

bool ESqliteError::TooBig() const
{
    return (m_code & 0xFF) == SQLITE_TOOBIG;
}

// The user's text for a result code, by its primary code: SQLITE_IOERR_READ is 266, and 266 & 0xFF
// is 10, SQLITE_IOERR. Codes without a text of their own get the general one.
QString SqliteErrorText(int code)
{
    switch (code & 0xFF) {
    case SQLITE_BUSY: return QStringLiteral("La base de datos está ocupada: otra operación la está usando.");
    case SQLITE_LOCKED: return QStringLiteral("La base de datos está bloqueada por otra operación en curso.");
    case SQLITE_NOMEM: return QStringLiteral("No queda memoria suficiente.");
    case SQLITE_READONLY: return QStringLiteral("La base de datos es de sólo lectura.");
    case SQLITE_INTERRUPT: return QStringLiteral("La operación se interrumpió.");
    case SQLITE_IOERR: return QStringLiteral("No se pudo leer o escribir el archivo de la base de datos.");
    case SQLITE_CORRUPT: return QStringLiteral("El archivo de la base de datos está dañado.");
    case SQLITE_FULL: return QStringLiteral("No queda espacio en el disco.");
    case SQLITE_CANTOPEN: return QStringLiteral("No se puede abrir el archivo de la base de datos.");
    case SQLITE_PROTOCOL: return QStringLiteral("No se pudo bloquear el archivo de la base de datos.");
    case SQLITE_SCHEMA: return QStringLiteral("La estructura de la base de datos cambió durante la operación.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Un valor pasa de %1 MB, lo más que la base de datos lee o guarda en un campo.")
            .arg(TSqliteDb::kMaxValueBytes >> 20);
    case SQLITE_CONSTRAINT: return QStringLiteral("Un valor no cumple las reglas de la tabla.");
    case SQLITE_MISMATCH: return QStringLiteral("Un valor no es del tipo que la columna admite.");
    case SQLITE_PERM:
    case SQLITE_AUTH: return QStringLiteral("No hay permiso para usar la base de datos.");
    case SQLITE_NOTADB: return QStringLiteral("El archivo no es una base de datos.");
    case SQLITE_ABORT: return QStringLiteral("La operación se anuló.");
    default: return QStringLiteral("La base de datos no pudo ejecutar la consulta.");
    }
}

// ---- statements -------------------------------------------------------------

TSqliteStmt::TSqliteStmt(TSqliteDb& db, const QString& sql)
    : m_db(&db)
{
    const void* tail = nullptr;
    const int rc = sqlite3_prepare16_v2(db.Handle(), sql.utf16(), int(sql.size() * 2), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        db.Fail(rc, sql);
    // A text that is empty or holds only comments prepares without an error but gives no
    // statement.
    if (!m_stmt)
        throw ESqliteError(QStringLiteral("Sentencia SQL vacía"), SQLITE_MISUSE);
    // One statement per prepare: anything but white space after it is refused.
    const auto* rest = static_cast<const char16_t*>(tail);
    // SQLite leaves tail just after the first statement. "select 1;" followed by blanks passes;
    // "select 1; -- x" is refused, since the comment lies after the semicolon.
    const auto* end = reinterpret_cast<const char16_t*>(sql.utf16()) + sql.size();
    for (; rest && rest < end; ++rest) {
        if (!QChar(*rest).isSpace() && *rest != u';') {
            // The destructor does not run when a constructor throws, so the statement has to be
            // finalized here.
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throw ESqliteError(QStringLiteral("Más de una sentencia SQL en un texto"), SQLITE_MISUSE);
        }
    }
}

TSqliteStmt::~TSqliteStmt()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The source gives up its handle, so that just one of the two objects finalizes it.
TSqliteStmt::TSqliteStmt(TSqliteStmt&& other) noexcept
    : m_db(other.m_db)
    , m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

// Parameters count from 1. A null string binds NULL and an empty one binds empty text. SQLite
// takes its own copy, so value may go away before the statement runs.
TSqliteStmt& TSqliteStmt::Bind(int index, const QString& value)
{
    if (value.isNull())
        return BindNull(index);
    const int rc = sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        m_db->Fail(rc, SQL());
    return *this;
}

TSqliteStmt& TSqliteStmt::Bind(int index, int64_t value)
{
    const int rc = sqlite3_bind_int64(m_stmt, index, value);
    if (rc != SQLITE_OK)
        m_db->Fail(rc, SQL());
    return *this;
}

// Stored as text in the form SqlDateFromText reads back; an invalid date becomes NULL.
TSqliteStmt& TSqliteStmt::BindDate(int index, const QDate& value)
{
    if (!value.isValid())
        return BindNull(index);
    return Bind(index, value.toString(QStringLiteral("yyyy-MM-dd")));
}

// The name includes its prefix, as in ":id". A name the statement does not use is skipped without
// an error, so one set of values can serve statements that use only some of them.
TSqliteStmt& TSqliteStmt::BindNamed(const char* name, const QVariant& value)
{
    const int index = sqlite3_bind_parameter_index(m_stmt, name);
    return index > 0 ? BindValue(index, value) : *this;
}

TSqliteStmt& TSqliteStmt::BindNull(int index)
{
    const int rc = sqlite3_bind_null(m_stmt, index);
    if (rc != SQLITE_OK)
        m_db->Fail(rc, SQL());
    return *this;
}

// Integers and booleans keep their integer type and dates get their fixed form. Every other type,
// a double among them, is bound as its text.
TSqliteStmt& TSqliteStmt::BindValue(int index, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return BindNull(index);
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool: return Bind(index, int64_t(value.toLongLong()));
    case QMetaType::QDate: return BindDate(index, value.toDate());
    default: return Bind(index, value.toString());
    }
}

int TSqliteStmt::ParameterCount() const
{
    return sqlite3_bind_parameter_count(m_stmt);
}

// True when a row is ready to be read, false at the end. Any other result resets the statement and
// throws through Fail.
bool TSqliteStmt::Step()
{
    // The clock restarts with each step, so the limit holds for the time to one row and not for
    // the whole query.
    m_db->StepStarting();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Ends the failed run before the exception leaves, so the statement does not stay active and
    // can be used again.
    sqlite3_reset(m_stmt);
    m_db->Fail(rc, SQL());
}

void TSqliteStmt::Exec()
{
    while (Step()) { }
    sqlite3_reset(m_stmt);
}

// Makes the statement ready to run again and keeps its bound values. The result of the call only
// repeats the error of the last step, which Step has already thrown.
void TSqliteStmt::Reset()
{
    sqlite3_reset(m_stmt);
}

// Sets every parameter back to NULL, which a reset alone does not do.
void TSqliteStmt::ClearBindings()
{
    sqlite3_clear_bindings(m_stmt);
}

int TSqliteStmt::ColumnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString TSqliteStmt::ColumnName(int col) const
{
    const void* p = sqlite3_column_name16(m_stmt, col);
    return p ? QString::fromUtf16(static_cast<const char16_t*>(p)) : QString();
}

bool TSqliteStmt::IsNull(int col) const
{
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

// A view into SQLite's memory, without a copy: it is good only until the statement is stepped,
// reset or finalized. A null view means NULL; empty text gives an empty view that is not null.
QByteArrayView TSqliteStmt::Utf8(int col) const
{
    if (IsNull(col))
        return {};
    // UTF-8 is what the files hold: a UTF-16 read has SQLite convert into a
    // buffer of its own first.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    // Asked after the text, so that it counts the bytes of the UTF-8 form.
    const int n = sqlite3_column_bytes(m_stmt, col);
    if (!p || n == 0)
        return QByteArrayView("", 0);
    return QByteArrayView(p, n);
}

// An owned copy of the column, which outlives the next step and keeps NULL apart from empty text.
QString TSqliteStmt::Text(int col) const
{
    const QByteArrayView t = Utf8(col);
    if (t.isNull())
        return QString();
    if (t.isEmpty())
        return QLatin1String("");
    return QString::fromUtf8(t);
}

// SQLite converts what the column holds: NULL gives 0, so callers that must tell them apart ask
// IsNull first.
int64_t TSqliteStmt::Int(int col) const
{
    return sqlite3_column_int64(m_stmt, col);
}

// Takes a date alone or one followed by a time: "2024-03-09 12:00:00" gives 2024, 3 and 9, and the
// rest is ignored. Null, short or malformed text gives an invalid date.
QDate SqlDateFromText(QByteArrayView text)
{
    // "yyyy-mm-dd", read by hand: the format parser of QDate is far slower
    // than the query that fetched the row.
    const char* p = text.data();
    const qsizetype n = text.size();
    if (!p || n < 10 || p[4] != '-' || p[7] != '-')
        return QDate();
    int v[3] = {0, 0, 0};
    const int starts[3] = {0, 5, 8}, lens[3] = {4, 2, 2};
    for (int f = 0; f < 3; ++f) {
        for (int i = 0; i < lens[f]; ++i) {
            const char c = p[starts[f] + i];
            if (c < '0' || c > '9')
                return QDate();
            v[f] = v[f] * 10 + (c - '0');
        }
    }
    // Something other than a separator after the day means that the text is no date, as in
    // "2024-03-091".
    if (n > 10 && p[10] != ' ' && p[10] != 'T')
        return QDate();
    return QDate(v[0], v[1], v[2]); // invalid for impossible days
}

QDate TSqliteStmt::Date(int col) const
{
    return SqlDateFromText(Utf8(col));
}

// The text as it was prepared, with parameters in place of their values, so the error details
// built from it do not show what was bound.
QString TSqliteStmt::SQL() const
{
    return m_stmt ? QString::fromUtf8(sqlite3_sql(m_stmt)) : QString();
}

// ---- connections --------------------------------------------------------------

TSqliteDb::TSqliteDb(const QString& fileName, Open mode, int busyTimeoutMs)
    : m_fileName(fileName)
{
    // Numbers the connections of this run from 1; the counter is atomic because connections may be
    // opened on several threads.
    static std::atomic<uint64_t> serials{0};
    m_serial = ++serials;
    // Checked before SQLite is asked, so that a missing file gets a message naming it.
    if (mode != Open::CreateIfMissing && !QFileInfo(fileName).isFile())
        throw ESqliteError(QStringLiteral("No se encuentra la base de datos \"%1\".").arg(fileName), SQLITE_CANTOPEN);
    // Without SQLite's mutex, a connection must not be used by two threads at once; stopping it
    // through Interrupt is the exception.
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
    case Open::Existing: flags |= SQLITE_OPEN_READWRITE; break;
    case Open::CreateIfMissing: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case Open::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    }
    const QByteArray name = fileName.toUtf8();
    const int rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still gives a handle. It holds the reason, so the message is read
        // first, and it must be closed even so.
        const QString why = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw ESqliteError(
            QStringLiteral("No se puede abrir la base de datos \"%1\": %2").arg(fileName, SqliteErrorText(rc)), rc,
            why);
    }
    // From here on failures carry the detailed codes, so comparisons with the plain constants have
    // to mask the low byte.
    sqlite3_extended_result_codes(m_db, 1);
    // Every file may come from elsewhere: its schema cannot change what
    // ordinary statements do to it (no writable_schema, no writes to shadow
    // tables or pages), it cannot call this program's functions from views,
    // triggers or indexes (but for the pure ones, which only compute from
    // their arguments), and no value in it is read whole into memory past
    // the limit.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    // sqlite3_interrupt misses a statement that has not started yet; the
    // progress handler sees the flag at any later moment, and ends a step
    // that has run past its time.
    sqlite3_progress_handler(
        m_db, 1000,
        [](void* self) -> int {
            // The handler, like the registered functions, keeps this pointer, so the connection
            // object has to stay at one address while it is open.
            auto* db = static_cast<TSqliteDb*>(self);
            // SQLite asks about every 1000 instructions of its virtual machine; a nonzero answer
            // ends the statement with SQLITE_INTERRUPT.
            return db->m_interrupted.load() || db->StepOverdue() ? 1 : 0;
        },
        this);
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // Kept for Fail, which tells the user how long was waited.
    m_busyTimeoutMs = busyTimeoutMs;
    // The connection's settings: rollback journal, normal locking. A file
    // that is no database fails here, before anyone relies on it.
    try {
        Exec(QStringLiteral("PRAGMA locking_mode=NORMAL"));
        ScalarText(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // Reads through a memory map share the system's file cache instead
        // of copying every page into each connection's own cache.
        ScalarText(QStringLiteral("PRAGMA mmap_size=268435456"));
    } catch (...) {
        // The destructor does not run for an object whose constructor threw, so the handle is
        // closed here.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw;
    }
}

// The cached statements belong to this connection and are finalized first; otherwise
// sqlite3_close_v2 would keep the connection alive behind them.
TSqliteDb::~TSqliteDb()
{
    m_cache.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
}

// The mark of an earlier timeout is cleared even when no limit is set, so that a later interrupt
// is not taken for one.
void TSqliteDb::StepStarting()
{
    m_stepTimedOut = false;
    if (m_stepLimit.count() > 0)
        m_stepStart = std::chrono::steady_clock::now();
}

// A limit of zero or less means none. Once overdue, the answer stays true until the next step
// starts, and Fail reads the same mark.
bool TSqliteDb::StepOverdue()
{
    if (m_stepLimit.count() <= 0)
        return false;
    if (std::chrono::steady_clock::now() - m_stepStart > m_stepLimit)
        m_stepTimedOut = true;
    return m_stepTimedOut;
}

// Always throws. The user gets a message for the code, while SQLite's own text and the context,
// mostly the SQL, go into the detail.
void TSqliteDb::Fail(int code, const QString& context) const
{
    // A step past its limit is reported as SQLITE_ABORT, so Interrupted() is false for it. If the
    // user has also asked to stop, that wins. Seconds are rounded up: a limit of 1500 ms reads as
    // 2 s.
    if ((code & 0xFF) == SQLITE_INTERRUPT && m_stepTimedOut && !m_interrupted.load()) {
        // Not the user's stop: callers that end silently on an interrupt
        // must show this one.
        const qint64 secs = std::max<qint64>(1, (m_stepLimit.count() + 999) / 1000);
        throw ESqliteError(QStringLiteral("La consulta tardó más de %1 s y se detuvo: la base de datos es demasiado "
                                          "grande o su estructura no es la de una base de datos de pistas.")
                               .arg(secs),
                           SQLITE_ABORT, context);
    }

    // The driver's own text is English and may quote SQL: the user reads
    // what the code means, or the message of a function of ours.
    const QString driver = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
    QString detail = driver;
    if (!context.isEmpty())
        detail += QStringLiteral("\n") + context;
    QString msg = SqliteErrorText(code);
    // SQLITE_BUSY has other causes within the same connection, with other driver texts; those keep
    // the general message.
    if ((code & 0xFF) == SQLITE_BUSY && driver.contains(QLatin1String("database is locked"))) {
        // The lock is another connection's: another program (or another
        // window of this one) holds the file, and waiting did not help.
        const qint64 secs = std::max(1, (m_busyTimeoutMs + 999) / 1000);
        msg = QStringLiteral("Otro programa tiene abierta la base de datos y la retiene (la está leyendo o "
                             "escribiendo); se esperó %1 s sin que la soltara. Nada se cambió: vuelva a intentarlo "
                             "cuando ese programa termine.")
                  .arg(secs);
    }
    // The function's message is used only if SQLite reports that very text, so a note left by an
    // earlier call cannot be shown for an unrelated failure.
    if (!m_functionError.isEmpty() && (code & 0xFF) == SQLITE_ERROR && driver == m_functionError)
        msg = m_functionError;
    m_functionError.clear();
    throw ESqliteError(msg, code, detail);
}

// Runs one statement with values[0] as parameter 1, and so on. The statement is finalized on
// return, also when it throws.
void TSqliteDb::Exec(const QString& sql, const QVariantList& values)
{
    TSqliteStmt st(*this, sql);
    for (int i = 0; i < values.size(); ++i)
        st.BindValue(i + 1, values[i]);
    st.Exec();
}

// One prepared statement for each exact SQL text, handed out reset and with no values bound.
// Asking again for the same text resets the statement a caller may still be reading, so loops over
// the same SQL must not nest.
TSqliteStmt& TSqliteDb::Cached(const QString& sql)
{
    auto it = m_cache.find(sql);
    if (it == m_cache.end())
        it = m_cache.emplace(sql, std::make_unique<TSqliteStmt>(*this, sql)).first;
    it->second->Reset();
    it->second->ClearBindings();
    return *it->second;
}

// The first column of the first row. No row and a NULL value both give a null string.
QString TSqliteDb::ScalarText(const QString& sql, const QVariantList& values)
{
    TSqliteStmt st(*this, sql);
    for (int i = 0; i < values.size(); ++i)
        st.BindValue(i + 1, values[i]);
    return st.Step() ? st.Text(0) : QString();
}

// The first column of the first row; 0 when there is no row or the value is NULL.
int64_t TSqliteDb::ScalarInt(const QString& sql, const QVariantList& values)
{
    TSqliteStmt st(*this, sql);
    for (int i = 0; i < values.size(); ++i)
        st.BindValue(i + 1, values[i]);
    return st.Step() ? st.Int(0) : 0;
}

QStringList TSqliteDb::Columns(const QString& table, const QString& schema)
{
    QStringList out;
    TSqliteStmt st(*this, QStringLiteral("select name from pragma_table_info(?1, ?2) order by cid"));
    st.Bind(1, table).Bind(2, schema);
    while (st.Step())
        out.append(st.Text(0));
    return out;
}

bool TSqliteDb::HasTable(const QString& table, const QString& schema)
{
    return !Columns(table, schema).isEmpty();
}

// Names cannot be bound as parameters, so the column is looked up and the schema's own spelling is
// returned, quoted. The check matters because SQLite may take an unknown name in double quotes for
// a string. Case is ignored for ASCII letters only.
QString TSqliteDb::QuoteIdent(const QString& table, const QString& column, const QString& schema)
{
    for (const QString& c : Columns(table, schema))
        if (sqlite3_stricmp(c.toUtf8().constData(), column.toUtf8().constData()) == 0)
            return QuoteName(c);
    throw ESqliteError(QStringLiteral("La tabla %1 no tiene la columna \"%2\".").arg(table, column), SQLITE_ERROR);
}

// Doubles the quotes inside the name: a"b becomes "a""b".
QString TSqliteDb::QuoteName(const QString& name)
{
    QString s = name;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

int64_t TSqliteDb::LastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

// Counts the rows of the latest insert, update or delete, without those its triggers changed.
int TSqliteDb::Changes() const
{
    return sqlite3_changes(m_db);
}

// SQLite switches autocommit off while a transaction is open, also one begun by a savepoint.
bool TSqliteDb::InTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

// Meant to work from another thread while a step runs. The flag is set first and stays set, so a
// statement that starts just after the call is stopped by the progress handler.
void TSqliteDb::Interrupt()
{
    m_interrupted.store(true);
    sqlite3_interrupt(m_db);
}

// Needed before the connection is used again after an Interrupt; until then every longer statement
// is stopped.
void TSqliteDb::ClearInterrupt()
{
    m_interrupted.store(false);
}

// Reads the beginning of a value through SQLite's blob interface, so a large one is not loaded
// whole. total, if given, receives the full size, by which a caller can see that something was
// cut.
QByteArray TSqliteDb::ReadValueStart(const QString& table, const QString& column, int64_t rowid, int maxBytes,
                                     int64_t* total)
{
    sqlite3_blob* blob = nullptr;
    int rc = sqlite3_blob_open(m_db, "main", table.toUtf8().constData(), column.toUtf8().constData(), rowid, 0, &blob);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(blob);
        Fail(rc, table + u'.' + column);
    }
    const int size = sqlite3_blob_bytes(blob);
    // Never more than the value holds: with maxBytes 100 and a value of 40 bytes it is 40, and a
    // negative maxBytes gives 0.
    QByteArray out(std::clamp(maxBytes, 0, size), '\0');
    rc = sqlite3_blob_read(blob, out.data(), int(out.size()), 0);
    sqlite3_blob_close(blob);
    if (rc != SQLITE_OK)
        Fail(rc, table + u'.' + column);
    if (total)
        *total = size;
    return out;
}

// SQLite owns data from the call on and frees it when the function is replaced, the connection
// closes or the registration itself fails, so it must not be deleted here.
void TSqliteDb::CreateFunction(const QString& name, int argCount, TextFunction fn, bool pure)
{
    auto* data = new TFunctionData{std::move(fn), this};
    const QByteArray n = name.toUtf8();
    // Deterministic lets SQLite reuse a result for the same arguments, so fn must depend on
    // nothing else. Only a pure function is marked innocuous, which lets the file's schema call it
    // despite TRUSTED_SCHEMA being off.
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC | (pure ? SQLITE_INNOCUOUS : 0);
    const int rc = sqlite3_create_function_v2(m_db, n.constData(), argCount, flags, data, &CallTextFunction, nullptr,
                                              nullptr, &DeleteFunctionData);
    if (rc != SQLITE_OK)
        Fail(rc, name);
}

// Takes one argument and is never marked innocuous, so views, triggers and indexes of the file
// cannot call it. Ownership of data is as in CreateFunction.
void TSqliteDb::CreateTestFunction(const QString& name, TestFunction fn)
{
    auto* data = new TTestFunctionData{std::move(fn), this};
    const QByteArray n = name.toUtf8();
    const int rc = sqlite3_create_function_v2(m_db, n.constData(), 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, data,
                                              &CallTestFunction, nullptr, nullptr, &DeleteTestFunctionData);
    if (rc != SQLITE_OK)
        Fail(rc, name);
}

// Registering without callbacks removes the function, and SQLite then frees its data. The argument
// count has to be the one it was created with, since SQLite tells functions of one name apart by
// it.
void TSqliteDb::RemoveFunction(const QString& name, int argCount)
{
    const QByteArray n = name.toUtf8();
    sqlite3_create_function_v2(m_db, n.constData(), argCount, SQLITE_UTF16, nullptr, nullptr, nullptr, nullptr,
                               nullptr);
}

void TSqliteDb::RegisterCaseFunctions()
{
    // These stand in for SQLite's own upper, lower and like, which a schema
    // from elsewhere may use in an index or a view: they only compute from
    // their arguments, so an untrusted schema may call them.
    CreateFunction(
        QStringLiteral("upper"), 1,
        [](const QStringList& a) { return a[0].isNull() ? QString() : MapCase(a[0], true); }, true);
    CreateFunction(
        QStringLiteral("lower"), 1,
        [](const QStringList& a) { return a[0].isNull() ? QString() : MapCase(a[0], false); }, true);
    // The forms without and with ESCAPE are separate functions to SQLite, and replacing one would
    // leave the other with its own rules. The user data is the connection itself, so no destructor
    // is passed.
    for (int args : {2, 3}) {
        const int rc
            = sqlite3_create_function_v2(m_db, "like", args, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                         this, &CallLike, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            Fail(rc, QStringLiteral("like"));
    }
    // NOCASE of SQLite folds ASCII only; ours compares every letter under
    // its upper-case form, so "élan" sorts beside "Élan" and not after "z".
    const int rc = sqlite3_create_collation_v2(m_db, "NOCASE", SQLITE_UTF8, nullptr, &CompareNoCase, nullptr);
    if (rc != SQLITE_OK)
        Fail(rc, QStringLiteral("NOCASE"));
}

// ---- transactions -----------------------------------------------------------------

TSqliteTransaction::TSqliteTransaction(TSqliteDb& db, bool immediate)
    : m_db(db)
{
    // Inside an open transaction this one is a savepoint of it, so that a
    // step made of several transactions commits or rolls back as one.
    if (m_db.InTransaction()) {
        // The counter gives every savepoint of the connection its own name, so a nested one cannot
        // release or undo another.
        m_savepoint = QStringLiteral("qlx_sp%1").arg(++m_db.m_savepoints);
        m_db.Exec(QStringLiteral("SAVEPOINT ") + m_savepoint);
    } else
        m_db.Exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

// Undoes whatever was not committed, which covers leaving by an exception. An error here is
// swallowed, because one thrown from a destructor during unwinding would end the program.
TSqliteTransaction::~TSqliteTransaction()
{
    if (m_open) {
        try {
            Rollback();
        } catch (...) {
        }
    }
}

// For a savepoint this only merges the changes into the outer transaction, which can still undo
// them.
void TSqliteTransaction::Commit()
{
    m_db.Exec(m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + m_savepoint);
    // Set only after success: if the commit fails, the transaction still counts as open and the
    // destructor rolls it back.
    m_open = false;
}

void TSqliteTransaction::Rollback()
{
    // Cleared first, so that the destructor does not try again when the rollback itself throws.
    m_open = false;
    // An interrupted or failed statement may have ended the transaction already.
    if (!m_db.InTransaction())
        return;
    if (m_savepoint.isEmpty())
        m_db.Exec(QStringLiteral("ROLLBACK"));
    else {
        // ROLLBACK TO undoes the changes but leaves the savepoint in place; the RELEASE after it
        // removes it.
        m_db.Exec(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        m_db.Exec(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

// ---- LIKE ----------------------------------------------------------------------------

bool SqlLike(QStringView pattern, QStringView text, QChar escape)
{
    // The same matching as LikeUtf8, with the last % as the only point to return to, but over
    // UTF-16 units.
    const TWideLetterMap& up = CaseTable(true);
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            QChar pc = pattern[p];
            bool literal = false;
            if (!escape.isNull() && pc == escape && p + 1 < pattern.size()) {
                pc = pattern[p + 1];
                literal = true;
            }
            if (!literal && pc == u'%') {
                starP = ++p;
                starT = t;
                continue;
            }
            if ((!literal && pc == u'_') || up.Map(pc) == up.Map(text[t])) {
                p += literal ? 2 : 1;
                ++t;
                continue;
            }
        }
        // Without a % to fall back on the mismatch is final; otherwise the % takes one more unit
        // and matching restarts behind it.
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern[p] == u'%' && !(escape == u'%'))
        ++p;
    return p == pattern.size();
}

} // namespace qlx
