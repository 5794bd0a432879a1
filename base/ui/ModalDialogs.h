#pragma once
// Our own modal dialogs run through ExecModal, so that tests answer them
// through a responder (set the dialog's controls, press its buttons, return
// its result) instead of a nested event loop. The program shows them.

#include <functional>

class QDialog;

namespace qlx {

// Answers a dialog in place of exec(): the dialog result it ends with.
using TModalResponder = std::function<int(QDialog&)>;
// Installs a responder (none: the dialogs are shown) and returns the
// previous one.
TModalResponder SetModalResponder(TModalResponder responder);
// Runs the dialog modally, or hands it to the installed responder.
int ExecModal(QDialog& dialog);

} // namespace qlx
