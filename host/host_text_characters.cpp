// Character counts, text escapes and the pending text encoding. Every walk stops at the
// terminating zero: a trailing lead byte or a short escape never reads past it.
#include "host/host_text_characters.h"

#include <windows.h>

#include "common/hex_digits.h"
#include "common/shift_jis.h"
#include "host/host_command_state.h"

namespace {

constexpr int32_t kNoPendingEncoding = -1;

char g_escapeBuffer[3];
int32_t g_pendingEncoding = kNoPendingEncoding;

bool IsLeadByteAt(const char* position) { return IsShiftJisLeadByte(static_cast<unsigned char>(position[0])); }

// Bytes of the character at the position: 2 for a lead byte with its follower, else 1.
int CharacterBytes(const char* position) { return IsLeadByteAt(position) && position[1] != 0 ? 2 : 1; }

// Only a backslash can start an escape, and no byte below 0x80 is a lead byte: every other byte
// skips the conversion and each byte is tested once.
uint16_t Count(const char* text, bool escapes) {
    if (!text) {
        return 0;
    }
    uint16_t count = 0;
    for (const char* at = text; *at != 0; ++count) {
        if (static_cast<unsigned char>(*at) >= 0x80) {
            at += CharacterBytes(at);
        } else {
            at += escapes && *at == '\\' && HostUnicodeEscapeToSjis(at) ? kUnicodeEscapeBytes : 1;
        }
    }
    return count;
}

}  // namespace

uint16_t HostCountTextCharacters(const char* text) { return Count(text, false); }

uint16_t HostCountTextCharactersWithEscapes(const char* text) { return Count(text, true); }

bool HostTextEndsInLeadByte(const char* text) {
    if (!text) {
        return false;
    }
    for (const char* at = text; *at != 0; at += CharacterBytes(at)) {
        if (IsLeadByteAt(at) && at[1] == 0) {
            return true;
        }
    }
    return false;
}

bool HostIsUnicodeEscape(const char* position) { return IsUnicodeEscapeStart(position); }

const char* HostUnicodeEscapeToSjis(const char* position) {
    uint16_t code = 0;
    if (!ParseUnicodeEscape(position, code)) {
        return nullptr;
    }
    const WCHAR wide = static_cast<WCHAR>(code);
    char bytes[2] = {};
    BOOL defaulted = FALSE;
    const int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, bytes, 2, nullptr, &defaulted);
    if (code == 0 || length <= 0 || defaulted) {
        return nullptr;
    }
    g_escapeBuffer[0] = bytes[0];
    g_escapeBuffer[1] = length == 2 ? bytes[1] : 0;
    g_escapeBuffer[2] = 0;
    return g_escapeBuffer;
}

int32_t HostTakeTextEncoding() {
    const int32_t pending = g_pendingEncoding;
    g_pendingEncoding = kNoPendingEncoding;
    if (pending != kNoPendingEncoding) {
        return pending;
    }
    return HostGetUiLanguage() == 2052 ? 1 : 0;
}

void HostSetPendingTextEncoding(int32_t encoding) { g_pendingEncoding = encoding; }
