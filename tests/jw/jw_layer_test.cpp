// The layer table: loading from a header, the states, scales and names it writes into the host
// drawing, the uniqueness of group and layer names, the checked accessors and the trimming of a
// broken double-byte name.
#include "jw/jw_layer.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "host/host_drawing_blocks.h"
#include "host/host_frames.h"
#include "hostsim/test_host.h"
#include "jw/jw_header.h"
#include "jw_test_support.h"

namespace {

using jwtest::ReportedErrors;

struct HostLayers {
    std::unique_ptr<HostLayerSettingsBlock> block = std::make_unique<HostLayerSettingsBlock>();
    HostLayers() { HostReadLayerSettings(block.get()); }
    bool Shown(int group, int layer) const { return (block->shown[group] >> layer) & 1; }
    bool Second(int group, int layer) const { return (block->editable[group] >> layer) & 1; }
};

// The header's layer table written into the drawing, and the host's block as it is afterwards.
HostLayers Applied(const CJwHeader& header, uint64_t drawing) {
    CJwLayer layers;
    layers.LoadFromHeader(header);
    layers.ApplyToHost(drawing, 0);
    return HostLayers();
}

std::string GroupName(uint64_t drawing, int group) {
    char buffer[kHostGroupNameSize];
    HostGetLayerGroupName(drawing, group, buffer);
    return buffer;
}

// The state words: each row sets a group state and one layer state, and expects both bits. A
// hidden group hides every layer; an editable one keeps its second bit for when the group shows.
TEST(JwLayer, WritesTheStateBitsOfEachGroupAndLayerState) {
    struct Case {
        int group, layer;
        bool shown, second;
    };
    const Case cases[] = {{0, 0, false, false}, {0, 1, false, false}, {0, 2, false, true}, {0, 3, false, true},
                          {1, 0, false, false}, {1, 1, true, false},  {1, 3, true, false}, {2, 0, false, false},
                          {2, 1, true, false},  {2, 2, true, true},   {3, 3, true, true}};
    const int count = int(std::size(cases));
    hostsim::TestHost host;
    const uint64_t drawing = host->Drawings().Create("plan");
    CJwHeader header;
    for (int g = 0; g < count; ++g) {
        header.SetGroupState(g, cases[g].group);
        header.SetLayerState(g, 5, cases[g].layer);
    }
    CJwLayer layers;
    layers.LoadFromHeader(header);
    layers.ApplyToHost(drawing, 0);
    HostLayers written;
    for (int g = 0; g < count; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(written.Shown(g, 5), cases[g].shown);
        EXPECT_EQ(written.Second(g, 5), cases[g].second);
    }
    // Host groups past the JW ones keep their state words.
    EXPECT_EQ(written.block->shown[20], 0xFFFF);
}

// States outside the table's rows (a layer state above 3 in a group of state 2, a group state
// above 3) leave both bits as the host had them; the others set them, all in one word.
TEST(JwLayer, LeavesTheStateBitsOfStatesOutsideTheTable) {
    hostsim::TestHost host;
    const uint64_t drawing = host->Drawings().Create("plan");
    {
        HostLayers before;
        before.block->shown[0] = before.block->shown[1] = 0xAAAA;
        before.block->editable[0] = before.block->editable[1] = 0x5555;
        HostWriteLayerSettings(before.block.get());
    }
    CJwHeader header;
    header.SetGroupState(0, 2);
    header.SetGroupState(1, 9);
    for (int l = 0; l < 16; ++l) {
        header.SetLayerState(0, l, l % 6);  // 0, 1, 2, 3, then 4 and 5 left alone
        header.SetLayerState(1, l, 3);
    }
    const HostLayers written = Applied(header, drawing);
    EXPECT_EQ(written.block->shown[0], 0xEBAE);
    EXPECT_EQ(written.block->editable[0], 0xC71C);
    EXPECT_EQ(written.block->shown[1], 0xAAAA);
    EXPECT_EQ(written.block->editable[1], 0x5555);
}

TEST(JwLayer, GivesHostGroupScalesRelativeToTheDrawingScaleAndTheCurrentLayer) {
    hostsim::TestHost host;
    const uint64_t drawing = host->Drawings().Create("plan");
    host->Drawings().Find(drawing)->settings.scale = 1.0 / 50;
    CJwHeader header;
    header.SetGroupScale(0, 50);
    header.SetGroupScale(1, 100);
    header.SetWriteGroup(2);
    header.SetWriteLayer(2, 5);
    CJwLayer layers;
    layers.LoadFromHeader(header);
    layers.ApplyToHost(drawing, 0);
    HostLayers written;
    EXPECT_DOUBLE_EQ(written.block->groupScales[0], 1.0);
    EXPECT_DOUBLE_EQ(written.block->groupScales[1], 0.5);
    EXPECT_DOUBLE_EQ(written.block->groupScales[2], 50.0);
    EXPECT_DOUBLE_EQ(written.block->groupScales[30], 1.0);
    EXPECT_EQ(written.block->currentLayer, 37);
}

// A damaged header's write group or layer outside 0 to 15 is taken as 0: the current layer
// stays one of the 256. The header is read from bytes, as only a file can hold such a group.
TEST(JwLayer, TakesAWriteGroupOrLayerOutOfRangeAs0) {
    const auto headerBytes = [](int group) {
        CJwHeader header;
        header.SetWriteGroup(group);
        return jwtest::StoreBytes([&header](CFile& file) { header.WriteJwwHeader(file); });
    };
    // The write group's field: where the headers of groups 1 and 2 differ.
    const jwtest::Bytes one = headerBytes(1), two = headerBytes(2);
    ASSERT_EQ(one.size(), two.size());
    const size_t at = size_t(std::mismatch(one.begin(), one.end(), two.begin()).first - one.begin());
    ASSERT_LT(at + 4, one.size());
    const struct {
        uint32_t group;
        int layer, current;
    } cases[] = {{3, 7, 55}, {134217728, 7, 7}, {0xFFFFFFFF, 2, 2}, {16, 0, 0}, {2, 16, 32}, {5, 0xFFFF, 80}};
    for (const auto& c : cases) {
        hostsim::TestHost host;
        jwtest::Bytes bytes = one;
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = BYTE(c.group >> (8 * i));
        jwtest::MemoryArchive archive(bytes);
        CJwHeader header;
        const uint64_t drawing = header.Read(archive.Archive());
        ASSERT_NE(drawing, 0u);
        header.SetWriteLayer(c.group < 16 ? int(c.group) : 0, c.layer);
        CJwLayer layers;
        layers.LoadFromHeader(header);
        layers.ApplyToHost(drawing, 0);
        EXPECT_EQ(HostLayers().block->currentLayer, c.current) << c.group << " " << c.layer;
    }
}

TEST(JwLayer, MakesGroupAndLayerNamesUniqueInOneList) {
    hostsim::TestHost host;
    const uint64_t drawing = host->Drawings().Create("plan");
    CJwHeader header;
    header.SetGroupName(0, "Plan");
    header.SetGroupName(1, "Plan");
    header.SetLayerName(1, 4, "Plan");
    header.SetLayerName(3, 0, "Wall");
    header.SetLayerName(3, 1, "Wall");
    CJwLayer layers;
    layers.LoadFromHeader(header);
    layers.ApplyToHost(drawing, 0);
    HostLayers written;
    EXPECT_EQ(GroupName(drawing, 0), "Plan");
    EXPECT_EQ(GroupName(drawing, 1), "Plan_1");
    EXPECT_STREQ(written.block->names[1 * 16 + 4], "Plan_2");
    EXPECT_STREQ(written.block->names[3 * 16 + 0], "Wall");
    EXPECT_STREQ(written.block->names[3 * 16 + 1], "Wall_1");
}

TEST(JwLayer, SuffixesANameMetAgainAfterItsOwnSuffixedForm) {
    CJwLayer layers;
    std::vector<std::string> given;
    for (const char* name : {"A", "A", "A", "A_1", ""}) {
        CString text(name);
        layers.MakeUniqueName(text);
        given.emplace_back(static_cast<LPCSTR>(text));
    }
    EXPECT_EQ(given, (std::vector<std::string>{"A", "A_1", "A_2", "A_1_1", ""}));
}

TEST(JwLayer, TrimsALoneLeadByteAtTheEndOfAName) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Plan\x82", "Plan"}, {"\x82", ""}, {"\x82\xa0x", "\x82\xa0x"}, {"", ""}};
    for (const auto& c : cases) {
        CString name(c.in);
        CJwLayer::TrimBrokenLeadByte(name);
        EXPECT_STREQ(static_cast<LPCSTR>(name), c.out);
    }
}

