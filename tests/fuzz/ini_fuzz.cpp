// The private-profile reader and writer over any ini file: every section, key and value is read
// through the section and key lists, then one key is written (or deleted, or its section) and
// everything is read again. Writing a key must change no other key's value; what was written
// must read back. The end of the input names the section, key and value written; the rest is
// the file.
#include <fuzzer/FuzzedDataProvider.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_support.h"

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
    for (char& c : text) c = char(tolower(static_cast<unsigned char>(c)));
    return text;
}

// A name list as GetPrivateProfileStringA gives it: names ended by NUL, the list by one more.
std::vector<std::string> NameList(LPCSTR section, const std::string& path, size_t fileSize) {
    std::vector<char> buffer(fileSize + 2);
    const DWORD n = GetPrivateProfileStringA(section, nullptr, "", buffer.data(), DWORD(buffer.size()), path.c_str());
    fuzz::Require(n < buffer.size(), "a name list longer than the file");
    std::vector<std::string> names;
    for (size_t at = 0; at < n;) {
        const std::string name(buffer.data() + at);
        names.push_back(name);
        at += name.size() + 1;
    }
    return names;
}

// Every value by lower-case section and key (names compare without regard to case; the first
// of a name counts, which is the one the reader gives).
using Values = std::map<std::pair<std::string, std::string>, std::string>;

// The value of a key, or none: asked with two different defaults, only a missing key gives back
// each default.
std::optional<std::string> ValueOf(const std::string& section, const std::string& key, const std::string& path,
                                   size_t fileSize) {
    std::string answers[2];
    for (int i = 0; i < 2; ++i) {
        std::vector<char> buffer(fileSize + 2);
        const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), i == 0 ? "\x01" : "\x02", buffer.data(),
                                                 DWORD(buffer.size()), path.c_str());
        fuzz::Require(n < buffer.size(), "a value longer than the file");
        answers[i].assign(buffer.data(), n);
    }
    if (answers[0] == "\x01" && answers[1] == "\x02") return std::nullopt;
    fuzz::Require(answers[0] == answers[1], "two answers for " + section + "/" + key);
    return answers[0];
}

Values ReadAll(const std::string& path, size_t fileSize, bool hasNul) {
    Values values;
    for (const std::string& section : NameList(nullptr, path, fileSize)) {
        for (const std::string& key : NameList(section.c_str(), path, fileSize)) {
            const std::optional<std::string> value = ValueOf(section, key, path, fileSize);
            // A name with a NUL byte in the file is listed cut at it and cannot be asked for.
            fuzz::Require(value || hasNul, "a listed key without a value: " + section + "/" + key);
            if (value) values.emplace(std::pair{Lower(Trimmed(section)), Lower(Trimmed(key))}, *value);
        }
    }
    return values;
}

bool BlankAtAnEnd(const std::string& text) {
    return !text.empty() &&
           (isspace(static_cast<unsigned char>(text.front())) || isspace(static_cast<unsigned char>(text.back())));
}

// A write whose value must read back as written: names that no line syntax can take for
// something else, a value without line ends, blanks or quotes around it (which the reader takes
// away).
bool ReadsBack(const std::string& section, const std::string& key, const std::string& value) {
    for (const std::string* name : {&section, &key}) {
        if (name->empty() || BlankAtAnEnd(*name) || name->find_first_of("[]=;\r\n") != std::string::npos) return false;
    }
    if (value.find_first_of("\r\n") != std::string::npos || BlankAtAnEnd(value)) return false;
    return !(value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const int mode = provider.ConsumeIntegralInRange(0, 3);  // set, set empty, delete key, delete section
    // The texts as the C interface passes them: up to the first NUL.
    const std::string section = provider.ConsumeRandomLengthString(24).c_str();
    const std::string key = provider.ConsumeRandomLengthString(24).c_str();
    const std::string value = mode == 1 ? std::string() : provider.ConsumeRandomLengthString(48).c_str();
    const std::vector<uint8_t> file = provider.ConsumeRemainingBytes<uint8_t>();
    const std::string path = fuzz::ScratchFolder::Get().Write("profile.ini", file.data(), file.size()).string();
    const size_t bound = file.size() + section.size() + key.size() + value.size() + 8;

    const bool hasNul = std::find(file.begin(), file.end(), 0) != file.end();
    const Values before = ReadAll(path, bound, hasNul);
    BOOL written;
    if (mode <= 1) {
        written = WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path.c_str());
    } else if (mode == 2) {
        written = WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, path.c_str());
    } else {
        written = WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, path.c_str());
    }
    const Values after = ReadAll(path, bound, hasNul);

    // Names are looked up without the blanks around them.
    const std::string s = Lower(Trimmed(section)), k = Lower(Trimmed(key));
    for (const auto& [name, old] : before) {
        const bool target = name.first == s && (mode == 3 || name.second == k);
        if (target) continue;
        const auto now = after.find(name);
        fuzz::Require(now != after.end(), "key " + name.first + "/" + name.second + " lost by the write");
        fuzz::Require(now->second == old, "key " + name.first + "/" + name.second + " changed by the write");
    }
    if (written && mode <= 1 && ReadsBack(section, key, value)) {
        fuzz::Require(ValueOf(section, key, path, bound) == value, "the written value does not read back");
    }
    return 0;
}
