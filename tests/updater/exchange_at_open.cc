// Another user's folder exchanged with the agent's at the worst moment, preloaded into
// HarbinexAgent (LD_PRELOAD) by the program-folder tests: at the first open of a file named
// HARBINEX_EXCHANGE_AT (its last path component), before that open goes on, the entries
// HARBINEX_EXCHANGE_A and HARBINEX_EXCHANGE_B trade places (renameat2 with RENAME_EXCHANGE), as
// the owner of the folder they lie in may do at any moment; so an agent that judged a settings
// file by its path and opens it by its path again opens the other user's.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> g_exchanged{false};

void ExchangeAt(const char* path) {
    const char* name = std::getenv("HARBINEX_EXCHANGE_AT");
    const char* a = std::getenv("HARBINEX_EXCHANGE_A");
    const char* b = std::getenv("HARBINEX_EXCHANGE_B");
    if (!name || !a || !b || !path) return;
    const char* slash = std::strrchr(path, '/');
    if (std::strcmp(slash ? slash + 1 : path, name) != 0 || g_exchanged.exchange(true)) return;
    renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
}

mode_t ModeOf(int flags, va_list more) { return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(more, int)) : 0; }

using Open = int (*)(const char*, int, ...);

}  // namespace

// The opens by path, each after the exchange when it opens the file.
#define EXCHANGING_OPEN(symbol)                                                      \
    extern "C" int symbol(const char* path, int flags, ...) {                        \
        va_list more;                                                                \
        va_start(more, flags);                                                       \
        const mode_t mode = ModeOf(flags, more);                                     \
        va_end(more);                                                                \
        ExchangeAt(path);                                                            \
        return reinterpret_cast<Open>(dlsym(RTLD_NEXT, #symbol))(path, flags, mode); \
    }

EXCHANGING_OPEN(open)
EXCHANGING_OPEN(open64)
