// Entity operations through the substitute host: every kind added, walked with a list, read back
// byte for byte, replaced and deleted; the message order of an addition; the hand-over of texts
// and arrays; refusals and the faults of the older sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "host/host_display.h"
#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_entity_size.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_text_characters.h"
#include "host/host_transport.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::TestHost;

// An entity handle in these tests is the address of the host's record, so a cast is enough to call
// functions that take the record.
uint32_t IsHidden(uint64_t entity) { return HostIsEntityHidden(reinterpret_cast<void*>(entity)); }

// A spline of degree 2 with 3 points needs 3 + 2 + 1 = 6 knots and one weight per point. The three
// arrays must keep these lengths together, as the counts 6 and 3 are passed separately.
const double kKnots[6] = {0, 0, 0, 1, 1, 1};
const double kWeights[3] = {1, 2, 1};
const GeoPoint kPoints[3] = {{0, 0}, {5, 5}, {10, 0}};

// The fixture provides a current drawing for additions to go to, a source of valid records for
// each kind, and a walk that lists what the drawing holds. The text buffers are members because
// records keep their addresses.
class HostEntityOps : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults of new entities are cached for the plug-in's life by the first addition;
        // answer them as the attribute tests of this program expect, whichever runs first.
        host->SetAnswer(kMsgDefaultStyle, 6);
        drawing = host->Drawings().Create("a");
        host->Drawings().SetCurrent(drawing);
        // Messages of the setup are dropped so that tests which count or compare messages see just
        // their own.
        host.Trace().Clear();
    }
    // Builds a valid record through the real builder of the type, starting from zeros so that
    // bytes a builder leaves alone compare equal later. The result holds addresses of fixture
    // members and file constants, so it may be copied but must not outlive the fixture. A type not
    // listed gives an image.
    HostEntityRecord Record(uint16_t type) {
        HostEntityRecord r{};
        switch (type) {
            case hr::kLine:
                HostBuildLineRecord({0, 0}, {10, 5}, &r);
                break;
            case hr::kPoint:
                HostBuildPointRecord({3, 4}, &r);
                break;
            case hr::kCircle:
                HostBuildCircleRecord({1, 1}, 4, &r);
                break;
            case hr::kArc:
                HostBuildArcRecord({1, 1}, 4, 0, 1.5, 0, &r);
                break;
            case hr::kText:
                HostBuildTextRecord(text, {2, 2}, &r);
                break;
            case hr::kEllipse:
                HostBuildEllipseRecord({0, 0}, 6, 3, 0.5, &r);
                break;
            case hr::kEllipticArc:
                HostBuildEllipticArcRecord({0, 0}, 6, 3, 0.5, 0, 2, 0, &r);
                break;
            case hr::kSpline:
                HostBuildSplineRecord(0, 2, 6, 3, 1, 1, 0, 0, 1, kKnots, kWeights, kPoints, &r);
                break;
            default: {
                // The crop values are copied into the record as numbers, so this local array may
                // end with the block; the three strings are kept by address and therefore live in
                // the fixture.
                const double crop[4] = {0, 0, 1, 1};
                HostBuildImageRecord(1, crop, 0, 0, {0, 0}, {20, 10}, 7, {name, path, resolved}, &r);
            }
        }
        return r;
    }
    // Every byte from the type on but the addresses of the text and arrays.
    static void ExpectSameBody(const HostEntityRecord& added, const uint8_t* read, uint16_t type) {
        const int32_t size = HostEntityRecordSize(type);
        for (int32_t i = 16; i < size; ++i) {
            // The host stores its own copies, so these addresses differ by design: one at the end
            // of a text, three of 8 bytes in a spline (60 to 83) and three in an image (130 to
            // 153). The tests compare what they point to separately.
            const bool address = (type == hr::kText && i >= 220) || (type == hr::kSpline && i >= 60 && i < 84) ||
                                 (type == hr::kImage && i >= 130 && i < 154);
            if (!address) {
                // A failed ASSERT leaves just this helper, at the first differing byte; the
                // calling test goes on with its next kind.
                ASSERT_EQ(added.bytes[i], read[i]) << "type " << type << " byte " << i;
            }
        }
    }
    // Returns the handles of the current drawing in list order. The list is filled, rewound, read
    // until a handle that is not positive, then the iteration is ended and the list freed, in that
    // order. The checks use EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    std::vector<int64_t> Walk() {
        const uint64_t list = HostCreateEntityList();
        EXPECT_EQ(HostFillEntityList(list), 1);
        std::vector<int64_t> seen;
        HostRewindEntityList(list);
        for (int64_t e = HostNextListEntity(list); e > 0; e = HostNextListEntity(list)) {
            seen.push_back(e);
        }
        HostEndListIteration(list);
        HostFreeEntityList(list);
        return seen;
    }
    TestHost host;
    uint64_t drawing = 0;
    // These are writable arrays, not literals, so that a test can overwrite them after an addition
    // and see whether the host kept its own copy.
    char text[16] = "ABC";
    char name[8] = "img";
    char path[16] = "C:\\a.bmp";
    char resolved[16] = "C:\\b.bmp";
};

