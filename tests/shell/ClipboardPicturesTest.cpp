// "Copiar al portapapeles" for pictures: which items the submenu shows for a
// puzzle, the copy of the puzzle as PNG and SVG in one clipboard entry, and
// under a display of its own, both read by another program.

#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/grid/GridFakes.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QThread>

#include <cstdio>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Two samples of this grid must be dark and one light in any picture of it: row 1 has its block in
// column 4 and an open square in column 5, and row 2 has a block in column 2.
const std::vector<QString> kGrid = {"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."};

// A picture of the 5 x 5 grid above spanning its width: the block at
// (4, 1) is dark, the square beside it light.
void ExpectTheGrid(const QImage& image, const char* what)
{
    // A fatal assertion leaves only this helper, so the caller goes on to its next check; the
    // pixels of a null image are never read.
    ASSERT_FALSE(image.isNull()) << what;
    // The cell side comes from the picture's own width, so any resolution will do. At 200 pixels a
    // cell is 40, and the samples fall on cell centres, clear of the grid lines: (140, 20), (180,
    // 20) and (60, 60).
    const int a = image.width() / 5;
    EXPECT_LT(qGray(image.pixel(3 * a + a / 2, a / 2)), 64) << what;
    EXPECT_GT(qGray(image.pixel(4 * a + a / 2, a / 2)), 192) << what;
    EXPECT_LT(qGray(image.pixel(a + a / 2, a + a / 2)), 64) << what;
}

// Bytes that are no valid SVG, empty ones included, give a null image, which ExpectTheGrid reports
// as a failure.
QImage Rendered(const QByteArray& svgBytes)
{
    QSvgRenderer svg(svgBytes);
    if (!svg.isValid())
        return QImage();
    QImage drawn(200, 200, QImage::Format_RGB32);
    // A new QImage holds undefined pixels and an SVG need not paint its background, so without the
    // white fill the light square could read as anything.
    drawn.fill(Qt::white);
    QPainter p(&drawn);
    svg.render(&p);
    return drawn;
}

class ClipboardPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.show();
    }

    TCWWin* Open(const std::vector<QString>& rows)
    {
        // The size comes from the number of rows and the length of the first, so there must be at
        // least one row and all should be equally long.
        auto* w = new TCWWin(&main, int(rows[0].size()), int(rows.size()));
        main.MdiArea()->addSubWindow(w);
        w->show();
        // The menu commands are given no puzzle by the tests, so the window just opened is made
        // the active one.
        main.MdiArea()->setActiveSubWindow(w);
        Paint(*w->TheGrid, rows);
        w->TheGrid->UpdateNumbers();
        QApplication::processEvents();
        return w;
    }

    QAction* Item(const char* name)
    {
        for (QAction* a : main.CopyMenu->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        ADD_FAILURE() << name;
        return nullptr;
    }

    bool Visible(const char* name)
    {
        // The menu's handler runs before each look at the item, so a test can change the grid and
        // ask again at once.
        main.Copytoclipboard1Click();
        return Item(name)->isVisible();
    }

    TMain main;
};

TEST_F(ClipboardPictures, PictureItemsFollowThePuzzle)
{
    TCWWin* w = Open({"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."});
    TGrid& g = *w->TheGrid;
    EXPECT_TRUE(Visible("Puzzle1"));
    EXPECT_TRUE(Visible("Solution1"));
    EXPECT_TRUE(Visible("NumberedSolution1"));
    EXPECT_FALSE(Visible("LetterGridMen"));
    EXPECT_FALSE(Visible("KeyWordGrid1"));
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    for (const char* name : {"LetterGridMen", "LetterGridSolMen", "LetterGridMenVert", "LetterGridSolMenVert"})
        EXPECT_TRUE(Visible(name)) << name;
    // Only the style changes here; the numbering stays by letter.
    g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    EXPECT_FALSE(Visible("NumberedSolution1"));
}

TEST_F(ClipboardPictures, WordListIsOfferedAndCopiesTheWords)
{
    TCWWin* w = Open({"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."});
    ASSERT_TRUE(Visible("WordList1"));
    EXPECT_FALSE(Visible("CodeSolTxtMen")) << "an item without its command is not offered";
    // Known old text goes in first, so a copy that did nothing cannot pass.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    Item("WordList1")->trigger();
    const QStringList words = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Every slot a line, an open square a "?".
    EXPECT_EQ(words.size(), 9) << words.join(u'|').toStdString();
    for (const char* word : {"CAT", "RAT", "CAR?D", "TOT?G"})
        EXPECT_TRUE(words.contains(QLatin1String(word), Qt::CaseInsensitive))
            << word << " in " << words.join(u'|').toStdString();
    w->TheGrid->Kind().PuzzleStyle = TPuzzleStyle::pzSudoku;
    EXPECT_FALSE(Visible("WordList1"));
}

