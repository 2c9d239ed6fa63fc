// Rebuild mode with a current record (attribute head and value text) for the creators of rebuilt
// dimensions, and the parts and records of the groups they make, read back from the host.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/dim_test_support.h"
#include "dimension/generate/dim_creator_state.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "geometry/geo_constants.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"

class DimCreatorTest : public DimTest {
public:
    static DimTerminatorPart Term(int32_t code, int32_t state, GeoPoint at, double scale = 1.0) {
        return DimTerminatorPart{code, state, at, scale};
    }
    static DimExtensionBlock Ext(GeoPoint origin, GeoPoint first, GeoPoint second, int32_t present = 1) {
        return DimExtensionBlock{present, origin, first, second};
    }

protected:
    DimCreatorTest() {
        DimSetRebuildMode(1);
        uint8_t source[kHostEntityRecordBytes] = {};
        using namespace host_record;
        Set<uint16_t>(source, kType, kLine);
        Set<uint16_t>(source, kLayer, 0x23);
        Set<int16_t>(source, kColour, 4);
        source[kLineType] = 0;
        source[kLineWidth] = 0;
        DimAttributeHead head{};
        DimSetRecordAttributes(NewEntity(source), &head);
        DimTextBlock block{};
        block.present = 1;
        std::strcpy(block.fontName, "Gothic");
        block.characters.Assign("25.00");
        block.placement = {50, 5};
        block.height = 2.5;
        block.boxLength = 12;
        block.alignment = 2;
        block.direction = 1;
        DimSetCurrentTextBlock(block);
    }

    // A member as the tests compare it: type, kind, its two ends (line) or centre-relative
    // directions in radians (arc: a.x start, b.x end), terminator bytes.
    struct Part {
        uint16_t type;
        uint16_t kind;
        GeoPoint a, b;
        uint8_t startEnd, endEnd;
    };
    std::vector<Part> Members(uint64_t group) {
        std::vector<Part> parts;
        members.clear();
        HostMemberWalk walk(group);
        for (uint64_t m = walk.Next(); m != 0; m = walk.Next()) {
            const uint8_t* r = host->Entities().Record(m);
            using namespace host_record;
            Part p{Type(r), Get<uint16_t>(r, kKind), {}, {}, r[kStartLineEnd], r[kEndLineEnd]};
            if (p.type == kLine) {
                p.a = Point(r, kLineStart);
                p.b = Point(r, kLineEnd);
            } else if (p.type == kArc) {
                p.a = {std::atan2(Get<double>(r, kArcStartSin), Get<double>(r, kArcStartCos)), 0};
                p.b = {std::atan2(Get<double>(r, kArcEndSin), Get<double>(r, kArcEndCos)), 0};
            } else {
                p.startEnd = p.endEnd = 0;
            }
            parts.push_back(p);
            members.push_back(m);
        }
        return parts;
    }
    // The group's header words: dimension type, sub-type, arc-length flag, layout code.
    std::vector<uint16_t> Header(uint64_t group) {
        const uint8_t* r = host->Entities().Record(group);
        using host_record::Get;
        return {Get<uint16_t>(r, 18), Get<uint16_t>(r, 32), Get<uint16_t>(r, 34), Get<uint16_t>(r, 36),
                Get<uint16_t>(r, 40)};
    }
    // The names of the group's records of id 10039, in the order they were written.
    std::string RecordNames(uint64_t owner, uint16_t kind = kHostOwnerGroup) {
        const HostExtAttrRecord all = HostMakeExtAttrRecord(kDimBlobRecordId, "");
        const HostExtAttrResult result = HostGetExtAttr(kind, owner, &all);
        if (result.count <= 0) return "";
        std::string names;
        HostRewindEntityList(result.stored);
        for (int64_t item = HostNextListEntity(result.stored); item > 0; item = HostNextListEntity(result.stored)) {
            HostExtAttrRecord stored;
            std::memcpy(&stored, reinterpret_cast<const void*>(item), sizeof stored);
            // Appended, the name within its field: GCC 12 falsely reports " " + a temporary as an
            // overlapping copy (-Wrestrict).
            if (!names.empty()) names += ' ';
            names.append(stored.name, strnlen(stored.name, sizeof stored.name));
        }
        HostEndListIteration(result.stored);
        HostFreeEntityList(result.stored);
        return names;
    }
    std::string Anchor(uint64_t group, const char* name) {
        return Stored(kHostOwnerGroup, group, kDimBlobRecordId, name);
    }

    // The group's parts in member order, its header words and the names of its records.
    void ExpectGroup(uint64_t group, const std::vector<Part>& parts, const std::vector<uint16_t>& header,
                     const std::string& records) {
        ASSERT_NE(group, 0u);
        const std::vector<Part> got = Members(group);
        ASSERT_EQ(got.size(), parts.size());
        for (size_t i = 0; i < parts.size(); ++i) {
            const Part &g = got[i], &e = parts[i];
            EXPECT_EQ(g.type, e.type) << "part " << i;
            EXPECT_EQ(g.kind, e.kind) << "part " << i;
            if (e.type == host_record::kText) continue;
            EXPECT_NEAR(g.a.x, e.a.x, 1e-9) << "part " << i;
            EXPECT_NEAR(g.a.y, e.a.y, 1e-9) << "part " << i;
            EXPECT_NEAR(g.b.x, e.b.x, 1e-9) << "part " << i;
            EXPECT_NEAR(g.b.y, e.b.y, 1e-9) << "part " << i;
            EXPECT_EQ(g.startEnd, e.startEnd) << "part " << i;
            EXPECT_EQ(g.endEnd, e.endEnd) << "part " << i;
        }
        EXPECT_EQ(Header(group), header);
        EXPECT_EQ(RecordNames(group), records);
    }
    static Part Line(uint16_t kind, GeoPoint a, GeoPoint b, uint8_t startEnd = 0, uint8_t endEnd = 0) {
        return Part{host_record::kLine, kind, a, b, startEnd, endEnd};
    }
    // An arc from angle `from` to angle `to`, radians in (-pi, pi].
    static Part Arc(uint16_t kind, double from, double to, uint8_t startEnd = 0, uint8_t endEnd = 0) {
        return Part{host_record::kArc, kind, {from, 0}, {to, 0}, startEnd, endEnd};
    }
    static Part TextPart(uint16_t kind) { return Part{host_record::kText, kind, {}, {}, 0, 0}; }

    std::vector<uint64_t> members;
};
