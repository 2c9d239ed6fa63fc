// A store korvan loads is checked first, as a user meets it: a store of a real drawing changed by
// hand to hold a value no drawing holds ends the run with one line that names the field and its
// place (status 2) before anything is written, never with the JSON library's own words; every
// store korvan saves of a real drawing loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "korvan_folder.h"
#include "korvan_program.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using korvan_folder::KorvanFolder;

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// The number of the first entity of the store's first drawing of one of the types.
size_t FirstOf(const Json& store, const std::vector<std::string>& types) {
    const Json& entities = store["drawings"][0]["entities"];
    for (size_t i = 0; i < entities.size(); ++i) {
        for (const std::string& type : types) {
            if (entities[i]["type"] == type) return i;
        }
    }
    ADD_FAILURE() << "no entity of the types asked for";
    return 0;
}

// The entities of the store's first drawing by type, and the bodies of those of `type`.
std::map<std::string, int> TypesOf(const Json& store, const std::string& type = "",
                                   std::vector<Json>* bodies = nullptr) {
    std::map<std::string, int> types;
    for (const Json& e : store["drawings"][0]["entities"]) {
        ++types[e["type"].get<std::string>()];
        if (bodies != nullptr && e["type"] == type) bodies->push_back(e["body"]);
    }
    return types;
}

// `korvan <verb arguments> --load STORE<more>` ends with status 2 and the one line that names the
// place (and the start of why), leaving the folder's files as they were.
void ExpectRefused(const std::string& arguments, const std::string& store, const std::string& more,
                   const std::string& place, const std::function<std::map<std::string, std::string>()>& files) {
    const auto before = files();
    const auto [output, status] = korvan_program::Run(arguments + " --load " + Quoted(store) + more);
    EXPECT_EQ(status, 2) << place << "\n" << output;
    EXPECT_EQ(output.rfind("korvan: cannot load the store " + store + ": " + place, 0), 0u) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
    EXPECT_EQ(files(), before) << place;
}

TEST_F(KorvanFolder, ABrokenStoreIsRefusedByThePlaceOfItsFieldBeforeAnythingIsWritten) {
    const std::string drawing = Copy("Test3.jww", "t3.jww");
    const std::string saved = Path("t3.json");
    const auto [imported, importStatus] = korvan_program::Run("import " + Quoted(drawing) + " --save " + Quoted(saved));
    ASSERT_EQ(importStatus, 0) << imported;
    const Json good = Json::parse(korvan_folder::ReadFile(saved));
    const size_t line = FirstOf(good, {"line"});
    const size_t round = FirstOf(good, {"circle", "arc"});
    const std::string nan = "0x7ff8000000000000";
    struct Case {
        std::string place;  // and the start of why
        Json (*change)(Json store, size_t line, size_t round, const std::string& nan);
    };
    const std::string lineAt = "entities[" + std::to_string(line) + "]";
    const std::string roundAt = "entities[" + std::to_string(round) + "]";
    const Case cases[] = {
        // Exported, the drawing came out at 1:1 without its 56 texts, and "errors: 0".
        {"drawings[0].settings.scale: a scale is",
         [](Json s, size_t, size_t, const std::string&) {
             s["drawings"][0]["settings"]["scale"] = 0;
             return s;
         }},
        {"drawings[0].layerSettings.groupScales[1]: a scale is",
         [](Json s, size_t, size_t, const std::string&) {
             s["drawings"][0]["layerSettings"]["groupScales"][1] = -2.0;
             return s;
         }},
        {lineAt + ".body.start: a coordinate is",
         [](Json s, size_t l, size_t, const std::string& nan) {
             s["drawings"][0]["entities"][l]["body"]["start"][0] = nan;
             return s;
         }},
        {lineAt + ".body.end: a coordinate is",
         [](Json s, size_t l, size_t, const std::string&) {
             s["drawings"][0]["entities"][l]["body"]["end"][1] = 1e308;
             return s;
         }},
        {roundAt + ".body.radius: a radius is",
         [](Json s, size_t, size_t r, const std::string&) {
             s["drawings"][0]["entities"][r]["body"]["radius"] = -5000;
             return s;
         }},
        {lineAt + ".header.layer: no layer of the host",
         [](Json s, size_t l, size_t, const std::string&) {
             s["drawings"][0]["entities"][l]["header"]["layer"] = 9999;
             return s;
         }},
        // The JSON library's own words came out for these.
        {"drawings[0].settings: not an object",
         [](Json s, size_t, size_t, const std::string&) {
             s["drawings"][0]["settings"] = Json::array();
             return s;
         }},
        {lineAt + ".attributes.colour: colour is not an integer",
         [](Json s, size_t l, size_t, const std::string&) {
             s["drawings"][0]["entities"][l]["attributes"]["colour"] = "red";
             return s;
         }},
    };
    const std::string out = Path("out.jww");
    const std::string outputs = " --save " + Quoted(Path("s.json")) + " --svg " + Quoted(Path("p.svg"));
    for (const Case& c : cases) {
        const std::string broken = Path("broken.json");
        std::ofstream(broken, std::ios::binary) << c.change(good, line, round, nan).dump(1);
        ExpectRefused("export " + Quoted(out), broken, outputs, c.place, [this] { return Files(); });
    }
}

