/*
 * Stores and looks up crossword clues in an SQLite file, where rows are found by a key made from
 * the answer through a letter map. Work on rows goes through Con(), which hands each thread its
 * own connection after setting it up, checking the schema and reading the stored key mode. The
 * map, the mode and the connections live in one Shared block under a mutex; thread-exit closers
 * and the SQL function hold it weakly, so they may outlast the database object. Stored keys and
 * the current map must belong to the same mode, or lookups miss rows.
 */
#include "clues/ClueDatabase.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/LetterMaps.h"
#include "platform/FileLock.h"
#include "richtext/RTFUtils.h"
#include "wordlists/WideStrListLen.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace qlx {

// The column order is part of the contract: CheckClueSchema compares it position by position,
// GetClues reads the columns by number, and CustomFieldNames takes whatever follows the sixth.
const QString kCreateCluesTableSQL = QStringLiteral(
    "CREATE TABLE tblClues(id integer primary key autoincrement, EQUIV VARCHAR(50) not null, Word TEXT NOT "
    "NULL,Clue TEXT NULL, Date DATE NULL, Citation TEXT NULL)");
const QString kCreateCluesIndexSQL = QStringLiteral("CREATE INDEX [clues_index] ON tblClues(EQUIV)");
// IF NOT EXISTS lets WriteSetting run this before each write, so a file without the table gains it
// then.
const QString kCreateSettingsSQL
    = QStringLiteral("CREATE TABLE IF NOT EXISTS settings (name TEXT PRIMARY KEY, value TEXT)");

namespace {

std::mutex g_orderMutex;
TClueListOrder g_order;

const TWideLetterMap& DefaultMap()
{
    // Built on first use; the language makes a local static's initialisation happen once even when
    // several threads arrive together.
    static const TWideLetterMap map = MakeWideFoldMap(true);
    return map;
}

TWideLetterMap MapFor(TEquivSetting mode)
{
    switch (mode) {
    case eqCase: return MakeWideCaseMap(0, LCMAP_UPPERCASE, true);
    case eqNone: return InitWideLetterMap(true);
    // eqAccents leaves the switch for the shared default map, as would a value outside the enum.
    case eqAccents: break;
    }
    return DefaultMap();
}

// Maps s one UTF-16 unit at a time. With patterns, "?" and "*" bypass the map, which might
// otherwise drop or change them.
QString KeyUnder(const TWideLetterMap& map, QStringView s, bool patterns)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (patterns && (c == u'?' || c == u'*')) {
            out.append(c);
            continue;
        }
        const QChar m = map.Map(c);
        // A character mapped to zero has no place in the key, so a key can be shorter than its
        // word, or empty.
        if (m.unicode() != 0)
            out.append(m);
    }
    return out;
}

} // namespace

namespace {
// Atomic because any thread that opens a connection reads it. Configure hands the value over at
// that moment, so a new limit reaches connections opened afterwards.
std::atomic<int64_t> g_queryLimitMs{120000};
} // namespace

void SetClueQueryTimeLimit(std::chrono::milliseconds limit)
{
    g_queryLimitMs = limit.count();
}

std::chrono::milliseconds ClueQueryTimeLimit()
{
    return std::chrono::milliseconds(g_queryLimitMs.load());
}

namespace {

// What a schema entry's statement makes, as SQLite reads it when it loads
// the schema ("TABLE", "INDEX", "VIEW", "TRIGGER", "VIRTUAL"...): the first
// word after CREATE and its modifiers, comments skipped. The entry's own
// type column is not trusted: a file edited with writable_schema can call a
// view a table.
QString SchemaStatementKind(const QString& sql)
{
    QStringList words;
    for (qsizetype i = 0; i < sql.size() && words.size() < 4;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype e = sql.indexOf(QLatin1String("*/"), i + 2);
            i = e < 0 ? sql.size() : e + 2;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype e = sql.indexOf(u'\n', i);
            i = e < 0 ? sql.size() : e + 1;
        } else if (c.isLetter() || c == u'_') {
            qsizetype e = i;
            while (e < sql.size() && (sql[e].isLetterOrNumber() || sql[e] == u'_'))
                ++e;
            words << sql.mid(i, e - i).toUpper();
            i = e;
        } else {
            // A quote, bracket or other sign ends the scan, since the keywords wanted here stand
            // before the object's name.
            break;
        }
    }
    // takeFirst also removes CREATE, so the loop below starts at the modifiers. An empty result
    // makes CheckClueSchema refuse the entry.
    if (words.isEmpty() || words.takeFirst() != QLatin1String("CREATE"))
        return QString();
    while (!words.isEmpty()
           && (words.first() == QLatin1String("TEMP") || words.first() == QLatin1String("TEMPORARY")
               || words.first() == QLatin1String("UNIQUE")))
        words.removeFirst();
    return words.isEmpty() ? QString() : words.first();
}

} // namespace

