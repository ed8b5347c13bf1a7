// A result text keeps short texts in an array of its own and
// moves longer ones into a string: on both sides of that move it must give what join and the
// right part give, up to the longest text and its error, and copies and moves must keep it.
#include "convert/result_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "convert/detail/text_views.hpp"
#include "convert/text_ops.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::convert {
namespace {

// Pieces of 0 to 5 characters and now and then a long one, joined until the text passes well
// beyond the inline array; the same joins made with join() give the expected text at each step.
TEST(ResultText, JoinsAsJoinDoesOnBothSidesOfTheInlineArray) {
  std::mt19937 random(5);
  ResultText built("0");
  std::string expected = "0";
  while (expected.size() < 3 * ResultText::inline_capacity) {
    const std::size_t length = random() % 8 == 0 ? 40 : random() % 6;
    std::string piece;
    for (std::size_t i = 0; i < length; ++i)
      piece.push_back(static_cast<char>('a' + random() % 26));
    built.join(piece);
    expected = join(expected, piece);
    ASSERT_EQ(built.view(), expected);
  }
  // What was built is what a copy holds.
  const ResultText copy = built;
  EXPECT_EQ(copy.view(), expected);
}

// A result text is handed on by copy or move, inline or moved into its string, and a copy joins
// on without changing the text it was copied from.
TEST(ResultText, CopiesAndMovesKeepTheText) {
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{11}, ResultText::inline_capacity,
        ResultText::inline_capacity + 1, 3 * ResultText::inline_capacity}) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('a' + i % 26));
    const ResultText original(text);
    ResultText copy = original;
    EXPECT_EQ(copy.view(), text) << size;
    copy.join("!");
    EXPECT_EQ(copy.view(), text + "!") << size;
    EXPECT_EQ(original.view(), text) << size;
    ResultText moved = std::move(copy);
    EXPECT_EQ(moved.view(), text + "!") << size;
    ResultText assigned;
    assigned = original;
    EXPECT_EQ(assigned.view(), text) << size;
    assigned = std::move(moved);
    EXPECT_EQ(assigned.view(), text + "!") << size;
  }
}

TEST(ResultText, KeepRightAsRightPart) {
  for (const std::size_t size :
       {std::size_t{5}, ResultText::inline_capacity, ResultText::inline_capacity + 7}) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('0' + i % 10));
    for (const std::int16_t n :
         {std::int16_t{0}, std::int16_t{1}, std::int16_t{4}, static_cast<std::int16_t>(size - 1),
          static_cast<std::int16_t>(size + 3)}) {
      ResultText built(text);
      built.keep_right(n);
      EXPECT_EQ(built.view(), detail::right_view(text, n)) << size << " " << n;
      built.join("xy");  // joining goes on after the cut
      EXPECT_EQ(built.view(), join(detail::right_view(text, n), "xy")) << size << " " << n;
    }
  }
}

TEST(ResultText, ReachesTheLongestTextAndNoFurther) {
  ResultText built(std::string(max_text_length - 1, 'x'));
  built.join("y");
  EXPECT_EQ(built.view().size(), static_cast<std::size_t>(max_text_length));
  try {
    built.join("z");
    ADD_FAILURE() << "a text beyond the longest was joined";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::illegal_function_call);
  }
  try {
    ResultText short_one("ab");
    short_one.keep_right(-1);
    ADD_FAILURE() << "a negative count was taken";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::illegal_function_call);
  }
}

}  // namespace
}  // namespace quarvel::convert
