// The allocations a benchmark makes, counted through the global operator new that
// counted_allocations.cpp puts in place of the library's for the whole benchmark program.
#pragma once

#include <cstddef>

namespace quarvel::bench {

// How many times operator new has been called since the program started.
std::size_t allocations_so_far() noexcept;

}  // namespace quarvel::bench
