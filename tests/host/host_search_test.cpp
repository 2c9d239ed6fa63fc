// Entity searches through the substitute host's store: where entities lie against boxes,
// rotated frames, circles, fences and points; the kind mask, kind-code lists and layer words of
// the conditions against a brute-force filter of the store; the result lists' hand-out; the
// condition items that the plug-in reads back; and a range input taken from an input script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/host_coordinates.h"
#include "host/host_cursor_figures.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "host/host_search.h"
#include "hostsim/host_state.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;
namespace hr = host_record;

// Builds entity records in memory, places them in the host's store and compares what searches
// return with hand-worked or brute-force results. The builders fill a zeroed record field by
// field, the fixture's Add puts it into the current drawing, and a search hands back list handles
// that Members turns into sets. Conditions and the search mode are state kept by the host, so they
// are set before a search and stay in force for later ones. Members frees the list it reads, so a
// handle can be passed to it once.
struct Record {
    // Zeroed, so fields that a builder does not set read as 0.
    uint8_t bytes[228] = {};
    Record(uint16_t type, uint16_t layer = 0, int16_t kind = 0) {
        hr::Set(bytes, hr::kType, type);
        hr::Set(bytes, hr::kLayer, layer);
        hr::Set(bytes, hr::kKind, kind);
    }
    // Returns the record itself so that the builders can chain their fields. A braced pair such as
    // {1, 0} selects this overload, not the one for a double.
    Record& At(size_t offset, GeoPoint p) {
        hr::SetPoint(bytes, offset, p);
        return *this;
    }
    Record& At(size_t offset, double value) {
        hr::Set(bytes, offset, value);
        return *this;
    }
    Record& Word(size_t offset, uint16_t value) {
        hr::Set(bytes, offset, value);
        return *this;
    }
};

// Gives the unit vector for an angle in degrees, the form in which records store the ends of arcs
// and the direction of frames.
GeoPoint Direction(double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    return {std::cos(a), std::sin(a)};
}

Record Line(GeoPoint p, GeoPoint q) { return Record(hr::kLine).At(hr::kLineStart, p).At(hr::kLineEnd, q); }
Record Point(GeoPoint p) { return Record(hr::kPoint).At(hr::kPointAt, p); }
Record Circle(GeoPoint c, double r) { return Record(hr::kCircle).At(hr::kCentre, c).At(hr::kRadius, r); }
// Takes its ends in degrees. From 0 to 180 the arc is the upper half with clockwise 0 and the
// lower half with clockwise 1.
Record Arc(GeoPoint c, double r, double from, double to, uint16_t clockwise) {
    return Record(hr::kArc)
        .At(hr::kCentre, c)
        .At(hr::kRadius, r)
        .At(hr::kArcStartCos, Direction(from))
        .At(hr::kArcEndCos, Direction(to))
        .Word(hr::kArcDirection, clockwise);
}
// The axis end is a point, not a vector from the centre: centre (5, 5) and axis end (9, 5) give a
// half axis of 4, and ratio 0.5 makes the other one 2.
Record Ellipse(GeoPoint c, GeoPoint axisEnd, double ratio) {
    return Record(hr::kEllipse).At(hr::kCentre, c).At(hr::kAxisEnd, axisEnd).At(hr::kAxisRatio, ratio);
}
Record EllipticArc(GeoPoint c, GeoPoint axisEnd, double ratio, double from, double to, uint16_t clockwise) {
    return Record(hr::kEllipticArc)
        .At(hr::kCentre, c)
        .At(hr::kAxisEnd, axisEnd)
        .At(hr::kAxisRatio, ratio)
        .At(hr::kEllipticStartCos, Direction(from))
        .At(hr::kEllipticEndCos, Direction(to))
        .Word(hr::kEllipticDirection, clockwise);
}
// A text whose frame runs from its upper-left to its lower-right corner along the x axis.
Record Text(GeoPoint upperLeft, GeoPoint lowerRight) {
    // The frame is three points in a row, 16 bytes each: upper left, lower right and direction.
    return Record(hr::kText).At(hr::kFrame, upperLeft).At(hr::kFrame + 16, lowerRight).At(hr::kFrame + 32, {1, 0});
}

