// Fixed families of named attributes: point markers, polyline styles, group names, hatch
// patterns, extra information, graphic paths and stamp frames.
#include "host/host_attr_family.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "host/host_attr_access.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

namespace hr = host_record;
using host_attr::CopyOut;
using host_attr::Delete;
using host_attr::Find;
using host_attr::ReadInto;
using host_attr::Stored;
using host_attr::TypeOf;
using host_attr::Write;

// Gives each kind of attribute its own readers and writers, which fix the owner kind, id, name and
// often the size, then go through the shared write, find and copy steps. A reader must use the
// same kind, id and name as its writer or it finds nothing. Some functions first check the
// entity's type, and the answers differ by family: 1 or 0, a length, a negative code or the host's
// own answer. The stamp frame is the exception in having to be searched for, by walking an entity
// list.
constexpr uint32_t kGroupFamilyId = 10201;

// 1 when a nonzero length is stored, copied at most to the capacity.
int32_t ReadNonEmpty(uint64_t group, const char* name, void* buffer, size_t capacity) {
    // An attribute that is present but empty answers 0 here, where ReadInto would answer 1. A null
    // buffer copies nothing and still answers 1, which makes it a test for presence.
    const Stored stored = Find(kHostOwnerGroup, group, kHostHatchPatternId, name);
    if (stored.count <= 0 || stored.length == 0) {
        return 0;
    }
    CopyOut(stored, buffer, capacity);
    return 1;
}

// A stored text cut to the capacity and terminated.
int32_t ReadText(uint64_t group, const char* name, char* buffer, size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    const Stored stored = Find(kHostOwnerGroup, group, kHostHatchPatternId, name);
    if (stored.count <= 0 || stored.length == 0) {
        return 0;
    }
    // One byte is held back for the terminator: a stored "SOLID" read with capacity 4 gives "SOL"
    // and a zero.
    const size_t copied = CopyOut(stored, buffer, capacity - 1);
    buffer[copied] = 0;
    return 1;
}

int32_t SetGroupName(uint16_t kind, uint64_t owner, uint32_t id, const char* name, const char* text) {
    if (!owner || !text) {
        return 0;
    }
    const size_t length = std::strlen(text);
    // The attribute record holds its length as a signed 32-bit number, so a longer text is refused
    // before the cast.
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    return Write(kind, owner, id, name, text, static_cast<int32_t>(length)) != 0 ? 1 : 0;
}

int32_t GetGroupName(uint16_t kind, uint64_t owner, uint16_t type, uint32_t id, const char* name, int32_t size,
                     char* buffer) {
    // A null composite has type 0 and so also ends here with -2.
    if (TypeOf(owner) != type) {
        return -2;
    }
    const Stored stored = Find(kind, owner, id, name);
    if (stored.count <= 0) {
        return -1;
    }
    // The stored name has no terminator, so "ABC" needs a size of 4; with 3 the answer is 3 and
    // nothing is copied. The sum is done in 64 bits so that the largest length plus 1 cannot
    // overflow.
    if (!buffer || size < 0 || static_cast<int64_t>(size) < static_cast<int64_t>(stored.length) + 1) {
        return stored.length;
    }
    CopyOut(stored, buffer, static_cast<size_t>(stored.length));
    buffer[stored.length] = 0;
    return 0;
}

uint32_t SetText(uint64_t group, const char* name, const char* text) {
    if (!group || !text) {
        return 0;
    }
    // The terminator is stored too, unlike in SetGroupName. An empty text therefore keeps one
    // byte, and ReadText finds it instead of taking it for a missing entry.
    return Write(kHostOwnerGroup, group, kHostHatchPatternId, name, text, static_cast<int32_t>(std::strlen(text) + 1));
}

// A length of 0 is allowed and passed on; only a negative one is refused. The result is the host's
// own answer, not reduced to 1 or 0.
uint32_t SetPattern(uint64_t group, const char* name, const void* data, int32_t length) {
    if (!group || !data || length < 0) {
        return 0;
    }
    return Write(kHostOwnerGroup, group, kHostHatchPatternId, name, data, length);
}

// The extra information's name of a number and the count of such attributes the entity holds.
Stored FindExtraInfo(uint64_t entity, int32_t number, char* name) {
    // The name is left in the caller's buffer as well, so that HostReplaceExtraInfo can write
    // under the very name it has just looked up.
    HostFormatExtraInfoName(number, name);
    return Find(kHostOwnerEntity, entity, kHostExtraInfoId, name);
}

