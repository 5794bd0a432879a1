// File names that are not UTF-8 (a Latin-1 "é", a lone 0xFF, a cut
// multi-byte sequence): a puzzle of every format the command line takes
// opens, and a puzzle opens however the user hands it over
// (the command line, a second start forwarding it to the running program,
// the recent files after a restart) and a save writes back to exactly the
// same bytes, with no second file under a changed name.

#include "ShellFixture.h"
#include "ForeignPuzzleFixtures.h"
#include "base/FileNameBytes.h"
#include "export/JavaAppProps.h"
#include "formats/CrossdownFile.h"
#include "formats/ForeignWriters.h"
#include "formats/MaestroFile.h"
#include "grid/Grid.h"
#include "shell/DefaultTemplate.h"
#include "shell/CWWin.h"
#include "shell/CommandServer.h"
#include "shell/Main.h"
#include "shell/Startup.h"

#include <QAction>
#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <set>

using namespace qlx;
using namespace qlx::test;

namespace {

// The names of a folder as the system has them.
std::set<QByteArray> RawEntries(const QByteArray& folder)
{
    std::set<QByteArray> names;
    if (DIR* d = ::opendir(folder.constData())) {
        while (const dirent* e = ::readdir(d)) {
            const QByteArray n(e->d_name);
            if (n != "." && n != "..")
                names.insert(n);
        }
        ::closedir(d);
    }
    return names;
}

bool WriteRaw(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    return ok;
}

QString LettersOfFirstRow(const TGrid& g, int n)
{
    QString row;
    for (int x = 1; x <= n; ++x)
        row += g.GetSq(x, 1)->LetterText();
    return row;
}

QByteArray ReadRaw(const QByteArray& path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(fd);
    return out;
}

// The puzzle window of the file of that path, if one is open.
TCWWin* WindowOf(TMain& main, const QByteArray& path)
{
    for (TCWWin* w : main.PuzzleWindows())
        if (FileNameToBytes(w->TheGrid->FileState().FName) == path)
            return w;
    return nullptr;
}

class NonUtf8NamesTest : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        rawFolder = QFile::encodeName(puzzles) + "/raw";
        ASSERT_EQ(::mkdir(rawFolder.constData(), 0755), 0);
    }

    // A name as the program takes it from the command line (started in
    // the folder of the file).
    static QString FromCommandLine(const QByteArray& folder, const QByteArray& name)
    {
        const QString saved = QDir::currentPath();
        EXPECT_EQ(::chdir(folder.constData()), 0);
        QByteArray program("qlx"), arg(name);
        char* argv[] = {program.data(), arg.data(), nullptr};
        const QStringList args = AbsoluteFileArgs(ProgramArguments(2, argv));
        QDir::setCurrent(saved);
        return args.value(0);
    }

public:
    // The ways of opening reach the program through these.
    using StartedMainTest::Start;
    using StartedMainTest::startup;
    QByteArray rawFolder;
};

} // namespace

TEST(FileNameBytes, EveryByteStringComesBackWhole)
{
    const QByteArray cases[] = {
        "plain.qlx",
        "caf\xc3\xa9.qlx",
        "caf\xe9.qlx",
        "\xff.qlx",
        "x\xe2\x82.qlx",
        "\xc0\xaf overlong",
        "\xed\xa0\x80 surrogate",
        "\xf4\x90\x80\x80 too high",
        "\xee\xbe\x85 private range",
        "\xf0\x9f\x98\x80 emoji",
        "\xe2\x82",
    };
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString text = FileNameFromBytes(bytes);
        EXPECT_EQ(FileNameToBytes(text), bytes);
        const bool utf8 = QString::fromUtf8(bytes).toUtf8() == bytes && !bytes.contains("\xee\xbe");
        EXPECT_EQ(HoldsRawBytes(text), !utf8);
        if (utf8) {
            EXPECT_EQ(text, QString::fromUtf8(bytes));
        }
        // Shown to a person, a byte that is no character is the
        // replacement character.
        EXPECT_EQ(FileNameForDisplay(text).contains(QChar(QChar::ReplacementCharacter)), !utf8);
    }
}

