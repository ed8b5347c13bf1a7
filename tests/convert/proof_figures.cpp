// Prints the figures the proofs of the conversion's short ways rely on, as the code holds them,
// one "name value" a line, for scripts/proof_figures.py to check against its own exact
// arithmetic: the bounds and margins (the number-text layer's too, for the short ways of its digit
// steps), and what the number-text layer does where a proof relies on it (the decimal exponent
// estimate from 1/16 up, the factor 10^-1 and the 16-digit step's scaling of the largest Double
// below 10).
#include <cstdint>
#include <cstdio>
#include <string>

#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "numtext/detail/digit_steps.hpp"
#include "numtext/detail/extended.hpp"
#include "numtext/detail/scaling.hpp"
#include "numtext/numtext.hpp"

namespace {

namespace detail = quarvel::convert::detail;
namespace numtext = quarvel::numtext;

std::string decimal(detail::uint128 n) {
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(n % 10)));
    n /= 10;
  } while (n != 0);
  return s;
}

void print(const char* name, detail::uint128 value) {
  std::printf("%s %s\n", name, decimal(value).c_str());
}

}  // namespace

int main() {
  print("rounding_bias", numtext::rounding_bias);
  print("rounding_bias_of_digits", detail::rounding_bias_of_digits);
  print("two_roundings", detail::two_roundings);
  print("four_roundings", detail::four_roundings);
  // The number-text layer's own, for the short ways of its two digit steps.
  print("numtext.four_roundings", numtext::detail::four_roundings);
  print("numtext.six_roundings", numtext::detail::six_roundings);
  print("digit_pass.below_one", detail::digit_pass_bounds::below_one);
  print("digit_pass.from_one", detail::digit_pass_bounds::from_one);
  print("digit_pass.from_ten", detail::digit_pass_bounds::from_ten);
  print("division.five_to_15", detail::division_bounds::five_to_15);
  print("division.five_to_16", detail::division_bounds::five_to_16);
  print("division.midpoint_margin_15", detail::division_bounds::midpoint_margin_15);
  print("division.midpoint_margin_16", detail::division_bounds::midpoint_margin_16);
  print("division.whole_margin", detail::division_bounds::whole_margin);
  print("octal_at_once.shift", detail::octal_at_once::shift);
  print("octal_at_once.field_lows", detail::octal_at_once::field_lows);
  print("octal_at_once.digit_one_from", detail::octal_at_once::digit_one_from);
  print("octal_at_once.digit_four_from", detail::octal_at_once::digit_four_from);
  // The estimate for every biased exponent and top bits of the binades [1/16, 1).
  for (std::int32_t biased = 16383 - 4; biased <= 16383 - 1; ++biased) {
    for (std::int32_t top = 128; top <= 255; ++top) {
      std::printf("estimate %d %d %d\n", biased, top,
                  numtext::detail::decimal_exponent_estimate(biased, top));
    }
  }
  // The factor 10^-1, and the step's scaling by it of 10 − 2^-49: significand and exponent, the
  // value being significand × 2^(exponent − 63).
  const auto& factor =
      numtext::detail::power_table[numtext::detail::negative_index(numtext::detail::ones_index(1))];
  std::printf("factor_tenth %llu %d\n", static_cast<unsigned long long>(factor.significand),
              factor.exponent);
  const numtext::detail::Extended scaled =
      numtext::detail::scale_by_power_of_ten(numtext::detail::from_double(10.0 - 0x1p-49), -1);
  std::printf("scaled_below_ten %llu %d\n", static_cast<unsigned long long>(scaled.significand),
              scaled.exponent);
  return 0;
}
