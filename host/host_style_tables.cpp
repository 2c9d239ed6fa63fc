// The style table wrappers: each builds its request on the stack, sends it, and copies the
// host's outputs back only when the host did not refuse (counts and lookups copy always).
#include "host/host_style_tables.h"

#include <cstring>
#include <memory>

#include "host/host_entity_validation.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// The style messages that only read the tables; any other may change them, and the answers that
// attribute validation keeps are forgotten before it is sent.
bool OnlyReads(UINT message) {
    // An unlisted message counts as a change. Leaving out a reading message only costs the kept
    // answers, but listing one that changes a table would let validation go on using stale ones.
    // The find and lookup messages are not listed, so they drop the answers too.
    switch (message) {
        case kMsgGetColorEntry:
        case kMsgGetColorTable:
        case kMsgGetColorCount:
        case kMsgGetBackgroundColor:
        case kMsgGetLineTypeEntry:
        case kMsgGetLineTypeTable:
        case kMsgGetLineTypeName:
        case kMsgGetLineTypeNames:
        case kMsgGetLineWidthEntry:
        case kMsgGetLineWidthTable:
        case kMsgGetLineTypeCount:
        case kMsgGetLineWidthCount:
        case kMsgDefaultStyle:
            return true;
        default:
            return false;
    }
}

// The style messages that may change a table have to pass through here; a direct `HostSendMessage`
// leaves the kept validation answers in place.
LRESULT SendStyle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (!OnlyReads(message)) {
        HostForgetStyleAnswers();
    }
    return HostSendMessage(message, wparam, lparam);
}

// Takes the record by reference because the host writes its outputs into it; with a copy the
// callers would read back only what they had sent. Arrays work as well, since the address of an
// array is that of its first element.
template <typename Request>
LRESULT SendRequest(UINT message, Request& request, WPARAM wparam = 0) {
    return SendStyle(message, wparam, HostAddressParam(&request));
}

// The braces zero the whole record, so fields a caller does not set, reserved bytes included,
// reach the host as 0 and not as leftover stack contents.
HostColorRequest ColorRequest(uint64_t drawing) {
    HostColorRequest request{};
    request.drawing = drawing;
    return request;
}

// The zeroed record also gives `PutName` its terminator and makes an omitted pattern 96 zero
// bytes.
HostLineTypeRequest LineTypeRequest(uint64_t drawing) {
    HostLineTypeRequest request{};
    request.drawing = drawing;
    return request;
}

HostLineWidthRequest LineWidthRequest(uint64_t drawing) {
    HostLineWidthRequest request{};
    request.drawing = drawing;
    return request;
}

// Copies a name into the request; false when it does not fit the 257 bytes.
bool PutName(HostLineTypeRequest& request, const char* name) {
    // The bounded length never reads past 257 bytes, even when the name has no terminator. A
    // result of 257 means none was found, so 256 characters is the longest name accepted.
    const size_t length = name ? strnlen(name, kHostLineTypeNameSize) : 0;
    if (length >= kHostLineTypeNameSize) {
        return false;
    }
    // A null name is accepted and leaves the field as an empty string. The copy leaves out the
    // terminator and relies on the zeroed request: with 256 characters, byte 256 is still 0.
    if (name) {
        std::memcpy(request.name, name, length);
    }
    return true;
}

// Sends the value in the colour field and reads the result from the index field. The output is
// written whatever the host answers, and it starts at 0, so callers must check the answer before
// they take 0 for a found index.
int32_t ColorLookup(UINT message, uint64_t drawing, int32_t value, int16_t* index) {
    HostColorRequest request = ColorRequest(drawing);
    request.colour = static_cast<uint32_t>(value);
    const auto answer = static_cast<int32_t>(SendRequest(message, request));
    if (index) {
        *index = static_cast<int16_t>(request.index);
    }
    return answer;
}

// Packs the arguments into three 8-byte slots. Going through `SendRequest` also makes validation
// forget its answers, as none of the messages sent this way is listed as reading.
int64_t HandleValueMessage(UINT message, uint64_t handle, uint64_t value, uint64_t wide) {
    uint64_t request[3] = {handle, value, wide};
    return SendRequest(message, request);
}

}  // namespace

