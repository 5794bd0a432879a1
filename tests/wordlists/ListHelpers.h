#pragma once
// Shared helpers of the word-list tests: lists built from words in memory
// and raw file access.

#include "TestSupport.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace qlx::test {

// A new list at `path` with the given settings and words.
inline std::unique_ptr<TWordList> MakeList(const QString& path, int charset, const std::vector<TScoredWord>& words,
                                           TEquivSetting equiv = eqAccents, TPunctOptions punc = {puncBasic, {}},
                                           const QString& info = QStringLiteral("prueba"))
{
    TWordList::MakeNew(path, info, charset);
    auto l = std::make_unique<TWordList>(path);
    l->SetEquiv(equiv, punc);
    if (!words.empty())
        l->WriteWords(words);
    return l;
}

// count distinct words of 1 to maxLen letters drawn from the first
// `letters` capitals, score 50, the same for the same seed.
inline std::vector<TScoredWord> RandomWords(int count, int maxLen, int letters, quint32 seed)
{
    std::vector<TScoredWord> words;
    QRandomGenerator rng(seed);
    std::set<QString> seen;
    while (int(words.size()) < count) {
        QString w;
        const int len = 1 + int(rng.bounded(maxLen));
        for (int i = 0; i < len; ++i)
            w += QChar(u'A' + char16_t(rng.bounded(letters)));
        if (seen.insert(w).second)
            words.push_back({w, 50});
    }
    return words;
}

// A file name in the current test's temporary folder.
inline QString TempFile(const QString& name)
{
    return QDir(TempDir()).filePath(name);
}

inline QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// A UTF-8 list (case map, ordered) whose only block, of length `len`, holds
// the given records from offset 12 on, with these runs (offsets counted
// from the block's start): for files an older writer stored differently.
inline void WriteUtf8Block(const QString& path, int len, const QByteArray& block,
                           const std::vector<TLetStartDetail>& runs, uint32_t words)
{
    TLstInfo info;
    info.Id = lst::IdUtf8;
    info.CharsetOrLocale = 0x400;
    info.Fixed = true;
    info.NumWords = words;
    info.Present[size_t(len)] = true;
    for (const TLetStartDetail& r : runs)
        info.Runs[size_t(len)].push_back({r.Letter, lst::HeaderSize + r.Offset});
    info.BlockEnd[size_t(len)] = lst::HeaderSize + uint32_t(block.size());
    info.WideMap = BuildWideEquivMap(eqCase, {puncBasic, {}});
    QByteArray bytes = EncodeHeader(lst::IdUtf8, 0x400, info.BlockEnd[size_t(len)]);
    bytes += block;
    bytes += EncodeInfo(info);
    WriteBytes(path, bytes);
}

// Every word of one length (or one first character) as "form<TAB>score".
inline QStringList Words(TWordList& l, int len, QChar let = QChar())
{
    QStringList out;
    l.OpenForRead(true);
    l.GetAllWords([&](const QString& w) { out << w; }, len, let, EndTab, 0);
    l.CloseForRead(false);
    return out;
}

// Every word of a list as "form\tscore", sorted.
inline QStringList AllWords(TWordList& l)
{
    QStringList out;
    for (int len = 1; len <= lst::MaxLen; ++len)
        out << Words(l, len);
    out.sort();
    return out;
}

} // namespace qlx::test
