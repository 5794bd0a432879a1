#pragma once
// One-time hints: short explanations the user may switch off for good. A hint
// is switched off either by bits of a 32-bit mask or by name; the main window
// saves both with its settings.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace qlx {

// Buttons of a hint: with HINT_CANCEL a Cancel button stands beside OK (the
// hint then asks for a decision).
constexpr int HINT_OK = 0;
constexpr int HINT_CANCEL = 0x2;

// The answer of a hint window whose "&No me muestre nuevamente" button was
// pressed; ShowHintDlg switches the hint off and reports OK.
constexpr int IDHINTOFF = 100;

struct HintRequest {
    QString caption;
    QString text;
    int32_t msgBit = -1;
    QString msgKey;
    int buttons = HINT_OK;
    int helpContext = 0;
};

// What shows a hint and returns IDOK, IDCANCEL or IDHINTOFF. The widget layer
// installs the hint window; without one, hints go to the message-box
// responder (MB_OK or MB_OKCANCEL), which may also answer IDHINTOFF.
using HintPresenter = std::function<int(const HintRequest&)>;
HintPresenter SetHintPresenter(HintPresenter presenter);

// The hints switched off.
uint32_t HintsOffMask();
void SetHintsOffMask(uint32_t mask);
QStringList HintsOffNames();
void SetHintsOffNames(const QStringList& names);
bool IsHintOff(int32_t msgBit, const QString& msgKey);
void SwitchHintOff(int32_t msgBit, const QString& msgKey);

// Shows the hint unless it is switched off (then IDOK at once). While another
// hint is showing, an information hint answers IDOK and a hint that asks for
// a decision answers IDCANCEL: nobody decides for the user.
int ShowHintDlg(const QString& caption, const QString& text, int32_t msgBit, const QString& msgKey,
                int buttons = HINT_OK, int helpContext = 0);
// Whether a hint is showing now (main thread): a hint asked for meanwhile
// would not be seen, so a caller that must be heard asks again later.
bool HintShowing();

// What takes the hint window down before the user answers it (the widget
// layer installs it with its window); the hint then answers IDOK.
using HintCloser = std::function<void()>;
HintCloser SetHintCloser(HintCloser closer);
// Closes the hint showing now when it is the one named (by bit, or by key
// when msgBit is -1): a hint that describes work in progress goes when the
// work ends, however it ended.
void CloseHint(int32_t msgBit, const QString& msgKey);

} // namespace qlx