// The position in this list is used as an index below: 4 is the text, 7 the spline and 8 the
// image. Inserting a kind before them shifts those indexes.
const uint16_t kKinds[] = {hr::kLine,    hr::kPoint,       hr::kCircle, hr::kArc,  hr::kText,
                           hr::kEllipse, hr::kEllipticArc, hr::kSpline, hr::kImage};

TEST_F(HostEntityOps, EveryKindIsAddedWalkedReadBackReplacedAndDeleted) {
    std::vector<HostEntityRecord> added;
    std::vector<int64_t> handles;
    for (uint16_t type : kKinds) {
        added.push_back(Record(type));
        const uint64_t entity = HostAddEntity(&added.back());
        ASSERT_NE(entity, 0u) << "type " << type;
        // Handles must grow from one addition to the next.
        ASSERT_TRUE(handles.empty() || static_cast<int64_t>(entity) > handles.back());
        handles.push_back(static_cast<int64_t>(entity));
    }
    // The caller's text and arrays change afterwards: the host holds its own copies.
    std::strcpy(text, "XYZ");
    std::strcpy(path, "D:\\other");
    EXPECT_EQ(Walk(), handles);
    for (size_t i = 0; i < handles.size(); ++i) {
        HostEntityRecord read{};
        // With no coordinate conversion active, the call fills the buffer and returns the address
        // of the entity itself, not that of the buffer.
        ASSERT_EQ(HostReadEntity(static_cast<uint64_t>(handles[i]), 0, &read),
                  reinterpret_cast<const void*>(handles[i]));
        ExpectSameBody(added[i], read.bytes, kKinds[i]);
    }
    HostEntityRecord read{};
    HostReadEntity(static_cast<uint64_t>(handles[4]), 0, &read);
    EXPECT_STREQ(hr::Text(&read), "ABC");
    EXPECT_NE(hr::Text(&read), text);
    HostReadEntity(static_cast<uint64_t>(handles[8]), 0, &read);
    // The caller's path was overwritten above, so the old value can come only from a copy made
    // when the image was added.
    EXPECT_STREQ(reinterpret_cast<const char*>(hr::Get<uint64_t>(&read, hr::kImageString130)), "C:\\a.bmp");
    HostReadEntity(static_cast<uint64_t>(handles[7]), 0, &read);
    const auto* knots = reinterpret_cast<const double*>(hr::Get<uint64_t>(&read, hr::kKnots));
    // The address is checked first: if the host had kept the caller's array, the content
    // comparison below would pass without proving a copy.
    ASSERT_NE(knots, kKnots);
    EXPECT_EQ(std::memcmp(knots, kKnots, sizeof kKnots), 0);

    // Replacements copy the new text and arrays; the old copies are freed by the host.
    char newText[] = "Longer text";
    HostEntityRecord textRecord = added[4];
    hr::SetText(&textRecord, newText);
    EXPECT_EQ(HostReplaceTextEntity(static_cast<uint64_t>(handles[4]), 0, &textRecord), handles[4]);
    const double newKnots[6] = {0, 0, 0, 2, 2, 2};
    HostEntityRecord splineRecord = added[7];
    // Just the knots get a new address. Weights and points still name the original arrays, which
    // are unchanged, so the replacement record is complete.
    hr::Set<uint64_t>(&splineRecord, hr::kKnots, reinterpret_cast<uintptr_t>(newKnots));
    EXPECT_EQ(HostReplaceEntity(static_cast<uint64_t>(handles[7]), 0, &splineRecord),
              static_cast<uint64_t>(handles[7]));
    // Overwriting the buffer after the replacement shows that the text was copied during the call
    // and not merely referenced.
    std::strcpy(newText, "gone");
    HostReadEntity(static_cast<uint64_t>(handles[4]), 0, &read);
    EXPECT_STREQ(hr::Text(&read), "Longer text");
    HostReadEntity(static_cast<uint64_t>(handles[7]), 0, &read);
    // The last knot tells old from new: it was 1 in the first array and is 2 in the replacement.
    EXPECT_EQ(reinterpret_cast<const double*>(hr::Get<uint64_t>(&read, hr::kKnots))[5], 2.0);

    const auto textEntity = static_cast<uint64_t>(handles[4]);
    EXPECT_EQ(host.Host().EntityOps().data.count(textEntity), 1u);
    EXPECT_EQ(HostDeleteEntity(textEntity, 0), 1);
    // Index 4 is removed from the expected list, so from here on the spline and image sit at 6 and
    // 7.
    handles.erase(handles.begin() + 4);
    EXPECT_EQ(Walk(), handles);
    EXPECT_EQ(host.Host().EntityOps().data.count(textEntity), 0u);  // its copy released
    EXPECT_EQ(host->EndCommand(), 0u);
}

