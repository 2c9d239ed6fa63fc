// The view commands (2015) and view modes (1918) beyond opening a drawing window, the command
// notifications, the entity that a command was started to modify, and the entity kinds 26, 27
// and 28 that only the host knows in full.
#pragma once

#include <cstddef>
#include <cstdint>

#include "win32/wintypes.h"

inline constexpr size_t kHostType27Bytes = 54, kHostType26Bytes = 82;

// Message 2015 with the subcode in the name; the host's answer.
int64_t HostViewCommand8(int64_t value);
int64_t HostViewCommand9(int64_t value);
int64_t HostViewCommand10();                // lparam 6
int64_t HostViewCommand11(uint16_t value);  // 0 refused without sending
int64_t HostViewCommand12(uint16_t value);
int64_t HostViewCommand13(int64_t value);
int64_t HostViewCommand18(int32_t value);
int64_t HostViewCommand20(int64_t value);
int64_t HostViewCommand21(int64_t value);
int64_t HostViewCommand22(int64_t value);
int64_t HostViewCommand23(int64_t a, int32_t b, int64_t c, int64_t d);
int64_t HostViewCommand24(int64_t a, int64_t b);
int64_t HostViewCommand25(int64_t a, int64_t b);
int64_t HostViewCommand26(int64_t a, int64_t b);
int64_t HostViewCommand27(uint8_t value);
int64_t HostViewCommand28();
int64_t HostViewCommand29();
int64_t HostViewCommand34(int64_t value);
int64_t HostViewCommand35(int64_t a, uint32_t b);
int64_t HostViewCommand41(int64_t value);
// The text whose address the host answers to 2015 (16 or 17), copied into the buffer of
// `capacity` bytes (cut and terminated); 1 when copied, 0 without a text or a buffer.
int32_t HostGetViewText16(int64_t value, char* buffer, size_t capacity);
int32_t HostGetViewText17(int64_t value, char* buffer, size_t capacity);

// Message 1918.
int64_t HostGetViewMode();  // 1 in the mode that activates new drawings
int64_t HostViewSwitch1On();
int64_t HostViewSwitch1Off();
int64_t HostViewSwitch2On();
int64_t HostViewSwitch2Off();
int64_t HostViewSwitch4On();
int64_t HostViewMessage16();
int64_t HostViewMessage21(int32_t value);
int64_t HostViewMessage25(int64_t value);
int64_t HostViewMessage26(int32_t value);
int64_t HostViewMessage27(int32_t value);

// Command notifications and state.
int64_t HostMessage1587W1();
int64_t HostMessage1587W2();
int64_t HostMessage1587W3();
int64_t HostShowHelp();  // WM_COMMAND 166, lparam 2
int64_t HostMessage2018(uint32_t value);
int64_t HostAnnounceImport(int32_t value);  // 2008 with the value as wparam
int64_t HostMessage2009(int32_t value);
int64_t HostMessage2010(int32_t value);
int64_t HostMessage2010W2(int32_t value);
int64_t HostMessage1920(int32_t value);
int64_t HostMessage1921(int32_t value);
int64_t HostMessage2520(int64_t a, int32_t b);
// The entity that the command data item "Modify:<list handle>" names: the first entity of that
// list, read into the 228-byte buffer; the host's record address, 0 without such an item, for
// the handle 0, a list the host does not know or an empty one; a negative answer of the walk is
// returned as it is. The data string is not changed.
int64_t HostGetModifyTarget(const char* data, void* record);

// Entity kinds 26 and 27.
int64_t HostMessage2494Type27(const void* record, int64_t value);  // 0 unless type 27
int64_t HostStoreType26Record(int64_t value, void* record);        // 0 unless type 26
int32_t HostReadType27Record(uint64_t entity, void* record);       // 54 bytes
int64_t HostMessage2497(int64_t value);
int64_t HostMessage2498(int64_t a, int64_t b);
int64_t HostMessage2499(int64_t a, int64_t b);
uint64_t HostGetType26Entity2501(int64_t value);
int64_t HostMessage2503(int64_t value);
int64_t HostMessage2504(int64_t value);
int64_t HostMessage2505(int64_t a, int64_t b);
int64_t HostMessage2506(int64_t a, int64_t b);
int32_t HostMessage2507(int64_t value);
int32_t HostMessage2508(int64_t value);
int32_t HostMessage2511(int64_t value);
int64_t HostMessage2509(int64_t a, int64_t b);
int64_t HostMessage2510(int64_t a, int64_t b, int64_t c);

// Entity kind 28.
int64_t HostMessage2384(int64_t a, int64_t b);
int64_t HostMessage2387(int64_t a, int64_t b);
int64_t HostMessage2388(int64_t a, int64_t b);
int64_t HostMessage2386(int64_t value);
int64_t HostMessage2392(int64_t value);
int64_t HostMessage2394(int64_t value);
int64_t HostMessage2389W1(int64_t value);
uint64_t HostGetType28Record(uint64_t entity);     // 0 unless the entity is of type 28
int64_t HostDrawingMessage2393(uint64_t drawing);  // 0: the current drawing
int64_t HostMessage2395W0(int64_t a, int32_t b);
int64_t HostMessage2395W1(int64_t a, int32_t b, int64_t c);
int64_t HostMessage2395W2(int64_t value);
