/*
 * Supplies the program's helpers for strings, text encodings, files, addresses, units, dates and
 * scrambled passwords. Loaded text goes from the raw bytes through a choice of encoding (a mark at
 * the start, then the look of UTF-16, then valid UTF-8, then the system's code page) to a decoded
 * string. Saved text is encoded in full first and then written through a file that must commit.
 * Failures in reading and writing whole files are thrown with a Spanish message, while the
 * functions that merely inspect a file answer with a default. No changeable state is kept here
 * between calls.
 */
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "platform/Locale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QScreen>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>

namespace qlx {

namespace {

QString DecodeCodePage(const QByteArray& bytes, uint32_t codePage)
{
    return AnsiToWideCP(bytes, codePage);
}

QByteArray EncodeCodePage(const QString& text, uint32_t codePage)
{
    // Every code page the program writes is the code page of some charset.
    const auto& table = CharsetCodePages();
    // The index in the table is the charset number. Charsets may share a code page, and the first
    // one that matches does the encoding.
    for (int charset = 0; charset < int(table.size()); ++charset) {
        if (table[size_t(charset)] == codePage)
            return StringToCharset(text, charset);
    }
    throw SimpleMessageException(QStringLiteral("La página de códigos %1 no está admitida").arg(codePage));
}

// Changes the letters a to z and leaves other bytes alone, so text in an 8-bit code page keeps its
// length and its accented letters.
char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QString FileError(const QString& fileName, const QString& reason)
{
    return QStringLiteral("No se puede abrir el archivo \"%1\". %2").arg(QDir::toNativeSeparators(fileName), reason);
}

QByteArray ReadWholeFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw SimpleMessageException(FileError(fileName, SpanishReason(f.errorString())));
    // readAll gives back what it got even when reading breaks off, so the error has to be looked
    // at afterwards; without that a cut file would pass for a whole one.
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw SimpleMessageException(FileError(fileName, SpanishReason(f.errorString())));
    return data;
}

void WriteWholeFile(const QString& fileName, const QByteArray& bytes)
{
    TCheckedSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        throw SimpleMessageException(QStringLiteral("No se puede crear el archivo \"%1\". %2")
                                         .arg(QDir::toNativeSeparators(fileName), SpanishReason(f.errorString())));
    f.write(bytes); // a failed write fails the commit
    if (!f.commit())
        throw SimpleMessageException(QStringLiteral("No se puede escribir el archivo \"%1\". %2")
                                         .arg(QDir::toNativeSeparators(fileName), SpanishReason(f.errorString())));
}

// Scrambler constants: a multiplier and an addend of the running key.
constexpr uint16_t kScrambleMul = 0xCE6D;
constexpr uint16_t kScrambleAdd = 0x58BF;

uint16_t NextKey(uint16_t k, uint8_t out)
{
    return uint16_t(kScrambleAdd - uint16_t((k + out) * kScrambleMul));
}

// Knows upper-case digits only, so callers convert their text to upper case first. Anything else
// gives -1.
int HexDigit(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

// ---- Strings ---------------------------------------------------------------

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText, bool matchCase)
{
    // An empty search text marks no place to replace, so the text comes back as it is.
    if (oldText.isEmpty())
        return s;
    QString r = s;
    return r.replace(oldText, newText, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QByteArray AnsiReplaceAll(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText, bool matchCase)
{
    // An empty needle would be found again at the same position and the search loop below would
    // not end.
    if (s.isEmpty() || oldText.isEmpty())
        return s;
    // These copies serve the search alone. Folding keeps the length, so a position found in hay is
    // the same position in s, and the text around the matches keeps its own case.
    QByteArray hay = s;
    QByteArray needle = oldText;
    if (!matchCase) {
        for (char& c : hay)
            c = AsciiUpper(c);
        for (char& c : needle)
            c = AsciiUpper(c);
    }
    std::vector<qsizetype> hits;
    // The search goes on behind the whole match, so matches do not overlap: "aa" in "aaa" is found
    // once, at 0.
    for (qsizetype p = hay.indexOf(needle); p >= 0; p = hay.indexOf(needle, p + needle.size()))
        hits.push_back(p);
    if (hits.empty())
        return s;
    // With equal lengths nothing moves, so the matches are overwritten in a copy.
    if (oldText.size() == newText.size()) {
        QByteArray r = s;
        for (qsizetype p : hits)
            std::copy(newText.begin(), newText.end(), r.begin() + p);
        return r;
    }
    QByteArray r;
    // This is the exact final size, also when the text shrinks: 10 bytes with two matches of 3
    // bytes replaced by 1 byte give 10 + 2 * (1 - 3) = 6.
    r.reserve(s.size() + qsizetype(hits.size()) * (newText.size() - oldText.size()));
    qsizetype from = 0;
    for (qsizetype p : hits) {
        r.append(s.constData() + from, p - from);
        r.append(newText);
        from = p + oldText.size();
    }
    // The rest after the last match, which may be empty.
    r.append(s.constData() + from, s.size() - from);
    return r;
}

int CountChar(QChar ch, const QString& s)
{
    return int(s.count(ch));
}

// Positions count from 1. A missing character gives 0, because indexOf answers -1 and one is
// added.
int CharPos(QChar ch, const QString& s)
{
    return int(s.indexOf(ch)) + 1;
}

int CharPosFrom(QChar ch, const QString& s, int start)
{
    if (start < 1)
        start = 1;
    if (start > s.size())
        return 0;
    // Going in, the start is turned into an index from 0, and coming out the result is turned
    // back: "a" in "banana" from 3 searches from index 2, finds index 3 and returns 4.
    return int(s.indexOf(ch, start - 1)) + 1;
}

int LastCharPos(QChar ch, const QString& s)
{
    return int(s.lastIndexOf(ch)) + 1;
}

int AnsiCharPos(char ch, const QByteArray& s)
{
    return int(s.indexOf(ch)) + 1;
}

int AnsiCharPosFrom(char ch, const QByteArray& s, int start)
{
    if (start < 1)
        start = 1;
    if (start > s.size())
        return 0;
    return int(s.indexOf(ch, start - 1)) + 1;
}

QString RemoveLineBreaks(const QString& s)
{
    QString r = s;
    r.remove(u'\r');
    r.remove(u'\n');
    return r;
}

// What a reader never sees but what changes the text: the format
// characters (among them the marks that turn the direction of the text
// around them, zero-width spaces, the byte-order mark, the tag characters)
// and the code points set apart as non-characters. Kept in a clue, they
// would reorder what the setter reads, hide letters from a search or split a
// word that looks whole. The joiners and the soft hyphen are format
// characters too, but they belong to the words they stand in (an emoji
// sequence, a Persian spelling, a break point): text keeps them.
bool IsInvisibleMark(char32_t c)
{
    // The last test catches the two final code points of every plane: 0x1FFFE & 0xFFFE is 0xFFFE,
    // and so is 0x1FFFF & 0xFFFE.
    return (QChar::category(c) == QChar::Other_Format && !IsWordJoiner(c)) || (c >= 0xFDD0 && c <= 0xFDEF)
        || (c & 0xFFFE) == 0xFFFE;
}

bool IsWordJoiner(char32_t c)
{
    return c == 0x200C || c == 0x200D || c == 0x00AD;
}

QString WithoutInvisibleMarks(const QString& s, bool inSquare)
{
    // In a square the joiners go too, although running text keeps them.
    const auto hidden = [inSquare](char32_t c) {
        return IsInvisibleMark(c) || (inSquare && IsWordJoiner(c));
    };
    // Refuses half of a surrogate pair, so text with such characters takes the slow path below,
    // where a pair is judged as one code point. There a half without its partner fails this test
    // and is dropped.
    const auto clean = [&](QChar ch) {
        return !ch.isSurrogate() && !hidden(ch.unicode());
    };
    if (std::all_of(s.begin(), s.end(), clean))
        return s;
    QString r;
    r.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            if (!hidden(QChar::surrogateToUcs4(c, s[i + 1]))) {
                r += c;
                r += s[i + 1];
            }
            // Steps over the low half whether the pair was kept or dropped; otherwise it would be
            // looked at again as a stray.
            ++i;
        } else if (clean(c)) {
            r += c;
        }
    }
    return r;
}

QString CleanOutsideText(const QString& s, bool keepBreaks)
{
    QString r;
    r.reserve(s.size());
    const auto lineBreak = [&] {
        r += keepBreaks ? u'\n' : u' ';
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == u'\r') {
            // In a CR LF pair the CR adds nothing and the LF that follows makes the break, so
            // "a\r\nb" on one line becomes "a b" with a single blank.
            if (!(i + 1 < s.size() && s[i + 1] == u'\n'))
                lineBreak();
            continue;
        }
        // The Unicode line and paragraph separators count as line breaks as well.
        if (c == u'\n' || c == 0x2028 || c == 0x2029) {
            lineBreak();
            continue;
        }
        if (c == u'\t') {
            r += keepBreaks ? u'\t' : u' ';
            continue;
        }
        // On one line any other control keeps the words around it apart;
        // in a text of lines it is a terminal's code and goes.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            if (!keepBreaks)
                r += u' ';
            continue;
        }
        // Joiners pass this test and stay. Half of a pair passes too and is handled below, where
        // the whole code point can be judged.
        if (IsInvisibleMark(c))
            continue;
        if (QChar::isHighSurrogate(c)) {
            // The low half is consumed here even when the pair is dropped. A high half with no
            // partner adds nothing.
            if (i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                const char16_t low = s[++i].unicode();
                if (!IsInvisibleMark(QChar::surrogateToUcs4(c, low))) {
                    r += QChar(c);
                    r += QChar(low);
                }
            }
            continue;
        }
        if (QChar::isLowSurrogate(c))
            continue;
        r += QChar(c);
    }
    return r;
}

