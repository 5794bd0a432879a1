/*
 * Turns message box flags into a button list and a default answer, and hands each question to the
 * single installed responder. MsgBox goes through MsgBoxWnd, which packs its arguments into a
 * request, while MsgBoxAsk passes on one already filled. Both fetch the shared responder pointer
 * first and work out a default themselves when it is null.
 */
#include "platform/MsgBox.h"

#include <QMutex>
#include <QMutexLocker>

namespace qlx {

namespace {
IMsgBoxResponder* g_responder = nullptr;
QMutex g_responderLock;
} // namespace

std::vector<int> MsgBoxButtons(uint32_t flags)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int MsgBoxDefaultButton(uint32_t flags)
{
    const auto buttons = MsgBoxButtons(flags);
    // The field holds a zero-based position: MB_YESNO | MB_DEFBUTTON2 is 0x104, so index 1 gives
    // IDNO. MB_DEFBUTTON3 on that pair gives 2, past the end, and falls back to IDYES.
    const size_t index = (flags & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

IMsgBoxResponder* SetMsgBoxResponder(IMsgBoxResponder* responder)
{
    QMutexLocker lock(&g_responderLock);
    IMsgBoxResponder* old = g_responder;
    g_responder = responder;
    return old;
}

IMsgBoxResponder* MsgBoxResponder()
{
    QMutexLocker lock(&g_responderLock);
    return g_responder;
}

int MsgBoxWnd(void* owner, const QString& text, const QString& caption, uint32_t flags)
{
    MsgBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.flags = flags;
    request.owner = owner;
    IMsgBoxResponder* responder = MsgBoxResponder();
    if (!responder)
        return MsgBoxDefaultButton(flags);
    // The lock was released inside MsgBoxResponder, so an answer may itself open a box or change
    // the responder without deadlock.
    return responder->Answer(request);
}

int MsgBoxAsk(const MsgBoxRequest& request)
{
    IMsgBoxResponder* responder = MsgBoxResponder();
    if (!responder)
        return request.buttons.empty() ? MsgBoxDefaultButton(request.flags) : request.buttons.front().first;
    return responder->Answer(request);
}

int MsgBox(const QString& text, const QString& caption, uint32_t flags)
{
    return MsgBoxWnd(nullptr, text, caption, flags);
}

int TestMsgBoxResponder::Answer(const MsgBoxRequest& request)
{
    m_asked.push_back(request);
    // A nonzero result from the hook leaves the queue untouched; 0 goes on to it.
    if (decide) {
        if (int r = decide(request))
            return r;
    }
    if (!m_answers.empty()) {
        const int r = m_answers.front();
        m_answers.erase(m_answers.begin());
        return r;
    }
    return request.buttons.empty() ? MsgBoxDefaultButton(request.flags) : request.buttons.front().first;
}

} // namespace qlx
