// The value and group records: fixed-width texts under id 10035 written and read through the host's
// named attributes, the last listed record taken, element ids asked of the host and never a
// handle stored. Every field accessor reads the record, changes it and writes it back.
#include "dimension/text/dim_value_group_records.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/attributes/dim_attribute_set.h"
#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/parts/dim_element_ops.h"
#include "dimension/rebuild/dim_rebuild_state.h"
#include "dimension/text/dim_auxiliary_records.h"
#include "dimension/text/dim_fixed_text.h"
#include "dimension/text/dim_measure.h"
#include "dimension/text/dim_text_chars.h"
#include "dimension/text/dim_text_state.h"
#include "dimension/tolerance/dim_tolerance_common.h"
#include "dimension/tolerance/dim_tolerance_state.h"
#include "host/host_attr_search.h"
#include "host/host_coordinates.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_ext_attr.h"
#include "host/host_group.h"
#include "host/host_layers.h"
#include "host/host_list.h"
#include "host/host_settings.h"
#include "host/host_tolerance.h"

namespace {

using namespace host_record;

// Data about a dimension is kept as text attached to its elements and groups: value records on the
// dimension texts, group records on the group headers, and single part values on members. Writers
// append fields in a fixed order and readers cut them at the same positions, so both sides must
// change together. Some fields depend on the category or dimension type, which is read from the
// host's record. Several inputs, such as the next scale or second value, wait in shared module
// state until a write takes them up, and every value record read that finds a record updates the
// old-form flag there.
constexpr const char* kOldName = "V2.5-1-01";
// On a text the first name marks the old form and this one the current form. On a group the first
// name is the usual one, and this one is used when the type 9 naming flag is set.
constexpr const char* kNewName = "V2.5-1-02";
// Byte offsets of 16-bit words in the group's header record.
constexpr size_t kGroupDimensionType = 32, kGroupPrecision = 46, kGroupArcWord = 50;
constexpr uint16_t kFrameLineKind = 399;

// The module reset assigns over the same object, so this reference stays valid after it.
DimTextModuleState::Records& g_state = DimTextModule().records;

bool ReadRecord(uint64_t element, uint8_t (&record)[kHostEntityRecordBytes]) {
    return element != 0 && HostReadEntity(element, 0, record) != nullptr;
}

// The records of an id on an owner as the host lists them for an empty name: their names and
// the data of the last one. False when there is none.
bool RecordsOfId(uint16_t ownerKind, uint64_t owner, uint32_t id, std::vector<std::string>* names, std::string* data) {
    const HostExtAttrRecord request = HostMakeExtAttrRecord(id, "");
    const HostExtAttrResult result = HostGetExtAttr(ownerKind, owner, &request);
    if (result.count <= 0 || result.stored == 0) {
        return false;
    }
    const uint64_t list = result.stored;
    HostRewindEntityList(list);
    for (int64_t item = HostNextListEntity(list); item != 0; item = HostNextListEntity(list)) {
        // Each list item is the address of a record. It is copied out, along with its name and
        // data, before the list is freed.
        HostExtAttrRecord stored;
        std::memcpy(&stored, reinterpret_cast<const void*>(item), sizeof stored);
        // The length is bounded because a name may fill its field without a terminator.
        names->push_back(std::string(stored.name, strnlen(stored.name, sizeof stored.name)));
        const auto* bytes = reinterpret_cast<const char*>(stored.data);
        *data = bytes != nullptr && stored.length > 0 ? std::string(bytes, static_cast<size_t>(stored.length)) : "";
    }
    HostEndListIteration(list);
    HostFreeEntityList(list);
    return !names->empty();
}

bool HasName(const std::vector<std::string>& names, const char* name) {
    for (const std::string& n : names) {
        if (n == name) return true;
    }
    return false;
}

// Deleting first makes this a replacement of the record with that name; records under the other
// name are left alone. The record holds only the address of the text, which must therefore live
// until the host call returns.
int32_t WriteNamedText(uint16_t ownerKind, uint64_t owner, const char* name, const std::string& text) {
    HostExtAttrRecord record = HostMakeExtAttrRecord(kDimValueRecordId, name);
    HostDeleteExtAttr(ownerKind, owner, &record);
    record.length = static_cast<int32_t>(text.size());
    record.data = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text.c_str()));
    return static_cast<int32_t>(HostSetExtAttr(ownerKind, owner, &record));
}

// A group answers itself and a member its owner, so callers may pass either. An unreadable element
// gives 0.
uint64_t GroupOf(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    if (!ReadRecord(element, record)) {
        return 0;
    }
    return Type(record) == kGroup ? element : HostGetOwnerGroup(element);
}

