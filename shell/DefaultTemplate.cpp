#include "shell/DefaultTemplate.h"

#include "grid/Grid.h"
#include "gridio/FileHeader.h"

#include <QBuffer>

namespace qlx {

namespace {

// Fixed values where a new grid would draw or measure its own, so the file
// is the same on every build.
void SetFixedValues(TGrid& grid)
{
    grid.UnNumberedClueKey = 0;
    grid.CellSize = 25;
    grid.FName.clear();
    grid.Fileformat = kNativeFileVersion;
}

QByteArray TemplateBytes(TGrid& grid)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    WriteFileHeader(buf);
    grid.Save(buf, true);
    return bytes;
}

} // namespace

QByteArray SudokuTemplateBytes()
{
    TGrid grid(kSudokuTemplateSide, kSudokuTemplateSide);
    SetFixedValues(grid);
    grid.SetSudoku();
    grid.OrigTemplate.clear();
    grid.ThickBorder = true;
    grid.NoBars = true;
    grid.AlphabetW = QStringLiteral("123456789");
    grid.MakeSudokuGrid(3, 3);
    return TemplateBytes(grid);
}

QByteArray DefaultTemplateBytes()
{
    TGrid grid(kDefaultTemplateSide, kDefaultTemplateSide);
    SetFixedValues(grid);
    // A crossword's blocks usually keep the half-turn symmetry.
    grid.Sym = TSymmetry::NormSym;
    return TemplateBytes(grid);
}

} // namespace qlx
