// A store's parts from its tree, or from its text read by nlohmann's SAX parser through a cursor of
// our own: once through the whole text, which keeps the store's own members and notes where its
// lists lie, then again over each list as its parts are asked for. The cursor can leave the
// elements of a list out (it steps from the bracket that opens the list to the one that ends it),
// so a drawing is read without its entities however many they are.
#include "hostsim/store_json_parts.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "hostsim/json_tree.h"
#include "hostsim/store_json_codec.h"

namespace hostsim {

namespace {

using Json = nlohmann::ordered_json;

constexpr size_t kNowhere = SIZE_MAX;
constexpr size_t kReadPiece = size_t{64} << 10;

// A list in the text, from the bracket that opens it to the one that ends it.
struct Extent {
    size_t from;
    size_t to;
};

// The place in the text the parser reads at, through a buffer of its own. It steps over the
// elements of the lists `leftOut` names (in the text's order; none when it is null) as it meets the
// bracket that opens each, so that the parser reads each as an empty list.
class TextCursor {
public:
    TextCursor(const StoreTextSource& text, size_t at, const std::vector<Extent>* leftOut)
        : text_(text), base_(at), end_(text.Size()), buffer_(new char[kReadPiece]), leftOut_(leftOut) {
        next_ = limit_ = buffer_.get();
        if (leftOut_ != nullptr) {
            list_ = static_cast<size_t>(std::lower_bound(leftOut->begin(), leftOut->end(), at,
                                                         [](const Extent& e, size_t a) { return e.from < a; }) -
                                        leftOut->begin());
        }
    }

    bool AtEnd() { return next_ == limit_ && !Fill(); }
    char Peek() const { return *next_; }
    void Advance() {
        if (next_++ == leftOutAt_) LeaveOut();
    }
    // The place of the next byte to read.
    size_t Position() const { return base_ + static_cast<size_t>(next_ - buffer_.get()); }
    // Where the list last left out began, since ForgetLeftOut; kNowhere for none.
    size_t LastLeftOut() const { return lastLeftOut_; }
    void ForgetLeftOut() { lastLeftOut_ = kNowhere; }

private:
    // The buffer read on from the place of the next byte; false at the text's end (or where a file
    // can be read no further).
    bool Fill() {
        base_ = Position();
        const size_t filled = base_ < end_ ? text_.Read(base_, buffer_.get(), std::min(kReadPiece, end_ - base_)) : 0;
        end_ = filled == 0 ? base_ : end_;
        next_ = buffer_.get();
        limit_ = next_ + filled;
        leftOutAt_ = NextListInBuffer();
        return filled > 0;
    }

    // The bracket of the next list to leave out, where it lies in the buffer.
    const char* NextListInBuffer() const {
        if (leftOut_ == nullptr || list_ >= leftOut_->size()) return nullptr;
        const size_t from = (*leftOut_)[list_].from;
        return from >= base_ && from < base_ + static_cast<size_t>(limit_ - buffer_.get())
                   ? buffer_.get() + (from - base_)
                   : nullptr;
    }

    // Goes on at the bracket that ends the list just opened.
    void LeaveOut() {
        const Extent& list = (*leftOut_)[list_++];
        lastLeftOut_ = list.from;
        if (list.to >= base_ && list.to <= base_ + static_cast<size_t>(limit_ - buffer_.get())) {
            next_ = buffer_.get() + (list.to - base_);
        } else {
            base_ = list.to;
            next_ = limit_ = buffer_.get();
        }
        leftOutAt_ = NextListInBuffer();
    }

    const StoreTextSource& text_;
    size_t base_;  // the place of the buffer's first byte
    size_t end_;
    std::unique_ptr<char[]> buffer_;
    const char* next_ = nullptr;
    const char* limit_ = nullptr;
    const std::vector<Extent>* leftOut_;
    size_t list_ = 0;                  // the next list to leave out
    const char* leftOutAt_ = nullptr;  // its bracket in the buffer; null when it lies beyond
    size_t lastLeftOut_ = kNowhere;
};

// The cursor as the input iterator the parser reads through; the default one is the text's end.
class TextIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    TextIterator() = default;
    explicit TextIterator(TextCursor& cursor) : cursor_(&cursor) {}

