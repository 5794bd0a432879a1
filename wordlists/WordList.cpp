#include "wordlists/WordList.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "platform/FileLock.h"
#include "platform/MsgBox.h"
#include "wordlists/WordListChange.h"
#include "wordlists/WordListList.h"
#include "wordlists/WordListRewrite.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qlx {

namespace {

// A small id per thread, never 0 (0 marks a free list).
uintptr_t ThisThreadId()
{
    static std::atomic<uintptr_t> next{1};
    thread_local const uintptr_t id = next.fetch_add(1);
    return id;
}

// In universal time, straight from the file system: a local time would
// consult the time zone, which the C library guards with a lock of its own
// that the thread checker cannot see, and a list's readers on several
// threads each ask for its date.
QDateTime FileDate(const QString& name)
{
    struct stat st;
    if (::stat(QFile::encodeName(name).constData(), &st) != 0)
        return {};
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// Every writer replaces the file by a new one: a new inode tells a change
// even when the clock gives both files the same time.
uint64_t FileInode(const QString& name)
{
    struct stat st;
    return ::stat(QFile::encodeName(name).constData(), &st) == 0 ? uint64_t(st.st_ino) : 0;
}

[[noreturn]] void Fail(const QString& fileName, const QString& what)
{
    throw SimpleMessageException(QStringLiteral("%1\n%2").arg(what, fileName));
}

} // namespace

TWordList::TWordList(const QString& fileName, TGetForm onGetForm)
    : OnGetForm(std::move(onGetForm))
    , FileName(fileName)
{
    WideEquivLetMap.assign(65536, 0);
    Hold hold(*this);
    ReadFile();
}

TWordList::~TWordList()
{
    if (HeldByMe()) {
        m_file.reset();
        m_depth = 0;
        m_holds = 0;
        m_leftLocked = false;
        ReleaseLock();
    }
}

QString TWordList::Name() const
{
    return QFileInfo(FileName).completeBaseName();
}

// ---------------------------------------------------------------- locking

bool TWordList::HeldByMe() const
{
    return CurrentFileLock.load(std::memory_order_acquire) == ThisThreadId();
}

void TWordList::AcquireLock(bool cancellable)
{
    std::unique_lock<std::mutex> lk(m_monitor);
    m_free.wait(lk, [this, cancellable] {
        return CurrentFileLock.load(std::memory_order_relaxed) == 0
            || (cancellable && WantsCancel.load(std::memory_order_relaxed));
    });
    if (CurrentFileLock.load(std::memory_order_relaxed) != 0)
        throw EAbort(); // cancelled while the list was held elsewhere
    CurrentFileLock.store(ThisThreadId(), std::memory_order_release);
    m_depth = 0;
    m_holds = 0;
    m_leftLocked = false;
}

void TWordList::ReleaseLock()
{
    {
        std::lock_guard<std::mutex> lk(m_monitor);
        m_leftLocked = false;
        CurrentFileLock.store(0, std::memory_order_release);
    }
    m_free.notify_all();
}

int TWordList::OpenDepth() const
{
    return HeldByMe() ? m_depth : 0;
}

void TWordList::OpenStream(bool write)
{
    auto f = std::make_unique<QFile>(FileName);
    // Ranges are read whole, each in one call: a buffer would only copy a
    // larger chunk around every small read of a look-up.
    if (!f->open((write ? QIODevice::ReadWrite : QIODevice::ReadOnly) | QIODevice::Unbuffered))
        Fail(FileName,
             QStringLiteral("No se puede abrir la lista de palabras (%1).").arg(SpanishReason(f->errorString())));
    m_file = std::move(f);
}

void TWordList::OpenForRead(bool checkModified)
{
    Open(checkModified, false);
}

void TWordList::OpenForReadCancellable(bool checkModified)
{
    Open(checkModified, false, true);
}

void TWordList::OpenForWrite(bool checkModified)
{
    Open(checkModified, true);
}

void TWordList::CancelChange()
{
    {
        // Under the monitor, so that a waiting open cannot miss the wake-up.
        std::lock_guard<std::mutex> lk(m_monitor);
        WantsCancel = true;
    }
    m_free.notify_all();
}

void TWordList::Open(bool checkModified, bool forWrite, bool cancellable)
{
    const bool mine = HeldByMe();
    if (mine && m_file && (!forWrite || m_file->isWritable())) {
        // Re-entry of the holder: the outer reader keeps its stream (every
        // read says where it reads).
        ++m_depth;
        return;
    }
    if (!mine)
        AcquireLock(cancellable);
    try {
        if (checkModified && m_wasRead && FileModified())
            ReadFile();
        OpenStream(forWrite);
    } catch (...) {
        if (!mine || (m_depth == 0 && m_holds == 0))
            ReleaseLock();
        throw;
    }
    ++m_depth;
}

void TWordList::CloseForRead(bool leaveLocked)
{
    if (!HeldByMe())
        return;
    if (m_depth > 1) {
        --m_depth;
        return;
    }
    m_file.reset();
    m_depth = 0;
    if (leaveLocked) {
        m_leftLocked = true;
        return;
    }
    if (m_holds == 0)
        ReleaseLock();
    else
        m_leftLocked = false;
}

// ---------------------------------------------------------------- file

void TWordList::MakeNew(const QString& fileName, const QString& listInfo, int charset)
{
    const bool utf8 = charset == kCharsetUTF8;
    const QByteArray info = utf8 ? listInfo.toUtf8() : StringToCharset(listInfo, charset);
    TCheckedSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        Fail(fileName,
             QStringLiteral("No se puede crear la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
    f.write(EncodeNewList(utf8, charset, info));
    if (!f.commit())
        Fail(fileName,
             QStringLiteral("No se puede escribir la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
}

bool TWordList::FileModified() const
{
    return FileDate(FileName) != LastModifiedDate || FileInode(FileName) != m_readInode;
}

void TWordList::ReloadFromDisk()
{
    Hold hold(*this);
    ReadFile();
}

void TWordList::SetByteTables()
{
    if (IsUtf8()) {
        m_charToByte.clear();
        return;
    }
    MakeLetterMapToWide(m_byteChars, FontID);
    m_charToByte.assign(65536, 0);
    for (int b = 255; b >= 1; --b) {
        const char16_t c = m_byteChars[b];
        // Bytes the code page leaves undefined decode to "?" or U+FFFD;
        // they must not capture those characters.
        if ((c == u'?' && b != '?') || c == 0xFFFD)
            continue;
        m_charToByte[c] = uint8_t(b);
    }
}

const char16_t* TWordList::SingleByteChars() const
{
    return IsUtf8() ? nullptr : m_byteChars.data();
}

void TWordList::ReadFile()
{
    m_restarts.clear();
    for (auto& r : m_byteRanges)
        r.clear();
    m_info = TLstInfo();
    Status = false;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        Fail(FileName,
             QStringLiteral("No se puede abrir la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
    TLstInfo info;
    bool unknown = false;
    QString error;
    if (!ReadLstInfo(f, info, unknown, error))
        Fail(FileName, error);
    ReadID = info.Id;
    m_wasRead = true;
    LastModifiedDate = FileDate(FileName);
    m_readInode = FileInode(FileName);
    WantsCancel = false;
    if (unknown)
        return;
    m_info = std::move(info);
    const uint32_t id = m_info.Id;
    Unformatted = id == lst::IdUnformatted;
    if (lst::IsUtf8Id(id)) {
        FontID = kCharsetUTF8;
        Locale = uint32_t(m_info.CharsetOrLocale);
        m_charToByte.clear();
    } else {
        FontID = m_info.CharsetOrLocale == 1 ? 0 : m_info.CharsetOrLocale;
        if (FontID < 0 || FontID > 255)
            Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
        Locale = CharsetToLangID(FontID);
        SetByteTables();
    }
    DataPos = m_info.DataPos;
    NumWords = m_info.NumWords;
    ListInfo = IsUtf8() ? QString::fromUtf8(m_info.InfoText) : CharsetToString(m_info.InfoText, FontID);
    isFixedSorting = m_info.Fixed;
    if (IsUtf8()) {
        if (m_info.HasMap)
            WideEquivLetMap = m_info.WideMap;
        else {
            const TWideLetterMap m = MakeWideCaseMapLocale(uint16_t(Locale), LCMAP_UPPERCASE, true);
            WideEquivLetMap.assign(m.Data().begin(), m.Data().end());
        }
        m_info.WideMap.clear();
    } else {
        if (m_info.HasMap)
            std::copy_n(reinterpret_cast<const uint8_t*>(m_info.Map8.constData()), 256, EquivLetMap.begin());
        else
            MakeCaseMap(EquivLetMap, FontID, LCMAP_UPPERCASE);
        SetWideEquivLetMapFromA(TPunctOptions{puncBasic, {}});
        // Ranges of every first byte: from the table when its runs ascend,
        // else from the runs as they lie in the block.
        for (int len = 1; len <= lst::MaxLen; ++len) {
            if (!m_info.Present[len])
                continue;
            const auto& t = m_info.Table[len];
            if (t.size() != size_t(lst::SingleTableSize) || t[128 - 32] < t[256 - 32]) {
                ScanSingleByteRuns(f, len);
                continue;
            }
            m_scanned[len] = false;
            auto& r = m_byteRanges[len];
            r.assign(256, TStartEnd{});
            for (int c = 32; c < 256; ++c)
                r[c] = TStartEnd{t[c - 32], t[c - 31]};
        }
    }
    Status = true;
}

void TWordList::ScanSingleByteRuns(QFile& f, int len)
{
    const auto& t = m_info.Table[len];
    const TStartEnd block{t.front(), t.back()};
    auto& r = m_byteRanges[len];
    r.assign(256, TStartEnd{});
    m_scanned[len] = false;
    if (block.Empty())
        return;
    f.seek(block.Pos1);
    const QByteArray data = f.read(block.Size());
    if (data.size() != qsizetype(block.Size()))
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    std::vector<std::pair<int, TStartEnd>> runs;
    int prevFirst = -1;
    const bool ok = DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), block.Size(), block.Pos1, len, {},
                                  [&](const uint8_t* form, int, uint8_t, uint32_t scoreOffset) {
                                      const uint32_t rec = scoreOffset - 1;
                                      if (form[0] != prevFirst) {
                                          if (!runs.empty())
                                              runs.back().second.Pos2 = rec;
                                          runs.push_back({form[0], TStartEnd{rec, block.Pos2}});
                                          prevFirst = form[0];
                                      }
                                      return true;
                                  });
    if (!ok)
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    // Runs in ascending byte order are what the file's table describes (a
    // letters-only table that could not be derived still needs writing).
    bool ascending = t.size() == size_t(lst::SingleTableSize);
    for (size_t i = 1; i < runs.size(); ++i)
        ascending = ascending && runs[i].first > runs[i - 1].first;
    m_scanned[len] = !ascending;
    for (const auto& [b, range] : runs) {
        auto& cur = r[b];
        if (cur.Empty())
            cur = range;
        else // a byte in several runs (an unordered list): cover them all
            cur = TStartEnd{std::min(cur.Pos1, range.Pos1), std::max(cur.Pos2, range.Pos2)};
    }
    // Bytes without a run: an empty range at the block end.
    for (int c = 0; c < 256; ++c) {
        if (r[c].Empty())
            r[c] = TStartEnd{block.Pos2, block.Pos2};
    }
}

void TWordList::ReplaceFileBytes(const QByteArray& bytes)
{
    TCheckedSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly))
        Fail(FileName,
             QStringLiteral("No se puede escribir la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
    f.write(bytes);
    if (!f.commit())
        Fail(FileName,
             QStringLiteral("No se puede escribir la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
}

void TWordList::ReopenAfterReplace()
{
    // The holder's own stream still points at the replaced file.
    if (m_file) {
        const bool write = m_file->isWritable();
        const qint64 pos = m_file->pos();
        OpenStream(write);
        m_file->seek(std::min(pos, m_file->size()));
    }
}

void TWordList::SaveHeaders()
{
    if (!Status)
        return;
    Hold hold(*this);
    WriteHold writing(*this);
    if (std::find(m_scanned.begin(), m_scanned.end(), true) != m_scanned.end()) {
        // Some block is not in the order a first-byte table can describe:
        // store the list again, in order.
        std::vector<TScoredWord> words;
        words.reserve(NumWords);
        {
            ReadLock lock(*this, false);
            for (int len = 1; len <= lst::MaxLen; ++len) {
                ForEachInRange(LenRange(len), len, QChar(), [&](const QString& w, uint8_t score) {
                    words.push_back({w, score});
                    return true;
                });
            }
        }
        WriteWords(words);
        return;
    }
    QFile f(FileName);
    if (!f.open(QIODevice::ReadOnly))
        Fail(FileName,
             QStringLiteral("No se puede abrir la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
    f.seek(lst::HeaderSize);
    QByteArray blocks = f.read(qint64(DataPos) - lst::HeaderSize);
    f.close();
    if (blocks.size() != qsizetype(DataPos) - lst::HeaderSize)
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    TLstInfo info = m_info;
    const bool utf8 = IsUtf8();
    info.InfoText = utf8 ? ListInfo.toUtf8() : StringToCharset(ListInfo, FontID);
    info.Fixed = isFixedSorting;
    if (utf8) {
        info.Id = lst::IdUtf8;
        info.WideMap = WideEquivLetMap;
        for (int len = 1; len <= lst::MaxLen; ++len) {
            if (info.Present[len] && info.BlockEnd[len] == 0) {
                // Only a list that never had words lacks block ends.
                info.Present[len] = false;
            }
        }
    } else {
        info.Id = lst::IdSingle;
        info.Map8 = QByteArray(reinterpret_cast<const char*>(EquivLetMap.data()), 256);
    }
    QByteArray bytes = EncodeHeader(info.Id, utf8 ? int32_t(Locale) : FontID, DataPos);
    bytes.append(blocks);
    bytes.append(EncodeInfo(info));
    ReplaceFileBytes(bytes);
    ReadFile();
    ReopenAfterReplace();
}

void TWordList::SaveInfo()
{
    SaveHeaders();
}

void TWordList::Delete()
{
    QFile::setPermissions(FileName, QFile::permissions(FileName) | QFileDevice::WriteOwner);
    RemoveProgramFile(FileName, TRemoveWhy::UserChoice);
}

void TWordList::QueryModify()
{
    // The read-only attribute, not the rights of the current user.
    if (!QFile::exists(FileName) || (QFile::permissions(FileName) & QFileDevice::WriteOwner))
        return;
    const int r
        = MsgBoxWnd(OnGetForm ? OnGetForm() : nullptr,
                    QStringLiteral("El archivo es de solo lectura. ¿Modificar el atributo para poder modificarlo?"),
                    QStringLiteral("Listas de palabras"), MB_OKCANCEL | MB_ICONQUESTION);
    if (r != IDOK)
        throw EAbort();
    QFile::setPermissions(FileName, QFile::permissions(FileName) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

// ---------------------------------------------------------------- encoding

bool TWordList::Encode(const QString& s, QByteArray& out) const
{
    if (IsUtf8()) {
        out = s.toUtf8();
    } else {
        out.resize(s.size());
        for (qsizetype i = 0; i < s.size(); ++i) {
            const uint8_t b = m_charToByte.empty() ? 0 : m_charToByte[s[i].unicode()];
            if (b == 0)
                return false;
            out[i] = char(b);
        }
    }
    return !out.isEmpty() && out.size() <= lst::MaxFormBytes;
}

namespace {

#if defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define QLX_WORD_DECODE_SSE 1

// The byte shuffle of SSSE3, written out so that the rest of the program
// keeps the baseline instruction set; called only where the processor has it.
[[gnu::always_inline]] inline __m128i ShuffleBytes(__m128i a, __m128i order)
{
    asm("pshufb %1, %0" : "+x"(a) : "xm"(order));
    return a;
}

bool HasByteShuffle()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

// For each mask of 8 kept units, the shuffle that moves them to the front,
// and how many there are (the bits set in each byte).
struct TKeepTables {
    alignas(16) uint8_t Order[256][16];
    uint8_t Count[256];
};

const TKeepTables& KeepTables()
{
    static const TKeepTables t = [] {
        TKeepTables k{};
        for (int m = 0; m < 256; ++m) {
            int n = 0;
            for (int i = 0; i < 8; ++i) {
                if (m & (1 << i)) {
                    k.Order[m][2 * n] = uint8_t(2 * i);
                    k.Order[m][2 * n + 1] = uint8_t(2 * i + 1);
                    ++n;
                }
            }
            for (int j = 2 * n; j < 16; ++j)
                k.Order[m][j] = 0x80;
            k.Count[m] = uint8_t(n);
        }
        return k;
    }();
    return t;
}

// 0xFF in each byte that is a UTF-8 continuation byte (10xxxxxx).
[[gnu::always_inline]] inline __m128i ContinuationBytes(__m128i v)
{
    return _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)));
}

// 0xFF in each byte that is `low` or more (unsigned).
[[gnu::always_inline]] inline __m128i BytesFrom(__m128i v, uint8_t low)
{
    return _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(char(low))), v);
}
#endif

} // namespace

// The words of a run share their first bytes with the word before (the
// records keep only what changes), so only the characters from the first
// changed byte on are decoded, straight into the caller's string, which
// still holds the word before. A string the caller kept a copy of is never
// written through: the word is then decoded aside and made in a string of
// its own size, so that kept words take no more memory than they need.
class TWordList::TRunDecoder {
public:
    explicit TRunDecoder(const TWordList& list)
        : m_list(list)
    {
#ifdef QLX_WORD_DECODE_SSE
        m_shuffle = HasByteShuffle();
#endif
    }

    // UTF-16 units a decoding string must have room for: a word, and the
    // 16 units a vector store may write past it.
    static constexpr int Room = lst::MaxFormBytes + 1 + 16;

    // Utf8: the list's encoding, fixed for a whole range.
    template <bool Utf8> [[gnu::always_inline]] void Decode(const uint8_t* b, int n, int firstChanged, QString& out)
    {
        // Bytes past the previous word's end were never decoded here.
        int from = std::min(firstChanged, m_n);
        const bool direct = out.isDetached();
        if (direct && out.capacity() < Room)
            out.reserve(Room);
        // Not shared, so writable as it stands (data() would test that again).
        char16_t* base
            = direct ? const_cast<char16_t*>(reinterpret_cast<const char16_t*>(out.constData())) : m_text.data();
        int unit = from, k = n;
        if constexpr (Utf8) {
            // The change may fall inside a character, or after the lead byte
            // of one that the new bytes do not complete: that character is
            // decoded again.
            if (from > 0 && b[from - 1] >= 0x80) {
                --from;
                while (from > 0 && (b[from] & 0xC0) == 0x80)
                    --from;
            }
            unit = from <= m_ascii ? from : UnitsBefore(b, from);
            k = DecodeUtf8(b, n, from, unit, base);
            if (k < 0) {
                out = QString::fromUtf8(reinterpret_cast<const char*>(b), n);
                m_n = 0;
                m_ascii = 0;
                return;
            }
        } else {
            const char16_t* chars = m_list.m_byteChars.data();
            for (int i = from; i < n; ++i)
                base[i] = chars[b[i]];
        }
        m_n = n;
        if (direct) {
            // Within the room reserved: only the size and the terminating
            // null change.
            if (out.size() != k)
                out.resize(k);
            else
                base[k] = 0;
        } else {
            QString own(k, Qt::Uninitialized);
            char16_t* d = reinterpret_cast<char16_t*>(own.data());
            std::memcpy(d, out.constData(), size_t(unit) * sizeof(char16_t));
            std::memcpy(d + unit, m_text.data() + unit, size_t(k - unit) * sizeof(char16_t));
            out = std::move(own);
        }
    }

    // UTF-16 units of the well-formed UTF-8 bytes before `from` (a
    // character start).
    [[gnu::noinline]] static int UnitsBefore(const uint8_t* b, int from)
    {
        int units = 0;
        for (int i = 0; i < from; i += 16) {
            const int here = std::min(from - i, 16);
#ifdef QLX_WORD_DECODE_SSE
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const unsigned mask = (1u << here) - 1;
            const unsigned cont = unsigned(_mm_movemask_epi8(ContinuationBytes(v))) & mask;
            const unsigned four = unsigned(_mm_movemask_epi8(BytesFrom(v, 0xF0))) & mask;
            // A continuation byte adds no unit; a four-byte character two.
            const TKeepTables& t = KeepTables();
            units += here - (t.Count[cont & 0xFF] + t.Count[cont >> 8]);
            if (four != 0)
                units += t.Count[four & 0xFF] + t.Count[four >> 8];
#else
            for (int j = i; j < i + here; ++j)
                units += ((b[j] & 0xC0) != 0x80 ? 1 : 0) + (b[j] >= 0xF0 ? 1 : 0);
#endif
        }
        return units;
    }

    // The UTF-8 bytes from byte `from` on (a character start, at unit
    // `unit`) into base; the word's length in units, or -1 for bytes that
    // are not well-formed. 16 bytes at a time while they hold only ASCII and
    // two-byte characters (the letters of nearly every list), from the first
    // other byte on one character at a time. The bytes are read and up to 16
    // units written past the word's end (both buffers have the room).
    [[gnu::always_inline]] int DecodeUtf8(const uint8_t* b, int n, int from, int unit, char16_t* base)
    {
        bool findAscii = from <= m_ascii;
#ifdef QLX_WORD_DECODE_SSE
        // Nearly every word's changed bytes fit one step.
        while (n - from > 16) {
            const int u = Step(b, from, 16, unit, base, findAscii);
            if (u < 0)
                return DecodeChars(b, n, from, unit, base);
            unit = u;
            from += 16;
        }
        if (n > from) {
            const int u = Step(b, from, n - from, unit, base, findAscii);
            if (u < 0)
                return DecodeChars(b, n, from, unit, base);
            unit = u;
        }
        if (findAscii)
            m_ascii = n;
        return unit;
#else
        if (findAscii) {
            int i = from;
            while (i < n && b[i] < 0x80)
                ++i;
            m_ascii = i;
        }
        return DecodeChars(b, n, from, unit, base);
#endif
    }

#ifdef QLX_WORD_DECODE_SSE
    // The `here` (1 to 16) bytes from byte `from` (a character start) at
    // unit `unit`; the unit after them, or -1 where they hold more than
    // ASCII and whole two-byte characters (or the processor lacks the
    // shuffle), to go on one character at a time.
    [[gnu::always_inline]] int Step(const uint8_t* b, int from, int here, int unit, char16_t* base, bool& findAscii)
    {
        const unsigned mask = (1u << here) - 1;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + from));
        char16_t* d = base + unit;
        const unsigned high = unsigned(_mm_movemask_epi8(v)) & mask;
        if (high == 0) {
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 8), _mm_unpackhi_epi8(v, zero));
            return unit + here;
        }
        if (findAscii) {
            m_ascii = from + __builtin_ctz(high);
            findAscii = false;
        }
        if (!m_shuffle)
            return -1;
        const __m128i contV = ContinuationBytes(v);
        const unsigned cont = unsigned(_mm_movemask_epi8(contV)) & mask;
        const unsigned lead = high & ~cont;
        // Lead bytes of three- and four-byte characters, bytes that never
        // begin one, and the overlong C0 and C1.
        const __m128i otherV = _mm_or_si128(
            BytesFrom(v, 0xE0), _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xFE))), _mm_set1_epi8(char(0xC0))));
        const unsigned other = unsigned(_mm_movemask_epi8(otherV)) & mask;
        // Each lead byte followed by exactly one continuation byte, both
        // within these bytes.
        if (other != 0 || (lead << 1) != cont)
            return -1;
        return unit + here - TwoByteChars(v, contV, cont, d);
    }

    // 16 bytes of ASCII and whole two-byte characters (continuation bytes
    // marked in contV and, within the word, cont) to UTF-16 at d; the number
    // of continuation bytes dropped.
    [[gnu::always_inline]] static int TwoByteChars(__m128i v, __m128i contV, unsigned cont, char16_t* d)
    {
        const __m128i leadV = _mm_andnot_si128(contV, _mm_cmplt_epi8(v, _mm_setzero_si128()));
        const __m128i next = _mm_srli_si128(v, 1);
        // A character's unit is five bits of its lead byte and six of the
        // next: its low byte and high byte apart, at the lead's place.
        const __m128i joinedLow = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi8(0x03)), 6),
                                               _mm_and_si128(next, _mm_set1_epi8(0x3F)));
        const __m128i low = _mm_or_si128(_mm_andnot_si128(leadV, v), _mm_and_si128(leadV, joinedLow));
        const __m128i high = _mm_and_si128(leadV, _mm_srli_epi16(_mm_and_si128(v, _mm_set1_epi8(0x1C)), 2));
        // The units of every byte but the continuation bytes, moved together.
        const unsigned keep = ~cont & 0xFFFFu;
        const TKeepTables& t = KeepTables();
        const __m128i first = ShuffleBytes(_mm_unpacklo_epi8(low, high),
                                           _mm_load_si128(reinterpret_cast<const __m128i*>(t.Order[keep & 0xFF])));
        const __m128i second = ShuffleBytes(_mm_unpackhi_epi8(low, high),
                                            _mm_load_si128(reinterpret_cast<const __m128i*>(t.Order[keep >> 8])));
        const int firstCount = t.Count[keep & 0xFF];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + firstCount), second);
        return 16 - firstCount - t.Count[keep >> 8];
    }
