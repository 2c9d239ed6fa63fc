// GDI objects: pens, solid brushes, fonts, bitmaps and palettes, the stock objects and system
// colours, selection into device contexts, deletion, and the count of live objects that lets tests
// prove drawing code releases everything it makes.
#include "win32/ui_gdi_internal.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>

using namespace win32gdi;

namespace {

// Objects made by the Create functions sit in the set as raw pointers and are deleted by
// FreeIfReleased. Stock objects and system brushes are owned by their maps, keyed by index, and
// last as long as the registry.
struct Registry {
    std::set<Object*> objects;  // owned, non-stock
    std::map<int, std::unique_ptr<Object>> stock;
    std::map<int, std::unique_ptr<Object>> sysBrushes;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Indexed by the COLOR_ constants: entry 5 is COLOR_WINDOW, white, and entry 13 is
// COLOR_HIGHLIGHT. GetSysColor and GetSysColorBrush both check against 31, so a change in length
// must be made there too.
const COLORREF kSysColors[31] = {RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219),
                                 RGB(240, 240, 240), RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),
                                 RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(180, 180, 180), RGB(244, 247, 252),
                                 RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255), RGB(240, 240, 240),
                                 RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
                                 RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),
                                 RGB(255, 255, 225), RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234),
                                 RGB(215, 228, 242), RGB(51, 153, 255),  RGB(240, 240, 240)};

// Registering the object makes its handle valid for FindObject and adds it to the live count until
// it is freed. Callers check their arguments first, so a failed creation leaves nothing behind.
Object* NewObject(Kind kind) {
    auto* object = new Object{kind};
    TheRegistry().objects.insert(object);
    return object;
}

// Builds one stock object on first request; StockObject keeps it. The lambdas set the kind
// together with its data, replacing the Brush the object starts as.
std::unique_ptr<Object> MakeStock(int index) {
    auto o = std::make_unique<Object>(Object{Kind::Brush});
    o->stock = true;
    auto brush = [&](UINT style, COLORREF c) { o->kind = Kind::Brush, o->brush = {style, c, 0}; };
    auto pen = [&](UINT style, COLORREF c) { o->kind = Kind::Pen, o->pen = {style, {1, 0}, c}; };
    auto font = [&](int height, const char* face, BYTE pitch) {
        o->kind = Kind::Font;
        o->font.lfHeight = height;
        o->font.lfWeight = FW_NORMAL;
        o->font.lfCharSet = SHIFTJIS_CHARSET;
        o->font.lfPitchAndFamily = pitch;
        strncpy(o->font.lfFaceName, face, LF_FACESIZE - 1);
    };
    switch (index) {
        case WHITE_BRUSH:
            brush(BS_SOLID, RGB(255, 255, 255));
            break;
        case LTGRAY_BRUSH:
            brush(BS_SOLID, RGB(192, 192, 192));
            break;
        case GRAY_BRUSH:
            brush(BS_SOLID, RGB(128, 128, 128));
            break;
        case DKGRAY_BRUSH:
            brush(BS_SOLID, RGB(64, 64, 64));
            break;
        case BLACK_BRUSH:
            brush(BS_SOLID, RGB(0, 0, 0));
            break;
        case NULL_BRUSH:
            brush(BS_NULL, 0);
            break;
        case DC_BRUSH:
            // Only an initial value: BrushColor recognises this object by address and uses the
            // colour set on the DC.
            brush(BS_SOLID, RGB(255, 255, 255));
            break;
        case WHITE_PEN:
            pen(PS_SOLID, RGB(255, 255, 255));
            break;
        case BLACK_PEN:
            pen(PS_SOLID, RGB(0, 0, 0));
            break;
        case NULL_PEN:
            pen(PS_NULL, 0);
            break;
        case DC_PEN:
            pen(PS_SOLID, RGB(0, 0, 0));
            break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            font(16, "Fixedsys", FIXED_PITCH);
            break;
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            font(16, "System", VARIABLE_PITCH);
            break;
        case DEFAULT_GUI_FONT:
            // A negative height asks for the height of the characters, while the positive heights
            // above are for the whole cell including internal leading.
            font(-12, "MS UI Gothic", VARIABLE_PITCH);
            break;
        case DEFAULT_PALETTE:
            // Left without entries on purpose of the lookup in Resolve, which takes an empty
            // palette to mean the twenty default colours.
            o->kind = Kind::Palette;
            break;
        case 1000:  // the default bitmap of a memory DC: one monochrome pixel
            o->kind = Kind::Bitmap, o->width = 1, o->height = 1, o->bitsPerPixel = 1, o->pixels = {0};
            break;
        default:
            return nullptr;
    }
    return o;
}

