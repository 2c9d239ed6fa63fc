// Security descriptors from their string form, modelled as the permission bits of a new folder,
// and the folders created with them.
#include "sys_internal.h"
#include "sys_path_walk.h"

#include <sddl.h>
#include <windows.h>

#include <acl/libacl.h>
#include <sys/acl.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Descriptor {
    mode_t mode = 0;
    bool inherited = false;  // its entries pass on to what is made in a folder made with it
};

struct Descriptors {
    std::mutex mutex;
    std::set<const Descriptor*> live;
};

Descriptors& Live() {
    static Descriptors* live = new Descriptors;
    return *live;
}

// The bits one ACE grants: "A;<inheritance>;<rights>;;;<trustee>", and whether files made in a
// folder inherit it ("OI"); false for a form not modelled.
bool AceBits(const std::string& ace, mode_t& bits, bool& inherited) {
    const size_t type = ace.find(';');
    const size_t flags = ace.find(';', type + 1);
    if (type == std::string::npos || flags == std::string::npos || ace.substr(0, type) != "A") return false;
    if (ace.substr(type + 1, flags - type - 1).find("OI") != std::string::npos) inherited = true;
    const size_t rightsEnd = ace.find(';', flags + 1);
    if (rightsEnd == std::string::npos || ace.compare(rightsEnd, 3, ";;;") != 0) return false;
    const std::string rights = ace.substr(flags + 1, rightsEnd - flags - 1);
    const std::string trustee = ace.substr(rightsEnd + 3);
    const mode_t granted = rights == "FA" || rights == "GA" ? 07 : rights == "GR" ? 05 : 0;
    if (granted == 0) return false;
    if (trustee == "OW")
        bits |= granted << 6;
    else if (trustee == "WD")
        bits |= granted << 6 | granted << 3 | granted;
    else if (trustee != "SY" && trustee != "BA")  // the super-user passes every permission here
        return false;
    return true;
}

bool ParseDescriptor(const std::string& text, Descriptor& made) {
    if (text.rfind("D:P", 0) != 0) return false;
    made = {};
    size_t at = 3;
    while (at < text.size()) {
        const size_t end = text.find(')', at);
        if (text[at] != '(' || end == std::string::npos ||
            !AceBits(text.substr(at + 1, end - at - 1), made.mode, made.inherited))
            return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR stringDescriptor, DWORD revision,
                                                                 PSECURITY_DESCRIPTOR* descriptor, PULONG size) {
    Descriptor parsed;
    if (!stringDescriptor || !descriptor || revision != SDDL_REVISION_1 || !ParseDescriptor(stringDescriptor, parsed))
        return win32sys::Fail(ERROR_INVALID_PARAMETER);
    auto* made = new Descriptor{parsed};
    {
        std::lock_guard lock(Live().mutex);
        Live().live.insert(made);
    }
    *descriptor = made;
    if (size) *size = ULONG(sizeof(Descriptor));
    return TRUE;
}

HLOCAL WINAPI LocalFree(HLOCAL memory) {
    if (!memory) return nullptr;
    const auto* descriptor = static_cast<const Descriptor*>(memory);
    {
        std::lock_guard lock(Live().mutex);
        if (Live().live.erase(descriptor) == 0) {
            win32sys::Fail(ERROR_INVALID_HANDLE);
            return memory;
        }
    }
    delete descriptor;
    return nullptr;
}

BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes) {
    if (!pathName) return win32sys::Fail(ERROR_INVALID_PARAMETER);
    mode_t mode = 0777;
    bool exact = false;
    bool inherited = false;
    if (securityAttributes && securityAttributes->lpSecurityDescriptor) {
        const auto* descriptor = static_cast<const Descriptor*>(securityAttributes->lpSecurityDescriptor);
        std::lock_guard lock(Live().mutex);
        if (!Live().live.count(descriptor)) return win32sys::Fail(ERROR_INVALID_PARAMETER);
        mode = descriptor->mode;
        exact = true;
        inherited = descriptor->inherited;
    }
    // The path is walked as every write's (each link on the way judged) and the folder made by its
    // name in the folder the walk reached, its mode then set on the folder made, never by the path.
    std::string path = Win32MapPath(pathName);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    win32sys::WalkedPath walked;
    const int error = win32sys::WalkPath(path, win32sys::WalkRule::Links, win32sys::WalkLast::Kept, walked);
    if (error != 0) return win32sys::Fail(error == ENOENT ? ERROR_PATH_NOT_FOUND : win32sys::ErrorFromErrno(error));
    if (walked.name == ".") return win32sys::Fail(ERROR_ALREADY_EXISTS);
    // Made as a temporary file is: a clean-up that stops the making finds the folder or none comes.
    int made = -1;
    if (!win32sys::MakeUnlessCreationStopped(
            [&] { made = mkdirat(walked.folder, walked.name.c_str(), mode) == 0 ? 0 : errno; }))
        return win32sys::Fail(ERROR_ACCESS_DENIED);
    if (made != 0) return win32sys::Fail(made == ENOENT ? ERROR_PATH_NOT_FOUND : win32sys::ErrorFromErrno(made));
    if (!exact) return TRUE;
    // The descriptor's bits whatever the process's umask would have taken away.
    const int folder = openat(walked.folder, walked.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool given = folder >= 0 && fchmod(folder, mode) == 0;
    // What is made in it inherits no more than the descriptor gives, as it does on Windows: the
    // folder's default access list. A file system without lists has the folder's own mode alone
    // keep others from what is in it.
    if (given && inherited) {
        const acl_t list = acl_from_mode(mode);
        const std::string held = "/proc/self/fd/" + std::to_string(folder);
        given = list &&
                (acl_set_file(held.c_str(), ACL_TYPE_DEFAULT, list) == 0 || errno == ENOTSUP || errno == EOPNOTSUPP);
        const int failure = errno;
        if (list) acl_free(list);
        errno = failure;
    }
    const int failure = errno;
    if (folder >= 0) close(folder);
    if (given) return TRUE;
    unlinkat(walked.folder, walked.name.c_str(), AT_REMOVEDIR);
    return win32sys::Fail(win32sys::ErrorFromErrno(failure));
}