    char operator*() const { return cursor_->Peek(); }
    TextIterator& operator++() {
        cursor_->Advance();
        return *this;
    }
    TextIterator operator++(int) {
        TextIterator before = *this;
        cursor_->Advance();
        return before;
    }
    bool operator==(const TextIterator& other) const { return Ended() == other.Ended(); }

private:
    bool Ended() const { return cursor_ == nullptr || cursor_->AtEnd(); }

    TextCursor* cursor_ = nullptr;
};

constexpr size_t kUnknownSize = static_cast<std::size_t>(-1);

// The parser's events to a reader `Reader` (CRTP) that builds some of the values it reads into
// trees: a value that `Reader::Starts` begins a builder for goes to it, and `Reader::Ends` is told
// after each of its events (the value is whole when the depth is back where it started). The
// reader's own `Open(array)` opens every list and object, and `Key` and `Closed` take the keys and
// ends of what no builder takes.
template <class Reader>
class PartEvents {
public:
    bool null() {
        return Value([](JsonTreeBuilder& b) { b.null(); });
    }
    bool boolean(bool value) {
        return Value([value](JsonTreeBuilder& b) { b.boolean(value); });
    }
    bool number_integer(Json::number_integer_t value) {
        return Value([value](JsonTreeBuilder& b) { b.number_integer(value); });
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        return Value([value](JsonTreeBuilder& b) { b.number_unsigned(value); });
    }
    bool number_float(Json::number_float_t value, const Json::string_t& text) {
        return Value([value, &text](JsonTreeBuilder& b) { b.number_float(value, text); });
    }
    bool string(Json::string_t& value) {
        return Value([&value](JsonTreeBuilder& b) { b.string(value); });
    }
    bool binary(Json::binary_t& value) {
        return Value([&value](JsonTreeBuilder& b) { b.binary(value); });
    }
    bool key(Json::string_t& key) { return builder_ ? builder_->key(key) : Self().Key(key); }
    bool start_object(std::size_t) { return Self().Open(false); }
    bool start_array(std::size_t) { return Self().Open(true); }
    bool end_object() { return Close(false); }
    bool end_array() { return Close(true); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        JsonTreeBuilder::ThrowJsonParseError(position, token, e);
    }

protected:
    // A list or an object opens, after the reader's Starts.
    void OpenBuilt(bool array) {
        if (builder_) array ? builder_->start_array(kUnknownSize) : builder_->start_object(kUnknownSize);
        ++depth_;
    }

    std::optional<JsonTreeBuilder> builder_;
    size_t depth_ = 0;  // the lists and objects open

private:
    Reader& Self() { return static_cast<Reader&>(*this); }

    template <class Event>
    bool Value(Event event) {
        Self().Starts();
        if (builder_) {
            event(*builder_);
            Self().Ends();
        }
        return true;
    }

    bool Close(bool array) {
        --depth_;
        if (builder_) {
            array ? builder_->end_array() : builder_->end_object();
            Self().Ends();
        } else {
            Self().Closed();
        }
        return true;
    }
};

// The first read, through the whole text: its depth checked as it goes (as ParseJsonTree checks
// it), the store's own members kept in `top` but for its lists of drawings and attributes, which are
// kept empty, and where those lists and each drawing's list of entities lie noted.
class OutlineReader : public PartEvents<OutlineReader> {
public:
    OutlineReader(TextCursor& cursor, Json& top) : cursor_(cursor), top_(top) {}
    OutlineReader(const OutlineReader&) = delete;
    OutlineReader& operator=(const OutlineReader&) = delete;
    ~OutlineReader() { ClearJsonFromLeaves(value_); }

    bool Key(const Json::string_t& key) {
        if (depth_ == 1) topKey_ = key;
        if (depth_ == 3 && inDrawings_) drawingKey_ = key;
        return true;
    }

    bool Open(bool array) {
        if (depth_ >= kJsonTreeDepthLimit) throw JsonTooDeep(cursor_.Position() - 1);
        const size_t at = cursor_.Position() - 1;
        if (depth_ == 1 && array && (topKey_ == "drawings" || topKey_ == "attributes")) {
            Json& list = top_[topKey_];
            ClearJsonFromLeaves(list);
            list = Json::array();
            inDrawings_ = topKey_ == "drawings";
            (inDrawings_ ? drawingsAt : attributesAt) = at;
        } else if (depth_ == 3 && inDrawings_ && array && drawingKey_ == "entities") {
            entitiesFrom_ = at;
        } else {
            Starts();
            if (depth_ == 0 && !array) top_ = Json::object();
        }
        OpenBuilt(array);
        return true;
    }

