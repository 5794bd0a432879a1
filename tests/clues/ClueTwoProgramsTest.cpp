// Two programs on one clue database: views, edits, record edits, filters,
// matching deletes and the date tagging of used clues, interleaved. After
// every step a connection of the test's own reads the table and finds what
// the user asked for, no more and no less.

#include "clues/ClueFilter.h"
#include "clues/ClueTableModel.h"

#include "ClueDbFixture.h"
#include "Property.h"

#include <map>
#include <set>

#include <sqlite3.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// What a keyboard gives, the characters SQL patterns and quoting give a
// meaning to among them.
const QString kKeyboard = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                         "abcdefghijklmnopqrstuvwxyz{|}~ñÑáéíóúüÁÉÍÓÚÜ¿¡ºª·€");

struct TModelClue {
    QString word, clue;
    QDate date;
    bool operator==(const TModelClue&) const = default;
};
using TModel = std::map<int64_t, TModelClue>;

class TwoProgramsTest : public ClueDbTest {
protected:
    void SetUp() override
    {
        ClueDbTest::SetUp();
        other = std::make_unique<TClueDatabase>(File(QStringLiteral("main")), false);
        checker = std::make_unique<TSqliteDb>(File(QStringLiteral("main")), TSqliteDb::Open::ReadOnly);
    }
    void TearDown() override
    {
        views.clear();
        checker.reset();
        other.reset();
        ClueDbTest::TearDown();
    }
    // The table as a third program reads it.
    TModel Stored()
    {
        TModel m;
        TSqliteStmt st = checker->Prepare(QStringLiteral("select id, Word, Clue, Date from tblClues"));
        while (st.Step())
            m[st.Int(0)] = {st.Text(1), st.Text(2), st.Date(3)};
        return m;
    }
    TClueDatabase& Program(int n) { return n == 0 ? *db : *other; }
    // A filter as the manager builds it from the user's text.
    static TClueFilterInput Filter(TDataFilterType type, const QString& text)
    {
        TClueFilterInput in;
        in.Column = QStringLiteral("Clue");
        in.Type = type;
        in.Value = text;
        return in;
    }
    // The clues a filter means: its text found as written, letter case aside.
    static bool Matches(const TModelClue& c, TDataFilterType type, const QString& text)
    {
        const QString clue = c.clue.toUpper(), t = text.trimmed().toUpper();
        return type == dfContains ? clue.contains(t) : clue.startsWith(t);
    }
    std::unique_ptr<TClueTableModel> OpenView(TClueDatabase& d, const TClueFilterInput* in = nullptr)
    {
        auto view = std::make_unique<TClueTableModel>();
        view->SetDatabase(&d);
        if (!in) {
            view->SetQuery(QStringLiteral("select * from tblClues order by EQUIV, id"));
        } else {
            const TClueFilterQuery q = BuildClueFilter(d, *in);
            view->SetQuery(q.SelectSQL(), q.Values);
        }
        return view;
    }
    void Fill(int n, const std::vector<std::string>& texts)
    {
        TSqliteTransaction tr(db->Con());
        std::vector<test::TClueRow> rows;
        for (int i = 0; i < n; ++i) {
            const QString clue = texts.empty() ? QStringLiteral("c%1").arg(i)
                                               : QString::fromStdString(texts[size_t(i) % texts.size()]);
            rows.push_back({QStringLiteral("w%1").arg(i % 37), clue, {}, {}});
        }
        Add(rows);
        tr.Commit();
    }

    std::unique_ptr<TClueDatabase> other;
    std::unique_ptr<TSqliteDb> checker;
    std::vector<std::unique_ptr<TClueTableModel>> views;
};

// A text of keyboard characters, SQL's own among them.
rc::Gen<std::string> KeyboardText(int maxLength)
{
    std::vector<std::string> chars;
    for (const QChar ch : kKeyboard)
        chars.push_back(QString(ch).toStdString());
    return rc::gen::map(rc::gen::container<std::vector<std::string>>(rc::gen::elementOf(chars)),
                        [maxLength](const std::vector<std::string>& v) {
                            std::string s;
                            for (size_t i = 0; i < v.size() && int(i) < maxLength; ++i)
                                s += v[i];
                            return s;
                        });
}

} // namespace

