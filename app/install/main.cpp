#include <cstdio>

int main(int, char**)
{
    std::puts("Usage: install [-s1]\n"
              "  (no argument)  install Quorlex, or uninstall when started from an installed copy\n"
              "  -s1            uninstall silently");
    return 0;
}
