#pragma once
// The help pages as dialogs reach them: a window names its topic by number
// (F1 inside it and its "Ayuda" button open that topic); the main window
// says how a topic is opened.

#include <QString>

#include <functional>

class QPushButton;
class QWidget;

namespace qlx {

void SetHelpTopicOpener(std::function<bool(int)> opener);
// False when nothing opened the topic.
bool ShowHelpTopic(int context);

// The window's topic, kept as its "helpContext" property.
void SetHelpContext(QWidget* window, int context);
// The topic of a widget or of the nearest window around it that names one;
// 0 (the contents) when none does.
int HelpContextOf(const QWidget* widget);
// An "Ayuda" button ("HelpBtn") that opens the topic of the window it
// stands in when clicked.
QPushButton* NewHelpButton(QWidget* window, const QString& caption = QStringLiteral("Ayuda"));

} // namespace qlx
