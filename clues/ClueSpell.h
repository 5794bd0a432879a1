#pragma once
// The clue spelling check's logic: the words of a clue text that the
// spelling word list does not hold, decided one by one through a port (the
// review window asks the user), with the words added during a check merged
// into the list once at the end.

#include "base/PuzzleTypes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <set>

namespace qlx {

class TWideAutoWordList;
class TWordList;

enum class TSpellAnswer { Cancel, Add, IgnoreAll, Ignore, Change };

// One text being checked: the review window's row, or a plain string in
// tests.
class ISpellText {
public:
    virtual ~ISpellText() = default;
    virtual QString Text() const = 0;
    virtual void Select(int start, int length) = 0;
    // Replaces the characters [start, start + length) keeping the format
    // around them.
    virtual void Replace(int start, int length, const QString& with) = 0;
};

// The user's decision on one unknown word (already selected in its text).
class ISpellDecider {
public:
    virtual ~ISpellDecider() = default;
    // canAdd: the word may join the list. replacement: the changed text for
    // Change.
    virtual TSpellAnswer Decide(const QString& word, bool canAdd, QString& replacement) = 0;
};

class TClueSpeller {
public:
    // The list must stay open for reading while the speller checks.
    TClueSpeller(TWordList& list, const TSpellRec& rec);
    ~TClueSpeller();

    // Checks one text; False when the user cancelled the whole check.
    bool CheckText(ISpellText& text, ISpellDecider& decider);
    // The letter key is in the list (or too short, or digits only).
    bool IsKnownKey(const QString& key);

    const QStringList& AddedWords() const { return m_addedWords; }
    // Words added earlier in the same check (under another list): not
    // flagged again and merged with the rest.
    void KeepAdded(const QStringList& words);
    // Merges the added words into the list with this score (once each).
    void MergeAdded(int score);

    static constexpr int MaxKeyLength = 49;

private:
    TWordList& m_list;
    TSpellRec m_rec;
    std::array<std::unique_ptr<TWideAutoWordList>, MaxKeyLength + 1> m_lists;
    std::set<QString> m_ignoreAll;
    std::set<QString> m_addedKeys;
    QStringList m_addedWords;
};

} // namespace qlx
