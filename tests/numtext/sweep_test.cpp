// Seeded sweeps: the exponent estimate over every (biased exponent, top bits) pair, number to
// text and the reader over millions of random doubles and texts against independent exact
// computations, and, where long double is the 80-bit format, the arithmetic against it.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "big_integer.hpp"
#include "exact_halves.hpp"
#include "numtext/detail/digit_steps.hpp"
#include "numtext/detail/digits.hpp"
#include "numtext/detail/extended.hpp"
#include "numtext/detail/power_table.hpp"
#include "numtext/detail/scaling.hpp"
#include "numtext/numtext.hpp"
#include "reference.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::numtext {
namespace {

using testing::BigInteger;
using testing::Reference;

constexpr int shrink = quarvel::testing::sweep_shrink;

// ---- The exponent estimate -------------------------------------------------------------------

// t·2^E·2^-7 against c·10^f, all exact: returns the sign of the difference.
int compare_scaled(std::uint64_t t, int E, std::uint64_t c, int f,
                   const std::vector<BigInteger>& powers_of_ten) {
  BigInteger left(t);
  BigInteger right(c);
  const int two = E - 7;
  if (two >= 0)
    left = left << two;
  else
    right = right << -two;
  if (f >= 0)
    right = right * powers_of_ten[static_cast<std::size_t>(f)];
  else
    left = left * powers_of_ten[static_cast<std::size_t>(-f)];
  return compare(left, right);
}

// For every Double a = f·2^E with top bits t (t/128 <= f < (t+1)/128): 0.1 <= a/10^e < 1.07.
TEST(ExponentEstimate, BracketsEveryDouble) {
  std::vector<BigInteger> powers_of_ten;
  for (int m = 0; m <= 340; ++m) powers_of_ten.push_back(BigInteger::power_of_ten(m));
  // From the smallest subnormal 2^-1074 (biased 15309) to the largest binade 2^1023 (17406).
  for (int biased = 15309; biased <= 17406; ++biased) {
    const int E = biased - 16383;
    for (std::uint64_t t = 128; t <= 255; ++t) {
      const int e = detail::decimal_exponent_estimate(biased, static_cast<std::int32_t>(t));
      // 10 · t·2^E/128 >= 10^e
      ASSERT_GE(compare_scaled(10 * t, E, 1, e, powers_of_ten), 0) << biased << " " << t;
      // 100 · (t+1)·2^E/128 <= 107 · 10^e
      ASSERT_LE(compare_scaled(100 * (t + 1), E, 107, e, powers_of_ten), 0) << biased << " " << t;
    }
  }
}

// ---- Random doubles --------------------------------------------------------------------------

class Doubles {
 public:
  explicit Doubles(std::uint64_t seed) : random_(seed) {}
  double next() {
    switch (random_() % 6) {
      case 0: {  // any finite bit pattern
        double x;
        do x = std::bit_cast<double>(random_());
        while (!std::isfinite(x));
        return x;
      }
      case 1: {  // the binades near 1, where the program's numbers live
        const std::uint64_t bits =
            (random_() & 0x800FFFFFFFFFFFFFu) | ((1023 + random_() % 120 - 60) << 52);
        return std::bit_cast<double>(bits);
      }
      case 2: {  // short decimals, n × 10^k as the reader would make them
        const double n = static_cast<double>(random_() % 100000000000u);
        const int k = static_cast<int>(random_() % 40) - 20;
        return k >= 0 ? n * std::pow(10.0, k) : n / std::pow(10.0, -k);
      }
      case 3: {  // exact halves of the 16th digit: (2n+1)·5^j / 10^j with 17 digits
        const double x = testing::exact_half(random_, 1, 12);
        return random_() % 2 ? -x : x;
      }
      case 4: {  // a fraction pass: a short fraction times 8 or 16
        const double f = static_cast<double>(random_() % 10000000000000000u) / 1e16;
        return f * (random_() % 2 ? 8.0 : 16.0);
      }
      default: {  // neighbours of short decimals, one or two units away
        const double n = static_cast<double>(random_() % 1000000u) / 1000.0;
        std::uint64_t bits = std::bit_cast<std::uint64_t>(n);
        bits += random_() % 5;
        bits -= 2;
        return std::bit_cast<double>(bits);
      }
    }
  }

