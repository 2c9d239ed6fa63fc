// korvan's editing commands on elements that lie in another layer group than the current layer,
// at another scale, as a draughtsman checks them on the sheet (every record taken to paper
// millimetres by its own group's scale): a fillet touches both elements at the radius, in their
// group's units; an offset stands at the distance beside its chain; every dimension kind touches
// what it measures, reads it in its own group's units and keeps its text height on the sheet. A
// detail at 1:20 or 1:100 with the current layer's group at 1:200, and at 1:200 with the current
// group at 1:20 or 1:100, on a sheet at 1:200 (finer and coarser than the current group); and Test3
// with its circle and a corner on a detail at 1:20.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "geometry/geo_vector.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "hostsim/sim_host.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "sheet_points.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;
using namespace sheet_points;

constexpr double kPi = std::numbers::pi;
constexpr double kSheet = 200;            // the drawing's scale, 1:200
constexpr uint16_t kDetail = 3 * 16 + 2;  // layer 3-2, where the detail's elements lie
constexpr uint16_t kCurrent = 4;          // layer 0-4, the current layer

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("group-commands", name); }

std::string Number(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}
std::string PointText(GeoPoint p) { return Number(p.x) + "," + Number(p.y); }

// ---- Records on the sheet ------------------------------------------------------------------------

// A saved drawing after a command, with its records taken to the sheet: paper millimetres, each
// record's values divided by the drawing length of a millimetre on its layer group.
struct Sheet {
    mutable Loaded loaded;  // the host answers its drawings only to a caller that may change them
    size_t before;          // the records of the drawing before the command; what it made follows them

    Sheet(const std::string& path, size_t recordsBefore) : loaded(path), before(recordsBefore) {}

    double Unit(const uint8_t* r) const {
        const hostsim::SimDrawing* d = loaded.host.Drawings().Find(loaded.host.Drawings().Current());
        return 1 / (d->settings.scale * d->layers->groupScales[hr::Layer(r) / 16]);
    }
    GeoPoint At(const uint8_t* r, size_t offset) const { return Times(hr::Point(r, offset), 1 / Unit(r)); }
    double Length(const uint8_t* r, size_t offset) const { return hr::Double(r, offset) / Unit(r); }
    // An arc's ends on the sheet.
    GeoPoint ArcEnd(const uint8_t* arc, size_t direction) const {
        return Plus(At(arc, hr::kCentre), Times(hr::Point(arc, direction), Length(arc, hr::kRadius)));
    }
    std::vector<const uint8_t*> Made(uint16_t type) const {
        std::vector<const uint8_t*> made;
        for (size_t i = before; i < loaded.records.size(); ++i) {
            if (hr::Type(loaded.records[i]) == type) made.push_back(loaded.records[i]);
        }
        return made;
    }
    uint16_t CurrentLayer() const {
        return loaded.host.Drawings().Find(loaded.host.Drawings().Current())->CurrentLayer();
    }
};

// Whether p is one of the points, within a billionth of a millimetre.
bool AtOneOf(GeoPoint p, std::initializer_list<GeoPoint> points) {
    for (GeoPoint q : points) {
        if (GeoDistance(p, q) < 1e-9 * (1 + std::hypot(p.x, p.y))) return true;
    }
    return false;
}

// ---- A detail on its own group -------------------------------------------------------------------

// Where the detail's elements stand on the sheet (millimetres): a corner of two lines, a circle, a
// half arc, two lines at 60 degrees, a cut corner, and a line that bends into a quarter arc.
const GeoPoint kCorner{0, 80}, kCircle{0, 0}, kArc{0, -60}, kVertex{60, 0}, kCut{120, 0}, kBend{-60, 80};
const GeoPoint kBendCentre = {kBend.x + 4, kBend.y};
constexpr size_t kDetailRecords = 11;

// The denominators of the detail's group and of the current layer's group.
struct Scales {
    double detail, current;
};

std::string Name(const Scales& s) {
    return "detail 1:" + std::to_string(int(s.detail)) + ", current group 1:" + std::to_string(int(s.current));
}