bool BadExtraInfo(uint64_t entity, const void* data, uint64_t length) {
    return entity == 0 || data == nullptr || length == 0 ||
           length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
}

// A family of one size whose owner must be of one type.
struct TypedFamily {
    uint16_t type;
    uint16_t kind;
    uint32_t id;
    const char* name;
    // The capacity given to the reader, so the caller's buffer must hold at least this many bytes.
    int32_t bytes;

    int32_t Read(uint64_t owner, void* buffer) const {
        return TypeOf(owner) == type ? ReadInto(kind, owner, id, name, buffer, static_cast<size_t>(bytes)) : 0;
    }
    // For an owner of the right type the answer is 1 whether or not there was an attribute to
    // delete.
    int32_t Remove(uint64_t owner) const {
        if (TypeOf(owner) != type) {
            return 0;
        }
        Delete(kind, owner, id, name);
        return 1;
    }
};

constexpr TypedFamily kPointMarker{hr::kPoint, kHostOwnerEntity, kHostPointMarkerId, "PointMarker",
                                   kHostPointMarkerBytes};
// Shares its id and owner kind with the composite's "Group" name, so the name alone keeps the two
// attributes apart.
constexpr TypedFamily kPolyline{hr::kComposite, kHostOwnerGroup, kGroupFamilyId, "Polyline", kHostPolylineInfoBytes};

}  // namespace

int32_t HostGetPointMarker(uint64_t point, void* buffer) { return kPointMarker.Read(point, buffer); }
int32_t HostDeletePointMarker(uint64_t point) { return kPointMarker.Remove(point); }

// Only null is checked here, so the caller must pass a composite, and `data` must have 6 readable
// bytes.
int32_t HostSetPolylineInfo(uint64_t composite, const void* data) {
    if (!composite || !data) {
        return 0;
    }
    return Write(kHostOwnerGroup, composite, kGroupFamilyId, "Polyline", data, kHostPolylineInfoBytes) != 0 ? 1 : 0;
}

int32_t HostGetPolylineInfo(uint64_t composite, void* buffer) { return kPolyline.Read(composite, buffer); }
int32_t HostDeletePolylineInfo(uint64_t composite) { return kPolyline.Remove(composite); }

int32_t HostIsPolylineComposite(uint64_t entity) {
    if (TypeOf(entity) != hr::kComposite) {
        return 0;
    }
    return Find(kHostOwnerGroup, entity, kGroupFamilyId, "Polyline").count > 0 ? 1 : 0;
}

uint64_t HostGetLinePolyline(uint64_t line) {
    if (TypeOf(line) != hr::kLine) {
        return 0;
    }
    const uint64_t owner = HostGetOwnerGroup(line);
    // A line inside a group or composite without "Polyline" data answers 0, just like a line with
    // no owner.
    return owner && HostIsPolylineComposite(owner) ? owner : 0;
}

int32_t HostMakePolylineHeader(uint64_t composite, void* header) {
    // Starts at zero, so stored data shorter than 6 bytes leaves the remaining style values 0.
    uint8_t info[kHostPolylineInfoBytes] = {};
    if (!header || HostGetPolylineInfo(composite, info) == 0) {
        return 0;
    }
    // Every header field not set below must read as 0, so the caller's 42 bytes are cleared first.
    std::memset(header, 0, 42);
    hr::Set<uint16_t>(header, hr::kType, 9);
    // The 6 bytes split into layer (0 and 1), colour (2 and 3), line type (4) and line width (5).
    std::memcpy(static_cast<uint8_t*>(header) + hr::kLayer, info, 2);
    std::memcpy(static_cast<uint8_t*>(header) + hr::kColour, info + 2, 2);
    static_cast<uint8_t*>(header)[hr::kLineType] = info[4];
    static_cast<uint8_t*>(header)[hr::kLineWidth] = info[5];
    const int64_t members = HostCountGroupMembers(composite, 0);
    // The field at byte 32 takes one more than the member count: 4 members give 5.
    hr::Set<uint16_t>(header, 32, static_cast<uint16_t>(members + 1));
    return 1;
}

int32_t HostSetCompositeGroupName(uint64_t composite, const char* text) {
    return SetGroupName(kHostOwnerGroup, composite, kGroupFamilyId, "Group", text);
}