 private:
  std::mt19937_64 random_;
};

// The steps of number to text done again with exact integers and factors of their own.
detail::SignificantDigits reference_digits(double x) {
  const testing::Parts parts = testing::parts_of(x);
  Reference v = testing::round_reference(parts.significand, parts.power);  // exact
  std::int32_t e = detail::decimal_exponent_estimate(
      v.exponent + 16383, static_cast<std::int32_t>(v.significand >> 56));
  v = testing::reference_scale(v, -e);
  // Measured in units of 2^-68: v = significand·2^(exponent+5), the bias 922·2^4.
  auto in_units = [](const Reference& r) { return BigInteger(r.significand) << (r.exponent + 5); };
  const BigInteger bias = BigInteger(922) << 4;
  if (!(in_units(v) + bias < BigInteger::power_of_two(68))) {
    ++e;
    v = testing::reference_product(v, testing::reference_power_of_ten(-1));
  }
  const BigInteger d = ((in_units(v) + bias) * BigInteger::power_of_ten(16)) >> 68;
  std::uint64_t digits = d.low64();
  std::int32_t count = 16;
  while (digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  return {digits, count, e - count};
}

// Digits and power of ten of a number text, with its form checked against the rules.
struct ParsedText {
  std::uint64_t digits = 0;
  std::int32_t count = 0;
  std::int32_t exponent = 0;
  bool ok = false;
};
ParsedText parse_number_text(const std::string& t) {
  ParsedText r;
  if (t.size() < 2 || (t[0] != ' ' && t[0] != '-')) return r;
  const std::size_t d = t.find('D');
  std::string body = t.substr(1, d == std::string::npos ? std::string::npos : d - 1);
  int power = 0;
  if (d != std::string::npos) {
    const std::string x = t.substr(d + 1);
    if (x.size() < 3 || x.size() > 4 || (x[0] != '+' && x[0] != '-')) return r;
    power = std::stoi(x.substr(1));
    if ((x.size() == 4) != (power >= 100)) return r;
    if (x[0] == '-') power = -power;
    // One digit, then the point and more digits only if there are any.
    if (body.empty() || body[0] < '1' || body[0] > '9') return r;
    if (body.size() > 1 && (body[1] != '.' || body.size() == 2)) return r;
  }
  const std::size_t point = body.find('.');
  std::string all = body;
  int after = 0;
  if (point != std::string::npos) {
    all.erase(point, 1);
    after = static_cast<int>(body.size() - point - 1);
    if (point > 0 && body[0] == '0') return r;  // no "0" before the point
    if (body.back() == '0') return r;           // no trailing zero after the point
  }
  if (d != std::string::npos) power -= static_cast<int>(all.size()) - 1 - after;
  std::size_t first = all.find_first_not_of('0');
  if (first == std::string::npos) {
    r.ok = all == "0" && point == std::string::npos && d == std::string::npos;
    r.count = 1;
    return r;
  }
  if (first != 0 && point == std::string::npos) return r;
  all = all.substr(first);
  int k = power - after;
  while (all.back() == '0') {
    all.pop_back();
    ++k;
  }
  if (all.size() > 16) return r;
  r.digits = std::stoull(all);
  r.count = static_cast<std::int32_t>(all.size());
  r.exponent = k;
  // Fixed form exactly when the last digit stands at most 16 places after the point and at
  // most 16 digits stand before it.
  const bool fixed = k >= -16 && r.count + k <= 16;
  r.ok = fixed == (d == std::string::npos);
  return r;
}

// Correctly rounded 16 digits from std::to_chars, and whether the exact value lies within
// a hundredth of a unit of the 16th digit from the half, where the bias and the roundings of the
// scaling (a few thousandths of a unit at most) decide instead; there the exact model checks.
struct CorrectDigits {
  detail::SignificantDigits s;
  bool near_half;
};
CorrectDigits correct_digits(double x) {
  char buffer[64];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                         std::chars_format::scientific, 15);
  *r.ptr = '\0';
  std::uint64_t digits = static_cast<std::uint64_t>(buffer[0] - '0');
  for (int i = 2; i <= 16; ++i) digits = digits * 10 + static_cast<std::uint64_t>(buffer[i] - '0');
  const int power = std::atoi(buffer + 18);
  std::int32_t count = 16;
  while (digits % 10 == 0) {
    digits /= 10;
    --count;
  }
  r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific,
                    24);
  std::uint64_t rest = 0;
  for (int i = 17; i <= 25; ++i) rest = rest * 10 + static_cast<std::uint64_t>(buffer[i] - '0');
  const bool near_half = rest > 500000000u - 10000000u && rest < 500000000u + 10000000u;
  return {{digits, count, power - count + 1}, near_half};
}

