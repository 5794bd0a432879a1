// The .puz and iPuz writers: what they write reads back into the same puzzle
// (squares, rebus texts, circles, voids, unchecked squares, bars, clues,
// texts); the version follows the text; refusals write nothing; and a seeded
// run of damaged files through both readers never crashes.

#include "TestSupport.h"
#include "base/Random.h"
#include "formats/ForeignWriters.h"
#include "formats/IPuzReader.h"
#include "formats/PuzFile.h"
#include "formats/PuzImport.h"
#include "grid/Grid.h"
#include "grid/History.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// 5 × 5 with a rebus square (1,1), a void (3,2), blocks, unchecked squares
// in column 3, circles; with bars, PARIS is cut into PAR and IS.
std::unique_ptr<TGrid> Sample(bool bars, const QString& title = QStringLiteral("Muestra"))
{
    const char* rows[5] = {"HEART", "O#:#A", "PARIS", "E###K", "SIDES"};
    auto g = std::make_unique<TGrid>(5, 5);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x) {
            const char c = rows[y - 1][x - 1];
            TSquare* sq = g->GetSq(x, y);
            if (c == '#')
                g->PutChar(QStringLiteral(" "), sq);
            else if (c == ':')
                g->RemoveSquare(sq);
            else
                g->PutChar(QString(QLatin1Char(c)), sq);
        }
    g->GetSq(1, 1)->SetLetterText(QStringLiteral("HEY"));
    g->GetSq(2, 3)->SetBackgroundShape(TBackgroundShape::shpCircle);
    g->GetSq(4, 5)->SetBackgroundShape(TBackgroundShape::shpCircle);
    if (bars) {
        g->GetSq(4, 3)->SetLeftBar(true);
        g->UpdateAttribs(QPoint(4, 3));
    }
    g->GetNewNumbers();
    g->TitleText = title;
    g->Instructions = QStringLiteral("Lea con calma");
    g->AuthorText = QStringLiteral("Núria");
    g->CopyText = QStringLiteral("© 2026");
    g->DescriptText = QStringLiteral("Notas del autor");
    int n = 0;
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (g->Square(i)->IsLet() && g->Square(i)->HasStart(across)) {
                TClue* c = g->Square(i)->GetMakeClue(across);
                c->TextClue = QStringLiteral("Pista %1 con acento é").arg(++n);
                c->Format = QString::number(g->GetGridString(g->Square(i)->Pos(), across).size());
            }
    if (!bars)
        g->GetSq(1, 3)->Clue(true)->Format = QStringLiteral("3,2");
    return g;
}

void ExpectSame(const TGrid& a, const TGrid& b, bool bars)
{
    ASSERT_EQ(a.xmax(), b.xmax());
    ASSERT_EQ(a.ymax(), b.ymax());
    for (int i = 0; i < a.xmaxymax(); ++i) {
        const TSquare* p = a.Square(i);
        const TSquare* q = b.Square(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(p->BlockType(), q->BlockType());
        if (p->IsLet()) {
            EXPECT_EQ(p->LetterText(), q->LetterText());
        }
        EXPECT_EQ(p->BackgroundShape(), q->BackgroundShape());
        if (bars) {
            EXPECT_EQ(p->LeftBar(), q->LeftBar());
            EXPECT_EQ(p->TopBar(), q->TopBar());
        }
        for (const bool across : {true, false}) {
            const TClue* c = p->Clue(across);
            const TClue* d = q->Clue(across);
            ASSERT_EQ(c == nullptr, d == nullptr) << across;
            if (c) {
                EXPECT_EQ(c->TextClue, d->TextClue);
                EXPECT_EQ(c->Format, d->Format);
            }
        }
    }
    EXPECT_EQ(a.TitleText, b.TitleText);
    EXPECT_EQ(a.Instructions, b.Instructions);
    EXPECT_EQ(a.AuthorText, b.AuthorText);
    EXPECT_EQ(a.CopyText, b.CopyText);
    EXPECT_EQ(a.DescriptText, b.DescriptText);
}

} // namespace

TEST(ForeignWriters, PuzRoundTripKeepsEverySquareClueAndText)
{
    for (const QString& title : {QStringLiteral("Muestra"), QStringLiteral("Ωμέγα")}) {
        auto g = Sample(false, title);
        const QByteArray bytes = AcrossFileBytes(*g, {});
        TPuzzle p;
        p.Load(bytes);
        EXPECT_EQ(p.version, title == QStringLiteral("Muestra") ? QStringLiteral("1.3") : QStringLiteral("2.0"));
        EXPECT_EQ(p.extensions.at("RTBL"), QByteArray(" 0:HEY;"));
        TGrid back(5, 5);
        PuzzleToGrid(p, back, false, false);
        back.GetNewNumbers();
        ExpectSame(*g, back, false);
        EXPECT_TRUE(back.HistList()->HistOn);
    }
}

TEST(ForeignWriters, IPuzRoundTripKeepsBarsToo)
{
    for (const bool bars : {false, true}) {
        auto g = Sample(bars);
        const QByteArray bytes = IPuzFileBytes(*g, {});
        const QJsonDocument d = QJsonDocument::fromJson(bytes);
        ASSERT_TRUE(d.isObject());
        TGrid back(5, 5);
        ReadIPuz(back, d.object());
        ExpectSame(*g, back, bars);
    }
}

