// A store korvan loads is checked first, as a user meets it: a store of a real drawing changed by
// hand to hold a value no drawing holds ends the run with one line that names the field and its
// place (status 2) before anything is written, never with the JSON library's own words; every
// store korvan saves of a real drawing loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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
