#pragma once
// The help pages as dialogs reach them: a window names its topic by number
// (F1 inside it and its "Ayuda" button open that topic); the main window
// says how a topic is opened.

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QObject;
class QPushButton;
class QWidget;

namespace qlx {

void SetHelpTopicOpener(std::function<bool(int)> opener);
// False when nothing opened the topic.
bool ShowHelpTopic(int context);

// The topic of a window or of a menu item, kept as its "helpContext"
// property.
void SetHelpContext(QObject* windowOrItem, int context);
// The topic of a widget or of the nearest window around it that names one;
// 0 (the contents) when none does.
int HelpContextOf(const QWidget* widget);
// The topic of a menu item itself; 0 when it names none.
int ItemHelpContext(const QAction* item);
// F1 in an open menu: the topic of its highlighted item, else that of the
// window the menu belongs to.
int MenuHelpContext(const QMenu* menu);
// An "Ayuda" button ("HelpBtn") that opens the topic of the window it
// stands in when clicked.
QPushButton* NewHelpButton(QWidget* window, const QString& caption = QStringLiteral("Ayuda"));

} // namespace qlx
