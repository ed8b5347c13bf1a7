// A fraction pass on the digits alone against the general way, pass by pass: remainder texts "."
// and 1 to 15 digits of every shape (every digit count, every remainder of up to five digits,
// products at and around 1, 8, 10 and 16, every last digit, leading and trailing zeros), in both
// bases, each followed through the passes after it. Where the digits take the pass, its digit
// must be the short way's and the texts' digit, and the next remainder text's value, read from
// its digits, the value of the texts' remainder text bit for bit; where they do not, the product
// must be one they are not meant to tell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "convert/convert.hpp"
#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "convert/detail/text_views.hpp"
#include "numtext/numtext.hpp"
#include "support/sweep_size.hpp"

namespace quarvel::convert {
namespace {

using detail::digit_unit;
using detail::powers_of_ten;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// A bound of the proof, in units of the last digit (it is held in units of 2^-64 of them).
double in_units(detail::uint128 bound) { return static_cast<double>(bound) * 0x1p-64; }

// The remainder text of digits after the point in units of 10^-15, with its trailing zeros
// dropped down to places digits (at least the significant ones).
std::string remainder_text(std::uint64_t after_point, int places) {
  std::string digits = std::to_string(after_point);
  digits.insert(0, static_cast<std::size_t>(detail::digit_places) - digits.size(), '0');
  std::size_t size = digits.size();
  while (size > static_cast<std::size_t>(places) && digits[size - 1] == '0') --size;
  return "." + digits.substr(0, size);
}

// What the general way gives for a remainder text: the pass on the value read, and the pass by
// texts from the same product.
struct General {
  double value = 0.0;  // of the remainder text
  std::optional<detail::Pass> on_value;
  std::string digit_text;        // joined by the pass by texts
  double texts_remainder = 0.0;  // the value of its remainder text
};

General general_way(std::string_view text, int base, const DigitTables& tables) {
  General g;
  g.value = numtext::value_of_text(text);
  const double product = numtext::multiply(g.value, base);
  g.on_value = detail::try_pass_on_product(product, base);
  detail::NumberTextBuffer buffer;
  const detail::ProductTexts t = detail::split_product_text(product, base, tables, buffer);
  g.digit_text = std::string(t.digit);
  g.texts_remainder = numtext::value_of_text(t.remainder);
  return g;
}

// The remainders where a pass starts, in units of 10^-15, each with the number of places its
// text is written with (the trailing zeros beyond them dropped).
struct Start {
  std::uint64_t after_point;
  int places;
};

class Starts {
 public:
  explicit Starts(std::uint64_t seed) : random_(seed) {}

  Start next(int base) {
    const int places = 1 + static_cast<int>(random_() % 15);
    const std::uint64_t scale = powers_of_ten[static_cast<std::size_t>(places)];
    std::uint64_t digits = 0;
    switch (random_() % 5) {
      case 0:  // any digits
        digits = random_() % scale;
        break;
      case 1: {  // the base times them at and around 0.1, 0.5, 1, 8, 10 and 16 of their units
        static constexpr std::array<std::uint64_t, 6> edges = {1, 5, 10, 80, 100, 160};
        const std::uint64_t edge = edges[random_() % edges.size()] * scale / 10;
        const auto b = static_cast<std::uint64_t>(base);
        const auto offset = static_cast<std::int64_t>(random_() % 129) - 64;
        digits = static_cast<std::uint64_t>(static_cast<std::int64_t>((edge + b - 1) / b) + offset);
        break;
      }
      case 2: {  // leading zeros
        const int zeros = static_cast<int>(random_() % static_cast<std::uint64_t>(places));
        digits = random_() % powers_of_ten[static_cast<std::size_t>(places - zeros)];
        break;
      }
      case 3:  // all 15 places, with a hexadecimal product from 10 on: every last digit
        return {digit_unit * 10 / 16 + random_() % (digit_unit * 6 / 16), 15};
      default: {  // trailing zeros
        const int zeros = static_cast<int>(random_() % static_cast<std::uint64_t>(places));
        const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(zeros)];
        digits = random_() % (scale / unit) * unit;
        break;
      }
    }
    digits = std::clamp<std::uint64_t>(digits, 1, scale - 1);
    return {digits * powers_of_ten[static_cast<std::size_t>(15 - places)], places};
  }

