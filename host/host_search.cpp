// Condition sets, the user's input, options 2405 and 2521, and the entity searches.
#include "host/host_search.h"

#include <cstdlib>
#include <cstring>

#include "host/host_coordinates.h"
#include "host/host_list.h"
#include "host/host_memory.h"
#include "host/host_messages.h"
#include "host/host_transport.h"

namespace {

// The selection is kept by the host, so the item messages that follow work on whichever set was
// selected last. This sends wparam 0, while HostSelectConditionSet sends 1.
LRESULT SelectSet(int16_t set) { return HostSendMessage(kMsgSelectConditionSet, 0, static_cast<LPARAM>(set)); }
LRESULT WriteItem(WPARAM item, LPARAM value) { return HostSendMessage(kMsgWriteItem, item, value); }
// `value` travels as the lparam of the read; only item 14 passes one, the other reads send 0.
LRESULT ReadItem(WPARAM item, LPARAM value = 0) { return HostSendMessage(kMsgReadItem, item, value); }

// Selecting must come first because the write itself names no set. The set stays selected
// afterwards, so a later call without a set number works on this one.
LRESULT WriteItemOf(int16_t set, WPARAM item, LPARAM value) {
    SelectSet(set);
    return WriteItem(item, value);
}

LRESULT ReadItemOf(int16_t set, WPARAM item) {
    SelectSet(set);
    return ReadItem(item);
}

// The selected set's record as the host answers it; null when it answers none.
const uint8_t* ReadSetRecord() { return reinterpret_cast<const uint8_t*>(ReadItem(0)); }

// Set 4, the set every search copies.
bool CopySearchSet(uint8_t (&record)[kHostSearchConditionsSize]) {
    // The copy selects set 4 on the way. The searches rely on that: the item 16 they read next is
    // the mode of this same set.
    return HostCopyConditionSet(kHostSearchSet, record);
}

// Either flag alone is enough to make the searches convert their points.
bool Converting(uint16_t flags) { return (flags & (kHostCoordRecords | kHostCoordPerGroup)) != 0; }

// A result list that holds entities, else 0 after freeing it.
uint64_t KeepIfFilled(uint64_t list) {
    // After a 0 the handle has been given to the host for freeing and must not be used again; a
    // list that is returned belongs to the caller.
    if (list != 0 && HostCountListEntities(list) > 0) {
        return list;
    }
    HostFreeEntityList(list);
    return 0;
}

// The host answers the address of its own record, so the handles are copied out before further
// messages are sent. An answer of 0 gives zero handles, which the callers treat as nothing found.
HostSearchResult CopyResult(LRESULT answer) {
    HostSearchResult result{};
    if (answer != 0) {
        std::memcpy(&result, reinterpret_cast<const void*>(answer), sizeof result);
    }
    return result;
}

// The result of a box, frame or circle search in mode m.
int32_t HandOutLists(const HostSearchResult& result, int64_t mode, uint64_t* list, uint64_t* secondList) {
    // The outputs are written only once a filled list is known, so a 0 leaves the caller's
    // variables as they were.
    if (mode != kHostSearchModeTwo) {
        const uint64_t found = KeepIfFilled(result.first);
        if (found == 0) {
            return 0;
        }
        *list = found;
        if (secondList != nullptr) {
            *secondList = 0;
        }
        return 1;
    }
    // With two lists, one filled list is enough for success and both handles are passed on as they
    // came. A caller can therefore receive 1 with one list that is empty or 0 and has to check
    // each.
    const bool firstFilled = result.first != 0 && HostCountListEntities(result.first) > 0;
    const bool secondFilled = result.second != 0 && HostCountListEntities(result.second) > 0;
    if (!firstFilled && !secondFilled) {
        HostFreeEntityList(result.first);
        HostFreeEntityList(result.second);
        return 0;
    }
    *list = result.first;
    if (secondList != nullptr) {
        *secondList = result.second;
    }
    return 1;
}

// The box and frame searches: set 4 with the mode of item 16, the corners and the pair, all
// converted into stored coordinates first when the host converts coordinates.
int32_t SearchArea(GeoPoint* first, GeoPoint* second, GeoPoint* pair, uint64_t* list, uint64_t* secondList) {
    // The request has the size of the set's record, so the whole record is copied over it. The
    // fields before `items` are then overwritten and the condition items from byte 50 on stay as
    // the set holds them.
    HostSearchRequest request;
    if (!CopySearchSet(reinterpret_cast<uint8_t(&)[kHostSearchConditionsSize]>(request))) {
        return 0;
    }
    // Read after the copy, because only then is set 4 the selected one.
    const int64_t mode = HostGetConditionItem16();
    // Three bits cannot hold mode 11: 11 & 7 is 3, the box mode, and `twoLists` carries the
    // difference. HandOutLists therefore gets the full `mode`, not the request's byte.
    request.mode = static_cast<uint8_t>(mode & 7);
    request.twoLists = mode == kHostSearchModeTwo ? 1 : 0;
    const uint16_t flags = HostGetCoordinateFlags();
    // The corners are positions and the pair is a direction, so they go through different
    // conversions. All three are changed in place; for a frame search that is the caller's frame,
    // which then holds stored coordinates.
    if (Converting(flags)) {
        HostConvertPoint(flags, 0, first);
        HostConvertPoint(flags, 0, second);
        HostConvertVectorToStored(pair);
    }
    request.first = *first;
    request.second = *second;
    request.factor[0] = pair->x;
    request.factor[1] = pair->y;
    const HostSearchResult result = CopyResult(HostSendMessage(kMsgSearchBox, 0, HostAddressParam(&request)));
    return HandOutLists(result, mode, list, secondList);
}

// The host gets the address of two 64-bit addresses. A null `second` ends the call without a
// message, while `first` is passed on unchecked.
LRESULT OptionPair(UINT message, WPARAM sub, const void* first, const void* second) {
    if (second == nullptr) {
        return 0;
    }
    const uint64_t request[2] = {reinterpret_cast<uint64_t>(first), reinterpret_cast<uint64_t>(second)};
    return HostSendMessage(message, sub, HostAddressParam(request));
}

}  // namespace

