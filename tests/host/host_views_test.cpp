// The view commands, view modes, command notices, entity kinds 26 to 28 and the image library
// through the substitute host: every wrapper's message, word parameter and long parameter or
// request as a table over the trace, the refusals that send nothing, the entity named by
// "Modify:" in the command data, and what the host keeps of views and images.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/host_entity_record.h"
#include "host/host_list.h"
#include "host/host_image_library.h"
#include "host/host_messages.h"
#include "host/host_views.h"
#include "hostsim/host_state.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;
namespace hr = host_record;

// Checks the view, message and image library wrappers by calling them against a substitute host
// and reading back its trace of messages. A wrapper passes its values either in the long parameter
// or in a request of 64-bit slots, and the table test below compares whichever form a row
// describes. The other tests look at results instead: what the host remembers between calls, which
// arguments are refused before a message goes out, and how entity records are type-checked and
// copied. Since the trace accumulates within a test, steps that count messages clear it or begin
// with a fresh host.
struct Sent {
    const char* name;
    // The common return type lets wrappers with different results share one table; the loop drops
    // the result, since only the message matters there.
    std::function<int64_t()> call;
    UINT message;
    WPARAM wparam;
    int64_t lparam;              // the long parameter when `slots` is empty
    std::vector<int64_t> slots;  // the request's 64-bit slots
};

