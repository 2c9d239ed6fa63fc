// Double-byte walking of Shift-JIS (code page 932) byte strings inside the class library: lead
// bytes are 0x81-0x9F and 0xE0-0xFC, and a lead byte at the very end stands alone.
#pragma once

#include <cstddef>
#include <string>

namespace mfc_core {

inline bool IsLeadByte932(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Width in bytes (1 or 2) of the character that starts at byte i of text.
inline size_t CharWidthAt(const std::string& text, size_t i) {
    return IsLeadByte932(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
}

}  // namespace mfc_core