    // A value starts `depth_` deep (before it opens, when it is a list or an object).
    void Starts() {
        if (builder_) return;
        if (depth_ == 1 && Kept(topKey_)) builder_.emplace(value_);
        if (depth_ == 2 && inDrawings_) drawingKey_.clear();
    }

    // A member of the store built whole takes its place (its first) with its value (its last).
    void Ends() {
        if (depth_ != 1) return;
        builder_.reset();
        Json& member = top_[topKey_];
        ClearJsonFromLeaves(member);
        member = std::move(value_);
        value_ = Json();
    }

    void Closed() {
        if (depth_ == 3 && entitiesFrom_ != kNowhere) {
            entities.push_back({entitiesFrom_, cursor_.Position() - 1});
            entitiesFrom_ = kNowhere;
        } else if (depth_ == 1) {
            inDrawings_ = false;
        }
    }

    size_t drawingsAt = kNowhere, attributesAt = kNowhere;
    std::vector<Extent> entities;  // every drawing's list of entities, in the text's order

private:
    // The members of the store the loader reads, but for lists of drawings and attributes.
    static bool Kept(const std::string& key) {
        return key == "format" || key == "version" || key == "current" || key == "drawings" || key == "attributes";
    }

    TextCursor& cursor_;
    Json& top_;
    std::string topKey_, drawingKey_;
    bool inDrawings_ = false;
    size_t entitiesFrom_ = kNowhere;
    Json value_;
};

// An element of a list as it was read: its index, its tree, where it began in the text and where
// the last list left out of it began (kNowhere for none).
using EachElement = std::function<void(size_t index, const Json& element, size_t at, size_t leftOut)>;

// Each element of a list read from the bracket that opens it: built into a tree, handed on and
// emptied.
class ElementReader : public PartEvents<ElementReader> {
public:
    ElementReader(TextCursor& cursor, const EachElement& each) : cursor_(cursor), each_(each) {}
    ElementReader(const ElementReader&) = delete;
    ElementReader& operator=(const ElementReader&) = delete;
    ~ElementReader() { ClearJsonFromLeaves(element_); }

    bool Key(const Json::string_t&) { return true; }

    bool Open(bool array) {
        Starts();
        OpenBuilt(array);
        return true;
    }

    // An element starts (after the bracket or brace that opens it, when it is a list or an object).
    void Starts() {
        if (depth_ != 1) return;
        index_ = next_++;
        at_ = cursor_.Position() - 1;
        cursor_.ForgetLeftOut();
        builder_.emplace(element_);
    }

    void Ends() {
        if (depth_ != 1) return;
        builder_.reset();
        const JsonClearedOnExit cleared(element_);
        each_(index_, element_, at_, cursor_.LastLeftOut());
    }

    void Closed() {}

private:
    TextCursor& cursor_;
    const EachElement& each_;
    size_t next_ = 0, index_ = 0, at_ = 0;
    Json element_;
};

// Reads the value at the cursor, in a text read through before, with `reader`; a text that no
// longer reads as it did is refused.
template <class Reader>
void ReadAgain(TextCursor& cursor, Reader& reader) {
    bool read = false;
    try {
        read = Json::sax_parse(TextIterator(cursor), TextIterator(), &reader, Json::input_format_t::json, false);
    } catch (const Json::parse_error&) {
    } catch (const JsonNumberTooLarge&) {
    }
    if (!read) throw store_json::StoreJsonError("the store changed while it was read");
}

// The elements of the list whose bracket lies at `at`; the lists `leftOut` names (if any) are read
// as empty.
void ReadElements(const StoreTextSource& text, size_t at, const std::vector<Extent>* leftOut, const EachElement& each) {
    TextCursor cursor(text, at, leftOut);
    ElementReader reader(cursor, each);
    ReadAgain(cursor, reader);
}

class TreeParts : public StoreParts {
public:
    explicit TreeParts(const Json& store) : store_(store) {}

    const Json& Top() override { return store_; }