// When the host answers 0, the caller's outputs keep their old contents. Either output may be null
// if it is not wanted.
int32_t HostGetColorEntry(uint64_t drawing, uint16_t index, uint16_t mode, uint32_t* colour, uint8_t* inUse) {
    HostColorRequest request = ColorRequest(drawing);
    request.index = index;
    request.mode = mode;
    if (SendRequest(kMsgGetColorEntry, request) == 0) {
        return 0;
    }
    if (colour) {
        *colour = request.colour;
    }
    if (inUse) {
        *inUse = request.inUse;
    }
    return 1;
}

// The outputs carry no size, so `colours` must have room for 256 entries (1024 bytes) and `flags`
// for 256 bytes.
int32_t HostGetColorTable(uint64_t drawing, uint32_t* colours, uint8_t* flags) {
    HostColorTableBlock block{};
    block.drawing = drawing;
    if (SendRequest(kMsgGetColorTable, block) == 0) {
        return 0;
    }
    if (colours) {
        std::memcpy(colours, block.colours, sizeof block.colours);
    }
    if (flags) {
        std::memcpy(flags, block.flags, sizeof block.flags);
    }
    return 1;
}

int32_t HostGetColorCount(uint64_t drawing, uint16_t* count) {
    HostColorRequest request = ColorRequest(drawing);
    const auto answer = static_cast<int32_t>(SendRequest(kMsgGetColorCount, request));
    // The count comes back in the `mode` field. It is copied even when the answer is 0, and is
    // then 0 unless the host wrote something there.
    if (count) {
        *count = request.mode;
    }
    return answer;
}

// The cast keeps the bits of the signed colour unchanged, and the host's answer is passed on
// without being reduced to 0 or 1.
int32_t HostSetColorEntry(uint64_t drawing, uint16_t index, int32_t colour) {
    HostColorRequest request = ColorRequest(drawing);
    request.index = index;
    request.colour = static_cast<uint32_t>(colour);
    return static_cast<int32_t>(SendRequest(kMsgSetColorEntry, request));
}

int64_t HostColorEntryMessage2271(uint64_t drawing, uint16_t index) {
    HostColorRequest request = ColorRequest(drawing);
    request.index = index;
    return SendRequest(kMsgColorEntry2271, request);
}

// This wrapper and the next three differ only in the message; the rules for the output are those
// of `ColorLookup`.
int32_t HostAddColor(uint64_t drawing, int32_t colour, int16_t* index) {
    return ColorLookup(kMsgAddColor, drawing, colour, index);
}
int32_t HostFindColor(uint64_t drawing, int32_t colour, int16_t* index) {
    return ColorLookup(kMsgFindColor, drawing, colour, index);
}
int32_t HostColorLookup2300(uint64_t drawing, int32_t value, int16_t* index) {
    return ColorLookup(kMsgColorLookup2300, drawing, value, index);
}
int32_t HostStyleLookup2306(uint64_t drawing, int32_t value, int16_t* result) {
    return ColorLookup(kMsgStyleLookup2306, drawing, value, result);
}

// These messages have no request record: a value, where there is one, travels in the lparam
// itself. Of the seven, only the background colour query leaves the answers kept by validation
// alone.
int64_t HostColorMessage2274() { return SendStyle(kMsgColor2274, 0, 0); }
int64_t HostColorMessage2275() { return SendStyle(kMsgColor2275, 0, 0); }
uint32_t HostGetBackgroundColor() { return static_cast<uint32_t>(SendStyle(kMsgGetBackgroundColor, 0, 0)); }
int64_t HostColorMessage2277(uint32_t value) { return SendStyle(kMsgColor2277, 0, value); }
int64_t HostColorMessage2278() { return SendStyle(kMsgColor2278, 0, 0); }
int64_t HostColorMessage2279(uint32_t value) { return SendStyle(kMsgColor2279, 0, value); }
int64_t HostColorMessage2280(uint32_t value) { return SendStyle(kMsgColor2280, 0, value); }

