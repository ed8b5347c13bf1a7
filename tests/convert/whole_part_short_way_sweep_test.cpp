// The whole part's short way against the whole-part stage by texts, on millions of numbers
// of every shape: typed decimals of 1 to 16 digits with the point anywhere and either sign, whole
// values at and around the 32-bit bounds and their halves, fractions of 16 places, negatives
// whose complement is tiny or 0, and doubles of every kind. Where the short way is taken, the
// whole value must be the 32-bit rounding of the whole-part text's value (its octal and
// hexadecimal texts the same), and the fraction's start the fraction text: its digits where it is
// a point and at most 15 digits (after the blank of a complement), its value bit for bit in any
// case. Where it is not taken, the number text must be in exponent form or the 32-bit rounding
// must refuse the whole value. Negatives whose complement is 0 have tails in exponent form, and
// take the stage by texts.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "convert/detail/remainder.hpp"
#include "convert/detail/whole_part.hpp"
#include "errors/run_time_error.hpp"
#include "number_shapes.hpp"
#include "numtext/numtext.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::convert {
namespace {

using Kind = detail::KnownRemainder::Kind;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

class Numbers {
 public:
  explicit Numbers(std::uint64_t seed) : random_(seed), shapes_(seed + 1) {}

  double next() {
    const double sign = random_() % 2 == 0 ? 1.0 : -1.0;
    switch (random_() % 6) {
      case 0:
        return typed();
      case 1: {  // whole values and halves and quarters at and around the 32-bit bounds
        const double edge = random_() % 2 == 0 ? 2147483647.0 : 2147483648.0;
        const auto offset = static_cast<double>(static_cast<std::int64_t>(random_() % 9) - 4);
        return sign * (edge + offset + 0.25 * static_cast<double>(random_() % 4));
      }
      case 2: {  // 16 significant digits after the point: ".1234567890123456" and the like
        const auto digits =
            static_cast<double>(1'000'000'000'000'000u + random_() % 9'000'000'000'000'000u);
        return sign * digits / 1e16 / std::pow(10.0, static_cast<double>(random_() % 3));
      }
      case 3: {  // negatives whose tail lies within a few units of 1, or below 1E-15
        const double tail = random_() % 2 == 0
                                ? std::nextafter(1.0, 0.0) -
                                      std::ldexp(1.0, -52) * static_cast<double>(random_() % 8)
                                : std::ldexp(1.0, -static_cast<int>(50 + random_() % 20));
        return -(static_cast<double>(random_() % 3) + tail);
      }
      default:
        return shapes_.next();
    }
  }

 private:
  // A decimal of 1 to 16 digits with the point anywhere in or around them, either sign.
  double typed() {
    const int n = 1 + static_cast<int>(random_() % 16);
    std::string digits(1, static_cast<char>('1' + random_() % 9));
    for (int i = 1; i < n; ++i) digits.push_back(static_cast<char>('0' + random_() % 10));
    const int point = static_cast<int>(random_() % 28) - 12;
    std::string text = random_() % 3 == 0 ? "-" : "";
    if (point <= 0) {
      text += "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= n) {
      text += digits + std::string(static_cast<std::size_t>(point - n), '0');
    } else {
      text += digits.substr(0, static_cast<std::size_t>(point)) + "." +
              digits.substr(static_cast<std::size_t>(point));
    }
    return numtext::value_of_text(text);
  }

  std::mt19937_64 random_;
  testing::Shapes shapes_;
};

struct ByTexts {
  detail::WholePartTexts whole;
  int error = 0;
};

ByTexts by_texts(double x) {
  ByTexts r;
  try {
    r.whole = detail::whole_part_by_texts(x);
  } catch (const RunTimeError& e) {
    r.error = e.number();
  }
  return r;
}

TEST(WholePartShortWaySweep, WholeValueAndFractionAsTheStageByTexts) {
  Numbers numbers(20261224);
  const int count = quarvel::testing::sweep_cases(4'000'000);
  long taken = 0;
  long negative_fractions = 0;
  long by_value = 0;
  long sixteen_digits = 0;
  std::array<long, 17> places{};  // of the digit starts, 0 for the text "0"
  for (int i = 0; i < count; ++i) {
    const double x = numbers.next();
    const ByTexts expected = by_texts(x);
    const std::string text = numtext::number_to_text(x);
    const auto short_way = detail::try_whole_part_short_way(x);
    if (!short_way) {
      EXPECT_TRUE(text.find('D') != std::string::npos || expected.error == error::overflow)
          << std::hexfloat << x << " " << text;
      if (HasFailure()) return;
      continue;
    }
    ASSERT_EQ(expected.error, 0) << std::hexfloat << x << " " << text;
    ++taken;
    EXPECT_EQ(short_way->whole, expected.whole.whole) << text;
    const std::string_view fraction_text = expected.whole.fraction_text();
    const detail::KnownRemainder& start = short_way->fraction;
    const double value = detail::value_of_known(start);
    EXPECT_EQ(bits(value), bits(numtext::value_of_text(fraction_text)))
        << text << ": fraction text \"" << fraction_text << "\"";
    if (x < 0.0 && text.find('.') != std::string::npos) ++negative_fractions;
    if (start.kind == Kind::digits) {
      // A point and the digits, after the blank of a complement, or "0" (" 0") for none.
      const std::string_view unblanked =
          fraction_text.starts_with(' ') ? fraction_text.substr(1) : fraction_text;
      if (start.after_point == 0) {
        EXPECT_EQ(unblanked, "0") << text;
      } else {
        EXPECT_EQ(detail::digits_of_fraction_text(unblanked), start.after_point)
            << text << ": fraction text \"" << fraction_text << "\"";
      }
      ++places[start.after_point == 0 ? 0 : unblanked.size() - 1];
    } else if (start.kind == Kind::sixteen_digits) {
      // A point and 16 digits, after the blank of a complement.
      ++sixteen_digits;
      const std::string_view unblanked =
          fraction_text.starts_with(' ') ? fraction_text.substr(1) : fraction_text;
      EXPECT_EQ("." + std::to_string(start.after_point), unblanked) << text;
    } else {
      ++by_value;
    }
    if (HasFailure()) return;
  }
  // Most numbers were taken, negatives with a point among them, with every count of places, by
  // 16 digits and by value.
  EXPECT_GT(taken, count / 2);
  EXPECT_GT(negative_fractions, count / 10);
  EXPECT_GT(sixteen_digits, count / 100);
  EXPECT_GT(by_value, count / 1000);
  for (std::size_t n = 0; n <= 15; ++n) EXPECT_GT(places[n], count / 1000) << n << " places";
  std::printf(
      "%d numbers, %ld of them the short way: %ld negative with a point, %ld with a fraction of "
      "16 digits, %ld by its value\n",
      count, taken, negative_fractions, sixteen_digits, by_value);
}

}  // namespace
}  // namespace quarvel::convert
