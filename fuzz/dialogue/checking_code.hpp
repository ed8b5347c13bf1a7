// QUARVEL_CHECKING_CODE marks a function of a fuzz target's own checks. The fuzzer's coverage
// leaves it out: what the fuzzer should explore is the program's code, and a check's loops and
// comparisons would only count as new ground for inputs that reach nothing new in the program,
// and cost time on every input.
#pragma once

#if defined(__clang__)
#define QUARVEL_CHECKING_CODE __attribute__((no_sanitize("coverage")))
#else
#define QUARVEL_CHECKING_CODE
#endif
