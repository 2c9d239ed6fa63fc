// Run lengths of texts in the host's two width modes, text frames for every alignment code,
// frame corners, fit factors and box sizes.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "common/hex_digits.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "geometry/geo_text_fields.h"
#include "geometry/geo_vector.h"
#include "host/host_layers.h"
#include "host/host_tolerance.h"

namespace tf = geo_text_fields;

namespace {

struct Box {
    double x1, y1, x2, y2;
};

// The lengths a run is measured with: height, width factor and spacing of the attributes.
struct RunSizes {
    double h, f, sp;
};

RunSizes SizesOf(const void* attributes) {
    return RunSizes{tf::Height(attributes), tf::WidthFactor(attributes), tf::Spacing(attributes)};
}

// One step of the width walk: a single-byte character is half as wide as the others.
double Step(int bytes, double full, double sp) { return (bytes == 1 ? full * 0.5 : full) + sp; }

// The width walk's sum over the text, spacing after every character.
double WalkSum(const char* text, double full, double sp) {
    double sum = 0.0;
    for (int bytes; (bytes = GeoTextCharBytes(text)) != 0; text += bytes) {
        sum += Step(bytes, full, sp);
    }
    return sum;
}

// The run length of n characters (n above 0) of `size`: one question for the host's width mode
// (2117), then the width walk's sum less the last spacing, or n full-size characters.
double RunLength(double walked, uint16_t n, double size, double sp) {
    if (HostGetTextWidthMode() != 0) {
        return walked - sp;
    }
    return n * size + (n - 1) * sp;
}

// A first or last character: its bytes (0 for none) and its count as a text of its own, which
// is 1 but for an escape the host does not convert.
struct EndChar {
    int bytes = 0;
    uint16_t count = 0;
};

EndChar EndCharAt(const char* at) {
    const int bytes = GeoTextCharBytes(at);
    if (bytes != kUnicodeEscapeBytes) {
        return EndChar{bytes, 1};
    }
    char escape[kUnicodeEscapeBytes + 1] = {};
    std::memcpy(escape, at, kUnicodeEscapeBytes);
    return EndChar{bytes, GeoTextCharCount(escape)};
}

// Horizontal and vertical extent of one character measured alone without spacing, as
// GeoTextExtent measures a text of that character; 0 for no character.
void CharExtents(const EndChar& c, const RunSizes& z, double* across, double* down) {
    if (c.bytes == 0) {
        *across = 0.0;
        *down = 0.0;
        return;
    }
    const double w = z.h * z.f;
    *across = RunLength(0.0 + Step(c.bytes, w, 0.0), c.count, w, 0.0);
    *down = RunLength(0.0 + Step(c.bytes, z.h, 0.0), c.count, z.h, 0.0);
}

// A text as its frame measures it, from one walk: the host's character count, the width walk's
// sums both ways and the first and last character.
struct TextScan {
    uint16_t count = 0;
    double across = 0.0;
    double down = 0.0;
    EndChar first;
    EndChar last;
};

// The walk steps as GeoTextCharCount does until a character starts with a backslash, where an
// escape may count otherwise: then the count is the host's own.
TextScan ScanText(const char* text, const RunSizes& z) {
    TextScan scan;
    if (!text || *text == 0) {
        return scan;
    }
    const double w = z.h * z.f;
    bool backslash = false;
    const char* lastAt = text;
    for (const char* at = text; *at != 0; ++scan.count) {
        const int bytes = GeoTextCharBytes(at);
        backslash = backslash || *at == '\\';
        scan.across += Step(bytes, w, z.sp);
        scan.down += Step(bytes, z.h, z.sp);
        lastAt = at;
        at += bytes;
    }
    if (backslash) {
        scan.count = GeoTextCharCount(text);
    }
    scan.first = EndCharAt(text);
    scan.last = EndCharAt(lastAt);
    return scan;
}

// Corners of a horizontal box of length e and height h at the reference point for codes 1-9.
bool GridBox(int code, double X, double Y, double e, double h, Box* b) {
    if (code < 1 || code > 9) {
        return false;
    }
    const int column = (code - 1) / 3;  // 0 left, 1 middle, 2 right
    const int row = (code - 1) % 3;     // 0 top, 1 middle, 2 bottom
    b->x1 = X - e * 0.5 * column;
    b->x2 = b->x1 + e;
    b->y1 = Y + h * 0.5 * row;
    b->y2 = b->y1 - h;
    return true;
}

GeoPoint Turn(GeoPoint p, GeoPoint centre, double c, double s) {
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    return GeoPoint{centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
}

void StoreFrame(GeoTextFrame* out, const Box& b, GeoPoint P, double c, double s, GeoPoint dir) {
    const GeoPoint p1 = Turn(GeoPoint{b.x1, b.y1}, P, c, s);
    const GeoPoint p2 = Turn(GeoPoint{b.x2, b.y2}, P, c, s);
    *out = GeoTextFrame{p1.x, p1.y, p2.x, p2.y, dir.x, dir.y};
}

GeoPoint Direction(const void* attributes) { return geo_fields::Point(attributes, tf::kDirection); }

GeoPoint ReferencePoint(GeoPoint insertion, const void* attributes) {
    const GeoPoint o = geo_fields::Point(attributes, tf::kOffset);
    const GeoPoint d = Direction(attributes);
    return GeoPoint{insertion.x + o.x * d.x - o.y * d.y, insertion.y + o.x * d.y + o.y * d.x};
}

// The frame of a scanned text at the reference point P: six extents as GeoTextExtent measures
// them, the host asked for its width mode at each.
void FrameOf(GeoTextFrame* out, const TextScan& scan, const RunSizes& sizes, GeoPoint P, const void* attributes) {
    const double h = sizes.h;
    const double w = h * sizes.f;
    const uint16_t n = scan.count;
    const double e = n != 0 ? RunLength(scan.across, n, w, sizes.sp) : 0.0;
    const double d = n != 0 ? RunLength(scan.down, n, h, sizes.sp) : 0.0;
    double g, l, o, u;
    CharExtents(scan.first, sizes, &g, &l);
    CharExtents(scan.last, sizes, &o, &u);
    const int code = geo_fields::Byte(attributes, tf::kAlignment);
    Box b{};
    if (!tf::Vertical(attributes)) {
        if (!GridBox(code, P.x, P.y, e, h, &b)) {
            const double x1 = code == 11 ? P.x - e + o / 2 : P.x - g / 2;
            b = Box{x1, P.y + h / 2, x1 + e, P.y - h / 2};
        }
    } else if (!GridBox(code, P.x, P.y, w, d, &b)) {
        const double y1 = code == 11 ? P.y + d - u / 2 : P.y + l / 2;
        b = Box{P.x - w / 2, y1, P.x + w / 2, y1 - d};
    }
    const GeoPoint dir = Direction(attributes);
    const double theta = GeoVectorAngle(dir);
    // Most texts run along the x axis: an angle of +0 turns by the cosine 1 and sine +0 that the
    // library gives for it, taken without the call.
    const bool level = theta == 0.0 && !std::signbit(theta);
    StoreFrame(out, b, P, level ? 1.0 : std::cos(theta), level ? 0.0 : std::sin(theta), dir);
}

}  // namespace

double GeoTextExtent(int32_t vertical, const char* text, const void* attributes) {
    const uint16_t n = GeoTextCharCount(text);
    if (n == 0) {
        return 0.0;
    }
    const RunSizes z = SizesOf(attributes);
    const double size = vertical ? z.h : z.h * z.f;
    return RunLength(WalkSum(text, size, z.sp), n, size, z.sp);
}

GeoTextFrame* GeoComputeTextFrame(GeoTextFrame* out, const char* text, GeoPoint P, const void* attributes) {
    const RunSizes sizes = SizesOf(attributes);
    FrameOf(out, ScanText(text, sizes), sizes, P, attributes);
    return out;
}

int32_t GeoTextFrameAt(const char* text, GeoPoint insertion, const void* attributes, GeoTextFrame* out) {
    GeoTextFrameAtCounted(text, insertion, attributes, out);
    return 1;
}

uint16_t GeoTextFrameAtCounted(const char* text, GeoPoint insertion, const void* attributes, GeoTextFrame* out) {
    const RunSizes sizes = SizesOf(attributes);
    const TextScan scan = ScanText(text, sizes);
    FrameOf(out, scan, sizes, ReferencePoint(insertion, attributes), attributes);
    return scan.count;
}

int32_t GeoUpdateTextFrame(void* textRecord) {
    auto* bytes = static_cast<unsigned char*>(textRecord);
    const void* attributes = bytes + tf::kBlock;
    const RunSizes sizes = SizesOf(attributes);
    const TextScan scan = ScanText(tf::Text(textRecord), sizes);
    std::memcpy(bytes + tf::kCount, &scan.count, sizeof scan.count);
    if (scan.count == 0) {
        return 0;
    }
    GeoTextFrame frame;
    FrameOf(&frame, scan, sizes, ReferencePoint(geo_fields::Point(textRecord, tf::kInsertion), attributes), attributes);
    std::memcpy(bytes + tf::kFrame, &frame, sizeof frame);
    return 1;
}

int32_t GeoTextFrameCorners(const GeoTextFrame& frame, GeoPoint* c1, GeoPoint* c2, GeoPoint* c3, GeoPoint* c4) {
    const GeoPoint first{frame.x1, frame.y1};
    const GeoPoint second{frame.x2, frame.y2};
    const double angle = GeoVectorAngle(GeoPoint{frame.cosine, frame.sine});
    GeoPoint foot2, foot4;
    GeoFootOnLineAngle(first, second, angle, &foot2);
    GeoFootOnLineAngle(second, first, angle, &foot4);
    *c1 = first;
    *c2 = foot2;
    *c3 = second;
    *c4 = foot4;
    return 1;
}

int32_t GeoTextEntityCorners(const void* textRecord, GeoPoint* c1, GeoPoint* c2, GeoPoint* c3, GeoPoint* c4) {
    // Work on a copy, so the record leaves unchanged whatever happens.
    unsigned char copy[228];
    std::memcpy(copy, textRecord, sizeof copy);
    const double scale = (copy[134] & tf::kPaperSizes) ? HostGetTextDrawingScale() : 1.0;
    if ((copy[134] & tf::kPaperSizes) && scale > 0.0) {
        for (size_t at : {size_t{78}, size_t{94}, size_t{30}, size_t{38}}) {
            const double v = geo_fields::Double(copy, at) / scale;
            std::memcpy(copy + at, &v, sizeof v);
        }
        GeoTextFrame frame;
        GeoTextFrameAt(tf::Text(copy), geo_fields::Point(copy, tf::kInsertion), copy + tf::kBlock, &frame);
        std::memcpy(copy + tf::kFrame, &frame, sizeof frame);
    }
    GeoTextFrame frame;
    std::memcpy(&frame, copy + tf::kFrame, sizeof frame);
    return GeoTextFrameCorners(frame, c1, c2, c3, c4);
}

int32_t GeoTextFitFactors(double a, double b, double sp, int32_t kind, const char* text, int32_t perByte,
                          double* height, double* widthFactor) {
    *height = 1.0;
    *widthFactor = 1.0;
    const uint16_t c = GeoTextCharCount(text);
    const size_t m = text ? std::strlen(text) : 0;
    if ((kind != 1 && kind != 2) || c == 0 || m == 0) {
        return 0;
    }
    const double S = (c - 1) * sp;
    double hOut = a;
    double fOut = 0.0;
    if (kind == 1) {
        fOut = (b - S) / (m * 0.5 * a);
    } else {
        hOut = perByte ? (a - S) / (m * 0.5) : (a - S) / c;
        fOut = b / hOut;
    }
    if (!(hOut > 0.0) || !(fOut > 0.0) || !std::isfinite(hOut) || !std::isfinite(fOut)) {
        return 0;
    }
    *height = hOut;
    *widthFactor = fOut;
    return 1;
}

int32_t GeoTextBoxSize(const char* text, const void* attributes, int32_t perCharacter, double* height, double* width) {
    const uint16_t n = GeoTextCharCount(text);
    if (n == 0) {
        return 0;
    }
    const double h = tf::Height(attributes);
    if (!tf::Vertical(attributes)) {
        *height = h;
        *width = GeoTextExtent(0, text, attributes);
    } else {
        *width = h * tf::WidthFactor(attributes);
        *height = perCharacter ? GeoTextExtent(1, text, attributes) : (n - 1) * tf::Spacing(attributes) + n * h;
    }
    return 1;
}

int32_t GeoTextBoxSizeForCount(uint16_t n, const void* attributes, double* height, double* width) {
    const double h = tf::Height(attributes);
    const double w = h * tf::WidthFactor(attributes);
    if (n == 0 || !(w > 0.0)) {
        return 0;
    }
    const double sp = tf::Spacing(attributes);
    if (tf::Vertical(attributes)) {
        *height = h * n + sp * (n - 1);
        *width = w;
    } else {
        *height = h;
        *width = w * n + sp * (n - 1);
    }
    return 1;
}

int32_t GeoTextFrameForCount(uint16_t n, GeoPoint insertion, const void* attributes, GeoTextFrame* out) {
    double H, W;
    if (!GeoTextBoxSizeForCount(n, attributes, &H, &W)) {
        return 0;
    }
    const GeoPoint P = ReferencePoint(insertion, attributes);
    const int code = geo_fields::Byte(attributes, tf::kAlignment);
    const double h = tf::Height(attributes);
    Box b{};
    if (!GridBox(code, P.x, P.y, W, H, &b)) {
        if (!tf::Vertical(attributes)) {
            const double k = h * tf::WidthFactor(attributes) / 2;
            const double x1 = code == 11 ? P.x - W + k : P.x - k;
            b = Box{x1, P.y + H / 2, x1 + W, P.y - H / 2};
        } else {
            const double y1 = code == 11 ? P.y + H - h / 2 : P.y + h / 2;
            b = Box{P.x - W / 2, y1, P.x + W / 2, y1 - H};
        }
    }
    const GeoPoint dir = Direction(attributes);
    StoreFrame(out, b, P, dir.x, dir.y, dir);
    return 1;
}