TEST(HostViews, EveryWrapperSendsItsMessageAndRequest) {
    TestHost host;
    host->Drawings().Create("a");
    // Several rows pin how a value is widened. View 8 sends -8 with its sign kept, while view 35
    // must put 0xFFFFFFFF in its slot as 4294967295 and not as -1. View 10 takes no argument yet
    // sends a fixed 6. The switch rows share word parameter 12 and differ only in their slots, the
    // switch number followed by 1 for on or 0 for off.
    const std::vector<Sent> table = {
        {"view 8", [] { return HostViewCommand8(-8); }, kMsgViewFrame, 8, -8, {}},
        {"view 9", [] { return HostViewCommand9(9); }, kMsgViewFrame, 9, 9, {}},
        {"view 10", [] { return HostViewCommand10(); }, kMsgViewFrame, 10, 6, {}},
        {"view 11", [] { return HostViewCommand11(0xFFFF); }, kMsgViewFrame, 11, 0xFFFF, {}},
        {"view 12", [] { return HostViewCommand12(12); }, kMsgViewFrame, 12, 12, {}},
        {"view 13", [] { return HostViewCommand13(13); }, kMsgViewFrame, 13, 13, {}},
        {"view 18", [] { return HostViewCommand18(-18); }, kMsgViewFrame, 18, -18, {}},
        {"view 20", [] { return HostViewCommand20(20); }, kMsgViewFrame, 20, 20, {}},
        {"view 21", [] { return HostViewCommand21(21); }, kMsgViewFrame, 21, 21, {}},
        {"view 22", [] { return HostViewCommand22(22); }, kMsgViewFrame, 22, 22, {}},
        {"view 23", [] { return HostViewCommand23(1, -2, 3, 4); }, kMsgViewFrame, 23, 0, {1, -2, 3, 4}},
        {"view 24", [] { return HostViewCommand24(5, 6); }, kMsgViewFrame, 24, 0, {5, 6}},
        {"view 25", [] { return HostViewCommand25(7, 8); }, kMsgViewFrame, 25, 0, {7, 8}},
        {"view 26", [] { return HostViewCommand26(9, 10); }, kMsgViewFrame, 26, 0, {9, 10}},
        {"view 27", [] { return HostViewCommand27(0xFE); }, kMsgViewFrame, 27, 0xFE, {}},
        {"view 28", [] { return HostViewCommand28(); }, kMsgViewFrame, 28, 0, {}},
        {"view 29", [] { return HostViewCommand29(); }, kMsgViewFrame, 29, 0, {}},
        {"view 34", [] { return HostViewCommand34(34); }, kMsgViewFrame, 34, 34, {}},
        {"view 35", [] { return HostViewCommand35(11, 0xFFFFFFFFu); }, kMsgViewFrame, 35, 0, {11, 0xFFFFFFFFll}},
        {"view 41", [] { return HostViewCommand41(41); }, kMsgViewFrame, 41, 41, {}},
        {"mode", [] { return HostGetViewMode(); }, kMsgViewMode, 0, 0, {}},
        {"switch 1 on", [] { return HostViewSwitch1On(); }, kMsgViewMode, 12, 0, {1, 1}},
        {"switch 1 off", [] { return HostViewSwitch1Off(); }, kMsgViewMode, 12, 0, {1, 0}},
        {"switch 2 on", [] { return HostViewSwitch2On(); }, kMsgViewMode, 12, 0, {2, 1}},
        {"switch 2 off", [] { return HostViewSwitch2Off(); }, kMsgViewMode, 12, 0, {2, 0}},
        {"switch 4 on", [] { return HostViewSwitch4On(); }, kMsgViewMode, 12, 0, {4, 1}},
        {"mode 16", [] { return HostViewMessage16(); }, kMsgViewMode, 16, 0, {}},
        {"mode 21", [] { return HostViewMessage21(-21); }, kMsgViewMode, 21, -21, {}},
        {"mode 25", [] { return HostViewMessage25(25); }, kMsgViewMode, 25, 25, {}},
        {"mode 26", [] { return HostViewMessage26(26); }, kMsgViewMode, 26, 26, {}},
        {"mode 27", [] { return HostViewMessage27(27); }, kMsgViewMode, 27, 27, {}},
        {"1587 1", [] { return HostMessage1587W1(); }, kMsg1587, 1, 0, {}},
        {"1587 2", [] { return HostMessage1587W2(); }, kMsg1587, 2, 0, {}},
        {"1587 3", [] { return HostMessage1587W3(); }, kMsg1587, 3, 0, {}},
        {"2018", [] { return HostMessage2018(0x80000000u); }, kMsg2018, 1, 0x80000000ll, {}},
        {"announce", [] { return HostAnnounceImport(1); }, kMsgAnnounceImport, 1, 0, {}},
        {"2009", [] { return HostMessage2009(-1); }, kMsg2009, WPARAM(-1), 0, {}},
        {"2010", [] { return HostMessage2010(5); }, kMsg2010, 5, 0, {}},
        {"2010 2", [] { return HostMessage2010W2(-7); }, kMsg2010, 2, -7, {}},
        {"1920", [] { return HostMessage1920(-20); }, kMsg1920, 0, -20, {}},
        {"1921", [] { return HostMessage1921(21); }, kMsg1921, 0, 21, {}},
        {"2520", [] { return HostMessage2520(0x123456789ll, -1); }, kMsg2520, 0x123456789ull, -1, {}},
        {"2497", [] { return HostMessage2497(97); }, kMsg2497, 0, 97, {}},
        {"2498", [] { return HostMessage2498(1, 2); }, kMsg2498, 0, 0, {1, 2}},
        {"2499", [] { return HostMessage2499(3, 4); }, kMsg2499, 0, 0, {3, 4}},
        {"2503", [] { return HostMessage2503(3); }, kMsg2503, 0, 3, {}},
        {"2504", [] { return HostMessage2504(4); }, kMsg2504, 0, 4, {}},
        {"2505", [] { return HostMessage2505(5, 6); }, kMsg2505, 0, 0, {5, 6}},
        {"2506", [] { return HostMessage2506(7, 8); }, kMsg2506, 0, 0, {7, 8}},
        {"2507", [] { return HostMessage2507(7); }, kMsg2507, 0, 7, {}},
        {"2508", [] { return HostMessage2508(8); }, kMsg2508, 0, 8, {}},
        {"2509", [] { return HostMessage2509(9, 10); }, kMsg2509, 0, 0, {9, 10}},
        {"2510", [] { return HostMessage2510(1, 2, 3); }, kMsg2510, 0, 0, {1, 2, 3}},
        {"2384", [] { return HostMessage2384(1, 2); }, kMsg2384, 0, 0, {1, 2}},
        {"2387", [] { return HostMessage2387(3, 4); }, kMsg2387, 0, 0, {3, 4}},
        {"2388", [] { return HostMessage2388(5, 6); }, kMsg2388, 0, 0, {5, 6}},
        {"2386", [] { return HostMessage2386(86); }, kMsg2386, 0, 86, {}},
        {"2392", [] { return HostMessage2392(92); }, kMsg2392, 0, 92, {}},
        {"2394", [] { return HostMessage2394(94); }, kMsg2394, 0, 94, {}},
        {"2389 1", [] { return HostMessage2389W1(89); }, kMsgNextChainEntity28, 1, 89, {}},
        {"2395 0", [] { return HostMessage2395W0(1, -2); }, kMsg2395, 0, 0, {1, -2}},
        {"2395 1", [] { return HostMessage2395W1(1, -2, 3); }, kMsg2395, 1, 0, {1, -2, 3}},
        {"2395 2", [] { return HostMessage2395W2(95); }, kMsg2395, 2, 95, {}},
        {"image 2", [] { return HostImageLibraryMessage2(2); }, kMsgImageLibrary, 2, 2, {}},
        {"image 4", [] { return HostImageLibraryMessage4(4, 5); }, kMsgImageLibrary, 4, 0, {4, 5}},
        {"image 6", [] { return HostImageLibraryMessage6(6); }, kMsgImageLibrary, 6, 6, {}},
        {"image 8", [] { return HostImageLibraryMessage8(8, 9); }, kMsgImageLibrary, 8, 0, {8, 9}},
        {"image 9", [] { return HostImageLibraryMessage9(9, 10, 11); }, kMsgImageLibrary, 9, 0, {9, 10, 11}},
    };
    for (const Sent& s : table) {
        SCOPED_TRACE(s.name);
        // Without this the counts below would include the messages of earlier rows.
        host.Trace().Clear();
        s.call();
        const auto sent = host.Trace().Of(s.message);
        ASSERT_EQ(sent.size(), 1u);
        // The count by number alone would miss an extra message of another kind; the whole trace
        // must hold just this one.
        EXPECT_EQ(host.Trace().Messages().size(), 1u);
        EXPECT_EQ(sent[0].wparam, s.wparam);
        // For a row with slots the long parameter is not compared, so the 0 in its column is only
        // a filler.
        if (s.slots.empty()) {
            EXPECT_EQ(static_cast<int64_t>(sent[0].lparam), s.lparam);
        } else {
            // The size is asserted first so that the slot reads stay inside the request: three
            // slots, for example, need exactly 24 bytes. A failed assertion leaves the whole test,
            // so later rows are then not run.
            ASSERT_EQ(sent[0].request.size(), s.slots.size() * 8);
            for (size_t i = 0; i < s.slots.size(); ++i) EXPECT_EQ(RequestValue<int64_t>(sent[0], i * 8), s.slots[i]);
        }
    }
}

