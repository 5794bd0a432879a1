/*
 * Checks that the registry and an INI file behave alike behind one settings interface, then pins
 * what is particular to the INI store. The shared cases run once per store: the fixture builds the
 * store, the test opens a key, and reads and writes then apply to that current key. INI changes
 * stay in memory until Save or destruction, so tests that look at the text on disk save or free
 * the object first. The last tests cover folder listing and the registry reader that takes a
 * default.
 */
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/RegistryOpen.h"
#include "base/SettingFile.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

QString ReadText(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    // The byte order mark is dropped so that expected texts can be written without it. Line ends
    // stay as stored, because the open mode has no Text flag.
    return QString::fromUtf8(f.readAll()).remove(QChar(0xFEFF));
}

// Runs the same cases on the registry and on an INI file.
class SettingFileBoth : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (GetParam()) {
            m_file = test::TempDir() + "/settings.ini";
            s = TSettingFile::CreateIni(m_file);
        } else {
            // Registry keys outlive the process, so leftovers of an interrupted run are deleted
            // before the store is created.
            TRegistry cleanup;
            cleanup.DeleteKey("\\Software\\QlxSettingTest");
            s = std::make_unique<TSettingFile>(HKEY_CURRENT_USER);
        }
    }
    void TearDown() override
    {
        // Release the store first, so that it holds no open key inside the tree that is deleted
        // next.
        s.reset();
        if (!GetParam()) {
            TRegistry cleanup;
            cleanup.DeleteKey("\\Software\\QlxSettingTest");
        }
    }
    QString m_file;
    std::unique_ptr<TSettingFile> s;
};

} // namespace

TEST_P(SettingFileBoth, KeysAndValuesUnderTheSamePaths)
{
    ASSERT_TRUE(s->OpenKey("\\Software\\QlxSettingTest", true));
    // The leading backslash marks a path from the root and is not part of the reported path.
    EXPECT_EQ(s->CurrentPath(), "Software\\QlxSettingTest");
    ASSERT_TRUE(s->OpenKey("Fill", true)); // relative to the open key
    EXPECT_EQ(s->CurrentPath(), "Software\\QlxSettingTest\\Fill");

    s->WriteInteger("Count", -42);
    s->WriteString("Name", "Lista española");
    s->WriteFloat("Ratio", 0.125);
    s->WriteBool("On", true);
    const unsigned char bytes[] = {0x00, 0x7F, 0xAB, 0xFF};
    s->WriteBinaryData("Bin", bytes, 4);

    EXPECT_EQ(s->ReadInteger("Count"), -42);
    EXPECT_EQ(s->ReadString("Name"), "Lista española");
    EXPECT_DOUBLE_EQ(s->ReadFloat("Ratio"), 0.125);
    EXPECT_TRUE(s->ReadBool("On"));
    unsigned char back[8] = {};
    EXPECT_EQ(s->ReadBinaryData("Bin", back, 8), 4);
    EXPECT_EQ(memcmp(back, bytes, 4), 0);
    unsigned char small[2] = {};
    EXPECT_EQ(s->ReadBinaryData("Bin", small, 2), 4); // the length, only 2 copied
    EXPECT_EQ(small[1], 0x7F);

    EXPECT_TRUE(s->ValueExists("Count"));
    EXPECT_TRUE(s->DeleteValue("Count"));
    EXPECT_FALSE(s->ValueExists("Count"));
    // Only the common base class is expected, because both stores run this line;
    // MissingOrBadValues pins the INI store's type.
    EXPECT_THROW(s->ReadInteger("Count"), std::exception);
    EXPECT_EQ(s->ReadIntegerDefNoWrite("Count", 7), 7);
    EXPECT_FALSE(s->ValueExists("Count")); // nothing written
    EXPECT_EQ(s->ReadString("Missing"), "");

    int32_t i = 5;
    bool b = false;
    QString str = "x";
    double d = 2.5;
    s->ReadWrite("I", i, true);
    s->ReadWrite("B", b, true);
    s->ReadWrite("S", str, true);
    s->ReadWrite("D", d, true);
    // Every variable gets a different value from the one written, so the checks below pass only if
    // the reading calls really assign.
    i = 0, b = true, str.clear(), d = 0;
    s->ReadWrite("I", i, false);
    s->ReadWrite("B", b, false);
    s->ReadWrite("S", str, false);
    s->ReadWrite("D", d, false);
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(b);
    EXPECT_EQ(str, "x");
    EXPECT_DOUBLE_EQ(d, 2.5);
}

