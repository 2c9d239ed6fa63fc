// End-symbol values and the display-rate ratio table.
#include "host/host_end_symbol.h"

#include "host/host_entity_record.h"
#include "host/host_messages.h"
#include "host/host_settings.h"
#include "host/host_transport.h"

namespace {

// Indexed by symbol kind, with 16 places because a kind is the low four bits of a line-end byte.
// BuildRatioTable divides by entries 0 to 12, so none of those may be 0.
constexpr double kBuiltInSizes[16] = {1.0, 7.5, 2.5, 7.5, 2.5, 2.5, 2.5, 1.0, 2.5, 7.5, 2.5, 2.5, 7.5, 1.0, 1.0, 1.0};
constexpr int32_t kSettingNotRead = 999;

double g_ratios[16];
// Holds 999 until the setting has been read, then the value read, which stands until the next
// reset.
int32_t g_displayRateSetting = kSettingNotRead;
// Fills the table with 1.0 at load, since the array itself starts as zeros. The reset sends no
// message, so the host is not needed yet.
const bool g_ratiosInitialised = (HostResetEndSymbolRatios(), true);

int64_t SendValue(WPARAM wparam, uint64_t entity, uint64_t value) {
    const uint64_t request[2] = {entity, value};
    return HostSendMessage(kMsgEndSymbolValue, wparam, HostAddressParam(request));
}

// The display-rate size of a kind: byte 20 for kinds 2, 5 and 6, byte 12 otherwise.
double DisplayRateSize(uint8_t kind, const LineEndDefinition& definition) {
    return (kind == 2 || kind == 5 || kind == 6) ? definition.sizeD : definition.sizeL;
}

// A missing or non-positive size keeps the built-in ratio of 1.0.
void BuildRatioTable() {
    // Kinds 13 to 15 are not looked up and keep the 1.0 of the reset.
    for (uint8_t kind = 0; kind <= 12; ++kind) {
        LineEndDefinition definition{};
        HostGetLineEndDefinition(kind, &definition);
        const double size = DisplayRateSize(kind, definition);
        // Example: kind 1 with sizeL 15.0 gives 15.0 / 7.5 = 2.0.
        g_ratios[kind] = size > 0 ? size / kBuiltInSizes[kind] : 1.0;
    }
}

}  // namespace

void HostResetEndSymbolRatios() {
    for (double& ratio : g_ratios) {
        ratio = 1.0;
    }
    g_displayRateSetting = kSettingNotRead;
}

int64_t HostGetEndSymbolMode(uint64_t entity) {
    return HostSendMessage(kMsgEndSymbolValue, 0, static_cast<LPARAM>(entity));
}
int64_t HostSetEndSymbolMode(uint64_t entity, int32_t value) {
    // Widened with its sign: -1 is sent as 64 one bits, not as 4294967295.
    return SendValue(1, entity, static_cast<uint64_t>(int64_t{value}));
}
int64_t HostGetEndSymbolSetting2(uint64_t entity) {
    return HostSendMessage(kMsgEndSymbolValue, 2, static_cast<LPARAM>(entity));
}
int64_t HostSetEndSymbolSetting2(uint64_t entity, int32_t value) {
    return SendValue(3, entity, static_cast<uint64_t>(int64_t{value}));
}
int64_t HostGetEndSymbolSetting6(uint64_t entity) {
    return HostSendMessage(kMsgEndSymbolValue, 6, static_cast<LPARAM>(entity));
}
int64_t HostSetEndSymbolSetting6(uint64_t entity, uint8_t value) { return SendValue(7, entity, value); }

double HostGetEndSymbolScale(uint64_t entity, int32_t end) {
    // Stays 1.0 when the host writes nothing through the address.
    double scale = 1.0;
    const uint64_t request[3] = {entity, static_cast<uint64_t>(int64_t{end}), reinterpret_cast<uintptr_t>(&scale)};
    HostSendMessage(kMsgEndSymbolValue, 4, HostAddressParam(request));
    return scale;
}

int64_t HostSetEndSymbolScale(uint64_t entity, int32_t end, double scale) {
    const uint64_t request[3] = {entity, static_cast<uint64_t>(int64_t{end}), reinterpret_cast<uintptr_t>(&scale)};
    return HostSendMessage(kMsgEndSymbolValue, 5, HostAddressParam(request));
}

double HostGetEndSymbolSize(uint8_t kind) {
    double size = 1.0;
    const uint64_t request[2] = {kind, reinterpret_cast<uintptr_t>(&size)};
    HostSendMessage(kMsgGetEndSymbolSize, 0, HostAddressParam(request));
    return size;
}

double HostGetEndSymbolRatio(uint64_t entity, int32_t end) {
    // Read at the first request. A failed read leaves 999 in place, so this call answers 1.0 and
    // the next one tries again.
    if (g_displayRateSetting == kSettingNotRead) {
        int32_t value = 0;
        if (HostReadUserSettingInt("SYSTEM", "SXFTermRateWithDispRate", &value)) {
            g_displayRateSetting = value;
            if (value == 1) {
                BuildRatioTable();
            }
        }
    }
    if (g_displayRateSetting != 1 || entity == 0) {
        return 1.0;
    }
    const auto* record = reinterpret_cast<const void*>(entity);
    // The entity value is used as the record's address. End 0 selects the start byte, any other
    // value the end byte.
    const uint8_t kind = HostEndSymbolKind(
        host_record::Get<uint8_t>(record, end == 0 ? host_record::kStartLineEnd : host_record::kEndLineEnd));
    return kind > 0 ? g_ratios[kind] : 1.0;
}

double HostGetEndSymbolDisplayScale(uint64_t entity, int32_t end) {
    return HostGetEndSymbolScale(entity, end) * HostGetEndSymbolRatio(entity, end);
}

// Inverse of HostGetEndSymbolDisplayScale: with ratio 2.0 a shown scale of 3.0 is stored as 1.5,
// which reads back as 3.0.
int64_t HostSetEndSymbolDisplayScale(uint64_t entity, int32_t end, double shownScale) {
    double stored = shownScale / HostGetEndSymbolRatio(entity, end);
    // Snaps near misses to exactly 1.0: 1.9999999 shown at ratio 2.0 gives 0.99999995 and is
    // stored as 1.0.
    if (stored > 0.999999 && stored < 1.000001) {
        stored = 1.0;
    }
    return HostSetEndSymbolScale(entity, end, stored);
}

int64_t HostGetScaledLineEndDefinition(uint8_t kind, LineEndDefinition* definition) {
    const int64_t answer = HostGetLineEndDefinition(kind, definition);
    if (!definition || HostAreEndSymbolsScaled() == 0) {
        return answer;
    }
    const double factor = HostGetEndSymbolSize(kind);
    // Just one size changes, chosen by kind: a factor of 2.0 for kind 2 doubles sizeD and leaves
    // sizeL and sizeW alone.
    if (kind == 2 || kind == 5 || kind == 6) {
        definition->sizeD *= factor;
    } else if (kind == 10 || kind == 11) {
        definition->sizeW *= factor;
    } else {
        definition->sizeL *= factor;
    }
    return answer;
}
