// How many cases the seeded sweeps run. Under the sanitizers every case takes many times longer,
// so the sweeps take a tenth of their cases there and keep the suite within its time.
#pragma once

namespace quarvel::testing {

#ifdef QUARVEL_SANITIZED
inline constexpr int sweep_shrink = 10;
#else
inline constexpr int sweep_shrink = 1;
#endif

// The number of cases of a sweep whose full size is full_count.
constexpr int sweep_cases(int full_count) { return full_count / sweep_shrink; }

}  // namespace quarvel::testing
