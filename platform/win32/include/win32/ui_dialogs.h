// Dialogs: templates, creation, modal loops and the dialog-item helpers.
#pragma once

#include "win32/wintypes.h"
