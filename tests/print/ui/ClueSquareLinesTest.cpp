// Clue-square text that the editor's box wraps at spaces: stored as the
// lines the setter saw, reopened the same way at full size, and printed
// line by line as the box showed it.

#include "clues/ClueSquareEditing.h"
#include "clues/ui/ClueSqDi.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "print/Printout.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"
#include "tests/print/PrintFixtures.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(ClueSquareLines, WrappedTextIsStoredReopenedAndPrintedAsShown)
{
    const QString text = QStringLiteral("LA PISTA DE UN OSO");
    TGrid g(3, 3);
    test::Paint(g, {"*..", "...", "..."});
    g.UpdateNumbers();
    TClueSquare& sq = static_cast<TClueSquare&>(*g.GetSq(1, 1));
    sq.SetClueLines({});
    sq.SetMaxLines(6);

    QStringList stored;
    {
        TClueSqDi di(nullptr);
        di.SetHostGrid(&g);
        di.SetBox(sq);
        di.show();
        QApplication::processEvents();
        QTest::keyClicks(di.Memo1, text);
        QApplication::processEvents();
        // The box wraps at the spaces and splits no word: wrapping stays on.
        EXPECT_FALSE(di.NoWrap);
        const int shown = DocumentLineCount(*di.Memo1->document());
        ASSERT_GT(shown, 1);
        stored = di.Result().Lines;
        EXPECT_EQ(stored.size(), shown);
        EXPECT_EQ(stored.join(u' '), text);
        EXPECT_TRUE(di.Scale->text().isEmpty());
        di.hide();
    }
    sq.SetClueLines(stored);

    // Reopened: the same lines at full size.
    {
        TClueSqDi again(nullptr);
        again.SetHostGrid(&g);
        again.SetBox(sq);
        again.show();
        QApplication::processEvents();
        EXPECT_TRUE(again.Scale->text().isEmpty()) << again.Scale->text().toStdString();
        EXPECT_FALSE(again.NoWrap);
        EXPECT_EQ(again.StoredLines(), stored);
        again.hide();
    }
    // The grid draws the lines at about the full line height (the square's
    // text block is a little narrower than the editor's), not at half of it
    // as one long line would be.
    EXPECT_GE(GetFontScale(g, sq.Pos(), stored, 6, false), 90) << stored.join(u'|').toStdString();
    EXPECT_LT(GetFontScale(g, sq.Pos(), {text}, 6, false), 70);

    // Printed: each stored line on a line of its own, in order.
    test::PrintHost host;
    TPrintout p(&host);
    TPrintOptions o;
    o.PrintPuz = true;
    p.Opts = &o;
    const QString file = test::TempDir() + QStringLiteral("/cuadro.pdf");
    p.WritePDF(g, file);
    const QStringList page
        = test::RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
              .split(u'\n');
    int last = -1;
    for (const QString& line : stored) {
        int at = -1;
        for (int i = last + 1; i < page.size() && at < 0; ++i)
            if (page[i].simplified() == line)
                at = i;
        EXPECT_GT(at, last) << line.toStdString() << "\n" << page.join(u'\n').toStdString();
        last = std::max(last, at);
    }
}

} // namespace
} // namespace qlx