TEST_F(HostEntityOps, AnAdditionSendsItsMessagesInOrder) {
    HostEntityRecord record = Record(hr::kText);
    // Building a text record sends messages of its own, such as the frame request, so the trace is
    // cleared between building and adding.
    host.Trace().Clear();
    const uint64_t entity = HostAddEntity(&record);
    ASSERT_NE(entity, 0u);
    std::vector<UINT> messages = host.Trace().Messages();
    // Queries sent before the record is added are left out by starting at this message; if it is
    // absent the test stops here, before the range is used.
    const auto from = std::find(messages.begin(), messages.end(), 2034u);
    ASSERT_NE(from, messages.end());
    // The store step's own queries (layer override, conversion, sizes) fall between these.
    const std::vector<UINT> steps = {
        kMsgAddEntity,        kMsgTakeIntoDrawing,    kMsgAddEntityText, kMsgAreEndSymbolsScaled,
        kMsgCountEntityParts, kMsgRefreshEntityParts, kMsgViewMode,      kMsgGetRecordingState};
    std::vector<UINT> tail;
    // The filter keeps order and repeats, so a step sent twice, missing or out of place makes the
    // comparison with the expected list fail.
    std::copy_if(from, messages.end(), std::back_inserter(tail),
                 [&](UINT m) { return std::find(steps.begin(), steps.end(), m) != steps.end(); });
    // New record, taken, text attached, both end-symbol checks, part refresh, recording state.
    const std::vector<UINT> expected = {
        kMsgAddEntity,           kMsgTakeIntoDrawing,  kMsgAddEntityText,      kMsgAreEndSymbolsScaled,
        kMsgAreEndSymbolsScaled, kMsgCountEntityParts, kMsgRefreshEntityParts, kMsgViewMode,
        kMsgGetRecordingState};
    EXPECT_EQ(tail, expected);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

TEST_F(HostEntityOps, RefusalsReturnZeroAndSendNothingAfterTheFailingStep) {
    // The forms report a null record differently: the general addition gives 0, the text forms
    // give -1. Callers must test for the value of the form they use.
    EXPECT_EQ(HostAddEntity(nullptr), 0u);
    EXPECT_EQ(HostAddTextEntity(nullptr), -1);
    EXPECT_EQ(HostReplaceTextEntity(1, 0, nullptr), -1);
    HostEntityRecord record = Record(hr::kLine);
    // Type 9 is refused by the plug-in's own check, before the add message is sent; that is why
    // the trace below must hold no such message.
    hr::Set<uint16_t>(&record, hr::kType, 9);
    host.Trace().Clear();
    EXPECT_EQ(HostAddEntity(&record), 0u);
    EXPECT_TRUE(host.Trace().Of(kMsgAddEntity).empty());
    HostEntityRecord text = Record(hr::kText);
    // A text is refused as a hidden work copy although it is a valid record; the line in the work
    // entity test is accepted.
    EXPECT_EQ(HostAddHiddenWorkCopy(&text), 0u);
    // 228 bytes hold a whole text record, whose last field is the 8-byte address at 220.
    uint8_t buffer[228];
    EXPECT_EQ(HostReadEntity(0, 0, buffer), nullptr);  // resolved with 2037 {drawing, 0, 0}
    const auto resolve = host.Trace().Of(kMsgResolveEntity);
    ASSERT_FALSE(resolve.empty());
    EXPECT_EQ(hostsim::RequestValue<uint64_t>(resolve.back(), 0), drawing);
}

TEST_F(HostEntityOps, ReadingReturnsNullWhenTheHostGivesNoConvertedRecord) {
    HostEntityRecord record = Record(hr::kLine);
    const uint64_t entity = HostAddEntity(&record);
    // The flag switches on the conversion path, where the record has to be loaded by a message.
    // That message is made to answer 0, and the result must be null, not the unconverted entity.
    host->Coordinates().flags = 1;
    host->SetAnswer(kMsgLoadEntityRecord, 0);
    uint8_t buffer[228];
    EXPECT_EQ(HostReadEntity(entity, 0, buffer), nullptr);
}

// A replacement hands 2054 its own buffer and then overwrites the target from it; the host takes
// that buffer as the replacement's and notes any other record it did not issue.
TEST_F(HostEntityOps, AReplacementsOwnBufferIsTakenAndOtherRecordsTheHostDidNotIssueAreNoted) {
    HostEntityRecord record = Record(hr::kLine);
    const uint64_t entity = HostAddEntity(&record);
    host.Trace().Clear();
    ASSERT_EQ(HostReplaceEntity(entity, 0, &record), entity);
    const auto taken = host.Trace().Of(kMsgTakeIntoDrawing);
    // A replacement is taken twice: first its own buffer, then the entity once it has been
    // overwritten. The overwrite between them must name that same buffer as its source, which is
    // what makes the host accept it.
    ASSERT_EQ(taken.size(), 2u);
    const auto overwrite = host.Trace().Of(kMsgOverwriteEntity);
    ASSERT_EQ(overwrite.size(), 1u);
    EXPECT_EQ(hostsim::RequestValue<uint64_t>(overwrite[0], 8), static_cast<uint64_t>(taken[0].lparam));
    EXPECT_EQ(static_cast<uint64_t>(taken[1].lparam), entity);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());

    HostEntityRecord own = Record(hr::kLine);
    HostEntityRecord other = Record(hr::kLine);
    // The request holds the target entity first and the source record second. The source is not
    // the record taken just before, so the pair does not count as a replacement.
    const uint64_t fromOther[2] = {entity, reinterpret_cast<uintptr_t>(&other)};
    const std::vector<std::vector<std::pair<UINT, LPARAM>>> misuses = {
        {{kMsgTakeIntoDrawing, LPARAM(&own)}, {kMsgOwnerDrawing, LPARAM(entity)}},  // something else follows
        {{kMsgTakeIntoDrawing, LPARAM(&own)},
         {kMsgOverwriteEntity, LPARAM(fromOther)}},                                  // an overwrite from another record
        {{kMsgTakeIntoDrawing, LPARAM(&own)}, {kMsgTakeIntoDrawing, LPARAM(&own)}},  // taken twice, the second one last
    };
    host.ExpectDiagnostic("2054: ignored: a record the host did not issue");
    size_t noted = 0;
    for (const auto& messages : misuses) {
        for (const auto& [message, lparam] : messages) {
            EXPECT_NE(HostSendMessage(message, 0, lparam), 0) << message;
        }
        // A taken record is judged by what follows it. The last sequence ends with a take, so
        // nothing else would bring its second note out before the count is checked.
        host->Settle();
        // The total grows to 1, 2 and then 4, because in the last sequence both takes are noted.
        noted += messages.back().first == kMsgTakeIntoDrawing ? 2 : 1;
        EXPECT_EQ(host.Trace().Diagnostics().size(), noted);
    }
}

