// Device contexts: memory DCs over bitmaps, window DCs over each window's own surface (its client
// area as last painted), the screen DC that only answers questions, their drawing state, and the
// pixel plumbing (targets, colours, palettes) that the raster and text sources draw through.
#include "win32/winunwatched.h"
#include "win32/ui_gdi_internal.h"

#include <algorithm>
#include <map>
#include <memory>

using namespace win32gdi;

namespace {

// Owns each live DC. The key is the address of the DeviceContext itself, so a handle is valid
// exactly while it has an entry here.
std::map<HDC, std::unique_ptr<DeviceContext>>& Dcs() {
    static std::map<HDC, std::unique_ptr<DeviceContext>> dcs;
    return dcs;
}

// The twenty colours of the default palette (static entries of the system palette).
const COLORREF kDefaultPalette[20] = {RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
                                      RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
                                      RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
                                      RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
                                      RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

// Gives a DC its default objects and registers it. The caller sets memory, screen or window first,
// because only a memory DC receives the default bitmap (stock index 1000).
HDC NewDc(std::unique_ptr<DeviceContext> dc) {
    dc->state.pen = StockObject(BLACK_PEN);
    dc->state.brush = StockObject(WHITE_BRUSH);
    dc->state.font = StockObject(SYSTEM_FONT);
    dc->state.palette = StockObject(DEFAULT_PALETTE);
    if (dc->memory) dc->state.bitmap = StockObject(1000);
    HDC handle = reinterpret_cast<HDC>(dc.get());
    Dcs()[handle] = std::move(dc);
    return handle;
}

// Removes the DC and then frees objects whose deletion was waiting for it. The map entry must go
// first: FreeIfReleased asks SelectedInAnyDc, which would otherwise still find the objects in this
// DC.
void FreeDc(HDC dc) {
    auto it = Dcs().find(dc);
    if (it == Dcs().end()) return;
    std::unique_ptr<DeviceContext> owned = std::move(it->second);
    Dcs().erase(it);
    std::vector<Object*> held{owned->state.pen, owned->state.brush, owned->state.font, owned->state.palette};
    for (const DcState& s : owned->saved) held.insert(held.end(), {s.pen, s.brush, s.font, s.palette});
    // FreeIfReleased refuses a bitmap whose selectedIn is set, and a bitmap left marked could not
    // be selected into another DC.
    if (owned->state.bitmap) owned->state.bitmap->selectedIn = nullptr;
    held.push_back(owned->state.bitmap);
    for (Object* o : held) FreeIfReleased(o);
}

// One switch for all DCs, set by Win32SetPainting and read by TargetOf.
bool& Painting() {
    static bool painting = true;
    return painting;
}

// The weights add up to 100, so white gives 255. Pure green gives 255 * 59 / 100 = 150 and pure
// red 255 * 30 / 100 = 76, which Resolve turns into white and black on a monochrome target.
BYTE Luminance(COLORREF c) { return (BYTE)((GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100); }

}  // namespace

namespace win32gdi {

DeviceContext* FindDc(HDC dc) {
    auto it = Dcs().find(dc);
    return it == Dcs().end() ? nullptr : it->second.get();
}

// Saved states count as well as the current one, because RestoreDC can bring a saved pen, brush,
// font or palette back into use.
bool SelectedInAnyDc(const Object* object) {
    for (const auto& [handle, dc] : Dcs()) {
        const DcState& s = dc->state;
        if (s.pen == object || s.brush == object || s.font == object || s.palette == object || s.bitmap == object)
            return true;
        for (const DcState& saved : dc->saved)
            if (saved.pen == object || saved.brush == object || saved.font == object || saved.palette == object)
                return true;
    }
    return false;
}

int LiveDcCount() { return (int)Dcs().size(); }

// Matches the window's surface to its rectangle. A change of size discards the old picture and
// starts again in white; an unchanged size keeps it.
void EnsureSurface(HWND hwnd) {
    win32ui::Window* w = win32ui::FindWindowRecord(hwnd);
    if (!w) return;
    int width = std::max(0, (int)(w->rect.right - w->rect.left));
    // An inverted rectangle counts as empty, which keeps the multiplication below from working on
    // negative sizes.
    int height = std::max(0, (int)(w->rect.bottom - w->rect.top));
    if (w->surfaceWidth == width && w->surfaceHeight == height && w->surface.size() == (size_t)width * height) return;
    w->surfaceWidth = width;
    w->surfaceHeight = height;
    w->surface.assign((size_t)width * height, RGB(255, 255, 255));
}

// Pixels are allocated on first use, as zeros (black), so a bitmap created without bits costs no
// pixel memory until something reads or draws it. Later calls return the same buffer.
uint32_t* PixelsOf(Object* bitmap) {
    const size_t count = (size_t)bitmap->width * bitmap->height;
    if (bitmap->pixels.size() != count) bitmap->pixels.assign(count, 0);
    return bitmap->pixels.data();
}

// With painting off a DC has nothing to draw on (only whether it is monochrome, which colours
// depend on), so every drawing call leaves the pixels as they are.
Target TargetOf(HDC dc) {
    DeviceContext* d = FindDc(dc);
    // An unknown DC and the screen DC both yield an empty target, so drawing on them does nothing.
    if (!d || d->screen) return {};
    if (d->memory) {
        Object* bm = d->state.bitmap;
        if (!bm) return {};
        const bool monochrome = bm->bitsPerPixel == 1;
        return Painting() ? Target{PixelsOf(bm), bm->width, bm->height, monochrome} : Target{nullptr, 0, 0, monochrome};
    }
    win32ui::Window* w = win32ui::FindWindowRecord(d->window);
    if (!w || !Painting()) return {};
    // The surface is fitted just before its pointer is taken. A later resize reallocates it, so a
    // Target should be fetched for each drawing call rather than kept.
    EnsureSurface(d->window);
    return Target{w->surface.data(), w->surfaceWidth, w->surfaceHeight, false};
}

// Turns a COLORREF into the value stored in a pixel: palette indexes are looked up, the top byte
// is cleared, and a monochrome target gets pure black or white.
COLORREF Resolve(HDC dc, COLORREF color) {
    DeviceContext* d = FindDc(dc);
    // A top byte of 1 is the PALETTEINDEX form. 0x0100000D is index 13, which in the default
    // palette is red, RGB(255, 0, 0).
    if ((color >> 24) == 0x01) {
        WORD index = (WORD)(color & 0xFFFF);
        const Object* palette = d ? d->state.palette : nullptr;
        // The stock DEFAULT_PALETTE object has no entries of its own, so a DC that still holds it
        // uses kDefaultPalette. In both tables an index past the end takes the last entry.
        if (palette && !palette->palette.empty()) {
            const PALETTEENTRY& e = palette->palette[std::min<size_t>(index, palette->palette.size() - 1)];
            color = RGB(e.peRed, e.peGreen, e.peBlue);
        } else {
            color = kDefaultPalette[std::min<WORD>(index, 19)];
        }
    }
    // Also reduces the PALETTERGB form, top byte 2, to its plain RGB value.
    color &= 0x00FFFFFF;
    if (TargetOf(dc).monochrome) color = Luminance(color) >= 128 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return color;
}

// Clips each pixel against the target, so callers may pass coordinates outside it. The colour is
// stored as given and should already have gone through Resolve.
void Plot(const Target& target, int x, int y, COLORREF color, int rop2) {
    if (!target.pixels || x < 0 || y < 0 || x >= target.width || y >= target.height) return;
    uint32_t& p = target.pixels[(size_t)y * target.width + x];
    // Only R2_NOT and R2_XORPEN read the old pixel; other modes are drawn as a plain copy. The
    // masks keep the top byte clear, so XOR with the same colour twice restores the pixel.
    switch (rop2) {
        case R2_NOT:
            p = ~p & 0x00FFFFFF;
            break;
        case R2_XORPEN:
            p = (p ^ color) & 0x00FFFFFF;
            break;
        default:
            p = color;
            break;
    }
}

void FillArea(HDC dc, const RECT& rect, COLORREF color) {
    Target t = TargetOf(dc);
    // Clipping to the target also covers an empty one: its width and height are 0, the loops do
    // not run, and the null pixel pointer is not touched. Right and bottom are exclusive.
    int left = std::max<int>(rect.left, 0), right = std::min<int>(rect.right, t.width);
    int top = std::max<int>(rect.top, 0), bottom = std::min<int>(rect.bottom, t.height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) t.pixels[(size_t)y * t.width + x] = color;
}

// Returns false when there is nothing to fill with: no brush, an object of another kind, or the
// null brush. The output colour is then left unset.
bool BrushColor(HDC dc, Object* brush, COLORREF* color) {
    if (!brush || brush->kind != Kind::Brush || brush->brush.lbStyle == BS_NULL) return false;
    DeviceContext* d = FindDc(dc);
    // The DC brush is one shared stock object, so its colour comes from the DC's own state and not
    // from the brush.
    COLORREF c = brush == StockObject(DC_BRUSH) && d ? d->state.dcBrushColor : brush->brush.lbColor;
    *color = Resolve(dc, c);
    return true;
}

}  // namespace win32gdi

// ---- creation ------------------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC dc) {
    // Null is accepted, but any other handle must be a live DC. Nothing else is taken from it: the
    // new DC starts with the one-pixel monochrome bitmap until another is selected.
    if (dc && !FindDc(dc)) return nullptr;
    auto d = std::make_unique<DeviceContext>();
    d->memory = true;
    return NewDc(std::move(d));
}

HDC CreateDCA(LPCSTR driver, LPCSTR, LPCSTR, const void*) {
    // Only the presence of a driver name matters; any name gives a screen DC.
    if (!driver) return nullptr;
    auto d = std::make_unique<DeviceContext>();
    d->screen = true;
    return NewDc(std::move(d));
}

BOOL DeleteDC(HDC dc) {
    DeviceContext* d = FindDc(dc);
    // Window DCs are refused here and must go through ReleaseDC, which in turn refuses memory DCs.
    // Screen DCs are accepted by both.
    if (!d || d->window) return FALSE;
    FreeDc(dc);
    return TRUE;
}

HDC GetDC(HWND hwnd) {
    // A null window means the whole screen, which can be queried but not drawn on.
    if (!hwnd) return CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    if (!IsWindow(hwnd)) return nullptr;
    auto d = std::make_unique<DeviceContext>();
    d->window = hwnd;
    return NewDc(std::move(d));  // with the default objects: callers select the window's font
}

// Gives the same surface and origin as GetDC, as there is no separate non-client area to draw on.
HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC dc) {
    DeviceContext* d = FindDc(dc);
    if (!d || d->memory) return 0;
    FreeDc(dc);
    return 1;
}

