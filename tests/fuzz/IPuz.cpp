// The iPuz format, as the open command reads it: strict JSON, the kind, the
// dimensions, then the puzzle into a grid of that size.

#include "FuzzSupport.h"

#include "gridio/FileHeader.h"
#include "formats/IPuzReader.h"
#include "grid/Grid.h"
#include "grid/History.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

// Carries the input through a chain of checks, from bytes to a JSON object, a kind and two side
// lengths, and returns 0 at the first that fails. Only what passes them all gets a grid and
// reaches ReadIPuz. That step runs inside Refusing, so the program's own exceptions end the run
// quietly and others escape to the fuzzer.
QLX_FUZZ_INIT

namespace {

bool SideFitsGrid(double side)
{
    return std::isfinite(side) && side >= 1 && side <= qlx::kMaxGridSide && side == std::floor(side);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QJsonParseError err;
    const QJsonDocument json = QJsonDocument::fromJson(qlx::fuzz::Bytes(data, size), &err);
    if (err.error != QJsonParseError::NoError || !json.isObject())
        return 0;
    const QJsonObject doc = json.object();
    const QJsonValue kind = doc.value(QLatin1String("kind"));
    const QString firstKind
        = kind.isArray() && !kind.toArray().isEmpty() ? kind.toArray().first().toString() : QString();
    const bool sudoku = firstKind.contains(QLatin1String(qlx::kIPuzSudokuKind));
    if (!sudoku && !firstKind.contains(QLatin1String(qlx::kIPuzCrosswordKind)))
        return 0;
    // 9 by 9 stands only for a sudoku without a dimensions object; a crossword without one stops
    // below.
    int width = 9, height = 9;
    const QJsonValue dims = doc.value(QLatin1String("dimensions"));
    if (dims.isObject()) {
        const double w = QLocale::c().toDouble(qlx::IPuzText(dims.toObject().value(QLatin1String("width"))));
        const double h = QLocale::c().toDouble(qlx::IPuzText(dims.toObject().value(QLatin1String("height"))));
        if (!SideFitsGrid(w) || !SideFitsGrid(h))
            return 0;
        width = int(w);
        height = int(h);
    } else if (!sudoku) {
        return 0;
    }
    qlx::fuzz::Refusing([&] {
        qlx::TGrid grid(width, height);
        qlx::THistOff off(*grid.HistList());
        qlx::ReadIPuz(grid, doc);
    });
    return 0;
}
