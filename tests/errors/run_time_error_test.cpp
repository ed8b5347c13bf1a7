#include "errors/run_time_error.hpp"

#include <gtest/gtest.h>

#include <source_location>

#include "errors/invariant.hpp"

namespace quarvel {
namespace {

TEST(FailingPlace, NamesTheFileByItsBaseNameAndTheLine) {
  const auto here = std::source_location::current();
  const FailingPlace place = place_of(here);
  EXPECT_EQ(place.offset, here.line());
  // The segment does not depend on the folder the file was built from.
  EXPECT_EQ(detail::hash16("run_time_error_test.cpp"), place.segment);
  EXPECT_EQ(detail::base_name("/a/b/c.cpp"), "c.cpp");
  EXPECT_EQ(detail::base_name("c.cpp"), "c.cpp");
}

TEST(FailingPlace, DifferentFilesGetDifferentSegments) {
  EXPECT_NE(detail::hash16("number_to_text.cpp"), detail::hash16("scan_number.cpp"));
  EXPECT_NE(detail::hash16("whole_part.cpp"), detail::hash16("fraction_digits.cpp"));
}

TEST(Raise, ThrowsTheNumberAndThePlaceOfItsCaller) {
  int line = 0;
  try {
    line = __LINE__ + 1;
    raise(error::overflow);
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_EQ(e.place().offset, line);
    return;
  }
  FAIL() << "raise returned";
}

// The tests are built with the checks on: a broken invariant must not pass unseen.
TEST(Assert, ABrokenInvariantRaisesFiftyOneAtItsPlace) {
  int line = 0;
  try {
    QUARVEL_ASSERT(1 + 1 == 2);
    line = __LINE__ + 1;
    QUARVEL_ASSERT(1 + 1 == 3);
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.number(), error::internal_error);
    EXPECT_EQ(e.place().offset, line);
    return;
  }
  FAIL() << "the check is off in a test build";
}

}  // namespace
}  // namespace quarvel
