// Pens a JW file cannot hold, through `korvan export` and the import of what it wrote: a host line
// type of more than 8 pitches (a JW user line type's limit) is refused with 217 and its line goes
// out with the undefined line type, never as a user type whose pattern the reader cannot take
// back; a width of a hand-edited rules file beyond an element's 16 bits is taken at the nearer end,
// never wrapped. The written bytes are read back with the record classes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "file_bytes.h"
#include "host/host_drawings.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_style_tables.h"
#include "hostsim/sim_styles.h"
#include "hostsim/store_json.h"
#include "hostsim/test_host.h"
#include "korvan_edit_store.h"
#include "korvan_program.h"
#include "tests/jw/jww_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace hr = host_record;
using jwtest::Bytes;

const char kReplaced[] = "    217 変換できない線種を未定義線種で置き換えました。\n";

std::string TempPath(const std::string& name) { return korvan_edit_store::TempPath("pen-limits", name); }

Bytes ReadBytes(const std::string& path) { return file_bytes::ReadFile<Bytes>(path); }

// A saved store of one drawing with one line from (0, 0) to (100, 0) in width index 1, of a user
// line type with `pitches` pitches 1, 2, 3, ... when there are any, else of the solid type 1.
std::string LineStore(const std::string& name, int pitches) {
    hostsim::TestHost host;
    host->Drawings().Create("limits");
    uint8_t type = 1;
    if (pitches > 0) {
        uint8_t pattern[kHostLinePatternSize] = {};
        for (int i = 0; i < pitches; ++i) {
            const double pitch = 1.0 + i;
            std::memcpy(pattern + 8 * i, &pitch, sizeof pitch);
        }
        EXPECT_EQ(HostDefineLineType(HostGetCurrentDrawing(), uint16_t(pitches), pattern, "user", &type), 0);
    }
    const uint64_t line = HostAddLine({0, 0}, {100, 0});
    hr::Set<uint8_t>(host.Host().Entities().Record(line), hr::kLineType, type);
    hr::Set<uint8_t>(host.Host().Entities().Record(line), hr::kLineWidth, 1);
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << hostsim::StoreJsonText(host.Host());
    return path;
}

// What a written drawing holds of its one line and of the first user line type (47).
struct Written {
    int lines = 0;
    int lineType = -1;
    int width = -1;
    DWORD userPitches = 0;
    DWORD userBits = 0;
};

Written ReadWritten(const Bytes& bytes) {
    jwtest::MemoryArchive archive(bytes);
    CJwHeader header;
    header.ReadJww(archive.Archive());
    Written written;
    written.userPitches = header.GetSxfLineTypeSegmentCount(47);
    written.userBits = header.GetLineTypeDotCount(47);
    CJwClassTagList tags;
    const DWORD count = archive->ReadCount(2);
    for (DWORD i = 0; i < count; ++i) {
        WORD tag = 0;
        archive.Archive() >> tag;
        if (tags.ReadClassTag(archive.Archive(), tag, i) != kJwKindLine) {
            ADD_FAILURE() << "element " << i << " is no line";
            break;
        }
        CJwLine line(header.GetVersion());
        line.Load(&archive.Archive(), kJwFormatJww, 1);
        ++written.lines;
        written.lineType = line.GetPenStyle();
        written.width = line.GetPenWidth();
    }
    return written;
}

