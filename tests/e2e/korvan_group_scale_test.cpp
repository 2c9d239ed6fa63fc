// Layer groups at scales of their own, as a draughtsman keeps a site plan at 1:500 beside a detail
// at 1:1 on one sheet. A drawing of our own writer with every element kind on groups at 1:1,
// 1:20, 1:50, 1:200 and 1:500 of a 1:100 sheet, and Test3.jww (1:200) with a line, an arc and a
// text moved to groups 1 to 3, go through `korvan convert` three times: every file holds the same
// paper coordinates (read by a plain walk of its records, blocks placed by hand) and the trips give
// the same bytes, block time stamps aside. A radius dimension on the 1:1 detail reads its real
// length with a text 2.5 mm high on the sheet, and the picture shows every group where the sheet
// has it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "host/host_entity_record.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/store_json.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "svg_picture.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;
using jwtest::Bytes;
using korvan_edit_store::Loaded;

constexpr double kPi = std::numbers::pi;
// Group 0 sets the sheet at 1:100; groups 1 to 5 hold a detail at 1:1 and parts at 1:20, 1:50,
// 1:200 and 1:500.
constexpr std::array<double, 6> kScales = {100, 1, 20, 50, 200, 500};
constexpr const char* kBlockName = "detail";

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("group-scale", name); }

Bytes ReadBytes(const std::string& path) { return file_bytes::ReadFile<Bytes>(path); }

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// ---- What a file places on the sheet --------------------------------------------------------------

// One figure as it stands on the sheet: its kind (line 1, point 2, arc 3, text 4, solid 7), its
// layer group and layer, and its values in paper units (angles as points on the figure).
struct Placed {
    int kind = 0;
    int group = 0;
    int layer = 0;
    std::vector<double> values;
};

std::string Describe(const Placed& p) {
    std::string text =
        "kind " + std::to_string(p.kind) + " on " + std::to_string(p.group) + "-" + std::to_string(p.layer) + ":";
    // Appended: GCC 12 falsely reports " " + a temporary as an overlapping copy (-Wrestrict).
    for (double v : p.values) text.append(" ").append(std::to_string(v));
    return text;
}

// An insert's placing of its definition's members: x' = P + R S x.
struct Placement {
    double x = 0, y = 0, sx = 1, sy = 1, angle = 0;
    GeoPoint At(double u, double v) const {
        const double a = u * sx, b = v * sy;
        return {x + a * std::cos(angle) - b * std::sin(angle), y + a * std::sin(angle) + b * std::cos(angle)};
    }
};

// The records of JWW bytes read with the record classes, without the element section reader and
// without a host: the header's group scales, every figure of the main list and every member that
// an insert places (on the insert's layer), and the definitions' names.
class PaperWalk {
public:
    explicit PaperWalk(const Bytes& bytes) {
        jwtest::MemoryArchive archive(bytes);
        header.ReadJww(archive.Archive());
        version = header.GetVersion();
        for (int g = 0; g < 16; ++g) scales[size_t(g)] = header.GetGroupScale(g);
        ReadList(archive.Archive(), &placed, -1);
        const DWORD definitions = archive->ReadCount(2);
        for (DWORD d = 0; d < definitions; ++d) {
            ReadObject(archive.Archive(), nullptr, -1);
        }
        for (const Insert& insert : inserts) {
            for (const Placed& member : members[insert.number]) {
                Placed p = member;
                if (!insert.keepLayers) {
                    p.group = insert.group;
                    p.layer = insert.layer;
                }
                PlaceValues(p, insert.at);
                placed.push_back(p);
            }
        }
    }

    CJwHeader header;
    int version = 0;
    std::array<double, 16> scales{};
    std::vector<Placed> placed;
    std::vector<std::string> definitionNames;

private:
    struct Insert {
        int number = 0;
        Placement at;
        int group = 0, layer = 0;
        bool keepLayers = false;
    };

    void ReadList(CCustomArchive& ar, std::vector<Placed>* out, int definition) {
        const DWORD count = ar.ReadCount(2);
        for (DWORD i = 0; i < count; ++i) ReadObject(ar, out, definition);
    }

