/*
 * Converts text between UTF-16 and the program's charsets, and applies rules for case, accents and
 * pasted text. A charset number becomes a code page through ResolveCharset and CharsetCodePages;
 * Encode and Decode then use lookup tables for single-byte pages and a per-thread ICU converter
 * for double-byte ones. The tables are filled from such converters once and shared by the threads.
 * Encode returns false when the text did not fit, and CanEncode and FindEncodableCharset rest on
 * that. The case functions map one UTF-16 unit to one unit, so positions in the text stay valid.
 */
#include "base/CodePages.h"

#include "platform/Locale.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qlx {

namespace {

// Marks a byte without a character in toWide. BuildTable leaves these bytes out of fromWide.
constexpr char16_t kNoChar = 0xFFFD;

// The pages that go through ICU on each conversion; every other number is treated as a single-byte
// page with a table of 256 entries.
bool IsDoubleByte(uint32_t codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

QByteArray IcuName(uint32_t codePage)
{
    if (codePage == 20127)
        return QByteArrayLiteral("US-ASCII");
    return "windows-" + QByteArray::number(codePage);
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// The fallback converter is cached under the number asked for, so an unknown page behaves as 1252
// from then on. With fallback mappings off, a character that has only an approximate match counts
// as missing and is not quietly changed.
ConverterPtr OpenConverter(uint32_t codePage)
{
    UErrorCode err = U_ZERO_ERROR;
    UConverter* conv = ucnv_open(IcuName(codePage).constData(), &err);
    if (U_FAILURE(err) || !conv) {
        // An unknown code page is read and written as the Western one.
        err = U_ZERO_ERROR;
        conv = ucnv_open("windows-1252", &err);
    }
    err = U_ZERO_ERROR;
    ucnv_setSubstChars(conv, "?", 1, &err);
    ucnv_setFallback(conv, false);
    return ConverterPtr(conv);
}

// ICU converters are not thread-safe: each thread keeps its own, reset before
// every use.
UConverter* ThreadConverter(uint32_t codePage)
{
    // The map owns the converters and closes them when the thread ends. The reset clears
    // conversion state but not the callbacks, so a function that changes a callback has to set it
    // back.
    thread_local std::map<uint32_t, ConverterPtr> converters;
    auto it = converters.find(codePage);
    if (it == converters.end())
        it = converters.emplace(codePage, OpenConverter(codePage)).first;
    ucnv_reset(it->second.get());
    return it->second.get();
}

// A single-byte code page as two tables, built once and read-only after, so
// the hot conversions of word lists need neither ICU calls nor locks.
struct SingleByteTable {
    // toWide is indexed by byte and fromWide by UTF-16 unit. fromWide holds 0 to 255, or -1 for a
    // character the page lacks, which is why it is wider than a byte. hasMarks tells Decode
    // whether the page can produce combining marks at all.
    std::array<char16_t, 256> toWide{};
    std::vector<int16_t> fromWide = std::vector<int16_t>(65536, -1);
    bool hasMarks = false;
};

std::unique_ptr<SingleByteTable> BuildTable(uint32_t codePage)
{
    auto table = std::make_unique<SingleByteTable>();
    UConverter* conv = ThreadConverter(codePage);
    UErrorCode err = U_ZERO_ERROR;
    // With the stop callback a byte without a mapping is an error and can be told apart; the
    // substituting one would turn it into a character. It is put back below because the converter
    // is shared by later calls on this thread.
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        UChar out[4];
        err = U_ZERO_ERROR;
        ucnv_reset(conv);
        const int32_t n = ucnv_toUChars(conv, out, 4, &byte, 1, &err);
        table->toWide[b] = (U_SUCCESS(err) && n == 1) ? char16_t(out[0]) : kNoChar;
    }
    err = U_ZERO_ERROR;
    ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    for (int b = 255; b >= 0; --b) {
        const char16_t u = table->toWide[b];
        if (u == kNoChar)
            continue;
        table->fromWide[u] = int16_t(b); // the lowest byte wins
        if (QChar::isMark(u))
            table->hasMarks = true;
    }
    return table;
}

// The lock is held while a table is built, so two threads never build the same one. Tables are not
// removed and each sits behind its own pointer, so the reference stays valid after the lock is
// released, which Table relies on.
const SingleByteTable& TableFor(uint32_t codePage)
{
    static std::mutex mutex;
    static std::map<uint32_t, std::unique_ptr<SingleByteTable>> tables;
    std::lock_guard lock(mutex);
    auto& slot = tables[codePage];
    if (!slot)
        slot = BuildTable(codePage);
    return *slot;
}

// The lookup above takes a lock; the common code pages are cached per thread.
const SingleByteTable& Table(uint32_t codePage)
{
    // Only the last page used is remembered. Text that alternates between two pages takes the lock
    // at every change.
    thread_local uint32_t lastCodePage = 0;
    thread_local const SingleByteTable* last = nullptr;
    if (!last || lastCodePage != codePage) {
        last = &TableFor(codePage);
        lastCodePage = codePage;
    }
    return *last;
}

// Characters below U+0300 are not changed by composition, so plain Western text skips the
// normalization.
bool NeedsComposition(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x0300; });
}

