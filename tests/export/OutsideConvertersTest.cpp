// The outside programs an export waits for (the PostScript converter,
// LibreOffice counting a worksheet's pages and printing it), replaced by
// programs that misbehave: the window's event loop turns during the wait,
// "Cancelar" ends the export silently, a time-out is told, and no process
// of the program's group is left.

#include "FakeExportHost.h"
#include "FakeGridHost.h"
#include "FakeOutsidePrograms.h"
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

TEST(OutsideConverters, EveryFakeProgramIsCancelledWithItsGroupWhileTheEventLoopTurns)
{
    TFakeOutsideWait wait;
    const QString dir = test::TempDir();
    const QString bin = dir + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    TPathInFront path(bin);
    test::FakeGridHost host;
    TGrid g(5, 5, &host);
    test::Paint(g, {"CAT#.", "A#O..", "BOW..", ".....", "....."});
    g.GetNewNumbers();
    QDir().mkpath(dir + QStringLiteral("/Exports"));
    FakeExportHost eh(dir + QStringLiteral("/Exports"));
    TExporter e(&eh);
    e.TheGrid = &g;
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

} // namespace
} // namespace qlx
