// Merging clue records and whole clue databases into a database.

#include "clues/ClueDatabase.h"

#include "base/Exceptions.h"
#include "platform/Event.h"
#include "platform/FileLock.h"
#include "platform/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <exception>
#include <thread>

namespace qlx {

namespace {

bool ContainsName(const QStringList& names, const QString& name)
{
    // SQLite also ignores the case of ASCII letters in column names, so a name differing only in
    // case would clash with the existing column.
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Works in two passes inside one transaction. The first updates stored rows, if the action asks
// for it, and gathers the list in a temporary table; the second inserts with one statement those
// gathered rows that still have no match in tblClues. Field names are checked before the
// transaction begins, so a wrong one throws with nothing changed.
TClueMergeResult TClueDatabase::MergeClues(const TClueDataList& list, TClueMergeAction action, bool ignoreCites,
                                           const QString& setFieldname, const QString& fieldValue,
                                           const QString& matchFieldName, const QString& matchFieldValue)
{
    TSqliteDb& db = Con();
    const QString table = QStringLiteral("tblClues");
    const QStringList customs = CustomFieldNames();
    // The column to set must be a custom one; the match column is the
    // citation or a custom one. Both are checked against the table.
    QString setCol, matchCol;
    if (!setFieldname.isEmpty()) {
        if (!ContainsName(customs, setFieldname))
            throw SimpleMessageException(
                QStringLiteral("La base de datos no tiene el campo \"%1\".").arg(setFieldname));
        setCol = db.QuoteIdent(table, setFieldname);
    }
    if (!matchFieldName.isEmpty()) {
        if (matchFieldName.compare(QLatin1String("citation"), Qt::CaseInsensitive) != 0
            && !ContainsName(customs, matchFieldName))
            throw SimpleMessageException(
                QStringLiteral("La base de datos no tiene el campo \"%1\".").arg(matchFieldName));
        matchCol = db.QuoteIdent(table, matchFieldName);
    }

    // One rule decides whether an incoming clue matches a stored row b, for
    // the update and for the insert alike: same key and clue, same citation
    // unless citations are ignored, and no value in any custom column other
    // than the one being set or matched.
    const auto sameRow = [&](const QString& key, const QString& clue, const QString& citation) {
        QString s = QStringLiteral("b.EQUIV = %1 and b.Clue = %2").arg(key, clue);
        // IS lets a missing citation match a missing one. The key and the clue use =, so a stored
        // NULL clue matches nothing.
        if (!ignoreCites)
            s += QStringLiteral(" and b.Citation is %1").arg(citation);
        for (const QString& c : customs) {
            const QString q = TSqliteDb::QuoteName(c);
            // Compares quoted text, so this relies on QuoteIdent giving the column in the table's
            // own spelling, quoted as QuoteName does. Otherwise the column being set would also be
            // required to be NULL.
            if (q != setCol && q != matchCol)
                s += QStringLiteral(" and b.%1 is null").arg(q);
        }
        return s;
    };
    const QString setCond = setCol.isEmpty() ? QString() : QStringLiteral(" and b.%1 is :fv").arg(setCol);
    QString matchCond;
    if (!matchCol.isEmpty()) {
        // A blank match value looks for rows where the column is unset, be it NULL or an empty
        // string.
        matchCond = matchFieldValue.trimmed().isEmpty()
            ? QStringLiteral(" and (b.%1 is null or b.%1 = '')").arg(matchCol)
            : QStringLiteral(" and b.%1 = :mv").arg(matchCol);
    }

    TClueMergeResult result;
    TSqliteTransaction tr(db);
    db.Exec(QStringLiteral("CREATE TEMPORARY TABLE ClueTmp(EQUIV VARCHAR(50), Word TEXT,Clue TEXT NULL, Date DATE "
                           "NULL,Citation TEXT NULL)"));
    TSqliteStmt insertTmp
        = db.Prepare(InsertStatement({QStringLiteral("EQUIV"), QStringLiteral("Word"), QStringLiteral("Clue"),
                                      QStringLiteral("Date"), QStringLiteral("Citation")},
                                     QStringLiteral("ClueTmp"), QStringLiteral("temp")));

    std::optional<TSqliteStmt> update;
    if (action == cmaUpdateDate) {
        // The date moves forward or fills a gap, but a later stored date stays. With 2010 stored,
        // an incoming 2005 changes nothing, and the insert below still finds the row and adds no
        // copy.
        update.emplace(db.Prepare(QStringLiteral("update tblClues as b set Date = :date where ")
                                  + sameRow(QStringLiteral(":key"), QStringLiteral(":clue"), QStringLiteral(":cit"))
                                  + setCond + QStringLiteral(" and (b.Date is null or b.Date < :date)")));
    } else if (action == cmaReplace) {
        // The citation is overwritten as well, which matters when citations are ignored in the
        // match; otherwise it is equal already.
        QString sql = QStringLiteral("update tblClues as b set Date = :date, Citation = :cit");
        if (!setCol.isEmpty())
            sql += QStringLiteral(", %1 = :fv").arg(setCol);
        sql += QStringLiteral(" where ")
            + sameRow(QStringLiteral(":key"), QStringLiteral(":clue"), QStringLiteral(":cit")) + matchCond;
        update.emplace(db.Prepare(sql));
    }

    for (const auto& r : list) {
        const QString key = IndexKeyStr(r->Word);
        // Words with too long a key are reported back to the caller, while those that leave no key
        // at all are passed over silently.
        if (key.size() > kMaxClueKeyLength) {
            result.LongWords << r->Word;
            continue;
        }
        if (key.isEmpty())
            continue;
        // Empty citations and invalid dates become NULL, the form that the IS comparisons and the
        // "Date is null" test expect.
        const QVariant citation = r->Citation.isEmpty() ? QVariant() : QVariant(r->Citation);
        const QVariant date = r->Date.isValid() ? QVariant(r->Date) : QVariant();
        // A date update without a valid date has nothing to write, whereas a replacement goes
        // ahead and clears the stored date.
        if (update && (action == cmaReplace || r->Date.isValid())) {
            update->Reset();
            update->ClearBindings();
            // The values are bound for each form of the statement, although :fv and :mv occur in
            // its text only when a set or match column was given.
            update->BindNamed(":date", date)
                .BindNamed(":key", key)
                .BindNamed(":clue", r->Clue)
                .BindNamed(":cit", citation)
                .BindNamed(":fv", fieldValue)
                .BindNamed(":mv", matchFieldValue.trimmed());
            update->Exec();
        }
        insertTmp.Reset();
        insertTmp.Bind(1, key).Bind(2, r->Word).Bind(3, r->Clue).BindValue(4, date).BindValue(5, citation);
        insertTmp.Exec();
    }

    QString sql = QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation");
    if (!setCol.isEmpty())
        sql += u',' + setCol;
    sql += QStringLiteral(") select a.EQUIV,a.Word,a.Clue,a.Date,a.Citation");
    if (!setCol.isEmpty())
        sql += QStringLiteral(",:fv");
    // The left join pairs each gathered row with its stored matches, and "b.id is null" below
    // keeps those without one. Since the updates ran earlier, a row just replaced is seen with its
    // new citation and field value and is not added again.
    sql += QStringLiteral(" from ClueTmp as a left join tblClues as b on ")
        + sameRow(QStringLiteral("a.EQUIV"), QStringLiteral("a.Clue"), QStringLiteral("a.Citation")) + setCond;
    // For a new copy the date is part of the match: the same clue with another date becomes a
    // further row, with the same date it does not.
    if (action == cmaNewCopy)
        sql += QStringLiteral(" and b.Date is a.Date");
    sql += QStringLiteral(" where b.id is null order by a.rowid");
    TSqliteStmt insert = db.Prepare(sql);
    insert.BindNamed(":fv", fieldValue);
    insert.Exec();
    // Read straight after the insert, so that the figure covers the added rows and not the updated
    // ones.
    result.Added = db.Changes();
    db.Exec(QStringLiteral("drop table ClueTmp"));
    tr.Commit();
    return result;
}

// Attaches the guest file, settles with the user which of its extra columns to take, waits for the
// write lock, and then copies the missing rows with a single insert on a worker thread. Cleanup
// rests on the reverse destruction of the locals: transaction, lock, wait window, detach,
// connection. Keep that order when moving declarations. A cancel at the question or a stop during
// the insert leaves as EAbort.
void TClueDatabase::MergeDatabase(const QString& guestFile, IMergeWait* wait, bool ignoreCase, bool ignoreOther)
{
    if (!QFileInfo(guestFile).isFile())
        throw SimpleMessageException(QStringLiteral("No se encuentra la base de datos \"%1\".").arg(guestFile));
    // The merge runs on a connection of its own: its transaction holds only
    // its own writes, and its interrupt stops nothing else.
    std::unique_ptr<TSqliteDb> con = NewConnection();
    // A merge of two large files may take long: it runs off the window's
    // thread, and the wait window's button stops it, instead of a time limit.
    con->SetStepTimeLimit(std::chrono::milliseconds(0));
    con->Exec(QStringLiteral("ATTACH ? AS _dbGuest"), {guestFile});
    // Declared after the attach succeeded and after the connection, so it runs while the
    // connection is still open. SQLite cannot detach inside a transaction, hence the rollback
    // first. Exceptions are swallowed because one leaving a destructor during unwinding would end
    // the program.
    struct Detach {
        TSqliteDb& db;
        ~Detach()
        {
            try {
                db.ClearInterrupt();
                if (db.InTransaction())
                    db.Exec(QStringLiteral("ROLLBACK"));
                db.Exec(QStringLiteral("DETACH _dbGuest"));
            } catch (...) {
            }
        }
    } detach{*con};

    const QString table = QStringLiteral("tblClues");
    CheckClueSchema(*con, QStringLiteral("_dbGuest"), guestFile);
    const QStringList mine = con->Columns(table);
    const QStringList guest = con->Columns(table, QStringLiteral("_dbGuest"));
    QStringList newCols;
    for (const QString& g : guest)
        if (!ContainsName(mine, g))
            newCols << g;
    if (!newCols.isEmpty()) {
        QCoreApplication::processEvents();
        const int answer = MsgBox(
            QStringLiteral("La base de datos fusionada tiene campos (%1) que no están presentes en la base de datos "
                           "principal.\r\r¿Te gustaría añadir estos campos?")
                .arg(newCols.join(u',').trimmed()),
            QStringLiteral("Confirmar"), MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            throw EAbort();
        // No merges the rows without the guest's extra columns; Cancel gives up before the
        // transaction has begun.
        if (answer == IDNO)
            newCols.clear();
    }

    // The window shows from here on: while another program imports into
    // this database, the merge waits for it and says so, and the window's
    // button ends the wait as it stops the insert later.
    con->ClearInterrupt();
    TSqliteDb* const conPtr = con.get();
    // Set by the button's callback and read by the lock's wait. It is declared before the
    // finisher, so it outlives the window that can call back into it.
    std::atomic<bool> stop{false};
    struct Finish {
        IMergeWait* wait;
        ~Finish()
        {
            if (wait)
                wait->Finished();
        }
    } finish{wait};
    if (wait)
        wait->Started([conPtr, &stop] {
            // The flag ends a wait for the lock, where no SQL is running; the interrupt stops a
            // statement already under way. The button needs both.
            stop = true;
            conPtr->Interrupt();
        });
    const auto lock = LockClueDatabaseForWriting(m_fileName, [&](const QString& holder) {
        if (wait) {
            wait->WaitingFor(holder);
            if (!holder.isEmpty())
                wait->Pump();
        }
        return !stop;
    });

    TSqliteTransaction tr(*con);
    // Added inside the transaction, so a stopped or failed insert takes the new columns back as
    // well.
    for (const QString& c : newCols)
        con->Exec(QStringLiteral("ALTER TABLE \"tblClues\" ADD %1 TEXT").arg(TSqliteDb::QuoteName(c)));

    // Rows match on the key of the guest's word under this database's map,
    // the word and clue (or the clue in any case), and unless told otherwise
    // the further columns both have, NULL matching NULL.
    QString join = ignoreCase ? QStringLiteral(" and upper(a.Clue) is upper(t.Clue)")
                              : QStringLiteral(" and a.Word is t.Word and a.Clue is t.Clue");
    // The first four columns are left out because the key, word and clue are dealt with above.
    // With ignoreCase the word itself is not compared, just its key.
    if (!ignoreOther)
        for (qsizetype i = 4; i < mine.size(); ++i)
            if (ContainsName(guest, mine[i]))
                join += QStringLiteral(" and a.%1 is t.%1").arg(TSqliteDb::QuoteName(mine[i]));
    QStringList cols, sel;
    // Starts at 1 so that the guest's ids, which may collide with those here, are not copied.
    for (qsizetype i = 1; i < mine.size(); ++i) {
        if (!ContainsName(guest, mine[i]))
            continue;
        const QString q = TSqliteDb::QuoteName(mine[i]);
        cols << q;
        // The key is computed anew from the word, as the guest's stored key may come from another
        // map. The join and the length test use the same function, so all three agree.
        sel << (mine[i].compare(QLatin1String("EQUIV"), Qt::CaseInsensitive) == 0
                    ? QStringLiteral("INDEXKEYSTR(a.Word)")
                    : QStringLiteral("a.") + q);
    }
    for (const QString& c : newCols) {
        cols << TSqliteDb::QuoteName(c);
        sel << QStringLiteral("a.") + TSqliteDb::QuoteName(c);
    }
    const QString sql
        = QStringLiteral("insert into tblClues (%1) select %2 from _dbGuest.tblClues as a left join main.tblClues as t "
                         "on INDEXKEYSTR(a.Word) = t.EQUIV%3 where t.id is null and length(INDEXKEYSTR(a.Word)) "
                         "between 1 and %4 order by a.id")
              .arg(cols.join(u','), sel.join(u','), join)
              .arg(kMaxClueKeyLength);
    // Prepared on this thread, after the new columns exist in the table it names.
    TSqliteStmt insert = con->Prepare(sql);

    // The worker stores a failure before it sets the event, and this thread reads it after the
    // join, so the pointer needs no lock. An exception leaving the thread function would end the
    // program.
    Event done;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            insert.Exec();
        } catch (...) {
            failure = std::current_exception();
        }
        done.Set();
    });
    // Pumps at least once and then about every 20 ms, which keeps the stop button working.
    // Meanwhile this thread must use the connection for nothing but the interrupt.
    do {
        if (wait)
            wait->Pump();
    } while (!done.WaitFor(20));
    worker.join();
    // A stop pressed just as the insert ended could otherwise still hit the commit.
    con->ClearInterrupt();
    if (wait)
        wait->Finished();
    // The window has been told already; this keeps the finisher from telling it twice.
    finish.wait = nullptr;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ESqliteError& e) {
            // An interrupt is the user's own stop, so it becomes a quiet abort, while other errors
            // go on to the caller. Either way the transaction is left without a commit.
            if (e.Interrupted())
                throw EAbort();
            throw;
        }
    }
    tr.Commit();
}

} // namespace qlx
