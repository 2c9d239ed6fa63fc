// Moving records between the caller's buffer and the host: storing a new record or a
// replacement (layer override, coordinate conversion, cleared flags, text sizes, character count
// and encoding, then 2054), loading a stored record, and the host's undo-recording state.
#pragma once

#include <cstdint>

#include "host/host_messages.h"
#include "host/host_transport.h"

// The caller's record keeps its own layer afterwards (the override only applies to the copy).
// Answers the host's answer to 2054, 32 for a symbol reference (2054 not sent), 0 for a null
// record, a size outside 1 to 228 or a conversion the host answers with no copy.
int64_t HostStoreEntityRecord(void* callerRecord, void* hostRecord, int32_t size);
int64_t HostStoreReplacementRecord(uint64_t drawing, void* callerRecord, void* target, int32_t size);

// Copies a stored record into the caller's buffer and converts its text sizes for reading; 0
// when the host gives no converted record.
int64_t HostLoadEntityRecord(uint64_t drawing, const void* hostRecord, void* buffer, int32_t size);

// Nonzero while the host records entity changes for undo (2241): the host fills a block of 24
// bytes, the state in its first four. Inline: every added entity asks it.
inline uint32_t HostGetRecordingState() {
    uint32_t block[6] = {};
    HostSendMessage(kMsgGetRecordingState, 0, HostAddressParam(block));
    return block[0];
}
int32_t HostCloseRecordingStep();                // 2242 only while recording; 1
int64_t HostRecordReplacement(uint64_t entity);  // 2240 while recording, else the state