// Encodes one code unit (or a surrogate pair as one character) into a
// single-byte code page; a precomposed letter the code page lacks is tried as
// its canonical decomposition (Vietnamese tones in code page 1258).
bool EncodeSingle(const SingleByteTable& t, const QString& text, qsizetype& i, QByteArray& out)
{
    const char16_t u = text[i].unicode();
    // No single-byte page holds a character outside the basic plane. Stepping i over the second
    // half yields one '?' for the pair instead of two.
    if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        ++i;
        out.append('?');
        return false;
    }
    if (t.fromWide[u] >= 0) {
        out.append(char(t.fromWide[u]));
        return true;
    }
    const QString parts = QString(QChar(u)).normalized(QString::NormalizationForm_D);
    if (parts.size() > 1) {
        auto held = [&](QChar p) {
            return t.fromWide[p.unicode()] >= 0;
        };
        // Every part must exist in the page before any is written, so a letter is never left half
        // encoded.
        if (std::all_of(parts.begin(), parts.end(), held)) {
            for (QChar p : parts)
                out.append(char(t.fromWide[p.unicode()]));
            return true;
        }
        // The base letter with one of its marks may be a letter of the code
        // page, the other marks then follow as combining characters.
        for (qsizetype k = 1; k < parts.size(); ++k) {
            const QString base = (QString(parts[0]) + parts[k]).normalized(QString::NormalizationForm_C);
            // parts[k] sits at index k - 1 once the base letter is gone.
            QString rest = parts.mid(1);
            rest.remove(k - 1, 1);
            if (base.size() == 1 && held(base[0]) && std::all_of(rest.begin(), rest.end(), held)) {
                out.append(char(t.fromWide[base[0].unicode()]));
                for (QChar p : rest)
                    out.append(char(t.fromWide[p.unicode()]));
                return true;
            }
        }
    }
    out.append('?');
    return false;
}

// Converts into a code page; returns false when any character was replaced.
bool Encode(const QString& input, uint32_t codePage, QByteArray& out)
{
    const QString text = NeedsComposition(input) ? input.normalized(QString::NormalizationForm_C) : input;
    out.clear();
    if (!IsDoubleByte(codePage)) {
        const SingleByteTable& t = Table(codePage);
        out.reserve(text.size());
        bool exact = true;
        // EncodeSingle stands on the left of && so that it runs for every character; the other way
        // round, nothing after the first replacement would be written.
        for (qsizetype i = 0; i < text.size(); ++i)
            exact = EncodeSingle(t, text, i, out) && exact;
        return exact;
    }
    UConverter* conv = ThreadConverter(codePage);
    // First without substitution, to learn whether the text fits.
    UErrorCode err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
    // Two bytes for each UTF-16 unit are the most these pages need, and the 16 more leave room for
    // the terminator that ICU adds.
    const int32_t cap = int32_t(text.size() * 2 + 16);
    out.resize(cap);
    err = U_ZERO_ERROR;
    int32_t n = ucnv_fromUChars(conv, out.data(), cap, reinterpret_cast<const UChar*>(text.utf16()),
                                int32_t(text.size()), &err);
    bool exact = U_SUCCESS(err);
    // The second pass repeats the whole text with '?' for what is missing, because the first
    // stopped at the first such character. exact stays false, so the caller still learns of the
    // loss.
    if (!exact) {
        err = U_ZERO_ERROR;
        ucnv_reset(conv);
        ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
        err = U_ZERO_ERROR;
        n = ucnv_fromUChars(conv, out.data(), cap, reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()),
                            &err);
        if (U_FAILURE(err))
            n = 0;
    }
    // The thread's converter goes back to substitution, since the first pass may have left it
    // stopping at errors.
    err = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &err);
    out.resize(std::max(n, 0));
    return exact;
}