// Answers 0 for an unreadable element or one that is no group, which a caller cannot tell from a
// stored 0.
uint16_t GroupWord(uint64_t group, size_t offset) {
    uint8_t record[kHostEntityRecordBytes];
    return ReadRecord(group, record) && Type(record) == kGroup ? Get<uint16_t>(record, offset) : 0;
}

// Stored -1, -2 and -3 become the codes 10, 11 and 12 for rounding to tens, hundreds and
// thousands, for example 9 - (-2) = 11. Other codes pass unchanged.
int32_t PrecisionFromStored(int32_t precision) {
    return precision <= -1 && precision >= -3 ? 9 - precision : precision;
}

// The tolerance texts and frame lines of a group whose records carry no ids.
void TakeMembers(DimValueRecord* record, uint64_t group, bool frames, bool tolerance) {
    std::string sign;
    // The sign is compared as two bytes. If fewer are available the comparison below is skipped
    // and the flag becomes 0.
    if (tolerance) {
        const DimSignText plusMinus;
        sign.assign(plusMinus.Get(), strnlen(plusMinus.Get(), 2));
    }
    int32_t frameCount = 0;
    HostMemberWalk walk(group);
    for (uint64_t member = walk.Next(); member != 0; member = walk.Next()) {
        uint8_t m[kHostEntityRecordBytes];
        if (!ReadRecord(member, m)) continue;
        const uint16_t kind = Get<uint16_t>(m, kKind);
        // The first four frame lines in member order are taken; further ones are ignored so that
        // the array is not overrun.
        if (frames && Type(m) == kLine && kind == kFrameLineKind && frameCount < 4) {
            record->frames[frameCount++] = member;
        }
        if (!tolerance || Type(m) != kText) continue;
        // Kinds 101 and 103 fill the upper text, 102 and 104 the lower one. If several members
        // share a slot, the last one walked stays. Only kind 101 sets the tolerance flag, by
        // whether its text begins with the plus-minus sign.
        switch (kind) {
            case 101: {
                record->upperText = member;
                const char* text = Text(m);
                record->toleranceFlag =
                    text != nullptr && sign.size() == 2 && std::strncmp(text, sign.c_str(), 2) == 0 ? 1 : 0;
                break;
            }
            case 103:
                record->upperText = member;
                break;
            case 102:
            case 104:
                record->lowerText = member;
                break;
            case 105:
                record->fitClassText = member;
                break;
            default:
                break;
        }
    }
}

// A field accessor: read, change, write back; 0 when the record cannot be read outside old form.
template <typename Change>
int32_t ChangeRecord(uint64_t element, Change change) {
    DimValueRecord record{};
    record.element = element;
    // A failed read is accepted only while the old-form flag is set. The change then starts from a
    // default record, and the write stores it under the old name and clears the flag.
    if (!DimReadValueRecord(&record)) {
        if (g_state.oldForm == 0) {
            return 0;
        }
        record = DimValueRecord{};
        record.element = element;
    }
    change(record);
    return DimStoreValueRecord(&record);
}

}  // namespace

// Decides whether a value record carries element ids. Reader and writer both ask it, and they have
// to agree: if a category were linear for one side only, every field behind the first id would
// shift by twelve bytes or more.
int32_t DimIsLinearFamily(int32_t category) {
    switch (category) {
        case 1:
        case 5:
        case 6:
        case 7:
        case 9:
        case 10:
        case 12:
        case 13:
        case 14:
            return 1;
        default:
            return 0;
    }
}

// The element's own handle asks the host for the element's id; a host that keeps the handle
// instead gives no id (a handle never goes into a record).
int64_t DimElementId(uint64_t element) {
    if (element == 0) {
        return 0;
    }
    const auto handle = static_cast<int64_t>(element);
    // The handle is offered as the attribute's value, then read back. Anything the host puts in
    // its place is taken as the id, while the handle returned unchanged counts as no id.
    HostSetNumberedAttribute(element, 0, 1, handle);
    const int64_t id = HostGetNumberedAttribute(element, 0, 1);
    // The upper limit is the largest number that fits the twelve-byte id field.
    return id == kHostAttributeUnset || id == handle || id <= 0 || id > 999999999999 ? 0 : id;
}

// The search covers the id alone, so a hit is accepted only when it has the same owner group as
// the asking element. An id found only in other groups gives 0.
uint64_t DimFindElementById(uint64_t element, int64_t id) {
    if (id == 0 || element == 0) {
        return 0;
    }
    const uint64_t owner = HostGetOwnerGroup(element);
    const uint64_t list = HostSearchByAttribute1(static_cast<int32_t>(id));
    if (list == 0) {
        return 0;
    }
    uint64_t found = 0;
    HostRewindEntityList(list);
    // The walk ends at the first match; the iteration is ended and the list freed whether or not
    // something was found.
    for (int64_t entity = HostNextListEntity(list); entity != 0 && found == 0; entity = HostNextListEntity(list)) {
        if (HostGetOwnerGroup(static_cast<uint64_t>(entity)) == owner) {
            found = static_cast<uint64_t>(entity);
        }
    }
    HostEndListIteration(list);
    HostFreeEntityList(list);
    return found;
}

