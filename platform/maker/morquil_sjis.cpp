// The maker's text conversion over iconv's "CP932": a UTF-16 code unit becomes its Shift-JIS
// bytes, or null when the code page has no exact form for it.
#include "morquil.h"

#include <iconv.h>

#include <cstddef>

namespace {

char g_sjis[3];

// Converts the UTF-16LE bytes into at most two CP932 bytes; the byte count, or 0 on refusal.
size_t ConvertToCp932(char (&in)[2], char (&out)[2]) {
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return 0;
    }
    char* inPtr = in;
    char* outPtr = out;
    size_t inLeft = 2;
    size_t outLeft = 2;
    const size_t done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (done == static_cast<size_t>(-1) || done != 0 || inLeft != 0) {
        return 0;  // refused, or an inexact (irreversible) substitution
    }
    return 2 - outLeft;
}

}  // namespace

const char* TransCharUnicodeToSJIS(uint16_t code) {
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF)) {
        return nullptr;
    }
    char in[2] = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8)};
    char out[2] = {};
    const size_t length = ConvertToCp932(in, out);
    if (length == 0) {
        return nullptr;
    }
    g_sjis[0] = out[0];
    g_sjis[1] = length == 2 ? out[1] : 0;
    g_sjis[2] = 0;
    return g_sjis;
}
