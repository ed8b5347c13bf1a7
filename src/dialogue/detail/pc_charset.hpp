// The PC character set as Unicode: the glyph of every code from 1 to 255, so that a character
// typed in UTF-8 can be taken as its code.
#pragma once

#include <cstdint>
#include <optional>

namespace quarvel::dialogue {

// The Unicode code point shown for a PC character code. Codes 32 to 126 are ASCII; the control
// codes 1 to 31 and 127 have their symbols (1 is U+263A, 127 is U+2302); 0 gives U+0000.
char32_t pc_glyph(std::uint8_t code) noexcept;

// The PC character code whose glyph is the code point, if the set has it. ASCII 32 to 126 give
// themselves; the symbols of the control codes give those codes.
std::optional<std::uint8_t> pc_code_of(char32_t code_point) noexcept;

}  // namespace quarvel::dialogue