QString WithoutControlChars(const QString& s, bool* dropped)
{
    const auto isControl = [](QChar ch) {
        const char16_t c = ch.unicode();
        return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || (c >= 0x7F && c <= 0x9F);
    };
    if (std::none_of(s.begin(), s.end(), isControl))
        return s;
    // The flag is raised here but not cleared when nothing is dropped. The caller sets it to false
    // beforehand, and can then gather the answer over several calls.
    if (dropped)
        *dropped = true;
    QString r = s;
    r.removeIf(isControl);
    return r;
}

QString RemoveXmlForbidden(const QString& s)
{
    qsizetype i = 0;
    // Text without surrogates or forbidden characters comes back without a copy being built. A
    // surrogate ends this scan, since it is judged together with its partner below.
    while (i < s.size() && IsXmlChar(s[i].unicode()) && !s[i].isSurrogate())
        ++i;
    if (i == s.size())
        return s;
    QString r = s.left(i);
    for (; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // A complete pair stands for a code point from U+10000 to U+10FFFF, which XML allows, so
        // it is kept without a further test. Half a pair is dropped.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            r += QChar(c);
            r += s[++i];
        } else if (IsXmlChar(c) && !QChar::isSurrogate(c)) {
            r += QChar(c);
        }
    }
    return r;
}

