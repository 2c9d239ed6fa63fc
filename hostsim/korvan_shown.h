// How korvan shows a name or a text it did not write itself (a path, a drawing's, layer's, block's
// or group's name, a text read from a file, a message of the plug-in's) on the terminal: control
// characters and bytes that are not UTF-8 are written as escapes, so that every line korvan prints
// is its own and nothing it prints works the terminal. The stores and the pictures keep the texts
// as they are.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace hostsim {

// `text` (UTF-8) as korvan prints it: the C0 controls as `\a` `\b` `\t` `\n` `\v` `\f` `\r` `\e`
// or `\xNN`, DEL as `\x7f`, a C1 control (U+0080 to U+009F) as `\xNN` of its code, and each byte
// that is not part of valid UTF-8 as `\xNN`; every other character, Japanese included, as it is.
std::string KorvanShown(std::string_view text);

// Writes `text` shown so into `out`, a piece at a time, without allocating (for lines said when
// the memory is gone); a last newline of `text` stays the end of its line.
void KorvanPrintShown(std::FILE* out, std::string_view text);

}  // namespace hostsim
