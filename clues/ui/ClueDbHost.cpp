/*
 * Holds one host pointer and one refresh callback for the clue-database windows; either may be
 * empty, and RefreshClueManager then does nothing.
 */
#include "clues/ui/ClueDbHost.h"

namespace qlx {

namespace {

IClueDbHost* g_host = nullptr;

std::function<void()>& Refresher()
{
    static std::function<void()> refresh;
    return refresh;
}

} // namespace

IClueDbHost* ClueDbHost()
{
    return g_host;
}

void SetClueDbHost(IClueDbHost* host)
{
    g_host = host;
}

void RefreshClueManager()
{
    if (Refresher())
        Refresher()();
}

void SetClueManagerRefresh(std::function<void()> refresh)
{
    Refresher() = std::move(refresh);
}

} // namespace qlx