// ---- user input ----

int32_t HostGetUserInput(HostUserInput* input) {
    return static_cast<int32_t>(HostSendMessage(kMsgGetUserInput, 0, HostAddressParam(input)));
}

int64_t HostGetCurrentConditionSet() { return HostSendMessage(kMsgGetCurrentConditionSet, 0, 0); }

// Selects `set` and leaves it selected. When the host answers no record, `record` is not touched.
bool HostCopyConditionSet(int16_t set, uint8_t (&record)[kHostSearchConditionsSize]) {
    SelectSet(set);
    const uint8_t* found = ReadSetRecord();
    if (found == nullptr) {
        return false;
    }
    // `record` is a reference to an array, so its sizeof is the full 664 bytes and not the size of
    // a pointer.
    std::memcpy(record, found, sizeof record);
    return true;
}

// ---- condition sets ----

int64_t HostSelectConditionSet(int16_t set) {
    return HostSendMessage(kMsgSelectConditionSet, 1, static_cast<LPARAM>(set));
}
// Takes no set number and so works on the set that is selected at the time; the caller selects it
// beforehand.
int64_t HostSetConditionItem2(int64_t value) { return WriteItem(2, value); }
int64_t HostGetConditionItem2() { return ReadItem(2); }
int64_t HostSetConditionItem3(int16_t set, uint32_t value) { return WriteItemOf(set, 3, value); }
int64_t HostGetConditionItem3(int16_t set) { return ReadItemOf(set, 3); }

