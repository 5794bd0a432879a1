#pragma once
// Our spell checker for suggestions: the dictionaries installed in the
// "hunspell" folders of the XDG data directories, chosen by language tag
// (the dictionary's file name, such as "es_ES").

#include <QString>
#include <QStringList>

#include <memory>

namespace qlx {

// The language tags of the installed dictionaries, sorted without
// duplicates (a tag found in several folders counts once: the first folder
// wins). Empty when there is none.
QStringList GetSpellCheckerLanguages();

class TSpellChecker {
public:
    virtual ~TSpellChecker() = default;
    // The checker for a listed tag, else for the first listed dictionary of
    // the tag's language ("es" of "es-MX"); null when none fits. Only names
    // from the list are opened, never a path.
    static std::unique_ptr<TSpellChecker> Create(const QString& locale);
    QString Language() const { return m_language; }
    // The word is not in the dictionary.
    virtual bool IsError(const QString& word) = 0;
    // At most max suggestions for a misspelled word; none for a word the
    // dictionary knows or that is too long to check.
    virtual QStringList Suggestions(const QString& word, int max = 11) = 0;

    // Longest word handed to the dictionary.
    static constexpr int MaxWordLength = 49;

protected:
    QString m_language;
};

} // namespace qlx
