// Display messages of fill regions: 2352 and 2354 on a resolved entity, 2352 with the region's
// reference point shifted for the time of the message, 2353 and 2355.
#pragma once

#include <cstdint>

#include "win32/wintypes.h"

bool HostEntityMessage2352(uint64_t handle, int32_t sub);
bool HostEntityMessage2354(uint64_t handle, int32_t sub);
// The shift (dx, dy) is converted into stored coordinates and added to the reference point of
// the host's region information (byte 14) around 2352; false for a null entity or no region.
bool HostEntityMessage2352Shifted(WPARAM wparam, double dx, double dy, uint64_t entity);
int64_t HostMessage2353(const void* first, const void* second);
int64_t HostMessage2355();
