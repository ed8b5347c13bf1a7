// The short ways of the two digit steps for whole numbers against the steps themselves: the
// 16-digit step of every whole Double below 2^53 of every shape (every one up to 10^5, next to
// every power of ten and of two, random ones, either sign) and the reader's core on every whole
// number of every length, and both declining everything else.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <source_location>
#include <vector>

#include "numtext/detail/digit_steps.hpp"
#include "numtext/numtext.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::numtext {
namespace {

std::vector<double> wholes_of_every_shape(std::mt19937_64& random) {
  std::vector<double> wholes;
  for (int w = 1; w <= 100000; ++w) wholes.push_back(w);
  double ten = 1;
  for (int k = 0; k <= 16; ++k, ten *= 10) {
    for (int d = -3; d <= 3; ++d) wholes.push_back(ten + d);
  }
  for (int b = 0; b <= 53; ++b) {
    for (int d = -3; d <= 3; ++d) wholes.push_back(std::ldexp(1.0, b) + d);
  }
  for (int i = 0; i < quarvel::testing::sweep_cases(2'000'000); ++i) {
    wholes.push_back(static_cast<double>(random() >> (11 + random() % 50)));
  }
  const std::size_t positive = wholes.size();
  for (std::size_t i = 0; i < positive; ++i) wholes.push_back(-wholes[i]);
  return wholes;
}

TEST(SixteenDigitsOfWholesSweep, AsTheStepOnEveryWholeNumberAndNothingElse) {
  std::mt19937_64 random(1602);
  long taken = 0;
  for (const double x : wholes_of_every_shape(random)) {
    const std::optional<SixteenDigits> d = detail::try_sixteen_digits_of_whole(x);
    const bool in_range = x != 0 && std::fabs(x) < 0x1p53 && std::floor(x) == x;
    ASSERT_EQ(d.has_value(), in_range) << x;
    if (!d) continue;
    ++taken;
    const SixteenDigits step = detail::sixteen_digits_general(x);
    ASSERT_EQ(d->digits, step.digits) << x;
    ASSERT_EQ(d->point, step.point) << x;
  }
  // Not whole, or beyond the range: a half more, 2^53 and on, the smallest values, not finite.
  for (const double x : {0.5, 1.5, -2.25, 0x1p53, 0x1p53 + 2, 1e20, 0x1p-1074, 0.0, -0.0,
                         4503599627370495.5, std::nextafter(1.0, 2.0), HUGE_VAL}) {
    EXPECT_FALSE(detail::try_sixteen_digits_of_whole(x).has_value()) << x;
  }
  EXPECT_GT(taken, 2'000'000 / quarvel::testing::sweep_shrink);
}

TEST(DecimalValueOfWholesSweep, AsTheCoreOnEveryWholeNumberAndNothingElse) {
  std::mt19937_64 random(1603);
  const std::source_location here = std::source_location::current();
  long taken = 0;
  for (int i = 0; i < quarvel::testing::sweep_cases(2'000'000); ++i) {
    // Significant digits (1 to 18 of them, the first not 0) with the point anywhere from before
    // them to 20 places after their start, either sign.
    const auto count = static_cast<std::int32_t>(1 + random() % 18);
    std::uint64_t leading = 1 + random() % 9;
    for (int k = 1; k < count; ++k) leading = leading * 10 + random() % 10;
    const auto point = static_cast<std::int32_t>(random() % 24) - 3;
    const DecimalNumber number{leading, count, point, random() % 2 == 0};
    const std::optional<double> v = detail::try_decimal_value_of_whole(number);
    ASSERT_EQ(v.has_value(), point >= count && point <= 15) << leading << " " << point;
    if (!v) continue;
    ++taken;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(*v),
              std::bit_cast<std::uint64_t>(detail::decimal_value_general(number, here)))
        << leading << " × 10^" << point - count;
  }
  EXPECT_FALSE(detail::try_decimal_value_of_whole({0, 0, 0, true}).has_value());  // no digit
  EXPECT_GT(taken, quarvel::testing::sweep_cases(2'000'000) / 20);
}

}  // namespace
}  // namespace quarvel::numtext
