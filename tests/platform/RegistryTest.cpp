/*
 * Exercises the text-file registry by pointing it at a hive in a temporary folder, changing it
 * through TRegistry and then checking both the bytes on disk and what a reader gets back. The
 * fixture sets the hive path through the environment before a test body runs, and nested ScopedEnv
 * objects redirect it for part of a test. The multi-process tests start this executable again with
 * a job in the environment; the RegistryChild test picks the job up, and the parent then inspects
 * the hive they share. Refused or failed operations are mostly checked by comparing the hive's
 * bytes before and after.
 */
#include "platform/Registry.h"

#include "FailingDisk.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>

using namespace qlx;

namespace {

// The leading backslash makes the path absolute, so it means the same key whichever key is open.
// Subkeys are built by appending "\\Sub" and the like.
const QString kProduct = QStringLiteral("\\Software\\Quorlex\\11");

// Gives an empty array when the file cannot be opened, so a missing file and an empty one compare
// equal here.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// QSaveFile writes to a temporary file and renames it over the target in commit(), so the target
// is replaced in one step and not edited in place. A failed ASSERT leaves this helper but not the
// test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    ASSERT_TRUE(f.commit());
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // Saves the old state in the initialisers, before the body changes it. A null value unsets the
    // variable, while an empty but non-null one sets it to an empty string.
    ScopedEnv(const char* name, const QString& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    // Puts back the earlier state. Nested scopes on the same variable unwind correctly because
    // locals are destroyed in reverse order.
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Held as a pointer, not copied: the name must outlive the object, which the string literals
    // used here do.
    const char* m_name;
    // Tells a variable that was unset from one set to an empty string, so that the destructor
    // unsets the first instead of leaving it empty.
    bool m_had;
    QByteArray m_old;
};

// The program to start for child jobs: the one named by QLX_TEST_HELPER, or this test executable
// itself when that is unset or empty.
QString Helper()
{
    const QString env = qEnvironmentVariable("QLX_TEST_HELPER");
    return env.isEmpty() ? QCoreApplication::applicationFilePath() : env;
}

// Starts this test executable as a child that runs one RegistryChild job on
// the given hive.
void StartChild(QProcess& p, const QString& hive, const QString& job)
{
    // The changes go into a copy of the environment, so the child gets its hive and job while this
    // process keeps its own settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QLX_TEST_KEEP_ENV"), QStringLiteral("1"));
    env.insert(QStringLiteral("QLX_USER_HIVE"), hive);
    env.insert(QStringLiteral("QLX_REGISTRY_CHILD"), job);
    p.setProcessEnvironment(env);
    // Failure text that the child writes to stderr shows up in the parent's stderr.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The filter keeps the child from running the other tests, which would start children of their
    // own. start() does not wait for the child to end, so two children can run side by side and
    // the caller has to wait for them.
    p.start(Helper(), {QStringLiteral("--gtest_filter=RegistryChild.*"), QStringLiteral("--gtest_brief=1")});
}

// A folder in memory when the system has one: every hive write is synced to
// disk, and on a busy disk that time says nothing about the locking that the
// multi-process tests check.
QString MemoryDir()
{
    // QTemporaryDir removes its folder when destroyed. Keeping the objects in a static list lets
    // the returned paths stay valid until the process ends, and a later call adds another folder.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        // The X's are replaced to form a unique name, so parallel test runs do not share a folder.
        auto dir = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/qlx-registry-XXXXXX"));
        if (dir->isValid()) {
            dirs.push_back(std::move(dir));
            return dirs.back()->path();
        }
    }
    return test::TempDir();
}

// Gives a test its own hive path and puts the environment back afterwards. GoogleTest builds a new
// fixture object for each test, so the members do not carry over from one test to the next.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = test::TempDir();
        // Just the path is set; no hive file is created here. A test starts without one unless it
        // writes it or lets TRegistry create it.
        hive = dir + QStringLiteral("/user.reg");
        env = std::make_unique<ScopedEnv>("QLX_USER_HIVE", hive);
    }

    // The key as exported text: the yardstick for comparing keys.
    QString Dump(const QString& key)
    {
        // A separate TRegistry does the export, so the key open in the caller's object is left
        // alone. The output file is reused by the next call.
        TRegistry reg;
        const QString file = dir + QStringLiteral("/dump.reg");
        reg.ExportKey(key, file);
        return QString::fromUtf8(ReadBytes(file));
    }

    QString dir;
    QString hive;
    // A pointer because the hive path is known only once SetUp has run. Destroying it with the
    // fixture restores QLX_USER_HIVE.
    std::unique_ptr<ScopedEnv> env;
};

