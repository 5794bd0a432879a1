// Prints a block pattern made by the program's own pattern generator, in the
// text form of the fill benchmarks' grids ('#' a block, '.' an open square),
// so that the hard-grid set can be made again: a checked cryptic pattern
// (blocks on the even squares, every other letter checked) or an American
// one (every letter checked, words of 3 letters or more) with at most the
// given share of blocks.
// Usage: bench_patterngen cryptic|american SIZE SEED [most blocks, percent]

#include "base/Random.h"
#include "grid/Grid.h"
#include "newpuzzle/PatternGenerator.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace qlx;

namespace {

class TReport : public IPatternGeneratorHost {
public:
    void GeneratorReport(bool ok, const QString& message) override
    {
        success = ok;
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    bool success = false;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || (args[1] != QLatin1String("cryptic") && args[1] != QLatin1String("american"))) {
        std::fprintf(stderr, "usage: bench_patterngen cryptic|american SIZE SEED [most blocks, percent]\n");
        return 2;
    }
    const bool cryptic = args[1] == QLatin1String("cryptic");
    const int size = args[2].toInt();
    GlobalRandom().SetSeed(args[3].toUInt());
    TGrid g(size, size);
    TPatternGenerator gen;
    gen.CrypticQuick = cryptic;
    gen.Min2x2Square = !cryptic;
    gen.MinLen = cryptic ? 4 : 3;
    gen.MaxLength = cryptic ? 12 : std::min(size, 13);
    gen.MaxBlocks = args.size() > 4 ? args[4].toInt() : cryptic ? 34 : 16;
    gen.MinBlocks = cryptic ? 20 : 5;
    gen.MaxEdgeConsecutive = cryptic ? 10 : 5;
    gen.LargestLetterArea = cryptic ? 25 : size * size;
    gen.LargestLetterSquare = cryptic ? 5 : size;
    TReport report;
    gen.RunHere(g, &report);
    if (!report.success)
        return 1;
    for (int y = 1; y <= size; ++y) {
        QByteArray row;
        for (int x = 1; x <= size; ++x)
            row += g.GetSq(x, y)->IsBlock() ? '#' : '.';
        std::printf("%s\n", row.constData());
    }
    return 0;
}
