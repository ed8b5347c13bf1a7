// The fraction pass on the value against the pass by texts, on tens of millions of products of
// every shape the passes make: the digit it joins, and the remainder bit for bit, which must be
// the value that reading the remainder text gives. The digits alone would not prove it: a
// remainder read with any other rounding than the reader's chain differs in a few of every ten
// thousand passes, yet changes a shown digit only once in a great many numbers.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "convert/detail/text_views.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/exact_halves.hpp"
#include "numtext/numtext.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::convert {
namespace {

// Products as the passes make them, in eight shapes.
enum Shape : int {
  decimal_text,  // the value of a decimal of 1 to 16 digits with its point anywhere
  pass_product,  // the value of a remainder text times the base
  bits_below,    // any bit pattern from the smallest subnormal up to the base
  near_short,    // one to three units from a decimal of at most six digits
  exact_half,    // exactly halfway between two 16-digit decimals
  tiny,          // below 10^-16, whose number texts are in exponent form
  below_whole,   // a few units below a whole number from 1 to 16: the carries
  any_other,     // negative, 16 and more, and any finite bit pattern
  shape_count
};

class Products {
 public:
  explicit Products(std::uint64_t seed) : random_(seed) {}

  double next(Shape shape, int base) {
    switch (shape) {
      case decimal_text:
        return numtext::value_of_text(decimal(static_cast<int>(random_() % 27) - 24));
      case pass_product:
        return numtext::multiply(numtext::value_of_text(remainder_text()), base);
      case bits_below: {
        // Up to the binade [4, 8) or [8, 16).
        const std::uint64_t field = random_() % (base == 8 ? 1026 : 1027);
        return std::bit_cast<double>((field << 52) | (random_() & fraction_mask));
      }
      case near_short: {
        const auto digits = static_cast<double>(random_() % 1'000'000);
        double x = digits / std::pow(10.0, static_cast<double>(random_() % 7));
        while (x >= base) x /= 10;
        return step(x, static_cast<int>(random_() % 7) - 3);
      }
      case exact_half:
        return half(base);
      case tiny: {
        const std::uint64_t field = random_() % 970;  // below 2^-53
        return std::bit_cast<double>((field << 52) | (random_() & fraction_mask));
      }
      case below_whole: {
        const auto whole = static_cast<double>(1 + random_() % static_cast<std::uint64_t>(base));
        return step(whole, -1 - static_cast<int>(random_() % 4));
      }
      default: {
        double x;
        do x = std::bit_cast<double>(random_());
        while (!std::isfinite(x));
        return x;
      }
    }
  }

 private:
  static constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;

  static double step(double x, int units) {
    for (; units > 0; --units) x = std::nextafter(x, 32.0);
    for (; units < 0; ++units) x = std::nextafter(x, 0.0);
    return x;
  }

  // 1 to 16 digits, the first not 0, with point digits before the point (leading zeros after it
  // when point is 0 or less), and now and then a blank before it.
  std::string decimal(int point) {
    const int n = 1 + static_cast<int>(random_() % 16);
    std::string digits(1, static_cast<char>('1' + random_() % 9));
    for (int i = 1; i < n; ++i) digits.push_back(static_cast<char>('0' + random_() % 10));
    if (point <= 0) return "." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    if (point >= n) return digits + std::string(static_cast<std::size_t>(point - n), '0');
    const auto p = static_cast<std::size_t>(point);
    return digits.substr(0, p) + "." + digits.substr(p);
  }

  // The kinds of remainder text a pass reads: a point and digits, a number text with its blank,
  // and exponent forms of small values.
  std::string remainder_text() {
    switch (random_() % 3) {
      case 0:
        return decimal(-static_cast<int>(random_() % 4));
      case 1:
        return " " + decimal(-static_cast<int>(random_() % 16));
      default:
        return " " + std::to_string(1 + random_() % 9) + "." + std::to_string(random_() % 100000) +
               "D-" + std::to_string(17 + random_() % 300);
    }
  }

