// The prefix list read from the attribute file's PREFIXSTRING section in the host's language; each
// entry is cut to its 32 bytes on a whole character.
#include "dimension/text/dim_prefix_list.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "dimension/attributes/dim_attribute_file.h"
#include "dimension/text/dim_text_chars.h"
#include "host/host_command_state.h"

namespace {

// The cut and the terminator that DimCopyCut adds take 33 of an entry's 34 bytes, so this cannot
// go above 33 unless kDimPrefixEntryBytes grows too.
constexpr size_t kEntryCut = 32;

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

void DimPrefixSymbolText(char* entry) {
    static constexpr struct {
        const char* name;
        const char* text;
    } kSymbols[] = {
        {"None", ""}, {"Phi", "\\U+03c6"}, {"Square", "\\U+25a1"}, {"Pl/Mi", "\\U+00b1"}, {"S Phi", "S\\U+03c6"}};
    for (const auto& symbol : kSymbols) {
        // Only the start is compared but the whole entry is replaced, so "Phi 2" also becomes just
        // the escape.
        if (StartsWith(entry, symbol.name)) {
            std::strcpy(entry, symbol.text);
            return;
        }
    }
}

int32_t DimGetPrefixList(char* entries) {
    const bool english = HostGetUiLanguage() == 1033;
    char value[1024] = "";
    GetPrivateProfileStringA("PREFIXSTRING", DimPrefixKey(), "", value, sizeof value, DimAttributeFilePath(true));
    const char* p = std::strchr(value, ',');
    if (p == nullptr) {
        return 0;
    }
    ++p;
    int32_t count = 0;
    std::string field;
    const auto store = [&]() {
        char* entry = entries + count * kDimPrefixEntryBytes;
        DimCopyCut(entry, field.c_str(), kEntryCut);
        if (english) DimPrefixSymbolText(entry);
        ++count;
        field.clear();
    };
    while (*p != '\0' && count < kDimPrefixCapacity) {
        const size_t bytes = DimCharBytes(p);
        // A backslash ends the list only as a single-byte character, because the trail byte of a
        // double-byte character can have the same code. The field before it is stored even when it
        // is empty.
        if (bytes == 1 && *p == '\\') {
            store();
            return count;
        }
        if (bytes == 1 && *p == ',') {
            store();
        } else {
            field.append(p, bytes);
        }
        p += bytes;
    }
    // Without a closing backslash the last field is stored here unless it is empty: "x,Phi,Square"
    // gives two entries, "x,Phi," gives one.
    if (!field.empty() && count < kDimPrefixCapacity) {
        store();
    }
    return count;
}