class HostSearch : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        // The search calls take no drawing, so the one that receives the entities is made current.
        host->Drawings().SetCurrent(drawing);
    }
    uint64_t Add(const Record& record) {
        auto& store = host.Host().Entities();
        const uint64_t entity = store.Create(drawing, record.bytes, sizeof record.bytes);
        store.Find(entity)->complete = true;
        return entity;
    }
    // Reads the list from its start until the host answers 0 or less, then ends the iteration and
    // frees the list. The handle 0 stands for no list and gives an empty set.
    std::set<uint64_t> Members(uint64_t list) {
        std::set<uint64_t> members;
        if (list == 0) {
            return members;
        }
        EXPECT_EQ(HostRewindEntityList(list), 1);
        for (int64_t entity = HostNextListEntity(list); entity > 0; entity = HostNextListEntity(list)) {
            members.insert(static_cast<uint64_t>(entity));
        }
        HostEndListIteration(list);
        HostFreeEntityList(list);
        return members;
    }
    // Searches the box in mode 11: {inside, crossing}.
    std::pair<std::set<uint64_t>, std::set<uint64_t>> SearchBox(GeoPoint first, GeoPoint second) {
        HostSetConditionItem16(kHostSearchModeTwo);
        // A search that finds nothing leaves these untouched, so they must start at 0 for Members
        // to see no list.
        uint64_t inside = 0, crossing = 0;
        HostSearchEntitiesInBox(first, second, &inside, &crossing);
        return {Members(inside), Members(crossing)};
    }
    TestHost host;
    uint64_t drawing = 0;
};

enum Where { kOutside, kCrossing, kInside };

struct PlacementCase {
    const char* name;
    Record record;
    Where where;
};

// Against the box (0, 0) to (10, 10).
TEST_F(HostSearch, EntitiesLieInsideCrossingOrOutsideABox) {
    // Several cases separate true geometry from bounding boxes. The line past a corner runs along
    // x + y = 21 and misses (10, 10). The arc from -30 to 30 degrees begins at x = 5 + 6 cos 30,
    // about 10.2, beyond the box. The ellipse with its axis end at (10, 10) reaches x = 5 +
    // sqrt(25 + 6.25), about 10.6. A circle around the box counts as outside because its outline
    // does not meet it.
    const PlacementCase cases[] = {
        {"line inside", Line({1, 1}, {9, 9}), kInside},
        {"line along the border", Line({0, 0}, {10, 0}), kInside},
        {"line out of one side", Line({5, 5}, {15, 5}), kCrossing},
        {"line through the box", Line({-5, 5}, {15, 5}), kCrossing},
        {"line past a corner", Line({9, 12}, {12, 9}), kOutside},
        {"line touching a corner", Line({10, 10}, {15, 12}), kCrossing},
        {"circle around the box", Circle({5, 5}, 20), kOutside},
        {"circle inside", Circle({5, 5}, 3), kInside},
        {"circle through the sides", Circle({5, 5}, 6), kCrossing},
        {"circle touching a side from outside", Circle({13, 5}, 3), kCrossing},
        {"arc whose circle alone crosses", Arc({5, 5}, 6, -30, 30, 0), kOutside},
        {"upper half arc above the box", Arc({5, 12}, 3, 0, 180, 0), kOutside},
        {"lower half arc (clockwise) into the box", Arc({5, 12}, 3, 0, 180, 1), kCrossing},
        {"ellipse inside", Ellipse({5, 5}, {9, 5}, 0.5), kInside},
        {"turned ellipse inside its reach", Ellipse({5, 5}, {5 + 4 * std::cos(0.7), 5 + 4 * std::sin(0.7)}, 0.5),
         kInside},
        {"turned ellipse reaching out", Ellipse({5, 5}, {10, 10}, 0.5), kCrossing},
        {"elliptic arc above the box", EllipticArc({5, 12}, {8, 12}, 0.5, 0, 180, 0), kOutside},
        {"elliptic arc (clockwise) into the box", EllipticArc({5, 12}, {8, 12}, 1, 0, 180, 1), kCrossing},
        {"point inside", Point({5, 5}), kInside},
        {"point outside", Point({11, 5}), kOutside},
        {"text frame out of a side", Text({8, 9}, {12, 8}), kCrossing},
        {"text frame inside", Text({2, 9}, {6, 8}), kInside},
    };
    // Kept in the order of the cases, so index i links an entity to its expected place.
    std::vector<uint64_t> entities;
    for (const PlacementCase& c : cases) {
        entities.push_back(Add(c.record));
    }
    const auto [inside, crossing] = SearchBox({0, 0}, {10, 10});
    for (size_t i = 0; i < entities.size(); ++i) {
        const Where found = inside.count(entities[i]) ? kInside : crossing.count(entities[i]) ? kCrossing : kOutside;
        EXPECT_EQ(found, cases[i].where) << cases[i].name;
    }
}

