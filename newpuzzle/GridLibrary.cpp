/*
 * Keeps a list of grid patterns in memory, ordered by name, and reads and writes it as one binary
 * library file. A load takes the whole file as bytes, walks them with a bounds-checked reader,
 * makes patterns that point into those bytes, and sorts them by name with digit runs compared as
 * numbers. Searching, adding, deleting and renaming rely on that order, so appended patterns must
 * be sorted first. Edits change memory only; saving builds the complete file image and then
 * replaces the file. HasExtra links both directions: a load sets it from the header, a pattern
 * with clue records turns it on, and saving then writes the extra fields for every pattern.
 */
#include "newpuzzle/GridLibrary.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/Hourglass.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/Locale.h"
#include "platform/MsgBox.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>

namespace qlx {

namespace {

// The hourglass cursor for the time of a load.
struct TBusy {
    TSavedCursor saved;
    TBusy() { BeginHourglass(saved); }
    // Runs during unwinding too, so the cursor comes back when a load throws on a damaged file.
    ~TBusy() { EndHourglass(saved); }
};

} // namespace

QString InvalidGridLibraryText()
{
    return QStringLiteral("Invalid grid library");
}

QString DefaultNameTemplateText()
{
    return QStringLiteral("%W palabras, %C letras");
}

// ---------------------------------------------------------------- name order

namespace {

// Only ASCII digits count, because the caller compares runs by length and then by code unit.
// Digits of other scripts are ordered as plain text.
inline bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

// Orders names by alternating text and digit runs, returning -1, 0 or 1. "Grid 9" comes before
// "Grid 10": the first difference is at index 5, and one significant digit is fewer than two. Zero
// does not mean identical strings: "a07" and "a7" compare equal, so callers that need the exact
// name must test it as well.
int ComparePatternNames(QStringView av, QStringView bv)
{
    const char16_t* a = av.utf16();
    const char16_t* b = bv.utf16();
    const qsizetype na = av.size(), nb = bv.size();
    // Over an equal start the order cannot be decided; it restarts at the
    // beginning of the digit run the first difference lies in, if any.
    qsizetype i = 0;
    const qsizetype common = std::min(na, nb);
    // Four code units at a time over the common start.
    while (i + 4 <= common) {
        uint64_t x, y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y)
            break;
        i += 4;
    }
    while (i < common && a[i] == b[i])
        ++i;
    // Backs up to the start of the number, as its length matters. For "a12" and "a125" the common
    // part ends at index 3, and going back to 1 lets 12 be compared with 125. Testing a alone is
    // enough, since both names are equal before i.
    while (i > 0 && IsDigit(a[i - 1]))
        --i;
    qsizetype j = i;
    while (true) {
        // A name that runs out first sorts first; both running out together means equal.
        const bool endA = i == na, endB = j == nb;
        if (endA || endB)
            return endA && endB ? 0 : endA ? -1 : 1;
        // Where one name has a digit and the other has text, the digit sorts first.
        const bool da = IsDigit(a[i]), db = IsDigit(b[j]);
        if (da != db)
            return da ? -1 : 1;
        if (da) {
            // By value at any length: leading zeros do not count, a longer
            // run of significant digits is the larger number.
            while (i < na && a[i] == u'0' && i + 1 < na && IsDigit(a[i + 1]))
                ++i;
            while (j < nb && b[j] == u'0' && j + 1 < nb && IsDigit(b[j + 1]))
                ++j;
            qsizetype ei = i, ej = j;
            while (ei < na && IsDigit(a[ei]))
                ++ei;
            while (ej < nb && IsDigit(b[ej]))
                ++ej;
            // Without leading zeros, more digits means a larger value, so no conversion is needed
            // and no number can overflow.
            if (ei - i != ej - j)
                return ei - i < ej - j ? -1 : 1;
            for (; i < ei; ++i, ++j) {
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
            }
            j = ej;
        } else {
            while (i < na && j < nb && !IsDigit(a[i]) && !IsDigit(b[j])) {
                if (a[i] != b[j])
                    return a[i] < b[j] ? -1 : 1;
                ++i;
                ++j;
            }
            // The text runs matched as far as both went. If just one of them ended here, at a
            // digit or at the end of its name, it is the shorter run and sorts first.
            const bool runEndA = i == na || IsDigit(a[i]);
            const bool runEndB = j == nb || IsDigit(b[j]);
            if (runEndA != runEndB)
                return runEndA ? -1 : 1;
        }
    }
}

// ---------------------------------------------------------------- pattern list

QStringList TPatternList::Names() const
{
    QStringList names;
    names.reserve(qsizetype(m_items.size()));
    for (const Item& it : m_items)
        names << it.name;
    return names;
}

// Inserts after the names that compare equal, so among them the newest is last. The list must
// already be in order, and pat must not be null, as its content is moved out. Returns the index
// the pattern landed on, which shifts all later ones by one.
int TPatternList::Add(const QString& name, std::unique_ptr<TGridPattern> pat)
{
    auto at = std::upper_bound(m_items.begin(), m_items.end(), name,
                               [](const QString& n, const Item& it) { return ComparePatternNames(n, it.name) < 0; });
    at = m_items.insert(at, Item{name, std::move(*pat)});
    return int(at - m_items.begin());
}

// Puts the pattern at the end without regard to order. Sort has to run before Add or IndexOf is
// used, because both do a binary search.
void TPatternList::Append(const QString& name, std::unique_ptr<TGridPattern> pat)
{
    m_items.push_back(Item{name, std::move(*pat)});
}

void TPatternList::Append(QString&& name, TGridPattern&& pat)
{
    m_items.push_back(Item{std::move(name), std::move(pat)});
}

// Names that compare equal, such as "a7" and "a07", keep their relative order because the sort is
// stable.
void TPatternList::Sort()
{
    const auto less = [](const Item& x, const Item& y) {
        return ComparePatternNames(x.name, y.name) < 0;
    };
    // Files this program wrote are in order already: one pass tells.
    if (!std::is_sorted(m_items.begin(), m_items.end(), less))
        std::stable_sort(m_items.begin(), m_items.end(), less);
}

// Gives the first index whose name compares equal, or -1. The stored name can still differ in
// leading zeros, so Delete and Rename of the library walk on from here and check the exact text.
int TPatternList::IndexOf(const QString& name) const
{
    auto at = std::lower_bound(m_items.begin(), m_items.end(), name,
                               [](const Item& it, const QString& n) { return ComparePatternNames(it.name, n) < 0; });
    if (at == m_items.end() || ComparePatternNames(at->name, name) != 0)
        return -1;
    return int(at - m_items.begin());
}

void TPatternList::Delete(int i)
{
    m_items.erase(m_items.begin() + i);
}

// Moves the pattern out but leaves its item in place, so indexes stay valid while a caller loops.
// A second call for the same item gives null; an index outside the list throws from at().
std::unique_ptr<TGridPattern> TPatternList::Take(int i)
{
    Item& it = m_items.at(size_t(i));
    if (it.taken)
        return nullptr;
    it.taken = true;
    auto out = std::make_unique<TGridPattern>(std::move(it.pat));
    out->Own(); // it outlives this list's bytes
    return out;
}

// ---------------------------------------------------------------- file reading

namespace {

// Reads the file's bytes; every count and length is checked against what
// is left before it is used, and anything that does not fit is a damaged
// library.
class TGlbReader {
public:
    explicit TGlbReader(const QByteArray& bytes)
        : m_p(bytes.constData())
        , m_n(bytes.size())
    {
    }

