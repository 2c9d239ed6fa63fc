// A drawing for the breaks and rebuilds of dimensions: dimension groups made with their type,
// sub-type and layout code, the host's size mode 1 and extension gap 1, and the checks that a
// rebuild-mode bracket was closed.
#pragma once

#include <windows.h>

#include <cmath>
#include <vector>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/rebuild/dim_rebuild_state.h"

// The point at the radius in the direction of the angle (degrees) from the origin.
inline GeoPoint At(double radius, double degrees) {
    const double a = degrees * M_PI / 180;
    return {radius * std::cos(a), radius * std::sin(a)};
}

class DimBreakFixture : public DimTest {
protected:
    DimBreakFixture() {
        SetSearchTolerance(0.1);
        host_record::Set<double>(HostBlock228(), dim_set::kExtensionGap, 1);  // origins 1 before the lines
        host->Command().sizeMode = 1;
    }
    ~DimBreakFixture() override { Win32FailGlobalAllocAfter(-1); }
    // A dimension group of the members with its type, sub-type and layout code.
    uint64_t Dimension(const std::vector<uint64_t>& members, uint16_t type, uint16_t subType = 0, uint16_t layout = 1) {
        return MakeGroup(members, {.dimensionType = type, .subType = subType, .variant = layout});
    }
    // Rewrites one 16-bit word of an entity's record.
    void SetWord(uint64_t entity, size_t offset, uint16_t value) {
        uint8_t record[kHostEntityRecordBytes];
        ASSERT_NE(HostReadEntity(entity, 0, record), nullptr);
        host_record::Set<uint16_t>(record, offset, value);
        ASSERT_NE(HostReplaceEntity(entity, 0, record), 0u);
    }
    // An arc from `from` to `to` degrees of the kind.
    uint64_t NewArc(GeoPoint centre, double radius, double from, double to, uint16_t kind) {
        const uint64_t arc = NewCircle(centre, radius, host_record::kArc, from * M_PI / 180, to * M_PI / 180);
        SetWord(arc, host_record::kKind, kind);
        return arc;
    }
    void ExpectBracketClosed() {
        EXPECT_EQ(DimIsRebuildMode(), 0);
        EXPECT_EQ(host->Command().sizeMode, 1);
    }
    static void ExpectPoint(GeoPoint actual, GeoPoint expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-9);
        EXPECT_NEAR(actual.y, expected.y, 1e-9);
    }
};