 private:
  std::mt19937_64 random_;
};

// Counts of what the sweep met, to show that it met every case it is about.
struct Met {
  long passes = 0;
  long taken = 0;
  std::array<long, 5> tenths{};  // hexadecimal products from 10 on, by their last digit f
  std::array<long, 16> places{};
  long at_one = 0;  // products of exactly 1, 8 (left to the general way) and 10
  long at_eight = 0;
  long at_ten = 0;
  long at_a_tenth = 0;  // exactly 0.1 and 0.5, both left to the general way
  long at_a_half = 0;
  long below_one = 0;      // taken passes of products below 1
  long leading_zeros = 0;  // taken passes from remainder texts ".0…"
  // The largest distance met between the product and its exact digits, in units of its last
  // digit, against the proof's bounds (digit_pass_bounds: products from 0.1 to 0.5, from 1 to 8
  // and from 10).
  double deviation_below_one = 0.0;
  double deviation_below_eight = 0.0;
  double deviation_from_ten = 0.0;
};

// |p − B × 10^-15| in units of 10^-15, exactly up to the final division: p is m × 2^-k with k
// about 50, so both sides are whole numbers below 2^104 in units of 2^-k × 10^-15.
double deviation(double p, std::uint64_t product) {
  __extension__ using int128 = __int128;
  const auto b = std::bit_cast<std::uint64_t>(p);
  const std::uint64_t m = (b & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int k = 1075 - static_cast<int>(b >> 52);
  const int128 difference = int128{m} * static_cast<int128>(digit_unit) - (int128{product} << k);
  const auto magnitude = difference < 0 ? -difference : difference;
  return std::ldexp(static_cast<double>(magnitude), -k);
}

// One pass from the remainder text of after_point written with places digits: the digits against
// the general way. Gives the digits of the next remainder text, or 0 when the digits left the
// pass to the general way (which then goes on from its own remainder).
std::uint64_t check_pass(std::uint64_t after_point, int places, int base, const DigitTables& tables,
                         Met& met) {
  const std::string text = remainder_text(after_point, places);
  const General g = general_way(text, base, tables);
  const double value = detail::value_of_digits(after_point);
  EXPECT_EQ(bits(value), bits(g.value)) << text;
  const std::optional<detail::Pass> d =
      detail::try_pass_on_digits({detail::KnownRemainder::Kind::digits, after_point, 0.0}, base);
  const std::uint64_t product = static_cast<std::uint64_t>(base) * after_point;
  ++met.passes;
  ++met.places[text.size() - 1];
  if (product == digit_unit / 10) ++met.at_a_tenth;
  if (product == digit_unit / 2) ++met.at_a_half;
  if (product == digit_unit) ++met.at_one;
  if (product == 8 * digit_unit) ++met.at_eight;
  if (product == 10 * digit_unit) ++met.at_ten;
  if (!d) {
    // Only products up to 0.1, from 0.5 to below 1, and hexadecimal ones from 8 to below 10.
    EXPECT_TRUE(product <= digit_unit / 10 || (product >= digit_unit / 2 && product < digit_unit) ||
                (base == 16 && product >= 8 * digit_unit && product < 10 * digit_unit))
        << text << " in base " << base;
    return 0;
  }
  ++met.taken;
  if (text[1] == '0') ++met.leading_zeros;
  const double off = deviation(g.value * base, product);
  if (product >= 10 * digit_unit) {
    ++met.tenths[product % 10 / 2];
    met.deviation_from_ten = std::max(met.deviation_from_ten, off / 10);
  } else if (product >= digit_unit) {
    met.deviation_below_eight = std::max(met.deviation_below_eight, off);
  } else {
    met.deviation_below_one = std::max(met.deviation_below_one, off * 10);
  }
  if (!g.on_value) {
    ADD_FAILURE() << text << " in base " << base << ": the value's pass declined";
    return 0;
  }
  EXPECT_EQ(d->digit, g.on_value->digit) << text << " in base " << base;
  EXPECT_EQ(std::string(1, d->digit), g.digit_text) << text << " in base " << base;
  EXPECT_EQ(d->next.kind, detail::KnownRemainder::Kind::digits) << text;
  const std::uint64_t next_digits = d->next.after_point;
  const double next = detail::value_of_digits(next_digits);
  if (g.on_value->next.kind != detail::KnownRemainder::Kind::digits) {
    ++met.below_one;
    EXPECT_EQ(bits(next), bits(detail::value_of_known(g.on_value->next)))
        << text << " in base " << base;
  } else {
    EXPECT_EQ(next_digits, g.on_value->next.after_point) << text << " in base " << base;
  }
  EXPECT_EQ(bits(next), bits(g.texts_remainder))
      << text << " in base " << base << ": the next remainder " << next_digits;
  return next_digits;
}

// From one remainder, the passes after it as far as the digits take them, up to eleven.
void check_passes(Start start, int base, const DigitTables& tables, Met& met) {
  std::uint64_t after_point = start.after_point;
  int places = start.places;
  for (int pass = 0; pass < 11 && after_point != 0; ++pass) {
    after_point = check_pass(after_point, places, base, tables, met);
    // The text of a product's digits after its point has no trailing zeros; with them written
    // out to 15 places it must read the same.
    places = pass % 2 == 0 ? 1 : detail::digit_places;
    if (::testing::Test::HasFailure()) return;
  }
}

// The edges met, and most passes taken on the digits.
void expect_edges_met(const Met& met) {
  EXPECT_GT(met.taken, met.passes / 2);
  EXPECT_GT(met.at_one, 0);
  EXPECT_GT(met.at_eight, 0);
  EXPECT_GT(met.at_ten, 0);
  EXPECT_GT(met.at_a_tenth, 0);
  EXPECT_GT(met.at_a_half, 0);
  EXPECT_GT(met.below_one, met.passes / 50);
}

// Every remainder text of one to five digits, in both bases, and the passes after each.
TEST(DigitPassesSweep, EveryRemainderOfUpToFiveDigits) {
  const DigitTables tables = make_digit_tables();
  Met met;
  for (int places = 1; places <= 5; ++places) {
    const std::uint64_t scale = powers_of_ten[static_cast<std::size_t>(places)];
    const std::uint64_t unit = powers_of_ten[static_cast<std::size_t>(15 - places)];
    for (std::uint64_t digits = 1; digits < scale; ++digits) {
      for (const int base : {8, 16}) {
        check_passes({digits * unit, places}, base, tables, met);
        if (HasFailure()) return;
      }
    }
  }
  expect_edges_met(met);
  // Every start, in both bases, and the remainders after them.
  for (std::size_t n = 1; n <= 5; ++n) {
    EXPECT_GE(met.places[n], 2 * 9 * static_cast<long>(powers_of_ten[n - 1])) << n << " places";
  }
  EXPECT_GT(met.places[15], 100000);  // the same remainders written out to 15 places
  EXPECT_GT(met.leading_zeros, 1000);
  std::printf("%ld passes, %ld of them on the digits alone\n", met.passes, met.taken);
}

TEST(DigitPassesSweep, RemaindersOfEveryShapeAndThePassesAfterThem) {
  const DigitTables tables = make_digit_tables();
  Starts starts(20261223);
  Met met;
  const int count = quarvel::testing::sweep_cases(4'000'000);
  for (int i = 0; i < count; ++i) {
    const int base = i % 2 == 0 ? 8 : 16;
    check_passes(starts.next(base), base, tables, met);
    if (HasFailure()) return;
  }
  expect_edges_met(met);
  for (std::size_t n = 1; n <= 15; ++n) EXPECT_GT(met.places[n], count / 100) << n << " places";
  for (std::size_t f = 0; f < met.tenths.size(); ++f) {
    EXPECT_GT(met.tenths[f], count / 100) << "last digit " << 2 * f;
  }
  EXPECT_GT(met.leading_zeros, count / 100);
  // Products as far from their digits as a Double's rounding can put them were met, and none
  // farther than the proof's bounds.
  EXPECT_GT(met.deviation_below_one, 0.27);
  EXPECT_GT(met.deviation_below_eight, 0.43);
  EXPECT_GT(met.deviation_from_ten, 0.085);
  EXPECT_LE(met.deviation_below_one, in_units(detail::digit_pass_bounds::below_one));
  EXPECT_LE(met.deviation_below_eight, in_units(detail::digit_pass_bounds::from_one));
  EXPECT_LE(met.deviation_from_ten, in_units(detail::digit_pass_bounds::from_ten));
  std::printf(
      "%d starts, %ld passes, %ld of them on the digits alone; last digits 0 to 8: %ld %ld %ld "
      "%ld %ld; the largest deviations met %.4f, %.4f and %.4f units\n",
      count, met.passes, met.taken, met.tenths[0], met.tenths[1], met.tenths[2], met.tenths[3],
      met.tenths[4], met.deviation_below_one, met.deviation_below_eight, met.deviation_from_ten);
}

// The octal passes on the digits at once against the passes one by one, from the same fraction
// remainder: the digits they stand for are the passes' digits, every one of those passes took the
// digits, and the remainder after them is the passes' remainder there.
struct AtOnceMet {
  long starts = 0;
  long all_eleven = 0;
  long some = 0;  // fewer than eleven, the passes one by one going on
  long declined = 0;
  long ending_in_zero = 0;  // eleven at once, whose remainder reached 0 before the last pass
};

void check_octal_at_once(std::uint64_t after_point, const DigitTables& tables, AtOnceMet& met) {
  using detail::KnownRemainder;
  ++met.starts;
  const KnownRemainder start{KnownRemainder::Kind::digits, after_point, 0.0};
  std::array<char, detail::fraction_passes> digits{};
  std::array<KnownRemainder, detail::fraction_passes + 1> remainders{};
  std::array<bool, detail::fraction_passes> on_digits{};
  remainders[0] = start;
  bool zero_reached = false;
  for (std::size_t pass = 0; pass < digits.size(); ++pass) {
    const KnownRemainder& r = remainders[pass];
    if (zero_reached || detail::reads_as_zero(r)) {
      zero_reached = true;
      digits[pass] = '0';
      on_digits[pass] = true;
      remainders[pass + 1] = r;
      continue;
    }
    on_digits[pass] = detail::try_pass_on_digits(r, 8).has_value();
    const detail::Pass p = detail::fraction_pass(r, 8, tables);
    digits[pass] = p.digit;
    remainders[pass + 1] = p.next;
  }
  const std::optional<detail::OctalPassesOnDigits> at_once =
      detail::try_octal_passes_on_digits(start);
  if (!at_once) {
    ++met.declined;
    // Only a first pass that may decline: a digit 0 from a remainder that is not 0.
    EXPECT_TRUE(after_point != 0 && 8 * after_point < digit_unit) << after_point;
    return;
  }
  std::array<char, detail::fraction_passes> written{};
  detail::write_octal_digits(at_once->digits, written);
  const auto taken = static_cast<std::size_t>(at_once->taken);
  ASSERT_TRUE(taken >= 1 && taken <= written.size()) << after_point;
  for (std::size_t pass = 0; pass < taken; ++pass) {
    ASSERT_EQ(written[pass], digits[pass]) << after_point << " pass " << pass;
    ASSERT_TRUE(on_digits[pass]) << after_point << " pass " << pass;
  }
  if (taken == written.size()) {
    ++met.all_eleven;
    if (zero_reached) ++met.ending_in_zero;
    return;
  }
  ++met.some;
  ASSERT_EQ(at_once->next.kind, KnownRemainder::Kind::digits) << after_point;
  ASSERT_EQ(remainders[taken].kind, KnownRemainder::Kind::digits) << after_point;
  ASSERT_EQ(at_once->next.after_point, remainders[taken].after_point)
      << after_point << " after " << taken;
}

TEST(DigitPassesSweep, OctalPassesAtOnceAsThePassesOneByOne) {
  const DigitTables tables = make_digit_tables();
  AtOnceMet met;
  // Every remainder of up to five digits, then remainders of every shape.
  for (std::uint64_t digits = 0; digits < 100000; ++digits) {
    check_octal_at_once(digits * powers_of_ten[10], tables, met);
    if (HasFailure()) return;
  }
  Starts starts(20270102);
  const int count = quarvel::testing::sweep_cases(2'000'000);
  for (int i = 0; i < count; ++i) {
    check_octal_at_once(starts.next(8).after_point, tables, met);
    if (HasFailure()) return;
  }
  // Dyadic fractions k / 2^n end in zeros before the last pass.
  for (std::uint64_t k = 1; k < 4096; ++k) {
    check_octal_at_once(k * (digit_unit / 4096), tables, met);
    if (HasFailure()) return;
  }
  EXPECT_GT(met.all_eleven, met.starts / 3);
  EXPECT_GT(met.some, met.starts / 10);
  EXPECT_GT(met.declined, met.starts / 100);
  EXPECT_GT(met.ending_in_zero, 1000);
  std::printf(
      "%ld starts: all eleven passes at once %ld (%ld of them ending in 0), some %ld, "
      "none %ld\n",
      met.starts, met.all_eleven, met.ending_in_zero, met.some, met.declined);
}

}  // namespace
}  // namespace quarvel::convert
