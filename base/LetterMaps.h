#pragma once
// Letter maps and word keys: the tables under which words are compared,
// indexed and stored (case folded, accents and equivalent letters mapped,
// separators dropped), over the 256 codes of an 8-bit charset and over all
// 65,536 UTF-16 code units, plus the text helpers that word lists and the
// clue database share.
//
// A TWideLetterMap is immutable once built and shares its 128 KiB table
// between copies, so any number of threads may read one map at once.

#include "base/CodePages.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>

namespace qlx {

// For each code of an 8-bit charset, the code it is compared under.
using TLetterMap = std::array<uint8_t, 256>;
// For each 8-bit code, its UTF-16 character.
using TLetterMapToWide = std::array<char16_t, 256>;
// For each 8-bit code, its UTF-8 bytes (at most 3).
struct TUTF8Code {
    uint8_t length = 0;
    char bytes[3] = {};
};
using TLetterMapToUTF8 = std::array<TUTF8Code, 256>;

void InitCtrlCharMap(TLetterMap& map);
void MakeCaseMap(TLetterMap& map, int charset, uint32_t flags);
void MakeAccentFoldMap(TLetterMap& map, int charset);
void MakeLetterMapToWide(TLetterMapToWide& map, int charset);
void MakeLetterMapToUTF8(TLetterMapToUTF8& map, int charset);

class TWideLetterMap {
public:
    using Table = std::array<char16_t, 65536>;

    // The identity map.
    TWideLetterMap();
    // A map from a finished table (for maps that callers edit, such as a
    // word list's equivalent letters).
    explicit TWideLetterMap(const Table& table);
    // The same without a copy: the map takes the table over.
    static TWideLetterMap Adopt(std::unique_ptr<Table> table);

    // The character a code unit is compared under; 0 means dropped.
    char16_t operator[](char16_t ch) const { return (*m_table)[ch]; }
    QChar Map(QChar ch) const { return QChar((*m_table)[ch.unicode()]); }
    // The word key: every code unit mapped, dropped ones left out.
    QString Key(QStringView word) const;
    // Writes the key into out, reusing its buffer (for tight loops).
    void KeyInto(QStringView word, QString& out) const;
    // The number of code units of a word that are not dropped.
    int LetterLength(QStringView word) const;
    const Table& Data() const { return *m_table; }

private:
    explicit TWideLetterMap(std::shared_ptr<const Table> table)
        : m_table(std::move(table))
    {
    }
    std::shared_ptr<const Table> m_table;
};

// 0..32 map to 0, the rest to itself; with lettersOnly white space,
// punctuation (the soft hyphen included) and control characters map to 0 too.
TWideLetterMap InitWideLetterMap(bool lettersOnly);
// Case map in a language (a language identifier, LANG_USER_DEFAULT for the
// user's) with LCMAP_* flags.
TWideLetterMap MakeWideCaseMapLocale(uint16_t locale, uint32_t flags, bool lettersOnly);
TWideLetterMap MakeWideCaseMap(int charset, uint32_t flags, bool lettersOnly);
// The letter-equivalence map of word lists: upper case, and below U+2000 every
// letter with an ASCII base letter folded to that capital.
TWideLetterMap MakeWideFoldMap(bool lettersOnly);

QString LCMapForCharset(const QString& text, int charset, uint32_t flags);
QString StripSpaceAndPunctuation(const QString& text);
bool SameWordLoose(const QString& a, const QString& b);
QString StripSeparators(const QString& text);
QString CleanListWord(const QString& text, int keepLast = 0);
bool IsSearchPattern(const QString& word);
QString SortLetters(const QString& word);
// The letters a vowel set ("@", and "#" as its complement) may hold: not
// empty, and none of space # * , - ? @ [ ] ^ \ (a backslash would escape the
// set's closing bracket and break every pattern that uses the set).
bool VowelLettersValid(const QString& letters);

// White space, punctuation (the soft hyphen counts) or a control character.
bool IsSpacePunctOrControl(QChar ch);

} // namespace qlx
