// The substitute host's search conditions and searches: the numbered condition sets that the
// plug-in selects and writes (1594 to 1596), the option words of 2405 and 2521, the entity
// searches by box or frame (2048), circle (2119), fence (2484, 2485) and point (2053), and the
// write-begin and write-end notifications of an export (2097, 2098).
#pragma once

#include <array>
#include <cstdint>
#include <map>

#include "hostsim/sim_host.h"

namespace hostsim {

// Where this host keeps the items of a condition set in its 664-byte record (the first 56 bytes
// are the search area that every search fills in its own request).
namespace search_items {
inline constexpr size_t kRecordBytes = 664;
inline constexpr size_t kItemsStart = 56;   // what the circle and fence requests carry from here
inline constexpr size_t kCodeCount = 56;    // item 4, int16: + selects, - excludes the codes
inline constexpr size_t kKindMask = 64;     // item 3, uint32: bit (type - 1) admits a type
inline constexpr size_t kCodes = 68;        // item 4, (low, high) int16 pairs
inline constexpr size_t kMaxCodes = 15;     // pairs the record holds
inline constexpr size_t kNameCount = 128;   // item 10, int16
inline constexpr size_t kNameValues = 132;  // item 10, 10 x int32
inline constexpr size_t kNames = 172;       // item 10, 10 x 34 bytes
inline constexpr size_t kItem12 = 512;      // int32
inline constexpr size_t kPointByte = 516;   // 2 in a point search
inline constexpr size_t kItem11 = 522;      // 64 bits: a small code, or the address of layer words
inline constexpr size_t kLayerWords = 530;  // 67 x uint16 copied when item 11 is an address
inline constexpr size_t kLayerGroups = 67;
// Item 11 values from here on are addresses of 67 layer words (bit n of word g: layer g x 16 + n).
inline constexpr uint64_t kFirstLayerAddress = 0x10000;
// The set whose conditions a search applies on top of set 4 while it is in force.
inline constexpr int kFilterSet = 6;
// The 2521 sub-code that, while set, lets searches take entities on hidden layers too.
inline constexpr int kWholeDrawingOption = 4;
}  // namespace search_items

struct SimSearchState {
    using Record = std::array<uint8_t, search_items::kRecordBytes>;
    std::map<int, Record> sets;                   // by set number; a new set admits every kind
    std::map<int, std::map<int, int64_t>> items;  // written items by set and item number
    std::map<int, std::array<int32_t, 8>> item5;  // item 5's eight words by set (1595 answers them)
    int selected = 0;
    // Set 6 applies from a write of its kind mask until set 4's kind mask is written next.
    bool filterInForce = false;
    int64_t searchMode = 0;             // item 16, shared by every set
    std::map<int, int64_t> option2405;  // by sub-code
    std::map<int, int64_t> option2521;
    double pickDistance = 1.0;  // how far from a point the point search (2053) finds an entity
    struct Result {
        uint64_t reserved = 0;
        uint64_t first = 0;
        uint64_t second = 0;
    } result;
    // The export write running on a drawing: the answer of 2097 until 2098 gives it back.
    int64_t nextWriteToken = 1;
    std::map<int64_t, uint64_t> openWrites;  // token -> drawing
    int32_t writesEnded = 0;
    int32_t excludeEncodedTexts = 0;  // answer of 1730

    // The record of a set, made (admitting every kind) when it is first named.
    Record& Set(int number);
};

SimSearchState& SearchStateOf(SimHost& host);
void AddSearchHandlers(HandlerTable& table);

// Whether an entity record passes the conditions of a search request whose item bytes lie at
// `items` (the request's copy of the set's bytes from 56 on): its type by the kind mask, its kind code by the code
// list, its layer by the layer words.
bool PassesConditions(const uint8_t* record, const uint8_t* items);

}  // namespace hostsim