int32_t HostGetCompositeGroupName(uint64_t composite, int32_t size, char* buffer) {
    return GetGroupName(kHostOwnerGroup, composite, hr::kComposite, kGroupFamilyId, "Group", size, buffer);
}

// Filed under the entity owner kind, while a composite's name goes under the group kind; the
// reader has to match.
int32_t HostSetFasGroupName(uint64_t definition, const char* text) {
    return SetGroupName(kHostOwnerEntity, definition, kHostFasGroupId, "FasGroup", text);
}

int32_t HostGetFasGroupName(uint64_t definition, int32_t size, char* buffer) {
    return GetGroupName(kHostOwnerEntity, definition, hr::kSymbolDefinition, kHostFasGroupId, "FasGroup", size, buffer);
}

// The hatch entries of a group share one id and differ only in name, so each name must match its
// reader's letter for letter. The EX1 names keep the extended set from overwriting the plain one.
uint32_t HostSetHatchPatternData(uint64_t group, const void* data, int32_t length) {
    return SetPattern(group, "HATCHPATTERNDATA", data, length);
}
uint32_t HostSetHatchPatternAttr(uint64_t group, const void* data) {
    return SetPattern(group, "HATCHPATTERNATR", data, kHostHatchPatternAttrBytes);
}
uint32_t HostSetHatchPatternName(uint64_t group, const char* text) { return SetText(group, "PHATCHPATTERNNAME", text); }
uint32_t HostSetHatchPatternDataEx(uint64_t group, const void* data, int32_t length) {
    return SetPattern(group, "HATCHPATTERNDATAEX1", data, length);
}
uint32_t HostSetHatchPatternAttrEx(uint64_t group, const void* data) {
    return SetPattern(group, "HATCHPATTERNATREX1", data, kHostHatchPatternAttrExBytes);
}
uint32_t HostSetHatchPatternNameEx(uint64_t group, const char* text) {
    return SetText(group, "HATCHPATTERNNAMEEX1", text);
}

int32_t HostGetHatchPatternData(uint64_t group, void* buffer, size_t capacity, int32_t* length) {
    const Stored stored = Find(kHostOwnerGroup, group, kHostHatchPatternId, "HATCHPATTERNDATA");
    if (stored.count <= 0) {
        return 0;
    }
    // The copy may be cut, but the length reported is the full stored one: 300 bytes read with
    // capacity 100 copy 100 and report 300, which tells the caller that more exists.
    CopyOut(stored, buffer, capacity);
    if (!length) {
        return 0;
    }
    *length = stored.length;
    return 1;
}

int32_t HostGetHatchPatternAttr(uint64_t group, void* buffer) {
    return ReadNonEmpty(group, "HATCHPATTERNATR", buffer, kHostHatchPatternAttrBytes);
}
int32_t HostGetHatchPatternName(uint64_t group, char* buffer, size_t capacity) {
    return ReadText(group, "PHATCHPATTERNNAME", buffer, capacity);
}
int32_t HostGetHatchPatternAttrEx(uint64_t group, void* buffer) {
    return ReadNonEmpty(group, "HATCHPATTERNATREX1", buffer, kHostHatchPatternAttrExBytes);
}
int32_t HostGetHatchPatternNameEx(uint64_t group, char* buffer, size_t capacity) {
    return ReadText(group, "HATCHPATTERNNAMEEX1", buffer, capacity);
}

int32_t HostGetHatchPatternDataEx(uint64_t group, void** block, int32_t* length) {
    // Cleared before anything can fail, so the caller never finds a stale pointer after an answer
    // of 0.
    if (block) {
        *block = nullptr;
    }
    const Stored stored = Find(kHostOwnerGroup, group, kHostHatchPatternId, "HATCHPATTERNDATAEX1");
    if (stored.count <= 0) {
        return 0;
    }
    // Empty data allocates nothing: the block stays null, and the answer is still 1 with length 0.
    if (block && stored.length > 0) {
        void* copy = HostAllocBlock(static_cast<uint64_t>(stored.length));
        if (!copy) {
            return 0;
        }
        std::memcpy(copy, stored.data, static_cast<size_t>(stored.length));
        *block = copy;
    }
    // The block has been handed over by now, so a caller passing no `length` gets 0 but still owns
    // a block to free.
    if (!length) {
        return 0;
    }
    *length = stored.length;
    return 1;
}

