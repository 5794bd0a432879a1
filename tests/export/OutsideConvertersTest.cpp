// The outside programs an export waits for (the PostScript converter,
// LibreOffice counting a worksheet's pages and printing it), replaced by
// programs that misbehave: the window's event loop turns during the wait,
// "Cancelar" ends the export silently, a time-out is told, and no process
// of the program's group is left.

#include "FakeExportHost.h"
#include "FakeGridHost.h"
#include "FakeOutsidePrograms.h"
#include "WebTestServer.h"
#include "TestSupport.h"
#include "tests/grid/GridFakes.h"

#include "base/Exceptions.h"
#include "export/Exporter.h"
#include "export/LibreOffice.h"
#include "grid/Grid.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::FakeExportHost;
using test::OptionLines;
using test::TFakeOutsideWait;
using test::TFakeProgram;
using test::TPathInFront;

// A puzzle to export, its exporter, and a folder of fake programs in front
// of the search path.
class OutsideConverters : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(bin));
        QDir().mkpath(dir + QStringLiteral("/Exports"));
        test::Paint(g, {"CAT#.", "A#O..", "BOW..", ".....", "....."});
        g.GetNewNumbers();
        e.TheGrid = &g;
    }
    const QString dir = test::TempDir();
    const QString bin = dir + QStringLiteral("/bin");
    TPathInFront path{bin};
    test::FakeGridHost host;
    TGrid g{5, 5, &host};
    FakeExportHost eh{dir + QStringLiteral("/Exports")};
    TExporter e{&eh};
};

TEST_F(OutsideConverters, EveryFakeProgramIsCancelledWithItsGroupWhileTheEventLoopTurns)
{
    TFakeOutsideWait wait;
    const QStringList eps
        = OptionLines({"format=EPS", "filter=EPS|*.eps", "Puzzle=1", "EPSAdvancedPS=1", "EPSIncTiffPrev=0"});
    const QString rtf = dir + QStringLiteral("/hoja.rtf");
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 hoja}");
    }
    const auto cancelled = [&](const TFakeProgram& p, const char* place) {
        SCOPED_TRACE(place);
        EXPECT_GT(wait.Ticks, 0) << "the event loop turned during the wait";
        EXPECT_EQ(wait.Open, 0) << "the waiting window closes with the program";
        ASSERT_EQ(int(wait.Seen.size()), p.processes);
        EXPECT_TRUE(test::AllGone(wait.Seen)) << "no process of the group is left";
        EXPECT_TRUE(test::NoneLeft(wait.SeenPath)) << "nor any that left the group";
    };
    for (const TFakeProgram& p : test::FakePrograms()) {
        SCOPED_TRACE(p.name);
        // The PostScript converter: the cancel ends the export silently and
        // writes nothing.
        const QString gs = test::WriteFakeProgram(bin, QStringLiteral("gs"), p);
        wait.CancelWhenRunning(gs, p.processes);
        EXPECT_THROW(e.ExportEPS(eps, dir + QStringLiteral("/x.eps")), EAbort);
        cancelled(p, "converter");
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/x.eps")));

        // LibreOffice counting the worksheet's pages, and printing it.
        const QString soffice = test::WriteFakeProgram(dir, QStringLiteral("soffice"), p);
        TLibreOffice office(soffice, dir, 600000);
        wait.CancelWhenRunning(soffice, p.processes);
        EXPECT_THROW(office.CountPages(rtf), EAbort);
        cancelled(p, "page count");
        test::WriteFakeProgram(dir, QStringLiteral("soffice"), p);
        wait.CancelWhenRunning(soffice, p.processes);
        EXPECT_THROW(office.Print(rtf, QString(), 2), EAbort);
        cancelled(p, "print");

        // With nobody to press "Cancelar", each hangs (what it writes goes
        // nowhere) until its time limit, which is told.
        wait.CancelWhenRunning(QString(), 0);
        test::WriteFakeProgram(dir, QStringLiteral("soffice"), p);
        TLibreOffice hung(soffice, dir, 2000);
        EXPECT_FALSE(hung.Print(rtf, QString(), 1));
        EXPECT_EQ(hung.PrintFailure(), QStringLiteral("LibreOffice no terminó de imprimir en 2 segundos."));
        EXPECT_GT(wait.Ticks, 0);
        EXPECT_TRUE(test::AllGone(test::FakeProgramProcesses(soffice)));
        EXPECT_TRUE(test::NoneLeft(soffice));
    }
}

