// The short ways of the conversion on cases whose results are fixed: the digit count and powers
// they use, the pass on a product's value at its edges, the zero remainder that ends the passes,
// the carry that only the texts can tell, and the binary text from the bits, each with the way it
// took as each short way's optional tells it.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "by_texts.hpp"
#include "convert/convert.hpp"
#include "convert/detail/binary_text.hpp"
#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "numtext/numtext.hpp"
#include "ways.hpp"

namespace quarvel::convert {
namespace {

using Kind = detail::KnownRemainder::Kind;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(DecimalDigitCount, AtEveryPowerOfTenAndTwo) {
  std::uint64_t power = 1;
  for (int k = 0; k < 20; ++k) {
    EXPECT_EQ(detail::powers_of_ten[static_cast<std::size_t>(k)], power) << k;
    EXPECT_EQ(detail::decimal_digit_count(power), k + 1) << power;
    if (power > 1) {
      EXPECT_EQ(detail::decimal_digit_count(power - 1), k) << power - 1;
    }
    EXPECT_EQ(detail::decimal_digit_count(power + 1), k + 1) << power + 1;
    if (k < 19) power *= 10;
  }
  // Counted by division, next to every power of two.
  for (int b = 0; b < 64; ++b) {
    for (const std::uint64_t n :
         {(std::uint64_t{1} << b) - 1, std::uint64_t{1} << b, (std::uint64_t{1} << b) + 1}) {
      if (n == 0) continue;
      int expected = 0;
      for (std::uint64_t m = n; m != 0; m /= 10) ++expected;
      EXPECT_EQ(detail::decimal_digit_count(n), expected) << n;
    }
  }
  EXPECT_EQ(detail::decimal_digit_count(~std::uint64_t{0}), 20);
}

// The quotient by 10^k by a multiply and a shift, against the processor's division: next to every
// multiple of 10^k where it can go wrong (q × 10^k − 1, q × 10^k) for quotients at both ends and
// at the powers of two, at the top of the range, and on random numbers of every length.
TEST(QuotientByPowerOfTen, IsTheQuotientBelow2To54) {
  const std::uint64_t top = (std::uint64_t{1} << detail::quotient_bits) - 1;
  std::mt19937_64 random(54);
  for (std::size_t k = 0; k <= 16; ++k) {
    const std::uint64_t power = detail::powers_of_ten[k];
    std::vector<std::uint64_t> numbers = {0, 1, top, top - 1, detail::powers_of_ten[16] - 1};
    std::vector<std::uint64_t> quotients = {1, 2, 3, 7, 9, 10, 99, top / power, top / power - 1};
    for (int b = 0; b < detail::quotient_bits; ++b) quotients.push_back(std::uint64_t{1} << b);
    for (const std::uint64_t q : quotients) {
      if (q == 0 || q > top / power) continue;
      numbers.push_back(q * power);
      numbers.push_back(q * power - 1);
      if (q * power < top) numbers.push_back(q * power + 1);
    }
    for (int i = 0; i < 20000; ++i) numbers.push_back(random() >> (10 + random() % 54));
    for (const std::uint64_t n : numbers) {
      ASSERT_EQ(detail::quotient_by_power_of_ten(n, k), n / power) << n << " / 10^" << k;
    }
  }
}

struct PassCase {
  double product;
  int base;
  bool taken;
  int digit;
  double remainder;  // the value of the remainder text
};

TEST(PassOnTheValue, ProductsAtTheEdges) {
  const std::vector<PassCase> cases = {
      {0.8, 8, true, 0, 0.8},                 // remainder text " .8"
      {6.4, 8, true, 6, 0.4},                 // digit 6, remainder text ".4"
      {4.0, 8, true, 4, 0.0},                 // no point: the remainder text is "0"
      {10.25, 16, true, 10, 0.25},            // the digit A
      {15.5, 16, true, 15, 0.5},              // the digit F
      {0.0, 8, true, 0, 0.0},                 // " 0"
      {1e-17, 16, true, 0, 1e-17},            // " 1D-17"
      {0x1p-1074, 8, true, 0, 0x1p-1074},     // " 4.940656458412465D-324"
      {1.0, 16, true, 1, 0.0},                // "1"
      {1.0000000000000002, 8, true, 1, 0.0},  // also written "1"
      // ".863400000000001", whose value through the reader's chain of factors lies one unit
      // above the Double nearest to it (0x1.ba0f9096bb995p-1).
      {0x1.7741f212d7733p+2, 8, true, 5, 0x1.ba0f9096bb996p-1},
      // No Double below 8 is written 8, but 16 − 2^-49 is written 16: the carry takes the texts,
      // as does a digit of the base itself.
      {0x1.fffffffffffffp+2, 8, true, 7, 0x1.ffffffffffff7p-1},  // ".999999999999999"
      {15.999999999999998, 16, false, 0, 0.0},
      {8.0, 8, false, 0, 0.0},
      {16.0, 16, false, 0, 0.0},
      {-4.0, 8, false, 0, 0.0},  // negative products take the texts
      {-0.5, 16, false, 0, 0.0},
      {1e20, 16, false, 0, 0.0},  // a product of a fraction text of 1 or more
      {std::numeric_limits<double>::quiet_NaN(), 8, false, 0, 0.0},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.product) + " in base " + std::to_string(c.base));
    const std::optional<detail::Pass> p = detail::try_pass_on_product(c.product, c.base);
    EXPECT_EQ(p.has_value(), c.taken);
    if (!c.taken || !p) continue;
    EXPECT_EQ(p->digit, numtext::digit_alphabet[c.digit]);
    EXPECT_EQ(bits(detail::value_of_known(p->next)), bits(c.remainder));
  }
}

