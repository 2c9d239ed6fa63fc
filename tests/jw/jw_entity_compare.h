// Host entities as a comparison of two drawings sees them: what must be equal (type, kind, layer,
// colour value, line type (a user one by its dashes), width, line ends, text and its attributes, a group's name and
// members) and what must be near (the geometry, within 1e-9 relative), so that a drawing imported, exported and
// imported again can be held against the first import entity by entity.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_entity_record.h"
#include "host/host_style_records.h"
#include "host/host_style_tables.h"
#include "hostsim/sim_entities.h"
#include "hostsim/sim_groups.h"
#include "hostsim/sim_host.h"

namespace jwtest {

namespace hr = host_record;

// The doubles of an entity that place it, by type.
inline std::vector<size_t> GeometryOffsets(uint16_t type) {
    switch (type) {
        case hr::kLine:
            return {hr::kLineStart, hr::kLineStart + 8, hr::kLineEnd, hr::kLineEnd + 8};
        case hr::kPoint:
            return {hr::kPointAt, hr::kPointAt + 8};
        case hr::kCircle:
            return {hr::kCentre, hr::kCentre + 8, hr::kRadius};
        case hr::kArc:
            return {hr::kCentre,      hr::kCentre + 8, hr::kRadius,   hr::kArcStartCos,
                    hr::kArcStartSin, hr::kArcEndCos,  hr::kArcEndSin};
        case hr::kEllipse:
        case hr::kEllipticArc:
            return {hr::kCentre,           hr::kCentre + 8,     hr::kAxisEnd,
                    hr::kAxisEnd + 8,      hr::kAxisRatio,      hr::kEllipticStartCos,
                    hr::kEllipticStartSin, hr::kEllipticEndCos, hr::kEllipticEndSin};
        case hr::kText:
            return {hr::kOrigin, hr::kOrigin + 8,  hr::kBaseCos, hr::kBaseSin,
                    hr::kHeight, hr::kWidthFactor, hr::kSpacing};
        case hr::kImage:
            return {hr::kImageBox,      hr::kImageBox + 8,  hr::kImageBox + 16,
                    hr::kImageBox + 24, hr::kImageBox + 32, hr::kImageBox + 40};
        default:
            return {};
    }
}

// One host entity as the comparison sees it: what must be equal, and what must be near.
struct Entity {
    std::string key;
    std::vector<double> geometry;
    std::string rounded;  // the geometry to 8 digits, to pair entities up before comparing
};

// A colour as it looks: the drawing's colour value of the index. Two indexes of one value are
// one JW pen, which comes back as the first of them.
inline std::string ColourOf(uint64_t drawing, int16_t index) {
    uint32_t value = 0;
    uint8_t inUse = 0;
    char text[32];
    if (index >= 0 && HostGetColorEntry(drawing, uint16_t(index), 1, &value, &inUse) && inUse) {
        std::snprintf(text, sizeof text, "#%06X", value);
    } else {
        std::snprintf(text, sizeof text, "index %d", index);
    }
    return text;
}

// A line type as it looks: a user line type (16 and above) by its dashes, the host's own by their
// index. The import defines a JW line type's dashes as a user line type where it first meets
// them, so one line type takes another index when the elements come in another order.
inline std::string LineTypeOf(uint64_t drawing, uint8_t index) {
    if (index < 16) return std::to_string(index);
    uint8_t defined = 0;
    uint16_t number = 0;
    uint8_t pattern[kHostLinePatternSize] = {};
    if (!HostGetLineTypeEntry(drawing, index, &defined, &number, pattern) || !defined) {
        return "undefined " + std::to_string(index);
    }
    std::string text = "dashes";
    double dashes[kHostLinePatternSize / sizeof(double)];
    std::memcpy(dashes, pattern, sizeof dashes);
    // Appended: GCC 12 falsely reports " " + a temporary as an overlapping copy (-Wrestrict).
    for (size_t i = 0; i < number && i < std::size(dashes); ++i) text.append(" ").append(std::to_string(dashes[i]));
    return text;
}

inline Entity Describe(hostsim::SimHost& host, uint64_t drawing, uint64_t handle) {
    const uint8_t* r = host.Entities().Record(handle);
    const uint16_t type = hr::Get<uint16_t>(r, hr::kType);
    char key[512];
    std::snprintf(key, sizeof key, "type %u kind %u layer %u colour %s line type %s width %u ends %u/%u", type,
                  hr::Get<uint16_t>(r, hr::kKind), hr::Get<uint16_t>(r, hr::kLayer),
                  ColourOf(drawing, hr::Get<int16_t>(r, hr::kColour)).c_str(),
                  LineTypeOf(drawing, hr::Get<uint8_t>(r, hr::kLineType)).c_str(), hr::Get<uint8_t>(r, hr::kLineWidth),
                  hr::Get<uint8_t>(r, hr::kStartLineEnd), hr::Get<uint8_t>(r, hr::kEndLineEnd));
    Entity e{key, {}, {}};
    if (type == hr::kText) {
        char font[hr::kFontNameBytes + 1] = {};
        std::memcpy(font, r + hr::kFontName, hr::kFontNameBytes);
        const char* text = hr::Get<const char*>(r, hr::kTextAddress);
        e.key += " alignment " + std::to_string(hr::Get<uint16_t>(r, hr::kAlignment)) + " flags " +
                 std::to_string(hr::Get<uint16_t>(r, hr::kTextFlags)) + " font " + font + " text " +
                 (text ? text : "(none)");
    }
    if (type == hr::kArc) e.key += " direction " + std::to_string(hr::Get<uint16_t>(r, hr::kArcDirection));
    if (type == hr::kEllipticArc) {
        e.key += " direction " + std::to_string(hr::Get<uint16_t>(r, hr::kEllipticDirection));
    }
    if (hostsim::SimGroup* group = host.Groups().Find(handle)) {
        e.key += " name \"" + group->name + "\"";
        // The members by what must be equal: each is also an entity of the drawing, whose
        // geometry is held near its counterpart's, and 8 digits of it here made a direction's
        // cosine of 2.9e-9 differ from one of 2.9e-9 a unit in the last place on.
        std::vector<std::string> members;
        for (uint64_t m = group->first; m != 0; m = host.Groups().NextOf(m))
            members.push_back(Describe(host, drawing, m).key);
        std::sort(members.begin(), members.end());
        e.key += " members";
        for (const std::string& m : members) e.key += " [" + m + "]";
    }
    for (size_t offset : GeometryOffsets(type)) e.geometry.push_back(hr::Get<double>(r, offset));
    if (type == hr::kEllipse) {
        // A full ellipse is the same figure with its axis end on either side of the centre: the
        // axis is kept as the vector from the centre pointing to positive x (or up).
        double& x = e.geometry[2];
        double& y = e.geometry[3];
        x -= e.geometry[0];
        y -= e.geometry[1];
        if (x < 0 || (x == 0 && y < 0)) {
            x = -x;
            y = -y;
        }
    }
    for (double v : e.geometry) {
        char digits[32];
        std::snprintf(digits, sizeof digits, " %.8g", std::fabs(v) < 1e-9 ? 0.0 : v);
        e.rounded += digits;
    }
    e.rounded = e.key + e.rounded;
    return e;
}

inline std::vector<Entity> DescribeDrawing(hostsim::SimHost& host, uint64_t drawing) {
    std::vector<Entity> entities;
    for (uint64_t handle : host.Entities().Handles(drawing)) entities.push_back(Describe(host, drawing, handle));
    std::sort(entities.begin(), entities.end(), [](const Entity& a, const Entity& b) { return a.rounded < b.rounded; });
    return entities;
}

inline bool Near(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)}); }

// Entity by entity: the same kinds, attributes, texts and members, the geometry within 1e-9.
inline void ExpectSameEntities(const std::vector<Entity>& after, const std::vector<Entity>& before) {
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].key, before[i].key) << i;
        for (size_t j = 0; j < before[i].geometry.size(); ++j) {
            EXPECT_TRUE(Near(after[i].geometry[j], before[i].geometry[j]))
                << before[i].key << " value " << j << ": " << before[i].geometry[j] << " became "
                << after[i].geometry[j];
        }
    }
}

}  // namespace jwtest
