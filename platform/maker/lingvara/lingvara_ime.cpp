// Lingvara, the multilingual library: opens and closes the input method editor of a window and
// tells its state. Headless, it keeps the open state per window (closed until opened).
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

std::mutex g_lock;
std::unordered_map<HWND, int32_t>& OpenStates() {
    static std::unordered_map<HWND, int32_t> states;
    return states;
}

}  // namespace

// Sets the window's IME open (nonzero) or closed (0); 1, or 0 for a window that is not there.
extern "C" int32_t SetIMEOpen(HWND window, int32_t state) {
    if (!IsWindow(window)) {
        return 0;
    }
    std::lock_guard<std::mutex> hold(g_lock);
    OpenStates()[window] = state != 0 ? 1 : 0;
    return 1;
}

// 1 when the window's IME is open, else 0.
extern "C" int32_t GetIMEStatus(HWND window) {
    std::lock_guard<std::mutex> hold(g_lock);
    const auto found = OpenStates().find(window);
    return found == OpenStates().end() ? 0 : found->second;
}