void CheckClueSchema(TSqliteDb& db, const QString& schema, const QString& fileName)
{
    // Throws, so the code after a call to it can rely on the tested condition being false. Both
    // texts go in through one arg call, which keeps a "%2" inside a file name from being taken for
    // a placeholder.
    const auto refuse = [&](const QString& why) {
        throw ESqliteError(QStringLiteral("\"%1\" no es una base de datos de pistas de este programa: %2.")
                               .arg(QFileInfo(fileName).fileName(), why),
                           26); // SQLITE_NOTADB
    };
    // A name from the file as a message shows it: one line, not too long.
    const auto shown = [](const QString& name) {
        // The shortened name is also what the comparisons below use. They look for names far under
        // 40 characters, so cutting a long name cannot create a match.
        const QString line = CleanOutsideText(name, false);
        return line.size() > 40 ? line.left(40) + QStringLiteral("...") : line;
    };
    const QString table = QStringLiteral("tblClues");
    bool haveClues = false;
    // The schema's own text is read, never run: a view or trigger would run
    // its work in every query that touches the table.
    TSqliteStmt st
        = db.Prepare(QStringLiteral("select type, name, sql from %1.sqlite_schema").arg(TSqliteDb::QuoteName(schema)));
    while (st.Step()) {
        const QString type = st.Text(0), name = shown(st.Text(1));
        // An index SQLite makes for a key has no statement of its own.
        const QString kind
            = st.IsNull(2) && type == QLatin1String("index") ? type.toUpper() : SchemaStatementKind(st.Text(2));
        if (kind == QLatin1String("VIEW"))
            refuse(QStringLiteral("tiene la vista \"%1\", y este programa no crea vistas").arg(name));
        if (kind == QLatin1String("TRIGGER"))
            refuse(QStringLiteral("tiene el disparador \"%1\", y este programa no crea disparadores").arg(name));
        if (kind == QLatin1String("VIRTUAL"))
            refuse(QStringLiteral("tiene la tabla virtual \"%1\", y este programa no crea tablas virtuales").arg(name));
        // An empty kind ends here too, for instance a table entry with no statement text.
        if (kind != QLatin1String("TABLE") && kind != QLatin1String("INDEX"))
            refuse(QStringLiteral("tiene el objeto \"%1\", que este programa no crea").arg(name));
        // SQLite compares table names without regard to case, so a file spelling it "TBLCLUES" is
        // accepted.
        if (kind == QLatin1String("TABLE") && name.compare(table, Qt::CaseInsensitive) == 0)
            haveClues = true;
    }
    // And as SQLite took the schema in: tblClues must be an ordinary table.
    const QString loaded = db.ScalarText(
        QStringLiteral("select type from pragma_table_list where schema = ?1 and name = ?2 collate nocase"),
        {schema, table});
    // The text is empty when SQLite lists no such table, and "view", "virtual" or "shadow" for the
    // other sorts; each of these counts as having no clue table.
    if (haveClues && loaded != QLatin1String("table"))
        haveClues = false;
    if (!haveClues)
        refuse(QStringLiteral("no tiene la tabla de pistas"));
    // Position matters as well as presence, because rows are read with "select *" and column
    // numbers.
    static const char* const expected[] = {"id", "EQUIV", "Word", "Clue", "Date", "Citation"};
    // table_xinfo is used rather than table_info because it also lists hidden and generated
    // columns. pk is the column's place in the primary key counted from 1, and 0 outside it.
    TSqliteStmt cols = db.Prepare(
        QStringLiteral("select name, lower(type), pk, hidden from pragma_table_xinfo(?1, ?2) order by cid"));
    cols.Bind(1, table).Bind(2, schema);
    int n = 0;
    while (cols.Step()) {
        const QString name = shown(cols.Text(0));
        // Tested before the position check and for custom columns as well, so a calculated column
        // is refused wherever it stands.
        if (cols.Int(3) != 0)
            refuse(QStringLiteral("la columna \"%1\" de la tabla de pistas se calcula, y este programa no crea "
                                  "columnas calculadas")
                       .arg(name));
        if (n < 6) {
            // The id must be an integer key; the other five columns are held to their names alone.
            // If the third column were "palabra", n is 2 and the message says that column 3 is
            // "palabra" and should be "Word".
            const bool isId = n == 0;
            if (name.compare(QLatin1String(expected[n]), Qt::CaseInsensitive) != 0
                || (isId && (cols.Text(1) != QLatin1String("integer") || cols.Int(2) != 1)))
                refuse(QStringLiteral("la columna %1 de la tabla de pistas es \"%2\" y debería ser \"%3\"")
                           .arg(n + 1)
                           .arg(name, QLatin1String(expected[n])));
        }
        ++n;
    }
    // Columns past the sixth are allowed and count as custom columns.
    if (n < 6)
        refuse(QStringLiteral("la tabla de pistas tiene %1 columnas y debería tener al menos 6").arg(n));
}

