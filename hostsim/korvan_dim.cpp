// The dimension verbs as host commands run them: inside a host command the element at the pick is
// found and read, and the library makes the dimension of it at the given point as one group of
// the current drawing.
#include "hostsim/korvan_dim.h"

#include <cstring>
#include <vector>

#include "dimension/dim_attribute_set.h"
#include "dimension/dim_chamfer.h"
#include "dimension/dim_commit.h"
#include "dimension/dim_element_helpers.h"
#include "dimension/dim_radius_commands.h"
#include "dimension/dim_units.h"
#include "host/host_command_start.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_list.h"
#include "host/host_search.h"
#include "hostsim/korvan_fillet.h"
#include "hostsim/sim_settings.h"

namespace hostsim {

namespace {

namespace hr = host_record;

struct DimRun {
    const KorvanDimOptions* options;
    GeoPoint pick, at;
    KorvanDimResult result;
};

// The chamfer dimension's parts committed as one group of the current drawing.
uint64_t CommitChamfer(uint64_t line, GeoPoint at, std::string* text) {
    std::vector<DimPrimitive> records(kDimCommandRecords);
    const int32_t count = DimGenerateChamfer(1, 0, 0, line, 0, 0, "C", 1.0, &at, records.data());
    if (count <= 0) return 0;
    *text = records[2].text;
    const uint64_t list = HostCreateEntityList();
    DimCommitPrimitives(records.data(), count, 0, false, list);
    uint8_t header[kDimGroupHeaderBytes] = {};
    hr::Set<uint16_t>(header, dim_group_header::kType, hr::kGroup);
    hr::Set<uint16_t>(header, dim_group_header::kKind, static_cast<uint16_t>(DimGetGroupCode()));
    hr::Set<uint16_t>(header, dim_group_header::kLayer, DimGetOutputLayer());
    return DimMakeDimensionGroup(header, list);
}

int32_t DimBody(int32_t, void* context) {
    auto* run = static_cast<DimRun*>(context);
    const KorvanDimOptions& o = *run->options;
    const std::string at = KorvanPointText(run->pick);
    uint64_t entity = 0;
    uint8_t record[kHostEntityRecordBytes];
    if (!HostFindEntityAtPoint(run->pick, &entity) || HostReadEntity(entity, 0, record) == nullptr) {
        run->result.message = "no element at " + at;
        return 0;
    }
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
        run->result = {0, "chamfer dimension made: " + text};
        return 1;
    }
    if (type != hr::kCircle && type != hr::kArc) {
        run->result.message = "the element at " + at + " is no circle or arc";
        return 0;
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
    run->result = {0, o.kind + " dimension made: " + DimCircularCommandText()};
    return 1;
}

}  // namespace

void KorvanDimensionSettings(SimHost& host, double textHeight) {
    SimSettings& s = host.Settings();
    uint8_t* text = reinterpret_cast<uint8_t*>(&s.dimText);
    dim_set::Set<double>(text, dim_set::kTextHeight, textHeight);
    dim_set::Set<double>(text, dim_set::kTextWidthFactor, 1.0);
    const double lengths[][2] = {{0, 0.2 * textHeight}, {8, 1}, {16, 2}, {24, 3}, {32, 1}, {40, 1}, {48, 1}, {56, 1}};
    for (const auto& l : lengths)
        dim_set::Set<double>(s.dimLengths.data(), static_cast<size_t>(l[0]), l[1] * textHeight / 2.5);
    s.dimLengths[dim_set::kTerminatorType] = 1;
    s.dimLengths[dim_set::kEndTerminatorType] = 1;
}

KorvanDimResult RunKorvanDimVerb(SimHost& host, const KorvanDimOptions& options) {
    if (options.kind != "radius" && options.kind != "diameter" && options.kind != "chamfer") {
        return {2, "dim takes radius, diameter or chamfer"};
    }
    DimRun run{&options, {}, {}, {2, ""}};
    if (!ParseKorvanPoint(options.pick, &run.pick)) return {2, "dim takes a pick: --pick X,Y on the element"};
    run.at = run.pick;
    if (!options.at.empty() && !ParseKorvanPoint(options.at, &run.at)) return {2, "--at takes X,Y"};
    const int32_t base = options.variant >= 100 ? options.variant - 100 : options.variant;
    if (base < 1 || base > 10) return {2, "--variant takes 1 to 10, or 101 to 110"};
    if (!(options.textHeight > 0)) return {2, "--text-height takes a positive height"};
    if (host.Drawings().Current() == 0) return {2, "no current drawing"};
    KorvanDimensionSettings(host, options.textHeight);
    host.Command().commandId = kKorvanDimCommand;
    HostRunCommand(host.Window(), "", DimBody, &run);
    host.EndCommand();
    return run.result;
}

}  // namespace hostsim
