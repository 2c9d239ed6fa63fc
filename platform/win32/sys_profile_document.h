// An ini file as its lines, for reading and for editing in place: every line the system does not
// change keeps its bytes and line end; lines it writes end in CRLF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace win32sys {

class ProfileDocument {
public:
    static ProfileDocument Parse(std::string_view bytes);
    std::string Serialize() const;

    // Section names in file order, each once; section and key names compare without regard to
    // case, and the first section or key of a name is the one that counts.
    std::vector<std::string> SectionNames() const;
    // The key names of a section in file order; none when the section is missing.
    std::optional<std::vector<std::string>> KeyNames(std::string_view section) const;
    // A value without the blanks around it and without one pair of enclosing quotes.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Indexes the first section of each name and the first key of each name in it, so that
    // Value answers without walking the lines. An edit drops the index.
    void BuildIndex();

    // Replaces the key's line in place, or adds it after the last line of its section, or adds
    // the section at the end of the file. Each returns whether the text changed.
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

private:
    struct Line {
        std::string text;    // without its line end
        std::string ending;  // "\r\n", "\n", "\r", or empty for a last line without one
    };
    struct Range {
        size_t header;  // index of the "[name]" line
        size_t end;     // one past the last line of the section
    };

    std::optional<Range> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const Range& range, std::string_view key) const;
    std::optional<size_t> FindIndexedKey(std::string_view section, std::string_view key) const;
    void DropIndex();
    void InsertLine(size_t index, std::string text);

    std::vector<Line> lines_;
    // Folded "section\nkey" to the key's line; empty when no index is built.
    std::unordered_map<std::string, size_t> keyLines_;
    bool indexed_ = false;
};

}  // namespace win32sys
