// The host running beside HarbinexAgent, preloaded into the program (LD_PRELOAD) by the tests
// that run it at the host's start-up: before the program's main, a window of the host's class
// ("KORVAN") is made in the program's own window manager, closing on the host's close command
// (12), so that the program runs as the host starts it (mode 0).
#include <windows.h>

namespace {

LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && LOWORD(wParam) == 12) {
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

[[gnu::constructor]] void MakeHostWindow() {
    WNDCLASSA host = {};
    host.lpfnWndProc = &HostProc;
    host.lpszClassName = "KORVAN";
    RegisterClassA(&host);
    CreateWindowExA(0, "KORVAN", "Valdris", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                    nullptr);
}

}  // namespace
