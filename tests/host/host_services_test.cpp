// The further host services through the substitute host: the simple messages as a table over
// the trace, the window walk of a drawing, the frame command's three forms, previews converted
// as the coordinate flags ask, and points of the active view on the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/host_drawing_records.h"
#include "host/host_drawings.h"
#include "host/host_messages.h"
#include "host/host_services.h"
#include "hostsim/host_state.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::TestHost;

// One row of the table: a call and the exact messages it must leave in the trace. An empty
// `messages` means the call must send nothing. When `slots` is filled, it replaces the lparam
// check, because the lparam is then the address of a request whose content matters.
struct Sent {
    const char* name;
    std::function<int64_t()> call;
    std::vector<std::pair<UINT, WPARAM>> messages;  // in order
    int64_t lparam;                                 // of the last message when `slots` is empty
    std::vector<int64_t> slots;                     // the last message's request
};

// Runs the rows one after another against the same host. Messages and wparams are compared for
// each entry, but the lparam or request only for the last one, and the calls' own results are not
// looked at.
TEST(HostServices, EveryWrapperSendsItsMessagesAndRequest) {
    TestHost host;
    // The drawing must exist before the table runs: the first row passes 0 and expects the current
    // drawing, looked up by an extra message, in the request's first slot.
    const uint64_t drawing = host->Drawings().Create("a");
    const auto d = static_cast<int64_t>(drawing);
    int32_t batch[5] = {};
    const auto batchAddress = static_cast<int64_t>(reinterpret_cast<uintptr_t>(batch));
    const std::vector<Sent> table = {
        {"2106 current",
         [] { return HostDrawingMessage2106(0, -6); },
         {{kMsgGetCurrentDrawing, 0}, {kMsgDrawingRequest2106, 0}},
         0,
         {d, -6}},
        {"2106 1", [&] { return HostDrawingMessage2106W1(drawing, 7); }, {{kMsgDrawingRequest2106, 1}}, 0, {d, 7}},
        {"2068", [] { return HostListMessage2068(1, 2, 3); }, {{kMsgList2068, 0}}, 0, {3, 2, 1}},
        {"2068 1", [] { return HostListMessage2068W1(); }, {{kMsgList2068, 1}}, 0, {}},
        {"entity drawing of none", [] { return static_cast<int64_t>(HostGetEntityDrawing(0)); }, {}, 0, {}},
        {"list for none", [] { return static_cast<int64_t>(HostCreateEntityListFor(0)); }, {}, 0, {}},
        {"1994", [] { return HostMessage1994(); }, {{kMsgMultiDocument, 0}}, 0, {}},
        {"1996", [] { return HostMessage1996(); }, {{kMsg1996, 0}}, 0, {}},
        {"1995", [] { return HostMessage1995(95); }, {{kMsg1995, 0}}, 95, {}},
        {"1544", [] { return HostMessage1544(); }, {{kMsg1544, 0}}, 0, {}},
        {"1545", [] { return HostMessage1545(); }, {{kMsg1545, 0}}, 0, {}},
        {"1545 1", [] { return HostMessage1545W1(); }, {{kMsg1545, 1}}, 0, {}},
        {"1712", [] { return HostMessage1712(12); }, {{kMsg1712, 1}}, 12, {}},
        {"1712 with 0", [] { return HostMessage1712(0); }, {{kMsg1712, 0}}, 0, {}},
        {"2471", [] { return HostMessage2471(71); }, {{kMsg2471, 0}}, 71, {}},
        {"2472", [] { return HostMessage2472(72, 3); }, {{kMsg2472, 3}}, 72, {}},
        {"preview 4", [] { return HostPreviewMessage4(); }, {{kMsgPreview, 4}}, 0, {}},
        {"preview 5", [] { return HostPreviewMessage5(); }, {{kMsgPreview, 5}}, 0, {}},
        {"preview 7", [] { return HostPreviewMessage7(); }, {{kMsgPreview, 7}}, 0, {}},
        {"1922", [&] { return HostMessage1922(batchAddress); }, {{kMsgConversionSupport, 0}}, batchAddress, {}},
        {"1922 12",
         [] { return static_cast<int64_t>(HostRasterMessage12(12)); },
         {{kMsgConversionSupport, 12}},
         12,
         {}},
        {"end", [] { return HostNotifyConversionEnd(); }, {{kMsgNotifyConversionEnd, 0}}, 0, {}},
        {"2517", [] { return HostMessage2517W2(1, 2, 3, -4); }, {{kMsg2517, 2}}, 0, {1, 2, 3, -4}},
        {"2019 5", [] { return HostMessage2019W5(5); }, {{kMsgHostSwitch, 5}}, 5, {}},
        {"1566", [] { return HostMessage1566(66, 6); }, {{kMsg1566, 66}}, 6, {}},
        {"2022", [] { return HostMessage2022(-2, 22); }, {{kMsg2022, 0}}, 0, {-2, 22, 1}},
        {"2017 3", [] { return HostMessage2017W3(); }, {{kMsgFrameCommand, 3}}, 0, {}},
        {"2017 code 7", [] { return HostMessage2017Code7(3); }, {{kMsgFrameCommand, 0x30007}}, 0, {}},
        {"1783", [] { return HostMessage1783(83, 8); }, {{kMsg1783, 83}}, 8, {}},
        {"swap",
         [] { return static_cast<int64_t>(HostSwapState1783()); },
         {{kMsg1783, 0x10000}, {kMsg1783, 0x20000}},
         0,
         {}},
        {"1870", [] { return HostMessage1870(70, 2); }, {{kMsg1870, 2}}, 70, {}},
        {"1870 0", [] { return HostMessage1870W0(); }, {{kMsg1870, 0}}, 0, {}},
        {"sequence",
         [] { return HostDrawingSequence2090(); },
         {{kMsgGetCurrentDrawing, 0},
          {kMsgDrawingSequence2090, 0},
          {kMsgDrawingSequence2089, 1},
          {kMsgActivateDrawingViews1557, 0}},
         1,
         {}},
    };
    for (const Sent& s : table) {
        SCOPED_TRACE(s.name);
        // Clearing before each call keeps the messages of earlier rows, and of creating the
        // drawing, out of the comparison.
        host.Trace().Clear();
        s.call();
        const auto& entries = host.Trace().Entries();
        // A wrong count ends the test here, since the loop below indexes the expected messages by
        // the position of the sent ones.
        ASSERT_EQ(entries.size(), s.messages.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].message, s.messages[i].first) << i;
            EXPECT_EQ(entries[i].wparam, s.messages[i].second) << i;
        }
        // Rows that expect no message stop here, because back() needs at least one entry.
        if (entries.empty()) continue;
        if (s.slots.empty()) {
            EXPECT_EQ(static_cast<int64_t>(entries.back().lparam), s.lparam);
        } else {
            // Each slot takes 8 bytes, so the four slots of "2517" need a request of exactly 32
            // bytes. The size check also catches a request that carries more than the row lists.
            ASSERT_EQ(entries.back().request.size(), s.slots.size() * 8);
            for (size_t i = 0; i < s.slots.size(); ++i)
                EXPECT_EQ(RequestValue<int64_t>(entries.back(), i * 8), s.slots[i]);
        }
    }
}

