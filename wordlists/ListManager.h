#pragma once
// The word-list manager's logic, without widgets: the pending additions and
// removals of the shown list, the case and punctuation changes of words,
// which words a view loads, the theme-list text tools and paths, and the
// character-set and export-encoding rules of the manager's commands.

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/WordStringLists.h"

#include <QChar>
#include <QString>

#include <bitset>
#include <optional>

namespace qlx {

// A word as the manager shows it: form plus one score character.
inline QString ScoredEntry(const QString& word, int score)
{
    return word + QChar(char16_t(score));
}
inline QString EntryWord(const QString& entry)
{
    return entry.left(entry.size() - 1);
}
inline int EntryScore(const QString& entry)
{
    return entry.isEmpty() ? 0 : int(entry.back().unicode());
}

// Edits of the shown list not yet written: both lists sorted, duplicates
// allowed, written in one change when the setter leaves the list.
struct TPendingWordEdits {
    TPendingWordEdits();
    TScoredWordStringList Adding;
    TScoredWordStringList Removing;

    void MarkAdded(const QString& entry);
    // Entries of fewer than two characters (no word) are no removal.
    void MarkRemoved(const QString& entry);
    bool Any() const { return Adding.Count() > 0 || Removing.Count() > 0; }
    void Clear();
};

// Score changes of more selected words than this are pending; of this many
// or fewer they are written at once.
constexpr int kImmediateScoreEdits = 4;

// Kinds: 0 first character upper case; 1 upper case at the start and after
// a space, lower case elsewhere; 2 upper case; 3 lower case; 4 title case.
// The last skipTail characters (a score) stay as they are; another kind
// leaves the text unchanged.
QString ChangeWordCase(const QString& s, int kind, int skipTail);

// Kinds: 0 straight quotes, -1 curly quotes (either removes quotes of
// either form), 1 "?", 2 "!", 3 an ellipsis: removed when there, added
// otherwise.
QString ToggleDecoration(const QString& word, int kind);

// Above this many words a list shows one start letter at a time unless a
// score filter keeps the words in scope at or below it.
constexpr int kMaxWordsShown = 500000;

// The start letter a letter load uses: the filter's first letter (its
// letter-map value) when typed, else the chosen letter; a list whose words
// in scope are more than kMaxWordsShown falls back to its first letter.
QChar LetterToLoad(QChar filterLetter, QChar chosen, QChar firstOffered, int wordsInScope);

// What the last letter load showed, to tell whether a new one is needed.
struct TLetterLoadState {
    bool Loaded = false;
    QChar Letter;
    std::bitset<101> Scores; // none set: every score
};
// True when the view must be reloaded: it is empty, the letter or the
// score filter changed since the last load, or a pattern was typed since.
bool NeedsLetterReload(const TLetterLoadState& last, bool viewEmpty, QChar letter, const std::bitset<101>& scores,
                       bool patternTyped);

// ---- character sets and exports

// Equal charsets, or 0 and 1 (the default charset stands for the ANSI one).
bool CharsetsCompatible(int a, int b);
// Merging a list of charset `source` into one of charset `target` asks
// first: words with letters the target's set lacks would be left out. A
// UTF-8 target holds every letter.
bool MergeAsksCharset(int target, int source);

// The encodings of the export dialog's choice.
enum class TExportCharSet { Utf8, Unicode, OfList, Windows };
// "De la lista de palabras": UTF-8 for a UTF-8 list, else the code page of
// the list's charset; "Windows": the ANSI code-page setting.
TEncoding ExportEncoding(TExportCharSet choice, int listCharset);
// The choice of the export dialog's "Conjunto de caracteres" item.
TExportCharSet ExportChoice(int item);

// ---- theme lists

// A list longer than this is asked about before it becomes a theme list.
constexpr int kThemeListWarnWords = 19999;
inline bool ThemeListTooLong(qint64 words)
{
    return words > kThemeListWarnWords;
}

// A name the setter types for a theme list: a plain file name (no folder,
// no leading dot, no control code, no spaces around it).
bool IsPlainListName(const QString& name);
// The file of a theme list, <folder>/<name>.txt, or none when the name is
// not a plain name.
std::optional<QString> ThemeListPath(const QString& themeFolder, const QString& name);

// Theme text: lines trimmed and sorted without regard to case in the
// user's order, blank lines dropped.
QString SortThemeText(const QString& text);
// Sorted as above, then a line equal to the next one (case included) goes.
QString RemoveDuplicateThemeLines(const QString& text);
// Every line through ChangeWordCase(line, kind, 0), untrimmed.
QString ChangeThemeCase(const QString& text, int kind);
int ThemeLineCount(const QString& text);

// The encoding of a text file: the one its byte-order mark names; without
// one, UTF-8 when the bytes are valid UTF-8, else the ANSI code page.
TEncoding DetectTextEncoding(const QString& path);

// Puts a dropped file in place as the list file `target`: a ".lst" only when
// it opens as a word list, a ".txt" made into a UTF-8 list (its words one a
// line, "word;score", score 50 when none, encoding detected). The new file
// is made beside the target first; only when it is whole is the old list
// (`existing`, may be null) backed up, or with backups off moved to the
// trash, and the new file renamed over it, under the old list's lock. Any
// failure raises and leaves the old list as it was.
class TWordList;
struct TTextImportReport;
// What did not come in as it stood (a text file only). Without `separator`
// the lines of a text file tell what separates their words from their
// scores; where they do not, EUnknownSeparator is raised before anything is
// written, so that the user can choose it.
TTextImportReport PlaceDroppedList(const QString& source, const QString& target, TWordList* existing,
                                   const std::optional<QString>& separator = std::nullopt);

class EUnknownSeparator : public SimpleMessageException {
public:
    EUnknownSeparator(const QString& message, int64_t lineNo, QStringList preview)
        : SimpleMessageException(message)
        , LineNo(lineNo)
        , Preview(std::move(preview))
    {
    }
    int64_t LineNo;
    // The first lines of the file, to show while the user chooses.
    QStringList Preview;
};

// Reads a theme file by its byte-order mark; without one, valid UTF-8 is
// UTF-8 and anything else the ANSI code page. Raises when unreadable.
QString ReadThemeText(const QString& path);
// Writes the text, trimmed, as UTF-8 with its preamble; raises on failure.
void SaveThemeText(const QString& path, const QString& text);

} // namespace qlx
