// The offset command as a host command runs it: inside a host command it gathers the chain (the
// elements at the selection points), calls OffsetChainSide or, with a pick, OffsetChain, and adds
// the offset elements to the drawing, counting what the host took.
#include "hostsim/korvan_offset.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "curve/fillet_nearest.h"
#include "curve/offset_chain.h"
#include "geometry/geo_vector.h"
#include "host/host_command_start.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_memory.h"
#include "host/host_search.h"
#include "hostsim/korvan_fillet.h"
#include "hostsim/korvan_edit_verb.h"
#include "hostsim/store_limits.h"

namespace hostsim {

namespace {

// State of one offset run, carried through the untyped context pointer that a host command body
// receives. RunKorvanOffsetVerb turns the option texts into a request; RunKorvanOffset points an
// OffsetRun at it and has the host run OffsetBody, which gathers the chain, offsets it, adds the
// elements and leaves the outcome in `result`. The host and the request are borrowed, so both must
// outlive the command.
struct OffsetRun {
    SimHost* host;
    const KorvanOffsetRequest* request;
    KorvanOffsetResult result;
};

// The chain's records, one after the other; false with the message set when a selection point
// finds nothing usable or the chain lies in layer groups at different scales.
bool GatherChain(OffsetRun& run, std::vector<HostEntityRecord>& chain) {
    const KorvanOffsetRequest& request = *run.request;
    std::vector<uint64_t> found;
    for (GeoPoint p : request.selection) {
        uint64_t handle = 0;
        HostEntityRecord record{};
        if (!HostFindEntityAtPoint(p, &handle)) {
            run.result.message = "no element at " + KorvanPointText(p);
            return false;
        }
        // The order matters: the type is taken from the record's bytes only once the read has
        // filled them.
        if (HostReadEntity(handle, 0, record.bytes) == nullptr || !KorvanCurveKind(host_record::Type(record.bytes))) {
            run.result.message =
                "the element at " + KorvanPointText(p) + " is no line, circle, arc, ellipse, elliptic arc or spline";
            return false;
        }
        // Duplicates are judged by handle, not by point: two different points that find the same
        // line are refused too.
        for (uint64_t other : found) {
            if (other == handle) {
                run.result.message = "the element at " + KorvanPointText(p) + " is selected twice";
                return false;
            }
        }
        found.push_back(handle);
        chain.push_back(record);
    }
    // The offset and its connecting arcs stand on the chain's sheet, at the distance in its units.
    std::vector<uint16_t> layers;
    for (const HostEntityRecord& element : chain) layers.push_back(host_record::Layer(element.bytes));
    // WorkInGroupOf answers with a reason, empty on success, so the message doubles as the
    // outcome. The status stays at the 2 that RunKorvanOffset set.
    run.result.message = run.host->WorkInGroupOf(layers);
    return run.result.message.empty();
}

// The element of the chain whose curve passes nearest to the pick.
int32_t NearestElement(const std::vector<HostEntityRecord>& chain, GeoPoint pick) {
    // Element 0 is the answer when no curve yields a nearest point, so the index is valid for any
    // chain that isn't empty.
    int32_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < chain.size(); ++i) {
        GeoPoint on{};
        // The strict comparison keeps the earlier element on a tie: distances 4, 2, 2 give index
        // 1.
        if (FilletNearestOn(&chain[i], pick, &on) && GeoDistance(on, pick) < bestDistance) {
            bestDistance = GeoDistance(on, pick);
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// Returns 1 exactly when at least one element joined the drawing, in step with `made` in the
// result.
int32_t OffsetBody(int32_t, void* context) {
    auto* run = static_cast<OffsetRun*>(context);
    const KorvanOffsetRequest& request = *run->request;
    std::vector<HostEntityRecord> chain;
    if (!GatherChain(*run, chain)) {
        return 0;
    }
    // An absent corner and a corner of 0 differ: absent gives connect 1 and size 0, `--corner 0`
    // gives connect 0 and size 0, `--corner 5` gives connect 0 and size 5.
    const int32_t connect = request.corner ? 0 : 1;
    const double corner = request.corner.value_or(0);
    const auto count = static_cast<int32_t>(chain.size());
    int32_t n = 0;
    HostEntityRecord* out = nullptr;
    int32_t code = 0;
    if (request.side != 0) {
        code = OffsetChainSide(connect, request.side, count, chain.data(), request.distance, corner, &n, &out);
    } else {
        code = OffsetChain(connect, count, NearestElement(chain, request.pick), chain.data(), request.pick,
                           request.distance, corner, &n, &out);
    }
    int32_t added = 0;
    for (int32_t i = 0; i < n; ++i) {
        // A refused element adds 0 and the loop goes on, so one refusal doesn't keep the later
        // elements out.
        added += HostAddEntity(&out[i]) != 0;
    }
    // Freed ahead of the returns below, which need just the counts and the code.
    if (n > 0) {
        HostFreeBlock(out);
    }
    char text[160];
    // Tested first, because with n at 0 the `added < n` test is false and an empty offset would be
    // reported as a success.
    if (n == 0) {
        std::snprintf(text, sizeof text, "no offset at the distance %g: no element could be offset", request.distance);
        run->result = {1, text};
        return 0;
    }
    // A refusal by the host takes precedence over the chain's own code. With n 5 and added 3 the
    // status is 1 and the drawing is worth saving; with added 0 the status is still 1 but `made`
    // stays false.
    if (added < n) {
        std::snprintf(text, sizeof text, "%d of %d elements added; the host refused the others", added, n);
        run->result = {1, text, added > 0};
        return added > 0 ? 1 : 0;
    }
    if (code == kOffsetChainDropped) {
        std::snprintf(text, sizeof text, "%d elements added; some elements could not be offset or joined", n);
        run->result = {1, text, true};
        return 1;
    }
    // A cut chain still ends with status 0; the text alone tells of it.
    std::snprintf(text, sizeof text, "%d elements added%s", n,
                  code == kOffsetChainCut ? " (the chain was cut to its first 2050 elements)" : "");
    run->result = {0, text, true};
    return 1;
}

}  // namespace

KorvanOffsetResult RunKorvanOffsetVerb(SimHost& host, const std::vector<std::string>& selection, double distance,
                                       std::optional<double> corner, const std::string& side, const std::string& pick) {
    KorvanOffsetRequest request;
    if (selection.empty()) {
        return {2, kKorvanOffsetNoSelection};
    }
    for (const std::string& text : selection) {
        GeoPoint p{};
        // `why` starts with the general wording and is passed by address, so the parser can put a
        // more precise reason in its place.
        if (std::string why = "a selection point is X,Y, not \"" + text + "\""; !ParseKorvanPoint(text, &p, &why)) {
            return {2, why};
        }
        request.selection.push_back(p);
    }
    // Equal emptiness means both were given or neither was; either way the request is refused.
    if (side.empty() == pick.empty()) {
        return {2, "offset takes either --side left|right or --pick X,Y"};
    }
    if (side == "left") {
        request.side = 1;
    } else if (side == "right") {
        request.side = -1;
    } else if (!side.empty()) {
        // Past this branch the side is empty, so the check above guarantees a pick. request.side
        // then stays 0, which sends OffsetBody to the pick.
        return {2, "the side is left or right, not \"" + side + "\""};
    } else if (std::string why = "the pick is X,Y, not \"" + pick + "\"";
               !ParseKorvanPoint(pick, &request.pick, &why)) {
        return {2, why};
    }
    if (!HeldLength(distance)) {
        return {2, std::string("the distance must be ") + kHeldLengthText};
    }
    // 0 is let through before HeldLength is asked, since it is a valid corner size here.
    if (corner && *corner != 0 && !HeldLength(*corner)) {
        return {2, "the corner size must be 0 or " + std::string(kHeldLengthText)};
    }
    request.distance = distance;
    request.corner = corner;
    return RunKorvanOffset(host, request);
}

KorvanOffsetResult RunKorvanOffset(SimHost& host, const KorvanOffsetRequest& request) {
    if (host.Drawings().Current() == 0) {
        return {2, "no current drawing"};
    }
    // Repeated from the verb's check for callers that build the request themselves; NearestElement
    // also relies on a chain with an element in it.
    if (request.selection.empty()) {
        return {2, kKorvanOffsetNoSelection};
    }
    // Status 2 is the starting value, which a failure in GatherChain leaves in place while setting
    // the message.
    OffsetRun run{&host, &request, {2, ""}};
    host.Command().commandId = kKorvanOffsetCommand;
    HostRunCommand(host.Window(), "", OffsetBody, &run);
    host.EndCommand();
    return run.result;
}

// korvan offset: the offset of a chain of a saved drawing's elements.
KorvanVerb AddKorvanOffsetVerb(CLI::App& app) {
    struct Options {
        std::vector<std::string> selection;
        double distance = 0;
        double corner = 0;
        std::string side;
        std::string pick;
        KorvanStoreOptions store;
        CLI::Option* cornerOption = nullptr;
    };
    // Shared ownership, because the parser writes into these fields and the verb reads them after
    // this function has returned; the lambda's copy of the pointer keeps them alive.
    auto options = std::make_shared<Options>();
    CLI::App* verb = app.add_subcommand("offset", "Offset a chain of elements by a distance to one side");
    verb->add_option("--distance", options->distance, "The offset distance")->required();
    options->cornerOption = verb->add_option(
        "--corner", options->corner, "Rebuild lost fillet and chamfer corners at this size (no connecting arcs)");
    verb->add_option("--side", options->side, "left or right of the chain's direction");
    verb->add_option("--pick", options->pick, "X,Y: a point on the side to offset to");
    verb->add_option("--select", options->selection,
                     "X,Y: a point on an element of the chain, in chain order; at least one is required");
    KorvanAddEditOptions(verb, options->store);
    return {verb, [options] {
                // The option's count, not its value, tells `--corner 0` from no corner, as both
                // leave 0 in the field.
                const std::optional<double> corner =
                    options->cornerOption->count() > 0 ? std::optional<double>(options->corner) : std::nullopt;
                return RunKorvanEditVerb(options->store, "offset", [&](SimHost& host) {
                    return RunKorvanOffsetVerb(host, options->selection, options->distance, corner, options->side,
                                               options->pick);
                });
            }};
}

}  // namespace hostsim
