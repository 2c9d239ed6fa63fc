// The attribute search and the saved attributes through the substitute host: the presets as the
// request carries them, a search by attribute 1 and a layer mask over a drawing checked against a
// plain filter of what the drawing holds, and attributes saved from one entity and restored onto
// the entity that replaces it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/host_attr_search.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_list.h"
#include "host/host_messages.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;
namespace hr = host_record;

// The search presets are set and reset through calls that take no host, so they are shared state
// that outlives one TestHost. Both SetUp and TearDown reset them, so a test neither inherits
// presets nor leaves them behind for the next one.
class HostAttrSearch : public ::testing::Test {
protected:
    void SetUp() override {
        HostResetAttributeSearchPresets();
        drawing = host->Drawings().Create("a");
    }
    void TearDown() override { HostResetAttributeSearchPresets(); }
    // Puts a line straight into the substitute host's store: a zeroed 228-byte record with just
    // the type and the layer filled in, then marked complete. The entity starts without
    // attributes, name or blocks, and its handle is what the tests pass on.
    uint64_t NewEntity(uint16_t layer) {
        uint8_t record[228] = {};
        hr::Set<uint16_t>(record, hr::kType, hr::kLine);
        hr::Set<uint16_t>(record, hr::kLayer, layer);
        auto& store = host->Entities();
        const uint64_t entity = store.Create(drawing, record, sizeof record);
        store.Find(entity)->complete = true;
        return entity;
    }
    // Collects the handles in list order. The rewind at the start lets a list be walked again, and
    // the iteration is closed at the end, but the list itself is not freed: that stays with the
    // caller.
    std::vector<uint64_t> Walk(uint64_t list) {
        std::vector<uint64_t> seen;
        HostRewindEntityList(list);
        // The handle comes back signed, so both 0 and a negative answer end the loop; only
        // positive values are cast back to handles.
        for (int64_t entity = HostNextListEntity(list); entity > 0; entity = HostNextListEntity(list)) {
            seen.push_back(static_cast<uint64_t>(entity));
        }
        HostEndListIteration(list);
        return seen;
    }
    TestHost host;
    uint64_t drawing = 0;
};

TEST_F(HostAttrSearch, PresetsAreCarriedByTheRequestAtTheirPlaces) {
    HostAttributeSearchRequest request = HostBuildAttributeSearchRequest(1, 2);
    EXPECT_EQ(request.wordA, -1);
    EXPECT_EQ(request.wordB, -1);
    for (int32_t value : request.values) EXPECT_EQ(value, -1);
    // A mask word covers 16 layers, so word 63 ends at layer 1023 and word 64 starts at layer
    // 1024. Without presets the mask therefore changes from selected to not selected at layer
    // 1024.
    EXPECT_EQ(request.layerMask[63], 0xFFFF);
    EXPECT_EQ(request.layerMask[64], 0);

    struct Step {
        int32_t kind;
        uint32_t value;
        int32_t applied;
    };
    // Kind 4 packs a mask word's index into the upper 16 bits and its layer bits into the lower
    // 16: (66 << 16) | 0x8001 stores 0x8001 in word 66. Index 67 is refused because 1072 layers /
    // 16 gives words 0 to 66, and 0xFFFF0000 asks for index 65535. Kind 5 is refused with the
    // value 2, while the value 1 is accepted further down.
    const Step steps[] = {
        {1, 11, 1},          {3, 33, 1}, {2, 7, 1}, {4, (66u << 16) | 0x8001, 1}, {4, (67u << 16) | 0x1234, 0},
        {4, 0xFFFF0000u, 0}, {5, 2, 0},  {6, 1, 0}};
    for (const Step& step : steps) {
        EXPECT_EQ(HostSetAttributeSearchPreset(step.kind, step.value), step.applied) << step.kind << " " << step.value;
    }
    // The steps add up: kind 1 lands in wordA and kind 3 in wordB, and the refused steps change
    // none of the fields checked here. The two arguments, 5 and -6, are no presets and go into a
    // and b unchanged.
    request = HostBuildAttributeSearchRequest(5, -6);
    EXPECT_EQ(request.wordA, 11);
    EXPECT_EQ(request.wordB, 33);
    // Kind 2 sets the first value and turns the other seven from -1 into 0, so it replaces the
    // whole array and not just one element.
    const int32_t afterKind2[8] = {7, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(request.values, afterKind2, sizeof afterKind2), 0);
    EXPECT_EQ(request.layerMask[66], 0x8001);
    EXPECT_EQ(request.a, 5);
    EXPECT_EQ(request.b, -6);

    const int32_t values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    HostSetAttributeSearchValues(values);
    EXPECT_EQ(std::memcmp(HostBuildAttributeSearchRequest(0, 0).values, values, sizeof values), 0);
    // Kind 5 with 1 puts all eight values back to -1. It leaves the layer mask alone, which is why
    // word 66 still holds 0x8001 in the message checked below.
    EXPECT_EQ(HostSetAttributeSearchPreset(5, 1), 1);
    for (int32_t value : HostBuildAttributeSearchRequest(0, 0).values) EXPECT_EQ(value, -1);

    HostSearchByAttribute1(4);
    const auto sent = host.Trace().Of(kMsgSearchByAttributes).at(0);
    ASSERT_EQ(sent.request.size(), 600u);
    EXPECT_EQ(RequestValue<int32_t>(sent, 52), 1);
    EXPECT_EQ(RequestValue<int32_t>(sent, 56), 4);
    // Mask word 66 is at byte 466 + 132 = 598, so it fills the last two bytes of the 600-byte
    // request.
    EXPECT_EQ(RequestValue<uint16_t>(sent, 466 + 2 * 66), 0x8001);
}

