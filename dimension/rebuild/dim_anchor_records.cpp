// The anchor, change and arc-line records on a rebuilt dimension's group. Anchors are fixed-width
// texts under their names; the change and arc-line records are byte images copied no further than
// the stored length, so a short record never reads past its data.
#include "dimension/rebuild/dim_anchor_records.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_fixed_text.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_list.h"

namespace {

constexpr size_t kStoredTextLimit = 511;
constexpr const char* kChangeNames[2] = {"DelInfoAfterChange1", "DelInfoAfterChange2"};
constexpr const char* kArcLineName = "SxfArcDimLine";

bool IsGroup(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    return element != 0 && HostReadEntity(element, 0, record) != nullptr &&
           host_record::Type(record) == host_record::kGroup;
}

bool HasRecord(uint16_t ownerKind, uint64_t owner, const char* name) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kDimBlobRecordId, name);
    return HostGetExtAttr(ownerKind, owner, &request).count > 0;
}

// The record carries only the address and length of the data, so the buffer must stay alive until
// the host call returns.
int32_t Write(uint16_t ownerKind, uint64_t owner, const char* name, const void* data, size_t length) {
    HostExtAttrRecord record = HostMakeExtAttrRecord(kDimBlobRecordId, name);
    record.length = static_cast<int32_t>(length);
    record.data = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
    return static_cast<int32_t>(HostSetExtAttr(ownerKind, owner, &record));
}

// Copies the stored bytes of the named record, at most `capacity`; false when there is none.
bool ReadBytes(uint16_t ownerKind, uint64_t owner, const char* name, void* out, size_t capacity) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kDimBlobRecordId, name);
    const HostExtAttrResult result = HostGetExtAttr(ownerKind, owner, &request);
    if (result.count <= 0 || result.stored == 0) return false;
    HostExtAttrRecord stored;
    // The stored value is the address of a record header. The header is copied out first, and its
    // own data field then leads to the bytes.
    std::memcpy(&stored, reinterpret_cast<const void*>(result.stored), sizeof stored);
    // A record without bytes still answers true and leaves `out` as it was. A short one overwrites
    // only the front: 20 stored bytes for a 52-byte block leave the last 32 as the caller set
    // them, so callers must initialise the buffer.
    if (stored.length > 0 && stored.data != 0) {
        const size_t length = std::min(capacity, static_cast<size_t>(stored.length));
        std::memcpy(out, reinterpret_cast<const void*>(stored.data), length);
    }
    return true;
}

void Delete(uint16_t ownerKind, uint64_t owner, const char* name) {
    const HostExtAttrRecord record = HostMakeExtAttrRecord(kDimBlobRecordId, name);
    HostDeleteExtAttr(ownerKind, owner, &record);
}

// The data of a listed record as text: at most 511 characters, cut at its stored length and at
// its first zero.
std::string StoredText(int64_t item) {
    HostExtAttrRecord stored;
    std::memcpy(&stored, reinterpret_cast<const void*>(item), sizeof stored);
    if (stored.length <= 0 || stored.data == 0) return {};
    const auto* bytes = reinterpret_cast<const char*>(stored.data);
    const size_t length = std::min(kStoredTextLimit, static_cast<size_t>(stored.length));
    // strnlen stops at the first zero but never looks past the stored length, so the data needs no
    // closing zero.
    return std::string(bytes, strnlen(bytes, length));
}

}  // namespace

// The columns are 2, 2, 24, 24, 2, 2 and 12 wide, 68 in all, and start at 0, 2, 4, 28, 52, 54 and
// 56. DimReadAnchorRecord cuts the text at these same offsets, so a width changed here must be
// changed there too.
void DimFormatAnchorText(char out[kDimAnchorTextBytes], const char* name, uint16_t code, GeoPoint point, uint16_t first,
                         uint16_t second, double value) {
    std::string text;
    DimFormatFixedText(text, name, 2);
    DimFormatFixedInt(text, code, 2);
    DimFormatFixedDouble(text, point.x, 24);
    DimFormatFixedDouble(text, point.y, 24);
    DimFormatFixedInt(text, first, 2);
    DimFormatFixedInt(text, second, 2);
    DimFormatFixedDouble(text, value, 12);
    // Padding or cutting to exactly 68 characters guarantees that the copy below has enough source
    // bytes. The result has no closing zero and must be handled by its length.
    text.resize(kDimAnchorTextBytes, ' ');
    std::memcpy(out, text.data(), kDimAnchorTextBytes);
}

