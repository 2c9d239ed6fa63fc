// The substitute host's style tables and settings at the message boundary: each host keeps its
// own tables per drawing, the tables of a new drawing, misuse answered 0 with a diagnostic, and
// the folders made inside the directory the test chooses.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include "host/host_messages.h"
#include "hostsim/sim_settings.h"
#include "hostsim/sim_styles.h"

namespace {

using hostsim::SimHost;

LRESULT Send(SimHost& host, UINT message, WPARAM wparam, const void* record) {
    return SendMessageA(host.Window(), message, wparam, reinterpret_cast<LPARAM>(record));
}

bool OnlyDiagnosticHas(SimHost& host, const std::string& part) {
    const auto lines = host.Trace().Diagnostics();
    return lines.size() == 1 && lines[0].find(part) != std::string::npos;
}

TEST(SimStyles, NewDrawingTablesDefineTheCurrentAttributesStyles) {
    SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    const hostsim::SimStyleTables& tables = *host.StyleTables(drawing);
    const uint8_t* entity = host.Attributes().entity;
    EXPECT_TRUE(tables.colours[entity[2]].inUse);
    EXPECT_TRUE(tables.lineTypes[entity[4]].defined);
    EXPECT_TRUE(tables.widths[entity[5]].inUse);
    EXPECT_EQ(host.StyleTables(drawing + 1), nullptr);
}

// A new drawing has the host's own line types 0 to 15 and nothing beyond: 1 solid, 2 to 15
// dashed (an even count of dashes and gaps, none of 0), user line types from 16.
TEST(SimStyles, NewDrawingTablesHoldTheHostsOwnLineTypes) {
    SimHost host;
    const hostsim::SimStyleTables& tables = *host.StyleTables(host.Drawings().Create("a"));
    EXPECT_EQ(tables.FreeLineType(), 16);
    EXPECT_EQ(tables.lineTypes[1].number, 1);
    for (int type = 2; type < 16; ++type) {
        const hostsim::SimLineType& t = tables.lineTypes[size_t(type)];
        EXPECT_TRUE(t.defined) << type;
        EXPECT_FALSE(t.name.empty()) << type;
        ASSERT_TRUE(t.number >= 2 && t.number <= 12 && t.number % 2 == 0) << type;
        for (int i = 0; i < t.number; ++i) {
            double pitch = 0;
            std::memcpy(&pitch, t.pattern.data() + 8 * i, sizeof pitch);
            EXPECT_GT(pitch, 0) << type << " pitch " << i;
        }
    }
    EXPECT_EQ(tables.lineTypes[15].name, "Auxiliary");
}

TEST(SimStyles, EachHostAndDrawingKeepsItsOwnTables) {
    SimHost first;
    SimHost second;
    const uint64_t a = first.Drawings().Create("a");
    const uint64_t b = first.Drawings().Create("b");
    const uint64_t c = second.Drawings().Create("c");
    HostColorRequest request{};
    request.drawing = a;
    request.index = 20;
    request.colour = 0xABCDEF;
    ASSERT_EQ(Send(first, kMsgSetColorEntry, 0, &request), 1);
    EXPECT_TRUE(first.StyleTables(a)->colours[20].inUse);
    EXPECT_FALSE(first.StyleTables(b)->colours[20].inUse);
    EXPECT_FALSE(second.StyleTables(c)->colours[20].inUse);
}

TEST(SimStyles, FullTablesRefuseToAdd) {
    SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    hostsim::SimStyleTables& tables = *host.StyleTables(drawing);
    for (auto& entry : tables.colours) {
        entry = {true, 1};
    }
    for (auto& entry : tables.widths) {
        entry = {true, 1.0, 1};
    }
    HostColorRequest colour{};
    colour.drawing = drawing;
    colour.colour = 2;
    EXPECT_NE(Send(host, kMsgAddColor, 0, &colour), 0);  // not added
    HostLineWidthRequest width{};
    width.drawing = drawing;
    width.width = 2.0;
    EXPECT_EQ(Send(host, kMsgFindLineWidth, 0, &width), 0);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

// The colour searches stop at the table's end mark: after entries are put in use by the
// messages and written directly (as a loaded store or a test does), past the mark and below it,
// the messages answer as a search of all 256 entries would. The count is the table's length, up
// to its last entry in use, so that a reader of the entries below it meets every one in use.
TEST(SimStyles, ColourSearchesSeeEveryEntryInUse) {
    SimHost host;
    const uint64_t drawing = host.Drawings().Create("a");
    hostsim::SimStyleTables& tables = *host.StyleTables(drawing);
    auto ask = [&](UINT message, uint32_t value) {
        HostColorRequest request{};
        request.drawing = drawing;
        request.colour = value;
        const LRESULT answer = Send(host, message, 0, &request);
        return std::make_pair(answer, int(request.index));
    };
    EXPECT_EQ(ask(kMsgAddColor, 0x123456), std::make_pair(LRESULT(0), 8));  // the first free entry
    EXPECT_EQ(ask(kMsgFindColor, 0x123456), std::make_pair(LRESULT(1), 8));
    tables.colours[200] = {true, 0xABCDEF};  // far past the mark
    EXPECT_EQ(ask(kMsgFindColor, 0xABCDEF), std::make_pair(LRESULT(1), 200));
    EXPECT_EQ(ask(kMsgGetColorCount, 0).first, 201);  // the length, gaps included
    tables.colours[3] = {false, 0xFF0000};            // a hole below the mark takes the next colour
    EXPECT_EQ(ask(kMsgAddColor, 0x010203), std::make_pair(LRESULT(0), 3));
    for (auto& entry : tables.colours) entry.inUse = true;
    tables.colours[255].colour = 0x445566;
    EXPECT_EQ(ask(kMsgFindColor, 0x445566), std::make_pair(LRESULT(1), 255));
    EXPECT_NE(ask(kMsgAddColor, 0x778899).first, 0);  // full
    EXPECT_EQ(ask(kMsgGetColorCount, 0).first, 256);
    EXPECT_TRUE(host.Trace().Diagnostics().empty());
}

TEST(SimStyles, MisuseIsAnsweredZeroWithADiagnostic) {
    SimHost host;
    uint64_t kind[2] = {3, 0};
    EXPECT_EQ(Send(host, kMsgLineEnds, 4, kind), 0);
    EXPECT_TRUE(OnlyDiagnosticHas(host, "null definition buffer"));
    host.Trace().Clear();
    EXPECT_EQ(Send(host, kMsgLineEnds, 4, nullptr), 0);
    EXPECT_TRUE(OnlyDiagnosticHas(host, "null request record"));
    host.Trace().Clear();
    HostTextStyleEntry entry{};
    EXPECT_EQ(Send(host, kMsgTextStyles, 1, &entry), 0);  // the list is empty
    EXPECT_TRUE(OnlyDiagnosticHas(host, "no text style 1"));
    host.Trace().Clear();
    uint64_t key[2] = {0, 0};
    EXPECT_EQ(Send(host, kMsgReadSystemSetting, 0, key), 0);
    EXPECT_TRUE(OnlyDiagnosticHas(host, "null section or key"));
}

TEST(SimSettings, FoldersAreMadeInsideTheChosenDirectory) {
    SimHost host;
    const auto base = std::filesystem::temp_directory_path() / "host2style-sim" / "home";
    std::filesystem::remove_all(base.parent_path());
    hostsim::SimSettings& settings = host.Settings();
    ASSERT_TRUE(settings.UseFolders(base.string(), "data"));
    EXPECT_TRUE(std::filesystem::is_directory(base / "data"));
    EXPECT_EQ(settings.system.at({"SYSTEM", "HOMEDIR"}), base.string());
    EXPECT_EQ(settings.system.at({"SYSTEM", "SYSDATADIR"}), "data");
    std::filesystem::remove_all(base.parent_path());
}

}  // namespace