QString Decode(const char* bytes, qsizetype length, uint32_t codePage)
{
    if (length <= 0)
        return {};
    // The table gives one unit for each byte. Composition runs only when a combining mark turned
    // up: in code page 1258 the bytes EA EC give ê and U+0301, which become the single letter
    // U+1EBF, the reverse of what EncodeSingle does.
    if (!IsDoubleByte(codePage)) {
        const SingleByteTable& t = Table(codePage);
        QString s(length, Qt::Uninitialized);
        QChar* d = s.data();
        bool marks = false;
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t u = t.toWide[uint8_t(bytes[i])];
            d[i] = QChar(u);
            marks = marks || (t.hasMarks && QChar::isMark(u));
        }
        return marks ? s.normalized(QString::NormalizationForm_C) : s;
    }
    UConverter* conv = ThreadConverter(codePage);
    // Each UTF-16 unit comes from at least one byte, so length units are enough. A result that
    // fills them exactly lacks a terminator, which ICU reports as a warning and not as a failure.
    QString s(length, Qt::Uninitialized);
    UErrorCode err = U_ZERO_ERROR;
    const int32_t n
        = ucnv_toUChars(conv, reinterpret_cast<UChar*>(s.data()), int32_t(length), bytes, int32_t(length), &err);
    s.resize(U_SUCCESS(err) ? n : 0);
    return s.normalized(QString::NormalizationForm_C);
}

uint16_t UserLanguage(uint16_t langId)
{
    return langId == LANG_USER_DEFAULT ? UserDefaultLangID() : langId;
}

bool IsTurkic(uint16_t langId)
{
    const uint16_t primary = PrimaryLangID(UserLanguage(langId));
    return primary == 0x1F || primary == 0x2C; // Turkish, Azeri
}

} // namespace

// Filled at the first call and fixed afterwards. The entry for charset 1 therefore keeps the
// system code page found at that moment.
const std::array<uint16_t, 256>& CharsetCodePages()
{
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (int cs = 0; cs < 256; ++cs)
            t[cs] = uint16_t(FontCharsetToCodePage(cs));
        return t;
    }();
    return table;
}

uint32_t FontCharsetToCodePage(int charset)
{
    switch (charset) {
    case 1: return SystemAnsiCodePage();
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 148: return 936;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return 1252;
    }
}

// Not a full inverse of FontCharsetToCodePage: a page that is not listed gives charset 0, which
// leads back to 1252.
int CodePageToCharset(uint32_t codePage)
{
    switch (codePage) {
    case 1250: return 238;
    case 1251: return 204;
    case 1253: return 161;
    case 1254: return 162;
    case 1257: return 186;
    default: return 0;
    }
}

int ResolveCharset(int charset)
{
    return charset == kCharsetAnsi ? CodePageToCharset(SystemAnsiCodePage()) : charset;
}

// Numbers outside 0 to 255 would miss the table and are read as 1252. UTF-8 has no entry of its
// own here, so the conversions test for kCharsetUTF8 before they call this.
uint32_t CharsetCodePage(int charset)
{
    const int cs = ResolveCharset(charset);
    return (cs >= 0 && cs < 256) ? CharsetCodePages()[cs] : 1252;
}

QByteArray StringToCharset(const QString& text, int charset)
{
    if (charset == kCharsetUTF8)
        return text.toUtf8();
    QByteArray out;
    Encode(text, CharsetCodePage(charset), out);
    return out;
}

QString CharsetToString(const QByteArray& bytes, int charset)
{
    if (charset == kCharsetUTF8)
        return QString::fromUtf8(bytes);
    return Decode(bytes.constData(), bytes.size(), CharsetCodePage(charset));
}

// The limit of 255 is in bytes after the conversion. Text that exceeds it gives an empty result
// and is not cut: 200 letters é fit in a single-byte page but make 400 bytes in UTF-8.
QByteArray StringToShortString(const QString& text, int charset)
{
    QByteArray bytes = StringToCharset(text, charset);
    if (bytes.size() > 255)
        return {};
    return bytes;
}

QByteArray WideBufToShortString(const QChar* buf, qsizetype length, int charset)
{
    if (!buf || length <= 0)
        return {};
    return StringToShortString(QString(buf, length), charset);
}

QString ShortStringToString(const QByteArray& bytes, int charset)
{
    return CharsetToString(bytes.left(255), charset);
}