// A missing attribute is not a failure here: it answers 1 with length 0, so a caller can size a
// buffer before HostGetHatchPatternData.
int32_t HostGetHatchPatternDataSize(uint64_t group, int32_t* length) {
    if (!length) {
        return 0;
    }
    const Stored stored = Find(kHostOwnerGroup, group, kHostHatchPatternId, "HATCHPATTERNDATA");
    *length = stored.count > 0 ? stored.length : 0;
    return 1;
}

uint32_t HostSetPatternAngle(uint64_t group, const void* data) {
    return SetPattern(group, "PATTERN_ANGLE", data, kHostPatternAngleBytes);
}

int32_t HostGetPatternAngle(uint64_t group, void* buffer) {
    const Stored stored = Find(kHostOwnerGroup, group, kHostHatchPatternId, "PATTERN_ANGLE");
    // Stricter than the other pattern readers: any stored length but 16 is refused, so the caller
    // never gets a partly filled angle.
    if (stored.count <= 0 || stored.length != kHostPatternAngleBytes || !buffer) {
        return 0;
    }
    CopyOut(stored, buffer, kHostPatternAngleBytes);
    return 1;
}

int64_t HostMessage2374(const void* a, const void* b, int32_t n) {
    if (!a || !b) {
        return 0;
    }
    // Going through int64_t keeps the sign, so -1 fills all 64 bits rather than just the lower 32.
    const uint64_t request[3] = {reinterpret_cast<uintptr_t>(a), reinterpret_cast<uintptr_t>(b),
                                 static_cast<uint64_t>(static_cast<int64_t>(n))};
    return HostSendMessage(kMsg2374, 0, HostAddressParam(request));
}

void HostFormatExtraInfoName(int32_t number, char* name) {
    if (name) {
        // Four digits are a minimum: 7 gives ExtraInfo_0007 and 12345 gives ExtraInfo_12345. The
        // longest int32_t takes 11 characters, 22 in all with the terminator, so 34 is ample.
        std::snprintf(name, kHostExtraInfoNameSize, "ExtraInfo_%04d", number);
    }
}

int64_t HostSetExtraInfo(uint64_t entity, int32_t number, const void* data, uint64_t length) {
    if (BadExtraInfo(entity, data, length)) {
        return 2;
    }
    char name[kHostExtraInfoNameSize];
    HostFormatExtraInfoName(number, name);
    return Write(kHostOwnerEntity, entity, kHostExtraInfoId, name, data, static_cast<int32_t>(length));
}

int64_t HostReplaceExtraInfo(uint64_t entity, int32_t number, const void* data, uint64_t length) {
    if (BadExtraInfo(entity, data, length)) {
        return 2;
    }
    char name[kHostExtraInfoNameSize];
    // Only an existing attribute is replaced, and more than one match counts as a failure too. The
    // call also fills `name` for the write below.
    if (FindExtraInfo(entity, number, name).count != 1) {
        return 16;
    }
    return Write(kHostOwnerEntity, entity, kHostExtraInfoId, name, data, static_cast<int32_t>(length));
}

int64_t HostGetExtraInfo(uint64_t entity, int32_t number, void* buffer, uint64_t size) {
    if (entity == 0 || buffer == nullptr || size == 0) {
        return 0;
    }
    char name[kHostExtraInfoNameSize];
    const Stored stored = FindExtraInfo(entity, number, name);
    if (stored.count != 1) {
        return 0;
    }
    // With 40 bytes stored and a size of 16 the answer is -40 and nothing is copied, so the caller
    // can come back with enough room.
    if (size < static_cast<uint64_t>(stored.length)) {
        return -static_cast<int64_t>(stored.length);
    }
    CopyOut(stored, buffer, static_cast<size_t>(stored.length));
    return stored.length;
}

int32_t HostSetCompositeGraphicPath(uint64_t composite, const char* path, const GeoMatrix* matrix) {
    if (TypeOf(composite) != hr::kComposite || !path) {
        return 0;
    }
    HostEntityRecord record{};
    // The whole record is read, patched and put back, so that only the kind changes and the other
    // fields keep their values.
    if (HostReadEntity(composite, 0, &record)) {
        hr::Set<uint16_t>(&record, hr::kKind, 20);
        HostReplaceEntity(composite, 0, &record);
    }
    Write(kHostOwnerEntity, composite, kHostGraphicPathId, "GrPath", path, static_cast<int32_t>(std::strlen(path) + 1));
    // Without a matrix, one stored earlier stays in place.
    if (matrix) {
        Write(kHostOwnerEntity, composite, kHostMatrixId, "Matrix", matrix, kHostMatrixBytes);
    }
    return 1;
}

