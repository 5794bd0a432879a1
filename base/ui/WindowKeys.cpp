#include "base/ui/WindowKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace qlx {

namespace {

// The focus and key of the last key a tool window kept: only its key press
// runs the window's item.
QPointer<QWidget> s_claimed;
QKeyCombination s_claimedKey;

// The tool window that holds focus, or null.
QWidget* ToolWindowOf(QWidget* focus)
{
    if (!focus)
        return nullptr;
    QWidget* window = focus->window();
    return window->windowType() == Qt::Tool && window->parentWidget() ? window : nullptr;
}

// The action can fire from the focus in its window.
bool Reachable(const QAction& a, QWidget* focus, QWidget* window)
{
    for (QObject* o : a.associatedObjects()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || qobject_cast<QMenu*>(w) || w->window() != window || !w->isVisible())
            continue;
        switch (a.shortcutContext()) {
        case Qt::WidgetShortcut:
            if (w == focus)
                return true;
            break;
        case Qt::WidgetWithChildrenShortcut:
            if (w == focus || w->isAncestorOf(focus))
                return true;
            break;
        default: return true;
        }
    }
    return false;
}

QAction* OwnAction(QWidget* focus, const QKeyEvent& event)
{
    QWidget* window = ToolWindowOf(focus);
    if (!window)
        return nullptr;
    const QKeySequence key(event.keyCombination());
    QList<QAction*> actions = window->findChildren<QAction*>();
    actions += window->actions();
    for (QAction* a : actions)
        if (a->isEnabled() && a->shortcuts().contains(key) && Reachable(*a, focus, window))
            return a;
    return nullptr;
}

// Keys a list or table handles itself.
bool StandardViewKey(QWidget* focus, const QKeyEvent& event)
{
    return qobject_cast<QAbstractItemView*>(focus)
        && (event.matches(QKeySequence::Copy) || event.matches(QKeySequence::SelectAll));
}

// The letter a caption marks with "&" (upper case), or none.
QChar MarkedLetter(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return text[i + 1].toUpper();
        ++i;
    }
    return QChar();
}

// A control of a tool window that Alt with a letter names: what the
// toolkit gives the key to (a button, a label, a group box, a tab bar) and
// the tab it names in a tab bar.
struct TMnemonicTarget {
    QWidget* control = nullptr;
    int tab = -1;
};

// The controls of the window whose caption marks the letter of Alt+key;
// more than one when the window names the letter twice.
QList<TMnemonicTarget> MnemonicTargets(QWidget* window, const QKeyEvent& event)
{
    QList<TMnemonicTarget> found;
    if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier || event.key() > 0xffff)
        return found;
    const QChar letter = QChar(char16_t(event.key())).toUpper();
    if (!letter.isLetterOrNumber())
        return found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (MarkedLetter(b->text()) == letter)
                found.push_back({b});
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->buddy() && MarkedLetter(l->text()) == letter)
                found.push_back({l});
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (MarkedLetter(g->title()) == letter)
                found.push_back({g});
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i) && MarkedLetter(t->tabText(i)) == letter)
                    found.push_back({t, i});
        }
    }
    return found;
}

// Acts on the control as the toolkit does for its mnemonic.
void RunMnemonic(const TMnemonicTarget& target)
{
    QWidget* w = target.control;
    if (!w->isEnabled())
        return;
    if (auto* l = qobject_cast<QLabel*>(w)) {
        w = l->buddy();
        if (!w || !w->isEnabled())
            return;
        if (w->focusPolicy() != Qt::NoFocus)
            w->setFocus(Qt::ShortcutFocusReason);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->animateClick();
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->animateClick();
    } else if (auto* t = qobject_cast<QTabBar*>(w)) {
        t->setCurrentIndex(target.tab);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        if (g->isCheckable()) {
            g->setChecked(!g->isChecked());
            g->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        // Its first control that takes the focus by Tab.
        for (QWidget* next = g->nextInFocusChain(); next && next != g; next = next->nextInFocusChain())
            if (g->isAncestorOf(next) && next->isVisible() && next->isEnabled()
                && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::ShortcutFocusReason);
                break;
            }
    }
}

} // namespace