void SetClueListOrder(const TClueListOrder& order)
{
    std::lock_guard lock(g_orderMutex);
    g_order = order;
}

TClueListOrder ClueListOrder()
{
    // Returns a copy, so a caller works with one consistent pair of settings even if they change
    // meanwhile.
    std::lock_guard lock(g_orderMutex);
    return g_order;
}

QString IndexKeyStrDefault(QStringView s)
{
    // Takes no account of a database's own mode; under another mode the result can differ from
    // that file's stored keys.
    return KeyUnder(DefaultMap(), s, false);
}

// ---- shared state and per-thread connections -------------------------------------

namespace {

// Closes a thread's connections when the thread ends.
struct TThreadConnections {
    // Each closer is paired with a weak pointer to the Shared block it serves. An expired pointer
    // means that block and its connections are already gone, so the closer is skipped.
    std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> closers;
    ~TThreadConnections()
    {
        for (auto& [alive, close] : closers)
            if (!alive.expired())
                close();
    }
};
thread_local TThreadConnections t_connections;

} // namespace

// Owned through a shared_ptr by the database object. Code that may run after that object is freed
// holds a weak_ptr and must lock it before use.
struct TClueDatabase::Shared : std::enable_shared_from_this<TClueDatabase::Shared> {
    std::mutex mutex; // guards the fields below
    std::map<std::thread::id, std::unique_ptr<TSqliteDb>> connections;
    TWideLetterMap map = DefaultMap();
    TEquivSetting mode = eqAccents;

    // Returns a copy so that a whole key is made under one map without holding the mutex. It takes
    // the mutex itself, which is not recursive, so it must not be called with the mutex held.
    TWideLetterMap Map()
    {
        std::lock_guard lock(mutex);
        return map;
    }

    // Keeps the calling thread's connection; called with mutex held.
    void Adopt(std::unique_ptr<TSqliteDb> db)
    {
        const auto id = std::this_thread::get_id();
        // Keyed by thread, so an earlier connection of the same thread would be replaced and
        // closed.
        connections[id] = std::move(db);
        auto& closers = t_connections.closers;
        // Without this, a long-lived thread that opens many databases would gather dead closers
        // until it ends.
        std::erase_if(closers, [](const auto& c) { return c.first.expired(); });
        std::weak_ptr<Shared> weak = weak_from_this();
        // A thread that reconnects after Disconnect gets a second closer for the same block. The
        // first to run removes the connection and the other finds nothing. The weak capture keeps
        // an idle thread from holding a freed database's state in memory.
        closers.emplace_back(weak, [weak, id] {
            if (auto s = weak.lock()) {
                // Declared before the lock, so it is destroyed after it: the connection closes
                // once the mutex is free and other threads are not held up.
                std::unique_ptr<TSqliteDb> closing;
                std::lock_guard l(s->mutex);
                auto it = s->connections.find(id);
                if (it != s->connections.end()) {
                    closing = std::move(it->second);
                    s->connections.erase(it);
                }
            }
        });
    }
};

