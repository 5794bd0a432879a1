/*
 * Gives the clue tests a database called main in db and lets them add rows, make further databases
 * beside it, and count or compare what is stored. Rows go in through plain SQL rather than through
 * merging or importing, so a test's starting rows do not depend on that code. Only the key column
 * comes from the database itself, through IndexKeyStr.
 */
#pragma once
// A fresh clue database in a temporary folder, and quick ways to fill it.

#include "clues/ClueDatabase.h"

#include "TestSupport.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace qlx::test {

struct TClueRow {
    QString word, clue;
    QDate date;
    QString citation;
};

inline std::unique_ptr<TClueData> Rec(const QString& word, const QString& clue, QDate date = {},
                                      const QString& citation = {})
{
    auto r = std::make_unique<TClueData>();
    r->Word = word;
    r->Clue = clue;
    r->Date = date;
    r->Citation = citation;
    return r;
}

class ClueDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TempDir();
        SetClueListOrder({});
        db = Make(QStringLiteral("main"));
    }
    // The list order lives outside the fixture object, so one left set here would reach the next
    // test.
    void TearDown() override { SetClueListOrder({}); }

    QString File(const QString& name) const { return dir + u'/' + name + QStringLiteral(".cluedatabase"); }
    std::unique_ptr<TClueDatabase> Make(const QString& name, TEquivSetting mode = eqAccents)
    {
        return std::make_unique<TClueDatabase>(File(name), true, mode);
    }
    // Rows inserted as they stand (keys made by the database).
    static void Add(TClueDatabase& d, const std::vector<TClueRow>& rows)
    {
        TSqliteDb& c = d.Con();
        // An invalid date or an empty citation is stored as NULL, not as empty text; the not-set
        // filters and the NULL matching in the tests count on it.
        for (const TClueRow& r : rows)
            c.Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation) values (?,?,?,?,?)"),
                   {d.IndexKeyStr(r.word), r.word, r.clue, r.date.isValid() ? QVariant(r.date) : QVariant(),
                    r.citation.isEmpty() ? QVariant() : QVariant(r.citation)});
    }
    void Add(const std::vector<TClueRow>& rows) { Add(*db, rows); }
    int Count(const QString& where = QString())
    {
        return int(db->Con().ScalarInt(QStringLiteral("select count(*) from tblClues")
                                       + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where)));
    }
    static QByteArray Bytes(const QString& file)
    {
        // A file that cannot be opened reads the same as an empty one.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString dir;
    std::unique_ptr<TClueDatabase> db;
};

} // namespace qlx::test
