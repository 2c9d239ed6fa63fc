// A store's text is loaded an entity's tree at a time: beyond what the host keeps of it, the load
// holds some bytes per entity and never a tree of the whole store, which took about four times the
// text; and it is written an entity and a named attribute at a time, in some bytes per entity and
// attribute. Weighed by this program's operator new (counted_new.h).
#include <gtest/gtest.h>

#include <string>

#include "counted_new.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"

namespace {

// The text of a store of `blocks` composites of `lines` lines each, made as the plug-in makes them.
std::string BlocksStore(int blocks, int lines) {
    hostsim::TestHost host;
    host->Drawings().SetCurrent(host->Drawings().Create("blocks"));
    for (int b = 0; b < blocks; ++b) {
        const uint64_t list = HostCreateEntityList();
        for (int k = 0; k < lines; ++k)
            HostAppendToList(list, HostAddLine({b * 20.0, k * 0.01}, {b * 20.0 + 10, k * 0.01}));
        const HostEntityRecord record{};
        HostMakeComposite(record.bytes, list);
        HostFreeEntityList(list);
    }
    return hostsim::StoreJsonText(host.Host());
}

TEST(StoreLoad, ATextIsLoadedAnEntitysTreeAtATime) {
    const std::string text = BlocksStore(10, 500);
    hostsim::SimHost host;
    std::string error;
    bool loaded = false;
    const counted_new::Weight weight =
        counted_new::WeightOf([&] { loaded = hostsim::LoadStoreJsonText(host, text, error); });
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(host.Entities().Handles(host.Drawings().Current()).size(), 5010u);
    EXPECT_EQ(hostsim::StoreJsonText(host), text);
    std::printf("the text %zu bytes; the load held %td bytes at most, %td at its end\n", text.size(), weight.most,
                weight.atEnd);
    EXPECT_LT(weight.most - weight.atEnd, static_cast<std::ptrdiff_t>(text.size() / 4));
}

// A store of `composites` composites of one line each, every composite and its line with a named
// attribute, as the import gives a block's insert its name and a solid its kept corners: the text
// is written as it is made, an entity's or an attribute's tree at a time, so that the save holds
// some tens of bytes per entity and attribute beside the host's store (with the attributes' texts
// and trees sorted whole, it held about 600, one and a half times the store's text).
TEST(StoreSave, AStoreOfCompositesIsWrittenAnEntityAndAnAttributeAtATime) {
    hostsim::TestHost host;
    host->Drawings().SetCurrent(host->Drawings().Create("composites"));
    constexpr int kComposites = 3000;
    for (int c = 0; c < kComposites; ++c) {
        const uint64_t list = HostCreateEntityList();
        const uint64_t line = HostAddLine({c * 20.0, 0}, {c * 20.0 + 10, 0});
        HostAppendToList(list, line);
        const HostEntityRecord record{};
        const uint64_t composite = HostMakeComposite(record.bytes, list);
        HostFreeEntityList(list);
        for (const uint64_t owner : {composite, line}) {
            HostExtAttrRecord named = HostMakeExtAttrRecord(10541, owner == line ? "KeptCorners" : "BlockName");
            const char data[] = "block of one line";
            named.length = sizeof data;
            named.data = reinterpret_cast<uintptr_t>(data);
            ASSERT_NE(HostSetExtAttr(kHostOwnerEntity, owner, &named), 0u);
        }
    }
    ASSERT_EQ(host->EntityOps().attributes.size(), 2u * kComposites);
    size_t bytes = 0;
    const counted_new::Weight weight = counted_new::WeightOf(
        [&] { hostsim::WriteStoreJson(host.Host(), [&bytes](std::string_view piece) { bytes += piece.size(); }); });
    std::printf("the text %zu bytes; the save held %td bytes at most\n", bytes, weight.most);
    const size_t entitiesAndAttributes = 2 * kComposites + host->EntityOps().attributes.size();
    EXPECT_LT(weight.most, static_cast<std::ptrdiff_t>(64 * entitiesAndAttributes));
}

}  // namespace
