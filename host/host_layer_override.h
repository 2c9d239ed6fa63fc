// The layer override of the host's search options (2405 wparam 3): while nonzero, stored records
// take this layer.
#pragma once

#include <cstdint>

uint16_t HostGetLayerOverride();