// A key with every kind of value, awkward names and nested keys.
void FillSample(TRegistry& reg)
{
    // A failed ASSERT returns from this helper only, so the calling test would go on with a partly
    // filled key.
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    reg.WriteString(QStringLiteral("Install Root"), QStringLiteral("C:\\Quorlex\\"));
    // The nameless value is the default value of the key, stored under "@" instead of a quoted
    // name.
    reg.WriteString(QString(), QStringLiteral("default value"));
    reg.WriteString(QStringLiteral("say \"hi\" \\ there"), QStringLiteral("quote \" and backslash \\ end\\"));
    // Line breaks do not fit into a quoted string on one line, so this value is stored as hex(1)
    // bytes. Mixing \n and \r\n shows that neither is converted to the other.
    reg.WriteString(QStringLiteral("Multi line"), QStringLiteral("one\ntwo\r\nthree"));
    // The last character lies outside the 16-bit range and needs a surrogate pair in UTF-16, which
    // covers that case in the conversions.
    reg.WriteString(QStringLiteral("Unicode ñ €"), QStringLiteral("Crucigrama — ñandú 𝄞"));
    reg.WriteString(QStringLiteral("Empty"), QString());
    reg.WriteExpandString(QStringLiteral("Path"), QStringLiteral("%HOME%\\lists"));
    reg.WriteInteger(QStringLiteral("Refill small"), 10);
    // Stored as its 32-bit pattern: -2 becomes fffffffe and has to come back negative.
    reg.WriteInteger(QStringLiteral("Negative"), -2);
    reg.WriteBool(QStringLiteral("No URLs"), true);
    QByteArray blob;
    // The product wraps at 256, for example i = 37 gives 259 and so byte 3. As 7 and 256 share no
    // factor, the first 256 rounds produce every byte value once, and 300 bytes are enough to
    // force continued lines.
    for (int i = 0; i < 300; ++i)
        blob.append(char(i * 7));
    reg.WriteBinary(QStringLiteral("List Usage"), blob);
    reg.WriteBinary(QStringLiteral("Nothing"), QByteArray());
    reg.WriteMultiString(QStringLiteral("Dicts"), {QStringLiteral("a"), QStringLiteral("b c"), QStringLiteral("ü")});
    // A power of two, so the double is exact and its bytes can be compared literally, as can the
    // value read back.
    reg.WriteFloat(QStringLiteral("Ratio"), 0.125);
    // A relative path, so it lands below the product key. That key also has a value called
    // "Dicts": values and subkeys may share a name.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Dicts\\First"), true));
    reg.WriteString(QStringLiteral("Name"), QStringLiteral("x"));
    // A key without values or subkeys still needs its own header in the file, or it would be lost
    // on reading.
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Empty key"), true));
    // Brackets and quotes also have a meaning in the file's syntax, so this name tests where the
    // parser ends a key header.
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Key [with] \"quotes\""), true));
    reg.WriteInteger(QStringLiteral("n"), 1);
    reg.CloseKey();
}

} // namespace

// Child jobs, run by the tests below in separate processes; without the job
// variable they do nothing.
TEST(RegistryChild, Run)
{
    // Only a child started by the multi-process tests has a job.
    const QString job = qEnvironmentVariable("QLX_REGISTRY_CHILD");
    // The skip returns from the test, so a normal run of the whole suite touches no hive here.
    if (job.isEmpty())
        GTEST_SKIP() << "runs only as a child of the multi-process tests";
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Test"), true));
    const QStringList parts = job.split(QLatin1Char(':'));
    // For "write:A:1000" the parts are "write", "A" and "1000", which gives the values A0 to A999.
    // Different prefixes keep two children from writing the same names.
    if (parts[0] == QLatin1String("write")) {
        // write:<prefix>:<count>: distinct values prefix0 .. prefixN-1.
        const int count = parts[2].toInt();
        for (int i = 0; i < count; ++i)
            reg.WriteInteger(parts[1] + QString::number(i), i);
    } else if (parts[0] == QLatin1String("loop")) {
        // Writes until killed: a large value, then v<i>, then Counter = i.
        for (int i = 0;; ++i) {
            // The bytes within one blob are identical, so a mixture of two writes can be
            // recognised. The size varies from 20000 to 20006, which changes the length of the
            // file from round to round.
            reg.WriteBinary(QStringLiteral("Blob"), QByteArray(20000 + i % 7, char(i)));
            // Has to come before the counter: a reader that finds Counter = i can then rely on v0
            // to v<i> being there.
            reg.WriteInteger(QStringLiteral("v") + QString::number(i), i);
            reg.WriteInteger(QStringLiteral("Counter"), i);
        }
    } else {
        // Fails the child, so its exit code tells the parent that the job text was wrong.
        FAIL() << "unknown job " << job.toStdString();
    }
}

