// The text of a source file as code: its comments and literals blanked, its words with where they
// stand. The checks that read the system's sources for calls of a kind share it.
#pragma once

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace source_text {

// The operations of std::filesystem that touch the file system: each has an overload that
// throws filesystem_error and one that reports through a std::error_code.
inline const std::set<std::string> kFilesystemOperations = {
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
inline std::string CodeOnly(const std::string& source) {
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

inline std::vector<Token> Tokens(const std::string& code) {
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

}  // namespace source_text
