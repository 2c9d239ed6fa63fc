// A fixture for the tests of standing dimensions measured, read and changed: drawing scale 1, a
// search tolerance, dimension groups with their header words, the unit signs of the resource
// library, and small readers of entities.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_settings_files.h"
#include "dimension/dim_test_support.h"
#include "dimension/text/dim_carrier.h"
#include "host/host_language.h"
#include "hostsim/sim_search.h"

class DimMeasureTest : public DimTest {
protected:
    DimMeasureTest() {
        SetSearchTolerance(0.1);
        Drawing().settings.scale = 1;
        DimTextChange().valuePrecision = 1;
        HMODULE library = DimLoadResourceLibrary();
        EXPECT_NE(library, nullptr);
        for (int i = 0; i < 3; ++i) {
            char sign[6] = {};
            HostLoadLangString(library, static_cast<uint16_t>(102 + i), sign, sizeof sign);
            signs_[i] = sign;
        }
        FreeLibrary(library);
    }

    // A dimension group: type (word 32), sub-type (34), angle unit (36), variant (40) and
    // precision code (46).
    uint64_t DimGroup(const std::vector<uint64_t>& members, uint16_t type, uint16_t subType = 0, uint16_t unit = 0,
                      uint16_t variant = 0, uint16_t precision = 0) {
        return MakeGroup(
            members,
            {.dimensionType = type, .subType = subType, .unit = unit, .variant = variant, .precision = precision});
    }
    // "d", "m" and "s" in a pattern stand for the degree, minute and second signs.
    std::string Expand(const std::string& pattern) const {
        std::string out;
        for (char c : pattern) {
            const size_t at = std::string("dms").find(c);
            out += at == std::string::npos ? std::string(1, c) : signs_[at];
        }
        return out;
    }
    std::string StringOf(uint64_t text) {
        uint8_t record[kHostEntityRecordBytes];
        if (!HostReadEntity(text, 0, record)) return "";
        const char* s = host_record::Text(record);
        return s ? s : "";
    }
    template <typename T>
    T Field(uint64_t element, size_t offset) {
        uint8_t record[kHostEntityRecordBytes] = {};
        HostReadEntity(element, 0, record);
        return host_record::Get<T>(record, offset);
    }

    // The selected condition set and whether a library filter still stands in the host.
    int SelectedConditionSet() { return hostsim::SearchStateOf(host.Host()).selected; }
    bool FilterLeftInForce() { return hostsim::SearchStateOf(host.Host()).filterInForce; }

    std::string signs_[3];
};