// bytes must end with a zero, and the text stops at the first one. A null pointer gives an empty
// string.
QString PAnsiCharToString(const char* bytes, int charset)
{
    if (!bytes)
        return {};
    return CharsetToString(QByteArray(bytes), charset);
}

QChar CharsetCharToWide(uint8_t byte, int charset)
{
    const char c = char(byte);
    const QString s = Decode(&c, 1, CharsetCodePage(charset));
    return s.isEmpty() ? QChar(u'?') : s[0];
}

// Only a result of exactly one byte is usable. A character that needs two bytes in a double-byte
// page, or a letter that EncodeSingle splits into base and mark, gives '?'.
uint8_t WideCharToCharset(QChar ch, int charset)
{
    QByteArray out;
    Encode(QString(ch), CharsetCodePage(charset), out);
    return out.size() == 1 ? uint8_t(out[0]) : uint8_t('?');
}

QString UTF8BytesToString(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// Cuts to at most maxBytes without splitting a character. For the bytes 61 C3 B1 6F and a limit of
// 2, the last byte kept would be the lead C3, which needs 2 bytes but has 1, so only 61 remains; a
// limit of 3 keeps 61 C3 B1. A negative limit gives an empty result.
QByteArray UTF8WholeCharacters(const QByteArray& bytes, qsizetype maxBytes)
{
    qsizetype n = std::min(bytes.size(), std::max<qsizetype>(0, maxBytes));
    // Back over the continuation bytes to the last sequence's lead byte.
    qsizetype lead = n - 1;
    // A sequence has at most three continuation bytes, so the walk back ends after three steps
    // even in malformed input.
    while (lead >= 0 && n - lead < 4 && (uchar(bytes[lead]) & 0xC0) == 0x80)
        --lead;
    if (lead >= 0 && uchar(bytes[lead]) >= 0xC0) {
        const uchar b = uchar(bytes[lead]);
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (n - lead < length)
            n = lead;
    }
    return bytes.left(n);
}

QString AnsiToWideCP(const QByteArray& bytes, uint32_t codePage)
{
    return Decode(bytes.constData(), bytes.size(), codePage);
}

bool WideToAnsiCP(const QString& text, uint32_t codePage, QByteArray& out)
{
    return Encode(text, codePage, out);
}

QByteArray WideToASCII(const QString& text, bool* substituted)
{
    QByteArray out;
    out.reserve(text.size());
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out.append('?');
        any = true;
    }
    if (substituted)
        *substituted = any;
    return out;
}

// Performs the whole conversion and throws the bytes away, so it costs as much as converting.
bool CanEncode(const QString& text, int charset)
{
    if (charset == kCharsetUTF8 || text.isEmpty())
        return true;
    QByteArray out;
    return Encode(text, CharsetCodePage(charset), out);
}

int FindEncodableCharset(const QString& text, int defaultCharset)
{
    if (text.isEmpty())
        return defaultCharset;
    // The order is the preference: the first charset that holds the whole text wins. "Łódź" fails
    // in 0, 161 and 162 for want of Ł and gets 238. When none fits, the default comes back
    // untested, so a result does not prove that the text can be encoded.
    for (int cs : {0, 161, 162, 238, 186, 204})
        if (CanEncode(text, cs))
            return cs;
    return defaultCharset;
}

// Where several languages share a charset, the user's own is taken if it belongs to the group,
// otherwise a fixed one. For charset 186 a user language of 37 gives 0x400 + 37 = 0x425, and one
// outside the group gives 38.
uint16_t CharsetToLangID(int charset)
{
    const uint16_t u = PrimaryLangID(UserDefaultLangID());
    switch (charset) {
    case 0: return u == 9 ? 9 : LANG_USER_DEFAULT;
    case 1: return LANG_USER_DEFAULT;
    case 161: return 8;
    case 162: return 31;
    case 204: return 25;
    case 186: return (u == 37 || u == 38 || u == 39) ? uint16_t(0x400 + u) : 38;
    case 238:
        switch (u) {
        case 5:
        case 14:
        case 21:
        case 26:
        case 27:
        case 36:
        case 37: return u;
        default: return 5;
        }
    default: return 9;
    }
}