    qint64 Left() const { return m_n - m_pos; }
    uint8_t U8()
    {
        Need(1);
        return uint8_t(m_p[m_pos++]);
    }
    uint16_t U16()
    {
        Need(2);
        const uint16_t v = qFromLittleEndian<uint16_t>(m_p + m_pos);
        m_pos += 2;
        return v;
    }
    uint32_t U32()
    {
        Need(4);
        const uint32_t v = qFromLittleEndian<uint32_t>(m_p + m_pos);
        m_pos += 4;
        return v;
    }
    // Returns a pointer into the reader's bytes, not a copy, so it is valid only as long as they
    // are. The text it points at has no terminating zero.
    const char* Take(qint64 n)
    {
        Need(n);
        const char* at = m_p + m_pos;
        m_pos += n;
        return at;
    }

    [[noreturn]] static void Damaged() { throw EInOutError(InvalidGridLibraryText()); }

private:
    void Need(qint64 n) const
    {
        // Compares n with what is left instead of adding it to the position, so a huge length
        // cannot overflow the sum.
        if (n < 0 || n > Left())
            Damaged();
    }
    const char* m_p;
    qint64 m_n;
    qint64 m_pos = 0;
};

// The two flags are independent. With extra, each record ends in a length and a block of extra
// bytes; format10 makes names UTF-8 instead of ANSI and, together with extra, puts a version byte
// before that length.
struct TGlbHeader {
    bool format10 = false;
    bool extra = false;
};

TGlbHeader ReadHeader(TGlbReader& r)
{
    switch (r.U32()) {
    case GlbMagic4: return {false, false};
    case GlbMagic4Extra: return {false, true};
    case GlbMagic10: return {true, false};
    case GlbMagic10Extra: return {true, true};
    default: TGlbReader::Damaged();
    }
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("No se puede abrir el archivo ") + fileName + QStringLiteral(": ")
                          + SpanishReason(f.errorString()));
    return f.readAll();
}

// Pads each side to two characters, so sorting the text follows the numbers for sides below 100: "
// 9x 9" comes before "15x15", where an unpadded "9x9" would come after it.
QString SizeText(int w, int h)
{
    return QStringLiteral("%1x%2").arg(w, 2).arg(h, 2);
}

// Counts UTF-8 bytes, not characters, so "ñ" takes two. Names have to pass this before AppendName,
// which stores the length in 16 bits without a check of its own.
void CheckNameLength(const QString& name)
{
    if (name.toUtf8().size() > MaxGlbNameBytes)
        throw SimpleMessageException(QStringLiteral("El nombre es demasiado largo para guardarlo en la biblioteca de "
                                                    "grilla (más de %1 bytes).")
                                         .arg(MaxGlbNameBytes));
}

void AppendU16(QByteArray& out, uint16_t v)
{
    char b[2];
    qToLittleEndian<uint16_t>(v, b);
    out.append(b, 2);
}

void AppendU32(QByteArray& out, uint32_t v)
{
    char b[4];
    qToLittleEndian<uint32_t>(v, b);
    out.append(b, 4);
}

void AppendName(QByteArray& out, const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    AppendU16(out, uint16_t(utf8.size()));
    out.append(utf8);
}

} // namespace

