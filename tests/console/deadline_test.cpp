// The deadlines every wait of the console is bounded by: the monotonic clock they read, the time
// left that poll is given, and a wait that ends when they pass.
#include "console/detail/deadline.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <time.h>

#include <climits>

namespace quarvel::console::detail {
namespace {

long long clock_ns() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1'000'000'000LL + t.tv_nsec;
}

TEST(Deadline, NowIsTheMonotonicClockInNanoseconds) {
  for (int i = 0; i < 1000; ++i) {
    const long long before = clock_ns();
    const long long now = Deadline::now_ns();
    const long long after = clock_ns();
    ASSERT_LE(before, now);
    ASSERT_LE(now, after);
  }
}

// Right after it is made, a deadline leaves the whole time, rounded up to milliseconds for poll:
// a wait never wakes just before it and spins.
TEST(Deadline, TheTimeLeftForPoll) {
  for (const int ms : {1, 2, 7, 50, 999, 1000, 1001, 100'000}) {
    const Deadline d = Deadline::after(ms);
    EXPECT_FALSE(d.is_never()) << ms;
    EXPECT_FALSE(d.passed()) << ms;
    EXPECT_LE(d.poll_timeout(), ms) << ms;
    EXPECT_GE(d.poll_timeout(), ms - 1) << ms;
  }
  for (const int ms : {0, -1, INT_MIN}) {
    const Deadline d = Deadline::after(ms);
    EXPECT_TRUE(d.passed()) << ms;
    EXPECT_EQ(d.poll_timeout(), 0) << ms;
  }
  const Deadline never = Deadline::never();
  EXPECT_TRUE(never.is_never());
  EXPECT_FALSE(never.passed());
  EXPECT_EQ(never.poll_timeout(), -1);
  // Far ahead, the time left is as much as poll can be given.
  EXPECT_EQ(Deadline::after(INT_MAX).poll_timeout() >= INT_MAX - 1, true);
}

// A wait on nothing until the deadline lasts until it, and not much longer: a wrong sign in the
// clock or the rounding would make it end at once, or up to a second late.
TEST(Deadline, AWaitOnNothingEndsWhenItPasses) {
  for (const int ms : {5, 40, 120}) {
    const Deadline d = Deadline::after(ms);
    const long long start = clock_ns();
    while (!d.passed()) ::poll(nullptr, 0, d.poll_timeout());
    const long long waited_ms = (clock_ns() - start) / 1'000'000;
    EXPECT_GE(waited_ms, ms - 1) << ms;
    EXPECT_LT(waited_ms, ms + 500) << ms;
    EXPECT_EQ(d.poll_timeout(), 0) << ms;
  }
}

}  // namespace
}  // namespace quarvel::console::detail