// Tries the cheap answers first: ASCII itself, the look-alike table, full-width forms, then the
// canonical decomposition. ascii is left unchanged when the result is false.
bool ToASCIIChar(QChar ch, char& ascii)
{
    const char16_t u = ch.unicode();
    if (u <= u'z' || u < 0x80) {
        ascii = char(u);
        return true;
    }
    // Letters that have an ASCII look-alike but no decomposition.
    static const std::pair<char16_t, char> kLookAlikes[] = {
        {0x00D0, 'D'}, {0x00D8, 'O'}, {0x00F0, 'd'}, {0x00F8, 'o'}, {0x0110, 'D'}, {0x0111, 'd'},
        {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'}, {0x0141, 'L'}, {0x0142, 'l'}, {0x0166, 'T'},
        {0x0167, 't'}, {0x017F, 's'}, {0x0180, 'b'}, {0x0197, 'I'}, {0x019A, 'l'},
    };
    for (const auto& [from, to] : kLookAlikes)
        if (from == u) {
            ascii = to;
            return true;
        }
    // Full-width digits and letters.
    if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A)) {
        // Full-width A is U+FF21, and 0xFF21 - 0xFF00 + 0x20 = 0x41, the ASCII A.
        ascii = char(u - 0xFF00 + 0x20);
        return true;
    }
    const QString d = QString(ch).normalized(QString::NormalizationForm_D);
    // One base character with one or two marks is accepted. U+1EBF gives e, U+0302 and U+0301,
    // hence 'e'. Compatibility forms such as ½ do not split under form D and are refused.
    if (d.size() < 2 || d.size() > 3)
        return false;
    const char16_t first = d[0].unicode();
    const bool alnum
        = (first >= u'0' && first <= u'9') || (first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z');
    if (!alnum || d[1].unicode() <= u'z' || d[d.size() - 1].unicode() <= u'z')
        return false;
    ascii = char(first);
    return true;
}

bool IsNonLatinLetter(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= 0x01C0 && u <= 0x01C2)
        return true;
    // Letters below U+0250 and those in U+1E00 to U+1EFF count as Latin. Full-width Latin letters
    // do not, although ToASCIIChar can map them.
    return ch.isLetter() && u >= 0x0250 && !(u >= 0x1E00 && u <= 0x1EFF);
}

bool HasNonLatinLetters(const QString& text, int skipTail)
{
    // A skipTail longer than the text makes end negative, the loop does not run and the answer is
    // false.
    const qsizetype end = text.size() - std::max(skipTail, 0);
    for (qsizetype i = 0; i < end; ++i)
        if (IsNonLatinLetter(text[i]))
            return true;
    return false;
}

// The dotted and dotless i rules need both a Turkic language and LCMAP_LINGUISTIC_CASING.
// Surrogate halves pass unchanged, as half a pair has no case of its own. If both case flags are
// set, upper case wins.
char16_t CaseMapChar(char16_t ch, uint16_t langId, uint32_t flags)
{
    const bool turkic = (flags & LCMAP_LINGUISTIC_CASING) && IsTurkic(langId);
    if (flags & LCMAP_UPPERCASE) {
        if (turkic && ch == u'i')
            return 0x0130;
        return QChar::isSurrogate(ch) ? ch : char16_t(QChar::toUpper(ch));
    }
    if (flags & LCMAP_LOWERCASE) {
        if (turkic && ch == u'I')
            return 0x0131;
        if (turkic && ch == 0x0130)
            return u'i';
        return QChar::isSurrogate(ch) ? ch : char16_t(QChar::toLower(ch));
    }
    return ch;
}

QString CaseMapText(const QString& text, uint16_t langId, uint32_t flags)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        d[i] = QChar(CaseMapChar(text[i].unicode(), langId, flags));
    return out;
}

QString UserUpperCase(const QString& text)
{
    return CaseMapText(text, LANG_USER_DEFAULT, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING);
}

QString UserLowerCase(const QString& text)
{
    return CaseMapText(text, LANG_USER_DEFAULT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING);
}

// An empty result for text that is not empty means that the normalized form came out more than
// three times as long and was rejected; callers have to check for it.
QString NormalizeText(const QString& text, QString::NormalizationForm form)
{
    if (text.isEmpty())
        return {};
    QString out = text.normalized(form);
    if (out.size() > text.size() * 3)
        return {};
    return out;
}

// "Ñandú" becomes "Nandu". Only marks from U+0300 to U+036F are dropped, and the rest is not
// composed again. If the normalization is rejected, the text comes back as it was.
QString RemoveAccents(const QString& text)
{
    const QString d = NormalizeText(text, QString::NormalizationForm_D);
    if (d.isEmpty())
        return text;
    QString out;
    out.reserve(d.size());
    for (QChar c : d)
        if (c.unicode() < 0x0300 || c.unicode() > 0x036F)
            out.append(c);
    return out;
}

