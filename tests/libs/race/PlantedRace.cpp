// Two threads write one plain integer without a lock: the thread sanitizer
// must report it, or its run in CI would pass races by unseen.
#include <cstdio>
#include <thread>

namespace {

int g_shared = 0;

void Bump()
{
    for (int i = 0; i < 100000; ++i)
        g_shared = g_shared + 1;
}

} // namespace

int main()
{
    std::thread a(Bump);
    std::thread b(Bump);
    a.join();
    b.join();
    std::printf("%d\n", g_shared);
    return 0;
}