    void Add(std::vector<Placed>* out, const CJwCommonElem& e, int kind, std::vector<double> values) {
        out->push_back({kind, e.GetLayerGroup(), e.GetLayer(), std::move(values)});
    }

    static std::vector<double> ArcValues(const CJwArc& e) {
        // The centre, the end of the axis along the tilt, the flatness, and the ends of a partial
        // arc as points on it.
        const double r = e.GetRadius(), f = e.GetFlatness(), t = e.GetTilt();
        const GeoPoint c{e.GetCentreX(), e.GetCentreY()};
        auto on = [&](double a) {
            const double u = r * std::cos(a), v = r * f * std::sin(a);
            return GeoPoint{c.x + u * std::cos(t) - v * std::sin(t), c.y + u * std::sin(t) + v * std::cos(t)};
        };
        std::vector<double> values = {c.x, c.y, f};
        if (f == 1.0) {
            values.push_back(r);
        } else {
            const GeoPoint axis = on(0);
            values.insert(values.end(), {axis.x, axis.y});
        }
        if (std::fabs(e.GetArcAngle()) < 2 * kPi - 1e-9) {
            const GeoPoint s = on(e.GetStartAngle()), m = on(e.GetStartAngle() + e.GetArcAngle() / 2),
                           n = on(e.GetStartAngle() + e.GetArcAngle());
            values.insert(values.end(), {s.x, s.y, m.x, m.y, n.x, n.y});
        }
        return values;
    }

    static std::vector<double> TextValues(const CJwString& e) {
        return {e.GetStartX(), e.GetStartY(), e.GetCharHeight(), e.GetCharWidth(), e.GetSpacing(), e.GetAngle()};
    }

