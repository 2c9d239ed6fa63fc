// The headless GDI's own records: objects (pens, brushes, fonts, bitmaps, palettes) and device
// contexts, shared by the gdi_*.cpp sources. Not for the system's code, which sees only handles.
#pragma once

#include "win32/ui_window_registry.h"
#include "win32/wingdi.h"

#include <cstdint>
#include <vector>

namespace win32gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Palette };

struct Object {
    Kind kind;
    bool stock = false;
    LOGPEN pen{};
    LOGBRUSH brush{};
    LOGFONTA font{};
    int width = 0, height = 0, bitsPerPixel = 32;  // bitmaps
    std::vector<uint32_t> pixels{};                // bitmaps: COLORREF values, rows top down
    std::vector<PALETTEENTRY> palette{};           // palettes
    HDC selectedIn = nullptr;                      // bitmaps: the memory DC holding it
    bool deletePending = false;                    // deleted while selected: freed when released
};

// What SaveDC keeps and RestoreDC brings back.
struct DcState {
    Object* pen = nullptr;
    Object* brush = nullptr;
    Object* font = nullptr;
    Object* bitmap = nullptr;  // memory DCs only
    Object* palette = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    POINT position{0, 0};
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0;
};

struct DeviceContext {
    bool memory = false;
    bool screen = false;
    HWND window = nullptr;  // window DCs draw on the window's surface
    DcState state;
    std::vector<DcState> saved;
};

Object* FindObject(HGDIOBJ handle);
// Frees an object whose deletion waited for it to leave every device context, once it has.
void FreeIfReleased(Object* object);
bool SelectedInAnyDc(const Object* object);
int LiveDcCount();
DeviceContext* FindDc(HDC dc);
Object* StockObject(int index);

// The pixels a DC draws on, or null (a DC of a destroyed window, the screen).
struct Target {
    uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool monochrome = false;
};
Target TargetOf(HDC dc);
// A bitmap's pixels, made (all 0) on first use: a bitmap made without bits takes no memory until
// something draws on it or reads it.
uint32_t* PixelsOf(Object* bitmap);
// A colour as the DC stores it: palette indexes resolved, monochrome targets black or white.
COLORREF Resolve(HDC dc, COLORREF color);
// Plots a pixel with the DC's raster operation (already-resolved colour).
void Plot(const Target& target, int x, int y, COLORREF color, int rop2 = R2_COPYPEN);
void FillArea(HDC dc, const RECT& rect, COLORREF color);
// The colour a brush paints with in that DC, or false for a hollow brush.
bool BrushColor(HDC dc, Object* brush, COLORREF* color);
// Makes sure the window has a surface of its client size.
void EnsureSurface(HWND hwnd);

}  // namespace win32gdi
