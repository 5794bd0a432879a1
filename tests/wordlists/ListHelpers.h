#pragma once
// Shared helpers of the word-list tests: lists built from words in memory
// and raw file access.

#include "TestSupport.h"
#include "wordlists/WordList.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <memory>
#include <vector>

namespace qlx::test {

// A new list at `path` with the given settings and words.
inline std::unique_ptr<TWordList> MakeList(const QString& path, int charset, const std::vector<TScoredWord>& words,
    TEquivSetting equiv = eqAccents, TPunctOptions punc = { puncBasic, {} }, const QString& info = QStringLiteral("prueba"))
{
    TWordList::MakeNew(path, info, charset);
    auto l = std::make_unique<TWordList>(path);
    l->SetEquiv(equiv, punc);
    if (!words.empty())
        l->WriteWords(words);
    return l;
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

// Every word of one length (or one first character) as "form<TAB>score".
inline QStringList Words(TWordList& l, int len, QChar let = QChar())
{
    QStringList out;
    l.OpenForRead(true);
    l.GetAllWords([&](const QString& w) { out << w; }, len, let, EndTab, 0);
    l.CloseForRead(false);
    return out;
}

} // namespace qlx::test
