// The digits of a whole number in base 2^s (binary, octal, hexadecimal), upper case, written by
// GMP's radix conversion, which is linear in the length for these bases.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <string>

namespace quarvel::exact::detail {

// Appends the digits of x ≥ 0 without leading zeros ("0" for zero).
void append_digits(std::string& out, mpz_srcptr x, unsigned bits_per_digit);

// Appends exactly `count` digits of 0 ≤ x < 2^(s·count), leading zeros included.
void append_padded_digits(std::string& out, mpz_srcptr x, unsigned bits_per_digit,
                          std::size_t count);

}  // namespace quarvel::exact::detail