// A sheet at 1:200 whose group 3 is at 1:detail and whose current layer is 0-4 at 1:current;
// `make` adds the elements (in the units of their layer's group), making their layer current.
template <typename Make>
std::string SaveSheet(const std::string& name, const Scales& s, Make make) {
    hostsim::TestHost host;
    hostsim::SimDrawing& d = *host->Drawings().Find(host->Drawings().Create("detail"));
    d.settings.scale = 1 / kSheet;
    for (auto [group, denominator] : {std::pair{0, s.current}, {kDetail / 16, s.detail}}) {
        d.layerSettings->groupScales[group] = kSheet / denominator;
        d.layers->groupScales[group] = kSheet / denominator;
    }
    make(d);
    d.SetCurrentLayer(kCurrent);
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << hostsim::StoreJsonText(host.Host());
    return path;
}

// The detail on layer 3-2, drawn in its group's units.
std::string SaveDetail(const Scales& s) {
    const std::string name = std::to_string(int(s.detail)) + "-" + std::to_string(int(s.current)) + ".json";
    return SaveSheet(name, s, [k = s.detail](hostsim::SimDrawing& d) {
        auto at = [k](GeoPoint p) { return Times(p, k); };
        d.SetCurrentLayer(kDetail);
        HostAddLine(at(Plus(kCorner, {40, 0})), at(kCorner));
        HostAddLine(at(kCorner), at(Plus(kCorner, {0, 40})));
        HostAddCircle(at(kCircle), 20 * k);
        HostAddArc(at(kArc), 30 * k, 0, kPi, 0);
        HostAddLine(at(kVertex), at(Plus(kVertex, {40, 0})));
        HostAddLine(at(kVertex), at(Polar(kVertex, 40, 60)));
        HostAddLine(at(Plus(kCut, {5, 0})), at(Plus(kCut, {50, 0})));
        HostAddLine(at(Plus(kCut, {0, 5})), at(Plus(kCut, {0, 50})));
        HostAddLine(at(Plus(kCut, {5, 0})), at(Plus(kCut, {0, 5})));
        HostAddLine(at(Plus(kBend, {-40, 0})), at(kBend));
        HostAddArc(at(kBendCentre), 4 * k, kPi, 1.5 * kPi, 0);
    });
}

// The detail at 1:20 and 1:100 on a current group at 1:200, and at 1:200 on current groups at 1:20
// and 1:100: finer and coarser than the current group.
std::vector<Scales> Pairs() { return {{20, 200}, {200, 20}, {100, 200}, {200, 100}}; }

// Runs korvan on the store and reads back what it saved; null when the command failed.
std::unique_ptr<Sheet> RunOn(const std::string& store, const std::string& arguments, size_t before,
                             const std::string& expected) {
    const std::string saved = TempPath("made.json");
    const auto [output, status] = korvan_program::Run(arguments + " --load " + store + " --save " + saved);
    EXPECT_EQ(status, 0) << arguments << "\n" << output;
    EXPECT_NE(output.find(expected), std::string::npos) << arguments << "\n" << output;
    if (status != 0) return nullptr;
    auto sheet = std::make_unique<Sheet>(saved, before);
    fs::remove(saved);
    return sheet;
}

// The fillet's arc on the sheet: its radius is R of the elements' units, its centre that far from
// both lines (the first trimmed at its end, the second at its start), and its ends are where the
// trimmed lines now end; the lines keep their layer.
void ExpectFillet(const Sheet& sheet, const uint8_t* first, const uint8_t* second, uint16_t layer, double radius) {
    const std::vector<const uint8_t*> arcs = sheet.Made(hr::kArc);
    ASSERT_EQ(arcs.size(), 1u);
    const uint8_t* arc = arcs[0];
    const GeoPoint centre = sheet.At(arc, hr::kCentre);
    EXPECT_NEAR(sheet.Length(arc, hr::kRadius), radius, 1e-9 * radius);
    for (const uint8_t* line : {first, second}) {
        EXPECT_EQ(hr::Layer(line), layer);
        EXPECT_NEAR(GeoDistanceToLine(centre, sheet.At(line, hr::kLineStart), sheet.At(line, hr::kLineEnd)), radius,
                    1e-9 * radius);
    }
    EXPECT_TRUE(AtOneOf(sheet.ArcEnd(arc, hr::kArcStartCos),
                        {sheet.At(first, hr::kLineEnd), sheet.At(second, hr::kLineStart)}));
    EXPECT_TRUE(
        AtOneOf(sheet.ArcEnd(arc, hr::kArcEndCos), {sheet.At(first, hr::kLineEnd), sheet.At(second, hr::kLineStart)}));
}

