#include <bit>
#include <cmath>
#include <cstdint>
#include <source_location>
#include <utility>

#include "errors/run_time_error.hpp"
#include "numtext/detail/extended.hpp"
#include "numtext/detail/short_ways.hpp"
#include "numtext/numtext.hpp"

namespace quarvel::numtext {

using detail::Extended;
using detail::uint128;

namespace {

// An operand that is not a finite number can only come from an operation that should already
// have raised; treating it as an invalid operation keeps infinities out of every result.
void require_finite(double a, double b, const std::source_location& where) {
  if (!std::isfinite(a) || !std::isfinite(b)) raise(error::overflow, where);
}

double store(const Extended& x, const std::source_location& where) {
  const detail::StoredDouble stored = detail::store_double(x);
  if (stored.overflow) raise(error::overflow, where);
  return stored.value;
}

// A finite non-zero Double as an odd-or-even integer significand and a power of two.
struct Exact {
  std::uint64_t significand;  // at most 53 bits
  int power;
};
Exact exact_parts(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto field = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  if (field != 0) significand |= std::uint64_t{1} << 52;
  return {significand, (field == 0 ? 1 : field) - 1075};
}

// a + b evaluated exactly, rounded to a 64-bit significand and then stored as a Double.
double exact_sum(double a, double b, const std::source_location& where) {
  require_finite(a, b, where);
  if (a == 0.0 && b == 0.0) {
    // Only -0 + -0 is -0 under rounding to nearest.
    return (std::signbit(a) && std::signbit(b)) ? -0.0 : 0.0;
  }
  if (a == 0.0) return b;
  if (b == 0.0) return a;
  if (std::fabs(a) < std::fabs(b)) std::swap(a, b);
  const Exact big = exact_parts(a);
  const Exact small = exact_parts(b);
  // Both significands start at bit 126 of 128 less their own length; the smaller one is shifted
  // right by the difference of the powers, its lost bits kept as a sticky bit at bit 0. The
  // sticky bit lies far below the 64 bits that are kept, so it decides only ties.
  const int big_top = 63 - std::countl_zero(big.significand);
  const int small_top = 63 - std::countl_zero(small.significand);
  const int scale = big.power + big_top - 126;  // value of bit 0
  const uint128 x = uint128{big.significand} << (126 - big_top);
  const int small_shift = small.power + small_top - 126 - scale;  // ≤ 0
  uint128 y = uint128{small.significand} << (126 - small_top);
  const int drop = -small_shift;
  if (drop >= 128) {
    y = 1;
  } else if (drop > 0) {
    const bool lost = (y & ((uint128{1} << drop) - 1)) != 0;
    y = (y >> drop) | (lost ? 1 : 0);
  }
  const bool same_sign = std::signbit(a) == std::signbit(b);
  const uint128 sum = same_sign ? x + y : x - y;
  if (sum == 0) return 0.0;  // x − x is +0
  return store(detail::round_to_extended(sum, scale, std::signbit(a)), where);
}

}  // namespace

double detail::multiply_general(double a, double b, const std::source_location& where) {
  require_finite(a, b, where);
  return store(detail::product(detail::from_double(a), detail::from_double(b)), where);
}

double add(double a, double b, const std::source_location& where) { return exact_sum(a, b, where); }

double subtract(double a, double b, const std::source_location& where) {
  return exact_sum(a, -b, where);
}

float detail::to_single_general(double x, const std::source_location& where) {
  if (!std::isfinite(x)) raise(error::overflow, where);
  const detail::StoredSingle stored = detail::store_single(detail::from_double(x));
  if (stored.overflow) raise(error::overflow, where);
  return stored.value;
}

}  // namespace quarvel::numtext