TEST_P(SettingFileBoth, KeyNamesExistenceAndDeletion)
{
    for (const char* k : {"\\Software\\QlxSettingTest\\A\\Fill", "\\Software\\QlxSettingTest\\A\\Fill2",
                          "\\Software\\QlxSettingTest\\A\\Fill\\Deep", "\\Software\\QlxSettingTest\\B"})
        ASSERT_TRUE(s->OpenKey(k, true));
    // Only direct children are listed: Deep lies one level further down and must not appear. The
    // names are sorted first, so the test does not depend on the store's order.
    ASSERT_TRUE(s->OpenKey("\\Software\\QlxSettingTest\\A", false));
    QStringList names = s->GetKeyNames();
    names.sort();
    EXPECT_EQ(names, QStringList({"Fill", "Fill2"}));

    ASSERT_TRUE(s->OpenKey("\\Software\\QlxSettingTest\\A\\Fill", false));
    // Fill2 shares the prefix "Fill" but is a sibling, so a plain prefix match on paths would fail
    // here.
    EXPECT_EQ(s->GetKeyNames(), QStringList({"Deep"}));

    EXPECT_TRUE(s->KeyExists("\\Software\\QlxSettingTest\\B"));
    EXPECT_TRUE(s->KeyExists("Deep"));
    EXPECT_FALSE(s->KeyExists("\\Software\\QlxSettingTest\\C"));

    EXPECT_FALSE(s->OpenKeyReadOnly("\\Software\\QlxSettingTest\\C"));
    EXPECT_TRUE(s->OpenKeyReadOnly("\\Software\\QlxSettingTest\\B"));
    EXPECT_EQ(s->CurrentPath(), "Software\\QlxSettingTest\\B");

    ASSERT_TRUE(s->OpenKey("\\Software\\QlxSettingTest", false)); // writable again
    EXPECT_TRUE(s->DeleteKey("\\Software\\QlxSettingTest\\B"));
    EXPECT_FALSE(s->KeyExists("\\Software\\QlxSettingTest\\B"));
}

TEST_P(SettingFileBoth, WindowPlacementRoundTrips)
{
    ASSERT_TRUE(s->OpenKey("\\Software\\QlxSettingTest", true));
    EXPECT_FALSE(s->ReadRect("Sz Main").has_value());
    // SaveSize puts "Sz " before the given name, which is why the value is read back as "Sz Main".
    s->SaveSize(QRect(10, 20, 300, 200), "Main");
    EXPECT_EQ(s->ReadRect("Sz Main"), QRect(10, 20, 300, 200));
    unsigned char raw[16];
    ASSERT_EQ(s->ReadBinaryData("Sz Main", raw, 16), 16);
    // The value is four little-endian 32-bit integers: left, top, right, bottom. Right is 10 + 300
    // = 310, whereas QRect::right() would give 309, so the stored edges are exclusive.
    EXPECT_EQ(qFromLittleEndian<int32_t>(raw + 8), 310); // right = left + width
    EXPECT_EQ(qFromLittleEndian<int32_t>(raw + 12), 220);
    // Eight bytes are half a rectangle. A value of the wrong length raises, while a missing one
    // gives an empty optional.
    s->WriteBinaryData("Sz Bad", raw, 8);
    EXPECT_THROW(s->ReadRect("Sz Bad"), std::exception);
}

