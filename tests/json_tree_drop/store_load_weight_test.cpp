// A store's text is loaded an entity's tree at a time: beyond what the host keeps of it, the load
// holds some bytes per entity and never a tree of the whole store, which took about four times the
// text. Weighed by this program's operator new (counted_new.h).
#include <gtest/gtest.h>

#include <string>

#include "counted_new.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "hostsim/sim_entities.h"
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

}  // namespace
