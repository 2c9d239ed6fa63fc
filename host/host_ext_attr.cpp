// Named extended attributes, numbered attributes and the extension blocks of entities.
#include "host/host_ext_attr.h"

#include <cstring>

#include "host/host_entity_store.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// Attributes and extension blocks of entities are read, written and deleted by packing the
// arguments into small request structures and sending their addresses to the host. Named
// attributes pass through SendAttr with an owner kind, an owner and a record; numbered ones
// address an entity or one of its subs directly. Block functions first resolve the entity with
// 2037 and give up when the answer is 0. Answers that are addresses point into host memory, so the
// readers copy from them, except HostReadNameBlock, which returns such an address.
LRESULT SendAttr(UINT message, uint16_t ownerKind, uint64_t owner, const HostExtAttrRecord* record) {
    HostExtAttrRequest request{};
    request.ownerKind = ownerKind;
    request.owner = owner;
    request.record = reinterpret_cast<uintptr_t>(record);
    return HostSendMessage(message, 0, HostAddressParam(&request));
}

// The two values travel in the free and record slots, while owner kind and owner stay 0.
uint32_t SendFreeSlots(UINT message, uint64_t first, uint64_t second) {
    HostExtAttrRequest request{};
    request.free = first;
    request.record = second;
    return static_cast<uint32_t>(HostSendMessage(message, 0, HostAddressParam(&request)));
}

// 2037 {0, entity, sub}: the host's record of the entity, 0 when none.
uint64_t ResolveForAttribute(uint64_t entity, int32_t sub) {
    // The sub is sign-extended to 64 bits, so -1 is sent with all 64 bits set.
    const uint64_t request[3] = {0, entity, static_cast<uint64_t>(static_cast<int64_t>(sub))};
    return static_cast<uint64_t>(HostSendMessage(kMsgResolveEntity, 0, HostAddressParam(request)));
}

// Sub 0 uses the entity as given, without asking the host. A sub that cannot be resolved yields 0,
// and the callers still send their message with that target.
uint64_t NumberedTarget(uint64_t entity, int32_t sub) { return sub != 0 ? ResolveForAttribute(entity, sub) : entity; }

int64_t SetNumbered(WPARAM mode, uint64_t entity, int32_t sub, int32_t number, int64_t value) {
    const uint64_t target = NumberedTarget(entity, sub);
    const int64_t request[3] = {number, value, static_cast<int64_t>(target)};
    return HostSendMessage(kMsgSetNumberedAttribute, mode, HostAddressParam(request));
}

}  // namespace

HostExtAttrRecord HostMakeExtAttrRecord(uint32_t id, const char* name) {
    HostExtAttrRecord record{};
    record.id = id;
    if (name) {
        // At most 33 characters are copied into the zeroed 34-byte field, so the last byte stays 0
        // and the name is terminated even when cut.
        std::strncpy(record.name, name, sizeof record.name - 1);
    }
    return record;
}

uint32_t HostGeneralExtAttrId(uint16_t ownerKind) {
    switch (ownerKind) {
        case kHostOwnerEntity:
            return 10202;
        case kHostOwnerGroup:
            return 10201;
        case kHostOwnerDrawing:
            return 10200;
        default:
            return 0;
    }
}

HostExtAttrResult HostGetExtAttr(uint16_t ownerKind, uint64_t owner, const HostExtAttrRecord* record) {
    HostExtAttrResult result{};
    const auto* answer = reinterpret_cast<const HostExtAttrResult*>(SendAttr(kMsgGetExtAttr, ownerKind, owner, record));
    // Without an answer the result stays zeroed, and HostReadExtAttr takes its count of 0 as not
    // found.
    if (answer) {
        std::memcpy(&result, answer, sizeof result);
    }
    return result;
}

uint32_t HostSetExtAttr(uint16_t ownerKind, uint64_t owner, const HostExtAttrRecord* record) {
    return static_cast<uint32_t>(SendAttr(kMsgSetExtAttr, ownerKind, owner, record));
}

int32_t HostSetPointMarker(uint64_t point, const void* data) {
    if (point == 0 || data == nullptr) {
        return 0;
    }
    HostExtAttrRecord record = HostMakeExtAttrRecord(kHostPointMarkerId, "PointMarker");
    record.length = kHostPointMarkerBytes;
    record.data = reinterpret_cast<uintptr_t>(data);
    if (HostSetExtAttr(kHostOwnerEntity, point, &record) == 0) {
        return 0;
    }
    // The change is reported only after the host has accepted the attribute, and only while it is
    // recording.
    if (HostGetRecordingState() != 0) {
        HostSendMessage(kMsgRecordChange, 0, static_cast<LPARAM>(point));
    }
    return 1;
}

uint32_t HostDeleteExtAttr(uint16_t ownerKind, uint64_t owner, const HostExtAttrRecord* record) {
    return static_cast<uint32_t>(SendAttr(kMsgDeleteExtAttr, ownerKind, owner, record));
}

uint32_t HostExtAttrMessage2327(uint64_t first, uint64_t second) {
    return SendFreeSlots(kMsgExtAttr2327, first, second);
}
uint32_t HostExtAttrMessage2328(uint64_t first, uint64_t second) {
    return SendFreeSlots(kMsgExtAttr2328, first, second);
}

