// The one place where Windows paths meet the file system: drive letters map to configurable
// roots, backslashes to slashes, Shift-JIS names to the file system's UTF-8, and names that do
// not exist exactly are found without regard to case (the system lower-cases module paths, as
// Windows allows). The reverse gives the Windows form of a file-system path.
#include "sys_internal.h"
#include "sys_folder_index.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <vector>

namespace {

std::mutex rootsMutex;
std::array<std::string, 26> driveRoots;  // empty means the default "/"

// A folder of a drive put elsewhere (`Win32SetFolderRoot`): the drive letter in upper case, the
// folder's names from the drive's root ("/JwTransLog") and the file-system folder it stands for.
struct FolderRoot {
    char letter;
    std::string folder;
    std::string root;
    std::string given = {};  // the path a pinned folder was handed out for (win32sys::PinFolder)
};
std::vector<FolderRoot> folderRoots;
// The files held to their own names' spelling (Win32HoldFileName), each as often as it is held.
std::vector<std::string> heldFiles;

std::string RootOf(char letter) {
    std::lock_guard lock(rootsMutex);
    const std::string& root = driveRoots[(letter | 0x20) - 'a'];
    return root.empty() ? "/" : root;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The folder put elsewhere that holds `rest` (a path from the root of the drive, with slashes):
// the folder itself or a path below it; the longest such folder, and of two as long the one named
// exactly. A folder put there by hand is found without regard to case, as Windows finds names; a
// pinned one only by the name it was handed out under, so that of two folders whose names differ
// only in case ("Work" and "work"), each pinned, a path reaches the one it names.
std::optional<FolderRoot> MountOf(char letter, const std::string& rest) {
    std::lock_guard lock(rootsMutex);
    std::optional<FolderRoot> found;
    bool foundExact = false;
    for (const FolderRoot& f : folderRoots) {
        if (f.letter != (letter & ~0x20) || rest.size() < f.folder.size()) continue;
        if (rest.size() > f.folder.size() && rest[f.folder.size()] != '/') continue;
        const std::string named = rest.substr(0, f.folder.size());
        const bool exact = named == f.folder;
        if (!exact && (!f.given.empty() || !win32sys::SameNameIgnoringCase(named, f.folder))) continue;
        if (found &&
            (found->folder.size() > f.folder.size() || (found->folder.size() == f.folder.size() && foundExact)))
            continue;
        found = f;
        foundExact = exact;
    }
    return found;
}

bool HasDrive(std::string_view path) { return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':'; }

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The names of the entries of `folder` (a path ending in "/", or empty for the current folder),
// in byte order, without "." and ".."; none when it cannot be read.
std::vector<std::string> EntriesOf(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A name in one encoding as the other, when it converts both ways unchanged; else as given (a
// name that is not clean Shift-JIS, or has characters Shift-JIS cannot hold, keeps its bytes).
std::string Recoded(const std::string& text, std::string (*there)(std::string_view),
                    std::string (*back)(std::string_view)) {
    if (IsAscii(text)) return text;
    std::string converted = there(text);
    return back(converted) == text ? converted : text;
}

// Whether Shift-JIS cannot hold a file-system name: its bytes cannot be handed out as they are,
// since a Shift-JIS reader pairs them anew (the last byte of "ł", 0x82, would take the separator
// after it as its second byte).
bool NeedsShortName(const std::string& name) {
    return !IsAscii(name) && Recoded(name, Win32Utf8ToSjis, Win32SjisToUtf8) == name;
}

// A name that Shift-JIS cannot hold goes by a short name, as Windows hands out a name its code
// page cannot hold: the name's first ASCII letters, digits, "-" and "_" (up to 8), "~", eight
// hexadecimal digits of a hash of the whole name, then, when the folder asks for a number, "~"
// and the number, and an ASCII extension of up to 4 characters kept as it is.
std::string ShortName(const std::string& name, int number) {
    uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string stem = name;
    std::string extension;
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && name.size() - dot >= 2 && name.size() - dot <= 5 &&
        std::all_of(name.begin() + dot + 1, name.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    std::string kept;
    for (char c : stem) {
        if (kept.size() < 8 && (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) kept += c;
    }
    char digits[24];
    if (number > 0)
        std::snprintf(digits, sizeof digits, "~%08X~%d", hash, number);
    else
        std::snprintf(digits, sizeof digits, "~%08X", hash);
    return kept + digits + extension;
}

struct ShortNamed {
    std::string entry;
    std::string shortName;
};

// The short names of the entries of a folder (`entries`, in byte order) that Shift-JIS cannot
// hold. Each names one entry of the folder, without regard to case: a short name that two
// entries share, or that an entry has as its real name, goes to none of them, and each entry
// that would take it is numbered instead ("~1", "~2" ..., in the byte order of the entries'
// names, skipping numbers that another entry holds). So each short name names one entry, and a
// plain one handed out before a second entry came to share it names none.
std::vector<ShortNamed> ShortNamesIn(const std::vector<std::string>& entries) {
    std::vector<ShortNamed> named;
    std::set<std::string> realNames;
    for (const std::string& entry : entries) {
        realNames.insert(win32sys::FileNameFolded(entry));
        if (NeedsShortName(entry)) named.push_back({entry, ShortName(entry, 0)});
    }
    std::map<std::string, int> claims;
    for (const ShortNamed& n : named) ++claims[win32sys::FileNameFolded(n.shortName)];
    std::set<std::string> taken = realNames;
    for (const ShortNamed& n : named) taken.insert(win32sys::FileNameFolded(n.shortName));
    for (ShortNamed& n : named) {
        const std::string plain = win32sys::FileNameFolded(n.shortName);
        if (claims[plain] == 1 && !realNames.contains(plain)) continue;
        for (int number = 1;; ++number) {
            n.shortName = ShortName(n.entry, number);
            if (taken.insert(win32sys::FileNameFolded(n.shortName)).second) break;
        }
    }
    return named;
}

// The short name under which `name` is handed out in `folder`, as one of its entries (a name the
// folder does not hold yet is given the one it would have there).
std::string ShortNameIn(const std::string& folder, const std::string& name) {
    std::vector<std::string> entries = EntriesOf(folder);
    const auto place = std::lower_bound(entries.begin(), entries.end(), name);
    if (place == entries.end() || *place != name) entries.insert(place, name);
    for (const ShortNamed& n : ShortNamesIn(entries)) {
        if (n.entry == name) return n.shortName;
    }
    return ShortName(name, 0);
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return x == y || (IsAsciiLetter(x) && (x ^ 0x20) == y);
           });
}

// The entries of `folder` that an ASCII name without "~" names without regard to case. Windows'
// upcase table folds ASCII letters alone among ASCII characters and folds nothing else to ASCII,
// so only the name's own spellings in other cases answer it, and no short name does (each has a
// "~"). For a folder that cannot be indexed (sys_folder_index.h): a name of few letters has few
// spellings, each looked up directly, so that a lookup costs the same in a folder of thousands of
// entries as in an empty one; a longer name is compared with each entry, folding none.
std::vector<std::string> AsciiCaseVariantsIn(const std::string& folder, const std::string& name) {
    constexpr size_t kMostLettersLookedUp = 4;  // 16 spellings
    std::vector<size_t> letters;
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsAsciiLetter(name[i])) letters.push_back(i);
    }
    std::vector<std::string> found;
    if (letters.size() <= kMostLettersLookedUp) {
        for (unsigned spelling = 0; spelling < 1u << letters.size(); ++spelling) {
            std::string variant = name;
            for (size_t k = 0; k < letters.size(); ++k) {
                if (spelling & (1u << k)) variant[letters[k]] ^= 0x20;
            }
            if (Exists(folder + variant)) found.push_back(variant);
        }
        return found;
    }
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return found;
    while (const dirent* entry = readdir(dir)) {
        if (SameIgnoringAsciiCase(entry->d_name, name)) found.emplace_back(entry->d_name);
    }
    closedir(dir);
    return found;
}

// The entries of `folder` that `name` names without regard to case, as their real name (compared
// letter by letter as Windows' file system compares names, Win32FileNameFolded) or as their short
// name. Every name but a short one is looked up in the folder's index, where it can be kept.
std::vector<std::string> EntriesAnswering(const std::string& folder, const std::string& name) {
    const bool shortName = name.find('~') != std::string::npos && IsAscii(name);
    if (!name.empty() && name != "." && name != ".." && !shortName) {
        if (auto indexed = win32sys::IndexedEntriesFolded(folder, win32sys::FileNameFolded(name))) return *indexed;
        if (IsAscii(name)) return AsciiCaseVariantsIn(folder, name);
    }
    const std::vector<std::string> entries = EntriesOf(folder);
    const std::string folded = win32sys::FileNameFolded(name);
    std::vector<std::string> matches;
    for (const std::string& entry : entries) {
        if (win32sys::FileNameFolded(entry) == folded) matches.push_back(entry);
    }
    if (shortName) {
        for (const ShortNamed& n : ShortNamesIn(entries)) {
            if (win32sys::SameNameIgnoringCase(n.shortName, name)) matches.push_back(n.entry);
        }
    }
    return matches;
}

// The one entry of `folder` that `name` names without regard to case, or empty when none does or
// more than one does: Plan.jww and PLAN.jww both there leave "plan.jww" to no file, where taking
// either could write over the other.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name) {
    const std::vector<std::string> matches = EntriesAnswering(folder, name);
    return matches.size() == 1 ? matches.front() : std::string();
}

// Replaces each component that does not exist by the one existing entry that differs only in
// case, or whose short name it is; from the first component that has no such match (or more than
// one) on, the path is kept as given. The first `kept` bytes (a folder's exact path, ending in a
// slash) are taken as they stand: nothing in them is looked up.
std::string ResolveCase(const std::string& path, size_t kept = 0) {
    if (path.empty() || Exists(path)) return path;
    std::string resolved = kept > 0 ? path.substr(0, kept) : path[0] == '/' ? "/" : "";
    size_t pos = resolved.size();
    while (pos < path.size()) {
        const size_t end = std::min(path.find('/', pos), path.size());
        std::string name = path.substr(pos, end - pos);
        const std::string folder = resolved;
        const std::string candidate = folder + name;
        if (name != "." && name != ".." && !Exists(candidate)) {
            const std::string found = FindEntryIgnoringCase(folder, name);
            if (found.empty()) return candidate + path.substr(end);
            name = found;
        }
        resolved = folder + name;
        if (end < path.size()) resolved += '/';
        pos = end + 1;
    }
    return resolved;
}

// Backslashes become slashes at character starts only: in Shift-JIS the second byte of a
// double-byte character can be 0x5C (as in the characters for "table" or "so"), and it stays.
void SeparatorsToSlashes(std::string& path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByteEx(932, static_cast<BYTE>(path[i])) && i + 1 < path.size())
            ++i;
        else if (path[i] == '\\')
            path[i] = '/';
    }
}

