// The reader: syntax (blanks, sign, point, exponent letters, prefixes, suffixes, the reading
// limit) and value (18 digits, the overflow bound, -0), and the errors 6 and 13.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <source_location>
#include <string>

#include "numtext/numtext.hpp"

namespace quarvel::numtext {
namespace {

// next is an index into the whole text, so the leading blanks that were skipped count in it: "
// .75" ends at 4.
struct ScanCase {
  std::string text;
  double value;
  std::size_t next;
};

void expect_scans(std::initializer_list<ScanCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    const ScanResult r = scan_number(c.text);
    EXPECT_EQ(r.value, c.value);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so only this comparison of sign bits tells an
    // underflowed "-1D-400" from a plain zero.
    EXPECT_EQ(std::signbit(r.value), std::signbit(c.value));
    EXPECT_EQ(r.next, c.next);
  }
}

// A sign, a point or an exponent letter is consumed even when no digit comes with it, so "E5" ends
// at 2 with value 0. A character that cannot begin a number is left in place, as in "abc".
TEST(ScanNumber, TextsWithoutDigitsGiveZero) {
  expect_scans({{"", 0, 0},
                {"   ", 0, 3},
                {"-", 0, 1},
                {"+", 0, 1},
                {".", 0, 1},
                {"-.", 0, 2},
                {"D", 0, 1},
                {"E5", 0, 2},
                {"abc", 0, 0},
                {"\t\n x", 0, 3}});
}

// Blanks between digits are passed over, so " 1 2 3" is 123. A second point, or a sign without an
// exponent letter before it, ends the number: "1.2.3" stops at 3 and "1+5" at 1.
TEST(ScanNumber, DecimalSyntax) {
  expect_scans({{"0", 0, 1},        {"7", 7, 1},
                {"8", 8, 1},        {"12abc", 12, 2},
                {"12 abc", 12, 3},  {" 1 2 3", 123, 6},
                {"- 5", -5, 3},     {"1.2.3", 1.2, 3},
                {"5.", 5, 2},       {".5", 0.5, 2},
                {" .75", 0.75, 4},  {" 0", 0, 2},
                {"-.25", -0.25, 4}, {" 1.2D-05", 0.000012, 8},
                {"1.5E", 1.5, 4},   {"1E+", 1, 3},
                {"1+5", 1, 1},      {"1,5", 1, 1},
                {"1.5#", 1.5, 4},   {"1.5!", 1.5, 4},
                {"2 #", 2, 3},      {"\r5", 5, 2},  // a carriage return is an inner blank only
                {"1\r\n2", 12, 4}});
}

TEST(ScanNumber, ExponentLettersInEitherCaseAndInnerBlanks) {
  expect_scans({{"1E5", 100000, 3},
                {"1e5", 100000, 3},
                {"1D5", 100000, 3},
                {"1d5", 100000, 3},
                {"1 E 5", 100000, 5},
                {"1E - 2", 0.01, 6},
                {" 1D+16", 1e16, 6}});
}

// Digits that are all zero lose their minus sign and never overflow, whatever the exponent.
// Nonzero digits that scale down to nothing keep the sign, so "-1D-400" gives -0.0.
TEST(ScanNumber, ZeroKeepsOnlyTheSignOfAnUnderflow) {
  expect_scans({{"-0", 0.0, 2},
                {"-.000", 0.0, 5},
                {"0E999", 0.0, 5},
                {"1E-400", 0.0, 6},
                {"-1D-400", -0.0, 7}});
}

// In the first case the 18 digits kept are 1.00000000000000011. The excess 1.1E-16 is below 2^-53,
// about 1.1102E-16, so the value is 1. With the 19th digit it would be 1.11E-16 and round up to
// the next Double.
TEST(ScanNumber, OnlyEighteenDigitsAreRead) {
  expect_scans({{"1.0000000000000001111", 1.0, 21},
                {"1.797693134862315808D+308", DBL_MAX, 25},
                {"123456789012345678901", 123456789012345678000.0, 21},
                // The dropped digits still count in the place of the point.
                {"1000000000000000000000000", 1e24, 25},
                {"00012.5000", 12.5, 10}});
}

// Without a suffix, a pattern that fits 16 bits is read as a signed 16-bit integer and a longer
// one as a signed 32-bit integer: &HFFFF is -1, &H10000 is 65536. The sign stands after the
// prefix, and a blank there ends the number with value 0.
TEST(ScanNumber, RadixNumbers) {
  expect_scans({{"&H1F", 31, 4},
                {"&h1f", 31, 4},
                {"&O17", 15, 4},
                {"&o17", 15, 4},
                {"&17", 15, 3},
                {"&H-10", -16, 5},
                {"&H+10", 16, 5},
                {"&HFFFF", -1, 6},
                {"&O177777", -1, 8},
                {"&H8000", -32768, 6},
                {"&H7FFF", 32767, 6},
                {"&H10000", 65536, 7},
                {"&HFFFFFFFF", -1, 10},
                {"&H80000000", -2147483648.0, 10},
                {"&H 1F", 0, 2},
                {"&", 0, 1},
                {"&H", 0, 2},
                {"&O", 0, 2},
                {"&18", 1, 2},
                {"&HFG", 15, 3},
                {"&H0000000001", 1, 12},
                {"&O37777777777", -1, 13},
                {"  &H10", 16, 6}});
}

// The & suffix keeps a 16-bit pattern from turning negative: &HFFFF& is 65535 where &HFFFF is -1.
// A blank may stand before the suffix of a decimal number but ends a radix number, so "&H10 %"
// stops at 4 with its % unread.
TEST(ScanNumber, TypeSuffixes) {
  expect_scans({{"12%", 12, 3},
                {"-32768%", -32768, 7},
                {"32767%", 32767, 6},
                {"0%", 0, 2},
                {"&HFFFF%", -1, 7},
                {"12&", 12, 3},
                {"-2147483648&", -2147483648.0, 12},
                {"&HFFFF&", 65535, 7},
                {"&H8000&", 32768, 7},
                {"&H-80000000&", -2147483648.0, 12},
                {"&H10#", 16, 5},
                {"12 %", 12, 4},
                {"&H10 %", 16, 4}});
}

struct ErrorCase {
  std::string text;
  int error;
};

// The % and & suffixes reject a number by its form as well as its range: "12.%" and "1E2%" fail
// although both values are whole. A suffix with no digits is an error too, while an empty text is
// simply 0.
TEST(ScanNumber, Errors) {
  const ErrorCase cases[] = {
      {"1D+400", error::overflow},
      {"-1E309", error::overflow},
      {"1.7976931348623159D+308", error::overflow},
      {"1E400%", error::overflow},  // the number is read before its suffix
      {"&H123456789", error::overflow},
      {"&H123456789%", error::overflow},
      {"&O40000000000", error::overflow},
      {"32768%", error::type_mismatch},
      {"-32769%", error::type_mismatch},
      {"1.5%", error::type_mismatch},
      {"12.%", error::type_mismatch},
      {"1E2%", error::type_mismatch},
      {"%", error::type_mismatch},
      {"-%", error::type_mismatch},
      {"1.5&", error::type_mismatch},
      {"2147483648&", error::type_mismatch},
      {"&HFFFFFFFF&", error::type_mismatch},
      {"&H10000%", error::type_mismatch},
      {"&H%", error::type_mismatch},
      {"&&", error::type_mismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text [" + c.text + "]");
    try {
      const ScanResult r = scan_number(c.text);
      // Without this line a text that raises nothing would pass unnoticed. ADD_FAILURE does not
      // return, so the remaining cases still run.
      ADD_FAILURE() << "no error, value " << r.value;
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), c.error);
    }
  }
}