// Checks the two directions separately: first the literal text in the hive, then the values parsed
// from a copy. A writer and reader that share the same mistake would pass a plain round trip but
// not the text check.
TEST_F(RegistryTest, TypedValuesAreStoredInTheExportFormatAndReadBack)
{
    TRegistry reg;
    FillSample(reg);

    const QString text = QString::fromUtf8(ReadBytes(hive));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\n\n")));
    // The "Path" and "Multi line" entries are compared by their beginning only, since their long
    // hex data may be continued on the next line. In "Dicts", "a" is 61,00 with the terminator
    // 00,00, and one more 00,00 closes the list. The double 0.125 is 3fc0000000000000, stored
    // lowest byte first.
    for (const char* line : {
             "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n",
             "\"Install Root\"=\"C:\\\\Quorlex\\\\\"\n",
             "@=\"default value\"\n",
             "\"say \\\"hi\\\" \\\\ there\"=\"quote \\\" and backslash \\\\ end\\\\\"\n",
             "\"Refill small\"=dword:0000000a\n",
             "\"Negative\"=dword:fffffffe\n",
             "\"Ratio\"=hex:00,00,00,00,00,00,c0,3f\n",
             "\"Nothing\"=hex:\n",
             "\"Path\"=hex(2):25,00,48,00,",
             "\"Dicts\"=hex(7):61,00,00,00,62,00,20,00,63,00,00,00,fc,00,00,00,00,00\n",
             "\"Multi line\"=hex(1):",
             "[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\Dicts\\First]\n",
             "[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\Empty key]\n",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line;
    // Long hex data has to be wrapped with the continuation mark included in the limit. The length
    // counts UTF-16 units, not bytes.
    for (const QString& line : text.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 80) << line.toStdString();

    // A copy of the file is another file: everything is parsed afresh.
    const QString copy = dir + QStringLiteral("/copy.reg");
    ASSERT_TRUE(QFile::copy(hive, copy));
    // Redirects the hive for the rest of the test; the fixture's path comes back when this scope
    // ends.
    ScopedEnv other("QLX_USER_HIVE", copy);
    TRegistry back;
    ASSERT_TRUE(back.OpenKey(kProduct, false));
    EXPECT_EQ(back.ReadString(QStringLiteral("Install Root")), QStringLiteral("C:\\Quorlex\\"));
    EXPECT_EQ(back.ReadString(QString()), QStringLiteral("default value"));
    EXPECT_EQ(back.ReadString(QStringLiteral("say \"hi\" \\ there")),
              QStringLiteral("quote \" and backslash \\ end\\"));
    EXPECT_EQ(back.ReadString(QStringLiteral("Multi line")), QStringLiteral("one\ntwo\r\nthree"));
    EXPECT_EQ(back.ReadString(QStringLiteral("Unicode ñ €")), QStringLiteral("Crucigrama — ñandú 𝄞"));
    EXPECT_EQ(back.ReadString(QStringLiteral("Empty")), QString());
    // An empty string still holds its UTF-16 terminator, two bytes.
    EXPECT_EQ(back.GetDataSize(QStringLiteral("Empty")), 2);
    EXPECT_EQ(back.GetDataType(QStringLiteral("Path")), TRegDataType::rdExpandString);
    // The text comes back with %HOME% still in it: reading does not replace the variable.
    EXPECT_EQ(back.ReadExpandString(QStringLiteral("Path")), QStringLiteral("%HOME%\\lists"));
    EXPECT_EQ(back.ReadInteger(QStringLiteral("Refill small")), 10);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("Negative")), -2);
    EXPECT_TRUE(back.ReadBool(QStringLiteral("No URLs")));
    EXPECT_EQ(back.GetDataType(QStringLiteral("List Usage")), TRegDataType::rdBinary);
    EXPECT_EQ(back.GetDataSize(QStringLiteral("List Usage")), 300);
    const QByteArray blob = back.ReadBinary(QStringLiteral("List Usage"));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(uchar(blob[i]), uchar(i * 7));
    char head[4] = {};
    // Just four bytes are copied into the buffer, but the result is the full size of the value,
    // 300, so a caller can tell that its buffer was too small.
    EXPECT_EQ(back.ReadBinaryData(QStringLiteral("List Usage"), head, 4), 300);
    EXPECT_EQ(std::memcmp(head, blob.constData(), 4), 0);
    // A value that exists with no data reads as empty, whereas a missing binary value raises.
    EXPECT_TRUE(back.ReadBinary(QStringLiteral("Nothing")).isEmpty());
    EXPECT_EQ(back.GetDataType(QStringLiteral("Dicts")), TRegDataType::rdMultiString);
    EXPECT_EQ(back.ReadMultiString(QStringLiteral("Dicts")), (QStringList{"a", "b c", "ü"}));
    EXPECT_EQ(back.ReadFloat(QStringLiteral("Ratio")), 0.125);
    // A missing value can be asked about without an exception: the type is rdUnknown and the size
    // -1. ReadString also returns an empty string, unlike the numeric reads, which raise.
    EXPECT_EQ(back.GetDataType(QStringLiteral("Missing")), TRegDataType::rdUnknown);
    EXPECT_EQ(back.GetDataSize(QStringLiteral("Missing")), -1);
    EXPECT_EQ(back.ReadString(QStringLiteral("Missing")), QString());
}

// The stored double counts days from 30 December 1899, with the time as a fraction. 29 February
// 2024 is day 45351, and 18:00 is 18/24 = 0.75. That fraction is exact in binary, so the date read
// back can be compared for equality.
TEST_F(RegistryTest, DateTimesAreStoredAsDaysSinceTheEpochOfTheFormat)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    const QDateTime when(QDate(2024, 2, 29), QTime(18, 0, 0));
    reg.WriteDateTime(QStringLiteral("Last Check"), when);
    EXPECT_EQ(reg.GetDataSize(QStringLiteral("Last Check")), 8);
    EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("Last Check")), 45351.75);
    EXPECT_EQ(reg.ReadDateTime(QStringLiteral("Last Check")), when);
}

// Reads do not convert between types: the string "12" is no integer, and four bytes of binary data
// are none either, although the size fits. A float needs eight bytes, so the four-byte value is
// refused there too.
TEST_F(RegistryTest, ReadingAMissingOrMistypedValueRaises)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("12"));
    reg.WriteInteger(QStringLiteral("Number"), 12);
    reg.WriteBinary(QStringLiteral("Four bytes"), QByteArray(4, 'x'));

    // Pairs a label with a read to run later. The lambdas hold reg by reference, so the table may
    // be used only while reg exists.
    struct Case {
        const char* what;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"integer missing",
         [&] {
             reg.ReadInteger(QStringLiteral("None"));
         }},
        {"integer from string",
         [&] {
             reg.ReadInteger(QStringLiteral("Text"));
         }},
        {"integer from binary",
         [&] {
             reg.ReadInteger(QStringLiteral("Four bytes"));
         }},
        {"bool missing",
         [&] {
             reg.ReadBool(QStringLiteral("None"));
         }},
        {"string from integer",
         [&] {
             reg.ReadString(QStringLiteral("Number"));
         }},
        {"float missing",
         [&] {
             reg.ReadFloat(QStringLiteral("None"));
         }},
        {"float of 4 bytes",
         [&] {
             reg.ReadFloat(QStringLiteral("Four bytes"));
         }},
        {"date from integer",
         [&] {
             reg.ReadDateTime(QStringLiteral("Number"));
         }},
        {"binary missing",
         [&] {
             reg.ReadBinary(QStringLiteral("None"));
         }},
        {"binary from string",
         [&] {
             reg.ReadBinary(QStringLiteral("Text"));
         }},
        {"multi-string from string",
         [&] {
             reg.ReadMultiString(QStringLiteral("Text"));
         }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.read(), ERegistryException) << c.what;

    // The table has already checked that this read throws; here the message must name the value,
    // in quotes, so that the user can find it.
    try {
        reg.ReadInteger(QStringLiteral("Text"));
    } catch (const ERegistryException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"Text\""))) << e.what();
    }
}