TEST_F(HostSearch, AGroupLiesWhereItsMembersLieAndAloneIsFound) {
    const uint64_t in = Add(Line({1, 1}, {2, 2}));
    const uint64_t out = Add(Line({5, 5}, {20, 5}));
    const uint64_t group = Add(Record(hr::kGroup));
    // The group needs its entry opened before members can be added; the record in the store alone
    // does not hold them.
    host->Groups().Open(group, hr::kGroup);
    ASSERT_TRUE(host->Groups().Add(group, in));
    ASSERT_TRUE(host->Groups().Add(group, out));
    const uint64_t lone = Add(Line({3, 3}, {4, 4}));
    // One member lies inside and the other crosses, so the group as a whole crosses. The members
    // are not listed beside it.
    const auto [inside, crossing] = SearchBox({0, 0}, {10, 10});
    EXPECT_EQ(inside, std::set<uint64_t>{lone});
    EXPECT_EQ(crossing, std::set<uint64_t>{group});
}

// The filter set (6) applies on top of set 4 from a write of its kind mask until set 4's is
// written; meanwhile its group and composite bits open those owners, nested ones included.
TEST_F(HostSearch, TheFilterSetOpensGroupsAndCompositesUntilSetFoursMaskIsWritten) {
    // Creates an owner of the given type and adds entities that already exist, which is why nested
    // groups are built from the inside out.
    auto owner = [&](uint16_t type, std::initializer_list<uint64_t> members) {
        const uint64_t made = Add(Record(type));
        host->Groups().Open(made, type);
        for (uint64_t m : members) EXPECT_TRUE(host->Groups().Add(made, m));
        return made;
    };
    const uint64_t piece = Add(Record(hr::kLine, 0, 112).At(hr::kLineStart, {1, 1}).At(hr::kLineEnd, {2, 1}));
    const uint64_t text = Add(Text({1, 3}, {2, 2}));
    const uint64_t deep = Add(Line({3, 3}, {4, 3}));
    const uint64_t inner = owner(hr::kGroup, {deep});
    const uint64_t group = owner(hr::kGroup, {piece, text, inner});
    const uint64_t part = Add(Line({5, 5}, {6, 5}));
    const uint64_t composite = owner(hr::kComposite, {part});
    const uint64_t lone = Add(Line({7, 7}, {8, 8}));
    auto found = [&] {
        auto [inside, crossing] = SearchBox({0, 0}, {10, 10});
        inside.insert(crossing.begin(), crossing.end());
        return inside;
    };
    // Without the filter set, owners stand for everything they hold.
    const std::set<uint64_t> wholes{group, composite, lone};
    EXPECT_EQ(found(), wholes);

    const uint16_t pieces[] = {112};
    // The masks differ by single bits: 0x200000 opens groups, 0x100000 opens composites and 0x10
    // lets texts through. In the first case the text is therefore missing although its group is
    // open, and the nested group is opened with its line.
    struct Case {
        uint32_t mask;
        int32_t codes;
        std::set<uint64_t> want;
    } cases[] = {
        {0xA200001, 0, {lone, group, piece, inner, deep}},
        {0xA100001, 0, {lone, composite, part}},
        {0xA300011, 0, {lone, group, piece, text, inner, deep, composite, part}},
        {0xA300001, 1, {piece}},  // the owners fail the code list and are opened all the same
        {0x1, 0, {lone}},
    };
    for (const Case& c : cases) {
        HostSetConditionItem3(6, c.mask);
        HostSetConditionCodeList(6, c.codes, pieces);
        EXPECT_EQ(found(), c.want) << std::hex << c.mask;
        HostSetConditionCodeList(6, 0, nullptr);
    }
    HostSetConditionItem3(kHostSearchSet, 0xFFFFFFFF);
    // Set 6 still holds the mask 0x1, which by itself gave just the lone line, so this result
    // shows that it no longer applies.
    EXPECT_EQ(found(), wholes);
}

