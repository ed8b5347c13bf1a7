// The scan's two ways, declared for the tests: the short way for a plain decimal and the general
// reading of every text. scan_number (numtext.hpp) tries the one, then takes the other.
#pragma once

#include <cstddef>
#include <optional>
#include <source_location>
#include <string_view>

#include "numtext/decimal_digits.hpp"

namespace quarvel::numtext {

struct ScanResult;

namespace detail {

// The decimal number of a text that from its leading blanks on is [-]digits[.digits] and nothing
// more, as the reader's core takes it; nothing for any other text (scan_number.cpp says why).
std::optional<DecimalNumber> try_plain_decimal(std::string_view text, std::size_t start) noexcept;

// The scan of any text, as scan_number's contract says.
ScanResult scan_number_general(std::string_view text, std::size_t start,
                               const std::source_location& where);

}  // namespace detail
}  // namespace quarvel::numtext