QByteArray RemoveXmlForbiddenUtf8(const QByteArray& doc)
{
    QByteArray r;
    r.reserve(doc.size());
    const char* p = doc.constData();
    const qsizetype n = doc.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(p[i]);
        // Bytes below 0x20 do not occur inside a multi-byte UTF-8 sequence, so they can be judged
        // one at a time. Tab, LF and CR stay.
        if (b < 0x20 && b != 0x09 && b != 0x0A && b != 0x0D)
            continue;
        // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
        if (b == 0xEF && i + 2 < n && uint8_t(p[i + 1]) == 0xBF && (uint8_t(p[i + 2]) & 0xFE) == 0xBE) {
            // Together with the loop's own step this passes all three bytes.
            i += 2;
            continue;
        }
        if (b == '&' && i + 2 < n && p[i + 1] == '#') {
            // A character reference: dropped when it names a forbidden one.
            qsizetype j = i + 2;
            const bool hex = j < n && (p[j] == 'x' || p[j] == 'X');
            if (hex)
                ++j;
            // Eight digits at most are read, which keeps the value within 32 bits even in hex
            // (FFFFFFFF). A longer reference does not reach its ";" in the scan and is therefore
            // copied as it stands.
            uint32_t v = 0;
            qsizetype digits = 0;
            for (; j < n && digits < 8; ++j, ++digits) {
                const char c = p[j];
                int d = -1;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    d = c - 'A' + 10;
                if (d < 0)
                    break;
                v = v * (hex ? 16 : 10) + uint32_t(d);
            }
            // Without a digit and a closing ";" this is no complete reference, and the "&" is
            // copied like any other byte.
            if (digits > 0 && j < n && p[j] == ';') {
                // The ranges leave out the surrogates, U+FFFE and U+FFFF: "&#x1F;" gives 31 and is
                // dropped, "&#x41;" gives 65 and stays.
                const bool allowed = (v >= 0x20 && v <= 0xD7FF) || v == 0x09 || v == 0x0A || v == 0x0D
                    || (v >= 0xE000 && v <= 0xFFFD) || (v >= 0x10000 && v <= 0x10FFFF);
                if (!allowed) {
                    // Leaves i on the ";", which the loop's step then passes, so the entire
                    // reference is gone.
                    i = j;
                    continue;
                }
            }
        }
        r += char(b);
    }
    return r;
}

QString RemoveCR(const QString& s)
{
    QString r = s;
    r.remove(u'\r');
    return r;
}

QString SetLineBreaks(const QString& s, const QString& lineBreak)
{
    QString r = s;
    // Pairs are reduced before single CRs. The other way round each CR LF would turn into two line
    // breaks.
    r.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    r.replace(u'\r', u'\n');
    if (lineBreak != QStringLiteral("\n"))
        r.replace(QStringLiteral("\n"), lineBreak);
    return r;
}

void RemoveAdjacentDuplicates(QStringList& strings)
{
    if (strings.isEmpty())
        return;
    // Packs the list in place: out counts the strings kept, and each string is compared with the
    // last one kept. Equal strings further apart stay, so a, a, b, a becomes a, b, a.
    qsizetype out = 1;
    for (qsizetype i = 1; i < strings.size(); ++i) {
        if (strings[i] != strings[out - 1])
            strings[out++] = strings[i];
    }
    strings.resize(out);
}

