// Oberix, the host's resource library: a library without code that lends its string table to
// those who load it by name. Here it holds the texts of the two confirmation boxes (strings 109
// to 112), the signs of dimension texts (100, 102 to 104, 113, 114) and the unit names (1001 to
// 1003) in Japanese and English, registered when the library is loaded.
#include <windows.h>

#include <iterator>
#include <new>

namespace {

const Win32StringEntry kJapanese[] = {
    {109, "確認"}, {110, "この操作を実行します。よろしいですか？"},
    {111, "確認"}, {112, "変更を破棄します。よろしいですか？"},
    {100, "±"},    {102, "°"},
    {103, "′"},    {104, "″"},
    {113, "×"},    {114, "φ"},
    {1001, "mm"},  {1002, "cm"},
    {1003, "m"},
};

const Win32StringEntry kEnglish[] = {
    {109, "Confirmation"},
    {110, "This operation will be carried out. Continue?"},
    {111, "Confirmation"},
    {112, "The changes will be discarded. Continue?"},
    {100, "±"},
    {102, "°"},
    {103, "′"},
    {104, "″"},
    {113, "×"},
    {114, "φ"},
    {1001, "mm"},
    {1002, "cm"},
    {1003, "m"},
};

constexpr WORD kLanguageJapanese = 0x0411;
constexpr WORD kLanguageEnglish = 0x0409;

struct Registration {
    // Run by the loader, which an exception may not leave: a registration given no memory fails
    // the load instead.
    Registration() noexcept {
        try {
            HMODULE self = Win32ModuleOfAddress(kJapanese);
            Win32AddStrings(self, kLanguageJapanese, kJapanese, std::size(kJapanese));
            Win32AddStrings(self, kLanguageEnglish, kEnglish, std::size(kEnglish));
        } catch (const std::bad_alloc&) {
            Win32NoteLibraryStartOutOfMemory();
        }
    }
};

const Registration registration;

}  // namespace
