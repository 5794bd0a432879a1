// Opening and saving puzzle files: a 21 × 21 crossword with a clue on every
// slot, and a 30 × 30 arrow-word grid carrying five one-megapixel pictures.
// The crossword is also loaded and saved alone, natively, as XML, as a .puz
// file and as an iPuz file, so the formats compare in one run.

#include "formats/ForeignWriters.h"
#include "formats/IPuzReader.h"
#include "formats/PuzFile.h"
#include "formats/PuzImport.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>

#include "ArrowWordsGrid.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

using namespace qlx;
using qlx::bench::ArrowWords;

namespace {

std::unique_ptr<TGrid> Crossword()
{
    auto g = std::make_unique<TGrid>(21, 21);
    // The coordinates alone decide the content, so each call builds an equal grid: (1, 1) gives 10
    // % 9 = 1 and gets the letter C, while (3, 2) gives 27 and gets a blank.
    for (int y = 1; y <= 21; ++y)
        for (int x = 1; x <= 21; ++x)
            g->PutChar((x * 7 + y * 3) % 9 == 0 ? QStringLiteral(" ") : QString(QChar(u'A' + (x + y) % 26)),
                       g->GetSq(x, y));
    // Numbering runs once the blanks are in place and before the loop below asks the squares for
    // their clue starts.
    g->GetNewNumbers();
    // Square takes an index from 0, unlike GetSq, whose coordinates start at 1. A square that
    // starts both directions gets two clues with the same text, since only the index goes into it.
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (bool across : {false, true})
            if (g->Square(i)->HasClueStartDirec(across)) {
                TClue* c = g->Square(i)->GetMakeClue(across);
                c->TextClue = QStringLiteral("Una pista de longitud corriente para la casilla %1").arg(i);
                c->Citation = QStringLiteral("Diccionario");
            }
    return g;
}

// The source is saved once, untimed. Each iteration then reads those bytes into a new grid and
// writes that grid out again, so the source is not touched inside the loop.
void OpenAndSave(benchmark::State& state, TGrid& source)
{
    QByteArray file;
    {
        QBuffer buf(&file);
        buf.open(QIODevice::WriteOnly);
        source.SaveToStream(buf, true);
    }
    for (auto _ : state) {
        TGrid g(source.ymax(), source.xmax());
        QBuffer in(&file);
        in.open(QIODevice::ReadOnly);
        g.LoadFromStream(in);
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        g.SaveToStream(buf, true);
        benchmark::DoNotOptimize(out.size());
    }
    state.counters["file_bytes"] = double(file.size());
    // An iteration counts as one read and one write of the file: 50,000 bytes add 100,000. This
    // takes the written copy to be as long as the one read.
    state.SetBytesProcessed(int64_t(state.iterations()) * file.size() * 2);
}

void BM_Crossword21AllClues(benchmark::State& state)
{
    auto g = Crossword();
    OpenAndSave(state, *g);
}

void BM_ArrowWords30FivePictures(benchmark::State& state)
{
    auto g = ArrowWords();
    OpenAndSave(state, *g);
}

// Each call starts with an empty array, so a timed save includes the cost of growing it.
QByteArray NativeBytes(TGrid& g)
{
    QByteArray file;
    QBuffer buf(&file);
    buf.open(QIODevice::WriteOnly);
    g.SaveToStream(buf, true);
    return file;
}

// GetXML writes below the element it is given, so the top element has to exist first; the bytes
// are then made from the whole document.
QByteArray XmlBytes(TGrid& g)
{
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child("quorlex");
    TGridXMLOptions o;
    QString err;
    g.GetXML(top, o, err);
    return XMLNodeBytes(doc);
}

void BM_Crossword21NativeSave(benchmark::State& state)
{
    auto g = Crossword();
    for (auto _ : state)
        benchmark::DoNotOptimize(NativeBytes(*g).size());
}

void BM_Crossword21XmlSave(benchmark::State& state)
{
    auto g = Crossword();
    for (auto _ : state)
        benchmark::DoNotOptimize(XmlBytes(*g).size());
    // One more save after the loop supplies the size, so it adds nothing to the measured time.
    state.counters["file_bytes"] = double(XmlBytes(*g).size());
}

void BM_Crossword21NativeLoad(benchmark::State& state)
{
    auto src = Crossword();
    // Not const, unlike the bytes in the other load benchmarks, because QBuffer takes a pointer to
    // an array it could modify.
    QByteArray file = NativeBytes(*src);
    for (auto _ : state) {
        TGrid g(21, 21);
        QBuffer in(&file);
        in.open(QIODevice::ReadOnly);
        g.LoadFromStream(in);
        benchmark::DoNotOptimize(g.GetSq(1, 1));
    }
}

void BM_Crossword21XmlLoad(benchmark::State& state)
{
    auto src = Crossword();
    const QByteArray file = XmlBytes(*src);
    for (auto _ : state) {
        // Parsing the text is timed as part of the load. The document must live until LoadFromXML
        // returns, as a pugixml node is only a handle into it.
        pugi::xml_document doc;
        ParseXMLDocument(file, doc);
        TGrid g(21, 21);
        g.LoadFromXML(XMLFindElement(doc, "rectangular-puzzle"));
        benchmark::DoNotOptimize(g.GetSq(1, 1));
    }
}

void BM_Crossword21PuzSave(benchmark::State& state)
{
    auto g = Crossword();
    for (auto _ : state)
        benchmark::DoNotOptimize(AcrossFileBytes(*g, {}).size());
    state.counters["file_bytes"] = double(AcrossFileBytes(*g, {}).size());
}

void BM_Crossword21PuzLoad(benchmark::State& state)
{
    auto src = Crossword();
    const QByteArray file = AcrossFileBytes(*src, {});
    for (auto _ : state) {
        // Loading takes two steps: the bytes become a TPuzzle, whose content then goes into the
        // grid. Numbering follows inside the loop, so its cost belongs to the load.
        TPuzzle p;
        p.Load(file);
        TGrid g(21, 21);
        PuzzleToGrid(p, g, false, false);
        g.UpdateNumbers();
        benchmark::DoNotOptimize(g.GetSq(1, 1));
    }
}

void BM_Crossword21IPuzSave(benchmark::State& state)
{
    auto g = Crossword();
    for (auto _ : state)
        benchmark::DoNotOptimize(IPuzFileBytes(*g, {}).size());
    state.counters["file_bytes"] = double(IPuzFileBytes(*g, {}).size());
}

void BM_Crossword21IPuzLoad(benchmark::State& state)
{
    auto src = Crossword();
    const QByteArray file = IPuzFileBytes(*src, {});
    for (auto _ : state) {
        // The JSON parse is timed together with filling the grid, as the XML parse is above, so
        // the figures cover the whole way from bytes to grid.
        const QJsonDocument doc = QJsonDocument::fromJson(file);
        TGrid g(21, 21);
        ReadIPuz(g, doc.object());
        g.SetFileLoadedState();
        benchmark::DoNotOptimize(g.GetSq(1, 1));
    }
}

} // namespace

// Benchmarks run in the order they are registered: the single saves and loads of the crossword
// come first, the two round trips last.
BENCHMARK(BM_Crossword21NativeSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21XmlSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21NativeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21XmlLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21PuzSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21PuzLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21IPuzSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21IPuzLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crossword21AllClues)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrowWords30FivePictures)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
