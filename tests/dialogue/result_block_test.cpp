// The block's rows from its template against the block's lines as write_result_block makes them,
// after the empty line that comes before a block: the same bytes and the same column on the plain
// stream, from every kind of column, for numbers of every whole length in each base.
#include "dialogue/detail/result_block.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/detail/plain_text.hpp"
#include "convert/convert.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::dialogue::detail {
namespace {

using MemoryText = console::detail::PlainText<console::detail::MemorySink>;

// Whole values of every length in octal, hexadecimal and binary (powers of two and their
// neighbours, either sign), with fractions of every kind, and random numbers.
std::vector<double> numbers_of_every_whole_length() {
  std::vector<double> numbers = {1,     -1,     0.5,        -0.5,          0.1,
                                 1e-17, -1e-17, 2147483647, -2147483648.0, 0.9999999999999999,
                                 10.25, -1.25};
  for (int b = 0; b < 31; ++b) {
    const double power = std::ldexp(1.0, b);
    for (const double x : {power, power - 1, power + 0.75, -power, -power - 0.125}) {
      if (x != 0) numbers.push_back(x);
    }
  }
  std::mt19937_64 random(33);
  for (int i = 0; i < 2000; ++i) {
    const auto whole = static_cast<double>(static_cast<std::int32_t>(random()));
    numbers.push_back(whole + static_cast<double>(random() % 1000000) / 1e6);
  }
  return numbers;
}

TEST(BlockTemplate, GivesTheBytesOfTheGeneralLines) {
  const convert::DigitTables tables = convert::make_digit_tables();
  BlockTemplate block;
  for (const double x : numbers_of_every_whole_length()) {
    convert::RadixResult result;
    try {
      result = convert::convert_number(x, tables);
    } catch (const RunTimeError&) {
      continue;
    }
    const auto rows = block.try_rows(texts_of(result));
    ASSERT_TRUE(rows.has_value()) << x;
    for (const std::size_t before : {0u, 5u, 79u, 80u, 200u}) {
      MemoryText from_template, general;
      from_template.write_plain(std::string(before, '.'));
      general.write_plain(std::string(before, '.'));
      from_template.write_rows(rows->get());
      general.write_text("");
      general.line_end();
      write_result_block(general, result, 2);
      ASSERT_EQ(from_template.sink().bytes(), general.sink().bytes()) << x << ", " << before;
      ASSERT_EQ(from_template.column(), general.column()) << x << ", " << before;
    }
  }
}

// Texts the conversion does not make are left to the general lines.
TEST(BlockTemplate, DeclinesOtherShapes) {
  BlockTemplate block;
  const std::string whole_34 = std::string(34, '1') + "." + std::string(33, '0');
  const std::string binary = "1." + std::string(33, '0');
  const std::string octal = "1.00000000000";
  const std::vector<ResultTexts> others = {
      {octal, octal, whole_34, 1, 1, 34},          // a whole part beyond the alignment column
      {"1.0000000000", octal, binary, 1, 1, 1},    // ten fraction digits
      {"1.000000000000", octal, binary, 1, 1, 1},  // twelve
      {octal, octal, binary, 2, 1, 1},             // no point where the length says
      {octal, octal, binary, 1, 1, 40},            // a length beyond the text
  };
  for (const ResultTexts& texts : others) {
    EXPECT_FALSE(block.try_rows(texts).has_value()) << texts.octal << " " << texts.binary;
  }
  // And the usual shape after them is taken again.
  EXPECT_TRUE(block.try_rows({octal, octal, binary, 1, 1, 1}).has_value());
}

}  // namespace
}  // namespace quarvel::dialogue::detail
