// The software raster: pixels, lines with the current pen, rectangles and ellipses filled with the
// current brush, fills and frames with a given brush, polygons, and block transfers between device
// contexts, all on 32-bit pixels.
#include "win32/ui_gdi_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace win32gdi;

namespace {

// Draws shapes into the pixel array behind a device context. A call reads the selected pen and
// brush through CurrentPen and CurrentBrush, which turn them into plain colours, and then writes
// through Plot, FillArea or, for block transfers, straight into the target's pixels. Lines go
// through Line and Dot, which apply the DC's raster operation, while frames are built from filled
// strips. The current position in the DC state links MoveToEx with the LineTo calls after it.
struct Pen {
    bool visible = false;
    COLORREF color = 0;
    int width = 1;
    int style = PS_SOLID;
};

Pen CurrentPen(HDC dc) {
    DeviceContext* d = FindDc(dc);
    Pen pen;
    // Without a DC or a selected pen the default Pen is returned, whose visible flag is false, so
    // Line and InsideFrame draw nothing.
    if (!d || !d->state.pen) return pen;
    const LOGPEN& lp = d->state.pen->pen;
    pen.style = lp.lopnStyle & PS_STYLE_MASK;
    pen.visible = pen.style != PS_NULL;
    // Width 0 is a valid pen and means one pixel.
    pen.width = std::max(1, (int)lp.lopnWidth.x);
    // The stock DC_PEN has no colour of its own here; its colour is kept in the state of each DC.
    COLORREF c = d->state.pen == StockObject(DC_PEN) ? d->state.dcPenColor : lp.lopnColor;
    pen.color = Resolve(dc, c);
    return pen;
}

// Whether the n-th pixel of a styled one-pixel line is drawn (dashes of 18/6, dots of 3/3 ...).
bool StyleOn(int style, int n) {
    switch (style) {
        case PS_DASH:
            return n % 24 < 18;
        case PS_DOT:
            return n % 6 < 3;
        case PS_DASHDOT:
            // Of every 30 pixels, 0 to 17 are the dash, 18 to 23 a gap, 24 to 26 the dot and 27 to
            // 29 a gap.
            return n % 30 < 18 || (n % 30 >= 24 && n % 30 < 27);
        case PS_DASHDOTDOT:
            return n % 36 < 18 || (n % 36 >= 24 && n % 36 < 27) || (n % 36 >= 30 && n % 36 < 33);
    }
    // Solid and the remaining styles have no gaps.
    return true;
}

// A pen dot: a square of the pen's width centred on the point.
void Dot(HDC dc, const Target& t, const Pen& pen, int x, int y) {
    DeviceContext* d = FindDc(dc);
    int rop = d ? d->state.rop2 : R2_COPYPEN;
    // An even width cannot be centred and leans right and down: width 4 starts at -1 and covers -1
    // to 2, width 3 covers -1 to 1.
    int from = -(pen.width - 1) / 2;
    for (int dy = from; dy < from + pen.width; ++dy)
        for (int dx = from; dx < from + pen.width; ++dx) Plot(t, x + dx, y + dy, pen.color, rop);
}

// Bresenham from (x0, y0) to (x1, y1), the end point excluded as Windows draws lines.
void Line(HDC dc, const Pen& pen, int x0, int y0, int x1, int y1) {
    if (!pen.visible) return;
    Target t = TargetOf(dc);
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is kept negative, so err balances both axes and one loop serves all directions. From
    // (0,0) to (3,1) err starts at 2 and the pixels are (0,0), (1,0) and (2,1). A line whose ends
    // coincide draws nothing.
    int err = dx + dy;
    for (int n = 0; x0 != x1 || y0 != y1; ++n) {
        // The style pattern applies to one-pixel pens only; wider ones are drawn solid. The count
        // n starts at 0 for each line, so the pattern begins anew at each corner of a polyline.
        if (pen.width > 1 || StyleOn(pen.style, n)) Dot(dc, t, pen, x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

// False means that there is no colour to fill with; callers then leave the interior untouched and
// must not read the colour.
bool CurrentBrush(HDC dc, COLORREF* color) {
    DeviceContext* d = FindDc(dc);
    return d && BrushColor(dc, d->state.brush, color);
}

// A brush given to FillRect and FrameRect: a handle, or a system colour index + 1.
bool GivenBrush(HDC dc, HBRUSH brush, COLORREF* color) {
    uintptr_t value = (uintptr_t)brush;
    // Values 1 to 31 stand for colour indexes 0 to 30, so COLOR_WINDOW + 1, which is 6, gives
    // index 5. The test comes first because such a value is not an object handle to look up.
    if (value >= 1 && value <= 31) {
        *color = Resolve(dc, GetSysColor((int)value - 1));
        return true;
    }
    return BrushColor(dc, FindObject(brush), color);
}

// The frame of a rectangle drawn inside it with the pen's width.
void InsideFrame(HDC dc, const Pen& pen, const RECT& r) {
    if (!pen.visible) return;
    // Limits the strips to the rectangle: a pen of width 5 on a 10 by 4 rectangle gives min(5, 4 /
    // 2 + 1) = 3, which still fits into the height of 4.
    int w = std::min<int>(pen.width, std::min(r.right - r.left, r.bottom - r.top) / 2 + 1);
    COLORREF c = pen.color;
    FillArea(dc, RECT{r.left, r.top, r.right, r.top + w}, c);
    FillArea(dc, RECT{r.left, r.bottom - w, r.right, r.bottom}, c);
    FillArea(dc, RECT{r.left, r.top, r.left + w, r.bottom}, c);
    FillArea(dc, RECT{r.right - w, r.top, r.right, r.bottom}, c);
}

COLORREF Combine(COLORREF target, COLORREF source, DWORD rop) {
    switch (rop) {
        case SRCPAINT:
            return (target | source) & 0xFFFFFF;
        case SRCAND:
            return target & source;
        case SRCINVERT:
            return (target ^ source) & 0xFFFFFF;
    }
    // SRCCOPY and any operation not listed above replace the target pixel.
    return source;
}

// A source pixel as the target sees it: monochrome sources take the target DC's text colour for
// 0 and its background colour for 1; a monochrome target takes white for the source DC's
// background colour and black for anything else.
COLORREF Convert(HDC target, const Target& to, HDC source, const Target& from, COLORREF pixel) {
    if (from.monochrome && !to.monochrome)
        return pixel ? Resolve(target, GetBkColor(target)) : Resolve(target, GetTextColor(target));
    // Setting the source's background colour to a key colour before the copy therefore gives a
    // mask that is white where the key was.
    if (!from.monochrome && to.monochrome)
        return pixel == (Resolve(source, GetBkColor(source)) & 0xFFFFFF) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return pixel;
}

}  // namespace

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    Target t = TargetOf(dc);
    if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
    COLORREF c = Resolve(dc, color);
    Plot(t, x, y, c);
    return c;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    Target t = TargetOf(dc);
    if (!t.pixels || x < 0 || y < 0 || x >= t.width || y >= t.height) return CLR_INVALID;
    // Rows are stored top down without padding, and the product is formed in size_t so that it
    // cannot overflow an int.
    return t.pixels[(size_t)y * t.width + x];
}

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DeviceContext* d = FindDc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->state.position;
    d->state.position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* d = FindDc(dc);
    if (!d) return FALSE;
    Line(dc, CurrentPen(dc), d->state.position.x, d->state.position.y, x, y);
    // Line leaves out the end point, but the position moves onto it, so a following LineTo starts
    // by drawing that pixel.
    d->state.position = {x, y};
    return TRUE;
}

// Neither uses nor moves the current position. The last point stays undrawn, as Line excludes the
// end of each segment.
BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!FindDc(dc) || !points || count < 2) return FALSE;
    Pen pen = CurrentPen(dc);
    for (int i = 1; i < count; ++i) Line(dc, pen, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    return TRUE;
}