TEST(HostViews, TheHostKeepsViewValuesAndSwitchesAndAnswersWhatTheyReplace) {
    TestHost host;
    host->Drawings().Create("plan");
    // A set answers the value it replaces: nothing stored gives 0, then storing 6 gives back the
    // 5.
    EXPECT_EQ(HostViewCommand12(5), 0);
    EXPECT_EQ(HostViewCommand12(6), 5);
    EXPECT_EQ(HostViewCommand9(1), 0);  // kept by subcode
    EXPECT_EQ(HostViewSwitch2On(), 0);
    EXPECT_EQ(HostViewSwitch1On(), 0);
    // The answer 1 is what switching on stored two steps earlier. Switch 1 was turned on in
    // between and must stay on, which shows that the switches are kept apart.
    EXPECT_EQ(HostViewSwitch2Off(), 1);
    EXPECT_EQ(host->State().views.switches[2], 0);
    EXPECT_EQ(host->State().views.switches[1], 1);
    EXPECT_EQ(HostGetViewMode(), 1);
    // Only this field changes between the two reads of the view mode, so the answer follows it and
    // not the switches set above.
    host->Command().activateNewWindows = 0;
    EXPECT_EQ(HostGetViewMode(), 0);

    char text[8];
    // The filler makes any write visible, including a lone terminator.
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(HostGetViewText16(0, text, sizeof text), 1);
    EXPECT_STREQ(text, "plan");
    // The room counts the terminator: 3 bytes hold two letters of "plan" and the closing zero.
    EXPECT_EQ(HostGetViewText17(0, text, 3), 1);
    EXPECT_STREQ(text, "pl");  // cut at the caller's room
    // Forces the host to answer 0 to view commands, to reach the path where the getter has no text
    // to copy.
    host->SetAnswer(kMsgViewFrame, 0);
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(HostGetViewText16(0, text, sizeof text), 0);
    EXPECT_EQ(text[0], '#');  // untouched without a text
}