// A scale that would make the drawing degenerate is never kept, whichever way it comes.
TEST(JwLayer, TakesAZeroOrInfiniteScaleAsOne) {
    ReportedErrors errors;
    CJwLayerBlock groups;
    EXPECT_EQ(groups.SetScale(3, 0), 1);
    EXPECT_EQ(groups.GetScale(3), 1.0);
    EXPECT_EQ(groups.SetScale(3, std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ(groups.GetScale(3), 1.0);
    EXPECT_EQ(groups.SetScale(3, std::nan("")), 0);
    EXPECT_EQ(groups.SetScale(3, -2), 0);
    EXPECT_EQ(groups.GetScale(3), 1.0);
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{204}));
}

TEST(JwLayer, ReportsAnIndexOutOfRangeAndTakesTheFallback) {
    ReportedErrors errors;
    CJwLayerBlock groups;
    CJwLayerMember layers;
    EXPECT_EQ(groups.GetState(16), -1);
    EXPECT_EQ(groups.GetScale(-1), 1.0);
    EXPECT_EQ(layers.GetState(0, 16), -1);
    EXPECT_EQ(layers.SetName(256, "x"), 0);
    EXPECT_EQ(groups.SetState(0, 4), 0);
    EXPECT_EQ(groups.SetProtect(0, 1), 0);
    EXPECT_EQ(errors.Codes(), (std::vector<UINT>{204}));
    EXPECT_EQ(groups.SetName(2, CString('n', 300)), 1);
    EXPECT_EQ(groups.GetName(2).GetLength(), 255);
}

}  // namespace