TEST(HostServices, TheFrameCommandTakesOneOfThreeForms) {
    TestHost host;
    struct Case {
        uint16_t a;
        int64_t value;
        int32_t mode;
        LRESULT answerTo7;
        std::vector<std::pair<WPARAM, LPARAM>> sent;
        int32_t result;
    };
    // The wparam carries `a` in its high word and the form in its low word: 3 * 65536 + 1 =
    // 196609, and likewise 196610 and 196614 for forms 2 and 6. The first message of the last two
    // rows is a plain 7 without `a`. Form 6 with the value follows only if that 7 is answered with
    // something other than 0.
    const Case cases[] = {
        {3, 0, 0, 1, {{196609, 0}}, 1},
        {3, 99, 1, 1, {{196610, 0}}, 1},
        {3, 99, 0, 1, {{7, 0}, {196614, 99}}, 1},
        {3, 99, 0, 0, {{7, 0}}, 0},
    };
    for (const Case& c : cases) {
        host.Trace().Clear();
        // The answer holds for each frame message of the row, so in the third row it is both the
        // go-ahead for 7 and the result of form 6.
        host->SetAnswer(kMsgFrameCommand, c.answerTo7);
        EXPECT_EQ(HostFrameCommand2017(c.a, c.value, c.mode), c.result);
        const auto sent = host.Trace().Of(kMsgFrameCommand);
        ASSERT_EQ(sent.size(), c.sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].wparam, c.sent[i].first);
            EXPECT_EQ(sent[i].lparam, c.sent[i].second);
        }
    }
}