// Sends one word with the signed count, then two words for each pair. For count -2 with the pairs
// (10, 20) and (30, 30) that is five words: 0xFFFE, 10, 20, 30, 30. The count has to fit in 16
// signed bits.
int32_t HostSetConditionRangeList(int16_t set, int32_t count, const uint16_t (*pairs)[2]) {
    // Widened before negating, since the lowest int32 has no positive counterpart in 32 bits.
    const size_t entries = static_cast<size_t>(count < 0 ? -static_cast<int64_t>(count) : count);
    auto* words = static_cast<uint16_t*>(HostAllocBlock((2 * entries + 1) * sizeof(uint16_t)));
    if (words == nullptr) {
        return 0;
    }
    words[0] = static_cast<uint16_t>(count);
    for (size_t i = 0; i < entries; ++i) {
        words[1 + 2 * i] = pairs[i][0];
        words[2 + 2 * i] = pairs[i][1];
    }
    // Selected only after the block has been obtained, so a failed allocation leaves the host's
    // selection alone.
    SelectSet(set);
    WriteItem(4, HostAddressParam(words));
    // The host reads the words while it handles the message, so the block may go only after the
    // send has returned.
    HostFreeBlock(words);
    return 1;
}

// A single code is a range that starts and ends at itself: code 7 becomes (7, 7). The count is
// handed on with its sign, which keeps an excluding list excluding.
int32_t HostSetConditionCodeList(int16_t set, int32_t count, const uint16_t* codes) {
    const size_t entries = static_cast<size_t>(count < 0 ? -static_cast<int64_t>(count) : count);
    auto* pairs = new uint16_t[entries + 1][2];
    for (size_t i = 0; i < entries; ++i) {
        pairs[i][0] = pairs[i][1] = codes[i];
    }
    const int32_t result = HostSetConditionRangeList(set, count, pairs);
    delete[] pairs;
    return result;
}

int64_t HostSetConditionItem5(int16_t set, int64_t value) { return WriteItemOf(set, 5, value); }

// The answer to item 5 is an address of int32 words, not the value; this reads the first word, or
// gives 0 when there is no address.
int32_t HostGetConditionItem5(int16_t set) {
    const auto* words = reinterpret_cast<const int32_t*>(ReadItemOf(set, 5));
    return words == nullptr ? 0 : words[0];
}

// The result is 1 even when the host answers nothing, so eight zeros may mean either zero words or
// no answer.
int32_t HostGetConditionItem5Words(int16_t set, int32_t words[8]) {
    const auto* answered = reinterpret_cast<const int32_t*>(ReadItemOf(set, 5));
    for (int i = 0; i < 8; ++i) {
        words[i] = answered == nullptr ? 0 : answered[i];
    }
    return 1;
}

int64_t HostSetConditionItem6(int16_t set, int64_t value) { return WriteItemOf(set, 6, value); }
int64_t HostGetConditionItem6(int16_t set) { return ReadItemOf(set, 6); }
int64_t HostSetConditionItem7(int16_t set, int64_t value) { return WriteItemOf(set, 7, value); }
int64_t HostGetConditionItem7(int16_t set) { return ReadItemOf(set, 7); }

// One selection serves both writes, and only the answer to item 9 is returned.
int64_t HostSetConditionItems8And9(int16_t set, int64_t eight, int64_t nine) {
    SelectSet(set);
    WriteItem(8, eight);
    return WriteItem(9, nine);
}

// Each answer is cut to its low 32 bits.
int32_t HostGetConditionItems8And9(int16_t set, int32_t* eight, int32_t* nine) {
    SelectSet(set);
    *eight = static_cast<int32_t>(ReadItem(8));
    *nine = static_cast<int32_t>(ReadItem(9));
    return 1;
}