// "N text" of an import's report of one drawing; empty when it counts no texts.
std::string TextCount(const std::string& report) {
    std::smatch found;
    return std::regex_search(report, found, std::regex("[0-9]+ text[,)]")) ? found.str() : std::string();
}

// The first text of the store's first drawing that reads so.
size_t TextReading(const Json& store, const std::string& text) {
    const Json& entities = store["drawings"][0]["entities"];
    for (size_t i = 0; i < entities.size(); ++i) {
        if (entities[i]["type"] == "text" && entities[i]["text"] == text) return i;
    }
    ADD_FAILURE() << "no text " << text;
    return 0;
}

// Stores of real drawings that lost a text on export (56 texts became 55, "errors: 0"), that
// exported an entity of a made-up type as a line, or that took a width no integer holds are
// refused by the place of what is wrong, before anything is written; the stores as saved export
// every text.
TEST_F(KorvanFolder, AStoreIsCheckedWholeBeforeItsDrawingIsExported) {
    struct Case {
        std::string sample;
        std::string place;  // and the start of why
        std::function<void(Json&)> change;
    };
    Json stores[2];
    std::string texts[2];  // "N text" of the import's report
    const char* samples[2] = {"Test2.jww", "blocks/2blocks.jww"};
    for (int i = 0; i < 2; ++i) {
        const std::string saved = Path("s" + std::to_string(i) + ".json");
        const auto [output, status] = korvan_program::Run(
            "import " + Quoted((korvan_folder::kSamples / samples[i]).string()) + " --save " + Quoted(saved));
        ASSERT_EQ(status, 0) << output;
        stores[i] = Json::parse(korvan_folder::ReadFile(saved));
        texts[i] = TextCount(output);
        ASSERT_FALSE(texts[i].empty()) << output;
    }
    const size_t first = FirstOf(stores[0], {"text"});
    const size_t paper = TextReading(stores[1], "Printer_PaperSize = 0");
    const std::string firstAt = "entities[" + std::to_string(first) + "]";
    const std::string paperAt = "entities[" + std::to_string(paper) + "]";
    const Case cases[] = {
        {"Test2.jww", firstAt + ".text: a text entity holds a text",
         [first](Json& s) { s["drawings"][0]["entities"][first]["text"] = nullptr; }},
        {"Test2.jww", firstAt + ".text: missing",
         [first](Json& s) { s["drawings"][0]["entities"][first].erase("text"); }},
        {"Test2.jww", firstAt + ".textAttributes.height: a height is",
         [first](Json& s) { s["drawings"][0]["entities"][first]["textAttributes"]["height"] = -3; }},
        {"Test2.jww", "entities[0].type: \"banana\" names no entity type",
         [](Json& s) { s["drawings"][0]["entities"][0]["type"] = "banana"; }},
        {"Test2.jww", "drawings[0].styles.widths[1].width: a line width is",
         [](Json& s) { s["drawings"][0]["styles"]["widths"][1]["width"] = 1e100; }},
        {"blocks/2blocks.jww", paperAt + ".endSymbols: missing",
         [paper](Json& s) { s["drawings"][0]["entities"][paper].erase("endSymbols"); }},
    };
    const std::string out = Path("out.jww");
    for (const Case& c : cases) {
        Json store = stores[c.sample == "Test2.jww" ? 0 : 1];
        c.change(store);
        const std::string broken = Write("broken.json", store.dump(1));
        ExpectRefused("export " + Quoted(out), broken, "", c.place, [this] { return Files(); });
    }
    // As saved, each exports without an error, its texts with it.
    for (int i = 0; i < 2; ++i) {
        const std::string saved = Path("s" + std::to_string(i) + ".json");
        const auto [output, status] = korvan_program::Run("export " + Quoted(out) + " --load " + Quoted(saved));
        EXPECT_EQ(status, 0) << output;
        EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
        const auto [reread, rereadStatus] = korvan_program::Run("import " + Quoted(out));
        EXPECT_EQ(rereadStatus, 0) << reread;
        EXPECT_EQ(TextCount(reread), texts[i]) << reread;
        if (i == 1) {
            EXPECT_NE(korvan_folder::ReadFile(out).find("Printer_PaperSize = 0"), std::string::npos);
        }
    }
}

