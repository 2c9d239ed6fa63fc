// Every value the import takes is checked where it lands: an ellipse or elliptic arc beyond what a
// drawing holds (at the top level, in a block, in a JWC file), and every kind in a block under
// inserts of huge, tiny, or no-number scales and angles. Each drawing is either refused its element
// with the element's code, or saved, loaded, converted and imported back whole, its figures as large
// as the insert's scale makes them. The import had saved ellipses at 1e101 and regions at 1e103
// that korvan then refused to load, built members of NaN at (1e10, 1e10), and made the radius of
// an arc at scale 1e60 1e10 times too short. The drawings of a table go through korvan together,
// one run per step, each judged by its own part of the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"
#include "tests/jw/jwc_fixture.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using korvan_folder::KorvanFolder;

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

std::string Text(const jwtest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A circle (sweep 0), an arc, an ellipse or an elliptic arc about (x, y), from angle 0.
jwtest::JwwFixture& Arc(jwtest::JwwFixture& file, double x, double y, double r, double sweep = 0, double flatness = 1) {
    CJwArc arc;
    arc.SetCentre(x, y);
    arc.SetRadius(r);
    arc.SetStartAngle(0);
    arc.SetArcAngle(sweep != 0 ? sweep : 2 * kPi);
    arc.SetFlatness(flatness);
    return file.Record(kJwKindArc, arc);
}

// One drawing of a table: what the import reports of it (its codes, in the report's order, and
// the entities it keeps), and what its kept figures measure (the radius of each circle, the
// distance of each ellipse's axis end from its centre), as the store holds them.
struct Row {
    std::string name;
    std::string bytes;
    std::vector<int> codes;
    size_t entities;
    double size = 0;  // a circle's radius and an ellipse's axis, 0: not measured
};

// The part of korvan's report on `path`: from its line "path:" to the next file's.
std::string PartOf(const std::string& output, const std::string& path) {
    const size_t at = output.find(path + ":\n");
    if (at == std::string::npos) return {};
    size_t end = at + path.size() + 2;
    while (end < output.size()) {
        const size_t next = output.find('\n', end);
        if (next == std::string::npos) return output.substr(at);
        if (output[end] != ' ' && output.compare(end, 6, "store ") != 0) break;
        end = next + 1;
    }
    return output.substr(at, end - at);
}

// What the import's report says of a row: its codes and the entities it kept.
void ExpectReported(const std::string& part, const Row& row, bool again) {
    const std::vector<int>& codes = again ? std::vector<int>{} : row.codes;
    EXPECT_NE(part.find("  errors: " + std::to_string(codes.size()) + "\n"), std::string::npos) << part;
    for (const int code : codes) EXPECT_NE(part.find("\n    " + std::to_string(code) + " "), std::string::npos) << part;
    EXPECT_NE(part.find("  entities: " + std::to_string(row.entities) + " "), std::string::npos) << part;
}

// Every circle's radius and every ellipse's axis in the drawing of the store, as sizes.
std::vector<double> Sizes(const Json& drawing) {
    std::vector<double> sizes;
    for (const Json& entity : drawing["entities"]) {
        if (entity["type"] != "circle" && entity["type"] != "ellipse") continue;
        const Json& body = entity["body"];
        if (entity["type"] == "circle") sizes.push_back(body["radius"].get<double>());
        if (entity["type"] == "ellipse") {
            sizes.push_back(std::hypot(body["axisEnd"][0].get<double>() - body["centre"][0].get<double>(),
                                       body["axisEnd"][1].get<double>() - body["centre"][1].get<double>()));
        }
    }
    return sizes;
}

class KorvanBlockValues : public KorvanFolder {
protected:
    // The rows imported together and saved, the store loaded, the rows converted together and the
    // written files imported back together: each row's own part of every report is judged.
    void RunTable(const std::vector<Row>& rows) {
        std::string inputs, written;
        fs::create_directory(Path("out"));
        for (const Row& row : rows) {
            inputs += " " + Quoted(Write(row.name, row.bytes));
            written += " " + Quoted(Path("out/" + row.name.substr(0, row.name.size() - 4) + ".jww"));
        }
        const std::string imported = korvan_program::Run("import" + inputs + " --save " + Quoted(Path("s.json"))).first;
        ASSERT_NE(imported.find("store saved: "), std::string::npos) << imported;
        const auto [shown, showStatus] = korvan_program::Run("show " + Quoted(Path("s.json")));
        EXPECT_EQ(showStatus, 0) << shown.substr(0, 2000);
        const std::string converted = korvan_program::Run("convert" + inputs + " " + Quoted(Path("out"))).first;
        const std::string again =
            korvan_program::Run("import" + written + " --save " + Quoted(Path("back.json"))).first;
        const Json saved = Json::parse(korvan_folder::ReadFile(Path("s.json")));
        const Json back = Json::parse(korvan_folder::ReadFile(Path("back.json")));
        ASSERT_EQ(saved["drawings"].size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row& row = rows[i];
            SCOPED_TRACE(row.name);
            ExpectReported(PartOf(imported, Path(row.name)), row, false);
            const std::string out = Path("out/" + row.name.substr(0, row.name.size() - 4) + ".jww");
            ExpectReported(PartOf(converted, Path(row.name)), row, false);
            const size_t written = converted.find(out + ": written, ");
            EXPECT_NE(written, std::string::npos) << converted;
            EXPECT_EQ(converted.find("  errors: ", written), converted.find("  errors: 0\n", written)) << converted;
            ExpectReported(PartOf(again, out), row, true);
            if (row.size == 0) continue;
            for (const Json* store : {&saved, &back}) {
                const std::vector<double> sizes = Sizes((*store)["drawings"][i]);
                EXPECT_FALSE(sizes.empty());
                for (const double size : sizes) EXPECT_NEAR(size / row.size, 1, 1e-9) << size;
            }
        }
    }
};

// A drawing of a good line and `add`'s elements, its groups at 1:100 (a paper value of 1e99 is
// 1e101 in the host); the block definitions `define` writes after them.
template <typename Add, typename Define>
std::string Drawing(int elements, Add add, int definitions, Define define) {
    jwtest::JwwFixture file(100.0);
    file.Count(DWORD(elements + 1)).Line(0, 0, 10, 0);
    add(file);
    file.Count(DWORD(definitions));
    define(file);
    return Text(file.Get());
}

std::string TopLevel(double x, double r, double sweep) {
    return Drawing(
        1, [&](jwtest::JwwFixture& f) { Arc(f, x, 0, r, sweep, 0.5); }, 0, [](jwtest::JwwFixture&) {});
}

std::string InABlock(double x, double r, double sweep) {
    return Drawing(
        1, [](jwtest::JwwFixture& f) { f.Insert(1, 0, 0); }, 1,
        [&](jwtest::JwwFixture& f) { Arc(f.Definition(1, "e", 2).Line(0, 1, 10, 1), x, 0, r, sweep, 0.5); });
}

// A JWC drawing (A3, 420 wide) of a line and an ellipse or elliptic arc of paper centre (x, 0) and
// radius r, whose unit is 420 / divisor.
std::string Jwc(const std::string& divisor, float x, float r, bool partial) {
    jwtest::JwcHeaderFields fields;
    fields.firstList = "1,1,0,0,0,0,0,0,0,0,0,3";
    for (int item = 12; item < 30; ++item) fields.firstList += ",0";
    fields.firstList += "," + divisor;
    jwtest::JwcFixture file(fields);
    file.Line(0, 0, 0.1f, 0).Arc(x, 0, r, 5000, 0, partial ? 90u << 16 : 360u << 16).Names();
    return Text(file.Get());
}

// An ellipse or elliptic arc whose centre or axis end the import puts beyond 1e100 is refused with
// its code (208, 209), at the top level, in a block and in a JWC file (a unit of 1e100: 420 wide
// over 4.2e-98); one within the limits is saved, loaded, converted and imported back whole. The
// import had saved those beyond, and korvan refused the store ("a coordinate is a finite number
// from -1e100 to 1e100, not [1e+101,0.0]"), while `convert` wrote them.
TEST_F(KorvanBlockValues, AnEllipseBeyondTheLimitsIsRefusedWhereverItLands) {
    RunTable({
        {"centre.jww", TopLevel(1e99, 1, 0), {208}, 1},
        {"arc-centre.jww", TopLevel(1e99, 1, 1), {209}, 1},
        {"axis.jww", TopLevel(0, 1e99, 0), {208}, 1},
        {"arc-axis.jww", TopLevel(0, 1e99, 1), {209}, 1},
        {"holds.jww", TopLevel(1e97, 5e97, 0), {}, 2, 5e99},
        {"arc-holds.jww", TopLevel(1e97, 5e97, 1), {}, 2},
        {"block-centre.jww", InABlock(1e99, 1, 0), {208}, 3},
        {"block-far.jww", InABlock(1e99, 1e97, 0), {208}, 3},
        {"block-arc-axis.jww", InABlock(0, 1e99, 1), {209}, 3},
        {"block-holds.jww", InABlock(1e97, 5e97, 0), {}, 4, 5e99},
        {"jwc-centre.jwc", Jwc("4.2e-98", 2, 0.1f, false), {208}, 1},
        {"jwc-arc-axis.jwc", Jwc("4.2e-98", 0.25f, 1.5f, true), {209}, 1},
        {"jwc-holds.jwc", Jwc("4.2e-96", 0.5f, 0.25f, false), {}, 2, 2.5e97},
    });
}

// A block of every kind, sized 0.05 (a line 0.1 long, circles, arcs and ellipses of radius 0.05, a
// text 0.05 high, a square solid and a disc of radius 0.05), none farther than 0.65 from its
// origin, in a drawing at 1:1 with a good line, under one insert of these scales and angle at
// (x, 0), or under `levels` inserts one inside the other, each of the scale.
std::string EveryKind(double scale, double angle, int levels = 1, double x = 0) {
    jwtest::JwwFixture file;
    file.Count(2).Line(0, -1, 10, -1).Insert(1, x, 0, scale, scale, angle);
    file.Count(DWORD(levels));
    for (int level = 1; level < levels; ++level) {
        file.Definition(level, "level", 1).Insert(level + 1, 0, 0, scale, scale);
    }
    CJwPoint point;
    point.SetPosition(0, 0.1);
    file.Definition(levels, "kinds", 9).Line(0, 0, 0.1, 0).Record(kJwKindPoint, point);
    Arc(file, 0.15, 0, 0.05);
    Arc(file, 0.3, 0, 0.05, kPi / 2);
    Arc(file, 0.45, 0, 0.05, 0, 0.5);
    Arc(file, 0.6, 0, 0.05, kPi / 2, 0.5);
    file.Text("A", 0, -0.15, 0.05, 0.05)
        .Solid(1, {0, 0.25, 0.1, 0.25, 0.1, 0.35, 0, 0.35})
        .Solid(101, {0.3, 0.3, 0.05, 1, 0, 0, 2 * kPi, 100});
    return Text(file.Get());
}

// A block of a line from NaN and a good line under an insert at (5, 5).
std::string NotANumberInside() {
    jwtest::JwwFixture file;
    file.Count(2).Line(0, -1, 10, -1).Insert(1, 5, 5, 2, 2, 0.5);
    file.Count(1).Definition(1, "nan", 2).Line(kNaN, 0, 1, 0).Line(0, 1, 1, 1);
    return Text(file.Get());
}

// Every kind under inserts of scale 1e-100 to 1e100, turned or not, ten inserts of 1e10 deep, and
// eleven: each member is refused with its kind's code where its insert puts it beyond what a
// drawing holds or makes it no figure, and the rest is saved, loaded, converted and imported back
// whole, a circle's radius and an ellipse's axis the block's (0.05) times the scale. An insert of a
// scale or angle that is no number is refused with 212, and a member that is none with its code.
// The import had saved solids at 1e103 that korvan would not load, refused arcs and texts at 1e60
// whose sizes lie far inside 1e100, and built members of NaN at (1e10, 1e10).
TEST_F(KorvanBlockValues, EveryKindIsCheckedWhereItsInsertPutsIt) {
    const std::vector<int> all = {205, 206, 207, 208, 209, 210, 211};
    RunTable({
        {"tiny.jww", EveryKind(1e-100, 0), all, 3},
        {"e50.jww", EveryKind(1e50, 0.5), {}, 13, 5e48},
        {"e55.jww", EveryKind(1e55, kPi / 3), {}, 13, 5e53},
        {"e99.jww", EveryKind(1e99, -2), {}, 13, 5e97},
        {"e100.jww", EveryKind(1e100, kPi), {}, 13, 5e98},
        {"ten.jww", EveryKind(1e10, 0, 10), {}, 22, 5e98},
        {"eleven.jww", EveryKind(1e10, 0, 11), {205, 206, 207, 208, 209, 210, 211, 225}, 1},
        {"beyond.jww", EveryKind(1e100, 0, 1, 2e100), {205, 206, 207, 208, 209, 210, 211, 225}, 1},
        {"nan-scale.jww", EveryKind(kNaN, 0), {212}, 1},
        {"inf-scale.jww", EveryKind(kInf, 0), {212}, 1},
        {"nan-angle.jww", EveryKind(1, kNaN), {212}, 1},
        {"inf-angle.jww", EveryKind(1, -kInf), {212}, 1},
        {"nan-member.jww", NotANumberInside(), {205}, 3},
    });
}

}  // namespace
