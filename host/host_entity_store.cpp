// Store and load steps of entity records and the recording-state messages.
#include "host/host_entity_store.h"

#include <cstring>

#include "host/host_coordinates.h"
#include "host/host_entity_record.h"
#include "host/host_layer_override.h"
#include "host/host_messages.h"
#include "host/host_text_characters.h"
#include "host/host_text_record.h"
#include "host/host_transport.h"

namespace hr = host_record;

namespace {

// Entity records are copied between the caller's buffer and the host here, converted on the way
// when the host's coordinate flags ask for it. Both stores go through CopyForStoring, which fills
// the target, and end in TakeIntoDrawing, which hands the finished target to the host. Loading
// runs the other way: convert, copy, then convert the text sizes. Layer override, coordinate flags
// and recording state are not kept here but asked of the host functions on each call. This bit
// marks a conversion towards the stored form.
constexpr uint16_t kToStored = 0x8000;

// Also refuses the 0 that HostEntityRecordSize gives for types without a record, such as 9, so no
// copy runs with a zero or negative size.
bool SizeFits(int32_t size) { return size > 0 && size <= static_cast<int32_t>(kHostEntityRecordBytes); }

// The converted copy of the caller's record (2198, or 2201 for a replacement in a drawing), or
// the record itself when the flags ask for no conversion; null when the host gives no copy.
const void* SourceForStoring(void* caller, const uint64_t* drawing) {
    const uint16_t flags = HostGetCoordinateFlags();
    if ((flags & 0x3) == 0) {
        return caller;
    }
    // Flags 0x0001 are sent as 0x8001; loading clears the same bit, which is how the two
    // directions differ.
    const uint16_t wparam = flags | kToStored;
    if (!drawing) {
        return reinterpret_cast<const void*>(HostSendMessage(kMsgConvertRecord, wparam, HostAddressParam(caller)));
    }
    const uint64_t request[3] = {wparam, *drawing, reinterpret_cast<uintptr_t>(caller)};
    return reinterpret_cast<const void*>(HostSendMessage(kMsgReplacementConversion, 0, HostAddressParam(request)));
}

// Steps shared by both stores: override, conversion, copy, cleared header words, text sizes and
// text count. False when the host gave no converted copy.
bool CopyForStoring(void* caller, void* target, int32_t size, const uint64_t* drawing) {
    const uint16_t ownLayer = hr::Layer(caller);
    // An override of 0 means none. It is written into the caller's record first, so that the
    // converted copy already carries it.
    if (const uint16_t layer = HostGetLayerOverride()) {
        hr::Set<uint16_t>(caller, hr::kLayer, layer);
    }
    const void* source = SourceForStoring(caller, drawing);
    if (source) {
        std::memmove(target, source, static_cast<size_t>(size));
    }
    // Restored before the null check, so that a failed conversion also leaves the caller's own
    // layer in place.
    hr::Set<uint16_t>(caller, hr::kLayer, ownLayer);
    if (!source) {
        return false;
    }
    // Only bytes 0 to 15 are cleared; the entity type at offset 16 survives for the test that
    // follows.
    std::memset(target, 0, 16);
    if (hr::Type(target) == hr::kText) {  // the other types have no text sizes to convert
        HostConvertTextSizes(0, target, drawing ? *drawing : 0);
        // Text and character count both come from the caller's record, not from the converted
        // copy.
        hr::SetText(target, hr::Text(caller));
        hr::Set<uint16_t>(target, hr::kCharCount, HostCountTextCharactersWithEscapes(hr::Text(caller)));
    }
    return true;
}

int64_t TakeIntoDrawing(void* record) {
    if (hr::Type(record) == hr::kSymbolReference) {
        return 32;
    }
    return HostSendMessage(kMsgTakeIntoDrawing, 0, HostAddressParam(record));
}

}  // namespace

int64_t HostStoreEntityRecord(void* callerRecord, void* hostRecord, int32_t size) {
    if (!callerRecord || !hostRecord || !SizeFits(size) || !CopyForStoring(callerRecord, hostRecord, size, nullptr)) {
        return 0;
    }
    if (hr::Type(hostRecord) == hr::kText) {
        // Only the two encoding bits, 6 and 7, are replaced: flags 0xC5 with encoding 1 become
        // 0x05, then 0x45.
        const auto encoding = static_cast<uint16_t>((HostTakeTextEncoding() & 0x3) << hr::kTextEncodingShift);
        const uint16_t flags = hr::Get<uint16_t>(hostRecord, hr::kTextFlags) & ~hr::kTextEncodingBits;
        hr::Set<uint16_t>(hostRecord, hr::kTextFlags, flags | encoding);
    }
    return TakeIntoDrawing(hostRecord);
}

int64_t HostStoreReplacementRecord(uint64_t drawing, void* callerRecord, void* target, int32_t size) {
    // Passing the address of drawing selects the replacement conversion, even when its value is 0.
    // The text encoding bits stay as copied.
    if (!callerRecord || !target || !SizeFits(size) || !CopyForStoring(callerRecord, target, size, &drawing)) {
        return 0;
    }
    return TakeIntoDrawing(target);
}

int64_t HostLoadEntityRecord(uint64_t drawing, const void* hostRecord, void* buffer, int32_t size) {
    if (!hostRecord || !buffer || !SizeFits(size)) {
        return 0;
    }
    const uint16_t flags = HostGetCoordinateFlags();
    const void* source = hostRecord;
    if ((flags & 0x3) != 0) {
        source = reinterpret_cast<const void*>(
            HostSendMessage(kMsgLoadEntityRecord, flags & 0x7FFF, HostAddressParam(hostRecord)));
        if (!source) {
            return 0;
        }
    }
    std::memmove(buffer, source, static_cast<size_t>(size));
    // Unlike storing, this runs for every entity type, and its answer is the result of the load.
    return HostConvertTextSizes(1, buffer, drawing);
}

int32_t HostCloseRecordingStep() {
    if (HostGetRecordingState() != 0) {
        HostSendMessage(kMsgCloseRecordingStep, 0, 0);
    }
    return 1;
}

int64_t HostRecordReplacement(uint64_t entity) {
    const uint32_t state = HostGetRecordingState();
    // Entity 0 during recording returns the nonzero state with nothing sent, so a nonzero result
    // does not prove that a replacement was recorded.
    if (state != 0 && entity != 0) {
        return HostSendMessage(kMsgRecordReplacement, 0, static_cast<LPARAM>(entity));
    }
    return state;
}
