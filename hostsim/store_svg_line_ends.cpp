// Line-end symbols in the host's picture. Each figure is laid out in the frame of its end: the
// origin at the end point, +x along the element into it, +y to its left, lengths in millimetres
// on paper. One placement (turn along the element, grow by the paper unit, move to the end) takes
// it into the entity's coordinates, and the picture's y negation into SVG path data.
#include "hostsim/store_svg_line_ends.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "host/host_entity_record.h"

namespace hostsim {

namespace {

namespace hr = host_record;

constexpr double kPi = std::numbers::pi;
constexpr uint8_t kCodeBits = 0x0F, kTurnedBit = 0x80;

enum Figure : uint16_t { kArrow = 1, kCircle = 2, kSquare = 3, kSlash = 4, kFlag = 6, kWave = 7 };

GeoPoint Plus(GeoPoint a, GeoPoint b) { return {a.x + b.x, a.y + b.y}; }
GeoPoint Minus(GeoPoint a, GeoPoint b) { return {a.x - b.x, a.y - b.y}; }
GeoPoint Times(GeoPoint a, double k) { return {a.x * k, a.y * k}; }
GeoPoint Polar(double length, double angle) { return {length * std::cos(angle), length * std::sin(angle)}; }

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value == 0 ? 0.0 : value);
    return text;
}

// 1 when the direction from p to q points right (or straight up), else 0: the side a flag
// stands on.
int DirectionSide(GeoPoint p, GeoPoint q) {
    const GeoPoint v = Minus(q, p);
    return v.x < 0 || (v.x == 0 && v.y < 0) ? 0 : 1;
}

double Reduced(double angle) {
    angle = std::fmod(angle, 2 * kPi);
    return angle < 0 ? angle + 2 * kPi : angle;
}

// Whether `angle` lies in the counter-clockwise sweep from `from` to `to`.
bool InSweep(double from, double to, double angle) { return Reduced(angle - from) <= Reduced(to - from); }

// The side a flag stands on at the start of an arc with these end directions: above the arc's
// chord for an arc that bulges downwards, and so on, so that flags keep to one side of the arc.
int ArcSide(GeoPoint startDirection, GeoPoint endDirection, bool clockwise) {
    double a = Reduced(std::atan2(startDirection.y, startDirection.x));
    double b = Reduced(std::atan2(endDirection.y, endDirection.x));
    if (clockwise) std::swap(a, b);
    const double middle = Reduced((a + b) / 2);
    const double e = InSweep(a, b, middle) ? middle : middle + kPi;
    const int inside = InSweep(15 * kPi / 180, 195 * kPi / 180, e) ? 1 : 0;
    return clockwise ? inside : 1 - inside;
}

// Path data in the picture: one figure's strokes, each placed from the end's frame.
class FigurePath {
public:
    FigurePath(GeoPoint end, GeoPoint along, double unit, SvgLineEnds* out)
        : end_(end), along_(along), unit_(unit), out_(out) {}

