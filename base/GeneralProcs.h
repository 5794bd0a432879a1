#pragma once
// Free helpers shared by both programs: strings, paths, units, CSV and HTML
// quoting, text files with encoding detection, URLs, dates, hexadecimal and
// the scrambler of the stored web-service password. None keeps state.
//
// Positions are 1-based (0 = not found), as the callers count them.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qlx {

// ---- Strings ---------------------------------------------------------------

QString ReplaceAll(const QString& s, const QString& oldText, const QString& newText, bool matchCase);
// The same on 8-bit text; without matchCase only ASCII letters fold.
QByteArray AnsiReplaceAll(const QByteArray& s, const QByteArray& oldText, const QByteArray& newText, bool matchCase);

int CountChar(QChar ch, const QString& s);
int CharPos(QChar ch, const QString& s);
int CharPosFrom(QChar ch, const QString& s, int start);
int LastCharPos(QChar ch, const QString& s);
int AnsiCharPos(char ch, const QByteArray& s);
int AnsiCharPosFrom(char ch, const QByteArray& s, int start);

QString RemoveLineBreaks(const QString& s);
QString RemoveCR(const QString& s);

// Text from outside the program (a dictionary's or a web service's answer,
// the clipboard) as it may enter a puzzle or a message: the format
// characters that hide or reorder text (the marks that turn the text's
// direction, zero-width spaces, the byte-order mark, the tag characters), the
// noncharacters and unpaired surrogates removed; the joiners and the soft
// hyphen, parts of words, stay. Where keepBreaks says the
// place takes lines, line breaks (LF, CR LF, a lone CR, U+2028, U+2029)
// become LF, tabs stay and other control characters (C0, DEL, C1) go; on
// one line each break, tab or control character becomes a blank.
QString CleanOutsideText(const QString& s, bool keepBreaks);
// Whether the character is one CleanOutsideText drops whatever the place:
// a format character (general category Cf) other than a word joiner, or a
// noncharacter.
bool IsInvisibleMark(char32_t c);
// The zero-width joiner and non-joiner and the soft hyphen: format
// characters that are part of the word they stand in. A square holds one
// letter, and one of these alone is none.
bool IsWordJoiner(char32_t c);
// Text read from a puzzle or clue file: the same marks, noncharacters and
// unpaired surrogates removed, everything else (line breaks as the file has
// them, tabs, the word joiners) left for the reader to judge. inSquare: the
// text is the letters of one square, which take no joiner either.
QString WithoutInvisibleMarks(const QString& s, bool inSquare = false);
// The text without control characters (C0, DEL, C1) other than tab, line
// feed and carriage return; *dropped, when given, is set when any went.
QString WithoutControlChars(const QString& s, bool* dropped = nullptr);
// Whether XML 1.0 allows the character (tab, LF, CR, U+0020 on, no
// surrogate halves, no U+FFFE/U+FFFF).
inline bool IsXmlChar(char16_t c)
{
    return c >= 0x20 ? (c < 0xFFFE) : (c == 0x09 || c == 0x0A || c == 0x0D);
}
// Text without the characters XML 1.0 forbids (pairs of surrogates kept).
QString RemoveXmlForbidden(const QString& s);
// A serialised XML or HTML document without any character XML 1.0
// forbids, raw or as a character reference ("&#27;", "&#x1B;").
QByteArray RemoveXmlForbiddenUtf8(const QByteArray& doc);
// CR LF and lone CR become LF, then every LF becomes lineBreak.
QString SetLineBreaks(const QString& s, const QString& lineBreak);

// Drops every string equal (case-sensitive) to the one before it.
void RemoveAdjacentDuplicates(QStringList& strings);
template <class T> void RemoveAdjacentDuplicates(std::vector<std::pair<QString, T>>& strings)
{
    if (strings.empty())
        return;
    size_t out = 1;
    for (size_t i = 1; i < strings.size(); ++i) {
        if (strings[i].first != strings[out - 1].first)
            strings[out++] = std::move(strings[i]);
    }
    strings.resize(out);
}

QString RTFEscape(const QString& s);

QString BytesToHex(const void* buffer, int length);
QString BytesToHex(const QByteArray& bytes);
// Hexadecimal digits with an optional trailing "H"; anything else gives 0.
int64_t HexToInt64(const QString& text);

// CSV fields: a field is quoted when it holds a double quote, a comma, a line
// break, or blanks at either end (so records never split and blanks survive).
QString CSVQuote(const QString& s);
// Removes the quotes only from a field that starts and ends with one.
QString CSVUnquote(const QString& s);

// Comma text: items separated by ","; an item in double quotes may hold
// commas, blanks and doubled quotes, and text after its closing quote joins
// it. Two readings are stored: with TCommaBlanks::Split (the puzzle file's
// letter codes) every character up to U+0020 outside quotes also ends an
// item and blanks around items are dropped; with TCommaBlanks::Keep (the
// program's settings) only commas separate and blanks belong to the items.
// Empty text is no items; a comma at the end adds an empty item.
enum class TCommaBlanks { Split, Keep };
QStringList SplitCommaText(const QString& text, TCommaBlanks blanks);
// The items as comma text that SplitCommaText with the same reading gives
// back: an empty item, or one holding a comma, a quote or a blank that
// reading would lose, is quoted.
QString JoinCommaText(const QStringList& items, TCommaBlanks blanks);

// Decodes &gt; &lt; &amp; &quot; (any letter case) in one left-to-right pass:
// "&amp;quot;" becomes "&quot;", never a double quote.
QString HTMLUnescape(const QString& s);

