// Every measurement lays the text along angle 0 at the origin, computes its frame and answers the
// distance between its second and third corner, its extent along the base direction.
#include "dimension/text/dim_text_width.h"

#include <cstring>
#include <memory>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "geometry/geo_text.h"
#include "geometry/geo_vector.h"
#include "host/host_command_state.h"
#include "host/host_current_attributes.h"
#include "host/host_drawing_blocks.h"
#include "host/host_entity_record.h"

namespace {

using namespace host_record;

// A text record's field from the 144-byte block: the text attributes sit at byte 16 of the
// block and at byte 24 of the record.
constexpr size_t RecordOffset(size_t block144Offset) { return block144Offset + 8; }

// One block offset serves both sides, with the record's place derived from it, so callers must
// pass offsets of the 144-byte block together with the size of that same field.
void CopyFromSet(uint8_t* record, const uint8_t* block144, size_t offset, size_t bytes) {
    std::memcpy(record + RecordOffset(offset), block144 + offset, bytes);
}

// The host's current text attributes are the base layer. Callers put the layer, the attribute
// set's fields, the height and the size flag on top afterwards; in the reverse order the host's
// values would overwrite them. The text must not be null, as its length is taken.
void StartTextRecord(uint8_t* record, const char* text) {
    std::memset(record, 0, kHostEntityRecordBytes);
    Set<uint16_t>(record, kType, kText);
    HostGetCurrentTextAttributes(record + kTextAttributes);
    Set<uint16_t>(record, kCharCount, static_cast<uint16_t>(std::strlen(text)));
    SetText(record, text);
}

// The text, font, height and size flag must be in the record before this call, because the frame
// is computed from them. Direction, alignment and origin are overwritten here, also in a caller's
// own record.
double LaidOutWidth(uint8_t* record, uint8_t alignment) {
    GeoPoint direction;
    GeoDirectionFromAngle(&direction, 0);
    SetPoint(record, kBaseCos, direction);
    record[kAlignment] = alignment;
    SetPoint(record, kOrigin, {0, 0});
    // The frame has to be brought up to date before the corners are taken, or they would belong to
    // the earlier layout.
    GeoUpdateTextFrame(record);
    GeoPoint c1, c2, c3, c4;
    GeoTextEntityCorners(record, &c1, &c2, &c3, &c4);
    return GeoDistance(c2, c3);
}

// Only the paper-size bit changes; the other text flags in the word are kept.
void SetPaperSizes(uint8_t* record, bool paper) {
    const uint16_t flags = Get<uint16_t>(record, kTextFlags);
    Set<uint16_t>(record, kTextFlags, paper ? flags | kTextPaperSizes : flags & ~kTextPaperSizes);
}

}  // namespace

double DimMeasureTextWidthCurrent(const char* text, uint16_t layer, double height) {
    DimAttributeSet set;
    int32_t styleFlag = 1;
    // Outside batch mode the proportion flags decide whether the set's style is applied. In batch
    // mode the flag keeps its initial 1, so the style fields of the attribute set are used.
    if (DimGetBatchMode() == 0) {
        set = DimReadHostAttributes();
        int32_t others[4];
        DimGetProportionFlags(&styleFlag, &others[0], &others[1], &others[2], &others[3]);
    } else {
        DimGetAttributeSet(&set);
    }
    uint8_t record[kHostEntityRecordBytes];
    StartTextRecord(record, text);
    Set<uint16_t>(record, kLayer, layer);
    // With the flag at 0 the host's current style, width factor, spacing and font remain in the
    // record.
    if (styleFlag != 0) {
        const uint8_t* block = dim_set::Bytes144(set);
        CopyFromSet(record, block, dim_set::kTextStyle, 2);
        CopyFromSet(record, block, dim_set::kTextWidthFactor, 8);
        CopyFromSet(record, block, dim_set::kTextSpacing, 8);
        CopyFromSet(record, block, dim_set::kTextFont, dim_set::kTextFontBytes);
    }
    Set<double>(record, kHeight, height);
    SetPaperSizes(record, true);
    return LaidOutWidth(record, 6);
}

double DimMeasureTextWidth(const char* text, void* record, double height) {
    auto* bytes = static_cast<uint8_t*>(record);
    if (Type(bytes) != kText) {
        return 0;
    }
    Set<uint16_t>(bytes, kCharCount, static_cast<uint16_t>(std::strlen(text)));
    SetText(bytes, text);
    // In size mode 2 the height is entered as a paper size. Otherwise it is divided by the drawing
    // scale and the paper flag is cleared: 3.5 at scale 0.5 becomes 7. A scale of 0 leaves the
    // height undivided.
    if (HostGetSizeMode() == 2) {
        Set<double>(bytes, kHeight, height);
        SetPaperSizes(bytes, true);
    } else {
        auto settings = std::make_unique<HostDrawingSettings>();
        HostReadDrawingSettings(settings.get());
        Set<double>(bytes, kHeight, settings->scale != 0 ? height / settings->scale : height);
        SetPaperSizes(bytes, false);
    }
    return LaidOutWidth(bytes, 6);
}

// Unlike the measurement with current attributes, this one takes its layer and fields from the
// attribute set in and out of batch mode.
double DimTextWidthInAttributeSet(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return 0;
    }
    DimAttributeSet set;
    DimGetAttributeSet(&set);
    uint8_t record[kHostEntityRecordBytes];
    StartTextRecord(record, text);
    Set<uint16_t>(record, kLayer, dim_set::Get<uint16_t>(set.block228, dim_set::kFixedLayer));
    const uint8_t* block = dim_set::Bytes144(set);
    CopyFromSet(record, block, dim_set::kTextFont, dim_set::kTextFontBytes);
    CopyFromSet(record, block, dim_set::kTextColour, 2);
    CopyFromSet(record, block, dim_set::kTextWidthFactor, 8);
    CopyFromSet(record, block, dim_set::kTextSpacing, 8);
    // The tolerance height is a share of the text height: 3.5 with a factor of 0.7 measures at
    // 2.45.
    const double height = dim_set::Get<double>(block, dim_set::kTextHeight) *
                          dim_set::Get<double>(set.block102, dim_set::kToleranceHeightFactor);
    Set<double>(record, kHeight, height);
    SetPaperSizes(record, true);
    return LaidOutWidth(record, 3);
}
