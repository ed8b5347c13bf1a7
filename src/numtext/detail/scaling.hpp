// The power-of-ten scaling, inline for the reader and number to text, where it is the hot step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "errors/invariant.hpp"
#include "numtext/detail/extended.hpp"
#include "numtext/detail/power_table.hpp"

namespace quarvel::numtext::detail {

// The table holds the negative powers (-320 up to -1) and then the positive ones (1 up to 320);
// each half lists 1 to 7, then 8 to 56, then 64 to 320.
inline constexpr int positive_base = 19;
constexpr int ones_index(int d0) { return positive_base + d0 - 1; }
constexpr int eights_index(int d1) { return positive_base + 6 + d1; }
constexpr int sixty_fours_index(int d2) { return positive_base + 13 + d2; }
constexpr int negative_index(int positive) { return 2 * positive_base - 1 - positive; }

constexpr bool table_layout_holds() {
  for (int d = 1; d <= 7; ++d) {
    if (power_table[ones_index(d)].power != d) return false;
    if (power_table[eights_index(d)].power != 8 * d) return false;
    if (power_table[negative_index(ones_index(d))].power != -d) return false;
    if (power_table[negative_index(eights_index(d))].power != -8 * d) return false;
  }
  for (int d = 1; d <= 5; ++d) {
    if (power_table[sixty_fours_index(d)].power != 64 * d) return false;
    if (power_table[negative_index(sixty_fours_index(d))].power != -64 * d) return false;
  }
  return true;
}
static_assert(table_layout_holds());

inline Extended times_factor(const Extended& a, int index) noexcept {
  const PowerOfTen& row = power_table[index];
  return product(a, Extended{row.significand, row.exponent, false});
}

// The factors by digit, with 1 for a digit 0: a product with exactly 1 is exact, so multiplying
// by it is the same as skipping the step, and the scaling needs no branch on the digits.
struct FactorsByDigit {
  Extended ones[2][8];
  Extended eights[2][8];
  Extended sixty_fours[2][8];
};
constexpr FactorsByDigit make_factors_by_digit() {
  FactorsByDigit f{};
  const Extended one{std::uint64_t{1} << 63, 0, false};
  auto factor = [](int index) {
    return Extended{power_table[index].significand, power_table[index].exponent, false};
  };
  for (int down = 0; down < 2; ++down) {
    for (int d = 0; d < 8; ++d) {
      f.ones[down][d] = one;
      f.eights[down][d] = one;
      f.sixty_fours[down][d] = one;
      if (d == 0) continue;
      f.ones[down][d] = factor(down ? negative_index(ones_index(d)) : ones_index(d));
      f.eights[down][d] = factor(down ? negative_index(eights_index(d)) : eights_index(d));
      if (d <= 5) {
        f.sixty_fours[down][d] =
            factor(down ? negative_index(sixty_fours_index(d)) : sixty_fours_index(d));
      }
    }
  }
  return f;
}
inline constexpr FactorsByDigit factors_by_digit = make_factors_by_digit();

// a × 10^j through the fixed chain of rounded factors 10^(±d0), 10^(±8·d1), 10^(±64·d2), where
// |j| = d0 + 8·d1 + 64·d2 with d0, d1 from 0 to 7 and d2 from 0 to 5; requires |j| ≤ 383.
// Each product is rounded to a 64-bit significand, so the result is not always the nearest
// extended real to a × 10^j: number to text and the reader both depend on exactly this chain.
inline Extended scale_by_power_of_ten(const Extended& a, int j) {
  QUARVEL_ASSERT(j >= -383 && j <= 383);
  if (a.is_zero()) return a;
  const auto down = static_cast<std::size_t>(j < 0);
  const auto magnitude = static_cast<std::size_t>(j < 0 ? -j : j);
  Extended v = product_of_nonzero(a, factors_by_digit.ones[down][magnitude & 7]);
  // The products of the fraction passes need no factor of 10^8 or more, and most numbers none
  // of 10^64 or more: at each call site these branches are the predictable ones.
  if (magnitude < 8) return v;
  v = product_of_nonzero(v, factors_by_digit.eights[down][(magnitude >> 3) & 7]);
  if (magnitude < 64) return v;
  return product_of_nonzero(v, factors_by_digit.sixty_fours[down][magnitude >> 6]);
}

}  // namespace quarvel::numtext::detail