// Filled by the even-odd rule at pixel centres, then outlined.
BOOL Polygon(HDC dc, const POINT* points, int count) {
    if (!FindDc(dc) || !points || count < 2) return FALSE;
    COLORREF fill;
    if (CurrentBrush(dc, &fill)) {
        Target t = TargetOf(dc);
        for (int y = 0; y < t.height; ++y) {
            std::vector<double> xs;
            double cy = y + 0.5;
            for (int i = 0; i < count; ++i) {
                const POINT& a = points[i];
                const POINT& b = points[(i + 1) % count];
                // An edge counts when its ends lie on different sides of the row's centre.
                // Horizontal edges never do, which also keeps the division away from zero, and a
                // corner shared by two edges is not counted twice.
                if ((a.y <= cy) != (b.y <= cy)) xs.push_back(a.x + (cy - a.y) * (b.x - a.x) / (double)(b.y - a.y));
            }
            std::sort(xs.begin(), xs.end());
            // Crossings are taken in pairs, and a pixel belongs to the span when its centre does.
            // For a square from 0 to 4 the crossings 0 and 4 become ceil(-0.5) = 0 and ceil(3.5) =
            // 4, which fills pixels 0 to 3.
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int x = std::max(0, (int)std::ceil(xs[i] - 0.5));
                     x < std::min(t.width, (int)std::ceil(xs[i + 1] - 0.5)); ++x)
                    Plot(t, x, y, fill);
        }
    }
    Pen pen = CurrentPen(dc);
    // The modulo adds the closing edge. Each edge omits its end point, which the next edge draws
    // as its start.
    for (int i = 0; i < count; ++i)
        Line(dc, pen, points[i].x, points[i].y, points[(i + 1) % count].x, points[(i + 1) % count].y);
    return TRUE;
}