// A fallback read also repairs the value: what is missing or not an integer is replaced by the
// default and stored as one.
TEST_F(RegistryTest, ReadRegIntDefWritesTheDefaultForMissingOrMistypedValues)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("7"));
    reg.WriteBinary(QStringLiteral("Binary"), QByteArray(4, '\1'));
    reg.WriteInteger(QStringLiteral("Present"), 3);

    struct Case {
        const char* name;
        int32_t expected;
    };
    // The string "7" is not parsed as a number but replaced by 5, and the four binary bytes
    // likewise. "Present" is already an integer, so its 3 wins over the default.
    for (const Case& c : {Case{"Missing", 5}, Case{"Text", 5}, Case{"Binary", 5}, Case{"Present", 3}}) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(ReadRegIntDef(reg, name, 5), c.expected) << c.name;
        EXPECT_EQ(reg.GetDataType(name), TRegDataType::rdInteger) << c.name;
        EXPECT_EQ(reg.ReadInteger(name), c.expected) << c.name;
    }
    // The rewritten values are in the file, not only in memory.
    const QString text = QString::fromUtf8(ReadBytes(hive));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Text\"=dword:00000005\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Binary\"=dword:00000005\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"Missing\"=dword:00000005\n")));
}

// Covers two ways to be read-only: a key opened with OpenKeyReadOnly, and an object created with
// KEY_READ. In both, writes raise while a failed open just returns false.
TEST_F(RegistryTest, ReadOnlyKeysRefuseEveryWrite)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Sub"), true));
        reg.WriteString(QStringLiteral("Kept"), QStringLiteral("yes"));
    }
    // Taken after the writer is gone and compared after all the refused calls, to show that none
    // of them changed the file.
    const QByteArray before = ReadBytes(hive);

    TRegistry ro;
    ASSERT_TRUE(ro.OpenKeyReadOnly(kProduct + QStringLiteral("\\Sub")));
    EXPECT_EQ(ro.ReadString(QStringLiteral("Kept")), QStringLiteral("yes"));
    EXPECT_THROW(ro.WriteString(QStringLiteral("Kept"), QStringLiteral("no")), ERegistryException);
    EXPECT_THROW(ro.WriteInteger(QStringLiteral("New"), 1), ERegistryException);
    EXPECT_THROW(ro.DeleteValue(QStringLiteral("Kept")), ERegistryException);
    EXPECT_THROW(ro.CreateKey(QStringLiteral("New")), ERegistryException);
    EXPECT_THROW(ro.DeleteKey(kProduct + QStringLiteral("\\Sub")), ERegistryException);
    EXPECT_FALSE(ro.OpenKeyReadOnly(QStringLiteral("\\Software\\Missing")));

    TRegistry readAccess(HKEY_CURRENT_USER, KEY_READ);
    // Asking to create the key is not an error here but fails with false, and the later KeyExists
    // check confirms that nothing was created.
    EXPECT_FALSE(readAccess.OpenKey(QStringLiteral("\\Software\\Missing"), true));
    ASSERT_TRUE(readAccess.OpenKey(kProduct, true)); // exists: opening is no write
    EXPECT_THROW(readAccess.WriteBinary(QStringLiteral("b"), QByteArray("x")), ERegistryException);
    EXPECT_THROW(readAccess.CreateKey(QStringLiteral("New")), ERegistryException);
    EXPECT_THROW(readAccess.DeleteKey(QStringLiteral("Sub")), ERegistryException);
    const QString exported = dir + QStringLiteral("/key.reg");
    // Exporting only reads the hive, so KEY_READ allows it. Importing the same file is refused,
    // even though its content matches what is already stored.
    readAccess.ExportKey(kProduct, exported);
    EXPECT_THROW(readAccess.ImportKey(exported, kProduct), ERegistryException);

    EXPECT_EQ(ReadBytes(hive), before);
    EXPECT_FALSE(readAccess.KeyExists(QStringLiteral("\\Software\\Missing")));

    // Once opened for writing, the same object writes again.
    ASSERT_TRUE(ro.OpenKey(kProduct + QStringLiteral("\\Sub"), false));
    ro.WriteString(QStringLiteral("Kept"), QStringLiteral("no"));
    EXPECT_EQ(ro.ReadString(QStringLiteral("Kept")), QStringLiteral("no"));
}

// Follows one object through absolute, relative and differently spelled paths. CurrentPath shows
// the result without a leading backslash and in the spelling first stored.
TEST_F(RegistryTest, PathsAreAbsoluteOrRelativeAndNamesIgnoreCase)
{
    TRegistry reg;
    EXPECT_FALSE(reg.HasCurrentKey());
    // Without the create flag a missing key gives false and is not added, as the next check shows.
    EXPECT_FALSE(reg.OpenKey(kProduct, false));
    EXPECT_FALSE(reg.KeyExists(kProduct));

    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    EXPECT_TRUE(reg.HasCurrentKey());
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Quorlex\\11"));

    // Relative to the open key.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Dicts\\One"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Quorlex\\11\\Dicts\\One"));
    reg.WriteString(QStringLiteral("Program Name"), QStringLiteral("p"));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Quorlex\\11\\Dicts")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Dicts"))); // relative: below Dicts\One

    // Absolute from anywhere; the stored spelling wins.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SOFTWARE\\quorlex\\11\\dicts\\ONE"), false));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Quorlex\\11\\Dicts\\One"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("PROGRAM NAME")), QStringLiteral("p"));
    reg.WriteString(QStringLiteral("program name"), QStringLiteral("q"));
    // Writing under another spelling changes the value's data but neither its stored name nor the
    // number of values.
    EXPECT_EQ(reg.GetValueNames(), QStringList{QStringLiteral("Program Name")});
    EXPECT_EQ(reg.ReadString(QStringLiteral("Program Name")), QStringLiteral("q"));

    // Without an open key, a relative path starts at the hive.
    reg.CloseKey();
    EXPECT_FALSE(reg.HasCurrentKey());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quorlex"), false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList{QStringLiteral("11")});

    // Names that cannot be stored are refused, not written broken.
    EXPECT_THROW(reg.OpenKey(QStringLiteral("bad\nname"), true), ERegistryException);
    EXPECT_THROW(reg.WriteString(QStringLiteral("bad\nname"), QString()), ERegistryException);
}

