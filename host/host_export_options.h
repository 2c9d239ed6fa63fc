// Host settings that decide what the export writes.
#pragma once

#include <cstdint>

// Nonzero when texts whose encoding bits (bits 6 and 7 of the text flags) are 1 are not to be
// exported (1730).
int32_t HostExcludesEncodedTexts();