TEST_F(NonUtf8NamesTest, APuzzleOpensAndSavesUnderItsOwnBytesHoweverItIsHandedOver)
{
    struct TWay {
        const char* name;
        // Opens the file of that name as the user does; the window or null.
        std::function<TCWWin*(NonUtf8NamesTest&, const QByteArray& rawName)> open;
    };
    const TWay ways[] = {
        {"command line",
         [](NonUtf8NamesTest& t, const QByteArray& raw) -> TCWWin* {
             TMain* main = t.Start({FromCommandLine(t.rawFolder, raw)});
             return main && main->PuzzleWindows().size() == 1 ? main->PuzzleWindows().first() : nullptr;
         }},
        {"forwarded to the running program",
         [](NonUtf8NamesTest& t, const QByteArray& raw) -> TCWWin* {
             TMain* main = t.Start();
             if (!main)
                 return nullptr;
             // What a second start sends, as the running program reads it.
             TCommandRequest sent;
             sent.openFiles = {FromCommandLine(t.rawFolder, raw)};
             const auto received = DecodeRequest(EncodeRequest(sent));
             if (!received || main->ExecuteCommandRequest(*received) != TMacroResult::Ran)
                 return nullptr;
             return WindowOf(*main, t.rawFolder + '/' + raw);
         }},
        {"recent file after a restart",
         [](NonUtf8NamesTest& t, const QByteArray& raw) -> TCWWin* {
             {
                 TMain* main = t.Start({FromCommandLine(t.rawFolder, raw)});
                 if (!main || main->PuzzleWindows().size() != 1)
                     return nullptr;
                 main->PuzzleWindows().first()->close();
                 SettleEvents();
                 main->close();
                 SettleEvents();
                 t.startup.reset();
                 SettleEvents();
             }
             TMain* main = t.Start();
             if (!main)
                 return nullptr;
             // The menu drops names whose file is gone: this one is there.
             main->FileMenuClick();
             if (main->S.RecentFiles.isEmpty())
                 return nullptr;
             main->ReopenFile(0);
             SettleEvents();
             return WindowOf(*main, t.rawFolder + '/' + raw);
         }},
    };
    const QByteArray names[] = {"caf\xe9.qlx", "\xff.qlx", "x\xe2\x82.qlx"};
    int opened = 0, savedBack = 0;
    for (const TWay& way : ways) {
        for (const QByteArray& name : names) {
            SCOPED_TRACE(std::string(way.name) + " " + name.toHex().toStdString());
            const QByteArray path = rawFolder + '/' + name;
            ASSERT_TRUE(WriteRaw(path, PuzzleBytes(5, 5, "ABC")));
            const std::set<QByteArray> before = RawEntries(rawFolder);
            MsgBoxes().Clear();
            TCWWin* w = way.open(*this, name);
            EXPECT_TRUE(AskedTexts().isEmpty()) << AskedTexts().join(" | ").toStdString();
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(LettersOfFirstRow(*w->TheGrid, 3), QStringLiteral("ABC"));
            EXPECT_EQ(FileNameToBytes(w->TheGrid->FileState().FName), path);
            ++opened;

            w->TheGrid->PutChar("Z", w->TheGrid->GetSq(4, 1));
            ASSERT_TRUE(w->FileSave(false));
            EXPECT_TRUE(AskedTexts().isEmpty()) << AskedTexts().join(" | ").toStdString();
            // The same name holds the new puzzle; nothing else was made
            // beside it but a backup of the old one, when backups are on.
            std::set<QByteArray> after = RawEntries(rawFolder);
            after.erase(name.left(name.lastIndexOf('.')) + ".BAK");
            EXPECT_EQ(after, before);
            // The file holds what the window holds now, the new letter too.
            QByteArray expected;
            {
                QBuffer buf(&expected);
                buf.open(QIODevice::WriteOnly);
                w->Save(buf, true);
            }
            EXPECT_EQ(ReadRaw(path), expected);
            EXPECT_EQ(LettersOfFirstRow(*w->TheGrid, 4), QStringLiteral("ABCZ"));
            if (ReadRaw(path) == expected && after == before)
                ++savedBack;

            startup.reset();
            SettleEvents();
            for (const QByteArray& n : RawEntries(rawFolder))
                ::unlink((rawFolder + '/' + n).constData());
        }
    }
    std::printf("non-UTF-8 names: %d of 9 opened, %d of 9 saved back to their own bytes\n", opened, savedBack);
}