std::unique_ptr<TFileLock> LockClueDatabaseForWriting(const QString& dbFile,
                                                      const std::function<bool(const QString& holder)>& waiting)
{
    // The absolute path makes programs with different working directories meet at the same lock
    // file.
    return TakeWriteLock(QFileInfo(dbFile).absoluteFilePath() + QStringLiteral(".lock"), waiting);
}

QString ClueDatabaseWaitText(const QString& holder)
{
    return holder.isEmpty()
        ? QString()
        : QStringLiteral("La base de datos está en uso por %1. Esperando a que termine...").arg(holder);
}

TClueDatabase::TClueDatabase(const QString& fileName, bool makeNotExist, TEquivSetting equivLetters)
    : m_fileName(fileName)
    , m_shared(std::make_shared<Shared>())
{
    // Sets the mode in memory alone, without opening the file. It must come before the creation
    // below, which writes Indexing() into the new file.
    SetMapping(equivLetters, false, false);
    // An existing file is not opened or checked here; that waits for the first Con().
    if (!fileName.isEmpty() && makeNotExist && !QFileInfo::exists(fileName)) {
        auto db = std::make_unique<TSqliteDb>(fileName, TSqliteDb::Open::CreateIfMissing);
        Configure(*db);
        try {
            TSqliteTransaction tr(*db);
            db->Exec(kCreateCluesTableSQL);
            db->Exec(kCreateCluesIndexSQL);
            db->Exec(kCreateSettingsSQL);
            db->Exec(QStringLiteral("replace into settings values (?,?)"),
                     {QStringLiteral("indexing"), QString::number(int(Indexing()))});
            tr.Commit();
        } catch (...) {
            // The connection must be closed before the file is removed, since Windows refuses to
            // delete an open file. Removing it matters because a half-made file would pass the
            // existence test next time and its tables would not be created.
            db.reset();
            QFile::remove(fileName);
            throw;
        }
        // Adopt expects the mutex to be held. The new connection belongs to the constructing
        // thread, which then finds it in Con().
        std::lock_guard lock(m_shared->mutex);
        m_shared->Adopt(std::move(db));
    }
}

TClueDatabase::~TClueDatabase()
{
    Disconnect();
}

TEquivSetting TClueDatabase::Indexing() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->mode;
}

void TClueDatabase::Configure(TSqliteDb& db)
{
    // Set first, so the limit already covers the schema check that follows in Con() and
    // NewConnection().
    db.SetStepTimeLimit(ClueQueryTimeLimit());
    db.RegisterCaseFunctions();
    // A strong pointer here would form a cycle: Shared owns the connection, the connection owns
    // this function, and the function would own Shared.
    std::weak_ptr<Shared> weak = m_shared;
    // The map is fetched at each call, so a mode change reaches connections that are already open.
    // A null word gives a null key.
    db.CreateFunction(QStringLiteral("INDEXKEYSTR"), 1, [weak](const QStringList& a) {
        if (a[0].isNull())
            return QString();
        auto s = weak.lock();
        return s ? KeyUnder(s->Map(), a[0], false) : QString();
    });
}

void TClueDatabase::ReadIndexingSetting(TSqliteDb& db)
{
    // A file without the setting keeps the mode given at creation.
    try {
        bool ok = false;
        // A value that is not a number leaves ok false, and one outside the enum's range fails the
        // next test; either way the current mode stays.
        const int v = db.ScalarText(QStringLiteral("select value from settings where name='indexing'")).toInt(&ok);
        // Both flags must be false: writing would call Con(), which is still opening this
        // connection and has not stored it yet, so the calls would recurse. The mode set here
        // holds for all threads of this database.
        if (ok && v >= eqAccents && v <= eqNone)
            SetMapping(TEquivSetting(v), false, false);
    } catch (const ESqliteError&) {
    }
}

