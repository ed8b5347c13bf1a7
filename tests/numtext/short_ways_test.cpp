// The inline rounding, Single storing and product take their own way for the exact cases (whole
// numbers in range, values that are Singles already, products by powers of two from 1 up) and
// leave every other operand to the general steps. Both ways must agree bit for bit, in the error
// raised and in the place it names.
#include "numtext/detail/short_ways.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <source_location>
#include <string_view>
#include <vector>

#include "errors/run_time_error.hpp"
#include "numtext/numtext.hpp"
#include "short_texts.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::numtext {
namespace {

constexpr int random_count = quarvel::testing::sweep_cases(200000);

// The bits of a result, or the place of the error it raised.
struct Outcome {
  std::optional<std::uint64_t> bits;
  FailingPlace place{};
  int error = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  if (o.bits) {
    *out << std::hexfloat << std::bit_cast<double>(*o.bits);
  } else {
    *out << "error " << o.error << " at " << o.place.segment << ":" << o.place.offset;
  }
}

template <class Op>
Outcome outcome_of(Op op) {
  try {
    return {std::bit_cast<std::uint64_t>(static_cast<double>(op())), {}, 0};
  } catch (const RunTimeError& e) {
    return {std::nullopt, e.place(), e.number()};
  }
}

// Doubles of every shape: zeros, subnormals, normals over the whole range and near 1, whole
// numbers and halves, infinities and a not-a-number.
std::vector<double> edge_operands() {
  return {0.0,
          -0.0,
          0x1p-1074,
          -0x1p-1074,
          0x1p-1022,
          0x0.fffffffffffffp-1022,
          DBL_MAX,
          -DBL_MAX,
          std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity(),
          std::numeric_limits<double>::quiet_NaN(),
          FLT_MAX,
          0x1.fffffefffffffp+127,
          0x1.ffffffp+127,
          FLT_MIN,
          FLT_MIN / 2,
          0x1p-149,
          0x1p-150,
          1.0,
          -1.0,
          0.5,
          32767.0,
          32767.5,
          32768.0,
          -32768.0,
          -32768.5,
          -32769.0,
          0x1.fffffffffffffp+14,
          0x1p15 - 0x1p-38,
          16.0,
          15.999999999999998,
          0x1.8p-1022,
          0x1p-1021,
          0x1.fffffffffffffp+1023 / 8,
          0x1p+1020};
}

std::vector<double> operands() {
  std::vector<double> v = edge_operands();
  std::mt19937_64 random(2024);
  for (int i = 0; i < random_count; ++i) {
    switch (i % 5) {
      case 0:
        v.push_back(std::bit_cast<double>(random()));
        break;
      case 1:  // a Single, or one bit past it
        v.push_back(
            static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(random()))) +
            ((random() & 1) ? 0.0 : 0x1p-40));
        break;
      case 2:
        v.push_back(static_cast<double>(static_cast<std::int64_t>(random() % 80000) - 40000) / 4);
        break;
      case 3: {
        const std::uint64_t bits =
            (random() & 0x800FFFFFFFFFFFFFu) | ((1023 + random() % 40 - 20) << 52);
        v.push_back(std::bit_cast<double>(bits));
        break;
      }
      default:
        v.push_back(std::bit_cast<double>(random() & 0x800FFFFFFFFFFFFFu));
        break;  // subnormal
    }
  }
  return v;
}

TEST(ShortWays, Round16AgreesWithTheGeneralRounding) {
  const auto where = std::source_location::current();
  std::vector<double> xs = operands();
  for (int quarter = -4 * 33000; quarter <= 4 * 33000; ++quarter) xs.push_back(quarter / 4.0);
  for (const double x : xs) {
    const Outcome with_short_way = outcome_of([&] { return round16(x, where); });
    const Outcome general = outcome_of([&] { return detail::round16_general(x, where); });
    ASSERT_EQ(with_short_way, general) << std::hexfloat << x;
  }
}

TEST(ShortWays, ToSingleAgreesWithTheGeneralStoring) {
  const auto where = std::source_location::current();
  for (const double x : operands()) {
    const Outcome with_short_way = outcome_of([&] { return to_single(x, where); });
    const Outcome general = outcome_of([&] { return detail::to_single_general(x, where); });
    ASSERT_EQ(with_short_way, general) << std::hexfloat << x;
  }
}

// Powers of two from 2^-3 to 2^1100 of both signs (2^1024 and more are infinities), and others.
TEST(ShortWays, MultiplyAgreesWithTheExtendedProduct) {
  const auto where = std::source_location::current();
  std::vector<double> multipliers = {3.0,
                                     1.5,
                                     -0.75,
                                     0.0,
                                     -0.0,
                                     0x1p-1074,
                                     std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN()};
  for (int k = -3; k <= 1100; ++k) {
    multipliers.push_back(std::ldexp(1.0, k));
    multipliers.push_back(-std::ldexp(1.0, k));
  }
  for (const double a : edge_operands()) {
    for (const double b : multipliers) {
      const Outcome with_short_way = outcome_of([&] { return multiply(a, b, where); });
      const Outcome general = outcome_of([&] { return detail::multiply_general(a, b, where); });
      ASSERT_EQ(with_short_way, general) << std::hexfloat << a << " × " << b;
    }
  }
  const std::vector<double> xs = operands();
  std::mt19937_64 random(99);
  for (std::size_t i = 0; i < xs.size(); ++i) {
    // Every operand with 8 and 16, the multipliers of the conversion, and with two others.
    for (const double b : {8.0, 16.0, multipliers[random() % multipliers.size()],
                           multipliers[random() % multipliers.size()]}) {
      const double a = xs[i];
      const Outcome with_short_way = outcome_of([&] { return multiply(a, b, where); });
      const Outcome general = outcome_of([&] { return detail::multiply_general(a, b, where); });
      ASSERT_EQ(with_short_way, general) << std::hexfloat << a << " × " << b;
    }
  }
}

// Every text of one or two bytes: the value of a text takes its own way for one or two digits,
// and must agree with reading the text through scan number in value, sign of zero and error.
TEST(ShortWays, ValueOfShortTextsAgreesWithTheScan) {
  const auto where = std::source_location::current();
  const auto check = [&](std::string_view text) {
    const Outcome with_short_way = outcome_of([&] { return value_of_text(text, where); });
    const Outcome general = outcome_of([&] { return scan_number(text, 0, where).value; });
    ASSERT_EQ(with_short_way, general) << "text of " << text.size() << " bytes: " << text;
  };
  testing::for_every_text_of_one_or_two_bytes(check);
  if (HasFatalFailure()) return;
  EXPECT_EQ(value_of_text("7"), 7.0);
  EXPECT_EQ(value_of_text("15"), 15.0);
  EXPECT_FALSE(std::signbit(value_of_text("00")));
}

}  // namespace
}  // namespace quarvel::numtext
