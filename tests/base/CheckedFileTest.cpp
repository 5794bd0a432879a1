// The checked writer on a disk that fills up at a chosen byte: the old file
// stays byte for byte, no temporary file is left, and the cause is named.

#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "tests/common/FailingDisk.h"
#include "tests/common/TestSupport.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

namespace qlx {
namespace {

using test::TempDir;

QByteArray Pattern(qsizetype size, char seed)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(seed + i * 7 % 91);
    return b;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// A file below Qt's 16 KiB write buffer fails only when the buffer is
// flushed; a larger one fails in the write itself. Both, failing at the
// first byte, in the middle and at the last byte.
struct TCut {
    qsizetype size;
    qsizetype failAt;
};

class CheckedFileCut : public ::testing::TestWithParam<TCut> { };

TEST_P(CheckedFileCut, FullDiskKeepsTheOldFileAndNamesTheCause)
{
    const TCut cut = GetParam();
    const QString dir = TempDir();
    const QString path = dir + QStringLiteral("/puzzle.qlx");
    const QByteArray old = Pattern(3411, 'a');
    WriteRaw(path, old);
    const QByteArray next = Pattern(cut.size, 'k');

    {
        TFailingDisk disk(dir, cut.failAt);
        QString reason;
        EXPECT_FALSE(WriteFileChecked(path, next, &reason));
        EXPECT_EQ(reason, QStringLiteral("No queda espacio en el disco"));
        EXPECT_GT(disk.Disarm(), 0);
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("puzzle.qlx")});

    // Streamed through the device (as the writers with streams do), with
    // the whole-file helper, the same.
    {
        TFailingDisk disk(dir, cut.failAt);
        TCheckedSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (qsizetype at = 0; at < next.size(); at += 1000)
            f.write(next.mid(at, 1000));
        EXPECT_FALSE(f.commit());
        EXPECT_EQ(f.errorString(), QStringLiteral("No queda espacio en el disco"));
        try {
            SaveAnsiFile(path, next);
            ADD_FAILURE() << "no exception";
        } catch (const SimpleMessageException& e) {
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("No queda espacio en el disco")))
                << e.Message().toStdString();
        }
    }
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // With room for every byte the file is replaced.
    {
        TFailingDisk disk(dir, cut.size);
        EXPECT_TRUE(WriteFileChecked(path, next));
        EXPECT_EQ(disk.Disarm(), 0);
    }
    EXPECT_EQ(ReadAll(path), next);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CheckedFileCut,
                         ::testing::Values(TCut{3411, 0}, TCut{3411, 1700}, TCut{3411, 3410}, TCut{38000, 0},
                                           TCut{38000, 16384}, TCut{38000, 37999}));

// Each cause is named: our words for a full disk, the system's for the rest.
TEST(CheckedFile, NamesEachCause)
{
    const QString dir = TempDir();
    const QString path = dir + QStringLiteral("/a.set");
    WriteRaw(path, "old");
    for (int err : {ENOSPC, EDQUOT, EFBIG, EROFS}) {
        TFailingDisk disk(dir, 10, err);
        QString reason;
        EXPECT_FALSE(WriteFileChecked(path, Pattern(100, 'x'), &reason));
        EXPECT_EQ(reason, WriteErrorText(err));
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(reason.contains(QStringLiteral("nknown"))) << reason.toStdString();
        EXPECT_EQ(ReadAll(path), QByteArray("old"));
    }
    // The causes a write meets are named in the program's language, the
    // rest as the system names them.
    EXPECT_EQ(WriteErrorText(EFBIG), QStringLiteral("El archivo es demasiado grande"));
    EXPECT_EQ(WriteErrorText(EROFS), QStringLiteral("El sistema de archivos es de solo lectura"));
    EXPECT_EQ(WriteErrorText(EACCES), QStringLiteral("Permiso denegado"));
    EXPECT_EQ(WriteErrorText(ECHILD), qt_error_string(ECHILD));
    EXPECT_FALSE(WriteErrorText(0).isEmpty());
}

