// The fraction pass by division against the pass on the remainder's Double, on millions of
// remainder texts of both kinds it takes (".", then 15 places; " .", then 16 digits), in both
// bases: where the division takes the pass, the digit and the next remainder text's digits must be
// those of the pass on the Double, which reads the remainder through the reader's chain and writes
// the product through the 16-digit step. The remainders come in every digit count, at and around
// the edges of the binades and of the products' digits, and next to the midpoints between Doubles,
// where the chain's roundings could go either way.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>

#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "numtext/numtext.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::convert {
namespace {

using detail::powers_of_ten;
using Kind = detail::KnownRemainder::Kind;

// Remainder digits of n places in six shapes.
class Remainders {
 public:
  explicit Remainders(std::uint64_t seed) : random_(seed) {}

  // Whether the last remainder was made next to a midpoint.
  bool near_a_midpoint() const noexcept { return near_midpoint_; }

  std::uint64_t next(int n, int base) {
    near_midpoint_ = false;
    const std::uint64_t ten_to_n = powers_of_ten[static_cast<std::size_t>(n)];
    // A 16-digit text's first digit is not 0.
    const std::uint64_t least = n == 16 ? powers_of_ten[15] : 1;
    std::uint64_t m = 0;
    switch (random_() % 6) {
      case 0:  // any
        m = random_() % ten_to_n;
        break;
      case 1: {  // any number of significant digits, the rest zeros
        const auto digits = 1 + random_() % static_cast<std::uint64_t>(n);
        const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(n) - digits];
        m = random_() % (ten_to_n / unit) * unit;
        break;
      }
      case 2: {  // around the edges of the binades, 1/64 to 1/2
        const std::uint64_t edge = ten_to_n >> (1 + random_() % 6);
        m = edge + random_() % 2001 - 1000;
        break;
      }
      case 3: {  // around the products 1, 8 and 10 (base 16), the edges of their digits
        static constexpr std::array<std::uint64_t, 3> products = {1, 8, 10};
        const std::uint64_t edge =
            ten_to_n * products[random_() % products.size()] / static_cast<std::uint64_t>(base);
        m = edge + random_() % 2001 - 1000;
        break;
      }
      case 4:  // near a midpoint between two Doubles
        near_midpoint_ = true;
        return near_midpoint(n);
      default: {  // a product whose digits lie near a whole unit of their last place: a short
                  // decimal divided by the base, and a few units off
        const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(random_() % 8)];
        m = (random_() % (ten_to_n / unit)) * unit / static_cast<std::uint64_t>(base) +
            random_() % 5;
        break;
      }
    }
    return std::clamp<std::uint64_t>(m, least, ten_to_n - 1);
  }

 private:
  // Digits whose y = m × 2^s / 5^n (s = 53 − k − n, the binade k from 0 down to −5) has its
  // fraction near 1/2, on either side of the margin: m × 2^s is then about (5^n ± 1) / 2 plus an
  // offset, modulo 5^n, so m is that times the inverse of 2^s modulo 5^n, plus a multiple of 5^n
  // that puts it in the binade.
  std::uint64_t near_midpoint(int n) {
    const std::uint64_t five_to_n =
        n == 15 ? detail::division_bounds::five_to_15 : detail::division_bounds::five_to_16;
    const std::uint64_t margin = n == 15 ? detail::division_bounds::midpoint_margin_15
                                         : detail::division_bounds::midpoint_margin_16;
    const int k = -static_cast<int>(random_() % 6);
    const int s = 53 - k - n;
    const auto times = [five_to_n](std::uint64_t a, std::uint64_t b) {
      return static_cast<std::uint64_t>(static_cast<detail::uint128>(a) * b % five_to_n);
    };
    // The inverse of 2 is (5^n + 1) / 2; of 2^s, its s-th power.
    std::uint64_t inverse = 1;
    for (int i = 0; i < s; ++i) inverse = times(inverse, (five_to_n + 1) / 2);
    const auto offset = static_cast<std::int64_t>(random_() % (4 * margin + 1)) -
                        static_cast<std::int64_t>(2 * margin);
    const auto residue =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(five_to_n / 2) + offset / 2 +
                                   static_cast<std::int64_t>(five_to_n));
    const std::uint64_t low = times(residue % five_to_n, inverse);
    // The multiples of 5^n in the binade [10^n × 2^(k − 1), 10^n × 2^k).
    const std::uint64_t first = (powers_of_ten[static_cast<std::size_t>(n)] >> (1 - k)) / five_to_n;
    const std::uint64_t span = first;  // the binade is as wide as its start
    return low + (first + random_() % span) * five_to_n;
  }

  std::mt19937_64 random_;
  bool near_midpoint_ = false;
};

