// The plug-in's debug output during a command, with the line of a stop held until the command's
// result says what stopped it.
#include "hostsim/korvan_debug_output.h"

#include <windows.h>

#include <cstdio>
#include <new>
#include <string_view>

#include "host/host_command_start.h"
#include "hostsim/korvan_shown.h"

namespace hostsim {

namespace {

constexpr std::string_view kStopLine = "Xandrel: the command";
// Room for the stop's line made before the command runs, so that holding it needs no memory when
// memory is what stopped the command: the exception's class and its text of up to 512 bytes.
constexpr size_t kStopLineRoom = 1024;

std::string g_held;  // the stop's line until the command ends

void Show(std::string_view text) noexcept {
    KorvanPrintShown(stderr, text);
    std::fflush(stderr);
}

void ShowOrHold(std::string_view text) noexcept {
    if (!text.starts_with(kStopLine) || text.size() > g_held.capacity()) {
        Show(text);
        return;
    }
    Show(g_held);
    g_held.assign(text);  // within its room: allocates nothing
}

// Routes the debug output through ShowOrHold while it lives; at its end the line held is shown,
// unless the command stopped for want of memory.
class HeldStopLine {
public:
    HeldStopLine() {
        g_held.clear();
        g_held.reserve(kStopLineRoom);
        Win32SetDebugOutput(ShowOrHold);
    }
    HeldStopLine(const HeldStopLine&) = delete;
    HeldStopLine& operator=(const HeldStopLine&) = delete;
    ~HeldStopLine() {
        Win32SetDebugOutput(nullptr);
        if (!outOfMemory_) {
            Show(g_held);
        }
        g_held.clear();
    }
    void Ended(int32_t result) { outOfMemory_ = result == kCommandStoppedOutOfMemory; }

private:
    bool outOfMemory_ = false;
};

}  // namespace

CommandReport KorvanRunPluginCommand(SimHost& host, const std::string& library, int32_t commandId,
                                     const std::string& commandData) {
    HeldStopLine held;
    CommandReport report = RunPluginCommand(host, library, commandId, commandData);
    held.Ended(report.result);
    return report;
}

}  // namespace hostsim
