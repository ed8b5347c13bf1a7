// The extended real: exact conversions in, products rounded to 64 bits with ties to even, and
// the rounding to Double and Single at the edges of their ranges.
#include "numtext/detail/extended.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/detail/scaling.hpp"
#include "reference.hpp"

namespace quarvel::numtext::detail {
namespace {

constexpr std::uint64_t top = std::uint64_t{1} << 63;

struct FromDoubleCase {
  double x;
  Extended expected;
};

TEST(Extended, FromDoubleIsExactAndNormalised) {
  const FromDoubleCase cases[] = {
      {1.0, {top, 0, false}},
      {-1.5, {top | (top >> 1), 0, true}},
      {0x1.fffffffffffffp+1023, {0xFFFFFFFFFFFFF800u, 1023, false}},
      {0x1p-1022, {top, -1022, false}},
      {0x1p-1074, {top, -1074, false}},                                // smallest subnormal
      {0x0.fffffffffffffp-1022, {0xFFFFFFFFFFFFF000u, -1023, false}},  // largest subnormal
      {3 * 0x1p-1074, {top | (top >> 1), -1073, false}},
      {0.0, {0, 0, false}},
      {-0.0, {0, 0, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(from_double(c.x), c.expected);
  }
}

TEST(Extended, FromIntegerNormalises) {
  EXPECT_EQ(from_integer(1), (Extended{top, 0, false}));
  EXPECT_EQ(from_integer(10), (Extended{0xA000000000000000u, 3, false}));
  EXPECT_EQ(from_integer(~std::uint64_t{0}), (Extended{~std::uint64_t{0}, 63, false}));
  EXPECT_EQ(from_integer(0), (Extended{0, 0, false}));
}

// 3 × (2^63 + k) needs 65 bits; its last bit is the half. Ties go to the even neighbour, which
// is down for k = 3 and up for k = 1, where rounding half up would go up both times.
TEST(Extended, ProductTiesGoToEven) {
  const Extended three = from_integer(3);
  const Extended down = product(three, Extended{top + 3, 0, false});
  EXPECT_EQ(down, (Extended{3 * (top >> 1) + 4, 1, false}));
  const Extended up = product(three, Extended{top + 1, 0, false});
  EXPECT_EQ(up, (Extended{3 * (top >> 1) + 2, 1, false}));
  // Past the half goes up whatever the parity: 5 × (2^63 + 3) drops 3/4 of a unit.
  const Extended past = product(from_integer(5), Extended{top + 3, 0, false});
  EXPECT_EQ(past, (Extended{5 * (top >> 2) + 4, 2, false}));
}

TEST(Extended, ProductSignAndZero) {
  const Extended p = product(from_double(-2.0), from_double(3.0));
  EXPECT_EQ(p, from_double(-6.0));
  EXPECT_TRUE(product(from_double(0.0), from_double(-5.0)).is_zero());
}

TEST(Extended, ProductMatchesExactRoundingOnRandomSignificands) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 20000; ++i) {
    const Extended a{random() | top, static_cast<std::int32_t>(random() % 200) - 100, false};
    const Extended b{random() | top, static_cast<std::int32_t>(random() % 200) - 100, false};
    const Extended p = product(a, b);
    const auto r = numtext::testing::reference_product({a.significand, a.exponent},
                                                       {b.significand, b.exponent});
    ASSERT_EQ(p.significand, r.significand);
    ASSERT_EQ(p.exponent, r.exponent);
  }
}

struct ToDoubleCase {
  const char* what;
  Extended x;
  double expected;  // ignored when overflow is expected
  bool overflow;
};

TEST(Extended, ToDoubleRoundsAtTheEdges) {
  const ToDoubleCase cases[] = {
      // The overflow bound 2^1024 − 2^970 is the halfway point past the largest Double.
      {"overflow bound", {0xFFFFFFFFFFFFFC00u, 1023, false}, 0, true},
      {"just below the bound", {0xFFFFFFFFFFFFFBFFu, 1023, false}, DBL_MAX, false},
      {"2^1024", {top, 1024, false}, 0, true},
      {"negative past the bound", {0xFFFFFFFFFFFFFC00u, 1023, true}, 0, true},
      // 1 + 2^-53 is a tie between 1 and 1 + 2^-52: even is 1.
      {"tie down", {top | (std::uint64_t{1} << 10), 0, false}, 1.0, false},
      {"tie up", {top | (std::uint64_t{3} << 10), 0, false}, 1 + 0x1p-51, false},
      {"above the tie", {top | (std::uint64_t{1} << 10) | 1, 0, false}, 1 + 0x1p-52, false},
      // Half the smallest subnormal is a tie with 0; a hair more gives the smallest subnormal.
      {"half the smallest subnormal", {top, -1075, false}, 0.0, false},
      {"past half the smallest", {top | 1, -1075, false}, 0x1p-1074, false},
      {"three quarters", {top | (top >> 1), -1075, false}, 0x1p-1074, false},
      {"one and a half subnormals", {top | (top >> 1), -1074, false}, 0x1p-1073, false},
      {"far below", {top, -1200, false}, 0.0, false},
      {"negative underflow keeps the sign", {top, -1200, true}, -0.0, false},
      // The largest subnormal plus half a unit rounds up into the normal range.
      {"carry into the normal range", {0xFFFFFFFFFFFFF800u, -1023, false}, 0x1p-1022, false},
      {"largest subnormal", {0xFFFFFFFFFFFFF000u, -1023, false}, 0x0.fffffffffffffp-1022, false},
      {"zero", {0, 0, false}, 0.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StoredDouble stored = store_double(c.x);
    EXPECT_EQ(stored.overflow, c.overflow);
    if (!c.overflow) {
      EXPECT_EQ(stored.value, c.expected);
      EXPECT_EQ(std::signbit(stored.value), std::signbit(c.expected));
    }
  }
}

struct ToSingleCase {
  const char* what;
  double x;
  float expected;
  bool overflow;
};

TEST(Extended, ToSingleRoundsAtTheEdges) {
  const ToSingleCase cases[] = {
      {"overflow bound 2^128 - 2^103", 0x1.ffffffp+127, 0, true},
      {"just below the bound", 0x1.fffffefffffffp+127, FLT_MAX, false},
      {"largest Single", static_cast<double>(FLT_MAX), FLT_MAX, false},
      {"half the smallest subnormal", 0x1p-150, 0.0f, false},
      {"past half the smallest", 0x1.0000000000001p-150, 0x1p-149f, false},
      {"tie to even", 1 + 0x1p-24, 1.0f, false},
      {"tie up to even", 1 + 0x3p-24, 1 + 0x1p-22f, false},
      {"a tenth", 0.1, 0.1f, false},
      {"negative", -2.5, -2.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const StoredSingle stored = store_single(from_double(c.x));
    EXPECT_EQ(stored.overflow, c.overflow);
    if (!c.overflow) {
      EXPECT_EQ(stored.value, c.expected);
    }
  }
}

// Every power the callers use, against the same chain computed with exact integers.
TEST(Extended, ScalingFollowsTheChainOfRoundedFactors) {
  const Extended values[] = {from_integer(1), from_integer(123456789012345678u),
                             from_double(0x1.fffffffffffffp+1023), from_double(0x1p-1074),
                             from_integer(999999999999999999u)};
  for (const Extended& a : values) {
    for (int j = -383; j <= 383; ++j) {
      const Extended v = scale_by_power_of_ten(a, j);
      const auto r = numtext::testing::reference_scale({a.significand, a.exponent}, j);
      ASSERT_EQ(v.significand, r.significand) << "j = " << j;
      ASSERT_EQ(v.exponent, r.exponent) << "j = " << j;
    }
  }
  EXPECT_EQ(scale_by_power_of_ten(from_integer(7), 0), from_integer(7));
  // The chain has no digit for 10^384: asking for it is a fault of the caller, which a build
  // without the checks leaves unchecked.
  if (!invariants_checked) return;
  for (const int j : {384, -384}) {
    try {
      (void)scale_by_power_of_ten(from_integer(7), j);
      ADD_FAILURE() << "scaled by 10^" << j;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), error::internal_error);
    }
  }
}

}  // namespace
}  // namespace quarvel::numtext::detail
