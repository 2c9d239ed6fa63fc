// An "Ad.dll" for the program-folder tests (copied as libAd.so where a test wants one): its
// ShowAdDlg notes the file it was loaded from and the user it runs as, a line per call, in the
// file $HARBINEX_AD_MARKS, so that a test sees whose library the agent ran; with
// $HARBINEX_AD_WAIT it then reads that pipe to its end, as an advertisement that waits for its
// user holds the run.
#include <windows.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int WINAPI ShowAdDlg(HWND) {
    const char* marks = std::getenv("HARBINEX_AD_MARKS");
    Dl_info self = {};
    if (!marks || !dladdr(reinterpret_cast<void*>(&ShowAdDlg), &self)) return 0;
    // Loaded from a descriptor, it names the file that descriptor holds.
    char loaded[4096] = {};
    const char* name = self.dli_fname;
    if (std::strncmp(name, "/proc/self/fd/", 14) == 0 && readlink(name, loaded, sizeof loaded - 1) > 0) name = loaded;
    char line[8192];
    const int length = std::snprintf(line, sizeof line, "%s as %d\n", name, static_cast<int>(geteuid()));
    const int file = open(marks, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return 0;
    const bool written = length > 0 && write(file, line, static_cast<size_t>(length)) == length;
    close(file);
    if (const char* wait = std::getenv("HARBINEX_AD_WAIT")) {
        const int pipe = open(wait, O_RDONLY | O_CLOEXEC);
        char byte;
        while (pipe >= 0 && read(pipe, &byte, 1) > 0) {
        }
        if (pipe >= 0) close(pipe);
    }
    return written ? 1 : 0;
}