// A line of a user line type of 9 or 10 pitches, which the file record has room for but which a
// reader takes back as undefined without its pattern, is refused as 11 and 12 are: 217, the line
// written with NOTDEFINEDLINETYPE (1), no user line type in the header; its import gives the same
// solid line back without an error, and the drawing exports again to the same bytes. A type of 8
// pitches goes out as user line type 47 and comes back with its pitches and its name.
TEST(KorvanPenLimits, AUserLineTypeOfMoreThanEightPitchesIsRefusedWith217) {
    struct Case {
        int pitches;
        bool refused;
    };
    const Case cases[] = {{8, false}, {9, true}, {10, true}, {12, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pitches) + " pitches");
        const std::string tag = std::to_string(c.pitches);
        const std::string store = LineStore("type" + tag + ".json", c.pitches);
        const std::string out = TempPath("type" + tag + ".jww"), back = TempPath("back" + tag + ".json"),
                          again = TempPath("again" + tag + ".jww");
        const auto [exported, status] = korvan_program::Run("export " + out + " --load " + store);
        EXPECT_EQ(status, c.refused ? 1 : 0) << exported;
        EXPECT_NE(exported.find(c.refused ? "  errors: 1\n" : "  errors: 0\n"), std::string::npos) << exported;
        EXPECT_EQ(exported.find(kReplaced) != std::string::npos, c.refused) << exported;
        const Bytes first = ReadBytes(out);
        const Written written = ReadWritten(first);
        EXPECT_EQ(written.lines, 1);
        EXPECT_EQ(written.lineType, c.refused ? 1 : 47);
        EXPECT_EQ(written.userPitches, c.refused ? 0u : DWORD(c.pitches));
        EXPECT_EQ(written.userBits, c.refused ? 8u : 32u);  // 8: the place's own

        const auto [imported, importStatus] = korvan_program::Run("import " + out + " --save " + back);
        EXPECT_EQ(importStatus, 0) << imported;
        EXPECT_NE(imported.find("  errors: 0\n"), std::string::npos) << imported;
        korvan_edit_store::Loaded loaded(back);
        ASSERT_EQ(loaded.lines.size(), 1u);
        const uint8_t type = hr::Get<uint8_t>(loaded.lines[0], hr::kLineType);
        if (c.refused) {
            EXPECT_EQ(type, 0) << "the solid line";
        } else {
            const uint64_t drawing = loaded.host.Drawings().Current();
            const hostsim::SimLineType& user = loaded.host.StyleTables(drawing)->lineTypes[type];
            EXPECT_EQ(user.number, c.pitches);
            EXPECT_EQ(user.name, "user");
            double last = 0;
            std::memcpy(&last, user.pattern.data() + 8 * (c.pitches - 1), sizeof last);
            EXPECT_EQ(last, c.pitches);
        }
        const auto [second, secondStatus] = korvan_program::Run("export " + again + " --load " + back);
        EXPECT_EQ(secondStatus, 0) << second;
        EXPECT_EQ(ReadBytes(again), first);
        for (const std::string& path : {store, out, back, again}) fs::remove(path);
    }
}

// A width of a hand-edited rules file (the rule sheet keeps 0.01 to 5 mm) that an element's 16
// bits cannot hold is written at the nearer end that holds, 0 or 65535, without an error; a value
// beyond an int too, whose low 32 bits would give 100 (4294967396) or 59391 (99999999999). The
// import gives the width written back, and the drawing exports again under the same rules to the
// same bytes. A value below 0 is written as 0 is (the pen's own width, in which the line comes
// back).
TEST(KorvanPenLimits, ARuleWidthThatSixteenBitsCannotHoldIsTakenAtTheNearerEnd) {
    struct Case {
        const char* value;
        int width;
    };
    const Case cases[] = {{"500", 500},           {"65535", 65535},      {"65536", 65535}, {"70000", 65535},
                          {"99999999999", 65535}, {"4294967396", 65535}, {"0", 0},         {"-5", 0},
                          {"-99999999999", 0}};
    const std::string store = LineStore("width.json", 0);
    const std::string rules = TempPath("rules.ini");
    Bytes asZero;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("LINEWIDTH_2=") + c.value);
        std::ofstream(rules, std::ios::binary) << "[JWCADOUT]\r\nLINEWIDTH_2=" << c.value << "\r\n";
        const std::string out = TempPath("width.jww"), back = TempPath("width-back.json"),
                          again = TempPath("width-again.jww");
        const auto [exported, status] = korvan_program::Run("export " + out + " --load " + store + " --rules " + rules);
        EXPECT_EQ(status, 0) << exported;
        EXPECT_NE(exported.find("  errors: 0\n"), std::string::npos) << exported;
        const Bytes first = ReadBytes(out);
        const Written written = ReadWritten(first);
        EXPECT_EQ(written.lines, 1);
        EXPECT_EQ(written.lineType, 1);
        EXPECT_EQ(written.width, c.width);
        if (c.width == 0) {
            if (asZero.empty()) asZero = first;
            EXPECT_EQ(first, asZero);
            fs::remove(out);
            continue;
        }

        const auto [imported, importStatus] = korvan_program::Run("import " + out + " --save " + back);
        EXPECT_EQ(importStatus, 0) << imported;
        korvan_edit_store::Loaded loaded(back);
        ASSERT_EQ(loaded.lines.size(), 1u);
        const uint8_t index = hr::Get<uint8_t>(loaded.lines[0], hr::kLineWidth);
        const uint64_t drawing = loaded.host.Drawings().Current();
        const auto& entry = loaded.host.StyleTables(drawing)->widths[index];
        EXPECT_TRUE(entry.inUse);
        EXPECT_EQ(std::lround(entry.width * 100), c.width) << int(index);

        const auto [second, secondStatus] =
            korvan_program::Run("export " + again + " --load " + back + " --rules " + rules);
        EXPECT_EQ(secondStatus, 0) << second;
        EXPECT_EQ(ReadBytes(again), first);
        for (const std::string& path : {out, back, again}) fs::remove(path);
    }
    fs::remove(store);
    fs::remove(rules);
}

