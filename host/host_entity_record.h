// The host's entity record: a 32-byte header followed by the body of the entity's type, held in
// a byte buffer of 228 bytes (the text form, the largest). Every field lies at a fixed byte
// offset from the record's first byte, little-endian and without gaps; the accessors copy bytes,
// so a record may lie at any address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "geometry/geo_records.h"
#include "host/host_entity_size.h"

constexpr size_t kHostEntityRecordBytes = 228;

struct HostEntityRecord {
    uint8_t bytes[kHostEntityRecordBytes];
};
static_assert(sizeof(HostEntityRecord) == 228);

namespace host_record {

// Entity types.
inline constexpr uint16_t kLine = 1, kPoint = 2, kCircle = 3, kArc = 4, kText = 5, kEllipse = 6, kEllipticArc = 7,
                          kSpline = 10, kImage = 11, kComposite = 21, kGroup = 22, kKind26 = 26, kKind27 = 27,
                          kKind28 = 28, kSymbolDefinition = 31, kSymbolReference = 32;

// Header.
inline constexpr size_t kFlags = 0, kState = 4, kReserved = 8, kType = 16, kKind = 18, kCommandId = 20, kLayer = 22,
                        kAttributes = 24;
inline constexpr size_t kHeaderBytes = 32;
inline constexpr uint32_t kFlagHidden = 0x10000000, kFlagEraseDraw = 0x20000000, kFlagMarked = 0x08000000;
inline constexpr uint32_t kStateWork = 0x1;

// Entity attributes (bytes 24 to 31).
inline constexpr size_t kAttributeWord = 24, kColour = 26, kLineType = 28, kLineWidth = 29, kStartLineEnd = 30,
                        kEndLineEnd = 31;
inline constexpr size_t kAttributeBytes = 8;
inline constexpr int16_t kNoColour = -1;
inline constexpr uint8_t kNoLineType = 255, kNoLineWidth = 255, kInfiniteEnd = 15;

// Line; point; circle; arc.
inline constexpr size_t kLineStart = 32, kLineEnd = 50;
inline constexpr size_t kPointAt = 32;
inline constexpr size_t kCentre = 32, kRadius = 50;
inline constexpr size_t kArcStartCos = 58, kArcStartSin = 66, kArcEndCos = 74, kArcEndSin = 82, kArcDirection = 90;

// Ellipse and elliptic arc.
inline constexpr size_t kAxisEnd = 50, kAxisRatio = 68, kEllipticStartCos = 76, kEllipticStartSin = 84,
                        kEllipticEndCos = 92, kEllipticEndSin = 100, kEllipticDirection = 108;

// Spline (the same fields as GeoSplineRecord).
inline constexpr size_t kClosure = 32, kDegree = 34, kKnotCount = 36, kPointCount = 38, kSpanCount = 40,
                        kSplineFlags = 42, kParamStart = 44, kParamEnd = 52, kKnots = 60, kWeights = 68,
                        kControlPoints = 76;

// Image.
inline constexpr size_t kImageWord = 32, kImageValue = 34, kImageInt42 = 42, kImageInt46 = 46, kCorner1 = 50,
                        kCorner2 = 66, kImageBox = 82, kImageOne = 114, kImageZero = 122, kImageString130 = 130,
                        kImageString138 = 138, kImageString146 = 146;

// Text: the 128-byte text attributes from byte 24, then origin, frame, count and text address.
inline constexpr size_t kTextAttributes = 24, kTextAttributeBytes = 128;
inline constexpr size_t kAlignment = 28, kOffsetX = 30, kOffsetY = 38, kBaseCos = 46, kBaseSin = 54, kSecondCos = 62,
                        kSecondSin = 70, kHeight = 78, kWidthFactor = 86, kSpacing = 94, kFontName = 102,
                        kFontNameBytes = 32, kTextFlags = 134, kThirdCos = 136, kThirdSin = 144, kOrigin = 152,
                        kTextWord = 168, kFrame = 170, kCharCount = 218, kTextAddress = 220;
inline constexpr uint16_t kTextPaperSizes = 0x1, kTextVertical = 0x20, kTextEncodingBits = 0xC0;
inline constexpr int kTextEncodingShift = 6;

// Symbol definition (31) and reference (32).
inline constexpr size_t kSymbolBase = 24, kSymbolWord40 = 40, kSymbolBox = 42;
inline constexpr size_t kSymbolScale = 32, kSymbolCos = 40, kSymbolSin = 48, kSymbolInsertion = 56, kSymbolWord72 = 72;

// Special kinds 26 and 28.
inline constexpr size_t kKind26Size = 32, kKind26Cos = 40, kKind26Sin = 48, kKind26Place = 56;
inline constexpr size_t kKind28Matrix = 40;

template <typename T>
T Get(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
    return value;
}

template <typename T>
void Set(void* record, size_t offset, T value) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof value);
}

inline uint16_t Type(const void* record) { return Get<uint16_t>(record, kType); }
inline uint16_t Layer(const void* record) { return Get<uint16_t>(record, kLayer); }
inline double Double(const void* record, size_t offset) { return Get<double>(record, offset); }

inline GeoPoint Point(const void* record, size_t offset) {
    return GeoPoint{Get<double>(record, offset), Get<double>(record, offset + 8)};
}

inline void SetPoint(void* record, size_t offset, GeoPoint point) {
    Set(record, offset, point.x);
    Set(record, offset + 8, point.y);
}

inline const char* Text(const void* record) {
    return reinterpret_cast<const char*>(Get<uint64_t>(record, kTextAddress));
}

inline void SetText(void* record, const char* text) {
    Set(record, kTextAddress, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)));
}

}  // namespace host_record
