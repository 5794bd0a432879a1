// The working installation the build lays out for scripts/run: a shipped
// grid library or word list made again after the last layout replaces the
// older copy, so a run never offers stale patterns or lists; a file the
// user changed in a run after that is kept.

#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// The checkout this test binary was built from, as its build folder names it.
QString SourceDir()
{
    QFile cache(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../CMakeCache.txt")));
    if (!cache.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : cache.readAll().split('\n'))
        if (line.startsWith("CMAKE_HOME_DIRECTORY:INTERNAL="))
            return QString::fromUtf8(line.mid(line.indexOf('=') + 1)).trimmed();
    return {};
}

void Write(const QString& file, const QByteArray& bytes, const QDateTime& when)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

QByteArray Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RuntimeLayout, NewerShippedLibrariesAndListsReplaceOlderCopies)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    const QString source = SourceDir();
    if (cmake.isEmpty() || source.isEmpty())
        GTEST_SKIP() << "cmake or the build's cache is not there";
    const QString dir = test::TempDir();
    // A small source tree with what the layout copies.
    const QString src = dir + QStringLiteral("/src");
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime before = now.addSecs(-3600), after = now.addSecs(3600);
    for (const char* name :
         {"data/Templates/Default.ctm", "data/Word Lists/Themes/blacklist.txt", "data/settings.bin", "data/config.ini"})
        Write(src + u'/' + QString::fromLatin1(name), "x", now);
    Write(src + QStringLiteral("/data/Templates/Grids/Standard.glb"), "nuevo", now);
    Write(src + QStringLiteral("/data/Templates/Grids/Barred.glb"), "nuevo", now);
    Write(src + QStringLiteral("/data/Templates/Grids/Shapes.glb"), "nuevo", now);
    Write(src + QStringLiteral("/lists/spanish.lst"), "nueva", now);
    // The runtime of an earlier build: one library older than the shipped
    // one, one the user changed since, the list older.
    const QString rt = dir + QStringLiteral("/build/runtime");
    const QString grids = rt + QStringLiteral("/data/Templates/Grids/");
    Write(grids + QStringLiteral("Standard.glb"), "viejo", before);
    Write(grids + QStringLiteral("Barred.glb"), "del usuario", after);
    Write(rt + QStringLiteral("/data/Word Lists/spanish.lst"), "vieja", before);

    QProcess run;
    run.start(cmake,
              {QStringLiteral("-DSOURCE_DIR=") + src, QStringLiteral("-DRUNTIME_DIR=") + rt,
               QStringLiteral("-DLIST_DIR=") + src + QStringLiteral("/lists"), QStringLiteral("-P"),
               source + QStringLiteral("/cmake/MakeRuntime.cmake")});
    ASSERT_TRUE(run.waitForFinished(qlx::test::kPatienceMs));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

    EXPECT_EQ(Read(grids + QStringLiteral("Standard.glb")), "nuevo");
    EXPECT_EQ(Read(grids + QStringLiteral("Barred.glb")), "del usuario");
    EXPECT_EQ(Read(grids + QStringLiteral("Shapes.glb")), "nuevo");
    EXPECT_EQ(Read(rt + QStringLiteral("/data/Word Lists/spanish.lst")), "nueva");
}

} // namespace
} // namespace qlx
