// Saving the substitute host's drawing store as JSON and loading it back. Entities are
// numbered across the store in saving order (drawings by handle, entities by creation order);
// group members and attribute owners refer to those numbers, so a loaded store holds the same
// drawings although every handle is new.
#include "hostsim/store_json.h"

#include <fcntl.h>
#include <unistd.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>

#include "host/host_entity_record.h"
#include "host/host_record_limits.h"
#include "hostsim/json_tree.h"
#include "hostsim/memory_reserve.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_regions.h"
#include "hostsim/sim_styles.h"
#include "hostsim/store_json_codec.h"
#include "hostsim/store_json_parts.h"
#include "hostsim/store_limits.h"

namespace hostsim {

namespace {

using namespace store_json;
namespace hr = host_record;

constexpr const char* kFormatName = "korvan-store";
constexpr size_t kTextSlot = 0;
constexpr size_t kCopyFields[2][3] = {{hr::kKnots, hr::kWeights, hr::kControlPoints},
                                      {hr::kImageString130, hr::kImageString138, hr::kImageString146}};
constexpr const char* kSplineArrays[3] = {"knots", "weights", "controlPoints"};

Json Bytes(const std::vector<uint8_t>& bytes) { return Json{{"bytes", Hex(bytes.data(), bytes.size())}}; }

// A drawing's or a layer group's scale, one the host holds.
double ScaleOf(const Json& value) {
    const double scale = RealOf(value);
    if (!HeldScale(scale)) {
        throw StoreJsonError(std::string("a scale is ") + kHeldScaleText + ", not " + value.dump(), &value);
    }
    return scale;
}

// ---- drawings -------------------------------------------------------------------------------

Json SettingsToJson(const HostDrawingSettings& s) {
    Json texts = Json::array();
    for (const auto& text : s.texts) {
        texts.push_back(Chars(text, sizeof text));
    }
    return Json{{"settingsCode", uint16_t{s.settingsCode}},
                {"drawingName", Chars(s.drawingName, sizeof s.drawingName)},
                {"cad", Chars(s.cad, sizeof s.cad)},
                {"titleName", Chars(s.titleName, sizeof s.titleName)},
                {"name546", Chars(s.name546, sizeof s.name546)},
                {"name802", Chars(s.name802, sizeof s.name802)},
                {"text1058", Chars(s.text1058, sizeof s.text1058)},
                {"text1314", Chars(s.text1314, sizeof s.text1314)},
                {"text1570", Chars(s.text1570, sizeof s.text1570)},
                {"created", int32_t{s.created}},
                {"changed", int32_t{s.changed}},
                {"drawingWidth", Real(s.drawingWidth)},
                {"drawingHeight", Real(s.drawingHeight)},
                {"paperWidth", Real(s.paperWidth)},
                {"paperHeight", Real(s.paperHeight)},
                {"scale", Real(s.scale)},
                {"paperSize", uint16_t{s.paperSize}},
                {"reserved1876", uint16_t{s.reserved1876}},
                {"reserved1878", uint16_t{s.reserved1878}},
                {"texts", texts}};
}

void SettingsFromJson(const Json& j, HostDrawingSettings& s) {
    s.settingsCode = static_cast<uint16_t>(IntOf(Member(j, "settingsCode"), 0, 0xFFFF, "settingsCode"));
    CharsOf(Member(j, "drawingName"), s.drawingName, sizeof s.drawingName);
    CharsOf(Member(j, "cad"), s.cad, sizeof s.cad);
    CharsOf(Member(j, "titleName"), s.titleName, sizeof s.titleName);
    CharsOf(Member(j, "name546"), s.name546, sizeof s.name546);
    CharsOf(Member(j, "name802"), s.name802, sizeof s.name802);
    CharsOf(Member(j, "text1058"), s.text1058, sizeof s.text1058);
    CharsOf(Member(j, "text1314"), s.text1314, sizeof s.text1314);
    CharsOf(Member(j, "text1570"), s.text1570, sizeof s.text1570);
    s.created = static_cast<int32_t>(IntOf(Member(j, "created"), INT32_MIN, INT32_MAX, "created"));
    s.changed = static_cast<int32_t>(IntOf(Member(j, "changed"), INT32_MIN, INT32_MAX, "changed"));
    s.drawingWidth = RealOf(Member(j, "drawingWidth"));
    s.drawingHeight = RealOf(Member(j, "drawingHeight"));
    s.paperWidth = RealOf(Member(j, "paperWidth"));
    s.paperHeight = RealOf(Member(j, "paperHeight"));
    const Json& scale = Member(j, "scale");
    s.scale = ScaleOf(scale);
    if (!CarriedScale(s.scale)) {
        throw StoreJsonError(
            "a drawing's scale is one whose denominator a JWW file holds (1 / a double), not " + scale.dump(), &scale);
    }
    s.paperSize = static_cast<uint16_t>(IntOf(Member(j, "paperSize"), 0, 0xFFFF, "paperSize"));
    s.reserved1876 = static_cast<uint16_t>(IntOf(Member(j, "reserved1876"), 0, 0xFFFF, "reserved1876"));
    s.reserved1878 = static_cast<uint16_t>(IntOf(Member(j, "reserved1878"), 0, 0xFFFF, "reserved1878"));
    const Json& texts = ArrayOf(Member(j, "texts"), std::size(s.texts));
    for (size_t i = 0; i < std::size(s.texts); ++i) {
        CharsOf(texts[i], s.texts[i], sizeof s.texts[i]);
    }
}

// The layer table and the layer-settings block differ only in the room of a name.
template <typename Table>
Json LayersToJson(const Table& table) {
    Json shown = Json::array(), editable = Json::array(), scales = Json::array(), names = Json::array();
    for (int g = 0; g < kHostLayerGroups; ++g) {
        shown.push_back(uint16_t{table.shown[g]});
        editable.push_back(uint16_t{table.editable[g]});
        scales.push_back(Real(table.groupScales[g]));
    }
    for (const auto& name : table.names) {
        names.push_back(Chars(name, sizeof name));
    }
    return Json{{"currentLayer", uint16_t{table.currentLayer}},
                {"shown", shown},
                {"editable", editable},
                {"groupScales", scales},
                {"names", names}};
}

template <typename Table>
void LayersFromJson(const Json& j, Table& table) {
    table.currentLayer =
        static_cast<uint16_t>(IntOf(Member(j, "currentLayer"), 0, kHeldLayerCount - 1, "currentLayer"));
    const Json& shown = ArrayOf(Member(j, "shown"), kHostLayerGroups);
    const Json& editable = ArrayOf(Member(j, "editable"), kHostLayerGroups);
    const Json& scales = ArrayOf(Member(j, "groupScales"), kHostLayerGroups);
    const Json& names = ArrayOf(Member(j, "names"), kHostLayerCount);
    for (int g = 0; g < kHostLayerGroups; ++g) {
        table.shown[g] = static_cast<uint16_t>(IntOf(shown[g], 0, 0xFFFF, "shown"));
        table.editable[g] = static_cast<uint16_t>(IntOf(editable[g], 0, 0xFFFF, "editable"));
        table.groupScales[g] = ScaleOf(scales[g]);
    }
    for (int l = 0; l < kHostLayerCount; ++l) {
        CharsOf(names[l], table.names[l], sizeof table.names[l]);
    }
}

// The layer settings in the JSON form of a whole block.
Json LayerSettingsToJson(const SimLayerSettings& settings) {
    const auto block = std::make_unique<HostLayerSettingsBlock>();
    settings.WriteTo(*block);
    return LayersToJson(*block);
}

void LayerSettingsFromJson(const Json& j, SimLayerSettings& settings) {
    const auto block = std::make_unique<HostLayerSettingsBlock>();
    LayersFromJson(j, *block);
    settings.ReadFrom(*block);
}

Json StylesToJson(const SimStyleTables& styles) {
    Json colours = Json::array(), lineTypes = Json::array(), widths = Json::array();
    for (const SimColorEntry& c : styles.colours) {
        colours.push_back(Json{{"inUse", c.inUse}, {"colour", c.colour}});
    }
    for (const SimLineType& t : styles.lineTypes) {
        lineTypes.push_back(Json{{"defined", t.defined},
                                 {"number", t.number},
                                 {"pattern", Hex(t.pattern.data(), t.pattern.size())},
                                 {"name", Text(t.name)}});
    }
    for (const SimLineWidth& w : styles.widths) {
        widths.push_back(Json{{"inUse", w.inUse}, {"width", Real(w.width)}, {"value", w.value}});
    }
    return Json{{"colours", colours}, {"lineTypes", lineTypes}, {"widths", widths}};
}

void StylesFromJson(const Json& j, SimStyleTables& styles) {
    const Json& colours = ArrayOf(Member(j, "colours"), styles.colours.size());
    const Json& lineTypes = ArrayOf(Member(j, "lineTypes"), styles.lineTypes.size());
    const Json& widths = ArrayOf(Member(j, "widths"), styles.widths.size());
    for (size_t i = 0; i < styles.colours.size(); ++i) {
        styles.colours[i].inUse = BoolOf(Member(colours[i], "inUse"));
        const Json& colour = Member(colours[i], "colour");
        styles.colours[i].colour = static_cast<uint32_t>(IntOf(colour, 0, UINT32_MAX, "colour"));
        if (!host_record::HeldColourValue(styles.colours[i].colour)) {
            throw StoreJsonError(std::string(kHeldColourValueText) + ", not " + colour.dump(), &colour);
        }
    }
    for (size_t i = 0; i < styles.lineTypes.size(); ++i) {
        SimLineType& t = styles.lineTypes[i];
        t.defined = BoolOf(Member(lineTypes[i], "defined"));
        const Json& number = Member(lineTypes[i], "number");
        t.number = static_cast<uint16_t>(IntOf(number, 0, 0xFFFF, "line type number"));
        if (t.number > kHeldPitchCount) {
            throw StoreJsonError(
                "a line type has up to " + std::to_string(kHeldPitchCount) + " pitches, not " + number.dump(), &number);
        }
        const Json& hex = Member(lineTypes[i], "pattern");
        const std::vector<uint8_t> pattern = Unhex(hex);
        if (pattern.size() != t.pattern.size()) {
            throw StoreJsonError("a line-type pattern has 96 bytes", &hex);
        }
        std::copy(pattern.begin(), pattern.end(), t.pattern.begin());
        for (size_t p = 0; p < t.number; ++p) {
            double pitch = 0;
            std::memcpy(&pitch, t.pattern.data() + sizeof pitch * p, sizeof pitch);
            if (!HeldPitch(pitch)) {
                throw StoreJsonError(std::string(kHeldPitchText) + ", not " + Real(pitch).dump() + " (pitch " +
                                         std::to_string(p + 1) + ")",
                                     &hex);
            }
        }
        const Json& name = Member(lineTypes[i], "name");
        t.name = TextOf(name);
        if (t.name.size() > kHeldLineTypeNameBytes) {
            throw StoreJsonError("a line type's name holds up to " + std::to_string(kHeldLineTypeNameBytes) +
                                     " bytes, not " + std::to_string(t.name.size()),
                                 &name);
        }
    }
    for (size_t i = 0; i < styles.widths.size(); ++i) {
        styles.widths[i].inUse = BoolOf(Member(widths[i], "inUse"));
        const Json& width = Member(widths[i], "width");
        styles.widths[i].width = RealOf(width);
        if (!HeldLineWidth(styles.widths[i].width)) {
            throw StoreJsonError(std::string(kHeldLineWidthText) + ", not " + width.dump(), &width);
        }
        styles.widths[i].value =
            static_cast<int32_t>(IntOf(Member(widths[i], "value"), INT32_MIN, INT32_MAX, "width value"));
    }
}

// ---- what the host keeps beside a record ----------------------------------------------------

// A copy the record points at, into `into` (null): a text as text when it is one zero-terminated
// text; spline arrays as numbers; anything else as bytes. Null for no copy. Made in place, as
// every part of an entity is, so that what memory refused leaves nothing to drop but the entity's
// tree (see StoreTextOut).
void CopyToJson(const std::vector<uint8_t>& copy, bool isText, size_t pointBytes, Json& into) {
    if (copy.empty()) {
        return;
    }
    if (isText) {
        const std::string text(copy.begin(), copy.end() - 1);
        into = copy.back() == 0 && text.find('\0') == std::string::npos ? Text(text) : Bytes(copy);
        return;
    }
    if (copy.size() % pointBytes != 0) {
        into = Bytes(copy);
        return;
    }
    into = Json::array();
    for (size_t at = 0; at < copy.size(); at += pointBytes) {
        double xy[2];
        std::memcpy(xy, copy.data() + at, pointBytes);
        into.push_back(pointBytes == 16 ? Point(xy) : Real(xy[0]));
    }
}

std::vector<uint8_t> CopyFromJson(const Json& j, bool isText, size_t pointBytes) {
    if (j.is_object() && j.contains("bytes")) {
        std::vector<uint8_t> bytes = Unhex(Member(j, "bytes"));
        if (isText && !bytes.empty() && bytes.back() != 0) {
            // Its readers go up to the zero.
            throw StoreJsonError("the bytes of a text end in a zero byte", &j);
        }
        return bytes;
    }
    if (isText) {
        const std::string text = TextOf(j);
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return bytes;
    }
    std::vector<uint8_t> bytes;
    for (const Json& value : ArrayOf(j)) {
        double xy[2] = {0, 0};
        if (pointBytes == 16) {
            PositionOf(value, xy);  // control points
        } else {
            xy[0] = RealOf(value);
        }
        const auto* raw = reinterpret_cast<const uint8_t*>(xy);
        bytes.insert(bytes.end(), raw, raw + pointBytes);
    }
    return bytes;
}

void HostDataToJson(const SimEntityData& data, uint16_t type, Json& entity) {
    if (type == hr::kText) {
        CopyToJson(data.arrays[kTextSlot], true, 1, entity["text"]);
    } else if (type == hr::kSpline) {
        for (int i = 0; i < 3; ++i) {
            CopyToJson(data.arrays[i], false, i == 2 ? 16 : 8, entity[kSplineArrays[i]]);
        }
    } else if (type == hr::kImage) {
        Json& strings = entity["imageStrings"] = Json::array();
        for (const auto& copy : data.arrays) {
            CopyToJson(copy, true, 1, strings.emplace_back());
        }
    }
    Json& numbered = entity["numbered"] = Json::array();
    for (const auto& [id, value] : data.numbered) {
        numbered.push_back(Json::array({id, value}));
    }
    Json& blocks = entity["extensionBlocks"] = Json::array();
    for (const auto& [id, bytes] : data.blocks) {
        blocks.push_back(Json::array({id, Hex(bytes.data(), bytes.size())}));
    }
    entity["endSymbols"] = Json{{"mode", data.endMode},
                                {"setting2", data.endSetting2},
                                {"setting6", data.endSetting6},
                                {"scales", Point(data.endScale)}};
}

// Whether a text's copy (zero-terminated) is one the host stores: not empty, and its last
// character whole (a lead byte of Shift-JIS before the zero would take the zero as its second).
bool HeldText(const std::vector<uint8_t>& text) {
    size_t at = 0;
    while (at < text.size() && text[at] != 0) {
        const uint8_t byte = text[at];
        const bool lead = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
        if (lead && (at + 1 >= text.size() || text[at + 1] == 0)) {
            return false;
        }
        at += lead ? 2 : 1;
    }
    return at > 0;
}

// The copies of a text, a spline or an image; numbered attributes, extension blocks and end
// symbols of any entity that has them.
void HostDataFromJson(SimHost& host, const Json& entity, uint64_t handle, uint16_t type) {
    auto take = [&](int slot, size_t field, const Json& j, bool isText, size_t pointBytes) {
        const std::vector<uint8_t> bytes = j.is_null() ? std::vector<uint8_t>() : CopyFromJson(j, isText, pointBytes);
        if (!bytes.empty()) {
            TakeCopy(host, handle, slot, field, bytes.data(), bytes.size());
        }
        return bytes.size();
    };
    const uint8_t* record = host.Entities().Record(handle);
    if (type == hr::kText) {
        const Json& text = Member(entity, "text");
        if (text.is_null() || !HeldText(CopyFromJson(text, true, 1))) {
            throw StoreJsonError("a text entity holds a text that is not empty and ends in a whole character, not " +
                                     text.dump().substr(0, 40),
                                 &text);
        }
        take(kTextSlot, hr::kTextAddress, text, true, 1);
    } else if (type == hr::kSpline) {
        // As many knots, weights and control points as the record counts: its readers take that
        // many. Weights may be left out when the spline is not rational.
        const bool rational = (hr::Get<uint16_t>(record, hr::kSplineFlags) & 1) != 0;
        for (int i = 0; i < 3; ++i) {
            const Json& array = Member(entity, kSplineArrays[i]);
            const size_t pointBytes = i == 2 ? 16 : 8;
            const size_t bytes = take(i, kCopyFields[0][i], array, false, pointBytes);
            if (i == 1 && !rational && !array.is_null()) {
                throw StoreJsonError("a spline that is not rational (flags bit 0 clear) has no weights (null)", &array);
            }
            if (bytes != ArrayBytes(record, i) && !(i == 1 && !rational && array.is_null())) {
                throw StoreJsonError(std::string("the ") + (i == 0 ? "knotCount" : "pointCount") +
                                         " of the spline is " + std::to_string(ArrayBytes(record, i) / pointBytes) +
                                         ", not " + std::to_string(bytes / pointBytes),
                                     &array);
            }
        }
        // The knots run up and the control points are not all one point, or the export refuses
        // the spline.
        const auto& arrays = host.EntityOps().data[handle].arrays;
        std::vector<double> knots(arrays[0].size() / 8), points(arrays[2].size() / 8);
        std::memcpy(knots.data(), arrays[0].data(), arrays[0].size());
        std::memcpy(points.data(), arrays[2].data(), arrays[2].size());
        if (std::adjacent_find(knots.begin(), knots.end(), std::greater<double>()) != knots.end()) {
            throw StoreJsonError("a spline's knots run up, each no less than the one before", &Member(entity, "knots"));
        }
        bool oneSpot = true;
        for (size_t p = 2; p + 1 < points.size(); p += 2) {
            oneSpot = oneSpot && std::fabs(points[p] - points[0]) < kHeldSizeLow &&
                      std::fabs(points[p + 1] - points[1]) < kHeldSizeLow;
        }
        if (oneSpot) {
            throw StoreJsonError("a spline's control points are not all one point", &Member(entity, "controlPoints"));
        }
    } else if (type == hr::kImage) {
        for (int i = 0; i < 3; ++i) {
            take(i, kCopyFields[1][i], ArrayOf(Member(entity, "imageStrings"), 3)[i], true, 1);
        }
    }
    SimEntityData& data = host.EntityOps().data[handle];
    for (const Json& pair : ArrayOf(Member(entity, "numbered"))) {
        ArrayOf(pair, 2);
        data.numbered[IntOf(pair[0], INT64_MIN, INT64_MAX, "id")] = IntOf(pair[1], INT64_MIN, INT64_MAX, "value");
    }
    for (const Json& pair : ArrayOf(Member(entity, "extensionBlocks"))) {
        ArrayOf(pair, 2);
        data.blocks[static_cast<int32_t>(IntOf(pair[0], INT32_MIN, INT32_MAX, "block id"))] = Unhex(pair[1]);
    }
    const Json& ends = Member(entity, "endSymbols");
    data.endMode = IntOf(Member(ends, "mode"), INT64_MIN, INT64_MAX, "mode");
    data.endSetting2 = IntOf(Member(ends, "setting2"), INT64_MIN, INT64_MAX, "setting2");
    data.endSetting6 = IntOf(Member(ends, "setting6"), INT64_MIN, INT64_MAX, "setting6");
    PointOf(Member(ends, "scales"), data.endScale);
}

// ---- fill regions -----------------------------------------------------------------------------

// A loop into `into` (null), made in place.
void LoopToJson(const std::vector<uint8_t>& loop, Json& into) {
    if (loop.size() < 2 || EncodedLoopBytes(loop.data()) != loop.size()) {
        into = Bytes(loop);
        return;
    }
    uint16_t count = 0;
    std::memcpy(&count, loop.data(), sizeof count);
    into = Json::array();
    for (uint16_t i = 0; i < count; ++i) {
        GeoPoint start{};
        HostRegionLoopItem item{};
        DecodeLoopItem(loop.data(), i, start, item);
        const double xy[2] = {start.x, start.y};
        Json& j = into.emplace_back(Json{{"kind", int16_t{item.kind}}, {"start", Point(xy)}});
        if (item.kind != kHostLoopSegment) {
            j["direction"] = uint16_t{item.direction};
            j["centre"] = Point(item.centre);
        }
        if (item.kind == kHostLoopArc) {
            j["radius"] = Real(item.radiusOrAxis[0]);
        } else if (item.kind != kHostLoopSegment) {
            j["axisEnd"] = Point(item.radiusOrAxis);
            j["ratio"] = Real(item.ratio);
        }
    }
}

std::vector<uint8_t> LoopFromJson(const Json& j) {
    if (j.is_object()) {
        // The host walks a loop item by item: its count and that many items of known kinds lie
        // within its bytes (what follows them is kept and never read).
        std::vector<uint8_t> bytes = Unhex(Member(j, "bytes"));
        uint16_t count = 0;
        if (bytes.size() >= sizeof count) std::memcpy(&count, bytes.data(), sizeof count);
        if (bytes.size() < sizeof count || (count != 0 && CheckedLoopBytes(bytes.data(), bytes.size()) == 0)) {
            throw StoreJsonError("a loop's bytes hold its item count and that many items of known kinds",
                                 &Member(j, "bytes"));
        }
        return bytes;
    }
    std::vector<GeoPoint> starts;
    std::vector<HostRegionLoopItem> items;
    size_t bytes = 2;
    for (const Json& i : ArrayOf(j)) {
        HostRegionLoopItem item{};
        item.kind = static_cast<int16_t>(IntOf(Member(i, "kind"), INT16_MIN, INT16_MAX, "loop item kind"));
        double xy[2];
        PositionOf(Member(i, "start"), xy);
        starts.push_back({xy[0], xy[1]});
        if (item.kind != kHostLoopSegment) {
            item.direction = static_cast<uint16_t>(IntOf(Member(i, "direction"), 0, 0xFFFF, "direction"));
            PositionOf(Member(i, "centre"), item.centre);
        }
        // An arc's radius and an elliptic arc's axis end and ratio as the entities' own.
        if (item.kind == kHostLoopArc) {
            const Json& radius = Member(i, "radius");
            item.radiusOrAxis[0] = RealOf(radius);
            if (!HeldSize(item.radiusOrAxis[0])) {
                throw StoreJsonError(std::string("a radius is ") + kHeldSizeText + ", not " + radius.dump(), &radius);
            }
        } else if (item.kind != kHostLoopSegment) {
            const Json& axisEnd = Member(i, "axisEnd");
            PositionOf(axisEnd, item.radiusOrAxis);
            if (!HeldApart(item.radiusOrAxis[0] - item.centre[0], item.radiusOrAxis[1] - item.centre[1])) {
                throw StoreJsonError("an axis end lies more than 1e-6 from the centre, not " + axisEnd.dump() +
                                         " from " + Member(i, "centre").dump(),
                                     &axisEnd);
            }
            const Json& ratio = Member(i, "ratio");
            item.ratio = RealOf(ratio);
            if (!HeldRatio(item.ratio)) {
                throw StoreJsonError(std::string("a ratio is ") + kHeldRatioText + ", not " + ratio.dump(), &ratio);
            }
        }
        bytes += EncodedItemBytes(item.kind);
        items.push_back(item);
    }
    std::vector<const HostRegionLoopItem*> pointers;
    for (const auto& item : items) {
        pointers.push_back(&item);
    }
    std::vector<uint8_t> loop(bytes);
    if (items.size() > 0xFFFF ||
        !EncodeLoop(static_cast<uint16_t>(items.size()), starts.data(), pointers.data(), loop.data(), loop.size())) {
        throw StoreJsonError("a loop item of an unknown kind", &j);
    }
    return loop;
}

// A region into `into` (null), made in place.
void RegionToJson(const SimRegion& region, Json& into) {
    into = Json{{"info", nullptr}, {"loops", Json::array()}};
    if (region.hasInfo) {
        const HostRegionInfo& i = region.info;
        into["info"] = Json{{"fillCode", int16_t{i.fillCode}},
                            {"zero2", uint16_t{i.zero2}},
                            {"colour", uint32_t{i.colour}},
                            {"carried", Hex(i.carried, sizeof i.carried)},
                            {"loopCount", uint16_t{i.loopCount}},
                            {"reference", Point(i.reference)},
                            {"zero30", Json::array({uint16_t{i.zero30[0]}, uint16_t{i.zero30[1]}, uint16_t{i.zero30[2]},
                                                    uint16_t{i.zero30[3]}})}};
    }
    Json& loops = into["loops"];
    for (const auto& loop : region.loops) {
        LoopToJson(loop, loops.emplace_back());
    }
}

void RegionFromJson(const Json& j, SimRegions& regions, uint64_t handle) {
    SimRegion& region = regions.Prepare(handle);
    const Json& info = Member(j, "info");
    region.hasInfo = !info.is_null();
    if (region.hasInfo) {
        HostRegionInfo& i = region.info;
        i.fillCode = static_cast<int16_t>(IntOf(Member(info, "fillCode"), INT16_MIN, INT16_MAX, "fillCode"));
        i.zero2 = static_cast<uint16_t>(IntOf(Member(info, "zero2"), 0, 0xFFFF, "zero2"));
        const Json& colour = Member(info, "colour");
        i.colour = static_cast<uint32_t>(IntOf(colour, 0, UINT32_MAX, "region colour"));
        // The export writes the low 16 bits as the region's colour index.
        if (!HeldIndexValue(kHeldColourIndex, i.colour & 0xFFFF)) {
            throw StoreJsonError(std::string(kHeldColourIndex.text) + " in its low 16 bits, not " + colour.dump(),
                                 &colour);
        }
        const std::vector<uint8_t> carried = Unhex(Member(info, "carried"));
        if (carried.size() != sizeof i.carried) {
            throw StoreJsonError("carried: 4 bytes", &Member(info, "carried"));
        }
        std::memcpy(i.carried, carried.data(), sizeof i.carried);
        i.loopCount = static_cast<uint16_t>(IntOf(Member(info, "loopCount"), 0, 0xFFFF, "loopCount"));
        PointOf(Member(info, "reference"), i.reference);
        for (size_t k = 0; k < 4; ++k) {
            i.zero30[k] = static_cast<uint16_t>(IntOf(ArrayOf(Member(info, "zero30"), 4)[k], 0, 0xFFFF, "zero30"));
        }
    }
    for (const Json& loop : ArrayOf(Member(j, "loops"))) {
        regions.AddLoop(region, LoopFromJson(loop));
    }
    // The host keeps the information's loop count equal to the loops it holds; the export asks for
    // as many as the count says.
    if (region.hasInfo && region.info.loopCount != region.loops.size()) {
        const Json& count = Member(info, "loopCount");
        throw StoreJsonError("a region's loop count is the number of its loops, " +
                                 std::to_string(region.loops.size()) + ", not " + count.dump(),
                             &count);
    }
}

// ---- the store's text -------------------------------------------------------------------------

// The store's text written a value at a time, in the bytes the JSON library gives the whole tree
// (Json::dump(1)): the store is never a tree, nor a text, of its own in memory, only the value
// being written. A value `depth` levels in is the library's text of it with every line after its
// first indented `depth` spaces more (a string's line feed is written "\\n", so every line feed
// of the text begins a line). Each value's tree is emptied from its leaves up (json_tree.h).
class StoreTextOut {
public:
    explicit StoreTextOut(const std::function<void(std::string_view)>& out) : out_(out) {}

