// The PC character set's glyphs, checked against the system's own CP437 converter for the codes
// 128 to 255 and against the symbol list of the control codes.
#include "dialogue/detail/pc_charset.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

namespace quarvel::dialogue {
namespace {

// Decodes one UTF-8 character.
char32_t decode_utf8(const std::string& s) {
  // Where char is signed, a byte from 0x80 up would be negative and pass for ASCII below, hence
  // the cast.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return b0;
  const int extra = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : 1;
  // The more bytes follow, the fewer bits the lead byte carries: five, four or three. For E2 8C
  // 82, extra is 2 and the mask 0x0F, leaving 2; the loop then makes 0x8C and 0x2302, the house.
  char32_t cp = b0 & (0x3Fu >> extra);
  for (int i = 1; i <= extra; ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(s[static_cast<std::size_t>(i)]) & 0x3Fu);
  return cp;
}

TEST(PcCharset, HighHalfMatchesTheSystemConverter) {
  iconv_t cd = iconv_open("UTF-8", "CP437");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << "the C library has no CP437 converter";
  for (int code = 128; code <= 255; ++code) {
    char in[1] = {static_cast<char>(code)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    // iconv moves the pointers and lowers both counts, so they are set anew for each code; what
    // out_left has lost is the length of the UTF-8 written.
    std::size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<std::size_t>(-1));
    const char32_t expected = decode_utf8(std::string(out, sizeof out - out_left));
    EXPECT_EQ(pc_glyph(static_cast<std::uint8_t>(code)), expected) << "code " << code;
    // The way back yields an optional, so a glyph without a code fails here too.
    EXPECT_EQ(pc_code_of(expected), code) << "code " << code;
  }
  iconv_close(cd);
}

TEST(PcCharset, ControlCodeSymbols) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  // Smiling faces, card suits, the note for 13, the arrows for 24 to 27, the house for 127.
  constexpr std::array<Case, 12> cases = {{{1, U'☺'},
                                           {2, U'☻'},
                                           {3, U'♥'},
                                           {6, U'♠'},
                                           {8, U'◘'},
                                           {13, U'♪'},
                                           {20, U'¶'},
                                           {21, U'§'},
                                           {24, U'↑'},
                                           {27, U'←'},
                                           {31, U'▼'},
                                           {127, U'⌂'}}};
  for (const Case& c : cases) {
    // As an int, since a std::uint8_t would be printed as a character.
    EXPECT_EQ(pc_glyph(c.code), c.glyph) << int(c.code);
    EXPECT_EQ(pc_code_of(c.glyph), c.code) << int(c.code);
  }
}

TEST(PcCharset, AsciiIsItselfAndEveryGlyphIsDistinct) {
  std::set<char32_t> seen;
  // Code 0 is left out: the last check below wants no code for character 0.
  for (int code = 1; code <= 255; ++code) {
    const char32_t glyph = pc_glyph(static_cast<std::uint8_t>(code));
    // 127 is not itself but the house, so the range stops before it.
    if (code >= 32 && code < 127) {
      EXPECT_EQ(glyph, static_cast<char32_t>(code));
    }
    // Two codes sharing a glyph could not both come back from pc_code_of.
    EXPECT_TRUE(seen.insert(glyph).second) << "glyph of " << code << " repeats";
    EXPECT_EQ(pc_code_of(glyph), code);
  }
  EXPECT_FALSE(pc_code_of(U'€').has_value());
  EXPECT_FALSE(pc_code_of(U'\u00E3').has_value());  // a with tilde is not in the set
  EXPECT_FALSE(pc_code_of(0).has_value());
}

}  // namespace
}  // namespace quarvel::dialogue
