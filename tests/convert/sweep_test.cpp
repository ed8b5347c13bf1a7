// Seeded sweeps of the radix conversion: exact results where every text on the way is exact, and
// the shape of every result for doubles of all kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "convert/convert.hpp"
#include "errors/run_time_error.hpp"
#include "number_shapes.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::convert {
namespace {

constexpr int scale = quarvel::testing::sweep_shrink;

std::string digits_of(std::uint64_t v, unsigned base) {
  static constexpr char names[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), names[v % base]);
    v /= base;
  } while (v != 0);
  return s;
}

// n fraction digits in base 2^bits of frac / 2^10, exactly.
std::string fraction_digits_of(std::uint64_t frac, unsigned bits, int n) {
  static constexpr char names[] = "0123456789ABCDEF";
  std::string s;
  for (int i = 0; i < n; ++i) {
    frac <<= bits;
    s += names[frac >> 10];
    frac &= 1023;
  }
  return s;
}

// Numbers w + k / 2^n (w below 65,536, n at most 10, either sign) have exact number texts all the
// way, so their digits are the exact expansion of the 32-bit two's complement fixed-point value.
TEST(ExactSweep, DyadicNumbersGiveTheExactTwosComplementExpansion) {
  const DigitTables tables = make_digit_tables();
  std::mt19937_64 rng(20261222);
  const int count = 120000 / scale;
  for (int i = 0; i < count; ++i) {
    const int n = static_cast<int>(rng() % 11);
    const std::uint64_t k = rng() % (std::uint64_t{1} << n);
    // Small whole parts often, so that -1 < x < 1 and the borrow are well covered.
    const std::uint64_t w = (rng() % 4 == 0) ? rng() % 3 : rng() % 65536;
    const bool negative = (rng() & 1) != 0;
    const std::int64_t scaled = static_cast<std::int64_t>((w << 10) + (k << (10 - n)));
    if (scaled == 0) continue;
    const double x = (negative ? -1.0 : 1.0) * std::ldexp(static_cast<double>(scaled), -10);

    // Two's complement with 32 whole bits and 10 fraction bits.
    const std::uint64_t pattern =
        static_cast<std::uint64_t>(negative ? -scaled : scaled) & ((std::uint64_t{1} << 42) - 1);
    const std::uint64_t whole = pattern >> 10;
    const std::uint64_t frac = pattern & 1023;
    const std::string octal = digits_of(whole, 8) + "." + fraction_digits_of(frac, 3, 11);
    const std::string hexadecimal = digits_of(whole, 16) + "." + fraction_digits_of(frac, 4, 11);
    const std::string binary = digits_of(whole, 2) + "." + fraction_digits_of(frac, 1, 33);

    const RadixResult r = convert_number(x, tables);
    ASSERT_EQ(r.octal.view(), octal) << "x=" << x;
    ASSERT_EQ(r.hexadecimal.view(), hexadecimal) << "x=" << x;
    ASSERT_EQ(r.binary.view(), binary) << "x=" << x;
    ASSERT_EQ(r.octal_whole_length, static_cast<int>(digits_of(whole, 8).size())) << "x=" << x;
    ASSERT_EQ(r.hexadecimal_whole_length, static_cast<int>(digits_of(whole, 16).size()))
        << "x=" << x;
    ASSERT_EQ(r.binary_whole_length, static_cast<int>(digits_of(whole, 2).size())) << "x=" << x;
  }
}

bool all_of(const std::string& s, std::size_t from, std::size_t to, const std::string& allowed) {
  for (std::size_t i = from; i < to; ++i) {
    if (allowed.find(s[i]) == std::string::npos) return false;
  }
  return true;
}

std::uint64_t read_digits(const std::string& s, unsigned base) {
  std::uint64_t v = 0;
  for (const char c : s) {
    const unsigned d =
        (c >= 'A') ? static_cast<unsigned>(c - 'A' + 10) : static_cast<unsigned>(c - '0');
    v = v * base + d;
  }
  return v;
}

// The triplets of the octal result text, with at most two leading zeros removed.
std::string binary_from_octal(const std::string& octal) {
  std::string bits;
  for (const char c : octal) {
    if (c == '.') {
      bits += '.';
      continue;
    }
    const int d = c - '0';
    for (int b = 2; b >= 0; --b) bits += ((d >> b) & 1) ? '1' : '0';
  }
  for (int i = 0; i < 2 && bits[0] == '0'; ++i) bits.erase(0, 1);
  return bits;
}

double fraction_value(const std::string& digits, double base) {
  double v = 0.0;
  double place = 1.0 / base;
  for (const char c : digits) {
    const int d = (c >= 'A') ? c - 'A' + 10 : c - '0';
    v += d * place;
    place /= base;
  }
  return v;
}