// ---- value records ----

int32_t DimWriteValueRecord(uint64_t element, int32_t precision, double value, int32_t manual) {
    DimValueRecord record{};
    record.element = element;
    uint8_t text[kHostEntityRecordBytes];
    if (!ReadRecord(element, text)) {
        return 0;
    }
    const int32_t category = DimGetKindCategory(Get<uint16_t>(text, kKind));
    // When the layer's group scale differs from the current one by more than 1e-7, the record is
    // marked manual whatever the caller passed. Category 3 is exempt.
    if (category != 3 && std::fabs(HostGetLayerGroupScale(Layer(text)) - HostGetCurrentGroupScale()) > 1e-7) {
        manual = 1;
    }
    int32_t zero = 0, stored = 0, terminator = 0, style = 0, count = 0, grouping = 0, unit = 0;
    double height = 0;
    DimGetAttributeSettings(0, &zero, &stored, &terminator, &style, &height, &count, &grouping, &unit);
    record.grouping = grouping;
    record.zeroSuppression = zero;
    record.precision = precision;
    record.value = value;
    record.manual = manual;
    // Only category 4 has a second value. It comes from the module state, where
    // DimWriteValueRecordWithSecond leaves it; it is not cleared after use, so it stays in force
    // for later writes.
    record.second = category == 4 ? g_state.nextSecond : 0;
    DimGetSettingsLength(1, &record.textGap);
    if (!DimWriteValueRecordText(&record)) {
        return 0;
    }
    // The element becomes the current text only after its record has been stored.
    DimSetCurrentText(element);
    return 1;
}

int32_t DimWriteValueRecordWithSecond(uint64_t element, int32_t precision, double value, double second,
                                      int32_t manual) {
    // Must be set before the call below, which picks it up from the module state.
    g_state.nextSecond = second;
    return DimWriteValueRecord(element, precision, value, manual);
}

int32_t DimStoreValueRecord(const DimValueRecord* record) {
    const DimValueRecord copy = *record;
    return DimWriteValueRecordText(&copy);
}

// Writes the fields in the order DimReadValueRecord reads them. Without a second value, value and
// gap fill bytes 0 to 35, precision 36 and 37, the five flags 38 to 42, and the tolerance kind
// stands at 43 when no frame ids come between. A second value moves everything behind the first by
// 24. The old-form flag selects the name and is used up by the write.
int32_t DimWriteValueRecordText(const DimValueRecord* record) {
    uint8_t text[kHostEntityRecordBytes];
    if (!ReadRecord(record->element, text)) {
        return 0;
    }
    const int32_t category = DimGetKindCategory(Get<uint16_t>(text, kKind));
    const bool linear = DimIsLinearFamily(category) != 0;
    const bool old = g_state.oldForm != 0;
    double value = record->value, second = record->second;
    // Lengths are converted to the stored form by the text's layer, on local copies so the
    // caller's record is unchanged. The old form is written unconverted.
    if (!old) {
        HostLengthToStored(Layer(text), &value);
        HostLengthToStored(Layer(text), &second);
    }
    std::string data;
    DimFormatFixedDouble(data, value, 24);
    if (category == 4) {
        DimFormatFixedDouble(data, second, 24);
    }
    DimFormatFixedDouble(data, record->textGap, 12);
    DimFormatFixedInt(data, record->precision, 2);
    // The order of this list is part of the record's layout: grouping, zero suppression, manual,
    // parentheses, frame lines.
    for (int32_t flag :
         {record->grouping, record->zeroSuppression, record->manual, record->parentheses, record->frameLines}) {
        DimFormatFixedInt(data, flag, 1);
    }
    // Other categories store just the flag, and the reader finds their frame lines by walking the
    // group.
    if (record->frameLines != 0 && linear) {
        for (uint64_t frame : record->frames) DimFormatFixedInt(data, DimElementId(frame), 12);
    }
    // Kind 0 ends the record here, kind 1 adds the flag and the text ids, and from kind 2 the fit
    // fields follow.
    DimFormatFixedInt(data, record->toleranceKind, 1);
    if (record->toleranceKind != 0) {
        DimFormatFixedInt(data, record->toleranceFlag, 1);
        if (linear) {
            DimFormatFixedInt(data, DimElementId(record->upperText), 12);
            DimFormatFixedInt(data, DimElementId(record->lowerText), 12);
        }
    }
    if (record->toleranceKind >= 2) {
        // The buffer is one byte longer than the field and zeroed, so the text is terminated even
        // when the class fills its field. The table name below is handled the same way.
        char fitClass[sizeof record->fitClass + 1] = {};
        std::memcpy(fitClass, record->fitClass, sizeof record->fitClass);
        DimFormatFixedText(data, fitClass, 4);
        if (linear) {
            DimFormatFixedInt(data, DimElementId(record->fitClassText), 12);
        }
        char table[sizeof record->tableFile + 1] = {};
        std::memcpy(table, record->tableFile, sizeof record->tableFile);
        // An empty table name is replaced by the current one in the stored text only. The name has
        // no fixed width and so has to be the last field.
        if (table[0] == 0) {
            char current[20];
            DimGetFitTableFileName(current);
            data += current;
        } else {
            data += table;
        }
    }
    if (old) {
        const HostExtAttrRecord oldRecord = HostMakeExtAttrRecord(kDimValueRecordId, kOldName);
        HostDeleteExtAttr(kHostOwnerEntity, record->element, &oldRecord);
    }
    const int32_t written = WriteNamedText(kHostOwnerEntity, record->element, old ? kOldName : kNewName, data);
    // The flag counts for a single write; the next record goes out in the current form unless the
    // flag is set again.
    if (old) {
        g_state.oldForm = 0;
    }
    return written;
}

