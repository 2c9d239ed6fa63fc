// This program's operator new, replaced in every form (counted_new.cpp), counts what it is asked
// for while a run is counted.
#pragma once

#include <cstddef>
#include <functional>

namespace counted_new {

// The allocations that `run` asks for through operator new in any form (single or array, plain,
// aligned or nothrow).
size_t AllocationsOf(const std::function<void()>& run);

}  // namespace counted_new
