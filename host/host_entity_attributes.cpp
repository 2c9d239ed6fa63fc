// Attribute validation: repairs of undefined colour, line-type and line-width indexes with the
// host's cached defaults.
#include "host/host_entity_record.h"
#include "host/host_entity_validation.h"
#include "host/host_style_tables.h"

namespace hr = host_record;

namespace {

struct Defaults {
    int16_t colour = 0;
    uint8_t lineType = 0;
    uint8_t lineWidth = 0;
};

Defaults g_defaults;

const Defaults& FetchDefaults() {
    if (g_defaults.colour == 0) {
        HostGetDefaultColor(&g_defaults.colour);
    }
    if (g_defaults.lineType == 0) {
        HostGetDefaultLineType(&g_defaults.lineType);
    }
    if (g_defaults.lineWidth == 0) {
        HostGetDefaultLineWidth(&g_defaults.lineWidth);
    }
    return g_defaults;
}

bool LineTypeDefined(uint64_t drawing, uint8_t index) {
    uint8_t defined = 0;
    char name[257];
    return HostGetLineTypeName(drawing, index, &defined, name) != 0 && defined != 0;
}

bool LineWidthInUse(uint64_t drawing, uint8_t index) {
    uint8_t inUse = 0;
    double width = 0;
    int32_t value = 0;
    return HostGetLineWidthEntry(drawing, index, &inUse, &width, &value) != 0 && inUse != 0;
}

bool ColourInUse(uint64_t drawing, int16_t index) {
    uint32_t colour = 0;
    uint8_t inUse = 0;
    return HostGetColorEntry(drawing, static_cast<uint16_t>(index), 1, &colour, &inUse) != 0 && inUse != 0;
}

void RepairLineStyle(uint64_t drawing, void* record, uint16_t type, const Defaults& defaults) {
    const uint8_t lineType = hr::Get<uint8_t>(record, hr::kLineType);
    if (!(type == hr::kKind26 && lineType == hr::kNoLineType) && !LineTypeDefined(drawing, lineType)) {
        hr::Set<uint8_t>(record, hr::kLineType, defaults.lineType);
    }
    const uint8_t width = hr::Get<uint8_t>(record, hr::kLineWidth);
    if (!(type == hr::kKind26 && width == hr::kNoLineWidth) && !LineWidthInUse(drawing, width)) {
        hr::Set<uint8_t>(record, hr::kLineWidth, defaults.lineWidth);
    }
}

}  // namespace

int32_t HostValidateAttributes(uint64_t drawing, void* record) {
    if (!record) {
        return 1;
    }
    const uint16_t type = hr::Type(record);
    if (type == hr::kComposite || type == hr::kGroup || type == hr::kKind28 || type == hr::kSymbolReference) {
        return 1;
    }
    const Defaults& defaults = FetchDefaults();
    if (type != hr::kText) {
        RepairLineStyle(drawing, record, type, defaults);
    }
    const int16_t colour = hr::Get<int16_t>(record, hr::kColour);
    if (type == hr::kKind26 && colour == hr::kNoColour) {
        return 1;
    }
    if (!ColourInUse(drawing, colour)) {
        hr::Set<int16_t>(record, hr::kColour, defaults.colour);
    }
    return 1;
}
