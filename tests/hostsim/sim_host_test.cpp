// The substitute host at its message boundary: dispatch by number, the trace of requests as they
// were sent, unhandled messages, fixed answers, and the failure answer with a diagnostic for
// every kind of misuse (unknown handles, freed blocks, null or malformed requests).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/host_coordinates.h"
#include "host/host_drawing_blocks.h"
#include "host/host_layers.h"
#include "host/host_messages.h"
#include "host/host_style_records.h"
#include "host/host_transport.h"
#include "hostsim/sim_host.h"
#include "hostsim/test_host.h"

namespace {

using hostsim::RequestValue;
using hostsim::SimHost;

LRESULT Send(SimHost& host, UINT message, WPARAM wparam, LPARAM lparam) {
    return SendMessageA(host.Window(), message, wparam, lparam);
}

LPARAM Address(const void* pointer) { return reinterpret_cast<LPARAM>(pointer); }

bool HasDiagnostic(SimHost& host, const std::string& part) {
    for (const std::string& line : host.Trace().Diagnostics()) {
        if (line.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(SimHostWindow, IsFoundByItsClassName) {
    SimHost host;
    EXPECT_EQ(FindWindowA("KORVAN", nullptr), host.Window());
}

TEST(SimHostDispatch, AMessageWithoutAHandlerAnswers0AndIsRecordedUnhandled) {
    SimHost host;
    EXPECT_EQ(Send(host, 2599, 3, 4), 0);
    ASSERT_EQ(host.Trace().Entries().size(), 1u);
    const auto& entry = host.Trace().Entries()[0];
    EXPECT_FALSE(entry.handled);
    EXPECT_EQ(entry.wparam, 3u);
    EXPECT_EQ(entry.lparam, 4);
    EXPECT_EQ(host.Trace().Unhandled(), std::vector<UINT>{2599});
}

TEST(SimHostDispatch, MessagesOutsideTheHostRangeAreNotTraced) {
    SimHost host;
    Send(host, WM_USER + 3, 0, 0);
    EXPECT_TRUE(host.Trace().Entries().empty());
}

TEST(SimHostDispatch, AFixedAnswerReplacesTheHandler) {
    SimHost host;
    host.Command().commandId = 4756;
    host.SetAnswer(kMsgGetCommandId, 99);
    EXPECT_EQ(Send(host, kMsgGetCommandId, 0, 0), 99);
    host.ClearAnswer(kMsgGetCommandId);
    EXPECT_EQ(Send(host, kMsgGetCommandId, 0, 0), 4756);
}

// A window of the test's own, made a child of a drawing's view: when the view goes with its
// drawing, the window sends host messages while the host's handler of the closing still runs,
// and may then fail with an exception.
SimHost* g_sendingHost = nullptr;
bool g_failAfterSending = false;
LRESULT CALLBACK SendsWhenDestroyed(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY && g_sendingHost) {
        HostPointRequest request = {1.0, 2.0, 1};
        EXPECT_EQ(Send(*g_sendingHost, kMsgConvertPoint, 0x8000, Address(&request)), 1);
        Send(*g_sendingHost, kMsgGetCurrentDrawing, 0, 0);
        if (g_failAfterSending) throw std::runtime_error("the window's procedure fails");
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// A drawing shown in a view that holds a window of SendsWhenDestroyed.
LRESULT DrawingWithSendingWindow(SimHost& host) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = SendsWhenDestroyed;
    wc.lpszClassName = "SimHostTestSends";
    RegisterClassA(&wc);  // the first call registers it
    const LRESULT drawing = Send(host, kMsgCreateDrawing, 0, 0);
    const LRESULT view = Send(host, kMsgNewViewWindow, 1, 0);
    EXPECT_EQ(Send(host, kMsgAttachDrawing, static_cast<WPARAM>(view), drawing), 1);
    EXPECT_NE(CreateWindowExA(0, "SimHostTestSends", "", WS_CHILD, 0, 0, 1, 1, reinterpret_cast<HWND>(view), nullptr,
                              nullptr, nullptr),
              nullptr);
    return drawing;
}

// Messages sent while a handler runs are answered in calls of their own: each is traced with its
// own parameters and request, and the message being answered keeps its own.
TEST(SimHostDispatch, AMessageSentWhileAHandlerRunsIsAnsweredOnItsOwn) {
    SimHost host;
    for (int round = 0; round < 2; ++round) {  // the second round reuses the calls of the first
        SCOPED_TRACE(round);
        const LRESULT drawing = DrawingWithSendingWindow(host);
        host.Trace().Clear();
        g_sendingHost = &host;
        EXPECT_EQ(Send(host, kMsgCloseDrawing, 0, drawing), 1);
        g_sendingHost = nullptr;
        EXPECT_EQ(host.Trace().Messages(),
                  (std::vector<UINT>{kMsgConvertPoint, kMsgGetCurrentDrawing, kMsgCloseDrawing}));
        const auto& entries = host.Trace().Entries();
        EXPECT_EQ(entries[0].wparam, 0x8000u);
        EXPECT_EQ(RequestValue<double>(entries[0], 8), 2.0);
        EXPECT_TRUE(entries[1].request.empty());
        EXPECT_EQ(entries[2].lparam, drawing);
        EXPECT_TRUE(entries[2].request.empty());
        EXPECT_EQ(entries[2].answer, 1);
        EXPECT_TRUE(host.Trace().Diagnostics().empty());
    }
}

// A window procedure that fails with an exception while a handler runs (a dialog that waits for
// input that can never come) leaves the host answering every later message as before.
TEST(SimHostDispatch, AnExceptionThroughAHandlerLeavesTheHostAnswering) {
    SimHost host;
    host.Trace().SetRecording(false);
    const LRESULT drawing = DrawingWithSendingWindow(host);
    g_sendingHost = &host;
    g_failAfterSending = true;
    EXPECT_THROW(Send(host, kMsgCloseDrawing, 0, drawing), std::runtime_error);
    g_failAfterSending = false;
    g_sendingHost = nullptr;
    host.Trace().SetRecording(true);
    host.Trace().Clear();
    HostPointRequest request = {3.0, 4.0, 1};
    EXPECT_EQ(Send(host, kMsgConvertPoint, 0x8000, Address(&request)), 1);
    EXPECT_EQ(Send(host, kMsgCloseDrawing, 0, drawing), 0) << "the drawing went before the failure";
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgConvertPoint, kMsgCloseDrawing}));
    EXPECT_EQ(RequestValue<double>(host.Trace().Entries()[0], 0), 3.0);
    EXPECT_EQ(host.Trace().Diagnostics(), std::vector<std::string>{"2027: unknown drawing"});
    host.Trace().Clear();
    const LRESULT next = DrawingWithSendingWindow(host);
    host.Trace().Clear();
    g_sendingHost = &host;
    EXPECT_EQ(Send(host, kMsgCloseDrawing, 0, next), 1);
    g_sendingHost = nullptr;
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgConvertPoint, kMsgGetCurrentDrawing, kMsgCloseDrawing}));
}

