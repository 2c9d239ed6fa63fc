// The rebuilds: each stores its record's attributes, text and terminators as the current record
// and the creator slots, calls its family's creator inside one rebuild-mode bracket and answers
// the creator's result.
#include "dimension/rebuild/dim_rebuild.h"

#include "dimension/generate/dim_create_angular.h"
#include "dimension/generate/dim_create_circular.h"
#include "dimension/generate/dim_create_linear.h"
#include "dimension/generate/dim_creator_state.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/rebuild/dim_text_block.h"
#include "dimension/text/dim_text_parts.h"

namespace {

// Switches rebuild mode on and makes the record's head and text current; the creator text goes
// to the text commit.
void BeginRebuild(const DimAttributeHead& head, const DimTextBlock& text) {
    DimSetRebuildMode(1);
    DimSetCurrentAttributeHead(head);
    DimCreatorTextBlock creator{};
    DimCreatorTextFromBlock(text, &creator);
    DimStoreCreatorText(&creator);
}

uint64_t EndRebuild(uint64_t result) {
    DimSetRebuildMode(0);
    return result;
}

}  // namespace

uint64_t DimRebuildLinearDimension(const DimSegmentRecord& record) {
    BeginRebuild(record.line.attributes, record.text);
    DimStoreTerminatorPart(1, record.firstTerminator);
    DimStoreTerminatorPart(2, record.secondTerminator);
    const GeoPoint first = record.line.first, second = record.line.second;  // packed fields, read by value
    return EndRebuild(DimCreateLinearFromRecord(first, second, record.firstExtension, record.secondExtension));
}

uint64_t DimRebuildDiameterDimension(const DimDiameterRecord& record) {
    BeginRebuild(record.line.attributes, record.text);
    DimStoreTerminatorPart(1, record.firstTerminator);
    DimStoreTerminatorPart(2, record.secondTerminator);
    const GeoPoint first = record.line.first, second = record.line.second;
    return EndRebuild(DimCreateDiameterFromRecord(first, second));
}

uint64_t DimRebuildRadiusDimension(const DimRadiusRecord& record) {
    BeginRebuild(record.line.attributes, record.text);
    DimStoreTerminatorPart(1, record.terminator);
    DimStoreTerminatorPart(0, record.terminator);  // slot 1 again; no second end
    const GeoPoint first = record.line.first, second = record.line.second;
    return EndRebuild(DimCreateRadiusFromRecord(first, second));
}

uint64_t DimRebuildAngularDimension(const DimArcSegmentRecord& record) {
    BeginRebuild(record.arc.attributes, record.text);
    DimStoreTerminatorPart(1, record.startTerminator);
    DimStoreTerminatorPart(2, record.endTerminator);
    const GeoPoint centre = record.arc.centre;
    return EndRebuild(DimCreateAngularFromRecord(centre, record.arc.radius, record.arc.startAngle, record.arc.endAngle,
                                                 record.startExtension, record.endExtension));
}

uint64_t DimRebuildArcLengthDimension(const DimArcSegmentRecord& record) {
    BeginRebuild(record.arc.attributes, record.text);
    DimStoreTerminatorPart(1, record.startTerminator);
    DimStoreTerminatorPart(2, record.endTerminator);
    const GeoPoint centre = record.arc.centre;
    return EndRebuild(DimCreateArcLengthFromRecord(centre, record.arc.radius, record.arc.startAngle,
                                                   record.arc.endAngle, record.startExtension, record.endExtension));
}
