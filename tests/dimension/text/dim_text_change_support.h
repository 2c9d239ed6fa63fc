// A fixture for the tests of standing dimension texts: drawing scale 1, search tolerance 0.1, texts
// of a kind and alignment, dimension groups with their type and variant words, and the ends of
// lines.
#pragma once

#include <vector>

#include "dimension/dim_test_support.h"

class DimTextChangeTest : public DimTest {
protected:
    DimTextChangeTest() {
        Drawing().settings.scale = 1;
        SetSearchTolerance(0.1);
    }

    uint64_t Text(uint16_t kind, uint8_t alignment, GeoPoint origin = {0, 0}, GeoPoint direction = {1, 0},
                  const char* string = "12") {
        const uint64_t text = NewText(string, kind, origin, direction);
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(text, 0, record);
        record[host_record::kAlignment] = alignment;
        HostReplaceEntity(text, 0, record);
        return text;
    }
    // A dimension group whose words at bytes 32 (dimension type), 34 (sub-type) and 40 (variant)
    // are given.
    uint64_t DimensionGroup(const std::vector<uint64_t>& members, uint16_t type, uint16_t variant,
                            uint16_t subType = 0) {
        return MakeGroup(members, {.dimensionType = type, .subType = subType, .variant = variant});
    }
    static GeoPoint LineStart(uint64_t line) {
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(line, 0, record);
        return host_record::Point(record, host_record::kLineStart);
    }
    static GeoPoint LineEnd(uint64_t line) {
        uint8_t record[kHostEntityRecordBytes];
        HostReadEntity(line, 0, record);
        return host_record::Point(record, host_record::kLineEnd);
    }
    static void ExpectPoint(GeoPoint got, GeoPoint want, double tolerance = 1e-9) {
        EXPECT_NEAR(got.x, want.x, tolerance);
        EXPECT_NEAR(got.y, want.y, tolerance);
    }
};
