// The long sweep of redirected lines taken whole against the line editor fed byte by byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/sweep_size.hpp"
#include "whole_line_differential.hpp"

namespace quarvel::dialogue {
namespace {

TEST(WholeLineSweep, RandomStreamsWriteWhatTheyWriteByteByByte) {
  std::mt19937_64 random(7);
  const int count = quarvel::testing::sweep_cases(200000);
  int with_lines_taken_whole = 0;
  for (int i = 0; i < count; ++i) {
    const std::string stream = testing::random_stream(random);
    std::size_t taken_whole = 0;
    ASSERT_TRUE(
        testing::same_as_byte_by_byte(stream, testing::random_read_size(random), &taken_whole));
    if (taken_whole > 0) ++with_lines_taken_whole;
  }
  EXPECT_GT(with_lines_taken_whole, count / 2);
}

}  // namespace
}  // namespace quarvel::dialogue