QString RTFEscape(const QString& s)
{
    QString r;
    r.reserve(s.size() + 8);
    for (QChar c : s) {
        if (c == u'{' || c == u'}' || c == u'\\')
            r += u'\\';
        r += c;
    }
    return r;
}

QString BytesToHex(const void* buffer, int length)
{
    // fromRawData wraps the buffer without copying it. That holds because the hex text is a new
    // string, finished before this call returns.
    return BytesToHex(QByteArray::fromRawData(static_cast<const char*>(buffer), length));
}

QString BytesToHex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

int64_t HexToInt64(const QString& text)
{
    QString t = text.toUpper();
    // A trailing "h" is accepted as a mark of hex: "1Fh" gives 31.
    if (t.endsWith(u'H'))
        t.chop(1);
    uint64_t v = 0;
    for (QChar c : t) {
        const int d = HexDigit(c);
        // One wrong digit makes the whole result 0, which a caller can't tell from a real zero.
        // Empty text gives 0 as well.
        if (d < 0)
            return 0;
        // From the 17th digit on, the highest digits are shifted out. Sixteen F digits give -1
        // after the conversion to signed.
        v = (v << 4) | uint64_t(d);
    }
    return int64_t(v);
}

QString CSVQuote(const QString& s)
{
    // Blanks at either end ask for quotes too, so that a reader who trims fields does not lose
    // them.
    const bool needs = s.contains(u'"') || s.contains(u',') || s.contains(u'\r') || s.contains(u'\n')
        || (!s.isEmpty() && (IsBlank(s.front()) || IsBlank(s.back())));
    if (!needs)
        return s;
    QString inner = s;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QString CSVUnquote(const QString& s)
{
    // The length test is needed because a lone quote both starts and ends the text. Text not
    // enclosed in quotes is returned unchanged.
    if (s.size() < 2 || !s.startsWith(u'"') || !s.endsWith(u'"'))
        return s;
    QString inner = s.mid(1, s.size() - 2);
    inner.replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return inner;
}

QStringList SplitCommaText(const QString& text, TCommaBlanks blanks)
{
    const bool split = blanks == TCommaBlanks::Split;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Does nothing unless blanks split items; in the other mode blanks belong to the item they
    // stand in.
    auto skipBlanks = [&] {
        while (split && i < n && text[i].unicode() <= u' ')
            ++i;
    };
    auto endsItem = [&](QChar c) {
        return c == u',' || (split && c.unicode() <= u' ');
    };
    QStringList out;
    skipBlanks();
    // Empty text gives an empty list and not a list of one empty item. When blanks split, text of
    // blanks alone does the same.
    if (i >= n)
        return out;
    while (true) {
        QString item;
        // i is below n whenever the loop comes round, so this read is within the text. A quote
        // counts as an opening one only as the first character of an item.
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    // A doubled quote inside quotes is one quote character; a single one closes
                    // the quoted part.
                    if (i + 1 < n && text[i + 1] == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        }
        // Takes an unquoted item, and also whatever follows a closing quote up to the next
        // separator: "a"b,c gives ab and c.
        while (i < n && !endsItem(text[i]))
            item += text[i++];
        out << item;
        skipBlanks();
        if (i >= n)
            break;
        if (text[i] == u',') {
            ++i;
            skipBlanks();
            // A comma at the very end announces one more, empty item: "a," gives two items.
            if (i >= n) {
                out << QString();
                break;
            }
        }
        // Otherwise a blank ended the item and the next one starts here.
    }
    return out;
}

QString JoinCommaText(const QStringList& items, TCommaBlanks blanks)
{
    QStringList parts;
    for (const QString& item : items) {
        // An empty item is written as two quotes; otherwise a list of one empty item would read
        // back from SplitCommaText as an empty list.
        bool quote = item.isEmpty() || item.contains(u',') || item.contains(u'"');
        if (blanks == TCommaBlanks::Split) {
            // Where blanks split, one anywhere in the item would cut it on reading. In the other
            // mode below, blanks matter only at the ends.
            for (QChar c : item)
                quote = quote || c.unicode() <= u' ';
        } else {
            quote = quote || item.trimmed() != item;
        }
        if (quote) {
            QString q = item;
            q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            parts << u'"' + q + u'"';
        } else {
            parts << item;
        }
    }
    return parts.join(u',');
}

QString HTMLUnescape(const QString& s)
{
    static const struct {
        QLatin1StringView entity;
        QChar ch;
    } kEntities[] = {{QLatin1StringView("&gt;"), u'>'},
                     {QLatin1StringView("&lt;"), u'<'},
                     {QLatin1StringView("&amp;"), u'&'},
                     {QLatin1StringView("&quot;"), u'"'}};
    QString r;
    r.reserve(s.size());
    qsizetype i = 0;
    while (i < s.size()) {
        bool matched = false;
        if (s[i] == u'&') {
            for (const auto& e : kEntities) {
                // Near the end of the text the view is shorter than the entity and simply does not
                // match.
                if (QStringView(s).mid(i, e.entity.size()).compare(e.entity, Qt::CaseInsensitive) == 0) {
                    r += e.ch;
                    i += e.entity.size();
                    matched = true;
                    break;
                }
            }
        }
        // An unknown entity is copied as written. What has been replaced is not scanned again, so
        // "&amp;lt;" becomes "&lt;" and not "<".
        if (!matched)
            r += s[i++];
    }
    return r;
}

QString URLEncode(const QByteArray& bytes)
{
    static const char kHex[] = "0123456789abcdef";
    QString r;
    r.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        // The byte is made unsigned so that the shift below gives an index from 0 to 15 for values
        // of 0x80 and above too: 0xE9 becomes "%e9". A blank becomes "%20", not a plus sign.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '-' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            r += QChar(c);
        } else {
            r += u'%';
            r += QChar(kHex[c >> 4]);
            r += QChar(kHex[c & 15]);
        }
    }
    return r;
}