// Puts the object in the slot for its kind and returns the one it replaces, or null if it cannot
// be selected. It frees nothing itself; SelectInto does that afterwards.
HGDIOBJ SwapIn(DeviceContext* dc, HDC handle, Object* object) {
    DcState& s = dc->state;
    Object* previous = nullptr;
    switch (object->kind) {
        case Kind::Pen:
            previous = s.pen, s.pen = object;
            break;
        case Kind::Brush:
            previous = s.brush, s.brush = object;
            break;
        case Kind::Font:
            previous = s.font, s.font = object;
            break;
        case Kind::Palette:
            return nullptr;  // palettes go through SelectPalette
        case Kind::Bitmap:
            // A bitmap can be in one DC at a time, and only in a memory DC. Selecting it again
            // into the DC that already holds it is allowed.
            if (!dc->memory || (object->selectedIn && object->selectedIn != handle)) return nullptr;
            previous = s.bitmap;
            // The old mark is cleared before the new one is set. When the same bitmap is selected
            // again, previous and object are identical, and the other order would leave it
            // unmarked.
            if (previous) previous->selectedIn = nullptr;
            // The stock bitmap stays unmarked because every new memory DC shares it, and a mark
            // would keep it out of the others.
            object->selectedIn = object->stock ? nullptr : handle;
            s.bitmap = object;
            break;
    }
    return previous;
}

HGDIOBJ SelectInto(DeviceContext* dc, HDC handle, Object* object) {
    HGDIOBJ previous = SwapIn(dc, handle, object);
    // Runs after the swap, when this DC no longer holds the old object. That completes a
    // DeleteObject made while the object was still selected.
    FreeIfReleased(static_cast<Object*>(previous));
    return previous;
}

}  // namespace

namespace win32gdi {

// Checks the handle by comparing addresses and does not read through it, so a handle of another
// sort or one already freed simply gives null.
Object* FindObject(HGDIOBJ handle) {
    auto* object = static_cast<Object*>(handle);
    if (TheRegistry().objects.count(object)) return object;
    for (auto* table : {&TheRegistry().stock, &TheRegistry().sysBrushes})
        for (auto& [index, stock] : *table)
            if (stock.get() == object) return object;
    return nullptr;
}

// The one place where created objects are deleted. It needs a pending deletion and no DC holding
// the object, so it can be called on whatever a DC has just let go of, including null.
void FreeIfReleased(Object* object) {
    if (!object || !object->deletePending || object->selectedIn || SelectedInAnyDc(object)) return;
    // Erasing succeeds only for objects in the created set, so stock objects can never be deleted
    // here.
    if (TheRegistry().objects.erase(object)) delete object;
}

// The same index gives the same pointer each time, which lets other code recognise a stock object
// by comparing addresses. An unknown index gives null and leaves no entry in the map.
Object* StockObject(int index) {
    auto& stock = TheRegistry().stock;
    auto it = stock.find(index);
    if (it != stock.end()) return it->second.get();
    auto made = MakeStock(index);
    if (!made) return nullptr;
    return (stock[index] = std::move(made)).get();
}

}  // namespace win32gdi

// Index 1000 is an internal number for the default bitmap and is hidden from callers of the public
// function.
HGDIOBJ GetStockObject(int index) { return index == 1000 ? nullptr : StockObject(index); }

DWORD GetSysColor(int index) { return index >= 0 && index < 31 ? kSysColors[index] : 0; }

HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= 31) return nullptr;
    auto& brushes = TheRegistry().sysBrushes;
    auto& slot = brushes[index];
    if (!slot) {
        slot = std::make_unique<Object>(Object{Kind::Brush});
        // Marked as stock so that DeleteObject reports success but leaves the shared brush alone.
        slot->stock = true;
        slot->brush = {BS_SOLID, kSysColors[index], 0};
    }
    return (HBRUSH)slot.get();
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN pen{(UINT)style, {width, 0}, color};
    return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    // Accepts styles up to PS_INSIDEFRAME. The mask drops the geometric pen bits, which lie above
    // the style, before the comparison.
    if (!pen || (pen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
    Object* o = NewObject(Kind::Pen);
    o->pen = *pen;
    return (HPEN)o;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH brush{BS_SOLID, color, 0};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    // Only solid and null brushes exist here; hatched and pattern brushes fail at creation, so
    // drawing code need not handle them.
    if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL)) return nullptr;
    Object* o = NewObject(Kind::Brush);
    o->brush = *brush;
    return (HBRUSH)o;
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    Object* o = NewObject(Kind::Font);
    o->font = *font;
    // The caller's face name may fill the whole array, so the last character is forced to be a
    // terminator.
    o->font.lfFaceName[LF_FACESIZE - 1] = '\0';
    return (HFONT)o;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName) {
    LOGFONTA lf{height,
                width,
                escapement,
                orientation,
                weight,
                (BYTE)italic,
                (BYTE)underline,
                (BYTE)strikeOut,
                (BYTE)charSet,
                (BYTE)outPrecision,
                (BYTE)clipPrecision,
                (BYTE)quality,
                (BYTE)pitchAndFamily,
                {}};
    // The structure's name starts as zeros and at most LF_FACESIZE - 1 characters are copied, so
    // it stays terminated. A null name leaves it empty.
    if (faceName) strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return nullptr;
    Object* o = NewObject(Kind::Bitmap);
    o->width = width;
    o->height = height;
    // Only two depths are stored, so a 24-bit bitmap becomes 32-bit and is reported that way by
    // GetObjectA.
    o->bitsPerPixel = bitsPerPixel == 1 ? 1 : 32;
    // Without bits the pixels are left unallocated, and PixelsOf makes them black when first
    // needed.
    if (!bits) return (HBITMAP)o;
    PixelsOf(o);
    auto* bytes = static_cast<const BYTE*>(bits);
    // Source rows are padded to an even number of bytes. A monochrome row of 17 pixels takes (32 /
    // 16) * 2 = 4 bytes, and a 24-bit row of 3 pixels takes 9, rounded up to 10.
    size_t stride = bitsPerPixel == 1 ? ((width + 15) / 16) * 2 : ((width * bitsPerPixel / 8 + 1) / 2) * 2;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const BYTE* row = bytes + y * stride;
            COLORREF c;
            // Monochrome pixels are packed with the leftmost in the highest bit: x = 10 is in byte
            // 1, shifted right by 7 - 2 = 5. A set bit becomes white.
            if (bitsPerPixel == 1)
                c = (row[x / 8] >> (7 - x % 8)) & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
            else {
                const BYTE* p = row + x * (bitsPerPixel / 8);
                // Source bytes run blue, green, red, the reverse of RGB's arguments. The fourth
                // byte of a 32-bit pixel is ignored.
                c = RGB(p[2], p[1], p[0]);
            }
            o->pixels[(size_t)y * width + x] = c;
        }
    return (HBITMAP)o;
}