bool ClaimToolWindowKey(QWidget* focus, const QKeyEvent& event)
{
    static bool probing = false;
    s_claimed = nullptr;
    if (probing || !ToolWindowOf(focus))
        return false;
    // A letter the window's own captions mark is the window's, enabled or
    // not: the owner's menu bar would otherwise share it (and open its
    // menu), and a disabled control's letter must do nothing.
    if (!MnemonicTargets(ToolWindowOf(focus), event).isEmpty()) {
        s_claimed = focus;
        s_claimedKey = event.keyCombination();
        return true;
    }
    if (!OwnAction(focus, event) && !StandardViewKey(focus, event))
        return false;
    // A key the focused control wants for itself (Delete in a text box)
    // stays its own, as it would without the window's items.
    QKeyEvent probe(event.type(), event.key(), event.modifiers(), event.text());
    probe.ignore();
    probing = true;
    QCoreApplication::sendEvent(focus, &probe);
    probing = false;
    if (probe.isAccepted())
        return false;
    s_claimed = focus;
    s_claimedKey = event.keyCombination();
    return true;
}

bool RunToolWindowKey(QWidget* focus, const QKeyEvent& event)
{
    if (!s_claimed || s_claimed != focus || s_claimedKey != event.keyCombination())
        return false;
    s_claimed = nullptr;
    if (QWidget* window = ToolWindowOf(focus)) {
        const QList<TMnemonicTarget> targets = MnemonicTargets(window, event);
        if (targets.size() == 1)
            RunMnemonic(targets.front());
        if (!targets.isEmpty())
            return true;
    }
    QAction* a = OwnAction(focus, event);
    if (!a)
        return false;
    a->trigger();
    return true;
}

bool EnterKeptByTextBox(QObject* watched, const QEvent& event)
{
    // The box's Enter, remembered as it arrives at the box: the key press
    // reaches the dialog after the box's command ran, and that command may
    // have moved the focus (a message box opened and closed).
    static QPointer<QLineEdit> s_box;
    static const QEvent* s_event = nullptr;
    static quint64 s_time = 0;
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    if (auto* box = qobject_cast<QLineEdit*>(watched)) {
        s_box = nullptr;
        if (qobject_cast<QComboBox*>(box->parentWidget()) || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            return false;
        // The derived class names the protected member; the pointer calls
        // it on any object.
        struct TPeek : QObject {
            static bool Connected(const QObject& o, const QMetaMethod& m)
            {
                return (o.*(&TPeek::isSignalConnected))(m);
            }
        };
        static const QMetaMethod returnPressed = QMetaMethod::fromSignal(&QLineEdit::returnPressed);
        if (TPeek::Connected(*box, returnPressed)) {
            s_box = box;
            s_event = &event;
            s_time = key.timestamp();
        }
        return false;
    }
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || !s_box || s_event != &event || s_time != key.timestamp() || s_box->window() != dialog)
        return false;
    s_box = nullptr;
    return true;
}

bool StrayAltKey(QObject* watched, const QEvent& event)
{
    if (event.type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const Qt::KeyboardModifiers mods = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // AltGr types the symbols of many layouts: it is not Alt here, and
    // what it gives is no letter a mnemonic could name.
    if (mods != Qt::AltModifier || key.text().isEmpty() || !key.text().at(0).isLetterOrNumber())
        return false;
    for (QWidget* w = static_cast<QWidget*>(watched); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w))
            return true;
    return false;
}

bool EnterPressesFocusedButton(QObject* watched, const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if ((key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(watched);
    if (!button || button != QApplication::focusWidget() || !button->isEnabled() || !button->isVisible())
        return false;
    if (auto* push = qobject_cast<QPushButton*>(button)) {
        // A button that is the dialog's default in waiting takes Enter
        // itself; one with a menu opens it as a click does.
        if (push->autoDefault() || push->isDefault() || push->menu())
            return false;
    } else if (auto* tool = qobject_cast<QToolButton*>(button)) {
        if (tool->popupMode() == QToolButton::InstantPopup)
            return false;
    } else {
        // Check boxes and radio buttons leave Enter to the dialog.
        return false;
    }
    button->click();
    return true;
}

bool CtrlTabLeavesTextBox(QObject* watched, const QEvent& event)
{
    if (event.type() != QEvent::KeyPress)
        return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    const bool forward = key.key() == Qt::Key_Tab && mods == Qt::ControlModifier;
    const bool back = (key.key() == Qt::Key_Backtab || key.key() == Qt::Key_Tab)
        && mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!forward && !back)
        return false;
    QWidget* box = nullptr;
    if (auto* t = qobject_cast<QTextEdit*>(watched); t && !t->tabChangesFocus())
        box = t;
    else if (auto* p = qobject_cast<QPlainTextEdit*>(watched); p && !p->tabChangesFocus())
        box = p;
    if (!box || box != QApplication::focusWidget())
        return false;
    QWidget* next = box;
    do {
        next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        if (next == box)
            return false;
    } while (next->window() != box->window() || !next->isVisible() || !next->isEnabled()
             || !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy());
    next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace qlx