// The remainder text of digits m of n places as the passes know it.
detail::KnownRemainder remainder(std::uint64_t m, int n) {
  return {n == 15 ? Kind::digits : Kind::sixteen_digits, m, 0.0};
}

TEST(DivisionPassesSweep, DigitAndNextRemainderAsThePassOnTheDouble) {
  Remainders remainders(20261225);
  const int count = quarvel::testing::sweep_cases(3'000'000);
  // By kind (15 or 16 places) and base: taken, and declined.
  std::array<std::array<long, 2>, 4> met{};
  long below_one = 0;
  long declined_from_a_64th = 0;         // but next to a midpoint
  std::array<long, 2> near_midpoints{};  // taken, declined
  for (int i = 0; i < count; ++i) {
    const int n = i % 4 < 2 ? 15 : 16;
    const int base = i % 2 == 0 ? 8 : 16;
    const std::uint64_t m = remainders.next(n, base);
    const std::optional<detail::Pass> short_way =
        detail::try_pass_by_division(remainder(m, n), base);
    auto& tally = met[static_cast<std::size_t>(i % 4)];
    const bool from_a_64th = m >= (powers_of_ten[static_cast<std::size_t>(n)] >> 6);
    const bool near_a_midpoint = remainders.near_a_midpoint();
    if (near_a_midpoint) ++near_midpoints[short_way ? 0 : 1];
    if (!short_way) {
      ++tally[1];
      if (from_a_64th && !near_a_midpoint) ++declined_from_a_64th;
      continue;
    }
    ++tally[0];
    ASSERT_TRUE(from_a_64th) << m << " of " << n << " places";
    const std::optional<detail::Pass> general = detail::try_pass_on_value(remainder(m, n), base);
    ASSERT_TRUE(general.has_value()) << m << " of " << n << " places, base " << base;
    ASSERT_EQ(short_way->digit, general->digit) << m << " of " << n << " places, base " << base;
    ASSERT_EQ(short_way->next.kind, general->next.kind)
        << m << " of " << n << " places, base " << base;
    ASSERT_NE(short_way->next.kind, Kind::value);
    ASSERT_EQ(short_way->next.after_point, general->next.after_point)
        << m << " of " << n << " places, base " << base;
    if (short_way->next.kind == Kind::sixteen_digits) ++below_one;
  }
  // Almost every remainder from 1/64 up was taken, products below 1 among them, in every kind;
  // next to the midpoints both ways were met.
  for (const auto& tally : met) EXPECT_GT(tally[0], count / 8);
  EXPECT_LT(declined_from_a_64th, count / 50);
  EXPECT_GT(below_one, count / 20);
  EXPECT_GT(near_midpoints[0], count / 50);
  EXPECT_GT(near_midpoints[1], count / 50);
  std::printf(
      "%d remainders: taken %ld, %ld, %ld, %ld (15 places in base 8, 16; 16 places in base 8, "
      "16), %ld of them with a product below 1; %ld declined from 1/64 up; next to a midpoint %ld "
      "taken and %ld declined\n",
      count, met[0][0], met[1][0], met[2][0], met[3][0], below_one, declined_from_a_64th,
      near_midpoints[0], near_midpoints[1]);
}

}  // namespace
}  // namespace quarvel::convert