TSqliteDb& TClueDatabase::Con()
{
    const auto id = std::this_thread::get_id();
    {
        // The lock covers the lookup alone. The opening below runs without it because
        // ReadIndexingSetting takes the same mutex. No connection slips in between, as entries
        // under this id are added by this thread.
        std::lock_guard lock(m_shared->mutex);
        auto it = m_shared->connections.find(id);
        if (it != m_shared->connections.end())
            return *it->second;
    }
    if (m_fileName.isEmpty())
        throw ESqliteError(QStringLiteral("La base de datos de pistas no tiene nombre de archivo."), 21);
    auto db = std::make_unique<TSqliteDb>(m_fileName, TSqliteDb::Open::Existing);
    Configure(*db);
    // If the check throws, the connection is closed and not kept, so the next call tries the file
    // afresh.
    CheckClueSchema(*db, QStringLiteral("main"), m_fileName);
    ReadIndexingSetting(*db);
    // The reference stays good after the move, as the map holds a pointer to the object. It ends
    // with Disconnect or with the thread.
    TSqliteDb& ref = *db;
    std::lock_guard lock(m_shared->mutex);
    m_shared->Adopt(std::move(db));
    return ref;
}

void TClueDatabase::Disconnect()
{
    std::map<std::thread::id, std::unique_ptr<TSqliteDb>> closing;
    {
        std::lock_guard lock(m_shared->mutex);
        // Swapping empties the map under the lock, and the connections close when closing goes out
        // of scope, after the lock is released. References obtained from Con() are invalid from
        // then on, in every thread.
        closing.swap(m_shared->connections);
    }
}

std::unique_ptr<TSqliteDb> TClueDatabase::NewConnection()
{
    // Neither adopted nor tied to a thread: the caller owns it and decides when it closes. The
    // stored mode is not read; its key function follows the mode already set on this object.
    auto db = std::make_unique<TSqliteDb>(m_fileName, TSqliteDb::Open::Existing);
    Configure(*db);
    CheckClueSchema(*db, QStringLiteral("main"), m_fileName);
    return db;
}

QStringList TClueDatabase::CustomFieldNames()
{
    // CheckClueSchema has confirmed that the first six columns are the fixed ones, so the rest are
    // custom; the list is empty when there are none.
    return Con().Columns(QStringLiteral("tblClues")).mid(6);
}

QString TClueDatabase::InsertStatement(const QStringList& fieldNames, const QString& table, const QString& schema)
{
    TSqliteDb& db = Con();
    // Names and marks grow together, so the nth "?" takes the value of the nth field name.
    QStringList names, marks;
    for (const QString& f : fieldNames) {
        names << db.QuoteIdent(table, f, schema);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) values (%3)")
        .arg(TSqliteDb::QuoteName(table), names.join(u','), marks.join(u','));
}

QString TClueDatabase::IndexKeyStr(QStringView key, bool patterns) const
{
    return KeyUnder(m_shared->Map(), key, patterns);
}

void TClueDatabase::ApplyMode(TEquivSetting mode)
{
    // Built before locking to keep the locked part short. Mode and map then change under one lock,
    // so no thread can read them half changed.
    TWideLetterMap map = MapFor(mode);
    std::lock_guard lock(m_shared->mutex);
    m_shared->mode = mode;
    m_shared->map = std::move(map);
}

void TClueDatabase::SetMapping(TEquivSetting mode, bool update, bool doWriteSetting)
{
    const TEquivSetting old = Indexing();
    // Asking for the current mode does nothing at all: no keys are rewritten and no setting is
    // written.
    if (mode == old)
        return;
    ApplyMode(mode);
    if (update) {
        // The keys stay those of the old map when the rewrite fails or stops.
        try {
            TSqliteDb& db = Con();
            // The new keys and the setting that names their mode commit together, so the file
            // cannot end up with one and not the other.
            TSqliteTransaction tr(db);
            db.Exec(QStringLiteral("update tblClues set EQUIV = INDEXKEYSTR(word)"));
            WriteSetting(QStringLiteral("indexing"), QString::number(int(mode)));
            tr.Commit();
        } catch (...) {
            ApplyMode(old);
            throw;
        }
    }
    if (doWriteSetting)
        WriteSetting(QStringLiteral("indexing"), QString::number(int(mode)));
}

