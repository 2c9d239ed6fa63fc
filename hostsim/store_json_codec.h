// The values of the JSON store: bytes as hex, doubles as numbers (non-finite ones as the hex of
// their bits), Shift-JIS texts as UTF-8 (hex when they do not convert both ways unchanged), and
// the entity records field by field by the table of their type. Every encoder has a decoder that
// gives back the same bytes, so a store saved, loaded and saved again is the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace hostsim::store_json {

using Json = nlohmann::ordered_json;

// A value that does not fit where it is loaded, and why: `value` is the JSON value (with `key`,
// the object that lacks that member), whose place in the store the loader names.
class StoreJsonError : public std::runtime_error {
public:
    explicit StoreJsonError(const std::string& why, const Json* value = nullptr, std::string key = {})
        : std::runtime_error(why), value(value), key(std::move(key)) {}
    const Json* value;
    std::string key;
};

// The member `key` of an object; StoreJsonError when there is none.
const Json& Member(const Json& object, const char* key);
// An array (of `size` values when given); StoreJsonError when it is not.
inline constexpr size_t kAnySize = SIZE_MAX;
const Json& ArrayOf(const Json& value, size_t size = kAnySize);
bool BoolOf(const Json& value);

std::string Hex(const uint8_t* bytes, size_t size);
std::vector<uint8_t> Unhex(const Json& value);

Json Real(double value);
double RealOf(const Json& value);
// Two doubles [x, y] at any address (records are packed).
Json Point(const void* xy);
void PointOf(const Json& value, void* xy);
// A point of the drawing [x, y], each coordinate one the host holds (store_limits.h).
void PositionOf(const Json& value, void* xy);

// A Shift-JIS byte string: a JSON string of its UTF-8 form, or {"sjis": hex} when that form does
// not give back the same bytes.
Json Text(const std::string& sjis);
std::string TextOf(const Json& value);
// A fixed character array: its text up to the first zero when only zeros follow, else
// {"bytes": hex} of the whole array.
Json Chars(const char* chars, size_t size);
void CharsOf(const Json& value, char* chars, size_t size);

// An integer of the range [low, high]; StoreJsonError names `what` otherwise.
int64_t IntOf(const Json& value, int64_t low, int64_t high, const char* what);

// The 228 bytes of an entity record as sections of named fields ("header", "attributes" or
// "textAttributes", "body") and "extra" for bytes no field names that are not zero. Fields that
// hold addresses of the host's copies are not written (the copies are, beside the record).
void RecordToJson(const uint8_t* record, Json& entity);
// The record of an entity written by RecordToJson; its address fields are zero.
void RecordFromJson(const Json& entity, uint8_t* record);
// The name of an entity type ("line", "arc" ...; "type<N>" for a type without a name).
std::string TypeName(uint16_t type);

}  // namespace hostsim::store_json
