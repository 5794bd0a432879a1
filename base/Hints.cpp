/*
 * Shows hints one at a time and remembers which are switched off, by mask bit or by name.
 * ShowHintDlg consults that memory, passes the request to the installed presenter or else to
 * MsgBox, and turns an IDHINTOFF answer into a SwitchHintOff. g_lock guards the mask, the names
 * and both callbacks; g_showing and g_current are read and written without it, so ShowHintDlg,
 * HintShowing and CloseHint belong on the main thread.
 */
#include "base/Hints.h"

#include "platform/MsgBox.h"

#include <QMutex>
#include <QMutexLocker>

namespace qlx {

namespace {

QMutex g_lock;
uint32_t g_mask = 0;
QStringList g_names;
HintPresenter g_presenter;
HintCloser g_closer;
bool g_showing = false; // hints are shown on the main thread only
HintRequest g_current; // the hint showing, while g_showing

} // namespace

HintPresenter SetHintPresenter(HintPresenter presenter)
{
    QMutexLocker lock(&g_lock);
    HintPresenter old = std::move(g_presenter);
    g_presenter = std::move(presenter);
    return old;
}

uint32_t HintsOffMask()
{
    QMutexLocker lock(&g_lock);
    return g_mask;
}

void SetHintsOffMask(uint32_t mask)
{
    QMutexLocker lock(&g_lock);
    g_mask = mask;
}

QStringList HintsOffNames()
{
    QMutexLocker lock(&g_lock);
    return g_names;
}

void SetHintsOffNames(const QStringList& names)
{
    QMutexLocker lock(&g_lock);
    g_names = names;
}

bool IsHintOff(int32_t msgBit, const QString& msgKey)
{
    QMutexLocker lock(&g_lock);
    // With -1 the name decides. Otherwise one common bit is enough: msgBit 0x6 against mask 0x2
    // leaves 0x2, so the hint is off.
    if (msgBit != -1)
        return (g_mask & uint32_t(msgBit)) != 0;
    return g_names.contains(msgKey);
}

void SwitchHintOff(int32_t msgBit, const QString& msgKey)
{
    QMutexLocker lock(&g_lock);
    if (msgBit != -1)
        g_mask |= uint32_t(msgBit);
    else if (!g_names.contains(msgKey))
        g_names += msgKey;
}

bool HintShowing()
{
    return g_showing;
}

HintCloser SetHintCloser(HintCloser closer)
{
    QMutexLocker lock(&g_lock);
    HintCloser old = std::move(g_closer);
    g_closer = std::move(closer);
    return old;
}

void CloseHint(int32_t msgBit, const QString& msgKey)
{
    if (!g_showing)
        return;
    const bool same = msgBit != -1 ? g_current.msgBit == msgBit : g_current.msgBit == -1 && g_current.msgKey == msgKey;
    if (!same)
        return;
    // Called from a copy, after the lock is released: QMutex is not recursive by default, so a
    // closer that came back to SetHintCloser or IsHintOff would deadlock.
    HintCloser closer;
    {
        QMutexLocker lock(&g_lock);
        closer = g_closer;
    }
    if (closer)
        closer();
}

int ShowHintDlg(const QString& caption, const QString& text, int32_t msgBit, const QString& msgKey, int buttons,
                int helpContext)
{
    if (IsHintOff(msgBit, msgKey))
        return IDOK;
    const bool decision = (buttons & HINT_CANCEL) != 0;
    if (g_showing)
        return decision ? IDCANCEL : IDOK;

    HintPresenter presenter;
    {
        QMutexLocker lock(&g_lock);
        presenter = g_presenter;
    }
    const HintRequest request{caption, text, msgBit, msgKey, buttons, helpContext};
    g_showing = true;
    g_current = request;
    int result;
    // An exception must clear g_showing too, or every later hint would be answered without being
    // shown.
    try {
        if (presenter)
            result = presenter(request);
        else
            result = MsgBox(text, caption, (decision ? MB_OKCANCEL : MB_OK) | MB_ICONINFORMATION);
    } catch (...) {
        g_showing = false;
        throw;
    }
    g_showing = false;
    if (result == IDHINTOFF) {
        SwitchHintOff(msgBit, msgKey);
        return IDOK;
    }
    return result;
}

} // namespace qlx
