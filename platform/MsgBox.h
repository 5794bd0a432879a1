#pragma once
// The common message box of both programs. Logic code calls MsgBox with the
// Windows-style icon and button flags; the answer comes from the installed
// responder: the widget layer installs one that shows a real box, tests
// install one that answers from a script.

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace qlx {

// Button sets (low nibble).
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x2;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
constexpr uint32_t MB_RETRYCANCEL = 0x5;
constexpr uint32_t MB_TYPEMASK = 0xF;
// Icons.
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONSTOP = MB_ICONERROR;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;
constexpr uint32_t MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONMASK = 0xF0;
// Default button.
constexpr uint32_t MB_DEFBUTTON1 = 0x000;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;
constexpr uint32_t MB_DEFMASK = 0xF00;
// Modality (all boxes are application-modal here; kept so callers compile).
constexpr uint32_t MB_APPLMODAL = 0x0000;
constexpr uint32_t MB_SYSTEMMODAL = 0x1000;
constexpr uint32_t MB_TASKMODAL = 0x2000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MsgBoxRequest {
    QString text;
    QString caption;
    uint32_t flags = 0;
    void* owner = nullptr; // the owner window of MsgBoxWnd, or null
    // Buttons of the box's own (result, caption) in display order, in place
    // of the set the flags name; the first is the default.
    std::vector<std::pair<int, QString>> buttons;
};

// The buttons of a flag set, in display order, and the one pressed by Enter.
std::vector<int> MsgBoxButtons(uint32_t flags);
int MsgBoxDefaultButton(uint32_t flags);

class IMsgBoxResponder {
public:
    virtual ~IMsgBoxResponder() = default;
    virtual int Answer(const MsgBoxRequest& request) = 0;
};

// Installs the responder used by MsgBox; returns the previous one. The caller
// keeps ownership. With none installed, MsgBox answers the default button.
IMsgBoxResponder* SetMsgBoxResponder(IMsgBoxResponder* responder);
IMsgBoxResponder* MsgBoxResponder();

int MsgBox(const QString& text, const QString& caption, uint32_t flags);
int MsgBoxWnd(void* owner, const QString& text, const QString& caption, uint32_t flags);
// A box described in full (its own buttons included).
int MsgBoxAsk(const MsgBoxRequest& request);

// A scripted responder for tests: answers queued replies in order, otherwise
// the default button, and records every box it was asked.
class TestMsgBoxResponder : public IMsgBoxResponder {
public:
    int Answer(const MsgBoxRequest& request) override;

    void Queue(int answer) { m_answers.push_back(answer); }
    void Clear()
    {
        m_answers.clear();
        m_asked.clear();
    }
    const std::vector<MsgBoxRequest>& Asked() const { return m_asked; }
    // Optional hook that decides instead of the queue (returns 0 to fall back).
    std::function<int(const MsgBoxRequest&)> decide;

private:
    std::vector<int> m_answers;
    std::vector<MsgBoxRequest> m_asked;
};

} // namespace qlx
