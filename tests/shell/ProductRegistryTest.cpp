// Opening the product key: a user key that exists, the first start of a user
// on a machine where only the setup program's key exists, and a missing
// installation.

#include "ShellFixture.h"
#include "settings/ProductRegistry.h"
#include "shell/Startup.h"

using namespace qlx;
using namespace qlx::test;

namespace {

class ProductKeyTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        machineDir = Folder("machine");
        // Both folders are handed over with a trailing "/", and the expected paths, such as root +
        // "/appdata/Quorlex 11/", follow from that.
        env.documentsFolder = Folder("docs") + "/";
        env.appDataFolder = Folder("appdata") + "/";
        // Records the requested path and creates no file, so a test can tell a database that was
        // copied from one that had to be made new.
        env.createEmptyClueDatabase = [this](const QString& f) {
            createdDatabases << f;
        };
        env.hideSplash = [this] {
            ++splashHidden;
        };
    }

    // The key and files the setup program leaves on the machine.
    void MakeMachineInstall(const QString& templateDir)
    {
        WriteFile(machineDir + "/SETTINGS.BIN", "machine settings");
        WriteFile(templateDir + "/Default.ctm", "machine template");
        WriteFile(templateDir + "/Grids/Standard.glb", "grids");
        WriteFile(templateDir + "/HTML/page.html", "html");
        // "Custom lookup" sits beside the template folder, not in it: for machineDir +
        // "/Templates" the file lands in machineDir + "/Custom lookup".
        WriteFile(QFileInfo(templateDir).path() + "/Custom lookup/look.txt", "look-up");
        WriteFile(machineDir + "/Clue Databases/Default.cluedatabase", "machine db");
        WriteFile(machineDir + "/Clue Databases/old.csv", "csv");
        WriteFile(machineDir + "/Lists/Default.lst", "machine list");
        WriteFile(machineDir + "/Lists/Themes/Animals.txt", "theme");
        // A file with another extension next to Animals.txt, there to show that the theme copy
        // picks by file type.
        WriteFile(machineDir + "/Lists/Themes/notes.doc", "not a theme");

        // An ASSERT_ macro leaves just the function it stands in, and that function must return
        // void, so this helper has to stay void.
        TRegistry machine(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(machine.OpenKey(kProductKey, true));
        // Stored the way the setup program may write them, with "\".
        machine.WriteString("Settings File", QString(machineDir + "/SETTINGS.BIN").replace('/', '\\'));
        // The three folder values end differently on purpose of coverage: no separator here, "\"
        // for the database folder and "/" for the lists.
        machine.WriteString("Template Dir", templateDir);
        machine.WriteString("Database Dir", machineDir + "/Clue Databases\\");
        machine.WriteString("List Dir", machineDir + "/Lists/");
        machine.WriteString("Language", "ES");
        machine.WriteInteger("Refill small", 7);
        // 32 hex digits make 16 bytes, the size the first-start test reads back.
        machine.WriteBinary("List Usage", QByteArray::fromHex("01000000020000000300000004000000"));
        machine.WriteExpandString("Expand", "%HOME%/x");
        machine.WriteMultiString("Multi", {"a", "b"});
    }

    TProductEnv env;
    QString machineDir;
    // Paths passed to createEmptyClueDatabase, in call order; stays empty when the machine's
    // database was copied.
    QStringList createdDatabases;
    int splashHidden = 0;
};

} // namespace

