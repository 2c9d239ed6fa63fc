// The plug-in's entry against the substitute host: a refused command, the busy state around the
// dispatch, the import announcement, what is returned to the host (a command an exception stopped
// included), that no exception of the class library or the standard library escapes (a loop
// waiting for a person does), and that
// every host memory block is given back.
#include "conversion/conversion_command.h"
#include "host/host_messages.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/extr_cmd_dll.h"
#include "host/host_command_start.h"
#include "host/host_memory.h"
#include "hostsim/test_host.h"
#include "win32/ui_driver.h"

namespace {

class StartExtrCmdTest : public testing::Test {
protected:
    void TearDown() override { ConvSetCommandRuns(nullptr, nullptr); }

    int Start(int32_t commandId, const char* data = "") {
        host_->Command().commandId = commandId;
        host_.Trace().Clear();
        return ConvStartExtrCmd(host_->Window(), data);
    }
    std::vector<UINT> Messages() { return host_.Trace().Messages(); }
    // The long parameters of every 2158 (busy state) in order.
    std::vector<LPARAM> BusyStates() {
        std::vector<LPARAM> states;
        for (const hostsim::TraceEntry& e : host_.Trace().Of(kMsgSetCommandBusy)) {
            states.push_back(e.lparam);
        }
        return states;
    }
    size_t IndexOf(UINT message) {
        const std::vector<UINT> all = Messages();
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == message) {
                return i;
            }
        }
        return all.size();
    }

    hostsim::TestHost host_;
};

TEST_F(StartExtrCmdTest, ARefusedCommandReturnsZeroAndSendsNothingAfterTheConfirmation) {
    host_->Command().refuseCommands = true;
    EXPECT_EQ(Start(kCmdJwImport), 0);
    EXPECT_EQ(Messages(), (std::vector<UINT>{kMsgGetCommandId, kMsgConfirmCommand}));
}

TEST_F(StartExtrCmdTest, AnotherCommandIdReturnsZeroBetweenBusyOnAndOff) {
    EXPECT_EQ(Start(4758), 0);
    EXPECT_EQ(BusyStates(), (std::vector<LPARAM>{1, 0}));
    EXPECT_TRUE(host_.Trace().Of(kMsgAnnounceImport).empty());
    EXPECT_EQ(ConvGetApp(), ConvGetModuleApp());
}

struct DispatchCase {
    int32_t commandId;
    int runResult;   // what the installed command body returns
    int hostResult;  // what StartExtrCmd gives the host
    int mode;        // the application object's mode afterwards
    bool announced;  // message 2008 sent before the body
};

class StartExtrCmdDispatch : public StartExtrCmdTest, public testing::WithParamInterface<DispatchCase> {};

int g_runResult = 0;
int g_runCalls = 0;
int RecordRun(ConversionCommand&, const char*) {
    ++g_runCalls;
    return g_runResult;
}

