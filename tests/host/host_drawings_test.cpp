// Drawings and whole per-drawing blocks: new drawings with their windows, block transfers
// through the request pairs, readers without a drawing, busy state and input events.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/host_drawing_blocks.h"
#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;

class HostDrawings : public ::testing::Test {
protected:
    // Each test of this fixture must end without a diagnostic, so misuse is tested elsewhere. The
    // call to front() is reached only when the check fails, and then the list is not empty.
    void TearDown() override { EXPECT_TRUE(host.Trace().Diagnostics().empty()) << host.Trace().Diagnostics().front(); }
    HostDrawingSettings Settings(const char* name, const char* title) {
        // The block is zeroed first, so fields not set here compare equal when whole blocks are
        // compared byte by byte. The names are copied without a length check and must fit their
        // fields.
        HostDrawingSettings settings{};
        settings.settingsCode = 1900;
        std::strcpy(settings.drawingName, name);
        std::strcpy(settings.titleName, title);
        settings.scale = 0.02;
        settings.paperWidth = 420;
        settings.paperHeight = 297;
        // The width on paper divided by the scale: 420 / 0.02 gives 21000, the value the first
        // test reads back from the store.
        settings.drawingWidth = 420 / 0.02;
        return settings;
    }
    TestHost host;
};

TEST_F(HostDrawings, OpeningAWindowSendsTheSequenceAndTheDrawingBecomesCurrent) {
    const HostDrawingSettings settings = Settings("plan.jww", "");
    const uint64_t drawing = HostOpenDrawingWindow(&settings);
    ASSERT_NE(drawing, 0u);
    // The order matters: the settings are written before the view is made, and the view exists
    // before it is attached and activated.
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgMultiDocument, kMsgCreateTitledDrawing, kMsgWriteDrawingSettings,
                                 kMsgNewViewWindow, kMsgAttachDrawing, kMsgViewMode, kMsgActivateView}));
    const auto created = host.Trace().Of(kMsgCreateTitledDrawing)[0];
    EXPECT_STREQ(reinterpret_cast<const char*>(created.request.data()), "plan.jww")
        << "an empty name at byte 290 titles the drawing with the name at byte 2";
    hostsim::SimDrawing* stored = host->Drawings().Find(drawing);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(double(stored->settings.scale), 0.02);
    EXPECT_EQ(double(stored->settings.drawingWidth), 21000.0);
    EXPECT_NE(stored->view, 0u);
    EXPECT_EQ(HostGetCurrentDrawing(), drawing);
}

TEST_F(HostDrawings, TheTitleAtByte290WinsAndASingleDocumentHostUses2026) {
    const HostDrawingSettings titled = Settings("plan.jww", "Ground floor");
    HostOpenDrawingWindow(&titled);
    EXPECT_STREQ(reinterpret_cast<const char*>(host.Trace().Of(kMsgCreateTitledDrawing)[0].request.data()),
                 "Ground floor");
    // The same settings are opened again with the host in single-document mode. The trace is
    // cleared first, so the titled message from the first opening does not count.
    host->Command().multiDocument = 0;
    host.Trace().Clear();
    ASSERT_NE(HostOpenDrawingWindow(&titled), 0u);
    EXPECT_EQ(host.Trace().Of(kMsgCreateDrawing).size(), 1u);
    EXPECT_TRUE(host.Trace().Of(kMsgCreateTitledDrawing).empty());
}

TEST_F(HostDrawings, ADrawingThatGetsNoWindowIsClosedAndReportedAs0) {
    // Without a view window the drawing that was already created has to be closed again; otherwise
    // it would stay in the host with no window and no handle returned to the caller.
    host->SetAnswer(kMsgNewViewWindow, 0);
    const HostDrawingSettings settings = Settings("plan.jww", "");
    EXPECT_EQ(HostOpenDrawingWindow(&settings), 0u);
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgMultiDocument, kMsgCreateTitledDrawing, kMsgWriteDrawingSettings,
                                 kMsgNewViewWindow, kMsgCloseDrawing}));
    EXPECT_EQ(host->Drawings().Count(), 0u);
}

