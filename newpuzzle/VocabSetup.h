#pragma once
// What the vocabulary and word-search set-up needs without its window: the
// typed word list, the sub-word warning, the stored "Vocab Fill" values, the
// files of words used by earlier fills, and the theme-list files.

#include "base/GeneralProcs.h"
#include "wordlists/ListManager.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace qlx {

class TRegistry;

// The lines of text kept as words: those whose letters (punctuation, white
// space and control characters dropped) number 2 to limit, as typed,
// sorted case-insensitively (ties by case) without equal neighbours.
QStringList MakeWordList(const QStringList& lines, int limit);
QStringList MakeWordList(const QString& text, int limit);

// The first pair of words of which one holds the other, compared after
// stripping and, by the letter-equivalence index, folding (0 the default
// letter map, 1 upper case, 2 as typed); a pair counts when both have at
// least 4 letters or their lengths differ by at most 1. None for 100 words
// or more.
std::optional<std::pair<QString, QString>> FindSubWordPair(const QStringList& words, int equivIndex);

// "Word placement" bits.
enum TWordPlacementBit : uint32_t {
    wpDiag = 1u << 0,
    wpBack = 1u << 1,
    wpOverlap = 1u << 2,
    wpMustLink = 1u << 3,
    wpCheckAccidental = 1u << 4,
    wpBlackListList = 1u << 5,
    wpAvoidSubwords = 1u << 6,
    wpWSCheckSubStrings = 1u << 7,
    wpVocabCheckSubstrings = 1u << 8,
    wpAvoidRepeats = 1u << 9,
    wpTagDate = 1u << 10,
    wpAvoidUsed = 1u << 11,
    wpLaterThan = 1u << 12,
};

// The values of the subkey "Vocab Fill" of the product key.
struct TVocabFillValues {
    int UseList = 0; // bits 0-1 the page (0 words, 1 clues, 2 word list); bit 2 save theme
    std::optional<QString> WordList; // only with page 2 and a list chosen
    int UseBlocks = 0;
    int AllowAdjacents = 1;
    int VocabSubWords = 1;
    int MinLength = 2;
    int MinScore = 5;
    uint32_t WordPlacement = wpDiag | wpCheckAccidental | wpAvoidSubwords;
    int VocabSubstring = 4;
    int WSSubstring = 4;
    int VocabEquiv = 1;
    std::optional<QString> WSAlphabet; // only when the box was edited
    std::optional<QString> AccidentalList; // only with wpBlackListList
    std::optional<int> AccidentalScore; // likewise
    int MaxWords = 100;
};

// Writes the values under productKey + "\Vocab Fill".
void SaveVocabFillValues(TRegistry& reg, const QString& productKey, const TVocabFillValues& v);
// Reads them back as the set-up restores them: false when the subkey or
// one of its five required values is missing (v unchanged then). The values
// from "Word placement" on are read in order; the first missing one ends
// the reading, the earlier ones stay. Substring lengths are read only when
// their bit is set, the accidental list and score only with bit 5.
bool LoadVocabFillValues(TRegistry& reg, const QString& productKey, TVocabFillValues& v);

// Words used by earlier fills, one a line, kept with the encoding they were
// read in (a new file: the ANSI code page without byte-order mark).
struct TUsedWordFile {
    QStringList Words; // sorted case-insensitively, without duplicates
    TEncoding Encoding = TEncoding::AnsiEnc();
    bool Changed = false;
    // Adds a word unless the list holds it (in any letter case).
    void Add(const QString& word);
    bool Contains(const QString& word) const;
};
// A missing or unreadable file gives an empty list.
TUsedWordFile LoadUsedWordFile(const QString& fileName);
// Writes the list through a temporary file: in its old encoding when every
// word fits it, else as UTF-8 with a byte-order mark (which it keeps from
// then on). An empty list is not written. Raises when the file cannot be
// written.
void SaveUsedWordFile(const QString& fileName, TUsedWordFile& file);

// The used-word companion of a theme-list file (".used").
QString UsedWordsFileOf(const QString& themeListFile);

} // namespace qlx