TEST_P(StartExtrCmdDispatch, RunsTheCommandOfTheIdAndMapsItsResult) {
    const DispatchCase& c = GetParam();
    g_runResult = c.runResult;
    g_runCalls = 0;
    ConvSetCommandRuns(&RecordRun, &RecordRun);
    EXPECT_EQ(Start(c.commandId), c.hostResult);
    EXPECT_EQ(g_runCalls, 1);
    EXPECT_EQ(ConvGetApp()->GetMode(), c.mode);
    EXPECT_EQ(BusyStates(), (std::vector<LPARAM>{1, 0}));
    EXPECT_EQ(host_.Trace().Of(kMsgConfirmCommand).size(), 2u);   // confirmed at the entry and at the dispatch
    EXPECT_EQ(host_.Trace().Of(kMsgFetchTolerances).size(), 2u);  // tolerances bound at both
    const auto announce = host_.Trace().Of(kMsgAnnounceImport);
    EXPECT_EQ(!announce.empty(), c.announced);
    if (c.announced) {
        EXPECT_EQ(announce[0].wparam, 1u);
        EXPECT_LT(IndexOf(kMsgAnnounceImport), Messages().size());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartExtrCmdDispatch,
                         testing::Values(DispatchCase{kCmdJwImport, 1, 1, 0, true},   // file dialog ended with OK
                                         DispatchCase{kCmdJwImport, -1, 1, 0, true},  // cancelled
                                         DispatchCase{kCmdJwImport, 0, 0, 0, true},   // rule sheet only
                                         DispatchCase{kCmdJwExport, 1, 1, 1, false},
                                         DispatchCase{kCmdJwExport, -1, 1, 1, false},
                                         DispatchCase{kCmdJwExport, 0, 0, 1, false}));

// Empty data opens the command's file dialog; a person who cancels it ends the command as
// cancelled (-1 to the command, 1 to the host).
TEST_F(StartExtrCmdTest, ACancelledFileDialogEndsTheCommandAsCancelled) {
    Win32FunctionDriver cancel([](HWND dialog) { return Win32Click(::GetDlgItem(dialog, IDCANCEL)) != FALSE; });
    Win32UserDriver* previous = Win32SetUserDriver(&cancel);
    EXPECT_EQ(Start(kCmdJwImport), 1);
    EXPECT_EQ(Start(kCmdJwExport), 1);
    Win32SetUserDriver(previous);
}

int LeakBlocksAndThrow(ConversionCommand&, const char*) {
    for (int i = 0; i < 3; ++i) {
        HostAllocMemory(64);
    }
    throw std::runtime_error("escapes the command body");
}

int LeakBlocks(ConversionCommand&, const char*) {
    for (int i = 0; i < 5; ++i) {
        HostAllocMemory(16);
    }
    return 1;
}

TEST_F(StartExtrCmdTest, EveryRecordedBlockIsGivenBackAtTheEnd) {
    ConvSetCommandRuns(&LeakBlocks, &LeakBlocks);
    EXPECT_EQ(Start(kCmdJwImport), 1);
    EXPECT_EQ(host_->Memory().LiveCount(), 0u);
    EXPECT_EQ(g_hostBlockTable.slots, nullptr);
    EXPECT_TRUE(host_.Trace().Diagnostics().empty());
}

int LeakBlocksAndThrowArchive(ConversionCommand&, const char*) {
    HostAllocMemory(64);
    AfxThrowArchiveException(CArchiveException::badSchema, "b.jww");
}

int LeakBlocksAndRunOutOfMemory(ConversionCommand&, const char*) {
    HostAllocMemory(64);
    throw std::bad_alloc();
}

int LeakBlocksAndThrowMemory(ConversionCommand&, const char*) {
    HostAllocMemory(64);
    AfxThrowMemoryException();
}

struct EscapeCase {
    ConvCommandRun run;
    const char* traced;  // what the debug output says
    int32_t result;      // what the host is told
};

class StartExtrCmdEscape : public StartExtrCmdTest, public testing::WithParamInterface<EscapeCase> {};

TEST_P(StartExtrCmdEscape, NeverLeavesTheEntryAndIsWrittenToTheDebugOutput) {
    ConvSetCommandRuns(GetParam().run, GetParam().run);
    int result = -5;
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(result = Start(kCmdJwExport));
    const std::string traced = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, GetParam().result);
    EXPECT_EQ(BusyStates(), (std::vector<LPARAM>{1, 0}));
    EXPECT_EQ(host_->Memory().LiveCount(), 0u);
    EXPECT_EQ(traced, std::string("Xandrel: the command stopped: ") + GetParam().traced + "\n");
}

// A command an exception stopped tells the host so, with memory the system did not give apart
// from every other fault: what it made is no result.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartExtrCmdEscape,
    testing::Values(EscapeCase{&LeakBlocksAndThrow, "escapes the command body", kCommandStoppedOnAFault},
                    EscapeCase{&LeakBlocksAndThrowArchive, "CArchiveException: Unexpected schema in archive: b.jww",
                               kCommandStoppedOnAFault},
                    EscapeCase{&LeakBlocksAndRunOutOfMemory, "std::bad_alloc", kCommandStoppedOutOfMemory},
                    EscapeCase{&LeakBlocksAndThrowMemory, "CMemoryException", kCommandStoppedOutOfMemory}));

// A dialog that waits for a person when no driver stands in for one is a fault of whoever runs
// the plug-in, not of a file: it leaves the entry as it was raised.
int WaitForAPerson(ConversionCommand&, const char*) {
    MSG msg;
    ::GetMessageA(&msg, nullptr, 0, 0);
    return 1;
}

TEST_F(StartExtrCmdTest, ALoopWaitingWithoutADriverLeavesTheEntry) {
    ConvSetCommandRuns(&WaitForAPerson, &WaitForAPerson);
    Win32UserDriver* previous = Win32SetUserDriver(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_THROW(Start(kCmdJwImport), Win32NoInputError);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("waits with no user driver"), std::string::npos);
    Win32SetUserDriver(previous);
    HostFreeAllMemory();
}

}  // namespace
