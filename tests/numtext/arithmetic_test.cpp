// The arithmetic environment: the exact result rounded to 64 bits, then to Double or Single, and
// error 6 for a result beyond the stored range or an operand that is not a finite number.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "numtext/numtext.hpp"
#include "reference.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::numtext {
namespace {

void expect_overflow(double (*op)(double, double, const std::source_location&), double a,
                     double b) {
  try {
    (void)op(a, b, std::source_location::current());
    ADD_FAILURE() << "no error for " << a << ", " << b;
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::overflow);
  }
}

// (1 + 2^-26) × (1 + 2^-27 − 2^-52) = C − 2^-53 − 2^-78 with C = 1 + 2^-26 + 2^-27: just below
// the half between C − 2^-52 and C. Rounded once it gives C − 2^-52; rounded to 64 bits first
// it is exactly that half, which then goes to the even C.
TEST(Arithmetic, ProductsAreRoundedTwice) {
  const double a = 0x1.0000004p+0;
  const double b = 0x1.0000001ffffffp+0;
  EXPECT_EQ(multiply(a, b), 0x1.0000006p+0);
  EXPECT_EQ(std::fma(a, b, 0.0), 0x1.0000005ffffffp+0);  // the once-rounded product
}

// 1 + (2^-53 + 2^-80): the 64-bit sum is 1 + 2^-53, a tie that goes to 1.
TEST(Arithmetic, SumsAreRoundedTwice) {
  EXPECT_EQ(add(1.0, 0x1p-53 + 0x1p-80), 1.0);
  EXPECT_EQ(subtract(1.0, -(0x1p-53 + 0x1p-80)), 1.0);
  EXPECT_EQ(add(1.0, 0x1p-53 + 0x1p-62), 1 + 0x1p-52);
}

TEST(Arithmetic, SignsAndZeros) {
  EXPECT_FALSE(std::signbit(subtract(5.0, 5.0)));
  EXPECT_TRUE(std::signbit(add(-0.0, -0.0)));
  EXPECT_FALSE(std::signbit(add(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(subtract(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(multiply(-0.0, 3.0)));
  EXPECT_EQ(subtract(0.25, 1.0), -0.75);
  EXPECT_EQ(add(-3.0, 1.0), -2.0);
  EXPECT_EQ(multiply(-2.5, 4.0), -10.0);
  EXPECT_EQ(add(DBL_MAX, -DBL_MAX), 0.0);
}

TEST(Arithmetic, OverflowRaisesSix) {
  expect_overflow(multiply, DBL_MAX, 1 + 0x1p-52);
  expect_overflow(multiply, 0x1p1000, 0x1p24);
  expect_overflow(multiply, -0x1p1000, 0x1p24);
  expect_overflow(add, DBL_MAX, 0x1p970);  // exactly the bound: the tie goes up
  expect_overflow(subtract, -DBL_MAX, DBL_MAX);
  expect_overflow(multiply, std::numeric_limits<double>::infinity(), 1.0);
  expect_overflow(add, std::numeric_limits<double>::quiet_NaN(), 1.0);
  EXPECT_EQ(add(DBL_MAX, 0x1p969), DBL_MAX);
  // 2^917 below the bound: the 64-bit sum is the bound itself, so this overflows too.
  expect_overflow(add, DBL_MAX, 0x1.fffffffffffffp969);
  EXPECT_EQ(multiply(DBL_MAX, 1.0), DBL_MAX);
}

TEST(Arithmetic, UnderflowIsSilent) {
  EXPECT_EQ(multiply(0x1p-1000, 0x1p-74), 0x1p-1074);
  EXPECT_EQ(multiply(0x1p-1000, 0x1p-75), 0.0);  // a tie with zero
  EXPECT_EQ(multiply(0x1p-1000, 0x1.8p-75), 0x1p-1074);
  EXPECT_EQ(multiply(0x1p-1074, 0.5), 0.0);
  EXPECT_EQ(subtract(0x1p-1022, 0x1.0000000000001p-1022), -0x1p-1074);
}

TEST(Arithmetic, ToSingle) {
  EXPECT_EQ(to_single(0.1), 0.1f);
  EXPECT_EQ(to_single(16.0), 16.0f);
  EXPECT_EQ(to_single(1 + 0x1p-24), 1.0f);
  EXPECT_EQ(to_single(0x1p-150), 0.0f);
  EXPECT_EQ(to_single(-0x1p-149), -0x1p-149f);
  EXPECT_EQ(to_single(0x1.fffffefffffffp+127), FLT_MAX);
  EXPECT_THROW((void)to_single(0x1.ffffffp+127), RunTimeError);
  EXPECT_THROW((void)to_single(-1e39), RunTimeError);
  EXPECT_THROW((void)to_single(std::numeric_limits<double>::infinity()), RunTimeError);
}

// The same operations against the exact big-integer model on seeded random operands: this runs
// on every platform, whatever long double is there.
TEST(Arithmetic, MatchesTheExactModel) {
  constexpr int count = quarvel::testing::sweep_cases(50000);
  std::mt19937_64 random(7);
  auto operand = [&random]() {
    // Mostly nearby exponents, so that sums carry and cancel; some from the whole range.
    std::uint64_t bits = random();
    if (random() % 4 != 0) {
      bits = (bits & 0x800FFFFFFFFFFFFFu) | ((1023 + random() % 40 - 20) << 52);
    }
    if (random() % 16 == 0) bits &= ~(std::uint64_t{0x7FF} << 52);  // subnormal
    double x = std::bit_cast<double>(bits);
    return std::isfinite(x) ? x : 1.5;
  };
  for (int i = 0; i < count; ++i) {
    const double a = operand();
    const double b = operand();
    const std::optional<double> p = testing::reference_multiply(a, b);
    const std::optional<double> s = testing::reference_add(a, b);
    const std::optional<double> d = testing::reference_add(a, -b);
    const std::optional<double> f = testing::reference_to_single(a);
    auto check = [&](const char* what, auto op, std::optional<double> expected) {
      try {
        const double got = op();
        ASSERT_TRUE(expected.has_value()) << what << " no error for " << a << ", " << b;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(*expected))
            << what << " of " << std::hexfloat << a << " and " << b;
      } catch (const RunTimeError&) {
        ASSERT_FALSE(expected.has_value()) << what << " raised for " << a << ", " << b;
      }
    };
    check(
        "product", [&] { return multiply(a, b); }, p);
    check(
        "sum", [&] { return add(a, b); }, s);
    check(
        "difference", [&] { return subtract(a, b); }, d);
    check(
        "single", [&] { return static_cast<double>(to_single(a)); }, f);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace quarvel::numtext