// A `pattern` that is not null must have room for 96 bytes.
int32_t HostGetLineTypeEntry(uint64_t drawing, uint8_t index, uint8_t* defined, uint16_t* value, uint8_t* pattern) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    request.index = index;
    if (SendRequest(kMsgGetLineTypeEntry, request) == 0) {
        return 0;
    }
    if (defined) {
        *defined = request.defined;
    }
    if (value) {
        *value = request.value;
    }
    if (pattern) {
        std::memcpy(pattern, request.pattern, kHostLinePatternSize);
    }
    return 1;
}

// The 3176-byte block is kept on the heap. `patterns` receives all 32 patterns back to back, 3072
// bytes, with entry n at n * 96.
int32_t HostGetLineTypeTable(uint64_t drawing, uint8_t* flags, uint16_t* values, uint8_t* patterns) {
    auto block = std::make_unique<HostLineTypeTableBlock>();
    block->drawing = drawing;
    if (SendRequest(kMsgGetLineTypeTable, *block) == 0) {
        return 0;
    }
    if (flags) {
        std::memcpy(flags, block->flags, sizeof block->flags);
    }
    if (values) {
        std::memcpy(values, block->values, sizeof block->values);
    }
    if (patterns) {
        std::memcpy(patterns, block->patterns, sizeof block->patterns);
    }
    return 1;
}

// The whole field is copied however short the name is, so `name` needs room for 257 bytes.
int32_t HostGetLineTypeName(uint64_t drawing, uint8_t index, uint8_t* defined, char* name) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    request.index = index;
    if (SendRequest(kMsgGetLineTypeName, request) == 0) {
        return 0;
    }
    if (defined) {
        *defined = request.defined;
    }
    if (name) {
        // Forces an end to the string before it leaves, so the caller can read it as text even if
        // the host filled all 257 bytes.
        request.name[kHostLineTypeNameSize - 1] = '\0';
        std::memcpy(name, request.name, kHostLineTypeNameSize);
    }
    return 1;
}

// `names` needs 32 * 257 = 8224 bytes, with entry n at n * 257. The names are copied just as the
// host gave them; unlike in the single-name call, no terminator is added.
int32_t HostGetLineTypeNames(uint64_t drawing, uint8_t* flags, char* names) {
    auto block = std::make_unique<HostLineTypeNameBlock>();
    block->drawing = drawing;
    if (SendRequest(kMsgGetLineTypeNames, *block) == 0) {
        return 0;
    }
    if (flags) {
        std::memcpy(flags, block->flags, sizeof block->flags);
    }
    if (names) {
        std::memcpy(names, block->names, sizeof block->names);
    }
    return 1;
}

int32_t HostLineTypeMessage2285(uint64_t drawing, uint8_t index) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    request.index = index;
    return SendRequest(kMsgLineType2285, request) != 0 ? 1 : 0;
}

// No index is set, so the request names only the drawing and the index field goes out as 0.
int32_t HostGetLineTypeValue2286(uint64_t drawing, double* value) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    if (SendRequest(kMsgGetLineTypeValue2286, request) == 0) {
        return 0;
    }
    if (value) {
        *value = request.real;
    }
    return 1;
}

// The number goes in through `value`, and `index` is purely an output. It is written whatever the
// host answers, except when the name is too long: then nothing is sent and the output stays
// untouched.
int64_t HostDefineLineType(uint64_t drawing, uint16_t number, const uint8_t* pattern, const char* name,
                           uint8_t* index) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    request.value = number;
    if (!PutName(request, name)) {
        return -1;  // not sent; 0 would mean defined
    }
    if (pattern) {
        std::memcpy(request.pattern, pattern, kHostLinePatternSize);
    }
    const LRESULT answer = SendRequest(kMsgDefineLineType, request);
    if (index) {
        *index = request.index;
    }
    return answer;
}