TEST(KorvanGroupCommands, AFilletTouchesBothElementsOnTheirSheetAtTheirRadius) {
    for (const Scales& s : Pairs()) {
        SCOPED_TRACE(Name(s));
        const std::string store = SaveDetail(s);
        // A radius of 5 mm on the sheet, given in the detail's units as the picks are.
        const double k = s.detail;
        const auto sheet = RunOn(store,
                                 "fillet --pick " + PointText(Times(Plus(kCorner, {20, 0}), k)) + " --pick " +
                                     PointText(Times(Plus(kCorner, {0, 20}), k)) + " --radius " + Number(5 * k),
                                 kDetailRecords, "fillet built");
        fs::remove(store);
        if (!sheet) continue;
        ExpectFillet(*sheet, sheet->loaded.records[0], sheet->loaded.records[1], kDetail, 5);
        EXPECT_EQ(sheet->CurrentLayer(), kCurrent) << "the user's current layer stays";
    }
}

// The line bending into a quarter arc of 4 mm, offset by 3 mm on the sheet to the arc's inside:
// the line beside its source at that distance, the arc about its source's centre 3 mm smaller, and
// the connecting arc about the bend with that radius, from the new line's end to the new arc's
// start, which no longer meet.
TEST(KorvanGroupCommands, AnOffsetStandsBesideItsChainOnTheSheetAtItsDistance) {
    for (const Scales& s : Pairs()) {
        SCOPED_TRACE(Name(s));
        const std::string store = SaveDetail(s);
        const double k = s.detail;
        const auto sheet =
            RunOn(store,
                  "offset --select " + PointText(Times(Plus(kBend, {-20, 0}), k)) + " --select " +
                      PointText(Times(Polar(kBendCentre, 4, 225), k)) + " --distance " + Number(3 * k) + " --side left",
                  kDetailRecords, "offset: 3 elements added");
        fs::remove(store);
        if (!sheet) continue;
        const std::vector<const uint8_t*> lines = sheet->Made(hr::kLine), arcs = sheet->Made(hr::kArc);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(arcs.size(), 2u);
        const uint8_t* source = sheet->loaded.records[kDetailRecords - 2];
        const GeoPoint a = sheet->At(source, hr::kLineStart), b = sheet->At(source, hr::kLineEnd);
        for (size_t end : {hr::kLineStart, hr::kLineEnd})
            EXPECT_NEAR(GeoDistanceToLine(sheet->At(lines[0], end), a, b), 3, 1e-9);
        const uint8_t *bridge = arcs[0], *arc = arcs[1];
        if (GeoDistance(sheet->At(bridge, hr::kCentre), kBend) > GeoDistance(sheet->At(arc, hr::kCentre), kBend)) {
            std::swap(bridge, arc);
        }
        EXPECT_LT(GeoDistance(sheet->At(arc, hr::kCentre), kBendCentre), 1e-9);
        EXPECT_NEAR(sheet->Length(arc, hr::kRadius), 1, 1e-9);
        EXPECT_LT(GeoDistance(sheet->At(bridge, hr::kCentre), kBend), 1e-9);
        EXPECT_NEAR(sheet->Length(bridge, hr::kRadius), 3, 1e-9);
        const GeoPoint lineEnd = sheet->At(lines[0], hr::kLineEnd), arcStart = sheet->ArcEnd(arc, hr::kArcStartCos);
        for (size_t direction : {hr::kArcStartCos, hr::kArcEndCos}) {
            EXPECT_TRUE(AtOneOf(sheet->ArcEnd(bridge, direction), {lineEnd, arcStart}));
        }
    }
}

// ---- Dimensions ----------------------------------------------------------------------------------

// One dimension of the detail: the verb's points on the sheet, the start of its value text, and
// what it touches: the circle or line its arrow ends on, or the centre and radius of its arc.
struct DimCase {
    std::string kind;
    GeoPoint pick, second, at;
    std::string value;
    GeoPoint centre{};  // the arrow's circle or the dimension arc's centre
    double radius = 0;
    GeoPoint a{}, b{};  // the chamfer line the arrow ends on
    bool arc = false;   // the dimension touches by an arc about the centre
};