TEST(ScanNumber, TheErrorNamesTheCallersPlace) {
  // The place is taken once and handed in, so the comparison holds only if the error carries the
  // argument and not a position inside the reader.
  const std::source_location here = std::source_location::current();
  try {
    (void)value_of_text("1E400", here);
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.place(), place_of(here));
  }
}

// Reading from 2 skips the blank and ends at 5, counted from the start of the text and not from
// the given index. A start past the end gives 0, with next brought back to the size.
TEST(ScanNumber, StartsAtTheGivenIndex) {
  const std::string text = "12 34";
  const ScanResult second = scan_number(text, 2);
  EXPECT_EQ(second.value, 34);
  EXPECT_EQ(second.next, 5u);
  const ScanResult past = scan_number(text, 9);
  EXPECT_EQ(past.value, 0);
  EXPECT_EQ(past.next, text.size());
}

// At most 255 characters are examined after the leading blanks (after the prefix for radix
// numbers); the text counts as ending there.
TEST(ScanNumber, ReadingLimit) {
  // The 254 zeros and the 5 fill the 255 characters, so the 7 is not read; the three blanks only
  // shift next.
  const ScanResult at_limit = scan_number("   " + std::string(254, '0') + "57");
  EXPECT_EQ(at_limit.value, 5);
  EXPECT_EQ(at_limit.next, 3 + 255u);

  // The % is character 256, so it is neither consumed nor checked.
  const ScanResult suffix_beyond = scan_number(std::string(254, '0') + "5%");
  EXPECT_EQ(suffix_beyond.value, 5);
  EXPECT_EQ(suffix_beyond.next, 255u);

  const ScanResult suffix_cut = scan_number(std::string(254, ' ') + "5%");
  EXPECT_EQ(suffix_cut.value, 5);  // leading blanks do not count
  EXPECT_EQ(suffix_cut.next, 256u);

  // Blanks after the first digit do count: the 5 and 254 blanks use up the limit before the 6.
  const std::string inner = "5" + std::string(254, ' ') + "6";
  const ScanResult blanks = scan_number(inner);
  EXPECT_EQ(blanks.value, 5);
  EXPECT_EQ(blanks.next, 255u);

  // The limit starts after the two characters of the prefix, so the F is cut off and the value is
  // 1, not 31.
  const std::string radix = "&H" + std::string(254, '0') + "1F";
  const ScanResult r = scan_number(radix);
  EXPECT_EQ(r.value, 1);
  EXPECT_EQ(r.next, 2 + 255u);
}

