#pragma once
// The project's own sources, read by the checks that go over the whole
// program or over every test.

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <map>

namespace qlx::test {

// The checkout the tests were built from.
inline QString SourceRoot()
{
    return QDir::cleanPath(TestPath(QStringLiteral("data")) + QStringLiteral("/../.."));
}

// Every .cpp and .h under the folders given, each as its lines, by path
// relative to the root.
inline std::map<QString, QStringList> SourcesUnder(const QString& root, const QStringList& folders)
{
    std::map<QString, QStringList> sources;
    for (const QString& folder : folders) {
        QDirIterator it(root + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (f.open(QIODevice::ReadOnly | QIODevice::Text))
                sources[QDir(root).relativeFilePath(path)] = QString::fromUtf8(f.readAll()).split(u'\n');
        }
    }
    return sources;
}

// The program's own sources (not its tests, benchmarks or fuzzers).
inline std::map<QString, QStringList> ProgramSources(const QString& root)
{
    return SourcesUnder(root,
                        {"app", "base", "platform", "richtext", "wordlists", "grid", "gridio", "clues", "fill",
                         "newpuzzle", "settings", "print", "formats", "export", "shell", "install"});
}

} // namespace qlx::test
