// Characters of Shift-JIS texts as the host counts them: double-byte characters and text escapes
// ("\U+" and four hexadecimal digits) count once each; the escape's Shift-JIS form; and the text
// encoding that the next stored text takes.
#pragma once

#include <cstdint>

// Characters up to the terminating zero; a double-byte character counts 1. A lead byte right
// before the terminator counts 1 and ends the walk there.
uint16_t HostCountTextCharacters(const char* text);

// As HostCountTextCharacters, but a seven-byte escape that converts counts 1 (an escape that does
// not convert counts its seven bytes).
uint16_t HostCountTextCharactersWithEscapes(const char* text);

// True when the text at this position ends in a lead byte without its second byte.
bool HostTextEndsInLeadByte(const char* text);

// True when the three bytes at the position are a backslash, "U" and "+".
bool HostIsUnicodeEscape(const char* position);

// The Shift-JIS character (one or two bytes and a terminator, in a module buffer of 3 bytes that
// every call overwrites) for the escape at the position; null when it is no escape, has fewer
// than four hexadecimal digits before the terminator, or has no Shift-JIS form.
const char* HostUnicodeEscapeToSjis(const char* position);

// The pending text encoding (0 or 1) is taken and reset; without one, 1 when the host's interface
// language (1724) is 2052 and 0 otherwise.
int32_t HostTakeTextEncoding();
void HostSetPendingTextEncoding(int32_t encoding);