HWND WindowFromDC(HDC dc) {
    DeviceContext* d = FindDc(dc);
    return d ? d->window : nullptr;
}

int GetDeviceCaps(HDC dc, int index) {
    if (!FindDc(dc)) return 0;
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case HORZRES:
            return 1920;
        case VERTRES:
            return 1080;
        case BITSPIXEL:
            // Depends on the bitmap selected at the moment: a fresh memory DC reports 1, and 32
            // once a colour bitmap is selected.
            return TargetOf(dc).monochrome ? 1 : 32;
        case PLANES:
            return 1;
    }
    return 0;
}

// The result is the new depth of the stack, which RestoreDC accepts as a level. The first save
// returns 1, so 0 is free to mean failure.
int SaveDC(HDC dc) {
    DeviceContext* d = FindDc(dc);
    if (!d) return 0;
    d->saved.push_back(d->state);
    return (int)d->saved.size();
}

BOOL RestoreDC(HDC dc, int saved) {
    DeviceContext* d = FindDc(dc);
    if (!d || saved == 0) return FALSE;
    // Negative values count back from the latest save. With three saved, -1 gives 3 - 1 + 1 =
    // level 3 and -3 gives level 1. Going back too far gives 0 or wraps to a huge number, and the
    // next line rejects both.
    size_t level = saved < 0 ? d->saved.size() + saved + 1 : (size_t)saved;
    if (level < 1 || level > d->saved.size()) return FALSE;
    DcState current = d->state;
    DcState restored = d->saved[level - 1];
    // The bitmap's owner mark has to follow the swap. Stock bitmaps are not marked, because many
    // memory DCs hold the same one at once.
    if (restored.bitmap != current.bitmap) {
        if (current.bitmap) current.bitmap->selectedIn = nullptr;
        if (restored.bitmap && !restored.bitmap->stock) restored.bitmap->selectedIn = dc;
    }
    d->state = restored;
    // Drops the restored level and those saved after it, so restoring level 1 of three leaves the
    // stack empty.
    d->saved.resize(level - 1);
    // Must come after the state and the stack have changed, since FreeIfReleased keeps anything a
    // DC still refers to.
    for (Object* o : {current.pen, current.brush, current.font, current.bitmap, current.palette}) FreeIfReleased(o);
    return TRUE;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
    DeviceContext* d = FindDc(dc);
    if (!d) return nullptr;
    switch (kind) {
        case OBJ_PEN:
            return d->state.pen;
        case OBJ_BRUSH:
            return d->state.brush;
        case OBJ_FONT:
            return d->state.font;
        case OBJ_BITMAP:
            return d->state.bitmap;
        case OBJ_PAL:
            return d->state.palette;
    }
    return nullptr;
}