// A converter that writes a file past what an EPS may be (sparse: no disk
// is filled), by itself or through a child that left its session: the
// export fails saying who wrote how much, the file is never read whole, and
// nothing is written.
TEST_F(OutsideConverters, AConvertersFilePastTheLimitIsRefusedBeforeItIsRead)
{
    const QStringList eps
        = OptionLines({"format=EPS", "filter=EPS|*.eps", "Puzzle=1", "EPSAdvancedPS=1", "EPSIncTiffPrev=1"});
    const struct {
        const char* name;
        const char* body;
        const char* told;
    } cases[] = {
        {"just past", "truncate -s 65M \"$out\"\n",
         "El conversor de PostScript (gs) escribió un archivo de 65 MB, más de los 64 MB que se admiten."},
        // Never rounded up past the limit it broke.
        {"a byte past", "truncate -s 67108865 \"$out\"\n",
         "El conversor de PostScript (gs) escribió un archivo de 67.108.865 bytes, más de los 64 MB que se "
         "admiten."},
        {"3 GB", "truncate -s 3G \"$out\"\n",
         "El conversor de PostScript (gs) escribió un archivo de 3072 MB, más de los 64 MB que se admiten."},
        {"from its own session",
         "setsid sh -c 'truncate -s 3G \"$1\"; echo $$ >> PIDS; exec sleep 600' sh \"$out\" &\n"
         "while [ ! -s PIDS ]; do sleep 0.05; done\n",
         "El conversor de PostScript (gs) escribió un archivo de 3072 MB, más de los 64 MB que se admiten."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray body
            = QByteArray("for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; "
                         "done\n")
            + c.body;
        const QString gs = test::WriteFakeProgram(bin, QStringLiteral("gs"), {c.name, body.constData(), 0, false});
        const QString target = dir + QStringLiteral("/x.eps");
        ASSERT_TRUE(test::ResetPeakMemory());
        const qint64 before = test::PeakMemoryKb();
        try {
            e.ExportEPS(eps, target);
            ADD_FAILURE() << "the export went on";
        } catch (const EExportError& ex) {
            EXPECT_EQ(ex.Message().toStdString(), c.told);
        }
        if (!test::kAddressSanitized) {
            EXPECT_LT(test::PeakMemoryKb() - before, 8 * 1024) << "the file was not read";
        }
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(test::NoneLeft(gs));
    }
}

// What a converter may leave where its file should be, other than a file: a
// pipe (which would hold the program in its open for ever), a link to a
// device that never ends, a link to one of the user's files (which stays
// as it was) and a folder. Each is refused before a byte is read, saying
// which program left what, for the PostScript converter and for
// LibreOffice's worksheet PDF alike.
TEST_F(OutsideConverters, AConvertersOutputThatIsNoFileIsRefusedNamingTheProgram)
{
    const QString userFile = dir + QStringLiteral("/mine.txt");
    {
        QFile f(userFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("lo mío") > 0);
    }
    const QByteArray mine = "ln -s '" + userFile.toUtf8() + "' \"$out\"\n";
    const struct {
        const char* name;
        QByteArray make;
        const char* what;
    } cases[] = {
        {"a pipe", "mkfifo \"$out\"\n", "una tubería"},
        {"a link to /dev/zero", "ln -s /dev/zero \"$out\"\n", "un enlace"},
        {"a link to the user's file", mine, "un enlace"},
        {"a folder", "mkdir \"$out\"\n", "una carpeta"},
    };
    const QStringList eps
        = OptionLines({"format=EPS", "filter=EPS|*.eps", "Puzzle=1", "EPSAdvancedPS=1", "EPSIncTiffPrev=1"});
    const QString rtf = dir + QStringLiteral("/hoja.rtf");
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("{\\rtf1 hoja}") > 0);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray gsBody = "for a in \"$@\"; do case $a in -sOutputFile=*) out=${a#-sOutputFile=};; esac; done\n"
                                  "rm -f \"$out\"\n"
            + c.make;
        const QString gs = test::WriteFakeProgram(bin, QStringLiteral("gs"), {c.name, gsBody.constData(), 0, false});
        const QString target = dir + QStringLiteral("/x.eps");
        try {
            e.ExportEPS(eps, target);
            ADD_FAILURE() << "the export went on";
        } catch (const EExportError& ex) {
            EXPECT_EQ(
                ex.Message(),
                QStringLiteral("El conversor de PostScript (gs) no escribió un archivo común: en su lugar hay %1.")
                    .arg(QString::fromUtf8(c.what)));
        }
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(test::NoneLeft(gs));

        const QByteArray officeBody
            = "while [ $# -gt 0 ]; do case $1 in --outdir) dir=$2; shift;; esac; last=$1; shift; done\n"
              "out=\"$dir/$(basename \"$last\" .rtf).pdf\"\nrm -f \"$out\"\n"
            + c.make;
        const QString soffice
            = test::WriteFakeProgram(bin, QStringLiteral("soffice"), {c.name, officeBody.constData(), 0, false});
        TLibreOffice office(soffice, dir, 600000);
        try {
            office.CountPages(rtf);
            ADD_FAILURE() << "the page count went on";
        } catch (const EExportError& ex) {
            EXPECT_EQ(ex.Message(),
                      QStringLiteral("LibreOffice no escribió un archivo común: en su lugar hay %1.")
                          .arg(QString::fromUtf8(c.what)));
        }
        EXPECT_TRUE(test::NoneLeft(soffice));
    }
    QFile f(userFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("lo mío"));
}

// LibreOffice's PDF of a worksheet past what a page may be: the page count
// refuses it by its size, and the page counter never opens it.
TEST_F(OutsideConverters, LibreOfficesPdfPastTheLimitIsRefusedBeforeItIsOpened)
{
    const QString rtf = dir + QStringLiteral("/hoja.rtf");
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("{\\rtf1 hoja}") > 0);
    }
    const QByteArray body = "while [ $# -gt 0 ]; do case $1 in --outdir) out=$2; shift;; esac; last=$1; shift; done\n"
                            "truncate -s 3G \"$out/$(basename \"$last\" .rtf).pdf\"\n";
    const QString soffice
        = test::WriteFakeProgram(bin, QStringLiteral("soffice"), {"3 GB pdf", body.constData(), 0, false});
    TLibreOffice office(soffice, dir, 600000);
    ASSERT_TRUE(test::ResetPeakMemory());
    const qint64 before = test::PeakMemoryKb();
    try {
        office.CountPages(rtf);
        ADD_FAILURE() << "the page count went on";
    } catch (const EExportError& ex) {
        EXPECT_EQ(ex.Message().toStdString(),
                  "LibreOffice escribió un archivo de 3072 MB, más de los 64 MB que se admiten.");
    }
    if (!test::kAddressSanitized) {
        EXPECT_LT(test::PeakMemoryKb() - before, 8 * 1024) << "the file was read";
    }
    EXPECT_TRUE(test::NoneLeft(soffice));
}

} // namespace
} // namespace qlx