    void Segment(GeoPoint a, GeoPoint b) {
        To('M', a);
        To('L', b);
    }
    void Polygon(std::initializer_list<GeoPoint> corners) {
        To('M', *corners.begin());
        for (const GeoPoint* c = corners.begin() + 1; c != corners.end(); ++c) To('L', *c);
        out_->path += 'Z';
    }
    void Circle(double radius) {
        To('M', {radius, 0});
        ArcTo(radius, false, {-radius, 0});
        ArcTo(radius, false, {radius, 0});
    }
    // Counter-clockwise about `centre` from the direction `from` to the direction `to`.
    void Arc(GeoPoint centre, double radius, double from, double to) {
        To('M', Plus(centre, Polar(radius, from)));
        ArcTo(radius, Reduced(to - from) > kPi, Plus(centre, Polar(radius, to)));
    }

private:
    // The path grows by appends only: GCC 12 falsely reports a literal put before a temporary
    // string as an overlapping copy (-Wrestrict).
    //
    // `command` and a point of the end's frame in the entity's coordinates, noted in the extent.
    void To(char command, GeoPoint local) {
        const GeoPoint turned{local.x * along_.x - local.y * along_.y, local.x * along_.y + local.y * along_.x};
        const GeoPoint p = Plus(end_, Times(turned, unit_));
        out_->low = {std::min(out_->low.x, p.x), std::min(out_->low.y, p.y)};
        out_->high = {std::max(out_->high.x, p.x), std::max(out_->high.y, p.y)};
        out_->path.append(1, command).append(Number(p.x)).append(1, ',').append(Number(-p.y));
    }
    // A counter-clockwise arc of `radius` from where the path stands to `to`.
    void ArcTo(double radius, bool large, GeoPoint to) {
        const std::string r = Number(radius * unit_);
        out_->path.append(1, 'A').append(r).append(1, ',').append(r).append(large ? " 0 1,0" : " 0 0,0");
        To(' ', to);
    }

    GeoPoint end_, along_;
    double unit_;
    SvgLineEnds* out_;
};

void DrawFigure(const LineEndDefinition& d, int side, FigurePath& f) {
    const double l = d.sizeL, w = d.sizeW, a = d.angle * kPi / 180;
    switch (d.figure) {
        case kArrow: {
            const GeoPoint t1{l, w / 2}, t2{l, -w / 2};
            f.Segment(t1, {0, 0});
            f.Segment({0, 0}, t2);
            if (d.style != 4) f.Segment(t1, t2);
            if (d.style != 4 && d.style != 2 && d.style != 3) {
                f.Segment(t1, {l / 2, -w / 4});
                f.Segment(t2, {l / 2, w / 4});
            }
            break;
        }
        case kCircle: {
            const double r = d.sizeD / 2, k = r / std::numbers::sqrt2;
            f.Circle(r);
            if (d.style != 2 && d.style != 3) {
                f.Segment({k, k}, {-k, -k});
                f.Segment({k, -k}, {-k, k});
            }
            break;
        }
        case kSquare: {
            const GeoPoint c1{w / 2, l / 2}, c2{w / 2, -l / 2}, c3{-w / 2, -l / 2}, c4{-w / 2, l / 2};
            f.Polygon({c1, c2, c3, c4});
            if (d.style == 1) {
                f.Segment(c1, c3);
                f.Segment(c2, c4);
            }
            break;
        }
        case kSlash:
            f.Segment(Polar(l, a), Polar(-l, a));
            break;
        case kFlag: {
            const double h = side == 1 ? w : -w;
            f.Polygon({{0, 0}, {0, h}, {l, h}, {l, 0}});
            break;
        }
        case kWave: {
            // Two arcs that meet at the end point: an S-shaped stroke through it, tilted by the angle.
            const double h = l / std::numbers::sqrt2;
            const GeoPoint e = Polar(l, a), c = Polar(h, a - kPi / 4);
            auto towards = [](GeoPoint from, GeoPoint to) { return std::atan2(to.y - from.y, to.x - from.x); };
            f.Arc(c, h, towards(c, e), towards(c, {0, 0}));
            f.Arc(Times(c, -1), h, towards(Times(c, -1), Times(e, -1)), towards(Times(c, -1), {0, 0}));
            break;
        }
        default:
            break;  // the other kinds draw nothing
    }
}

// One end of the element: its point, the direction from it into the element, its line-end byte.
struct End {
    GeoPoint point{}, along{};
    uint8_t code = 0;
    int side = 1;
};

