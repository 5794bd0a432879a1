#pragma once
// The window a user sees while an outside program they wait for runs.

namespace qlx {

// Shows a modal progress window with "Cancelar" for every program run
// through RunOutsideProgram.
void InstallOutsideWaitWindow();

} // namespace qlx
