// The one table of host message numbers against the substitute host: every name the binding layer
// sends by has a handler registered under it, or stands in the substitute's documented list of
// messages without one; and no two names share a number.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "host/host_messages.h"
#include "hostsim/sim_host.h"

namespace {

std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(XANDREL_SOURCE_DIR) + "/" + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the table with their numbers, read from the header as written.
std::map<std::string, UINT> TableNames() {
    const std::string header = ReadSource("host/host_messages.h");
    const std::regex entry(R"(inline constexpr UINT (kMsg\w+) = (\d+);)");
    std::map<std::string, UINT> names;
    for (std::sregex_iterator it(header.begin(), header.end(), entry), end; it != end; ++it) {
        names[(*it)[1]] = static_cast<UINT>(std::stoul((*it)[2]));
    }
    return names;
}

TEST(HostMessages, EveryNameHasAHandlerOrIsDocumentedAsUnhandled) {
    const std::map<std::string, UINT> names = TableNames();
    ASSERT_GT(names.size(), 300u);
    const std::string readme = ReadSource("hostsim/README.md");
    const size_t listStart = readme.find("No handler yet");
    ASSERT_NE(listStart, std::string::npos);
    const std::string list = readme.substr(listStart, readme.find("\n\n", listStart) - listStart);
    for (const auto& [name, number] : names) {
        const bool documented = list.find("`" + name + "`") != std::string::npos;
        EXPECT_TRUE(hostsim::HasHandler(number) != documented)
            << name << " (" << number << ") " << (documented ? "has a handler but is listed" : "has no handler")
            << " as unhandled in hostsim/README.md";
    }
}

TEST(HostMessages, NamesAreDistinctNumbersInTheHostRange) {
    std::map<UINT, std::string> byNumber;
    for (const auto& [name, number] : TableNames()) {
        EXPECT_TRUE(byNumber.emplace(number, name).second) << name << " repeats " << byNumber[number];
        EXPECT_GE(number, hostsim::SimHost::kFirstMessage) << name;
        EXPECT_LE(number, hostsim::SimHost::kLastMessage) << name;
    }
    // The parsed table is the compiled one.
    EXPECT_EQ(TableNames().at("kMsgAddEntity"), kMsgAddEntity);
    EXPECT_EQ(TableNames().at("kMsgSearchBox"), kMsgSearchBox);
}

}  // namespace
