/*
 * Holds word lists, string pairs, integer-keyed items and string sets, and converts some of them
 * from and to text. In the word lists the vector's size is the capacity, and m_count tells how
 * many leading slots are live. A sorted word list is searched and extended by CompareWords, for
 * which the derived lists have their own versions, so its entries must already stand in that order
 * when the Sorted flag is set. The pair and integer lists keep their own sorted state and have the
 * same need before a search.
 */
#include "base/WordStringLists.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "platform/Locale.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace qlx {

namespace {

[[noreturn]] void IndexError(int index)
{
    throw EListError(QStringLiteral("Índice de lista fuera de los límites (%1)").arg(index));
}

// The lines of a text file: a byte-order mark picks UTF-8 or UTF-16,
// otherwise the bytes are in the system's ANSI code page.
QStringList ReadTextFileLines(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw SimpleMessageException(
            QStringLiteral("No se puede abrir el archivo \"%1\". %2").arg(fileName, SpanishReason(file.errorString())));
    const QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    else if (bytes.startsWith("\xFE\xFF")) {
        // Swapping the bytes of each pair turns big-endian text into the little-endian order read
        // above; an odd last byte is left out by size / 2.
        QByteArray swapped = bytes.mid(2);
        for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
            std::swap(swapped[i], swapped[i + 1]);
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(swapped.constData()), swapped.size() / 2);
    } else {
        text = CharsetToString(bytes, kCharsetAnsi);
    }
    // "\r\n" stands first so that a Windows line end counts as one break, not two.
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(kLineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line
    return lines;
}

} // namespace

// ---------------------------------------------------------------- TWordStringList

void TWordStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= m_count)
        IndexError(index);
}

const QString& TWordStringList::Get(int index) const
{
    CheckIndex(index);
    return m_list[size_t(index)];
}

void TWordStringList::Put(int index, const QString& s)
{
    CheckIndex(index);
    m_list[size_t(index)] = s;
}

void TWordStringList::SetCapacity(int capacity)
{
    if (capacity < 0)
        throw EListError(QStringLiteral("Capacidad de lista fuera de los límites (%1)").arg(capacity));
    // Shrinking below the count drops the entries at the end; RemoveDuplicates uses this to cut
    // its list and lower m_count.
    if (capacity < m_count)
        m_count = capacity;
    m_list.resize(size_t(capacity));
    m_list.shrink_to_fit();
}

void TWordStringList::Grow()
{
    const int capacity = Capacity();
    // From empty the steps are 1000, 2500, 4750; the constant lets a capacity of 0 grow, and the
    // half makes growth rarer as the list gets longer.
    SetCapacity(capacity + capacity / 2 + 1000);
}

int TWordStringList::Add(const QString& s)
{
    int index = m_count;
    if (Sorted && m_count > 0) {
        // Find sets index to the place of s whether or not it is there; a duplicate that is not
        // allowed gives back the index of the existing entry.
        if (Find(s, index) && !AllowDuplicates)
            return index;
    }
    if (m_count == Capacity())
        Grow();
    // Opens a gap at index by moving the tail up one slot, which needs the spare slot ensured
    // above; when index is m_count nothing moves.
    std::move_backward(m_list.begin() + index, m_list.begin() + m_count, m_list.begin() + m_count + 1);
    m_list[size_t(index)] = s;
    ++m_count;
    return index;
}

void TWordStringList::AddWord(const QString& s)
{
    // Appending skips the search for a place, so a sorted list that already has entries is left as
    // it is to keep its order.
    if (Sorted && m_count > 0)
        return;
    if (m_count == Capacity())
        Grow();
    m_list[size_t(m_count++)] = s;
}

void TWordStringList::AddStrings(const TWordStringList& strings)
{
    if (m_count + strings.Count() > Capacity())
        SetCapacity(Capacity() + strings.Count());
    for (int i = 0; i < strings.Count(); ++i)
        Add(strings.m_list[size_t(i)]);
}

void TWordStringList::AddStrings(const QStringList& strings)
{
    if (m_count + strings.size() > Capacity())
        SetCapacity(Capacity() + int(strings.size()));
    for (const QString& s : strings)
        Add(s);
}

