// korvan: the substitute host program. It stands in for the CAD host on this machine: it opens
// the host window, loads the plug-in by name and runs its commands.
#include <cstdio>

int main(int, char**)
{
    std::puts("korvan: substitute host. Loading and running the plug-in is not built yet.");
    return 0;
}
