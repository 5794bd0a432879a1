#pragma once
// The model square of the square-properties dialog: a copy of the cursor
// square that the dialog edits, with one flag per property the user changed,
// so that applying it to a selection copies only those properties and leaves
// every square's own settings alone elsewhere.

#include "grid/Squares.h"

namespace qlx {

class TPropSquare : public TSquare {
public:
    explicit TPropSquare(TGrid* grid);

    // The dialog may show a clue-square kind on this plain model square.
    void SetModelKind(TBlock kind) { BType = kind; }

    // Clears the change flags the dialog sets while it is filled.
    void SetUnchanged();

    // Copies the changed properties onto s (the caller has already turned s
    // into a clue square, a plain square or a void as the kind asks).
    void SetSame(TSquare& s) const;

    // A clue-square kind shows its colours or picture and "MUESTRA"; the
    // other kinds draw as the grid's squares do.
    void Draw(int cellSize, int letterHeight, TCanvas& canvas) override;
    // One of the dialog's previews, width x height pixels: the square in
    // the puzzle view (with its number) or in the solution view, drawn at
    // the preview's size with the grid's font. The grid's view is restored.
    void DrawPreview(TCanvas& canvas, int width, int height, bool solution);

    bool ChangedSqType = false;
    bool ChangedVisible = false;
    bool ChangedBold = false;
    bool ChangedItalic = false;
    bool ChangedShape = false;
    bool ChangedRightNumber = false;
    bool ChangedCircleCol = false;
    bool ChangedSolFormat = false;
    bool ChangedPuzFormat = false;
    bool ChangedPuzzleBlank = false;
    bool ChangedNoNumber = false;
    bool ChangedDefNum = false;
    bool ChangedLetterText = false;
    bool ChangedLeftNumber = false;
    bool ChangedPic = false;
    bool ChangedRebus = false;
    bool ChangedLocked = false;
    bool ChangedBackColor = false;
    // Whether the text/block and background colour boxes have an entry
    // chosen: a box cleared because the selection disagrees leaves each
    // square's own colour.
    bool ForeColorChosen = true;
    bool BackColorChosen = true;
};

// The selected squares that disagree with the cursor square, per control of
// the dialog: such a control starts mixed (grey, released or without entry).
struct TPropMixed {
    bool Kind = false;
    bool BackColor = false;
    bool ForeColor = false;
    bool Italic = false;
    bool Bold = false;
    bool PuzVis = false;
    bool NoNumberAc = false;
    bool NoNumberDn = false;
    bool BlankPuz = false;
    bool Locked = false;
    bool SolFormat = false;
};

// Compares the selected squares with the model square.
TPropMixed MixedProperties(const TGrid& grid, const TSquare& model);

} // namespace qlx
