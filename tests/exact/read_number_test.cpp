// The scanner of exact mode: which texts are one number, the clean digits and exponent each
// gives, the suffixes kept as range checks and those refused, and the exponent's bound.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "exact/detail/scan.hpp"
#include "exact/exact.hpp"

namespace quarvel::exact {
namespace {

// One text and the number it must read as. The values are in the reader's normal form, in which
// equal numbers have equal fields, so a single comparison of whole numbers is enough.
struct ReadCase {
  std::string_view text;
  bool negative;
  int radix;
  // Decimal digits lose their leading and trailing zeros. Octal and hexadecimal digits lose only
  // the leading ones and come out in upper case. Zero has no digits at all.
  std::string_view digits;
  // The power of ten that scales the digits taken as an integer: 10.25 is 1025 with -2. It stays 0
  // for octal and hexadecimal.
  std::int64_t exponent;
};

// The assertion leaves only this helper, so a refused text fails its own case and the caller's
// loop goes on to the next.
void expect_reads_as(const ReadCase& c) {
  const Reading r = read_number(c.text);
  ASSERT_TRUE(r.accepted) << "'" << c.text << "' refused with " << r.error;
  EXPECT_EQ(r.error, 0);
  const Number expected{c.negative, c.radix, std::string(c.digits), c.exponent};
  EXPECT_EQ(r.number, expected) << "'" << c.text << "' read as " << r.number.negative << " "
                                << r.number.radix << " " << r.number.digits << " E"
                                << r.number.exponent;
}

TEST(ReadExactNumber, DecimalDigitsAndExponent) {
  // The exponent is the written one, less the digits after the point, plus the trailing zeros
  // dropped: -1.2500 gives 12500 with -4, then 125 with -2, and 1.2D-05 gives -1 - 5 = -6. An
  // exponent letter with no digits after it counts as 0.
  const ReadCase cases[] = {
      {"10.25", false, 10, "1025", -2},
      {"0.1", false, 10, "1", -1},
      {".5", false, 10, "5", -1},
      {"5.", false, 10, "5", 0},
      {"-1.2500", true, 10, "125", -2},
      {"+7", false, 10, "7", 0},
      {"1000", false, 10, "1", 3},
      {"00012.3400", false, 10, "1234", -2},
      {"1.2D-05", false, 10, "12", -6},
      {"1e5", false, 10, "1", 5},
      {"1E5", false, 10, "1", 5},
      {"1d5", false, 10, "1", 5},
      {"1D+5", false, 10, "1", 5},
      {"2.5e-3", false, 10, "25", -4},
      {"1.5E", false, 10, "15", -1},
      {"1E+", false, 10, "1", 0},
      {"1E0000000000000000000000001", false, 10, "1", 1},
      // Every digit counts: no 18-digit cut, no reading limit.
      {"123456789012345678901234567890", false, 10, "12345678901234567890123456789", 1},
      {"0.00000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "0000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000003",
       false, 10, "3", -285},
  };
  for (const ReadCase& c : cases) expect_reads_as(c);
}

TEST(ReadExactNumber, BlanksAroundAndInside) {
  // Blanks, tabs and line ends are passed over even between digits, before trailing zeros are
  // counted, so "1 000" is 1 with exponent 3.
  const ReadCase cases[] = {
      {" 1 2 3", false, 10, "123", 0},    {"- 5", true, 10, "5", 0},
      {"1 E 5", false, 10, "1", 5},       {"\t12", false, 10, "12", 0},
      {"12\t", false, 10, "12", 0},       {"  12  ", false, 10, "12", 0},
      {"1 000", false, 10, "1", 3},       {"12 %", false, 10, "12", 0},
      {"1\r\n.\n5", false, 10, "15", -1},
  };
  for (const ReadCase& c : cases) expect_reads_as(c);
}

TEST(ReadExactNumber, TextsWithoutDigitsAndZerosAreZero) {
  // Zero has one form whatever was written: the sign and the exponent are dropped, so -0E-5 equals
  // an empty text.
  for (const std::string_view text : {"", "   ", "-", "+", ".", "-.", "D", "E5", "0", "-0", "-.000",
                                      "0E999", "-0E-5", "&", "&H", "&O", "&H-0"}) {
    const Reading r = read_number(text);
    ASSERT_TRUE(r.accepted) << "'" << text << "'";
    EXPECT_TRUE(r.number.digits.empty()) << "'" << text << "'";
    EXPECT_FALSE(r.number.negative) << "'" << text << "'";
    EXPECT_EQ(r.number.exponent, 0) << "'" << text << "'";
  }
}

TEST(ReadExactNumber, OctalAndHexadecimalAreSignAndDigitsOfAnyLength) {
  // The sign stands after the prefix, and a bare & means octal. Trailing zeros stay in the digits
  // because the exponent counts powers of ten, which cannot stand for a hexadecimal place.
  const ReadCase cases[] = {
      {"&H1F", false, 16, "1F", 0},
      {"&h1f", false, 16, "1F", 0},
      {"&habcdef0", false, 16, "ABCDEF0", 0},
      {"&O17", false, 8, "17", 0},
      {"&o17", false, 8, "17", 0},
      {"&17", false, 8, "17", 0},
      {"&H-10", true, 16, "10", 0},
      {"&H+10", false, 16, "10", 0},
      {"&HFFFF", false, 16, "FFFF", 0},
      {"&H000FF", false, 16, "FF", 0},
      {"&H123456789ABCDEF0123456789", false, 16, "123456789ABCDEF0123456789", 0},
      {"&O777777777777777777777", false, 8, "777777777777777777777", 0},
      {"&HFFFF&", false, 16, "FFFF", 0},
      {"&H7FFF%", false, 16, "7FFF", 0},
      {"&H-8000%", true, 16, "8000", 0},
  };
  for (const ReadCase& c : cases) expect_reads_as(c);
}

TEST(ReadExactNumber, IntegerSuffixesCheckTheWholeNumbersRange) {
  // The range is that of the value, not of the stored digits: 30000% is kept as 3 with exponent 4
  // and still fits. Both ends of each range are taken, -32768 to 32767 for % and -2147483648 to
  // 2147483647 for &.
  const ReadCase accepted[] = {
      {"12%", false, 10, "12", 0},
      {"-32768%", true, 10, "32768", 0},
      {"32767%", false, 10, "32767", 0},
      {"30000%", false, 10, "3", 4},
      {"12&", false, 10, "12", 0},
      {"2147483647&", false, 10, "2147483647", 0},
      {"-2147483648&", true, 10, "2147483648", 0},
      {"0%", false, 10, "", 0},
  };
  for (const ReadCase& c : accepted) expect_reads_as(c);
  // A point or an exponent rules out an integer suffix even when the value is whole, as in 12.%
  // and 1E2%, and so does having no digits. Hexadecimal is not wrapped to a negative: &HFFFF% is
  // 65535, past 32767.
  for (const std::string_view text :
       {"32768%", "-32769%", "100000%", "1.5%", "12.%", "%", "1E2%", "-%", "2147483648&",
        "-2147483649&", "1.5&", "&HFFFF%", "&H8000%", "&HFFFFFFFF&", "&H80000000&", "&H%", "&%",
        "99999999999999999999999&"}) {
    const Reading r = read_number(text);
    EXPECT_FALSE(r.accepted) << "'" << text << "'";
    EXPECT_EQ(r.error, error::type_mismatch) << "'" << text << "'";
  }
}

TEST(ReadExactNumber, RoundedTypeSuffixesAreRefused) {
  // The suffix alone decides here, even for 12# and 1.5!, whose values binary floating point holds
  // exactly.
  for (const std::string_view text : {"1.5#", "1.5!", "12#", "0.1!", "#", "&H1F!", "&O7#"}) {
    const Reading r = read_number(text);
    EXPECT_FALSE(r.accepted) << "'" << text << "'";
    EXPECT_EQ(r.error, error::type_mismatch) << "'" << text << "'";
  }
}

TEST(ReadExactNumber, ExponentBeyondItsBoundIsOverflow) {
  expect_reads_as({"1E1000000", false, 10, "1", max_exponent});
  expect_reads_as({"1E-1000000", false, 10, "1", -max_exponent});
  // The bound applies to the exponent as written, so the digit after the point can take the stored
  // one a step past it.
  expect_reads_as({"0.5E-1000000", false, 10, "5", -max_exponent - 1});
  // The bound is checked even for a zero, and ahead of the suffix: 1E1000001% is an overflow,
  // while 1E2% is a type mismatch.
  for (const std::string_view text : {"1E1000001", "1E-1000001", "1E999999999", "0E2000000",
                                      "1E99999999999999999999999999", "1E1000001%"}) {
    const Reading r = read_number(text);
    EXPECT_FALSE(r.accepted) << "'" << text << "'";
    EXPECT_EQ(r.error, error::overflow) << "'" << text << "'";
  }
}

TEST(ReadExactNumber, TextThatIsNotOneNumberIsRefused) {
  // Error 0 tells text that is not a number from a number that raises an error. Blanks are not
  // passed over after a radix prefix or its digits, so "&H1F %" is refused where "12 %" is read.
  for (const std::string_view text :
       {"12abc", "abc", "1,000", "1.2.3", "1-2", "1+5", "\"12\"", "&H 1F", "&H1F %", "&H1G", "&O8",
        "&H1F.8", "12%%", "1E5E5", "12 3.4.5"}) {
    const Reading r = read_number(text);
    EXPECT_FALSE(r.accepted) << "'" << text << "'";
    EXPECT_EQ(r.error, 0) << "'" << text << "'";
  }
}

TEST(ScanExactNumber, StopsAfterTheNumberAndItsSuffix) {
  struct Case {
    std::string_view text;
    std::size_t start;
    std::size_t next;
  };
  // The expected place is an index into the whole text, not counted from the start: "x 12" from 1
  // ends at 4. Blanks after digits are consumed, as in "12 abc", but not those after a suffix, as
  // in "12% x".
  const Case cases[] = {
      {"12abc", 0, 2}, {"12 abc", 0, 3}, {"1.2.3", 0, 3}, {"1+5", 0, 1},   {"&H1F%x", 0, 5},
      {"&H 1F", 0, 2}, {"12% x", 0, 3},  {"x 12", 1, 4},  {"  -5 ", 0, 5}, {"&HFF&7", 0, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detail::scan_number(c.text, c.start).next, c.next) << "'" << c.text << "'";
  }
}

TEST(ScanExactNumber, RaisesAtTheCallersPlace) {
  // Taken once and kept, since a second call on another line would give a different place to
  // compare with.
  const std::source_location here = std::source_location::current();
  try {
    // The scanner throws where read_number hands the error back in its result.
    detail::scan_number("1.5!", 0, here);
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::type_mismatch);
    EXPECT_EQ(e.place(), place_of(here));
  }
}

}  // namespace
}  // namespace quarvel::exact