TEST_F(RegistryTest, EnumeratesSortedKeysAndStoredValueOrderAndDeletesRecursively)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    // Created out of order to show the sorting, which ignores case: a plain character comparison
    // would put "Gamma" before "beta". The path with three parts creates its parents in one call,
    // and CreateKey leaves the product key open, so the later names are still relative to it.
    for (const char* k : {"zeta", "Alpha", "beta", "Gamma\\Deep\\Deeper"})
        ASSERT_TRUE(reg.CreateKey(QString::fromLatin1(k)));
    for (const char* v : {"c", "A", "b"})
        reg.WriteInteger(QString::fromLatin1(v), 1);
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Alpha", "beta", "Gamma", "zeta"}));
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"c", "A", "b"}));

    // Finds "A" despite the case. The second call returns false because nothing is left to delete,
    // which is not an error.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("a")));
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("a")));
    EXPECT_EQ(reg.GetValueNames(), (QStringList{"c", "b"}));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("b")), 1);

    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("GAMMA")));
    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Gamma")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Gamma\\Deep\\Deeper")));
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Alpha", "beta", "zeta"}));
    EXPECT_FALSE(QString::fromUtf8(ReadBytes(hive)).contains(QStringLiteral("Deep")));
    // The root of the hive cannot be deleted: that raises instead of returning false.
    EXPECT_THROW(reg.DeleteKey(QStringLiteral("\\")), ERegistryException);

    // A key deleted under an open registry object is not brought back by a
    // write through it.
    TRegistry other;
    // Opened while the key still exists, so that the object is left with a deleted key. Writing
    // through it then raises, while listing its values gives an empty list.
    ASSERT_TRUE(other.OpenKey(kProduct + QStringLiteral("\\Alpha"), false));
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Alpha")));
    EXPECT_THROW(other.WriteInteger(QStringLiteral("x"), 1), ERegistryException);
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Alpha")));
    EXPECT_TRUE(other.GetValueNames().isEmpty());
}

// Compares exported text before and after a round trip, so a lost key, value or type would show as
// a difference. The export starts at the requested key and has no headers for its parents.
TEST_F(RegistryTest, ExportThenImportReproducesTheKeyInEveryEncoding)
{
    TRegistry reg;
    FillSample(reg);
    const QString original = Dump(kProduct);
    EXPECT_TRUE(original.startsWith(QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                                                   "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n")));
    EXPECT_TRUE(original.contains(QStringLiteral("\\\n  "))) << "long values are continued";
    EXPECT_FALSE(original.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software]")));

    const QString file = dir + QStringLiteral("/product.reg");
    reg.ExportKey(kProduct, file);
    const QString text = QString::fromUtf8(ReadBytes(file));

    // Without a byte order mark the importer has to recognise UTF-16 from the bytes themselves, so
    // that case is tested apart from the marked ones.
    auto encode = [&](QStringConverter::Encoding enc, bool bom) {
        QStringEncoder encoder(enc, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(encoder(text));
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const Case cases[] = {
        {"UTF-8", text.toUtf8()},
        {"UTF-8 with BOM", encode(QStringConverter::Utf8, true)},
        {"UTF-16LE with BOM", encode(QStringConverter::Utf16LE, true)},
        {"UTF-16BE with BOM", encode(QStringConverter::Utf16BE, true)},
        {"UTF-16LE without BOM", encode(QStringConverter::Utf16LE, false)},
        {"UTF-16LE with CRLF",
         [&] {
             QStringEncoder e(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
             return QByteArray(e(crlf));
         }()},
    };
    for (const Case& c : cases) {
        const QString in = dir + QStringLiteral("/in.reg");
        WriteBytes(in, c.bytes);
        // Removes the key first, so that what the dump shows afterwards can have come only from
        // the imported file.
        ASSERT_TRUE(reg.DeleteKey(kProduct)) << c.name;
        ASSERT_FALSE(reg.KeyExists(kProduct)) << c.name;
        reg.ImportKey(in, QStringLiteral("Software\\Quorlex\\11"));
        EXPECT_EQ(Dump(kProduct), original) << c.name;
    }

    // Import merges: values and keys not in the file stay.
    ASSERT_TRUE(reg.OpenKey(kProduct, false));
    reg.WriteInteger(QStringLiteral("Local only"), 1);
    reg.ImportKey(file, QStringLiteral("\\Software\\Quorlex\\11"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Local only")), 1);
}

// A minus before the key path deletes that key, and a minus in place of the data deletes the
// value. The file also has a comment line, spaces around "=" and a short upper-case dword: FF is
// read as hexadecimal, 255.
TEST_F(RegistryTest, ImportTakesDeletionsInsideTheAllowedKey)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Old"), true));
    reg.WriteInteger(QStringLiteral("x"), 1);
    // Moves up from the key that the import will delete; the checks below also look up their
    // values relative to the product key.
    ASSERT_TRUE(reg.OpenKey(kProduct, false));
    reg.WriteInteger(QStringLiteral("Gone"), 1);
    const QString file = dir + QStringLiteral("/del.reg");
    WriteBytes(file,
               "Windows Registry Editor Version 5.00\n\n"
               "[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\Old]\n\n"
               "; a comment\n"
               "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n"
               "\"Gone\"=-\n"
               "\"Added\" = dword:FF\n");
    reg.ImportKey(file, kProduct);
    EXPECT_FALSE(reg.KeyExists(kProduct + QStringLiteral("\\Old")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Gone")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Added")), 255);
}

// An import is all or nothing: one key outside the allowed one refuses the whole file, including
// valid entries that come before it.
TEST_F(RegistryTest, ImportRefusesKeysOutsideTheAllowedOneAndWritesNothing)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    reg.WriteInteger(QStringLiteral("Before"), 1);
    const QByteArray before = ReadBytes(hive);

    // The "110" case shows that paths have to be compared part by part: as plain text, "11" is a
    // prefix of "110" and would let the sibling through.
    const char* files[] = {
        // One key inside, then one outside: the inside one is not taken either.
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"Sneaky\"=dword:1\n\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n\"x\"=\"y\"\n",
        // A sibling whose name starts like the allowed key.
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quorlex\\110]\n",
        // A parent of the allowed key, also as a deletion.
        "Windows Registry Editor Version 5.00\n\n[-HKEY_CURRENT_USER\\Software\\Quorlex]\n",
        // The other hive.
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Quorlex\\11]\n\"a\"=dword:1\n",
    };
    for (const char* content : files) {
        const QString file = dir + QStringLiteral("/evil.reg");
        WriteBytes(file, content);
        // Written as try and catch, not EXPECT_THROW, because the Spanish message is checked too:
        // it must say that the key is outside the allowed one and that nothing was imported.
        try {
            reg.ImportKey(file, QStringLiteral("Software\\Quorlex\\11"));
            ADD_FAILURE() << "imported " << content;
        } catch (const ERegistryException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("está fuera de"))) << e.what();
            EXPECT_TRUE(e.Message().contains(QStringLiteral("No se importó nada"))) << e.what();
        }
        EXPECT_EQ(ReadBytes(hive), before) << content;
    }
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("Sneaky")));
}

