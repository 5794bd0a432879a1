#pragma once
// One clue database: an SQLite file of clue rows keyed by a normalised form
// of the answer (the lookup key), the letter map that makes the key, and
// the row operations and merges the rest of the program calls.
//
// The object is shared by the main thread and fill threads. Each thread gets
// its own connection to the file (opened on first use, closed when the
// thread ends or the database is freed), so a merge's transaction never
// takes in another thread's writes and an interrupt stops only the merge.

#include "clues/ClueData.h"
#include "platform/Sqlite.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordListLetterMaps.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace qlx {

class TFileLock;
class TWideStrListLen;

// The treatment of incoming clues that match a stored row (stored ordinals).
enum TClueMergeAction { cmaUpdateDate = 0, cmaNewCopy = 1, cmaReplace = 2 };

// The statements of a new database, sent as they stand.
extern const QString kCreateCluesTableSQL;
extern const QString kCreateCluesIndexSQL;
extern const QString kCreateSettingsSQL;
constexpr int kMaxClueKeyLength = 50;

// The order of clue lists, from the main window's settings.
struct TClueListOrder {
    bool MostRecentFirst = false;
    bool PunctInsensitive = false;
};
void SetClueListOrder(const TClueListOrder& order);
TClueListOrder ClueListOrder();

// The window a database merge shows while the insert runs. Started hands it
// the way to stop the insert (its button); Pump is called about every 20 ms
// on the main thread until the insert ends, then Finished.
class IMergeWait {
public:
    virtual ~IMergeWait() = default;
    virtual void Started(std::function<void()> abort) = 0;
    virtual void Pump() = 0;
    virtual void Finished() = 0;
    // Another program writes the database: the merge waits for it (holder:
    // who, in words), with the window's button still working; an empty
    // holder ends the wait.
    virtual void WaitingFor(const QString& holder) { (void)holder; }
};

// The lock that programs importing into or merging into one clue database
// take in turn ("<database>.lock" beside it): while another holds it,
// waiting(holder) hears who about every 100 ms and a false from it ends the
// wait with EAbort (see TakeWriteLock). Null where no lock can be made.
std::unique_ptr<TFileLock> LockClueDatabaseForWriting(const QString& dbFile,
                                                      const std::function<bool(const QString& holder)>& waiting);
// What the wait window says while it waits for holder (empty: nothing).
QString ClueDatabaseWaitText(const QString& holder);

// What a merge of records did.
struct TClueMergeResult {
    int Added = 0;
    QStringList LongWords; // skipped: their keys are over 50 letters
};

// The longest a single step of a query on a clue database runs before it is
// ended with an error; tests set a shorter one.
void SetClueQueryTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds ClueQueryTimeLimit();

// Raises an ESqliteError naming the file (fileName) unless the schema
// ("main" or an attached name) is a clue database as this program makes it:
// tblClues a plain table with the program's first six columns, no views,
// triggers, virtual tables or generated columns anywhere.
void CheckClueSchema(TSqliteDb& db, const QString& schema, const QString& fileName);

// The key of a word under the default map (upper case, accents folded).
QString IndexKeyStrDefault(QStringView s);

class TClueDatabase : public IFillWordSource, public IGridClueDatabase {
public:
    // Opens the file; with makeNotExist a missing file becomes a new empty
    // database (schema and the 'indexing' setting written). Without it a
    // missing file is an error on first use, never a new file.
    TClueDatabase(const QString& fileName, bool makeNotExist, TEquivSetting equivLetters = eqAccents);
    ~TClueDatabase() override;
    TClueDatabase(const TClueDatabase&) = delete;
    TClueDatabase& operator=(const TClueDatabase&) = delete;

    const QString& FName() const { return m_fileName; }
    QString GetFName() const override { return m_fileName; }
    TEquivSetting Indexing() const;
    // Borrowers beyond the first (kept by the main window's pool).
    int RefCount = 0;

    // This thread's connection, opened (and its setting read) on first use.
    TSqliteDb& Con();
    // Closes every connection; the next call reconnects. Only while no other
    // thread uses the database (before backups and restores).
    void Disconnect();
    // A private connection to the file with the database's functions.
    std::unique_ptr<TSqliteDb> NewConnection();

    // Names of the columns after the sixth (the custom columns).
    QStringList CustomFieldNames();
    // "INSERT INTO "table" ("a","b") values (?,?)", every name checked
    // against the table and quoted.
    QString InsertStatement(const QStringList& fieldNames, const QString& table,
                            const QString& schema = QStringLiteral("main"));

    // The lookup key; with patterns "?" and "*" pass unchanged.
    QString IndexKeyStr(QStringView key, bool patterns = false) const;
    // Changes the key mode; with update the stored keys are recomputed and
    // the setting written, with doWriteSetting the setting is written.
    void SetMapping(TEquivSetting mode, bool update, bool doWriteSetting);
    void WriteSetting(const QString& name, const QString& value);

    // ---- rows
    // The clues of answer s, undated first then by date, exact written
    // forms first (only those with preferThisForm when any exists).
    int GetClues(const QString& s, TClueDataList& list, bool preferThisForm);
    // The answers of one key length for fill lists (score 50).
    std::unique_ptr<TWideStrListLen> GetWStrList(int len, int maxDataClueLength, bool noFormattedForms,
                                                 const TClueDateUsageOptions* options) override;
    // The same rows as the grid takes them: plain clue text, CSV line.
    int GetClues(const QString& word, std::vector<TGridClueRow>& rows, bool preferThisForm) override;
    int ClueCount();
    void Empty();
    void ChangeClueDates(const std::vector<int64_t>& ids, const QDate& date);
    void ChangeClueDates(const QStringList& ids, const QDateTime& date) override;
    QStringList GetWordStrings();

    // ---- merges
    // Adds the records that are not stored yet, re-dating or replacing
    // matching rows as the action says. setFieldname (a custom column) gets
    // fieldValue in new rows; matchFieldName ("citation" or a custom column)
    // narrows which rows count as matching.
    TClueMergeResult MergeClues(const TClueDataList& list, TClueMergeAction action, bool ignoreCites,
                                const QString& setFieldname = QString(), const QString& fieldValue = QString(),
                                const QString& matchFieldName = QString(), const QString& matchFieldValue = QString());
    // Adds the rows of another database file that this one lacks. The
    // column question goes through MsgBox; the insert runs on a worker with
    // its own connection while wait is pumped; an abort or error rolls back.
    void MergeDatabase(const QString& guestFile, IMergeWait* wait, bool ignoreCase, bool ignoreOther);

private:
    struct Shared;
    void Configure(TSqliteDb& db);
    void ReadIndexingSetting(TSqliteDb& db);
    void ApplyMode(TEquivSetting mode);

    QString m_fileName;
    std::shared_ptr<Shared> m_shared;
};

} // namespace qlx
