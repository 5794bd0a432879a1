// Reports of unexpected errors: a worker's exception reaches the user as a
// report on the main thread, "Enviar informe de errores" writes report.zip
// (private to the user, secrets hidden), the main thread attaches the
// puzzle, and fatal signals leave a report file.

#include "TestSupport.h"
#include "base/Exceptions.h"
#include "platform/CrashReport.h"
#include "platform/Synchronize.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zip.h>

using namespace qlx;

namespace {

class FakeSource : public ICrashReportSource {
public:
    // SetUp points this at a temporary folder, and report.zip is expected directly inside it.
    QString ReportFolder() override { return folder; }
    // The third entry imitates an exported registry key with two secret values and one harmless
    // one. The worker test checks that both secrets are gone from the report while Name still
    // reads Ana.
    QStringList SystemInfo() override
    {
        return {QStringLiteral("CPUs = 2"), QStringLiteral("Registry"),
                QStringLiteral("[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\n\"password\"=\"abc123\"\n"
                               "\"Web_password\"=\"s3cr3t\"\n\"Name\"=\"Ana\"")};
    }
    QByteArray ActivePuzzle() override
    {
        // The count lets a test prove that the puzzle was not even asked for, which is more than
        // its absence from the zip would show.
        ++puzzleAsked;
        return QByteArray("QLX puzzle bytes");
    }
    void Restart() override { ++restarts; }

    QString folder;
    int puzzleAsked = 0;
    int restarts = 0;
};

// The entries of a zip file, by name.
std::map<QString, QByteArray> Unzip(const QString& path)
{
    // Stays empty when the archive can't be opened, so a missing report shows up as a count of 0
    // in the caller's check.
    std::map<QString, QByteArray> out;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0);
        // The buffer takes the uncompressed size from the entry's stat, so one read fetches the
        // whole entry.
        QByteArray data(qsizetype(st.size), '\0');
        zip_fread(f, data.data(), st.size);
        zip_fclose(f);
        out[QString::fromUtf8(st.name)] = data;
    }
    // The archive was only read, so it is closed by discarding it, which writes nothing back.
    zip_discard(z);
    return out;
}

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.folder = test::TempDir();
        // The report code is handed the address of a fixture member. TearDown has to withdraw it
        // before the fixture is destroyed, or a later report would use a dead object.
        SetCrashReportSource(&source);
        // The progress code outlives a test, so it is cleared here to keep one test's number out
        // of the next test's report.
        SetProgressCode(0);
    }
    void TearDown() override { SetCrashReportSource(nullptr); }
    QString Zip() const { return source.folder + QStringLiteral("/report.zip"); }

    FakeSource source;
};

} // namespace

TEST_F(CrashReportTest, AWorkerExceptionIsSentAsAPrivateReport)
{
    // The same number is looked for twice: as -417 at the end of the code in the message, and as
    // DebugNum = 417 in the report text.
    SetProgressCode(417);
    std::thread worker([] { RunGuarded([] { throw std::runtime_error("worker broke"); }); });
    // After the join the worker has done all it will do, so an empty list of boxes proves that it
    // left the showing to the main thread.
    worker.join();
    EXPECT_TRUE(test::MsgBoxes().Asked().empty()); // never shown from the worker
    // The answer must be queued first, because the box is asked inside CheckSynchronize, where the
    // main thread runs what the worker left for it.
    test::MsgBoxes().Queue(kCrashSend);
    EXPECT_TRUE(CheckSynchronize(1000));

    const auto& asked = test::MsgBoxes().Asked();
    // Two boxes are expected: the error with its three buttons, then the message that names the
    // zip. The assertion guards the indexing below.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Error");
    EXPECT_TRUE(asked[0].text.startsWith("Ha ocurrido un error, código: ")) << asked[0].text.toStdString();
    EXPECT_TRUE(asked[0].text.contains("-417\n\nPor favor, use el botón de abajo"));
    ASSERT_EQ(asked[0].buttons.size(), 3u);
    EXPECT_EQ(asked[0].buttons[0].second, "Continuar");
    EXPECT_EQ(asked[0].buttons[1].second, "Enviar informe de errores");
    EXPECT_EQ(asked[0].buttons[2].second, "Reiniciar");
    EXPECT_TRUE(asked[1].text.contains(QDir::toNativeSeparators(Zip())));

    ASSERT_TRUE(QFileInfo::exists(Zip()));
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(Zip()).constData(), &st), 0);
    // The mask drops the file type bits; 0600 leaves reading and writing to the owner and nothing
    // to group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const auto entries = Unzip(Zip());
    ASSERT_EQ(entries.count("qlx_debug_info.txt"), 1u);
    EXPECT_EQ(entries.count("qlx_debug_file.qlx"), 0u); // no puzzle from a worker
    EXPECT_EQ(source.puzzleAsked, 0);
    const QString info = QString::fromUtf8(entries.at("qlx_debug_info.txt"));
    for (const char* field : {"version = ", "DebugNum = 417", "n = ", "h = ", "CPUs = 2", "Registry",
                              "ErrorMsg = Ha ocurrido un error", "worker broke"})
        EXPECT_TRUE(info.contains(QString::fromUtf8(field))) << field;
    EXPECT_TRUE(info.contains("\"password\"=\"<HIDDEN>\""));
    EXPECT_TRUE(info.contains("\"Web_password\"=\"<HIDDEN>\""));
    EXPECT_FALSE(info.contains("abc123"));
    EXPECT_FALSE(info.contains("s3cr3t"));
    EXPECT_TRUE(info.contains("\"Name\"=\"Ana\""));
}

