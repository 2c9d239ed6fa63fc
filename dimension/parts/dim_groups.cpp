// Dimension groups handled whole: the texts of a group collected up to the caller's capacity (a
// text that does not fit whole is left out), all parts deleted, the group dissolved.
#include "dimension/parts/dim_groups.h"

#include <cstring>
#include <vector>

#include "dimension/parts/dim_element_ops.h"
#include "host/host_display.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_group.h"

namespace {

using namespace host_record;

bool IsToleranceKind(uint16_t kind) { return kind >= 101 && kind <= 105; }

// The members are gathered into a vector before anything is done with them. The host walk uses the
// current member as its cursor, so deleting a member inside the walk would leave
// HostNextGroupMember without a valid place to go on from.
std::vector<uint64_t> MembersOf(uint64_t group) {
    std::vector<uint64_t> members;
    for (uint64_t m = HostFirstGroupMember(group); m != 0; m = HostNextGroupMember(m)) {
        members.push_back(m);
    }
    return members;
}

// The characters of a value text member, or null for any other member.
const char* ValueTextOf(uint64_t member, uint8_t* record) {
    if (HostReadEntity(member, 0, record) == nullptr || Type(record) != kText ||
        IsToleranceKind(Get<uint16_t>(record, kKind))) {
        return nullptr;
    }
    // A text without characters gives "" rather than null, because null means "not a value text"
    // to both callers. Such a text is therefore still counted.
    const char* text = Text(record);
    return text != nullptr ? text : "";
}

}  // namespace

uint64_t DimGroupOfElement(uint64_t element) {
    uint8_t record[kHostEntityRecordBytes];
    if (element == 0 || HostReadEntity(element, 0, record) == nullptr || Type(record) == kComposite) {
        return 0;
    }
    return Type(record) == kGroup ? element : HostGetOwnerGroup(element);
}

int32_t DimCollectGroupTexts(uint64_t element, char* text, size_t capacity) {
    // The zero is written before any early return, so a caller that gets 0 still holds an empty
    // string.
    if (capacity > 0) text[0] = '\0';
    const uint64_t group = DimGroupOfElement(element);
    uint8_t record[kHostEntityRecordBytes];
    if (group == 0 || HostReadEntity(group, 0, record) == nullptr || Get<uint16_t>(record, 34) == 0) {
        return 0;
    }
    int32_t count = 0;
    size_t used = 0;
    for (uint64_t member : MembersOf(group)) {
        const char* value = ValueTextOf(member, record);
        if (value == nullptr) continue;
        const size_t length = std::strlen(value);
        // The check includes the closing zero, and a text that fails it is skipped without ending
        // the loop. With capacity 10, "1200" and "3000" use 8; "50" would need 11 and is left out,
        // but a later "5" needs exactly 10 and is taken.
        if (used + length + 1 > capacity) continue;
        std::memcpy(text + used, value, length + 1);
        // The closing zero was copied too but is not counted, so the next text overwrites it and
        // the result stays one string.
        used += length;
        ++count;
    }
    return count;
}

int32_t DimDeleteDimensionGroup(uint64_t element) {
    const uint64_t group = DimGroupOfElement(element);
    if (group == 0) {
        return 0;
    }
    const std::vector<uint64_t> members = MembersOf(group);
    if (members.empty()) {
        return 0;
    }
    for (uint64_t member : members) {
        // The display is erased while the member still exists. The deletion goes through
        // DimDeleteElement, so that a hidden text also loses its mask.
        HostEraseEntityDisplay(member, 0);
        DimDeleteElement(member, 0);
    }
    return 1;
}

int32_t DimDissolveDimensionGroup(uint64_t element) {
    const uint64_t group = DimGroupOfElement(element);
    return group == 0 ? 0 : static_cast<int32_t>(HostDissolveGroup(group));
}

int32_t DimCountGroupTexts(uint64_t group) {
    int32_t count = 0;
    uint8_t record[kHostEntityRecordBytes];
    // The argument is walked as given, not resolved through DimGroupOfElement, and the sub-type
    // word is not tested, so this count can exceed what DimCollectGroupTexts takes.
    for (uint64_t member : MembersOf(group)) {
        if (ValueTextOf(member, record) != nullptr) ++count;
    }
    return count;
}
