#include "exact/detail/radix_digits.hpp"

#include <gmp.h>

#include <cstddef>
#include <string>

#include "errors/invariant.hpp"

namespace quarvel::exact::detail {

void append_digits(std::string& out, mpz_srcptr x, unsigned bits_per_digit) {
  QUARVEL_ASSERT(mpz_sgn(x) >= 0 && bits_per_digit >= 1 && bits_per_digit <= 4);
  const int base = 1 << bits_per_digit;
  // Exact for a power of two; "0" is one digit.
  const std::size_t length = mpz_sizeinbase(x, base);
  const std::size_t old = out.size();
  // mpz_get_str writes a terminating zero after the digits; a negative base gives upper case.
  out.resize(old + length + 1);
  mpz_get_str(out.data() + old, -base, x);
  out.resize(old + length);
}

void append_padded_digits(std::string& out, mpz_srcptr x, unsigned bits_per_digit,
                          std::size_t count) {
  const std::size_t length = mpz_sizeinbase(x, 1 << bits_per_digit);
  QUARVEL_ASSERT(length <= count);
  out.append(count - length, '0');
  append_digits(out, x, bits_per_digit);
}

}  // namespace quarvel::exact::detail
