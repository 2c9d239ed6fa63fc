// Store and load steps against the substitute host: the layer override for the copy only, the
// coordinate conversion, cleared header words, the text's sizes, count and encoding bits, the
// symbol reference that is not registered, the refusals, and the recording-state messages.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_entity_builders.h"
#include "host/host_entity_record.h"
#include "host/host_entity_store.h"
#include "host/host_messages.h"
#include "host/host_text_characters.h"
#include "host/host_text_record.h"
#include "hostsim/sim_entities.h"
#include "hostsim/test_host.h"

namespace {

namespace hr = host_record;
using hostsim::RequestValue;
using hostsim::TestHost;

// Each test starts with one drawing in a fresh substitute host and a line record from (1, 2) to
// (3, 4). The tests pass the line as the caller's record and then look at three things: the
// target, the line itself, which must stay as it was, and the trace of messages.
class HostEntityStore : public ::testing::Test {
protected:
    void SetUp() override {
        drawing = host->Drawings().Create("a");
        // Set before the line is built, because the builder takes the layer from the drawing;
        // later tests rely on the line carrying 0x13.
        host->Drawings().Find(drawing)->layers->currentLayer = 0x13;
        HostBuildLineRecord({1, 2}, {3, 4}, line);
        // Flags and state are made non-zero so that the clearing of the header words in a stored
        // copy can be seen at all.
        hr::Set<uint32_t>(line, hr::kFlags, 0x10000000);
        hr::Set<uint32_t>(line, hr::kState, 1);
        // Last step of the setup: the messages sent while building would otherwise appear in the
        // exact message lists the tests compare.
        host.Trace().Clear();
    }
    // Created without a record and with size 0, so its bytes are still to be filled by the store
    // step under test.
    uint64_t NewEntity() { return host.Host().Entities().Create(drawing, nullptr, 0); }
    // An entity handle is the address of its record, which is why the same value serves as a copy
    // target here and as the message parameter in the checks.
    uint8_t* RecordOf(uint64_t entity) { return reinterpret_cast<uint8_t*>(entity); }
    // A text record with paper sizes (flag bit 0) and height 3.5.
    void BuildText(const char* text, uint8_t* record) {
        HostBuildTextRecord(text, {0, 0}, record);
        hr::Set<uint16_t>(record, hr::kTextFlags, 1);
        hr::Set<double>(record, hr::kHeight, 3.5);
        hr::Set<double>(record, hr::kWidthFactor, 1.0);
        hr::Set<double>(record, hr::kBaseCos, 1.0);
    }
    void SetScale(double scale) { host->Drawings().Find(drawing)->settings.scale = scale; }
    TestHost host;
    uint64_t drawing = 0;
    uint8_t line[kHostEntityRecordBytes] = {};
};

TEST_F(HostEntityStore, NewRecordIsCopiedWithClearedHeaderWordsAndRegistered) {
    const uint64_t entity = NewEntity();
    EXPECT_EQ(HostStoreEntityRecord(line, RecordOf(entity), 68), 1);
    // The compare starts at 16, after flags, state and the reserved bytes, which are the words
    // cleared in the copy. It includes the layer at 22, so without an override the caller's layer
    // is kept.
    EXPECT_EQ(std::memcmp(RecordOf(entity) + 16, line + 16, 68 - 16), 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(RecordOf(entity)[i], 0) << i;
    }
    EXPECT_EQ(RecordOf(entity)[68], 0);  // nothing past the size
    EXPECT_TRUE(host.Host().Entities().Find(entity)->complete);
    // The order matters: layer and coordinate questions come before the copy is handed over, so
    // the host takes in a finished record.
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgOption2405, kMsgGetCoordinateFlags, kMsgTakeIntoDrawing}));
    EXPECT_EQ(host.Trace().Of(kMsgTakeIntoDrawing)[0].lparam, LPARAM(entity));
}

TEST_F(HostEntityStore, LayerOverrideAppliesToTheCopyOnly) {
    host->SetAnswer(kMsgOption2405, 0x10042);  // only the low 16 bits count
    uint8_t* target = RecordOf(NewEntity());
    EXPECT_EQ(HostStoreEntityRecord(line, target, 68), 1);
    EXPECT_EQ(hr::Layer(target), 0x42);
    EXPECT_EQ(hr::Layer(line), 0x13);
    EXPECT_EQ(host.Trace().Of(kMsgOption2405)[0].wparam, WPARAM(3));
}