    void Put(std::string_view text) { out_(text); }
    void Indent(size_t depth) { out_(std::string_view(kSpaces).substr(0, depth)); }

    void Value(Json value, size_t depth) {
        const JsonClearedOnExit cleared(value);
        Write(value, depth);
    }

    // The value `make` makes in the tree it is given (null), which is emptied from its leaves up
    // however the making ends: memory refused halfway leaves no tree the JSON library's destructor
    // would drop.
    void Made(const std::function<void(Json&)>& make, size_t depth) {
        Json value;
        const JsonClearedOnExit cleared(value);
        make(value);
        Write(value, depth);
    }

    // `"key": ` of a member of an object `depth - 1` levels in.
    void Key(const char* key, size_t depth) {
        Indent(depth);
        Put(Json(key).dump());
        Put(": ");
    }

    // Every member of `object`, each followed by ",\n", as members of an object `depth` levels in
    // whose last member follows them.
    void Members(Json object, size_t depth) {
        const JsonClearedOnExit cleared(object);
        for (auto& [key, value] : object.get_ref<Json::object_t&>()) {
            Key(key.c_str(), depth + 1);
            Value(std::move(value), depth + 1);
            Put(",\n");
        }
    }

    // An array of `count` values `depth` levels in, `each(i)` writing the value i.
    void Array(size_t count, size_t depth, const std::function<void(size_t)>& each) {
        if (count == 0) {
            Put("[]");
            return;
        }
        Put("[\n");
        for (size_t i = 0; i < count; ++i) {
            Indent(depth + 1);
            each(i);
            Put(i + 1 < count ? ",\n" : "\n");
        }
        Indent(depth);
        Put("]");
    }

private:
    void Write(const Json& value, size_t depth) {
        line_ = value.dump(1);
        size_t from = 0;
        for (size_t end = line_.find('\n'); end != std::string::npos; end = line_.find('\n', from)) {
            Put(std::string_view(line_).substr(from, end + 1 - from));
            Indent(depth);
            from = end + 1;
        }
        Put(std::string_view(line_).substr(from));
    }

