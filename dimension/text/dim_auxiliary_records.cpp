// The part-value, old-form, format, "DwgDxf" and "RelationDim" records, each written and read as a
// named extended attribute; the format record's extras are kept for the next read.
#include "dimension/text/dim_auxiliary_records.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "dimension/text/dim_fixed_text.h"
#include "dimension/text/dim_text_split.h"
#include "dimension/text/dim_text_state.h"
#include "host/host_drawings.h"
#include "host/host_ext_attr.h"
#include "host/host_list.h"

namespace {

// This refers to the shared text module state, not to data of one element. DimReadFormatRecord and
// DimSetFormatExtras fill it and DimWriteFormatRecord writes it out, so the extras read from one
// element go into the next record written, even on another element.
DimTextModuleState::FormatExtras& g_extras = DimTextModule().formatExtras;

// The part value and the old-form mark share this name and the same id, so writing either one
// replaces the other.
constexpr const char* kOldName = "V2.5-1-01";

// Writes `data` of `length` bytes under the id and name on an element, replacing an existing
// record of that name when `replace` is set.
int32_t WriteRecord(uint16_t ownerKind, uint64_t owner, uint32_t id, const char* name, const void* data, int32_t length,
                    bool replace = true) {
    HostExtAttrRecord record = HostMakeExtAttrRecord(id, name);
    if (replace) {
        HostDeleteExtAttr(ownerKind, owner, &record);
    }
    record.length = length;
    // The record carries the address of the caller's bytes, so the buffer must stay alive until
    // HostSetExtAttr has returned.
    record.data = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(data));
    return static_cast<int32_t>(HostSetExtAttr(ownerKind, owner, &record));
}

int32_t WriteText(uint64_t element, uint32_t id, const char* name, const std::string& text, bool replace = true) {
    // The length leaves out the terminator, so a reader has to go by the stored length.
    return WriteRecord(kHostOwnerEntity, element, id, name, text.c_str(), static_cast<int32_t>(text.size()), replace);
}

}  // namespace

int32_t DimWritePartValue(uint64_t element, double value) {
    std::string text;
    // Twelve decimals are printed and the text is then cut to 12 characters: 1234.5 is stored as
    // "1234.5000000". A magnitude of 999999999 or more is stored as zero.
    DimFormatFixedDouble(text, value, 12);
    return WriteText(element, kDimValueRecordId, kOldName, text);
}

int32_t DimMarkOldValueRecord(uint64_t element) { return WriteText(element, kDimValueRecordId, kOldName, "1"); }

int32_t DimWriteFormatRecord(uint64_t element, int32_t first, int32_t second, int32_t third, int32_t fourth,
                             int32_t replace) {
    if (replace == 1) {
        const HostExtAttrRecord all = HostMakeExtAttrRecord(kDimFormatRecordId, "");
        HostDeleteExtAttr(kHostOwnerEntity, element, &all);
    }
    std::string text;
    // The order must match the offsets in DimReadFormatRecord, with the extras at 2 and 6. The
    // width is only a minimum, so each value has to lie between -9 and 99; a third character would
    // shift the fields after it. The values 3, 0, 1, 0, 2, 12 give " 3 0 1 0 212".
    for (int32_t value : {first, g_extras.first, second, g_extras.second, third, fourth}) {
        char field[16];
        std::snprintf(field, sizeof field, "%2d", static_cast<int>(value));
        text += field;
    }
    char name[8];
    std::snprintf(name, sizeof name, "%1d-%1d", 1, 0);
    return WriteText(element, kDimFormatRecordId, name, text, false);
}

int32_t DimReadFormatRecord(uint64_t element, int32_t* first, int32_t* second, int32_t* third, int32_t* fourth) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(kDimFormatRecordId, "");
    const HostExtAttrResult result = HostGetExtAttr(kHostOwnerEntity, element, &request);
    // Without a record the outputs and the module's extras keep their earlier values.
    if (result.count <= 0 || result.stored == 0) {
        return 0;
    }
    std::string data;
    HostRewindEntityList(result.stored);
    for (int64_t item = HostNextListEntity(result.stored); item != 0; item = HostNextListEntity(result.stored)) {
        HostExtAttrRecord stored;
        std::memcpy(&stored, reinterpret_cast<const void*>(item), sizeof stored);
        const auto* bytes = reinterpret_cast<const char*>(stored.data);
        // The bytes are copied into the string because the list is freed before the fields are
        // parsed. With several records the last one in the list counts.
        data = bytes != nullptr && stored.length > 0 ? std::string(bytes, static_cast<size_t>(stored.length)) : "";
    }
    HostEndListIteration(result.stored);
    HostFreeEntityList(result.stored);
    // A field that a short record does not reach in full reads as 0; with 8 bytes, third and
    // fourth are 0.
    const auto field = [&data](size_t from, size_t needed) {
        return data.size() >= needed ? DimParseFixedInt(data, from, static_cast<long>(from + 2)) : 0;
    };
    *first = DimParseFixedInt(data, 0, 2);
    if (data.size() > 4) g_extras.first = DimParseFixedInt(data, 2, 4);
    *second = field(4, 6);
    g_extras.second = field(6, 8);
    *third = field(8, 10);
    *fourth = field(10, 12);
    int32_t precision = 0;
    if (DimGetTextPrecision(element, &precision)) {
        *first = precision;
    }
    return 1;
}

// Call this after any DimReadFormatRecord and before the write, since a read replaces the extras.
void DimSetFormatExtras(int32_t first, int32_t second) {
    g_extras.first = first;
    g_extras.second = second;
}

// The data must hold at least 76 bytes, because the length is fixed.
int32_t DimWriteDwgDxfBlob(uint64_t element, const void* data) {
    return WriteRecord(kHostOwnerEntity, element, kDimBlobRecordId, "DwgDxf", data, kDimDwgDxfBytes, false);
}

int32_t DimReadDwgDxfBlob(uint64_t element, void* data) {
    return HostReadExtAttr(kHostOwnerEntity, element, kDimBlobRecordId, "DwgDxf", data, kDimDwgDxfBytes);
}

int32_t DimNextRelationNumber() {
    const uint64_t drawing = HostGetCurrentDrawing();
    int32_t number = 0;
    // Starting from 0, a drawing without a counter gets number 1; a stored 7 gives 8.
    HostReadExtAttr(kHostOwnerDrawing, drawing, kDimBlobRecordId, "RelationDim", &number, sizeof number);
    ++number;
    WriteRecord(kHostOwnerDrawing, drawing, kDimBlobRecordId, "RelationDim", &number, sizeof number, false);
    return number;
}