TEST(NumberToTextSweep, SixteenCorrectDigitsAwayFromTheHalfAndTheTextReadsBack) {
  Doubles doubles(1);
  const int count = 2'000'000 / shrink;
  int near_half = 0;
  for (int i = 0; i < count; ++i) {
    const double x = doubles.next();
    if (x == 0) continue;
    const std::string text = number_to_text(x);
    const detail::SignificantDigits s = detail::significant_digits(x);
    const CorrectDigits c = correct_digits(x);
    if (c.near_half) {
      ++near_half;
      const detail::SignificantDigits r = reference_digits(x);
      ASSERT_EQ(s.digits, r.digits) << std::hexfloat << x;
      ASSERT_EQ(s.exponent, r.exponent) << std::hexfloat << x;
    } else {
      ASSERT_EQ(s.digits, c.s.digits) << std::hexfloat << x << " " << text;
      ASSERT_EQ(s.count, c.s.count) << std::hexfloat << x;
      ASSERT_EQ(s.exponent, c.s.exponent) << std::hexfloat << x;
    }
    const ParsedText parsed = parse_number_text(text);
    ASSERT_TRUE(parsed.ok) << text;
    ASSERT_EQ(parsed.digits, s.digits) << text;
    ASSERT_EQ(parsed.exponent, s.exponent) << text;
    ASSERT_EQ(text[0] == '-', std::signbit(x)) << text;
    ASSERT_EQ(number_to_text(value_of_text(text)), text) << std::hexfloat << x;
  }
  // The generator makes exact halves on purpose; the sweep must have met them.
  EXPECT_GT(near_half, count / 20);
}

TEST(NumberToTextSweep, DigitsMatchTheExactModelOfTheSteps) {
  Doubles doubles(2);
  const int count = 200'000 / shrink;
  for (int i = 0; i < count; ++i) {
    const double x = doubles.next();
    if (x == 0) continue;
    const detail::SignificantDigits s = detail::significant_digits(x);
    const detail::SignificantDigits r = reference_digits(x);
    ASSERT_EQ(s.digits, r.digits) << std::hexfloat << x;
    ASSERT_EQ(s.count, r.count) << std::hexfloat << x;
    ASSERT_EQ(s.exponent, r.exponent) << std::hexfloat << x;
  }
}

// The 16-digit step read back through the reader's core, without the text between them, gives
// what reading the number text gives: the same bits, or the same error (the text of a Double at
// the top of the range lies past the overflow bound). For a number text in fixed form with a
// point, the digits after the point read through the core give what reading the text from the
// point on gives, as the fraction passes of the conversion read them.
TEST(DigitsWithoutTextSweep, TheCoreOnTheSixteenDigitsReadsAsTheNumberText) {
  Doubles doubles(6);
  const int count = quarvel::testing::sweep_cases(4'000'000);
  int overflows = 0;
  int split = 0;
  for (int i = 0; i < count; ++i) {
    const double x = doubles.next();
    const SixteenDigits s = sixteen_digits(x);
    const DecimalNumber digits{s.digits * 100, s.digits == 0 ? 0 : 18, s.point,
                               std::signbit(x) && s.digits != 0};
    const std::string text = number_to_text(x);
    std::optional<std::uint64_t> direct;
    std::optional<std::uint64_t> read;
    try {
      direct = std::bit_cast<std::uint64_t>(decimal_value(digits));
    } catch (const RunTimeError& e) {
      ASSERT_EQ(e.number(), error::overflow);
    }
    try {
      read = std::bit_cast<std::uint64_t>(value_of_text(text));
    } catch (const RunTimeError& e) {
      ASSERT_EQ(e.number(), error::overflow);
      ++overflows;
    }
    ASSERT_EQ(direct, read) << std::hexfloat << x << " " << text;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.find('D') != std::string::npos || s.point < 1) continue;
    // The digits after the first point digits, and how many places they take.
    std::uint64_t after = s.digits;
    std::uint64_t unit = 1;
    for (int k = s.point; k < 16; ++k) unit *= 10;
    after %= unit;
    const int places = 16 - s.point;
    int length = 0;
    for (std::uint64_t m = after; m != 0; m /= 10) ++length;
    const DecimalNumber tail{after, length, length - places, false};
    ASSERT_EQ(std::bit_cast<std::uint64_t>(decimal_value(tail)),
              std::bit_cast<std::uint64_t>(value_of_text(text.substr(point))))
        << std::hexfloat << x << " " << text;
    ++split;
  }
  // Only the few largest Doubles overflow; the generator meets them among its bit patterns.
  EXPECT_LT(overflows, count / 1000 + 1);
  EXPECT_GT(split, count / 10);
}

