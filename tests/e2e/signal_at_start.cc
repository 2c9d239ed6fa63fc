// A library the interrupt tests load into korvan before everything else (LD_PRELOAD): its static
// initialiser sends SIGTERM to the process, as a signal that comes while korvan's libraries are
// being set up, before korvan's main, does.
#include <signal.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void SignalWhileStarting() { kill(getpid(), SIGTERM); }

}  // namespace
