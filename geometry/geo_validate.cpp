// The entity validator: header and attribute checks, the unit-vector checks every validator
// shares, and the dispatch to the per-type geometry checks.
#include <cmath>
#include <cstring>

#include "geometry/geo_validate.h"
#include "geometry/geo_validate_fields.h"
#include "geometry/geo_angle.h"
#include "host/host_tolerance.h"

namespace gv = geo_validate;

namespace {

constexpr uint16_t kLayerLimit = 1072;
constexpr size_t kLayer = 22;
constexpr size_t kAttributes = 24;

// Some types accepted here, such as 8, 9 and 11, have no case in GeometryMask, so they get header
// and attribute checks but a geometry mask of 0.
bool IsExamined(uint16_t type) {
    return (type >= 1 && type <= 11) || type == 21 || type == 22 || (type >= 26 && type <= 28) || type == 31 ||
           type == 32;
}

// A byte field above its limit (and not the "none" value) is set to 0 by a repair.
uint16_t CheckCode(unsigned char* field, bool bad, uint16_t bit, uint16_t mode) {
    if (!bad) {
        return 0;
    }
    if (mode == kGeoRepair) {
        *field = 0;
    }
    // The bit is returned whether or not the byte was repaired, so a mask tells what was found,
    // not what remains.
    return bit;
}

// The host's built-in fonts, whole names, in Shift-JIS.
bool IsBuiltInFont(const char* name) {
    return name[0] == 0 || std::strcmp(name, "QUOREL Gothic") == 0 ||
           std::strcmp(name,
                       "\x82p\x82t\x82n\x82q\x82"
                       "d\x82k \x83S\x83V\x83"
                       "b\x83N") == 0;
}

uint16_t CheckFontFlags(unsigned char* a, uint16_t mode) {
    // One byte longer than the field and zeroed first, so the name stays terminated even when all
    // 32 record bytes are in use.
    char name[33] = {};
    std::memcpy(name, a + 102 - kAttributes, 32);  // at most 31 characters and the terminator
    unsigned char& flags = a[134 - kAttributes];
    // Bits 0x02 and 0x04 are accepted only with a font outside the built-in list. A repair clears
    // just these two, so flags 0x07 become 0x01.
    if (!IsBuiltInFont(name) || (flags & 0x06) == 0) {
        return 0;
    }
    if (mode == kGeoRepair) {
        flags = static_cast<unsigned char>(flags & ~0x06);
    }
    return 0x200;
}

uint16_t GeometryMask(void* record, uint16_t type, uint16_t mode) {
    switch (type) {
        case 1:
            return GeoValidateLine(record, mode);
        case 2:
            return GeoValidatePoint(record, mode);
        case 3:
            return GeoValidateCircle(record, mode);
        case 4:
            return GeoValidateArc(record, mode);
        case 5:
            return GeoValidateText(record, mode);
        case 6:
            return GeoValidateEllipse(record, mode);
        case 7:
            return GeoValidateEllipticArc(record, mode);
        case 10:
            return GeoValidateSpline(record, mode);
        case 31:
            return GeoValidateSymbolDefinition(record, mode);
        case 32:
            return GeoValidateSymbolReference(record, mode);
        default:
            return 0;
    }
}

}  // namespace

int32_t GeoIsBadUnitVector(GeoPoint v) {
    const double tol = HostGetDistanceTolerance();
    if (!gv::Finite(v)) {
        return 1;
    }
    if (v.x < -1 - tol || v.x > 1 + tol || v.y < -1 - tol || v.y > 1 + tol) {
        return 1;
    }
    // The squared length is compared, which is about twice as strict as comparing the length: with
    // a tolerance of 0.001, (1.0006, 0) is bad because its square is off by 0.0012.
    return std::fabs(1 - (v.x * v.x + v.y * v.y)) > tol ? 1 : 0;
}

GeoPoint* GeoNormalizeInPlace(GeoPoint* v) {
    const double square = v->x * v->x + v->y * v->y;
    // The tolerance is held against the squared length. With 0.001, a vector shorter than about
    // 0.032 is replaced by (1, 0) instead of being scaled up.
    if (square >= HostGetDistanceTolerance()) {  // false for NaN
        const double length = std::sqrt(square);
        *v = GeoPoint{v->x / length, v->y / length};
    } else {
        *v = GeoPoint{1, 0};
    }
    return v;
}

int32_t GeoSameAngle(GeoPoint a, GeoPoint b) {
    // The comparison is strict, so a difference equal to the tolerance counts as different.
    return std::fabs(GeoVectorAngle(a) - GeoVectorAngle(b)) < HostGetAngleTolerance() ? 1 : 0;
}

