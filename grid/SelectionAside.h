#pragma once
// The user's selection set aside while a command that only looks draws or
// writes the puzzle without it (a picture, a print, an export), and given
// back with the cursor however the command ends: the next Delete acts on
// what the user chose.

#include "grid/Grid.h"

namespace qlx {

class TSelectionAside {
public:
    explicit TSelectionAside(TGrid& grid)
        : m_grid(grid)
        , m_marks(grid.Marks())
    {
        grid.ClearSelection();
    }
    ~TSelectionAside() { m_grid.RestoreMarks(m_marks); }
    TSelectionAside(const TSelectionAside&) = delete;
    TSelectionAside& operator=(const TSelectionAside&) = delete;

private:
    TGrid& m_grid;
    TGridMarks m_marks;
};

} // namespace qlx