// The parameter selects the store in SetUp, and the lambda turns it into a readable suffix for the
// test name.
INSTANTIATE_TEST_SUITE_P(Stores, SettingFileBoth, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ini" : "Registry"; });

// ---- INI mode ------------------------------------------------------------------

TEST(SettingFileIni, RelativeAndAbsoluteKeys)
{
    auto s = TSettingFile::CreateIni(test::TempDir() + "/s.ini");
    s->OpenKey("\\Software\\X", true);
    s->OpenKey("Fill", true);
    EXPECT_EQ(s->CurrentPath(), "Software\\X\\Fill");
    s->OpenKey("\\Other", true);
    EXPECT_EQ(s->CurrentPath(), "Other");
}

TEST(SettingFileIni, NewKeyLeavesAnExistEntryAndBinariesAreHex)
{
    const QString file = test::TempDir() + "/s.ini";
    {
        auto s = TSettingFile::CreateIni(file);
        s->OpenKey("\\Software\\X\\Empty", true);
        s->OpenKey("\\Software\\X\\Data", true);
        const unsigned char bytes[] = {0x01, 0xAB};
        s->WriteBinaryData("Bin", bytes, 2);
        s->Save();
    }
    // A section with no values of its own still needs a line, which Exist=1 provides. Binary data
    // is written as upper-case hex pairs without separators.
    EXPECT_EQ(ReadText(file), "[\\Software\\X\\Empty]\nExist=1\n\n[\\Software\\X\\Data]\nExist=1\nBin=01AB\n\n");

    // Reopened: the values are there, and opening an existing key adds nothing.
    auto s = TSettingFile::CreateIni(file);
    EXPECT_TRUE(s->OpenKeyReadOnly("\\software\\x\\data")); // letter case ignored
    unsigned char back[2] = {};
    EXPECT_EQ(s->ReadBinaryData("Bin", back, 2), 2);
    EXPECT_EQ(back[1], 0xAB);
    EXPECT_EQ(s->ReadInteger("Exist"), 1);
}

TEST(SettingFileIni, FreeingWritesUnsavedChanges)
{
    const QString file = test::TempDir() + "/s.ini";
    {
        auto s = TSettingFile::CreateIni(file);
        s->OpenKey("\\K", true);
    }
    // Save was never called, so this text can only come from the destructor.
    EXPECT_EQ(ReadText(file), "[\\K]\nExist=1\n\n");
}

TEST(SettingFileIni, SaveFailureRaisesAndLeavesTheFile)
{
    const QString dir = test::TempDir();
    auto s = TSettingFile::CreateIni(dir + "/missing-folder/s.ini");
    s->OpenKey("\\K", true);
    // The object is destroyed afterwards with its change still unsaved. That second failure must
    // not leave the destructor, since an exception there ends the program.
    EXPECT_THROW(s->Save(), SimpleMessageException);
}

TEST(SettingFileIni, FloatsUseThePointWhateverTheLocale)
{
    const QLocale old;
    // German writes 1.5 as "1,5", so a conversion that follows the default locale would fail here.
    // The default is process-wide and is put back for the later tests.
    QLocale::setDefault(QLocale(QLocale::German));
    const QString file = test::TempDir() + "/s.ini";
    auto s = TSettingFile::CreateIni(file);
    s->OpenKey("\\K", true);
    s->WriteFloat("F", 1.5);
    s->Save();
    QLocale::setDefault(old);
    EXPECT_TRUE(ReadText(file).contains("F=1.5\n"));
    EXPECT_DOUBLE_EQ(s->ReadFloat("F"), 1.5);
}

TEST(SettingFileIni, MissingOrBadValues)
{
    auto s = TSettingFile::CreateIni(test::TempDir() + "/s.ini");
    s->OpenKey("\\K", true);
    s->WriteString("Text", "abc");
    // Integers and booleans raise when the value is missing, but floats fall back to 0.0 and
    // binary data reports length 0.
    EXPECT_THROW(s->ReadInteger("Nothing"), EConvertError);
    EXPECT_THROW(s->ReadInteger("Text"), EConvertError);
    EXPECT_THROW(s->ReadBool("Nothing"), EConvertError);
    EXPECT_EQ(s->ReadIntegerDefNoWrite("Text", 3), 3);
    EXPECT_DOUBLE_EQ(s->ReadFloat("Nothing"), 0.0);
    EXPECT_DOUBLE_EQ(s->ReadFloat("Text"), 0.0);
    unsigned char buf[4];
    EXPECT_EQ(s->ReadBinaryData("Nothing", buf, 4), 0);
    // All three characters of "abc" are hex digits, but an odd number of them cannot form whole
    // bytes.
    EXPECT_THROW(s->ReadBinaryData("Text", buf, 4), EConvertError);
}

TEST(SettingFileIni, DeleteKeyRemovesThatSectionOnly)
{
    auto s = TSettingFile::CreateIni(test::TempDir() + "/s.ini");
    s->OpenKey("\\A", true);
    s->OpenKey("\\A\\B", true);
    // Sections are independent entries in the INI store, so removing \A does not take \A\B with it
    // as a registry subtree would go.
    s->DeleteKey("\\A");
    EXPECT_FALSE(s->KeyExists("\\A"));
    EXPECT_TRUE(s->KeyExists("\\A\\B"));
}

TEST(SettingFileIni, KeyNamesFromTheRoot)
{
    auto s = TSettingFile::CreateIni(test::TempDir() + "/s.ini");
    s->OpenKey("\\A\\B", true);
    s->OpenKey("\\C", true);
    s->OpenKey("\\", false);
    // \A was never opened itself; its name comes from the path of \A\B.
    EXPECT_EQ(s->GetKeyNames(), QStringList({"A", "C"}));
}

// ---- Folder listing and registry helpers ------------------------------------------------

TEST(SettingFile, ListFileNamesDropsExtensions)
{
    const QString dir = test::TempDir();
    for (const char* n : {"Zeta.glb", "alpha.glb", "other.txt"}) {
        QFile f(dir + "/" + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The order ignores letter case: by character code, "Zeta" would come before "alpha".
    EXPECT_EQ(ListFileNames(dir + "/*.glb"), QStringList({"alpha", "Zeta"}));
    EXPECT_TRUE(ListFileNames(dir + "/*.none").isEmpty());
}

TEST(SettingFile, RegistryOpenReadStringFallsBackOnMissingOrEmpty)
{
    TRegistryOpen r;
    ASSERT_TRUE(r->OpenKey("\\Software\\QlxRegOpenTest", true));
    r.WriteString("Full", "value");
    r.WriteString("Empty", "");
    EXPECT_EQ(r.ReadString("Full", "def"), "value");
    // A value that exists but is empty counts as missing, so a stored empty string cannot be told
    // from no value.
    EXPECT_EQ(r.ReadString("Empty", "def"), "def");
    EXPECT_EQ(r.ReadString("Missing", "def"), "def");
    // The arrow reaches the underlying registry object. Its key is closed before being deleted.
    r->CloseKey();
    r->DeleteKey("\\Software\\QlxRegOpenTest");
}