// ".5" in base 8: one pass on the digits gives 4 with the remainder "0", which ends the passes. In
// base 16 the product 8 is not one the digits tell (products from 8 to 10 are left to division),
// which gives 8 and the remainder "0" as well. A remainder known by its value 0 ends the passes
// at once. Pass by pass, each digit and each remainder is the one the steps by texts read.
TEST(ZeroRemainder, EndsThePasses) {
  const DigitTables tables = make_digit_tables();
  struct Case {
    std::string fraction_text;
    detail::KnownRemainder known;  // the same text as the short way knows it
    int base;
    std::string digits;
    long value_passes;  // the passes that took the value, by division or not
    long digit_passes;  // the passes on the digits alone
  };
  const std::vector<Case> cases = {
      {".5", {Kind::digits, 500000000000000, 0.0}, 8, "40000000000", 0, 1},
      {".5", {Kind::digits, 500000000000000, 0.0}, 16, "80000000000", 1, 0},
      {"0", {Kind::digits, 0, 0.0}, 8, "00000000000", 0, 0},
      {" 0", {Kind::value, 0, 0.0}, 16, "00000000000", 0, 0},
      {".9375", {Kind::digits, 937500000000000, 0.0}, 16, "F0000000000", 0, 1},
      // Four products below 1, the fifth (10.48576) from a value, then six on the digits.
      {".00001", {Kind::digits, 10000000000, 0.0}, 16, "0000A7C5AC4", 5, 6},
      {"-0", {Kind::value, 0, 0.0}, 8, "00000000000", 0, 0},
      {"-1D-400", {Kind::value, 0, -0.0}, 16, "00000000000", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction_text + " in base " + std::to_string(c.base));
    char digits[detail::fraction_passes];
    if (c.base == 8) {
      detail::write_fraction_digits<8>(c.known, tables, digits);
    } else {
      detail::write_fraction_digits<16>(c.known, tables, digits);
    }
    EXPECT_EQ(std::string(digits, sizeof digits), c.digits);
    ResultText out;
    testing::join_fraction_digits(c.fraction_text, c.base, tables, out);
    EXPECT_EQ(out.view(), c.digits);
    // The same passes one by one, against the texts: the remainder a zero ends.
    long ways[testing::way_count] = {};
    detail::KnownRemainder known = c.known;
    detail::NumberTextBuffer text;
    std::string_view remainder = c.fraction_text;
    for (int pass = 0; pass < detail::fraction_passes; ++pass) {
      const double product = numtext::multiply(numtext::value_of_text(remainder), c.base);
      const detail::ProductTexts t = detail::split_product_text(product, c.base, tables, text);
      remainder = t.remainder;
      if (detail::reads_as_zero(known)) {
        EXPECT_EQ(t.digit, "0") << "pass " << pass;
        EXPECT_EQ(numtext::value_of_text(remainder), 0.0) << "pass " << pass;
        continue;
      }
      ++ways[testing::way_of_pass(known, c.base)];
      const detail::Pass p = detail::fraction_pass(known, c.base, tables);
      EXPECT_EQ(std::string(1, p.digit), t.digit) << "pass " << pass;
      EXPECT_EQ(bits(detail::value_of_known(p.next)), bits(numtext::value_of_text(remainder)))
          << "pass " << pass;
      known = p.next;
    }
    EXPECT_EQ(ways[testing::by_division] + ways[testing::on_value], c.value_passes);
    EXPECT_EQ(ways[testing::on_digits], c.digit_passes);
    EXPECT_EQ(ways[testing::by_texts], 0);
  }
}