QString CleanPastedText(const QString& text)
{
    // With an opening quote U+2018 in the text, U+2019 is its closing partner and stays; on its
    // own it is taken as an apostrophe.
    const bool keepRightQuote = text.contains(QChar(0x2018));
    bool high = false;
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        high = high || u > 0x20AC;
        // Line breaks and tabs are control characters too, so pasted lines are joined without a
        // space: "ab", a line break and "cd" give "abcd".
        if (u == 0x00AD || c.category() == QChar::Other_Control)
            continue;
        if (u == 0x00A0)
            out.append(u' ');
        else if (u == 0x2011 || u == 0x2212)
            out.append(u'-');
        else if (u == 0x2019 && !keepRightQuote)
            out.append(u'\'');
        else
            out.append(c);
    }
    // Only short text with a character above U+20AC is normalized. Form KC turns full-width ＡＢＣ
    // into ABC, but it would also split the letters U+0132 and U+0133 in two, so text holding them
    // gets form C.
    if (high && !out.isEmpty() && out.size() < 100) {
        const bool ij = text.contains(QChar(0x0132)) || text.contains(QChar(0x0133));
        const QString norm = NormalizeText(out, ij ? QString::NormalizationForm_C : QString::NormalizationForm_KC);
        // A form longer than the pasted text is refused: the ligature U+FB01 followed by n is 2
        // units and would become "fin" with 3, so the ligature stays.
        if (!norm.isEmpty() && norm.size() <= text.size())
            return norm;
    }
    return out;
}

QString ApplyExportCase(const QString& text, TExportCase exportCase)
{
    switch (exportCase) {
    case ExpUpper: return UserUpperCase(text);
    case ExpLower: return UserLowerCase(text);
    case ExpInitialCap: return UpperFirst(text);
    case ExpInitialCaps: return InitialCaps(text);
    case ExpDefault: break;
    }
    return text;
}

QString UpperFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    QString out = text;
    out[0] = QChar(CaseMapChar(out[0].unicode(), 0x409, LCMAP_UPPERCASE));
    return out;
}

QString InitialCaps(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (i == 0 || out[i - 1] == u' ')
            out[i] = QChar(CaseMapChar(out[i].unicode(), 0x409, LCMAP_UPPERCASE));
    return out;
}

// "THE END OF IT" becomes "The End of It": a word's first letter goes up unless the word is in
// kMinor and does not open a sentence, and its other letters go down. A word starts only at the
// beginning or after a space, so "X-RAY" gives "X-ray". The last skipTail characters are copied as
// they are.
QString TitleCase(const QString& text, int skipTail)
{
    static const char16_t* const kMinor[]
        = {u"a",  u"an",  u"and", u"as", u"at", u"but", u"by",  u"en", u"for", u"from", u"if",
           u"in", u"nor", u"of",  u"on", u"or", u"per", u"the", u"to", u"v",   u"vs",   u"with"};
    const uint32_t upper = LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING;
    const uint32_t lower = LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING;
    QString out = text;
    const qsizetype n = text.size();
    const qsizetype end = n - std::clamp<qsizetype>(skipTail, 0, n);
    bool sentenceStart = true;
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = text[i];
        if (!c.isLetter()) {
            if (c == u'!' || c == u'.' || c == u':' || c == u'?')
                sentenceStart = true;
            continue;
        }
        if (i == 0 || text[i - 1] == u' ') {
            bool minor = false;
            if (!sentenceStart) {
                qsizetype j = i;
                while (j < n && text[j].isLetter())
                    ++j;
                // A word that touches or enters the skipped tail is not tested as minor. "LORD
                // OF(7)" with skipTail 3 has end = 7, and OF stops at j = 7, neither before end
                // nor at n = 10, so the result is "Lord Of(7)".
                if (j < end || j == n) {
                    const QString word = CaseMapText(text.mid(i, j - i), LANG_USER_DEFAULT, lower);
                    minor = std::any_of(std::begin(kMinor), std::end(kMinor),
                                        [&](const char16_t* m) { return word == QStringView(m); });
                }
            }
            out[i] = QChar(CaseMapChar(c.unicode(), LANG_USER_DEFAULT, minor ? lower : upper));
            sentenceStart = false;
        } else {
            out[i] = QChar(CaseMapChar(c.unicode(), LANG_USER_DEFAULT, lower));
        }
    }
    return out;
}

} // namespace qlx
