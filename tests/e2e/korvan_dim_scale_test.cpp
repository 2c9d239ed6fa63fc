// korvan's dimensions as a draughtsman checks them on drawings at 1:1, 1:50, 1:100 and 1:200 (our
// own and the samples), in paper units (drawing lengths divided by the scale's denominator): the
// value text as high as asked, beside its leader or dimension line on the side the user asked for,
// the arrow on the element, the value as measured, and the same dimension made at twice the text
// height differing only by what grows with the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "hostsim/drawing_store.h"
#include "hostsim/store_json.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "sheet_points.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;
using sheet_points::Minus;
using sheet_points::Plus;
using sheet_points::Polar;
using sheet_points::Times;

constexpr double kPi = 3.141592653589793;

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("dim-scale", name); }

double Dot(GeoPoint p, GeoPoint q) { return p.x * q.x + p.y * q.y; }
double Cross(GeoPoint p, GeoPoint q) { return p.x * q.y - p.y * q.x; }
double Distance(GeoPoint p, GeoPoint q) { return std::hypot(p.x - q.x, p.y - q.y); }
std::string PointText(GeoPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The distance of p from the segment a b.
double FromSegment(GeoPoint p, GeoPoint a, GeoPoint b) {
    const GeoPoint d = Minus(b, a);
    const double t = std::clamp(Dot(Minus(p, a), d) / Dot(d, d), 0.0, 1.0);
    return Distance(p, Plus(a, Times(d, t)));
}

// The measured element: a circle or arc (centre, radius), two lines meeting at a vertex, or a
// chamfer line from a to b.
struct Element {
    GeoPoint centre{};
    double radius = 0;
    GeoPoint a{}, b{};
};

// One dimension to make: the store, the verb's points, the element and the value it reads.
struct Case {
    std::string name;
    std::string store;
    std::string kind;
    GeoPoint pick, second, at;
    Element element;
    std::string value;   // the start of the value text
    bool twice = false;  // made again at twice the text height
};

void Add(std::vector<Case>& cases, const std::string& name, const std::string& store, const std::string& kind,
         GeoPoint pick, GeoPoint second, GeoPoint at, const Element& element, const std::string& value) {
    cases.push_back({name, store, kind, pick, second, at, element, value, false});
}

// Our own drawing at 1:d: a circle, an arc, two lines at 60 degrees and a cut corner, their
// sizes the same on the sheet at every scale.
struct OwnDrawing {
    double d;
    GeoPoint circle{0, 0}, arcCentre, vertex, corner;
    explicit OwnDrawing(double denominator)
        : d(denominator), arcCentre{0, -60 * d}, vertex{60 * d, 0}, corner{120 * d, 0} {}

    std::string Save() const {
        hostsim::TestHost host;
        const uint64_t drawing = host->Drawings().Create("scale");
        host->Drawings().Find(drawing)->settings.scale = 1 / d;
        HostAddCircle(circle, 20 * d);
        HostAddArc(arcCentre, 30 * d, 0, kPi, 0);
        HostAddLine(vertex, Plus(vertex, {40 * d, 0}));
        HostAddLine(vertex, Polar(vertex, 40 * d, 60));
        HostAddLine(Plus(corner, {5 * d, 0}), Plus(corner, {50 * d, 0}));
        HostAddLine(Plus(corner, {0, 5 * d}), Plus(corner, {0, 50 * d}));
        HostAddLine(Plus(corner, {5 * d, 0}), Plus(corner, {0, 5 * d}));
        const std::string path = TempPath("own-" + std::to_string(static_cast<int>(d)) + ".json");
        std::ofstream(path, std::ios::binary) << hostsim::StoreJsonText(host.Host());
        return path;
    }

    std::vector<Case> Cases(const std::string& store) const {
        const std::string n = "1:" + std::to_string(static_cast<int>(d)) + " ";
        auto number = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
        const Element round{circle, 20 * d, {}, {}}, half{arcCentre, 30 * d, {}, {}}, angle{vertex, 0, {}, {}};
        const GeoPoint cutA = Plus(corner, {5 * d, 0}), cutB = Plus(corner, {0, 5 * d});
        const Element cut{{}, 0, cutA, cutB};
        std::vector<Case> cases;
        Add(cases, n + "radius", store, "radius", Polar(circle, 20 * d, 0), {}, Plus(circle, {30 * d, 10 * d}), round,
            "R" + number(20 * d));
        Add(cases, n + "diameter", store, "diameter", Polar(circle, 20 * d, 90), {}, Plus(circle, {-35 * d, 5 * d}),
            round, number(40 * d));
        Add(cases, n + "angular", store, "angular", Plus(vertex, {30 * d, 0}), Polar(vertex, 30 * d, 60),
            Polar(vertex, 25 * d, 30), angle, "60");
        Add(cases, n + "arc-length", store, "arc-length", Polar(arcCentre, 30 * d, 30), Polar(arcCentre, 30 * d, 120),
            Polar(arcCentre, 40 * d, 75), half, number(30 * d * kPi / 2));
        Add(cases, n + "chamfer", store, "chamfer", Times(Plus(cutA, cutB), 0.5), {}, Plus(corner, {15 * d, 15 * d}),
            cut, "C" + number(5 * d));
        for (Case& c : cases) c.twice = d == 100;  // twice the height: at one scale of our own
        return cases;
    }
};

// The samples: Test3 at 1:200 (a circle of radius 5000 inside an octagon, picked where the octagon
// stands clear of it; a half arc; a polygon of 144-degree corners) and Test1 at 1:100 (a 45-degree
// cut of a corner).
std::vector<Case> SampleCases(const std::string& test3, const std::string& test1) {
    const GeoPoint circle{-13118.15044152691, -11633.97750559921}, arc{-13118.15044152691, -28559.84600759381};
    const GeoPoint vertex{-14742.74713818171, -23559.84623146794};
    const GeoPoint cutA{-9632.432432432432, -8217.144233379586}, cutB{-8175.32209595198, -6760.038271281712};
    const Element round{circle, 5000.0002135641325, {}, {}}, half{arc, 4999.999776125875, {}, {}};
    const Element corner{vertex, 0, {}, {}}, cut{{}, 0, cutA, cutB};
    std::vector<Case> cases;
    Add(cases, "Test3 radius", test3, "radius", Polar(circle, 5000, 22.5), {}, Plus(circle, {7000, 3000}), round,
        "R5000");
    Add(cases, "Test3 diameter", test3, "diameter", Polar(circle, 5000, 157.5), {}, Plus(circle, {-8000, 1000}), round,
        "10000");
    Add(cases, "Test3 angular", test3, "angular", {-16000, -24473}, {-13000, -23559.85}, {-14742.75, -25500}, corner,
        "144");
    Add(cases, "Test3 arc-length", test3, "arc-length", Polar(arc, half.radius, 30), Polar(arc, half.radius, 120),
        Polar(arc, 6500, 75), half, "7854");
    Add(cases, "Test1 chamfer", test1, "chamfer", Times(Plus(cutA, cutB), 0.5), {}, {-8000, -8500}, cut, "C1457");
    for (Case& c : cases) c.twice = true;
    return cases;
}

// A text as it stands on the drawing: a text in paper units grows about its origin by the unit.
struct Text {
    std::string string;
    double height = 0;  // drawing units
    GeoPoint centre{};
    bool paper = false;
};

// The dimension a run made: its parts in drawing units, and the drawing length of one paper unit
// on its layer group.
struct Made {
    std::unique_ptr<Loaded> loaded;
    std::vector<const uint8_t*> lines, arcs;
    std::vector<Text> texts;
    double unit = 1;
};

double PaperUnit(hostsim::SimHost& host, uint16_t layer) {
    const hostsim::SimDrawing* drawing = host.Drawings().Find(host.Drawings().Current());
    return 1 / (drawing->settings.scale * drawing->layers->groupScales[layer / 16]);
}

Text TextOf(const uint8_t* r, double unit) {
    Text t;
    t.string = hr::Text(r);
    t.paper = (hr::Get<uint16_t>(r, hr::kTextFlags) & hr::kTextPaperSizes) != 0;
    const double grow = t.paper ? unit : 1;
    t.height = hr::Double(r, hr::kHeight) * grow;
    const GeoPoint origin = hr::Point(r, hr::kOrigin);
    double frame[4];
    std::memcpy(frame, r + hr::kFrame, sizeof frame);
    const GeoPoint middle{(frame[0] + frame[2]) / 2, (frame[1] + frame[3]) / 2};
    t.centre = Plus(origin, Times(Minus(middle, origin), grow));
    return t;
}

// Runs the case at text height h and reads back what it added to the drawing.
Made Make(const Case& c, double h, const std::string& svg = "") {
    const std::string saved = TempPath("made.json");
    std::string arguments = "dim " + c.kind + " --load " + c.store + " --pick " + PointText(c.pick) + " --at " +
                            PointText(c.at) + " --text-height " + std::to_string(h) + " --save " + saved;
    if (c.kind == "angular" || c.kind == "arc-length") arguments += " --second " + PointText(c.second);
    if (!svg.empty()) arguments += " --svg " + svg;
    const auto [output, status] = korvan_program::Run(arguments);
    EXPECT_EQ(status, 0) << arguments << "\n" << output;
    static std::map<std::string, size_t> counts;  // the records of each store before the dimension
    if (counts.count(c.store) == 0) counts[c.store] = Loaded(c.store).records.size();
    const size_t before = counts[c.store];
    Made made;
    made.loaded = std::make_unique<Loaded>(saved);
    fs::remove(saved);
    const std::vector<const uint8_t*>& records = made.loaded->records;
    for (size_t i = before; i < records.size(); ++i) {
        const uint8_t* r = records[i];
        if (hr::Type(r) == hr::kLine) made.lines.push_back(r);
        if (hr::Type(r) == hr::kArc) made.arcs.push_back(r);
        if (hr::Type(r) == kHostGroupType) made.unit = PaperUnit(made.loaded->host, hr::Layer(r));
    }
    for (size_t i = before; i < records.size(); ++i) {
        if (hr::Type(records[i]) == hr::kText) made.texts.push_back(TextOf(records[i], made.unit));
    }
    return made;
}

bool OnCircle(GeoPoint p, const Element& e, double unit) {
    return std::fabs(Distance(p, e.centre) - e.radius) < 1e-6 * unit;
}

// The line of the dimension that ends with its arrow on the element (radius, diameter leader,
// chamfer leader): its end point lies on the element.
const uint8_t* ArrowLine(const Case& c, const Made& m) {
    for (const uint8_t* line : m.lines) {
        const GeoPoint end = hr::Point(line, hr::kLineEnd);
        const bool onElement = c.kind == "chamfer"
                                   ? std::fabs(Cross(Minus(c.element.b, c.element.a), Minus(end, c.element.a))) /
                                             Distance(c.element.a, c.element.b) <
                                         1e-6 * m.unit
                                   : OnCircle(end, c.element, m.unit);
        if (onElement && line[hr::kEndLineEnd] != 0) return line;
    }
    return nullptr;
}

// The dimension arc of an angular or arc-length dimension: centred on the vertex or the element's
// centre.
const uint8_t* DimensionArc(const Case& c, const Made& m) {
    for (const uint8_t* arc : m.arcs) {
        if (Distance(hr::Point(arc, hr::kCentre), c.element.centre) < 1e-6 * m.unit) return arc;
    }
    return nullptr;
}

// The distance of the text from its dimension line, leader or dimension arc; the side of the
// element the text stands on must be the side of --at, and the leader's free end must lie there
// too. Answers -1 when the dimension has no such part.
double TextFromItsLine(const Case& c, const Made& m, const Text& t) {
    const Element& e = c.element;
    if (c.kind == "angular" || c.kind == "arc-length") {
        const uint8_t* arc = DimensionArc(c, m);
        if (arc == nullptr) return -1;
        const double radius = hr::Double(arc, hr::kRadius);
        EXPECT_NEAR(radius, Distance(c.at, e.centre), 1e-6 * m.unit) << "the dimension arc runs through --at";
        EXPECT_GT(Dot(Minus(t.centre, e.centre), Minus(c.at, e.centre)), 0) << "the text stands on the side of --at";
        return std::fabs(Distance(t.centre, e.centre) - radius);
    }
    const uint8_t* line = ArrowLine(c, m);
    if (line == nullptr) return -1;
    const GeoPoint free = hr::Point(line, hr::kLineStart), arrow = hr::Point(line, hr::kLineEnd);
    if (c.kind == "chamfer") {
        const GeoPoint along = Minus(e.b, e.a);
        const double atSide = Cross(along, Minus(c.at, e.a));
        EXPECT_GT(Cross(along, Minus(t.centre, e.a)) * atSide, 0) << "the text stands on the side of --at";
        EXPECT_GT(Cross(along, Minus(free, e.a)) * atSide, 0) << "the leader runs to the side of --at";
    } else {
        const double atOutside = Distance(c.at, e.centre) - e.radius;
        EXPECT_GT((Distance(t.centre, e.centre) - e.radius) * atOutside, 0) << "the text stands where --at is";
        EXPECT_GT((Distance(free, e.centre) - e.radius) * atOutside, 0) << "the leader runs out to --at";
        EXPECT_GT(Dot(Minus(t.centre, e.centre), Minus(c.at, e.centre)), 0) << "the text lies towards --at";
        EXPECT_GT(Dot(Minus(free, e.centre), Minus(c.at, e.centre)), 0) << "the leader lies towards --at";
        if (c.kind == "diameter") {
            // The diameter itself: both ends on the circle, through the centre.
            bool diameter = false;
            for (const uint8_t* l : m.lines) {
                const GeoPoint s = hr::Point(l, hr::kLineStart), f = hr::Point(l, hr::kLineEnd);
                diameter = diameter || (OnCircle(s, e, m.unit) && OnCircle(f, e, m.unit) &&
                                        FromSegment(e.centre, s, f) < 1e-6 * m.unit);
            }
            EXPECT_TRUE(diameter) << "no line across the circle through its centre";
        }
    }
    EXPECT_LT(Distance(arrow, free), 200 * m.unit) << "a leader of a sheet's width";
    return FromSegment(t.centre, free, arrow);
}

// The drawings at 1:1, 1:50, 1:100 and 1:200 of our own, under the names "own-<d>".
constexpr double kScales[] = {1.0, 50.0, 100.0, 200.0};

std::string OwnName(double d) { return "own-" + std::to_string(static_cast<int>(d)); }

// Every dimension to make, its store named ("own-<d>", "Test3", "Test1") and made when a case first
// asks for it: the cases spread over the test program's shards, and each shard makes only the
// stores of its own cases.
std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (double d : kScales) {
        for (Case& c : OwnDrawing(d).Cases(OwnName(d))) cases.push_back(c);
    }
    for (Case& c : SampleCases("Test3", "Test1")) cases.push_back(c);
    return cases;
}

