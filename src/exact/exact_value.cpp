#include "exact/detail/exact_value.hpp"

#include <gmp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <source_location>

#include "errors/invariant.hpp"
#include "errors/run_time_error.hpp"
#include "exact/detail/integer.hpp"
#include "exact/exact.hpp"

namespace quarvel::exact::detail {

namespace {

// k below 2^64 always fits GMP's counts: unsigned long is 64 bits on every target (LP64).
static_assert(sizeof(unsigned long) == sizeof(std::uint64_t));

// The digits × 10^-k with k > 0, the common factors cancelled. The digits end in a digit other
// than 0, so 2 and 5 do not both divide them: at most one of the two factors cancels.
void reduce(Value& value, char last_digit, std::uint64_t k) {
  value.twos = k;
  value.fives = k;
  mpz_ptr n = value.numerator.get();
  if ((last_digit - '0') % 2 == 0) {
    const std::uint64_t twos = std::min<std::uint64_t>(mpz_scan1(n, 0), k);
    mpz_fdiv_q_2exp(n, n, twos);
    value.twos -= twos;
  } else if (last_digit == '5') {
    Integer five;
    mpz_set_ui(five.get(), 5);
    const std::uint64_t fives = mpz_remove(n, n, five.get());
    // More factors 5 than the denominator has: those beyond it go back.
    if (fives > k) {
      Integer power;
      mpz_ui_pow_ui(power.get(), 5, fives - k);
      mpz_mul(n, n, power.get());
    }
    value.fives -= std::min(fives, k);
  }
}

}  // namespace

Value value_of(const Number& number) {
  Value value;
  if (number.digits.empty()) return value;
  value.negative = number.negative;
  mpz_ptr n = value.numerator.get();
  const int read = mpz_set_str(n, number.digits.c_str(), number.radix);
  QUARVEL_ASSERT(read == 0);
  if (number.radix != 10 || number.exponent == 0) return value;
  if (number.exponent > 0) {
    Integer power;
    mpz_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(number.exponent));
    mpz_mul(n, n, power.get());
    return value;
  }
  reduce(value, number.digits.back(), static_cast<std::uint64_t>(-number.exponent));
  return value;
}

Integer denominator(const Value& value) {
  Integer q;
  mpz_ui_pow_ui(q.get(), 5, value.fives);
  mpz_mul_2exp(q.get(), q.get(), value.twos);
  return q;
}

void apply_width(Value& value, const Integer& denominator, std::size_t bits,
                 const std::source_location& where) {
  Integer bound;
  mpz_ptr n = value.numerator.get();
  if (value.negative) {
    // -2^(bits-1) ≤ x, that is n ≤ 2^(bits-1) · q.
    mpz_mul_2exp(bound.get(), denominator.get(), bits - 1);
    if (mpz_cmp(n, bound.get()) > 0) raise(error::overflow, where);
    mpz_mul_2exp(bound.get(), bound.get(), 1);
    mpz_sub(n, bound.get(), n);
    value.negative = false;
    return;
  }
  mpz_mul_2exp(bound.get(), denominator.get(), bits);
  if (mpz_cmp(n, bound.get()) >= 0) raise(error::overflow, where);
}

}  // namespace quarvel::exact::detail
