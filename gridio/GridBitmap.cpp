// The small previews of the new-puzzle wizard: the solution picture sized
// to an image control.

#include "grid/Grid.h"

#include <QImage>

#include <algorithm>

namespace qlx {

QImage TGrid::GetPreviewBitmap(int imageHeight)
{
    const TColor oldBack = Look().FDefClueBackCol;
    const bool oldInSol = Look().ClueSquaresInSol;
    Look().FDefClueBackCol = 0x808080;
    Look().ClueSquaresInSol = true;
    struct Restore {
        TGrid* g;
        TColor back;
        bool inSol;
        ~Restore()
        {
            g->Look().FDefClueBackCol = back;
            g->Look().ClueSquaresInSol = inSol;
        }
    } restore{this, oldBack, oldInSol};
    const int usable = std::max(1, imageHeight - 6);
    const int res = std::max(1, int(int64_t(usable) * 2540 / (int64_t(MaxDim()) * std::max(1, Look().SolSize))));
    return GetBitmap(ExpSolution, res, -1, false, TColorDepth::cd24bit);
}

} // namespace qlx