TEST_F(HostEntityOps, APendingEncodingDoesNotOutliveATextReplacement) {
    HostEntityRecord first = Record(hr::kText);
    const uint64_t entity = HostAddEntity(&first);
    hr::Set<uint16_t>(&first, hr::kTextFlags, static_cast<uint16_t>(1 << hr::kTextEncodingShift));
    ASSERT_EQ(HostReplaceTextEntity(entity, 0, &first), static_cast<int64_t>(entity));
    HostEntityRecord next = Record(hr::kText);
    // The record asks for 2 while the replacement before it used 1, so the expected 0 rules out
    // both a leftover value and the record's own bits.
    hr::Set<uint16_t>(&next, hr::kTextFlags, static_cast<uint16_t>(2 << hr::kTextEncodingShift));
    const uint64_t added = HostAddEntity(&next);
    // Interface language 1041: no pending value gives encoding 0.
    EXPECT_EQ(hr::Get<uint16_t>(reinterpret_cast<void*>(added), hr::kTextFlags) & hr::kTextEncodingBits, 0);
}

TEST_F(HostEntityOps, ARefusedDeletionLeavesTheEntityWholeAndGivesMinusOne) {
    host.ExpectDiagnostic("2031: deleted entity");
    HostEntityRecord record = Record(hr::kText);
    const uint64_t entity = HostAddEntity(&record);
    // An unusual flag value makes any change by the refused deletion visible, as the flags must be
    // exactly the same afterwards.
    hr::Set<uint32_t>(reinterpret_cast<void*>(entity), hr::kFlags, 0x30000001);
    host->SetAnswer(kMsgDeleteEntity, 0);
    EXPECT_EQ(HostDeleteEntity(entity, 0), -1);
    EXPECT_EQ(hr::Get<uint32_t>(reinterpret_cast<void*>(entity), hr::kFlags), 0x30000001u);
    EXPECT_STREQ(hr::Text(reinterpret_cast<void*>(entity)), "ABC");
    // A set answer stays in force until it is cleared, so without this the next deletion would be
    // refused too.
    host->ClearAnswer(kMsgDeleteEntity);
    EXPECT_EQ(HostDeleteEntity(entity, 0), 1);
    // Deleting twice gives 0, which differs from the -1 of a deletion the host refused.
    EXPECT_EQ(HostDeleteEntity(entity, 0), 0);  // no owner drawing any more
}

