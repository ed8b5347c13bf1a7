// Seeded random numbers of every shape, written as texts and held to the reference's texts of the
// rational number they were made from: terminating and repeating fractions, long pre-periods,
// periods within the limit and past it, whole parts of thousands of digits, exponents, octal and
// hexadecimal numbers, negatives with and without a width.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "errors/run_time_error.hpp"
#include "exact/exact.hpp"
#include "exact/reference.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::exact {
namespace {

using testing::Rational;
using testing::Whole;

std::string decimal_digits(mpz_srcptr n) {
  std::string digits(mpz_sizeinbase(n, 10) + 2, '\0');
  mpz_get_str(digits.data(), 10, n);
  digits.resize(digits.find('\0'));
  return digits;
}

// One random case: the text and the value it says.
struct Shape {
  std::string text;
  Rational value;
};

class ShapeMaker {
 public:
  explicit ShapeMaker(unsigned long seed) : random_(seed) {
    gmp_randinit_mt(state_);
    gmp_randseed_ui(state_, seed);
  }
  ~ShapeMaker() { gmp_randclear(state_); }
  ShapeMaker(const ShapeMaker&) = delete;
  ShapeMaker& operator=(const ShapeMaker&) = delete;

  std::uint64_t below(std::uint64_t n) { return random_() % n; }

  // ±n / (2^twos · 5^fives), written as a decimal with the point and the exponent moved about.
  Shape decimal() {
    Whole n;
    const std::uint64_t digit_count = below(8) == 0 ? 500 + below(3000) : below(40);
    mpz_urandomb(n.get(), state_, static_cast<mp_bitcnt_t>(digit_count * 10 / 3 + 1));
    const std::uint64_t twos = below(4) == 0 ? below(400) : below(40);
    const std::uint64_t fives = below(4) == 0 ? below(60) : below(6);
    const std::uint64_t k = std::max(twos, fives);
    // n / (2^twos 5^fives) = m / 10^k.
    Whole m, power;
    mpz_ui_pow_ui(power.get(), 2, k - twos);
    mpz_mul(m.get(), n.get(), power.get());
    mpz_ui_pow_ui(power.get(), 5, k - fives);
    mpz_mul(m.get(), m.get(), power.get());
    Shape shape;
    mpz_set(mpq_numref(shape.value.get()), n.get());
    mpz_ui_pow_ui(mpq_denref(shape.value.get()), 10, 0);
    mpz_mul_2exp(mpq_denref(shape.value.get()), mpq_denref(shape.value.get()), twos);
    mpz_ui_pow_ui(power.get(), 5, fives);
    mpz_mul(mpq_denref(shape.value.get()), mpq_denref(shape.value.get()), power.get());
    mpq_canonicalize(shape.value.get());
    const bool negative = below(2) == 0;
    if (negative) mpq_neg(shape.value.get(), shape.value.get());
    shape.text = write_decimal(decimal_digits(m.get()), static_cast<std::int64_t>(k), negative);
    return shape;
  }

  // ±digits in base 8 or 16, upper or lower case, of any length.
  Shape radix() {
    Whole n;
    mpz_urandomb(n.get(), state_,
                 static_cast<mp_bitcnt_t>(below(8) == 0 ? below(5000) : below(80)));
    const bool hexadecimal = below(2) == 0;
    std::string digits(mpz_sizeinbase(n.get(), 8) + 2, '\0');
    mpz_get_str(digits.data(), hexadecimal ? (below(2) == 0 ? 16 : -16) : 8, n.get());
    digits.resize(digits.find('\0'));
    const bool negative = below(3) == 0;
    Shape shape;
    mpq_set_z(shape.value.get(), n.get());
    if (negative) mpq_neg(shape.value.get(), shape.value.get());
    const char* prefixes[] = {"&H", "&h", "&O", "&o", "&"};
    shape.text = prefixes[hexadecimal ? below(2) : 2 + below(3)];
    if (negative) shape.text += '-';
    shape.text += std::string(below(3), '0') + digits;
    return shape;
  }

