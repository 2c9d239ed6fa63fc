// Lead bytes of Shift-JIS (code page 932), the encoding of the system's texts. The text walks of
// every layer test each byte of a text, so the test is a constant expression here instead of a
// platform call per byte; it gives the answer IsDBCSLeadByte gives for code page 932.
// Paths are read by character too: the second byte of many characters (表 0x95 0x5C, ソ 0x83 0x5C,
// 十 0x8F 0x5C) is the byte of "\", and it never separates names.
#pragma once

#include <cstddef>
#include <string_view>

// True for the first byte of a double-byte character: 0x81 to 0x9F and 0xE0 to 0xFC.
constexpr bool IsShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True for a byte that may follow a lead byte: 0x40 to 0xFC but 0x7F.
constexpr bool IsShiftJisTrailByte(unsigned char byte) { return byte >= 0x40 && byte <= 0xFC && byte != 0x7F; }

// Width in bytes (1 or 2) of the character that starts at byte `at` of `text`: a lead byte with a
// trail byte after it is one character; a lead byte at the end or before any other byte stands
// alone, so that the byte after it (a "/", say) is read on its own.
constexpr size_t ShiftJisCharWidth(std::string_view text, size_t at) {
    return at + 1 < text.size() && IsShiftJisLeadByte(static_cast<unsigned char>(text[at])) &&
                   IsShiftJisTrailByte(static_cast<unsigned char>(text[at + 1]))
               ? 2
               : 1;
}

// Byte offset of the last path separator ("\" or "/") of `path` that is a character of its own;
// npos when there is none.
constexpr size_t LastPathSeparator(std::string_view path) {
    size_t last = std::string_view::npos;
    for (size_t at = 0; at < path.size(); at += ShiftJisCharWidth(path, at))
        if (path[at] == '\\' || path[at] == '/') last = at;
    return last;
}

// True when the last character of `path` is a separator ("\" or "/"), not the trail byte of a
// double-byte character.
constexpr bool EndsInPathSeparator(std::string_view path) {
    return !path.empty() && LastPathSeparator(path) == path.size() - 1;
}