    // A polygon solid's corners in order of x then y (the export may start its loop elsewhere); an
    // arc-based solid's centre, its radius and flatness, and its other parameters as they are.
    static std::vector<double> SolidValues(const CJwRegion& e) {
        std::vector<GeoPoint> corners;
        for (int i = 0; i < 4; ++i) corners.push_back({e.GetCornerX(i), e.GetCornerY(i)});
        std::vector<double> values = {double(e.GetPenStyle())};
        if (e.GetPenStyle() < 100) {
            std::sort(corners.begin(), corners.end(),
                      [](GeoPoint a, GeoPoint b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
            corners.erase(std::unique(corners.begin(), corners.end(),
                                      [](GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; }),
                          corners.end());
        }
        for (const GeoPoint c : corners) values.insert(values.end(), {c.x, c.y});
        return values;
    }

    void ReadObject(CCustomArchive& ar, std::vector<Placed>* out, int definition) {
        WORD tag = 0;
        ar >> tag;
        const int kind = tags.ReadClassTag(ar, tag, objects++);
        switch (kind) {
            case kJwKindLine: {
                CJwLine e(version);
                e.Load(&ar, kJwFormatJww, 1);
                Add(out, e, kind, {e.GetStartX(), e.GetStartY(), e.GetEndX(), e.GetEndY()});
                break;
            }
            case kJwKindPoint: {
                CJwPoint e(version);
                e.Load(&ar, kJwFormatJww);
                Add(out, e, kind, {e.GetX(), e.GetY()});
                break;
            }
            case kJwKindArc: {
                CJwArc e(version);
                e.Load(&ar, kJwFormatJww);
                Add(out, e, kind, ArcValues(e));
                break;
            }
            case kJwKindText: {
                CJwString e(version);
                e.Load(&ar, 1);
                Add(out, e, kind, TextValues(e));
                break;
            }
            case kJwKindDimension: {
                CJwParallelDim e(version);
                e.Load(&ar);
                const CJwLine& line = e.GetLine();
                Add(out, e, kJwKindLine, {line.GetStartX(), line.GetStartY(), line.GetEndX(), line.GetEndY()});
                Add(out, e, kJwKindText, TextValues(e.GetText()));
                break;
            }
            case kJwKindSolid: {
                CJwRegion e(version);
                e.Load(&ar);
                Add(out, e, kind, SolidValues(e));
                break;
            }
            case kJwKindBlockInsert: {
                CJwBlock e(version);
                e.Load(&ar);
                inserts.push_back({e.GetNumber(),
                                   {e.GetInsertX(), e.GetInsertY(), e.GetScaleX(), e.GetScaleY(), e.GetRotation()},
                                   e.GetLayerGroup(),
                                   e.GetLayer(),
                                   e.KeepsMemberLayers()});
                ASSERT_EQ(definition, -1) << "no nested blocks in these drawings";
                break;
            }
            case kJwKindBlockDefinition: {
                CJwList e(version);
                e.Load(&ar);
                definitionNames.push_back(static_cast<const char*>(e.GetName()));
                ReadList(ar, &members[e.GetNumber()], e.GetNumber());
                break;
            }
            default:
                FAIL() << "an unknown record";
        }
    }

    // A member's values placed by an insert: points moved, lengths scaled (the drawings here
    // insert at one scale and no turn, which keeps every figure's kind of values).
    static void PlaceValues(Placed& p, const Placement& at) {
        ASSERT_TRUE(at.angle == 0 && at.sx == at.sy) << "an insert at one scale without a turn";
        auto point = [&](size_t i) {
            const GeoPoint q = at.At(p.values[i], p.values[i + 1]);
            p.values[i] = q.x;
            p.values[i + 1] = q.y;
        };
        switch (p.kind) {
            case kJwKindLine:
                point(0);
                point(2);
                break;
            case kJwKindPoint:
                point(0);
                break;
            case kJwKindArc:
                point(0);
                if (p.values.size() % 2 == 0) {
                    p.values[3] *= at.sx;  // a circle's radius
                    for (size_t i = 4; i < p.values.size(); i += 2) point(i);
                } else {
                    for (size_t i = 3; i < p.values.size(); i += 2) point(i);
                }
                break;
            case kJwKindText:
                point(0);
                for (size_t i = 2; i < 5; ++i) p.values[i] *= at.sx;
                break;
            default:
                ASSERT_TRUE(at.x == 0 && at.y == 0 && at.sx == 1) << "no placing of " << Describe(p);
        }
    }

    CJwClassTagList tags;
    uint64_t objects = 0;
    std::vector<Insert> inserts;
    std::map<int, std::vector<Placed>> members;
};

bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

bool SameFigure(const Placed& a, const Placed& b) {
    if (a.kind != b.kind || a.group != b.group || a.layer != b.layer || a.values.size() != b.values.size())
        return false;
    for (size_t i = 0; i < a.values.size(); ++i) {
        if (!Near(a.values[i], b.values[i])) return false;
    }
    return true;
}

// Every figure expected is placed once, on its layer, at its paper values; nothing else is.
void ExpectSamePlacing(const std::vector<Placed>& expected, const std::vector<Placed>& actual,
                       const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.size(), expected.size());
    std::vector<bool> used(actual.size(), false);
    for (const Placed& e : expected) {
        bool found = false;
        for (size_t i = 0; i < actual.size() && !found; ++i) {
            if (!used[i] && SameFigure(e, actual[i])) used[i] = found = true;
        }
        EXPECT_TRUE(found) << "not on the sheet: " << Describe(e);
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_TRUE(used[i]) << "not expected: " << Describe(actual[i]);
    }
}

// The bytes with the time stamp of every definition cleared: the 4 bytes before its name.
Bytes WithoutTimeStamps(Bytes bytes, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::string pattern(1, char(name.size()));
        pattern += name;
        for (auto at = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end()); at != bytes.end();
             at = std::search(at + 1, bytes.end(), pattern.begin(), pattern.end())) {
            if (at - bytes.begin() >= 4) std::fill(at - 4, at, 0);
        }
    }
    return bytes;
}

// Conversions of a file, one after the other: the file and those they wrote.
std::vector<std::string> Convert(const std::string& first, const std::string& stem, int trips) {
    std::vector<std::string> files = {first};
    for (int trip = 1; trip <= trips; ++trip) {
        const std::string next = TempPath(stem + "-" + std::to_string(trip) + ".jww");
        const auto [output, status] = korvan_program::Run("convert " + files.back() + " " + next);
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
        files.push_back(next);
    }
    return files;
}