int32_t HostHasOwnerGraphicPath(uint64_t entity) {
    const uint64_t owner = entity ? HostGetOwnerGroup(entity) : 0;
    if (owner == 0) {
        return 0;
    }
    HostEntityRecord record{};
    // An owner that is a plain group is ruled out before the path is looked up.
    if (!HostReadEntity(owner, 0, &record) || hr::Type(&record) == hr::kGroup) {
        return 0;
    }
    return Find(kHostOwnerEntity, owner, kHostGraphicPathId, "GrPath").count == 1 ? 1 : 0;
}

int32_t HostGetGraphicPath(uint64_t composite, char* buffer, size_t capacity) {
    if (!composite || !buffer || capacity == 0) {
        return 0;
    }
    const Stored stored = Find(kHostOwnerEntity, composite, kHostGraphicPathId, "GrPath");
    if (stored.count <= 0 || stored.length == 0) {
        return 0;
    }
    // Cut and terminated as in ReadText, but looked up under the entity owner kind.
    const size_t copied = CopyOut(stored, buffer, capacity - 1);
    buffer[copied] = 0;
    return 1;
}

int32_t HostGetGraphicPathAndMatrix(uint64_t composite, char* path, size_t capacity, void* matrix) {
    // The path is read first, so its buffer may already be filled when a missing matrix turns the
    // answer into 0.
    if (!matrix || HostGetGraphicPath(composite, path, capacity) == 0) {
        return 0;
    }
    const Stored stored = Find(kHostOwnerEntity, composite, kHostMatrixId, "Matrix");
    if (stored.count <= 0 || stored.length == 0) {
        return 0;
    }
    CopyOut(stored, matrix, kHostMatrixBytes);
    return 1;
}

// Walks an entity list for the first composite of the stamp kind and reads the frame data from
// that one alone; if it has none, no later composite is tried.
int32_t HostFindStampFrame(void* buffer, uint64_t* frame) {
    if (frame) {
        *frame = 0;
    }
    if (!buffer) {
        return 0;
    }
    const uint64_t list = HostCreateEntityList();
    if (list == 0) {
        return 0;
    }
    HostFillEntityList(list);
    uint64_t found = 0;
    if (HostRewindEntityList(list)) {
        for (int64_t entity = HostNextListEntity(list); entity > 0 && !found; entity = HostNextListEntity(list)) {
            HostEntityRecord record{};
            const auto handle = static_cast<uint64_t>(entity);
            if (HostReadEntity(handle, 0, &record) && hr::Type(&record) == hr::kComposite &&
                hr::Get<uint16_t>(&record, hr::kKind) == kHostStampFrameKind) {
                // The match is only noted, since leaving here would skip ending the iteration and
                // freeing the list.
                found = handle;
            }
        }
        // Belongs to a successful rewind only, whereas the list is freed on either path.
        HostEndListIteration(list);
    }
    HostFreeEntityList(list);
    if (!found) {
        return 0;
    }
    const Stored stored = Find(kHostOwnerGroup, found, kHostStampFrameId, "EStamp_Frame_Info");
    if (stored.count <= 0) {
        return 0;
    }
    // Stored data shorter than 264 bytes leaves zeros at the end instead of the caller's old
    // bytes.
    std::memset(buffer, 0, kHostStampFrameBytes);
    CopyOut(stored, buffer, kHostStampFrameBytes);
    // Set only once the data is found, so a nonzero frame always comes with an answer of 1.
    if (frame) {
        *frame = found;
    }
    return 1;
}

// Reads 264 bytes from `data` and checks neither type nor kind; HostFindStampFrame finds the data
// only on a composite of kind 621.
int64_t HostSetStampFrameInfo(const void* data, uint64_t composite) {
    if (!data || !composite) {
        return 0;
    }
    return Write(kHostOwnerGroup, composite, kHostStampFrameId, "EStamp_Frame_Info", data, kHostStampFrameBytes);
}
