#pragma once
// The clue-database windows' link to the main window: its pool, folders,
// settings and puzzles.

class QWidget;

namespace qlx {

class TMain;

// Installs the host bound to main (once; it goes with the window).
void InstallMainClueDbHost(TMain& main);

} // namespace qlx
