// korvan's offset verb as a user runs it on a saved drawing: the offset chain joins the drawing
// beside its source, in the saved store and in the SVG; bad input (a missing selection among it)
// ends with one line that says why; what the host refuses is not reported as added.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "hostsim/korvan_offset.h"
#include "hostsim/sim_host.h"
#include "hostsim/test_host.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("offset", name); }

// `make` draws the test's entities through the HostAdd... calls. What comes back is the path of
// the saved store, which the tests pass to `--load` and remove as their last step.
template <typename Make>
std::string SavedStore(const std::string& name, Make make) {
    return korvan_edit_store::SavedStore("offset", name, make);
}

double Distance(GeoPoint a, GeoPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }
// Reads the two end points at fixed places in a raw record, so the record must be of type kLine;
// for another type these bytes would mean something else.
double LineLength(const uint8_t* line) {
    return Distance(hr::Point(line, hr::kLineStart), hr::Point(line, hr::kLineEnd));
}

// The sides are drawn counter-clockwise, so the right of each one is outside: the bottom side runs
// along +x and its right is -y, which takes it from y = 0 to y = -2. Each `--select` point is the
// middle of one side, given in the order the sides were drawn.
TEST(KorvanOffset, ASquareOffsetOutwardsJoinsTheDrawingInStoreAndPicture) {
    const std::string store = SavedStore("square.json", [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddLine({10, 0}, {10, 10});
        HostAddLine({10, 10}, {0, 10});
        HostAddLine({0, 10}, {0, 0});
    });
    const std::string saved = TempPath("square-out.json");
    const std::string svg = TempPath("square-out.svg");
    const auto [output, status] =
        korvan_program::Run("offset --load " + store + " --select 5,0 --select 10,5 --select 5,10 --select 0,5" +
                            " --distance 2 --side right --save " + saved + " --svg " + svg);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("offset: 4 elements added"), std::string::npos) << output;
    const Loaded result(saved);
    // Four source lines and four offset lines. The new ones follow the sources, so the offset of
    // side i is record 4 + i.
    ASSERT_EQ(result.records.size(), 8u);
    // The source stays; the offset is the square from (-2, -2) to (12, 12), corner to corner.
    const GeoPoint corners[] = {{-2, -2}, {12, -2}, {12, 12}, {-2, 12}, {-2, -2}};
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t* line = result.records[4 + i];
        ASSERT_EQ(hr::Type(line), hr::kLine);
        // A distance near 0 checks both coordinates at once. Going from corner i to corner i + 1
        // also fixes order and direction: for i = 1 the line runs from (12, -2) to (12, 12), the
        // side at x = 10 moved out by 2. The fifth corner repeats the first, which closes the
        // square.
        EXPECT_NEAR(Distance(hr::Point(line, hr::kLineStart), corners[i]), 0, 1e-9) << i;
        EXPECT_NEAR(Distance(hr::Point(line, hr::kLineEnd), corners[i + 1]), 0, 1e-9) << i;
    }
    EXPECT_EQ(hr::Point(result.records[0], hr::kLineStart).x, 0);

    const svg_picture::Picture picture = svg_picture::Render(svg, 800);
    ASSERT_TRUE(picture.error.empty()) << picture.error;
    EXPECT_TRUE(picture.DrawnNear(-2, 5, 255));
    EXPECT_TRUE(picture.DrawnNear(12, 5, 255));
    // x = -1 is halfway between the source side at x = 0 and its offset at x = -2, so nothing may
    // be drawn there.
    EXPECT_FALSE(picture.DrawnNear(-1, 5, 255, 1));
    fs::remove(store);
    fs::remove(saved);
    fs::remove(svg);
}