TEST(InvariantSweep, EveryNumberOverflowsOrGivesWellFormedResults) {
  const DigitTables tables = make_digit_tables();
  testing::Shapes shapes(7340033);
  const int count = 300000 / scale;
  int converted = 0;
  for (int i = 0; i < count; ++i) {
    const double x = shapes.next();
    if (x == 0.0) continue;
    RadixResult r;
    try {
      r = convert_number(x, tables);
    } catch (const RunTimeError& e) {
      ASSERT_EQ(e.number(), error::overflow) << "x=" << x;
      // Overflow only where the whole value can lie outside 32 bits.
      ASSERT_GE(std::fabs(x), 2147483647.0) << "x=" << x;
      continue;
    }
    ++converted;
    const std::string octal(r.octal.view());
    const std::string hexadecimal(r.hexadecimal.view());
    const std::string binary(r.binary.view());
    ASSERT_LT(x, 2147483649.0) << "x=" << x;
    ASSERT_GT(x, -2147483649.0) << "x=" << x;

    const auto op = octal.find('.');
    const auto hp = hexadecimal.find('.');
    const auto bp = binary.find('.');
    ASSERT_NE(op, std::string::npos) << "x=" << x;
    ASSERT_NE(hp, std::string::npos) << "x=" << x;
    ASSERT_NE(bp, std::string::npos) << "x=" << x;
    ASSERT_TRUE(op >= 1 && op <= 11 && octal.size() == op + 12) << "x=" << x << " " << octal;
    ASSERT_TRUE(hp >= 1 && hp <= 8 && hexadecimal.size() == hp + 12)
        << "x=" << x << " " << hexadecimal;
    ASSERT_TRUE(bp >= 1 && bp <= 32 && binary.size() == bp + 34) << "x=" << x << " " << binary;
    ASSERT_TRUE(all_of(octal, 0, op, "01234567") && all_of(octal, op + 1, octal.size(), "01234567"))
        << "x=" << x << " " << octal;
    ASSERT_TRUE(all_of(hexadecimal, 0, hp, "0123456789ABCDEF") &&
                all_of(hexadecimal, hp + 1, hexadecimal.size(), "0123456789ABCDEF"))
        << "x=" << x << " " << hexadecimal;
    ASSERT_EQ(binary, binary_from_octal(octal)) << "x=" << x;
    ASSERT_EQ(r.octal_whole_length, static_cast<int>(op));
    ASSERT_EQ(r.hexadecimal_whole_length, static_cast<int>(hp));
    ASSERT_EQ(r.binary_whole_length, static_cast<int>(bp));
    // No leading zeros in a whole part other than "0" itself.
    ASSERT_TRUE(op == 1 || octal[0] != '0') << "x=" << x;
    ASSERT_TRUE(hp == 1 || hexadecimal[0] != '0') << "x=" << x;
    ASSERT_TRUE(bp == 1 || binary[0] != '0') << "x=" << x;

    // The whole digits are those of one 32-bit pattern: the floor of x, or the next integer
    // when the number text of x rounds up to it.
    const std::uint64_t whole_bits = read_digits(octal.substr(0, op), 8);
    ASSERT_EQ(whole_bits, read_digits(hexadecimal.substr(0, hp), 16)) << "x=" << x;
    ASSERT_LT(whole_bits, std::uint64_t{1} << 32) << "x=" << x;
    const auto whole =
        static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(whole_bits)));
    const double floor_x = std::floor(x);
    const double up = whole - x;
    ASSERT_TRUE(whole == floor_x ||
                (whole == floor_x + 1.0 && up <= std::max(std::fabs(x) * 1e-15, 1e-16)))
        << "x=" << x << " whole " << whole;

    // The fraction digits show x minus its whole value, truncated, up to what the 16-digit
    // number texts lose.
    const double rest = x - whole;
    const double lost = std::fabs(x) * 1e-15 + 1e-15;
    EXPECT_NEAR(fraction_value(octal.substr(op + 1), 8.0), rest, std::pow(8.0, -11) + lost)
        << "x=" << x;
    EXPECT_NEAR(fraction_value(hexadecimal.substr(hp + 1), 16.0), rest, std::pow(16.0, -11) + lost)
        << "x=" << x;
  }
  // The shapes must not all have overflowed.
  EXPECT_GT(converted, count / 3);
}

// write_number against convert_number on numbers of every shape: each text where its point's
// place says, blanks before it in its whole digits' room, nothing written elsewhere; a number that
// does not convert raises the same and writes nothing.
TEST(InPlaceSweep, WriteNumberWritesTheTextsOfConvertNumberAndNothingElse) {
  const DigitTables tables = make_digit_tables();
  testing::Shapes shapes(524287);
  constexpr std::size_t rooms[] = {11, 8, 32};
  constexpr std::size_t fractions[] = {11, 11, 33};
  constexpr std::size_t before = 40;  // room and a margin before each point
  constexpr std::size_t line = before + 1 + 33 + 8;
  const int count = 300000 / scale;
  for (int i = 0; i < count; ++i) {
    const double x = shapes.next();
    if (x == 0.0) continue;
    std::string lines(3 * line, '#');
    const ResultPlaces places{lines.data() + before, lines.data() + line + before,
                              lines.data() + 2 * line + before};
    std::optional<RadixResult> r;
    int error = 0;
    try {
      r = convert_number(x, tables);
    } catch (const RunTimeError& e) {
      error = e.number();
    }
    try {
      write_number(x, tables, places);
    } catch (const RunTimeError& e) {
      ASSERT_EQ(e.number(), error) << "x=" << x;
      ASSERT_EQ(lines, std::string(3 * line, '#')) << "x=" << x;
      continue;
    }
    ASSERT_TRUE(r.has_value()) << "x=" << x;
    const std::string_view texts[] = {r->octal.view(), r->hexadecimal.view(), r->binary.view()};
    const int wholes[] = {r->octal_whole_length, r->hexadecimal_whole_length,
                          r->binary_whole_length};
    for (std::size_t b = 0; b < 3; ++b) {
      const auto whole = static_cast<std::size_t>(wholes[b]);
      std::string expected(line, '#');
      expected.replace(before - rooms[b], rooms[b], rooms[b], ' ');
      expected.replace(before - whole, texts[b].size(), texts[b]);
      ASSERT_EQ(texts[b].size(), whole + 1 + fractions[b]) << "x=" << x;
      ASSERT_EQ(lines.substr(b * line, line), expected) << "x=" << x << " base " << b;
    }
  }
}

}  // namespace
}  // namespace quarvel::convert