#endif

    // One character at a time, any UTF-8; the length in units or -1.
    [[gnu::noinline]] static int DecodeChars(const uint8_t* b, int n, int from, int unit, char16_t* d)
    {
        int k = unit;
        int i = from;
        while (i < n) {
            const uint8_t c = b[i];
            if (c < 0x80) {
                d[k++] = c;
                ++i;
                continue;
            }
            const uint8_t c1 = b[i + 1];
            if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (c1 & 0xC0) == 0x80) {
                d[k++] = char16_t(((c & 0x1F) << 6) | (c1 & 0x3F));
                i += 2;
            } else if (c >= 0xE0 && c <= 0xEF && i + 2 < n && (c1 & 0xC0) == 0x80 && (b[i + 2] & 0xC0) == 0x80) {
                const char16_t u = char16_t(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (b[i + 2] & 0x3F));
                if (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))
                    return -1;
                d[k++] = u;
                i += 3;
            } else if (c >= 0xF0 && c <= 0xF4 && i + 3 < n && (c1 & 0xC0) == 0x80 && (b[i + 2] & 0xC0) == 0x80
                       && (b[i + 3] & 0xC0) == 0x80) {
                const char32_t u = (char32_t(c & 0x07) << 18) | (char32_t(c1 & 0x3F) << 12)
                    | (char32_t(b[i + 2] & 0x3F) << 6) | char32_t(b[i + 3] & 0x3F);
                if (u < 0x10000 || u > 0x10FFFF)
                    return -1;
                d[k++] = QChar::highSurrogate(u);
                d[k++] = QChar::lowSurrogate(u);
                i += 4;
            } else {
                return -1;
            }
        }
        return k;
    }

    // fn(word, score) for each word of a range of the list (of one first
    // character unless let is null); false from fn stops.
    template <typename Fn> static void ForEach(TWordList& l, const TStartEnd& range, int len, QChar let, Fn&& fn)
    {
        const QByteArray data = l.ReadFrom(range);
        ForEachIn(l, reinterpret_cast<const uint8_t*>(data.constData()), range, len, let, fn);
    }

    // The same over the range's bytes already in memory. A template, so
    // that the callers' filters are compiled into the loop.
    template <typename Fn>
    static void ForEachIn(TWordList& l, const uint8_t* data, const TStartEnd& range, int len, QChar let, Fn&& fn)
    {
        if (range.Empty())
            return;
        // A run's first record may keep bytes of the word before the run:
        // they are the bytes every word of the run begins with.
        const QByteArray prefill = let.isNull() ? QByteArray() : l.RunPrefix(let);
        const bool ok = l.IsUtf8() ? EachRecord<true>(l, data, range, len, let, prefill, fn)
                                   : EachRecord<false>(l, data, range, len, let, prefill, fn);
        if (!ok)
            Fail(l.FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    }

private:
    template <bool Utf8, typename Fn>
    static bool EachRecord(TWordList& l, const uint8_t* data, const TStartEnd& range, int len, QChar let,
                           const QByteArray& prefill, Fn& fn)
    {
        // One string serves every word: decoding allocates only when a
        // caller kept the previous word.
        QString w;
        w.reserve(Room);
        TRunDecoder decoder(l);
        return DecodeRecords(data, range.Size(), range.Pos1, len, prefill,
                             [&](const uint8_t* form, int n, uint8_t score, uint32_t, int firstChanged) {
                                 decoder.Decode<Utf8>(form, n, firstChanged, w);
                                 // Ranges of an unordered old list may hold other first characters.
                                 if (!let.isNull() && (w.isEmpty() || std::as_const(w)[0] != let))
                                     return true;
                                 return bool(fn(std::as_const(w), score));
                             });
    }

    const TWordList& m_list;
    bool m_shuffle = false;
    int m_n = 0; // bytes of the word last decoded
    int m_ascii = 0; // UTF-8: its bytes before this one are ASCII
    // Where a word is decoded when the caller kept the one before.
    std::array<char16_t, Room> m_text{};
};

