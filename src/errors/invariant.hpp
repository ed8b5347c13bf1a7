// QUARVEL_ASSERT(condition): an invariant of the program, stated where it must hold.
//
// In every build that has the tests or the fuzz targets the condition is checked, and one that
// does not hold raises run-time error 51, "Internal error", at the place of the check: the
// program then ends through its error stop like any other failure, with the terminal put back
// and the place shown, instead of aborting in raw mode. Elsewhere (the release build) the check
// costs nothing and the condition is not evaluated.
//
// A function that checks an invariant is not noexcept: the error must be able to leave it.
#pragma once

#include "errors/run_time_error.hpp"

namespace quarvel {

// Whether this build checks its invariants; the tests that break one on purpose need them checked.
#if defined(QUARVEL_ASSERTIONS) && QUARVEL_ASSERTIONS
inline constexpr bool invariants_checked = true;
#else
inline constexpr bool invariants_checked = false;
#endif

}  // namespace quarvel

#if defined(QUARVEL_ASSERTIONS) && QUARVEL_ASSERTIONS
#define QUARVEL_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::quarvel::raise(::quarvel::error::internal_error))
#else
#define QUARVEL_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif
