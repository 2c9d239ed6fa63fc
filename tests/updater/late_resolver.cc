// A name lookup that answers late, preloaded into HarbinexAgent by the interrupt tests: a name
// ending in ".late.test" is looked up for 30 s and not found; the file named by
// HARBINEX_TEST_LOOKUP_MARK is made when such a lookup begins. The name HARBINEX_TEST_LOCAL_NAME
// (a page the agent asks by its built-in address) is found at once on this machine, 127.0.0.1, at
// the port HARBINEX_TEST_LOCAL_PORT whatever port was asked. Every other name goes to the system's
// own lookup.
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    const char* const late = ".late.test";
    const size_t length = node ? std::strlen(node) : 0;
    if (length >= std::strlen(late) && std::strcmp(node + length - std::strlen(late), late) == 0) {
        if (const char* mark = std::getenv("HARBINEX_TEST_LOOKUP_MARK")) {
            const int fd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0) close(fd);
        }
        sleep(30);
        return EAI_NONAME;
    }
    using Lookup = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (!next) return EAI_SYSTEM;
    const char* local = std::getenv("HARBINEX_TEST_LOCAL_NAME");
    const char* port = std::getenv("HARBINEX_TEST_LOCAL_PORT");
    if (node && local && port && std::strcmp(node, local) == 0) return next("127.0.0.1", port, hints, result);
    return next(node, service, hints, result);
}