TEST(SimHostTrace, KeepsTheRequestAsItWasWhenSent) {
    SimHost host;
    host.Coordinates().groupScale[1] = 10.0;
    HostPointRequest request = {1.0, 2.0, 1};
    EXPECT_EQ(Send(host, kMsgConvertPoint, 0x8000, Address(&request)), 1);
    EXPECT_EQ(request.x, 10.0);
    const auto& entry = host.Trace().Entries()[0];
    EXPECT_EQ(RequestValue<double>(entry, 0), 1.0);
    EXPECT_EQ(RequestValue<uint16_t>(entry, 16), 1);
}

TEST(SimHostTrace, RecordingOffStillCountsAndKeepsWhatWentWrong) {
    SimHost host;
    host.Trace().SetRecording(false);
    Send(host, kMsgGetCurrentDrawing, 0, 0);
    Send(host, kMsgFreeBlock, 0, 0x1234);
    Send(host, 2599, 0, 0);  // no handler
    EXPECT_EQ(host.Trace().MessageCount(), 3u);
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgFreeBlock, 2599}));
    EXPECT_EQ(host.Trace().Unhandled(), std::vector<UINT>{2599});
}

TEST(SimHostRequests, ANullRequestRecordGetsTheFailureAnswer) {
    SimHost host;
    for (UINT message :
         {kMsgConvertPoint, kMsgConvertLength, kMsgReadDrawingSettings, kMsgWriteDrawingSettings, kMsgReadLayerTable,
          kMsgReadLayerSettings, kMsgGetCurrentAttributes, kMsgSetCurrentTextAttributes, kMsgFetchTolerances}) {
        host.Trace().Clear();
        EXPECT_EQ(Send(host, message, 0, 0), 0) << message;
        EXPECT_TRUE(HasDiagnostic(host, "null request")) << message;
    }
}

