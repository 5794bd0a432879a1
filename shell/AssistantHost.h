#pragma once
// The assistant windows' view of the program: the product key's settings
// of the user hive and the database font.

#include <memory>

namespace qlx {

class IAssistantHost;
class TMain;

std::unique_ptr<IAssistantHost> MakeAssistantHost(TMain& main);

} // namespace qlx
