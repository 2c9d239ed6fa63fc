// Our own: the interrupts a program takes, one rule for every program of the system. SIGINT,
// SIGTERM and SIGHUP (a closed terminal or SSH connection) are interrupts, each unless the process
// was started with it ignored, which then stays ignored: nohup starts a program with SIGHUP
// ignored, a shell its background jobs with SIGINT, and `trap '' TERM` before `exec` whatever it
// runs with SIGTERM; the one who started the program asked it to go on through that signal.
#pragma once

#include <signal.h>

#include <cstdint>

// The interrupts the process takes, as the system's mask of signals 1 to 64 (bit n - 1 for signal
// n). Read through system calls alone, so callable before the C library and the static
// initialisers have run (a program that blocks its interrupts first thing does).
uint64_t Win32InterruptsTakenMask() noexcept;

// The same as a set, for sigwait, pthread_sigmask and posix_spawn.
sigset_t Win32InterruptsTaken() noexcept;

// Whether the process's action for `signal` is to ignore it (as it was started, until it changes
// the action itself), read through a system call alone as the mask is.
bool Win32SignalIgnored(int signal) noexcept;

// Starts a thread that waits for `signals` (to be blocked in every thread) and hands each one that
// comes to `deliver`, for as long as the process runs. Its stack is a megabyte, what a Windows
// thread has unless told otherwise: the system's default (the stack limit, 8 MB) would be address
// space held untouched, which an address-space limit counts as memory in use and a control group
// never charges. False where the system gives no thread (no room for its stack under an
// address-space limit, or no memory for its start).
bool Win32StartInterruptWatcher(const sigset_t& signals, void (*deliver)(int)) noexcept;