bool IsUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > text.size()) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += n;
    }
    return true;
}

// `path` with each name between slashes replaced by `recode(folder so far as given, folder so far
// as recoded, name)`. Names are recoded one by one because one path can hold both kinds: a folder
// the platform handed out under a name Shift-JIS cannot hold keeps its UTF-8 bytes, and the
// plug-in puts Shift-JIS names after it.
// `base` is the file-system folder the path lies in, when it is relative to one.
template <class Recode>
std::string ByName(const std::string& path, Recode recode, const std::string& base = std::string()) {
    if (IsAscii(path)) return path;
    std::string out;
    for (size_t pos = 0;;) {
        const size_t end = std::min(path.find('/', pos), path.size());
        out += recode(path.substr(0, pos), base + out, path.substr(pos, end - pos));
        if (end == path.size()) return out;
        out += '/';
        pos = end + 1;
    }
}

// A Shift-JIS name as the file system has it. Bytes that are not clean Shift-JIS stay; bytes that
// read both as Shift-JIS and as UTF-8 (0xC3 0xA9 is "ﾃｩ" and also "é", a name handed out as it
// was) are the name that exists, the Shift-JIS reading first.
std::string FileSystemName(const std::string&, const std::string& folder, const std::string& name) {
    const std::string decoded = Recoded(name, Win32SjisToUtf8, Win32Utf8ToSjis);
    if (decoded == name || !IsUtf8(name) || Exists(folder + decoded) || !Exists(folder + name)) return decoded;
    return name;
}

