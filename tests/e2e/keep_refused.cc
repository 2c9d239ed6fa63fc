// A library the rights tests load into korvan before everything else (LD_PRELOAD): no file's
// access list can be given (as on a disk that fails), so no file written over can keep what it was.
#include <sys/acl.h>

#include <cerrno>

extern "C" int acl_set_fd(int, acl_t) {
    errno = EIO;
    return -1;
}
