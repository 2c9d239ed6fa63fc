// The escapes of korvan's printed names and texts.
#include "hostsim/korvan_shown.h"

#include <cstdint>

namespace hostsim {

namespace {

// The length of the valid UTF-8 character at the start of `text` (shortest form, no surrogate, up
// to U+10FFFF), 0 when its first byte starts none.
size_t Utf8Length(std::string_view text) {
    const auto byte = [&text](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t first = byte(0);
    if (first < 0x80) return 1;
    size_t length = 0;
    uint32_t code = 0;
    uint32_t least = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2, code = first & 0x1Fu, least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3, code = first & 0x0Fu, least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4, code = first & 0x07u, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3Fu);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? 0 : length;
}

// The escape of a control character or of a byte that is not UTF-8, by its code (below 0x100), in
// `escape` (room for 5 bytes).
std::string_view ControlEscape(uint32_t code, char (&escape)[5]) {
    static constexpr char kLetters[] = "abtnvfr";
    static constexpr char kDigits[] = "0123456789abcdef";
    escape[0] = '\\';
    if (code >= 0x07 && code <= 0x0D) {
        escape[1] = kLetters[code - 0x07];
        return {escape, 2};
    }
    if (code == 0x1B) {
        escape[1] = 'e';
        return {escape, 2};
    }
    escape[1] = 'x';
    escape[2] = kDigits[code >> 4];
    escape[3] = kDigits[code & 0xFu];
    return {escape, 4};
}

// Hands `text` shown to `out` a piece at a time: runs of characters as they are, each escape alone.
template <typename Out>
void ShowInto(std::string_view text, Out out) {
    size_t run = 0;  // where the run of characters as they are began
    size_t i = 0;
    char escape[5];
    while (i < text.size()) {
        const size_t length = Utf8Length(text.substr(i));
        const auto byte = static_cast<uint8_t>(text[i]);
        uint32_t control = 0x100;  // none
        if (length == 0) {
            control = byte;  // not UTF-8: the byte itself
        } else if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
            control = byte;
        } else if (length == 2 && byte == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0) {
            control = static_cast<uint8_t>(text[i + 1]);  // C1
        }
        if (control == 0x100) {
            i += length;
            continue;
        }
        out(text.substr(run, i - run));
        out(ControlEscape(control, escape));
        i += length == 0 ? 1 : length;
        run = i;
    }
    out(text.substr(run));
}

}  // namespace

std::string KorvanShown(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    ShowInto(text, [&shown](std::string_view piece) { shown += piece; });
    return shown;
}

void KorvanPrintShown(std::FILE* out, std::string_view text) {
    const bool ended = text.ends_with('\n');
    ShowInto(ended ? text.substr(0, text.size() - 1) : text,
             [out](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), out); });
    if (ended) std::fputc('\n', out);
}

}  // namespace hostsim
