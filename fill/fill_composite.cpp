// The composite of a fill's pieces, with the current attributes written into its record.
#include "fill/fill_composite.h"

#include "host/host_current_attributes.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

namespace hr = host_record;

// Builds the zeroed host record of a composite, fills in its type, command, layer and the current
// attribute blocks, and passes it with the list to the host, whose answer is returned unchanged.
constexpr size_t kCompositeRecordBytes = 160;

}  // namespace

uint64_t FillMakeComposite(uint16_t commandId, uint16_t layer, uint64_t list) {
    HostEntityRecord record{};
    hr::Set<uint16_t>(record.bytes, hr::kType, hr::kComposite);
    hr::Set<uint16_t>(record.bytes, hr::kCommandId, commandId);
    hr::Set<uint16_t>(record.bytes, hr::kLayer, layer);
    HostGetCurrentAttributes(record.bytes + hr::kAttributeWord);
    HostGetCurrentTextAttributes(record.bytes + hr::kHeaderBytes);
    // The text attributes must follow the header and end exactly at byte 160.
    static_assert(hr::kHeaderBytes + hr::kTextAttributeBytes == kCompositeRecordBytes);
    return HostMakeComposite(record.bytes, list);
}
