// The character set the terminal shows and its keyboard types, which is the locale's codeset:
// each PC character goes out in it where it has the character and as an ASCII stand-in where it
// has not, and typed bytes come back by the same codeset. In UTF-8 every glyph goes as it is.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/pc_charset.hpp"

namespace quarvel::console::detail {

class Codeset {
 public:
  // UTF-8.
  Codeset();
  // By the codeset's name as nl_langinfo(CODESET) gives it ("UTF-8", "ISO-8859-1",
  // "ANSI_X3.4-1968" for the C locale); one the system cannot convert into is taken as ASCII.
  static Codeset named(std::string_view name);
  // The codeset of LC_CTYPE as the environment sets it. The process's own LC_CTYPE is put back
  // as it was afterwards, so nothing else in the program sees the locale.
  static Codeset of_locale();

  bool utf8() const noexcept { return keyboard_.utf8; }
  // The bytes the terminal is sent for the PC character: never a control byte.
  std::string_view bytes(std::uint8_t c) const noexcept { return bytes_[c]; }
  const KeyboardCodeset& keyboard() const noexcept { return keyboard_; }

 private:
  std::array<std::string, 256> bytes_;
  KeyboardCodeset keyboard_;
};

// The stand-in for a glyph that the codeset lacks: '-', '|' or '+' for the lines and corners of
// box drawing, '?' for everything else.
char ascii_stand_in(char32_t glyph) noexcept;

// Whether a locale's or codeset's name says UTF-8 ("en_US.UTF-8", "C.utf8", "UTF-8").
bool names_utf8(std::string_view name) noexcept;

}  // namespace quarvel::console::detail
