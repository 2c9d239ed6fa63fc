// The fillet command as a host command runs it: inside a host command (id, confirmation,
// tolerances, recorded memory given back at its end) it finds the element at each pick, reads the
// two records, calls FilletElements, and on success adds the arc and replaces both elements by
// their trimmed records, each checked against the host's answer.
#include "hostsim/korvan_fillet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "curve/fillet_elements.h"
#include "host/host_command_start.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_search.h"
#include "hostsim/korvan_edit_verb.h"
#include "hostsim/store_limits.h"

namespace hostsim {

namespace {

struct FilletRun {
    SimHost* host;
    GeoPoint picks[2];
    double radius;
    KorvanFilletResult result;
};

// Whether the current drawing's layer table lets the user edit what lies on the layer.
bool LayerEditable(SimHost& host, uint16_t layer) {
    const SimDrawing* drawing = host.Drawings().Find(host.Drawings().Current());
    return drawing == nullptr || drawing->LayerEditable(layer);
}

int32_t FilletBody(int32_t, void* context) {
    auto* run = static_cast<FilletRun*>(context);
    uint64_t entities[2] = {};
    HostEntityRecord records[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::string at = KorvanPointText(run->picks[i]);
        if (!HostFindEntityAtPoint(run->picks[i], &entities[i])) {
            run->result.message = "no element at " + at;
            return 0;
        }
        if (HostReadEntity(entities[i], 0, records[i].bytes) == nullptr ||
            !KorvanCurveKind(host_record::Type(records[i].bytes))) {
            run->result.message = "the element at " + at + " is no line, circle, arc, ellipse, elliptic arc or spline";
            return 0;
        }
        // The host refuses to change what lies on a locked layer: nothing is begun on it.
        if (!LayerEditable(*run->host, host_record::Layer(records[i].bytes))) {
            run->result.message = "the element at " + at + " lies on a layer that cannot be edited";
            return 0;
        }
    }
    if (entities[0] == entities[1]) {
        run->result.message = "both picks find the same element";
        return 0;
    }
    // The arc joins the elements on their sheet: the radius is in their group's units.
    run->result.message =
        run->host->WorkInGroupOf({host_record::Layer(records[0].bytes), host_record::Layer(records[1].bytes)});
    if (!run->result.message.empty()) {
        return 0;
    }
    HostEntityRecord arc{};
    const int32_t built = FilletElements(run->radius, &records[0], &records[1], run->picks[0], run->picks[1], &arc);
    if (built == kFilletNoCorner) {
        run->result = {1, "no fillet: the two lines do not cross"};
        return 0;
    }
    if (built != kFilletBuilt) {
        char text[96];
        std::snprintf(text, sizeof text, "no fillet of radius %g between the two elements", run->radius);
        run->result = {1, text};
        return 0;
    }
    // The arc first: when the host refuses it, the drawing is left as it was.
    if (HostAddEntity(arc.bytes) == 0) {
        run->result = {1, "fillet not stored: the host refused to add the arc"};
        return 0;
    }
    for (int i = 0; i < 2; ++i) {
        if (HostReplaceEntity(entities[i], 0, records[i].bytes) == 0) {
            run->result = {1, "fillet not completed: the host refused to replace the element at " +
                                  KorvanPointText(run->picks[i])};
            return 0;
        }
    }
    run->result = {0, "fillet built", true};
    return 1;
}

}  // namespace

std::string KorvanPointText(GeoPoint p) {
    char text[64];
    std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
    return text;
}

bool KorvanCurveKind(uint16_t type) {
    using namespace host_record;
    return type == kLine || type == kCircle || type == kArc || type == kEllipse || type == kEllipticArc ||
           type == kSpline;
}

bool ParseKorvanPoint(const std::string& text, GeoPoint* out, std::string* why) {
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        return false;
    }
    const std::string xs = text.substr(0, comma);
    const std::string ys = text.substr(comma + 1);
    char* end = nullptr;
    const double x = std::strtod(xs.c_str(), &end);
    if (xs.empty() || *end != '\0') {
        return false;
    }
    const double y = std::strtod(ys.c_str(), &end);
    if (ys.empty() || *end != '\0') {
        return false;
    }
    if (!HeldCoordinate(x) || !HeldCoordinate(y)) {
        *why = "the point " + text + " lies beyond what a drawing holds: a coordinate is " + kHeldCoordinateText;
        return false;
    }
    *out = {x, y};
    return true;
}

KorvanFilletResult RunKorvanFilletVerb(SimHost& host, const std::vector<std::string>& picks, double radius) {
    GeoPoint points[2];
    std::string why = "fillet takes two picks, each --pick X,Y";
    if (picks.size() != 2 || !ParseKorvanPoint(picks[0], &points[0], &why) ||
        !ParseKorvanPoint(picks[1], &points[1], &why)) {
        return {2, why};
    }
    // An arc of radius 0 (or less) is no arc, and the host rightly refuses one: a usage error
    // before anything runs, as an offset's distance of 0 is; so is one the drawing cannot hold.
    if (!HeldLength(radius)) {
        return {2, std::string("the radius must be ") + kHeldLengthText};
    }
    return RunKorvanFillet(host, points[0], points[1], radius);
}

KorvanFilletResult RunKorvanFillet(SimHost& host, GeoPoint pick1, GeoPoint pick2, double radius) {
    if (host.Drawings().Current() == 0) {
        return {2, "no current drawing"};
    }
    FilletRun run{&host, {pick1, pick2}, radius, {2, ""}};
    host.Command().commandId = kKorvanFilletCommand;
    HostRunCommand(host.Window(), "", FilletBody, &run);
    host.EndCommand();
    return run.result;
}

// korvan fillet: the fillet of two picked elements of a saved drawing.
KorvanVerb AddKorvanFilletVerb(CLI::App& app) {
    struct Options {
        std::vector<std::string> picks;
        double radius = 0;
        KorvanStoreOptions store;
    };
    auto options = std::make_shared<Options>();
    CLI::App* verb = app.add_subcommand("fillet", "Round the corner of two picked elements by an arc of a radius");
    verb->add_option("--pick", options->picks, "X,Y: a point on an element; twice")->required();
    verb->add_option("--radius", options->radius, "The radius of the arc")->required();
    KorvanAddEditOptions(verb, options->store);
    return {verb, [options] {
                return RunKorvanEditVerb(options->store, "fillet", [&](SimHost& host) {
                    return RunKorvanFilletVerb(host, options->picks, options->radius);
                });
            }};
}

}  // namespace hostsim
