// The shape of a fraction's expansion in base 2^s: how many digits stand before its period and
// how long the period is, from the fraction's denominator alone, without walking its digits.
#pragma once

#include <cstdint>

namespace quarvel::exact::detail {

struct Expansion {
  std::uint64_t pre_period = 0;  // the digits before the period
  std::uint64_t period = 0;      // the digits of one period; 0 when the expansion ends
};

// A period at least this long is held as this: longer than any fraction digit limit.
inline constexpr std::uint64_t period_ceiling = std::uint64_t{1} << 62;

// The figures the shape rests on, for the base 2 and the prime 5 of a decimal denominator.
inline constexpr unsigned order_of_two_modulo_five = 4;  // 2, 4, 3, 1
inline constexpr std::uint64_t two_to_the_order = std::uint64_t{1} << order_of_two_modulo_five;
static_assert(two_to_the_order % 5 == 1 && (std::uint64_t{1} << 1) % 5 != 1 &&
              (std::uint64_t{1} << 2) % 5 != 1 && (std::uint64_t{1} << 3) % 5 != 1);
// 5 divides 2^4 - 1 = 15 exactly once: the lifting of the exponent below starts from 1.
static_assert((two_to_the_order - 1) % 5 == 0 && (two_to_the_order - 1) % 25 != 0);

constexpr unsigned greatest_common_divisor(unsigned x, unsigned y) {
  while (y != 0) {
    const unsigned r = x % y;
    x = y;
    y = r;
  }
  return x;
}

// The shape of r / (2^twos · 5^fives), 0 < r below the denominator and prime to it, in base 2^s
// for s from 1 to 4.
//
// 1. Such a fraction is what a decimal leaves: its denominator divides a power of 10, and the
//    reading cancels every common factor 2 or 5 (exact_value.hpp), so r is prime to it.
// 2. A reduced u / v is purely periodic in base b (its digits repeat from the first) exactly when
//    v is prime to b: then b^p ≡ 1 (mod v) for some p, and (b^p - 1) · u / v is a whole number,
//    the period's digits; conversely a period P of p digits makes u / v = P / (b^p - 1), whose
//    reduced denominator divides b^p - 1, prime to b.
// 3. The digits after the first t are those of the fraction part of b^t · r / q. With b = 2^s it
//    is 2^(s·t) · r / (2^twos · 5^fives), reduced to the denominator 2^max(twos - s·t, 0) ·
//    5^fives; by 2 it is purely periodic exactly when s·t ≥ twos. The digits before the period
//    are therefore ceil(twos / s).
// 4. The period of a purely periodic u / 5^f (u prime to 5, f ≥ 1) in base b is the order of b
//    modulo 5^f: the least p with 5^f dividing b^p - 1 (claim 2 with v = 5^f). With f = 0 the
//    expansion ends after the digits of claim 3.
// 5. The order of 2 modulo 5^f is 4 · 5^(f-1). Modulo 5 it is 4 (order_of_two_modulo_five), so
//    the order is 4n; lifting the exponent (5 odd, 5 divides 16 - 1, not 16) gives
//    v5(16^n - 1) = v5(15) + v5(n) = 1 + v5(n), which reaches f first at n = 5^(f-1).
// 6. The order of 2^s is that of 2 divided by gcd(4 · 5^(f-1), s), which is gcd(4, s) for s ≤ 4
//    (no factor 5): 4 · 5^(f-1) digits in binary and octal, 5^(f-1) in hexadecimal.
// 7. Checked: tests/exact/expansion_test.cpp walks the remainders of long division for every
//    twos up to 40 and fives up to 5 in the three bases and finds these pre-periods and periods.
constexpr Expansion expansion(std::uint64_t twos, std::uint64_t fives, unsigned bits_per_digit) {
  Expansion shape;
  shape.pre_period = twos / bits_per_digit + (twos % bits_per_digit != 0 ? 1 : 0);
  if (fives == 0) return shape;
  std::uint64_t period =
      order_of_two_modulo_five / greatest_common_divisor(order_of_two_modulo_five, bits_per_digit);
  for (std::uint64_t f = 1; f < fives; ++f) {
    if (period >= period_ceiling / 5) {
      shape.period = period_ceiling;
      return shape;
    }
    period *= 5;
  }
  shape.period = period;
  return shape;
}

}  // namespace quarvel::exact::detail
