// The extended real: a binary value with a 64-bit significand held in an integer, in which the
// program's real arithmetic is carried out before a result is stored as a Double or a Single.
// Every operation here rounds explicitly to nearest, ties to even, so results are the same on
// every platform whatever `long double` is there and whatever the floating-point unit is set to.
#pragma once

#include <bit>
#include <cstdint>

namespace quarvel::numtext::detail {

__extension__ typedef unsigned __int128 uint128;

// value = (negative ? -1 : 1) × significand × 2^(exponent − 63).
// Invariant: the top bit of a non-zero significand is set; zero has significand 0 and exponent 0.
// No value in this program leaves the exponent range of an int32, so there is no underflow or
// overflow inside the extended format itself: only storing as Double or Single can overflow.
struct Extended {
  std::uint64_t significand = 0;
  std::int32_t exponent = 0;
  bool negative = false;

  constexpr bool is_zero() const noexcept { return significand == 0; }
  friend constexpr bool operator==(const Extended&, const Extended&) = default;
};

// A rounded value that would not fit its stored type sets overflow; value is then meaningless.
struct StoredDouble {
  double value;
  bool overflow;
};
struct StoredSingle {
  float value;
  bool overflow;
};

// value >> drop rounded to nearest, ties to even; any drop from 0 up.
constexpr uint128 shift_right_rounded(uint128 value, int drop) noexcept {
  if (drop <= 0) return value;
  if (drop > 128) return 0;
  const uint128 kept = drop == 128 ? 0 : value >> drop;
  const uint128 rest = drop == 128 ? value : value & ((uint128{1} << drop) - 1);
  const uint128 half = uint128{1} << (drop - 1);
  if (rest > half || (rest == half && (kept & 1) != 0)) return kept + 1;
  return kept;
}

constexpr int leading_bit(uint128 value) noexcept {
  const auto high = static_cast<std::uint64_t>(value >> 64);
  if (high != 0) return 127 - std::countl_zero(high);
  return 63 - std::countl_zero(static_cast<std::uint64_t>(value));
}

// Rounds value × 2^scale (value non-zero) to an extended real with the given sign.
constexpr Extended round_to_extended(uint128 value, std::int32_t scale, bool negative) noexcept {
  const int top = leading_bit(value);
  std::int32_t exponent = scale + top;
  uint128 kept = top > 63 ? shift_right_rounded(value, top - 63) : value << (63 - top);
  if ((kept >> 64) != 0) {  // rounding carried into a new top bit
    kept >>= 1;
    ++exponent;
  }
  return Extended{static_cast<std::uint64_t>(kept), exponent, negative};
}

// Rounds x to a binary format with `precision` significand bits, least normal exponent
// `min_exponent` and greatest `max_exponent`; gives the stored bits without the sign.
struct StoredBits {
  std::uint64_t bits;
  bool overflow;
};
constexpr StoredBits round_to_format(const Extended& x, int precision, int min_exponent,
                                     int max_exponent) noexcept {
  if (x.is_zero()) return {0, false};
  // Below the normal range a subnormal keeps fewer bits, at the fixed place of min_exponent.
  int drop = 64 - precision;
  if (x.exponent < min_exponent) drop += min_exponent - x.exponent;
  const uint128 kept = shift_right_rounded(x.significand, drop);
  const std::uint64_t field_bits = static_cast<std::uint64_t>(precision - 1);
  if (x.exponent < min_exponent) {
    // A carry to 2^(precision-1) is the least normal value, which the same bits encode.
    return {static_cast<std::uint64_t>(kept), false};
  }
  std::int64_t exponent = x.exponent;
  std::uint64_t significand = static_cast<std::uint64_t>(kept);
  if (significand >> precision != 0) {
    significand >>= 1;
    ++exponent;
  }
  if (exponent > max_exponent) return {0, true};
  const auto biased = static_cast<std::uint64_t>(exponent - min_exponent + 1);
  return {(biased << field_bits) | (significand & ((std::uint64_t{1} << field_bits) - 1)), false};
}

// Exact: every Double, subnormals included, is an extended real.
constexpr Extended from_double(double x) noexcept {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const bool negative = (bits >> 63) != 0;
  const auto field = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
  std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0) {
    if (fraction == 0) return Extended{0, 0, negative};
    const int shift = std::countl_zero(fraction);
    // fraction × 2^-1074, normalised so that its top bit stands at bit 63.
    return Extended{fraction << shift, -1074 + 63 - shift, negative};
  }
  fraction |= std::uint64_t{1} << 52;
  return Extended{fraction << 11, field - 1023, negative};
}