void TClueDatabase::WriteSetting(const QString& name, const QString& value)
{
    // Uses the calling thread's connection, so the write joins a transaction already open there,
    // as in SetMapping. The name is the primary key, so replace leaves one row per setting.
    TSqliteDb& db = Con();
    db.Exec(kCreateSettingsSQL);
    db.Exec(QStringLiteral("replace into settings values (?,?)"), {name, value});
}

// ---- rows ------------------------------------------------------------------------------

int TClueDatabase::GetClues(const QString& s, TClueDataList& list, bool preferThisForm)
{
    list.clear();
    // SQLite sorts nulls first, which puts undated clues ahead, and id settles equal dates. The
    // statement is kept by the connection for reuse, hence the reset below.
    TSqliteStmt& st = Con().Cached(QStringLiteral("select * from tblClues where EQUIV=? order by date,id"));
    st.Bind(1, IndexKeyStr(s));
    TClueDataList rows;
    // Reset also when a row fails, so the statement never holds the file.
    struct Reset {
        TSqliteStmt& st;
        ~Reset() { st.Reset(); }
    } reset{st};
    while (st.Step()) {
        auto r = std::make_unique<TClueData>();
        r->ID = st.Int(0);
        r->Word = st.Text(2);
        // A null clue and an empty one both become an empty string that is not null; the citation
        // is treated alike.
        r->Clue = st.IsNull(3) ? QString(QLatin1String("")) : st.Text(3);
        r->Date = st.Date(4);
        r->Citation = st.IsNull(5) ? QString(QLatin1String("")) : st.Text(5);
        rows.push_back(std::move(r));
    }
    const TClueListOrder order = ClueListOrder();
    // Reversing turns the ties round too. Undated #4, then #1 and #2 of the same day, become #2,
    // #1, #4, so undated clues now come last.
    if (order.MostRecentFirst)
        std::reverse(rows.begin(), rows.end());
    // All written forms count as equal here, so preferThisForm has no effect.
    if (order.PunctInsensitive) {
        list = std::move(rows);
        return int(list.size());
    }
    // Splits the rows by exact spelling and keeps the order within both groups, so the exact forms
    // lead without losing their date order.
    TClueDataList others;
    for (auto& r : rows) {
        if (r->Word == s)
            list.push_back(std::move(r));
        else
            others.push_back(std::move(r));
    }
    // The other spellings are left out when preferThisForm is set and an exact form exists. With
    // no exact form they are returned after all, so the list is empty only if the key has no rows.
    if (!(preferThisForm && !list.empty()))
        for (auto& r : others)
            list.push_back(std::move(r));
    return int(list.size());
}

int TClueDatabase::GetClues(const QString& word, std::vector<TGridClueRow>& rows, bool preferThisForm)
{
    rows.clear();
    TClueDataList list;
    GetClues(word, list, preferThisForm);
    for (const auto& r : list)
        rows.push_back(r->GridRow());
    return int(rows.size());
}

