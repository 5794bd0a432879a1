#pragma once
// Window helpers: fitting a window into its monitor, bringing it to the
// front, and its placement in a settings file.

#include <QList>
#include <QString>

class QScreen;
class QWidget;

namespace qlx {

class TSettingFile;

// Moves and shrinks the window into the work area of the monitor (none: the
// window's own).
void FitFormToMonitor(QWidget* form, QScreen* monitor = nullptr);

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

} // namespace qlx
