// Dialog templates: reading the head of a binary template (standard or extended form) for its
// style, size in dialog units and caption, as the property sheet needs them before a page is
// built; and a shorthand for the controls of a template description.
#pragma once

#include <afx.h>

struct AfxDialogTemplateInfo {
    DWORD style = 0;
    int cx = 0;  // dialog units
    int cy = 0;
    CString caption;     // Shift-JIS
    WORD pointSize = 0;  // with DS_SETFONT
    CString fontFace;    // Shift-JIS; empty without DS_SETFONT
};

// One control of a template description (dialog units; texts in UTF-8).
Win32DialogItem AfxDialogItem(const char* className, const char* text, int id, DWORD style, int x, int y, int cx,
                              int cy);

// FALSE for a null template.
BOOL AfxReadDialogTemplate(LPCDLGTEMPLATEA lpTemplate, AfxDialogTemplateInfo* pInfo);
