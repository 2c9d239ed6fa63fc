// The shared primitive array and the working text record: one array serves every generator, so a
// generation starts it afresh and bounds its count by the array and the caller's capacity.
#include "dimension/generate/dim_primitive.h"

#include <cstring>

#include "dimension/generate/dim_generate_state.h"
#include "dimension/text/dim_text_chars.h"
#include "geometry/geo_angle.h"
#include "host/host_cursor_figures.h"
#include "host/host_entity_record.h"

namespace {

DimPrimitiveArray& g_primitives = DimGenerateModule().primitives;
uint8_t (&g_workText)[kHostEntityRecordBytes] = DimGenerateModule().workText;

}  // namespace

DimPrimitiveArray& DimSharedPrimitives() { return g_primitives; }

// Only record 0 is copied. Records from the previous generation remain in the array, so a
// generator has to set every field it relies on or clear the record first.
void DimBeginGeneration(const DimPrimitive* caller) {
    g_primitives.records[0] = caller[0];
    g_primitives.count = 0;
}

DimPrimitive* DimNextPrimitive(int32_t callerCapacity) {
    const int32_t next = g_primitives.count + 1;
    // Record 0 takes up one place, so a caller's capacity of 10 allows indices 1 to 9. A refusal
    // leaves the count as it was.
    if (next >= kDimPrimitiveCapacity || next >= callerCapacity) {
        return nullptr;
    }
    g_primitives.count = next;
    return &g_primitives.records[next];
}

// The caller's array needs room for count + 1 records, since index 0 is skipped and not written.
int32_t DimFinishGeneration(DimPrimitive* caller) {
    for (int32_t i = 1; i <= g_primitives.count; ++i) {
        caller[i] = g_primitives.records[i];
    }
    return g_primitives.count;
}

uint8_t* DimWorkTextRecord() { return g_workText; }

void DimCopyTextToPrimitive(int32_t index) {
    if (index < 0 || index >= kDimPrimitiveCapacity) {
        return;
    }
    using namespace host_record;
    DimPrimitive& out = g_primitives.records[index];
    out.type = kText;
    out.kind = Get<uint16_t>(g_workText, kKind);
    out.alignment = g_workText[kAlignment];
    out.basePoint = Point(g_workText, kOrigin);
    out.height = Double(g_workText, kHeight);
    // The record stores its base line as a direction vector, while the primitive stores an angle,
    // so it is converted here.
    out.angle = GeoVectorAngle(Point(g_workText, kBaseCos));
    DimCopyCut(out.text, Text(g_workText), sizeof out.text - 1);
}

void DimStoreTextPrimitive(int32_t slot) { DimCopyTextToPrimitive(slot); }

int32_t DimPreviewPrimitives(int32_t count, const DimPrimitive* records) {
    using namespace host_record;
    for (int32_t i = 1; i <= count; ++i) {
        // The host record is built afresh and zeroed for each primitive, so no line or arc
        // coordinates carry over from the one before.
        const DimPrimitive primitive = records[i];
        uint8_t record[kHostEntityRecordBytes] = {};
        switch (primitive.type) {
            case 1:
            // Types 9 and 10 share the drawing of 1 and 4; a text falls to the default and is
            // skipped, which leaves the frame lines to show its place.
            case 9:
                SetPoint(record, kLineStart, primitive.start);
                SetPoint(record, kLineEnd, primitive.end);
                HostShowTemporaryLine(record);
                break;
            case 4:
            case 10:
                SetPoint(record, kCentre, primitive.centre);
                Set<double>(record, kRadius, primitive.radius);
                SetPoint(record, kArcStartCos, primitive.startDirection);
                SetPoint(record, kArcEndCos, primitive.endDirection);
                HostShowTemporaryArc(record);
                break;
            default:
                break;
        }
    }
    return count;
}
