// The radix conversion on example numbers whose results are fixed, stage by stage and whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "by_texts.hpp"
#include "convert/convert.hpp"
#include "convert/detail/binary_text.hpp"
#include "convert/detail/whole_part.hpp"
#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::convert {
namespace {

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(DigitTables, EntriesAreTheDigitsOfTheirIndex) {
  const DigitTables t = make_digit_tables();
  for (int i = 0; i < 8; ++i) {
    std::string bits;
    for (int b = 2; b >= 0; --b) bits += ((i >> b) & 1) ? '1' : '0';
    EXPECT_EQ(t.triplets[static_cast<std::size_t>(i)], bits) << "triplet " << i;
  }
  const std::string_view hex = "0123456789ABCDEF";
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(t.hex_digits[i], std::string(1, hex[i])) << "hex digit " << i;
  }
}

// The fraction text lives in a buffer of the longest number text: a longer one is a fault of the
// stage that made it, never cut short in silence.
TEST(WholePart, AFractionTextBeyondTheBufferIsAnInternalError) {
  if (!invariants_checked) GTEST_SKIP() << "built without the invariant checks";
  detail::WholePartTexts w;
  w.set_fraction_text(std::string(numtext::max_number_text, '7'));
  EXPECT_EQ(w.fraction_text(), std::string(numtext::max_number_text, '7'));
  try {
    w.set_fraction_text(std::string(numtext::max_number_text + 1, '7'));
    ADD_FAILURE() << "a text too long was taken";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::internal_error);
  }
}

struct WholeCase {
  double x;
  std::string fraction_text;
  std::string octal;
  std::string hexadecimal;
};

TEST(WholePart, FractionTextAndWholeDigits) {
  const std::vector<WholeCase> cases = {
      {10, "0", "12", "A"},
      {255, "0", "377", "FF"},
      {2147483647, "0", "17777777777", "7FFFFFFF"},
      {-1, "0", "37777777777", "FFFFFFFF"},
      {-2147483648.0, "0", "20000000000", "80000000"},
      {0.5, ".5", "0", "0"},
      {10.25, ".25", "12", "A"},
      {2147483647.5, ".5", "17777777777", "7FFFFFFF"},
      // Negatives with a point: the fraction is one minus the tail and the whole part gives up 1.
      {-1.25, " .75", "37777777776", "FFFFFFFE"},
      {-0.5, " .5", "37777777777", "FFFFFFFF"},
      {-0.75, " .25", "37777777777", "FFFFFFFF"},
      {-10.25, " .75", "37777777765", "FFFFFFF5"},
      {-2147483647.5, " .5", "20000000000", "80000000"},
      {-1E-16, " .9999999999999999", "37777777777", "FFFFFFFF"},
      // Small numbers in exponent form: whole value 0, the fraction text is the whole text.
      {1E-17, "1D-17", "0", "0"},
      {1.5E-16, "1.5D-16", "0", "0"},
      {0.0001234567890123456, "1.234567890123456D-04", "0", "0"},
      {1.0 / 30, "3.333333333333333D-02", "0", "0"},
      {-1.5E-16, " .9999999999999999", "37777777777", "FFFFFFFF"},
      // One minus a tail too small to show is 1: the complement is 0 and nothing is borrowed.
      {-1E-17, " 0", "0", "0"},
      {-4.9406564584124654E-324, " 0", "0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("x=" + std::to_string(c.x));
    const auto w = detail::whole_part_by_texts(c.x);
    EXPECT_EQ(w.fraction_text(), c.fraction_text);
    EXPECT_EQ(numtext::octal_text(w.whole), c.octal);
    EXPECT_EQ(numtext::hexadecimal_text(w.whole), c.hexadecimal);
  }
}

TEST(WholePart, WholeValuesBeyond32BitsOverflow) {
  const std::vector<double> cases = {
      2147483648.0,
      -2147483649.0,
      -2147483648.5,  // its floor is -2147483649
      -2147483648.25,
      2147483647.9999999,  // the number text rounds it to 2147483648
      3000000000.0,
      1E15,
      9999999999999998.0,
      1E16,
      -1E16,
      1.5E16,
      1.000000000000001E16,
      1.75E17,
      7.841E17,
      9.1E17,
      1.23E20,
      1.7976931348623157E308,
      -1.7976931348623157E308,
  };
  const DigitTables tables = make_digit_tables();
  for (const double x : cases) {
    SCOPED_TRACE("x=" + std::to_string(x));
    try {
      (void)convert_number(x, tables);
      ADD_FAILURE() << "no error raised";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), error::overflow);
    }
  }
}