// Everything is checked before the first message, so a refused call changes neither the set nor
// the selection. The sign of `count` is stored with it; only its size is held against the limit of
// 10.
int32_t HostSetConditionNames(int16_t set, int32_t count, const int32_t* values, const char* const* names) {
    const int32_t entries = count < 0 ? -count : count;
    if (entries > kHostConditionMaxNames) {
        return 0;
    }
    // The request is laid out like the set's record from byte 56 on: count at 72 (128 - 56),
    // values at 76, names at 116. Ten names of 34 bytes end exactly at 456.
    uint8_t request[456] = {};
    const auto stored = static_cast<int16_t>(count);
    std::memcpy(request + 72, &stored, sizeof stored);
    for (int32_t i = 0; i < entries; ++i) {
        // The scan stops at 34 bytes, so a result of 34 means no terminator within the field. Such
        // a name is refused rather than shortened.
        const size_t length = strnlen(names[i], kHostConditionNameBytes);
        if (length >= kHostConditionNameBytes) {
            return 0;
        }
        std::memcpy(request + 76 + 4 * i, &values[i], 4);
        // The terminator is not copied; it comes from the zeroed request. The name at index 1
        // starts at 116 + 34 = 150.
        std::memcpy(request + 116 + kHostConditionNameBytes * i, names[i], length);
    }
    SelectSet(set);
    WriteItem(10, HostAddressParam(request));
    return 1;
}

// Works on the set's record, not on an answer to item 10, and goes over the names twice: first to
// check them all, then to convert them. `out` is therefore untouched when a check fails.
int32_t HostGetConditionNames(int16_t set, int32_t* out, size_t capacity) {
    SelectSet(set);
    const uint8_t* record = ReadSetRecord();
    if (record == nullptr) {
        return -1;
    }
    int16_t count = 0;
    std::memcpy(&count, record + kHostConditionNameCount, sizeof count);
    const int32_t entries = count < 0 ? -count : count;
    if (entries > kHostConditionMaxNames || static_cast<size_t>(entries) > capacity) {
        return -1;
    }
    // One byte longer than a stored name; the copies never reach that last byte, so it stays 0.
    char name[kHostConditionNameBytes + 1] = {};
    for (int32_t i = 0; i < entries; ++i) {
        std::memcpy(name, record + kHostConditionNames + kHostConditionNameBytes * i, kHostConditionNameBytes);
        if (strnlen(name, kHostConditionNameBytes) >= kHostConditionNameBytes) {
            return -1;
        }
    }
    for (int32_t i = 0; i < entries; ++i) {
        std::memcpy(name, record + kHostConditionNames + kHostConditionNameBytes * i, kHostConditionNameBytes);
        // atol reads leading digits only: "12" gives 12, and a name that does not start with a
        // number gives 0.
        out[i] = static_cast<int32_t>(std::atol(name));
    }
    return count;
}

int64_t HostSetConditionItem11(int16_t set, int64_t value) { return WriteItemOf(set, 11, value); }

// Taken from the set's record. Byte 522 is not a multiple of 8, so the value is copied out and not
// read through a 64-bit pointer.
int32_t HostGetConditionItem11(int16_t set, int64_t* value) {
    SelectSet(set);
    const uint8_t* record = ReadSetRecord();
    if (record == nullptr) {
        return 0;
    }
    std::memcpy(value, record + kHostConditionItem11, sizeof *value);
    return 1;
}

int64_t HostSetConditionItem12(int16_t set, int32_t value) { return WriteItemOf(set, 12, value); }
int64_t HostSetConditionItem12b(int16_t set, int32_t value) { return HostSetConditionItem12(set, value); }

// Gives 0 when there is no record, which the caller cannot tell from a stored 0.
int32_t HostGetConditionItem12(int16_t set) {
    SelectSet(set);
    const uint8_t* record = ReadSetRecord();
    int32_t value = 0;
    if (record != nullptr) {
        std::memcpy(&value, record + kHostConditionItem12, sizeof value);
    }
    return value;
}

int32_t HostGetConditionItem12b(int16_t set) { return HostGetConditionItem12(set); }
int64_t HostSetConditionItem13(int16_t set, int64_t value) { return WriteItemOf(set, 13, value); }
int64_t HostSetConditionItem31(int16_t set, int64_t value) { return WriteItemOf(set, 31, value); }
int64_t HostSetConditionItem30(int16_t set, int64_t value) { return WriteItemOf(set, 30, value); }