// The last three trips write the same bytes, block time stamps aside, and every file holds the
// same paper values and group scales as the first.
void ExpectStableTrips(const std::vector<std::string>& files, const std::vector<Placed>& expected) {
    const PaperWalk original(ReadBytes(files[0]));
    for (size_t i = 0; i < files.size(); ++i) {
        const PaperWalk walk(ReadBytes(files[i]));
        for (int g = 0; g < 16; ++g) {
            EXPECT_TRUE(Near(walk.scales[size_t(g)], original.scales[size_t(g)])) << files[i] << " group " << g;
        }
        ExpectSamePlacing(expected, walk.placed, files[i]);
    }
    const PaperWalk last(ReadBytes(files.back()));
    const size_t first = files.size() - 3;
    const Bytes reference = WithoutTimeStamps(ReadBytes(files[first]), last.definitionNames);
    for (size_t i = first + 1; i < files.size(); ++i) {
        const Bytes bytes = WithoutTimeStamps(ReadBytes(files[i]), last.definitionNames);
        const auto differ = std::mismatch(reference.begin(), reference.end(), bytes.begin(), bytes.end());
        EXPECT_TRUE(bytes == reference) << files[i] << " differs from " << files[first] << " from byte "
                                        << (differ.first - reference.begin());
    }
}

// ---- A drawing of our own: every kind on every group ------------------------------------------------

// Where group g's figures lie on the sheet (paper units).
GeoPoint Cell(int g) { return {-170.0 + 60 * g, -120}; }

class GroupDrawing {
public:
    GroupDrawing() : file(Scales()) {}

    // Every kind of figure on group g, layer g, and what the sheet shows of it.
    void Figures(int g) {
        const GeoPoint o = Cell(g);
        auto set = [g](CJwCommonElem& e) { e.SetLayerGroup(WORD(g)).SetLayer(WORD(g)); };
        CJwLine line;
        set(line);
        line.SetStart(o.x, o.y);
        line.SetEnd(o.x + 40, o.y + 10);
        file.Record(kJwKindLine, line);
        CJwPoint point;
        set(point);
        point.SetPosition(o.x + 5, o.y + 30);
        file.Record(kJwKindPoint, point);
        Arc(set, o.x + 20, o.y + 60, 8, 1, 0, 0, 2 * kPi);        // circle
        Arc(set, o.x + 20, o.y + 90, 6, 1, 0, 0.5, 2);            // arc
        Arc(set, o.x + 20, o.y + 120, 10, 0.5, 0.3, 0, 2 * kPi);  // ellipse
        Arc(set, o.x + 20, o.y + 150, 10, 0.4, -0.6, 0.2, 3);     // elliptic arc
        CJwString text;
        set(text);
        text.SetText("G1 text");
        text.SetStart(o.x, o.y + 180);
        text.SetEnd(o.x + 30 * std::cos(kPi / 6), o.y + 180 + 30 * std::sin(kPi / 6));
        text.SetCharWidth(2.5);
        text.SetCharHeight(3);
        text.SetSpacing(0.5);
        text.SetAngle(30);
        file.Record(kJwKindText, text);
        CJwRegion quad;
        set(quad);
        quad.SetPenStyle(0).SetPenColour(2);
        const double corners[4][2] = {{0, 20}, {12, 18}, {14, 28}, {2, 30}};
        for (int i = 0; i < 4; ++i) quad.SetCorner(i, o.x + 30 + corners[i][0], o.y + corners[i][1]);
        file.Record(kJwKindSolid, quad);
        CJwRegion disc;
        set(disc);
        disc.SetPenStyle(101).SetPenColour(3);
        disc.SetCorner(0, o.x + 45, o.y + 60);
        disc.SetCorner(1, 4, 1);
        disc.SetCorner(2, 0, 0);
        disc.SetCorner(3, 2 * kPi, 100);
        file.Record(kJwKindSolid, disc);
        CJwParallelDim dimension;
        set(dimension);
        dimension.GetLine().SetStart(o.x, o.y + 210);
        dimension.GetLine().SetEnd(o.x + 40, o.y + 210);
        CJwString& value = dimension.GetText();
        value.SetText("40");
        value.SetStart(o.x + 17, o.y + 211);
        value.SetEnd(o.x + 22, o.y + 211);
        value.SetCharWidth(2.5);
        value.SetCharHeight(2.5);
        file.Record(kJwKindDimension, dimension);
        file.Insert(1, o.x + 30, o.y + 225, 1.5, 1.5, 0, g, g);
    }