int64_t HostSetLineTypePattern(uint64_t drawing, uint8_t index, uint16_t number, const uint8_t* pattern) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    request.index = index;
    request.value = number;
    // A null pattern still sends 96 zero bytes, and the record has no field telling the host that
    // the pattern was left out.
    if (pattern) {
        std::memcpy(request.pattern, pattern, kHostLinePatternSize);
    }
    return SendRequest(kMsgSetLineTypePattern, request);
}

int64_t HostSetLineTypeName(uint64_t drawing, uint8_t index, const char* name) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    request.index = index;
    // A name that is too long returns 0 without sending, so the kept validation answers are not
    // dropped either. A null name is sent as an empty one.
    if (!PutName(request, name)) {
        return 0;
    }
    return SendRequest(kMsgSetLineTypeName, request);
}

int32_t HostLineTypeMessage2290(uint64_t drawing, uint16_t number, const uint8_t* pattern, const uint8_t* byte) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    request.value = number;
    // The byte travels in the index field, with 0 standing in for a null pointer. It is input
    // only: nothing is copied back to the caller.
    request.index = byte ? *byte : 0;
    if (pattern) {
        std::memcpy(request.pattern, pattern, kHostLinePatternSize);
    }
    return SendRequest(kMsgLineType2290, request) != 0 ? 1 : 0;
}

int32_t HostGetLineTypeCount(uint64_t drawing, uint16_t* count) {
    HostLineTypeRequest request = LineTypeRequest(drawing);
    const auto answer = static_cast<int32_t>(SendRequest(kMsgGetLineTypeCount, request));
    // For line types the count comes back in `value`, not in a field of its own.
    if (count) {
        *count = request.value;
    }
    return answer;
}

int32_t HostGetLineWidthEntry(uint64_t drawing, uint8_t index, uint8_t* inUse, double* width, int32_t* value) {
    HostLineWidthRequest request = LineWidthRequest(drawing);
    request.index = index;
    if (SendRequest(kMsgGetLineWidthEntry, request) == 0) {
        return 0;
    }
    if (inUse) {
        *inUse = request.inUse;
    }
    if (width) {
        *width = request.width;
    }
    if (value) {
        *value = request.value;
    }
    return 1;
}

// The outputs need room for 16 entries each: 16 bytes of flags, 128 of widths and 64 of values.
int32_t HostGetLineWidthTable(uint64_t drawing, uint8_t* flags, double* widths, int32_t* values) {
    HostLineWidthTableBlock block{};
    block.drawing = drawing;
    if (SendRequest(kMsgGetLineWidthTable, block) == 0) {
        return 0;
    }
    if (flags) {
        std::memcpy(flags, block.flags, sizeof block.flags);
    }
    if (widths) {
        std::memcpy(widths, block.widths, sizeof block.widths);
    }
    if (values) {
        std::memcpy(values, block.values, sizeof block.values);
    }
    return 1;
}

int64_t HostSetLineWidthEntry(uint64_t drawing, uint8_t index, double width, int32_t value) {
    HostLineWidthRequest request = LineWidthRequest(drawing);
    request.index = index;
    // Always sent as 1, so an entry cannot be marked as unused through this call.
    request.inUse = 1;
    request.width = width;
    request.value = value;
    return SendRequest(kMsgSetLineWidthEntry, request);
}

int32_t HostLineWidthMessage2294(uint64_t drawing, uint8_t index) {
    HostLineWidthRequest request = LineWidthRequest(drawing);
    request.index = index;
    return SendRequest(kMsgLineWidth2294, request) != 0 ? 1 : 0;
}

// Searches by width alone and, unlike `HostFindLineWidth`, writes the index only when the host's
// answer is nonzero.
int32_t HostLineWidthLookup2296(uint64_t drawing, double width, uint8_t* index) {
    HostLineWidthRequest request = LineWidthRequest(drawing);
    request.width = width;
    if (SendRequest(kMsgLineWidthLookup2296, request) == 0) {
        return 0;
    }
    if (index) {
        *index = request.index;
    }
    return 1;
}