// Handlers read their request only through the call, which refuses every read past its end: the
// read gives 0, the diagnostic names the bytes, and the answer becomes the message's failure
// answer.
TEST(SimHostRequests, AReadPastTheRequestIsMisuseNeverAnOutOfBoundsRead) {
    const uint64_t pair[2] = {7, 9};
    hostsim::HostCall call(kMsgAppendToList, 0, Address(pair), 1);
    ASSERT_TRUE(call.TakeRequest(sizeof pair));
    EXPECT_EQ(call.Slot(1), 9u);
    EXPECT_FALSE(call.overrun);
    EXPECT_EQ(call.Value<uint32_t>(14), 0u);
    EXPECT_TRUE(call.overrun);
    EXPECT_EQ(call.diagnostic, "2064: read of bytes 14 to 18 past the request of 16 bytes");
    EXPECT_EQ(call.Slot(2), 0u);
    EXPECT_EQ(call.diagnostic, "2064: read of bytes 14 to 18 past the request of 16 bytes") << "the first is kept";

    hostsim::HostCall empty(kMsgGroupName, 0, 0);
    EXPECT_FALSE(empty.TakeRequest(16));
    EXPECT_EQ(empty.diagnostic, "2182: null request record");
}

// A request longer than the call keeps in place is read to its end and no further, and a short
// one taken after it is read from its own bytes.
TEST(SimHostRequests, RequestsOfAnySizeAreReadToTheirEndOnly) {
    uint8_t record[100];
    for (size_t i = 0; i < sizeof record; ++i) {
        record[i] = static_cast<uint8_t>(i);
    }
    hostsim::HostCall call(kMsgAppendToList, 0, Address(record), 1);
    ASSERT_TRUE(call.TakeRequest(sizeof record));
    EXPECT_EQ(call.request.size(), 100u);
    EXPECT_EQ(call.Value<uint32_t>(96), 0x63626160u);
    EXPECT_FALSE(call.overrun);
    EXPECT_EQ(call.Value<uint64_t>(96), 0u);
    EXPECT_EQ(call.diagnostic, "2064: read of bytes 96 to 104 past the request of 100 bytes");

    const uint64_t pair[2] = {7, 9};
    call.Renew(kMsgAppendToList, 0, Address(pair), 1);
    ASSERT_TRUE(call.TakeRequest(sizeof pair));
    EXPECT_EQ(call.Slot(1), 9u);
    EXPECT_FALSE(call.overrun);
    EXPECT_EQ(call.Value<uint8_t>(16), 0u);
    EXPECT_EQ(call.diagnostic, "2064: read of bytes 16 to 17 past the request of 16 bytes");
}

// Each message's trace entry holds its own request as it was sent, whether the request is long
// (a line type of 384 bytes, which its handler then changes in place) or short, in any order.
TEST(SimHostRequests, RequestsOfAnySizeAreTracedAsSent) {
    SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        HostLineTypeRequest type{};
        type.drawing = drawing;
        type.index = 0xEE;
        type.value = static_cast<uint16_t>(7 + round);
        std::memset(type.pattern, 0x30 + round, sizeof type.pattern);
        const char* name = round == 0 ? "dash" : "dot";
        std::memcpy(type.name, name, std::strlen(name) + 1);
        const auto* typeBytes = reinterpret_cast<const uint8_t*>(&type);
        const std::vector<uint8_t> typeSent(typeBytes, typeBytes + sizeof type);
        HostPointRequest point = {1.0 + round, 2.0, 1};
        const auto* pointBytes = reinterpret_cast<const uint8_t*>(&point);
        const std::vector<uint8_t> pointSent(pointBytes, pointBytes + sizeof point);

        host.Trace().Clear();
        EXPECT_EQ(Send(host, kMsgConvertPoint, 0x8000, Address(&point)), 1);
        EXPECT_EQ(Send(host, kMsgDefineLineType, 0, Address(&type)), 0);
        EXPECT_NE(type.index, 0xEE) << "the handler answers in the record";
        EXPECT_EQ(Send(host, kMsgConvertPoint, 0x8000, Address(&point)), 1);
        const auto& entries = host.Trace().Entries();
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].request, pointSent);
        EXPECT_EQ(entries[1].request, typeSent);
        EXPECT_EQ(entries[2].request, pointSent);
    }
}

