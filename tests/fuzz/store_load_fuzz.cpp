// Saved stores changed a few values at a time, loaded as `--load` loads them: a store is refused
// with one line, or it is taken, and then it is saved, loaded again into a new host, saved to the
// same text and exported to the same bytes with the same reports as the first time; an export
// that reports nothing holds the store's entities whole: imported, it gives the same entities by
// kind (and the figures it drew for line ends, where the store has some). The stores
// changed are those korvan saves of two real drawings (texts, blocks) and of a drawing of every
// element kind that our own writer makes.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "conversion/export_trans_rule_ctl.h"
#include "conversion/extr_cmd_dll.h"
#include "fuzz_support.h"
#include "host/host_entity_record.h"
#include "host/host_record_limits.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_regions.h"
#include "hostsim/store_json.h"
#include "jw/jw_trip_drawing.h"

namespace {

using Json = nlohmann::ordered_json;

const SYSTEMTIME kClockStart = {2026, 5, 0, 14, 9, 30, 0, 0};

std::vector<Json>& Bases() {
    static std::vector<Json> bases;
    return bases;
}

// The store korvan saves of a drawing imported alone.
Json SavedStore(const jwtest::Bytes& drawing) {
    fuzz::FuzzHost host;
    fuzz::Require(jwtest::ImportBytes(drawing) == 1, "a base drawing did not import");
    Json store = hostsim::SaveStoreJson(host.Host());
    host.Check();
    return store;
}

jwtest::Bytes Sample(const std::string& name) {
    std::ifstream in(std::string(XANDREL_SAMPLES_DIR) + "/jww/" + name, std::ios::binary);
    return jwtest::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A member or element of the store's drawings' entities and style tables, with where it stands.
struct Node {
    Json* parent;
    std::string key;  // in an object
    size_t index;     // in an array
};

void Collect(Json& parent, std::vector<Node>& nodes) {
    if (parent.is_object()) {
        for (auto& item : parent.items()) {
            nodes.push_back({&parent, item.key(), 0});
            Collect(item.value(), nodes);
        }
    } else if (parent.is_array()) {
        for (size_t i = 0; i < parent.size(); ++i) {
            nodes.push_back({&parent, {}, i});
            Collect(parent[i], nodes);
        }
    }
}

// Values at and past the ends of what fields hold, of every JSON kind, and the bytes' own.
Json Value(uint8_t choice, uint32_t raw) {
    static const Json kValues[] = {
        nullptr,
        true,
        0,
        -1,
        1,
        2,
        9,
        12,
        13,
        16,
        17,
        32,
        33,
        223,
        224,
        255,
        256,
        257,
        65535,
        65536,
        uint64_t{1} << 40,
        -32769,
        0.5,
        -3.0,
        -3e8,
        1e9,
        1e100,
        1e101,
        1e308,
        655.35,
        655.36,
        1e-300,
        -0.0,
        "0x7ff8000000000000",
        "0xfff0000000000000",
        "banana",
        "",
        "line",
        "text",
        "circle",
        "type26",
        "spline",
        Json::array(),
        Json::object(),
        Json::parse(R"({"bytes": "41"})"),
        Json::parse(R"({"sjis": "4181"})"),
        Json::array({1e100, -1e100}),
        Json::array({0.0, 0.0}),
        "00",
        16777216,
    };
    constexpr size_t kCount = std::size(kValues);
    if (choice < kCount) return kValues[choice];
    float real = 0;
    std::memcpy(&real, &raw, sizeof real);
    switch (choice % 3) {
        case 0:
            return std::isfinite(real) ? Json(double(real)) : Json(nullptr);
        case 1:
            return static_cast<int64_t>(static_cast<int16_t>(raw));
        default:
            return static_cast<int64_t>(raw % 100000);
    }
}

// Whether the export's rules send host line type `h` to JW's auxiliary line type (9), which the
// import takes back as an auxiliary element: host type 15 under the sub-line rule, else by its own
// rule, and any type by its rule where line types are not converted by their patterns.
bool GoesOutAuxiliary(int h) {
    const CExportTransRuleCtl& rules = ConvGetApp()->GetExportRules();
    if (h == 15 && rules.GetConvertToSubline()) return true;
    return (h == 15 || !rules.GetAutoConvertLineType()) && rules.GetLineType(h) == 9;
}

// How the export takes an ellipse, elliptic arc or text that the loader took, judged from the
// record's own values: written, refused with its kind's code (208, 209, 210), or either, where a
// value lies at a limit to within the rounding of the judgement.
struct Refusal {
    UINT code = 0;  // 0: written
    bool certain = true;
};

// The gap of a counter-clockwise elliptic arc's parameter to a whole turn: the ellipse's parameter
// of a direction is its angle in the ellipse's own frame, the second axis stretched to the first.
double ParameterGap(GeoPoint centre, GeoPoint axisEnd, double ratio, GeoPoint start, GeoPoint end) {
    const double dx = axisEnd.x - centre.x, dy = axisEnd.y - centre.y;
    auto parameter = [&](GeoPoint d) { return std::atan2((dx * d.y - dy * d.x) / ratio, dx * d.x + dy * d.y); };
    const double turn = 2 * std::numbers::pi;
    const double sweep = std::remainder(parameter(end) - parameter(start), turn);  // from -pi to pi
    return sweep < 0 ? -sweep : turn - sweep;
}

// The export refuses what no arc record carries as drawn: an ellipse whose ratio lies below 1e-4
// or above 1e4 (no flatness from 1e-4 to 10, its axes swapped or not), or above 10 with the axis
// end of its swapped form (turned a quarter turn and stretched by the ratio) beyond 1e100; and a
// counter-clockwise elliptic arc whose parameter runs within 1e-6 rad of a whole turn, which the
// import takes for a whole ellipse.
// A text aligned 10 or 11 (on the middle of its first or last character) goes out at the left or
// right end of its line, which the import reads back half a character along its base line from
// the host's origin: the export may refuse (210) one within that reach of the limit.
Refusal RefusalOf(const uint8_t* record) {
    namespace hr = host_record;
    const uint16_t type = hr::Type(record);
    if (type == hr::kText) {
        const uint8_t alignment = hr::Get<uint8_t>(record, hr::kAlignment);
        const GeoPoint origin = hr::Point(record, hr::kOrigin), offset = hr::Point(record, hr::kOffsetX);
        const double reach = std::fabs(offset.x) + std::fabs(offset.y) +
                             hr::Double(record, hr::kHeight) * std::max(1.0, hr::Double(record, hr::kWidthFactor));
        const bool near = !(std::fabs(origin.x) + reach < 1e100 && std::fabs(origin.y) + reach < 1e100);
        return (alignment == 10 || alignment == 11) && near ? Refusal{210, false} : Refusal{};
    }
    if (type != hr::kEllipse && type != hr::kEllipticArc) return {};
    const UINT code = type == hr::kEllipse ? 208 : 209;
    const GeoPoint centre = hr::Point(record, hr::kCentre);
    GeoPoint axisEnd = hr::Point(record, hr::kAxisEnd);
    double ratio = hr::Double(record, hr::kAxisRatio);
    if (ratio > 10) {
        axisEnd = {centre.x - ratio * (axisEnd.y - centre.y), centre.y + ratio * (axisEnd.x - centre.x)};
        ratio = 1 / ratio;
        if (!(std::fabs(axisEnd.x) <= 1e100 && std::fabs(axisEnd.y) <= 1e100)) return {code};
    }
    if (ratio < 1e-4) return {code};
    if (type == hr::kEllipse || hr::Get<uint16_t>(record, hr::kEllipticDirection) != 0) return {};
    const double gap = ParameterGap(centre, axisEnd, ratio, hr::Point(record, hr::kEllipticStartCos),
                                    hr::Point(record, hr::kEllipticEndCos));
    if (std::fabs(gap - 1e-6) <= 1e-12) return {code, false};
    return gap <= 1e-6 ? Refusal{code} : Refusal{};
}

// The refusals of the shown entities of the host's current drawing: the codes that the export
// must report, and those that it may.
struct Refusals {
    std::set<UINT> certain;
    std::set<UINT> possible;
};
Refusals RefusalsOf(hostsim::SimHost& host) {
    Refusals refusals;
    for (uint64_t entity : host.Entities().Handles(host.Drawings().Current())) {
        const uint8_t* record = host.Entities().Record(entity);
        if ((host_record::Get<uint32_t>(record, host_record::kFlags) & host_record::kFlagHidden) != 0) continue;
        const Refusal refusal = RefusalOf(record);
        if (refusal.code == 0) continue;
        refusals.possible.insert(refusal.code);
        if (refusal.certain) refusals.certain.insert(refusal.code);
    }
    return refusals;
}

// Whether the export writes an entity as its rules read it (`exported`: a store's; else one
// imported back): hidden ones, auxiliary ones and those it refuses and says stay out, and a
// composite or group that holds nothing going out, at any depth, is left out whole rather than
// written as an empty block. A fill region goes out by its outline whatever it holds; one the host
// holds no information of (no fill, no loop count) goes out as a group of its members.
bool GoesOut(hostsim::SimHost& host, uint64_t entity, bool exported) {
    namespace hr = host_record;
    const uint8_t* record = host.Entities().Record(entity);
    const uint16_t kind = hr::Get<uint16_t>(record, hr::kKind);
    if ((hr::Get<uint32_t>(record, hr::kFlags) & hr::kFlagHidden) != 0 || kind == 10 || kind == 15) return false;
    if (exported && GoesOutAuxiliary(hr::Get<uint8_t>(record, hr::kLineType))) return false;
    if (RefusalOf(record).code != 0) return false;
    const uint16_t type = hr::Type(record);
    const hostsim::SimRegion* region = host.Regions().Find(entity);
    if ((type != hr::kComposite && type != hr::kGroup) || (region != nullptr && region->hasInfo)) return true;
    const hostsim::SimGroup* group = host.Groups().Find(entity);
    for (uint64_t member = group != nullptr ? group->first : 0; member != 0; member = host.Groups().NextOf(member)) {
        if (GoesOut(host, member, exported)) return true;
    }
    return false;
}

// The kind an entity comes back as: an elliptic arc as an ellipse, as the export writes one that
// goes all round as an ellipse; an ellipse or elliptic arc of ratio 1 as a circle or arc, as the
// import takes an arc record of flatness 1, the one record of both.
uint16_t KindBack(const uint8_t* record) {
    namespace hr = host_record;
    const uint16_t type = hr::Type(record);
    if (type != hr::kEllipse && type != hr::kEllipticArc) return type;
    if (hr::Double(record, hr::kAxisRatio) == 1) return type == hr::kEllipse ? hr::kCircle : hr::kArc;
    return hr::kEllipse;
}

// The entities of the host's current drawing that the export writes, by kind (KindBack); a
// polyline is its pieces. `lineEnds` is set when one of them has a start or end symbol, which the export
// writes as figures of their own beside it (JW elements have none). A store's entities are
// counted as the export's rules write them (`exported`): one the rules send to the auxiliary line
// type comes back auxiliary.
std::map<uint16_t, int> Kinds(hostsim::SimHost& host, bool* lineEnds = nullptr, bool exported = false) {
    namespace hr = host_record;
    std::map<uint16_t, int> kinds;
    for (uint64_t entity : host.Entities().Handles(host.Drawings().Current())) {
        if (!GoesOut(host, entity, exported)) continue;
        const uint8_t* record = host.Entities().Record(entity);
        // A polyline goes out as its pieces alone.
        if (hr::Get<uint16_t>(record, hr::kKind) == hr::kPolylineKind && host.Groups().Find(entity) != nullptr) {
            continue;
        }
        ++kinds[KindBack(record)];
        const bool ends =
            ((hr::Get<uint8_t>(record, hr::kStartLineEnd) | hr::Get<uint8_t>(record, hr::kEndLineEnd)) & 0x0F) != 0;
        if (lineEnds != nullptr && ends) *lineEnds = true;
    }
    return kinds;
}

// Every kind of `store` at least as often in `imported`, and as often but composites, and nothing
// else there, unless `more`. A fill region that goes out as its outline's pieces (one that crosses
// itself, or of curves no solid record holds) comes back as one region for each piece.
bool Holds(const std::map<uint16_t, int>& imported, const std::map<uint16_t, int>& store, bool more) {
    for (const auto& [kind, count] : store) {
        const auto found = imported.find(kind);
        if (found == imported.end() || found->second < count) return false;
        if (!more && kind != host_record::kComposite && found->second != count) return false;
    }
    return more || std::all_of(imported.begin(), imported.end(),
                               [&](const auto& kind) { return store.count(kind.first) != 0; });
}

// "type×count" for each kind, to say what differed.
std::string Counts(const std::map<uint16_t, int>& kinds) {
    std::string text;
    for (const auto& [type, count] : kinds) {
        text += (text.empty() ? "" : " ") + std::to_string(type) + "x" + std::to_string(count);
    }
    return text.empty() ? "none" : text;
}

struct Export {
    jwtest::Bytes bytes;
    std::vector<UINT> codes;
};

Export ExportStore(fuzz::FuzzHost& host) {
    Export out;
    out.bytes = jwtest::ExportCurrentDrawing(&out.codes);
    host.Check();
    return out;
}

// The store's text, read an entity at a time as korvan reads a file, is taken or refused as its
// tree is, with the same reason, and what it takes saves to the same text.
void RequireTheTextLoadsAsTheTree(const Json& store, bool taken, const std::string& error, const std::string& saved) {
    const std::string dumped = store.dump(1);
    if (Json::parse(dumped) != store) return;  // a value no text holds
    fuzz::FuzzHost host;
    std::string textError;
    const bool textTaken = hostsim::LoadStoreJsonText(host.Host(), dumped, textError);
    fuzz::Require(textTaken == taken && textError == error,
                  "the store's text was loaded otherwise than its tree: " + textError + " / " + error);
    fuzz::Require(!taken || hostsim::StoreJsonText(host.Host()) == saved,
                  "the store's text saves otherwise than its tree");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::PrepareImport();
    Win32UseManualClock(&kClockStart);
    Bases().push_back(SavedStore(Sample("Test2.jww")));
    Bases().push_back(SavedStore(Sample("blocks/2blocks.jww")));
    // Choices enough for the whole drawing (a choice past the bytes given is 0, which would draw
    // every element at the origin, where the import refuses lines without length), the same on
    // every machine.
    std::minstd_rand bytes(20260514);
    std::vector<uint8_t> choices(4096);
    for (uint8_t& b : choices) b = uint8_t(bytes() >> 8);
    jwtest::ByteChoices chosen(choices.data(), choices.size());
    Bases().push_back(SavedStore(jwtest::TripDrawing(chosen, nullptr)));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Json store = Bases()[data[0] % Bases().size()];
    // Up to four changes of 5 bytes each: which node (its bits also a value of the bytes' own), and
    // what becomes of it.
    for (size_t at = 1; at + 5 <= size && at < 1 + 4 * 5; at += 5) {
        std::vector<Node> nodes;  // again after each change, which may have removed some
        for (Json& drawing : store["drawings"]) {
            if (drawing.is_object() && drawing.contains("entities")) Collect(drawing["entities"], nodes);
            if (drawing.is_object() && drawing.contains("styles")) Collect(drawing["styles"], nodes);
        }
        if (nodes.empty()) break;
        uint32_t which = 0;
        std::memcpy(&which, data + at, sizeof which);
        const Node& node = nodes[which % nodes.size()];
        const uint8_t choice = data[at + 4];
        Json& value = node.parent->is_object() ? (*node.parent)[node.key] : (*node.parent)[node.index];
        if (choice != 255) {
            value = Value(choice, which);
        } else if (node.parent->is_object()) {
            node.parent->erase(node.key);  // left out, as a store edited by hand may lack it
        } else {
            node.parent->erase(node.index);
        }
    }

    std::string text, error;
    Export first;
    std::map<uint16_t, int> kinds;
    Refusals refusals;
    bool lineEnds = false;
    bool taken = false;
    {
        fuzz::FuzzHost host;
        taken = hostsim::LoadStoreJson(host.Host(), store, error);
        if (taken) {
            text = hostsim::StoreJsonText(host.Host());
            refusals = RefusalsOf(host.Host());
            first = ExportStore(host);
            kinds = Kinds(host.Host(), &lineEnds, true);  // under the rules the export read
        }
    }
    RequireTheTextLoadsAsTheTree(store, taken, error, text);
    if (!taken) {
        fuzz::Require(!error.empty() && error.find('\n') == std::string::npos, "a refusal not in one line: " + error);
        return 0;
    }
    // What the loader takes, the export takes: no colour or line type it cannot look up (201,
    // 202), no element it refuses (205 to 210, 225), but an ellipse or elliptic arc that no arc
    // record carries as drawn, which it refuses and says; and it says so for each such one.
    for (const UINT code : first.codes) {
        fuzz::Require(
            code != 201 && code != 202 && ((code < 205 || code > 210) || refusals.possible.count(code)) && code != 225,
            "the export refused a store's element: " + std::to_string(code));
    }
    for (const UINT code : refusals.certain) {
        fuzz::Require(std::find(first.codes.begin(), first.codes.end(), code) != first.codes.end(),
                      "the export did not say it refused an ellipse: " + std::to_string(code));
    }
    // The entities come back but those refused: an ellipse refused for another one's values is
    // missed here.
    if (refusals.certain == refusals.possible &&
        std::all_of(first.codes.begin(), first.codes.end(), [&](UINT code) { return refusals.certain.count(code); })) {
        fuzz::FuzzHost host;
        fuzz::Require(jwtest::ImportBytes(first.bytes) == 1, "the export of a store did not import");
        // The figures of line ends come back as entities of their own beside the store's.
        const std::map<uint16_t, int> back = Kinds(host.Host());
        fuzz::Require(Holds(back, kinds, lineEnds), "the export of a store did not give its entities back by kind: " +
                                                        Counts(kinds) + " went out, " + Counts(back) + " came back");
        host.Check();
    }
    fuzz::FuzzHost host;
    fuzz::Require(hostsim::LoadStoreJsonText(host.Host(), text, error), "a saved store did not load: " + error);
    fuzz::Require(hostsim::StoreJsonText(host.Host()) == text, "a saved store saved again differs");
    const Export second = ExportStore(host);
    fuzz::Require(second.codes == first.codes, "the second export reported otherwise");
    fuzz::Require(second.bytes == first.bytes, "the second export differs");
    return 0;
}