TEST_F(HostSearch, AFrameSearchTurnsTheBoxAlongItsDirection) {
    // A square frame turned by 45 degrees about the origin: a diamond reaching 5 sqrt 2.
    const uint64_t inDiamond = Add(Point({6, 0}));
    const uint64_t inCornerOfBox = Add(Point({5, 5}));
    const uint64_t across = Add(Line({-8, 0}, {8, 0}));
    const GeoPoint u = Direction(45);
    // The corners are (-5, -5) and (5, 5) measured along u and its perpendicular, which puts them
    // at about (0, -7.07) and (0, 7.07). The point (6, 0) has turned coordinates of size 4.24 and
    // is inside; (5, 5) lies 7.07 along u and is outside; the line's ends reach 5.66 and so cross.
    HostSearchFrame frame{{-5 * u.x + 5 * u.y, -5 * u.y - 5 * u.x}, {5 * u.x - 5 * u.y, 5 * u.y + 5 * u.x}, u};
    HostSetConditionItem16(kHostSearchModeTwo);
    uint64_t inside = 0, crossing = 0;
    ASSERT_EQ(HostSearchEntitiesInFrame(&frame, &inside, &crossing), 1);
    EXPECT_EQ(Members(inside), std::set<uint64_t>{inDiamond});
    EXPECT_EQ(Members(crossing), std::set<uint64_t>{across});
    (void)inCornerOfBox;
}

// The frame belongs to the caller, yet the search overwrites its corners with the converted ones,
// here doubled. The direction stays as it was. The drawing is empty, so the search answers 0, but
// the conversion has happened by then.
TEST_F(HostSearch, AFrameIsConvertedInPlaceWhenCoordinatesAre) {
    host->Coordinates().flags = kHostCoordRecords;
    host->Coordinates().groupScale[0] = 2.0;
    HostSearchFrame frame{{1, 2}, {3, 4}, {1, 0}};
    uint64_t list = 0, second = 0;
    EXPECT_EQ(HostSearchEntitiesInFrame(&frame, &list, &second), 0);
    EXPECT_EQ(frame.first.x, 2);
    EXPECT_EQ(frame.first.y, 4);
    EXPECT_EQ(frame.second.x, 6);
    EXPECT_EQ(frame.second.y, 8);
    EXPECT_EQ(frame.direction.x, 1);
}

TEST_F(HostSearch, CircleAndFenceSearchesFindByTheirArea) {
    const uint64_t near = Add(Line({1, 1}, {2, 2}));
    const uint64_t leaving = Add(Line({3, 0}, {8, 0}));
    const uint64_t inNotch = Add(Line({6, 6}, {7, 7}));
    const uint64_t intoNotch = Add(Line({2, 6}, {6, 6}));
    // Its outline stays clear of both areas. The fence's farthest corners, (9, 4) and (4, 9), are
    // about 9.85 from the origin, just within the radius of 10.
    const uint64_t around = Add(Circle({0, 0}, 10));
    HostSetConditionItem16(kHostSearchModeTwo);
    uint64_t inside = 0, crossing = 0;
    ASSERT_EQ(HostSearchEntitiesInCircle({0, 0}, 5, &inside, &crossing), 1);
    EXPECT_EQ(Members(inside), std::set<uint64_t>{near});
    EXPECT_EQ(Members(crossing), std::set<uint64_t>{leaving});

    // An L-shaped fence: the notch at the upper right is outside it.
    GeoPoint fence[] = {{-1, -1}, {9, -1}, {9, 4}, {4, 4}, {4, 9}, {-1, 9}};
    ASSERT_EQ(HostSearchEntitiesInFence(fence, 6, &inside, &crossing), 1);
    EXPECT_EQ(Members(inside), (std::set<uint64_t>{near, leaving}));
    // The line from (2, 6) to (6, 6) leaves the fence at x = 4.
    EXPECT_EQ(Members(crossing), std::set<uint64_t>{intoNotch});
    (void)inNotch;
    (void)around;
}

