// What the rule dialogs share: pages built from the plug-in's templates in the host's language,
// and the framed swatches and samples drawn through an off-screen bitmap.
#pragma once

#include <afxdlgs.h>
#include <afxwin.h>

// Builds the page from template `id` of the plug-in's resource module, with the has-help flag.
void ConvUseRuleTemplate(CPropertyPage& page, UINT id);

// Draws an owner-drawn swatch: a frame (pen style, width, colour) over a white rectangle, the
// rectangle shrunk by 2 pixels on every side filled with `fill`. Nothing when the whole item is
// not to be drawn. The memory device context is handed to `extra` before the copy when given.
void ConvDrawSwatch(const DRAWITEMSTRUCT& item, COLORREF fill, BYTE fontSize, int penStyle, int frameWidth,
                    COLORREF frameColour, void (*extra)(CDC* dc, const CRect& rect, void* context) = nullptr,
                    void* context = nullptr);

// A point of a host drawing call: x in the low and y in the high 32 bits.
uint64_t ConvPackPoint(int x, int y);
