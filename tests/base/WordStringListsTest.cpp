/*
 * Checks the string containers: lists of words, of scored words, of word pairs and of integer
 * keys, a string set read from files, and some helpers for plain lists. Most cases turn on the
 * Sorted flag, which changes where an entry is inserted, whether an equal one is reused and how
 * letter case counts in a search. Find also reports the place where an absent word would go.
 * Sorted therefore has to be set before adding, or after an explicit sort.
 */
#include "base/Exceptions.h"
#include "base/WordStringLists.h"
#include "platform/Locale.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace qlx;

namespace {

// The score is stored as one extra UTF-16 unit after the word, so the string is one longer than
// the word itself.
QString Scored(const char* word, int score)
{
    return QString::fromUtf8(word) + QChar(char16_t(score));
}

QStringList Contents(const TWordStringList& l)
{
    return l.AsArray();
}

} // namespace

TEST(WordStringList, SortedAddFindsExistingWords)
{
    TWordStringList l;
    l.Sorted = true;
    for (const char* w : {"pear", "apple", "fig"})
        l.Add(QString::fromUtf8(w));
    EXPECT_EQ(Contents(l), (QStringList{"apple", "fig", "pear"}));
    // An equal word is not added again; Add returns the index of the one already there.
    EXPECT_EQ(l.Add(QStringLiteral("fig")), 1);
    EXPECT_EQ(l.Count(), 3);
    l.AllowDuplicates = true;
    l.Add(QStringLiteral("fig"));
    EXPECT_EQ(Contents(l), (QStringList{"apple", "fig", "fig", "pear"}));
    int index = -1;
    // On a miss the index is the insertion point: banana belongs between apple at 0 and the first
    // fig at 1. The second fig pushes pear to 3.
    EXPECT_FALSE(l.Find(QStringLiteral("banana"), index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(l.Find(QStringLiteral("pear"), index));
    EXPECT_EQ(index, 3);
}

TEST(WordStringList, IndexesOutsideTheListRaise)
{
    TWordStringList l;
    l.Add(QStringLiteral("a"));
    l.Add(QStringLiteral("b"));
    EXPECT_THROW(l.Get(2), EListError);
    EXPECT_THROW(l.Get(-1), EListError);
    EXPECT_THROW(l.Put(5, QStringLiteral("x")), EListError);
    EXPECT_THROW(l.Delete(2), EListError);
    // Unlike Get, Delete accepts -1, the index a failed search returns, but it still raises at the
    // count or above.
    l.Delete(-1); // does nothing
    EXPECT_EQ(l.Count(), 2);
    // Reading past the count must not reach the spare capacity.
    l.Delete(1);
    EXPECT_THROW(l[1], EListError);
    // The exception is caught by hand because its message is checked too; ADD_FAILURE is reached
    // only if nothing is raised.
    try {
        l.Insert(0, QStringLiteral("x"));
        ADD_FAILURE();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("insert not implemented"));
    }
}

TEST(WordStringList, IndexOfDependsOnOrder)
{
    TWordStringList unsorted;
    unsorted.Add(QStringLiteral("Dog"));
    unsorted.Add(QStringLiteral("Cat"));
    // An unsorted list ignores letter case here, while the sorted one below compares exactly.
    // Setting Sorted can thus turn a hit into a miss.
    EXPECT_EQ(unsorted.IndexOf(QStringLiteral("CAT")), 1);
    TWordStringList sorted;
    sorted.Sorted = true;
    sorted.Add(QStringLiteral("Dog"));
    sorted.Add(QStringLiteral("Cat"));
    EXPECT_EQ(sorted.IndexOf(QStringLiteral("CAT")), -1);
    EXPECT_EQ(sorted.IndexOf(QStringLiteral("Cat")), 0);
    sorted.Remove(QStringLiteral("Cat"));
    EXPECT_EQ(Contents(sorted), QStringList{"Dog"});
}

TEST(WordStringList, CapacityGrowthAndSetCapacity)
{
    TWordStringList l;
    l.AddWord(QStringLiteral("x"));
    EXPECT_EQ(l.Capacity(), 1000);
    // Together with "x" this makes 1001 words, one more than the first capacity holds, and so
    // forces the second growth.
    for (int i = 1; i < 1001; ++i)
        l.AddWord(QString::number(i));
    EXPECT_EQ(l.Capacity(), 2500);
    // A capacity below the count cuts the list down to its first entries.
    l.SetCapacity(3);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(l.Capacity(), 3);
    // The strings left are "x", "1" and "2", each a single UTF-16 unit, and each counts for 4
    // bytes.
    EXPECT_EQ(l.GetStrsMem(), 2 * 3 + 2 * 3);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.Capacity(), 0);
}