TEST_F(HostSearch, APointFindsTheNearestEntityWithinThePickDistance) {
    const uint64_t line = Add(Line({0, 0}, {10, 0}));
    const uint64_t circle = Add(Circle({5, 3}, 1));
    uint64_t found = 0;
    // The point is 0.4 from the line and 1.6 from the lowest point of the circle at y = 2. At (5,
    // 1.6) the distances are the other way round.
    EXPECT_TRUE(HostFindEntityAtPoint({5, 0.4}, &found));
    EXPECT_EQ(found, line);
    EXPECT_TRUE(HostFindEntityAtPoint({5, 1.6}, &found));
    EXPECT_EQ(found, circle);
    EXPECT_FALSE(HostFindEntityAtPoint({20, 20}, &found));
    // A miss sets the result to 0 and does not leave the previous entity in it.
    EXPECT_EQ(found, 0u);
    const auto request = host.Trace().Of(kMsgFindEntityAtPoint).back().request;
    EXPECT_EQ(request[0], 2);
    EXPECT_EQ(request[1], 1);
    EXPECT_EQ(request[516], 2);
}

// A few hundred entities of several types, layers and kind codes: the search over a box around
// all of them gives exactly what a filter of the store by the same conditions gives.
TEST_F(HostSearch, KindMaskCodeListAndLayerWordsAgreeWithAFilterOfTheStore) {
    // The fixed seed gives the same entities on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    const int16_t kinds[] = {0, 5, 9, 14, 101};
    struct Made {
        uint64_t entity;
        uint16_t type, layer;
        int16_t kind;
    };
    std::vector<Made> made;
    for (int i = 0; i < 300; ++i) {
        const GeoPoint p{coordinate(random), coordinate(random)};
        const GeoPoint q{coordinate(random), coordinate(random)};
        Record record = i % 4 == 0   ? Line(p, q)
                        : i % 4 == 1 ? Point(p)
                        : i % 4 == 2 ? Circle(p, 1 + (i % 7))
                                     : Arc(p, 2, 10, 200, 0);
        // Layers 0 to 47 fill exactly three 16-bit words of a layer condition.
        const uint16_t layer = static_cast<uint16_t>(random() % 48);
        const int16_t kind = kinds[random() % 5];
        hr::Set(record.bytes, hr::kLayer, layer);
        hr::Set(record.bytes, hr::kKind, kind);
        made.push_back({Add(record), hr::Type(record.bytes), layer, kind});
    }
    struct Conditions {
        uint32_t mask;
        // The sign chooses the sense of the list: a positive count keeps the listed kind codes, a
        // negative one keeps all others, and 0 sets no condition. With -2 and {5, 9}, the kinds 0,
        // 14 and 101 remain.
        int32_t codeCount;
        std::vector<uint16_t> codes;
        std::vector<uint16_t> layerWords;  // empty: no layer condition
    };
    const Conditions runs[] = {
        {0xFFFFFFFF, 0, {}, {}},
        {0x1 | 0x4, 0, {}, {}},
        {0xFFFFFFFF, -2, {5, 9}, {}},
        {0xFFFFFFFF, 2, {5, 9}, {}},
        {0x2 | 0x8, 2, {14, 5}, {0xFFFF, 0x00FF}},
        {0xFFFFFFFF, 0, {}, {0x0000, 0x0000, 0xFFFF}},
    };
    for (const Conditions& run : runs) {
        HostSetConditionItem3(kHostSearchSet, run.mask);
        HostSetConditionCodeList(kHostSearchSet, run.codeCount, run.codes.data());
        // The words beyond those given stay 0, so their layers are excluded.
        std::vector<uint16_t> words(67, 0);
        std::copy(run.layerWords.begin(), run.layerWords.end(), words.begin());
        // The item takes either the address of the words or a small number; 1 is passed when the
        // run has no layer condition, which also replaces the words of the run before.
        HostSetConditionItem11(kHostSearchSet, run.layerWords.empty() ? 1 : reinterpret_cast<int64_t>(words.data()));
        words.assign(67, 0xFFFF);  // the host keeps its own copy of the words

        std::set<uint64_t> expected;
        for (const Made& m : made) {
            // Bit type - 1 of the mask admits a type.
            const bool typeOk = ((run.mask >> (m.type - 1)) & 1) != 0;
            const bool listed = std::find(run.codes.begin(), run.codes.end(), m.kind) != run.codes.end();
            // Both sides are truth values: an entity passes if being listed agrees with the list
            // being an accepting one.
            const bool codeOk = run.codeCount == 0 || listed == (run.codeCount > 0);
            const bool layerOk =
                run.layerWords.empty() || (m.layer / 16 < static_cast<int>(run.layerWords.size()) &&
                                           ((run.layerWords[m.layer / 16] >> (m.layer % 16)) & 1) != 0);
            if (typeOk && codeOk && layerOk) {
                expected.insert(m.entity);
            }
        }
        // Two empty sets would agree without testing anything.
        ASSERT_FALSE(expected.empty());
        HostSetConditionItem16(kHostSearchModeBox);
        uint64_t list = 0;
        // Coordinates stay within 100 of the origin and radii within 7, so this box holds
        // everything and the conditions alone decide the result.
        ASSERT_EQ(HostSearchEntitiesInBox({-200, -200}, {200, 200}, &list, nullptr), 1);
        EXPECT_EQ(Members(list), expected) << "mask " << run.mask << " codes " << run.codeCount;
        // This search takes no area and must give the same entities under the same conditions.
        const uint64_t all = HostSearchEntitiesMode7();
        EXPECT_EQ(Members(all), expected);
    }
}