void TWordStringList::Clear()
{
    m_list.clear();
    m_list.shrink_to_fit();
    m_count = 0;
}

void TWordStringList::Delete(int index)
{
    // A negative index is ignored, so the -1 of a failed IndexOf can be passed on; an index past
    // the end raises EListError.
    if (index < 0)
        return;
    CheckIndex(index);
    std::move(m_list.begin() + index + 1, m_list.begin() + m_count, m_list.begin() + index);
    // Empties the freed slot, which stays as spare capacity, so that it does not hold on to the
    // old text.
    m_list[size_t(--m_count)] = QString();
}

int TWordStringList::IndexOf(const QString& s) const
{
    // The flag also decides letter case: a sorted list matches by CompareWords, an unsorted one
    // ignores case and is searched from the start.
    if (Sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < m_count; ++i)
        if (QString::compare(m_list[size_t(i)], s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TWordStringList::Insert(int, const QString&)
{
    throw EListError(QStringLiteral("insert not implemented"));
}

int TWordStringList::CompareWords(const QString& a, const QString& b) const
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

void TWordStringList::QuickSort(int l, int r)
{
    int i = l;
    do {
        i = l;
        int j = r;
        // A copy, since the swaps below can move the entry it came from.
        const QString pivot = m_list[size_t((l + r) >> 1)];
        do {
            while (CompareWords(m_list[size_t(i)], pivot) < 0)
                ++i;
            while (CompareWords(m_list[size_t(j)], pivot) > 0)
                --j;
            if (i <= j) {
                std::swap(m_list[size_t(i)], m_list[size_t(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        // The left part is sorted by recursion, the right part by the next round. For c, a, b the
        // pivot a gives a, c, b with i = 1 and j = 0; the next round then sorts c, b.
        if (l < j)
            QuickSort(l, j);
        l = i;
    } while (i < r);
}

bool TWordStringList::Find(const QString& s, int& index) const
{
    return FindInOrder(
        m_count, [&](int mid) { return CompareWords(m_list[size_t(mid)], s); }, index);
}

void TWordStringList::Sort()
{
    // The Sorted flag is tested but not set here; setting it afterwards is up to the caller.
    if (!Sorted && m_count > 1)
        QuickSort(0, m_count - 1);
}

void TWordStringList::RemoveDuplicates()
{
    if (m_count < 2)
        return;
    int kept = 0;
    QString last;
    for (int i = 0; i < m_count; ++i) {
        // Compares with the last kept entry, so equal entries must be neighbours, as after Sort:
        // a, a, b becomes a, b. As last starts empty, empty strings at the front go too.
        if (CompareWords(m_list[size_t(i)], last) == 0)
            continue;
        last = m_list[size_t(i)];
        m_list[size_t(kept++)] = last;
    }
    SetCapacity(kept);
}

int32_t TWordStringList::GetStrsMem() const
{
    int64_t total = 0;
    // Two bytes per UTF-16 unit plus a two-byte terminator: "CAT" counts 8. The sum is 64-bit and
    // capped on return.
    for (int i = 0; i < m_count; ++i)
        total += 2 * int64_t(m_list[size_t(i)].size()) + 2;
    return int32_t(std::min<int64_t>(total, INT32_MAX));
}

std::unique_ptr<TStringSet> TWordStringList::AsSet() const
{
    auto set = std::make_unique<TStringSet>();
    set->Reserve(m_count);
    for (int i = 0; i < m_count; ++i)
        set->Add(m_list[size_t(i)]);
    return set;
}

QStringList TWordStringList::AsArray() const
{
    return QStringList(m_list.begin(), m_list.begin() + m_count);
}

void TWordStringList::Remove(const QString& s)
{
    const int index = IndexOf(s);
    if (index >= 0)
        Delete(index);
}

int TWordStringList::AddInt(const QString& s, int)
{
    return Add(s);
}

// ------------------------------------------------------------ TSortWordStringList

TSortWordStringList::TSortWordStringList()
    : m_collator(UserLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

int TSortWordStringList::CompareLoose(const QString& a, const QString& b) const
{
    return m_collator.compare(a, b);
}

int TSortWordStringList::CompareWords(const QString& a, const QString& b) const
{
    const int c = CompareLoose(a, b);
    // Words that collate alike are told apart by their code units, so "ANA" comes before "ana" and
    // different texts do not give 0.
    return c != 0 ? c : QString::compare(a, b, Qt::CaseSensitive);
}

void TSortWordStringList::SetCount(int count)
{
    if (count < 0)
        throw EListError(QStringLiteral("Cantidad de lista fuera de los límites (%1)").arg(count));
    if (count > Capacity())
        SetCapacity(count);
    // Slots between the old and the new count become entries with whatever they hold, empty
    // strings after a resize; filling them is up to the caller.
    m_count = count;
}

// Merges two lists that are both in CompareLoose order in one pass, keeps duplicates and leaves l
// empty. {b, d} with {a, b, c} gives a, b, b, c, d, where on a tie the entry of l comes first.
void TSortWordStringList::MergeInList(TWordStringList& l)
{
    const int other = l.Count();
    if (other == 0)
        return;
    std::vector<QString> merged;
    merged.reserve(size_t(m_count + other));
    if (m_count == 0) {
        for (int i = 0; i < other; ++i)
            merged.push_back(l.Get(i));
        // The order is taken over from l, so l must be sorted even when this list is empty.
        Sorted = true;
    } else {
        int i = 0, j = 0;
        while (i < m_count && j < other) {
            if (CompareLoose(l.Get(j), m_list[size_t(i)]) <= 0)
                merged.push_back(l.Get(j++));
            else
                merged.push_back(std::move(m_list[size_t(i++)]));
        }
        while (i < m_count)
            merged.push_back(std::move(m_list[size_t(i++)]));
        while (j < other)
            merged.push_back(l.Get(j++));
    }
    l.Clear();
    m_count = int(merged.size());
    m_list = std::move(merged);
}

// ---------------------------------------------------------- TScoredWordStringList

int TScoredWordStringList::CompareWords(const QString& a, const QString& b) const
{
    return CompareEntries(a, b);
}

// An entry is a word followed by one character that holds its score, as TabScoreToScored builds
// it. The last character of the shorter entry is left out and equal beginnings are ordered by
// length, so CAT with score 50 equals CAT with score 80, and both come before CATS. An empty entry
// comes first.
int TScoredWordStringList::CompareEntries(QStringView a, QStringView b)
{
    if (b.isEmpty())
        return int(a.size());
    if (a.isEmpty())
        return -int(b.size());
    const qsizetype n = std::min(a.size(), b.size()) - 1;
    const int c = a.left(n).compare(b.left(n), Qt::CaseSensitive);
    if (c != 0)
        return c;
    return int(a.size() - b.size());
}

void SortInUserOrder(QStringList& list)
{
    // The list stays empty and serves for its CompareWords, so the collator is set up once per
    // call.
    const TSortWordStringList order;
    std::stable_sort(list.begin(), list.end(),
                     [&order](const QString& a, const QString& b) { return order.CompareWords(a, b) < 0; });
}

QString TabScoreToScored(const QString& text)
{
    const qsizetype tab = text.indexOf(u'\t');
    const QString word = tab < 0 ? QString() : text.left(tab);
    const QString scoreText = tab < 0 ? text : text.mid(tab + 1);
    bool ok = false;
    const int score = scoreText.trimmed().toInt(&ok, 10);
    if (!ok || tab < 0 || score < 0 || score > 0xFFFF)
        throw EConvertError(QStringLiteral("'%1' no es un número entero válido").arg(scoreText));
    // "CAT", a tab and "50" become CAT plus the character with code 50; the limit 0xFFFF is what
    // one UTF-16 unit can hold.
    return word + QChar(char16_t(score));
}

// ------------------------------------------------------------- TNonAnsiStringList

void TNonAnsiStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
}

const QString& TNonAnsiStringList::Get(int index) const
{
    CheckIndex(index);
    return m_items[size_t(index)].Comp;
}

void TNonAnsiStringList::SetSorted(bool sorted)
{
    // Find needs the order, so switching the flag on sorts first; switching it off leaves the
    // entries where they are.
    if (sorted && !m_sorted)
        Sort();
    m_sorted = sorted;
}

int TNonAnsiStringList::Add(const QString& s)
{
    int index = Count();
    // The Duplicates rule applies to a sorted list; an unsorted one appends without looking.
    if (m_sorted && Find(s, index)) {
        if (Duplicates == TDuplicates::dupIgnore)
            return index;
        if (Duplicates == TDuplicates::dupError)
            throw EListError(QStringLiteral("La lista de cadenas no admite duplicados"));
    }
    m_items.insert(m_items.begin() + index, TStringRec{s, QString()});
    return index;
}

void TNonAnsiStringList::Insert(int index, const QString& s)
{
    if (m_sorted)
        throw EListError(QStringLiteral("Operación no permitida en una lista ordenada"));
    if (index < 0 || index > Count())
        IndexError(index);
    m_items.insert(m_items.begin() + index, TStringRec{s, QString()});
}

void TNonAnsiStringList::Delete(int index)
{
    CheckIndex(index);
    m_items.erase(m_items.begin() + index);
}

void TNonAnsiStringList::Clear()
{
    m_items.clear();
}

int TNonAnsiStringList::IndexOf(const QString& s) const
{
    if (m_sorted) {
        int index = 0;
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)].Comp == s)
            return i;
    return -1;
}

bool TNonAnsiStringList::Find(const QString& s, int& index) const
{
    return FindInOrder(
        Count(), [&](int i) { return QString::compare(m_items[size_t(i)].Comp, s, Qt::CaseSensitive); }, index,
        Duplicates == TDuplicates::dupAccept);
}

void TNonAnsiStringList::Sort()
{
    // Stable, so pairs with the same Comp keep their order of entry.
    std::stable_sort(m_items.begin(), m_items.end(), [](const TStringRec& a, const TStringRec& b) {
        return QString::compare(a.Comp, b.Comp, Qt::CaseSensitive) < 0;
    });
}

QStringList TNonAnsiStringList::Strings() const
{
    QStringList out;
    out.reserve(Count());
    for (const TStringRec& r : m_items)
        out.append(r.Comp);
    return out;
}

// ------------------------------------------------------------- TTwoWordStringList

int TTwoWordStringList::AddTwo(const QString& s, const QString& s2)
{
    const int index = Add(s);
    // On a sorted list with dupIgnore, Add returns the entry already there, so the newer form
    // replaces the old one: A=1 then A=2 leaves A=2.
    m_items[size_t(index)].Form = s2;
    return index;
}

void TTwoWordStringList::InsertTwo(const QString& s, const QString& s2, int index)
{
    Insert(index, s);
    m_items[size_t(index)].Form = s2;
}

TStringRec TTwoWordStringList::TwoWords(int index) const
{
    CheckIndex(index);
    return m_items[size_t(index)];
}

TStringRec* TTwoWordStringList::TwoWordP(int index)
{
    CheckIndex(index);
    // Points into the list's storage, so adding or deleting entries can end its validity; changing
    // Comp in a sorted list would break the order Find needs.
    return &m_items[size_t(index)];
}

void TTwoWordStringList::SetForm(int index, const QString& s)
{
    CheckIndex(index);
    m_items[size_t(index)].Form = s;
}

QString TTwoWordStringList::Text() const
{
    QStringList lines;
    lines.reserve(Count());
    for (const TStringRec& r : m_items)
        lines.append(r.Comp + u'=' + r.Form);
    return lines.join(QStringLiteral("\r\n"));
}

void TTwoWordStringList::SetText(const QString& text)
{
    // Lines go into a temporary list with the same rules, so a bad line or a refused duplicate
    // raises before the current entries are touched.
    TTwoWordStringList parsed;
    parsed.Duplicates = Duplicates;
    parsed.m_sorted = m_sorted;
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = text.trimmed().split(kLineBreak);
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(u'=');
        const QString first = eq < 0 ? QString() : line.left(eq).trimmed();
        if (first.isEmpty())
            throw SimpleMessageException(
                QStringLiteral("Mapa de letra no es válido. Cada línea debe tener la forma ABC = D."));
        // Split at the first "=": "AB = C=D" gives AB and "C=D", and "AB =" gives an empty form.
        parsed.AddTwo(first, line.mid(eq + 1).trimmed());
    }
    m_items = std::move(parsed.m_items);
}

void TTwoWordStringList::SaveToMappingFile(const QString& fileName) const
{
    QString text;
    for (const TStringRec& r : m_items)
        text += r.Comp + u'=' + r.Form + QStringLiteral("\r\n");
    TCheckedSaveFile file(fileName);
    // The steps run left to right and stop at the first failure, so commit is reached after open
    // and write have succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(StringToCharset(text, kCharsetAnsi)) < 0 || !file.commit())
        throw SimpleMessageException(QStringLiteral("No se puede escribir el archivo \"%1\". %2")
                                         .arg(fileName, SpanishReason(file.errorString())));
}

// ----------------------------------------------------------------------- TIntList

TIntItem& TIntList::Item(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return *m_items[size_t(index)];
}

const TIntItem& TIntList::Item(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return *m_items[size_t(index)];
}

int TIntList::Add(int32_t key, const QString& s, int32_t obj)
{
    return Add(std::make_unique<TIntItem>(TIntItem{key, s, obj}));
}

int TIntList::Add(std::unique_ptr<TIntItem> item)
{
    // Goes to the end whatever its key, so SortKeys must run before the next IndexOf. Items are
    // held by pointer, so references from Item survive growth and sorting.
    m_items.push_back(std::move(item));
    return Count() - 1;
}

void TIntList::SortKeys()
{
    if (Count() > 1)
        std::sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) { return a->Key < b->Key; });
    Sorted = true;
}

int TIntList::IndexOf(int32_t key) const
{
    // A binary search, which needs the items in key order; with repeated keys it gives the first
    // of them.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), key,
                                     [](const std::unique_ptr<TIntItem>& item, int32_t k) { return item->Key < k; });
    return (it != m_items.end() && (*it)->Key == key) ? int(it - m_items.begin()) : -1;
}

int TIntList::IndexOfString(const QString& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_items[size_t(i)]->S == s)
            return i;
    return -1;
}

QString TIntList::GetString(int index) const
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("Argumento fuera de rango"));
    return m_items[size_t(index)]->S;
}

