// Drawing a substitute-host drawing as SVG. The drawing's y axis points up and SVG's down, so
// every y is negated as it is written; arcs then keep their look with the sweep flag of the
// opposite sense, and rotations change sign. An entity is held in the real units of its layer
// group; the picture is in the units of a group at the drawing's scale, so each entity is drawn
// scaled by its group's scale and the picture matches the sheet.
#include "hostsim/store_svg.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "host/host_entity_record.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_images.h"
#include "hostsim/sim_regions.h"
#include "hostsim/sim_styles.h"
#include "hostsim/store_svg_line_ends.h"

namespace hostsim {

namespace {

namespace hr = host_record;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr uint16_t kFillRegionKind = 81;
constexpr uint32_t kPaletteIndexBit = 0x01000000;
constexpr double kDegrees = 180 / std::numbers::pi;
// Drawings of version 7 carry their settings as texts at (0, -1000) on paper, far below the figure.
constexpr double kSettingsTextDepth = 1000;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value == 0 ? 0.0 : value);
    return text;
}

// "x,y" of a drawing point in SVG space.
std::string At(double x, double y) { return Number(x) + "," + Number(-y); }

std::string Colour(uint32_t colourRef) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colourRef & 0xFF, (colourRef >> 8) & 0xFF,
                  (colourRef >> 16) & 0xFF);
    return text;
}