// The value fills the low 16 bits and `flags` is merged over it, so flags belong above bit 15:
// value 5 with flags 0x10000 sends 0x10005.
int64_t HostSetConditionItem14(uint16_t value, int64_t flags) { return WriteItem(14, (value & 0xFFFF) | flags); }

// Asks the host for its current set and selects that one first, so the answer does not depend on
// an earlier selection.
int32_t HostGetConditionItem14(int64_t value) {
    SelectSet(static_cast<int16_t>(HostGetCurrentConditionSet()));
    const LRESULT answer = ReadItem(14, value);
    // Only the low 16 bits decide about 0, but 1 needs the whole answer to be 1. So 0x10000 gives
    // 0, 1 gives 1 and 0x10001 gives 2.
    if ((answer & 0xFFFF) == 0) {
        return 0;
    }
    return answer == 1 ? 1 : 2;
}

int64_t HostSetConditionItem15(int64_t value) { return WriteItem(15, value); }
int64_t HostGetConditionItem15() { return ReadItem(15); }
// The box, frame, circle and fence searches take their mode from set 4, so this affects them only
// if set 4 is selected when it is written.
int64_t HostSetConditionItem16(int32_t mode) { return WriteItem(16, mode); }
int64_t HostGetConditionItem16() { return ReadItem(16); }
int64_t HostSetConditionItem17(int32_t value) { return WriteItem(17, value); }
int64_t HostGetConditionItem17() { return ReadItem(17); }
int64_t HostSetConditionItem18(int64_t value) { return WriteItem(18, value); }
int64_t HostGetConditionItem18() { return ReadItem(18); }
int64_t HostSetConditionItem19(int32_t value) { return WriteItem(19, value); }
// Tests the low 16 bits only; higher bits in the answer do not count.
bool HostIsConditionItem19Clear() { return (ReadItem(19) & 0xFFFF) == 0; }

// The low three bits of `flags` land in bits 6 to 8, so flags 5 with value16 3 and value 0 sends
// 0x143. The parts are merged with OR: bits 6 to 8 of `value16` or `value` mix with the flags.
int64_t HostSetConditionItem21(int32_t flags, uint16_t value16, int64_t value) {
    return WriteItem(21, value | value16 | (static_cast<int64_t>(flags & 7) << 6));
}

int64_t HostSetConditionItem22(int16_t set, uint16_t value) { return WriteItemOf(set, 22, value); }
// Sends nothing and changes nothing, whatever the arguments.
void HostConditionNoOp3(uint16_t, uint16_t, uint16_t) {}
void HostConditionNoOp() {}

// ---- options ----

int64_t HostSetOption2405Sub0(uint16_t value) { return HostSendMessage(kMsgOption2405, 0, value); }
int64_t HostGetOption2405Sub1() { return HostSendMessage(kMsgOption2405, 1, 0); }
int64_t HostGetOption2405Sub2() { return HostSendMessage(kMsgOption2405, 2, 0); }
int64_t HostSetOption2405Sub4(int32_t value) { return HostSendMessage(kMsgOption2405, 4, static_cast<LPARAM>(value)); }
int64_t HostSetOption2405Sub8(int64_t value) { return HostSendMessage(kMsgOption2405, 8, value); }
int64_t HostOption2405Sub9(const void* first, const void* second) {
    return OptionPair(kMsgOption2405, 9, first, second);
}
int64_t HostOption2405Sub10(const void* first, const void* second) {
    return OptionPair(kMsgOption2405, 10, first, second);
}
int64_t HostSetOption2405Sub11(int32_t value) {
    return HostSendMessage(kMsgOption2405, 11, static_cast<LPARAM>(value));
}
int64_t HostOption2521Sub0(const void* first, const void* second) {
    return OptionPair(kMsgOption2521, 0, first, second);
}
int64_t HostOption2521Sub1(const void* first, const void* second) {
    return OptionPair(kMsgOption2521, 1, first, second);
}
int64_t HostSetOption2521Sub2(int32_t value) { return HostSendMessage(kMsgOption2521, 2, static_cast<LPARAM>(value)); }

