// A fixture for the tolerance-text tests: drawing scale 1, the attribute set's tolerance gaps
// (deviations 1, between lower and upper 0.5, fit class 2), deviation height factor 0.5, upper and
// lower deviations shown, fit class "H7", the tolerance code in its state at load; and small
// readers of text entities.
#pragma once

#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/dim_test_support.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "geometry/geo_text.h"

// The plus-minus sign of the Japanese string table.
inline const std::string kTestPlusMinusSign = "\x81\x7d";

class DimToleranceTest : public DimTest {
protected:
    DimToleranceTest() {
        Drawing().settings.scale = 1;
        SetGaps(1, 0.5, 2, 0.5);
        SetFlags(2 | 4);
        std::memcpy(HostBlock228() + dim_set::kFitClassText, "H7", 3);
    }

    void SetGaps(double tol, double between, double fit, double factor) {
        dim_set::Set<double>(HostBlock228(), 104, tol);
        dim_set::Set<double>(HostBlock228(), 112, between);
        dim_set::Set<double>(HostBlock228(), 120, fit);
        dim_set::Set<double>(HostBlock102(), dim_set::kToleranceHeightFactor, factor);
    }
    void SetFlags(uint16_t flags) { dim_set::Set<uint16_t>(HostBlock228(), dim_set::kFlagWord, flags); }

    static uint8_t* Read(uint64_t element, uint8_t* record) {
        return static_cast<uint8_t*>(const_cast<void*>(HostReadEntity(element, 0, record)));
    }
    // Corner 0 start-top, 1 start-base, 2 end-base, 3 end-top.
    static GeoPoint Corner(uint64_t element, int which) {
        uint8_t r[kHostEntityRecordBytes];
        Read(element, r);
        GeoPoint c[4];
        GeoTextEntityCorners(r, &c[0], &c[1], &c[2], &c[3]);
        return c[which];
    }
    static GeoPoint Base(uint64_t element) {
        uint8_t r[kHostEntityRecordBytes];
        Read(element, r);
        return host_record::Point(r, host_record::kOrigin);
    }
};