std::string EscapeXml(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

// Angle swept from `from` to `to` in the sense of the arc, in (0, 2 pi]; equal ends sweep the
// whole turn.
double Sweep(double from, double to, bool clockwise) {
    double delta = clockwise ? from - to : to - from;
    delta = std::fmod(delta, kTwoPi);
    if (delta <= 1e-12) {
        delta += kTwoPi;
    }
    return delta;
}

// The length on the drawing of one paper unit on each layer group: the denominator of the group's
// scale, 1 / (drawing scale x group scale); 1 where the drawing gives no usable scale.
std::vector<double> PaperUnits(const SimDrawing& drawing) {
    std::vector<double> units(kHostLayerGroups, 1.0);
    for (int g = 0; g < kHostLayerGroups; ++g) {
        const double unit = 1.0 / (drawing.settings.scale * drawing.layers->groupScales[g]);
        if (std::isfinite(unit) && unit > 0) units[g] = unit;
    }
    return units;
}

// The factor of each layer group that takes its units to the picture's: the group's scale; 1 for
// one that is not usable.
std::vector<double> GroupFactors(const SimDrawing& drawing) {
    std::vector<double> factors(kHostLayerGroups, 1.0);
    for (int g = 0; g < kHostLayerGroups; ++g) {
        const double factor = drawing.layers->groupScales[g];
        if (std::isfinite(factor) && factor > 0) factors[g] = factor;
    }
    return factors;
}

class SvgBuilder {
public:
    SvgBuilder(const SimStyleTables* styles, double paperScale, uint32_t foreground, uint32_t background,
               const SimDrawing& drawing)
        : styles_(styles),
          paperScale_(paperScale),
          foreground_(foreground),
          background_(background),
          paperUnits_(PaperUnits(drawing)),
          groupFactors_(GroupFactors(drawing)) {}

    // The entity drawn next lies on this layer: its shapes are scaled by the layer group's factor.
    void SetLayer(uint16_t layer) {
        const size_t group = layer / 16;
        factor_ = group < groupFactors_.size() ? groupFactors_[group] : 1.0;
    }
    // The factor of the entity drawn now: its units times the factor are the picture's.
    double Factor() const { return factor_; }

    void HiddenLayer() { ++drawn_.onHiddenLayers; }
    // The host's line-end definitions, by which the ends of lines and arcs are drawn.
    void UseLineEnds(const std::array<LineEndDefinition, kLineEndKindCount>& definitions) { lineEnds_ = &definitions; }

    void Add(const uint8_t* record) {
        withEnds_ = record;  // its line-end symbols go with the shape it makes
        const uint16_t type = hr::Type(record);
        switch (type) {
            case hr::kLine:
                return Line(record);
            case hr::kPoint:
                return PointShape(record);
            case hr::kCircle:
                return Circle(record);
            case hr::kArc:
                return Arc(record);
            case hr::kEllipse:
            case hr::kEllipticArc:
                return Ellipse(record, type == hr::kEllipticArc);
            case hr::kText:
                return Text(record);
            default:
                ++drawn_.skipped;
        }
    }

    // A fill region: one path of all its loops, filled even-odd so that inner loops are holes, in
    // the colour of its information (a palette index or a colour value).
    void Region(const SimRegion& region) {
        std::string d;
        for (const std::vector<uint8_t>& loop : region.loops) {
            d += LoopPath(loop.data());
        }
        if (d.empty()) {
            ++drawn_.skipped;
            return;
        }
        const uint32_t colour = region.info.colour;
        uint32_t fill = colour & 0xFFFFFF;
        if ((colour & kPaletteIndexBit) != 0) {
            fill = IndexColour(static_cast<int16_t>(colour & 0xFFFF));
        }
        Push("<path d=\"" + d + "\" fill=\"" + Colour(fill == background_ ? foreground_ : fill) +
             "\" fill-rule=\"evenodd\" stroke=\"none\"/>");
    }

    std::string Document(const SvgOptions& options, const HostDrawingSettings& settings, SvgDrawn* drawn) {
        factor_ = 1.0;
        if (drawn_.shapes == 0) {
            Extend(-settings.drawingWidth / 2, -settings.drawingHeight / 2);
            Extend(settings.drawingWidth / 2, settings.drawingHeight / 2);
        }
        double width = std::max(maxX_ - minX_, 1e-6);
        double height = std::max(maxY_ - minY_, 1e-6);
        const double margin = std::max(width, height) * 0.02;
        const double left = minX_ - margin;
        const double top = -(maxY_ + margin);
        width += 2 * margin;
        height += 2 * margin;
        const int pixelHeight = std::max(1, static_cast<int>(std::lround(options.pixelWidth * height / width)));
        const double stroke = width / options.pixelWidth * 1.2;
        std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(options.pixelWidth) +
               "\" height=\"" + std::to_string(pixelHeight) + "\" viewBox=\"" + Number(left) + " " + Number(top) + " " +
               Number(width) + " " + Number(height) + "\">\n";
        svg += "<rect x=\"" + Number(left) + "\" y=\"" + Number(top) + "\" width=\"" + Number(width) + "\" height=\"" +
               Number(height) + "\" fill=\"" + Colour(background_) + "\"/>\n";
        svg += "<g fill=\"none\" stroke-width=\"" + Number(stroke) +
               "\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
        for (const Shape& shape : shapes_) {
            // A shape of a group at another scale is drawn in its group's units, scaled; its
            // hairline stays the picture's.
            const double k = shape.factor;
            const double hairline = stroke / k;
            if (k != 1.0) {
                svg += "<g transform=\"scale(" + Number(k) + ")\" stroke-width=\"" + Number(hairline) + "\">";
            }
            // A width thinner than the picture's hairline is drawn as the hairline.
            svg += shape.isPoint            ? ReplaceAll(shape.element, "@R", Number(hairline * 1.5))
                   : shape.width > hairline ? ReplaceAll(shape.element, "@W", Number(shape.width))
                                            : ReplaceAll(shape.element, " stroke-width=\"@W\"", "");
            svg += k != 1.0 ? "</g>\n" : "\n";
        }
        svg += "</g>\n</svg>\n";
        if (drawn) {
            *drawn = drawn_;
            drawn->minX = minX_;
            drawn->minY = minY_;
            drawn->maxX = maxX_;
            drawn->maxY = maxY_;
        }
        return svg;
    }

private:
    struct Shape {
        std::string element;
        bool isPoint = false;
        double width = 0;   // the stroke's width in the units of the shape's group, for "@W"
        double factor = 1;  // the shape's group units to the picture's
    };

    static std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
        return text;
    }

    // The colour of a record's colour index; the foreground for none, one not in the table, or
    // the background's own colour (so that nothing drawn disappears).
    std::string ColourOf(const uint8_t* record) const {
        const uint32_t colour = IndexColour(hr::Get<int16_t>(record, hr::kColour));
        return Colour(colour == background_ ? foreground_ : colour);
    }

    uint32_t IndexColour(int16_t index) const {
        if (styles_ && index >= 0 && index < kHostColorCount && styles_->colours[index].inUse) {
            return styles_->colours[index].colour & 0xFFFFFF;
        }
        return foreground_;
    }

    // Takes a point of the entity drawn now, in its group's units, into the picture's extent.
    void Extend(double x, double y) {
        x *= factor_;
        y *= factor_;
        if (!std::isfinite(x) || !std::isfinite(y)) {
            return;
        }
        minX_ = std::min(minX_, x);
        minY_ = std::min(minY_, y);
        maxX_ = std::max(maxX_, x);
        maxY_ = std::max(maxY_, y);
    }

    void Push(std::string element, bool isPoint = false) {
        element += LineEnds();
        shapes_.push_back({std::move(element), isPoint, width_, factor_});
        width_ = 0;
        ++drawn_.shapes;
    }

    // The line-end symbols of the entity being added, solid hairlines in its colour.
    std::string LineEnds() {
        const uint8_t* r = std::exchange(withEnds_, nullptr);
        const SvgLineEnds ends = r && lineEnds_ ? DrawLineEnds(r, *lineEnds_, PaperScale()) : SvgLineEnds{};
        if (ends.path.empty()) return {};
        Extend(ends.low.x, ends.low.y);
        Extend(ends.high.x, ends.high.y);
        return "<path d=\"" + ends.path + "\" stroke=\"" + ColourOf(r) + "\"/>";
    }

    // Units of the entity drawn now per millimetre on paper: line types and widths are lengths on
    // paper.
    double PaperScale() const { return paperScale_ / factor_; }

    // The dashes and gaps of the record's line type, in drawing units; empty for a solid line.
    std::string DashArray(const uint8_t* record) const {
        const uint8_t index = hr::Get<uint8_t>(record, hr::kLineType);
        if (!styles_ || index >= kHostLineTypeCount || !styles_->lineTypes[index].defined) {
            return {};
        }
        const SimLineType& type = styles_->lineTypes[index];
        const size_t count = std::min<size_t>(type.number, kHostLinePatternSize / sizeof(double));
        std::string dashes;
        bool gaps = false;
        for (size_t i = 0; i < count; ++i) {
            double pitch = 0;
            std::memcpy(&pitch, type.pattern.data() + i * sizeof(double), sizeof pitch);
            if (!std::isfinite(pitch) || pitch < 0) {
                return {};
            }
            gaps = gaps || (i % 2 == 1 && pitch > 0);
            // Appended: GCC 12 falsely reports a literal put before a temporary string
            // as an overlapping copy (-Wrestrict).
            dashes.append(i == 0 ? "" : " ").append(Number(pitch * PaperScale()));
        }
        return count >= 2 && gaps ? dashes : std::string();
    }

    // The colour, dashes and width of the record's stroke; the width is filled in at the end.
    std::string Stroke(const uint8_t* record) {
        std::string stroke = " stroke=\"" + ColourOf(record) + "\"";
        if (const std::string dashes = DashArray(record); !dashes.empty()) {
            stroke += " stroke-dasharray=\"" + dashes + "\" stroke-linecap=\"butt\"";
        }
        const uint8_t index = hr::Get<uint8_t>(record, hr::kLineWidth);
        if (styles_ && index < kHostLineWidthCount && styles_->widths[index].inUse &&
            styles_->widths[index].width > 0) {
            width_ = styles_->widths[index].width * PaperScale();
            stroke += " stroke-width=\"@W\"";
        }
        return stroke;
    }

    void Line(const uint8_t* r) {
        const GeoPoint a = hr::Point(r, hr::kLineStart);
        const GeoPoint b = hr::Point(r, hr::kLineEnd);
        Extend(a.x, a.y);
        Extend(b.x, b.y);
        Push("<path d=\"M" + At(a.x, a.y) + "L" + At(b.x, b.y) + "\"" + Stroke(r) + "/>");
    }

    void PointShape(const uint8_t* r) {
        const GeoPoint p = hr::Point(r, hr::kPointAt);
        Extend(p.x, p.y);
        Push("<circle cx=\"" + Number(p.x) + "\" cy=\"" + Number(-p.y) + "\" r=\"@R\" fill=\"" + ColourOf(r) + "\"/>",
             true);
    }

    void Circle(const uint8_t* r) {
        const GeoPoint c = hr::Point(r, hr::kCentre);
        const double radius = hr::Double(r, hr::kRadius);
        Extend(c.x - radius, c.y - radius);
        Extend(c.x + radius, c.y + radius);
        Push("<circle cx=\"" + Number(c.x) + "\" cy=\"" + Number(-c.y) + "\" r=\"" + Number(radius) + "\"" + Stroke(r) +
             "/>");
    }

    void Arc(const uint8_t* r) {
        const GeoPoint c = hr::Point(r, hr::kCentre);
        const double radius = hr::Double(r, hr::kRadius);
        const double from = std::atan2(hr::Double(r, hr::kArcStartSin), hr::Double(r, hr::kArcStartCos));
        const double to = std::atan2(hr::Double(r, hr::kArcEndSin), hr::Double(r, hr::kArcEndCos));
        const bool clockwise = hr::Get<uint16_t>(r, hr::kArcDirection) == 1;
        const double sweep = Sweep(from, to, clockwise);
        Extend(c.x - radius, c.y - radius);
        Extend(c.x + radius, c.y + radius);
        const double sx = c.x + radius * std::cos(from), sy = c.y + radius * std::sin(from);
        const double ex = c.x + radius * std::cos(to), ey = c.y + radius * std::sin(to);
        if (sweep >= kTwoPi - 1e-12) {
            return Push("<circle cx=\"" + Number(c.x) + "\" cy=\"" + Number(-c.y) + "\" r=\"" + Number(radius) + "\"" +
                        Stroke(r) + "/>");
        }
        Push("<path d=\"M" + At(sx, sy) + "A" + Number(radius) + "," + Number(radius) + " 0 " +
             (sweep > std::numbers::pi ? "1" : "0") + "," + (clockwise ? "1" : "0") + " " + At(ex, ey) + "\"" +
             Stroke(r) + "/>");
    }

    // Ellipses: semi-axes a along the axis angle and b across it, as the record's axis end and
    // ratio give them (a ratio above 1 makes the second axis the longer one).
    void Ellipse(const uint8_t* r, bool isArc) {
        const GeoPoint c = hr::Point(r, hr::kCentre);
        const GeoPoint end = hr::Point(r, hr::kAxisEnd);
        const double length = std::hypot(end.x - c.x, end.y - c.y);
        const double ratio = hr::Double(r, hr::kAxisRatio);
        const double angle = std::atan2(end.y - c.y, end.x - c.x);
        const double a = length, b = length * ratio;
        Extend(c.x - std::max(a, b), c.y - std::max(a, b));
        Extend(c.x + std::max(a, b), c.y + std::max(a, b));
        const std::string radii = Number(a) + "," + Number(b) + " " + Number(-angle * kDegrees);
        if (!isArc || !(a > 0) || !(b > 0)) {
            return Push("<ellipse cx=\"" + Number(c.x) + "\" cy=\"" + Number(-c.y) + "\" rx=\"" + Number(a) +
                        "\" ry=\"" + Number(b) + "\" transform=\"rotate(" + Number(-angle * kDegrees) + " " +
                        Number(c.x) + " " + Number(-c.y) + ")\"" + Stroke(r) + "/>");
        }
        // The ends lie where the rays from the centre in the start and end directions meet the
        // ellipse; the sweep is measured in the ellipse's own parameter.
        auto onEllipse = [&](double cosine, double sine, double& param) {
            const double u = cosine * std::cos(angle) + sine * std::sin(angle);
            const double v = -cosine * std::sin(angle) + sine * std::cos(angle);
            param = std::atan2(v / b, u / a);
            const double x = a * std::cos(param), y = b * std::sin(param);
            return GeoPoint{c.x + x * std::cos(angle) - y * std::sin(angle),
                            c.y + x * std::sin(angle) + y * std::cos(angle)};
        };
        double from = 0, to = 0;
        const GeoPoint s = onEllipse(hr::Double(r, hr::kEllipticStartCos), hr::Double(r, hr::kEllipticStartSin), from);
        const GeoPoint e = onEllipse(hr::Double(r, hr::kEllipticEndCos), hr::Double(r, hr::kEllipticEndSin), to);
        const bool clockwise = hr::Get<uint16_t>(r, hr::kEllipticDirection) == 1;
        const double sweep = Sweep(from, to, clockwise);
        if (sweep >= kTwoPi - 1e-12) {
            return Push("<ellipse cx=\"" + Number(c.x) + "\" cy=\"" + Number(-c.y) + "\" rx=\"" + Number(a) +
                        "\" ry=\"" + Number(b) + "\" transform=\"rotate(" + Number(-angle * kDegrees) + " " +
                        Number(c.x) + " " + Number(-c.y) + ")\"" + Stroke(r) + "/>");
        }
        Push("<path d=\"M" + At(s.x, s.y) + "A" + radii + " " + (sweep > std::numbers::pi ? "1" : "0") + "," +
             (clockwise ? "1" : "0") + " " + At(e.x, e.y) + "\"" + Stroke(r) + "/>");
    }

    // One closed loop: a segment runs to the next item's start, a curve along its circle or
    // ellipse in its direction; a loop of one curve is its whole figure.
    std::string LoopPath(const uint8_t* loop) {
        std::vector<GeoPoint> starts;
        std::vector<HostRegionLoopItem> items;
        GeoPoint start{};
        HostRegionLoopItem item{};
        for (uint16_t i = 0; DecodeLoopItem(loop, i, start, item); ++i) {
            starts.push_back(start);
            items.push_back(item);
        }
        if (items.empty()) {
            return std::string();
        }
        std::string d = "M" + At(starts[0].x, starts[0].y);
        for (size_t i = 0; i < items.size(); ++i) {
            const GeoPoint from = starts[i];
            const GeoPoint to = starts[(i + 1) % starts.size()];
            Extend(from.x, from.y);
            // Appended: GCC 12 falsely reports "L" + a temporary as an overlapping copy (-Wrestrict).
            d += items[i].kind == kHostLoopSegment ? std::string("L").append(At(to.x, to.y))
                                                   : CurvePath(items[i], from, to);
        }
        return d + "Z";
    }

    // From one point of a curve item to another; equal ends go the whole way round in two halves.
    std::string CurvePath(const HostRegionLoopItem& item, GeoPoint from, GeoPoint to) {
        const GeoPoint c{item.centre[0], item.centre[1]};
        double a = item.radiusOrAxis[0], b = a, angle = 0;
        if (item.kind != kHostLoopArc) {
            a = std::hypot(item.radiusOrAxis[0] - c.x, item.radiusOrAxis[1] - c.y);
            b = a * item.ratio;
            angle = std::atan2(item.radiusOrAxis[1] - c.y, item.radiusOrAxis[0] - c.x);
        }
        const double reach = std::max(std::fabs(a), std::fabs(b));
        Extend(c.x - reach, c.y - reach);
        Extend(c.x + reach, c.y + reach);
        // The point's parameter on the curve, in the curve's own frame.
        auto param = [&](GeoPoint p) {
            const double x = p.x - c.x, y = p.y - c.y;
            const double u = x * std::cos(angle) + y * std::sin(angle);
            const double v = -x * std::sin(angle) + y * std::cos(angle);
            return std::atan2(b != 0 ? v / b : 0, a != 0 ? u / a : 0);
        };
        auto pointAt = [&](double t) {
            const double x = a * std::cos(t), y = b * std::sin(t);
            return GeoPoint{c.x + x * std::cos(angle) - y * std::sin(angle),
                            c.y + x * std::sin(angle) + y * std::cos(angle)};
        };
        const bool clockwise = item.direction == 1;
        const std::string head = "A" + Number(a) + "," + Number(b) + " " + Number(-angle * kDegrees) + " ";
        const double t0 = param(from);
        const double sweep = Sweep(t0, param(to), clockwise);
        if (sweep >= kTwoPi - 1e-9) {
            const GeoPoint half = pointAt(clockwise ? t0 - std::numbers::pi : t0 + std::numbers::pi);
            const std::string flags = std::string("0,") + (clockwise ? "1" : "0") + " ";
            return head + flags + At(half.x, half.y) + head + flags + At(to.x, to.y);
        }
        return head + (sweep > std::numbers::pi ? "1," : "0,") + (clockwise ? "1 " : "0 ") + At(to.x, to.y);
    }

public:
    // An image: its frame, and its picture stretched over the frame when the host holds it. The
    // frame is laid out as a text's: first corner (top left), second corner, base direction.
    void Image(const uint8_t* r, const std::string& picture) {
        double frame[6];
        std::memcpy(frame, r + hr::kImageBox, sizeof frame);
        const double cosine = frame[4], sine = frame[5];
        const double dx = frame[2] - frame[0], dy = frame[3] - frame[1];
        const double width = dx * cosine + dy * sine, height = dx * sine - dy * cosine;
        if (!(std::hypot(cosine, sine) > 0.5) || !(width > 0) || !(height > 0)) {
            ++drawn_.skipped;
            return;
        }
        const GeoPoint a{frame[0], frame[1]}, b{a.x + width * cosine, a.y + width * sine};
        const GeoPoint c{frame[2], frame[3]}, d{c.x - width * cosine, c.y - width * sine};
        for (const GeoPoint p : {a, b, c, d}) Extend(p.x, p.y);
        const std::string place = "translate(" + At(a.x, a.y) + ") rotate(" +
                                  Number(-std::atan2(sine, cosine) * 180 / std::numbers::pi) + ")";
        std::string element = "<g transform=\"" + place + "\">";
        if (!picture.empty()) {
            element += "<image x=\"0\" y=\"0\" width=\"" + Number(width) + "\" height=\"" + Number(height) +
                       "\" preserveAspectRatio=\"none\" href=\"" + picture + "\"/>";
        }
        element += "<rect x=\"0\" y=\"0\" width=\"" + Number(width) + "\" height=\"" + Number(height) +
                   "\" fill=\"none\"" + Stroke(r) + "/></g>";
        Push(std::move(element));
    }

private:
    // The length on the drawing of one unit of a text's sizes: a text with sizes in paper units
    // (flag bit 0) is as large on the sheet at any scale of its layer group.
    double TextUnit(const uint8_t* r) const {
        const size_t group = hr::Layer(r) / 16;
        const bool paper = (hr::Get<uint16_t>(r, hr::kTextFlags) & hr::kTextPaperSizes) != 0;
        return paper && group < paperUnits_.size() ? paperUnits_[group] : 1.0;
    }

    // A text fills its frame: from the frame's lower left corner along the base direction by the
    // advance, across it by the height. Without a frame, the origin, base direction and height.
    // The frame of a text in paper units grows about its origin to the text's size on the drawing.
    void Text(const uint8_t* r) {
        const char* text = hr::Text(r);
        if (!text || !*text) {
            ++drawn_.skipped;
            return;
        }
        const GeoPoint at = hr::Point(r, hr::kOrigin);
        if (at.x == 0 && std::fabs(at.y + kSettingsTextDepth * paperScale_) <= 1e-6 * paperScale_) {
            ++drawn_.settingsTexts;  // a drawing's settings, carried as a text far below the figure
            return;
        }
        const double unit = TextUnit(r);
        double frame[6];
        std::memcpy(frame, r + hr::kFrame, sizeof frame);
        for (int i = 0; i < 4; i += 2) {
            frame[i] = at.x + (frame[i] - at.x) * unit;
            frame[i + 1] = at.y + (frame[i + 1] - at.y) * unit;
        }
        double cosine = frame[4], sine = frame[5];
        // The corners in the text's own axes, whichever two opposite corners the frame holds.
        const double u1 = frame[0] * cosine + frame[1] * sine, v1 = -frame[0] * sine + frame[1] * cosine;
        const double u2 = frame[2] * cosine + frame[3] * sine, v2 = -frame[2] * sine + frame[3] * cosine;
        double advance = std::fabs(u2 - u1), height = std::fabs(v2 - v1);
        const double u = std::min(u1, u2), v = std::min(v1, v2);
        double x = u * cosine - v * sine, y = u * sine + v * cosine;  // the lower left corner
        const bool framed = std::hypot(cosine, sine) > 0.5 && advance > 0 && height > 0;
        if (!framed) {
            const GeoPoint origin = hr::Point(r, hr::kOrigin);
            x = origin.x;
            y = origin.y;
            cosine = hr::Double(r, hr::kBaseCos);
            sine = hr::Double(r, hr::kBaseSin);
            height = hr::Double(r, hr::kHeight) * unit;
            advance = 0;
            if (std::hypot(cosine, sine) < 0.5) {
                cosine = 1;
                sine = 0;
            }
        }
        if (!std::isfinite(height) || height <= 0) {
            ++drawn_.skipped;
            return;
        }
        Extend(x, y);
        Extend(x + cosine * advance - sine * height, y + sine * advance + cosine * height);
        Extend(x + cosine * advance, y + sine * advance);
        Extend(x - sine * height, y + cosine * height);
        const double degrees = -std::atan2(sine, cosine) * kDegrees;
        std::string element = "<text x=\"" + Number(x) + "\" y=\"" + Number(-y) + "\" font-size=\"" + Number(height) +
                              "\" font-family=\"sans-serif\" stroke=\"none\" fill=\"" + ColourOf(r) + "\"";
        if (degrees != 0) {
            element += " transform=\"rotate(" + Number(degrees) + " " + Number(x) + " " + Number(-y) + ")\"";
        }
        if (advance > 0) {
            element += " textLength=\"" + Number(advance) + "\" lengthAdjust=\"spacingAndGlyphs\"";
        }
        element += ">" + EscapeXml(Win32SjisToUtf8(text)) + "</text>";
        Push(element);
    }

    const SimStyleTables* styles_;
    double paperScale_;
    double width_ = 0;  // the width of the stroke made last, taken by the next shape
    uint32_t foreground_;
    uint32_t background_;
    std::vector<Shape> shapes_;
    SvgDrawn drawn_;
    std::vector<double> paperUnits_;
    const std::array<LineEndDefinition, kLineEndKindCount>* lineEnds_ = nullptr;
    const uint8_t* withEnds_ = nullptr;  // the entity being added, whose line ends its shape draws
    std::vector<double> groupFactors_;
    double factor_ = 1.0;  // of the entity drawn now
    double minX_ = std::numeric_limits<double>::infinity();
    double minY_ = std::numeric_limits<double>::infinity();
    double maxX_ = -std::numeric_limits<double>::infinity();
    double maxY_ = -std::numeric_limits<double>::infinity();
};