TEST(KorvanOffset, SelectedNeighboursThatDrawApartGetAConnectingArc) {
    // A line along +x, then an arc turning right; a drawing line elsewhere is not selected.
    const std::string store = SavedStore("apart.json", [] {
        HostAddLine({-10, 0}, {0, 0});
        HostAddLine({-10, 20}, {0, 20});
        // A quarter circle about (1, 0) from 180 to 270 degrees, that is from (0, 0), where the
        // line ends, to (1, -1). It sets off towards -y while the line arrives along +x, so the
        // chain has a right-angled bend to the right at (0, 0).
        HostAddArc({1, 0}, 1, std::acos(-1.0), 1.5 * std::acos(-1.0), 0);
    });
    const std::string saved = TempPath("apart-out.json");
    const auto [output, status] = korvan_program::Run("offset --load " + store +
                                                      " --select -5,0 --select 1,-1 --distance 0.6 --pick -5,0.5"
                                                      " --save " +
                                                      saved);
    ASSERT_EQ(status, 0) << output;
    const Loaded result(saved);
    // Three source records, then the offset line, the connecting arc and the offset arc in chain
    // order. Had the unselected line at y = 20 been offset too, there would be more.
    ASSERT_EQ(result.records.size(), 6u);
    const uint8_t* line = result.records[3];
    const uint8_t* bridge = result.records[4];
    const uint8_t* arc = result.records[5];
    // The pick at y = 0.5 only chooses the side above the line; how far the offset goes comes from
    // `--distance`, hence 0.6.
    EXPECT_EQ(hr::Point(line, hr::kLineStart).y, 0.6);
    ASSERT_EQ(hr::Type(bridge), hr::kArc);
    // On the outside of the bend the offsets end apart: the line at (0, 0.6), the arc's start at
    // (0.6, 0). Both are 0.6 from the shared point (0, 0), so the arc that joins them has the
    // offset distance as its radius.
    EXPECT_DOUBLE_EQ(hr::Double(bridge, hr::kRadius), 0.6);
    EXPECT_EQ(hr::Get<uint16_t>(bridge, hr::kCommandId), 4761);
    ASSERT_EQ(hr::Type(arc), hr::kArc);
    // The side above the line is the arc's inner side, towards its centre, so its radius shrinks:
    // 1 - 0.6 = 0.4.
    EXPECT_DOUBLE_EQ(hr::Double(arc, hr::kRadius), 0.4);

    // With a corner size the neighbours stay apart: no connecting arc.
    const auto [cornerOutput, cornerStatus] =
        korvan_program::Run("offset --load " + store +
                            " --select -5,0 --select 1,-1 --distance 0.6 --pick -5,0.5 --corner 0 --save " + saved);
    ASSERT_EQ(cornerStatus, 0) << cornerOutput;
    // The second run loads `store` again, not the first result, so it starts from the three source
    // records and adds two: 3 + 2 = 5.
    EXPECT_EQ(Loaded(saved).records.size(), 5u);
    fs::remove(store);
    fs::remove(saved);
}

TEST(KorvanOffset, BadInputEndsWithOneLineThatSaysWhy) {
    // A store that loads but holds no element, so the cases that name it fail on their own
    // arguments or on finding nothing, not on the file.
    const std::string empty = SavedStore("empty.json", [] {});
    struct Case {
        std::string arguments;
        // Text the output must contain. The case with `--side up` expects the complaint about the
        // side although the empty store has no element at 1,1 either.
        const char* reason;
    };
    const Case cases[] = {
        {"offset --distance 1 --side left", "--load"},
        {"offset --load " + empty + " --select 1,1 --distance 1 --side up", "left or right"},
        {"offset --load " + empty + " --distance 1 --side left", "offset needs the chain: --select X,Y"},
        {"offset --load " + empty + " --select 1,1 --distance 1 --side left", "no element at 1,1"},
    };
    for (const Case& c : cases) {
        const auto [output, status] = korvan_program::Run(c.arguments);
        EXPECT_NE(status, 0) << c.arguments;
        EXPECT_NE(output.find(c.reason), std::string::npos) << c.arguments << "\n" << output;
    }
    fs::remove(empty);
}

// On a real drawing (1:100 and 1:200) the offset asks for its chain instead of taking the whole
// drawing as one; the longest line, selected, comes back parallel at the distance on its left,
// as long as it was.
TEST(KorvanOffset, ARealDrawingIsNoChainButItsSelectedLineIsOffset) {
    struct Sample {
        const char* name;
        double denominator;
    };
    for (const Sample& sample : {Sample{"Test1", 100}, Sample{"Test3", 200}}) {
        SCOPED_TRACE(sample.name);
        const std::string store = TempPath(std::string(sample.name) + ".json");
        const std::string saved = TempPath(std::string(sample.name) + "-out.json");
        const auto [imported, importStatus] = korvan_program::Run(std::string("import ") + XANDREL_SAMPLES_DIR +
                                                                  "/jww/" + sample.name + ".jww --save " + store);
        ASSERT_EQ(importStatus, 0) << imported;
        const double d = sample.denominator;  // 1 mm on the sheet
        const auto [whole, wholeStatus] = korvan_program::Run("offset --load " + store + " --distance " +
                                                              std::to_string(d) + " --side left --save " + saved);
        EXPECT_EQ(wholeStatus, 2) << whole;
        EXPECT_NE(whole.find("offset needs the chain"), std::string::npos) << whole;
        // Must come before the second offset below, which writes to this same path.
        EXPECT_FALSE(fs::exists(saved));

        const Loaded before(store);
        const uint8_t* longest = nullptr;
        for (const uint8_t* line : before.lines) {
            // The strict comparison keeps the first of several equally long lines; the null check
            // lets the first line in without measuring a null record.
            longest = longest == nullptr || LineLength(line) > LineLength(longest) ? line : longest;
        }
        ASSERT_NE(longest, nullptr);
        const GeoPoint a = hr::Point(longest, hr::kLineStart), b = hr::Point(longest, hr::kLineEnd);
        const double length = Distance(a, b);
        // The line's direction turned a quarter counter-clockwise, (-dy, dx), brought to length 1
        // and then scaled to d. A line from (0, 0) to (10, 0) with d = 100 gives (0, 100), which
        // is left of its travel.
        const GeoPoint left{-(b.y - a.y) / length * d, (b.x - a.x) / length * d};
        char select[96];
        // The middle of the line keeps the selection off its ends, where other elements may meet
        // it. 17 significant digits bring each double back exactly when read, which the six
        // decimals of std::to_string would not.
        std::snprintf(select, sizeof select, "%.17g,%.17g", (a.x + b.x) / 2, (a.y + b.y) / 2);
        const auto [output, status] =
            korvan_program::Run("offset --load " + store + " --select " + select + " --distance " + std::to_string(d) +
                                " --side left --save " + saved);
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find("offset: 1 elements added"), std::string::npos) << output;
        const Loaded after(saved);
        ASSERT_EQ(after.records.size(), before.records.size() + 1);
        const uint8_t* made = after.records.back();
        ASSERT_EQ(hr::Type(made), hr::kLine);
        // The tolerance grows with the distance, a millionth of it: 1e-4 for Test1 and 2e-4 for
        // Test3.
        EXPECT_NEAR(Distance(hr::Point(made, hr::kLineStart), {a.x + left.x, a.y + left.y}), 0, 1e-6 * d);
        EXPECT_NEAR(Distance(hr::Point(made, hr::kLineEnd), {b.x + left.x, b.y + left.y}), 0, 1e-6 * d);
        fs::remove(store);
        fs::remove(saved);
    }
}

