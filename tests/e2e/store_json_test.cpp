// The drawing store as JSON: a store saved, loaded into a new host and saved again is the same
// text, and the loaded store holds the same records, copies, groups, regions and attributes;
// the values a person reads are named and readable; a JSON that is no store is refused with a
// one-line reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hostsim/json_tree.h"
#include "hostsim/sim_groups.h"
#include "hostsim/store_json.h"
#include "korvan_folder.h"
#include "store_fixture.h"

namespace {

namespace hr = host_record;
using Json = nlohmann::ordered_json;

// A record's bytes with the addresses of the host's copies cleared.
std::vector<uint8_t> RecordWithoutAddresses(const uint8_t* record) {
    std::vector<uint8_t> bytes(record, record + kHostEntityRecordBytes);
    const uint16_t type = hr::Type(record);
    std::vector<size_t> addresses;
    if (type == hr::kText) {
        addresses = {hr::kTextAddress};
    } else if (type == hr::kSpline) {
        addresses = {hr::kKnots, hr::kWeights, hr::kControlPoints};
    }
    for (size_t at : addresses) {
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 8, 0);
    }
    return bytes;
}

TEST(StoreJson, SavedLoadedAndSavedAgainIsTheSameTextAndTheSameStore) {
    store_fixture::Store store;
    hostsim::SimHost& original = store.host.Host();
    const std::string first = hostsim::StoreJsonText(original);

    hostsim::SimHost loaded;
    std::string error;
    ASSERT_TRUE(hostsim::LoadStoreJsonText(loaded, first, error)) << error;
    EXPECT_EQ(hostsim::StoreJsonText(loaded), first);

    const std::vector<uint64_t> drawings = loaded.Drawings().Handles();
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(loaded.Drawings().Current(), drawings[0]);
    const std::vector<uint64_t> before = original.Entities().Handles(store.drawing);
    const std::vector<uint64_t> after = loaded.Entities().Handles(drawings[0]);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        const uint8_t* a = original.Entities().Record(before[i]);
        const uint8_t* b = loaded.Entities().Record(after[i]);
        EXPECT_EQ(RecordWithoutAddresses(a), RecordWithoutAddresses(b)) << "entity " << i;
        if (hr::Type(a) == hr::kText) {
            EXPECT_STREQ(hr::Text(b), hr::Text(a)) << "the loaded record points at the host's own copy";
        }
    }
    const size_t spline = 8;
    const auto* knots =
        reinterpret_cast<const double*>(hr::Get<uint64_t>(loaded.Entities().Record(after[spline]), hr::kKnots));
    ASSERT_NE(knots, nullptr);
    EXPECT_TRUE(std::equal(knots, knots + 6, store_fixture::kKnots));

    const size_t group = std::find(before.begin(), before.end(), store.group) - before.begin();
    const hostsim::SimGroup* made = loaded.Groups().Find(after[group]);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "BLOCK-A");
    EXPECT_EQ(made->count, 2);
    EXPECT_EQ(loaded.Groups().NextOf(made->first), made->last);
    EXPECT_EQ(loaded.Regions().Find(after[2])->loops, original.Regions().Find(before[2])->loops);
    EXPECT_EQ(loaded.EntityOps().data[after[0]].numbered[7], -3);
    ASSERT_EQ(loaded.EntityOps().attributes.size(), 1u);
    const auto& [key, attr] = *loaded.EntityOps().attributes.begin();
    EXPECT_EQ(std::get<1>(key), after[1]);
    EXPECT_EQ(attr.data, (std::vector<uint8_t>{1, 2, 3}));
}

// The store is written as it is made, a value at a time: its text is byte for byte the JSON
// library's text of the store's tree (Json::dump(1)), which it was when the store was first built
// as a tree; for the fixture's two drawings, groups, region and attributes, a host without
// drawings, a drawing without entities, and sample drawings with and without blocks through
// korvan's --save.
class StoreJsonText : public korvan_folder::KorvanFolder {};