TEST_F(ProductKeyTest, FirstStartCopiesTheMachineKeyAndSetsUpTheDataFolder)
{
    // These templates lie outside env.appDataFolder, so the data folder is the default "Quorlex
    // 11" under it.
    MakeMachineInstall(machineDir + "/Templates");
    auto reg = OpenProductRegistry(env, true);
    ASSERT_TRUE(reg->HasCurrentKey());

    const QString data = root + "/appdata/Quorlex 11/";
    // Values that hold no path must arrive unchanged and keep their registry type, including the
    // expandable and multi-string ones.
    EXPECT_EQ(reg->ReadString("Language"), QStringLiteral("ES"));
    EXPECT_EQ(reg->ReadInteger("Refill small"), 7);
    EXPECT_EQ(reg->ReadBinary("List Usage").size(), 16);
    EXPECT_EQ(reg->GetDataType("Expand"), TRegDataType::rdExpandString);
    EXPECT_EQ(reg->ReadMultiString("Multi"), (QStringList{"a", "b"}));

    // Path values are rewritten to the user's own copies. The file name becomes lower case, and
    // the list folder alone keeps a trailing "/".
    EXPECT_EQ(reg->ReadString("Settings File"), data + "settings.bin");
    EXPECT_EQ(reg->ReadString("Template Dir"), data + "Templates");
    EXPECT_EQ(reg->ReadString("Database Dir"), data + "Clue Databases");
    EXPECT_EQ(reg->ReadString("List Dir"), data + "Word Lists/");
    // The machine key has none of these three values; they are derived from env.documentsFolder,
    // and the web and Java folders share one path.
    EXPECT_EQ(reg->ReadString("Puzzle Dir"), root + "/docs/Rompecabezas");
    EXPECT_EQ(reg->ReadString("Web Folder"), root + "/docs/Rompecabezas/Web");
    EXPECT_EQ(reg->ReadString("Java Folder"), root + "/docs/Rompecabezas/Web");

    EXPECT_EQ(ReadFile(data + "settings.bin"), "machine settings");
    EXPECT_EQ(ReadFile(data + "Templates/Default.ctm"), "machine template");
    EXPECT_EQ(ReadFile(data + "Templates/Grids/Standard.glb"), "grids");
    EXPECT_EQ(ReadFile(data + "Templates/HTML/page.html"), "html");
    EXPECT_EQ(ReadFile(data + "Custom lookup/look.txt"), "look-up");
    EXPECT_EQ(ReadFile(data + "Clue Databases/Default.cluedatabase"), "machine db");
    EXPECT_EQ(ReadFile(data + "Clue Databases/old.csv"), "csv");
    EXPECT_EQ(ReadFile(data + "Word Lists/Default.lst"), "machine list");
    EXPECT_EQ(ReadFile(data + "Word Lists/Themes/Animals.txt"), "theme");
    EXPECT_FALSE(QFile::exists(data + "Word Lists/Themes/notes.doc"));
    EXPECT_TRUE(createdDatabases.isEmpty()) << "the default database was copied";
    EXPECT_EQ(splashHidden, 1);

    // The machine key is left as it was.
    TRegistry machine(HKEY_LOCAL_MACHINE, KEY_READ);
    ASSERT_TRUE(machine.OpenKeyReadOnly(kProductKey));
    // "Puzzle Dir" is added during the first start, so finding it here would mean the new values
    // went into the machine key.
    EXPECT_FALSE(machine.ValueExists("Puzzle Dir"));
}

TEST_F(ProductKeyTest, FilesTheUserAlreadyHasAreKept)
{
    MakeMachineInstall(machineDir + "/Templates");
    const QString data = root + "/appdata/Quorlex 11/";
    // The user's files must exist before the key is opened. Their "my ..." contents differ from
    // the "machine ..." ones, so an overwrite would show.
    WriteFile(data + "settings.bin", "my settings");
    WriteFile(data + "Templates/Default.ctm", "my template");
    WriteFile(data + "Word Lists/Default.lst", "my list");
    WriteFile(data + "Clue Databases/Default.cluedatabase", "my db");
    auto reg = OpenProductRegistry(env, true);
    EXPECT_EQ(ReadFile(data + "settings.bin"), "my settings");
    EXPECT_EQ(ReadFile(data + "Templates/Default.ctm"), "my template");
    EXPECT_EQ(ReadFile(data + "Word Lists/Default.lst"), "my list");
    EXPECT_EQ(ReadFile(data + "Clue Databases/Default.cluedatabase"), "my db");
    // The Templates folder already exists here, yet Grids/Standard.glb still comes across: the
    // copy decides file by file, not by folder.
    EXPECT_EQ(ReadFile(data + "Templates/Grids/Standard.glb"), "grids") << "missing files still arrive";
    EXPECT_EQ(reg->ReadString("Settings File"), data + "settings.bin");
}