// The only way to select a palette, since SelectObject refuses them. The third argument, for
// background use, has no effect.
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    DeviceContext* d = FindDc(dc);
    Object* o = FindObject(palette);
    if (!d || !o || o->kind != Kind::Palette) return nullptr;
    Object* previous = d->state.palette;
    d->state.palette = o;
    // The old palette is freed only if DeleteObject was called on it while it was selected, and
    // only now that the DC has let go of it.
    FreeIfReleased(previous);
    return (HPALETTE)previous;
}

// Nothing is mapped to a device; the result is just the number of entries, which is 0 for the
// default palette.
UINT RealizePalette(HDC dc) {
    DeviceContext* d = FindDc(dc);
    return d && d->state.palette ? (UINT)d->state.palette->palette.size() : 0;
}

// ---- colours and modes ---------------------------------------------------------------------------

namespace {

// Common body of the setters: stores the value and returns the old one, or returns failure when
// the DC is unknown. The member pointer picks the field. No range check is made, so a setter that
// needs one does it first.
template <class T>
T Swap(HDC dc, T DcState::*field, T value, T failure) {
    DeviceContext* d = FindDc(dc);
    if (!d) return failure;
    T previous = d->state.*field;
    d->state.*field = value;
    return previous;
}

template <class T>
T Read(HDC dc, T DcState::*field, T failure) {
    DeviceContext* d = FindDc(dc);
    return d ? d->state.*field : failure;
}

}  // namespace

