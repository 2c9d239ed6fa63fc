// Every test program begins with the interrupts at their default, as a program started from a
// terminal does, whatever it was started with: a background job of a shell script is started with
// SIGINT ignored, and the programs the tests start (korvan, the agent, test children) keep a signal
// they find ignored ignored, which would take from them the interrupts the tests send.
#include <csignal>
#include <initializer_list>

namespace {

[[maybe_unused]] const bool kInterruptsAtDefault = [] {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    return true;
}();

}  // namespace