class KorvanDimScale : public ::testing::TestWithParam<size_t> {
protected:
    static void TearDownTestSuite() {
        for (const auto& [name, store] : stores_) fs::remove(store);
        stores_.clear();
    }

    // The path of the named store, saved (our own drawing) or imported by korvan (a sample) the
    // first time it is asked for.
    static std::string Store(const std::string& name) {
        const auto made = stores_.find(name);
        if (made != stores_.end()) return made->second;
        std::string store;
        for (double d : kScales) {
            if (OwnName(d) == name) store = OwnDrawing(d).Save();
        }
        if (store.empty()) {
            store = TempPath(name + ".json");
            const auto [output, status] = korvan_program::Run("import " + std::string(XANDREL_SAMPLES_DIR) + "/jww/" +
                                                              name + ".jww --save " + store);
            EXPECT_EQ(status, 0) << output;
        }
        return stores_[name] = store;
    }
    // The case with its store made and named by its path.
    static Case Ready(Case c) {
        c.store = Store(c.store);
        return c;
    }

    static inline const std::vector<Case> cases_ = AllCases();
    static inline std::map<std::string, std::string> stores_;
};

// The cases' names as GoogleTest takes them: letters and digits, the rest an underscore.
std::string CaseName(const testing::TestParamInfo<size_t>& info) {
    std::string name = AllCases()[info.param].name;
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

TEST(KorvanDimScaleCases, EveryScaleAndSampleHasItsCases) { EXPECT_EQ(AllCases().size(), 25u); }

// Each dimension made at H (and, for the samples and our drawing at 1:100, at 2H): the text as
// high on the sheet as asked, within two text heights of its line on the side of --at, the arrow
// on the element, the value as measured; at 2H the points on the element stay, the text is twice
// as high and stands twice as far from its line.
TEST_P(KorvanDimScale, TextPlaceArrowAndValueInPaperUnits) {
    const Case c = Ready(cases_[GetParam()]);
    const double h = 2.5;
    std::vector<Made> made;
    made.push_back(Make(c, h));
    if (c.twice) made.push_back(Make(c, 2 * h));
    std::vector<double> distances;
    for (const Made& m : made) {
        const double asked = h * static_cast<double>(distances.size() + 1);
        ASSERT_EQ(m.texts.size(), 1u);
        const Text& t = m.texts[0];
        EXPECT_TRUE(t.paper);
        EXPECT_NEAR(t.height / m.unit, asked, 1e-9);
        EXPECT_EQ(t.string.rfind(c.value, 0), 0u) << t.string;
        const double distance = TextFromItsLine(c, m, t);
        ASSERT_GE(distance, 0) << "no dimension line, leader or arc on the element";
        EXPECT_LE(distance / m.unit, 2 * asked);
        distances.push_back(distance);
    }
    if (!c.twice) return;
    const Made &once = made[0], &twice = made[1];
    EXPECT_EQ(once.texts[0].string, twice.texts[0].string);
    EXPECT_EQ(once.lines.size(), twice.lines.size());
    EXPECT_EQ(once.arcs.size(), twice.arcs.size());
    EXPECT_NEAR(distances[1] / distances[0], 2, 1e-6);
    if (c.kind == "angular" || c.kind == "arc-length") {
        EXPECT_NEAR(hr::Double(DimensionArc(c, once), hr::kRadius), hr::Double(DimensionArc(c, twice), hr::kRadius),
                    1e-9 * once.unit);
    } else {
        const GeoPoint a = hr::Point(ArrowLine(c, once), hr::kLineEnd);
        const GeoPoint b = hr::Point(ArrowLine(c, twice), hr::kLineEnd);
        EXPECT_LT(Distance(a, b), 1e-9 * once.unit) << "the arrow moved";
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, KorvanDimScale, testing::Range(size_t{0}, AllCases().size()), CaseName);

// Drawn as a viewer draws it, the text of a radius dimension on Test3 at 1:200 fills a box of 2.5
// mm on the sheet (500 drawing units) beside the leader, not a dot.
TEST_F(KorvanDimScale, TheTextIsReadableInThePicture) {
    const Case c = Ready(cases_[20]);
    ASSERT_EQ(c.name, "Test3 radius");
    const std::string svg = TempPath("radius.svg");
    const Made m = Make(c, 2.5, svg);
    const svg_picture::Picture picture = svg_picture::Render(svg, 1600);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    fs::remove(svg);
    ASSERT_EQ(m.texts.size(), 1u);
    EXPECT_LT(picture.viewWidth, 200000) << "the drawing stays a drawing";
    const Text& t = m.texts[0];
    int dark = 0;
    for (double dx = -1; dx <= 1; dx += 0.1) {
        for (double dy = -0.4; dy <= 0.4; dy += 0.1) {
            dark += picture.DrawnNear(t.centre.x + dx * t.height, t.centre.y + dy * t.height, 255, 0) ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 10) << "the text covers pixels across its box";
}

// A radius dimension made at every scale, exported to a JWW file under a Japanese name and
// imported again: its value text is as high on the sheet as it was made (2.5 mm, that is 500
// drawing units at 1:200), and a second trip gives the same file but for the block's time stamp.
TEST_F(KorvanDimScale, TheTextKeepsItsSheetHeightThroughAJwwFile) {
    const std::string made = TempPath("寸法.json"), file = TempPath("寸法図.jww"), back = TempPath("戻り.json"),
                      again = TempPath("寸法図2.jww");
    for (const Case& each : cases_) {
        if (each.kind != "radius") continue;
        const Case c = Ready(each);
        SCOPED_TRACE(c.name);
        const std::string dim = "dim radius --load " + c.store + " --pick " + PointText(c.pick) + " --at " +
                                PointText(c.at) + " --save " + made;
        for (const std::string& command :
             {dim, "export --load " + made + " " + file, "import " + file + " --save " + back,
              "export --load " + back + " " + again}) {
            const auto [output, status] = korvan_program::Run(command);
            ASSERT_EQ(status, 0) << command << "\n" << output;
        }
        Loaded loaded(back);
        int found = 0;
        for (const uint8_t* r : loaded.records) {
            if (hr::Type(r) != hr::kText || std::string(hr::Text(r)).rfind(c.value, 0) != 0) continue;
            ++found;
            const double unit = PaperUnit(loaded.host, hr::Layer(r));
            EXPECT_NEAR(TextOf(r, unit).height / unit, 2.5, 1e-9);
        }
        EXPECT_EQ(found, 1);
        const std::string first = korvan_edit_store::ReadFile(file), second = korvan_edit_store::ReadFile(again);
        ASSERT_EQ(first.size(), second.size());
        size_t differing = 0;
        for (size_t i = 0; i < first.size(); ++i) differing += first[i] != second[i];
        EXPECT_LE(differing, 4u) << "only the block's time stamp may differ";
    }
    for (const std::string& path : {made, file, back, again}) fs::remove(path);
}

}  // namespace
