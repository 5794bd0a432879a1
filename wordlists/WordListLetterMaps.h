#pragma once
// Letters of a word list: what its letter map makes of a written word
// (letter length, letter key), how two words compare under it, which
// punctuation it ignores, and the classes of written forms that the list
// manager counts and filters. The map has one entry per UTF-16 code unit:
// the letter the unit is compared under, 0 when ignored, 1 when the unit is
// not allowed in the list.

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>

namespace qlx {

enum TEquivSetting { eqAccents, eqCase, eqNone };

enum TPunctSetting { puncAll, puncBasic, puncNonAlphanumeric, puncCustom };

struct TPunctOptions {
    TPunctSetting PunctSetting = puncBasic;
    QString Custom; // the characters of puncCustom
    bool operator==(const TPunctOptions&) const = default;
};

// Classes of written forms; the value is the bit in a class mask.
enum TFormatFilter {
    FormSel_Lower,
    FormSel_Upper,
    FormSel_Capitalized,
    FormSel_Initial,
    FormSel_Mixed,
    FormSel_SingeWord,
    FormSel_MultiWord,
    FormSel_Hypenated,
    Form_PrePostFix,
    FormSel_Apostrophe,
    FormSel_ExtraPunc,
    FormSel_AZ,
    FormSel_AZEquiv,
    FormSel_AlphaNumericEquiv,
    FormSel_Alphabetic,
    FormSel_Alphanumeric,
    FormSel_Number,
    FormSel_Symbol,
    FormSel_NonLatin,
};
constexpr int kFormatFilterCount = 19;
using TFormatFilters = std::bitset<kFormatFilterCount>;
using TFormatFilterArray = std::array<int64_t, kFormatFilterCount>;

// What to take from a list when merging it into another.
struct TListReadFilter {
    std::array<bool, 256> ScoresWanted{};
    std::array<bool, 51> LensWanted{}; // index 1..50
    TFormatFilters FormatFilters;
    bool FormatExclude = false;
    bool FormatAnd = false;
};

// The message of a comparison between two words without any letter.
QString InvalidListCharsMessage();

// Letter length of S without its last `endSkip` characters: the number of
// characters the map does not ignore; -1 when one is not allowed.
int LetterLength(const char16_t* map, const QString& s, int endSkip = 0);
// The letter key: mapped letters, ignored characters dropped.
QString UnPunctEquiv(const char16_t* map, const QString& s, int endSkip = 0);
// The characters the map does not ignore, unchanged.
QString UnPunc(const char16_t* map, const QString& s, int endSkip = 0);
// Characters replaced by their letters; ignored ones and, with `esc`, one
// that follows a backslash (not the first character) kept as they are.
QString GetEquivEscaped(const char16_t* map, const QString& s, bool esc);
// Every character from U+0020 up whose letter equals that of c; empty when
// c is ignored.
QString GetEquivTo(const char16_t* map, char16_t c);

// Comparisons under the map (characters mapped to 0 skipped, the last
// `endSkip` characters left out). CompareEquiv and CompareCase raise
// SimpleMessageException when neither word has a letter.
int CompareEquiv(const char16_t* map, const QString& s1, const QString& s2, int endSkip);
bool CompareCase(const char16_t* map, const QString& s1, const QString& s2, int endSkip);
bool CompareBasicPunc(const char16_t* map, const QString& s1, const QString& s2, int endSkip);

// Sets to 0 the entries of the characters that a punctuation setting ignores
// (a UTF-8 list's map).
void ApplyPunc(char16_t* map, const TPunctOptions& punc);

// The ignored characters from U+0021 up (white space and control characters
// only with `whiteSpace`); `singleByteChars`, when not null, limits the
// characters looked at to those 256 (a single-byte list's code page).
QString GetPunctIgnore(const char16_t* map, bool whiteSpace, const char16_t* singleByteChars = nullptr);
// The punctuation setting the map represents.
TPunctOptions PunctSettingOf(const char16_t* map, const char16_t* singleByteChars = nullptr);

// Two maps agree when every code unit from 32 up that neither marks as not
// allowed is ignored by both or by neither.
bool MapsAgree(const char16_t* a, const char16_t* b);

// Class mask of a scored word (its last character is the score) under the
// map; `langId` is the language of the list for case mapping.
TFormatFilters WordClasses(const char16_t* map, const QString& scored, uint16_t langId);
// Whether a scored word passes the class part of a read filter.
bool PassesFormatFilter(const char16_t* map, const QString& scored, uint16_t langId, const TListReadFilter& filter);

// S without its spaces, apostrophes and hyphens.
QString StripWordSeparators(const QString& s);
QByteArray StripWordSeparators(const QByteArray& s);

// Unicode character kinds as the letter maps use them.
bool IsPunctuation(char16_t c);
bool IsSymbolChar(char16_t c);
bool IsControlChar(char16_t c);
bool IsWhiteSpace(char16_t c);
bool IsLetterChar(char16_t c);
bool IsDigitChar(char16_t c);

} // namespace qlx
