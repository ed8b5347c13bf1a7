// The three texts of exact numbers: the examples of exact mode as they are written, the digit
// limit, the widths at their bounds (held to the reference), and the options' bounds.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "errors/run_time_error.hpp"
#include "exact/exact.hpp"
#include "exact/reference.hpp"

namespace quarvel::exact {
namespace {

// A refused text is reported without stopping the test, and the number of the refused reading is
// still returned.
Number read(std::string_view text) {
  const Reading r = read_number(text);
  EXPECT_TRUE(r.accepted) << "'" << text << "'";
  return r.number;
}

// One number and the three texts expected of it. Without `bits` a negative number keeps its minus
// sign; with it, the text is that of the value plus 2^bits, so -5 at 8 bits is 251, or FB. `limit`
// counts fraction digits in each base on its own. Parentheses enclose the repeating digits, and
// three dots mark a text that was cut.
struct TextsCase {
  std::string_view text;
  std::optional<std::size_t> bits;
  std::size_t limit;
  std::string_view octal;
  std::string_view hexadecimal;
  std::string_view binary;
};

// The whole lengths are taken from the expected texts themselves: everything before the point, or
// the entire text when there is none. A minus sign counts, so "-12.2" has a whole length of 3.
void expect_texts(const TextsCase& c) {
  const Result r = convert_number(read(c.text), Options{c.limit, c.bits});
  const auto whole_length = [](std::string_view t) {
    return t.find('.') == t.npos ? t.size() : t.find('.');
  };
  EXPECT_EQ(r.octal, c.octal) << c.text;
  EXPECT_EQ(r.hexadecimal, c.hexadecimal) << c.text;
  EXPECT_EQ(r.binary, c.binary) << c.text;
  EXPECT_EQ(r.octal_whole_length, whole_length(c.octal)) << c.text;
  EXPECT_EQ(r.hexadecimal_whole_length, whole_length(c.hexadecimal)) << c.text;
  EXPECT_EQ(r.binary_whole_length, whole_length(c.binary)) << c.text;
}

constexpr std::size_t fits = default_fraction_digits;

TEST(ExactTexts, ExamplesAsWritten) {
  const TextsCase cases[] = {
      {"10.25", {}, fits, "12.2", "A.4", "1010.01"},
      {"0.1", {}, fits, "0.0(6314)", "0.1(9)", "0.0(0011)"},
      {"-5", 8, fits, "373", "FB", "11111011"},
      {"-1.25", 32, fits, "37777777776.6", "FFFFFFFE.C", "11111111111111111111111111111110.11"},
      // 2^32 - 0.1 = 4294967295.9, and .9 repeats in every base.
      {"-0.1", 32, fits, "37777777777.7(1463)", "FFFFFFFF.E(6)",
       "11111111111111111111111111111111.1(1100)"},
  };
  for (const TextsCase& c : cases) expect_texts(c);
}

// A minus sign on zero leaves no trace, with a width or without. The sign may also follow the &H
// prefix: &H-10 is -16, and at 8 bits 256 - 16 = 240, which is F0.
TEST(ExactTexts, WholeNumbersSignsAndSmallFractions) {
  const TextsCase cases[] = {
      {"0", {}, fits, "0", "0", "0"},
      {"-0", 8, fits, "0", "0", "0"},
      {"255", {}, fits, "377", "FF", "11111111"},
      {"-1", {}, fits, "-1", "-1", "-1"},
      {"-10.25", {}, fits, "-12.2", "-A.4", "-1010.01"},
      {"-0.5", {}, fits, "-0.4", "-0.8", "-0.1"},
      {"0.3", {}, fits, "0.2(3146)", "0.4(C)", "0.0(1001)"},
      {"1e3", {}, fits, "1750", "3E8", "1111101000"},
      {"&HFFFF", {}, fits, "177777", "FFFF", "1111111111111111"},
      {"&H-10", {}, fits, "-20", "-10", "-10000"},
      {"&H-10", 8, fits, "360", "F0", "11110000"},
      {"2.5E-1", {}, fits, "0.2", "0.4", "0.01"},
      {"4294967296", {}, fits, "40000000000", "100000000", "100000000000000000000000000000000"},
      // 1/125: a period of 100 binary and octal digits, the longest the default limit shows.
      {"0.008",
       {},
       fits,
       "0.(0040611156457065176763554426416254020304467227432477371666213207126010142233513615"
       "237574733105503453)",
       "0.(020C49BA5E353F7CED916872B)",
       "0.(00000010000011000100100110111010010111100011010100111111011111001110110110010001"
       "01101000011100101011)"},
  };
  for (const TextsCase& c : cases) expect_texts(c);
}

TEST(ExactTexts, DigitLimitCutsWhatDoesNotFit) {
  const TextsCase cases[] = {
      // 0.1: one digit before periods of 4, 1 and 4 digits.
      {"0.1", {}, 1, "0.0...", "0.1...", "0.0..."},
      {"0.1", {}, 2, "0.06...", "0.1(9)", "0.00..."},
      {"0.1", {}, 4, "0.0631...", "0.1(9)", "0.0001..."},
      {"0.1", {}, 5, "0.0(6314)", "0.1(9)", "0.0(0011)"},
      // 2^-10 ends after 10 binary, 4 octal and 3 hexadecimal digits.
      {"0.0009765625", {}, 9, "0.0004", "0.004", "0.000000000..."},
      {"0.0009765625", {}, 10, "0.0004", "0.004", "0.0000000001"},
      {"0.0009765625", {}, 3, "0.000...", "0.004", "0.000..."},
  };
  for (const TextsCase& c : cases) expect_texts(c);
  // 1/625: periods of 500 binary and 125 hexadecimal digits, from the first digit on.
  const Result r = convert_number(read("0.0016"), Options{100, {}});
  // Two characters for "0.", the 100 digits allowed and the three dots.
  EXPECT_EQ(r.binary.size(), 2 + 100 + 3);
  EXPECT_EQ(r.binary.substr(r.binary.size() - 3), "...");
  EXPECT_EQ(r.hexadecimal.substr(r.hexadecimal.size() - 3), "...");
  const Result wide = convert_number(read("0.0016"), Options{500, {}});
  // At 500 the binary period just fits: "0.", 500 digits and the two parentheses.
  EXPECT_EQ(wide.binary.size(), 2 + 500 + 2);
  EXPECT_EQ(wide.binary[2], '(');
  EXPECT_EQ(wide.hexadecimal.size(), 2 + 125 + 2);
}

// Texts of ±2^e + offset at the bounds of a width, and the reference's texts of them.
struct WidthBound {
  // A whole number of 10^-30 units with the exponent E-30, in the form that read takes.
  std::string text;
  testing::Rational value;
};

// `negative` applies to the power alone and the offset keeps its own sign: bound(7, true, 1, 10)
// is -128 + 0.1 = -127.9.
WidthBound bound(std::size_t e, bool negative, long offset_numerator,
                 unsigned long offset_denominator) {
  WidthBound b;
  mpz_ui_pow_ui(mpq_numref(b.value.get()), 2, e);
  if (negative) mpq_neg(b.value.get(), b.value.get());
  testing::Rational offset;
  mpq_set_si(offset.get(), offset_numerator, offset_denominator);
  // GMP's rational arithmetic requires operands in lowest terms with a positive denominator, and
  // mpq_set_si does not reduce.
  mpq_canonicalize(offset.get());
  mpq_add(b.value.get(), b.value.get(), offset.get());
  // The decimal text of the value: its denominator is 1, 2 or 10^k here.
  testing::Whole scaled, power;
  mpz_ui_pow_ui(power.get(), 10, 30);
  mpz_mul(scaled.get(), mpq_numref(b.value.get()), power.get());
  // mpz_divexact is right only when nothing remains, so the denominator must divide 10^30. An
  // offset such as 1/3 would give a wrong text here.
  mpz_divexact(scaled.get(), scaled.get(), mpq_denref(b.value.get()));
  // mpz_sizeinbase leaves out the sign and the closing NUL, hence the 2 more, and in base 10 it
  // may be one too large. The text is therefore cut at the first NUL afterwards.
  std::string digits(mpz_sizeinbase(scaled.get(), 10) + 2, '\0');
  mpz_get_str(digits.data(), 10, scaled.get());
  digits.resize(digits.find('\0'));
  // The exponent undoes the scaling: -127.9 becomes -1279, 29 zeros and E-30.
  b.text = digits + "E-30";
  return b;
}

TEST(ExactTexts, WidthsAtTheirBounds) {
  // 63, 64 and 65 lie around a 64-bit word. Widths that are no multiple of 3 or 4 leave the
  // leading octal or hexadecimal digit partly filled.
  for (const std::size_t bits : {2u, 3u, 8u, 16u, 32u, 33u, 63u, 64u, 65u, 4096u}) {
    const WidthBound bounds[] = {
        bound(bits - 1, true, 0, 1),         // the lowest value: 1 followed by zeros
        bound(bits - 1, true, -1, 1000000),  // just below it
        bound(bits - 1, true, -1, 1),
        bound(bits - 1, true, 1, 10),
        bound(bits, false, -1, 1),  // the highest whole number: all ones
        bound(bits, false, -1, 2),
        bound(bits, false, -1, 10),
        bound(bits, false, 0, 1),  // 2^bits itself
        bound(bits, false, 1, 2),
        bound(bits - 1, false, 0, 1),
        bound(0, true, 0, 1),  // -1: all ones
    };
    for (const WidthBound& b : bounds) {
      const std::optional<std::string> octal = testing::reference_text(b.value, 8, fits, bits);
      const std::optional<std::string> hexadecimal =
          testing::reference_text(b.value, 16, fits, bits);
      const std::optional<std::string> binary = testing::reference_text(b.value, 2, fits, bits);
      const Number number = read(b.text);
      // The reference gives no text for a value outside the width. Whether a value fits does not
      // depend on the base, so the octal text answers for all three.
      if (!octal) {
        try {
          convert_number(number, Options{fits, bits});
          ADD_FAILURE() << b.text << " at " << bits << " bits: no overflow";
        } catch (const RunTimeError& e) {
          EXPECT_EQ(e.number(), error::overflow) << b.text;
        }
        continue;
      }
      const Result r = convert_number(number, Options{fits, bits});
      EXPECT_EQ(r.octal, *octal) << b.text << " at " << bits << " bits";
      EXPECT_EQ(r.hexadecimal, *hexadecimal) << b.text << " at " << bits << " bits";
      EXPECT_EQ(r.binary, *binary) << b.text << " at " << bits << " bits";
    }
  }
}

TEST(ExactTexts, WidthsShowTheLowestAndHighestAsTheirBits) {
  const Result lowest = convert_number(read("-128"), Options{fits, 8});
  EXPECT_EQ(lowest.binary, "10000000");
  const Result highest = convert_number(read("255"), Options{fits, 8});
  EXPECT_EQ(highest.binary, "11111111");
  const Result minus_one = convert_number(read("-1"), Options{fits, 4096});
  EXPECT_EQ(minus_one.binary, std::string(4096, '1'));
  EXPECT_EQ(minus_one.hexadecimal, std::string(1024, 'F'));
  // 4096 = 3 * 1365 + 1, so the leading octal digit holds a single bit.
  EXPECT_EQ(minus_one.octal, "1" + std::string(1365, '7'));
  // One below the lowest, one above the highest, 2555 written with an exponent, and a fraction
  // just below -128.
  for (const std::string_view text : {"-129", "256", "255.5E1", "-128.0000001"}) {
    EXPECT_THROW(convert_number(read(text), Options{fits, 8}), RunTimeError) << text;
  }
}

// Each refused set is one step outside a single bound, with the other option valid or absent.
TEST(ExactTexts, OptionsOutsideTheirBoundsAreIllegal) {
  const Number tenth = read("0.1");
  const Options refused[] = {
      {0, {}},
      {max_fraction_digits + 1, {}},
      {fits, min_bits - 1},
      {fits, max_bits + 1},
  };
  for (const Options& o : refused) {
    try {
      convert_number(tenth, o);
      ADD_FAILURE() << o.fraction_digits << " digits, " << o.bits.value_or(0) << " bits";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), error::illegal_function_call);
    }
  }
  // Both options at their upper bounds are accepted together. The value is 2^max_bits - 0.1: its
  // whole part is all ones and fills the width, and its fraction .9 is .E(6) at every width.
  const Result widest = convert_number(read("-0.1"), Options{max_fraction_digits, max_bits});
  EXPECT_EQ(widest.binary_whole_length, max_bits);
  EXPECT_EQ(widest.hexadecimal.substr(widest.hexadecimal_whole_length), ".E(6)");
}

}  // namespace
}  // namespace quarvel::exact
