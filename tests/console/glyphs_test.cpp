/*
 * Checks the table from PC codes to Unicode code points and the UTF-8 encoder that turns its
 * entries into bytes. Codes the system's iconv can judge are compared with its output; the symbols
 * in control positions are compared with a written list.
 */
#include "console/detail/glyphs.hpp"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace quarvel::console {
namespace {

// The C library's own converter for the PC character set is an independent source for 128 to
// 255 (and for the printable ASCII range).
std::string converted_by_iconv(unsigned char code) {
  iconv_t cd = ::iconv_open("UTF-8", "CP437");
  // An empty result stands for a missing converter or a failed conversion; the first test probes
  // with 'A' to tell whether it can run.
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  char in[1] = {static_cast<char>(code)};
  char out[8] = {};
  char* in_ptr = in;
  char* out_ptr = out;
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  const auto result = ::iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  ::iconv_close(cd);
  if (result == static_cast<std::size_t>(-1)) return {};
  // iconv lowers out_left as it writes: code 130 takes two of the eight bytes, leaving 6, so the
  // string gets 8 - 6 = 2.
  return std::string(out, sizeof out - out_left);
}

std::string utf8(char32_t code_point) {
  std::string out;
  detail::append_utf8(out, code_point);
  return out;
}

TEST(Glyphs, PrintableAsciiAndTheUpperHalfMatchTheSystemConverter) {
  if (converted_by_iconv('A').empty()) GTEST_SKIP() << "no CP437 converter on this system";
  for (int code = 32; code < 256; ++code) {
    // The table holds U+2302 for 127, a control position, so the list in the next test covers it.
    if (code == 127) continue;
    const auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(utf8(detail::pc_glyphs[c]), converted_by_iconv(c)) << "code " << code;
  }
}

TEST(Glyphs, ControlCodeSymbolsTheLineEditorKeeps) {
  struct Case {
    std::uint8_t code;
    const char* glyph;
  };
  const Case cases[] = {
      {1, "\u263A"},  {4, "\u2666"},   {15, "\u263C"}, {16, "\u25BA"}, {17, "\u25C4"},
      {19, "\u203C"}, {22, "\u25AC"},  {23, "\u21A8"}, {24, "\u2191"}, {25, "\u2193"},
      {26, "\u2192"}, {127, "\u2302"}, {0, " "},
  };
  for (const auto& c : cases) EXPECT_EQ(utf8(detail::pc_glyphs[c.code]), c.glyph) << int{c.code};
}

TEST(Glyphs, Utf8EncodingAtTheLengthBoundaries) {
  EXPECT_EQ(utf8(0x7F), "\x7F");
  EXPECT_EQ(utf8(0x80), "\xC2\x80");
  EXPECT_EQ(utf8(0x7FF), "\xDF\xBF");
  EXPECT_EQ(utf8(0x800), "\xE0\xA0\x80");
  EXPECT_EQ(utf8(0xFFFF), "\xEF\xBF\xBF");
}

}  // namespace
}  // namespace quarvel::console
