// The text operations of the radix conversion and the main loop. A text is a byte string of 0 to
// 32,767 characters with value semantics: every operation returns a new text. Counts and
// positions are 16-bit integers; positions count from 1.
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

std::int16_t length(std::string_view t) noexcept;

bool equal(std::string_view a, std::string_view b) noexcept;

// Position of the first occurrence of pattern at or after start; 0 when there is none or t is
// empty. An empty pattern gives start when start is at most the length of t, else 0.
// Raises 5 when start is below 1.
std::int16_t find_text(std::string_view t, std::string_view pattern, std::int16_t start,
                       const std::source_location& where = std::source_location::current());

// The first / last n characters (all of t when n is at least its length); raises 5 for n < 0.
std::string left_part(std::string_view t, std::int16_t n,
                      const std::source_location& where = std::source_location::current());
std::string right_part(std::string_view t, std::int16_t n,
                       const std::source_location& where = std::source_location::current());

// At most n characters from position start; empty when start is beyond the end; n = 32,767
// stands for everything to the end. Raises 5 when start is below 1 or n below 0.
std::string middle_part(std::string_view t, std::int16_t start, std::int16_t n,
                        const std::source_location& where = std::source_location::current());

// n blanks; raises 5 for n < 0.
std::string blank_text(std::int16_t n,
                       const std::source_location& where = std::source_location::current());

// Only character 32 counts as a blank.
std::string strip_leading_blanks(std::string_view t);
std::string strip_trailing_blanks(std::string_view t);

}  // namespace quarvel::convert