double StrToFloatInv(const QString& s)
{
    bool ok = false;
    // The C locale keeps the decimal point a point whatever language the user's system is set to.
    const double v = QLocale::c().toDouble(s.trimmed(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' no es un número decimal válido").arg(s));
    return v;
}

QByteArray Base64Encode(const QByteArray& bytes)
{
    return bytes.toBase64();
}

// ---- Paths and files --------------------------------------------------------

QString AddBackslash(const QString& path)
{
    // An empty path stays empty; with a slash added it would name the root folder.
    if (path.isEmpty() || path.endsWith(u'/') || path.endsWith(u'\\'))
        return path;
    return path + u'/';
}

QString RemoveBackslash(const QString& path)
{
    // Takes off one separator at most: "a//" becomes "a/".
    if (path.endsWith(u'/') || path.endsWith(u'\\'))
        return path.left(path.size() - 1);
    return path;
}

bool IsValidFileName(const QString& name)
{
    // "." and ".." name folders, not files: with an extension added they
    // would make a hidden file of dots.
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        // Refusing both separators keeps a name from leading into another folder. The colon and
        // the wildcards are refused as on Windows.
        if (QStringView(u"<>|\"\\/:*?").contains(c) || c.unicode() < 0x20)
            return false;
    }
    return true;
}

bool CreateDirIfMissing(const QString& folder)
{
    QDir d(QDir::fromNativeSeparators(folder));
    if (d.exists())
        return true;
    // Makes the last folder of the path only, so this fails when its parent does not exist.
    return QDir().mkdir(d.path());
}

QStringList FilesByMask(const QString& mask)
{
    const QString m = QDir::fromNativeSeparators(mask);
    const qsizetype slash = m.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? m.left(slash + 1) : QStringLiteral(".");
    const QString pattern = slash >= 0 ? m.mid(slash + 1) : m;
    QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
    // These are bare names without the folder, sorted without regard to case; a caller who wants
    // to open one puts the folder in front again.
    return dir.entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
}

bool AddFilesByMask(QStringList& list, const QString& mask)
{
    list += FilesByMask(mask);
    return true;
}

QByteArray TEncoding::Preamble() const
{
    // The code page kinds have no mark and give no bytes, which is why the callers test for or add
    // the result without asking for the kind.
    switch (kind) {
    case UTF8: return QByteArray("\xEF\xBB\xBF", 3);
    case UTF16LE: return QByteArray("\xFF\xFE", 2);
    case UTF16BE: return QByteArray("\xFE\xFF", 2);
    default: return {};
    }
}

QString TEncoding::Decode(const QByteArray& bytes) const
{
    switch (kind) {
    case UTF8: return QString::fromUtf8(bytes);
    case UTF16LE: {
        QStringDecoder d(QStringConverter::Utf16LE);
        return d(bytes);
    }
    case UTF16BE: {
        QStringDecoder d(QStringConverter::Utf16BE);
        return d(bytes);
    }
    case CodePage: return DecodeCodePage(bytes, codePage);
    case Ansi: break;
    }
    return DecodeCodePage(bytes, SystemAnsiCodePage());
}

QByteArray TEncoding::Encode(const QString& text) const
{
    // The result carries no mark; SaveTextFile puts the preamble in front.
    switch (kind) {
    case UTF8: return text.toUtf8();
    case UTF16LE: {
        QStringEncoder e(QStringConverter::Utf16LE);
        return e(text);
    }
    case UTF16BE: {
        QStringEncoder e(QStringConverter::Utf16BE);
        return e(text);
    }
    case CodePage: return EncodeCodePage(text, codePage);
    case Ansi: break;
    }
    return EncodeCodePage(text, SystemAnsiCodePage());
}

namespace {

// Whether the bytes read as UTF-16 in that order are text: no character
// that is unassigned, private, a stray half of a pair or a control other
// than a tab or a line break. Counts the line breaks it holds.
bool ReadsAsUtf16(const QByteArray& head, qsizetype pairs, bool bigEndian, qsizetype& breaks)
{
    // The count goes up while reading, so it means something only when the function returns true.
    // The sample must hold at least 2 * pairs bytes.
    breaks = 0;
    // Builds one UTF-16 unit from two bytes: 41 00 is 0x0041 in little-endian order and 0x4100 in
    // big-endian order.
    const auto unit = [&](qsizetype i) {
        const uint8_t a = uint8_t(head[2 * i]), b = uint8_t(head[2 * i + 1]);
        return char16_t(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (qsizetype i = 0; i < pairs; ++i) {
        const char16_t u = unit(i);
        char32_t code = u;
        if (QChar::isHighSurrogate(u)) {
            // A pair cut at the end of the sample is no fault.
            if (i + 1 == pairs)
                break;
            const char16_t low = unit(i + 1);
            if (!QChar::isLowSurrogate(low))
                return false;
            code = QChar::surrogateToUcs4(u, low);
            ++i;
        } else if (QChar::isLowSurrogate(u)) {
            return false;
        }
        if (code == u'\n' || code == u'\r') {
            ++breaks;
            continue;
        }
        if (code == u'\t')
            continue;
        const QChar::Category cat = QChar::category(code);
        if (cat == QChar::Other_Control || cat == QChar::Other_NotAssigned || cat == QChar::Other_PrivateUse
            || cat == QChar::Other_Surrogate || code == 0xFFFE || code == 0xFFFF)
            return false;
    }
    return true;
}

} // namespace

std::optional<TEncoding> Utf16WithoutMark(const QByteArray& head)
{
    // Text in a code page or in UTF-8 has no NUL bytes; UTF-16 of mostly
    // Latin text has one in every other byte, and of any script one in each
    // line break. A handful of characters is too little to tell.
    const qsizetype pairs = std::min<qsizetype>(head.size(), kEncodingSniffBytes) / 2;
    if (pairs < 2 || !head.left(2 * pairs).contains('\0'))
        return std::nullopt;
    // For Latin letters the high byte is zero. It is the second of the two in little-endian order
    // and the first in big-endian order.
    qsizetype evenZeros = 0, oddZeros = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        evenZeros += head[2 * i] == 0;
        oddZeros += head[2 * i + 1] == 0;
    }
    // At least 60% of the one side must be zero and at most 5% of the other: of 100 pairs, 60 or
    // more against 5 or fewer. "Hola" in little-endian order has 4 pairs, 4 odd zeros and no even
    // ones, so 40 >= 24 and 0 <= 4 both hold.
    const auto wide = [pairs](qsizetype zeros, qsizetype others) {
        return zeros * 10 >= pairs * 6 && others * 20 <= pairs;
    };
    if (wide(oddZeros, evenZeros))
        return TEncoding::Utf16LE();
    if (wide(evenZeros, oddZeros))
        return TEncoding::Utf16BE();
    // Text of other scripts: the byte order under which every character is
    // text and the lines break.
    qsizetype leBreaks = 0, beBreaks = 0;
    // A line feed tells the orders apart well: read the wrong way round it is U+0A00, which is
    // unassigned, so that order fails.
    const bool le = ReadsAsUtf16(head, pairs, false, leBreaks) && leBreaks > 0;
    const bool be = ReadsAsUtf16(head, pairs, true, beBreaks) && beBreaks > 0;
    if (le && !be)
        return TEncoding::Utf16LE();
    if (be && !le)
        return TEncoding::Utf16BE();
    // When both orders read well, or neither does, there is no answer and the caller goes on to
    // other encodings.
    return std::nullopt;
}

qsizetype TEncoding::UnencodableCount(const QString& text) const
{
    if (kind == UTF8 || kind == UTF16LE || kind == UTF16BE)
        return 0;
    // Each distinct character is tried once: a list of half a million
    // words has only a few hundred of them.
    QHash<char32_t, bool> fits;
    qsizetype lost = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString one = text.mid(i, width);
        const char32_t code = width == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        i += width - 1;
        // ASCII is taken to fit without a trial.
        if (code < 0x80)
            continue;
        auto it = fits.find(code);
        // A character fits when it comes back the same after encoding and decoding, so a "?" or a
        // similar letter put in its place counts as a loss. The answer is kept for later
        // occurrences.
        if (it == fits.end())
            it = fits.insert(code, Decode(Encode(one)) == one);
        // Counts occurrences and not distinct characters: the same unfit character twice adds 2.
        lost += !*it;
    }
    return lost;
}

QString UnencodableWarning(qsizetype lost)
{
    if (lost == 0)
        return QString();
    return QStringLiteral("El archivo se guardó, pero %1 carácter(es) no existen en la codificación elegida y se "
                          "escribieron como \"?\". Exporte en UTF-8 para conservarlos.")
        .arg(lost);
}

std::optional<TEncoding> MarkedEncoding(const QByteArray& head, int& preambleLength)
{
    for (TEncoding e : {TEncoding::Utf8(), TEncoding::Utf16LE(), TEncoding::Utf16BE()}) {
        // The three marks start with different bytes, so the order of the trials does not matter.
        if (head.startsWith(e.Preamble())) {
            preambleLength = int(e.Preamble().size());
            return e;
        }
    }
    // UTF-16 recognised without a mark has no bytes to skip, so the length stays 0 even when an
    // encoding is returned.
    preambleLength = 0;
    return Utf16WithoutMark(head);
}

namespace {

TEncoding EncodingOfPreamble(const QByteArray& head, int& preambleLength)
{
    return MarkedEncoding(head, preambleLength).value_or(TEncoding::AnsiEnc());
}

} // namespace

TEncoding DetectFileEncoding(const QString& fileName, int& preambleLength)
{
    QFile f(fileName);
    QByteArray head;
    // A file that can't be opened leaves the sample empty, which comes out as the system's code
    // page with length 0 and no error. UTF-8 without a mark gives the same answer here, since the
    // bytes are not checked for it as DecodeText does.
    if (f.open(QIODevice::ReadOnly))
        head = f.read(kEncodingSniffBytes);
    return EncodingOfPreamble(head, preambleLength);
}

QString DecodeText(QByteArray bytes, std::optional<TEncoding> encoding)
{
    TEncoding enc;
    if (encoding) {
        enc = *encoding;
        const QByteArray pre = enc.Preamble();
        // A given encoding is taken at its word, and just its own mark is cut off.
        if (!pre.isEmpty() && bytes.startsWith(pre))
            bytes.remove(0, pre.size());
    } else {
        int len = 0;
        enc = EncodingOfPreamble(bytes.left(kEncodingSniffBytes), len);
        bytes.remove(0, len);
        // The whole text is checked here, not the sample, so no character is cut at the end. A
        // Latin-1 "é" (E9) followed by a blank is not valid UTF-8, and such text keeps the
        // system's code page. Plain ASCII passes and reads the same either way.
        if (enc.kind == TEncoding::Ansi && IsValidUtf8(bytes))
            enc = TEncoding::Utf8();
    }
    return enc.Decode(bytes);
}

QString LoadTextFile(const QString& fileName, std::optional<TEncoding> encoding, bool stripCR)
{
    QString text = DecodeText(ReadWholeFile(fileName), encoding);
    if (stripCR) {
        // The CRs go first, so that CR LF endings are bare LFs by the time the end is trimmed:
        // "a\r\n\r\n" becomes "a".
        text.remove(u'\r');
        while (text.endsWith(u'\n'))
            text.chop(1);
    }
    return text;
}

void SaveTextFile(const QString& fileName, const QString& text, TEncoding encoding)
{
    // The text is encoded before WriteWholeFile is entered, so a code page that is not supported
    // throws before the file is touched.
    WriteWholeFile(fileName, encoding.Preamble() + encoding.Encode(text));
}

void SaveAnsiFile(const QString& fileName, const QByteArray& bytes)
{
    WriteWholeFile(fileName, bytes);
}

bool IsUTF8File(const QString& fileName, int64_t sizeLimit)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    int len = 0;
    // peek leaves the reading position at the start, which readAll below depends on to see the
    // whole file.
    const TEncoding e = EncodingOfPreamble(f.peek(kEncodingSniffBytes), len);
    if (e.kind != TEncoding::Ansi)
        return e.kind == TEncoding::UTF8;
    // A file of this size or more is not read through and counts as not UTF-8, unless the mark has
    // already decided.
    if (f.size() >= sizeLimit)
        return false;
    return IsValidUtf8(f.readAll());
}

