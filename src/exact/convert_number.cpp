#include <gmp.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "errors/run_time_error.hpp"
#include "exact/detail/exact_value.hpp"
#include "exact/detail/expansion.hpp"
#include "exact/detail/integer.hpp"
#include "exact/detail/radix_digits.hpp"
#include "exact/exact.hpp"

namespace quarvel::exact {

namespace {

using detail::Integer;

// The three bases as bits per digit, in the order of the result's texts.
constexpr std::array<unsigned, 3> bases = {3, 4, 1};

// What one base shows of the fraction: the whole pre-period and one period when they fit within
// the limit, else the first `limit` digits and "...".
struct FractionPlan {
  detail::Expansion shape;
  std::uint64_t shown = 0;  // digits written
  bool cut = false;         // followed by "..."
};

FractionPlan plan_fraction(const detail::Value& value, unsigned bits_per_digit, std::size_t limit) {
  FractionPlan plan;
  plan.shape = detail::expansion(value.twos, value.fives, bits_per_digit);
  const bool fits =
      plan.shape.period <= limit && plan.shape.pre_period <= limit - plan.shape.period;
  plan.shown = fits ? plan.shape.pre_period + plan.shape.period : limit;
  plan.cut = !fits;
  return plan;
}

// The point and the fraction digits of one base, from the first `bits` binary digits of the
// fraction (leading = floor(fraction · 2^bits)): its first s · shown of them are the digits shown.
void append_fraction(std::string& out, mpz_srcptr leading, std::uint64_t bits,
                     unsigned bits_per_digit, const FractionPlan& plan) {
  Integer digits;
  mpz_fdiv_q_2exp(digits.get(), leading, bits - bits_per_digit * plan.shown);
  out += '.';
  const std::size_t first = out.size();
  detail::append_padded_digits(out, digits.get(), bits_per_digit, plan.shown);
  if (plan.cut) {
    out += "...";
  } else if (plan.shape.period != 0) {
    out.insert(first + plan.shape.pre_period, 1, '(');
    out += ')';
  }
}

// The fraction rest / q (0 < rest < q) in the three texts, from one division: the first binary
// digits that the longest of them needs, of which each base takes its own.
void append_fractions(Result& out, const detail::Value& value, const Integer& rest,
                      const Integer& q, std::size_t limit) {
  std::array<FractionPlan, 3> plans;
  std::uint64_t bits = 0;
  for (std::size_t b = 0; b < bases.size(); ++b) {
    plans[b] = plan_fraction(value, bases[b], limit);
    bits = std::max(bits, bases[b] * plans[b].shown);
  }
  Integer leading;
  mpz_mul_2exp(leading.get(), rest.get(), bits);
  mpz_fdiv_q(leading.get(), leading.get(), q.get());
  append_fraction(out.octal, leading.get(), bits, bases[0], plans[0]);
  append_fraction(out.hexadecimal, leading.get(), bits, bases[1], plans[1]);
  append_fraction(out.binary, leading.get(), bits, bases[2], plans[2]);
}

void check_options(const Options& options) {
  if (options.fraction_digits < min_fraction_digits ||
      options.fraction_digits > max_fraction_digits) {
    raise(error::illegal_function_call);
  }
  if (options.bits && (*options.bits < min_bits || *options.bits > max_bits)) {
    raise(error::illegal_function_call);
  }
}

}  // namespace

Result convert_number(const Number& number, const Options& options) {
  check_options(options);
  detail::Value value = detail::value_of(number);
  const Integer q = detail::denominator(value);
  if (options.bits) detail::apply_width(value, q, *options.bits);
  Integer whole;
  Integer rest;
  mpz_fdiv_qr(whole.get(), rest.get(), value.numerator.get(), q.get());

  Result out;
  std::string* const texts[] = {&out.octal, &out.hexadecimal, &out.binary};
  std::size_t* const lengths[] = {&out.octal_whole_length, &out.hexadecimal_whole_length,
                                  &out.binary_whole_length};
  for (std::size_t b = 0; b < bases.size(); ++b) {
    if (value.negative) texts[b]->push_back('-');
    detail::append_digits(*texts[b], whole.get(), bases[b]);
    *lengths[b] = texts[b]->size();
  }
  if (mpz_sgn(rest.get()) != 0) append_fractions(out, value, rest, q, options.fraction_digits);
  return out;
}

}  // namespace quarvel::exact
