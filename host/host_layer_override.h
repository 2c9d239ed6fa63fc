// The layer override of the host's search options (2405 wparam 3): while nonzero, stored records
// take this layer.
#pragma once

#include <cstdint>

#include "host/host_messages.h"
#include "host/host_transport.h"

// Inline: every stored record asks it.
inline uint16_t HostGetLayerOverride() { return static_cast<uint16_t>(HostSendMessage(kMsgOption2405, 3, 0)); }
