// The class library's common controls: list view, progress bar, tab control.
#pragma once

#include <afxwin.h>

#include "mfc/ui_commonctrls.h"