QByteArray TWordList::RunPrefix(QChar first) const
{
    if (!IsUtf8()) {
        const uint8_t b = m_charToByte.empty() ? 0 : m_charToByte[first.unicode()];
        return b == 0 ? QByteArray() : QByteArray(1, char(b));
    }
    return Utf8RunPrefix(first.unicode());
}

namespace {

QString DecodeForm(bool utf8, const TLetterMapToWide& byteChars, const uint8_t* bytes, int n)
{
    if (utf8)
        return QString::fromUtf8(reinterpret_cast<const char*>(bytes), n);
    QString s(n, Qt::Uninitialized);
    QChar* d = s.data();
    for (int i = 0; i < n; ++i)
        d[i] = QChar(byteChars[bytes[i]]);
    return s;
}

} // namespace

QString TWordList::Decode(const uint8_t* bytes, int n) const
{
    return DecodeForm(IsUtf8(), m_byteChars, bytes, n);
}

QString TLengthRecords::Decode(const uint8_t* bytes, int n) const
{
    return DecodeForm(Utf8, ByteChars, bytes, n);
}

// ---------------------------------------------------------------- ranges

bool TWordList::HasLen(int len) const
{
    return Status && len >= 1 && len <= lst::MaxLen && m_info.Present[len];
}

TStartEnd TWordList::LenRange(int len) const
{
    if (!HasLen(len))
        return {};
    if (IsUtf8()) {
        const auto& runs = m_info.Runs[len];
        if (runs.empty())
            return {};
        return {runs.front().Offset, m_info.BlockEnd[len]};
    }
    const auto& t = m_info.Table[len];
    return {t.front(), t.back()};
}

