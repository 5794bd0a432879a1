#include "base/ui/WindowKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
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

} // namespace

bool ClaimToolWindowKey(QWidget* focus, const QKeyEvent& event)
{
    static bool probing = false;
    s_claimed = nullptr;
    if (probing || !ToolWindowOf(focus))
        return false;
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

} // namespace qlx