// A product just below the base whose number text rounds up to the base (the first hexadecimal
// product of .9999999999999999 is 15.999999999999998, written 16) is one only its text can tell:
// every short way declines it, and the pass by texts gives the highest digit and goes on with what
// lies beyond it.
TEST(PassOnTheValue, ACarryIsLeftToTheTexts) {
  const DigitTables tables = make_digit_tables();
  const detail::KnownRemainder known{Kind::value, 0, numtext::value_of_text(".9999999999999999")};
  EXPECT_FALSE(detail::try_pass_on_digits(known, 16).has_value());
  EXPECT_FALSE(detail::try_pass_by_division(known, 16).has_value());
  EXPECT_FALSE(detail::try_pass_on_value(known, 16).has_value());
  const detail::Pass p = detail::pass_by_texts(known, 16, tables);
  EXPECT_EQ(p.digit, 'F');
  const double rest = numtext::subtract(15.999999999999998, 15.0);
  EXPECT_EQ(p.next.value, numtext::value_of_text(numtext::number_to_text(rest)));
  char digits[detail::fraction_passes];
  detail::write_fraction_digits<16>(known, tables, digits);
  EXPECT_EQ(std::string(digits, sizeof digits), "FFFFFFFFFFF");
  ResultText out;
  testing::join_fraction_digits(".9999999999999999", 16, tables, out);
  EXPECT_EQ(out.view(), "FFFFFFFFFFF");
  const RadixResult r = convert_number(0.9999999999999999, tables);
  EXPECT_EQ(r.hexadecimal.view(), "0.FFFFFFFFFFF");
}

// The binary text from the bits of the whole value and the octal fraction digits, as the steps
// make it from the octal text: three digits a character, at most two leading zeros dropped.
TEST(BinaryText, FromTheBitsAsTheStepsFromTheOctalText) {
  const DigitTables tables = make_digit_tables();
  struct Case {
    std::int32_t whole;
    std::string octal_fraction;
    std::string binary;
  };
  const std::vector<Case> cases = {
      {0, "06314631463", "0.000110011001100110011001100110011"},
      {-1, "0", std::string(32, '1') + ".000"},
      {1, "4", "1.100"},
      {2147483647, "7", std::string(31, '1') + ".111"},
      {-2147483648, "", "1" + std::string(31, '0') + "."},
  };
  for (const Case& c : cases) {
    const std::optional<detail::BinaryBits> bits = testing::binary_bits(c.whole, c.octal_fraction);
    ASSERT_TRUE(bits.has_value()) << c.whole;
    EXPECT_EQ(bits->view(), c.binary) << c.whole;
    EXPECT_EQ(bits->whole_length, bits->view().find('.')) << c.whole;
    const std::string octal = numtext::octal_text(c.whole) + "." + c.octal_fraction;
    EXPECT_EQ(detail::binary_text_by_texts(octal, tables).text.view(), c.binary) << octal;
  }
  // The steps on any text read the value of every character but the point: 0 for the letter D and
  // the sign. The bits cannot show those characters, nor 8 and 9: that way declines them.
  EXPECT_EQ(detail::binary_text_by_texts("1.6D+1", tables).text.view(), "1.110000000001");
  for (const std::string_view fraction : {"6D+1", "12345678", "9", "0123456701234"}) {
    EXPECT_FALSE(testing::binary_bits(1, fraction).has_value()) << fraction;
  }
  ResultText by_the_stage("left from before");
  EXPECT_EQ(detail::write_binary_text(by_the_stage, 1, "1.6D+1", 1, tables), 1);
  EXPECT_EQ(by_the_stage.view(), "1.110000000001");
  ResultText from_the_bits("left from before");
  EXPECT_EQ(detail::write_binary_text(from_the_bits, 1, "1.4", 1, tables), 1);
  EXPECT_EQ(from_the_bits.view(), "1.100");
}

}  // namespace
}  // namespace quarvel::convert