TEST(SimHostRequests, AnUnknownDrawingHandleGetsTheFailureAnswer) {
    SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    auto table = std::make_unique<HostLayerTable>();
    HostDrawingBlockRequest pair = {drawing + 1, reinterpret_cast<uint64_t>(table.get())};
    for (UINT message : {kMsgReadDrawingSettings, kMsgWriteDrawingSettings, kMsgReadLayerTable, kMsgWriteLayerTable,
                         kMsgReadDrawingBlock2111, kMsgWriteDrawingBlock2116}) {
        host.Trace().Clear();
        EXPECT_EQ(Send(host, message, 0, Address(&pair)), 0) << message;
        EXPECT_TRUE(HasDiagnostic(host, "unknown drawing")) << message;
    }
    pair = {drawing, 0};
    EXPECT_EQ(Send(host, kMsgReadLayerTable, 0, Address(&pair)), 0);
    EXPECT_TRUE(HasDiagnostic(host, "null block buffer"));
}

TEST(SimHostRequests, AClosedDrawingIsUnknownFromThenOn) {
    SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    EXPECT_EQ(Send(host, kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing)), 1);
    EXPECT_EQ(host.Drawings().Current(), 0u);
    EXPECT_EQ(Send(host, kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing)), 0);
    EXPECT_TRUE(HasDiagnostic(host, "2027: unknown drawing"));
    HostDrawingSettings settings{};
    HostDrawingBlockRequest pair = {drawing, reinterpret_cast<uint64_t>(&settings)};
    EXPECT_EQ(Send(host, kMsgReadDrawingSettings, 0, Address(&pair)), 0);
}

TEST(SimHostRequests, ViewsAndDrawingsAreCheckedWhenTheyComeBack) {
    SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    const LRESULT view = Send(host, kMsgNewViewWindow, 1, 0);
    ASSERT_NE(view, 0);
    EXPECT_TRUE(IsWindow(reinterpret_cast<HWND>(view)));
    EXPECT_EQ(Send(host, kMsgAttachDrawing, static_cast<WPARAM>(drawing), static_cast<LPARAM>(drawing)), 0);
    EXPECT_TRUE(HasDiagnostic(host, "1797: unknown view"));
    EXPECT_EQ(Send(host, kMsgAttachDrawing, static_cast<WPARAM>(view), 12345), 0);
    EXPECT_TRUE(HasDiagnostic(host, "1797: unknown drawing"));
    EXPECT_EQ(Send(host, kMsgActivateView, 0, static_cast<LPARAM>(drawing)), 0);
    EXPECT_TRUE(HasDiagnostic(host, "1704: unknown view"));
    EXPECT_EQ(Send(host, kMsgAttachDrawing, static_cast<WPARAM>(view), static_cast<LPARAM>(drawing)), 1);
    EXPECT_EQ(Send(host, kMsgCloseDrawing, 0, static_cast<LPARAM>(drawing)), 1);
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(view))) << "closing a drawing closes its window";
}

TEST(SimHostRequests, ActivatingAViewMakesItsDrawingCurrent) {
    SimHost host;
    const uint64_t first = host.Drawings().Create("a");
    const LRESULT view = Send(host, kMsgNewViewWindow, 1, 0);
    Send(host, kMsgAttachDrawing, static_cast<WPARAM>(view), static_cast<LPARAM>(first));
    host.Drawings().Create("b");
    EXPECT_EQ(Send(host, kMsgActivateView, 0, view), 1);
    EXPECT_EQ(host.Drawings().Current(), first);
}

