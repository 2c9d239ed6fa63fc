// Parsing and in-place editing of ini files with Windows semantics: "[section]" lines, "key=value"
// lines, ";" comments; names compared without regard to case; everything else kept byte for byte.
#include "sys_profile_document.h"

#include "sys_internal.h"

#include <algorithm>

namespace win32sys {
namespace {

constexpr const char* kCrlf = "\r\n";

std::string_view Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The name of a "[name]" line, or none for any other line.
std::optional<std::string_view> SectionNameOf(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t[0] != '[') return std::nullopt;
    const size_t close = t.find(']');
    return Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// The key of a "key=value" line, or none for comments, headers and other lines.
std::optional<std::string_view> KeyNameOf(std::string_view line) {
    const std::string_view t = Trim(line);
    const size_t equals = t.find('=');
    if (t.empty() || t[0] == ';' || t[0] == '[' || equals == std::string_view::npos) return std::nullopt;
    return Trim(t.substr(0, equals));
}

std::string IndexKey(std::string_view section, std::string_view key) {
    return NameFolded(section) + '\n' + NameFolded(key);
}

std::string ValueOf(std::string_view line) {
    std::string_view v = Trim(line.substr(line.find('=') + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

}  // namespace

// A line ends in CR LF, LF, or a CR alone; the last line may have no end.
ProfileDocument ProfileDocument::Parse(std::string_view bytes) {
    ProfileDocument doc;
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t textEnd = std::min(bytes.find_first_of("\r\n", pos), bytes.size());
        size_t next = textEnd;
        if (next < bytes.size()) next += bytes.substr(next, 2) == kCrlf ? 2 : 1;
        doc.lines_.push_back(
            Line{std::string(bytes.substr(pos, textEnd - pos)), std::string(bytes.substr(textEnd, next - textEnd))});
        pos = next;
    }
    return doc;
}

std::string ProfileDocument::Serialize() const {
    std::string out;
    for (const Line& line : lines_) out += line.text + line.ending;
    return out;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        const auto name = SectionNameOf(line.text);
        if (name && FindSection(*name)->header == size_t(&line - lines_.data())) names.emplace_back(*name);
    }
    return names;
}

std::optional<std::vector<std::string>> ProfileDocument::KeyNames(std::string_view section) const {
    const auto range = FindSection(section);
    if (!range) return std::nullopt;
    std::vector<std::string> names;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        const auto key = KeyNameOf(lines_[i].text);
        if (key && FindKey(*range, *key) == i) names.emplace_back(*key);
    }
    return names;
}

std::optional<std::string> ProfileDocument::Value(std::string_view section, std::string_view key) const {
    if (indexed_) {
        const auto index = FindIndexedKey(section, key);
        return index ? std::optional(ValueOf(lines_[*index].text)) : std::nullopt;
    }
    const auto range = FindSection(section);
    const auto index = range ? FindKey(*range, key) : std::nullopt;
    if (!index) return std::nullopt;
    return ValueOf(lines_[*index].text);
}

// The first section of a name counts, and in it the first key of a name: later ones are not
// indexed, as the walk of FindSection and FindKey would never reach them.
void ProfileDocument::BuildIndex() {
    keyLines_.clear();
    std::unordered_map<std::string, size_t> firstSection;
    std::string section;
    bool counts = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = SectionNameOf(lines_[i].text)) {
            section = NameFolded(*name);
            counts = firstSection.emplace(section, i).second;
        } else if (const auto key = KeyNameOf(lines_[i].text); key && counts) {
            keyLines_.emplace(section + '\n' + NameFolded(*key), i);
        }
    }
    indexed_ = true;
}

void ProfileDocument::DropIndex() {
    keyLines_.clear();
    indexed_ = false;
}

std::optional<size_t> ProfileDocument::FindIndexedKey(std::string_view section, std::string_view key) const {
    const auto found = keyLines_.find(IndexKey(Trim(section), Trim(key)));
    return found == keyLines_.end() ? std::nullopt : std::optional(found->second);
}

bool ProfileDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
    DropIndex();
    const auto range = FindSection(section);
    if (!range) {
        // Appended: GCC 12 falsely reports "[" + a temporary as an overlapping copy (-Wrestrict).
        InsertLine(lines_.size(), std::string("[").append(section) + "]");
        InsertLine(lines_.size(), std::string(key) + "=" + std::string(value));
        return true;
    }
    if (const auto index = FindKey(*range, key)) {
        std::string text = std::string(*KeyNameOf(lines_[*index].text)) + "=" + std::string(value);
        const bool changed = text != lines_[*index].text;
        lines_[*index].text = std::move(text);
        return changed;
    }
    // After the section's last non-blank line, so that blank lines before the next section stay.
    size_t after = range->header;
    for (size_t i = range->header + 1; i < range->end; ++i) {
        if (!Trim(lines_[i].text).empty()) after = i;
    }
    InsertLine(after + 1, std::string(key) + "=" + std::string(value));
    return true;
}

bool ProfileDocument::DeleteKey(std::string_view section, std::string_view key) {
    DropIndex();
    const auto range = FindSection(section);
    const auto index = range ? FindKey(*range, key) : std::nullopt;
    if (!index) return false;
    lines_.erase(lines_.begin() + *index);
    return true;
}

bool ProfileDocument::DeleteSection(std::string_view section) {
    DropIndex();
    const auto range = FindSection(section);
    if (!range) return false;
    lines_.erase(lines_.begin() + range->header, lines_.begin() + range->end);
    return true;
}

std::optional<ProfileDocument::Range> ProfileDocument::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionNameOf(lines_[i].text);
        if (!name || !SameNameIgnoringCase(*name, Trim(section))) continue;
        size_t end = i + 1;
        while (end < lines_.size() && !SectionNameOf(lines_[end].text)) ++end;
        return Range{i, end};
    }
    return std::nullopt;
}

std::optional<size_t> ProfileDocument::FindKey(const Range& range, std::string_view key) const {
    for (size_t i = range.header + 1; i < range.end; ++i) {
        const auto name = KeyNameOf(lines_[i].text);
        if (name && SameNameIgnoringCase(*name, Trim(key))) return i;
    }
    return std::nullopt;
}

void ProfileDocument::InsertLine(size_t index, std::string text) {
    // A line without an end, or ended by a CR alone, ends in CR LF before anything follows it.
    if (index > 0 && (lines_[index - 1].ending.empty() || lines_[index - 1].ending == "\r")) {
        lines_[index - 1].ending = kCrlf;
    }
    lines_.insert(lines_.begin() + index, Line{std::move(text), kCrlf});
}

}  // namespace win32sys