std::string CollapseSlashes(std::string path) {
    std::string out;
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    return out;
}

}  // namespace

namespace {

// A path below a folder put elsewhere: the folder's root as it stands (its names are neither
// recoded nor looked up, so that they name what they named when the folder was put there, whatever
// entries came beside them since) and the names below it as any path's.
std::string BelowRoot(const std::string& root, const std::string& below) {
    const std::string base = root == "/" ? root : root + "/";
    const std::string names = CollapseSlashes(ByName(below, FileSystemName, base));
    std::string path = base + (names.starts_with('/') ? names.substr(1) : names);
    if (below.empty() && path.size() > 1) path.pop_back();
    return ResolveCase(path, base.size());
}

}  // namespace

std::string Win32MapPath(std::string_view windowsPath) {
    std::string path(windowsPath);
    SeparatorsToSlashes(path);
    std::optional<char> letter;
    if (HasDrive(windowsPath)) {
        letter = windowsPath[0];
        // Appended: GCC 12 falsely reports "/" + a temporary as an overlapping copy (-Wrestrict).
        path = CollapseSlashes(std::string("/").append(path, 2));
    } else if (!path.empty() && path[0] == '/' && windowsPath[0] == '\\') {
        letter = 'C';  // rooted on the current drive, which is C: here
        path = CollapseSlashes(path);
    }
    if (letter) {
        if (const std::optional<FolderRoot> mount = MountOf(*letter, path))
            return BelowRoot(mount->root, path.substr(mount->folder.size()));
        path = RootOf(*letter) + path;
    }
    return ResolveCase(CollapseSlashes(ByName(path, FileSystemName)));
}

