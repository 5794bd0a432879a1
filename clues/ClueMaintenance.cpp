/*
 * Rewrites tblClues with SQL put together at run time, either for one custom column or for the
 * rows as a whole. A column is removed by copying the rows into a newly created table that lacks
 * it. The cleanup is a chain of deletes, each working on what the one before it left, so their
 * order decides which row of a group survives.
 */
#include "clues/ClueMaintenance.h"

#include "clues/ClueDatabase.h"

namespace qlx {

void AddCustomColumn(TClueDatabase& db, const QString& name)
{
    db.Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD %1 TEXT").arg(TSqliteDb::QuoteName(name)));
}

bool DeleteCustomColumn(TClueDatabase& db, const QString& name)
{
    TSqliteDb& con = db.Con();
    QStringList names = con.Columns(QStringLiteral("tblClues"));
    qsizetype at = -1;
    // The first six columns are built in, so the search starts after them and a built-in name
    // gives false. Letter case must match too.
    for (qsizetype i = 6; i < names.size(); ++i)
        if (names[i] == name)
            at = i;
    if (at < 0)
        return false;
    names.removeAt(at);
    QStringList quoted;
    for (const QString& n : names)
        quoted << TSqliteDb::QuoteName(n);
    TSqliteTransaction tr(con);
    con.Exec(QStringLiteral("ALTER TABLE tblClues RENAME TO tblClues_tmp"));
    con.Exec(kCreateCluesTableSQL);
    for (qsizetype i = 6; i < quoted.size(); ++i)
        con.Exec(QStringLiteral("ALTER TABLE tblClues ADD COLUMN %1 TEXT").arg(quoted[i]));
    // The same column list, id included, serves both sides, so values land under their own names
    // and rows keep their ids.
    con.Exec(QStringLiteral("insert into tblClues (%1) SELECT %1 FROM tblClues_tmp").arg(quoted.join(u',')));
    con.Exec(QStringLiteral("DROP TABLE tblClues_tmp"));
    // Must follow the drop: the renamed table may still own an index of this name, and IF NOT
    // EXISTS would then skip the new one.
    con.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS clues_index ON tblClues(EQUIV)"));
    tr.Commit();
    return true;
}

void CleanupDatabase(TClueDatabase& db, const TCleanupOptions& o)
{
    TSqliteDb& con = db.Con();
    QString L, M;
    for (const QString& c : db.CustomFieldNames()) {
        const QString q = TSqliteDb::QuoteName(c);
        L += u',' + q;
        // IS matches NULL with NULL, as the GROUP BY over the same columns does; = would lose such
        // rows.
        M += QStringLiteral(" and a.%1 is x.%1").arg(q);
    }
    {
        TSqliteTransaction tr(con);
        if (o.TooLong)
            con.Exec(QStringLiteral("delete from tblClues where length(EQUIV) > 50 or length(EQUIV) < 1"));
        // SQLite takes the bare id from the row holding the max or min word. In binary order
        // capitals sort before small letters, so of "PARIS" and "Paris" max keeps "Paris" and min
        // keeps "PARIS".
        if (o.SimilarCase) {
            // Grouped by the word in small letters, so that accent variants
            // ("café", "cafe") are different words and both stay.
            con.Exec(QStringLiteral("delete from tblClues where id not in (select id from (select id, %1(word) from "
                                    "tblClues group by lower(Word), clue, citation, date%2))")
                         .arg(o.PreferLower ? QStringLiteral("max") : QStringLiteral("min"), L));
        }
        // Runs before the choice by id below. With id 3 dated 2005 and id 7 dated 2001, this step
        // keeps 3, where max(id) would keep 7. Rows sharing the latest date stay for now; a group
        // without dates keeps its highest id.
        if (o.EarlierDate) {
            if (o.Similar)
                con.Exec(QStringLiteral(
                    "delete from tblClues where not id in (select a.id from (select max(id) as maxid,max(date) as "
                    "maxdate,EQUIV,clue from tblClues group by EQUIV, clue) as x left join tblClues as a on "
                    "a.EQUIV=x.EQUIV and a.clue is x.clue and (maxdate is not null and a.date is maxdate or maxdate "
                    "is null and a.id=maxid))"));
            else
                con.Exec(
                    QStringLiteral(
                        "delete from tblClues where not id in (select a.id from (select max(id) as maxid,max(date) "
                        "as maxdate,EQUIV,Word,clue,citation %1 from tblClues group by EQUIV, Word, clue, "
                        "citation %1) as x left join tblClues as a on a.EQUIV=x.EQUIV and a.Word=x.Word and "
                        "a.clue is x.clue and a.citation is x.citation %2 and (maxdate is not null and a.date is "
                        "maxdate or maxdate is null and a.id=maxid))")
                        .arg(L, M));
        }
        if (o.Duplicates || o.Similar)
            con.Exec(QStringLiteral("delete from tblClues where id not in (select max(id) from tblClues group by "
                                    "EQUIV, clue%1)")
                         .arg(o.Similar ? QString() : QStringLiteral(", Word, citation, date") + L));
        tr.Commit();
    }
    // SQLite refuses VACUUM inside a transaction, so it waits until the commit is done.
    if (o.Compact)
        con.Exec(QStringLiteral("VACUUM;"));
}

} // namespace qlx