// The ends of a line, arc or elliptic arc, each with the direction into the element; false for
// other types.
bool EndsOf(const uint8_t* r, End ends[2]) {
    switch (hr::Type(r)) {
        case hr::kLine: {
            const GeoPoint s = hr::Point(r, hr::kLineStart), e = hr::Point(r, hr::kLineEnd);
            ends[0] = {s, Minus(e, s)};
            ends[1] = {e, Minus(s, e)};
            ends[0].side = DirectionSide(s, e);
            ends[1].side = 1 - ends[0].side;
            return true;
        }
        case hr::kArc: {
            const GeoPoint c = hr::Point(r, hr::kCentre);
            const double radius = hr::Double(r, hr::kRadius);
            const GeoPoint d1{hr::Double(r, hr::kArcStartCos), hr::Double(r, hr::kArcStartSin)};
            const GeoPoint d2{hr::Double(r, hr::kArcEndCos), hr::Double(r, hr::kArcEndSin)};
            const bool clockwise = hr::Get<uint16_t>(r, hr::kArcDirection) == 1;
            const double sense = clockwise ? -1 : 1;  // the way the arc runs, as a turn of its radius
            ends[0] = {Plus(c, Times(d1, radius)), {-d1.y * sense, d1.x * sense}};
            ends[1] = {Plus(c, Times(d2, radius)), {d2.y * sense, -d2.x * sense}};
            ends[0].side = ArcSide(d1, d2, clockwise);
            ends[1].side = 1 - ends[0].side;
            return true;
        }
        case hr::kEllipticArc: {
            // The ends lie where the rays from the centre in the start and end directions meet the
            // ellipse; the element runs along it counter-clockwise, or clockwise for direction 1.
            const GeoPoint c = hr::Point(r, hr::kCentre), axis = Minus(hr::Point(r, hr::kAxisEnd), c);
            const double a = std::hypot(axis.x, axis.y), b = a * hr::Double(r, hr::kAxisRatio);
            if (!(a > 0) || !(b > 0)) return false;
            const GeoPoint u = Times(axis, 1 / a), v{-u.y, u.x};
            const double sense = hr::Get<uint16_t>(r, hr::kEllipticDirection) == 1 ? -1 : 1;
            const size_t directions[2] = {hr::kEllipticStartCos, hr::kEllipticEndCos};
            for (int i = 0; i < 2; ++i) {
                const GeoPoint d{hr::Double(r, directions[i]), hr::Double(r, directions[i] + 8)};
                const double t = std::atan2((d.x * v.x + d.y * v.y) / b, (d.x * u.x + d.y * u.y) / a);
                const GeoPoint at = Plus(c, Plus(Times(u, a * std::cos(t)), Times(v, b * std::sin(t))));
                const GeoPoint tangent = Plus(Times(u, -a * std::sin(t)), Times(v, b * std::cos(t)));
                ends[i] = {at, Times(tangent, i == 0 ? sense : -sense)};
                ends[i].side = DirectionSide(at, Plus(at, ends[i].along));
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

SvgLineEnds DrawLineEnds(const uint8_t* record, const std::array<LineEndDefinition, kLineEndKindCount>& definitions,
                         double paperUnit) {
    SvgLineEnds out;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    out.low = {kFar, kFar};
    out.high = {-kFar, -kFar};
    End ends[2];
    if (!(paperUnit > 0) || !std::isfinite(paperUnit) || !EndsOf(record, ends)) return out;
    ends[0].code = hr::Get<uint8_t>(record, hr::kStartLineEnd);
    ends[1].code = hr::Get<uint8_t>(record, hr::kEndLineEnd);
    for (End& end : ends) {
        const int code = end.code & kCodeBits;
        const double length = std::hypot(end.along.x, end.along.y);
        if (code < 1 || code > kLineEndKindCount || !(length > 0)) continue;
        const bool turned = (end.code & kTurnedBit) != 0;
        const GeoPoint along = Times(end.along, (turned ? -1 : 1) / length);
        FigurePath path(end.point, along, paperUnit, &out);
        DrawFigure(definitions[code - 1], turned ? 1 - end.side : end.side, path);
    }
    return out;
}

}  // namespace hostsim