// Line end x is 3 and the group scale 2, so the copy must hold 6 while the caller's record keeps
// 3.
TEST_F(HostEntityStore, CoordinateFlagsSendTheCallersRecordForAConvertedCopy) {
    host->Coordinates().flags = 1;
    host->Coordinates().groupScale[1] = 2.0;  // layer 0x13 is in group 1
    uint8_t* target = RecordOf(NewEntity());
    EXPECT_EQ(HostStoreEntityRecord(line, target, 68), 1);
    EXPECT_EQ(hr::Point(target, hr::kLineEnd).x, 6);
    EXPECT_EQ(hr::Point(line, hr::kLineEnd).x, 3);
    const auto sent = host.Trace().Of(kMsgConvertRecord);
    ASSERT_EQ(sent.size(), 1u);
    // The coordinate flags, 1, are sent with 0x8000 added when storing; the load test below shows
    // that bit absent.
    EXPECT_EQ(sent[0].wparam, WPARAM(0x8001));
    EXPECT_EQ(sent[0].lparam, LPARAM(reinterpret_cast<uintptr_t>(line)));
}

// The override answers 7 and the conversion then fails, so this covers the way out after the layer
// has been asked for. Nothing may reach the target, hence its type is still 0.
TEST_F(HostEntityStore, NoConvertedCopyIsRefusedAndTheCallersLayerComesBack) {
    host->Coordinates().flags = 2;
    host->SetAnswer(kMsgConvertRecord, 0);
    host->SetAnswer(kMsgOption2405, 7);
    uint8_t target[kHostEntityRecordBytes] = {};
    EXPECT_EQ(HostStoreEntityRecord(line, target, 68), 0);
    EXPECT_EQ(hr::Layer(line), 0x13);
    EXPECT_EQ(hr::Type(target), 0);
    EXPECT_TRUE(host.Trace().Of(kMsgTakeIntoDrawing).empty());
}

TEST_F(HostEntityStore, RefusesNullRecordsAndSizesThatDoNotFit) {
    uint8_t target[kHostEntityRecordBytes] = {};
    EXPECT_EQ(HostStoreEntityRecord(nullptr, target, 68), 0);
    EXPECT_EQ(HostStoreEntityRecord(line, nullptr, 68), 0);
    EXPECT_EQ(HostStoreEntityRecord(line, target, 0), 0);
    EXPECT_EQ(HostStoreEntityRecord(line, target, 229), 0);
    EXPECT_EQ(HostLoadEntityRecord(drawing, line, target, 229), 0);
    // Arguments are checked before the host is asked anything. 229 is one byte more than a record
    // can hold.
    EXPECT_TRUE(host.Trace().Messages().empty());
}

TEST_F(HostEntityStore, SymbolReferenceIsCopiedButNotRegistered) {
    uint8_t reference[kHostEntityRecordBytes] = {};
    hr::Set<uint16_t>(reference, hr::kType, hr::kSymbolReference);
    hr::Set<double>(reference, hr::kSymbolScale, 2.0);
    uint8_t target[kHostEntityRecordBytes] = {};
    // Success is 32 here and not 1, so a caller must not test the result of a store against 1.
    EXPECT_EQ(HostStoreEntityRecord(reference, target, 74), 32);
    EXPECT_EQ(hr::Double(target, hr::kSymbolScale), 2.0);
    EXPECT_TRUE(host.Trace().Of(kMsgTakeIntoDrawing).empty());
}

TEST_F(HostEntityStore, TextIsStoredWithItsCountEncodingAndWrittenSizes) {
    SetScale(0.01);
    uint8_t text[kHostEntityRecordBytes];
    const char* string =
        "\\U+3042\x82\xA0"
        "a";
    BuildText(string, text);
    // 0xC1 has both encoding bits and the paper bit set. The pending encoding 1 replaces the upper
    // two bits with 0x40 and leaves bit 0, which gives 0x41.
    hr::Set<uint16_t>(text, hr::kTextFlags, 0xC1);
    HostSetPendingTextEncoding(1);
    uint8_t* target = RecordOf(NewEntity());
    EXPECT_EQ(HostStoreEntityRecord(text, target, 228), 1);
    // Characters are counted, not bytes: the seven-byte \U+3042 escape, the two-byte pair 82 A0
    // and the letter make 3 out of 10 bytes.
    EXPECT_EQ(hr::Get<uint16_t>(target, hr::kCharCount), 3);
    EXPECT_EQ(hr::Text(target), string);
    EXPECT_EQ(hr::Get<uint16_t>(target, hr::kTextFlags), 0x41);
    EXPECT_NEAR(hr::Double(target, hr::kHeight), 0.035, 1e-15);  // size mode 1, paper sizes: multiplied
    EXPECT_EQ(hr::Double(text, hr::kHeight), 3.5);
    // The frame recomputed for the copy: as high as the copy's text.
    EXPECT_NEAR(hr::Double(target, hr::kFrame + 8) - hr::Double(target, hr::kFrame + 24), 0.035, 1e-15);
}

