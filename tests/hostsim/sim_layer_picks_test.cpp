// What the substitute host lets a user find and change by the layer table: every search and the
// point pick pass over hidden layers (but not while the export's option asks for the whole
// drawing), and a replacement or deletion of an entity on a layer that is hidden or locked is
// refused, except of what the running command made itself.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/host_command_state.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"
#include "host/host_search.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;
namespace hr = host_record;

// Layer 1 (group 0) is shown and editable, 17 (group 1) hidden, 33 (group 2) shown but locked.
constexpr uint16_t kOpen = 1, kHidden = 17, kLocked = 33;

class SimLayerPicks : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("layers");
        HostLayerTable& table = *host->Drawings().Find(drawing)->layers;
        table.shown[kHidden / 16] = 0;
        table.editable[kLocked / 16] = 0;
    }
    // A line from (0, y) to (10, y) on the layer, made before any command.
    uint64_t Line(uint16_t layer, double y) {
        uint8_t record[kHostEntityRecordBytes] = {};
        hr::Set<uint16_t>(record, hr::kType, hr::kLine);
        hr::Set<uint16_t>(record, hr::kLayer, layer);
        hr::SetPoint(record, hr::kLineStart, {0, y});
        hr::SetPoint(record, hr::kLineEnd, {10, y});
        const uint64_t entity = host->Entities().Create(drawing, record, sizeof record);
        host->Entities().Find(entity)->complete = true;
        return entity;
    }
    static std::set<uint64_t> Members(uint64_t list) {
        std::set<uint64_t> members;
        if (list == 0) return members;
        HostRewindEntityList(list);
        for (int64_t entity = HostNextListEntity(list); entity > 0; entity = HostNextListEntity(list)) {
            members.insert(static_cast<uint64_t>(entity));
        }
        HostEndListIteration(list);
        HostFreeEntityList(list);
        return members;
    }
    // What each search finds around the three lines, the point picks included.
    std::vector<std::set<uint64_t>> SearchEverywayAround() {
        std::vector<std::set<uint64_t>> found;
        uint64_t first = 0, second = 0;
        HostSetConditionItem16(kHostSearchModeAll);
        HostSearchEntitiesInBox({0, 0}, {0, 0}, &first, &second);
        found.push_back(Members(first));
        HostSetConditionItem16(kHostSearchModeBox);
        HostSearchEntitiesInBox({-1, -1}, {11, 3}, &first, &second);
        found.push_back(Members(first));
        HostSearchEntitiesInCircle({5, 1}, 10, &first, &second);
        found.push_back(Members(first));
        GeoPoint fence[] = {{-1, -1}, {11, -1}, {11, 3}, {-1, 3}};
        HostSearchEntitiesInFence(fence, 4, &first, &second);
        found.push_back(Members(first));
        std::set<uint64_t> picked;
        for (double y = 0; y < 3; ++y) {
            uint64_t at = 0;
            if (HostFindEntityAtPoint({5, y}, &at)) picked.insert(at);
        }
        found.push_back(picked);
        return found;
    }
    TestHost host;
    uint64_t drawing = 0;
};

TEST_F(SimLayerPicks, SearchesAndPicksPassOverHiddenLayersUnlessTheExportAsksForEveryLayer) {
    const uint64_t open = Line(kOpen, 0), hidden = Line(kHidden, 1), locked = Line(kLocked, 2);
    const std::set<uint64_t> seen{open, locked}, every{open, hidden, locked};
    for (const std::set<uint64_t>& found : SearchEverywayAround()) EXPECT_EQ(found, seen);
    HostSetOption2521Sub4(1);
    for (const std::set<uint64_t>& found : SearchEverywayAround()) EXPECT_EQ(found, every);
    HostSetOption2521Sub4(0);
    EXPECT_EQ(SearchEverywayAround().front(), seen);
}

// Each line's replacement moves it to y = 5 and its deletion removes it: only the open layer's
// lines, and what the running command made on any layer, take either.
TEST_F(SimLayerPicks, EditsOfHiddenAndLockedLayersAreRefusedButACommandsOwnWorkIsNot) {
    struct Case {
        uint16_t layer;
        bool own;
        bool edits;
    } cases[] = {
        {kOpen, false, true},  {kHidden, false, false}, {kLocked, false, false},
        {kHidden, true, true}, {kLocked, true, true},
    };
    host->Command().commandId = 4760;
    ASSERT_EQ(HostConfirmCommand(4760), 1);
    for (const Case& c : cases) {
        uint64_t entity = 0;
        if (c.own) {
            host->Drawings().Find(drawing)->layers->currentLayer = c.layer;
            entity = HostAddLine({0, 0}, {10, 0});
            ASSERT_EQ(hr::Layer(reinterpret_cast<const uint8_t*>(entity)), c.layer);
        } else {
            entity = Line(c.layer, 0);
        }
        uint8_t moved[kHostEntityRecordBytes];
        ASSERT_NE(HostReadEntity(entity, 0, moved), nullptr);
        hr::SetPoint(moved, hr::kLineStart, {0, 5});
        HostReplaceEntity(entity, 0, moved);
        EXPECT_EQ(hr::Point(reinterpret_cast<const uint8_t*>(entity), hr::kLineStart).y, c.edits ? 5 : 0)
            << c.layer << (c.own ? " own" : "");
        EXPECT_EQ(HostDeleteEntity(entity, 0), c.edits ? 1 : -1) << c.layer << (c.own ? " own" : "");
        EXPECT_EQ(host->Entities().Find(entity) == nullptr, c.edits);
    }
    // A new command's own work starts with what it makes: the last command's lines are old now.
    host->Drawings().Find(drawing)->layers->currentLayer = kLocked;
    const uint64_t earlier = HostAddLine({0, 0}, {10, 0});
    ASSERT_EQ(HostConfirmCommand(4760), 1);
    EXPECT_EQ(HostDeleteEntity(earlier, 0), -1);
    EXPECT_NE(HostAddLine({0, 1}, {10, 1}), 0u);
    EXPECT_EQ(HostDeleteEntity(earlier, 0), -1);
}

}  // namespace