// The request is three words with the address first and zeros behind it. Unlike the calls with two
// addresses, a null address is still sent.
int64_t HostOption2521Sub3(const void* address) {
    const uint64_t request[3] = {reinterpret_cast<uint64_t>(address), 0, 0};
    return HostSendMessage(kMsgOption2521, 3, HostAddressParam(request));
}

int64_t HostSetOption2521Sub4(int32_t value) { return HostSendMessage(kMsgOption2521, 4, static_cast<LPARAM>(value)); }
int64_t HostGetOption2521Sub5() { return HostSendMessage(kMsgOption2521, 5, 0); }

// ---- searches ----

int32_t HostSearchEntitiesInRect(const void*, GeoPoint first, GeoPoint second, uint64_t* list, uint64_t* secondList) {
    // The corners are this function's own copies, so converting them in place does not reach the
    // caller.
    GeoPoint pair{1.0, 1.0};
    return SearchArea(&first, &second, &pair, list, secondList);
}

int32_t HostSearchEntitiesInBox(GeoPoint first, GeoPoint second, uint64_t* list, uint64_t* secondList) {
    return HostSearchEntitiesInRect(nullptr, first, second, list, secondList);
}

int32_t HostSearchEntitiesInFrame(HostSearchFrame* frame, uint64_t* list, uint64_t* secondList) {
    if (frame == nullptr) {
        return 0;
    }
    // The frame's members are passed by address, so a conversion writes into the caller's frame.
    return SearchArea(&frame->first, &frame->second, &frame->direction, list, secondList);
}

int32_t HostSearchEntitiesInCircle(GeoPoint centre, double radius, uint64_t* list, uint64_t* secondList) {
    // The circle request has a layout of its own, so the set is copied into plain bytes and only
    // its items are carried over.
    uint8_t set[kHostSearchConditionsSize];
    if (!CopySearchSet(set)) {
        return 0;
    }
    const int64_t mode = HostGetConditionItem16();
    const uint16_t flags = HostGetCoordinateFlags();
    if (Converting(flags)) {
        HostConvertPoint(flags, 0, &centre);
        // The radius is a length, not a position, and has its own conversion; both must happen for
        // centre and radius to be in the same units.
        HostLengthToStored(0, &radius);
    }
    HostCircleSearchRequest request{};
    // Two bits are kept here, so mode 11 again becomes 3 and `twoLists` tells it apart.
    request.mode = static_cast<uint8_t>(mode & 3);
    request.twoLists = mode == kHostSearchModeTwo ? 1 : 0;
    request.centre = centre;
    request.radius = radius;
    // Skips the 56 bytes of the set's search area and takes the other 608, which fill the request
    // from byte 32 to its end at 640.
    std::memcpy(request.items, set + 56, sizeof request.items);
    const HostSearchResult result =
        CopyResult(HostSendMessage(kMsgSearchEntitiesInCircle, 0, HostAddressParam(&request)));
    return HandOutLists(result, mode, list, secondList);
}

// Uses set 4 for its items but not for its mode: mode and `twoLists` are fixed and item 16 is not
// read. The point is a copy, so the caller's stays unconverted.
bool HostFindEntityAtPoint(GeoPoint point, uint64_t* entity) {
    HostSearchRequest request;
    if (!CopySearchSet(reinterpret_cast<uint8_t(&)[kHostSearchConditionsSize]>(request))) {
        return false;
    }
    const uint16_t flags = HostGetCoordinateFlags();
    if (Converting(flags)) {
        HostConvertPoint(flags, 0, &point);
    }
    auto* bytes = reinterpret_cast<uint8_t*>(&request);
    request.mode = 2;
    request.twoLists = 1;
    request.first = point;
    // Written through raw bytes because the range crosses fields: 48 and 49 are the end of
    // `factor[1]`, 50 and 51 the start of `items`.
    std::memset(bytes + 48, 0, 4);
    bytes[516] = 2;
    // The answer is the entity itself, not the address of a result record, so there is no list to
    // copy or free.
    const uint64_t found = static_cast<uint64_t>(HostSendMessage(kMsgFindEntityAtPoint, 0, HostAddressParam(&request)));
    // Written even when nothing is found, in which case it becomes 0; a null `entity` asks only
    // whether there is one.
    if (entity != nullptr) {
        *entity = found;
    }
    return found != 0;
}