TEST(SimHostRequests, ARecordOfNoKnownTypeGetsTheFailureAnswer) {
    SimHost host;
    uint8_t record[228] = {};
    record[16] = 9;
    EXPECT_EQ(Send(host, kMsgConvertRecord, 0x8001, Address(record)), 0);
    EXPECT_TRUE(HasDiagnostic(host, "2198: record of unknown type 9"));
    EXPECT_EQ(host.Trace().Entries()[0].request.size(), 18u);
}

TEST(SimHostRequests, PointsAndLengthsOfAGroupTheHostDoesNotHaveAreRefused) {
    SimHost host;
    HostPointRequest point = {1.0, 2.0, 68};
    EXPECT_EQ(Send(host, kMsgConvertPoint, 0x8000, Address(&point)), 0);
    EXPECT_EQ(point.x, 1.0);
    double length = 1;
    HostLengthRequest request = {90, reinterpret_cast<uint64_t>(&length)};
    EXPECT_EQ(Send(host, kMsgConvertLength, 2, Address(&request)), 0);
    request = {0, 0};
    EXPECT_EQ(Send(host, kMsgConvertLength, 2, Address(&request)), 0);
    EXPECT_TRUE(HasDiagnostic(host, "2195: no layer group 68"));
    EXPECT_TRUE(HasDiagnostic(host, "2197: no layer group 90"));
    EXPECT_TRUE(HasDiagnostic(host, "2197: null length address"));
}

TEST(SimHostCommand, ConfirmsOnlyTheRunningCommand) {
    SimHost host;
    host.Command().commandId = 4757;
    EXPECT_EQ(Send(host, kMsgConfirmCommand, 0, 4757), 1);
    EXPECT_EQ(Send(host, kMsgConfirmCommand, 0, 4756), 0);
    EXPECT_TRUE(HasDiagnostic(host, "1772: command 4756 is not the running command 4757"));
    host.Command().refuseCommands = true;
    EXPECT_EQ(Send(host, kMsgConfirmCommand, 0, 4757), 0);
}

TEST(SimHostCommand, SizeModeTakesOnly1Or2) {
    SimHost host;
    EXPECT_EQ(Send(host, kMsgSizeMode, 1, 3), 0);
    EXPECT_EQ(Send(host, kMsgSizeMode, 0, 0), 1);
    EXPECT_EQ(Send(host, kMsgSizeMode, 1, 2), 1);
    EXPECT_EQ(Send(host, kMsgSizeMode, 0, 0), 2);
    EXPECT_TRUE(HasDiagnostic(host, "1860: size mode must be 1 or 2"));
}

TEST(SimHostCommand, SettingTheCurrentLayerNeedsADrawing) {
    SimHost host;
    EXPECT_EQ(Send(host, kMsgSetCurrentGroupAndLayer, 35, 0), 0);
    EXPECT_TRUE(HasDiagnostic(host, "1955: no current drawing"));
    const uint64_t drawing = host.Drawings().Create("a");
    EXPECT_EQ(Send(host, kMsgSetCurrentGroupAndLayer, 1072, 0), 0);
    EXPECT_EQ(Send(host, kMsgSetCurrentGroupAndLayer, 35, 0), 1);
    EXPECT_EQ(host.Drawings().Find(drawing)->layers->currentLayer, 35);
    EXPECT_EQ(host.Drawings().Find(drawing)->layerSettings->currentLayer, 35);
}