TEST_F(HostEntityStore, ReplacementConvertsInItsDrawingAndKeepsTheEncodingBits) {
    host->Coordinates().flags = 1;
    uint8_t text[kHostEntityRecordBytes];
    // Ends in a lead byte with no second byte. It counts as one character, and the count must not
    // step over the terminator to look for its partner.
    BuildText("ab\x82", text);
    hr::Set<uint16_t>(text, hr::kTextFlags, 0x80);
    HostSetPendingTextEncoding(1);
    uint8_t target[kHostEntityRecordBytes] = {};
    EXPECT_EQ(HostStoreReplacementRecord(drawing, text, target, 228), 1);
    // Unlike a new record, a replacement keeps the encoding it came with: 0x80 survives although 1
    // is pending.
    EXPECT_EQ(hr::Get<uint16_t>(target, hr::kTextFlags), 0x80);
    EXPECT_EQ(hr::Get<uint16_t>(target, hr::kCharCount), 3);  // stops at the terminator
    const auto sent = host.Trace().Of(kMsgReplacementConversion);
    ASSERT_EQ(sent.size(), 1u);
    // This message carries a request block in place of two plain parameters, with flags at 0,
    // drawing at 8 and the record address at 16.
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 0), 0x8001u);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 8), drawing);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 16), reinterpret_cast<uint64_t>(text));
    EXPECT_EQ(host.Trace().Of(kMsgTakeIntoDrawing)[0].lparam, LPARAM(reinterpret_cast<uintptr_t>(target)));
    EXPECT_EQ(HostTakeTextEncoding(), 1);  // the pending value was left alone
    // The step alone: no entity is overwritten from the buffer, so the host notes it.
    host.ExpectDiagnostic("2054: ignored: a record the host did not issue");
}

TEST_F(HostEntityStore, LoadConvertsFromStoredAndRefusesWithoutACopy) {
    // Bit 0x8000 is set on purpose: loading must strip it, so 0x8003 is sent as 3. Loading also
    // divides by the group scale, turning y from 4 into 2.
    host->Coordinates().flags = 0x8003;
    host->Coordinates().groupScale[1] = 2.0;
    uint8_t buffer[kHostEntityRecordBytes] = {};
    EXPECT_EQ(HostLoadEntityRecord(drawing, line, buffer, 68), 1);
    EXPECT_EQ(hr::Point(buffer, hr::kLineEnd).y, 2);
    EXPECT_EQ(host.Trace().Of(kMsgLoadEntityRecord)[0].wparam, WPARAM(3));
    host->SetAnswer(kMsgLoadEntityRecord, 0);
    uint8_t untouched[kHostEntityRecordBytes];
    // A fill that no valid result would leave at the type field shows that a refused load writes
    // nothing there.
    std::memset(untouched, 0xCC, sizeof untouched);
    EXPECT_EQ(HostLoadEntityRecord(drawing, line, untouched, 68), 0);
    EXPECT_EQ(untouched[16], 0xCC);
}

TEST_F(HostEntityStore, TextHeightIsReadAndWrittenBackThroughTheScale) {
    SetScale(0.01);
    uint8_t stored[kHostEntityRecordBytes];
    BuildText("ab", stored);
    uint8_t read[kHostEntityRecordBytes] = {};
    // Drawing 0 still finds the scale of the fixture's drawing: 3.5 / 0.01 = 350. Direction 0
    // below multiplies by it again. Tolerances are needed because 0.01 has no exact binary form.
    EXPECT_EQ(HostLoadEntityRecord(0, stored, read, 228), 1);
    EXPECT_NEAR(hr::Double(read, hr::kHeight), 350, 1e-9);
    EXPECT_EQ(HostConvertTextSizes(0, read, drawing), 1);
    EXPECT_NEAR(hr::Double(read, hr::kHeight), 3.5, 1e-12);
}

