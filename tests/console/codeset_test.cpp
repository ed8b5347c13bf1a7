// The locale's codeset: the bytes each PC character goes out as, the ASCII stand-ins, the typed
// bytes that come back as PC codes, and the locale asked without changing the process's own.
#include "console/detail/codeset.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/detail/glyphs.hpp"
#include "support/locales.hpp"

namespace quarvel::console::detail {
namespace {

// Wraps append_utf8, which adds to an existing string, so that each call starts empty: 0xE9 gives
// the two bytes C3 A9.
std::string utf8(char32_t code_point) {
  std::string out;
  append_utf8(out, code_point);
  return out;
}

// A default-constructed Codeset is the UTF-8 one. The three spellings below must select it too, so
// neither letter case nor the hyphen may matter.
TEST(Codeset, Utf8SendsEveryGlyphAsItIs) {
  const Codeset set;
  EXPECT_TRUE(set.utf8());
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<std::uint8_t>(c);
    EXPECT_EQ(set.bytes(code), utf8(pc_glyphs[code])) << c;
  }
  for (const char* name : {"UTF-8", "utf8", "UTF8"}) {
    EXPECT_TRUE(Codeset::named(name).utf8()) << name;
    EXPECT_EQ(Codeset::named(name).bytes(130), "\u00e9") << name;
  }
}

TEST(Codeset, AsciiStandIns) {
  struct Case {
    std::uint8_t code;
    std::string_view bytes;
  };
  // Printable ASCII goes out unchanged and code 0 as a blank. Codes 1 and 127 are pictures in the
  // PC set, not controls, so they become a question mark. Line pieces keep their direction, double
  // or single alike (0xB3 and 0xBA are both a bar), and corners, crossings and tees become a plus.
  const std::vector<Case> cases = {
      {'A', "A"},  {' ', " "},  {'~', "~"},  {0, " "},    {1, "?"},    {127, "?"},
      {130, "?"},  {0xB3, "|"}, {0xBA, "|"}, {0xC4, "-"}, {0xCD, "-"}, {0xDA, "+"},
      {0xC5, "+"}, {0xCE, "+"}, {0xB5, "+"}, {0xB0, "?"}, {0xDB, "?"}, {0xE3, "?"},
  };
  // The last name belongs to no codeset: it must give the same table as real ASCII instead of
  // failing.
  for (const char* name : {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "no-such-codeset"}) {
    const Codeset set = Codeset::named(name);
    EXPECT_FALSE(set.utf8()) << name;
    for (const Case& c : cases) EXPECT_EQ(set.bytes(c.code), c.bytes) << name << " " << int{c.code};
    for (int c = 0; c < 256; ++c) {
      const std::string_view b = set.bytes(static_cast<std::uint8_t>(c));
      // Stops the test on a wrong size, because the next two lines read b[0], which an empty view
      // does not have.
      ASSERT_EQ(b.size(), 1u) << name << " " << c;
      EXPECT_GE(static_cast<unsigned char>(b[0]), 0x20) << name << " " << c;
      EXPECT_LT(static_cast<unsigned char>(b[0]), 0x7F) << name << " " << c;
    }
    // Zero marks a typed byte with no PC character; in ASCII that is the whole range from 0x80 up.
    for (const std::uint8_t code : set.keyboard().codes) EXPECT_EQ(code, 0) << name;
  }
}

TEST(Codeset, TheStandInsOfTheBoxDrawingBlock) {
  for (char32_t glyph = 0x2500; glyph <= 0x257F; ++glyph) {
    const char c = ascii_stand_in(glyph);
    EXPECT_TRUE(c == '-' || c == '|' || c == '+') << std::hex << static_cast<unsigned>(glyph);
  }
  EXPECT_EQ(ascii_stand_in(0x2500), '-');
  EXPECT_EQ(ascii_stand_in(0x2551), '|');
  EXPECT_EQ(ascii_stand_in(0x253C), '+');
  EXPECT_EQ(ascii_stand_in(0x2591), '?') << "a shade is no line";
  EXPECT_EQ(ascii_stand_in(0x263A), '?');
}

TEST(Codeset, Latin1HasTheAccentedLettersAndTakesThemBack) {
  if (!quarvel::testing::converts_into("ISO-8859-1")) {
    GTEST_SKIP() << "no ISO-8859-1 converter on this system";
  }
  const Codeset set = Codeset::named("ISO-8859-1");
  EXPECT_FALSE(set.utf8());
  struct Case {
    std::uint8_t code;
    std::string_view bytes;
  };
  const std::vector<Case> cases = {
      {130, "\xe9"},  // e acute
      {129, "\xfc"},  // u diaeresis
      {0x9C, "\xa3"}, {0xF8, "\xb0"}, {0xFF, "\xa0"}, {'A', "A"},
      {0xC4, "-"},    {0xB0, "?"},    {1, "?"},       {0xE3, "?"},  // pi: not in Latin-1
  };
  for (const Case& c : cases) EXPECT_EQ(set.bytes(c.code), c.bytes) << int{c.code};
  const auto& keys = set.keyboard();
  EXPECT_FALSE(keys.utf8);
  // The table starts at byte 0x80, so byte 0xE9 is looked up at index 0x69, where PC code 130
  // stands.
  EXPECT_EQ(keys.codes[0xE9 - 0x80], 130);
  EXPECT_EQ(keys.codes[0xFC - 0x80], 129);
  EXPECT_EQ(keys.codes[0xA0 - 0x80], 255);
  EXPECT_EQ(keys.codes[0x80 - 0x80], 0) << "a C1 control is no character";
  EXPECT_EQ(keys.codes[0xFE - 0x80], 0) << "thorn: not in the PC set";
  // Whatever goes out in the codeset comes back as the same PC character.
  for (int c = 128; c < 256; ++c) {
    const std::string_view b = set.bytes(static_cast<std::uint8_t>(c));
    if (b.size() == 1 && static_cast<unsigned char>(b[0]) >= 0x80) {
      EXPECT_EQ(keys.codes[static_cast<unsigned char>(b[0]) - 0x80], c);
    }
  }
}

TEST(Codeset, ACodesetWithBoxDrawing) {
  const Codeset set = Codeset::named("KOI8-R");
  // A hyphen here means the ASCII fallback, since KOI8-R has a byte of its own for this line.
  if (set.bytes(0xC4) == "-") GTEST_SKIP() << "no KOI8-R converter on this system";
  EXPECT_EQ(set.bytes(0xC4), "\x80");  // the light horizontal line
  EXPECT_EQ(set.bytes(0xB3), "\x81");
  // Byte 0x80 is a control in Latin-1 but a line here, so the keyboard table has to follow the
  // codeset and not a fixed range.
  EXPECT_EQ(set.keyboard().codes[0x80 - 0x80], 0xC4);
}

TEST(Codeset, NamesThatSayUtf8) {
  for (const char* name : {"UTF-8", "en_US.UTF-8", "C.utf8", "de_DE.utf-8@euro", "UTF8"}) {
    EXPECT_TRUE(names_utf8(name)) << name;
  }
  // UTF-16 and a bare UTF must not match, so the prefix alone is not enough.
  for (const char* name : {"", "C", "POSIX", "ISO-8859-1", "en_US", "UTF-16", "UTF"}) {
    EXPECT_FALSE(names_utf8(name)) << name;
  }
}

// The locale comes from the environment and the process's own stays as it was.
class LocaleCodeset : public ::testing::Test {
 protected:
  // LC_ALL overrides LC_CTYPE, which overrides LANG, so one left set could hide the variable under
  // test. The loop below calls this again before each case.
  void SetUp() override {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) ::unsetenv(name);
  }
  void TearDown() override { ::unsetenv("LC_ALL"); }
};

