// A short pass with its remainder always as a value, whatever form the conversion keeps it in:
// what the tests hold bit for bit against reading the remainder text of the pass by texts.
#pragma once

#include <cstdint>

#include "convert/detail/digit_passes.hpp"
#include "convert/detail/fraction_digits.hpp"

namespace quarvel::convert::testing {

struct PassWithoutTexts {
  bool taken = false;  // false: the product takes the pass by texts
  std::int32_t digit = 0;
  double remainder = 0.0;
};

template <class Calls>
PassWithoutTexts pass_without_texts(double product, int base, Calls& calls) {
  const detail::ShortPass pass = detail::short_pass(product, base, calls);
  if (!pass.taken) return {};
  if (pass.below_one) return {true, 0, pass.remainder};
  return {true, pass.digit, detail::value_of_digits(pass.after_point, calls)};
}

}  // namespace quarvel::convert::testing
