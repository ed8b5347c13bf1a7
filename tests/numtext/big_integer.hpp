// A small unsigned big integer for the tests: exact powers of ten and two, products, shifts,
// comparisons and a rounded quotient. Slow and plain on purpose; it is the reference that the
// 64-bit arithmetic of the number-text layer is checked against.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace quarvel::numtext::testing {

// Holds a natural number of unbounded size as 32-bit limbs and does schoolbook arithmetic on them,
// using 64-bit intermediates for the carries. Operators that can leave zero limbs at the top end
// with a trim, so each value has just one representation, which the zero test, the bit length and
// the comparison rely on. Rounding and division are built from the shifts, comparison, addition
// and subtraction. Bit positions, shift counts and powers must not be negative.
class BigInteger {
 public:
  BigInteger() = default;
  explicit BigInteger(std::uint64_t n) {
    while (n != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(n));
      n >>= 32;
    }
  }

  static BigInteger power_of_ten(int m) {
    BigInteger r(1);
    for (int i = 0; i < m; ++i) r.multiply_small(10);
    return r;
  }
  static BigInteger power_of_two(int m) { return BigInteger(1) << m; }

  bool is_zero() const { return limbs_.empty(); }

  // Number of bits up to and including the highest set bit; 0 for zero.
  int bit_length() const {
    // Zero has no top limb, so back() would be undefined here.
    if (limbs_.empty()) return 0;
    std::uint32_t top = limbs_.back();
    int bits = 0;
    while (top != 0) {
      ++bits;
      top >>= 1;
    }
    // The limbs below the top count in full: 2^32 is stored as {0, 1} and gives 1 * 32 + 1 = 33.
    return static_cast<int>(limbs_.size() - 1) * 32 + bits;
  }

  bool bit(int i) const {
    const auto limb = static_cast<std::size_t>(i / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1u) != 0;
  }

  // Whether any bit below bit i is set.
  bool any_below(int i) const {
    const auto whole = static_cast<std::size_t>(i / 32);
    for (std::size_t l = 0; l < whole && l < limbs_.size(); ++l) {
      if (limbs_[l] != 0) return true;
    }
    // Only the low part bits of the limb holding bit i lie below it; when i is a multiple of 32
    // the loop has already covered them all.
    const int part = i % 32;
    return part != 0 && whole < limbs_.size() && (limbs_[whole] & ((1u << part) - 1)) != 0;
  }

  // The value modulo 2^64; higher limbs are ignored, so callers need a bit length of at most 64 to
  // get the whole number.
  std::uint64_t low64() const {
    std::uint64_t r = 0;
    if (!limbs_.empty()) r = limbs_[0];
    if (limbs_.size() > 1) r |= std::uint64_t{limbs_[1]} << 32;
    return r;
  }

  void multiply_small(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * m + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    // Needed for m = 0, which turns every limb into zero.
    trim();
  }

  friend BigInteger operator*(const BigInteger& a, const BigInteger& b) {
    BigInteger r;
    if (a.is_zero() || b.is_zero()) return r;
    r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
        // Cannot overflow: (2^32 - 1)^2 + 2 * (2^32 - 1) is exactly 2^64 - 1.
        const std::uint64_t t = std::uint64_t{a.limbs_[i]} * b.limbs_[j] + r.limbs_[i + j] + carry;
        r.limbs_[i + j] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
      }
      // Plain assignment is enough, since earlier rows reached only as far as the limb below this
      // one.
      r.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    r.trim();
    return r;
  }

  friend BigInteger operator+(const BigInteger& a, const BigInteger& b) {
    BigInteger r;
    const std::size_t n = std::max(a.limbs_.size(), b.limbs_.size());
    r.limbs_.assign(n + 1, 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint64_t t = std::uint64_t{a.limb(i)} + b.limb(i) + carry;
      r.limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    r.limbs_[n] = static_cast<std::uint32_t>(carry);
    r.trim();
    return r;
  }

  // Requires a >= b.
  friend BigInteger operator-(const BigInteger& a, const BigInteger& b) {
    BigInteger r = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
      // With a < b the last borrow would be lost and the result would wrap round.
      std::int64_t t = std::int64_t{r.limbs_[i]} - b.limb(i) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      r.limbs_[i] = static_cast<std::uint32_t>(t);
    }
    r.trim();
    return r;
  }

  friend BigInteger operator<<(const BigInteger& a, int shift) {
    if (a.is_zero()) return a;
    BigInteger r;
    const auto whole = static_cast<std::size_t>(shift / 32);
    const int part = shift % 32;
    r.limbs_.assign(whole, 0);
    std::uint32_t carry = 0;
    for (const auto limb : a.limbs_) {
      r.limbs_.push_back(part == 0 ? limb : ((limb << part) | carry));
      // A 32-bit limb must not be shifted by 32, so whole-limb shifts take the zero branch.
      carry = part == 0 ? 0 : limb >> (32 - part);
    }
    if (carry != 0) r.limbs_.push_back(carry);
    r.trim();
    return r;
  }

  friend BigInteger operator>>(const BigInteger& a, int shift) {
    BigInteger r;
    const auto whole = static_cast<std::size_t>(shift / 32);
    const int part = shift % 32;
    if (whole >= a.limbs_.size()) return r;
    r.limbs_.resize(a.limbs_.size() - whole);
    for (std::size_t i = 0; i < r.limbs_.size(); ++i) {
      const std::uint32_t low = a.limbs_[i + whole] >> part;
      // Past the top limb, limb() supplies zero bits.
      const std::uint32_t high = part == 0 ? 0 : a.limb(i + whole + 1) << (32 - part);
      r.limbs_[i] = low | high;
    }
    r.trim();
    return r;
  }

  friend int compare(const BigInteger& a, const BigInteger& b) {
    // More limbs means a larger number only because top limbs are never zero.
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  friend bool operator==(const BigInteger& a, const BigInteger& b) { return compare(a, b) == 0; }
  friend bool operator<(const BigInteger& a, const BigInteger& b) { return compare(a, b) < 0; }

  // a >> drop rounded to nearest, ties to even.
  friend BigInteger shift_right_rounded(const BigInteger& a, int drop) {
    if (drop <= 0) return a << -drop;
    BigInteger kept = a >> drop;
    const bool half = a.bit(drop - 1);
    const bool rest = a.any_below(drop - 1);
    // With drop = 2, 10 (2.5) stays at the even 2, 6 (1.5) goes up to 2, and 11 (2.75) goes up to
    // 3 because a bit below the half is set.
    if (half && (rest || kept.bit(0))) kept = kept + BigInteger(1);
    return kept;
  }

  // floor(a / b) when that fits 64 bits, with the remainder; by shift and subtract.
  friend std::uint64_t divide(const BigInteger& a, const BigInteger& b, BigInteger& remainder) {
    // The remainder must not be the same object as b, which this would overwrite.
    remainder = a;
    std::uint64_t q = 0;
    for (int bit = 63; bit >= 0; --bit) {
      const BigInteger shifted = b << bit;
      // For 7 / 2, bit 1 takes away 4 and bit 0 takes away 2, leaving quotient 3 and remainder 1.
      // A zero b would set all 64 bits.
      if (!(remainder < shifted)) {
        remainder = remainder - shifted;
        q |= std::uint64_t{1} << bit;
      }
    }
    return q;
  }

 private:
  std::uint32_t limb(std::size_t i) const { return i < limbs_.size() ? limbs_[i] : 0; }
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  // Least significant limb first; empty for zero.
  std::vector<std::uint32_t> limbs_;
};

}  // namespace quarvel::numtext::testing
