#pragma once
// Runs a menu command: a silent abort ends it, any other error is shown in
// a message box under the command's caption.

#include "base/Exceptions.h"
#include "platform/MsgBox.h"

namespace qlx {

template <class Fn> void RunMenuCommand(const QString& caption, Fn fn)
{
    try {
        fn();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), caption, MB_ICONERROR);
    }
}

} // namespace qlx
