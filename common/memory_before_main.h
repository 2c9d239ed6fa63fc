// Memory the system refuses before main, and where a program has no room left to throw. A
// program's namespace-scope objects are built before main, where a std::bad_alloc cannot be caught
// and ends the program with an abort, and some libraries' objects allocate there (the
// command-line library's validators, a set in every file that reads its header). A program
// installs this new-handler before any of them is built (a constructor of priority 101 runs
// before the objects of the program's files and of the static libraries linked into it), so that
// such a refusal ends the run with the program's own line for out of memory and its status, never
// an abort. From main on, a program may keep a little memory aside with it: the first refusal
// then gives that back and throws std::bad_alloc, which finds the memory to be thrown (under a
// tight limit the runtime has none of its own for it), and a refusal after that throws as well,
// into the memory given back: the run that catches it removes what it made and says why. Memory
// refused on any thread does so, and threads refused at the same moment give the room back once.
// Standard C++ only.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

// The line and status a run that was refused memory ends with, and the memory kept aside to throw
// (whether any was kept, and the room itself until a refusal gives it back).
inline const char* g_memoryRefusedLine = "";
inline int g_memoryRefusedStatus = 1;
inline std::atomic<bool> g_roomKept{false};
inline std::atomic<void*> g_roomToThrow{nullptr};

[[noreturn]] inline void EndRunRefusedMemory() {
    std::fputs(g_memoryRefusedLine, stderr);
    std::_Exit(g_memoryRefusedStatus);
}

// Threads refused at once each throw; the room is given back once, by whichever takes it first.
inline void OnMemoryRefused() {
    if (!g_roomKept) {
        EndRunRefusedMemory();
    }
    std::free(g_roomToThrow.exchange(nullptr));
    std::set_new_handler(nullptr);  // from now on a refusal throws, and the run cleans up after it
    throw std::bad_alloc();
}

// From now on (until another new-handler is installed), memory the system refuses ends the run
// with `line` on the standard error and `status`.
inline void EndRunsRefusedMemoryWith(const char* line, int status) {
    g_memoryRefusedLine = line;
    g_memoryRefusedStatus = status;
    std::set_new_handler(OnMemoryRefused);
}

// Keeps `bytes` aside for the first refusal to throw std::bad_alloc with (and every refusal after
// it); a run the system gives not even that ends at once as above.
inline void KeepRoomToThrow(size_t bytes) {
    void* room = std::malloc(bytes);
    if (room == nullptr) {
        EndRunRefusedMemory();
    }
    g_roomToThrow = room;
    g_roomKept = true;
}
