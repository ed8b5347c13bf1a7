// The text operations that make a result line: blank text and join. The main loop writes the
// blanks and the result text straight out under the same rules (detail/result_block in the
// dialogue) rather than making the joined text; the tests hold it to these. A text is a byte
// string of 0 to 32,767 characters with value semantics: every operation returns a new text.
// Counts are 16-bit integers. The conversion takes its parts of texts as views instead
// (detail/text_views).
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>

namespace quarvel::convert {

inline constexpr int max_text_length = 32767;

// a followed by b; raises 5 when the total length exceeds 32,767.
std::string join(std::string_view a, std::string_view b,
                 const std::source_location& where = std::source_location::current());

// n blanks; raises 5 for n < 0.
std::string blank_text(std::int16_t n,
                       const std::source_location& where = std::source_location::current());

}  // namespace quarvel::convert