// The pen frames the rectangle inside its bounds and the brush fills the rest; with the null pen
// the filled area is one pixel smaller on the right and bottom, as on Windows.
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (!FindDc(dc)) return FALSE;
    RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    Pen pen = CurrentPen(dc);
    COLORREF fill;
    if (!pen.visible) {
        if (CurrentBrush(dc, &fill)) FillArea(dc, RECT{r.left, r.top, r.right - 1, r.bottom - 1}, fill);
        return TRUE;
    }
    // The fill covers the whole rectangle first, so the frame has to follow or it would be painted
    // over.
    if (CurrentBrush(dc, &fill)) FillArea(dc, r, fill);
    InsideFrame(dc, pen, r);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (!FindDc(dc)) return FALSE;
    Target t = TargetOf(dc);
    double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    double a = (right - left) / 2.0, b = (bottom - top) / 2.0;
    // An empty or reversed box draws nothing yet succeeds; the test also guards the divisions by a
    // and b below.
    if (a <= 0 || b <= 0) return TRUE;
    auto inside = [&](int x, int y) {
        double u = (x + 0.5 - cx) / a, v = (y + 0.5 - cy) / b;
        return u * u + v * v <= 1.0;
    };
    Pen pen = CurrentPen(dc);
    COLORREF fill;
    bool filled = CurrentBrush(dc, &fill);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            if (!inside(x, y)) continue;
            // A pixel is on the outline when one of its four neighbours falls outside. In a 4 by 4
            // box the four corners are outside, the middle 2 by 2 is filled and the other 8 pixels
            // are outline.
            bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            if (edge && pen.visible)
                Plot(t, x, y, pen.color);
            else if (filled)
                Plot(t, x, y, fill);
        }
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    COLORREF color;
    if (!FindDc(dc) || !rect || !GivenBrush(dc, brush, &color)) return 0;
    FillArea(dc, *rect, color);
    return 1;
}

int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) {
    COLORREF color;
    if (!FindDc(dc) || !rect || !GivenBrush(dc, brush, &color)) return 0;
    // InsideFrame makes its strips at least one pixel wide even for a zero size, so an empty
    // rectangle has to stop here.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    Pen pen{true, color, 1, PS_SOLID};
    InsideFrame(dc, pen, *rect);
    return 1;
}

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    if (!FindDc(dc)) return FALSE;
    // A negative size extends to the left or upwards: x 10 with width -4 covers 6 to 9.
    RECT r{std::min(x, x + width), std::min(y, y + height), std::max(x, x + width), std::max(y, y + height)};
    COLORREF color = 0;
    // BLACKNESS passes through the chain with the initial 0. PATCOPY fetches the brush colour in
    // its condition, and without one it succeeds and paints nothing.
    if (rop == WHITENESS)
        color = Resolve(dc, RGB(255, 255, 255));
    else if (rop == PATCOPY && !CurrentBrush(dc, &color))
        return TRUE;
    else if (rop != BLACKNESS && rop != PATCOPY)
        return FALSE;
    FillArea(dc, r, color);
    return TRUE;
}

BOOL StretchBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth,
                int sourceHeight, DWORD rop) {
    if (!FindDc(target)) return FALSE;
    // These operations need no source, so they are handled before the source DC is checked and it
    // may be null.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) return PatBlt(target, x, y, width, height, rop);
    if (!FindDc(source) || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return FALSE;
    Target to = TargetOf(target), from = TargetOf(source);
    if (!to.pixels || !from.pixels) return TRUE;
    std::vector<uint32_t> copy(from.pixels,
                               from.pixels + (size_t)from.width * from.height);  // source may be the target
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            // Nearest-pixel scaling by integer division: 2 source pixels over a width of 4 are
            // read as 0, 0, 1, 1, and 4 over a width of 2 as 0, 2.
            int sx = sourceX + i * sourceWidth / width, sy = sourceY + j * sourceHeight / height;
            int tx = x + i, ty = y + j;
            // Pixels outside either surface are skipped one by one instead of shrinking the
            // rectangles, which would change the scale.
            if (sx < 0 || sy < 0 || sx >= from.width || sy >= from.height || tx < 0 || ty < 0 || tx >= to.width ||
                ty >= to.height)
                continue;
            COLORREF s = Convert(target, to, source, from, copy[(size_t)sy * from.width + sx]);
            uint32_t& p = to.pixels[(size_t)ty * to.width + tx];
            p = Combine(p, s, rop);
            if (to.monochrome) p = p ? RGB(255, 255, 255) : 0;
        }
    return TRUE;
}

BOOL BitBlt(HDC target, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    return StretchBlt(target, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}