TEST_F(CrashReportTest, TheMainThreadAttachesThePuzzle)
{
    test::MsgBoxes().Queue(kCrashSend);
    // Called straight from the test's own thread, so no CheckSynchronize is needed and the puzzle
    // may be read at once.
    ReportException(QStringLiteral("Test user report"));
    const auto entries = Unzip(Zip());
    ASSERT_EQ(entries.count("qlx_debug_file.qlx"), 1u);
    EXPECT_EQ(entries.at("qlx_debug_file.qlx"), "QLX puzzle bytes");
}

TEST_F(CrashReportTest, ContinueWritesNothingAndRestartRestarts)
{
    test::MsgBoxes().Queue(kCrashContinue);
    ReportException(QStringLiteral("x"));
    // This has to be checked before the next report, and it relies on the folder holding no zip
    // from another test.
    EXPECT_FALSE(QFileInfo::exists(Zip()));
    EXPECT_EQ(source.restarts, 0);
    test::MsgBoxes().Queue(kCrashRestart);
    ReportException(QStringLiteral("x"));
    EXPECT_EQ(source.restarts, 1);
    // An operation that already told the user reports nothing.
    const size_t boxes = test::MsgBoxes().Asked().size();
    // The two reports above have already asked their boxes, so the count is compared with the one
    // taken just before, not with zero.
    RunGuarded([] { throw EAbort(); });
    EXPECT_EQ(test::MsgBoxes().Asked().size(), boxes);
}

TEST(CrashReport, CheckValueAndHiddenSecrets)
{
    // The expected value is built here step by step: date, fixed text and number joined in that
    // order, encoded as UTF-8, hashed with MD5 and written as lower-case hex.
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash((QStringLiteral("13/12/2026") + QString::fromLatin1(kReportCheckText) + "77").toUtf8(),
                                 QCryptographicHash::Md5)
            .toHex());
    EXPECT_EQ(ReportCheckValue("13/12/2026", "77"), expected);

    struct Case {
        const char* in;
        const char* out;
    };
    // The name is matched whole and in any letter case, so PASSWORD is hidden but passwords is
    // kept. A hex value continued with a backslash is swallowed to its last line without touching
    // the next entry. The word password as a value hides nothing.
    const Case cases[] = {
        {"\"password\"=\"x\"", "\"password\"=\"<HIDDEN>\""},
        {"\"PASSWORD\"=\"x\"", "\"PASSWORD\"=\"<HIDDEN>\""},
        {"\"Web_password\"=hex:01,02,\\\n  03,04\n\"After\"=\"y\"", "\"Web_password\"=\"<HIDDEN>\"\n\"After\"=\"y\""},
        {"\"Assistant key\"=\"k3y\"", "\"Assistant key\"=\"<HIDDEN>\""},
        {"\"passwords\"=\"kept\"", "\"passwords\"=\"kept\""},
        {"\"Name\"=\"password\"", "\"Name\"=\"password\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HideSecrets(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(CrashReport, AFatalSignalLeavesAPrivateReportFile)
{
    const QString folder = test::TempDir();
    // Handlers and progress code are set before the fork, so the child inherits both and the
    // parent survives to read what the child left.
    InstallCrashHandlers(folder);
    SetProgressCode(99);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Should the signal not end the child, _exit(0) does so without running the test program's
    // exit handlers, and the WIFSIGNALED check then fails.
    if (child == 0) {
        ::raise(SIGSEGV);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    // Writing the report must not swallow the signal: the parent still sees the child killed by
    // SIGSEGV, which is number 11 in the text below.
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);
    const QString file = folder + QStringLiteral("/crash_report.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("DebugNum = 99"));
    EXPECT_TRUE(text.contains("ErrorMsg = signal 11"));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    // This test runs without the fixture, so it clears the code in the parent itself.
    SetProgressCode(0);
}