// Stores of a real drawing changed as a user might by hand, which the export wrote with entities
// missing and "errors: 0" (composites that held each other, a polyline that held a text), or wrote only in part with an
// error (a colour or line type it cannot look up, a circle, an arc or a text of no size, an arc whose direction is no
// unit vector), or whose scale came back as another (1e9 as 999999999.9999999), are refused by the place of what is
// wrong before anything is written.
TEST_F(KorvanFolder, AStoreTheExportWouldNotWriteWholeIsRefused) {
    const std::string saved = Path("b.json");
    const auto [imported, importStatus] = korvan_program::Run(
        "import " + Quoted((korvan_folder::kSamples / "blocks/2blocks.jww").string()) + " --save " + Quoted(saved));
    ASSERT_EQ(importStatus, 0) << imported;
    const Json good = Json::parse(korvan_folder::ReadFile(saved));
    const Json& entities = good["drawings"][0]["entities"];
    ASSERT_EQ(entities[7]["group"]["members"], Json::array({6, 8}));
    ASSERT_EQ(entities[10]["group"]["members"], Json::array({9, 11}));
    const size_t line = FirstOf(good, {"line"});
    const size_t circle = FirstOf(good, {"circle"});
    const size_t text = FirstOf(good, {"text"});
    auto at = [](size_t n) { return "entities[" + std::to_string(n) + "]"; };
    auto entity = [](Json& s, size_t n) -> Json& { return s["drawings"][0]["entities"][n]; };
    struct Case {
        std::string place;  // and the start of why
        std::function<void(Json&)> change;
    };
    const Case cases[] = {
        // Written with 8 of the 12 entities: both composites, a line and a circle gone.
        {"entities[10].group.members[1]: entity 7 holds entity 10, so it cannot be its member",
         [&](Json& s) {
             entity(s, 7)["group"]["members"] = Json::array({6, 10});
             entity(s, 10)["group"]["members"] = Json::array({9, 7});
         }},
        {"entities[7].group.members[1]: entity 7 cannot hold itself",
         [&](Json& s) {
             entity(s, 7)["group"]["members"] = Json::array({6, 7});
         }},
        // A polyline goes out as its pieces, each a line or an arc record: a text was written as
        // an arc made of its bytes.
        {"entities[10].group.members[1]: a polyline (kind 9) holds lines, circles, arcs, ellipses and elliptic "
         "arcs, not entity " +
             std::to_string(text) + ", a text",
         [&](Json& s) {
             entity(s, 10)["header"]["kind"] = 9;
             entity(s, 10)["group"]["members"] = Json::array({9, text});
         }},
        // A composite without its members, which the host cannot walk.
        {"entities[7]: a composite has its members (group) or its loops (region), not neither",
         [&](Json& s) { entity(s, 7).erase("group"); }},
        {at(line) + ".attributes.colour: a colour index is from 0 to 255, not -1",
         [&](Json& s) { entity(s, line)["attributes"]["colour"] = -1; }},
        {at(line) + ".attributes.colour: a colour index is from 0 to 255, not 256",
         [&](Json& s) { entity(s, line)["attributes"]["colour"] = 256; }},
        {at(line) + ".attributes.lineType: a line type is from 0 to 31, not 32",
         [&](Json& s) { entity(s, line)["attributes"]["lineType"] = 32; }},
        {at(line) + ".attributes.lineType: a line type is from 0 to 31, not 255",
         [&](Json& s) { entity(s, line)["attributes"]["lineType"] = 255; }},
        {at(circle) + ".body.radius: a radius is a number above 1e-6 up to 1e100, not 5e-324",
         [&](Json& s) { entity(s, circle)["body"]["radius"] = 5e-324; }},
        {at(text) + ".textAttributes.widthFactor: a text's height x widthFactor is above 1e-6",
         [&](Json& s) { entity(s, text)["textAttributes"]["widthFactor"] = 3.3e-10; }},
        {"drawings[0].settings.scale: a drawing's scale is one whose denominator a JWW file holds",
         [](Json& s) { s["drawings"][0]["settings"]["scale"] = 1e9; }},
    };
    const std::string out = Path("out.jww");
    for (const Case& c : cases) {
        Json store = good;
        c.change(store);
        const std::string broken = Write("broken.json", store.dump(1));
        ExpectRefused("export " + Quoted(out), broken, "", c.place, [this] { return Files(); });
    }
}

