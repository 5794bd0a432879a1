#pragma once
// Window helpers: fitting a window into its monitor, bringing it to the
// front, and its placement in a settings file.

#include "base/WindowPlacement.h"

#include <QList>
#include <QString>

class QMargins;
class QRect;
class QScreen;
class QWidget;

namespace qlx {

class TSettingFile;

// The window manager's frame around the window: its own once it is framed,
// before that the frame of another window of the program (none: zero).
QMargins FrameMargins(const QWidget* form);
// The window (of the widget) with its frame, on the screen: as the window
// system last told it, even where the window manager framed the window
// without moving it.
QRect FrameGeometry(const QWidget* form);

// Moves and shrinks the window into the work area of the monitor (none: the
// window's own).
void FitFormToMonitor(QWidget* form, QScreen* monitor = nullptr);

// Centres the window on the work area of the monitor of its owner (the
// primary monitor without one).
void CentreOnScreen(QWidget* form);

// Puts the window beside its owner at the height top (screen
// coordinates): right of the owner where it fits on the owner's monitor,
// else left of it, and wholly on that monitor's work area in any case.
void PlaceBeside(QWidget* form, QWidget* owner, int top);

// A window a command of owner opens: put where it covers nothing of owner
// (beside it, else below or above it, else narrowed or shortened down to its
// minimum, else beside the owner moved to the screen's edge) unless it is
// already showing clear of it, so it never covers the controls it works for.
void KeepClearOf(QWidget* form, QWidget* owner);

// Brings the window to the front; False when it already was the active one.
bool ForceForeground(QWidget* window);

// Shows a modeless window beside the open modal dialog (if any) and brings
// it to the front. Qt blocks every window outside the modal one's chain of
// transient parents, so it becomes the modal one's transient child and keeps
// taking input.
void ShowBesideModal(QWidget* window);

// Writes the window's bounds as "Sz " + name.
void SaveSize(TSettingFile& settings, QWidget* form, const QString& name);
// Restores the bounds saved as "Sz " + name, keeping the current height when
// widHi holds "H" and the current width when it holds "W"; then each panel i
// from "PP " + name (i = 0) or "PP" + i + " " + name; finally fits the window
// into its monitor. Nothing changes when the value does not exist; a broken
// value stops quietly, a broken panel value is passed over.
void GetSize(TSettingFile& settings, QWidget* form, const QString& name, const QString& widHi = QString(),
             const QList<QWidget*>& panels = {});

// Placements in the program's store (base/WindowPlacement.h), in pixels of
// the screen's resolution at start-up.
//
// Writes the window's bounds as "Pos " + name and each panel that is given
// (panel2 only together with panel); nothing without a store.
void SaveSize(QWidget* form, const QString& name, QWidget* panel = nullptr, QWidget* panel2 = nullptr);
// Puts back the bounds saved as "Pos " + name: the window keeps its current
// height when widHi holds "H" and its current width when it holds "W"; each
// panel with a value of its own is restored, one without keeps its bounds.
// Then the window is fitted into the work area of the monitor that holds
// the largest part of it (or the nearest one). False, and nothing changed,
// when the value is missing or damaged.
bool GetSize(QWidget* form, const QString& name, const QString& widHi = QString(), QWidget* panel = nullptr,
             QWidget* panel2 = nullptr);
// Puts back only the saved width and height and fits the window into its
// monitor.
bool GetSizeOnly(QWidget* form, const QString& name);

// The monitors of the running program, for the placement's monitor choice.
QList<TMonitorArea> CurrentMonitorAreas();

} // namespace qlx
