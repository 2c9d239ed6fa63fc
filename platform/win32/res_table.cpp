// The resource table: resources of each module by type, name and language, the lookups of
// FindResourceA and FindResourceExA, the thread's user-interface language, and the text
// conversions that resource texts (UTF-16) need.
#include "win32/ui_window_registry.h"
#include "win32/winnls.h"
#include "win32/winres.h"

#include <map>
#include <memory>
#include <strings.h>
#include <tuple>

namespace {

// An HRSRC is the address of one of these records, cast. It stays valid until the entry is
// replaced or its module's resources are removed.
struct Resource {
    std::vector<BYTE> data;
};

// A resource name or type: an integer id, or a name compared without case ("#12" is id 12).
struct ResName {
    WORD id = 0;
    std::string name;
    bool operator<(const ResName& o) const {
        // Integer ids are compared first. Text names all carry id 0, so they sort ahead of nonzero
        // ids and differ only by their caseless spelling.
        if (id != o.id) return id < o.id;
        return strcasecmp(name.c_str(), o.name.c_str()) < 0;
    }
};

ResName ToResName(LPCSTR value) {
    // The integer test must come first: such a value is a number in a pointer's place, and reading
    // value[0] would dereference it.
    if (IS_INTRESOURCE(value)) return ResName{(WORD)(ULONG_PTR)value, ""};
    if (value[0] == '#') return ResName{(WORD)atoi(value + 1), ""};
    return ResName{0, value};
}

using Key = std::tuple<uintptr_t, ResName, ResName>;  // module, type, name

struct Table {
    std::map<Key, std::map<WORD, std::unique_ptr<Resource>>> resources;  // by language
    LANGID uiLanguage = 0x0411;
};

Table& TheTable() {
    static Table table;
    return table;
}

// The result points into the table and is null when nothing matches. Id 0 arrives as a null
// pointer, so it is refused here as in Win32AddResource.
std::map<WORD, std::unique_ptr<Resource>>* Languages(HMODULE module, LPCSTR type, LPCSTR name) {
    if (!type || !name) return nullptr;
    auto it = TheTable().resources.find(Key{(uintptr_t)module, ToResName(type), ToResName(name)});
    return it == TheTable().resources.end() ? nullptr : &it->second;
}

HRSRC InLanguage(std::map<WORD, std::unique_ptr<Resource>>& languages, WORD language) {
    auto it = languages.find(language);
    return it == languages.end() ? nullptr : reinterpret_cast<HRSRC>(it->second.get());
}

}  // namespace

namespace win32ui {

std::u16string Utf8ToUtf16(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call only measures and the second fills. Empty text has already returned, because
    // MultiByteToWideChar rejects a zero length.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::u16string result(n > 0 ? n : 0, u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), result.data(), n);
    return result;
}

std::string Utf16ToAnsi(const char16_t* text, size_t length) {
    if (!text || length == 0) return {};
    int n = WideCharToMultiByte(932, 0, text, (int)length, nullptr, 0, nullptr, nullptr);
    std::string result(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(932, 0, text, (int)length, result.data(), n, nullptr, nullptr);
    return result;
}

}  // namespace win32ui

BOOL Win32AddResource(HMODULE module, LPCSTR type, LPCSTR name, WORD language, const void* data, DWORD size) {
    if (!type || !name || (!data && size)) return FALSE;
    auto resource = std::make_unique<Resource>();
    resource->data.assign((const BYTE*)data, (const BYTE*)data + size);
    // Adding the same key and language again destroys the earlier record, so handles and byte
    // pointers taken from it dangle. Copy out what is needed before replacing, as Win32AddStrings
    // does.
    TheTable().resources[Key{(uintptr_t)module, ToResName(type), ToResName(name)}][language] = std::move(resource);
    return TRUE;
}

void Win32RemoveModuleResources(HMODULE module) {
    std::erase_if(TheTable().resources,
                  [module](const auto& entry) { return std::get<0>(entry.first) == (uintptr_t)module; });
}

HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language) {
    // The neutral language means "best match", not an exact lookup. Note that FindResourceA takes
    // name before type.
    if (language == MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) return FindResourceA(module, name, type);
    auto* languages = Languages(module, type, name);
    return languages ? InLanguage(*languages, language) : nullptr;
}

// Tries the current UI language, then language 0, then the lowest language id stored. With UI
// language 0x0411 and only 0x0409 and 0x0407 present, 0x0407 is returned.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
    auto* languages = Languages(module, type, name);
    if (!languages || languages->empty()) return nullptr;
    if (HRSRC found = InLanguage(*languages, GetThreadUILanguage())) return found;
    if (HRSRC found = InLanguage(*languages, 0)) return found;
    return reinterpret_cast<HRSRC>(languages->begin()->second.get());
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    // The loaded handle is the address of the table's own bytes, not a copy, which is why
    // LockResource can return it unchanged.
    return resource ? reinterpret_cast<HGLOBAL>(reinterpret_cast<Resource*>(resource)->data.data()) : nullptr;
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource ? (DWORD) reinterpret_cast<Resource*>(resource)->data.size() : 0;
}

// FALSE is the Windows result for success here. Nothing is released, as the table keeps owning the
// bytes.
BOOL FreeResource(HGLOBAL) { return FALSE; }

LANGID SetThreadUILanguage(LANGID language) {
    // Zero changes nothing, so the call then just reports the current language.
    if (language) TheTable().uiLanguage = language;
    return TheTable().uiLanguage;
}

LANGID GetThreadUILanguage() { return TheTable().uiLanguage; }

LANGID GetUserDefaultUILanguage() { return 0x0411; }

LANGID GetSystemDefaultUILanguage() { return 0x0411; }

LANGID GetUserDefaultLangID() { return 0x0411; }

namespace win32ui {

// Finds a template's id by comparing contents, since the caller has only the bytes. Identical
// templates give the first match in key order, and 0 means none.
int DialogResourceIdOf(const void* dialogTemplate, size_t size) {
    const BYTE* bytes = static_cast<const BYTE*>(dialogTemplate);
    for (const auto& [key, languages] : TheTable().resources) {
        // Templates with text names are skipped: their id is 0, which would read as "not found".
        if (std::get<1>(key).id != 5 || std::get<2>(key).id == 0) continue;
        for (const auto& [language, resource] : languages) {
            // Equal sizes keep the byte loop within both buffers.
            if (resource->data.size() != size) continue;
            bool same = true;
            // Position sits at bytes 10-13 in a DLGTEMPLATE and 18-21 in the extended layout. Both
            // ranges are ignored whichever layout it is, so templates differing only there count
            // as equal.
            for (size_t i = 0; i < size && same; ++i)  // the position fields may have been moved
                same = (i >= 10 && i < 14) || (i >= 18 && i < 22) || resource->data[i] == bytes[i];
            if (same) return std::get<2>(key).id;
        }
    }
    return 0;
}

}  // namespace win32ui
