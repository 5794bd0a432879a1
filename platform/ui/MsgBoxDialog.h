#pragma once
// The message-box responder of the real programs: shows a QMessageBox.

#include "platform/MsgBox.h"

#include <QStringList>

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
// No screen can be reached: no window system is chosen and neither an X
// nor a Wayland display is named. The toolkit would end the program at
// its start with a message of its own; the programs say why in theirs.
bool NoScreenReachable();

// Writes lines to the error output (a message without a screen, a dialog
// not shown). While a TErrorOutputCopy lives, they are also kept in its
// list: a request another start sent hears what its run told.
void TellErrorOutput(const QStringList& lines);
class TErrorOutputCopy {
public:
    explicit TErrorOutputCopy(QStringList& into);
    ~TErrorOutputCopy();
    TErrorOutputCopy(const TErrorOutputCopy&) = delete;
    TErrorOutputCopy& operator=(const TErrorOutputCopy&) = delete;

private:
    QStringList* m_previous;
};

} // namespace qlx
