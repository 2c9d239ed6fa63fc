// Texts are Shift-JIS: a walk copies a double-byte character whole, so that a trail byte that
// equals a backslash or a digit never reads as one.
#include "dimension/rebuild/dim_text_block.h"

#include <cmath>
#include <cstring>
#include <string>

#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_text_chars.h"
#include "geometry/geo_angle.h"
#include "geometry/geo_text.h"
#include "host/host_coordinates.h"
#include "host/host_end_symbol.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"

namespace {

// Reads line and text elements of the host into blocks, and takes value texts apart into the
// number and what stands around it. Both block readers clear their output first and set present
// only once the element has been read, so a caller recognises a failed read by present being 0.
// DimCreatorTextFromBlock goes on from a text block: it resets the creator settings, takes the
// precision from DimCountDecimals and makes the block current. DimSplitValueText works on its
// arguments alone.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

DimExtensionBlock* DimExtensionLineBlock(DimExtensionBlock* block, uint64_t line, double gap) {
    *block = DimExtensionBlock{};
    uint8_t record[kHostEntityRecordBytes];
    if (HostReadEntity(line, 0, record) == nullptr) {
        return block;
    }
    using namespace host_record;
    const GeoPoint start = Point(record, kLineStart), end = Point(record, kLineEnd);
    double a = GeoPointAngle(start, end);
    if (a < 0) a += 2 * M_PI;
    // This test must follow the one above: a tiny negative angle plus a full turn rounds to
    // exactly 2 pi, and only this step brings it to 0.
    if (a >= 2 * M_PI) a -= 2 * M_PI;
    const GeoPoint step{gap * std::cos(a), gap * std::sin(a)};
    const uint16_t kind = Get<uint16_t>(record, kKind);
    block->present = 1;
    // The origin lies gap beyond firstEnd, away from secondEnd. For a line (0,0) to (10,0) and gap
    // 2, kind 130 gives firstEnd (10,0) and origin (12,0), while kind 140 gives (0,0) and (-2,0).
    if (kind >= 130 && kind <= 139) {
        block->firstEnd = end;
        block->secondEnd = start;
        block->origin = {end.x + step.x, end.y + step.y};
    } else {
        block->firstEnd = start;
        block->secondEnd = end;
        block->origin = {start.x - step.x, start.y - step.y};
    }
    return block;
}

DimTextBlock* DimTextBlockOfElement(DimTextBlock* block, uint64_t text) {
    *block = DimTextBlock{};
    uint8_t record[kHostEntityRecordBytes];
    if (HostReadEntity(text, 0, record) == nullptr) {
        return block;
    }
    using namespace host_record;
    const int64_t mode = HostGetEndSymbolMode(text);
    char font[kFontNameBytes + 1] = {};
    std::memcpy(font, record + kFontName, kFontNameBytes);
    if (mode == 1 || mode == 3) {
        block->fontName[0] = '@';
        std::memcpy(block->fontName + 1, font, kFontNameBytes);
        block->direction = 2;
    } else {
        std::memcpy(block->fontName, font, kFontNameBytes);
        block->direction = 1;
    }
    block->present = 1;
    const char* characters = Text(record);
    block->characters.Assign(characters);

    const GeoPoint direction = Point(record, kBaseCos);
    const double a = GeoVectorAngle(direction);
    const GeoPoint offset = Point(record, kOffsetX), base = Point(record, kOrigin);
    // The offset is held along the text's own axes, so it is turned by the base angle before it is
    // added: base (10,10), offset (3,1) at 90 degrees gives (9,13).
    block->placement = {base.x + offset.x * std::cos(a) - offset.y * std::sin(a),
                        base.y + offset.x * std::sin(a) + offset.y * std::cos(a)};

    const double scale = DimRebuildDrawingScale();
    block->height = Double(record, kHeight) / scale;
    double first = 0, second = 0;
    // Measures the block's own copy of the characters, which must therefore be assigned before;
    // only the second size is kept.
    GeoTextBoxSize(block->characters.Text(), record + kTextAttributes, static_cast<int32_t>(mode), &first, &second);
    block->boxLength = second / scale;
    double spacing = Double(record, kSpacing);
    // Zero and negative spacings skip the scale and reach the host conversion as they were read.
    if (spacing > 0) spacing /= scale;
    HostLengthToStored(Layer(record), &spacing);
    block->spacing = spacing;

    double degrees = GeoVectorAngleDegrees(direction);
    if (degrees < 0) degrees += 360;
    block->angle = degrees;
    block->slant = (Get<uint16_t>(record, kTextFlags) & 0x4) ? 15 : 0;
    block->alignment = record[kAlignment];
    return block;
}

const DimTextBlock* DimCreatorTextFromBlock(const DimTextBlock& block, DimCreatorTextBlock* creator) {
    const char* value = block.present != 0 ? block.characters.Text() : "";
    creator->zero68 = 0;
    creator->zero72 = 0;
    creator->zero80 = 0;
    creator->zero92 = 0;
    creator->zero96 = 0;
    creator->formatMode = 1;
    creator->grouping = 0;
    creator->unit = 0;
    creator->zero112 = 0;
    std::memset(creator->prefix, 0, sizeof creator->prefix);
    std::memset(creator->suffix, 0, sizeof creator->suffix);
    std::memset(creator->valueText, 0, sizeof creator->valueText);
    DimCopyCut(creator->valueText, value, sizeof creator->valueText - 1);
    // Counted on the full value, not on the cut copy, so a long text keeps its precision; a block
    // that is not present gives 0.
    creator->precision = DimCountDecimals(value);
    return DimSetCurrentTextBlock(block);
}

int32_t DimCountDecimals(const char* text) {
    const size_t length = std::strlen(text);
    // Starting at the terminator means that no number was found: the search for a point then finds
    // none and the answer is 0.
    size_t start = length;
    for (size_t i = 0; i < length; ++i) {
        if (!IsDigit(text[i])) continue;
        const char next = text[i + 1];
        const char after = next != '\0' ? text[i + 2] : '\0';
        // A lone digit before other text does not start the number. In "No.12.5" the start falls
        // on the 1, so the point of "No." is passed over and the answer is 1, not 4.
        if (next == '.' || next == '\0' || (IsDigit(next) && (IsDigit(after) || after == '.' || after == '\0'))) {
            start = i;
            break;
        }
    }
    const char* point = std::strchr(text + start, '.');
    return point == nullptr ? 0 : static_cast<int32_t>(std::strlen(point + 1));
}

int32_t DimSplitValueText(const char* text, int32_t* grouping, char* prefix, char* number, char* suffix) {
    std::string before, digits;
    int32_t separators = 0;
    size_t i = 0;
    size_t begin = std::string::npos;
    while (text[i] != '\0') {
        const char c = text[i];
        if (c == '\\' && (text[i + 1] == 'U' || text[i + 1] == 'u')) {
            // A code such as \U+00B1 is seven bytes long and is copied as a unit, or its digits
            // would be taken for the number; a text that ends early stops the copy.
            for (int k = 0; k < 7 && text[i] != '\0'; ++k) before += text[i++];
            continue;
        }
        if (DimCharBytes(text + i) == 2) {
            before.append(text + i, 2);
            i += 2;
            continue;
        }
        if (IsDigit(c) || c == '-') {
            const char next = text[i + 1];
            // In "3x12" the 3 is followed by x and stays in the prefix, so the number starts at
            // the 1.
            if (next == '\0' || IsDigit(next) || next == ',' || next == ' ' || next == '.' || next == ')') {
                begin = i;
                break;
            }
        }
        before += c;
        ++i;
    }
    if (begin == std::string::npos) {
        // Without a number the whole text is prefix, and number and suffix come out empty.
        begin = i;
    } else if (text[begin] == '-' && !before.empty()) {
        // A minus after other text is a hyphen and not a sign: "M-12" splits into "M-" and "12",
        // while "-12" keeps its minus.
        before += '-';
        ++begin;
    }
    size_t j = begin;
    for (; text[j] != '\0'; ++j) {
        const char c = text[j];
        if (c == ',' || c == ' ') {
            // Only the first separator decides the grouping, and separators never enter the
            // number: "R1,234.5mm" gives "R", "1234.5", "mm" and grouping 1.
            if (separators == 0) separators = c == ',' ? 1 : 2;
        } else if (IsDigit(c) || c == '-' || c == '.' || c == '"') {
            digits += c;
        } else {
            break;
        }
    }
    std::memcpy(prefix, before.c_str(), before.size() + 1);
    std::memcpy(number, digits.c_str(), digits.size() + 1);
    // The rest is read from text after prefix and number have been written, so none of the three
    // outputs may overlap text.
    std::strcpy(suffix, text + j);
    *grouping = separators;
    return 1;
}
