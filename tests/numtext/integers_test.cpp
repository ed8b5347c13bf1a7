// 16-bit and 32-bit rounding (nearest, ties to even, the range tested after rounding), compare,
// and the octal and hexadecimal text of a 32-bit pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "numtext/numtext.hpp"

namespace quarvel::numtext {
namespace {

struct RoundingCase {
  double x;
  std::optional<std::int16_t> r16;  // nothing: error 6
  std::optional<std::int32_t> r32;
};

template <typename F>
void expect_rounding(F round, double x, std::optional<std::int64_t> expected) {
  if (expected) {
    EXPECT_EQ(round(x), *expected);
  } else {
    try {
      (void)round(x);
      ADD_FAILURE() << "no error";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), error::overflow);
    }
  }
}

TEST(IntegerRounding, NearestTiesToEvenAndTheRangeAfterRounding) {
  constexpr auto none16 = std::optional<std::int16_t>{};
  constexpr auto none32 = std::optional<std::int32_t>{};
  const RoundingCase cases[] = {
      {2.5, 2, 2},
      {3.5, 4, 4},
      {-2.5, -2, -2},
      {-0.5, 0, 0},
      {0.5, 0, 0},
      {1.5, 2, 2},
      {0.49999999999999994, 0, 0},
      {0.5000000000000001, 1, 1},
      {-0.0, 0, 0},
      {0x1p-1074, 0, 0},
      {32767.4, 32767, 32767},
      {32767.5, none16, 32768},
      {-32768.5, -32768, -32768},
      {-32769, none16, -32769},
      {2147483647.5, none16, none32},
      {2147483646.5, none16, 2147483646},
      {-2147483648.5, none16, -2147483648},
      {-2147483649.0, none16, none32},
      {1e16, none16, none32},
      {4503599627370497.0, none16, none32},  // 2^52 + 1
      {-1e300, none16, none32},
      {std::numeric_limits<double>::infinity(), none16, none32},
      {-std::numeric_limits<double>::infinity(), none16, none32},
      {std::numeric_limits<double>::quiet_NaN(), none16, none32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const auto r16 = c.r16 ? std::optional<std::int64_t>(*c.r16) : std::nullopt;
    const auto r32 = c.r32 ? std::optional<std::int64_t>(*c.r32) : std::nullopt;
    expect_rounding([](double x) { return round16(x); }, c.x, r16);
    expect_rounding([](double x) { return round32(x); }, c.x, r32);
  }
}

// Every whole number and half in a band around the 16-bit range, against exact integer reasoning.
TEST(IntegerRounding, HalvesAcrossTheSixteenBitRange) {
  for (std::int64_t twice = -2 * 32770; twice <= 2 * 32770; ++twice) {
    const double x = static_cast<double>(twice) / 2;
    // floor(x), then the even one of floor(x) and floor(x) + 1 for a half.
    const std::int64_t floor_value = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
    const bool half = twice % 2 != 0;
    const std::int64_t nearest = !half || floor_value % 2 == 0 ? floor_value : floor_value + 1;
    const bool fits = nearest >= -32768 && nearest <= 32767;
    SCOPED_TRACE(x);
    expect_rounding([](double v) { return round16(v); }, x,
                    fits ? std::optional<std::int64_t>(nearest) : std::nullopt);
    expect_rounding([](double v) { return round32(v); }, x, nearest);
  }
}

TEST(IntegerRounding, RaisesAtTheCallersPlace) {
  const std::source_location here = std::source_location::current();
  try {
    (void)round16(40000.0, here);
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.place(), place_of(here));
  }
}

TEST(IntegerToReal, IsExact) {
  EXPECT_EQ(integer_to_real(-32768), -32768.0);
  EXPECT_EQ(integer_to_real(32767), 32767.0);
  static_assert(integer_to_real(7) == 7.0);
}

struct RadixCase {
  std::int32_t v;
  const char* octal;
  const char* hexadecimal;
};

TEST(RadixText, DigitsOfTheUnsignedPattern) {
  const RadixCase cases[] = {
      {0, "0", "0"},
      {8, "10", "8"},
      {10, "12", "A"},
      {255, "377", "FF"},
      {2147483647, "17777777777", "7FFFFFFF"},
      {-1, "37777777777", "FFFFFFFF"},
      {-2147483648, "20000000000", "80000000"},
      {7, "7", "7"},
      {64, "100", "40"},
      {0x12345678, "2215053170", "12345678"},
      {-16, "37777777760", "FFFFFFF0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(octal_text(c.v), c.octal);
    EXPECT_EQ(hexadecimal_text(c.v), c.hexadecimal);
  }
}

// The texts read back through the reader's prefixes to the same value (none of these has a
// zero high half, which the reader would take as a 16-bit integer).
TEST(RadixText, ReadsBackWithThePrefixes) {
  const std::int32_t values[] = {0, 1, 255, 32767, 65536, 2147483647, -1, -2147483648, -65536};
  for (const std::int32_t v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(value_of_text("&H" + hexadecimal_text(v)), v);
    EXPECT_EQ(value_of_text("&O" + octal_text(v)), v);
  }
}

}  // namespace
}  // namespace quarvel::numtext