int32_t DimWriteAnchorRecord(uint64_t group, GeoPoint* base, GeoPoint point, uint16_t first, uint16_t second,
                             double value, const char* name, uint16_t code) {
    *base = GeoPoint{0, 0};
    if (!IsGroup(group)) return 0;
    char text[kDimAnchorTextBytes];
    DimFormatAnchorText(text, name, code, GeoPoint{point.x - base->x, point.y - base->y}, first, second, value);
    // The old record is removed first so that the name stands for one anchor. The reader takes the
    // last match, and a leftover would compete with the new one.
    if (HasRecord(kHostOwnerGroup, group, name)) Delete(kHostOwnerGroup, group, name);
    return Write(kHostOwnerGroup, group, name, text, sizeof text);
}

int32_t DimReadAnchorRecord(uint64_t group, GeoPoint* base, GeoPoint* point, int32_t* first, int32_t* second,
                            double* value, const char* name, uint16_t code) {
    if (!IsGroup(group)) return 0;
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kDimBlobRecordId, "");
    const HostExtAttrResult result = HostGetExtAttr(kHostOwnerGroup, group, &request);
    // This return comes before any output is touched, base included, so the caller's values
    // survive when the group has no such record.
    if (result.count <= 0 || result.stored == 0) return 0;
    *base = GeoPoint{0, 0};
    // Only the first two characters of the name take part, matching the two-character name column.
    const std::string wanted(name, strnlen(name, 2));
    // Here the stored value is used as a host list of records, whereas ReadBytes uses it as the
    // address of a single one.
    const uint64_t list = result.stored;
    HostRewindEntityList(list);
    for (int64_t item = HostNextListEntity(list); item != 0 && item != -1; item = HostNextListEntity(list)) {
        const std::string text = StoredText(item);
        // Name and code must both match, so an "A1" written with another code is passed over.
        // There is no break after a match, which is how a later record wins over an earlier one.
        if (text.compare(0, 2, wanted) != 0 || DimParseFixedInt(text, 2, 4) != code) continue;
        *point = GeoPoint{base->x + DimParseFixedDouble(text, 4, 28), base->y + DimParseFixedDouble(text, 28, 52)};
        *first = DimParseFixedInt(text, 52, 54);
        *second = DimParseFixedInt(text, 54, 56);
        *value = DimParseFixedDouble(text, 56, 68);
    }
    // Nothing returns between the rewind and this point, so the iteration is ended and the list
    // freed however many records matched.
    HostEndListIteration(list);
    HostFreeEntityList(list);
    return 1;
}

int32_t DimDeleteAnchorRecords(uint64_t group) {
    if (!IsGroup(group)) return 0;
    for (const char* name : {"A1", "A2", "B1", "B2", "C1", "D1", "D2", kChangeNames[0], kChangeNames[1]}) {
        // Each name is probed before deletion, so missing records are no error and a group without
        // anchors also answers 1.
        if (HasRecord(kHostOwnerGroup, group, name)) Delete(kHostOwnerGroup, group, name);
    }
    return 1;
}

int32_t DimDeleteGroupRecords(uint64_t group) { return DimDeleteAnchorRecords(group); }

// Unlike the anchor functions, this does not check that the element is a group; the caller must
// pass one.
int32_t DimWriteChangeInfo(uint64_t group, int32_t which, const DimExtensionBlock& block) {
    return Write(kHostOwnerGroup, group, kChangeNames[which == 1 ? 0 : 1], &block, sizeof block);
}

// The block is overlaid, not cleared. BreakPiece relies on this: it passes a block already filled
// from the drawn extension line, and whatever the record does not cover keeps those values.
int32_t DimReadChangeInfo(uint64_t group, int32_t which, DimExtensionBlock* block) {
    return ReadBytes(kHostOwnerGroup, group, kChangeNames[which == 1 ? 0 : 1], block, sizeof *block) ? 1 : 0;
}

// This record belongs to the arc entity, not to its group, so reading must use the same owner kind
// to find it.
int32_t DimWriteArcLineRecord(uint64_t arc, const DimArcLineRecord& data) {
    return Write(kHostOwnerEntity, arc, kArcLineName, &data, sizeof data);
}

int32_t DimReadArcLineRecord(uint64_t arc, DimArcLineRecord* data) {
    return ReadBytes(kHostOwnerEntity, arc, kArcLineName, data, sizeof *data) ? 1 : 0;
}

int32_t DimGetAngularAnchorFlag() { return 1; }