TEST_F(StoreJsonText, IsTheLibrarysTextOfTheTree) {
    const auto expectTheLibrarysText = [](const std::string& text, const std::string& what) {
        Json tree;
        hostsim::ParseJsonTree(text, tree);
        EXPECT_EQ(text, tree.dump(1) + "\n") << what;
    };
    store_fixture::Store store;
    hostsim::SimHost empty, blank;
    blank.Drawings().Create("blank");
    for (hostsim::SimHost* host : {&store.host.Host(), &empty, &blank}) {
        std::vector<std::string> pieces;
        hostsim::WriteStoreJson(*host, [&pieces](std::string_view piece) { pieces.emplace_back(piece); });
        std::string text;
        for (const std::string& piece : pieces) text += piece;
        EXPECT_EQ(text, hostsim::StoreJsonText(*host));
        expectTheLibrarysText(text, text.substr(0, 200));
    }
    const std::string saved = Path("samples.json");
    std::string samples = " '" + (korvan_folder::kSamples / "Test3.jww").string() + "'";
    for (const auto& entry : std::filesystem::directory_iterator(korvan_folder::kSamples / "blocks")) {
        samples += " '" + entry.path().string() + "'";
    }
    const auto [report, status] = korvan_program::Run("import" + samples + " --save '" + saved + "'");
    ASSERT_EQ(status, 0) << report;
    expectTheLibrarysText(korvan_folder::ReadFile(saved), "the samples' store");
}

TEST(StoreJson, ValuesAreNamedAndReadable) {
    store_fixture::Store store;
    const Json json = hostsim::SaveStoreJson(store.host.Host());
    const Json& drawing = json.at("drawings").at(0);
    EXPECT_EQ(drawing.at("title"), "図面");
    EXPECT_EQ(drawing.at("layers").at("names").at(17), "壁");
    const Json& entities = drawing.at("entities");
    const Json& line = entities.at(0);
    EXPECT_EQ(line.at("type"), "line");
    EXPECT_EQ(line.at("body").at("end"), Json::array({100.0, 50.0}));
    EXPECT_EQ(line.at("attributes").at("colour"), 2);
    EXPECT_EQ(line.at("numbered"), Json::parse("[[7, -3]]"));
    const std::string tail = entities.at(3).at("extra").at("92");  // bytes 92 to 227 of the arc
    EXPECT_EQ(tail.size(), 2u * 136);
    EXPECT_EQ(tail.substr(2 * (150 - 92), 2), "5a");
    EXPECT_EQ(entities.at(6).at("text"), "AB 図面");
    EXPECT_EQ(entities.at(7).at("text"), Json::parse(R"({"sjis": "78854079"})"));
    EXPECT_EQ(entities.at(8).at("body").at("paramEnd"), "0x7ff8000000000000");
    EXPECT_EQ(entities.at(8).at("weights"), Json::array({1.0, 2.0, 1.0}));
    EXPECT_EQ(entities.at(2).at("region").at("loops").at(0).at(2).at("radius"), 5.0);
    const Json& group = entities.at(11);
    EXPECT_EQ(group.at("type"), "group");
    EXPECT_EQ(group.at("group").at("members"), Json::array({9, 10}));
    EXPECT_EQ(json.at("attributes").at(0).at("owner"), Json::parse(R"({"entity": 1})"));
    EXPECT_EQ(json.at("current"), 0);
}

// The store lists the named attributes in the order of their compact texts (Json::dump()), as it
// did when it sorted those texts whole, and writes them one at a time: owners that are entities,
// drawings and neither, whose numbers' texts begin alike (5 and 56, 1, 10 and 100), kinds and ids
// of one digit and several, and names alike to a point, texts that convert and bytes that do not,
// quotes and backslashes, among owners with several attributes each.
TEST(StoreJson, AttributesAreListedInTheOrderOfTheirCompactTexts) {
    store_fixture::Store store;
    hostsim::SimHost& host = store.host.Host();
    std::vector<uint64_t> owners{store.drawing, store.second, 0, 5, 56, 1ull << 40};
    for (int i = 0; i < 110; ++i) owners.push_back(HostAddLine({0, i * 1.0}, {10, i * 1.0}));
    const uint64_t any = host.Entities().Handles(store.drawing).at(5);
    const std::vector<std::string> names{"A",
                                         "AB",
                                         "B",
                                         "",
                                         std::string(store_fixture::kText),
                                         std::string(store_fixture::kBadText),
                                         "q\"x",
                                         "b\\s",
                                         "JwCadBlockName"};
    const uint16_t kinds[] = {0, 1, 9, 10, 65535};
    const uint32_t ids[] = {1, 2, 10, 10541, 4294967295u};
    uint32_t mix = 1;  // a fixed run of picks, so that every run lists the same attributes
    const auto pick = [&mix](size_t count) {
        mix = mix * 1103515245u + 12345u;
        return (mix >> 8) % count;
    };
    for (int i = 0; i < 600; ++i) {
        const uint64_t owner = i == 0 ? any : owners[pick(owners.size())];
        hostsim::SimExtAttr& attr =
            host.EntityOps().attributes[{kinds[pick(5)], owner, ids[pick(5)], names[pick(names.size())]}];
        attr.record.assign(50, static_cast<uint8_t>(i));
        attr.data = {static_cast<uint8_t>(i), 7};
    }
    const std::string text = hostsim::StoreJsonText(host);
    Json tree;
    hostsim::ParseJsonTree(text, tree);
    const Json& listed = tree.at("attributes");
    ASSERT_EQ(listed.size(), host.EntityOps().attributes.size());
    std::vector<std::string> compact;
    for (const Json& attribute : listed) compact.push_back(attribute.dump());
    EXPECT_TRUE(std::is_sorted(compact.begin(), compact.end()));
    EXPECT_EQ(std::adjacent_find(compact.begin(), compact.end()), compact.end());
    const auto owned = [&](const char* key) {
        return std::count_if(listed.begin(), listed.end(),
                             [key](const Json& a) { return a.at("owner").contains(key); });
    };
    for (const char* key : {"entity", "drawing", "value"}) EXPECT_GT(owned(key), 0) << key;
    EXPECT_EQ(text, tree.dump(1) + "\n");
}