// The cases break one rule of the format at a time, and the message must give the line or, where
// no line applies, the reason. The hive must come out unchanged.
TEST_F(RegistryTest, MalformedFilesAreRefusedWithTheirLine)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    const QByteArray before = ReadBytes(hive);
    struct Case {
        QByteArray content;
        const char* where;
    };
    const Case cases[] = {
        {"", "no tiene claves de configuración"},
        {"just text\n", "línea 1"},
        {"Windows Registry Editor Version 5.00\n\"v\"=\"x\"\n", "línea 2"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11\n", "línea 2"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"v\"=\"open\n", "línea 3"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"v\"=dword:123456789\n",
         "línea 3"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"v\"=hex:01,zz\n",
         "línea 3"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"v\"=hex:01,\\",
         "línea 3"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"v\"=qword:1\n",
         "línea 3"},
        {"Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"v\" \"x\"\n", "línea 3"},
        {QByteArray("\xff\xfe\x00\xd8", 4), "línea 1"}, // UTF-16 that is no registry file
        {"Windows Registry Editor Version 5.00\n\xc3\x28\n", "no es un archivo de texto válido"},
    };
    for (const Case& c : cases) {
        const QString file = dir + QStringLiteral("/bad.reg");
        WriteBytes(file, c.content);
        try {
            reg.ImportKey(file, kProduct);
            ADD_FAILURE() << "accepted " << c.content.toStdString();
        } catch (const ERegistryException& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.where))) << e.what();
        }
    }
    EXPECT_EQ(ReadBytes(hive), before);
    // An import file that does not exist and a key that cannot be found for export raise as well.
    EXPECT_THROW(reg.ImportKey(dir + QStringLiteral("/none.reg"), kProduct), ERegistryException);
    EXPECT_THROW(reg.ExportKey(QStringLiteral("\\Software\\None"), dir + QStringLiteral("/x.reg")), ERegistryException);
}

// Treating an unreadable hive as empty would let the next write replace the user's settings. So
// even opening a key raises, with or without the create flag, and the file stays as it is.
TEST_F(RegistryTest, ACorruptHiveIsReportedAndNeverOverwritten)
{
    // The "g" in the hex data is no hexadecimal digit, which makes the whole hive unreadable.
    const QByteArray garbage = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"v\"=hex:0g\n";
    WriteBytes(hive, garbage);
    TRegistry reg;
    EXPECT_THROW(reg.OpenKey(QStringLiteral("\\Software"), false), ERegistryException);
    EXPECT_THROW(reg.OpenKey(QStringLiteral("\\Software\\New"), true), ERegistryException);
    EXPECT_EQ(ReadBytes(hive), garbage);

    // Once mended by hand, the hive is read again.
    WriteBytes(hive, "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n\"v\"=hex:0f\n");
    // The same object is used on purpose: the earlier failure must not stick to it once the file
    // can be parsed.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software"), false));
    EXPECT_EQ(reg.ReadBinary(QStringLiteral("v")), QByteArray("\x0f"));
}