std::unique_ptr<TWideStrListLen> TClueDatabase::GetWStrList(int len, int maxDataClueLength, bool noFormattedForms,
                                                            const TClueDateUsageOptions* options)
{
    auto list = std::make_unique<TWideStrListLen>(1000, 1000, len, noFormattedForms);
    const bool avoid = options && options->AvoidUsed;
    const QDate avoidDate = options && options->AvoidUsedDate.isValid() ? options->AvoidUsedDate.date() : QDate();
    // The strict test judges a word by its latest clue, the ordinary one judges each clue. With
    // clues dated 2019 and 2024 and a limit in 2022, the ordinary test keeps the word through its
    // 2019 clue; this one sees 2024 and drops it.
    const bool avoidAny = avoid && options->AvoidAny && avoidDate.isValid() && !options->Exclude;
    const QString date = DateToISOStr(avoidDate);
    QString sql;
    // Values must be added in the order their marks appear in the text: key length, date, clue
    // length, then the date of the having clause.
    QVariantList values{len};
    // One row per key is needed in each case: through "group by" when a written form or the latest
    // date is wanted, otherwise through "distinct". min(word) picks one spelling, so of "ICE
    // CREAM" and "Ice cream" it gives "ICE CREAM", capitals sorting first.
    if (!noFormattedForms)
        sql = QStringLiteral("select EQUIV, min(word) from tblClues where length(EQUIV)=?");
    else if (avoidAny)
        sql = QStringLiteral("select EQUIV from tblClues where length(EQUIV)=?");
    else
        sql = QStringLiteral("select distinct EQUIV from tblClues where length(EQUIV)=?");
    if (avoid && !avoidAny) {
        // Null dates need their own test, because comparing null with a date is never true in SQL.
        // With Exclude the choice is turned round: rows dated on or after the limit stay, and
        // undated ones drop out.
        if (!options->Exclude) {
            if (avoidDate.isValid()) {
                sql += QStringLiteral(" and (date is null or date < ?)");
                values << date;
            } else {
                sql += QStringLiteral(" and date is null");
            }
        } else if (avoidDate.isValid()) {
            sql += QStringLiteral(" and (date >= ?)");
            values << date;
        } else {
            // Every dated clue counts as used.
            sql += QStringLiteral(" and date is not null");
        }
    }
    // Zero or less means no limit. With a limit, rows whose clue is null drop out as well, and the
    // rows removed here no longer count towards max(date) below.
    if (maxDataClueLength > 0) {
        sql += QStringLiteral(" and length(clue)<=?");
        values << maxDataClueLength;
    }
    if (avoidAny || !noFormattedForms)
        sql += QStringLiteral(" group by EQUIV");
    if (avoidAny) {
        sql += QStringLiteral(" having (max(date) is null or max(date) < ?)");
        values << date;
    }
    sql += QStringLiteral(" order by EQUIV");

    TSqliteStmt st = Con().Prepare(sql);
    for (int i = 0; i < values.size(); ++i)
        st.BindValue(i + 1, values[i]);
    while (st.Step()) {
        // SQLite's length() counts whole characters and QString counts 16-bit units. A key of four
        // plain letters and one character beyond that range has length 5 in SQL but size 6 here,
        // and would not fit a list of words of length 5.
        const QString key = st.Text(0);
        if (key.size() != len) // a key outside the 16-bit plane
            continue;
        list->Add(key, noFormattedForms ? QString() : st.Text(1), 50);
    }
    return list;
}

int TClueDatabase::ClueCount()
{
    return int(Con().ScalarInt(QStringLiteral("select count(*) from tblClues")));
}

void TClueDatabase::Empty()
{
    // Removes the rows alone; the table, its custom columns and the settings stay. As id is
    // autoincrement, new rows do not reuse old numbers.
    Con().Exec(QStringLiteral("delete from tblClues"));
}

void TClueDatabase::ChangeClueDates(const std::vector<int64_t>& ids, const QDate& date)
{
    if (ids.empty())
        return;
    TSqliteDb& db = Con();
    // One transaction for the whole list: if an update fails, none of the dates change. An id
    // without a row changes nothing.
    TSqliteTransaction tr(db);
    TSqliteStmt st = db.Prepare(QStringLiteral("update tblClues set date = ? where ID = ?"));
    for (int64_t id : ids) {
        // SQLite refuses new values on a statement that has run until it is reset.
        st.Reset();
        st.BindDate(1, date).Bind(2, id);
        st.Exec();
    }
    tr.Commit();
}

void TClueDatabase::ChangeClueDates(const QStringList& ids, const QDateTime& date)
{
    std::vector<int64_t> numbers;
    for (const QString& id : ids) {
        bool ok = false;
        const int64_t n = id.toLongLong(&ok);
        // Texts that are not whole numbers are skipped silently, and the time of day is dropped.
        // If no id remains, the database is not opened.
        if (ok)
            numbers.push_back(n);
    }
    ChangeClueDates(numbers, date.date());
}

QStringList TClueDatabase::GetWordStrings()
{
    QStringList out;
    // Distinct applies to the written word, not the key, so "Ice cream" and "ICE CREAM" are both
    // returned. The order is not defined.
    TSqliteStmt st = Con().Prepare(QStringLiteral("select distinct word from tblClues"));
    while (st.Step())
        out << st.Text(0);
    return out;
}

} // namespace qlx
