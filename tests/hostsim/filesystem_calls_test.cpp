// No std::filesystem call in hostsim/ may throw out of korvan: every call of an operation that
// touches the file system takes the std::error_code overload (its last argument a std::error_code
// the file declares). This check reads the sources as text and names each call that does not.
#include <gtest/gtest.h>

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

// The operations of std::filesystem that touch the file system: each has an overload that
// throws filesystem_error and one that reports through a std::error_code.
const std::set<std::string> kOperations = {
    "absolute",
    "canonical",
    "copy",
    "copy_file",
    "copy_symlink",
    "create_directories",
    "create_directory",
    "create_directory_symlink",
    "create_hard_link",
    "create_symlink",
    "current_path",
    "directory_iterator",
    "equivalent",
    "exists",
    "file_size",
    "hard_link_count",
    "is_block_file",
    "is_character_file",
    "is_directory",
    "is_empty",
    "is_fifo",
    "is_other",
    "is_regular_file",
    "is_socket",
    "is_symlink",
    "last_write_time",
    "permissions",
    "proximate",
    "read_symlink",
    "recursive_directory_iterator",
    "relative",
    "remove",
    "remove_all",
    "rename",
    "resize_file",
    "space",
    "status",
    "symlink_status",
    "temp_directory_path",
    "weakly_canonical",
};

// The source with its comments, string and character literals blanked (lines kept).
std::string CodeOnly(const std::string& source) {
    std::string code = source;
    for (size_t i = 0; i < code.size(); ++i) {
        if (code.compare(i, 2, "//") == 0) {
            for (; i < code.size() && code[i] != '\n'; ++i) code[i] = ' ';
        } else if (code.compare(i, 2, "/*") == 0) {
            const size_t end = std::min(code.find("*/", i + 2), code.size() - 2) + 2;
            for (; i < end; ++i) code[i] = code[i] == '\n' ? '\n' : ' ';
            --i;
        } else if (code[i] == 'R' && code.compare(i, 2, "R\"") == 0) {
            const size_t open = code.find('(', i);
            // The raw literal's end: ")", its delimiter and a quote.
            std::string close(1, ')');
            close.append(code, i + 2, open - i - 2).push_back('"');
            const size_t end = std::min(code.find(close, open), code.size() - close.size()) + close.size();
            for (; i < end; ++i) code[i] = code[i] == '\n' ? '\n' : ' ';
            --i;
        } else if (code[i] == '"' ||
                   (code[i] == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(code[i - 1]))))) {
            const char quote = code[i];
            for (code[i++] = ' '; i < code.size() && code[i] != quote; ++i) {
                if (code[i] == '\\') code[i++] = ' ';
                if (i < code.size() && code[i] != '\n') code[i] = ' ';
            }
            if (i < code.size()) code[i] = ' ';
        }
    }
    return code;
}

// A word of the code (a name, "::", or one character of punctuation) and where it stands.
struct Token {
    std::string text;
    size_t at;
};

std::vector<Token> Tokens(const std::string& code) {
    std::vector<Token> tokens;
    const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 0; i < code.size();) {
        const size_t start = i;
        if (std::isspace(static_cast<unsigned char>(code[i]))) {
            ++i;
            continue;
        }
        if (isName(code[i])) {
            while (i < code.size() && isName(code[i])) ++i;
        } else {
            i += code.compare(i, 2, "::") == 0 ? 2 : 1;
        }
        tokens.push_back({code.substr(start, i - start), start});
    }
    return tokens;
}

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