TEST_F(HostDrawings, SettingsTravelWholeThroughTheRequestPair) {
    const uint64_t drawing = host->Drawings().Create("a");
    HostDrawingSettings written = Settings("b", "");
    // The last byte of the last text is set with no terminator, so the comparison below fails if
    // the texts are copied as strings instead of as one block.
    written.texts[5][255] = 'z';
    ASSERT_EQ(HostWriteDrawingSettings(&written), 1);
    // The shared request pair holds the handle and the address of the caller's block, not a copy.
    // It is filled again by the next transfer, so it describes only the latest one.
    EXPECT_EQ(g_hostDrawingBlockRequest.drawing, drawing);
    EXPECT_EQ(g_hostDrawingBlockRequest.data, reinterpret_cast<uint64_t>(&written));
    HostDrawingSettings read{};
    ASSERT_EQ(HostReadDrawingSettings(&read), 1);
    EXPECT_EQ(std::memcmp(&read, &written, sizeof read), 0);
    const auto sent = host.Trace().Of(kMsgReadDrawingSettings);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 0), drawing);
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 8), reinterpret_cast<uint64_t>(&read));
}

TEST_F(HostDrawings, ReadersAndWritersWithoutADrawingSendOnly1842) {
    HostDrawingSettings settings{};
    // The tables are kept on the heap because of their size.
    auto table = std::make_unique<HostLayerTable>();
    auto block = std::make_unique<HostLayerSettingsBlock>();
    uint8_t buffer[kHostDrawingBlockSize] = {};
    EXPECT_EQ(HostReadDrawingSettings(&settings), 0);
    EXPECT_EQ(HostWriteDrawingSettings(&settings), 0);
    EXPECT_EQ(HostReadLayerTable(table.get()), 0);
    EXPECT_EQ(HostWriteLayerTable(table.get()), 0);
    EXPECT_EQ(HostReadLayerSettings(block.get()), 0);
    EXPECT_EQ(HostReadDrawingBlock2111(buffer), 0);
    EXPECT_EQ(HostWriteDrawingBlock2116(buffer), 0);
    // The loop accepts any number of queries for the current drawing but no other message, so a
    // transfer sent with a null drawing would show up here.
    for (UINT message : host.Trace().Messages()) {
        EXPECT_EQ(message, 1842u);
    }
}

TEST_F(HostDrawings, WritingTheLayerTableIsFollowedBy1808) {
    host->Drawings().Create("a");
    auto table = std::make_unique<HostLayerTable>();
    // The table is read before one scale is changed, because the write sends the whole table back
    // and would otherwise replace everything else with zeros.
    ASSERT_EQ(HostReadLayerTable(table.get()), 1);
    table->groupScales[66] = 2.5;
    ASSERT_EQ(HostWriteLayerTable(table.get()), 1);
    // The display-changed message must come last, once the host holds the new table.
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgGetCurrentDrawing, kMsgReadLayerTable, kMsgGetCurrentDrawing, kMsgWriteLayerTable,
                                 kMsgLayerDisplayChanged}));
    EXPECT_EQ(host.Trace().Of(kMsgReadLayerTable)[0].wparam, 0u);
    EXPECT_EQ(double(host->Drawings().Find(host->Drawings().Current())->layers->groupScales[66]), 2.5);
}

TEST_F(HostDrawings, LayerSettingsUseTheSecondPair) {
    const uint64_t drawing = host->Drawings().Create("a");
    auto block = std::make_unique<HostLayerSettingsBlock>();
    ASSERT_EQ(HostReadLayerSettings(block.get()), 1);
    EXPECT_EQ(double(block->groupScales[66]), 1.0);
    std::strcpy(block->names[1071], "markup");
    ASSERT_EQ(HostWriteLayerSettings(block.get()), 1);
    // Layer settings go through a request pair of their own, whose address is the lparam of the
    // message, so they leave the pair for the other blocks alone.
    EXPECT_EQ(g_hostLayerSettingsRequest.drawing, drawing);
    EXPECT_EQ(g_hostLayerSettingsRequest.data, reinterpret_cast<uint64_t>(block.get()));
    EXPECT_EQ(host.Trace().Of(kMsgWriteLayerSettings)[0].lparam, reinterpret_cast<LPARAM>(&g_hostLayerSettingsRequest));
    EXPECT_EQ(host->Drawings().Find(drawing)->layerSettings->Name(1071), "markup");
}