TStartEnd TWordList::LetRange(int len, QChar let) const
{
    if (!HasLen(len))
        return {};
    if (IsUtf8()) {
        const auto& runs = m_info.Runs[len];
        const uint32_t end = m_info.BlockEnd[len];
        const auto it = std::lower_bound(runs.begin(), runs.end(), let.unicode(),
                                         [](const TLetStartDetail& r, char16_t c) { return r.Letter < c; });
        if (it == runs.end())
            return {end, end};
        if (it->Letter != let.unicode())
            return {it->Offset, it->Offset};
        const auto next = it + 1;
        return {it->Offset, next == runs.end() ? end : next->Offset};
    }
    const uint8_t b = m_charToByte.empty() ? 0 : m_charToByte[let.unicode()];
    if (b < 32)
        return {};
    return m_byteRanges[len][b];
}

QByteArray TWordList::ReadFrom(const TStartEnd& range)
{
    if (range.Pos1 == 0 || range.Empty())
        return {};
    if (!m_file || !HeldByMe())
        throw SimpleMessageException(QStringLiteral("La lista de palabras no está abierta para leer."));
    // One positioned read: a score look-up reads a few records, and each
    // system call more would cost as much as decoding them. A range past
    // the file's end reads short.
    QByteArray data(qsizetype(range.Size()), Qt::Uninitialized);
    qint64 got = 0;
    const int fd = m_file->handle();
    if (fd >= 0) {
        while (got < data.size()) {
            const ssize_t n = ::pread(fd, data.data() + got, size_t(data.size() - got), off_t(range.Pos1) + got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
    } else if (m_file->seek(range.Pos1)) {
        got = m_file->read(data.data(), data.size());
    }
    if (got != data.size())
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    return data;
}

QByteArray TWordList::GetForLen(int len)
{
    return ReadFrom(LenRange(len));
}

TLengthRecords TWordList::ReadLength(int len)
{
    ReadLock lock(*this);
    TLengthRecords r;
    if (HasLen(len)) {
        r.Data = GetForLen(len);
        r.Pos = LenRange(len).Pos1;
    }
    r.Utf8 = IsUtf8();
    r.Map = WideEquivLetMap;
    r.ByteChars = m_byteChars;
    return r;
}

QByteArray TWordList::GetForWordStart(int len, QChar let)
{
    return ReadFrom(LetRange(len, let));
}

// ---------------------------------------------------------------- words

void TWordList::ForEachInRange(const TStartEnd& range, int len, QChar let,
                               const std::function<bool(const QString&, uint8_t)>& fn)
{
    TRunDecoder::ForEach(*this, range, len, let, fn);
}

QString TWordList::FormatWord(const QString& form, uint8_t score, TScoreType type) const
{
    switch (type) {
    case NoScore: return form;
    case AtEnd: {
        // A score of 0 stays 0: the score character carries the score as is.
        // Built at its exact size in one allocation: a list's every word
        // passes here, and a copy that grows would keep the room of the
        // decoder's shared buffer.
        QString entry(form.size() + 1, Qt::Uninitialized);
        std::copy(form.constBegin(), form.constEnd(), entry.begin());
        entry[form.size()] = QChar(char16_t(score));
        return entry;
    }
    case EndTab: return form + u'\t' + QString::number(score);
    case EndSemiColon: return form + u';' + QString::number(score);
    }
    return form;
}

namespace {

std::array<bool, 256> AllowedScores(const TScoreSet& scores, int minScore)
{
    std::array<bool, 256> allowed{};
    for (int s = 0; s < 256; ++s)
        allowed[s] = scores.any() ? scores[s] : (s >= minScore && s <= 100);
    return allowed;
}

} // namespace

void TWordList::GetAllWords(const TWordProc& proc, int len, QChar let, TScoreType scoreType, int minScore,
                            const TScoreSet& scores)
{
    GetAllWordsFilterScores(proc, len, let, scoreType, AllowedScores(scores, minScore));
}

void TWordList::GetAllWordsFilterScores(const TWordProc& proc, int len, QChar let, TScoreType scoreType,
                                        const std::array<bool, 256>& allowed)
{
    const TStartEnd range = let.isNull() ? LenRange(len) : LetRange(len, let);
    const QByteArray data = ReadFrom(range);
    EachAllowedWord(reinterpret_cast<const uint8_t*>(data.constData()), data.isEmpty() ? TStartEnd{} : range, len, let,
                    scoreType, allowed, proc);
}

void TWordList::EachAllowedWord(const uint8_t* data, const TStartEnd& range, int len, QChar let, TScoreType scoreType,
                                const std::array<bool, 256>& allowed, const TWordProc& proc)
{
    try {
        // The filter is inlined into the decoding loop: the caller's proc is
        // the only call through a function object per word.
        TRunDecoder::ForEachIn(*this, data, range, len, let, [&](const QString& w, uint8_t score) {
            if (!allowed[score])
                return true;
            if (scoreType == NoScore)
                proc(w);
            else
                proc(FormatWord(w, score, scoreType));
            return true;
        });
    } catch (const EStopAdding&) {
    }
}

void TWordList::ForEachWord(const TWordProc& proc, const TScoreSet& scores, int minLen, int maxLen, int minScore)
{
    ReadLock lock(*this, true);
    const int first = std::max(minLen, 1), last = std::min(maxLen, lst::MaxLen);
    // The blocks of every length asked for come in one read.
    TStartEnd span{UINT32_MAX, 0};
    for (int len = first; len <= last; ++len) {
        const TStartEnd r = LenRange(len);
        if (!r.Empty() && r.Pos1 != 0) {
            span.Pos1 = std::min(span.Pos1, r.Pos1);
            span.Pos2 = std::max(span.Pos2, r.Pos2);
        }
    }
    const QByteArray data = ReadFrom(span);
    const std::array<bool, 256> allowed = AllowedScores(scores, minScore);
    for (int len = first; len <= last && !data.isEmpty(); ++len) {
        if (WantsCancel)
            break;
        const TStartEnd r = LenRange(len);
        if (r.Empty() || r.Pos1 == 0)
            continue;
        EachAllowedWord(reinterpret_cast<const uint8_t*>(data.constData()) + (r.Pos1 - span.Pos1), r, len, QChar(),
                        NoScore, allowed, proc);
    }
}

QStringList TWordList::GetStrings(const TScoreSet& scores, int minLen, int maxLen, int minScore)
{
    QStringList l;
    l.reserve(NumWords);
    ForEachWord([&](const QString& w) { l.append(w); }, scores, minLen, maxLen, minScore);
    return l;
}

namespace {

// Short words first, then the long ones from the longest down.
constexpr std::array<int, 50> kAllListLengths = [] {
    std::array<int, 50> a{};
    int k = 0;
    for (int len = 1; len <= 5; ++len)
        a[k++] = len;
    for (int len = 50; len >= 6; --len)
        a[k++] = len;
    return a;
}();

} // namespace

void TWordList::GetAllList(TScoredEquivWordStringList& list, QChar let, const TScoreSet& scores, bool alreadyOpen)
{
    {
        std::optional<ReadLock> lock;
        if (!alreadyOpen)
            lock.emplace(*this, true);
        for (int len : kAllListLengths)
            GetAllWords([&](const QString& w) { list.AddWord(w); }, len, let, AtEnd, 0, scores);
    }
    list.Sort();
}

void TWordList::GetAllListEquiv(TScoredEquivEntries& list, QChar let, const TScoreSet& scores)
{
    {
        ReadLock lock(*this, true);
        const QString lets = let.isNull() ? QString() : GetEquivTo(let);
        const std::array<bool, 256> allowed = AllowedScores(scores, 0);
        // The decoder's word goes straight into the list's text: no string
        // is made per word.
        const auto add = [&](int len, QChar c) {
            const TStartEnd range = c.isNull() ? LenRange(len) : LetRange(len, c);
            const QByteArray data = ReadFrom(range);
            if (data.isEmpty())
                return;
            TRunDecoder::ForEachIn(*this, reinterpret_cast<const uint8_t*>(data.constData()), range, len, c,
                                   [&](const QString& w, uint8_t score) {
                                       if (allowed[score])
                                           list.AddEntry(w, score);
                                       return true;
                                   });
        };
        for (int len : kAllListLengths) {
            if (let.isNull())
                add(len, let);
            for (QChar c : lets)
                add(len, c);
        }
    }
    list.Sort();
}

const TWordList::TRunRestarts& TWordList::RunRestarts(const TStartEnd& range, int len, QChar first,
                                                      const QByteArray* read)
{
    const auto found = m_restarts.find(range.Pos1);
    if (found != m_restarts.end() && found->second.End == range.Pos2)
        return found->second;
    const QByteArray data = read ? *read : ReadFrom(range);
    TRunRestarts r;
    r.End = range.Pos2;
    const QByteArray prefill = RunPrefix(first);
    uint8_t prev[lst::MaxFormBytes + 1] = {};
    int prevBytes = int(std::min<qsizetype>(prefill.size(), lst::MaxFormBytes));
    int prevN = len;
    std::memcpy(prev, prefill.constData(), size_t(prevBytes));
    int k = 0;
    const bool ok = DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()), range.Pos1,
                                  len, prefill, [&](const uint8_t* f, int n, uint8_t, uint32_t at) {
                                      if (k++ % TRunRestarts::kRestartEvery == 0) {
                                          r.At.push_back(at - 1); // the record starts before its score
                                          r.PrevPos.push_back(uint32_t(r.Bytes.size()));
                                          r.PrevBytes.push_back(uint8_t(prevBytes));
                                          r.PrevN.push_back(uint8_t(prevN));
                                          r.Bytes.append(reinterpret_cast<const char*>(prev), prevBytes);
                                          r.WordPos.push_back(uint32_t(r.Bytes.size()));
                                          r.WordLen.push_back(uint8_t(n));
                                          r.Bytes.append(reinterpret_cast<const char*>(f), n);
                                      }
                                      std::memcpy(prev, f, size_t(n));
                                      prevBytes = prevN = n;
                                      return true;
                                  });
    if (!ok)
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    // What each segment's words share: the common bytes of its first word
    // and the next segment's first word (or the run's last word), cut back
    // to a whole character.
    for (int s = 0; s < r.Count(); ++s) {
        const uint8_t* a = r.Word(s);
        const int an = r.WordLen[size_t(s)];
        const uint8_t* b = s + 1 < r.Count() ? r.Word(s + 1) : prev;
        const int bn = s + 1 < r.Count() ? r.WordLen[size_t(s + 1)] : prevBytes;
        int c = 0;
        while (c < an && c < bn && a[c] == b[c])
            ++c;
        while (c > 0 && c < an && (a[c] & 0xC0) == 0x80)
            --c;
        r.Shared.push_back(uint8_t(c));
    }
    return m_restarts[range.Pos1] = std::move(r);
}