// A write that does not reach the disk whole fails with the cause and
// leaves every setting of the user in the hive, for a hive below and above
// the 16 KiB that stay in the write buffer.
TEST_F(RegistryTest, AFullDiskFailsTheWriteAndKeepsTheHive)
{
    for (const int blob : {100, 30000}) {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct, true));
        reg.WriteBinary(QStringLiteral("Big"), QByteArray(blob, 'x'));
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("old"));
        const QByteArray before = ReadBytes(hive);
        // Binary data takes at least two characters per byte in the file, so the larger blob makes
        // a hive well above 16 KiB and the smaller one stays below it.
        ASSERT_GT(before.size(), blob);
        // Hidden files are listed too, so that a leftover temporary file shows up under either
        // kind of name.
        const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden);
        // Cuts the write at its start, in the middle and near its end. "new value" is six
        // characters longer than "old", so the last position still falls inside the new text and
        // the write cannot be complete.
        for (const qsizetype failAt : {qsizetype(0), before.size() / 2, before.size() - 1}) {
            TFailingDisk disk(dir, failAt);
            try {
                reg.WriteString(QStringLiteral("Name"), QStringLiteral("new value"));
                ADD_FAILURE() << "no error at byte " << failAt;
            } catch (const ERegistryException& e) {
                // The message has to end with the cause, here the Spanish text for a full disk.
                EXPECT_TRUE(e.Message().endsWith(QStringLiteral("No queda espacio en el disco"))) << e.what();
            }
            EXPECT_GT(disk.Disarm(), 0);
            EXPECT_EQ(ReadBytes(hive), before) << "hive of " << before.size() << " bytes, cut at " << failAt;
        }
        // Nothing of the failed change stays behind, in this reader or another.
        EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("old"));
        TRegistry other;
        ASSERT_TRUE(other.OpenKey(kProduct, false));
        EXPECT_EQ(other.ReadString(QStringLiteral("Name")), QStringLiteral("old"));
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), files) << "no temporary file is left";
    }
}

// One object stays open while the file changes beneath it in three ways; a read has to notice the
// change without the key being opened again.
TEST_F(RegistryTest, ChangesMadeByOthersAreSeen)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    reg.WriteInteger(QStringLiteral("n"), 1);
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 1);

    // Replaced by another program...
    WriteBytes(hive,
               "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"n\"=dword:2\n");
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 2);
    // ... or edited in place with the same length.
    {
        // The edit keeps both the file and its length, so neither gives the change away. The pause
        // lets the modification time move on from the previous write.
        QThread::msleep(20);
        QFile f(hive);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes.replace("dword:2", "dword:3");
        // readAll() has left the position at the end, so writing without the seek would append a
        // second copy.
        f.seek(0);
        f.write(bytes);
    }
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 3);
    // ... or removed: an empty hive.
    QFile::remove(hive);
    // With the file gone, the open key has no values and no longer exists, but asking about it is
    // not an error.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("n")));
    EXPECT_FALSE(reg.KeyExists(kProduct));
}

// Checks the paths with the override variables set and then unset. The user hive falls back to
// XDG_CONFIG_HOME, the machine hive to the folder of the executable.
TEST_F(RegistryTest, HivePathsFollowTheEnvironment)
{
    EXPECT_EQ(HivePath(HKEY_CURRENT_USER), hive);
    {
        ScopedEnv m("QLX_MACHINE_HIVE", dir + QStringLiteral("/m.reg"));
        EXPECT_EQ(HivePath(HKEY_LOCAL_MACHINE), dir + QStringLiteral("/m.reg"));
    }
    // A null string unsets the variable, which is needed here because the fixture has set it.
    ScopedEnv u("QLX_USER_HIVE", QString());
    ScopedEnv m("QLX_MACHINE_HIVE", QString());
    ScopedEnv config("XDG_CONFIG_HOME", dir + QStringLiteral("/config"));
    EXPECT_EQ(HivePath(HKEY_CURRENT_USER), dir + QStringLiteral("/config/quorlex/user.reg"));
    EXPECT_EQ(HivePath(HKEY_LOCAL_MACHINE), QCoreApplication::applicationDirPath() + QStringLiteral("/machine.reg"));

    // The two hives are separate files.
    ScopedEnv m2("QLX_MACHINE_HIVE", dir + QStringLiteral("/machine.reg"));
    TRegistry user;
    // The test does not create the config folder itself, so the folders have to be made on the way
    // to the first write.
    ASSERT_TRUE(user.OpenKey(kProduct, true));
    user.WriteInteger(QStringLiteral("u"), 1);
    TRegistry machine(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(machine.KeyExists(kProduct));
    ASSERT_TRUE(machine.OpenKey(kProduct, true));
    machine.WriteInteger(QStringLiteral("m"), 2);
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(dir + QStringLiteral("/machine.reg")))
                    .contains(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Quorlex\\11]\n\"m\"=dword:00000002")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("/config/quorlex/user.reg")));
}

TEST_F(RegistryTest, TheUserHiveIsReadableByItsOwnerOnly)
{
    WriteBytes(hive, "Windows Registry Editor Version 5.00\n\n");
    // Sets the mode explicitly, so that the start does not depend on the umask. A rewrite must
    // narrow it to 0600 and not carry 0644 over to the new file.
    ASSERT_EQ(::chmod(QFile::encodeName(hive).constData(), 0644), 0);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct, true));
    reg.WriteString(QStringLiteral("Secret"), QStringLiteral("s"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(hive).constData(), &st), 0);
    // The mask removes the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    const QString shared = MemoryDir() + QStringLiteral("/user.reg");
    // For the reader in this process; the children get the same path through StartChild.
    ScopedEnv memory("QLX_USER_HIVE", shared);
    QProcess a, b;
    // Both children rewrite the same file and add to the same key. If one saved from a copy read
    // before the other's write, that value would vanish, so the full 1000 + 1000 values show that
    // reading and writing happen under one lock.
    StartChild(a, shared, QStringLiteral("write:A:1000"));
    StartChild(b, shared, QStringLiteral("write:B:1000"));
    ASSERT_TRUE(a.waitForFinished(qlx::test::kPatienceMs));
    ASSERT_TRUE(b.waitForFinished(qlx::test::kPatienceMs));
    EXPECT_EQ(a.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Test"), false));
    EXPECT_EQ(reg.GetValueNames().size(), 2000);
    for (const char* prefix : {"A", "B"})
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(reg.ReadInteger(QString::fromLatin1(prefix) + QString::number(i)), i) << prefix << i;
}

