// This program's operator new, replaced in every form (counted_new.cpp), counts what it is asked
// for while a run is counted, and weighs what it holds while a run is weighed.
#pragma once

#include <cstddef>
#include <functional>

namespace counted_new {

// The allocations that `run` asks for through operator new in any form (single or array, plain,
// aligned or nothrow).
size_t AllocationsOf(const std::function<void()>& run);

// The bytes that blocks of operator new held while `run` ran, against those held at its start (a
// block given back that was made before counts off): the most at any time, and at its end.
struct Weight {
    std::ptrdiff_t most = 0;
    std::ptrdiff_t atEnd = 0;
};
Weight WeightOf(const std::function<void()>& run);

}  // namespace counted_new