// The layer table and the layer settings show one layer state: a write through either is read
// through both, a long settings name whole in the settings and cut to 31 bytes in the table.
TEST(SimHostLayers, TheTableAndTheSettingsAreViewsOfOneState) {
    hostsim::TestHost host;
    host->Drawings().Create("a");
    auto settings = std::make_unique<HostLayerSettingsBlock>();
    auto table = std::make_unique<HostLayerTable>();
    ASSERT_TRUE(HostReadLayerSettings(settings.get()));
    const std::string longName(40, 'n');
    settings->currentLayer = 37;
    settings->shown[2] = 0x0F0F;
    settings->groupScales[2] = 0.5;
    std::strcpy(settings->names[37], longName.c_str());
    ASSERT_TRUE(HostWriteLayerSettings(settings.get()));
    EXPECT_EQ(HostGetCurrentLayer(), 37);
    ASSERT_TRUE(HostReadLayerTable(table.get()));
    const uint16_t shown = table->shown[2];
    const double scale = table->groupScales[2];  // packed: read out first
    EXPECT_EQ(shown, 0x0F0F);
    EXPECT_EQ(scale, 0.5);
    EXPECT_EQ(std::string(table->names[37]), longName.substr(0, 31));

    // Written back unchanged, the table keeps the long name; a new table name replaces it.
    ASSERT_TRUE(HostWriteLayerTable(table.get()));
    ASSERT_TRUE(HostReadLayerSettings(settings.get()));
    EXPECT_EQ(std::string(settings->names[37]), longName);
    std::strcpy(table->names[37], "short");
    table->currentLayer = 5;
    ASSERT_TRUE(HostWriteLayerTable(table.get()));
    ASSERT_TRUE(HostReadLayerSettings(settings.get()));
    EXPECT_EQ(std::string(settings->names[37]), "short");
    const uint16_t current = settings->currentLayer;
    EXPECT_EQ(current, 5);

    // A table read before the settings are written (and so already made) follows them too.
    host->Drawings().Create("b");
    ASSERT_TRUE(HostReadLayerTable(table.get()));
    ASSERT_TRUE(HostReadLayerSettings(settings.get()));
    std::strcpy(settings->names[12], "twelve");
    settings->editable[0] = 0x00FF;
    ASSERT_TRUE(HostWriteLayerSettings(settings.get()));
    ASSERT_TRUE(HostReadLayerTable(table.get()));
    const uint16_t editable = table->editable[0];
    EXPECT_EQ(editable, 0x00FF);
    EXPECT_EQ(std::string(table->names[12]), "twelve");
}

// The host keeps the layer settings it is given byte for byte: bytes after a name's end, a name
// that fills its whole field and a field cleared again all come back as they were written.
TEST(SimHostLayers, TheSettingsComeBackByteForByte) {
    hostsim::TestHost host;
    host->Drawings().Create("a");
    auto written = std::make_unique<HostLayerSettingsBlock>();
    ASSERT_TRUE(HostReadLayerSettings(written.get()));
    std::memcpy(written->names[3], "ab\0cd", 5);                          // bytes after the end
    std::memset(written->names[1071], 'z', sizeof written->names[1071]);  // no terminator
    std::memcpy(written->names[4], "x", 1);
    ASSERT_TRUE(HostWriteLayerSettings(written.get()));
    std::memset(written->names[4], 0, sizeof written->names[4]);  // cleared again
    ASSERT_TRUE(HostWriteLayerSettings(written.get()));
    auto read = std::make_unique<HostLayerSettingsBlock>();
    std::memset(read.get(), 0xEE, sizeof *read);
    ASSERT_TRUE(HostReadLayerSettings(read.get()));
    EXPECT_EQ(std::memcmp(read.get(), written.get(), sizeof *read), 0);
}

// The host looks at the names a layer group at a time: a group whose names are all cleared at
// once loses every one of them, a name at the edge of the next group stays.
TEST(SimHostLayers, AGroupClearedAtOnceLosesItsNames) {
    hostsim::TestHost host;
    const uint64_t drawing = host->Drawings().Create("a");
    auto written = std::make_unique<HostLayerSettingsBlock>();
    ASSERT_TRUE(HostReadLayerSettings(written.get()));
    for (const int n : {80, 95, 96}) std::strcpy(written->names[n], ("name" + std::to_string(n)).c_str());
    ASSERT_TRUE(HostWriteLayerSettings(written.get()));
    std::memset(written->names[80], 0, sizeof written->names[80] * 16);  // all of group 5
    ASSERT_TRUE(HostWriteLayerSettings(written.get()));
    const auto& names = host->Drawings().Find(drawing)->layerSettings->Names();
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(names.count(96), 1u);
    auto read = std::make_unique<HostLayerSettingsBlock>();
    std::memset(read.get(), 0xEE, sizeof *read);
    ASSERT_TRUE(HostReadLayerSettings(read.get()));
    EXPECT_EQ(std::memcmp(read.get(), written.get(), sizeof *read), 0);
}

}  // namespace
