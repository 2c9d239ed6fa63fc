// Values at the ends of what the writer can write, element kind by element kind: what the import
// takes, the export writes back and the drawing comes back with it; what the writer could not
// write, the import refuses in the first place, under the kind's code, and builds nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "conversion/export_run.h"
#include "host/host_entity_record.h"
#include "jww_fixture.h"

namespace {

namespace hr = host_record;
using jwtest::Bytes;
using jwtest::HostView;
using jwtest::JwwFixture;
using jwtest::ReportedErrors;

constexpr double kInf = std::numeric_limits<double>::infinity();

JwwFixture& Line(JwwFixture& f, double x1, double y1, double x2, double y2) { return f.Line(x1, y1, x2, y2); }

JwwFixture& Point(JwwFixture& f, double x, double y) {
    CJwPoint point;
    point.SetPosition(x, y);
    return f.Record(kJwKindPoint, point);
}

// A circle (arc angle 0), an arc, an ellipse or an elliptic arc.
JwwFixture& Arc(JwwFixture& f, double x, double y, double radius, double arcAngle = 0, double flatness = 1) {
    CJwArc arc;
    arc.SetCentre(x, y);
    arc.SetRadius(radius);
    arc.SetStartAngle(0);
    arc.SetArcAngle(arcAngle != 0 ? arcAngle : 2 * 3.14159265358979323846);
    arc.SetFlatness(flatness);
    return f.Record(kJwKindArc, arc);
}

// A text along x with its start at (x, y) and its end a whole text further.
JwwFixture& Text(JwwFixture& f, double x, double y, double height = 4) {
    CJwString text;
    text.SetText("ab");
    text.SetStart(x, y);
    text.SetEnd(x + std::max(8.0, std::fabs(x)), y);
    text.SetCharWidth(height);
    text.SetCharHeight(height);
    return f.Record(kJwKindText, text);
}

struct RangeCase {
    const char* what;
    std::function<JwwFixture&(JwwFixture&)> add;
    uint16_t type;  // the host entity it becomes
    size_t offset;  // a value of it that must come back
    UINT refused;   // the import's code, 0 when it takes the element
};

// The section the current drawing is written into, and the codes its writing reported.
Bytes Export(std::vector<UINT>& codes) {
    jwtest::ExportApp run;
    ReportedErrors reported;
    Bytes bytes = jwtest::StoreBytes([](CFile& file) {
        CKorvanDataAnalysis analysis;
        analysis.WriteJww(&file);
    });
    codes = reported.Codes();
    return bytes;
}

std::vector<uint64_t> OfType(HostView view, uint16_t type) {
    std::vector<uint64_t> found;
    for (uint64_t e : view.Entities()) {
        if (view.Type(e) == type) found.push_back(e);
    }
    return found;
}

TEST(JwValueRange, WhatTheImportTakesTheExportWritesAndWhatItCannotTheImportRefuses) {
    const double big = 1e100, over = 1.0000001e100, far = 1e103;
    const RangeCase cases[] = {
        {"line to the limit", [&](JwwFixture& f) -> JwwFixture& { return Line(f, -big, 0, big, 0); }, hr::kLine,
         hr::kLineStart, 0},
        {"line past the limit", [&](JwwFixture& f) -> JwwFixture& { return Line(f, 0, 0, over, 0); }, hr::kLine, 0,
         205},
        {"line far out", [&](JwwFixture& f) -> JwwFixture& { return Line(f, 0, far, 1, far); }, hr::kLine, 0, 205},
        {"line to infinity", [&](JwwFixture& f) -> JwwFixture& { return Line(f, 0, 0, kInf, 0); }, hr::kLine, 0, 205},
        {"line of 2e-6", [&](JwwFixture& f) -> JwwFixture& { return Line(f, 0, 0, 2e-6, 0); }, hr::kLine, hr::kLineEnd,
         0},
        {"line of 1e-6", [&](JwwFixture& f) -> JwwFixture& { return Line(f, 0, 0, 1e-6, 0); }, hr::kLine, 0, 205},
        {"point at the limit", [&](JwwFixture& f) -> JwwFixture& { return Point(f, big, -big); }, hr::kPoint,
         hr::kPointAt, 0},
        // A drawing holds no point beyond the limit either (korvan's store would not load it back).
        {"point far out", [&](JwwFixture& f) -> JwwFixture& { return Point(f, far, -far); }, hr::kPoint, 0, 225},
        {"circle at the limit", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, big, -big, 1); }, hr::kCircle,
         hr::kCentre, 0},
        {"circle past the limit", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, over, 0, 1); }, hr::kCircle, 0,
         206},
        {"circle of radius 1e-6", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 0, 0, 1e-6); }, hr::kCircle, 0,
         206},
        {"arc at the limit", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 0, -big, 5, 1); }, hr::kArc,
         hr::kCentre + 8, 0},
        {"arc far out", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 0, -far, 5, 1); }, hr::kArc, 0, 207},
        {"ellipse far from the origin", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 1e14, 0, 5, 0, 0.5); },
         hr::kEllipse, hr::kCentre, 0},
        {"ellipse whose axis is lost far out", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, far, 0, 5, 0, 0.5); },
         hr::kEllipse, 0, 208},
        // An ellipse or elliptic arc whose centre or axis end lies beyond the limit, the rest of it
        // within (a store holding it would not load).
        {"ellipse at the limit", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 0, big, 5, 0, 0.5); }, hr::kEllipse,
         hr::kCentre + 8, 0},
        {"ellipse past the limit", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, over, 0, 5, 0, 0.5); },
         hr::kEllipse, 0, 208},
        {"ellipse whose axis end lies past the limit",
         [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 0, 0, over, 0, 0.5); }, hr::kEllipse, 0, 208},
        {"elliptic arc at the limit", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 0, -big, 5, 1, 0.5); },
         hr::kEllipticArc, hr::kCentre + 8, 0},
        {"elliptic arc past the limit", [&](JwwFixture& f) -> JwwFixture& { return Arc(f, 0, -over, 5, 1, 0.5); },
         hr::kEllipticArc, 0, 209},
        {"elliptic arc whose axis end lies past the limit",
         [&](JwwFixture& f) -> JwwFixture& { return Arc(f, -10, 0, over, 1, 0.5); }, hr::kEllipticArc, 0, 209},
        {"text at the limit", [&](JwwFixture& f) -> JwwFixture& { return Text(f, big, 0); }, hr::kText, hr::kOrigin, 0},
        {"text far out", [&](JwwFixture& f) -> JwwFixture& { return Text(f, far, 0); }, hr::kText, 0, 210},
        // A solid whose outline reaches beyond the limit, by a corner or a disc's radius (its seed
        // point, the first corner or the centre, within it).
        {"solid with a corner far out",
         [&](JwwFixture& f) -> JwwFixture& {
             return f.Solid(1, {0, 0, 40, 0, far, 40, 0, 40});
         },
         hr::kComposite, 0, 211},
        {"disc of a radius far out",
         [&](JwwFixture& f) -> JwwFixture& {
             return f.Solid(105, {100, 20, far, 1, 0, 0, 6.283185307179586, 10});
         },
         hr::kComposite, 0, 211},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.what);
        hostsim::TestHost host;
        JwwFixture file;
        c.add(file.Count(1)).Count(0);
        ReportedErrors imported;
        ASSERT_EQ(jwtest::ImportBytes(file.Get()), 1);
        const std::vector<uint64_t> built = OfType(HostView{host.Host()}, c.type);
        if (c.refused != 0) {
            EXPECT_EQ(imported.Codes(), std::vector<UINT>{c.refused});
            EXPECT_TRUE(HostView{host.Host()}.Entities().empty());
            continue;
        }
        EXPECT_TRUE(imported.Codes().empty());
        ASSERT_EQ(built.size(), 1u);
        const double value = hr::Get<double>(host->Entities().Record(built[0]), c.offset);
        std::vector<UINT> codes;
        const Bytes written = Export(codes);
        EXPECT_TRUE(codes.empty()) << codes.front();
        ASSERT_EQ(jwtest::ImportBytes(written), 1);
        const std::vector<uint64_t> back = OfType(HostView{host.Host()}, c.type);
        ASSERT_EQ(back.size(), 1u) << "the element did not come back";
        EXPECT_EQ(hr::Get<double>(host->Entities().Record(back[0]), c.offset), value);
    }
}

}  // namespace