// The conversion hands back a spline whose arrays are host blocks: both add forms free them.
TEST_F(HostEntityOps, ConversionArraysAreFreedByBothAddForms) {
    HostEntityRecord base = Record(hr::kLine);
    const uint64_t reference = HostAddEntity(&base);
    // Form 0 is the plain addition, form 1 the addition at the place of an existing entity, for
    // which the line above serves as reference.
    for (int form = 0; form < 2; ++form) {
        HostEntityRecord spline = Record(hr::kSpline);
        // The conversion result is a copy of the spline whose three addresses are then pointed at
        // host blocks. The original keeps the constant arrays, which must not be freed.
        HostEntityRecord converted = spline;
        auto* knots = static_cast<double*>(HostAllocBlock(sizeof kKnots));
        auto* weights = static_cast<double*>(HostAllocBlock(sizeof kWeights));
        auto* points = static_cast<GeoPoint*>(HostAllocBlock(sizeof kPoints));
        std::memcpy(knots, kKnots, sizeof kKnots);
        std::memcpy(weights, kWeights, sizeof kWeights);
        std::memcpy(points, kPoints, sizeof kPoints);
        hr::Set<uint64_t>(&converted, hr::kKnots, reinterpret_cast<uintptr_t>(knots));
        hr::Set<uint64_t>(&converted, hr::kWeights, reinterpret_cast<uintptr_t>(weights));
        hr::Set<uint64_t>(&converted, hr::kControlPoints, reinterpret_cast<uintptr_t>(points));
        host->Coordinates().flags = 1;
        host->SetAnswer(kMsgConvertRecord, reinterpret_cast<LRESULT>(&converted));
        // The count is taken after the three blocks are allocated, so it includes them, and
        // freeing each of them once leaves exactly three fewer.
        const size_t live = host->Memory().LiveCount();
        const uint64_t entity = form == 0 ? HostAddEntity(&spline) : HostAddEntityAt(reference, 0, &spline);
        // Answer and flag are reset in each round, because the answer points to a local record
        // that ends with the loop body.
        host->ClearAnswer(kMsgConvertRecord);
        host->Coordinates().flags = 0;
        ASSERT_NE(entity, 0u) << "form " << form;
        EXPECT_EQ(host->Memory().LiveCount(), live - 3) << "form " << form;
    }
}