struct FractionCase {
  std::string fraction_text;
  std::string octal;
  std::string hexadecimal;
};

TEST(FractionDigits, ElevenDigitsFromTheNumberTextsOfTheProducts) {
  const std::vector<FractionCase> cases = {
      {"0", "00000000000", "00000000000"},
      {".5", "40000000000", "80000000000"},
      {".25", "20000000000", "40000000000"},
      {".1", "06314631463", "19999999999"},
      {".6", "46314631463", "99999999999"},
      {".3333333333333333", "25252525252", "55555555555"},
      {".9375", "74000000000", "F0000000000"},
      {".00001", "00000247613", "0000A7C5AC4"},
      {".999999999999999", "77777777777", "FFFFFFFFFFF"},
      {" .75", "60000000000", "C0000000000"},
      {" 0", "00000000000", "00000000000"},
      {"1D-17", "00000000000", "00000000000"},
      // 15.999999999999998 is written 16: a carry, so the digit is F and the rest goes on.
      {".9999999999999999", "77777777777", "FFFFFFFFFFF"},
      {" .9999999999999999", "77777777777", "FFFFFFFFFFF"},
      // A remainder that reads as 1 itself keeps giving the highest digit.
      {".99999999999999999", "77777777777", "FFFFFFFFFFF"},
  };
  const DigitTables tables = make_digit_tables();
  for (const auto& c : cases) {
    SCOPED_TRACE("fraction text \"" + c.fraction_text + "\"");
    ResultText octal;
    ResultText hexadecimal;
    testing::join_fraction_digits(c.fraction_text, 8, tables, octal);
    testing::join_fraction_digits(c.fraction_text, 16, tables, hexadecimal);
    EXPECT_EQ(octal.view(), c.octal);
    EXPECT_EQ(hexadecimal.view(), c.hexadecimal);
  }
}

__extension__ using uint128 = unsigned __int128;

// The first n digits in base 2^bits of numerator / denominator, which lies in [0, 1).
std::string expansion(uint128 numerator, uint128 denominator, unsigned bits, int n) {
  static constexpr char names[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < n; ++i) {
    numerator <<= bits;
    s += names[static_cast<std::size_t>(numerator / denominator)];
    numerator %= denominator;
  }
  return s;
}

struct SmallCase {
  double x;
  std::uint64_t digits;  // |x| is digits / 10^places, as its number text shows it
  int places;
};

// Numbers below 0.1 in exponent form: whole value 0 (or all ones for a negative one) and the
// fraction digits of the value itself, here checked against exact integer arithmetic.
TEST(SmallExponentForms, FractionDigitsAreTheExpansionOfTheirValue) {
  const std::vector<SmallCase> cases = {
      {0.0001234567890123456, 1234567890123456, 19},
      {-0.0001234567890123456, 1234567890123456, 19},
      {1.0 / 30, 3333333333333333, 17},
      {-1.0 / 30, 3333333333333333, 17},
      {0.01234567890123456, 1234567890123456, 17},
      {9.5367431640625E-07, 95367431640625, 20},  // 2^-20
      {-9.5367431640625E-07, 95367431640625, 20},
  };
  const DigitTables tables = make_digit_tables();
  for (const auto& c : cases) {
    SCOPED_TRACE("x=" + std::to_string(c.x));
    uint128 denominator = 1;
    for (int i = 0; i < c.places; ++i) denominator *= 10;
    const bool negative = c.x < 0;
    const uint128 numerator = negative ? denominator - c.digits : uint128{c.digits};
    const RadixResult r = convert_number(c.x, tables);
    EXPECT_EQ(r.octal.view(),
              (negative ? "37777777777." : "0.") + expansion(numerator, denominator, 3, 11));
    EXPECT_EQ(r.hexadecimal.view(),
              (negative ? "FFFFFFFF." : "0.") + expansion(numerator, denominator, 4, 11));
  }
}

