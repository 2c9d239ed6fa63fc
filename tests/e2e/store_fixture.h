// A small drawing store made through the host's own entity creation, as the plug-in makes one:
// every drawn kind, a spline with its arrays, a Shift-JIS text and one that does not convert, a
// named group, a fill region, named and numbered attributes, a non-finite value, a hidden layer
// and a second drawing. The JSON and SVG tests read it.
#pragma once

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_entity_ops.h"
#include "hostsim/sim_regions.h"
#include "hostsim/sim_styles.h"
#include "hostsim/test_host.h"

namespace store_fixture {

namespace hr = host_record;

// "図面" and "壁" in Shift-JIS; 0x85 0x40 is a code no Unicode character stands for.
inline const char kTitle[] = "\x90\x7d\x96\xca";
inline const char kWall[] = "\x95\xc7";
inline const char kText[] = "AB \x90\x7d\x96\xca";
inline const char kBadText[] = "x\x85\x40y";
inline const double kKnots[6] = {0, 0, 0, 1, 1, 1};
inline const double kWeights[3] = {1, 2, 1};
inline const GeoPoint kPoints[3] = {{0, 0}, {5, 5}, {10, 0}};

struct Store {
    hostsim::TestHost host;
    uint64_t drawing = 0;
    uint64_t second = 0;
    std::vector<uint64_t> made;  // line, point, circle, arc, ellipse, elliptic arc, text, text, spline
    uint64_t group = 0;
    uint64_t hiddenLine = 0;

    Store() {
        hostsim::SimHost& h = host.Host();
        drawing = h.Drawings().Create(kTitle);
        std::memcpy(SimDrawingOf(drawing).layers->names[17], kWall, sizeof kWall);
        // Texts 5 high, along x, at their natural width.
        hr::Set<double>(h.Attributes().text, hr::kHeight - hr::kTextAttributes, 5.0);
        hr::Set<double>(h.Attributes().text, hr::kBaseCos - hr::kTextAttributes, 1.0);
        hr::Set<double>(h.Attributes().text, hr::kWidthFactor - hr::kTextAttributes, 1.0);
        made = {HostAddLine({0, 0}, {100, 50}),
                HostAddPoint({20, 30}),
                HostAddCircle({50, 25}, 10),
                HostAddArc({0, 0}, 20, 0, 1.5, 0),
                HostAddEllipse({60, 60}, 8, 4, 0.5),
                HostAddEllipticArc({-40, 10}, 8, 4, 0, 0, 2, 1),
                HostAddText(kText, {10, 80}),
                HostAddText(kBadText, {10, 90}),
                HostAddSpline(0, 2, 6, 3, 1, 1, 0, 0, 1, kKnots, kWeights, kPoints)};
        // Colour 2 (red) for the line; a NaN in a named field and a byte past the arc's body.
        hr::Set<int16_t>(Record(made[0]), hr::kColour, 2);
        hr::Set<double>(Record(made[8]), hr::kParamEnd, std::numeric_limits<double>::quiet_NaN());
        hr::Set<uint8_t>(Record(made[3]), 150, 0x5A);
        const uint64_t a = HostAddLine({0, 100}, {10, 100});
        const uint64_t b = HostAddLine({10, 100}, {10, 110});
        uint8_t record[kHostGroupRecordBytes] = {};
        const uint64_t list = HostCreateEntityList();
        HostAppendToList(list, a);
        HostAppendToList(list, b);
        group = HostMakeGroup(record, list);
        HostFreeEntityList(list);
        HostSetGroupName(group, "BLOCK-A");
        hiddenLine = HostAddLine({-500, -500}, {-400, -400});
        hr::Set<uint16_t>(Record(hiddenLine), hr::kLayer, 17);
        SimDrawingOf(drawing).layers->shown[1] = static_cast<uint16_t>(~(1u << 1));  // layer 1-1 hidden
        AddRegion(made[2]);
        auto& ops = h.EntityOps();
        ops.data[made[0]].numbered[7] = -3;
        ops.data[made[0]].blocks[1] = {8, 0, 0, 0, 0, 0, 0, 0, 0xAB};
        hostsim::SimExtAttr& attr = ops.attributes[{3, made[1], 42, "NOTE"}];
        attr.data = {1, 2, 3};
        attr.record.assign(50, 0);
        second = h.Drawings().Create("second");
        h.Drawings().SetCurrent(second);
        HostAddLine({1, 1}, {2, 2});
        h.Drawings().SetCurrent(drawing);
    }

    hostsim::SimDrawing& SimDrawingOf(uint64_t handle) { return *host->Drawings().Find(handle); }
    uint8_t* Record(uint64_t entity) { return host.Host().Entities().Record(entity); }

    // A fill region with a square loop of three segments and one arc.
    void AddRegion(uint64_t entity) {
        hostsim::SimRegion& region = host.Host().Regions().Prepare(entity);
        region.hasInfo = true;
        region.info.fillCode = -10;
        region.info.colour = 0x0000FF;
        region.info.loopCount = 1;
        const GeoPoint starts[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        HostRegionLoopItem items[4] = {};
        items[0].kind = items[1].kind = items[3].kind = kHostLoopSegment;
        items[2].kind = kHostLoopArc;
        items[2].centre[0] = 5;
        items[2].centre[1] = 10;
        items[2].radiusOrAxis[0] = 5;
        const HostRegionLoopItem* pointers[4] = {&items[0], &items[1], &items[2], &items[3]};
        std::vector<uint8_t> loop(2 + 18 * 3 + 44);
        hostsim::EncodeLoop(4, starts, pointers, loop.data(), loop.size());
        host.Host().Regions().AddLoop(region, loop);
    }
};

}  // namespace store_fixture