// ---- Random texts ----------------------------------------------------------------------------

struct RandomText {
  std::string text;
  std::string significant;  // the significant digits written
  int q;
  int exponent;  // as written, before the limit of ±32767
  bool negative;
};

RandomText random_text(std::mt19937_64& random) {
  RandomText r;
  const int n = 1 + static_cast<int>(random() % 24);
  r.significant.push_back(static_cast<char>('1' + random() % 9));
  for (int i = 1; i < n; ++i) r.significant.push_back(static_cast<char>('0' + random() % 10));
  r.negative = random() % 2 == 0;
  auto blank = [&random]() -> std::string {
    return random() % 8 == 0 ? std::string(1, " \t\r\n"[random() % 4]) : std::string();
  };
  std::string t = r.negative ? "-" : (random() % 4 == 0 ? "+" : "");
  t += blank();
  t += std::string(random() % 3, '0');
  const int p =
      static_cast<int>(random() % static_cast<std::uint64_t>(n + 1));  // digits before the point
  const bool point = p < n || random() % 2 == 0;
  const int zeros = p == 0 ? static_cast<int>(random() % 30) : 0;
  t += r.significant.substr(0, static_cast<std::size_t>(p));
  t += blank();
  if (point) t += ".";
  t += std::string(static_cast<std::size_t>(zeros), '0');
  t += r.significant.substr(static_cast<std::size_t>(p));
  r.q = p > 0 ? p : -zeros;
  r.exponent = 0;
  if (random() % 3 != 0) {
    t += blank();
    t += "EeDd"[random() % 4];
    const std::uint64_t kind = random() % 50;
    r.exponent = kind == 0 ? static_cast<int>(random() % 100000) : static_cast<int>(random() % 340);
    const bool minus = random() % 2 == 0;
    t += minus ? "-" : (random() % 2 ? "+" : "");
    t += blank();
    t += std::string(random() % 2, '0') + std::to_string(r.exponent);
    if (minus) r.exponent = -r.exponent;
  }
  r.text = t;
  return r;
}

std::optional<double> reference_value(const RandomText& r) {
  std::string m = r.significant.substr(0, 18);
  m.resize(18, '0');
  const int x = std::clamp(r.exponent, -32767, 32767);
  const int j = std::clamp(r.q + x - 18, -346, 314);
  const Reference a = testing::round_reference(BigInteger(std::stoull(m)), 0);
  const std::optional<double> v = testing::reference_to_double(testing::reference_scale(a, j));
  if (v && r.negative) return -*v;
  return v;
}

TEST(ValueOfTextSweep, EqualsTheExactModelOfEighteenDigits) {
  std::mt19937_64 random(3);
  const int count = 300'000 / shrink;
  int overflows = 0;
  for (int i = 0; i < count; ++i) {
    const RandomText r = random_text(random);
    const std::optional<double> expected = reference_value(r);
    ScanResult got{};
    try {
      got = scan_number(r.text);
    } catch (const RunTimeError& e) {
      ASSERT_FALSE(expected.has_value()) << "[" << r.text << "] raised " << e.number();
      ASSERT_EQ(e.number(), error::overflow);
      ++overflows;
      continue;
    }
    ASSERT_TRUE(expected.has_value()) << "[" << r.text << "] gave " << got.value;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(*expected))
        << "[" << r.text << "]";
    ASSERT_EQ(got.next, r.text.size()) << "[" << r.text << "]";
    // Within one unit of the correctly rounded value of the 18 digits read.
    if (std::isnormal(got.value)) {
      const std::string cut = "0." + r.significant.substr(0, 18) + "e" +
                              std::to_string(r.q + std::clamp(r.exponent, -32767, 32767));
      double nearest = 0;
      std::from_chars(cut.data(), cut.data() + cut.size(), nearest);
      const auto a = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(std::fabs(got.value)));
      const auto b = static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(nearest));
      ASSERT_LE(std::llabs(a - b), 1) << "[" << r.text << "]";
    }
  }
  EXPECT_GT(overflows, 0);
}

