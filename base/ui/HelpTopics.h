#pragma once
// The help pages as dialogs reach them: a dialog's help button asks for its
// topic by number; the main window says how a topic is opened.

#include <functional>

namespace qlx {

void SetHelpTopicOpener(std::function<bool(int)> opener);
// False when nothing opened the topic.
bool ShowHelpTopic(int context);

} // namespace qlx
