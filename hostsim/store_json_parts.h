// The parts of a JSON store as its loader takes them, one at a time: the store's own members, each
// drawing without its entities, each entity and each named extended attribute. From a tree they
// are the tree's own values; from a text (a file or a string) each is built as it is asked for and
// dropped after, so that a store of any size loads in the memory of the drawings it makes and one
// entity's tree. The text is read through once whole before any part is given: what is no JSON,
// nests too deep or holds a number no double holds is refused before anything is loaded, as it is
// when the whole tree is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace hostsim {

// A store's text: a string in memory or a file read a piece at a time.
class StoreTextSource {
public:
    explicit StoreTextSource(const std::string& text) : text_(&text), size_(text.size()) {}
    // The file open at `fd` (which stays the caller's), up to its size now.
    StoreTextSource(int fd, size_t size) : fd_(fd), size_(size) {}

    size_t Size() const { return size_; }
    // Copies up to `room` bytes from `at` into `into`: how many, 0 when the file cannot be read there
    // (Failed then says so).
    size_t Read(size_t at, char* into, size_t room) const;
    // Whether a read of the file failed or came short of its size: the text then ends there.
    bool Failed() const { return failed_; }
    // The place of a byte (from 0) as an editor shows it: "line 3, column 14".
    std::string LineAndColumn(size_t byte) const;

private:
    const std::string* text_ = nullptr;
    int fd_ = -1;
    size_t size_ = 0;
    mutable bool failed_ = false;
};

class StoreParts {
public:
    using Json = nlohmann::ordered_json;
    using Each = std::function<void(size_t index, const Json& part)>;
    // Where an entity lies, by which it is given again.
    using Mark = uintptr_t;
    using EachEntityOf = std::function<void(size_t index, const Json& entity, Mark mark)>;

    virtual ~StoreParts() = default;
    // The store's value with its "drawings" and "attributes" lists given part by part (each list
    // that is one may be empty here); any other value as it is.
    virtual const Json& Top() = 0;
    // Each element of the store's "drawings" list (Top says it is one), with its "entities" list
    // given part by part (a list that is one may be empty here).
    virtual void EachDrawing(const Each& each) = 0;
    // The elements of the "entities" list of the drawing given `drawing`-th by EachDrawing (which
    // was a list, and which EachDrawing has given).
    virtual void EachEntity(size_t drawing, const EachEntityOf& each) = 0;
    // An entity EachEntity gave (an object), again.
    virtual void EntityAt(Mark mark, const std::function<void(const Json& entity)>& each) = 0;
    // Each element of the store's "attributes" list (Top says it is one).
    virtual void EachAttribute(const Each& each) = 0;
};

// The parts of a tree, which stays the caller's.
std::unique_ptr<StoreParts> StorePartsOfTree(const nlohmann::ordered_json& store);

// The parts of a text, which is read through whole first: nlohmann's parse_error where it is no
// JSON, and JsonTooDeep and JsonNumberTooLarge (json_tree.h) at their places, as ParseJsonTree
// throws them. A part that no longer reads as it did (a file changed while it is loaded) is a
// store_json::StoreJsonError.
std::unique_ptr<StoreParts> StorePartsOfText(const StoreTextSource& text);

}  // namespace hostsim