int32_t HostReadExtAttr(uint16_t ownerKind, uint64_t owner, uint32_t id, const char* name, void* buffer,
                        size_t capacity) {
    const HostExtAttrRecord record = HostMakeExtAttrRecord(id, name);
    const HostExtAttrResult result = HostGetExtAttr(ownerKind, owner, &record);
    if (result.count <= 0 || result.stored == 0) {
        return 0;
    }
    HostExtAttrRecord stored;
    // The result holds only the address of the host's record; the packed 50 bytes are copied out
    // before any field is used.
    std::memcpy(&stored, reinterpret_cast<const void*>(result.stored), sizeof stored);
    // Data that does not fit is refused, not cut: 20 stored bytes with a capacity of 16 give 0. An
    // attribute of length 0 counts as found, even with a null buffer.
    if (stored.length < 0 || static_cast<size_t>(stored.length) > capacity || (stored.length > 0 && !buffer)) {
        return 0;
    }
    if (stored.length > 0) {
        std::memcpy(buffer, reinterpret_cast<const void*>(stored.data), static_cast<size_t>(stored.length));
    }
    return 1;
}

int64_t HostGetNumberedAttribute(uint64_t entity, int32_t sub, int32_t number) {
    return HostSendMessage(kMsgGetNumberedAttribute, static_cast<WPARAM>(number),
                           static_cast<LPARAM>(NumberedTarget(entity, sub)));
}

int64_t HostSetNumberedAttribute(uint64_t entity, int32_t sub, int32_t number, int64_t value) {
    return SetNumbered(0, entity, sub, number, value);
}

int64_t HostSetNumberedAttributeMode1(uint64_t entity, int32_t sub, int32_t number, int64_t value) {
    return SetNumbered(1, entity, sub, number, value);
}

int64_t HostGetAttribute1(uint64_t entity, int32_t sub) { return HostGetNumberedAttribute(entity, sub, 1); }
int64_t HostSetAttribute1(uint64_t entity, int32_t sub, int64_t value) {
    return HostSetNumberedAttribute(entity, sub, 1, value);
}

void HostWriteExtBlock(uint64_t entity, const int16_t* words, int32_t* status) {
    // Status is optional; with a null pointer the codes go into this local, so the code below can
    // write to out unconditionally.
    int32_t ignored = 0;
    int32_t& out = status ? *status : ignored;
    // A null array counts as 0 words and ends in status 2. The count is checked before the entity,
    // so a bad count is reported even when the entity does not exist.
    const int16_t count = words ? words[0] : 0;
    if (count > kHostWordArrayMaxWords) {
        out = 3;
        return;
    }
    if (count <= 0) {
        out = 2;
        return;
    }
    if (ResolveForAttribute(entity, 0) == 0) {
        out = 1;
        return;
    }
    uint8_t block[256] = {};
    // The count includes its own word: 3 copies 6 bytes and leaves 250 zero, while the maximum of
    // 128 fills the 256 bytes exactly. Raising the maximum requires a larger block.
    std::memcpy(block, words, static_cast<size_t>(count) * 2);
    // The entity itself is sent; resolving it above served only as an existence check.
    const uint64_t request[4] = {entity, 37, sizeof block, reinterpret_cast<uintptr_t>(block)};
    out = HostSendMessage(kMsgWriteBlock, 0, HostAddressParam(request)) != 0 ? 0 : 3;
}

void HostReadWordArrayBlock(uint64_t entity, int16_t* buffer, size_t capacity, int32_t* status) {
    int32_t ignored = 0;
    int32_t& out = status ? *status : ignored;
    if (ResolveForAttribute(entity, 0) == 0) {
        out = 1;
        return;
    }
    const auto* block =
        reinterpret_cast<const uint8_t*>(HostSendMessage(kMsgReadBlock, 37, static_cast<LPARAM>(entity)));
    if (!block) {
        out = 4;
        return;
    }
    int16_t count = 0;
    // The word array starts 8 bytes into the host's block, and its first word is the count.
    std::memcpy(&count, block + 8, sizeof count);
    const size_t bytes = static_cast<size_t>(count) * 2;
    // A count of 4 needs 8 bytes, so a capacity of 6 ends in status 5. A negative count makes
    // bytes huge, but is refused here before the copy.
    if (count <= 0 || count > kHostWordArrayMaxWords || !buffer || bytes > capacity) {
        out = 5;
        return;
    }
    std::memcpy(buffer, block + 8, bytes);
    out = 0;
}

void HostDeleteWordArrayBlock(uint64_t entity, int32_t* status) {
    int32_t ignored = 0;
    int32_t& out = status ? *status : ignored;
    if (ResolveForAttribute(entity, 0) == 0) {
        out = 1;
        return;
    }
    // A host answer of 0 becomes status 4, the code the reader uses for a missing block.
    out = HostSendMessage(kMsgDeleteBlock, 37, static_cast<LPARAM>(entity)) != 0 ? 0 : 4;
}

const char* HostReadNameBlock(uint64_t entity, int32_t sub) {
    const uint64_t target = ResolveForAttribute(entity, sub);
    if (target == 0) {
        return nullptr;
    }
    const auto* block = reinterpret_cast<const char*>(HostSendMessage(kMsgReadBlock, 36, static_cast<LPARAM>(target)));
    // The text follows the first 8 bytes of the block, and the returned pointer refers to it in
    // place.
    return block ? block + 8 : nullptr;
}

int64_t HostWriteNameBlock(uint64_t entity, int32_t sub, const char* text) {
    const uint64_t target = ResolveForAttribute(entity, sub);
    if (target == 0) {
        return 0;
    }
    // Null deletes the name and returns the host's own answer, whereas an empty string is written
    // as a block of one byte.
    if (!text) {
        return HostSendMessage(kMsgDeleteBlock, 36, static_cast<LPARAM>(target));
    }
    // The length includes the terminating zero, so "AB" is sent as 3 bytes.
    const uint64_t request[4] = {target, 36, std::strlen(text) + 1, reinterpret_cast<uintptr_t>(text)};
    return HostSendMessage(kMsgWriteBlock, 0, HostAddressParam(request)) != 0 ? 1 : 0;
}