// Offset elements the host refuses to add are counted, and the run says so (status 1).
TEST(KorvanOffset, ElementsTheHostRefusesAreNotCountedAsAdded) {
    // Runs the offset inside the test's own process rather than through the korvan program,
    // because the host's answer to a message has to be set by hand.
    hostsim::TestHost host;
    host->Drawings().Create("offset");
    HostAddLine({0, 0}, {10, 0});
    HostAddLine({10, 0}, {10, 10});
    // Set only after the two source lines are in; set earlier, it would refuse them as well and
    // leave the selection nothing to find.
    host->SetAnswer(kMsgAddEntity, 0);  // the host refuses every new entity from here on
    hostsim::KorvanOffsetRequest request;
    request.selection = {{5, 0}, {10, 5}};
    request.distance = 1;
    request.side = 1;
    const hostsim::KorvanOffsetResult r = hostsim::RunKorvanOffset(host.Host(), request);
    EXPECT_EQ(r.status, 1) << r.message;
    EXPECT_EQ(r.message, "0 of 2 elements added; the host refused the others");
    // Just the two source lines remain, so the drawing itself bears out the count of 0 in the
    // message.
    EXPECT_EQ(host->Entities().Handles(host->Drawings().Current()).size(), 2u);
}

// Calls the verb with its arguments still as text. Side and pick exclude each other and one is
// needed, so both the case with neither and the case with both expect "either --side". An empty
// selection is reported whichever of the two is given.
TEST(KorvanOffset, TheVerbRefusesWhatItCannotOffset) {
    hostsim::TestHost host;
    host->Drawings().Create("offset");
    HostAddLine({0, 0}, {10, 0});
    struct Case {
        std::vector<std::string> selection;
        // NaN has to be refused like 0. It compares false with everything, so a check written as
        // `distance <= 0` would let it through.
        double distance;
        // Empty means no corner size was given. -1 is refused, whereas 0 is a valid size, as the
        // run with `--corner 0` above shows.
        std::optional<double> corner;
        std::string side, pick;
        // "1,0" and "2,0" are different points on the one line from (0, 0) to (10, 0), so
        // "selected twice" is about the element found and not about equal text.
        const char* reason;
    } cases[] = {
        {{}, 1, {}, "left", "", "offset needs the chain"},
        {{}, 1, {}, "", "5,1", "offset needs the chain"},
        {{"1,0"}, 1, {}, "", "", "either --side"},
        {{"1,0"}, 1, {}, "left", "1,1", "either --side"},
        {{"1,0"}, 1, {}, "", "1", "the pick is X,Y"},
        {{"1,0"}, 0, {}, "left", "", "above 0"},
        {{"1,0"}, std::nan(""), {}, "left", "", "above 0"},
        {{"1,0"}, 1, -1.0, "left", "", "corner size"},
        {{"1;0"}, 1, {}, "left", "", "a selection point is X,Y"},
        {{"50,50"}, 1, {}, "left", "", "no element at 50,50"},
        {{"1,0", "2,0"}, 1, {}, "left", "", "selected twice"},
    };
    for (const Case& c : cases) {
        const hostsim::KorvanOffsetResult r =
            hostsim::RunKorvanOffsetVerb(host.Host(), c.selection, c.distance, c.corner, c.side, c.pick);
        // Status 2 stands for a request that is refused, as against 1 above, where the offset was
        // worked out but the host did not take it.
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    }
}

}  // namespace
