// The mouse position and the system metrics a headless screen of 1920 x 1080 answers.
#include "win32/ui_window_registry.h"

namespace {

// Keeps one cursor position for the whole process, starting at 0, 0: SetCursorPos overwrites it
// and GetCursorPos copies it out, while GetSystemMetrics answers from constants and shares no
// state with them.
POINT& Cursor() {
    static POINT cursor{0, 0};
    return cursor;
}

}  // namespace

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = Cursor();
    return TRUE;
}

// The point is stored as given, not clamped to the screen: after SetCursorPos(5000, -1),
// GetCursorPos reports 5000, -1.
BOOL SetCursorPos(int x, int y) {
    Cursor() = POINT{x, y};
    return TRUE;
}

int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
            return 1920;
        case SM_CYSCREEN:
            return 1080;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 17;
        case SM_CYCAPTION:
            return 23;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CYMENU:
            return 20;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        // Nonzero tells callers that text may hold double-byte characters, such as Shift-JIS.
        case SM_DBCSENABLED:
            return 1;
    }
    // An index without a case above reads as 0.
    return 0;
}