    // The block every group inserts: a line and a circle about its base point.
    void Definition() {
        file.Count(1).Definition(1, kBlockName, 2);
        file.Line(0, 0, 10, 4);
        CJwArc circle;
        circle.SetCentre(5, 0);
        circle.SetRadius(3);
        circle.SetArcAngle(2 * kPi);
        file.Record(kJwKindArc, circle);
    }

    Bytes Get() { return file.Get(); }
    jwtest::JwwFixture file;

private:
    static std::array<double, 16> Scales() {
        std::array<double, 16> scales;
        scales.fill(kScales[0]);
        std::copy(kScales.begin(), kScales.end(), scales.begin());
        return scales;
    }

    template <typename Set>
    void Arc(Set set, double x, double y, double r, double flatness, double tilt, double start, double sweep) {
        CJwArc arc;
        set(arc);
        arc.SetCentre(x, y);
        arc.SetRadius(r);
        arc.SetFlatness(flatness);
        arc.SetTilt(tilt);
        arc.SetStartAngle(start);
        arc.SetArcAngle(sweep);
        file.Record(kJwKindArc, arc);
    }
};

// The drawing of every kind on groups 0 to 5, written to a scratch file.
std::string WriteGroupDrawing() {
    GroupDrawing drawing;
    drawing.file.Count(DWORD(11 * kScales.size()));
    for (int g = 0; g < int(kScales.size()); ++g) drawing.Figures(g);
    drawing.Definition();
    drawing.file.Dword(0);  // an empty image section
    const std::string path = TempPath("groups.jww");
    WriteBytes(path, drawing.Get());
    return path;
}

TEST(KorvanGroupScale, EveryKindOnGroupsAtOtherScalesKeepsItsPaperPlaceThroughThreeTrips) {
    const std::string drawing = WriteGroupDrawing();
    const PaperWalk written(ReadBytes(drawing));
    ASSERT_EQ(written.placed.size(), size_t(13 * kScales.size()));
    // The first conversion writes the dimensions and blocks in the export's form (a dimension as a
    // block of its line and text, blocks after the other elements); three more give the same bytes.
    const std::vector<std::string> files = Convert(drawing, "groups", 4);
    ExpectStableTrips(files, written.placed);
    if (!HasFailure()) {
        for (const std::string& file : files) fs::remove(file);
    }
}

