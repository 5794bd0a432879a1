#pragma once
// The message-box responder of the real programs: shows a QMessageBox.

#include "platform/MsgBox.h"

namespace qlx {

class QtMsgBoxResponder : public IMsgBoxResponder {
public:
    int Answer(const MsgBoxRequest& request) override;
};

// Installs a QtMsgBoxResponder for the rest of the process.
void InstallQtMsgBoxResponder();

} // namespace qlx