  // j from 15 to 24 gives values from 10^-8 to 100, of which those below the base are kept.
  double half(int base) {
    double x;
    do x = numtext::testing::exact_half(random_, 15, 24);
    while (x >= base);
    return x;
  }

  std::mt19937_64 random_;
};

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// What the pass by texts gives for a product: the digit text it joins and the value of the
// remainder text, or the error it raises.
struct ByTexts {
  std::string digit;
  double remainder = 0.0;
  int error = 0;
};

ByTexts pass_by_texts(double product, int base, const DigitTables& tables) {
  detail::NumberTextBuffer text;
  ByTexts r;
  try {
    const detail::ProductTexts t = detail::split_product_text(product, base, tables, text);
    r.digit = std::string(t.digit);
    r.remainder = numtext::value_of_text(t.remainder);
  } catch (const RunTimeError& e) {
    r.error = e.number();
  }
  return r;
}

// The whole part of the product's number text, as the pass by texts reads its digit.
double whole_of_text(double product) {
  const std::string text = numtext::number_to_text(product);
  const std::string trimmed = text.substr(text.find_first_not_of(' '));
  return numtext::value_of_text(trimmed.substr(0, trimmed.find('.')));
}

TEST(PassOnTheValueSweep, DigitAndRemainderBitForBitAsThePassByTexts) {
  const DigitTables tables = make_digit_tables();
  Products products(20261222);
  const int count = quarvel::testing::sweep_cases(20'000'000);
  std::array<long, shape_count> taken{};
  std::array<bool, 17> digit_counts_met{};  // significant digits of the products taken
  std::array<bool, 60> points_met{};        // the place of their point, from 2 down to -57
  long exponent_forms = 0;
  for (int i = 0; i < count; ++i) {
    const auto shape = static_cast<Shape>(i % shape_count);
    const int base = (i / shape_count) % 2 == 0 ? 8 : 16;
    const double product = products.next(shape, base);
    const std::optional<detail::Pass> direct = detail::try_pass_on_product(product, base);
    if (!direct) {
      // Only products outside [0, base) and digits the rounding carried to the base are left.
      ASSERT_TRUE(!(product >= 0.0 && product < base) || whole_of_text(product) >= base)
          << std::hexfloat << product << " in base " << base;
      continue;
    }
    const ByTexts expected = pass_by_texts(product, base, tables);
    ASSERT_EQ(expected.error, 0) << std::hexfloat << product;
    ASSERT_EQ(std::string(1, direct->digit), expected.digit)
        << std::hexfloat << product << " in base " << base;
    const double remainder = detail::value_of_known(direct->next);
    ASSERT_EQ(bits(remainder), bits(expected.remainder))
        << std::hexfloat << product << " in base " << base << ": " << remainder
        << " for the remainder of the text " << numtext::number_to_text(product);
    ++taken[shape];
    const numtext::SixteenDigits s = numtext::sixteen_digits(product);
    if (s.digits != 0) {
      std::uint64_t d = s.digits;
      int n = 16;
      while (d % 10 == 0) {
        d /= 10;
        --n;
      }
      digit_counts_met[static_cast<std::size_t>(n)] = true;
      if (s.point <= 2 && s.point > -58) points_met[static_cast<std::size_t>(2 - s.point)] = true;
      if (n - s.point > 16) ++exponent_forms;
    }
  }
  // Every shape was met and taken the short way, with every count of digits, every place of
  // the point from 2 down to -57, and in exponent form.
  for (int shape = 0; shape < any_other; ++shape) {
    EXPECT_GT(taken[static_cast<std::size_t>(shape)], count / shape_count / 2) << "shape " << shape;
  }
  for (int n = 1; n <= 16; ++n) EXPECT_TRUE(digit_counts_met[static_cast<std::size_t>(n)]) << n;
  for (int p = 2; p > -58; --p) EXPECT_TRUE(points_met[static_cast<std::size_t>(2 - p)]) << p;
  EXPECT_GT(exponent_forms, count / 20);
}

}  // namespace
}  // namespace quarvel::convert
