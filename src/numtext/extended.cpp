#include "numtext/extended.hpp"

#include <cassert>

#include "numtext/detail/power_table.hpp"

namespace quarvel::numtext {

namespace {

// The table holds the negative powers (-320 up to -1) and then the positive ones (1 up to 320);
// each half lists 1 to 7, then 8 to 56, then 64 to 320.
constexpr int positive_base = 19;
constexpr int ones_index(int d0) { return positive_base + d0 - 1; }
constexpr int eights_index(int d1) { return positive_base + 6 + d1; }
constexpr int sixty_fours_index(int d2) { return positive_base + 13 + d2; }
constexpr int negative_index(int positive) { return 2 * positive_base - 1 - positive; }

constexpr bool table_layout_holds() {
  for (int d = 1; d <= 7; ++d) {
    if (detail::power_table[ones_index(d)].power != d) return false;
    if (detail::power_table[eights_index(d)].power != 8 * d) return false;
    if (detail::power_table[negative_index(ones_index(d))].power != -d) return false;
    if (detail::power_table[negative_index(eights_index(d))].power != -8 * d) return false;
  }
  for (int d = 1; d <= 5; ++d) {
    if (detail::power_table[sixty_fours_index(d)].power != 64 * d) return false;
    if (detail::power_table[negative_index(sixty_fours_index(d))].power != -64 * d) return false;
  }
  return true;
}
static_assert(table_layout_holds());

inline Extended times_factor(const Extended& a, int index) noexcept {
  const auto& row = detail::power_table[index];
  return product(a, Extended{row.significand, row.exponent, false});
}

}  // namespace

Extended scale_by_power_of_ten(const Extended& a, int j) noexcept {
  assert(j >= -383 && j <= 383);
  if (j == 0) return a;
  const bool down = j < 0;
  const int magnitude = down ? -j : j;
  const int d0 = magnitude & 7;
  const int d1 = (magnitude >> 3) & 7;
  const int d2 = magnitude >> 6;
  Extended v = a;
  if (d0 != 0) v = times_factor(v, down ? negative_index(ones_index(d0)) : ones_index(d0));
  if (d1 != 0) v = times_factor(v, down ? negative_index(eights_index(d1)) : eights_index(d1));
  if (d2 != 0) {
    v = times_factor(v, down ? negative_index(sixty_fours_index(d2)) : sixty_fours_index(d2));
  }
  return v;
}

}  // namespace quarvel::numtext