bool IsValidUtf8(const QByteArray& bytes, bool cutEnd)
{
    // A stateful decoder keeps a character cut at the end pending instead of
    // calling it an error.
    QStringDecoder d(QStringConverter::Utf8,
                     cutEnd ? QStringConverter::Flag::Default : QStringConverter::Flag::Stateless);
    (void)QString(d(bytes));
    // The decoder works lazily: the conversion to QString above is what runs it, so the error
    // state means something only after that.
    return !d.hasError();
}

// ---- URLs ---------------------------------------------------------------------

bool IsURL(const QString& s)
{
    // Six characters are enough for the longest prefix, "HTTPS:".
    const QString head = s.left(6).toUpper();
    for (const char* p : {"WWW.", "HTTP:", "HTTPS:", "FTP:", "FILE:"}) {
        if (head.startsWith(QLatin1StringView(p)))
            return true;
    }
    return false;
}

bool IsURLOrRelativePath(const QString& s)
{
    if (IsURL(s))
        return true;
    // A command line whose first word is a program ("/usr/bin/dict %s") is
    // no page, though it begins like a path.
    const QString first = s.section(u' ', 0, 0, QString::SectionSkipEmpty);
    const QFileInfo program(first);
    if (!first.isEmpty() && program.isFile() && program.isExecutable())
        return false;
    // A bare name such as "page.html" starts with none of these and is not taken for a relative
    // path.
    for (const char* p : {"./", ".\\", "/", "\\", "../", "..\\"}) {
        if (s.startsWith(QLatin1StringView(p)))
            return true;
    }
    return false;
}

