// Each of the 38 scaling factors against 10^m computed exactly and rounded to 64 bits.
#include "numtext/detail/power_table.hpp"

#include <gtest/gtest.h>

#include <set>

#include "big_integer.hpp"

namespace quarvel::numtext {
namespace {

using testing::BigInteger;

TEST(PowerTable, HoldsExactlyTheThirtyEightPowers) {
  std::set<int> expected;
  for (int m = 1; m <= 7; ++m) expected.insert(m);
  for (int m = 8; m <= 56; m += 8) expected.insert(m);
  for (int m = 64; m <= 320; m += 64) expected.insert(m);
  for (int m : std::set<int>(expected)) expected.insert(-m);
  std::set<int> found;
  for (const auto& row : detail::power_table) found.insert(row.power);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(std::size(detail::power_table), expected.size());
}

// With s the significand and 2^p the weight of its last bit, 10^m lies within half a unit of
// s·2^p, and on a tie s is even. Checked as integer inequalities on 2·10^m·2^-p against 2s ± 1.
TEST(PowerTable, EveryFactorIsTheNearestSixtyFourBitValue) {
  for (const auto& row : detail::power_table) {
    SCOPED_TRACE(row.power);
    ASSERT_GE(row.significand, std::uint64_t{1} << 63) << "not normalised";
    const BigInteger s(row.significand);
    const BigInteger below = (s << 1) - BigInteger(1);
    const BigInteger above = (s << 1) + BigInteger(1);
    const int p = row.exponent - 63;
    if (row.power > 0) {
      // Compare 2·10^m with (2s ± 1)·2^p, p ≥ 0 for every positive power here except small ones.
      const BigInteger twice = BigInteger::power_of_ten(row.power) << 1;
      const BigInteger low = p >= 0 ? below << p : below;
      const BigInteger high = p >= 0 ? above << p : above;
      const BigInteger exact = p >= 0 ? twice : twice << -p;
      EXPECT_FALSE(exact < low);
      EXPECT_FALSE(high < exact);
      if (exact == low || exact == high) {
        EXPECT_EQ(row.significand % 2, 0u) << "tie not to even";
      }
    } else {
      // 10^m = 1 / d: compare 2 with (2s ± 1)·2^p·d, that is 2^(1-p) with (2s ± 1)·d.
      const BigInteger d = BigInteger::power_of_ten(-row.power);
      const BigInteger two = BigInteger::power_of_two(1 - p);
      EXPECT_TRUE(below * d < two);
      EXPECT_TRUE(two < above * d);
    }
  }
}

// The factors up to 10^27 are exact in 64 bits; the table must not have rounded them.
TEST(PowerTable, SmallPositivePowersAreExact) {
  for (const auto& row : detail::power_table) {
    if (row.power < 1 || row.power > 27) continue;
    SCOPED_TRACE(row.power);
    const BigInteger exact = BigInteger::power_of_ten(row.power);
    const BigInteger s(row.significand);
    const int p = row.exponent - 63;
    if (p >= 0) {
      EXPECT_EQ(s << p, exact);
    } else {
      EXPECT_EQ(s, exact << -p);
    }
  }
}

}  // namespace
}  // namespace quarvel::numtext
