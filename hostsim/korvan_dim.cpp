// The dimension verbs as host commands run them: inside a host command the element at the pick is
// found and read, and the library makes the dimension of it at the given point as one group of
// the current drawing.
#include "hostsim/korvan_dim.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_units.h"
#include "dimension/commands/dim_angular_commands.h"
#include "dimension/commands/dim_radius_commands.h"
#include "dimension/generate/dim_arc_length_generator.h"
#include "dimension/generate/dim_chamfer_generator.h"
#include "dimension/generate/dim_commit.h"
#include "dimension/parts/dim_element_helpers.h"
#include "dimension/text/dim_value_format.h"
#include "geometry/geo_intersect_dispatch.h"
#include "host/host_command_start.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"
#include "host/host_search.h"
#include "hostsim/korvan_fillet.h"
#include "hostsim/korvan_edit_verb.h"
#include "hostsim/store_limits.h"
#include "hostsim/sim_settings.h"

namespace hostsim {

namespace {

namespace hr = host_record;

struct DimRun {
    SimHost* host;
    const KorvanDimOptions* options;
    GeoPoint pick, second, at;
    KorvanDimResult result;
};

// Generated parts committed as one group of the current drawing (arcs too when asked).
uint64_t CommitGroup(std::vector<DimPrimitive>& records, int32_t count, bool arcs) {
    const uint64_t list = HostCreateEntityList();
    DimCommitPrimitives(records.data(), count, 0, arcs, list);
    uint8_t header[kDimGroupHeaderBytes] = {};
    hr::Set<uint16_t>(header, dim_group_header::kType, hr::kGroup);
    hr::Set<uint16_t>(header, dim_group_header::kKind, static_cast<uint16_t>(DimGetGroupCode()));
    hr::Set<uint16_t>(header, dim_group_header::kLayer, DimGetOutputLayer());
    return DimMakeDimensionGroup(header, list);
}

// The chamfer dimension's parts committed as one group of the current drawing. The generator
// leaves the text's height and precision to its command: the dimension text height (paper units)
// and the current precision, as the other dimension commands give their texts.
uint64_t CommitChamfer(uint64_t line, GeoPoint at, std::string* text) {
    std::vector<DimPrimitive> records(kDimCommandRecords);
    const int32_t count = DimGenerateChamfer(1, 0, 0, line, 0, 0, "C", 1.0, &at, records.data());
    if (count <= 0) return 0;
    records[2].height = dim_set::Get<double>(dim_set::Bytes144(DimReadHostAttributes()), dim_set::kTextHeight);
    records[2].precision = DimGetPrecisionCode();
    *text = records[2].text;
    return CommitGroup(records, count, false);
}

// The arc-length dimension of the arc between the two ends as the host's command makes it: the
// length measured first, then the dimension generated with it as its text and committed.
uint64_t CommitArcLength(uint64_t element, const DimRun& run, std::string* text) {
    std::vector<DimPrimitive> records(kDimPrimitiveCapacity);
    records[0].radius = 1;  // the value as measured
    GeoPoint first = run.pick, second = run.second;
    const int32_t kind = run.options->variant;
    if (DimGenerateArcLength(0, kind, 0, 0, 0, element, 0, 0, "0", &first, &second, &run.at, records.data()) == 0 ||
        records[0].type == 9) {
        return 0;
    }
    // The length as stored with the element's layer, in the current unit.
    double length = records[4].value;
    uint8_t record[kHostEntityRecordBytes];
    HostLengthToStored(HostReadEntity(element, 0, record) != nullptr ? hr::Layer(record) : DimGetOutputLayer(),
                       &length);
    char value[kDimValueTextSize] = {};
    if (DimFormatValue(DimLengthToUnit(length), value, 1, -10, -1) == 0) return 0;
    first = run.pick;
    second = run.second;
    const int32_t count =
        DimGenerateArcLength(0, kind, 0, 0, 0, element, 0, 0, value, &first, &second, &run.at, records.data());
    if (count == 0 || records[0].type == 9) return 0;
    *text = value;
    return CommitGroup(records, count, true);
}

// The element at a point that is a line, read into `record`, or a message that says why not.
bool LineAt(GeoPoint p, uint64_t* entity, uint8_t* record, std::string* message) {
    if (!HostFindEntityAtPoint(p, entity) || HostReadEntity(*entity, 0, record) == nullptr) {
        *message = "no element at " + KorvanPointText(p);
        return false;
    }
    if (hr::Type(record) != hr::kLine) {
        *message = "the element at " + KorvanPointText(p) + " is no line";
        return false;
    }
    return true;
}

// The line's ends as the creator from points takes them: the end farther from the crossing
// first, so that the line's middle lies on the side of that end's ray.
void EndsFromCrossing(const uint8_t* line, GeoPoint crossing, GeoPoint* farther, GeoPoint* nearer) {
    *nearer = hr::Point(line, hr::kLineStart);
    GeoPoint end = hr::Point(line, hr::kLineEnd);
    DimOrderLineEnds(farther, crossing, nearer, &end);
}

// Both lines picked; the angle between them in the sector of the point the dimension is placed
// at: of the four angles two crossing lines make, the one whose sector holds that point.
int32_t AngularBody(DimRun* run) {
    uint64_t lines[2] = {};
    uint8_t records[2][kHostEntityRecordBytes];
    if (!LineAt(run->pick, &lines[0], records[0], &run->result.message) ||
        !LineAt(run->second, &lines[1], records[1], &run->result.message)) {
        return 0;
    }
    if (lines[0] == lines[1]) {
        run->result.message = "both picks find the same line";
        return 0;
    }
    run->result.message = run->host->WorkInGroupOf({hr::Layer(records[0]), hr::Layer(records[1])});
    if (!run->result.message.empty()) {
        return 0;
    }
    GeoPoint crossing{}, other{};
    uint16_t found = 0, more = 0;
    GeoIntersectEntities(records[0], records[1], &crossing, &found, &other, &more);
    GeoPoint a{}, b{}, c{}, d{};
    double radius = 0;
    if (found != 0) {
        EndsFromCrossing(records[0], crossing, &a, &b);
        EndsFromCrossing(records[1], crossing, &c, &d);
    }
    if (found == 0 || DimCreateAngularDimensionFromPoints(a, b, c, d, run->at, run->options->variant, run->at, 0, 0,
                                                          &radius, 0) == 0) {
        run->result = {1, "no angular dimension: the two lines do not meet"};
        return 0;
    }
    run->result = {0, "angular dimension made: " + Win32SjisToUtf8(DimAngularCommandText()), true};
    return 1;
}

int32_t DimBody(int32_t, void* context) {
    auto* run = static_cast<DimRun*>(context);
    const KorvanDimOptions& o = *run->options;
    DimClearTextInput();
    if (o.kind == "angular") return AngularBody(run);
    const std::string at = KorvanPointText(run->pick);
    uint64_t entity = 0;
    uint8_t record[kHostEntityRecordBytes];
    if (!HostFindEntityAtPoint(run->pick, &entity) || HostReadEntity(entity, 0, record) == nullptr) {
        run->result.message = "no element at " + at;
        return 0;
    }
    // The dimension stands on the element's sheet, reading its length in its group's units.
    run->host->WorkInGroupOf({hr::Layer(record)});
    const uint16_t type = hr::Type(record);
    if (o.kind == "chamfer") {
        if (type != hr::kLine) {
            run->result.message = "the element at " + at + " is no line";
            return 0;
        }
        std::string text;
        if (CommitChamfer(entity, run->at, &text) == 0) {
            run->result = {1, "no chamfer dimension: no two lines meet at the ends of the line at " + at};
            return 0;
        }
        run->result = {0, "chamfer dimension made: " + Win32SjisToUtf8(text), true};
        return 1;
    }
    if (type != hr::kCircle && type != hr::kArc) {
        run->result.message = "the element at " + at + " is no circle or arc";
        return 0;
    }
    if (o.kind == "arc-length") {
        std::string text;
        if (CommitArcLength(entity, *run, &text) == 0) {
            run->result = {1, "no arc-length dimension: an extension line misses the dimension arc at " +
                                  KorvanPointText(run->at)};
            return 0;
        }
        run->result = {0, "arc-length dimension made: " + Win32SjisToUtf8(text), true};
        return 1;
    }
    double angle = o.angle.value_or(0);
    const int32_t angleFlag = o.angle ? 1 : 0;
    const bool radius = o.kind == "radius";
    const uint64_t group = radius ? DimCommitRadiusDimension(entity, o.variant, run->at, angleFlag, &angle)
                                  : DimCommitDiameterDimension(entity, o.variant, run->at, angleFlag, &angle);
    if (group == 0) {
        run->result = {1, "no " + o.kind + " dimension: the direction misses the arc"};
        return 0;
    }
    run->result = {0, o.kind + " dimension made: " + Win32SjisToUtf8(DimCircularCommandText()), true};
    return 1;
}

}  // namespace

void KorvanDimensionSettings(SimHost& host, double textHeight) {
    SimSettings& s = host.Settings();
    uint8_t* text = reinterpret_cast<uint8_t*>(&s.dimText);
    dim_set::Set<double>(text, dim_set::kTextHeight, textHeight);
    dim_set::Set<double>(text, dim_set::kTextWidthFactor, 1.0);
    // Paper lengths in text heights, each taken once: the text gap, the extension-line gap and
    // overshoot, the stubs and the clearances and landing lengths (1, 2, 3 and 1 at height 2.5).
    const double perHeight[][2] = {{0, 0.2},  {8, 0.4},  {16, 0.8}, {24, 1.2},
                                   {32, 0.4}, {40, 0.4}, {48, 0.4}, {56, 0.4}};
    for (const auto& l : perHeight)
        dim_set::Set<double>(s.dimLengths.data(), static_cast<size_t>(l[0]), l[1] * textHeight);
    s.dimLengths[dim_set::kTerminatorType] = 1;
    s.dimLengths[dim_set::kEndTerminatorType] = 1;
}

KorvanDimResult RunKorvanDimVerb(SimHost& host, const KorvanDimOptions& options) {
    const bool twoPicks = options.kind == "angular" || options.kind == "arc-length";
    if (options.kind != "radius" && options.kind != "diameter" && options.kind != "chamfer" && !twoPicks) {
        return {2, "dim takes radius, diameter, chamfer, angular or arc-length"};
    }
    DimRun run{&host, &options, {}, {}, {}, {2, ""}};
    std::string why = "dim takes a pick: --pick X,Y on the element";
    if (!ParseKorvanPoint(options.pick, &run.pick, &why)) return {2, why};
    why = "dim " + options.kind + " takes --second X,Y" +
          (options.kind == "angular" ? " on the second line" : ", the second end of the arc");
    if (twoPicks && !ParseKorvanPoint(options.second, &run.second, &why)) return {2, why};
    run.at = run.pick;
    why = "--at takes X,Y";
    if (!options.at.empty() && !ParseKorvanPoint(options.at, &run.at, &why)) return {2, why};
    const int32_t base = options.variant >= 100 ? options.variant - 100 : options.variant;
    if (options.kind == "angular" && (options.variant < 1 || options.variant > 3)) {
        return {2, "--variant of an angular dimension takes 1 to 3"};
    }
    if (options.kind == "arc-length" && (options.variant < 1 || options.variant > 2)) {
        return {2, "--variant of an arc-length dimension takes 1 (radial) or 2 (parallel)"};
    }
    if (base < 1 || base > 10) return {2, "--variant takes 1 to 10, or 101 to 110"};
    if (!HeldLength(options.textHeight)) return {2, std::string("--text-height takes ") + kHeldLengthText};
    if (options.angle && !std::isfinite(*options.angle)) return {2, "--angle takes a finite number of degrees"};
    if (host.Drawings().Current() == 0) return {2, "no current drawing"};
    KorvanDimensionSettings(host, options.textHeight);
    host.Command().commandId = kKorvanDimCommand;
    HostRunCommand(host.Window(), "", DimBody, &run);
    host.EndCommand();
    return run.result;
}

// korvan dim: a radius, diameter, chamfer, angular or arc-length dimension of a saved drawing.
KorvanVerb AddKorvanDimVerb(CLI::App& app) {
    struct Options {
        KorvanDimOptions dim;
        double angle = 0;
        KorvanStoreOptions store;
        CLI::Option* angleOption = nullptr;
    };
    auto options = std::make_shared<Options>();
    KorvanDimOptions& dim = options->dim;
    CLI::App* verb = app.add_subcommand(
        "dim", "Dimension a picked circle or arc (radius, diameter, arc-length), chamfer line or two lines (angular)");
    verb->add_option("kind", dim.kind, "radius, diameter, chamfer, angular or arc-length")
        ->required()
        ->check(CLI::IsMember({"radius", "diameter", "chamfer", "angular", "arc-length"}));
    verb->add_option("--pick", dim.pick,
                     "X,Y: a point on the circle, arc or chamfer line, the first line (angular) or the first end of "
                     "the arc (arc-length)")
        ->required();
    verb->add_option("--second", dim.second,
                     "X,Y: a point on the second line (angular) or the second end of the arc (arc-length)");
    verb->add_option("--at", dim.at, "X,Y: where the text (or the leader of a chamfer) goes; the pick by default");
    verb->add_option("--variant", dim.variant,
                     "Layout 1 to 10 of a radius or diameter, plus 100 for arrows inside; angular 1 to 3; "
                     "arc-length 1 (radial) or 2 (parallel extension lines)")
        ->capture_default_str();
    options->angleOption = verb->add_option("--angle", options->angle,
                                            "Direction of a radius or diameter in degrees; from --at by default");
    verb->add_option("--text-height", dim.textHeight, "Dimension text height")->capture_default_str();
    KorvanAddEditOptions(verb, options->store);
    return {verb, [options] {
                if (options->angleOption->count() > 0) options->dim.angle = options->angle;
                return RunKorvanEditVerb(options->store, "dim",
                                         [&](SimHost& host) { return RunKorvanDimVerb(host, options->dim); });
            }};
}

}  // namespace hostsim
