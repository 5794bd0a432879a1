// Files the user opens are read only when they are files: a pipe is never
// waited for and a device never read without end, while a link to a file
// (the user's own way to reach a puzzle) opens as the file does.

#include "base/Exceptions.h"
#include "base/FileNameBytes.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace qlx {
namespace {

TEST(OpenFileForReading, OnlyAFileIsOpenedLinksToOneIncluded)
{
    const QString dir = test::TempDir();
    {
        QFile f(dir + QStringLiteral("/a.qlx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("abc");
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + QStringLiteral("/pipe.qlx")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("folder.puz")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir + QStringLiteral("/zero.ipuz")));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/a.qlx"), dir + QStringLiteral("/link.xml")));
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/pipe.qlx"), dir + QStringLiteral("/pipelink.qlx")));
    struct Row {
        const char* name;
        bool opens;
        const char* reason;
    } rows[] = {
        {"a.qlx", true, ""},
        {"link.xml", true, ""},
        {"pipe.qlx", false, "no es un archivo, sino una tubería"},
        {"pipelink.qlx", false, "no es un archivo, sino una tubería"},
        {"zero.ipuz", false, "no es un archivo, sino un dispositivo"},
        {"folder.puz", false, "no es un archivo, sino una carpeta"},
        {"missing.qlx", false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString name = dir + QLatin1Char('/') + QLatin1String(r.name);
        QFile f;
        QString why;
        EXPECT_EQ(OpenFileForReading(f, name, &why), r.opens);
        if (r.opens) {
            EXPECT_EQ(f.readAll(), QByteArray("abc"));
            continue;
        }
        EXPECT_FALSE(why.isEmpty());
        if (*r.reason) {
            EXPECT_EQ(why, QString::fromUtf8(r.reason));
        }
        try {
            QFile g;
            OpenPuzzleFileForReading(g, name);
            ADD_FAILURE() << "opened";
        } catch (const EFOpenError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(r.name))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(why)) << e.Message().toStdString();
        }
    }
}

} // namespace
} // namespace qlx