COLORREF SetTextColor(HDC dc, COLORREF color) { return Swap(dc, &DcState::textColor, color, (COLORREF)CLR_INVALID); }
COLORREF GetTextColor(HDC dc) { return Read(dc, &DcState::textColor, (COLORREF)CLR_INVALID); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return Swap(dc, &DcState::bkColor, color, (COLORREF)CLR_INVALID); }
COLORREF GetBkColor(HDC dc) { return Read(dc, &DcState::bkColor, (COLORREF)CLR_INVALID); }
COLORREF SetDCBrushColor(HDC dc, COLORREF color) {
    return Swap(dc, &DcState::dcBrushColor, color, (COLORREF)CLR_INVALID);
}
COLORREF SetDCPenColor(HDC dc, COLORREF color) { return Swap(dc, &DcState::dcPenColor, color, (COLORREF)CLR_INVALID); }
int GetBkMode(HDC dc) { return Read(dc, &DcState::bkMode, 0); }
int SetBkMode(HDC dc, int mode) {
    // An unknown mode returns 0 and leaves the current one in place.
    return mode == TRANSPARENT || mode == OPAQUE ? Swap(dc, &DcState::bkMode, mode, 0) : 0;
}
int SetROP2(HDC dc, int mode) { return Swap(dc, &DcState::rop2, mode, 0); }

// Returns the earlier setting so that a caller can restore it. Calls may then be nested, as long
// as each one puts back what it received.
BOOL Win32SetPainting(BOOL on) {
    const BOOL before = Painting() ? TRUE : FALSE;
    Painting() = on != FALSE;
    return before;
}
