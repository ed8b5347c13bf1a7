// The short way of the conversion on cases whose results are fixed: the digit count and powers it
// uses, the pass on a product's value at its edges, the zero remainder that ends the passes, the
// carry that declines the short way, and the binary text from the bits, each also counted to show
// which way was taken.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "convert/convert.hpp"
#include "convert/detail/conversion.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "counted_calls.hpp"
#include "pass_without_texts.hpp"

namespace quarvel::convert {
namespace {

using Kind = detail::KnownRemainder::Kind;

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

struct PassCase {
  double product;
  int base;
  bool taken;
  int digit;
  double remainder;  // the value of the remainder text
};

TEST(PassWithoutTexts, ProductsAtTheEdges) {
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
  testing::CountedCalls calls;
  for (const PassCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.product) + " in base " + std::to_string(c.base));
    const testing::PassWithoutTexts p = testing::pass_without_texts(c.product, c.base, calls);
    EXPECT_EQ(p.taken, c.taken);
    if (!c.taken) continue;
    EXPECT_EQ(p.digit, c.digit);
    EXPECT_EQ(p.remainder, c.remainder);
  }
  EXPECT_EQ(calls.number_texts, 0);
  EXPECT_EQ(calls.values_of, 0);
}

// ".5" in base 8: one pass on the digits gives 4 with the remainder "0", which ends the passes; no
// text is written or read, and no product is formed. In base 16 the product 8 is not one the digits
// tell (products from 8 to 10 are left to the value), which gives 8 and the remainder "0" as well.
// A remainder known by its value 0 ends the passes at once. The steps by texts read and write
// every remainder text.
TEST(ZeroRemainder, EndsThePasses) {
  const DigitTables tables = make_digit_tables();
  struct Case {
    std::string fraction_text;
    detail::KnownRemainder known;  // the same text as the short way knows it
    int base;
    std::string digits;
    long value_passes;  // the short way: the passes that took the value, by division or not
    long digit_passes_taken;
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
    testing::CountedCalls short_way;
    char digits[detail::fraction_passes];
    ASSERT_TRUE(detail::write_fraction_digits_without_texts(c.known, c.base, digits, short_way));
    EXPECT_EQ(std::string(digits, sizeof digits), c.digits);
    EXPECT_EQ(short_way.multiplies + short_way.division_passes_taken, c.value_passes);
    EXPECT_EQ(short_way.values_of, 0);
    EXPECT_EQ(short_way.digit_passes_taken, c.digit_passes_taken);
    EXPECT_EQ(short_way.number_texts, 0);
    testing::CountedCalls by_texts;
    ResultText out;
    detail::join_fraction_digits(c.fraction_text, c.base, tables, out, by_texts);
    EXPECT_EQ(out.view(), c.digits);
    EXPECT_EQ(by_texts.multiplies, 11);
    EXPECT_EQ(by_texts.number_texts, 11);
    EXPECT_EQ(by_texts.digit_passes, 0);
  }
}

// A product just below the base whose number text rounds up to the base (the first hexadecimal
// product of .9999999999999999 is 15.999999999999998, written 16) is one only its text can tell:
// the short way declines, and the number takes the general steps, which give the highest digit and
// go on with what lies beyond it.
TEST(PassWithoutTexts, ACarryDeclinesTheShortWay) {
  const DigitTables tables = make_digit_tables();
  testing::CountedCalls calls;
  const detail::KnownRemainder known{Kind::value, 0, numtext::value_of_text(".9999999999999999")};
  char digits[detail::fraction_passes];
  EXPECT_FALSE(detail::write_fraction_digits_without_texts(known, 16, digits, calls));
  EXPECT_EQ(calls.sixteen_digits_calls, 1);
  ResultText out;
  detail::join_fraction_digits(".9999999999999999", 16, tables, out, calls);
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
  testing::CountedCalls calls;
  for (const Case& c : cases) {
    ResultText bits;
    std::size_t whole_length = 0;
    detail::write_binary_text(bits, whole_length, c.whole, c.octal_fraction);
    EXPECT_EQ(bits.view(), c.binary) << c.whole;
    EXPECT_EQ(whole_length, bits.view().find('.')) << c.whole;
    const std::string octal = numtext::octal_text(c.whole) + "." + c.octal_fraction;
    EXPECT_EQ(detail::binary_text(octal, tables, calls).view(), c.binary) << octal;
  }
  // The steps on any text read the value of every character but the point: 0 for the letter D and
  // the sign.
  const long before = calls.values_of;
  EXPECT_EQ(detail::binary_text("1.6D+1", tables, calls).view(), "1.110000000001");
  EXPECT_EQ(calls.values_of - before, 5);
}

}  // namespace
}  // namespace quarvel::convert
