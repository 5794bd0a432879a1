#pragma once
// Our own modal dialogs run through ExecModal, so that tests answer them
// through a responder (set the dialog's controls, press its buttons, return
// its result) instead of a nested event loop. The program shows them.

#include <functional>

class QDialog;
class QString;

namespace qlx {

// Answers a dialog in place of exec(): the dialog result it ends with.
using TModalResponder = std::function<int(QDialog&)>;
// Installs a responder (none: the dialogs are shown) and returns the
// previous one.
TModalResponder SetModalResponder(TModalResponder responder);
// Runs the dialog modally, or hands it to the installed responder. Without
// a display (and no responder) nobody could answer it: it is not shown, the
// error output says so, and it ends as cancelled.
int ExecModal(QDialog& dialog);

// Whether a dialog of that title cannot be shown for want of a display;
// when so, the error output says it. Callers take it as cancelled.
bool NoDisplayFor(const QString& title);

} // namespace qlx
