// The maker's text conversion library: one UTF-16 code unit to its Shift-JIS form.
#pragma once

#include <cstdint>

// The zero-terminated Shift-JIS form (one or two bytes) of the UTF-16 code unit, in a buffer of
// the library that the next call overwrites; null when code page 932 has no such character
// (0, unpaired surrogates and characters without a CP932 form).
const char* TransCharUnicodeToSJIS(uint16_t code);
