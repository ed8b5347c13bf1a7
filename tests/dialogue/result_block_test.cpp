// The block's rows from its template against the block's lines as write_result_block makes them,
// after the empty line that comes before a block: the same bytes and the same column on the plain
// stream, from every kind of column, for numbers of every whole length in each base.
#include "dialogue/detail/result_block.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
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
    console::Rows& rows = block.rows_of(x, tables);
    for (const std::size_t before : {0u, 5u, 79u, 80u, 200u}) {
      MemoryText from_template, general;
      from_template.write_plain(std::string(before, '.'));
      general.write_plain(std::string(before, '.'));
      from_template.write_rows({}, rows);
      general.write_text("");
      general.line_end();
      write_result_block(general, result, 2);
      ASSERT_EQ(from_template.sink().bytes(), general.sink().bytes()) << x << ", " << before;
      ASSERT_EQ(from_template.column(), general.column()) << x << ", " << before;
    }
  }
}

// A number that does not convert raises as the conversion does, and the rows of the next are
// whole again.
TEST(BlockTemplate, ANumberThatDoesNotConvertRaisesAsTheConversionDoes) {
  const convert::DigitTables tables = convert::make_digit_tables();
  BlockTemplate block;
  for (const double x : {2147483648.0, -2147483649.0, 1e16, -1e300}) {
    std::optional<RunTimeError> converted;
    try {
      (void)convert::convert_number(x, tables);
    } catch (const RunTimeError& e) {
      converted = e;
    }
    std::optional<RunTimeError> from_block;
    try {
      (void)block.rows_of(x, tables);
    } catch (const RunTimeError& e) {
      from_block = e;
    }
    ASSERT_TRUE(converted.has_value()) << x;
    ASSERT_TRUE(from_block.has_value()) << x;
    EXPECT_EQ(from_block->number(), converted->number()) << x;
    EXPECT_EQ(from_block->place(), converted->place()) << x;
  }
  MemoryText from_template, general;
  from_template.write_rows({}, block.rows_of(-1.25, tables));
  general.line_end();
  write_result_block(general, convert::convert_number(-1.25, tables), 2);
  EXPECT_EQ(from_template.sink().bytes(), general.sink().bytes());
}

}  // namespace
}  // namespace quarvel::dialogue::detail