 private:
  // digits / 10^k as a text: the point placed somewhere, the exponent making up for it, zeros
  // added at either end now and then, and the sign.
  std::string write_decimal(std::string digits, std::int64_t k, bool negative) {
    const auto shift = static_cast<std::int64_t>(below(4) == 0 ? below(41) : 0) - 20;
    std::int64_t point = static_cast<std::int64_t>(digits.size()) - k - shift;  // digits before it
    if (point < 0) {
      digits.insert(0, static_cast<std::size_t>(-point), '0');
      point = 0;
    }
    if (point > static_cast<std::int64_t>(digits.size())) {
      digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    }
    std::string text = negative ? "-" : (below(4) == 0 ? "+" : "");
    text += std::string(below(3), '0');
    text += digits.substr(0, static_cast<std::size_t>(point));
    if (point < static_cast<std::int64_t>(digits.size()) || below(3) == 0) {
      text += '.';
      text += digits.substr(static_cast<std::size_t>(point));
      text += std::string(below(3), '0');
    }
    if (shift != 0 || below(4) == 0) {
      text += "EeDd"[below(4)];
      text += std::to_string(shift);
    }
    return text;
  }

  std::mt19937_64 random_;
  gmp_randstate_t state_;
};

// The limit and width of a case: the limit small or large, the width none or any from 2 up.
Options random_options(ShapeMaker& maker) {
  const std::size_t limits[] = {1, 3, 12, 100, 100, 100, 700, 3000};
  Options options{limits[maker.below(8)], {}};
  switch (maker.below(4)) {
    case 0: {
      const std::size_t widths[] = {2, 8, 16, 32, 64, 4096};
      options.bits = widths[maker.below(6)];
      break;
    }
    case 1:
      options.bits = 2 + maker.below(300);
      break;
    default:
      break;
  }
  return options;
}

void expect_as_reference(const Shape& shape, const Options& options) {
  const Reading reading = read_number(shape.text);
  ASSERT_TRUE(reading.accepted) << shape.text;
  const auto limit = options.fraction_digits;
  const std::optional<std::string> octal =
      testing::reference_text(shape.value, 8, limit, options.bits);
  const std::string label = shape.text.substr(0, 200) + " limit " + std::to_string(limit) +
                            " bits " + std::to_string(options.bits.value_or(0));
  if (!octal) {
    try {
      convert_number(reading.number, options);
      ADD_FAILURE() << label << ": no overflow";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), error::overflow) << label;
    }
    return;
  }
  const Result r = convert_number(reading.number, options);
  EXPECT_EQ(r.octal, *octal) << label;
  EXPECT_EQ(r.hexadecimal, *testing::reference_text(shape.value, 16, limit, options.bits)) << label;
  EXPECT_EQ(r.binary, *testing::reference_text(shape.value, 2, limit, options.bits)) << label;
  EXPECT_EQ(r.octal.substr(0, r.octal_whole_length).find('.'), std::string::npos) << label;
  EXPECT_TRUE(r.binary_whole_length == r.binary.size() || r.binary[r.binary_whole_length] == '.')
      << label;
}

TEST(ExactDifferential, DecimalsOfEveryShapeAsTheReference) {
  ShapeMaker maker(20261101);
  for (int i = 0; i < quarvel::testing::sweep_cases(1500); ++i) {
    const Shape shape = maker.decimal();
    expect_as_reference(shape, random_options(maker));
  }
}

TEST(ExactDifferential, OctalAndHexadecimalAsTheReference) {
  ShapeMaker maker(7);
  for (int i = 0; i < quarvel::testing::sweep_cases(1000); ++i) {
    const Shape shape = maker.radix();
    expect_as_reference(shape, random_options(maker));
  }
}

}  // namespace
}  // namespace quarvel::exact