// Sends width and second value together, marked as in use. The index is copied back whatever the
// answer is, so the caller has to judge it by the returned value, which is the host's own.
int64_t HostFindLineWidth(uint64_t drawing, double width, int32_t value, uint8_t* index) {
    HostLineWidthRequest request = LineWidthRequest(drawing);
    request.inUse = 1;
    request.width = width;
    request.value = value;
    const LRESULT answer = SendRequest(kMsgFindLineWidth, request);
    if (index) {
        *index = request.index;
    }
    return answer;
}

int32_t HostGetLineWidthCount(uint64_t drawing, uint16_t* count) {
    HostLineWidthRequest request = LineWidthRequest(drawing);
    const auto answer = static_cast<int32_t>(SendRequest(kMsgGetLineWidthCount, request));
    if (count) {
        *count = request.count;
    }
    return answer;
}

// Asks for entries 0 to 15 one by one and always returns a valid index, so the result alone does
// not prove a match. If entries 0 to 2 hold 13, 25 and 50 and the host refuses entry 3, a search
// for 35 returns 3.
int32_t HostFindLineWidthByValue(uint64_t drawing, int32_t value) {
    for (int32_t index = 0; index < kHostLineWidthCount; ++index) {
        // Built anew on each turn, so what the host wrote for one entry cannot be taken for the
        // next.
        HostLineWidthRequest request = LineWidthRequest(drawing);
        request.index = static_cast<uint8_t>(index);
        // A refused entry ends the search, and its own index is the result.
        if (SendRequest(kMsgGetLineWidthEntry, request) == 0) {
            return index;
        }
        // The flag is tested first because an unused entry may still hold a value equal to the one
        // sought, such as 0.
        if (request.inUse && request.value == value) {
            return index;
        }
    }
    // Reached when all 16 entries could be read and none matched; the last index, 15, stands in.
    return kHostLineWidthCount - 1;
}

namespace {

// The host's answer is the default itself, not a success code, so 0 is an ordinary value and the
// return of 1 says only that `output` was given. The cast narrows the answer to the output's type:
// an 8-bit output would keep 44 of an answer of 300.
template <typename Value>
int32_t ReadDefault(WPARAM which, Value* output) {
    if (!output) {
        return 0;
    }
    *output = static_cast<Value>(HostSendMessage(kMsgDefaultStyle, which, 0));
    return 1;
}

}  // namespace

// The first argument goes out as the wparam and selects the default: 0 for colour, 1 for line
// type, 2 for line width.
int32_t HostGetDefaultColor(int16_t* colour) { return ReadDefault(0, colour); }
int32_t HostGetDefaultLineType(uint8_t* lineType) { return ReadDefault(1, lineType); }
int32_t HostGetDefaultLineWidth(uint8_t* lineWidth) { return ReadDefault(2, lineWidth); }

// The unsigned value is widened with zeros to fill its 8-byte slot; 2307 takes 16 bits, the next
// two messages only 8.
int64_t HostStyleMessage2307(uint64_t handle, uint16_t value, uint64_t wide) {
    return HandleValueMessage(kMsgStyle2307, handle, value, wide);
}
int64_t HostStyleMessage2308(uint64_t handle, uint8_t value, uint64_t wide) {
    return HandleValueMessage(kMsgStyle2308, handle, value, wide);
}
int64_t HostStyleMessage2309(uint64_t handle, uint8_t value, uint64_t wide) {
    return HandleValueMessage(kMsgStyle2309, handle, value, wide);
}

// The value itself is the lparam here and in the next three calls, not the address of a record.
// They bypass `SendStyle`, so the answers kept by validation stay.
int64_t HostDrawingMessage2302(uint64_t value) {
    return HostSendMessage(kMsgDrawing2302, 0, static_cast<LPARAM>(value));
}
int64_t HostUpdateDrawing2303(uint64_t drawing) {
    return HostSendMessage(kMsgUpdateDrawing2303, 0, static_cast<LPARAM>(drawing));
}
int64_t HostUpdateDrawing2304(uint64_t drawing) {
    return HostSendMessage(kMsgUpdateDrawing2304, 0, static_cast<LPARAM>(drawing));
}
int64_t HostUpdateDrawing2305(uint64_t drawing) {
    return HostSendMessage(kMsgUpdateDrawing2305, 0, static_cast<LPARAM>(drawing));
}

