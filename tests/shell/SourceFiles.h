#pragma once
// The project's own sources, read by the checks that go over the whole
// program or over every test.

#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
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

// The lines inside functions of the program's .cpp files that hold what
// is looked for, by the class whose function holds them (for a free
// function: its name), each as "path:line". A function's first line starts
// in the first column; its class comes before "::".
inline std::map<QString, QStringList>
ProgramLinesByOwner(const std::function<bool(const QString& path, const QString& line)>& holds)
{
    static const QRegularExpression definition(
        QStringLiteral(R"(^[A-Za-z].*?\b(\w+)::~?\w+\(|^[A-Za-z][\w:<>*& ]*\b(\w+)\()"));
    std::map<QString, QStringList> out;
    for (const auto& [path, lines] : ProgramSources(SourceRoot())) {
        if (!path.endsWith(QLatin1String(".cpp")))
            continue;
        QString owner;
        for (int i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            if (!line.isEmpty() && !line.front().isSpace()) {
                if (const QRegularExpressionMatch m = definition.match(line); m.hasMatch())
                    owner = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
                continue;
            }
            if (holds(path, line))
                out[owner] << path + u':' + QString::number(i + 1);
        }
    }
    return out;
}

} // namespace qlx::test
