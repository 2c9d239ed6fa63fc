// Drawings of every element kind made from a stream of choices, and the trip such a drawing must
// survive: imported, exported, imported and exported again, the two exports are the same bytes and
// the two imports the same entities. The tests draw the choices from a seeded engine, the fuzz
// target from its input's bytes.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "conversion/export_run.h"
#include "jw/jw_exact_angle.h"
#include "jw/jw_header.h"
#include "jw_entity_compare.h"
#include "jww_fixture.h"

namespace jwtest {

class TripChoices {
public:
    virtual ~TripChoices() = default;
    virtual uint32_t Next() = 0;

    int Pick(int count) { return int(Next() % uint32_t(count)); }
    bool OneIn(int n) { return Pick(n) == 0; }
    // A double of [low, high) whose low bits are as random as its high ones.
    double Between(double low, double high) {
        const uint64_t bits = (uint64_t(Next()) << 32 | Next()) >> 11;
        return low + (high - low) * (double(bits) * 0x1p-53);
    }
};

class SeededChoices : public TripChoices {
public:
    explicit SeededChoices(uint32_t seed) : m_engine(seed) {}
    uint32_t Next() override { return uint32_t(m_engine()); }

private:
    std::mt19937 m_engine;
};

// Four bytes a choice; zeros once the bytes are used up.
class ByteChoices : public TripChoices {
public:
    ByteChoices(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Next() override {
        uint32_t value = 0;
        for (int i = 0; i < 4 && m_at < m_size; ++i) value |= uint32_t(m_data[m_at++]) << (8 * i);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Centres an ellipse or elliptic arc on the x or y axis (at a whole or any coordinate, one that
// the export writes as it stands for a group at `scale`: the roundest of those that give its host
// centre) and tilts it a few degrees off a quarter or a half turn (whole degrees, as users type
// them, or any; within the half turns on either side, as the export writes a tilt), of a round
// radius half the time, often a small one; a circle becomes an ellipse. Across the line the import's sum is the
// radius times a sine or a cosine alone, which only a radius or two along a tilt give.
inline void PlaceAlongAnAxisLine(TripChoices& c, CJwArc& arc, double scale) {
    const double any = c.OneIn(2) ? std::round(c.Between(-1000, 1000)) : c.Between(-1000, 1000);
    const double along = JwDividedBack(any * scale, scale);
    const bool onX = c.OneIn(2);
    arc.SetCentre(onX ? along : 0.0, onX ? 0.0 : along);
    const double off = c.OneIn(2) ? (1 + c.Pick(3)) * (c.OneIn(2) ? 1.0 : -1.0) : c.Between(-3, 3);
    const double degrees = 90 * (c.Pick(4) - 1) + off;
    arc.SetTilt((degrees > 180 ? degrees - 360 : degrees) * std::numbers::pi / 180);
    // Round, small ones as often as any, or any from 1/8 to 256: a radius far smaller than the
    // centre's distance is guessed far off in units of its own last place.
    arc.SetRadius(c.OneIn(2) ? 0.125 * (1 + c.Pick(c.OneIn(2) ? 16 : 3200)) : std::exp2(c.Between(-3, 8)));
    if (arc.GetFlatness() == 1.0) arc.SetFlatness(c.Between(0.05, 4));
}

// What the first export must write as the drawing held it: the layer-group scales, and runs of
// doubles, as they stand in a record, of main-list elements whose values the host holds
// unchanged (no neighbouring double gives the host's value the import makes: a coordinate times
// its group's scale, an arc's start and end as directions). And the host centres of ellipses
// whose axis end the trip must give back bit for bit.
struct TripKept {
    std::array<double, 16> scales{};
    std::vector<std::vector<double>> runs;
    std::vector<GeoPoint> exactAxisEnds;
};

// Scales of drawings and layer groups as users pick them.
inline constexpr double kCommonScales[] = {1,   2,   5,   10,  20,  25,  30,   40,   50,   60,   100,  150,
                                           200, 250, 300, 400, 500, 600, 1000, 1500, 2000, 2500, 3000, 5000};

class TripDrawingMaker {
public:
    // With `kept`, it is filled; with `usersDrawing`, the drawing is one as users draw: the groups'
    // scales are common ones, and some ellipses have round radii and some arcs start next to a half
    // turn.
    explicit TripDrawingMaker(TripChoices& choices, TripKept* kept = nullptr, bool usersDrawing = false)
        : c(choices), m_kept(kept), m_usersDrawing(usersDrawing) {}

    // Block inserts of scales across the whole range a drawing holds, where the figures they place
    // may be too small or too large to keep.
    TripDrawingMaker& WithInsertsAtAnyScale() {
        m_insertsAtAnyScale = true;
        return *this;
    }

    Bytes Make() {
        const double scaleChoices[] = {1, 2, 50, 0.5, 200, 0.3};
        auto pickScale = [&] {
            return m_usersDrawing ? kCommonScales[c.Pick(int(std::size(kCommonScales)))] : scaleChoices[c.Pick(6)];
        };
        // Layer groups other than 0 at scales of their own half the time.
        m_scales.fill(pickScale());
        for (double& scale : m_scales) {
            if (c.OneIn(2)) scale = pickScale();
        }
        if (m_kept != nullptr) m_kept->scales = m_scales;
        JwwFixture file(m_scales, true);
        const int definitions = c.Pick(3);
        const int elements = 4 + c.Pick(12);
        const int inserts = definitions == 0 ? 0 : 1 + c.Pick(3);
        file.Count(DWORD(elements + inserts));
        for (int i = 0; i < elements; ++i) Element(file, 0);
        for (int i = 0; i < inserts; ++i) Insert(file, 1 + c.Pick(definitions));
        // The definitions follow the main list when it holds an insert; else the section ends.
        file.Count(DWORD(definitions));
        for (int d = 1; d <= definitions; ++d) {
            const int members = 1 + c.Pick(4);
            file.Definition(d, ("block" + std::to_string(d)).c_str(), members);
            for (int m = 0; m < members; ++m) Element(file, kMemberReach);
        }
        return file.Get();
    }

private:
    // Pen style 1 to 9 (9 the auxiliary line), pen colour 1 to 9 (9 auxiliary), any layer.
    void Attributes(CJwCommonElem& e) {
        e.SetPenStyle(BYTE(1 + c.Pick(9))).SetPenColour(WORD(1 + c.Pick(9)));
        e.SetLayerGroup(WORD(c.Pick(4))).SetLayer(WORD(c.Pick(16)));
    }
    GeoPoint Somewhere(double reach) { return {c.Between(-reach, reach), c.Between(-reach, reach)}; }
    double AnyAngle() { return c.Between(-std::numbers::pi, std::numbers::pi); }

    void Element(JwwFixture& file, double reach) {
        switch (c.Pick(6)) {
            case 0:
                return Line(file, reach);
            case 1:
                return Point(file, reach);
            case 2:
                return Arc(file, reach);
            case 3:
                return Text(file, reach);
            case 4:
                return PolygonSolid(file, reach);
            default:
                return ArcSolid(file, reach);
        }
    }

    // Whether no double next to v gives what `way` makes of v.
    template <typename Way>
    static bool Alone(double v, Way way) {
        return !SameResult(way(std::nextafter(v, INFINITY)), way(v)) &&
               !SameResult(way(std::nextafter(v, -INFINITY)), way(v));
    }
    static bool SameResult(double a, double b) { return a == b; }
    static bool SameResult(GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; }

    // Whether an element is of the main list (`reach` 0) and written by the export (no auxiliary
    // pen or line type), where `kept` is filled.
    bool Kept(const CJwCommonElem& e, double reach) const {
        return m_kept != nullptr && reach == 0 && e.GetPenStyle() != 9 && e.GetPenColour() != 9;
    }

    // Whether the coordinates of a kept element are held unchanged on its group.
    bool HeldUnchanged(const CJwCommonElem& e, double reach, std::initializer_list<double> values) const {
        if (!Kept(e, reach)) return false;
        const double scale = m_scales[e.GetLayerGroup()];
        return std::all_of(values.begin(), values.end(),
                           [scale](double v) { return Alone(v, [scale](double x) { return x * scale; }); });
    }

    void Line(JwwFixture& file, double reach) {
        CJwLine line;
        Attributes(line);
        const GeoPoint a = Somewhere(reach + 1000), b = Somewhere(reach + 1000);
        line.SetStart(a.x, a.y);
        line.SetEnd(b.x, b.y);
        file.Record(kJwKindLine, line);
        // A line of no length (1e-6 or less) is refused by the import and not written.
        const bool length = std::hypot(b.x - a.x, b.y - a.y) > 1e-3;
        if (length && HeldUnchanged(line, reach, {a.x, a.y, b.x, b.y})) m_kept->runs.push_back({a.x, a.y, b.x, b.y});
    }

    void Point(JwwFixture& file, double reach) {
        CJwPoint point;
        Attributes(point);
        const double x = c.Between(-reach - 1000, reach + 1000), y = c.Between(-reach - 1000, reach + 1000);
        point.SetPosition(x, y);
        file.Record(kJwKindPoint, point);
        if (HeldUnchanged(point, reach, {x, y})) m_kept->runs.push_back({x, y});
    }

    // A circle or arc (flatness 1), an ellipse or an elliptic arc, tilted, either way round.
    void Arc(JwwFixture& file, double reach) {
        CJwArc arc;
        Attributes(arc);
        GeoPoint centre = Somewhere(reach + 1000);
        arc.SetCentre(centre.x, centre.y);
        arc.SetRadius(c.Between(0.5, 400));
        arc.SetFlatness(c.OneIn(2) ? 1.0 : c.Between(0.05, 4));
        arc.SetTilt(c.OneIn(4) ? 0.0 : AnyAngle());
        arc.SetStartAngle(AnyAngle());
        const double sweep = c.Between(0.05, 2 * std::numbers::pi - 0.05);
        arc.SetArcAngle(c.OneIn(3) ? 2 * std::numbers::pi : c.OneIn(2) ? -sweep : sweep);
        if (m_usersDrawing) AsUsersDraw(arc, reach);
        file.Record(kJwKindArc, arc);
        centre = {arc.GetCentreX(), arc.GetCentreY()};
        const double radius = arc.GetRadius(), start = arc.GetStartAngle(), turn = arc.GetArcAngle();
        if (!HeldUnchanged(arc, reach, {centre.x, centre.y, radius})) return;
        if (arc.GetFlatness() != 1.0) {
            // A full ellipse keeps its round radius (and, untilted, its whole record): the import
            // makes an axis end of it, to which other radii next to it give the same.
            if (turn != 2 * std::numbers::pi || radius != std::round(2 * radius) / 2) return;
            if (arc.GetTilt() == 0) {
                m_kept->runs.push_back({centre.x, centre.y, radius, 0, turn, 0, arc.GetFlatness()});
            } else {
                m_kept->runs.push_back({centre.x, centre.y, radius});
            }
            return;
        }
        // An arc's ends, which the import turns into directions: a circle's start is not kept, nor
        // a clockwise arc's, which the host holds the other way round.
        const bool ends = arc.GetTilt() == 0 && turn > 0 && turn != 2 * std::numbers::pi && Alone(start, JwDirection) &&
                          Alone(turn, [start](double a) { return JwDirection(start + a); });
        if (ends) {
            m_kept->runs.push_back({centre.x, centre.y, radius, start, turn});
        } else {
            m_kept->runs.push_back({centre.x, centre.y, radius});
        }
    }

    // Now and then a full ellipse of a round radius, flatter along its axis than across (Test6's
    // 12.5 at flatness 2), or an arc of the main list whose start lies next to a half turn, where
    // the import's arc cosine gives an elliptic arc's end in coarse steps, the tilt next to one too
    // half the time. (In a block, an insert's turn gives its ends directions that no parameter
    // next to the axis may give: those come back within a step of the arc cosine.) Or an ellipse
    // of the main list whose centre lies on an axis line, tilted next to a quarter or a half turn
    // (AlongAnAxisLine).
    void AsUsersDraw(CJwArc& arc, double reach) {
        switch (c.Pick(4)) {
            case 0:
                arc.SetRadius(0.5 * (1 + c.Pick(800)));
                arc.SetFlatness(c.Between(1.05, 4));
                arc.SetStartAngle(0);
                arc.SetArcAngle(2 * std::numbers::pi);
                break;
            case 1:
                if (reach != 0) break;
                arc.SetStartAngle(std::copysign(std::numbers::pi - c.Between(0, 1e-7), arc.GetStartAngle()));
                if (c.OneIn(2)) arc.SetTilt(std::numbers::pi - c.Between(0, 1e-3));
                break;
            case 2:
                if (reach == 0) AlongAnAxisLine(arc);
                break;
            default:
                break;
        }
    }

    // An ellipse centred on an axis line (PlaceAlongAnAxisLine), whose axis end the trip must give
    // back bit for bit where the export writes it.
    void AlongAnAxisLine(CJwArc& arc) {
        const double scale = m_scales[arc.GetLayerGroup()];
        PlaceAlongAnAxisLine(c, arc, scale);
        if (Kept(arc, 0)) {
            m_kept->exactAxisEnds.push_back({arc.GetCentreX() * scale, arc.GetCentreY() * scale});
        }
    }

    void Text(JwwFixture& file, double reach) {
        static const char* const texts[] = {"A", "-19.00599", "\x8f\x63 12", "abc def", "\x82\xa0\x82\xa2x"};
        CJwString text;
        Attributes(text);  // the pen style is the alignment point
        text.SetText(texts[c.Pick(5)]);
        const GeoPoint start = Somewhere(reach + 1000);
        text.SetStart(start.x, start.y);
        text.SetCharWidth(c.Between(0.5, 10));
        text.SetCharHeight(c.Between(0.5, 10));
        text.SetSpacing(c.OneIn(3) ? 0.0 : c.Between(0, 3));
        text.SetAngle(c.OneIn(4) ? 0.0 : c.Between(-180, 180));
        if (c.OneIn(3)) text.SetVertical();
        file.Record(kJwKindText, text);
    }

    // An RGB colour now and then: any, or one a pen has too, or black. Never pure white: the
    // export's automatic colour conversion writes the host's white (colour 7) as black for a
    // circular solid, as it is meant to, so that one comes back black.
    void SolidColour(JwwFixture&, CJwRegion& solid) {
        if (c.OneIn(4)) {
            const DWORD pensAndBlack[] = {0x000000, 0xC0C000, 0x00C000, 0xC0C0C0, 0xFF0000, 0xFFFFFE};
            DWORD rgb = c.OneIn(2) ? pensAndBlack[c.Pick(6)] : c.Next() & 0xFFFFFF;
            if (rgb == 0xFFFFFF) rgb = 0xFFFFFE;
            solid.SetPenColour(kJwRgbSolidColour);
            solid.SetRgbColour(&rgb);
        }
    }

    // A triangle (third corner twice), a convex quadrilateral, or a shape of no area: a triangle
    // whose corners lie on a line, or whose first corner is also its third.
    void PolygonSolid(JwwFixture& file, double reach) {
        CJwRegion solid;
        Attributes(solid);
        solid.SetPenStyle(BYTE(1 + c.Pick(9)));
        SolidColour(file, solid);
        const GeoPoint centre = Somewhere(reach + 1000);
        const double size = c.Between(1, 300);
        GeoPoint p[4];
        double turn = AnyAngle();
        for (GeoPoint& corner : p) {
            turn += c.Between(0.2, 1.5);
            corner = {centre.x + size * std::cos(turn), centre.y + size * std::sin(turn)};
        }
        switch (c.Pick(6)) {
            case 0:
            case 1:
                p[3] = p[2];
                break;
            case 2:
                p[2] = p[0];
                p[3] = p[0];
                break;
            case 3:
                p[2] = {2 * p[1].x - p[0].x, 2 * p[1].y - p[0].y};
                p[3] = p[2];
                break;
            default:
                break;
        }
        for (int i = 0; i < 4; ++i) solid.SetCorner(i, p[i].x, p[i].y);
        file.Record(kJwKindSolid, solid);
    }

    // Centre, radius, flatness, tilt, start, sweep and the kind: a sector, segment, disc or
    // tangent corner (pen style 101), a ring or band (105), an offset ring or band (106).
    void ArcSolid(JwwFixture& file, double reach) {
        CJwRegion solid;
        Attributes(solid);
        SolidColour(file, solid);
        const GeoPoint centre = Somewhere(reach + 1000);
        const bool full = c.OneIn(3);
        const double sweep = c.Between(0.1, 3);
        solid.SetCorner(0, centre.x, centre.y);
        const bool circular = c.OneIn(2);
        solid.SetCorner(1, c.Between(1, 300), circular ? 1.0 : c.Between(0.2, 3));
        solid.SetCorner(2, c.OneIn(3) ? 0.0 : AnyAngle(), AnyAngle());
        const double kinds[][2] = {{101, 0}, {101, 5}, {101, 100}, {101, -1}, {105, 0.6}, {106, 0.4}};
        const int kind = c.Pick(6);
        solid.SetPenStyle(BYTE(kinds[kind][0]));
        const double y4 = kind >= 4 ? c.Between(0.2, 0.9) : kinds[kind][1];
        solid.SetCorner(3, full || kind == 2 ? 2 * std::numbers::pi : c.OneIn(2) ? -sweep : sweep, y4);
        file.Record(kJwKindSolid, solid);
    }

    // Anywhere, turned any way, at scale 1 or another one; with inserts at any scale, one of any
    // size from 1e-12 to 1e60, or its negative, half the time.
    void Insert(JwwFixture& file, int number) {
        const GeoPoint at = c.OneIn(4) ? GeoPoint{-1000, -1000} : Somewhere(3000);
        double scale = c.OneIn(2) ? 1.0 : c.Between(0.25, 4);
        if (m_insertsAtAnyScale && c.OneIn(2)) scale = std::pow(10.0, c.Between(-12, 60)) * (c.OneIn(4) ? -1 : 1);
        const double turn = c.OneIn(4) ? -3.5 : c.OneIn(3) ? 0.0 : AnyAngle();
        file.Insert(number, at.x, at.y, scale, scale, turn, c.Pick(4), c.Pick(16));
    }

    static constexpr double kMemberReach = 100;

    TripChoices& c;
    TripKept* m_kept;
    bool m_usersDrawing;
    bool m_insertsAtAnyScale = false;
    std::array<double, 16> m_scales{};
};

inline Bytes TripDrawing(TripChoices& choices, TripKept* kept = nullptr, bool usersDrawing = false) {
    return TripDrawingMaker(choices, kept, usersDrawing).Make();
}

// The first difference between the first export and what the drawing held unchanged, empty when
// there is none: a group scale of the header, or a run of doubles the file does not hold.
inline std::string KeptDifference(const Bytes& firstExport, const TripKept& kept) {
    CJwHeader header;
    if (ReadLikeTheRun(firstExport, [&](CCustomArchive& archive) { return header.ReadJww(archive); }) != 1) {
        return "the header cannot be read";
    }
    for (int g = 0; g < 16; ++g) {
        if (header.GetGroupScale(g) != kept.scales[g]) {
            char text[96];
            std::snprintf(text, sizeof text, "group %d at 1:%.17g went out at 1:%.17g", g, kept.scales[g],
                          header.GetGroupScale(g));
            return text;
        }
    }
    for (const std::vector<double>& run : kept.runs) {
        ByteBuilder bytes;
        for (const double v : run) bytes.Double(v);
        const Bytes part = bytes.Get();
        if (std::search(firstExport.begin(), firstExport.end(), part.begin(), part.end()) == firstExport.end()) {
            std::string text = "no run";
            char value[32];
            for (const double v : run) {
                std::snprintf(value, sizeof value, " %.17g", v);
                text += value;
            }
            // What follows the run's first two values where they stand.
            const Bytes head(part.begin(), part.begin() + 16);
            auto at = std::search(firstExport.begin(), firstExport.end(), head.begin(), head.end());
            text += ", written:";
            for (size_t i = 0; at != firstExport.end() && i < run.size() && firstExport.end() - at >= 8; ++i) {
                double v = 0;
                std::memcpy(&v, &*at, 8);
                std::snprintf(value, sizeof value, " %.17g", v);
                text += value;
                at += 8;
            }
            return text;
        }
    }
    return {};
}

// What one trip gave: both exports, what the exports reported and both imports' entities.
struct TripResult {
    int firstImport = 0;
    int secondImport = 0;
    Bytes firstExport;
    Bytes secondExport;
    std::vector<UINT> exportCodes;  // reported by either export
    std::vector<UINT> secondImportCodes;
    std::vector<Entity> firstEntities;
    std::vector<Entity> secondEntities;
    std::vector<std::array<double, 4>> firstAxisEnds;  // each ellipse's centre and axis end
    std::vector<std::array<double, 4>> secondAxisEnds;
};

// The centre and axis end of each ellipse and elliptic arc of a drawing, as the host holds them.
inline std::vector<std::array<double, 4>> AxisEnds(hostsim::SimHost& host, uint64_t drawing) {
    std::vector<std::array<double, 4>> ends;
    for (uint64_t handle : host.Entities().Handles(drawing)) {
        const uint8_t* r = host.Entities().Record(handle);
        const uint16_t type = hr::Get<uint16_t>(r, hr::kType);
        if (type != hr::kEllipse && type != hr::kEllipticArc) continue;
        const GeoPoint centre = hr::Point(r, hr::kCentre), axisEnd = hr::Point(r, hr::kAxisEnd);
        ends.push_back({centre.x, centre.y, axisEnd.x, axisEnd.y});
    }
    std::sort(ends.begin(), ends.end());
    return ends;
}

// The first ellipse centred on one of `centres` whose axis end the second import does not give
// bit for bit as the first did, empty when there is none.
inline std::string AxisEndDifference(const TripResult& trip, const std::vector<GeoPoint>& centres) {
    auto at = [](const std::vector<std::array<double, 4>>& ends, GeoPoint centre) {
        std::vector<std::array<double, 4>> found;
        for (const auto& e : ends) {
            if (e[0] == centre.x && e[1] == centre.y) found.push_back(e);
        }
        return found;
    };
    for (const GeoPoint centre : centres) {
        const auto first = at(trip.firstAxisEnds, centre), second = at(trip.secondAxisEnds, centre);
        if (!first.empty() && first == second) continue;
        char text[256];
        std::snprintf(text, sizeof text,
                      "the ellipse at (%.17g, %.17g): axis end (%.17g, %.17g) came back as (%.17g, %.17g)", centre.x,
                      centre.y, first.empty() ? NAN : first[0][2], first.empty() ? NAN : first[0][3],
                      second.empty() ? NAN : second[0][2], second.empty() ? NAN : second[0][3]);
        return text;
    }
    return {};
}

// The current drawing exported as the export run writes it, and the codes it reported.
inline Bytes ExportCurrentDrawing(std::vector<UINT>* codes) {
    ExportApp run;
    ReportedErrors errors;
    Bytes bytes = StoreBytes([](CFile& file) {
        CKorvanDataAnalysis analysis;
        analysis.WriteJww(&file);
    });
    if (codes != nullptr) {
        const std::vector<UINT> reported = errors.Codes();
        codes->insert(codes->end(), reported.begin(), reported.end());
    }
    return bytes;
}

// The records of the current drawing's entities, in their order.
inline std::vector<const uint8_t*> CurrentRecords(hostsim::SimHost& host) {
    std::vector<const uint8_t*> records;
    for (const uint64_t e : host.Entities().Handles(host.Drawings().Current())) {
        records.push_back(host.Entities().Record(e));
    }
    return records;
}

// The current drawing, whose one entity the export writes without a code, exported and imported
// again: the record the import made of it, null (and the test failed) where it made not exactly
// one. `exported`, where given, receives the bytes.
inline const uint8_t* OneEntityBack(hostsim::SimHost& host, Bytes* exported = nullptr) {
    std::vector<UINT> codes;
    Bytes bytes = ExportCurrentDrawing(&codes);
    EXPECT_TRUE(codes.empty());
    EXPECT_EQ(ImportBytes(bytes), 1);
    const std::vector<const uint8_t*> back = CurrentRecords(host);
    EXPECT_EQ(back.size(), 1u);
    if (exported != nullptr) *exported = std::move(bytes);
    return back.size() == 1 ? back[0] : nullptr;
}

// The first difference of two drawings' entities (as ExpectSameEntities holds them against each
// other), empty when there is none.
inline std::string EntityDifference(const std::vector<Entity>& after, const std::vector<Entity>& before) {
    if (after.size() != before.size()) {
        return std::to_string(before.size()) + " entities became " + std::to_string(after.size());
    }
    for (size_t i = 0; i < before.size(); ++i) {
        if (after[i].key != before[i].key) return "[" + before[i].key + "] became [" + after[i].key + "]";
        for (size_t j = 0; j < before[i].geometry.size(); ++j) {
            if (!Near(after[i].geometry[j], before[i].geometry[j])) {
                return "[" + before[i].key + "] value " + std::to_string(j) + " moved";
            }
        }
    }
    return {};
}

// Import -> export -> import -> export in the host given.
inline TripResult RunTrip(hostsim::SimHost& host, const Bytes& drawing) {
    TripResult trip;
    trip.firstImport = ImportBytes(drawing);
    trip.firstEntities = DescribeDrawing(host, host.Drawings().Current());
    trip.firstAxisEnds = AxisEnds(host, host.Drawings().Current());
    trip.firstExport = ExportCurrentDrawing(&trip.exportCodes);
    ReportedErrors errors;
    trip.secondImport = ImportBytes(trip.firstExport);
    trip.secondImportCodes = errors.Codes();
    trip.secondEntities = DescribeDrawing(host, host.Drawings().Current());
    trip.secondAxisEnds = AxisEnds(host, host.Drawings().Current());
    trip.secondExport = ExportCurrentDrawing(&trip.exportCodes);
    return trip;
}

}  // namespace jwtest