TEST_F(HostEntityOps, MakeAndAddOperationsRedrawWhatTheyAdd) {
    // Elements of a braced list are evaluated from left to right, so the entities are made in the
    // order written and redraw i belongs to made[i].
    const uint64_t made[] = {HostAddLine({0, 0}, {1, 0}),
                             HostAddInfiniteLine({0, 0}, {1, 1}),
                             HostAddPoint({2, 2}),
                             HostAddCircle({0, 0}, 3),
                             HostAddArc({0, 0}, 3, 0, 1, 0),
                             HostAddText("T", {0, 0}),
                             HostAddEllipse({0, 0}, 4, 2, 0),
                             HostAddEllipticArc({0, 0}, 4, 2, 0, 0, 1, 0),
                             HostAddSpline(0, 2, 6, 3, 1, 1, 0, 0, 1, kKnots, kWeights, kPoints)};
    const auto redraws = host.Trace().Of(kMsgLiveEntity);
    ASSERT_EQ(redraws.size(), std::size(made));
    for (size_t i = 0; i < std::size(made); ++i) {
        ASSERT_NE(made[i], 0u) << i;
        EXPECT_EQ(static_cast<uint64_t>(redraws[i].lparam), made[i]);
    }
    // A circle with a negative radius is refused, and the redraw count must not move either, so
    // the redraw depends on the addition having succeeded.
    EXPECT_EQ(HostAddCircle({0, 0}, -1), 0u);  // refused geometry: nothing added, nothing drawn
    EXPECT_EQ(host.Trace().Of(kMsgLiveEntity).size(), std::size(made));
    EXPECT_EQ(host->EndCommand(), 0u);
}

