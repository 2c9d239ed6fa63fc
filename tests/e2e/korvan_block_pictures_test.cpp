// Pictures placed by nested blocks: the block that held only the picture's text goes when the
// picture takes the text's place, and it leaves the block around it, so that korvan's report and
// the saved store count the same members, and a block that held nothing else goes too. The report
// had said "d1" composite of 2 members where the store listed one, and an empty "d3" had stayed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <string>

#include "korvan_folder.h"
#include "tests/jw/jw_image_fixture.h"
#include "tests/jw/jww_fixture.h"
#include "win32/winbase.h"

namespace {

using korvan_folder::KorvanFolder;
using Json = nlohmann::json;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

class KorvanBlockPictures : public KorvanFolder {};

// The members the store lists for the group of that name; -1 when it holds no such group.
int StoreMembers(const Json& store, const std::string& name) {
    for (const Json& drawing : store["drawings"]) {
        for (const Json& entity : drawing["entities"]) {
            if (entity.contains("group") && entity["group"]["name"] == name) {
                return int(entity["group"]["members"].size());
            }
        }
    }
    return -1;
}

// The members the report gives the group of that name; -1 when it names no such group.
int ReportMembers(const std::string& report, const std::string& name) {
    std::smatch found;
    const std::regex line("\"" + name + "\" (composite|group) of ([0-9]+) members");
    return std::regex_search(report, found, line) ? std::stoi(found[2]) : -1;
}

// Block "picture" holds only a picture's text; "d1" inserts it beside a line, "d3" inserts it alone.
TEST_F(KorvanBlockPictures, APlacedPictureLeavesItsBlocksAsTheReportAndTheStoreCountThem) {
    const std::string picture = Path("plan.bmp");
    jwtest::WriteBytes(picture, jwtest::BitmapFile(4, 4, 1));
    const std::string link = "^@BM" + Win32UnmapPath(picture) + ",40,30";
    jwtest::JwwFixture file;
    file.Count(2).Insert(2, 0, 0).Insert(3, 100, 0);
    file.Count(3).Definition(1, "picture", 1).Text(link.c_str(), 0, 10);
    file.Definition(2, "d1", 2).Insert(1, 0, 0).Line(0, 0, 50, 0);
    file.Definition(3, "d3", 1).Insert(1, 0, 0);
    const std::string drawing = Path("nested.jww"), store = Path("nested.json");
    jwtest::WriteBytes(drawing, jwtest::Joined(file.Get(), jwtest::ImageSection({})));

    const auto [report, status] = korvan_program::Run("import " + Quoted(drawing) + " --save " + Quoted(store));
    ASSERT_EQ(status, 0) << report;
    EXPECT_NE(report.find("(1 composite, 2 image, 1 line)"), std::string::npos)
        << "d1 with its line, and the two pictures\n"
        << report;
    const Json saved = Json::parse(korvan_folder::ReadFile(store));
    EXPECT_EQ(ReportMembers(report, "d1"), 1) << report;
    EXPECT_EQ(StoreMembers(saved, "d1"), 1);
    for (const char* gone : {"picture", "d3"}) {
        EXPECT_EQ(ReportMembers(report, gone), -1) << gone << "\n" << report;
        EXPECT_EQ(StoreMembers(saved, gone), -1) << gone;
    }
}

}  // namespace