QString AddURLScheme(const QString& s, bool secure)
{
    // Text that already has a scheme, or starts like a path, is left alone: "example.org" gets a
    // scheme, "./page.html" does not.
    if (s.isEmpty() || s.contains(QStringLiteral("://")) || s.startsWith(u'.') || s.startsWith(u'/')
        || s.startsWith(u'\\'))
        return s;
    return (secure ? QStringLiteral("https://") : QStringLiteral("http://")) + s;
}

// ---- Units --------------------------------------------------------------------

int MM100ToTwips(int x)
{
    // An inch is 2540 hundredths of a millimetre or 1440 twips, and 1440 / 2540 is 72 / 127. The
    // product is taken in 64 bits so that it can't overflow. The division cuts off the fraction,
    // so going there and back can lose a little: 100 gives 56 twips, and those give 98.
    return int(int64_t(x) * 72 / 127);
}

int TwipsToMM100(int x)
{
    return int(int64_t(x) * 127 / 72);
}

int MM100ToPixels(int x, int pixelsPerInch)
{
    // 182880 is 72 * 2540, so 2540 (one inch) at 96 pixels per inch gives 96.
    return int(int64_t(x) * 72 * pixelsPerInch / 182880);
}

int MM100ToPixels(int x)
{
    return MM100ToPixels(x, ScreenPixelsPerInch());
}