// In the host a figure measures its real length in its group: the line of group 1 (1:1) is as
// long as on paper, that of group 5 (1:500) 500 times as long; the picture, in the units of the
// sheet's scale, shows each where the sheet has it.
TEST(KorvanGroupScale, TheHostHoldsRealLengthsAndThePictureMatchesTheSheet) {
    const std::string drawing = WriteGroupDrawing();
    const std::string store = TempPath("groups.json"), svg = TempPath("groups.svg");
    const auto [output, status] = korvan_program::Run("import " + drawing + " --save " + store + " --svg " + svg);
    ASSERT_EQ(status, 0) << output;
    Loaded loaded(store);
    ASSERT_EQ(loaded.lines.size(), kScales.size() * 3);  // each group's line, dimension line and member line
    for (int g = 0; g < int(kScales.size()); ++g) {
        SCOPED_TRACE("group " + std::to_string(g));
        const auto line = std::find_if(loaded.lines.begin(), loaded.lines.end(), [&](const uint8_t* r) {
            return hr::Layer(r) == 17 * g && loaded.host.Groups().OwnerOf(reinterpret_cast<uint64_t>(r)) == 0;
        });
        ASSERT_NE(line, loaded.lines.end());
        const GeoPoint a = hr::Point(*line, hr::kLineStart), b = hr::Point(*line, hr::kLineEnd);
        EXPECT_TRUE(Near(a.x, Cell(g).x * kScales[size_t(g)]));
        EXPECT_TRUE(Near(std::hypot(b.x - a.x, b.y - a.y), std::hypot(40, 10) * kScales[size_t(g)]));
    }
    const svg_picture::Picture picture = svg_picture::Render(svg, 1600);
    ASSERT_EQ(picture.error, "");
    for (int g = 0; g < int(kScales.size()); ++g) {
        // The middle of the group's line, in units of the sheet's scale (1:100), is drawn; where
        // its real coordinates would put it, at 1:100, nothing of a group other than 0 is.
        const GeoPoint middle{Cell(g).x + 20, Cell(g).y + 5};
        EXPECT_TRUE(picture.DrawnNear(middle.x * kScales[0], middle.y * kScales[0], 255)) << "group " << g;
    }
    EXPECT_LT(picture.viewWidth, 420 * kScales[0]) << "the picture is no wider than the sheet";
    fs::remove(drawing);
    fs::remove(store);
    fs::remove(svg);
}

// ---- Test3.jww with figures moved to groups at other scales -----------------------------------------

fs::path Test3() { return fs::path(XANDREL_SAMPLES_DIR) / "jww" / "Test3.jww"; }

// The first arc, line and text of group 0 that no group holds go to the same layer of groups 1
// (1:1), 2 and 3; the store is saved again with the arc's layer current. The moved arc's layer.
uint16_t MoveToGroups(const std::string& store, const std::string& moved) {
    Loaded loaded(store);
    auto& entities = loaded.host.Entities();
    uint16_t arcLayer = 0;
    int group = 1;
    for (uint16_t type : {hr::kArc, hr::kLine, hr::kText}) {
        for (uint64_t handle : entities.Handles(loaded.host.Drawings().Current())) {
            uint8_t* r = entities.Record(handle);
            if (hr::Type(r) != type || hr::Layer(r) / 16 != 0 || loaded.host.Groups().OwnerOf(handle) != 0) continue;
            const uint16_t layer = uint16_t(16 * group + hr::Layer(r) % 16);
            hr::Set<uint16_t>(r, hr::kLayer, layer);
            if (type == hr::kArc) arcLayer = layer;
            break;
        }
        ++group;
    }
    loaded.host.Drawings().Find(loaded.host.Drawings().Current())->layers->currentLayer = arcLayer;
    std::ofstream(moved, std::ios::binary) << hostsim::StoreJsonText(loaded.host);
    return arcLayer;
}

TEST(KorvanGroupScale, Test3WithFiguresOnGroupsAtOtherScalesKeepsThemThroughThreeTrips) {
    ASSERT_TRUE(fs::exists(Test3())) << "the real drawings are expected in " << XANDREL_SAMPLES_DIR;
    const std::string store = TempPath("test3.json"), moved = TempPath("test3-moved.json");
    const std::string exported = TempPath("test3-0.jww");
    auto [output, status] = korvan_program::Run("import " + Test3().string() + " --save " + store);
    ASSERT_EQ(status, 0) << output;
    const uint16_t arcLayer = MoveToGroups(store, moved);
    ASSERT_EQ(arcLayer / 16, 1);
    std::tie(output, status) = korvan_program::Run("export --load " + moved + " " + exported);
    ASSERT_EQ(status, 0) << output;
    // The moved figures stand in the file at their host coordinates over their groups' scales.
    const PaperWalk first(ReadBytes(exported));
    Loaded loaded(moved);
    for (const uint8_t* r : loaded.records) {
        if (hr::Layer(r) / 16 == 0 || hr::Layer(r) / 16 > 3) continue;
        const double scale = first.scales[hr::Layer(r) / 16];
        const GeoPoint at = hr::Point(r, hr::Type(r) == hr::kLine  ? hr::kLineStart
                                         : hr::Type(r) == hr::kArc ? hr::kCentre
                                                                   : hr::kOrigin);
        const bool found = std::any_of(first.placed.begin(), first.placed.end(), [&](const Placed& p) {
            return p.group == hr::Layer(r) / 16 && Near(p.values[0], at.x / scale) && Near(p.values[1], at.y / scale);
        });
        EXPECT_TRUE(found) << "type " << hr::Type(r) << " on layer " << hr::Layer(r);
    }
    ExpectStableTrips(Convert(exported, "test3", 3), first.placed);
    fs::remove(store);
    fs::remove(moved);
}

