// The pass on a product's value with its remainder always as a value, whatever form the short way
// keeps it in: what the tests hold bit for bit against reading the remainder text of the pass by
// texts.
#pragma once

#include <cstdint>
#include <optional>

#include "convert/detail/digit_passes.hpp"
#include "convert/detail/passes_without_texts.hpp"

namespace quarvel::convert::testing {

struct PassWithoutTexts {
  bool taken = false;  // false: the product takes the pass by texts
  std::int32_t digit = 0;
  double remainder = 0.0;
};

template <class Calls>
PassWithoutTexts pass_without_texts(double product, int base, Calls& calls) {
  const std::optional<detail::KnownPass> pass = detail::pass_on_value(product, base, calls);
  if (!pass) return {};
  return {true, pass->digit, detail::value_of_known(pass->next, calls)};
}

}  // namespace quarvel::convert::testing
