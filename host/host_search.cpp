// Condition sets, options 2405 and 2521, and the box search (2048).
#include "host/host_search.h"

#include <cstring>

#include "host/host_coordinates.h"
#include "host/host_list.h"
#include "host/host_transport.h"

namespace {

constexpr UINT kMsgSelectSet = 1594;
constexpr UINT kMsgReadItem = 1595;
constexpr UINT kMsgWriteItem = 1596;
constexpr UINT kMsgSearchBox = 2048;

LRESULT SelectSet(int16_t set) { return HostSendMessage(kMsgSelectSet, 0, static_cast<LPARAM>(set)); }

LRESULT WriteItem(WPARAM item, LPARAM value) { return HostSendMessage(kMsgWriteItem, item, value); }

// A result list that holds entities, else 0 after freeing it.
uint64_t KeepIfFilled(uint64_t list) {
    if (list != 0 && HostCountListEntities(list) > 0) {
        return list;
    }
    HostFreeEntityList(list);
    return 0;
}

}  // namespace

int64_t HostSelectConditionSet(int16_t set) { return HostSendMessage(kMsgSelectSet, 1, static_cast<LPARAM>(set)); }

int64_t HostSetConditionItem3(int16_t set, uint32_t value) {
    SelectSet(set);
    return WriteItem(3, static_cast<LPARAM>(value));
}

int64_t HostSetConditionItem11(int16_t set, int64_t value) {
    SelectSet(set);
    return WriteItem(11, static_cast<LPARAM>(value));
}

int64_t HostSetConditionItem12(int16_t set, int32_t value) {
    SelectSet(set);
    return WriteItem(12, static_cast<LPARAM>(value));
}

int64_t HostSetConditionItem16(int32_t mode) { return WriteItem(16, static_cast<LPARAM>(mode)); }
int64_t HostSetConditionItem17(int32_t value) { return WriteItem(17, static_cast<LPARAM>(value)); }
int64_t HostGetConditionItem16() { return HostSendMessage(kMsgReadItem, 16, 0); }

int64_t HostSetOption2405Sub4(int32_t value) { return HostSendMessage(2405, 4, static_cast<LPARAM>(value)); }
int64_t HostSetOption2521Sub4(int32_t value) { return HostSendMessage(2521, 4, static_cast<LPARAM>(value)); }

int32_t HostSearchEntitiesInBox(GeoPoint first, GeoPoint second, uint64_t* list, uint64_t* secondList) {
    SelectSet(kHostSearchSet);
    const auto* set = reinterpret_cast<const uint8_t*>(HostSendMessage(kMsgReadItem, 0, 0));
    if (set == nullptr) {
        return 0;
    }
    HostSearchRequest request;
    std::memcpy(&request, set, sizeof request);
    const int64_t mode = HostGetConditionItem16();
    request.mode = static_cast<uint8_t>(mode & 7);
    request.twoLists = mode == kHostSearchModeTwo ? 1 : 0;
    GeoPoint factor{1.0, 1.0};
    const uint16_t flags = HostGetCoordinateFlags();
    if ((flags & (kHostCoordRecords | kHostCoordPerGroup)) != 0) {
        HostConvertPoint(flags, 0, &first);
        HostConvertPoint(flags, 0, &second);
        HostConvertVectorToStored(&factor);
    }
    request.first = first;
    request.second = second;
    request.factor[0] = factor.x;
    request.factor[1] = factor.y;
    HostSearchResult result{};
    const auto* answer =
        reinterpret_cast<const HostSearchResult*>(HostSendMessage(kMsgSearchBox, 0, HostAddressParam(&request)));
    if (answer != nullptr) {
        std::memcpy(&result, answer, sizeof result);
    }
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
