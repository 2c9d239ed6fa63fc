// A store korvan loads is checked first, as a user meets it: a store of a real drawing changed by
// hand to hold a value no drawing holds ends the run with one line that names the field and its
// place (status 2) before anything is written, never with the JSON library's own words; every
// store korvan saves of a real drawing loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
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
        const auto before = Files();
        const auto [output, status] =
            korvan_program::Run("export " + Quoted(out) + " --load " + Quoted(broken) + outputs);
        EXPECT_EQ(status, 2) << c.place << "\n" << output;
        EXPECT_EQ(output.rfind("korvan: cannot load the store " + broken + ": " + c.place, 0), 0u) << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
        EXPECT_EQ(Files(), before) << c.place;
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
        const auto before = Files();
        const auto [output, status] = korvan_program::Run("export " + Quoted(out) + " --load " + Quoted(broken));
        EXPECT_EQ(status, 2) << c.place << "\n" << output;
        EXPECT_EQ(output.rfind("korvan: cannot load the store " + broken + ": " + c.place, 0), 0u) << output;
        EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
        EXPECT_EQ(Files(), before) << c.place;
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

}  // namespace