TEST_F(HostSearch, ACodeListReachesTheHostAsCountAndPairsInAFreedBlock) {
    const uint16_t codes[] = {5, 9};
    const size_t blocksBefore = host->Memory().LiveCount();
    EXPECT_EQ(HostSetConditionCodeList(6, -2, codes), 1);
    const auto& set = hostsim::SearchStateOf(host.Host()).sets.at(6);
    int16_t words[5];
    std::memcpy(&words[0], set.data() + hostsim::search_items::kCodeCount, 2);
    std::memcpy(&words[1], set.data() + hostsim::search_items::kCodes, 8);
    // A single code is written as a range with equal ends, so the codes 5 and 9 become 5, 5, 9, 9.
    // The count is in pairs and keeps its sign.
    EXPECT_EQ(std::vector<int16_t>(words, words + 5), (std::vector<int16_t>{-2, 5, 5, 9, 9}));
    // The block that carried the list to the host has been freed by the time the call returns.
    EXPECT_EQ(host->Memory().LiveCount(), blocksBefore);
    const auto selects = host.Trace().Of(kMsgSelectConditionSet);
    ASSERT_FALSE(selects.empty());
    EXPECT_EQ(selects.back().lparam, 6);

    const uint16_t ranges[][2] = {{100, 105}, {14, 14}};
    EXPECT_EQ(HostSetConditionRangeList(6, 2, ranges), 1);
    // The set is held by reference, so this reads what the second write left there.
    std::memcpy(&words[0], set.data() + hostsim::search_items::kCodeCount, 2);
    std::memcpy(&words[1], set.data() + hostsim::search_items::kCodes, 8);
    EXPECT_EQ(std::vector<int16_t>(words, words + 5), (std::vector<int16_t>{2, 100, 105, 14, 14}));
}