// A radius dimension made on the 1:1 group of Test3 reads a detail circle's radius as the host
// holds it, its real length (1,000 mm, 5 mm on the 1:200 sheet), with a text 2.5 mm high on the
// sheet: 2.5 units of the group.
TEST(KorvanGroupScale, ADimensionOnADetailAtOneToOneReadsItsRealLength) {
    const std::string store = TempPath("dim.json"), moved = TempPath("dim-moved.json");
    const std::string detailed = TempPath("dim-detail.json"), made = TempPath("dim-made.json");
    auto [output, status] = korvan_program::Run("import " + Test3().string() + " --save " + store);
    ASSERT_EQ(status, 0) << output;
    const uint16_t layer = MoveToGroups(store, moved);
    // The detail: a circle of radius 1,000 on the current layer of the 1:1 group, clear of the plan.
    const GeoPoint centre{1e6, 1e6};
    double unit = 0;
    {
        Loaded loaded(moved);
        const hostsim::SimDrawing* drawing = loaded.host.Drawings().Find(loaded.host.Drawings().Current());
        unit = 1 / (drawing->settings.scale * drawing->layers->groupScales[layer / 16]);
        HostEntityRecord circle{};
        hr::Set<uint16_t>(circle.bytes, hr::kType, hr::kCircle);
        hr::Set<uint16_t>(circle.bytes, hr::kLayer, layer);
        hr::SetPoint(circle.bytes, hr::kCentre, centre);
        hr::Set<double>(circle.bytes, hr::kRadius, 1000);
        const uint64_t handle =
            loaded.host.Entities().Create(loaded.host.Drawings().Current(), circle.bytes, sizeof circle.bytes);
        ASSERT_NE(handle, 0u);
        loaded.host.Entities().Find(handle)->complete = true;
        std::ofstream(detailed, std::ios::binary) << hostsim::StoreJsonText(loaded.host);
    }
    ASSERT_TRUE(Near(unit, 1.0)) << "group 1 of Test3 is at 1:1";
    std::tie(output, status) = korvan_program::Run("dim radius --load " + detailed + " --pick 1001000,1000000 --at " +
                                                   "1001500,1000000 --text-height 2.5 --save " + made);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("R1000"), std::string::npos) << output;
    Loaded after(made);
    const uint8_t* value = nullptr;
    for (const uint8_t* r : after.records) {
        if (hr::Type(r) == hr::kText && std::string(hr::Text(r)).rfind("R", 0) == 0) value = r;
    }
    ASSERT_NE(value, nullptr) << output;
    EXPECT_EQ(hr::Layer(value), layer);
    EXPECT_EQ(std::string(hr::Text(value)), "R1000");
    ASSERT_NE(hr::Get<uint16_t>(value, hr::kTextFlags) & hr::kTextPaperSizes, 0);
    EXPECT_TRUE(Near(hr::Double(value, hr::kHeight) * unit, 2.5)) << hr::Double(value, hr::kHeight);
    // The text stands by the circle, 2.5 units high in the group, not 2.5 x 200.
    const GeoPoint origin = hr::Point(value, hr::kOrigin);
    EXPECT_LT(std::hypot(origin.x - centre.x, origin.y - centre.y), 1600) << origin.x << "," << origin.y;
    for (const std::string& path : {store, moved, detailed, made}) fs::remove(path);
}

}  // namespace