    void EachDrawing(const Each& each) override {
        const Json& drawings = store_.at("drawings");
        for (size_t d = 0; d < drawings.size(); ++d) each(d, drawings[d]);
    }

    void EachEntity(size_t drawing, const EachEntityOf& each) override {
        const Json& entities = store_.at("drawings").at(drawing).at("entities");
        for (size_t e = 0; e < entities.size(); ++e) each(e, entities[e], reinterpret_cast<Mark>(&entities[e]));
    }

    void EntityAt(Mark mark, const std::function<void(const Json&)>& each) override {
        each(*reinterpret_cast<const Json*>(mark));
    }

    void EachAttribute(const Each& each) override {
        const Json& attributes = store_.at("attributes");
        for (size_t a = 0; a < attributes.size(); ++a) each(a, attributes[a]);
    }

private:
    const Json& store_;
};

class TextParts : public StoreParts {
public:
    explicit TextParts(const StoreTextSource& text) : text_(text) {
        TextCursor cursor(text, 0, nullptr);
        OutlineReader outline(cursor, top_);
        Json::sax_parse(TextIterator(cursor), TextIterator(), &outline);
        drawingsAt_ = outline.drawingsAt;
        attributesAt_ = outline.attributesAt;
        entities_ = std::move(outline.entities);
    }

    const Json& Top() override { return top_; }

    void EachDrawing(const Each& each) override {
        entitiesAt_.clear();
        if (drawingsAt_ == kNowhere) return;
        ReadElements(text_, drawingsAt_, &entities_, [&](size_t index, const Json& drawing, size_t, size_t entities) {
            entitiesAt_.push_back(entities);
            each(index, drawing);
        });
    }

    void EachEntity(size_t drawing, const EachEntityOf& each) override {
        if (drawing < entitiesAt_.size() && entitiesAt_[drawing] != kNowhere) {
            ReadElements(text_, entitiesAt_[drawing], nullptr,
                         [&](size_t index, const Json& entity, size_t at, size_t) { each(index, entity, at); });
        }
    }

    void EntityAt(Mark mark, const std::function<void(const Json&)>& each) override {
        TextCursor cursor(text_, mark, nullptr);
        Json entity;
        const JsonClearedOnExit cleared(entity);
        {
            JsonTreeBuilder builder(entity);
            ReadAgain(cursor, builder);
        }
        each(entity);
    }

    void EachAttribute(const Each& each) override {
        if (attributesAt_ == kNowhere) return;
        ReadElements(text_, attributesAt_, nullptr,
                     [&](size_t index, const Json& attribute, size_t, size_t) { each(index, attribute); });
    }

private:
    const StoreTextSource& text_;
    Json top_;
    const JsonClearedOnExit topCleared_{top_};
    size_t drawingsAt_ = kNowhere, attributesAt_ = kNowhere;
    std::vector<Extent> entities_;
    std::vector<size_t> entitiesAt_;  // per drawing given, where its list of entities begins
};

}  // namespace

size_t StoreTextSource::Read(size_t at, char* into, size_t room) const {
    if (text_ != nullptr) {
        const size_t count = at < text_->size() ? std::min(room, text_->size() - at) : 0;
        std::memcpy(into, text_->data() + at, count);
        return count;
    }
    size_t done = 0;
    while (done < room) {
        const ssize_t n = pread(fd_, into + done, room - done, static_cast<off_t>(at + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    failed_ = failed_ || done < room;
    return done;
}

std::string StoreTextSource::LineAndColumn(size_t byte) const {
    const size_t end = std::min(byte, size_);
    size_t line = 1, column = 1;
    std::vector<char> piece(std::min(kReadPiece, std::max<size_t>(end, 1)));
    for (size_t at = 0; at < end;) {
        const size_t read = Read(at, piece.data(), std::min(piece.size(), end - at));
        if (read == 0) break;
        for (size_t i = 0; i < read; ++i) {
            column = piece[i] == '\n' ? 1 : column + 1;
            line += piece[i] == '\n' ? 1 : 0;
        }
        at += read;
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

std::unique_ptr<StoreParts> StorePartsOfTree(const Json& store) { return std::make_unique<TreeParts>(store); }

std::unique_ptr<StoreParts> StorePartsOfText(const StoreTextSource& text) { return std::make_unique<TextParts>(text); }

}  // namespace hostsim
