// The standard controls: their class names, styles, messages and notifications.
#pragma once

#include "win32/wintypes.h"
