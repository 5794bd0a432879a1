#pragma once
// Code pages and text conversion. Text is UTF-16 in memory; 8-bit text is
// coded in the Windows code page that a font character set ("charset")
// selects. Charset values: 0..255 a font character set, -1 the charset of the
// system's ANSI code page (resolved at the moment of use), -2 UTF-8.
//
// Conversions never fail: a character that the target code page cannot hold
// becomes "?". All functions are safe to call from any thread.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <cstdint>

namespace qlx {

constexpr int kCharsetAnsi = -1;
constexpr int kCharsetUTF8 = -2;

// Font character sets that the code uses by name.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;
constexpr int SHIFTJIS_CHARSET = 128;
constexpr int HANGEUL_CHARSET = 129;
constexpr int GB2312_CHARSET = 134;
constexpr int CHINESEBIG5_CHARSET = 136;
constexpr int GREEK_CHARSET = 161;
constexpr int TURKISH_CHARSET = 162;
constexpr int VIETNAMESE_CHARSET = 163;
constexpr int HEBREW_CHARSET = 177;
constexpr int BALTIC_CHARSET = 186;
constexpr int RUSSIAN_CHARSET = 204;
constexpr int THAI_CHARSET = 222;
constexpr int EASTEUROPE_CHARSET = 238;

// Case of exported words; the ordinals are stored in files and settings.
enum TExportCase : uint8_t { ExpDefault = 0, ExpUpper = 1, ExpLower = 2, ExpInitialCap = 3, ExpInitialCaps = 4 };

// Flags of the locale case mapping (LCMapForCharset, the letter maps).
constexpr uint32_t LCMAP_LOWERCASE = 0x00000100;
constexpr uint32_t LCMAP_UPPERCASE = 0x00000200;
// Language rules (Turkish dotted and dotless i) instead of the plain ones.
constexpr uint32_t LCMAP_LINGUISTIC_CASING = 0x01000000;

// Language identifier that stands for the user's default language.
constexpr uint16_t LANG_USER_DEFAULT = 0x400;

// The code page of every charset 0..255, filled on first use; entry 1 holds
// the ANSI code page of that moment and keeps it.
const std::array<uint16_t, 256>& CharsetCodePages();

uint32_t FontCharsetToCodePage(int charset);
int CodePageToCharset(uint32_t codePage);
// -1 becomes the charset of the system's ANSI code page; others unchanged.
int ResolveCharset(int charset);
// The code page used for a charset (-1 resolved; not for -2).
uint32_t CharsetCodePage(int charset);

QByteArray StringToCharset(const QString& text, int charset);
QString CharsetToString(const QByteArray& bytes, int charset);
// At most 255 bytes: a text whose converted form is longer gives empty bytes.
QByteArray StringToShortString(const QString& text, int charset);
QByteArray WideBufToShortString(const QChar* buf, qsizetype length, int charset);
QString ShortStringToString(const QByteArray& bytes, int charset);
QString PAnsiCharToString(const char* bytes, int charset);
QChar CharsetCharToWide(uint8_t byte, int charset);
// A character that needs two bytes in a double-byte code page, or that the
// code page cannot hold, gives "?".
uint8_t WideCharToCharset(QChar ch, int charset);
// Malformed sequences decode to U+FFFD.
QString UTF8BytesToString(const QByteArray& bytes);
// At most maxBytes of UTF-8 bytes, ending on a character's end: a sequence
// cut short at the end (by the limit or by its writer) is left out.
QByteArray UTF8WholeCharacters(const QByteArray& bytes, qsizetype maxBytes);
QString AnsiToWideCP(const QByteArray& bytes, uint32_t codePage);
// Converts into a code page; false when some character had to become "?".
bool WideToAnsiCP(const QString& text, uint32_t codePage, QByteArray& out);
QByteArray WideToASCII(const QString& text, bool* substituted = nullptr);

bool CanEncode(const QString& text, int charset);
int FindEncodableCharset(const QString& text, int defaultCharset);
uint16_t CharsetToLangID(int charset);

// The ASCII letter or digit under which a character may be compared.
bool ToASCIIChar(QChar ch, char& ascii);
bool IsNonLatinLetter(QChar ch);
bool HasNonLatinLetters(const QString& text, int skipTail);

// Case mapping of single code units and of texts in a language (a language
// identifier, LANG_USER_DEFAULT for the user's); the length never changes.
char16_t CaseMapChar(char16_t ch, uint16_t langId, uint32_t flags);
QString CaseMapText(const QString& text, uint16_t langId, uint32_t flags);
// Upper and lower case by the user's language with linguistic casing.
QString UserUpperCase(const QString& text);
QString UserLowerCase(const QString& text);

QString NormalizeText(const QString& text, QString::NormalizationForm form);
QString RemoveAccents(const QString& text);
QString CleanPastedText(const QString& text);

QString ApplyExportCase(const QString& text, TExportCase exportCase);
QString UpperFirst(const QString& text);
QString InitialCaps(const QString& text);
QString TitleCase(const QString& text, int skipTail = 0);

} // namespace qlx