// The copies, moves and second names every part of the program replaces
// files with: a copy that fails at any byte leaves the target and nothing
// beside it; a move replaces the target in one step and, when it cannot,
// leaves both names as they were; a second name never replaces a file.
TEST(CheckedFile, CopiesMovesAndSecondNames)
{
    const QString dir = TempDir() + QStringLiteral("/replace");
    QDir(dir).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString source = dir + QStringLiteral("/new.lst");
    const QString target = dir + QStringLiteral("/words.lst");
    const QByteArray big = Pattern(200000, 'n');
    WriteRaw(source, big);
    WriteRaw(target, "user's words");
    const auto listing = [&dir] {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    };
    const QStringList files = listing();
    for (const qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(65536), big.size() - 1}) {
        TFailingDisk disk(dir, cut);
        QString why;
        EXPECT_FALSE(CopyFileChecked(source, target, &why)) << cut;
        EXPECT_EQ(why, QStringLiteral("No queda espacio en el disco"));
        disk.Disarm();
        EXPECT_EQ(ReadAll(target), QByteArray("user's words")) << cut;
        EXPECT_EQ(listing(), files) << cut;
    }
    QString why;
    EXPECT_FALSE(CopyFileChecked(dir + QStringLiteral("/missing"), target, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(ReadAll(target), QByteArray("user's words"));

    // A second name: the same file under both; a name already taken stays.
    const QString kept = dir + QStringLiteral("/words_old.lst");
    EXPECT_TRUE(AddSecondName(target, kept));
    EXPECT_EQ(ReadAll(kept), QByteArray("user's words"));
    EXPECT_FALSE(AddSecondName(source, kept, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(ReadAll(kept), QByteArray("user's words"));
    EXPECT_FALSE(AddSecondName(dir + QStringLiteral("/missing"), dir + QStringLiteral("/other")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/other")));

    // A move over a file: the target holds the new bytes, the source is gone.
    EXPECT_TRUE(MoveFileOver(source, target, &why));
    EXPECT_EQ(ReadAll(target), big);
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(ReadAll(kept), QByteArray("user's words")); // its own file still
    // A move that cannot be made (into a missing folder) leaves both names.
    EXPECT_FALSE(MoveFileOver(target, dir + QStringLiteral("/no/such/words.lst"), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(ReadAll(target), big);
}

// A writer that goes back to fill in a header keeps working; a failure in
// the part written last still fails the whole file.
TEST(CheckedFile, SeekBackForAHeader)
{
    const QString dir = TempDir();
    const QString path = dir + QStringLiteral("/list.lst");
    const auto write = [&] {
        TCheckedSaveFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(16, '\0'));
        f.write(Pattern(20000, 'b'));
        f.seek(0);
        f.write("HEADER");
        return f.commit();
    };
    ASSERT_TRUE(write());
    const QByteArray good = ReadAll(path);
    EXPECT_EQ(good.size(), 20016);
    EXPECT_TRUE(good.startsWith("HEADER"));
    {
        TFailingDisk disk(dir, 20010);
        EXPECT_FALSE(write());
    }
    EXPECT_EQ(ReadAll(path), good);
}

// Past the file-size limit the process lives on and the write fails with
// "El archivo es demasiado grande".
TEST(CheckedFile, FileSizeLimit)
{
    const QString dir = TempDir();
    const QString path = dir + QStringLiteral("/big.qlx");
    WriteRaw(path, "old");
    const auto oldHandler = std::signal(SIGXFSZ, SIG_DFL);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString reason;
    const bool written = WriteFileChecked(path, Pattern(10000, 'z'), &reason);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(reason, QStringLiteral("El archivo es demasiado grande"));
    EXPECT_EQ(ReadAll(path), QByteArray("old"));
}

} // namespace
} // namespace qlx
