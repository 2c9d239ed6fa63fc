// No std::filesystem call in hostsim/ may throw out of korvan: every call of an operation that
// touches the file system takes the std::error_code overload (its last argument a std::error_code
// the file declares). This check reads the sources as text and names each call that does not.
#include <gtest/gtest.h>

#include "source_text.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using source_text::CodeOnly;
using source_text::Token;
using source_text::Tokens;
const std::set<std::string>& kOperations = source_text::kFilesystemOperations;

// The calls in `source` (named `file`) of a std::filesystem operation that may throw, one line each
// ("file:line: call"): those whose last argument is not a std::error_code the file declares, and
// every walk of a folder by a range-for (its increments throw).
std::vector<std::string> ThrowingCalls(const std::string& file, const std::string& source) {
    const std::string code = CodeOnly(source);
    const std::vector<Token> t = Tokens(code);
    const auto is = [&t](size_t i, std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (i >= t.size() || t[i].text != word) return false;
            ++i;
        }
        return true;
    };
    std::vector<std::string> found;
    const auto say = [&](size_t i, const std::string& what) {
        const auto line = std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(t[i].at), '\n') + 1;
        found.push_back(file + ":" + std::to_string(line) + ": " + what);
    };
    // The names the file gives std::filesystem, and the std::error_code variables it declares.
    std::set<std::string> aliases;
    std::set<std::string> codes;
    for (size_t i = 0; i < t.size(); ++i) {
        if (is(i, {"namespace"}) && i + 1 < t.size() && is(i + 2, {"=", "std", "::", "filesystem"})) {
            aliases.insert(t[i + 1].text);
        }
        if (is(i, {"using", "namespace", "std", "::", "filesystem"})) {
            say(i, "using namespace std::filesystem (its calls cannot be checked)");
        }
        if (is(i, {"std", "::", "error_code"})) {
            const size_t name = i + 3 + (is(i + 3, {"&"}) ? 1 : 0);
            if (name < t.size()) codes.insert(t[name].text);
        }
    }
    // After `i`, the operation named when the tokens there name one of std::filesystem: its index.
    const auto operation = [&](size_t i) -> size_t {
        const size_t name = is(i, {"std", "::", "filesystem", "::"})                                 ? i + 4
                            : i + 1 < t.size() && aliases.count(t[i].text) != 0 && is(i + 1, {"::"}) ? i + 2
                                                                                                     : t.size();
        return name < t.size() && kOperations.count(t[name].text) != 0 ? name : t.size();
    };
    for (size_t i = 0; i < t.size(); ++i) {
        const size_t name = operation(i);
        if (name == t.size()) continue;
        // Its call, or the object it declares ("fs::directory_iterator it(folder, failed)").
        size_t open = name + 1;
        if (open < t.size() && t[open].text != "(" && open + 1 < t.size() && t[open + 1].text == "(") ++open;
        if (open >= t.size() || t[open].text != "(") continue;
        std::string last;
        int depth = 0;
        for (size_t k = open; k < t.size(); ++k) {
            const std::string& w = t[k].text;
            depth += w == "(" || w == "[" || w == "{" ? 1 : w == ")" || w == "]" || w == "}" ? -1 : 0;
            if (depth == 0) break;
            last = depth == 1 && w == "," ? std::string() : k == open ? last : last.empty() ? w : last + " " + w;
        }
        if (codes.count(last) == 0) say(i, t[name].text + "(...) without a std::error_code");
        i = name;
    }
    for (size_t i = 0; i < t.size(); ++i) {
        if (!is(i, {"for", "("})) continue;
        int depth = 0;
        for (size_t k = i + 1; k < t.size(); ++k) {
            depth += t[k].text == "(" ? 1 : t[k].text == ")" ? -1 : 0;
            if (depth == 0 || t[k].text == ";") break;
            const size_t name = t[k].text == ":" ? operation(k + 1) : t.size();
            if (name < t.size() && t[name].text.ends_with("directory_iterator")) {
                say(i, "a range-for over a directory_iterator");
            }
        }
    }
    return found;
}

// The check finds what throws and passes what does not: a table of small sources.
TEST(FilesystemCalls, TheCheckTellsThrowingCallsFromTheOthers) {
    struct Case {
        const char* source;
        size_t throwing;
    };
    const Case cases[] = {
        {"namespace fs = std::filesystem; auto p = fs::absolute(path);", 1},
        {"namespace fs = std::filesystem; std::error_code e; auto p = fs::absolute(path, e);", 0},
        {"auto here = std::filesystem::current_path();", 1},
        {"std::error_code failed; auto here = std::filesystem::current_path(failed);", 0},
        {"namespace fs = std::filesystem; void f(std::error_code& ec) { fs::remove(p, ec); fs::remove(q); }", 1},
        {"namespace fs = std::filesystem; std::error_code e; fs::copy_file(a, f(b, c), fs::copy_options::none, e);", 0},
        {"namespace fs = std::filesystem; std::error_code e; fs::exists(a, e) && fs::exists(b);", 1},
        {"namespace fs = std::filesystem; fs::path p = fs::path(a) / b; p.parent_path();", 0},
        {"// fs::absolute(path) in a comment\nconst char* s = \"fs::remove(x)\";", 0},
        {"namespace fs = std::filesystem; std::error_code ec; for (auto& e : fs::directory_iterator(dir, ec)) {}", 1},
        {"namespace fs = std::filesystem; std::error_code ec; fs::directory_iterator it(dir, ec);", 0},
        {"namespace fs = std::filesystem; fs::directory_iterator it(dir);", 1},
        {"namespace sf = std::filesystem; sf::create_directories(folder);", 1},
        {"using namespace std::filesystem;", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ThrowingCalls("case.cpp", c.source).size(), c.throwing) << c.source;
    }
}

// Every source of the substitute host and korvan passes the check.
TEST(FilesystemCalls, NoneInTheSubstituteHostThrows) {
    const fs::path folder = fs::path(XANDREL_SOURCE_DIR) / "hostsim";
    std::vector<std::string> found;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        std::ifstream in(entry.path());
        std::stringstream source;
        source << in.rdbuf();
        const std::vector<std::string> calls =
            ThrowingCalls("hostsim/" + entry.path().filename().string(), source.str());
        found.insert(found.end(), calls.begin(), calls.end());
        ++files;
    }
    EXPECT_GT(files, 50u) << "the sources of hostsim/ are expected in " << folder;
    std::string list;
    for (const std::string& call : found) list += "\n  " + call;
    EXPECT_TRUE(found.empty()) << "std::filesystem calls that may throw out of korvan (take the std::error_code "
                                  "overload):"
                               << list;
}

}  // namespace