// A window argument of 0 asks for the drawing's first window, and a window of the drawing asks for
// the one after it. With a single window the walk therefore ends after one step.
TEST(HostServices, TheWindowsOfADrawingAreWalkedFromOneOfThem) {
    TestHost host;
    HostDrawingSettings settings{};
    std::strcpy(settings.drawingName, "a");
    const uint64_t drawing = HostOpenDrawingWindow(&settings);
    ASSERT_NE(drawing, 0u);
    const uint64_t view = host->Drawings().Find(drawing)->view;
    EXPECT_EQ(HostFindDrawingWindow(drawing, 0), view);
    EXPECT_EQ(HostFindDrawingWindow(drawing, view), 0u);    // the one window has no next
    EXPECT_EQ(HostFindDrawingWindow(drawing, 0x1234), 0u);  // not among its windows
    EXPECT_EQ(HostFindDrawingWindow(0, 0), 0u);
    // Opening the drawing may leave messages of its own, so the trace is cleared to make the first
    // view message the one sent by the command.
    host.Trace().Clear();
    EXPECT_EQ(HostViewCommand9ForDrawing(drawing), 0);
    const auto nine = host.Trace().Of(kMsgViewFrame).at(0);
    EXPECT_EQ(nine.wparam, 9u);
    EXPECT_EQ(static_cast<uint64_t>(nine.lparam), view);
    // Created directly in the host's store, this drawing has no window to address. The command
    // returns 0 as it did before, so only the empty trace tells the two cases apart.
    const uint64_t bare = host->Drawings().Create("no window");
    host.Trace().Clear();
    EXPECT_EQ(HostViewCommand9ForDrawing(bare), 0);
    EXPECT_TRUE(host.Trace().Of(kMsgViewFrame).empty());
    EXPECT_EQ(HostGetEntityDrawing(0), 0u);
}