// Hands the host two zeroed doubles and returns the first, which stays 0 if the host writes
// nothing.
double HostGetValue2210() {
    double request[2] = {0, 0};
    HostSendMessage(kMsgGetValue2210, 0, HostAddressParam(request));
    return request[0];
}

// The request holds the addresses of the parameters `a` and `b`, which are valid only during this
// call; anything the host wrote there would be lost. The answer of 2207 is ignored, and the result
// is fetched by 2210 right after, so no other message should come between the two.
double HostMessage2207(uint64_t handle, double a, double b) {
    uint64_t request[3] = {handle, reinterpret_cast<uintptr_t>(&a), reinterpret_cast<uintptr_t>(&b)};
    HostSendMessage(kMsg2207, 0, HostAddressParam(request));
    return HostGetValue2210();
}

// The two 32-bit values are widened differently: a `signedValue` of -1 fills its slot with one
// bits, while an `unsignedValue` of 0xFFFFFFFF arrives as 4294967295.
int64_t HostMessage2208(uint64_t handle, uint64_t value, int32_t signedValue, uint32_t unsignedValue) {
    uint64_t request[4] = {handle, value, static_cast<uint64_t>(static_cast<int64_t>(signedValue)), unsignedValue};
    return HostSendMessage(kMsg2208, 0, HostAddressParam(request));
}

// The host writes into a local record of 52 bytes, so the message is sent even for a null
// `output`. Otherwise `output` needs room for all 52 bytes and receives zeros where the host wrote
// nothing. The pointer is returned as it came, null included.
void* HostGetMatrix2209(void* output) {
    uint8_t record[52] = {};
    HostSendMessage(kMsgGetMatrix2209, 0, HostAddressParam(record));
    if (output) {
        std::memcpy(output, record, sizeof record);
    }
    return output;
}

int64_t HostMessage2016(uint64_t handle, uint64_t a, uint64_t b, uint32_t value) {
    uint64_t request[4] = {handle, a, b, value};
    return HostSendMessage(kMsg2016, 0, HostAddressParam(request));
}

int64_t HostMessage2236(uint64_t value) { return HostSendMessage(kMsg2236, 0, static_cast<LPARAM>(value)); }
int64_t HostMessage1944() { return HostSendMessage(kMsg1944, 8, 0); }
// Sends nothing and ignores its argument; the answer is 1 in every case.
int32_t HostStubTrue(int32_t) { return 1; }
int64_t HostMessage2003(int64_t a, int64_t b) { return HostSendMessage(kMsg2003, static_cast<WPARAM>(a), b); }

namespace {

// The two values travel in an array on this stack frame, so the host may use its address only
// until the call returns.
int64_t PairMessage(UINT message, uint64_t a, uint64_t b) {
    uint64_t request[2] = {a, b};
    return HostSendMessage(message, 0, HostAddressParam(request));
}

}  // namespace

int64_t HostMessage1968(uint64_t a, uint64_t b) { return PairMessage(kMsg1968, a, b); }
int64_t HostMessage1983(uint64_t a, uint64_t b) { return PairMessage(kMsg1983, a, b); }
int64_t HostMessage1984(uint64_t a, uint64_t b) { return PairMessage(kMsg1984, a, b); }
int64_t HostMessage1981() { return HostSendMessage(kMsg1981, 0, 0); }
int64_t HostMessage1982(int64_t value) { return HostSendMessage(kMsg1982, 0, value); }
// The arguments are crossed: `a` becomes the lparam and `b` the wparam. With `b` as 0 this sends
// exactly what `HostMessage1982(a)` sends.
int64_t HostMessage1982Code(int64_t a, int64_t b) { return HostSendMessage(kMsg1982, static_cast<WPARAM>(b), a); }
