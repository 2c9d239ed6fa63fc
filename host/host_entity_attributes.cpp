// Attribute validation: repairs of undefined colour, line-type and line-width indexes with the
// host's cached defaults; within an answer scope each index is asked about once.
#include "host/host_entity_record.h"
#include "host/host_entity_validation.h"
#include "host/host_style_tables.h"
#include "host/host_transport.h"

#include <cstring>

namespace hr = host_record;

namespace {

struct Defaults {
    int16_t colour = 0;
    uint8_t lineType = 0;
    uint8_t lineWidth = 0;
};

Defaults g_defaults;

// Asks the host for each default that is still 0.
[[gnu::noinline]] void FetchMissingDefaults() {
    if (g_defaults.colour == 0) {
        HostGetDefaultColor(&g_defaults.colour);
    }
    if (g_defaults.lineType == 0) {
        HostGetDefaultLineType(&g_defaults.lineType);
    }
    if (g_defaults.lineWidth == 0) {
        HostGetDefaultLineWidth(&g_defaults.lineWidth);
    }
}

const Defaults& FetchDefaults() {
    if (g_defaults.colour == 0 || g_defaults.lineType == 0 || g_defaults.lineWidth == 0) {
        FetchMissingDefaults();
    }
    return g_defaults;
}

// What the host answered about each index, one byte per index: a bit that the question was
// asked and a bit for the answer, for each of the three tables. An answer bit is set only with
// its asked bit (Forget clears both).
enum : uint8_t {
    kLineTypeAsked = 0x01,
    kLineTypeDefined = 0x02,
    kWidthAsked = 0x04,
    kWidthInUse = 0x08,
    kColourAsked = 0x10,
    kColourInUse = 0x20,
};

// What the host answered, by index, for one drawing of one host window while a scope stands.
struct StyleAnswers {
    int scopes = 0;
    HWND window = nullptr;
    uint64_t drawing = 0;
    uint8_t known[256] = {};  // indexes 0 to 255; others are always asked

    // Whether answers are kept for the drawing as things stand, with nothing to forget first.
    bool Holds(uint64_t of) const { return scopes != 0 && window == g_hostWindow && drawing == of; }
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
        std::memset(known, 0, sizeof known);
    }
};

StyleAnswers g_answers;

// The answer for `index`: the kept one, else the host's (kept while a scope stands).
template <typename Ask>
bool Answer(uint64_t drawing, size_t index, uint8_t askedBit, uint8_t yesBit, Ask ask) {
    if (index >= sizeof g_answers.known || !g_answers.KeepsFor(drawing)) {
        return ask();
    }
    uint8_t& known = g_answers.known[index];
    if ((known & askedBit) == 0) {
        const bool yes = ask();
        known = static_cast<uint8_t>(known | askedBit | (yes ? yesBit : 0));
    }
    return (known & yesBit) != 0;
}

bool LineTypeDefined(uint64_t drawing, uint8_t index) {
    return Answer(drawing, index, kLineTypeAsked, kLineTypeDefined, [&] {
        uint8_t defined = 0;
        char name[257];
        return HostGetLineTypeName(drawing, index, &defined, name) != 0 && defined != 0;
    });
}

bool LineWidthInUse(uint64_t drawing, uint8_t index) {
    return Answer(drawing, index, kWidthAsked, kWidthInUse, [&] {
        uint8_t inUse = 0;
        double width = 0;
        int32_t value = 0;
        return HostGetLineWidthEntry(drawing, index, &inUse, &width, &value) != 0 && inUse != 0;
    });
}

bool ColourInUse(uint64_t drawing, int16_t index) {
    const auto unsignedIndex = static_cast<uint16_t>(index);
    return Answer(drawing, unsignedIndex, kColourAsked, kColourInUse, [&] {
        uint32_t colour = 0;
        uint8_t inUse = 0;
        return HostGetColorEntry(drawing, unsignedIndex, 1, &colour, &inUse) != 0 && inUse != 0;
    });
}

// Whether the answers kept for the drawing already say that every index the record carries is
// defined or in use: nothing to ask and nothing to repair. So it is for nearly every record of
// an import once the first records of each style were asked about.
bool KnownSound(uint64_t drawing, const void* record, uint16_t type) {
    if (!g_answers.Holds(drawing)) {
        return false;
    }
    const uint16_t colour = hr::Get<uint16_t>(record, hr::kColour);
    if (colour >= sizeof g_answers.known || (g_answers.known[colour] & kColourInUse) == 0) {
        return false;
    }
    return type == hr::kText || ((g_answers.known[hr::Get<uint8_t>(record, hr::kLineType)] & kLineTypeDefined) != 0 &&
                                 (g_answers.known[hr::Get<uint8_t>(record, hr::kLineWidth)] & kWidthInUse) != 0);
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

// Asks what is not known yet and repairs what the drawing does not define. Kept out of line: the
// known-sound look in HostValidateAttributes then needs no stack frame of its own.
[[gnu::noinline]] void RepairAttributes(uint64_t drawing, void* record, uint16_t type, const Defaults& defaults) {
    if (type != hr::kText) {
        RepairLineStyle(drawing, record, type, defaults);
    }
    const int16_t colour = hr::Get<int16_t>(record, hr::kColour);
    if (type == hr::kKind26 && colour == hr::kNoColour) {
        return;
    }
    if (!ColourInUse(drawing, colour)) {
        hr::Set<int16_t>(record, hr::kColour, defaults.colour);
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
    if (!KnownSound(drawing, record, type)) {
        RepairAttributes(drawing, record, type, defaults);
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