TEST_F(NonUtf8NamesTest, EveryFormatTheCommandLineOpensOpensUnderANameThatIsNotUtf8)
{
    // Foreign puzzles open over the default template.
    WriteFile(templates + "/Default.ctm", DefaultTemplateBytes());
    auto src = SmallCrossword();
    bool lost = false;
    SilentWebPort port;
    TJavaAppProps props;
    props.JavaIncSol = true;
    TWebExporter web(&port, src.get(), &props);
    const QString made = puzzles + "/made";
    web.GetXML(made + ".js", true, false, nullptr, true, true);
    web.GetXML(made + ".xml", false, false, nullptr, false, false);
    struct TFormat {
        const char* ext;
        QByteArray bytes;
        QString firstRow;
    };
    const std::vector<TFormat> formats = {
        {"qlx", PuzzleBytes(5, 5, "ABC"), QStringLiteral("ABC")},
        {"bak", PuzzleBytes(5, 5, "ABC"), QStringLiteral("ABC")},
        {"puz", AcrossFileBytes(*src, {}), QStringLiteral("CAT")},
        {"ipuz", IPuzFileBytes(*src, {}), QStringLiteral("CAT")},
        {"xwd", CrossdownFileBytes(*src, lost), QStringLiteral("CAT")},
        {"cmo", MaestroFileBytes(*src, {}), QStringLiteral("CAT")},
        {"txt", "CAT\r\nA#O\r\nBOW\r\n\r\nACROSS\r\n1 Felino\r\n3 Arco\r\nDOWN\r\n1 Taxi\r\n2 Dedo\r\n",
         QStringLiteral("CAT")},
        {"jpz", ReadFile(made + ".jpz"), QStringLiteral("CAT")},
        {"xml", ReadFile(made + ".xml"), QStringLiteral("CAT")},
        {"js", ReadFile(made + ".js"), QStringLiteral("CAT")},
    };
    int opened = 0;
    for (const TFormat& f : formats) {
        for (const QByteArray& stem : {QByteArray("caf\xe9"), QByteArray("\xff")}) {
            const QByteArray name = stem + '.' + f.ext;
            SCOPED_TRACE(name.toHex().toStdString());
            ASSERT_FALSE(f.bytes.isEmpty());
            const QByteArray path = rawFolder + '/' + name;
            ASSERT_TRUE(WriteRaw(path, f.bytes));
            MsgBoxes().Clear();
            TMain* main = Start({FromCommandLine(rawFolder, name)});
            ASSERT_NE(main, nullptr);
            EXPECT_TRUE(AskedTexts().isEmpty()) << AskedTexts().join(" | ").toStdString();
            if (main->PuzzleWindows().size() == 1) {
                const TCWWin* w = main->PuzzleWindows().first();
                EXPECT_EQ(LettersOfFirstRow(*w->TheGrid, 3), f.firstRow);
                EXPECT_EQ(FileNameToBytes(w->TheGrid->FileState().FName), path);
                if (LettersOfFirstRow(*w->TheGrid, 3) == f.firstRow
                    && FileNameToBytes(w->TheGrid->FileState().FName) == path)
                    ++opened;
            } else {
                ADD_FAILURE() << main->PuzzleWindows().size() << " windows";
            }
            startup.reset();
            SettleEvents();
            ::unlink(path.constData());
        }
    }
    std::printf("non-UTF-8 names: %d of %d opened from the command line\n", opened, int(formats.size()) * 2);
}