// Mode 1 converts only records with the paper bit, mode 2 only those without it; the other pairs
// keep factor 1. Direction 1 divides by the scale in mode 1 and multiplies in mode 2, and
// direction 0 does the reverse. With scale 0.5, mode 1 and direction 1, a height of 4 becomes 8.
TEST_F(HostEntityStore, TextSizeConversionFollowsModeFlagAndDirection) {
    SetScale(0.5);
    const struct {
        int32_t mode;
        uint16_t paperFlag;
        int32_t direction;
        double factor;
    } cases[] = {
        {1, 1, 1, 2.0}, {1, 1, 0, 0.5}, {2, 0, 1, 0.5}, {2, 0, 0, 2.0},
        {1, 0, 1, 1.0}, {1, 0, 0, 1.0}, {2, 1, 1, 1.0}, {2, 1, 0, 1.0},
    };
    for (const auto& c : cases) {
        host->Command().sizeMode = c.mode;
        uint8_t record[kHostEntityRecordBytes];
        // Built anew for each case, since the conversion works in place and factors would
        // otherwise pile up.
        BuildText("a", record);
        hr::Set<uint16_t>(record, hr::kTextFlags, c.paperFlag);
        const double lengths[4] = {1, 2, 4, 8};
        const size_t offsets[4] = {hr::kOffsetX, hr::kOffsetY, hr::kHeight, hr::kSpacing};
        for (size_t i = 0; i < 4; ++i) {
            hr::Set(record, offsets[i], lengths[i]);
        }
        EXPECT_EQ(HostConvertTextSizes(c.direction, record, 0), 1);
        for (size_t i = 0; i < 4; ++i) {
            // Exact comparison is possible because the scale and all lengths are powers of two.
            EXPECT_EQ(hr::Double(record, offsets[i]), lengths[i] * c.factor)
                << "mode " << c.mode << " flag " << c.paperFlag << " direction " << c.direction << " field " << i;
        }
        // The width factor is a ratio, not a length, so no mode may scale it.
        EXPECT_EQ(hr::Double(record, hr::kWidthFactor), 1.0);
    }
}

TEST_F(HostEntityStore, TextSizeConversionRefusesANonPositiveScaleAndPassesOtherTypes) {
    uint8_t record[kHostEntityRecordBytes];
    BuildText("a", record);
    SetScale(0);
    // Zero is refused before any field is touched, as the unchanged height shows; dividing by it
    // would ruin the sizes.
    EXPECT_EQ(HostConvertTextSizes(1, record, drawing), 0);
    EXPECT_EQ(hr::Double(record, hr::kHeight), 3.5);
    host.Trace().Clear();
    // The scale is still 0 here, so success proves that the type is checked first and a record
    // other than text never gets as far as the scale.
    EXPECT_EQ(HostConvertTextSizes(1, line, drawing), 1);
    EXPECT_TRUE(host.Trace().Messages().empty());
}

// Each call asks the host for the state first, which accounts for the three equal messages while
// recording is off. Closing a step returns 1 in both states, so its result does not tell whether a
// step was closed.
TEST_F(HostEntityStore, RecordingMessagesAreSentOnlyWhileRecording) {
    // Has to be a reference: switching recording on below must reach the host's own state.
    auto& recording = host.Host().Entities().Recording();
    EXPECT_EQ(HostGetRecordingState(), 0u);
    EXPECT_EQ(HostCloseRecordingStep(), 1);
    EXPECT_EQ(HostRecordReplacement(0x1234), 0);
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgGetRecordingState, kMsgGetRecordingState, kMsgGetRecordingState}));
    recording.on = true;
    EXPECT_EQ(HostGetRecordingState(), 1u);
    EXPECT_EQ(HostCloseRecordingStep(), 1);
    EXPECT_EQ(HostRecordReplacement(0x1234), 1);
    // Entity 0 only returns the state and records nothing, so the list below holds just 0x1234.
    EXPECT_EQ(HostRecordReplacement(0), 1);  // the state
    EXPECT_EQ(recording.closedSteps, 1);
    EXPECT_EQ(recording.replacements, (std::vector<uint64_t>{0x1234}));
    EXPECT_EQ(host.Trace().Of(kMsgCloseRecordingStep)[0].lparam, 0);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

}  // namespace
