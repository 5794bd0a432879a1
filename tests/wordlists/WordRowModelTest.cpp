// The row model of word views: only rows on show are asked for, sorting is
// a permutation, and a reload keeps every index on its own word.

#include "wordlists/WordRowModel.h"

#include <QPersistentModelIndex>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// A source of n generated rows that counts what it is asked.
class CountingSource : public IWordRowSource {
public:
    explicit CountingSource(int n)
        : m_n(n)
    {
    }
    // Mutable because Text is const but has to note the row it was asked for.
    mutable std::set<int> Asked;
    int RowCount() const override { return m_n; }
    QString Header(int c) const override { return c == 0 ? QStringLiteral("Palabra") : QStringLiteral("Puntaje"); }
    QString Text(int row, int column) const override
    {
        // Scores run from 0 to 100 and start over, and the number in the word is padded to six
        // digits, so row 42 reads "W000042" with score 42.
        Asked.insert(row);
        return column == 0 ? QStringLiteral("W%1").arg(row, 6, 10, QLatin1Char('0')) : QString::number(row % 101);
    }
    bool SetText(int, int, const QString&) override { return false; }

private:
    int m_n;
};

// Builds a store of two columns, word and score. The model works on the store it is given rather
// than on a copy, so a test must keep the store alive as long as the model.
TWordRowStore Store(std::initializer_list<std::pair<const char*, int>> rows)
{
    TWordRowStore s({QStringLiteral("Palabra"), QStringLiteral("Puntaje")});
    for (const auto& [w, sc] : rows)
        s.Rows.push_back({QString::fromUtf8(w), sc});
    return s;
}

} // namespace

TEST(WordRowModel, AsksOnlyForTheRowsItShows)
{
    CountingSource src(500000);
    TWordRowModel m(src);
    EXPECT_EQ(m.rowCount(), 500000);
    // Building the model and asking for its size must read no row; a view over a huge list would
    // otherwise pay for all of them at once.
    EXPECT_TRUE(src.Asked.empty());
    EXPECT_EQ(m.data(m.index(499999, 0), Qt::DisplayRole).toString(), QStringLiteral("W499999"));
    EXPECT_EQ(src.Asked, (std::set<int>{499999}));
}

TEST(WordRowModel, SortsByScoreNumericallyAndWordsWithoutCase)
{
    TWordRowStore s = Store({{"beta", 9}, {"Alfa", 100}, {"gamma", -1}, {"delta", 20}});
    TWordRowModel m(s);
    // The second argument is the direction, 1 for rising and -1 for falling. As numbers the order
    // is -1, 9, 20, 100; as text "100" would come before "20" and "9".
    m.SortRows(1, 1);
    QStringList up;
    for (int r = 0; r < m.rowCount(); ++r)
        up << m.Word(r);
    EXPECT_EQ(up, (QStringList{"gamma", "beta", "delta", "Alfa"}));
    m.SortRows(1, -1);
    EXPECT_EQ(m.Word(0), QStringLiteral("Alfa"));
    EXPECT_EQ(m.Score(3), -1);
    m.SortRows(0, 1);
    EXPECT_EQ(m.Word(0), QStringLiteral("Alfa"));
    EXPECT_EQ(m.Word(1), QStringLiteral("beta"));
}

TEST(WordRowModel, StoredScoreIsReportedWithTheOldText)
{
    TWordRowStore s = Store({{"casa", 40}});
    TWordRowModel m(s);
    int row = -1, score = -1;
    QString old;
    // The report carries the new score along with the old text, because by then the store already
    // holds the new value and the old one could not be read back.
    m.OnScoreChange = [&](int r, int sc, const QString& o) {
        row = r;
        score = sc;
        old = o;
    };
    EXPECT_TRUE(m.setData(m.index(0, 1), 100, Qt::EditRole));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(score, 100);
    EXPECT_EQ(old, QStringLiteral("40"));
    EXPECT_EQ(s.Rows[0].Score, 100);
}

TEST(WordRowModel, ReloadKeepsIndexesOnTheirWordAndDropsVanishedOnes)
{
    TWordRowStore s = Store({{"ala", 1}, {"bota", 2}, {"cielo", 3}});
    TWordRowModel m(s);
    QPersistentModelIndex onCielo(m.index(2, 1));
    QPersistentModelIndex onBota(m.index(1, 1));
    // The rows are changed inside the callback so that the model can note each index's word before
    // and find it again after. The store ends as aa, aaa, ala, cielo, so "cielo" moves from row 2
    // to row 3, and "bota" has no row left to point to.
    m.Reload([&] {
        s.Rows.erase(s.Rows.begin() + 1); // bota goes
        s.Rows.insert(s.Rows.begin(), {QStringLiteral("aaa"), 5});
        s.Rows.insert(s.Rows.begin(), {QStringLiteral("aa"), 7});
    });
    ASSERT_TRUE(onCielo.isValid());
    EXPECT_EQ(m.Word(onCielo.row()), QStringLiteral("cielo"));
    EXPECT_EQ(onCielo.column(), 1);
    EXPECT_FALSE(onBota.isValid());
}