// A print width of a hand-edited rules file is held as an element's width is: beyond the header's
// 16 bits it is 65535 (655.35 mm), never wrapped; 0 and below leave the pen's default, 0.18 mm.
TEST(KorvanPenLimits, APrintWidthThatSixteenBitsCannotHoldIsTakenAtTheNearerEnd) {
    struct Case {
        const char* value;
        DWORD width;
        double mm;
    };
    const Case cases[] = {
        {"500", 500, 5.0}, {"65535", 65535, 655.35}, {"70000", 65535, 655.35},  {"99999999999", 65535, 655.35},
        {"0", 18, 0.18},   {"-5", 18, 0.18},         {"-99999999999", 18, 0.18}};
    const std::string store = LineStore("print.json", 0);
    const std::string rules = TempPath("print.ini"), out = TempPath("print.jww");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PRINTLINEWIDTH_2=") + c.value);
        std::ofstream(rules, std::ios::binary) << "[JWCADOUT]\r\nPRINTLINEWIDTH_2=" << c.value << "\r\n";
        const auto [exported, status] = korvan_program::Run("export " + out + " --load " + store + " --rules " + rules);
        EXPECT_EQ(status, 0) << exported;
        EXPECT_NE(exported.find("  errors: 0\n"), std::string::npos) << exported;
        jwtest::MemoryArchive archive(ReadBytes(out));
        CJwHeader header;
        header.ReadJww(archive.Archive());
        EXPECT_EQ(header.GetPrintPenWidth(2), c.width);
        EXPECT_DOUBLE_EQ(header.GetPrintPenWidthMm(2), c.mm);
        EXPECT_EQ(header.GetPrintPenWidth(3), 25u) << "the next pen's default rule";
    }
    for (const std::string& path : {store, rules, out}) fs::remove(path);
}

}  // namespace

// Colours in use above a gap in the drawing's colour table go out as themselves: the export maps
// every colour below the host's count that is in use, and the count is the table's length, not
// the number of entries in use. Lines in colours 22 and 30 (23 to 29 free) and in the table's last
// two entries come back, through the import of what was written, in their own colour values, and
// the drawing exports again to the same bytes.
TEST(KorvanPenLimits, EveryColourInUseGoesOutAsItselfAboveGapsInTheColourTable) {
    const std::pair<uint8_t, uint32_t> used[] = {
        {2, 0x00FF00}, {22, 0x123456}, {30, 0x654321}, {254, 0x0A0B0C}, {255, 0x0C0B0A}};
    const std::string store = TempPath("gaps.json");
    {
        hostsim::TestHost host;
        host->Drawings().Create("gaps");
        hostsim::SimStyleTables& tables = *host->StyleTables(HostGetCurrentDrawing());
        for (int i = 8; i < 22; ++i) tables.colours.Use(i, 0x010101u * uint32_t(i));  // as Test6 uses 0 to 21
        double y = 0;
        for (const auto& [index, value] : used) {
            if (index >= 8) tables.colours.Use(index, value);
            const uint64_t line = HostAddLine({0, y}, {100, y});
            hr::Set<int16_t>(host.Host().Entities().Record(line), hr::kColour, index);
            y += 10;
        }
        std::ofstream(store, std::ios::binary) << hostsim::StoreJsonText(host.Host());
    }
    const std::string out = TempPath("gaps.jww"), back = TempPath("gaps-back.json"), again = TempPath("gaps-again.jww");
    const auto [exported, status] = korvan_program::Run("export " + out + " --load " + store);
    EXPECT_EQ(status, 0) << exported;
    EXPECT_NE(exported.find("  errors: 0\n"), std::string::npos) << exported;
    const auto [imported, importStatus] = korvan_program::Run("import " + out + " --save " + back);
    EXPECT_EQ(importStatus, 0) << imported;
    korvan_edit_store::Loaded loaded(back);
    ASSERT_EQ(loaded.lines.size(), std::size(used));
    const hostsim::SimStyleTables& tables = *loaded.host.StyleTables(loaded.host.Drawings().Current());
    for (size_t i = 0; i < std::size(used); ++i) {
        const int16_t index = hr::Get<int16_t>(loaded.lines[i], hr::kColour);
        ASSERT_TRUE(index >= 0 && index < kHostColorCount && tables.colours[size_t(index)].inUse) << i;
        EXPECT_EQ(tables.colours[size_t(index)].colour, used[i].second) << "the line in colour " << int(used[i].first);
    }
    const auto [second, secondStatus] = korvan_program::Run("export " + again + " --load " + back);
    EXPECT_EQ(secondStatus, 0) << second;
    EXPECT_EQ(ReadBytes(again), ReadBytes(out));
    for (const std::string& path : {store, out, back, again}) fs::remove(path);
}
