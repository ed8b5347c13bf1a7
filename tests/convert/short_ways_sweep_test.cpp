// The conversion with its short ways against the general steps by texts: every result text and
// length the same for millions of numbers, and every error with its number and failing place; then
// the fraction digits from fraction texts of every kind, and the whole digits and the binary text
// from the bits of whole values of every shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "by_texts.hpp"
#include "convert/convert.hpp"
#include "convert/detail/binary_text.hpp"
#include "convert/detail/constants.hpp"
#include "convert/detail/fraction_digits.hpp"
#include "convert/detail/remainder.hpp"
#include "errors/run_time_error.hpp"
#include "number_shapes.hpp"
#include "numtext/numtext.hpp"
#include "support/sweep_size.hpp"
#include "ways.hpp"

namespace quarvel::convert {
namespace {

// What a step gave: its texts and lengths, or the error it raised and where.
struct Outcome {
  std::vector<std::string> texts;
  std::vector<int> lengths;
  int error = 0;
  FailingPlace place{};
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

void PrintTo(const Outcome& o, std::ostream* out) {
  if (o.error != 0) {
    *out << "error " << o.error << " at " << o.place.segment << ":" << o.place.offset;
    return;
  }
  for (const std::string& t : o.texts) *out << "\"" << t << "\" ";
  for (const int n : o.lengths) *out << n << " ";
}

template <class Step>
Outcome outcome_of(Step step) {
  Outcome o;
  try {
    step(o);
  } catch (const RunTimeError& e) {
    o = Outcome{{}, {}, e.number(), e.place()};
  }
  return o;
}

// The conversion as the program has it (the short ways where they are taken), or by the general
// steps alone.
enum class Way { program, general_steps };

Outcome conversion(double x, const DigitTables& tables, Way way) {
  return outcome_of([&](Outcome& o) {
    const RadixResult r =
        way == Way::program ? convert_number(x, tables) : testing::convert_by_texts(x, tables);
    o.texts = {std::string(r.octal.view()), std::string(r.hexadecimal.view()),
               std::string(r.binary.view())};
    o.lengths = {r.octal_whole_length, r.hexadecimal_whole_length, r.binary_whole_length};
  });
}

// Numbers as the batch files hold them, typed as text and read as number entry reads them: a
// quarter positive whole numbers, 15% negative ones, 45% positive decimals with 1 to 15 places
// and at most 15 digits, 15% negative ones.
double typed_number(std::mt19937_64& random) {
  const auto digits_of_length = [&random](int n) {
    std::string s(1, static_cast<char>('1' + random() % 9));
    for (int i = 1; i < n; ++i) s.push_back(static_cast<char>('0' + random() % 10));
    return s;
  };
  const std::uint64_t kind = random() % 100;
  std::string text = kind >= 25 && kind < 40 ? "-" : (kind >= 85 ? "-" : "");
  if (kind < 40) {
    text += digits_of_length(1 + static_cast<int>(random() % 10));
  } else {
    const int places = 1 + static_cast<int>(random() % 15);
    const int most = std::min(10, 15 - places);
    const int whole = static_cast<int>(random() % static_cast<std::uint64_t>(most + 1));
    text += whole == 0 ? "0" : digits_of_length(whole);
    text += ".";
    for (int i = 1; i < places; ++i) text.push_back(static_cast<char>('0' + random() % 10));
    text.push_back(static_cast<char>('1' + random() % 9));
  }
  return numtext::value_of_text(text);
}

TEST(ShortWaysSweep, EveryResultTextAndErrorAsTheConversionByTexts) {
  const DigitTables tables = make_digit_tables();
  std::mt19937_64 random(19930727);
  testing::Shapes shapes(271828);
  const int count = quarvel::testing::sweep_cases(2'000'000);
  int errors = 0;
  long short_ways = 0;  // whole parts and passes that a short way took, of all numbers
  long typed_numbers = 0;
  long typed_with_digit_passes = 0;
  long typed_digit_passes = 0;
  long typed_number_texts = 0;
  for (int i = 0; i < count; ++i) {
    const bool typed = i % 2 == 0;
    const double x = typed ? typed_number(random) : shapes.next();
    if (x == 0.0) continue;
    const Outcome by_texts = conversion(x, tables, Way::general_steps);
    const Outcome program = conversion(x, tables, Way::program);
    ASSERT_EQ(program, by_texts) << std::hexfloat << x << " " << numtext::number_to_text(x);
    if (by_texts.error != 0) ++errors;
    const testing::Ways ways = testing::ways_of_number(x, tables);
    short_ways += static_cast<long>(ways.whole_part_short_way) + ways.passes[testing::on_digits] +
                  ways.passes[testing::by_division] + ways.passes[testing::on_value];
    if (typed) {
      // The numbers whose whole part overflows write the number text that the 32-bit rounding
      // refuses; the count is of the others: a whole part or a pass by texts writes one.
      if (by_texts.error == 0) {
        typed_number_texts +=
            static_cast<long>(!ways.whole_part_short_way) + ways.passes[testing::by_texts];
      }
      const long taken = ways.passes[testing::on_digits];
      ++typed_numbers;
      typed_digit_passes += taken;
      if (taken > 0) ++typed_with_digit_passes;
    }
  }
  // The short ways were taken: a typed number that converts wrote a number text hardly ever (the
  // carries), most of the typed numbers' passes went on the digits alone, and some numbers
  // overflowed.
  EXPECT_GT(short_ways, 5L * count);
  EXPECT_GT(typed_digit_passes, 5L * typed_numbers);
  EXPECT_GT(typed_with_digit_passes, typed_numbers / 2);
  EXPECT_LT(typed_number_texts, typed_numbers / 20);
  EXPECT_GT(errors, count / 100);
  std::printf("%d numbers, %ld of them typed; %ld of these took %ld passes on the digits alone\n",
              count, typed_numbers, typed_with_digit_passes, typed_digit_passes);
  std::printf(
      "all numbers: %ld whole parts and passes the short ways; %ld number texts for the "
      "typed ones\n",
      short_ways, typed_number_texts);
}

// Fraction texts of every kind the whole part makes, and others it never makes: with exponent
// parts that give values of 1 or more, overflows, digits beyond the table, negative values,
// suffixes that raise 13, and texts without digits.
std::string fraction_text(std::mt19937_64& random) {
  const auto digits = [&random](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + random() % 10));
    return s;
  };
  const int n = 1 + static_cast<int>(random() % 16);
  switch (random() % 8) {
    case 0:
      return "." + digits(n);
    case 1:
      return " ." + digits(n);
    case 2:  // small numbers in exponent form, as the whole part keeps them
      return std::string(random() % 2, ' ') + std::to_string(1 + random() % 9) + "." + digits(n) +
             "D-" + std::to_string(17 + random() % 300);
    case 3:  // values of 1 and more, up to beyond the Double range
      return "." + digits(n) + "D+" + std::to_string(random() % 320);
    case 4:
      return (random() % 2 ? "-" : "") + digits(n) + "." +
             digits(1 + static_cast<int>(random() % 4));
    case 5: {
      static const char* const others[] = {
          "0", " 0", "",   "abc", "1.5%",    "32768%", "&H10",  ".9999999999999999",
          "1", "8",  "16", "-0",  "-1D-400", "1D+309", ".5D+16"};
      return others[random() % std::size(others)];
    }
    case 6:  // a remainder that the number text of a product just below 1 rounds to 1
      return "." + std::string(static_cast<std::size_t>(n), '9') + digits(1);
    default:
      return digits(n);
  }
}

// The fraction digits from what a fraction text is known as (its digits where it is "." and up to
// 15 digits, else the value the general steps read from it first), against the general steps on
// the text: the same digits wherever the passes take it, a value in [0, 1].
TEST(ShortWaysSweep, FractionDigitsOfEveryKindOfFractionTextAsTheStepsByTexts) {
  const DigitTables tables = make_digit_tables();
  std::mt19937_64 random(16);
  const int count = quarvel::testing::sweep_cases(400'000);
  int errors = 0;
  long declined = 0;  // outside [0, 1], or with a pass by texts
  long digit_passes = 0;
  for (int i = 0; i < count; ++i) {
    const std::string text = fraction_text(random);
    for (const int base : {8, 16}) {
      const Outcome by_texts = outcome_of([&](Outcome& o) {
        ResultText out;
        testing::join_fraction_digits(text, base, tables, out);
        o.texts = {std::string(out.view())};
      });
      if (by_texts.error != 0) {
        ++errors;
        continue;  // such a text reads with an error: the passes never start from it
      }
      const detail::KnownRemainder known = detail::remainder_of_text(text);
      const double value = detail::value_of_known(known);
      if (!(value >= 0.0 && value <= 1.0)) {  // no whole part makes it
        ++declined;
        continue;
      }
      testing::Ways ways;
      testing::add_ways_of_passes(known, base, tables, ways);
      if (ways.passes[testing::by_texts] > 0) ++declined;
      digit_passes += ways.passes[testing::on_digits];
      char digits[detail::fraction_passes];
      if (base == 8) {
        detail::write_fraction_digits<8>(known, tables, digits);
      } else {
        detail::write_fraction_digits<16>(known, tables, digits);
      }
      ASSERT_EQ(std::string(digits, sizeof digits), by_texts.texts[0])
          << "\"" << text << "\" in base " << base;
    }
  }
  EXPECT_GT(errors, count / 100);
  // Values of 1 and more, whole numbers and carries are most of the other kinds: declined. The
  // short ways took the passes of well over a third of the texts in either base.
  EXPECT_LT(declined, 2L * count - 2L * count / 3);
  // A point and up to 15 digits is one kind in eight, each with 11 passes in either base.
  EXPECT_GT(digit_passes, 2L * count);
  std::printf("%d fraction texts: %ld passes on the digits alone, %ld declined\n", count,
              digit_passes, declined);
}

// Whole values of every shape: at and around every power of two and its negative, the ends of the
// range and 0, and random ones.
std::vector<std::int32_t> whole_values_of_every_shape(std::mt19937_64& random) {
  std::vector<std::int32_t> wholes = {0, 1, -1, 2147483647, -2147483647 - 1};
  for (int b = 0; b < 32; ++b) {
    const auto power = static_cast<std::int64_t>(1) << b;
    for (const std::int64_t n : {power - 1, power, power + 1, -power, -power - 1, -power + 1}) {
      if (n >= -2147483648LL && n <= 2147483647LL) wholes.push_back(static_cast<std::int32_t>(n));
    }
  }
  for (int i = 0; i < quarvel::testing::sweep_cases(100'000); ++i) {
    wholes.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(random())));
  }
  return wholes;
}

// The binary text from the bits of the whole value and the octal fraction digits, against the
// steps on the octal text, for whole values of every shape, each with random fraction digits
// (eleven, or any count up to eleven).
TEST(ShortWaysSweep, BinaryTextFromTheBitsAsTheStepsByTexts) {
  const DigitTables tables = make_digit_tables();
  std::mt19937_64 random(8);
  for (const std::int32_t whole : whole_values_of_every_shape(random)) {
    // Eleven digits mostly, as the passes give; any count up to eleven now and then.
    std::string fraction;
    const auto digits =
        random() % 4 == 0 ? random() % (detail::fraction_passes + 1) : detail::fraction_passes;
    for (std::size_t j = 0; j < digits; ++j) {
      fraction.push_back(static_cast<char>('0' + random() % 8));
    }
    const std::optional<detail::BinaryBits> bits = testing::binary_bits(whole, fraction);
    const std::string octal = numtext::octal_text(whole) + "." + fraction;
    ASSERT_TRUE(bits.has_value()) << octal;
    const detail::BinaryText steps = detail::binary_text_by_texts(octal, tables);
    ASSERT_EQ(bits->view(), steps.text.view()) << octal;
    ASSERT_EQ(static_cast<int>(bits->whole_length), detail::whole_length(steps.text.view()))
        << octal;
    ASSERT_EQ(steps.whole_length, detail::whole_length(steps.text.view())) << octal;
  }
}

// The whole digits written in place by shifts, against the octal and hexadecimal texts the steps
// by texts take, for whole values of every shape; nothing is written beyond them.
TEST(ShortWaysSweep, WholeDigitsInPlaceAsTheRadixTexts) {
  std::mt19937_64 random(9);
  for (const std::int32_t whole : whole_values_of_every_shape(random)) {
    char place[numtext::max_radix_text + 1];
    std::memset(place, '#', sizeof place);
    const std::size_t octal = detail::whole_digit_count<3>(whole);
    detail::write_whole_digits<3>(whole, place, octal);
    ASSERT_EQ(std::string(place, octal), numtext::octal_text(whole)) << whole;
    ASSERT_EQ(place[octal], '#') << whole;
    std::memset(place, '#', sizeof place);
    const std::size_t hexadecimal = detail::whole_digit_count<4>(whole);
    detail::write_whole_digits<4>(whole, place, hexadecimal);
    ASSERT_EQ(std::string(place, hexadecimal), numtext::hexadecimal_text(whole)) << whole;
    ASSERT_EQ(place[hexadecimal], '#') << whole;
  }
}

}  // namespace
}  // namespace quarvel::convert
