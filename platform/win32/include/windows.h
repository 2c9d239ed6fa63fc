// The Windows API subset that the system calls, declared with the Windows names, widths (LLP64)
// and meanings. Each family lives in its own header under win32/.
#pragma once

#include "win32/wintypes.h"
#include "win32/winerror.h"
#include "win32/winbase.h"
#include "win32/winmem.h"
#include "win32/winnls.h"
#include "win32/winprofile.h"
#include "win32/winmodule.h"
#include "win32/winclock.h"
#include "win32/winuser.h"
#include "win32/wingdi.h"
#include "win32/winres.h"
#include "win32/shellapi.h"
#include "win32/wincon.h"