// ---- long double, where it is the 80-bit format ----------------------------------------------

TEST(LongDoubleSweep, ArithmeticMatchesTheEightyBitFormat) {
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
  std::mt19937_64 random(4);
  auto operand = [&random]() {
    std::uint64_t bits = random();
    if (random() % 4 != 0)
      bits = (bits & 0x800FFFFFFFFFFFFFu) | ((1023 + random() % 60 - 30) << 52);
    if (random() % 32 == 0) bits &= 0x800FFFFFFFFFFFFFu;
    const double x = std::bit_cast<double>(bits);
    return std::isfinite(x) ? x : 3.0;
  };
  auto same = [](double got, double expected) {
    return std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected);
  };
  const int count = 2'000'000 / shrink;
  for (int i = 0; i < count; ++i) {
    const double a = operand();
    const double b = operand();
    const volatile long double la = a;
    const volatile long double lb = b;
    const auto expect = [&](const char* what, double expected, auto op) {
      if (std::isinf(expected)) {
        try {
          (void)op();
          FAIL() << what << " no error for " << std::hexfloat << a << ", " << b;
        } catch (const RunTimeError& e) {
          ASSERT_EQ(e.number(), error::overflow);
        }
      } else {
        const double got = op();
        ASSERT_TRUE(same(got, expected)) << what << " " << std::hexfloat << a << ", " << b;
      }
    };
    expect("product", static_cast<double>(la * lb), [&] { return multiply(a, b); });
    expect("sum", static_cast<double>(la + lb), [&] { return add(a, b); });
    expect("difference", static_cast<double>(la - lb), [&] { return subtract(a, b); });
    const float single = static_cast<float>(a);
    if (std::isinf(single)) {
      EXPECT_THROW((void)to_single(a), RunTimeError);
    } else {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(to_single(a)), std::bit_cast<std::uint32_t>(single));
    }
  }
#else
  GTEST_SKIP() << "long double is not the 80-bit format here";
#endif
}

TEST(LongDoubleSweep, ProductsAndScalingMatchTheEightyBitFormat) {
#if defined(__x86_64__) && LDBL_MANT_DIG == 64
  std::mt19937_64 random(5);
  using detail::Extended;
  auto as_long_double = [](const Extended& x) {
    const long double v = std::ldexp(static_cast<long double>(x.significand), x.exponent - 63);
    return x.negative ? -v : v;
  };
  const int count = 2'000'000 / shrink;
  for (int i = 0; i < count; ++i) {
    const Extended a{random() | (std::uint64_t{1} << 63),
                     static_cast<std::int32_t>(random() % 2000) - 1000, random() % 2 == 0};
    const Extended b{random() | (std::uint64_t{1} << 63),
                     static_cast<std::int32_t>(random() % 2000) - 1000, random() % 2 == 0};
    const volatile long double la = as_long_double(a);
    const volatile long double lb = as_long_double(b);
    const long double lp = la * lb;
    ASSERT_EQ(as_long_double(detail::product(a, b)), lp);
    // The Double and Single stored from an extended value.
    const double d = static_cast<double>(la);
    const detail::StoredDouble sd = detail::store_double(a);
    ASSERT_EQ(sd.overflow, std::isinf(d));
    if (!sd.overflow) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(sd.value), std::bit_cast<std::uint64_t>(d));
    }
    if (i % 8 == 0) {
      // The chain of factors, multiplied in long double.
      const int j = static_cast<int>(random() % 767) - 383;
      const Extended m = detail::from_integer(random() | 1);
      long double v = as_long_double(m);
      const int magnitude = j < 0 ? -j : j;
      for (const int part : {magnitude % 8, 8 * ((magnitude / 8) % 8), 64 * (magnitude / 64)}) {
        if (part == 0) continue;
        for (const auto& row : detail::power_table) {
          if (row.power == (j < 0 ? -part : part)) {
            volatile long double factor =
                as_long_double(Extended{row.significand, row.exponent, false});
            v = v * factor;
          }
        }
      }
      ASSERT_EQ(as_long_double(detail::scale_by_power_of_ten(m, j)), v) << j;
    }
  }
#else
  GTEST_SKIP() << "long double is not the 80-bit format here";
#endif
}

}  // namespace
}  // namespace quarvel::numtext
