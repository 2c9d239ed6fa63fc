// Attribute validation: repairs of undefined colour, line-type and line-width indexes with the
// host's cached defaults; within an answer scope each index is asked about once.
#include "host/host_entity_record.h"
#include "host/host_entity_validation.h"
#include "host/host_style_tables.h"
#include "host/host_transport.h"

#include <bitset>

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

// What the host answered, by index, for one drawing of one host window while a scope stands.
struct StyleAnswers {
    int scopes = 0;
    HWND window = nullptr;
    uint64_t drawing = 0;
    std::bitset<256> lineTypeAsked, lineTypeDefined;
    std::bitset<256> widthAsked, widthInUse;
    std::bitset<256> colourAsked, colourInUse;  // indexes 0 to 255; others are always asked

    // Whether answers may be kept for the drawing; those of another drawing or window are
    // forgotten first.
    bool KeepsFor(uint64_t of) {
        if (scopes == 0) {
            return false;
        }
        if (window != g_hostWindow || drawing != of) {
            Forget();
            window = g_hostWindow;
            drawing = of;
        }
        return true;
    }
    void Forget() {
        window = nullptr;
        drawing = 0;
        lineTypeAsked.reset();
        widthAsked.reset();
        colourAsked.reset();
    }
};

StyleAnswers g_answers;

// The answer for `index`: the kept one, else the host's (kept while a scope stands).
template <typename Ask>
bool Answer(uint64_t drawing, size_t index, std::bitset<256>& asked, std::bitset<256>& yes, Ask ask) {
    if (index >= asked.size() || !g_answers.KeepsFor(drawing)) {
        return ask();
    }
    if (!asked[index]) {
        yes[index] = ask();
        asked[index] = true;
    }
    return yes[index];
}

bool LineTypeDefined(uint64_t drawing, uint8_t index) {
    return Answer(drawing, index, g_answers.lineTypeAsked, g_answers.lineTypeDefined, [&] {
        uint8_t defined = 0;
        char name[257];
        return HostGetLineTypeName(drawing, index, &defined, name) != 0 && defined != 0;
    });
}

bool LineWidthInUse(uint64_t drawing, uint8_t index) {
    return Answer(drawing, index, g_answers.widthAsked, g_answers.widthInUse, [&] {
        uint8_t inUse = 0;
        double width = 0;
        int32_t value = 0;
        return HostGetLineWidthEntry(drawing, index, &inUse, &width, &value) != 0 && inUse != 0;
    });
}

bool ColourInUse(uint64_t drawing, int16_t index) {
    const auto unsignedIndex = static_cast<uint16_t>(index);
    return Answer(drawing, unsignedIndex, g_answers.colourAsked, g_answers.colourInUse, [&] {
        uint32_t colour = 0;
        uint8_t inUse = 0;
        return HostGetColorEntry(drawing, unsignedIndex, 1, &colour, &inUse) != 0 && inUse != 0;
    });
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

HostStyleAnswerScope::HostStyleAnswerScope() {
    if (g_answers.scopes++ == 0) {
        g_answers.Forget();
    }
}

HostStyleAnswerScope::~HostStyleAnswerScope() {
    if (--g_answers.scopes == 0) {
        g_answers.Forget();
    }
}

void HostForgetStyleAnswers() { g_answers.Forget(); }