TEST_F(ProductKeyTest, SettingsPathIsWrittenOnlyWhenTheFileIsThere)
{
    MakeMachineInstall(machineDir + "/Templates");
    // Removing both sources leaves nothing to copy: the settings path must keep its machine value,
    // and the database must be requested through the callback.
    QFile::remove(machineDir + "/SETTINGS.BIN");
    QFile::remove(machineDir + "/Clue Databases/Default.cluedatabase");
    auto reg = OpenProductRegistry(env, true);
    // The machine value was stored with "\", so it is normalized before the comparison.
    EXPECT_EQ(NormalizePath(reg->ReadString("Settings File")), machineDir + "/SETTINGS.BIN")
        << "the copied machine value stays";
    EXPECT_EQ(createdDatabases, QStringList{root + "/appdata/Quorlex 11/Clue Databases/Default.cluedatabase"});
}

TEST_F(ProductKeyTest, TemplatesInsideTheDataFolderChooseItsParent)
{
    // This folder is under env.appDataFolder, so its parent, appdata/Custom, becomes the data
    // folder and no "Quorlex 11" is made.
    const QString templates = root + "/appdata/Custom/Templates";
    MakeMachineInstall(templates);
    auto reg = OpenProductRegistry(env, true);
    EXPECT_EQ(reg->ReadString("Settings File"), root + "/appdata/Custom/settings.bin");
    EXPECT_EQ(reg->ReadString("Template Dir"), root + "/appdata/Custom/Templates");
    EXPECT_FALSE(QDir(root + "/appdata/Quorlex 11").exists());
}

TEST_F(ProductKeyTest, AnExistingUserKeyIsOpenedAsItIs)
{
    MakeMachineInstall(machineDir + "/Templates");
    MakeUserKey();
    auto reg = OpenProductRegistry(env, true);
    ASSERT_TRUE(reg->HasCurrentKey());
    // MakeMachineInstall wrote "Language" to the machine key, so its absence here shows that
    // nothing was merged into the existing user key.
    EXPECT_FALSE(reg->ValueExists("Language"));
    EXPECT_FALSE(QDir(root + "/appdata/Quorlex 11").exists());
}

TEST_F(ProductKeyTest, WithoutCopyOnlyTheMachineKeyLeavesTheObjectUnopened)
{
    MakeMachineInstall(machineDir + "/Templates");
    // With false the machine key is not copied: the call still returns an object, but one without
    // a current key, and no user key appears.
    auto reg = OpenProductRegistry(env, false);
    EXPECT_FALSE(reg->HasCurrentKey());
    TRegistry user(HKEY_CURRENT_USER, KEY_READ);
    EXPECT_FALSE(user.OpenKeyReadOnly(kProductKey));
}

TEST_F(ProductKeyTest, WithoutAnyKeyTheProgramIsNotInstalled)
{
    // Neither hive has the product key here, so even with copying allowed the call shows one
    // message and throws.
    EXPECT_THROW(OpenProductRegistry(env, true), ENotInstalled);
    // Has to be an ASSERT_, since front() on an empty list is undefined.
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    const MsgBoxRequest& box = MsgBoxes().Asked().front();
    EXPECT_TRUE(box.text.startsWith("El Quorlex no se ha instalado correctamente o la instalación está dañada."));
    EXPECT_TRUE(box.text.contains("todos los usuarios"));
    EXPECT_EQ(box.caption, QStringLiteral("Error"));
    // The mask isolates the icon bits, so the check does not depend on the box's button flags.
    EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONERROR);
    TRegistry user(HKEY_CURRENT_USER, KEY_READ);
    EXPECT_FALSE(user.OpenKeyReadOnly(kProductKey)) << "nothing is written";
}

TEST_F(ProductKeyTest, StartWithoutInstallationEndsWithAnErrorCode)
{
    TStartup startup(DefaultStartupPorts(), {}, TStartupOptions{Folder("prog"), 0});
    // A value from Begin() is an exit code that ends the program; the missing installation arrives
    // here as that code instead of an exception.
    const auto code = startup.Begin();
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, kExitNotInstalled);
    // Pins the constant itself: zero would tell the calling process that the start succeeded.
    EXPECT_NE(*code, 0);
    EXPECT_EQ(startup.Main(), nullptr);
    // One message in all: the startup code must not report the same failure a second time.
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
}