// The element is the input and the rest of the record is output, reset before the first check, so
// a failed read leaves defaults and not old contents. A read that finds a record sets the old-form
// flag from the names found and also leaves a copy in the module state.
int32_t DimReadValueRecord(DimValueRecord* record) {
    const uint64_t element = record->element;
    *record = DimValueRecord{};
    record->element = element;
    uint8_t text[kHostEntityRecordBytes];
    if (!ReadRecord(element, text)) {
        return 0;
    }
    const int32_t category = DimGetKindCategory(Get<uint16_t>(text, kKind));
    const bool linear = DimIsLinearFamily(category) != 0;
    std::vector<std::string> names;
    std::string data;
    // Returning before the flag is touched keeps the old-form mode set earlier. ChangeRecord,
    // DimValueRecordState and DimGetZeroSuppression look at it after a failed read.
    if (!RecordsOfId(kHostOwnerEntity, element, kDimValueRecordId, &names, &data)) {
        return 0;
    }
    const uint64_t group = HostGetOwnerGroup(element);
    g_state.oldForm = HasName(names, kOldName) ? 1 : 0;
    const bool old = g_state.oldForm != 0;
    size_t at = 0;
    // Both readers advance the shared position, so the order of the calls below is the record's
    // layout. A field must be read even when its value is replaced later.
    const auto number = [&](size_t width) {
        const double v = DimParseFixedDouble(data, at, static_cast<long>(at + width));
        at += width;
        return v;
    };
    const auto integer = [&](size_t width) {
        const int32_t v = DimParseFixedInt(data, at, static_cast<long>(at + width));
        at += width;
        return v;
    };
    record->value = number(24);
    record->second = category == 4 ? number(24) : 0;
    if (!old) {
        HostLengthFromStored(Layer(text), &record->value);
        HostLengthFromStored(Layer(text), &record->second);
    } else {
        // Old-form values are not trusted: they are measured again from the geometry.
        DimMeasureValue(element, &record->value, &record->second, 2);
        // Set again after the measuring call, so that it is 1 here whatever that call does to the
        // shared state.
        g_state.oldForm = 1;
    }
    record->textGap = number(12);
    int32_t precision = integer(2);
    // An old record with precision 0 or less takes the word from its group's header, which is 0
    // when there is no group. The mapping of negative codes comes after this.
    if (old && precision <= 0) {
        precision = GroupWord(group, kGroupPrecision);
    }
    record->precision = PrecisionFromStored(precision);
    record->grouping = integer(1);
    record->zeroSuppression = integer(1);
    record->manual = integer(1);
    record->parentheses = integer(1);
    record->frameLines = integer(1);
    if (record->frameLines != 0 && linear) {
        // An id whose element is gone, or now belongs to another group, gives 0, so callers must
        // expect empty entries.
        for (uint64_t& frame : record->frames) frame = DimFindElementById(element, integer(12));
    }
    record->toleranceKind = integer(1);
    if (record->toleranceKind != 0) {
        record->toleranceFlag = integer(1);
        if (linear) {
            record->upperText = DimFindElementById(element, integer(12));
            record->lowerText = DimFindElementById(element, integer(12));
        }
    }
    if (record->toleranceKind >= 2) {
        DimCopyCut(record->fitClass, DimParseFixedText(data, at, static_cast<long>(at + 4)).c_str(), 4);
        at += 4;
        if (linear) {
            record->fitClassText = DimFindElementById(element, integer(12));
        }
        // The end position -1 takes everything that is left, matching the writer, which puts the
        // name last without padding.
        DimCopyCut(record->tableFile, DimParseFixedText(data, at, -1).c_str(), 15);
    }
    // No ids were stored for these categories, so the parts are looked up among the group's
    // members, and only those the record announces.
    if (!linear && group != 0) {
        TakeMembers(record, group, record->frameLines != 0, record->toleranceKind != 0);
    }
    g_state.last = *record;
    return 1;
}

