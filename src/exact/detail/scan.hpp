// The scanner of exact mode: characters into a clean Number (sign, digits, radix, exponent) and
// the place after it, with the suffix checked. No value is formed here: that is convert_number's.
#pragma once

#include <cstddef>
#include <source_location>
#include <string_view>

#include "exact/exact.hpp"

namespace quarvel::exact::detail {

struct ScanResult {
  Number number;
  std::size_t next = 0;  // the first character after the number and its suffix
};

// Skips the leading blanks (space, TAB, line feed) from start, reads one number and its suffix.
// Raises 6 for an exponent beyond max_exponent, 13 for a suffix refused (exact.hpp); the place is
// the caller's.
ScanResult scan_number(std::string_view text, std::size_t start,
                       const std::source_location& where = std::source_location::current());

}  // namespace quarvel::exact::detail
