// The user driver: what stands in for a person in front of the dialogs. When a modal loop (or
// GetMessageA) has nothing to do it calls the installed driver with the active window; the driver
// reads controls and acts as a person would. With no driver, no timer and no message waiting, the
// loop throws Win32NoInputError instead of hanging.
#pragma once

#include "win32/winuser.h"

#include <stdexcept>
#include <string>

// Thrown by a message loop that would wait for ever; the text names the window and, for a dialog,
// the resource id of its template.
class Win32NoInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