namespace {

// The fence request of set 4; false when the host answers no set.
bool BuildFenceRequest(GeoPoint* points, int32_t count, HostFenceSearchRequest* request) {
    // The set is fetched before the points are converted, so a failure here leaves the caller's
    // points as they were.
    uint8_t set[kHostSearchConditionsSize];
    if (!CopySearchSet(set)) {
        return false;
    }
    const int64_t mode = HostGetConditionItem16();
    const uint16_t flags = HostGetCoordinateFlags();
    if (Converting(flags)) {
        for (int32_t i = 0; i < count; ++i) {
            HostConvertPoint(flags, 0, &points[i]);
        }
    }
    *request = {};
    request->mode = static_cast<uint8_t>(mode & 3);
    // Outside mode 11 the set's own byte 1 is kept, where the box and circle searches write 0. A
    // second list can therefore come back in other modes too.
    request->twoLists = mode == kHostSearchModeTwo ? 1 : set[1];
    // Only the address is stored, so the points have to stay alive until the message has been
    // answered.
    request->points = reinterpret_cast<uint64_t>(points);
    // Stored in 16 bits, so `count` has to lie between 0 and 65535.
    request->count = static_cast<uint16_t>(count);
    std::memcpy(request->items, set + 56, sizeof request->items);
    return true;
}

}  // namespace

// The 1 says only that the search was sent: both lists may still be 0. On a 0 the outputs are not
// written.
int32_t HostSearchEntitiesInFence(GeoPoint* points, int32_t count, uint64_t* list, uint64_t* secondList) {
    HostFenceSearchRequest request;
    if (!BuildFenceRequest(points, count, &request)) {
        return 0;
    }
    const HostSearchResult result =
        CopyResult(HostSendMessage(kMsgSearchEntitiesInFence, 0, HostAddressParam(&request)));
    *list = KeepIfFilled(result.first);
    if (secondList != nullptr) {
        *secondList = KeepIfFilled(result.second);
    } else {
        // Nobody takes the second list here, so it is freed instead of being left behind in the
        // host.
        HostFreeEntityList(result.second);
    }
    return 1;
}

// Builds the same request as the fence search but returns the host's answer as it is, without
// reading it as a result record.
int64_t HostSearchFence2485(GeoPoint* points, int32_t count) {
    HostFenceSearchRequest request;
    if (!BuildFenceRequest(points, count, &request)) {
        return 0;
    }
    return HostSendMessage(kMsgSearchFence2485, 0, HostAddressParam(&request));
}

// Ignores item 16: the mode is fixed at 7 with one list. The corners and the direction are
// constants, so no coordinates are converted.
uint64_t HostSearchEntitiesMode7() {
    HostSearchRequest request;
    if (!CopySearchSet(reinterpret_cast<uint8_t(&)[kHostSearchConditionsSize]>(request))) {
        return 0;
    }
    request.mode = kHostSearchModeAll;
    request.twoLists = 0;
    request.first = {0, 0};
    request.second = {1, 1};
    request.factor[0] = 1.0;
    request.factor[1] = 0.0;
    const HostSearchResult result = CopyResult(HostSendMessage(kMsgSearchBox, 0, HostAddressParam(&request)));
    // Only the first list is returned, so any second one the host hands back is freed here.
    HostFreeEntityList(result.second);
    return KeepIfFilled(result.first);
}