// The answer concerns the current name and the output the old one, each asked separately, so both
// can be 1. Groups and other elements are asked under different owner kinds. The old-form flag is
// not changed.
int32_t DimHasValueRecord(uint64_t element, int32_t* old) {
    uint8_t record[kHostEntityRecordBytes];
    const uint16_t kind = ReadRecord(element, record) && Type(record) == kGroup ? kHostOwnerGroup : kHostOwnerEntity;
    const auto exists = [&](const char* name) {
        const HostExtAttrRecord request = HostMakeExtAttrRecord(kDimValueRecordId, name);
        return HostGetExtAttr(kind, element, &request).count > 0;
    };
    *old = exists(kOldName) ? 1 : 0;
    return exists(kNewName) ? 1 : 0;
}

// Accepts a record under any name of this id, and neither decodes it nor touches the old-form
// flag.
int32_t DimHasAnyValueRecord(uint64_t element) {
    std::vector<std::string> names;
    std::string data;
    return RecordsOfId(kHostOwnerEntity, element, kDimValueRecordId, &names, &data) ? 1 : 0;
}

int32_t DimValueRecordState(uint64_t element) {
    DimValueRecord record{};
    record.element = element;
    if (DimReadValueRecord(&record)) {
        return 1;
    }
    // Without a readable record the answer is 0 while old-form mode is on and 2 otherwise. The
    // failed read leaves that mode as it was, so the result depends on what was set or read
    // before.
    return g_state.oldForm == 1 ? 0 : 2;
}

int32_t DimHasCurrentValueRecord(uint64_t element) {
    DimValueRecord record{};
    record.element = element;
    // The read has to come first, because it sets the flag tested behind it.
    return DimReadValueRecord(&record) && g_state.oldForm == 0 ? 1 : 0;
}

int32_t DimSetValueRecordManual(uint64_t element, int32_t flag) {
    return ChangeRecord(element, [flag](DimValueRecord& r) { r.manual = flag; });
}

int32_t DimGetValueRecordManual(uint64_t element, int32_t* flag) {
    DimValueRecord record{};
    record.element = element;
    const int32_t read = DimReadValueRecord(&record);
    *flag = read ? record.manual : 0;
    return read;
}

int32_t DimSetValueRecordParentheses(uint64_t element, int32_t flag) {
    return ChangeRecord(element, [flag](DimValueRecord& r) { r.parentheses = flag; });
}

int32_t DimSetValueRecordValues(uint64_t element, double value, double second) {
    return ChangeRecord(element, [=](DimValueRecord& r) {
        r.value = value;
        // A negative second value means that the stored one is kept. Clearing the manual flag is
        // what sets this function apart from the Keep variant below.
        if (second >= 0) r.second = second;
        r.manual = 0;
    });
}

int32_t DimSetValueRecordValuesKeep(uint64_t element, double value, double second) {
    return ChangeRecord(element, [=](DimValueRecord& r) {
        r.value = value;
        if (second >= 0) r.second = second;
    });
}

// The read maps stored codes to 10, 11 and 12, so the precision given here is in that same form.
int32_t DimSetValueRecordFormat(uint64_t element, int32_t precision, int32_t zeroSuppression, int32_t grouping) {
    return ChangeRecord(element, [=](DimValueRecord& r) {
        r.precision = precision;
        r.zeroSuppression = zeroSuppression;
        r.grouping = grouping;
    });
}

int32_t DimGetZeroSuppression(uint64_t element, int32_t* mode) {
    DimValueRecord record{};
    record.element = element;
    if (DimReadValueRecord(&record)) {
        *mode = record.zeroSuppression >= 3 ? record.zeroSuppression - 3 : record.zeroSuppression;
        return 1;
    }
    // The answer stays 0, but the host's current setting is supplied as a default. In old-form
    // mode the output is not written at all, so the caller must have given it a value.
    if (g_state.oldForm == 0) {
        *mode = dim_set::Get<uint16_t>(DimReadHostAttributes().block102, dim_set::kZeroSuppression);
    }
    return 0;
}

int32_t DimGetValueAndSecond(uint64_t element, double* value, double* second) {
    DimValueRecord record{};
    record.element = element;
    const int32_t read = DimReadValueRecord(&record);
    *value = read ? record.value : 0;
    *second = read ? record.second : 0;
    return read;
}

