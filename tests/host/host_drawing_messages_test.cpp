// The drawing-level messages whose meaning only the host knows: each wrapper sends its message
// with the drawing it resolves (0 meaning the current one) and hands back the host's answer, and
// sends nothing without a drawing where its request needs one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "host/host_drawings.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::TestHost;

// No row can expect an lparam of -1, since it would be read as this placeholder; the row for 2107
// passes -5.
constexpr uint64_t kCurrent = ~0ull;  // stands for the current drawing's handle in the table

struct DrawingMessageCase {
    // The name becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // The call is stored and not made while the table is built, because a wrapper needs the host
    // that each test creates first.
    std::function<int64_t()> call;
    UINT message;
    WPARAM wparam;
    uint64_t lparam;  // kCurrent: the current drawing
    // True where the wrapper has to look up the current drawing. A row that passes its own handle,
    // such as 0x77, is sent even when no drawing exists.
    bool needsDrawing;
};

class HostDrawingMessage : public ::testing::TestWithParam<DrawingMessageCase> {};

TEST_P(HostDrawingMessage, SendsItsRequestAndReturnsTheAnswer) {
    const DrawingMessageCase& c = GetParam();
    TestHost host;
    const uint64_t drawing = host->Drawings().Create("a");
    host.Trace().Clear();
    // 808 is neither 0 nor 1, so getting it back shows that the wrapper returns the host's answer
    // and not a result of its own.
    host->SetAnswer(c.message, 808);
    EXPECT_EQ(c.call(), 808);
    const auto sent = host.Trace().Of(c.message);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].wparam, c.wparam);
    // The handle is known only once the drawing exists, so the placeholder is replaced here and
    // not in the table.
    EXPECT_EQ(static_cast<uint64_t>(sent[0].lparam), c.lparam == kCurrent ? drawing : c.lparam);
}

// The answer is set although no drawing exists. A wrapper that needs one must then return 0
// without sending, while the others still return 808.
TEST_P(HostDrawingMessage, WithoutADrawingSendsOnlyWhatNeedsNone) {
    const DrawingMessageCase& c = GetParam();
    TestHost host;
    host->SetAnswer(c.message, 808);
    const int64_t answer = c.call();
    EXPECT_EQ(host.Trace().Of(c.message).size(), c.needsDrawing ? 0u : 1u);
    EXPECT_EQ(answer, c.needsDrawing ? 0 : 808);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, HostDrawingMessage,
    ::testing::Values(
        DrawingMessageCase{"M2025Current", [] { return HostDrawingMessage2025(0); }, kMsgDrawing2025, 0, kCurrent,
                           true},
        DrawingMessageCase{"M2025Given", [] { return HostDrawingMessage2025(0x77); }, kMsgDrawing2025, 0, 0x77, false},
        DrawingMessageCase{"M2098", [] { return HostDrawingMessage2098(); }, kMsgWriteEnds, 0, kCurrent, true},
        DrawingMessageCase{"M2404", [] { return HostDrawingMessage2404(); }, kMsgDrawing2404, 0, kCurrent, true},
        DrawingMessageCase{"M2107", [] { return HostMessage2107(-5); }, kMsg2107, 0, uint64_t(-5), false},
        DrawingMessageCase{"M1809", [] { return HostMessage1809(); }, kMsg1809, 0, 0, false},
        DrawingMessageCase{"M2100W2", [] { return HostMessage2100W2(); }, kMsgLayer2100, 2, 0, false},
        DrawingMessageCase{"M2100W3", [] { return HostMessage2100W3(); }, kMsgLayer2100, 3, 0, false},
        DrawingMessageCase{"InputEvents", [] { return HostGetInputEventCount(); }, kMsgInputEvents, 1, 0, false},
        DrawingMessageCase{"M2385", [] { return HostCreateDrawing2385(12, nullptr); }, kMsgCreateDrawing2385, 0, 12,
                           false}),
    [](const auto& info) { return std::string(info.param.name); });

// The multi-document question is asked anew on each call, so changing the setting between the two
// calls is enough to switch from 1999 to the view-frame message with wparam 7.
TEST(HostDrawingMessages, Drawing1999Or2015FollowsTheAnswerOf1994) {
    TestHost host;
    host->SetAnswer(kMsgSendDrawing1999, 1);
    host->SetAnswer(kMsgViewFrame, 2);
    EXPECT_EQ(HostSendDrawing1999Or2015(0x55), 1);
    host->Command().multiDocument = 0;
    EXPECT_EQ(HostSendDrawing1999Or2015(0x55), 2);
    EXPECT_EQ(host.Trace().Messages(),
              (std::vector<UINT>{kMsgMultiDocument, kMsgSendDrawing1999, kMsgMultiDocument, kMsgViewFrame}));
    EXPECT_EQ(host.Trace().Of(kMsgViewFrame)[0].wparam, 7u);
    EXPECT_EQ(host.Trace().Of(kMsgViewFrame)[0].lparam, 0x55);
}

TEST(HostDrawingMessages, Drawing2385WritesTheSettingsToTheDrawingItAnswers) {
    TestHost host;
    const uint64_t drawing = host->Drawings().Create("a");
    // The host is made to answer with a drawing that exists, so the settings written afterwards
    // have somewhere to land and can be read back from the store.
    host->SetAnswer(kMsgCreateDrawing2385, static_cast<LRESULT>(drawing));
    HostDrawingSettings settings{};
    std::strcpy(settings.drawingName, "from 2385");
    EXPECT_EQ(HostCreateDrawing2385(3, &settings), static_cast<int64_t>(drawing));
    EXPECT_STREQ(host->Drawings().Find(drawing)->settings.drawingName, "from 2385");
    // An answer of 0 means there is no drawing, and the settings must not be written: the wrapper
    // returns 0 and stops.
    host->SetAnswer(kMsgCreateDrawing2385, 0);
    host.Trace().Clear();
    EXPECT_EQ(HostCreateDrawing2385(3, &settings), 0);
    EXPECT_TRUE(host.Trace().Of(kMsgWriteDrawingSettings).empty());
}

TEST(HostDrawingMessages, Messages2103And2105PutTheValueInTheFourthSlot) {
    TestHost host;
    const uint64_t drawing = host->Drawings().Create("a");
    // Thirty-two bytes are four slots of eight, so the fourth starts at offset 24.
    host->SetAnswer(kMsgDrawing2103, 1, 32);
    host->SetAnswer(kMsgDrawing2105, 1, 32);
    // The 0 is resolved to the current drawing, which is the one just created, so the first slot
    // must hold its handle and not 0.
    HostDrawingMessage2103(0, 41);
    HostDrawingMessage2105(drawing, -1);
    const auto first = host.Trace().Of(kMsgDrawing2103)[0];
    const auto second = host.Trace().Of(kMsgDrawing2105)[0];
    EXPECT_EQ(hostsim::RequestValue<uint64_t>(first, 0), drawing);
    EXPECT_EQ(hostsim::RequestValue<int32_t>(first, 24), 41);
    EXPECT_EQ(hostsim::RequestValue<int32_t>(second, 24), -1);
    // The second slot carries nothing and must arrive as zero.
    EXPECT_EQ(hostsim::RequestValue<uint64_t>(second, 8), 0u);
}

}  // namespace
