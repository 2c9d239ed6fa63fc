// String tables: registration gathers entries into the blocks of sixteen that Windows keeps
// (each entry a 16-bit length and that many UTF-16 units), and LoadStringA reads one entry back
// in the ANSI code page.
#include "win32/ui_window_registry.h"
#include "win32/winnls.h"
#include "win32/winres.h"

#include <algorithm>

#include <cstring>

using namespace win32ui;

namespace {

// The sixteen entries of one block, from the block's bytes (missing bytes read as empty entries).
std::vector<std::u16string> SplitBlock(const BYTE* data, size_t size) {
    std::vector<std::u16string> entries(16);
    size_t at = 0;
    for (auto& entry : entries) {
        if (at + 2 > size) break;
        WORD length = (WORD)(data[at] | (data[at + 1] << 8));
        at += 2;
        for (WORD i = 0; i < length && at + 2 <= size; ++i, at += 2)
            entry.push_back((char16_t)(data[at] | (data[at + 1] << 8)));
    }
    return entries;
}

std::vector<BYTE> JoinBlock(const std::vector<std::u16string>& entries) {
    std::vector<BYTE> bytes;
    for (const auto& entry : entries) {
        bytes.push_back((BYTE)(entry.size() & 0xFF));
        bytes.push_back((BYTE)(entry.size() >> 8));
        for (char16_t unit : entry) {
            bytes.push_back((BYTE)(unit & 0xFF));
            bytes.push_back((BYTE)(unit >> 8));
        }
    }
    return bytes;
}

}  // namespace

BOOL Win32AddStrings(HMODULE module, WORD language, const Win32StringEntry* entries, size_t count) {
    if (!entries && count) return FALSE;
    for (size_t i = 0; i < count; ++i) {
        WORD block = (WORD)(entries[i].id / 16 + 1);
        std::vector<std::u16string> texts(16);
        if (HRSRC found = FindResourceExA(module, RT_STRING, MAKEINTRESOURCE(block), language))
            texts = SplitBlock((const BYTE*)LockResource(LoadResource(module, found)), SizeofResource(module, found));
        texts[entries[i].id % 16] = Utf8ToUtf16(entries[i].text ? entries[i].text : "");
        std::vector<BYTE> bytes = JoinBlock(texts);
        Win32AddResource(module, RT_STRING, MAKEINTRESOURCE(block), language, bytes.data(), (DWORD)bytes.size());
    }
    return TRUE;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0) return 0;
    HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id / 16 + 1), RT_STRING);
    if (!found) {
        buffer[0] = '\0';
        return 0;
    }
    auto texts = SplitBlock((const BYTE*)LockResource(LoadResource(module, found)), SizeofResource(module, found));
    const std::u16string& text = texts[id % 16];
    std::string ansi = Utf16ToAnsi(text.data(), text.size());
    size_t n = std::min(ansi.size(), (size_t)bufferSize - 1);
    // never split a double-byte character at the cut
    size_t lead = 0;
    for (size_t i = 0; i < n; ++i) lead = (lead == 0 && IsDBCSLeadByte((BYTE)ansi[i])) ? 1 : 0;
    if (lead) --n;
    memcpy(buffer, ansi.data(), n);
    buffer[n] = '\0';
    return (int)n;
}