double DimGetChainBaseValue(uint64_t group) {
    HostMemberWalk walk(group);
    // The first member is passed over without being looked at.
    walk.Next();
    for (uint64_t member = walk.Next(); member != 0; member = walk.Next()) {
        uint8_t m[kHostEntityRecordBytes];
        if (!ReadRecord(member, m) || Type(m) != kText) continue;
        const uint16_t kind = Get<uint16_t>(m, kKind);
        // The first text of kind 170 or 370 decides. If its record cannot be read, the base is 0
        // and the walk goes no further. Reading it also replaces the last record in the module
        // state.
        if (kind == 170 || kind == 370) {
            DimValueRecord record{};
            record.element = member;
            return DimReadValueRecord(&record) ? record.value : 0;
        }
    }
    return 0;
}

// ---- group records ----

int32_t DimWriteGroupRecord(uint64_t group) {
    if (group == 0) {
        return 0;
    }
    DimGroupRecord record{};
    record.group = group;
    // Batch and rebuild modes store unit 0 and do not ask for the current unit.
    record.unit = DimGetBatchMode() != 0 || DimIsRebuildMode() ? 0 : DimGetUnitCode(group);
    double length = 0;
    DimGetSettingsLength(4, &length);
    // The setting arrives as a floating-point length and its fraction is cut off: 3.0 is stored as
    // 3.
    record.terminatorType = static_cast<int32_t>(length);
    DimGetSettingsLength(2, &length);
    record.gap = length;
    DimGetSettingsLength(3, &length);
    record.overshoot = length;
    record.scale = g_state.nextGroupScale;
    switch (GroupWord(group, kGroupDimensionType)) {
        case 9:
            // Makes the text writer below choose the second name. The two values must have been
            // left by DimSetType9Values beforehand.
            g_state.type9Naming = 1;
            record.type9[0] = g_state.type9[0];
            record.type9[1] = g_state.type9[1];
            break;
        case 12: {
            int32_t form = 0, sortNo = 0, maxCount = 0, arrowNo = 0, centre = 0;
            double distance = 0;
            DimGetMultiConfig(&form, &sortNo, &maxCount, &distance, &arrowNo, &centre);
            // The offset brings the number into the single digit the record has for it, for
            // example 4032 - 4030 = 2.
            record.sortNo = sortNo - 4030;
            record.maxCount = maxCount;
            record.terminatorType = arrowNo;
            break;
        }
        case 8:
            if (DimGetBatchMode() != 0) {
                record.arcFlag = g_state.batchArcFlag;
            } else {
                int32_t mode = 0;
                DimGetArcLengthArcMode(&mode);
                // Mode 2 is not stored: it becomes 0, and DimGetArcLengthArcFlag recovers it from
                // a bit in the group's header.
                record.arcFlag = mode == 2 ? 0 : mode;
            }
            break;
        default:
            break;
    }
    // A scale set by DimSetNextGroupScale counts for one group; later groups are written with 1
    // again.
    g_state.nextGroupScale = 1.0;
    return DimWriteGroupRecordText(&record);
}

// Every group gets 17 bytes: unit, terminator type, part-value flag and scale. Type 12 adds two
// digits, and types 1, 3 to 10 and 13 add gap and overshoot up to byte 41. Type 9 continues with
// two values of 24 bytes each, type 8 with one digit. DimReadGroupRecord uses these positions as
// fixed numbers.
int32_t DimWriteGroupRecordText(const DimGroupRecord* record) {
    const uint64_t group = record->group;
    uint8_t header[kHostEntityRecordBytes];
    if (!ReadRecord(group, header) || Type(header) != kGroup) {
        return 0;
    }
    const DimGroupRecord r = *record;
    std::string data;
    DimFormatFixedInt(data, r.unit, 2);
    DimFormatFixedInt(data, r.terminatorType, 2);
    DimFormatFixedInt(data, r.partValues, 1);
    DimFormatFixedDouble(data, r.scale, 12);
    const uint16_t type = Get<uint16_t>(header, kGroupDimensionType);
    if (type == 12) {
        DimFormatFixedInt(data, r.sortNo, 1);
        DimFormatFixedInt(data, r.maxCount, 1);
    } else if (type == 1 || (type >= 3 && type <= 10) || type == 13) {
        DimFormatFixedDouble(data, r.gap, 12);
        DimFormatFixedDouble(data, r.overshoot, 12);
        if (type == 9) {
            DimFormatFixedDouble(data, r.type9[0], 24);
            DimFormatFixedDouble(data, r.type9[1], 24);
        } else if (type == 8) {
            DimFormatFixedInt(data, r.arcFlag, 1);
        }
    }
    // The naming flag is taken once and cleared, so a later group is not stored under the second
    // name by mistake.
    const char* name = g_state.type9Naming == 1 ? kNewName : kOldName;
    g_state.type9Naming = 0;
    return WriteNamedText(kHostOwnerGroup, group, name, data);
}

