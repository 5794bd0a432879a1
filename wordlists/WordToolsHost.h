#pragma once
// What the word tools (the find-word, suggestion and anagram windows) ask of
// the main window: its open lists, the vowels of the "@" and "#" wildcards,
// the show-scores option, the clue editor, the dictionary program and the
// grid the find-word window works for. The shell installs one host; tests
// install a fake.

#include "base/PuzzleTypes.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qlx {

class TWordList;

// The puzzle a find-word window puts its matches into. The shell's adapter
// holds the puzzle window by a guarded pointer: once that window is gone,
// Alive is false and the calls do nothing.
class IWordFindGrid {
public:
    virtual ~IWordFindGrid() = default;
    virtual bool Alive() const = 0;
    // Shows the match (its letter key) in the grid's open squares; null
    // clears the preview.
    virtual void Preview(const QStringList* keys, bool fixedSelection) = 0;
    // Puts the word into the grid at the cursor, as a paste does.
    virtual void PasteWord(const QString& word) = 0;
    // A list is about to change: the grid's background checker stops (the
    // grid restarts it once the suggestions close).
    virtual void StopChecker() { }
    // The grid's list-usage dialog on its suggestion page; on OK the lists
    // the grid now suggests from (names, lists) and the default one's index.
    virtual bool ChangeSuggestionLists(QStringList& /*names*/, std::vector<TWordList*>& /*lists*/, int& /*defIndex*/)
    {
        return false;
    }
};

class IWordToolsHost {
public:
    virtual ~IWordToolsHost() = default;

    struct TNamedList {
        QString Name;
        TWordList* List = nullptr;
    };
    // The main window's open word lists, by display name.
    virtual std::vector<TNamedList> OpenLists() const = 0;
    // The folder of the list files (with a trailing "/").
    virtual QString ListPath() const = 0;
    // The vowels as a bracketed set ("[AEIOU]").
    virtual QString Vowels() const = 0;
    // Stores the vowels (without brackets) as the program's vowels.
    virtual void SetVowels(const QString& letters) = 0;
    // The option that shows the scores beside the words.
    virtual bool ShowScores() const = 0;
    virtual void SetShowScores(bool on) = 0;
    // The sort-by-length choice of the find-word window.
    virtual bool SortByLength() const = 0;
    virtual void SetSortByLength(bool on) = 0;
    // The list-usage settings: the suggestions' lowest score and most
    // words, the anagrams' list, lowest score and most words.
    virtual TListUsageRec ListUsages() const = 0;
    virtual QString AnagramList() const = 0;
    // The clue editor is open; a text goes in at its cursor.
    virtual bool ClueEditorVisible() const = 0;
    virtual void InsertInClueEditor(const QString& text) = 0;
    // The maker's dictionary program is there; a word is looked up in it.
    virtual bool CanLookup() const = 0;
    virtual void Lookup(const QString& word) = 0;
};

} // namespace qlx