    // The deepest value written on its own is an entity, 4 levels in.
    static constexpr char kSpaces[] = "    ";
    const std::function<void(std::string_view)>& out_;
    std::string line_;
};

// ---- the store --------------------------------------------------------------------------------

// Entities in saving order and their numbers, drawings likewise: the handles of each sorted with
// their numbers, found by halving (16 bytes an entity, a quarter of what a tree map takes).
class Numbering {
public:
    explicit Numbering(SimHost& host) : drawings_(host.Drawings().Handles()) {
        entityNumbers_.reserve(host.Entities().Live());  // those of open drawings, deleted ones too
        for (size_t d = 0; d < drawings_.size(); ++d) {
            drawingNumbers_.emplace_back(drawings_[d], d);
            for (uint64_t entity : host.Entities().Handles(drawings_[d])) {
                entityNumbers_.emplace_back(entity, entityNumbers_.size());
            }
        }
        std::sort(drawingNumbers_.begin(), drawingNumbers_.end());
        std::sort(entityNumbers_.begin(), entityNumbers_.end());
    }

    // The store's drawings in saving order.
    const std::vector<uint64_t>& Drawings() const { return drawings_; }
    // The number of a drawing or an entity of the store; kUnnumbered for any other handle.
    size_t DrawingNumber(uint64_t drawing) const { return Find(drawingNumbers_, drawing); }
    size_t EntityNumber(uint64_t entity) const { return Find(entityNumbers_, entity); }