BOOL Win32NameAnswersSeveral(LPCSTR windowsPath) {
    if (!windowsPath || !*windowsPath) return FALSE;
    const std::string path = Win32MapPath(windowsPath);
    if (Exists(path)) return FALSE;
    // The mapping keeps the path as given from its first name that no one entry answers.
    for (size_t pos = path[0] == '/' ? 1 : 0; pos < path.size();) {
        const size_t end = std::min(path.find('/', pos), path.size());
        const std::string name = path.substr(pos, end - pos);
        if (!name.empty() && name != "." && name != ".." && !Exists(path.substr(0, end)))
            return EntriesAnswering(path.substr(0, pos), name).size() > 1 ? TRUE : FALSE;
        pos = end + 1;
    }
    return FALSE;
}

void win32sys::PinFolder(const std::string& windowsFolder, const std::string& given, const std::string& root) {
    if (!HasDrive(windowsFolder)) return;
    std::string names = windowsFolder.substr(2);
    SeparatorsToSlashes(names);
    names = CollapseSlashes("/" + names);
    while (names.size() > 1 && names.back() == '/') names.pop_back();
    if (names == "/" || root.empty()) return;
    const char letter = static_cast<char>(windowsFolder[0] & ~0x20);
    std::lock_guard lock(rootsMutex);
    // Only a pin of this very name is put anew: a folder whose name differs in case is another
    // folder, whose pin stays where it is.
    for (FolderRoot& f : folderRoots) {
        if (f.letter != letter || f.folder != names) continue;
        if (f.given != given) f = FolderRoot{letter, names, root, given};
        return;
    }
    folderRoots.push_back(FolderRoot{letter, names, root, given});
}

BOOL Win32HoldFileName(const char* file, BOOL hold) {
    if (file == nullptr || *file == '\0') return FALSE;
    std::lock_guard lock(rootsMutex);
    const std::string path = CollapseSlashes(file);
    if (hold) {
        heldFiles.push_back(path);
    } else if (const auto held = std::find(heldFiles.begin(), heldFiles.end(), path); held != heldFiles.end()) {
        heldFiles.erase(held);
    }
    return TRUE;
}

