// The tests' own exact conversion, written apart from src/exact: a rational number on GMP's C
// interface, its whole part written by repeated division by the base, its fraction digits by long
// division with every remainder followed until one comes back (the period) or the limit is met.
// Slow and plain on purpose; it is what the library is held to.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace quarvel::exact::testing {

// An mpq_t that clears itself.
class Rational {
 public:
  Rational() { mpq_init(value_); }
  ~Rational() { mpq_clear(value_); }
  Rational(const Rational& other) : Rational() { mpq_set(value_, other.value_); }
  Rational& operator=(const Rational& other) {
    mpq_set(value_, other.value_);
    return *this;
  }
  mpq_ptr get() { return value_; }
  mpq_srcptr get() const { return value_; }

 private:
  mpq_t value_;
};

// An mpz_t that clears itself.
class Whole {
 public:
  Whole() { mpz_init(value_); }
  explicit Whole(const char* decimal) { mpz_init_set_str(value_, decimal, 10); }
  ~Whole() { mpz_clear(value_); }
  Whole(const Whole& other) : Whole() { mpz_set(value_, other.value_); }
  Whole& operator=(const Whole& other) {
    mpz_set(value_, other.value_);
    return *this;
  }
  mpz_ptr get() { return value_; }
  mpz_srcptr get() const { return value_; }

 private:
  mpz_t value_;
};

inline char digit_character(unsigned long d) { return "0123456789ABCDEF"[d]; }

// The digits of w ≥ 0 in the base, highest first, by repeated division.
inline std::string whole_digits(mpz_srcptr w, unsigned long base) {
  Whole rest;
  mpz_set(rest.get(), w);
  std::string reversed;
  do {
    reversed += digit_character(mpz_fdiv_q_ui(rest.get(), rest.get(), base));
  } while (mpz_sgn(rest.get()) != 0);
  return std::string(reversed.rbegin(), reversed.rend());
}

// The fraction digits of n / d (0 < n < d) in the base: long division, each remainder recorded
// with the place where it came, so that the first one to come back marks the period. With no
// repeat and no end within `limit` digits: those digits and "...".
inline std::string fraction_digits(mpz_srcptr n, mpz_srcptr d, unsigned long base,
                                   std::size_t limit) {
  Whole remainder;
  mpz_set(remainder.get(), n);
  std::map<std::string, std::size_t> seen;
  std::string digits;
  for (std::size_t k = 0;; ++k) {
    if (mpz_sgn(remainder.get()) == 0) return digits;
    std::string key(mpz_sizeinbase(remainder.get(), 16) + 2, '\0');
    mpz_get_str(key.data(), 16, remainder.get());
    key.resize(key.find('\0'));
    const auto [place, fresh] = seen.emplace(key, k);
    if (!fresh) {
      return digits.substr(0, place->second) + "(" + digits.substr(place->second) + ")";
    }
    if (k == limit) return digits + "...";
    mpz_mul_ui(remainder.get(), remainder.get(), base);
    Whole digit;
    mpz_fdiv_qr(digit.get(), remainder.get(), remainder.get(), d);
    digits += digit_character(mpz_get_ui(digit.get()));
  }
}

// The text of x in the base: "-" and the magnitude's digits, or, with a width, 2^bits + x for a
// negative x; nothing when x lies outside [-2^(bits-1), 2^bits) at that width.
inline std::optional<std::string> reference_text(const Rational& x, unsigned long base,
                                                 std::size_t limit,
                                                 std::optional<std::size_t> bits = {}) {
  Rational v = x;
  std::string text;
  if (bits) {
    Rational low, high;
    mpz_ui_pow_ui(mpq_numref(low.get()), 2, *bits - 1);
    mpq_neg(low.get(), low.get());
    mpz_ui_pow_ui(mpq_numref(high.get()), 2, *bits);
    if (mpq_cmp(v.get(), low.get()) < 0 || mpq_cmp(v.get(), high.get()) >= 0) return std::nullopt;
    if (mpq_sgn(v.get()) < 0) mpq_add(v.get(), v.get(), high.get());
  } else if (mpq_sgn(v.get()) < 0) {
    text = "-";
    mpq_neg(v.get(), v.get());
  }
  Whole whole, rest;
  mpz_fdiv_qr(whole.get(), rest.get(), mpq_numref(v.get()), mpq_denref(v.get()));
  text += whole_digits(whole.get(), base);
  if (mpz_sgn(rest.get()) != 0) {
    text += '.';
    text += fraction_digits(rest.get(), mpq_denref(v.get()), base, limit);
  }
  return text;
}

}  // namespace quarvel::exact::testing
