// Standard output through a cookie stream of the program's own: glibc drops what a failed write
// held and keeps only the stream's error flag, so the cause is noted by the write itself, the
// first time one fails, and said on stderr at once. Nothing here allocates once the stream is
// made, so that a report that fails at the end of a run refused memory is still said.
#include "common/report_out.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace {

std::atomic<bool> g_failed{false};
const char* g_program = "";
std::FILE* g_original = nullptr;  // the C library's own stdout
std::atomic<void (*)()> g_readerGone{nullptr};
std::atomic<bool> g_readerWent{false};
std::atomic<int> g_reportFd{STDOUT_FILENO};  // where the report goes: standard output, or stderr

// Why a write failed, in the words the programs' other failed writes use; else the system's text
// with a small first letter ("Input/output error": "input/output error").
const char* Cause(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "no space left on device";
        case EFBIG:
            return "file too large: over the file size limit of this process";
        default: {
            static char words[128];
            std::snprintf(words, sizeof words, "%s", std::strerror(error));
            if (words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
            return words;
        }
    }
}

// Said once, however often the report fails; never once its reader is gone and the program told
// (it ends by the signal, and nobody reads it).
void SayFailed(int error) {
    if (!g_failed.exchange(true) && !g_readerWent) {
        std::fprintf(stderr, "%s: cannot write the report: %s\n", g_program, Cause(error));
        std::fflush(stderr);
    }
}

// The stream's write: all of the bytes to standard output, or -1 with the cause said.
ssize_t WriteReport(void*, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(g_reportFd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            if (void (*gone)() = g_readerGone.load(); error == EPIPE && gone != nullptr) {
                g_readerWent = true;
                gone();
            } else {
                SayFailed(error);
            }
            errno = error;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

// std::cout (a command line's help and version) into the same stream, in order with the rest.
class IntoReport : public std::streambuf {
protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        return std::fputc(traits_type::to_char_type(c), stdout) == EOF ? traits_type::eof() : c;
    }
    std::streamsize xsputn(const char* bytes, std::streamsize size) override {
        return static_cast<std::streamsize>(std::fwrite(bytes, 1, static_cast<size_t>(size), stdout));
    }
    int sync() override { return std::fflush(stdout) == 0 ? 0 : -1; }
};

std::streambuf* g_coutBefore = nullptr;

}  // namespace

void WatchReport(const char* program) {
    g_program = program;
    if (g_original != nullptr) return;
    std::FILE* report = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WriteReport, nullptr, nullptr});
    if (report == nullptr) return;  // no memory for it: the end still sees the stream's error flag
    // As the C library buffers standard output: by line on a terminal, else in blocks.
    std::setvbuf(report, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    std::fflush(stdout);
    std::cout.flush();
    g_original = stdout;
    stdout = report;
    // Never destroyed: std::cout is flushed at exit, after the static objects are gone.
    static IntoReport* const into = new IntoReport;
    g_coutBefore = std::cout.rdbuf(into);
}

void WatchReportReaderGone(void (*gone)()) { g_readerGone = gone; }

void ReportOnStandardError() {
    std::fflush(stdout);
    g_reportFd = STDERR_FILENO;
    // By line, as stderr's own lines are unbuffered: each line of the report stands where it was
    // said among them.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
}

int EndReport(int status, int failed) {
    std::cout.flush();
    // Whatever reached the C library's own stream all the same: errno after its flush tells why
    // it failed.
    errno = 0;
    if (g_original != nullptr && (std::fflush(g_original) != 0 || std::ferror(g_original))) {
        SayFailed(errno != 0 ? errno : EIO);
    }
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) SayFailed(errno != 0 ? errno : EIO);
    // A file system may say a failed write only at the close (a network file system, a quota).
    // Standard output holds the report only when the report went there.
    if (g_reportFd == STDOUT_FILENO && close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) {
        SayFailed(errno);
    }
    if (g_original != nullptr) {
        std::cout.rdbuf(g_coutBefore);
        std::FILE* report = stdout;
        stdout = g_original;
        std::fclose(report);
    }
    return g_failed ? std::max(status, failed) : status;
}
