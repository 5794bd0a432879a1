#pragma once
// Ports through which the grid model reaches the layers above it. The upper
// layer installs them (the puzzle window and the grid widget); off-screen
// grids and tests run with none installed or with fakes, so every call site in
// the model checks for null.

#include "base/PuzzleTypes.h"

#include <QPoint>
#include <QRect>
#include <QString>

namespace qlx {

class TSquare;

// What the grid's widget does for the model: repaint, scroll, zoom and the
// screen's colours.
class IGridView {
public:
    virtual ~IGridView() = default;

    // Repaints the cells in the inclusive cell range (1-based columns and rows).
    virtual void RedrawCells(const QRect& cells) = 0;
    // Repaints the whole grid (lines, squares and overlays).
    virtual void RedrawAll() = 0;
    // Hides / shows the cursor at the model's cursor square.
    virtual void EraseCursor() = 0;
    virtual void DrawCursor() = 0;

    // Scrolling of the parent puzzle window, in its client pixels. False when
    // the grid is not inside a scrolling window (nothing to scroll).
    struct TScrollState {
        QRect CellRect;   // the cursor cell in the parent's client coordinates
        int ClientWidth = 0;
        int ClientHeight = 0;
        int Margin = 0;   // the puzzle window's margin around the grid
        int HorzPos = 0;  // current scroll positions
        int VertPos = 0;
    };
    virtual bool ScrollState(const QRect& cellInGrid, TScrollState& state) = 0;
    virtual void SetScrollPos(Qt::Orientation orientation, int pos) = 0;
    // Moves the mouse pointer to a point of the grid and lets pending input be
    // processed (after a scroll caused by a mouse press).
    virtual void MoveMouseTo(const QPoint& gridPoint) = 0;

    // Re-applies the window's zoom after a change of the puzzle kind.
    virtual void ApplyZoom() = 0;
    // The grid took a new screen cell size: the control takes the grid's
    // picture size (TGrid::GridPixelWidth/Height) and the window shows or
    // hides the copyright line (TGrid::CopyrightLabelShown).
    virtual void ZoomChanged() {}
    // The screen's window-text colour (the default grid colour).
    virtual TColor WindowTextColor() const = 0;
};

// Services of the main window and the puzzle window that the model uses.
class IGridHost {
public:
    virtual ~IGridHost() = default;

    // The main window's default for showing square numbers.
    virtual bool DefShowNumbers() const = 0;
    // Puzzle windows are being made hidden, only to be exported, converted
    // or previewed: the screen zoom is left alone.
    virtual bool MakeHiddenMDI() const { return false; }
    // Caption of the main window's direction button.
    virtual void SetDirectionButton(const QString& caption) = 0;
    // The grid-checker panel of the status bar: a lock glyph in a font, or an
    // empty text to clear it.
    virtual void SetLockPanel(const QString& text, const QString& fontName, int pointSize) = 0;
    // The cursor moved: the status bar shows the square under it.
    virtual void CursorStatusChanged() = 0;
    // The puzzle window hides its clue menu (puzzles without clues).
    virtual void HideClueMenu() = 0;
    // A text in the main window's status bar.
    virtual void StatusMsg(const QString& text) = 0;
    // The one-time hint dialog: shown unless the user chose not to see the
    // hint with this key again.
    virtual void ShowHintOnce(const QString& caption, const QString& text, const QString& hintKey,
                              int helpTopic) = 0;
    // The main window's setting that keeps written clues on their squares
    // when the letters change.
    virtual bool NoOrphaning() const = 0;
    // The puzzle window's running fill engine is a vocabulary filler.
    virtual bool VocabFillRunning() const = 0;
};

// One call per dialog that a grid operation opens; each returns plain data.
// Operations that open dialogs add their calls here; with no dialogs port
// installed such an operation behaves as if the dialog was cancelled.
class IGridDialogs {
public:
    virtual ~IGridDialogs() = default;
};

} // namespace qlx