TEST_F(HostSearch, EmptyResultsAreFreedAndTwoListsHandedOutWhenEitherHoldsEntities) {
    Add(Line({5, 5}, {15, 5}));  // crosses the box's right side
    const size_t listsBefore = host.Trace().Of(kMsgFreeEntityList).size();
    // Recognisable values, to show that a search without a result does not write to its outputs.
    uint64_t list = 77, second = 88;
    HostSetConditionItem16(kHostSearchModeBox);
    EXPECT_EQ(HostSearchEntitiesInBox({20, 20}, {30, 30}, &list, &second), 0);
    EXPECT_EQ(list, 77u);
    EXPECT_EQ(second, 88u);
    // The host's empty list is freed by the search itself, since the caller gets no handle for it.
    EXPECT_EQ(host.Trace().Of(kMsgFreeEntityList).size(), listsBefore + 1);

    HostSetConditionItem16(kHostSearchModeTwo);
    EXPECT_EQ(HostSearchEntitiesInBox({0, 0}, {10, 10}, &list, &second), 1);
    // In this mode an empty list is handed out beside a filled one, and the caller has to free
    // both.
    EXPECT_EQ(HostCountListEntities(list), 0);
    EXPECT_EQ(HostCountListEntities(second), 1);
    HostFreeEntityList(list);
    HostFreeEntityList(second);
}

TEST_F(HostSearch, ConditionNamesAreRefusedPastTheirLimitsAndReadBackAsNumbers) {
    // A name may have 33 characters; 34 are refused.
    const std::string longest(33, '7');
    const std::string tooLong(34, '7');
    const int32_t values[] = {1, 2, 3};
    const char* accepted[] = {"12", "-5", longest.c_str()};
    const char* refused[] = {"12", tooLong.c_str()};
    EXPECT_EQ(HostSetConditionNames(5, 3, values, accepted), 1);
    const size_t writes = host.Trace().Of(kMsgWriteItem).size();
    EXPECT_EQ(HostSetConditionNames(5, 2, values, refused), 0);
    // The arrays hold three elements, so a count of 11 must be refused before they are read.
    EXPECT_EQ(HostSetConditionNames(5, 11, values, accepted), 0);
    // No write was sent, although the first name of the refused pair was valid: the names are
    // checked before anything goes to the host.
    EXPECT_EQ(host.Trace().Of(kMsgWriteItem).size(), writes);

    int32_t out[3] = {};
    // What comes back are the names turned into numbers, not the values 1 to 3. The third name, 33
    // digits long, does not fit an int32_t, so its number is not compared.
    EXPECT_EQ(HostGetConditionNames(5, out, 3), 3);
    EXPECT_EQ(out[0], 12);
    EXPECT_EQ(out[1], -5);
    // A host count above the caller's capacity is refused before anything is copied.
    int32_t small[2] = {41, 42};
    EXPECT_EQ(HostGetConditionNames(5, small, 2), -1);
    EXPECT_EQ(small[0], 41);
    EXPECT_EQ(small[1], 42);
}