// The faults seen: a wildcard typed into a filter matched every clue, and
// the matching delete then removed them all.
TEST_F(TwoProgramsTest, FilterTextIsMatchedAsWritten)
{
    Add({{"uno", "100% seguro", {}, ""},
         {"dos", "1000 veces", {}, ""},
         {"tres", "a_b", {}, ""},
         {"cuatro", "axb", {}, ""},
         {"cinco", "ruta C:\\dir", {}, ""},
         {"seis", "ruta C:dir", {}, ""},
         {"siete", "Dijo \"sí\" y 'no'", {}, ""}});
    const struct {
        TDataFilterType type;
        const char* text;
        QStringList words;
    } cases[] = {
        {dfContains, "100%", {"uno"}},
        {dfContains, "0%", {"uno"}},
        {dfContains, "_", {"tres"}},
        {dfStarts, "a_", {"tres"}},
        {dfContains, "\\", {"cinco"}},
        {dfContains, ":\\d", {"cinco"}},
        {dfContains, "\"sí\" y 'no'", {"siete"}},
        {dfStarts, "%", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TClueFilterQuery q = BuildClueFilter(*db, Filter(c.type, QString::fromUtf8(c.text)));
        QStringList words;
        TSqliteStmt st = db->Con().Prepare(q.SelectSQL());
        for (int i = 0; i < q.Values.size(); ++i)
            st.BindValue(i + 1, q.Values[i]);
        while (st.Step())
            words << st.Text(2);
        words.sort();
        QStringList expected = c.words;
        expected.sort();
        EXPECT_EQ(words, expected);
    }
    // "Eliminar pistas coincidentes..." removes the one clue shown.
    const TClueFilterQuery q = BuildClueFilter(*db, Filter(dfContains, QStringLiteral("100%")));
    db->Con().Exec(q.DeleteSQL(), q.Values);
    EXPECT_EQ(Count(), 6);
    EXPECT_EQ(Count(QStringLiteral("Word = 'dos'")), 1);
}

// The fault seen: the manager's view held its read open between batches of
// rows, and no other program could write the database meanwhile.
TEST_F(TwoProgramsTest, AnOpenViewLetsAnotherProgramWrite)
{
    Fill(3 * TClueTableModel::kBatch, {});
    auto view = OpenView(*db);
    ASSERT_TRUE(view->canFetchMore(QModelIndex()));
    // The other program's writes go through at once, without a wait.
    TSqliteDb quick(File(QStringLiteral("main")), TSqliteDb::Open::Existing, 0);
    quick.Exec(QStringLiteral("insert into tblClues (EQUIV, Word, Clue) values ('NUEVA', 'nueva', 'x')"));
    // "w9" sorts last: its rows are not read yet.
    quick.Exec(QStringLiteral("delete from tblClues where Word = 'w9'"));
    view->FetchAll();
    // The rows read later are the rows as they are now.
    for (int r = 0; r < view->rowCount(); ++r)
        ASSERT_NE(view->Value(r, QStringLiteral("Word")).toString(), QStringLiteral("w9")) << r;
    EXPECT_EQ(view->rowCount(), Count() - 1);
}

// The fault seen: the record editor wrote over whichever clue had moved to
// its row number once the view was read again.
TEST_F(TwoProgramsTest, ARecordIsSavedByItsIdentity)
{
    Add({{"ala", "Uno", {}, ""}, {"bala", "Dos", {}, ""}, {"cala", "Tres", {}, ""}});
    auto view = OpenView(*db);
    const int row = 1;
    const int64_t id = view->RowId(row);
    const std::vector<QVariant> seen = view->RowValues(row);
    const std::map<QString, QVariant> edit{{QStringLiteral("Word"), QStringLiteral("bala")},
                                           {QStringLiteral("Clue"), QStringLiteral("Proyectil")}};
    // Another program deletes the first clue; the view is read again.
    other->Con().Exec(QStringLiteral("delete from tblClues where Word = 'ala'"));
    view->Refresh();
    int at = -2;
    ASSERT_TRUE(view->SaveRecord(id, seen, edit, &at)) << view->LastError().toStdString();
    EXPECT_EQ(at, 0);
    TModel expected{{2, {"bala", "Proyectil", {}}}, {3, {"cala", "Tres", {}}}};
    EXPECT_EQ(Stored(), expected);

    // Changed or gone meanwhile: said, and nothing written.
    const std::vector<QVariant> seenNow = view->RowValues(view->RowOfId(3));
    other->Con().Exec(QStringLiteral("update tblClues set Clue = 'Otra' where id = 3"));
    EXPECT_FALSE(view->SaveRecord(3, seenNow, edit));
    EXPECT_TRUE(view->LastError().contains(QStringLiteral("cambió"))) << view->LastError().toStdString();
    other->Con().Exec(QStringLiteral("delete from tblClues where id = 3"));
    EXPECT_FALSE(view->SaveRecord(3, seenNow, edit));
    EXPECT_TRUE(view->LastError().contains(QStringLiteral("eliminó"))) << view->LastError().toStdString();
    expected.erase(3);
    EXPECT_EQ(Stored(), expected);
}

// A write that meets another program's hold waits, then fails with words
// that name the hold; the cell's value is kept to enter again.
TEST_F(TwoProgramsTest, AWriteMeetingAHoldSaysWhoseItIs)
{
    Add({{"ala", "Uno", {}, ""}});
    auto view = OpenView(*db);
    TSqliteDb holder(File(QStringLiteral("main")), TSqliteDb::Open::Existing);
    holder.Exec(QStringLiteral("begin exclusive"));
    const QModelIndex cell = view->index(0, view->FieldIndex(QStringLiteral("Clue")));
    EXPECT_FALSE(view->setData(cell, QStringLiteral("Nueva")));
    EXPECT_TRUE(view->LastError().startsWith(QStringLiteral("Otro programa tiene abierta la base de datos")))
        << view->LastError().toStdString();
    EXPECT_EQ(view->RefusedEdit().id, view->RowId(0));
    EXPECT_EQ(view->RefusedEdit().value.toString(), QStringLiteral("Nueva"));
    EXPECT_EQ(view->data(cell).toString(), QStringLiteral("Uno"));
    // A view read again while the hold lasts keeps its rows.
    EXPECT_THROW(view->Refresh(), ESqliteError);
    EXPECT_EQ(view->rowCount(), 1);
    holder.Exec(QStringLiteral("rollback"));
    const QVariant again = view->RefusedEdit().value;
    EXPECT_TRUE(view->setData(cell, again));
    EXPECT_EQ(Stored().begin()->second.clue, QStringLiteral("Nueva"));
}

// A database from elsewhere whose schema calls lower(): the program's own
// lower() serves it, and answers can still be edited.
TEST_F(TwoProgramsTest, ASchemaFromElsewhereMayUseTheCaseFunctions)
{
    Add({{"ala", "Uno", {}, ""}});
    {
        TSqliteDb plain(File(QStringLiteral("main")), TSqliteDb::Open::Existing);
        plain.Exec(QStringLiteral("create index words_lower on tblClues(lower(Word))"));
    }
    db = Make(QStringLiteral("main"));
    auto view = OpenView(*db);
    ASSERT_TRUE(view->setData(view->index(0, view->FieldIndex(QStringLiteral("Word"))), QStringLiteral("Ñandú")))
        << view->LastError().toStdString();
    EXPECT_EQ(Stored().begin()->second.word, QStringLiteral("Ñandú"));
    EXPECT_EQ(db->Con().ScalarInt(QStringLiteral("select count(*) from tblClues where lower(Word) = 'ñandú'")), 1);
}

// Every step of either program changes exactly the clues it names.
QLX_PROP_F(TwoProgramsTest, EveryStepChangesExactlyWhatItNames, 60, ())
{
    const auto texts = *rc::gen::container<std::vector<std::string>>(KeyboardText(10));
    const int start = *rc::gen::inRange(0, 2 * TClueTableModel::kBatch);
    Fill(start, texts);
    TModel model = Stored();
    RC_ASSERT(int(model.size()) == start);
    const int count = *rc::gen::inRange(1, 30);
    const auto steps = *rc::gen::container<std::vector<std::tuple<int, int, int, std::string>>>(
        size_t(count),
        rc::gen::tuple(rc::gen::inRange(0, 8), rc::gen::inRange(0, 2), rc::gen::inRange(0, 1000), KeyboardText(4)));
    const QDate tag(2024, 5, 6);
    int serial = 0;
    for (const auto& [kind, who, n, textIn] : steps) {
        const QString text = QString::fromStdString(textIn);
        TClueDatabase& p = Program(who);
        switch (kind) {
        case 0: { // a view of every clue, or of a filter's, left open
            if (text.trimmed().isEmpty())
                views.push_back(OpenView(p));
            else {
                const TClueFilterInput in = Filter(n % 2 ? dfContains : dfStarts, text);
                views.push_back(OpenView(p, &in));
                TModel shown;
                for (const auto& [id, c] : model)
                    if (Matches(c, in.Type, text))
                        shown[id] = c;
                views.back()->FetchAll();
                std::set<int64_t> ids;
                for (int r = 0; r < views.back()->rowCount(); ++r)
                    ids.insert(views.back()->RowId(r));
                std::set<int64_t> expected;
                for (const auto& [id, c] : shown)
                    expected.insert(id);
                RC_ASSERT(ids == expected);
            }
            break;
        }
        case 1: { // a new clue
            const QString word = QStringLiteral("n%1").arg(++serial);
            p.Con().Exec(QStringLiteral("insert into tblClues (EQUIV, Word, Clue) values (?, ?, ?)"),
                         {p.IndexKeyStr(word), word, text});
            model[p.Con().LastInsertRowId()] = {word, text, {}};
            break;
        }
        case 2: { // a cell edited in a view
            if (views.empty())
                break;
            TClueTableModel& v = *views[size_t(n) % views.size()];
            if (v.rowCount() == 0)
                break;
            const int row = n % v.rowCount();
            const int64_t id = v.RowId(row);
            // A clue the other program deleted meanwhile stays deleted.
            const bool ok = v.setData(v.index(row, v.FieldIndex(QStringLiteral("Clue"))), text);
            RC_ASSERT(ok);
            if (model.count(id))
                model[id].clue = text;
            break;
        }
        case 3: { // a record editor opened, the other program's change, OK
            auto v = OpenView(p);
            v->FetchAll();
            if (v->rowCount() == 0 || model.empty())
                break;
            const int row = n % v->rowCount();
            const int64_t id = v->RowId(row);
            const std::vector<QVariant> seen = v->RowValues(row);
            // Meanwhile the other program deletes or changes a clue.
            TClueDatabase& q = Program(1 - who);
            const int64_t touched = std::next(model.begin(), n % int(model.size()))->first;
            if (n % 3 == 0) {
                q.Con().Exec(QStringLiteral("delete from tblClues where id = ?"), {qlonglong(touched)});
                model.erase(touched);
            } else if (n % 3 == 1) {
                q.Con().Exec(QStringLiteral("update tblClues set Clue = Clue || '+' where id = ?"),
                             {qlonglong(touched)});
                model[touched].clue += u'+';
            }
            v->Refresh();
            const QString word = QStringLiteral("r%1").arg(++serial);
            const bool ok
                = v->SaveRecord(id, seen, {{QStringLiteral("Word"), word}, {QStringLiteral("Clue"), text + u'!'}});
            const bool untouched = touched != id || n % 3 == 2;
            RC_ASSERT(ok == untouched);
            if (ok) {
                model[id].word = word;
                model[id].clue = text + u'!';
            }
            break;
        }
        case 4: { // "Eliminar pistas coincidentes..."
            if (text.trimmed().isEmpty())
                break;
            const TDataFilterType type = n % 2 ? dfContains : dfStarts;
            const TClueFilterQuery q = BuildClueFilter(p, Filter(type, text));
            p.Con().Exec(q.DeleteSQL(), q.Values);
            std::erase_if(model, [&](const auto& e) { return Matches(e.second, type, text); });
            break;
        }
        case 5: { // the clues used in a puzzle tagged with the date
            std::vector<int64_t> ids;
            int i = 0;
            for (const auto& [id, c] : model)
                if ((i++ + n) % 3 == 0)
                    ids.push_back(id);
            ids.push_back(999999); // a clue gone meanwhile changes nothing
            p.ChangeClueDates(ids, tag);
            for (int64_t id : ids)
                if (model.count(id))
                    model[id].date = tag;
            break;
        }
        case 6: // more rows of a view read
            if (!views.empty())
                views[size_t(n) % views.size()]->fetchMore(QModelIndex());
            break;
        default: // a view read again
            if (!views.empty())
                views[size_t(n) % views.size()]->Refresh();
            break;
        }
        RC_ASSERT(Stored() == model);
    }
}

// The fault seen: a 5 MB clue written by another program gave an error box
// when scrolled to, and the rows after it could not be shown.
TEST_F(TwoProgramsTest, AValueTooLargeToReadIsShownCutWithItsSize)
{
    Fill(600, {});
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(File(QStringLiteral("main")).toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "update tblClues set Clue = 'é' || substr(hex(zeroblob(2621440)), 1, 5242879) "
                               "where id = 300",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    auto view = OpenView(*db);
    view->FetchAll();
    ASSERT_EQ(view->rowCount(), 600);
    const int row = view->RowOfId(300);
    ASSERT_GE(row, 0);
    const int col = view->FieldIndex(QStringLiteral("Clue"));
    const QString shown = view->data(view->index(row, col)).toString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("é000"))) << shown.left(20).toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("[recortado: el valor ocupa 5,0 MB]"))) << shown.right(60).toStdString();
    EXPECT_LE(shown.size(), TClueTableModel::kShownBytes + 64);
    // Written back it would lose the rest: the cell is not editable.
    EXPECT_TRUE(view->IsCut(row, col));
    EXPECT_FALSE(view->flags(view->index(row, col)) & Qt::ItemIsEditable);
    EXPECT_FALSE(view->setData(view->index(row, col), QStringLiteral("x")));
    // The other cells of the row, and the rows around it, read as usual.
    EXPECT_EQ(view->data(view->index(row, view->FieldIndex(QStringLiteral("Word")))).toString(),
              QStringLiteral("w%1").arg(299 % 37));
    EXPECT_EQ(view->data(view->index(row == 0 ? 1 : 0, col)).toString().left(1), QStringLiteral("c"));
    // Another value of that row cannot be written without the whole row:
    // refused with its reason, nothing changed.
    EXPECT_FALSE(view->setData(view->index(row, view->FieldIndex(QStringLiteral("Citation"))), QStringLiteral("c")));
    EXPECT_TRUE(view->LastError().contains(QStringLiteral("pasa de 1 MB"))) << view->LastError().toStdString();
}
