// A small plug-in library for the korvan path tests: its entry point runs the host command start
// sequence around a body that the command data string steers ("blocks=N loose=M": N recorded
// host blocks left for the command end to free, M unrecorded blocks left behind; a data string
// that holds "unhandled", a file path too, sends a message the host has no handler for). The
// result is 100 + N. With "input" it takes the user's input until a command comes: 200 + 10 x the points
// picked + the command's code.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "host/host_command_start.h"
#include "host/host_drawings.h"
#include "host/host_memory.h"
#include "host/host_search.h"
#include "host/host_tolerance.h"
#include "host/host_transport.h"

namespace {

int32_t TakeInput() {
    int32_t points = 0;
    for (int step = 0; step < 100; ++step) {
        HostUserInput input{};
        HostGetUserInput(&input);
        if (input.kind != kHostInputPoint) {
            return 200 + 10 * points + input.code;
        }
        ++points;
    }
    return 0;
}

int32_t Body(int32_t, void*) {
    if (g_hostCommandData != nullptr && std::strcmp(g_hostCommandData, "input") == 0) {
        return TakeInput();
    }
    if (g_hostCommandData != nullptr && std::strstr(g_hostCommandData, "unhandled") != nullptr) {
        HostSendMessage(2599, 0, 0);  // a message the substitute host has no handler for
    }
    int recorded = 0;
    int loose = 0;
    std::sscanf(g_hostCommandData ? g_hostCommandData : "", "blocks=%d loose=%d", &recorded, &loose);
    HostSetCommandBusy(1);
    for (int i = 0; i < recorded; ++i) {
        HostAllocMemory(32);
    }
    for (int i = 0; i < loose; ++i) {
        HostAllocBlock(16);
    }
    HostSetDistanceTolerance(HostGetDistanceTolerance());
    HostSetCommandBusy(0);
    return 100 + recorded;
}

}  // namespace

extern "C" int32_t StartExtrCmd(HWND hostWindow, const char* commandData) {
    return HostRunCommand(hostWindow, commandData, Body, nullptr);
}