TEST_F(HostSearch, ItemsWrittenAreReadBackFromTheSet) {
    HostSetConditionItem12(6, 2);
    EXPECT_EQ(HostGetConditionItem12(6), 2);
    HostSetConditionItem11(6, 3);
    int64_t eleven = 0;
    EXPECT_EQ(HostGetConditionItem11(6, &eleven), 1);
    EXPECT_EQ(eleven, 3);
    HostSetConditionItems8And9(6, 8, 9);
    int32_t eight = 0, nine = 0;
    EXPECT_EQ(HostGetConditionItems8And9(6, &eight, &nine), 1);
    EXPECT_EQ(eight, 8);
    EXPECT_EQ(nine, 9);
    // Starts with ones so that the eight zeros must come from the call.
    int32_t words[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    HostGetConditionItem5Words(3, words);
    EXPECT_EQ(std::count(words, words + 8, 0), 8);
    HostSetConditionItem5(3, 42);
    EXPECT_EQ(HostGetConditionItem5(3), 42);
    HostSelectConditionSet(6);
    EXPECT_EQ(HostGetCurrentConditionSet(), 6);
    HostSetConditionItem21(0xF, 0x100, 0x1);
    // 7 << 6 is 0x1C0 and already contains 0x100, so the value sent is 0x1C1.
    EXPECT_EQ(host.Trace().Of(kMsgWriteItem).back().lparam, 0x1 | 0x100 | (7 << 6));
}

TEST(HostSearchItem14, AnswersZeroOneOrTwo) {
    // The answer is 0 when the low 16 bits are 0, as for 0x10000. It is 1 for exactly 1, and 2 for
    // the rest: 0x10001 has a low word of 1 and still gives 2.
    const std::pair<LRESULT, int32_t> cases[] = {{0, 0}, {0x10000, 0}, {1, 1}, {2, 2}, {0x10001, 2}, {-1, 2}};
    for (const auto& [answer, expected] : cases) {
        // A new host for each case, so the trace compared below starts empty.
        TestHost host;
        host->SetAnswer(kMsgReadItem, answer);
        EXPECT_EQ(HostGetConditionItem14(5), expected) << answer;
        EXPECT_EQ(host.Trace().Messages(),
                  (std::vector<UINT>{kMsgGetCurrentConditionSet, kMsgSelectConditionSet, kMsgReadItem}));
        EXPECT_EQ(host.Trace().Of(kMsgReadItem)[0].lparam, 5);
    }
}

// The range input as an interactive command runs it: corners from the user's input, a box
// figure following the cursor from the first corner, the end command, then the box search.
TEST_F(HostSearch, AScriptedRangeInputGivesTheEntitiesInsideAndCrossing) {
    const uint64_t inside = Add(Line({1, 1}, {2, 2}));
    const uint64_t crossing = Add(Circle({10, 5}, 2));
    Add(Line({20, 20}, {30, 30}));
    std::string error;
    ASSERT_TRUE(hostsim::ParseInputScript("point 0 0\npoint 10 10\nend\n", &hostsim::InteractionOf(host.Host()).script,
                                          &error));
    GeoPoint corners[2];
    int picked = 0;
    for (;;) {
        int64_t figure = 0;
        // The figure needs a fixed corner, so it is started once the first point is known and
        // before the second is asked for.
        if (picked == 1) {
            HostFigureRecord record{};
            record.kind = kHostFigureBox;
            // The box figure's data begins with its fixed corner.
            std::memcpy(record.data, &corners[0], sizeof corners[0]);
            figure = HostStartRubberBand(&record);
        }
        HostUserInput input{};
        HostGetUserInput(&input);
        // Stopped after each input, whatever its kind, so no figure outlives the wait for which it
        // was started.
        if (figure != 0) {
            HostStopRubberBand(static_cast<uint16_t>(figure));
        }
        // The check on picked keeps a third point from being written past the two corners.
        if (input.kind == kHostInputPoint && picked < 2) {
            corners[picked++] = input.Point();
        } else if (input.kind == kHostInputCommand) {
            break;
        }
    }
    ASSERT_EQ(picked, 2);
    // In this mode entities inside and crossing come back in one list, so no second output is
    // passed.
    HostSetConditionItem16(kHostSearchModeBox);
    uint64_t list = 0;
    ASSERT_EQ(HostSearchEntitiesInBox(corners[0], corners[1], &list, nullptr), 1);
    EXPECT_EQ(Members(list), (std::set<uint64_t>{inside, crossing}));
    const hostsim::SimInteraction& seen = hostsim::InteractionOf(host.Host());
    // Of the three inputs, only the second is awaited with exactly one corner picked.
    ASSERT_EQ(seen.figuresStarted.size(), 1u);
    uint16_t kind = 0;
    std::memcpy(&kind, seen.figuresStarted[0].data(), 2);
    EXPECT_EQ(kind, kHostFigureBox);
    EXPECT_TRUE(seen.figures.empty());
    EXPECT_EQ(seen.inputsTaken, 3u);
}

}  // namespace
