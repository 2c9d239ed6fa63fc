// A reserve of memory held for the moment the system gives no more. The first allocation that the
// system refuses gives the reserve back and is tried again, so it is met wherever it comes: also
// in a destructor, where a thrown std::bad_alloc would end the program with an abort (the JSON
// library's destructors allocate). From then on memory is short: the loops that build or read the
// JSON store stop at their next step with std::bad_alloc (ThrowIfMemoryShort), the next refused
// allocation throws it, and the unwinding that follows finds memory. korvan takes the reserve
// back between its commands; a run that cannot have it back ends with "out of memory".
#pragma once

#include <cstddef>

namespace hostsim {

// Sets the process's address-space limit (its soft RLIMIT_AS) to what it maps now plus the room
// its control groups leave it (Win32ControlGroupRoom), never above the limit it was started with,
// which it takes back where no group limits it: an allocation past the groups' room is refused as
// under `ulimit -v`, where the kernel would kill the process for it. False where the limit cannot
// be read or set, or what the process maps cannot be read in a group that limits it.
bool MemoryBoundToGroups();

// Bounds the address space to the groups' room (MemoryBoundToGroups), then takes the reserve
// (`bytes` of address space, never touched) and installs the new-handler that gives it back; again
// after it was given back, to hold it for the next failure. False when the system does not give
// it: memory is still short then.
bool MemoryReserveTake(size_t bytes);

// True once the reserve was given back, until it is taken again: the system refused memory.
bool MemoryShort();

// A step of a long run of allocations where stopping is safe: std::bad_alloc when memory is short.
void ThrowIfMemoryShort();

// A failure found other than by a refused allocation of the standard library (a mapping the system
// refused, a library it could not load): gives the reserve back and throws std::bad_alloc.
[[noreturn]] void ThrowOutOfMemory();

// Lays out the calling thread's stack `bytes` deep (the main thread's: its stack grows as it is
// used, and under an address-space limit a growth the system refuses is a segmentation fault, not
// an exception). False, with nothing touched, when the address-space limit leaves no room for it.
bool MemoryStackLaidOut(size_t bytes);

}  // namespace hostsim