TEST_F(RegistryTest, AWriterKilledMidWriteLeavesTheLastHiveReadable)
{
    const QString shared = MemoryDir() + QStringLiteral("/user.reg");
    ScopedEnv memory("QLX_USER_HIVE", shared);
    // Repeats the kill at different moments: the waits end at a counter of 20, 40 and 60, followed
    // by a delay of 0, 7 and 14 ms.
    for (int round = 0; round < 3; ++round) {
        QProcess p;
        StartChild(p, shared, QStringLiteral("loop"));
        ASSERT_TRUE(p.waitForStarted());
        // Wait until it has written a while (this reads while it writes).
        TRegistry watch;
        QElapsedTimer timer;
        timer.start();
        // Stays at -1 until a counter has been read, so a child that writes nothing is caught by
        // the check after the loop.
        int seen = -1;
        while (timer.elapsed() < qlx::test::kPatienceMs) {
            // Before the child's first writes the key or the counter may be missing; both are
            // tested first because ReadInteger raises on a missing value.
            if (watch.OpenKey(kProduct + QStringLiteral("\\Test"), false)
                && watch.ValueExists(QStringLiteral("Counter")))
                seen = watch.ReadInteger(QStringLiteral("Counter"));
            if (seen >= 20 * (round + 1))
                break;
            QThread::msleep(5);
        }
        ASSERT_GE(seen, 20) << "the writer did not get going";
        QThread::msleep(7 * round);
        p.kill(); // SIGKILL: no clean-up of any kind
        ASSERT_TRUE(p.waitForFinished());

        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(kProduct + QStringLiteral("\\Test"), false));
        const int counter = reg.ReadInteger(QStringLiteral("Counter"));
        // The writer may have gone on after the last look, so the counter can be higher than the
        // one seen, but not lower.
        EXPECT_GE(counter, seen);
        // Every value up to the counter is there, and the blob is whole.
        for (int i = 0; i <= counter; ++i)
            ASSERT_EQ(reg.ReadInteger(QStringLiteral("v") + QString::number(i)), i);
        const QByteArray blob = reg.ReadBinary(QStringLiteral("Blob"));
        EXPECT_GE(blob.size(), 20000);
        // The writer fills a blob with a single byte value, so a byte that differs from the first
        // would mean two writes were mixed.
        EXPECT_EQ(blob.count(blob[0]), blob.size());

        // The lock died with the writer: writing goes on.
        reg.WriteInteger(QStringLiteral("After"), round);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("After")), round);
        // Without this, the next round would find the old counter and could kill its child before
        // it had written anything.
        ASSERT_TRUE(reg.DeleteKey(kProduct + QStringLiteral("\\Test")));
    }
}

// The sections of an export as the store keeps them, whatever the spelling:
// a value written through them is the value read back by its plain name.
TEST_F(RegistryTest, ReadExportGivesKeysAndNamesAsTheStoreKeepsThem)
{
    struct Case {
        const char* header;
        const char* line;
        QStringList path;
        QString name, text;
    };
    // The headers vary in doubled and trailing backslashes, which must not add empty parts to the
    // path, and the value lines in spaces and tabs around "=". In the last case, 41,00 is "A" and
    // 00,00 its terminator, which is not part of the text.
    const Case cases[] = {
        {"[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\Dicts]",
         "\"Dict Name\"=\"a\"",
         {"Software", "Quorlex", "11", "Dicts"},
         "Dict Name",
         "a"},
        {"[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\\\Dicts\\]",
         "\"Dict Name\" = \"a\"",
         {"Software", "Quorlex", "11", "Dicts"},
         "Dict Name",
         "a"},
        {"[HKEY_CURRENT_USER\\\\\\Software\\\\Quorlex\\11\\]",
         "\"List Dir\"\t=\t\"c:\\\\x\\\"y\"",
         {"Software", "Quorlex", "11"},
         "List Dir",
         "c:\\x\"y"},
        {"[HKEY_CURRENT_USER\\Software\\Quorlex\\11]",
         "\"A\\\"B\"=hex(1):41,00,00,00",
         {"Software", "Quorlex", "11"},
         "A\"B",
         "A"},
    };
    for (const Case& c : cases) {
        const QByteArray text
            = QByteArray("Windows Registry Editor Version 5.00\r\n\r\n") + c.header + "\r\n" + c.line + "\r\n";
        const std::vector<TRegExportSection> sections = ReadRegExport(text, "prueba.reg");
        ASSERT_EQ(sections.size(), 1u) << c.header;
        EXPECT_EQ(sections[0].RootName, "HKEY_CURRENT_USER") << c.header;
        EXPECT_EQ(sections[0].Path, c.path) << c.header;
        ASSERT_EQ(sections[0].Values.size(), 1u) << c.header;
        EXPECT_EQ(sections[0].Values[0].Name, c.name) << c.line;
        EXPECT_EQ(RegExportText(sections[0].Values[0]), c.text) << c.line;
        // RegNameKey gives one lookup key for spellings that differ in case only.
        EXPECT_EQ(RegNameKey(c.name.toUpper()), RegNameKey(c.name));

        TRegistry reg(HKEY_CURRENT_USER);
        // Clears what the previous case imported. The result is ignored because the first time
        // there is nothing to delete.
        reg.DeleteKey("\\Software\\Quorlex");
        reg.ImportSections(sections, "Software\\Quorlex\\11", "prueba.reg");
        // Looks the key up in lower case and the value in upper case, so the match cannot depend
        // on the spelling used in the export.
        ASSERT_TRUE(reg.OpenKey("\\" + c.path.join('\\').toLower(), false)) << c.header;
        EXPECT_EQ(reg.ReadString(c.name.toUpper()), c.text) << c.line;
    }
}
