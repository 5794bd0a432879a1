#pragma once
// Keys in a floating tool window. The toolkit lets the owner's window keys
// act in a tool window too, so a key both offer (Ctrl+C of a result list
// and of the grid) is ambiguous and neither acts, and a key the focused
// control handles itself (Ctrl+A in a list) runs the owner's item instead.
// While the focus is in a tool window, a letter its captions mark (Alt with
// it) is its own mnemonic, then its own item for the key (enabled and
// reachable from the focus) takes the key, then the focused control's
// standard editing keys; the owner's items keep the rest.

class QEvent;
class QKeyEvent;
class QObject;
class QWidget;

namespace qlx {

// For the ShortcutOverride event of a key pressed on focus: true when the
// tool window keeps the key (the caller accepts the event, so that the key
// arrives as a key press instead of running the owner's item).
bool ClaimToolWindowKey(QWidget* focus, const QKeyEvent& event);

// For the key press that follows: runs the tool window's own item for the
// key; true when one ran.
bool RunToolWindowKey(QWidget* focus, const QKeyEvent& event);

// Enter in a text box that has a command of its own (its returnPressed is
// connected: a filter runs, a search starts) does only that. Called for
// every event the application delivers: true for that key press reaching
// the box's dialog after the box, which the dialog must not take (so its
// default button does not run an unrelated command). Boxes of combo and
// spin boxes are left to their controls.
bool EnterKeptByTextBox(QObject* watched, const QEvent& event);

// Alt with a letter or digit that no mnemonic or item took (the control
// that owns the mnemonic is disabled, or none has it) reaches the focused
// control as a plain key press: a text box would type the letter, a list
// would jump to a row. Such a key does nothing, as a mnemonic of a disabled
// control must. True for that key press, which the caller drops.
bool StrayAltKey(QObject* watched, const QEvent& event);

// Enter on a focused push button or tool button presses that button, in a
// dialog and in a tool window alike (the toolkit presses only buttons that
// stand in for the dialog's default). True when it pressed one.
bool EnterPressesFocusedButton(QObject* watched, const QEvent& event);

// Ctrl+Tab (Ctrl+Shift+Tab) in a text box that types tabs moves the focus
// to the next (previous) control, so that the controls after it are
// reached from the keyboard. True when it moved the focus.
bool CtrlTabLeavesTextBox(QObject* watched, const QEvent& event);

} // namespace qlx