TEST(ForeignWriters, IPuzSudokuRoundTrip)
{
    TGrid g(4, 4);
    g.SetSudoku();
    g.MakeSudokuGrid(2, 2);
    const char* rows[4] = {"1234", "3412", "2143", "4321"};
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) {
            g.PutChar(QString(QLatin1Char(rows[y - 1][x - 1])), g.GetSq(x, y));
            g.GetSq(x, y)->SetPuzVisible(x == y);
        }
    const QJsonDocument d = QJsonDocument::fromJson(IPuzFileBytes(g, {}));
    TGrid back(4, 4);
    back.SetSudoku();
    ReadIPuz(back, d.object());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(back.Square(i)->LetterText(), g.Square(i)->LetterText()) << i;
        EXPECT_EQ(back.Square(i)->PuzVisible(), g.Square(i)->PuzVisible()) << i;
    }
    int w = 0, h = 0;
    back.GetSudokuBoxSize(w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
}

TEST(ForeignWriters, OptionsAndRefusals)
{
    auto g = Sample(false);
    TPuzzle restricted;
    restricted.Load(AcrossFileBytes(*g, {QStringLiteral("AcRestrict=1"), QStringLiteral("AcDiagramless=1")}));
    EXPECT_EQ(restricted.solution_state, 2);
    EXPECT_EQ(restricted.puzzletype, 0x0401);
    const QJsonObject noSolution
        = QJsonDocument::fromJson(IPuzFileBytes(*g, {QStringLiteral("ipuzRestrict=1")})).object();
    EXPECT_FALSE(noSolution.contains(QStringLiteral("solution")));

    // Bars have no place in a .puz file: refused, and the target is untouched.
    auto barred = Sample(true);
    const QString target = TempDir() + QStringLiteral("/x.puz");
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    EXPECT_THROW(ExportAcross(*barred, {}, target), SimpleMessageException);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));

    // More than 255 different rebus texts do not fit the rebus grid's bytes.
    TGrid big(17, 17);
    int k = 0;
    for (int i = 0; i < big.xmaxymax(); ++i)
        big.Square(i)->SetLetterText(QStringLiteral("R%1").arg(k++));
    EXPECT_THROW(AcrossFileBytes(big, {}), SimpleMessageException);

    ExportAcross(*g, {}, target);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), AcrossFileBytes(*g, {}));
}

TEST(ForeignWriters, SeededMutationsNeverCrashTheReaders)
{
    auto g = Sample(false);
    const QByteArray puz = AcrossFileBytes(*g, {});
    auto gb = Sample(true);
    const QByteArray ipuz = IPuzFileBytes(*gb, {});
    TRandom rnd(20261213);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool asPuz = round % 2 == 0;
        QByteArray b = asPuz ? puz : ipuz;
        const int edits = 1 + int(rnd.Below(4));
        for (int e = 0; e < edits && !b.isEmpty(); ++e) {
            const int at = int(rnd.Below(uint32_t(b.size())));
            switch (rnd.Below(4)) {
            case 0: b[at] = char(rnd.Below(256)); break;
            case 1: b.truncate(at); break;
            case 2: b.insert(at, char(rnd.Below(256))); break;
            default: b.remove(at, 1 + int(rnd.Below(8))); break;
            }
        }
        if (asPuz) {
            TPuzzle p;
            try {
                p.Load(b);
            } catch (const EPuzzleFormatError&) {
                continue;
            }
            if (p.width < 1 || p.height < 1 || p.width > 50 || p.height > 50)
                continue;
            TGrid back(p.height, p.width);
            PuzzleToGrid(p, back, false, round % 3 == 0);
            p.unlock_solution(int(rnd.Below(10000)));
            try {
                p.tostring();
            } catch (const SimpleMessageException&) {
            }
            ++loaded;
        } else {
            const QJsonDocument d = QJsonDocument::fromJson(b);
            if (!d.isObject())
                continue;
            TGrid back(5, 5);
            ReadIPuz(back, d.object());
            ++loaded;
        }
    }
    EXPECT_GT(loaded, 100);
}

TEST(ForeignWriters, PuzOpenedForSolvingOrWithLengthsAsFormats)
{
    auto g = Sample(false);
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (TClue* c = g->Square(i)->Clue(across))
                c->Format.clear();
    TPuzzle p;
    p.Load(AcrossFileBytes(*g, {}));
    TGrid back(5, 5);
    PuzzleToGrid(p, back, true, true);
    EXPECT_EQ(back.GetSq(2, 1)->LetterText(), QStringLiteral("?"));
    EXPECT_EQ(back.GetSq(1, 1)->LetterText(), QStringLiteral("HEY")) << "rebus texts stay";
    EXPECT_TRUE(back.GetSq(2, 2)->IsBlock());
    ASSERT_NE(back.GetSq(1, 3)->Clue(true), nullptr);
    EXPECT_EQ(back.GetSq(1, 3)->Clue(true)->Format, QStringLiteral("5"));
}