TEST_F(HostAttrSearch, SearchByAttribute1AndALayerMaskFindsWhatAFilterFinds) {
    // The fixed seed gives the same layers, values and mask on each run, so a failure can be
    // repeated.
    std::mt19937 random(26);
    struct Held {
        uint64_t entity;
        uint16_t layer;
        int64_t attribute1;
    };
    std::vector<Held> held;
    for (int i = 0; i < 300; ++i) {
        // 1072 is 67 * 16, so the layers can fall under any of the mask words, including those the
        // default mask leaves out.
        const auto layer = static_cast<uint16_t>(random() % 1072);
        const uint64_t entity = NewEntity(layer);
        int64_t value = kHostAttributeUnset;
        // About a quarter of the entities keep attribute 1 unset and the rest hold 0 to 3. Wanting
        // 0 thus also shows that an unset attribute is not taken for 0.
        if (random() % 4 != 0) {
            value = static_cast<int64_t>(random() % 4);
            HostSetAttribute1(entity, 0, value);
        }
        held.push_back({entity, layer, value});
    }
    uint16_t mask[kHostSearchMaskWords];
    // Each mask word is overwritten, so nothing of the default mask remains and the local copy in
    // mask is exactly what the search uses.
    for (int32_t group = 0; group < kHostSearchMaskWords; ++group) {
        mask[group] = static_cast<uint16_t>(random());
        ASSERT_EQ(HostSetAttributeSearchPreset(4, static_cast<uint32_t>(group) << 16 | mask[group]), 1);
    }
    for (int32_t wanted = 0; wanted < 4; ++wanted) {
        std::vector<uint64_t> expected;
        for (const Held& h : held) {
            // The layer splits into word and bit: layer 35 is tested in word 35 / 16 = 2 at bit 35
            // % 16 = 3. The shift binds tighter than the &, so the single bit is what gets tested.
            if (h.attribute1 == wanted && (mask[h.layer / 16] >> (h.layer % 16) & 1)) expected.push_back(h.entity);
        }
        // A search without matches returns 0 instead of an empty list, so the checks below need at
        // least one expected entity.
        ASSERT_FALSE(expected.empty());
        const uint64_t list = HostSearchByAttribute1(wanted);
        ASSERT_NE(list, 0u);
        // The vectors are compared element by element, so the list must also hold the entities in
        // the order they were created.
        EXPECT_EQ(Walk(list), expected) << wanted;
        HostFreeEntityList(list);
    }
    EXPECT_EQ(HostSearchByAttribute1(9), 0u);  // nothing holds 9

    // This search fills a list the caller has created and returns the count, so the list is freed
    // here as well. Only the count is checked against the list's contents, not which entities were
    // found.
    const uint64_t into = HostCreateEntityList();
    const int64_t count = HostSearchByAttributes2143(into, 1, 2);
    EXPECT_EQ(count, static_cast<int64_t>(Walk(into).size()));
    EXPECT_GT(count, 0);
    HostFreeEntityList(into);
}