struct ResultCase {
  double x;
  std::string octal;
  std::string hexadecimal;
  std::string binary;
  int octal_length;
  int hexadecimal_length;
  int binary_length;
};

TEST(RadixResult, ResultTextsAndWholeLengths) {
  const std::string z33 = repeat('0', 33);
  const std::vector<ResultCase> cases = {
      {10, "12.00000000000", "A.00000000000", "1010." + z33, 2, 1, 4},
      {255, "377.00000000000", "FF.00000000000", "11111111." + z33, 3, 2, 8},
      {1, "1.00000000000", "1.00000000000", "1." + z33, 1, 1, 1},
      {2, "2.00000000000", "2.00000000000", "10." + z33, 1, 1, 2},
      {8, "10.00000000000", "8.00000000000", "1000." + z33, 2, 1, 4},
      {2147483647, "17777777777.00000000000", "7FFFFFFF.00000000000", repeat('1', 31) + "." + z33,
       11, 8, 31},
      {-1, "37777777777.00000000000", "FFFFFFFF.00000000000", repeat('1', 32) + "." + z33, 11, 8,
       32},
      {-2147483648.0, "20000000000.00000000000", "80000000.00000000000",
       "1" + repeat('0', 31) + "." + z33, 11, 8, 32},
      {0.5, "0.40000000000", "0.80000000000", "0.1" + repeat('0', 32), 1, 1, 1},
      {10.25, "12.20000000000", "A.40000000000", "1010.01" + repeat('0', 31), 2, 1, 4},
      {0.1, "0.06314631463", "0.19999999999", "0.000110011001100110011001100110011", 1, 1, 1},
      {-1.25, "37777777776.60000000000", "FFFFFFFE.C0000000000",
       repeat('1', 31) + "0." + "11" + repeat('0', 31), 11, 8, 32},
      {-0.5, "37777777777.40000000000", "FFFFFFFF.80000000000",
       repeat('1', 32) + ".1" + repeat('0', 32), 11, 8, 32},
      {0.9999999999999999, "0.77777777777", "0.FFFFFFFFFFF", "0." + repeat('1', 33), 1, 1, 1},
      {-1E-16, "37777777777.77777777777", "FFFFFFFF.FFFFFFFFFFF",
       repeat('1', 32) + "." + repeat('1', 33), 11, 8, 32},
      {-1E-17, "0.00000000000", "0.00000000000", "0." + z33, 1, 1, 1},
      {1E-17, "0.00000000000", "0.00000000000", "0." + z33, 1, 1, 1},
  };
  const DigitTables tables = make_digit_tables();
  for (const auto& c : cases) {
    SCOPED_TRACE("x=" + std::to_string(c.x));
    const RadixResult r = convert_number(c.x, tables);
    EXPECT_EQ(r.octal.view(), c.octal);
    EXPECT_EQ(r.hexadecimal.view(), c.hexadecimal);
    EXPECT_EQ(r.binary.view(), c.binary);
    EXPECT_EQ(r.octal_whole_length, c.octal_length);
    EXPECT_EQ(r.hexadecimal_whole_length, c.hexadecimal_length);
    EXPECT_EQ(r.binary_whole_length, c.binary_length);
  }
}

TEST(BinaryText, AtMostTwoLeadingZerosGo) {
  const DigitTables tables = make_digit_tables();
  const auto binary = [&tables](std::string_view octal) {
    return std::string(detail::binary_text_by_texts(octal, tables).text.view());
  };
  EXPECT_EQ(binary("0.4"), "0.100");
  EXPECT_EQ(binary("1.0"), "1.000");
  EXPECT_EQ(binary("17.0"), "1111.000");
  EXPECT_EQ(binary("37.0"), "11111.000");
  EXPECT_EQ(binary("4.0"), "100.000");
  // The removal counts steps, not digits: "00" before a "0" triplet leaves that triplet.
  EXPECT_EQ(binary("01.0"), "0001.000");
}

}  // namespace
}  // namespace quarvel::convert
