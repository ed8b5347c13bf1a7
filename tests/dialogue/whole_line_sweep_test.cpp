// The long sweep of redirected lines taken whole against the line editor fed byte by byte.
#include <gtest/gtest.h>

#include "support/sweep_size.hpp"
#include "whole_line_differential.hpp"

namespace quarvel::dialogue::detail {
namespace {

TEST(WholeLineSweep, RandomStreamsWriteWhatTheyWriteByteByByte) {
  testing::expect_random_streams_as_byte_by_byte(7u, quarvel::testing::sweep_cases(200000));
}

}  // namespace
}  // namespace quarvel::dialogue::detail
