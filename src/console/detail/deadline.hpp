// A point on the monotonic clock by which a wait must be over, or none: the console's waits for
// input and for a reader of its output are bounded by one of these.
#pragma once

#include <time.h>

#include <climits>

namespace quarvel::console::detail {

// How long an end that the program did not choose (a signal, a lost terminal) still gives a
// stalled reader to take what is left; the rest is dropped.
inline constexpr int ending_grace_ms = 100;

class Deadline {
 public:
  // For ever.
  constexpr Deadline() noexcept = default;
  static Deadline never() noexcept { return Deadline(); }
  static Deadline after(int milliseconds) noexcept {
    Deadline d;
    d.at_ns_ = now_ns() + (milliseconds > 0 ? milliseconds : 0) * 1'000'000LL;
    return d;
  }

  bool is_never() const noexcept { return at_ns_ < 0; }
  bool passed() const noexcept { return !is_never() && now_ns() >= at_ns_; }

  // Now, on the monotonic clock.
  static long long now_ns() noexcept {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
  }

  // The timeout for poll that ends at this point: -1 for ever, 0 once it has passed, and rounded
  // up so that a wait never wakes just before it and spins.
  int poll_timeout() const noexcept {
    if (is_never()) return -1;
    const long long left = at_ns_ - now_ns();
    if (left <= 0) return 0;
    const long long ms = (left + 999'999) / 1'000'000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
  }

 private:
  long long at_ns_ = -1;
};

}  // namespace quarvel::console::detail