TEST_F(HostDrawings, FurtherBlocksAreKeptPerDrawing) {
    const uint64_t first = host->Drawings().Create("a");
    uint8_t block[kHostDrawingBlockSize] = {};
    const double atTwelve = 12.5;
    // Offset 12 is not a multiple of 8, so the double is copied in as bytes and not stored through
    // a pointer.
    std::memcpy(block + 12, &atTwelve, 8);
    ASSERT_EQ(HostWriteDrawingBlock2112(block), 1);
    // Creating a drawing makes it the current one, so the plain read below goes to "b", and the
    // first block can be reached only by its handle.
    host->Drawings().Create("b");
    uint8_t read[kHostDrawingBlockSize] = {};
    ASSERT_EQ(HostReadDrawingBlock2111(read), 1);
    EXPECT_EQ(read[12], 0) << "the new current drawing has its own block";
    ASSERT_EQ(HostReadDrawingBlock2111Of(first, read), 1);
    EXPECT_EQ(std::memcmp(read, block, sizeof block), 0);
}

// No drawing is ever created here: the busy state belongs to the host and can be set and read
// without one, while 2098 needs a drawing and is not sent.
TEST_F(HostDrawings, BusyStateAndMessagesOfTheCurrentDrawing) {
    EXPECT_EQ(HostDrawingMessage2098(), 0) << "nothing sent without a drawing";
    EXPECT_EQ(HostSetCommandBusy(1), 1);
    EXPECT_EQ(HostGetCommandBusy(), 1);
    EXPECT_EQ(HostSetCommandBusy(0), 1);
    EXPECT_EQ(HostGetCommandBusy(), 0);
    EXPECT_EQ(host.Trace().Of(kMsgWriteEnds).size(), 0u);
    EXPECT_EQ(host.Trace().Of(kMsgSetCommandBusy)[0].lparam, 1);
}

// The result is one less than the number waiting, so an empty queue gives -1 and a single event
// gives 0; a caller must not take 0 to mean that nothing was there.
struct DrainCase {
    int32_t waiting;
    int32_t result;
};

class HostInputEvents : public ::testing::TestWithParam<DrainCase> {};

TEST_P(HostInputEvents, DrainingAnswersTheCountLessOneAndEmptiesTheQueue) {
    TestHost host;
    host->Command().inputEvents = GetParam().waiting;
    EXPECT_EQ(HostDrainInputEvents(), GetParam().result);
    EXPECT_EQ(host->Command().inputEvents, 0);
    EXPECT_EQ(host.Trace().Of(kMsgInputEvents)[0].wparam, 1u);
}

INSTANTIATE_TEST_SUITE_P(Counts, HostInputEvents,
                         ::testing::Values(DrainCase{0, -1}, DrainCase{1, 0}, DrainCase{4, 3}));

TEST_F(HostDrawings, Message2406CarriesItsFiveSlots) {
    int target = 0;
    // Five slots of eight bytes make the 40 bytes recorded with the answer.
    host->SetAnswer(kMsg2406, 9, 40);
    EXPECT_EQ(HostMessage2406(nullptr, 1, 2, 3, 4), 0);
    EXPECT_EQ(HostMessage2406(&target, 1, -2, 0x1122334455667788ull, 4), 9);
    const auto sent = host.Trace().Of(kMsg2406);
    ASSERT_EQ(sent.size(), 1u) << "a null address sends nothing";
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 0), reinterpret_cast<uint64_t>(&target));
    EXPECT_EQ(RequestValue<int32_t>(sent[0], 8), 1);
    EXPECT_EQ(RequestValue<int32_t>(sent[0], 16), -2);
    // This slot is a full 64 bits wide, and the value has bits set in both halves, so cutting it
    // to 32 bits would show. The neighbouring numbers are read as 32-bit values at the start of
    // their slots.
    EXPECT_EQ(RequestValue<uint64_t>(sent[0], 24), 0x1122334455667788ull);
    EXPECT_EQ(RequestValue<int32_t>(sent[0], 32), 4);
}

}  // namespace