int PointsToMM100(double points)
{
    // 10 points give 350.88, rounded to 351. In the default rounding mode an exact half goes to
    // the even neighbour.
    return int(std::nearbyint(points / 0.0285));
}

// ---- Dates ----------------------------------------------------------------------

QString DateToISOStr(const QDate& date)
{
    // A missing date becomes empty text, which ISOStrToDate would refuse, so a caller who reads it
    // back tests for empty first.
    if (date.isNull() || !date.isValid())
        return {};
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QDate ISOStrToDate(const QString& s)
{
    // The parts are taken from fixed places: 0 to 3, 5 to 6 and 8 to 9. The separators are not
    // looked at, and text after the day, such as a time, is ignored. Text that is too short leaves
    // a part empty, its conversion fails and the exception follows.
    bool okY = false, okM = false, okD = false;
    const int y = s.mid(0, 4).toInt(&okY);
    const int m = s.mid(5, 2).toInt(&okM);
    const int d = s.mid(8, 2).toInt(&okD);
    const QDate date(y, m, d);
    if (!okY || !okM || !okD || !date.isValid())
        throw EConvertError(QStringLiteral("'%1' no es una fecha válida").arg(s));
    return date;
}

// ---- Password scrambler --------------------------------------------------------

QString ScrambleText(const QString& text, uint16_t key)
{
    // The scrambling works on UTF-8 bytes, so the hex text has two digits per byte and not per
    // character.
    const QByteArray in = text.toUtf8();
    QByteArray out(in.size(), Qt::Uninitialized);
    uint16_t k = key;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // The high byte of the running key masks the byte: with key 0x1234 the letter A (0x41)
        // becomes 0x41 ^ 0x12 = 0x53.
        const auto o = uint8_t(uint8_t(in[i]) ^ uint8_t(k >> 8));
        out[i] = char(o);
        k = NextKey(k, o);
    }
    return BytesToHex(out);
}

QString UnscrambleText(const QString& hex, uint16_t key)
{
    const QString h = hex.toUpper();
    QByteArray plain;
    plain.reserve(h.size() / 2);
    uint16_t k = key;
    // An odd digit left over at the end is ignored.
    for (qsizetype i = 0; i + 1 < h.size(); i += 2) {
        const int hi = HexDigit(h[i]);
        const int lo = HexDigit(h[i + 1]);
        // One character that is not a hex digit makes the whole result empty; no partly
        // unscrambled text is returned.
        if (hi < 0 || lo < 0)
            return {};
        const auto stored = uint8_t(hi * 16 + lo);
        plain += char(stored ^ uint8_t(k >> 8));
        // The key moves on with the stored byte, as it does in ScrambleText. Fed with the plain
        // byte instead, the two keys would part after the first character.
        k = NextKey(k, stored);
    }
    return QString::fromUtf8(plain);
}

} // namespace qlx