// ---------------------------------------------------------------- library

TGridLibrary::TGridLibrary(const QString& AFile)
    : F(AFile)
{
}

// Accepts both kinds of slash and cuts at the last dot only: "a/b\c.d.glb" gives "c.d". A name
// without a dot is returned whole.
QString TGridLibrary::LibraryName() const
{
    QString name = F;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

void TGridLibrary::LoadFromFile()
{
    LoadFromFile(QPoint(0, 0));
}

// A size with x equal to 0 loads all patterns; otherwise only those of exactly that width and
// height are kept. The old list is dropped first, so a missing file or a failed load leaves it
// empty.
void TGridLibrary::LoadFromFile(QPoint ASize)
{
    Patterns.Clear();
    if (!QFileInfo::exists(F))
        return;
    TBusy busy;
    Load(ASize, false, nullptr);
}

// Serves three callers: a full load, a count of sizes (sizesOnly with a vector), and a read of
// just the name template (sizesOnly with null). In each case the whole file is walked and checked,
// since the template follows the last pattern.
void TGridLibrary::Load(QPoint size, bool sizesOnly, std::vector<TGlbSize>* sizes)
{
    const QByteArray bytes = ReadWholeFile(F);
    TGlbReader r(bytes);
    const TGlbHeader h = ReadHeader(r);
    HasExtra = h.extra;
    // Read as signed, so a count with the top bit set becomes negative and is rejected below.
    const int64_t count = int32_t(r.U32());
    // The smallest record: name length, width, height, one cell, and the
    // extra fields where the format has them.
    const int minRecord = 5 + (h.extra ? 4 + (h.format10 ? 1 : 0) : 0);
    // Bounds the count before Reserve allocates for it. With both extra fields a record takes at
    // least 10 bytes, so 1000 bytes left allow at most 100 patterns.
    if (count < 0 || count > r.Left() / minRecord)
        TGlbReader::Damaged();

    TPatternList list;
    list.SetBacking(bytes);
    // One counter per width and height, indexed as width times (MaxPatternSide + 1) plus height.
    // The range check on w and hgt in the loop keeps this index inside the array.
    std::array<int, (MaxPatternSide + 1) * (MaxPatternSide + 1)> counts{};
    if (!sizesOnly)
        list.Reserve(int(count));
    const uint32_t codePage = SystemAnsiCodePage();
    for (int64_t k = 0; k < count; ++k) {
        const uint16_t nameLen = r.U16();
        const char* name = r.Take(nameLen);
        const int w = r.U8();
        const int hgt = r.U8();
        if (w < 1 || w > MaxPatternSide || hgt < 1 || hgt > MaxPatternSide)
            TGlbReader::Damaged();
        const char* cells = r.Take(int64_t(w) * hgt);
        uint8_t version = 0;
        const char* extra = nullptr;
        uint32_t extraLen = 0;
        if (h.extra) {
            if (h.format10)
                version = r.U8();
            extraLen = r.U32();
            if (extraLen > uint64_t(r.Left()))
                TGlbReader::Damaged();
            extra = r.Take(qint64(extraLen));
        }
        // Skipping is possible only from here on: the record has been read to its end, so the
        // reader stands at the next one.
        if (sizesOnly) {
            ++counts[size_t(w * (MaxPatternSide + 1) + hgt)];
            continue;
        }
        if (size.x() != 0 && (w != size.x() || hgt != size.y()))
            continue;
        TGridPattern pat;
        pat.ExtraVersion = version;
        pat.W = uint8_t(w);
        pat.H = uint8_t(hgt);
        // The cells stay in the file's bytes (held by the list): no copy
        // per pattern.
        pat.Data = QByteArray::fromRawData(cells, w * hgt);
        if (extraLen > 0)
            pat.Extra = QByteArray::fromRawData(extra, qsizetype(extraLen));
        list.Append(h.format10 ? QString::fromUtf8(name, nameLen)
                               : AnsiToWideCP(QByteArray::fromRawData(name, nameLen), codePage),
                    std::move(pat));
    }
    QString nameTemplate;
    bool hasTemplate = false;
    // The template is optional; a file may end right after its last pattern. It is read as UTF-8
    // in both formats, unlike the pattern names.
    if (r.Left() > 0) {
        const uint16_t len = r.U16();
        nameTemplate = QString::fromUtf8(r.Take(len), len);
        hasTemplate = true;
    }

    if (sizesOnly) {
        if (sizes) {
            sizes->clear();
            for (int w = 1; w <= MaxPatternSide; ++w)
                for (int hh = 1; hh <= MaxPatternSide; ++hh)
                    if (const int n = counts[size_t(w * (MaxPatternSide + 1) + hh)])
                        sizes->push_back(TGlbSize{SizeText(w, hh), n});
            std::sort(sizes->begin(), sizes->end(),
                      [](const TGlbSize& x, const TGlbSize& y) { return x.Text < y.Text; });
        }
    } else {
        list.Sort();
        // The new list replaces the old one only after the whole file has been read, so a throw
        // above never leaves half a library in Patterns.
        Patterns = std::move(list);
        FileDate = QFileInfo(F).lastModified();
    }
    // A count of sizes leaves the template alone. Without a template in the file the flag is not
    // set here, so DefaultPattern will look in the file again.
    if (hasTemplate && (!sizesOnly || sizes == nullptr)) {
        DefaultNameTemplate = nameTemplate;
        ReadDefaultNameTemplate = true;
    }
}

// Fills a local vector first, so L keeps its content if the file does not exist or the load
// throws.
void TGridLibrary::GetSizes(std::vector<TGlbSize>& L)
{
    if (!QFileInfo::exists(F))
        return;
    std::vector<TGlbSize> sizes;
    Load(QPoint(0, 0), true, &sizes);
    L = std::move(sizes);
}

QString TGridLibrary::DefaultPattern()
{
    // A template that was read but is empty counts as read: the default text is offered without
    // opening the file again.
    if (ReadDefaultNameTemplate)
        return DefaultNameTemplate.isEmpty() ? DefaultNameTemplateText() : DefaultNameTemplate;
    try {
        if (QFileInfo::exists(F)) {
            // Load overwrites HasExtra with the file's flag, but ToBytes writes the patterns in
            // memory by it, so the earlier value is put back after the read.
            const bool hadExtra = HasExtra;
            Load(QPoint(0, 0), true, nullptr);
            HasExtra = hadExtra;
            if (ReadDefaultNameTemplate && !DefaultNameTemplate.isEmpty())
                return DefaultNameTemplate;
        }
    } catch (const std::exception&) {
        // A damaged file offers the default template.
    }
    return DefaultNameTemplateText();
}

// Writes the newer format whatever format was loaded, so saving converts an older library. A 15x15
// pattern with a three-letter ASCII name takes 2 + 3 + 1 + 1 + 225 = 232 bytes, or 237 plus its
// extra bytes when the extra fields are present.
QByteArray TGridLibrary::ToBytes() const
{
    // The header's flag holds for the whole file, so one pattern with Extra gives all records the
    // extra fields. Names are checked in the same pass, before any output is built.
    bool extra = HasExtra;
    for (int i = 0; i < Patterns.Count(); ++i) {
        CheckNameLength(Patterns.Name(i));
        // A pattern with clue squares keeps its records.
        extra = extra || !Patterns.Pat(i)->Extra.isEmpty();
    }
    CheckNameLength(DefaultNameTemplate);

    QByteArray out;
    AppendU32(out, extra ? GlbMagic10Extra : GlbMagic10);
    AppendU32(out, uint32_t(Patterns.Count()));
    for (int i = 0; i < Patterns.Count(); ++i) {
        const TGridPattern& p = *Patterns.Pat(i);
        AppendName(out, Patterns.Name(i));
        out.append(char(p.W));
        out.append(char(p.H));
        out.append(p.Data);
        if (extra) {
            out.append(char(p.ExtraVersion));
            AppendU32(out, uint32_t(p.Extra.size()));
            out.append(p.Extra);
        }
    }
    // Written even when empty, as a zero length.
    AppendName(out, DefaultNameTemplate);
    return out;
}

void TGridLibrary::SaveToFile()
{
    // Built before the file is opened, so a name that is too long throws without touching the
    // disk.
    const QByteArray out = ToBytes();
    TCheckedSaveFile file(F);
    // The order matters: commit is reached only when the file opened and every byte was accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        // The file system's own reason when it is why (read-only, full,
        // a folder without rights), the toolkit's one otherwise.
        QString reason = WhyNotReplaceable(F);
        if (reason.isEmpty())
            reason = SpanishReason(file.errorString());
        throw EInOutError(QStringLiteral("No se pudo guardar la biblioteca de grilla ") + F + QStringLiteral(": ")
                          + reason);
    }
    // Reached only after a successful commit; a failed save leaves HasExtra and FileDate as they
    // were.
    HasExtra = out.startsWith(QByteArray::fromHex("768AC402"));
    FileDate = QFileInfo(F).lastModified();
}