int TWordList::GetWordScore(const QString& s)
{
    QString form;
    return GetWordScore(s, false, form);
}

int TWordList::GetWordScore(const QString& s, bool equiv, QString& form)
{
    if (!Status || s.isEmpty())
        return -1;
    const QString key = UnPunctEquiv(s);
    const int len = int(key.size());
    if (len < 1 || len > lst::MaxLen || LetterLength(s) != len || !HasLen(len))
        return -1;
    QByteArray enc;
    const bool encodable = Encode(s, enc);
    // The first characters to search: those of the length's runs that
    // compare as the key's first letter (never a scan of every character).
    QString firsts;
    if (!equiv) {
        firsts = QString(s[0]);
    } else {
        const char16_t m = Map()[key[0].unicode()];
        if (m != 0 && IsUtf8()) {
            for (const TLetStartDetail& r : m_info.Runs[size_t(len)])
                if (Map()[r.Letter] == m)
                    firsts += QChar(r.Letter);
        } else if (m != 0) {
            for (int b = 32; b < 256; ++b)
                if (m_byteChars[size_t(b)] >= 0x20 && Map()[m_byteChars[size_t(b)]] == m
                    && m_charToByte[m_byteChars[size_t(b)]] == b)
                    firsts += QChar(m_byteChars[size_t(b)]);
            std::sort(firsts.begin(), firsts.end());
        }
    }
    // In an ordered UTF-8 list the bytes of the forms ascend as their UTF-16
    // code units do, as long as the word has no unit from U+E000 up (where
    // surrogate pairs would order differently): the exact search may stop
    // at the first greater form.
    bool canStop = IsUtf8() && isFixedSorting && !equiv && encodable;
    for (QChar c : s)
        canStop = canStop && c.unicode() < 0xE000;
    int best = -1;
    QString bestForm;
    // Whether a stored form has the letter key, read from its bytes: no
    // string is built for the many forms that differ early.
    const char16_t* map = Map();
    const char16_t* key16 = reinterpret_cast<const char16_t*>(key.utf16());
    // whole: the form's letters are the key; else: they begin it (a
    // prefix that is not well formed may begin anything).
    const auto keyCheck = [&](const uint8_t* f, int n, bool whole) {
        int k = 0;
        const auto unit = [&](char16_t u) {
            const char16_t m = map[u];
            if (m == 0)
                return true;
            return k < len && key16[k++] == m;
        };
        if (!IsUtf8()) {
            for (int i = 0; i < n; ++i)
                if (!unit(m_byteChars[f[i]]))
                    return false;
            return !whole || k == len;
        }
        for (int i = 0; i < n;) {
            const uint8_t b = f[i];
            char32_t cp;
            int extra;
            if (b < 0x80) {
                cp = b;
                extra = 0;
            } else if ((b & 0xE0) == 0xC0) {
                cp = b & 0x1F;
                extra = 1;
            } else if ((b & 0xF0) == 0xE0) {
                cp = b & 0x0F;
                extra = 2;
            } else if ((b & 0xF8) == 0xF0) {
                cp = b & 0x07;
                extra = 3;
            } else {
                // not well formed: as decoding reads it
                return !whole || UnPunctEquiv(Decode(f, n)) == key;
            }
            for (int e = 1; e <= extra; ++e) {
                if (i + e >= n || (f[i + e] & 0xC0) != 0x80)
                    return !whole || UnPunctEquiv(Decode(f, n)) == key;
                cp = (cp << 6) | (f[i + e] & 0x3F);
            }
            i += extra + 1;
            if (cp >= 0x10000) {
                cp -= 0x10000;
                if (!unit(char16_t(0xD800 + (cp >> 10))) || !unit(char16_t(0xDC00 + (cp & 0x3FF))))
                    return false;
            } else if (!unit(char16_t(cp))) {
                return false;
            }
        }
        return !whole || k == len;
    };
    // Ordered UTF-8 runs are searched from restart points: the exact form
    // by halving, equivalent forms only in the segments whose shared
    // beginning can begin the key.
    const bool ordered = IsUtf8() && isFixedSorting && !Unformatted;
    bool halving = ordered && !equiv && encodable;
    for (QChar c : s)
        halving = halving && c.unicode() < 0xD800;
    const auto* encBytes = reinterpret_cast<const uint8_t*>(enc.constData());
    const auto compareEnc = [&](const uint8_t* f, int n) {
        const int c = std::memcmp(f, encBytes, size_t(std::min<qsizetype>(n, enc.size())));
        return c != 0 ? c : n - int(enc.size());
    };
    {
        ReadLock lock(*this, true);
        for (QChar c : firsts) {
            const TStartEnd range = LetRange(len, c);
            if (range.Pos1 == 0 || range.Empty())
                continue;
            int exact = -1;
            // Exact forms are compared as bytes; only a candidate that could
            // raise the best equivalent score is decoded.
            const auto visit = [&](const uint8_t* f, int n, uint8_t score, uint32_t) {
                if (encodable && n == enc.size() && std::memcmp(f, encBytes, size_t(n)) == 0) {
                    exact = score;
                    return false;
                }
                if (canStop && compareEnc(f, n) > 0)
                    return false;
                if (equiv && int(score) > best && keyCheck(f, n, true)) {
                    best = score;
                    bestForm = Decode(f, n);
                }
                return true;
            };
            bool ok = true;
            if (halving) {
                const TRunRestarts& r = RunRestarts(range, len, c, nullptr);
                // The last segment whose first word is not above the form.
                int lo = 0, hi = r.Count();
                while (lo < hi) {
                    const int mid = (lo + hi) / 2;
                    if (compareEnc(r.Word(mid), r.WordLen[size_t(mid)]) <= 0)
                        lo = mid + 1;
                    else
                        hi = mid;
                }
                const int seg = lo - 1;
                if (seg >= 0) {
                    const uint32_t to = seg + 1 < r.Count() ? r.At[size_t(seg + 1)] : range.Pos2;
                    const QByteArray part = ReadFrom({r.At[size_t(seg)], to});
                    ok = DecodeRecords(reinterpret_cast<const uint8_t*>(part.constData()), uint32_t(part.size()),
                                       r.At[size_t(seg)], r.PrevN[size_t(seg)], r.Prev(seg), visit);
                }
            } else if (ordered && equiv) {
                const QByteArray data = ReadFrom(range);
                const TRunRestarts& r = RunRestarts(range, len, c, &data);
                const auto* bytes = reinterpret_cast<const uint8_t*>(data.constData());
                for (int seg = 0; seg < r.Count() && ok && exact < 0; ++seg) {
                    if (!keyCheck(r.Word(seg), r.Shared[size_t(seg)], false))
                        continue;
                    const uint32_t from = r.At[size_t(seg)];
                    const uint32_t to = seg + 1 < r.Count() ? r.At[size_t(seg + 1)] : range.Pos2;
                    ok = DecodeRecords(bytes + (from - range.Pos1), to - from, from, r.PrevN[size_t(seg)], r.Prev(seg),
                                       visit);
                }
            } else {
                const QByteArray data = ReadFrom(range);
                ok = DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()),
                                   range.Pos1, len, RunPrefix(c), visit);
            }
            if (!ok)
                Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
            if (exact >= 0) {
                form = s;
                return exact;
            }
        }
    }
    if (best >= 0)
        form = bestForm;
    return best;
}

