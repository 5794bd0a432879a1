#pragma once
// Process-wide state of one run of the setup program: the silent flag, the
// boxes it shows (standard error in a silent run) and whether anything
// failed, which sets the exit status.

#include <QString>

#include <cstdint>

namespace qlx {

bool SetupSilent();
void SetSetupSilent(bool silent);

// Whether an error was reported in this run.
bool SetupFailed();
void SetSetupFailed(bool failed);

// A message box of the setup. A silent run shows none: the caption and text
// go to standard error and the default button is the answer. An error or
// stop icon marks the run as failed.
int SetupBox(const QString& text, const QString& caption, uint32_t flags);

// The installed main program and the uninstaller, executables without
// extension in the install folder.
QString MainProgramName();
QString UninstallProgramName();
// The setup program's own name in its source folder; never installed.
QString SetupProgramName();

// The folder of an install for all users: the folder of the machine hive
// when QLX_MACHINE_HIVE names one, else the program-files folder plus the
// product-name root. Its "machine.reg" is the hive the installed program
// reads.
QString MachineInstallFolder();

// Points the machine hive of this process at folder/machine.reg, unless the
// environment names one already.
void UseMachineHiveIn(const QString& folder);

} // namespace qlx
