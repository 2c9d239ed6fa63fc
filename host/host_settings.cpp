// Settings of the host's two stores, the system data folder built from them, the text style list,
// the current layer group and the folder queries.
#include "host/host_settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// The host's value text of a key, null when missing.
const char* FindSetting(UINT message, const char* section, const char* key) {
    // The host gets the addresses of the two names, section first; the message number alone
    // decides which store is searched.
    uint64_t request[2] = {reinterpret_cast<uintptr_t>(section), reinterpret_cast<uintptr_t>(key)};
    return reinterpret_cast<const char*>(HostSendMessage(message, 0, HostAddressParam(request)));
}

// A cut text still returns 1, so the caller cannot tell it from a complete one: with a capacity of
// 4, "abcdef" is stored as "abc".
int32_t ReadText(UINT message, const char* section, const char* key, char* buffer, size_t capacity) {
    if (!buffer || capacity == 0) {
        return 0;
    }
    const char* text = FindSetting(message, section, key);
    if (!text) {
        return 0;
    }
    // The scan stops at capacity - 1, which leaves room for the terminator and avoids reading the
    // rest of a long text.
    const size_t length = strnlen(text, capacity - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return 1;
}

// Success means that the key exists, not that its text is a number: strtol turns "12abc" into 12
// and "abc" into 0, both with a result of 1.
int32_t ReadInt(UINT message, const char* section, const char* key, int32_t* value) {
    const char* text = FindSetting(message, section, key);
    if (!text || !value) {
        return 0;
    }
    *value = static_cast<int32_t>(std::strtol(text, nullptr, 10));
    return 1;
}

// Parses like ReadInt, by the longest numeric start, so text without a number gives 0.0 and a
// result of 1.
int32_t ReadDouble(UINT message, const char* section, const char* key, double* value) {
    const char* text = FindSetting(message, section, key);
    if (!text || !value) {
        return 0;
    }
    *value = std::strtod(text, nullptr);
    return 1;
}

}  // namespace

int32_t HostReadSystemSetting(const char* section, const char* key, char* buffer, size_t capacity) {
    return ReadText(kMsgReadSystemSetting, section, key, buffer, capacity);
}
int32_t HostReadSystemSettingInt(const char* section, const char* key, int32_t* value) {
    return ReadInt(kMsgReadSystemSetting, section, key, value);
}
int32_t HostReadSystemSettingDouble(const char* section, const char* key, double* value) {
    return ReadDouble(kMsgReadSystemSetting, section, key, value);
}
int32_t HostReadUserSetting(const char* section, const char* key, char* buffer, size_t capacity) {
    return ReadText(kMsgReadUserSetting, section, key, buffer, capacity);
}
int32_t HostReadUserSettingInt(const char* section, const char* key, int32_t* value) {
    return ReadInt(kMsgReadUserSetting, section, key, value);
}
int32_t HostReadUserSettingDouble(const char* section, const char* key, double* value) {
    return ReadDouble(kMsgReadUserSetting, section, key, value);
}

// The host's answer is dropped, so the result 1 does not prove that the setting was stored. There
// is no choice of store as there is for reading.
int32_t HostWriteSetting(const char* section, const char* key, const char* value) {
    uint64_t request[3] = {reinterpret_cast<uintptr_t>(section), reinterpret_cast<uintptr_t>(key),
                           reinterpret_cast<uintptr_t>(value)};
    HostSendMessage(kMsgWriteSetting, 0, HostAddressParam(request));
    return 1;
}

int32_t HostWriteSettingInt(const char* section, const char* key, int32_t value) {
    // The longest text, "-2147483648", needs 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return HostWriteSetting(section, key, text);
}

int32_t HostWriteSettingDouble(const char* section, const char* key, double value) {
    char text[32];
    // "%g" keeps six significant digits, so 1234567.0 is written as "1.23457e+06" and reads back
    // as 1234570.
    std::snprintf(text, sizeof text, "%g", value);
    return HostWriteSetting(section, key, text);
}

namespace {

// An empty first byte marks the cache as not built; HostGetSystemDataFolder fills it and
// HostForgetSystemDataFolder sets that byte back.
char g_systemDataFolder[kHostFolderSize];

}  // namespace

