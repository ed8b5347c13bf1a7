// The glyphs of the PC character set written as UTF-8 for the terminal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/pc_charset.hpp"

namespace quarvel::console::detail {

using console::pc_glyphs;

// Appends the UTF-8 form of a code point below U+10000 (every glyph above is one).
inline void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

}  // namespace quarvel::console::detail
