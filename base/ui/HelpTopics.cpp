#include "base/ui/HelpTopics.h"

#include <utility>

namespace qlx {

namespace {
std::function<bool(int)>& Opener()
{
    static std::function<bool(int)> opener;
    return opener;
}
} // namespace

void SetHelpTopicOpener(std::function<bool(int)> opener)
{
    Opener() = std::move(opener);
}

bool ShowHelpTopic(int context)
{
    return Opener() && Opener()(context);
}

} // namespace qlx