const char* HostGetSystemDataFolder() {
    char* folder = g_systemDataFolder;
    // Once built, the folder is returned without asking the host, so later changes of the two
    // settings go unnoticed until the cache is emptied. Callers get a pointer to the shared
    // buffer, not a copy, and must not free it.
    if (folder[0] != '\0') {
        return folder;
    }
    // Both start empty because a reader leaves its buffer untouched when the key is missing.
    char home[kHostFolderSize] = "";
    char data[kHostFolderSize] = "";
    HostReadSystemSetting("SYSTEM", "HOMEDIR", home, sizeof home);
    HostReadSystemSetting("SYSTEM", "SYSDATADIR", data, sizeof data);
    char joined[kHostFolderSize];
    const int length = std::snprintf(joined, sizeof joined, "%s\\%s\\", home, data);
    // snprintf returns the length the full text would need, so 260 or more means it was cut. The
    // cache is written only after this check; a failed call leaves it empty and the next one tries
    // again.
    if (length < 0 || static_cast<size_t>(length) >= sizeof joined) {
        return nullptr;
    }
    // The extra byte copies the terminator.
    std::memcpy(folder, joined, static_cast<size_t>(length) + 1);
    return folder;
}

void HostForgetSystemDataFolder() { g_systemDataFolder[0] = '\0'; }

// The text style message shares its wparam between style numbers and the commands 4093 (count),
// 4094 (select) and 4095 (current).
int32_t HostCountTextStyles() { return static_cast<int32_t>(HostSendMessage(kMsgTextStyles, 4093, 0)); }

int64_t HostReadTextStyle(int32_t n, HostTextStyleEntry* entry) {
    // Callers count from 0, the host from 1. The unsigned step also catches negative input: -1
    // becomes 0 and -2 becomes 4294967295, and the range check refuses both. With five styles, n =
    // 4 is the last one accepted and is sent as 5.
    const uint32_t number = static_cast<uint32_t>(n) + 1;
    if (!entry || number < 1 || number > static_cast<uint32_t>(HostCountTextStyles())) {
        return 0;
    }
    return HostSendMessage(kMsgTextStyles, number, HostAddressParam(entry));
}

int32_t HostSelectTextStyle(uint32_t n) {
    // The count is asked anew on each call, so the check follows the list as it is now. Unlike
    // HostReadTextStyle, `n` is already the host's number.
    if (n < 1 || n > static_cast<uint32_t>(HostCountTextStyles())) {
        return 0;
    }
    HostSendMessage(kMsgTextStyles, 4094, static_cast<LPARAM>(n));
    return 1;
}

int32_t HostGetCurrentTextStyle() {
    const auto current = static_cast<int32_t>(HostSendMessage(kMsgTextStyles, 4095, 0));
    // The host's -1 is mapped to 0, which is never a valid number for HostSelectTextStyle.
    return current == -1 ? 0 : current;
}

void HostGetCurrentGroupAndLayer(int32_t* group, int32_t* layer) {
    // One number carries both parts: 37 is 2 x 16 + 5, which gives group 3 and layer 6. Either
    // pointer may be null when the caller needs just one part.
    const auto n = static_cast<int32_t>(HostSendMessage(kMsgGetCurrentGroupAndLayer, 0, 0));
    if (group) {
        *group = n / 16 + 1;
    }
    if (layer) {
        *layer = n % 16 + 1;
    }
}

int64_t HostMessage1942() { return HostSendMessage(kMsg1942, 0, 0); }
int64_t HostMessage1943(int32_t value) {
    // The value is sign-extended to 64 bits first, so -1 arrives as a wparam with all bits set.
    return HostSendMessage(kMsg1943, static_cast<WPARAM>(static_cast<int64_t>(value)), 0);
}

namespace {

// Shared by the folder functions below, which differ only in the message number. The size travels
// as wparam and the buffer as lparam, so `size` must be the buffer's real capacity; the host's
// answer is returned as it is.
int64_t FolderQuery(UINT message, char* buffer, int32_t size) {
    if (!buffer || size == 0) {
        return 0;
    }
    return HostSendMessage(message, static_cast<WPARAM>(static_cast<int64_t>(size)), HostAddressParam(buffer));
}

}  // namespace

int64_t HostGetOpenFolder(char* buffer, int32_t size) { return FolderQuery(kMsgGetOpenFolder, buffer, size); }
int64_t HostGetSaveFolder(char* buffer, int32_t size) { return FolderQuery(kMsgGetSaveFolder, buffer, size); }
int64_t HostGetFolder1958(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1958, buffer, size); }
int64_t HostGetFolder1959(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1959, buffer, size); }
int64_t HostGetFolder1960(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1960, buffer, size); }
int64_t HostGetFolder1961(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1961, buffer, size); }
int64_t HostGetFolder1962(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1962, buffer, size); }
int64_t HostGetFolder1963(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1963, buffer, size); }
int64_t HostGetFolder1964(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1964, buffer, size); }
int64_t HostGetFolder1965(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1965, buffer, size); }
int64_t HostGetFolder1966(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1966, buffer, size); }
int64_t HostGetFolder1967(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1967, buffer, size); }
int64_t HostGetFolder1969(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1969, buffer, size); }
int64_t HostGetFolder1970(char* buffer, int32_t size) { return FolderQuery(kMsgGetFolder1970, buffer, size); }
