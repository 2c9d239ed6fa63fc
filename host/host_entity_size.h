// Sizes of the host's entity records by entity type, shared by every step that copies a record
// to or from the host.
#pragma once

#include <cstdint>

// Offset of the uint16 entity type in every record.
constexpr int kHostEntityTypeOffset = 16;

// Size in bytes of a record of the given entity type; 0 for types without a record (9 included).
constexpr int32_t HostEntityRecordSize(int32_t type) {
    switch (type) {
        case 1:
            return 68;
        case 2:
            return 50;
        case 3:
            return 60;
        case 4:
            return 92;
        case 5:
            return 228;
        case 6:
            return 78;
        case 7:
            return 110;
        case 10:
            return 84;
        case 11:
            return 154;
        case 21:
            return 160;
        case 22:
            return 54;
        case 26:
            return 82;
        case 27:
            return 54;
        case 28:
            return 92;
        case 31:
            return 74;
        case 32:
            return 74;
        default:
            return 0;
    }
}
