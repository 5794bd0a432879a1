// Templates: the default size read from the fixed part of the file, the
// sorted template list of a folder, and the check of names the user types.

#include "TestSupport.h"
#include "base/Exceptions.h"
#include "base/Templates.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Builds the fixed part: three integers at offsets 0, 4 and 8, then width at 12 and height at 16,
// all little-endian. The text after these 20 bytes stands for content that a size read has no need
// to touch.
QByteArray HeaderAndSize(qint32 w, qint32 h)
{
    QByteArray b(20, '\0');
    qToLittleEndian<qint32>(0x01EF44A5, b.data());
    qToLittleEndian<qint32>(10, b.data() + 4);
    qToLittleEndian<qint32>(10, b.data() + 8);
    qToLittleEndian<qint32>(w, b.data() + 12);
    qToLittleEndian<qint32>(h, b.data() + 16);
    return b + QByteArray("body");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // ASSERT_TRUE returns from this helper only, not from the calling test, and requires a void
    // function.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Templates, DefaultSizeIsWidthThenHeight)
{
    const QString file = test::TempDir() + "/Wide.ctm";
    Write(file, HeaderAndSize(21, 13));
    EXPECT_EQ(TTemplate(file).GetDefSizes(), QPoint(21, 13));
}

TEST(Templates, MissingOrShortFileRaises)
{
    EXPECT_THROW(TTemplate(test::TempDir() + "/none.ctm").GetDefSizes(), EFOpenError);
    const QString shortFile = test::TempDir() + "/Short.ctm";
    // Seventeen bytes hold the whole width but one byte of the height, so a partly read size must
    // raise too.
    Write(shortFile, HeaderAndSize(15, 15).left(17));
    EXPECT_THROW(TTemplate(shortFile).GetDefSizes(), EReadError);
}

TEST(Templates, ListHoldsTemplatesOfFolderSortedByName)
{
    const QString dir = test::TempDir() + "/tl";
    QDir().mkpath(dir);
    for (const char* name : {"zeta.ctm", "Alpha.CTM", "beta.ctm", "notes.txt", "gamma.ctm.bak"})
        Write(dir + "/" + name, HeaderAndSize(15, 15));
    TTemplateList list;
    list.Load(dir);
    // The extension matches in any letter case and must come last, which leaves out gamma.ctm.bak.
    // Sorting ignores case as well.
    EXPECT_EQ(list.Names(), (QStringList{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(list.IndexOf("BETA"), 1);
    EXPECT_EQ(list.Template(0).FileName, dir + "/Alpha.CTM");

    // Add puts the entry at its sorted place, between beta and zeta.
    list.Add("Delta", dir + "/Delta.ctm");
    list.Add("ALPHA", dir + "/ALPHA.ctm"); // replaces the entry of that name
    EXPECT_EQ(list.Names(), (QStringList{"ALPHA", "beta", "Delta", "zeta"}));
    list.Remove("zeta");
    EXPECT_FALSE(list.Contains("Zeta"));
}

TEST(Templates, TypedNamesMustBePlainNames)
{
    for (const char* good : {"Default", "Mi plantilla 2", "a.b"})
        EXPECT_TRUE(IsPlainFileName(QString::fromUtf8(good))) << good;
    // Two dots are refused even inside a name, as in "x..y", while the single dot of "a.b" is
    // accepted.
    for (const char* bad : {"", "  ", "..", "../x", "a/b", "a\\b", "x..y", "C:x"})
        EXPECT_FALSE(IsPlainFileName(QString::fromUtf8(bad))) << bad;
    EXPECT_THROW(CheckPlainFileName("../../etc/passwd"), SimpleMessageException);
}
