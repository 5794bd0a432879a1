// Generated clue sets through the clue database's own text export and back
// through its import: the same words and clues, the same dates and
// citations.

#include "clues/ClueTextFiles.h"

#include "ClueDbFixture.h"
#include "Property.h"

#include <QDir>

using namespace qlx;
using namespace qlx::test;

namespace {

class ClueExportTrip : public ClueDbTest {
protected:
    // Every row of a database, word, clue, date and citation, in order.
    static std::vector<std::string> Stored(const QString& dbFile)
    {
        TSqliteDb con(dbFile, TSqliteDb::Open::Existing);
        std::vector<std::string> out;
        // In SQLite, joining NULL to text gives NULL, so the two columns that may be NULL are
        // spelled out; otherwise one undated row would lose its whole line. The id only sets the
        // order and is not part of the text, so imported rows may be numbered differently.
        TSqliteStmt st = con.Prepare(QStringLiteral("select EQUIV || '|' || Word || '|' || Clue || '|' || "
                                                    "ifnull(Date,'NULL') || '|' || ifnull(Citation,'NULL') "
                                                    "from tblClues order by id"));
        while (st.Step())
            out.push_back(st.Text(0).toStdString());
        return out;
    }
};

// The comma and the double quote have a meaning of their own in a comma-separated file, so clues
// holding them come back right only if the export quotes them and the import undoes it.
const QString kClueBits[] = {
    QStringLiteral("Felino"),
    QStringLiteral("\u05E9\u05DC\u05D5\u05DD"),
    QStringLiteral("\u0645\u06CC\u200C\u062E"),
    QStringLiteral("\u00F1and\u00FA"),
    QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
    QStringLiteral("ca\u00ADsa"),
    QStringLiteral("\\"),
    QStringLiteral("/"),
    QStringLiteral(","),
    QStringLiteral("\""),
    QStringLiteral(" "),
    QStringLiteral("..."),
    QStringLiteral("12"),
    QStringLiteral("\u0436\u0438\u0437\u043D\u044C"),
    QStringLiteral("\u03B6\u03C9\u03AE"),
    QStringLiteral("'"),
};

const QString kWords[] = {
    QStringLiteral("gato"),
    QStringLiteral("ñandú"),
    QStringLiteral("\u0645\u06CC\u200C\u062E"),
    QStringLiteral("\u03B6\u03C9\u03AE"),
    QStringLiteral("ice cream"),
    QStringLiteral("d\u00E9j\u00E0"),
};

rc::Gen<QString> GenClueText()
{
    return rc::gen::exec([] {
        // The upper bound is exclusive: one draw in eight allows up to 149 pieces, the others up
        // to 5.
        const int n = *rc::gen::inRange(1, *rc::gen::inRange(0, 8) == 0 ? 150 : 6);
        QString s;
        for (int k = 0; k < n; ++k)
            s += kClueBits[*rc::gen::inRange(0, int(std::size(kClueBits)))];
        // A stored clue has no blanks around it and some text.
        s = s.trimmed();
        return s.isEmpty() ? QStringLiteral("Pista") : s;
    });
}

} // namespace

QLX_PROP_F(ClueExportTrip, ExportedCluesImportBackTheSame, 60, ())
{
    // The comparison at the end covers whole tables, so rows left from an earlier round must go
    // first.
    db->Con().Exec(QStringLiteral("delete from tblClues"));
    std::vector<qlx::test::TClueRow> rows;
    const int n = *rc::gen::inRange(1, 6);
    // The citation stays empty and is stored as NULL, so the import has to bring back NULL: an
    // empty text would show as nothing in Stored instead of the word NULL.
    for (int i = 0; i < n; ++i)
        rows.push_back({kWords[*rc::gen::inRange(0, int(std::size(kWords)))], *GenClueText(),
                        *rc::gen::arbitrary<bool>() ? QDate(2024, 2, 29) : QDate(), QString()});
    Add(rows);
    const bool tabs = *rc::gen::arbitrary<bool>();
    const bool wide = *rc::gen::arbitrary<bool>();
    const QString out = dir + (tabs ? QStringLiteral("/trip.txt") : QStringLiteral("/trip.csv"));
    ExportClueTextFile(*db, out, {"Word", "Clue", "Date", "Citation"},
                       wide ? TClueExportEncoding::Utf16 : TClueExportEncoding::Utf8, nullptr);
    // The import must start without the database of an earlier round, or its rows would be added
    // to the new ones.
    QFile::remove(File("trip"));
    TClueImportOptions o;
    // The delimiter has to agree with the extension chosen for the export. The encoding is not
    // passed on, so the import has to find out by itself whether the file is UTF-8 or UTF-16.
    o.Delimiter = tabs ? u'\t' : u',';
    o.Columns = QStringList{"Palabra", "Pista", "Fecha", "Cita"};
    QStringList bad;
    ImportClueTextFile(out, File("trip"), nullptr, o, &bad);
    RC_ASSERT(bad.isEmpty());
    RC_ASSERT(Stored(File("trip")) == Stored(File("main")));
}
