#include "shell/DefaultTemplate.h"

#include "grid/Grid.h"
#include "gridio/FileHeader.h"

#include <QBuffer>

#include <functional>

namespace qlx {

namespace {

// Fixed values where a new grid would draw or measure its own, so the file
// is the same on every build.
void SetFixedValues(TGrid& grid)
{
    grid.ClueSettings().UnNumberedClueKey = 0;
    grid.Layout().CellSize = 25;
    grid.FileState().FName.clear();
    grid.FileState().Fileformat = kNativeFileVersion;
}

QByteArray WriteTemplate(TGrid& grid)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    WriteFileHeader(buf);
    grid.Save(buf, true);
    return bytes;
}

// The clue lists of a new crossword: bold headings, direction letters,
// bold numbers with a period, and the gaps around them.
void SetClueListLayout(TGrid& grid)
{
    TCluePropRec& p = grid.ClueSettings().ClueProps;
    p.AcrossText = QStringLiteral("Horizontales");
    p.DownText = QStringLiteral("Verticales");
    p.HeadStyle = HeadBold;
    p.AText = QLatin1Char('H');
    p.DText = QLatin1Char('V');
    p.SeeText = QStringLiteral("Ver");
    p.NumBold = true;
    p.NumPeriod = true;
    p.NumSpace = 200; // hundredths of a millimetre
    p.BetweenSpace = 100;
}

QByteArray TemplateBytes(int side, const std::function<void(TGrid&)>& setUp)
{
    TGrid grid(side, side);
    SetFixedValues(grid);
    SetClueListLayout(grid);
    // A crossword's blocks usually keep the half-turn symmetry.
    grid.EditRules().Sym = TSymmetry::NormSym;
    // The letters a puzzle made from the template counts as its own: unused
    // letters, pangram fills, the random letters of a word search and the
    // code of a coded puzzle are reckoned against them.
    grid.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (setUp)
        setUp(grid);
    return WriteTemplate(grid);
}

} // namespace

QByteArray DefaultTemplateBytes()
{
    return TemplateBytes(kDefaultTemplateSide, {});
}

QByteArray SudokuTemplateBytes()
{
    TGrid grid(kSudokuTemplateSide, kSudokuTemplateSide);
    SetFixedValues(grid);
    grid.SetSudoku();
    grid.FileState().OrigTemplate.clear();
    grid.Look().ThickBorder = true;
    grid.EditRules().NoBars = true;
    grid.Kind().AlphabetW = QStringLiteral("123456789");
    grid.MakeSudokuGrid(3, 3);
    return WriteTemplate(grid);
}

QStringList BuiltInTemplateNames()
{
    return {QStringLiteral("American"),   QStringLiteral("Barred"), QStringLiteral("Clues in squares"),
            QStringLiteral("Coded"),      QStringLiteral("Shape"),  QStringLiteral("Standard"),
            QStringLiteral("Word Search")};
}

QByteArray BuiltInTemplateBytes(const QString& name)
{
    if (name == QStringLiteral("American") || name == QStringLiteral("Standard"))
        return TemplateBytes(15, {});
    if (name == QStringLiteral("Barred"))
        return TemplateBytes(13, [](TGrid& g) { g.EditRules().NoBlocks = true; });
    if (name == QStringLiteral("Clues in squares"))
        return TemplateBytes(11, [](TGrid& g) {
            // Arrow words: a block key makes a clue square; no symmetry; the
            // clues sit in the grid, so no numbers; printed cells of 16 mm
            // hold two lines of clue text, larger ones on screen too.
            g.SetDefClueBlock(true);
            g.EditRules().Sym = TSymmetry::NoSym;
            g.ClueSettings().Numbering = TNumberingMethod::NoNumbers;
            g.Look().PuzSize = 1600;
            g.Layout().CellSize = 40;
        });
    if (name == QStringLiteral("Coded"))
        return TemplateBytes(15, [](TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::ByLetter; });
    if (name == QStringLiteral("Shape"))
        return TemplateBytes(15, [](TGrid& g) { g.EditRules().Sym = TSymmetry::NoSym; });
    if (name == QStringLiteral("Word Search"))
        return TemplateBytes(15, [](TGrid& g) {
            g.SetWordSearch();
            g.EditRules().Sym = TSymmetry::NoSym;
        });
    return QByteArray();
}

} // namespace qlx