// A drawing's scale at the ends of what a JWW file carries is written whole: the drawing imported
// from the export has that scale, and the composites that hold composites come back as they were.
TEST_F(KorvanFolder, AStoresScaleAndNestedCompositesComeBackFromItsExport) {
    const std::string saved = Path("b.json");
    const auto [imported, importStatus] = korvan_program::Run(
        "import " + Quoted((korvan_folder::kSamples / "blocks/2blocks.jww").string()) + " --save " + Quoted(saved));
    ASSERT_EQ(importStatus, 0) << imported;
    const Json good = Json::parse(korvan_folder::ReadFile(saved));
    for (const double scale : {1e-9, 1e8, 0.02}) {
        Json store = good;
        store["drawings"][0]["settings"]["scale"] = scale;
        // Composite 7 holds composite 10, which holds its own members.
        store["drawings"][0]["entities"][7]["group"]["members"] = Json::array({6, 8, 10});
        const std::string changed = Write("changed.json", store.dump(1));
        const std::string out = Path("out.jww");
        const auto [output, status] = korvan_program::Run("export " + Quoted(out) + " --load " + Quoted(changed));
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
        const std::string back = Path("back.json");
        const auto [reread, rereadStatus] = korvan_program::Run("import " + Quoted(out) + " --save " + Quoted(back));
        ASSERT_EQ(rereadStatus, 0) << reread;
        const Json again = Json::parse(korvan_folder::ReadFile(back));
        EXPECT_EQ(again["drawings"][0]["settings"]["scale"].get<double>(), scale);
        EXPECT_EQ(TypesOf(again), TypesOf(store)) << scale;
    }
}

// A polyline (a composite of kind 9) goes out as its pieces: the export says no error, and the
// drawing imported from it holds the pieces where they were (a member's place that the block's
// insert gave may move by a unit in the last place, which a loose element cannot hold), without
// the polyline; from that file on, a trip gives the same drawing again.
TEST_F(KorvanFolder, APolylineGoesOutAsItsPiecesAndComesBackAsThem) {
    const std::string saved = Path("b.json");
    const auto [imported, importStatus] = korvan_program::Run(
        "import " + Quoted((korvan_folder::kSamples / "blocks/2blocks.jww").string()) + " --save " + Quoted(saved));
    ASSERT_EQ(importStatus, 0) << imported;
    Json store = Json::parse(korvan_folder::ReadFile(saved));
    Json& polyline = store["drawings"][0]["entities"][10];
    ASSERT_EQ(polyline["group"]["members"], Json::array({9, 11}));
    polyline["header"]["kind"] = 9;
    const std::string out = Path("out.jww"), back = Path("back.json");
    const auto [output, status] =
        korvan_program::Run("export " + Quoted(out) + " --load " + Quoted(Write("polyline.json", store.dump(1))));
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("errors: 0"), std::string::npos) << output;
    const auto [reread, rereadStatus] = korvan_program::Run("import " + Quoted(out) + " --save " + Quoted(back));
    ASSERT_EQ(rereadStatus, 0) << reread;
    const Json imports = Json::parse(korvan_folder::ReadFile(back));
    std::vector<Json> circles[2];
    std::map<std::string, int> kinds = TypesOf(store, "circle", &circles[0]);
    --kinds["composite"];
    EXPECT_EQ(TypesOf(imports, "circle", &circles[1]), kinds);
    ASSERT_EQ(circles[1].size(), circles[0].size());
    for (size_t i = 0; i < circles[0].size(); ++i) {
        for (const int xy : {0, 1}) {
            const double was = circles[0][i]["centre"][xy].get<double>();
            EXPECT_NEAR(circles[1][i]["centre"][xy].get<double>(), was, 1e-9 * std::fabs(was)) << i;
        }
        EXPECT_EQ(circles[1][i]["radius"], circles[0][i]["radius"]) << i;
    }
    // From the file on, the trip holds: the drawing exported again and imported, and exported and
    // imported once more, gives the same entities (the files differ in the blocks' time stamps).
    std::vector<Json> trips;
    for (std::string from = back; trips.size() < 2;) {
        const std::string to = Path("trip" + std::to_string(trips.size()) + ".jww");
        const std::string read = Path("trip" + std::to_string(trips.size()) + ".json");
        const auto [exported, exportStatus] = korvan_program::Run("export " + Quoted(to) + " --load " + Quoted(from));
        ASSERT_EQ(exportStatus, 0) << exported;
        const auto [tripRead, readStatus] = korvan_program::Run("import " + Quoted(to) + " --save " + Quoted(read));
        ASSERT_EQ(readStatus, 0) << tripRead;
        trips.push_back(Json::parse(korvan_folder::ReadFile(read))["drawings"][0]["entities"]);
        from = read;
    }
    EXPECT_EQ(trips[1], trips[0]);
}