void TIntList::SetString(int index, const QString& value)
{
    if (index < 0 || index >= Count())
        throw EArgumentOutOfRangeException(QStringLiteral("Argumento fuera de rango"));
    m_items[size_t(index)]->S = value;
}

// --------------------------------------------------------------------- TStringSet

std::unique_ptr<TStringSet> TStringSet::CreateFromFile(const QString& fileName)
{
    auto set = std::make_unique<TStringSet>();
    set->AddFile(fileName);
    return set;
}

void TStringSet::AddFile(const QString& fileName)
{
    const QStringList lines = ReadTextFileLines(fileName);
    m_set.reserve(m_set.size() + lines.size());
    // Lines are kept as read, without trimming, and repeated ones collapse.
    for (const QString& line : lines)
        m_set.insert(line);
}

bool TStringSet::ContainsOrLower(const QString& s) const
{
    // The lower-case try goes one way: a stored "casa" is found for "CASA", but a stored "CASA" is
    // not found for "casa".
    return m_set.contains(s) || m_set.contains(UserLowerCase(s));
}

// ------------------------------------------------------------------------ helpers

void AddOrCount(TCountedStringList& list, const QString& s)
{
    for (auto& [text, count] : list)
        if (QString::compare(text, s, Qt::CaseInsensitive) == 0) {
            // The first spelling stays: "Sol" then "SOL" leaves "Sol" with a count of 2.
            ++count;
            return;
        }
    list.emplace_back(s, 1);
}

void ClearStrings(QStringList& list)
{
    if (list.size() < 51) {
        while (!list.isEmpty())
            list.removeLast();
    } else {
        list.clear();
    }
}

void DeleteString(QStringList& list, const QString& s)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (QString::compare(list[i], s, Qt::CaseInsensitive) == 0) {
            list.removeAt(i);
            // Returning here limits the deletion to the first match, so later ones stay in the
            // list.
            return;
        }
}

} // namespace qlx
