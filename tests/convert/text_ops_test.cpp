// The text operations: join and blank text, and the views the conversion takes its parts with;
// results at the edges and error 5 for every argument they refuse.
#include "convert/text_ops.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <source_location>
#include <string>
#include <vector>

#include "convert/detail/text_views.hpp"
#include "errors/run_time_error.hpp"

namespace quarvel::convert {
namespace {

using detail::find_in;
using detail::left_view;
using detail::length16;
using detail::middle_view;
using detail::right_view;
using detail::same_text;
using detail::strip_leading_view;
using detail::strip_trailing_view;

// Runs f and turns its outcome into a number a test can compare: the number of the RunTimeError it
// raised, or 0 when it returned. A test expecting 0 therefore asserts that the call was accepted.
// An exception of another type is not caught here and fails the test that made the call.
template <class F>
int error_number_of(F&& f) {
  try {
    f();
  } catch (const RunTimeError& e) {
    return e.number();
  }
  return 0;
}

// One text and one count with the results from both ends, so that a single table drives left_view
// and right_view alike.
struct PartCase {
  std::string t;
  std::int16_t n;
  std::string left;
  std::string right;
};

// Blanks count as characters: the last 2 of " a b " are "b ". A count above the length, up to the
// 16-bit maximum 32767, gives the whole text and is no error.
TEST(TextParts, LeftAndRightTakeAtMostTheTextsLength) {
  const std::vector<PartCase> cases = {
      {"", 0, "", ""},          {"", 5, "", ""},
      {"abc", 0, "", ""},       {"abc", 1, "a", "c"},
      {"abc", 2, "ab", "bc"},   {"abc", 3, "abc", "abc"},
      {"abc", 4, "abc", "abc"}, {"abc", 32767, "abc", "abc"},
      {" a b ", 2, " a", "b "},
  };
  for (const auto& c : cases) {
    // The loop's checks share their source lines, so the trace is what tells which case failed.
    SCOPED_TRACE("t=\"" + c.t + "\" n=" + std::to_string(c.n));
    EXPECT_EQ(left_view(c.t, c.n), c.left);
    EXPECT_EQ(right_view(c.t, c.n), c.right);
  }
}

// start counts characters from 1, not from 0.
struct MiddleCase {
  std::string t;
  std::int16_t start;
  std::int16_t n;
  std::string expected;
};

// In "10.25" position 3 is the point, so a count of 32767 from there gives the three characters
// left, ".25". Position 6 is just past the end and gives "", as does 300.
TEST(TextParts, MiddleStopsAtTheEndAndIsEmptyBeyondIt) {
  const std::vector<MiddleCase> cases = {
      {"10.25", 3, 32767, ".25"}, {"10.25", 1, 32767, "10.25"}, {"10.25", 5, 32767, "5"},
      {"10.25", 6, 32767, ""},    {"10.25", 300, 1, ""},        {"10.25", 2, 2, "0."},
      {"10.25", 2, 0, ""},        {"10.25", 4, 10, "25"},       {"", 1, 1, ""},
      {"x", 1, 1, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("t=\"" + c.t + "\" start=" + std::to_string(c.start) +
                 " n=" + std::to_string(c.n));
    EXPECT_EQ(middle_view(c.t, c.start, c.n), c.expected);
  }
}

// expected is a position counted from 1; 0 means not found.
struct FindCase {
  std::string t;
  std::string pattern;
  std::int16_t start;
  std::int16_t expected;
};

// The position found counts from the beginning of the text, not from start: in "1.2.3" a search
// from 3 meets the second point and gives 4. A search from 5 has only the last digit left and
// gives 0.
TEST(FindText, FirstOccurrenceAtOrAfterStart) {
  const std::vector<FindCase> cases = {
      {"10.25", ".", 1, 3},
      {"-.5", ".", 1, 2},
      {".5", ".", 1, 1},
      {"1.2.3", ".", 1, 2},
      {"1.2.3", ".", 3, 4},
      {"1.2.3", ".", 5, 0},
      {"2147483647", ".", 1, 0},
      {"", ".", 1, 0},
      {"abcabc", "ca", 1, 3},
      {"abcabc", "abc", 2, 4},
      {"abc", "abcd", 1, 0},
      {"1D+16", "D", 1, 2},
      // An empty pattern is found at start while start lies inside the text.
      {"abc", "", 1, 1},
      {"abc", "", 3, 3},
      {"abc", "", 4, 0},
      {"", "", 1, 0},
      {"abc", "a", 40, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("t=\"" + c.t + "\" pattern=\"" + c.pattern +
                 "\" start=" + std::to_string(c.start));
    EXPECT_EQ(find_in(c.t, c.pattern, c.start), c.expected);
  }
}

TEST(TextOps, JoinLengthAndEqual) {
  EXPECT_EQ(join("12", ".20000000000"), "12.20000000000");
  EXPECT_EQ(join("", ""), "");
  EXPECT_EQ(join("", "x"), "x");
  // The length 3 is given because a plain literal would end at its first zero character; zeros in
  // a text must survive the join.
  EXPECT_EQ(join(std::string(2, '\0'), "a"), std::string("\0\0a", 3));
  EXPECT_EQ(length16(""), 0);
  EXPECT_EQ(length16("1010.01"), 7);
  EXPECT_EQ(length16(std::string(32767, 'x')), 32767);
  EXPECT_TRUE(same_text(".", "."));
  EXPECT_TRUE(same_text("", ""));
  // Lengths must agree too: a shorter text is not padded with blanks before comparing.
  EXPECT_FALSE(same_text("0", "0 "));
  EXPECT_FALSE(same_text("0", "o"));
  EXPECT_FALSE(same_text("", " "));
}

TEST(TextOps, JoinReachesTheLongestTextAndNoFurther) {
  const std::string half(16384, 'a');
  // 16384 + 16383 = 32767, the largest length a signed 16-bit number can hold.
  const std::string rest(32767 - 16384, 'b');
  const std::string longest = join(half, rest);
  ASSERT_EQ(longest.size(), 32767u);
  // Positions 16380 to 16387 from 0 straddle the seam: the last four of half, then the first four
  // of rest.
  EXPECT_EQ(longest.substr(16380, 8), "aaaabbbb");
  EXPECT_EQ(error_number_of([&] { (void)join(longest, "c"); }), error::illegal_function_call);
  // 16384 + 16384 = 32768, one character too many although each part is well within the limit.
  EXPECT_EQ(error_number_of([&] { (void)join(half, half); }), error::illegal_function_call);
  EXPECT_EQ(error_number_of([&] { (void)join(longest, ""); }), 0);
}

TEST(TextOps, BlankText) {
  EXPECT_EQ(blank_text(0), "");
  EXPECT_EQ(blank_text(1), " ");
  EXPECT_EQ(blank_text(31), std::string(31, ' '));
  EXPECT_EQ(blank_text(32767).size(), 32767u);
  // Together with the size check above, this shows that all 32767 characters are blanks.
  EXPECT_EQ(blank_text(32767).find_first_not_of(' '), std::string::npos);
}

struct StripCase {
  std::string t;
  std::string leading_gone;
  std::string trailing_gone;
};

// Tabs and line feeds stay and also stop the stripping: " \t " without its leading blanks is "\t
// ", its last blank kept.
TEST(TextOps, StripOnlyRemovesCharacter32) {
  const std::vector<StripCase> cases = {
      {"", "", ""},
      {"   ", "", ""},
      {" 10.25", "10.25", " 10.25"},
      {"-1 ", "-1 ", "-1"},
      {"  a b  ", "a b  ", "  a b"},
      {"\ta\t", "\ta\t", "\ta\t"},
      {" \t ", "\t ", " \t"},
      {"\n1\n", "\n1\n", "\n1\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("t=\"" + c.t + "\"");
    EXPECT_EQ(strip_leading_view(c.t), c.leading_gone);
    EXPECT_EQ(strip_trailing_view(c.t), c.trailing_gone);
  }
}

TEST(TextOps, RefusedArgumentsRaiseIllegalFunctionCall) {
  const int e5 = error::illegal_function_call;
  EXPECT_EQ(error_number_of([] { (void)left_view("abc", -1); }), e5);
  EXPECT_EQ(error_number_of([] { (void)right_view("abc", -1); }), e5);
  // An empty text does not excuse a negative count, here the lowest 16-bit value.
  EXPECT_EQ(error_number_of([] { (void)right_view("", -32768); }), e5);
  EXPECT_EQ(error_number_of([] { (void)middle_view("abc", 0, 1); }), e5);
  EXPECT_EQ(error_number_of([] { (void)middle_view("abc", -5, 1); }), e5);
  EXPECT_EQ(error_number_of([] { (void)middle_view("abc", 1, -1); }), e5);
  // The start is refused even when the text is empty or the start lies beyond it.
  EXPECT_EQ(error_number_of([] { (void)middle_view("", 0, 0); }), e5);
  // The count of -1 is what is refused here; a start past the end with a valid count gives "".
  EXPECT_EQ(error_number_of([] { (void)middle_view("abc", 9, -1); }), e5);
  EXPECT_EQ(error_number_of([] { (void)find_in("abc", "a", 0); }), e5);
  // From start 1 the same search gives 0, not found; start 0 is an error even with nothing to
  // search.
  EXPECT_EQ(error_number_of([] { (void)find_in("", "", 0); }), e5);
  EXPECT_EQ(error_number_of([] { (void)blank_text(-1); }), e5);
  EXPECT_EQ(error_number_of([] { (void)left_view("abc", 0); }), 0);
  // Position 4 is one past the end of three characters and still accepted.
  EXPECT_EQ(error_number_of([] { (void)middle_view("abc", 4, 0); }), 0);
}

// One location is captured and handed to both calls, so the place each error carries can be
// compared with it exactly.
TEST(TextOps, TheFailingPlaceIsTheCallersStep) {
  const auto here = std::source_location::current();
  try {
    (void)blank_text(-1, here);
    // FAIL also leaves the test, so a call that raises nothing cannot pass unnoticed.
    FAIL() << "blank_text(-1) returned";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.place(), place_of(here));
  }
  try {
    (void)middle_view("abc", 0, 1, here);
    FAIL() << "a middle part from position 0 was taken";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.place(), place_of(here));
  }
}

}  // namespace
}  // namespace quarvel::convert
