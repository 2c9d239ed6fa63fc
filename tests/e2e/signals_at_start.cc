// A library the interrupt tests load into korvan before everything else (LD_PRELOAD): its static
// initialiser sends SIGINT and then SIGTERM to the process, as signals that come while korvan
// starts do, so that a korvan started with one of them ignored meets it in every run.
#include <signal.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void SignalWhileStarting() {
    kill(getpid(), SIGINT);
    kill(getpid(), SIGTERM);
}

}  // namespace
