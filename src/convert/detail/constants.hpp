// The figures the stages of the conversion share: the number of fraction passes, the powers of
// ten, the units a remainder's digits are held in, and the relative error of the chains of
// rounded products that the proofs of the short ways bound. scripts/proof_figures.py recomputes
// every figure derived from these in exact arithmetic.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "numtext/decimal_digits.hpp"

namespace quarvel::convert::detail {

__extension__ typedef unsigned __int128 uint128;

inline constexpr int fraction_passes = 11;

// powers_of_ten[k] = 10^k.
constexpr std::array<std::uint64_t, 20> make_powers_of_ten() {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t power = 1;
  for (std::size_t k = 0; k < powers.size(); ++k) {
    powers[k] = power;
    power *= 10;  // wraps only after the last entry
  }
  return powers;
}
inline constexpr std::array<std::uint64_t, 20> powers_of_ten = make_powers_of_ten();

// The number of decimal digits of n > 0. 1233 / 4096 lies just above log10(2), so t, from the
// number of bits of n, is the digit count of n or one less, and a comparison with 10^t tells which.
constexpr std::int32_t decimal_digit_count(std::uint64_t n) noexcept {
  const auto t = static_cast<std::int32_t>((std::bit_width(n) * 1233) >> 12);
  return t + 1 - static_cast<std::int32_t>(n < powers_of_ten[static_cast<std::size_t>(t)]);
}

// The quotient of n < 2^54 (every 16-digit number, 10^16 < 2^54) by 10^k, k ≤ 16, by a multiply
// and a shift rather than a division by a power picked at run time, which the processor takes
// dozens of cycles for. With ℓ = ⌈log2 10^k⌉ and m = ⌈2^(54+ℓ) / 10^k⌉, e = m × 10^k − 2^(54+ℓ)
// lies in [0, 2^ℓ] (checked below), and n × m / 2^(54+ℓ) = n / 10^k + n × e / (10^k × 2^(54+ℓ)),
// whose last term is below 2^54 × 2^ℓ / (10^k × 2^(54+ℓ)) = 1 / 10^k: it stays short of the next
// whole number, so the floor is the quotient. m < 2^55 and the product below 2^109.
inline constexpr int quotient_bits = 54;
struct PowerOfTenDivision {
  std::uint64_t multiplier;
  int shift;  // 54 + ℓ
};
constexpr std::array<PowerOfTenDivision, 17> make_power_of_ten_divisions() {
  std::array<PowerOfTenDivision, 17> divisions{};
  for (std::size_t k = 0; k < divisions.size(); ++k) {
    const std::uint64_t power = powers_of_ten[k];
    const int shift =
        quotient_bits + (power == 1 ? 0 : static_cast<int>(std::bit_width(power - 1)));
    const uint128 multiplier = ((uint128{1} << shift) + power - 1) / power;
    divisions[k] = {static_cast<std::uint64_t>(multiplier), shift};
  }
  return divisions;
}
inline constexpr std::array<PowerOfTenDivision, 17> power_of_ten_divisions =
    make_power_of_ten_divisions();
constexpr bool power_of_ten_divisions_hold() {
  for (std::size_t k = 0; k < power_of_ten_divisions.size(); ++k) {
    const uint128 power = powers_of_ten[k];
    const PowerOfTenDivision d = power_of_ten_divisions[k];
    const uint128 top = uint128{1} << d.shift;
    const uint128 excess = d.multiplier * power - top;  // e, when m × 10^k ≥ 2^(54+ℓ)
    if (d.multiplier * power < top || excess > (top >> quotient_bits)) return false;
    if (d.multiplier >= (std::uint64_t{1} << 55)) return false;
  }
  return powers_of_ten[16] < (std::uint64_t{1} << quotient_bits);
}
static_assert(power_of_ten_divisions_hold());

constexpr std::uint64_t quotient_by_power_of_ten(std::uint64_t n, std::size_t k) noexcept {
  const PowerOfTenDivision d = power_of_ten_divisions[k];
  return static_cast<std::uint64_t>((uint128{n} * d.multiplier) >> d.shift);
}

// The digits after the point of a remainder text "." and at most 15 digits, held as a whole
// number: the text reads as after_point × 10^-15.
inline constexpr int digit_places = 15;
inline constexpr std::uint64_t digit_unit = powers_of_ten[digit_places];  // 10^15: the whole 1

// The 16-digit step's bias in units of 2^-64 of the 16th digit of a value scaled into [0.1, 1),
// 10^-16: 922 × 10^16, which lies just below half a unit (2^63).
inline constexpr std::uint64_t rounding_bias_of_digits = numtext::rounding_bias * powers_of_ten[16];

// Relative errors in units of 2^-128. A factor of ten rounded to 64 bits, and a product rounded
// to 64 bits, each lie within 2^-64 of their value, relatively; a chain of k such roundings within
// (1 + 2^-64)^k − 1 of the value it stands for.
//   two:  (1 + 2^-64)^2 − 1 = 2 × 2^-64 + 2^-128, exactly;
//   four: (1 + 2^-64)^4 − 1 = 4 × 2^-64 + 6 × 2^-128 + 4 × 2^-192 + 2^-256, an upper bound
//         rounded up to 7 × 2^-128 in its second term.
inline constexpr uint128 two_roundings = (uint128{2} << 64) + 1;
inline constexpr uint128 four_roundings = (uint128{4} << 64) + 7;

// ⌈a / 2^shift⌉: a figure brought to coarser units, rounded up, so that it stays an upper bound.
constexpr uint128 shifted_up(uint128 a, int shift) noexcept {
  const uint128 low = (uint128{1} << shift) - 1;
  return (a >> shift) + static_cast<uint128>((a & low) != 0);
}

}  // namespace quarvel::convert::detail