bool win32sys::TakesHeldFilesPlace(const std::string& file) {
    const size_t slash = file.rfind('/');
    const std::string_view folder = std::string_view(file).substr(0, slash + 1);
    const std::string_view name = std::string_view(file).substr(slash + 1);
    std::lock_guard lock(rootsMutex);
    return std::any_of(heldFiles.begin(), heldFiles.end(), [&](const std::string& held) {
        const size_t heldSlash = held.rfind('/');
        const std::string_view heldName = std::string_view(held).substr(heldSlash + 1);
        return std::string_view(held).substr(0, heldSlash + 1) == folder && heldName != name &&
               win32sys::FileNameFolded(heldName) == win32sys::FileNameFolded(name);
    });
}

bool win32sys::IsHeldFile(const std::string& file) {
    const std::string path = CollapseSlashes(file);
    std::lock_guard lock(rootsMutex);
    return std::find(heldFiles.begin(), heldFiles.end(), path) != heldFiles.end();
}

BOOL Win32SetFolderRoot(const char* windowsFolder, const char* root) {
    const std::string_view folder = windowsFolder ? windowsFolder : "";
    if (!HasDrive(folder) || !IsAscii(folder)) return FALSE;
    std::string names(folder.substr(2));
    std::replace(names.begin(), names.end(), '\\', '/');
    names = CollapseSlashes("/" + names);
    while (names.size() > 1 && names.back() == '/') names.pop_back();
    if (names == "/") return FALSE;
    std::string value = root ? root : "";
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    const char letter = static_cast<char>(folder[0] & ~0x20);
    std::lock_guard lock(rootsMutex);
    std::erase_if(folderRoots, [&](const FolderRoot& f) {
        return f.letter == letter && win32sys::SameNameIgnoringCase(f.folder, names);
    });
    if (!value.empty()) folderRoots.push_back(FolderRoot{letter, names, value});
    return TRUE;
}

std::string Win32UnmapPath(std::string_view path) {
    // Each name in Shift-JIS where it can be; one Shift-JIS cannot hold goes by its short name in
    // its folder (`base` and the names before it), which Win32MapPath finds again.
    std::string base;
    const auto toSjis = [&base](const std::string& folder, const std::string&, const std::string& name) {
        return NeedsShortName(name) ? ShortNameIn(base + folder, name)
                                    : Recoded(name, Win32Utf8ToSjis, Win32SjisToUtf8);
    };
    std::string text(path);
    if (text.empty() || text[0] != '/') {
        text = ByName(text, toSjis);
        std::replace(text.begin(), text.end(), '/', '\\');
        return text;
    }
    char bestLetter = 'C';
    size_t bestLength = 1;  // "/" matches every absolute path
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string root = RootOf(letter);
        if (root.size() <= bestLength || !text.starts_with(root)) continue;
        if (text.size() == root.size() || text[root.size()] == '/') {
            bestLetter = letter;
            bestLength = root.size();
        }
    }
    std::string prefix = std::string(1, bestLetter) + ":";
    {
        std::lock_guard lock(rootsMutex);
        for (const FolderRoot& f : folderRoots) {
            if (f.root.size() <= bestLength || !text.starts_with(f.root)) continue;
            if (text.size() == f.root.size() || text[f.root.size()] == '/') {
                prefix = std::string(1, f.letter) + ":" + f.folder;
                bestLength = f.root.size();
            }
        }
    }
    std::replace(prefix.begin(), prefix.end(), '/', '\\');
    std::string rest = text.substr(bestLength == 1 ? 1 : bestLength);
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    base = text.substr(0, text.size() - rest.size());
    if (!base.empty() && base.back() != '/') base += '/';
    rest = ByName(rest, toSjis);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return prefix.size() == 2 || !rest.empty() ? prefix + "\\" + rest : prefix;
}

BOOL Win32SetDriveRoot(char letter, const char* root) {
    if (!IsDriveLetter(letter)) return FALSE;
    std::string value = root ? root : "";
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    std::lock_guard lock(rootsMutex);
    driveRoots[(letter | 0x20) - 'a'] = value == "/" ? std::string() : value;
    // Folders pinned on the drive were pinned where it lay.
    std::erase_if(folderRoots, [&](const FolderRoot& f) { return f.letter == (letter & ~0x20) && !f.given.empty(); });
    return TRUE;
}
