// The shape of an expansion from its denominator alone, held to the reference's long division,
// which follows the remainders until one comes back; and the period's saturation, checked in
// exact arithmetic.
#include "exact/detail/expansion.hpp"

#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "exact/reference.hpp"

namespace quarvel::exact {
namespace {

// The pre-period and period of a reference fraction text: digits, then "(period)" or nothing.
detail::Expansion shape_of(const std::string& digits) {
  const auto open = digits.find('(');
  if (open == std::string::npos) return {digits.size(), 0};
  return {open, digits.size() - open - 2};
}

TEST(ExpansionShape, EqualsTheRemaindersOfLongDivision) {
  constexpr std::uint64_t max_twos = 24;
  constexpr std::uint64_t max_fives = 5;  // periods up to 4 · 5^4 = 2500 digits
  constexpr std::size_t limit = 3000;
  for (std::uint64_t twos = 0; twos <= max_twos; ++twos) {
    for (std::uint64_t fives = 0; fives <= max_fives; ++fives) {
      if (twos == 0 && fives == 0) continue;
      testing::Whole q, power, r;
      mpz_ui_pow_ui(power.get(), 5, fives);
      mpz_mul_2exp(q.get(), power.get(), twos);
      for (const unsigned s : {1u, 3u, 4u}) {
        const detail::Expansion shape = detail::expansion(twos, fives, s);
        // Any numerator prime to the denominator has the same shape: the least and the greatest.
        for (const bool greatest : {false, true}) {
          mpz_set_ui(r.get(), 1);
          if (greatest) mpz_sub_ui(r.get(), q.get(), 1);
          const std::string digits = testing::fraction_digits(r.get(), q.get(), 1ul << s, limit);
          ASSERT_EQ(digits.find("..."), std::string::npos);
          const detail::Expansion walked = shape_of(digits);
          EXPECT_EQ(shape.pre_period, walked.pre_period)
              << "2^" << twos << " 5^" << fives << " base 2^" << s;
          EXPECT_EQ(shape.period, walked.period)
              << "2^" << twos << " 5^" << fives << " base 2^" << s;
        }
      }
    }
  }
}

TEST(ExpansionShape, PeriodsPastTheCeilingSaturate) {
  // The exact periods 4 · 5^(f-1) and 5^(f-1), and the ceiling where they pass it.
  testing::Whole ceiling;
  mpz_ui_pow_ui(ceiling.get(), 2, 62);
  ASSERT_EQ(mpz_get_ui(ceiling.get()), detail::period_ceiling);
  for (std::uint64_t fives = 1; fives <= 40; ++fives) {
    for (const unsigned s : {1u, 3u, 4u}) {
      testing::Whole exact;
      mpz_ui_pow_ui(exact.get(), 5, fives - 1);
      if (s != 4) mpz_mul_ui(exact.get(), exact.get(), 4);
      const std::uint64_t period = detail::expansion(7, fives, s).period;
      if (mpz_cmp(exact.get(), ceiling.get()) >= 0) {
        EXPECT_EQ(period, detail::period_ceiling) << "5^" << fives << " base 2^" << s;
      } else {
        EXPECT_EQ(period, mpz_get_ui(exact.get())) << "5^" << fives << " base 2^" << s;
      }
    }
  }
  EXPECT_EQ(detail::expansion(0, 1'000'000'000, 1).period, detail::period_ceiling);
  EXPECT_EQ(detail::expansion(1'000'000'001, 0, 3).pre_period, 333'333'334u);
}

}  // namespace
}  // namespace quarvel::exact
