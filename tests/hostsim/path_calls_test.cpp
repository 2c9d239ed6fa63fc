// After the one walk of a path, the code that writes, removes or judges files works on the folder
// the walk reached and on the file's own descriptor: no path is resolved again. This check reads the
// sources of that code as text and lists every call that resolves a path (an open or stat by path,
// an *at call from AT_FDCWD, unlink, rename, mkdir, rmdir, chmod, chown, realpath, access, fopen, a
// file stream opened by name, a std::filesystem operation on the file system): each one must be
// among those allowed below, with its reason, so that a new one fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "source_text.h"

namespace {

namespace fs = std::filesystem;
using source_text::CodeOnly;
using source_text::Token;
using source_text::Tokens;

// The code that writes, removes or judges files: the platform's writes and the walk itself, the path
// mapping and the folder index that come before it, the looks that judge a file, the class library's
// file, the export's run in the plug-in, korvan's checks, outputs, own folders, temporary files and
// their judgement, and the update agent's writes.
const char* const kSources[] = {
    "platform/win32/sys_path_walk.cpp",
    "platform/win32/sys_file_io.cpp",
    "platform/win32/sys_files.cpp",
    "platform/win32/sys_file_handles.cpp",
    "platform/win32/sys_file_links.cpp",
    "platform/win32/sys_profile.cpp",
    "platform/win32/sys_temp.cpp",
    "platform/win32/sys_file_trust.cpp",
    "platform/win32/sys_security.cpp",
    "platform/win32/sys_path_map.cpp",
    "platform/win32/sys_folder_index.cpp",
    "platform/win32/sys_module.cpp",
    "platform/mfc/core_file.cpp",
    "conversion/export_run.cpp",
    "hostsim/korvan_export.cpp",
    "hostsim/korvan_convert.cpp",
    "hostsim/korvan_dialogs.cpp",
    "hostsim/korvan_import.cpp",
    "hostsim/korvan_inputs.cpp",
    "hostsim/korvan_paths.cpp",
    "hostsim/korvan_session.cpp",
    "hostsim/korvan_store_files.cpp",
    "hostsim/korvan_interrupt.cpp",
    "hostsim/korvan_remove_tree.cpp",
    "hostsim/korvan_report.cpp",
    "hostsim/korvan_outputs.cpp",
    "hostsim/korvan_pipes.cpp",
    "updater/installer_file.cpp",
    "updater/agent_settings.cpp",
};

// Calls that take a path and resolve it from the current folder or the root.
const std::set<std::string> kPathCalls = {
    "open",    "open64",       "creat",        "fopen",    "freopen",  "stat",     "stat64",
    "lstat",   "lstat64",      "statfs",       "statvfs",  "access",   "eaccess",  "euidaccess",
    "unlink",  "remove",       "rename",       "link",     "symlink",  "readlink", "mkdir",
    "rmdir",   "chmod",        "chown",        "lchown",   "truncate", "realpath", "canonicalize_file_name",
    "opendir", "mkstemp",      "mkstemps",     "mkdtemp",  "mkfifo",   "mknod",    "utime",
    "utimes",  "acl_get_file", "acl_set_file", "getxattr", "setxattr", "chdir",
};
// Calls relative to a folder's descriptor: a path when that descriptor is AT_FDCWD.
const std::set<std::string> kAtCalls = {
    "openat",   "openat64",  "fstatat",  "fstatat64", "faccessat",  "unlinkat",
    "renameat", "renameat2", "linkat",   "symlinkat", "readlinkat", "mkdirat",
    "mknodat",  "fchmodat",  "fchownat", "utimensat", "statx",      "name_to_handle_at",
};
// File streams opened by a name.
const std::set<std::string> kStreams = {"ifstream", "ofstream", "fstream"};

// The calls of `source` that resolve a path, one "file: call" each (its line apart, so that an
// allowed one stays allowed wherever it moves in its file).
std::vector<std::string> PathCalls(const std::string& file, const std::string& source) {
    const std::string code = CodeOnly(source);
    const std::vector<Token> t = Tokens(code);
    std::set<std::string> aliases = {"filesystem"};
    for (size_t i = 0; i + 4 < t.size(); ++i) {
        if (t[i].text == "namespace" && t[i + 2].text == "=" && t[i + 3].text == "std" && t[i + 4].text == "::")
            aliases.insert(t[i + 1].text);
    }
    std::vector<std::string> found;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        const std::string& name = t[i].text;
        const bool member = i > 0 && (t[i - 1].text == "." || t[i - 1].text == ">");
        const bool qualified = i > 0 && t[i - 1].text == "::";
        const bool named = qualified && i > 1 && std::isalpha(static_cast<unsigned char>(t[i - 2].text[0])) != 0;
        const std::string owner = named ? t[i - 2].text : "";
        // A call of the system's (or the C library's through std::), not a member or another's.
        const bool free = !member && (owner.empty() || (owner == "std" && name != "remove"));
        if (qualified && aliases.count(owner) != 0 && source_text::kFilesystemOperations.count(name) != 0) {
            found.push_back(file + ": std::filesystem::" + name);
            continue;
        }
        if (t[i + 1].text != "(") {
            // A stream declared with a name to open: "std::ifstream in(path"
            if (qualified && owner == "std" && kStreams.count(name) != 0 && i + 3 < t.size() && t[i + 2].text == "(")
                found.push_back(file + ": std::" + name);
            continue;
        }
        if (!free) continue;
        if (kPathCalls.count(name) != 0 && (i == 0 || (t[i - 1].text != "bool" && t[i - 1].text != "int"))) {
            found.push_back(file + ": " + name);
        } else if (kAtCalls.count(name) != 0 && i + 2 < t.size() && t[i + 2].text == "AT_FDCWD") {
            found.push_back(file + ": " + name + " from AT_FDCWD");
        }
    }
    return found;
}

