// The layer-override query.
#include "host/host_layer_override.h"

#include "host/host_messages.h"
#include "host/host_transport.h"

// Asks the host for the layer override and keeps 16 bits.
uint16_t HostGetLayerOverride() { return static_cast<uint16_t>(HostSendMessage(kMsgOption2405, 3, 0)); }
