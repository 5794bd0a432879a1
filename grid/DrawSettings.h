#pragma once
// Settings of the main window that every grid picture reads, and the
// metafile canvases that a picture export hands to square drawing while it
// draws into an old-style metafile. The main window fills them at start and
// when the preferences change; off-screen grids and tests read the defaults.

#include "base/PuzzleTypes.h"

namespace qlx {

class TCanvas;

struct TGridDrawSettings {
    TColor SelCol = 0x80FFFF; // background of selected squares
    TColor SelColTxt = 0x80; // text on selected squares, selected blocks
    TColor SelectedSelCol = 0xFFFF00; // squares painted as the current fill selection
    TColor PuzVisColor = 0xFF0000; // given letters in the edit view
    TColor ThemeFillCol = 0x808000; // theme words
    TColor NewClueSqCol = 0xFF; // clue squares still holding the default line
    bool ThemeColBold = true; // bit 0 of the theme options
    bool ThemeColColored = true; // bit 1 of the theme options
    TColor CursorColour = 0x0000FF;
    TColor SelKeyCol = 0x0000FF; // the selected keyword and the one being drawn
    bool SmoothCursorDrawing = true;
    // A custom visual style's label text colour for side labels on screen;
    // clNone while no such style is active.
    TColor StyleLabelColor = clNone;

    // Set only while a picture is drawn into an old-style metafile: the
    // canvas on which text widths are measured, and the one on which text is
    // left-aligned and centred by hand.
    TCanvas* MetaTextCanvas = nullptr;
    TCanvas* MetaCentreCanvas = nullptr;
};

// The one instance (main thread only).
TGridDrawSettings& GridDrawSettings();

} // namespace qlx