// Each call allowed, with how often it stands in its file and why it may resolve a path.
struct Allowed {
    const char* call;  // as PathCalls names it
    int times;
    const char* reason;
};
const Allowed kAllowed[] = {
    // The walk itself, and what it reopens.
    {"platform/win32/sys_path_walk.cpp: open", 3,
     "the walk's first step, from / or the current folder; a link's text from /; the file the walk judged, "
     "reopened through /proc/self/fd (its own descriptor, no name)"},
    // Windows calls that take a path: each walks it once (CreateFileA, CopyFileA, DeleteFileA,
    // MoveFileA, RemoveDirectoryA) or only looks at it for its answer.
    {"platform/win32/sys_files.cpp: stat", 1,
     "GetFileAttributesA and CopyFileA's source: the answer for a Windows path, as Windows gives it"},
    {"platform/win32/sys_files.cpp: open", 1, "CopyFileA reads its source by its name (an input)"},
    {"platform/win32/sys_file_io.cpp: access", 1, "the read-only attribute GetFileAttributesA and CreateFileA answer"},
    {"platform/win32/sys_file_handles.cpp: stat", 1,
     "CreateFileA's share check against this process's handles; the file itself is opened by the walk"},
    {"platform/win32/sys_file_handles.cpp: open", 1, "CreateFileA opening a file to read it (an input)"},
    {"platform/win32/sys_file_handles.cpp: lstat", 1,
     "whether a name is held by one of this process's handles (share modes), nothing changed by it"},
    {"platform/win32/sys_file_handles.cpp: std::filesystem::absolute", 1,
     "a handle's name made absolute by text, for its share checks"},
    {"platform/win32/sys_file_links.cpp: acl_get_file", 1,
     "an O_PATH descriptor's access list read through /proc/self/fd (the descriptor itself)"},
    {"platform/win32/sys_file_links.cpp: fopen", 1, "the process's umask read from /proc/self/status"},
    {"platform/win32/sys_file_links.cpp: lstat", 1,
     "Win32LinkMayBeFollowed, the rule asked of one link by a program; no write follows from it by the path"},
    {"platform/win32/sys_file_links.cpp: stat", 1, "the folder of that link, for the same rule"},
    {"platform/win32/sys_profile.cpp: stat", 1, "an ini file's stamp, to read it again when it changed (an input)"},
    {"platform/win32/sys_temp.cpp: mkdir", 1,
     "the user's own temporary folder /tmp/xandrel-UID made at its fixed name, then judged (owner, mode, no link)"},
    {"platform/win32/sys_temp.cpp: lstat", 2,
     "that folder judged after it is made, and TMPDIR looked at once for the form it is handed out in"},
    {"platform/win32/sys_file_trust.cpp: open", 3,
     "a settings file of the profile reader read by its name (an input, opened without waiting and judged a regular "
     "file on its descriptor); the folder of a file looked at (Win32LookAtFile), to judge it, nothing written"},
    {"platform/win32/sys_file_trust.cpp: lstat", 1, "Win32LookAtFile's look along a file's links, nothing written"},
    {"platform/win32/sys_file_trust.cpp: readlink", 1, "the same look, each link read where it lies"},
    {"platform/win32/sys_file_trust.cpp: acl_get_file", 1, "the same look, the access list of what it looks at"},
    {"platform/win32/sys_security.cpp: acl_set_file", 1,
     "a folder made by the walk given its default list through /proc/self/fd (its own descriptor, no name)"},
    {"platform/win32/sys_path_map.cpp: lstat", 1,
     "the path mapping asking whether a name exists as spelt, before the walk it hands the path to"},
    {"platform/win32/sys_path_map.cpp: opendir", 2,
     "the path mapping reading a folder for a name's other spellings, before the walk it hands the path to"},
    {"platform/win32/sys_folder_index.cpp: open", 1,
     "the folder index's folder opened once per lookup (O_PATH), every name then looked up from that descriptor"},
    {"platform/win32/sys_module.cpp: access", 1, "a library looked for by its name before it is loaded (an input)"},
    {"platform/win32/sys_module.cpp: realpath", 1, "a loaded library's own name, for GetModuleFileNameA"},
    {"platform/mfc/core_file.cpp: open", 1,
     "a file opened to be read (an input); one to be written goes through the walk (Win32OpenForWriting)"},
    {"platform/mfc/core_file.cpp: unlink", 1,
     "CFile::Remove, by the name its caller gives, as the class library's call is: a log file the plug-in's append "
     "made and could not write, in the log folder, which is its user's own"},
    {"platform/mfc/core_file.cpp: renameat2 from AT_FDCWD", 1,
     "CFile::Rename, by the names its caller gives, as the class library's call is; never replacing"},
    // korvan: its checks before an output is handed to the plug-in, which say why one is refused
    // (the write itself walks the path once), its inputs, and its own temporary files in its private
    // temporary folder, judged once when the run starts.
    {"hostsim/korvan_export.cpp: stat", 1,
     "a target refused before the export for what it is (a device, a pipe), in words"},
    {"hostsim/korvan_export.cpp: std::filesystem::is_directory", 2,
     "a target refused before the export for its missing folder or for being a folder, in words"},
    {"hostsim/korvan_inputs.cpp: std::filesystem::is_directory", 1, "an input drawing looked at by its name"},
    {"hostsim/korvan_inputs.cpp: std::filesystem::is_regular_file", 1, "an input drawing looked at by its name"},
    {"hostsim/korvan_inputs.cpp: access", 1, "an input drawing looked at by its name"},
    {"hostsim/korvan_inputs.cpp: std::ifstream", 1, "an input drawing's first bytes read by its name"},
    {"hostsim/korvan_inputs.cpp: stat", 2,
     "an output compared with the run's inputs before anything is written, refused when it is one of them"},
    {"hostsim/korvan_store_files.cpp: stat", 1,
     "whether an output is what standard output is, which sends the report to standard error: where the "
     "report goes, no judgement of the output, which its own walk makes"},
    {"hostsim/korvan_pipes.cpp: stat", 1,
     "whether an input the user named is a pipe, judged again on the descriptor that reads it"},
    {"hostsim/korvan_pipes.cpp: open", 3,
     "a pipe the user named opened once to be read, judged on its descriptor; the copy of a drawing or of rules made "
     "(O_EXCL, O_NOFOLLOW) in the run's own folder that mkdtemp made 0700"},
    {"hostsim/korvan_inputs.cpp: lstat", 1,
     "a free name the plug-in would take for another file, refused before anything is written"},
    {"hostsim/korvan_outputs.cpp: stat", 2,
     "whether two drawings of a batch are one drawing given twice (inputs), before anything is written"},
    {"hostsim/korvan_convert.cpp: std::filesystem::is_directory", 2,
     "the target a folder or a drawing, and its folder there, for a refusal in words before anything is written"},
    {"hostsim/korvan_dialogs.cpp: std::filesystem::absolute", 1, "text only: the current folder before a name"},
    {"hostsim/korvan_dialogs.cpp: std::filesystem::current_path", 1, "text only: the current folder before a name"},
    {"hostsim/korvan_dialogs.cpp: std::ifstream", 1, "an answer script read by its name (an input)"},
    {"hostsim/korvan_import.cpp: std::filesystem::exists", 1, "an input drawing looked at by its name, for words"},
    {"hostsim/korvan_paths.cpp: stat", 2, "an input, or a path korvan cannot look at, said in words"},
    {"hostsim/korvan_paths.cpp: std::filesystem::absolute", 1, "text only: the current folder before a name"},
    {"hostsim/korvan_session.cpp: faccessat from AT_FDCWD", 1,
     "the temporary folder, judged its user's own first, refused when the user may not make files in it"},
    {"hostsim/korvan_session.cpp: std::filesystem::absolute", 1, "text only: the plug-in's path made absolute"},
    {"hostsim/korvan_session.cpp: std::filesystem::weakly_canonical", 1, "the plug-in's library found (an input)"},
    {"hostsim/korvan_session.cpp: std::filesystem::exists", 1, "the plug-in's library found (an input)"},
    {"hostsim/korvan_session.cpp: std::filesystem::read_symlink", 2, "korvan's own program, /proc/self/exe"},
    {"hostsim/korvan_session.cpp: std::filesystem::create_directory", 1,
     "the plug-in's folder in korvan's own private temporary folder (mkdtemp)"},
    {"hostsim/korvan_session.cpp: std::filesystem::copy_file", 2,
     "the plug-in and its rules copied into that private folder"},
    {"hostsim/korvan_session.cpp: std::filesystem::create_hard_link", 1, "the plug-in linked into that private folder"},
    {"hostsim/korvan_session.cpp: std::filesystem::equivalent", 1,
     "the plug-in's copy in that private folder found again through its Windows form"},
    {"hostsim/korvan_report.cpp: stat", 1, "words for a drawing not written (read-only, no such folder), after it"},
    {"hostsim/korvan_report.cpp: access", 2, "words for a drawing not written (permission denied), after it"},
    {"hostsim/korvan_store_files.cpp: std::filesystem::exists", 1,
     "words for a store or picture whose folder's path passes a file (the part of it that is there), after it"},
    {"hostsim/korvan_interrupt.cpp: mkstemp", 1, "korvan's own temporary file in its private temporary folder"},
    {"hostsim/korvan_interrupt.cpp: mkdtemp", 1, "korvan's own temporary folder in its private temporary folder"},
    {"hostsim/korvan_interrupt.cpp: unlink", 1, "that file removed at once when it cannot be noted"},
    {"hostsim/korvan_interrupt.cpp: rmdir", 1, "that folder removed at once when it cannot be noted"},
    {"hostsim/korvan_remove_tree.cpp: open", 1,
     "korvan's own temporary folder in its private temporary folder opened to be emptied (O_NOFOLLOW)"},
    {"hostsim/korvan_remove_tree.cpp: unlink", 1, "korvan's own temporary file in its private temporary folder"},
    {"hostsim/korvan_remove_tree.cpp: rmdir", 1, "korvan's own temporary folder, emptied, in its private one"},
};