TEST(HostViews, RefusalsSendNothing) {
    TestHost host;
    uint8_t record[228] = {};
    hr::Set<uint16_t>(record, hr::kType, hr::kKind26);
    // The rows cover a zero argument, a missing record or entity, a record of the wrong type, and
    // command data that names no usable list. In the last row "Modifyx:1" begins like the wanted
    // item but has another key, so a match on the prefix alone would wrongly read list 1.
    const std::vector<std::pair<const char*, std::function<int64_t()>>> refused = {
        {"view 11 with 0", [] { return HostViewCommand11(0); }},
        {"image 6 with 0", [] { return HostImageLibraryMessage6(0); }},
        {"2494 with a type-26 record", [&] { return HostMessage2494Type27(record, 1); }},
        {"2494 without a record", [] { return HostMessage2494Type27(nullptr, 1); }},
        {"2390 without an entity", [] { return static_cast<int64_t>(HostGetType28Record(0)); }},
        {"modify without data", [&] { return HostGetModifyTarget("", record); }},
        {"modify with list 0", [&] { return HostGetModifyTarget("Modify:0", record); }},
        {"modify without the item", [&] { return HostGetModifyTarget("Other:5,Modifyx:1", record); }},
    };
    for (const auto& [name, call] : refused) {
        EXPECT_EQ(call(), 0) << name;
        // The trace is not cleared between rows, so it has to stay empty across the whole loop.
        EXPECT_TRUE(host.Trace().Messages().empty()) << name;
    }
    // The type may change only after the loop, because its 2494 row captures this record by
    // reference and needs it to be of kind 26. Now the mismatch is the other way round: a kind 27
    // record offered to the kind 26 store.
    hr::Set<uint16_t>(record, hr::kType, hr::kKind27);
    EXPECT_EQ(HostStoreType26Record(1, record), 0);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

class HostViewEntities : public ::testing::Test {
protected:
    void SetUp() override { drawing = host->Drawings().Create("a"); }
    // Builds an entity of the given type whose bytes from 32 to 227 hold their own index, so a
    // copy that is shifted or cut short differs from the source. The handle returned doubles as
    // the address of the host's record, which the tests below use to compare bytes.
    uint64_t NewEntity(uint16_t type) {
        uint8_t record[228] = {};
        hr::Set<uint16_t>(record, hr::kType, type);
        for (int i = 32; i < 228; ++i) record[i] = static_cast<uint8_t>(i);
        const uint64_t entity = host->Entities().Create(drawing, record, sizeof record);
        host->Entities().Find(entity)->complete = true;
        return entity;
    }
    TestHost host;
    uint64_t drawing = 0;
};

TEST_F(HostViewEntities, TheModifyItemNamesTheFirstEntityOfItsList) {
    const uint64_t first = NewEntity(hr::kLine);
    const uint64_t list = HostCreateEntityList();
    HostAppendToList(list, first);
    HostAppendToList(list, NewEntity(hr::kCircle));
    // The wanted item sits behind another one and ahead of a second "Modify:", so the parser has
    // to skip "Mode:3" and stop at the first match.
    const std::string data = "Mode:3,Modify:" + std::to_string(list) + ",Modify:1";
    const std::string before = data;
    uint8_t record[228] = {};
    EXPECT_EQ(HostGetModifyTarget(data.c_str(), record), static_cast<int64_t>(first));
    EXPECT_EQ(data, before);  // the caller's string is left as it was
    EXPECT_EQ(hr::Type(record), hr::kLine);
    EXPECT_EQ(HostListState(list), kHostListIdle);  // the walk was ended

    // The same string is used again, so only the emptied list can account for the 0.
    HostClearEntityList(list);
    EXPECT_EQ(HostGetModifyTarget(data.c_str(), record), 0);  // an empty list

    // A handle the host does not hold is refused by the host, not read by the plug-in.
    host.ExpectDiagnostic("2060: unknown list");
    host.Trace().Clear();
    // This is 2^64 - 1, the largest unsigned 64-bit number, so the handle has to be parsed over
    // its full range.
    EXPECT_EQ(HostGetModifyTarget("Modify:18446744073709551615", record), 0);
    // No rewind may follow the refusal, since there is no list to walk.
    EXPECT_TRUE(host.Trace().Of(kMsgRewindEntityList).empty());
}

TEST_F(HostViewEntities, KindsTwentySixToTwentyEightAreCheckedAndHandedOver) {
    const uint64_t kind26 = NewEntity(hr::kKind26);
    const uint64_t kind27 = NewEntity(hr::kKind27);
    const uint64_t kind28 = NewEntity(hr::kKind28);
    const uint64_t line = NewEntity(hr::kLine);
    // The four spare bytes act as a guard: they are filled with 0xEE, and the first one must
    // survive the read.
    uint8_t type27[kHostType27Bytes + 4];
    std::memset(type27, 0xEE, sizeof type27);
    EXPECT_EQ(HostReadType27Record(line, type27), 0);
    ASSERT_EQ(HostReadType27Record(kind27, type27), 1);
    EXPECT_EQ(std::memcmp(type27, reinterpret_cast<const void*>(kind27), kHostType27Bytes), 0);
    EXPECT_EQ(type27[kHostType27Bytes], 0xEE);

    EXPECT_EQ(HostMessage2494Type27(type27, -5), 1);
    const auto handed = host.Trace().Of(kMsg2494).at(0);
    EXPECT_EQ(std::memcmp(handed.request.data(), type27, kHostType27Bytes), 0);
    // The second argument travels in the same request as the record, at byte 56, and keeps its
    // sign.
    EXPECT_EQ(RequestValue<int64_t>(handed, 56), -5);

    uint8_t type26[228];
    std::memcpy(type26, reinterpret_cast<const void*>(kind26), sizeof type26);
    EXPECT_EQ(HostStoreType26Record(77, type26), 1);
    const auto stored = host.Trace().Of(kMsgStoreType26Record).at(0);
    EXPECT_EQ(RequestValue<int64_t>(stored, 0), 77);
    EXPECT_EQ(RequestValue<int64_t>(stored, 8), 0);
    // The record begins at byte 16 of the request, after two 8-byte values, so its type field is
    // found at 16 plus its usual offset.
    EXPECT_EQ(RequestValue<uint16_t>(stored, 16 + hr::kType), hr::kKind26);
    // One entry comes from the 2494 call and one from the kind 26 store.
    EXPECT_EQ(host->State().views.handedOver.size(), 2u);

    EXPECT_EQ(HostGetType26Entity2501(static_cast<int64_t>(kind26)), kind26);
    EXPECT_EQ(HostGetType26Entity2501(static_cast<int64_t>(line)), 0u);
    // Makes the host hand back a line whatever is asked. The wrapper must then check the type of
    // the answer itself and turn it into 0.
    host->SetAnswer(kMsgGetType26Entity2501, static_cast<LRESULT>(line));
    EXPECT_EQ(HostGetType26Entity2501(1), 0u);  // the host answered an entity of another type
    EXPECT_EQ(HostGetType28Record(kind28), kind28);
    host.Trace().Clear();
    // The wrong type is noticed before sending, so the cleared trace stays empty.
    EXPECT_EQ(HostGetType28Record(line), 0u);
    EXPECT_TRUE(host.Trace().Messages().empty());
    EXPECT_EQ(HostMessage2511(static_cast<int64_t>(kind27)), 1);
    EXPECT_EQ(HostMessage2511(static_cast<int64_t>(line)), 0);
    EXPECT_EQ(HostDrawingMessage2393(0), 0);
    // The argument was 0, yet the message carries the handle of the fixture's drawing.
    EXPECT_EQ(static_cast<uint64_t>(host.Trace().Of(kMsgDrawing2393).at(0).lparam), drawing);
}

TEST(HostViews, TheImageLibraryRecordCarriesItsNineValuesAtTheirPlaces) {
    TestHost host;
    // Only the first byte of each array is set, which is enough to find where the array starts in
    // the record.
    const uint8_t third[32] = {3}, fifth[48] = {5}, sixth[16] = {6};
    EXPECT_EQ(HostImageLibraryMessage5(0x1111, -2, third, 0x4444, fifth, sixth, 0x7777, 8, -9), 1);
    const auto sent = host.Trace().Of(kMsgImageLibrary).back();
    ASSERT_EQ(sent.request.size(), kHostImageLibraryRecordBytes);
    EXPECT_EQ(RequestValue<uint64_t>(sent, 0), 0x1111u);
    EXPECT_EQ(RequestValue<int32_t>(sent, 8), -2);
    EXPECT_EQ(sent.request[12], 3);
    // The 32-byte array fills bytes 12 to 43. The next value is 8 bytes wide and starts at 48, so
    // the four bytes from 44 are a gap, and it must be sent as zero.
    EXPECT_EQ(RequestValue<uint32_t>(sent, 44), 0u);
    EXPECT_EQ(RequestValue<uint64_t>(sent, 48), 0x4444u);
    EXPECT_EQ(sent.request[56], 5);
    // The 48-byte array from 56 ends at 104, where the 16-byte one starts; that in turn ends at
    // 120, so these parts follow each other without a gap.
    EXPECT_EQ(sent.request[104], 6);
    EXPECT_EQ(RequestValue<uint64_t>(sent, 120), 0x7777u);
    EXPECT_EQ(RequestValue<int32_t>(sent, 128), 8);
    EXPECT_EQ(RequestValue<int32_t>(sent, 132), -9);
}

}  // namespace
