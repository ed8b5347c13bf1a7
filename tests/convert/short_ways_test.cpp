// The short ways of the conversion on cases whose results are fixed: the digit count and powers
// they use, the pass without texts on the products at its edges, the zero remainder that ends the
// passes, and the binary text by table, each also counted to show that the short way was taken.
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

using detail::Steps;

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

// ".5" in base 8: one pass on the digits gives 4 with the remainder "0", whose value ends the
// passes; no text is written or read after the fraction text itself, and no product is formed.
// In base 16 the product 8 is not one the digits tell (products from 8 to 10 are left to the
// general way), which gives 8 and the remainder "0" as well. The fraction texts that are not a
// point and digits are read once; the steps by texts read and write every remainder text.
TEST(ZeroRemainder, EndsThePasses) {
  const DigitTables tables = make_digit_tables();
  struct Case {
    std::string fraction_text;
    int base;
    std::string digits;
    long multiplies;  // the short ways: the passes that took the general way
    long values_of;
    long digit_passes_taken;
  };
  const std::vector<Case> cases = {
      {".5", 8, "40000000000", 0, 0, 1},
      {".5", 16, "80000000000", 1, 0, 0},
      {"0", 8, "00000000000", 0, 1, 0},
      {" 0", 16, "00000000000", 0, 1, 0},
      {".9375", 16, "F0000000000", 0, 0, 1},
      // Four products below 1, the fifth (10.48576) from a value, then six on the digits.
      {".00001", 16, "0000A7C5AC4", 5, 0, 6},
      {"-0", 8, "00000000000", 0, 1, 0},
      {"-1D-400", 16, "00000000000", 0, 1, 0},  // -0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fraction_text + " in base " + std::to_string(c.base));
    for (const Steps steps : {Steps::short_ways, Steps::by_texts}) {
      testing::CountedCalls calls;
      ResultText out;
      detail::join_fraction_digits(c.fraction_text, c.base, tables, out, calls, steps);
      EXPECT_EQ(out.view(), c.digits);
      if (steps == Steps::short_ways) {
        EXPECT_EQ(calls.multiplies, c.multiplies);
        EXPECT_EQ(calls.values_of, c.values_of);
        EXPECT_EQ(calls.digit_passes_taken, c.digit_passes_taken);
        EXPECT_EQ(calls.number_texts, 0);
      } else {
        EXPECT_EQ(calls.multiplies, 11);
        EXPECT_EQ(calls.number_texts, 11);
        EXPECT_EQ(calls.digit_passes, 0);
      }
    }
  }
}

// The carry leaves one pass to the texts; the passes after it take the short ways again: the
// remainder text of what lies beyond F is " .9999999999999982", whose value times 16 has the text
// 15.99999999999997: F, with the remainder ".99999999999997" kept as its digits, and from there on
// every product lies in [10, 16) with no tenths beyond its 14 places: the digits alone.
TEST(PassWithoutTexts, ACarryTakesOnePassByTexts) {
  const DigitTables tables = make_digit_tables();
  testing::CountedCalls calls;
  ResultText out;
  detail::join_fraction_digits(".9999999999999999", 16, tables, out, calls);
  EXPECT_EQ(out.view(), "FFFFFFFFFFF");
  EXPECT_EQ(calls.number_texts, 2);  // the product's "16" and the text of what lies beyond F
  EXPECT_EQ(calls.sixteen_digits_calls, 2);
  EXPECT_EQ(calls.digit_passes_taken, 9);
}

TEST(BinaryText, DigitsAndPointTakeTheTableWithoutACall) {
  const DigitTables tables = make_digit_tables();
  testing::CountedCalls calls;
  EXPECT_EQ(detail::binary_text("0.06314631463", tables, calls).view(),
            "0.000110011001100110011001100110011");
  EXPECT_EQ(detail::binary_text("37777777777.0", tables, calls).view(),
            std::string(32, '1') + ".000");
  EXPECT_EQ(calls.values_of, 0);
  // A text with any other character takes the steps, which read the value of every character
  // but the point: 0 for the letter D and the sign.
  EXPECT_EQ(detail::binary_text("1.6D+1", tables, calls).view(), "1.110000000001");
  EXPECT_EQ(calls.values_of, 5);
}

}  // namespace
}  // namespace quarvel::convert
