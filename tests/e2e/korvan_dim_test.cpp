// korvan's dimension verbs as a user runs them on a saved drawing: the radius, diameter and
// chamfer dimensions join the drawing as one group each, in the saved store and in the SVG; bad
// input ends with one line that says why.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "hostsim/sim_host.h"
#include "hostsim/test_host.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "svg_picture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;

using korvan_edit_store::Loaded;

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("dim", name); }

template <typename Make>
std::string SavedStore(const std::string& name, Make make) {
    return korvan_edit_store::SavedStore("dim", name, make);
}

// The texts and the groups of a loaded store.
std::vector<std::string> Texts(const Loaded& loaded) {
    std::vector<std::string> texts;
    for (const uint8_t* r : loaded.records) {
        if (hr::Type(r) == hr::kText) texts.push_back(hr::Text(r));
    }
    return texts;
}
std::vector<const uint8_t*> Groups(const Loaded& loaded) {
    std::vector<const uint8_t*> groups;
    for (const uint8_t* r : loaded.records) {
        if (hr::Type(r) == kHostGroupType) groups.push_back(r);
    }
    return groups;
}

TEST(KorvanDim, RadiusAndDiameterOfACircleInStoreAndPicture) {
    const std::string store = SavedStore("circle.json", [] { HostAddCircle({0, 0}, 10); });
    struct Case {
        std::string kind, options, text;
        uint16_t subtype;
    };
    const Case cases[] = {
        {"radius", "--at 30,0", "R10", 2},
        {"diameter", "--at 30,0", "20", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string saved = TempPath(c.kind + ".json");
        const std::string svg = TempPath(c.kind + ".svg");
        const auto [output, status] = korvan_program::Run("dim " + c.kind + " --load " + store + " --pick 0,10 " +
                                                          c.options + " --save " + saved + " --svg " + svg);
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find(c.kind + " dimension made: " + c.text), std::string::npos) << output;
        const Loaded result(saved);
        EXPECT_EQ(Texts(result), std::vector<std::string>{c.text});
        const std::vector<const uint8_t*> groups = Groups(result);
        ASSERT_EQ(groups.size(), 1u);
        EXPECT_EQ(hr::Get<uint16_t>(groups[0], 32), 2);  // a radius or diameter dimension
        EXPECT_EQ(hr::Get<uint16_t>(groups[0], 34), c.subtype);
        // The leader runs along the x axis from beyond the text to the circle.
        bool leader = false;
        for (const uint8_t* line : result.lines) {
            const GeoPoint end = hr::Point(line, hr::kLineEnd);
            leader = leader || (std::fabs(end.x - 10) < 1e-9 && std::fabs(end.y) < 1e-9 &&
                                hr::Point(line, hr::kLineStart).x > 30);
        }
        EXPECT_TRUE(leader);

        const svg_picture::Picture picture = svg_picture::Render(svg, 800);
        ASSERT_TRUE(picture.error.empty()) << picture.error;
        EXPECT_TRUE(picture.DrawnNear(20, 0, 255));  // the leader outside the circle
        fs::remove(saved);
        fs::remove(svg);
    }
    fs::remove(store);
}

// Legs of 3 and 5: the smaller size, the separator and the larger one; a 45-degree cut of legs 10
// and 10 in a drawing saved without a minimum length: the sign and one size.
TEST(KorvanDim, ChamferOfACutCorner) {
    struct Case {
        double x, y;
        std::string first, last;
        size_t length;
    };
    const Case cases[] = {
        {3, 5, "C3", "5", 0},  // 0: longer than "C3" + "5", with the separator between
        {10, 10, "C10", "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        const std::string store = SavedStore("chamfer.json", [&c] {
            HostAddLine({c.x, 0}, {50, 0});
            HostAddLine({0, c.y}, {0, 50});
            HostAddLine({c.x, 0}, {0, c.y});
        });
        const std::string saved = TempPath("chamfer-out.json");
        const std::string pick = std::to_string(c.x / 2) + "," + std::to_string(c.y / 2);
        const auto [output, status] =
            korvan_program::Run("dim chamfer --load " + store + " --pick " + pick + " --at 20,20 --save " + saved);
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find("chamfer dimension made: " + c.first), std::string::npos) << output;
        const Loaded result(saved);
        const std::vector<std::string> texts = Texts(result);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].substr(0, c.first.size()), c.first);
        if (c.length != 0) {
            EXPECT_EQ(texts[0].size(), c.length) << texts[0];
        } else {
            EXPECT_GT(texts[0].size(), c.first.size() + c.last.size());
            EXPECT_EQ(texts[0].substr(texts[0].size() - c.last.size()), c.last);
        }
        EXPECT_EQ(Groups(result).size(), 1u);
        fs::remove(store);
        fs::remove(saved);
    }
}

TEST(KorvanDim, BadInputAndNoDimensionEndWithOneLineThatSaysWhy) {
    const std::string store = SavedStore("bad.json", [] {
        HostAddLine({0, 0}, {10, 0});
        HostAddArc({100, 0}, 10, 0, 1.5, 0);
    });
    korvan_program::ExpectRefusals({
        {"dim radius --pick 1,0", "--load"},
        {"dim radius --load " + store, "--pick"},
        {"dim angle --load " + store + " --pick 1,0", "kind"},
        {"dim radius --load " + store + " --pick 50,50", "no element at 50,50"},
        {"dim radius --load " + store + " --pick 5,0", "no circle or arc"},
        {"dim chamfer --load " + store + " --pick 5,0", "no two lines meet"},
        {"dim radius --load " + store + " --pick 110,0 --variant 11", "--variant"},
        {"dim radius --load " + store + " --pick 110,0 --at x", "--at"},
    });
    fs::remove(store);
}

}  // namespace