// Percent-encoding: "-", "_", digits and ASCII letters stay; every other byte
// becomes "%" and two lower-case hexadecimal digits.
QString URLEncode(const QByteArray& bytes);

// A number with "." as decimal point, whatever the locale; raises
// EConvertError on bad text.
double StrToFloatInv(const QString& s);

QByteArray Base64Encode(const QByteArray& bytes);

// ---- Paths and files --------------------------------------------------------
// Stored paths may hold "\"; both separators are accepted and "/" is written.

QString AddBackslash(const QString& path);
QString RemoveBackslash(const QString& path);
bool IsValidFileName(const QString& name);
// Creates one folder level when it does not exist.
bool CreateDirIfMissing(const QString& folder);

// The names (without folder) of the files matching a mask such as
// "/lists/*.lst", sorted by name (letter case ignored).
QStringList FilesByMask(const QString& mask);
template <class T> bool AddFilesByMask(std::vector<std::pair<QString, T>>& list, const QString& mask, const T& obj)
{
    for (const QString& name : FilesByMask(mask))
        list.emplace_back(name, obj);
    return true;
}
bool AddFilesByMask(QStringList& list, const QString& mask);

// Text encodings of the text files.
struct TEncoding {
    enum Kind { Ansi, UTF8, UTF16LE, UTF16BE, CodePage };
    Kind kind = Ansi;
    uint32_t codePage = 0; // for CodePage

    static TEncoding AnsiEnc() { return {Ansi, 0}; }
    static TEncoding Utf8() { return {UTF8, 0}; }
    static TEncoding Utf16LE() { return {UTF16LE, 0}; }
    static TEncoding Utf16BE() { return {UTF16BE, 0}; }
    static TEncoding FromCodePage(uint32_t cp) { return {CodePage, cp}; }

    QByteArray Preamble() const;
    QString Decode(const QByteArray& bytes) const;
    QByteArray Encode(const QString& text) const;
    // How many characters of text this encoding cannot hold (written as
    // "?"): always 0 for UTF-8 and UTF-16.
    qsizetype UnencodableCount(const QString& text) const;
    bool operator==(const TEncoding& o) const { return kind == o.kind && (kind != CodePage || codePage == o.codePage); }
};

// How many bytes at the start of a file tell its encoding.
inline constexpr qsizetype kEncodingSniffBytes = 4096;
// UTF-16 written without a byte-order mark, told by its NUL bytes: every
// other byte of mostly Latin text. Nothing when the bytes do not show it.
std::optional<TEncoding> Utf16WithoutMark(const QByteArray& head);
// The encoding that the start of a file tells: its byte-order mark
// (preambleLength its size) or UTF-16 without a mark (preambleLength 0);
// nothing when the start tells nothing.
std::optional<TEncoding> MarkedEncoding(const QByteArray& head, int& preambleLength);
// The warning after an export that wrote `lost` characters as "?"; empty
// when none was.
QString UnencodableWarning(qsizetype lost);

// The encoding that the byte-order mark at the start of the file names (or
// UTF-16 without a mark, preambleLength 0), or the ANSI encoding with
// preambleLength 0 when the start tells nothing.
TEncoding DetectFileEncoding(const QString& fileName, int& preambleLength);
// The text of a file's bytes: in the given encoding, its preamble skipped
// when the bytes start with it, or else in the encoding that their
// byte-order mark names; without one, UTF-8 when the bytes are valid UTF-8
// (what Linux editors write), else ANSI.
QString DecodeText(QByteArray bytes, std::optional<TEncoding> encoding = std::nullopt);
// Reads a whole file; raises SimpleMessageException when it cannot be read.
QString LoadTextFile(const QString& fileName, std::optional<TEncoding> encoding = std::nullopt, bool stripCR = false);
// Writes the preamble and the encoded text through a temporary file that
// replaces the old one only when everything was written; raises on failure.
void SaveTextFile(const QString& fileName, const QString& text, TEncoding encoding = TEncoding::AnsiEnc());
void SaveAnsiFile(const QString& fileName, const QByteArray& bytes);
bool IsUTF8File(const QString& fileName, int64_t sizeLimit);
// Whether bytes are valid UTF-8; cutEnd: they may stop inside a character
// (the first part of a file).
bool IsValidUtf8(const QByteArray& bytes, bool cutEnd = false);

// ---- URLs ---------------------------------------------------------------------

bool IsURL(const QString& s);
bool IsURLOrRelativePath(const QString& s);
QString AddURLScheme(const QString& s, bool secure);

// ---- Units --------------------------------------------------------------------

int MM100ToTwips(int x);
int TwipsToMM100(int x);
int MM100ToPixels(int x, int pixelsPerInch);
int MM100ToPixels(int x); // at the screen's resolution
int PointsToMM100(double points);

// ---- Dates ----------------------------------------------------------------------

// "yyyy-mm-dd"; a null date gives an empty text.
QString DateToISOStr(const QDate& date);
// Year from characters 1-4, month 6-7, day 9-10; raises EConvertError.
QDate ISOStrToDate(const QString& s);

// ---- Password scrambler --------------------------------------------------------

QString ScrambleText(const QString& text, uint16_t key);
QString UnscrambleText(const QString& hex, uint16_t key);
// The scrambler's key of the stored web-service password: the same value
// wherever that password is scrambled or unscrambled.
constexpr uint16_t kWebPasswordKey = 0x5A3C;

} // namespace qlx
