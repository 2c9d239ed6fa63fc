// The class library's windows: value types, drawing objects, message maps, CWnd, the application
// object and module state, dialogs, the standard control wrappers and dialog data exchange.
#pragma once

#include <afx.h>

#include "mfc/ui_types.h"
#include "mfc/ui_gdi.h"
#include "mfc/ui_msgmap.h"
#include "mfc/ui_wnd.h"
#include "mfc/ui_app.h"
#include "mfc/ui_dialog.h"
#include "mfc/ui_controls.h"
#include "mfc/ui_dataexchange.h"