// Turns the grid into a pattern and adds it in memory; SaveToFile is a separate step. Returns
// false, with the library unchanged, when an equal pattern exists and NoDups is set or the user
// declines. Throws when the name is too long or a side exceeds the limit.
bool TGridLibrary::Add(const QString& AName, const TGrid& AGrid, bool NoDups)
{
    CheckNameLength(AName);
    if (AGrid.xmax() > MaxPatternSide || AGrid.ymax() > MaxPatternSide)
        throw SimpleMessageException(
            QStringLiteral("Una biblioteca de grilla guarda grillas de hasta %1 x %1 cuadrados.").arg(MaxPatternSide));
    auto pat = std::make_unique<TGridPattern>();
    pat->ExtraVersion = 1;
    pat->W = uint8_t(AGrid.xmax());
    pat->H = uint8_t(AGrid.ymax());
    pat->Data.reserve(AGrid.xmaxymax());
    QBuffer extra(&pat->Extra);
    extra.open(QIODevice::WriteOnly);
    // Cells are stored row by row while grid coordinates start at 1: in a grid 15 wide, column 3
    // of row 2 becomes byte 15 + 2 = 17.
    for (int y = 1; y <= AGrid.ymax(); ++y) {
        for (int x = 1; x <= AGrid.xmax(); ++x) {
            const TSquare* sq = AGrid.GetSq(x, y);
            uint8_t b = 0;
            // The kind is set first and the bar and extra flags are then added to the same byte.
            // Both sorts of void are stored alike, so a picture void is not told apart in the
            // pattern.
            switch (sq->BlockType()) {
            case TBlock::Block: b = PatKindBlock; break;
            case TBlock::Void:
            case TBlock::PictureVoid: b = PatKindVoid; break;
            case TBlock::ClueBlock: b = PatKindClue; break;
            default: b = PatKindLetter; break;
            }
            if (sq->TopBar())
                b |= PatTopBar;
            if (sq->LeftBar())
                b |= PatLeftBar;
            // Clue records go into one shared buffer in the same order as the cells. PatHasExtra
            // marks which cells have one, so flag and record must be written together.
            if (sq->IsClueSquare()) {
                static_cast<const TClueSquare*>(sq)->SaveExtra(extra, false);
                b |= PatHasExtra;
            }
            pat->Data.append(char(b));
        }
    }
    // The buffer writes directly into pat->Extra, so it is closed before the pattern is compared
    // and moved.
    extra.close();

    // Compares patterns only, not names. The break after a yes means the question comes once,
    // however many equal patterns there are.
    for (int i = 0; i < Patterns.Count(); ++i) {
        if (!Patterns.Pat(i)->Equals(*pat))
            continue;
        if (NoDups)
            return false;
        if (MsgBox(QStringLiteral("El patrón de grilla ya está en la biblioteca. ¿Agregarlo también con este nombre?"),
                   QStringLiteral("Biblioteca de grilla"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
            return false;
        break;
    }
    if (!pat->Extra.isEmpty())
        HasExtra = true;
    Patterns.Add(AName, std::move(pat));
    return true;
}

void TGridLibrary::Delete(const QString& S, const TGridPattern& Pat)
{
    const int first = Patterns.IndexOf(S);
    if (first < 0)
        return;
    // Walks the names that compare equal, since the exact one need not be first. Name and pattern
    // must both match; one entry at most is deleted, and nothing happens if none matches.
    for (int i = first; i < Patterns.Count() && ComparePatternNames(Patterns.Name(i), S) == 0; ++i) {
        if (Patterns.Name(i) == S && Patterns.Pat(i)->Equals(Pat)) {
            Patterns.Delete(i);
            return;
        }
    }
}

void TGridLibrary::Rename(const QString& S, const QString& SNew, const TGridPattern& Pat)
{
    CheckNameLength(SNew);
    const int first = Patterns.IndexOf(S);
    if (first < 0)
        return;
    for (int i = first; i < Patterns.Count() && ComparePatternNames(Patterns.Name(i), S) == 0; ++i) {
        if (Patterns.Name(i) == S && Patterns.Pat(i)->Equals(Pat)) {
            // A new name can belong elsewhere in the order, so the pattern is taken out, its item
            // removed and the pattern inserted again. Indexes have moved by then, so the loop must
            // end here.
            std::unique_ptr<TGridPattern> p = Patterns.Take(i);
            Patterns.Delete(i);
            Patterns.Add(SNew, std::move(p));
            return;
        }
    }
}

// Moves patterns from G into NewPatterns, not into this library's own list. Without Dups, a
// pattern equal to one here or already collected is skipped, so repeats within G are taken once. G
// ends up empty, skipped patterns included.
void TGridLibrary::AddOtherLib(TGridLibrary& G, bool Dups, TPatternList& NewPatterns)
{
    auto anyEqual = [](const TPatternList& list, const TGridPattern& p) {
        for (int i = 0; i < list.Count(); ++i)
            if (list.Pat(i) && list.Pat(i)->Equals(p))
                return true;
        return false;
    };
    for (int i = 0; i < G.Patterns.Count(); ++i) {
        const TGridPattern& p = *G.Patterns.Pat(i);
        if (!Dups && (anyEqual(Patterns, p) || anyEqual(NewPatterns, p)))
            continue;
        const QString name = G.Patterns.Name(i);
        NewPatterns.Add(name, G.Patterns.Take(i));
    }
    G.Patterns.Clear();
}

// Removes every pattern equal to one in G, whatever its name.
void TGridLibrary::RemoveOtherLib(const TGridLibrary& G)
{
    for (int k = 0; k < G.Patterns.Count(); ++k) {
        const TGridPattern& p = *G.Patterns.Pat(k);
        // Counts down because Delete shifts the later items; going up would skip the one that
        // moves into the freed place.
        for (int i = Patterns.Count() - 1; i >= 0; --i)
            if (Patterns.Pat(i)->Equals(p))
                Patterns.Delete(i);
    }
}

void TGridLibrary::UseItem(TGrid& AGrid, int Ix, bool Silent)
{
    // Index -1 means no pattern: the grid is cleared instead of filled, and Silent plays no part.
    if (Ix == -1) {
        AGrid.DeleteSet({TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters, TRemoveType::RemVoids});
        AGrid.HistList()->SetEndOp(true);
        return;
    }
    // Other indexes outside the list are ignored and leave the grid unchanged.
    if (Ix < 0 || Ix >= Patterns.Count())
        return;
    AGrid.UseGridPattern(*Patterns.Pat(Ix));
    // A grid may have no view, so that is checked before redrawing.
    if (!Silent && AGrid.View())
        AGrid.View()->RedrawAll();
}

} // namespace qlx