bool IsFillRegion(const uint8_t* record) {
    return hr::Type(record) == hr::kComposite && hr::Get<uint16_t>(record, hr::kKind) == kFillRegionKind;
}

// The point a fill region holds is where it was seeded, not part of the picture.
bool IsFillRegionSeed(SimHost& host, uint64_t entity) {
    const uint64_t owner = host.Groups().OwnerOf(entity);
    return owner != 0 && IsFillRegion(host.Entities().Record(owner));
}

}  // namespace

bool DrawingLayerShown(const SimDrawing& drawing, uint16_t layer) { return drawing.LayerShown(layer); }

std::string RenderDrawingSvg(SimHost& host, uint64_t drawing, const SvgOptions& options, SvgDrawn* drawn) {
    SimDrawing* found = host.Drawings().Find(drawing);
    if (!found) {
        return std::string();
    }
    const uint32_t background = options.blackBackground ? 0x000000 : 0xFFFFFF;
    const double scale = found->settings.scale;
    const double paperScale = std::isfinite(scale) && scale > 0 ? 1 / scale : 1;
    SvgBuilder builder(host.StyleTables(drawing), paperScale, 0xFFFFFF - background, background, *found);
    builder.UseLineEnds(host.Styles().lineEnds);
    for (uint64_t entity : host.Entities().Handles(drawing)) {
        const uint8_t* record = host.Entities().Record(entity);
        if ((hr::Get<uint32_t>(record, hr::kFlags) & hr::kFlagHidden) != 0) {
            continue;
        }
        if (!DrawingLayerShown(*found, hr::Layer(record))) {
            builder.HiddenLayer();
            continue;
        }
        const SimRegion* region = IsFillRegion(record) ? host.Regions().Find(entity) : nullptr;
        builder.SetLayer(hr::Layer(record));
        if (region != nullptr) {
            builder.Region(*region);
        } else if (hr::Type(record) == hr::kImage) {
            builder.Image(record, SimImageDataUri(host, record));
        } else if (!IsFillRegionSeed(host, entity)) {
            builder.Add(record);
        }
    }
    return builder.Document(options, found->settings, drawn);
}

}  // namespace hostsim