// An empty text and "0" give the same value here; only scan_number reports how far the reading
// went.
TEST(ValueOfText, IgnoresTheRest) {
  EXPECT_EQ(value_of_text("-123"), -123);
  EXPECT_EQ(value_of_text(".25xyz"), 0.25);
  EXPECT_EQ(value_of_text("15"), 15);
  EXPECT_EQ(value_of_text(""), 0);
  EXPECT_EQ(value_of_text(" 1.2D-05"), 1.2e-5);
}

// Every text that number to text writes reads back to a Double with the same text.
TEST(ValueOfText, NumberTextsReadBack) {
  const double values[] = {0.1,   1.0 / 3, 2.0 / 3, 1e16,  1.5e-16,   0x1p-1074,
                           -0.25, 6.4,     1e-17,   1e308, 0x1p-1022, 123456789012345678.0};
  for (const double x : values) {
    const std::string text = number_to_text(x);
    SCOPED_TRACE(text);
    // The texts are compared, not the Doubles, because 16 digits do not always single out one
    // Double.
    EXPECT_EQ(number_to_text(value_of_text(text)), text);
  }
  // Except at the top of the range: the text of the largest Double, 1.797693134862316D+308,
  // lies past the overflow bound, so reading it raises 6.
  EXPECT_THROW((void)value_of_text(number_to_text(DBL_MAX)), RunTimeError);
  // One less in the last digit is below DBL_MAX, so this text still reads back.
  EXPECT_EQ(number_to_text(value_of_text(" 1.797693134862315D+308")), " 1.797693134862315D+308");
  EXPECT_EQ(value_of_text(" .1"), 0.1);
  EXPECT_EQ(value_of_text(" .3333333333333333"), 1.0 / 3);
}

// The core apart from the syntax: 0.S × 10^point, S filled to 18 digits.
TEST(DecimalValue, ScalesTheFilledDigits) {
  const auto here = std::source_location::current();
  // The fields are the digits, their count, the place of the point and the sign. 25 is filled to
  // 250000000000000000, so point 0 gives 0.25 and point 2 gives 25.
  EXPECT_EQ(decimal_value({25, 2, 0, false}, here), 0.25);
  EXPECT_EQ(decimal_value({25, 2, 2, true}, here), -25);
  EXPECT_EQ(decimal_value({1, 1, 3, false}, here), 100);
  EXPECT_EQ(decimal_value({0, 0, 5, true}, here), 0.0);
  EXPECT_FALSE(std::signbit(decimal_value({0, 0, 5, true}, here)));
  EXPECT_TRUE(std::signbit(decimal_value({1, 1, -400, true}, here)));
  // A point far beyond the limits gives the same zero or overflow as the limits.
  EXPECT_EQ(decimal_value({1, 1, -32766, false}, here), 0.0);
  // 0.1 × 10^32768 must overflow; a point wrapped to 16 bits would become -32768 and give zero
  // instead.
  try {
    (void)decimal_value({1, 1, 32768, false}, here);
    ADD_FAILURE() << "no overflow";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::overflow);
    EXPECT_EQ(e.place(), place_of(here));
  }
}

}  // namespace
}  // namespace quarvel::numtext
