// End-symbol values of entities (2310), the default size of a symbol kind (2311), whether symbol
// sizes follow the display rate (2301), and the display-rate ratio table built from the host's
// line-end definitions.
#pragma once

#include <cstdint>

#include "host/host_line_end.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

int64_t HostGetEndSymbolMode(uint64_t entity);
int64_t HostSetEndSymbolMode(uint64_t entity, int32_t value);
int64_t HostGetEndSymbolSetting2(uint64_t entity);
int64_t HostSetEndSymbolSetting2(uint64_t entity, int32_t value);
double HostGetEndSymbolScale(uint64_t entity, int32_t end);
int64_t HostSetEndSymbolScale(uint64_t entity, int32_t end, double scale);
int64_t HostGetEndSymbolSetting6(uint64_t entity);
int64_t HostSetEndSymbolSetting6(uint64_t entity, uint8_t value);
double HostGetEndSymbolSize(uint8_t kind);
// Inline: every added entity asks it twice, once for each end.
inline int64_t HostAreEndSymbolsScaled() { return HostSendMessage(kMsgAreEndSymbolsScaled, 0, 0); }
inline uint8_t HostEndSymbolKind(uint8_t endByte) { return endByte & 0x0F; }

// Stored scale x shown scale ratio of the entity's end; 1.0 unless the setting
// "SXFTermRateWithDispRate" is 1 and the end carries a symbol kind 1 to 15.
double HostGetEndSymbolRatio(uint64_t entity, int32_t end);
double HostGetEndSymbolDisplayScale(uint64_t entity, int32_t end);
int64_t HostSetEndSymbolDisplayScale(uint64_t entity, int32_t end, double shownScale);
int64_t HostGetScaledLineEndDefinition(uint8_t kind, LineEndDefinition* definition);

// The table and the setting as at plug-in load (built-in sizes, setting not read).
void HostResetEndSymbolRatios();
