// Number text: the sign character, 16 significant digits, the choice of fixed or exponent form,
// and the halfway cases that the rounding bias and the scaling decide.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>

#include "numtext/detail/digit_steps.hpp"
#include "numtext/detail/digits.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::numtext {
namespace {

struct TextCase {
  double x;
  const char* text;
};

void expect_texts(const TextCase* begin, const TextCase* end) {
  for (const TextCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->text);
    EXPECT_EQ(number_to_text(c->x), c->text);
    char out[max_number_text];
    const std::size_t length = write_number_text(c->x, out);
    EXPECT_EQ(std::string(out, length), c->text);
  }
}

TEST(NumberToText, ExampleValues) {
  const TextCase cases[] = {
      {0.5, " .5"},
      {0.1, " .1"},
      {1.0 / 3, " .3333333333333333"},
      {2.0 / 3, " .6666666666666666"},
      {10.25, " 10.25"},
      {123456789012345678.0, " 1.234567890123457D+17"},
      {1e16, " 1D+16"},
      {1e15, " 1000000000000000"},
      {1e-5, " .00001"},
      {0.001, " .001"},
      {2147483647.0, " 2147483647"},
      {-1.0, "-1"},
      {-2147483648.0, "-2147483648"},
      {-0.25, "-.25"},
      {1.0 / 300, " 3.333333333333334D-03"},
      {0.0001234567890123456, " 1.234567890123456D-04"},
      {1234567890123456.0, " 1234567890123456"},
      {12345678901234567.0, " 1.234567890123457D+16"},
      {6.4, " 6.4"},
      {2.6666666666666665, " 2.666666666666667"},
      {1e100, " 1D+100"},
      {DBL_MAX, " 1.797693134862316D+308"},
      {0x1p-1074, " 4.940656458412465D-324"},
      {-0x1p-1074, "-4.940656458412465D-324"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberToText, ZeroOfEitherSignIsBlankZero) {
  const TextCase cases[] = {{0.0, " 0"}, {-0.0, " 0"}};
  expect_texts(std::begin(cases), std::end(cases));
}

// The form follows the place of the last digit: at most 16 places after the point and at most
// 16 digits before it.
TEST(NumberToText, FormFollowsThePlaceOfTheLastDigit) {
  const TextCase cases[] = {
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1.5e-16, " 1.5D-16"},
      {0.03125, " .03125"},
      {1.0 / 30, " 3.333333333333333D-02"},
      {-0.1234567890123456, "-.1234567890123456"},
      {9999999999999998.0, " 9999999999999998"},
      {1e-10, " .0000000001"},
      {1.25e-15, " 1.25D-15"},
      {1.25e-14, " .0000000000000125"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberToText, ExponentDigits) {
  const TextCase cases[] = {
      {1e20, " 1D+20"},  {1.234567890123456e-5, " 1.234567890123456D-05"},
      {-2e99, "-2D+99"}, {1e-100, " 1D-100"},
      {1e-99, " 1D-99"}, {1.25e307, " 1.25D+307"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

// 16 digits are written, so neighbours of whole numbers write as the whole number.
TEST(NumberToText, DigitsBeyondTheSixteenthAreNotWritten) {
  const TextCase cases[] = {
      {1 + 0x1p-52, " 1"},
      {16 - 0x1p-49, " 16"},
      {1 - 0x1p-53, " .9999999999999999"},  // .99999999999999988898
      {0x1.fffffffffffffp-4, " .125"},      // just below 0.125
  };
  expect_texts(std::begin(cases), std::end(cases));
}

// Exact halves of the 16th digit round down unless the scaling lifts them past the bias.
TEST(NumberToText, HalfwayValues) {
  const TextCase cases[] = {
      {1.0000152587890625, " 1.000015258789062"},
      {234438808843605.25, " 234438808843605.2"},
      {44784666084664.625, " 44784666084664.63"},
  };
  expect_texts(std::begin(cases), std::end(cases));
}

TEST(NumberToText, LongestTextsFitTheBuffer) {
  // -1.234567890123456D-100 is 23 characters, the most any Double gives.
  const std::string t = number_to_text(-1.234567890123456e-100);
  EXPECT_EQ(t, "-1.234567890123456D-100");
  EXPECT_EQ(t.size(), max_number_text);
  EXPECT_EQ(number_to_text(-0.1234567890123456).size(), 18u);
}

struct DigitsCase {
  double x;
  std::uint64_t digits;
  std::int32_t count;
  std::int32_t exponent;
};

TEST(SignificantDigits, TrailingZerosAreRemoved) {
  const DigitsCase cases[] = {
      {1.0, 1, 1, 0},
      {100.0, 1, 1, 2},
      {0.0, 0, 1, 0},
      {10.25, 1025, 4, -2},
      {1e15, 1, 1, 15},
      {1.0 / 3, 3333333333333333u, 16, -16},
      {123456789012345678.0, 1234567890123457u, 16, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const auto s = detail::significant_digits(c.x);
    EXPECT_EQ(s.digits, c.digits);
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(s.exponent, c.exponent);
  }
}

struct SixteenCase {
  double x;
  std::uint64_t digits;
  std::int32_t point;
};

// The digits before their trailing zeros go, with the place of the point: 0.D × 10^point.
TEST(SixteenDigits, AllSixteenDigitsAndThePoint) {
  const SixteenCase cases[] = {
      {1.0, 1'000'000'000'000'000u, 1},
      {0.0, 0, 0},
      {-0.0, 0, 0},
      {10.25, 1'025'000'000'000'000u, 2},
      {-10.25, 1'025'000'000'000'000u, 2},  // the sign is not looked at
      {0.001, 1'000'000'000'000'000u, -2},
      {1.0 / 3, 3'333'333'333'333'333u, 0},
      {6.4, 6'400'000'000'000'000u, 1},
      // Just below 16 rounds up to it, and 16 has the point one place further on.
      {15.999999999999998, 1'600'000'000'000'000u, 2},
      {0.9999999999999999, 9'999'999'999'999'999u, 0},  // 1 − 2^-53: no Double below 1 shows 1
      {1e16, 1'000'000'000'000'000u, 17},
      {0x1p-1074, 4'940'656'458'412'465u, -323},
      {DBL_MAX, 1'797'693'134'862'316u, 309},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const SixteenDigits s = sixteen_digits(c.x);
    EXPECT_EQ(s.digits, c.digits);
    EXPECT_EQ(s.point, c.point);
    // The significant digits are these without their trailing zeros.
    const auto significant = detail::significant_digits(c.x);
    std::uint64_t d = s.digits;
    int zeros = 0;
    while (d != 0 && d % 10 == 0) {
      d /= 10;
      ++zeros;
    }
    EXPECT_EQ(significant.digits, d);
    if (d != 0) {
      EXPECT_EQ(significant.exponent, s.point - 16 + zeros);
    }
  }
}

// Every count of trailing zeros a 16-digit value can have, on digit strings that end in each
// digit from 1 to 9 and have 1 to 16 digits; the zeros counted by dividing by 10 one at a time.
TEST(SignificantDigits, TrailingZerosOfEveryCount) {
  std::mt19937_64 random(16);
  for (int length = 1; length <= 16; ++length) {
    for (int last = 1; last <= 9; ++last) {
      std::uint64_t digits = 0;
      for (int i = 1; i < length; ++i) digits = digits * 10 + random() % 10;
      digits = digits * 10 + static_cast<std::uint64_t>(last);
      std::uint64_t n = digits;
      for (int z = length; z < 16; ++z) n *= 10;
      std::uint64_t expected = n;
      int expected_zeros = 0;
      while (expected % 10 == 0) {
        expected /= 10;
        ++expected_zeros;
      }
      ASSERT_EQ(expected, digits);
      std::uint64_t got = n;
      EXPECT_EQ(detail::remove_trailing_zeros(got), expected_zeros) << n;
      EXPECT_EQ(got, digits) << n;
    }
  }
  // Neighbours of the multiples of powers of ten, which a loose test would take for them.
  for (const std::uint64_t n : std::initializer_list<std::uint64_t>{
           999'999'999'999'999u, 1'000'000'000'000'001u, 9'999'999'999'999'999u,
           4'000'000'000'000'005u, 1'024u, 390'625u, 1'220'703'125u}) {
    std::uint64_t got = n;
    EXPECT_EQ(detail::remove_trailing_zeros(got), 0) << n;
    EXPECT_EQ(got, n);
  }
}

// The estimate at the ends of the range of Doubles, by hand: 1 has B = 16383 and t = 128,
// so e = floor((323203824 + 77·63 + 19712 − 323162868) / 65536) = floor(65519 / 65536) = 0,
// and 1 / 10^0 = 1 lies below 1.07: the scaled value takes one more power in the digit step.
TEST(SignificantDigits, ExponentEstimateOfOne) {
  EXPECT_EQ(detail::decimal_exponent_estimate(16383, 128), 0);
  EXPECT_EQ(detail::floor_of_quotient_by_power_of_two(-1, 16), -1);
  EXPECT_EQ(detail::floor_of_quotient_by_power_of_two(-65536, 16), -1);
  EXPECT_EQ(detail::floor_of_quotient_by_power_of_two(-65537, 16), -2);
  EXPECT_EQ(detail::floor_of_quotient_by_power_of_two(65535, 16), 0);
  EXPECT_EQ(detail::floor_of_quotient_by_power_of_two(65536, 16), 1);
}

}  // namespace
}  // namespace quarvel::numtext