// Exact.
constexpr Extended from_integer(std::uint64_t n, bool negative = false) noexcept {
  if (n == 0) return Extended{0, 0, negative};
  const int shift = std::countl_zero(n);
  return Extended{n << shift, 63 - shift, negative};
}

// The product of two non-zero values rounded to a 64-bit significand, ties to even.
constexpr Extended product_of_nonzero(const Extended& a, const Extended& b) noexcept {
  const bool negative = a.negative != b.negative;
  const uint128 exact = uint128{a.significand} * b.significand;
  auto high = static_cast<std::uint64_t>(exact >> 64);
  auto low = static_cast<std::uint64_t>(exact);
  // Two normalised significands give a product of 127 or 128 bits: bring its top bit to 127.
  // Written without branches: both cases are common and unpredictable.
  const std::uint64_t short_by_one = (high >> 63) ^ 1;
  high = (high << short_by_one) | ((low >> 63) & short_by_one);
  low <<= short_by_one;
  std::int32_t exponent = a.exponent + b.exponent + 1 - static_cast<std::int32_t>(short_by_one);
  constexpr std::uint64_t half = std::uint64_t{1} << 63;
  const std::uint64_t round_up =
      static_cast<std::uint64_t>(low > half) | (static_cast<std::uint64_t>(low == half) & high);
  high += round_up & 1;
  if (high == 0) {  // carried out of all 64 bits
    high = half;
    ++exponent;
  }
  return Extended{high, exponent, negative};
}

// The product rounded to a 64-bit significand, ties to even.
constexpr Extended product(const Extended& a, const Extended& b) noexcept {
  if (a.is_zero() || b.is_zero()) return Extended{0, 0, a.negative != b.negative};
  return product_of_nonzero(a, b);
}

// Stored as a Double: nearest, ties to even, subnormals included. Overflow from 2^1024 − 2^970 on.
constexpr StoredDouble store_double(const Extended& x) noexcept {
  const std::uint64_t sign = x.negative ? std::uint64_t{1} << 63 : 0;
  if (x.significand != 0 && x.exponent >= -1022 && x.exponent <= 1023) {
    // Normal range: keep 53 of the 64 bits.
    std::uint64_t kept = x.significand >> 11;
    const std::uint64_t rest = x.significand & 0x7FF;
    // Written without a branch: whether it rounds up is as good as random.
    kept += static_cast<std::uint64_t>(rest > 0x400) |
            (static_cast<std::uint64_t>(rest == 0x400) & (kept & 1));
    // A carry to 2^53 moves into the next binade, which the same addition of bits encodes.
    const std::uint64_t bits = (static_cast<std::uint64_t>(x.exponent + 1022) << 52) + kept;
    if (bits >= std::uint64_t{0x7FF} << 52) return {0, true};
    return {std::bit_cast<double>(bits | sign), false};
  }
  const auto stored = round_to_format(x, 53, -1022, 1023);
  return {std::bit_cast<double>(stored.bits | sign), stored.overflow};
}

// Stored as a Single: nearest, ties to even, subnormals included. Overflow from 2^128 − 2^103 on.
constexpr StoredSingle store_single(const Extended& x) noexcept {
  const auto stored = round_to_format(x, 24, -126, 127);
  const std::uint32_t sign = x.negative ? std::uint32_t{1} << 31 : 0;
  return {std::bit_cast<float>(static_cast<std::uint32_t>(stored.bits) | sign), stored.overflow};
}

}  // namespace quarvel::numtext::detail