std::vector<DimCase> DimCases(double k) {
    auto number = [k](double v) { return std::to_string(static_cast<long long>(std::floor(v * k + 0.5))); };
    const GeoPoint cutA = Plus(kCut, {5, 0}), cutB = Plus(kCut, {0, 5});
    return {
        {"radius", Polar(kCircle, 20, 0), {}, Plus(kCircle, {30, 10}), "R" + number(20), kCircle, 20},
        {"diameter", Polar(kCircle, 20, 90), {}, Plus(kCircle, {-35, 5}), number(40), kCircle, 20},
        {"angular",
         Plus(kVertex, {30, 0}),
         Polar(kVertex, 30, 60),
         Polar(kVertex, 25, 30),
         "60",
         kVertex,
         25,
         {},
         {},
         true},
        {"arc-length",
         Polar(kArc, 30, 30),
         Polar(kArc, 30, 120),
         Polar(kArc, 40, 75),
         number(30 * kPi / 2),
         kArc,
         40,
         {},
         {},
         true},
        {"chamfer", Times(Plus(cutA, cutB), 0.5), {}, Plus(kCut, {15, 15}), "C" + number(5), {}, 0, cutA, cutB},
    };
}

// The dimension on the sheet: its one text reads the value in the detail's units, stands 2.5 mm
// high near --at, and the dimension touches what it measures.
void ExpectDimension(const Sheet& sheet, const DimCase& c) {
    const std::vector<const uint8_t*> texts = sheet.Made(hr::kText);
    ASSERT_EQ(texts.size(), 1u);
    const uint8_t* text = texts[0];
    EXPECT_EQ(std::string(hr::Text(text)).rfind(c.value, 0), 0u) << hr::Text(text);
    // A text in paper units keeps its sizes on the sheet, its frame growing about its origin.
    const bool paper = (hr::Get<uint16_t>(text, hr::kTextFlags) & hr::kTextPaperSizes) != 0;
    const double grow = paper ? sheet.Unit(text) : 1;
    EXPECT_NEAR(hr::Double(text, hr::kHeight) * grow / sheet.Unit(text), 2.5, 1e-9);
    double frame[4];
    std::memcpy(frame, text + hr::kFrame, sizeof frame);
    const GeoPoint origin = hr::Point(text, hr::kOrigin), middle{(frame[0] + frame[2]) / 2, (frame[1] + frame[3]) / 2};
    const GeoPoint centre = Times(Plus(origin, Times(Minus(middle, origin), grow)), 1 / sheet.Unit(text));
    EXPECT_LT(GeoDistance(centre, c.at), 10) << "the text stands near --at";
    bool touches = false;
    if (c.arc) {
        for (const uint8_t* arc : sheet.Made(hr::kArc)) {
            touches = touches || (GeoDistance(sheet.At(arc, hr::kCentre), c.centre) < 1e-9 &&
                                  std::fabs(sheet.Length(arc, hr::kRadius) - c.radius) < 1e-9);
        }
    } else {
        for (const uint8_t* line : sheet.Made(hr::kLine)) {
            const GeoPoint end = sheet.At(line, hr::kLineEnd);
            const double off =
                c.kind == "chamfer" ? GeoDistanceToLine(end, c.a, c.b) : GeoDistance(end, c.centre) - c.radius;
            touches = touches || (line[hr::kEndLineEnd] != 0 && std::fabs(off) < 1e-9);
        }
    }
    EXPECT_TRUE(touches) << (c.arc ? "no dimension arc about what it measures" : "no arrow on what it measures");
}

TEST(KorvanGroupCommands, EveryDimensionKindStandsOnTheSheetOfWhatItMeasures) {
    for (const Scales& s : Pairs()) {
        const std::string store = SaveDetail(s);
        const double k = s.detail;
        for (const DimCase& c : DimCases(k)) {
            SCOPED_TRACE(Name(s) + ": " + c.kind);
            std::string arguments =
                "dim " + c.kind + " --pick " + PointText(Times(c.pick, k)) + " --at " + PointText(Times(c.at, k));
            if (c.kind == "angular" || c.kind == "arc-length")
                arguments += " --second " + PointText(Times(c.second, k));
            const auto sheet = RunOn(store, arguments, kDetailRecords, c.kind + " dimension made");
            if (sheet) ExpectDimension(*sheet, c);
        }
        fs::remove(store);
    }
}

