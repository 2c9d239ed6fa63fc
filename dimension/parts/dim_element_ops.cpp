// The library's writers of single parts: a replaced element has its text mask refreshed, a deleted
// hidden-string text takes its mask with it. Beside them the unit code of a dimension, from the
// attribute settings or else the host's default length or angle unit.
#include "dimension/parts/dim_element_ops.h"

#include "dimension/attributes/dim_attribute_settings.h"
#include "dimension/attributes/dim_kind_category.h"
#include "dimension/text/dim_hidden_string.h"
#include "dimension/text/dim_text_mask.h"
#include "host/host_command_state.h"
#include "host/host_entity_ops.h"
#include "host/host_entity_record.h"
#include "host/host_region.h"

int64_t DimDeleteElement(uint64_t element, int32_t sub) {
    uint8_t record[kHostEntityRecordBytes];
    if (element != 0 && HostReadEntity(element, 0, record) != nullptr &&
        host_record::Type(record) == host_record::kText &&
        DimIsDimensionPartKind(host_record::Get<uint16_t>(record, host_record::kKind)) == 1 &&
        IsHiddenString(element) == 1) {
        RemoveHiddenString(element);
        HostRefreshMasking();
    }
    return HostDeleteEntity(element, sub);
}

uint64_t DimReplaceElement(uint64_t element, int32_t sub, void* record) {
    const uint64_t replaced = HostReplaceEntity(element, sub, record);
    DimRefreshTextMask(element);
    return replaced;
}

int32_t DimGetUnitCode(uint64_t element) {
    bool angle = element == ~uint64_t{0};
    if (element != 0 && !angle) {
        uint8_t record[kHostEntityRecordBytes];
        angle = HostReadEntity(element, 0, record) != nullptr && host_record::Get<uint16_t>(record, 32) == 3;
    }
    int32_t zero = 0, precision = 0, terminator = 0, style = 0, count = 0, grouping = 0, unit = 0;
    double height = 0;
    DimGetAttributeSettings(angle ? 2 : 0, &zero, &precision, &terminator, &style, &height, &count, &grouping, &unit);
    if (unit < 0) {
        unit = angle ? HostGetDefaultAngleUnit() : HostGetDefaultLengthUnit();
    }
    return unit;
}