    static constexpr size_t kUnnumbered = SIZE_MAX;

private:
    using Numbers = std::vector<std::pair<uint64_t, size_t>>;
    static size_t Find(const Numbers& numbers, uint64_t handle) {
        const auto found = std::lower_bound(numbers.begin(), numbers.end(), std::pair<uint64_t, size_t>(handle, 0));
        return found != numbers.end() && found->first == handle ? found->second : kUnnumbered;
    }

    std::vector<uint64_t> drawings_;
    Numbers drawingNumbers_, entityNumbers_;
};

// An attribute's owner as the store names it: an entity's or a drawing's number, or the owner's
// own value when it is neither.
enum class OwnerIs : uint8_t { kDrawing, kEntity, kValue };
constexpr std::string_view kOwnerKeys[] = {"drawing", "entity", "value"};

struct StoreOwner {
    OwnerIs is;
    uint64_t number;
};

StoreOwner OwnerOf(const Numbering& numbers, uint64_t owner) {
    if (const size_t entity = numbers.EntityNumber(owner); entity != Numbering::kUnnumbered) {
        return {OwnerIs::kEntity, entity};
    }
    if (const size_t drawing = numbers.DrawingNumber(owner); drawing != Numbering::kUnnumbered) {
        return {OwnerIs::kDrawing, drawing};
    }
    return {OwnerIs::kValue, owner};
}

// An entity into `into` (null), `number` of the store, made in place: a part made on its own and
// moved in would, where memory ran out, be dropped by the JSON library's destructor, which
// allocates (json_tree.h).
void EntityToJson(SimHost& host, const Numbering& numbers, uint64_t handle, size_t number, Json& entity) {
    const uint8_t* record = host.Entities().Record(handle);
    const uint16_t type = hr::Type(record);
    entity = Json{{"index", number}, {"type", TypeName(type)}};
    RecordToJson(record, entity);
    const SimEntityOps& ops = host.EntityOps();
    if (auto data = ops.data.find(handle); data != ops.data.end()) {
        HostDataToJson(data->second, type, entity);
    }
    if (const SimGroup* group = host.Groups().Find(handle)) {
        entity["group"] = Json{{"type", group->type}, {"name", Text(group->name)}, {"members", Json::array()}};
        Json& members = entity["group"]["members"];
        for (uint64_t m = group->first; m != 0; m = host.Groups().NextOf(m)) {
            if (const size_t member = numbers.EntityNumber(m); member != Numbering::kUnnumbered) {
                members.push_back(member);
            }
        }
    }
    if (const SimRegion* region = host.Regions().Find(handle)) {
        RegionToJson(*region, entity["region"]);
    }
}

// A drawing without its entities, which follow as its last member.
Json DrawingToJson(SimHost& host, uint64_t handle) {
    SimDrawing& d = *host.Drawings().Find(handle);
    Json blocks = Json::array();
    for (const auto& block : d.blocks) {
        blocks.push_back(Hex(block.data(), block.size()));
    }
    const double point[2] = {d.point2095[0], d.point2095[1]};
    Json drawing{{"title", Text(d.title)},
                 {"view", d.view != 0},
                 {"settings", SettingsToJson(d.settings)},
                 {"layers", LayersToJson(*d.layers)},
                 {"layerSettings", LayerSettingsToJson(*d.layerSettings)},
                 {"blocks", blocks},
                 {"value2095", Real(d.value2095)},
                 {"point2095", Point(point)}};
    drawing.get_ref<Json::object_t&>().reserve(9);
    drawing["styles"] = StylesToJson(*host.StyleTables(handle));
    return drawing;
}

// A named attribute of the host and its owner in the store.
struct StoreAttribute {
    const decltype(SimEntityOps::attributes)::value_type* item;
    StoreOwner owner;
};

// An attribute's compact text (Json::dump()) up to its name, `{"ownerKind":1,"owner":{"entity":
// 12},"id":10541,"name":`, made in `room` as the JSON library writes it.
std::string_view AttributeTextStart(const StoreAttribute& attribute, std::array<char, 96>& room) {
    char* at = room.data();
    const auto put = [&at](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
    const auto number = [&](uint64_t value) { at = std::to_chars(at, room.data() + room.size(), value).ptr; };
    const auto& [kind, owner, id, name] = attribute.item->first;
    put("{\"ownerKind\":");
    number(kind);
    put(",\"owner\":{\"");
    put(kOwnerKeys[static_cast<size_t>(attribute.owner.is)]);
    put("\":");
    number(attribute.owner.number);
    put("},\"id\":");
    number(id);
    put(",\"name\":");
    return {room.data(), static_cast<size_t>(at - room.data())};
}

// The store lists its attributes in the order of their compact texts, as it did when it sorted
// those texts whole. That order is told by the texts' starts up to the name, and where two start
// alike by their names' texts: no start begins another (each ends in its `,"name":` after a
// number), no name's text another's (each is a whole JSON value), and no two attributes have the
// same owner, id and name, so the record and data after the name never decide.
bool ListedBefore(const StoreAttribute& a, const StoreAttribute& b) {
    std::array<char, 96> roomA, roomB;
    const std::string_view startA = AttributeTextStart(a, roomA), startB = AttributeTextStart(b, roomB);
    if (startA != startB) {
        return startA < startB;
    }
    return Text(std::get<3>(a.item->first)).dump() < Text(std::get<3>(b.item->first)).dump();
}

// The host's named attributes in the store's order, without their texts: each is made as it is
// written.
std::vector<StoreAttribute> AttributesInOrder(SimHost& host, const Numbering& numbers) {
    std::vector<StoreAttribute> attributes;
    attributes.reserve(host.EntityOps().attributes.size());
    for (const auto& item : host.EntityOps().attributes) {
        attributes.push_back({&item, OwnerOf(numbers, std::get<1>(item.first))});
    }
    std::sort(attributes.begin(), attributes.end(), ListedBefore);
    return attributes;
}

void AttributeToJson(const StoreAttribute& attribute, Json& into) {
    const auto& [kind, owner, id, name] = attribute.item->first;
    const SimExtAttr& attr = attribute.item->second;
    std::vector<uint8_t> record = attr.record;
    if (record.size() >= 50) {
        std::fill(record.begin() + 42, record.begin() + 50, 0);  // the address of the host's copy
    }
    into = Json{{"ownerKind", kind},
                {"owner", Json{{kOwnerKeys[static_cast<size_t>(attribute.owner.is)], attribute.owner.number}}},
                {"id", id},
                {"name", Text(name)},
                {"record", Hex(record.data(), record.size())},
                {"data", Hex(attr.data.data(), attr.data.size())}};
}

uint64_t OwnerFromJson(const Json& j, const std::vector<uint64_t>& entities, const std::vector<uint64_t>& drawings) {
    if (j.contains("entity")) {
        return entities.at(static_cast<size_t>(IntOf(Member(j, "entity"), 0, int64_t(entities.size()) - 1, "owner")));
    }
    if (j.contains("drawing")) {
        return drawings.at(static_cast<size_t>(IntOf(Member(j, "drawing"), 0, int64_t(drawings.size()) - 1, "owner")));
    }
    const Json& value = Member(j, "value");
    if (!value.is_number_unsigned()) {
        throw StoreJsonError("not a number of 0 or more", &value);
    }
    return value.get<uint64_t>();
}

void AttributeFromJson(SimHost& host, const Json& j, const std::vector<uint64_t>& entities,
                       const std::vector<uint64_t>& drawings) {
    const auto kind = static_cast<uint16_t>(IntOf(Member(j, "ownerKind"), 0, 0xFFFF, "ownerKind"));
    const uint64_t owner = OwnerFromJson(Member(j, "owner"), entities, drawings);
    const auto id = static_cast<uint32_t>(IntOf(Member(j, "id"), 0, UINT32_MAX, "attribute id"));
    SimExtAttr& attr = host.EntityOps().attributes[{kind, owner, id, TextOf(Member(j, "name"))}];
    attr.record = Unhex(Member(j, "record"));
    attr.data = Unhex(Member(j, "data"));
    if (attr.record.size() >= 50) {
        const uint64_t copy = reinterpret_cast<uintptr_t>(attr.data.data());
        std::memcpy(attr.record.data() + 42, &copy, sizeof copy);
    }
}

uint64_t DrawingFromJson(SimHost& host, const Json& j) {
    DrawingStore& store = host.Drawings();
    const uint64_t handle = store.Create(TextOf(Member(j, "title")));
    SimDrawing& d = *store.Find(handle);
    SettingsFromJson(Member(j, "settings"), d.settings);
    LayersFromJson(Member(j, "layers"), *d.layers);
    LayerSettingsFromJson(Member(j, "layerSettings"), *d.layerSettings);
    const Json& blocks = ArrayOf(Member(j, "blocks"), d.blocks.size());
    for (size_t i = 0; i < d.blocks.size(); ++i) {
        d.blocks[i] = Unhex(blocks[i]);
        if (d.blocks[i].size() != kHostDrawingBlockSize) {
            throw StoreJsonError("a block of " + std::to_string(kHostDrawingBlockSize) + " bytes", &blocks[i]);
        }
    }
    d.value2095 = RealOf(Member(j, "value2095"));
    PointOf(Member(j, "point2095"), d.point2095);
    StylesFromJson(Member(j, "styles"), *host.StyleTables(handle));
    if (BoolOf(Member(j, "view"))) {
        HWND view =
            CreateWindowExA(0, kViewClassName, "", WS_CHILD, 0, 0, 800, 600, host.Window(), nullptr, nullptr, nullptr);
        store.AddView(reinterpret_cast<uint64_t>(view));
        store.Attach(reinterpret_cast<uint64_t>(view), handle);
    }
    return handle;
}

uint64_t EntityFromJson(SimHost& host, uint64_t drawing, const Json& j) {
    uint8_t record[kHostEntityRecordBytes];
    RecordFromJson(j, record);
    ThrowIfMemoryShort();
    // Memory the system does not give is thrown as such (SimEntities): 0 is a full store.
    const uint64_t handle = host.Entities().Create(drawing, record, sizeof record);
    if (handle == 0) {
        throw StoreJsonError("the entity store is full", &j);
    }
    host.Entities().Find(handle)->complete = true;
    // Texts, splines and images always have their copies beside the record; what else has data
    // there has all of it (numbered attributes, extension blocks, end symbols), so that a part
    // left out is named rather than the rest skipped.
    const uint16_t type = hr::Type(record);
    if (type == hr::kText || type == hr::kSpline || type == hr::kImage || j.contains("numbered") ||
        j.contains("extensionBlocks") || j.contains("endSymbols")) {
        HostDataFromJson(host, j, handle, type);
    }
    return handle;
}

constexpr size_t kNoOwner = SIZE_MAX;

// What the second round of the load needs to know of each entity, from the first: the parts its
// JSON holds beside its record, and whether it is a composite or a group with neither.
enum HeldParts : uint8_t {
    kHoldsGroup = 1,
    kHoldsRegion = 2,
    kBareOwner = 4,
};

// The owners and members of the store's entities, by their numbers: the owner of each (an entity
// has one at most) and the member's place in its owner's list of members.
struct Ownership {
    std::vector<size_t> ownerOf;
    std::vector<size_t> slot;
};

// The members of an owner by their numbers.
void GroupFromJson(SimHost& host, size_t number, const Json& j, const std::vector<uint64_t>& entities,
                   Ownership& ownership) {
    SimGroups& groups = host.Groups();
    const uint64_t owner = entities[number];
    groups.Open(owner, static_cast<uint16_t>(IntOf(Member(j, "type"), 0, 0xFFFF, "group type")));
    const bool polyline = hr::Get<uint16_t>(host.Entities().Record(owner), hr::kKind) == hr::kPolylineKind;
    const Json& members = ArrayOf(Member(j, "members"));
    for (size_t slot = 0; slot < members.size(); ++slot) {
        const Json& member = members[slot];
        const auto index = static_cast<size_t>(IntOf(member, 0, int64_t(entities.size()) - 1, "member"));
        // A group that held itself, through its members or at once, has no end to its members:
        // the export left it out with what it held and said nothing (rings through others:
        // CheckNesting).
        if (index == number) {
            throw StoreJsonError("entity " + std::to_string(index) + " cannot hold itself", &member);
        }
        if (!groups.Add(owner, entities[index])) {
            throw StoreJsonError("entity " + std::to_string(index) + " cannot be a member twice", &member);
        }
        ownership.ownerOf[index] = number;
        ownership.slot[index] = slot;
        // A polyline goes out as its pieces, each as a line or an arc record: a member of another
        // type would be written as an arc made of its bytes.
        const uint16_t type = hr::Type(host.Entities().Record(entities[index]));
        if (polyline && type != hr::kLine && type != hr::kCircle && type != hr::kArc && type != hr::kEllipse &&
            type != hr::kEllipticArc) {
            throw StoreJsonError(
                "a polyline (kind 9) holds lines, circles, arcs, ellipses and elliptic arcs, not "
                "entity " +
                    std::to_string(index) + ", a " + TypeName(type),
                &member);
        }
    }
    groups.Find(owner)->name = TextOf(Member(j, "name"));
}

// A refusal of the store in its one line, its place named.
struct StoreRefusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string Numbered(const char* list, size_t number) { return std::string(list) + "[" + std::to_string(number) + "]"; }

// The groups and composites, each of which has one owner at most, hold one another in no ring and
// nest no deeper than the export writes them as blocks in blocks (kHeldBlockNesting): each entity's
// owners are walked up once, to an owner walked before or to one that has none, so the check takes
// as long as the store is large whatever the order of its entities.
void CheckNesting(SimHost& host, const std::vector<uint64_t>& entities, const std::vector<uint8_t>& held,
                  const Ownership& ownership) {
    const std::vector<size_t>& ownerOf = ownership.ownerOf;
    const size_t count = ownerOf.size();
    // Per entity: 0 not walked, 1 on the walk, 2 walked; the blocks from it up to its outermost
    // owner, it included when it is one; that outermost owner.
    std::vector<uint8_t> state(count, 0);
    std::vector<size_t> depth(count, 0), outermost(count, 0);
    std::vector<size_t> walk;
    auto block = [&](size_t number) {
        return (held[number] & (kHoldsGroup | kHoldsRegion)) == kHoldsGroup &&
               hr::Get<uint16_t>(host.Entities().Record(entities[number]), hr::kKind) != hr::kPolylineKind;
    };
    size_t deepest = 0;
    for (size_t start = 0; start < count; ++start) {
        walk.clear();
        size_t up = start;
        for (; up != kNoOwner && state[up] == 0; up = ownerOf[up]) {
            state[up] = 1;
            walk.push_back(up);
        }
        if (up != kNoOwner && state[up] == 1) {
            // A ring: named by the member the owner latest in the store took, which closed it.
            size_t member = up;
            for (size_t at = ownerOf[up]; at != up; at = ownerOf[at]) {
                if (ownerOf[at] > ownerOf[member]) member = at;
            }
            const size_t owner = ownerOf[member];
            throw StoreRefusal(Numbered("entities", owner) + Numbered(".group.members", ownership.slot[member]) +
                               ": entity " + std::to_string(member) + " holds entity " + std::to_string(owner) +
                               ", so it cannot be its member");
        }
        size_t below = up == kNoOwner ? 0 : depth[up];
        const size_t top = up == kNoOwner ? walk.back() : outermost[up];
        for (auto at = walk.rbegin(); at != walk.rend(); ++at) {
            below += block(*at) ? 1 : 0;
            depth[*at] = below;
            outermost[*at] = top;
            state[*at] = 2;
            if (below > depth[deepest]) deepest = *at;
        }
    }
    if (count > 0 && depth[deepest] > size_t(kHeldBlockNesting)) {
        throw StoreRefusal(Numbered("entities", outermost[deepest]) + ".group: groups and composites hold one " +
                           "another up to " + std::to_string(kHeldBlockNesting) +
                           " deep (the export writes each as a block inside the block of the one that holds "
                           "it), not " +
                           std::to_string(depth[deepest]));
    }
}

// The place of `target` below `node` as keys and indices (".settings.scale", "[3]"); false when it
// is not there.
bool FindPlace(const Json& node, const Json* target, std::string& place) {
    if (&node == target) {
        return true;
    }
    if (node.is_object()) {
        for (const auto& item : node.items()) {
            if (FindPlace(item.value(), target, place)) {
                place = "." + item.key() + place;
                return true;
            }
        }
    } else if (node.is_array()) {
        for (size_t i = 0; i < node.size(); ++i) {
            if (FindPlace(node[i], target, place)) {
                place = "[" + std::to_string(i) + "]" + place;
                return true;
            }
        }
    }
    return false;
}

// Loads `part` of the store, which lies at `list`[`number`] ("entities[12]", "drawings[0]") or is
// the store itself (no list). A value `load` refuses is named where a user finds it: an entity's
// fields by its number in the store ("entities[12].body.radius"), anything else by its keys
// ("drawings[0].settings.scale"); by its reason alone when it is not part of the part.
template <class Load>
void LoadPart(const Json& part, const char* list, size_t number, Load&& load) {
    try {
        load();
    } catch (const StoreJsonError& e) {
        std::string place;
        if (e.value != nullptr && FindPlace(part, e.value, place)) {
            place = list != nullptr ? Numbered(list, number) + place : place.substr(place.empty() ? 0 : 1);
        }
        if (!e.key.empty()) {
            place += (place.empty() ? "" : ".") + e.key;
        }
        throw StoreRefusal(place.empty() ? e.what() : place + ": " + e.what());
    }
}

// The store is loaded in two rounds over its entities, as they come: the first makes every drawing
// and entity, the second, once every entity has its number, its groups' members and its regions.
void LoadStore(SimHost& host, StoreParts& parts) {
    const Json& store = parts.Top();
    LoadPart(store, nullptr, 0, [&] {
        if (!store.is_object() || store.value("format", Json()) != kFormatName ||
            store.value("version", Json()) != kStoreJsonVersion) {
            throw StoreJsonError("not a korvan store of version " + std::to_string(kStoreJsonVersion));
        }
        ArrayOf(Member(store, "drawings"));
    });
    std::vector<uint64_t> drawings, entities;
    std::vector<uint8_t> held;                               // of each entity, HeldParts
    std::vector<std::pair<size_t, StoreParts::Mark>> again;  // the entities that hold parts beside their records
    parts.EachDrawing([&](size_t index, const Json& drawing) {
        LoadPart(drawing, "drawings", index, [&] {
            drawings.push_back(DrawingFromJson(host, drawing));
            ArrayOf(Member(drawing, "entities"));
        });
        parts.EachEntity(index, [&](size_t, const Json& entity, StoreParts::Mark mark) {
            const size_t number = entities.size();
            LoadPart(entity, "entities", number, [&] {
                if (Member(entity, "index") != number) {
                    throw StoreJsonError("entity numbers must run from 0 in store order", &Member(entity, "index"));
                }
                entities.push_back(EntityFromJson(host, drawings.back(), entity));
            });
            // The host makes a composite or a group from its members, or a fill region from its
            // loops: one with neither is none the host can walk or the export can write.
            const uint16_t type = hr::Type(host.Entities().Record(entities.back()));
            const auto besides = static_cast<uint8_t>((entity.contains("group") ? kHoldsGroup : 0) |
                                                      (entity.contains("region") ? kHoldsRegion : 0));
            held.push_back(besides | ((type == hr::kComposite || type == hr::kGroup) && besides == 0 ? kBareOwner : 0));
            if (held.back() != 0) again.emplace_back(number, mark);
        });
    });
    const bool groups = std::any_of(held.begin(), held.end(), [](uint8_t h) { return (h & kHoldsGroup) != 0; });
    Ownership ownership;
    if (groups) {
        ownership.ownerOf.assign(entities.size(), kNoOwner);
        ownership.slot.assign(entities.size(), 0);
    }
    for (const auto& [number, mark] : again) {
        parts.EntityAt(mark, [&, number = number](const Json& entity) {
            LoadPart(entity, "entities", number, [&] {
                if ((held[number] & kHoldsGroup) != 0) {
                    GroupFromJson(host, number, Member(entity, "group"), entities, ownership);
                }
                if ((held[number] & kHoldsRegion) != 0) {
                    RegionFromJson(Member(entity, "region"), host.Regions(), entities[number]);
                }
                if ((held[number] & kBareOwner) != 0) {
                    throw StoreJsonError("a " + TypeName(hr::Type(host.Entities().Record(entities[number]))) +
                                             " has its members (group) or its loops (region), not neither",
                                         &entity);
                }
            });
        });
    }
    if (groups) {
        CheckNesting(host, entities, held, ownership);
    }
    LoadPart(store, nullptr, 0, [&] { ArrayOf(Member(store, "attributes")); });
    parts.EachAttribute([&](size_t index, const Json& attribute) {
        LoadPart(attribute, "attributes", index, [&] { AttributeFromJson(host, attribute, entities, drawings); });
    });
    LoadPart(store, nullptr, 0, [&] {
        const Json& current = Member(store, "current");
        if (!current.is_null()) {
            host.Drawings().SetCurrent(
                drawings.at(static_cast<size_t>(IntOf(current, 0, int64_t(drawings.size()) - 1, "current"))));
        }
    });
}

bool LoadStoreParts(SimHost& host, StoreParts& parts, std::string& error) {
    try {
        LoadStore(host, parts);
        return true;
    } catch (const StoreRefusal& e) {
        error = e.what();
    } catch (const StoreJsonError& e) {
        error = e.what();  // a store's text that changed while it was read
    } catch (const nlohmann::json::exception&) {
        error = "a value of a kind the store does not hold there";  // every read is checked: not met
    }
    return false;
}

bool LoadStoreText(SimHost& host, const StoreTextSource& text, std::string& error) {
    std::unique_ptr<StoreParts> parts;
    try {
        parts = StorePartsOfText(text);
    } catch (const nlohmann::json::parse_error& e) {
        error = "not JSON: broken at " + text.LineAndColumn(e.byte > 0 ? e.byte - 1 : 0);
        return false;
    } catch (const JsonTooDeep& e) {
        error = "not a korvan store: nested deeper than " + std::to_string(kJsonTreeDepthLimit) + " levels at " +
                text.LineAndColumn(e.byte);
        return false;
    } catch (const JsonNumberTooLarge& e) {
        error = "not a korvan store: a number no double holds at " + text.LineAndColumn(e.byte);
        return false;
    }
    return LoadStoreParts(host, *parts, error);
}

}  // namespace

void WriteStoreJson(SimHost& host, const std::function<void(std::string_view)>& out) {
    const Numbering numbers(host);
    StoreTextOut text(out);
    const size_t current = numbers.DrawingNumber(host.Drawings().Current());
    text.Put("{\n");
    text.Members(Json{{"format", kFormatName},
                      {"version", kStoreJsonVersion},
                      {"current", current == Numbering::kUnnumbered ? Json() : Json(current)}},
                 0);
    text.Key("drawings", 1);
    size_t number = 0;
    text.Array(numbers.Drawings().size(), 1, [&](size_t d) {
        const uint64_t drawing = numbers.Drawings()[d];
        text.Put("{\n");
        text.Members(DrawingToJson(host, drawing), 2);
        text.Key("entities", 3);
        const std::vector<uint64_t> entities = host.Entities().Handles(drawing);
        text.Array(entities.size(), 3, [&](size_t e) {
            ThrowIfMemoryShort();
            text.Made([&](Json& entity) { EntityToJson(host, numbers, entities[e], number++, entity); }, 4);
        });
        text.Put("\n");
        text.Indent(2);
        text.Put("}");
    });
    text.Put(",\n");
    text.Key("attributes", 1);
    const std::vector<StoreAttribute> attributes = AttributesInOrder(host, numbers);
    text.Array(attributes.size(), 1, [&](size_t a) {
        ThrowIfMemoryShort();
        text.Made([&](Json& attribute) { AttributeToJson(attributes[a], attribute); }, 2);
    });
    text.Put("\n}\n");
}

std::string StoreJsonText(SimHost& host) {
    std::string text;
    WriteStoreJson(host, [&text](std::string_view piece) { text += piece; });
    return text;
}

nlohmann::ordered_json SaveStoreJson(SimHost& host) {
    Json store;
    ParseJsonTree(StoreJsonText(host), store);
    return store;
}

bool LoadStoreJson(SimHost& host, const nlohmann::ordered_json& store, std::string& error) {
    const std::unique_ptr<StoreParts> parts = StorePartsOfTree(store);
    return LoadStoreParts(host, *parts, error);
}

bool LoadStoreJsonText(SimHost& host, const std::string& text, std::string& error) {
    return LoadStoreText(host, StoreTextSource(text), error);
}

bool LoadStoreJsonFile(SimHost& host, const std::string& path, std::string& error) {
    // Closed however the load ends (std::bad_alloc included).
    const struct File {
        ~File() {
            if (fd >= 0) close(fd);
        }
        int fd;
    } file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    const off_t size = file.fd < 0 ? -1 : lseek(file.fd, 0, SEEK_END);
    if (size < 0) {
        return false;
    }
    const StoreTextSource text(file.fd, static_cast<size_t>(size));
    const bool loaded = LoadStoreText(host, text, error);
    // What could not be read is said as a file that cannot be read, whatever the parser made of it.
    if (text.Failed()) {
        error.clear();
        return false;
    }
    return loaded;
}

}  // namespace hostsim