// Two crossing lines, one on the detail's layer at 1:20 and one on the current layer: at 1:200
// they have no one unit and the fillet is refused before anything changes; with both groups at
// 1:200 the arc is made on the current layer, as within one group.
TEST(KorvanGroupCommands, ElementsInGroupsAtDifferentScalesHaveNoFillet) {
    for (double current : {200.0, 20.0}) {
        SCOPED_TRACE("current group 1:" + std::to_string(int(current)));
        const std::string store = SaveSheet("mixed.json", {20, current}, [](hostsim::SimDrawing& d) {
            d.SetCurrentLayer(kDetail);
            HostAddLine({0, 0}, {1000, 0});
            d.SetCurrentLayer(kCurrent);
            HostAddLine({0, 0}, {0, 1000});
        });
        const std::string saved = TempPath("mixed-out.json");
        const auto [output, status] =
            korvan_program::Run("fillet --load " + store + " --pick 500,0 --pick 0,500 --radius 100 --save " + saved);
        if (current == 200) {
            EXPECT_EQ(status, 2) << output;
            EXPECT_NE(output.find("the elements lie in layer groups 3 and 0 at different scales"), std::string::npos)
                << output;
            EXPECT_FALSE(fs::exists(saved));
        } else {
            ASSERT_EQ(status, 0) << output;
            const Sheet sheet(saved, 2);
            ASSERT_EQ(sheet.Made(hr::kArc).size(), 1u);
            EXPECT_EQ(hr::Layer(sheet.Made(hr::kArc)[0]), kCurrent);
        }
        fs::remove(store);
        fs::remove(saved);
    }
}

