// A plug-in library for korvan's tests of a drawing that runs out of memory while it is built: the
// plug-in itself, whose host has memory for kEntitiesWithMemory new entities of a command whose
// data (the path of the file imported) holds "nomemory" and for none after them. The message that
// asks for one more throws std::bad_alloc, as the host's store does when the system gives it no
// memory for a new chunk, so the import stops part of the way through its build; and from then on
// the system maps nothing beyond what the process maps at that moment (its address-space limit is
// lowered to it), as when a limit is reached: what korvan asks for before it gives memory back is
// refused, unless the memory it already holds can serve it. The next command starts with the
// limit as it was. Every other command runs as the plug-in runs it.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "conversion/conversion_command.h"
#include "host/host_messages.h"

namespace {

constexpr size_t kEntitiesWithMemory = 30000;

WNDPROC g_host = nullptr;
size_t g_made = 0;
rlimit g_limit{};
bool g_lowered = false;

// The bytes of address space the process maps now (/proc/self/statm); 0 when it cannot be read.
size_t MappedBytes() {
    char text[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    return got > 0 ? std::strtoull(text, nullptr, 10) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

void MapNothingMore() {
    const size_t mapped = MappedBytes();
    if (mapped == 0 || getrlimit(RLIMIT_AS, &g_limit) != 0) return;
    rlimit lowered = g_limit;
    lowered.rlim_cur = mapped;
    g_lowered = setrlimit(RLIMIT_AS, &lowered) == 0;
}

void MapAsBefore() {
    if (g_lowered) setrlimit(RLIMIT_AS, &g_limit);
    g_lowered = false;
}

LRESULT CALLBACK HostShortOfMemory(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kMsgAddEntity || message == kMsgAddEntityAt || message == kMsgAddWorkEntity) {
        if (g_made == kEntitiesWithMemory) {
            MapNothingMore();
            throw std::bad_alloc();
        }
        ++g_made;
    }
    return CallWindowProcA(g_host, window, message, wparam, lparam);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int StartExtrCmd(HWND hostWindow, const char* commandData) {
    MapAsBefore();
    if (commandData == nullptr || std::strstr(commandData, "nomemory") == nullptr) {
        return ConvStartExtrCmd(hostWindow, commandData);
    }
    g_made = 0;
    g_host = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(hostWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HostShortOfMemory)));
    const int result = ConvStartExtrCmd(hostWindow, commandData);
    SetWindowLongPtrA(hostWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_host));
    return result;
}