TEST_F(LocaleCodeset, TheLocalesCodesetAndNothingElseChanged) {
  struct Case {
    const char* variable;
    const char* value;
    bool utf8;
    std::string_view e_acute;
  };
  const std::vector<Case> cases = {
      {"LC_ALL", "C", false, "?"},
      {"LC_ALL", "POSIX", false, "?"},
      {"LC_ALL", "C.UTF-8", true, "\u00e9"},
      {"LC_CTYPE", "C.UTF-8", true, "\u00e9"},
      {"LANG", "C.UTF-8", true, "\u00e9"},
      // Locales this system lacks: only a name that says UTF-8 keeps the glyphs.
      {"LC_ALL", "xx_QQ.UTF-8", true, "\u00e9"},
      {"LC_ALL", "xx_QQ.ISO-8859-1", false, "?"},
      {"LANG", "", false, "?"},
  };
  // Copied into a string because a later setlocale call may overwrite the storage the returned
  // pointer refers to.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const Case& c : cases) {
    SetUp();
    ASSERT_EQ(::setenv(c.variable, c.value, 1), 0);
    const Codeset set = Codeset::of_locale();
    EXPECT_EQ(set.utf8(), c.utf8) << c.variable << "=" << c.value;
    EXPECT_EQ(set.bytes(130), c.e_acute) << c.variable << "=" << c.value;
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before) << c.variable << "=" << c.value;
    ::unsetenv(c.variable);
  }
}

}  // namespace
}  // namespace quarvel::console::detail
