// The plug-in library as the host loads it: found by name, StartExtrCmd its only export, and a
// refused command answered through it without any further host message.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "host/host_command_start.h"
#include "host/host_messages.h"
#include "hostsim/test_host.h"

namespace {

TEST(PluginLibrary, ExportsStartExtrCmdOnly) {
    HMODULE plugin = ::LoadLibraryA("Xandrel");
    ASSERT_NE(plugin, nullptr) << "libXandrel.so is expected beside the test program";
    EXPECT_NE(::GetProcAddress(plugin, "StartExtrCmd"), nullptr);
    for (const char* inner :
         {"ConvStartExtrCmd", "ConvStartCommand", "HostRunCommand", "HostSendMessage", "ConvGetApp"}) {
        EXPECT_EQ(::GetProcAddress(plugin, inner), nullptr) << inner;
    }
    EXPECT_TRUE(::FreeLibrary(plugin));
}

TEST(PluginLibrary, AnswersARefusedCommandThroughItsExport) {
    hostsim::TestHost host;
    host->Command().commandId = 4756;
    host->Command().refuseCommands = true;
    HMODULE plugin = ::LoadLibraryA("Xandrel");
    ASSERT_NE(plugin, nullptr);
    auto start = reinterpret_cast<StartExtrCmdFunction>(::GetProcAddress(plugin, "StartExtrCmd"));
    ASSERT_NE(start, nullptr);
    host.Trace().Clear();
    EXPECT_EQ(start(host->Window(), ""), 0);
    EXPECT_EQ(host.Trace().Messages(), (std::vector<UINT>{kMsgGetCommandId, kMsgConfirmCommand}));
    EXPECT_TRUE(::FreeLibrary(plugin));
}

}  // namespace