// A bitmap like the DC's surface: monochrome for a memory DC that still holds its default bitmap.
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) {
    DeviceContext* d = FindDc(dc);
    if (!d || width <= 0 || height <= 0) return nullptr;
    // To get a colour bitmap, pass a window or screen DC, or a memory DC that already holds a
    // colour bitmap.
    bool mono = d->memory && d->state.bitmap && d->state.bitmap->bitsPerPixel == 1;
    return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

// Packs the whole image in the layout CreateBitmap reads, then copies as much as size allows and
// returns the bytes copied. A colour bitmap comes out as 32-bit even if it was made from 24-bit
// data.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
    Object* o = FindObject(bitmap);
    if (!o || o->kind != Kind::Bitmap || !bits) return 0;
    std::vector<BYTE> out;
    PixelsOf(o);
    if (o->bitsPerPixel == 1) {
        size_t stride = ((o->width + 15) / 16) * 2;
        out.assign(stride * o->height, 0);
        for (int y = 0; y < o->height; ++y)
            for (int x = 0; x < o->width; ++x)
                if (o->pixels[(size_t)y * o->width + x] != 0) out[y * stride + x / 8] |= (BYTE)(0x80 >> (x % 8));
    } else {
        // Four bytes a pixel, so these rows are already even and need no padding.
        for (COLORREF c : o->pixels) out.insert(out.end(), {GetBValue(c), GetGValue(c), GetRValue(c), 0});
    }
    LONG n = std::min<LONG>(size, (LONG)out.size());
    memcpy(bits, out.data(), n);
    return n;
}

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0) return nullptr;
    Object* o = NewObject(Kind::Palette);
    // Copies the entries, so the caller's LOGPALETTE can be released after the call.
    o->palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return (HPALETTE)o;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DeviceContext* d = FindDc(dc);
    Object* o = FindObject(object);
    if (!d || !o) return nullptr;
    return SelectInto(d, dc, o);
}

// A bitmap selected into a memory DC is not deleted (the call fails). A pen, brush or font still
// selected somewhere is freed once no device context holds it any more.
BOOL DeleteObject(HGDIOBJ object) {
    Object* o = FindObject(object);
    if (!o) return FALSE;
    // Stock objects report success without being touched, so callers may delete whatever handle
    // they hold.
    if (o->stock) return TRUE;
    // Checked before the pending mark is set. A refused bitmap is therefore not freed when it is
    // later deselected; the caller has to delete it again.
    if (o->selectedIn) return FALSE;
    o->deletePending = true;
    FreeIfReleased(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    // DC handles live in a different table from the objects and are tried first. Window and screen
    // DCs both count as OBJ_DC.
    if (FindDc((HDC)object)) return FindDc((HDC)object)->memory ? OBJ_MEMDC : OBJ_DC;
    Object* o = FindObject(object);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Pen:
            return OBJ_PEN;
        case Kind::Brush:
            return OBJ_BRUSH;
        case Kind::Font:
            return OBJ_FONT;
        case Kind::Bitmap:
            return OBJ_BITMAP;
        case Kind::Palette:
            return OBJ_PAL;
    }
    return 0;
}

// With a null buffer it returns the size needed. Otherwise it copies at most size bytes, so a
// short buffer receives only the start of the structure.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    Object* o = FindObject(object);
    if (!o) return 0;
    // Filled in for every kind but used only for bitmaps. The row size follows the stored depth:
    // 17 monochrome pixels give 4 bytes, and 10 colour pixels give 40.
    BITMAP bm{0,         o->width,
              o->height, o->bitsPerPixel == 1 ? ((o->width + 15) / 16) * 2 : o->width * 4,
              1,         (WORD)o->bitsPerPixel,
              nullptr};
    WORD entries = (WORD)o->palette.size();
    const void* from = nullptr;
    int needed = 0;
    switch (o->kind) {
        case Kind::Pen:
            from = &o->pen, needed = sizeof(LOGPEN);
            break;
        case Kind::Brush:
            from = &o->brush, needed = sizeof(LOGBRUSH);
            break;
        case Kind::Font:
            from = &o->font, needed = sizeof(LOGFONTA);
            break;
        case Kind::Bitmap:
            from = &bm, needed = sizeof(BITMAP);
            break;
        case Kind::Palette:
            // A palette is described by its number of entries alone, not by the colours.
            from = &entries, needed = sizeof(WORD);
            break;
    }
    if (!buffer) return needed;
    int n = std::min(size, needed);
    if (n <= 0) return 0;
    memcpy(buffer, from, n);
    return n;
}

// Counts created objects and open DCs of every sort, but not stock objects or system brushes. An
// object deleted while still selected counts until its DC lets go, so compare the number before
// and after the code under test.
int Win32LiveGdiObjects() { return (int)TheRegistry().objects.size() + LiveDcCount(); }
