// The korvan path end to end: a plug-in library loaded by name runs the command start sequence
// in the substitute host, in process and through the korvan program.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "host/host_messages.h"
#include "hostsim/korvan_edit_verb.h"
#include "hostsim/plugin_runner.h"
#include "hostsim/sim_host.h"
#include "korvan_program.h"
#include "scratch_files.h"

namespace {

using hostsim::CommandReport;
using hostsim::SimHost;

const char* const kPlugin = "korvan_test_plugin";

TEST(KorvanPath, APluginCommandRunsTheStartSequenceAndLeavesNoRecordedBlock) {
    SimHost host;
    const CommandReport report = hostsim::RunPluginCommand(host, kPlugin, 4756, "blocks=3 loose=0");
    ASSERT_TRUE(report.loaded);
    ASSERT_TRUE(report.entryFound);
    EXPECT_EQ(report.result, 103);
    EXPECT_EQ(report.leftoverBlocks, 0u);
    EXPECT_TRUE(report.diagnostics.empty());
    EXPECT_TRUE(report.unhandled.empty());
    const std::vector<UINT> messages = host.Trace().Messages();
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(std::vector<UINT>(messages.begin(), messages.begin() + 4),
              (std::vector<UINT>{kMsgGetCommandId, kMsgConfirmCommand, kMsgFetchTolerances, kMsgQueryStartValue}));
    EXPECT_EQ(host.Trace().Of(kMsgConfirmCommand)[0].lparam, 4756);
    EXPECT_EQ(host.Tolerance().distanceSet, 1) << "the plug-in wrote through the bound record";
    EXPECT_EQ(host.Command().busy, 0);
}

TEST(KorvanPath, BlocksThePluginLeavesOutsideTheTableAreReported) {
    SimHost host;
    const CommandReport report = hostsim::RunPluginCommand(host, kPlugin, 4757, "blocks=1 loose=2");
    EXPECT_EQ(report.result, 101);
    EXPECT_EQ(report.leftoverBlocks, 2u);
    ASSERT_EQ(report.diagnostics.size(), 2u);
    EXPECT_NE(report.diagnostics[0].find("left over"), std::string::npos);
}

// Each command's report names the messages without a handler that it sent, not an earlier
// command's in the same host.
TEST(KorvanPath, UnhandledMessagesAreReportedPerCommand) {
    SimHost host;
    const CommandReport first = hostsim::RunPluginCommand(host, kPlugin, 4756, "unhandled blocks=0");
    EXPECT_EQ(first.unhandled, std::vector<UINT>{2599});
    const CommandReport second = hostsim::RunPluginCommand(host, kPlugin, 4756, "blocks=0");
    EXPECT_TRUE(second.unhandled.empty());
}

// An editing verb adds what the host found to its line, and that fails the verb.
TEST(KorvanPath, AnEditingVerbReportsMessagesWithoutAHandler) {
    struct Result {
        int status;
        std::string message;
        bool made = true;
    };
    ::testing::internal::CaptureStdout();
    const int status = hostsim::RunKorvanEditVerb(hostsim::KorvanStoreOptions{}, "edit", [](SimHost& host) {
        SendMessageA(host.Window(), 2599, 0, 0);
        SendMessageA(host.Window(), 2599, 0, 0);
        return Result{0, "done"};
    });
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(output, "edit: done; host message 2599 reached no handler\n");
}

TEST(KorvanPath, ARefusedCommandReturns0) {
    SimHost host;
    host.Command().refuseCommands = true;
    const CommandReport report = hostsim::RunPluginCommand(host, kPlugin, 4756, "blocks=1");
    EXPECT_EQ(report.result, 0);
    EXPECT_EQ(report.messages, 2u);
}

TEST(KorvanPath, AMissingLibraryIsReportedNotLoaded) {
    SimHost host;
    const CommandReport report = hostsim::RunPluginCommand(host, "no_such_plugin", 4756, "");
    EXPECT_FALSE(report.loaded);
}

std::pair<std::string, int> RunKorvan(const std::string& arguments) { return korvan_program::Run(arguments); }

TEST(KorvanProgram, RunsAPluginCommandAndReportsIt) {
    const auto [output, status] = RunKorvan("run --plugin korvan_test_plugin --command 4756 --data \"blocks=2\"");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("command 4756: result 102"), std::string::npos) << output;
    EXPECT_NE(output.find("host memory left over: 0 block(s)"), std::string::npos) << output;
}

TEST(KorvanProgram, ReportsLeftoversAndFailsOnThem) {
    const auto [output, status] = RunKorvan("run --plugin korvan_test_plugin --data \"blocks=0 loose=1\"");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("host memory left over: 1 block(s)"), std::string::npos) << output;
    EXPECT_NE(output.find("diagnostic: command end"), std::string::npos) << output;
}