TEST(WordStringList, AddWordOnASortedListAddsNothing)
{
    TWordStringList l;
    l.Sorted = true;
    // The first word still gets into the empty list; the second, which sorts before it, is dropped
    // without an exception. Sorted lists are filled through Add or AddStrings.
    l.AddWord(QStringLiteral("b"));
    l.AddWord(QStringLiteral("a"));
    EXPECT_EQ(Contents(l), QStringList{"b"});
}

TEST(WordStringList, SortAndRemoveDuplicates)
{
    TWordStringList l;
    for (const char* w : {"b", "", "a", "", "a", "c", "b"})
        l.AddWord(QString::fromUtf8(w));
    l.Sort();
    EXPECT_EQ(Contents(l), (QStringList{"", "", "a", "a", "b", "b", "c"}));
    // Sorting first has put equal words side by side. The empty strings go as well, not just their
    // repeats, and the capacity shrinks to what is left.
    l.RemoveDuplicates();
    EXPECT_EQ(Contents(l), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(l.Capacity(), 3);

    TWordStringList merged;
    merged.Sorted = true;
    merged.AddStrings(QStringList{"z", "m", "a"});
    EXPECT_EQ(Contents(merged), (QStringList{"a", "m", "z"}));
    auto set = merged.AsSet();
    EXPECT_TRUE(set->Contains(QStringLiteral("m")));
    EXPECT_EQ(set->Count(), 3);
}

TEST(WordStringList, LargeListSortsAndSearches)
{
    TWordStringList l;
    // 7919 shares no factor with 20000, so the products modulo 20000 give each number from 0 to
    // 19999 once, in scattered order.
    for (int i = 0; i < 20000; ++i)
        l.AddWord(QString::number((i * 7919) % 20000));
    l.Sort();
    // The flag is set only once the order is true, since a search on a sorted list relies on it.
    l.Sorted = true;
    // The order is that of text, not of numbers, so "10" comes before "2". The strict comparison
    // also proves that no word occurs twice.
    for (int i = 1; i < l.Count(); ++i)
        ASSERT_LT(QString::compare(l[i - 1], l[i]), 0);
    EXPECT_GE(l.IndexOf(QStringLiteral("12345")), 0);
}

TEST(ScoredWordStringList, ScoreIsNeverCompared)
{
    TScoredWordStringList l;
    l.Sorted = true;
    l.Add(Scored("CAT", 80));
    // The same word with another score counts as present, and the stored score of 80 stays.
    EXPECT_EQ(l.Add(Scored("CAT", 20)), 0);
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l[0], Scored("CAT", 80));
    // Compared as plain strings, CA with unit 99 would follow CAT, because 99 is greater than the
    // code of T, 84. It comes first only because the score is left out.
    l.Add(Scored("CA", 99));
    EXPECT_EQ(l[0], Scored("CA", 99));
    // Against an empty string the result is the other's full length: three letters and the score
    // unit.
    EXPECT_EQ(l.CompareWords(Scored("CAT", 1), QString()), 4);
    EXPECT_EQ(l.CompareWords(QString(), Scored("CAT", 1)), -4);
    EXPECT_EQ(TabScoreToScored(QStringLiteral("CAT\t50")), Scored("CAT", 50));
    EXPECT_THROW(TabScoreToScored(QStringLiteral("CAT\tfifty")), EConvertError);
}

TEST(SortWordStringList, CaseInsensitiveOrderAndMerge)
{
    TSortWordStringList l;
    l.Sorted = true;
    for (const char* w : {"banana", "Apple", "apple", "cherry"})
        l.Add(QString::fromUtf8(w));
    // Apple and apple compare equal but are both kept. The check of entry 0 ignores case, so it
    // doesn't fix which of the two comes first.
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l[2], QStringLiteral("banana"));
    EXPECT_EQ(QString::compare(l[0], QStringLiteral("apple"), Qt::CaseInsensitive), 0);

    TSortWordStringList other;
    other.Sorted = true;
    for (const char* w : {"BANANA", "date"})
        other.Add(QString::fromUtf8(w));
    // Merging moves the words: the source is empty afterwards, and the count is 4 + 2 = 6 because
    // equal strings aren't joined.
    l.MergeInList(other);
    EXPECT_EQ(other.Count(), 0);
    ASSERT_EQ(l.Count(), 6);
    EXPECT_EQ(l[2], QStringLiteral("BANANA")); // the merged list's equal string first
    EXPECT_EQ(l[3], QStringLiteral("banana"));
    EXPECT_EQ(l[5], QStringLiteral("date"));

    TSortWordStringList empty;
    TSortWordStringList source;
    source.AddWord(QStringLiteral("x"));
    source.AddWord(QStringLiteral("y"));
    // Neither list was marked as sorted, yet the receiving one is after the merge. The source's
    // words were added in order already.
    empty.MergeInList(source);
    EXPECT_TRUE(empty.Sorted);
    EXPECT_EQ(empty.AsArray(), (QStringList{"x", "y"}));
    empty.SetCount(1);
    EXPECT_EQ(empty.AsArray(), QStringList{"x"});
}