bool TWordList::ChangeWordScore(const QString& s, int score)
{
    if (!Status)
        return false;
    const QString key = UnPunctEquiv(s);
    const int len = int(key.size());
    QByteArray enc;
    if (len < 1 || len > lst::MaxLen || LetterLength(s) != len || !Encode(s, enc))
        return false;
    // A reader of this thread keeps its own stream; the change goes through
    // a stream of its own under the same lock.
    Hold hold(*this);
    WriteHold writing(*this);
    if (FileModified())
        ReadFile();
    const TStartEnd range = LetRange(len, s[0]);
    if (range.Empty())
        return false;
    QFile f(FileName);
    if (!f.open(QIODevice::ReadWrite))
        Fail(FileName,
             QStringLiteral("No se puede abrir la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
    if (qint64(range.Pos2) > f.size() || !f.seek(range.Pos1))
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    QByteArray data = f.read(range.Size());
    if (data.size() != qsizetype(range.Size()))
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    const QByteArray prefill = RunPrefix(s[0]);
    bool found = false;
    const bool ok = DecodeRecords(
        reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()), range.Pos1, len, prefill,
        [&](const uint8_t* form, int n, uint8_t, uint32_t scoreOffset) {
            if (n == enc.size() && std::equal(form, form + n, reinterpret_cast<const uint8_t*>(enc.constData()))) {
                data[scoreOffset - range.Pos1] = char(std::clamp(score, 0, 100));
                found = true;
                return false;
            }
            return true;
        });
    if (!ok)
        Fail(FileName, QStringLiteral("La lista de palabras está incompleta o dañada."));
    if (!found)
        return false;
    // The version before the first score changed in place is kept; later
    // ones change only what that change began.
    if (!HasChangedScore) {
        KeepBackupOrRefuse();
        HasChangedScore = true;
    }
    if (!f.seek(range.Pos1) || f.write(data) != data.size() || !f.flush())
        Fail(FileName,
             QStringLiteral("No se puede escribir la lista de palabras (%1).").arg(SpanishReason(f.errorString())));
    f.close();
    LastModifiedDate = FileDate(FileName);
    return true;
}

void TWordList::GetScoreTally(std::array<int, 101>& tally, std::array<int, 51>& counts)
{
    tally.fill(0);
    counts.fill(0);
    ReadLock lock(*this, true);
    for (int len = 1; len <= lst::MaxLen; ++len) {
        ForEachInRange(LenRange(len), len, QChar(), [&](const QString&, uint8_t score) {
            ++tally[std::min<int>(score, 100)];
            ++counts[len];
            return true;
        });
    }
}

bool TWordList::HasStartLet(QChar c) const
{
    for (int len = 1; len <= lst::MaxLen; ++len) {
        if (HasLen(len) && !LetRange(len, c).Empty())
            return true;
    }
    return false;
}

void TWordList::GetFormatCounts(TFormatFilterArray& counts, std::vector<int64_t>& lets)
{
    counts.fill(0);
    lets.assign(65536, 0);
    ReadLock lock(*this, true);
    for (int len = 1; len <= lst::MaxLen; ++len) {
        if (WantsCancel)
            throw EAbort();
        ForEachInRange(LenRange(len), len, QChar(), [&](const QString& w, uint8_t score) {
            const TFormatFilters classes = WordClasses(w + QChar(char16_t(score)));
            for (int k = 0; k < kFormatFilterCount; ++k) {
                if (classes[k])
                    ++counts[k];
            }
            for (QChar c : w)
                ++lets[c.unicode()];
            return true;
        });
    }
}

// ---------------------------------------------------------------- writing

TWordListWriteCounts TWordList::WriteWords(const std::vector<TScoredWord>& words)
{
    if (!Status)
        throw SimpleMessageException(QStringLiteral("La lista de palabras no es válida:\n%1").arg(FileName));
    TWordListWriteCounts counts;
    const bool utf8 = IsUtf8();
    // Each word with the text it is ordered by: the written form (UTF-16
    // code units, a prefix first) or, in a single-byte list, its raw bytes,
    // so that the first-byte index finds every run.
    struct Item {
        QString Key;
        TLstWord Rec;
    };
    std::array<std::vector<Item>, lst::MaxLen + 1> items;
    for (const TScoredWord& w : words) {
        const int len = LetterLength(w.Form);
        Item it;
        if (len < 1 || len > lst::MaxLen || !Encode(w.Form, it.Rec.Form)) {
            ++counts.Rejected;
            continue;
        }
        it.Rec.First = utf8 ? w.Form[0].unicode() : char16_t(uint8_t(it.Rec.Form[0]));
        it.Rec.Score = uint8_t(std::clamp(w.Score, 0, 100));
        if (utf8)
            it.Key = w.Form;
        else
            it.Key = QString::fromLatin1(it.Rec.Form); // byte b becomes U+00bb: the same order
        items[len].push_back(std::move(it));
    }
    TLstInfo info;
    info.Id = utf8 ? lst::IdUtf8 : lst::IdSingle;
    info.InfoText = utf8 ? ListInfo.toUtf8() : StringToCharset(ListInfo, FontID);
    info.Fixed = true;
    QByteArray body;
    uint32_t pos = lst::HeaderSize;
    for (int len = 1; len <= lst::MaxLen; ++len) {
        auto& in = items[len];
        std::stable_sort(in.begin(), in.end(), [](const Item& x, const Item& y) { return x.Key < y.Key; });
        std::vector<TLstWord> b;
        b.reserve(in.size());
        for (auto& it : in) {
            if (!b.empty() && b.back().Form == it.Rec.Form) {
                ++counts.Duplicates;
                continue;
            }
            b.push_back(std::move(it.Rec));
        }
        in.clear();
        in.shrink_to_fit();
        if (b.empty())
            continue;
        info.Present[len] = true;
        const QByteArray block
            = EncodeBlock(b, len, pos, utf8, utf8 ? nullptr : &info.Table[len], utf8 ? &info.Runs[len] : nullptr);
        if (qint64(pos) + block.size() > qint64(UINT32_MAX) - (1 << 20))
            throw SimpleMessageException(QStringLiteral("La lista de palabras es demasiado grande."));
        body.append(block);
        pos += uint32_t(block.size());
        info.BlockEnd[len] = pos;
        info.NumWords += uint32_t(b.size());
        if (utf8 && info.Runs[len].size() > 0xFFFF)
            throw SimpleMessageException(QStringLiteral("La lista de palabras es demasiado grande."));
    }
    counts.Written = info.NumWords;
    info.DataPos = pos;
    if (utf8) {
        info.WideMap = WideEquivLetMap;
    } else {
        info.Map8 = QByteArray(reinterpret_cast<const char*>(EquivLetMap.data()), 256);
    }
    QByteArray bytes = EncodeHeader(info.Id, utf8 ? int32_t(Locale) : FontID, pos);
    bytes.append(body);
    bytes.append(EncodeInfo(info));

    Hold hold(*this);
    WriteHold writing(*this);
    ReplaceFileBytes(bytes);
    ReadFile();
    ReopenAfterReplace();
    return counts;
}

} // namespace qlx