TEST(StoreJson, WhatIsNoStoreIsRefusedWithAOneLineReason) {
    store_fixture::Store store;
    const Json good = hostsim::SaveStoreJson(store.host.Host());
    struct Case {
        const char* name;
        std::string text;
    };
    auto changed = [&good](auto change) {
        Json copy = good;
        change(copy);
        return copy.dump();
    };
    const Case cases[] = {
        {"not JSON", "{\"format\": "},
        {"another format", R"({"format": "other", "version": 1})"},
        {"another version", changed([](Json& j) { j["version"] = 2; })},
        {"a colour out of range",
         changed([](Json& j) { j["drawings"][0]["entities"][0]["attributes"]["colour"] = 40000; })},
        {"a missing field", changed([](Json& j) { j["drawings"][0]["entities"][0]["body"].erase("start"); })},
        {"bytes past the record", changed([](Json& j) { j["drawings"][0]["entities"][3]["extra"]["227"] = "0102"; })},
        {"a member that is no entity",
         changed([](Json& j) { j["drawings"][0]["entities"][11]["group"]["members"][0] = 99; })},
        {"bad hex", changed([](Json& j) { j["drawings"][0]["blocks"][0] = "zz"; })},
    };
    for (const Case& c : cases) {
        hostsim::SimHost host;
        std::string error;
        EXPECT_FALSE(hostsim::LoadStoreJsonText(host, c.text, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
    }
}

// Extra bytes given as an empty text put nothing into the record: the store loads as it would
// without them (the bytes were copied from no storage at all, which the sanitizer stopped at).
TEST(StoreJson, ExtraBytesOfNoLengthPutNothing) {
    store_fixture::Store store;
    const Json good = hostsim::SaveStoreJson(store.host.Host());
    Json empty = good;
    empty["drawings"][0]["entities"][3]["extra"]["40"] = "";
    hostsim::SimHost host;
    std::string error;
    ASSERT_TRUE(hostsim::LoadStoreJsonText(host, empty.dump(1), error)) << error;
    EXPECT_EQ(hostsim::StoreJsonText(host), good.dump(1) + "\n");
}

// A store is checked as it is loaded: a value a drawing cannot hold, or one of the wrong kind, is
// refused with one line that names its place (an entity by its number in the store, anything else
// by its keys), never with the JSON library's own words; values at the limits load.
TEST(StoreJson, AValueADrawingCannotHoldIsRefusedByItsPlace) {
    store_fixture::Store store;
    const Json good = hostsim::SaveStoreJson(store.host.Host());
    const std::string nan = "0x7ff8000000000000";
    struct Case {
        std::string text;
        std::string error;
    };
    auto changed = [&good](auto change) {
        Json copy = good;
        change(copy["drawings"][0], copy["drawings"][0]["entities"]);
        return copy.dump(1);
    };
    const std::string coordinate = "a coordinate is a finite number from -1e100 to 1e100, not ";
    const std::string scale = "a scale is a number from 1e-9 to 1e9, not ";
    const Case cases[] = {
        {changed([](Json& d, Json&) { d["settings"]["scale"] = 0; }), "drawings[0].settings.scale: " + scale + "0"},
        {changed([](Json& d, Json&) { d["layerSettings"]["groupScales"][3] = -1.0; }),
         "drawings[0].layerSettings.groupScales[3]: " + scale + "-1.0"},
        {changed([&nan](Json& d, Json&) { d["layers"]["groupScales"][66] = nan; }),
         "drawings[0].layers.groupScales[66]: " + scale + "\"" + nan + "\""},
        {changed([&nan](Json&, Json& e) { e[0]["body"]["start"][0] = nan; }),
         "entities[0].body.start: " + coordinate + "[\"" + nan + "\",0.0]"},
        {changed([](Json&, Json& e) { e[2]["body"]["centre"][1] = 1e308; }),
         "entities[2].body.centre: " + coordinate + "[50.0,1e+308]"},
        {changed([](Json&, Json& e) {
             e[8]["controlPoints"][1] = Json::array({-2e100, 0.0});
         }),
         "entities[8].controlPoints[1]: " + coordinate + "[-2e+100,0.0]"},
        {changed([&nan](Json&, Json& e) { e[2]["region"]["loops"][0][2]["centre"][0] = nan; }),
         "entities[2].region.loops[0][2].centre: " + coordinate + "[\"" + nan + "\",10.0]"},
        {changed([](Json&, Json& e) { e[2]["body"]["radius"] = -5000; }),
         "entities[2].body.radius: a radius is a number above 1e-6 up to 1e100, not -5000"},
        {changed([](Json&, Json& e) { e[0]["header"]["layer"] = 1072; }),
         "entities[0].header.layer: no layer of the host: 1072 (a layer is below 1072)"},
        {changed([](Json& d, Json&) { d["layers"]["currentLayer"] = 2000; }),
         "drawings[0].layers.currentLayer: currentLayer out of range: 2000"},
        // Of the kind the JSON library would have named in its own words.
        {changed([](Json&, Json& e) { e[3]["body"] = 5; }), "entities[3].body: not an object"},
        {changed([](Json&, Json& e) { e[0]["body"].erase("end"); }), "entities[0].body.end: missing"},
        {changed([](Json& d, Json&) { d["view"] = 1; }), "drawings[0].view: not true or false"},
        {changed([](Json& d, Json&) { d["blocks"] = Json::object(); }), "drawings[0].blocks: not a list"},
        {changed([](Json& d, Json&) { d["blocks"][1] = "00"; }), "drawings[0].blocks[1]: a block of 256 bytes"},
        {changed([](Json& d, Json&) { d["settings"]["titleName"] = 7; }), "drawings[0].settings.titleName: not a text"},
        {changed([](Json&, Json& e) { e[3]["extra"]["x"] = "00"; }),
         "entities[3].extra.x: an offset in the record from 0 to 227"},
        {changed([](Json&, Json& e) { e[0]["numbered"][0] = "7"; }), "entities[0].numbered[0]: not a list"},
        {"{\n \"format\": \"korvan-store\",\n \"version\": }", "not JSON: broken at line 3, column 13"},
        {"{\n \"format\": \"korvan-store\",\n \"version\": -1e400}",
         "not a korvan store: a number no double holds at line 3, column 13"},
    };
    for (const Case& c : cases) {
        hostsim::SimHost host;
        std::string error;
        EXPECT_FALSE(hostsim::LoadStoreJsonText(host, c.text, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    // The second drawing's line is entity 13 of the store.
    Json second = good;
    second["drawings"][1]["entities"][0]["body"]["end"] = Json::array({1.0, 1e101});
    hostsim::SimHost refused;
    std::string error;
    EXPECT_FALSE(hostsim::LoadStoreJsonText(refused, second.dump(), error));
    EXPECT_EQ(error, "entities[13].body.end: " + coordinate + "[1.0,1e+101]");
    // At the limits every value loads.
    Json limits = good;
    limits["drawings"][0]["entities"][0]["body"]["start"] = Json::array({-1e100, 1e100});
    limits["drawings"][0]["entities"][0]["header"]["layer"] = 1071;
    limits["drawings"][0]["settings"]["scale"] = 1e-9;
    limits["drawings"][0]["layerSettings"]["groupScales"][0] = 1e9;
    hostsim::SimHost loaded;
    EXPECT_TRUE(hostsim::LoadStoreJsonText(loaded, limits.dump(), error)) << error;
}

}  // namespace
