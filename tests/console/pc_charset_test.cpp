// The way back from a typed character to its PC code. The glyphs themselves are checked against
// the system's converter in glyphs_test.cpp.
#include "console/pc_charset.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quarvel::console {
namespace {

TEST(PcCharset, EveryGlyphIsDistinctAndLeadsBackToItsCode) {
  std::set<char32_t> seen;
  for (int code = 1; code <= 255; ++code) {
    const char32_t glyph = pc_glyphs[static_cast<std::uint8_t>(code)];
    if (code >= 32 && code < 127) {
      EXPECT_EQ(glyph, static_cast<char32_t>(code));
    }
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << code << " repeats";
    EXPECT_EQ(pc_code_of(glyph), code);
  }
}

TEST(PcCharset, CharactersOutsideTheSetHaveNoCode) {
  EXPECT_FALSE(pc_code_of(U'€').has_value());
  EXPECT_FALSE(pc_code_of(U'\u00E3').has_value());  // a with tilde
  EXPECT_FALSE(pc_code_of(0).has_value());
  EXPECT_FALSE(pc_code_of(0x1F600).has_value());
}

}  // namespace
}  // namespace quarvel::console