int32_t DimRewriteGroupRecord(const DimGroupRecord* record) {
    // Writes under the name the record was read from. Otherwise a group with the second name would
    // keep its old text and get another one beside it, as only a record of the same name is
    // replaced.
    g_state.type9Naming = record->named02;
    return DimWriteGroupRecordText(record);
}

// Unlike the value record's reader, this one does not reset its argument. Fields the type does not
// have keep the caller's contents, so callers pass a freshly initialised record.
int32_t DimReadGroupRecord(DimGroupRecord* record) {
    const uint64_t group = record->group;
    uint8_t header[kHostEntityRecordBytes];
    if (!ReadRecord(group, header) || Type(header) != kGroup) {
        return 0;
    }
    std::vector<std::string> names;
    std::string data;
    if (!RecordsOfId(kHostOwnerGroup, group, kDimValueRecordId, &names, &data)) {
        return 0;
    }
    // Only ever set here, never cleared; DimRewriteGroupRecord relies on it.
    if (HasName(names, kNewName)) {
        record->named02 = 1;
    }
    record->unit = DimParseFixedInt(data, 0, 2);
    record->terminatorType = DimParseFixedInt(data, 2, 4);
    record->partValues = DimParseFixedInt(data, 4, 5);
    record->scale = DimParseFixedDouble(data, 5, 17);
    const uint16_t type = Get<uint16_t>(header, kGroupDimensionType);
    // Type 14 is answered as not read, although the common fields above have already been filled
    // in.
    if (type == 14) {
        return 0;
    }
    if (type == 12) {
        record->sortNo = DimParseFixedInt(data, 17, 18);
        record->maxCount = DimParseFixedInt(data, 18, 19);
    } else if (type == 1 || (type >= 3 && type <= 10) || type == 13) {
        record->gap = DimParseFixedDouble(data, 17, 29);
        record->overshoot = DimParseFixedDouble(data, 29, 41);
        if (type == 9) {
            record->type9[0] = DimParseFixedDouble(data, 41, 65);
            record->type9[1] = DimParseFixedDouble(data, 65, 89);
        } else if (type == 8) {
            record->arcFlag = DimParseFixedInt(data, 41, 42);
        }
    }
    return 1;
}

int32_t DimSetPartValue(uint64_t element, double value) {
    const uint64_t owner = HostGetOwnerGroup(element);
    if (owner != 0) {
        uint8_t header[kHostEntityRecordBytes];
        if (!ReadRecord(owner, header) || Type(header) != kGroup) {
            return 0;
        }
        DimGroupRecord record{};
        record.group = owner;
        // The result is not checked on purpose of the next step: with no record on the group, the
        // default one is marked and written.
        DimReadGroupRecord(&record);
        // Readers look for values on single members only when this flag is set, so the group is
        // marked before the part's value is stored. A group already marked is not written again.
        if (record.partValues == 0) {
            record.partValues = 1;
            DimRewriteGroupRecord(&record);
        }
    }
    return DimWritePartValue(element, value);
}

int32_t DimGetPartValue(uint64_t element, double* value) {
    std::vector<std::string> names;
    std::string data;
    if (!RecordsOfId(kHostOwnerEntity, element, kDimValueRecordId, &names, &data)) {
        return 0;
    }
    *value = DimParseFixedDouble(data, 0, 12);
    return 1;
}

// Answers 0 both for a stored unit 0 and for an element without a readable group record.
int32_t DimGetGroupUnitCode(uint64_t element) {
    DimGroupRecord record{};
    record.group = GroupOf(element);
    return record.group != 0 && DimReadGroupRecord(&record) ? record.unit : 0;
}

int32_t DimGetGroupScale(uint64_t element, double* scale) {
    *scale = 1;
    // The scale is already 1 at this point, so a caller may multiply by it even when 0 is
    // answered.
    DimGroupRecord record{};
    record.group = GroupOf(element);
    if (record.group == 0 || !DimReadGroupRecord(&record)) {
        return 0;
    }
    *scale = record.scale;
    return 1;
}

int32_t DimSetGroupScale(uint64_t element, double scale) {
    DimGroupRecord record{};
    record.group = GroupOf(element);
    if (record.group == 0 || !DimReadGroupRecord(&record)) {
        return 0;
    }
    record.scale = scale;
    DimRewriteGroupRecord(&record);
    return 1;
}

int32_t DimSetGroupUnitAndScale(uint64_t element, int32_t unit, double scale) {
    DimGroupRecord record{};
    record.group = GroupOf(element);
    // In old-form mode a missing record is no obstacle: one is created from defaults with the unit
    // and scale given. If there is no group, the writer refuses it.
    if (!DimReadGroupRecord(&record) && g_state.oldForm == 0) {
        return 0;
    }
    record.unit = unit;
    record.scale = scale;
    return DimRewriteGroupRecord(&record);
}