// The point, vector and segment calls convert the caller's own variables in place, while the
// record call converts a copy. Callers that reuse a point after its preview therefore see the
// scaled value.
TEST(HostServices, PreviewsConvertThePlugInsPointsWhenTheFlagsAskForIt) {
    TestHost host;
    host->Drawings().Create("a");
    // The factor is set while the flags are still 0, so the first preview shows that a scale alone
    // changes nothing.
    host->Coordinates().groupScale[0] = 2.0;
    GeoPoint point{1, 2};
    HostPreviewPoint(&point);
    EXPECT_EQ(point.x, 1.0);  // flags 0: no conversion
    host->Coordinates().flags = 1;
    HostPreviewPoint(&point);
    EXPECT_EQ(point.x, 2.0);
    EXPECT_EQ(point.y, 4.0);
    GeoPoint vector{3, 4};
    HostPreviewVector(&vector);
    EXPECT_EQ(vector.x, 6.0);
    EXPECT_EQ(vector.y, 8.0);
    GeoPoint first{1, 1}, second{2, 2};
    HostPreviewSegment(&first, &second);
    EXPECT_EQ(second.x, 4.0);
    // A point takes 16 bytes in the request, so offset 0 is the first x (1 * 2 = 2) and offset 16
    // the second x (2 * 2 = 4).
    const auto segment = host.Trace().Of(kMsgPreview).back();
    EXPECT_EQ(segment.wparam, 6u);
    EXPECT_EQ(RequestValue<double>(segment, 0), 2.0);
    EXPECT_EQ(RequestValue<double>(segment, 16), 4.0);
    uint8_t record[kHostPreviewRecordBytes] = {};
    const double at[2] = {5, 6};
    // The record's point starts at byte 2, which is not aligned for a double, hence the copy by
    // memcpy.
    std::memcpy(record + 2, at, sizeof at);
    HostPreviewRecord(record);
    EXPECT_EQ(std::memcmp(record + 2, at, sizeof at), 0);  // the caller's record is unchanged
    const auto shown = host.Trace().Of(kMsgPreview).back();
    EXPECT_EQ(shown.wparam, 2u);
    // The sent record carries the converted x, 5 * 2 = 10, at the same offset where the caller's
    // still reads 5.
    EXPECT_EQ(RequestValue<double>(shown, 2), 10.0);
    // Two points, one vector, one segment and one record make five previews, the unconverted first
    // one included.
    EXPECT_EQ(host->State().views.previews.size(), 5u);
}

TEST(HostServices, PointsOfTheActiveViewAreMovedByItsScreenPosition) {
    TestHost host;
    int32_t screen[2] = {7, 7};
    double point[2] = {9, 9};
    EXPECT_EQ(HostScreenToDrawing(screen, point), 0);  // no view
    // The output starts at 9, so 0 shows that a failed conversion clears the point instead of
    // leaving it alone.
    EXPECT_EQ(point[0], 0.0);
    HostDrawingSettings settings{};
    std::strcpy(settings.drawingName, "a");
    const uint64_t drawing = HostOpenDrawingWindow(&settings);
    ASSERT_NE(drawing, 0u);
    const auto view = reinterpret_cast<HWND>(host->Drawings().Find(drawing)->view);
    MoveWindow(view, 100, 50, 400, 300, FALSE);
    RECT rect{};
    // The view's corner is read back, so the expected values do not depend on where MoveWindow's
    // 100, 50 ends up on the screen.
    ASSERT_TRUE(GetWindowRect(view, &rect));
    const int32_t at[2] = {rect.left + 30, rect.top + 20};
    ASSERT_EQ(HostScreenToDrawing(at, point), 1);
    EXPECT_EQ(point[0], 30.0);
    // Screen y grows downwards and drawing y upwards: 20 pixels below the view's top edge become
    // -20. The way back must undo both the shift and the sign to reach the starting pixel.
    EXPECT_EQ(point[1], -20.0);
    ASSERT_EQ(HostDrawingPointToScreen(point, screen), 1);
    EXPECT_EQ(screen[0], at[0]);
    EXPECT_EQ(screen[1], at[1]);
}

TEST(HostServices, APostedCommandReachesTheHostWindowsQueue) {
    TestHost host;
    EXPECT_NE(HostPostCommand(4757), 0);
    MSG message{};
    // A posted message waits in the queue of the thread that owns the window, so the test has to
    // fetch it itself. The filter lets only WM_COMMAND through.
    ASSERT_TRUE(PeekMessageA(&message, host->Window(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(message.wParam, 4757u);
    EXPECT_EQ(message.lParam, 1);
    EXPECT_EQ(HostRecordValueAt4(nullptr), 0u);
    const uint8_t record[12] = {0, 0, 0, 0, 0x11, 0x22, 0, 0, 0, 0, 0, 0x80};
    // The eight bytes from offset 4 are read with the lowest first: 0x11 and 0x22 give 0x2211, and
    // 0x80 in byte 11 becomes the top byte. A null record gives 0 instead of being read.
    EXPECT_EQ(HostRecordValueAt4(record), 0x8000000000002211ull);
}

}  // namespace
