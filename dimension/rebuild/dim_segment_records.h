// The records of a broken dimension: the attributes of its parts, its extension lines, the
// terminators at the ends of its dimension line and its value text, combined into one record type
// per family (linear segment, diameter, radius, angular and arc length), and the text settings
// that a rebuilt dimension's text takes. The layouts are fixed: the records are handed across the
// library's interface whole, and the extension block is stored on dimension groups.
//
// A text block owns its characters (a copy, never the host's text), so a record stays valid after
// the dimension it came from is changed or deleted; its 112-byte image, with the address of those
// characters, is made only where bytes are needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "geometry/geo_records.h"

// The characters of a text block: a zero-terminated copy that goes with the block when it is
// copied. Eight bytes, as the address it stands for in the record's image.
class DimOwnedChars {
public:
    DimOwnedChars() = default;
    DimOwnedChars(const DimOwnedChars& other) { Assign(other.text_); }
    DimOwnedChars& operator=(const DimOwnedChars& other);
    DimOwnedChars(DimOwnedChars&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    DimOwnedChars& operator=(DimOwnedChars&& other) noexcept;
    ~DimOwnedChars() { delete[] text_; }

    void Assign(const char* text);  // null or "" leaves no characters
    // The characters, "" when there are none; valid until the next change of the block.
    const char* Text() const { return text_ != nullptr ? text_ : ""; }
    bool Empty() const { return text_ == nullptr; }

private:
    char* text_ = nullptr;
};
static_assert(sizeof(DimOwnedChars) == 8);

#pragma pack(push, 1)

// The attributes that all parts of a rebuilt dimension take.
struct DimAttributeHead {
    uint16_t layer;  // layer group x 16 + layer
    int16_t colour;
    uint8_t lineType;
    uint8_t lineWidth;
};

// One extension line; stored whole on dimension groups.
struct DimExtensionBlock {
    int32_t present;     // 1 when the block describes an extension line
    GeoPoint origin;     // the measured point
    GeoPoint firstEnd;   // its start (its end for the angular kinds)
    GeoPoint secondEnd;  // the other end
};

// The terminator at one end of a dimension line.
struct DimTerminatorPart {
    int32_t code;   // neutral terminator code, 0 for none
    int32_t state;  // 0 none, 1 present, 2 present with the host's top bit set
    GeoPoint at;    // the end point the terminator sits at
    double scale;   // symbol scale, 1.0 when none
};

// The dimension-line head of the linear, diameter and radius records.
struct DimLineHead {
    DimAttributeHead attributes;
    GeoPoint first;
    GeoPoint second;
};

// The dimension-arc head of the angular and arc-length record.
struct DimArcHead {
    DimAttributeHead attributes;
    GeoPoint centre;
    uint8_t unused[2];
    double radius;
    double startAngle;  // degrees
    double endAngle;    // degrees
};

#pragma pack(pop)

// The value text of a dimension as the creators need it. Naturally aligned: no field needs
// packing.
struct DimTextBlock {
    int32_t present;    // 1 when filled from a text element
    char fontName[36];  // "@" + the font's name for vertical writing (direction code 2)
    DimOwnedChars characters;
    GeoPoint placement;
    double height;     // the text's height as read, divided by the drawing scale
    double boxLength;  // the second size of the text box, divided likewise
    double spacing;    // converted for storing on the layer
    double angle;      // degrees, [0, 360)
    double slant;      // 15 for italic, else 0
    int32_t alignment;
    int32_t direction;  // 1 horizontal, 2 vertical
};

// The byte image of a text block: its fields, with the address of its characters at byte 40.
struct DimTextBlockImage {
    uint8_t bytes[112];
};
DimTextBlockImage DimMakeTextBlockImage(const DimTextBlock& block);

// Text settings derived from a text block for the commands that consume a rebuilt text.
#pragma pack(push, 1)
struct DimCreatorTextBlock {
    uint8_t unused[68];
    int32_t zero68;
    double zero72;
    double zero80;
    int32_t precision;  // decimals of the value text
    int32_t zero92;
    int32_t zero96;
    int32_t formatMode;  // 1
    int32_t grouping;    // 0
    int32_t unit;        // 0, millimetres
    int32_t zero112;
    char prefix[64];
    char valueText[257];
    char suffix[67];
};
#pragma pack(pop)

// One dimension-line piece of a linear dimension with its two extension lines.
struct DimSegmentRecord {
    DimLineHead line;
    DimExtensionBlock firstExtension;
    DimExtensionBlock secondExtension;
    uint8_t unused[2];
    DimTerminatorPart firstTerminator;
    DimTerminatorPart secondTerminator;
    DimTextBlock text;
};

struct DimDiameterRecord {
    DimLineHead line;
    uint8_t unused[2];
    DimTerminatorPart firstTerminator;
    DimTerminatorPart secondTerminator;
    DimTextBlock text;
};

struct DimRadiusRecord {
    DimLineHead line;
    uint8_t unused[2];
    DimTerminatorPart terminator;
    DimTextBlock text;
};

struct DimArcSegmentRecord {
    DimArcHead arc;
    DimExtensionBlock startExtension;
    DimExtensionBlock endExtension;
    DimTerminatorPart startTerminator;
    DimTerminatorPart endTerminator;
    DimTextBlock text;
};

static_assert(sizeof(DimAttributeHead) == 6);
static_assert(offsetof(DimAttributeHead, colour) == 2 && offsetof(DimAttributeHead, lineType) == 4);
static_assert(offsetof(DimAttributeHead, lineWidth) == 5);

static_assert(sizeof(DimExtensionBlock) == 52);
static_assert(offsetof(DimExtensionBlock, origin) == 4 && offsetof(DimExtensionBlock, firstEnd) == 20);
static_assert(offsetof(DimExtensionBlock, secondEnd) == 36);

static_assert(sizeof(DimTerminatorPart) == 32);
static_assert(offsetof(DimTerminatorPart, state) == 4 && offsetof(DimTerminatorPart, at) == 8);
static_assert(offsetof(DimTerminatorPart, scale) == 24);

static_assert(std::is_standard_layout_v<DimTextBlock>);
static_assert(sizeof(DimTextBlock) == 112);
static_assert(offsetof(DimTextBlock, fontName) == 4 && offsetof(DimTextBlock, characters) == 40);
static_assert(offsetof(DimTextBlock, placement) == 48 && offsetof(DimTextBlock, height) == 64);
static_assert(offsetof(DimTextBlock, boxLength) == 72 && offsetof(DimTextBlock, spacing) == 80);
static_assert(offsetof(DimTextBlock, angle) == 88 && offsetof(DimTextBlock, slant) == 96);
static_assert(offsetof(DimTextBlock, alignment) == 104 && offsetof(DimTextBlock, direction) == 108);

static_assert(sizeof(DimCreatorTextBlock) == 504);
static_assert(offsetof(DimCreatorTextBlock, zero68) == 68 && offsetof(DimCreatorTextBlock, zero72) == 72);
static_assert(offsetof(DimCreatorTextBlock, zero80) == 80 && offsetof(DimCreatorTextBlock, precision) == 88);
static_assert(offsetof(DimCreatorTextBlock, zero92) == 92 && offsetof(DimCreatorTextBlock, zero96) == 96);
static_assert(offsetof(DimCreatorTextBlock, formatMode) == 100 && offsetof(DimCreatorTextBlock, grouping) == 104);
static_assert(offsetof(DimCreatorTextBlock, unit) == 108 && offsetof(DimCreatorTextBlock, zero112) == 112);
static_assert(offsetof(DimCreatorTextBlock, prefix) == 116 && offsetof(DimCreatorTextBlock, valueText) == 180);
static_assert(offsetof(DimCreatorTextBlock, suffix) == 437);

static_assert(offsetof(DimLineHead, first) == 6 && offsetof(DimLineHead, second) == 22);
static_assert(offsetof(DimArcHead, centre) == 6 && offsetof(DimArcHead, radius) == 24);
static_assert(offsetof(DimArcHead, startAngle) == 32 && offsetof(DimArcHead, endAngle) == 40);

static_assert(sizeof(DimSegmentRecord) == 320);
static_assert(offsetof(DimSegmentRecord, firstExtension) == 38 && offsetof(DimSegmentRecord, secondExtension) == 90);
static_assert(offsetof(DimSegmentRecord, firstTerminator) == 144);
static_assert(offsetof(DimSegmentRecord, secondTerminator) == 176 && offsetof(DimSegmentRecord, text) == 208);

static_assert(sizeof(DimDiameterRecord) == 216);
static_assert(offsetof(DimDiameterRecord, firstTerminator) == 40);
static_assert(offsetof(DimDiameterRecord, secondTerminator) == 72 && offsetof(DimDiameterRecord, text) == 104);

static_assert(sizeof(DimRadiusRecord) == 184);
static_assert(offsetof(DimRadiusRecord, terminator) == 40 && offsetof(DimRadiusRecord, text) == 72);

static_assert(sizeof(DimArcSegmentRecord) == 328);
static_assert(offsetof(DimArcSegmentRecord, startExtension) == 48);
static_assert(offsetof(DimArcSegmentRecord, endExtension) == 100);
static_assert(offsetof(DimArcSegmentRecord, startTerminator) == 152);
static_assert(offsetof(DimArcSegmentRecord, endTerminator) == 184 && offsetof(DimArcSegmentRecord, text) == 216);