class HostSavedAttributes : public HostAttrSearch {
protected:
    // An entity with attributes 1 and 3, a name and a word array.
    uint64_t Dressed() {
        const uint64_t entity = NewEntity(0);
        // Attribute 2 is skipped on purpose: ExpectDressed checks that it is still unset, so a
        // restore that wrote all numbers would be noticed.
        HostSetNumberedAttribute(entity, 0, 1, 101);
        HostSetNumberedAttribute(entity, 0, 3, -303);
        HostWriteNameBlock(entity, 0, "kept name");
        // The write call is given no length; the first word, 3, equals the number of words in the
        // array, itself included.
        const int16_t words[3] = {3, 77, 88};
        int32_t status = -1;
        HostWriteExtBlock(entity, words, &status);
        EXPECT_EQ(status, 0);
        return entity;
    }
    // The attributes are read back through the host calls, not from the store. The ASSERT on the
    // name leaves only this helper, so a calling test carries on after it fails.
    void ExpectDressed(uint64_t entity) {
        EXPECT_EQ(HostGetNumberedAttribute(entity, 0, 1), 101);
        EXPECT_EQ(HostGetNumberedAttribute(entity, 0, 2), kHostAttributeUnset);
        EXPECT_EQ(HostGetNumberedAttribute(entity, 0, 3), -303);
        const char* name = HostReadNameBlock(entity, 0);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "kept name");
        int16_t words[8] = {};
        int32_t status = -1;
        HostReadWordArrayBlock(entity, words, sizeof words, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(words[2], 88);
    }
};

TEST_F(HostSavedAttributes, AttributesSavedFromAnEntityAreRestoredOntoItsReplacement) {
    const uint64_t old = Dressed();
    // The save has to come before the delete, since the old entity's attributes can no longer be
    // read afterwards.
    HostSaveEntityAttributes(old, 0);
    const uint64_t replacement = NewEntity(0);
    const uint64_t request[2] = {drawing, old};
    HostSendMessage(kMsgDeleteEntity, 0, HostAddressParam(request));  // the old entity goes with its attributes
    host.Trace().Clear();
    HostRestoreEntityAttributes(replacement, 0);
    EXPECT_EQ(host.Trace().Of(kMsgSetNumberedAttribute).size(), 2u);  // only the attributes that were set
    ExpectDressed(replacement);
    HostRestoreEntityAttributes(NewEntity(0), 0);  // a restore leaves the slot as it was
    // The entity restored onto last was created inline, so its handle is taken from the end of the
    // drawing's handles.
    ExpectDressed(host->Entities().Handles(drawing).back());
}

TEST_F(HostSavedAttributes, NothingIsRestoredThatWasNotThere) {
    const uint64_t bare = NewEntity(0);
    // Saving an entity without attributes replaces what the slot held, so the restore below has
    // nothing to write.
    HostSaveEntityAttributes(bare, 0);
    const uint64_t target = Dressed();
    // Dressed() sets attributes and writes blocks itself, so the trace is cleared to leave only
    // what the restore sends.
    host.Trace().Clear();
    HostRestoreEntityAttributes(target, 0);
    EXPECT_TRUE(host.Trace().Of(kMsgSetNumberedAttribute).empty());
    EXPECT_TRUE(host.Trace().Of(kMsgWriteBlock).empty());
    ExpectDressed(target);  // untouched
}

TEST_F(HostSavedAttributes, AnEntityThatCannotBeReadGivesAndTakesNothing) {
    const uint64_t dressed = Dressed();
    HostSaveEntityAttributes(dressed, 0);
    host.Trace().Clear();
    // The slot is full at this point, so the missing messages come from the unreadable target and
    // not from an empty slot.
    HostRestoreEntityAttributes(~uint64_t{0}, 999);  // no such entity
    HostSaveEntityAttributes(~uint64_t{0}, 999);
    for (UINT message : {kMsgSetNumberedAttribute, kMsgGetNumberedAttribute, kMsgWriteBlock, kMsgReadBlock})
        EXPECT_TRUE(host.Trace().Of(message).empty()) << message;
    const uint64_t target = NewEntity(0);
    host.Trace().Clear();
    HostRestoreEntityAttributes(target, 0);  // the failed save emptied the slot
    for (UINT message : {kMsgSetNumberedAttribute, kMsgWriteBlock})
        EXPECT_TRUE(host.Trace().Of(message).empty()) << message;
}

}  // namespace