// A message the host has no handler for is reported and fails the run, for the developer's run
// and for a user's import alike.
TEST(KorvanProgram, MessagesWithoutAHandlerAreReportedAndFailTheRun) {
    const auto [output, status] = RunKorvan("run --plugin korvan_test_plugin --data \"blocks=0 unhandled\"");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("host messages: "), std::string::npos) << output;
    EXPECT_NE(output.find("host message 2599 reached no handler (1 time)"), std::string::npos) << output;

    const std::string drawing = scratch_files::Path("path", "unhandled.jww");
    std::FILE* file = std::fopen(drawing.c_str(), "w");
    std::fputs("JwwData.", file);  // begins as a drawing does; the test plug-in reads no further
    std::fclose(file);
    const auto [import, importStatus] = RunKorvan("import --plugin korvan_test_plugin " + drawing);
    EXPECT_EQ(importStatus, 1) << import;
    EXPECT_NE(import.find("host message 2599 reached no handler (1 time)"), std::string::npos) << import;
    std::remove(drawing.c_str());
}

TEST(KorvanProgram, TellsWhatItCanDoAndListsItsCommands) {
    const auto [demo, demoStatus] = RunKorvan("");
    EXPECT_EQ(demoStatus, 0) << demo;
    EXPECT_NE(demo.find("KORVAN"), std::string::npos) << demo;
    const auto [help, helpStatus] = RunKorvan("--help");
    EXPECT_EQ(helpStatus, 0);
    EXPECT_NE(help.find("demo"), std::string::npos) << help;
    EXPECT_NE(help.find("run"), std::string::npos) << help;
    const auto [missing, missingStatus] = RunKorvan("run --plugin no_such_plugin");
    EXPECT_EQ(missingStatus, 2) << missing;
}

TEST(KorvanProgram, TakesTheUserInputFromAnInputScript) {
    const std::string script = scratch_files::Path("path", "input.txt");
    std::FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("# two corners, then end\npoint 1 2\npoint 3 4\nend\n", file);
    std::fclose(file);
    const auto [output, status] = RunKorvan("run --plugin korvan_test_plugin --data input --input " + script);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("result 222"), std::string::npos) << output;

    file = std::fopen(script.c_str(), "w");
    std::fputs("point 1 2\nclick\n", file);
    std::fclose(file);
    const auto [bad, badStatus] = RunKorvan("run --plugin korvan_test_plugin --data input --input " + script);
    EXPECT_EQ(badStatus, 2) << bad;
    EXPECT_NE(bad.find("input line 2"), std::string::npos) << bad;
    std::remove(script.c_str());
}

// The plug-in's progress dialog shows its error list and waits for the user; korvan has no one
// to close it, so the run stops loudly instead of hanging or passing for a damaged file.
TEST(KorvanProgram, ADialogNobodyAnswersStopsTheRunWithItsReason) {
    const auto [output, status] = RunKorvan("run --plugin korvan_boundary_plugin --command 4756 --data list");
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("korvan: command 4756 stopped: "), std::string::npos) << output;
    EXPECT_NE(output.find("dialog template 3000"), std::string::npos) << output;
    EXPECT_EQ(output.find("result"), std::string::npos) << output;
}

// A fault of the run itself is no damaged file: the command tells the host it stopped on a fault
// (host_command_start.h), korvan says so, status 1, and the exception's text reaches the debug
// output. Memory the system did not give is told apart, in korvan's words only: the plug-in's line
// that names the exception is left out.
TEST(KorvanProgram, AnExceptionCaughtInThePluginIsShownOnTheDebugOutput) {
    const auto [output, status] = RunKorvan("run --plugin korvan_boundary_plugin --command 4756 --data throw");
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("command 4756: result -3\n"), std::string::npos) << output;
    EXPECT_NE(output.find("command 4756 stopped before it finished: a fault of the plug-in, which its debug output "
                          "names\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("Xandrel: the command stopped: the file run met a fault of its own"), std::string::npos)
        << output;
    const auto [memory, memoryStatus] = RunKorvan("run --plugin korvan_boundary_plugin --command 4756 --data nomemory");
    EXPECT_EQ(memoryStatus, 1) << memory;
    EXPECT_NE(memory.find("command 4756: result -2\n"), std::string::npos) << memory;
    EXPECT_NE(memory.find("command 4756 stopped before it finished: out of memory\n"), std::string::npos) << memory;
    EXPECT_EQ(memory.find("Xandrel: "), std::string::npos) << memory;
    EXPECT_EQ(memory.find("bad_alloc"), std::string::npos) << memory;
}

}  // namespace