std::string Source(const std::string& file) {
    std::ifstream in(fs::path(XANDREL_SOURCE_DIR) / file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The check finds what resolves a path and passes what works on descriptors.
TEST(PathCalls, TheCheckFindsCallsThatResolveAPath) {
    const struct {
        const char* source;
        size_t found;
    } cases[] = {
        {"int fd = open(path, O_RDONLY);", 1},
        {"int fd = ::open(path.c_str(), O_RDONLY);", 1},
        {"openat(folder, name, O_RDONLY); fstatat(folder, name, &st, 0);", 0},
        {"openat(AT_FDCWD, name, O_PATH); renameat2(AT_FDCWD, a, AT_FDCWD, b, 0);", 2},
        {"struct stat st; stat(path, &st); lstat(path, &st); fstat(fd, &st);", 2},
        {"namespace fs = std::filesystem; fs::path p = fs::path(a) / b; p.parent_path();", 0},
        {"namespace fs = std::filesystem; std::error_code e; fs::is_directory(a, e);", 1},
        {"std::ifstream in(path, std::ios::binary);", 1},
        {"file.Open(name); walked.stat(x); unlinkat(folder, name, 0);", 0},
        {"// unlink(path) in a comment\nconst char* s = \"rename(a, b)\";", 0},
        {"bool access(int);", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PathCalls("case.cpp", c.source).size(), c.found) << c.source;
}

// Every call that resolves a path in the code that writes, removes or judges files is one allowed,
// with its reason; none more.
TEST(PathCalls, EveryPathResolvedAfterTheWalkIsListedWithItsReason) {
    std::map<std::string, int> found;
    for (const char* file : kSources) {
        const std::string source = Source(file);
        ASSERT_FALSE(source.empty()) << "the source is expected at " << fs::path(XANDREL_SOURCE_DIR) / file;
        for (const std::string& call : PathCalls(file, source)) ++found[call];
    }
    std::map<std::string, int> allowed;
    for (const Allowed& a : kAllowed) {
        EXPECT_NE(std::string(a.reason), "") << a.call << ": an allowed call says why";
        allowed[a.call] += a.times;
    }
    std::string unlisted, gone;
    for (const auto& [call, times] : found) {
        const int listed = allowed.count(call) != 0 ? allowed.at(call) : 0;
        if (times > listed) unlisted += "\n  " + call + " (" + std::to_string(times - listed) + " more)";
    }
    for (const auto& [call, times] : allowed) {
        const int now = found.count(call) != 0 ? found.at(call) : 0;
        if (now < times) gone += "\n  " + call + " (" + std::to_string(times - now) + " fewer)";
    }
    EXPECT_EQ(unlisted, "") << "calls that resolve a path again after the walk (work on the walked folder's and the "
                               "file's own descriptors, or list the call with its reason):"
                            << unlisted;
    EXPECT_EQ(gone, "") << "allowed calls no longer made (take them off the list):" << gone;
}

}  // namespace
