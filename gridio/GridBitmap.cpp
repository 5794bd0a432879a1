// Bitmap pictures of the grid: the solution at a resolution, and the small
// previews of the new-puzzle wizard.

#include "grid/Grid.h"

#include "platform/PainterCanvas.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace qlx {

QImage TGrid::GetBitmap(int res)
{
    // Everything the picture changes is put back, also after an error.
    struct Saved {
        TGrid* g;
        int cellSize, lines;
        bool sol, puz, numbered, window, noClip, sides, copyright;
        int printSgn;
        ~Saved()
        {
            g->FSizeRatios.Lines = lines;
            g->SolutionView = sol;
            g->FPuzView = puz;
            g->Numbered = numbered;
            g->IsWindow = window;
            g->NoClip = noClip;
            g->NumberedSides = sides;
            g->CopyrightLabelShown = copyright;
            g->PrintSgn = printSgn;
            g->SetCellSize(cellSize);
        }
    } saved{this, CellSize, FSizeRatios.Lines, SolutionView, FPuzView, Numbered, IsWindow, NoClip, NumberedSides,
            CopyrightLabelShown, PrintSgn};

    const int cell = std::max(1, int(std::lround(double(res) * SolSize / 2540.0)));
    if (UseLines)
        FSizeRatios.Lines = 1;
    IsWindow = false;
    FPuzView = false;
    SolutionView = true;
    Numbered = false;
    NoClip = true;
    // A solution picture has no side labels and no copyright line.
    NumberedSides = false;
    CopyrightLabelShown = false;
    PrintSgn = 1;
    SetCellSize(cell);

    QImage image(GridPixelWidth(), GridPixelHeight(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        PainterCanvas canvas(&image);
        DrawPicture(canvas, TDrawTarget::Bitmap);
    }
    return image.convertToFormat(QImage::Format_RGB888);
}

QImage TGrid::GetPreviewBitmap(int imageHeight)
{
    const TColor oldBack = FDefClueBackCol;
    const bool oldInSol = ClueSquaresInSol;
    FDefClueBackCol = 0x808080;
    ClueSquaresInSol = true;
    struct Restore {
        TGrid* g;
        TColor back;
        bool inSol;
        ~Restore()
        {
            g->FDefClueBackCol = back;
            g->ClueSquaresInSol = inSol;
        }
    } restore{this, oldBack, oldInSol};
    const int usable = std::max(1, imageHeight - 6);
    const int res = std::max(1, int(int64_t(usable) * 2540 / (int64_t(MaxDim()) * std::max(1, SolSize))));
    return GetBitmap(res);
}

} // namespace qlx
