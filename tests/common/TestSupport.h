#pragma once
// Shared helpers of the test executables.

#include "platform/MsgBox.h"

#include <QString>

namespace qlx::test {

// The message-box responder installed by the test main; cleared before
// every test.
TestMsgBoxResponder& MsgBoxes();

// A fresh temporary folder for the current test (removed at exit).
QString TempDir();

// Path of a file under tests/data.
QString DataFile(const QString& name);
// Path of a file under the build's tests folder.
QString BinaryFile(const QString& name);

} // namespace qlx::test