TEST_F(ClipboardPictures, PuzzleGoesAsPngAndSvgTogether)
{
    TCWWin* w = Open(kGrid);
    // Kept to show at the end that making the pictures left the puzzle's own cell size alone.
    const int cellBefore = w->TheGrid->Layout().CellSize;
    QApplication::clipboard()->setText(QStringLiteral("old"));
    main.Copytoclipboard1Click();
    Item("Puzzle1")->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasText()) << "the clipboard was emptied first";
    ASSERT_TRUE(data->hasFormat("image/png"));
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    ASSERT_FALSE(png.isNull());
    // At the screen's resolution: 7 mm cells; the block at (4, 1) is dark.
    const int a = png.width() / 5;
    EXPECT_LT(qGray(png.pixel(3 * a + a / 2, a / 2)), 64);
    EXPECT_GT(qGray(png.pixel(4 * a + a / 2, a / 2)), 192);
    ExpectTheGrid(Rendered(data->data("image/svg+xml")), "svg");
    EXPECT_EQ(w->TheGrid->Layout().CellSize, cellBefore);
}

// The child of the test below: copies "Puzzle" through the menu on the
// display it was given, says so, and keeps the clipboard until told to end.
TEST_F(ClipboardPictures, ChildKeepsACopyForAnotherProgram)
{
    // The variable both marks the run as the child's and carries the path of the file whose
    // appearance ends it.
    const QString done = qEnvironmentVariable("QLX_CLIPBOARD_CHILD");
    if (done.isEmpty())
        GTEST_SKIP() << "run as the child of ASecondProcessReadsPngAndSvg";
    Open(kGrid);
    main.Copytoclipboard1Click();
    Item("Puzzle1")->trigger();
    std::printf("CLIPBOARD-READY\n");
    // Output to a pipe is buffered, so without the flush the parent would wait for the line in
    // vain.
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    // Under X11 the owner of the clipboard hands over the data on request, so events must keep
    // running while the other program reads. The time limit ends the child if the file never
    // comes.
    while (!QFile::exists(done) && t.elapsed() < qlx::test::kPatienceMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

// A program's output, or empty when it fails or takes too long.
QByteArray Output(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    // This is also false when the program could not be started.
    if (!p.waitForFinished(qlx::test::kPatienceMs)) {
        p.kill();
        p.waitForFinished();
        return QByteArray();
    }
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

TEST(ClipboardBetweenPrograms, ASecondProcessReadsPngAndSvg)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xvfb.isEmpty() || xclip.isEmpty())
        GTEST_SKIP() << "Xvfb or xclip is not installed: the clipboard between programs not checked";
    // An X server of its own; it names its display on its output.
    QProcess server;
    // With -displayfd 1 the server picks a free display and writes its number to standard output;
    // "99" would become ":99".
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"});
    ASSERT_TRUE(server.waitForReadyRead(qlx::test::kPatienceMs)) << "Xvfb did not start";
    const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);

    const QString done = TempDir() + QStringLiteral("/done");
    // A copy, so that xclip gets the new display without the child's two variables.
    QProcessEnvironment childEnv = env;
    childEnv.insert(QStringLiteral("QLX_TEST_PLATFORM"), QStringLiteral("xcb"));
    childEnv.insert(QStringLiteral("QLX_CLIPBOARD_CHILD"), done);
    const QString helper = qEnvironmentVariable("QLX_TEST_HELPER", QCoreApplication::applicationFilePath());
    QProcess child;
    child.setProcessEnvironment(childEnv);
    // Errors pass through to this test's own error output, while standard output stays readable
    // here for the ready line.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(helper,
                {QStringLiteral("--gtest_filter=ClipboardPictures.ChildKeepsACopyForAnotherProgram"),
                 QStringLiteral("--gtest_brief=1")});
    QByteArray said;
    QElapsedTimer t;
    t.start();
    // Output may arrive in pieces, so it is gathered until the line is whole; a child that ends
    // early stops the wait.
    while (!said.contains("CLIPBOARD-READY") && t.elapsed() < qlx::test::kPatienceMs
           && child.state() != QProcess::NotRunning)
        if (child.waitForReadyRead(qlx::test::kPatienceMs))
            said += child.readAllStandardOutput();

    QByteArray png, svg;
    if (said.contains("CLIPBOARD-READY")) {
        // Both reads must come before the child is told to end, since the copy is served by its
        // process.
        png = Output(xclip, {"-selection", "clipboard", "-t", "image/png", "-o"}, env);
        svg = Output(xclip, {"-selection", "clipboard", "-t", "image/svg+xml", "-o"}, env);
    }
    // Opening for writing creates the file the child waits for. This and the shutdown come before
    // the assertions, which would leave the test with both processes still running.
    QFile(done).open(QIODevice::WriteOnly);
    child.waitForFinished(qlx::test::kPatienceMs);
    server.terminate();
    server.waitForFinished(qlx::test::kPatienceMs);

    ASSERT_TRUE(said.contains("CLIPBOARD-READY")) << said.toStdString();
    ExpectTheGrid(QImage::fromData(png, "PNG"), "image/png");
    ExpectTheGrid(Rendered(svg), "image/svg+xml");
}

} // namespace
