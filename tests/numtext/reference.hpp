// The reference model of the number-text arithmetic, computed with exact big integers: the
// scaling factors from exact powers of ten, each product rounded from its exact value, and the
// rounding to Double from the exact bits. It shares no arithmetic with the library.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>

#include "big_integer.hpp"

namespace quarvel::numtext::testing {

// significand × 2^(exponent − 63), significand normalised (top bit set) or zero.
struct Reference {
  std::uint64_t significand = 0;
  int exponent = 0;
};

// value × 2^scale rounded to a 64-bit significand, ties to even.
inline Reference round_reference(const BigInteger& value, int scale) {
  if (value.is_zero()) return {};
  const int length = value.bit_length();
  BigInteger kept = shift_right_rounded(value, length - 64);
  int exponent = scale + length - 1;
  if (kept.bit_length() > 64) {
    kept = kept >> 1;
    ++exponent;
  }
  return {kept.low64(), exponent};
}

// 10^m rounded to a 64-bit significand, from the exact power (a quotient for negative m).
inline Reference reference_power_of_ten(int m) {
  if (m >= 0) return round_reference(BigInteger::power_of_ten(m), 0);
  const BigInteger d = BigInteger::power_of_ten(-m);
  // 2^(L-1) < d < 2^L, so 2^(63+L) / d lies in (2^63, 2^64).
  const int length = d.bit_length();
  BigInteger remainder;
  std::uint64_t q = divide(BigInteger::power_of_two(63 + length), d, remainder);
  const int order = compare(remainder << 1, d);  // never a tie: d has the factor 5^-m
  int exponent = -length;
  if (order > 0) {
    if (q == ~std::uint64_t{0}) {
      q = std::uint64_t{1} << 63;
      ++exponent;
    } else {
      ++q;
    }
  }
  return {q, exponent};
}

inline Reference reference_product(const Reference& a, const Reference& b) {
  return round_reference(BigInteger(a.significand) * BigInteger(b.significand),
                         a.exponent + b.exponent - 126);
}

// The chain of rounded factors 10^(±d0), 10^(±8·d1), 10^(±64·d2), with factors of its own.
inline Reference reference_scale(Reference a, int j) {
  const int sign = j < 0 ? -1 : 1;
  const int magnitude = j < 0 ? -j : j;
  const int parts[3] = {magnitude % 8, 8 * ((magnitude / 8) % 8), 64 * (magnitude / 64)};
  for (const int part : parts) {
    if (part != 0) a = reference_product(a, reference_power_of_ten(sign * part));
  }
  return a;
}

// Stored in a binary format of the given precision and exponent range (nearest, ties to even,
// subnormals included), as a double; nothing on overflow.
inline std::optional<double> reference_store(const Reference& x, int precision, int min_exponent,
                                             int max_exponent) {
  if (x.significand == 0) return 0.0;
  // Keep the bits down to the place 2^(max(exponent, min_exponent) - (precision - 1)).
  const int place = (x.exponent < min_exponent ? min_exponent : x.exponent) - (precision - 1);
  const int drop = place - (x.exponent - 63);
  const BigInteger kept = shift_right_rounded(BigInteger(x.significand), drop);
  // kept has at most precision + 1 bits, so this is exact unless it is past the double range.
  const double value = std::ldexp(static_cast<double>(kept.low64()), place);
  if (std::isinf(value) || value >= std::ldexp(1.0, max_exponent + 1)) return std::nullopt;
  return value;
}

inline std::optional<double> reference_to_double(const Reference& x) {
  return reference_store(x, 53, -1022, 1023);
}

// A finite double as significand × 2^power with a whole significand.
struct Parts {
  BigInteger significand;
  int power;
  bool negative;
};
inline Parts parts_of(double x) {
  int e = 0;
  const double f = std::frexp(std::fabs(x), &e);  // exact: |x| = f × 2^e, 0.5 <= f < 1
  const auto m = static_cast<std::uint64_t>(std::ldexp(f, 64));  // f × 2^64 is whole and fits
  return {BigInteger(m), e - 64, std::signbit(x)};
}

inline std::optional<double> with_sign(std::optional<double> v, bool negative) {
  if (v && negative) return -*v;
  return v;
}

// a × b and a + b evaluated exactly, rounded to 64 bits, then stored as a Double.
inline std::optional<double> reference_multiply(double a, double b) {
  const bool negative = std::signbit(a) != std::signbit(b);
  if (a == 0 || b == 0) return negative ? -0.0 : 0.0;
  const Parts x = parts_of(a);
  const Parts y = parts_of(b);
  return with_sign(
      reference_to_double(round_reference(x.significand * y.significand, x.power + y.power)),
      negative);
}

inline std::optional<double> reference_add(double a, double b) {
  if (a == 0 && b == 0) return (std::signbit(a) && std::signbit(b)) ? -0.0 : 0.0;
  if (a == 0) return b;
  if (b == 0) return a;
  const Parts x = parts_of(a);
  const Parts y = parts_of(b);
  const int common = x.power < y.power ? x.power : y.power;
  const BigInteger xs = x.significand << (x.power - common);
  const BigInteger ys = y.significand << (y.power - common);
  BigInteger sum;
  bool negative = x.negative;
  if (x.negative == y.negative) {
    sum = xs + ys;
  } else if (ys < xs) {
    sum = xs - ys;
  } else {
    sum = ys - xs;
    negative = y.negative;
  }
  if (sum.is_zero()) return 0.0;
  return with_sign(reference_to_double(round_reference(sum, common)), negative);
}

inline std::optional<double> reference_to_single(double x) {
  if (x == 0) return x;
  const Parts p = parts_of(x);
  return with_sign(reference_store(round_reference(p.significand, p.power), 24, -126, 127),
                   p.negative);
}

}  // namespace quarvel::numtext::testing
