// Reading the number from a finished entry line: one number and blanks, or refused.
#include "dialogue/detail/entry_line.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quarvel::dialogue::detail {
namespace {

// Each accepted line must give its value with error 0. Lines with no digits, such as a lone sign,
// point or exponent, count as 0 and are not refused.
TEST(EntryLine, AcceptedLines) {
  struct Case {
    const char* line;
    double value;
  };
  // Blanks inside a number are skipped, so "1 000" is 1000. &HFFFF is read as a signed 16-bit
  // value: 65535 - 65536 = -1. The hexadecimal literal for 0.1 spells out the exact double
  // expected.
  const std::vector<Case> cases = {
      {"", 0.0},
      {"   ", 0.0},
      {"+", 0.0},
      {".", 0.0},
      {"-", 0.0},
      {"E5", 0.0},
      {"10", 10.0},
      {"  12  ", 12.0},
      {"1 000", 1000.0},
      {"1e3", 1000.0},
      {"1E3", 1000.0},
      {"1d3", 1000.0},
      {"1D3", 1000.0},
      {"+5", 5.0},
      {"-7.5", -7.5},
      {"&H10", 16.0},
      {"&h10", 16.0},
      {"&HFFFF", -1.0},
      {"&O17", 15.0},
      {"&17", 15.0},
      {"12%", 12.0},
      {"12% ", 12.0},
      {"12#", 12.0},
      {"255", 255.0},
      {"0.1", 0x1.999999999999ap-4},
      {"2147483647", 2147483647.0},
      {"3000000000", 3000000000.0},
      {"1D+300", 1e300},
  };
  for (const Case& c : cases) {
    const LineReading got = read_entry_line(c.line);
    EXPECT_TRUE(got.accepted) << '"' << c.line << '"';
    // Compared without tolerance, so a result one bit off fails.
    EXPECT_EQ(got.value, c.value) << '"' << c.line << '"';
    EXPECT_EQ(got.error, 0) << '"' << c.line << '"';
  }
  const LineReading minus_zero = read_entry_line("-0");
  EXPECT_TRUE(minus_zero.accepted);
  // -0.0 == 0.0 holds, so this passes for either sign of zero.
  EXPECT_EQ(minus_zero.value, 0.0);
}

TEST(EntryLine, RefusedLines) {
  // A comma is refused wherever it stands, even in "1,000".
  for (const char* line : {"1,000", "12abc", "abc", "1.2.3", "1-2", "\"5\"", "1 2,3", "12 x", ",",
                           "1,", "10\x01", "$5"}) {
    const LineReading got = read_entry_line(line);
    EXPECT_FALSE(got.accepted) << '"' << line << '"';
    // Error 0 on a refused line sets bad text apart from the scan's own errors below.
    EXPECT_EQ(got.error, 0) << '"' << line << '"';
  }
}

TEST(EntryLine, ErrorsOfTheScanAreTrapped) {
  struct Case {
    const char* line;
    int error;
  };
  // 1e400 is beyond a double's range; a % number must be whole and fit 16 signed bits.
  for (const Case& c : std::vector<Case>{{"1e400", 6},
                                         {"1D+400", 6},
                                         {"  -1e999  ", 6},
                                         {"1.5%", 13},
                                         {"40000%", 13},
                                         {"32768%", 13}}) {
    const LineReading got = read_entry_line(c.line);
    EXPECT_FALSE(got.accepted) << c.line;
    EXPECT_EQ(got.error, c.error) << c.line;
  }
  // Both ends of the % range are accepted; 32768%, one past the top, is refused above.
  EXPECT_TRUE(read_entry_line("32767%").accepted);
  EXPECT_TRUE(read_entry_line("-32768%").accepted);
}

}  // namespace
}  // namespace quarvel::dialogue::detail
