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

// The program runs without a screen: no window can be answered there, so
// message boxes and hints are told on the error output and take their
// default. The program sets it at start from DisplaylessPlatform (the
// offscreen or minimal platform).
void SetNoDisplay(bool noDisplay);
bool NoDisplay();
bool DisplaylessPlatform();

} // namespace qlx
