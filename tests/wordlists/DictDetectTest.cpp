/*
 * Runs the detection of installed dictionary programs against a made-up desktop of stub scripts
 * and small desktop entries. A test builds a TFakeDesktop first, since the environment is
 * redirected only while that object lives, then fills it with programs and entries, and only then
 * calls the detection. The outcome is read from a TDictList in memory or from a registry key of
 * the test's own, which is deleted beforehand so that entries of an earlier run do not count. The
 * last test compares the bytes of the hive file around a run that fails.
 */
#include "wordlists/DictDetect.h"
#include "wordlists/DictLookup.h"

#include "platform/Registry.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. A failed open
// therefore ends only this helper, and the calling test goes on with the failure recorded.
void WriteFileAt(const QString& path, const QByteArray& text, bool executable)
{
    // QFile creates no folders, and the desktop starts without bin, home or system.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// PATH and the XDG data folders pointed at folders of the test's own.
class TFakeDesktop {
public:
    TFakeDesktop()
    {
        Root = qlx::test::TempDir() + QStringLiteral("/desktop");
        // Programs left at this path by an earlier desktop would be detected as installed.
        QDir(Root).removeRecursively();
        for (const char* name : {"PATH", "XDG_DATA_HOME", "XDG_DATA_DIRS"})
            m_saved.emplace_back(name, qgetenv(name));
        // With this one folder on the PATH, dictionary programs really installed on the machine
        // cannot turn up in the results.
        qputenv("PATH", (Root + QStringLiteral("/bin")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (Root + QStringLiteral("/home")).toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (Root + QStringLiteral("/system")).toLocal8Bit());
    }
    ~TFakeDesktop()
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }
    QString Program(const char* name)
    {
        const QString path = Root + QStringLiteral("/bin/") + QString::fromLatin1(name);
        WriteFileAt(path, "#!/bin/sh\n", true);
        return path;
    }
    void Entry(const char* folder, const char* file, const QByteArray& text)
    {
        WriteFileAt(Root + QStringLiteral("/%1/applications/%2").arg(QLatin1String(folder), QLatin1String(file)), text,
                    false);
    }
    QString Root;

private:
    // The old values, read before the first qputenv. The names are string literals, so the bare
    // pointers stay valid.
    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

const QString kDetectKey = QStringLiteral("\\Software\\QlxDetectTest\\Dicts");

// Moves reg into the entry's own key, so a caller opens kDetectKey again before it runs the
// detection.
void PutEntry(TRegistry& reg, const TDict& d)
{
    ASSERT_TRUE(reg.OpenKey(kDetectKey + QStringLiteral("\\") + d.Name, true));
    d.WriteToReg(reg);
}

// Gives an empty array when the file cannot be read, which is why the caller checks for that
// before it compares.
QByteArray HiveBytes()
{
    QFile f(HivePath(HKEY_CURRENT_USER));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(DictDetect, ProgramsOnThePathAreNamedByTheirDesktopEntries)
{
    TFakeDesktop desk;
    const QString golden = desk.Program("goldendict");
    const QString dict = desk.Program("dict");
    desk.Entry("home", "org.goldendict.desktop",
               "[Desktop Entry]\nName=GoldenDict\nName[es]=Diccionario Dorado\nExec=goldendict %u\n");
    // Another group's Exec does not count.
    desk.Entry("system", "other.desktop", "[Desktop Action x]\nExec=dict\nName=Nope\n");
    EXPECT_EQ(DesktopEntryName(golden), QStringLiteral("Diccionario Dorado"));
    EXPECT_EQ(DesktopEntryName(dict), QString());

    TDictList list;
    list.Items.push_back(
        std::make_unique<TDict>(QStringLiteral("dict"), QStringLiteral("/old/dict"), QStringLiteral("x")));
    list.Items.push_back(
        std::make_unique<TDict>(QStringLiteral("RAE"), QString(), QStringLiteral("https://dle.rae.es/%s")));
    // The list goes from dict, RAE to RAE, Diccionario Dorado, dict: the new program is appended,
    // then the old dict entry is dropped and its replacement appended.
    AddDetectedDicts(list);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0]->Name, QStringLiteral("RAE"));
    EXPECT_EQ(list[1]->Name, QStringLiteral("Diccionario Dorado"));
    EXPECT_EQ(list[1]->ComStr, QStringLiteral("\"%1\" %s").arg(golden));
    EXPECT_EQ(list[1]->FileName, golden);
    EXPECT_FALSE(list[1]->DictAnswer);
    // The same name replaced, and moved last.
    EXPECT_EQ(list[2]->Name, QStringLiteral("dict"));
    EXPECT_EQ(list[2]->FileName, dict);
    EXPECT_TRUE(list[2]->DictAnswer);
}

TEST(DictDetect, TheRegistryListIsRebuilt)
{
    TFakeDesktop desk;
    const QString gnome = desk.Program("gnome-dictionary");
    desk.Entry("system", "org.gnome.Dictionary.desktop", "[Desktop Entry]\nName=Dictionary\nExec=gnome-dictionary\n");
    const QString kept = desk.Program("mydict");
    TRegistry reg;
    reg.DeleteKey(kDetectKey);
    PutEntry(reg, TDict(QStringLiteral("RAE"), QString(), QStringLiteral("https://dle.rae.es/%s")));
    PutEntry(reg, TDict(QStringLiteral("Gone"), QStringLiteral("/no/such/prog"), QStringLiteral("/no/such/prog %s")));
    PutEntry(reg, TDict(QStringLiteral("Mine"), kept, kept + QStringLiteral(" %s")));
    // Its program exists just as that of Mine does, yet only this entry is gone afterwards, so the
    // name decides here.
    PutEntry(reg, TDict(QStringLiteral("Search Encarta Dictionary"), kept, kept));
    ASSERT_TRUE(reg.OpenKey(kDetectKey, false));
    DetectInstalledDicts(reg);
    EXPECT_EQ(reg.CurrentPath(), kDetectKey.mid(1));
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Dictionary", "Mine", "RAE"}));
    TDictList back;
    back.ReadFromReg(reg);
    ASSERT_EQ(back.Count(), 3);
    EXPECT_EQ(back[0]->ComStr, QStringLiteral("\"%1\" --look-up=%s").arg(gnome));

    // Nothing installed any more: the surviving entries stay as they are.
    QFile::remove(gnome);
    DetectInstalledDicts(reg);
    EXPECT_EQ(reg.GetKeyNames(), (QStringList{"Mine", "RAE"}));
}

TEST(DictDetect, AFailureChangesNothing)
{
    TFakeDesktop desk;
    desk.Program("goldendict");
    TRegistry writer;
    writer.DeleteKey(kDetectKey);
    // This entry is there to be removed and goldendict to be added, so a run that did write would
    // change the hive.
    PutEntry(writer, TDict(QStringLiteral("Gone"), QStringLiteral("/no/such/prog"), QStringLiteral("/no/such/prog")));
    const QByteArray before = HiveBytes();
    ASSERT_FALSE(before.isEmpty());
    // Open for reading only: the first write fails, after the clean-up and
    // the probes have run.
    TRegistry reader(HKEY_CURRENT_USER, KEY_READ);
    ASSERT_TRUE(reader.OpenKey(kDetectKey, false));
    EXPECT_THROW(DetectInstalledDicts(reader), ERegistryException);
    EXPECT_EQ(HiveBytes(), before);
}