// A chamfer line on the detail's group at 1:150, from (1000, 0) to (0, 2000), whose ends touch in
// numbers two lines of the current group meeting at (1500, 500). With that group at 1:1 they stand
// elsewhere on the sheet and are no neighbours of the chamfer: there is no chamfer dimension and
// nothing is saved; with it at 1:150 they are, as within one group. Beside the lines of its own
// group meeting at (0, 0) the chamfer is measured from those alone.
TEST(KorvanGroupCommands, AChamferIsMeasuredFromLinesAtItsOwnScaleOnly) {
    const struct {
        double current;
        bool ownLines;  // the chamfer's own lines on the detail's layer
        int status;
        std::string output;
    } cases[] = {
        {1, false, 1, "no chamfer dimension: no two lines meet at the ends of the line at 500,1000"},
        {150, false, 0, "chamfer dimension made: C707×2121"},
        {1, true, 0, "chamfer dimension made: C1000×2000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("current group 1:" + std::to_string(int(c.current)) + (c.ownLines ? " beside its own lines" : ""));
        const std::string store = SaveSheet("chamfer.json", {150, c.current}, [&c](hostsim::SimDrawing& d) {
            d.SetCurrentLayer(kDetail);
            HostAddLine({1000, 0}, {0, 2000});
            if (c.ownLines) {
                HostAddLine({1000, 0}, {5000, 0});
                HostAddLine({0, 2000}, {0, 6000});
            }
            d.SetCurrentLayer(kCurrent);
            HostAddLine({1000, 0}, {2000, 1000});
            HostAddLine({0, 2000}, {-1000, 3000});
        });
        const std::string saved = TempPath("chamfer-out.json");
        const auto [output, status] =
            korvan_program::Run("dim chamfer --load " + store + " --pick 500,1000 --at 1500,1500 --save " + saved);
        EXPECT_EQ(status, c.status) << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
        EXPECT_EQ(fs::exists(saved), c.status == 0);
        fs::remove(store);
        fs::remove(saved);
    }
}

// ---- Test3 with a detail at 1:20 -----------------------------------------------------------------

// Test3 (1:200) with its circle (radius 5000) and the two lines of the corner at (-18118.15,
// -38559.85) moved to group 3 at 1:20, the current layer left on 0-4: the fillet of radius 1000
// is 50 mm on the sheet and joins the trimmed lines there, in the picture too; the radius
// dimension reads R5000 with its arrow on the circle, which is 250 mm on the sheet.
TEST(KorvanGroupCommands, Test3WithItsCircleAndACornerOnADetailAtOneToTwenty) {
    const std::string imported = TempPath("test3.json"), moved = TempPath("test3-detail.json");
    auto [output, status] =
        korvan_program::Run("import " + std::string(XANDREL_SAMPLES_DIR) + "/jww/Test3.jww" + " --save " + imported);
    ASSERT_EQ(status, 0) << output;
    const GeoPoint corner{-18118.14671814672, -38559.84555984556}, circle{-13118.15044152691, -11633.97750559921};
    std::vector<size_t> cornerLines;
    size_t before = 0;
    {
        Loaded loaded(imported);
        before = loaded.records.size();
        for (size_t i = 0; i < loaded.records.size(); ++i) {
            auto* r = const_cast<uint8_t*>(loaded.records[i]);
            const bool line = hr::Type(r) == hr::kLine && (GeoDistance(hr::Point(r, hr::kLineStart), corner) < 0.01 ||
                                                           GeoDistance(hr::Point(r, hr::kLineEnd), corner) < 0.01);
            const bool round = hr::Type(r) == hr::kCircle && GeoDistance(hr::Point(r, hr::kCentre), circle) < 0.01;
            if (line) cornerLines.push_back(i);
            if (line || round) hr::Set<uint16_t>(r, hr::kLayer, uint16_t(3 * 16 + hr::Layer(r) % 16));
        }
        hostsim::SimDrawing& d = *loaded.host.Drawings().Find(loaded.host.Drawings().Current());
        ASSERT_EQ(d.CurrentLayer(), kCurrent);
        ASSERT_EQ(double{d.settings.scale}, 1 / kSheet);
        d.layerSettings->groupScales[3] = kSheet / 20;
        d.layers->groupScales[3] = kSheet / 20;
        std::ofstream(moved, std::ios::binary) << hostsim::StoreJsonText(loaded.host);
    }
    ASSERT_EQ(cornerLines.size(), 2u);
    const std::string saved = TempPath("test3-fillet.json"), svg = TempPath("test3-fillet.svg");
    std::tie(output, status) = korvan_program::Run("fillet --load " + moved +
                                                   " --pick -18118.15,-35000 --pick -15000,-38559.85 --radius 1000 "
                                                   "--save " +
                                                   saved + " --svg " + svg);
    ASSERT_EQ(status, 0) << output;
    {
        const Sheet sheet(saved, before);
        const uint8_t *vertical = sheet.loaded.records[cornerLines[0]],
                      *horizontal = sheet.loaded.records[cornerLines[1]];
        ExpectFillet(sheet, vertical, horizontal, hr::Layer(vertical), 50);
        // The arc's middle is drawn where the sheet has it: the picture is in units of 1:200.
        const uint8_t* arc = sheet.Made(hr::kArc)[0];
        const GeoPoint middle =
            Times(Plus(sheet.ArcEnd(arc, hr::kArcStartCos), sheet.ArcEnd(arc, hr::kArcEndCos)), 0.5);
        const GeoPoint centre = sheet.At(arc, hr::kCentre);
        const GeoPoint onArc = Plus(centre, Times(Minus(middle, centre), 50 / GeoDistance(middle, centre)));
        const svg_picture::Picture picture = svg_picture::Render(svg, 1600);
        ASSERT_EQ(picture.error, "");
        EXPECT_TRUE(picture.DrawnNear(onArc.x * kSheet, onArc.y * kSheet, 255));
    }
    const auto sheet =
        RunOn(moved, "dim radius --pick -8118.15,-11633.98 --at -6000,-9000", before, "radius dimension made: R5000");
    if (sheet) {
        DimCase c{"radius",
                  {},
                  {},
                  Times({-6000, -9000}, 1.0 / 20),
                  "R5000",
                  Times(circle, 1.0 / 20),
                  5000.0002135641325 / 20};
        ExpectDimension(*sheet, c);
    }
    for (const std::string& path : {imported, moved, saved, svg}) fs::remove(path);
}

}  // namespace