// The stores of every sample drawing, saved whole by one import, load again.
TEST_F(KorvanFolder, EveryRealDrawingsStoreLoads) {
    std::string drawings;
    for (const fs::path& folder : {korvan_folder::kSamples, korvan_folder::kSamples / "blocks"}) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            // Appended: GCC 12 falsely reports " " + a temporary as an overlapping copy (-Wrestrict).
            if (entry.path().extension() == ".jww") drawings.append(" ").append(Quoted(entry.path().string()));
        }
    }
    const std::string store = Path("all.json");
    const auto [imported, importStatus] = korvan_program::Run("import" + drawings + " --save " + Quoted(store));
    ASSERT_EQ(importStatus, 0) << imported;
    const auto [loaded, status] = korvan_program::Run("show " + Quoted(store));
    EXPECT_EQ(status, 0) << loaded;
}

// A store cut short anywhere, in a drawing's members, in its entities, a piece of the file past its
// first or just before its end, is refused with the line and column where its JSON breaks (the
// file is read through for its JSON before anything of it is loaded), status 2, one line.
TEST_F(KorvanFolder, AStoreCutShortIsRefusedWhereItsTextBreaks) {
    const std::string store = Path("two.json");
    const std::string drawings = Quoted((korvan_folder::kSamples / "Test3.jww").string()) + " " +
                                 Quoted((korvan_folder::kSamples / "blocks" / "3blocks.jww").string());
    const auto [imported, importStatus] = korvan_program::Run("import " + drawings + " --save " + Quoted(store));
    ASSERT_EQ(importStatus, 0) << imported;
    const std::string text = korvan_folder::ReadFile(store);
    const size_t second = text.find("\"entities\": [", text.find("\"title\"", text.find("\"entities\": [")));
    ASSERT_NE(second, std::string::npos);
    ASSERT_GT(text.size(), size_t{70000});
    const std::string broken = Path("broken.json");
    for (const size_t cut : {size_t{300}, second + 5000, size_t{65537}, text.size() - 2}) {
        const std::string cutText = text.substr(0, cut);
        size_t byte = 0;
        try {
            const Json whole = Json::parse(cutText);
            ADD_FAILURE() << "the store cut at " << cut << " is still JSON of " << whole.size() << " members";
        } catch (const Json::parse_error& e) {
            byte = e.byte - 1;
        }
        const std::string before = cutText.substr(0, byte);
        const size_t lineStart = before.rfind('\n') == std::string::npos ? 0 : before.rfind('\n') + 1;
        const std::string place = "not JSON: broken at line " +
                                  std::to_string(std::count(before.begin(), before.end(), '\n') + 1) + ", column " +
                                  std::to_string(before.size() - lineStart + 1) + "\n";
        std::ofstream(broken, std::ios::binary) << cutText;
        ExpectRefused("export " + Quoted(Path("out.jww")), broken, "", place, [this] { return Files(); });
    }
}

}  // namespace
