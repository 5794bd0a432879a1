#pragma once
// The state every picture renderer of the grid shares: which picture is
// drawn, whether it has side labels, numbers and a copyright line, and the
// grid fields it changes for its duration, put back when it ends on every
// path (also when drawing fails), before any message is shown.

#include "base/Exceptions.h"
#include "base/PuzzleTypes.h"

#include <QString>

#include <memory>

namespace qlx {

class TGrid;

// Raised when a picture cannot be allocated; the caller shows NoMemoryText.
class EOutOfResources : public Exception {
public:
    EOutOfResources()
        : Exception(QStringLiteral("Out of system resources"))
    {
    }
};

// The caption and text of the memory message of picture exports.
QString ExportCaption();
QString NoMemoryText();

// The grid that draws a picture and what it draws there: letter and keyword
// grids come from temporary grids that live as long as this. A keyword grid
// of a puzzle without keywords raises EExportError.
struct TPictureSource {
    std::unique_ptr<TGrid> temp;
    TGrid* grid = nullptr;
    TExportWhat what = ExpPuzzle;
};
TPictureSource PictureSource(TGrid& grid, TExportWhat copy);

class TRenderScope {
public:
    // Saves the fields and puts the grid into the picture state of copy:
    // views, numbers, side labels, copyright line, no clipping, not a window.
    TRenderScope(TGrid& grid, TExportWhat copy);
    ~TRenderScope();
    TRenderScope(const TRenderScope&) = delete;
    TRenderScope& operator=(const TRenderScope&) = delete;

    bool Puzzle = false; // the empty puzzle with its numbers
    bool Sides = false; // side labels add a column and a row
    bool Copyright = false; // the copyright line below the grid
    int Cols = 0; // cell columns and rows including the labels
    int Rows = 0;
    // The picture cell size in hundredths of a millimetre.
    int SizeHmm = 0;

private:
    TGrid& m_grid;
    TGridSizeRec m_ratios;
    uint8_t m_fontStyle;
    int m_cellSize, m_printSgn, m_aHeight;
    bool m_puzView, m_solView, m_editView, m_numbered, m_sides, m_label, m_window, m_noClip;
};

} // namespace qlx
