// A store is checked whole as it is loaded: one member at a time of a small saved store is
// changed, entity kind by entity kind and style table by style table, and the refusal names the
// field and its place; the values at the ends of what the host holds load.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/host_entity_builders.h"
#include "host/host_entity_ops.h"
#include "hostsim/store_json.h"
#include "store_fixture.h"

namespace {

using Json = nlohmann::ordered_json;

// The fixture's store with an image beside its other kinds.
Json SavedStore() {
    // The fixture's constructor makes its first drawing current again as its last step, so the
    // image added below lands there, beside the other kinds, where First looks for it.
    store_fixture::Store store;
    HostEntityRecord image{};
    const double crop[4] = {0, 0, 1, 1};
    // A picture 20 wide and 10 high from the origin. The saved box reads [0.0,10.0,20.0,0.0]: the
    // upper left corner and then the lower right one, as the picture cases below quote it.
    HostBuildImageRecord(1, crop, 0, 0, {0, 0}, {20, 10}, 7, {"a.bmp", "C:\\a.bmp", "C:\\a.bmp"}, &image);
    HostAddEntity(&image);
    // The JSON is a value of its own, so it outlives the fixture and its host, which go at the end
    // of this function.
    return hostsim::SaveStoreJson(store.host.Host());
}

// The number of the first entity of this type in the store (all in its first drawing).
size_t First(const Json& store, const std::string& type) {
    // Only the first drawing is searched, and the earliest match wins. For "text" that is the
    // convertible one at (10, 80), not the second one, whose bytes do not convert; the expected
    // message on the text's offset quotes that origin.
    const Json& entities = store["drawings"][0]["entities"];
    for (size_t i = 0; i < entities.size(); ++i) {
        if (entities[i]["type"] == type) return i;
    }
    // ADD_FAILURE marks the test as failed but does not stop it: the caller goes on with entity 0,
    // so further mismatches after this message may only follow from it.
    ADD_FAILURE() << "no " << type;
    return 0;
}

// One refusal to provoke: where to change the good store, how, and the message the loader must
// then give.
struct Case {
    std::string type;  // the entity changed, by its type; empty: the first drawing's style tables
    // Gets the chosen entity, or the style tables, by reference and edits it in place, inside a
    // copy of the store made for this case.
    std::function<void(Json&)> change;
    std::string error;  // after the entity's or the style tables' place
};

// Loads the store into a host of its own, so nothing from one load is left for the next. The
// result is empty when the store loads and the loader's message when it is refused.
std::string Loaded(const Json& store) {
    hostsim::SimHost host;
    std::string error;
    // The store goes through text, as a saved file does, so the loader parses the numbers afresh.
    // A NaN has no JSON number and would be dumped as null, which is why the cases give it as a
    // string of its bits.
    return hostsim::LoadStoreJsonText(host, store.dump(1), error) ? std::string() : error;
}

// Each case changes a fresh copy of one good store and compares the whole message, so a refusal
// for another reason, or at another place, fails the case too.
TEST(StoreJsonChecks, EachMemberOfEveryKindAndStyleTableIsCheckedByItsPlace) {
    const Json good = SavedStore();
    // The unchanged store has to load first, otherwise a refusal below would say nothing about the
    // change made. It loads although the fixture's spline has a NaN in its end parameter: a NaN is
    // refused by field, not wherever it stands.
    ASSERT_EQ(Loaded(good), "");
    // The bits of a quiet NaN as a string. The messages quote it back with its quotation marks, so
    // the expected texts below add them around it.
    const std::string nan = "0x7ff8000000000000";
    // The openings of messages that several cases share; each case adds the refused value as JSON
    // prints it, so 1e100 becomes 1e+100 and a string keeps its quotes.
    const std::string index = "a colour index is from 0 to 255, not ";
    const std::string text = "text: a text entity holds a text that is not empty and ends in a whole character, not ";
    const std::string width = "a line width is a number from 0 to 655.35 (millimetres), not ";
    const std::string picture =
        "body.box: a picture's box is two opposite corners and the direction [one, zero] of its base, a unit vector, "
        "its four corners within 1e100 and its width and height above 1e-6 up to 1e100, not ";
    // Makes a change that puts a value at a path of object keys. The path holds names only, so
    // cases that reach into an array, such as a knot or a loop, bring a function of their own.
    auto set = [](std::vector<std::string> path, Json value) {
        // Path and value are captured as copies, since the function runs only later, in the loop
        // over the cases, when the arguments given here are gone.
        return [path, value](Json& j) {
            Json* at = &j;
            // Indexing with a key that is not there adds it instead of failing, so a misspelt path
            // would leave the real member as it was and add a new one.
            for (const std::string& key : path) at = &(*at)[key];
            *at = value;
        };
    };
    // Makes a change that removes a member, from the named section or, with an empty section, from
    // the entity itself.
    auto erase = [](std::string section, std::string key) {
        return [section, key](Json& j) { (section.empty() ? j : j[section]).erase(key); };
    };
    // A case should break a single rule, with its value inside the limits of the other checks on
    // that field. A widthFactor of 3.3e-10 is above 0 and so passes its own range, but times the
    // height of 5 it gives 1.65e-9, not above 1e-6, and the message is about the product. Likewise
    // an axis end at 60.0000001 is a finite point, but lies only 1e-7 from the centre at 60.
    const Case cases[] = {
        // What the entity is.
        {"line", set({"type"}, "banana"), "type: \"banana\" names no entity type"},
        {"circle", set({"type"}, "line"), "type: a line is not of the header's type 3 (circle)"},
        {"point", set({"header", "type"}, 9), "header.type: no entity type of the host: 9"},
        // Attribute indices, kind by kind.
        {"line", set({"attributes", "colour"}, 257), "attributes.colour: " + index + "257"},
        {"point", set({"attributes", "lineType"}, 33),
         "attributes.lineType: a line type is from 0 to 31, not 33"},
        {"circle", set({"attributes", "lineWidth"}, 17),
         "attributes.lineWidth: a line width is from 0 to 16 or 255 (none), not 17"},
        {"arc", set({"attributes", "startLineEnd"}, 224),
         "attributes.startLineEnd: a line end is a byte below 224, not 224"},
        {"ellipse", set({"body", "ratio"}, 0), "body.ratio: a ratio is a number from 1e-6 to 1e100, not 0"},
        {"ellipticArc", set({"attributes", "endLineEnd"}, 240),
         "attributes.endLineEnd: a line end is a byte below 224, not 240"},
        {"ellipticArc", set({"body", "ratio"}, nan),
         "body.ratio: a ratio is a number from 1e-6 to 1e100, not \"" + nan + "\""},
        {"spline", set({"attributes", "colour"}, -2), "attributes.colour: " + index + "-2"},
        {"image", set({"attributes", "colour"}, 300), "attributes.colour: " + index + "300"},
        // A text's sizes and its text.
        {"text", set({"textAttributes", "height"}, -3),
         "textAttributes.height: a height is a number above 1e-6 up to 1e100, not -3"},
        {"text", set({"textAttributes", "widthFactor"}, 0),
         "textAttributes.widthFactor: a widthFactor is a number above 0 up to 1e100, not 0"},
        {"text", set({"textAttributes", "spacing"}, 1e101),
         "textAttributes.spacing: a spacing is a finite number from -1e100 to 1e100, not 1e+101"},
        {"text", set({"textAttributes", "offset"}, Json::array({nan, 0.0})),
         "textAttributes.offset: a coordinate is a finite number from -1e100 to 1e100, not [\"" + nan + "\",0.0]"},
        {"text", set({"textAttributes", "alignment"}, 12),
         "textAttributes.alignment: an alignment is from 0 to 11, not 12"},
        {"text", set({"textAttributes", "colour"}, 257), "textAttributes.colour: " + index + "257"},
        {"text", set({"text"}, nullptr), text + "null"},
        {"text", set({"text"}, ""), text + "\"\""},
        {"text", set({"text"}, Json::parse(R"({"sjis": "4181"})")), text + "{\"sjis\":\"4181\"}"},
        {"text", erase("", "text"), "text: missing"},
        {"text", erase("", "endSymbols"), "endSymbols: missing"},
        {"line", erase("", "endSymbols"), "endSymbols: missing"},  // it has numbered attributes
        // A spline's arrays hold what it counts.
        {"spline", [](Json& e) { e["knots"].erase(5); }, "knots: the knotCount of the spline is 6, not 5"},
        {"spline", set({"weights"}, nullptr), "weights: the pointCount of the spline is 3, not 0"},
        {"spline", set({"controlPoints"}, nullptr), "controlPoints: the pointCount of the spline is 3, not 0"},
        {"image", [](Json& e) { e["imageStrings"][0] = Json::parse(R"({"bytes": "41"})"); },
         "imageStrings[0]: the bytes of a text end in a zero byte"},
        {"image", erase("", "imageStrings"), "imageStrings: missing"},
        // What the export refuses, element by element: the host's own "none" and last indices of
        // its tables, figures of no size, directions that are no unit vectors, arcs of no sweep.
        {"line", set({"attributes", "colour"}, -1), "attributes.colour: " + index + "-1"},
        {"line", set({"attributes", "colour"}, 256), "attributes.colour: " + index + "256"},
        {"line", set({"attributes", "lineType"}, 255), "attributes.lineType: a line type is from 0 to 31, not 255"},
        {"circle", set({"attributes", "lineType"}, 32), "attributes.lineType: a line type is from 0 to 31, not 32"},
        {"text", set({"textAttributes", "colour"}, -1), "textAttributes.colour: " + index + "-1"},
        {"line", set({"body", "end"}, Json::array({0.0, 0.0})),
         "body.end: the ends of a line lie more than 1e-6 apart, not [0.0,0.0] and [0.0,0.0]"},
        {"circle", set({"body", "radius"}, 5e-324),
         "body.radius: a radius is a number above 1e-6 up to 1e100, not 5e-324"},
        {"circle", set({"body", "radiusWord"}, 2), "body.radiusWord: a flag is 0 or 1, not 2"},
        {"arc", set({"body", "radius"}, 1e-6), "body.radius: a radius is a number above 1e-6 up to 1e100, not 1e-06"},
        {"arc", set({"body", "startDirection"}, Json::array({0.6, 0.6})),
         "body.startDirection: a direction is a unit vector [cos, sin], not [0.6,0.6]"},
        {"arc", set({"body", "endDirection"}, Json::array({1.0, 0.0})),
         "body.endDirection: an arc's end direction is another than its start direction, not [1.0,0.0] after "
         "[1.0,0.0]"},
        {"arc", set({"body", "direction"}, 7), "body.direction: a flag is 0 or 1, not 7"},
        {"ellipse", set({"body", "axisEnd"}, Json::array({60.0, 60.0000001})),
         "body.axisEnd: an axis end lies more than 1e-6 from the centre, not [60.0,60.0000001] from [60.0,60.0]"},
        {"ellipse", set({"body", "ratio"}, 9e-7), "body.ratio: a ratio is a number from 1e-6 to 1e100, not 9e-07"},
        {"ellipticArc", set({"body", "endDirection"}, Json::array({nan, 0.0})),
         "body.endDirection: a direction is a unit vector [cos, sin], not [\"" + nan + "\",0.0]"},
        {"text", set({"textAttributes", "widthFactor"}, 3.3e-10),
         "textAttributes.widthFactor: a text's height x widthFactor is above 1e-6, not 5.0 x 3.3e-10"},
        {"text", set({"textAttributes", "baseDirection"}, Json::array({-1.6299951545510445e+35, -0.9429903048689846})),
         "textAttributes.baseDirection: a direction is a unit vector [cos, sin], not "
         "[-1.6299951545510445e+35,-0.9429903048689846]"},
        {"text", set({"textAttributes", "secondDirection"}, Json::array({0.0, 0.0})),
         "textAttributes.secondDirection: a direction is a unit vector [cos, sin], not [0.0,0.0]"},
        {"text", set({"textAttributes", "thirdDirection"}, Json::array({2.0, 0.0})),
         "textAttributes.thirdDirection: a direction is a unit vector [cos, sin], not [2.0,0.0]"},
        {"text", set({"textAttributes", "offset"}, Json::array({1e100, -1e100})),
         "textAttributes.offset: a text moved by its offset lies within 1e100 (each coordinate of the origin plus "
         "both parts of the offset), not [1e+100,-1e+100] from [10.0,80.0]"},
        {"text", set({"body", "frame"}, Json::array({0.0, 0.0, 1.0, 1.0, 0.0, 0.0})),
         "body.frame: a text's frame is two finite corners and a direction [cos, sin], not [0.0,0.0,1.0,1.0,0.0,0.0]"},
        // A picture's box (the fixture's is 20 x 10 from the origin), as the import places one.
        {"image", set({"body", "box"}, Json::array({0.0, 10.0, 1e101, 0.0})), picture + "[0.0,10.0,1e+101,0.0] along [1.0,0.0]"},
        {"image", set({"body", "box"}, Json::array({-6e99, 10.0, 6e99, 0.0})),
         picture + "[-6e+99,10.0,6e+99,0.0] along [1.0,0.0]"},  // 1.2e100 wide, its corners within
        {"image", set({"body", "box"}, Json::array({0.0, 10.0, 20.0, 9.9999995})),
         picture + "[0.0,10.0,20.0,9.9999995] along [1.0,0.0]"},  // 5e-7 high
        {"image", set({"body", "one"}, 0.5), picture + "[0.0,10.0,20.0,0.0] along [0.5,0.0]"},
        {"image", set({"body", "zero"}, nan), picture + "[0.0,10.0,20.0,0.0] along [1.0,\"" + nan + "\"]"},
        // A spline's counts, knots and points as the export takes them.
        {"spline", set({"body", "degree"}, 3),
         "body.degree: a spline's degree is knotCount - pointCount - 1, above 0: 6 - 3 - 1, not 3"},
        {"spline", set({"body", "closure"}, -2), "body.closure: a spline's closure is -1 or more, not -2"},
        {"spline", [](Json& e) { e["knots"][0] = 2.0; },
         "knots: a spline's knots run up, each no less than the one before"},
        {"spline", set({"controlPoints"}, Json::array({{5.0, 5.0}, {5.0, 5.0}, {5.0, 5.0000001}})),
         "controlPoints: a spline's control points are not all one point"},
        {"spline", set({"body", "flags"}, 0),
         "weights: a spline that is not rational (flags bit 0 clear) has no weights (null)"},
        // A fill region's loop: an arc's radius, an elliptic arc's axis end and ratio.
        {"circle", [](Json& e) { e["region"]["loops"][0][2]["radius"] = 0; },
         "region.loops[0][2].radius: a radius is a number above 1e-6 up to 1e100, not 0"},
        {"circle",
         [](Json& e) {
             // The third item of the fixture's loop is its arc, with centre (5, 10) and radius 5.
             Json& item = e["region"]["loops"][0][2];
             // The new item is built in full before it is assigned, so it can still take start and
             // centre from the arc it replaces. With the axis end on the centre the axis has
             // length 0, and the valid ratio of 0.5 leaves that as the fault.
             item = Json{{"kind", 7}, {"start", item["start"]}, {"direction", 0}, {"centre", item["centre"]},
                         {"axisEnd", item["centre"]}, {"ratio", 0.5}};
         },
         "region.loops[0][2].axisEnd: an axis end lies more than 1e-6 from the centre, not [5.0,10.0] from [5.0,10.0]"},
        {"circle",
         [nan](Json& e) {
             Json& item = e["region"]["loops"][0][2];
             // Here the axis end (10, 10) lies 5 from the centre (5, 10) and passes, so the ratio
             // is what gets refused.
             item = Json{{"kind", 7}, {"start", item["start"]}, {"direction", 0}, {"centre", item["centre"]},
                         {"axisEnd", Json::array({10.0, 10.0})}, {"ratio", nan}};
         },
         "region.loops[0][2].ratio: a ratio is a number from 1e-6 to 1e100, not \"" + nan + "\""},
        // A loop given as bytes, which the host walks item by item.
        {"circle", [](Json& e) { e["region"]["loops"][0] = Json{{"bytes", "41"}}; },
         "region.loops[0].bytes: a loop's bytes hold its item count and that many items of known kinds"},
        {"circle", [](Json& e) { e["region"]["loops"][0] = Json{{"bytes", "02000000"}}; },
         "region.loops[0].bytes: a loop's bytes hold its item count and that many items of known kinds"},
        // A fill region's loop count, which the host keeps equal to its loops.
        {"circle", [](Json& e) { e["region"]["loops"].erase(0); },
         "region.info.loopCount: a region's loop count is the number of its loops, 0, not 1"},
        // A fill region's colour, whose low 16 bits the export writes as its colour index.
        {"circle", [](Json& e) { e["region"]["info"]["colour"] = 0x1006469; },
         "region.info.colour: a colour index is from 0 to 255 in its low 16 bits, not 16802921"},
        // The style tables.
        {"", [](Json& s) { s["colours"][3]["colour"] = 0x1000000; },
         "colours[3].colour: a colour is an RGB value from 0 to 16777215 (0xffffff), not 16777216"},
        {"", [](Json& s) { s["lineTypes"][20]["number"] = 13; },
         "lineTypes[20].number: a line type has up to 12 pitches, not 13"},
        {"",
         [](Json& s) {
             // The count is set to 2 so that it takes in the second, negative pitch.
             s["lineTypes"][20]["number"] = 2;
             // Sixteen hex digits make one eight-byte pitch: 32 digits for the two values and 160
             // zeros for ten more fill all 12 places. The message counts pitches from one, so -1
             // is pitch 2.
             s["lineTypes"][20]["pattern"] = "000000000000f03f000000000000f0bf" + std::string(160, '0');  // 1, -1
         },
         "lineTypes[20].pattern: a pitch is a number from 0 to 1e100, not -1.0 (pitch 2)"},
        {"", [](Json& s) { s["lineTypes"][20]["name"] = std::string(257, 'n'); },
         "lineTypes[20].name: a line type's name holds up to 256 bytes, not 257"},
        {"", [](Json& s) { s["widths"][2]["width"] = 1e100; }, "widths[2].width: " + width + "1e+100"},
        {"", [](Json& s) { s["widths"][0]["width"] = 1e9; }, "widths[0].width: " + width + "1000000000.0"},
        {"", [](Json& s) { s["widths"][15]["width"] = -3e8; }, "widths[15].width: " + width + "-300000000.0"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no change is carried into the next one.
        Json store = good;
        Json& drawing = store["drawings"][0];
        // The place starts out as that of the style tables and is replaced below when the case
        // names an entity.
        std::string place = "drawings[0].styles.";
        if (c.type.empty()) {
            c.change(drawing["styles"]);
        } else {
            // The number is looked up in the unchanged store, since the change may rewrite the
            // very type that is searched for.
            const size_t n = First(good, c.type);
            c.change(drawing["entities"][n]);
            // An entity's place carries no drawing: a circle at index 2 with a bad radius is
            // reported as "entities[2].body.radius: ...".
            place = "entities[" + std::to_string(n) + "].";
        }
        // EXPECT rather than ASSERT, so one wrong message does not keep the remaining cases from
        // running.
        EXPECT_EQ(Loaded(store), place + c.error);
    }
}

// What the host holds at the ends of each range loads, and a group's or a composite's attribute
// bytes, which the host carries as they are, are not indices.
TEST(StoreJsonChecks, ValuesAtTheEndsOfWhatTheHostHoldsLoad) {
    // Kept unchanged for First to search while the copy is edited. The references below stay valid
    // because no entity or table row is added or removed, only values inside them are set.
    const Json good = SavedStore();
    Json store = good;
    Json& drawing = store["drawings"][0];
    Json& entities = drawing["entities"];
    Json& line = entities[First(good, "line")];
    // The line takes the lowest indices, and for its width the 255 that means none, which lies
    // apart from the range 0 to 16. A line end of 223 is the last below 224.
    line["attributes"]["colour"] = 0;
    line["attributes"]["lineType"] = 0;
    line["attributes"]["lineWidth"] = 255;
    line["attributes"]["startLineEnd"] = 223;
    Json& circle = entities[First(good, "circle")];
    // The circle takes the highest indices; 32 and 17, one above its line type and width, are
    // refused in the test above.
    circle["attributes"]["colour"] = 255;
    circle["attributes"]["lineType"] = 31;
    circle["attributes"]["lineWidth"] = 16;
    Json& textEntity = entities[First(good, "text")];
    textEntity["textAttributes"]["alignment"] = 11;
    // With the fixture's widthFactor of 1, height x widthFactor is 1e100 as well, far above the
    // 1e-6 the product has to exceed.
    textEntity["textAttributes"]["height"] = 1e100;
    textEntity["textAttributes"]["spacing"] = -1e100;
    // Even without their signs the two parts add up to 9e99, and the origin (10, 80) is too small
    // to matter, so the text stays within 1e100.
    textEntity["textAttributes"]["offset"] = Json::array({4e99, -5e99});  // moved to within 1e100
    // The counterpart of the refused text 41 81, whose last byte is only the first half of a
    // two-byte character.
    textEntity["text"] = "あ";                                            // a whole two-byte character of Shift-JIS
    entities[First(good, "ellipse")]["body"]["ratio"] = 1e100;
    // The same 300 is refused as the colour of the image in the test above.
    entities[First(good, "group")]["attributes"]["colour"] = 300;
    // The width is 5e99 + 5e99 = 1e100, just allowed, while the box from -6e99 to 6e99 in the test
    // above is 1.2e100 wide and refused.
    entities[First(good, "image")]["body"]["box"] = Json::array({-5e99, 1e100, 5e99, 0.0});  // 1e100 x 1e100
    Json& styles = drawing["styles"];
    // The last colour of the table takes the highest RGB value, 16777215; one more, 0x1000000, is
    // refused above.
    styles["colours"][255]["colour"] = 0xFFFFFF;
    // Both limits of a line type are met exactly, 12 pitches and a name of 256 bytes; 13 and 257
    // are refused above.
    styles["lineTypes"][31]["number"] = 12;
    styles["lineTypes"][31]["name"] = std::string(256, 'n');
    // The two ends of a line width, 655.35 and 0, go into two rows of the table.
    styles["widths"][0]["width"] = 655.35;
    styles["widths"][1]["width"] = 0;
    // All the limits are tried in one load. If one of them were refused, the message compared here
    // would name the field.
    EXPECT_EQ(Loaded(store), "");
}

}  // namespace
