// The steps of the chain offset behind its checks, for OffsetChainSide and for measuring long
// chains: no limit on count, the side given, the chain used as it is, short lines stretched
// over. result is the code the checks set (0 or 1).
#pragma once

#include <cstdint>

#include "host/host_entity_record.h"

int32_t OffsetChainRun(int32_t connect, int32_t side, int32_t count, const HostEntityRecord* chain, double D, double E,
                       int32_t result, int32_t* outCount, HostEntityRecord** outArray);
