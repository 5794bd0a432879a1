#pragma once
// Word lists of the size setters have, made alike by the benchmarks that
// need one: random words of 3 to 15 letters from a to z, á, é and ñ, with
// scores from 0 to 100, in UTF-8 lists whose accented letters count as the
// plain ones. The same seed gives the same words in every benchmark.

#include "base/CodePages.h"
#include "base/Random.h"
#include "wordlists/WordList.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace qlx::bench {

inline const QString& ListLetters()
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzáéñ");
    return letters;
}

// One random word; with mixedCase about one letter in five is upper case.
inline QString RandomWord(TRandom& r, bool mixedCase = false)
{
    const QString& letters = ListLetters();
    const int len = 3 + int(r.Below(13));
    QString w;
    for (int i = 0; i < len; ++i) {
        const QChar c = letters[int(r.Below(uint32_t(letters.size())))];
        w += mixedCase && r.Below(5) == 0 ? c.toUpper() : c;
    }
    return w;
}

// n different random words, each with its random score.
inline std::vector<TScoredWord> RandomScoredWords(TRandom& r, int n)
{
    std::set<QString> seen;
    std::vector<TScoredWord> words;
    words.reserve(size_t(n));
    while (int(words.size()) < n) {
        QString w = RandomWord(r);
        if (seen.insert(w).second)
            words.push_back({w, int(r.Below(101))});
    }
    return words;
}

// A new list at path holding the words.
inline std::unique_ptr<TWordList> WriteList(const QString& path, const QString& title,
                                            const std::vector<TScoredWord>& words)
{
    TWordList::MakeNew(path, title, kCharsetUTF8);
    auto list = std::make_unique<TWordList>(path);
    list->SetEquiv(eqAccents, TPunctOptions{puncBasic, {}});
    list->WriteWords(words);
    return list;
}

} // namespace qlx::bench