TEST(TwoWordStringList, TextRoundTrip)
{
    TTwoWordStringList l;
    l.AddTwo(QStringLiteral("ABC"), QStringLiteral("D"));
    l.AddTwo(QStringLiteral("E"), QStringLiteral("F"));
    EXPECT_EQ(l.Text(), QStringLiteral("ABC=D\r\nE=F"));
    // The text replaces the old pairs. Blanks around both parts are trimmed, empty lines are
    // skipped, and lines may end in either style.
    l.SetText(QStringLiteral("  X = Y \n\n\r\n Ñ=N \r\n"));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.TwoWords(0).Comp, QStringLiteral("X"));
    EXPECT_EQ(l.TwoWords(0).Form, QStringLiteral("Y"));
    EXPECT_EQ(l.TwoWords(1).Comp, QStringLiteral("Ñ"));
    l.SetForm(1, QStringLiteral("NY"));
    EXPECT_EQ(l.TwoWordP(1)->Form, QStringLiteral("NY"));
    EXPECT_THROW(l.TwoWords(2), EListError);
}

TEST(TwoWordStringList, InvalidLineLeavesTheListAsItWas)
{
    TTwoWordStringList l;
    l.AddTwo(QStringLiteral("A"), QStringLiteral("B"));
    // Both texts start with a valid line, so a parser that stored pairs as it read them would
    // leave X=Y behind. The whole text has to be checked before the list changes.
    for (const char* bad : {"X=Y\n=Z", "X=Y\nnoequals"}) {
        try {
            l.SetText(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const SimpleMessageException& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("Mapa de letra no es válido. Cada línea debe tener la forma ABC = D."));
        }
        EXPECT_EQ(l.Text(), QStringLiteral("A=B"));
    }
}

TEST(TwoWordStringList, SortedPairsReuseEntries)
{
    TTwoWordStringList l;
    l.SetSorted(true);
    l.AddTwo(QStringLiteral("b"), QStringLiteral("1"));
    l.AddTwo(QStringLiteral("a"), QStringLiteral("2"));
    // The first word alone identifies a pair: adding b again returns its index and overwrites the
    // form 1 with 3.
    EXPECT_EQ(l.AddTwo(QStringLiteral("b"), QStringLiteral("3")), 1);
    EXPECT_EQ(l.Text(), QStringLiteral("a=2\r\nb=3"));
    EXPECT_EQ(l.IndexOf(QStringLiteral("B")), -1); // ordinal, case-sensitive
    // A position chosen by the caller could break the order, so a sorted list refuses it.
    EXPECT_THROW(l.InsertTwo(QStringLiteral("c"), QStringLiteral("4"), 0), EListError);
}