uint16_t GeoValidateAttributes(void* attributes, uint16_t mode) {
    auto* a = static_cast<unsigned char*>(attributes);
    uint16_t mask = 0;
    const uint16_t colour = geo_fields::Word(a, 2);
    // 0 to 256 and 0xFFFF are accepted; 257 to 0xFFFE set the bit, and a repair writes 0.
    if (colour > 256 && colour != 0xFFFF) {
        mask |= 0x1;
        if (mode == kGeoRepair) {
            gv::Write<uint16_t>(a, 2, 0);
        }
    }
    mask |= CheckCode(a + 4, a[4] > 32 && a[4] != 255, 0x2, mode);
    mask |= CheckCode(a + 5, (a[5] > 16 || a[5] == 9) && a[5] != 255, 0x4, mode);
    // Unlike the two bytes before, these have no exempt value: 224 to 255 are all bad, 255
    // included.
    mask |= CheckCode(a + 6, a[6] >= 224, 0x8, mode);
    mask |= CheckCode(a + 7, a[7] >= 224, 0x10, mode);
    return mask;
}

uint16_t GeoValidateTextAttributes(void* attributes, uint16_t mode) {
    auto* a = static_cast<unsigned char*>(attributes);
    // Lets the offsets below be written as positions in the whole record, although the pointer
    // starts at record byte 24: at(28) is 4.
    auto at = [](size_t recordOffset) { return recordOffset - kAttributes; };
    uint16_t mask = 0;
    // Stricter than GeoValidateAttributes: 0xFFFF is not accepted for a text.
    if (geo_fields::Word(a, 2) > 256) {
        mask |= 0x1;
        if (mode == kGeoRepair) {
            gv::Write<uint16_t>(a, 2, 0);
        }
    }
    mask |= CheckCode(a + at(28), a[at(28)] > 11, 0x2, mode);
    const GeoPoint offset = geo_fields::Point(a, at(30));
    if (!gv::Finite(offset)) {
        mask |= 0x4;
        if (mode == kGeoRepair) {
            gv::WritePoint(a, at(30), GeoPoint{0, 0});
        }
    }
    mask |= gv::CheckDirection(a, at(46), 0x8, mode);
    mask |= gv::CheckDirection(a, at(62), 0x10, mode);
    // The smallest positive double as the minimum turns the "at least" test of CheckLength into
    // "greater than zero", so 0 is bad. The field at 94 uses -INFINITY instead and need only be
    // finite.
    mask |= gv::CheckLength(a, at(78), std::nextafter(0.0, 1.0), 0x20, 10.0, mode);
    mask |= gv::CheckLength(a, at(86), std::nextafter(0.0, 1.0), 0x40, 1.0, mode);
    mask |= gv::CheckLength(a, at(94), -INFINITY, 0x80, 0.0, mode);
    mask |= gv::CheckDirection(a, at(136), 0x100, mode);
    mask |= CheckFontFlags(a, mode);
    return mask;
}

uint16_t GeoValidateHeader(void* record, uint16_t mode, uint16_t* attributeMask, bool* examined) {
    const uint16_t type = geo_fields::Type(record);
    *examined = IsExamined(type);
    // Leaves before attributeMask is written, so the caller must look at examined before using it.
    if (!*examined) {
        return 1;
    }
    uint16_t code = 0;
    if (geo_fields::Word(record, kLayer) >= kLayerLimit) {
        code = 2;
        if (mode == kGeoRepair) {
            gv::Write<uint16_t>(record, kLayer, 0);
        }
    }
    void* attributes = static_cast<unsigned char*>(record) + kAttributes;
    // A type 31 record keeps its point at byte 24, where other types have attributes; checking it
    // as attributes could make a repair overwrite coordinates.
    if (type == 5) {
        *attributeMask = GeoValidateTextAttributes(attributes, mode);
    } else if (type == 21 || type == 22 || type == 31) {
        *attributeMask = 0;
    } else {
        *attributeMask = GeoValidateAttributes(attributes, mode);
    }
    return code;
}

uint16_t GeoValidateShape(void* record, uint16_t mode) { return GeometryMask(record, geo_fields::Type(record), mode); }

int32_t GeoValidateEntity(void* record, GeoValidationResult* result, uint16_t mode) {
    bool examined = false;
    uint16_t attributeMask = 0;
    result->headerCode = GeoValidateHeader(record, mode, &attributeMask, &examined);
    if (examined) {
        result->attributeMask = attributeMask;
    }
    // Runs even after a bad header. For a type that is not examined it gives 0, so the return
    // value is then 1; a line whose only fault is layer 2000 has headerCode 2 and also returns 1.
    result->geometryMask = GeometryMask(record, geo_fields::Type(record), mode);
    return (result->headerCode ? 1 : 0) | (examined && attributeMask ? 2 : 0) | (result->geometryMask ? 4 : 0);
}