TEST_F(HostEntityOps, WorkEntitiesCarryTheirBitAndAreRemovedWithTheirData) {
    host.ExpectDiagnostic("deleted entity");
    HostEntityRecord spline = Record(hr::kSpline);
    const uint64_t work = HostAddWorkEntity(&spline);
    ASSERT_NE(work, 0u);
    EXPECT_EQ(HostIsWorkEntity(reinterpret_cast<void*>(work)), 1u);
    EXPECT_EQ(host.Trace().Of(kMsgAddWorkEntity).size(), 1u);
    // The same message serves both directions: 4 is sent when the work spline is added and 5 when
    // it is deleted. Taking the last one recorded picks the call just made.
    EXPECT_EQ(host.Trace().Of(kMsgSplineArrays).back().wparam, 4u);
    EXPECT_TRUE(host.Trace().Of(kMsgAreEndSymbolsScaled).empty());  // no end-symbol update for work entities
    EXPECT_NE(HostDeleteWorkEntity(work), 0);
    EXPECT_EQ(host.Trace().Of(kMsgSplineArrays).back().wparam, 5u);
    EXPECT_EQ(host.Trace().Of(kMsgDeleteWorkEntity).size(), 1u);
    EXPECT_EQ(HostDeleteWorkEntity(0), 0);

    HostEntityRecord line = Record(hr::kLine);
    const uint64_t hidden = HostAddHiddenWorkCopy(&line);
    ASSERT_NE(hidden, 0u);
    EXPECT_NE(IsHidden(hidden), 0u);
    EXPECT_EQ(hr::Get<uint32_t>(&line, hr::kFlags) & hr::kFlagHidden, 0u);  // the caller's flags restored
    uint16_t type = 0;
    uint32_t isHidden = 0;
    // The call returns the entity's address and fills both outputs. After the deletion below it
    // returns null, and there the hidden output is passed as null because it is optional.
    EXPECT_EQ(HostGetEntityType(hidden, 0, &type, &isHidden), reinterpret_cast<const void*>(hidden));
    EXPECT_EQ(type, hr::kLine);
    EXPECT_NE(isHidden, 0u);
    EXPECT_NE(HostDeleteWorkCopy(hidden), 0);
    EXPECT_EQ(HostGetEntityType(hidden, 0, &type, nullptr), nullptr);
}

TEST_F(HostEntityOps, DrawingViewsAreActivatedOneAfterTheOther) {
    const uint64_t other = host->Drawings().Create("b");
    const auto view = static_cast<uint64_t>(HostSendMessage(kMsgNewViewWindow, 1, 0));
    ASSERT_NE(view, 0u);
    // The window has to be attached to the drawing, as a drawing without one produces no
    // activation message in the second half of the test.
    HostSendMessage(kMsgAttachDrawing, static_cast<WPARAM>(view), static_cast<LPARAM>(drawing));
    // Another drawing is made current first, so that the final check proves the activation
    // switched back.
    host->Drawings().SetCurrent(other);
    host.Trace().Clear();
    HostActivateDrawingViews(drawing);
    // With a window the walk is started twice and the next window is asked for before the view is
    // activated. Without one there is a single start and neither of the other two messages, while
    // the opening and the two closing messages stay the same.
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgActivateDrawingViews2033, kMsgStartWindowWalk, kMsgStartWindowWalk, kMsgNextWindow,
                                 kMsgActivateView, kMsgDrawingSequence2090, kMsgActivateDrawingViews1557}));
    EXPECT_EQ(host.Trace().Of(kMsgActivateView)[0].wparam, view);
    EXPECT_EQ(host->Drawings().Current(), drawing);
    // A drawing without a window has none to activate.
    host.Trace().Clear();
    HostActivateDrawingViews(other);
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgActivateDrawingViews2033, kMsgStartWindowWalk,
                                                          kMsgDrawingSequence2090, kMsgActivateDrawingViews1557}));
    host.Trace().Clear();
    // A zero drawing is turned away before the first message, unlike a drawing without windows,
    // which still sends the surrounding sequence.
    HostActivateDrawingViews(0);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

}  // namespace