TEST(TwoWordStringList, ASortedListWithDuplicatesFindsTheFirstOfEqualEntries)
{
    TTwoWordStringList l;
    l.SetSorted(true);
    l.Duplicates = TDuplicates::dupAccept;
    l.AddTwo(QStringLiteral("A"), QStringLiteral("a"));
    l.AddTwo(QStringLiteral("C"), QStringLiteral("c"));
    // Each duplicate goes before the ones already there.
    for (const char* form : {"1", "2", "3", "4"})
        l.AddTwo(QStringLiteral("B"), QString::fromLatin1(form));
    ASSERT_EQ(l.Count(), 6);
    int index = -1;
    // The entries are A, then B with forms 4, 3, 2 and 1, then C. The search must go on to the
    // first B at 1 instead of stopping at any equal one. BB falls after the last B at 4, hence 5.
    EXPECT_TRUE(l.Find(QStringLiteral("B"), index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(l.TwoWords(index).Form, QStringLiteral("4"));
    EXPECT_FALSE(l.Find(QStringLiteral("BB"), index));
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(l.Find(QStringLiteral("0"), index));
    EXPECT_EQ(index, 0);

    // Without duplicates a word is found where it stands.
    TTwoWordStringList once;
    once.SetSorted(true);
    for (const char* w : {"D", "B", "A", "C", "B"})
        once.AddTwo(QString::fromLatin1(w), QString());
    ASSERT_EQ(once.Count(), 4);
    EXPECT_TRUE(once.Find(QStringLiteral("B"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(once.Find(QStringLiteral("E"), index));
    // A word beyond the last entry gives the count itself, which is a valid place to insert but
    // not to read.
    EXPECT_EQ(index, 4);
}

TEST(TwoWordStringList, SaveToMappingFileInAnsiCodePage)
{
    TTwoWordStringList l;
    l.AddTwo(QStringLiteral("É"), QStringLiteral("E"));
    const QString path = test::TempDir() + QStringLiteral("/map.txt");
    l.SaveToMappingFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // É is the single byte C9, where UTF-8 would take two. Unlike Text(), the file also has a line
    // break after the last pair.
    EXPECT_EQ(f.readAll(), QByteArray("\xC9=E\r\n"));
    EXPECT_THROW(l.SaveToMappingFile(test::TempDir() + QStringLiteral("/missing/dir/map.txt")), SimpleMessageException);
}

TEST(IntList, SortSearchAndStrings)
{
    TIntList l;
    l.Add(30, QStringLiteral("c"), 3);
    l.Add(10, QStringLiteral("a"), 1);
    // This overload takes over the item through the unique_ptr.
    l.Add(std::make_unique<TIntItem>(TIntItem{20, QStringLiteral("b"), 2}));
    // SortKeys orders the items by their integer and sets Sorted itself. The misses below cover a
    // gap between keys, 25, and a key past the end, 99.
    l.SortKeys();
    EXPECT_TRUE(l.Sorted);
    EXPECT_EQ(l.IndexOf(20), 1);
    EXPECT_EQ(l.IndexOf(25), -1);
    EXPECT_EQ(l.IndexOf(99), -1);
    EXPECT_EQ(l.IndexOfString(QStringLiteral("c")), 2);
    EXPECT_EQ(l.IndexOfString(QStringLiteral("C")), -1);
    l.SetString(0, QStringLiteral("z"));
    EXPECT_EQ(l.GetString(0), QStringLiteral("z"));
    EXPECT_THROW(l.GetString(3), EArgumentOutOfRangeException);
    EXPECT_THROW(l.SetString(-1, QString()), EArgumentOutOfRangeException);
}

TEST(StringSet, FromFilesWithAndWithoutByteOrderMark)
{
    const QString ansi = test::TempDir() + QStringLiteral("/ansi.txt");
    const QString utf16 = test::TempDir() + QStringLiteral("/utf16.txt");
    {
        // The files live in an inner block so that their destructors flush and close them before
        // the set reads them.
        QFile f(ansi);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("caf\xE9\r\nParis\r\n");
        QFile g(utf16);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        // FF FE marks little-endian UTF-16; 16 04 is then U+0416, the letter Ж, followed by a line
        // feed. The lengths are explicit because the data contains a zero byte.
        g.write(QByteArray("\xFF\xFE", 2) + QByteArray("\x16\x04\n\0", 4));
    }
    auto set = TStringSet::CreateFromFile(ansi);
    EXPECT_EQ(set->Count(), 2);
    EXPECT_TRUE(set->Contains(QStringLiteral("café")));
    // The word is tried as given and in lower case: CAFÉ matches through café, and Paris matches
    // as it stands. Contains alone is exact.
    EXPECT_TRUE(set->ContainsOrLower(QStringLiteral("CAFÉ")));
    EXPECT_FALSE(set->Contains(QStringLiteral("paris")));
    EXPECT_TRUE(set->ContainsOrLower(QStringLiteral("Paris")));
    set->AddFile(utf16);
    EXPECT_TRUE(set->Contains(QStringLiteral("Ж")));
    EXPECT_THROW(set->AddFile(test::TempDir() + QStringLiteral("/none.txt")), SimpleMessageException);
}

TEST(StringListHelpers, CountDeleteAndClear)
{
    TCountedStringList counts;
    AddOrCount(counts, QStringLiteral("Sol"));
    AddOrCount(counts, QStringLiteral("sol"));
    AddOrCount(counts, QStringLiteral("luna"));
    ASSERT_EQ(counts.size(), 2u);
    // Case is ignored, so sol raises the count of the entry made by Sol.
    EXPECT_EQ(counts[0].second, 2);
    QStringList list{"Uno", "dos"};
    DeleteString(list, QStringLiteral("UNO"));
    EXPECT_EQ(list, QStringList{"dos"});
    QStringList many;
    for (int i = 0; i < 51; ++i)
        many.append(QString::number(i));
    ClearStrings(many);
    EXPECT_TRUE(many.isEmpty());
}