int32_t DimGetExtensionGap(uint64_t element, double* gap) {
    const uint64_t owner = element != 0 ? HostGetOwnerGroup(element) : 0;
    uint8_t header[kHostEntityRecordBytes];
    if (!ReadRecord(owner, header) || Type(header) != kGroup) {
        return 0;
    }
    DimGroupRecord record{};
    record.group = owner;
    // A group without a record still succeeds, with the gap of the host's current attributes.
    if (!DimReadGroupRecord(&record)) {
        *gap = dim_set::Get<double>(DimReadHostAttributes().block228, dim_set::kExtensionGap);
        return 1;
    }
    // The lower limit applies to type 3, but once the group has part values it applies only to a
    // part without a value of its own, which falls back to the group's gap.
    bool floor = Get<uint16_t>(header, kGroupDimensionType) == 3;
    double value = record.gap;
    if (record.partValues != 0) {
        floor = !DimGetPartValue(element, &value);
        if (floor) value = record.gap;
    }
    if (floor && !DimIsRebuildMode()) {
        // A gap of 0 at a distance tolerance of 0.01 becomes 0.01. Rebuild mode gets the stored
        // gap unchanged.
        value = std::max(value, HostGetDistanceTolerance());
    }
    *gap = value;
    return 1;
}

// Gives the lengths as stored: no lower limit is applied, and a group without a record fails and
// gets no current settings. The element may be the group itself.
int32_t DimGetExtensionLengths(uint64_t element, double* gap, double* overshoot) {
    DimGroupRecord record{};
    record.group = GroupOf(element);
    if (record.group == 0 || !DimReadGroupRecord(&record)) {
        return 0;
    }
    *gap = record.gap;
    *overshoot = record.overshoot;
    double part = 0;
    // A part's own value replaces the gap alone; the overshoot remains the group's.
    if (record.partValues != 0 && DimGetPartValue(element, &part)) {
        *gap = part;
    }
    return 1;
}

// Element 0 asks for the current setting and succeeds. A group without a readable record also gets
// the current setting but answers 0, and an element without a group leaves the flag unwritten.
int32_t DimGetArcLengthArcFlag(uint64_t element, int32_t* flag) {
    if (element == 0) {
        DimGetArcLengthArcMode(flag);
        return 1;
    }
    DimGroupRecord record{};
    record.group = GroupOf(element);
    if (record.group == 0) {
        return 0;
    }
    if (!DimReadGroupRecord(&record)) {
        DimGetArcLengthArcMode(flag);
        return 0;
    }
    // A stored 1 is final. A stored 0 can stand for mode 0 or 2, and the lowest bit of the header
    // word tells them apart.
    if (record.arcFlag == 1) {
        *flag = 1;
    } else {
        *flag = (GroupWord(record.group, kGroupArcWord) & 1) != 0 ? 2 : 0;
    }
    return 1;
}

int32_t DimIsGroupKind340(uint64_t element) {
    uint8_t header[kHostEntityRecordBytes];
    const uint64_t group = GroupOf(element);
    return ReadRecord(group, header) && Get<uint16_t>(header, kKind) == 340 ? 1 : 0;
}

int32_t DimIsGroupFlagSet(uint64_t element) {
    DimGroupRecord record{};
    record.group = GroupOf(element);
    if (record.group == 0 || !DimReadGroupRecord(&record)) {
        return 0;
    }
    const uint16_t word = GroupWord(record.group, 52);
    // Words above 64 count as not set. Otherwise the second-lowest bit decides: 6 gives 1 and 4
    // gives 0.
    return word > 64 ? 0 : (word >> 1) & 1;
}

// ---- module state ----

void DimSetOldRecordMode(int32_t flag) { g_state.oldForm = flag; }
int32_t DimGetOldRecordMode() { return g_state.oldForm; }
// Has to be called before DimWriteGroupRecord, which uses the scale and sets it back to 1.
void DimSetNextGroupScale(double scale) { g_state.nextGroupScale = scale; }

// The values are kept after a write, so every later type 9 group gets them until they are set
// anew.
void DimSetType9Values(double first, double second) {
    g_state.type9[0] = first;
    g_state.type9[1] = second;
}

void DimGetType9Values(double* first, double* second) {
    *first = g_state.type9[0];
    *second = g_state.type9[1];
}

// Read for type 8 groups in batch mode only; otherwise the current setting is asked.
void DimSetBatchArcFlag(int32_t flag) { g_state.batchArcFlag = flag; }
// Zeroing the element alone marks the copy as belonging to nothing; its other fields keep their
// last contents.
void DimClearLastValueRecord() { g_state.last.element = 0; }
