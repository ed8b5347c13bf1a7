#include "errors/run_time_error.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <source_location>
#include <string>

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

// A failing place names its file: every source file of the program has a base name of its own
// and a segment of its own.
TEST(FailingPlace, EverySourceFileHasASegmentOfItsOwn) {
  std::map<std::uint16_t, std::string> by_segment;
  std::set<std::string> names;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(QUARVEL_SOURCE_DIR) + "/src")) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || !(name.ends_with(".cpp") || name.ends_with(".hpp"))) continue;
    EXPECT_TRUE(names.insert(name).second) << "two source files named " << name;
    const auto [at, added] = by_segment.emplace(detail::hash16(name), name);
    EXPECT_TRUE(added) << name << " and " << at->second << " share a segment";
  }
  EXPECT_GT(names.size(), 50u);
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

// The tests are built with the checks on (QUARVEL_ASSERTIONS): a broken invariant must not pass
// unseen. A build without them leaves the condition unevaluated.
TEST(Assert, ABrokenInvariantRaisesFiftyOneAtItsPlace) {
  if (!invariants_checked) GTEST_SKIP() << "built without the invariant checks";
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
