// The class library's standard dialogs: property sheets and pages, the colour dialog and the
// file dialog.
#pragma once

#include <afxwin.h>
#include <afxcmn.h>

#include "mfc/ui_propsheet.h"
#include "mfc/ui_commondlg.h"
