// Lead bytes of Shift-JIS (code page 932), the encoding of the system's texts. The text walks of
// every layer test each byte of a text, so the test is a constant expression here instead of a
// platform call per byte; it gives the answer IsDBCSLeadByte gives for code page 932.
#pragma once

// True for the first byte of a double-byte character: 0x81 to 0x9F and 0xE0 to 0xFC.
constexpr bool IsShiftJisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
